// The password settings window and the password window's login and change entries, on
// a real settings file: what the operator chooses and types, and what is stored.
#include "forms/PasswordsConfig_Form.h"
#include "forms/Password_Form.h"
#include "foundation/Scrambler.h"
#include "jobconfig/ModulePasswords.h"
#include "forms/FormsTestSupport.h"
#include "support/MsgBoxRecorder.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

using ModulePasswords::Protection;

// One showing of the password window: the login (login mode), the password and the
// confirmation typed, then OK or Cancel.
struct Typed
{
    const char* login;
    const char* password;
    const char* confirm;
    // Entries that leave this out press OK, so just the cancelling rows need to spell out false.
    bool ok = true;
};

// Answers each showing of Password_Form with the next entry; records the captions and
// what the window showed.
class PasswordAnswers
{
public:
    // The handler captures this object, so an instance must stay where it was built. m_entries is
    // declared before m_modal and therefore exists before the handler can be called.
    explicit PasswordAnswers(std::deque<Typed> entries)
        : m_entries(std::move(entries)), m_modal([this](QWidget& w) { return answer(w); })
    {
    }
    QStringList captions;
    QStringList loginBoxShown, confirmRowShown; // "1"/"0" per showing
    int shown() const { return m_modal.count(); }

private:
    // Runs once for each modal window. A window of another type, or a showing beyond the prepared
    // entries, is cancelled, so a form that asks too often ends its loop instead of waiting for
    // input.
    int answer(QWidget& window)
    {
        auto* form = qobject_cast<Password_Form*>(&window);
        if (!form || m_entries.empty()) return QDialog::Rejected;
        captions << form->windowTitle();
        // isVisibleTo asks whether the box would show if the form did, so the answer doesn't
        // depend on the form itself being on screen.
        loginBoxShown << QString::number(form->User_Textbox->isVisibleTo(form));
        confirmRowShown << QString::number(form->Confirm_TextBox->isVisibleTo(form));
        // Copied before pop_front, which destroys the entry at the front.
        const Typed t = m_entries.front();
        m_entries.pop_front();
        form->User_Textbox->setText(QString::fromUtf8(t.login));
        form->Password_TextBox->setText(QString::fromUtf8(t.password));
        form->Confirm_TextBox->setText(QString::fromUtf8(t.confirm));
        // The returned code stands for the button. The texts are filled in on a cancelled showing
        // too, which checks that the form ignores them then.
        return t.ok ? QDialog::Accepted : QDialog::Rejected;
    }
    std::deque<Typed> m_entries;
    ModalAnswer m_modal;
};

class PasswordEntryTest : public PositionTest
{
protected:
    MsgBoxRecorder boxes;
};

// A blank login costs one attempt. With three attempts, the first two blanks bring the "try again"
// text and the third brings the refusal and ends the call with false.
TEST_F(PasswordEntryTest, LoginModeAsksForALoginUntilOneIsTyped)
{
    struct Case
    {
        const char* name;
        std::deque<Typed> typed;
        int maxAttempts;
        bool granted;
        QStringList warnings;
    };
    const QString again = Password_Form::BlankLoginText(false);
    const QString denied = Password_Form::BlankLoginText(true);
    // The "cancel" row types a full login and still gets no grant and no warning: Cancel is
    // decided before the texts are looked at.
    const Case cases[] = {
        {"login at once", {{"jsmith", "pw", ""}}, 3, true, {}},
        {"blank then login", {{"", "pw", ""}, {"jsmith", "pw2", ""}}, 3, true, {again}},
        {"three blanks", {{"", "", ""}, {"", "x", ""}, {"", "", ""}}, 3, false, {again, again, denied}},
        {"cancel", {{"jsmith", "pw", "", false}}, 3, false, {}},
        {"blank then cancel", {{"", "", ""}, {"x", "", "", false}}, 3, false, {again}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for each case keeps the warnings of one row out of the next row's count.
        MsgBoxRecorder local;
        PasswordAnswers answers(c.typed);
        Password_Form form;
        // The typed passwords differ from the one passed in here, and the login is granted all the
        // same: in this mode the form asks for a login that isn't blank and leaves judging the
        // password to the caller.
        const bool granted = form.EnterPasswords({QStringLiteral("Login")}, {QString::fromLatin1("~^&*(")},
                                                 QStringLiteral("Objective Login"), c.maxAttempts);
        EXPECT_EQ(granted, c.granted);
        // Running out of attempts counts as cancelled too, so UserCancelled() alone doesn't tell
        // the caller whether Cancel was pressed.
        EXPECT_EQ(form.UserCancelled(), !c.granted);
        EXPECT_EQ(local.prompts(), c.warnings);
        for (const MsgBoxRequest& r : local.requests()) EXPECT_EQ(r.title, QStringLiteral("Invalid Login/Password"));
        // QStringList(n, text) builds n copies, so this checks the number of showings as well as
        // the state in each one.
        EXPECT_EQ(answers.loginBoxShown, QStringList(answers.shown(), QStringLiteral("1")));
        EXPECT_EQ(answers.confirmRowShown, QStringList(answers.shown(), QStringLiteral("0")));
        EXPECT_EQ(form.User_Textbox->echoMode(), QLineEdit::Normal);
        if (c.granted) {
            // The caller reads the login and the password from the boxes.
            EXPECT_EQ(form.User_Textbox->text(), QString::fromUtf8(c.typed.back().login));
            EXPECT_EQ(form.Password_TextBox->text(), QString::fromUtf8(c.typed.back().password));
        }
    }
    EXPECT_EQ(Password_Form::BlankLoginText(false), QStringLiteral("Login must not be blank! Please try again."));
    // The refusal follows the first sentence without a blank between them. The second argument
    // adds the CAPS LOCK warning after an empty line.
    EXPECT_EQ(Password_Form::BlankLoginText(true, true),
              QStringLiteral("Login must not be blank!Access Denied!\n\nWarning: The CAPS LOCK key is currently On"));
}

// The current password is asked for first, unless it is blank, and then the new one with its
// confirmation. The caller gets the result from NewPassword(), which stays empty when nothing was
// changed.
TEST_F(PasswordEntryTest, ChangeAsksCurrentThenNewTwice)
{
    struct Case
    {
        const char* name;
        const char* current;
        std::deque<Typed> typed;
        bool changed;
        const char* newPassword;
        QStringList captions;
        int warnings;
    };
    const QString cur = QStringLiteral("Enter Current Password");
    const QString neu = QStringLiteral("Enter New Password");
    // In "wrong current three times" the stored text starts with a zero, so "old" fails on a
    // letter and "OLD" on case as well. After the third failure the new password isn't asked for.
    // In "mismatch then match" just the last letter's case differs, which costs one warning and
    // one more showing. A blank new password is a valid change, not a cancel.
    const Case cases[] = {
        {"blank current is not asked", "", {{"", "N3w", "N3w"}}, true, "N3w", {neu}, 0},
        {"current then new", "0ld", {{"", "0ld", ""}, {"", "N3w", "N3w"}}, true, "N3w", {cur, neu}, 0},
        {"wrong current three times", "0ld", {{"", "old", ""}, {"", "OLD", ""}, {"", "x", ""}}, false, "",
         {cur, cur, cur}, 3},
        {"mismatch then match", "", {{"", "N3w", "N3W"}, {"", "N3w", "N3w"}}, true, "N3w", {neu, neu}, 1},
        {"blank new with blank confirmation", "", {{"", "", ""}}, true, "", {neu}, 0},
        {"cancelled new", "", {{"", "N3w", "N3w", false}}, false, "", {neu}, 0},
        // The settings file could not keep it (it would read back blank).
        {"unstorable password", "", {{"", "\xc3\xbf\xc3\xbf", "\xc3\xbf\xc3\xbf"}, {"", "ok", "ok"}},
         true, "ok", {neu, neu}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxRecorder local;
        PasswordAnswers answers(c.typed);
        Password_Form form;
        const bool changed = form.ChangePassword(QStringLiteral("Job User"), QString::fromUtf8(c.current), cur, neu);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(form.UserCancelled(), !c.changed);
        EXPECT_EQ(form.NewPassword(), QString::fromUtf8(c.newPassword));
        EXPECT_EQ(answers.captions, c.captions);
        ASSERT_EQ(local.requests().size(), c.warnings);
        // The confirmation row shows for the new password only.
        for (int i = 0; i < answers.captions.size(); ++i)
            EXPECT_EQ(answers.confirmRowShown[i], answers.captions[i] == neu ? QStringLiteral("1") : QStringLiteral("0"));
        // The boxes are emptied on success and on failure alike, so no typed password stays behind
        // in the form; NewPassword() is the place to read it.
        EXPECT_TRUE(form.Password_TextBox->text().isEmpty());
        EXPECT_TRUE(form.Confirm_TextBox->text().isEmpty());
        EXPECT_EQ(form.Confirm_TextBox->echoMode(), QLineEdit::Password);
    }
    // The mismatch warning.
    MsgBoxRecorder local;
    // The first entry has to fail for the warning to appear, and the second lets the call finish
    // with true.
    PasswordAnswers answers({{"", "a", "b"}, {"", "a", "a"}});
    Password_Form form;
    ASSERT_TRUE(form.ChangePassword(QStringLiteral("Admin"), QString(), cur, neu));
    ASSERT_EQ(local.requests().size(), 1);
    EXPECT_EQ(local.requests()[0].prompt, QStringLiteral("Password and confirmation do not match."));
    // The mask keeps the icon part of the style, so button flags in the same number don't affect
    // the comparison.
    EXPECT_EQ(local.requests()[0].style & 0x70, MsgBoxStyle::Exclamation);
}

// ---- Password settings -------------------------------------------------------------------

class PasswordsConfigTest : public PositionTest
{
protected:
    // A reference to the fixture's own settings, the same object the window edits, so the tests
    // can see what a cancelled window left in memory.
    UserSettings_Class& user() { return root->UserSettings(); }
    // Gives an empty array when the file can't be opened, so a caller that expects content fails
    // on its own check.
    QByteArray settingsFile()
    {
        QFile file(tmp.file(QStringLiteral("Velmora.cfg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the window shows per module: 'N', 'A' or 'S', and whether Change... is on.
    static QString shown(PasswordsConfig_Form& form)
    {
        // Two characters per module in module order. "N-A-S+S+N-" reads: none, admin, separate,
        // separate, none, with the change button on for the third and fourth. 'N' is whatever is
        // neither of the other two choices.
        QString s;
        for (int i = 0; i < ModulePasswords::ModuleCount; ++i) {
            s += form.optUseAdmin[i]->isChecked() ? u'A' : form.optSeparate[i]->isChecked() ? u'S' : u'N';
            s += form.cmdChange[i]->isEnabled() ? u'+' : u'-';
        }
        return s;
    }
    MsgBoxRecorder boxes;
};

// A module's admin bit is 1 shifted left by twice its index: 1, 4, 16, 64 and 256 for the five
// modules. The bits between them have no effect on the choice shown.
TEST_F(PasswordsConfigTest, ShowsEachModulesProtection)
{
    struct Case
    {
        const char* name;
        int32_t moduleState;
        QStringList passwords; // jobs, zdx, upload, routing, reporting
        const char* shown;
    };
    // In the third row bits 1, 16 and 256 put modules 0, 2 and 4 on the admin password although 0
    // and 2 have their own. In the last row 64 is the one bit that counts, so just module 3 shows
    // 'A'.
    const Case cases[] = {
        {"nothing set", 0, {"", "", "", "", ""}, "N-N-N-N-N-"},
        {"separate passwords", 0, {"j", "", "u", "", "r"}, "S+N-S+N-S+"},
        {"admin bits win over passwords", 1 | 16 | 256, {"j", "z", "u", "", ""}, "A-S+A-N-A-"},
        {"stray bits", 2 | 8 | 64 | 512, {"", "", "", "", ""}, "N-N-N-A-N-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings object lives on between rows, so each row sets the state and the five
        // passwords, blanks included, before the form is built and reads them.
        user().setModuleState(c.moduleState);
        for (int i = 0; i < ModulePasswords::ModuleCount; ++i)
            ModulePasswords::setPassword(user(), static_cast<ModulePasswords::Module>(i), c.passwords[i]);
        PasswordsConfig_Form form(user());
        EXPECT_EQ(shown(form), QString::fromLatin1(c.shown));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Password Configuration"));
    }
}

TEST_F(PasswordsConfigTest, OkStoresTheChoicesAndNeverThePasswordsInClear)
{
    user().setModuleState(2 | 4 | 1024); // ZDX on the admin password, and stray bits
    user().setAdminPassword(QStringLiteral("B0ssWord"));
    user().setUploadPassword(QStringLiteral("UpL0ad!"));
    user().setRoutingPassword(QStringLiteral("R0uteMe"));
    // Saved before the window opens, so the old passwords have been through the file and the later
    // search can show whether any of them is left in clear.
    ASSERT_TRUE(user().Save());
    {
        PasswordsConfig_Form form(user());
        ASSERT_EQ(shown(form), QStringLiteral("N-A-S+S+N-"));
        // Jobs gets a password of its own, typed twice through "Change..."; routing goes
        // to the admin password; the option click enables "Change..." at once.
        QTest::mouseClick(form.optSeparate[0], Qt::LeftButton);
        EXPECT_TRUE(form.cmdChange[0]->isEnabled());
        {
            // Module 0 has no password yet, so there is no current one to ask for and a single
            // entry is enough.
            PasswordAnswers answers({{"", "J0bsOnly", "J0bsOnly"}});
            form.cmdChange[0]->click();
            EXPECT_EQ(answers.captions, QStringList{QStringLiteral("Enter New Password")});
        }
        QTest::mouseClick(form.optUseAdmin[3], Qt::LeftButton);
        EXPECT_FALSE(form.cmdChange[3]->isEnabled());
        {
            PasswordAnswers answers({{"", "N3wB0ss", "N3wB0ss"}});
            form.cmdAdminChange->click();
        }
        form.Ok_Button->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // What the next session reads.
    ProfileFile::DropCache();
    // A second settings object on the same file, loaded after the cache is dropped, gets its
    // values from what was stored and not from the objects the window worked on.
    VelmoraSettings_Class again;
    again.MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
    ASSERT_TRUE(again.Load());
    UserSettings_Class& stored = again.UserSettings();
    // From 2 + 4 + 1024 the stray 2 and 1024 are dropped, 4 is kept for module 1, and 64 is added
    // for module 3, which gives 68.
    EXPECT_EQ(stored.ModuleState(), 4 | 64) << "only the chosen module bits";
    EXPECT_EQ(stored.AdminPassword(), QStringLiteral("N3wB0ss"));
    EXPECT_EQ(stored.ScanPassword(), QStringLiteral("J0bsOnly"));
    EXPECT_EQ(stored.ZDXPassword(), QString());
    EXPECT_EQ(stored.UploadPassword(), QStringLiteral("UpL0ad!"));
    EXPECT_EQ(stored.RoutingPassword(), QString()) << "Use Admin clears the module's own password";
    const QByteArray file = settingsFile();
    EXPECT_TRUE(file.contains("AdminPassword=") || file.contains("AdminPassword=\""));
    // The list holds the replaced and cleared passwords as well as the new ones, and the log is
    // searched along with the file.
    for (const char* secret : {"N3wB0ss", "J0bsOnly", "UpL0ad!", "B0ssWord", "R0uteMe"}) {
        EXPECT_FALSE(file.contains(secret)) << secret;
        for (const QString& line : logged()) EXPECT_FALSE(line.contains(QString::fromLatin1(secret))) << secret;
    }
    // Finding the scrambled form shows that the password was written at all; its absence in clear
    // would also hold if nothing had been stored. This needs EncryptString to give the same text
    // for the same input.
    EXPECT_TRUE(file.contains(EncryptString(QStringLiteral("N3wB0ss")).toLatin1()));
}

TEST_F(PasswordsConfigTest, CancelLeavesTheFileAlone)
{
    user().setModuleState(1);
    user().setZDXPassword(QStringLiteral("Zed"));
    ASSERT_TRUE(user().Save());
    const QByteArray before = settingsFile();
    {
        PasswordsConfig_Form form(user());
        // These two clicks would change the state from 1 to 4 if they were stored.
        QTest::mouseClick(form.optNone[0], Qt::LeftButton);
        QTest::mouseClick(form.optUseAdmin[1], Qt::LeftButton);
        {
            // The admin password goes into the settings object as soon as its own window is
            // accepted, so Cancel on the outer window doesn't take it back.
            PasswordAnswers answers({{"", "B", "B"}});
            form.cmdAdminChange->click();
        }
        form.Cancel_Button->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // The changed password stays in the object; nothing else changed, nothing was saved
    // but the window's place.
    EXPECT_EQ(user().AdminPassword(), QStringLiteral("B"));
    EXPECT_EQ(user().ModuleState(), 1);
    EXPECT_EQ(user().ZDXPassword(), QStringLiteral("Zed"));
    QByteArray after = settingsFile();
    // Closing the window stores its position under keys that start with its name. Those lines are
    // dropped from both texts, so any other difference still fails the comparison.
    const auto dropPlaces = [](QByteArray text) {
        QList<QByteArray> kept;
        for (const QByteArray& line : text.split('\n'))
            if (!line.startsWith("PasswordsConfig_Form")) kept << line;
        return kept;
    };
    EXPECT_EQ(dropPlaces(after), dropPlaces(before));
}

} // namespace
