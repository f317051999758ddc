#include "settings/Report_Class.h"

#include "foundation/SettingsStore_Class.h"
#include "platform/system/FileSystem.h"

namespace {
std::function<QString()>& applicationDataPathSource()
{
    static std::function<QString()> source;
    return source;
}
} // namespace

const SettingsKind& Report_Class::Kind()
{
    static const SettingsKind kind(QStringLiteral("Report_Class"), QStringLiteral("Report"),
                                   QStringLiteral("Reports_"), QStringLiteral("REPORT DEFAULTS"), keySpecs());
    return kind;
}

void Report_Class::setApplicationDataPathSource(std::function<QString()> source)
{
    applicationDataPathSource() = std::move(source);
}

QVariant Report_Class::builtInDefault(int key, int index) const
{
    if (key != Key_SelectedFolder) return SettingsObject::builtInDefault(key, index);
    const auto& source = applicationDataPathSource();
    const QString dataFolder = source ? source()
                               : SettingsStore()
                                   ? FileSystem::GetParentFolderName(SettingsStore()->FileName())
                                   : QString();
    return FileSystem::BuildPath(dataFolder, QStringLiteral("Reports"));
}
