// Two jobs write into one output folder, as on a new workstation: the shipped settings, whose
// jobs each number their own output names from 1, with the workstation's mail set up. The
// "Scan Documents" button scans SANE's test scanner and F4 delivers the batch as
// Output/Image_1.tif; then the "Colour Scan" button scans, and its batch is mailed (the
// toolbar's "Profile & Send Images Via Email", or F4 on the job set to the e-mail
// destination). The mailed batch takes the next free name, Image_1(1).tif, and its own
// audit row; the first job's file stays as it was.

#include "forms/SendEmail_Form.h"
#include "foundation/Scrambler.h"
#include "platform/system/FileSystem.h"
#include "settings/JobsSettings_Collection.h"
#include "support/SaneRoadTest.h"
#include "support/SmtpTestServer.h"
#include "support/StateWait.h"
#include "upload/Email_Code.h"

#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
struct MailRoad
{
    const char* name;
    bool emailButton; // the toolbar's Email button on the shipped job, else F4 on an e-mail job
};

class RoadOutputAcrossJobs : public SaneRoadTest, public testing::WithParamInterface<MailRoad>
{
protected:
    void SetUp() override
    {
        SaneRoadTest::SetUp();
        ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
        savedTransport = Email_Code::emailTransport();
        Email_Code::emailTransport().connectTimeoutSeconds = 5;
        // The workstation's mail as the options store it, beside the shipped settings.
        QFile cfg(program.file(QStringLiteral("Default.cfg")));
        ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
        QByteArray text = cfg.readAll();
        cfg.close();
        ASSERT_TRUE(text.contains("[Settings]\r\n"));
        text.replace("[Settings]\r\n", "[Settings]\r\nUseSMTPEmail=True\r\nMailAllowPlainText=True\r\n"
                                       "SMTPHost=\"127.0.0.1:" +
                                           QByteArray::number(smtp.port()) +
                                           "\"\r\nSMTPLogin=\"scanner\"\r\nSMTPPassword=\"" +
                                           EncryptString(QStringLiteral("smtp-Secret-5")).toUtf8() +
                                           "\"\r\n"
                                           "SMTPSendersName=\"Scan Station\"\r\n"
                                           "SMTPReplyAddress=\"station@example.com\"\r\n");
        // Short batches, each one document (the test scanner's sheets are blank, which
        // would read as separator sheets); the colour batch goes by mail. As the
        // administrator saves them in the job editor.
        const QByteArray batch = "PagesToScan=2\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n";
        ASSERT_TRUE(text.contains("[Settings_Scan Documents]\r\n") &&
                    text.contains("[Settings_Colour Scan]\r\n"));
        text.replace("[Settings_Scan Documents]\r\n", "[Settings_Scan Documents]\r\n" + batch);
        text.replace(
            "[Settings_Colour Scan]\r\n",
            "[Settings_Colour Scan]\r\n" + batch +
                "EmailTo=\"desk@example.com\"\r\nEmailSubject=\"Colour scans\"\r\n"
                "EmailBody=\"Attached\"\r\nAutoSendEmail=True\r\n" +
                (GetParam().emailButton ? QByteArray() : QByteArray("IntegrationType=\"EMAIL\"\r\n")));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cfg.write(text);
    }
    void TearDown() override
    {
        Email_Code::emailTransport() = savedTransport;
        SaneRoadTest::TearDown();
    }
    bool waitForPanel(Main_Form& main)
    {
        return QTest::qWaitFor([&] { return main.JobButtons_Frame->isVisibleTo(&main); }, kStateWaitMs);
    }
    // Presses the job's button on the panel; the scanned batch is the working document.
    ::testing::AssertionResult scanWith(Main_Form& main, const QString& job)
    {
        if (!waitForPanel(main)) return ::testing::AssertionFailure() << "the job buttons do not come";
        for (QPushButton* button : main.Job_Button)
            if (button->isEnabled() && button->text().endsWith(QStringLiteral(".  ") + job)) {
                button->click();
                if (!main.isDocumentLoaded())
                    return ::testing::AssertionFailure()
                           << job.toStdString()
                           << " scanned nothing: " << boxes.prompts().join(u'|').toStdString();
                return ::testing::AssertionSuccess();
            }
        return ::testing::AssertionFailure() << "no button for " << job.toStdString();
    }
    SmtpTestServer smtp;
    Email_Code::EmailTransport savedTransport;
};

TEST_P(RoadOutputAcrossJobs, MailedBatchTakesTheNextFreeNameAndItsOwnAuditRow)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    JobSettings_Class* scanJob = RequireUserSettings().Jobs().Item(QStringLiteral("Scan Documents")).get();
    ASSERT_NE(scanJob, nullptr);
    const QString output = scanJob->DefOutputDirectory();
    // The first job's batch, delivered and recorded.
    ASSERT_TRUE(scanWith(*main, QStringLiteral("Scan Documents")));
    ASSERT_TRUE(use(main->menus->mnuProfile));
    const QString first = FileSystem::BuildPath(output, QStringLiteral("Image_1.tif"));
    ASSERT_TRUE(QFileInfo::exists(first)) << boxes.prompts().join(u'|').toStdString();
    const QByteArray firstBytes = TempFolder::read(first);
    const int rowsAfterFirst = auditRows(QStringLiteral("Completed_Work"));
    ASSERT_EQ(rowsAfterFirst, 1);
    ASSERT_FALSE(main->isDocumentLoaded());

    // The colour batch goes by mail.
    ASSERT_TRUE(scanWith(*main, QStringLiteral("Colour Scan")));
    JobSettings_Class* colourJob = RequireSettings().CurrentJob();
    ASSERT_EQ(colourJob->name(), QStringLiteral("Colour Scan"));
    ASSERT_EQ(colourJob->DefOutputDirectory(), output) << "both jobs write into one folder";
    const int colourPages = TiffFile::pageCount(workingFile());
    ASSERT_GT(colourPages, 0);
    const qsizetype boxesBefore = boxes.requests().size();
    ASSERT_TRUE(
        use(GetParam().emailButton ? main->menus->button(QStringLiteral("Email")) : main->menus->mnuProfile));

    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(TempFolder::read(first), firstBytes) << "the first job's file stays as it was";
    const QString mailed = FileSystem::BuildPath(output, QStringLiteral("Image_1(1).tif"));
    ASSERT_TRUE(QFileInfo::exists(mailed)) << boxes.prompts().mid(boxesBefore).join(u'|').toStdString();
    EXPECT_EQ(TiffFile::pageCount(mailed), colourPages);
    const QList<QJsonObject> messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonArray attachments = messages[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()[QStringLiteral("filename")].toString(),
              QStringLiteral("Image_1(1).tif"));
    EXPECT_EQ(auditRows(QStringLiteral("Completed_Work")), rowsAfterFirst + 1)
        << "the mailed batch's own row";
    EXPECT_FALSE(main->isDocumentLoaded()) << "the batch was delivered";
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadOutputAcrossJobs,
                         testing::Values(MailRoad{"EmailButton", true}, MailRoad{"EmailDestination", false}),
                         [](const testing::TestParamInfo<MailRoad>& info) { return info.param.name; });
} // namespace
