// The field rule editor's enabling rules, the data type, the browse rule, the key filters,
// the lists of earlier fields and the field tokens of the Output tab.

#include "zdx/designer/ZDX_Field_Form.h"

#include "forms/Form_Code_KeyFilters.h"
#include "forms/Form_Code_Lists.h"
#include "forms/KeyFilter.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/SettingsObject.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/designer/Discover_Form.h"
#include "zdx/designer/FieldRuleRules.h"
#include "zdx/designer/FieldValueList.h"
#include "zdx/designer/SubDirectoryRangeList.h"
#include "zdx/designer/ZDX_Form.h"
#include "zdx/designer/ZDX_ODBC_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {
// Passed to TrapAndGoOn with a handler's name, so that each trapped action carries the module it
// belongs to.
const QString kFieldFormRulesModule = QStringLiteral("ZDX_Field_Form");

// Checking one box of a group unchecks the others.
void rulesUncheckOthersOnCheck(QObject* context, const QList<QCheckBox*>& group)
{
    // The lambdas capture group by value because they outlive this call, and the callers pass
    // lists that are gone once it returns. The context object ties the connections to its own
    // lifetime.
    for (QCheckBox* box : group)
        QObject::connect(box, &QCheckBox::toggled, context, [group, box](bool on) {
            // Unchecking a sibling below emits its own toggled(false), which stops here. Without
            // this return the handlers would answer each other. It also lets the user leave the
            // whole group unchecked.
            if (!on) return;
            for (QCheckBox* other : group)
                if (other != box) other->setChecked(false);
        });
}
} // namespace

// Wires the widgets to the apply...State methods and the browse rule. The choice of signal
// matters: clicked, activated and textActivated come from the user alone, while toggled and
// currentIndexChanged also fire when code changes a widget, but only on a real change. Call it
// once, after the widgets exist; a second call would double the connections, so one picked token
// would be inserted twice.
void ZDX_Field_Form::connectRules()
{
    // Since clicked is not emitted by setChecked, code that selects a data type itself has to call
    // optZoneType_Click to get the dependent boxes updated.
    for (int i = 0; i < optZoneType.size(); ++i)
        connect(optZoneType[i], &QRadioButton::clicked, this, [this, i] { optZoneType_Click(i); });
    connect(ZDXFormat_ComboBox, &QComboBox::textActivated, this, [this](const QString& format) {
        // Only for a date does the format fix the length: picking a format of 8 characters sets
        // both minimum and maximum to 8. For other types the lengths stay as entered.
        if (!optZoneType[FieldRuleRules::Date]->isChecked()) return;
        ZDXMinLength_TextBox->setText(QString::number(format.size()));
        ZDXMaxLength_TextBox->setText(QString::number(format.size()));
    });

    // One recognition type per field.
    connect(UseFieldAsOCRZone_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        // Each setChecked(false) runs the other type's toggled handler to its end before this one
        // continues, so the other type's boxes are already disabled when applyOCRState runs. The
        // nested handlers get on == false and uncheck nothing further.
        if (on) {
            UseFieldAsICRZone_CheckBox->setChecked(false);
            UseFieldAsOMRZone_CheckBox->setChecked(false);
            UseFieldAsBCRZone_CheckBox->setChecked(false);
        } else {
            UseBarcode_CheckBox->setEnabled(true);
            UseBarcode2_CheckBox->setEnabled(true);
        }
        applyOCRState();
    });
    connect(UseFieldAsICRZone_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            UseFieldAsOCRZone_CheckBox->setChecked(false);
            UseFieldAsOMRZone_CheckBox->setChecked(false);
            UseFieldAsBCRZone_CheckBox->setChecked(false);
        } else {
            for (QCheckBox* box : BarcodeSources)
                box->setEnabled(true);
        }
        // Called for both directions, so the ICR boxes follow the check mark whether the user
        // cleared it or another recognition type did.
        applyICRState();
    });
    connect(UseFieldAsOMRZone_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            UseFieldAsICRZone_CheckBox->setChecked(false);
            UseFieldAsOCRZone_CheckBox->setChecked(false);
            UseFieldAsBCRZone_CheckBox->setChecked(false);
        } else {
            for (QCheckBox* box : BarcodeSources)
                box->setEnabled(true);
        }
        applyOMRState();
    });
    connect(UseTemplateLevelOMR_Defaults_Checkbox, &QCheckBox::toggled, this, [this] { applyOMRState(); });
    connect(UseFieldAsBCRZone_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            UseFieldAsOMRZone_CheckBox->setChecked(false);
            UseFieldAsOCRZone_CheckBox->setChecked(false);
            UseFieldAsICRZone_CheckBox->setChecked(false);
        }
        // Has to come after the unchecking above. If ICR was on, its handler has just enabled all
        // the barcode source boxes again, and applyBCRState then disables them because the field
        // itself is now read as a barcode.
        applyBCRState();
    });
    // Qt runs slots in the order they were connected, so enableTest is called after the handlers
    // above have settled the state of the box that changed.
    for (QCheckBox* box : {UseFieldAsBCRZone_CheckBox, UseFieldAsOCRZone_CheckBox, UseFieldAsOMRZone_CheckBox,
                           UseFieldAsICRZone_CheckBox})
        connect(box, &QCheckBox::toggled, this, [this] { enableTest(); });
    // The confidence threshold depends on which engine entry is selected, so a new selection needs
    // the same recalculation as the OCR box itself.
    connect(OCR_ComboBox, &QComboBox::currentIndexChanged, this, [this] { applyOCRState(); });
    connect(UseDiscover_Checkbox, &QCheckBox::toggled, this, [this] { applyOCRState(); });
    connect(Discover_Button, &QPushButton::clicked, this, [this] {
        TrapAndGoOn(kFieldFormRulesModule, QStringLiteral("Discover_Button_Click"), [&] {
            Discover_Form discover(this);
            discover.ShowSettings(currentIndex());
        });
    });

    // Character sets: "All" or any of the others.
    for (QCheckBox* box : ICRCharSets)
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            // Only checking a single set clears "All"; unchecking one leaves the rest alone.
            // Several single sets can therefore be on together, but none of them together with
            // "All".
            if (on) ICRCharSetTypeAll_CheckBox->setChecked(false);
        });
    connect(ICRCharSetTypeAll_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        // The sets unchecked below emit toggled(false), which their own handler ignores, so the
        // two connections do not chase each other.
        if (!on) return;
        for (QCheckBox* box : ICRCharSets)
            box->setChecked(false);
    });
    rulesUncheckOthersOnCheck(this, {EnableFieldRemoveCombs_CheckBox, EnableFieldRemoveLines_CheckBox});
    rulesUncheckOthersOnCheck(this, {BarcodeLocatedAnywhere_CheckBox, FieldLocatedRelativeToCorner_CheckBox});
    rulesUncheckOthersOnCheck(this, BarcodeSources);
    rulesUncheckOthersOnCheck(this, {AutoMoveToNextField_CheckBox, AutoSubmitDocument_CheckBox});
    connect(ZDXReusePreviousFieldValue_CheckBox, &QCheckBox::toggled, this,
            [this](bool on) { enableWithLabel(ZDXIncrementPreviousValueBy_TextBox, on); });

    // Output value.
    connect(UseFieldAsSubDirectoryName_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        ZDX_Field_Class* f = CurrentField();
        // Using the field as a subdirectory name wins over filling its list by ODBC when the
        // stored rebuild setting is 5. Unchecking UseODBC also disables FromODBC_Button through
        // the connection further down. With no current field the conflict is not tested.
        if (on && UseODBC_CheckBox->isChecked() && f && f->ZDXRebuildODBCLookupList() == 5) {
            MsgBox(QStringLiteral("Disabling 'Populate List Using ODBC' option! "), MsgBoxStyle::Exclamation);
            UseODBC_CheckBox->setChecked(false);
        }
        applyOutputState();
    });
    connect(UseFieldAsImage_CheckBox, &QCheckBox::toggled, this,
            [this](bool on) { enableWithLabel(FieldImageOutputType_Combobox, on); });
    // One connection covers both directions, as picking another coordinate option switches option
    // 0 off. Code that switches it off triggers the same reset to page 1 and zero coordinates, so
    // values meant to stay must be set after that.
    connect(optZoneCoordinates[0], &QRadioButton::toggled, this, [this] { applyLocationState(true); });
    // List 0 feeds the prefix box, any other the suffix box. The field name is taken out of the
    // chosen entry and put between << and >> at the cursor, replacing selected text. Because
    // activated also fires when the same entry is picked again, a token can be inserted
    // repeatedly.
    for (int i = 0; i < Zone_ComboBox.size(); ++i)
        connect(Zone_ComboBox[i], &QComboBox::activated, this, [this, i](int entry) {
            QLineEdit* box = i == 0 ? ZDXFieldPrefixCharacters_TextBox : ZDXFieldSuffixCharacters_TextBox;
            box->insert(QStringLiteral("<<") +
                        FieldRuleRules::EntryFieldName(Zone_ComboBox[i]->itemText(entry)) +
                        QStringLiteral(">>"));
        });

    // ODBC.
    connect(UseODBC_CheckBox, &QCheckBox::toggled, FromODBC_Button, &QPushButton::setEnabled);
    connect(UseODBCValidation_CheckBox, &QCheckBox::toggled, ValidateODBC_Button, &QPushButton::setEnabled);
    connect(ValidateODBC_Button, &QPushButton::clicked, this, [this] {
        TrapAndGoOn(kFieldFormRulesModule, QStringLiteral("ValidateODBC_Button_Click"), [&] {
            ZDX_ODBC_Form odbc(this);
            odbc.ConfigureODBC(true, currentIndex());
        });
    });
    // Field action.
    connect(IsBlank_CheckBox, &QCheckBox::toggled, this, [this] { fillBlankFieldList(); });

    // Browse options.
    for (const QList<QRadioButton*>* options :
         {&optTRIMBrowseButtonType, &optWorkSite8XBrowseButtonType, &optObjectiveBrowseButtonType,
          &MeridioBrowseType_OptionButton})
        for (QRadioButton* option : *options)
            connect(option, &QRadioButton::toggled, this, [this] {
                // Choosing an option toggles two buttons, the old one off and the new one on, so
                // this runs twice. Both calls work out everything from the buttons' present state,
                // and the repetition changes nothing.
                applyBrowseTypeState();
                BrowseDependentRule();
            });
    for (QCheckBox* box : DocuShareBoxes)
        connect(box, &QCheckBox::toggled, this, [this] { BrowseDependentRule(); });
    connect(QAS_Lookup_CheckBox, &QCheckBox::toggled, this, [this] { BrowseDependentRule(); });
    connect(ZDXBrowseExplorerFolder_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        // Explorer and DocuShare folder browsing exclude each other; this side clears the
        // DocuShare box before the rule below reads the browse options.
        if (on) ZDXBrowseDocushareFolder_CheckBox->setChecked(false);
        BrowseDependentRule();
    });

    connect(Rule_SSTab, &QTabWidget::currentChanged, this, [this](int tab) { Rule_SSTab_Click(tab); });
}

// Attaches a key filter to each box that takes restricted input. The filters judge single keys,
// not the finished value, so relations between boxes, such as minimum and maximum, are not their
// concern.
void ZDX_Field_Form::installKeyFilters()
{
    using namespace Form_Code;
    const auto digitsOnly = [](int32_t key, QLineEdit&) { return FilterKeyDigits(key, true); };
    QList<QLineEdit*> digitBoxes = {ZDXMinLength_TextBox,
                                    ZDXMaxLength_TextBox,
                                    ZDXRowsInZone_TextBox,
                                    ZDXIncrementPreviousValueBy_TextBox,
                                    FieldSequenceNumber_TextBox,
                                    ExtractItem_TextBox,
                                    MaskStartColumn_TextBox,
                                    MaskEndColumn_TextBox,
                                    MaskStartColumn1_TextBox,
                                    MaskEndColumn1_TextBox,
                                    ReadBarcodeNumber_TextBox,
                                    TruncateDirectoryNameAfter_TextBox,
                                    OCRConfidenceThreshold_TextBox,
                                    ICRConfidenceThreshold_TextBox,
                                    ICRMinimumCharacterHeight_Textbox,
                                    ICRMaximumCharacterHeight_Textbox,
                                    FieldRemoveLineGteLenPixels_TextBox,
                                    FieldRemoveLineLteWidthPixels_TextBox,
                                    FieldDespecklePixels_TextBox,
                                    FieldOMRAdjustedHeight_TextBox,
                                    FieldOMRAdjustedWidth_TextBox,
                                    HitFillMinimumPercentage_TextBox,
                                    HitFillMaximumPercentage_TextBox,
                                    HitFillQuestionablePercentage_TextBox,
                                    WorkSite8XCustomAttribute_TextBox};
    digitBoxes << Colour_Red_Textbox << Colour_Green_Textbox << Colour_Blue_Textbox;
    for (QLineEdit* box : digitBoxes)
        InstallKeyFilter(box, digitsOnly);
    // These two accept signed numbers. Their filter is handed the box as well as the key, unlike
    // the plain digit filter, which looks at the key alone.
    for (QLineEdit* box : {ZDXFillZeros_TextBox, FieldOMRBorderPercentage_TextBox})
        InstallKeyFilter(box, [](int32_t key, QLineEdit& b) { return FilterKeySignedInteger(key, b, true); });
    for (QLineEdit* box : {HitValue_TextBox, MissValue_TextBox})
        InstallKeyFilter(box, [](int32_t key, QLineEdit&) { return FilterKeyNoQuotes(key, true); });
    for (QLineEdit* box : {ZDXFieldPrefixCharacters_TextBox, ZDXFieldSuffixCharacters_TextBox,
                           ZDXRemoveFieldCharacters_TextBox})
        InstallKeyFilter(box, [](int32_t key, QLineEdit&) { return FilterKeyNoDoubleQuote(key, true); });
    InstallKeyFilter(ZDXDateMask_TextBox,
                     [](int32_t key, QLineEdit&) { return FieldRuleRules::FilterKeyDateMask(key, true); });
    for (QLineEdit* box : {ZDXRangeFrom_TextBox, ZDXRangeTo_TextBox})
        InstallKeyFilter(box, [this](int32_t key, QLineEdit&) {
            // The Numeric option is read at each key press, so the range boxes follow a change of
            // data type without a new filter being installed.
            return FieldRuleRules::FilterKeyRange(key, optZoneType[FieldRuleRules::Numeric]->isChecked(),
                                                  true);
        });
}

// Shows what belongs to data type i, an index into optZoneType that uses the same numbering as
// FieldRuleRules::Numeric and Date. The values come from the stored field, not from the boxes, so
// an unsaved range, length or format is replaced when a type is clicked. With no current field
// nothing changes.
void ZDX_Field_Form::optZoneType_Click(int i)
{
    ZDX_Field_Class* f = CurrentField();
    if (!f) return;
    // The data type is only shown here; a save writes it with the other rules.
    mbIsNumeric = i == FieldRuleRules::Numeric;
    mbIsDate = i == FieldRuleRules::Date;
    // A default holding a semicolon, such as A;B, marks the field as a list. Dates are left out of
    // this test.
    if (!mbIsDate && f->Default().contains(QLatin1Char(';'))) mbIsList = true;
    enableWithLabel(ZDXDateMask_TextBox, mbIsDate);
    if (i != FieldRuleRules::Numeric) enableWithLabel(ZDXIncrementPreviousValueBy_TextBox, false);

    ZDXFormat_ComboBox->clear();
    ZDXFormat_ComboBox->addItems(FieldRuleRules::FormatList(i));
    // The stored format is selected if the type's list has it, otherwise it is put in as edit
    // text, so that a format outside the list is still shown instead of being swapped for the
    // first entry.
    const int at = ZDXFormat_ComboBox->findText(f->Format());
    if (at >= 0)
        ZDXFormat_ComboBox->setCurrentIndex(at);
    else
        ZDXFormat_ComboBox->setEditText(f->Format());

    const bool numeric = i == FieldRuleRules::Numeric;
    enableWithLabel(ZDXRangeFrom_TextBox, numeric);
    enableWithLabel(ZDXRangeTo_TextBox, numeric);
    enableWithLabel(ZDXFillZeros_TextBox, numeric);
    if (numeric) {
        ZDXRangeFrom_TextBox->setText(f->RangeFrom());
        ZDXRangeTo_TextBox->setText(f->RangeTo());
    } else {
        // A range has a meaning only for numbers, so the boxes are emptied for other types; going
        // back to Numeric fetches the stored limits again.
        ZDXRangeFrom_TextBox->clear();
        ZDXRangeTo_TextBox->clear();
    }
    if (mbIsDate) {
        ZDXDateMask_TextBox->setText(f->DateMask());
        // Needs the format box filled above: the length comes from the text it now shows. A format
        // of 10 characters gives 10 for both minimum and maximum, whatever lengths the field has
        // stored.
        const QString length = QString::number(ZDXFormat_ComboBox->currentText().size());
        ZDXMinLength_TextBox->setText(length);
        ZDXMaxLength_TextBox->setText(length);
    } else {
        ZDXMinLength_TextBox->setText(QString::number(f->MinLength()));
        ZDXMaxLength_TextBox->setText(QString::number(f->MaxLength()));
    }
    ZDXUseTodaysDate_CheckBox->setEnabled(mbIsDate);
    // The check needs both the type and the stored setting, so a field that once used today's date
    // does not show it after a switch to text.
    ZDXUseTodaysDate_CheckBox->setChecked(mbIsDate && f->UseTodaysDate());
    ZDXUseCurrentTime_CheckBox->setEnabled(numeric);
    ZDXUseCurrentTime_CheckBox->setChecked(numeric && f->UseCurrentTime());

    // The order must match that of BarcodeSources, and that list may not hold more than these six
    // entries, because the loop below runs to its size and uses the same index here.
    const bool sources[] = {f->UseBarcode(),      f->UseBarcode2(),           f->UseDoc2Barcode(),
                            f->UseDoc2Barcode2(), f->UseBatchHeaderBarcode(), f->UseBatchHeaderBarcode2()};
    for (int b = 0; b < BarcodeSources.size(); ++b) {
        BarcodeSources[b]->setEnabled(true);
        // The boxes are mutually exclusive once connectRules has run. Should two settings be
        // stored as true, say entries 0 and 2, checking 2 unchecks 0 and the later one stays.
        BarcodeSources[b]->setChecked(sources[b]);
    }
    // The subdirectory ranges depend on the Numeric option as well, so a new data type has to
    // refresh the output state.
    applyOutputState();
}

// Enables or disables the ICR settings from the check box alone. Their contents are not touched,
// so turning ICR off and on again brings back the same entries.
void ZDX_Field_Form::applyICRState()
{
    const bool on = UseFieldAsICRZone_CheckBox->isChecked();
    for (QRadioButton* option : optICROCRType)
        option->setEnabled(on);
    // The casts give the braced list one element type; without them the mix of line edits, combo
    // boxes and check boxes would not compile.
    for (QWidget* w : {static_cast<QWidget*>(ICRConfidenceThreshold_TextBox),
                       static_cast<QWidget*>(ICRMinimumCharacterHeight_Textbox),
                       static_cast<QWidget*>(ICRMaximumCharacterHeight_Textbox),
                       static_cast<QWidget*>(ICROCRLanguage_ComboBox),
                       static_cast<QWidget*>(FieldRemoveLineGteLenPixels_TextBox),
                       static_cast<QWidget*>(FieldRemoveLineLteWidthPixels_TextBox),
                       static_cast<QWidget*>(EnableFieldRemoveLines_CheckBox),
                       static_cast<QWidget*>(EnableFieldRemoveCombs_CheckBox),
                       static_cast<QWidget*>(ICRCharSetTypeAll_CheckBox)})
        enableWithLabel(w, on);
    ICRCharacterFilter_Label->setEnabled(on);
    for (QCheckBox* box : ICRCharSets)
        box->setEnabled(on);
}

void ZDX_Field_Form::applyOMRState()
{
    const bool omr = UseFieldAsOMRZone_CheckBox->isChecked();
    // The field's own OMR values can be edited when OMR is on and the template defaults are not
    // used. A negative current index ignores the defaults switch: with OMR on and the switch
    // checked, index 3 disables the boxes while index -1 enables them.
    const bool boxes = omr && (!UseTemplateLevelOMR_Defaults_Checkbox->isChecked() || currentIndex() < 0);
    for (QLineEdit* box :
         {FieldOMRAdjustedHeight_TextBox, FieldOMRAdjustedWidth_TextBox, FieldOMRBorderPercentage_TextBox,
          HitFillMinimumPercentage_TextBox, HitFillMaximumPercentage_TextBox,
          HitFillQuestionablePercentage_TextBox, HitValue_TextBox, MissValue_TextBox})
        enableWithLabel(box, boxes);
    // Depends on OMR alone and not on its own check mark, otherwise checking it would leave no way
    // to uncheck it.
    UseTemplateLevelOMR_Defaults_Checkbox->setEnabled(omr);
}

void ZDX_Field_Form::applyBCRState()
{
    const bool on = UseFieldAsBCRZone_CheckBox->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(Barcodes_ComboBox), static_cast<QWidget*>(ReadBarcodeNumber_TextBox),
          static_cast<QWidget*>(BarcodeStartsWith_TextBox),
          static_cast<QWidget*>(BarcodeMinimumLength_Textbox),
          static_cast<QWidget*>(BarcodeMaximumLength_Textbox), static_cast<QWidget*>(UseBarcodeMask_CheckBox),
          static_cast<QWidget*>(MaskStartColumn_TextBox), static_cast<QWidget*>(MaskEndColumn_TextBox),
          static_cast<QWidget*>(BarcodeLocatedAnywhere_CheckBox),
          static_cast<QWidget*>(RotateAutoBCR_CheckBox)})
        enableWithLabel(w, on);
    // The reverse of the boxes above: a field read as a barcode itself cannot also take its value
    // from one of the barcode sources.
    for (QCheckBox* box : BarcodeSources)
        box->setEnabled(!on);
}

void ZDX_Field_Form::applyOCRState()
{
    const bool on = UseFieldAsOCRZone_CheckBox->isChecked();
    // Set before the threshold is worked out, since the test below asks the combo box whether it
    // is enabled.
    OCR_ComboBox->setEnabled(on);
    UseDiscover_Checkbox->setEnabled(on);
    // The threshold applies to the first engine entry only; any other entry, or OCR being off,
    // disables it.
    enableWithLabel(OCRConfidenceThreshold_TextBox,
                    OCR_ComboBox->isEnabled() && OCR_ComboBox->currentIndex() == 0);
    Discover_Button->setEnabled(UseDiscover_Checkbox->isChecked());
}

// Called from the subdirectory box and from optZoneType_Click, because the ranges need both
// conditions: the field names a subdirectory and its type is Numeric. Truncating the name needs
// only the first.
void ZDX_Field_Form::applyOutputState()
{
    const bool subFolder = UseFieldAsSubDirectoryName_CheckBox->isChecked();
    enableWithLabel(TruncateDirectoryNameAfter_TextBox, subFolder);
    enableWithLabel(SubDirectoryRanges, subFolder && optZoneType[FieldRuleRules::Numeric]->isChecked());
}

// Enables the position boxes for fixed coordinates, option 0. fromClick tells a change of option
// from a plain refresh; only the change may overwrite the boxes.
void ZDX_Field_Form::applyLocationState(bool fromClick)
{
    const bool fixed = optZoneCoordinates[0]->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(ZDXFieldLeft_TextBox), static_cast<QWidget*>(ZDXFieldTop_TextBox),
          static_cast<QWidget*>(ZDXFieldRight_TextBox), static_cast<QWidget*>(ZDXFieldBottom_TextBox),
          static_cast<QWidget*>(ZDXFieldPageNumber_TextBox), static_cast<QWidget*>(ZDXFieldHR_TextBox),
          static_cast<QWidget*>(ZDXFieldVR_TextBox),
          static_cast<QWidget*>(FieldLocatedRelativeToCorner_CheckBox)})
        enableWithLabel(w, fixed);
    // applyStateRules passes false, so refreshing the form keeps the coordinates on display.
    // Without this return they would be replaced by the values below.
    if (fixed || !fromClick) return;
    // Leaving fixed coordinates puts the position back to neutral values: page 1, all four edges
    // 0, no corner reference and no template name.
    ZDXFieldPageNumber_TextBox->setText(QStringLiteral("1"));
    for (QLineEdit* box :
         {ZDXFieldLeft_TextBox, ZDXFieldTop_TextBox, ZDXFieldRight_TextBox, ZDXFieldBottom_TextBox})
        box->setText(QStringLiteral("0"));
    FieldLocatedRelativeToCorner_CheckBox->setChecked(false);
    TemplateName_Label->clear();
}

// The numbers compared here are positions in the option button lists, so reordering the buttons
// means changing them too. With TRIM option 6 the lookup set box is enabled and the add-in box is
// not; with option 10 it is the other way round.
void ZDX_Field_Form::applyBrowseTypeState()
{
    const int32_t trim = Form_Code::GetSelectedOptionIndex(optTRIMBrowseButtonType, 0);
    enableWithLabel(TRIMLookupSetName_TextBox, trim == 6);
    enableWithLabel(TRIMCOMAddin_Textbox, trim == 10);
    enableWithLabel(WorkSite8XCustomAttribute_TextBox,
                    Form_Code::GetSelectedOptionIndex(optWorkSite8XBrowseButtonType, 0) == 2);
    const int32_t objective = Form_Code::GetSelectedOptionIndex(optObjectiveBrowseButtonType, 0);
    enableWithLabel(ObjectiveWorkflowObjectTypes_Textbox, objective == 4);
    enableWithLabel(ObjectiveParentFolder_TextBox, objective == 1);
}

// Brings the enabled state in line with all the boxes at once. The signals cannot be relied on for
// that, as toggled stays silent when a box is set to the value it already has. BrowseDependentRule
// is not included, because it can also uncheck boxes.
void ZDX_Field_Form::applyStateRules()
{
    applyICRState();
    applyOMRState();
    applyOCRState();
    applyBCRState();
    applyOutputState();
    applyLocationState(false);
    applyBrowseTypeState();
    FromODBC_Button->setEnabled(UseODBC_CheckBox->isChecked());
    ValidateODBC_Button->setEnabled(UseODBCValidation_CheckBox->isChecked());
    enableWithLabel(FieldImageOutputType_Combobox, UseFieldAsImage_CheckBox->isChecked());
}

// Applies a chain of precedence: an active browse option rules out the QAS lookup, and either of
// them rules out OMR. Unlike the apply...State methods it changes check marks as well as enabled
// states.
void ZDX_Field_Form::BrowseDependentRule()
{
    // While a field is being loaded the options are only partly set, and acting on them could
    // uncheck a box that was just filled in.
    if (m_loading) return;
    ZDX_Class* z = currentZDX();
    FieldRuleRules::BrowseOptions options;
    options.trim = Form_Code::GetSelectedOptionIndex(optTRIMBrowseButtonType, 0);
    options.workSite = Form_Code::GetSelectedOptionIndex(optWorkSite8XBrowseButtonType, 0);
    options.meridio = Form_Code::GetSelectedOptionIndex(MeridioBrowseType_OptionButton, 0);
    options.objective = Form_Code::GetSelectedOptionIndex(optObjectiveBrowseButtonType, 0);
    options.anyDocuShareBox = std::any_of(DocuShareBoxes.begin(), DocuShareBoxes.end(),
                                          [](QCheckBox* b) { return b->isChecked(); });
    options.explorer = ZDXBrowseExplorerFolder_CheckBox->isChecked();
    bool active = FieldRuleRules::BrowseOptionActive(z ? z->EDRMSIntegrationType() : QString(), options);
    if (active) {
        // If the box was checked, this emits toggled and enters BrowseDependentRule again. The
        // nested call finds it already unchecked, so no further signal follows and the nesting
        // ends after one level.
        QAS_Lookup_CheckBox->setChecked(false);
        QAS_Lookup_CheckBox->setEnabled(false);
    } else {
        QAS_Lookup_CheckBox->setEnabled(true);
        // From here on active covers both cases, a browse option or the QAS lookup, and decides
        // about OMR.
        active = QAS_Lookup_CheckBox->isChecked();
    }
    if (active) {
        // Unchecking also runs the OMR handler, which disables the OMR settings through
        // applyOMRState.
        UseFieldAsOMRZone_CheckBox->setChecked(false);
        UseFieldAsOMRZone_CheckBox->setEnabled(false);
    } else {
        // The OCR box serves as the measure of whether recognition types can be chosen at all, so
        // OMR is not enabled while OCR is disabled for another reason.
        UseFieldAsOMRZone_CheckBox->setEnabled(UseFieldAsOCRZone_CheckBox->isEnabled());
    }
}

// Names of the fields ahead of the current one, in order: with index 3 those of fields 0, 1 and 2.
// An index of 0 or below, or no current ZDX, gives an empty list, and an index beyond the end
// stops at the last field.
QStringList ZDX_Field_Form::fieldNamesBefore() const
{
    QStringList names;
    ZDX_Class* z = currentZDX();
    const int32_t index = currentIndex();
    if (!z) return names;
    for (int32_t i = 0; i < index && i < z->Fields().Count(); ++i)
        if (auto field = z->Fields().item_index(i)) names << field->name();
    return names;
}

void ZDX_Field_Form::FillPreviousZoneComboBoxes()
{
    // Showing the earlier fields to choose from.
    TrapAndGoOn(kFieldFormRulesModule, QStringLiteral("FillPreviousZoneComboBoxes"), [&] {
        ZDX_Field_Class* f = CurrentField();
        const QStringList before = fieldNamesBefore();
        PreviousFieldToCopy_ComboBox->clear();
        // The lists are rebuilt even when there is no current field; only the selection below
        // needs one.
        PreviousFieldToCopy_ComboBox->addItems(FieldRuleRules::PreviousFieldEntries(before));
        FieldImageFilename_ComboBox->clear();
        FieldImageFilename_ComboBox->addItems(FieldRuleRules::NumberedFieldEntries(before));
        // Has to run before the selections below, since it rebuilds BlankField_ComboBox and would
        // undo a choice made earlier.
        fillBlankFieldList();
        if (!f) return;
        const auto select = [](QComboBox* list, int32_t index) {
            // A stored index the list no longer covers, for instance after fields were removed,
            // falls back to the first entry. An empty list simply stays without a selection.
            list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
        };
        // The stored number is shifted by 5 against the list position: -5 selects the first entry
        // and 0 the sixth. The other two lists use the stored number as it is.
        select(PreviousFieldToCopy_ComboBox, f->PreviousValueField() + 5);
        select(BlankField_ComboBox, f->IgnoreBasedOnField());
        select(FieldImageFilename_ComboBox, f->ImageFilename());
    });
}

// Rebuilds the list for the blank test. With IsBlank checked the field may also test itself, so
// its own name goes after the earlier ones: field 2 then offers fields 0, 1 and 2.
void ZDX_Field_Form::fillBlankFieldList()
{
    // Read before clear(), which drops the selection. The position is kept rather than the name;
    // if the field's own entry was selected and IsBlank is unchecked, that position no longer
    // exists and the first entry is taken.
    const int keep = BlankField_ComboBox->currentIndex();
    QStringList names = fieldNamesBefore();
    ZDX_Field_Class* f = CurrentField();
    if (IsBlank_CheckBox->isChecked() && f && currentIndex() >= 0) names << f->name();
    BlankField_ComboBox->clear();
    BlankField_ComboBox->addItems(FieldRuleRules::NumberedFieldEntries(names));
    BlankField_ComboBox->setCurrentIndex(keep >= 0 && keep < BlankField_ComboBox->count() ? keep : 0);
}

void ZDX_Field_Form::fillFieldTokenLists()
{
    ZDX_Class* z = currentZDX();
    const QStringList entries = z ? z->Fields().NonCustomNames(currentIndex(), true) : QStringList();
    // Filling a list selects an entry but does not emit activated, so no token is written into the
    // prefix or suffix box. Without a current ZDX the lists are left empty.
    for (QComboBox* list : Zone_ComboBox) {
        list->clear();
        list->addItems(entries);
    }
}

// Shows at most one of the five system tabs, the one whose name equals the text chosen in the
// admin form's combo box, upper and lower case included. Without that form or its box all five are
// hidden.
void ZDX_Field_Form::setTabVisibility()
{
    const QString edrms =
        m_admin && m_admin->EDRMS_ComboBox ? m_admin->EDRMS_ComboBox->currentText() : QString();
    const struct
    {
        int tab;
        const char* system;
    } tabs[] = {{FieldRuleRules::MeridioTab, "Meridio"},
                {FieldRuleRules::DocuShareTab, "DocuShare"},
                {FieldRuleRules::ObjectiveTab, "Objective"},
                {FieldRuleRules::TRIMTab, "TRIM"},
                {FieldRuleRules::WorkSiteTab, "WorkSite"}};
    // Hiding the tab in front makes Qt move to another one and emit currentChanged, so once
    // connected Rule_SSTab_Click can run from here too.
    for (const auto& t : tabs)
        Rule_SSTab->setTabVisible(t.tab, edrms == QLatin1String(t.system));
}

void ZDX_Field_Form::Rule_SSTab_Click(int tab)
{
    // The tab the window opens on next: a preference of the window's look.
    TrapAndGoOn(kFieldFormRulesModule, QStringLiteral("Rule_SSTab_Click"), [&] {
        // The last tab used is stored at once.
        if (ZDX_Class* z = currentZDX()) {
            // Must stand before the setter and live until after it, as the mode applies only while
            // this object exists.
            AutoModeScope<ZDX_Class> storeAtOnce(*z, false, true);
            z->setLastZDXRuleTab(tab);
        }
    });
    // Outside the block above, so it does not depend on there being a current ZDX to store the tab
    // in.
    enableTest();
}
