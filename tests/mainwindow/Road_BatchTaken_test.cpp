// A batch taken from the workstation at work on it: an administrator unlocked it and BOB's
// workstation (a program of its own, with its own relay connection) took it. Whatever the
// former holder does next through the real windows, on every road that writes a batch
// (File > Save and "&Mark as QA'd" of a batch opened for QA, profiling some or all of its
// pages), the batch's row and image stay BOB's, and the operator is told; a document filed
// meanwhile is taken out of the library again, so BOB files its pages once.

#include "capture/Pages_Code.h"
#include "forms/DmClientWindows.h"
#include "foundation/Collection.h"
#include "mainwindow/BatchListRoadTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/PageView.h"
#include "support/TiffTestFiles.h"

#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <tuple>

namespace road_batch_taken {
using namespace batch_list_road;

// QA7: ALICE checks it. PRO7: QA'd, ALICE profiles it.
const QList<SeedBatch> kTakenBatches = {
    {"QA7", 3, "ALICE", "ALICE", "CAROL", "N", ""},
    {"PRO7", 3, "BOB", "BOB", "ALICE", "Y", ""},
};

class RoadBatchTaken : public RoadBatchList
{
protected:
    // The administrator's Unlock, then BOB's lock at the other workstation.
    ::testing::AssertionResult takeFromHere(const QString& batch)
    {
        if (!library.seed.run(
                QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=0, INUSEAT=NULL WHERE NAME='") + batch +
                u'\''))
            return ::testing::AssertionFailure() << library.seed.failure().toStdString();
        const QString answer = lockFromAnotherWorkstation(batch, QStringLiteral("BOB"));
        if (answer != QLatin1String("held")) return ::testing::AssertionFailure() << answer.toStdString();
        return ::testing::AssertionSuccess();
    }
    int filedDocuments() const { return int(library.store->documents(DocsLibraryFixture::kLibrary).size()); }
};

// The roads that write a batch, and when the batch is taken on each.
enum class Road { FileSave, MarkQAd, ProfileTakenBefore, ProfileSomeTakenDuring, ProfileAllTakenDuring };

struct TakenRoad
{
    const char* name;
    Road road;
    const char* batch;
    QString toldPrefix; // what the operator is told first
    int filed;          // documents filed in the library
};

inline void PrintTo(const TakenRoad& road, std::ostream* os)
{
    *os << road.name;
}

const TakenRoad kRoads[] = {
    {"FileSaveOfABatchOpenForQA", Road::FileSave, "QA7",
     QStringLiteral("The batch QA7 is no longer held here"), 0},
    {"MarkAsQAd", Road::MarkQAd, "QA7", QStringLiteral("The batch QA7 could not be marked as QA'd"), 0},
    {"ProfileOfABatchTakenBefore", Road::ProfileTakenBefore, "PRO7",
     QStringLiteral("The batch PRO7 is no longer held here"), 0},
    // The document filed meanwhile is taken out of the library again: the pages stay in
    // BOB's batch, for him to file once.
    {"ProfileOfSomePagesTakenWhileTheProfileIsFilledIn", Road::ProfileSomeTakenDuring, "PRO7",
     QStringLiteral("The document could not be kept in the library: the batch PRO7 could not be brought up "
                    "to date"),
     0},
    {"ProfileOfEveryPageTakenWhileTheProfileIsFilledIn", Road::ProfileAllTakenDuring, "PRO7",
     QStringLiteral("The document could not be kept in the library: the batch PRO7 could not be brought up "
                    "to date"),
     0},
};

class RoadBatchTakenRoads : public RoadBatchTaken,
                            public ::testing::WithParamInterface<std::tuple<RelayLibrary, TakenRoad>>
{
};

TEST_P(RoadBatchTakenRoads, TheBatchsRowAndImageStayTheNewHoldersAndTheOperatorIsTold)
{
    const TakenRoad& road = std::get<1>(GetParam());
    const QString batch = QString::fromLatin1(road.batch);
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    BATCH_LIST_SEED(kTakenBatches);
    for (const SeedBatch& b : kTakenBatches) {
        QFile::remove(batchImage(b.name));
        ASSERT_TRUE(
            QFile::copy(tiffOfWidths(b.name + QStringLiteral(".tif"), {300, 320, 340}), batchImage(b.name)));
    }
    BATCH_LIST_START(list);
    // Each page its own document: no separator sheets are looked for.
    RequireSettings().CurrentJob()->setUseBatchScanning(false);
    RequireUserSettings().setIgnoreFieldSeparators(true);
    ASSERT_TRUE(clickRow(*list, batch));
    (road.road == Road::FileSave || road.road == Road::MarkQAd ? list->cmdView : list->cmdProfile)->click();
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isVisible()) << complaints().join(u'|').toStdString();
    const QByteArray imageBefore = TempFolder::read(batchImage(batch));
    const QString bob = QString::number(systemIds.at(QStringLiteral("BOB")));
    const qsizetype told = complaints().size();

    switch (road.road) {
    case Road::FileSave:
        ASSERT_TRUE(use(main->menus->mnuRotate.value(1)));
        ASSERT_TRUE(takeFromHere(batch));
        ASSERT_TRUE(use(main->menus->mnuSaveImage));
        break;
    case Road::MarkQAd:
        for (int box = 0; box < 3; ++box)
            clickThumbnail(*main, box);
        ASSERT_TRUE(takeFromHere(batch));
        ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));
        break;
    case Road::ProfileTakenBefore:
        choosePages(*main, 2);
        ASSERT_TRUE(takeFromHere(batch));
        onWindow<DmProfile_Form>([](DmProfile_Form& form) { form.OK_Button->click(); });
        ASSERT_TRUE(use(main->menus->mnuProfile));
        break;
    case Road::ProfileSomeTakenDuring:
    case Road::ProfileAllTakenDuring:
        choosePages(*main, road.road == Road::ProfileSomeTakenDuring ? 2 : 3);
        onWindow<DmProfile_Form>([&](DmProfile_Form& form) {
            EXPECT_TRUE(takeFromHere(batch));
            form.OK_Button->click();
        });
        ASSERT_TRUE(use(main->menus->mnuProfile));
        break;
    }

    const QStringList said = complaints().mid(told);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.first().startsWith(road.toldPrefix)) << said.join(u'|').toStdString();
    EXPECT_EQ(said.size(), 1) << said.join(u'|').toStdString();
    EXPECT_EQ(batchColumn(batch, QStringLiteral("COUNT(*)")), QStringLiteral("1"));
    EXPECT_EQ(batchColumn(batch, QStringLiteral("INUSEBY")), bob);
    EXPECT_EQ(batchColumn(batch, QStringLiteral("PAGES")), QStringLiteral("3"));
    EXPECT_EQ(TempFolder::read(batchImage(batch)), imageBefore) << "the image is BOB's to change";
    EXPECT_EQ(filedDocuments(), road.filed);
    // Whatever the window does next, the batch stays BOB's.
    if (main->isVisible()) {
        EXPECT_TRUE(use(main->menus->mnuClose));
    }
    EXPECT_EQ(batchColumn(batch, QStringLiteral("INUSEBY")), bob);
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadBatchTakenRoads,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::ValuesIn(kRoads)),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, TakenRoad>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace road_batch_taken
