/*
 * Builds a dialog for one field's search settings, fills it from the field and writes it back on
 * OK. Radio button positions double as the stored values: the index of the checked button in its
 * list is what the field holds, so the order of the captions is part of the data. ShowSettings
 * remembers the field index, and both loading and saving look the field up again through the
 * current ZDX. OK closes the window only when SaveSettings returns true, while Cancel leaves the
 * field untouched.
 */
#include "zdx/designer/Discover_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
const QString kDiscoverModule = QStringLiteral("Discover_Form");

// Adds a captioned frame of radio buttons to the layout and returns them in caption order. The
// button at position i gets id i and the object name name_i, for example SearchZoneSize_Option_2
// for the third zone size. The button group belongs to owner, so it outlives the caller's pointer,
// which is overwritten on each call.
QList<QRadioButton*> optionFrame(QWidget* owner, QLayout* into, const QString& caption, const char* name,
                                 const QStringList& captions, QButtonGroup*& group)
{
    auto* frame = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(frame);
    group = new QButtonGroup(owner);
    QList<QRadioButton*> options;
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i]);
        option->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        group->addButton(option, i);
        layout->addWidget(option);
        options << option;
    }
    into->addWidget(frame);
    return options;
}
// Turns a frame's state into the number stored in the field. With no button checked it gives 0,
// the same as the first option.
int checkedIndex(const QList<QRadioButton*>& options)
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i]->isChecked()) return i;
    return 0;
}
// The reverse of checkedIndex. An index outside the list checks the first button, so a stored 7 in
// a frame of three options shows as option 0, and the next successful save writes 0. The list must
// not be empty, because the fallback button is used without a null test.
void checkIndex(const QList<QRadioButton*>& options, int index)
{
    options.value(index >= 0 && index < options.size() ? index : 0)->setChecked(true);
}
} // namespace

// Creates all controls and sets the design values, which stay visible when there is no field to
// load. The left column holds zone size, search terms and word location; the right one holds what
// is returned.
Discover_Form::Discover_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Discover_Form"));
    setWindowTitle(QStringLiteral("DISCOVER Options"));
    auto* top = new QVBoxLayout(this);
    auto* settings = new QGroupBox(QStringLiteral("DISCOVER Settings"));
    auto* grid = new QGridLayout(settings);

    auto* left = new QVBoxLayout;
    // Only receives the group that optionFrame makes; it is not read here, since the checked
    // button is found through the option lists.
    QButtonGroup* group = nullptr;
    SearchZoneSize_Option = optionFrame(this, left, QStringLiteral("Zone Size"), "SearchZoneSize_Option",
                                        {QStringLiteral("Fixed"), QStringLiteral("Fixed Relative To Corner"),
                                         QStringLiteral("Expand to Whole Page")},
                                        group);
    auto* terms = new QGroupBox(QStringLiteral("Search Terms"));
    auto* termsLayout = new QVBoxLayout(terms);
    SearchTerms_Textbox = new QLineEdit;
    SearchTerms_Textbox->setObjectName(QStringLiteral("SearchTerms_Textbox"));
    PartialSearchMatch_Checkbox = new QCheckBox(QStringLiteral("Allow partial search term match"));
    PartialSearchMatch_Checkbox->setObjectName(QStringLiteral("PartialSearchMatch_Checkbox"));
    ShowSearchBorder_Checkbox = new QCheckBox(QStringLiteral("Show search border"));
    ShowSearchBorder_Checkbox->setObjectName(QStringLiteral("ShowSearchBorder_Checkbox"));
    ShowSearchBorder_Checkbox->setChecked(true);
    termsLayout->addWidget(SearchTerms_Textbox);
    termsLayout->addWidget(PartialSearchMatch_Checkbox);
    termsLayout->addWidget(ShowSearchBorder_Checkbox);
    left->addWidget(terms);
    // The second call replaces the pointer in group, but the first group keeps working because the
    // dialog owns it.
    TargetWordLocation_Option =
        optionFrame(this, left, QStringLiteral("Target word location relative to the search term"),
                    "TargetWordLocation_Option",
                    {QStringLiteral("Right"), QStringLiteral("Left"), QStringLiteral("Bottom"),
                     QStringLiteral("Top"), QStringLiteral("Anywhere")},
                    group);

    auto* right = new QVBoxLayout;
    auto* returnFrame = new QGroupBox(QStringLiteral("Return this many words near the search term"));
    auto* returnGrid = new QGridLayout(returnFrame);
    auto* returnGroup = new QButtonGroup(this);
    const char* returnCaptions[] = {"Words", "Lines", "Zone"};
    // Built by hand rather than with optionFrame because the word and line count boxes sit beside
    // rows 0 and 1 of the grid. Row, button id and list position are the same number, as in the
    // other frames.
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QLatin1String(returnCaptions[i]));
        option->setObjectName(QStringLiteral("TargetReturnType_Option_%1").arg(i));
        returnGroup->addButton(option, i);
        returnGrid->addWidget(option, i, 0);
        TargetReturnType_Option << option;
    }
    TargetReturnWordCount_textbox = new QLineEdit(QStringLiteral("1"));
    TargetReturnWordCount_textbox->setObjectName(QStringLiteral("TargetReturnWordCount_textbox"));
    // Lets only digits be typed, but also an empty box, which SaveSettings turns into 1. The
    // number of digits is not limited, so a typed number can still be too large for an int32_t.
    TargetReturnWordCount_textbox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d*")), TargetReturnWordCount_textbox));
    TargetReturnLineCount_textbox = new QLineEdit(QStringLiteral("1"));
    TargetReturnLineCount_textbox->setObjectName(QStringLiteral("TargetReturnLineCount_textbox"));
    returnGrid->addWidget(TargetReturnWordCount_textbox, 0, 1);
    returnGrid->addWidget(TargetReturnLineCount_textbox, 1, 1);
    right->addWidget(returnFrame);
    TargetWordContains_Label = new QLabel(QStringLiteral("Target word contains:"));
    TargetWordContains_Textbox = new QLineEdit;
    TargetWordContains_Textbox->setObjectName(QStringLiteral("TargetWordContains_Textbox"));
    DisplayOCRWordList_Checkbox =
        new QCheckBox(QStringLiteral("Display a list of all OCR words found in the zone"));
    DisplayOCRWordList_Checkbox->setObjectName(QStringLiteral("DisplayOCRWordList_Checkbox"));
    right->addWidget(TargetWordContains_Label);
    right->addWidget(TargetWordContains_Textbox);
    right->addWidget(DisplayOCRWordList_Checkbox);
    right->addStretch(1);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    top->addWidget(settings);

    OK_Button = new QPushButton(QStringLiteral("&OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK_Button);
    buttons->addWidget(Cancel_Button);
    top->addLayout(buttons);

    // The design values: the first option of each frame.
    for (const QList<QRadioButton*>* options :
         {&SearchZoneSize_Option, &TargetWordLocation_Option, &TargetReturnType_Option})
        options->first()->setChecked(true);
    // idClicked is emitted for user clicks and not for setChecked, so code that checks a button
    // must call TargetReturnType_Click itself, as LoadSettings does.
    connect(returnGroup, &QButtonGroup::idClicked, this, [this](int id) { TargetReturnType_Click(id); });
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        // Settings not taken were told of: the window stays open on them.
        if (SaveSettings()) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    FormControls_Code::PositionFormFromSettings(*this, QString(), false);
}

Discover_Form::~Discover_Form() = default;

// The index must be set before LoadSettings, which reads it, and it stays in place for the save
// made while the dialog is open.
void Discover_Form::ShowSettings(int32_t fieldIndex)
{
    m_fieldIndex = fieldIndex;
    LoadSettings();
    ShowModal(*this);
}

// Enables the "contains" box and the word list option for Words (0) and disables them for Lines
// (1). Zone keeps whatever the previous choice left: after Words they stay enabled, after Lines
// they stay disabled.
void Discover_Form::TargetReturnType_Click(int type)
{
    if (type == 2) return; // "Zone" leaves them as they are
    const bool words = type == 0;
    TargetWordContains_Label->setEnabled(words);
    TargetWordContains_Textbox->setEnabled(words);
    DisplayOCRWordList_Checkbox->setEnabled(words);
}

// Copies the field into the controls. Without a current ZDX, with a negative index or with no
// field at that index it returns early and the controls keep what they show.
void Discover_Form::LoadSettings()
{
    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    const auto field = zdx && m_fieldIndex >= 0 ? zdx->Fields().item_index(m_fieldIndex) : nullptr;
    if (!field) return;
    // Showing the field's search settings.
    TrapAndGoOn(kDiscoverModule, QStringLiteral("LoadSettings"), [&] {
        checkIndex(SearchZoneSize_Option, field->SearchZoneSize());
        SearchTerms_Textbox->setText(field->SearchTerms());
        PartialSearchMatch_Checkbox->setChecked(field->PartialSearchMatch());
        ShowSearchBorder_Checkbox->setChecked(field->ShowSearchBorder());
        checkIndex(TargetWordLocation_Option, field->TargetWordLocation());
        const int type = field->TargetReturnType();
        checkIndex(TargetReturnType_Option, type);
        // Uses the button that was really checked, not the stored type. A stored 5 falls back to
        // Words, and passing 5 on would disable the controls that belong to Words.
        TargetReturnType_Click(checkedIndex(TargetReturnType_Option));
        TargetReturnWordCount_textbox->setText(QString::number(field->TargetReturnWordCount()));
        TargetReturnLineCount_textbox->setText(QString::number(field->TargetReturnLineCount()));
        TargetWordContains_Textbox->setText(field->TargetWordContains());
        DisplayOCRWordList_Checkbox->setChecked(field->DisplayOCRWordList());
    });
}

// Writes the controls into the field and returns whether the dialog may close. False means the
// user has been told of a refusal or failure.
bool Discover_Form::SaveSettings()
{
    // An empty word count counts as 1. This comes first so that the number conversion further down
    // does not meet an empty text.
    if (TargetReturnWordCount_textbox->text().isEmpty())
        TargetReturnWordCount_textbox->setText(QStringLiteral("1"));
    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    const auto field = zdx && m_fieldIndex >= 0 ? zdx->Fields().item_index(m_fieldIndex) : nullptr;
    // With no field there is nothing to store, and true lets OK close the dialog.
    if (!field) return true;
    const QString proc = QStringLiteral("SaveSettings");
    // A text the settings file cannot hold is refused before anything is taken.
    if (SettingsBinding::RefuseUnstorableBox(this)) return false;
    // Clears the earlier error state so that the description read after a failure belongs to this
    // save.
    Err::clear();
    // The setters run in order, and a failure ends the block: the values set before it stay in the
    // field, while the later ones and both counts are not written.
    if (!Trap(kDiscoverModule, proc, [&] {
            field->setSearchZoneSize(checkedIndex(SearchZoneSize_Option));
            field->setSearchTerms(SearchTerms_Textbox->text());
            field->setPartialSearchMatch(PartialSearchMatch_Checkbox->isChecked());
            field->setShowSearchBorder(ShowSearchBorder_Checkbox->isChecked());
            field->setTargetWordLocation(checkedIndex(TargetWordLocation_Option));
            field->setTargetReturnType(checkedIndex(TargetReturnType_Option));
            // Taken even when the box is disabled, so text entered for Words is kept when Lines is
            // chosen.
            field->setTargetWordContains(TargetWordContains_Textbox->text());
            field->setDisplayOCRWordList(DisplayOCRWordList_Checkbox->isChecked());
        })) {
        const QString why = Err::current().description.trimmed();
        SettingsBinding::TellNotSaved(QStringLiteral("The search settings"),
                                      why.isEmpty() ? QStringLiteral("a value could not be taken") : why);
        return false;
    }
    // A count that is not a number leaves its property as it was.
    const struct
    {
        QLineEdit* box;
        // Both count setters have the same signature, which lets one loop parse and store them.
        // The second argument is 0 for both.
        void (ZDX_Field_Class::*set)(const int32_t&, int32_t);
    } counts[] = {{TargetReturnWordCount_textbox, &ZDX_Field_Class::setTargetReturnWordCount},
                  {TargetReturnLineCount_textbox, &ZDX_Field_Class::setTargetReturnLineCount}};
    for (const auto& c : counts) {
        bool ok = false;
        // toInt also fails on overflow, so 9999999999 is logged and skipped just like letters or
        // an empty line count. Such a count does not stop the save: the result is still true.
        const int32_t value = c.box->text().trimmed().toInt(&ok);
        if (ok)
            ((*field).*c.set)(value, 0);
        else
            Debug_Code::LogError(kDiscoverModule, proc, QStringLiteral("Not a number: ") + c.box->text());
    }
    return true;
}
