// Reads the library refuses (its error form, as a lock time-out answers while another
// station works on the row) on the batch list's roads: a refused read is a failure, said to
// the operator, and never taken for an answer. Each case has a control row that walks the
// same road with every read answered.
//
// The batch's own record: a batch opened for QA (View/QA) or in the details window (Open)
// whose row cannot be read once it is locked, after another batch was checked in the same
// session. Whatever road then writes the batch (File > Save, "&Mark as QA'd", Exit), nothing
// of the other batch's record reaches this batch's row, nothing is shown as this batch's, and
// the lock just taken goes back.

#include "audit/library/BatchListRules.h"
#include "audit/library/Docs_Code.h"
#include "mainwindow/BatchListRoadTest.h"
#include "mainwindow/Main_FormMenus.h"
#include "support/HoldingProxy.h"
#include "support/StationProcess.h"
#include "support/TiffTestFiles.h"

#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <tuple>

namespace road_batch_read_refused {
using namespace batch_list_road;

// The library's error form for a statement it gave up on, as a lock time-out answers.
inline const QByteArray kLockTimeOut = "ERROR Lock request time out period exceeded.EOT__EOT";

// The workstation reaches the library through the proxy, which can answer for it.
inline ::testing::AssertionResult reachThrough(HoldingProxy& proxy)
{
    if (!proxy.start()) return ::testing::AssertionFailure() << "the proxy did not start";
    QString error;
    if (!Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy.port()), &error))
        return ::testing::AssertionFailure() << error.toStdString();
    return ::testing::AssertionSuccess();
}

// ALICE checks both; QA6 goes to BOB for profiling, QA7 to CAROL.
const QList<SeedBatch> kReadBatches = {
    {"QA6", 3, "ALICE", "ALICE", "BOB", "N", ""},
    {"QA7", 3, "ALICE", "ALICE", "CAROL", "N", ""},
};

enum class Road { FileSave, MarkQAd, OpenThenExit, ViewQA };

struct ReadCase
{
    const char* name;
    Road road;
    bool refused; // the library answers the read of QA7's row with its error form
};

inline void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

const ReadCase kCases[] = {
    {"FileSaveWithEveryReadAnswered", Road::FileSave, false},
    {"FileSaveWithTheBatchsReadRefused", Road::FileSave, true},
    {"MarkAsQAdWithEveryReadAnswered", Road::MarkQAd, false},
    {"MarkAsQAdWithTheBatchsReadRefused", Road::MarkQAd, true},
    {"OpenThenExitWithEveryReadAnswered", Road::OpenThenExit, false},
    {"OpenThenExitWithTheBatchsReadRefused", Road::OpenThenExit, true},
    {"ViewQAWithEveryReadAnswered", Road::ViewQA, false},
    {"ViewQAWithTheBatchsReadRefused", Road::ViewQA, true},
};

class RoadBatchReadRefused : public RoadBatchList,
                             public ::testing::WithParamInterface<std::tuple<RelayLibrary, ReadCase>>
{
protected:
    QString batchColumn(const QString& batch, const QString& column) const
    {
        return libraryValue(QStringLiteral("SELECT ") + column +
                            QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE NAME='") + batch + u'\'');
    }
    // The batch list's View/QA on the batch: the main window with the batch open for QA.
    Main_Form* openForQA(Processing_Form& list, const QString& batch)
    {
        if (!clickRow(list, batch)) return nullptr;
        list.cmdView->click();
        Main_Form* main = Main_Form::instance();
        return main && main->isVisible() && main->doc.mbQA ? main : nullptr;
    }
    static void lookAtEveryPage(Main_Form& main)
    {
        for (int box = 0; box < 3; ++box)
            clickThumbnail(main, box);
    }
};

TEST_P(RoadBatchReadRefused, NothingOfAnotherBatchsRecordIsWrittenAndTheOperatorIsTold)
{
    const ReadCase& c = std::get<1>(GetParam());
    const RelayLibrary relayLibrary = std::get<0>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", relayLibrary);
    BATCH_LIST_SEED(kReadBatches);
    for (const SeedBatch& b : kReadBatches) {
        QFile::remove(batchImage(b.name));
        ASSERT_TRUE(
            QFile::copy(tiffOfWidths(b.name + QStringLiteral(".tif"), {300, 320, 340}), batchImage(b.name)));
    }
    // The workstation reaches the library through a proxy that can answer for it.
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(reachThrough(proxy));
    BATCH_LIST_START(list);

    // QA6 checked first, in the same session.
    Main_Form* main = openForQA(*list, QStringLiteral("QA6"));
    ASSERT_NE(main, nullptr) << complaints().join(u'|').toStdString();
    lookAtEveryPage(*main);
    ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));
    ASSERT_EQ(batchColumn(QStringLiteral("QA6"), QStringLiteral("QA_COMPLETE")), QStringLiteral("Y"));
    ASSERT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();

    // The library answers the read of QA7's row with its error form: on the View/QA road
    // from the click on View/QA; on the others from the moment QA7's lock is asked for (the
    // lock request is held at the proxy until the refusal is set, then passed on).
    const QByteArray head =
        relayLibrary.dialect == RelayDialect::SqlServer
            ? QByteArray("VELMORA:SELECT DOCSADM.SI_BATCH.CREATEDTIME,")
            : QByteArray("VELMORA:SELECT TO_CHAR(DOCSADM.SI_BATCH.CREATED, 'HH24:MI:SS')");
    const auto refuseReads = [&] { proxy.refuse(head, kLockTimeOut, "SI_BATCH.NAME='QA7'"); };
    // Another capture station (a program of its own, ALICE's login at SCAN-2) opens QA7,
    // changes its message and gives it back, landing just before this station's lock of QA7.
    StationProcess other;
    ASSERT_TRUE(other.start(DocsLibraryFixture::kLibrary, QStringLiteral("ALICE"), QStringLiteral("SCAN-2")))
        << other.failure().toStdString();
    const QString changed = QStringLiteral("Changed-at-SCAN-2");
    QString otherAnswer;
    QTimer atLock;
    if (c.refused && c.road == Road::ViewQA) {
        refuseReads();
    } else if (c.road != Road::ViewQA) {
        // This station's lock request (not the other's, which names SCAN-2).
        proxy.hold(("VELMORA:UPDATE DOCSADM.SI_BATCH SET INUSEBY=" +
                    QString::number(systemIds.at(QStringLiteral("ALICE"))) + ",INUSEAT='" +
                    BatchTable_Class::HolderTag())
                       .toUtf8());
        atLock.setInterval(5);
        QObject::connect(&atLock, &QTimer::timeout, [&] {
            if (!proxy.held()) return;
            atLock.stop();
            otherAnswer = other.ask(QStringLiteral("message QA7 ") + changed);
            if (c.refused) refuseReads();
            proxy.release();
        });
        atLock.start();
    }
    const QString qa7Message = c.road == Road::ViewQA ? QStringLiteral("About QA7") : changed;
    const QByteArray imageBefore = TempFolder::read(batchImage(QStringLiteral("QA7")));
    const qsizetype told = complaints().size();
    if (c.road == Road::OpenThenExit) {
        // The batch list's Open: the batch details window for QA7, left by Exit unchanged.
        ASSERT_TRUE(clickRow(*list, QStringLiteral("QA7")));
        list->cmdOpen->click();
        Batch_Form* details = Batch_Form::instance();
        if (c.refused)
            EXPECT_TRUE(details == nullptr || !details->isVisible())
                << "a batch that could not be read is shown";
        else
            ASSERT_NE(details, nullptr);
        if (details && details->isVisible()) {
            EXPECT_NE(details->txtName->text(), QStringLiteral("QA6")) << "QA6's record shown as QA7's";
            EXPECT_EQ(details->txtMessage->text(), qa7Message) << "a record read before the lock is shown";
            details->cmdExit->click();
        }
        EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("INUSEBY")), QStringLiteral("0"))
            << "QA7 is left held";
    }
    main = c.road == Road::OpenThenExit ? nullptr : openForQA(*list, QStringLiteral("QA7"));
    if (c.road == Road::ViewQA) {
        // The list's row of QA7 shows QA7's own record.
        const int row = names(*list).indexOf(QStringLiteral("QA7"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(list->grdBatch->item(row, BatchListRules::QACompleteColumn)->text(), QStringLiteral("N"));
        EXPECT_EQ(list->grdBatch->item(row, BatchListRules::MessageColumn)->text(),
                  QStringLiteral("About QA7"));
    }
    // A batch whose record cannot be read is not opened.
    if (c.road != Road::OpenThenExit) {
        if (c.refused)
            EXPECT_EQ(main, nullptr) << "a batch that could not be read is open for QA";
        else
            ASSERT_NE(main, nullptr) << boxes.prompts().join(u'|').toStdString();
    }
    if (main) switch (c.road) {
        case Road::FileSave:
            ASSERT_TRUE(use(main->menus->mnuRotate.value(1)));
            ASSERT_TRUE(use(main->menus->mnuSaveImage));
            break;
        case Road::MarkQAd:
            lookAtEveryPage(*main);
            ASSERT_TRUE(use(main->menus->mnuMarkAsQAd));
            break;
        case Road::OpenThenExit:
        case Road::ViewQA:
            break;
        }
    if (c.refused) EXPECT_GT(proxy.refused(), 0) << "the read was not refused: the case shows nothing";

    const QString carol = QString::number(systemIds.at(QStringLiteral("CAROL")));
    const QString bob = QString::number(systemIds.at(QStringLiteral("BOB")));
    const QStringList said = complaints().mid(told);
    // Each batch keeps its own record: one row of each name, with its own message and users.
    EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("COUNT(*)")), QStringLiteral("1"));
    EXPECT_EQ(batchColumn(QStringLiteral("QA6"), QStringLiteral("COUNT(*)")), QStringLiteral("1"));
    if (c.road != Road::ViewQA)
        EXPECT_EQ(otherAnswer, QStringLiteral("changed QA7")) << other.log().toStdString();
    EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("MESSAGE")), qa7Message)
        << "the other station's change is lost";
    EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("USERTO")), carol);
    EXPECT_EQ(batchColumn(QStringLiteral("QA6"), QStringLiteral("MESSAGE")), QStringLiteral("About QA6"));
    EXPECT_EQ(batchColumn(QStringLiteral("QA6"), QStringLiteral("USERTO")), bob);
    if (c.refused) {
        // A read refused is a failure, said once; QA7 is not QA'd by a step that did not
        // happen, and the lock just taken went back.
        ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.front().contains(QStringLiteral("QA7 could not be read")) &&
                    said.front().contains(QStringLiteral("Lock request time out period exceeded")))
            << said.front().toStdString();
        EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("INUSEBY")), QStringLiteral("0"))
            << "QA7 is left held";
        EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("QA_COMPLETE")), QStringLiteral("N"));
        EXPECT_EQ(TempFolder::read(batchImage(QStringLiteral("QA7"))), imageBefore)
            << "the image is written only with its row";
    } else {
        EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
        EXPECT_EQ(batchColumn(QStringLiteral("QA7"), QStringLiteral("QA_COMPLETE")),
                  c.road == Road::MarkQAd ? QStringLiteral("Y") : QStringLiteral("N"));
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadBatchReadRefused,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, ReadCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace road_batch_read_refused

// ALICE's Unlock in the batch list of a batch that ALICE holds at another capture station
// (a program of its own, logged on as ALICE too, that took the batch after this list was
// read). The list asks before it frees a batch at work elsewhere; when the library refuses
// to say who holds the batch, that is no answer of "nobody else": the batch stays with the
// other station, and the operator is told or asked. The control row has the read answered.

namespace road_batch_read_refused {

class RoadBatchUnlockReadRefused : public RoadBatchList,
                                   public ::testing::WithParamInterface<std::tuple<RelayLibrary, bool>>
{
};

TEST_P(RoadBatchUnlockReadRefused, ABatchHeldAtAnotherStationIsNotFreedWithoutAsking)
{
    const RelayLibrary relayLibrary = std::get<0>(GetParam());
    const bool refused = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", relayLibrary);
    const QList<SeedBatch> batches = {{"MINE", 4, "ALICE", "ALICE", "CAROL", "N", ""}};
    BATCH_LIST_SEED(batches);
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(reachThrough(proxy));
    BATCH_LIST_START(list);
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));

    // The other station, ALICE logged on there too, takes MINE after this list was read.
    StationProcess other;
    ASSERT_TRUE(other.start(DocsLibraryFixture::kLibrary, QStringLiteral("ALICE"), QStringLiteral("SCAN-2"),
                            library.relay->port()))
        << other.failure().toStdString();
    ASSERT_EQ(other.ask(QStringLiteral("lock MINE")), QStringLiteral("held MINE"))
        << other.log().toStdString();
    const QString otherTag =
        libraryValue(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE NAME='MINE'"));
    ASSERT_TRUE(otherTag.startsWith(QStringLiteral("SCAN-2"))) << otherTag.toStdString();
    list->cmdQuery->click();
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    ASSERT_TRUE(list->cmdUnlock->isEnabled());

    if (refused)
        proxy.refuse("VELMORA:SELECT INUSEBY03.USER_ID,DOCSADM.SI_BATCH.INUSEAT", kLockTimeOut,
                     "SI_BATCH.NAME='MINE'");
    boxes.queueAnswer(MsgBoxResult::No);
    const qsizetype before = boxes.requests().size();
    list->cmdUnlock->click();
    if (refused) EXPECT_GT(proxy.refused(), 0) << "the read was not refused: the case shows nothing";

    EXPECT_GT(boxes.requests().size(), before) << "the operator was neither asked nor told";
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='MINE'")), alice);
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEAT FROM DOCSADM.SI_BATCH WHERE NAME='MINE'")),
              otherTag)
        << "the batch is the other station's";
}

INSTANTIATE_TEST_SUITE_P(Reads, RoadBatchUnlockReadRefused,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "HolderReadRefusedOn"
                                                                        : "HolderReadAnsweredOn") +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace road_batch_read_refused

// The "-BATCH" start reads the library's shared settings: the batch folder (Batch_Location),
// where every station keeps the batch images, and the switches of how and where this
// station writes. A setting whose read the library refuses is not one the library lacks:
// the start ends with one message naming it and the library's reason, rather than keep
// the workstation's own output folder (where no other station finds the images this one
// writes) or take a switch for off. The control row has every read answered.
namespace road_batch_read_refused {

struct SettingCase
{
    const char* name;
    const char* refused; // the setting whose read the library refuses; "" for none
};

inline void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.name;
}

const SettingCase kSettingCases[] = {
    {"EveryReadAnswered", ""},
    {"BatchFolderRefused", "Batch_Location"},
    {"PerUserFoldersRefused", "PerUserSubDirs"},
    {"SecureTiffRefused", "UseSecureTIFFormat"},
};

class RoadBatchStartReadRefused : public RoadBatchList,
                                  public ::testing::WithParamInterface<std::tuple<RelayLibrary, SettingCase>>
{
};

TEST_P(RoadBatchStartReadRefused, ASettingThatCouldNotBeReadEndsTheStartNamingIt)
{
    const RelayLibrary relayLibrary = std::get<0>(GetParam());
    const SettingCase& c = std::get<1>(GetParam());
    const QString refused = QString::fromLatin1(c.refused);
    BATCH_LIST_PREPARE_ON("ALICE", relayLibrary);
    const QList<SeedBatch> batches = {{"MINE", 4, "ALICE", "ALICE", "CAROL", "N", ""}};
    BATCH_LIST_SEED(batches);
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(reachThrough(proxy));
    if (!refused.isEmpty())
        proxy.refuse("VELMORA:SELECT DOCSADM.SI_CONFIG.VALUE", kLockTimeOut, ("'" + refused + "'").toUtf8());
    Processing_Form* list = startList();
    if (!refused.isEmpty()) {
        EXPECT_GT(proxy.refused(), 0) << "the read was not refused: the case shows nothing";
        EXPECT_EQ(list, nullptr) << "the start went on without the library's " << c.refused;
        ASSERT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
        const QString told = boxes.prompts().front();
        EXPECT_TRUE(told.contains(refused) &&
                    told.contains(QStringLiteral("Lock request time out period exceeded")))
            << told.toStdString();
        return;
    }
    ASSERT_NE(list, nullptr) << failure.toStdString();
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_EQ(QDir::cleanPath(RequireSettings().CurrentJob()->DefOutputDirectory()),
              QDir::cleanPath(batchFolder.path()));
    // What the operator meets next: the batch list's Open of a batch whose image is in the
    // library's batch folder.
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    list->cmdOpen->click();
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    if (Batch_Form* details = Batch_Form::instance()) details->cmdExit->click();
}

INSTANTIATE_TEST_SUITE_P(Reads, RoadBatchStartReadRefused,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::ValuesIn(kSettingCases)),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, SettingCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace road_batch_read_refused

// The batch list's Email composes a message to the user the batch waits for, at the address
// the library keeps. A look-up of that address the library refuses is no "no address": the
// operator is told, and no message is composed without its recipient.
namespace road_batch_read_refused {

class RoadBatchEmailReadRefused : public RoadBatchList,
                                  public ::testing::WithParamInterface<std::tuple<RelayLibrary, bool>>
{
};

TEST_P(RoadBatchEmailReadRefused, AnAddressThatCouldNotBeReadIsSaidNotLeftOut)
{
    const RelayLibrary relayLibrary = std::get<0>(GetParam());
    const bool refused = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", relayLibrary);
    ASSERT_TRUE(library.seed.run(
        QStringLiteral("UPDATE DOCSADM.PEOPLE SET EMAIL_ADDRESS='dan@example.org' WHERE USER_ID='DAN'")))
        << library.seed.failure().toStdString();
    const QList<SeedBatch> batches = {{"MAILME", 2, "ALICE", "DAN", "CAROL", "N", ""}};
    BATCH_LIST_SEED(batches);
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(reachThrough(proxy));
    BATCH_LIST_START(list);
    QList<Shell::Request> opened;
    Shell::Testing::setHook([&opened](const Shell::Request& r) {
        opened << r;
        return true;
    });
    if (refused) proxy.refuse("VELMORA:SELECT DOCSADM.PEOPLE.FULL_NAME", kLockTimeOut, "EMAIL_ADDRESS");
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MAILME")));
    ASSERT_TRUE(list->cmdEmail->isEnabled());
    list->cmdEmail->click();
    EXPECT_TRUE(list->isEnabled());
    const QStringList said = complaints();
    if (refused) {
        EXPECT_GT(proxy.refused(), 0) << "the read was not refused: the case shows nothing";
        EXPECT_TRUE(opened.isEmpty()) << "a message was composed: " << opened.front().target.toStdString();
        ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.front().contains(QStringLiteral("Dan O'Brien")) &&
                    said.front().contains(QStringLiteral("Lock request time out period exceeded")))
            << said.front().toStdString();
    } else {
        EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(QUrl(opened.front().target).path(QUrl::FullyDecoded), QStringLiteral("dan@example.org"));
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, RoadBatchEmailReadRefused,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "AddressReadRefusedOn"
                                                                        : "AddressReadAnsweredOn") +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace road_batch_read_refused
