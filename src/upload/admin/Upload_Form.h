#pragma once
// The "Upload Admin" window: the upload types with New and Copy, the run options, the
// index file to run, the twelve input-field selectors and one panel per destination with
// its connection settings and mapping rows. It edits the current upload type
// (VelmoraSettings_Class::CurrentUpload): choosing a type loads every setting into the
// controls, Apply and OK write them all back, whichever destination is chosen. The Show
// button previews the index file's first row over the selectors and checks it against the
// mapping.
//
// The window is the host of the upload run (Run, Stop, Rev File, View Log, Explorer): the
// run reads the controls at run time, so that edits not yet applied take effect. Loaded
// hidden, it lets the profiling run send an index file (RunHidden); in the UPLOAD start
// mode its load runs the start mode's upload type at once.

#include "forms/SettingsControlBinding.h"
#include "upload/UploadRunHost.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class Upload_Class;

class Upload_Form : public QDialog, public UploadRunHost
{
    Q_OBJECT
public:
    // The window's load: fills the fixed lists and selects (and so loads) the upload type,
    // the start mode's in the UPLOAD start mode, whose run it then starts.
    explicit Upload_Form(QWidget* parent = nullptr);
    ~Upload_Form() override;

    // Mode 0: unless the last upload type is "_Default", the type list disabled and New,
    // Copy and Delete hidden. Mode 1 (view only): New, Copy, Delete, Apply and OK hidden, the type list, the
    // options, the field-name source, Clear, the input fields and every destination panel
    // disabled. Mode 2 (run only): as 1 with the type list enabled. Any other mode: no
    // restriction. Then shows the window modally.
    void ShowRestricted(int32_t mode);

    // Loads the current upload type into the controls.
    void Load_Upload(const QString& name);
    // Writes the controls into the current upload type and saves it; false when refused.
    [[nodiscard]] bool ApplyUploadSettings();
    // New (empty copyFromName) or Copy: asks for the name and creates, lists and selects it.
    void AddUpload(const QString& copyFromName);
    // Delete: removes the chosen upload type with its section, after asking ("_Default" stays).
    void Delete_Button_Click();
    // Selects the upload type of that name in the type list (without regard to case), which
    // makes it current and loads it.
    void SelectUploadType(const QString& name);
    // Selects the destination by its text (without regard to case) and shows its panel.
    void SelectDestination(const QString& text);

    // The profiling run's upload: the window stays hidden; selects the upload type, puts the
    // index file into the input-file box and UploadInputFile, runs, and empties the box
    // after a run without failure. The run's result.
    [[nodiscard]] bool RunHidden(const QString& uploadType, const QString& indexFile);
    // The run over UploadInputFile with this window as host.
    [[nodiscard]] bool lxStoreData();

    // The preview: the first row of the input file (the "_2" file with "2nd Upload" while
    // the ODBC panel shows) into the preview row; false (after its messages) when it has
    // none.
    [[nodiscard]] bool lxLoadData();
    // Checks the preview row against the mapping of the destination shown.
    [[nodiscard]] bool lxValidateData(bool showMessages);
    // Inserts "<<IF" n ">>" at the box's caret.
    void InsertFieldIntoTextBox(QWidget* box, int32_t fieldNumber, bool focus);
    // The preview is shown ("Hide" on the Show button).
    [[nodiscard]] bool PreviewShown() const;
    void HidePreview();

    // ---- UploadRunHost ----------------------------------------------------------------
    QString DestinationText() const override;
    [[nodiscard]] bool ReverseFile() const override;
    [[nodiscard]] bool HaltOnError() const override;
    QString DelayText() const override;
    QString CopyToPath() const override;
    QStringList ArchiveFieldNames() const override;
    QList<int32_t> InputFieldNumbers() const override;
    [[nodiscard]] bool IsVisible() const override;
    void SetStatus(const QString& text) override;
    void ShowRowValues(const QStringList& row) override;
    void HideRowValues() override;
    void EnableRunButtons() override;
    void SetLastLogFile(const QString& path) override;
    [[nodiscard]] bool StopRequested() const override { return m_stopRequested; }
    void ClearStopRequest() override { m_stopRequested = false; }
    const QString& LastLogFile() const { return m_lastLogFile; }

    void done(int result) override;

    // ---- Controls (objectName = member name; arrays name_i) --------------------------
    QComboBox* cmbUploadTypes = nullptr;
    QPushButton* New_Button = nullptr;
    QPushButton* Copy_Button = nullptr;
    QPushButton* Delete_Button = nullptr;

    QGroupBox* MoreOptions_Frame = nullptr;
    QComboBox* cmbEDRMSType = nullptr;
    QCheckBox* ChkReverseFile = nullptr;
    QCheckBox* chkHaltOnError = nullptr;
    QLineEdit* txtDelayInterval = nullptr;
    QCheckBox* SecondaryODBCUpload_CheckBox = nullptr;
    QPushButton* Switch_button = nullptr;
    QCheckBox* SingleLogFile_CheckBox = nullptr;
    QCheckBox* KeepUploadFile_CheckBox = nullptr;

    QGroupBox* fraInputFile = nullptr;
    QLineEdit* txtInputFile = nullptr;
    QPushButton* cmdInputBrowse = nullptr;
    QPushButton* CmdViewFile = nullptr;
    QPushButton* cmdReverseFile = nullptr;
    QLineEdit* FieldDelimiter_TextBox = nullptr;

    QGroupBox* fraInputFields = nullptr;
    QList<QComboBox*> cmbInputFieldList; // 0 to 11
    QList<QLineEdit*> txtInputFieldList; // 0 to 11
    QList<QPushButton*> cmdClearFields;  // 0 to 10
    QLabel* FieldNameSource_Label = nullptr;
    QComboBox* FieldNameSource_ComboBox = nullptr;

    QList<QGroupBox*> fraEDRMSType; // 0 to 9
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdClear = nullptr;

    QLineEdit* txtStatus = nullptr;
    QPushButton* cmdRun = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdViewLog = nullptr;
    QPushButton* cmdExplorer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;

    // DocuShare (frame 0)
    QLineEdit* txtDocuShareServerURL = nullptr;
    QLineEdit* txtDocuShareUserID = nullptr;
    QLineEdit* txtDocuSharePassword = nullptr;
    QLineEdit* txtDocuShareObjectType = nullptr;
    QCheckBox* chkUseDSFileInstead = nullptr;
    QList<QComboBox*> cmbDSFieldName, cmbDSFieldType;
    QList<QLineEdit*> txtDSFieldLength;
    QList<QCheckBox*> chkDSFieldMandatory;
    // ODBC (frame 1)
    QLineEdit* txtODBCDSN = nullptr;
    QLineEdit* txtODBCUserid = nullptr;
    QLineEdit* txtODBCPassword = nullptr;
    QPlainTextEdit* txtODBCSQLStatement = nullptr;
    QLineEdit* Run_Command_TextBox = nullptr;
    QComboBox* cmbZDXFieldNo = nullptr;
    QPushButton* cmdInsertField = nullptr;
    QLineEdit* txtODBCCopyToPath = nullptr;
    // Domino (frame 2)
    QLineEdit* txtDominoServer = nullptr;
    QLineEdit* txtDominoDatabase = nullptr;
    QLineEdit* txtDominoFormName = nullptr;
    QCheckBox* chkDominoComputeWithForm = nullptr;
    QList<QComboBox*> cmbDominoFieldName, cmbDominoFieldType;
    QList<QLineEdit*> txtDominoFieldLength;
    QList<QCheckBox*> chkDominoFieldMandatory;
    // TRIM Context (frame 3)
    QLineEdit* txtTRIMDatabase = nullptr;
    QLineEdit* txtTRIMObjectType = nullptr;
    QList<QComboBox*> cmbTRIMFieldName, cmbTRIMFieldType;
    QList<QLineEdit*> txtTRIMFieldLength;
    QList<QCheckBox*> chkTRIMFieldMandatory;
    // Hummingbird DM (frame 4)
    QLineEdit* txtPowerDOCSAPP_ID = nullptr;
    QList<QComboBox*> cmbPowerDOCSFieldName, cmbPowerDOCSFieldType;
    QList<QLineEdit*> txtPowerDOCSFieldLength;
    QList<QCheckBox*> chkPowerDOCSFieldMandatory;
    // Objective 6.3 (frame 5)
    QLineEdit* txtObjective63Server = nullptr;
    QLineEdit* txtObjective63Userid = nullptr;
    QLineEdit* txtObjective63Password = nullptr;
    QLineEdit* txtObjective63Port = nullptr;
    QLineEdit* txtObjective63DocType = nullptr;
    QList<QComboBox*> cmbObjective63FieldName, cmbObjective63FieldType;
    QList<QLineEdit*> txtObjective63FieldLength;
    QList<QCheckBox*> chkObjective63FieldMandatory;
    // WorkSite 8 (frame 6)
    QLineEdit* txtWorkSite8XServer = nullptr;
    QLineEdit* txtWorkSite8XUserid = nullptr;
    QLineEdit* txtWorkSite8XPassword = nullptr;
    QLineEdit* txtWorkSite8XDatabase = nullptr;
    QLineEdit* txtWorkSite8XDocType = nullptr;
    QList<QComboBox*> cmbWorkSite8XFieldName, cmbWorkSite8XFieldType;
    QList<QLineEdit*> txtWorkSite8XFieldLength;
    QList<QCheckBox*> chkWorkSite8XFieldMandatory;
    // Objective 7.0 (frame 7)
    QLineEdit* txtObjective70Server = nullptr;
    QLineEdit* txtObjective70Userid = nullptr;
    QLineEdit* txtObjective70Password = nullptr;
    QLineEdit* txtObjective70Port = nullptr;
    QLineEdit* txtObjective70DocType = nullptr;
    QList<QComboBox*> cmbObjective70FieldName, cmbObjective70FieldType;
    QList<QLineEdit*> txtObjective70FieldLength;
    QList<QCheckBox*> chkObjective70FieldMandatory;
    // Archive (frame 8)
    QLineEdit* DiscPath_TextBox = nullptr;
    QPushButton* BrowseDisc_Button = nullptr;
    QCheckBox* StoreIndexes_CheckBox = nullptr;
    QCheckBox* StoreImagesWithOriginalFilenames_CheckBox = nullptr;
    QCheckBox* UsePrivateSearchFiles_CheckBox = nullptr;
    QLineEdit* Archive_Max_Size_Textbox = nullptr;
    QList<QLineEdit*> VelmArchiveField_TextBox;
    QList<QComboBox*> cmbVelmArchiveFieldType;
    QList<QLineEdit*> VelmArchiveFieldLength_TextBox;
    QList<QCheckBox*> VelmArchiveFieldMandatory_CheckBox;
    // Meridio (frame 9)
    QLineEdit* MeridioServer_TextBox = nullptr;
    QLineEdit* MeridioUser_TextBox = nullptr;
    QLineEdit* MeridioPassword_TextBox = nullptr;
    QLineEdit* MeridioUploadShare_TextBox = nullptr;
    // Lets a plain http server address through (the log-on then travels unprotected).
    QCheckBox* MeridioAllowPlainHttp_CheckBox = nullptr;
    QList<QComboBox*> MeridioFieldName_ComboBox, MeridioFieldType_ComboBox;
    QList<QLineEdit*> MeridioFieldLength_TextBox;
    QList<QCheckBox*> MeridioMandatoryField_CheckBox;

    // One destination's mapping columns, rows 0 to 11 (the archive names its fields in
    // plain boxes: names is empty there and nameBoxes holds them).
    struct MappingFamily
    {
        QString destination; // the destination list's text
        QString familyWord;  // the destination's word in messages
        int32_t frame = 0;
        QList<QComboBox*>* names = nullptr;
        QList<QLineEdit*>* nameBoxes = nullptr;
        QList<QComboBox*>* types = nullptr;
        QList<QLineEdit*>* lengths = nullptr;
        QList<QCheckBox*>* mandatory = nullptr;
        int keyName = -1, keyType = -1, keyLength = -1, keyMandatory = -1;
        int32_t firstLoadedRow = 2; // the rows an upload type's load fills
        int32_t firstSavedRow = 2;  // the rows Apply writes
        QString nameText(int32_t row) const;
    };
    const QList<MappingFamily>& Families() const { return m_families; }

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildWindow();
    QWidget* buildOptions();
    QWidget* buildInputFile();
    QWidget* buildInputFields();
    QWidget* buildPanels();
    QWidget* buildButtons();
    void addMappingColumns(MappingFamily& family, QGridLayout* grid, int firstRow, const QString& namePrefix,
                           const QString& typePrefix, const QString& lengthPrefix,
                           const QString& mandatoryPrefix);
    void connectControls();
    void buildBindings();
    void SetEDTMSDefaults();
    void SetArchiveDocumentRow();
    void FormLoad();

    // Choosing in the lists.
    void cmbUploadTypes_Click();
    void cmbEDRMSType_Click();
    void FieldNameSource_Click();
    void SecondaryODBCUpload_CheckBox_Click();
    void Switch_button_Click();
    void ShowFrame(int32_t frame);
    void AlignInputFields();
    int32_t ShownFrame() const;
    [[nodiscard]] bool OdbcFrameShown() const;
    // The destination text whose panel shows (the list's, or "ODBC" after Switch).
    QString ShownDestination() const;

    // The selectors' lists.
    void FillInputFieldLists(const QStringList& zdxNames);
    void ExtendInputFieldLists(int32_t position);
    void SetSelectorsFromUpload(Upload_Class& upload);
    void FillFieldNameSourceList();
    void LoadEDRMSData(Upload_Class& upload);
    void FillIndexValues(QComboBox* names, const QStringList& list, const QString& name, QComboBox* types,
                         const QString& type, QLineEdit* length, const QString& lengthValue,
                         QCheckBox* mandatory, bool mandatoryValue);
    void WriteArchiveFolderAndSearchFiles(Upload_Class& upload);

    // The buttons.
    void cmdShow_Click();
    // The file the preview reads: UploadInputFile, or its "_2" file for the second pass.
    QString PreviewFile() const;
    void ShowEDRMS();
    void ShowODBC();
    void cmdInsertField_Click();
    void cmdClear_Click();
    void cmdClearFields_Click(int32_t row);
    void cmdRun_Click();
    void cmdReverseFile_Click();
    void cmdViewLog_Click();
    void cmdExplorer_Click();
    void cmdInputBrowse_Click();
    void CmdViewFile_Click();
    void BrowseDisc_Button_Click();
    void cmdOK_Click();
    void setRunCloseButtonsEnabled(bool on);

    QList<MappingFamily> m_families;
    QList<SettingsControlBinding> m_optionBindings;   // options frame and delimiter
    QList<SettingsControlBinding> m_selectorBindings; // InputFieldNumber of each row
    QList<SettingsControlBinding> m_panelBindings;    // every destination panel
    QStringList m_previewRow;
    QWidget* m_tokenTarget = nullptr; // the ODBC box "+" inserts into
    QStringList m_keptOdbcTexts;      // the three ODBC boxes' texts while previewing
    bool m_previewShown = false;
    bool m_stopRequested = false;
    bool m_running = false;
    bool m_odbcSwitched = false; // the ODBC panel shows in place of the destination's
    bool m_positionSaved = false;
    bool m_setDialogVisible = false;
    // The top margin and row spacing each mapping grid was built with, before alignment.
    QHash<QGridLayout*, std::pair<int, int>> m_ownGridSpacing;
    int32_t m_restriction = -1;
    QString m_lastLogFile;
};
