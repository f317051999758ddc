/*
 * Gives the shared collection code the section, key and log texts it uses for jobs, and lists the
 * current user's jobs as routing targets.
 */
#include "settings/JobsSettings_Collection.h"

#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

const CollectionKind& JobsSettings_Collection::Kind()
{
    // Static because each collection keeps only a reference to its kind, which must outlive it.
    static const CollectionKind kind{QStringLiteral("JobsSettings_Collection"),
                                     QStringLiteral("Settings"),
                                     QStringLiteral("SettingNames"),
                                     QStringLiteral("Loading Job Settings"),
                                     QStringLiteral("Saving Job settings"),
                                     QStringLiteral("Saving Jobs")};
    return kind;
}

QStringList JobsSettings_Collection::RouteToNames()
{
    QStringList out;
    UserSettings_Class* user = UserSettingsIfLoaded();
    // With no user settings object the list is empty, not an error.
    if (!user) return out;
    for (const QString& name : user->Jobs().names())
        if (name != DefaultItemName) out.push_back(name);
    return out;
}
