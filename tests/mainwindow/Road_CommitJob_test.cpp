// A job whose one action is the commit of its output folder, pressed on the job-button panel
// of a new workstation (the shipped settings, with the job the administrator added on the
// fifth button). The output folder's files move into the commit folder, the operator is told
// how many, and the panel comes back.

#include "support/RoadTest.h"
#include "support/StateWait.h"
#include "support/TiffTestFiles.h"

#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Adds a commit-only job to the settings file before the program starts, then presses that job's
// button and compares both folders with what lay in the output folder. SetUp must write the job
// first, because the panel takes its buttons from the settings read at the start.
class RoadCommitJob : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        output = picked.file(QStringLiteral("output"));
        commit = picked.file(QStringLiteral("commit"));
        // Only the output folder is made here; the commit folder does not exist until the job
        // runs.
        QDir().mkpath(output);
        QFile cfg(program.file(QStringLiteral("Default.cfg")));
        ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
        QByteArray text = cfg.readAll();
        cfg.close();
        const QByteArray names = "Scan Documents;Import Files;Colour Scan;Barcode Separation";
        // The same list must stand exactly twice, since the replace below changes every
        // occurrence: one makes the job known, the other gives it a button.
        ASSERT_EQ(text.count(names), 2) << "the jobs and the job buttons";
        text.replace(names, names + ";Commit Output");
        text += "\r\n[Settings_Commit Output]\r\nScanner=\"NONE\"\r\nEnableScannerProcessing=False\r\n"
                "EnableImportFileProcessing=False\r\nOutputCommitDocument=True\r\nOutputCommitFolder=\"" +
                commit.toUtf8() + "\"\r\nDefOutputDirectory=\"" + output.toUtf8() + "\"\r\n";
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cfg.write(text);
    }
    // isVisibleTo asks about the panel relative to the main window, so it can be true even while
    // that window itself is not shown.
    static bool waitForPanel(Main_Form& main)
    {
        return QTest::qWaitFor([&] { return main.JobButtons_Frame->isVisibleTo(&main); }, kStateWaitMs);
    }

    QString output, commit;
};

TEST_F(RoadCommitJob, CommitOnlyJobMovesTheOutputIntoTheCommitFolder)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    const QString document = QDir(output).filePath(QStringLiteral("Image_1.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {1, 2}));
    const QByteArray bytes = TempFolder::read(document);
    // Opening creates an empty file, and the temporary QFile closes it at the end of the
    // statement, before the job moves it.
    ASSERT_TRUE(QFile(QDir(output).filePath(QStringLiteral("Image_1.txt"))).open(QIODevice::WriteOnly));
    ASSERT_TRUE(waitForPanel(*main));
    // Counted from zero: four shipped names come first, so index 4 is the button labelled 5.
    QPushButton* button = main->Job_Button[4];
    ASSERT_EQ(button->text(), QStringLiteral(" 5.  Commit Output"));
    // Messages shown during the start are left out of the count.
    const qsizetype before = boxes.requests().size();

    button->click();

    const QList<MsgBoxRequest> shown = boxes.requests().mid(before);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("1 document(s) were committed, 1 other file(s) were committed."));
    EXPECT_EQ(shown[0].style & 0x70, MsgBoxStyle::Information);
    EXPECT_EQ(main->lastJobRun().action, Main_FormJobButtonRules::JobAction::Commit);
    EXPECT_EQ(QDir(output).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(commit).entryList(QDir::Files), (QStringList{"Image_1.tif", "Image_1.txt"}));
    // Same bytes as before the click, so the two-page document was moved without being rewritten.
    EXPECT_EQ(TempFolder::read(QDir(commit).filePath(QStringLiteral("Image_1.tif"))), bytes);
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_TRUE(waitForPanel(*main)) << "the job buttons come back";
}

} // namespace
