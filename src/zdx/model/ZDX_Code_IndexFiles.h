#pragma once
// A document's index file (its image path with the extension "txt") carried along when
// routing copies or renames the document. Failures are logged.

#include <QString>
#include <QStringList>

namespace ZDX_Code {
// Copies the image's index file, overwriting, beside the new image under its name. True when
// the copy is there or there is no index file; false, logged, when it could not be made.
[[nodiscard]] bool CopyZDXIndexFile(const QString& imagePath, const QString& newImagePath);
// Copies the image's index file beside the new image under its name, after the first
// mention of the image in the index file (its file name, else its base name with ".tif",
// else with ".pdf", any letter case) is changed to the new image's file name as it is
// written (file names are case-sensitive here); the index file itself is rewritten with the
// change. The copy never replaces a file of its name (another document's index file): a
// file there that already holds these very bytes (the copy made by a run that ended before
// recording it) counts as the copy. True when the copy is there or there is no index file;
// false, logged, when it could not be made.
[[nodiscard]] bool UpdateAndCopyZDXIndexFile(const QString& imagePath, const QString& newImagePath);

// The text of the first element (in document order) of the XML file whose tag is name, with
// blanks and the characters a tag cannot hold as "_"; "" when the file cannot be read or
// has no such element. The file comes from outside: nothing it refers to is fetched.
QString SearchXMLFile(const QString& file, const QString& name);
// The same for several names from one reading of the file: one text a name, in order.
QStringList SearchXMLFile(const QString& file, const QStringList& names);
} // namespace ZDX_Code
