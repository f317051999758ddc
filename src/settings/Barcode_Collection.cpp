/*
 * Supplies the one CollectionKind, with its section, list key and progress texts, that each
 * Barcode_Collection hands to its base; it is built on the first call.
 */
#include "settings/Barcode_Collection.h"

const CollectionKind& Barcode_Collection::Kind()
{
    static const CollectionKind kind{QStringLiteral("Barcode_Collection"),
                                     QStringLiteral("Barcodes"),
                                     QStringLiteral("BarcodeNames"),
                                     QStringLiteral("Loading Barcode Settings"),
                                     QStringLiteral("Saving barcode settings"),
                                     QStringLiteral("Saving Barcodes")};
    return kind;
}
