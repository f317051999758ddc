// The "Select Emails" dialog over a real mailbox (dovecot on 127.0.0.1): its rows, and an
// interactive download that takes only the ticked messages; a failed login is shown and
// fetches nothing; Cancel fetches nothing.

#include "forms/SelectEmails_Form.h"
#include "settings/UserSettings_Class.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/Pop3TestServer.h"
#include "upload/Email_Code_Download.h"

#include "FormsTestSupport.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Downloads mail from a local POP3 server through the interactive chooser and checks the rows, the
// files written and the messages left in the mailbox. SetUp fills the mailbox with two messages
// and registers the form as the chooser; each download call then opens the form, lets the test act
// on it and returns the number of messages taken. The mailbox and the folder are shared by all
// downloads of one test, so what one call takes is gone for the next.
class SelectEmailsFormTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because root is used on the next line.
        CaptureSettingsTest::SetUp();
        root->UserSettings().setMailAllowPlainText(true);
        // The server has to run before messages are added; the ASSERT ends SetUp here and shows
        // the server's own reason if it does not start.
        ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
        pop3.addMessage(
            mimeMessageWithAttachments(QStringLiteral("First batch"), QStringLiteral("in@example.com"),
                                       {{QStringLiteral("a.tif"), "A", QStringLiteral("image/tiff")}}));
        // Two attachments in one message, so that the count of messages taken (1) differs from the
        // count of files written (2).
        pop3.addMessage(mimeMessageWithAttachments(
            QStringLiteral("Second batch"), QStringLiteral("in@example.com"),
            {{QStringLiteral("b.tif"), QByteArray(3000, 'b'), QStringLiteral("image/tiff")},
             {QStringLiteral("c.pdf"), "C", QStringLiteral("application/pdf")}}));
        // The chooser is registered in a static setting of Email_Code, so TearDown has to clear it
        // again before the next fixture runs.
        Email_Code::setDownloadWindows(nullptr, SelectEmails_Form::Chooser());
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        Email_Code::setDownloadWindows(nullptr, nullptr);
        CaptureSettingsTest::TearDown();
    }
    // The act callback plays the operator while the form is open and should end by clicking a
    // button, since the form's result is what answers the dialog. An empty password means the
    // server's correct one.
    int32_t download(const std::function<void(SelectEmails_Form&)>& act, const QString& password = {})
    {
        ModalAnswer answer([&](QWidget& w) {
            auto& form = static_cast<SelectEmails_Form&>(w);
            act(form);
            return form.result();
        });
        return Email_Code::SelectAndDownloadEmails(folder, false, false, pop3.host(), pop3.user(),
                                                   password.isEmpty() ? pop3.password() : password);
    }
    // Hidden files are listed too, so a leftover with a leading dot would also show up in the
    // counts.
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    Pop3TestServer pop3;
    MsgBoxRecorder boxes;
    // The folder's path comes from the base class's tmp, which is already constructed when this
    // initialiser runs. The folder itself is created in SetUp.
    QString folder = tmp.file(QStringLiteral("input"));
};

} // namespace

TEST_F(SelectEmailsFormTest, ListsTheMailboxAndTakesOnlyTheTickedMessages)
{
    const int32_t taken = download([](SelectEmails_Form& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Select Emails"));
        EXPECT_EQ(f.OK_Button->toolTip(),
                  QStringLiteral("Start the download of the selected emails from the mailbox"));
        QTreeWidget* list = f.Email_ListView;
        // A failed ASSERT leaves only this callback, before the row pointers below are used; the
        // download call itself still returns.
        ASSERT_EQ(list->topLevelItemCount(), 2);
        const QStringList headers{QStringLiteral("Import"),      QStringLiteral("Subject"),
                                  QStringLiteral("Sender"),      QStringLiteral("Date"),
                                  QStringLiteral("Attachments"), QStringLiteral("Size")};
        for (int c = 0; c < headers.size(); ++c)
            EXPECT_EQ(list->headerItem()->text(c), headers[c]);
        QTreeWidgetItem* second = list->topLevelItem(1);
        EXPECT_EQ(second->text(1), QStringLiteral("Second batch"));
        EXPECT_EQ(second->text(2), QStringLiteral("Scan Sender <sender@example.com>"));
        EXPECT_FALSE(second->text(3).isEmpty());
        EXPECT_EQ(second->text(4), QStringLiteral("2"));
        EXPECT_TRUE(second->text(5).endsWith(QStringLiteral("KB"))) << second->text(5).toStdString();
        EXPECT_EQ(list->topLevelItem(0)->text(4), QStringLiteral("1"));
        // No row is ticked at first, so pressing OK at once would select nothing.
        EXPECT_TRUE(f.GetUIDLs().isEmpty());
        // Column 0 is the "Import" column and carries the tick box.
        second->setCheckState(0, Qt::Checked);
        f.OK_Button->click();
    });
    EXPECT_EQ(taken, 1);
    const QStringList got = files();
    ASSERT_EQ(got.size(), 2) << got.join(u',').toStdString();
    // The saved names have something in front of " - b.tif", so the sort order is not fixed and
    // either entry may be the one.
    EXPECT_TRUE(got[0].endsWith(QStringLiteral(" - b.tif")) || got[1].endsWith(QStringLiteral(" - b.tif")));
    // The message taken has been removed from the server, and the unticked one stays.
    EXPECT_EQ(pop3.messageCount(), 1);
}

TEST_F(SelectEmailsFormTest, FailedLoginIsShownAndCancelTakesNothing)
{
    EXPECT_EQ(download(
                  [](SelectEmails_Form& f) {
                      // The form opens even when the login fails, just without rows, and OK then
                      // takes nothing.
                      EXPECT_EQ(f.Email_ListView->topLevelItemCount(), 0);
                      f.OK_Button->click();
                  },
                  QStringLiteral("wrong-password")),
              0);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("Failed to connect to email server. Please check your POP3 mail settings.\r\n"
                             "Make sure the rmsil server address has not changed."));

    EXPECT_EQ(download([](SelectEmails_Form& f) {
                  // Ticks a row before cancelling, so the zero result comes from Cancel and not
                  // from an empty selection.
                  f.Email_ListView->topLevelItem(0)->setCheckState(0, Qt::Checked);
                  f.Cancel_Button->click();
              }),
              0);
    // Both messages are still in the mailbox after the failed login and the cancelled download.
    EXPECT_EQ(pop3.messageCount(), 2);
    EXPECT_TRUE(files().isEmpty());
}
