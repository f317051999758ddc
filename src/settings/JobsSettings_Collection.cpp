#include "settings/JobsSettings_Collection.h"

#include "foundation/FoundationGlobals.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

const CollectionKind& JobsSettings_Collection::Kind()
{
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
    if (!Globals().Settings) return out;
    for (const QString& name : Globals().Settings->UserSettings().Jobs().names())
        if (name != DefaultItemName) out.push_back(name);
    return out;
}
