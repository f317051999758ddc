// "&Mark as QA'd" as the QA user walks it on a "-BATCH" start against a library (each SQL
// dialect on its back end): a batch opened for QA, every page looked at on the thumbnails
// (which enables the "&QA" menu), then its one item. The library's batch row then says the
// batch is QA'd with its page count and is free again, the batch audit has the QA row, the
// batch image in the output folder is the QA'd document, the working file is gone and the
// main window has made way for the batch list. When the image cannot be written the
// working file, the only copy of the QA'd pages, is kept and the operator is told where.

#include "audit/library/BatchListRules.h"
#include "mainwindow/BatchListRoadTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/PageView.h"
#include "support/TiffTestFiles.h"

#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

const QString kQABatch = QStringLiteral("B7");

class RoadBatchMarkQAd : public batch_list_road::RoadBatchList,
                         public testing::WithParamInterface<RelayLibrary>
{
protected:
    // The "-BATCH" start as ALICE (scan user) with the batch B7 of three pages (300, 320,
    // 340 wide) that she scanned and is to check; then B7 chosen in the batch list and
    // opened with View/QA. Null when the library could not be made (skipReason then tells
    // whether to skip).
    Main_Form* openForQA()
    {
        if (!prepare(QStringLiteral("ALICE"), GetParam()) ||
            !addBatch({kQABatch, 3, QStringLiteral("ALICE"), QStringLiteral("ALICE"), QStringLiteral("CAROL"),
                       QStringLiteral("N"), QString()}))
            return nullptr;
        QFile::remove(batchImage());
        QFile::copy(tiffOfWidths(QStringLiteral("b7.tif"), {300, 320, 340}), batchImage());
        list = startList();
        if (!list) return nullptr;
        if (!clickRow(*list, kQABatch)) {
            failure = QStringLiteral("B7 is not listed");
            return nullptr;
        }
        list->cmdView->click();
        Main_Form* main = Main_Form::instance();
        if (!main || !main->isVisible() || !main->doc.mbQA) {
            failure = QStringLiteral("B7 was not opened for QA: ") + complaints().join(u'|');
            return nullptr;
        }
        return main;
    }
    QString batchImage() const { return RoadBatchList::batchImage(kQABatch); }
    // Every page looked at; the last one turned by the page menu's "+90" while in view.
    void checkEveryPage(Main_Form& main)
    {
        for (int box = 0; box < 3; ++box)
            clickThumbnail(main, box);
        EXPECT_TRUE(use(main.menus->mnuRotate.value(1)));
    }
    QString batchColumn(const QString& column) const
    {
        return library.seed.first(QStringLiteral("SELECT ") + column +
                                  QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE NAME='") + kQABatch + u'\'');
    }
    QString qaAudit(const QString& column) const
    {
        return library.seed.first(QStringLiteral("SELECT ") + column +
                                  QStringLiteral(" FROM DOCSADM.SI_AUDIT WHERE ACTION=3 AND BATCH_ID='") +
                                  kQABatch + u'\'');
    }
    static JobSettings_Class& job() { return *RequireSettings().CurrentJob(); }
    // A cell of B7's row in the batch list.
    QString listCell(int column) const
    {
        const int row = names(*list).indexOf(kQABatch);
        return row < 0 ? QStringLiteral("(not listed)") : list->grdBatch->item(row, column)->text();
    }

    Processing_Form* list = nullptr;
};

#define MARK_QAD_OPEN_B7(main)                                                                               \
    Main_Form* main = openForQA();                                                                           \
    if (!main && !skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();                            \
    ASSERT_NE(main, nullptr) << failure.toStdString()

TEST_P(RoadBatchMarkQAd, TheCheckedBatchIsRecordedAsQAdAndItsImageIsTheQAdDocument)
{
    MARK_QAD_OPEN_B7(main);
    ASSERT_EQ(batchColumn(QStringLiteral("QA_COMPLETE")), QStringLiteral("N"));
    ASSERT_NE(batchColumn(QStringLiteral("INUSEBY")), QStringLiteral("0")) << "ALICE holds the batch";
    clickThumbnail(*main, 1);
    EXPECT_FALSE(Main_FormMenus::itemEnabled(main->menus->mnuMarkAsQAd)) << "page 3 was not looked at yet";
    checkEveryPage(*main);
    EXPECT_TRUE(Main_FormMenus::itemEnabled(main->menus->mnuMarkAsQAd));
    const QString working = workingFile();

    ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));

    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(batchColumn(QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
    EXPECT_EQ(batchColumn(QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_EQ(batchColumn(QStringLiteral("INUSEBY")), QStringLiteral("0")) << "the lock is released";
    EXPECT_EQ(qaAudit(QStringLiteral("MESSAGE")),
              QStringLiteral("B7 has been QA'd.  Current page count:  3"));
    EXPECT_FALSE(qaAudit(QStringLiteral("USER_ID")).isEmpty());
    // The image holds the turned page: it is the QA'd document.
    EXPECT_EQ(TiffTestFiles::pageWidths(batchImage()), (QList<int>{300, 320, 400}));
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_FALSE(main->doc.mbQA);
    EXPECT_TRUE(list->isEnabled());
    // The list's row says so too.
    EXPECT_EQ(listCell(BatchListRules::QACompleteColumn), QStringLiteral("Y"));
    EXPECT_EQ(listCell(BatchListRules::PagesColumn), QStringLiteral("3"));
    EXPECT_EQ(listCell(BatchListRules::InUseByColumn), QString());
    // The next batch opened for QA is looked at afresh.
    EXPECT_FALSE(Main_FormMenus::itemEnabled(main->menus->mnuMarkAsQAd));
    EXPECT_FALSE(Main_FormMenus::itemEnabled(main->menus->button(QStringLiteral("QA"))));
}

TEST_P(RoadBatchMarkQAd, WithoutAnOutputFolderOnlyTheLibraryIsUpdated)
{
    MARK_QAD_OPEN_B7(main);
    checkEveryPage(*main);
    job().setDefOutputDirectory(QString());
    const QByteArray before = TempFolder::read(batchImage());

    ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));

    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(batchColumn(QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
    EXPECT_EQ(qaAudit(QStringLiteral("MESSAGE")),
              QStringLiteral("B7 has been QA'd.  Current page count:  3"));
    EXPECT_EQ(TempFolder::read(batchImage()), before) << "no image was written";
    EXPECT_FALSE(QFileInfo::exists(workingFile()));
    EXPECT_FALSE(main->isVisible());
}

TEST_P(RoadBatchMarkQAd, AnImageThatCannotBeWrittenKeepsTheQAdPagesAndSaysWhere)
{
    MARK_QAD_OPEN_B7(main);
    checkEveryPage(*main);
    // The shared folder went away while the batch was checked.
    const QString gone = batchFolder.file(QStringLiteral("gone"));
    job().setDefOutputDirectory(gone);

    ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));

    ASSERT_EQ(complaints().size(), 1) << complaints().join(u'|').toStdString();
    EXPECT_TRUE(complaints().first().startsWith(QStringLiteral("The QA'd batch could not be written to ") +
                                                QDir::toNativeSeparators(gone)))
        << complaints().first().toStdString();
    // The QA'd pages are kept out of the working file, which the list's next command
    // empties; the rest of the command went on.
    const QString kept = QDir(RequireUserSettings().DeleteDirectory()).filePath(QStringLiteral("B7.tif"));
    EXPECT_TRUE(complaints().first().endsWith(QStringLiteral("The QA'd pages are kept in ") + kept))
        << complaints().first().toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(kept), (QList<int>{300, 320, 400}));
    EXPECT_EQ(batchColumn(QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
    EXPECT_EQ(qaAudit(QStringLiteral("MESSAGE")),
              QStringLiteral("B7 has been QA'd.  Current page count:  3"));
    EXPECT_FALSE(main->isVisible());

    // The operator goes on with the next batch: the QA'd pages stay where they were kept.
    job().setDefOutputDirectory(batchFolder.path());
    ASSERT_TRUE(list->isEnabled());
    ASSERT_TRUE(list->cmdCreate->isEnabled());
    list->cmdCreate->click();
    EXPECT_EQ(TiffTestFiles::pageWidths(kept), (QList<int>{300, 320, 400}));
}

// An administrator unlocked the batch while it was checked here, and BOB's workstation took
// it: the checker's Mark as QA'd records nothing and overwrites nothing, the checked pages
// stay open, and File > Close does not free the batch BOB holds.
TEST_P(RoadBatchMarkQAd, ABatchTakenFromTheCheckerIsNeitherMarkedNorLetGo)
{
    MARK_QAD_OPEN_B7(main);
    checkEveryPage(*main);
    ASSERT_TRUE(library.seed.run(
        QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=0, INUSEAT=NULL WHERE NAME='B7'")))
        << library.seed.failure().toStdString();
    ASSERT_EQ(lockFromAnotherWorkstation(kQABatch, QStringLiteral("BOB")), QStringLiteral("held"));
    const QString bob = QString::number(systemIds.at(QStringLiteral("BOB")));
    const QByteArray imageBefore = TempFolder::read(batchImage());

    ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));

    ASSERT_EQ(complaints().size(), 1) << complaints().join(u'|').toStdString();
    EXPECT_TRUE(complaints().first().startsWith(QStringLiteral("The batch B7 could not be marked as QA'd")))
        << complaints().first().toStdString();
    EXPECT_EQ(batchColumn(QStringLiteral("QA_COMPLETE")), QStringLiteral("N"));
    EXPECT_EQ(batchColumn(QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_EQ(batchColumn(QStringLiteral("INUSEBY")), bob);
    EXPECT_EQ(qaAudit(QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_EQ(TempFolder::read(batchImage()), imageBefore) << "the batch image is BOB's to change";
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 400}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->doc.mbQA);

    ASSERT_TRUE(use(main->menus->mnuClose));
    EXPECT_EQ(batchColumn(QStringLiteral("INUSEBY")), bob);
    EXPECT_EQ(batchColumn(QStringLiteral("QA_COMPLETE")), QStringLiteral("N"));
    EXPECT_TRUE(list->isEnabled());
}

INSTANTIATE_RELAY_LIBRARIES(Libraries, RoadBatchMarkQAd, mainRelayLibraries());

// Without a batch open for QA there is nothing to mark: a stand-alone start offers neither
// the "&QA" menu's item nor the "QA" button (either would close the main window).
class StandAloneMarkQAd : public RoadTest
{
};

TEST_F(StandAloneMarkQAd, NothingToMarkWithoutABatchOpenForQA)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    main->show();
    EXPECT_FALSE(Main_FormMenus::itemEnabled(main->menus->mnuMarkAsQAd));
    EXPECT_FALSE(main->menus->mnuQA->menuAction()->isEnabled());
    EXPECT_FALSE(Main_FormMenus::itemEnabled(main->menus->button(QStringLiteral("QA"))));
    // Nor once a document of the operator's is open.
    files = {tiffOfWidths(QStringLiteral("own.tif"), {300, 320})};
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    ASSERT_TRUE(main->isDocumentLoaded());
    EXPECT_FALSE(Main_FormMenus::itemEnabled(main->menus->mnuMarkAsQAd));
    EXPECT_FALSE(Main_FormMenus::itemEnabled(main->menus->button(QStringLiteral("QA"))));
    EXPECT_TRUE(main->isVisible());
}
} // namespace
