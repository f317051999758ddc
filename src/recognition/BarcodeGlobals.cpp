/*
 * Holds the one shared barcode record, built on first call.
 */
#include "recognition/BarcodeGlobals.h"

BarcodeGlobals& Barcodes()
{
    static BarcodeGlobals globals;
    return globals;
}
