#pragma once
// Documents fetched from a document-management system, for the import window or to be sent
// back as a new revision: each goes into a private folder of its own under the user's cache
// folder, so a name chosen by the remote system lands nowhere else and leaves nothing
// behind. The folder of the last import copy is kept until the import window took its
// file (Release); start-up empties the cache folder of anything an earlier run left.

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace ImportedDocument {

// A new, empty folder of this run's own under the cache folder, named prefix + "-" and a
// unique mark; removed when the object ends unless kept. Null (reason in *error) when
// there is no cache folder or the folder cannot be made.
std::unique_ptr<QTemporaryDir> NewFolder(const QString& prefix, QString* error = nullptr);

// True when path names an existing file lying directly in folder (after resolving "..",
// links and the like): a path a remote system handed back is used only then.
[[nodiscard]] bool IsFileDirectlyIn(const QString& folder, const QString& path);

// Keeps folder (the one the import copy lies in) until Release; an earlier kept folder is
// removed first.
void Keep(std::unique_ptr<QTemporaryDir> folder);

// Removes the folder kept last, with the import copy in it (after the import window took
// the file); nothing when none is kept.
void Release();

} // namespace ImportedDocument
