#include "connectors/odbc/ODBC_Code.h"

#include "connectors/common/UploadGlobals.h"

namespace ODBC_Code {

bool UploadODBC()
{
    // Replaced by the ODBC writer; until then no row is reported as sent.
    UploadState().UploadErrorText = QStringLiteral("ODBC uploads are not available yet");
    return false;
}

} // namespace ODBC_Code
