#pragma once
// Default folders, naming, destination type, capture and output options of a job.
// One line per key: type, property, stored key, built-in default, options (SettingsKeys.h).

// Folders, output e-mail message, polling and splitting.
#define JOB_KEYS_FOLDERS_AND_MESSAGE(X)                                                                      \
    X(String, DefInputDirectory, "DefInputDirectory", "", KeyOptions().alwaysStored())                       \
    X(String, DefOutputDirectory, "DefOutputDirectory", "", KeyOptions().alwaysStored())                     \
    X(Boolean, DeleteAfterSave, "DeleteAfterSave", false, KeyOptions())                                      \
    X(String, EmailTo, "EmailTo", "", KeyOptions())                                                          \
    X(String, EmailCC, "EmailCC", "", KeyOptions())                                                          \
    X(String, EmailSubject, "EmailSubject", "", KeyOptions())                                                \
    X(String, EmailBody, "EmailBody", "", KeyOptions())                                                      \
    X(Boolean, EnableInputQueuePolling, "EnableInputQueuePolling", false, KeyOptions())                      \
    X(Long, FixedPageCount, "FixedPageCount", 0, KeyOptions())                                               \
    X(String, ForceAuditPaperSize, "ForceAuditPaperSize", "None", KeyOptions())                              \
    X(Boolean, ForceQA, "ForceQA", false, KeyOptions())                                                      \
    X(Boolean, ForceTitleCaseFilename, "ForceTitleCaseFilename", false,                                      \
      KeyOptions().upgradedFrom(&OlderTitleCaseKey))

// Output naming and destination type.
#define JOB_KEYS_NAMING(X)                                                                                   \
    X(Long, ImageBaseNumber, "ImageBaseNumber", 1, KeyOptions())                                             \
    X(Long, ImageBaseNumberFillZeros, "ImageBaseNumberFillZeros", 0, KeyOptions())                           \
    X(String, ImageBaseFilename, "ImageBaseFileName", "Image_", KeyOptions())                                \
    X(String, IntegrationType, "IntegrationType", "NONE", KeyOptions())

// Folder-import file types and remembered values.
#define JOB_KEYS_IMPORT_FILE_TYPES(X)                                                                        \
    X(String, FilesToDelete, "FilesToDelete", "", KeyOptions())                                              \
    X(String, FilesToImport, "FilesToImport", "*.tif|*.jpg|*.pdf|*.bmp|*.gif|*.png", KeyOptions())           \
    X(Long, TreatUnsupportedFilesAs, "TreatUnsupportedFilesAs", -1, KeyOptions())                            \
    X(String, LastImportSubFolder, "LastImportSubFolder", "", KeyOptions())                                  \
    X(String, LastPapersize, "LastPaperSize", "A4", KeyOptions())                                            \
    X(Long, LastDensity, "LastDensity", 0, KeyOptions())                                                     \
    X(Long, LastDocuShareBrowseAction, "LastDocuShareBrowseAction", -1, KeyOptions())

// OCR text, separator and blank-page thresholds (hundredths of a percent).
#define JOB_KEYS_THRESHOLDS(X)                                                                               \
    X(Boolean, OCREachDocument, "OCREachDocument", false, KeyOptions())                                      \
    X(Boolean, OverWriteOCRText, "OverWriteOCRText", false, KeyOptions())                                    \
    X(Long, SeperatorPageWhitePercent, "PctWhite", 1000, KeyOptions())                                       \
    X(Long, BlankPageWhitePercent, "PctWhiteBP", 9990, KeyOptions())                                         \
    X(Long, BlankPageHorizontalAreaPercent, "BlankPageHorizontalAreaPercent", 97, KeyOptions())              \
    X(Long, BlankPageVerticalAreaPercent, "BlankPageVerticalAreaPercent", 97, KeyOptions())

// Profiling switches and OCR engine.
#define JOB_KEYS_PROFILING_SWITCHES(X)                                                                       \
    X(String, ProfileAppName, "ProfileAppName", "VELMORA", KeyOptions())                                     \
    X(Boolean, RemoveCRLF, "RemoveCRLF", false, KeyOptions())                                                \
    X(Boolean, SuppressProfileMessages, "SuppressProfileMessages", true, KeyOptions())                       \
    X(Boolean, UseAutoNaming, "UseAutoNaming", true, KeyOptions())                                           \
    X(Boolean, UseAutoProfiling, "UseAutoProfiling", false, KeyOptions())                                    \
    X(Boolean, UseBatchScanning, "UseBatchScanning", true, KeyOptions())                                     \
    X(Boolean, UseFixedPageCount, "UseFixedPageCount", false, KeyOptions())                                  \
    X(Long, OCREngine, "OCR_Engine", 0, KeyOptions().upgradedFrom(&OlderOCREngineKeys))

// Scanner and output-file options.
#define JOB_KEYS_SCANNER_OPTIONS(X)                                                                          \
    X(Boolean, UseScannerNegateImage, "UseScannerNegateImage", false, KeyOptions())                          \
    X(Boolean, UseScannerDeskew, "UseScannerDeskew", false, KeyOptions())                                    \
    X(Boolean, UseScannerScanAhead, "UseScannerScanAhead", false, KeyOptions())                              \
    X(Boolean, UseSecureTIFFormat, "UseSecureTIFFormat", false, KeyOptions())                                \
    X(Boolean, UseTwainSettings, "UseTWAINSettings", true, KeyOptions())                                     \
    X(Boolean, UseUncompressedColourTIFS, "UseUncompressedColourTIFS", false, KeyOptions())                  \
    X(Boolean, EnableScannerProcessing, "EnableScannerProcessing", true, KeyOptions())                       \
    X(String, ProfileFileType, "ProfileFileType", "TIF", KeyOptions())                                       \
    X(Boolean, MultiPage, "MultiPage", true, KeyOptions())                                                   \
    X(String, Scanner, "Scanner", "NONE", KeyOptions())                                                      \
    X(Boolean, UseManualDuplex, "UseManualDuplex", false, KeyOptions())

// DocuShare metadata reuse.
#define JOB_KEYS_DOCUSHARE_REUSE(X)                                                                          \
    X(Boolean, ReuseDocushareCollection, "ReuseDocushareCollection", false, KeyOptions())                    \
    X(String, DocushareCollection, "DocushareCollection", "", KeyOptions())                                  \
    X(Boolean, ReuseDocushareTitle, "ReuseDocushareTitle", false, KeyOptions())                              \
    X(String, DocushareTitle, "DocushareTitle", "", KeyOptions())                                            \
    X(Boolean, ReuseDocushareSummary, "ReuseDocushareSummary", false, KeyOptions())                          \
    X(String, DocushareSummary, "DocushareSummary", "", KeyOptions())                                        \
    X(Boolean, ReuseDocushareDescription, "ReuseDocushareDescription", false, KeyOptions())                  \
    X(String, DocushareDescription, "DocushareDescription", "", KeyOptions())                                \
    X(Boolean, ReuseDocushareKeywords, "ReuseDocushareKeywords", false, KeyOptions())                        \
    X(String, DocushareKeywords, "DocushareKeywords", "", KeyOptions())                                      \
    X(Boolean, ReuseDocushareAuthor, "ReuseDocushareAuthor", false, KeyOptions())                            \
    X(String, DocushareAuthor, "DocushareAuthor", "", KeyOptions())

// Scan image options and page numbering.
#define JOB_KEYS_SCAN_IMAGE_OPTIONS(X)                                                                       \
    X(String, Dropout, "Dropout", "(None)", KeyOptions())                                                    \
    X(String, HalfTones, "HalfTones", "(None)", KeyOptions())                                                \
    X(Long, Threshold, "Threshold", 0, KeyOptions())                                                         \
    X(Long, ImageEnhancementEnabled, "ImageEnhancementEnabled", 6, KeyOptions())                             \
    X(Boolean, UseLosslessCompression, "UseLosslessCompression", false, KeyOptions())                        \
    X(String, PageNumberFormat, "PageNumberFormat", "_0", KeyOptions())

// PDF protection.
#define JOB_KEYS_PDF_PROTECTION(X)                                                                           \
    X(Boolean, UsePDFProtection, "UsePDFProtection", false, KeyOptions())                                    \
    X(Encrypted, PDFOwnerPassword, "PDFOwnerPassword", "", KeyOptions())                                     \
    X(Encrypted, PDFUserPassword, "PDFUserPassword", "", KeyOptions())

// Pages to scan, import source and save prompts.
#define JOB_KEYS_IMPORT_SOURCE(X)                                                                            \
    X(Long, PagesToScan, "PagesToScan", 999, KeyOptions().alwaysStored())                                    \
    X(Long, InputSource, "InputSource", 0, KeyOptions().upgradedFrom(&OlderInputSourceKey))                  \
    X(Boolean, ImportZoneExceptions, "ImportZoneExceptions", false, KeyOptions())                            \
    X(Boolean, DisplayOutputDocumentCountAtJobCompletion, "DisplayOutputDocumentCountAtJobCompletion",       \
      false, KeyOptions())                                                                                   \
    X(Boolean, PrintERDMSRecordNumbersAsBarcodes, "PrintERDMSRecordNumbersAsBarcodes", false, KeyOptions())  \
    X(Boolean, FilePropertiesDialog, "FilePropertiesDialog", false, KeyOptions())                            \
    X(Boolean, DisplaySaveDuplicatePrompt, "DisplaySaveDuplicatePrompt", false, KeyOptions())

// Copy outputs, commit and cascaded job.
#define JOB_KEYS_COPY_AND_COMMIT(X)                                                                          \
    X(Boolean, OutputOriginalDocument, "OutputOriginalDocument", false, KeyOptions())                        \
    X(Boolean, OutputCopyOfDocument, "OutputCopyOfDocument", false, KeyOptions())                            \
    X(String, OutputOriginalFolder, "OutputOriginalFolder", "", KeyOptions())                                \
    X(String, EDRMSBarcodeName, "EDRMSBarcodeName", "_Default", KeyOptions())                                \
    X(Boolean, UseCurrentJobAsTheParentJob, "UseCurrentJobAsTheParentJob", false, KeyOptions())              \
    X(Boolean, MaintainCreatedDate, "MaintainCreatedDate", false, KeyOptions())                              \
    X(Boolean, OutputCommitDocument, "OutputCommitDocument", false, KeyOptions())                            \
    X(String, OutputCommitCommandLine, "OutputCommitCommandLine", "", KeyOptions())                          \
    X(String, OutputCommitFolder, "OutputCommitFolder", "", KeyOptions())                                    \
    X(String, CascadedJobName, "CascadedJobName", "(None)", KeyOptions())                                    \
    X(Boolean, VersionCommitedIndexes, "VersionCommitedIndexes", true, KeyOptions())                         \
    X(Boolean, OutputCommitDontCreateImages, "OutputCommitDontCreateImages", false, KeyOptions())            \
    X(Boolean, OutputCommitPromptForFilename, "OutputCommitPromptForFilename", false, KeyOptions())

// Disabled features (bit set).
#define JOB_KEYS_DISABLED_FEATURES(X) X(Long, DisableFeatures, "DisableFeatures", 0, KeyOptions())

// Every key above, in this order.
#define JOB_KEYS_OUTPUT(X)                                                                                   \
    JOB_KEYS_FOLDERS_AND_MESSAGE(X)                                                                          \
    JOB_KEYS_NAMING(X)                                                                                       \
    JOB_KEYS_IMPORT_FILE_TYPES(X)                                                                            \
    JOB_KEYS_THRESHOLDS(X)                                                                                   \
    JOB_KEYS_PROFILING_SWITCHES(X)                                                                           \
    JOB_KEYS_SCANNER_OPTIONS(X)                                                                              \
    JOB_KEYS_DOCUSHARE_REUSE(X)                                                                              \
    JOB_KEYS_SCAN_IMAGE_OPTIONS(X)                                                                           \
    JOB_KEYS_PDF_PROTECTION(X)                                                                               \
    JOB_KEYS_IMPORT_SOURCE(X)                                                                                \
    JOB_KEYS_COPY_AND_COMMIT(X)                                                                              \
    JOB_KEYS_DISABLED_FEATURES(X)
