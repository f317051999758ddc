/*
 * Gives the NamedCollection base the names and texts that mark a collection as the report one, in
 * one constant built at the first call and shared by later ones.
 */
#include "settings/Report_Collection.h"

const CollectionKind& Report_Collection::Kind()
{
    static const CollectionKind kind{QStringLiteral("Report_Collection"),
                                     QStringLiteral("Reports"),
                                     QStringLiteral("ReportNames"),
                                     QStringLiteral("Loading Report Settings"),
                                     QStringLiteral("Saving Report settings"),
                                     QStringLiteral("Saving Reports")};
    return kind;
}
