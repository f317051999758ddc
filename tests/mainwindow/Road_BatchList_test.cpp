// The batch list window as the operator uses it after a real "-BATCH" start on a library
// (the SQL relay stand-in over SQLite in the SQL Server dialect unless a case names another):
// the seeded batches listed, the twelve filters, sorting by the header, the question when
// the filter changed without a query, the button rules by role, and the commands Delete,
// Unlock, Email and the minute refresh, each checked in the library and the batch folder.

#include "audit/admin/Batch_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/UserTable_Class.h"
#include "forms/Form_Code.h"
#include "mainwindow/BatchListRoadTest.h"
#include "platform/system/Shell.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include "foundation/SettingsStore_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

// A named namespace: the test program compiles several files as one.
namespace road_batch_list {
using namespace batch_list_road;

TEST_F(RoadBatchList, TheStartShowsTheLibrarysBatchesForAnAdministrator)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches);
    BATCH_LIST_START(list);

    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Velmora - Batch Processing"));
    EXPECT_EQ(names(*list), (QStringList{"ALPHA", "ALPINE", "BRAVO", "CHARLIE", "DELTA"}));
    QStringList headers;
    for (int c = 0; c < list->grdBatch->columnCount(); ++c)
        headers << list->grdBatch->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"Name", "Pages", "Date", "Time", "Scanned By", "QA User", "Profile User",
                                    "In Use By", "QA'd", "Message"}));
    // The row of ALPINE as the library holds it: full names, the holder, the flag.
    const int alpine = 1;
    QStringList cells;
    for (int c = 0; c < 10; ++c)
        cells << list->grdBatch->item(alpine, c)->text();
    EXPECT_EQ(cells.mid(0, 2), (QStringList{"ALPINE", "12"}));
    EXPECT_EQ(cells.mid(4),
              (QStringList{"Bob Baker", "Bob Baker", "Bob Baker", "Bob Baker", "N", "About ALPINE"}));
    EXPECT_EQ(cells[2], QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(list->grdBatch->item(alpine, 1)->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(list->grdBatch->item(alpine, 0)->textAlignment() & Qt::AlignLeft);
    // Column widths from the user settings (twips).
    EXPECT_EQ(list->grdBatch->columnWidth(9), Form_Code::TwipsToPixels(5000));
    EXPECT_EQ(list->grdBatch->columnWidth(1), Form_Code::TwipsToPixels(550));

    EXPECT_EQ(list->lblAvailable->text(), QStringLiteral("All available batches"));
    EXPECT_EQ(list->lblStatus->text(), QStringLiteral("... Completed Search ..."));
    EXPECT_EQ(list->cboType->count(), 12);
    EXPECT_TRUE(list->mnuReports->menuAction()->isVisible());
    EXPECT_TRUE(list->mnuAdmin->menuAction()->isVisible());
    EXPECT_TRUE(list->cboAdvQryUser->isHidden());
    EXPECT_TRUE(list->txtQryName->isHidden());
    // Nothing highlighted: only Create, Query and Exit.
    EXPECT_EQ(list->HighlightedRow(), -1);
    EXPECT_EQ(buttons(*list), (Buttons{false, false, false, false, false, false}));
    EXPECT_TRUE(list->cmdCreate->isEnabled());
    EXPECT_TRUE(list->cmdQuery->isEnabled());
    EXPECT_TRUE(list->cmdExit->isEnabled());
    // The main window is loaded behind the list and not shown.
    ASSERT_NE(Main_Form::instance(), nullptr);
    EXPECT_FALSE(Main_Form::instance()->isVisible());
}

TEST_F(RoadBatchList, AnEmptyLibraryShowsNoRowAndAClickOnTheGridDoesNothing)
{
    BATCH_LIST_PREPARE("ALICE");
    BATCH_LIST_START(list);
    EXPECT_TRUE(list->ListIsEmpty());
    EXPECT_EQ(list->lblStatus->text(), QStringLiteral("... Completed Search ..."));
    EXPECT_FALSE(list->mnuReports->menuAction()->isVisible()) << "reports are for administrators";
    EXPECT_EQ(list->cboType->count(), 6);
    QTest::mouseClick(list->grdBatch->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    clickHeader(*list, 1);
    EXPECT_EQ(buttons(*list), (Buttons{false, false, false, false, false, false}));
    EXPECT_TRUE(list->cmdCreate->isEnabled());
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// A row the relay cannot bring back (a message holding "||", written before values were
// checked) leaves the list empty: the list says it could not be read, not "Completed
// Search". Once the row is mended Query lists every batch again.
TEST_F(RoadBatchList, AListThatCouldNotBeReadSaysSo)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches);
    ASSERT_TRUE(library.seed.run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET MESSAGE='a||b' WHERE NAME='BRAVO'")))
        << library.seed.failure().toStdString();
    BATCH_LIST_START(list);
    EXPECT_TRUE(list->ListIsEmpty());
    EXPECT_EQ(list->lblStatus->text(),
              QStringLiteral("... The batch list could not be read from the library (see the error log) ..."));

    ASSERT_TRUE(library.seed.run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET MESSAGE='mended' WHERE NAME='BRAVO'")))
        << library.seed.failure().toStdString();
    list->cmdQuery->click();
    EXPECT_EQ(names(*list), (QStringList{"ALPHA", "ALPINE", "BRAVO", "CHARLIE", "DELTA"}));
    EXPECT_EQ(list->lblStatus->text(), QStringLiteral("... Completed Search ..."));
}

// Which batches each filter lists for the administrator ADA; filters 6 to 9 with Bob Baker
// chosen in the user box, filter 5 with "al" typed into the name box.
TEST_F(RoadBatchList, EachOfTheTwelveFiltersListsItsBatches)
{
    BATCH_LIST_PREPARE("ADA");
    QList<SeedBatch> batches = kBatches;
    // ADA's own: scanned, QA'd and profiled by her.
    batches << SeedBatch{"ECHO", 2, "ADA", "ADA", "CAROL", "N", ""}
            << SeedBatch{"FOXTROT", 4, "BOB", "BOB", "ADA", "Y", ""};
    BATCH_LIST_SEED(batches);
    BATCH_LIST_START(list);

    struct Case
    {
        int filter;
        QStringList expected;
        QString caption;
    };
    const Case cases[] = {
        {0, {"ALPHA", "ALPINE", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT"}, "All available batches"},
        {1, {"ECHO", "FOXTROT"}, "Batches actioned to Ada Admin"},
        {2, {"ECHO"}, "Batches scanned by Ada Admin"},
        {3, {"ECHO"}, "Batches actioned to Ada Admin for QA Checking"},
        {4, {"FOXTROT"}, "Batches actioned to Ada Admin for Profiling"},
        {5, {"ALPHA", "ALPINE"}, "All Batches that start with...'AL'"},
        {6, {"ALPHA", "ALPINE", "DELTA", "FOXTROT"}, "Batches actioned to...'Bob Baker'"},
        {7, {"ALPINE", "BRAVO", "CHARLIE", "FOXTROT"}, "Batches scanned by...'Bob Baker'"},
        {8, {"ALPHA", "ALPINE"}, "Batches actioned for QA Checking to...'Bob Baker'"},
        {9, {"DELTA"}, "Batches actioned for Profiling to...'Bob Baker'"},
        {10, {"ALPHA", "ALPINE", "BRAVO", "ECHO"}, "All Batches awaiting QA Checking ..."},
        {11, {"CHARLIE", "DELTA", "FOXTROT"}, "All Batches awaiting Profiling ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        chooseFilter(*list, c.filter);
        // A letter typed into the filter box leaves its entry.
        QTest::keyClick(list->cboType, Qt::Key_B);
        EXPECT_EQ(list->cboType->currentIndex(), c.filter);
        if (c.filter == 5) {
            EXPECT_FALSE(list->txtQryName->isHidden());
            EXPECT_TRUE(list->txtQryName->text().isEmpty());
            QTest::keyClicks(list->txtQryName, QStringLiteral("al")); // typed letters become upper case
            EXPECT_EQ(list->txtQryName->text(), QStringLiteral("AL"));
        }
        if (c.filter >= 6 && c.filter <= 9) {
            EXPECT_FALSE(list->cboAdvQryUser->isHidden());
            ASSERT_NO_FATAL_FAILURE(chooseUser(*list, QStringLiteral("Bob Baker")));
        }
        list->cmdQuery->click();
        EXPECT_EQ(names(*list), c.expected);
        EXPECT_EQ(list->lblAvailable->text(), c.caption);
        EXPECT_TRUE(list->isEnabled());
    }
}

TEST_F(RoadBatchList, TheUserBoxListsScanOrProfileUsersThenTheAdministrators)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_START(list);
    const auto entries = [&list] {
        QStringList out;
        for (int i = 0; i < list->cboAdvQryUser->count(); ++i)
            out << list->cboAdvQryUser->itemText(i);
        return out;
    };
    chooseFilter(*list, 7);
    EXPECT_EQ(entries(), (QStringList{"Alice Archer", "Bob Baker", "Dan O'Brien", "Ada Admin"}));
    EXPECT_EQ(list->cboAdvQryUser->currentIndex(), 0);
    chooseFilter(*list, 9);
    EXPECT_EQ(entries(), (QStringList{"Alice Archer", "Bob Baker", "Carol Cole", "Ada Admin"}));
    chooseFilter(*list, 10);
    EXPECT_TRUE(list->cboAdvQryUser->isHidden());
    EXPECT_TRUE(list->txtQryName->isHidden());
}

TEST_F(RoadBatchList, AHeaderClickedThreeTimesSortsUpDownUp)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches);
    BATCH_LIST_START(list);
    const QStringList up{"1", "3", "7", "12", "20"};
    const QStringList down{"20", "12", "7", "3", "1"};
    clickHeader(*list, 1);
    EXPECT_EQ(column(*list, 1), up);
    clickHeader(*list, 1);
    EXPECT_EQ(column(*list, 1), down);
    clickHeader(*list, 1);
    EXPECT_EQ(column(*list, 1), up);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(RoadBatchList, TheHighlightedBatchStaysHighlightedThroughARefresh)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches);
    BATCH_LIST_START(list);
    ASSERT_TRUE(clickRow(*list, QStringLiteral("CHARLIE")));
    clickHeader(*list, 1); // pages: CHARLIE moves from the fourth row to the third
    ASSERT_EQ(list->HighlightedRow(), 2);
    EXPECT_EQ(list->grdBatch->item(2, 0)->text(), QStringLiteral("CHARLIE"));
    EXPECT_EQ(list->grdBatch->selectedItems().size(), 10) << "the whole row";
    EXPECT_TRUE(list->cmdEmail->isEnabled());
}

TEST_F(RoadBatchList, AHeaderClickAfterAChangedFilterAsksForNewResults)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches);
    BATCH_LIST_START(list);
    const QString question =
        QStringLiteral("Your current search results are not based upon your selected criteria.\r\n\r\n"
                       "Do you wish to get new Results?  (Otherwise the existing results will be sorted)");

    // No: the list on show is sorted and the filter box goes back to it.
    chooseFilter(*list, 11);
    boxes.queueAnswer(MsgBoxResult::No);
    clickHeader(*list, 1);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests().last().prompt, question);
    EXPECT_EQ(boxes.requests().last().title, QStringLiteral("Get New Results?"));
    EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Question + MsgBoxStyle::YesNo);
    EXPECT_EQ(list->cboType->currentIndex(), 0);
    EXPECT_EQ(column(*list, 1), (QStringList{"1", "3", "7", "12", "20"}));

    // Yes: the new filter's batches, sorted.
    chooseFilter(*list, 11);
    boxes.queueAnswer(MsgBoxResult::Yes);
    clickHeader(*list, 1);
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(list->cboType->currentIndex(), 11);
    EXPECT_EQ(names(*list), (QStringList{"DELTA", "CHARLIE"})) << "pages descending: the second click";
    EXPECT_EQ(list->lblAvailable->text(), QStringLiteral("All Batches awaiting Profiling ..."));

    // The same criteria: no question.
    clickHeader(*list, 1);
    EXPECT_EQ(boxes.requests().size(), 2);
}

// The button rules through the real window, by role: each row clicked, the batch buttons read.
struct RoleCase
{
    const char* name;
    const char* me;
    // Per batch of kRoleBatches: open, view, profile, delete, unlock, email.
    std::vector<std::array<bool, 6>> expected;
};

// MINE: scanned and QA'd by ALICE, not QA'd. DONE: QA'd, profile user ALICE. HELD: held by
// ALICE. OTHERS: held by BOB. ODD: flag neither Y nor N, scanned by ALICE.
const QList<SeedBatch> kRoleBatches = {
    {"DONE", 2, "BOB", "BOB", "ALICE", "Y", ""},     {"HELD", 3, "ALICE", "ALICE", "ALICE", "N", "ALICE"},
    {"MINE", 4, "ALICE", "ALICE", "CAROL", "N", ""}, {"ODD", 5, "ALICE", "ALICE", "ALICE", "?", ""},
    {"OTHERS", 6, "BOB", "BOB", "BOB", "N", "BOB"},
};

class RoadBatchListRoles : public RoadBatchList, public ::testing::WithParamInterface<RoleCase>
{
};

TEST_P(RoadBatchListRoles, TheBatchButtonsFollowTheRoleAndTheRow)
{
    const RoleCase& c = GetParam();
    BATCH_LIST_PREPARE(c.me);
    BATCH_LIST_SEED(kRoleBatches);
    BATCH_LIST_START(list);
    // Every user's batches listed ("Show All Users Batches"), not only the user's own.
    RequireUserSettings().setShowAllUsersBatches(true);
    list->cmdQuery->click();
    ASSERT_EQ(names(*list), (QStringList{"DONE", "HELD", "MINE", "ODD", "OTHERS"}));
    for (int i = 0; i < kRoleBatches.size(); ++i) {
        SCOPED_TRACE(kRoleBatches[i].name.toStdString());
        ASSERT_TRUE(clickRow(*list, kRoleBatches[i].name));
        const std::array<bool, 6>& e = c.expected[i];
        EXPECT_EQ(buttons(*list), (Buttons{e[0], e[1], e[2], e[3], e[4], e[5]}));
    }
}

constexpr bool o = false;
constexpr bool X = true;
INSTANTIATE_TEST_SUITE_P(
    Roles, RoadBatchListRoles,
    ::testing::Values(
        // An administrator: Open, View/QA and Delete on every free batch, Unlock on any held one.
        RoleCase{"Administrator",
                 "ADA",
                 {{X, X, o, X, o, X},
                  {o, o, o, o, X, X},
                  {X, X, o, X, o, X},
                  {X, X, o, X, o, X},
                  {o, o, o, o, X, X}}},
        // ALICE scans and profiles: her own batches, Profile of the QA'd one actioned to her,
        // Unlock of the one she holds only.
        RoleCase{"ScanAndProfileUserHoldingABatch",
                 "ALICE",
                 {{o, o, X, o, o, X},
                  {o, o, o, o, X, X},
                  {X, X, o, X, o, X},
                  {X, X, o, X, o, X},
                  {o, o, o, o, o, X}}},
        // BOB scans and profiles, holds OTHERS: nothing of ALICE's but the mail.
        RoleCase{"AnotherUser",
                 "BOB",
                 {{o, o, o, o, o, X},
                  {o, o, o, o, o, X},
                  {o, o, o, o, o, X},
                  {o, o, o, o, o, X},
                  {o, o, o, o, X, X}}},
        // CAROL only profiles: MINE goes to her for profiling but is not QA'd yet.
        RoleCase{"ProfileUser",
                 "CAROL",
                 {{o, o, o, o, o, X},
                  {o, o, o, o, o, X},
                  {o, o, o, o, o, X},
                  {o, o, o, o, o, X},
                  {o, o, o, o, o, X}}},
        // DAN only scans and is named nowhere.
        RoleCase{"ScanUserOfNoBatch",
                 "DAN",
                 {{o, o, o, o, o, X},
                  {o, o, o, o, o, X},
                  {o, o, o, o, o, X},
                  {o, o, o, o, o, X},
                  {o, o, o, o, o, X}}}),
    [](const ::testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

TEST_F(RoadBatchList, CreateOpensTheBatchDetailsWindowForANewBatch)
{
    BATCH_LIST_PREPARE("ALICE");
    BATCH_LIST_SEED(kRoleBatches);
    BATCH_LIST_START(list);
    ASSERT_TRUE(list->cmdCreate->isEnabled());
    list->cmdCreate->click();
    Batch_Form* details = Batch_Form::instance();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(details->batchName().isEmpty());
    EXPECT_FALSE(list->isEnabled()) << "the list waits for the batch details window";
    EXPECT_FALSE(Main_Form::instance()->isVisible());
}

TEST_F(RoadBatchList, OpenLocksTheBatchAndOpensItInTheBatchDetailsWindow)
{
    BATCH_LIST_PREPARE("ALICE");
    BATCH_LIST_SEED(kRoleBatches);
    BATCH_LIST_START(list);
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    ASSERT_TRUE(list->cmdOpen->isEnabled());
    list->cmdOpen->click();

    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='MINE'")),
              QString::number(systemIds.at(QStringLiteral("ALICE"))));
    Batch_Form* details = Batch_Form::instance();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->batchName(), QStringLiteral("MINE"));
    EXPECT_FALSE(details->mbAlreadyQAd);
    EXPECT_FALSE(list->isEnabled());
    // The main window holds the batch's pages, out of sight.
    Main_Form* main = Main_Form::instance();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(main->doc.mbProcessingDisabled);
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{304}));
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
}

// View/QA and Profile show the batch in the main window; only a batch opened for QA or
// profiling is locked.
struct ShowCase
{
    const char* name;
    const char* me;
    const char* batch;
    QPushButton* Processing_Form::*button; // null: a double click on the row
    bool locked, qa, profile, viewing;
};

class RoadBatchListShows : public RoadBatchList, public ::testing::WithParamInterface<ShowCase>
{
};

TEST_P(RoadBatchListShows, TheMainWindowShowsTheBatchAsTheCommandOpensIt)
{
    const ShowCase& c = GetParam();
    BATCH_LIST_PREPARE(c.me);
    BATCH_LIST_SEED(kRoleBatches);
    BATCH_LIST_START(list);
    RequireUserSettings().setShowAllUsersBatches(true);
    list->cmdQuery->click();
    const QString batch = QString::fromLatin1(c.batch);
    ASSERT_TRUE(clickRow(*list, batch));
    if (c.button) {
        QPushButton* button = list->*c.button;
        ASSERT_TRUE(button->isEnabled());
        button->click();
    } else {
        QTableWidget* grid = list->grdBatch;
        const QRect cell = grid->visualItemRect(grid->item(list->HighlightedRow(), 0));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    const QString holder =
        libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='") + batch + u'\'');
    EXPECT_EQ(holder,
              c.locked ? QString::number(systemIds.at(QString::fromLatin1(c.me))) : QStringLiteral("0"));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->doc.mbQA, c.qa);
    EXPECT_EQ(main->doc.mbProfile, c.profile);
    EXPECT_EQ(main->doc.mbViewing, c.viewing);
    EXPECT_TRUE(main->doc.mbProcessingDisabled);
    if (c.locked) {
        EXPECT_EQ(main->doc.mcBatchName, batch);
    }
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()).size(), 1);
    EXPECT_FALSE(list->isEnabled()) << "the list waits for the main window";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RoadBatchListShows,
    ::testing::Values(
        // ALICE is MINE's QA user: opened for QA, locked.
        ShowCase{"ViewForQA", "ALICE", "MINE", &Processing_Form::cmdView, true, true, false, false},
        // The administrator views a batch she does not check: not locked.
        ShowCase{"ViewOnly", "ADA", "MINE", &Processing_Form::cmdView, false, false, false, true},
        // The flag is neither Y nor N: only viewed, whoever checks it.
        ShowCase{"ViewOfAnOddFlag", "ALICE", "ODD", &Processing_Form::cmdView, false, false, false, true},
        // A double click on a row runs View/QA.
        ShowCase{"DoubleClickViews", "ADA", "DONE", nullptr, false, false, false, true},
        // ALICE profiles DONE: locked, opened for profiling.
        ShowCase{"Profile", "ALICE", "DONE", &Processing_Form::cmdProfile, true, false, true, false}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

// The session ends (a logout, a kill) while the operator works on a batch the list locked
// for her: nothing is asked, the batch is given back and the program ends. Main_Form's
// EndSession is what the signal runs once the program is between commands.
struct SessionEndCase
{
    const char* name;
    const char* batch;
    QPushButton* Processing_Form::*button;
};

class RoadBatchListSessionEnd : public RoadBatchList, public ::testing::WithParamInterface<SessionEndCase>
{
};

TEST_P(RoadBatchListSessionEnd, TheBatchIsGivenBackAndTheProgramEnds)
{
    const SessionEndCase& c = GetParam();
    BATCH_LIST_PREPARE("ALICE");
    BATCH_LIST_SEED(kRoleBatches);
    BATCH_LIST_START(list);
    RequireUserSettings().setShowAllUsersBatches(true);
    list->cmdQuery->click();
    const QString batch = QString::fromLatin1(c.batch);
    const auto holder = [&] {
        return libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='") + batch +
                            u'\'');
    };
    ASSERT_TRUE(clickRow(*list, batch));
    (list->*c.button)->click();
    ASSERT_EQ(holder(), QString::number(systemIds.at(QStringLiteral("ALICE"))))
        << boxes.prompts().join(u'|').toStdString();
    // An unsaved change in the batch details window would be asked about at a close.
    if (Batch_Form* details = Batch_Form::instance()) {
        QTest::keyClicks(details->txtMessage, QStringLiteral(" again"));
        ASSERT_TRUE(details->cmdSaveUpdate->isEnabled());
    }
    const qsizetype asked = boxes.requests().size();

    Main_Form::instance()->EndSession();
    EXPECT_TRUE(Globals_Code::ProcessEnded());
    // The ended program holds no connection: another workstation finds the batch free.
    EXPECT_EQ(lockFromAnotherWorkstation(batch, QStringLiteral("BOB")), QStringLiteral("held"));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Batch_Form::instance(), nullptr);
    EXPECT_EQ(boxes.requests().size(), asked) << boxes.prompts().join(u'|').toStdString();
}

// The batch list's close box while the batch is open in another window: that window
// closes as its own close closes it (the unsaved change asked about, answered No) and
// gives the batch back before the program ends.
TEST_P(RoadBatchListSessionEnd, TheListsCloseBoxGivesTheBatchBackFirst)
{
    const SessionEndCase& c = GetParam();
    BATCH_LIST_PREPARE("ALICE");
    BATCH_LIST_SEED(kRoleBatches);
    BATCH_LIST_START(list);
    RequireUserSettings().setShowAllUsersBatches(true);
    list->cmdQuery->click();
    const QString batch = QString::fromLatin1(c.batch);
    ASSERT_TRUE(clickRow(*list, batch));
    (list->*c.button)->click();
    ASSERT_EQ(lockFromAnotherWorkstation(batch, QStringLiteral("BOB")), QStringLiteral("refused"))
        << boxes.prompts().join(u'|').toStdString();
    if (Batch_Form* details = Batch_Form::instance()) {
        QTest::keyClicks(details->txtMessage, QStringLiteral(" again"));
        boxes.queueAnswer(MsgBoxResult::No);
    }

    list->close();
    EXPECT_TRUE(Globals_Code::ProcessEnded());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Batch_Form::instance(), nullptr);
    EXPECT_FALSE(Main_Form::instance()->isVisible());
    EXPECT_EQ(lockFromAnotherWorkstation(batch, QStringLiteral("BOB")), QStringLiteral("held"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RoadBatchListSessionEnd,
    ::testing::Values(SessionEndCase{"OpenedForQA", "MINE", &Processing_Form::cmdView},
                      SessionEndCase{"OpenedForProfiling", "DONE", &Processing_Form::cmdProfile},
                      SessionEndCase{"OpenedInTheBatchDetailsWindow", "MINE", &Processing_Form::cmdOpen}),
    [](const ::testing::TestParamInfo<SessionEndCase>& info) { return std::string(info.param.name); });

TEST_F(RoadBatchList, ABatchWithoutItsImageIsReportedAndNothingIsLocked)
{
    BATCH_LIST_PREPARE("ALICE");
    BATCH_LIST_SEED(kRoleBatches);
    BATCH_LIST_START(list);
    const QString image = batchImage(QStringLiteral("MINE"));
    ASSERT_TRUE(QFile::remove(image));
    ASSERT_TRUE(clickRow(*list, QStringLiteral("MINE")));
    list->cmdOpen->click();
    EXPECT_EQ(complaints(), QStringList{QStringLiteral("Unable to locate ") + image});
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='MINE'")),
              QStringLiteral("0"));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(!Batch_Form::instance() || !Batch_Form::instance()->isVisible());
}

TEST_F(RoadBatchList, DeleteCopiesTheImageToTheDeletedFolderThenRemovesBatchAndImage)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches);
    BATCH_LIST_START(list);
    const QString image = batchImage(QStringLiteral("BRAVO"));
    const QByteArray pages = TempFolder::read(image);
    ASSERT_FALSE(pages.isEmpty());

    // No keeps everything.
    ASSERT_TRUE(clickRow(*list, QStringLiteral("BRAVO")));
    boxes.queueAnswer(MsgBoxResult::No);
    list->cmdDelete->click();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests().last().prompt,
              QStringLiteral("You are about to delete batch:  BRAVO\r\n\r\nAre you sure?"));
    EXPECT_EQ(boxes.requests().last().style,
              MsgBoxStyle::YesNo + MsgBoxStyle::Exclamation + MsgBoxStyle::DefaultButton2);
    EXPECT_TRUE(QFileInfo::exists(image));
    EXPECT_EQ(names(*list).size(), 5);

    boxes.queueAnswer(MsgBoxResult::Yes);
    list->cmdDelete->click();
    const QString deleted =
        QDir(RequireUserSettings().DeleteDirectory()).filePath(QStringLiteral("BRAVO.tif"));
    EXPECT_EQ(TempFolder::read(deleted), pages);
    EXPECT_FALSE(QFileInfo::exists(image));
    EXPECT_EQ(names(*list), (QStringList{"ALPHA", "ALPINE", "CHARLIE", "DELTA"}));
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_BATCH WHERE NAME='BRAVO'")),
              QStringLiteral("0"));
    EXPECT_FALSE(boxes.prompts().join(u'|').contains(QStringLiteral("Unable")))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(list->isEnabled());
}

// A batch name from the shared table that would leave the batch folder ("../NAME", written
// by any workstation) never names a file outside it: View says the name cannot be used and
// Delete removes the row but no file outside the folder.
TEST_F(RoadBatchList, ABatchNameThatWouldLeaveTheBatchFolderTouchesNoFileOutsideIt)
{
    BATCH_LIST_PREPARE("ADA");
    // Listed names read in capitals: the name is made of capitals and digits only.
    const QString outsideName = QStringLiteral("ESCAPE%1").arg(QCoreApplication::applicationPid());
    const QString name = QStringLiteral("../") + outsideName;
    BATCH_LIST_SEED((QList<SeedBatch>{{name, 2, "BOB", "ALICE", "CAROL", "N", ""}}));
    // The seed put the image where the name points: beside the batch folder.
    const QString outside = QFileInfo(batchFolder.path()).dir().filePath(outsideName + QStringLiteral(".tif"));
    ASSERT_TRUE(QFileInfo::exists(outside));
    const QByteArray kept = TempFolder::read(outside);
    struct Cleanup
    {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup{outside};
    BATCH_LIST_START(list);

    ASSERT_TRUE(clickRow(*list, name));
    list->cmdView->click();
    ASSERT_FALSE(boxes.prompts().isEmpty());
    EXPECT_TRUE(boxes.prompts().last().startsWith(QStringLiteral("The batch name \"") + name +
                                                  QStringLiteral("\" cannot name the batch's image")))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(workingFile())) << "nothing was fetched from outside the folder";

    ASSERT_TRUE(clickRow(*list, name));
    boxes.queueAnswer(MsgBoxResult::Yes);
    list->cmdDelete->click();
    EXPECT_EQ(TempFolder::read(outside), kept) << "the file outside the batch folder is untouched";
    const QString deletedCopy =
        QDir(RequireUserSettings().DeleteDirectory()).filePath(outsideName + QStringLiteral(".tif"));
    EXPECT_FALSE(QFileInfo::exists(deletedCopy));
    EXPECT_TRUE(list->isEnabled());
}

// Profile on a batch whose image is missing says so and lets the batch go again: it is not
// left held by this workstation.
TEST_F(RoadBatchList, ProfileOnABatchWhoseImageIsMissingLetsTheBatchGo)
{
    BATCH_LIST_PREPARE("ALICE"); // CHARLIE's profile user
    BATCH_LIST_SEED(kBatches);
    BATCH_LIST_START(list);
    ASSERT_TRUE(QFile::remove(batchImage(QStringLiteral("CHARLIE"))));

    ASSERT_TRUE(clickRow(*list, QStringLiteral("CHARLIE")));
    ASSERT_TRUE(list->cmdProfile->isEnabled());
    list->cmdProfile->click();
    ASSERT_FALSE(boxes.prompts().isEmpty());
    EXPECT_EQ(boxes.prompts().last(), QStringLiteral("Unable to locate ") + batchImage(QStringLiteral("CHARLIE")));
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='CHARLIE'")),
              QStringLiteral("0"));
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(RoadBatchList, DeleteWhoseCopyCannotBeWrittenKeepsTheImage)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches);
    BATCH_LIST_START(list);
    const QString image = batchImage(QStringLiteral("BRAVO"));
    const QByteArray pages = TempFolder::read(image);
    ASSERT_FALSE(pages.isEmpty());
    // A folder stands where the copy would go: the copy cannot be written.
    const QString target =
        QDir(RequireUserSettings().DeleteDirectory()).filePath(QStringLiteral("BRAVO.tif"));
    ASSERT_TRUE(QDir().mkpath(target));

    ASSERT_TRUE(clickRow(*list, QStringLiteral("BRAVO")));
    boxes.queueAnswer(MsgBoxResult::Yes);
    list->cmdDelete->click();
    ASSERT_EQ(boxes.requests().size(), 2) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(boxes.requests().last().prompt,
              QStringLiteral("Unable to copy:  ") + image + QStringLiteral("\r\n\r\nto ") + target);
    EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Critical);
    EXPECT_EQ(TempFolder::read(image), pages) << "the batch's pages exist nowhere else";
    EXPECT_EQ(names(*list), (QStringList{"ALPHA", "ALPINE", "CHARLIE", "DELTA"}));
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(RoadBatchList, DeleteWithTheDeletedImagesInTheBatchFolderCopiesNothing)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches);
    BATCH_LIST_START(list);
    RequireUserSettings().setDeleteDirectory(batchFolder.path());
    ASSERT_TRUE(clickRow(*list, QStringLiteral("DELTA")));
    boxes.queueAnswer(MsgBoxResult::Yes);
    list->cmdDelete->click();
    EXPECT_FALSE(QFileInfo::exists(batchImage(QStringLiteral("DELTA"))));
    EXPECT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(names(*list), (QStringList{"ALPHA", "ALPINE", "BRAVO", "CHARLIE"}));
}

// Unlock by the user who holds the batch and by an administrator: the library's lock goes,
// the row shows nobody, and the batch audit has the "unlocked" row.
class RoadBatchListUnlock : public RoadBatchList, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RoadBatchListUnlock, ReleasesTheBatchAndAuditsIt)
{
    BATCH_LIST_PREPARE(GetParam());
    BATCH_LIST_SEED(kRoleBatches);
    BATCH_LIST_START(list);
    RequireUserSettings().setShowAllUsersBatches(true);
    list->cmdQuery->click();
    ASSERT_TRUE(clickRow(*list, QStringLiteral("HELD")));
    ASSERT_TRUE(list->cmdUnlock->isEnabled());
    const QString heldBy =
        libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='HELD'"));
    if (QString::fromLatin1(GetParam()) != QLatin1String("ADA")) {
        // ALICE holds HELD under her login at the other workstation: she is asked first,
        // naming it, and No leaves the lock there.
        boxes.queueAnswer(MsgBoxResult::No);
        const qsizetype before = boxes.requests().size();
        list->cmdUnlock->click();
        ASSERT_EQ(boxes.requests().size(), before + 1) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(
            boxes.requests().last().prompt,
            QStringLiteral("This batch is in use under your login at the workstation ") + kOtherWorkstation +
                QStringLiteral(".  Unlocking it lets that workstation's work on it be lost.\r\n\r\nUnlock "
                               "it anyway?"));
        EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='HELD'")),
                  heldBy);
        EXPECT_TRUE(list->cmdUnlock->isEnabled());
        EXPECT_TRUE(list->isEnabled());
        boxes.queueAnswer(MsgBoxResult::Yes);
    }
    list->cmdUnlock->click();

    EXPECT_EQ(libraryValue(QStringLiteral("SELECT INUSEBY FROM DOCSADM.SI_BATCH WHERE NAME='HELD'")),
              QStringLiteral("0"));
    EXPECT_EQ(list->grdBatch->item(list->HighlightedRow(), 7)->text(), QString());
    EXPECT_EQ(libraryValue(QStringLiteral("SELECT ACTION FROM DOCSADM.SI_AUDIT WHERE BATCH_ID='HELD'")),
              QStringLiteral("7"));
    // The row is free now: Unlock goes, Open comes for the scan user and the administrator.
    EXPECT_FALSE(list->cmdUnlock->isEnabled());
    EXPECT_TRUE(list->cmdOpen->isEnabled());
    EXPECT_TRUE(list->isEnabled());

    // The batch another user holds cannot be unlocked by ALICE.
    ASSERT_TRUE(clickRow(*list, QStringLiteral("OTHERS")));
    EXPECT_EQ(list->cmdUnlock->isEnabled(), QString::fromLatin1(GetParam()) == QLatin1String("ADA"));
}

INSTANTIATE_TEST_SUITE_P(Users, RoadBatchListUnlock, ::testing::Values("ALICE", "ADA"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "ADA" ? std::string("Administrator")
                                                                     : std::string("InUseUser");
                         });

TEST_F(RoadBatchList, EmailOpensAMailLinkToTheUserTheBatchWaitsFor)
{
    BATCH_LIST_PREPARE("ALICE");
    // DAN's full name holds a quote; a batch name holds "&", "#" and a blank.
    ASSERT_TRUE(library.seed.run(
        QStringLiteral("UPDATE DOCSADM.PEOPLE SET EMAIL_ADDRESS='dan@example.org' WHERE USER_ID='DAN'")))
        << library.seed.failure().toStdString();
    ASSERT_TRUE(library.seed.run(
        QStringLiteral("UPDATE DOCSADM.PEOPLE SET EMAIL_ADDRESS='carol@example.org' WHERE USER_ID='CAROL'")))
        << library.seed.failure().toStdString();
    const QList<SeedBatch> batches = {
        {"R&D #7 X", 2, "ALICE", "DAN", "CAROL", "N", ""},
        {"SIGNED", 2, "ALICE", "DAN", "CAROL", "Y", ""},
        {"UNSURE", 2, "ALICE", "DAN", "CAROL", "?", ""},
    };
    BATCH_LIST_SEED(batches);
    BATCH_LIST_START(list);
    QList<Shell::Request> opened;
    Shell::Testing::setHook([&opened](const Shell::Request& r) {
        opened << r;
        return true;
    });

    struct Case
    {
        QString batch, address;
    };
    const Case cases[] = {{"R&D #7 X", "dan@example.org"}, {"SIGNED", "carol@example.org"}, {"UNSURE", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch.toStdString());
        ASSERT_TRUE(clickRow(*list, c.batch));
        ASSERT_TRUE(list->cmdEmail->isEnabled());
        list->cmdEmail->click();
        ASSERT_FALSE(opened.isEmpty());
        const Shell::Request r = opened.takeLast();
        EXPECT_EQ(r.verb, QStringLiteral("open"));
        const QUrl link(r.target);
        ASSERT_TRUE(link.isValid()) << r.target.toStdString() << " " << link.errorString().toStdString();
        EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(link.path(QUrl::FullyDecoded), c.address);
        EXPECT_FALSE(link.hasFragment()) << r.target.toStdString();
        const QUrlQuery query(link);
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1) << r.target.toStdString();
        EXPECT_EQ(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
                  QStringLiteral("Please action Velmora batch ") + c.batch + QStringLiteral(" immediately"));
        EXPECT_TRUE(list->isEnabled());
    }
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
}

TEST_F(RoadBatchList, TheMinuteTimerRefreshesOnceTheCountIsDown)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches.mid(0, 2));
    BATCH_LIST_START(list);
    RequireUserSettings().setRefreshRate(2);
    EXPECT_EQ(list->timRefreshRate->interval(), 60000);
    EXPECT_TRUE(list->timRefreshRate->isActive());
    EXPECT_EQ(list->mnMinutesToRefresh, 0);
    const auto tick = [&list] { QMetaObject::invokeMethod(list->timRefreshRate, "timeout"); };

    // A batch scanned at another workstation appears at the refreshes only.
    ASSERT_TRUE(addBatch(kBatches[2])) << failure.toStdString();
    tick(); // one minute after opening: refreshed whatever the rate
    EXPECT_EQ(names(*list).size(), 3);
    EXPECT_EQ(list->mnMinutesToRefresh, 2);
    ASSERT_TRUE(addBatch(kBatches[3])) << failure.toStdString();
    tick();
    EXPECT_EQ(names(*list).size(), 3);
    EXPECT_EQ(list->mnMinutesToRefresh, 1);
    tick();
    EXPECT_EQ(names(*list).size(), 4);
    EXPECT_EQ(list->mnMinutesToRefresh, 2);

    // A rate of 0 never refreshes.
    RequireUserSettings().setRefreshRate(0);
    ASSERT_TRUE(addBatch(kBatches[4])) << failure.toStdString();
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(names(*list).size(), 4);
}

TEST_F(RoadBatchList, AUserWithoutAFullNameInTheLibraryEndsTheProgram)
{
    BATCH_LIST_PREPARE("ALICE");
    // ALICE's groups let her in, but the library's user list has no full name for her.
    ASSERT_TRUE(
        library.seed.run(QStringLiteral("UPDATE DOCSADM.PEOPLE SET FULL_NAME='' WHERE USER_ID='ALICE'")))
        << library.seed.failure().toStdString();
    DocsLibraryFixture::seedingDone();
    start(QStringLiteral("-BATCH"));
    EXPECT_TRUE(Globals_Code::ProcessEnded());
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    if (Processing_Form* list = Processing_Form::instance()) {
        EXPECT_FALSE(list->isVisible());
    }
}

TEST_F(RoadBatchList, EscapeRunsExitAndEndsTheProgram)
{
    BATCH_LIST_PREPARE("ALICE");
    BATCH_LIST_START(list);
    list->grdBatch->horizontalHeader()->resizeSection(0, Form_Code::TwipsToPixels(2400));
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(Globals_Code::ProcessEnded());
    EXPECT_FALSE(list->isVisible());
    // The column widths and the window's place are kept for the next start.
    EXPECT_EQ(RequireUserSettings().NameColumnWidth(), 2400);
    SettingsStore_Class& store = RequireSettings().MainStore();
    EXPECT_EQ(store.PeekLongSetting(QStringLiteral("Settings"), QStringLiteral("Processing_Width"), -1),
              Form_Code::PixelsToTwips(list->width()));
    EXPECT_EQ(store.PeekLongSetting(QStringLiteral("Settings"), QStringLiteral("Processing_Height"), -1),
              Form_Code::PixelsToTwips(list->height()));
    EXPECT_NE(store.PeekLongSetting(QStringLiteral("Settings"), QStringLiteral("Processing_Left"), -1), -1);
}

TEST_F(RoadBatchList, TheUserGuideOpensFromTheHelpMenuAndEndsTheAutomaticRefresh)
{
    BATCH_LIST_PREPARE("ALICE");
    BATCH_LIST_START(list);
    QList<Shell::Request> opened;
    Shell::Testing::setHook([&opened](const Shell::Request& r) {
        opened << r;
        return true;
    });
    const QString guide = QDir(RequireSettings().ApplicationPath()).filePath(QStringLiteral("UserGuide.PDF"));
    QFile::remove(guide);

    ASSERT_TRUE(use(list->mnuHelp_UserGuide));
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Error: Unable to locate ") + guide});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(list->timRefreshRate->isActive());

    {
        QFile file(guide);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    ASSERT_TRUE(use(list->mnuHelp_UserGuide));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QUrl(opened.first().target).toLocalFile(), guide);
    EXPECT_FALSE(list->timRefreshRate->isActive());
    QFile::remove(guide);

    ASSERT_TRUE(use(list->mnuHelp_About));
    EXPECT_TRUE(modals.contains(QStringLiteral("About_Form"))) << modals.join(u'|').toStdString();
}

TEST_F(RoadBatchList, TheMenusOpenTheAdministrationDialogsAndTheReports)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_START(list);
    struct Case
    {
        QAction* item;
        const char* window;
    };
    const Case cases[] = {{list->mnuAdmin_RefreshRate, "RefreshRate_Form"},
                          {list->mnuAdmin_Settings, "AdminSettings_Form"},
                          {list->mnuReports_Audit, "AuditCriteria_Form"},
                          {list->mnuReports_Statistics, "Statistics_Form"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        modals.clear();
        ASSERT_TRUE(use(c.item));
        EXPECT_EQ(modals, QStringList{QString::fromLatin1(c.window)});
    }
}

TEST_F(RoadBatchList, TheHighlightedRowIsReadAgainFromTheLibraryWhenAnotherWindowAsks)
{
    BATCH_LIST_PREPARE("ADA");
    BATCH_LIST_SEED(kBatches);
    BATCH_LIST_START(list);
    ASSERT_TRUE(clickRow(*list, QStringLiteral("BRAVO")));
    // Elsewhere the batch was checked and is held by Carol.
    ASSERT_TRUE(
        library.seed.run(QStringLiteral("UPDATE DOCSADM.SI_BATCH SET QA_COMPLETE='Y', PAGES=9, INUSEBY=") +
                         QString::number(systemIds.at(QStringLiteral("CAROL"))) +
                         QStringLiteral(", MESSAGE='Checked' WHERE NAME='BRAVO'")))
        << library.seed.failure().toStdString();
    list->lxUpdateCurrentRow();
    const int row = list->HighlightedRow();
    ASSERT_GE(row, 0);
    QStringList cells;
    for (int c = 0; c < 10; ++c)
        cells << list->grdBatch->item(row, c)->text();
    EXPECT_EQ(cells[0], QStringLiteral("BRAVO"));
    EXPECT_EQ(cells[1], QStringLiteral("9"));
    EXPECT_EQ(cells[2], QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(cells.mid(4),
              (QStringList{"Bob Baker", "Alice Archer", "Carol Cole", "Carol Cole", "Y", "Checked"}));
    // Held now: only Unlock (an administrator) and Email.
    EXPECT_EQ(buttons(*list), (Buttons{false, false, false, false, true, true}));
}
} // namespace road_batch_list
