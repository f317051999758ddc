#pragma once
// FoundBarcodes: what barcode reading leaves for the main window, the index panel, page
// properties and output naming: the values of the current page or document (Doc (1), Doc (2)
// and the batch header, each raw and cut by two column masks), the type, angle and place
// of the barcode taken, and the pages of the document that barcode separation found.

#include <QList>
#include <QString>

#include <cstdint>

struct BarcodeGlobals
{
    // Doc (1): raw, cut by mask 1 (the raw value without a mask; "u_b_v_" + the time when a
    // document has no barcode), cut by mask 2.
    QString FoundBarcodeValue;
    QString FoundBarcodeMaskValue;
    QString FoundBarcodeMask2Value;
    // Doc (2): raw, by its mask 1, by its mask 2.
    QString FoundBarcode2Value;
    QString FoundBarcode2MaskValue;
    QString FoundBarcode2Mask2Value;
    // The batch header: raw, by mask 1, by mask 2.
    QString FoundBatchHeaderBarcodeValue;
    QString FoundBatchHeaderBarcodeMaskValue;
    QString FoundBatchHeaderBarcodeMask2Value;

    QString LastBarcodeType;    // type name of the value taken ("UCC128/EAN128" for "EAN 128")
    double BarcodeRotation = 0; // degrees: 0, 90, 180 or 270
    int32_t BarcodeX = 0;       // place of the barcode in page pixels
    int32_t BarcodeY = 0;
    int32_t BarcodeDocumentPageCount = 0; // pages of the document found by barcode separation
    bool BarcodePairIncomplete = false;   // Doc (2) in use and the page lacked one of the pair

    // Pages of the last separation search that no barcode reader could read (numbered as
    // in the search, from 1), each with why. They count as pages without a barcode, so a
    // separator sheet among them starts no document: the operator is told which they are.
    struct UnreadPage
    {
        int32_t page = 0;
        QString reason;
    };
    QList<UnreadPage> UnreadBarcodePages;
};

// The program's one record (user-interface thread).
BarcodeGlobals& Barcodes();
