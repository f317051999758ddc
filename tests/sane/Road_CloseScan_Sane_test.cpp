// Closing a document of scanned pages that were never profiled or saved, as a new user does
// it: the real start on a fresh data folder, three pages from SANE's test scanner through
// the job window, perhaps the last page moved to the front, then
// File > Close or the window's close (Alt+F4). The operator is asked first; Cancel keeps
// everything, and pages discarded on purpose are kept in the Deleted folder with their
// Deleted_Work row.

#include "forms/Job_Form.h"
#include "mainwindow/Move_Form.h"
#include "support/SaneRoadTest.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
const QString kUnprofiledQuestion =
    QStringLiteral("Do you want save these unprofiled scanned pages for reuse later on?\r\n"
                   "Otherwise the images will be discarded and you'll need to rescan them later on.");

struct CloseRoad
{
    const char* name;
    bool window; // the window's close (Alt+F4), else File > Close
    bool moved;  // the last page was moved to the front (Move Pages) before the close
};

class RoadCloseScan : public SaneRoadTest, public testing::WithParamInterface<CloseRoad>
{
protected:
    // The real start, then three scanned pages in the shown document.
    Main_Form* startAndScan()
    {
        Main_Form* main = start();
        if (!main) return nullptr;
        RequireUserSettings().setUseJobButtonInterface(false);
        onWindow<Job_Form>([](Job_Form& w) {
            w.PagesToScan_TextBox->setText(QStringLiteral("3"));
            w.Scan_Button->click();
        });
        EXPECT_TRUE(use(main->menus->mnuScan[1]));
        EXPECT_TRUE(main->isDocumentLoaded());
        EXPECT_EQ(TiffFile::pageCount(workingFile()), 3);
        if (GetParam().moved) {
            onWindow<Move_Form>([](Move_Form& w) {
                w.txtStartingPage->setText(QStringLiteral("3"));
                w.txtNumPages->setText(QStringLiteral("1"));
                w.txtMoveToPage->setText(QStringLiteral("1"));
                w.cmdMove->click();
            });
            EXPECT_TRUE(use(main->menus->mnuMoveSelected));
            EXPECT_TRUE(main->isDocumentLoaded());
        }
        return main;
    }
    // The operator closes the document (or the window) as this road does.
    void closeBy(Main_Form& main)
    {
        if (GetParam().window)
            main.close();
        else
            ASSERT_TRUE(use(main.menus->mnuClose));
    }
    int timesAsked() const { return int(boxes.prompts().count(kUnprofiledQuestion)); }
    static QStringList deletedFiles()
    {
        QStringList files;
        QDirIterator it(RequireUserSettings().DeleteDirectory(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
};

TEST_P(RoadCloseScan, CancelKeepsTheScannedPages)
{
    Main_Form* main = startAndScan();
    ASSERT_NE(main, nullptr);
    boxes.queueAnswer(MsgBoxResult::Cancel);
    closeBy(*main);

    EXPECT_EQ(timesAsked(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(main->isDocumentLoaded());
    EXPECT_EQ(TiffFile::pageCount(workingFile()), 3);
    EXPECT_TRUE(deletedFiles().isEmpty());
    EXPECT_EQ(auditRows(QStringLiteral("Deleted_Work")), 0);
}

TEST_P(RoadCloseScan, DiscardedPagesGoToTheDeletedFolderWithTheirAuditRow)
{
    Main_Form* main = startAndScan();
    ASSERT_NE(main, nullptr);
    boxes.queueAnswer(MsgBoxResult::No);
    closeBy(*main);

    EXPECT_EQ(timesAsked(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(workingFile()));
    const QStringList kept = deletedFiles();
    ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
    EXPECT_EQ(TiffFile::pageCount(kept.front()), 3);
    EXPECT_EQ(auditRows(QStringLiteral("Deleted_Work")), 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadCloseScan,
                         testing::Values(CloseRoad{"FileClose", false, false},
                                         CloseRoad{"WindowClose", true, false},
                                         CloseRoad{"MovedPagesFileClose", false, true},
                                         CloseRoad{"MovedPagesWindowClose", true, true}),
                         [](const testing::TestParamInfo<CloseRoad>& info) { return info.param.name; });
} // namespace
