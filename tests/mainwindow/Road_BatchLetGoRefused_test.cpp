// Every road that lets a batch go, or deletes it, says so when the library refuses: the
// batch details window's close (after Exit, and after an Update that renamed the batch), View/QA
// of a batch checked meanwhile (only viewed, so let go), Open or View/QA of a batch whose image is
// missing, a lock whose record could not be read, the list's Delete refused, and the main
// window's end of a batch of separator sheets. Through the windows' own buttons, on both
// library set-ups, with a proxy in front of the relay answering the relay's error form; each
// control row, without the refusal, shows the batch let go (or deleted) and nothing said.

#include "audit/admin/Batch_Form.h"
#include "audit/library/Docs_Code.h"
#include "mainwindow/BatchListRoadTest.h"
#include "support/HoldingProxy.h"
#include "support/TiffTestFiles.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <tuple>

namespace batch_let_go_refused {
using namespace batch_list_road;

const QList<SeedBatch> kDetailsBatches = {
    {"ED7", 3, "ALICE", "BOB", "CAROL", "N", ""},
};

const QByteArray kFreeStatement = "UPDATE DOCSADM.SI_BATCH SET INUSEBY=0,INUSEAT=NULL";
const QString kLibraryWords =
    QStringLiteral("Transaction (Process ID 71) was deadlocked on lock resources with "
                   "another process and has been chosen as the deadlock victim. Rerun "
                   "the transaction.");

enum class Close { Exit, RenamingUpdate };

class RoadLetGoDetailsClose : public RoadBatchList,
                              public ::testing::WithParamInterface<std::tuple<RelayLibrary, Close, bool>>
{
};

TEST_P(RoadLetGoDetailsClose, ARefusedReleaseAtCloseIsToldWithTheBatchAndTheReason)
{
    const Close how = std::get<1>(GetParam());
    const bool refused = std::get<2>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    BATCH_LIST_SEED(kDetailsBatches);
    QFile::remove(batchImage(QStringLiteral("ED7")));
    ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("ED7.tif"), {300, 320, 340}),
                            batchImage(QStringLiteral("ED7"))));
    BATCH_LIST_START(list);
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(throughProxy(proxy));
    ASSERT_TRUE(clickRow(*list, QStringLiteral("ED7")));
    list->cmdOpen->click();
    Batch_Form* details = Batch_Form::instance();
    ASSERT_NE(details, nullptr) << complaints().join(u'|').toStdString();
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
    ASSERT_EQ(batchColumn(QStringLiteral("ED7"), QStringLiteral("INUSEBY")), alice) << "held while open";

    const qsizetype told = complaints().size();
    if (refused)
        proxy.refuse(DocsLibraryFixture::kLibrary.toLatin1() + ':' + kFreeStatement,
                     "ERROR " + kLibraryWords.toUtf8() + "EOT__EOT");
    QString batch = QStringLiteral("ED7");
    if (how == Close::Exit) {
        details->cmdExit->click();
    } else {
        batch = QStringLiteral("ED9");
        details->txtName->setText(batch);
        ASSERT_TRUE(details->cmdSaveUpdate->isEnabled());
        details->cmdSaveUpdate->click();
        ASSERT_EQ(batchColumn(batch, QStringLiteral("COUNT(*)")), QStringLiteral("1")) << "renamed";
    }
    ASSERT_EQ(Batch_Form::instance(), nullptr) << "the window closed";
    const QStringList said = complaints().mid(told);
    const QString holder = batchColumn(batch, QStringLiteral("INUSEBY"));
    if (!refused) {
        EXPECT_EQ(proxy.refused(), 0);
        EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
        EXPECT_EQ(holder, QStringLiteral("0")) << "let go";
        return;
    }
    EXPECT_GE(proxy.refused(), 1);
    EXPECT_EQ(holder, alice) << "the library did not let it go";
    bool toldIt = false;
    for (const QString& text : said)
        toldIt = toldIt || (text.contains(batch) && text.contains(kLibraryWords));
    EXPECT_TRUE(toldIt) << "the batch " << batch.toStdString()
                        << " stays held here and is not named; said: " << said.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Closes, RoadLetGoDetailsClose,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()),
                                            ::testing::Values(Close::Exit, Close::RenamingUpdate),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, Close, bool>>& info) {
                             return std::string(std::get<1>(info.param) == Close::Exit ? "Exit"
                                                                                       : "RenamingUpdate") +
                                    (std::get<2>(info.param) ? "Refused" : "Control") + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace batch_let_go_refused

// View/QA of a batch that BOB's station (a program of its own, on its own relay connection)
// checked between the list's read and ALICE's lock: once held, the batch is only viewed and
// its lock goes back. A release the library refuses there leaves ALICE holding a batch she
// only views: she must be told the batch and the library's words. The control row, without
// the refusal, shows the batch free and nothing said.
#include "mainwindow/Main_FormMenus.h"
#include "support/StationProcess.h"

#include <QTimer>

namespace let_go_view_only {
using namespace batch_list_road;

class RoadLetGoViewOnly : public RoadBatchList,
                          public ::testing::WithParamInterface<std::tuple<RelayLibrary, bool>>
{
};

TEST_P(RoadLetGoViewOnly, ARefusedReleaseOfABatchCheckedMeanwhileIsTold)
{
    const bool refused = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    ASSERT_TRUE(addBatch(SeedBatch{QStringLiteral("VW7"), 3, QStringLiteral("BOB"), QStringLiteral("ALICE"),
                                   QStringLiteral("CAROL"), QStringLiteral("N"), QString()}))
        << failure.toStdString();
    const QString image = batchImage(QStringLiteral("VW7"));
    QFile::remove(image);
    ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("alice7.tif"), {300, 320, 340}), image));
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(proxy.start());
    QString error;
    ASSERT_TRUE(Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy.port()), &error))
        << error.toStdString();
    Processing_Form* list = startList();
    ASSERT_NE(list, nullptr) << failure.toStdString();
    ASSERT_TRUE(clickRow(*list, QStringLiteral("VW7")));
    ASSERT_TRUE(list->cmdView->isEnabled());

    const QString bobsFile = tiffOfWidths(QStringLiteral("bob7.tif"), {510, 530});
    StationProcess bob;
    ASSERT_TRUE(bob.start(DocsLibraryFixture::kLibrary, QStringLiteral("BOB"), QStringLiteral("SCAN-7"),
                          library.relay->port()))
        << bob.failure().toStdString();
    // ALICE's lock waits at the proxy while BOB saves VW7 as checked and lets it go.
    proxy.hold(DocsLibraryFixture::kLibrary.toUtf8() +
               ":UPDATE DOCSADM.SI_BATCH SET INUSEBY=" + alice.toUtf8() + ",INUSEAT='");
    if (refused)
        proxy.refuse(DocsLibraryFixture::kLibrary.toLatin1() + ':' + batch_let_go_refused::kFreeStatement,
                     "ERROR " + batch_let_go_refused::kLibraryWords.toUtf8() + "EOT__EOT");
    QString bobSaid;
    QTimer bobAtWork;
    bobAtWork.setInterval(10);
    QObject::connect(&bobAtWork, &QTimer::timeout, [&] {
        if (!proxy.held()) return;
        bobAtWork.stop();
        bobSaid = bob.ask(QStringLiteral("save VW7 2 ") + bobsFile + u' ' + image + QStringLiteral(" Y"));
        proxy.release();
    });
    const qsizetype told = complaints().size();
    bobAtWork.start();
    list->cmdView->click();
    bobAtWork.stop();
    ASSERT_EQ(bobSaid, QStringLiteral("saved VW7")) << bob.log().toStdString();
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->doc.mbViewing) << "checked meanwhile: only viewed";
    EXPECT_FALSE(main->doc.mbQA);
    ASSERT_EQ(libraryValue(QStringLiteral("SELECT QA_COMPLETE FROM DOCSADM.SI_BATCH WHERE NAME='VW7'")),
              QStringLiteral("Y"));
    const QStringList said = complaints().mid(told);
    const QString holder = batchColumn(QStringLiteral("VW7"), QStringLiteral("INUSEBY"));
    if (!refused) {
        EXPECT_EQ(proxy.refused(), 0);
        EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
        EXPECT_EQ(holder, QStringLiteral("0")) << "a batch only viewed is free";
        return;
    }
    EXPECT_GE(proxy.refused(), 1);
    EXPECT_EQ(holder, alice) << "the library did not let it go";
    bool toldIt = false;
    for (const QString& text : said)
        toldIt = toldIt ||
                 (text.contains(QStringLiteral("VW7")) && text.contains(batch_let_go_refused::kLibraryWords));
    EXPECT_TRUE(toldIt) << "ALICE holds a batch she only views and nobody is told; said: "
                        << said.join(u'|').toStdString();
    // Closing what she views lets nothing go and says nothing either.
    ASSERT_TRUE(use(main->menus->mnuClose));
    EXPECT_EQ(batchColumn(QStringLiteral("VW7"), QStringLiteral("INUSEBY")), alice)
        << "still held after the close";
}

// Open and View/QA of a batch whose image is not in the batch folder: the lock goes back at
// once. A release the library refuses there leaves the batch held by ALICE, who opened
// nothing: she must be told the batch and the library's words.
class RoadLetGoNoImage : public RoadBatchList,
                         public ::testing::WithParamInterface<std::tuple<RelayLibrary, bool, bool>>
{
};

TEST_P(RoadLetGoNoImage, ARefusedReleaseAfterAMissingImageIsTold)
{
    const bool view = std::get<1>(GetParam());
    const bool refused = std::get<2>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    ASSERT_TRUE(
        addBatch(SeedBatch{QStringLiteral("NI7"), 3, view ? QStringLiteral("BOB") : QStringLiteral("ALICE"),
                           view ? QStringLiteral("ALICE") : QStringLiteral("BOB"), QStringLiteral("CAROL"),
                           QStringLiteral("N"), QString()}))
        << failure.toStdString();
    QFile::remove(batchImage(QStringLiteral("NI7")));
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(proxy.start());
    QString error;
    ASSERT_TRUE(Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy.port()), &error))
        << error.toStdString();
    Processing_Form* list = startList();
    ASSERT_NE(list, nullptr) << failure.toStdString();
    ASSERT_TRUE(clickRow(*list, QStringLiteral("NI7")));
    if (refused)
        proxy.refuse(DocsLibraryFixture::kLibrary.toLatin1() + ':' + batch_let_go_refused::kFreeStatement,
                     "ERROR " + batch_let_go_refused::kLibraryWords.toUtf8() + "EOT__EOT");
    const qsizetype told = complaints().size();
    (view ? list->cmdView : list->cmdOpen)->click();
    const QStringList said = complaints().mid(told);
    const QString holder = batchColumn(QStringLiteral("NI7"), QStringLiteral("INUSEBY"));
    bool missingTold = false;
    for (const QString& text : said)
        missingTold = missingTold || text.startsWith(QStringLiteral("Unable to locate"));
    EXPECT_TRUE(missingTold) << said.join(u'|').toStdString();
    if (!refused) {
        EXPECT_EQ(proxy.refused(), 0);
        EXPECT_EQ(holder, QStringLiteral("0")) << "let go";
        return;
    }
    EXPECT_GE(proxy.refused(), 1);
    EXPECT_EQ(holder, alice) << "the library did not let it go";
    bool toldIt = false;
    for (const QString& text : said)
        toldIt = toldIt ||
                 (text.contains(QStringLiteral("NI7")) && text.contains(batch_let_go_refused::kLibraryWords));
    EXPECT_TRUE(toldIt) << "ALICE holds a batch she could not open and nobody is told; said: "
                        << said.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Takes, RoadLetGoNoImage,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, bool, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "ViewQA" : "Open") +
                                    (std::get<2>(info.param) ? "Refused" : "Control") + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Views, RoadLetGoViewOnly,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "Refused" : "Control") + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace let_go_view_only

// Open of a batch whose row the library refuses to read once ALICE holds it: nothing is
// opened and the lock goes back. When the library refuses that let-go as well, ALICE holds
// a batch she never opened: she must be told that it is still held, with the library's words
// for the refused let-go. Two proxies in a row: the first refuses the read, the second the
// let-go. The control row refuses the read only.
namespace let_go_unread_record {
using namespace batch_list_road;

const QString kFreeWords = QStringLiteral("the lock table is full now");

class RoadLetGoUnreadRecord : public RoadBatchList,
                              public ::testing::WithParamInterface<std::tuple<RelayLibrary, bool>>
{
};

TEST_P(RoadLetGoUnreadRecord, ARefusedLetGoAfterAnUnreadRecordIsTold)
{
    const bool refused = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    ASSERT_TRUE(addBatch(SeedBatch{QStringLiteral("LK7"), 3, QStringLiteral("ALICE"), QStringLiteral("BOB"),
                                   QStringLiteral("CAROL"), QStringLiteral("N"), QString()}))
        << failure.toStdString();
    const QString image = batchImage(QStringLiteral("LK7"));
    QFile::remove(image);
    ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("lk7.tif"), {300, 320, 340}), image));
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
    HoldingProxy inner(library.relay->port());
    ASSERT_TRUE(inner.start());
    HoldingProxy outer(inner.port());
    ASSERT_TRUE(outer.start());
    QString error;
    ASSERT_TRUE(Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(outer.port()), &error))
        << error.toStdString();
    Processing_Form* list = startList();
    ASSERT_NE(list, nullptr) << failure.toStdString();
    ASSERT_TRUE(clickRow(*list, QStringLiteral("LK7")));
    const bool sqlServer = std::get<0>(GetParam()).dialect == RelayDialect::SqlServer;
    outer.refuse(DocsLibraryFixture::kLibrary.toUtf8() +
                     (sqlServer ? ":SELECT DOCSADM.SI_BATCH.CREATEDTIME,"
                                : ":SELECT TO_CHAR(DOCSADM.SI_BATCH.CREATED, 'HH24:MI:SS'),TO_CHAR"),
                 "ERROR the row cannot be read nowEOT__EOT", "NAME='LK7'");
    if (refused)
        inner.refuse(DocsLibraryFixture::kLibrary.toLatin1() + ':' + batch_let_go_refused::kFreeStatement,
                     "ERROR " + kFreeWords.toUtf8() + "EOT__EOT");
    const qsizetype told = complaints().size();
    list->cmdOpen->click();
    const QStringList said = complaints().mid(told);
    EXPECT_GE(outer.refused(), 1);
    EXPECT_TRUE(!Batch_Form::instance() || !Batch_Form::instance()->isVisible()) << "nothing opened";
    const QString holder = batchColumn(QStringLiteral("LK7"), QStringLiteral("INUSEBY"));
    if (!refused) {
        EXPECT_EQ(inner.refused(), 0);
        EXPECT_EQ(holder, QStringLiteral("0")) << "the lock went back";
        return;
    }
    EXPECT_GE(inner.refused(), 1);
    EXPECT_EQ(holder, alice) << "the library did not let it go";
    bool toldIt = false;
    for (const QString& text : said)
        toldIt = toldIt || (text.contains(QStringLiteral("LK7")) && text.contains(kFreeWords));
    EXPECT_TRUE(toldIt) << "ALICE holds a batch she never opened and is not told; said: "
                        << said.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Opens, RoadLetGoUnreadRecord,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "Refused" : "Control") + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace let_go_unread_record

// The batch list's Delete whose row delete the library refuses lets its own lock go; when
// that let-go is refused too, ALICE holds the batch she did not delete: she must be told it
// is still held, with the library's words for the refused let-go. Two proxies in a row: the
// first refuses the delete, the second the let-go. The control row refuses the delete only.
namespace let_go_delete_refused {
using namespace batch_list_road;

const QString kFreeWords = QStringLiteral("the lock table is full now");

class RoadLetGoDeleteRefused : public RoadBatchList,
                               public ::testing::WithParamInterface<std::tuple<RelayLibrary, bool>>
{
};

TEST_P(RoadLetGoDeleteRefused, ARefusedLetGoAfterARefusedDeleteIsTold)
{
    const bool refused = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    ASSERT_TRUE(addBatch(SeedBatch{QStringLiteral("DL7"), 3, QStringLiteral("ALICE"), QStringLiteral("BOB"),
                                   QStringLiteral("CAROL"), QStringLiteral("N"), QString()}))
        << failure.toStdString();
    const QString image = batchImage(QStringLiteral("DL7"));
    QFile::remove(image);
    ASSERT_TRUE(QFile::copy(tiffOfWidths(QStringLiteral("dl7.tif"), {300, 320, 340}), image));
    const QByteArray imageBefore = TempFolder::read(image);
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
    HoldingProxy inner(library.relay->port());
    ASSERT_TRUE(inner.start());
    HoldingProxy outer(inner.port());
    ASSERT_TRUE(outer.start());
    QString error;
    ASSERT_TRUE(Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(outer.port()), &error))
        << error.toStdString();
    Processing_Form* list = startList();
    ASSERT_NE(list, nullptr) << failure.toStdString();
    ASSERT_TRUE(clickRow(*list, QStringLiteral("DL7")));
    outer.refuse(DocsLibraryFixture::kLibrary.toLatin1() + ":DELETE FROM DOCSADM.SI_BATCH",
                 "ERROR " + batch_let_go_refused::kLibraryWords.toUtf8() + "EOT__EOT");
    if (refused)
        inner.refuse(DocsLibraryFixture::kLibrary.toLatin1() + ':' + batch_let_go_refused::kFreeStatement,
                     "ERROR " + kFreeWords.toUtf8() + "EOT__EOT");
    const qsizetype told = complaints().size();
    boxes.queueAnswer(MsgBoxResult::Yes);
    list->cmdDelete->click();
    const QStringList said = complaints().mid(told);
    EXPECT_GE(outer.refused(), 1);
    EXPECT_EQ(batchColumn(QStringLiteral("DL7"), QStringLiteral("COUNT(*)")), QStringLiteral("1"))
        << "not deleted";
    EXPECT_EQ(TempFolder::read(image), imageBefore);
    const QString holder = batchColumn(QStringLiteral("DL7"), QStringLiteral("INUSEBY"));
    if (!refused) {
        EXPECT_EQ(inner.refused(), 0);
        EXPECT_EQ(holder, QStringLiteral("0")) << "the lock went back";
        EXPECT_EQ(said.size(), 2) << said.join(u'|').toStdString();
        return;
    }
    EXPECT_GE(inner.refused(), 1);
    EXPECT_EQ(holder, alice) << "the library did not let it go";
    bool toldIt = false;
    for (const QString& text : said)
        toldIt = toldIt || (text.contains(QStringLiteral("DL7")) && text.contains(kFreeWords));
    bool toldNotDeleted = false;
    for (const QString& text : said)
        toldNotDeleted = toldNotDeleted || text.startsWith(QStringLiteral("The batch DL7 was not deleted"));
    EXPECT_TRUE(toldNotDeleted) << "the refused delete is not told either; said: "
                                << said.join(u'|').toStdString();
    EXPECT_TRUE(toldIt) << "ALICE holds the batch she did not delete and is not told; said: "
                        << said.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Deletes, RoadLetGoDeleteRefused,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "Refused" : "Control") + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace let_go_delete_refused

// View/QA of a batch whose every page reads as a separator sheet: the operator agrees to
// delete the rest of the batch, and its row goes as its holder's write. A delete the library
// refuses there leaves the row, held by ALICE (the close does not let it go): she must be
// told the batch and the library's words. The control row, without the refusal, shows the
// row gone.
#include "platform/imaging/ImageControl.h"
#include "support/TestPages.h"

namespace separator_batch_delete_refused {
using namespace batch_list_road;

class RoadSeparatorBatchDeleteRefused : public RoadBatchList,
                                        public ::testing::WithParamInterface<std::tuple<RelayLibrary, bool>>
{
};

TEST_P(RoadSeparatorBatchDeleteRefused, ARefusedDeleteOfASeparatorBatchIsTold)
{
    const bool refused = std::get<1>(GetParam());
    BATCH_LIST_PREPARE_ON("ALICE", std::get<0>(GetParam()));
    ASSERT_TRUE(addBatch(SeedBatch{QStringLiteral("SP7"), 2, QStringLiteral("BOB"), QStringLiteral("ALICE"),
                                   QStringLiteral("CAROL"), QStringLiteral("N"), QString()}))
        << failure.toStdString();
    const QString image = batchImage(QStringLiteral("SP7"));
    QFile::remove(image);
    ImageControl control;
    control.setSaveFileName(image);
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setTiffCompression(ImageControl::kTiffBilevel);
    for (int i = 0; i < 2; ++i) {
        QImage sheet = TestPages::canvas(600, 800);
        sheet.fill(Qt::black);
        control.assignImage(TestPages::page(sheet, 1));
        control.setAppendOnSave(i > 0);
        ASSERT_TRUE(control.save()) << control.lastError().toStdString();
    }
    const QString alice = QString::number(systemIds.at(QStringLiteral("ALICE")));
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(proxy.start());
    QString error;
    ASSERT_TRUE(Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy.port()), &error))
        << error.toStdString();
    Processing_Form* list = startList();
    ASSERT_NE(list, nullptr) << failure.toStdString();
    ASSERT_TRUE(clickRow(*list, QStringLiteral("SP7")));
    if (refused)
        proxy.refuse(DocsLibraryFixture::kLibrary.toLatin1() + ":DELETE FROM DOCSADM.SI_BATCH",
                     "ERROR " + batch_let_go_refused::kLibraryWords.toUtf8() + "EOT__EOT");
    const qsizetype told = complaints().size();
    boxes.queueAnswer(MsgBoxResult::Yes);
    list->cmdView->click();
    const QStringList said = complaints().mid(told);
    ASSERT_TRUE(boxes.prompts().contains(QStringLiteral(
        "All remaining pages appear to be separators.  Do you wish to delete the remainder of this batch?")))
        << boxes.prompts().join(u'|').toStdString();
    if (!refused) {
        EXPECT_EQ(proxy.refused(), 0);
        EXPECT_EQ(batchColumn(QStringLiteral("SP7"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
        EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
        return;
    }
    EXPECT_GE(proxy.refused(), 1);
    EXPECT_EQ(batchColumn(QStringLiteral("SP7"), QStringLiteral("COUNT(*)")), QStringLiteral("1"));
    EXPECT_EQ(batchColumn(QStringLiteral("SP7"), QStringLiteral("INUSEBY")), alice)
        << "held, and the close keeps it";
    bool toldIt = false;
    for (const QString& text : said)
        toldIt = toldIt ||
                 (text.contains(QStringLiteral("SP7")) && text.contains(batch_let_go_refused::kLibraryWords));
    EXPECT_TRUE(toldIt) << "the refused delete is not told; said: " << said.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Separators, RoadSeparatorBatchDeleteRefused,
                         ::testing::Combine(::testing::ValuesIn(mainRelayLibraries()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RelayLibrary, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "Refused" : "Control") + "On" +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace separator_batch_delete_refused
