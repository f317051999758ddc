#pragma once
// The upload writer of the destination "TRIM Context": from one index row it files one
// document into a TRIM Context database, in a new record of a record type or an existing
// record it names, with the row's title, container, attributes and user-defined fields, and
// leaves the saved record's number for the profiling run and a second ODBC pass.

namespace TRIMUpload_Code {

// The writer of one index row (the connector contract): true when the record was saved. A
// row that fails leaves nothing new in the database.
[[nodiscard]] bool UploadRecordToTRIM();

} // namespace TRIMUpload_Code
