#include "upload/VelmoraArchiver_Code.h"

#include "connectors/common/UploadGlobals.h"

namespace VelmoraArchiver_Code {

// Replaced by the archive writer; until then no row is reported as archived.
void OpenArchiveStore(const QStringList&) {}

bool Upload_VelmArchive(const QString&, const QString&)
{
    UploadState().UploadErrorText = QStringLiteral("Velmora Archiver uploads are not available yet");
    return false;
}

bool SaveArchiveStore(const QString&)
{
    return true;
}

void ResetArchiveStore() {}

QStringList ArchiveFieldTypes()
{
    return {QString(), QStringLiteral("String")};
}

} // namespace VelmoraArchiver_Code
