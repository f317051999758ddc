// The main window's commands: toolbar buttons, keys, the module passwords, the Run and
// Help menus.
#include "foundation/Trap.h"
#include "forms/Password_Form.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/PageView.h"
#include "platform/system/Shell.h"
#include "support/MainFormTestBase.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the main window through its buttons, keys and menu handlers, then reads the outcome from
// the form, the recorded message boxes and the recorded shell requests. A modal window would block
// a test, so answerModal cancels it; the password tests put in their own hook for the time they
// need other answers and restore the former one afterwards. Most tests load the seven-page
// document first, because without one the page keys do nothing.
class CommandsMainFormTest : public MainFormTestBase
{
protected:
    // Set before the test body runs, so the guide and website tests can read the desktop requests
    // from shellRequests.
    CommandsMainFormTest() { recordShell = true; }
    // Modal windows are recorded by name (file dialogs counted) and cancelled.
    int answerModal(QWidget& window) override
    {
        modals << window.objectName();
        // The cast gives null for other kinds of window, so they leave the count alone.
        if (qobject_cast<QFileDialog*>(&window)) ++fileDialogs;
        return int(QDialog::Rejected);
    }
    // A 7-page document shown at a page.
    void loadSevenPages(int32_t page = 1)
    {
        loadBilevel(QStringLiteral("seven.tif"), seeds(7, 20));
        // A fatal assertion returns from the function it stands in and no further. Without this
        // check the jump would go on after a failed load.
        if (HasFatalFailure()) return;
        if (page != 1) form->JumpToPage(page, false);
        // Also covers page 1, where no jump is made: a fresh document has to open on its first
        // page.
        ASSERT_EQ(form->doc.mnViewedPage, page);
    }
    // QAction::trigger() does nothing on a disabled action. A test that wants to reach the handler
    // has to have the button enabled first.
    void click(const char* key) { form->menus->button(QString::fromLatin1(key))->trigger(); }

    QStringList modals;
    // Runs on through a test without being reset, so the expectations compare running totals, not
    // single clicks.
    int fileDialogs = 0;
};

// ---- Toolbar --------------------------------------------------------------------------

struct CommandsPageCase
{
    const char* key;
    // The page jumped to before the click; when it equals "to", the button has to leave the page
    // as it is.
    int32_t from;
    int32_t to;
};

TEST_F(CommandsMainFormTest, PageButtonsMoveThroughTheDocumentAndStopAtItsEnds)
{
    // With seven pages, NextPage on 7 and PrevPage on 1 have nowhere to go. Each case jumps to its
    // own start page, so the order of the cases does not matter.
    const CommandsPageCase cases[] = {
        {"NextPage", 3, 4}, {"PrevPage", 3, 2}, {"NextPage", 7, 7}, {"PrevPage", 1, 1}, {"PrevPage", 6, 5},
    };
    loadSevenPages();
    for (const CommandsPageCase& c : cases) {
        form->JumpToPage(c.from, false);
        click(c.key);
        EXPECT_EQ(form->doc.mnViewedPage, c.to) << c.key << " from " << c.from;
        EXPECT_EQ(form->menus->txtPageNum->text(), QString::number(c.to)) << c.key << " from " << c.from;
        // The flag has to be down again even when the page could not move, because a busy window
        // refuses commands such as Save.
        EXPECT_FALSE(form->doc.IsBusy) << c.key;
    }
}

TEST_F(CommandsMainFormTest, ZoomButtonsChangeTheZoom)
{
    loadSevenPages();
    form->mnuZoomPercentage_Click(3); // 100 %
    click("Zoomin");
    const double in = form->picImage->zoom();
    EXPECT_GT(in, 1.0);
    // The view stands one step above 1.0 here, so two steps out have to take it below. The size of
    // a step is left open.
    click("Zoomout");
    click("Zoomout");
    EXPECT_LT(form->picImage->zoom(), 1.0);
}

TEST_F(CommandsMainFormTest, OpenAndSaveAskForAFileAndCloseImagesClosesTheDocument)
{
    click("Open");
    EXPECT_EQ(fileDialogs, 1) << "the open dialog (answered with Cancel)";
    loadSevenPages();
    click("Save");
    EXPECT_EQ(fileDialogs, 2) << "the save dialog (answered with Cancel)";
    // Cancelling the save dialog must leave the document loaded; the CloseImages check below
    // depends on it.
    EXPECT_TRUE(form->isDocumentLoaded());
    click("CloseImages");
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_FALSE(form->doc.IsBusy);
}

// A busy window refuses every button but the view buttons, and shows it by disabling
// the page-number box; a command that leaves the index panel open keeps it busy.
TEST_F(CommandsMainFormTest, ABusyWindowRefusesButtonsButStillTurnsPages)
{
    loadSevenPages(3);
    // Raised by hand to stand for a command that is still running.
    form->doc.IsBusy = true;
    click("Save");
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_FALSE(form->menus->txtPageNum->isEnabled());
    click("NextPage");
    EXPECT_EQ(form->doc.mnViewedPage, 4) << "view buttons act while busy";
    // The page turn must not lower a flag that another command raised.
    EXPECT_TRUE(form->doc.IsBusy);

    form->doc.IsBusy = false;
    // The flag was just cleared, so the next Save gets through to its dialog. It then leaves the
    // flag up because this panel is open, and the Save after that is refused with the count still
    // at 1.
    form->fraZDX->show();
    click("Save");
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_TRUE(form->menus->txtPageNum->isEnabled());
    EXPECT_TRUE(form->doc.IsBusy) << "the index panel ends the busy state itself";
    click("Save");
    EXPECT_EQ(fileDialogs, 1) << "refused while the index panel holds the window busy";
    EXPECT_FALSE(form->menus->txtPageNum->isEnabled());
}

TEST_F(CommandsMainFormTest, ToolsButtonIsRefusedDuringIndexing)
{
    loadSevenPages();
    form->fraZDX->show();
    QAction* tools = form->menus->button(QStringLiteral("Tools"));
    // Enabled by hand so that trigger() reaches the handler and the refusal comes from there.
    tools->setEnabled(true);
    tools->trigger();
    // Fatal, because the next lines read element 0.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("The annotation toolbar is disabled during ZDX Indexing!"));
    // The mask keeps bits 4 to 6, which are compared with the icon. Style bits outside them do not
    // affect the check.
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Exclamation);
    EXPECT_TRUE(tools->isChecked()) << "the button stays pressed";
}

// ---- Keys -----------------------------------------------------------------------------

struct CommandsKeyCase
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Start page and expected page, as in the button cases; equal values mean the key must not
    // leave that end of the document.
    int32_t from;
    int32_t to;
};

TEST_F(CommandsMainFormTest, PageKeysMoveThroughTheDocument)
{
    // The last two rows hold Shift or Ctrl and expect the same move as the plain page key.
    const CommandsKeyCase cases[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 3, 4},    {Qt::Key_PageUp, Qt::NoModifier, 3, 2},
        {Qt::Key_PageDown, Qt::NoModifier, 7, 7},    {Qt::Key_PageUp, Qt::NoModifier, 1, 1},
        {Qt::Key_End, Qt::NoModifier, 2, 7},         {Qt::Key_Home, Qt::NoModifier, 6, 1},
        {Qt::Key_Down, Qt::NoModifier, 3, 4},        {Qt::Key_Up, Qt::NoModifier, 3, 2},
        {Qt::Key_PageDown, Qt::ShiftModifier, 3, 4}, {Qt::Key_PageUp, Qt::ControlModifier, 3, 2},
    };
    loadSevenPages();
    for (const CommandsKeyCase& c : cases) {
        form->JumpToPage(c.from, false);
        QTest::keyClick(form.get(), c.key, c.modifiers);
        EXPECT_EQ(form->doc.mnViewedPage, c.to)
            << QKeySequence(c.key).toString().toStdString() << " from " << c.from;
        EXPECT_FALSE(form->doc.IsBusy);
    }
}

// The page view and the thumbnails hand their keys to the window before they would
// scroll with them.
TEST_F(CommandsMainFormTest, PageViewAndThumbnailKeysTurnPages)
{
    loadSevenPages(3);
    // Sent to the child widget itself, so the test fails if the widget keeps the key for its own
    // scrolling.
    QTest::keyClick(form->picImage, Qt::Key_PageDown);
    EXPECT_EQ(form->doc.mnViewedPage, 4);
    QTest::keyClick(form->picThumb[0], Qt::Key_Up);
    EXPECT_EQ(form->doc.mnViewedPage, 3);
}

TEST_F(CommandsMainFormTest, ArrowAndKeypadKeysZoomThePageView)
{
    loadSevenPages();
    // Right fits the page to the width and Left to the whole window. Right goes first, so Left has
    // a different mode to change.
    QTest::keyClick(form.get(), Qt::Key_Right);
    EXPECT_EQ(form->picImage->fitMode(), PageView::FitMode::Width);
    QTest::keyClick(form.get(), Qt::Key_Left);
    EXPECT_EQ(form->picImage->fitMode(), PageView::FitMode::Window);

    form->mnuZoomPercentage_Click(3); // 100 %
    QTest::keyClick(form.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_GT(form->picImage->zoom(), 1.0);
    // Back to 1.0 before each key, so the comparison shows what that one key did.
    form->mnuZoomPercentage_Click(3); // 100 %
    QTest::keyClick(form.get(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_LT(form->picImage->zoom(), 1.0);
    form->mnuZoomPercentage_Click(3); // 100 %
    // The same key without the keypad modifier. The zoom was just set and nothing should touch it,
    // hence the exact comparison.
    QTest::keyClick(form.get(), Qt::Key_Plus);
    EXPECT_EQ(form->picImage->zoom(), 1.0) << "only the numeric pad's + zooms";
}

TEST_F(CommandsMainFormTest, KeypadDigitsScrollThePageViewBy50)
{
    loadSevenPages();
    form->resize(900, 700);
    form->show();
    // At four times its size the page is larger than the view, which gives both scroll bars a
    // range.
    form->picImage->setZoom(4.0);
    // Lets the pending layout and resize events run before the scroll bar ranges are read.
    QCoreApplication::processEvents();
    QScrollBar* down = form->picImage->verticalScrollBar();
    QScrollBar* across = form->picImage->horizontalScrollBar();
    // The highest position reached below is 150, so a range above 200 keeps the end of the bar
    // from cutting a step short.
    ASSERT_GT(down->maximum(), 200);
    ASSERT_GT(across->maximum(), 200);
    down->setValue(100);
    across->setValue(100);
    // Vertically 2 goes from 100 to 150, and two presses of 8 go back over 100 to 50. Horizontally
    // 6 goes from 100 to 150 and 4 returns to 100.
    QTest::keyClick(form.get(), Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(down->value(), 150);
    QTest::keyClick(form.get(), Qt::Key_8, Qt::KeypadModifier);
    QTest::keyClick(form.get(), Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(down->value(), 50);
    QTest::keyClick(form.get(), Qt::Key_6, Qt::KeypadModifier);
    EXPECT_EQ(across->value(), 150);
    QTest::keyClick(form.get(), Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(across->value(), 100);
    QTest::keyClick(form.get(), Qt::Key_2);
    EXPECT_EQ(down->value(), 50) << "the main keyboard's digits do not scroll";
}

// With the index panel open the arrows belong to the index fields; the page keys still work.
TEST_F(CommandsMainFormTest, TheIndexPanelKeepsTheArrowsButNotThePageKeys)
{
    loadSevenPages(3);
    form->fraZDX->show();
    // Taken before the keys are sent: without the panel, Right would switch to fitting the width
    // and Down would turn to page 4.
    const PageView::FitMode fit = form->picImage->fitMode();
    QTest::keyClick(form.get(), Qt::Key_Down);
    QTest::keyClick(form.get(), Qt::Key_Right);
    EXPECT_EQ(form->doc.mnViewedPage, 3);
    EXPECT_EQ(form->picImage->fitMode(), fit);
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    EXPECT_EQ(form->doc.mnViewedPage, 4);
}

// The page-number box keeps its typing (digits, Backspace, Enter); the window's keys act
// from it, before the box would use them for editing, and only without a document does the
// box keep them all.
TEST_F(CommandsMainFormTest, TheWindowsKeysActFromThePageNumberBox)
{
    QLineEdit* box = form->menus->txtPageNum;
    box->setText(QStringLiteral("35"));
    // Puts the cursor behind both digits, so Home has a visible way to go, from 2 to 0.
    box->setCursorPosition(2);
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(box->cursorPosition(), 0) << "without a document Home edits the box";

    loadSevenPages(3);
    // Starts from the width mode so that Left, which selects the window mode, makes a difference.
    form->picImage->setFitMode(PageView::FitMode::Width);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(form->doc.mnViewedPage, 7);
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(form->doc.mnViewedPage, 1);
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(form->picImage->fitMode(), PageView::FitMode::Window);
    QTest::keyClick(box, Qt::Key_PageDown);
    EXPECT_EQ(form->doc.mnViewedPage, 2);

    // Typing over a selection replaces it, so the box holds 45 and not the old page number with 45
    // added. Backspace leaves 4, and Return goes to page 4.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("45"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("4"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(form->doc.mnViewedPage, 4);
}

TEST_F(CommandsMainFormTest, KeysAreIgnoredWhileBusyOrWithoutADocument)
{
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    // The viewed page is 0 as long as no document is loaded.
    EXPECT_EQ(form->doc.mnViewedPage, 0);
    loadSevenPages(3);
    form->doc.IsBusy = true;
    // If these keys were not refused, PageDown would show page 4 and End page 7.
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_End);
    EXPECT_EQ(form->doc.mnViewedPage, 3);
    EXPECT_TRUE(form->doc.IsBusy) << "a refused key leaves the running command's flag alone";
}

TEST_F(CommandsMainFormTest, AltF4ClosesTheWindowAlsoWithoutADocument)
{
    // Shown and checked first, because a window that was never visible would pass the last
    // expectation without any key.
    form->show();
    ASSERT_TRUE(form->isVisible());
    QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(form->isVisible());
}

// F10 shows the next quadrant; the next F10 only re-arms the key, as does no key-up.
TEST_F(CommandsMainFormTest, F10CyclesTheQuadrantOnEverySecondPress)
{
    loadSevenPages();
    // The zoom is put back to 1.0 before each press. A press that acts changes it to 0.46, and one
    // that does not act leaves it at 1.0.
    form->picImage->setZoom(1.0);
    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_NEAR(form->picImage->zoom(), 0.46, 1e-9) << "a 200 dpi landscape page";
    form->picImage->setZoom(1.0);
    form->ClearOneShotKeyFlags(); // the page view's key-up does not re-arm F10
    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_EQ(form->picImage->zoom(), 1.0);
    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_NEAR(form->picImage->zoom(), 0.46, 1e-9);
    form->picImage->setZoom(1.0);
    // QTest::keyClick cannot mark a press as auto-repeat, so the handler is called directly.
    DropResult(form->Form_KeyDown(Qt::Key_F10, Qt::NoModifier, true), "what a held key does is seen in the zoom");
    EXPECT_EQ(form->picImage->zoom(), 1.0) << "a held key does not repeat";
}

// ---- Module passwords -------------------------------------------------------------------

// How the password window is answered: the user chosen (by index) and the text typed;
// a negative user cancels.
struct CommandsPasswordAnswer
{
    int user;
    const char* typed;
};

struct CommandsPasswordCase
{
    // Becomes part of the test's name, so it has to be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    const char* adminPassword;
    const char* modulePassword;
    bool adminOnly;
    // One entry for each time the window is shown, in order. After the last entry the hook
    // cancels.
    QList<CommandsPasswordAnswer> answers;
    QStringList usersOffered; // empty: no window
    bool granted;
    // Counts the message boxes, one for each wrong try; a cancelled window adds none.
    int warnings;
};

class CommandsPasswordTest : public CommandsMainFormTest,
                             public ::testing::WithParamInterface<CommandsPasswordCase>
{
};

TEST_P(CommandsPasswordTest, EnterMultiPasswords)
{
    const CommandsPasswordCase& c = GetParam();
    QStringList offered;
    int shown = 0;
    // The hook refers to this function's local variables, so it must be taken out before they go
    // out of scope.
    const ModalHook before = MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* password = qobject_cast<Password_Form*>(&window);
        if (!password) return int(QDialog::Rejected);
        // The window can come up several times in one call, so the list is started afresh and ends
        // up holding the last showing.
        offered.clear();
        for (int i = 0; i < password->User_ComboBox->count(); ++i)
            offered << password->User_ComboBox->itemText(i);
        EXPECT_EQ(password->windowTitle(), QStringLiteral("Enter Password"));
        EXPECT_EQ(password->Password_TextBox->echoMode(), QLineEdit::Password);
        // Falls back to a cancel when the answers run out, so one showing too many ends the loop
        // and is then caught by the count in "shown".
        const CommandsPasswordAnswer answer = c.answers.value(shown, CommandsPasswordAnswer{-1, ""});
        ++shown;
        if (answer.user < 0) return int(QDialog::Rejected);
        password->User_ComboBox->setCurrentIndex(answer.user);
        password->Password_TextBox->setText(QString::fromUtf8(answer.typed));
        return int(QDialog::Accepted);
    });
    const bool granted = form->EnterMultiPasswords(
        QStringLiteral("Admin"), QString::fromUtf8(c.adminPassword), QStringLiteral("Job User"),
        QString::fromUtf8(c.modulePassword), c.adminOnly);
    // Restored before the fatal assertion below, which could leave the function early.
    MsgBoxTesting::setModalHook(before);
    EXPECT_EQ(granted, c.granted);
    EXPECT_EQ(offered, c.usersOffered);
    // Every answer must be used and no further window shown: three wrong tries give 3, and a wrong
    // try followed by a cancel gives 2. Where no window is expected the count is 0.
    EXPECT_EQ(shown, c.usersOffered.isEmpty() ? 0 : std::max<int>(1, c.answers.size()));
    ASSERT_EQ(boxes.requests().size(), c.warnings);
    for (int i = 0; i < c.warnings; ++i) {
        EXPECT_EQ(boxes.requests()[i].title, QStringLiteral("Invalid Password"));
        EXPECT_EQ(boxes.requests()[i].style & 0x70, MsgBoxStyle::Exclamation);
        // The third warning, at index 2, is the one that ends the tries; the first two invite
        // another.
        EXPECT_TRUE(boxes.requests()[i].prompt.endsWith(i == 2 ? QStringLiteral("Access Denied!")
                                                               : QStringLiteral("Please try again.")))
            << boxes.requests()[i].prompt.toStdString();
    }
    // Neither the stored nor the typed passwords are logged.
    for (const QString& line : logged()) {
        // Empty passwords are skipped, because every string contains the empty string and the
        // check would fail on any logged line.
        for (const char* secret : {c.adminPassword, c.modulePassword})
            if (*secret) {
                EXPECT_FALSE(line.contains(QString::fromUtf8(secret))) << line.toStdString();
            }
        for (const CommandsPasswordAnswer& a : c.answers)
            if (*a.typed) {
                EXPECT_FALSE(line.contains(QString::fromUtf8(a.typed))) << line.toStdString();
            }
    }
}

// The order gives the user numbers in the answers: 0 is the module's user and 1 the Admin. In the
// list below, the Admin stands alone and so has number 0.
const QStringList kModuleAndAdmin{QStringLiteral("Job User"), QStringLiteral("Admin")};
const QStringList kAdminAlone{QStringLiteral("Admin")};

// A password counts just for the user it is entered under. "Boss1" is accepted for user 1 but
// refused for user 0, and "Job1" is refused when typed for the Admin.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandsPasswordTest,
    ::testing::Values(
        CommandsPasswordCase{"NoModulePasswordAsksNothing", "Boss1", "", false, {}, {}, true, 0},
        CommandsPasswordCase{"AdminOnlyWithoutAdminPasswordAsksNothing", "", "Job1", true, {}, {}, true, 0},
        CommandsPasswordCase{
            "ModulePassword", "Boss1", "Job1", false, {{0, "Job1"}}, kModuleAndAdmin, true, 0},
        CommandsPasswordCase{
            "AdminPasswordForAModule", "Boss1", "Job1", false, {{1, "Boss1"}}, kModuleAndAdmin, true, 0},
        CommandsPasswordCase{"AdminPasswordIsNotTheModules",
                             "Boss1",
                             "Job1",
                             false,
                             {{0, "Boss1"}, {-1, ""}},
                             kModuleAndAdmin,
                             false,
                             1},
        CommandsPasswordCase{
            "LetterCaseCounts", "Boss1", "Job1", false, {{0, "job1"}, {0, "Job1"}}, kModuleAndAdmin, true, 1},
        CommandsPasswordCase{"ThreeWrongTriesDenyAccess",
                             "Boss1",
                             "Job1",
                             false,
                             {{0, "Qz9!"}, {0, "Jxb7"}, {1, "Job1"}},
                             kModuleAndAdmin,
                             false,
                             3},
        CommandsPasswordCase{
            "AdminOnlyOffersOnlyTheAdmin", "Boss1", "Job1", true, {{0, "Boss1"}}, kAdminAlone, true, 0},
        CommandsPasswordCase{
            "CancelRefusesWithoutAMessage", "Boss1", "Job1", false, {{-1, ""}}, kModuleAndAdmin, false, 0}),
    [](const ::testing::TestParamInfo<CommandsPasswordCase>& info) { return std::string(info.param.name); });

// The Admin items ask through the module's password settings and hold the processing
// lock while they ask; a locked window ignores them.
TEST_F(CommandsMainFormTest, AdminItemsAskForTheirModulesPasswordUnderTheLock)
{
    struct ItemCase
    {
        int index;
        const char* userLabel;
        // The bit in the module state that takes the module's own user off the list and leaves the
        // Admin alone.
        int32_t adminOnlyBit;
    };
    const ItemCase items[] = {
        {1, "Job User", 1}, {2, "ZDX User", 4}, {3, "Upload User", 16}, {4, "Routing User", 64}};
    UserSettings_Class& user = root->UserSettings();
    // Both kinds of password have to be set. With an empty module password, or an empty Admin
    // password in the Admin-only case, no window would come up and there would be no list to look
    // at.
    user.setAdminPassword(QStringLiteral("Boss1"));
    user.setScanPassword(QStringLiteral("m1"));
    user.setZDXPassword(QStringLiteral("m2"));
    user.setUploadPassword(QStringLiteral("m3"));
    user.setRoutingPassword(QStringLiteral("m4"));
    QStringList offered;
    int16_t lockSeen = 0;
    const ModalHook before = MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* password = qobject_cast<Password_Form*>(&window);
        if (!password) return int(QDialog::Rejected);
        // Read while the window is up, since the lock is released again by the time the menu call
        // returns.
        lockSeen = form->IsProcessingLocked;
        offered.clear();
        for (int i = 0; i < password->User_ComboBox->count(); ++i)
            offered << password->User_ComboBox->itemText(i);
        // A cancel refuses access, so the test looks at the question without answering it.
        return int(QDialog::Rejected);
    });
    for (const ItemCase& item : items) {
        user.setModuleState(0);
        offered.clear();
        lockSeen = 0;
        form->Admin_MenuItem_Click(item.index);
        EXPECT_EQ(offered, (QStringList{QString::fromLatin1(item.userLabel), QStringLiteral("Admin")}))
            << item.index;
        EXPECT_EQ(lockSeen, 1) << item.index;
        EXPECT_EQ(form->IsProcessingLocked, 0) << item.index;

        // The list still holds two names from the call before. If no window came up now, it would
        // keep them and the comparison with one name would fail.
        user.setModuleState(item.adminOnlyBit);
        form->Admin_MenuItem_Click(item.index);
        EXPECT_EQ(offered, QStringList{QStringLiteral("Admin")}) << item.index;

        // Sets bits 0 to 30 except the module's own. For item 1 that leaves just bit 0 clear, so a
        // handler that looked at another module's bit would offer the Admin alone.
        user.setModuleState(0x7fffffff & ~item.adminOnlyBit);
        form->Admin_MenuItem_Click(item.index);
        EXPECT_EQ(offered.size(), 2) << "only the module's own bit counts: " << item.index;
    }
    offered.clear();
    form->IsProcessingLocked = 1;
    // A disabled item would ignore trigger() by itself, so it is enabled to make the lock the
    // reason for the refusal.
    form->menus->Admin_MenuItem[1]->setEnabled(true);
    form->menus->Admin_MenuItem[1]->setVisible(true);
    form->menus->Admin_MenuItem[1]->trigger();
    EXPECT_TRUE(offered.isEmpty()) << "ignored while processing is locked";
    // The refused command must not release a lock it did not take.
    EXPECT_EQ(form->IsProcessingLocked, 1);

    // Audit reporting asks as the reporting user.
    form->IsProcessingLocked = 0;
    // The last round of the loop left nearly all bits set, so the state is cleared before the
    // two-name list is expected.
    user.setModuleState(0);
    user.setReportingPassword(QStringLiteral("r1"));
    form->Options_MenuItem_Click(1);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Reporting User"), QStringLiteral("Admin")}));
    user.setModuleState(256);
    form->Options_MenuItem_Click(1);
    EXPECT_EQ(offered, QStringList{QStringLiteral("Admin")});
    // Must come before the end of the test, because the hook refers to its local variables.
    MsgBoxTesting::setModalHook(before);
}

// ---- Run and Help menus ---------------------------------------------------------------

TEST_F(CommandsMainFormTest, RunItemsAreRefusedWhileADocumentOrTheJobButtonsAreShown)
{
    const QString viewer =
        QStringLiteral("Functionality only available when viewer is not displaying documents");
    const QString buttons = QStringLiteral("Functionality only available when job buttons are not in use");
    form->JobButtons_Frame->show();
    form->mnuRun_Click(0);
    form->mnuRun_Click(1);
    form->mnuRun_Click(2);
    // Three calls but one message: item 0 is refused, while items 1 and 2 pass the job button
    // check.
    EXPECT_EQ(boxes.prompts(), QStringList{buttons})
        << "upload and routing do not need the job buttons out of the way";
    // Hidden again so that the refusals below can come from the loaded document alone.
    form->JobButtons_Frame->hide();

    loadSevenPages();
    for (int i = 0; i < 3; ++i)
        form->mnuRun_Click(i);
    // One message from the job buttons and three from the loaded document. The loop below starts
    // at 1 to pass over the first.
    ASSERT_EQ(boxes.requests().size(), 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(boxes.requests()[i].prompt, viewer);
        EXPECT_EQ(boxes.requests()[i].style & 0x70, MsgBoxStyle::Exclamation);
    }
}

TEST_F(CommandsMainFormTest, UserGuidesOpenFromTheProgramsFolderOrSayTheyAreMissing)
{
    TempFolder program;
    // The guides are looked for in this folder, so the files written next decide which ones are
    // found.
    root->setApplicationPath(program.path());
    // The returned path is kept to build the file address expected in the shell request.
    const QString standAlone = program.write(QStringLiteral("Velmora_QVX_User_Guide.PDF"), "%PDF-1.4\n");
    const QString zdx = program.write(QStringLiteral("Velmora_UG_ZDX.PDF"), "%PDF-1.4\n");
    const QString custom = program.write(QStringLiteral("Velmora_Custom_User_Guide.PDF"), "%PDF-1.4\n");

    form->menus->mnuUserGuide[0]->trigger(); // F1's item
    form->mnuUserGuide_Click(1);
    form->mnuUserGuide_Click(4);
    EXPECT_EQ(shellRequests,
              (QStringList{QStringLiteral("open ") + QUrl::fromLocalFile(standAlone).toString(),
                           QStringLiteral("open ") + QUrl::fromLocalFile(zdx).toString(),
                           QStringLiteral("open ") + QUrl::fromLocalFile(custom).toString()}));
    EXPECT_TRUE(boxes.requests().isEmpty());

    // No routing guide was written to the folder, so this item has to end in an error message.
    form->mnuUserGuide_Click(3);
    // With this flag off, item 0 looks for UserGuide.PDF, which is not in the folder. The item
    // that opened a guide above now reports a missing file.
    Startup().IsNoDocsMode = false;
    form->mnuUserGuide_Click(0);
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Error: Unable to locate ") +
                                              program.file(QStringLiteral("Velmora_UG_ROUTING.PDF")));
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
    EXPECT_EQ(boxes.requests()[1].prompt,
              QStringLiteral("Error: Unable to locate ") + program.file(QStringLiteral("UserGuide.PDF")));
    // Still the three from before: a missing guide must not be passed on to the desktop.
    EXPECT_EQ(shellRequests.size(), 3);
}

TEST_F(CommandsMainFormTest, WebsiteItemsAndTheOnScreenKeyboardGoToTheDesktop)
{
    form->menus->mnuHelpWebsite[0]->trigger();
    form->menus->mnuHelpWebsite[1]->trigger();
    ASSERT_EQ(shellRequests.size(), 2);
    EXPECT_EQ(shellRequests[0], QStringLiteral("open ") + Main_Form::HelpWebsiteAddress(0));
    EXPECT_EQ(shellRequests[1], QStringLiteral("open ") + Main_Form::HelpWebsiteAddress(1));
    // Without this, both items could lead to the same page and the two comparisons above would
    // still pass.
    EXPECT_NE(Main_Form::HelpWebsiteAddress(0), Main_Form::HelpWebsiteAddress(1));
    EXPECT_TRUE(QUrl(Main_Form::HelpWebsiteAddress(0)).isValid());
    form->menus->mnuDisplayOSK->trigger();
    ASSERT_EQ(shellRequests.size(), 3);
    // Checks just how the request begins; the program it starts is left open.
    EXPECT_TRUE(shellRequests[2].startsWith(QStringLiteral("start"))) << shellRequests[2].toStdString();
}

} // namespace
