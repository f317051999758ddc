#pragma once
// The ODBC destination of the upload run: sends the current row (UploadGlobals.h) into an
// ODBC data source through the upload type's statements.

namespace ODBC_Code {

// Uploads the current row with the current upload type's ODBC settings; false with the
// reason in UploadErrorText.
bool UploadODBC();

} // namespace ODBC_Code
