/*
 * Edits how a ZDX's index file is written: the type of output and, for the custom type, the
 * header, data and footer formats of two output files. LoadFileSettings copies both files from the
 * ZDX into m_files, ShowFileEntries puts one of them into the boxes, and StoreFileEntries checks
 * the boxes and copies them back before the shown file changes or the form is saved. The ZDX
 * itself is changed only by SaveOutputSettings. m_shownFile names the file in the boxes and
 * m_activeBox the format box that receives inserted fields; both have to stay in step with the
 * screen.
 */
#include "zdx/designer/ZDX_CustomisedOutput_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/Form_Code_TextBoxes.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/Application_Constants.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
const QString kOutputModule = QStringLiteral("ZDX_CustomisedOutput_Form");
// Numbered from 1, so that 0 can mean that no box has been active yet. The highlight frame of a
// box has the box number less 1 as its index.
constexpr int32_t kDataBox = 1, kHeaderBox = 2, kTrailerBox = 3;

// The widget is created without a parent and gets one from the layout it is added to.
template <typename W> W* make(const QString& name)
{
    auto* w = new W;
    w->setObjectName(name);
    return w;
}
QCheckBox* checkBox(const char* name, const QString& caption)
{
    auto* box = make<QCheckBox>(QLatin1String(name));
    box->setText(caption);
    return box;
}
// Gets the text of a key press, which is empty for keys that type nothing and then counts as no
// quote.
[[nodiscard]] bool isQuote(const QString& text)
{
    return text.contains(u'"') || text.contains(u'\'');
}
} // namespace

// The current ZDX is looked up once and kept for the life of the form. It may be null: the form
// then opens on the default type with empty field lists, and SaveOutputSettings refuses to save.
ZDX_CustomisedOutput_Form::ZDX_CustomisedOutput_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZDX_CustomisedOutput_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - ZDX Customised Output"));
    m_zdx = RequireSettings().CurrentZDX();
    buildWindow();
    // Showing the stored output: a step that failed is logged and the window opens as it can.
    TrapAndGoOn(kOutputModule, QStringLiteral("Form_Load"), [&] {
        FormControls_Code::PositionFormFromSettings(*this, QStringLiteral("ZDXCustomisedOutput"), false);
        // The lists and the file entries must be ready before the combo box gets its items. The
        // first item added becomes current at once, and that signal already runs OutputFile_Click,
        // which shows the entries of that file.
        BuildFieldLists();
        LoadFileSettings();
        OutputFile_ComboBox->addItems({QStringLiteral("1"), QStringLiteral("2")});
        OutputFile_ComboBox->setCurrentIndex(0);
        OutputFile_Click();
        int option = 0;
        if (m_zdx) {
            // The flags are tested in this order, so a ZDX with several of them set opens on the
            // first that holds: no file, then XML, then custom. With none set it opens on the
            // default CSV format.
            option = m_zdx->NoOutputFile()              ? 3
                     : m_zdx->OutputZDXAsXML()          ? 2
                     : m_zdx->OutputZDXAsCustomFormat() ? 1
                                                        : 0;
        }
        // setChecked does not send idClicked, so the click handler has to be called by hand.
        IndexFormatType_OptionButton[option]->setChecked(true);
        IndexFormatType_Click(option);
        SetActiveFormatBox(kDataBox);
    });
}

ZDX_CustomisedOutput_Form::~ZDX_CustomisedOutput_Form() = default;

// Creates, lays out and connects the widgets without filling in any ZDX data. It has to run before
// the rest of the constructor, which uses the widgets. The three widget lists are filled in index
// order, and the other methods address their members by that index.
void ZDX_CustomisedOutput_Form::buildWindow()
{
    auto* top = new QGridLayout(this);

    auto* types = new QGroupBox(QStringLiteral("Output Format Types"));
    auto* typesLayout = new QVBoxLayout(types);
    auto* typeGroup = new QButtonGroup(this);
    const char* typeCaptions[] = {"Default CSV format", "Custom CSV format", "Default XML format",
                                  "No Index File"};
    for (int i = 0; i < 4; ++i) {
        auto* option = make<QRadioButton>(QStringLiteral("IndexFormatType_OptionButton_%1").arg(i));
        option->setText(QLatin1String(typeCaptions[i]));
        // The id is the option number used by IndexFormatType_Click and SaveOutputSettings: 0
        // default CSV, 1 custom CSV, 2 default XML, 3 no file.
        typeGroup->addButton(option, i);
        typesLayout->addWidget(option);
        IndexFormatType_OptionButton << option;
    }
    connect(typeGroup, &QButtonGroup::idClicked, this, [this](int id) { IndexFormatType_Click(id); });

    OutputFile_Frame = make<QGroupBox>(QStringLiteral("OutputFile_Frame_0"));
    OutputFile_Frame->setTitle(QStringLiteral("Output File Details"));
    auto* details = new QGridLayout(OutputFile_Frame);
    OutputFile_ComboBox = make<QComboBox>(QStringLiteral("OutputFile_ComboBox"));
    OptionalOutputFolder_Textbox = make<QLineEdit>(QStringLiteral("OptionalOutputFolder_Textbox"));
    cmdBrowseOutput = make<QPushButton>(QStringLiteral("cmdBrowseOutput"));
    cmdBrowseOutput->setText(QStringLiteral("..."));
    FileExtension_TextBox = make<QLineEdit>(QStringLiteral("FileExtension_TextBox"));
    FieldSeparator_TextBox = make<QLineEdit>(QStringLiteral("FieldSeparator_TextBox"));
    UseFixedWidthFields_CheckBox =
        checkBox("UseFixedWidthFields_CheckBox", QStringLiteral("Use Fixed Width Fields"));
    UseQuotedFields_CheckBox =
        checkBox("UseQuotedFields_CheckBox", QStringLiteral("Use Quoted CSV Fields \",\""));
    InsertCustomHeader_CheckBox = checkBox("InsertCustomHeader_CheckBox", QStringLiteral("Insert Header"));
    CustomHeader_TextBox = make<QLineEdit>(QStringLiteral("CustomHeader_TextBox"));
    UseCustomDataFormat_CheckBox =
        checkBox("UseCustomDataFormat_CheckBox", QStringLiteral("Use Data Format"));
    CustomDataFormat_TextBox = make<QPlainTextEdit>(QStringLiteral("CustomDataFormat_TextBox"));
    AppendCustomFooter_CheckBox = checkBox("AppendCustomFooter_CheckBox", QStringLiteral("Append Footer"));
    CustomFooter_TextBox = make<QLineEdit>(QStringLiteral("CustomFooter_TextBox"));
    Use_Data_Headings_Button = make<QPushButton>(QStringLiteral("Use_Data_Headings_Button"));
    Use_Data_Headings_Button->setText(QStringLiteral("&Use Data Column Headings"));
    // Quotes would break the records: the separator and the three formats refuse them.
    const auto noQuotes = [](QLineEdit* box) {
        box->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"']*")), box));
    };
    noQuotes(FieldSeparator_TextBox);
    noQuotes(CustomHeader_TextBox);
    noQuotes(CustomFooter_TextBox);
    // A QPlainTextEdit takes no validator, so typed quotes are stopped in eventFilter for this
    // box. On all three boxes the filter also notices which one gets the focus.
    CustomDataFormat_TextBox->installEventFilter(this);
    CustomHeader_TextBox->installEventFilter(this);
    CustomFooter_TextBox->installEventFilter(this);

    // Index 0 is data, 1 header and 2 footer, the same order as in SetActiveFormatBox. On screen
    // the header comes first, which is why the grid below places frame 1 above frame 0.
    QWidget* boxes[] = {CustomDataFormat_TextBox, CustomHeader_TextBox, CustomFooter_TextBox};
    for (int i = 0; i < 3; ++i) {
        auto* shape = make<QFrame>(QStringLiteral("Highlight_Shape_%1").arg(i));
        auto* l = new QVBoxLayout(shape);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(boxes[i]);
        Highlight_Shape << shape;
    }
    int row = 0;
    details->addWidget(new QLabel(QStringLiteral("Output File")), row, 0);
    details->addWidget(OutputFile_ComboBox, row++, 1);
    details->addWidget(new QLabel(QStringLiteral("Optional Output Folder:")), row, 0);
    details->addWidget(OptionalOutputFolder_Textbox, row, 1, 1, 2);
    details->addWidget(cmdBrowseOutput, row++, 3);
    details->addWidget(new QLabel(QStringLiteral("File Extension")), row, 0);
    details->addWidget(FileExtension_TextBox, row, 1);
    details->addWidget(new QLabel(QStringLiteral("Field Separator:")), row, 2);
    details->addWidget(FieldSeparator_TextBox, row++, 3);
    details->addWidget(UseFixedWidthFields_CheckBox, row, 0, 1, 2);
    details->addWidget(UseQuotedFields_CheckBox, row++, 2, 1, 2);
    details->addWidget(InsertCustomHeader_CheckBox, row, 0);
    details->addWidget(Highlight_Shape[1], row++, 1, 1, 3);
    details->addWidget(UseCustomDataFormat_CheckBox, row, 0, Qt::AlignTop);
    details->addWidget(Highlight_Shape[0], row++, 1, 1, 3);
    details->addWidget(AppendCustomFooter_CheckBox, row, 0);
    details->addWidget(Highlight_Shape[2], row++, 1, 1, 3);
    details->addWidget(Use_Data_Headings_Button, row++, 1, 1, 2);

    AvailableFields_Frame = make<QGroupBox>(QStringLiteral("AvailableFields_Frame"));
    AvailableFields_Frame->setTitle(QStringLiteral("&Available Fields"));
    auto* fieldsLayout = new QVBoxLayout(AvailableFields_Frame);
    fieldsLayout->addWidget(new QLabel(QStringLiteral("Select field type to insert:")));
    auto* listGroup = new QButtonGroup(this);
    const char* listCaptions[] = {"System and Combination Fields", "Fields", "Groups", "Zone Image Paths",
                                  "Groups (Hits Combined)"};
    for (int i = 0; i < 5; ++i) {
        auto* option = make<QRadioButton>(QStringLiteral("ListType_OptionButton_%1").arg(i));
        option->setText(QLatin1String(listCaptions[i]));
        listGroup->addButton(option, i);
        fieldsLayout->addWidget(option);
        ListType_OptionButton << option;
    }
    ListType_OptionButton[0]->setChecked(true);
    // The ids match the cases in FillField_ListBox. That method restores the old row number, which
    // means nothing in a different list, so the selection is put on the first entry afterwards.
    connect(listGroup, &QButtonGroup::idClicked, this, [this] {
        FillField_ListBox(m_activeBox);
        if (Field_ListBox->count() > 0) Field_ListBox->setCurrentRow(0);
    });
    Field_ListBox = make<QListWidget>(QStringLiteral("Field_ListBox"));
    Field_ListBox->installEventFilter(this);
    fieldsLayout->addWidget(Field_ListBox, 1);
    InsertField_Button = make<QPushButton>(QStringLiteral("InsertField_Button"));
    InsertField_Button->setText(QStringLiteral("&Insert Field"));
    InsertField_Button->setAutoDefault(false);
    fieldsLayout->addWidget(InsertField_Button);
    Hint_Label = new QLabel(QStringLiteral("Select one of the Available Fields and press the Insert Field "
                                           "Button or Double Click on the Field Name to "
                                           "insert the field at the current cursor location."));
    Hint_Label->setWordWrap(true);
    fieldsLayout->addWidget(Hint_Label);

    Save_Button = make<QPushButton>(QStringLiteral("Save_Button"));
    Save_Button->setText(QStringLiteral("&Save"));
    Cancel_Button = make<QPushButton>(QStringLiteral("Cancel_Button"));
    Cancel_Button->setText(QStringLiteral("&Cancel"));
    // Without this, Enter in one of the edit boxes could save, cancel or open the folder chooser.
    for (QPushButton* b : {Save_Button, Cancel_Button, Use_Data_Headings_Button, cmdBrowseOutput})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Save_Button);
    buttons->addWidget(Cancel_Button);

    top->addWidget(types, 0, 0);
    top->addWidget(OutputFile_Frame, 1, 0);
    top->addWidget(AvailableFields_Frame, 0, 1, 2, 1);
    top->addLayout(buttons, 2, 0, 1, 2);
    top->setColumnStretch(0, 3);
    top->setColumnStretch(1, 2);

    connect(OutputFile_ComboBox, &QComboBox::currentIndexChanged, this, [this] { OutputFile_Click(); });
    // Each format box follows its tick box. toggled is sent only on a change, so ShowFileEntries
    // and ShowFormatType set the enabled state themselves as well.
    connect(InsertCustomHeader_CheckBox, &QCheckBox::toggled, CustomHeader_TextBox, &QWidget::setEnabled);
    connect(UseCustomDataFormat_CheckBox, &QCheckBox::toggled, CustomDataFormat_TextBox,
            &QWidget::setEnabled);
    connect(AppendCustomFooter_CheckBox, &QCheckBox::toggled, CustomFooter_TextBox, &QWidget::setEnabled);
    // Replaces the whole header text with headings made from the data format as it stands on
    // screen, whether it has been kept yet or not.
    connect(Use_Data_Headings_Button, &QPushButton::clicked, this, [this] {
        CustomHeader_TextBox->setText(
            CustomOutput_Rules::DataColumnHeadings(CustomDataFormat_TextBox->toPlainText()));
    });
    connect(InsertField_Button, &QPushButton::clicked, this, [this] { InsertField_Button_Click(); });
    connect(Field_ListBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { InsertFieldIntoTextBox(m_activeBox, item->text(), true); });
    connect(cmdBrowseOutput, &QPushButton::clicked, this, [this] {
        TrapAndGoOn(kOutputModule, QStringLiteral("cmdBrowseOutput_Click"), [&] {
            // The current job's output folder is passed to the chooser, or an empty text when
            // there is no job. The fallback is the Output folder below the application data.
            JobSettings_Class* job = RequireSettings().CurrentJob();
            const QString fallback =
                QDir(RequireUserSettings().ApplicationDataPath()).filePath(QStringLiteral("Output"));
            DropResult(Form_Code::FolderDialogForTextBox(
                           *OptionalOutputFolder_Textbox, job ? job->DefOutputDirectory() : QString(),
                           fallback, QStringLiteral("Select Output Directory"), this),
                       "false only when the chooser was cancelled; the box keeps its text");
        });
    });
    connect(Save_Button, &QPushButton::clicked, this, [this] { Save_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
}

// Watches the three format boxes and the field list. Focus events change the active box and are
// then passed on, so the box still gets its caret; only a typed quote and Enter in the list are
// swallowed.
bool ZDX_CustomisedOutput_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == CustomHeader_TextBox) SetActiveFormatBox(kHeaderBox);
        if (watched == CustomFooter_TextBox) SetActiveFormatBox(kTrailerBox);
        // Outside the custom type this tick box is disabled and the data box is read-only, so a
        // click into the text does not change the active box.
        if (watched == CustomDataFormat_TextBox && UseCustomDataFormat_CheckBox->isEnabled())
            SetActiveFormatBox(kDataBox);
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == CustomDataFormat_TextBox && isQuote(key->text())) {
            QApplication::beep();
            return true;
        }
        // Inserts without moving the focus, so several fields can be added from the list one after
        // the other. Enter is swallowed even when no row is current, so it does not reach the
        // dialog.
        if (watched == Field_ListBox && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (QListWidgetItem* item = Field_ListBox->currentItem())
                InsertFieldIntoTextBox(m_activeBox, item->text(), false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Names and working copies ----------------------------------------------------------

ZDX_Tokens::Names ZDX_CustomisedOutput_Form::names() const
{
    // The names are read from the ZDX at each call, so loading and saving each convert with the
    // names of that moment. Without a ZDX both lists stay empty.
    ZDX_Tokens::Names n;
    if (!m_zdx) return n;
    n.fields = m_zdx->Fields().names();
    n.groups = m_zdx->OMRGroups().names();
    return n;
}

// Collects the texts offered for insertion, starting from empty lists so that a second call does
// not double them. The prefix tells the kind: a field Total whose zone is used as an image appears
// as "Total" and as "Zone Image - Total", and a group gives one entry in each of the two group
// lists.
void ZDX_CustomisedOutput_Form::BuildFieldLists()
{
    m_lists = {};
    if (!m_zdx) return;
    for (const auto& field : m_zdx->Fields()) {
        m_lists.fields << field->Name();
        if (field->UseZoneAsImage()) m_lists.zoneImages << QStringLiteral("Zone Image - ") + field->Name();
    }
    for (const QString& group : m_zdx->OMRGroups().names()) {
        m_lists.groups << QStringLiteral("Group - ") + group;
        m_lists.groupHits << QStringLiteral("Group Hits Combined - ") + group;
    }
}

// Copies the settings of both files, numbered 0 and 1 in the code and 1 and 2 on screen. Without a
// ZDX the entries keep their initial values.
void ZDX_CustomisedOutput_Form::LoadFileSettings()
{
    if (!m_zdx) return;
    const ZDX_Tokens::Names n = names();
    for (int i = 0; i < 2; ++i) {
        FileEntries& f = m_files[size_t(i)];
        f.folder = m_zdx->ZDXOptionalOutputFolder(i);
        f.useHeader = m_zdx->UseZDXOutputIndexHeaderRecordFormat(i);
        f.useData = m_zdx->UseZDXOutputIndexDataRecordFormat(i);
        f.useTrailer = m_zdx->UseZDXOutputIndexTrailerRecordFormat(i);
        f.fixedWidth = m_zdx->UseFixedWidthFields(i);
        f.quoted = m_zdx->UseQuotedFields(i);
        f.extension = m_zdx->ZDXOutputFileExtension(i);
        f.separator = m_zdx->ZDXOutputFieldDelimiter(i);
        // The stored texts are kept beside the shown ones, because ShownToStored needs both when
        // saving. The last argument of the conversion is true for the data format only, and
        // SaveOutputSettings has to pass the same values on the way back.
        f.storedHeader = m_zdx->ZDXOutputIndexHeaderRecordFormat(i);
        f.storedData = m_zdx->ZDXOutputIndexDataRecordFormat(i);
        f.storedTrailer = m_zdx->ZDXOutputIndexTrailerRecordFormat(i);
        f.header = CustomOutput_Rules::StoredToShown(f.storedHeader, n, false);
        f.data = CustomOutput_Rules::StoredToShown(f.storedData, n, true);
        f.trailer = CustomOutput_Rules::StoredToShown(f.storedTrailer, n, false);
    }
}

// ---- Format types and the shown file ---------------------------------------------------

int ZDX_CustomisedOutput_Form::selectedOption() const
{
    for (int i = 0; i < IndexFormatType_OptionButton.size(); ++i)
        if (IndexFormatType_OptionButton[i]->isChecked()) return i;
    // Until the constructor has checked a button, the answer is the default CSV format.
    return 0;
}

// Runs for the type found in the ZDX and for each click of the operator. Types 0 and 2 show the
// same preset and differ only in the tooltip. Changing the type leaves the entries in m_files
// untouched, so kept texts are still there when the custom type is chosen again.
void ZDX_CustomisedOutput_Form::IndexFormatType_Click(int option)
{
    switch (option) {
    case 0:
        ShowFormatType(1);
        CustomDataFormat_TextBox->setToolTip(QStringLiteral(
            "These are the default ZDX fields that will appear in CSV format in the output index file"));
        break;
    case 2:
        ShowFormatType(1);
        CustomDataFormat_TextBox->setToolTip(QStringLiteral(
            "These are the default ZDX fields that will appear in XML format in the output index file"));
        break;
    case 1:
        // ShowFormatType puts file 1 into the boxes with the combo box silenced, so the number has
        // to be set here. If it stayed at 1 after file 2 had been shown, the next store would
        // write the texts of file 1 into the entries of file 2.
        m_shownFile = 0;
        ShowFormatType(2);
        break;
    default:
        OutputFile_Frame->setEnabled(false);
        OutputFile_Frame->setVisible(false);
        break;
    }
}

// Mode 2 is the editable custom format, any other value the read-only preset. The preset values
// are for display only: the combo box is disabled then, and Save keeps the boxes just for the
// custom type, so they do not get into m_files.
void ZDX_CustomisedOutput_Form::ShowFormatType(int32_t mode)
{
    const bool custom = mode == 2;
    OutputFile_Frame->setVisible(true);
    OutputFile_Frame->setEnabled(true);
    {
        // Without the blocker, going back from file 2 to file 1 could run OutputFile_Click, which
        // would check and store the boxes in the middle of the change of type.
        const QSignalBlocker block(OutputFile_ComboBox);
        OutputFile_ComboBox->setCurrentIndex(0);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             OutputFile_ComboBox, OptionalOutputFolder_Textbox, cmdBrowseOutput, FileExtension_TextBox,
             FieldSeparator_TextBox, UseFixedWidthFields_CheckBox, UseQuotedFields_CheckBox,
             InsertCustomHeader_CheckBox, AppendCustomFooter_CheckBox, UseCustomDataFormat_CheckBox,
             CustomHeader_TextBox, CustomFooter_TextBox, Use_Data_Headings_Button, AvailableFields_Frame})
        w->setEnabled(custom);
    // The data box stays enabled in the preset too, so that its text can be scrolled and copied;
    // only editing is switched off.
    CustomDataFormat_TextBox->setEnabled(true);
    CustomDataFormat_TextBox->setReadOnly(!custom);
    if (custom) {
        ShowFileEntries(0);
        if (m_zdx) {
            // Flags, extension and separator as the ZDX holds them for file 1.
            FileExtension_TextBox->setText(m_zdx->ZDXOutputFileExtension(0));
            FieldSeparator_TextBox->setText(m_zdx->ZDXOutputFieldDelimiter(0));
            UseFixedWidthFields_CheckBox->setChecked(m_zdx->UseFixedWidthFields(0));
            UseQuotedFields_CheckBox->setChecked(m_zdx->UseQuotedFields(0));
            InsertCustomHeader_CheckBox->setChecked(m_zdx->UseZDXOutputIndexHeaderRecordFormat(0));
            UseCustomDataFormat_CheckBox->setChecked(m_zdx->UseZDXOutputIndexDataRecordFormat(0));
            AppendCustomFooter_CheckBox->setChecked(m_zdx->UseZDXOutputIndexTrailerRecordFormat(0));
        }
        // The loop above has enabled all the boxes, so those whose tick box is off are disabled
        // again here.
        CustomHeader_TextBox->setEnabled(InsertCustomHeader_CheckBox->isChecked());
        CustomFooter_TextBox->setEnabled(AppendCustomFooter_CheckBox->isChecked());
        CustomDataFormat_TextBox->setEnabled(UseCustomDataFormat_CheckBox->isChecked());
    } else {
        FileExtension_TextBox->setText(QStringLiteral("txt"));
        FieldSeparator_TextBox->setText(QStringLiteral(","));
        for (QCheckBox* c : {UseFixedWidthFields_CheckBox, UseQuotedFields_CheckBox,
                             InsertCustomHeader_CheckBox, AppendCustomFooter_CheckBox})
            c->setChecked(false);
        CustomHeader_TextBox->clear();
        CustomFooter_TextBox->clear();
        UseCustomDataFormat_CheckBox->setChecked(true);
        CustomDataFormat_TextBox->setEnabled(true);
        // The preset record is built from the field names in m_lists, so BuildFieldLists has to
        // run before the first call.
        CustomDataFormat_TextBox->setPlainText(CustomOutput_Rules::DefaultDataRecord(m_lists.fields));
    }
    // Comes last, because the highlight and the state of the field list are worked out from which
    // boxes are enabled at that moment. With no active box yet, the data box is taken.
    SetActiveFormatBox(m_activeBox == 0 ? kDataBox : m_activeBox);
}

// Changes the shown file only after the boxes of the old one have been checked and kept. It
// returns at once for a combo box without a current item and for the file already shown. A
// negative m_shownFile means that no file is in the boxes, so there is nothing to store first.
void ZDX_CustomisedOutput_Form::OutputFile_Click()
{
    const int32_t file = OutputFile_ComboBox->currentIndex();
    if (file < 0 || file == m_shownFile) return;
    if (m_shownFile >= 0 && !StoreFileEntries(m_shownFile)) {
        // The boxes still hold the old file, so the combo box is put back on it. The signal is
        // blocked so that this does not start another change.
        const QSignalBlocker block(OutputFile_ComboBox);
        OutputFile_ComboBox->setCurrentIndex(m_shownFile);
        return;
    }
    m_shownFile = file;
    ShowFileEntries(file);
}

// Overwrites the boxes without asking, so a caller must have stored them first or mean to drop
// what they hold.
void ZDX_CustomisedOutput_Form::ShowFileEntries(int32_t file)
{
    const FileEntries& f = m_files[size_t(file)];
    OptionalOutputFolder_Textbox->setText(f.folder);
    InsertCustomHeader_CheckBox->setChecked(f.useHeader);
    UseCustomDataFormat_CheckBox->setChecked(f.useData);
    AppendCustomFooter_CheckBox->setChecked(f.useTrailer);
    UseFixedWidthFields_CheckBox->setChecked(f.fixedWidth);
    UseQuotedFields_CheckBox->setChecked(f.quoted);
    FileExtension_TextBox->setText(f.extension);
    FieldSeparator_TextBox->setText(f.separator);
    CustomHeader_TextBox->setText(f.header);
    // The box holds its line breaks as line feeds.
    CustomDataFormat_TextBox->setPlainText(
        QString(f.data).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    CustomFooter_TextBox->setText(f.trailer);
    CustomHeader_TextBox->setEnabled(f.useHeader);
    CustomDataFormat_TextBox->setEnabled(f.useData);
    CustomFooter_TextBox->setEnabled(f.useTrailer);
}

// Copies nothing when the check fails, so the entries keep their last valid state. The check can
// itself change the extension and the separators in the texts, which is why the boxes are read
// after it. The stored originals stay as loaded, for the conversion at saving.
bool ZDX_CustomisedOutput_Form::StoreFileEntries(int32_t file)
{
    if (!EntriesAreValid(file)) return false;
    FileEntries& f = m_files[size_t(file)];
    f.folder = OptionalOutputFolder_Textbox->text().trimmed();
    f.useHeader = InsertCustomHeader_CheckBox->isChecked();
    f.useData = UseCustomDataFormat_CheckBox->isChecked();
    f.useTrailer = AppendCustomFooter_CheckBox->isChecked();
    f.fixedWidth = UseFixedWidthFields_CheckBox->isChecked();
    f.quoted = UseQuotedFields_CheckBox->isChecked();
    f.extension = FileExtension_TextBox->text();
    f.separator = FieldSeparator_TextBox->text();
    f.header = CustomHeader_TextBox->text();
    f.data = CustomDataFormat_TextBox->toPlainText();
    f.trailer = CustomFooter_TextBox->text();
    return true;
}

// Returns true only when the trapped block reached its end: each early return leaves valid false,
// and so does an error. An output folder that does not exist brings a warning but no refusal.
bool ZDX_CustomisedOutput_Form::EntriesAreValid(int32_t file)
{
    bool valid = false;
    const bool trapped = Trap(kOutputModule, QStringLiteral("EntriesAreValid"), [&] {
        // Brought into its stored form first, so that the test for an empty extension further down
        // sees the text that would be saved.
        FileExtension_TextBox->setText(CustomOutput_Rules::StoredExtension(FileExtension_TextBox->text()));
        const QString folder = OptionalOutputFolder_Textbox->text();
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            MsgBox(QStringLiteral(
                       "Warning: Optional output folder does not exist! You will need to create it if "
                       "you want to run the job from this PC!"),
                   MsgBoxStyle::Exclamation);
        // A format is required only while its tick box is on, and blanks alone count as empty. The
        // first one that fails gets the focus and ends the check, so the operator sees one message
        // at a time.
        const struct
        {
            QCheckBox* ticked;
            QWidget* box;
            QString text;
            const char* message;
        } formats[] = {
            {InsertCustomHeader_CheckBox, CustomHeader_TextBox, CustomHeader_TextBox->text(),
             "Customised header format is required!"},
            {UseCustomDataFormat_CheckBox, CustomDataFormat_TextBox, CustomDataFormat_TextBox->toPlainText(),
             "Customised data format is required!"},
            {AppendCustomFooter_CheckBox, CustomFooter_TextBox, CustomFooter_TextBox->text(),
             "Customised footer format is required!"},
        };
        for (const auto& f : formats) {
            if (f.ticked->isChecked() && f.text.trimmed().isEmpty()) {
                MsgBox(QLatin1String(f.message), MsgBoxStyle::Critical);
                f.box->setFocus();
                return;
            }
        }
        if (FileExtension_TextBox->text().trimmed().isEmpty()) {
            MsgBox(QStringLiteral("Customised file extension must be like \"txt\"!"), MsgBoxStyle::Critical);
            FileExtension_TextBox->setFocus();
            return;
        }
        // The old separator is the one last kept in m_files. For a change from "," to ";" with the
        // data text "A,B", Yes makes it "A;B", No leaves "A,B" and goes on, and Cancel refuses the
        // entries, so the file stays shown or the save stops. Once the entries are kept the new
        // separator is the old one, and the same change is not asked about again.
        const QString oldSeparator = m_files[size_t(file)].separator;
        const QString newSeparator = FieldSeparator_TextBox->text();
        if (CustomOutput_Rules::SeparatorChangeFound(oldSeparator, newSeparator,
                                                     {CustomHeader_TextBox->text(),
                                                      CustomDataFormat_TextBox->toPlainText(),
                                                      CustomFooter_TextBox->text()})) {
            const int answer = MsgBox(QStringLiteral("The field delimiter has changed from '") +
                                          oldSeparator + QStringLiteral("' to '") + newSeparator +
                                          QStringLiteral("'.  Replace the previous field delimiter?"),
                                      MsgBoxStyle::YesNoCancel | MsgBoxStyle::Question,
                                      QStringLiteral("Replace previous field delimiter?"));
            if (answer == MsgBoxResult::Cancel) return;
            // Each occurrence in the three texts is replaced, including one that is part of
            // literal text and not used as a separator.
            if (answer == MsgBoxResult::Yes) {
                CustomHeader_TextBox->setText(
                    CustomHeader_TextBox->text().replace(oldSeparator, newSeparator));
                CustomDataFormat_TextBox->setPlainText(
                    CustomDataFormat_TextBox->toPlainText().replace(oldSeparator, newSeparator));
                CustomFooter_TextBox->setText(
                    CustomFooter_TextBox->text().replace(oldSeparator, newSeparator));
            }
        }
        valid = true;
    });
    return trapped && valid;
}

// ---- The active box and the field list --------------------------------------------------

QString ZDX_CustomisedOutput_Form::boxText(int32_t box) const
{
    // A number that is neither the header nor the trailer box reads the data box, so 0 does as
    // well.
    return box == kHeaderBox    ? CustomHeader_TextBox->text()
           : box == kTrailerBox ? CustomFooter_TextBox->text()
                                : CustomDataFormat_TextBox->toPlainText();
}

// Makes a box the target for insertions and brings the frames, the field list and the list types
// in line with it. It looks only at the enabled state of that moment, which is why ShowFormatType
// calls it after changing that state.
void ZDX_CustomisedOutput_Form::SetActiveFormatBox(int32_t box)
{
    m_activeBox = box;
    FillField_ListBox(box);
    QWidget* boxes[] = {CustomDataFormat_TextBox, CustomHeader_TextBox, CustomFooter_TextBox};
    bool highlighted = false;
    for (int i = 0; i < 3; ++i) {
        // For box 2 only i = 1 can match, which is the header frame. A disabled box or a disabled
        // field frame gets no highlight, and with no frame highlighted the field list is disabled
        // too.
        const bool on = i + 1 == box && boxes[i]->isEnabled() && AvailableFields_Frame->isEnabled();
        Highlight_Shape[i]->setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
        Highlight_Shape[i]->setProperty("highlighted", on);
        highlighted = highlighted || on;
    }
    Field_ListBox->setEnabled(highlighted);
    const bool data = box == kDataBox;
    // These list types are for data records; header and footer can use the first type only. Groups
    // and zone images also need at least one entry in their list.
    ListType_OptionButton[1]->setEnabled(data);
    ListType_OptionButton[3]->setEnabled(data && !m_lists.zoneImages.isEmpty());
    ListType_OptionButton[2]->setEnabled(data && !m_lists.groups.isEmpty());
    ListType_OptionButton[4]->setEnabled(data && !m_lists.groups.isEmpty());
}

// Refills the list for the given box and the checked list type. The box comes as an argument and
// m_activeBox is not read, so a caller has to pass the box it means.
void ZDX_CustomisedOutput_Form::FillField_ListBox(int32_t box)
{
    // Showing the insertable fields.
    TrapAndGoOn(kOutputModule, QStringLiteral("FillField_ListBox"), [&] {
        // clear() loses the current row, so it is noted first and restored if the new list is long
        // enough. With row 6 noted and only 4 entries afterwards, no row is set.
        const int remembered = Field_ListBox->currentRow();
        // Header and footer fall back to the first list type, as the others are not open to them.
        // Since setChecked sends no idClicked, this does not enter the method a second time.
        if (box != kDataBox && !ListType_OptionButton[0]->isChecked())
            ListType_OptionButton[0]->setChecked(true);
        int type = 0;
        for (int i = 0; i < ListType_OptionButton.size(); ++i)
            if (ListType_OptionButton[i]->isChecked()) type = i;
        QStringList entries;
        switch (type) {
        case 0: {
            entries = Application_Constants::GetSpecialFieldNames();
            // The base list is the same for all three boxes, and each box adds its own entries:
            // the data box the collective ones, the footer the record count. The text is all that
            // ExpandInsertItem gets to tell the entries apart, so a wording changed here concerns
            // that function too.
            if (box == kDataBox) {
                QStringList top{QStringLiteral("(All Fields)"), QStringLiteral("(All System Fields)"),
                                QStringLiteral("(All User Defined Fields)")};
                if (!m_lists.groups.isEmpty())
                    top << QStringLiteral("(All Group Fields)")
                        << QStringLiteral("(All Concatenated Group Fields)");
                if (!m_lists.zoneImages.isEmpty()) top << QStringLiteral("(All Zone Image Fields)");
                top << QStringLiteral("(File MD5 Hash)");
                entries = top + entries;
            } else if (box == kTrailerBox) {
                entries.prepend(QStringLiteral("(All System Fields)"));
                entries << QStringLiteral("(Record Count)");
            } else {
                entries.prepend(QStringLiteral("(All System Fields)"));
            }
            break;
        }
        case 1:
            entries = m_lists.fields;
            break;
        case 2:
            entries = m_lists.groups;
            break;
        case 3:
            entries = m_lists.zoneImages;
            break;
        default:
            entries = m_lists.groupHits;
            break;
        }
        Field_ListBox->clear();
        Field_ListBox->addItems(entries);
        if (remembered >= 0 && remembered < Field_ListBox->count()) Field_ListBox->setCurrentRow(remembered);
    });
}

void ZDX_CustomisedOutput_Form::InsertField_Button_Click()
{
    QListWidgetItem* item = Field_ListBox->currentItem();
    if (!item) {
        // The caption is read from the button without its "&" mark, so the message follows the
        // button if its text changes.
        MsgBox(QStringLiteral("There is no field selected.  Please select a field before selecting \"") +
                   InsertField_Button->text().remove(u'&') + QStringLiteral("\"."),
               MsgBoxStyle::Exclamation, QStringLiteral("Velmora"));
        return;
    }
    InsertFieldIntoTextBox(m_activeBox, item->text(), true);
}

// Replaces the selection in the target box with the chosen entry, or inserts at the caret when
// nothing is selected. One entry can expand into several items, for which the separator now on
// screen is passed along, kept or not. A disabled box is left unchanged.
void ZDX_CustomisedOutput_Form::InsertFieldIntoTextBox(int32_t box, const QString& item, bool focus)
{
    // An edit of a box on screen: what the operator sees is what OK takes.
    TrapAndGoOn(kOutputModule, QStringLiteral("InsertFieldIntoTextBox"), [&] {
        const QStringList items = CustomOutput_Rules::ExpandInsertItem(item, m_lists);
        const QString separator = FieldSeparator_TextBox->text();
        if (box == kDataBox) {
            QPlainTextEdit* edit = CustomDataFormat_TextBox;
            if (!edit->isEnabled()) return;
            QTextCursor cursor = edit->textCursor();
            // Without a selection both ends are the caret, so the length is 0 and nothing is
            // replaced. A selection from 4 to 9 gives start 4 and length 5.
            const int start = cursor.selectionStart();
            const auto result = CustomOutput_Rules::InsertItems(
                edit->toPlainText(), start, cursor.selectionEnd() - start, items, separator);
            // setPlainText rebuilds the document, which moves the cursor to the start and empties
            // the undo history. The cursor is therefore fetched again and set to the caret
            // position that InsertItems worked out.
            edit->setPlainText(result.text);
            cursor = edit->textCursor();
            cursor.setPosition(result.caret);
            edit->setTextCursor(cursor);
            if (focus) edit->setFocus();
            return;
        }
        QLineEdit* edit = box == kHeaderBox ? CustomHeader_TextBox : CustomFooter_TextBox;
        if (!edit->isEnabled()) return;
        // selectionStart() gives -1 when nothing is selected, so the caret position is used in
        // that case.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int length = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
        const auto result = CustomOutput_Rules::InsertItems(edit->text(), start, length, items, separator);
        edit->setText(result.text);
        edit->setCursorPosition(result.caret);
        if (focus) edit->setFocus();
    });
}

// ---- Save -------------------------------------------------------------------------------

void ZDX_CustomisedOutput_Form::Save_Button_Click()
{
    // The steps run in a fixed order: refuse texts that cannot be stored, keep the boxes of the
    // shown file, then write to the ZDX. A step that fails ends the save and leaves the form open.
    const bool custom = selectedOption() == 1;
    // A text the settings file cannot hold is refused before anything is taken.
    if (SettingsBinding::RefuseUnstorableBox(this)) return;
    // Only the file on screen has to be kept here, because the other one was kept when the combo
    // box changed. For the other types the boxes hold preset values, which must not replace the
    // entries.
    if (custom && !StoreFileEntries(m_shownFile < 0 ? 0 : m_shownFile)) return;
    // Makes sure that the reason given below belongs to this save and not to an earlier error.
    Err::clear();
    if (!SaveOutputSettings(custom)) {
        const QString why = Err::current().description.trimmed();
        SettingsBinding::TellNotSaved(QStringLiteral("The output format"),
                                      why.isEmpty() ? QStringLiteral("a value could not be taken") : why);
        return;
    }
    accept();
}

// Writes to the ZDX in one trap, so the first setter that fails ends the run and the result is
// false. For the types other than custom, the stored formats of both files are left alone, and a
// later change back to custom finds them again.
bool ZDX_CustomisedOutput_Form::SaveOutputSettings(bool custom)
{
    if (!m_zdx) return false;
    return Trap(kOutputModule, QStringLiteral("SaveOutputSettings"), [&] {
        if (custom) {
            const ZDX_Tokens::Names n = names();
            for (int i = 0; i < 2; ++i) {
                const FileEntries& f = m_files[size_t(i)];
                // Trimmed here as well, because the folder of a file that was never shown comes
                // straight from the ZDX and has not passed through StoreFileEntries.
                m_zdx->setZDXOptionalOutputFolder(f.folder.trimmed(), i);
                m_zdx->setUseZDXOutputIndexHeaderRecordFormat(f.useHeader, i);
                m_zdx->setUseZDXOutputIndexDataRecordFormat(f.useData, i);
                m_zdx->setUseZDXOutputIndexTrailerRecordFormat(f.useTrailer, i);
                m_zdx->setUseFixedWidthFields(f.fixedWidth, i);
                m_zdx->setUseQuotedFields(f.quoted, i);
                m_zdx->setZDXOutputFileExtension(f.extension, i);
                m_zdx->setZDXOutputFieldDelimiter(f.separator, i);
                m_zdx->setZDXOutputIndexHeaderRecordFormat(
                    CustomOutput_Rules::ShownToStored(f.header, f.storedHeader, n, false), i);
                m_zdx->setZDXOutputIndexDataRecordFormat(
                    CustomOutput_Rules::ShownToStored(f.data, f.storedData, n, true), i);
                m_zdx->setZDXOutputIndexTrailerRecordFormat(
                    CustomOutput_Rules::ShownToStored(f.trailer, f.storedTrailer, n, false), i);
            }
        }
        // At most one of the three flags ends up set. Option 2 sets XML and clears the other two;
        // option 0 clears all three, which the constructor reads back as the default CSV format.
        const int option = selectedOption();
        m_zdx->setOutputZDXAsXML(option == 2);
        m_zdx->setOutputZDXAsCustomFormat(option == 1);
        m_zdx->setNoOutputFile(option == 3);
    });
}

// accept() and reject() both end here, so the position is saved after Save and after Cancel alike,
// under the name the constructor uses to restore it. The flag keeps a second call from saving
// again, and the trap lets the dialog close even when saving fails.
void ZDX_CustomisedOutput_Form::done(int result)
{
    if (!m_positionSaved) {
        m_positionSaved = true;
        TrapAndGoOn(kOutputModule, QStringLiteral("Form_Unload"), [&] {
            FormControls_Code::SaveFormPosition(*this, QStringLiteral("ZDXCustomisedOutput"));
        });
    }
    QDialog::done(result);
}
