#pragma once
// The password window ("Enter Password"): the operator picks one of the offered users and
// types that user's password, changes a password (typed twice), or types a login name and
// password for a connector. The expected passwords are handed in by the caller and
// compared in full, case-sensitive, in a time that does not depend on where the first
// difference lies; neither they nor what was typed are ever logged or shown.
//
// One window serves one entry: the caller makes it, calls EnterPasswords, EnterPassword or
// ChangePassword and destroys it ("unloads" it) afterwards. The window takes its place
// from the settings key "Password" and stores it there when it goes.

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Password_Form : public QDialog
{
    Q_OBJECT
public:
    explicit Password_Form(QWidget* parent = nullptr);
    ~Password_Form() override;

    // The first expected password that asks for a login name and password instead of
    // checking one (a connector's login).
    static constexpr const char* LoginModeMarker = "~^&*(";

    // Asks for the password of one of users (expected holds each user's password, in the
    // same order). True when OK was pressed with the selected user's password. When the
    // first expected password is blank nothing is asked and access is granted at once.
    // A wrong password warns and asks again; maxAttempts above 0 limits the tries (the
    // last warning says "Access Denied!"), 0 or below asks until a match or Cancel.
    // With LoginModeMarker as the first expected password the operator types a login
    // (User_Textbox) and a password (Password_TextBox) instead, read by the caller after
    // a True result; a blank login warns and asks again within the same limit.
    [[nodiscard]] bool EnterPasswords(const QStringList& users, const QStringList& expected,
                                      const QString& caption, int32_t maxAttempts);
    // EnterPasswords with one user.
    [[nodiscard]] bool EnterPassword(const QString& user, const QString& expected, const QString& caption,
                                     int32_t maxAttempts);
    // Asks for the user's current password (currentCaption, 3 tries; nothing is asked
    // when it is blank), then for a new one typed twice (newCaption) until both agree or
    // the operator cancels. True with the new password in NewPassword().
    [[nodiscard]] bool ChangePassword(const QString& user, const QString& currentPassword,
                                      const QString& currentCaption, const QString& newCaption);
    // True when the last entry was cancelled or failed.
    [[nodiscard]] bool UserCancelled() const { return m_cancelled; }
    // The password typed by the last successful ChangePassword.
    const QString& NewPassword() const { return m_newPassword; }

    // Equal texts, compared in a time that depends only on their lengths.
    [[nodiscard]] static bool PasswordsMatch(const QString& typed, const QString& expected);

    // The warning of a wrong password: the user, then "Please try again." or, on the last
    // attempt, "Access Denied!", and the Caps Lock warning when it is on.
    static QString WrongPasswordText(const QString& user, bool lastAttempt, bool capsLockOn = false);
    // The warning of a blank login, built the same way.
    static QString BlankLoginText(bool lastAttempt, bool capsLockOn = false);

    void done(int result) override;

    QLabel* lblUser = nullptr;
    QComboBox* User_ComboBox = nullptr;
    QLineEdit* User_Textbox = nullptr; // the login name, in login mode only
    QLabel* lblPassword = nullptr;
    QLineEdit* Password_TextBox = nullptr;
    QLabel* lblConfirm = nullptr;
    QLineEdit* Confirm_TextBox = nullptr; // shown for a change only
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    static constexpr const char* PositionKey = "Password";

private:
    // Every entry starts here: marks it cancelled, sets the caption, fills the user list,
    // clears the boxes and shows the login box or the confirmation row as asked.
    void setUp(const QStringList& users, const QString& caption, bool loginMode, bool confirmRow);
    [[nodiscard]] bool enterLogin(int32_t maxAttempts);

    bool m_cancelled = true;
    QString m_newPassword;
};
