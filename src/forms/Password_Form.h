#pragma once
// The password window ("Enter Password"): the operator picks one of the offered users and
// types that user's password. The expected passwords are handed in by the caller and
// compared in full, case-sensitive, in a time that does not depend on where the first
// difference lies; neither they nor what was typed are ever logged or shown.
//
// One window serves one entry: the caller makes it, calls EnterPasswords (or
// EnterPassword) and destroys it ("unloads" it) afterwards. The window takes its place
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

    // Asks for the password of one of users (expected holds each user's password, in the
    // same order). True when OK was pressed with the selected user's password. When the
    // first expected password is blank nothing is asked and access is granted at once.
    // A wrong password warns and asks again; maxAttempts above 0 limits the tries (the
    // last warning says "Access Denied!"), 0 or below asks until a match or Cancel.
    bool EnterPasswords(const QStringList& users, const QStringList& expected, const QString& caption,
                        int32_t maxAttempts);
    // EnterPasswords with one user.
    bool EnterPassword(const QString& user, const QString& expected, const QString& caption,
                       int32_t maxAttempts);
    // True when the last entry was cancelled or failed.
    bool UserCancelled() const { return m_cancelled; }

    // Equal texts, compared in a time that depends only on their lengths.
    static bool PasswordsMatch(const QString& typed, const QString& expected);

    // The warning of a wrong password: the user, then "Please try again." or, on the last
    // attempt, "Access Denied!".
    static QString WrongPasswordText(const QString& user, bool lastAttempt);

    void done(int result) override;

    QLabel* lblUser = nullptr;
    QComboBox* User_ComboBox = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* Password_TextBox = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    static constexpr const char* PositionKey = "Password";

private:
    bool m_cancelled = true;
};
