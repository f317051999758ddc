#include "settings/JobsSettings_Collection.h"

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
