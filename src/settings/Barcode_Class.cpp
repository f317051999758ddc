/*
 * Supplies the one SettingsKind that each Barcode_Class hands to its base, built on the first
 * call.
 */
#include "settings/Barcode_Class.h"

const SettingsKind& Barcode_Class::Kind()
{
    static const SettingsKind kind(QStringLiteral("Barcode_Class"), QStringLiteral("Barcode"),
                                   QStringLiteral("Barcodes_"), QStringLiteral("BCR PRINT DEFAULTS"),
                                   keyEntries());
    return kind;
}
