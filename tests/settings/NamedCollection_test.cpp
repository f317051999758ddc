/*
 * Checks that a collection of named items keeps three things in step: the items in memory, the
 * names list in [Widget], and a [Widget_name] section for each stored item. Tests usually write a
 * file, open the store, load the collection, change it, and compare both memory and file bytes.
 * Load builds items from the list without loading their values, so a test that needs values loads
 * the item itself. Several tests force writes to fail, through a full disk or a folder that is
 * gone, to show that the result, the list and the file still agree.
 */
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/TestKinds.h"
#include "support/SettingsFileTest.h"
#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Gives each test a widget collection bound to the store of the base fixture.
class Collections : public SettingsFileTest
{
protected:
    // Hides the base version and calls it first, then hands the store to the collection. Until a
    // test calls this, widgets has no store.
    void open()
    {
        SettingsFileTest::open();
        widgets.setSettingsStore(&store);
    }

    // Declared in the derived class, so it is destroyed before the inherited store it points to.
    Widgets_Collection widgets;
};

// Records the events of a widget collection in order.
struct EventLog : CollectionEvents
{
    // Passes the signals of this collection to the shared recorder, whose entries read tag, event,
    // name, as in "w Loading a".
    EventLog(Widgets_Collection& c, const char* tag)
        : CollectionEvents(c, tag, &Widgets_Collection::WidgetTransfering, &Widgets_Collection::WidgetCopying,
                           &Widgets_Collection::WidgetLoading, &Widgets_Collection::WidgetTransfered,
                           &Widgets_Collection::WidgetCopied)
    {
    }
};
} // namespace

TEST_F(Collections, LoadBuildsUnloadedItemsFromTheNamesList)
{
    // Splitting at the semicolons gives " a ", "", "A", " b " and "". After trimming, dropping
    // empty entries and ignoring case for repeats, a and b remain.
    writeFile("[Widget]\r\nWidgetNames=\" a ;;A; b ;\"\r\n");
    open();
    ASSERT_TRUE(widgets.Load(false));
    EXPECT_EQ(widgets.names(), (QStringList{q("a"), q("b")}));
    EXPECT_FALSE(widgets.Item(q("a"))->isLoaded());

    // Loading again does not double a and b. The argument true asks for the built-in item, which
    // goes to the end of the list.
    ASSERT_TRUE(widgets.Load(true));
    EXPECT_EQ(widgets.names(), (QStringList{q("a"), q("b"), q("_Default")}));
    EXPECT_TRUE(widgets.Item(q("_default"))->isLoaded()) << "a created built-in item is loaded at once";
    EXPECT_EQ(widgets.Item(q("_Default"))->SettingsStore(), &store);
}

TEST_F(Collections, ItemsAreFoundWithoutRegardToCase)
{
    open();
    ASSERT_TRUE(widgets.AddNew(q("Front Desk"), QString()));
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(widgets.Item(q("FRONT DESK")), nullptr);
    EXPECT_EQ(widgets.Item(q("FRONT DESK"))->name(), q("Front Desk"));
    EXPECT_TRUE(widgets.Contains(q("front desk")));
    EXPECT_THROW(widgets.setItem(q("FRONT desk"), std::make_shared<Widget_Class>(q("x"))), AppError);
}

TEST_F(Collections, AddNewStoresTheNamesListAndCopiesWhenAsked)
{
    writeFile("[Widget]\r\nWidgetNames=\"a\"\r\n\r\n[Widget_a]\r\nDensity=77\r\n");
    open();
    ASSERT_TRUE(widgets.Load(false));
    // With an empty source name only the names list is written; the item's own section waits for
    // its first save.
    ASSERT_TRUE(widgets.AddNew(q("b"), QString()));
    EXPECT_TRUE(fileBytes().contains("WidgetNames=\"a;b\""));
    EXPECT_FALSE(fileBytes().contains("[Widget_b]")) << "no section until the new item is saved";

    // The source is loaded here before it serves as the model for c.
    ASSERT_TRUE(widgets.Item(q("a"))->Load());
    ASSERT_TRUE(widgets.AddNew(q("c"), q("a")));
    EXPECT_TRUE(widgets.Item(q("c"))->isLoaded());
    EXPECT_TRUE(fileBytes().contains("[Widget_c]\r\nDensity=77\r\n"));
    // A source that does not exist makes AddNew return false, and d must not stay behind in
    // memory, since the next Save would write it into the list.
    EXPECT_FALSE(widgets.AddNew(q("d"), q("missing")));
    EXPECT_FALSE(widgets.Contains(q("d"))) << "an item that was not stored is not left in the list";
    ASSERT_TRUE(widgets.Save(false));
    EXPECT_TRUE(fileBytes().contains("WidgetNames=\"a;b;c\"")) << "so no later save names it";
}

// Remove with purge and AddNew on a full disk: false, the collection as it was (the item
// back at its place with its store and its values in memory), the file as it was; with room
// the same calls are stored.
TEST_F(Collections, RemoveAndAddNewOnAFullDiskLeaveCollectionAndFileAsTheyWere)
{
    // A small file system that can be filled and emptied on demand. Where it cannot be mounted,
    // the test is skipped instead of failing.
    SmallFileSystem disk(tmp.file(q("disk")), 256);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    const QString file = tmp.file(q("disk/Velmora.cfg"));
    // Reads the file again at every call, so a snapshot taken earlier can be compared with the
    // state after the operation.
    const auto bytes = [&] { return TempFolder::read(file); };
    const struct
    {
        // Shown in the trace together with the disk state, so a failure names its combination.
        const char* what;
        // Returns the result of the operation itself, which has to be false on a full disk and
        // true with room.
        std::function<bool(Widgets_Collection&)> call;
        QStringList namesAfter; // with room
    } cases[] = {
        {"Remove b", [](Widgets_Collection& w) { return w.Remove(q("b"), true); }, {q("a"), q("c")}},
        {"AddNew d",
         [](Widgets_Collection& w) { return w.AddNew(q("d"), QString()); },
         {q("a"), q("b"), q("c"), q("d")}},
        {"AddNew d as a copy of b",
         [](Widgets_Collection& w) { return w.AddNew(q("d"), q("b")); },
         {q("a"), q("b"), q("c"), q("d")}},
    };
    for (const auto& c : cases) {
        // Every pass rewrites the file and builds a new store and collection, so neither pass
        // depends on what the other left.
        for (const bool full : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (full ? ", full disk" : ", room"));
            ASSERT_TRUE(disk.makeRoom());
            tmp.write(q("disk/Velmora.cfg"),
                      "[Widget]\r\nWidgetNames=\"a;b;c\"\r\n\r\n[Widget_a]\r\nDensity=1\r\n"
                      "\r\n[Widget_b]\r\nDensity=2\r\n\r\n[Widget_c]\r\nDensity=3\r\n");
            // Forgets what ProfileFile kept from the pass before, so the new store sees the text
            // just written.
            ProfileFile::DropCache();
            SettingsStore_Class onDisk;
            onDisk.setFileName(file);
            Widgets_Collection items;
            items.setSettingsStore(&onDisk);
            ASSERT_TRUE(items.Load(false));
            // Holding the pointer lets the checks below tell the same object from a new one built
            // under the same name.
            const auto b = items.Item(q("b"));
            ASSERT_TRUE(b->Load());
            // Memory now says 9 while the file says 2. The two values differ so that the checks
            // can tell a kept item from one read again.
            b->setDensity(9); // an edit held in memory only
            const QByteArray held = bytes();
            // The disk is filled only after loading and editing, so the operation under test is
            // the first to meet the lack of space.
            if (full) ASSERT_TRUE(disk.fill());

            EXPECT_EQ(c.call(items), !full);
            if (full) {
                EXPECT_EQ(items.names(), (QStringList{q("a"), q("b"), q("c")})) << "b back at its place";
                // Compares pointers: the item put back must be the very object that was there, not
                // a copy.
                EXPECT_EQ(items.Item(q("b")), b);
                EXPECT_EQ(b->SettingsStore(), &onDisk);
                EXPECT_EQ(b->Density(), 9) << "its values in memory as they were";
                EXPECT_EQ(bytes(), held);
                // The store still reads b from the file.
                EXPECT_EQ(onDisk.LongSetting(q("Widget_b"), q("Density"), 0, false), 2);
                ASSERT_TRUE(disk.makeRoom());
            } else {
                EXPECT_EQ(items.names(), c.namesAfter);
            }
            // A fresh read of the file: what was really stored.
            ProfileFile::DropCache();
            // A second store and collection share no objects with the first pair, so they show
            // what a later start would read.
            SettingsStore_Class fresh;
            fresh.setFileName(file);
            Widgets_Collection again;
            again.setSettingsStore(&fresh);
            ASSERT_TRUE(again.Load(false));
            EXPECT_EQ(again.names(), full ? (QStringList{q("a"), q("b"), q("c")}) : c.namesAfter);
            // The section is missing in just one combination, Remove b with room: full is false
            // and the names a, c do not contain b. In the other combinations it is still there.
            EXPECT_EQ(bytes().contains("[Widget_b]"), full || c.namesAfter.contains(q("b")));
        }
    }
}

TEST_F(Collections, RemoveWithPurgeDeletesTheSectionButNeverTheBuiltInOne)
{
    // The section prefix Widget_ joined to _Default gives the double underscore in
    // [Widget__Default].
    writeFile("[Widget]\r\nWidgetNames=\"a;_Default\"\r\n\r\n[Widget_a]\r\nDensity=1\r\n\r\n"
              "[Widget__Default]\r\nDensity=2\r\n");
    open();
    ASSERT_TRUE(widgets.Load(true));
    // The built-in item leaves the collection and Remove returns true, but purge touches neither
    // its section nor the stored list.
    EXPECT_TRUE(widgets.Remove(q("_Default"), true));
    EXPECT_FALSE(widgets.Contains(q("_Default")));
    EXPECT_TRUE(fileBytes().contains("[Widget__Default]"));
    EXPECT_TRUE(fileBytes().contains("WidgetNames=\"a;_Default\"")) << "the stored list is left as it was";

    // The list is written from the items left in memory. _Default was removed above, so taking out
    // a leaves none and the stored list becomes empty, although the file still named _Default
    // before this call.
    EXPECT_TRUE(widgets.Remove(q("A"), true));
    EXPECT_FALSE(fileBytes().contains("[Widget_a]"));
    EXPECT_TRUE(fileBytes().contains("WidgetNames=\"\""));
}

TEST_F(Collections, CompleteLoadRaisesLoadingForEachUnloadedItem)
{
    writeFile("[Widget]\r\nWidgetNames=\"a;b;c\"\r\n");
    open();
    ASSERT_TRUE(widgets.Load(false));
    // Loaded ahead of time and before the log is connected, so b must be missing from the events.
    ASSERT_TRUE(widgets.Item(q("b"))->Load());
    EventLog log(widgets, "w");
    EXPECT_TRUE(widgets.CompleteLoad());
    EXPECT_EQ(log.seen, (QStringList{q("w Loading a"), q("w Loading c")}));
}

TEST_F(Collections, CopyItemsToKeepsOrReplacesAndRaisesTheEvents)
{
    writeFile("[Widget]\r\nWidgetNames=\"a;b\"\r\n\r\n[Widget_a]\r\nDensity=10\r\n\r\n[Widget_b]\r\nDensity="
              "20\r\n");
    writeFile("[Widget]\r\nWidgetNames=\"a\"\r\n\r\n[Widget_a]\r\nDensity=99\r\n", "Other.cfg");
    open();
    ASSERT_TRUE(widgets.Load(false));
    SettingsStore_Class otherStore;
    otherStore.setFileName(path("Other.cfg"));
    Widgets_Collection other;
    other.setSettingsStore(&otherStore);
    ASSERT_TRUE(other.Load(false));

    EventLog sourceLog(widgets, "src");
    EventLog targetLog(other, "dst");
    // The name " a " is trimmed before the lookup, and the events carry the trimmed form. The
    // empty name is skipped silently. Item a is kept because overwrite is false, but it still
    // raises its events.
    ASSERT_TRUE(widgets.CopyItemsTo(other, {q(" a "), q(""), q("b")}, false));
    EXPECT_EQ(sourceLog.seen,
              (QStringList{q("src Copying a"), q("src Copied a"), q("src Copying b"), q("src Copied b")}));
    EXPECT_EQ(targetLog.seen, (QStringList{q("dst Transfering a"), q("dst Transfered a"),
                                           q("dst Transfering b"), q("dst Transfered b")}));
    // Compares the whole file: a keeps 99, while b arrives with Density=20 and also Counter=0, a
    // key its source section never had.
    EXPECT_EQ(fileBytes("Other.cfg"),
              QByteArray("[Widget]\r\nWidgetNames=\"a;b\"\r\n\r\n[Widget_a]\r\nDensity=99\r\n\r\n"
                         "[Widget_b]\r\nDensity=20\r\nCounter=0\r\n"));

    // With overwrite the source's 10 replaces 99, and a moves behind b, so the stored list turns
    // from a;b into b;a.
    ASSERT_TRUE(widgets.CopyItemsTo(other, {q("a")}, true));
    EXPECT_TRUE(fileBytes("Other.cfg").contains("[Widget_a]\r\nDensity=10\r\n"));
    EXPECT_TRUE(fileBytes("Other.cfg").contains("WidgetNames=\"b;a\""));
    EXPECT_THROW(DropResult(widgets.CopyItemsTo(other, {q("nope")}, true), "raises"), AppError);
}

TEST_F(Collections, ExportReplacesTheNamesListOfAnExistingFile)
{
    writeFile("[Widget]\r\nWidgetNames=\"a;b\"\r\n\r\n[Widget_a]\r\nDensity=10\r\n");
    writeFile("[Widget]\r\nWidgetNames=\"old\"\r\n\r\n[Widget_old]\r\nDensity=1\r\n", "Export.cfg");
    open();
    ASSERT_TRUE(widgets.Load(false));
    // The names list is replaced, not merged: old drops out of it although its section remains in
    // the file.
    ASSERT_TRUE(widgets.ExportItemsTo(path("Export.cfg"), {q("a")}, true));
    const QByteArray exported = fileBytes("Export.cfg");
    EXPECT_TRUE(exported.contains("WidgetNames=\"a\"")) << exported.toStdString();
    EXPECT_TRUE(exported.contains("[Widget_a]\r\nDensity=10\r\n"));
    EXPECT_TRUE(exported.contains("[Widget_old]")) << "other sections of the file stay";
}

TEST_F(Collections, SaveWritesEveryItemAndTheNamesList)
{
    open();
    ASSERT_TRUE(widgets.Load(false));
    for (const char* n : {"x", "y"}) {
        auto w = std::make_shared<Widget_Class>(q(n));
        // Added before Load, because an item made on its own has no store to read from until the
        // collection gives it one.
        widgets.add(w);
        ASSERT_TRUE(w->Load());
        // The character code serves as the value, so each item gets its own: x gives 120 and y
        // gives 121.
        w->setDensity(n[0]);
    }
    ASSERT_TRUE(widgets.Save(true));
    // The item sections come first and [Widget] last, which shows that Save(true) writes the items
    // before the names list.
    EXPECT_EQ(fileBytes(),
              QByteArray("[Widget_x]\r\nDensity=120\r\nCounter=0\r\n\r\n[Widget_y]\r\nDensity=121\r\n"
                         "Counter=0\r\n\r\n[Widget]\r\nWidgetNames=\"x;y\"\r\n"));
}

TEST_F(Collections, ClearLeavesHeldItemsAlone)
{
    writeFile("[Widget]\r\nWidgetNames=\"a\"\r\n");
    open();
    ASSERT_TRUE(widgets.Load(false));
    const auto held = widgets.Item(q("a"));
    // Clear empties the list without detaching the items. A caller that still holds one can go on
    // loading it from the same store.
    widgets.Clear();
    EXPECT_EQ(widgets.Count(), 0);
    EXPECT_EQ(held->SettingsStore(), &store);
    EXPECT_TRUE(held->Load());
}

TEST_F(Collections, DefaultListedInOtherCaseStandsForTheBuiltInItem)
{
    writeFile("[Widget]\r\nWidgetNames=\"a;_default\"\r\n");
    open();
    bool loaded = false;
    // The result is stored inside the macro, so an exception and a false return show up as
    // separate failures.
    EXPECT_NO_THROW(loaded = widgets.Load(true));
    EXPECT_TRUE(loaded);
    // The listed _default matches the built-in name without regard to case, so no second item is
    // made and the spelling from the file stays.
    EXPECT_EQ(widgets.names(), (QStringList{q("a"), q("_default")}));
    EXPECT_FALSE(widgets.Item(q("_Default"))->isLoaded()) << "the listed item is not loaded by Load";
}

// A target store whose file cannot be written (its folder is gone): the copy of an item
// and the save of the names list both fail, and the caller hears of it.
TEST_F(Collections, CopyItemsToReportsATargetItCannotWrite)
{
    writeFile("[Widget]\r\nWidgetNames=\"a\"\r\n\r\n[Widget_a]\r\nDensity=10\r\n");
    open();
    ASSERT_TRUE(widgets.Load(false));
    // Each row reaches a different failing write. If the target holds a, the item is kept and
    // saving the list fails; if not, copying the item fails first.
    const struct
    {
        const char* name;
        bool targetHoldsA; // then, without overwrite, only the names list is written
        QString logged;
    } cases[] = {
        {"names list not saved", true, q("Widgets_Collection.Save: Failed to save settings to file")},
        {"item not copied", false, q("Widgets_Collection.CopyItemsTo: Failed to copy a")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore_Class otherStore;
        otherStore.setFileName(tmp.file(q("gone/Other.cfg")));
        Widgets_Collection other;
        other.setSettingsStore(&otherStore);
        if (c.targetHoldsA) other.add(std::make_shared<Widget_Class>(q("a")));
        // Drops the lines of the previous row, so the message looked for must come from this copy.
        clearLog();

        EXPECT_FALSE(widgets.CopyItemsTo(other, {q("a")}, false));
        EXPECT_TRUE(loggedLine(Debug_Code::Error, c.logged)) << texts().join(u'\n').toStdString();
        EXPECT_EQ(other.Contains(q("a")), c.targetHoldsA) << "a failed copy is not listed in the target";
        EXPECT_FALSE(other.ChangesSaved());
    }
}

// ChangesSaved follows whether the items listed are the names list in the store.
TEST_F(Collections, ChangesSavedTellsWhetherTheListIsStored)
{
    writeFile("[Widget]\r\nWidgetNames=\"a\"\r\n");
    EXPECT_FALSE(widgets.ChangesSaved()) << "a new collection";
    open();
    // The steps run in order on one collection, and each builds on the state before it. After the
    // save the file lists a;b; removing b without purge leaves only a in memory, so the two differ
    // until the next load. Removing a with purge stores b, and AddNew stores b;c. Setting a store
    // resets the state even when it is the same store.
    const struct
    {
        const char* step;
        std::function<void()> run;
        bool saved;
    } steps[] = {
        {"load", [&] { ASSERT_TRUE(widgets.Load(false)); }, true},
        {"add", [&] { widgets.add(std::make_shared<Widget_Class>(q("b"))); }, false},
        {"save", [&] { ASSERT_TRUE(widgets.Save(false)); }, true},
        {"remove without purge", [&] { EXPECT_TRUE(widgets.Remove(q("b"), false)); }, false},
        {"load again", [&] { ASSERT_TRUE(widgets.Load(false)); }, true},
        {"remove with purge", [&] { EXPECT_TRUE(widgets.Remove(q("a"), true)); }, true},
        {"AddNew", [&] { ASSERT_TRUE(widgets.AddNew(q("c"), QString())); }, true},
        {"load adding the built-in item", [&] { ASSERT_TRUE(widgets.Load(true)); }, false},
        {"save", [&] { ASSERT_TRUE(widgets.Save(false)); }, true},
        {"new store", [&] { widgets.setSettingsStore(&store); }, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // A failed ASSERT inside a step leaves only that lambda, so the check below and the later
        // steps still run.
        s.run();
        EXPECT_EQ(widgets.ChangesSaved(), s.saved);
    }
}
