// The "Report Criteria" window as a supervisor uses it, opened from the main window's
// Options > "&Audit Reporting" after the real start on a fresh data folder: the stored
// report definitions (New, Copy, Save, Delete, the choice in the report box), the criteria
// options that switch each other, and the run's questions and refusals (a missing report
// folder, a report the database cannot give).

#include "audit/admin/ReportCriteria_Form.h"
#include "forms/InputBox_Dialog.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/system/Shell.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Class.h"
#include "settings/Report_Collection.h"
#include "settings/Routing_Collection.h"
#include "support/RoadTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Each test starts with the main window running and the criteria window open at w. Message boxes
// are answered and recorded by the base fixture's boxes, input boxes by the handler set below, and
// requests to open a file by the Shell hook, so no test waits for a person or starts another
// program. A test sets up the answer first and then clicks, because the dialogs run inside the
// click.
class ReportCriteriaWindow : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // The report template is installed beside the program.
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Velmora_Report_Template.html"),
                    program.file("Velmora_Report_Template.html"));
        // The hook answers true to each request, so the window believes the desktop took the file.
        // Only the verb "open" is recorded, and the target is turned from a URL into a local path
        // so that tests can compare it with plain file names. The hook that was there before is
        // kept for TearDown.
        previousShell = Shell::Testing::setHook([this](const Shell::Request& request) {
            if (request.verb == QLatin1String("open")) opened << QUrl(request.target).toLocalFile();
            return true;
        });
        main = start();
        ASSERT_NE(main, nullptr);
        // One handler serves New and Copy alike. It reads typed at the moment the input box
        // appears, so typed must hold its answer before the button is clicked.
        onWindow<InputBox_Dialog>([this](InputBox_Dialog& box) {
            // The proposed text is read before setText below replaces it.
            proposals << box.txtInput->text();
            // isNull and not isEmpty: a null string means Cancel, while an empty or blank string
            // is still accepted and reaches the window as an answer.
            if (typed.isNull()) {
                box.reject();
                return;
            }
            box.txtInput->setText(typed);
            box.accept();
        });
        // An ASSERT inside open() leaves only open(), so the wrapper is needed to end the set-up
        // when the window did not appear.
        ASSERT_NO_FATAL_FAILURE(open());
    }
    void TearDown() override
    {
        // The hook's lambda holds this fixture's address. It must be taken out before the fixture
        // goes away, or a later request would call into a destroyed object.
        Shell::Testing::setHook(previousShell);
        RoadTest::TearDown();
    }

    // Options > "&Audit Reporting" (no reporting password is set).
    void open()
    {
        ASSERT_TRUE(use(main->menus->Options_MenuItem.value(1)));
        // The pointer is fetched anew at each opening, since closeWindow lets the earlier window
        // be destroyed.
        w = main->reportWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
    }
    void closeWindow()
    {
        w->Close_Button->click();
        // A deferred delete waits for the event loop, which a test does not return to here.
        // Sending the posted DeferredDelete events destroys the closed window now, so the next
        // line can check that the main window has let go of it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(main->reportWindow(), nullptr);
        // Without this, w would keep pointing at the destroyed window until open() sets it again.
        w = nullptr;
    }
    // Gives the names in the order of the box, so a comparison with a list checks the order as
    // well as the content.
    QStringList reportNames() const
    {
        QStringList names;
        for (int i = 0; i < w->Reports_ComboBox->count(); ++i)
            names << w->Reports_ComboBox->itemText(i);
        return names;
    }
    // The operator's choice of a report in the report box.
    void chooseReport(const QString& name)
    {
        const int index = w->Reports_ComboBox->findText(name);
        // findText gives -1 for a name that is not in the box; setting that index would clear the
        // choice instead of failing.
        ASSERT_GE(index, 0) << name.toStdString();
        w->Reports_ComboBox->setCurrentIndex(index);
        // QComboBox emits activated only when a user picks an entry, not from setCurrentIndex. It
        // is emitted by hand so that the window reacts as it does to the operator, even when the
        // index has not changed.
        Q_EMIT w->Reports_ComboBox->activated(index);
    }
    // New (or Copy) answered with the text typed (a null text cancels).
    void add(QPushButton* button, const QString& answer)
    {
        // Set before the click, because the input box opens and is answered while click() is still
        // running.
        typed = answer;
        // click() on a disabled button does nothing, so a test that expects "nothing is added"
        // would pass without having asked anything.
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }
    // Walks the rows from the top, so the numbers come in ascending order whatever the order of
    // selection.
    QList<int> selectedColumns() const
    {
        QList<int> rows;
        for (int i = 0; i < w->DetailColumn_ListBox->count(); ++i)
            if (w->DetailColumn_ListBox->item(i)->isSelected()) rows << i;
        return rows;
    }
    static Report_Collection& reports() { return RequireUserSettings().Reports(); }
    // Collects only the prompts shown as Exclamation. The mask keeps the part of the style that
    // tells Exclamation from Critical, so the buttons of a box do not matter; questions and
    // critical messages have to be looked up in boxes itself.
    QStringList warnings() const
    {
        QStringList texts;
        for (const MsgBoxRequest& r : boxes.requests())
            if ((r.style & 0x70) == MsgBoxStyle::Exclamation) texts << r.prompt;
        return texts;
    }

    Main_Form* main = nullptr;
    // Null between closeWindow and the next open; otherwise the window under test.
    ReportCriteria_Form* w = nullptr;
    // The answer for the next input box. It stays set after use, and null means Cancel.
    QString typed;
    // The text each input box held when it appeared, one entry per box, cancelled ones included.
    QStringList proposals;
    // Local paths of the files given to the desktop, in order. A test that puts its own hook in
    // place gets no entries here.
    QStringList opened;
    Shell::Hook previousShell;
};

// ---- The window as it opens ------------------------------------------------------------

TEST_F(ReportCriteriaWindow, OpensWithTheControlsAndTheDefaultReport)
{
    // Buttons are looked up by object name and not by member, so the table fixes the object names
    // too. The ampersand belongs to text(), where it marks the shortcut letter, and has to be
    // written in the expected caption.
    const struct
    {
        const char* name;
        const char* caption;
    } captions[] = {{"Save_Button", "&Save Report"},
                    {"Delete_Button", "Delete"},
                    {"New_Button", "New"},
                    {"Copy_Button", "Copy"},
                    {"Type_OptionButton_0", "Outstanding"},
                    {"Type_OptionButton_1", "In Progress"},
                    {"Type_OptionButton_2", "Completed"},
                    {"Type_OptionButton_3", "Deleted"},
                    {"Type_OptionButton_4", "Routed"},
                    {"Jobs_OptionButton", "Scanning/Import"},
                    {"Routes_OptionButton", "Routing"},
                    {"Display_OptionButton", "&Display Only"},
                    {"SaveToFolder_OptionButton", "&Save To Folder"},
                    {"Email_OptionButton", "&Email"},
                    {"Browse_Button", "..."},
                    {"Format_Option_0", "HTML"},
                    {"Format_Option_1", "CSV (with titles)"},
                    {"Format_Option_2", "CSV (without titles, summary)"},
                    {"RunReport_Button", "&Run Report"},
                    {"Close_Button", "&Close"}};
    for (const auto& c : captions) {
        auto* button = w->findChild<QAbstractButton*>(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), QString::fromLatin1(c.caption)) << c.name;
    }
    const struct
    {
        const char* name;
        const char* title;
    } frames[] = {{"Criteria_Frame", "Select Criteria"},
                  {"Type_Frame", "Work Type"},
                  {"DetailsReport_Frame", "Detail Report"},
                  {"Output_Frame", "Report Output"},
                  {"ReportFormat_Frame", "Report Format"}};
    for (const auto& f : frames) {
        auto* frame = w->findChild<QGroupBox*>(QString::fromLatin1(f.name));
        ASSERT_NE(frame, nullptr) << f.name;
        EXPECT_EQ(frame->title(), QString::fromLatin1(f.title)) << f.name;
    }
    for (const char* name : {"Reports_ComboBox", "Name_ComboBox", "From_DTPicker", "To_DTPicker",
                             "PC_TextBox", "User_TextBox", "DetailColumn_ListBox", "ReportFolder_TextBox"})
        EXPECT_NE(w->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    // The data folder is fresh, so the built-in definition is the only one, although nothing has
    // been saved yet.
    EXPECT_EQ(reportNames(), QStringList{QStringLiteral("_Default")});
    EXPECT_EQ(w->Reports_ComboBox->currentText(), QStringLiteral("_Default"));
    EXPECT_EQ(w->To_DTPicker->date(), QDate::currentDate());
    // Six days back and today make a week with both ends counted: a window opened on 7 March shows
    // 1 March to 7 March.
    EXPECT_EQ(w->From_DTPicker->date(), QDate::currentDate().addDays(-6));
    EXPECT_TRUE(w->Jobs_OptionButton->isChecked());
    EXPECT_EQ(w->TypeName_Label->text(), QStringLiteral("Job"));
    // The expected list is built from the settings themselves, with "(All)" in front, so it
    // follows whatever jobs a fresh start makes.
    QStringList jobNames{QStringLiteral("(All)")};
    jobNames << RequireUserSettings().Jobs().jobnames();
    QStringList shown;
    for (int i = 0; i < w->Name_ComboBox->count(); ++i)
        shown << w->Name_ComboBox->itemText(i);
    EXPECT_EQ(shown, jobNames);
    EXPECT_EQ(w->Name_ComboBox->currentIndex(), 0);
    // The default definition: Outstanding, HTML, Save To Folder in the Reports folder of
    // the data folder, every detail column.
    EXPECT_TRUE(w->Type_OptionButton[WorkReports::Outstanding]->isChecked());
    EXPECT_TRUE(w->Format_Option[WorkReports::Html]->isChecked());
    EXPECT_TRUE(w->SaveToFolder_OptionButton->isChecked());
    EXPECT_TRUE(w->ReportFolder_TextBox->isEnabled());
    EXPECT_EQ(w->ReportFolder_TextBox->text(),
              QDir(RequireUserSettings().ApplicationDataPath()).filePath(QStringLiteral("Reports")));
    // Rows 0 to 25 are the column indexes that a definition stores, so their number and order
    // matter to saved reports.
    ASSERT_EQ(w->DetailColumn_ListBox->count(), 26);
    EXPECT_EQ(w->DetailColumn_ListBox->item(0)->text(), QStringLiteral("Date Processed"));
    EXPECT_EQ(w->DetailColumn_ListBox->item(25)->text(), QStringLiteral("Date Created"));
    EXPECT_EQ(selectedColumns().size(), 26);
}

// ---- New, Copy and the names -----------------------------------------------------------

TEST_F(ReportCriteriaWindow, NewAndCopyProposeAndCleanTheName)
{
    // A typed name loses the characters a name cannot hold.
    ASSERT_NO_FATAL_FAILURE(add(w->New_Button, QStringLiteral("Week/ly:*")));
    EXPECT_EQ(proposals, QStringList{QString()}) << "New proposes nothing";
    EXPECT_EQ(reportNames(), (QStringList{QStringLiteral("_Default"), QStringLiteral("Weekly")}));
    EXPECT_EQ(w->Reports_ComboBox->currentText(), QStringLiteral("Weekly"));
    // Adding a report also makes it the last one chosen, which is what the next opening starts
    // from.
    EXPECT_EQ(RequireUserSettings().LastReportName(), QStringLiteral("Weekly"));
    // Takes the number 2, so that the copy of Weekly below has to propose 3.
    ASSERT_NO_FATAL_FAILURE(add(w->New_Button, QStringLiteral("Weekly 2")));

    // Weekly saved with its criteria, then copied: the next free number is proposed and
    // the copy has Weekly's criteria.
    ASSERT_NO_FATAL_FAILURE(chooseReport(QStringLiteral("Weekly")));
    // The New above left "Weekly 2" chosen. Weekly has to be chosen first, or these criteria would
    // be saved into the wrong definition.
    w->Type_OptionButton[WorkReports::Completed]->click();
    w->PC_TextBox->setText(QStringLiteral("DESK-1"));
    w->Save_Button->click();
    // Drops the two entries left by New, so that only Copy's proposal is compared.
    proposals.clear();
    ASSERT_NO_FATAL_FAILURE(add(w->Copy_Button, QStringLiteral("Weekly 3")));
    EXPECT_EQ(proposals, QStringList{QStringLiteral("Weekly 3")});
    EXPECT_EQ(w->Reports_ComboBox->currentText(), QStringLiteral("Weekly 3"));
    EXPECT_TRUE(w->Type_OptionButton[WorkReports::Completed]->isChecked());
    EXPECT_EQ(w->PC_TextBox->text(), QStringLiteral("DESK-1"));
    EXPECT_TRUE(reports().Contains(QStringLiteral("Weekly 3")));
    // No warning has come so far, so the one compared below can only come from the name in use.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();

    // A name in use in another letter case is refused; the job, PC and User boxes are left
    // at "(All)" and empty.
    w->User_TextBox->setText(QStringLiteral("anna"));
    ASSERT_NO_FATAL_FAILURE(add(w->New_Button, QStringLiteral("WEEKLY 2")));
    EXPECT_EQ(warnings(),
              QStringList{QStringLiteral("Report name WEEKLY 2 is already in use, try another name")});
    // Still "_Default", "Weekly", "Weekly 2" and "Weekly 3".
    EXPECT_EQ(reportNames().size(), 4);
    EXPECT_EQ(w->Reports_ComboBox->currentText(), QStringLiteral("Weekly 3"));
    EXPECT_EQ(w->Name_ComboBox->currentText(), QStringLiteral("(All)"));
    EXPECT_TRUE(w->PC_TextBox->text().isEmpty());
    EXPECT_TRUE(w->User_TextBox->text().isEmpty());

    // Cancelled, or answered with nothing: nothing is added.
    ASSERT_NO_FATAL_FAILURE(add(w->New_Button, QString()));
    ASSERT_NO_FATAL_FAILURE(add(w->New_Button, QStringLiteral("  ")));
    EXPECT_EQ(reportNames().size(), 4);
    // Still the one warning from the name in use: neither a cancelled nor a blank answer brings a
    // message.
    EXPECT_EQ(warnings().size(), 1);
    EXPECT_TRUE(w->New_Button->isEnabled() && w->Copy_Button->isEnabled() &&
                w->RunReport_Button->isEnabled() && w->Close_Button->isEnabled());
}

// ---- Delete ----------------------------------------------------------------------------

TEST_F(ReportCriteriaWindow, DefaultStaysAndDeletingTheFirstEntrySelectsTheNewFirst)
{
    w->Delete_Button->click();
    EXPECT_EQ(warnings(),
              QStringList{QStringLiteral("You are not allowed to delete the default entry from the list")});
    EXPECT_EQ(reportNames(), QStringList{QStringLiteral("_Default")});

    ASSERT_NO_FATAL_FAILURE(add(w->New_Button, QStringLiteral("Alpha")));
    ASSERT_NO_FATAL_FAILURE(add(w->New_Button, QStringLiteral("Beta")));
    // The window is closed while the stored list is rewritten and loaded again, so that reopening
    // fills the box from the new order.
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    // A names list that starts with Alpha.
    reports().SettingsStore()->SaveStringSetting(QStringLiteral("Reports"), QStringLiteral("ReportNames"),
                                                 true, QStringLiteral("Alpha;Beta;_Default"));
    // The reload is needed because the list was changed in the store, behind the collection's
    // back. "_Default" now stands last, which leaves the first place to an entry that may be
    // deleted.
    ASSERT_TRUE(reports().Load(true));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(reportNames(),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("_Default")}));
    ASSERT_NO_FATAL_FAILURE(chooseReport(QStringLiteral("Alpha")));

    // No keeps it.
    boxes.queueAnswer(MsgBoxResult::No);
    w->Delete_Button->click();
    EXPECT_EQ(boxes.prompts().last(), QStringLiteral("Are you sure you want to delete Report Alpha?"));
    // The second button, No, is the default one, so pressing Enter by habit keeps the report.
    EXPECT_EQ(boxes.requests().last().style & 0xF00, MsgBoxStyle::DefaultButton2);
    EXPECT_EQ(reportNames().size(), 3);

    boxes.queueAnswer(MsgBoxResult::Yes);
    w->Delete_Button->click();
    EXPECT_EQ(reportNames(), (QStringList{QStringLiteral("Beta"), QStringLiteral("_Default")}));
    // Alpha stood at index 0 and has no entry before it, so the choice falls on the entry that
    // moved up into its place.
    EXPECT_EQ(w->Reports_ComboBox->currentIndex(), 0);
    // The remembered name moves with the choice; otherwise the next opening would look for a
    // deleted report.
    EXPECT_EQ(RequireUserSettings().LastReportName(), QStringLiteral("Beta"));
    EXPECT_FALSE(reports().Contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(w->Delete_Button->isEnabled());

    // Any other entry: the one before it is chosen.
    ASSERT_NO_FATAL_FAILURE(add(w->New_Button, QStringLiteral("Gamma")));
    // New puts its entry at the end, after "_Default". Deleting Gamma at index 2 therefore chooses
    // index 1, which is "_Default" and not the first entry.
    ASSERT_EQ(reportNames(),
              (QStringList{QStringLiteral("Beta"), QStringLiteral("_Default"), QStringLiteral("Gamma")}));
    boxes.queueAnswer(MsgBoxResult::Yes);
    w->Delete_Button->click();
    EXPECT_EQ(reportNames(), (QStringList{QStringLiteral("Beta"), QStringLiteral("_Default")}));
    EXPECT_EQ(w->Reports_ComboBox->currentText(), QStringLiteral("_Default"));
    EXPECT_EQ(RequireUserSettings().LastReportName(), QStringLiteral("_Default"));
}

// ---- The report box's choice -----------------------------------------------------------

TEST_F(ReportCriteriaWindow, ReopeningRestoresTheLastReportChosen)
{
    // New leaves Monthly chosen, so the clicks that follow edit that definition. Each of them
    // departs from the default, which lets the later checks tell a loaded value from a default
    // one.
    ASSERT_NO_FATAL_FAILURE(add(w->New_Button, QStringLiteral("Monthly")));
    w->Type_OptionButton[WorkReports::Completed]->click();
    w->Format_Option[WorkReports::CsvWithTitles]->click();
    w->Display_OptionButton->click();
    w->Name_ComboBox->setCurrentIndex(w->Name_ComboBox->findText(QStringLiteral("Import Files")));
    w->PC_TextBox->setText(QStringLiteral("DESK-9"));
    // The apostrophe has to come back unchanged from the settings file.
    w->User_TextBox->setText(QStringLiteral("d'arcy"));
    // All 26 rows are selected to begin with, and setSelected only adds to the selection.
    w->DetailColumn_ListBox->clearSelection();
    for (int row : {0, 2, 3})
        w->DetailColumn_ListBox->item(row)->setSelected(true);
    w->Save_Button->click();
    // A plain pointer into a report that the collection holds. It is used again at the end of the
    // test, after the window has been closed, so it depends on the collection keeping the same
    // object.
    Report_Class* monthly = reports().Item(QStringLiteral("Monthly")).get();
    ASSERT_NE(monthly, nullptr);
    // The columns are stored as row numbers joined by commas.
    EXPECT_EQ(monthly->SelectedDetailColumns(), QStringLiteral("0,2,3"));
    EXPECT_EQ(monthly->SelectedJobOrRouteName(), QStringLiteral("Import Files"));
    EXPECT_EQ(monthly->SelectedOutputType(), WorkReports::DisplayOnly);

    // Another choice loads that definition; the window remembers the last one chosen.
    ASSERT_NO_FATAL_FAILURE(chooseReport(QStringLiteral("_Default")));
    EXPECT_TRUE(w->Type_OptionButton[WorkReports::Outstanding]->isChecked());
    EXPECT_EQ(selectedColumns().size(), 26);
    // Monthly is chosen again before closing. Had "_Default" stayed chosen, reopening would show
    // that one.
    ASSERT_NO_FATAL_FAILURE(chooseReport(QStringLiteral("Monthly")));
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(w->Reports_ComboBox->currentText(), QStringLiteral("Monthly"));
    EXPECT_TRUE(w->Type_OptionButton[WorkReports::Completed]->isChecked());
    EXPECT_TRUE(w->Format_Option[WorkReports::CsvWithTitles]->isChecked());
    EXPECT_TRUE(w->Display_OptionButton->isChecked());
    // Display Only needs no folder, so loading the definition has to switch the folder box as a
    // click on the option does.
    EXPECT_FALSE(w->ReportFolder_TextBox->isEnabled());
    EXPECT_EQ(w->Name_ComboBox->currentText(), QStringLiteral("Import Files"));
    EXPECT_EQ(w->PC_TextBox->text(), QStringLiteral("DESK-9"));
    EXPECT_EQ(w->User_TextBox->text(), QStringLiteral("d'arcy"));
    EXPECT_EQ(selectedColumns(), (QList<int>{0, 2, 3}));

    // A definition stored with no detail column and no detail wanted loads with none.
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    // Changed in the definition directly while no window is open, then saved, so the reopened
    // window has only the stored definition to go by.
    monthly->setSelectedDetailColumns(QString());
    monthly->setSelectedDetails(false);
    ASSERT_TRUE(monthly->Save());
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(selectedColumns().isEmpty());
}

// ---- The criteria options --------------------------------------------------------------

TEST_F(ReportCriteriaWindow, WorkTypesSwitchRoutingAndTheDetailList)
{
    // Completed offers both the Routing choice and the detail columns, which makes it the starting
    // point for seeing them switched off.
    w->Type_OptionButton[WorkReports::Completed]->click();
    EXPECT_TRUE(w->Routes_OptionButton->isEnabled());
    EXPECT_TRUE(w->DetailColumn_ListBox->isEnabled());
    EXPECT_TRUE(w->DetailsReport_Frame->isEnabled());
    w->Routes_OptionButton->click();
    EXPECT_EQ(w->TypeName_Label->text(), QStringLiteral("Route"));
    EXPECT_EQ(w->Name_ComboBox->itemText(0), QStringLiteral("(All)"));
    // One more than the routes, for the "(All)" entry in front.
    EXPECT_EQ(w->Name_ComboBox->count(), 1 + RequireUserSettings().Routes().names().size());

    // In Progress has no Routing choice. Routing was chosen, so it is cleared as well as disabled,
    // and Scanning/Import is not chosen in its place.
    w->Type_OptionButton[WorkReports::InProgress]->click();
    EXPECT_FALSE(w->Routes_OptionButton->isChecked());
    EXPECT_FALSE(w->Jobs_OptionButton->isChecked()) << "neither Scanning/Import nor Routing is chosen";
    EXPECT_FALSE(w->Routes_OptionButton->isEnabled());
    EXPECT_FALSE(w->DetailColumn_ListBox->isEnabled());
    EXPECT_FALSE(w->SelectColumns_Label->isEnabled());

    // Choosing Scanning/Import again turns the label back and fills the name box with jobs instead
    // of routes.
    w->Jobs_OptionButton->click();
    EXPECT_EQ(w->TypeName_Label->text(), QStringLiteral("Job"));
    EXPECT_EQ(w->Name_ComboBox->count(), 1 + RequireUserSettings().Jobs().jobnames().size());

    // Each pass ends on Save To Folder, so the second option is also tried from the state in which
    // the folder controls are enabled.
    for (QRadioButton* option : {w->Email_OptionButton, w->Display_OptionButton}) {
        option->click();
        EXPECT_FALSE(w->ReportFolder_TextBox->isEnabled());
        EXPECT_FALSE(w->Browse_Button->isEnabled());
        w->SaveToFolder_OptionButton->click();
        EXPECT_TRUE(w->ReportFolder_TextBox->isEnabled());
        EXPECT_TRUE(w->Browse_Button->isEnabled());
    }
}

TEST_F(ReportCriteriaWindow, BrowseChoosesTheReportFolder)
{
    const QString chosen = picked.file(QStringLiteral("monthly reports"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    // The box starts with another folder than the one to be chosen, so the check on dialogFolder
    // shows that the dialog opened at the box's folder.
    w->ReportFolder_TextBox->setText(picked.path());
    files = {chosen};
    w->Browse_Button->click();
    // cleanPath evens out separators and a closing slash, which may differ between the dialog and
    // the test.
    EXPECT_EQ(QDir::cleanPath(w->ReportFolder_TextBox->text()), QDir::cleanPath(chosen));
    EXPECT_EQ(QDir::cleanPath(dialogFolder), QDir::cleanPath(picked.path()));

    // Cancelled: the box keeps its folder.
    w->ReportFolder_TextBox->setText(picked.path());
    // The one answer in files was used by the first click, so this dialog ends without a choice.
    w->Browse_Button->click();
    EXPECT_EQ(w->ReportFolder_TextBox->text(), picked.path());
}

// ---- Running -----------------------------------------------------------------------------

TEST_F(ReportCriteriaWindow, SaveToFolderAsksBeforeCreatingAMissingFolder)
{
    w->Type_OptionButton[WorkReports::InProgress]->click();
    w->Jobs_OptionButton->click();
    // Two levels are missing, "new" and "reports", so the run has to make the parent folder too.
    const QString folder = picked.file(QStringLiteral("new/reports"));
    // The blanks around the path must not reach the question, the folder's name or the file's
    // path.
    w->ReportFolder_TextBox->setText(QStringLiteral("  ") + folder + QStringLiteral(" "));
    const QString question = QStringLiteral("Folder '") + folder +
                             QStringLiteral("' does not exist. Continue and create the folder?");

    boxes.queueAnswer(MsgBoxResult::Cancel);
    w->RunReport_Button->click();
    // Cancel ends the run at the question: no folder is made and nothing is opened.
    EXPECT_EQ(boxes.prompts(), QStringList{question});
    EXPECT_EQ(boxes.requests().last().style & 0xF, MsgBoxStyle::OKCancel);
    EXPECT_EQ(w->ReportFolder_TextBox->text(), folder) << "the box is trimmed";
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(opened.isEmpty());

    boxes.queueAnswer(MsgBoxResult::OK);
    w->RunReport_Button->click();
    // The folder is still missing after the cancelled run, so the same question comes a second
    // time.
    EXPECT_EQ(boxes.prompts(), (QStringList{question, question}));
    ASSERT_TRUE(QFileInfo(folder).isDir());
    // The file's name holds the time of the run, so it is found by pattern. Exactly one file shows
    // that the cancelled run wrote none.
    const QStringList written = QDir(folder).entryList({QStringLiteral("report_*.html")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(opened, QStringList{QDir(folder).filePath(written[0])});
    EXPECT_TRUE(written[0].startsWith(QStringLiteral("report_") + RequireSettings().ComputerName() + u'_'))
        << written[0].toStdString();
    EXPECT_TRUE(TempFolder::read(opened[0]).contains("Velmora - Work In Progress Report"));

    // Display Only writes the same temporary file every time and opens it.
    w->Display_OptionButton->click();
    w->RunReport_Button->click();
    w->RunReport_Button->click();
    const QString display = QDir(QDir::tempPath()).filePath(QStringLiteral("report.html"));
    // mid(1) leaves out the report saved to the folder; both display runs give the same path.
    EXPECT_EQ(opened.mid(1), (QStringList{display, display}));
    // Still the two folder questions: Display Only does not ask about a folder.
    EXPECT_EQ(boxes.prompts().size(), 2);

    // A folder that cannot be made (a file stands where a parent folder should be) stops
    // the run with the reason.
    w->SaveToFolder_OptionButton->click();
    // A plain file as the parent makes the creation fail for any user, which missing permissions
    // would not do for an administrator.
    const QString blocked = picked.write(QStringLiteral("plain-file"), "not a folder");
    const QString impossible = blocked + QStringLiteral("/reports");
    w->ReportFolder_TextBox->setText(impossible);
    boxes.queueAnswer(MsgBoxResult::OK);
    w->RunReport_Button->click();
    // The first two requests are the earlier questions. What remains is the question for this
    // folder, answered OK, and then the failure.
    const QList<MsgBoxRequest> last = boxes.requests().mid(2);
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[1].prompt, QStringLiteral("Failed to create directory '") + impossible + u'\'');
    EXPECT_EQ(last[1].style & 0x70, MsgBoxStyle::Critical);
    // One report from the folder run and two from Display Only.
    EXPECT_EQ(opened.size(), 3) << "nothing more is opened";
}

// A desktop with no program for the report's type: the report stays in its folder and
// the operator is told where it is and why it did not open.
TEST_F(ReportCriteriaWindow, AReportTheDesktopCannotOpenSaysWhereItIs)
{
    // Replaces the hook from SetUp, so opened stays empty in this test. previousShell still holds
    // the hook from before the fixture, and TearDown puts that one back.
    Shell::Testing::setHook([](const Shell::Request&) { return false; });
    w->Type_OptionButton[WorkReports::Outstanding]->click();
    w->SaveToFolder_OptionButton->click();
    const QString folder = picked.file(QStringLiteral("kept"));
    // The folder exists, so no question about creating it comes first.
    ASSERT_TRUE(QDir().mkpath(folder));
    w->ReportFolder_TextBox->setText(folder);
    w->RunReport_Button->click();
    const QStringList written = QDir(folder).entryList({QStringLiteral("report_*.html")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    ASSERT_EQ(warnings().size(), 1);
    // Only the start is compared, since the reason that follows depends on the desktop.
    EXPECT_TRUE(warnings()[0].startsWith(QStringLiteral("The report was written to ") +
                                         QDir(folder).filePath(written[0]) +
                                         QStringLiteral(" but could not be opened")))
        << warnings()[0].toStdString();
}

// A report file that cannot be written (a folder stands where Display Only writes its CSV)
// is reported with the reason, and nothing is opened.
TEST_F(ReportCriteriaWindow, AReportThatCannotBeWrittenSaysSo)
{
    const QString display = QDir(QDir::tempPath()).filePath(QStringLiteral("report.csv"));
    // A report.csv left by an earlier run would keep mkpath from making a folder of that name.
    if (QFileInfo(display).isFile()) QFile::remove(display);
    // The folder is given something inside, because an empty folder might be removed or replaced
    // by the writer on some systems.
    ASSERT_TRUE(QDir().mkpath(QDir(display).filePath(QStringLiteral("blocker"))));
    w->Type_OptionButton[WorkReports::InProgress]->click();
    w->Display_OptionButton->click();
    w->Format_Option[WorkReports::CsvWithTitles]->click();
    w->RunReport_Button->click();
    // Removed before the checks, so that a failing ASSERT does not leave a folder that blocks
    // later CSV reports.
    QDir(display).removeRecursively();
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].startsWith(QStringLiteral("The report could not be written: ")))
        << warnings()[0].toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ReportCriteriaWindow, AReportTheDatabaseCannotGiveSaysSoAndWritesNothing)
{
    {
        // The inner block closes this connection before the report runs, so it cannot hold the
        // database while the window opens its own.
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        ASSERT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        // The database still opens but the Completed statement fails, which is a different message
        // from that of a database that cannot be opened.
        ASSERT_TRUE(c.execute(QStringLiteral("drop table Completed_Work"))) << c.lastError().toStdString();
    }
    w->Type_OptionButton[WorkReports::Completed]->click();
    w->Display_OptionButton->click();
    w->RunReport_Button->click();
    EXPECT_EQ(warnings(),
              QStringList{QStringLiteral("The report could not be run. The reason is in the log.")});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(QStringLiteral("report.html"))));
    // The button must come back after a failed run, or the operator could not try again without
    // reopening the window.
    EXPECT_TRUE(w->RunReport_Button->isEnabled());
}

TEST_F(ReportCriteriaWindow, AnAuditDatabaseThatCannotBeOpenedIsReported)
{
    // The audit folder names a file, so no database can be opened there.
    RequireUserSettings().setAuditDirectory(picked.write(QStringLiteral("plain-file"), "not a folder"));
    w->Type_OptionButton[WorkReports::Deleted]->click();
    w->Display_OptionButton->click();
    w->RunReport_Button->click();
    // One box only: a failed opening is not followed by the general message that the report could
    // not be run.
    ASSERT_EQ(boxes.requests().size(), 1) << boxes.prompts().join(u'|').toStdString();
    const MsgBoxRequest& shown = boxes.requests()[0];
    const QString start = QStringLiteral("Failed to Open Audit Database. Make sure the database is "
                                         "initialised (use the Admin->Options form)\r\n");
    EXPECT_TRUE(shown.prompt.startsWith(start)) << shown.prompt.toStdString();
    // The reason's wording depends on the database driver, so only its presence is checked.
    EXPECT_FALSE(shown.prompt.mid(start.size()).trimmed().isEmpty()) << "the connection's reason follows";
    EXPECT_EQ(shown.style & 0x70, MsgBoxStyle::Critical);
    EXPECT_EQ(shown.title, QStringLiteral("Velmora"));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
