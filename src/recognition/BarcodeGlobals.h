#pragma once
// What barcode reading leaves for the main window and for output naming: the angle of
// the last barcode read, the pages of the document that barcode separation found, and the
// barcode values of the current document.

#include <QString>

#include <cstdint>

struct BarcodeGlobals
{
    double BarcodeRotation = 0;           // degrees: 0, 90, 180 or 270
    int32_t BarcodeDocumentPageCount = 0; // pages of the document found by barcode separation

    // The current document's barcode values: the raw value, the value cut by the job's
    // first and second mask, and the batch header barcode cut by its two masks.
    QString FoundBarcodeValue;
    QString FoundBarcodeMaskValue;
    QString FoundBarcodeMask2Value;
    QString FoundBatchHeaderBarcodeMaskValue;
    QString FoundBatchHeaderBarcodeMask2Value;
};

// The program's one record (user-interface thread).
BarcodeGlobals& Barcodes();
