/*
 * Supplies the shared kind record that the constructor passes to the NamedCollection base, plus
 * the destructor.
 */
#include "settings/ZDX_Collection.h"

const CollectionKind& ZDX_Collection::Kind()
{
    // Built once, on the first call, so the returned reference outlives any collection constructed
    // with it.
    static const CollectionKind kind{QStringLiteral("ZDX_Collection"),
                                     QStringLiteral("ZDX"),
                                     QStringLiteral("ZDXNames"),
                                     QStringLiteral("Loading ZDX Settings"),
                                     QStringLiteral("Saving ZDX settings"),
                                     QStringLiteral("Saving ZDXs")};
    return kind;
}

ZDX_Collection::~ZDX_Collection() = default;
