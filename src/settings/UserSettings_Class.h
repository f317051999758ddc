#pragma once
// The workstation user's settings record: module passwords, the audit database, SMTP
// mail, the folders of the application-data area and the working files in it, the
// defaults of the page-annotation tools, the job-button pages, recent files, batch-list
// column widths, OCR and OMR defaults, and the names of the current job, ZDX, route,
// upload, report and barcode definition. The record owns the six named collections of
// the configuration and loads and saves them in a fixed order.
//
// Every key lies in a fixed section ([Settings] for most, [Annotations], [Job Buttons],
// and the current-item names in [Upload], [Routing] and [ZDX]); there is no defaults
// section and every key is written on every save, whatever its value. Annotation and
// job-button keys were once kept in [Settings]: they are read from there until a save has
// moved them to their own sections.

#include "settings/SettingsObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class JobsSettings_Collection;
class ZDX_Collection;
class Routing_Collection;
class Uploads_Collection;
class Report_Collection;
class Barcode_Collection;

// First in a load or save: the record's general keys, in the order they are loaded
// (AppDataPath first: the defaults of AuditDirectory and DeleteDirectory derive from it).
// ApplicationDataPath, AuditDirectory, DeleteDirectory, FaxOutboxFolder and
// LastImportExportDirectory have defaults worked out at run time (builtInDefault).
// FaxOutboxFolder is the folder faxes are handed over to as jobs (platform/fax), by
// default "FaxOutbox" in the data folder. MailAllowPlainText and MailCAFile
// hold how SMTP and POP3 connections are secured: plain text only when allowed (TLS is
// used whenever the server offers it), and a PEM file of trusted authorities in place of
// the system's.
#define USER_SETTINGS_GENERAL_KEYS(X)                                                                        \
    X(String, ApplicationDataPath, "AppDataPath", "", InSettings)                                            \
    X(String, AuditDirectory, "AuditDirectory", "", InSettings)                                              \
    X(Boolean, AuditUseODBC, "Audit Use ODBC", false, InSettings)                                            \
    X(String, AuditODBC_DSN, "Audit ODBC DSN", "", InSettings)                                               \
    X(String, AuditODBC_User, "Audit ODBC User", "", InSettings)                                             \
    X(Encrypted, AuditODBC_Password, "Audit ODBC Password", "", InSettings)                                  \
    X(Encrypted, AdminPassword, "AdminPassword", "", InSettings)                                             \
    X(Encrypted, ScanPassword, "ScanModule", "", InSettings)                                                 \
    X(Encrypted, ZDXPassword, "ZDXModule", "", InSettings)                                                   \
    X(Encrypted, UploadPassword, "UploadModule", "", InSettings)                                             \
    X(Encrypted, RoutingPassword, "RoutingModule", "", InSettings)                                           \
    X(Encrypted, ReportingPassword, "ReportingModule", "", InSettings)                                       \
    X(Boolean, AutoCloseImportExportProgress, "AutoCloseImportExportProgress", false, InSettings)            \
    X(String, BarcodeText, "Barcode", "", InSettings)                                                        \
    X(Boolean, CorrectOCRDuringSave, "CorrectOCRDuringSave", false, InSettings)                              \
    X(Boolean, UsePDFA, "UsePDFA", false, InSettings)                                                        \
    X(String, DeleteDirectory, "DeleteDirectory", "", InSettings)                                            \
    X(String, FaxOutboxFolder, "FaxOutbox", "", InSettings)                                                  \
    X(Boolean, DisplaySetup, "DisplaySetup", true, InSettings)                                               \
    X(Boolean, FitToWindow, "FitToWindow", false, InSettings)                                                \
    X(Boolean, IgnoreFieldSeparators, "DontFindSeparators1", false, InSettings)                              \
    X(String, LastSettingName, "LastSettingName", "_Default", InSettings)                                    \
    X(String, LastReportName, "LastReportName", "_Default", InSettings)                                      \
    X(String, LastUploadName, "LastUploadName", "_Default", KeyOptions().inSection("Upload"))                \
    X(String, LastRoutingName, "LastRoutingName", "_Default", KeyOptions().inSection("Routing"))             \
    X(String, LastBarcodeName, "LastBarcodeName", "_Default", InSettings)                                    \
    X(String, LastZDXName, "LastZDXName", "_Default", KeyOptions().inSection("ZDX"))                         \
    X(Long, LastZDXTab, "LastZDXTab", 0, InSettings)                                                         \
    X(Long, LastPageProcessed, "LastPageProcessed", 0, InSettings)                                           \
    X(String, LastImportExportDirectory, "LastImportExportDirectory", "", InSettings)                        \
    X(Boolean, MinimiseViewerDuringScan, "Minimise Viewer During Scan", false, InSettings)                   \
    X(Boolean, UseBatchScanningInterface, "Use Batch Scanning Interface", true, InSettings)                  \
    X(Boolean, UseJobButtonInterface, "UseJobButtonInterface", false, InSettings)                            \
    X(Boolean, UseJobButtonMenuPage, "UseJobButtonMenuPage", false, InJobButtons)                            \
    X(Boolean, MoveToNextJobButton, "MoveToNextJobButton", false, InJobButtons)                              \
    X(Boolean, OCR1AutoZone, "OCR1_AutoZone", false, InSettings)                                             \
    X(Long, OCR1ConfidenceThreshold, "OCR1_ConfidenceThreshold", 90, InSettings)                             \
    X(Boolean, OCR1Deskew, "OCR1_Deskew", true, InSettings)                                                  \
    X(Boolean, OCR1Verify, "OCR1_Verify", false, InSettings)                                                 \
    X(Boolean, OCR2AutoZone, "OCR2_AutoZone", false, InSettings)                                             \
    X(Boolean, OCR2Deskew, "OCR2_Deskew", true, InSettings)                                                  \
    X(Long, PagesToScan_Default, "DefaultPagesToScan", 999, InSettings)                                      \
    X(String, ProfileAppName, "ProfileAppName", "VELMORA", InSettings)                                       \
    X(Long, RefreshRate, "Refresh_Rate", 15, InSettings)                                                     \
    X(Boolean, ScannerHasADF, "ScannerHasADF", true, InSettings)                                             \
    X(Boolean, ScanUserCanQA, "Scan User Can QA", false, InSettings)                                         \
    X(String, SettingsVersion, "SettingsVersion", "3.0.0", InSettings)                                       \
    X(Boolean, ShowAllUsersBatches, "Show All Users Batches", false, InSettings)                             \
    X(Boolean, ShowStartupHints, "ShowStartupHints", true, InSettings)                                       \
    X(Boolean, MailAllowPlainText, "MailAllowPlainText", false, InSettings)                                  \
    X(String, MailCAFile, "MailCAFile", "", InSettings)                                                      \
    X(String, SMTPHost, "SMTPHost", "", InSettings)                                                          \
    X(String, SMTPLogin, "SMTPLogin", "", InSettings)                                                        \
    X(Encrypted, SMTPPassword, "SMTPPassword", "", InSettings)                                               \
    X(String, SMTPReplyAddress, "SMTPReplyAddress", "", InSettings)                                          \
    X(String, SMTPSendersName, "SMTPSendersName", "", InSettings)                                            \
    X(Boolean, UseSMTPEmail, "UseSMTPEmail", false, InSettings)                                              \
    X(Boolean, UseWaterMarking, "File_Distribute", false, InSettings)                                        \
    X(Boolean, ViewAfterScan, "ViewAfterScan", true, InSettings)                                             \
    X(Long, DateColumnWidth, "Date Column Width", 900, InSettings)                                           \
    X(Long, InUseByColumnWidth, "In Use By Column Width", 1150, InSettings)                                  \
    X(Long, MessageColumnWidth, "Message Column Width", 5000, InSettings)                                    \
    X(Long, NameColumnWidth, "Name Column Width", 1500, InSettings)                                          \
    X(Long, PageColumnWidth, "Page Column Width", 550, InSettings)                                           \
    X(Long, ProfileUserColumnWidth, "Profile User Column Width", 1150, InSettings)                           \
    X(Long, QACompleteColumnWidth, "QA Complete Column Width", 800, InSettings)                              \
    X(Long, QAUserColumnWidth, "QA User Column Width", 1150, InSettings)                                     \
    X(Long, ScanUserColumnWidth, "Scan User Column Width", 1500, InSettings)                                 \
    X(Long, TimeColumnWidth, "Time Column Width", 1100, InSettings)                                          \
    X(Long, BorderPixelCrop, "BorderPixelCrop", 10, InSettings)                                              \
    X(String, DefaultSaveFileType, "DefaultSaveFileType", "", InSettings)

// Then the defaults of the page-annotation tools, loaded and saved on their own too
// (LoadAnnotations). The last eight text-tool keys stay in [Settings] and are not part of
// an annotations export. Colours are 0x00BBGGRR values.
#define USER_SETTINGS_ANNOTATION_KEYS(X)                                                                     \
    X(Long, EllipseToolBackStyle, "EllipseTool_BackStyle", 2, InAnnotations)                                 \
    X(Long, EllipseToolFillColour, "EllipseTool_FillColour", 16777215, InAnnotations)                        \
    X(Long, EllipseToolPenColour, "EllipseTool_PenColour", 16711680, InAnnotations)                          \
    X(Long, EllipseToolPenSize, "EllipseTool_PenSize", 1, InAnnotations)                                     \
    X(Long, FreehandPenColour, "Freehand_PenColour", 255, InAnnotations)                                     \
    X(Long, FreehandPenFillStyle, "Freehand_PenFillStyle", 5513, InAnnotations)                              \
    X(Long, FreehandPenSize, "Freehand_PenSize", 1, InAnnotations)                                           \
    X(Long, HighlightPenColour, "Highlight_PenColour", 255, InAnnotations)                                   \
    X(Long, HighlightPenFillStyle, "Highlight_PenFillStyle", 5509, InAnnotations)                            \
    X(Long, HighlightPenSize, "Highlight_PenSize", 40, InAnnotations)                                        \
    X(Long, LineToolPenColour, "LineTool_PenColour", 255, InAnnotations)                                     \
    X(Long, LineToolPenFillStyle, "LineTool_PenFillStyle", 5000, InAnnotations)                              \
    X(Long, LineToolPenSize, "LineTool_PenSize", 1, InAnnotations)                                           \
    X(Long, LineToolPenStyle, "LineTool_PenStyle", 5000, InAnnotations)                                      \
    X(Long, RectangleToolBackStyle, "RectangleTool_BackStyle", 2, InAnnotations)                             \
    X(Long, RectangleToolFillColour, "RectangleTool_FillColour", 65535, InAnnotations)                       \
    X(Long, RectangleToolPenColour, "RectangleTool_PenColour", 16777215, InAnnotations)                      \
    X(Long, RectangleToolPenSize, "RectangleTool_PenSize", 1, InAnnotations)                                 \
    X(Long, StampToolBackColour, "StampTool_BackColour", 16777215, InAnnotations)                            \
    X(Long, StampToolBackStyle, "StampTool_BackStyle", 2, InAnnotations)                                     \
    X(Boolean, StampToolFontBold, "StampTool_FontBold", false, InAnnotations)                                \
    X(Boolean, StampToolFontItalic, "StampTool_FontItalic", false, InAnnotations)                            \
    X(String, StampToolFontName, "StampTool_FontName", "Arial", InAnnotations)                               \
    X(Long, StampToolFontSize, "StampTool_FontSize", 24, InAnnotations)                                      \
    X(Boolean, StampToolFontStrikethrough, "StampTool_FontStrikethrough", false, InAnnotations)              \
    X(Boolean, StampToolFontUnderline, "StampTool_FontUnderline", false, InAnnotations)                      \
    X(Long, StampToolPenColour, "StampTool_PenColour", 16777215, InAnnotations)                              \
    X(Long, StampToolPenSize, "StampTool_PenSize", 1, InAnnotations)                                         \
    X(String, StampToolRecentText, "StampTool_Text", "", InAnnotations.indexed(StampTextCount))              \
    X(Long, StampToolTextColour, "StampTool_TextColour", 16711680, InAnnotations)                            \
    X(Long, StickyBackColour, "Sticky_BackColour", 16777215, InAnnotations)                                  \
    X(Boolean, StickyFontBold, "Sticky_FontBold", false, InAnnotations)                                      \
    X(Boolean, StickyFontItalic, "Sticky_FontItalic", false, InAnnotations)                                  \
    X(String, StickyFontName, "Sticky_FontName", "Arial", InAnnotations)                                     \
    X(Long, StickyFontSize, "Sticky_FontSize", 24, InAnnotations)                                            \
    X(Boolean, StickyFontStrikethrough, "Sticky_FontStrikethrough", false, InAnnotations)                    \
    X(Boolean, StickyFontUnderline, "Sticky_FontUnderline", false, InAnnotations)                            \
    X(Long, StickyPenColour, "Sticky_PenColour", 16777215, InAnnotations)                                    \
    X(Long, StickyPenSize, "Sticky_PenSize", 1, InAnnotations)                                               \
    X(Long, StickyTextColour, "Sticky_TextColour", 16711680, InAnnotations)                                  \
    X(Long, TextToolBackColour, "TextTool_BackColour", 16777215, InAnnotations)                              \
    X(Long, TextToolBackStyle, "TextTool_BackStyle", 3, InAnnotations)                                       \
    X(Boolean, TextToolFontBold, "TextTool_FontBold", false, InAnnotations)                                  \
    X(Boolean, TextToolFontItalic, "TextTool_FontItalic", false, InSettings)                                 \
    X(String, TextToolFontName, "TextTool_FontName", "Arial", InSettings)                                    \
    X(Long, TextToolFontSize, "TextTool_FontSize", 24, InSettings)                                           \
    X(Boolean, TextToolFontStrikethrough, "TextTool_FontStrikethrough", false, InSettings)                   \
    X(Boolean, TextToolFontUnderline, "TextTool_FontUnderline", false, InSettings)                           \
    X(Long, TextToolPenColour, "TextTool_PenColour", 16777215, InSettings)                                   \
    X(Long, TextToolPenSize, "TextTool_PenSize", 1, InSettings)                                              \
    X(Long, TextToolTextColour, "TextTool_TextColour", 16711680, InSettings)

// Last, what follows the annotation keys, ending with the job-button pages.
#define USER_SETTINGS_LATER_KEYS(X)                                                                          \
    X(Long, ZoomToFit, "ZoomToFit", 2, InSettings)                                                           \
    X(Long, ModuleState, "ModuleState", 0, InSettings)                                                       \
    X(Boolean, HideSplashScreen, "Hide Splash Screen", false, InSettings)                                    \
    X(String, RecentFiles, "RecentFiles", "", InSettings)                                                    \
    X(Long, RecentFilesToShow, "RecentFilesToShow", 0, InSettings)                                           \
    X(String, JobButtonNames, "JobButtonNames", "", InJobButtons)                                            \
    X(Long, JobButtonPage, "JobButtonPage", 0, InJobButtons)                                                 \
    X(Long, JobButtonIndex, "JobButtonIndex", 1, InJobButtons)                                               \
    X(Long, DefaultOMR_BoxHeight, "DefaultOMR_BoxHeight", 40, InSettings)                                    \
    X(Long, DefaultOMR_BoxWidth, "DefaultOMR_BoxWidth", 40, InSettings)                                      \
    X(Long, DefaultGroupRows, "DefaultGroupRows", 1, InSettings)                                             \
    X(Long, DefaultGroupColumns, "DefaultGroupColumns", 1, InSettings)                                       \
    X(String, DefaultOMR_BoxHitValue, "DefaultOMR_BoxHitValue", "1", InSettings)                             \
    X(String, DefaultOMR_BoxMissValue, "DefaultOMR_BoxMissValue", "0", InSettings)                           \
    X(Long, DefineOMRGroupLayoutBy, "DefineOMRGroupLayoutBy", 0, InSettings)                                 \
    X(String, JobButtonGroupName, "JobButtonGroupName", "", InJobButtons.indexed(JobButtonGroupCount))

#define USER_SETTINGS_KEYS(X)                                                                                \
    USER_SETTINGS_GENERAL_KEYS(X)                                                                            \
    USER_SETTINGS_ANNOTATION_KEYS(X)                                                                         \
    USER_SETTINGS_LATER_KEYS(X)

class UserSettings_Class : public SettingsObject
{
public:
    static constexpr int32_t JobButtonPages = 14;
    static constexpr int32_t JobButtonsPerPage = 14;
    static constexpr int32_t MaxJobButtons = JobButtonPages * JobButtonsPerPage;
    static constexpr int16_t JobButtonGroupCount = 2 * JobButtonPages; // two captions a page
    static constexpr int16_t StampTextCount = 30;
    static constexpr int32_t MaxRecentFiles = 8;

private:
    static constexpr KeyOptions InSettings = KeyOptions().inSection("Settings");
    static constexpr KeyOptions InAnnotations = KeyOptions().inSection("Annotations");
    static constexpr KeyOptions InJobButtons = KeyOptions().inSection("Job Buttons");

    VELMORA_SETTINGS_KEYS(UserSettings_Class, USER_SETTINGS_KEYS)

public:
    static const SettingsKind& Kind();
    UserSettings_Class();
    ~UserSettings_Class() override;

    // Setting AutoLoad first chooses where annotation and job-button keys are read from:
    // their own sections when the store's file has them there, else [Settings]. Setting
    // AutoSave makes every key go to its own section.
    void setAutoLoad(bool on) override;
    void setAutoSave(bool on) override;
    [[nodiscard]] bool UseAnnotationsSection() const { return m_useAnnotationsSection; }
    [[nodiscard]] bool UseJobButtonsSection() const { return m_useJobButtonsSection; }

    // The store of the record and of the six collections.
    void setSettingsStore(SettingsStore_Class* store) override;

    JobsSettings_Collection& Jobs() { return *m_jobs; }
    ZDX_Collection& ZDXS() { return *m_zdxs; }
    Routing_Collection& Routes() { return *m_routes; }
    Uploads_Collection& Uploads() { return *m_uploads; }
    Report_Collection& Reports() { return *m_reports; }
    Barcode_Collection& Barcodes() { return *m_barcodes; }

    // The record, then jobs, routes, uploads, ZDXs, reports and barcode definitions, each
    // current-item name checked once its collection is loaded.
    [[nodiscard]] bool Load() override;
    // Loads every item of the six collections that is not loaded yet.
    [[nodiscard]] bool CompleteLoad();
    // Stamps the running version, writes the record, and with saveAll the six collections.
    [[nodiscard]] bool Save(bool saveAll);
    [[nodiscard]] bool Save() override { return Save(false); }
    // Reads the annotation-tool properties again from the store.
    [[nodiscard]] bool LoadAnnotations();

    // Copy whole job-button pages (page numbers from 1) into another store's [Job Buttons]
    // section, or from one into this record. An empty page list means every stored page.
    // A page number outside 1 to JobButtonPages is refused (error 9) before anything
    // changes; buttons past the end of the source's list come over empty.
    [[nodiscard]] bool ExportJobButtonPagesTo(SettingsStore_Class& target, const QList<int32_t>& pageNumbers,
                                              int32_t buttonsPerPage, bool retainPageNumbers);
    [[nodiscard]] bool ImportJobButtonPagesFrom(SettingsStore_Class& source,
                                                const QList<int32_t>& sourcePages,
                                                const QList<int32_t>& targetPages, int32_t buttonsPerPage,
                                                bool clearExistingPages);
    // Copy the [Annotations] section key by key. The import reads the record's annotation
    // properties again, so its next save keeps the imported set.
    [[nodiscard]] bool ExportAnnotationsTo(SettingsStore_Class& target);
    [[nodiscard]] bool ImportAnnotationsFrom(SettingsStore_Class& source);

    // Folders and working files under the application-data folder (not created here).
    // The cache of an instance started beside another running one is a folder of its own
    // inside the shared cache (setInstanceCacheFolder), so that its working files (and every
    // other file named in the cache) never meet those of the instance already running.
    QString CachePath();
    // The name of that folder of its own; empty: the instance uses the cache itself.
    void setInstanceCacheFolder(const QString& name) { m_instanceCacheFolder = name; }
    const QString& InstanceCacheFolder() const { return m_instanceCacheFolder; }
    // The cache itself, which every instance's files lie in (CachePath of an instance
    // running alone).
    QString SharedCachePath();
    QString CacheOutputFolder();
    QString RoutingFolder();
    QString BackupPath();
    QString WorkFlowFolder();
    QString RoutFlowFolder();
    QString DebugPath();
    QString ZDXTemplatePath();
    QString AuditDatabasePath();
    QString AuditTemplatePath();
    QString TempFilePath(int32_t index = 0);
    QString UndoFilePath();
    QString ZoneTempFile();
    QString OCRTempFile(const QString& extension);
    QString OCRPageFile(const QString& extension);
    QString OMRPageFile(const QString& extension);
    QString OCRZoneFile(const QString& extension);
    // The program's own record has every SMTP value it needs to send mail: the host, login,
    // password, sender's name and reply address all hold more than blanks.
    [[nodiscard]] bool SMTPConfigured();
    // The keys of those five settings that are blank in the program's own record, in that
    // order ("SMTPHost", "SMTPLogin", "SMTPPassword", "SMTPSendersName", "SMTPReplyAddress").
    QStringList SMTPMissingSettings();

    // Recent files, newest first (the stored RecentFiles text split at ";").
    QStringList RecentFileList();
    int32_t RecentFileCount();
    void AddRecentFile(const QString& path);

    // Texts last used with the stamp tool, newest first.
    void AddStampToolRecentText(const QString& text);
    void ClearStampToolRecentText(bool onlyFirst);

    // Job-button i (page - 1) * JobButtonsPerPage + position: its job, or "" when the
    // button is empty or its job no longer exists. The write keeps the name in memory.
    QString JobButtonName(int32_t index);
    void setJobButtonName(int32_t index, const QString& jobName);
    // The 28 group captions; with replaceBlanks an empty one reads "(Group n)".
    QStringList JobButtonGroupNames(bool replaceBlanks);
    static int32_t JobButtonPageCount() { return JobButtonPages; }
    static int32_t JobButtonsPerPageCount() { return JobButtonsPerPage; }

protected:
    QVariant builtInDefault(int key, int index) const override;
    void adjustAccess(KeyAccess& access) override;

private:
    [[nodiscard]] bool SaveLoadAll(bool save);
    [[nodiscard]] bool SaveLoadAnnotations(bool save);
    void copyKeys(int first, int last);
    void removeLegacyKeys();
    // The current-item name check of a write (the six Last...Name keys); false when the
    // key is not one of them (a check that writes nothing: its callers need not look).
    bool checkCurrentItem(KeyAccess& access);
    int32_t lowestJobButtonPage();
    QString dataFile(const QString& name);
    void requireStore() const;

    std::unique_ptr<JobsSettings_Collection> m_jobs;
    std::unique_ptr<ZDX_Collection> m_zdxs;
    std::unique_ptr<Routing_Collection> m_routes;
    std::unique_ptr<Uploads_Collection> m_uploads;
    std::unique_ptr<Report_Collection> m_reports;
    std::unique_ptr<Barcode_Collection> m_barcodes;
    bool m_useAnnotationsSection = false;
    bool m_useJobButtonsSection = false;
    QString m_instanceCacheFolder;
    // JobButtonName and the page import keep the names in memory only.
    bool m_jobButtonNamesInMemory = false;
};
