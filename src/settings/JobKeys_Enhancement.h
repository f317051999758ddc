#pragma once
// The output-document options, image clean-up, import handling, profiling and folder polling
// of a job.
// One line per key: type, property, stored key, built-in default, options (SettingsKeys.h).

// Output documents.
#define JOB_KEYS_OUTPUT_DOCUMENTS(X)                                                                         \
    X(Boolean, CombineDocuments, "CombineDocuments", false, KeyOptions())                                    \
    X(Boolean, CreateSmallerPDF, "CreateSmallerPDF", false, KeyOptions())                                    \
    X(Boolean, SaveScanEnhanceSettingsInPDFKeywords, "SaveScanEnhanceSettingsInPDFKeywords", false,          \
      KeyOptions())

// Image clean-up of captured pages.
#define JOB_KEYS_IMAGE_ENHANCEMENT(X)                                                                        \
    X(Boolean, IERotateLeft90, "IERotateLeft90", false, KeyOptions())                                        \
    X(Boolean, IERotateRight90, "IERotateRight90", false, KeyOptions())                                      \
    X(Long, IERotatePagesAdvanced, "IERotatePagesAdvanced", 0, KeyOptions())                                 \
    X(Long, IERotateFirstPageCount, "IERotateFirstPageCount", 1, KeyOptions())                               \
    X(Boolean, IECropBorder, "IECropBorder", false, KeyOptions())                                            \
    X(Long, IECropBorderPixels, "IECropBorderPixels", 0, KeyOptions())                                       \
    X(Boolean, IEEraseBorder, "IEEraseBorder", false, KeyOptions())                                          \
    X(Long, IEEraseBorderPixels, "IEEraseBorderPixels", 0, KeyOptions())                                     \
    X(Boolean, IEDeskew, "IEDeskew", true, KeyOptions())                                                     \
    X(String, IEDeskewType, "IEDeskewType", "Normal", KeyOptions())                                          \
    X(Boolean, IEDespeckle1, "IEDespeckle1", true, KeyOptions())                                             \
    X(Boolean, IEDespeckle3, "IEDespeckle3", false, KeyOptions())                                            \
    X(Boolean, IEDeleteBlankPages, "IEDeleteBlankPages", false, KeyOptions())                                \
    X(Boolean, IERotateAuto, "IERotateAuto", false, KeyOptions())                                            \
    X(Boolean, IERotateAutoBCR, "IERotateAutoBCR", false, KeyOptions())                                      \
    X(Boolean, IERotate180, "IERotate180", false, KeyOptions())                                              \
    X(Boolean, IEMirror, "IEMirror", false, KeyOptions())                                                    \
    X(Long, PageOrder, "PageOrder", 0, KeyOptions())                                                         \
    X(Boolean, IENegate, "IENegate", false, KeyOptions())

// Import processing, PDF text, page discarding, quality checking and page splitting.
#define JOB_KEYS_IMPORT_PROCESSING(X)                                                                        \
    X(Boolean, EnableImportFileProcessing, "EnableImportFileProcessing", true, KeyOptions())                 \
    X(Boolean, DeleteImportFileAfterProfiling, "DeleteImportFileAfterProfiling", false, KeyOptions())        \
    X(Boolean, PromptForNextSubFolder, "PromptForNextSubFolder", false, KeyOptions())                        \
    X(Boolean, PromptForNextFile, "PromptForNextFile", false, KeyOptions())                                  \
    X(Boolean, UseTextSearchablePDF, "UseTextSearchablePDF", false, KeyOptions())                            \
    X(Boolean, UsePDFA, "UsePDFA", false, KeyOptions())                                                      \
    X(Boolean, CorrectPDFOCRText, "CorrectPDFOCRText", false, KeyOptions())                                  \
    X(Boolean, AutoZone, "AutoZone", true, KeyOptions())                                                     \
    X(Boolean, OCRFirstPageOnly, "OCRFirstPageOnly", false, KeyOptions())                                    \
    X(Boolean, DiscardBatchHeaderPage, "DiscardBatchHeaderPage", false, KeyOptions())                        \
    X(Boolean, DiscardFirstPage, "DiscardFirstPage", false, KeyOptions())                                    \
    X(Long, DiscardNumberOfPages, "DiscardNumberOfPages", 1, KeyOptions())                                   \
    X(Boolean, DisplayScanCount, "DisplayScanCount", false, KeyOptions())                                    \
    X(Boolean, DisplayImagesForHighSpeedQA, "DisplayImagesForHighSpeedQA", true, KeyOptions())               \
    X(Boolean, ImportFromEDRMS, "ImportFromEDRMS", false, KeyOptions())                                      \
    X(Boolean, DeleteFileAfterImporting, "DeleteFileAfterImporting", false, KeyOptions())                    \
    X(Long, OutputDensityH, "OutputDensityH", 0, KeyOptions())                                               \
    X(Long, OutputDensityV, "OutputDensityV", 0, KeyOptions())                                               \
    X(Boolean, IEResize, "IEResize", false, KeyOptions())                                                    \
    X(String, ResizeFactor, "ResizeFactor", "", KeyOptions())                                                \
    X(Long, ScanDelaySeconds, "ScanDelaySeconds", 0, KeyOptions())                                           \
    X(Long, SecondsToIgnoreFile, "SecondsToIgnoreFile", 2, KeyOptions())                                     \
    X(Long, SplitPercentage, "SplitPercentage", 0, KeyOptions())                                             \
    X(Boolean, SplitHorizontal, "SplitHorizontal", true, KeyOptions())                                       \
    X(Boolean, RetainImportFilename, "RetainImportFilename", false, KeyOptions())                            \
    X(Boolean, RetainImportSubdirectory, "RetainImportSubdirectory", false, KeyOptions())

// Profiling, annotations, audit and the linked ZDX and upload type.
#define JOB_KEYS_PROFILING(X)                                                                                \
    X(Boolean, AutoCreateSubVersions, "AutoCreateSubVersions", true, KeyOptions())                           \
    X(Boolean, EnableMarkupToolsDuringProfiling, "EnableMarkupToolsDuringProfiling", false, KeyOptions())    \
    X(Boolean, BrandAnnotationsIntoImages, "BrandAnnotationsIntoImages", false, KeyOptions())                \
    X(Boolean, BrandAnnotationsAllowColour, "BrandAnnotationsAllowColour", false, KeyOptions())              \
    X(Boolean, ShowJobTypeInZDXRouteList, "ShowJobTypeInZDXRouteList", false, KeyOptions())                  \
    X(Boolean, UpdateAuditDatabase, "UpdateAuditDatabase", true, KeyOptions().alwaysStored())                \
    X(Boolean, PromptForJobOutputSettings, "PromptForJobOutputSettings", false, KeyOptions())                \
    X(Boolean, UseDateAsBaseFileName, "UseDateAsBaseFileName", false, KeyOptions())                          \
    X(String, ZDXName, "ZDXName", "", KeyOptions())                                                          \
    X(String, UploadName, "UploadName", "", KeyOptions())

// Folder polling, sub-folder import and e-mail download.
#define JOB_KEYS_FOLDER_POLLING(X)                                                                           \
    X(Boolean, KeepPolling, "KeepPolling", false, KeyOptions())                                              \
    X(Long, PollingInterval, "PollingInterval", 5, KeyOptions())                                             \
    X(Boolean, RemoveExtraSeparators, "RemoveExtraSeparators", false, KeyOptions())                          \
    X(Boolean, AutoStartJob, "AutoStartJob", false, KeyOptions())                                            \
    X(Boolean, IncludeMultiLevelSubDirectories, "IncludeMultiLevelSubDirectories", false, KeyOptions())      \
    X(Boolean, IncludeSubDirectories, "IncludeSubDirectories", false, KeyOptions())                          \
    X(Boolean, RemoveEmptySubDirectories, "RemoveEmptySubDirectories", false, KeyOptions())                  \
    X(Boolean, DownloadEmails, "DownloadEmails", false, KeyOptions())                                        \
    X(Boolean, SelectEmailsToDownload, "SelectEmailsToDownload", false, KeyOptions())                        \
    X(Boolean, UseSubjectAsAttachmentFilenamePrefix, "UseSubjectAsAttachmentFilenamePrefix", false,          \
      KeyOptions())

// Every key above, in this order.
#define JOB_KEYS_ENHANCEMENT(X)                                                                              \
    JOB_KEYS_OUTPUT_DOCUMENTS(X)                                                                             \
    JOB_KEYS_IMAGE_ENHANCEMENT(X)                                                                            \
    JOB_KEYS_IMPORT_PROCESSING(X)                                                                            \
    JOB_KEYS_PROFILING(X)                                                                                    \
    JOB_KEYS_FOLDER_POLLING(X)
