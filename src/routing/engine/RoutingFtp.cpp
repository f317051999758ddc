/*
 * Keeps one process-wide transfer function and runs it for each request; until one is installed,
 * requests are logged and fail.
 */
#include "routing/engine/RoutingFtp.h"

#include "foundation/Debug_Code.h"

namespace Routing_Code {
namespace {
// Built on the first call, so a transfer can be installed whatever the static initialisation
// order.
FtpTransfer& installedTransfer()
{
    static FtpTransfer transfer;
    return transfer;
}
} // namespace

void SetFtpTransfer(FtpTransfer transfer)
{
    installedTransfer() = std::move(transfer);
}

bool TransferFtpFiles(const Profile_Code::FtpPutRequest& request, const QString& procedure)
{
    if (installedTransfer()) return installedTransfer()(request);
    Debug_Code::LogError(QStringLiteral("Routing_Code"), procedure,
                         QStringLiteral("No FTP transfer is available here; nothing was exchanged with ") +
                             request.server);
    return false;
}

} // namespace Routing_Code
