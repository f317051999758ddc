// "&Mark as QA'd" as the QA user walks it on a "-BATCH" start against a library (each SQL
// dialect on its back end): a batch opened for QA, every page looked at on the thumbnails
// (which enables the "&QA" menu), then its one item. The library's batch row then says the
// batch is QA'd with its page count and is free again, the batch audit has the QA row, the
// batch image in the output folder is the QA'd document, the working file is gone and the
// main window has made way for the batch list. When the image cannot be written the
// working file, the only copy of the QA'd pages, is kept and the operator is told where.

#include "audit/admin/BatchWindowHost.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "mainwindow/DocsModeTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

const QString kQABatch = QStringLiteral("B7");

class RoadBatchMarkQAd : public RoadTest, public testing::WithParamInterface<RelayLibrary>
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        DocsLibraryFixture::forgetWorkstation();
    }
    void TearDown() override
    {
        DocsLibraryFixture::forgetWorkstation();
        RoadTest::TearDown();
    }
    // The "-BATCH" start as ALICE (scan user), the batch B7 of three pages (300, 320, 340
    // wide) scanned by her with her as its QA user, in the library's batch table and
    // folder; then opened for QA as the batch list opens it. Null when the library could
    // not be made (skipReason then tells whether to skip).
    Main_Form* openForQA()
    {
        bool skip = false;
        const QString why = library.prepare(GetParam(), QStringLiteral("ALICE"), &skip);
        if (!why.isEmpty()) {
            (skip ? skipReason : failure) = why;
            return nullptr;
        }
        if (!library.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                             {QStringLiteral("VELMORA_SCAN")}) ||
            !library.seed.addConfig(QStringLiteral("Batch_Location"), batchFolder.path())) {
            failure = library.seed.failure();
            return nullptr;
        }
        DocsLibraryFixture::seedingDone();
        Main_Form* main = start(QStringLiteral("-BATCH"));
        if (!main || !Processing_Form::instance()) {
            failure = QStringLiteral("no batch window: ") + boxes.prompts().join(u'|');
            return nullptr;
        }
        BatchTable_Class batch;
        batch.setBatch_ID(kQABatch);
        batch.setPages(QStringLiteral("3"));
        batch.setScannedBy(QStringLiteral("ALICE"));
        batch.setQAUser(QStringLiteral("ALICE"));
        batch.setQA_Complete(QStringLiteral("N"));
        batch.setMessage(QStringLiteral("Scanned"));
        if (!batch.Create()) {
            failure = QStringLiteral("the batch row was not made");
            return nullptr;
        }
        QFile::copy(tiffOfWidths(QStringLiteral("scan.tif"), {300, 320, 340}), batchImage());
        // View/QA of the batch list: the batch locked for ALICE in the program's batch
        // table, the main window told it shows the batch for QA, the batch image loaded,
        // the list disabled meanwhile.
        RequireBatchTable().LockBatch(kQABatch, QStringLiteral("ALICE"));
        if (!RequireBatchTable().UserHasBatch()) {
            failure = QStringLiteral("the batch was not locked");
            return nullptr;
        }
        BatchWindowHost& host = *BatchWindows::Host();
        host.BatchDocument().mcBatchName = kQABatch;
        host.BatchDocument().mbQA = true;
        host.BatchDocument().mbViewing = false;
        host.LoadBatchImage(batchImage(), kQABatch);
        host.ShowMainWindow(true);
        Processing_Form::instance()->setEnabled(false);
        return main;
    }
    QString batchImage() const { return batchFolder.file(kQABatch + QStringLiteral(".tif")); }
    // A click on a thumbnail box, as the QA user looks at its page.
    static void clickThumbnail(Main_Form& main, int box)
    {
        QWidget* target = main.picThumb[box]->viewport();
        const QPointF at(5, 5);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                 : Qt::MouseButtons(Qt::LeftButton),
                              Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
    }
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

    mutable DocsLibraryFixture library;
    TempFolder batchFolder;
    QString skipReason, failure;
};

#define OPEN_FOR_QA(main)                                                                                    \
    Main_Form* main = openForQA();                                                                           \
    if (!main && !skipReason.isEmpty()) GTEST_SKIP() << skipReason.toStdString();                            \
    ASSERT_NE(main, nullptr) << failure.toStdString()

TEST_P(RoadBatchMarkQAd, TheCheckedBatchIsRecordedAsQAdAndItsImageIsTheQAdDocument)
{
    OPEN_FOR_QA(main);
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
    EXPECT_TRUE(Processing_Form::instance()->isEnabled());
    // The next batch opened for QA is looked at afresh.
    EXPECT_FALSE(Main_FormMenus::itemEnabled(main->menus->mnuMarkAsQAd));
    EXPECT_FALSE(Main_FormMenus::itemEnabled(main->menus->button(QStringLiteral("QA"))));
}

TEST_P(RoadBatchMarkQAd, WithoutAnOutputFolderOnlyTheLibraryIsUpdated)
{
    OPEN_FOR_QA(main);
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

TEST_P(RoadBatchMarkQAd, AnImageThatCannotBeWrittenLeavesTheWorkingFileAndSaysWhere)
{
    OPEN_FOR_QA(main);
    checkEveryPage(*main);
    // The shared folder went away while the batch was checked.
    const QString gone = batchFolder.file(QStringLiteral("gone"));
    job().setDefOutputDirectory(gone);
    const QString working = workingFile();

    ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));

    ASSERT_EQ(complaints().size(), 1) << complaints().join(u'|').toStdString();
    EXPECT_TRUE(complaints().first().startsWith(QStringLiteral("The QA'd batch could not be written to ") +
                                                QDir::toNativeSeparators(gone)))
        << complaints().first().toStdString();
    EXPECT_TRUE(complaints().first().endsWith(QStringLiteral("The QA'd pages are kept in ") + working));
    // The QA'd pages are still there; the rest of the command went on.
    EXPECT_EQ(TiffTestFiles::pageWidths(working), (QList<int>{300, 320, 400}));
    EXPECT_EQ(batchColumn(QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
    EXPECT_EQ(qaAudit(QStringLiteral("MESSAGE")),
              QStringLiteral("B7 has been QA'd.  Current page count:  3"));
    EXPECT_FALSE(main->isVisible());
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
