// The e-mail destination on its own: what is moved and sent, when the confirmation comes
// (only after the document went out), that a failed send keeps the document where it was
// written, and that the document never replaces a file in the output folder.

#include "foundation/Globals_Code_SendEmails.h"
#include "foundation/StartupGlobals.h"
#include "output/NamingPrompts.h"
#include "output/Profile_Code_Email.h"
#include "output/Profile_Code_Naming.h"
#include "settings/JobSettings_Class.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// SendEmailMessage is run on real files while the mail sender is replaced by a handler that
// records the path and bytes it is given and returns sendWorks. A document starts in the cache
// folder and is handed over with a target path in the output folder; the tests then check where it
// ended up, what was sent and which box appeared. Input boxes are answered with an empty string
// and save dialogs with false, so no naming step waits for an operator.
class EmailNoPrompts : public NamingPrompts
{
public:
    QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
    bool SaveFile(const SaveFileRequest&, QString*) override { return false; }
};

class EmailDestinationTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        previous = Globals_Code::setSendEmailsHandler([this](const QString& files, QString*) {
            sentFiles << files;
            // The bytes are read while the send is running, because the document may be deleted or
            // moved back before the test can look.
            sentBytes << TempFolder::read(files);
            return sendWorks;
        });
    }
    void TearDown() override
    {
        // The handler is global and its lambda holds this fixture's address, so the former one
        // must be back before the fixture is destroyed.
        Globals_Code::setSendEmailsHandler(previous);
        // This flag is global as well; left set, it would carry over into later tests.
        Startup().EmailAfterProfile = false;
        CaptureSettingsTest::TearDown();
    }
    Globals_Code::SendEmailsHandler previous;
    QStringList sentFiles;
    QList<QByteArray> sentBytes;
    bool sendWorks = true;
    MsgBoxRecorder boxes;
    EmailNoPrompts prompts;
};

} // namespace

TEST_F(EmailDestinationTest, SendsTheMovedDocumentAndConfirmsOnlyWhatWentOut)
{
    const struct
    {
        const char* name;
        const char* type;
        // The job and start-up settings, the show argument of the call, and what the replaced
        // sender returns.
        bool emailAfter, show, suppress, sendWorks, deleteAfter;
        // The expected outcome: the return value, whether mail went out, whether the box came, and
        // in which folder the document remains. In the row that deletes after a send, it remains
        // in neither.
        bool result, sent, confirmed, keptAtTarget, keptInWorking;
    } cases[] = {
        {"sent and confirmed", "EMAIL", true, true, false, true, false, true, true, true, true, false},
        {"sent, no message asked", "EMAIL", true, false, false, true, false, true, true, false, true, false},
        {"sent, messages suppressed", "EMAIL", true, true, true, true, false, true, true, false, true, false},
        {"sent and deleted", "EMAIL", true, true, false, true, true, true, true, true, false, false},
        {"send failed: back where it was written", "EMAIL", true, true, false, false, true, false, true, false,
         false, true},
        {"not e-mailed: confirmation only", "NONE", false, false, false, true, false, true, false, true, false,
         true},
        {"ZDX never confirms", "ZDX", false, true, false, true, false, true, false, false, false, true},
    };
    // All rows share one fixture, so each pass sets every switch again instead of relying on the
    // row before.
    for (const auto& c : cases) {
        JobSettings_Class& job = *root->CurrentJob();
        job.setIntegrationType(QLatin1String(c.type));
        job.setSuppressProfileMessages(c.suppress);
        job.setDeleteAfterSave(c.deleteAfter);
        Startup().EmailAfterProfile = c.emailAfter;
        sendWorks = c.sendWorks;
        sentFiles.clear();
        sentBytes.clear();
        // The recorder keeps the boxes of earlier rows, so a new one shows only as a rise in this
        // count.
        const int boxesBefore = int(boxes.requests().size());
        const QString working = tmp.file(QStringLiteral("cache"));
        tmp.write(QStringLiteral("cache/Doc_1.pdf"), "%PDF document");
        const QString target = tmp.file(QStringLiteral("out/sub/Doc_1.pdf"));
        // Rows that keep the document leave it at the target; without this the next row would find
        // the name taken.
        QFile::remove(target);

        Profile_Code::NamingContext naming{job, prompts, QString(), nullptr};
        QString stored;
        EXPECT_EQ(Profile_Code::SendEmailMessage(job, naming, working, QStringLiteral("Doc_1.pdf"), target, c.show,
                                                 &stored),
                  c.result)
            << c.name;
        // The stored path is filled only for a document that was mailed. The NONE row succeeds but
        // leaves it empty, because its document was not moved.
        EXPECT_EQ(stored, c.result && c.emailAfter ? target : QString()) << c.name;
        EXPECT_EQ(!sentFiles.isEmpty(), c.sent) << c.name;
        if (c.sent) {
            EXPECT_EQ(sentFiles, QStringList{target}) << c.name;
            EXPECT_EQ(sentBytes, QList<QByteArray>{"%PDF document"}) << c.name;
        }
        const bool confirmed = boxes.requests().size() > boxesBefore;
        EXPECT_EQ(confirmed, c.confirmed) << c.name;
        if (confirmed) {
            // The box names the target even in the NONE row, where the document is still in the
            // working folder and show is false.
            EXPECT_EQ(boxes.requests().back().prompt,
                      QStringLiteral("Document stored in ") + QDir::toNativeSeparators(target))
                << c.name;
        }
        EXPECT_EQ(QFileInfo::exists(target), c.keptAtTarget) << c.name;
        // In the failed row deleteAfter is on, yet the document must be back here: deletion
        // follows a successful send only.
        EXPECT_EQ(QFileInfo::exists(working + QStringLiteral("/Doc_1.pdf")), c.keptInWorking) << c.name;
    }
}

// The output folder holds a file of the document's name (another job's, already
// delivered): the mailed document takes the next free name, and the file stays as it was.
TEST_F(EmailDestinationTest, MailedDocumentTakesTheNextFreeNameAndReplacesNothing)
{
    JobSettings_Class& job = *root->CurrentJob();
    job.setIntegrationType(QStringLiteral("EMAIL"));
    // Versioning is on, so the taken name Image_1.tif leads to Image_1(1).tif.
    job.setAutoCreateSubVersions(true);
    job.setSuppressProfileMessages(false);
    Startup().EmailAfterProfile = true;
    const QString working = tmp.file(QStringLiteral("cache"));
    tmp.write(QStringLiteral("cache/Image_1.tif"), "this job's document");
    const QString other = tmp.write(QStringLiteral("out/Image_1.tif"), "another job's document");
    Profile_Code::NamingContext naming{job, prompts, QString(), nullptr};
    QString stored;
    // ASSERT is used because the checks below read the file named by stored. The path of the other
    // job's file is passed as the wanted target to force the clash.
    ASSERT_TRUE(Profile_Code::SendEmailMessage(job, naming, working, QStringLiteral("Image_1.tif"), other, true,
                                               &stored));
    EXPECT_EQ(stored, tmp.file(QStringLiteral("out/Image_1(1).tif")));
    EXPECT_EQ(TempFolder::read(other), QByteArray("another job's document"));
    EXPECT_EQ(TempFolder::read(stored), QByteArray("this job's document"));
    // The mail, the returned path and the box must all carry the new name, not the one asked for.
    EXPECT_EQ(sentFiles, QStringList{stored});
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Document stored in ") + QDir::toNativeSeparators(stored)});
}
