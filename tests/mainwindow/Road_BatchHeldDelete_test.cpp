// Another station's step landing between two of ours, on the roads that delete a batch as
// its holder and on the administrator's Unlock. BOB's station is a program of its own with
// its own relay connection; this program reaches the relay through a proxy that holds our
// next statement while BOB works, then lets it go.
//
// - Delete (the batch list's Delete, profiling every page of a batch): once ALICE's row is
//   gone, BOB makes a batch of the same name with its image. BOB's row and image stay as BOB
//   wrote them, ALICE's deleted-images copy is her image, and ALICE is told of no failure.
// - Unlock: between the administrator's reading of the batch and the write that frees it,
//   BOB marks the batch QA'd; the unlock frees the batch and keeps BOB's mark.
// - Release (Mark as QA'd, the details window's Exit, the main window's Close):
//   a column written by someone else just before the release's write stays as written.
// - A held delete killed after its image was moved aside, and after its row went: the next
//   reading of the batch list (or lock, or delete) from this data folder puts the image back,
//   or finishes the delete; no image is lost, none is left aside.

#include "audit/library/BatchTable_Class.h"
#include "capture/Pages_Code.h"
#include "forms/DmClientWindows.h"
#include "foundation/Collection.h"
#include "mainwindow/BatchListRoadTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/system/FileOps.h"
#include "support/HoldingProxy.h"
#include "support/StationProcess.h"

#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace road_batch_held_delete {
using namespace batch_list_road;

class RoadBatchHeldDelete : public RoadBatchList
{
protected:
    void TearDown() override
    {
        proxy.reset();
        RoadBatchList::TearDown();
    }
    // Puts the proxy in front of the relay for this program (the seeding is done by then).
    ::testing::AssertionResult throughProxy()
    {
        proxy = std::make_unique<HoldingProxy>(library.relay->port());
        if (!proxy->start()) return ::testing::AssertionFailure() << "the proxy did not start";
        QString error;
        if (!Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy->port()), &error))
            return ::testing::AssertionFailure() << error.toStdString();
        return ::testing::AssertionSuccess();
    }
    // BOB's station, straight on the relay.
    ::testing::AssertionResult startBob()
    {
        if (!bob.start(DocsLibraryFixture::kLibrary, QStringLiteral("BOB"), kOtherWorkstation,
                       library.relay->port()))
            return ::testing::AssertionFailure() << bob.failure().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Runs the operator's action; once the proxy holds our statement, BOB's work runs, then
    // the statement goes on. False when the proxy never held one.
    bool whileHeld(const std::function<void()>& operatorAction, const std::function<void()>& bobsWork)
    {
        bool done = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (done || !proxy->held()) return;
            done = true;
            bobsWork();
            proxy->release();
        });
        watch.start();
        operatorAction();
        watch.stop();
        proxy->release();
        return done;
    }
    // The files of the batch folder, hidden ones too.
    QStringList batchFolderFiles() const
    {
        return QDir(batchFolder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static QString deletedCopy(const QString& batch)
    {
        return QDir(RequireUserSettings().DeleteDirectory()).filePath(batch + QStringLiteral(".tif"));
    }

    std::unique_ptr<HoldingProxy> proxy;
    StationProcess bob;
};

// ---------------------------------------------------------------------------------------------
// A held delete, and BOB's batch of the same name made as its row goes.

enum class DeleteRoad { ListDelete, ProfileEveryPage };

struct DeleteCase
{
    const char* name;
    DeleteRoad road;
};

inline void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

const DeleteCase kDeleteRoads[] = {
    {"TheBatchListsDelete", DeleteRoad::ListDelete},
    {"ProfilingEveryPage", DeleteRoad::ProfileEveryPage},
};

class RoadBatchHeldDeleteRoads : public RoadBatchHeldDelete,
                                 public ::testing::WithParamInterface<std::tuple<RelayLibrary, DeleteCase>>
{
};

TEST_P(RoadBatchHeldDeleteRoads, ABatchMadeAgainAsTheRowGoesKeepsItsImage)
{
    const DeleteCase& road = std::get<1>(GetParam());
    const bool profile = road.road == DeleteRoad::ProfileEveryPage;
    // B1: free; QA'd for profiling, ALICE its profile user.
    const SeedBatch b1{"B1", 3, "ALICE", "ALICE", "ALICE", profile ? "Y" : "N", ""};
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    ASSERT_TRUE(addBatch(b1)) << failure.toStdString();
    const QString image = batchImage(QStringLiteral("B1"));
    QFile::remove(image);
    ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("alice.tif"), {300, 320, 340}), image));
    const QByteArray alicesImage = TempFolder::read(image);
    const QString bobsSource = tiffOfWidths(QStringLiteral("bob.tif"), {500, 520, 540, 560});
    const QByteArray bobsImage = TempFolder::read(bobsSource);
    ASSERT_TRUE(throughProxy());
    ASSERT_TRUE(startBob());
    BATCH_LIST_START(list);
    RequireSettings().CurrentJob()->setUseBatchScanning(false);
    RequireUserSettings().setIgnoreFieldSeparators(true);
    QFile::remove(deletedCopy(QStringLiteral("B1")));

    Main_Form* main = nullptr;
    if (profile) {
        ASSERT_TRUE(clickRow(*list, QStringLiteral("B1")));
        list->cmdProfile->click();
        main = Main_Form::instance();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->isVisible()) << complaints().join(u'|').toStdString();
        choosePages(*main, 3);
        onWindow<DmProfile_Form>([](DmProfile_Form& form) { form.OK_Button->click(); });
    } else {
        ASSERT_TRUE(clickRow(*list, QStringLiteral("B1")));
        boxes.queueAnswer(MsgBoxResult::Yes);
    }
    const qsizetype told = complaints().size();
    proxy->holdNextAfter("VELMORA:DELETE FROM DOCSADM.SI_BATCH");
    QString bobSaid;
    const bool landed = whileHeld(
        [&] {
            if (profile)
                EXPECT_TRUE(use(main->menus->mnuProfile));
            else
                list->cmdDelete->click();
        },
        [&] { bobSaid = bob.ask(QStringLiteral("create B1 ") + bobsSource + u' ' + image); });
    ASSERT_TRUE(landed) << "no statement followed the delete";
    EXPECT_EQ(bobSaid, QStringLiteral("made B1")) << bob.log().toStdString();

    // BOB's batch as BOB made it.
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("COUNT(*)")), QStringLiteral("1"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")),
              QString::number(systemIds.at(QStringLiteral("BOB"))));
    EXPECT_EQ(TempFolder::read(image), bobsImage) << "BOB's image is his";
    // ALICE's image went with her row: its copy (the list's Delete keeps one), nothing aside.
    if (!profile) EXPECT_EQ(TempFolder::read(deletedCopy(QStringLiteral("B1"))), alicesImage);
    EXPECT_EQ(batchFolderFiles(), QStringList{QStringLiteral("B1.tif")});
    if (profile)
        EXPECT_EQ(int(library.store->documents(DocsLibraryFixture::kLibrary).size()), 1);
    // ALICE deleted her batch: nothing went wrong for her to be told (the list's Delete asks
    // first).
    EXPECT_EQ(complaints().mid(told),
              profile ? QStringList()
                      : QStringList{QStringLiteral("You are about to delete batch:  B1\r\n\r\nAre you sure?")})
        << complaints().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadBatchHeldDeleteRoads,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::ValuesIn(kDeleteRoads)),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, DeleteCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });

// ---------------------------------------------------------------------------------------------
// The administrator's Unlock, and BOB's QA mark written between its read and its write.

class RoadBatchUnlockKeepsTheRow : public RoadBatchHeldDelete, public ::testing::WithParamInterface<RelayLibrary>
{
};

TEST_P(RoadBatchUnlockKeepsTheRow, TheBatchListsUnlockFreesTheBatchAndKeepsWhatItsHolderWrote)
{
    BATCH_LIST_PREPARE_ON("ADA", GetParam());
    ASSERT_TRUE(addBatch(SeedBatch{"B1", 2, "BOB", "ALICE", "CAROL", "N", ""})) << failure.toStdString();
    ASSERT_TRUE(throughProxy());
    ASSERT_TRUE(startBob());
    ASSERT_EQ(bob.ask(QStringLiteral("lock B1")), QStringLiteral("held B1")) << bob.log().toStdString();
    BATCH_LIST_START(list);
    ASSERT_TRUE(clickRow(*list, QStringLiteral("B1")));
    ASSERT_TRUE(list->cmdUnlock->isEnabled());

    proxy->hold("VELMORA:UPDATE DOCSADM.SI_BATCH");
    QString bobSaid;
    const bool landed = whileHeld([&] { list->cmdUnlock->click(); },
                                  [&] { bobSaid = bob.ask(QStringLiteral("markqa B1 4")); });
    ASSERT_TRUE(landed) << "the unlock wrote nothing";
    EXPECT_EQ(bobSaid, QStringLiteral("marked B1")) << bob.log().toStdString();

    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), QStringLiteral("0"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("PAGES")), QStringLiteral("4"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("QA_USER")),
              QString::number(systemIds.at(QStringLiteral("BOB"))));
    EXPECT_EQ(complaints(), QStringList()) << complaints().join(u'|').toStdString();
}

INSTANTIATE_RELAY_LIBRARIES(Libraries, RoadBatchUnlockKeepsTheRow, mainRelayLibraries());

// ---------------------------------------------------------------------------------------------
// The holder's release on every road that lets a batch go, and a column written by someone
// else between what the road last read and the release.

enum class ReleaseRoad { MarkAsQAd, DetailsExit, MainWindowClose };

struct ReleaseCase
{
    const char* name;
    ReleaseRoad road;
};

inline void PrintTo(const ReleaseCase& c, std::ostream* os)
{
    *os << c.name;
}

const ReleaseCase kReleaseRoads[] = {
    {"MarkAsQAd", ReleaseRoad::MarkAsQAd},
    {"TheDetailsWindowsExit", ReleaseRoad::DetailsExit},
    {"TheMainWindowsClose", ReleaseRoad::MainWindowClose},
};

class RoadBatchReleaseKeepsTheRow : public RoadBatchHeldDelete,
                                    public ::testing::WithParamInterface<std::tuple<RelayLibrary, ReleaseCase>>
{
};

TEST_P(RoadBatchReleaseKeepsTheRow, TheReleaseChangesTheHoldOnly)
{
    const ReleaseCase& road = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    ASSERT_TRUE(addBatch(SeedBatch{"B1", 3, "ALICE", "ALICE", "CAROL", "N", ""})) << failure.toStdString();
    const QString image = batchImage(QStringLiteral("B1"));
    QFile::remove(image);
    ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("b1.tif"), {300, 320, 340}), image));
    ASSERT_TRUE(throughProxy());
    ASSERT_TRUE(startBob());
    BATCH_LIST_START(list);
    ASSERT_TRUE(clickRow(*list, QStringLiteral("B1")));
    const bool details = road.road == ReleaseRoad::DetailsExit;
    (details ? list->cmdOpen : list->cmdView)->click();
    Main_Form* main = Main_Form::instance();
    Batch_Form* window = Batch_Form::instance();
    if (details) {
        ASSERT_NE(window, nullptr) << complaints().join(u'|').toStdString();
    } else {
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->isVisible()) << complaints().join(u'|').toStdString();
    }
    if (road.road == ReleaseRoad::MarkAsQAd)
        for (int box = 0; box < 3; ++box)
            clickThumbnail(*main, box);
    ASSERT_NE(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), QStringLiteral("0"));

    // The release's write waits while the library's message is set by someone holding nothing.
    proxy->hold("VELMORA:UPDATE DOCSADM.SI_BATCH SET", "INUSEBY=0,INUSEAT=NULL");
    QString bobSaid;
    const bool landed = whileHeld(
        [&] {
            switch (road.road) {
            case ReleaseRoad::MarkAsQAd:
                EXPECT_TRUE(use(main->menus->mnuMarkAsQAd));
                break;
            case ReleaseRoad::DetailsExit:
                window->cmdExit->click();
                break;
            case ReleaseRoad::MainWindowClose:
                EXPECT_TRUE(use(main->menus->mnuClose));
                break;
            }
        },
        [&] {
            bobSaid = bob.ask(QStringLiteral("sql UPDATE DOCSADM.SI_BATCH SET MESSAGE='set meanwhile' WHERE "
                                             "NAME='B1'"));
        });
    ASSERT_TRUE(landed) << "the batch was not released";
    EXPECT_EQ(bobSaid, QStringLiteral("done")) << bob.log().toStdString();

    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("INUSEBY")), QStringLiteral("0"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("MESSAGE")), QStringLiteral("set meanwhile"));
    // The road's own write stays.
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("QA_COMPLETE")),
              road.road == ReleaseRoad::MarkAsQAd ? QStringLiteral("Y") : QStringLiteral("N"));
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_EQ(complaints(), QStringList()) << complaints().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadBatchReleaseKeepsTheRow,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::ValuesIn(kReleaseRoads)),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, ReleaseCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });

// ---------------------------------------------------------------------------------------------
// A held delete killed between its steps: another copy of the program (ALICE's station on
// this computer, with this program's data folder) deletes the batch and ends at the step.

struct KillCase
{
    const char* name;
    const char* step;   // where the delete ends
    bool rowStays;      // the row is there after the kill
};

inline void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

const KillCase kKills[] = {
    {"KilledOnceTheImageIsAside", "image_set_aside", true},
    {"KilledOnceTheRowIsGone", "row_deleted", false},
};

class RoadBatchHeldDeleteKilled : public RoadBatchHeldDelete,
                                  public ::testing::WithParamInterface<std::tuple<RelayLibrary, KillCase>>
{
};

TEST_P(RoadBatchHeldDeleteKilled, TheNextListPutsTheImageBackOrFinishesTheDelete)
{
    const KillCase& kill = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    const QList<SeedBatch> batches = {{"B1", 3, "ALICE", "ALICE", "ALICE", "N", ""},
                                      {"B2", 2, "ALICE", "ALICE", "ALICE", "N", ""}};
    BATCH_LIST_SEED(batches);
    const QString image = batchImage(QStringLiteral("B1"));
    const QByteArray b1Image = TempFolder::read(image);
    const QByteArray b2Image = TempFolder::read(batchImage(QStringLiteral("B2")));
    ASSERT_FALSE(b1Image.isEmpty());
    BATCH_LIST_START(list);
    const QString records = FileOps::temporaryRecordFolder();
    ASSERT_FALSE(records.isEmpty());
    const QString keep = RequireUserSettings().DeleteDirectory();
    QFile::remove(deletedCopy(QStringLiteral("B1")));

    StationProcess other;
    ASSERT_TRUE(other.start(DocsLibraryFixture::kLibrary, QStringLiteral("ALICE"), QString(),
                            library.relay->port()))
        << other.failure().toStdString();
    ASSERT_EQ(other.ask(QStringLiteral("records ") + records), QStringLiteral("records"));
    ASSERT_EQ(other.ask(QStringLiteral("lock B1")), QStringLiteral("held B1")) << other.log().toStdString();
    other.send(QStringLiteral("delete B1 ") + image + u' ' + keep + u' ' + QString::fromLatin1(kill.step));
    EXPECT_EQ(other.answer(), QStringLiteral("(no answer)"));
    ASSERT_EQ(other.processId(), 0) << "the other copy did not end";

    // As the kill left it: the image aside under a hidden name, its record, the row as the step
    // left it.
    QStringList files = batchFolderFiles();
    EXPECT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    EXPECT_FALSE(files.contains(QStringLiteral("B1.tif")));
    EXPECT_EQ(QDir(records).entryList({QStringLiteral("*.aside")}, QDir::Files).size(), 1);
    EXPECT_EQ(batchColumn(QStringLiteral("B1"), QStringLiteral("COUNT(*)")),
              kill.rowStays ? QStringLiteral("1") : QStringLiteral("0"));

    // ALICE's list is read again (its Query): the delete the kill left is settled first.
    list->cmdQuery->click();
    EXPECT_EQ(QDir(records).entryList({QStringLiteral("*.aside")}, QDir::Files), QStringList());
    EXPECT_EQ(TempFolder::read(batchImage(QStringLiteral("B2"))), b2Image);
    if (kill.rowStays) {
        EXPECT_EQ(batchFolderFiles(), (QStringList{QStringLiteral("B1.tif"), QStringLiteral("B2.tif")}));
        EXPECT_EQ(TempFolder::read(image), b1Image);
        EXPECT_FALSE(QFileInfo::exists(deletedCopy(QStringLiteral("B1"))));
        // The batch the kill left is ALICE's again, with its pages.
        ASSERT_TRUE(clickRow(*list, QStringLiteral("B1")));
        list->cmdUnlock->click();
        ASSERT_TRUE(clickRow(*list, QStringLiteral("B1")));
        list->cmdOpen->click();
        Batch_Form* window = Batch_Form::instance();
        ASSERT_NE(window, nullptr) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(window->countPanel(), QStringLiteral("Pages: 3"));
        window->cmdExit->click();
    } else {
        EXPECT_EQ(batchFolderFiles(), QStringList{QStringLiteral("B2.tif")});
        EXPECT_EQ(TempFolder::read(deletedCopy(QStringLiteral("B1"))), b1Image);
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, RoadBatchHeldDeleteKilled,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::ValuesIn(kKills)),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, KillCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace road_batch_held_delete
