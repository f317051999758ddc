// The field rule editor opened as the ZDX Admin window opens it (the field at the window's
// CurrentIndex, shown modally): every rule round-trips through OK, Apply and a fresh start;
// Cancel and a refused save leave the field as it was; the save checks, the enabling rules,
// the key filters and the data-type rule as tables; the field defaults; the tabs shown for
// the document-management system.

#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/Text.h"
#include "zdx/designer/Discover_Form.h"
#include "zdx/designer/FieldRuleRules.h"
#include "zdx/designer/FieldValueList.h"
#include "zdx/designer/SubDirectoryRangeList.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Field_Form.h"
#include "zdx/designer/ZDX_Form.h"
#include "zdx/designer/ZDX_ODBC_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

using FieldKeys = ZDX_Field_Class;
using FieldRulesAct = std::function<void(ZDX_Field_Form&)>;

// Shared fixture. It puts three named fields into the current ZDX and installs a modal hook, so an
// editor opened by ShowDialog is driven by a callback and never waits for a user. Whatever a test
// does to the form therefore happens inside that callback, while the form still exists; afterwards
// only the field objects and the recorded message boxes are left to look at.
class FieldRulesTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        // The base class must run first, because root is used further down to reach the current
        // ZDX. The null check that follows is an ASSERT, since the lines after it dereference the
        // pointer.
        CaptureSettingsTest::SetUp();
        // setModalHook hands back the hook that was installed before, and TearDown needs it to
        // restore the earlier state. The value this lambda returns stands in for the result of the
        // modal window. The lambda captures this, so it must not stay installed after the fixture
        // is gone.
        previous = MsgBoxTesting::setModalHook([this](QWidget& window) {
            if (auto* rules = qobject_cast<ZDX_Field_Form*>(&window)) {
                // onRules is set only while open() is running, so the check covers an editor shown
                // at another moment. The result is read after the callback: Accepted if it pressed
                // OK and the save went through, 0 if the window was cancelled or left open.
                if (onRules) onRules(*rules);
                return rules->result();
            }
            // The two child dialogs are counted but not operated. They get Rejected like any other
            // window, so a test can prove that a button opens its dialog without having to fill it
            // in.
            if (qobject_cast<ZDX_ODBC_Form*>(&window)) ++odbcDialogs;
            if (qobject_cast<Discover_Form*>(&window)) ++discoverDialogs;
            return int(QDialog::Rejected);
        });
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
        // Three fields give indexes 0 to 2: one with no predecessor, one with neighbours on both
        // sides and one with two earlier fields. The lists in the editor show them by number from
        // 1, so index 0 appears as "1. First".
        zdx->Fields().Resize(3);
        const QStringList names{q("First"), q("Second"), q("Third")};
        for (int i = 0; i < 3; ++i)
            zdx->Fields().item_index(i)->setName(names[i]);
    }
    void TearDown() override
    {
        // The hook goes first, because it points into this fixture. The designer globals are
        // process-wide and some tests change them; without the reset, a drawing mode set by one
        // test would alter which buttons and save checks the next one meets.
        MsgBoxTesting::setModalHook(previous);
        ZDXDesigner() = ZDXDesignerGlobals{};
        CaptureSettingsTest::TearDown();
    }

    // The Admin window's way in: CurrentIndex set, the editor shown modally.
    void open(ZDX_Form& admin, int index, const FieldRulesAct& act)
    {
        // The index has to be set before the editor is built, since it decides which field is
        // edited. A value of -1 opens the field defaults in place of a field.
        admin.setCurrentIndex(index);
        // The callback is installed just before the window is shown and removed right after it
        // returns. Callbacks capture local variables of the test by reference, so one left behind
        // could run after those variables are gone.
        onRules = act;
        ZDX_Field_Form rules(&admin, &admin);
        rules.ShowDialog();
        onRules = nullptr;
        // The Admin window shows the field grid again from the fields.
        admin.ResetZoneGrid();
    }
    // Variant for tests that do not look at the Admin window itself. The window is created for
    // this one call and destroyed on return without Apply: what OK wrote is in the field objects
    // in memory, but has not been applied to the settings file.
    void open(int index, const FieldRulesAct& act)
    {
        ZDX_Form admin;
        open(admin, index, act);
    }

    // The settings file read again by a new root settings object.
    void freshStart()
    {
        // The file name is copied out before root is destroyed. The installed settings pointer is
        // cleared before root.reset() so that it never points at a dead object, and the profile
        // cache is dropped so that Load reads what is really on disk and not values remembered
        // from the earlier object.
        const QString file = root->MainStore().FileName();
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(file);
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
        // The old zdx pointer died with the old root, and so did any field reference taken from
        // it, so both must be fetched again after this call. The ASSERTs here leave only this
        // helper; a caller has to test HasFatalFailure() before it goes on.
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
    }

    // A negative index gives the field defaults, matching the index that open() accepts. The
    // reference points into the current settings tree and must not be kept across freshStart().
    ZDX_Field_Class& field(int index)
    {
        return index < 0 ? zdx->FieldDefaults() : *zdx->Fields().item_index(index);
    }

    // Every stored value of a field.
    static QList<QVariant> snapshot(ZDX_Field_Class& f)
    {
        // Walks the property keys from 0 to the last one the field's kind lists and collects the
        // values in that order. Comparing two such lists catches a change in a property the test
        // never thought of, which checking single getters would miss.
        QList<QVariant> out;
        for (int key = 0; key < int(f.kind().keys().size()); ++key)
            out << f.value(key);
        return out;
    }

    template <typename T> static T* find(ZDX_Field_Form& r, const char* name)
    {
        T* w = r.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Constructed with Yes as the answer and shared by the whole test. Its records pile up over
    // several open() calls, so tests that need the messages of one step remember the count
    // beforehand and take the rest with mid().
    MsgBoxRecorder boxes{MsgBoxResult::Yes};
    ModalHook previous;
    FieldRulesAct onRules;
    int odbcDialogs = 0;
    int discoverDialogs = 0;
    // Borrowed from root, not owned. It is refreshed by freshStart(), so use this member and do
    // not hold a copy of the pointer.
    ZDX_Class* zdx = nullptr;
};

// ---- Every rule round-trips --------------------------------------------------------------

// One control set by the operator and the property it is stored in. A check box or option
// is set to input; a text box or editable list takes input as text; a list selects the item
// of that text. shown is what the box shows after a fresh start (input when unset).
struct FieldRulesRoundTripRow
{
    // The Qt object name of the control, looked up with findChild. Members of a control group
    // carry their index at the end, as in "Colour_Red_Textbox_0".
    const char* control;
    QVariant input;
    int key;
    // The value as the property holds it, which may differ in type and content from what was
    // typed. The text "2" for the minimum length is stored as the number 2, and the prefix
    // "<<First>>-" is stored as "<<F1>>-".
    QVariant stored;
    // Left invalid when the box shows the input again. It is given where saving changes the text:
    // " Invoice " is typed with blanks around it and comes back as "Invoice".
    QVariant shown = QVariant();
};

// Finds out the kind of control by casting and sets it the way that kind needs. Text is put in
// with setText, which sends no key events and so does not pass the key filters; those have a test
// of their own.
void fieldRulesApplyRow(ZDX_Field_Form& r, const FieldRulesRoundTripRow& row)
{
    QWidget* w = r.findChild<QWidget*>(QLatin1String(row.control));
    ASSERT_NE(w, nullptr) << row.control;
    // An option is clicked rather than set, so that the rules behind a click run as well. Qt
    // ignores click() on a disabled button, so an earlier row must not have disabled the option.
    if (auto* option = qobject_cast<QRadioButton*>(w))
        option->click();
    else if (auto* box = qobject_cast<QCheckBox*>(w))
        box->setChecked(row.input.toBool());
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(row.input.toString());
    else if (auto* list = qobject_cast<QComboBox*>(w)) {
        // A list only accepts a text it already contains. The ASSERT ends this function alone, and
        // the caller then carries on with the next row, so one missing entry does not hide the
        // results of the others.
        const int at = list->findText(row.input.toString());
        ASSERT_GE(at, 0) << row.control << " has no " << row.input.toString().toStdString();
        list->setCurrentIndex(at);
        // Changing the index from code does not make Qt emit textActivated; only a choice by the
        // user does. The signal is sent by hand so that the rules attached to choosing an entry
        // run too.
        Q_EMIT list->textActivated(list->currentText());
    }
}

// The reading counterpart of fieldRulesApplyRow, used on an editor opened after the settings were
// loaded again. An option is simply expected to be on, whatever the row holds as input; the other
// kinds are compared with the expected display.
void fieldRulesExpectShown(ZDX_Field_Form& r, const FieldRulesRoundTripRow& row)
{
    QWidget* w = r.findChild<QWidget*>(QLatin1String(row.control));
    ASSERT_NE(w, nullptr) << row.control;
    const QVariant shown = row.shown.isValid() ? row.shown : row.input;
    if (auto* option = qobject_cast<QRadioButton*>(w)) {
        EXPECT_TRUE(option->isChecked()) << row.control;
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        EXPECT_EQ(box->isChecked(), shown.toBool()) << row.control;
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        EXPECT_EQ(edit->text(), shown.toString()) << row.control;
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
        EXPECT_EQ(list->currentText(), shown.toString()) << row.control;
    }
}

// One field's worth of rows that can be set together and still be saved. Rules that shut each
// other out belong in different sets, otherwise OK would refuse or one row would undo another.
struct FieldRulesRoundTripSet
{
    // Becomes the last part of the test's name, so it may hold only letters and digits, as
    // GoogleTest requires of parameter names.
    const char* name;
    int fieldIndex;
    // Runs on the ZDX before the editor opens; leave it null when the set needs no preparation.
    std::function<void(ZDX_Class&)> before; // the ZDX as the set needs it
    QList<FieldRulesRoundTripRow> rows;
};

// Three sets, because some rules exclude others: a field with a document-management browse
// cannot read OMR, nor name a sub-folder.
QList<FieldRulesRoundTripSet> fieldRulesRoundTripSets()
{
    // Row order matters. The data type comes first, because choosing it resets formats, lengths
    // and ranges that later rows fill in. The first set uses index 2 because it picks "1. First"
    // and "2. Second", which are offered only to a later field. Rows can share a property: digits
    // and upper-case letters are both ticked before the save, so both expect the combined value 5.
    // Some lists store a number for a text, and location option 1 is stored as false.
    return {
        {"EverythingButBrowsing",
         2,
         nullptr,
         {
             {"optZoneType_1", true, FieldKeys::Key_IsNumeric, true},
             {"Field_Name_Textbox", q(" Invoice "), FieldKeys::Key_Name, q("Invoice"), q("Invoice")},
             {"Mandatory_Checkbox", true, FieldKeys::Key_IsMandatory, true},
             {"DisableDataEntry_Checkbox", true, FieldKeys::Key_DisableDataEntry, true},
             {"optCase_3", true, FieldKeys::Key_IndexCase, 3},
             {"ZDXMinLength_TextBox", q("2"), FieldKeys::Key_MinLength, 2},
             {"ZDXMaxLength_TextBox", q("8"), FieldKeys::Key_MaxLength, 8},
             {"ZDXRangeFrom_TextBox", q("10"), FieldKeys::Key_RangeFrom, q("10")},
             {"ZDXRangeTo_TextBox", q("9999"), FieldKeys::Key_RangeTo, q("9999")},
             {"ZDXFillZeros_TextBox", q("3"), FieldKeys::Key_FillZeros, 3},
             {"ZDXFormat_ComboBox", q("999.99"), FieldKeys::Key_Format, q("999.99")},
             {"AcceptNonListEntry_CheckBox", true, FieldKeys::Key_AcceptNonListEntry, true},
             {"UpdateList_CheckBox", true, FieldKeys::Key_UpdateList, true},
             {"UseODBC_CheckBox", true, FieldKeys::Key_ZDXEnableODBCLookup, true},
             {"ZDXUseCurrentTime_CheckBox", true, FieldKeys::Key_UseCurrentTime, true},
             {"UseBrowseDialogDirectoryName_CheckBox", true, FieldKeys::Key_UseBrowseDialogDirectoryName,
              true},
             {"UseDoc2Barcode_Checkbox", true, FieldKeys::Key_UseDoc2Barcode, true},
             {"ZDXReusePreviousFieldValue_CheckBox", true, FieldKeys::Key_ZDXReusePreviousFieldValue, true},
             {"ZDXIncrementPreviousValueBy_TextBox", q("2"), FieldKeys::Key_ZDXIncrementPreviousValueBy, 2},
             {"GlobalVariables_ComboBox", q("4"), FieldKeys::Key_GlobalVariableNumber, 4},
             {"FieldSequenceNumber_TextBox", q("100"), FieldKeys::Key_FieldSequenceNumber, 100},
             {"IncrementSequenceAfterDoc_Checkbox", true, FieldKeys::Key_IncrementSequenceAfterDoc, true},
             {"IncrementSequenceAfterBatch_Checkbox", true, FieldKeys::Key_IncrementSequenceAfterBatch, true},
             {"PreviousFieldToCopy_ComboBox", q("2. Second"), FieldKeys::Key_PreviousValueField, 2},
             {"ZDXWindowTitle_TextBox", q("Invoice - Viewer"), FieldKeys::Key_ZDXWindowTitle,
              q("Invoice - Viewer")},
             {"PositionInFile_TextBox", q("//file/x"), FieldKeys::Key_StoredPositionInFile, q("//file/x")},
             {"SplitDelimiter_TextBox", q("/"), FieldKeys::Key_SplitDelimiter, q("/")},
             {"ExtractItem_TextBox", q("3"), FieldKeys::Key_ExtractItem, 3},
             {"MaskStartColumn1_TextBox", q("2"), FieldKeys::Key_MaskStartColumn1, 2},
             {"MaskEndColumn1_TextBox", q("9"), FieldKeys::Key_MaskEndColumn1, 9},
             {"ZDXKeepLeftOf_TextBox", q("-"), FieldKeys::Key_KeepLeftOf, q("-")},
             {"ZDXKeepRightOf_TextBox", q(":"), FieldKeys::Key_KeepRightOf, q(":")},
             {"IsBlank_CheckBox", false, FieldKeys::Key_IgnoreWhenFieldIsBlank, false},
             {"BlankField_ComboBox", q("1. First"), FieldKeys::Key_IgnoreBasedOnField, 1},
             {"ZDXHideFieldFromOperator_CheckBox", true, FieldKeys::Key_HideFieldFromOperator, true},
             {"Colour_Red_Textbox_0", q("10"), FieldKeys::Key_ColourRedStart, 10},
             {"Colour_Red_Textbox_1", q("20"), FieldKeys::Key_ColourRedEnd, 20},
             {"Colour_Red_Textbox_2", q("30"), FieldKeys::Key_ColourRedReplace, 30},
             {"Colour_Green_Textbox_0", q("40"), FieldKeys::Key_ColourGreenStart, 40},
             {"Colour_Green_Textbox_1", q("50"), FieldKeys::Key_ColourGreenEnd, 50},
             {"Colour_Green_Textbox_2", q("60"), FieldKeys::Key_ColourGreenReplace, 60},
             {"Colour_Blue_Textbox_0", q("70"), FieldKeys::Key_ColourBlueStart, 70},
             {"Colour_Blue_Textbox_1", q("80"), FieldKeys::Key_ColourBlueEnd, 80},
             {"Colour_Blue_Textbox_2", q("90"), FieldKeys::Key_ColourBlueReplace, 90},
             {"ResizeFieldHorizontally_TextBox", q("5"), FieldKeys::Key_ResizeZoneHorizontally, 5},
             {"ResizeFieldVertically_TextBox", q("6"), FieldKeys::Key_ResizeZoneVertically, 6},
             {"Negation_CheckBox", true, FieldKeys::Key_EnableZoneNegation, true},
             {"Deskew_CheckBox", true, FieldKeys::Key_EnableZoneDeskew, true},
             {"EnableFieldEnhancementThinner_CheckBox", true, FieldKeys::Key_EnableZoneEnhancementThinner,
              true},
             {"EnableFieldEnhancementThicker_CheckBox", true, FieldKeys::Key_EnableZoneEnhancementThicker,
              true},
             {"EnableFieldDespeckle_CheckBox", true, FieldKeys::Key_EnableZoneDespeckle, true},
             {"FieldDespecklePixels_TextBox", q("3"), FieldKeys::Key_ZoneDespecklePixels, 3},
             {"ZDXHideTemplateFieldFromOperator_CheckBox", true, FieldKeys::Key_HideZoneFromOperator, true},
             {"UseFieldAsImage_CheckBox", true, FieldKeys::Key_UseZoneAsImage, true},
             {"FieldImageOutputType_Combobox", q("PNG"), FieldKeys::Key_ZoneImageOutputType, q("PNG")},
             {"FieldImageFilename_ComboBox", q("2. Second"), FieldKeys::Key_ImageFilename, 2},
             {"ZDXFieldLeft_TextBox", q("11"), FieldKeys::Key_ZoneLeft, 11},
             {"ZDXFieldTop_TextBox", q("12"), FieldKeys::Key_ZoneTop, 12},
             {"ZDXFieldRight_TextBox", q("111"), FieldKeys::Key_ZoneRight, 111},
             {"ZDXFieldBottom_TextBox", q("112"), FieldKeys::Key_ZoneBottom, 112},
             {"ZDXFieldPageNumber_TextBox", q("2"), FieldKeys::Key_ZonePageNumber, 2},
             {"FieldLocatedRelativeToCorner_CheckBox", true, FieldKeys::Key_ZoneLocatedRelativeToCorner,
              true},
             {"Barcodes_ComboBox", q("CODE 128"), FieldKeys::Key_ZoneBarcodeType, q("CODE 128")},
             {"ReadBarcodeNumber_TextBox", q("2"), FieldKeys::Key_ReadBarcodeNumber, q("2")},
             {"BarcodeStartsWith_TextBox", q(" AB "), FieldKeys::Key_BarcodeStartsWith, q("AB"), q("AB")},
             {"BarcodeMinimumLength_Textbox", q("4"), FieldKeys::Key_BarcodeMinimumLength, 4},
             {"BarcodeMaximumLength_Textbox", q("12"), FieldKeys::Key_BarcodeMaximumLength, 12},
             {"UseBarcodeMask_CheckBox", true, FieldKeys::Key_UseBarcodeMask, true},
             {"MaskStartColumn_TextBox", q("3"), FieldKeys::Key_MaskStartColumn, 3},
             {"MaskEndColumn_TextBox", q("7"), FieldKeys::Key_MaskEndColumn, 7},
             {"RotateAutoBCR_CheckBox", true, FieldKeys::Key_RotateAutoBCR, true},
             {"ICRConfidenceThreshold_TextBox", q("80"), FieldKeys::Key_ICRConfidenceThreshold, 80},
             {"ICRMinimumCharacterHeight_Textbox", q("5"), FieldKeys::Key_ICRMinimumCharacterHeight, 5},
             {"ICRMaximumCharacterHeight_Textbox", q("150"), FieldKeys::Key_ICRMaximumCharacterHeight, 150},
             {"ICRCharSetTypeDigits_CheckBox", true, FieldKeys::Key_ICRZoneRecSet, 5},
             {"ICRCharSetTypeUCAlpha_CheckBox", true, FieldKeys::Key_ICRZoneRecSet, 5},
             {"ICROCRLanguage_ComboBox", q("German"), FieldKeys::Key_ICROCRLanguage, q("German")},
             {"EnableFieldRemoveLines_CheckBox", true, FieldKeys::Key_EnableZoneRemoveLines, true},
             {"FieldRemoveLineGteLenPixels_TextBox", q("70"), FieldKeys::Key_ZoneRemoveLineGteLenPixels, 70},
             {"FieldRemoveLineLteWidthPixels_TextBox", q("4"), FieldKeys::Key_ZoneRemoveLineLteWidthPixels,
              4},
             {"OCR_ComboBox", q("OmniPage 15 Office Edition"), FieldKeys::Key_OCREngine, 3},
             {"OCRConfidenceThreshold_TextBox", q("70"), FieldKeys::Key_OCRConfidenceThreshold, 70},
             {"UseDiscover_Checkbox", true, FieldKeys::Key_UseDiscover, true},
             {"UseFieldAsOMRZone_CheckBox", true, FieldKeys::Key_UseZoneAsOMRZone, true},
             {"UseTemplateLevelOMR_Defaults_Checkbox", true, FieldKeys::Key_UseFormLevelOMRZoneDefaults,
              true},
             {"FieldOMRAdjustedHeight_TextBox", q("30"), FieldKeys::Key_ZoneOMRAdjustedHeight, 30},
             {"FieldOMRAdjustedWidth_TextBox", q("35"), FieldKeys::Key_ZoneOMRAdjustedWidth, 35},
             {"FieldOMRBorderPercentage_TextBox", q("-4"), FieldKeys::Key_ZoneOMRBorderPercentage, -4},
             {"HitFillMinimumPercentage_TextBox", q("10"), FieldKeys::Key_HitFillMinimumPercentage, 10},
             {"HitFillMaximumPercentage_TextBox", q("90"), FieldKeys::Key_HitFillMaximumPercentage, 90},
             {"HitFillQuestionablePercentage_TextBox", q("3"), FieldKeys::Key_HitFillQuestionablePercentage,
              3},
             {"HitValue_TextBox", q("7"), FieldKeys::Key_HitValue, q("7")},
             {"MissValue_TextBox", q("3"), FieldKeys::Key_MissValue, q("3")},
             {"ZDXRemoveFieldInputCharacters_TextBox", q("$"), FieldKeys::Key_InputCharactersToRemove,
              q("$")},
             {"ZDXReplaceFieldInputStringFrom_TextBox", q("O"), FieldKeys::Key_ReplaceInputStringFrom,
              q("O")},
             {"ZDXReplaceFieldInputStringTo_TextBox", q("0"), FieldKeys::Key_ReplaceInputStringTo, q("0")},
             {"ZDXFieldInputValidationMask_TextBox", q("99-99"), FieldKeys::Key_InputValidationMask,
              q("99-99")},
             {"ZDXFieldToolTipMessage_TextBox", q("Type it"), FieldKeys::Key_TooltipMessage, q("Type it")},
             {"ZDXRowsInZone_TextBox", q("2"), FieldKeys::Key_ZDXRowsInZone, 2},
             {"AutoMoveToNextField_CheckBox", true, FieldKeys::Key_AutoMoveToNextField, true},
             {"UseODBCValidation_CheckBox", true, FieldKeys::Key_ZDXEnableODBCValidation, true},
             {"ZDXProcessFieldOnBatchHeaderPageOnly_CheckBox", true,
              FieldKeys::Key_ZDXProcessZoneOnBatchHeaderPageOnly, true},
             {"SpellingDictionary_ComboBox", q("English UK"), FieldKeys::Key_DictionaryName, q("English UK")},
             {"ZDXRemoveFieldCharacters_TextBox", q("-"), FieldKeys::Key_CharactersToRemove, q("-")},
             {"ZDXFieldPrefixCharacters_TextBox", q("<<First>>-"), FieldKeys::Key_PrefixCharacters,
              q("<<F1>>-")},
             {"ZDXFieldSuffixCharacters_TextBox", q("_end"), FieldKeys::Key_SuffixCharacters, q("_end")},
             {"ZDXReplaceFieldOutputStringFrom_TextBox", q("a"), FieldKeys::Key_ReplaceOutputStringFrom,
              q("a")},
             {"ZDXReplaceFieldOutputStringTo_TextBox", q("b"), FieldKeys::Key_ReplaceOutputStringTo, q("b")},
             {"OutputFieldFormat_ComboBox", q("99 99999999"), FieldKeys::Key_ZDXOutputFieldFormat,
              q("99 99999999")},
             {"UseFieldAsFilename_CheckBox", true, FieldKeys::Key_UseFieldAsFilename, true},
             {"TruncateDirectoryNameAfter_TextBox", q("8"), FieldKeys::Key_TruncateDirectoryNameAfter, 8},
             {"UseFieldAsPageNumberOffset_CheckBox", true, FieldKeys::Key_UseFieldAsPageNumberOffset, true},
             {"UseFieldAsRoutingText_CheckBox", true, FieldKeys::Key_UseFieldAsRoutingText, true},
             {"UseFieldinPDFKeyword_CheckBox", true, FieldKeys::Key_UseFieldinPDFKeyword, true},
             {"UseFieldinPDFBookmark_Checkbox", true, FieldKeys::Key_UseFieldinPDFBookmark, true},
             {"ZDXBrowseDocushareFolder_CheckBox", true, FieldKeys::Key_BrowseDocushareFolder, true},
         }},
        {"DocumentManagementBrowsing",
         1,
         nullptr,
         {
             {"optZoneType_2", true, FieldKeys::Key_IsDate, true},
             {"ZDXUseTodaysDate_CheckBox", true, FieldKeys::Key_UseTodaysDate, true},
             {"ZDXDateMask_TextBox", q("DD/MM/YYYY"), FieldKeys::Key_DateMask, q("DD/MM/YYYY")},
             {"ZDXFormat_ComboBox", q("DD/MM/YYYY"), FieldKeys::Key_Format, q("DD/MM/YYYY")},
             {"ZDXMaxLength_TextBox", q("10"), FieldKeys::Key_MaxLength, 10},
             {"UseFieldAsBCRZone_CheckBox", true, FieldKeys::Key_UseZoneAsBCRZone, true},
             {"BarcodeLocatedAnywhere_CheckBox", true, FieldKeys::Key_BarcodeLocatedAnywhere, true},
             {"optZoneCoordinates_1", true, FieldKeys::Key_ZoneCoordinates, false},
             {"EnableFieldRemoveCombs_CheckBox", true, FieldKeys::Key_EnableZoneRemoveCombs, true},
             {"AutoSubmitDocument_CheckBox", true, FieldKeys::Key_AutoSubmitDocument, true},
             {"MeridioBrowseType_OptionButton_3", true, FieldKeys::Key_MeridioBrowseType, 3},
             {"optTRIMBrowseButtonType_6", true, FieldKeys::Key_TRIMBrowseButtonType, 6},
             {"TRIMLookupSetName_TextBox", q("Regions"), FieldKeys::Key_TRIMLookupSetName, q("Regions")},
             {"optObjectiveBrowseButtonType_4", true, FieldKeys::Key_ObjectiveBrowseButtonType, 4},
             {"ObjectiveParentFolder_TextBox", q("fA1"), FieldKeys::Key_ObjectiveParentFolder, q("fA1")},
             {"ObjectiveWorkflowObjectTypes_Textbox", q("qA,qB"), FieldKeys::Key_ObjectiveWorkflowObjectTypes,
              q("qA,qB")},
             {"optWorkSite8XBrowseButtonType_2", true, FieldKeys::Key_WorkSite8XBrowseButtonType, 2},
             {"WorkSite8XCustomAttribute_TextBox", q("12"), FieldKeys::Key_WorkSite8XCustomAttribute,
              q("12")},
             {"WorkSite8XParentCustomAttribute_TextBox", q("7"),
              FieldKeys::Key_WorkSite8XParentCustomAttribute, q("7")},
             {"ZDXAppendDocushareFile_CheckBox", true, FieldKeys::Key_AppendDocushareFile, true},
             {"ZDXPrependDocushareFile_CheckBox", true, FieldKeys::Key_PrependDocushareFile, true},
             {"ZDXReplaceDocushareFile_CheckBox", true, FieldKeys::Key_ReplaceDocushareFile, true},
             {"ZDXCreateDocushareFolder_CheckBox", true, FieldKeys::Key_CreateDocushareFolder, true},
             {"ZDXBrowseExplorerFolder_CheckBox", true, FieldKeys::Key_BrowseExplorerFolder, true},
         }},
        {"SubFolderAndLookups",
         0,
         nullptr,
         {
             {"optZoneType_1", true, FieldKeys::Key_IsNumeric, true},
             {"UseFieldAsSubDirectoryName_CheckBox", true, FieldKeys::Key_UseFieldAsSubdirectoryName, true},
             {"QAS_Lookup_CheckBox", true, FieldKeys::Key_QAS_BrowseType, 1},
             {"UseFieldAsICRZone_CheckBox", true, FieldKeys::Key_UseZoneAsICRZone, true},
             {"ICRCharSetTypeAll_CheckBox", true, FieldKeys::Key_ICRZoneRecSet, 64},
             {"optICROCRType_1", true, FieldKeys::Key_ICROCRType, 1},
         }},
    };
}

// The parameter is a position in the list returned by fieldRulesRoundTripSets(), so each set runs
// as a separate test on a freshly built fixture.
class FieldRulesRoundTrip : public FieldRulesTest, public ::testing::WithParamInterface<int>
{
};

// Follows the values through the whole chain: controls, OK into the field, Apply into the file, a
// new settings object read from that file, and a second editor showing it. Checking the stored
// value and the display separately tells a wrong save from a wrong load.
TEST_P(FieldRulesRoundTrip, EveryRuleIsStoredAndAFreshStartShowsIt)
{
    const FieldRulesRoundTripSet set = fieldRulesRoundTripSets()[GetParam()];
    if (set.before) set.before(*zdx);
    {
        // The inner block ends the Admin window before freshStart() destroys the settings it was
        // opened on.
        ZDX_Form admin;
        open(admin, set.fieldIndex, [&](ZDX_Field_Form& r) {
            for (const FieldRulesRoundTripRow& row : set.rows)
                fieldRulesApplyRow(r, row);
            // These controls are lists with several entries and do not fit the
            // one-control-one-value form of the rows, so they are handled by hand for the first
            // set only.
            if (set.fieldIndex == 2) {
                // The value list, sorted, and a sub-folder range.
                r.ValueList->cmbList[0]->addItems({q("pear"), q("apple")});
                // The entries go in as pear, apple. With sorting on, the field's default is
                // expected as "apple;pear", which shows both the sorting and the semicolon that
                // joins the entries.
                r.SortList_CheckBox->setChecked(true);
                r.SubDirectoryRanges->lstSubDirectoryRange->addItem(q("1000-1999"));
            }
            r.OK_Button->click();
            // If the save was refused, the prompts shown so far are printed with the failure, so
            // the log names the check that stopped it.
            EXPECT_EQ(r.result(), int(QDialog::Accepted)) << boxes.prompts().join(u'|').toStdString();
        });
        // OK only updates the field in memory. Without Apply the file would keep its old content
        // and the fresh start below would show none of the changes.
        admin.Apply_Button->click();
    }
    freshStart();
    // A failed ASSERT inside freshStart() returns only from that function. Going on would use a
    // ZDX pointer that may be null or belong to the destroyed settings.
    if (HasFatalFailure()) return;
    // Fetched only now, after the reload, so it refers to the field read from the file and not to
    // the object the editor wrote.
    ZDX_Field_Class& f = field(set.fieldIndex);
    for (const FieldRulesRoundTripRow& row : set.rows)
        EXPECT_EQ(f.value(row.key), row.stored) << row.control;
    if (set.fieldIndex == 2) {
        EXPECT_TRUE(f.SortList());
        EXPECT_EQ(f.Default(), q("apple;pear"));
        EXPECT_EQ(f.SubDirectoryRange(), q("1000-1999"));
    }
    // The second editor is only looked at; no button is pressed, so nothing is saved here.
    open(set.fieldIndex, [&](ZDX_Field_Form& r) {
        for (const FieldRulesRoundTripRow& row : set.rows)
            fieldRulesExpectShown(r, row);
        if (set.fieldIndex == 2) {
            EXPECT_EQ(r.ValueList->Value(), q("apple;pear"));
            ASSERT_EQ(r.SubDirectoryRanges->lstSubDirectoryRange->count(), 1);
        }
    });
}

// Range leaves out its end, so 0 to 3 gives the parameters 0, 1 and 2. Raise the end when a set is
// added, or the new one is never run.
INSTANTIATE_TEST_SUITE_P(Sets, FieldRulesRoundTrip, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(fieldRulesRoundTripSets()[info.param].name);
                         });

// ---- Cancel and the close box --------------------------------------------------------------

TEST_F(FieldRulesTest, CancelAndTheCloseBoxLeaveTheFieldAsItWas)
{
    // Taken once before both rounds. The second round starts from whatever the first left behind,
    // so a leak through either way of closing shows up in the single comparison at the end.
    const QList<QVariant> before = snapshot(field(1));
    for (bool closeBox : {false, true})
        open(1, [&](ZDX_Field_Form& r) {
            // The edits are spread over several kinds of control: an option, a text box, a check
            // box, one of a group of boxes and the value list. Any of them writing straight to the
            // field would break the comparison.
            r.optZoneType[2]->click(); // the data type too is only written by a save
            r.Field_Name_Textbox->setText(q("Changed"));
            r.UseFieldAsOCRZone_CheckBox->setChecked(true);
            r.Colour_Red_Textbox[0]->setText(q("12"));
            r.ValueList->cmbList[0]->addItem(q("x"));
            // reject() is what Qt's QDialog runs when its window is closed, so it stands for the
            // close box here.
            if (closeBox)
                r.reject();
            else
                r.Cancel_Button->click();
        });
    EXPECT_EQ(snapshot(field(1)), before);
    EXPECT_FALSE(field(1).IsDate());
}

// A control character or a line break pasted into a box or a value list of the rule editor:
// OK refuses, naming the box, and takes nothing into the field; the other edits stay on
// screen. What the Test tab read from a page is no setting and does not stop OK.
TEST_F(FieldRulesTest, TextTheSettingsFileCannotHoldIsRefusedAtOk)
{
    // Each case differs in where the bad text sits. The last one is the counter-example: the same
    // kind of text in a box that is not a setting must let the save through.
    const struct
    {
        const char* what;
        std::function<void(ZDX_Field_Form&)> paste;
        bool refused;
    } cases[] = {
        {"control character in the name",
         [](ZDX_Field_Form& r) { r.Field_Name_Textbox->setText(q("Na\x07me")); }, true},
        {"line break in the window title",
         [](ZDX_Field_Form& r) { r.ZDXWindowTitle_TextBox->setText(q("a\nb")); }, true},
        {"control character in a list entry",
         [](ZDX_Field_Form& r) { r.ValueList->cmbList[0]->addItem(q("one\x01two")); }, true},
        {"line break in a recognised test value",
         [](ZDX_Field_Form& r) { r.Field_Value_TextBox->setText(q("read\r\nfrom the page")); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again for each case and not once before the loop, because the accepted case really
        // does write to the field.
        const QList<QVariant> before = snapshot(field(1));
        const qsizetype shown = boxes.prompts().size();
        QStringList said;
        bool accepted = false;
        open(1, [&](ZDX_Field_Form& r) {
            // A valid edit made next to the bad text. After a refusal it must still be in its box,
            // and it must not have reached the field, which the snapshot comparison checks.
            r.Colour_Red_Textbox[0]->setText(q("12"));
            c.paste(r);
            r.OK_Button->click();
            // Only the messages added since the count was taken. Prompts and result are copied to
            // outer variables because the form is destroyed when open() returns.
            said = boxes.prompts().mid(shown);
            accepted = r.result() == int(QDialog::Accepted);
            if (!accepted) {
                EXPECT_EQ(r.Colour_Red_Textbox[0]->text(), q("12")) << "the other edit stays on screen";
                // A refused OK leaves the window open, so it is closed here by Cancel, which
                // writes nothing.
                r.Cancel_Button->click();
            }
        });
        if (c.refused) {
            ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
            // Only the fixed parts of the message are compared, as the words between them name the
            // box and differ from case to case.
            EXPECT_TRUE(said[0].startsWith(q("The text in "))) << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(q("cannot be saved"))) << said[0].toStdString();
            EXPECT_FALSE(accepted);
            EXPECT_EQ(snapshot(field(1)), before) << "nothing taken into the field";
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
            EXPECT_TRUE(accepted);
        }
    }
}

// ---- Save checks -----------------------------------------------------------------------------

struct FieldRulesSaveCheckRow
{
    const char* name;
    FieldRulesAct setup;
    // The prompts expected, complete and in the order shown. One press of OK may show more than
    // one.
    QStringList messages;
    int icon;
    // The tab that must be in front after the refusal, counted from 0. With -1 the message belongs
    // to no single tab and the one in front must not change.
    int tab;
    // Object name of the box that gets the focus, or null where the focus is not checked.
    const char* focus;
};

// Every row presses OK on an input that must be refused, then compares messages, icon, tab, focus
// and the stored field. Rows with two faults at once pin down the order of the checks.
TEST_F(FieldRulesTest, SaveChecksRunInOrderShowTheirMessagesAndWriteNothing)
{
    const int warning = MsgBoxStyle::Exclamation;
    const QString subFolder =
        q("'Use Sub Directory Browsing' may not be selected with EDRMS browsing! Please "
          "disable one of these selections");
    const QString odbc =
        q("'Populate List Using ODBC' may not be selected with EDRMS browsing! Please disable "
          "one of these selections");
    const QList<FieldRulesSaveCheckRow> rows = {
        {"blank name",
         [](ZDX_Field_Form& r) { r.Field_Name_Textbox->setText(q("  ")); },
         {q("'Field Name' must not be blank!")},
         warning,
         0,
         "Field_Name_Textbox"},
        {"blank name before blank length",
         [](ZDX_Field_Form& r) {
             // Two faults together: name and minimum length are both empty. Only the name is
             // reported, so the name check comes first and ends the save.
             r.Field_Name_Textbox->clear();
             r.ZDXMinLength_TextBox->clear();
         },
         {q("'Field Name' must not be blank!")},
         warning,
         0,
         "Field_Name_Textbox"},
        {"sub folder with TRIM browsing",
         [](ZDX_Field_Form& r) {
             // Sub-folder use and a TRIM browse exclude each other. The fault lies in the
             // combination and not in one box, so the row expects the tab to stay where it was.
             r.UseFieldAsSubDirectoryName_CheckBox->setChecked(true);
             r.optTRIMBrowseButtonType[1]->click();
         },
         {subFolder},
         warning,
         -1,
         nullptr},
        {"ODBC user search with Objective browsing",
         [](ZDX_Field_Form& r) {
             r.UseODBC_CheckBox->setChecked(true);
             r.optObjectiveBrowseButtonType[2]->click();
         },
         {odbc},
         warning,
         -1,
         nullptr},
        {"sub folder with a DocuShare file",
         [](ZDX_Field_Form& r) {
             r.UseFieldAsSubDirectoryName_CheckBox->setChecked(true);
             r.ZDXAppendDocushareFile_CheckBox->setChecked(true);
         },
         {subFolder},
         warning,
         -1,
         nullptr},
        {"minimum blank",
         [](ZDX_Field_Form& r) { r.ZDXMinLength_TextBox->clear(); },
         {q("Minimum Length must not be blank!")},
         warning,
         0,
         "ZDXMinLength_TextBox"},
        {"maximum blank",
         [](ZDX_Field_Form& r) { r.ZDXMaxLength_TextBox->clear(); },
         {q("Maximum Length must not be blank!")},
         warning,
         0,
         "ZDXMaxLength_TextBox"},
        {"minimum over maximum",
         [](ZDX_Field_Form& r) {
             // A minimum of 5 against a maximum of 3. The focus goes to the maximum, although
             // either box could be corrected.
             r.ZDXMinLength_TextBox->setText(q("5"));
             r.ZDXMaxLength_TextBox->setText(q("3"));
         },
         {q("Minimum length cannot exceed maximum length!")},
         warning,
         0,
         "ZDXMaxLength_TextBox"},
        {"maximum 0",
         [](ZDX_Field_Form& r) {
             // The minimum is set to 0 too. With a larger minimum, the check for minimum over
             // maximum would apply to this input as well; 0 is not greater than 0, so the message
             // about a maximum of 0 is reached.
             r.ZDXMinLength_TextBox->setText(q("0"));
             r.ZDXMaxLength_TextBox->setText(q("0"));
         },
         {q("Maximum length must be > 0!")},
         warning,
         0,
         "ZDXMaxLength_TextBox"},
        {"one range value with minimum 1",
         [](ZDX_Field_Form& r) {
             // The type is chosen before the other boxes are filled, because a change of type
             // resets lengths and ranges. From holds "1" and To is empty: first the missing value
             // is reported, then the empty text with its length of 0 falls below the minimum of 1,
             // so two messages appear.
             r.optZoneType[1]->click();
             r.ZDXMinLength_TextBox->setText(q("1"));
             r.ZDXRangeFrom_TextBox->setText(q("1"));
         },
         {q("Both range values must be specified!"),
          q("A range value is less than the minimum allowed length!")},
         warning,
         0,
         "ZDXRangeTo_TextBox"},
        {"one range value with minimum 0",
         [](ZDX_Field_Form& r) {
             // The same fault with a minimum of 0. The empty From value has length 0, which is not
             // below 0, so only one message appears. The focus goes to the empty box, here From.
             r.optZoneType[1]->click();
             r.ZDXMinLength_TextBox->setText(q("0"));
             r.ZDXRangeTo_TextBox->setText(q("5"));
         },
         {q("Both range values must be specified!")},
         warning,
         0,
         "ZDXRangeFrom_TextBox"},
        {"range shorter than the minimum",
         [](ZDX_Field_Form& r) {
             // Ranges are measured by their number of characters, not by their value. "12" has two
             // and fails a minimum of 3, while "345" just meets it. The focus is expected on To
             // although From is the short one.
             r.optZoneType[1]->click();
             r.ZDXMinLength_TextBox->setText(q("3"));
             r.ZDXRangeFrom_TextBox->setText(q("12"));
             r.ZDXRangeTo_TextBox->setText(q("345"));
         },
         {q("A range value is less than the minimum allowed length!")},
         warning,
         0,
         "ZDXRangeTo_TextBox"},
        {"range longer than the maximum",
         [](ZDX_Field_Form& r) {
             // "345" has three characters against a maximum of 2, while "12" fits exactly. One
             // value that is too long is enough for a refusal.
             r.optZoneType[1]->click();
             r.ZDXMaxLength_TextBox->setText(q("2"));
             r.ZDXRangeFrom_TextBox->setText(q("12"));
             r.ZDXRangeTo_TextBox->setText(q("345"));
         },
         {q("A range value is greater than the maximum allowed length!")},
         warning,
         0,
         "ZDXRangeTo_TextBox"},
        {"prefix with a backslash in the file name",
         [](ZDX_Field_Form& r) {
             // The backslash is refused only together with the option that puts the field into the
             // file name, so the row has to tick that option as well.
             r.UseFieldAsFilename_CheckBox->setChecked(true);
             r.ZDXFieldPrefixCharacters_TextBox->setText(q("a\\"));
         },
         {q("The field prefix cannot contain \\ when used in conjunction with the\r\n'Use field output value "
            "in "
            "output fileName' option!")},
         warning,
         8,
         "ZDXFieldPrefixCharacters_TextBox"},
        {"suffix with a backslash in the file name",
         [](ZDX_Field_Form& r) {
             // The suffix has its own message. Prompts are compared whole, including the line
             // break and the capital in "In", which the prefix message writes small.
             r.UseFieldAsFilename_CheckBox->setChecked(true);
             r.ZDXFieldSuffixCharacters_TextBox->setText(q("\\b"));
         },
         {q("The field suffix cannot contain \\ when used in conjunction with the\r\n'Use field output value "
            "In "
            "output fileName' option!")},
         warning,
         8,
         "ZDXFieldSuffixCharacters_TextBox"},
        {"OMR hit value not numeric",
         [](ZDX_Field_Form& r) {
             // The hit value must be a number only because the field is numeric, so the type is
             // set first. This check uses the critical icon where the earlier rows expect the
             // warning one.
             r.optZoneType[1]->click();
             r.UseFieldAsOMRZone_CheckBox->setChecked(true);
             r.HitValue_TextBox->setText(q("Y"));
         },
         {q("The OMR Hit Value should be a numeric value!")},
         MsgBoxStyle::Critical,
         4,
         "HitValue_TextBox"},
        {"OMR miss value not numeric",
         [](ZDX_Field_Form& r) {
             r.optZoneType[1]->click();
             r.UseFieldAsOMRZone_CheckBox->setChecked(true);
             r.MissValue_TextBox->setText(q("N"));
         },
         {q("The OMR Miss Value should be a numeric value!")},
         MsgBoxStyle::Critical,
         4,
         "MissValue_TextBox"},
    };
    // Set before the snapshot, so that it counts as part of the starting state and not as a
    // change. It prepares the field for the row that combines ODBC with Objective browsing.
    field(1).setZDXRebuildODBCLookupList(5);
    const QList<QVariant> before = snapshot(field(1));
    for (const FieldRulesSaveCheckRow& row : rows) {
        SCOPED_TRACE(row.name);
        open(1, [&](ZDX_Field_Form& r) {
            // Tab 7 is none of the tabs the rows expect to be sent to (0, 4 and 8). A jump can
            // therefore be told from staying put.
            r.Rule_SSTab->setCurrentIndex(7);
            r.Colour_Blue_Textbox[2]->setText(q("9")); // a change that must not be written
            row.setup(r);
            const qsizetype shown = boxes.requests().size();
            r.OK_Button->click();
            // 0 is the result of a QDialog that has not been accepted. Seen straight after OK, it
            // shows that the save was refused.
            EXPECT_EQ(r.result(), 0) << "the window stays open";
            const QList<MsgBoxRequest> requests = boxes.requests().mid(shown);
            QStringList prompts;
            for (const MsgBoxRequest& request : requests) {
                prompts << request.prompt;
                // The style holds buttons and icon in one number. The mask keeps only the icon
                // bits, so the choice of buttons does not affect the comparison.
                EXPECT_EQ(request.style & 0x70, row.icon);
            }
            EXPECT_EQ(prompts, row.messages);
            EXPECT_EQ(r.Rule_SSTab->currentIndex(), row.tab < 0 ? 7 : row.tab);
            // focusWidget() of the form gives the child that last received the focus within it,
            // which works even when the window is not the active one.
            if (row.focus) {
                EXPECT_EQ(r.focusWidget() ? r.focusWidget()->objectName() : QString(),
                          QLatin1String(row.focus));
            }
            r.reject();
        });
        // Compared after each row, so the failing row is named by the trace. The blue colour value
        // changed above would show up here if the save had written anything before its last check.
        EXPECT_EQ(snapshot(field(1)), before) << "nothing written";
    }
}

// Here OK does not refuse odd numbers but replaces them. The test reads the corrected text from
// the boxes after OK and then the same values from the field.
TEST_F(FieldRulesTest, SaveRulesOfTheNumberBoxesAndHitValuesLongerThanTheMaximum)
{
    // An empty set cannot be produced by saving, because the save turns it into 64, so it is
    // written to the field directly.
    field(0).setICRZoneRecSet(0);
    open(0, [&](ZDX_Field_Form& r) {
        for (QCheckBox* box : r.ICRCharSets)
            EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(r.ICRCharSetTypeAll_CheckBox->isChecked()) << "a stored set of 0 ticks nothing";
        // What replaces a bad entry depends on the box. Some are cut to a limit, as 300 to 255 and
        // 45 to 30; others fall back to a fixed value, as 150 to 5 and 31 to 0. An empty box also
        // receives a value, such as 100 for the fill maximum.
        const struct
        {
            QLineEdit* box;
            QString typed;
            QString after;
        } rows[] = {{r.HitFillMinimumPercentage_TextBox, q("150"), q("5")},
                    {r.HitFillMaximumPercentage_TextBox, q(""), q("100")},
                    {r.HitFillQuestionablePercentage_TextBox, q("101"), q("1")},
                    {r.Colour_Green_Textbox[1], q("300"), q("255")},
                    {r.WorkSite8XCustomAttribute_TextBox, q("45"), q("30")},
                    {r.WorkSite8XParentCustomAttribute_TextBox, q("31"), q("0")},
                    {r.ZDXFillZeros_TextBox, q(""), q("0")},
                    {r.FieldDespecklePixels_TextBox, q(""), q("1")},
                    {r.SplitDelimiter_TextBox, q(""), q("\\")},
                    {r.ReadBarcodeNumber_TextBox, q(""), q("1")}};
        for (const auto& row : rows)
            row.box->setText(row.typed);
        // The maximum of 2 is shorter than both values below: "YES" has three characters and
        // "NOPE" four. The save raises the maximum to 4 instead of refusing.
        r.ZDXMaxLength_TextBox->setText(q("2"));
        r.HitValue_TextBox->setText(q("YES"));
        r.MissValue_TextBox->setText(q("NOPE"));
        r.ZDXRowsInZone_TextBox->setText(q("x")); // no whole number: stays as stored
        r.OK_Button->click();
        // The form still exists after a successful OK, because the callback is running inside
        // open(). The box pointers in the table are valid only until it returns.
        for (const auto& row : rows)
            EXPECT_EQ(row.box->text(), row.after) << row.box->objectName().toStdString();
    });
    ZDX_Field_Class& f = field(0);
    EXPECT_EQ(f.HitFillMinimumPercentage(), 5);
    EXPECT_EQ(f.HitFillMaximumPercentage(), 100);
    EXPECT_EQ(f.HitFillQuestionablePercentage(), 1);
    EXPECT_EQ(f.ColourGreenEnd(), 255);
    EXPECT_EQ(f.WorkSite8XCustomAttribute(), q("30"));
    EXPECT_EQ(f.WorkSite8XParentCustomAttribute(), q("0"));
    EXPECT_EQ(f.ZoneDespecklePixels(), 1);
    EXPECT_EQ(f.SplitDelimiter(), q("\\"));
    EXPECT_EQ(f.ICRZoneRecSet(), 64) << "no set ticked is stored as all";
    EXPECT_EQ(f.MaxLength(), 4) << "raised to the longest of hit and miss value";
    EXPECT_EQ(f.ZDXRowsInZone(), 0);
    open(0, [&](ZDX_Field_Form& r) {
        // The lower end of the same box: 0 becomes 1, just as 45 became 30 above. It needs a
        // second editor, since one box can hold only one test value per save.
        r.WorkSite8XCustomAttribute_TextBox->setText(q("0"));
        r.OK_Button->click();
    });
    EXPECT_EQ(field(0).WorkSite8XCustomAttribute(), q("1"));
}

// ---- Enabling rules ---------------------------------------------------------------------------

struct FieldRulesEnablingRow
{
    // Name for the failure trace. The four lists below hold object names, and a list left empty
    // means that nothing of that kind is checked for the row.
    const char* name;
    FieldRulesAct act;
    QStringList enabled;  // controls enabled afterwards
    QStringList disabled; // controls disabled afterwards
    QStringList checked;  // check boxes ticked afterwards
    // Check boxes that must be off afterwards, mostly ones the last click was expected to switch
    // off.
    QStringList unchecked;
};

TEST_F(FieldRulesTest, EnablingRulesFollowEachClick)
{
    // Builds an action that presses a button by its object name. A real click is used so that the
    // rules run as they would for the operator. A disabled button ignores it, so a row has to
    // enable a control before clicking it.
    const auto click = [](const char* name) {
        return [name](ZDX_Field_Form& r) { r.findChild<QAbstractButton*>(QLatin1String(name))->click(); };
    };
    // Joins two actions into one, run left to right. The actions are captured by value because the
    // ones passed in are temporaries. Nesting the calls makes longer chains, as in the row that
    // clicks digits and arithmetic before All.
    const auto both = [](FieldRulesAct a, FieldRulesAct b) {
        return [a, b](ZDX_Field_Form& r) {
            a(r);
            b(r);
        };
    };
    // In the rows on exclusive choices the last click wins: BCR followed by OCR leaves only OCR
    // on, and All followed by Digits drops All. The rows with an empty action check the state of
    // an untouched field, as a counterpart to the ones that switch the same controls on. A row
    // must name the exact object name of a control.
    const QList<FieldRulesEnablingRow> rows = {
        {"OCR",
         both(click("UseFieldAsBCRZone_CheckBox"), click("UseFieldAsOCRZone_CheckBox")),
         {q("OCR_ComboBox"), q("OCRConfidenceThreshold_TextBox"), q("UseDiscover_Checkbox"),
          q("UseBarcode_CheckBox")},
         {q("Barcodes_ComboBox")},
         {q("UseFieldAsOCRZone_CheckBox")},
         {q("UseFieldAsBCRZone_CheckBox"), q("UseFieldAsOMRZone_CheckBox"), q("UseFieldAsICRZone_CheckBox")}},
        {"another OCR engine",
         both(click("UseFieldAsOCRZone_CheckBox"),
              [](ZDX_Field_Form& r) { r.OCR_ComboBox->setCurrentIndex(2); }),
         {q("OCR_ComboBox")},
         {q("OCRConfidenceThreshold_TextBox")},
         {},
         {}},
        {"OCR off",
         both(click("UseFieldAsOCRZone_CheckBox"), click("UseFieldAsOCRZone_CheckBox")),
         {},
         {q("OCR_ComboBox"), q("OCRConfidenceThreshold_TextBox"), q("UseDiscover_Checkbox")},
         {},
         {}},
        {"DIREDIVAR",
         both(click("UseFieldAsOCRZone_CheckBox"), click("UseDiscover_Checkbox")),
         {q("Discover_Button")},
         {},
         {},
         {}},
        {"ICR",
         click("UseFieldAsICRZone_CheckBox"),
         {q("optICROCRType_0"), q("ICRConfidenceThreshold_TextBox"), q("ICRCharSetTypeAll_CheckBox"),
          q("ICRCharSetTypeDigits_CheckBox"), q("ICROCRLanguage_ComboBox"),
          q("FieldRemoveLineGteLenPixels_TextBox"), q("EnableFieldRemoveCombs_CheckBox")},
         {},
         {},
         {}},
        {"no ICR",
         [](ZDX_Field_Form&) {},
         {},
         {q("optICROCRType_1"), q("ICRMaximumCharacterHeight_Textbox"),
          q("ICRCharSetTypePunctuation_CheckBox")},
         {},
         {}},
        {"OMR",
         click("UseFieldAsOMRZone_CheckBox"),
         {q("HitValue_TextBox"), q("FieldOMRBorderPercentage_TextBox"),
          q("UseTemplateLevelOMR_Defaults_Checkbox")},
         {},
         {},
         {}},
        {"OMR with the template's defaults",
         both(click("UseFieldAsOMRZone_CheckBox"), click("UseTemplateLevelOMR_Defaults_Checkbox")),
         {q("UseTemplateLevelOMR_Defaults_Checkbox")},
         {q("HitValue_TextBox"), q("MissValue_TextBox"), q("HitFillMinimumPercentage_TextBox")},
         {},
         {}},
        {"BCR",
         click("UseFieldAsBCRZone_CheckBox"),
         {q("Barcodes_ComboBox"), q("MaskEndColumn_TextBox"), q("BarcodeLocatedAnywhere_CheckBox"),
          q("RotateAutoBCR_CheckBox")},
         {q("UseBarcode_CheckBox"), q("UseDoc2Barcode_Checkbox"), q("UseBatchHeaderBarcode2_CheckBox")},
         {},
         {}},
        {"All then Digits",
         both(click("UseFieldAsICRZone_CheckBox"),
              both(click("ICRCharSetTypeAll_CheckBox"), click("ICRCharSetTypeDigits_CheckBox"))),
         {},
         {},
         {q("ICRCharSetTypeDigits_CheckBox")},
         {q("ICRCharSetTypeAll_CheckBox")}},
        {"Digits then All",
         both(both(click("UseFieldAsICRZone_CheckBox"), click("ICRCharSetTypeDigits_CheckBox")),
              both(click("ICRCharSetTypeArithmetic_CheckBox"), click("ICRCharSetTypeAll_CheckBox"))),
         {},
         {},
         {q("ICRCharSetTypeAll_CheckBox")},
         {q("ICRCharSetTypeDigits_CheckBox"), q("ICRCharSetTypeArithmetic_CheckBox")}},
        {"combs then lines",
         both(click("UseFieldAsICRZone_CheckBox"),
              both(click("EnableFieldRemoveCombs_CheckBox"), click("EnableFieldRemoveLines_CheckBox"))),
         {},
         {},
         {q("EnableFieldRemoveLines_CheckBox")},
         {q("EnableFieldRemoveCombs_CheckBox")}},
        {"corner then search entire page",
         both(click("UseFieldAsBCRZone_CheckBox"),
              both(click("FieldLocatedRelativeToCorner_CheckBox"), click("BarcodeLocatedAnywhere_CheckBox"))),
         {},
         {},
         {q("BarcodeLocatedAnywhere_CheckBox")},
         {q("FieldLocatedRelativeToCorner_CheckBox")}},
        {"one barcode source",
         both(click("UseBarcode_CheckBox"), click("UseDoc2Barcode_Checkbox")),
         {},
         {},
         {q("UseDoc2Barcode_Checkbox")},
         {q("UseBarcode_CheckBox"), q("UseBarcode2_CheckBox"), q("UseDoc2Barcode2_CheckBox"),
          q("UseBatchHeaderBarcode_CheckBox"), q("UseBatchHeaderBarcode2_CheckBox")}},
        {"reuse previous value",
         both(click("optZoneType_0"), click("ZDXReusePreviousFieldValue_CheckBox")),
         {q("ZDXIncrementPreviousValueBy_TextBox")},
         {},
         {},
         {}},
        {"move on then submit",
         both(click("AutoMoveToNextField_CheckBox"), click("AutoSubmitDocument_CheckBox")),
         {},
         {},
         {q("AutoSubmitDocument_CheckBox")},
         {q("AutoMoveToNextField_CheckBox")}},
        {"sub folder of a numeric field",
         both(click("optZoneType_1"), click("UseFieldAsSubDirectoryName_CheckBox")),
         {q("TruncateDirectoryNameAfter_TextBox"), q("SubDirectoryRanges")},
         {},
         {},
         {}},
        {"sub folder of a text field",
         both(click("optZoneType_0"), click("UseFieldAsSubDirectoryName_CheckBox")),
         {q("TruncateDirectoryNameAfter_TextBox")},
         {q("SubDirectoryRanges")},
         {},
         {}},
        {"no sub folder",
         [](ZDX_Field_Form&) {},
         {},
         {q("TruncateDirectoryNameAfter_TextBox"), q("SubDirectoryRanges")},
         {},
         {}},
        {"separate image",
         click("UseFieldAsImage_CheckBox"),
         {q("FieldImageOutputType_Combobox")},
         {},
         {},
         {}},
        {"ODBC lists and validation",
         both(click("UseODBC_CheckBox"), click("UseODBCValidation_CheckBox")),
         {q("ODBCList_Button"), q("ValidateODBC_Button")},
         {},
         {},
         {}},
        {"no ODBC", [](ZDX_Field_Form&) {}, {}, {q("ODBCList_Button"), q("ValidateODBC_Button")}, {}, {}},
        {"TRIM lookup set",
         click("optTRIMBrowseButtonType_6"),
         {q("TRIMLookupSetName_TextBox")},
         {q("TRIMCOMAddin_Textbox")},
         {},
         {}},
        {"TRIM COM add-in",
         click("optTRIMBrowseButtonType_10"),
         {q("TRIMCOMAddin_Textbox")},
         {q("TRIMLookupSetName_TextBox")},
         {},
         {}},
        {"WorkSite custom attribute",
         click("optWorkSite8XBrowseButtonType_2"),
         {q("WorkSite8XCustomAttribute_TextBox")},
         {},
         {},
         {}},
        {"Objective workflows",
         click("optObjectiveBrowseButtonType_4"),
         {q("ObjectiveWorkflowObjectTypes_Textbox")},
         {q("ObjectiveParentFolder_TextBox")},
         {},
         {}},
        {"Objective folders",
         click("optObjectiveBrowseButtonType_1"),
         {q("ObjectiveParentFolder_TextBox")},
         {q("ObjectiveWorkflowObjectTypes_Textbox")},
         {},
         {}},
        {"explorer browse",
         both(both(click("ZDXBrowseDocushareFolder_CheckBox"), click("UseFieldAsOMRZone_CheckBox")),
              click("ZDXBrowseExplorerFolder_CheckBox")),
         {},
         {q("QAS_Lookup_CheckBox"), q("UseFieldAsOMRZone_CheckBox")},
         {},
         {q("ZDXBrowseDocushareFolder_CheckBox"), q("UseFieldAsOMRZone_CheckBox")}},
        {"QAS lookup",
         both(click("UseFieldAsOMRZone_CheckBox"), click("QAS_Lookup_CheckBox")),
         {q("QAS_Lookup_CheckBox")},
         {q("UseFieldAsOMRZone_CheckBox")},
         {},
         {q("UseFieldAsOMRZone_CheckBox")}},
    };
    for (const FieldRulesEnablingRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new editor on the same field and ends with reject(), so no row inherits
        // ticks from the one before and the order of the table does not matter.
        open(1, [&](ZDX_Field_Form& r) {
            row.act(r);
            // In Qt a control also counts as disabled while a parent of it is disabled, so these
            // checks hold whether a rule switches the single box or the group around it.
            for (const QString& name : row.enabled)
                EXPECT_TRUE(r.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
            for (const QString& name : row.disabled)
                EXPECT_FALSE(r.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
            for (const QString& name : row.checked)
                EXPECT_TRUE(r.findChild<QAbstractButton*>(name)->isChecked()) << name.toStdString();
            for (const QString& name : row.unchecked)
                EXPECT_FALSE(r.findChild<QAbstractButton*>(name)->isChecked()) << name.toStdString();
            r.reject();
        });
    }
}

TEST_F(FieldRulesTest, DynamicLocationEmptiesTheFixedLocation)
{
    // Values other than 0, and a page other than 1, are stored first; otherwise the emptied boxes
    // could not be told from boxes that were never filled.
    ZDX_Field_Class& f = field(1);
    f.setZoneLeft(10);
    f.setZoneRight(90);
    f.setZoneBottom(40);
    f.setZonePageNumber(3);
    f.setZoneLocatedRelativeToCorner(true);
    zdx->setTemplatePath(q("form.tif"));
    open(1, [&](ZDX_Field_Form& r) {
        EXPECT_TRUE(r.Location_Frame->findChild<QLineEdit*>(q("ZDXFieldHR_TextBox")));
        EXPECT_EQ(r.ZDXFieldHR_TextBox->text(), q("0"));
        EXPECT_TRUE(r.TemplateName_Label->text().endsWith(q("form.tif")));
        // Switching to the dynamic location sets the four edges to 0 and the page to 1, closes the
        // edge boxes, unticks the corner option and clears the template name.
        r.optZoneCoordinates[1]->click();
        EXPECT_EQ(r.ZDXFieldPageNumber_TextBox->text(), q("1"));
        for (QLineEdit* box : {r.ZDXFieldLeft_TextBox, r.ZDXFieldTop_TextBox, r.ZDXFieldRight_TextBox,
                               r.ZDXFieldBottom_TextBox}) {
            EXPECT_EQ(box->text(), q("0"));
            EXPECT_FALSE(box->isEnabled());
        }
        EXPECT_FALSE(r.FieldLocatedRelativeToCorner_CheckBox->isChecked());
        EXPECT_TRUE(r.TemplateName_Label->text().isEmpty());
        // Going back to the fixed location opens the boxes again. Only that is checked, not
        // whether the earlier numbers return.
        r.optZoneCoordinates[0]->click();
        EXPECT_TRUE(r.ZDXFieldLeft_TextBox->isEnabled());
        r.reject();
    });
}

TEST_F(FieldRulesTest, TheDocumentManagementBrowseOfTheZdxTurnsOffQASAndOMR)
{
    // The ZDX's integration type decides which browse option counts.
    const struct
    {
        const char* type;
        const char* option;
        // True where the clicked option belongs to the integration type, so that it counts as a
        // browse. The table shows both sides: an Objective option under TRIM changes nothing, and
        // the Explorer browse counts with no type set but not under DOCUSHARE.
        bool active;
    } rows[] = {{"TRIM", "optTRIMBrowseButtonType_2", true},
                {"TRIM", "optObjectiveBrowseButtonType_2", false},
                {"WORKSITE8X", "optWorkSite8XBrowseButtonType_1", true},
                {"WorkSite", "optWorkSite8XBrowseButtonType_1", true}, // as the Admin window stores it
                {"Meridio44", "MeridioBrowseType_OptionButton_1", true},
                {"Meridio", "MeridioBrowseType_OptionButton_1", true},
                {"OBJECTIVE", "optObjectiveBrowseButtonType_3", true},
                {"DOCUSHARE", "ZDXReplaceDocushareFile_CheckBox", true},
                {"DOCUSHARE", "ZDXBrowseExplorerFolder_CheckBox", false},
                {"", "ZDXBrowseExplorerFolder_CheckBox", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.option);
        // Set before the editor opens, so the form is loaded with this type in place. The loop
        // changes the ZDX itself, so each pass must set the type again.
        zdx->setEDRMSIntegrationType(QLatin1String(row.type));
        field(1).setUseZoneAsOMRZone(false);
        open(1, [&](ZDX_Field_Form& r) {
            // The starting point is QAS off and OMR on. OMR must be ticked beforehand, or its
            // being unticked by the browse could not be seen.
            r.QAS_Lookup_CheckBox->setChecked(false);
            r.UseFieldAsOMRZone_CheckBox->setChecked(true);
            r.findChild<QAbstractButton*>(QLatin1String(row.option))->click();
            // All three results follow from active. With an active browse, QAS and OMR are both
            // closed and the OMR tick is gone; with an inactive one, both stay open and the tick
            // remains.
            EXPECT_EQ(r.QAS_Lookup_CheckBox->isEnabled(), !row.active);
            EXPECT_EQ(r.UseFieldAsOMRZone_CheckBox->isEnabled(), !row.active);
            EXPECT_EQ(r.UseFieldAsOMRZone_CheckBox->isChecked(), !row.active);
            r.reject();
        });
    }
}

TEST_F(FieldRulesTest, SubFolderNameTurnsOffTheOperatorsODBCSearch)
{
    // The stored field already has the ODBC lookup on, so the first click on the sub-folder box
    // meets a conflict at once.
    field(1).setZDXEnableODBCLookup(true);
    field(1).setZDXRebuildODBCLookupList(5);
    open(1, [&](ZDX_Field_Form& r) {
        r.UseFieldAsSubDirectoryName_CheckBox->click();
        // The prompt is compared whole, including the blank at its end. Here the newer choice
        // wins: the sub folder stays and the ODBC tick is removed.
        EXPECT_EQ(boxes.prompts().last(), q("Disabling 'Populate List Using ODBC' option! "));
        EXPECT_FALSE(r.UseODBC_CheckBox->isChecked());
        // The list's ODBC settings in list mode: with the user search the sub folder goes.
        r.UseODBC_CheckBox->click();
        // Now the conflict is resolved the other way round. The hook answers the ODBC dialog with
        // Rejected, and the sub-folder tick is still expected to go.
        r.FromODBC_Button->click();
        EXPECT_EQ(odbcDialogs, 1);
        EXPECT_EQ(boxes.prompts().last(), q("Disabling 'Use Sub Directory Name' option!"));
        EXPECT_FALSE(r.UseFieldAsSubDirectoryName_CheckBox->isChecked());
        // The validation button is open only while validation is ticked, so the box is clicked
        // first. The counter runs through the whole test, hence 2 here.
        r.UseODBCValidation_CheckBox->click();
        r.ValidateODBC_Button->click();
        EXPECT_EQ(odbcDialogs, 2);
        // The Discover button needs two steps before it can be pressed: OCR opens the Discover
        // box, and that box opens the button. A click on a disabled button would leave the counter
        // at 0.
        r.UseFieldAsOCRZone_CheckBox->click();
        r.UseDiscover_Checkbox->click();
        r.Discover_Button->click();
        EXPECT_EQ(discoverDialogs, 1);
        r.reject();
    });
}

// The rules must also hold for a field that is merely opened, without any click. Stored values
// that clash are written directly into the field, and the form has to come up in a consistent
// state.
TEST_F(FieldRulesTest, ALoadRunsTheRulesOfTheValuesItSets)
{
    ZDX_Field_Class& f = field(1);
    f.setUseZoneAsBCRZone(true);
    f.setUseBarcode(true);
    f.setOCREngine(2);
    f.setUseZoneAsOMRZone(false);
    // A TRIM browse and a QAS lookup are both stored. Because the ZDX is set to TRIM further down,
    // the TRIM browse counts and the QAS tick is dropped on load.
    f.setTRIMBrowseButtonType(6);
    f.setQAS_BrowseType(1);
    f.setZoneCoordinates(false);
    f.setZoneLeft(5);
    f.setUseZoneAsImage(true);
    zdx->setEDRMSIntegrationType(q("TRIM"));
    open(1, [&](ZDX_Field_Form& r) {
        EXPECT_TRUE(r.Barcodes_ComboBox->isEnabled());
        EXPECT_FALSE(r.UseBarcode_CheckBox->isEnabled()) << "the sources wait while BCR reads the field";
        EXPECT_TRUE(r.UseBarcode_CheckBox->isChecked());
        EXPECT_EQ(r.OCR_ComboBox->currentIndex(), 2);
        EXPECT_FALSE(r.OCR_ComboBox->isEnabled());
        EXPECT_FALSE(r.OCRConfidenceThreshold_TextBox->isEnabled());
        EXPECT_TRUE(r.TRIMLookupSetName_TextBox->isEnabled());
        EXPECT_FALSE(r.QAS_Lookup_CheckBox->isChecked()) << "the TRIM browse takes the place of QAS";
        EXPECT_FALSE(r.QAS_Lookup_CheckBox->isEnabled());
        EXPECT_FALSE(r.UseFieldAsOMRZone_CheckBox->isEnabled());
        EXPECT_FALSE(r.ZDXFieldLeft_TextBox->isEnabled());
        // This differs from clicking the dynamic option, which sets the boxes to 0. A load closes
        // the boxes but keeps the stored 5 visible.
        EXPECT_EQ(r.ZDXFieldLeft_TextBox->text(), q("5")) << "a load shows the stored location";
        EXPECT_TRUE(r.FieldImageOutputType_Combobox->isEnabled());
        EXPECT_FALSE(r.Test_Button->isEnabled()) << "no zone to test yet";
        r.reject();
    });
}

// ---- Key filters -------------------------------------------------------------------------------

TEST_F(FieldRulesTest, KeyFiltersDropTheKeysTheirBoxesRefuse)
{
    // The box, the keys typed and the text that must remain. Some filters depend on position:
    // "-1-2" leaves "-12", because a minus passes only at the start, and "5-" leaves "5". The
    // quote rules differ too: hit and miss values lose both kinds, prefix and suffix only the
    // double quote, and the window title keeps it.
    const struct
    {
        const char* box;
        const char* typed;
        const char* kept;
    } rows[] = {
        {"ZDXDateMask_TextBox", "DDx/mm/YYYY-", "DD//YYYY"},
        {"ZDXRangeFrom_TextBox", "1a2-3", "123"},
        {"ZDXMinLength_TextBox", "1x2", "12"},
        {"ZDXMaxLength_TextBox", "-30", "30"},
        {"ZDXRowsInZone_TextBox", "2.5", "25"},
        {"ReadBarcodeNumber_TextBox", "a1", "1"},
        {"Colour_Blue_Textbox_1", "2f5", "25"},
        {"HitFillQuestionablePercentage_TextBox", "%3", "3"},
        {"WorkSite8XCustomAttribute_TextBox", "1b", "1"},
        {"ZDXFillZeros_TextBox", "-1-2", "-12"},
        {"FieldOMRBorderPercentage_TextBox", "5-", "5"},
        {"HitValue_TextBox", "a\"b'c", "abc"},
        {"MissValue_TextBox", "'0", "0"},
        {"ZDXFieldPrefixCharacters_TextBox", "a\"b'c", "ab'c"},
        {"ZDXFieldSuffixCharacters_TextBox", "\"x", "x"},
        {"ZDXRemoveFieldCharacters_TextBox", "-\"", "-"},
        {"ZDXWindowTitle_TextBox", "a\"b", "a\"b"},
    };
    open(1, [&](ZDX_Field_Form& r) {
        r.optZoneType[2]->click(); // the date mask box is open for dates
        for (const auto& row : rows) {
            // Range boxes are closed for dates, so the type changes to numeric in the middle of
            // the loop. The date mask row must therefore stay ahead of the range row, and the rows
            // after it run with a numeric field.
            if (QLatin1String(row.box) == QLatin1String("ZDXRangeFrom_TextBox")) r.optZoneType[1]->click();
            auto* box = r.findChild<QLineEdit*>(QLatin1String(row.box));
            ASSERT_NE(box, nullptr) << row.box;
            // Some boxes are closed because their option is off. Key events need an enabled box,
            // and only the filter is of interest here, so the box is opened by force and emptied
            // first.
            box->setEnabled(true);
            box->clear();
            // Real key events are sent one character at a time, since the filters act on keys.
            // Setting the text directly would go round them.
            QTest::keyClicks(box, QString::fromUtf8(row.typed));
            EXPECT_EQ(box->text(), QString::fromUtf8(row.kept)) << row.box;
        }
        // Backspace passes the date mask.
        QTest::keyClick(r.ZDXDateMask_TextBox, Qt::Key_Backspace);
        r.reject();
    });
    // The range boxes of a text field take any key.
    EXPECT_EQ(FieldRuleRules::FilterKeyRange('a', false, false), 'a');
    // The filter returns the key to let it through, or 0 to drop it. A numeric range refuses the
    // letter but still passes control keys such as Tab.
    EXPECT_EQ(FieldRuleRules::FilterKeyRange('a', true, false), 0);
    EXPECT_EQ(FieldRuleRules::FilterKeyRange('\t', true, false), '\t');
}

TEST_F(FieldRulesTest, EnterInAValueListEditHandsOverToAdd)
{
    open(1, [&](ZDX_Field_Form& r) {
        // "Add" of the list widget, found by its name.
        auto* add = r.ValueList->findChild<QPushButton*>(q("AddList_Button"));
        // The hand-over looks for the Add button by its object name. If the list widget has none
        // of that name, the test adds one, so there is always a target for the focus.
        if (!add) {
            add = new QPushButton(q("Add"), r.ValueList);
            add->setObjectName(q("AddList_Button"));
        }
        // The hook has taken the place of the modal loop, so the window is shown explicitly here
        // before the focus is moved about in it.
        r.show();
        // A combo box has a line edit only when it is editable; otherwise this is null and the
        // ASSERT ends the callback.
        QLineEdit* edit = r.ValueList->ListInUse()->lineEdit();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_NE(r.focusWidget(), add) << "an empty edit field keeps the focus";
        QTest::keyClicks(edit, q("north"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(r.focusWidget(), add);
        // By default an editable Qt combo box adds its text as an entry when Return is pressed. A
        // count of 0 shows that this does not happen here and that the text waits in the edit
        // field.
        EXPECT_EQ(r.ValueList->ListInUse()->count(), 0) << "the entry waits for Add";
        r.reject();
    });
}

// ---- Data type -----------------------------------------------------------------------------------

TEST_F(FieldRulesTest, TheDataTypeSetsFormatsLengthsAndRanges)
{
    ZDX_Field_Class& f = field(1);
    f.setIsNumeric(true);
    f.setRangeFrom(q("10"));
    f.setRangeTo(q("99"));
    f.setMinLength(2);
    f.setMaxLength(5);
    // Current time and today's date are both stored although a numeric field uses only the first.
    // That lets the test see the ticks change with the type.
    f.setUseCurrentTime(true);
    f.setUseTodaysDate(true);
    f.setUseDoc2Barcode2(true);
    open(1, [&](ZDX_Field_Form& r) {
        EXPECT_TRUE(r.optZoneType[1]->isChecked());
        EXPECT_EQ(r.ZDXRangeFrom_TextBox->text(), q("10"));
        EXPECT_TRUE(r.ZDXUseCurrentTime_CheckBox->isChecked());
        EXPECT_FALSE(r.ZDXUseTodaysDate_CheckBox->isEnabled());
        EXPECT_FALSE(r.ZDXDateMask_TextBox->isEnabled());
        EXPECT_TRUE(r.UseDoc2Barcode2_CheckBox->isChecked());

        // For a date the ranges are emptied and closed, as is zero filling, and the format list is
        // filled with the date masks. The tick moves from current time to today's date, as stored
        // in the field.
        r.optZoneType[2]->click();
        EXPECT_EQ(r.ZDXFormat_ComboBox->count(), 26);
        EXPECT_TRUE(r.ZDXDateMask_TextBox->isEnabled());
        EXPECT_TRUE(r.ZDXRangeFrom_TextBox->text().isEmpty());
        EXPECT_TRUE(r.ZDXRangeTo_TextBox->text().isEmpty());
        EXPECT_FALSE(r.ZDXRangeTo_TextBox->isEnabled());
        EXPECT_FALSE(r.ZDXFillZeros_TextBox->isEnabled());
        EXPECT_TRUE(r.ZDXUseTodaysDate_CheckBox->isChecked());
        EXPECT_FALSE(r.ZDXUseCurrentTime_CheckBox->isChecked());
        const int mask = r.ZDXFormat_ComboBox->findText(q("YYYY-MM-DD"));
        r.ZDXFormat_ComboBox->setCurrentIndex(mask);
        // Sent by hand, because setting the index alone does not count as a choice. The chosen
        // mask sets both lengths to its own: "YYYY-MM-DD" has ten characters.
        Q_EMIT r.ZDXFormat_ComboBox->textActivated(q("YYYY-MM-DD"));
        EXPECT_EQ(r.ZDXMinLength_TextBox->text(), q("10"));
        EXPECT_EQ(r.ZDXMaxLength_TextBox->text(), q("10"));

        r.optZoneType[0]->click();
        EXPECT_EQ(r.ZDXFormat_ComboBox->itemText(0), q("All"));
        EXPECT_FALSE(r.ZDXUseCurrentTime_CheckBox->isChecked());
        EXPECT_FALSE(r.ZDXUseTodaysDate_CheckBox->isChecked());
        EXPECT_FALSE(r.ZDXIncrementPreviousValueBy_TextBox->isEnabled());
        // The lengths of 10 that came from the date mask do not stay. Changing the type brings
        // back the stored maximum of 5, because nothing has been saved yet.
        EXPECT_EQ(r.ZDXMaxLength_TextBox->text(), q("5")) << "the field's lengths";

        // Changing the type refills the format list, so the mask has to be chosen again. Its
        // position found earlier is still right, since the date list is the same.
        r.optZoneType[2]->click();
        r.ZDXFormat_ComboBox->setCurrentIndex(mask);
        Q_EMIT r.ZDXFormat_ComboBox->textActivated(q("YYYY-MM-DD"));
        r.OK_Button->click();
    });
    EXPECT_TRUE(f.IsDate());
    EXPECT_FALSE(f.IsNumeric());
    EXPECT_EQ(f.Format(), q("YYYY-MM-DD"));
    EXPECT_EQ(f.MaxLength(), 10);
    // The field started with a range of 10 to 99. Emptying the boxes on the way to a date must
    // also clear the stored values, or a date would keep a numeric range.
    EXPECT_TRUE(f.RangeFrom().isEmpty()) << "the ranges are stored empty";
    EXPECT_TRUE(f.RangeTo().isEmpty());
    EXPECT_FALSE(f.UseCurrentTime());
}

// ---- Opening, navigation, tabs ---------------------------------------------------------------------

TEST_F(FieldRulesTest, FieldDefaultsAcceptAnEmptyNameAndHaveNoNavigationOrTest)
{
    // The defaults are opened with index -1, and the object type is set to 0 explicitly so that
    // the empty name is accepted because these are the defaults and not because of a drawn zone.
    ZDXDesigner().DesignerObjectType = 0;
    open(-1, [&](ZDX_Field_Form& r) {
        EXPECT_TRUE(r.windowTitle().endsWith(q(" - Field Property Defaults")));
        EXPECT_FALSE(r.Next_Button->isEnabled());
        EXPECT_FALSE(r.Previous_Button->isEnabled());
        // BCR is switched on and tab 3 brought to the front before looking at the Test button, so
        // that its being closed is checked with a recognition method chosen.
        r.UseFieldAsBCRZone_CheckBox->click();
        r.Rule_SSTab->setCurrentIndex(3);
        EXPECT_FALSE(r.Test_Button->isEnabled());
        // The defaults keep their OMR boxes open with the template's defaults.
        r.UseFieldAsOMRZone_CheckBox->click();
        r.UseTemplateLevelOMR_Defaults_Checkbox->click();
        // The same two clicks on an ordinary field close this box, as the table of enabling rules
        // shows. The defaults are the exception.
        EXPECT_TRUE(r.HitValue_TextBox->isEnabled());
        r.Field_Name_Textbox->clear();
        r.ZDXMaxLength_TextBox->setText(q("20"));
        r.OK_Button->click();
        EXPECT_EQ(r.result(), int(QDialog::Accepted));
    });
    EXPECT_EQ(zdx->FieldDefaults().MaxLength(), 20);
}

TEST_F(FieldRulesTest, ZonesOfTheTemplateDrawnInTheDesignerKeepTheEditorOnItsField)
{
    // The field in the middle is used on purpose: it has neighbours on both sides, so closed
    // navigation buttons can only come from this mode. Cancel is closed too, which is why the
    // window is left through reject().
    ZDXDesigner().TemplateObjectsMode = true;
    open(1, [&](ZDX_Field_Form& r) {
        EXPECT_FALSE(r.Next_Button->isEnabled());
        EXPECT_FALSE(r.Previous_Button->isEnabled());
        EXPECT_FALSE(r.Cancel_Button->isEnabled());
        r.reject();
    });
    // A field drawn as a data zone may be saved unnamed.
    ZDXDesigner().DesignerObjectType = 1;
    open(1, [&](ZDX_Field_Form& r) {
        // Any other field would be refused with an empty name. Template mode is still on here, and
        // object type 1 has been added to it.
        r.Field_Name_Textbox->clear();
        r.OK_Button->click();
        EXPECT_EQ(r.result(), int(QDialog::Accepted));
    });
    EXPECT_TRUE(field(1).name().isEmpty());
}

TEST_F(FieldRulesTest, NextAndPreviousSaveFirstAndStayWhenTheSaveIsRefused)
{
    // The Admin window is kept by the test, because moving to another field changes its
    // CurrentIndex, which is read inside the callback.
    ZDX_Form admin;
    open(admin, 0, [&](ZDX_Field_Form& r) {
        EXPECT_TRUE(r.windowTitle().endsWith(q(" - Properties for Field 1 (First)")));
        EXPECT_FALSE(r.Previous_Button->isEnabled());
        r.Mandatory_Checkbox->click();
        // Saves the first field and loads the second into the same window. The changed title and
        // the index of the Admin window must agree.
        r.Next_Button->click();
        EXPECT_TRUE(r.windowTitle().endsWith(q(" - Properties for Field 2 (Second)")));
        EXPECT_EQ(admin.CurrentIndex(), 1);
        // An empty maximum length fails the save check, so Next must neither move nor lose the
        // screen. Once 9 is entered, the same button goes on to the third field.
        r.ZDXMaxLength_TextBox->clear();
        r.Next_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("Maximum Length must not be blank!"));
        EXPECT_EQ(admin.CurrentIndex(), 1) << "a refused save stays";
        r.ZDXMaxLength_TextBox->setText(q("9"));
        r.Next_Button->click();
        EXPECT_FALSE(r.Next_Button->isEnabled()) << "on the last field";
        r.Previous_Button->click();
        EXPECT_TRUE(r.windowTitle().endsWith(q(" - Properties for Field 2 (Second)")));
        // Cancel drops only what is on screen now. The fields saved by moving on keep their
        // values, as the two checks after the callback confirm.
        r.Cancel_Button->click();
    });
    EXPECT_TRUE(field(0).IsMandatory());
    EXPECT_EQ(field(1).MaxLength(), 9);
}

TEST_F(FieldRulesTest, TheListsOfEarlierFieldsAndTheOutputTokens)
{
    // Negative numbers stand for the special sources at the head of the list. Here -2 is the entry
    // at position 3 counted from 0, and "2. Second" at position 7 is stored as 2, so in both cases
    // the value is the position minus 5.
    field(2).setPreviousValueField(-2);
    field(2).setIgnoreWhenFieldIsBlank(false);
    // Gives the second field a prefix that refers to another field. Such a field must not be
    // offered as an output token, so only the first remains in the list checked below.
    zdx->Fields().item_index(1)->setPrefixCharacters(q("<<F1>>")); // a field using another's value
    open(2, [&](ZDX_Field_Form& r) {
        QStringList entries;
        for (int i = 0; i < r.PreviousFieldToCopy_ComboBox->count(); ++i)
            entries << r.PreviousFieldToCopy_ComboBox->itemText(i);
        EXPECT_EQ(entries,
                  (QStringList{q("(Use Window Title)"), q("(Use string extraction [A.B.C.D])"),
                               q("(Use filepath)"), q("(Use relative filepath)"), q("(Use filename - ext)"),
                               q("(none)"), q("1. First"), q("2. Second")}));
        EXPECT_EQ(r.PreviousFieldToCopy_ComboBox->currentText(), q("(Use relative filepath)"));
        // (none) and the two earlier fields make three. Ticking the blank check adds the field
        // itself as a fourth entry, at position 3.
        EXPECT_EQ(r.BlankField_ComboBox->count(), 3);
        r.IsBlank_CheckBox->click();
        EXPECT_EQ(r.BlankField_ComboBox->itemText(3), q("3. Third")) << "the field itself while is Blank";
        EXPECT_EQ(r.FieldImageFilename_ComboBox->count(), 3);

        QStringList tokens;
        for (int i = 0; i < r.Zone_ComboBox[0]->count(); ++i)
            tokens << r.Zone_ComboBox[0]->itemText(i);
        EXPECT_EQ(tokens, QStringList{q("1. First")}) << "not the field itself nor one using other values";
        r.ZDXFieldPrefixCharacters_TextBox->setText(q("ab"));
        r.ZDXFieldPrefixCharacters_TextBox->setCursorPosition(1);
        // The signal stands for a choice by the operator. The token goes in at the cursor, between
        // a and b, and the cursor ends up behind it: 1 plus the nine characters of "<<First>>"
        // gives 10.
        Q_EMIT r.Zone_ComboBox[0]->activated(0);
        EXPECT_EQ(r.ZDXFieldPrefixCharacters_TextBox->text(), q("a<<First>>b"));
        EXPECT_EQ(r.ZDXFieldPrefixCharacters_TextBox->cursorPosition(), 10);
        // The second list belongs to the suffix box. That box was empty, so it then holds just the
        // token.
        Q_EMIT r.Zone_ComboBox[1]->activated(0);
        EXPECT_EQ(r.ZDXFieldSuffixCharacters_TextBox->text(), q("<<First>>"));
        r.OK_Button->click();
    });
    // The box shows the token with the field's name, while the stored text uses its number,
    // "<<F1>>". The conversion is made when OK saves.
    EXPECT_EQ(field(2).PrefixCharacters(), q("a<<F1>>b"));
    EXPECT_EQ(field(2).PreviousValueField(), -2);
}

TEST_F(FieldRulesTest, TabsFollowTheAdminWindowsEDRMSChoiceAndTheLastTabIsStoredAtOnce)
{
    const struct
    {
        const char* edrms;
        // Number of the tab that belongs to the chosen system. The loop below expects the other
        // four of 5, 9, 10, 11 and 12 to be hidden, and with -1 all five.
        int shown; // the one document-management tab shown, -1 none
    } rows[] = {{"(None)", -1},    {"Meridio", 5}, {"DocuShare", 9},
                {"Objective", 10}, {"TRIM", 11},   {"WorkSite", 12}};
    for (const auto& row : rows) {
        ZDX_Form admin;
        // The choice is made only in the box of the Admin window and is not applied. The editor
        // must follow what is selected there at the moment it opens.
        admin.EDRMS_ComboBox->setCurrentText(QLatin1String(row.edrms));
        open(admin, 0, [&](ZDX_Field_Form& r) {
            // An ASSERT, because the lines below use tab numbers up to 13 and make no sense with
            // fewer tabs.
            ASSERT_EQ(r.Rule_SSTab->count(), 14);
            EXPECT_EQ(r.Rule_SSTab->tabText(13), q("Test"));
            EXPECT_FALSE(r.Rule_SSTab->isTabVisible(6)) << "Spare";
            for (int tab : {5, 9, 10, 11, 12})
                EXPECT_EQ(r.Rule_SSTab->isTabVisible(tab), tab == row.shown) << row.edrms << " tab " << tab;
            r.reject();
        });
    }
    // The last tab used is stored at once, without the Admin window's Apply.
    open(0, [&](ZDX_Field_Form& r) {
        // The window is then left through reject(), which discards edits to the field. The tab
        // number must survive that, as well as the fresh start that follows without Apply.
        r.Rule_SSTab->setCurrentIndex(7);
        r.reject();
    });
    freshStart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(zdx->LastZDXRuleTab(), 7);
    // No step in this test applied the three fields from SetUp to the file, so the reloaded ZDX is
    // given one field for index 0 to open.
    zdx->Fields().Resize(1);
    open(0, [&](ZDX_Field_Form& r) {
        EXPECT_EQ(r.Rule_SSTab->currentIndex(), 7);
        r.reject();
    });
    // A stored tab that is hidden opens the first.
    zdx->setLastZDXRuleTab(11);
    open(0, [&](ZDX_Field_Form& r) {
        EXPECT_EQ(r.Rule_SSTab->currentIndex(), 0);
        r.reject();
    });
}

} // namespace
