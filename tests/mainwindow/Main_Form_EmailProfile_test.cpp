// Profiling into the e-mail destination from the main window: the document goes out
// through a real SMTP server (aiosmtpd on 127.0.0.1), byte for byte, and comes back from a
// real POP3 mailbox (dovecot) into an input folder; a send that fails keeps the pages and
// shows no confirmation; the e-mail dialog asks when the job does not send by itself; an
// automatic run mails all its documents in one message.

#include "audit/Audit_Code_Database.h"
#include "capture/Pages_Code.h"
#include "forms/SendEmail_Form.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/system/FileSystem.h"
#include "support/AuditRows.h"
#include "support/MainFormTestBase.h"
#include "support/MsgBoxRecorder.h"
#include "support/PageLists.h"
#include "support/Pop3TestServer.h"
#include "support/ProfileWindowTestBase.h"
#include "support/SmtpTestServer.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"
#include "upload/Email_Code.h"
#include "upload/Email_Code_Download.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

class EmailProfileWindowTest : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
        previousSender = Globals_Code::setSendEmailsHandler(&SendEmail_Form::SendEmails);
        Email_Code::emailTransport().connectTimeoutSeconds = 5;
    }
    void TearDown() override
    {
        Globals_Code::setSendEmailsHandler(previousSender);
        ProfileWindowTestBase::TearDown();
    }
    // An e-mail job that splits every two pages; the SMTP settings point at the test server.
    void useEmailJob(const QByteArray& keys, int smtpPort = 0)
    {
        useJob(
            "DefOutputDirectory=\"" + out.toUtf8() +
            "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n"
            "IntegrationType=\"EMAIL\"\r\nSuppressProfileMessages=False\r\nEmailTo=\"desk@example.com\"\r\n"
            "EmailSubject=\"Scans\"\r\nEmailBody=\"Attached\"\r\n" +
            keys);
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
        UserSettings_Class& user = root->UserSettings();
        user.setUseSMTPEmail(true);
        user.setSMTPHost(QStringLiteral("127.0.0.1:%1").arg(smtpPort ? smtpPort : smtp.port()));
        user.setSMTPLogin(QStringLiteral("scanner"));
        user.setSMTPPassword(QStringLiteral("smtp-Secret-5"));
        user.setSMTPSendersName(QStringLiteral("Scan Station"));
        user.setSMTPReplyAddress(QStringLiteral("station@example.com"));
        user.setMailAllowPlainText(true);
    }
    void loadPages(int pages)
    {
        loadBilevel(QStringLiteral("batch.tif"), seeds(pages));
        original = TiffTestFiles::fingerprints(workingFile());
    }
    static QList<QJsonObject> attachmentsOf(const QJsonObject& message)
    {
        QList<QJsonObject> list;
        for (const QJsonValue& v : message[QStringLiteral("attachments")].toArray())
            list << v.toObject();
        return list;
    }
    static QByteArray dataOf(const QJsonObject& attachment)
    {
        return QByteArray::fromBase64(attachment[QStringLiteral("data")].toString().toLatin1());
    }

    // The e-mail dialog's answer: the button to press, and what it showed.
    int answerModal(QWidget& window) override
    {
        auto* dialog = qobject_cast<SendEmail_Form*>(&window);
        if (!dialog) return int(QDialog::Rejected);
        dialogShown << dialog->To_TextBox->text();
        if (!dialogTo.isEmpty()) dialog->To_TextBox->setText(dialogTo);
        (dialogPresses == QStringLiteral("Email") ? dialog->Email_Button : dialog->Cancel_Button)->click();
        return dialog->result();
    }

    SmtpTestServer smtp;
    Globals_Code::SendEmailsHandler previousSender;
    QList<QByteArray> original;
    QString dialogPresses = QStringLiteral("Cancel");
    QStringList dialogShown;
    QString dialogTo; // what the operator types over the dialog's To (empty: nothing)
};

// The document goes to the job's recipients with its bytes unchanged, is kept in the
// output folder, confirmed once it went out and recorded; then it comes back from a POP3
// mailbox into an input folder, still the same bytes.
TEST_F(EmailProfileWindowTest, DocumentIsMailedByteForByteAndDownloadsBackIntoInputFolder)
{
    useEmailJob("AutoSendEmail=True\r\nEmailCC=\"files@example.com\"");
    loadPages(4);
    pressProfile();

    const QString sent = FileSystem::BuildPath(out, QStringLiteral("Image_1.tif"));
    ASSERT_TRUE(QFileInfo::exists(sent));
    EXPECT_EQ(TiffTestFiles::fingerprints(sent), original.mid(0, 2));
    const QByteArray document = TempFolder::read(sent);
    const QList<QJsonObject> messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][QStringLiteral("rcpt_to")].toArray().at(0).toString(),
              QStringLiteral("desk@example.com"));
    const QList<QJsonObject> attachments = attachmentsOf(messages[0]);
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0][QStringLiteral("filename")].toString(), QStringLiteral("Image_1.tif"));
    EXPECT_EQ(dataOf(attachments[0]), document);
    EXPECT_EQ(prompts(),
              (QStringList{QStringLiteral("Email sent to recipients"),
                           QStringLiteral("Document stored in ") + QDir::toNativeSeparators(sent)}));
    EXPECT_EQ(completedRows(), 1);
    EXPECT_EQ(completedWorkRows().value(0).value(QStringLiteral("Output_Email_Address")).toString(),
              QStringLiteral("desk@example.com; files@example.com"));
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original.mid(2, 2)) << "the next document is shown";
    EXPECT_TRUE(dialogShown.isEmpty());

    // Back through POP3 into an input folder.
    Pop3TestServer pop3;
    ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
    pop3.addMessage(smtp.rawMessages().at(0));
    const QString input = tmp.file(QStringLiteral("input"));
    QDir().mkpath(input);
    EXPECT_EQ(Email_Code::DownloadEmails(input, true, false, pop3.host(), pop3.user(), pop3.password()), 1);
    EXPECT_EQ(TempFolder::read(FileSystem::BuildPath(input, QStringLiteral("desk.tif"))), document);
    EXPECT_EQ(pop3.messageCount(), 0);
}

// A send that fails (nothing listens) keeps every page, shows the failure but no
// confirmation, writes no audit row, and leaves nothing in the output folder, so that the
// next try takes the same name.
TEST_F(EmailProfileWindowTest, FailedSendKeepsPagesAndConfirmsNothing)
{
    useEmailJob("AutoSendEmail=True", SmtpTestServer::deadPort());
    loadPages(2);
    pressProfile();

    const QStringList shown = prompts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Failed after 10 retries."))) << shown[0].toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
    EXPECT_EQ(completedRows(), 0);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(Profiling().StopPolling);
}

// Without AutoSendEmail the e-mail dialog asks: Cancel sends nothing and keeps the pages;
// Email sends, and with DeleteAfterSave the sent file goes.
TEST_F(EmailProfileWindowTest, DialogAsksWhenTheJobDoesNotSendByItself)
{
    useEmailJob("AutoSendEmail=False\r\nDeleteAfterSave=True");
    loadPages(4);
    pressProfile();
    EXPECT_EQ(dialogShown, QStringList{QStringLiteral("desk@example.com")});
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'\n').toStdString();

    // The operator sends it to someone else: the audit row names whom it went to.
    dialogPresses = QStringLiteral("Email");
    dialogTo = QStringLiteral("clerk@example.com");
    pressProfile();
    ASSERT_EQ(smtp.messages().size(), 1);
    EXPECT_EQ(smtp.messages()[0][QStringLiteral("rcpt_to")].toArray().at(0).toString(), dialogTo);
    EXPECT_EQ(completedWorkRows().value(0).value(QStringLiteral("Output_Email_Address")).toString(), dialogTo);
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original.mid(2, 2));
    EXPECT_FALSE(QFileInfo::exists(FileSystem::BuildPath(out, QStringLiteral("Image_1.tif"))));
    EXPECT_EQ(prompts(), (QStringList{QStringLiteral("Email sent to recipients"),
                                      QStringLiteral("Document stored in ") +
                                          QDir::toNativeSeparators(
                                              FileSystem::BuildPath(out, QStringLiteral("Image_1.tif")))}));
}

// An automatic run outputs every document and then mails them all in one message, without
// reporting a missing file.
TEST_F(EmailProfileWindowTest, AutomaticRunMailsAllDocumentsInOneMessage)
{
    useEmailJob("AutoSendEmail=True\r\nUseAutoProfiling=True");
    loadPages(4);
    pressProfile();

    const QList<QJsonObject> messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1);
    const QList<QJsonObject> attachments = attachmentsOf(messages[0]);
    ASSERT_EQ(attachments.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("Image_%1.tif").arg(i + 1);
        EXPECT_EQ(attachments[i][QStringLiteral("filename")].toString(), name);
        EXPECT_EQ(dataOf(attachments[i]), TempFolder::read(FileSystem::BuildPath(out, name)));
    }
    for (const QString& p : prompts())
        EXPECT_FALSE(p.startsWith(QStringLiteral("Skipping missing file"))) << p.toStdString();
    EXPECT_FALSE(form->isDocumentLoaded());
    const QList<QVariantMap> rows = completedWorkRows();
    ASSERT_EQ(rows.size(), 2);
    for (const QVariantMap& row : rows)
        EXPECT_EQ(row.value(QStringLiteral("Output_Email_Address")).toString(), QStringLiteral("desk@example.com"));
}
