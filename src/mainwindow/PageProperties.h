#pragma once
// The text of the page-properties message: where the page stands in the batch, its
// image type, resolution and size, the black and white share of a bitonal page, the
// last barcode, the input file, the template offsets and the accuracy of the current
// index zone. Built from plain values so that it does not depend on the windows that
// supply them.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class Collection;

struct PagePropertiesInputs
{
    // The page of the selected thumbnail and the page count of the working file.
    int32_t page = 0;
    int32_t pageCount = 0;

    // The current job: documents of the batch interface, of a fixed page count, or split
    // by separator pages (FixedPageCount -1: split by barcodes, no position shown).
    bool useBatchScanning = false;
    bool useFixedPageCount = false;
    int32_t fixedPageCount = 0;
    QList<int32_t> selectedPages;
    QList<int32_t> separatorPages;

    // The page shown.
    int32_t bitsPerPixel = 0;
    double xResolution = 0;
    double yResolution = 0;
    int32_t width = 0;
    int32_t height = 0;
    qint64 blackPixels = 0; // pixels of colour (0, 0, 0); read for bitonal pages

    // The last barcode read.
    QString lastBarcodeType;
    bool batchHeaderFound = false;
    QString foundBarcodeMaskValue;
    QString foundBatchHeaderBarcodeMaskValue;

    QString inputFileBaseName;

    // Left and top offsets found for the template page of the active index field, when
    // that field's zone lies on a template page.
    struct TemplateOffsets
    {
        int32_t pageOffsetX = 0;
        int32_t pageOffsetY = 0;
    };
    std::optional<TemplateOffsets> templateOffsets;

    // The index panel and its active field's last reading.
    enum RecognitionType : int32_t { NoRecognition = 0, BCR = 1, OCR = 2, ICR = 3, OMR = 4 };
    bool indexPanelVisible = false;
    int32_t recognitionType = NoRecognition;
    int32_t wordConfidence = 0;
    int32_t icrConfidence = 0;
    QString omrFillPercentText;
};

// The message text: one line per item, lines after the first preceded by CR LF.
QString PagePropertiesText(const PagePropertiesInputs& inputs);

// The page numbers of a page list (Pages_Code), in its order; items that are not whole
// numbers are skipped.
QList<int32_t> PageNumbers(const Collection& pages);
