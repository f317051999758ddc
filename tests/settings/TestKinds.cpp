/*
 * Supplies the descriptions that the test objects and their collection hand to their base classes,
 * each built on the first call and then shared.
 */
#include "settings/TestKinds.h"

const SettingsKind& Widget_Class::Kind()
{
    static const SettingsKind kind(QStringLiteral("Widget_Class"), QStringLiteral("Widget"),
                                   QStringLiteral("Widget_"), QStringLiteral("WIDGET DEFAULTS"), keyEntries());
    return kind;
}

const SettingsKind& Station_Class::Kind()
{
    // The keys name their sections themselves through inSection, so neither a section prefix nor a
    // defaults section is given.
    static const SettingsKind kind(QStringLiteral("Station_Class"), QStringLiteral("Station"), QString(),
                                   QString(), keyEntries());
    return kind;
}

const CollectionKind& Widgets_Collection::Kind()
{
    static const CollectionKind kind{QStringLiteral("Widgets_Collection"),
                                     QStringLiteral("Widget"),
                                     QStringLiteral("WidgetNames"),
                                     QStringLiteral("Loading Widget Settings"),
                                     QStringLiteral("Saving Widget settings"),
                                     QStringLiteral("Saving Widgets")};
    return kind;
}
