#include "audit/library/BatchImage.h"

#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

namespace BatchImage {
QString Path(const QString& outputFolder, const QString& batchName)
{
    return FileSystem::BuildPath(outputFolder, batchName + QStringLiteral(".tif"));
}

QString CurrentPath(const QString& batchName)
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    return Path(job ? job->DefOutputDirectory() : QString(), batchName);
}
} // namespace BatchImage
