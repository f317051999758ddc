// The job-button panel: buttons filled from the user settings, paging, the layout for the
// window's size, the timer that brings the panel back, a press that makes the button's
// job current and runs it, and the "BUTTON n" start.

#include "mainwindow/Main_FormJobButtonRules.h"
#include "mainwindow/Main_FormMenus.h"
#include "settings/JobsSettings_Collection.h"
#include "support/MainFormTestBase.h"
#include "support/SmallFileSystem.h"
#include "support/StateWait.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace JBR = Main_FormJobButtonRules;

// ---- Rules ------------------------------------------------------------------------------

TEST(JobButtonsRules, CaptionsNumberButtonsAndGiveBackTheJob)
{
    // The number is padded out by a leading space and followed by a point and two spaces, and
    // JobNameFromCaption relies on that separator to find the name again. A change to the caption
    // format has to be made in both directions.
    EXPECT_EQ(JBR::ButtonCaption(JBR::ButtonNumber(1, 0), QStringLiteral("Scan")),
              QStringLiteral(" 1.  Scan"));
    // Pages hold 14 buttons and are numbered from 1, so slot 13 of page 3 gives (3 - 1) * 14 + 13
    // + 1 = 42.
    EXPECT_EQ(JBR::ButtonNumber(3, 13), 42);
    EXPECT_EQ(JBR::ButtonNumber(0, 4), 5); // the menu page numbers its pages
    // The global index counts from 0 and is one less than the number on the button: page 2, slot 0
    // is button 15 but index 14. The same index picks the name out of JobButtonNames, where
    // "Import" stands at 14.
    EXPECT_EQ(JBR::GlobalButtonIndex(2, 0), 14);
    const struct
    {
        const char* caption;
        const char* job;
    } cases[] = {{" 1.  Scan", "Scan"},
                 {" 15.  Invoices.  2024 ", "Invoices.  2024"}, // only the first ".  " separates
                 {" 3.  ", ""},
                 {"", ""},
                 {"no number", ""}};
    // The name is what follows the first separator, trimmed at the ends, so the space after "2024"
    // is lost. An empty caption, or one without the separator, gives an empty name and not an
    // error.
    for (const auto& c : cases)
        EXPECT_EQ(JBR::JobNameFromCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.job))
            << c.caption;
    // A page's button on the menu shows the page's two group captions joined by a dash. A second
    // caption of blanks counts as empty and takes the dash away with it.
    EXPECT_EQ(JBR::MenuButtonText(QStringLiteral("Front"), QStringLiteral("Back")),
              QStringLiteral("Front - Back"));
    EXPECT_EQ(JBR::MenuButtonText(QStringLiteral("Front"), QStringLiteral("  ")), QStringLiteral("Front"));
}

// Page 0 is the menu page and takes part in the cycle only when the menu is in use. From page 14,
// Next gives 1 without the menu and 0 with it; Previous from page 1 gives 14 or 0 in the same way.
TEST(JobButtonsRules, PagingWrapsAtBothEnds)
{
    const struct
    {
        int page;
        bool menuPage;
        int next, previous;
    } cases[] = {{1, false, 2, 14}, {14, false, 1, 13}, {14, true, 0, 13},
                 {0, true, 1, 14},  {1, true, 2, 0},    {7, false, 8, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(JBR::NextPage(c.page, c.menuPage), c.next) << c.page << " menu " << c.menuPage;
        EXPECT_EQ(JBR::PreviousPage(c.page, c.menuPage), c.previous) << c.page << " menu " << c.menuPage;
    }
}

// FocusButton gets the button pressed last, which buttons hold a job, and whether to move on. A
// run is a group of neighbouring buttons with jobs. With jobs on 2, 3, 4 and 9, a press on 4 finds
// button 5 empty and walks back through 3 to 2, and does not jump ahead to 9.
TEST(JobButtonsRules, FocusMovesOnOrBackToTheStartOfTheRun)
{
    // Jobs on buttons 2, 3, 4 and 9.
    std::array<bool, 14> enabled{};
    for (int i : {2, 3, 4, 9})
        enabled[static_cast<size_t>(i)] = true;
    const struct
    {
        int k;
        bool moveNext;
        int focus, stored;
    } cases[] = {
        {-1, true, 2, -1},                  // none pressed: the first job
        {3, false, 3, 3},  {3, true, 4, 4}, // on to the next job
        {4, true, 2, 2},                    // the last of a run: back to its first
        {9, true, 9, 9},                    // a run of one
        {13, true, 2, 13},                  // from the last button: the first job
        {0, false, 2, 0},                   // an empty button gives the first job
    };
    for (const auto& c : cases) {
        // The stored index goes in as the pressed button and is rewritten only when the focus
        // moves within a run. For button 0, which is empty, the focus falls on 2 while the stored
        // index stays 0.
        int32_t stored = c.k;
        EXPECT_EQ(JBR::FocusButton(c.k, enabled, c.moveNext, &stored), c.focus) << c.k << " " << c.moveNext;
        EXPECT_EQ(stored, c.stored) << c.k << " " << c.moveNext;
    }
    // With no job on the page there is nothing to focus, and the answer is -1. The pointer for the
    // stored index may be null.
    EXPECT_EQ(JBR::FocusButton(3, std::array<bool, 14>{}, false, nullptr), -1);
}

// This is the reverse of ButtonNumber. For 15, (15 - 1) / 14 + 1 gives page 2 and (15 - 1) % 14
// gives slot 0. The highest number is 14 pages * 14 buttons = 196; 0, negative numbers and 197 are
// refused.
TEST(JobButtonsRules, ButtonNumberOfTheStartGivesPageAndPosition)
{
    const struct
    {
        int number;
        bool valid;
        int page, slot;
    } cases[] = {{1, true, 1, 0},  {14, true, 1, 13},  {15, true, 2, 0}, {196, true, 14, 13},
                 {0, false, 0, 0}, {197, false, 0, 0}, {-3, false, 0, 0}};
    for (const auto& c : cases) {
        int32_t page = 0, slot = 0;
        ASSERT_EQ(JBR::PlaceOfButtonNumber(c.number, &page, &slot), c.valid) << c.number;
        // For a refused number just the return value counts; page and slot are not looked at.
        if (!c.valid) continue;
        EXPECT_EQ(page, c.page) << c.number;
        EXPECT_EQ(slot, c.slot) << c.number;
    }
}

// The actions are tried in a fixed order: scanning, file import, folder import, commit. The first
// one enabled wins, even if it cannot be carried out: a job set to scan with scanner "NONE", in
// either case of letters, gives ScannerMissing and does not fall through to its enabled file
// import.
TEST(JobButtonsRules, FirstEnabledActionOfAJob)
{
    using A = JBR::JobAction;
    // Builds one row's inputs. ScannerChanged is left at its default, which is why the rows expect
    // no detection first; the cases after the loop set it by hand.
    auto job = [](bool scan, const char* scanner, bool adf, bool nmfd, int pages, bool file, bool folder,
                  bool commit) {
        JBR::JobActionInputs in;
        in.EnableScannerProcessing = scan;
        in.Scanner = QString::fromUtf8(scanner);
        in.UseADF = adf;
        in.UseNMFD = nmfd;
        in.PagesToScan = pages;
        in.EnableImportFileProcessing = file;
        in.EnableInputQueuePolling = folder;
        in.OutputCommitDocument = commit;
        return in;
    };
    const struct
    {
        JBR::JobActionInputs in;
        A action;
        int pages;
    } cases[] = {
        {job(true, "test:0", false, false, 10, true, false, false), A::Scan, 1}, // flatbed: one page
        {job(true, "test:0", true, false, 10, true, false, false), A::Scan, 10},
        {job(true, "test:0", false, true, 0, false, false, false), A::Scan, 1}, // at least one page
        {job(true, "NONE", true, false, 10, true, false, false), A::ScannerMissing, 0},
        {job(true, "none", true, false, 10, true, false, false), A::ScannerMissing, 0},
        {job(false, "NONE", false, false, 10, true, true, true), A::FileImport, 0},
        {job(false, "NONE", false, false, 10, false, true, true), A::FolderImport, 0},
        {job(false, "NONE", false, false, 10, false, false, true), A::Commit, 0},
        {job(false, "test:0", false, false, 10, false, false, false), A::None, 0},
    };
    int row = 0;
    for (const auto& c : cases) {
        // The page count has a meaning for Scan alone and is 0 for the other actions. PagesToScan
        // is used with UseADF; the flatbed row with 10 pages still scans 1, and a setting of 0 is
        // raised to 1.
        const JBR::JobActionChoice choice = JBR::ChooseJobAction(c.in);
        EXPECT_EQ(choice.action, c.action) << "row " << row;
        EXPECT_EQ(choice.pages, c.pages) << "row " << row;
        EXPECT_FALSE(choice.detectScannerFirst) << "row " << row;
        ++row;
    }
    // A changed scanner is read again first, unless the job uses the feeder.
    JBR::JobActionInputs changed = job(true, "test:0", false, false, 10, false, false, false);
    changed.ScannerChanged = true;
    EXPECT_TRUE(JBR::ChooseJobAction(changed).detectScannerFirst);
    // UseNMFD does not count as the feeder here, so the scanner is still read again; UseADF is
    // what turns the detection off.
    changed.UseNMFD = true;
    EXPECT_TRUE(JBR::ChooseJobAction(changed).detectScannerFirst);
    changed.UseADF = true;
    EXPECT_FALSE(JBR::ChooseJobAction(changed).detectScannerFirst);
    changed.Scanner = QStringLiteral("NONE");
    EXPECT_FALSE(JBR::ChooseJobAction(changed).detectScannerFirst);
}

// The number restarts when a stored date prefix exists and differs from today's. An empty prefix
// is no earlier day, so it leaves the number alone, and so does the action "DELETE".
TEST(JobButtonsRules, NewDayRestartsTheNumberUnlessDeleting)
{
    const QString today = QStringLiteral("20261213_");
    EXPECT_TRUE(JBR::DateBaseRestartsNumber(QStringLiteral("20261212_"), today, QString()));
    EXPECT_FALSE(JBR::DateBaseRestartsNumber(QStringLiteral("20261212_"), today, QStringLiteral("DELETE")));
    EXPECT_FALSE(JBR::DateBaseRestartsNumber(today, today, QString()));
    EXPECT_FALSE(JBR::DateBaseRestartsNumber(QString(), today, QString()));
}

TEST(JobButtonsRules, SpareHeightGoesToTheLogoOrElseTheGroupCaptions)
{
    std::array<QRect, 14> buttons;
    // Buttons run down the columns: 0 to 6 on the left, 7 to 13 on the right. Button 8 is column 8
    // / 7 = 1, row 8 % 7 = 1, so its corner is at (370, 150).
    for (int i = 0; i < 14; ++i)
        buttons[static_cast<size_t>(i)] = QRect(10 + (i / 7) * 360, 100 + (i % 7) * 50, 340, 40);
    const JBR::PanelDesign d = JBR::RecordDesign(buttons, QSize(100, 25));
    // RecordDesign measures the gaps from the buttons: rows are 50 apart and 40 high, which leaves
    // 10, and the right column starts at 370 where the left one ends at 350, which leaves 20.
    EXPECT_EQ(d.verticalGap, 10);
    EXPECT_EQ(d.horizontalGap, 20);
    // The natural height is 280 for seven rows, 90 for nine gaps, 25 for the close button and 16
    // more, 411 in all. LayOut compares the frame with this height to find the spare room.
    EXPECT_EQ(d.naturalHeight, 7 * 40 + 9 * 10 + 25 + 16);
    EXPECT_EQ(d.naturalWidth, 2 * 340 + 3 * 20);
    // The close button ends flush with the right column and sits one gap below the last row: x is
    // 710 - 100 = 610 and y is 400 + 40 + 10 = 450.
    EXPECT_EQ(d.closePosition, QPoint(370 + 340 - 100, 100 + 6 * 50 + 40 + 10));
    const struct
    {
        int frameHeight;
        bool logoLoaded;
        bool logo, groups;
    } cases[] = {{100, true, false, false}, // smaller than natural: neither
                 {d.naturalHeight + 30, true, false, false},
                 {d.naturalHeight + 300, false, false, true}, // tall, no logo picture: captions
                 {d.naturalHeight + 300, true, true, false}};
    // The logo and the group captions compete for the same spare height. At 441 there are just 30
    // to spare and neither is shown; at 711 the logo takes the room if its picture is loaded,
    // otherwise the captions do.
    for (const auto& c : cases) {
        const JBR::PanelLayout l = JBR::LayOut(d, c.frameHeight, 1000, c.logoLoaded, 80, 25, 8);
        EXPECT_EQ(l.showLogo, c.logo) << c.frameHeight;
        EXPECT_EQ(l.showGroups, c.groups) << c.frameHeight;
    }
    // A wide window: both columns centred in their halves, equally wide, rows kept.
    const JBR::PanelLayout l = JBR::LayOut(d, d.naturalHeight, 1480, false, 0, 25, 8);
    // The last argument, 8, is taken off the window's width: 1480 - 8 = 1472. Buttons grow in
    // proportion to the natural width of 740, so 340 * 1472 / 740 gives 676 in whole numbers, and
    // the middle between the columns is at 736.
    EXPECT_EQ(l.buttons[0].width(), 340 * 1472 / 740);
    EXPECT_LT(l.buttons[0].right(), 1472 / 2);
    EXPECT_GT(l.buttons[7].left(), 1472 / 2);
    // The frame has exactly its natural height, so the rows keep their designed distance of 50;
    // the extra width does not stretch them.
    EXPECT_EQ(l.buttons[8].top() - l.buttons[7].top(), 50);
    // The right edge is worked out as left plus width because QRect::right() is one less than
    // that.
    EXPECT_EQ(l.closePosition.x() + 100, l.buttons[13].left() + l.buttons[13].width());
}

// ---- The panel on the main window ---------------------------------------------------------

namespace {
// Jobs: "Scan" (no scanner), "Letters" (the feeder, 10 pages), "Import" (file import
// only), "Flatbed" (one page). Buttons 1, 3 and 15 hold jobs; button 4 names a deleted job.
// Letters asks for its output settings first, which these tests cancel, so its session
// stops before it reaches a scanner.
const QByteArray kJobSections = "[Settings_Scan]\r\nScanner=NONE\r\nEnableScannerProcessing=True\r\n"
                                "[Settings_Letters]\r\nScanner=test:0\r\nUseADF=True\r\nPagesToScan=10\r\n"
                                "PromptForJobOutputSettings=True\r\n"
                                "[Settings_Import]\r\nEnableScannerProcessing=False\r\n"
                                "EnableImportFileProcessing=True\r\n"
                                "[Settings_Flatbed]\r\nScanner=test:0\r\n";

// A fixture that writes a settings file, loads it and builds the main window on it, so that a test
// presses the real buttons and then looks at the widgets, the settings in memory and the file.
// Tests call loadPanel first, then usually waitForPanel, since the panel appears through a timer
// and not when the window is made. Settings changed between the two calls are there to be seen
// when the timer fills the page.
class JobButtonsPanel : public MainFormTestBase
{
protected:
    // Loads settings with the job-button keys (and extra [Settings] keys) and makes the
    // window again; a command line is parsed before the window is made.
    void loadPanel(const QByteArray& extraKeys, const QString& commandLine = QString())
    {
        // The order matters: the window goes first because it works on the settings, then the
        // installed pointer is cleared, and after that the object it pointed to is destroyed. One
        // test calls loadPanel several times, so this has to work with an earlier window still
        // there.
        form.reset();
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        QDir().mkpath(cacheFolder());
        // The extra text follows the [Settings] keys, so a plain key lands in [Settings]. A test
        // may also open sections of its own there; [Settings_Letters] then stands in the file
        // twice, and the extra keys do not repeat one that kJobSections sets.
        tmp.write(QStringLiteral("Velmora.cfg"),
                  "[Settings]\r\nAppDataPath=\"" + data.path().toUtf8() +
                      "\"\r\nSettingNames=\"Scan;Letters;Import;Flatbed\"\r\nLastSettingName=\"Scan\"\r\n"
                      "UseJobButtonInterface=True\r\n"
                      "JobButtonNames=\"Letters;;Scan;Removed;;;;;;;;;;;Import\"\r\n"
                      "JobButtonGroupName0=\"Front desk\"\r\nJobButtonGroupName1=\"Post\"\r\n"
                      "JobButtonGroupName2=\"Imports\"\r\n" +
                      extraKeys + "\r\n" + kJobSections);
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
        // The jobs' input and output folders exist.
        for (const auto& job : RequireUserSettings().Jobs().items()) {
            // A press on a job whose input folder is missing asks whether to create it and, when
            // refused, runs nothing. Making the folders here keeps that question out of the tests
            // that are about something else.
            QDir().mkpath(job->DefInputDirectory());
            QDir().mkpath(job->DefOutputDirectory());
        }
        if (!commandLine.isEmpty()) EXPECT_TRUE(root->ParseCommandLine(commandLine)) << commandLine.toStdString();
        form = std::make_unique<Main_Form>();
    }
    // Runs the event loop until the timer has fired and the panel is shown.
    bool waitForPanel()
    {
        // qWaitFor runs the event loop, without which the timer could not fire. isVisibleTo asks
        // whether the frame would be seen if the window were shown; isVisible would be false in
        // the many tests that never show the window.
        return QTest::qWaitFor([this] { return form->JobButtons_Frame->isVisibleTo(form.get()); },
                               kStateWaitMs);
    }
    QStringList captions() const
    {
        QStringList list;
        for (QPushButton* b : form->Job_Button)
            list << b->text();
        return list;
    }
    int enabledCount() const
    {
        int n = 0;
        for (QPushButton* b : form->Job_Button)
            n += b->isEnabled() ? 1 : 0;
        return n;
    }
    // The stored value of a [Settings] key in the settings file.
    QString storedKey(const QString& key) const
    {
        // The file is read directly and not through the settings objects, so a match proves that
        // the value reached the disk. A file that cannot be opened gives a text of its own, which
        // cannot be mistaken for a missing key.
        QFile file(tmp.file(QStringLiteral("Velmora.cfg")));
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<no file>");
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            // The first line with the key wins, whatever section it is in. Comparing with the
            // equals sign keeps a longer key with the same beginning from matching, and the quotes
            // are dropped so that quoted and plain values compare alike.
            if (text.startsWith(key + u'=', Qt::CaseInsensitive))
                return text.mid(key.size() + 1).remove(u'"');
        }
        return QString();
    }
};
} // namespace

TEST_F(JobButtonsPanel, TimerShowsTheFirstPageFilledFromTheSettings)
{
    loadPanel(QByteArray());
    // The timer shows the panel (on a slow machine it may have fired while the window was made).
    ASSERT_TRUE(form->JobButton_Timer->isActive() || form->JobButtons_Frame->isVisibleTo(form.get()));
    ASSERT_TRUE(waitForPanel());
    // The timer has done its work once the panel is up and stops; it is started again when a job
    // ends without a document.
    EXPECT_FALSE(form->JobButton_Timer->isActive());
    EXPECT_EQ(form->Job_Page_Number_Label->text(), QStringLiteral("1"));
    const QStringList c = captions();
    EXPECT_EQ(c[0], QStringLiteral(" 1.  Letters"));
    EXPECT_EQ(c[1], QString());
    EXPECT_EQ(c[2], QStringLiteral(" 3.  Scan"));
    EXPECT_EQ(c[3], QString()) << "a deleted job leaves its button empty";
    // Page 1 has three names in the settings, but "Removed" is not among the jobs, so just Letters
    // and Scan can be pressed.
    EXPECT_EQ(enabledCount(), 2);
    EXPECT_FALSE(form->Job_Button[3]->isEnabled());
    // Each page has two group captions, one per column: indexes 0 and 1 belong to page 1, and
    // index 2 is the first caption of page 2.
    EXPECT_EQ(form->JobGroup_TextBox[0]->text(), QStringLiteral("Front desk"));
    EXPECT_EQ(form->JobGroup_TextBox[1]->text(), QStringLiteral("Post"));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - Viewer")));
    // The Admin menu is locked while the panel is up and comes back when a job is pressed or the
    // panel is closed.
    EXPECT_FALSE(form->menus->mnuAdmin->menuAction()->isEnabled());

    // Next: page 2 numbers its buttons on from 15; previous from page 1 wraps to 14.
    form->Next_Job_Page_Button->click();
    EXPECT_EQ(form->Job_Page_Number_Label->text(), QStringLiteral("2"));
    EXPECT_EQ(captions()[0], QStringLiteral(" 15.  Import"));
    EXPECT_EQ(enabledCount(), 1);
    EXPECT_EQ(form->JobGroup_TextBox[0]->text(), QStringLiteral("Imports"));
    // Two presses are needed from page 2: the first gives page 1, the second wraps round to 14.
    form->Prev_Job_Page_Button->click();
    form->Prev_Job_Page_Button->click();
    EXPECT_EQ(form->Job_Page_Number_Label->text(), QStringLiteral("14"));
    EXPECT_EQ(enabledCount(), 0);
}

TEST_F(JobButtonsPanel, TimerLeavesTheDocumentShownAndTheInterfaceOffAlone)
{
    loadPanel(QByteArray());
    // The interface switched off (as the options window does) before the window is made.
    RequireUserSettings().setUseJobButtonInterface(false);
    // loadPanel made its window with the interface on, so a new one is made to see what a window
    // does when it starts with the interface off.
    form = std::make_unique<Main_Form>();
    EXPECT_FALSE(form->JobButton_Timer->isActive());
    // Calling the handler directly avoids waiting for the interval and shows that the handler
    // checks the setting itself, and not just the code that starts the timer.
    form->JobButton_Timer_Timer();
    EXPECT_FALSE(form->JobButtons_Frame->isVisibleTo(form.get()));

    // With a document shown the timer does not bring the panel.
    RequireUserSettings().setUseJobButtonInterface(true);
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    // The timer is started by hand so that the next check means something: the handler has to stop
    // it even when it decides not to show the panel.
    form->JobButton_Timer->start();
    form->JobButton_Timer_Timer();
    EXPECT_FALSE(form->JobButton_Timer->isActive());
    EXPECT_FALSE(form->JobButtons_Frame->isVisibleTo(form.get()));
}

TEST_F(JobButtonsPanel, MenuPageOpensPagesAndCloseReturnsToIt)
{
    loadPanel(QByteArrayLiteral("UseJobButtonMenuPage=True"));
    ASSERT_TRUE(waitForPanel());
    // Page 0 is the menu. Its buttons stand for pages and not jobs, with captions built from the
    // group names; page 2 has one group name, so its button reads "Imports" without a dash.
    EXPECT_EQ(form->Job_Page_Number_Label->text(), QStringLiteral("0"));
    EXPECT_EQ(form->JobGroup_TextBox[0]->text(), QStringLiteral("Main Job Menu"));
    EXPECT_EQ(captions()[0], QStringLiteral(" 1.  Front desk - Post"));
    EXPECT_EQ(captions()[1], QStringLiteral(" 2.  Imports"));
    EXPECT_FALSE(form->AssignButtons_Button->isEnabled());
    // Button index 1 opens page 2, since the menu's buttons count from 0 and the job pages from 1.
    form->Job_Button[1]->click();
    EXPECT_EQ(form->Job_Page_Number_Label->text(), QStringLiteral("2"));
    EXPECT_EQ(captions()[0], QStringLiteral(" 15.  Import"));
    // Close has two meanings when the menu is in use: on a job page it goes back to the menu, and
    // on the menu it closes the panel. Its text tells which one applies.
    EXPECT_EQ(form->Close_Button->text(), QStringLiteral("&Main Menu"));
    EXPECT_EQ(form->lastJobRun().runs, 0) << "opening a page runs no job";
    form->Close_Button->click();
    EXPECT_EQ(form->Job_Page_Number_Label->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Close_Button->text(), QStringLiteral("&Close"));
}

TEST_F(JobButtonsPanel, PressMakesTheJobCurrentAndStartsItsScanSession)
{
    loadPanel(QByteArray());
    ASSERT_TRUE(waitForPanel());
    // click() returns after the press has been handled to its end, cancelled output settings
    // included, so the results can be checked without waiting.
    form->Job_Button[0]->click();
    EXPECT_FALSE(form->JobButtons_Frame->isVisibleTo(form.get()));
    EXPECT_EQ(RequireUserSettings().LastSettingName(), QStringLiteral("Letters"));
    ASSERT_NE(RequireSettings().CurrentJob(), nullptr);
    EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Letters"));
    // The choice is written to the file as well as held in memory. The stored button index counts
    // from 0, so the button captioned 1 is stored as 0.
    EXPECT_EQ(storedKey(QStringLiteral("LastSettingName")), QStringLiteral("Letters"));
    EXPECT_EQ(storedKey(QStringLiteral("JobButtonIndex")), QStringLiteral("0"));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - Viewer - Letters")));
    EXPECT_TRUE(form->menus->mnuAdmin->menuAction()->isEnabled());
    const Main_Form::JobRunRecord& run = form->lastJobRun();
    EXPECT_EQ(run.runs, 1);
    EXPECT_EQ(run.job, QStringLiteral("Letters"));
    // The record tells what the press chose to do, not what was scanned: the session is cancelled
    // before it reaches a scanner, yet Scan with the feeder's 10 pages is recorded.
    EXPECT_EQ(run.action, JBR::JobAction::Scan);
    EXPECT_EQ(run.pages, 10);
    EXPECT_TRUE(boxes.requests().isEmpty())
        << (boxes.requests().isEmpty() ? std::string() : boxes.requests()[0].prompt.toStdString());
    // No document came of it: the panel comes back.
    EXPECT_TRUE(form->JobButton_Timer->isActive());
    ASSERT_TRUE(waitForPanel());
}

TEST_F(JobButtonsPanel, JobWithoutScannerFailsWithItsMessageAndThePanelReturns)
{
    loadPanel(QByteArray());
    ASSERT_TRUE(waitForPanel());
    form->Job_Button[2]->click();
    // The job becomes the current one before its action is chosen, so it stays current although
    // the action then fails.
    EXPECT_EQ(RequireUserSettings().LastSettingName(), QStringLiteral("Scan"));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(QStringLiteral(
        "This job is currently enabled for scanning, but it does not have a scanner configured!")));
    EXPECT_EQ(form->lastJobRun().action, JBR::JobAction::ScannerMissing);
    EXPECT_TRUE(form->JobButton_Timer->isActive());
    ASSERT_TRUE(waitForPanel());
}

TEST_F(JobButtonsPanel, MoveToNextJobButtonFocusesTheNextJobWhenThePanelReturns)
{
    loadPanel(QByteArrayLiteral("MoveToNextJobButton=True"));
    // Buttons 0, 1 and 2 form a run of jobs.
    RequireUserSettings().setJobButtonName(1, QStringLiteral("Flatbed"));
    ASSERT_TRUE(waitForPanel());
    form->Job_Button[0]->click();
    ASSERT_TRUE(waitForPanel());
    // The stored index is moved on as well as the focus: 0 was pressed, and 1 is what the settings
    // hold when the panel is back.
    EXPECT_EQ(RequireUserSettings().JobButtonIndex(), 1);
    // focusWidget() on a window gives the child that was last given the focus, so this works
    // without the window being shown or active.
    EXPECT_EQ(form->focusWidget(), form->Job_Button[1]);
    // The last of the run (Scan fails, and the panel returns): back to the run's first.
    form->Job_Button[2]->click();
    ASSERT_TRUE(waitForPanel());
    EXPECT_EQ(RequireUserSettings().JobButtonIndex(), 0);
    EXPECT_EQ(form->focusWidget(), form->Job_Button[0]);
}

TEST_F(JobButtonsPanel, ButtonStartPressesThatButtonOnItsPage)
{
    loadPanel(QByteArray(), QStringLiteral("BUTTON 15"));
    // A fast event loop may already have run the job by now, in which case the timer need not be
    // active any more; either state is right.
    ASSERT_TRUE(form->JobButton_Timer->isActive() || form->lastJobRun().runs > 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->lastJobRun().runs > 0; }, kStateWaitMs));
    EXPECT_EQ(form->lastJobRun().job, QStringLiteral("Import"));
    EXPECT_EQ(form->lastJobRun().action, JBR::JobAction::FileImport);
    // Number 15 is page 2, slot 0. The page is stored, so the panel returns on the page of the
    // button that was pressed.
    EXPECT_EQ(RequireUserSettings().JobButtonPage(), 2);
    EXPECT_EQ(RequireUserSettings().LastSettingName(), QStringLiteral("Import"));
    // The start's button is pressed once: when the panel comes back it waits.
    EXPECT_FALSE(RequireSettings().ButtonMode);
    EXPECT_EQ(RequireSettings().AutoStartButtonModeNumber, 0);
    ASSERT_TRUE(waitForPanel());
    EXPECT_EQ(form->lastJobRun().runs, 1);
}

TEST_F(JobButtonsPanel, ButtonStartWorksWithoutTheJobButtonInterface)
{
    loadPanel(QByteArray(), QStringLiteral("BUTTON 1"));
    // The settings file has the interface on, so it is switched off here, after the command line
    // has been parsed and before the wait for the run. The start by number must not depend on that
    // setting.
    RequireUserSettings().setUseJobButtonInterface(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->lastJobRun().runs > 0; }, kStateWaitMs));
    EXPECT_EQ(form->lastJobRun().job, QStringLiteral("Letters"));
    EXPECT_EQ(form->lastJobRun().pages, 10);
}

TEST_F(JobButtonsPanel, ShownWindowLaysTheColumnsOutSideBySide)
{
    loadPanel(QByteArray());
    form->show();
    form->resize(1200, 900);
    ASSERT_TRUE(waitForPanel());
    // Buttons 0 and 7 are the tops of the two columns and 6 is the foot of the left one, so these
    // few positions are enough to check the layout.
    const QRect first = form->Job_Button[0]->geometry();
    const QRect second = form->Job_Button[7]->geometry();
    EXPECT_EQ(first.width(), second.width());
    EXPECT_EQ(first.top(), second.top());
    EXPECT_LT(first.right(), second.left());
    EXPECT_GT(form->Job_Button[6]->geometry().top(), first.top());
    // The close button lines up with the right column, the same rule that RecordDesign and LayOut
    // are tested for above.
    EXPECT_EQ(form->Close_Button->geometry().right(), form->Job_Button[13]->geometry().right());
}

TEST_F(JobButtonsPanel, AssignModePutsChosenJobsOnTheButtonsAndSavesThem)
{
    loadPanel(QByteArray());
    ASSERT_TRUE(waitForPanel());
    // The same two buttons serve both modes: Assign becomes Save and Close becomes Cancel. Paging
    // is switched off meanwhile, so the choices on screen belong to one page.
    form->AssignButtons_Button->click();
    ASSERT_TRUE(form->isAssigningJobButtons());
    EXPECT_EQ(form->AssignButtons_Button->text(), QStringLiteral("&Save"));
    EXPECT_EQ(form->Close_Button->text(), QStringLiteral("&Cancel"));
    EXPECT_FALSE(form->Next_Job_Page_Button->isEnabled());
    // Assign mode has one list per button. Outside it a single hidden list remains, as checked
    // after the save.
    ASSERT_EQ(form->AvailableJobs_ComboBox.size(), 14);
    QComboBox& first = *form->AvailableJobs_ComboBox[0];
    // "(None)", then the jobs sorted without regard to case; each set to its button's job.
    QStringList items;
    for (int i = 0; i < first.count(); ++i)
        items << first.itemText(i);
    EXPECT_EQ(items, (QStringList{"(None)", "Flatbed", "Import", "Letters", "Scan"}));
    EXPECT_EQ(first.currentText(), QStringLiteral("Letters"));
    EXPECT_EQ(form->AvailableJobs_ComboBox[3]->currentIndex(), 0) << "a deleted job reads as none";
    // The job buttons are blank and disabled while jobs are being assigned, so a job cannot be
    // started by mistake.
    EXPECT_FALSE(form->Job_Button[0]->isEnabled());
    EXPECT_TRUE(form->Job_Button[0]->text().isEmpty());

    // Entry 0 is "(None)" and empties the button. Letters is taken off button 1 and Flatbed put on
    // button 6, so the save is tested both for clearing a name and for adding one.
    form->AvailableJobs_ComboBox[0]->setCurrentIndex(0);
    form->AvailableJobs_ComboBox[5]->setCurrentText(QStringLiteral("Flatbed"));
    form->JobGroup_TextBox[1]->setText(QStringLiteral("Scanning"));
    form->AssignButtons_Button->click();
    EXPECT_FALSE(form->isAssigningJobButtons());
    EXPECT_EQ(form->AvailableJobs_ComboBox.size(), 1);
    EXPECT_FALSE(form->AvailableJobs_ComboBox[0]->isVisibleTo(form.get()));
    EXPECT_EQ(form->AssignButtons_Button->text(), QStringLiteral("&Assign"));
    const QStringList c = captions();
    EXPECT_EQ(c[0], QString());
    EXPECT_EQ(c[2], QStringLiteral(" 3.  Scan"));
    EXPECT_EQ(c[5], QStringLiteral(" 6.  Flatbed"));
    EXPECT_EQ(form->JobGroup_TextBox[1]->text(), QStringLiteral("Scanning"));
    EXPECT_EQ(RequireUserSettings().JobButtonName(5), QStringLiteral("Flatbed"));
    EXPECT_EQ(RequireUserSettings().JobButtonName(14), QStringLiteral("Import"))
        << "other pages keep their jobs";
}

// Save on a full disk: the panel says the buttons were not saved and stays in assign mode
// with the operator's choices on screen; with room again the same Save stores them.
TEST_F(JobButtonsPanel, SaveOnAFullDiskSaysSoAndKeepsTheChoicesOnScreen)
{
    // The small disk has to be in place before loadPanel writes Velmora.cfg, or the file would lie
    // on the ordinary disk and the save could not run out of room. Where it cannot be mounted the
    // test is skipped and does not fail.
    const SmallFileSystem disk(tmp.path(), 256); // the settings file's folder
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    loadPanel(QByteArray());
    ASSERT_TRUE(waitForPanel());
    form->AssignButtons_Button->click();
    ASSERT_TRUE(form->isAssigningJobButtons());
    form->AvailableJobs_ComboBox[5]->setCurrentText(QStringLiteral("Flatbed"));
    form->JobGroup_TextBox[1]->setText(QStringLiteral("Scanning"));
    // The disk is filled after the panel is up and the choices are made, so that Save is the step
    // that meets the lack of room.
    ASSERT_TRUE(disk.fill());
    // The count is taken just before Save so that exactly one new message is expected from it,
    // whatever was asked earlier.
    const qsizetype before = boxes.requests().size();
    form->AssignButtons_Button->click();
    ASSERT_EQ(boxes.requests().size(), before + 1);
    EXPECT_TRUE(boxes.requests().back().prompt.contains(QStringLiteral("could not be saved")))
        << boxes.requests().back().prompt.toStdString();
    EXPECT_TRUE(form->isAssigningJobButtons());
    EXPECT_EQ(form->AvailableJobs_ComboBox[5]->currentText(), QStringLiteral("Flatbed"));
    EXPECT_EQ(form->JobGroup_TextBox[1]->text(), QStringLiteral("Scanning"));
    // The file still has the old caption: a failed save must leave the earlier settings readable,
    // not cut short or half replaced.
    EXPECT_EQ(storedKey(QStringLiteral("JobButtonGroupName1")), QStringLiteral("Post"));

    // Nothing is chosen again before the second Save; it has to store what was kept on the screen.
    ASSERT_TRUE(disk.makeRoom());
    form->AssignButtons_Button->click();
    EXPECT_FALSE(form->isAssigningJobButtons());
    EXPECT_EQ(storedKey(QStringLiteral("JobButtonGroupName1")), QStringLiteral("Scanning"));
    EXPECT_EQ(form->Job_Button[5]->text(), QStringLiteral(" 6.  Flatbed"));
}

TEST_F(JobButtonsPanel, CancelLeavesAssignModeWithoutSaving)
{
    loadPanel(QByteArray());
    ASSERT_TRUE(waitForPanel());
    form->AssignButtons_Button->click();
    ASSERT_TRUE(form->isAssigningJobButtons());
    // The choice differs from the button's job, so a Cancel that saved it after all would show up
    // in the caption or in the settings.
    form->AvailableJobs_ComboBox[0]->setCurrentText(QStringLiteral("Import"));
    // In assign mode this button is Cancel: it ends the mode and leaves the panel open, on the
    // page as it was.
    form->Close_Button->click();
    EXPECT_FALSE(form->isAssigningJobButtons());
    EXPECT_EQ(captions()[0], QStringLiteral(" 1.  Letters"));
    EXPECT_EQ(RequireUserSettings().JobButtonName(0), QStringLiteral("Letters"));
    EXPECT_TRUE(form->Next_Job_Page_Button->isEnabled());
}

TEST_F(JobButtonsPanel, AssignAndCloseNeedThePasswords)
{
    loadPanel(QByteArray());
    // Assign and Close are each guarded, and the refusal must leave the panel as it was: not in
    // assign mode after the first press, and still shown after the second.
    RequireUserSettings().setAdminPassword(QStringLiteral("secret"));
    RequireUserSettings().setScanPassword(QStringLiteral("scan"));
    ASSERT_TRUE(waitForPanel());
    // The password window is cancelled: nothing changes.
    form->AssignButtons_Button->click();
    EXPECT_FALSE(form->isAssigningJobButtons());
    form->Close_Button->click();
    EXPECT_TRUE(form->JobButtons_Frame->isVisibleTo(form.get()));
    // Without passwords Close hides the panel and gives back the Admin menu.
    RequireUserSettings().setAdminPassword(QString());
    RequireUserSettings().setScanPassword(QString());
    form->Close_Button->click();
    EXPECT_FALSE(form->JobButtons_Frame->isVisibleTo(form.get()));
    EXPECT_TRUE(form->menus->mnuAdmin->menuAction()->isEnabled());
}

// The last argument picks the pair that counts: true looks at the first name and password, false
// at the second. Both halves of that pair must be filled, so the second row is false although the
// other pair is complete, and the last one is false because its name is empty.
TEST(JobButtonsRules, PasswordsInForce)
{
    const QString a = QStringLiteral("Admin"), u = QStringLiteral("Job User"), p = QStringLiteral("pw");
    EXPECT_TRUE(Main_Form::TestIfUsingPasswords(a, p, u, QString(), true));
    EXPECT_FALSE(Main_Form::TestIfUsingPasswords(a, QString(), u, p, true));
    EXPECT_TRUE(Main_Form::TestIfUsingPasswords(a, QString(), u, p, false));
    EXPECT_FALSE(Main_Form::TestIfUsingPasswords(a, p, u, QString(), false));
    EXPECT_FALSE(Main_Form::TestIfUsingPasswords(a, p, QString(), p, false));
}

TEST_F(JobButtonsPanel, DateBasedNamesStartEachDayAtOneUnlessDeleting)
{
    // Built in the same form as the stored prefix, eight digits and an underscore, because the two
    // are compared as text.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + u'_';
    const struct
    {
        const char* stored;
        const char* action;
        int number;
    } cases[] = {{"20000101_", "", 1}, {"20000101_", "DELETE", 7}, {nullptr, "", 7}};
    // A null prefix stands for today's, which cannot be written into the table. The settings are
    // loaded anew for each row, since a press changes the stored name and number.
    for (const auto& c : cases) {
        const QString stored = c.stored ? QString::fromUtf8(c.stored) : today;
        loadPanel("[Settings_Letters]\r\nUseDateAsBaseFileName=True\r\nImageBaseFileName=\"" +
                  stored.toUtf8() + "\"\r\nImageBaseNumber=7\r\n");
        ASSERT_TRUE(waitForPanel());
        // The action has to be set before the press, which reads it when it decides whether the
        // number restarts.
        form->doc.ActionName = QString::fromUtf8(c.action);
        form->Job_Button[0]->click();
        JobSettings_Class* job = RequireSettings().CurrentJob();
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->name(), QStringLiteral("Letters"));
        EXPECT_EQ(job->ImageBaseFilename(), today) << stored.toStdString();
        // The name moves to today in all three rows; the number is what differs. From 7 it goes
        // back to 1 for the old prefix, but stays 7 with "DELETE" or when the prefix is already
        // today's.
        EXPECT_EQ(job->ImageBaseNumber(), c.number) << stored.toStdString() << " " << c.action;
    }
}

// A job whose documents are named after the day starts once the day is stored: when the
// disk is full the press says that the job was not started, nothing runs and the panel
// comes back.
TEST_F(JobButtonsPanel, DateBasedNamesThatCannotBeStoredStartNothing)
{
    const SmallFileSystem disk(tmp.path(), 256); // the settings file's folder
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    loadPanel("[Settings_Letters]\r\nUseDateAsBaseFileName=True\r\nImageBaseFileName=\"20000101_\"\r\n"
              "ImageBaseNumber=7\r\n");
    ASSERT_TRUE(waitForPanel());
    // Filled after loading, so the first write to fail is the one that stores today's prefix
    // during the press.
    ASSERT_TRUE(disk.fill());
    form->Job_Button[0]->click();
    EXPECT_EQ(form->lastJobRun().runs, 0);
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_TRUE(boxes.requests().back().prompt.contains(QStringLiteral("Letters was not started")))
        << boxes.requests().back().prompt.toStdString();
    // The old prefix is still in the file, so the next press finds an earlier day again and
    // restarts the number then.
    EXPECT_EQ(storedKey(QStringLiteral("ImageBaseFileName")), QStringLiteral("20000101_"));
    EXPECT_TRUE(form->JobButton_Timer->isActive());
    ASSERT_TRUE(disk.makeRoom());
    ASSERT_TRUE(waitForPanel());
}

TEST_F(JobButtonsPanel, JobWhoseFoldersFailRunsNothingAndThePanelReturns)
{
    loadPanel(QByteArray());
    ASSERT_TRUE(waitForPanel());
    JobSettings_Class* letters = RequireUserSettings().Jobs().Item(QStringLiteral("Letters")).get();
    ASSERT_NE(letters, nullptr);
    // Changed after loadPanel has made the jobs' folders, so this one does not exist when the
    // press checks it.
    letters->setDefInputDirectory(tmp.file(QStringLiteral("missing/input")));
    form->Job_Button[0]->click(); // the offer to create the folder is refused
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(QStringLiteral("Input Directory")));
    EXPECT_EQ(form->lastJobRun().runs, 0);
    EXPECT_TRUE(form->JobButton_Timer->isActive());
    ASSERT_TRUE(waitForPanel());
}

TEST_F(JobButtonsPanel, OutputFolderSharedWithTheArchiverDiscIsRefused)
{
    const QString output = tmp.file(QStringLiteral("out"));
    QDir().mkpath(output);
    // Letters is tied to the upload "Arch", whose disc path is the job's own output folder in
    // capitals. The refusal therefore also shows that the two paths are compared without regard to
    // case.
    loadPanel("[Upload]\r\nUploadNames=\"Arch\"\r\n[Upload_Arch]\r\nEDRMSTab=\"Velmora Archiver\"\r\n"
              "VelmArchiveDiscPath=\"" +
              output.toUpper().toUtf8() +
              "\"\r\n[Settings_Letters]\r\nUploadName=\"Arch\"\r\nDefOutputDirectory=\"" + output.toUtf8() +
              "\"\r\n");
    ASSERT_TRUE(waitForPanel());
    form->Job_Button[0]->click();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Invalid Output Path"));
    EXPECT_EQ(form->lastJobRun().runs, 0);
    // The job's upload has already become the current one when the output folder is refused; the
    // refusal does not undo it.
    EXPECT_EQ(RequireUserSettings().LastUploadName(), QStringLiteral("Arch"));
    ASSERT_TRUE(waitForPanel());
}

TEST_F(JobButtonsPanel, TallWindowShowsTheLogoInsteadOfTheGroupCaptions)
{
    loadPanel(QByteArray());
    form->show();
    form->resize(1200, 1100);
    ASSERT_TRUE(waitForPanel());
    // The window is tall enough for one of the two, and no logo picture has been found yet, so the
    // group captions get the spare height.
    EXPECT_TRUE(form->JobGroup_TextBox[0]->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Logo_Frame->isVisibleTo(form.get()));

    QImage logo(200, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(tmp.file(QStringLiteral("job_frame_logo.jpg")), "JPG"));
    // The logo is looked for by name in the application's folder. Pointing that folder at the
    // test's own directory after the first layout lets one test see both outcomes.
    root->setApplicationPath(tmp.path());
    // Shows the page again, which lays it out anew and picks up the picture without waiting for
    // the timer.
    form->ShowJobButtonPage();
    EXPECT_TRUE(form->Logo_Frame->isVisibleTo(form.get()));
    EXPECT_FALSE(form->JobGroup_TextBox[0]->isVisibleTo(form.get()));
    EXPECT_LT(form->Logo_Frame->geometry().bottom(), form->Job_Button[0]->geometry().top());
}

TEST_F(JobButtonsPanel, NewDocumentKeyBringsThePanelBack)
{
    loadPanel(QByteArray());
    ASSERT_TRUE(waitForPanel());
    form->Close_Button->click(); // no passwords: the panel is put away
    ASSERT_FALSE(form->JobButtons_Frame->isVisibleTo(form.get()));
    // trigger() does nothing on a disabled action, so this check tells a locked menu entry from
    // one that does not bring the panel.
    ASSERT_TRUE(form->menus->mnuScan[1]->isEnabled());
    form->menus->mnuScan[1]->trigger(); // F2
    // There is no wait here: the action shows the panel itself and does not leave it to the timer.
    EXPECT_TRUE(form->JobButtons_Frame->isVisibleTo(form.get()));
    EXPECT_EQ(form->menus->mnuScan[1]->shortcut(), QKeySequence(Qt::Key_F2));
}
