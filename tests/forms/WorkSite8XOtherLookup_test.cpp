// The WorkSite lookup window over the client stand-in's store: the parent filter of custom
// attribute values and of classes, the overflow message at the row cap, Cancel and Select,
// the window kept with its search for the next use, and the failures the operator is told.

#include "forms/dms/WorkSite8XOtherLookup_Form.h"
#include "foundation/MsgBox.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/Text.h"
#include "support/WorkSiteTestStore.h"
#include "support/WorkSiteWindowAnswers.h"

#include <QHash>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the WorkSite lookup window without an operator. A test adds fields to the current ZDX,
// puts the search text and the row to pick into a WorkSiteLookupAnswer and calls lookUp, which
// goes through ShowDialog. The modal hook set in SetUp then answers the window from that object,
// and what the window listed comes back in it. The window and the store's failing call both
// outlast a single lookup, so TearDown clears them before the next test.
class WorkSiteLookupTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        // Has to come first: root, used below, is set up by the base class.
        CaptureSettingsTest::SetUp();
        FillWorkSiteTestStore(store);
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\n");
        ZDX_Class& z = *root->CurrentZDX();
        z.setWorkSite8XServer(q("WSPROD"));
        z.setWorkSite8XUserid(q("jsmith"));
        z.setWorkSite8XPassword(q("s3cret"));
        z.setWorkSite8XDatabase(q("ACTIVE"));
        // The hook captures this, so the previous one is kept and put back in TearDown before the
        // fixture is gone.
        previous = MsgBoxTesting::setModalHook([this](QWidget& w) {
            ++modals;
            // A window that opens while no answer is set is turned down at once, so it cannot
            // leave the test waiting.
            return answer ? AnswerWorkSiteLookup(w, *answer) : int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(previous);
        // kept() may be null when no window was made, and deleting null does nothing.
        delete WorkSite8XOtherLookup_Form::kept();
        WorkSite::WorkSiteStore::setFailingCall(QString());
        CaptureSettingsTest::TearDown();
    }
    // Adds a field of that browse type, custom attribute and parent; its index.
    int addField(int browseType, const char* custom = "1", const char* parent = "0")
    {
        ZDX_Class& z = *root->CurrentZDX();
        // Count() is the index after the last field, so the new field goes to the end. Its index
        // is Count() - 1 once it has been added.
        EXPECT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
        ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
        f.setWorkSite8XBrowseButtonType(browseType);
        f.setWorkSite8XCustomAttribute(q(custom));
        f.setWorkSite8XParentCustomAttribute(q(parent));
        return z.Fields().Count() - 1;
    }
    QString lookUp(int field, WorkSiteLookupAnswer& a)
    {
        answer = &a;
        // The callback gives the current text of a field by its index; a field without an entry in
        // values reads as empty.
        const QString value = WorkSite8XOtherLookup_Form::ShowDialog(field, [this](int32_t i) { return values.value(i); }, nullptr);
        // The answer is a local of the test, so the pointer to it is dropped as soon as the call
        // is over.
        answer = nullptr;
        return value;
    }

    // Declared before the store, which keeps its files in this folder: members are built in this
    // order and destroyed in reverse, so the folder outlives the store.
    TempFolder ws;
    WorkSite::WorkSiteStore store{ws.file(q("store"))};
    MsgBoxRecorder boxes;
    ModalHook previous;
    WorkSiteLookupAnswer* answer = nullptr;
    int modals = 0;
    QHash<int, QString> values; // the fields' current values
};

} // namespace

TEST_F(WorkSiteLookupTest, AParentFieldThatIsStillEmptyListsNothing)
{
    const int clients = addField(2, "1");
    // Holds attribute 2 with attribute 1 as its parent, so its rows depend on the value of the
    // clients field, which has none yet.
    const int matters = addField(2, "2", "1");
    WorkSiteLookupAnswer a{QString(), QString()};
    EXPECT_EQ(lookUp(matters, a), QString());
    EXPECT_TRUE(a.listed.isEmpty());
    EXPECT_FALSE(a.selectEnabled);

    values[clients] = q("c2");
    EXPECT_EQ(lookUp(matters, a), QString());
    EXPECT_EQ(a.listed, QStringList{q("Bolt lease")}) << "the parent's id matched without regard to case";
}

TEST_F(WorkSiteLookupTest, AParentThatNoFieldHoldsFiltersNothing)
{
    // No field holds attribute 7, so there is no value to filter by. That differs from a parent
    // field that exists but is empty, which lists nothing.
    const int matters = addField(2, "2", "7");
    WorkSiteLookupAnswer a{QString(), q("Loose matter")};
    EXPECT_EQ(lookUp(matters, a), q("M4"));
    EXPECT_EQ(a.listed.size(), 4);
}

TEST_F(WorkSiteLookupTest, AClassLookupWithAParentListsTheClassesThatBeginWithItsValue)
{
    const int parent = addField(2, "1");
    const int classes = addField(4, "1", "1");
    // The lower-case "ab" still finds class ABC, so the comparison of beginnings ignores letter
    // case.
    values[parent] = q("ab");
    WorkSiteLookupAnswer a{QString(), q("Alpha class")};
    EXPECT_EQ(lookUp(classes, a), q("ABC"));
    EXPECT_EQ(a.listed, QStringList{q("Alpha class")}) << "XAB contains ab but does not begin with it";
}

TEST_F(WorkSiteLookupTest, ASearchOfExactlyTheRowCapShowsTheOverflowMessage)
{
    const QString overflow = q("A Results overflow has occurred!\r\nPlease refine your search text.\r\nYou may not be "
                               "seeing all the search Results");
    QList<WorkSite::NewCustomValue> many;
    // Exactly 20000 rows, none of them cut off: reaching the cap is already enough for the
    // message.
    for (int i = 0; i < 20000; ++i)
        many.append({QStringLiteral("V%1").arg(i), QStringLiteral("Value %1").arg(i), QString()});
    QString error;
    ASSERT_TRUE(store.addCustomValues(q("ACTIVE"), 3, many, &error)) << error.toStdString();
    const int field = addField(2, "3");

    WorkSiteLookupAnswer all{QString(), QString()};
    lookUp(field, all);
    EXPECT_EQ(all.listed.size(), 20000);
    EXPECT_EQ(boxes.prompts(), QStringList{overflow});
    ASSERT_EQ(boxes.requests().size(), 1);
    // The mask keeps the part of the style that is compared with Information and leaves other bits
    // out of the check.
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Information);

    // "V1" matches V1, V10..V19, V100..V199, V1000..V1999, V10000..V19999: 11111 rows.
    WorkSiteLookupAnswer fewer{q("V1"), QString()};
    lookUp(field, fewer);
    EXPECT_EQ(fewer.listed.size(), 11111);
    // The recorder collects over the whole test, so the count of 1 is the message of the first
    // lookup.
    EXPECT_EQ(boxes.prompts().size(), 1) << "below the cap no message";
}

TEST_F(WorkSiteLookupTest, CancelReturnsNothingAndTheKeptWindowStillHoldsItsSearch)
{
    const int users = addField(3);
    // The search text and the row are given as the operator sees them; the lookup returns the
    // user's id, "mlee", not the name.
    WorkSiteLookupAnswer picked{q("lee"), q("Max Lee")};
    EXPECT_EQ(lookUp(users, picked), q("mlee"));
    WorkSite8XOtherLookup_Form* window = WorkSite8XOtherLookup_Form::kept();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Worksite8X_LookupValue(), q("mlee"));

    // No row to pick stands for Cancel.
    WorkSiteLookupAnswer cancelled{q("lee"), QString()};
    EXPECT_EQ(lookUp(users, cancelled), QString());
    EXPECT_EQ(WorkSite8XOtherLookup_Form::kept(), window) << "hidden, not unloaded";
    EXPECT_EQ(window->txtSearchCriteria->text(), q("lee"));
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 1);
    // Cancel also clears the "mlee" of the lookup before, so an old choice cannot pass for a new
    // one.
    EXPECT_EQ(window->Worksite8X_LookupValue(), QString());
    EXPECT_EQ(modals, 2);
}

TEST_F(WorkSiteLookupTest, FailuresAreShownAndGiveNothing)
{
    const int users = addField(3);
    root->CurrentZDX()->setWorkSite8XServer(q("NOPE"));
    WorkSiteLookupAnswer a{QString(), QString()};
    EXPECT_EQ(lookUp(users, a), QString());
    EXPECT_EQ(boxes.prompts(), QStringList{q("Failed to connect to the Worksite Server NOPE")});
    // The hook was never called: connecting comes before showing the window, and the failure ends
    // the lookup there.
    EXPECT_EQ(modals, 0) << "the window is not shown";

    root->CurrentZDX()->setWorkSite8XServer(q("WSPROD"));
    root->CurrentZDX()->setWorkSite8XPassword(q("pa55-X9"));
    EXPECT_EQ(lookUp(users, a), QString());
    ASSERT_EQ(boxes.prompts().size(), 2);
    EXPECT_TRUE(boxes.prompts()[1].startsWith(q("Worksite Error: "))) << boxes.prompts()[1].toStdString();
    EXPECT_FALSE(boxes.prompts()[1].contains(q("pa55-X9"))) << "the password is never shown";

    // Server and password are right again, so the failing Search is the only cause left for the
    // third message.
    root->CurrentZDX()->setWorkSite8XPassword(q("s3cret"));
    WorkSite::WorkSiteStore::setFailingCall(q("Search"));
    EXPECT_EQ(lookUp(users, a), QString());
    ASSERT_EQ(boxes.prompts().size(), 3);
    EXPECT_TRUE(boxes.prompts()[2].startsWith(q("Worksite Error: "))) << boxes.prompts()[2].toStdString();
    EXPECT_TRUE(a.listed.isEmpty());
}
