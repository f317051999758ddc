#pragma once
// A barcode sheet definition: what a printed barcode cover sheet says, its symbology
// style and size, the caption font size and the printer settings. Its section is
// "Barcodes_" and the name, its defaults "BCR PRINT DEFAULTS".
// One line per key: type, property, stored key, built-in default, options (SettingsKeys.h).

#include "settings/SettingsObject.h"

#include <QString>

#define BARCODE_KEYS(X)                                                                                      \
    X(String, BarcodeValue, "BarcodeValue", "", KeyOptions())                                                \
    X(String, BarcodeSuffix, "BarcodeSuffix", "", KeyOptions())                                              \
    X(Long, BarcodeStyle, "BarcodeStyle", 3, KeyOptions())                                                   \
    X(Long, BarcodeHeight, "BarcodeHeight", 200, KeyOptions())                                               \
    X(Long, BarcodeBarsize, "BarcodeBarsize", 5, KeyOptions())                                               \
    X(Long, BarcodeValueGap, "BarcodeValueGap", 3, KeyOptions())                                             \
    X(Long, BarcodeTextFontSize, "BarcodeTextFontSize", 36, KeyOptions())                                    \
    X(Long, BarcodePrinterNumber, "BarcodePrinterNumber", 0, KeyOptions())                                   \
    X(Boolean, BarCodePrintVertically, "BarCodePrintVertically", false, KeyOptions())                        \
    X(Long, BarcodePrinterXOffset, "BarcodePrinterXOffset", 0, KeyOptions())                                 \
    X(Long, BarcodePrinterYOffset, "BarcodePrinterYOffset", 0, KeyOptions())                                 \
    X(Long, BarcodePrinterCopies, "BarcodePrinterCopies", 1, KeyOptions())                                   \
    X(Boolean, BarcodeIncrementSuffix, "BarcodeIncrementSuffix", false, KeyOptions())

class Barcode_Class : public SettingsObject
{
    VELMORA_SETTINGS_KEYS(Barcode_Class, BARCODE_KEYS)

public:
    static const SettingsKind& Kind();
    explicit Barcode_Class(const QString& name = QString()) : SettingsObject(Kind(), name) {}
};
