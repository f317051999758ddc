#pragma once
// The job editor: the job list with New, Copy and Delete, the current job's settings on
// thirteen tabs, Save, and the actions on the current job (Scan, "Import" one file,
// " &Import" its input folder).
//
// The window edits a copy of the current job: everything the tabs and their rules change
// (also the controls that change the job "at once": the file type and its flags, the
// integration type, the scanner flags) goes into the copy, and only Save writes the copy
// into the job and the settings file. Close, another job chosen in the list or a failed
// save leave the stored job as it was.
//
// One window serves one action: the caller makes it, hands in the calls and shows it
// with ShowActionsForm or ShowRestricted. A program started in SCAN or IMPORT mode makes
// the job it named the current job when the window opens; in IMPORT mode the window runs
// the job's import at once and is shown only when that did not happen.
//
// The tabs are built and loaded in Job_Form_CaptureTabs.cpp (Scan, Import, Enhancement,
// Profiling), Job_Form_OutputTabs.cpp (Output, OCR, Markup) and
// Job_Form_DestinationTabs.cpp (the destination lists and tabs 7 to 12); the job list and
// the save flow in Job_Form_Jobs.cpp.

#include "forms/JobControlBinding.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class JobSettings_Class;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TwainControl;

class Job_Form : public QDialog
{
    Q_OBJECT
public:
    // Starts the scan session from a first page (0: append or a new document) for a number
    // of pages; true when the session ran.
    using ScanCall = std::function<bool(int32_t firstPage, int32_t pagesToScan)>;
    // An import of the current job; true when it brought pages (a file) or started (the
    // input folder).
    using ImportCall = std::function<bool()>;

    explicit Job_Form(QWidget* parent = nullptr);
    ~Job_Form() override;

    void setScanCall(ScanCall call) { m_scan = std::move(call); }
    void setImportFileCall(ImportCall call) { m_importFile = std::move(call); }
    void setImportFolderCall(ImportCall call) { m_importFolder = std::move(call); }
    // The commit of the job's output folder (the "Commit" button, enabled for a job with a
    // commit action); true when it ran.
    void setCommitCall(ImportCall call) { m_commit = std::move(call); }
    // "&Reload": saveDocument writes the viewed page's edits back first (false: they could
    // not be written, and the reload stops); reload checks the job's folders and loads the
    // working document again with the saved job, true when it did.
    void setReloadCalls(ImportCall saveDocument, ImportCall reload)
    {
        m_saveDocument = std::move(saveDocument);
        m_reload = std::move(reload);
    }
    // Whether the main window holds a document (Reload is usable only then).
    void setDocumentLoaded(bool loaded) { m_documentLoaded = loaded; }
    // The document-management systems registered for ODMA, offered on the ODMA tab; an
    // error text instead when they could not be listed. Without a source the list is empty.
    using OdmaSystemsCall = std::function<QStringList(QString* error)>;
    void setOdmaSystemsSource(OdmaSystemsCall call) { m_odmaSystems = std::move(call); }
    void setJobName(const QString& name);
    // The scanning control the Scan tab chooses sources on and reads capabilities from
    // (the main window's); without one the tab shows the job's scanner name only.
    void setTwainControl(TwainControl* twain) { m_twain = twain; }

    // Shows the window modally for an action ("", "INSERT", "APPEND" or "REPLACE") with the
    // boxes filled; true when a scan or an import ran from it.
    [[nodiscard]] bool ShowActionsForm(const QString& actionName, int32_t startingPage, int32_t pagesToScan);
    // Shows the window modally for a new document. Mode 0 locks the job list; 1 hides New,
    // Copy and Delete, locks the job list and every settings frame but Scan and Output; 2
    // as 1 with the job list usable; any other no restriction. pagesToScan 0: the current
    // job's own count.
    [[nodiscard]] bool ShowRestricted(int32_t restrictionType, int32_t pagesToScan);
    static constexpr int32_t NoRestriction = -1;

    // The pages a scan of this job asks for: its PagesToScan (at least 1) when it feeds
    // from the document feeder (UseADF) or asks for several pages without one (UseNMFD),
    // else one page.
    static int32_t JobPagesToScan(JobSettings_Class& job);

    QString ActionName() const { return m_action; }
    // The boxes as numbers: 0 when a box does not hold a whole number.
    int32_t StartingPage() const;
    int32_t PagesToScan() const;

    // The job the tabs edit (a copy of the current job until Save); null without a job.
    JobSettings_Class* EditedJob() const { return m_edit.get(); }
    // The plain control-to-property bindings of every tab (the controls with rules of their
    // own are loaded and saved beside them).
    const QList<JobControlBinding>& Bindings() const { return m_bindings; }

    // Fills every tab from the current job (a fresh copy of it).
    void LoadSettings();
    // Validates and writes every tab into the current job and stores it; true when saved.
    // The Save button checks the folders; the actions do not.
    [[nodiscard]] bool SaveSettings_Click(bool checkFolders);
    // Creates a job named by the operator, empty or as a copy of another; true when made.
    [[nodiscard]] bool AddJob(const QString& copyFromName);
    void New_Button_Click();
    void Copy_Button_Click();
    void Delete_Button_Click();
    // The layout button: "Show" expands to the full layout (asking the job password once
    // the window is open), "Hide" compacts it to the job list and the actions.
    void cmdDetails_Click();
    // Hides tabs 6 to 12 unless one of them is the current tab.
    void HideAdvancedTabs();

    // Scan: saves, then runs the scan call with the boxes; the window closes when the
    // session ran.
    void Scan_Button_Click();
    // "Import" and " &Import": save, then run their call; the window closes when it
    // succeeded.
    void cmdImportFile_Click();
    void cmdImportDir_Click();
    // The job list: the chosen job becomes the current job and the window shows it.
    void lstSettings_Click();
    // "&Close": the window closes without an action and stores nothing.
    void CommitButton_Click();
    void cmdExit_Click();
    // "&Reload": saves, then reloads the working document with the job; the window closes
    // when it did.
    void cmdReLoad_Click();
    // "Clear": empties the selected job's workflow folder (after asking) and removes the
    // job's current-work rows of this workstation and operator.
    void cmdClearImportCache_Click();
    // "Load": copies the image and text files of a chosen folder into the job's input
    // folder.
    void cmdLoadCD_Click();
    // The folder "Load" starts browsing in.
    static QString LoadStartFolder();

    // The file-type rule: a type chosen that differs from the job's changes the job's
    // type and flags; the options summary is rebuilt.
    void UpdateFileTypeOptions();
    void FileOptions_Button_Click();
    // The scanner enabling rules over the Scan tab.
    void EnableScannerControls();
    // "Select Scanner": the source dialog, then the chosen scanner's capabilities read into
    // the edited job. "Clear": no scanner.
    void cmdSelectScanner_Click();
    void CmdResetScanner_Click();
    // The integration-type rule over the Output tab.
    void lstIntegrationType_Click();

    // Frame and job list.
    QLabel* lblJobName = nullptr;
    QGroupBox* fraJobList = nullptr;
    QComboBox* lstSettings = nullptr;
    QPushButton* New_Button = nullptr;
    QPushButton* Copy_Button = nullptr;
    QPushButton* Delete_Button = nullptr;
    QTabWidget* Scan_SSTab = nullptr;
    QList<QGroupBox*> FraJobSettings; // index 4 is the Output frame
    // Action panel and buttons.
    QList<QRadioButton*> optOption;
    QLabel* lblStartingPage = nullptr;
    QLineEdit* StartingPage_TextBox = nullptr;
    QLabel* lblPagesToScan = nullptr;
    QLineEdit* PagesToScan_TextBox = nullptr;
    QCheckBox* Hide_Setup_Checkbox = nullptr;
    QPushButton* cmdDetails = nullptr; // "Hide": the full layout shown; "Show": compact
    QPushButton* cmdSaveSettings = nullptr;
    QPushButton* cmdReLoad = nullptr;
    QPushButton* cmdClearImportCache = nullptr;
    QPushButton* cmdLoadCD = nullptr;
    QPushButton* cmdImportFile = nullptr;
    QPushButton* cmdImportDir = nullptr;
    QPushButton* Scan_Button = nullptr;
    QPushButton* CommitButton = nullptr;
    QPushButton* cmdExit = nullptr;

    // Tab 0 "Scan".
    QCheckBox* chkEnableScannerProcessing = nullptr;
    QLineEdit* txtScanner = nullptr;
    QPushButton* cmdSelectScanner = nullptr;
    QPushButton* CmdResetScanner = nullptr;
    QCheckBox* ChkShowTWAIN = nullptr;
    QCheckBox* chkCloseTwain = nullptr;
    QLineEdit* Scan_Delay_Seconds_TextBox = nullptr;
    QCheckBox* DisplayScanCount_CheckBox = nullptr;
    QCheckBox* DisplayImagesForHighSpeedQA_CheckBox = nullptr;
    QGroupBox* fraTwain = nullptr;
    QComboBox* Colour_ComboBox = nullptr;
    QComboBox* Density_ComboBox = nullptr;
    QComboBox* PaperSize_ComboBox = nullptr;
    QLineEdit* txtCustomHeight = nullptr;
    QLineEdit* txtCustomWidth = nullptr;
    QCheckBox* chkUseLandscape = nullptr;
    QCheckBox* chkUseADF = nullptr;
    QCheckBox* chkUseDuplex = nullptr;
    QCheckBox* chkDuplexFlipRearPage = nullptr;
    QCheckBox* chkUseNMFD = nullptr;
    QLineEdit* txtBrightness = nullptr;
    QLineEdit* txtThreshold = nullptr;
    QLineEdit* txtContrast = nullptr;
    QComboBox* Dropout_ComboBox = nullptr;
    QComboBox* HalfTones_ComboBox = nullptr;
    QCheckBox* chkUseTWAINMemoryTransferMode = nullptr;
    QCheckBox* chkUseScannerScanAhead = nullptr;
    QCheckBox* chkUseScannerNegateImage = nullptr;
    QCheckBox* chkUseScannerDeskew = nullptr;

    // Tab 1 "Import".
    QLineEdit* txtImportPath = nullptr;
    QPushButton* cmdBrowseImport = nullptr;
    QCheckBox* chkEnableImportFileProcessing = nullptr;
    QCheckBox* chkDeleteImportFileAfterProfiling = nullptr;
    QCheckBox* chkEnableInputQueuePolling = nullptr;
    QCheckBox* chkKeepPolling = nullptr;
    QLineEdit* txtPollingInterval = nullptr;
    QList<QRadioButton*> ImportSource_OptionButton;
    QCheckBox* chkPromptForNextFile = nullptr;
    QCheckBox* ImportSubFolders_CheckBox = nullptr;
    QCheckBox* chkPromptForNextSubFolder = nullptr;
    QCheckBox* chkIncludeMultiLevelSubDirectories = nullptr;
    QCheckBox* chkRemoveEmptySubDirectories = nullptr;
    QLineEdit* txtPOP3Server = nullptr;
    QLineEdit* txtPOP3User = nullptr;
    QLineEdit* txtPOP3Password = nullptr;
    QCheckBox* SelectEmails_CheckBox = nullptr;
    QCheckBox* chkUseSubjectAsAttachmentFilenamePrefix = nullptr;
    QList<QLineEdit*> FTPImport_TextBox;
    QComboBox* InputSource_ComboBox = nullptr;
    QLineEdit* PDFImportResolution_TextBox = nullptr;
    QCheckBox* ChkAutoStartJob = nullptr;
    QCheckBox* ImportZoneExceptions_CheckBox = nullptr;
    QCheckBox* DeleteFileAfterImporting_Checkbox = nullptr;
    QCheckBox* ImportFromEDRMS_CheckBox = nullptr;
    QPushButton* FileTypes_Command = nullptr;

    // Tab 2 "Enhancement".
    QList<QCheckBox*> EnhancementEnabled_Checkbox;
    QComboBox* Rotate_ComboBox = nullptr;
    QList<QRadioButton*> RotatePagesAdvanced_OptionButton;
    QLineEdit* RotateFirstPageCount_TextBox = nullptr;
    QComboBox* cmbIEDeskewType = nullptr;
    QCheckBox* chkIEDespeckle1 = nullptr;
    QCheckBox* chkIEDespeckle3 = nullptr;
    QCheckBox* chkIEDeleteBlankPages = nullptr;
    QLineEdit* BlankPagePercentWhite_TextBox = nullptr;
    QSpinBox* BlankPagePercentWhite_UpDown = nullptr;
    QLineEdit* BlankPageHorizontalAreaPercent_TextBox = nullptr;
    QLineEdit* BlankPageVerticalAreaPercent_TextBox = nullptr;
    QCheckBox* chkIECropBorder = nullptr;
    QLineEdit* txtIECropBorderPixels = nullptr;
    QCheckBox* chkIEEraseBorder = nullptr;
    QLineEdit* txtIEEraseBorderPixels = nullptr;
    QCheckBox* chkIENegate = nullptr;
    QCheckBox* chkIEMirror = nullptr;
    QCheckBox* chkIEResize = nullptr;
    QLineEdit* ResizeFactor_TextBox = nullptr;
    QLineEdit* SplitPercent_Textbox = nullptr;
    QCheckBox* SplitHorizontal_Checkbox = nullptr;
    QComboBox* Reorder_ComboBox = nullptr;
    QCheckBox* RemoveExtraSeparators_Checkbox = nullptr;
    QCheckBox* chkUseLosslessCompression = nullptr;

    // Tab 3 "Profiling".
    QCheckBox* ChkUseBatchScanning = nullptr;
    QGroupBox* fraSeparation = nullptr;
    QList<QRadioButton*> optSeparator; // 0 fixed count, 1 separator pages, 2 barcode
    QLineEdit* txtFixedPageCount = nullptr;
    QLineEdit* SeperatorWhitePercent_TextBox = nullptr;
    QSpinBox* SeperatorWhitePercent_UpDown = nullptr;
    QPushButton* cmdBarcode1Settings = nullptr;
    QPushButton* cmdBarcode2Settings = nullptr;
    QPushButton* cmdBarcodeSettingsBatch = nullptr;
    QCheckBox* chkAutoProfiling = nullptr;
    QCheckBox* chkSuppressProfileMessages = nullptr;
    QCheckBox* chkForceQA = nullptr;
    QCheckBox* chkCombineDocuments = nullptr;
    QCheckBox* chkBrandAnnotationsIntoImages = nullptr;
    QList<QCheckBox*> OtherSetting_CheckBox; // 0 colour branding, 1 deleting, 2 printing, 3 saving
    QCheckBox* chkEnableMarkupToolsDuringProfiling = nullptr;
    QCheckBox* chkShowJobTypeInZDXRouteList = nullptr;
    QCheckBox* chkUpdateAuditDatabase = nullptr;

    // Tab 4 "Output".
    QComboBox* FileFormat_ComboBox = nullptr;
    QLabel* FileOptions_Label = nullptr;
    QPushButton* FileOptions_Button = nullptr;
    QLineEdit* txtOutputPath = nullptr;
    QPushButton* cmdBrowseOutput = nullptr;
    QCheckBox* chkAutoNaming = nullptr;
    QLineEdit* txtImageBaseFilename = nullptr;
    QLineEdit* txtImageBaseNumber = nullptr;
    QLineEdit* txtFillZeros = nullptr;
    QList<QCheckBox*> NameFormat_CheckBox; // 0 date, 1 title case, 2 MD5
    QCheckBox* chkRetainImportFilename = nullptr;
    QCheckBox* chkRetainImportSubdirectory = nullptr;
    QCheckBox* chkAutoCreateSubVersions = nullptr;
    QCheckBox* chkPromptForJobOutputSettings = nullptr;
    QCheckBox* chkDiscardFirstPage = nullptr;
    QLineEdit* DiscardNumberOfPages_Textbox = nullptr;
    QCheckBox* chkDiscardBatchHeaderPage = nullptr;
    QLineEdit* txtOutputDensityH = nullptr;
    QLineEdit* txtOutputDensityV = nullptr;
    QPushButton* cmdAdvancedAuditStamp = nullptr;
    QComboBox* lstIntegrationType = nullptr;
    QComboBox* ZDX_ComboBox = nullptr;
    QCheckBox* AllowChangeOfZDX_CheckBox = nullptr;
    QComboBox* Upload_ComboBox = nullptr;
    QCheckBox* chkDeleteAfterSave = nullptr;
    QPushButton* cmdAdvancedOptions = nullptr;

    // Tab 5 "OCR".
    QList<QRadioButton*> optOCREngine;
    QComboBox* OmniPage_ComboBox = nullptr;
    QComboBox* OCRDictionary_ComboBox = nullptr;
    QLineEdit* txtOCRConfidenceThreshold = nullptr;
    QCheckBox* chkDiscardQuestionableWords = nullptr;
    QCheckBox* chkDiscardQuestionablePages = nullptr;
    QLineEdit* txtQuestionablePagePercentage = nullptr;
    QCheckBox* ChkOCREachDocument = nullptr;

    // Tab 6 "Markup".
    QList<QRadioButton*> optAuditStampType;
    QCheckBox* chkAddAuditStamp = nullptr;
    QCheckBox* OpaqueAuditStamp_CheckBox = nullptr;
    QLineEdit* txtAuditComment = nullptr;
    QLineEdit* txtAuditStampReduction = nullptr;
    QLineEdit* txtAuditStampPages = nullptr;
    QLineEdit* txtAuditStampVerticalPageOffset = nullptr;
    QComboBox* lstForceAuditPaperSize = nullptr;
    QCheckBox* chkAuditStampTextType1 = nullptr;
    QCheckBox* chkAuditStampTextType2 = nullptr;
    QList<QRadioButton*> optAuditStampPosition1;
    QList<QRadioButton*> optAuditStampPosition2;
    QList<QRadioButton*> OptAuditStampJustify;
    QLineEdit* txtAuditStampAdvUserDefinedText = nullptr;
    QCheckBox* ChkAuditStampWatermark = nullptr;
    QLineEdit* txtAuditStampAdvUserDefinedWatermark = nullptr;

    // Tabs 7 to 12: the destinations.
    QLineEdit* txtTRIMDatabase = nullptr;
    QLineEdit* txtTRIMLogin = nullptr;
    QLineEdit* txtTRIMPassword = nullptr;
    QLineEdit* txtTRIMDefaultRecordType = nullptr;
    QCheckBox* chkForceNewRecordInTrim = nullptr;
    QCheckBox* chkUseOCRFile = nullptr;
    QLineEdit* txtTRIMNotesAttribute = nullptr;
    QCheckBox* chkRemoveCRLF = nullptr;
    QCheckBox* chkOverWriteOCRText = nullptr;
    QListWidget* lstODMADestinations = nullptr;
    QLineEdit* txtODMADestination = nullptr;
    QLineEdit* txtProfileAPPNAME = nullptr;
    QCheckBox* chkProfileHIDEFORM = nullptr;
    QLineEdit* txtProfileDOCNAME = nullptr;
    QLineEdit* txtProfileAUTHOR_ID = nullptr;
    QLineEdit* txtProfileTYPIST_ID = nullptr;
    QLineEdit* txtProfileTYPE_ID = nullptr;
    QLineEdit* txtProfileSTORAGE = nullptr;
    QLineEdit* txtDocuShareServerURL = nullptr;
    QLineEdit* txtDocuShareUser = nullptr;
    QLineEdit* txtDocuSharePassword = nullptr;
    QLineEdit* txtDocuShareObjectType = nullptr;
    QGroupBox* fraDocuShareCustom = nullptr; // "EDRMS Integration": three custom properties
    QList<QLineEdit*> txtCustomName;
    QList<QComboBox*> cmbCustomType;
    QList<QLineEdit*> txtCustomLength;
    QList<QComboBox*> cmbCustomDefaults;
    QList<QPushButton*> cmdAddToList;
    QList<QPushButton*> cmdDeleteFromList;
    QList<QCheckBox*> chkMandatoryCustomField;
    QLineEdit* txtDefaultDocuShareCollection = nullptr;
    QCheckBox* ChkDocuShareAutoSave = nullptr;
    QLineEdit* txtFTPServer = nullptr;
    QLineEdit* txtFTPPort = nullptr;
    QLineEdit* txtFTPUser = nullptr;
    QLineEdit* txtFTPPassword = nullptr;
    QLineEdit* FTPFolder_TextBox = nullptr;
    QLineEdit* txtEmailTo = nullptr;
    QLineEdit* txtEmailCC = nullptr;
    QLineEdit* txtEmailSubject = nullptr;
    QLineEdit* txtEmailBody = nullptr;
    QCheckBox* chkAutoSendEmail = nullptr;

    // A document-management start mode (a library document edited, or batch mode): the
    // editor withdraws the destinations, imports and profiling choices the library takes.
    [[nodiscard]] static bool InDocumentManagementMode();

    // The key the window keeps its position under.
    static constexpr const char* PositionKey = "Actions";

    // The keys a text box takes; a refused key is dropped (with a beep where the rule says).
    enum class KeyRule {
        Digits,
        DigitsBeep,
        Decimal,
        Signed,
        NoQuotesBeep,
        NoDoubleQuoteBeep,
        NoDoubleQuoteOrSemicolonBeep
    };
    void filterKeys(std::initializer_list<QWidget*> boxes, KeyRule rule);

protected:
    // The window keeps its position under "Actions" whichever way it closes.
    void done(int result) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool show(const QString& action, int32_t startingPage, int32_t pagesToScan);
    void applyRestriction(int32_t restrictionType);
    // The job a SCAN or IMPORT start named becomes the current job; true when it did.
    [[nodiscard]] bool takeStartModeJob();
    void fillJobList();
    // The window shows the current job: its name, its tabs, its import buttons and, with
    // countFromJob and unless the action is an insert or a replace, its pages to scan.
    void showCurrentJob(bool countFromJob);
    void makeCurrentJob(const QString& name);
    void showImportButtons();
    [[nodiscard]] bool runImport(const ImportCall& call, const QString& procedure);

    // Tab building (one grid per tab frame) and the rules of the tabs.
    QGroupBox* addTab(int index, const QString& caption, const QString& frameCaption);
    void buildScanTab();
    void buildImportTab();
    void buildEnhancementTab();
    void buildProfilingTab();
    void buildOutputTab();
    void buildOcrTab();
    void buildMarkupTab();
    void buildDestinationTabs();
    void loadCaptureTabs(JobSettings_Class& job);
    void saveCaptureTabs(JobSettings_Class& job);
    void loadOutputTabs(JobSettings_Class& job);
    void saveOutputTabs(JobSettings_Class& job);
    void loadDestinations(JobSettings_Class& job);
    void saveDestinations(JobSettings_Class& job);
    // Reads the current source's capabilities into the edited job (the stored job keeps
    // its flags until Save); false, with the message shown once, when they could not be read.
    [[nodiscard]] bool detectCapabilities(const QString& failureMessage);
    // The scanner box and the current source for the job being shown: the job's scanner
    // becomes the current source and, when that marks it changed, its capabilities are read
    // into the edited job; a job without a scanner (or not scanning) shows the current one.
    void prepareScanner(JobSettings_Class& job);
    void applyDocumentManagementMode();
    void buildDocuShareCustomRows();
    void loadDocuShareCustomRows(JobSettings_Class& job);
    void saveDocuShareCustomRows(JobSettings_Class& job);
    void useBatchScanningClicked();
    // "Doc (1)", "Doc (2)" and "Batch (1)" light green while usable and their barcode type
    // is set (not "NONE").
    void ColourBarcodeButtons();
    void separatorOptionClicked(int index);
    void enableIndexFileOptions();
    void importSourceClicked();
    void autoNamingClicked();
    void ocrEngineClicked();
    void auditStampTypeClicked();
    void cmdAdvancedOptions_Click();
    // The save's validations; false (with the message shown) when the save must stop.
    [[nodiscard]] bool validateBeforeSave();

    TwainControl* m_twain = nullptr;
    ScanCall m_scan;
    ImportCall m_saveDocument;
    ImportCall m_reload;
    OdmaSystemsCall m_odmaSystems;
    QHash<QObject*, KeyRule> m_keyRules;
    bool m_documentLoaded = false;
    bool m_newDayNumbering = false;  // the load restarted a date-named job's numbering
    bool m_minimisedViewer = false;  // the main window was minimised while this one is open
    bool m_positioned = false;       // placed from the saved position: closing saves it
    bool m_actionProcessing = false; // an action is running: the action buttons wait
    ImportCall m_importFile;
    ImportCall m_importFolder;
    ImportCall m_commit;
    QString m_action;
    int32_t m_startingPage = -1;
    int32_t m_pagesRequested = 0; // the caller's page count
    bool m_scanned = false;
    bool m_closed = false;
    bool m_saving = false;
    bool m_loading = false;
    bool m_opening = false; // the window is being loaded (the layout opens without a password)
    // The pages box's text kept while neither the feeder nor MFD is in use.
    QString m_savedPagesToScan;
    std::unique_ptr<JobSettings_Class> m_edit;
    QList<JobControlBinding> m_bindings;
};
