// The tabs of the field rule editor and their controls (objectName = member name).

#include "zdx/designer/ZDX_Field_Form.h"

#include "forms/BarcodeSettings_Form.h"
#include "foundation/Application_Constants.h"
#include "zdx/designer/FieldRuleRules.h"
#include "zdx/designer/FieldValueList.h"
#include "zdx/designer/SubDirectoryRangeList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Creates a line edit with no parent. Ownership comes later, when the box is added to a layout
// that is installed on a widget, so a box created here but never placed in a layout would leak.
// The name parameter is a narrow literal that QLatin1String widens one byte per character, so it
// must stay within Latin-1. Callers that pass no text get an empty box.
QLineEdit* tabsBox(const char* name, const QString& text = QString())
{
    auto* box = new QLineEdit(text);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Makes a parentless check box that starts unchecked. It belongs to no button group, so ticking
// one never unticks another by itself. Any exclusion between check boxes has to come from code
// that reacts to them.
QCheckBox* tabsCheck(const QString& caption, const char* name)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Makes an empty combo box. Entries are added after creation, either next to the call or in
// fillFixedLists. With editable left false, the user can only pick an existing entry, so an
// unfilled list offers no choice at all.
QComboBox* tabsList(const char* name, bool editable = false)
{
    auto* list = new QComboBox;
    list->setObjectName(QLatin1String(name));
    list->setEditable(editable);
    return list;
}

QPushButton* tabsButton(const QString& caption, const char* name)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    // Qt turns auto-default on for push buttons whose parent is a dialog, and pressing Enter in a
    // line edit can then click such a button. Switching it off keeps Enter in one of the many
    // boxes from opening a button's action.
    button->setAutoDefault(false);
    return button;
}

// An option-button array in its own frame: objectNames stem_0, stem_1, ...
QList<QRadioButton*> tabsOptions(QGroupBox* frame, const QString& stem, const QStringList& captions,
                                 bool vertical = false)
{
    // The frame owns the group, so the group lives exactly as long as the buttons it governs. A
    // QButtonGroup is exclusive by default, which gives each call its own independent choice even
    // when several option frames share a page.
    auto* group = new QButtonGroup(frame);
    // The layout installs itself on the frame, so the frame passed in must not have a layout yet;
    // Qt refuses a second one. The casts are needed because the two branches of the conditional
    // have different pointer types and C++ will not pick the common base class by itself.
    QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(frame))
                                  : static_cast<QBoxLayout*>(new QHBoxLayout(frame));
    QList<QRadioButton*> out;
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i]);
        // The loop index is used three times: as the suffix of the object name, as the group id
        // and as the position in the returned list. With the stem optCase, the caption at index 2
        // becomes optCase_2, has id 2 and is out[2]. Reordering the captions therefore changes
        // what a given number means, while appending at the end leaves the existing numbers alone.
        option->setObjectName(stem + QStringLiteral("_%1").arg(i));
        group->addButton(option, i);
        layout->addWidget(option);
        out << option;
    }
    // No option has been checked at this point, so the group's checkedId() is -1 until something
    // selects a button. The group itself is not returned, but it can be reached through any
    // button's group().
    return out;
}

// Hands back two linked objects: the page as the return value and its vertical layout through the
// out parameter. The layout is already installed on the page, so widgets added to it become
// children of the page. The page has no parent until buildTabs passes it to addTab, which takes
// ownership.
QWidget* tabsPage(QVBoxLayout** layout)
{
    auto* page = new QWidget;
    *layout = new QVBoxLayout(page);
    return page;
}

// Packs several controls into one widget so that they can fill a single form row. They are laid
// out from left to right in list order and become children of the row widget. Controls placed this
// way get no entry in m_rowLabels, so enableWithLabel changes only the control itself.
QWidget* tabsRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // A nested layout brings its own margins. Zeroing them keeps the first control of the row in
    // line with the controls placed directly in the form above and below it.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return row;
}

} // namespace

// Builds the label by hand, although QFormLayout could create one from a string, because the
// pointer is needed for m_rowLabels. That map is how enableWithLabel later finds the caption that
// goes with a control. The key is the control's address, so adding the same control a second time
// would replace its entry and lose track of the first label.
void ZDX_Field_Form::addLabelledRow(QFormLayout* form, const QString& caption, QWidget* box)
{
    auto* label = new QLabel(caption);
    // The buddy link lets a mnemonic in the caption, if one is added with an ampersand, move the
    // focus to the control.
    label->setBuddy(box);
    form->addRow(label, box);
    m_rowLabels.insert(box, label);
}

// Enables or disables a control together with its caption, so that a greyed box does not keep an
// active-looking label. It also accepts controls that have no labelled row, such as check boxes:
// value() returns a null pointer for an unknown key, and the label step is then skipped.
void ZDX_Field_Form::enableWithLabel(QWidget* control, bool on)
{
    control->setEnabled(on);
    if (QLabel* label = m_rowLabels.value(control)) label->setEnabled(on);
}

// Builds the pages in a fixed order, and that order is the contract: a page's position is its tab
// index, counted from 0 for Format to 12 for Worksite. FieldRuleRules supplies constants that are
// used as such indexes, so inserting or moving a page here means changing those constants too.
// Rule_SSTab must exist before the call. The builders create the controls and store them in
// members, so code that touches those members has to run after this method.
void ZDX_Field_Form::buildTabs()
{
    Rule_SSTab->addTab(buildFormatTab(), QStringLiteral("Format"));
    Rule_SSTab->addTab(buildValueTab(), QStringLiteral("Value"));
    Rule_SSTab->addTab(buildZoneTab(), QStringLiteral("Zone"));
    Rule_SSTab->addTab(buildBCRTab(), QStringLiteral("BCR"));
    Rule_SSTab->addTab(buildRecognitionTab(), QStringLiteral("OCR/ICR/OMR"));
    Rule_SSTab->addTab(buildMeridioTab(), QStringLiteral("Meridio"));
    // An empty page that holds index 6. Dropping it would move Processing from 7 to 6 and shift
    // every later tab by one.
    Rule_SSTab->addTab(new QWidget, QStringLiteral("Spare"));
    Rule_SSTab->addTab(buildProcessingTab(), QStringLiteral("Processing"));
    Rule_SSTab->addTab(buildOutputTab(), QStringLiteral("Output"));
    Rule_SSTab->addTab(buildDocuShareTab(), QStringLiteral("DocuShare"));
    Rule_SSTab->addTab(buildObjectiveTab(), QStringLiteral("Objective"));
    Rule_SSTab->addTab(buildTRIMTab(), QStringLiteral("TRIM"));
    Rule_SSTab->addTab(buildWorkSiteTab(), QStringLiteral("Worksite"));
    buildTestTab(); // tab 13, always last
    // Hiding a tab keeps its page and its index, which removing it would not. The Meridio controls
    // therefore still exist and can be read or written while the user cannot see them, and the
    // tabs behind them keep their numbers.
    Rule_SSTab->setTabVisible(FieldRuleRules::MeridioTab, false);
    Rule_SSTab->setTabVisible(FieldRuleRules::SpareTab, false);
    // Must come after the builders, because it adds entries to combo boxes that the Value, Zone,
    // OCR/ICR/OMR and Processing pages create. Called earlier, it would go through pointers that
    // have not been set.
    fillFixedLists();
}

// Stacks three groups on the page: the field's name and flags, the value list, and the data
// settings with the type, case and limits. Signals are not connected here; the method only creates
// controls and stores them in members.
QWidget* ZDX_Field_Form::buildFormatTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);

    auto* field = new QGroupBox(QStringLiteral("Field"));
    auto* fieldForm = new QFormLayout(field);
    Field_Name_Textbox = tabsBox("Field_Name_Textbox");
    Mandatory_Checkbox = tabsCheck(QStringLiteral("Mandatory"), "Mandatory_Checkbox");
    DisableDataEntry_Checkbox = tabsCheck(QStringLiteral("Disable Data Entry"), "DisableDataEntry_Checkbox");
    addLabelledRow(fieldForm, QStringLiteral("Name:"), Field_Name_Textbox);
    fieldForm->addRow(Mandatory_Checkbox);
    fieldForm->addRow(DisableDataEntry_Checkbox);
    layout->addWidget(field);

    List_Frame = new QGroupBox(QStringLiteral("Display a List of Values"));
    List_Frame->setObjectName(QStringLiteral("List_Frame"));
    auto* listLayout = new QVBoxLayout(List_Frame);
    // Has to be constructed before FromODBC_Button is set further down, since that member is taken
    // from inside this widget. It points at a button that the value list already holds, so it is
    // not added to a layout here.
    ValueList = new FieldValueList;
    ValueList->setObjectName(QStringLiteral("ValueList"));
    listLayout->addWidget(ValueList);
    SortList_CheckBox = tabsCheck(QStringLiteral("Sort the list"), "SortList_CheckBox");
    AcceptNonListEntry_CheckBox =
        tabsCheck(QStringLiteral("Accept non-list entry"), "AcceptNonListEntry_CheckBox");
    UpdateList_CheckBox =
        tabsCheck(QStringLiteral("Update the list with new entries"), "UpdateList_CheckBox");
    UseODBC_CheckBox = tabsCheck(QStringLiteral("Populate using ODBC"), "UseODBC_CheckBox");
    // The list's "ODBC..." is the value list's own button: it asks the query's settings and
    // builds the list from it.
    FromODBC_Button = ValueList->ODBCList_Button;
    QAS_Lookup_CheckBox =
        tabsCheck(QStringLiteral("Use a QAS Lookup (Requires QAS Pro)"), "QAS_Lookup_CheckBox");
    listLayout->addWidget(tabsRow({SortList_CheckBox, AcceptNonListEntry_CheckBox, UpdateList_CheckBox}));
    listLayout->addWidget(UseODBC_CheckBox);
    listLayout->addWidget(QAS_Lookup_CheckBox);
    layout->addWidget(List_Frame);

    auto* data = new QGroupBox(QStringLiteral("Data Settings"));
    auto* dataLayout = new QVBoxLayout(data);
    auto* type = new QGroupBox(QStringLiteral("Type"));
    // The resulting ids are 0 for Alpha-Numeric, 1 for Numeric and 2 for Date. The type and the
    // case each get their own group box because tabsOptions installs a layout on the frame it is
    // given and ties the buttons into one exclusive group. Sharing a frame would break both.
    optZoneType =
        tabsOptions(type, QStringLiteral("optZoneType"),
                    {QStringLiteral("Alpha-Numeric"), QStringLiteral("Numeric"), QStringLiteral("Date")});
    auto* letterCase = new QGroupBox(QStringLiteral("Case"));
    optCase = tabsOptions(letterCase, QStringLiteral("optCase"),
                          {QStringLiteral("None"), QStringLiteral("Upper"), QStringLiteral("Lower"),
                           QStringLiteral("Title"), QStringLiteral("Sentence")});
    dataLayout->addWidget(type);
    dataLayout->addWidget(letterCase);
    // This form starts without a parent. Rows can be added to it right away, and their widgets are
    // given the group box as parent when addLayout attaches the form below. Leaving out that
    // addLayout call would leave all of these boxes off the page.
    auto* dataForm = new QFormLayout;
    ZDXMinLength_TextBox = tabsBox("ZDXMinLength_TextBox");
    ZDXMaxLength_TextBox = tabsBox("ZDXMaxLength_TextBox");
    ZDXRangeFrom_TextBox = tabsBox("ZDXRangeFrom_TextBox");
    ZDXRangeTo_TextBox = tabsBox("ZDXRangeTo_TextBox");
    ZDXFillZeros_TextBox = tabsBox("ZDXFillZeros_TextBox");
    // The one tabsList call that asks for an editable list: the user may type a format that is not
    // among the entries.
    ZDXFormat_ComboBox = tabsList("ZDXFormat_ComboBox", true);
    ZDXDateMask_TextBox = tabsBox("ZDXDateMask_TextBox");
    addLabelledRow(dataForm, QStringLiteral("Minimum Length:"), ZDXMinLength_TextBox);
    addLabelledRow(dataForm, QStringLiteral("Maximum Length:"), ZDXMaxLength_TextBox);
    addLabelledRow(dataForm, QStringLiteral("Range From:"), ZDXRangeFrom_TextBox);
    addLabelledRow(dataForm, QStringLiteral("To:"), ZDXRangeTo_TextBox);
    addLabelledRow(dataForm, QStringLiteral("Fill Zeros:"), ZDXFillZeros_TextBox);
    addLabelledRow(dataForm, QStringLiteral("Format:"), ZDXFormat_ComboBox);
    addLabelledRow(dataForm, QStringLiteral("Date Mask:"), ZDXDateMask_TextBox);
    // The label is fetched from the map that addLabelledRow fills, so this must stay below the row
    // for ZDXDateMask_TextBox. Moved above it, value() would return null and the next line would
    // dereference it. The label gets a member and an object name of its own so that it can be
    // addressed directly, apart from its box.
    ZDXDateMask_Label = m_rowLabels.value(ZDXDateMask_TextBox);
    ZDXDateMask_Label->setObjectName(QStringLiteral("ZDXDateMask_Label"));
    dataLayout->addLayout(dataForm);
    layout->addWidget(data);
    // The stretch takes up the spare height at the bottom. Without it a tall window would spread
    // the groups apart instead of keeping them packed at the top. The other pages end the same
    // way, so new groups belong before this line.
    layout->addStretch(1);
    return page;
}

// Arranges the possible sources of a value in a two-column grid: date and time beside folder
// browsing, the barcode sources across the full width, then the previous value beside the other
// sources. The Field Action group sits below the grid. The check boxes are independent as built,
// so several sources can be ticked at once unless other code prevents it.
QWidget* ZDX_Field_Form::buildValueTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);
    auto* extract = new QGroupBox(QStringLiteral("Extract Value From"));
    auto* extractLayout = new QGridLayout(extract);

    auto* dateTime = new QGroupBox(QStringLiteral("Date and Time"));
    auto* dateTimeLayout = new QVBoxLayout(dateTime);
    ZDXUseTodaysDate_CheckBox = tabsCheck(QStringLiteral("Current date"), "ZDXUseTodaysDate_CheckBox");
    ZDXUseCurrentTime_CheckBox = tabsCheck(QStringLiteral("Current time"), "ZDXUseCurrentTime_CheckBox");
    dateTimeLayout->addWidget(ZDXUseTodaysDate_CheckBox);
    dateTimeLayout->addWidget(ZDXUseCurrentTime_CheckBox);
    extractLayout->addWidget(dateTime, 0, 0);

    auto* browse = new QGroupBox(QStringLiteral("Browse for Folder"));
    auto* browseLayout = new QVBoxLayout(browse);
    UseBrowseDialogDirectoryName_CheckBox =
        tabsCheck(QStringLiteral("Use the browsed folder name"), "UseBrowseDialogDirectoryName_CheckBox");
    ZDXBrowseExplorerFolder_CheckBox =
        tabsCheck(QStringLiteral("Enable explorer browse button"), "ZDXBrowseExplorerFolder_CheckBox");
    browseLayout->addWidget(UseBrowseDialogDirectoryName_CheckBox);
    browseLayout->addWidget(ZDXBrowseExplorerFolder_CheckBox);
    extractLayout->addWidget(browse, 0, 1);

    auto* barcode = new QGroupBox(QStringLiteral("Profiling Barcode Value"));
    auto* barcodeLayout = new QGridLayout(barcode);
    UseBarcode_CheckBox = tabsCheck(QStringLiteral("Doc (1) BC #1"), "UseBarcode_CheckBox");
    UseBarcode2_CheckBox = tabsCheck(QStringLiteral("Doc (1) BC #2"), "UseBarcode2_CheckBox");
    UseDoc2Barcode_Checkbox = tabsCheck(QStringLiteral("Doc (2) BC #1"), "UseDoc2Barcode_Checkbox");
    UseDoc2Barcode2_CheckBox = tabsCheck(QStringLiteral("Doc (2) BC #2"), "UseDoc2Barcode2_CheckBox");
    UseBatchHeaderBarcode_CheckBox =
        tabsCheck(QStringLiteral("Batch (1) BC #1"), "UseBatchHeaderBarcode_CheckBox");
    UseBatchHeaderBarcode2_CheckBox =
        tabsCheck(QStringLiteral("Batch (1) BC #2"), "UseBatchHeaderBarcode2_CheckBox");
    // The order of this list decides the position of each box in the grid below, so it has to
    // alternate between BC #1 and BC #2. The list also lets other code handle the six sources in a
    // loop, where the index identifies the source.
    BarcodeSources = {
        UseBarcode_CheckBox,      UseBarcode2_CheckBox,           UseDoc2Barcode_Checkbox,
        UseDoc2Barcode2_CheckBox, UseBatchHeaderBarcode_CheckBox, UseBatchHeaderBarcode2_CheckBox};
    // Two boxes per row, which puts BC #1 on the left and BC #2 on the right, with one row each
    // for Doc (1), Doc (2) and Batch (1). Index 3, for example, gives row 3 / 2 = 1 and column 3 %
    // 2 = 1, the place of Doc (2) BC #2.
    for (int i = 0; i < BarcodeSources.size(); ++i)
        barcodeLayout->addWidget(BarcodeSources[i], i / 2, i % 2);
    // The last two arguments are the row span and the column span: one row high and both columns
    // wide. The next groups therefore start at grid row 2.
    extractLayout->addWidget(barcode, 1, 0, 1, 2);

    auto* previous = new QGroupBox(QStringLiteral("Previous Field Value"));
    auto* previousForm = new QFormLayout(previous);
    ZDXReusePreviousFieldValue_CheckBox =
        tabsCheck(QStringLiteral("Reuse previous value"), "ZDXReusePreviousFieldValue_CheckBox");
    ZDXIncrementPreviousValueBy_TextBox = tabsBox("ZDXIncrementPreviousValueBy_TextBox");
    PreviousFieldToCopy_ComboBox = tabsList("PreviousFieldToCopy_ComboBox");
    GlobalVariables_ComboBox = tabsList("GlobalVariables_ComboBox");
    FieldSequenceNumber_TextBox = tabsBox("FieldSequenceNumber_TextBox");
    IncrementSequenceAfterDoc_Checkbox =
        tabsCheck(QStringLiteral("Increment after each document"), "IncrementSequenceAfterDoc_Checkbox");
    IncrementSequenceAfterBatch_Checkbox =
        tabsCheck(QStringLiteral("Increment after each batch"), "IncrementSequenceAfterBatch_Checkbox");
    previousForm->addRow(ZDXReusePreviousFieldValue_CheckBox);
    addLabelledRow(previousForm, QStringLiteral("Increment it by"), ZDXIncrementPreviousValueBy_TextBox);
    addLabelledRow(previousForm, QStringLiteral("Copy the value of:"), PreviousFieldToCopy_ComboBox);
    addLabelledRow(previousForm, QStringLiteral("Global variable:"), GlobalVariables_ComboBox);
    addLabelledRow(previousForm, QStringLiteral("Sequence number:"), FieldSequenceNumber_TextBox);
    previousForm->addRow(IncrementSequenceAfterDoc_Checkbox);
    previousForm->addRow(IncrementSequenceAfterBatch_Checkbox);
    extractLayout->addWidget(previous, 2, 0);

    auto* other = new QGroupBox(QStringLiteral("Other Source"));
    auto* otherForm = new QFormLayout(other);
    ZDXWindowTitle_TextBox = tabsBox("ZDXWindowTitle_TextBox");
    PositionInFile_TextBox = tabsBox("PositionInFile_TextBox");
    SplitDelimiter_TextBox = tabsBox("SplitDelimiter_TextBox");
    ExtractItem_TextBox = tabsBox("ExtractItem_TextBox");
    // The trailing 1 in this name and the next matters: MaskStartColumn_TextBox and
    // MaskEndColumn_TextBox, without it, are separate boxes on the BCR page. The captions of the
    // two pairs differ only in capitals, so a mix-up is easy to make and still compiles.
    MaskStartColumn1_TextBox = tabsBox("MaskStartColumn1_TextBox");
    MaskEndColumn1_TextBox = tabsBox("MaskEndColumn1_TextBox");
    ZDXKeepLeftOf_TextBox = tabsBox("ZDXKeepLeftOf_TextBox");
    ZDXKeepRightOf_TextBox = tabsBox("ZDXKeepRightOf_TextBox");
    addLabelledRow(otherForm, QStringLiteral("Window title:"), ZDXWindowTitle_TextBox);
    addLabelledRow(otherForm, QStringLiteral("Position in file:"), PositionInFile_TextBox);
    addLabelledRow(otherForm, QStringLiteral("Split delimiter:"), SplitDelimiter_TextBox);
    addLabelledRow(otherForm, QStringLiteral("Extract item:"), ExtractItem_TextBox);
    addLabelledRow(otherForm, QStringLiteral("Start column:"), MaskStartColumn1_TextBox);
    addLabelledRow(otherForm, QStringLiteral("End column:"), MaskEndColumn1_TextBox);
    addLabelledRow(otherForm, QStringLiteral("Keep left of:"), ZDXKeepLeftOf_TextBox);
    addLabelledRow(otherForm, QStringLiteral("Keep right of:"), ZDXKeepRightOf_TextBox);
    extractLayout->addWidget(other, 2, 1);
    layout->addWidget(extract);

    auto* action = new QGroupBox(QStringLiteral("Field Action"));
    auto* actionForm = new QFormLayout(action);
    IsBlank_CheckBox = tabsCheck(QStringLiteral("is Blank"), "IsBlank_CheckBox");
    BlankField_ComboBox = tabsList("BlankField_ComboBox");
    ZDXHideFieldFromOperator_CheckBox =
        tabsCheck(QStringLiteral("Hide field from operator"), "ZDXHideFieldFromOperator_CheckBox");
    // The caption, the combo box and the check box under it are meant to be read as one sentence:
    // ignore if field X is blank. Changing one caption alone breaks that sentence.
    addLabelledRow(actionForm, QStringLiteral("Ignore if field"), BlankField_ComboBox);
    actionForm->addRow(IsBlank_CheckBox);
    actionForm->addRow(ZDXHideFieldFromOperator_CheckBox);
    layout->addWidget(action);
    layout->addStretch(1);
    return page;
}

// Builds the image clean-up settings for the zone and, below them, its location. The colour boxes
// are appended to member lists instead of being assigned, so this method relies on those lists
// being empty and on being called once. A second run would add three more boxes to each list, and
// the new ones would sit at indexes 3 to 5.
QWidget* ZDX_Field_Form::buildZoneTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);
    auto* enhancement = new QGroupBox(QStringLiteral("Enhancement"));
    auto* enhancementLayout = new QVBoxLayout(enhancement);
    auto* colours = new QGridLayout;
    colours->addWidget(new QLabel(QStringLiteral("Start")), 0, 1);
    colours->addWidget(new QLabel(QStringLiteral("End")), 0, 2);
    colours->addWidget(new QLabel(QStringLiteral("Replace")), 0, 3);
    // Ties each colour's caption and name stem to the address of the member list that collects its
    // boxes, so that one loop can serve all three colours. The pointers lead to members of this
    // form, which is why the boxes stay reachable after the local table is gone.
    const struct
    {
        const char* caption;
        const char* stem;
        QList<QLineEdit*>* boxes;
    } colourRows[] = {{"Red", "Colour_Red_Textbox", &Colour_Red_Textbox},
                      {"Green", "Colour_Green_Textbox", &Colour_Green_Textbox},
                      {"Blue", "Colour_Blue_Textbox", &Colour_Blue_Textbox}};
    // Row 0 of the grid holds the headings and column 0 the colour names, hence the + 1 on both
    // indexes. For r = 1 and c = 2 the box is named Colour_Green_Textbox_2, goes to grid row 2,
    // column 3, under Replace, and becomes Colour_Green_Textbox[2]. In each list, index 0 is
    // therefore Start, 1 is End and 2 is Replace.
    for (int r = 0; r < 3; ++r) {
        colours->addWidget(new QLabel(QLatin1String(colourRows[r].caption)), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            // Created directly because tabsBox takes a literal name, while this one is put
            // together at run time.
            auto* box = new QLineEdit;
            box->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(colourRows[r].stem)).arg(c));
            *colourRows[r].boxes << box;
            colours->addWidget(box, r + 1, c + 1);
        }
    }
    enhancementLayout->addLayout(colours);
    auto* enhancementForm = new QFormLayout;
    ResizeFieldHorizontally_TextBox = tabsBox("ResizeFieldHorizontally_TextBox");
    ResizeFieldVertically_TextBox = tabsBox("ResizeFieldVertically_TextBox");
    addLabelledRow(enhancementForm, QStringLiteral("Resize horizontally (%):"),
                   ResizeFieldHorizontally_TextBox);
    addLabelledRow(enhancementForm, QStringLiteral("Resize vertically (%):"), ResizeFieldVertically_TextBox);
    Negation_CheckBox = tabsCheck(QStringLiteral("Negation"), "Negation_CheckBox");
    Deskew_CheckBox = tabsCheck(QStringLiteral("Deskew"), "Deskew_CheckBox");
    EnableFieldEnhancementThinner_CheckBox =
        tabsCheck(QStringLiteral("Thinner"), "EnableFieldEnhancementThinner_CheckBox");
    EnableFieldEnhancementThicker_CheckBox =
        tabsCheck(QStringLiteral("Thicker"), "EnableFieldEnhancementThicker_CheckBox");
    EnableFieldDespeckle_CheckBox = tabsCheck(QStringLiteral("Despeckle"), "EnableFieldDespeckle_CheckBox");
    FieldDespecklePixels_TextBox = tabsBox("FieldDespecklePixels_TextBox");
    // Four check boxes in one row without a button group, so Thinner and Thicker do not exclude
    // each other through the way they are built.
    enhancementForm->addRow(
        tabsRow({Negation_CheckBox, Deskew_CheckBox, EnableFieldEnhancementThinner_CheckBox,
                 EnableFieldEnhancementThicker_CheckBox}));
    enhancementForm->addRow(EnableFieldDespeckle_CheckBox);
    addLabelledRow(enhancementForm, QStringLiteral("Despeckle pixels:"), FieldDespecklePixels_TextBox);
    ZDXHideTemplateFieldFromOperator_CheckBox =
        tabsCheck(QStringLiteral("Hide zone from operator"), "ZDXHideTemplateFieldFromOperator_CheckBox");
    UseFieldAsImage_CheckBox =
        tabsCheck(QStringLiteral("Output as separate image"), "UseFieldAsImage_CheckBox");
    FieldImageOutputType_Combobox = tabsList("FieldImageOutputType_Combobox");
    FieldImageFilename_ComboBox = tabsList("FieldImageFilename_ComboBox");
    enhancementForm->addRow(ZDXHideTemplateFieldFromOperator_CheckBox);
    enhancementForm->addRow(UseFieldAsImage_CheckBox);
    addLabelledRow(enhancementForm, QStringLiteral("Image type:"), FieldImageOutputType_Combobox);
    addLabelledRow(enhancementForm, QStringLiteral("Image file name:"), FieldImageFilename_ComboBox);
    enhancementLayout->addLayout(enhancementForm);
    layout->addWidget(enhancement);

    Location_Frame = new QGroupBox(QStringLiteral("Location"));
    Location_Frame->setObjectName(QStringLiteral("Location_Frame"));
    auto* locationForm = new QFormLayout(Location_Frame);
    // The options need a frame of their own. Location_Frame already has locationForm as its
    // layout, and tabsOptions would try to install a second one. The group box is left untitled
    // because it only serves to hold the two buttons, with id 0 for fixed co-ordinates and id 1
    // for dynamic location.
    auto* coordinates = new QGroupBox;
    optZoneCoordinates =
        tabsOptions(coordinates, QStringLiteral("optZoneCoordinates"),
                    {QStringLiteral("Fixed co-ordinates"), QStringLiteral("Dynamic location")});
    locationForm->addRow(coordinates);
    ZDXFieldLeft_TextBox = tabsBox("ZDXFieldLeft_TextBox");
    ZDXFieldTop_TextBox = tabsBox("ZDXFieldTop_TextBox");
    ZDXFieldRight_TextBox = tabsBox("ZDXFieldRight_TextBox");
    ZDXFieldBottom_TextBox = tabsBox("ZDXFieldBottom_TextBox");
    ZDXFieldPageNumber_TextBox = tabsBox("ZDXFieldPageNumber_TextBox");
    // This box and the next are the ones given a starting text. They read 0 before any rule has
    // been loaded, where the other boxes start out empty.
    ZDXFieldHR_TextBox = tabsBox("ZDXFieldHR_TextBox", QStringLiteral("0"));
    ZDXFieldVR_TextBox = tabsBox("ZDXFieldVR_TextBox", QStringLiteral("0"));
    addLabelledRow(locationForm, QStringLiteral("Left:"), ZDXFieldLeft_TextBox);
    addLabelledRow(locationForm, QStringLiteral("Top:"), ZDXFieldTop_TextBox);
    addLabelledRow(locationForm, QStringLiteral("Right:"), ZDXFieldRight_TextBox);
    addLabelledRow(locationForm, QStringLiteral("Bottom:"), ZDXFieldBottom_TextBox);
    addLabelledRow(locationForm, QStringLiteral("Page:"), ZDXFieldPageNumber_TextBox);
    addLabelledRow(locationForm, QStringLiteral("HR"), ZDXFieldHR_TextBox);
    addLabelledRow(locationForm, QStringLiteral("VR"), ZDXFieldVR_TextBox);
    FieldLocatedRelativeToCorner_CheckBox =
        tabsCheck(QStringLiteral("Override location by maintaining the corner position"),
                  "FieldLocatedRelativeToCorner_CheckBox");
    locationForm->addRow(FieldLocatedRelativeToCorner_CheckBox);
    // Starts with no text and is filled in by whoever knows the template. It is a display line of
    // its own that spans the form, not the caption of a control, so it has no entry in
    // m_rowLabels.
    TemplateName_Label = new QLabel;
    TemplateName_Label->setObjectName(QStringLiteral("TemplateName_Label"));
    locationForm->addRow(TemplateName_Label);
    layout->addWidget(Location_Frame);
    layout->addStretch(1);
    return page;
}

// Builds the settings for reading a barcode from the zone. The check boxes are added as bare rows
// and the boxes as labelled rows, so enableWithLabel greys a box with its caption while a check
// box carries its own text.
QWidget* ZDX_Field_Form::buildBCRTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);
    auto* bcr = new QGroupBox(QStringLiteral("BCR"));
    auto* bcrForm = new QFormLayout(bcr);
    UseFieldAsBCRZone_CheckBox =
        tabsCheck(QStringLiteral("Perform BCR recognition"), "UseFieldAsBCRZone_CheckBox");
    Barcodes_ComboBox = tabsList("Barcodes_ComboBox");
    // The entries come from the barcode settings form, so both places offer the same types in the
    // same order. This list is filled here and not in fillFixedLists, which means it is usable as
    // soon as the page has been built.
    Barcodes_ComboBox->addItems(BarcodeSettings_Form::BarcodeTypes());
    ReadBarcodeNumber_TextBox = tabsBox("ReadBarcodeNumber_TextBox");
    BarcodeStartsWith_TextBox = tabsBox("BarcodeStartsWith_TextBox");
    BarcodeMinimumLength_Textbox = tabsBox("BarcodeMinimumLength_Textbox");
    BarcodeMaximumLength_Textbox = tabsBox("BarcodeMaximumLength_Textbox");
    UseBarcodeMask_CheckBox = tabsCheck(QStringLiteral("Use column mask"), "UseBarcodeMask_CheckBox");
    MaskStartColumn_TextBox = tabsBox("MaskStartColumn_TextBox");
    MaskEndColumn_TextBox = tabsBox("MaskEndColumn_TextBox");
    BarcodeLocatedAnywhere_CheckBox =
        tabsCheck(QStringLiteral("Search entire page"), "BarcodeLocatedAnywhere_CheckBox");
    RotateAutoBCR_CheckBox = tabsCheck(QStringLiteral("Rotate using barcode"), "RotateAutoBCR_CheckBox");
    bcrForm->addRow(UseFieldAsBCRZone_CheckBox);
    addLabelledRow(bcrForm, QStringLiteral("Barcode Type:"), Barcodes_ComboBox);
    addLabelledRow(bcrForm, QStringLiteral("Barcode Number:"), ReadBarcodeNumber_TextBox);
    addLabelledRow(bcrForm, QStringLiteral("Starts With:"), BarcodeStartsWith_TextBox);
    addLabelledRow(bcrForm, QStringLiteral("Minimum Length:"), BarcodeMinimumLength_Textbox);
    addLabelledRow(bcrForm, QStringLiteral("Maximum Length:"), BarcodeMaximumLength_Textbox);
    bcrForm->addRow(UseBarcodeMask_CheckBox);
    addLabelledRow(bcrForm, QStringLiteral("Start Column:"), MaskStartColumn_TextBox);
    addLabelledRow(bcrForm, QStringLiteral("End Column:"), MaskEndColumn_TextBox);
    bcrForm->addRow(BarcodeLocatedAnywhere_CheckBox);
    bcrForm->addRow(RotateAutoBCR_CheckBox);
    layout->addWidget(bcr);
    layout->addStretch(1);
    return page;
}

// Puts three recognition groups on one page: ICR/OCR, OMR and a separate OCR group. Each has its
// own check box to switch it on, and nothing in the construction links the three. Similar controls
// exist in more than one group, such as the two confidence boxes, so the prefix of the member name
// is what tells them apart.
QWidget* ZDX_Field_Form::buildRecognitionTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);

    auto* icr = new QGroupBox(QStringLiteral("ICR/OCR"));
    auto* icrForm = new QFormLayout(icr);
    UseFieldAsICRZone_CheckBox =
        tabsCheck(QStringLiteral("Perform ICR/OCR recognition"), "UseFieldAsICRZone_CheckBox");
    icrForm->addRow(UseFieldAsICRZone_CheckBox);
    auto* icrType = new QGroupBox;
    // Id 0 is ICR and id 1 is OCR. This choice belongs to the ICR/OCR group and is separate from
    // UseFieldAsOCRZone_CheckBox, which switches on the OCR group further down.
    optICROCRType =
        tabsOptions(icrType, QStringLiteral("optICROCRType"), {QStringLiteral("ICR"), QStringLiteral("OCR")});
    icrForm->addRow(icrType);
    ICRConfidenceThreshold_TextBox = tabsBox("ICRConfidenceThreshold_TextBox");
    ICRMinimumCharacterHeight_Textbox = tabsBox("ICRMinimumCharacterHeight_Textbox");
    ICRMaximumCharacterHeight_Textbox = tabsBox("ICRMaximumCharacterHeight_Textbox");
    addLabelledRow(icrForm, QStringLiteral("Confidence (%):"), ICRConfidenceThreshold_TextBox);
    addLabelledRow(icrForm, QStringLiteral("Minimum height:"), ICRMinimumCharacterHeight_Textbox);
    addLabelledRow(icrForm, QStringLiteral("Maximum height:"), ICRMaximumCharacterHeight_Textbox);
    // Kept as a member because its row is added directly and not through addLabelledRow. It has no
    // entry in m_rowLabels, so it must be enabled and disabled explicitly along with the check
    // boxes beside it.
    ICRCharacterFilter_Label = new QLabel(QStringLiteral("Character filter:"));
    ICRCharacterFilter_Label->setObjectName(QStringLiteral("ICRCharacterFilter_Label"));
    ICRCharSetTypeDigits_CheckBox = tabsCheck(QStringLiteral("Digits"), "ICRCharSetTypeDigits_CheckBox");
    ICRCharSetTypeLCAlpha_CheckBox =
        tabsCheck(QStringLiteral("Alpha lower case"), "ICRCharSetTypeLCAlpha_CheckBox");
    ICRCharSetTypeUCAlpha_CheckBox =
        tabsCheck(QStringLiteral("Alpha upper case"), "ICRCharSetTypeUCAlpha_CheckBox");
    ICRCharSetTypePunctuation_CheckBox =
        tabsCheck(QStringLiteral("Punctuation"), "ICRCharSetTypePunctuation_CheckBox");
    ICRCharSetTypeCurrency_CheckBox =
        tabsCheck(QStringLiteral("Currency"), "ICRCharSetTypeCurrency_CheckBox");
    ICRCharSetTypeArithmetic_CheckBox =
        tabsCheck(QStringLiteral("Arithmetic"), "ICRCharSetTypeArithmetic_CheckBox");
    ICRCharSetTypeAll_CheckBox = tabsCheck(QStringLiteral("All"), "ICRCharSetTypeAll_CheckBox");
    // Holds the six individual character sets and deliberately leaves out the All box. Code that
    // loops over the list thus touches the single sets without changing All, which has to be
    // handled on its own.
    ICRCharSets = {ICRCharSetTypeDigits_CheckBox,   ICRCharSetTypeLCAlpha_CheckBox,
                   ICRCharSetTypeUCAlpha_CheckBox,  ICRCharSetTypePunctuation_CheckBox,
                   ICRCharSetTypeCurrency_CheckBox, ICRCharSetTypeArithmetic_CheckBox};
    auto* sets = new QWidget;
    auto* setsLayout = new QGridLayout(sets);
    setsLayout->setContentsMargins(0, 0, 0, 0);
    // Four boxes per row: indexes 0 to 3 fill row 0, and indexes 4 and 5 take columns 0 and 1 of
    // row 1. All is then put at row 1, column 3, with a gap before it. There is room for one more
    // set; an eighth entry would have index 7, which gives 7 / 4 = 1 and 7 % 4 = 3, the same cell
    // as All.
    for (int i = 0; i < ICRCharSets.size(); ++i)
        setsLayout->addWidget(ICRCharSets[i], i / 4, i % 4);
    setsLayout->addWidget(ICRCharSetTypeAll_CheckBox, 1, 3);
    icrForm->addRow(ICRCharacterFilter_Label, sets);
    ICROCRLanguage_ComboBox = tabsList("ICROCRLanguage_ComboBox");
    addLabelledRow(icrForm, QStringLiteral("Language:"), ICROCRLanguage_ComboBox);
    EnableFieldRemoveLines_CheckBox =
        tabsCheck(QStringLiteral("Perform box line removal"), "EnableFieldRemoveLines_CheckBox");
    FieldRemoveLineGteLenPixels_TextBox = tabsBox("FieldRemoveLineGteLenPixels_TextBox");
    FieldRemoveLineLteWidthPixels_TextBox = tabsBox("FieldRemoveLineLteWidthPixels_TextBox");
    EnableFieldRemoveCombs_CheckBox =
        tabsCheck(QStringLiteral("Perform comb removal"), "EnableFieldRemoveCombs_CheckBox");
    icrForm->addRow(EnableFieldRemoveLines_CheckBox);
    addLabelledRow(icrForm, QStringLiteral("Length at least:"), FieldRemoveLineGteLenPixels_TextBox);
    addLabelledRow(icrForm, QStringLiteral("Width at most:"), FieldRemoveLineLteWidthPixels_TextBox);
    icrForm->addRow(EnableFieldRemoveCombs_CheckBox);
    layout->addWidget(icr);

    auto* omr = new QGroupBox(QStringLiteral("OMR"));
    auto* omrForm = new QFormLayout(omr);
    UseFieldAsOMRZone_CheckBox =
        tabsCheck(QStringLiteral("Perform OMR recognition"), "UseFieldAsOMRZone_CheckBox");
    UseTemplateLevelOMR_Defaults_Checkbox =
        tabsCheck(QStringLiteral("Use template level defaults"), "UseTemplateLevelOMR_Defaults_Checkbox");
    // Both check boxes share one row through tabsRow, so the second one does not take a line of
    // its own in a group that is already long.
    omrForm->addRow(tabsRow({UseFieldAsOMRZone_CheckBox, UseTemplateLevelOMR_Defaults_Checkbox}));
    FieldOMRAdjustedHeight_TextBox = tabsBox("FieldOMRAdjustedHeight_TextBox");
    FieldOMRAdjustedWidth_TextBox = tabsBox("FieldOMRAdjustedWidth_TextBox");
    FieldOMRBorderPercentage_TextBox = tabsBox("FieldOMRBorderPercentage_TextBox");
    HitFillMinimumPercentage_TextBox = tabsBox("HitFillMinimumPercentage_TextBox");
    HitFillMaximumPercentage_TextBox = tabsBox("HitFillMaximumPercentage_TextBox");
    HitFillQuestionablePercentage_TextBox = tabsBox("HitFillQuestionablePercentage_TextBox");
    HitValue_TextBox = tabsBox("HitValue_TextBox");
    MissValue_TextBox = tabsBox("MissValue_TextBox");
    addLabelledRow(omrForm, QStringLiteral("Adjusted height:"), FieldOMRAdjustedHeight_TextBox);
    addLabelledRow(omrForm, QStringLiteral("Adjusted width:"), FieldOMRAdjustedWidth_TextBox);
    addLabelledRow(omrForm, QStringLiteral("Border (%):"), FieldOMRBorderPercentage_TextBox);
    addLabelledRow(omrForm, QStringLiteral("Minimum fill (%):"), HitFillMinimumPercentage_TextBox);
    addLabelledRow(omrForm, QStringLiteral("Maximum fill (%):"), HitFillMaximumPercentage_TextBox);
    addLabelledRow(omrForm, QStringLiteral("Questionable fill (%):"), HitFillQuestionablePercentage_TextBox);
    addLabelledRow(omrForm, QStringLiteral("Hit value:"), HitValue_TextBox);
    addLabelledRow(omrForm, QStringLiteral("Miss value:"), MissValue_TextBox);
    layout->addWidget(omr);

    auto* ocr = new QGroupBox(QStringLiteral("OCR"));
    auto* ocrForm = new QFormLayout(ocr);
    UseFieldAsOCRZone_CheckBox = tabsCheck(QStringLiteral("Perform OCR recognition on this field using"),
                                           "UseFieldAsOCRZone_CheckBox");
    OCR_ComboBox = tabsList("OCR_ComboBox");
    ocrForm->addRow(tabsRow({UseFieldAsOCRZone_CheckBox, OCR_ComboBox}));
    OCRConfidenceThreshold_TextBox = tabsBox("OCRConfidenceThreshold_TextBox");
    addLabelledRow(ocrForm, QStringLiteral("Confidence (%):"), OCRConfidenceThreshold_TextBox);
    UseDiscover_Checkbox = tabsCheck(QStringLiteral("Use DIREDIVAR Options"), "UseDiscover_Checkbox");
    // The ampersand makes S the mnemonic, so Alt+S triggers the button on platforms that show
    // mnemonics. Another control on the page with the same letter would make the shortcut
    // ambiguous.
    Discover_Button = tabsButton(QStringLiteral("Di&scovery"), "Discover_Button");
    ocrForm->addRow(tabsRow({UseDiscover_Checkbox, Discover_Button}));
    layout->addWidget(ocr);
    layout->addStretch(1);
    return page;
}

// Built like any other page although buildTabs hides it, so that MeridioBrowseType_OptionButton is
// filled and can be indexed without a check. The option layout goes straight onto the titled
// frame, which works because the frame holds nothing else.
QWidget* ZDX_Field_Form::buildMeridioTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);
    auto* frame = new QGroupBox(QStringLiteral("Meridio"));
    MeridioBrowseType_OptionButton =
        tabsOptions(frame, QStringLiteral("MeridioBrowseType_OptionButton"),
                    {QStringLiteral("Disable"), QStringLiteral("Category"), QStringLiteral("Keywords"),
                     QStringLiteral("Containers (Folders)")},
                    true);
    layout->addWidget(frame);
    layout->addStretch(1);
    return page;
}

// Builds the settings for the value as it is entered, followed by the automation switches. The
// remove and replace boxes here have counterparts on the Output page with nearly the same names.
// The ones on this page carry Input in the name, so check for that word before connecting or
// saving one.
QWidget* ZDX_Field_Form::buildProcessingTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);
    auto* input = new QGroupBox(QStringLiteral("Input Value"));
    auto* inputForm = new QFormLayout(input);
    ZDXRemoveFieldInputCharacters_TextBox = tabsBox("ZDXRemoveFieldInputCharacters_TextBox");
    ZDXReplaceFieldInputStringFrom_TextBox = tabsBox("ZDXReplaceFieldInputStringFrom_TextBox");
    ZDXReplaceFieldInputStringTo_TextBox = tabsBox("ZDXReplaceFieldInputStringTo_TextBox");
    ZDXFieldInputValidationMask_TextBox = tabsBox("ZDXFieldInputValidationMask_TextBox");
    ZDXFieldToolTipMessage_TextBox = tabsBox("ZDXFieldToolTipMessage_TextBox");
    ZDXRowsInZone_TextBox = tabsBox("ZDXRowsInZone_TextBox");
    SpellingDictionary_ComboBox = tabsList("SpellingDictionary_ComboBox");
    UseODBCValidation_CheckBox = tabsCheck(QStringLiteral("Validate the input data using an ODBC lookup"),
                                           "UseODBCValidation_CheckBox");
    // A different button from FromODBC_Button on the Format page, even though both concern ODBC.
    // This one sits beside the check box for validating input, the other belongs to the list of
    // values.
    ValidateODBC_Button = tabsButton(QStringLiteral("ODBC..."), "ValidateODBC_Button");
    ZDXProcessFieldOnBatchHeaderPageOnly_CheckBox =
        tabsCheck(QStringLiteral("Process this field on the batch header page only"),
                  "ZDXProcessFieldOnBatchHeaderPageOnly_CheckBox");
    addLabelledRow(inputForm, QStringLiteral("Remove Input Characters:"),
                   ZDXRemoveFieldInputCharacters_TextBox);
    addLabelledRow(inputForm, QStringLiteral("Replace:"), ZDXReplaceFieldInputStringFrom_TextBox);
    addLabelledRow(inputForm, QStringLiteral("With:"), ZDXReplaceFieldInputStringTo_TextBox);
    addLabelledRow(inputForm, QStringLiteral("Validation Mask:"), ZDXFieldInputValidationMask_TextBox);
    addLabelledRow(inputForm, QStringLiteral("Tooltip Message:"), ZDXFieldToolTipMessage_TextBox);
    addLabelledRow(inputForm, QStringLiteral("Rows in field (0 = all):"), ZDXRowsInZone_TextBox);
    addLabelledRow(inputForm, QStringLiteral("Spelling Dictionary:"), SpellingDictionary_ComboBox);
    inputForm->addRow(tabsRow({UseODBCValidation_CheckBox, ValidateODBC_Button}));
    inputForm->addRow(ZDXProcessFieldOnBatchHeaderPageOnly_CheckBox);
    layout->addWidget(input);
    auto* automation = new QGroupBox(QStringLiteral("Automation"));
    auto* automationLayout = new QVBoxLayout(automation);
    AutoMoveToNextField_CheckBox = tabsCheck(
        QStringLiteral("Automatically move to the next field after successfully processing this field"),
        "AutoMoveToNextField_CheckBox");
    AutoSubmitDocument_CheckBox =
        tabsCheck(QStringLiteral("Automatically submit document after successfully processing this field"),
                  "AutoSubmitDocument_CheckBox");
    automationLayout->addWidget(AutoMoveToNextField_CheckBox);
    automationLayout->addWidget(AutoSubmitDocument_CheckBox);
    layout->addWidget(automation);
    layout->addStretch(1);
    return page;
}

// Builds the settings that shape the value on its way out and, in a second group, the places where
// the result is used. The uses are independent check boxes, so one value can serve as file name,
// folder name and PDF keyword together.
QWidget* ZDX_Field_Form::buildOutputTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);
    auto* value = new QGroupBox(QStringLiteral("Output Value"));
    auto* valueForm = new QFormLayout(value);
    ZDXRemoveFieldCharacters_TextBox = tabsBox("ZDXRemoveFieldCharacters_TextBox");
    ZDXFieldPrefixCharacters_TextBox = tabsBox("ZDXFieldPrefixCharacters_TextBox");
    ZDXFieldSuffixCharacters_TextBox = tabsBox("ZDXFieldSuffixCharacters_TextBox");
    // The names are written out by hand, so each suffix must match the position in the list. Entry
    // 0 is placed under the prefix and entry 1 under the suffix, which makes the index the only
    // thing that tells which end of the value a combo box belongs to.
    Zone_ComboBox = {tabsList("Zone_ComboBox_0"), tabsList("Zone_ComboBox_1")};
    ZDXReplaceFieldOutputStringFrom_TextBox = tabsBox("ZDXReplaceFieldOutputStringFrom_TextBox");
    ZDXReplaceFieldOutputStringTo_TextBox = tabsBox("ZDXReplaceFieldOutputStringTo_TextBox");
    OutputFieldFormat_ComboBox = tabsList("OutputFieldFormat_ComboBox");
    addLabelledRow(valueForm, QStringLiteral("Remove Output Characters:"), ZDXRemoveFieldCharacters_TextBox);
    addLabelledRow(valueForm, QStringLiteral("Prefix:"), ZDXFieldPrefixCharacters_TextBox);
    // An empty caption keeps the combo box in the field column, directly below the prefix box. The
    // row bypasses addLabelledRow, so there is no label in the map, and enableWithLabel would act
    // on the combo box alone.
    valueForm->addRow(QString(), Zone_ComboBox[0]);
    addLabelledRow(valueForm, QStringLiteral("Suffix:"), ZDXFieldSuffixCharacters_TextBox);
    valueForm->addRow(QString(), Zone_ComboBox[1]);
    addLabelledRow(valueForm, QStringLiteral("Replace:"), ZDXReplaceFieldOutputStringFrom_TextBox);
    addLabelledRow(valueForm, QStringLiteral("With:"), ZDXReplaceFieldOutputStringTo_TextBox);
    addLabelledRow(valueForm, QStringLiteral("Output Format:"), OutputFieldFormat_ComboBox);
    layout->addWidget(value);

    auto* use = new QGroupBox(QStringLiteral("Use Output Value"));
    auto* useForm = new QFormLayout(use);
    UseFieldAsFilename_CheckBox =
        tabsCheck(QStringLiteral("As part of output file name"), "UseFieldAsFilename_CheckBox");
    UseFieldAsSubDirectoryName_CheckBox =
        tabsCheck(QStringLiteral("As sub folder name"), "UseFieldAsSubDirectoryName_CheckBox");
    TruncateDirectoryNameAfter_TextBox = tabsBox("TruncateDirectoryNameAfter_TextBox");
    // A composite widget rather than a line edit. It can still use a labelled row because
    // addLabelledRow accepts any QWidget, and disabling it through enableWithLabel disables its
    // child widgets too.
    SubDirectoryRanges = new SubDirectoryRangeList;
    SubDirectoryRanges->setObjectName(QStringLiteral("SubDirectoryRanges"));
    UseFieldAsPageNumberOffset_CheckBox =
        tabsCheck(QStringLiteral("As page number offset"), "UseFieldAsPageNumberOffset_CheckBox");
    UseFieldAsRoutingText_CheckBox =
        tabsCheck(QStringLiteral("As routing text"), "UseFieldAsRoutingText_CheckBox");
    UseFieldinPDFKeyword_CheckBox =
        tabsCheck(QStringLiteral("As PDF keyword"), "UseFieldinPDFKeyword_CheckBox");
    UseFieldinPDFBookmark_Checkbox =
        tabsCheck(QStringLiteral("As PDF bookmark"), "UseFieldinPDFBookmark_Checkbox");
    useForm->addRow(UseFieldAsFilename_CheckBox);
    useForm->addRow(UseFieldAsSubDirectoryName_CheckBox);
    addLabelledRow(useForm, QStringLiteral("Truncate after:"), TruncateDirectoryNameAfter_TextBox);
    addLabelledRow(useForm, QStringLiteral("Ranges:"), SubDirectoryRanges);
    useForm->addRow(UseFieldAsPageNumberOffset_CheckBox);
    useForm->addRow(UseFieldAsRoutingText_CheckBox);
    useForm->addRow(UseFieldinPDFKeyword_CheckBox);
    useForm->addRow(UseFieldinPDFBookmark_Checkbox);
    layout->addWidget(use);
    layout->addStretch(1);
    return page;
}

// Builds five check boxes for what the browse button may do in DocuShare. The captions do not
// always follow the member names: ZDXBrowseDocushareFolder_CheckBox is the one labelled Create a
// new file. Look at the caption here before relying on a name.
QWidget* ZDX_Field_Form::buildDocuShareTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);
    auto* frame = new QGroupBox(QStringLiteral("DocuShare"));
    auto* frameLayout = new QVBoxLayout(frame);
    ZDXBrowseDocushareFolder_CheckBox =
        tabsCheck(QStringLiteral("Create a new file"), "ZDXBrowseDocushareFolder_CheckBox");
    ZDXAppendDocushareFile_CheckBox =
        tabsCheck(QStringLiteral("Append to a file"), "ZDXAppendDocushareFile_CheckBox");
    ZDXPrependDocushareFile_CheckBox =
        tabsCheck(QStringLiteral("Prepend to a file"), "ZDXPrependDocushareFile_CheckBox");
    ZDXReplaceDocushareFile_CheckBox =
        tabsCheck(QStringLiteral("Replace a file"), "ZDXReplaceDocushareFile_CheckBox");
    ZDXCreateDocushareFolder_CheckBox =
        tabsCheck(QStringLiteral("Create a folder"), "ZDXCreateDocushareFolder_CheckBox");
    // The list order is also the order on the page, because the loop below adds the boxes from it.
    // A new box has to be included here or it will be created without ever being shown.
    DocuShareBoxes = {ZDXBrowseDocushareFolder_CheckBox, ZDXAppendDocushareFile_CheckBox,
                      ZDXPrependDocushareFile_CheckBox, ZDXReplaceDocushareFile_CheckBox,
                      ZDXCreateDocushareFolder_CheckBox};
    for (QCheckBox* box : DocuShareBoxes)
        frameLayout->addWidget(box);
    layout->addWidget(frame);
    layout->addStretch(1);
    return page;
}

// A records system's tab: the browse button's options and the boxes that go with them.
QWidget* ZDX_Field_Form::buildBrowseTypeTab(const QString& title, const QString& optionsName,
                                            const QStringList& captions, QList<QRadioButton*>& options,
                                            const QList<BrowseTypeBox>& boxes)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabsPage(&layout);
    auto* frame = new QGroupBox(title);
    auto* frameLayout = new QVBoxLayout(frame);
    // The options go into a nested, untitled frame because the titled frame already has a layout
    // that must also take the form with the text boxes. Passing the titled frame to tabsOptions
    // would ask for a second layout on it.
    auto* optionFrame = new QGroupBox;
    // The reference parameter is the caller's member list, and it is replaced as a whole. Its
    // indexes match the order of the captions, with entry 0 being Disable in each of the three
    // tabs built this way.
    options = tabsOptions(optionFrame, optionsName, captions, true);
    frameLayout->addWidget(optionFrame);
    auto* form = new QFormLayout;
    // Each entry carries the address of a line edit member. The new box is written through that
    // address first and then read back for the labelled row, so the member is valid once the loop
    // has passed it. The entry's name must match the member whose address it holds, as the
    // compiler cannot check that the two agree.
    for (const BrowseTypeBox& box : boxes) {
        *box.box = tabsBox(box.name);
        addLabelledRow(form, box.caption, *box.box);
    }
    frameLayout->addLayout(form);
    layout->addWidget(frame);
    layout->addStretch(1);
    return page;
}

// Supplies only data; buildBrowseTypeTab does the work. The options get ids 0 to 4, from Disable
// to Workflows. To add a text box, declare the member and add an entry with its address, its name
// and its caption.
QWidget* ZDX_Field_Form::buildObjectiveTab()
{
    return buildBrowseTypeTab(
        QStringLiteral("Objective"), QStringLiteral("optObjectiveBrowseButtonType"),
        {QStringLiteral("Disable"), QStringLiteral("Folders and files"), QStringLiteral("Groups"),
         QStringLiteral("Users"), QStringLiteral("Workflows")},
        optObjectiveBrowseButtonType,
        {{&ObjectiveParentFolder_TextBox, "ObjectiveParentFolder_TextBox", QStringLiteral("Parent folder:")},
         {&ObjectiveWorkflowObjectTypes_Textbox, "ObjectiveWorkflowObjectTypes_Textbox",
          QStringLiteral("Object types:")}});
}

// Eleven options with ids 0 to 10. Lookup set is 6 and Launch COM addin is 10, and the two text
// boxes below carry the details that go with those two. A new option belongs at the end: inserted
// before Lookup set, it would turn 6 into 7 and break code that compares ids.
QWidget* ZDX_Field_Form::buildTRIMTab()
{
    return buildBrowseTypeTab(
        QStringLiteral("TRIM"), QStringLiteral("optTRIMBrowseButtonType"),
        {QStringLiteral("Disable"), QStringLiteral("Records"), QStringLiteral("Containers"),
         QStringLiteral("Record types"), QStringLiteral("Classification types"), QStringLiteral("Location types"),
         QStringLiteral("Lookup set"), QStringLiteral("Security caveats"), QStringLiteral("Security levels"),
         QStringLiteral("Record actions"), QStringLiteral("Launch COM addin")},
        optTRIMBrowseButtonType,
        {{&TRIMLookupSetName_TextBox, "TRIMLookupSetName_TextBox", QStringLiteral("Lookup set name:")},
         {&TRIMCOMAddin_Textbox, "TRIMCOMAddin_Textbox", QStringLiteral("COM add-in:")}});
}

// Ids run from 0 for Disable to 4 for Classes, with the custom attribute number at 2. The first
// text box holds an attribute and the second its parent, and they appear in the order of the
// entries.
QWidget* ZDX_Field_Form::buildWorkSiteTab()
{
    return buildBrowseTypeTab(
        QStringLiteral("WorkSite"), QStringLiteral("optWorkSite8XBrowseButtonType"),
        {QStringLiteral("Disable"), QStringLiteral("Folders"), QStringLiteral("Custom attribute number"),
         QStringLiteral("Users"), QStringLiteral("Classes")},
        optWorkSite8XBrowseButtonType,
        {{&WorkSite8XCustomAttribute_TextBox, "WorkSite8XCustomAttribute_TextBox",
          QStringLiteral("Custom attribute:")},
         {&WorkSite8XParentCustomAttribute_TextBox, "WorkSite8XParentCustomAttribute_TextBox",
          QStringLiteral("Parent custom attribute:")}});
}

// Fills the combo boxes whose entries do not depend on the rule being edited. The entries are
// appended without clearing first, so a second call would list everything twice. The first entry
// added to an empty list that is not editable also becomes the current one, so each list starts
// out on its first entry.
void ZDX_Field_Form::fillFixedLists()
{
    // Takes index 0, which makes the index of every later entry equal to the number it shows:
    // index 7 is variable 7, and 0 means that no variable is chosen. Removing this line would
    // shift all of them by one.
    GlobalVariables_ComboBox->addItem(QStringLiteral("(None)"));
    for (int i = 1; i <= 10; ++i)
        GlobalVariables_ComboBox->addItem(QString::number(i));
    OCR_ComboBox->addItems({QStringLiteral("Internal OCR"), QStringLiteral("OmniPage 12 Office Edition"),
                            QStringLiteral("OmniPage 14 Office Edition"),
                            QStringLiteral("OmniPage 15 Office Edition")});
    // The positions run from 0 for BMP to 5 for PNG. Code that works with the index instead of the
    // text depends on this order, so add new formats at the end.
    FieldImageOutputType_Combobox->addItems({QStringLiteral("BMP"), QStringLiteral("GIF"),
                                             QStringLiteral("JPG"), QStringLiteral("TIF"),
                                             QStringLiteral("PDF"), QStringLiteral("PNG")});
    // Alphabetical, with MICR standing among the languages at index 9 although it is a magnetic
    // ink character set and not a language. Inserting a language in its alphabetical place moves
    // the index of every entry after it.
    ICROCRLanguage_ComboBox->addItems(
        {QStringLiteral("Croatian"), QStringLiteral("Czech"), QStringLiteral("Danish"),
         QStringLiteral("English"), QStringLiteral("Finnish"), QStringLiteral("French"),
         QStringLiteral("German"), QStringLiteral("Hungarian"), QStringLiteral("Italian"),
         QStringLiteral("MICR"), QStringLiteral("Norweigian"), QStringLiteral("Portuguese"),
         QStringLiteral("Spanish"), QStringLiteral("Swedish"), QStringLiteral("Turkish")});
    // Taken from the application constants, so the dictionaries offered here follow the shared
    // list and do not need a second copy in this form.
    SpellingDictionary_ComboBox->addItems(Application_Constants::GetDictionaryLanguages());
}
