// The TRIM Context SDK's windows as the stand-in shows them: the pick-one list over look-up
// items and search results (chosen with OK or a double click, or cancelled) and the record
// search dialog whose text narrows the search, answered as an operator would.

#include "forms/dms/TrimClientWindows.h"
#include "platform/dms/trim_context/TrimContextSdk.h"
#include "platform/dms/trim_context/TrimContextStore.h"
#include "support/TempFolder.h"
#include "support/TrimDialogAnswers.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace TrimContext;

namespace {

// Lets the SDK open its pick-one list and search dialog while scripted answers play the operator.
// SetUp fills a store with one database of three records, makes it the current store, installs the
// real windows and connects. A test queues its answers before the call that opens a dialog,
// because that call returns only once the window is answered. The queue is used in order, and the
// captions and listed rows it recorded are checked afterwards. TearDown takes the windows out
// again, since the SDK holds them outside the fixture.
class TrimClientWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(QStringLiteral("45"), QStringLiteral("Records"), &error));
        // DatabaseList() takes no store argument, so the store must be current before the list is
        // read below.
        ASSERT_TRUE(store.makeCurrent(&error));
        store.addRecordType(QStringLiteral("45"), QStringLiteral("Document"));
        // The order matters: the records get generated numbers in turn, so "Annual report 2008"
        // becomes number 00002 of the year.
        for (const char* title : {"Annual report 2007", "Annual report 2008", "Minutes"}) {
            NewRecord r;
            r.recordType = QStringLiteral("Document");
            r.title = QString::fromLatin1(title);
            ASSERT_GT(store.addRecord(QStringLiteral("45"), r, &error), 0) << error.toStdString();
        }
        InstallTrimClientWindows();
        const QList<std::shared_ptr<Database>> list = DatabaseList(&error);
        ASSERT_EQ(list.size(), 1) << error.toStdString();
        db = list.front();
        ASSERT_TRUE(db->connect()) << db->lastError().toStdString();
    }
    void TearDown() override { SetClientWindows(nullptr); }

    static QString year() { return QString::number(QDate::currentDate().year()); }

    // The folder must stay declared before the store, whose initialiser asks it for a path;
    // destruction then runs the other way round.
    TempFolder folder;
    TrimContextStore store{folder.file(QStringLiteral("trim"))};
    std::shared_ptr<Database> db;
};

} // namespace

TEST_F(TrimClientWindowsTest, ThePickOneListGivesTheChosenRowOrNone)
{
    const QStringList columns{QStringLiteral("Name"), QStringLiteral("URI")};
    const QList<QStringList> rows{{QStringLiteral("Administration of Human Resources"), QStringLiteral("1")},
                                  {QStringLiteral("Finance"), QStringLiteral("2")},
                                  {QStringLiteral("Property"), QStringLiteral("3")}};
    struct Case
    {
        const char* answer; // nullptr: cancel
        int32_t chosen;
    };
    // The result is a row index from 0, not the URI column: "Finance" has URI 2 but gives 1. A
    // name that is not in the list ends like a cancel, with -1.
    const Case cases[] = {{"Finance", 1}, {"Property", 2}, {nullptr, -1}, {"Not listed", -1}};
    for (const Case& c : cases) {
        TrimDialogAnswerer answers;
        if (c.answer)
            answers.pick(QString::fromLatin1(c.answer));
        else
            answers.cancel();
        EXPECT_EQ(PickOne(nullptr, QStringLiteral("Classification types"), columns, rows), c.chosen)
            << (c.answer ? c.answer : "cancel");
        EXPECT_EQ(answers.captions(), QStringList{QStringLiteral("Classification types")});
        EXPECT_EQ(answers.lastListed(),
                  (QStringList{QStringLiteral("Administration of Human Resources"), QStringLiteral("Finance"),
                               QStringLiteral("Property")}));
        // Nothing pending means the queued answer was really used up by the list.
        EXPECT_EQ(answers.pending(), 0);
    }

    // The list as the operator sees it: its columns, OK only with a row selected, a double
    // click choosing the row.
    int32_t seenColumns = 0;
    // These start as the opposite of what is expected, so a hook that never runs fails the checks
    // below.
    bool okWithoutSelection = true;
    bool namesReadWhole = false;
    const ModalHook previous = MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto& dialog = dynamic_cast<TrimPickOne_Dialog&>(window);
        seenColumns = dialog.lstItems->headerItem()->columnCount();
        const QFontMetrics metrics(dialog.lstItems->font());
        namesReadWhole = true;
        for (int i = 0; i < dialog.lstItems->topLevelItemCount(); ++i)
            namesReadWhole = namesReadWhole && dialog.lstItems->columnWidth(0) >
                                                   metrics.horizontalAdvance(dialog.lstItems->topLevelItem(i)->text(0));
        // Read before a row is made current, as selecting one is what should enable the button.
        okWithoutSelection = dialog.OK_Button->isEnabled();
        QTreeWidgetItem* item = dialog.lstItems->topLevelItem(2);
        dialog.lstItems->setCurrentItem(item);
        Q_EMIT dialog.lstItems->itemDoubleClicked(item, 0);
        return dialog.result();
    });
    EXPECT_EQ(PickOne(nullptr, QStringLiteral("Classification types"), columns, rows), 2);
    // The hook reaches beyond this test, so the earlier one is put back.
    MsgBoxTesting::setModalHook(previous);
    EXPECT_EQ(seenColumns, 2);
    EXPECT_TRUE(namesReadWhole) << "the first column is as wide as its longest name";
    EXPECT_FALSE(okWithoutSelection);
}

TEST_F(TrimClientWindowsTest, TheSearchDialogNarrowsTheResultsThatAreThenPicked)
{
    TrimDialogAnswerer answers;
    // The first answer serves showSearchDialog() and the second pickOne(), so they must be queued
    // in that order.
    answers.search(QStringLiteral("annual report")).pick(year() + QStringLiteral("/00002"));
    std::unique_ptr<RecordSearch> search = db->newRecordSearch(kSearchRecords);
    ASSERT_TRUE(search->showSearchDialog(nullptr));
    // The text matches both annual reports despite its small "a", and leaves out "Minutes".
    ASSERT_EQ(search->count(), 2);
    const int32_t chosen = search->pickOne(nullptr);
    // The index counts within the narrowed results and is what item() takes: number 00002 is the
    // second result, so 1.
    ASSERT_EQ(chosen, 1);
    EXPECT_EQ(answers.lastListed(), (QStringList{year() + QStringLiteral("/00001"), year() + QStringLiteral("/00002")}));
    EXPECT_EQ(answers.captions(), (QStringList{QStringLiteral("Search For Records"), QStringLiteral("Records")}));
    std::unique_ptr<Record> record = search->item(chosen);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->title(), QStringLiteral("Annual report 2008"));

    // Cancelled: no search; the container search is captioned as such.
    answers.cancel();
    std::unique_ptr<RecordSearch> containers = db->newRecordSearch(kSearchContainers);
    EXPECT_FALSE(containers->showSearchDialog(nullptr));
    EXPECT_EQ(answers.captions().last(), QStringLiteral("Search For Containers"));
    answers.cancel();
    EXPECT_EQ(containers->pickOne(nullptr), -1);
    EXPECT_EQ(answers.captions().last(), QStringLiteral("Containers"));
    EXPECT_EQ(answers.lastListed().size(), 3) << "not searched: every record is listed";
}
