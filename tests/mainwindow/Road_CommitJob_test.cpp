// A job whose one action is the commit of its output folder, pressed on the job-button panel
// of a new workstation (the shipped settings, with the job the administrator added on the
// fifth button). Committing is not built yet: the operator is told so plainly, nothing
// leaves the output folder, nothing is reported as committed, and the panel comes back.

#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RoadCommitJob : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        output = picked.file(QStringLiteral("output"));
        commit = picked.file(QStringLiteral("commit"));
        QDir().mkpath(output);
        QFile cfg(program.file(QStringLiteral("Default.cfg")));
        ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
        QByteArray text = cfg.readAll();
        cfg.close();
        const QByteArray names = "Scan Documents;Import Files;Colour Scan;Barcode Separation";
        ASSERT_EQ(text.count(names), 2) << "the jobs and the job buttons";
        text.replace(names, names + ";Commit Output");
        text += "\r\n[Settings_Commit Output]\r\nScanner=\"NONE\"\r\nEnableScannerProcessing=False\r\n"
                "EnableImportFileProcessing=False\r\nOutputCommitDocument=True\r\nOutputCommitFolder=\"" +
                commit.toUtf8() + "\"\r\nDefOutputDirectory=\"" + output.toUtf8() + "\"\r\n";
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cfg.write(text);
    }
    static bool waitForPanel(Main_Form& main)
    {
        return QTest::qWaitFor([&] { return main.JobButtons_Frame->isVisibleTo(&main); }, 20000);
    }

    QString output, commit;
};

TEST_F(RoadCommitJob, CommitOnlyJobSaysCommittingIsNotAvailableAndMovesNothing)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    const QString document = QDir(output).filePath(QStringLiteral("Image_1.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {1, 2}));
    const QByteArray bytes = TempFolder::read(document);
    ASSERT_TRUE(waitForPanel(*main));
    QPushButton* button = main->Job_Button[4];
    ASSERT_EQ(button->text(), QStringLiteral(" 5.  Commit Output"));
    const qsizetype before = boxes.requests().size();

    button->click();

    const QList<MsgBoxRequest> shown = boxes.requests().mid(before);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("Committing is not available yet")))
        << shown[0].prompt.toStdString();
    EXPECT_TRUE(shown[0].prompt.contains(QDir::toNativeSeparators(output))) << shown[0].prompt.toStdString();
    EXPECT_EQ(shown[0].style & 0x70, MsgBoxStyle::Exclamation);
    EXPECT_EQ(main->lastJobRun().action, Main_FormJobButtonRules::JobAction::Commit);
    EXPECT_EQ(TempFolder::read(document), bytes) << "the output stays where it is";
    EXPECT_EQ(QDir(output).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QDir(commit).exists() && !QDir(commit).isEmpty()) << "nothing was committed";
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_TRUE(waitForPanel(*main)) << "the job buttons come back";
}

} // namespace
