// The job settings window as the administrator meets it: the real start-up on the shipped
// settings, Admin > Jobs from the main window, its Save and Delete. A text the settings
// file cannot hold is refused before anything is written; a save or a delete on a full disk
// is said, the edits stay on screen and the job stays in the list; the next start shows
// what was really stored.

#include "forms/Job_Form.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "settings/JobsSettings_Collection.h"
#include "support/SmallFileSystem.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace job_window_save {

QByteArray settingsBytes()
{
    QFile f(RequireSettings().MainStore().FileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class JobWindowSaveRoad : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        QString why;
        disks = SmallDataFolders(32768, &why);
        if (disks.empty()) GTEST_SKIP() << why.toStdString();
        startWithJob(QByteArray(), "Invoices", "UseBatchScanning=True\r\nEmailSubject=\"Invoices\"\r\n");
        if (HasFatalFailure()) return;
        main().show();
    }
    void TearDown() override
    {
        for (const auto& disk : disks)
            disk->makeRoom();
        ShippedProfileTestBase::TearDown();
        disks.clear();
    }
    int answerModal(QWidget& window) override
    {
        auto* job = qobject_cast<Job_Form*>(&window);
        if (!job) return 0;
        if (inWindow) inWindow(*job);
        return job->result();
    }
    // Admin > Jobs, with the window handled by act.
    void openJobs(std::function<void(Job_Form&)> act)
    {
        inWindow = std::move(act);
        QAction* jobs = main().menus->Admin_MenuItem.value(1);
        ASSERT_TRUE(jobs);
        jobs->setEnabled(true);
        jobs->trigger();
        inWindow = nullptr;
    }
    void fillDisks()
    {
        for (const auto& disk : disks)
            ASSERT_TRUE(disk->fill());
    }
    // The program started again on what the settings file holds.
    void startAgain()
    {
        for (const auto& disk : disks)
            ASSERT_TRUE(disk->makeRoom());
        Globals_Code::ReleaseGlobals();
        ProfileFile::DropCache();
        int exitCode = -1;
        ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
    }

    std::vector<std::unique_ptr<SmallFileSystem>> disks;
    std::function<void(Job_Form&)> inWindow;
};

struct UnstorableText
{
    const char* name;
    QString text;
};

class JobWindowUnstorableText : public JobWindowSaveRoad, public ::testing::WithParamInterface<UnstorableText>
{
};

// A pasted control character or line break: Save names the box, writes nothing (the other
// edit of the same Save is not lost either: it stays on screen), and the window stays.
TEST_P(JobWindowUnstorableText, SaveRefusesTheTextNamingTheBoxAndWritesNothing)
{
    QByteArray before, after;
    bool stillOpen = false;
    QString focusName;
    QString otherEdit;
    openJobs([&](Job_Form& w) {
        w.txtEmailCC->setText(QStringLiteral("accounts@example.org"));
        w.txtEmailSubject->setText(GetParam().text);
        before = settingsBytes();
        w.cmdSaveSettings->click();
        after = settingsBytes();
        stillOpen = w.result() != QDialog::Accepted;
        focusName = w.focusWidget() ? w.focusWidget()->objectName() : QString();
        otherEdit = w.txtEmailCC->text();
        w.cmdExit->click();
    });
    const QList<MsgBoxRequest> shown = boxes.requests().mid(boxesAtStart);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].prompt.contains(QStringLiteral("Subject"))) << shown[0].prompt.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focusName, QStringLiteral("txtEmailSubject"));
    EXPECT_EQ(otherEdit, QStringLiteral("accounts@example.org")) << "the other edit stays on screen";
    EXPECT_EQ(after, before) << "nothing was written";
    EXPECT_EQ(RequireSettings().CurrentJob()->EmailSubject(), QStringLiteral("Invoices"));
}

INSTANTIATE_TEST_SUITE_P(Pasted, JobWindowUnstorableText,
                         ::testing::Values(UnstorableText{"control_character",
                                                          QStringLiteral("Inv\x01oices")},
                                           UnstorableText{"line_break", QStringLiteral("Invoices\nMarch")}),
                         [](const auto& info) { return std::string(info.param.name); });

// Delete on a full disk: the job is not deleted, the window says so, and the job stays in
// the list; the next start still has it. (A control row: with room the job goes.)
TEST_F(JobWindowSaveRoad, DeleteOnAFullDiskKeepsTheJobInTheListAndSaysSo)
{
    QStringList listed;
    fillDisks();
    openJobs([&](Job_Form& w) {
        if (!w.Delete_Button->isEnabled()) w.cmdDetails->click(); // "Show": the job list's buttons
        w.lstSettings->setCurrentIndex(w.lstSettings->findText(QStringLiteral("Invoices")));
        boxes.queueAnswer(MsgBoxResult::Yes); // "delete the job?"
        w.Delete_Button->click();
        for (int i = 0; i < w.lstSettings->count(); ++i)
            listed << w.lstSettings->itemText(i);
        w.cmdExit->click();
    });
    EXPECT_TRUE(listed.contains(QStringLiteral("Invoices"))) << listed.join(u',').toStdString();
    bool told = false;
    for (const QString& prompt : prompts())
        told = told || prompt.contains(QStringLiteral("could not be deleted"));
    EXPECT_TRUE(told) << prompts().join(u'\n').toStdString();
    startAgain();
    EXPECT_TRUE(RequireUserSettings().Jobs().Contains(QStringLiteral("Invoices")));

    openJobs([&](Job_Form& w) {
        if (!w.Delete_Button->isEnabled()) w.cmdDetails->click(); // "Show": the job list's buttons
        w.lstSettings->setCurrentIndex(w.lstSettings->findText(QStringLiteral("Invoices")));
        boxes.queueAnswer(MsgBoxResult::Yes);
        w.Delete_Button->click();
        w.cmdExit->click();
    });
    startAgain();
    EXPECT_FALSE(RequireUserSettings().Jobs().Contains(QStringLiteral("Invoices"))) << "with room it goes";
}

// Save on a full disk: said, the edit stays on screen, and the next start shows the job as
// it was stored before.
TEST_F(JobWindowSaveRoad, SaveOnAFullDiskSaysSoAndTheNextStartHasTheStoredJob)
{
    fillDisks();
    QString onScreen;
    openJobs([&](Job_Form& w) {
        w.txtEmailSubject->setText(QStringLiteral("Invoices March"));
        w.cmdSaveSettings->click();
        onScreen = w.txtEmailSubject->text();
        w.cmdExit->click();
    });
    bool told = false;
    for (const MsgBoxRequest& r : boxes.requests().mid(boxesAtStart))
        told = told || r.title == QStringLiteral("Settings Not Saved");
    EXPECT_TRUE(told) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(onScreen, QStringLiteral("Invoices March"));
    startAgain();
    ASSERT_TRUE(RequireSettings().CurrentJob());
    EXPECT_EQ(RequireSettings().CurrentJob()->EmailSubject(), QStringLiteral("Invoices"));
}

} // namespace job_window_save
