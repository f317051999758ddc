#pragma once
// The "ZDX Admin" window: the ZDX list with New, Copy and Delete, and the settings of the
// current ZDX (VelmoraSettings_Class::CurrentZDX) on the tabs Template, EDRMS, Output and
// Viewer. The window writes its controls into the ZDX object and stores it through Apply
// and OK; Cancel reloads the stored ZDX, and leaving a changed ZDX through the list, New or
// Copy asks whether to save it.
//
// The Fields tab's grid edits the fields' names, defaults and mandatory flags in place and
// opens the field rule editor from its Properties column; the Groups tab lists the OMR
// groups and opens the group dialog; the Template tab chooses and aligns the template pages
// and opens the zone designer on them.

#include "forms/SettingsControlBinding.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QAction;
class PageView;
class QListWidget;
class QMenu;
class QTableWidget;

// Brings the tab pages holding the box to the front and puts the focus in it.
void ShowBoxOnItsTab(QWidget* box);
class QRadioButton;
class QTabWidget;
class ZDX_Class;

class ZDX_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ZDX_Form(QWidget* parent = nullptr);
    ~ZDX_Form() override;

    // Mode 0: Delete hidden and, unless the current ZDX is "_Default", the list disabled and
    // New and Copy hidden. Mode 1 (read-only): New, Copy, Delete, Apply and OK hidden, the
    // list and every tab frame disabled. Then shows the window modally.
    void ShowRestricted(int32_t mode);

    // The field the field dialogs work on (0-based; -1 the field defaults).
    int32_t CurrentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int32_t index) { m_currentIndex = index; }
    // A change the controls cannot show was made to the ZDX.
    void SetZDX_SettingsChanged() { mbSettingsChanged = true; }

    // True when the controls (or a change made elsewhere) differ from the current ZDX.
    [[nodiscard]] bool ZDX_NeedsSaving();

    void done(int result) override;

    // ---- Controls (objectName = member name) -------------------------------------------
    QGroupBox* ZDX_Frame = nullptr;
    QComboBox* ZDX_ComboBox = nullptr;
    QPushButton* New_Button = nullptr;
    QPushButton* Copy_Button = nullptr;
    QPushButton* Delete_Button = nullptr;
    QTabWidget* ZDX_SSTab = nullptr;
    QList<QGroupBox*> Tab_Frame; // Tab_Frame_0 .. Tab_Frame_5
    QPushButton* Save_Button = nullptr;
    QPushButton* Apply_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    // Template
    QLineEdit* TemplateName_TextBox = nullptr;
    QPushButton* ChooseTemplate_Button = nullptr;
    QPushButton* Reset_Button = nullptr;
    QComboBox* TemplatePageNumber_ComboBox = nullptr;
    QLabel* ImagePath_Label = nullptr;
    QGroupBox* Alignment_Frame = nullptr;
    QList<QRadioButton*> TemplateAlignment_OptionButton; // none, page margins, registration points
    QLineEdit* HR_TextBox = nullptr;
    QLineEdit* VR_TextBox = nullptr;
    QLineEdit* LeftMargin_TextBox = nullptr;
    QLineEdit* TopMargin_TextBox = nullptr;
    QCheckBox* UsePageMargins_CheckBox = nullptr;
    QLineEdit* MinimumPoints_TextBox = nullptr;
    QPushButton* SaveAlignment_Button = nullptr;
    QPushButton* GetMargins_Button = nullptr;
    PageView* Template_PageView = nullptr; // the selected template page
    QPushButton* LoadDebug_Button = nullptr;
    QPushButton* DefineTemplate_Button = nullptr;
    // Opens the zone designer on the selected template page's objects.
    void DefineTemplate_Button_Click();
    QLabel* ImageType_Label = nullptr;

    // Enables the margin controls while option 1 is set, the minimum-points box while 2 is.
    void EnableDisableTemplateControls();
    // Shows the selected template page's settings.
    void TemplatePageNumber_ComboBox_Click();

    // EDRMS
    QComboBox* EDRMS_ComboBox = nullptr;
    QList<QGroupBox*> ServerFrames; // DocuShare, Meridio, Objective, TRIM Context, WorkSite
    QLineEdit* DocuShareServer_TextBox = nullptr;
    QLineEdit* DocuShareLogin_TextBox = nullptr;
    QLineEdit* DocuSharePassword_TextBox = nullptr;
    QLineEdit* MeridioServer_TextBox = nullptr;
    QLineEdit* MeridioUser_TextBox = nullptr;
    QLineEdit* MeridioPassword_TextBox = nullptr;
    // Lets a plain http server address through (the log-on then travels unprotected).
    QCheckBox* MeridioAllowPlainHttp_CheckBox = nullptr;
    QLineEdit* ObjectiveServer_TextBox = nullptr;
    QLineEdit* ObjectivePort_TextBox = nullptr;
    QLineEdit* ObjectiveLogin_TextBox = nullptr;
    QLineEdit* ObjectivePassword_TextBox = nullptr;
    QComboBox* ObjectiveVersion_ComboBox = nullptr;
    QLineEdit* TRIMDatabase_TextBox = nullptr;
    QLineEdit* WorkSite8XServer_TextBox = nullptr;
    QLineEdit* WorkSite8XLogin_TextBox = nullptr;
    QLineEdit* WorkSite8XPassword_TextBox = nullptr;
    QLineEdit* WorkSite8XDatabase_TextBox = nullptr;

    // Output
    QCheckBox* HideZDXZonesDuringProcessing_CheckBox = nullptr;
    QCheckBox* AutoRerouteExceptions_CheckBox = nullptr;
    QCheckBox* AutoRerouteExceptionsOnSubmit_CheckBox = nullptr;
    QComboBox* DefaultRerouteDataExceptionJobType_ComboBox = nullptr;
    QCheckBox* AutoRouteOnPointFailure_CheckBox = nullptr;
    QComboBox* DefaultRerouteRegoExceptionJobType_ComboBox = nullptr;
    QCheckBox* DiscardOutputImage_CheckBox = nullptr;
    QCheckBox* MakeBackupCopyOfIndexFiles_CheckBox = nullptr;
    QCheckBox* UseImportFileNameAsOutputFileName_CheckBox = nullptr;
    QCheckBox* PromptForOutputFileName_CheckBox = nullptr;
    QCheckBox* ForceZDXOutputFileToTopLevel_Checkbox = nullptr;
    QCheckBox* DiscardOutputFile_CheckBox = nullptr;
    QCheckBox* CombineZDXOutput_CheckBox = nullptr;
    QLabel* Output_Label_0 = nullptr;
    QPushButton* UseCustom_Button = nullptr;
    QLabel* Upload_Label = nullptr;
    QComboBox* Upload_ComboBox = nullptr;
    QCheckBox* DisableZDXEmail_Checkbox = nullptr;
    QCheckBox* DisableZDXPrint_Checkbox = nullptr;
    QCheckBox* DisableZDXRoute_Checkbox = nullptr;
    QCheckBox* DisableZDXDelete_checkbox = nullptr;
    QCheckBox* RunFieldValidationFirst_Checkbox = nullptr;
    QCheckBox* OutputFilenameReplaceConsecutiveDelimiters_Checkbox = nullptr;
    QCheckBox* ReplaceSystemWithFileDateTime_CheckBox = nullptr;
    QCheckBox* RetainDeletedImages_CheckBox = nullptr;
    QLineEdit* OutputFileNameFieldDelimiter_TextBox = nullptr;
    QCheckBox* OutputBothTIFFormats_CheckBox = nullptr;
    QCheckBox* SuppressZDXMessages_CheckBox = nullptr;

    // Fields: the grid (a field row per field, then the "(New)" row) and its menu.
    QTableWidget* Zone_Grid = nullptr;
    QMenu* Field_Menu = nullptr;
    QAction* InsertField_MenuItem = nullptr;
    QAction* DuplicateField_MenuItem = nullptr;
    QAction* DuplicateFields_MenuItem = nullptr;
    QAction* DeleteField_MenuItem = nullptr;
    QAction* ClearField_MenuItem = nullptr;
    QAction* MoveFieldUp_MenuItem = nullptr;
    QAction* MoveFieldDown_MenuItem = nullptr;
    // Groups
    QListWidget* OMRGroup_ListBox = nullptr;
    QPushButton* EditGroup_Button = nullptr;
    QPushButton* NewGroup_Button = nullptr;
    QPushButton* DeleteGroup_Button = nullptr;
    // The group dialog on the first selected group, or on a new one.
    void EditGroup_Button_Click();
    void NewGroup_Button_Click();

    // Rebuilds the grid from the ZDX's fields.
    void ResetZoneGrid();
    // Appends a field row, or the blank row when the name is empty.
    void AddRow(const QString& name, const QString& defaultValue, bool mandatory);
    // Turns a row into a field row or into the blank row.
    void EnableRow(int row, bool enable);
    void RefreshOMRGroups();
    // Enables the field menu's entries for the grid row (0-based table row).
    void EnableFieldMenu(int row);
    // The menu commands on the grid's current row.
    void DeleteField_MenuItem_Click();
    // The field rows of the grid.
    int GridFieldCount() const;
    // Enter (or a click) on the Properties column: the field rule editor on the current
    // row's field; afterwards the row of the field the editor ended on is current.
    void MSHFlexGridButtonEdit(int key);

    // Viewer
    QCheckBox* ClearReuseFieldsAtBatchStart_CheckBox = nullptr;
    QComboBox* DefaultViewerImagePosition_ComboBox = nullptr;
    QCheckBox* ShowHiddenFieldsFirstDocumentOnly_CheckBox = nullptr;
    QCheckBox* UseLargerFont_CheckBox = nullptr;

private:
    void buildWindow();
    QWidget* buildTemplateTab();
    QWidget* buildEdrmsTab();
    QWidget* buildOutputTab();
    QWidget* buildViewerTab();
    QWidget* buildFieldsTab();
    QWidget* buildGroupsTab();
    void Zone_Grid_ItemChanged(int row, int column);
    // Takes a grid row (every row) into its field; false (logged) when one was not taken.
    [[nodiscard]] bool ApplyRowData(int index);
    [[nodiscard]] bool ApplyAllRowData();
    // True when the blank last field row was dropped (a choice, not a result to check).
    bool RemoveSecondLastRowIfBlank();
    void EndGridEdit();
    void afterFieldCommand(int row);
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    int firstSelectedGroup() const;
    void showGroupDialog(int group);
    void fieldMenuCommand(int command);
    void connectInterlocks();
    void fillFixedLists();

    void ZDX_ComboBox_Click();
    void selectZDXEntry(int index);
    void Load_ZDX();
    // Takes the window's values into the ZDX and writes it. False when a value could not be
    // taken or the ZDX not written, with the reason in *reason; the window keeps its values.
    [[nodiscard]] bool SaveZDX(QString* reason = nullptr);
    [[nodiscard]] bool SavedZDXChanges();
    void AddZDX(const QString& copyFromName);
    void Delete_Button_Click();
    [[nodiscard]] bool ValidateAndSaveZDX();
    [[nodiscard]] bool ApplyChanges();
    void Cancel_Button_Click();
    void SaveLastTab();
    void EDRMS_ComboBox_Click();
    void FillTemplatePageNumbers(bool keepSelection);
    void ChooseTemplate_Button_Click();
    void Reset_Button_Click();
    void LoadDebug_Button_Click();
    void LoadTemplatePage();
    void SaveTemplatePage();
    void GetMargins_Button_Click();
    [[nodiscard]] bool ReadTemplateResolutions();
    void ReportUnusableDefinition();
    void showAlignmentFrame();
    int SelectedTemplatePageIndex() const;
    void showOutputFormatName(ZDX_Class& zdx);
    static int rerouteIndex(QComboBox& list, const QString& jobName);
    static QString rerouteValue(const QComboBox& list);
    ZDX_Class* zdx();

    QList<SettingsControlBinding> m_bindings; // controls bound to the ZDX's stored properties
    int32_t m_currentIndex = -1;
    bool mbSettingsChanged = false;
    bool mbRevertingSelection = false;
    bool mbAddingZDX = false;
    bool mbLoadingZDX = false;
    bool m_positionSaved = false;
    bool mbGridEditing = false; // the grid is being rebuilt: its item signals change nothing
    QString m_reportedZDX;      // the ZDX whose unusable values were last named to the operator
};
