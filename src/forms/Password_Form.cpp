/*
 * Runs a modal password prompt in three shapes: a password checked against a list, a login name
 * and password for the caller to read, and a new password typed twice. One set of controls serves
 * all three, and setUp switches it over at the start of an entry. The entry then loops: show the
 * window, test what was typed, warn and show it again, until an answer passes, the operator
 * cancels or, where there is a limit, the tries run out. The outcome is returned as a bool and
 * kept, inverted, in m_cancelled.
 */
#include "forms/Password_Form.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Scrambler.h"
#include "foundation/Trap.h"
#include "platform/system/KeyboardState.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kPasswordFormModule = QStringLiteral("Password_Form");

// Gives an empty text when Caps Lock is off, so both warnings can append it without a test.
QString capsLockWarning(bool capsLockOn)
{
    return capsLockOn ? QStringLiteral("\n\nWarning: The CAPS LOCK key is currently On") : QString();
}
} // namespace

Password_Form::Password_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Password_Form"));
    setWindowTitle(QStringLiteral("Enter Password"));
    lblUser = new QLabel(QStringLiteral("User:"), this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    User_ComboBox = new QComboBox(this);
    User_ComboBox->setObjectName(QStringLiteral("User_ComboBox"));
    User_Textbox = new QLineEdit(this);
    User_Textbox->setObjectName(QStringLiteral("User_Textbox"));
    User_Textbox->hide();
    lblUser->setBuddy(User_ComboBox);
    lblPassword = new QLabel(QStringLiteral("Enter Password:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    Password_TextBox = new QLineEdit(this);
    Password_TextBox->setObjectName(QStringLiteral("Password_TextBox"));
    Password_TextBox->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(Password_TextBox);
    lblConfirm = new QLabel(QStringLiteral("Confirm Password:"), this);
    lblConfirm->setObjectName(QStringLiteral("lblConfirm"));
    Confirm_TextBox = new QLineEdit(this);
    Confirm_TextBox->setObjectName(QStringLiteral("Confirm_TextBox"));
    Confirm_TextBox->setEchoMode(QLineEdit::Password);
    lblConfirm->setBuddy(Confirm_TextBox);
    const DialogButtons dialogButtons = MakeDialogButtons(this);
    OK_Button = dialogButtons.accept;
    Cancel_Button = dialogButtons.cancel;
    connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(User_ComboBox, 0, 1);
    // Shares cell (0, 1) with the user list, so only one of the two may be visible at a time.
    grid->addWidget(User_Textbox, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(Password_TextBox, 1, 1);
    grid->addWidget(lblConfirm, 2, 0);
    grid->addWidget(Confirm_TextBox, 2, 1);
    QHBoxLayout* buttons = dialogButtons.row;
    grid->addLayout(buttons, 3, 0, 1, 2);
    // Ties the window's size to the layout's size hint. Without it the window would keep its old
    // height when the confirmation row is hidden.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    lblConfirm->hide();
    Confirm_TextBox->hide();

    TrapAndGoOn(kPasswordFormModule, QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), false);
    });
}

Password_Form::~Password_Form()
{
    // The typed text does not outlive the window.
    Password_TextBox->clear();
    Confirm_TextBox->clear();
    // Blanks this window's own copy over its full length. QString detaches before it writes, so a
    // copy the caller took keeps its text, but the reference from NewPassword() ends with the
    // window.
    m_newPassword.fill(QChar(u' '));
}

// OK, Cancel and closing the window all come through here, so the place is stored whichever way it
// goes. A retry shows the window anew, so this runs once per showing and not once per entry.
void Password_Form::done(int result)
{
    TrapAndGoOn(kPasswordFormModule, QStringLiteral("Form_Unload"),
                [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    QDialog::done(result);
}

// Gathers the differences of all positions in one number instead of returning at the first
// mismatch. For "cat" against "cab" the first two positions add 0 and the last adds 0x74 ^ 0x62 =
// 0x16, so the result is not 0 and the texts differ.
bool Password_Form::PasswordsMatch(const QString& typed, const QString& expected)
{
    // Every position of the longer text is visited, whatever the texts hold.
    const qsizetype length = std::max(typed.size(), expected.size());
    // Unequal lengths count as a difference from the start. The shorter text is padded with 0
    // below, so without this a text ending in a null character would equal the same text without
    // it.
    unsigned difference = typed.size() == expected.size() ? 0u : 1u;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned a = i < typed.size() ? typed.at(i).unicode() : 0u;
        const unsigned b = i < expected.size() ? expected.at(i).unicode() : 0u;
        difference |= a ^ b;
    }
    return difference == 0;
}

QString Password_Form::WrongPasswordText(const QString& user, bool lastAttempt, bool capsLockOn)
{
    return QStringLiteral("The password for user '") + user + QStringLiteral("' is not correct.  ") +
           (lastAttempt ? QStringLiteral("Access Denied!") : QStringLiteral("Please try again.")) +
           capsLockWarning(capsLockOn);
}

QString Password_Form::BlankLoginText(bool lastAttempt, bool capsLockOn)
{
    return QStringLiteral("Login must not be blank!") +
           (lastAttempt ? QStringLiteral("Access Denied!") : QStringLiteral(" Please try again.")) +
           capsLockWarning(capsLockOn);
}

// Sets the hidden controls as well as the shown ones, because the window may have been set up
// differently just before: ChangePassword comes here once for the current password and again for
// the new one.
void Password_Form::setUp(const QStringList& users, const QString& caption, bool loginMode, bool confirmRow)
{
    // An entry counts as cancelled until it succeeds and clears this itself.
    m_cancelled = true;
    setWindowTitle(caption);
    User_ComboBox->clear();
    User_ComboBox->addItems(users);
    User_ComboBox->setCurrentIndex(0);
    // With a single user there is nothing to pick, so the list just shows the name.
    User_ComboBox->setEnabled(users.size() > 1);
    Password_TextBox->clear();
    Confirm_TextBox->clear();
    User_ComboBox->setVisible(!loginMode);
    User_Textbox->setVisible(loginMode);
    if (loginMode) User_Textbox->setFocus();
    // The layout moves the buttons up and shrinks the window when the row goes.
    lblConfirm->setVisible(confirmRow);
    Confirm_TextBox->setVisible(confirmRow);
}

bool Password_Form::EnterPasswords(const QStringList& users, const QStringList& expected,
                                   const QString& caption, int32_t maxAttempts)
{
    const QString proc = QStringLiteral("EnterPasswords");
    // Only the first expected password is compared with the marker, and first() may be called only
    // on a list that is not empty.
    const bool loginMode = !expected.isEmpty() && expected.first() == QLatin1StringView(LoginModeMarker);
    setUp(users, caption, loginMode, false);
    if (loginMode) return enterLogin(maxAttempts);
    // A blank first password: nothing to ask.
    if (expected.isEmpty() || expected.first().isEmpty()) {
        // setUp has just marked the entry cancelled, so this early grant has to take that back.
        m_cancelled = false;
        return true;
    }
    bool granted = false;
    int32_t count = 0;
    for (;;) {
        Password_TextBox->clear();
        Password_TextBox->setFocus();
        int answer = QDialog::Rejected;
        // An error while the window is shown counts as Cancel: access is refused and the loop ends
        // instead of repeating the failure.
        if (!Trap(kPasswordFormModule, proc, [&] { answer = ShowModal(*this); })) answer = QDialog::Rejected;
        if (answer != QDialog::Accepted) break;
        const qsizetype user = User_ComboBox->currentIndex();
        // The index is -1 when no user is offered, and it can pass the end when expected is
        // shorter than users. Both cases skip the comparison and are handled as a wrong password.
        if (user >= 0 && user < expected.size() &&
            PasswordsMatch(Password_TextBox->text(), expected.at(user))) {
            granted = true;
            break;
        }
        // Tries remain while the limit is off or the count is below the limit less one.
        const bool last = maxAttempts > 0 && count >= maxAttempts - 1;
        TrapAndGoOn(kPasswordFormModule, proc, [&] {
            MsgBox(WrongPasswordText(User_ComboBox->currentText(), last, KeyboardState::capsLockOn()),
                   MsgBoxStyle::Exclamation, QStringLiteral("Invalid Password"));
        });
        // With maxAttempts 3 the warnings come at count 0, 1 and 2; the third has last set, then
        // ++count reaches 3 and ends the loop. At 0 or below the test stops before the increment,
        // so count stays 0 and the asking goes on.
        if (maxAttempts > 0 && ++count >= maxAttempts) break;
    }
    Password_TextBox->clear();
    m_cancelled = !granted;
    return granted;
}

// The login branch of EnterPasswords, which has already run setUp. Only the login name is tested
// here; the password is left as typed for the caller to use.
bool Password_Form::enterLogin(int32_t maxAttempts)
{
    const QString proc = QStringLiteral("EnterPasswords");
    bool granted = false;
    int32_t count = 0;
    for (;;) {
        User_Textbox->clear();
        Password_TextBox->clear();
        User_Textbox->setFocus();
        int answer = QDialog::Rejected;
        if (!Trap(kPasswordFormModule, proc, [&] { answer = ShowModal(*this); })) answer = QDialog::Rejected;
        if (answer != QDialog::Accepted) break;
        if (!User_Textbox->text().isEmpty()) {
            granted = true;
            break;
        }
        // Counts as EnterPasswords does: the last try is the one where count equals maxAttempts -
        // 1.
        const bool last = maxAttempts > 0 && count >= maxAttempts - 1;
        TrapAndGoOn(kPasswordFormModule, proc, [&] {
            MsgBox(BlankLoginText(last, KeyboardState::capsLockOn()), MsgBoxStyle::Exclamation,
                   QStringLiteral("Invalid Login/Password"));
        });
        if (maxAttempts > 0 && ++count >= maxAttempts) break;
    }
    // The caller reads the login and password from the boxes; a failed entry leaves none.
    if (!granted) Password_TextBox->clear();
    m_cancelled = !granted;
    return granted;
}

bool Password_Form::EnterPassword(const QString& user, const QString& expected, const QString& caption,
                                  int32_t maxAttempts)
{
    return EnterPasswords(QStringList{user}, QStringList{expected}, caption, maxAttempts);
}

// Two entries in one window: the current password, then, after a second setUp, the new one with
// its confirmation. The second loop has no limit of tries; it ends with an accepted password,
// Cancel or an error while showing the window.
bool Password_Form::ChangePassword(const QString& user, const QString& currentPassword,
                                   const QString& currentCaption, const QString& newCaption)
{
    const QString proc = QStringLiteral("ChangePassword");
    // An earlier result must not survive a failed change, so NewPassword() is blank unless this
    // call succeeds.
    m_newPassword.clear();
    if (!EnterPassword(user, currentPassword, currentCaption, 3)) return false;
    setUp(QStringList{user}, newCaption, false, true);
    bool changed = false;
    for (;;) {
        Password_TextBox->setFocus();
        int answer = QDialog::Rejected;
        if (!Trap(kPasswordFormModule, proc, [&] { answer = ShowModal(*this); })) answer = QDialog::Rejected;
        if (answer != QDialog::Accepted) break;
        const QString typed = Password_TextBox->text();
        QString why;
        // Agreement is tested first, so the reason given by ScramblerCanHold is shown only for a
        // text typed the same way twice. Two blank boxes agree and go on to that second test.
        if (!PasswordsMatch(typed, Confirm_TextBox->text())) {
            TrapAndGoOn(kPasswordFormModule, proc, [&] {
                MsgBox(QStringLiteral("Password and confirmation do not match."), MsgBoxStyle::Exclamation);
            });
        } else if (!ScramblerCanHold(typed, &why)) {
            // The settings file could not keep it: it would read back blank, which leaves
            // the module open.
            TrapAndGoOn(kPasswordFormModule, proc, [&] { MsgBox(why, MsgBoxStyle::Exclamation); });
        } else {
            m_newPassword = typed;
            changed = true;
            break;
        }
        // Both boxes start blank for the retry, so half of a refused pair is not left to be
        // compared with new typing.
        Password_TextBox->clear();
        Confirm_TextBox->clear();
    }
    Password_TextBox->clear();
    Confirm_TextBox->clear();
    m_cancelled = !changed;
    return changed;
}
