// The e-mail destination on its own: what is moved and sent, when the confirmation comes
// (only after the document went out), and that a failed send keeps the document.

#include "foundation/Globals_Code_SendEmails.h"
#include "foundation/StartupGlobals.h"
#include "output/Profile_Code_Email.h"
#include "settings/JobSettings_Class.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class EmailDestinationTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        previous = Globals_Code::setSendEmailsHandler([this](const QString& files) {
            sentFiles << files;
            sentBytes << TempFolder::read(files);
            return sendWorks;
        });
    }
    void TearDown() override
    {
        Globals_Code::setSendEmailsHandler(previous);
        Startup().EmailAfterProfile = false;
        CaptureSettingsTest::TearDown();
    }
    Globals_Code::SendEmailsHandler previous;
    QStringList sentFiles;
    QList<QByteArray> sentBytes;
    bool sendWorks = true;
    MsgBoxRecorder boxes;
};

} // namespace

TEST_F(EmailDestinationTest, SendsTheMovedDocumentAndConfirmsOnlyWhatWentOut)
{
    const struct
    {
        const char* name;
        const char* type;
        bool emailAfter, show, suppress, sendWorks, deleteAfter;
        bool result, sent, confirmed, keptAtTarget;
    } cases[] = {
        {"sent and confirmed", "EMAIL", true, true, false, true, false, true, true, true, true},
        {"sent, no message asked", "EMAIL", true, false, false, true, false, true, true, false, true},
        {"sent, messages suppressed", "EMAIL", true, true, true, true, false, true, true, false, true},
        {"sent and deleted", "EMAIL", true, true, false, true, true, true, true, true, false},
        {"send failed", "EMAIL", true, true, false, false, true, false, true, false, true},
        {"not e-mailed: confirmation only", "NONE", false, false, false, true, false, true, false, true,
         false},
        {"ZDX never confirms", "ZDX", false, true, false, true, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        JobSettings_Class& job = *root->CurrentJob();
        job.setIntegrationType(QLatin1String(c.type));
        job.setSuppressProfileMessages(c.suppress);
        job.setDeleteAfterSave(c.deleteAfter);
        Startup().EmailAfterProfile = c.emailAfter;
        sendWorks = c.sendWorks;
        sentFiles.clear();
        sentBytes.clear();
        const int boxesBefore = int(boxes.requests().size());
        const QString working = tmp.file(QStringLiteral("cache"));
        tmp.write(QStringLiteral("cache/Doc_1.pdf"), "%PDF document");
        const QString target = tmp.file(QStringLiteral("out/sub/Doc_1.pdf"));
        QFile::remove(target);

        EXPECT_EQ(Profile_Code::SendEmailMessage(job, working, QStringLiteral("Doc_1.pdf"), target, c.show),
                  c.result)
            << c.name;
        EXPECT_EQ(!sentFiles.isEmpty(), c.sent) << c.name;
        if (c.sent) {
            EXPECT_EQ(sentFiles, QStringList{target}) << c.name;
            EXPECT_EQ(sentBytes, QList<QByteArray>{"%PDF document"}) << c.name;
        }
        const bool confirmed = boxes.requests().size() > boxesBefore;
        EXPECT_EQ(confirmed, c.confirmed) << c.name;
        if (confirmed) {
            EXPECT_EQ(boxes.requests().back().prompt,
                      QStringLiteral("Document stored in ") + QDir::toNativeSeparators(target))
                << c.name;
        }
        EXPECT_EQ(QFileInfo::exists(target), c.keptAtTarget) << c.name;
        EXPECT_EQ(QFileInfo::exists(working + QStringLiteral("/Doc_1.pdf")), !c.emailAfter) << c.name;
    }
}
