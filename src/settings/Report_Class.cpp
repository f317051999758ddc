/*
 * Describes how a report is stored and supplies the one built-in default that is not a constant in
 * the key table.
 */
#include "settings/Report_Class.h"

#include "foundation/SettingsStore_Class.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"

const SettingsKind& Report_Class::Kind()
{
    static const SettingsKind kind(QStringLiteral("Report_Class"), QStringLiteral("Report"),
                                   QStringLiteral("Reports_"), QStringLiteral("REPORT DEFAULTS"), keyEntries());
    return kind;
}

QVariant Report_Class::builtInDefault(int key, int index) const
{
    if (key != Key_SelectedFolder) return SettingsObject::builtInDefault(key, index);
    // Worked out on each call, since the item's settings store goes into finding the folder.
    return FileSystem::BuildPath(ApplicationDataPathOr(SettingsStore()), QStringLiteral("Reports"));
}
