#pragma once
// What barcode reading leaves for the main window: the angle of the last barcode read and
// the pages of the document that barcode separation found.

#include <cstdint>

struct BarcodeGlobals
{
    double BarcodeRotation = 0;           // degrees: 0, 90, 180 or 270
    int32_t BarcodeDocumentPageCount = 0; // pages of the document found by barcode separation
};

// The program's one record (user-interface thread).
BarcodeGlobals& Barcodes();
