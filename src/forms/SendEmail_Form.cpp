/*
 * Sends files by e-mail, either straight from the job's stored texts or through a dialog in which
 * the user edits recipients, subject and message. Requests arrive at SendEmails, which Install
 * registers, or at SendToChosenRecipients, which opens the same dialog with empty boxes. The
 * dialog runs modally inside showFilled; a successful send from Email_Button_Click clears
 * m_userCancelled and records the recipients, and the static functions turn that into their
 * result. Account details come from the user settings, while the texts come from the job and can
 * be written back to it as one unit.
 */
#include "forms/SendEmail_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/FastINI_Class.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/SettingsObject.h"
#include "settings/UserSettings_Class.h"
#include "upload/Email_Code.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>
#include <optional>

namespace {
const QString kApplicationTitle = QStringLiteral("Velmora");
const QString kSendEmailModule = QStringLiteral("SendEmail_Form");

// Text as it is checked, stored and used for addresses: without outer blanks, so a box holding
// just spaces counts as empty.
QString appliedText(const QLineEdit* box)
{
    return box->text().trimmed();
}
} // namespace

void SendEmail_Form::Install()
{
    Globals_Code::setSendEmailsHandler(&SendEmail_Form::SendEmails);
}

// Returns true when the mail was sent. recipients may be null and is written only after a
// successful send; otherwise the caller's text stays as it was.
bool SendEmail_Form::SendEmails(const QString& attachments, QString* recipients)
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    UserSettings_Class* user = UserSettingsIfLoaded();
    // Both are needed: the job supplies the texts and the choice to send unasked, the user
    // settings supply the SMTP account.
    if (!job || !user) {
        Debug_Code::LogError(QStringLiteral("Globals_Code"), QStringLiteral("SendEmails"),
                             QStringLiteral("No job is loaded; not sent: ") + attachments);
        return false;
    }
    // A job that sends by itself never asks: with SMTP settings that are not complete the
    // send stops with a message that names the empty ones.
    if (job->AutoSendEmail()) {
        const bool sent =
            Email_Code::SendEmail(user->UseSMTPEmail(), user->SMTPConfigured(), user->SMTPLogin(),
                                  user->SMTPPassword(), user->SMTPSendersName(), user->SMTPReplyAddress(),
                                  job->EmailTo(), job->EmailCC(), job->EmailSubject(), job->EmailBody(),
                                  attachments, true);
        if (sent && recipients) *recipients = Globals_Code::RecipientsText(job->EmailTo(), job->EmailCC());
        return sent;
    }
    SendEmail_Form form;
    // ShowForm answers "was it cancelled", hence the negation.
    const bool sent = !form.ShowForm(attachments);
    if (sent && recipients) *recipients = form.SentTo();
    return sent;
}

bool SendEmail_Form::SendToChosenRecipients(const QString& attachments, QString* recipients)
{
    // Cleared up front, so after a cancelled dialog the caller finds an empty text and not an
    // earlier one.
    if (recipients) recipients->clear();
    SendEmail_Form form;
    // Saving works on the current job, so it would replace that job's stored texts with the ones
    // typed for this single mail.
    form.SaveSettings_Button->setEnabled(false);
    form.SaveSettings_Button->hide();
    // Without a job to read from, showFilled leaves all four text boxes empty.
    const bool sent = !form.showFilled(attachments, nullptr);
    if (sent && recipients) *recipients = form.SentTo();
    return sent;
}

SendEmail_Form::SendEmail_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SendEmail_Form"));
    setWindowTitle(kApplicationTitle + QStringLiteral(" - Email"));
    // Names a widget and returns it with its own type, so creation, naming and assignment fit in
    // one expression.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    To_TextBox = named(new QLineEdit(this), "To_TextBox");
    CC_TextBox = named(new QLineEdit(this), "CC_TextBox");
    Subject_TextBox = named(new QLineEdit(this), "Subject_TextBox");
    Body_TextBox = named(new QPlainTextEdit(this), "Body_TextBox");
    Attachments_ListBox = named(new QListWidget(this), "Attachments_ListBox");
    lblAttachmentCount = named(new QLabel(this), "lblAttachmentCount");
    Status_TextBox = named(new QLineEdit(this), "Status_TextBox");
    Status_TextBox->setReadOnly(true);
    lblNote =
        named(new QLabel(
                  QStringLiteral("*** Please check in your email application for any undelivered emails ***"),
                  this),
              "lblNote");
    Email_Button = named(new QPushButton(QStringLiteral("&Email"), this), "Email_Button");
    SaveSettings_Button =
        named(new QPushButton(QStringLiteral("&Save Settings"), this), "SaveSettings_Button");
    Cancel_Button = named(new QPushButton(QStringLiteral("&Cancel"), this), "Cancel_Button");
    Email_Button->setDefault(true);

    auto* grid = new QGridLayout;
    const struct
    {
        const char* label;
        QWidget* box;
    } rows[] = {
        {"To:", To_TextBox}, {"CC:", CC_TextBox}, {"Subject:", Subject_TextBox}, {"Message:", Body_TextBox}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QLatin1String(r.label), this);
        label->setBuddy(r.box); // a message about the box names it by its caption
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(r.box, row++, 1);
    }
    // The job keeps the message on one line of the settings file, as typed: a line break
    // inside it cannot be stored, so Save Settings refuses it as it refuses one in a line box.
    SettingsBinding::CheckAsOneSetting(Body_TextBox);
    grid->addWidget(lblAttachmentCount, row, 0, Qt::AlignTop);
    grid->addWidget(Attachments_ListBox, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Status:"), this), row, 0);
    grid->addWidget(Status_TextBox, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Email_Button);
    buttons->addWidget(SaveSettings_Button);
    buttons->addWidget(Cancel_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblNote);
    layout->addLayout(buttons);

    // These four boxes take typed text; eventFilter picks the character rule by comparing the
    // watched object with them.
    for (QObject* box : {static_cast<QObject*>(To_TextBox), static_cast<QObject*>(CC_TextBox),
                         static_cast<QObject*>(Subject_TextBox), static_cast<QObject*>(Body_TextBox)})
        box->installEventFilter(this);
    connect(Email_Button, &QPushButton::clicked, this, &SendEmail_Form::Email_Button_Click);
    connect(SaveSettings_Button, &QPushButton::clicked, this, &SendEmail_Form::SaveSettings_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &SendEmail_Form::Cancel_Button_Click);
    FormControls_Code::PositionFormFromSettings(*this, QLatin1String(PositionKey), true);
}

SendEmail_Form::~SendEmail_Form() = default;

bool SendEmail_Form::ShowForm(const QString& attachments)
{
    return showFilled(attachments, CurrentJobIfLoaded());
}

// Fills the boxes from texts, or empties them when it is null, then runs the dialog. Returns true
// when the user cancelled, the opposite sense of the send functions that call it.
bool SendEmail_Form::showFilled(const QString& attachments, JobSettings_Class* texts)
{
    To_TextBox->setText(texts ? texts->EmailTo() : QString());
    CC_TextBox->setText(texts ? texts->EmailCC() : QString());
    Subject_TextBox->setText(texts ? texts->EmailSubject() : QString());
    Body_TextBox->setPlainText(texts ? texts->EmailBody() : QString());
    // Splitting an empty string would give one empty entry, which would show as "1 Attached Files"
    // and later be passed on as a file name. "a.pdf;b.pdf" gives two entries.
    const QStringList items = attachments.isEmpty() ? QStringList() : attachments.split(u';');
    Attachments_ListBox->clear();
    Attachments_ListBox->addItems(items);
    lblAttachmentCount->setText(QString::number(items.size()) + QStringLiteral(" Attached Files"));
    Status_TextBox->clear();
    ShowModal(*this);
    // The answer is this flag and not the modal result; Email_Button_Click clears it once the mail
    // has gone out.
    return m_userCancelled;
}

void SendEmail_Form::Email_Button_Click()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    // Checked before the boxes, so nobody is asked to complete a message that cannot be sent yet.
    if (!user || !user->SMTPConfigured()) {
        MsgBox(Email_Code::SmtpNotConfiguredText(), MsgBoxStyle::Critical);
        return;
    }
    // Checked in this order, and the first empty entry stops the send, with its message shown and
    // the cursor placed in its box. CC is not listed because it may stay empty.
    const struct
    {
        QString text;
        QWidget* box;
        const char* message;
    } required[] = {{appliedText(To_TextBox), To_TextBox, "Please enter a TO address"},
                    {appliedText(Subject_TextBox), Subject_TextBox, "Please enter a subject"},
                    {Body_TextBox->toPlainText().trimmed(), Body_TextBox, "Please enter a message"}};
    for (const auto& r : required)
        if (r.text.isEmpty()) {
            MsgBox(QLatin1String(r.message), MsgBoxStyle::Exclamation);
            r.box->setFocus();
            return;
        }
    Status_TextBox->setText(QStringLiteral("Attempting to send email"));
    // SendEmail holds this thread until it has a result, so pending events are handled now to let
    // the status text be painted first.
    QCoreApplication::processEvents();
    // The reverse of the split in showFilled: the list entries are joined with ';' again, the form
    // in which the attachments came in.
    QStringList files;
    for (int i = 0; i < Attachments_ListBox->count(); ++i)
        files << Attachments_ListBox->item(i)->text();
    // The addresses go out trimmed, the subject and message exactly as typed.
    if (Email_Code::SendEmail(user->UseSMTPEmail(), user->SMTPConfigured(), user->SMTPLogin(),
                              user->SMTPPassword(), user->SMTPSendersName(), user->SMTPReplyAddress(),
                              appliedText(To_TextBox), appliedText(CC_TextBox), Subject_TextBox->text(),
                              Body_TextBox->toPlainText(), files.join(u';'), true)) {
        // Flag and recipients are set before accept(), because showFilled reads the flag as soon
        // as the modal call returns.
        m_userCancelled = false;
        m_sentTo = Globals_Code::RecipientsText(appliedText(To_TextBox), appliedText(CC_TextBox));
        accept();
    } else {
        // The dialog stays open with every text in place, so the user can correct something and
        // press Email again.
        Status_TextBox->setText(QStringLiteral("Sending Failed - last error was : ") +
                                Email_Code::LastErrorDescription());
    }
}

// Writes the four texts to the current job. The work runs inside Trap, where each failure is
// raised as an error; on any of them the user is told the reason, and on success the function
// returns silently with the dialog still open.
void SendEmail_Form::SaveSettings_Button_Click()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return;
    // A text the settings file cannot hold is refused before anything is written, naming its
    // box; every text stays on screen.
    if (SettingsBinding::RefuseUnstorableBox(this)) return;
    const QString proc = QStringLiteral("SaveSettings_Button_Click");
    // Held in an optional so that it can be ended early, before the failure message; on success it
    // ends with the function.
    std::optional<ScreenPointer::Scope> hourglass(std::in_place);
    Err::clear(); // the reason told is this save's, never an earlier error's
    // The four texts reach the settings file in one write, or none of them does.
    const bool saved = Trap(kSendEmailModule, proc, [&] {
        SettingsStore_Class* store = job->SettingsStore();
        if (!store) Err::raise(Err::RefusedOperation, kSendEmailModule, QStringLiteral("The job has no settings file"));
        struct Text
        {
            int key;
            // The new text from the box; the next member keeps the job's present value for
            // undoing.
            QVariant typed;
            QVariant stored;
        };
        Text texts[] = {{JobSettings_Class::Key_EmailTo, appliedText(To_TextBox), {}},
                        {JobSettings_Class::Key_EmailCC, appliedText(CC_TextBox), {}},
                        {JobSettings_Class::Key_EmailSubject, appliedText(Subject_TextBox), {}},
                        {JobSettings_Class::Key_EmailBody, Body_TextBox->toPlainText().trimmed(), {}}};
        // All old values are read before the first one is changed, since the undo loop below needs
        // every one of them intact.
        for (Text& t : texts)
            t.stored = job->value(t.key);
        FileBatchScope batch(store->INIFile());
        {
            // Lives in the inner block, so it has ended, on success and on failure alike, before
            // the batch is committed.
            const AutoModeScope<SettingsObject> saving(*job, false, true);
            // Declared outside the try so that the handler knows how far the loop came. It grows
            // only after setValue has returned: if the subject, index 2, is refused, set is 2, and
            // the handler restores index 1 and then index 0. If the very first text is refused,
            // there is nothing to restore.
            size_t set = 0;
            try {
                for (; set < std::size(texts); ++set)
                    job->setValue(texts[set].key, texts[set].typed);
            } catch (...) {
                // A text refused on its way: the ones set before it go back, so the batch
                // leaves the file saying what it said.
                while (set-- > 0)
                    job->setValue(texts[set].key, texts[set].stored);
                // Passing the error on skips commit() and leaves its description for the message
                // at the end.
                throw;
            }
        }
        // A write that fails here is reported by the return value, so it is turned into an error
        // to take the same path as the others.
        if (!batch.commit())
            Err::raise(SettingsFileError::SaveSetting, kSendEmailModule,
                       QStringLiteral("The settings file ") + store->FileName() + QStringLiteral(" was not written"));
    });
    if (saved) return;
    // The wait pointer goes before the message box opens, as the user now has to respond.
    hourglass.reset();
    // Falls back to a general reason when the error carries no description, so the message does
    // not end without one.
    const QString why = Err::current().description.trimmed();
    SettingsBinding::TellNotSaved(QStringLiteral("The e-mail settings of job ") + job->name(),
                                  why.isEmpty() ? QStringLiteral("the settings file was not written") : why);
}

void SendEmail_Form::Cancel_Button_Click()
{
    m_userCancelled = true;
    reject();
}

// Refuses characters as they are typed: To and CC follow the no-quotes rule, subject and message
// the no-double-quote rule. A filter result of 0 makes this return true, which keeps the key from
// the box. Keys without text, such as the arrows, and events other than key presses take the
// normal route.
bool SendEmail_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty()) {
            const int32_t code = text.at(0).unicode();
            if (watched == To_TextBox || watched == CC_TextBox)
                return Form_Code::FilterKeyNoQuotes(code, true) == 0;
            if (watched == Subject_TextBox || watched == Body_TextBox)
                return Form_Code::FilterKeyNoDoubleQuote(code, true) == 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting, cancelling and closing all hide the window, so saving here covers every way out. The
// key is the one the constructor restores from.
void SendEmail_Form::hideEvent(QHideEvent* event)
{
    FormControls_Code::SaveFormPosition(*this, QLatin1String(PositionKey));
    QDialog::hideEvent(event);
}
