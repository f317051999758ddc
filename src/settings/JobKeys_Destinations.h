#pragma once
// The document-management destinations, audit stamp, e-mail, OCR quality, mail and FTP
// settings of a job.
// One line per key: type, property, stored key, built-in default, options (SettingsKeys.h).

// TRIM profiling dialogs (TRIM 4.3 and TRIM Context).
#define JOB_KEYS_TRIM_PROFILING(X)                                                                           \
    X(Boolean, TRIMConfirmEachProfile, "TRIMConfirmCheck", true, KeyOptions())                               \
    X(Boolean, TRIMMakeRecord, "TRIMMakeRecord", false, KeyOptions())                                        \
    X(String, TRIMDefaultTitle, "TRIMDefaultTitle", "", KeyOptions())                                        \
    X(String, TRIMUseValue, "TRIMUseValue", "", KeyOptions())                                                \
    X(String, TRIMInField, "TRIMInField", "", KeyOptions())                                                  \
    X(String, TRIM50DefaultTitle, "TRIM50DefaultTitle", "", KeyOptions())                                    \
    X(String, TRIM50DefaultContainer, "TRIM50DefaultContainer", "", KeyOptions())                            \
    X(String, TRIMContainer, "TRIMContainer", "", KeyOptions())                                              \
    X(String, TRIMContainerUri, "TRIMContainerUri", "", KeyOptions())                                        \
    X(String, TRIMRecordType, "TRIMRecordType", "", KeyOptions())                                            \
    X(String, TRIM43OpenFromEDRMSuri, "TRIM43OpenFromEDRMSuri", "", KeyOptions())                            \
    X(String, TRIMRecordTypeUri, "TRIMRecordTypeUri", "", KeyOptions())                                      \
    X(String, TRIM50OpenFromEDRMSuri, "TRIM50OpenFromEDRMSuri", "", KeyOptions())

// The audit stamp printed on output pages.
#define JOB_KEYS_AUDIT_STAMP(X)                                                                              \
    X(Boolean, AddAuditStamp, "AddAuditStamp", false, KeyOptions())                                          \
    X(Boolean, OpaqueAuditStamp, "OpaqueAuditStamp", false, KeyOptions())                                    \
    X(String, AuditComment, "AuditComment", "", KeyOptions())                                                \
    X(Long, AuditStampType, "AuditStampType", 0, KeyOptions())                                               \
    X(Long, AuditStampJustify, "AuditStampJustify", 2, KeyOptions())                                         \
    X(Long, AuditStampPosition1, "AuditStampPosition1", 2, KeyOptions())                                     \
    X(Long, AuditStampPosition2, "AuditStampPosition2", 0, KeyOptions())                                     \
    X(Long, AuditStampPages, "AuditStampPages", 1, KeyOptions())                                             \
    X(Long, AuditStampVerticalPageOffset, "AuditStampVerticalPageOffset", 0, KeyOptions())                   \
    X(Long, AuditStampReduction, "AuditStampReduction", 100, KeyOptions())                                   \
    X(Long, AuditStampTextType, "AuditStampTextType", 0, KeyOptions())                                       \
    X(String, AuditStampAdvUserDefinedText, "AuditStampAdvUserDefinedText", "", KeyOptions())                \
    X(String, AuditStampAdvUserDefinedWatermark, "AuditStampAdvUserDefinedWatermark", "", KeyOptions())      \
    X(Boolean, AuditStampWaterMark, "AuditStampWaterMark", false, KeyOptions())

// E-mail sending and OCR quality.
#define JOB_KEYS_EMAIL_AND_OCR_QUALITY(X)                                                                    \
    X(Boolean, AutoSendEmail, "AutoSendEmail", false, KeyOptions())                                          \
    X(String, OCRDictionary, "OCRDictionary", "English", KeyOptions())                                       \
    X(Long, OCRConfidenceThreshold, "OCRConfidenceThreshold", 90, KeyOptions())                              \
    X(Boolean, DiscardQuestionableWords, "DiscardQuestionableWords", false, KeyOptions())                    \
    X(Boolean, DiscardQuestionablePages, "DiscardQuestionablePages", false, KeyOptions())                    \
    X(Long, QuestionablePagePercentage, "QuestionablePagePercentage", 20, KeyOptions())

// E-mail import (POP3) and FTP import. FTP connections use TLS (AUTH TLS) with certificate
// checks; AllowPlain lets a server that offers no TLS be used in plain text, CAFile names a
// PEM file of authorities trusted instead of the system's.
#define JOB_KEYS_MAIL_AND_FTP_IMPORT(X)                                                                      \
    X(String, POP3Server, "POP3Server", "", KeyOptions())                                                    \
    X(String, POP3User, "POP3User", "", KeyOptions())                                                        \
    X(Encrypted, POP3Password, "POP3Password", "", KeyOptions())                                             \
    X(Boolean, ImportFTPFiles, "ImportFTPFiles", false, KeyOptions())                                        \
    X(String, FTPImportServer, "FTPImportServer0", "", KeyOptions())                                         \
    X(String, FTPImportPort, "FTPImportPort", "21", KeyOptions())                                            \
    X(String, FTPImportUser, "FTPImportLogin0", "", KeyOptions())                                            \
    X(Encrypted, FTPImportPassword, "FTPImportPassword0", "", KeyOptions())                                  \
    X(String, FTPImportFolder, "FTPImportFolder", "", KeyOptions())                                          \
    X(Boolean, FTPImportAllowPlain, "FTPImportAllowPlain", false, KeyOptions())                              \
    X(String, FTPImportCAFile, "FTPImportCAFile", "", KeyOptions())

// FTP output.
#define JOB_KEYS_FTP_OUTPUT(X)                                                                               \
    X(String, FTPServer, "FTPServer", "", KeyOptions())                                                      \
    X(String, FTPPort, "FTPPort", "21", KeyOptions())                                                        \
    X(String, FTPUser, "FTPUser", "", KeyOptions())                                                          \
    X(Encrypted, FTPPassword, "FTPPassword", "", KeyOptions())                                               \
    X(String, FTPFolder, "FtpFolder", "", KeyOptions())                                                      \
    X(Boolean, FTPAllowPlain, "FTPAllowPlain", false, KeyOptions())                                          \
    X(String, FTPCAFile, "FTPCAFile", "", KeyOptions())

// Xerox DocuShare server and the three custom properties (indexed 0 to 2, copied index by index).
#define JOB_KEYS_DOCUSHARE(X)                                                                                \
    X(String, DocuShareServerURL, "DocuShareServerUrl", "", KeyOptions())                                    \
    X(String, DocuShareUser, "DocuShareUser", "", KeyOptions())                                              \
    X(Encrypted, DocuSharePassword, "DocuSharePassword", "", KeyOptions())                                   \
    X(String, DocuShareObjectType, "DocuShareObjectType", "Document", KeyOptions())                          \
    X(String, DefaultDocuShareCollection, "DefaultDocuShareCollection", "", KeyOptions())                    \
    X(Boolean, DocuShareAutoSave, "DocuShareAutoSave", false, KeyOptions())                                  \
    X(String, DocushareCustomName, "DocushareCustomName", "", DocuShareCustomField)                          \
    X(String, DocushareCustomType, "DocushareCustomType", "String", DocuShareCustomField)                    \
    X(String, DocushareCustomLength, "DocushareCustomLength", "0", DocuShareCustomField)                     \
    X(String, DocushareCustomDefaults, "DocushareCustomDefaults", "", DocuShareCustomField)                  \
    X(Boolean, MandatoryDocushareCustomField, "MandatoryDocushareCustomField", false, DocuShareCustomField)  \
    X(Boolean, ReuseDocushareCustomField, "ReuseDocushareCustomField", false, DocuShareCustomField)          \
    X(String, DocushareCustomValue, "DocushareCustomValue", "", DocuShareCustomField)

// Hummingbird DM profile defaults, ZDX choice and ODMA.
#define JOB_KEYS_DM_PROFILE(X)                                                                               \
    X(String, ProfileDOCNAME, "ProfileDOCNAME", "", KeyOptions())                                            \
    X(String, ProfileAUTHOR_ID, "ProfileAUTHOR_ID", "", KeyOptions())                                        \
    X(String, ProfileTYPIST_ID, "ProfileTYPIST_ID", "", KeyOptions())                                        \
    X(String, ProfileTYPE_ID, "ProfileTYPE_ID", "", KeyOptions())                                            \
    X(String, ProfileSTORAGE, "ProfileSTORAGE", "", KeyOptions())                                            \
    X(Boolean, ProfileHIDEFORM, "ProfileHIDEFORM", false, KeyOptions())                                      \
    X(Boolean, AllowChangeOfZDX, "AllowChangeOfZDX", false, KeyOptions())                                    \
    X(String, ODMADestination, "ODMADestination", "", KeyOptions())

// TRIM 4.3 connection and OCR text.
#define JOB_KEYS_TRIM_CONNECTION(X)                                                                          \
    X(String, TRIMDatabaseName, "TRIMDatabase", "45", KeyOptions())                                          \
    X(String, TRIMDefaultRecordType, "TRIMDefaultRecordType", "", KeyOptions())                              \
    X(String, TRIMLogin, "TRIMLogin", "demo", KeyOptions())                                                  \
    X(Encrypted, TRIMPassword, "TRIMPassword", "", KeyOptions())                                             \
    X(String, TRIMNotesAttribute, "TRIMNotesAttribute", "Notes", KeyOptions())                               \
    X(Boolean, TRIMUseOCRFile, "TRIMUseOCRFile", false, KeyOptions())                                        \
    X(Boolean, ForceNewRecordInTRIM, "ForceNewRecordInTRIM", false, KeyOptions())

// Every key above, in this order.
#define JOB_KEYS_DESTINATIONS(X)                                                                             \
    JOB_KEYS_TRIM_PROFILING(X)                                                                               \
    JOB_KEYS_AUDIT_STAMP(X)                                                                                  \
    JOB_KEYS_EMAIL_AND_OCR_QUALITY(X)                                                                        \
    JOB_KEYS_MAIL_AND_FTP_IMPORT(X)                                                                          \
    JOB_KEYS_FTP_OUTPUT(X)                                                                                   \
    JOB_KEYS_DOCUSHARE(X)                                                                                    \
    JOB_KEYS_DM_PROFILE(X)                                                                                   \
    JOB_KEYS_TRIM_CONNECTION(X)
