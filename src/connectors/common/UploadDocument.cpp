/*
 * Turns the document name of an index row into a native path and decides whether that path is
 * acceptable. UploadDocumentPath resolves the value with ResolveUploadPath, then accepts it at the
 * first folder from UploadDocumentRoots that OutputPaths::StaysInside confirms. The roots are
 * gathered on each call, so they follow the jobs as currently set.
 */
#include "connectors/common/UploadDocument.h"

#include "foundation/Common_Functions_Paths.h"
#include "output/OutputPaths.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QDir>
#include <QFileInfo>

namespace Connector_Code {

bool IsRootedUploadValue(const QString& value)
{
    // Outside Windows, Qt does not count a leading backslash as absolute, hence the separate test.
    return QDir::isAbsolutePath(value) || value.startsWith(u'\\') || Common_Functions::HasDriveName(value);
}

QString UploadRelativeName(const QString& value)
{
    // "sub/a.tif" stays as it is, while "/in/sub/a.tif" becomes "a.tif".
    return IsRootedUploadValue(value) ? FileSystem::GetFileName(FileSystem::toNative(value)) : value;
}

QString ResolveUploadPath(const QString& value, const QString& indexFile)
{
    // The path in the form the file calls use, so that what is checked is what is opened.
    if (value.isEmpty() || IsRootedUploadValue(value)) return FileSystem::toNative(value);
    return FileSystem::toNative(FileSystem::BuildPath(QFileInfo(indexFile).absolutePath(), value));
}

QStringList UploadDocumentRoots(const QString& indexFile)
{
    QStringList roots;
    if (!indexFile.isEmpty()) roots << QFileInfo(indexFile).absolutePath();
    // Without loaded settings, only the index file's folder counts; a blank output folder adds no
    // root.
    if (UserSettings_Class* user = UserSettingsIfLoaded())
        for (const auto& job : user->Jobs().items())
            if (job && !job->DefOutputDirectory().trimmed().isEmpty()) roots << job->DefOutputDirectory();
    return roots;
}

bool UploadDocumentPath(const QString& value, const QString& indexFile, QString* path, QString* reason)
{
    const QString resolved = ResolveUploadPath(value, indexFile);
    // Set even when the path is then refused, so callers must go by the return value.
    if (path) *path = resolved;
    for (const QString& root : UploadDocumentRoots(indexFile))
        if (OutputPaths::StaysInside(root, resolved)) return true;
    if (reason)
        *reason = QStringLiteral("The document ") + resolved +
                  QStringLiteral(" lies outside the index file's folder and the jobs' output folders");
    return false;
}

} // namespace Connector_Code
