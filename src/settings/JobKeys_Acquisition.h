#pragma once
// The scanner and acquisition settings of a job and the three barcode kinds that split and
// name documents.
// One line per key: type, property, stored key, built-in default, options (SettingsKeys.h).

// Scanning and acquisition.
#define JOB_KEYS_SCANNING(X)                                                                                 \
    X(Long, UseColour, "UseColour", 0, KeyOptions())                                                         \
    X(Boolean, UseTWAINMemoryTransferMode, "UseTWAINMemoryTransferMode", false, KeyOptions())                \
    X(Boolean, UseADF, "UseADF", false, KeyOptions())                                                        \
    X(Boolean, UseDuplex, "UseDuplex", false, KeyOptions())                                                  \
    X(Long, PDFImportResolution, "PDFImportResolution", 0, KeyOptions())                                     \
    X(Boolean, UseMD5_AsFilename, "UseMD5_AsFilename", false, KeyOptions())                                  \
    X(Boolean, DuplexFlipRearPage, "DuplexFlipRearPage", false, KeyOptions())                                \
    X(Boolean, ScannerHasManualDuplex, "ScannerHasManualDuplex", false, KeyOptions())                        \
    X(Boolean, ScannerHasADF, "ScannerHasADF", true, KeyOptions())                                           \
    X(Boolean, ScannerHasColour, "ScannerHasColour", true, KeyOptions())                                     \
    X(Boolean, ScannerHasDuplex, "ScannerHasDuplex", true, KeyOptions())                                     \
    X(Boolean, ScannerHasBrightness, "ScannerHasBrightness", true, KeyOptions())                             \
    X(Boolean, ScannerHasThreshold, "ScannerHasThreshold", true, KeyOptions())                               \
    X(Boolean, ScannerHasContrast, "ScannerHasContrast", true, KeyOptions())                                 \
    X(Boolean, UseLandscape, "UseLandscape", false, KeyOptions())                                            \
    X(Boolean, UseNMFD, "UseNMFD", false, KeyOptions())                                                      \
    X(String, PaperSize, "PaperSize", "A4", KeyOptions())                                                    \
    X(Double, CustomHeight, "CustomHeight", 11, KeyOptions())                                                \
    X(Double, CustomWidth, "CustomWidth", 8.5, KeyOptions())                                                 \
    X(Long, Density, "Density", 300, KeyOptions())                                                           \
    X(Long, brightness, "Brightness", 128, KeyOptions())                                                     \
    X(Long, Contrast, "Contrast", 128, KeyOptions())                                                         \
    X(Boolean, CloseTwainAfterScan, "CloseTwainAfterScan", true, KeyOptions())

// The Doc (1) barcode: value 1 and the optional value 2 are cut out of the barcode text by
// the column masks and may name the output file or sub-folder.
#define JOB_KEYS_DOC1_BARCODE(X)                                                                             \
    X(String, BarcodeType, "BarcodeType", "UNKNOWN", KeyOptions())                                           \
    X(String, BarcodeLocation, "BarcodeLocation", "A", KeyOptions())                                         \
    X(String, BarcodeFieldDelimiter, "BarcodeFieldDelimiter", "", KeyOptions())                              \
    X(Boolean, UseBarcodeMask, "UseBarcodeMask", false, KeyOptions())                                        \
    X(Long, BarcodeMaskStartingColumn, "BarcodeMaskStartingColumn", 1, KeyOptions())                         \
    X(Long, BarcodeMaskEndingColumn, "BarcodeMaskEndingColumn", 255, KeyOptions())                           \
    X(Boolean, UseBarcodeMask2, "UseBarcodeMask2", false, KeyOptions())                                      \
    X(Long, BarcodeMaskStartingColumn2, "BarcodeMaskStartingColumn2", 1, KeyOptions())                       \
    X(Long, BarcodeMaskEndingColumn2, "BarcodeMaskEndingColumn2", 255, KeyOptions())                         \
    X(String, BarcodeStartsWith, "BarcodeStartsWith", "", KeyOptions())                                      \
    X(Long, BarcodeMinimumLength, "BarcodeMinimumLength", 0, KeyOptions())                                   \
    X(Long, BarcodeMaximumLength, "BarcodeMaximumLength", 0, KeyOptions())                                   \
    X(Boolean, UseBarcodeAsSubDirectoryName, "UseBarcodeAsSubDirectoryName", false, KeyOptions())            \
    X(Boolean, UseBarcodeAsFileName, "UseBarcodeAsFileName", false, KeyOptions())                            \
    X(Boolean, UseBarcodeAsFileName2, "UseBarcodeAsFileName2", false, KeyOptions())                          \
    X(Boolean, UseBarcodeAsSubDirectoryName2, "UseBarcodeAsSubDirectoryName2", false, KeyOptions())          \
    X(Boolean, CreateBarcodeCSVOutput, "CreateBarcodeCSVOutput", false, KeyOptions())                        \
    X(Long, BarcodeFixedPageCount, "BarcodeFixedPageCount", -1, KeyOptions())

// The Doc (2) barcode: the same eighteen settings.
#define JOB_KEYS_DOC2_BARCODE(X)                                                                             \
    X(String, Barcode2Type, "Barcode2Type", "NONE", KeyOptions())                                            \
    X(String, Barcode2Location, "Barcode2Location", "A", KeyOptions())                                       \
    X(String, Barcode2FieldDelimiter, "Barcode2FieldDelimiter", "", KeyOptions())                            \
    X(Boolean, UseBarcode2Mask, "UseBarcode2Mask", false, KeyOptions())                                      \
    X(Long, Barcode2MaskStartingColumn, "Barcode2MaskStartingColumn", 1, KeyOptions())                       \
    X(Long, Barcode2MaskEndingColumn, "Barcode2MaskEndingColumn", 255, KeyOptions())                         \
    X(Boolean, UseBarcode2Mask2, "UseBarcode2Mask2", false, KeyOptions())                                    \
    X(Long, Barcode2MaskStartingColumn2, "Barcode2MaskStartingColumn2", 1, KeyOptions())                     \
    X(Long, Barcode2MaskEndingColumn2, "Barcode2MaskEndingColumn2", 255, KeyOptions())                       \
    X(String, Barcode2StartsWith, "Barcode2StartsWith", "", KeyOptions())                                    \
    X(Long, Barcode2MinimumLength, "Barcode2MinimumLength", 0, KeyOptions())                                 \
    X(Long, Barcode2MaximumLength, "Barcode2MaximumLength", 0, KeyOptions())                                 \
    X(Boolean, UseBarcode2AsSubDirectoryName, "UseBarcode2AsSubDirectoryName", false, KeyOptions())          \
    X(Boolean, UseBarcode2AsFileName, "UseBarcode2AsFileName", false, KeyOptions())                          \
    X(Boolean, UseBarcode2AsFileName2, "UseBarcode2AsFileName2", false, KeyOptions())                        \
    X(Boolean, UseBarcode2AsSubDirectoryName2, "UseBarcode2AsSubDirectoryName2", false, KeyOptions())        \
    X(Boolean, CreateBarcode2CSVOutput, "CreateBarcode2CSVOutput", false, KeyOptions())                      \
    X(Long, Barcode2FixedPageCount, "Barcode2FixedPageCount", -1, KeyOptions())

// The batch header barcode: the same eighteen settings.
#define JOB_KEYS_BATCH_HEADER_BARCODE(X)                                                                     \
    X(String, BatchHeaderBarcodeType, "BatchHeaderBarcodeType", "NONE", KeyOptions())                        \
    X(String, BatchHeaderBarcodeLocation, "BatchHeaderBarcodeLocation", "A", KeyOptions())                   \
    X(String, BatchHeaderBarcodeFieldDelimiter, "BatchHeaderBarcodeFieldDelimiter", "", KeyOptions())        \
    X(Boolean, BatchHeaderUseBarcodeMask, "BatchHeaderUseBarcodeMask", false, KeyOptions())                  \
    X(Long, BatchHeaderBarcodeMaskStartingColumn, "BatchHeaderBarcodeMaskStartingColumn", 1, KeyOptions())   \
    X(Long, BatchHeaderBarcodeMaskEndingColumn, "BatchHeaderBarcodeMaskEndingColumn", 255, KeyOptions())     \
    X(Boolean, BatchHeaderUseBarcodeMask2, "BatchHeaderUseBarcodeMask2", false, KeyOptions())                \
    X(Long, BatchHeaderBarcodeMaskStartingColumn2, "BatchHeaderBarcodeMaskStartingColumn2", 1, KeyOptions()) \
    X(Long, BatchHeaderBarcodeMaskEndingColumn2, "BatchHeaderBarcodeMaskEndingColumn2", 255, KeyOptions())   \
    X(String, BatchHeaderBarcodeStartsWith, "BatchHeaderBarcodeStartsWith", "", KeyOptions())                \
    X(Long, BatchHeaderBarcodeMinimumLength, "BatchHeaderBarcodeMinimumLength", 0, KeyOptions())             \
    X(Long, BatchHeaderBarcodeMaximumLength, "BatchHeaderBarcodeMaximumLength", 0, KeyOptions())             \
    X(Boolean, BatchHeaderUseBarcodeAsSubDirectoryName, "BatchHeaderUseBarcodeAsSubDirectoryName", false,    \
      KeyOptions())                                                                                          \
    X(Boolean, BatchHeaderUseBarcodeAsFileName, "BatchHeaderUseBarcodeAsFileName", false, KeyOptions())      \
    X(Boolean, BatchHeaderUseBarcodeAsFileName2, "BatchHeaderUseBarcodeAsFileName2", false, KeyOptions())    \
    X(Boolean, BatchHeaderUseBarcodeAsSubDirectoryName2, "BatchHeaderUseBarcodeAsSubDirectoryName2", false,  \
      KeyOptions())                                                                                          \
    X(Boolean, BatchHeaderCreateBarcodeCSVOutput, "BatchHeaderCreateBarcodeCSVOutput", false, KeyOptions())  \
    X(Long, BatchHeaderBarcodeFixedPageCount, "BatchHeaderBarcodeFixedPageCount", -1, KeyOptions())

// Every key above, in this order.
#define JOB_KEYS_ACQUISITION(X)                                                                              \
    JOB_KEYS_SCANNING(X)                                                                                     \
    JOB_KEYS_DOC1_BARCODE(X)                                                                                 \
    JOB_KEYS_DOC2_BARCODE(X)                                                                                 \
    JOB_KEYS_BATCH_HEADER_BARCODE(X)
