// The e-mail dialog: filled from the current job, its checks in order with focus on the box
// to mend, quotes refused as typed, Save Settings storing the trimmed texts in the job,
// and a send to aiosmtpd or a failed one reported in its status.

#include "FormsTestSupport.h"
#include "forms/SendEmail_Form.h"
#include "settings/JobSettings_Class.h"
#include "settings/UserSettings_Class.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmtpTestServer.h"
#include "support/SmtpUserSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts with a job that has a recipient, subject and message, and with user settings
// that point to a running test server. A test then changes just the part it is about.
class SendEmailFormTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        // The base has to come first: it provides the settings and the temporary folder used
        // below.
        CaptureSettingsTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its server.
        ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
        JobSettings_Class& job = *root->CurrentJob();
        job.setEmailTo(QStringLiteral("desk@example.com"));
        // Left empty on purpose of the checks: the first test sends with it blank, which shows
        // that CC is optional.
        job.setEmailCC(QString());
        job.setEmailSubject(QStringLiteral("Scans"));
        job.setEmailBody(QStringLiteral("Attached"));
        useSmtpServer(root->UserSettings(), smtp);
        attachment = tmp.write(QStringLiteral("doc.pdf"), "%PDF-1.4 test");
    }

    // Shows the dialog for the attachment; while it is shown, act runs on it.
    bool show(const std::function<void(SendEmail_Form&)>& act)
    {
        // A new form for each call, so texts changed in an earlier dialog are gone and the boxes
        // are filled from the job again.
        SendEmail_Form form;
        ModalAnswer answer([&](QWidget& w) {
            auto& dialog = static_cast<SendEmail_Form&>(w);
            act(dialog);
            // act has to end the dialog itself, by a send that succeeds or by Cancel; its result
            // is passed on from here. ShowForm then returns true for a cancelled dialog.
            return dialog.result();
        });
        return form.ShowForm(attachment);
    }

    SmtpTestServer smtp;
    // Kept for the whole test, so the requests of several dialogs add up in it.
    MsgBoxRecorder boxes;
    QString attachment;
};

} // namespace

TEST_F(SendEmailFormTest, FilledFromJobAndSentByEmailButton)
{
    const bool cancelled = show([&](SendEmail_Form& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Velmora - Email"));
        EXPECT_EQ(f.To_TextBox->text(), QStringLiteral("desk@example.com"));
        EXPECT_EQ(f.Subject_TextBox->text(), QStringLiteral("Scans"));
        EXPECT_EQ(f.Body_TextBox->toPlainText(), QStringLiteral("Attached"));
        // A failed ASSERT leaves only this lambda, which must therefore return void. It protects
        // the next line, as item(0) is null in an empty list.
        ASSERT_EQ(f.Attachments_ListBox->count(), 1);
        EXPECT_EQ(f.Attachments_ListBox->item(0)->text(), attachment);
        EXPECT_EQ(f.lblAttachmentCount->text(), QStringLiteral("1 Attached Files"));
        // Differs from the job's address and has spaces around it, so the server's copy shows both
        // that the edit was used and that it was trimmed.
        f.To_TextBox->setText(QStringLiteral("  other@example.com  "));
        f.Email_Button->click();
    });
    EXPECT_FALSE(cancelled);
    const QList<QJsonObject> got = smtp.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0][QStringLiteral("rcpt_to")].toArray().at(0).toString(),
              QStringLiteral("other@example.com"));
    // The list box shows the attachment as it was passed to ShowForm, while the mail carries the
    // bare file name.
    EXPECT_EQ(got[0][QStringLiteral("attachments")]
                  .toArray()
                  .at(0)
                  .toObject()[QStringLiteral("filename")]
                  .toString(),
              QStringLiteral("doc.pdf"));
    EXPECT_EQ(root->CurrentJob()->EmailTo(), QStringLiteral("desk@example.com"))
        << "only Save Settings stores";
}

// The checks stop at the first failure with its message and put the focus on that box;
// Cancel then returns true and nothing is sent.
TEST_F(SendEmailFormTest, ChecksInOrderThenCancel)
{
    // Each spoil breaks one thing and leaves the rest valid, so the message can only come from
    // that check. An empty focus means there is no box to mend.
    const struct
    {
        const char* name;
        std::function<void(SendEmail_Form&)> spoil;
        const char* message;
        const char* focus;
    } cases[] = {
        {"not configured", [&](SendEmail_Form&) { root->UserSettings().setSMTPReplyAddress(QString()); },
         "Please use Admin->Options to configure your Email SMTP settings\r\n\r\nThese settings are empty: "
         "SMTPReplyAddress",
         ""},
        {"blank To", [](SendEmail_Form& f) { f.To_TextBox->setText(QStringLiteral("   ")); },
         "Please enter a TO address", "To_TextBox"},
        {"blank subject", [](SendEmail_Form& f) { f.Subject_TextBox->setText(QStringLiteral(" ")); },
         "Please enter a subject", "Subject_TextBox"},
        {"blank message", [](SendEmail_Form& f) { f.Body_TextBox->setPlainText(QStringLiteral("\n ")); },
         "Please enter a message", "Body_TextBox"},
    };
    for (const auto& c : cases) {
        // The recorder still holds the requests of earlier cases, so exactly one more is expected
        // instead of one in total.
        const int before = int(boxes.requests().size());
        const bool cancelled = show([&](SendEmail_Form& f) {
            // Shown for real, because the check that the window stays open further down reads
            // isVisible.
            f.show();
            // Runs after the boxes were filled, so it overwrites the job's texts. The first case
            // changes the settings under the open dialog, which works only because they are
            // checked at the click.
            c.spoil(f);
            f.Email_Button->click();
            EXPECT_EQ(boxes.requests().size(), before + 1) << c.name;
            // EXPECT does not stop the test, and back() on an empty list is undefined, hence the
            // guard.
            if (!boxes.requests().isEmpty()) {
                EXPECT_EQ(boxes.requests().back().prompt, QLatin1String(c.message)) << c.name;
            }
            if (*c.focus) {
                // focusWidget gives the child that holds the focus within this window, even when
                // the window is not the active one.
                ASSERT_NE(f.focusWidget(), nullptr) << c.name;
                EXPECT_EQ(f.focusWidget()->objectName(), QLatin1String(c.focus)) << c.name;
            }
            EXPECT_TRUE(f.isVisible()) << c.name;
            f.Cancel_Button->click();
        });
        EXPECT_TRUE(cancelled) << c.name;
        // The first case blanked this in settings that outlive the dialog; left so, it would spoil
        // the later cases too. The other cases only changed boxes.
        root->UserSettings().setSMTPReplyAddress(QStringLiteral("station@example.com"));
    }
    EXPECT_TRUE(smtp.messages().isEmpty());
}

// To and CC refuse both quotes, Subject and Message the double quote; Save Settings stores
// the trimmed texts in the job at once.
TEST_F(SendEmailFormTest, QuotesRefusedAndSaveSettingsStoresTrimmedTexts)
{
    show([&](SendEmail_Form& f) {
        f.show();
        // Every text holds both kinds of quote, so each row shows what is dropped and what is
        // kept: a"b'c becomes abc in To, but g"h'i becomes gh'i in the subject.
        const struct
        {
            QWidget* box;
            const char* typed;
            const char* kept;
        } keys[] = {{f.To_TextBox, "a\"b'c", "abc"},
                    {f.CC_TextBox, "d'e\"f", "def"},
                    {f.Subject_TextBox, "g\"h'i", "gh'i"},
                    {f.Body_TextBox, "j\"k'l", "jk'l"}};
        for (const auto& k : keys) {
            // The boxes still hold the job's texts, and the two widget classes share no common
            // clear().
            if (auto* line = qobject_cast<QLineEdit*>(k.box))
                line->clear();
            else
                static_cast<QPlainTextEdit*>(k.box)->clear();
            QTest::keyClicks(k.box, QLatin1String(k.typed));
            const QString text = qobject_cast<QLineEdit*>(k.box)
                                     ? qobject_cast<QLineEdit*>(k.box)->text()
                                     : static_cast<QPlainTextEdit*>(k.box)->toPlainText();
            EXPECT_EQ(text, QLatin1String(k.kept)) << k.box->objectName().toStdString();
        }
        // Set directly instead of typed, to bring in the outer spaces that Save Settings has to
        // trim.
        f.To_TextBox->setText(QStringLiteral(" new@example.com "));
        f.SaveSettings_Button->click();
        // Cancel comes after the save and must not take it back.
        f.Cancel_Button->click();
    });
    JobSettings_Class& job = *root->CurrentJob();
    EXPECT_EQ(job.EmailTo(), QStringLiteral("new@example.com"));
    // The CC, subject and message are still the texts the typing loop left in the boxes.
    EXPECT_EQ(job.EmailCC(), QStringLiteral("def"));
    EXPECT_EQ(job.EmailSubject(), QStringLiteral("gh'i"));
    EXPECT_EQ(job.EmailBody(), QStringLiteral("jk'l"));
}

// A send that fails stays in the dialog with the last error in the status.
TEST_F(SendEmailFormTest, FailedSendShowsLastErrorInStatus)
{
    // Replaces the working server of SetUp with a local port where nothing answers; the port
    // travels in the host setting after a colon.
    root->UserSettings().setSMTPHost(QStringLiteral("127.0.0.1:%1").arg(SmtpTestServer::deadPort()));
    const bool cancelled = show([&](SendEmail_Form& f) {
        f.show();
        f.Email_Button->click();
        // Only the fixed beginning and the word "connect" are compared, as the rest is the error's
        // own wording.
        EXPECT_TRUE(f.Status_TextBox->text().startsWith(QStringLiteral("Sending Failed - last error was : ")))
            << f.Status_TextBox->text().toStdString();
        EXPECT_TRUE(f.Status_TextBox->text().contains(QStringLiteral("connect"), Qt::CaseInsensitive));
        EXPECT_TRUE(f.isVisible());
        f.Cancel_Button->click();
    });
    EXPECT_TRUE(cancelled);
}
