#pragma once
// Documents fetched from a TRIM 4.3 record (GETDOCUMENT) go into a private folder of their
// own (ImportedDocument::NewFolder), never into the shared temporary folder, and are
// accepted only when the server left the copy directly inside that folder.

#include <QString>

namespace Trim43 {
class Record;
}

namespace Trim43Fetch {

// Fetches the record's document into folder: the copy's path, or "" (the record's
// ErrorMessage, or why the copy was refused, in *error).
QString FetchInto(Trim43::Record& record, const QString& folder, bool forEdit, QString* error);

} // namespace Trim43Fetch
