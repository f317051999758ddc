#pragma once
// "ZDX Field Settings": the rules of one field of the current ZDX (ZDX_Form::CurrentIndex),
// or of its field defaults (index below 0), on fourteen tabs. The controls are bound to the
// field's properties through one table (fieldBindings); a save runs every check before it
// writes anything, and the data type too is written only by a save, so a refused save and
// Cancel leave the field as it was.
//
// The window is split by concern: ZDX_Field_Form.cpp (load, save, navigation),
// ZDX_Field_Form_Tabs.cpp (the tabs and their controls), ZDX_Field_Form_Rules.cpp (the
// enabling rules, the data type, the browse rule, the key filters and the lists of earlier
// fields) and ZDX_Field_Form_Test.cpp (the Test tab).

#include "forms/SettingsControlBinding.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <cstdint>
#include <memory>

class FieldValueList;
class PageView;
class PixImage;
class QAction;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class SubDirectoryRangeList;
class ZDX_Class;
class ZDX_Field_Class;
class ZDX_Form;

class ZDX_Field_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ZDX_Field_Form(ZDX_Form* admin, QWidget* parent = nullptr);

    // Form_Load (position, the field loaded, the template-objects and defaults modes), then
    // shows the window modally.
    void ShowDialog();

    void LoadIndex();
    // Checks every rule, then writes them; false (with its message, nothing written) when
    // a check fails.
    [[nodiscard]] bool SaveIndex();
    // Saves, then reads the field's zone of the template page (the debug image when one is
    // loaded) with the field's reader (barcode, ICR, OCR with either engine, OMR) and shows
    // the zone before and after enhancement, the value, the value after the field's rules,
    // the confidence and the fill.
    void Test_Button_Click();

    void done(int result) override;

    QTabWidget* Rule_SSTab = nullptr;
    // Format
    QLineEdit* Field_Name_Textbox = nullptr;
    QCheckBox* Mandatory_Checkbox = nullptr;
    QCheckBox* DisableDataEntry_Checkbox = nullptr;
    QList<QRadioButton*> optZoneType; // alpha-numeric, numeric, date
    QList<QRadioButton*> optCase;     // none, upper, lower, title, sentence
    QLineEdit* ZDXMinLength_TextBox = nullptr;
    QLineEdit* ZDXMaxLength_TextBox = nullptr;
    QLineEdit* ZDXRangeFrom_TextBox = nullptr;
    QLineEdit* ZDXRangeTo_TextBox = nullptr;
    QLineEdit* ZDXFillZeros_TextBox = nullptr;
    QComboBox* ZDXFormat_ComboBox = nullptr; // the formats of the chosen data type
    // Zone
    QLineEdit* ZDXFieldLeft_TextBox = nullptr;
    QLineEdit* ZDXFieldTop_TextBox = nullptr;
    QLineEdit* ZDXFieldRight_TextBox = nullptr;
    QLineEdit* ZDXFieldBottom_TextBox = nullptr;
    QLineEdit* ZDXFieldPageNumber_TextBox = nullptr;
    // BCR
    QCheckBox* UseFieldAsBCRZone_CheckBox = nullptr;
    QComboBox* Barcodes_ComboBox = nullptr;
    QLineEdit* ReadBarcodeNumber_TextBox = nullptr;
    QLineEdit* BarcodeStartsWith_TextBox = nullptr;
    QLineEdit* BarcodeMinimumLength_Textbox = nullptr;
    QLineEdit* BarcodeMaximumLength_Textbox = nullptr;
    // OCR/ICR/OMR
    QCheckBox* UseFieldAsOCRZone_CheckBox = nullptr;
    QLineEdit* OCRConfidenceThreshold_TextBox = nullptr;
    QCheckBox* UseFieldAsOMRZone_CheckBox = nullptr;
    QLineEdit* HitValue_TextBox = nullptr;
    QLineEdit* MissValue_TextBox = nullptr;
    QLineEdit* HitFillMinimumPercentage_TextBox = nullptr;
    QLineEdit* HitFillMaximumPercentage_TextBox = nullptr;
    QLineEdit* HitFillQuestionablePercentage_TextBox = nullptr;
    QLineEdit* FieldOMRBorderPercentage_TextBox = nullptr;
    QLineEdit* FieldOMRAdjustedHeight_TextBox = nullptr;
    QLineEdit* FieldOMRAdjustedWidth_TextBox = nullptr;

    // Processing and Output
    QLineEdit* ZDXRemoveFieldInputCharacters_TextBox = nullptr;
    QLineEdit* ZDXRemoveFieldCharacters_TextBox = nullptr;

    // Test: the field's zone of the template (or debug) page read with its reader
    QLineEdit* Field_Value_TextBox = nullptr;
    QComboBox* Validated_Field_Value_ComboBox = nullptr;
    QLineEdit* Confidence_TextBox = nullptr;
    QPushButton* Test_Button = nullptr;
    QLabel* TestCaption_Label = nullptr; // "Recognition Result for Field n (name)"
    QLineEdit* Fill_TextBox = nullptr;
    QLabel* ImageCaption_Label = nullptr; // "Template Image" or "Debug Image"
    QLabel* ImagePath_Label = nullptr;
    QLabel* Dimensions_Label = nullptr;
    QLabel* BCType_Label = nullptr;
    PageView* picImage = nullptr;         // the template (or debug) page the zone is read from
    PageView* picTMP_Original = nullptr;  // "Zone Before Enhancement"; the ruler works on it
    PageView* picTMP = nullptr;           // the zone as the reader worked on it (hidden)
    PageView* picTmp_Enhanced = nullptr;  // "Zone After Enhancement"
    std::shared_ptr<PixImage> picTMP1;    // the ruler's last selection
    QPushButton* Load_Debug_Button = nullptr;
    QList<QPushButton*> DefineFieldArea_Button; // 0 on the Location frame, 1 beside the tabs
    QPushButton* ResetFieldArea_Button = nullptr;
    QMenu* mnuPopUp = nullptr;
    QAction* mnuPopUpRuler = nullptr;
    // Chooses a sample document that stands in for the template in tests and zone drawing.
    void Load_Debug_Button_Click();
    // Draws the field's area in the zone designer (one-field mode).
    void DefineFieldArea_Button_Click();
    void ResetFieldArea_Button_Click();
    // The Test tab came into view: its page image shown.
    void ShowTestImage();
    [[nodiscard]] bool RulerMode() const { return m_rulerMode; }

    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
    QPushButton* Next_Button = nullptr;
    QPushButton* Previous_Button = nullptr;

    // ---- Format (further) ----------------------------------------------------------------
    QLabel* ZDXDateMask_Label = nullptr;
    QLineEdit* ZDXDateMask_TextBox = nullptr;
    QGroupBox* List_Frame = nullptr; // "Display a List of Values"
    FieldValueList* ValueList = nullptr;
    QCheckBox* SortList_CheckBox = nullptr;
    QCheckBox* AcceptNonListEntry_CheckBox = nullptr;
    QCheckBox* UpdateList_CheckBox = nullptr;
    QCheckBox* UseODBC_CheckBox = nullptr;
    QPushButton* FromODBC_Button = nullptr;
    QCheckBox* QAS_Lookup_CheckBox = nullptr;

    // ---- Value -------------------------------------------------------------------------------
    QCheckBox* ZDXUseTodaysDate_CheckBox = nullptr;
    QCheckBox* ZDXUseCurrentTime_CheckBox = nullptr;
    QCheckBox* UseBrowseDialogDirectoryName_CheckBox = nullptr;
    QCheckBox* UseBarcode_CheckBox = nullptr;
    QCheckBox* UseBarcode2_CheckBox = nullptr;
    QCheckBox* UseDoc2Barcode_Checkbox = nullptr;
    QCheckBox* UseDoc2Barcode2_CheckBox = nullptr;
    QCheckBox* UseBatchHeaderBarcode_CheckBox = nullptr;
    QCheckBox* UseBatchHeaderBarcode2_CheckBox = nullptr;
    QList<QCheckBox*> BarcodeSources; // the six above, in that order
    QCheckBox* ZDXReusePreviousFieldValue_CheckBox = nullptr;
    QLineEdit* ZDXIncrementPreviousValueBy_TextBox = nullptr;
    QComboBox* GlobalVariables_ComboBox = nullptr;
    QLineEdit* FieldSequenceNumber_TextBox = nullptr;
    QCheckBox* IncrementSequenceAfterDoc_Checkbox = nullptr;
    QCheckBox* IncrementSequenceAfterBatch_Checkbox = nullptr;
    QComboBox* PreviousFieldToCopy_ComboBox = nullptr;
    QLineEdit* ZDXWindowTitle_TextBox = nullptr;
    QLineEdit* PositionInFile_TextBox = nullptr;
    QLineEdit* SplitDelimiter_TextBox = nullptr;
    QLineEdit* ExtractItem_TextBox = nullptr;
    QLineEdit* MaskStartColumn1_TextBox = nullptr;
    QLineEdit* MaskEndColumn1_TextBox = nullptr;
    QLineEdit* ZDXKeepLeftOf_TextBox = nullptr;
    QLineEdit* ZDXKeepRightOf_TextBox = nullptr;
    QCheckBox* IsBlank_CheckBox = nullptr;
    QComboBox* BlankField_ComboBox = nullptr;
    QCheckBox* ZDXHideFieldFromOperator_CheckBox = nullptr;

    // ---- Zone (further) ----------------------------------------------------------------------
    QList<QLineEdit*> Colour_Red_Textbox;   // start, end, replace
    QList<QLineEdit*> Colour_Green_Textbox; // start, end, replace
    QList<QLineEdit*> Colour_Blue_Textbox;  // start, end, replace
    QLineEdit* ResizeFieldHorizontally_TextBox = nullptr;
    QLineEdit* ResizeFieldVertically_TextBox = nullptr;
    QCheckBox* Negation_CheckBox = nullptr;
    QCheckBox* Deskew_CheckBox = nullptr;
    QCheckBox* EnableFieldEnhancementThinner_CheckBox = nullptr;
    QCheckBox* EnableFieldEnhancementThicker_CheckBox = nullptr;
    QCheckBox* EnableFieldDespeckle_CheckBox = nullptr;
    QLineEdit* FieldDespecklePixels_TextBox = nullptr;
    QCheckBox* ZDXHideTemplateFieldFromOperator_CheckBox = nullptr;
    QCheckBox* UseFieldAsImage_CheckBox = nullptr;
    QComboBox* FieldImageOutputType_Combobox = nullptr;
    QComboBox* FieldImageFilename_ComboBox = nullptr;
    QList<QRadioButton*> optZoneCoordinates; // fixed co-ordinates, dynamic location
    QGroupBox* Location_Frame = nullptr;     // the fixed location (a QFormLayout)
    QLineEdit* ZDXFieldHR_TextBox = nullptr; // "0": neither loaded nor stored
    QLineEdit* ZDXFieldVR_TextBox = nullptr;
    QCheckBox* FieldLocatedRelativeToCorner_CheckBox = nullptr;
    QLabel* TemplateName_Label = nullptr;

    // ---- BCR (further) -----------------------------------------------------------------------
    QCheckBox* UseBarcodeMask_CheckBox = nullptr;
    QLineEdit* MaskStartColumn_TextBox = nullptr;
    QLineEdit* MaskEndColumn_TextBox = nullptr;
    QCheckBox* RotateAutoBCR_CheckBox = nullptr;
    QCheckBox* BarcodeLocatedAnywhere_CheckBox = nullptr;

    // ---- OCR/ICR/OMR (further) -------------------------------------------------------------
    QCheckBox* UseFieldAsICRZone_CheckBox = nullptr;
    QList<QRadioButton*> optICROCRType; // ICR, OCR
    QLineEdit* ICRConfidenceThreshold_TextBox = nullptr;
    QLineEdit* ICRMinimumCharacterHeight_Textbox = nullptr;
    QLineEdit* ICRMaximumCharacterHeight_Textbox = nullptr;
    QLabel* ICRCharacterFilter_Label = nullptr;
    QCheckBox* ICRCharSetTypeDigits_CheckBox = nullptr;
    QCheckBox* ICRCharSetTypeLCAlpha_CheckBox = nullptr;
    QCheckBox* ICRCharSetTypeUCAlpha_CheckBox = nullptr;
    QCheckBox* ICRCharSetTypePunctuation_CheckBox = nullptr;
    QCheckBox* ICRCharSetTypeCurrency_CheckBox = nullptr;
    QCheckBox* ICRCharSetTypeArithmetic_CheckBox = nullptr;
    QCheckBox* ICRCharSetTypeAll_CheckBox = nullptr;
    QList<QCheckBox*> ICRCharSets; // the six in bit order (not "All")
    QComboBox* ICROCRLanguage_ComboBox = nullptr;
    QCheckBox* EnableFieldRemoveLines_CheckBox = nullptr;
    QLineEdit* FieldRemoveLineGteLenPixels_TextBox = nullptr;
    QLineEdit* FieldRemoveLineLteWidthPixels_TextBox = nullptr;
    QCheckBox* EnableFieldRemoveCombs_CheckBox = nullptr;
    QCheckBox* UseTemplateLevelOMR_Defaults_Checkbox = nullptr;
    QComboBox* OCR_ComboBox = nullptr;
    QCheckBox* UseDiscover_Checkbox = nullptr;
    QPushButton* Discover_Button = nullptr;

    // ---- Meridio -----------------------------------------------------------------------------
    QList<QRadioButton*> MeridioBrowseType_OptionButton;

    // ---- Processing (further) ----------------------------------------------------------------
    QLineEdit* ZDXReplaceFieldInputStringFrom_TextBox = nullptr;
    QLineEdit* ZDXReplaceFieldInputStringTo_TextBox = nullptr;
    QLineEdit* ZDXFieldInputValidationMask_TextBox = nullptr;
    QLineEdit* ZDXFieldToolTipMessage_TextBox = nullptr;
    QLineEdit* ZDXRowsInZone_TextBox = nullptr;
    QCheckBox* AutoMoveToNextField_CheckBox = nullptr;
    QCheckBox* AutoSubmitDocument_CheckBox = nullptr;
    QCheckBox* UseODBCValidation_CheckBox = nullptr;
    QPushButton* ValidateODBC_Button = nullptr;
    QCheckBox* ZDXProcessFieldOnBatchHeaderPageOnly_CheckBox = nullptr;
    QComboBox* SpellingDictionary_ComboBox = nullptr;

    // ---- Output (further) --------------------------------------------------------------------
    QLineEdit* ZDXFieldPrefixCharacters_TextBox = nullptr;
    QLineEdit* ZDXFieldSuffixCharacters_TextBox = nullptr;
    QList<QComboBox*> Zone_ComboBox; // the field tokens for the prefix and the suffix
    QLineEdit* ZDXReplaceFieldOutputStringFrom_TextBox = nullptr;
    QLineEdit* ZDXReplaceFieldOutputStringTo_TextBox = nullptr;
    QComboBox* OutputFieldFormat_ComboBox = nullptr;
    QCheckBox* UseFieldAsFilename_CheckBox = nullptr;
    QCheckBox* UseFieldAsSubDirectoryName_CheckBox = nullptr;
    QLineEdit* TruncateDirectoryNameAfter_TextBox = nullptr;
    SubDirectoryRangeList* SubDirectoryRanges = nullptr;
    QCheckBox* UseFieldAsPageNumberOffset_CheckBox = nullptr;
    QCheckBox* UseFieldAsRoutingText_CheckBox = nullptr;
    QCheckBox* UseFieldinPDFKeyword_CheckBox = nullptr;
    QCheckBox* UseFieldinPDFBookmark_Checkbox = nullptr;

    // ---- Document-management tabs ----------------------------------------------------------
    QCheckBox* ZDXBrowseExplorerFolder_CheckBox = nullptr;
    QCheckBox* ZDXBrowseDocushareFolder_CheckBox = nullptr;
    QCheckBox* ZDXAppendDocushareFile_CheckBox = nullptr;
    QCheckBox* ZDXPrependDocushareFile_CheckBox = nullptr;
    QCheckBox* ZDXReplaceDocushareFile_CheckBox = nullptr;
    QCheckBox* ZDXCreateDocushareFolder_CheckBox = nullptr;
    QList<QCheckBox*> DocuShareBoxes; // the five file and folder boxes
    QList<QRadioButton*> optObjectiveBrowseButtonType;
    QLineEdit* ObjectiveParentFolder_TextBox = nullptr;
    QLineEdit* ObjectiveWorkflowObjectTypes_Textbox = nullptr;
    QList<QRadioButton*> optTRIMBrowseButtonType;
    QLineEdit* TRIMLookupSetName_TextBox = nullptr;
    QLineEdit* TRIMCOMAddin_Textbox = nullptr; // neither loaded nor stored
    QList<QRadioButton*> optWorkSite8XBrowseButtonType;
    QLineEdit* WorkSite8XCustomAttribute_TextBox = nullptr;
    QLineEdit* WorkSite8XParentCustomAttribute_TextBox = nullptr;

    // The data type chosen for the loaded field.
    bool mbIsDate = false;
    bool mbIsNumeric = false;
    bool mbIsList = false;

private:
    ZDX_Field_Class* CurrentField() const;
    ZDX_Class* currentZDX() const;
    int32_t currentIndex() const;
    void navigate(int32_t index);
    void enableNavigation();
    // The Test tab, its reading and the field-area buttons (ZDX_Field_Form_Test.cpp).
    void buildTestTab();
    void enableTest();
    // The Test tab's page: page pageNumber of file into picImage ("" empties it).
    void showTestPage(const QString& file, int32_t pageNumber);
    // The results of a test emptied and the zone images hidden.
    void clearTestResults();
    // The four recognition boxes: barcode, OCR, OMR, ICR/OCR.
    QList<QCheckBox*> readerBoxes() const;
    [[nodiscard]] bool testReaderChecked();
    QWidget* m_testTab = nullptr;
    QString m_testImageFile; // the file and page picImage shows
    int32_t m_testImagePage = 1;
    int32_t m_testFieldIndex = -2; // the field the Test tab last showed
    bool m_rulerMode = false;

    // ZDX_Field_Form_Tabs.cpp
    void buildTabs();
    QWidget* buildFormatTab();
    QWidget* buildValueTab();
    QWidget* buildZoneTab();
    QWidget* buildBCRTab();
    QWidget* buildRecognitionTab();
    QWidget* buildMeridioTab();
    QWidget* buildProcessingTab();
    QWidget* buildOutputTab();
    QWidget* buildDocuShareTab();
    struct BrowseTypeBox
    {
        QLineEdit** box;
        const char* name;
        QString caption;
    };
    QWidget* buildBrowseTypeTab(const QString& title, const QString& optionsName, const QStringList& captions,
                                QList<QRadioButton*>& options, const QList<BrowseTypeBox>& boxes);
    QWidget* buildObjectiveTab();
    QWidget* buildTRIMTab();
    QWidget* buildWorkSiteTab();
    void fillFixedLists();
    // A row of a form layout whose label the enabling rules switch with the box.
    void addLabelledRow(QFormLayout* form, const QString& caption, QWidget* box);
    // Enables a control and the label of its row.
    void enableWithLabel(QWidget* control, bool on);

    // ZDX_Field_Form.cpp: the control-to-property table, in load order.
    QList<SettingsControlBinding> fieldBindings();

    // ZDX_Field_Form_Rules.cpp
    void connectRules();
    void installKeyFilters();
    // The data-type rule (option index i).
    void optZoneType_Click(int i);
    void applyICRState();
    void applyOMRState();
    void applyBCRState();
    void applyOCRState();
    void applyOutputState();
    void applyLocationState(bool fromClick);
    void applyBrowseTypeState();
    void applyStateRules();
    void BrowseDependentRule();
    void FillPreviousZoneComboBoxes();
    void fillBlankFieldList();
    void fillFieldTokenLists();
    void setTabVisibility();
    void Rule_SSTab_Click(int tab);
    void Form_Load();
    QStringList fieldNamesBefore() const;

    ZDX_Form* m_admin;
    QList<SettingsControlBinding> m_bindings;  // load order
    QList<SettingsControlBinding> m_saveOrder; // the same bindings in save order
    QHash<QWidget*, QLabel*> m_rowLabels;
    bool m_loading = false;
    bool m_positionSaved = false;
};
