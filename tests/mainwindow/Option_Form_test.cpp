// The options window from the main window's "&Options" menu item, on a fresh settings
// file: what it shows, what "&Save" stores, what it refuses, what "&Cancel" leaves, the
// passwords behind "Change P&asswords..." and the audit database it (re-)initialises.
#include "audit/Audit_Code_Database.h"
#include "forms/Option_Form.h"
#include "forms/PasswordsConfig_Form.h"
#include "forms/Password_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/ini/ProfileFile.h"
#include "support/MainFormTestBase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Runs the options window as a modal dialog without a user. openOptions files a handler under the
// window's object name and triggers the menu item; the modal call lands in answerModal, which
// looks the name up and lets the handler work the window and give the dialog's result. Windows
// opened from inside it, such as the password ones, take the same path through handlers of their
// own, which a test must file beforehand. Results are then checked in three places: the record in
// memory (root), the raw file (settingsFile) and a second settings object loaded from that file
// (reread).
class OptionFormTest : public MainFormTestBase
{
protected:
    OptionFormTest() : MainFormTestBase(MsgBoxResult::Yes) {}
    // Each modal window is answered by the handler of its object name, else cancelled.
    int answerModal(QWidget& window) override
    {
        shown << window.objectName();
        const auto handler = handlers.find(window.objectName());
        if (handler == handlers.end()) return int(QDialog::Rejected);
        return handler->second(window);
    }
    // Opens the options window from the menu; act works on it, then the window is left
    // with Save (saved = true) or Cancel. The dialog's result.
    int openOptions(const std::function<void(Option_Form&)>& act, bool save)
    {
        // Neither Rejected (0) nor Accepted (1), so a menu item that opens no window fails a
        // comparison with either result.
        int result = -1;
        // The handler holds references to act, save and result, so it is good for this call alone;
        // the next call files a new one under the same name before it triggers the menu. The cast
        // below is unchecked and rests on the object name.
        handlers[QStringLiteral("Option_Form")] = [&](QWidget& w) {
            auto& options = static_cast<Option_Form&>(w);
            act(options);
            (save ? options.Save_Button : options.Cancel_Button)->click();
            // A refused Save leaves the window open and not accepted. Cancel then closes it, so a
            // refusal reaches the caller as Rejected: page count "0" gives Rejected, "1" gives
            // Accepted.
            if (options.result() != QDialog::Accepted && save) options.Cancel_Button->click();
            result = options.result();
            return result;
        };
        // The modal window is answered inside this call, so result is already set when trigger
        // returns.
        form->menus->Options_MenuItem[0]->trigger();
        return result;
    }
    QByteArray settingsFile() const
    {
        // Reads the bytes on disk, past any settings object, so a test can look at the stored form
        // of a value. A file that cannot be opened gives an empty array.
        QFile file(tmp.file(QStringLiteral("Velmora.cfg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The settings as the next session reads them.
    std::unique_ptr<VelmoraSettings_Class> reread()
    {
        // The cache goes first, so that the load below takes its values from the file and not from
        // what this session still holds.
        ProfileFile::DropCache();
        auto again = std::make_unique<VelmoraSettings_Class>();
        // The new object must be pointed at the test's own file before Load.
        again->MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
        // After a failed load the caller still gets the object, with the failure recorded.
        EXPECT_TRUE(again->Load());
        return again;
    }
    // The file without the lines of saved window places.
    QList<QByteArray> withoutPlaces(const QByteArray& text) const
    {
        // Lines are matched by how they begin, so whatever else starts with "Password" is left out
        // too. The kept lines stay in file order, which means that comparing two results also
        // compares the order of the settings.
        QList<QByteArray> kept;
        for (const QByteArray& line : text.split('\n'))
            if (!line.startsWith("AdminSettings") && !line.startsWith("Password") &&
                !line.startsWith("PasswordsConfig_Form"))
                kept << line;
        return kept;
    }

    std::map<QString, std::function<int(QWidget&)>> handlers;
    QStringList shown;
};

// Every control, the value the test puts in, the stored property it must reach, and the
// control showing the stored value again when the window next opens.
struct Control
{
    // Only names the row in a failure message; no control is looked up by it.
    const char* name;
    std::function<void(Option_Form&)> set;
    // Called with the reread settings, so the value has been through the file.
    std::function<QVariant(VelmoraSettings_Class&)> stored;
    // Compared with both the stored and the shown value. A number is turned into text for the
    // second comparison, as a line box can only give text.
    QVariant expected;
    std::function<QVariant(Option_Form&)> shown;
};

// Takes a pointer to member because the rows are built before any window exists; the box is looked
// up in whichever window is passed in later, here the second one opened.
std::function<QVariant(Option_Form&)> ticked(QCheckBox* Option_Form::*box)
{
    return [box](Option_Form& f) { return QVariant((f.*box)->isChecked()); };
}

// The line box counterpart of ticked. It gives a string even where the setting is a number.
std::function<QVariant(Option_Form&)> textOf(QLineEdit* Option_Form::*box)
{
    return [box](Option_Form& f) { return QVariant((f.*box)->text()); };
}

TEST_F(OptionFormTest, SaveStoresEveryControlForTheNextSession)
{
    // A changed data folder brings a restart message and a missing one a question as well, and
    // this test expects no message box at all. The row therefore puts in the folder the fixture
    // already has.
    const QString dataFolder = data.path();
    const QString auditFolder = tmp.file(QStringLiteral("audit"));
    QDir().mkpath(auditFolder);
    // The return type is written out because a plain lambda would drop the reference and return a
    // copy of the settings.
    const auto user = [](VelmoraSettings_Class& r) -> UserSettings_Class& { return r.UserSettings(); };
    // The rows are applied from top to bottom in one window, and the order matters. click() does
    // nothing on a disabled box, so UseJobButtonInterface has to come before the two job-button
    // boxes that it enables. The rows that use click() thereby also check that the box could be
    // reached by the operator, which setChecked() would not.
    const std::vector<Control> controls = {
        {"HideSplashScreen", [](Option_Form& f) { f.chkHideSplashScreen->setChecked(true); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).HideSplashScreen()); }, true,
         ticked(&Option_Form::chkHideSplashScreen)},
        {"FitToWindow", [](Option_Form& f) { f.chkFitToWindow->setChecked(true); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).FitToWindow()); }, true,
         ticked(&Option_Form::chkFitToWindow)},
        {"MinimiseViewerDuringScan", [](Option_Form& f) { f.chkMinimiseViewerDuringScan->setChecked(true); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).MinimiseViewerDuringScan()); }, true,
         ticked(&Option_Form::chkMinimiseViewerDuringScan)},
        {"ShowStartupHints", [](Option_Form& f) { f.chkShowStartupHints->setChecked(false); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).ShowStartupHints()); }, false,
         ticked(&Option_Form::chkShowStartupHints)},
        {"UseJobButtonInterface", [](Option_Form& f) { f.chkUseJobButtonInterface->click(); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).UseJobButtonInterface()); }, true,
         ticked(&Option_Form::chkUseJobButtonInterface)},
        {"MoveToNextJobButton", [](Option_Form& f) { f.chkMoveToNextJobButton->click(); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).MoveToNextJobButton()); }, true,
         ticked(&Option_Form::chkMoveToNextJobButton)},
        {"UseJobButtonMenuPage", [](Option_Form& f) { f.chkUseJobButtonMenuPage->click(); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).UseJobButtonMenuPage()); }, true,
         ticked(&Option_Form::chkUseJobButtonMenuPage)},
        {"CorrectOCRDuringSave", [](Option_Form& f) { f.chkCorrectOCRDuringSave->setChecked(true); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).CorrectOCRDuringSave()); }, true,
         ticked(&Option_Form::chkCorrectOCRDuringSave)},
        {"PagesToScan_Default",
         [](Option_Form& f) { f.txtDefaultPagesToScan->setText(QStringLiteral("42")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).PagesToScan_Default()); }, 42,
         textOf(&Option_Form::txtDefaultPagesToScan)},
        {"UseSMTPEmail", [](Option_Form& f) { f.chkUseSMTPEmail->setChecked(true); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).UseSMTPEmail()); }, true,
         ticked(&Option_Form::chkUseSMTPEmail)},
        // A pasted double quote becomes an apostrophe, and blanks round the text go.
        {"SMTPHost", [](Option_Form& f) { f.txtSMTPHost->setText(QStringLiteral("  mail.\"x\".test ")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).SMTPHost()); },
         QStringLiteral("mail.'x'.test"), textOf(&Option_Form::txtSMTPHost)},
        {"SMTPLogin", [](Option_Form& f) { f.txtSMTPLogin->setText(QStringLiteral("clerk")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).SMTPLogin()); }, QStringLiteral("clerk"),
         textOf(&Option_Form::txtSMTPLogin)},
        {"SMTPPassword", [](Option_Form& f) { f.txtSMTPPassword->setText(QStringLiteral("M4ilSecret")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).SMTPPassword()); },
         QStringLiteral("M4ilSecret"), textOf(&Option_Form::txtSMTPPassword)},
        {"SMTPSendersName",
         [](Option_Form& f) { f.txtSMTPSendersName->setText(QStringLiteral("Front Desk")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).SMTPSendersName()); },
         QStringLiteral("Front Desk"), textOf(&Option_Form::txtSMTPSendersName)},
        {"SMTPReplyAddress",
         [](Option_Form& f) { f.txtSMTPReplyAddress->setText(QStringLiteral("desk@x.test")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).SMTPReplyAddress()); },
         QStringLiteral("desk@x.test"), textOf(&Option_Form::txtSMTPReplyAddress)},
        {"MailAllowPlainText", [](Option_Form& f) { f.chkMailAllowPlainText->setChecked(true); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).MailAllowPlainText()); }, true,
         ticked(&Option_Form::chkMailAllowPlainText)},
        {"MailCAFile", [](Option_Form& f) { f.txtMailCAFile->setText(QStringLiteral("/etc/ca.pem")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).MailCAFile()); },
         QStringLiteral("/etc/ca.pem"), textOf(&Option_Form::txtMailCAFile)},
        {"AuditDirectory", [&](Option_Form& f) { f.txtAuditDirectory->setText(auditFolder); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).AuditDirectory()); }, auditFolder,
         textOf(&Option_Form::txtAuditDirectory)},
        {"AuditODBC_DSN", [](Option_Form& f) { f.txtAuditDSN->setText(QStringLiteral("AuditDSN")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).AuditODBC_DSN()); },
         QStringLiteral("AuditDSN"), textOf(&Option_Form::txtAuditDSN)},
        {"AuditODBC_User", [](Option_Form& f) { f.txtAuditODBCUser->setText(QStringLiteral("auditor")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).AuditODBC_User()); },
         QStringLiteral("auditor"), textOf(&Option_Form::txtAuditODBCUser)},
        {"AuditODBC_Password",
         [](Option_Form& f) { f.txtAuditODBCPassword->setText(QStringLiteral("0dbcSecret")); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).AuditODBC_Password()); },
         QStringLiteral("0dbcSecret"), textOf(&Option_Form::txtAuditODBCPassword)},
        {"AuditUseODBC", [](Option_Form& f) { f.chkAuditUseODBC->click(); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).AuditUseODBC()); }, true,
         ticked(&Option_Form::chkAuditUseODBC)},
        {"ApplicationDataPath", [&](Option_Form& f) { f.txtAppDataPath->setText(dataFolder); },
         [&](VelmoraSettings_Class& r) { return QVariant(user(r).ApplicationDataPath()); }, dataFolder,
         textOf(&Option_Form::txtAppDataPath)},
    };
    bool jobButtonPanelTimer = false;
    ASSERT_EQ(openOptions(
                  [&](Option_Form& f) {
                      EXPECT_EQ(f.windowTitle(), QStringLiteral("Options"));
                      // Looked at before any row is applied, so this is the tab the window opens
                      // on.
                      EXPECT_EQ(f.tabOptions->tabText(f.tabOptions->currentIndex()), QStringLiteral("Audit"));
                      for (const Control& c : controls) c.set(f);
                  },
                  true),
              int(QDialog::Accepted));
    // Tells only that Save started the timer; the panel itself is not looked at here.
    jobButtonPanelTimer = form->JobButton_Timer->isActive();
    EXPECT_TRUE(jobButtonPanelTimer) << "the job-button panel comes back under its interface";
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    auto again = reread();
    // EXPECT lets the loop go on, so one run reports every row that was not stored.
    for (const Control& c : controls)
        EXPECT_EQ(c.stored(*again), c.expected)
            << c.name << ": " << c.stored(*again).toString().toStdString();
    // The rows above have just read both passwords back unchanged, so the file does hold them;
    // here they must not be found in it, or in the log, as plain text.
    const QByteArray file = settingsFile();
    for (const char* secret : {"M4ilSecret", "0dbcSecret"}) {
        EXPECT_FALSE(file.contains(secret)) << secret;
        for (const QString& line : logged()) EXPECT_FALSE(line.contains(QString::fromLatin1(secret)));
    }

    // The next opening shows what was stored.
    openOptions(
        [&](Option_Form& f) {
            for (const Control& c : controls) {
                QVariant expected = c.expected;
                // QVariant does not treat the number 42 and the text "42" as equal, so the page
                // count is turned into text first. The bool and string rows are of other types and
                // pass through as they are.
                if (expected.typeId() == QMetaType::Int) expected = QString::number(expected.toInt());
                EXPECT_EQ(c.shown(f), expected) << c.name << ": " << c.shown(f).toString().toStdString();
            }
            // Enabled by the stored setting alone, since nothing has been clicked in this window.
            EXPECT_TRUE(f.chkMoveToNextJobButton->isEnabled());
            // text() gives the real password whatever the echo mode, which is why the row above
            // could compare it; the mode governs what is drawn on the screen.
            EXPECT_EQ(f.txtSMTPPassword->echoMode(), QLineEdit::Password);
            EXPECT_EQ(f.txtAuditODBCPassword->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(f.chkAuditUseODBC->isChecked());
            EXPECT_FALSE(f.InitialiseAuditDatabase_Button->isEnabled()) << "ODBC: no built-in database";
            // Disabled but not emptied: the AuditDirectory row above still found its folder in the
            // box.
            EXPECT_FALSE(f.txtAuditDirectory->isEnabled());
            EXPECT_TRUE(f.txtAuditDSN->isEnabled());
            EXPECT_TRUE(f.Browse_Audit_Button->isEnabled());
        },
        false);
}

TEST_F(OptionFormTest, CancelChangesNothingOnDisk)
{
    const QByteArray before = settingsFile();
    // Set beforehand so that the check below means something: the flag must be cleared when the
    // window is left, even by Cancel.
    form->doc.IsBusy = true;
    EXPECT_EQ(openOptions(
                  [](Option_Form& f) {
                      f.chkHideSplashScreen->setChecked(true);
                      f.txtSMTPHost->setText(QStringLiteral("changed"));
                      f.txtDefaultPagesToScan->setText(QStringLiteral("7"));
                  },
                  false),
              int(QDialog::Rejected));
    EXPECT_FALSE(form->doc.IsBusy);
    // The places of windows may be written even when the operator cancels, so those lines are left
    // out on both sides.
    EXPECT_EQ(withoutPlaces(settingsFile()), withoutPlaces(before));
    // The record in memory must be untouched as well, or a later save would write the cancelled
    // value.
    EXPECT_FALSE(root->UserSettings().HideSplashScreen());
}

TEST_F(OptionFormTest, PageCountIsCheckedBeforeAnythingIsStored)
{
    struct Case
    {
        const char* typed;
        bool saved;
        int32_t stored;
    };
    // The accepted range is 1 to 999: 0 and 1000 fall just outside it, 1 and 999 are its ends.
    // Text that is no number is refused, while an empty box is accepted and 999 stays stored.
    const Case cases[] = {{"0", false, 999}, {"1000", false, 999}, {"abc", false, 999},
                          {"", true, 999},   {"999", true, 999},   {"1", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A recorder for each round, so that prompts() below holds the boxes of this round alone.
        MsgBoxRecorder local(MsgBoxResult::OK);
        const int result = openOptions(
            [&](Option_Form& f) {
                // A second, valid change made along with the page count. For "abc" it must stay
                // false in the file, for "1" it must arrive as true, which shows that the check
                // comes before the first value is stored.
                f.chkFitToWindow->setChecked(true);
                f.txtDefaultPagesToScan->setText(QString::fromLatin1(c.typed));
            },
            true);
        EXPECT_EQ(result == QDialog::Accepted, c.saved);
        if (!c.saved) {
            // ASSERT, because the next line reads the first request and there must be one.
            ASSERT_EQ(local.prompts(), QStringList{QStringLiteral("Invalid number of pages to scan specified!")});
            EXPECT_EQ(local.requests()[0].style & 0x70, MsgBoxStyle::Critical);
        }
        auto again = reread();
        EXPECT_EQ(again->UserSettings().PagesToScan_Default(), c.stored);
        EXPECT_EQ(again->UserSettings().FitToWindow(), c.saved) << "a refused save stores nothing";
        // Puts memory and file back to unticked and 999. Without this a saved round would leave
        // FitToWindow ticked, and the next refused round would find it stored and fail.
        root->UserSettings().setFitToWindow(false);
        root->UserSettings().setPagesToScan_Default(999);
        ASSERT_TRUE(root->UserSettings().Save());
    }
}

TEST_F(OptionFormTest, HiddenKodakValuesAreLeftAsStored)
{
    useSettings("KodakINI_Path=\"/opt/kodak/mine.ini\"\r\nKodakKeyName0=\"Mine0\"", QByteArray());
    // The form from the set-up was built before these settings were put in place, so a new one is
    // needed to work from them.
    form = std::make_unique<Main_Form>();
    ASSERT_EQ(openOptions(
                  [](Option_Form& f) {
                      // isVisibleTo asks whether the frame would show if the window did, so the
                      // answer does not depend on the window being on the screen or on the current
                      // tab.
                      EXPECT_FALSE(f.fraKodak->isVisibleTo(&f));
                      EXPECT_EQ(f.txtKodakINIPath->text(), QStringLiteral("/opt/kodak/mine.ini"));
                      // The hidden box is filled from the settings, so emptying it would wipe the
                      // path if Save read it. The path must come back unchanged below.
                      f.txtKodakINIPath->clear();
                  },
                  true),
              int(QDialog::Accepted));
    auto again = reread();
    EXPECT_EQ(again->KodakINI_Path(), QStringLiteral("/opt/kodak/mine.ini"));
    EXPECT_EQ(again->KodakKeyName(0), QStringLiteral("Mine0"));
    EXPECT_EQ(again->KodakKeyName(1), QStringLiteral("Current_i40_1")) << "the default stays the default";
    EXPECT_TRUE(settingsFile().contains("KodakINI_Path=\"/opt/kodak/mine.ini\""));
}

TEST_F(OptionFormTest, JobButtonRulesAndMenuPageReset)
{
    // Any page other than 0 would do: the reset to 0 can be seen only if the page was something
    // else before.
    root->UserSettings().setJobButtonPage(5);
    ASSERT_TRUE(root->UserSettings().Save());
    ASSERT_EQ(openOptions(
                  [](Option_Form& f) {
                      // A failed ASSERT leaves only this lambda; openOptions still goes on to
                      // click Save.
                      ASSERT_TRUE(f.chkUseBatchScanningInterface->isChecked());
                      EXPECT_FALSE(f.chkMoveToNextJobButton->isEnabled());
                      f.chkUseJobButtonInterface->click();
                      EXPECT_TRUE(f.chkUseJobButtonMenuPage->isEnabled());
                      f.chkUseJobButtonMenuPage->click();
                      // Clearing the batch interface clears and disables the rest.
                      f.chkUseBatchScanningInterface->click();
                      EXPECT_FALSE(f.chkUseJobButtonInterface->isEnabled());
                      EXPECT_FALSE(f.chkUseJobButtonInterface->isChecked());
                      EXPECT_FALSE(f.chkUseJobButtonMenuPage->isChecked());
                      // Ticking the batch interface again does not bring the other ticks back.
                      // Both boxes are clear at this point, so one click on each sets it; had they
                      // been restored, the clicks would clear them and the check after Save would
                      // fail.
                      f.chkUseBatchScanningInterface->click();
                      f.chkUseJobButtonInterface->click();
                      f.chkUseJobButtonMenuPage->click();
                  },
                  true),
              int(QDialog::Accepted));
    form->JobButton_Timer->stop(); // the panel would show its menu page
    // (A load always starts on the menu page: the record in memory shows the reset.)
    EXPECT_TRUE(reread()->UserSettings().UseJobButtonMenuPage());
    EXPECT_EQ(root->UserSettings().JobButtonPage(), 0) << "switching the menu page on resets the page";
    // The reset belongs to the change from off to on. The first save made that change and took
    // page 5 to 0; this one finds the setting already on, so page 3 must survive.
    root->UserSettings().setJobButtonPage(3);
    ASSERT_TRUE(root->UserSettings().Save());
    openOptions([](Option_Form&) {}, true);
    form->JobButton_Timer->stop();
    EXPECT_EQ(root->UserSettings().JobButtonPage(), 3) << "already on: the page stays";
}

TEST_F(OptionFormTest, RestartWarningsForDataFolderAndWorkstationSettings)
{
    const QString newData = tmp.file(QStringLiteral("newdata"));
    boxes.queueAnswer(MsgBoxResult::Yes); // create the missing folder
    ASSERT_EQ(openOptions(
                  [&](Option_Form& f) {
                      f.txtAppDataPath->setText(newData);
                      // Flips whatever the box shows, so that it is a change whichever way the
                      // setting stood.
                      f.chkUseWorkstationSettings->setChecked(!f.chkUseWorkstationSettings->isChecked());
                  },
                  true),
              int(QDialog::Accepted));
    const QString title = QApplication::applicationName();
    const QStringList prompts = boxes.prompts();
    // The order is fixed as well: the question about the missing folder, then the data folder
    // message, then the workstation message. ASSERT guards the indexing below.
    ASSERT_EQ(prompts.size(), 3) << prompts.join(u'|').toStdString();
    EXPECT_TRUE(prompts[0].contains(newData));
    EXPECT_EQ(prompts[1], QStringLiteral("The change you made to the default data directory requires a restart.\n"
                                         "Please shutdown ") + title + QStringLiteral(" and restart it!"));
    EXPECT_EQ(prompts[2], QStringLiteral("The change you made to workstation settings requires a restart.\n"
                                         "Please shutdown ") + title + QStringLiteral(" and restart it!"));
    EXPECT_TRUE(QDir(newData).exists());
    // (The user settings now live in the other settings file, until the restart.)
    EXPECT_EQ(root->UserSettings().ApplicationDataPath(), newData);

    // A refused folder keeps the window open and stores nothing.
    boxes.queueAnswer(MsgBoxResult::No);
    EXPECT_EQ(openOptions([&](Option_Form& f) { f.txtAppDataPath->setText(tmp.file(QStringLiteral("other"))); },
                          true),
              int(QDialog::Rejected));
    EXPECT_EQ(root->UserSettings().ApplicationDataPath(), newData);
}

TEST_F(OptionFormTest, ChangePasswordsAsksTheAdministratorFirst)
{
    root->UserSettings().setAdminPassword(QStringLiteral("B0ss"));
    ASSERT_TRUE(root->UserSettings().Save());
    int passwordsShown = 0;
    // One entry is used up each time the password window is shown: first "wrong", then "B0ss". The
    // handler holds the list by reference, so filling it again further down serves the later
    // tries.
    QStringList typed{QStringLiteral("wrong"), QStringLiteral("B0ss")};
    handlers[QStringLiteral("Password_Form")] = [&](QWidget& w) {
        auto& p = static_cast<Password_Form&>(w);
        EXPECT_EQ(p.User_ComboBox->currentText(), QStringLiteral("Admin"));
        // takeFirst must not be called on an empty list; a try beyond those listed gets an empty
        // password.
        p.Password_TextBox->setText(typed.isEmpty() ? QString() : typed.takeFirst());
        // The handler presses no button: its return value alone stands for OK, and the typed text
        // is left in the box for the caller.
        return int(QDialog::Accepted);
    };
    handlers[QStringLiteral("PasswordsConfig_Form")] = [&](QWidget& w) {
        ++passwordsShown;
        auto& p = static_cast<PasswordsConfig_Form&>(w);
        p.optUseAdmin[2]->click();
        p.Ok_Button->click();
        return p.result();
    };
    openOptions([](Option_Form& f) { f.SetAdminPassword_Button->click(); }, false);
    EXPECT_EQ(passwordsShown, 1);
    // One message for two tries: the wrong password is reported, the right one goes straight on.
    EXPECT_EQ(boxes.prompts(), QStringList{Password_Form::WrongPasswordText(QStringLiteral("Admin"), false)});
    // The options window was left with Cancel, so the choice made in the password window was
    // stored by that window's own OK.
    EXPECT_EQ(reread()->UserSettings().ModuleState(), 16);

    // Three wrong tries: no password settings.
    typed = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    openOptions([](Option_Form& f) { f.SetAdminPassword_Button->click(); }, false);
    // The count runs on from the first part, so 1 means that the window was not shown again.
    EXPECT_EQ(passwordsShown, 1);
}

TEST_F(OptionFormTest, InitialiseDatabaseMakesThenRemakesItWithABackup)
{
    const QString auditFolder = tmp.file(QStringLiteral("auditdb"));
    QDir().mkpath(auditFolder);
    const QString database = auditFolder + QStringLiteral("/Velmora_Audit.db");
    // A missing folder is refused.
    openOptions(
        [&](Option_Form& f) {
            f.txtAuditDirectory->setText(tmp.file(QStringLiteral("nowhere")));
            f.InitialiseAuditDatabase_Button->click();
        },
        false);
    // This refusal goes to the fixture's recorder; the later steps each set up their own, so their
    // lists start empty.
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral(
                                   "Audit Directory specified does not exist! Please reselect a valid audit directory")});
    // A new database: the folder is stored at once, the tables are there.
    {
        MsgBoxRecorder local(MsgBoxResult::Yes);
        openOptions(
            [&](Option_Form& f) {
                f.txtAuditDirectory->setText(auditFolder);
                f.InitialiseAuditDatabase_Button->click();
            },
            false);
        EXPECT_EQ(local.prompts(), QStringList{QStringLiteral("The audit datebase has been initialised")});
    }
    ASSERT_TRUE(QFile::exists(database));
    EXPECT_EQ(reread()->UserSettings().AuditDirectory(), auditFolder) << "stored although Cancel closed the window";
    {
        // A connection of its own name keeps clear of the program's. The braces matter: db must be
        // gone before removeDatabase is called, as Qt wants no object still using a connection
        // that is removed.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("optiontest"));
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        // The added row makes this file differ from a newly made one, so that the comparisons
        // below can tell the old database from its replacement.
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("INSERT INTO Completed_Work (Operator_Name) VALUES ('kept')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("optiontest"));
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray oldBytes = bytesOf(database);
    // Re-initialising with a backup first.
    {
        MsgBoxRecorder local(MsgBoxResult::Yes);
        // The folder is not typed again: the window takes it from the settings stored by the first
        // initialisation.
        openOptions([&](Option_Form& f) { f.InitialiseAuditDatabase_Button->click(); }, false);
        EXPECT_EQ(local.prompts(),
                  (QStringList{QStringLiteral(" Are you sure you want re-initialise the audit database?"),
                               QStringLiteral(" Do you want to a make a backup copy first?"),
                               QStringLiteral("The audit datebase has been re-initialised.")}));
    }
    // The name is matched by its ending, as what stands before it is not fixed here. Exactly one
    // backup may exist, for the first initialisation had no old database to copy.
    const QStringList backups = QDir(data.file(QStringLiteral("Backups")))
                                    .entryList({QStringLiteral("*_Velmora_Audit.db")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    // The backup must equal the old file byte for byte, the added row included.
    EXPECT_EQ(bytesOf(data.file(QStringLiteral("Backups/")) + backups[0]), oldBytes);
    EXPECT_NE(bytesOf(database), oldBytes) << "the new database replaces the old";
    EXPECT_TRUE(Audit_Code::DamageOfDatabaseFile(database).isEmpty());
    // Cancel at the backup question leaves the database alone.
    const QByteArray current = bytesOf(database);
    {
        MsgBoxRecorder local(MsgBoxResult::Yes);
        // Yes to re-initialising, then Cancel at the backup question. With just two prompts, no
        // message of success followed.
        local.queueAnswer(MsgBoxResult::Yes);
        local.queueAnswer(MsgBoxResult::Cancel);
        openOptions([&](Option_Form& f) { f.InitialiseAuditDatabase_Button->click(); }, false);
        EXPECT_EQ(local.prompts().size(), 2);
    }
    EXPECT_EQ(bytesOf(database), current);
}

// With SMTP mail under the batch-scanning interface the toolbar's "Email" button waits for
// all five SMTP settings: the Email tab names those still empty as they are typed, and Save
// shows or hides the button by the same rule.
TEST_F(OptionFormTest, TheEmailTabNamesTheSmtpSettingsTheEmailButtonWaitsFor)
{
    const auto q = [](const char* text) { return QString::fromUtf8(text); };
    // Fetched once and used in all rounds: it is the same toolbar action whose visibility each
    // Save changes.
    QAction* email = form->menus->button(q("Email"));
    ASSERT_TRUE(email);
    const QString waits =
        QStringLiteral("The toolbar's Email button stays hidden until these are filled in: ");
    // A text of blanks counts as empty: in the first case the host and sender's name are filled,
    // while "", " " and "" leave Login, Pwd and Reply Address to be named, in the order of the
    // boxes. The last case has the same five empty texts as the second, but without SMTP mail
    // nothing is missing and the button shows.
    const struct
    {
        const char* name;
        bool smtp;
        QStringList texts; // host, login, password, from name, reply address
        QString hint;      // empty: no hint shown
        bool buttonShown;
    } cases[] = {
        {"three empty",
         true,
         {q("mail.test"), q(""), q(" "), q("Scanner"), q("")},
         waits + q("Login, Pwd, Reply Address"),
         false},
        {"all empty",
         true,
         {q(""), q(""), q(""), q(""), q("")},
         waits + q("SMTP Host, Login, Pwd, From Name, Reply Address"),
         false},
        {"all five",
         true,
         {q("mail.test"), q("scan"), q("pw"), q("Scanner"), q("scan@test")},
         QString(),
         true},
        {"no SMTP mail", false, {q(""), q(""), q(""), q(""), q("")}, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString hint;
        bool hintShown = false;
        openOptions(
            [&](Option_Form& f) {
                // setChecked sets the state wanted whatever the previous round stored, where
                // click() would flip it.
                f.chkUseBatchScanningInterface->setChecked(true);
                f.chkUseSMTPEmail->setChecked(c.smtp);
                // Same order as texts in the case. Inside this lambda the name hides the fixture's
                // message box recorder.
                QLineEdit* boxes[] = {f.txtSMTPHost, f.txtSMTPLogin, f.txtSMTPPassword, f.txtSMTPSendersName,
                                      f.txtSMTPReplyAddress};
                for (int i = 0; i < 5; ++i)
                    boxes[i]->setText(c.texts[i]);
                // Read while the window is open and before Save: the hint has to follow the
                // typing.
                hint = f.lblSMTPMissing->text();
                // isHidden tells whether the label itself was hidden. isVisible would also be
                // false when another tab is in front.
                hintShown = !f.lblSMTPMissing->isHidden();
            },
            true);
        EXPECT_EQ(hint, c.hint);
        EXPECT_EQ(hintShown, !c.hint.isEmpty());
        // Looked at after Save, which is what applies the rule to the toolbar. The third case
        // follows two that hid the button, so it also shows that the button comes back.
        EXPECT_EQ(email->isVisible(), c.buttonShown);
    }
}
} // namespace
