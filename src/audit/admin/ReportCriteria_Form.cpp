/*
 * Builds the report criteria window, keeps its controls in step with the current Report_Class
 * through one list of bindings, and runs the chosen audit report. A report that becomes the one
 * shown goes through Reports_ComboBox_Click, which has Load_Report fill the controls; SaveReport
 * takes the values back and must succeed before a run starts. RunOutstandingReport and
 * RunDatabaseReport then produce a file at outputPath() and pass it to deliver(), which e-mails or
 * opens it. Errors are trapped at the handlers and told from Err, so Err is cleared just before an
 * action whose reason is to be shown.
 */
#include "audit/admin/ReportCriteria_Form.h"

#include "forms/Dialog_Class.h"
#include "forms/FormControls_Code.h"
#include "forms/InputBox_Dialog.h"
#include "forms/ItemDelete.h"
#include "forms/SendEmail_Form.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "settings/ItemNameRules.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Class.h"
#include "settings/Report_Collection.h"
#include "settings/RootSettings.h"
#include "settings/Routing_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kModule = QStringLiteral("ReportCriteria_Form");
const QString kRunProcedure = QStringLiteral("RunReport_Button_Click");
// This entry sits at index 0 of the job or route list, and the runs recognise it by that position:
// an index above 0 is a real name, anything else means no name filter.
const QString kAllNames = QStringLiteral("(All)");

// Hands back the widget with its own type, so that creating, naming and storing it in a member fit
// in one expression. The widget has no parent yet; it gets one when its layout is installed on a
// widget.
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A binding step trapped and logged under the window's procedure.
SettingsBinding::Guard reportStep(const QString& proc)
{
    // The procedure name is copied into the guard, which therefore does not depend on the caller's
    // string. A step that raises is logged, and the remaining bindings still get their turn.
    return [proc](const std::function<void()>& step) { TrapAndGoOn(kModule, proc, step); };
}

// A save's step: one that raised is logged and the save goes on with the next, but the save
// then reports that not everything was stored.
SettingsBinding::Guard reportSaveStep(const QString& proc, bool& allStored)
{
    // The flag is held by reference, so it must outlive the guard. It is only ever turned to false
    // here: the caller starts it at true, and one failed step among several stays visible at the
    // end.
    return [proc, &allStored](const std::function<void()>& step) {
        if (!Trap(kModule, proc, step)) allStored = false;
    };
}

// The reason of the save or delete just tried, for the operator.
QString reportNotStoredReason()
{
    // Reads the error state as it stands, so the caller clears Err before the action and asks for
    // the reason before doing anything else that could set a new one. A description that is empty
    // or all blanks gives the general text, so the operator is never shown a message without a
    // reason.
    const QString described = Err::current().description.trimmed();
    return described.isEmpty() ? QStringLiteral("the settings file was not written") : described;
}

// Clears an option button of an exclusive group, so that none of the group is chosen.
void clearOption(QRadioButton* option)
{
    // Qt refuses to uncheck the chosen button of an exclusive group, so the exclusivity is lifted
    // for the moment of the change and put back afterwards. The toggled signal this sends carries
    // false, which the window's handlers ignore.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}
} // namespace

// ---- Disabling the buttons while an action runs ----------------------------------------

ReportCriteria_Form::ButtonsDisabled::ButtonsDisabled(ReportCriteria_Form& form) : m_form(form)
{
    m_form.DisableButtons();
}

// Runs on each way out of the scope, early returns and exceptions included, so the buttons cannot
// stay off after an action. Scopes are not counted: the first one to end turns the six buttons on,
// even if another is still open around it. Open them one after the other, not nested.
ReportCriteria_Form::ButtonsDisabled::~ButtonsDisabled()
{
    m_form.EnableButtons();
}

// Turns off the buttons that start an action or close the window, which keeps a second click from
// starting another action while one is running. The criteria controls stay usable.
void ReportCriteria_Form::DisableButtons()
{
    for (QPushButton* button :
         {New_Button, Copy_Button, Delete_Button, Save_Button, RunReport_Button, Close_Button})
        button->setEnabled(false);
}

// Enables the same six buttons without regard to their state before, so the list here must match
// the one in DisableButtons.
void ReportCriteria_Form::EnableButtons()
{
    for (QPushButton* button :
         {New_Button, Copy_Button, Delete_Button, Save_Button, RunReport_Button, Close_Button})
        button->setEnabled(true);
}

// ---- Building the window --------------------------------------------------------------

ReportCriteria_Form::ReportCriteria_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ReportCriteria_Form"));
    setWindowTitle(QStringLiteral("Report Criteria"));
    // The order matters: the bindings and connections need the widgets to exist, and the
    // connections must be there before the first report is loaded, because loading sets option
    // buttons and relies on their toggled signals to enable the dependent controls.
    buildWindow();
    buildBindings();
    connectControls();
    TrapAndGoOn(kModule, QStringLiteral("Form_Load"), [&] {
        FormControls_Code::PositionFormFromSettings(*this, QString(), true);
        Jobs_OptionButton->setChecked(true);
        // Fills the list for the Job source explicitly, so the names are there even if checking
        // the button changed nothing and sent no signal.
        Jobs_OptionButton_Click();
        // The column rows must exist before a report is loaded, since a definition stores its
        // columns as row numbers and they are selected by position.
        FillDetailColumnList();
        const QDate today = QDate::currentDate();
        To_DTPicker->setDate(today);
        // Six days back plus today makes a span of seven calendar days: on the 10th the boxes show
        // the 4th to the 10th. The dates are not among the bindings, so choosing another report
        // leaves them as they are.
        From_DTPicker->setDate(today.addDays(-6));
        UserSettings_Class& user = RequireUserSettings();
        Reports_ComboBox->clear();
        Reports_ComboBox->addItems(user.Reports().names());
        // The match ignores case. A name that is no longer in the list gives -1, which the next
        // line turns into 0, so the window opens on the first report instead of on none.
        const int index = Reports_ComboBox->findText(user.LastReportName(), Qt::MatchFixedString);
        selectReportEntry(std::max(index, 0));
    });
}

ReportCriteria_Form::~ReportCriteria_Form() = default;

// Creates the widgets from top to bottom: report box, criteria, detail columns, output, and the
// run and close buttons. Nothing is connected or filled here, so no handler can run on a
// half-built window.
void ReportCriteria_Form::buildWindow()
{
    auto* layout = new QVBoxLayout(this);

    // The report box and its buttons.
    auto* top = new QHBoxLayout;
    Name_Label = named(new QLabel(QStringLiteral("Name")), "Name_Label");
    Reports_ComboBox = named(new QComboBox, "Reports_ComboBox");
    Reports_ComboBox->setMinimumWidth(200);
    Name_Label->setBuddy(Reports_ComboBox);
    Save_Button = named(new QPushButton(QStringLiteral("&Save Report")), "Save_Button");
    Delete_Button = named(new QPushButton(QStringLiteral("Delete")), "Delete_Button");
    New_Button = named(new QPushButton(QStringLiteral("New")), "New_Button");
    Copy_Button = named(new QPushButton(QStringLiteral("Copy")), "Copy_Button");
    top->addWidget(Name_Label);
    top->addWidget(Reports_ComboBox, 1);
    for (QPushButton* b : {Save_Button, Delete_Button, New_Button, Copy_Button})
        top->addWidget(b);
    layout->addLayout(top);

    // The criteria.
    Criteria_Frame = named(new QGroupBox(QStringLiteral("Select Criteria")), "Criteria_Frame");
    auto* criteria = new QGridLayout(Criteria_Frame);
    Type_Frame = named(new QGroupBox(QStringLiteral("Work Type")), "Type_Frame");
    auto* types = new QVBoxLayout(Type_Frame);
    // The position of a caption is the work type's number: chosenType() returns it, and
    // RunReport_Button_Click compares it with the WorkReports values. Reordering the captions
    // alone would run a different report from the one named on the button.
    const char* typeCaptions[] = {"Outstanding", "In Progress", "Completed", "Deleted", "Routed"};
    for (int i = 0; i < 5; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(typeCaptions[i]));
        option->setObjectName(QStringLiteral("Type_OptionButton_%1").arg(i));
        Type_OptionButton << option;
        types->addWidget(option);
    }
    // The frame spans the five grid rows of column 0, beside the source, name, From, To and filter
    // rows in columns 1 and 2.
    criteria->addWidget(Type_Frame, 0, 0, 5, 1);

    // The two source options get a parent of their own. Placed directly in Criteria_Frame they
    // would form one exclusive group with the work types nested in it, and choosing a source would
    // clear the type.
    auto* source = new QWidget;
    auto* sourceRow = new QHBoxLayout(source);
    sourceRow->setContentsMargins(0, 0, 0, 0);
    Jobs_OptionButton = named(new QRadioButton(QStringLiteral("Scanning/Import")), "Jobs_OptionButton");
    Routes_OptionButton = named(new QRadioButton(QStringLiteral("Routing")), "Routes_OptionButton");
    sourceRow->addWidget(Jobs_OptionButton);
    sourceRow->addWidget(Routes_OptionButton);
    criteria->addWidget(source, 0, 1, 1, 2);

    TypeName_Label = named(new QLabel(QStringLiteral("Job")), "TypeName_Label");
    Name_ComboBox = named(new QComboBox, "Name_ComboBox");
    TypeName_Label->setBuddy(Name_ComboBox);
    criteria->addWidget(TypeName_Label, 1, 1);
    criteria->addWidget(Name_ComboBox, 1, 2);

    From_DTPicker = named(new QDateEdit, "From_DTPicker");
    To_DTPicker = named(new QDateEdit, "To_DTPicker");
    for (QDateEdit* picker : {From_DTPicker, To_DTPicker}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    criteria->addWidget(new QLabel(QStringLiteral("From")), 2, 1);
    criteria->addWidget(From_DTPicker, 2, 2);
    criteria->addWidget(new QLabel(QStringLiteral("To")), 3, 1);
    criteria->addWidget(To_DTPicker, 3, 2);

    PC_TextBox = named(new QLineEdit, "PC_TextBox");
    User_TextBox = named(new QLineEdit, "User_TextBox");
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("PC")));
    filters->addWidget(PC_TextBox);
    filters->addWidget(new QLabel(QStringLiteral("User")));
    filters->addWidget(User_TextBox);
    criteria->addLayout(filters, 4, 1, 1, 2);
    layout->addWidget(Criteria_Frame);

    // The detail columns.
    DetailsReport_Frame = named(new QGroupBox(QStringLiteral("Detail Report")), "DetailsReport_Frame");
    auto* details = new QVBoxLayout(DetailsReport_Frame);
    SelectColumns_Label = named(new QLabel(QStringLiteral("Select Report Columns")), "SelectColumns_Label");
    DetailColumn_ListBox = named(new QListWidget, "DetailColumn_ListBox");
    // In this mode a click switches one row on or off and leaves the others alone, so columns can
    // be combined without holding a key.
    DetailColumn_ListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    details->addWidget(SelectColumns_Label);
    details->addWidget(DetailColumn_ListBox);
    layout->addWidget(DetailsReport_Frame, 1);

    // The output.
    Output_Frame = named(new QGroupBox(QStringLiteral("Report Output")), "Output_Frame");
    auto* output = new QGridLayout(Output_Frame);
    Display_OptionButton = named(new QRadioButton(QStringLiteral("&Display Only")), "Display_OptionButton");
    SaveToFolder_OptionButton =
        named(new QRadioButton(QStringLiteral("&Save To Folder")), "SaveToFolder_OptionButton");
    Email_OptionButton = named(new QRadioButton(QStringLiteral("&Email")), "Email_OptionButton");
    // The three output options sit in a box of their own: option buttons are exclusive
    // among all the buttons their parent holds, nested ones too, and the format options
    // below would otherwise share their group (a click on the chosen output then unchose it).
    auto* outputChoices = new QWidget(Output_Frame);
    auto* choices = new QHBoxLayout(outputChoices);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->addWidget(Display_OptionButton);
    choices->addWidget(SaveToFolder_OptionButton);
    choices->addWidget(Email_OptionButton);
    output->addWidget(outputChoices, 0, 0, 1, 3);
    ReportFolder_TextBox = named(new QLineEdit, "ReportFolder_TextBox");
    Browse_Button = named(new QPushButton(QStringLiteral("...")), "Browse_Button");
    output->addWidget(new QLabel(QStringLiteral("Report Folder")), 1, 0);
    output->addWidget(ReportFolder_TextBox, 1, 1);
    output->addWidget(Browse_Button, 1, 2);
    ReportFormat_Frame = named(new QGroupBox(QStringLiteral("Report Format")), "ReportFormat_Frame");
    auto* formats = new QHBoxLayout(ReportFormat_Frame);
    // As with the work types, the position is the value: the index is cast to WorkReports::Format
    // for the path and compared with Html and CsvWithTitles when the file is written.
    const char* formatCaptions[] = {"HTML", "CSV (with titles)", "CSV (without titles, summary)"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(formatCaptions[i]));
        option->setObjectName(QStringLiteral("Format_Option_%1").arg(i));
        Format_Option << option;
        formats->addWidget(option);
    }
    output->addWidget(ReportFormat_Frame, 2, 0, 1, 3);
    layout->addWidget(Output_Frame);

    auto* bottom = new QHBoxLayout;
    RunReport_Button = named(new QPushButton(QStringLiteral("&Run Report")), "RunReport_Button");
    Close_Button = named(new QPushButton(QStringLiteral("&Close")), "Close_Button");
    bottom->addStretch(1);
    bottom->addWidget(RunReport_Button);
    bottom->addWidget(Close_Button);
    layout->addLayout(bottom);
}

void ReportCriteria_Form::buildBindings()
{
    using namespace SettingsBinding;
    using R = Report_Class;
    // One list serves both directions: Load_Report runs it from the definition to the controls,
    // SaveReport from the controls to the definition. A control that is to be remembered with a
    // report needs an entry here. The lambdas hold the window's pointer, so the list must not
    // outlive the window.
    m_bindings = {
        Text(ReportFolder_TextBox, R::Key_SelectedFolder),
        Options(Type_OptionButton, R::Key_SelectedType),
        Options(Format_Option, R::Key_SelectedFormat),
        // Display Only 0, Save To Folder 1, Email 2; none chosen stores Save To Folder.
        Custom(
            Output_Frame,
            [this](SettingsObject& o) { SetOutputOption(o.value(R::Key_SelectedOutputType).toInt()); },
            [this](SettingsObject& o) { o.setValue(R::Key_SelectedOutputType, GetOutputOption()); }),
        ListText(Name_ComboBox, R::Key_SelectedJobOrRouteName),
        Text(PC_TextBox, R::Key_SelectedWorkstation),
        Text(User_TextBox, R::Key_SelectedOperator),
        // The run, not a save, records whether any detail column was chosen.
        Custom(
            DetailColumn_ListBox,
            [this](SettingsObject& o) {
                // Both settings are needed because an empty column text is ambiguous by itself:
                // the flag decides whether it stands for all columns or for none.
                SelectDetailColumns(o.value(R::Key_SelectedDetailColumns).toString(),
                                    o.value(R::Key_SelectedDetails).toBool());
            },
            [this](SettingsObject& o) {
                // Rows 0, 2 and 5 are stored as "0,2,5", the form SelectDetailColumns splits
                // again. With no row selected the text is empty.
                QStringList indexes;
                for (int32_t i : SelectedDetailColumns())
                    indexes << QString::number(i);
                o.setValue(R::Key_SelectedDetailColumns, indexes.join(u','));
            }),
    };
}

// The option buttons are connected through toggled, which also fires when a binding sets them, so
// a loaded report enables and fills the same controls as a click does. The button being switched
// off sends the signal too; the test for on leaves one call for each change.
void ReportCriteria_Form::connectControls()
{
    // This signal comes from the operator's choice, not from setCurrentIndex or removeItem. Code
    // that changes the entry itself must therefore go through selectReportEntry to have the report
    // loaded.
    connect(Reports_ComboBox, &QComboBox::activated, this, [this] { Reports_ComboBox_Click(); });
    connect(New_Button, &QPushButton::clicked, this, [this] {
        const ButtonsDisabled busy(*this);
        AddReport(QString());
    });
    connect(Copy_Button, &QPushButton::clicked, this, [this] {
        const ButtonsDisabled busy(*this);
        if (Report_Class* current = report()) AddReport(current->name());
    });
    connect(Save_Button, &QPushButton::clicked, this, [this] {
        const ButtonsDisabled busy(*this);
        DropResult(SaveReport(), "Save tells the operator itself");
    });
    // Delete and Run Report open their ButtonsDisabled scope inside their own methods, so none is
    // opened here: an inner scope would end first and enable the buttons too early.
    connect(Delete_Button, &QPushButton::clicked, this, [this] { Delete_Button_Click(); });
    connect(RunReport_Button, &QPushButton::clicked, this, [this] { RunReport_Button_Click(); });
    connect(Close_Button, &QPushButton::clicked, this, [this] { close(); });
    connect(Browse_Button, &QPushButton::clicked, this, [this] { Browse_Button_Click(); });
    for (int i = 0; i < Type_OptionButton.size(); ++i)
        connect(Type_OptionButton[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) Type_OptionButton_Click(i);
        });
    connect(Jobs_OptionButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Jobs_OptionButton_Click();
    });
    connect(Routes_OptionButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Routes_OptionButton_Click();
    });
    for (QRadioButton* option : {Display_OptionButton, SaveToFolder_OptionButton, Email_OptionButton})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) Display_OptionButton_Click();
        });
}

void ReportCriteria_Form::closeEvent(QCloseEvent* event)
{
    // Closing asks nothing about edits: criteria that were not stored by Save Report or by a run
    // are dropped. The position is taken while the window still stands on screen.
    FormControls_Code::SaveFormPosition(*this, QString());
    QWidget::closeEvent(event);
}

// ---- Lists ------------------------------------------------------------------------------

void ReportCriteria_Form::FillDetailColumnList()
{
    DetailColumn_ListBox->clear();
    DetailColumn_ListBox->addItems(WorkReports::DetailColumnCaptions());
    DetailColumn_ListBox->selectAll();
    // Takes the current-row mark off the list; NoUpdate keeps the selection just made, which a
    // plain change of the current row could alter.
    DetailColumn_ListBox->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Replaces the whole list, so a name chosen before is lost and the filter returns to (All). It is
// called when the source changes, as job names and route names do not mix.
void ReportCriteria_Form::FillNameList(const QStringList& names)
{
    Name_ComboBox->clear();
    Name_ComboBox->addItems(names);
    Name_ComboBox->insertItem(0, kAllNames);
    // Adding names to the empty box makes the first of them current, and inserting (All) before it
    // moves that to index 1. Without this line a run would be limited to the first job or route.
    Name_ComboBox->setCurrentIndex(0);
}

// Selects the rows named by a stored text such as "0, 2,x": rows 0 and 2 are selected, the part
// that is no number is skipped, and an index beyond the list matches no row. Rows not named are
// deselected, so nothing of the previous report's choice remains.
void ReportCriteria_Form::SelectDetailColumns(const QString& stored, bool details)
{
    TrapAndGoOn(kModule, QStringLiteral("SelectDetailColumns"), [&] {
        if (stored.isEmpty()) {
            if (details)
                DetailColumn_ListBox->selectAll();
            else
                DetailColumn_ListBox->clearSelection();
            return;
        }
        QList<int> chosen;
        for (const QString& part : stored.split(u',')) {
            bool number = false;
            const int index = part.trimmed().toInt(&number);
            if (number) chosen << index;
        }
        for (int i = 0; i < DetailColumn_ListBox->count(); ++i)
            DetailColumn_ListBox->item(i)->setSelected(chosen.contains(i));
    });
}

// Returns the row numbers in ascending order whatever the order of the clicks, so the same choice
// always gives the same stored text and the comparison in RunDatabaseReport finds no false change.
QList<int32_t> ReportCriteria_Form::SelectedDetailColumns() const
{
    QList<int32_t> indexes;
    for (int i = 0; i < DetailColumn_ListBox->count(); ++i)
        if (DetailColumn_ListBox->item(i)->isSelected()) indexes << i;
    return indexes;
}

// ---- The option buttons -----------------------------------------------------------------

void ReportCriteria_Form::Type_OptionButton_Click(int index)
{
    const bool completed = index == WorkReports::Completed;
    // Routing can be chosen for completed work only, so for another type its option is cleared
    // before it is disabled. Qt would not let go of it by setChecked(false) alone, hence
    // clearOption.
    if (!completed) clearOption(Routes_OptionButton);
    Routes_OptionButton->setEnabled(completed);
    for (QWidget* w :
         std::initializer_list<QWidget*>{DetailsReport_Frame, SelectColumns_Label, DetailColumn_ListBox})
        w->setEnabled(completed);
}

// Sets the caption and the names together, so that the label tells which kind of name the box
// holds. Routes_OptionButton_Click is its counterpart.
void ReportCriteria_Form::Jobs_OptionButton_Click()
{
    TypeName_Label->setText(QStringLiteral("Job"));
    FillNameList(RequireUserSettings().Jobs().jobnames());
}

void ReportCriteria_Form::Routes_OptionButton_Click()
{
    TypeName_Label->setText(QStringLiteral("Route"));
    FillNameList(RequireUserSettings().Routes().names());
}

void ReportCriteria_Form::Display_OptionButton_Click()
{
    // Serves the three output options, not just Display Only. Qt has already unchecked the former
    // choice when the new one reports itself, so the state read here is the final one.
    const bool folder = SaveToFolder_OptionButton->isChecked();
    ReportFolder_TextBox->setEnabled(folder);
    Browse_Button->setEnabled(folder);
}

void ReportCriteria_Form::SetOutputOption(int32_t option)
{
    QRadioButton* const options[] = {Display_OptionButton, SaveToFolder_OptionButton, Email_OptionButton};
    // A number outside 0 to 2 leaves the present choice standing instead of reading past the
    // array. A stored text that is no number converts to 0 and so chooses Display Only.
    if (option >= 0 && option < 3) options[option]->setChecked(true);
}

int32_t ReportCriteria_Form::GetOutputOption() const
{
    if (Display_OptionButton->isChecked()) return WorkReports::DisplayOnly;
    if (Email_OptionButton->isChecked()) return WorkReports::Email;
    // Reached both for Save To Folder and when no output is chosen, so a stored definition never
    // holds a "none" value.
    return WorkReports::SaveToFolder;
}

int32_t ReportCriteria_Form::chosenType() const
{
    for (int i = 0; i < Type_OptionButton.size(); ++i)
        if (Type_OptionButton[i]->isChecked()) return i;
    // No type chosen gives -1, which matches no work type: RunReport_Button_Click then falls to
    // its default branch and runs nothing.
    return -1;
}

int32_t ReportCriteria_Form::chosenFormat() const
{
    for (int i = 0; i < Format_Option.size(); ++i)
        if (Format_Option[i]->isChecked()) return i;
    // Unlike the work type, a missing format choice has a fallback: index 0, the HTML button.
    return 0;
}

void ReportCriteria_Form::Browse_Button_Click()
{
    TrapAndGoOn(kModule, QStringLiteral("Browse_Button_Click"), [&] {
        // The chooser opens at the first of three places that is not empty: the folder typed in
        // the box, the folder held by the report, or Reports below the application data path.
        QString start = ReportFolder_TextBox->text();
        if (start.isEmpty())
            if (Report_Class* current = report()) start = current->SelectedFolder();
        if (start.isEmpty())
            start =
                FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(), QStringLiteral("Reports"));
        Dialog_Class chooser;
        const QString chosen =
            chooser.BrowseForFolder(this, QStringLiteral("Select Report Directory"), start, true);
        // An empty answer means no folder was chosen, and the box keeps its text. A chosen folder
        // goes into the box alone; the definition takes it at the next save or run.
        if (!chosen.isEmpty()) ReportFolder_TextBox->setText(chosen);
    });
}

// ---- The report definitions -----------------------------------------------------------

Report_Class* ReportCriteria_Form::report() const
{
    // The report is asked for anew at each use and no pointer is kept in the window, since adding
    // and deleting change the collection. The result can be null, and the callers test for it.
    return RequireSettings().CurrentReport();
}

void ReportCriteria_Form::selectReportEntry(int index)
{
    {
        // The blocker keeps the box silent while the index is set; the load then follows through
        // the direct call below. So the handler runs exactly once, and it runs even when the index
        // was already the right one.
        const QSignalBlocker quiet(Reports_ComboBox);
        Reports_ComboBox->setCurrentIndex(index);
    }
    Reports_ComboBox_Click();
}

void ReportCriteria_Form::Reports_ComboBox_Click()
{
    const QString proc = QStringLiteral("Reports_ComboBox_Click");
    TrapAndGoOn(kModule, proc, [&] {
        UserSettings_Class& user = RequireUserSettings();
        // The definitions as they are held, and the report chosen last: what the settings
        // file does not take is logged (the window's own edits are stored by Save).
        const auto logNotStored = [&](bool stored, const QString& what) {
            if (!stored)
                Debug_Code::LogError(kModule, proc, what + QStringLiteral(" not stored in the settings file"));
        };
        // What is held in memory is stored before the choice moves on, while edits still on screen
        // are not: they have not passed through SaveReport, and the load below overwrites them.
        logNotStored(user.Save(false), QStringLiteral("The user settings were"));
        logNotStored(user.Reports().Save(true), QStringLiteral("The report definitions were"));
        // The choice is recorded before Load_Report asks the settings for the current report, and
        // it is written to the file after the load. A failed write is logged, not shown, and the
        // report stays usable.
        user.setLastReportName(Reports_ComboBox->currentText());
        const ScreenPointer::Scope busy;
        Load_Report();
        logNotStored(user.Save(false), QStringLiteral("The report chosen last (") + Reports_ComboBox->currentText() +
                                           QStringLiteral(") was"));
    });
}

void ReportCriteria_Form::Load_Report()
{
    const QString proc = QStringLiteral("Load_Report");
    Report_Class* current =
        TrapOr(kModule, proc, static_cast<Report_Class*>(nullptr), [&] { return report(); });
    // Without a report the controls keep what they show. A binding that fails is logged under this
    // procedure and the others are still loaded.
    if (current) SettingsBinding::LoadAll(m_bindings, *current, reportStep(proc));
    for (QPushButton* button : {New_Button, Copy_Button, Delete_Button})
        button->setEnabled(true);
}

// Moves the controls into the definition and writes it, in three stages: refuse texts that cannot
// be stored, take the values, save. Returns true only if each binding was taken and the file was
// written. On false the operator has been told, so a caller just stops and shows no message of its
// own.
bool ReportCriteria_Form::SaveReport()
{
    const QString proc = QStringLiteral("SaveReport");
    Report_Class* current =
        TrapOr(kModule, proc, static_cast<Report_Class*>(nullptr), [&] { return report(); });
    if (!current) {
        SettingsBinding::TellNotSaved(QStringLiteral("Report ") + Reports_ComboBox->currentText(),
                                      QStringLiteral("the report is not loaded"));
        return false;
    }
    // A text the settings file cannot hold is refused before anything is written, naming its
    // box; every edit stays on screen.
    if (SettingsBinding::RefuseUnstorableBox(this)) return false;
    bool allStored = true;
    SettingsBinding::SaveAll(m_bindings, *current, reportSaveStep(proc, allStored));
    Err::clear(); // the reason told is this save's, never an earlier error's
    // The save is tried even if a control could not be read, so the values that were taken are not
    // lost. Such a save still counts as failed: saved is true, allStored is false, and the message
    // names the control and not the file.
    const bool saved = TrapOr(kModule, proc, false, [&] { return current->Save(); });
    if (saved && allStored) return true;
    SettingsBinding::TellNotSaved(QStringLiteral("Report ") + current->name(),
                                  saved ? QStringLiteral("a setting could not be taken from its control")
                                        : reportNotStoredReason());
    return false;
}

// Asks for a name and creates a report, empty for New or from the report named by copyFromName for
// Copy. An empty answer ends it without a message. The new report becomes the one shown and is
// then saved from the controls.
void ReportCriteria_Form::AddReport(const QString& copyFromName)
{
    // Filled inside the trap and told after it, when the busy pointer's scope has ended. If
    // notAdded stays empty there is nothing to tell here.
    QString notAdded, added;
    TrapAndGoOn(kModule, QStringLiteral("AddReport"), [&] {
        Report_Collection& reports = RequireUserSettings().Reports();
        const QString proposal = copyFromName.isEmpty()
                                     ? QString()
                                     : ItemNameRules::ProposeCopyName(copyFromName, reports.names());
        const QString name = ItemNameRules::CleanTypedName(
            InputBox(this, QStringLiteral("Enter a Report name for these settings"),
                     QStringLiteral("Save Report As"), proposal));
        if (name.isEmpty()) return;
        const ScreenPointer::Scope busy;
        Name_ComboBox->setCurrentIndex(Name_ComboBox->findText(kAllNames));
        PC_TextBox->clear();
        User_TextBox->clear();
        if (const QString problem =
                ItemNameRules::NameProblem(QStringLiteral("Report"), name, reports.names());
            !problem.isEmpty()) {
            MsgBox(problem, MsgBoxStyle::Exclamation);
            return;
        }
        // Only the reason of AddNew is wanted below. It is read before the report is taken out of
        // the collection again, because that removal could put another error in its place.
        Err::clear(); // the reason told is this save's, never an earlier error's
        if (!reports.AddNew(name, copyFromName)) {
            // Not in the settings file: not in the list either; the report shown stays.
            notAdded = reportNotStoredReason();
            added = name;
            if (reports.Contains(name))
                DropResult(reports.Remove(name, false), "taking it out of memory writes nothing");
            return;
        }
        Reports_ComboBox->addItem(name);
        // The name was appended, so the last index is the new report. It must be selected before
        // SaveReport, which writes the controls into whichever report is current; the other way
        // round the former report would be written.
        selectReportEntry(Reports_ComboBox->count() - 1);
        DropResult(SaveReport(), "Save tells the operator itself");
    });
    if (!notAdded.isEmpty()) SettingsBinding::TellNotSaved(QStringLiteral("Report ") + added, notAdded);
}

void ReportCriteria_Form::Delete_Button_Click()
{
    // Held for the whole method, the question to the operator included, and released on each
    // return. The name is read once at the start, so the report asked about is the one removed and
    // named in a message.
    const ButtonsDisabled busy(*this);
    const QString name = Reports_ComboBox->currentText();
    if (ItemDelete::RefusedAsBuiltIn(name, QStringLiteral("_Default"))) return;
    if (!ItemDelete::ConfirmItemDelete(QStringLiteral("Report"), name, false)) return;
    const QString proc = QStringLiteral("Delete_Button_Click");
    // A delete that was not written leaves the report in the collection and in the list.
    Err::clear(); // the reason told is this delete's, never an earlier error's
    const bool removed = TrapOr(kModule, proc, false, [&] {
        const ScreenPointer::Scope hourglass;
        return RequireUserSettings().Reports().Remove(name, true);
    });
    if (!removed) {
        SettingsBinding::TellNotSaved(QStringLiteral("Report ") + name, reportNotStoredReason(), true);
        return;
    }
    TrapAndGoOn(kModule, proc, [&] {
        // The list is changed after the collection has let the report go, so the two agree. The
        // neighbour above is shown next: deleting index 3 selects 2, and deleting index 0 selects
        // the entry that moved up to 0. With no entry left, nothing is loaded.
        const int index = Reports_ComboBox->currentIndex();
        Reports_ComboBox->removeItem(index);
        if (Reports_ComboBox->count() > 0) selectReportEntry(std::max(index - 1, 0));
    });
}

// ---- Running a report -------------------------------------------------------------------

void ReportCriteria_Form::RunReport_Button_Click()
{
    {
        // A definition that was not stored is said; the report is not run over edits on screen
        // that the operator must first see stored or mend.
        const ButtonsDisabled busy(*this);
        // SaveReport has already told the operator what went wrong, so the run ends silently. The
        // braces close this scope before the next one opens; nested, the end of the inner one
        // would enable the buttons for the length of the run.
        if (!SaveReport()) return;
    }
    const ButtonsDisabled busy(*this);
    switch (chosenType()) {
    case WorkReports::Outstanding:
        RunOutstandingReport();
        break;
    case WorkReports::InProgress:
        RunInProgressReport();
        break;
    case WorkReports::Completed:
        RunCompletedReport();
        break;
    case WorkReports::Deleted:
        RunDeletedReport();
        break;
    case WorkReports::Routed:
        RunRoutedReport();
        break;
    default:
        break;
    }
}

// Collects what the database query filters by. It reads the controls and not the stored
// definition, because the dates are not part of a definition.
WorkReports::Criteria ReportCriteria_Form::criteria(WorkReports::WorkType type) const
{
    WorkReports::Criteria c;
    c.type = type;
    c.scanningImport = Jobs_OptionButton->isChecked();
    // Index 0 is (All) and an empty box has -1; both leave jobName empty, which stands for no name
    // filter.
    if (Name_ComboBox->currentIndex() > 0) c.jobName = Name_ComboBox->currentText();
    c.from = From_DTPicker->date();
    c.to = To_DTPicker->date();
    c.workstation = PC_TextBox->text();
    c.operatorName = User_TextBox->text();
    // Detail columns belong to the completed work report, whose type is the one that enables their
    // list. For other types the list stays empty, even if rows are still selected in the disabled
    // box.
    if (type == WorkReports::Completed) c.detailColumns = SelectedDetailColumns();
    return c;
}

// The current time goes into the call, so two calls may give different paths. A run asks once and
// uses that result for writing, e-mailing and opening alike.
QString ReportCriteria_Form::outputPath() const
{
    return WorkReports::OutputPath(static_cast<WorkReports::OutputType>(GetOutputOption()),
                                   static_cast<WorkReports::Format>(chosenFormat()),
                                   ReportFolder_TextBox->text(), RequireSettings().ComputerName(),
                                   QDateTime::currentDateTime(), QDir::tempPath());
}

// Takes over the finished file. With Email it is sent and then deleted, whether or not sending
// succeeded; with the other two outputs it stays on disk and is opened. A failure here is told at
// once and does not count as a failed run.
void ReportCriteria_Form::deliver(const QString& path)
{
    if (Email_OptionButton->isChecked()) {
        // The report goes to whom the operator addresses in the e-mail window, never to the
        // current job's recipients: it is not the job's output. It is not kept.
        if (!Trap(kModule, kRunProcedure, [&] {
                DropResult(SendEmail_Form::SendToChosenRecipients(path),
                           "the e-mail window tells the operator what was sent");
            }))
            MsgBox(QStringLiteral("The report could not be e-mailed: ") + Err::current().description,
                   MsgBoxStyle::Exclamation);
        // A report that stays (a file the system holds) is left in the temporary folder.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            Debug_Code::LogError(kModule, kRunProcedure, QStringLiteral("Cannot delete ") + path);
        return;
    }
    // A desktop without a program for the file's type still has the report: say where.
    QString error;
    if (!Shell::openDocument(path, &error)) {
        Debug_Code::LogError(kModule, kRunProcedure, error);
        MsgBox(QStringLiteral("The report was written to ") + path +
                   QStringLiteral(" but could not be opened: ") + error,
               MsgBoxStyle::Exclamation);
    }
}

void ReportCriteria_Form::RunDatabaseReport(WorkReports::WorkType type)
{
    // A run that stops on an error is said (a definition the settings file did not take, a
    // folder, a database): the operator never waits for a report that was not made.
    Err::clear();
    const bool ran = Trap(kModule, kRunProcedure, [&] {
        const QString folder = ReportFolder_TextBox->text().trimmed();
        // The trimmed text goes back into the box because outputPath() reads the folder from there
        // later; otherwise the folder checked and the folder written to could differ by a blank.
        ReportFolder_TextBox->setText(folder);
        // The folder matters for Save To Folder alone, so the other outputs run with an empty or
        // missing one. Declining the question leaves the trapped code normally: ran is true and no
        // error is shown.
        if (SaveToFolder_OptionButton->isChecked() && !QFileInfo(folder).isDir()) {
            if (MsgBox(QStringLiteral("Folder '") + folder +
                           QStringLiteral("' does not exist. Continue and create the folder?"),
                       MsgBoxStyle::OKCancel + MsgBoxStyle::Question) != MsgBoxResult::OK)
                return;
            if (!folder.isEmpty()) Common_Functions::MakeDirectoryTree(folder, true);
            // Whether the folder can be used is judged by looking again, not by the outcome of the
            // creation. An empty name is never created and ends here with the message.
            if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
                MsgBox(QStringLiteral("Failed to create directory '") + folder + u'\'',
                       MsgBoxStyle::Critical);
                return;
            }
        }
        const ScreenPointer::Scope busy;

        // The definition remembers what this run used.
        if (Report_Class* current = report()) {
            // SaveReport has stored most of this already. What is new is the details flag, which
            // no binding writes, and a folder that was just trimmed. With columns "0,2" the flag
            // is true; with none it is false, which makes SelectDetailColumns clear the list at
            // the next load instead of selecting everything.
            const QList<int32_t> columns = SelectedDetailColumns();
            QStringList indexes;
            for (int32_t i : columns)
                indexes << QString::number(i);
            const AutoModeScope autoSave(*current, false, true);
            // Each value is compared before it is set, so a setting that has not changed is not
            // assigned again.
            if (current->SelectedFolder() != folder) current->setSelectedFolder(folder);
            if (current->SelectedDetails() != !columns.isEmpty())
                current->setSelectedDetails(!columns.isEmpty());
            if (current->SelectedFormat() != chosenFormat()) current->setSelectedFormat(chosenFormat());
            if (current->SelectedOutputType() != GetOutputOption())
                current->setSelectedOutputType(GetOutputOption());
            if (current->SelectedDetailColumns() != indexes.join(u','))
                current->setSelectedDetailColumns(indexes.join(u','));
        }

        const WorkReports::Criteria c = criteria(type);
        WorkReports::Tables tables;
        QString error;
        WorkReports::RunFailure failure = WorkReports::RunFailure::None;
        if (!WorkReports::RunDatabaseReport(c, &tables, &error, &failure)) {
            Debug_Code::LogError(kModule, kRunProcedure, error);
            // A database that cannot be opened is something the operator can put right, so that
            // message carries the error and the place to go. Other failures concern the query
            // itself and are left to the log.
            if (failure == WorkReports::RunFailure::Open) {
                MsgBox(QStringLiteral(
                           "Failed to Open Audit Database. Make sure the database is initialised (use "
                           "the Admin->Options form)\r\n") +
                           error,
                       MsgBoxStyle::Critical, QStringLiteral("Velmora"));
            } else {
                // The statement's error is in the log; the operator is told where to look.
                MsgBox(QStringLiteral("The report could not be run. The reason is in the log."),
                       MsgBoxStyle::Exclamation);
            }
            return;
        }

        const QString path = outputPath();
        WorkReports::Headings headings = WorkReports::HeadingsFor(c, RequireSettings().ComputerName());
        // The title is set after HeadingsFor has filled the structure, so it replaces whatever
        // title that call left there.
        headings.title = WorkReports::Title(type);
        bool written = false;
        if (chosenFormat() == WorkReports::Html) {
            written = WorkReports::ProduceHTMLReport(path, WorkReports::TemplatePath(), tables.summary,
                                                     tables.detail, headings, &error);
            if (!written) Debug_Code::LogError(kModule, QStringLiteral("ProduceHTMLReport"), error);
        } else {
            // Both CSV choices come here, and the flag separates them: format 1 is written with
            // titles, format 2 without.
            written =
                WorkReports::ProduceCSVReport(path, tables.summary, tables.detail,
                                              chosenFormat() == WorkReports::CsvWithTitles, headings, &error);
            if (!written) Debug_Code::LogError(kModule, QStringLiteral("ProduceCSVReport"), error);
        }
        if (!written) {
            tellNotWritten(error);
            return;
        }
        deliver(path);
    });
    // Reached when something raised inside the trap. The returns above, a declined folder or a
    // failed query for instance, count as a completed run, so their messages are not followed by a
    // second one.
    if (!ran) MsgBox(QStringLiteral("The report could not be run: ") + reportNotStoredReason(), MsgBoxStyle::Exclamation);
}

// Tells a failed write, except in one case: HTML was chosen and the template does not exist. CSV
// needs no template, so its errors are shown whether the template is there or not.
void ReportCriteria_Form::tellNotWritten(const QString& error)
{
    // A missing template has been reported by the writer already.
    if (chosenFormat() != WorkReports::Html || QFileInfo::exists(WorkReports::TemplatePath()))
        MsgBox(QStringLiteral("The report could not be written: ") + error, MsgBoxStyle::Exclamation);
}

// The outstanding work report is made by Audit_Code and not by the database query. It takes the
// job name, the path and the format; the dates, the PC and the user have no influence on it.
void ReportCriteria_Form::RunOutstandingReport()
{
    const QString proc = QStringLiteral("RunOutstandingReport");
    Err::clear();
    const bool ran = Trap(kModule, proc, [&] {
        // The path is fixed before the definition is updated and is used for both the writing and
        // the delivery. This run does not check or create the folder beforehand, so a folder that
        // cannot be written to shows up as a failed write.
        const QString path = outputPath();
        const ScreenPointer::Scope busy;
        if (Report_Class* current = report()) {
            // Folder, format and output type are remembered as in RunDatabaseReport. The detail
            // columns are left out, since this report does not use them and a stored choice should
            // survive the run.
            const AutoModeScope autoSave(*current, false, true);
            if (current->SelectedFolder() != ReportFolder_TextBox->text())
                current->setSelectedFolder(ReportFolder_TextBox->text());
            if (current->SelectedFormat() != chosenFormat()) current->setSelectedFormat(chosenFormat());
            if (current->SelectedOutputType() != GetOutputOption())
                current->setSelectedOutputType(GetOutputOption());
        }
        const QString jobName = Name_ComboBox->currentIndex() > 0 ? Name_ComboBox->currentText() : QString();
        QString error;
        if (!Audit_Code::ProduceOutstandingWorkReport(jobName, path, chosenFormat(), &error)) {
            Debug_Code::LogError(kModule, proc, error);
            tellNotWritten(error);
            return;
        }
        deliver(path);
    });
    if (!ran) MsgBox(QStringLiteral("The report could not be run: ") + reportNotStoredReason(), MsgBoxStyle::Exclamation);
}
