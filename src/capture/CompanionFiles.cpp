/*
 * Joins an input's folder and base name, then appends a point and the extension; OfInput ends in
 * OfBase, so both answer an empty extension with an empty string.
 */
#include "capture/CompanionFiles.h"

#include "platform/system/FileSystem.h"

namespace CompanionFiles {

QString BaseName(const QString& inputPath)
{
    return FileSystem::GetBaseName(inputPath);
}

QString OfBase(const QString& basePath, const QString& extension)
{
    if (extension.isEmpty()) return QString();
    return basePath + u'.' + extension;
}

QString OfInput(const QString& inputPath, const QString& extension)
{
    return OfBase(FileSystem::BuildPath(FileSystem::GetParentFolderName(inputPath), BaseName(inputPath)),
                  extension);
}

} // namespace CompanionFiles
