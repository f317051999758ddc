/*
 * Edits the rules of one ZDX field, or the field property defaults when the admin window's index
 * is negative, working directly on the settings object rather than on a copy. The constructor
 * builds the controls first and then a table of bindings, each tying a control to a setting. The
 * table is kept in two orders: LoadIndex walks m_bindings to show a field, and SaveIndex walks
 * m_saveOrder to write it. The admin window owns the current index, so CurrentField is looked up
 * afresh for every load and save. Previous and Next save the shown field before moving the index
 * and loading the next one, while a refused or failed save keeps the window on the same field.
 */
#include "zdx/designer/ZDX_Field_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/Form_Code_Lists.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/designer/FieldRuleRules.h"
#include "zdx/designer/FieldValueList.h"
#include "zdx/designer/SubDirectoryRangeList.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Form.h"
#include "zdx/model/ZDX_Code_Tokens.h"
#include "zdx/model/ZDX_ZdxFields.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {
const QString kFieldFormModule = QStringLiteral("ZDX_Field_Form");
// The window position is stored under this key, which differs from the form's own name. Changing
// it would lose the positions users already have saved.
const QString kFieldFormPositionKey = QStringLiteral("ZDXRules");

// Falls back to a fixed name when the application has set none, so a window title does not start
// with a bare dash.
QString fieldFormAppTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}

// The bindings receive the general SettingsObject, while several rows need the field's own
// accessors. The cast is unchecked, so the table may only be run on a ZDX_Field_Class, as
// LoadIndex and SaveIndex do with CurrentField.
ZDX_Field_Class& fieldFormAsField(SettingsObject& o)
{
    return static_cast<ZDX_Field_Class&>(o);
}

// The order a save writes the rows in: the Format tab, the Value tab, the location option,
// the Output tab, the rest of the location, the OCR, ICR/OCR and OMR frames, the BCR tab, the
// Processing tab with the case, the enhancement, the document-management tabs, the QAS
// option and last the value list.
enum FieldFormSaveStep {
    // The values serve as sort keys in fieldBindings, so moving an enumerator changes the order in
    // which settings are written. The OMR step, for instance, has to stay after the format step
    // because it reads the maximum length that step stored.
    kSaveFormat,
    kSaveValue,
    kSaveLocationOption,
    kSaveOutput,
    kSaveLocation,
    kSaveOCR,
    kSaveICR,
    kSaveOMR,
    kSaveBCR,
    kSaveProcessing,
    kSaveEnhancement,
    kSaveDocuShare,
    kSaveTRIM,
    kSaveMeridio,
    kSaveObjective,
    kSaveWorkSite,
    kSaveQAS,
    kSaveValueList
};

// Makes a row that takes part in the save but shows nothing on load. It suits controls that the
// data type rule fills, since a load of their own here would run after that rule and replace what
// it chose to show.
SettingsControlBinding fieldFormSaveOnly(SettingsControlBinding b)
{
    b.load = nullptr;
    return b;
}

// The Test tab's result boxes show what was read from the page, not a setting: while the
// window's boxes are checked for what the settings file can hold they are set aside.
class ResultBoxesAside
{
public:
    // Remembers each box's text and then empties the box, so the check of the window finds nothing
    // in it. Signals are blocked meanwhile, so rules listening for text changes do not take the
    // clearing for a user's edit. Null entries are skipped.
    explicit ResultBoxesAside(const QList<QLineEdit*>& boxes)
    {
        for (QLineEdit* box : boxes) {
            if (!box) continue;
            m_held.push_back({box, box->text()});
            const QSignalBlocker quiet(box);
            box->clear();
        }
    }
    // Puts the texts back on every way out of the scope, an early return or an exception included.
    // The boxes must outlive this object, because it holds plain pointers to them.
    ~ResultBoxesAside()
    {
        for (const auto& [box, text] : m_held) {
            const QSignalBlocker quiet(box);
            box->setText(text);
        }
    }
    // A copy would write the held texts back a second time, possibly over newer ones, so copying
    // is ruled out.
    ResultBoxesAside(const ResultBoxesAside&) = delete;
    ResultBoxesAside& operator=(const ResultBoxesAside&) = delete;

private:
    // Box and text are kept in pairs, so skipped null boxes cannot shift a text onto the wrong
    // box.
    QList<std::pair<QLineEdit*, QString>> m_held;
};
} // namespace

// The order of the steps matters here: the tabs and buttons must exist before the value list gets
// its partners, before the bindings take the control pointers and before the rules are connected.
// The admin window is not owned and may be null, in which case the form works on the defaults.
ZDX_Field_Form::ZDX_Field_Form(ZDX_Form* admin, QWidget* parent) : QDialog(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("ZDX_Field_Form"));
    setWindowTitle(QStringLiteral("Velmora - ZDX Field Settings"));
    auto* layout = new QVBoxLayout(this);
    Rule_SSTab = new QTabWidget;
    Rule_SSTab->setObjectName(QStringLiteral("Rule_SSTab"));
    layout->addWidget(Rule_SSTab, 1);
    // Creates the controls of the tabs. The partner and binding calls further down use those
    // pointers, so they cannot move above this call.
    buildTabs();

    auto* buttons = new QHBoxLayout;
    Test_Button = new QPushButton(QStringLiteral("&Test"));
    Test_Button->setObjectName(QStringLiteral("Test_Button"));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a text box
    // would then press one of them. Switching this off keeps Enter from starting a test.
    Test_Button->setAutoDefault(false);
    buttons->addWidget(Test_Button);
    connect(Test_Button, &QPushButton::clicked, this, [this] { Test_Button_Click(); });
    Previous_Button = new QPushButton(QStringLiteral("&Previous"));
    Previous_Button->setObjectName(QStringLiteral("Previous_Button"));
    Next_Button = new QPushButton(QStringLiteral("&Next"));
    Next_Button->setObjectName(QStringLiteral("Next_Button"));
    OK_Button = new QPushButton(QStringLiteral("&OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    buttons->addWidget(Previous_Button);
    buttons->addWidget(Next_Button);
    buttons->addStretch(1);
    // All four buttons lose the auto-default, but only OK and Cancel are added to the layout here.
    // Previous and Next went in before the stretch, which pushes these two to the right-hand edge.
    for (QPushButton* b : {Previous_Button, Next_Button, OK_Button, Cancel_Button}) {
        b->setAutoDefault(false);
        if (b == OK_Button || b == Cancel_Button) buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    ValueList->setPartners(ZDXMaxLength_TextBox, SortList_CheckBox, UseFieldAsSubDirectoryName_CheckBox);
    // A callback is passed instead of a number because the index changes while the window is open,
    // each time Previous or Next is used.
    ValueList->setFieldSource([this] { return currentIndex(); });
    // This call also fills m_saveOrder as a side effect, so both orders come from the same rows.
    // The bindings hold control pointers but no field, which is why one table serves every field
    // shown later.
    m_bindings = fieldBindings();
    connectRules();
    installKeyFilters();
    applyStateRules();

    // The window closes only when the save succeeded. After a refusal it stays open with the
    // user's entries still in the boxes.
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        if (SaveIndex()) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { reject(); });
    // The target is worked out at the time of the click. Its range is not checked here, so it
    // depends on enableNavigation having disabled the button at either end of the field list.
    connect(Next_Button, &QPushButton::clicked, this, [this] { navigate(currentIndex() + 1); });
    connect(Previous_Button, &QPushButton::clicked, this, [this] { navigate(currentIndex() - 1); });
}

// Returns null while the settings are not loaded, and callers have to allow for that.
ZDX_Class* ZDX_Field_Form::currentZDX() const
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->CurrentZDX() : nullptr;
}

// Without an admin window the answer is -1, the same value that stands for the field property
// defaults.
int32_t ZDX_Field_Form::currentIndex() const
{
    return m_admin ? m_admin->CurrentIndex() : -1;
}

// Null means there is no current ZDX or no field at the index. A negative index gives the defaults
// object, so loading and saving need no separate path for it. The pointer is borrowed from the ZDX
// and should be fetched again after the index changes, not kept.
ZDX_Field_Class* ZDX_Field_Form::CurrentField() const
{
    ZDX_Class* z = currentZDX();
    if (!z) return nullptr;
    const int32_t index = currentIndex();
    if (index < 0) return &z->FieldDefaults();
    return z->Fields().item_index(index).get();
}

// Loads before showing, so the user does not see the boxes of a field that is still being filled.
// The call is modal.
void ZDX_Field_Form::ShowDialog()
{
    Form_Load();
    ShowModal(*this);
}

void ZDX_Field_Form::Form_Load()
{
    // Showing the field: a step that failed is logged and the window opens as it can.
    TrapAndGoOn(kFieldFormModule, QStringLiteral("Form_Load"),
                [&] { FormControls_Code::PositionFormFromSettings(*this, kFieldFormPositionKey, true); });
    // Not wrapped in a trap of its own, because LoadIndex traps its steps one by one. A single
    // trap round the whole would give up the remaining rows at the first failure.
    LoadIndex();
    TrapAndGoOn(kFieldFormModule, QStringLiteral("Form_Load"), [&] {
        // (The load's enableTest set the debug and field-area buttons for the mode.)
        if (ZDXDesigner().TemplateObjectsMode) {
            // This has to follow LoadIndex, whose last call, enableNavigation, sets Previous and
            // Next from the index and would switch them on again. With all three disabled, the
            // user is left with OK among the lower buttons for ending the dialog.
            Previous_Button->setEnabled(false);
            Next_Button->setEnabled(false);
            Cancel_Button->setEnabled(false);
        }
    });
}

// Accept and reject both end here, so the window position is saved whichever way the dialog
// closes.
void ZDX_Field_Form::done(int result)
{
    if (!m_positionSaved) {
        // The flag is set before the attempt, so a save of the position that fails is not tried
        // again if done runs a second time. A failure does not stop the dialog from closing.
        m_positionSaved = true;
        TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, kFieldFormPositionKey); });
    }
    QDialog::done(result);
}

// With three fields, index 0 allows only Next, index 1 allows both and index 2 only Previous. The
// defaults, at index -1, allow neither, and so does a missing ZDX, whose count is taken as 0
// unless the index is above 0.
void ZDX_Field_Form::enableNavigation()
{
    const int32_t index = currentIndex();
    ZDX_Class* z = currentZDX();
    const int32_t count = z ? z->Fields().Count() : 0;
    Previous_Button->setEnabled(index > 0);
    Next_Button->setEnabled(index >= 0 && index < count - 1);
}

// Builds one row for each control and setting. The sequence of the add calls is the load order,
// and the step given with each row decides its place in the save. A new setting therefore needs a
// position that suits loading and a step that suits saving.
QList<SettingsControlBinding> ZDX_Field_Form::fieldBindings()
{
    using namespace SettingsBinding;
    using F = ZDX_Field_Class;
    QList<SettingsControlBinding> out;
    QList<int> steps;
    // The two lists grow together, so steps[i] belongs to out[i]. Adding a row to one of them
    // directly would give every later row the wrong step in the sort below.
    auto add = [&](int step, SettingsControlBinding b) {
        out << std::move(b);
        steps << step;
    };
    // Names the value a number row uses for a blank box, such as 0 for a coordinate or 255 for the
    // end of a mask. Rows that pass an empty QString instead have no such number.
    const auto blankAs = [](const char* text) { return QLatin1String(text); };

    // Name, mandatory, disable data entry; then the data type, whose rule loads the rows
    // after it that have no load of their own here.
    add(kSaveFormat, Text(Field_Name_Textbox, F::Key_Name, TextRule::Trimmed));
    add(kSaveFormat, Check(Mandatory_Checkbox, F::Key_IsMandatory));
    add(kSaveFormat, Check(DisableDataEntry_Checkbox, F::Key_DisableDataEntry));
    add(kSaveFormat,
        Custom(
            optZoneType[0],
            [this](SettingsObject& o) {
                ZDX_Field_Class& f = fieldFormAsField(o);
                // Date is tested first, so a field with both flags set is shown as a date. Neither
                // flag gives alphanumeric, which has no flag of its own.
                const int type = f.IsDate()      ? FieldRuleRules::Date
                                 : f.IsNumeric() ? FieldRuleRules::Numeric
                                                 : FieldRuleRules::AlphaNumeric;
                optZoneType[type]->setChecked(true);
                // Called directly because checking a button that is already checked emits no
                // signal. Two date fields in a row would otherwise leave the second one showing
                // values of the first.
                optZoneType_Click(type);
            },
            [this](SettingsObject& o) {
                // Both flags are written each time. Moving from date to alphanumeric thus clears
                // the date flag and does not leave the old type behind.
                fieldFormAsField(o).setIsDate(optZoneType[FieldRuleRules::Date]->isChecked());
                fieldFormAsField(o).setIsNumeric(optZoneType[FieldRuleRules::Numeric]->isChecked());
            }));
    add(kSaveFormat, fieldFormSaveOnly(Number(ZDXMinLength_TextBox, F::Key_MinLength, QString())));
    add(kSaveFormat, fieldFormSaveOnly(Number(ZDXMaxLength_TextBox, F::Key_MaxLength, QString())));
    add(kSaveFormat, fieldFormSaveOnly(Text(ZDXRangeFrom_TextBox, F::Key_RangeFrom)));
    add(kSaveFormat, fieldFormSaveOnly(Text(ZDXRangeTo_TextBox, F::Key_RangeTo)));
    add(kSaveFormat, fieldFormSaveOnly(ListText(ZDXFormat_ComboBox, F::Key_Format)));
    add(kSaveFormat, fieldFormSaveOnly(Text(ZDXDateMask_TextBox, F::Key_DateMask)));
    add(kSaveValue, fieldFormSaveOnly(Check(ZDXUseTodaysDate_CheckBox, F::Key_UseTodaysDate)));
    add(kSaveValue, fieldFormSaveOnly(Check(ZDXUseCurrentTime_CheckBox, F::Key_UseCurrentTime)));
    // The position in this array ties a key to the checkbox at the same position in
    // BarcodeSources. Reordering one without the other would save a tick under the wrong source,
    // and more than six boxes would read past the end.
    const int sourceKeys[] = {
        F::Key_UseBarcode,      F::Key_UseBarcode2,           F::Key_UseDoc2Barcode,
        F::Key_UseDoc2Barcode2, F::Key_UseBatchHeaderBarcode, F::Key_UseBatchHeaderBarcode2};
    for (int i = 0; i < BarcodeSources.size(); ++i)
        add(kSaveValue, fieldFormSaveOnly(Check(BarcodeSources[i], sourceKeys[i])));

    // Every other row, in the order a load shows them.
    add(kSaveFormat,
        Number(ZDXFillZeros_TextBox, F::Key_FillZeros, blankAs("0"), FieldRuleRules::FillZerosText));
    add(kSaveFormat, Check(UseODBC_CheckBox, F::Key_ZDXEnableODBCLookup));
    // The stored number is the list position less 5, so the first five entries become -5 to -1 and
    // the sixth becomes 0. Loading adds the 5 back: a stored 2 selects position 7. With nothing
    // selected the index is -1, which is raised to 0 first and stored as -5.
    add(kSaveValue,
        ListIndex(
            PreviousFieldToCopy_ComboBox, F::Key_PreviousValueField,
            [](int32_t index) { return std::max(index, 0) - 5; }, [](int32_t stored) { return stored + 5; }));
    add(kSaveValue, Text(ZDXWindowTitle_TextBox, F::Key_ZDXWindowTitle));
    add(kSaveValue, Check(UseBrowseDialogDirectoryName_CheckBox, F::Key_UseBrowseDialogDirectoryName));
    add(kSaveValue,
        Text(SplitDelimiter_TextBox, F::Key_SplitDelimiter, TextRule::AsTyped, QStringLiteral("\\")));
    add(kSaveValue, Number(ExtractItem_TextBox, F::Key_ExtractItem, blankAs("0")));
    add(kSaveValue, Number(MaskStartColumn1_TextBox, F::Key_MaskStartColumn1, blankAs("1")));
    add(kSaveValue, Number(MaskEndColumn1_TextBox, F::Key_MaskEndColumn1, blankAs("255")));
    add(kSaveValue, Text(ZDXKeepLeftOf_TextBox, F::Key_KeepLeftOf));
    add(kSaveValue, Text(ZDXKeepRightOf_TextBox, F::Key_KeepRightOf));
    // An empty selection has index -1 and is stored as 0, the same as the first entry, so no
    // negative number reaches the settings.
    add(kSaveValue, ListIndex(GlobalVariables_ComboBox, F::Key_GlobalVariableNumber,
                              [](int32_t index) { return std::max(index, 0); }));
    add(kSaveValue, Check(ZDXReusePreviousFieldValue_CheckBox, F::Key_ZDXReusePreviousFieldValue));
    add(kSaveValue,
        Number(ZDXIncrementPreviousValueBy_TextBox, F::Key_ZDXIncrementPreviousValueBy, blankAs("0")));
    // The accessor takes a second argument besides the text, so a plain text row does not fit.
    // Load and save must pass the same 0 to reach the same value.
    add(kSaveValue, Custom(
                        PositionInFile_TextBox,
                        [this](SettingsObject& o) {
                            PositionInFile_TextBox->setText(fieldFormAsField(o).PositionInFile(0));
                        },
                        [this](SettingsObject& o) {
                            fieldFormAsField(o).setPositionInFile(PositionInFile_TextBox->text(), 0);
                        }));
    add(kSaveValue, Number(FieldSequenceNumber_TextBox, F::Key_FieldSequenceNumber, blankAs("0")));
    add(kSaveValue, Check(IncrementSequenceAfterDoc_Checkbox, F::Key_IncrementSequenceAfterDoc));
    add(kSaveValue, Check(IncrementSequenceAfterBatch_Checkbox, F::Key_IncrementSequenceAfterBatch));
    add(kSaveOutput, Check(UseFieldAsSubDirectoryName_CheckBox, F::Key_UseFieldAsSubdirectoryName));
    add(kSaveFormat, Check(SortList_CheckBox, F::Key_SortList));
    add(kSaveFormat, Check(AcceptNonListEntry_CheckBox, F::Key_AcceptNonListEntry));
    add(kSaveFormat, Check(UpdateList_CheckBox, F::Key_UpdateList));
    add(kSaveOutput, Check(UseFieldAsFilename_CheckBox, F::Key_UseFieldAsFilename));
    add(kSaveOutput,
        Number(TruncateDirectoryNameAfter_TextBox, F::Key_TruncateDirectoryNameAfter, QString()));
    // The control is a list editor, not a single box, so it turns the stored text into its entries
    // on load and hands back one text on save.
    add(kSaveOutput,
        Custom(
            SubDirectoryRanges,
            [this](SettingsObject& o) { SubDirectoryRanges->Load(fieldFormAsField(o).SubDirectoryRange()); },
            [this](SettingsObject& o) {
                fieldFormAsField(o).setSubDirectoryRange(SubDirectoryRanges->Value());
            }));
    add(kSaveOutput, Check(UseFieldAsPageNumberOffset_CheckBox, F::Key_UseFieldAsPageNumberOffset));
    add(kSaveOutput, Check(UseFieldAsRoutingText_CheckBox, F::Key_UseFieldAsRoutingText));
    add(kSaveOutput, Check(UseFieldinPDFKeyword_CheckBox, F::Key_UseFieldinPDFKeyword));
    add(kSaveOutput, Check(UseFieldinPDFBookmark_Checkbox, F::Key_UseFieldinPDFBookmark));
    add(kSaveOutput, Text(ZDXRemoveFieldCharacters_TextBox, F::Key_CharactersToRemove));
    add(kSaveOutput, Text(ZDXReplaceFieldOutputStringFrom_TextBox, F::Key_ReplaceOutputStringFrom));
    add(kSaveOutput, Text(ZDXReplaceFieldOutputStringTo_TextBox, F::Key_ReplaceOutputStringTo));
    // The prefix and suffix show field tokens by name and store them by number.
    const struct
    {
        QLineEdit* box;
        int key;
    } affixes[] = {{ZDXFieldPrefixCharacters_TextBox, F::Key_PrefixCharacters},
                   {ZDXFieldSuffixCharacters_TextBox, F::Key_SuffixCharacters}};
    for (const auto& affix : affixes) {
        // The lambdas outlive this loop and run on later loads and saves. They capture these
        // copies of the pointer and the key by value, as a reference to the loop's own entry would
        // dangle.
        QLineEdit* box = affix.box;
        const int key = affix.key;
        add(kSaveOutput, Custom(
                             box,
                             [this, box, key](SettingsObject& o) {
                                 const QString stored = o.value(key).toString();
                                 ZDX_Class* z = currentZDX();
                                 // Only a text holding "<<" can contain a token, so anything else
                                 // is shown unchanged. Without a ZDX there are no field names to
                                 // look up and the numbered form is shown as it is.
                                 if (z && stored.contains(QStringLiteral("<<"))) {
                                     ZDX_ZdxFields fields(*z);
                                     box->setText(ZDX_Code::DecodeCustomFormat(fields, stored));
                                 } else {
                                     box->setText(stored);
                                 }
                             },
                             [this, box, key](SettingsObject& o) {
                                 const QString shown = box->text();
                                 ZDX_Class* z = currentZDX();
                                 // The mirror of the load: a shown name becomes its number again
                                 // before it is stored. The check is made on the text in the box,
                                 // so a token typed just now is encoded as well.
                                 if (z && shown.contains(QStringLiteral("<<"))) {
                                     ZDX_ZdxFields fields(*z);
                                     o.setValue(key, ZDX_Code::EncodeCustomFormat(fields, shown));
                                 } else {
                                     o.setValue(key, shown);
                                 }
                             }));
    }
    add(kSaveProcessing, Text(ZDXRemoveFieldInputCharacters_TextBox, F::Key_InputCharactersToRemove));
    add(kSaveProcessing, Text(ZDXReplaceFieldInputStringFrom_TextBox, F::Key_ReplaceInputStringFrom));
    add(kSaveProcessing, Text(ZDXReplaceFieldInputStringTo_TextBox, F::Key_ReplaceInputStringTo));
    add(kSaveProcessing, Text(ZDXFieldInputValidationMask_TextBox, F::Key_InputValidationMask));
    add(kSaveProcessing, Text(ZDXFieldToolTipMessage_TextBox, F::Key_TooltipMessage));
    add(kSaveOutput,
        Custom(
            OutputFieldFormat_ComboBox,
            [this](SettingsObject& o) {
                // The choices are put in first and the stored value is selected afterwards, since
                // selecting from an empty list would find nothing. Clearing beforehand keeps
                // repeated loads from adding the two entries again.
                OutputFieldFormat_ComboBox->clear();
                OutputFieldFormat_ComboBox->addItems({QStringLiteral("None"), QStringLiteral("99 99999999")});
                // A temporary row is made just to borrow its load function. The save below borrows
                // the other half, so both follow the same rule for list texts.
                ListText(OutputFieldFormat_ComboBox, F::Key_ZDXOutputFieldFormat).load(o);
            },
            ListText(OutputFieldFormat_ComboBox, F::Key_ZDXOutputFieldFormat).save));
    add(kSaveEnhancement, Check(UseFieldAsImage_CheckBox, F::Key_UseZoneAsImage));
    add(kSaveEnhancement, ListText(FieldImageOutputType_Combobox, F::Key_ZoneImageOutputType));
    add(kSaveEnhancement, ListIndex(FieldImageFilename_ComboBox, F::Key_ImageFilename,
                                    [](int32_t index) { return std::max(index, 0); }));
    // Two buttons stand for one flag: the first means true, the second false. Saving looks at the
    // first alone, because the flag has no third state.
    add(kSaveLocationOption,
        Custom(
            optZoneCoordinates[0],
            [this](SettingsObject& o) {
                optZoneCoordinates[fieldFormAsField(o).ZoneCoordinates() ? 0 : 1]->setChecked(true);
            },
            [this](SettingsObject& o) {
                fieldFormAsField(o).setZoneCoordinates(optZoneCoordinates[0]->isChecked());
            }));
    add(kSaveLocation, Number(ZDXFieldLeft_TextBox, F::Key_ZoneLeft, blankAs("0")));
    add(kSaveLocation, Number(ZDXFieldTop_TextBox, F::Key_ZoneTop, blankAs("0")));
    add(kSaveLocation, Number(ZDXFieldRight_TextBox, F::Key_ZoneRight, blankAs("0")));
    add(kSaveLocation, Number(ZDXFieldBottom_TextBox, F::Key_ZoneBottom, blankAs("0")));
    add(kSaveLocation, Number(ZDXFieldPageNumber_TextBox, F::Key_ZonePageNumber, blankAs("1")));
    add(kSaveLocation, Check(FieldLocatedRelativeToCorner_CheckBox, F::Key_ZoneLocatedRelativeToCorner));
    add(kSaveLocation,
        Custom(
            TemplateName_Label,
            [this](SettingsObject&) {
                // The template belongs to the ZDX and not to the field. Its path is built only
                // when the user settings are loaded too, and otherwise the label is emptied so
                // that it cannot keep an old path.
                ZDX_Class* z = currentZDX();
                TemplateName_Label->setText(z && UserSettingsIfLoaded() ? ZDXTemplateFullPath(*z) : QString());
            },
            nullptr));
    add(kSaveOCR, Check(UseFieldAsOCRZone_CheckBox, F::Key_UseZoneAsOCRZone));
    // Only positions 1 to 3 are stored as they are. An empty selection, at -1, and a position such
    // as 4 both become 0.
    add(kSaveOCR, ListIndex(OCR_ComboBox, F::Key_OCREngine,
                            [](int32_t index) { return index >= 1 && index <= 3 ? index : 0; }));
    add(kSaveOCR, Number(OCRConfidenceThreshold_TextBox, F::Key_OCRConfidenceThreshold, blankAs("90")));
    add(kSaveOCR, Check(UseDiscover_Checkbox, F::Key_UseDiscover));
    add(kSaveICR, Check(UseFieldAsICRZone_CheckBox, F::Key_UseZoneAsICRZone));
    add(kSaveICR, Options(optICROCRType, F::Key_ICROCRType, 0));
    add(kSaveICR, Number(ICRConfidenceThreshold_TextBox, F::Key_ICRConfidenceThreshold, blankAs("90")));
    add(kSaveICR, Number(ICRMinimumCharacterHeight_Textbox, F::Key_ICRMinimumCharacterHeight, blankAs("1")));
    add(kSaveICR,
        Number(ICRMaximumCharacterHeight_Textbox, F::Key_ICRMaximumCharacterHeight, blankAs("200")));
    add(kSaveICR, Custom(
                      ICRCharSetTypeAll_CheckBox,
                      [this](SettingsObject& o) {
                          // Everything is unticked before the stored set is applied, because the
                          // ticks further down only ever switch a box on. Without this, character
                          // sets of the field shown before would remain ticked.
                          for (QCheckBox* box : ICRCharSets)
                              box->setChecked(false);
                          ICRCharSetTypeAll_CheckBox->setChecked(false);
                          bool all = false;
                          const QList<bool> boxes =
                              FieldRuleRules::BoxesFromRecSet(fieldFormAsField(o).ICRZoneRecSet(), &all);
                          if (all) ICRCharSetTypeAll_CheckBox->setChecked(true);
                          // The helper must return at least as many entries as there are
                          // checkboxes here, in the same order, as the list is indexed without a
                          // check.
                          for (int i = 0; i < ICRCharSets.size(); ++i)
                              if (boxes[i]) ICRCharSets[i]->setChecked(true);
                      },
                      [this](SettingsObject& o) {
                          // The list is filled in the order of ICRCharSets, the order in which the
                          // load reads it back. The box for all sets is passed separately and is
                          // not one of the entries.
                          QList<bool> boxes;
                          for (QCheckBox* box : ICRCharSets)
                              boxes << box->isChecked();
                          fieldFormAsField(o).setICRZoneRecSet(FieldRuleRules::RecSetFromBoxes(
                              boxes, ICRCharSetTypeAll_CheckBox->isChecked()));
                      }));
    add(kSaveICR, ListText(ICROCRLanguage_ComboBox, F::Key_ICROCRLanguage));
    add(kSaveICR, Check(EnableFieldRemoveLines_CheckBox, F::Key_EnableZoneRemoveLines));
    add(kSaveICR,
        Number(FieldRemoveLineGteLenPixels_TextBox, F::Key_ZoneRemoveLineGteLenPixels, blankAs("64")));
    add(kSaveICR,
        Number(FieldRemoveLineLteWidthPixels_TextBox, F::Key_ZoneRemoveLineLteWidthPixels, blankAs("6")));
    add(kSaveICR, Check(EnableFieldRemoveCombs_CheckBox, F::Key_EnableZoneRemoveCombs));
    // Each colour has three boxes, and their order must match the keys: position 0 is the start of
    // the range, 1 its end and 2 the replacement. The table holds pointers to the box lists, which
    // avoids copying them.
    const struct
    {
        QList<QLineEdit*>* boxes;
        int keys[3];
    } colours[] = {
        {&Colour_Red_Textbox, {F::Key_ColourRedStart, F::Key_ColourRedEnd, F::Key_ColourRedReplace}},
        {&Colour_Green_Textbox, {F::Key_ColourGreenStart, F::Key_ColourGreenEnd, F::Key_ColourGreenReplace}},
        {&Colour_Blue_Textbox, {F::Key_ColourBlueStart, F::Key_ColourBlueEnd, F::Key_ColourBlueReplace}}};
    for (const auto& colour : colours)
        for (int i = 0; i < 3; ++i)
            add(kSaveEnhancement,
                Number((*colour.boxes)[i], colour.keys[i], blankAs("0"), FieldRuleRules::ColourText));
    add(kSaveEnhancement,
        Number(ResizeFieldHorizontally_TextBox, F::Key_ResizeZoneHorizontally, blankAs("0")));
    add(kSaveEnhancement, Number(ResizeFieldVertically_TextBox, F::Key_ResizeZoneVertically, blankAs("0")));
    add(kSaveEnhancement, Check(Negation_CheckBox, F::Key_EnableZoneNegation));
    add(kSaveEnhancement, Check(Deskew_CheckBox, F::Key_EnableZoneDeskew));
    add(kSaveEnhancement, Check(EnableFieldEnhancementThinner_CheckBox, F::Key_EnableZoneEnhancementThinner));
    add(kSaveEnhancement, Check(EnableFieldEnhancementThicker_CheckBox, F::Key_EnableZoneEnhancementThicker));
    add(kSaveEnhancement, Check(EnableFieldDespeckle_CheckBox, F::Key_EnableZoneDespeckle));
    add(kSaveEnhancement, Number(FieldDespecklePixels_TextBox, F::Key_ZoneDespecklePixels, blankAs("1")));
    add(kSaveEnhancement, Check(ZDXHideTemplateFieldFromOperator_CheckBox, F::Key_HideZoneFromOperator));
    add(kSaveBCR, Check(UseFieldAsBCRZone_CheckBox, F::Key_UseZoneAsBCRZone));
    add(kSaveBCR, ListText(Barcodes_ComboBox, F::Key_ZoneBarcodeType));
    add(kSaveBCR, Text(ReadBarcodeNumber_TextBox, F::Key_ReadBarcodeNumber, TextRule::AsTyped, QStringLiteral("1")));
    add(kSaveBCR, Text(BarcodeStartsWith_TextBox, F::Key_BarcodeStartsWith, TextRule::Trimmed));
    add(kSaveBCR, Number(BarcodeMinimumLength_Textbox, F::Key_BarcodeMinimumLength, blankAs("0")));
    add(kSaveBCR, Number(BarcodeMaximumLength_Textbox, F::Key_BarcodeMaximumLength, blankAs("0")));
    add(kSaveBCR, Check(UseBarcodeMask_CheckBox, F::Key_UseBarcodeMask));
    add(kSaveBCR, Number(MaskStartColumn_TextBox, F::Key_MaskStartColumn, blankAs("1")));
    add(kSaveBCR, Number(MaskEndColumn_TextBox, F::Key_MaskEndColumn, blankAs("255")));
    add(kSaveBCR, Check(RotateAutoBCR_CheckBox, F::Key_RotateAutoBCR));
    add(kSaveBCR, Check(BarcodeLocatedAnywhere_CheckBox, F::Key_BarcodeLocatedAnywhere));
    add(kSaveOMR, Check(UseFieldAsOMRZone_CheckBox, F::Key_UseZoneAsOMRZone));
    add(kSaveOMR, Check(UseTemplateLevelOMR_Defaults_Checkbox, F::Key_UseFormLevelOMRZoneDefaults));
    add(kSaveOMR, Number(FieldOMRAdjustedHeight_TextBox, F::Key_ZoneOMRAdjustedHeight, blankAs("0")));
    add(kSaveOMR, Number(FieldOMRAdjustedWidth_TextBox, F::Key_ZoneOMRAdjustedWidth, blankAs("0")));
    add(kSaveOMR, Number(FieldOMRBorderPercentage_TextBox, F::Key_ZoneOMRBorderPercentage, blankAs("0")));
    // Makes a text rule with its own fallback, so the three percentage rows can share one
    // function. The returned lambda keeps only the pointer, which is fine for string literals
    // because they last as long as the program. A temporary buffer must not be passed.
    const auto percent = [](const char* fallback) {
        return [fallback](const QString& text) {
            return FieldRuleRules::PercentText(text, QLatin1String(fallback));
        };
    };
    add(kSaveOMR, Number(HitFillMinimumPercentage_TextBox, F::Key_HitFillMinimumPercentage, blankAs("5"),
                         percent("5")));
    add(kSaveOMR, Number(HitFillMaximumPercentage_TextBox, F::Key_HitFillMaximumPercentage, blankAs("100"),
                         percent("100")));
    add(kSaveOMR, Number(HitFillQuestionablePercentage_TextBox, F::Key_HitFillQuestionablePercentage,
                         blankAs("1"), percent("1")));
    add(kSaveOMR, Text(HitValue_TextBox, F::Key_HitValue));
    add(kSaveOMR, Text(MissValue_TextBox, F::Key_MissValue));
    // A hit or miss value longer than the maximum length raises it.
    add(kSaveOMR, Custom(MissValue_TextBox, nullptr, [](SettingsObject& o) {
            ZDX_Field_Class& f = fieldFormAsField(o);
            // Works on stored values and not on the boxes, so the maximum length and both texts
            // have to be written already. The length is stored in the earlier format step, and the
            // texts by the two rows just above, which the stable sort keeps ahead of this one.
            // Moving this row up would compare with the old texts.
            f.setMaxLength(FieldRuleRules::RaisedMaxLength(f.MaxLength(), f.HitValue(), f.MissValue()));
        }));
    add(kSaveProcessing, Number(ZDXRowsInZone_TextBox, F::Key_ZDXRowsInZone, QString()));
    add(kSaveProcessing, Options(optCase, F::Key_IndexCase, 0));
    add(kSaveProcessing, Check(AutoMoveToNextField_CheckBox, F::Key_AutoMoveToNextField));
    add(kSaveProcessing, Check(AutoSubmitDocument_CheckBox, F::Key_AutoSubmitDocument));
    add(kSaveProcessing, Check(UseODBCValidation_CheckBox, F::Key_ZDXEnableODBCValidation));
    add(kSaveProcessing,
        Check(ZDXProcessFieldOnBatchHeaderPageOnly_CheckBox, F::Key_ZDXProcessZoneOnBatchHeaderPageOnly));
    add(kSaveProcessing, ListText(SpellingDictionary_ComboBox, F::Key_DictionaryName));
    // As with the barcode sources, key and checkbox are matched by position alone. The list of
    // boxes must keep this order and hold no more than five.
    const int docuShareKeys[] = {F::Key_BrowseDocushareFolder, F::Key_AppendDocushareFile,
                                 F::Key_PrependDocushareFile, F::Key_ReplaceDocushareFile,
                                 F::Key_CreateDocushareFolder};
    for (int i = 0; i < DocuShareBoxes.size(); ++i)
        add(kSaveDocuShare, Check(DocuShareBoxes[i], docuShareKeys[i]));
    add(kSaveMeridio, Options(MeridioBrowseType_OptionButton, F::Key_MeridioBrowseType, 0));
    add(kSaveTRIM, Options(optTRIMBrowseButtonType, F::Key_TRIMBrowseButtonType, 0));
    add(kSaveTRIM, Text(TRIMLookupSetName_TextBox, F::Key_TRIMLookupSetName));
    add(kSaveObjective, Options(optObjectiveBrowseButtonType, F::Key_ObjectiveBrowseButtonType, 0));
    add(kSaveObjective, Text(ObjectiveParentFolder_TextBox, F::Key_ObjectiveParentFolder));
    add(kSaveObjective, Text(ObjectiveWorkflowObjectTypes_Textbox, F::Key_ObjectiveWorkflowObjectTypes));
    add(kSaveWorkSite, Options(optWorkSite8XBrowseButtonType, F::Key_WorkSite8XBrowseButtonType, 0));
    const struct
    {
        QLineEdit* box;
        int key;
        // Each attribute box has its own clean-up function, kept here as a plain function pointer
        // so that both can go through the same loop.
        QString (*fix)(const QString&);
    } attributes[] = {{WorkSite8XCustomAttribute_TextBox, F::Key_WorkSite8XCustomAttribute,
                       FieldRuleRules::WorkSiteAttributeText},
                      {WorkSite8XParentCustomAttribute_TextBox, F::Key_WorkSite8XParentCustomAttribute,
                       FieldRuleRules::WorkSiteParentAttributeText}};
    for (const auto& attribute : attributes) {
        QLineEdit* box = attribute.box;
        const int key = attribute.key;
        const auto fix = attribute.fix;
        add(kSaveWorkSite, Custom(
                               box, [box, key](SettingsObject& o) { box->setText(o.value(key).toString()); },
                               [box, key, fix](SettingsObject& o) {
                                   // The corrected text goes back into the box before it is
                                   // stored. If the window stays open after a failed save, the
                                   // user therefore sees the text that was handed to the setting.
                                   box->setText(fix(box->text()));
                                   o.setValue(key, box->text());
                               }));
    }
    add(kSaveDocuShare, Check(ZDXBrowseExplorerFolder_CheckBox, F::Key_BrowseExplorerFolder));
    add(kSaveQAS, Custom(
                      QAS_Lookup_CheckBox,
                      [this](SettingsObject& o) {
                          // Any browse type above 0 shows as a tick, while a tick is stored as 1
                          // and an empty box as 0.
                          QAS_Lookup_CheckBox->setChecked(fieldFormAsField(o).QAS_BrowseType() > 0);
                      },
                      [this](SettingsObject& o) {
                          fieldFormAsField(o).setQAS_BrowseType(QAS_Lookup_CheckBox->isChecked() ? 1 : 0);
                      }));
    add(kSaveValue, Check(IsBlank_CheckBox, F::Key_IgnoreWhenFieldIsBlank));
    add(kSaveValue, ListIndex(BlankField_ComboBox, F::Key_IgnoreBasedOnField,
                              [](int32_t index) { return std::max(index, 0); }));
    add(kSaveValue, Check(ZDXHideFieldFromOperator_CheckBox, F::Key_HideFieldFromOperator));
    // The list is loaded with the field's stored sort setting, not with the state of the checkbox.
    // It has the last step of all, so its value is written after the type, the lengths and the
    // sort setting.
    add(kSaveValueList,
        Custom(
            ValueList,
            [this](SettingsObject& o) {
                ValueList->Load(fieldFormAsField(o).Default(), fieldFormAsField(o).SortList());
            },
            [this](SettingsObject& o) { fieldFormAsField(o).setDefault(ValueList->Value()); }));

    // The save order: stable by step, so rows of one step keep the load order.
    QList<int> order(out.size());
    // Positions are sorted instead of the rows themselves, because the step of a row is found
    // through its original position and out has to keep the load order.
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stability matters wherever rows of one step depend on each other. The subfolder checkbox,
    // for example, loads before the sort checkbox, but its output step puts it later in the save,
    // while the sort checkbox stays ahead of the other format rows added after it.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return steps[a] < steps[b]; });
    m_saveOrder.clear();
    // The rows are copied, so the two lists can be walked independently. Both copies point to the
    // same controls.
    for (int i : order)
        m_saveOrder << out[i];
    return out;
}

// Shows the current field in all tabs, and returns without touching anything when there is none.
// The steps run in a fixed order: the combo box entries come before the values that select among
// them, and the values before the rules and tabs that depend on them.
void ZDX_Field_Form::LoadIndex()
{
    ZDX_Field_Class* f = CurrentField();
    if (!f) return;
    // Marks the changes below as made by the load and not by the user. It is lowered again after
    // the trapped steps, so a failed step does not leave it raised.
    m_loading = true;
    const int32_t index = currentIndex();
    // Showing the field's values: a step that failed is logged and the others still shown.
    TrapAndGoOn(kFieldFormModule, QStringLiteral("LoadIndex"), [&] {
        // The index counts from 0 and the title from 1, so index 2 is shown as field 3 with its
        // name in brackets.
        setWindowTitle(index < 0 ? fieldFormAppTitle() + QStringLiteral(" - Field Property Defaults")
                                 : fieldFormAppTitle() + QStringLiteral(" - Properties ") +
                                       QStringLiteral("for Field %1 (%2)").arg(index + 1).arg(f->name()));
    });
    // The entries have to be there before the bindings run, because their rows select by position
    // and an empty combo box has no position to select.
    TrapAndGoOn(kFieldFormModule, QStringLiteral("LoadIndex"), [&] { FillPreviousZoneComboBoxes(); });
    TrapAndGoOn(kFieldFormModule, QStringLiteral("LoadIndex"), [&] {
        ZDXDateMask_TextBox->clear();
        // These flags still describe the field shown before. They are reset ahead of the bindings,
        // since the data type row runs optZoneType_Click for the new field during that pass.
        mbIsDate = false;
        mbIsNumeric = false;
        // A semicolon in the default value marks a list, so "A;B" counts as one and "A" does not.
        // A date field is left out even if its default contains a semicolon.
        mbIsList = f->Default().contains(QLatin1Char(';')) && !f->IsDate();
    });
    // The callback puts a separate trap round each row. One value that cannot be shown costs only
    // its own control, and the rows after it still load.
    SettingsBinding::LoadAll(m_bindings, *f, [](const std::function<void()>& step) {
        TrapAndGoOn(kFieldFormModule, QStringLiteral("LoadIndex"), step);
    });
    TrapAndGoOn(kFieldFormModule, QStringLiteral("LoadIndex"), [&] {
        // Has to come before the choice of the tab, because the remembered tab is accepted only if
        // it is visible for this field.
        setTabVisibility();
        AcceptNonListEntry_CheckBox->setEnabled(true);
        UpdateList_CheckBox->setEnabled(true);
        ZDXBrowseExplorerFolder_CheckBox->setEnabled(true);
        fillFieldTokenLists();
        applyStateRules();
        const int32_t lastTab = currentZDX() ? currentZDX()->LastZDXRuleTab() : 0;
        // The remembered number is checked in full: with five tabs, a stored 7 or -1 falls back to
        // the first tab, and so does a tab that is hidden for this field.
        const int tab =
            lastTab >= 0 && lastTab < Rule_SSTab->count() && Rule_SSTab->isTabVisible(lastTab) ? lastTab : 0;
        // Setting the index a tab widget already has emits no change signal. The handler is
        // therefore called directly in that case, so its work is done for the new field too.
        if (Rule_SSTab->currentIndex() == tab)
            Rule_SSTab_Click(tab);
        else
            Rule_SSTab->setCurrentIndex(tab);
    });
    // Lowered before the closing rules run, so that they act on the finished state of the controls
    // and not as part of the load.
    m_loading = false;
    TrapAndGoOn(kFieldFormModule, QStringLiteral("LoadIndex"), [&] { BrowseDependentRule(); });
    enableTest(); // Test also needs a zone: right and bottom other than "0"
    // Comes last and depends on the index and the number of fields alone, not on any value loaded
    // above.
    enableNavigation();
}

// Returns true only when every rule was taken. False covers two cases: a refusal before anything
// was written, and a failure during the writing, after which some rules may already be in the
// field.
bool ZDX_Field_Form::SaveIndex()
{
    ZDX_Field_Class* f = CurrentField();
    if (!f) return false;
    // Shows the wait pointer until the function returns, whichever way it does.
    ScreenPointer::Scope hourglass;
    const int32_t index = currentIndex();

    // Every check first: a refused save writes nothing. A text the settings file cannot hold
    // (a pasted line break or control character) is named and shown before anything else.
    // The test's result boxes are no settings: they are set aside for the check only, and
    // show their texts again before any message.
    {
        // Held in an optional so that it can be ended early, from inside the callback. If the
        // callback does not run, the end of this block restores the texts.
        std::optional<ResultBoxesAside> results(std::in_place,
                                                QList<QLineEdit*>{Field_Value_TextBox, Confidence_TextBox, Fill_TextBox});
        const bool refused = SettingsBinding::RefuseUnstorableBox(
            this,
            {ValueList->cmbList[0]->view(), ValueList->cmbList[1]->view(), SubDirectoryRanges->lstSubDirectoryRange},
            [&](QWidget* box) {
                // Restores the result boxes before the tab is changed and the box shown, so the
                // user does not find them empty behind the message.
                results.reset();
                ShowBoxOnItsTab(box);
            });
        if (refused) return false;
    }
    // A blank box is given its number before the input is collected. The 0 stays visible even when
    // one of the checks below refuses the save.
    if (ZDXFillZeros_TextBox->text().trimmed().isEmpty()) ZDXFillZeros_TextBox->setText(QStringLiteral("0"));
    FieldRuleRules::SaveInput in;
    // Tells the checks whether they are looking at a real field or at the defaults, which have no
    // position in the field list.
    in.editingDefaults = index < 0;
    in.drawingDataZones = ZDXDesigner().DesignerObjectType == 1;
    in.name = Field_Name_Textbox->text();
    in.useSubFolderName = UseFieldAsSubDirectoryName_CheckBox->isChecked();
    in.populateUsingODBC = UseODBC_CheckBox->isChecked();
    // This comes from the stored field, unlike the entries around it, which are read from the
    // controls.
    in.odbcListMode = f->ZDXRebuildODBCLookupList();
    in.trimBrowse = Form_Code::GetSelectedOptionIndex(optTRIMBrowseButtonType, 0);
    in.objectiveBrowse = Form_Code::GetSelectedOptionIndex(optObjectiveBrowseButtonType, 0);
    in.workSiteBrowse = Form_Code::GetSelectedOptionIndex(optWorkSite8XBrowseButtonType, 0);
    in.anyDocuShareBox = std::any_of(DocuShareBoxes.begin(), DocuShareBoxes.end(),
                                     [](QCheckBox* box) { return box->isChecked(); });
    // The lengths and ranges are passed as typed and not converted here, so the checks can tell a
    // blank box from a zero.
    in.minLength = ZDXMinLength_TextBox->text();
    in.maxLength = ZDXMaxLength_TextBox->text();
    in.rangeFrom = ZDXRangeFrom_TextBox->text();
    in.rangeTo = ZDXRangeTo_TextBox->text();
    in.prefix = ZDXFieldPrefixCharacters_TextBox->text();
    in.suffix = ZDXFieldSuffixCharacters_TextBox->text();
    in.useFieldAsFilename = UseFieldAsFilename_CheckBox->isChecked();
    in.omr = UseFieldAsOMRZone_CheckBox->isChecked();
    in.numeric = optZoneType[FieldRuleRules::Numeric]->isChecked();
    in.hitValue = HitValue_TextBox->text();
    in.missValue = MissValue_TextBox->text();
    const FieldRuleRules::SaveRefusal refusal = FieldRuleRules::CheckSave(in);
    // The checks only return their findings. Showing the messages, switching the tab and placing
    // the cursor are done here, which keeps the rules free of any control.
    if (!refusal.messages.isEmpty()) {
        for (const QString& message : refusal.messages)
            MsgBox(message, refusal.icon);
        // The tab is switched before the focus is set, because a box on a hidden page cannot take
        // the cursor. A negative number means the refusal belongs to no particular tab, and the
        // current one stays.
        if (refusal.tab >= 0) Rule_SSTab->setCurrentIndex(refusal.tab);
        QWidget* focus = nullptr;
        // Translates the place named by the checks into a control. A new value of the enumeration
        // needs a case here, or the pointer stays null and the cursor does not move.
        switch (refusal.focus) {
        case FieldRuleRules::Focus::Name:
            focus = Field_Name_Textbox;
            break;
        case FieldRuleRules::Focus::MinLength:
            focus = ZDXMinLength_TextBox;
            break;
        case FieldRuleRules::Focus::MaxLength:
            focus = ZDXMaxLength_TextBox;
            break;
        case FieldRuleRules::Focus::RangeFrom:
            focus = ZDXRangeFrom_TextBox;
            break;
        case FieldRuleRules::Focus::RangeTo:
            focus = ZDXRangeTo_TextBox;
            break;
        case FieldRuleRules::Focus::Prefix:
            focus = ZDXFieldPrefixCharacters_TextBox;
            break;
        case FieldRuleRules::Focus::Suffix:
            focus = ZDXFieldSuffixCharacters_TextBox;
            break;
        case FieldRuleRules::Focus::HitValue:
            focus = HitValue_TextBox;
            break;
        case FieldRuleRules::Focus::MissValue:
            focus = MissValue_TextBox;
            break;
        case FieldRuleRules::Focus::None:
            break;
        }
        if (focus) focus->setFocus();
        return false;
    }

    // Then every rule, the data type with them. A rule that could not be taken fails the
    // save: the window stays open on it.
    Err::clear();
    bool taken = true;
    SettingsBinding::SaveAll(m_saveOrder, *f, [&](const std::function<void()>& step) {
        // The trap stands to the left of the && on purpose. With taken first, the short circuit
        // would skip every row after the first failure, whereas here all rows are tried and one
        // failure still makes the result false.
        taken = Trap(kFieldFormModule, QStringLiteral("SaveIndex"), step) && taken;
    });
    // Only a real field can have a partner, so the defaults are left out. It runs after the rows,
    // when the new settings are in the field, and a failure counts against the save like that of
    // any row.
    if (index >= 0)
        taken = Trap(kFieldFormModule, QStringLiteral("SaveIndex"),
                     [&] {
                         if (ZDX_Fields_Collection* fields = f->Parent())
                             fields->CreatePartnerIfNeeded(f->Index());
                     }) &&
                taken;
    // Reported even when a rule failed, because other rows may have been written by then and the
    // ZDX no longer matches what was loaded.
    if (m_admin) m_admin->SetZDX_SettingsChanged();
    if (!taken) {
        // The reason comes from the error state, which was cleared before the rows ran and so
        // cannot carry a message from some earlier action. If it is blank, a general wording takes
        // its place.
        const QString why = Err::current().description.trimmed();
        SettingsBinding::TellNotSaved(index < 0 ? QStringLiteral("The field property defaults")
                                                : QStringLiteral("Field %1").arg(index + 1),
                                      why.isEmpty() ? QStringLiteral("a rule could not be taken") : why);
        return false;
    }
    return true;
}

// The save must come first, while the index still points to the field in the window. Changing the
// index earlier would write the shown values into the neighbouring field.
void ZDX_Field_Form::navigate(int32_t index)
{
    if (!m_admin || !SaveIndex()) return;
    // The test results were read for the field being left. No binding fills these boxes, so the
    // load would not replace them and they have to be emptied here.
    Field_Value_TextBox->clear();
    Validated_Field_Value_ComboBox->clear();
    Confidence_TextBox->clear();
    Fill_TextBox->clear();
    // From here on CurrentField returns the new field, which is what the load below shows.
    m_admin->setCurrentIndex(index);
    LoadIndex();
}
