// A batch is read for work on it only once it is held. The batch list read MINE free; before
// this workstation's lock lands, BOB's station (a program of its own, on its own relay
// connection) takes MINE, saves new pages into it and lets it go: a proxy between this
// program and the relay holds ALICE's lock statement while BOB saves, then lets it on. ALICE
// then holds MINE as BOB left it: her work file and her windows show BOB's pages, and her save
// keeps them.

#include "mainwindow/BatchListRoadTest.h"

#include "mainwindow/Main_FormMenus.h"
#include "support/HoldingProxy.h"
#include "support/StationProcess.h"
#include "support/TiffTestFiles.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace road_batch_read_when_held {
using namespace batch_list_road;

// The batch in the list, free and not yet checked.
const QString kBatch = QStringLiteral("MINE");
const QList<int> kAlicesPages = {300, 320, 340};
const QList<int> kBobsPages = {510, 530};

// The roads that take a batch for work on it from the batch list.
enum class Road { Open, ViewForQA, DoubleClickForQA };

struct ReadRoad
{
    const char* name;
    Road road;
    // MINE's scan and QA users: ALICE opens a batch she scanned (Open), and checks one she is
    // the QA user of (View/QA).
    const char* scanUser;
    const char* qaUser;
};

inline void PrintTo(const ReadRoad& road, std::ostream* os)
{
    *os << road.name;
}

const ReadRoad kReadRoads[] = {
    {"Open", Road::Open, "ALICE", "BOB"},
    {"ViewQA", Road::ViewForQA, "BOB", "ALICE"},
    {"DoubleClick", Road::DoubleClickForQA, "BOB", "ALICE"},
};

class RoadBatchReadWhenHeld : public RoadBatchList,
                              public ::testing::WithParamInterface<std::tuple<RelayLibrary, ReadRoad>>
{
protected:
    QString batchColumn(const QString& column) const
    {
        return libraryValue(QStringLiteral("SELECT ") + column +
                            QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE NAME='MINE'"));
    }
    Road road() const { return std::get<1>(GetParam()).road; }

    // The list, started through the proxy, shows MINE free with ALICE's pages, highlighted.
    void listThroughTheProxy()
    {
        BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
        const ReadRoad& r = std::get<1>(GetParam());
        ASSERT_TRUE(
            addBatch(SeedBatch{kBatch, 3, QString::fromLatin1(r.scanUser), QString::fromLatin1(r.qaUser),
                               QStringLiteral("CAROL"), QStringLiteral("N"), QString()}))
            << failure.toStdString();
        image = batchImage(kBatch);
        QFile::remove(image);
        ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("alice.tif"), kAlicesPages), image));
        alicesImage = TempFolder::read(image);
        alice = QString::number(systemIds.at(QStringLiteral("ALICE")));

        // This program reaches the relay through the proxy.
        proxy = std::make_unique<HoldingProxy>(library.relay->port());
        ASSERT_TRUE(proxy->start());
        QString error;
        ASSERT_TRUE(Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy->port()), &error))
            << error.toStdString();
        list = startList();
        ASSERT_NE(list, nullptr) << failure.toStdString();
        ASSERT_TRUE(clickRow(*list, kBatch));
        ASSERT_TRUE((road() == Road::Open ? list->cmdOpen : list->cmdView)->isEnabled());
    }
    // ALICE takes MINE by the road, as the operator does.
    void takeByTheRoad()
    {
        switch (road()) {
        case Road::Open:
            list->cmdOpen->click();
            break;
        case Road::ViewForQA:
            list->cmdView->click();
            break;
        case Road::DoubleClickForQA: {
            QTableWidget* grid = list->grdBatch;
            const QRect cell = grid->visualItemRect(grid->item(list->HighlightedRow(), 0));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            break;
        }
        }
    }

    // ALICE takes MINE by the road while BOB's station (on its own relay connection) saves
    // his pages into it (with the QA flag bobsQAFlag when not empty) between the list's read
    // and her lock.
    void raceTheLock(const QString& bobsQAFlag)
    {
        listThroughTheProxy();
        if (HasFatalFailure() || IsSkipped()) return;
        const QString bobsFile = tiffOfWidths(QStringLiteral("bob.tif"), kBobsPages);
        bobsImage = TempFolder::read(bobsFile);
        StationProcess bob;
        ASSERT_TRUE(bob.start(DocsLibraryFixture::kLibrary, QStringLiteral("BOB"), kOtherWorkstation,
                              library.relay->port()))
            << bob.failure().toStdString();

        // ALICE's lock waits at the proxy while BOB saves MINE and lets it go.
        proxy->hold(DocsLibraryFixture::kLibrary.toUtf8() +
                    ":UPDATE DOCSADM.SI_BATCH SET INUSEBY=" + alice.toUtf8() + ",INUSEAT='");
        QString bobSaid;
        QTimer bobAtWork;
        bobAtWork.setInterval(10);
        QObject::connect(&bobAtWork, &QTimer::timeout, [&] {
            if (!proxy->held()) return;
            bobAtWork.stop();
            bobSaid = bob.ask(QStringLiteral("save MINE 2 ") + bobsFile + u' ' + image +
                              (bobsQAFlag.isEmpty() ? QString() : u' ' + bobsQAFlag));
            proxy->release();
        });
        bobAtWork.start();
        takeByTheRoad();
        bobAtWork.stop();
        ASSERT_EQ(bobSaid, QStringLiteral("saved MINE")) << bob.log().toStdString();
        ASSERT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
        ASSERT_EQ(TempFolder::read(image), bobsImage);
        main = Main_Form::instance();
        ASSERT_NE(main, nullptr);
    }

    Processing_Form* list = nullptr;
    Main_Form* main = nullptr;
    std::unique_ptr<HoldingProxy> proxy;
    QString image, alice;
    QByteArray alicesImage, bobsImage;
};

TEST_P(RoadBatchReadWhenHeld, TheHolderWorksOnThePagesTheOtherStationSavedBeforeTheLock)
{
    raceTheLock(QString());
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(batchColumn(QStringLiteral("INUSEBY")), alice);
    // ALICE works on BOB's pages.
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), kBobsPages);
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 2"));

    if (road() == Road::Open) {
        // The batch details window: a new message, then Update.
        Batch_Form* details = Batch_Form::instance();
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->txtCount->text(), QStringLiteral("2"));
        EXPECT_FALSE(details->mbAlreadyQAd);
        QTest::keyClicks(details->txtMessage, QStringLiteral(" checked"));
        ASSERT_TRUE(details->cmdSaveUpdate->isEnabled());
        details->cmdSaveUpdate->click();
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
        EXPECT_EQ(TiffTestFiles::pageWidths(image), kBobsPages);
        EXPECT_EQ(batchColumn(QStringLiteral("MESSAGE")), QStringLiteral("About MINE checked"));
    } else {
        // Opened for QA in the main window: the first page turned, then File > Save.
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(main->doc.mbQA);
        EXPECT_FALSE(main->doc.mbViewing);
        ASSERT_TRUE(use(main->menus->mnuRotate.value(1)));
        ASSERT_TRUE(use(main->menus->mnuSaveImage));
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
        EXPECT_EQ(TiffTestFiles::pageWidths(image), (QList<int>{400, kBobsPages[1]}));
        EXPECT_EQ(batchColumn(QStringLiteral("INUSEBY")), alice) << "File > Save keeps the batch";
        EXPECT_TRUE(use(main->menus->mnuClose));
    }
    EXPECT_EQ(batchColumn(QStringLiteral("PAGES")), QStringLiteral("2"));
    EXPECT_EQ(batchColumn(QStringLiteral("COUNT(*)")), QStringLiteral("1"));
    EXPECT_EQ(batchColumn(QStringLiteral("INUSEBY")), QStringLiteral("0"));
}

// BOB checked MINE (Mark as QA'd) before ALICE's lock: the batch as it is once held decides.
// Open opens it as a checked batch; View/QA only shows it, and lets it go.
TEST_P(RoadBatchReadWhenHeld, ABatchCheckedBeforeTheLockIsTakenAsChecked)
{
    raceTheLock(QStringLiteral("Y"));
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), kBobsPages);
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 2"));
    EXPECT_EQ(batchColumn(QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
    if (road() == Road::Open) {
        Batch_Form* details = Batch_Form::instance();
        ASSERT_NE(details, nullptr);
        EXPECT_TRUE(details->mbAlreadyQAd);
        EXPECT_TRUE(main->doc.mbViewing);
        EXPECT_EQ(batchColumn(QStringLiteral("INUSEBY")), alice);
        details->cmdExit->click();
    } else {
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(main->doc.mbQA);
        EXPECT_TRUE(main->doc.mbViewing);
        EXPECT_EQ(batchColumn(QStringLiteral("INUSEBY")), QStringLiteral("0"))
            << "a batch only viewed is free";
        EXPECT_TRUE(use(main->menus->mnuClose));
    }
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(TempFolder::read(image), bobsImage);
    EXPECT_EQ(batchColumn(QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
    EXPECT_EQ(batchColumn(QStringLiteral("INUSEBY")), QStringLiteral("0"));
}

// The library refuses to read MINE's row once ALICE holds it: nothing is opened, she is told
// why, and the hold goes back (a release changes only the hold), the row and image as they
// were.
TEST_P(RoadBatchReadWhenHeld, ARowThatCannotBeReadOnceHeldOpensNothingAndIsNotWritten)
{
    listThroughTheProxy();
    if (HasFatalFailure() || IsSkipped()) return;
    const QString before = batchColumn(QStringLiteral("PAGES || '|' || QA_COMPLETE || '|' || MESSAGE"));
    ASSERT_EQ(before, QStringLiteral("3|N|About MINE"));
    const bool sqlServer = std::get<0>(GetParam()).dialect == RelayDialect::SqlServer;
    proxy->refuse(DocsLibraryFixture::kLibrary.toUtf8() +
                      (sqlServer ? ":SELECT DOCSADM.SI_BATCH.CREATEDTIME,"
                                 : ":SELECT TO_CHAR(DOCSADM.SI_BATCH.CREATED, 'HH24:MI:SS'),TO_CHAR"),
                  "ERROR the row cannot be read nowEOT__EOT", "NAME='MINE'");

    takeByTheRoad();

    EXPECT_GE(proxy->refused(), 1);
    EXPECT_EQ(complaints(),
              QStringList{QStringLiteral("The batch MINE could not be read from the library (The library refused "
                                         "the statement: ERROR the row cannot be read now), so it was not "
                                         "opened.  Please try again.")});
    EXPECT_EQ(batchColumn(QStringLiteral("INUSEBY")), QStringLiteral("0"));
    EXPECT_EQ(batchColumn(QStringLiteral("PAGES || '|' || QA_COMPLETE || '|' || MESSAGE")), before);
    EXPECT_EQ(TempFolder::read(image), alicesImage);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(!Batch_Form::instance() || !Batch_Form::instance()->isVisible());
    EXPECT_FALSE(Main_Form::instance()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadBatchReadWhenHeld,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::ValuesIn(kReadRoads)),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, ReadRoad>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace road_batch_read_when_held
