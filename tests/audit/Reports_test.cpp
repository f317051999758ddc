/*
 * Loads, changes, saves and copies stored report definitions and compares the settings file that
 * results. The fixture writes a small settings file, opens a store on it and gives that store to
 * the collection, which must happen before a load. Each report has its own section beside a list
 * of names, and values missing from a section come from the defaults section. A stored value that
 * equals the default is left out on saving, so what a file holds depends on its own defaults
 * section.
 */
#include "settings/Report_Collection.h"
#include "support/InstalledSettings.h"
#include "support/SettingsFileTest.h"

#include <memory>

#include <gtest/gtest.h>

namespace {
// The defaults give SelectedFormat=1 and Weekly stores the same value, so saving can show that it
// is dropped. Daily stores no format, and the names list leaves out "_Default".
const QByteArray kFixture = "[REPORT DEFAULTS]\r\nSelectedFormat=1\r\n\r\n"
                            "[Reports]\r\nReportNames=\"Weekly;Daily\"\r\n\r\n"
                            "[Reports_Weekly]\r\nSelectedType=2\r\nSelectedDetailColumns=\"0,2,3\"\r\n"
                            "SelectedFormat=1\r\nSelectedFolder=\"/srv/reports\"\r\n\r\n"
                            "[Reports_Daily]\r\nSelectedDetails=False\r\nSelectedOperator=\"ann\"\r\n";

class Reports : public SettingsFileTest
{
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        writeFile(kFixture);
        open();
        reports.setSettingsStore(&store);
    }
    void TearDown() override
    {
        // The installed settings are taken out before the base fixture is torn down.
        userSettings.reset();
        SettingsFileTest::TearDown();
    }
    Report_Collection reports;
    // Set only by a test that needs user settings; while null, the report folder comes from the
    // settings file's place.
    std::unique_ptr<InstalledSettings> userSettings;
};
} // namespace

TEST_F(Reports, LoadSaveAndTheNamesLists)
{
    ASSERT_TRUE(reports.Load(true));
    // "_Default" is added at the end though the file does not name it.
    EXPECT_EQ(reports.names(), (QStringList{q("Weekly"), q("Daily"), q("_Default")}));
    EXPECT_EQ(reports.reportnames(), reports.names());
    ASSERT_TRUE(reports.CompleteLoad());
    const auto weekly = reports.Item(q("Weekly"));
    EXPECT_EQ(weekly->SelectedType(), 2);
    EXPECT_EQ(weekly->SelectedDetailColumns(), q("0,2,3"));
    // Weekly stores no output type, so this 1 is the default, and so is the true of
    // SelectedDetails below.
    EXPECT_EQ(weekly->SelectedOutputType(), 1);
    EXPECT_TRUE(weekly->SelectedDetails());
    EXPECT_FALSE(reports.Item(q("Daily"))->SelectedDetails());

    weekly->setSelectedOutputType(2);
    // The log is emptied so that the messages checked below come from the save.
    clearLog();
    ASSERT_TRUE(reports.Save(true));
    // Existing keys keep their order and the new SelectedOutputType goes to the end.
    // SelectedFormat=1 is gone, because it equals the value in the defaults section.
    EXPECT_EQ(section("Reports_Weekly"),
              QByteArray("[Reports_Weekly]\r\nSelectedType=2\r\nSelectedDetailColumns=\"0,2,3\"\r\n"
                         "SelectedFolder=\"/srv/reports\"\r\nSelectedOutputType=2\r\n"));
    EXPECT_TRUE(texts().contains(q("Saving Report settings")));
    EXPECT_TRUE(texts().contains(q("Saving Reports")));
    EXPECT_TRUE(texts().contains(q("Report saved Weekly Successfully")));
    EXPECT_TRUE(fileBytes().contains("[Reports]\r\nReportNames=\"Weekly;Daily;_Default\"\r\n"));
}

// The report folder's default is the "Reports" folder of the user's data folder: the
// source the user settings give, else the folder of the settings file.
TEST_F(Reports, ReportFolderDefaultsToTheDataFolder)
{
    // No section exists for this name, so each value has to come from the defaults.
    Report_Class fresh(q("Fresh"));
    fresh.setSettingsStore(&store);
    ASSERT_TRUE(fresh.Load());
    EXPECT_EQ(fresh.SelectedFolder(), tmp.path() + q("/Reports"));

    ProfileFile::DropCache();
    SettingsStore_Class other;
    other.setFileName(path("Other.cfg"));
    // With user settings in place their data folder decides, although the settings file still lies
    // in the temporary folder.
    userSettings = std::make_unique<InstalledSettings>(q("/data/velmora"));
    Report_Class elsewhere(q("Fresh"));
    elsewhere.setSettingsStore(&other);
    ASSERT_TRUE(elsewhere.Load());
    EXPECT_EQ(elsewhere.SelectedFolder(), q("/data/velmora/Reports"));
    EXPECT_EQ(other.StringSetting(q("REPORT DEFAULTS"), q("SelectedFolder"), QString(), true, false),
              q("/data/velmora/Reports"))
        << "the defaults section is filled with it";
}

TEST_F(Reports, CopyIntoAnotherStoreWritesTheSectionsAndTheNamesList)
{
    SettingsStore_Class otherStore;
    otherStore.setFileName(path("Other.cfg"));
    Report_Collection other;
    other.setSettingsStore(&otherStore);
    ASSERT_TRUE(reports.Load(false));
    // Connected before the copy, to the target and not the source. Copying, Loading and Copied are
    // watched too, so their absence from the list below is part of the check.
    CollectionEvents target(other, "dst", &Report_Collection::ReportTransfering,
                            &Report_Collection::ReportCopying, &Report_Collection::ReportLoading,
                            &Report_Collection::ReportTransfered, &Report_Collection::ReportCopied);
    // The names are given in the reverse of the stored order, and events, sections and names list
    // all follow the order given.
    ASSERT_TRUE(reports.CopyItemsTo(other, {q("Daily"), q("Weekly")}, false));
    EXPECT_EQ(target.seen, (QStringList{q("dst Transfering Daily"), q("dst Transfered Daily"),
                                        q("dst Transfering Weekly"), q("dst Transfered Weekly")}));
    // The target has no defaults section, so SelectedFormat=1 is written for both reports, for
    // Daily too, which had it only from the source's defaults. "_Default" was not asked for and
    // stays out of the list.
    EXPECT_EQ(fileBytes("Other.cfg"),
              QByteArray("[Reports_Daily]\r\nSelectedDetails=False\r\nSelectedFormat=1\r\n"
                         "SelectedOperator=\"ann\"\r\n\r\n"
                         "[Reports_Weekly]\r\nSelectedType=2\r\nSelectedDetailColumns=\"0,2,3\"\r\n"
                         "SelectedFolder=\"/srv/reports\"\r\nSelectedFormat=1\r\n\r\n"
                         "[Reports]\r\nReportNames=\"Daily;Weekly\"\r\n"));
}
