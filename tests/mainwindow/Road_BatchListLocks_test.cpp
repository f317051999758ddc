// Two workstations at one library's batch. The program under test runs the batch list as
// ALICE; the other workstation is a program of its own (the DM store tool) with its own
// relay connection that takes a batch's lock as BOB, the same conditional write the batch
// list's Open makes. Whoever writes first holds the batch; the other is refused, and the
// batch list tells its operator who holds it.

#include "mainwindow/BatchListRoadTest.h"

#include "audit/library/BatchHolderTag.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/system/SystemInfo.h"
#include "support/StationProcess.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <tuple>

namespace road_batch_list_locks {
using namespace batch_list_road;

const QString kLocked = QStringLiteral("This batch is currently locked by another user\r\nBob Baker");

// MINE: ALICE scanned it and checks it (Open, View/QA). DONE: QA'd, ALICE profiles it.
const QList<SeedBatch> kLockBatches = {
    {"DONE", 2, "BOB", "BOB", "ALICE", "Y", ""},
    {"MINE", 4, "ALICE", "ALICE", "CAROL", "N", ""},
    {"SECOND", 5, "ALICE", "ALICE", "CAROL", "N", ""},
};

class RoadBatchListLocksBase : public RoadBatchList
{
protected:
    QString inUseBy(const QString& batch) const
    {
        return libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='") + batch +
                            u'\'');
    }
    QString cellOf(const Processing_Form& list, const QString& batch, int column) const
    {
        const int row = names(list).indexOf(batch);
        return row < 0 ? QStringLiteral("(not listed)") : list.grdBatch->item(row, column)->text();
    }
    // After the copy that held the batch crashed: the user's Unlock asks nothing, Open takes
    // the batch here without a word, and the details window's Exit lets it go.
    void unlockThenOpenHere(Processing_Form& list, const QString& batch)
    {
        const qsizetype before = boxes.requests().size();
        ASSERT_TRUE(clickRow(list, batch));
        ASSERT_TRUE(list.cmdUnlock->isEnabled());
        list.cmdUnlock->click();
        EXPECT_EQ(boxes.requests().size(), before) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(inUseBy(batch), QStringLiteral("0"));
        ASSERT_TRUE(clickRow(list, batch));
        list.cmdOpen->click();
        EXPECT_EQ(boxes.requests().size(), before) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(batchColumn(batch, QStringLiteral("INUSEAT")), BatchTable_Class::HolderTag());
        ASSERT_NE(Batch_Form::instance(), nullptr);
        Batch_Form::instance()->cmdExit->click();
        EXPECT_EQ(inUseBy(batch), QStringLiteral("0"));
    }
};

class RoadBatchListLocks : public RoadBatchListLocksBase, public ::testing::WithParamInterface<RelayLibrary>
{
};

TEST_P(RoadBatchListLocks, ABatchTheOtherWorkstationTookIsRefusedNamingItsHolder)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kLockBatches);
    BATCH_LIST_START(list);
    const QString bob = QString::number(systemIds.at(QStringLiteral("BOB")));

    struct Case
    {
        QString batch;
        QPushButton* Processing_Form::*button;
    };
    const Case cases[] = {{"MINE", &Processing_Form::cmdOpen},
                          {"SECOND", &Processing_Form::cmdView}, // opened for QA: locked first
                          {"DONE", &Processing_Form::cmdProfile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch.toStdString());
        // The list shows the batch free; then BOB's workstation takes it.
        ASSERT_TRUE(clickRow(*list, c.batch));
        QPushButton* button = list->*c.button;
        ASSERT_TRUE(cellOf(*list, c.batch, 7).isEmpty());
        ASSERT_TRUE(button->isEnabled());
        ASSERT_EQ(lockFromAnotherWorkstation(c.batch, QStringLiteral("BOB")), QStringLiteral("held"));
        ASSERT_EQ(inUseBy(c.batch), bob);
        const qsizetype before = boxes.requests().size();
        button->click();

        ASSERT_EQ(boxes.requests().size(), before + 1) << boxes.prompts().join(u'|').toStdString();
        const MsgBoxRequest& warning = boxes.requests().last();
        EXPECT_EQ(warning.prompt, kLocked);
        EXPECT_EQ(warning.title, QStringLiteral("Locked Batch"));
        EXPECT_EQ(warning.style, MsgBoxStyle::Exclamation);
        // Nothing was taken from BOB; the refreshed list shows him, and the window is back.
        EXPECT_EQ(inUseBy(c.batch), bob);
        EXPECT_EQ(cellOf(*list, c.batch, 7), QStringLiteral("Bob Baker"));
        EXPECT_TRUE(list->isEnabled());
        EXPECT_FALSE(Main_Form::instance()->isVisible());
        // The batch is highlighted again and only the mail may go.
        EXPECT_EQ(buttons(*list), (Buttons{false, false, false, false, false, true}));
    }
}

TEST_P(RoadBatchListLocks, ABatchThisWorkstationOpenedIsRefusedToTheOther)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kLockBatches);
    BATCH_LIST_START(list);
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));

    // ALICE checks MINE: View/QA opens it for QA in the main window, holding it.
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    list->cmdView->click();
    ASSERT_EQ(inUseBy(QStringLiteral("MINE")), alice) << boxes.prompts().join(u'|').toStdString();
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->doc.mbQA);
    EXPECT_EQ(main->doc.mcBatchName, QStringLiteral("MINE"));
    EXPECT_FALSE(list->isEnabled()) << "the list waits for the main window";

    // BOB's workstation cannot take it; a free batch it can.
    EXPECT_EQ(lockFromAnotherWorkstation(QStringLiteral("MINE"), QStringLiteral("BOB")),
              QStringLiteral("refused"));
    EXPECT_EQ(inUseBy(QStringLiteral("MINE")), alice);
    EXPECT_EQ(lockFromAnotherWorkstation(QStringLiteral("SECOND"), QStringLiteral("BOB")),
              QStringLiteral("held"));
}

// Delete from a list read before the other workstation opened the batch: the batch is
// taken first, so one held elsewhere is refused, naming its holder; its row and image stay.
TEST_P(RoadBatchListLocks, DeleteOfABatchTheOtherWorkstationOpenedIsRefused)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kLockBatches);
    BATCH_LIST_START(list);
    const QString bob = QString::number(systemIds.at(QStringLiteral("BOB")));
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    ASSERT_TRUE(list->cmdDelete->isEnabled());
    ASSERT_EQ(lockFromAnotherWorkstation(QStringLiteral("MINE"), QStringLiteral("BOB")),
              QStringLiteral("held"));
    const QByteArray image = TempFolder::read(batchImage(QStringLiteral("MINE")));
    ASSERT_FALSE(image.isEmpty());
    const qsizetype before = boxes.requests().size();
    boxes.queueAnswer(MsgBoxResult::Yes);

    list->cmdDelete->click();

    ASSERT_EQ(boxes.requests().size(), before + 2) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(boxes.requests().last().prompt, kLocked);
    EXPECT_EQ(boxes.requests().last().title, QStringLiteral("Locked Batch"));
    EXPECT_EQ(inUseBy(QStringLiteral("MINE")), bob);
    EXPECT_EQ(TempFolder::read(batchImage(QStringLiteral("MINE"))), image);
    EXPECT_EQ(cellOf(*list, QStringLiteral("MINE"), 7), QStringLiteral("Bob Baker"));
    EXPECT_TRUE(list->isEnabled());

    // A free batch is deleted as before: its row and image go.
    ASSERT_TRUE(clickRow(*list, QStringLiteral("SECOND")));
    boxes.queueAnswer(MsgBoxResult::Yes);
    const qsizetype asked = boxes.requests().size();
    list->cmdDelete->click();
    EXPECT_EQ(boxes.requests().size(), asked + 1)
        << "only the question: " << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_BATCH WHERE NAME='SECOND'")),
              QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(batchImage(QStringLiteral("SECOND"))));
    EXPECT_FALSE(names(*list).contains(QStringLiteral("SECOND")));
}

// One login shared by two capture stations: a batch ALICE holds at the other station is
// refused here, naming that station, and one she holds here is refused there.
TEST_P(RoadBatchListLocks, ASharedLoginHoldsABatchAtOneWorkstationOnly)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kLockBatches);
    BATCH_LIST_START(list);
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));

    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    ASSERT_EQ(lockFromAnotherWorkstation(QStringLiteral("MINE"), QStringLiteral("ALICE")),
              QStringLiteral("held"));
    const qsizetype before = boxes.requests().size();
    list->cmdOpen->click();
    ASSERT_EQ(boxes.requests().size(), before + 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(boxes.requests().last().prompt,
              QStringLiteral("This batch is in use at another workstation\r\n") + kOtherWorkstation);
    EXPECT_EQ(boxes.requests().last().title, QStringLiteral("Locked Batch"));
    EXPECT_EQ(inUseBy(QStringLiteral("MINE")), alice);
    EXPECT_TRUE(libraryValue(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE NAME='MINE'"))
                    .startsWith(kOtherWorkstation + u'#'));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(Main_Form::instance()->isVisible());

    // ALICE checks SECOND here; the other station, logged on as ALICE too, cannot take it.
    ASSERT_TRUE(clickRow(*list, QStringLiteral("SECOND")));
    list->cmdView->click();
    ASSERT_TRUE(Main_Form::instance()->doc.mbQA) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(lockFromAnotherWorkstation(QStringLiteral("SECOND"), QStringLiteral("ALICE")),
              QStringLiteral("refused"));
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE NAME='SECOND'")),
              BatchTable_Class::HolderTag());
}

// Two copies of the program on one computer, ALICE at both: the other copy (a program of
// its own) takes MINE after this one listed it, so this one is refused, told the batch is
// open in another copy here, and its Unlock asks first. The other copy crashes (killed):
// its lock is ALICE's again at this computer (Unlock asks nothing, Open takes it), and so is
// a lock of the older form that names this computer only.
TEST_P(RoadBatchListLocks, TwoCopiesOnOneComputerHoldABatchOneAtATimeAndACrashedCopysLockIsTheUsers)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kLockBatches);
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
    BATCH_LIST_START(list);
    StationProcess otherCopy;
    ASSERT_TRUE(otherCopy.start(DocsLibraryFixture::kLibrary, QStringLiteral("ALICE"), QString()))
        << otherCopy.failure().toStdString();
    ASSERT_EQ(otherCopy.ask(QStringLiteral("lock MINE")), QStringLiteral("held MINE"))
        << otherCopy.log().toStdString();
    const QString otherTag =
        libraryValue(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE NAME='MINE'"));
    EXPECT_EQ(otherTag, BatchTable_Class::Workstation() + u'#' + QString::number(otherCopy.processId()) +
                            u'.' + SystemInfo::processStartMark(otherCopy.processId()));

    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    qsizetype before = boxes.requests().size();
    list->cmdOpen->click();
    ASSERT_EQ(boxes.requests().size(), before + 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(boxes.requests().last().prompt,
              QStringLiteral("This batch is in use in another copy of the program on this workstation\r\n") +
                  BatchTable_Class::Workstation());
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE NAME='MINE'")),
              otherTag);
    EXPECT_EQ(Batch_Form::instance(), nullptr);
    EXPECT_TRUE(list->isEnabled());
    // The list shows ALICE holding it; her Unlock asks while the other copy runs.
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    ASSERT_TRUE(list->cmdUnlock->isEnabled());
    boxes.queueAnswer(MsgBoxResult::No);
    before = boxes.requests().size();
    list->cmdUnlock->click();
    ASSERT_EQ(boxes.requests().size(), before + 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.requests().last().prompt.startsWith(
        QStringLiteral(
            "This batch is in use under your login in another copy of the program on this workstation, ") +
        BatchTable_Class::Workstation()))
        << boxes.requests().last().prompt.toStdString();
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE NAME='MINE'")),
              otherTag);

    // The other copy crashes: ALICE's Unlock asks nothing, and she opens MINE here.
    otherCopy.kill();
    before = boxes.requests().size();
    unlockThenOpenHere(*list, QStringLiteral("MINE"));
    if (HasFatalFailure()) return;

    // A lock of the older form, naming this computer only, left after this list was read:
    // View/QA takes it over.
    ASSERT_TRUE(clickRow(*list, QStringLiteral("SECOND")));
    ASSERT_TRUE(library.seed.run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=") + alice +
                                 QStringLiteral(", INUSEAT='") + BatchTable_Class::Workstation() +
                                 QStringLiteral("' WHERE NAME='SECOND'")))
        << library.seed.failure().toStdString();
    list->cmdView->click();
    EXPECT_EQ(boxes.requests().size(), before) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(Main_Form::instance()->doc.mbQA);
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE NAME='SECOND'")),
              BatchTable_Class::HolderTag());
}

// A row whose holder is NULL (what an older program leaves on Oracle, where '' is NULL) is
// free: it is listed free and opens.
TEST_P(RoadBatchListLocks, ABatchWithoutAHolderIsFree)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kLockBatches);
    ASSERT_TRUE(library.seed.run(
        QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=NULL, INUSEAT=NULL WHERE NAME='MINE'")))
        << library.seed.failure().toStdString();
    BATCH_LIST_START(list);
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    EXPECT_TRUE(cellOf(*list, QStringLiteral("MINE"), 7).isEmpty());
    ASSERT_TRUE(list->cmdOpen->isEnabled());
    list->cmdOpen->click();
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(inUseBy(QStringLiteral("MINE")), QString::number(systemIds.at(QStringLiteral("ALICE"))));
    ASSERT_NE(Batch_Form::instance(), nullptr);
    EXPECT_TRUE(Batch_Form::instance()->isVisible());
}

// What the operator is told when the lock cannot be taken for a reason that is no other
// user: a library without the workstation column (which column, and how to add it), and a
// lock under the same login that an older program left without naming its workstation.
TEST_P(RoadBatchListLocks, ALockThatNoOtherUserHoldsIsNotBlamedOnOne)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kLockBatches);
    BATCH_LIST_START(list);
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));

    // An older program's lock of ALICE's, naming no workstation, after this list was read.
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    ASSERT_TRUE(library.seed.run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET INUSEBY=") + alice +
                                 QStringLiteral(", INUSEAT=NULL WHERE NAME='MINE'")))
        << library.seed.failure().toStdString();
    qsizetype before = boxes.requests().size();
    list->cmdOpen->click();
    ASSERT_EQ(boxes.requests().size(), before + 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(
        boxes.requests().last().prompt,
        QStringLiteral("This batch is in use under your login by a program that does not record its "
                       "workstation (an older version).  Close the batch there, or ask an administrator to "
                       "unlock it."));
    EXPECT_EQ(inUseBy(QStringLiteral("MINE")), alice);

    // The library loses its workstation column: a free batch is not "locked by another user".
    ASSERT_TRUE(library.seed.run(QStringLiteral("ALTER TABLE DOCSADM.SI_BATCH DROP COLUMN INUSEAT")))
        << library.seed.failure().toStdString();
    ASSERT_TRUE(clickRow(*list, QStringLiteral("SECOND")));
    before = boxes.requests().size();
    list->cmdOpen->click();
    ASSERT_EQ(boxes.requests().size(), before + 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.requests().last().prompt.startsWith(
        QStringLiteral("The library's batch table DOCSADM.SI_BATCH has no column INUSEAT")))
        << boxes.requests().last().prompt.toStdString();
    EXPECT_TRUE(boxes.requests().last().prompt.contains(QStringLiteral("INUSEAT VARCHAR(64)")));
    EXPECT_EQ(inUseBy(QStringLiteral("SECOND")), QStringLiteral("0"));
    EXPECT_TRUE(list->isEnabled());
}

// The relay goes down while the list is up: each command that needs the library says once
// that the library cannot be reached, and blames nobody.
TEST_P(RoadBatchListLocks, WithTheRelayDownEachCommandSaysOnceThatTheLibraryCannotBeReached)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kLockBatches);
    BATCH_LIST_START(list);
    library.relay->stop();
    const QString unreachable =
        QStringLiteral("Unable to establish SQL connection.  Please contact your system administrator.");
    const std::pair<QString, QPushButton * Processing_Form::*> commands[] = {
        {QStringLiteral("MINE"), &Processing_Form::cmdOpen},
        {QStringLiteral("DONE"), &Processing_Form::cmdProfile}};
    for (const auto& [batch, button] : commands) {
        SCOPED_TRACE(batch.toStdString());
        ASSERT_TRUE(clickRow(*list, batch));
        const qsizetype before = boxes.requests().size();
        (list->*button)->click();
        EXPECT_EQ(boxes.prompts().mid(before), QStringList{unreachable});
        EXPECT_TRUE(list->isEnabled());
        EXPECT_FALSE(Main_Form::instance()->isVisible());
    }
}

// After View/QA, File > Close ends the batch's spell as File > Exit does: the batch is let go
// and the batch list is back, usable.
TEST_P(RoadBatchListLocks, FileCloseAfterViewGivesTheBatchBackAndReturnsToTheList)
{
    BATCH_LIST_PREPARE_ON("ALICE", GetParam());
    BATCH_LIST_SEED(kLockBatches);
    BATCH_LIST_START(list);
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    list->cmdView->click();
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->doc.mbQA);
    ASSERT_EQ(inUseBy(QStringLiteral("MINE")), QString::number(systemIds.at(QStringLiteral("ALICE"))));

    ASSERT_TRUE(use(main->menus->mnuClose));
    EXPECT_EQ(inUseBy(QStringLiteral("MINE")), QStringLiteral("0"));
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Libraries, RoadBatchListLocks, ::testing::ValuesIn(mainRelayLibraries()),
                         [](const ::testing::TestParamInfo<RelayLibrary>& info) {
                             return relayLibraryName(info.param);
                         });
// A computer whose name is longer than the locks hold whole: the copy that crashed (a real
// process, killed) wrote its lock with the name cut as every copy cuts it, whatever the
// length of its own mark, so the lock is ALICE's again at this computer. While the copy runs,
// Open says the batch is open in another copy here (not at another workstation); once it is
// killed, Unlock asks nothing and Open takes the batch. Names around the length the locks hold, and the
// longest.
class RoadBatchListLongComputerName : public RoadBatchListLocksBase,
                                      public ::testing::WithParamInterface<std::tuple<RelayLibrary, int>>
{
};

TEST_P(RoadBatchListLongComputerName, ACrashedCopysLockIsTheUsersAgain)
{
    const int length = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    BATCH_LIST_SEED(kLockBatches);
    BATCH_LIST_START(list);
    const QString computer =
        QStringLiteral("SCAN-STATION-OF-THE-NORTH-WING-SECOND-FLOOR-BESIDE-THE-GOODS-LIFTS-0123456789")
            .left(length);
    ASSERT_EQ(computer.size(), length);
    Docs().Workstation = computer;

    StationProcess crashed;
    ASSERT_TRUE(crashed.start(DocsLibraryFixture::kLibrary, QStringLiteral("ALICE"), computer))
        << crashed.failure().toStdString();
    ASSERT_EQ(crashed.ask(QStringLiteral("lock MINE")), QStringLiteral("held MINE"))
        << crashed.log().toStdString();
    const QString tag =
        libraryValue(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE NAME='MINE'"));
    const QString mark = u'#' + QString::number(crashed.processId()) + u'.' +
                         SystemInfo::processStartMark(crashed.processId());
    // The name as this copy's own locks hold it, whatever the other copy's mark.
    EXPECT_EQ(tag, BatchTable_Class::Workstation() + mark);
    EXPECT_LE(tag.size(), 64);
    EXPECT_EQ(BatchTable_Class::Workstation(), computer.left(BatchHolderTag::kComputerSize));

    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    qsizetype before = boxes.requests().size();
    list->cmdOpen->click();
    ASSERT_EQ(boxes.requests().size(), before + 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(boxes.requests().last().prompt,
              QStringLiteral("This batch is in use in another copy of the program on this workstation\r\n") +
                  BatchTable_Class::Workstation());
    EXPECT_EQ(Batch_Form::instance(), nullptr);

    // The copy crashes: the list shows ALICE holding MINE; her Unlock asks nothing (the lock
    // is not another workstation's), and Open takes the batch here.
    crashed.kill();
    unlockThenOpenHere(*list, QStringLiteral("MINE"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, RoadBatchListLongComputerName,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::Values(BatchHolderTag::kComputerSize,
                                                              BatchHolderTag::kComputerSize + 1, 50, 64)),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, int>>& info) {
                             return relayLibraryName(std::get<0>(info.param)) + "Of" +
                                    std::to_string(std::get<1>(info.param));
                         });
} // namespace road_batch_list_locks
