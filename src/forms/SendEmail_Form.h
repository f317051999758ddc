#pragma once
// The e-mail dialog ("<title> - Email"): the operator checks the current job's recipients,
// subject and message for the listed attachments and sends them, stores the four texts in
// the job (Save Settings), or cancels. UserCancelled stays true unless an e-mail was sent
// from the dialog. Its place is kept under the settings key "SendEmail".
//
// Install() makes Globals_Code.SendEmails send through Email_Code: straight away with the
// current job's AutoSendEmail (incomplete SMTP settings then stop it with a message naming
// the empty ones), otherwise through this dialog. That is for the job's own output; a file
// that is not (a work report, a document handed to the mail program) goes through
// SendToChosenRecipients, which always asks.

#include <QDialog>

class JobSettings_Class;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class SendEmail_Form : public QDialog
{
    Q_OBJECT
public:
    explicit SendEmail_Form(QWidget* parent = nullptr);
    ~SendEmail_Form() override;

    static void Install();
    // Globals_Code.SendEmails: true when the files (";"-joined) were sent; *recipients then
    // names the addresses they went to.
    [[nodiscard]] static bool SendEmails(const QString& attachments, QString* recipients);
    // A new message with the files (";"-joined) attached, addressed by the operator: the
    // dialog is shown whatever the current job sends by itself, with To, CC, Subject and
    // Message empty (the job's recipients are not offered), and without Save Settings (the
    // texts are not the job's). True when it was sent from the dialog; *recipients then
    // names the addresses it went to.
    [[nodiscard]] static bool SendToChosenRecipients(const QString& attachments,
                                                     QString* recipients = nullptr);

    // Fills the dialog from the current job and the attachment list and shows it modally.
    // Returns UserCancelled (true unless an e-mail was sent from it).
    [[nodiscard]] bool ShowForm(const QString& attachments);
    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    // The addresses of the e-mail sent from the dialog (Globals_Code.RecipientsText).
    QString SentTo() const { return m_sentTo; }

    void Email_Button_Click();
    void SaveSettings_Button_Click();
    void Cancel_Button_Click();

    QLineEdit* To_TextBox = nullptr;
    QLineEdit* CC_TextBox = nullptr;
    QLineEdit* Subject_TextBox = nullptr;
    QPlainTextEdit* Body_TextBox = nullptr;
    QListWidget* Attachments_ListBox = nullptr;
    QLabel* lblAttachmentCount = nullptr;
    QLineEdit* Status_TextBox = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* Email_Button = nullptr;
    QPushButton* SaveSettings_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    static constexpr const char* PositionKey = "SendEmail";

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Fills the dialog (the texts from the job when one is given, else empty) and shows it
    // modally; returns UserCancelled.
    [[nodiscard]] bool showFilled(const QString& attachments, JobSettings_Class* texts);

    bool m_userCancelled = true;
    QString m_sentTo;
};
