#pragma once
// The "Routing Admin" window: the route list, the tabs of the route's settings and the
// routing monitor, which runs unattended routing over the route chosen (Run Routing, Stop
// Routing, the one-second countdown to each pass, the status line and processing history,
// the page and OCR text of the document in hand, today's logs, Clear Cache). The window
// implements the operations the routing engine reports through and is the engine's
// monitor (RoutingState().Monitor) while it exists.
//
// Only one process routes a route at a time: Run Routing takes the route's lock file in
// the routing folder (FileLocks::FolderLock), which any other copy of the program, on this
// computer or another sharing the folder, can see; it is held until Stop Routing or until
// the window closes, and the kernel drops it when the process ends, however it ends.
//
// The window edits the current route (VelmoraSettings_Class::CurrentRoute): the route
// list, New, Copy and Delete above the tabs; the route's settings on the tabs Import,
// Enhancement, Processing, Logging and Faxing, each control bound to one route property
// (SettingsControlBinding), loaded by LoadRoute and written back by SaveRoutingName; the
// route's ordered rules on the Rules tab (the rule editor, with the rule order dialog and
// rule import). The ZDX tab holds the index rows of a ZDX route and is never shown.
//
// Files: Route_Form.cpp (the window, its load, the monitor), Route_Form_Settings.cpp (the
// settings tabs, their bindings, the interlocks and key filters), Route_Form_Commands.cpp
// (the route commands, restriction, save and close), Route_Form_Rules.cpp (the rule
// editor), Route_Form_RuleImport.cpp (rule import).

#include "forms/SettingsControlBinding.h"
#include "routing/engine/RouteMonitorHost.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class PageView;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QGridLayout;
class Route_Class;
class RouteRule_Class;

namespace FileLocks {
class FolderLock;
}

class Route_Form : public QDialog, public RouteMonitorHost
{
    Q_OBJECT
public:
    // The window's load: fills the route list and selects the current route (the start
    // mode's route in the ROUTE start mode, where it then presses Run Routing once).
    explicit Route_Form(QWidget* parent = nullptr);
    ~Route_Form() override;

    // Mode 1: the route commands and Save hidden, the route list and the tab frames
    // disabled. Mode 2 (run only): as 1 with the route list enabled. 0: the route list
    // disabled. Any other mode: no restriction. Then shows the window modally.
    void ShowRestricted(int32_t mode);

    // The restriction mode ShowRestricted was given (-1 before: none).
    int32_t RestrictionMode() const { return m_restriction; }
    // The route's values can be changed and saved (restriction modes 1 and 2 change nothing:
    // closing or running the route then saves nothing).
    [[nodiscard]] bool RouteEditable() const { return m_restriction != 1 && m_restriction != 2; }

    // The window's stored place, the ZDX list (LastZDXName selected) and the OCR engines.
    void RestoreForm();
    // The route list filled and the current route (or the start mode's) selected.
    void FillRouteList();
    // The route's settings into the controls (every step guarded; false when one failed).
    [[nodiscard]] bool LoadRoute();
    // The controls into the current route, the rule being edited into its rule, the rules
    // of a Folder route pruned to "UNMATCHED", and the route saved. False, with the operator
    // told, when a box holds a text the settings file cannot hold (nothing is stored then) or
    // when the route or its rule was not stored; the edits stay on screen either way.
    [[nodiscard]] bool SaveRoutingName(const QString& name);
    // SaveRoutingName with the route list's text, then the window position ("Route").
    [[nodiscard]] bool SaveRouteAndPosition();
    // Before a save writes anything: the first box of the settings tabs (tabs, the Rules tab
    // alone when rulesOnly) whose text the settings file cannot hold is named to the operator,
    // shown and focused; true then, and nothing may be stored.
    [[nodiscard]] bool RefusedUnstorableText(bool rulesOnly);

    // ---- Route commands (Route_Form_Commands.cpp) ---------------------------------------
    void cmdSave_Click();
    void AddRoute(const QString& copyFromName);
    void Delete_Button_Click();
    void DeleteRoutingName(const QString& name);
    void CmdExit_Click();
    void cmdExplorer_Click();
    void FileTypes_Command_Click();
    void BarcodeSettings_Click();
    // A folder browse button: the chosen folder replaces the box's text.
    void BrowseFolderInto(QLineEdit* box, const QString& title);

    // ---- Rule editor (Route_Form_Rules.cpp) ---------------------------------------------
    void EnableRuleButtons(bool enabled);
    void ShowSelectedRule();
    QString LoadRuleIntoEditor(const QString& routeName, const QString& ruleName);
    void SaveRuleFromEditor(const QString& routeName, const QString& ruleName);
    void cmdSaveRule_Click();
    void AddRouteRule(const QString& copyFromName);
    void cmdDeleteRule_Click();
    void DeleteRoutingRule(const QString& routeName, const QString& ruleName, bool confirm);
    void cmdOrderRules_Click();
    // The rule editor's name of the rule its controls show.
    QString EditedRuleName() const { return m_editedRuleName; }

    // ---- Rule import (Route_Form_RuleImport.cpp) ----------------------------------------
    void cmdImportRulesList_Click();
    [[nodiscard]] bool ImportRuleLine(const QString& line);

    // The monitor's buttons and timer.
    void cmdStartRouting_Click();
    void cmdStopRouting_Click();
    void Polling_Timer_Timer();
    void cmdViewAuditLog_Click();
    void cmdViewErrorLog_Click();
    // "Errors Logged": the held documents and the day's error log, while routing goes on.
    void cmdErrorWarning_Click();
    void cmdClearImportCache_Click();
    void cmbRoutingName_Click();

    // ---- RouteMonitorHost ---------------------------------------------------------------
    [[nodiscard]] bool IsVisible() const override;
    void SetStatusLabels(const QString& fileName, const QString& ruleMatch,
                         const QString& matchingRule) override;
    void SetRuleMatchLabel(const QString& text) override;
    void SetRouteCountLabel(const QString& text) override;
    QString JobStatus() const override;
    void UpdateJobStatus(const QString& text) override;
    void SetOCRText(const QString& text) override;
    void SetTimerEnabled(bool on) override;
    [[nodiscard]] bool TimerEnabled() const override;
    void SetErrorButtonVisible() override;
    void SetFocusStopRoutingButton() override;
    void SetTabIndex(int32_t tab) override;
    void SetPicImageToPage(const QString& file, int32_t page) override;
    void StopRoutingProcess() override;
    void EnableButtons() override;
    int32_t IndexRowCount() const override;
    void LoadIndexControls() override;
    void UnloadIndexControls() override;
    void SetIndexLabel(int32_t field) override;
    void SetIndexLabelsVisible(int32_t field, bool label, bool retain, bool browse) override;
    void UncheckRetain(int32_t field) override;
    void SetupZone(int32_t field, int32_t widthTwips) override;
    void SetIndexVisible(int32_t field, bool visible, bool locked) override;
    void SetIndexList(int32_t field, const QStringList& entries) override;
    QStringList IndexList(int32_t field) const override;
    QString IndexText(int32_t field) const override;
    void SetIndexText(int32_t field, const QString& text) override;
    void DoEventsTimes(int32_t count) override;

    void done(int result) override;

    // The route's lock is held by this window.
    [[nodiscard]] bool HoldsRouteLock() const;
    // The lock file of a route in the routing folder.
    static QString RouteLockFile(const QString& routeName);

    // ---- Controls (objectName = member name; arrays name_i) ------------------------------
    QGroupBox* fraJob = nullptr;
    QComboBox* cmbRoutingName = nullptr;
    QLineEdit* txtJobStatusValue = nullptr;
    QTabWidget* Route_SSTab = nullptr;
    QList<QGroupBox*> fraRouteOptions; // 0 to 6
    QPushButton* New_Button = nullptr;
    QPushButton* Copy_Button = nullptr;
    QPushButton* Delete_Button = nullptr;

    // Tab 0, Import.
    QLineEdit* txtSourcePath = nullptr;
    QPushButton* cmdImportDir = nullptr;
    QCheckBox* chkProcessSubDirs = nullptr;
    QCheckBox* chkRemoveSubDirs = nullptr;
    QCheckBox* chkDownloadEmails1 = nullptr;
    QList<QLineEdit*> txtPOP3Server1; // server, user name, password
    QCheckBox* chkFTPFiles = nullptr;
    QList<QLabel*> FTP_ColumnLabels;       // "Enabled" to "Folder", then the TLS columns
    QList<QCheckBox*> ChkFTPImportEnabled; // rows 0 to 3
    QList<QLineEdit*> txtFTPImportServer;
    QList<QLineEdit*> FTP_Port_TextBox;
    QList<QLineEdit*> txtFTPImportLogin;
    QList<QLineEdit*> txtFTPImportPassword;
    QList<QLineEdit*> FTP_Folder_TextBox;
    QList<QCheckBox*> ChkFTPImportAllowPlain; // FTPImportAllowPlain(i)
    QList<QLineEdit*> txtFTPImportCAFile;     // FTPImportCAFile(i)
    QLineEdit* PDFImportResolution_textbox = nullptr;
    QPushButton* FileTypes_Command = nullptr;

    // Tab 1, Enhancement.
    QList<QRadioButton*> Separator_Options; // fixed count, separator pages, barcode, none
    QLineEdit* txtFixedPageCount = nullptr;
    QLabel* lblPct = nullptr;
    QLineEdit* txtPct = nullptr;
    QSpinBox* spnUpDown = nullptr;
    QLineEdit* txtPctValue = nullptr; // hidden: the stored hundredths
    QPushButton* Barcode_Settings_Button = nullptr;
    QCheckBox* chkIEDeskew = nullptr;
    QCheckBox* chkIEDespeckle1 = nullptr;
    QCheckBox* chkIEDespeckle3 = nullptr;
    QCheckBox* chkIEDarkenImage = nullptr;
    QCheckBox* chkIERotateImage = nullptr;
    QCheckBox* chkIERotateAutoBCR = nullptr;
    QCheckBox* chkIECropBorder = nullptr;
    QCheckBox* chkIEDiscardFirstPage = nullptr;
    QLineEdit* txtIECropBorderPixels = nullptr;
    QLineEdit* txtOutputDensityH = nullptr;
    QLineEdit* txtOutputDensityV = nullptr;

    // Tab 2, Processing (the monitor's history panel below).
    QList<QRadioButton*> RouteType_OptionButton; // BCR, OCR, Folder, ZDX
    QPushButton* BarcodeSettings_Button = nullptr;
    QComboBox* ZDX_ComboBox = nullptr;
    QCheckBox* RouteZDXIndexFile_CheckBox = nullptr;
    QLineEdit* txtPollingInterval = nullptr;
    QComboBox* OCR_Engine_ComboBox = nullptr;
    QCheckBox* UseOP_SilentMode_CheckBox = nullptr;
    QCheckBox* chkHaltOnError = nullptr;
    QCheckBox* chkForceTIFOnly = nullptr;
    QCheckBox* MaintainDate_CheckBox = nullptr;

    // Tab 3, Rules (the rule editor).
    QComboBox* cmbRoutingRule = nullptr;
    QCheckBox* chkDisableRule = nullptr;
    QListWidget* lstIncludeKeyWords = nullptr;
    QLineEdit* txtIncludeKeyWord = nullptr;
    QLineEdit* txtIncludeMinMatchCount = nullptr;
    QLabel* lblIncludeMaxMatchCount = nullptr;
    QListWidget* lstExcludeKeyWords = nullptr;
    QLineEdit* txtExcludeKeyWord = nullptr;
    QLineEdit* txtExcludeMinMatchCount = nullptr;
    QLabel* lblExcludeMaxMatchCount = nullptr;
    QList<QCheckBox*> chkOutputOptions; // directory, e-mail, FTP, fax
    QLineEdit* txtTargetPath = nullptr;
    QPushButton* cmdSelectRoutePath = nullptr;
    QCheckBox* RecreateImportSubDirectories_Checkbox = nullptr;
    QLineEdit* txtTargetEmail = nullptr;
    QLineEdit* txtTargetEmailMessage = nullptr;
    QLineEdit* txtFTPServer = nullptr;
    QLineEdit* RuleFTP_Port_TextBox = nullptr;
    QLineEdit* txtFTPUsername = nullptr;
    QLineEdit* txtFTPPassword = nullptr;
    QLineEdit* FTP_TargetFolder_TextBox = nullptr;
    QCheckBox* RuleFTPAllowPlain_CheckBox = nullptr; // FTPAllowPlain
    QLineEdit* RuleFTPCAFile_TextBox = nullptr;      // FTPCAFile
    QLineEdit* txtFaxNumber = nullptr;
    QList<QRadioButton*> optOutputFormat; // TIF, PDF, PDF - Text Searchable
    QPushButton* NewRule_Button = nullptr;
    QPushButton* CopyRule_Button = nullptr;
    QPushButton* cmdDeleteRule = nullptr;
    QPushButton* cmdSaveRule = nullptr;
    QPushButton* cmdOrderRules = nullptr;
    QPushButton* cmdImportRulesList = nullptr;

    // Tab 4, Logging.
    QLineEdit* txtAuditPath = nullptr;
    QPushButton* cmdAuditPath = nullptr;
    QLineEdit* txtErrorPath = nullptr;
    QPushButton* cmdErrorPath = nullptr;
    QCheckBox* chkEnableAuditLog = nullptr;
    QCheckBox* chkBackupAuditImages = nullptr;
    QCheckBox* chkBackupOCROutputText = nullptr;
    QCheckBox* chkUpdateAuditDatabase = nullptr;
    QCheckBox* chkPrintEachDocument = nullptr;

    // Tab 5, Faxing.
    QLineEdit* txtOutboundFaxesPath = nullptr;
    QPushButton* cmdImportDir2 = nullptr;
    QCheckBox* chkDownloadEmails2 = nullptr;
    QList<QLineEdit*> txtPOP3Server2; // server, user name, password
    QCheckBox* chkGetFilenameFromEmailRecipientAddress = nullptr;
    QLineEdit* txtFaxNumberDiallingPrefix = nullptr;
    QLineEdit* txtFaxNumberKeepLeftOf = nullptr;
    QLineEdit* txtFaxNumberKeepRightOf = nullptr;
    QLineEdit* txtFaxFromMailSenders = nullptr; // FaxFromMailSenders
    QLineEdit* txtFaxFromMailNumbers = nullptr; // FaxFromMailNumbers

    QLabel* lblFileName = nullptr;
    QLabel* lblRuleMatch = nullptr;
    QLabel* lblMatchingRule = nullptr;
    QLabel* lblRouteCount = nullptr;
    QLabel* lblStartDateTime = nullptr;
    PageView* picImage = nullptr;
    QPlainTextEdit* txtOCROutput = nullptr;

    QPushButton* cmdStartRouting = nullptr;
    QPushButton* cmdStopRouting = nullptr;
    QPushButton* cmdViewAuditLog = nullptr;
    QPushButton* cmdViewErrorLog = nullptr;
    QPushButton* cmdErrorWarning = nullptr;
    QPushButton* cmdClearImportCache = nullptr;
    QPushButton* cmdExplorer = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* CmdExit = nullptr;
    QTimer* Polling_Timer = nullptr;

    // The index rows of a ZDX route (element 0 made with the window).
    QList<QComboBox*> cmbIndex;
    QList<QLabel*> lblIndex;
    QList<QCheckBox*> ChkIndexRetain;
    QList<QPushButton*> cmdBrowseFolder;
    QList<QFrame*> fraCover;

private:
    void buildControls();
    // The monitor's history panel, page view and OCR text (Route_Form.cpp).
    QWidget* buildHistoryPanel(QWidget* parent);
    // The settings tabs (Route_Form_Settings.cpp), the rules tab (Route_Form_Rules.cpp).
    void buildImportTab(QGroupBox* frame);
    void buildEnhancementTab(QGroupBox* frame);
    void buildProcessingTab(QGroupBox* frame);
    void buildLoggingTab(QGroupBox* frame);
    void buildFaxingTab(QGroupBox* frame);
    void buildRulesTab(QGroupBox* frame);
    void connectRouteControls();
    void connectRuleControls();
    void FormLoad();
    void addIndexRow(int32_t i);
    void clearHistoryLabels();
    void openTodaysLog(const QString& folder, const QString& logName, const QString& missingText);
    void releaseRouteLock();

    QGridLayout* m_indexGrid = nullptr;
    int32_t m_indexRows = 0; // rows loaded: element 0 and those LoadIndexControls added
    std::unique_ptr<FileLocks::FolderLock> m_routeLock;
    bool m_positionSaved = false;
    int32_t m_restriction = -1;
    // A Folder route keeps only "UNMATCHED": when the window's route is set to Folder and
    // has other rules, the Save button's question is asked (OK shows the first rule). False
    // when the operator cancels. Save, Close and Run Routing ask it before they save.
    [[nodiscard]] bool ConfirmFolderRuleCleanup();
    // While true, SaveRoutingName keeps the other rules of a Folder route (nobody was asked:
    // the ROUTE start mode runs the route as stored).
    bool m_keepFolderRules = false;
    // The polling interval of the routing run, in seconds (Run Routing sets it).
    int32_t m_pollingInterval = 0;
    // Why the last save of a rule failed (empty when it was stored); while m_quietRuleSave,
    // the failure is not shown (rule import names it in its summary).
    QString m_ruleSaveError;
    bool m_quietRuleSave = false;
    // True when the last save of a rule was refused before anything was written (a box held a
    // text the settings file cannot hold): its edits are on screen only.
    bool m_ruleTextRefused = false;

    // The route's controls bound to its properties, in the order LoadRoute and
    // SaveRoutingName take them (Route_Form_Settings.cpp).
    QList<SettingsControlBinding> m_routeBindings;
    // The same bindings in SaveRoutingName's order (Route_Form_Settings.cpp).
    QList<SettingsControlBinding> m_routeSaveOrder;
    // The settings tabs' rules (Route_Form_Settings.cpp): the bindings' table, the
    // controls' enabled states from their values, the rule list of the route loaded,
    // the crop border's check.
    void bindRouteControls();
    void refreshRouteEnables();
    void fillRuleListOfRoute(Route_Class& route);
    void checkCropBorderPixels(const QString& text);
    // The rule editor's controls bound to the rule's properties (Route_Form_Rules.cpp).
    QList<SettingsControlBinding> m_ruleBindings;
    QString m_editedRuleName;
    bool m_suppressRuleLoad = false;

    // The rule editor's own steps (Route_Form_Rules.cpp).
    void buildRuleBindings();
    // The rule named by the current route's LastRoutingRule, or null.
    RouteRule_Class* editedRule() const;
    // The click rule of output destination i (also run by LoadRuleIntoEditor).
    void chkOutputOptions_Click(int32_t i);
    // A control of the rule changed: the rule buttons lock when it no longer shows the
    // stored property.
    void ruleControlChanged(QWidget* control);
    // Enter in a keyword box, a double click on a keyword list.
    void addTypedKeyword(QListWidget* list, QLineEdit* entry, QLabel* count, QLineEdit* threshold);
    void takeKeywordBack(QListWidget* list, QLineEdit* entry, QLabel* count, QLineEdit* threshold);
    // The rule list refilled from the route's rules (SuppressRuleLoad on) with select chosen.
    void refillRuleList(const QString& select);
};
