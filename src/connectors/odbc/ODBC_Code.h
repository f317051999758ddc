#pragma once
// The ODBC destination of the upload run: sends the current row (UploadGlobals.h) into an
// ODBC data source through the upload type's statements (ODBC_Statement.h), copies the
// document into the copy-to folder, and starts the upload type's command afterwards.

#include <QString>

namespace ODBC_Code {

// Uploads the current row with the current upload type's ODBC settings; false with the
// reason in UploadErrorText. The statements of a row run in one transaction, committed only
// when every statement (and the image) succeeded: a failed row leaves nothing in the
// database.
[[nodiscard]] bool UploadODBC();

// Whether the current row is in the database already, asked of a row whose commit a run
// that ended early may or may not have made. The database can tell when the statements
// store the document's image (the row arrived when the image select finds one row holding
// the document byte for byte), and when one statement is a plain insert whose rows were
// counted before that commit: evidence is the count the table holds with the row in it
// (UploadGlobals::CommitEvidence), and the row arrived when the table holds as many now.
// Unknown for other statements, without evidence, and when the database cannot be asked.
enum class RowArrival { Arrived, NotArrived, Unknown };
RowArrival ODBCRowArrived(const QString& evidence);

} // namespace ODBC_Code
