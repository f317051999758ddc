#pragma once
// Where the document of an upload row lies, and which folders the upload run may take a
// document from (and so delete or move it). Column 1 of an index file names the document;
// a name without a root (no "/" in front, no drive or share part) is taken relative to
// the index file's folder. Index files come from outside, so the document must lie in the
// index file's folder (or below it) or in the output folder of one of the jobs: a row
// cannot make the run read, copy or delete any other file.

#include <QString>
#include <QStringList>

namespace Connector_Code {

// Whether the value names its document with a root ("/" or "\\" in front, or a drive),
// rather than relative to the index file's folder.
[[nodiscard]] bool IsRootedUploadValue(const QString& value);
// The value resolved against the folder of the index file indexFile.
QString ResolveUploadPath(const QString& value, const QString& indexFile);
// The name of the document below a folder it is copied into: a rooted value gives the
// file name alone, a relative one keeps its sub-folders.
QString UploadRelativeName(const QString& value);

// The folders an upload document may lie in: the index file's folder and every job's
// output folder.
QStringList UploadDocumentRoots(const QString& indexFile);

// The document the value names, resolved against indexFile's folder; false, with a reason
// that names the path, when it lies outside every upload root.
[[nodiscard]] bool UploadDocumentPath(const QString& value, const QString& indexFile, QString* path,
                                      QString* reason);

} // namespace Connector_Code
