#pragma once
// Routing's FTP: the FTP window's transfer, which the engine cannot reach itself. Start-up
// installs it; a routing step that finds none fails with a log line. One transfer serves
// both directions: a put when request.file names a file, else a get of every file of
// request.remoteFolder into request.localFolder (deleted on the server).

#include "output/Profile_Code_Destinations.h"

#include <functional>

namespace Routing_Code {

using FtpTransfer = std::function<bool(const Profile_Code::FtpPutRequest& request)>;
void SetFtpTransfer(FtpTransfer transfer);
// Runs the installed transfer; false (logged under procedure) when there is none.
[[nodiscard]] bool TransferFtpFiles(const Profile_Code::FtpPutRequest& request, const QString& procedure);

} // namespace Routing_Code
