/*
 * Builds the mapping dialog and turns the column numbers the operator enters into the state shared
 * with the import run. Browse has to come first: it reads the chosen file's first line into
 * SampleFields and enables the mapping group, which starts disabled. Show Data then copies the
 * sample field behind each column number into the data box of its row. Run Import judges the
 * mapping by those data boxes, so it refreshes them before testing, and writes to RuleImport()
 * only once its checks have passed. The mapping table, both box lists and the RuleImportField
 * numbers share one order, on which the handlers rely.
 */
#include "routing/admin/RoutingImportRules_Form.h"

#include "forms/Dialog_Class.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/KeyFilter.h"
#include "forms/OpenOnDesktop.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "routing/admin/RuleImportLines.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kImportFormModule = QStringLiteral("RoutingImportRules_Form");
// Loading and saving the window position must use the same key, or the saved place is not found
// again.
const QString kImportFormPositionKey = QStringLiteral("RoutingImportRules");

struct ImportMappingRow
{
    const char* caption;
    const char* name; // the boxes are txt<name>Columns and txt<name>Data
    // Puts the digit key filter on the column box. Rows without it take other text too, so code
    // reading a column box still has to test for a number.
    bool digitsOnly;
};
// The position in this table is the field number: entry k builds grid row k and element k - 1 of
// both box lists. Fax Number, for example, is entry 12 and element 11. Adding or moving an entry
// shifts the fields after it, so RuleImportField has to change with it.
const ImportMappingRow kImportMappingRows[] = {
    {"Rule Name", "RuleName", true},
    {"Matching Keywords", "RuleMatchingKeywords", true},
    {"Minimum Match Count", "RuleMinimumMatchCount", false},
    {"Exclusion Keywords", "RuleExcludeKeywords", false},
    {"Minimum Exclude Count", "RuleMinimumExcludeCount", false},
    {"Output Directory Path", "RuleOutputDirectory", true},
    {"Email Address", "RuleEmailAddress", true},
    {"Email Message", "RuleEmailMessage", false},
    {"FTP Server", "RuleFTPServer", true},
    {"FTP Login", "RuleFTPLogin", true},
    {"FTP Password", "RuleFTPPassword", true},
    {"Fax Number", "RuleFaxNumber", true},
    {"File Type", "RuleOutputFileType", false},
};

QPushButton* importFormButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in one of the line edits
    // would then press a button.
    b->setAutoDefault(false);
    return b;
}

// These captions are also the state of the toggle: cmdShow_Click and cmdImport_Click compare the
// button's text with them to learn whether the data is showing.
const QString kImportShowData = QStringLiteral("Show Data");
const QString kImportHideData = QStringLiteral("Hide Data");
} // namespace

RoutingImportRules_Form::RoutingImportRules_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RoutingImportRules_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - ROUTING Import Rules"));
    auto* outer = new QVBoxLayout(this);

    auto* input = new QGroupBox(QStringLiteral("Select Input File"), this);
    auto* inputLayout = new QHBoxLayout(input);
    txtInputFile = new QLineEdit(input);
    txtInputFile->setObjectName(QStringLiteral("txtInputFile"));
    inputLayout->addWidget(txtInputFile, 1);
    cmdInputBrowse = importFormButton(input, QStringLiteral("cmdInputBrowse"), QStringLiteral("&Browse"));
    CmdViewFile = importFormButton(input, QStringLiteral("CmdViewFile"), QStringLiteral("View"));
    inputLayout->addWidget(cmdInputBrowse);
    inputLayout->addWidget(CmdViewFile);
    outer->addWidget(input);

    fraInputFieldMapping =
        new QGroupBox(QStringLiteral("Import List Input Field to Rule Field Type Mapping"), this);
    fraInputFieldMapping->setObjectName(QStringLiteral("fraInputFieldMapping"));
    auto* mapping = new QGridLayout(fraInputFieldMapping);
    mapping->addWidget(new QLabel(QStringLiteral("Rule Field Type:"), fraInputFieldMapping), 0, 0);
    mapping->addWidget(new QLabel(QStringLiteral("Column"), fraInputFieldMapping), 0, 1);
    // Grid row 0 holds the headings, so the mapping rows start at 1 and the grid row equals the
    // field number.
    int row = 1;
    for (const ImportMappingRow& r : kImportMappingRows) {
        mapping->addWidget(new QLabel(QLatin1String(r.caption), fraInputFieldMapping), row, 0);
        // Column 0 stands for a field that is not imported, so a new dialog starts with nothing
        // mapped.
        auto* column = new QLineEdit(QStringLiteral("0"), fraInputFieldMapping);
        column->setObjectName(QStringLiteral("txt") + QLatin1String(r.name) + QStringLiteral("Columns"));
        column->setMaximumWidth(50);
        if (r.digitsOnly)
            InstallKeyFilter(column,
                             [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyDigits(key, true); });
        auto* data = new QLineEdit(fraInputFieldMapping);
        data->setObjectName(QStringLiteral("txt") + QLatin1String(r.name) + QStringLiteral("Data"));
        data->setReadOnly(true);
        mapping->addWidget(column, row, 1);
        mapping->addWidget(data, row, 2);
        // Both lists grow in the same pass, which keeps element i of each on the same row.
        ColumnBoxes << column;
        DataBoxes << data;
        ++row;
    }
    cmdShow = importFormButton(fraInputFieldMapping, QStringLiteral("cmdShow"), kImportShowData);
    // The loop leaves row one past the last mapping row, so the button lands below the data boxes.
    mapping->addWidget(cmdShow, row, 2, Qt::AlignRight);
    // Disabling the group also disables the boxes and the button inside it. cmdImport_Click reads
    // this state as "no file chosen yet".
    fraInputFieldMapping->setEnabled(false);
    outer->addWidget(fraInputFieldMapping);

    auto* buttons = new QHBoxLayout;
    cmdImport = importFormButton(this, QStringLiteral("cmdImport"), QStringLiteral("&Run Import"));
    cmdHelp = importFormButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdCancel = importFormButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Close"));
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    connect(cmdInputBrowse, &QPushButton::clicked, this, [this] { cmdInputBrowse_Click(); });
    connect(CmdViewFile, &QPushButton::clicked, this, [this] { CmdViewFile_Click(); });
    connect(cmdShow, &QPushButton::clicked, this, [this] { cmdShow_Click(); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Trapped so that a position that cannot be restored does not keep the dialog from opening.
    TrapAndGoOn(kImportFormModule, QStringLiteral("Form_Load"),
                [&] { FormControls_Code::PositionFormFromSettings(*this, kImportFormPositionKey, false); });
}

RoutingImportRules_Form::~RoutingImportRules_Form() = default;

// accept() and reject() both end here, as does closing the window by its title bar, so one place
// covers the ways out of the dialog.
void RoutingImportRules_Form::done(int result)
{
    // The flag is set before the save is tried, so a second call neither saves again nor retries a
    // failed save.
    if (!m_positionSaved) {
        m_positionSaved = true;
        // Only the window's place on the screen: a failure to keep it is logged and passed over.
        TrapAndGoOn(kImportFormModule, QStringLiteral("Form_Unload"),
                    [&] { FormControls_Code::SaveFormPosition(*this, kImportFormPositionKey); });
    }
    QDialog::done(result);
}

void RoutingImportRules_Form::cmdInputBrowse_Click()
{
    const QString proc = QStringLiteral("cmdInputBrowse_Click");
    // A count of 0 means there is no sample: Show Data fills no box until a file has been read
    // again.
    SampleFieldCount = 0;
    Dialog_Class chooser;
    // Declared outside the trapped block and set by its last step, so a failure anywhere in the
    // block leaves it false and is treated like a cancelled choice.
    bool chosen = false;
    TrapAndGoOn(kImportFormModule, proc, [&] {
        chooser.setTitle(QStringLiteral("Browse"));
        chooser.setDefaultExtension(QStringLiteral("txt"));
        chooser.AddFileType(QStringLiteral("TXT Documents (*.txt)"), QStringLiteral("*.TXT"), false);
        const QString current = txtInputFile->text().trimmed();
        // If the box already names a folder, the chooser starts there; otherwise it starts in the
        // parent, so "/srv/lists/rules.txt" opens in "/srv/lists".
        chooser.setInitialPath(FileSystem::FolderExists(current) ? current
                                                                 : FileSystem::GetParentFolderName(current));
        chosen = chooser.OpenFile(this, Dialog_Class::FolderOpenFlags() | OpenFileFlags::FileMustExist);
    });
    if (!chosen) return;
    txtInputFile->setText(chooser.FilePath());
    if (ReadImportRuleFile(chooser.FilePath())) fraInputFieldMapping->setEnabled(true);
}

// Returns false only for a file over the size limit, after telling the operator. The other
// outcomes return true, with or without a sample, and the caller then enables the mapping group.
bool RoutingImportRules_Form::ReadImportRuleFile(const QString& path)
{
    const ScreenPointer::Scope busy;
    // The empty element 0 lets a column number serve directly as an index: the line "a,b,c" gives
    // four elements and a count of 3, with "b" at index 2. It also drops the sample of an earlier
    // file before the new one is read.
    SampleFields = QStringList{QString()};
    SampleFieldCount = 0;
    const QString proc = QStringLiteral("ReadImportRuleFile");
    QString text;
    QString error;
    const Common_Functions::ReadWithinResult read =
        Common_Functions::ReadFromFileWithin(path, Routing_Code::kMaxRuleImportFileBytes, &text, &error);
    if (read == Common_Functions::ReadWithinResult::TooLarge) {
        Debug_Code::LoggedMsgBox(error, MsgBoxStyle::Exclamation);
        return false;
    }
    // A file that cannot be read gives the empty sample, which Run Import then refuses.
    if (read == Common_Functions::ReadWithinResult::Failed)
        Debug_Code::LogError(kImportFormModule, proc, error);
    // A first line that cannot be split gives the empty sample, which Run Import refuses.
    TrapAndGoOn(kImportFormModule, proc, [&] {
        const QString first = text.section(QStringLiteral("\r\n"), 0, 0);
        const QStringList parts = Array_Code::SplitQuoted(first, QStringLiteral(","), true);
        SampleFields << parts;
        // Set after the split has succeeded, so a split that fails leaves the count at 0.
        SampleFieldCount = static_cast<int32_t>(parts.size());
    });
    return true;
}

// Opens whatever path the box holds now, which may have been typed rather than browsed. An empty
// path or a missing file is passed over without a message.
void RoutingImportRules_Form::CmdViewFile_Click()
{
    const QString path = txtInputFile->text();
    if (path.isEmpty() || !FileSystem::FileExists(path)) return;
    DropResult(Form_Code::OpenOnDesktop(path), "OpenOnDesktop tells the operator itself");
}

void RoutingImportRules_Form::cmdShow_Click()
{
    if (cmdShow->text() == kImportShowData) {
        // The caption changes before the sample is tested, so the button toggles even when there
        // is nothing to show.
        cmdShow->setText(kImportHideData);
        if (SampleFieldCount == 0) return;
        for (int i = 0; i < ColumnBoxes.size(); ++i) {
            const QString column = ColumnBoxes[i]->text();
            if (column == QStringLiteral("0") || column.isEmpty()) continue;
            bool whole = false;
            const int n = column.toInt(&whole);
            // With three sample fields, column 2 shows the second field, while 4, -1 or "2x"
            // blanks the box. cmdImport_Click relies on that blank to notice a column the file
            // does not have.
            DataBoxes[i]->setText(whole && n >= 1 && n <= SampleFieldCount ? SampleFields.value(n)
                                                                           : QString());
        }
        return;
    }
    cmdShow->setText(kImportShowData);
    for (QLineEdit* data : std::as_const(DataBoxes))
        data->clear();
}

void RoutingImportRules_Form::cmdImport_Click()
{
    using namespace Routing_Code;
    // An empty box means the same as 0, and writing the 0 makes that visible to the operator and
    // to the import run.
    for (QLineEdit* column : std::as_const(ColumnBoxes))
        if (column->text().isEmpty()) column->setText(QStringLiteral("0"));
    if (!fraInputFieldMapping->isEnabled()) {
        MsgBox(QStringLiteral("Please select an input file first!"), MsgBoxStyle::Exclamation);
        return;
    }
    // Hides the data if it is showing, then shows it afresh. Without this, a column number changed
    // since the last Show Data would be judged by the old sample.
    if (cmdShow->text() == kImportHideData) cmdShow_Click();
    cmdShow_Click();
    // Field numbers start at 1 and list elements at 0, hence the subtraction.
    const auto data = [this](int32_t field) { return DataBoxes[field - 1]->text(); };
    // The test is on sample data, not on column numbers: column 0, a column past the end and a
    // field left empty in the first line are all refused alike.
    if (data(RuleNameField).isEmpty() || data(MatchKeywordField).isEmpty()) {
        MsgBox(QStringLiteral("Incomplete Mapping, requires Rule Name and a Matching KeyWord!"),
               MsgBoxStyle::Exclamation);
        return;
    }
    // One of the four destinations is enough; the FTP login and password do not count as one.
    if (data(OutputDirectoryField).isEmpty() && data(EmailAddressField).isEmpty() &&
        data(FtpServerField).isEmpty() && data(FaxNumberField).isEmpty()) {
        MsgBox(QStringLiteral("Incomplete Mapping, requires at least one output destination type!"),
               MsgBoxStyle::Exclamation);
        return;
    }
    RuleImportState& state = RuleImport();
    // The empty first element puts the column of field k at index k, which is how
    // RuleImportState::column reads it.
    state.columns = QStringList{QString()};
    for (QLineEdit* column : std::as_const(ColumnBoxes))
        state.columns << column->text();
    state.file = txtInputFile->text();
    accept();
}

void RoutingImportRules_Form::cmdHelp_Click()
{
    const QString tab = QStringLiteral("\t");
    // The values follow the order of the mapping table, so a file laid out like this maps to
    // columns 1 to 13 from top to bottom. They are listed one below the other for reading only, as
    // the text after them says.
    const QStringList example{
        QStringLiteral("'Test Rule',"),
        QStringLiteral("'Test',"),
        QStringLiteral("'1',"),
        QStringLiteral("'Production',"),
        QStringLiteral("'1',"),
        QStringLiteral("'/srv/routing/test',"),
        QStringLiteral("'someone@example.com',"),
        QStringLiteral("'A test document has been routed to you',"),
        QStringLiteral("'ftp.example.com',"),
        QStringLiteral("'ftpuser',"),
        QStringLiteral("'ftppassword',"),
        QStringLiteral("'123456789',"),
        QStringLiteral("'TIF'"),
    };
    QStringList parts{
        QStringLiteral("1. Import requires an import list .txt file in a CSV format similar to:")};
    for (const QString& value : example)
        parts << tab + value;
    parts << QStringLiteral("With fields all on one line per rule being created.")
          << QStringLiteral(
                 "Minimum requirement is the rule name, 1 matching keyword and 1 output destination type")
          << QString()
          << QStringLiteral(
                 "2. Map the import list input fields to the applicable Routing field type by specifying "
                 "the column number. Set the column number to 0 to ignore the Rule field type");
    MsgBox(parts.join(u'\n'), MsgBoxStyle::OKOnly);
}

void RoutingImportRules_Form::cmdCancel_Click()
{
    reject();
}
