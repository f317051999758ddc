/*
 * Runs a job collection against real INI files. Each test writes a file, opens the store on it,
 * hands that store to a collection and calls Load, then compares the names, the items and the
 * bytes on disk. The store has to be set before Load, because the list of names comes from it.
 * Jobs listed in the file start unloaded, and later calls such as CompleteLoad or CopyItemsTo load
 * them when needed. JobEvents turns the signals raised on the way into one ordered list of
 * strings.
 */
#include "foundation/AppError.h"
#include "settings/JobFixture.h"
#include "settings/JobsSettings_Collection.h"

#include <gtest/gtest.h>

namespace {
// Records the events of a job collection in order.
struct JobEvents
{
    // The lambdas hold this and are connected without a context object, so destroying the recorder
    // does not disconnect them. The recorder must stay at one address, and the collection must
    // raise no event after it is gone.
    JobEvents(JobsSettings_Collection& c, const QString& tag)
    {
        // The outer lambda fixes the event word and returns the slot, so one definition serves all
        // the signals. With tag "src", an entry reads "src Copying Scan".
        auto record = [this, tag](const char* event) {
            // Takes the name by non-const reference but only reads it, so recording cannot alter
            // the name the collection goes on to use.
            return [this, tag, event](QString& name) {
                seen << tag + u' ' + QString::fromUtf8(event) + u' ' + name;
            };
        };
        QObject::connect(&c, &JobsSettings_Collection::JobTransfering, record("Transfering"));
        QObject::connect(&c, &JobsSettings_Collection::JobCopying, record("Copying"));
        QObject::connect(&c, &JobsSettings_Collection::JobLoading, record("Loading"));
        QObject::connect(&c, &JobsSettings_Collection::JobTransfered, record("Transfered"));
        QObject::connect(&c, &JobsSettings_Collection::JobCopied, record("Copied"));
    }
    QStringList seen;
};
} // namespace

TEST_F(Jobs, CollectionLoadsTheNamesListWithTheBuiltInJob)
{
    // The list holds four entries. Spaces are trimmed, the empty entry is dropped and SCAN counts
    // as a repeat of Scan, whose first spelling stays. That leaves Scan and Import, and Load(true)
    // puts _Default after them.
    writeFile("[Settings]\r\nSettingNames=\" Scan ;;SCAN;Import\"\r\n\r\n[Settings_Scan]\r\nDensity=150\r\n");
    open();
    JobsSettings_Collection jobs;
    jobs.setSettingsStore(&store);
    JobEvents events(jobs, q("jobs"));
    ASSERT_TRUE(jobs.Load(true));
    EXPECT_EQ(jobs.jobnames(), (QStringList{q("Scan"), q("Import"), q("_Default")}));
    EXPECT_TRUE(texts().contains(q("Loading Job Settings")));
    EXPECT_FALSE(jobs.Item(q("scan"))->isLoaded());
    EXPECT_TRUE(jobs.Item(q("_Default"))->isLoaded());
    EXPECT_EQ(jobs.Item(q("SCAN"))->SectionName(), q("Settings_Scan"));

    // Only the two listed jobs raise Loading. _Default was loaded inside Load(true), and although
    // the recorder was already connected by then, it logged nothing.
    ASSERT_TRUE(jobs.CompleteLoad());
    EXPECT_EQ(events.seen, (QStringList{q("jobs Loading Scan"), q("jobs Loading Import")}));
    EXPECT_EQ(jobs.Item(q("Scan"))->Density(), 150);
}

TEST_F(Jobs, CollectionCopiesJobsIntoAnotherStoreWithItsEvents)
{
    writeFile("[Settings]\r\nSettingNames=\"Scan;Import\"\r\n\r\n"
              "[Settings_Scan]\r\nDensity=150\r\nUseOCREngine1=False\r\nUseOP15=True\r\n\r\n"
              "[Settings_Import]\r\nEnableScannerProcessing=False\r\n");
    writeFile("[Settings]\r\nSettingNames=\"Import\"\r\n\r\n[Settings_Import]\r\nDensity=600\r\n",
              "Other.cfg");
    open();
    JobsSettings_Collection jobs;
    jobs.setSettingsStore(&store);
    // Load(false) leaves Scan unloaded, so the copy below has to load it first.
    ASSERT_TRUE(jobs.Load(false));
    SettingsStore_Class otherStore;
    otherStore.setFileName(path("Other.cfg"));
    JobsSettings_Collection other;
    other.setSettingsStore(&otherStore);
    ASSERT_TRUE(other.Load(false));

    JobEvents source(jobs, q("src"));
    JobEvents target(other, q("dst"));
    // The blank name is skipped without an event. Import is already in the target and overwrite is
    // false, so its section stays, yet it raises the same four events as Scan.
    ASSERT_TRUE(jobs.CopyItemsTo(other, {q("Scan"), q(" "), q("Import")}, false));
    EXPECT_EQ(source.seen, (QStringList{q("src Copying Scan"), q("src Copied Scan"), q("src Copying Import"),
                                        q("src Copied Import")}));
    EXPECT_EQ(target.seen, (QStringList{q("dst Transfering Scan"), q("dst Transfered Scan"),
                                        q("dst Transfering Import"), q("dst Transfered Import")}));
    EXPECT_EQ(other.jobnames(), (QStringList{q("Import"), q("Scan")}));
    EXPECT_TRUE(jobs.Item(q("Scan"))->isLoaded()) << "loaded before it was copied";
    EXPECT_EQ(section("Settings_Import", "Other.cfg"), QByteArray("[Settings_Import]\r\nDensity=600\r\n\r\n"))
        << "a job the target holds is kept";
    // The copy is written with the newer key: UseOCREngine1=False and UseOP15=True in the source
    // become the single OCR_Engine=3.
    EXPECT_EQ(section("Settings_Scan", "Other.cfg"),
              "[Settings_Scan]\r\nDensity=150\r\n" + alwaysStored() + "OCR_Engine=3\r\n" + pagesToScan());
    EXPECT_TRUE(fileBytes("Other.cfg").contains("SettingNames=\"Import;Scan\""));

    // Overwriting replaces the whole section, so Density=600 disappears instead of being merged,
    // and the job moves to the end of the target's list.
    ASSERT_TRUE(jobs.CopyItemsTo(other, {q("Import")}, true));
    EXPECT_EQ(section("Settings_Import", "Other.cfg"),
              "[Settings_Import]\r\n" + alwaysStored() + "EnableScannerProcessing=False\r\n" + pagesToScan());
    EXPECT_EQ(other.jobnames(), (QStringList{q("Scan"), q("Import")}));
    // An unknown name raises AppError, unlike a failed write, which is reported by a false result.
    EXPECT_THROW(DropResult(jobs.CopyItemsTo(other, {q("Missing")}, true), "raises"), AppError);
}

TEST_F(Jobs, CollectionExportsJobsIntoAFileOfTheirOwn)
{
    writeFile("[Settings]\r\nSettingNames=\"Scan;Import\"\r\n\r\n[Settings_Scan]\r\nScanner=\"test:0\"\r\n");
    open();
    JobsSettings_Collection jobs;
    jobs.setSettingsStore(&store);
    ASSERT_TRUE(jobs.Load(false));
    // The exported file gets a names list of its own with just the requested job, not the list of
    // the source.
    ASSERT_TRUE(jobs.ExportItemsTo(path("Export.cfg"), {q("Scan")}, true));
    const QByteArray exported = fileBytes("Export.cfg");
    EXPECT_TRUE(exported.contains("[Settings]\r\nSettingNames=\"Scan\"\r\n")) << exported.toStdString();
    EXPECT_TRUE(section("Settings_Scan", "Export.cfg").contains("Scanner=\"test:0\"\r\n"));
    EXPECT_FALSE(exported.contains("Settings_Import"));
}

TEST_F(Jobs, CollectionAddsANewJobCopiedFromAnother)
{
    writeFile("[Settings]\r\nSettingNames=\"Scan\"\r\n\r\n[Settings_Scan]\r\nDensity=150\r\n");
    open();
    JobsSettings_Collection jobs;
    jobs.setSettingsStore(&store);
    ASSERT_TRUE(jobs.Load(false));
    ASSERT_TRUE(jobs.Item(q("Scan"))->Load());
    // The source is found without regard to case. Given a source, AddNew stores the new section
    // and the longer names list at once, with no separate Save.
    ASSERT_TRUE(jobs.AddNew(q("Scan Copy"), q("scan")));
    EXPECT_EQ(jobs.Item(q("Scan Copy"))->Density(), 150);
    EXPECT_TRUE(section("Settings_Scan Copy").contains("Density=150\r\n"));
    EXPECT_TRUE(fileBytes().contains("SettingNames=\"Scan;Scan Copy\""));
}
