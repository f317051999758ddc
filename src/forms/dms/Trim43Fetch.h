#pragma once
// Documents fetched from a TRIM 4.3 record (GETDOCUMENT): always into a private folder of
// their own under the cache, never into the shared temporary folder, and accepted only when
// the server left the copy directly inside that folder.

#include <QString>

namespace Trim43 {
class Record;
}

namespace Trim43Fetch {

// Makes a new private folder under the cache (prefix + a unique tail); "" with the reason
// in *error.
QString MakePrivateFolder(const QString& prefix, QString* error);
// Fetches the record's document into folder: the copy's path, or "" (the record's
// ErrorMessage, or why the copy was refused, in *error).
QString FetchInto(Trim43::Record& record, const QString& folder, bool forEdit, QString* error);
// Removes a private folder with what it holds; false (logged) when something is left.
bool RemoveFolder(const QString& folder);

} // namespace Trim43Fetch
