#pragma once
// A document's index file (its image path with the extension "txt") carried along when
// routing copies or renames the document. Failures are logged and never reach the caller.

#include <QString>

namespace ZDX_Code {
// Copies the image's index file, overwriting, beside the new image under its name.
void CopyZDXIndexFile(const QString& imagePath, const QString& newImagePath);
// The same, after the first mention of the image in the index file (its file name, else
// its base name with ".tif", else with ".pdf", any letter case) is changed to the new
// image's file name in lower case; the index file itself is rewritten with the change.
void UpdateAndCopyZDXIndexFile(const QString& imagePath, const QString& newImagePath);
} // namespace ZDX_Code
