// A statement the library refuses is a failure on every road that writes a batch. A small
// proxy stands between the program and the relay and answers one chosen statement with the
// relay's error reply ("ERROR <the database's words>", as the relay sends for a deadlock
// victim, a value too long or a database gone behind it), while every other request goes
// through. Through the windows' own menus and buttons, on both library set-ups: the batch's
// row and image stay as they were, the lock stays where it was (the list's Delete lets its
// own lock go after a failed delete, on purpose), no audit row is written, the operator is
// told the batch and the reason, and the window stays as after a failure (a close closes all
// the same, its lock still held). Each road's control
// row, without the refusal, shows the write done.

#include "audit/admin/Batch_Form.h"
#include "audit/library/BatchListRules.h"
#include "audit/library/Docs_Code.h"
#include "mainwindow/BatchListRoadTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/PageView.h"
#include "support/HoldingProxy.h"
#include "support/TiffTestFiles.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <tuple>

namespace road_batch_refused {
using namespace batch_list_road;

// QA8: ALICE checks it. ED8: ALICE edits its details. DL8: ALICE deletes it. UL8: BOB holds
// it at another workstation, and ADA (an administrator) unlocks it.
const QList<SeedBatch> kRefusedBatches = {
    {"QA8", 3, "ALICE", "ALICE", "CAROL", "N", ""},
    {"ED8", 3, "ALICE", "BOB", "CAROL", "N", ""},
    {"DL8", 3, "ALICE", "BOB", "CAROL", "N", ""},
    {"UL8", 3, "BOB", "BOB", "BOB", "N", "BOB"},
};

enum class Road { MarkQAd, FileSave, DetailsUpdate, Delete, Unlock, Close };

struct RefusedRoad
{
    const char* name;
    Road road;
    const char* me;
    const char* batch;
    // The refused request: how it starts after the library's prefix, and a text it holds.
    QByteArray statement, containing;
    // The database's words in the relay's error reply.
    QString reason;
    // What the operator is told first when refused.
    QString toldPrefix;
};

inline void PrintTo(const RefusedRoad& road, std::ostream* os)
{
    *os << road.name;
}

// The holder's full write of the row (INUSEAT names the holder) and the write that frees it.
const QByteArray kHeldUpdate = "UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE=";
const QByteArray kFree = "UPDATE DOCSADM.SI_BATCH SET INUSEBY=0,INUSEAT=NULL";
const QString kDeadlock = QStringLiteral("Transaction (Process ID 71) was deadlocked on lock resources with another "
                                         "process and has been chosen as the deadlock victim. Rerun the transaction.");
const QString kTooLong = QStringLiteral("value too long for type character varying(64)");
const QString kGone = QStringLiteral("server closed the connection unexpectedly");

const RefusedRoad kRoads[] = {
    {"MarkAsQAd", Road::MarkQAd, "ALICE", "QA8", kHeldUpdate, ",INUSEAT='", kDeadlock,
     QStringLiteral("The batch QA8 could not be marked as QA'd")},
    {"FileSaveOfABatchOpenForQA", Road::FileSave, "ALICE", "QA8", kHeldUpdate, ",INUSEAT='", kTooLong,
     QStringLiteral("The batch QA8 was not written")},
    {"DetailsWindowUpdate", Road::DetailsUpdate, "ALICE", "ED8", kHeldUpdate, ",INUSEAT='", kGone,
     QStringLiteral("The batch ED8 was not written")},
    {"ListDelete", Road::Delete, "ALICE", "DL8", "DELETE FROM DOCSADM.SI_BATCH", "", kDeadlock,
     QStringLiteral("The batch DL8 was not deleted")},
    {"ListUnlock", Road::Unlock, "ADA", "UL8", kFree, "", kGone,
     QStringLiteral("The batch UL8 was not unlocked")},
    {"FileCloseOfABatchOpenForQA", Road::Close, "ALICE", "QA8", kFree, "", kDeadlock,
     QStringLiteral("The batch QA8 is still held here")},
};

class RoadBatchRefused : public RoadBatchList,
                         public ::testing::WithParamInterface<std::tuple<RelayLibrary, RefusedRoad, bool>>
{
protected:
    // The row as the test compares it.
    QStringList row(const QString& batch) const
    {
        QStringList values;
        for (const char* column : {"COUNT(*)", "QA_COMPLETE", "PAGES", "MESSAGE", "INUSEBY"})
            values << batchColumn(batch, QString::fromLatin1(column));
        return values;
    }
    int auditRows(const QString& batch) const
    {
        return libraryValue(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_AUDIT WHERE BATCH_ID='") + batch + u'\'')
            .toInt();
    }
};

TEST_P(RoadBatchRefused, TheRowImageLockAndAuditStayAndTheOperatorIsToldTheBatchAndTheReason)
{
    const RefusedRoad& road = std::get<1>(GetParam());
    const bool refused = std::get<2>(GetParam());
    const QString batch = QString::fromLatin1(road.batch);
    BATCH_LIST_PREPARE_ON(road.me, std::get<0>(GetParam()));
    BATCH_LIST_SEED(kRefusedBatches);
    for (const SeedBatch& b : kRefusedBatches) {
        QFile::remove(batchImage(b.name));
        ASSERT_TRUE(QFile::copy(tiffOfWidths(b.name + QStringLiteral(".tif"), {300, 320, 340}), batchImage(b.name)));
    }
    BATCH_LIST_START(list);
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(throughProxy(proxy));
    ASSERT_TRUE(clickRow(*list, batch));

    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    Batch_Form* details = nullptr;
    switch (road.road) {
    case Road::MarkQAd:
    case Road::FileSave:
    case Road::Close:
        list->cmdView->click();
        ASSERT_TRUE(main->isVisible() && main->doc.mbQA) << complaints().join(u'|').toStdString();
        break;
    case Road::DetailsUpdate:
        list->cmdOpen->click();
        details = Batch_Form::instance();
        ASSERT_NE(details, nullptr) << complaints().join(u'|').toStdString();
        break;
    case Road::Delete:
    case Road::Unlock:
        break;
    }
    const QStringList before = row(batch);
    const QByteArray imageBefore = TempFolder::read(batchImage(batch));
    const int auditBefore = auditRows(batch);
    const qsizetype told = complaints().size();
    if (refused)
        proxy.refuse(DocsLibraryFixture::kLibrary.toLatin1() + ':' + road.statement,
                     "ERROR " + road.reason.toUtf8() + "EOT__EOT", road.containing);

    switch (road.road) {
    case Road::MarkQAd:
        for (int box = 0; box < 3; ++box)
            clickThumbnail(*main, box);
        ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));
        break;
    case Road::FileSave:
        ASSERT_TRUE(use(main->menus->mnuRotate.value(1)));
        ASSERT_TRUE(use(main->menus->mnuSaveImage));
        break;
    case Road::DetailsUpdate:
        details->txtMessage->setText(QStringLiteral("checked twice"));
        ASSERT_TRUE(details->cmdSaveUpdate->isEnabled());
        details->cmdSaveUpdate->click();
        break;
    case Road::Delete:
        boxes.queueAnswer(MsgBoxResult::Yes);
        list->cmdDelete->click();
        break;
    case Road::Unlock:
        ASSERT_TRUE(list->cmdUnlock->isEnabled());
        list->cmdUnlock->click();
        break;
    case Road::Close:
        ASSERT_TRUE(use(main->menus->mnuClose));
        break;
    }

    const QStringList said = complaints().mid(told);
    const QStringList after = row(batch);
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
    if (!refused) {
        EXPECT_EQ(proxy.refused(), 0);
        // The control: the write is done, and nothing went wrong for the operator.
        if (road.road == Road::Delete) {
            // The delete's own question is all that was asked.
            EXPECT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
        }
        switch (road.road) {
        case Road::MarkQAd:
            EXPECT_EQ(after.value(1), QStringLiteral("Y"));
            EXPECT_EQ(after.value(4), QStringLiteral("0")) << "let go";
            EXPECT_EQ(auditRows(batch), auditBefore + 1);
            EXPECT_FALSE(main->isVisible());
            break;
        case Road::FileSave:
            EXPECT_NE(TempFolder::read(batchImage(batch)), imageBefore);
            EXPECT_EQ(after.value(4), alice) << "File > Save keeps the lock";
            EXPECT_EQ(auditRows(batch), auditBefore + 1);
            EXPECT_TRUE(main->isVisible());
            break;
        case Road::DetailsUpdate:
            EXPECT_EQ(after.value(3), QStringLiteral("checked twice"));
            EXPECT_EQ(after.value(4), QStringLiteral("0"));
            EXPECT_EQ(auditRows(batch), auditBefore + 1);
            EXPECT_EQ(Batch_Form::instance(), nullptr);
            break;
        case Road::Delete:
            EXPECT_EQ(after.value(0), QStringLiteral("0"));
            EXPECT_FALSE(QFile::exists(batchImage(batch)));
            break;
        case Road::Unlock:
            EXPECT_EQ(after.value(4), QStringLiteral("0"));
            EXPECT_EQ(auditRows(batch), auditBefore + 1);
            break;
        case Road::Close:
            EXPECT_EQ(after.value(4), QStringLiteral("0")) << "let go";
            EXPECT_FALSE(main->isVisible());
            break;
        }
        return;
    }

    EXPECT_EQ(proxy.refused(), 1);
    // Told: the batch, and the library's own words.
    bool toldReason = false;
    for (const QString& text : said)
        toldReason = toldReason || (text.startsWith(road.toldPrefix) && text.contains(road.reason));
    EXPECT_TRUE(toldReason) << said.join(u'|').toStdString();
    // The row as it was; the list's Delete lets its own lock go after a failed delete.
    QStringList expected = before;
    if (road.road == Road::Delete) expected[4] = QStringLiteral("0");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(TempFolder::read(batchImage(batch)), imageBefore) << "the image is unchanged";
    EXPECT_EQ(auditRows(batch), auditBefore) << "no audit row";
    switch (road.road) {
    case Road::MarkQAd:
    case Road::FileSave:
        EXPECT_TRUE(main->isVisible()) << "the pages stay open";
        EXPECT_TRUE(main->doc.mbQA);
        EXPECT_EQ(before.value(4), alice);
        break;
    case Road::DetailsUpdate:
        EXPECT_EQ(Batch_Form::instance(), details) << "the window stays for another try";
        EXPECT_EQ(before.value(4), alice);
        break;
    case Road::Delete:
    case Road::Unlock:
        EXPECT_TRUE(names(*list).contains(batch));
        break;
    case Road::Close:
        // The close goes on; the batch stays held here until a later close or an Unlock.
        EXPECT_FALSE(main->isVisible());
        EXPECT_EQ(before.value(4), alice);
        break;
    }
    if (road.road == Road::Unlock) {
        EXPECT_EQ(after.value(4), QString::number(systemIds.at(QStringLiteral("BOB"))));
        const int at = names(*list).indexOf(batch);
        ASSERT_GE(at, 0);
        EXPECT_FALSE(list->grdBatch->item(at, BatchListRules::InUseByColumn)->text().isEmpty())
            << "the list still shows its holder";
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadBatchRefused,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()), ::testing::ValuesIn(kRoads),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, RefusedRoad, bool>>& info) {
                             return std::string(std::get<1>(info.param).name) +
                                    (std::get<2>(info.param) ? "Refused" : "Taken") + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace road_batch_refused
