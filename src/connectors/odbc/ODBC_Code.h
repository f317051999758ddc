#pragma once
// The ODBC destination of the upload run: sends the current row (UploadGlobals.h) into an
// ODBC data source through the upload type's statements (ODBC_Statement.h), copies the
// document into the copy-to folder, and starts the upload type's command afterwards.

namespace ODBC_Code {

// Uploads the current row with the current upload type's ODBC settings; false with the
// reason in UploadErrorText. The statements of a row run in one transaction, committed only
// when every statement (and the image) succeeded: a failed row leaves nothing in the
// database.
bool UploadODBC();

} // namespace ODBC_Code
