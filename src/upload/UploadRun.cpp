#include "upload/UploadRun.h"

#include "upload/UploadRunHost.h"

namespace Upload_Code {

// Replaced by the run; until then nothing is sent and the run says so.
bool lxStoreData(UploadRunHost& host)
{
    host.SetStatus(QStringLiteral("Uploads are not available yet"));
    return false;
}

bool lxReverseFile(const QString&)
{
    return false;
}

} // namespace Upload_Code
