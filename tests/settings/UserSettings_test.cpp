/*
 * Checks the record that holds a workstation's user settings together with its collections of
 * jobs, routes, uploads, ZDX items, reports and barcodes. Most tests write a file, load the record
 * over it, change or save something, and then compare getters, log texts and the bytes of single
 * sections. Loading also checks each current-item name against its collection, so the names lists
 * and the current names have to agree or fall back to _Default. Later tests use a second store to
 * move job-button pages and annotation sets between files, watching that the bulk-save mode is put
 * back. The last test covers where data folders lie.
 */
#include "foundation/AppError.h"
#include "settings/Barcode_Collection.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Collection.h"
#include "settings/Routing_Collection.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Collection.h"
#include "support/SettingsFileTest.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
// Base of the record tests and of the parameterised ones. The record has no store until open()
// runs, which one test relies on to see what fails without it.
class UserSettings : public SettingsFileTest
{
protected:
    // Opens the base's store first, then gives it to the record; tests that skip load() must call
    // this before any file access.
    void open()
    {
        SettingsFileTest::open();
        record.setSettingsStore(&store);
    }
    // Loads the record over the file as it stands.
    void load(const QByteArray& bytes)
    {
        writeFile(bytes);
        open();
        // A fatal assertion in a helper leaves only the helper: the test is marked failed but
        // carries on after load().
        ASSERT_TRUE(record.Load());
    }
    // A second store over another file of the temporary folder.
    SettingsStore_Class& otherStore(const QByteArray& bytes, const char* name = "Other.cfg")
    {
        // The returned reference is to the fixture's single second store. Calling this again
        // points that same object at another file, so an earlier reference then sees the new file
        // too.
        writeFile(bytes, name);
        other.setFileName(path(name));
        return other;
    }
    QString folder() const { return tmp.path(); }

    UserSettings_Class record;
    SettingsStore_Class other;
};

// The user settings of a workstation with three jobs, one ZDX, an upload, two report
// definitions and a barcode sheet; no route is stored.
const QByteArray kWorkstation = "[Settings]\r\n"
                                "SettingNames=\"Invoices;Claims;Letters\"\r\n"
                                "LastSettingName=\"Claims\"\r\n"
                                "LastReportName=\"Monthly\"\r\n"
                                "LastBarcodeName=\"\"\r\n"
                                "AdminPassword=\"126-626466\"\r\n"
                                "Refresh_Rate=30\r\n"
                                "Use Batch Scanning Interface=False\r\n"
                                "TextTool_FontName=\"Verdana\"\r\n"
                                "RecentFiles=\"/a/one.tif;/a/TWO.tif;/a/two.tif\"\r\n"
                                "\r\n"
                                "[Settings_Claims]\r\nPagesToScan=5\r\n\r\n"
                                "[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"forms\"\r\n\r\n"
                                "[ZDX_Forms]\r\nNoOutputFile=True\r\n\r\n"
                                "[Upload]\r\nUploadNames=\"FTP\"\r\nLastUploadName=\"FTP\"\r\n\r\n"
                                "[Reports]\r\nReportNames=\"Monthly;_Default\"\r\n\r\n"
                                "[Barcodes]\r\nBarcodeNames=\"Sheet\"\r\n\r\n"
                                "[Job Buttons]\r\n"
                                "UseJobButtonMenuPage=False\r\n"
                                "JobButtonNames=\"Invoices;Claims;Gone\"\r\n"
                                "JobButtonPage=3\r\n"
                                "JobButtonGroupName0=\"Finance\"\r\n"
                                "\r\n"
                                "[Annotations]\r\n"
                                "EllipseTool_BackStyle=1\r\n"
                                "StampTool_Text0=\"Paid\"\r\n";
} // namespace

TEST_F(UserSettings, WorkstationFileLoadsWithValidCurrentItemsAndOthersUnloaded)
{
    load(kWorkstation);

    // The stored list has three jobs and no _Default, so the load adds it at the end.
    EXPECT_EQ(record.Jobs().jobnames(),
              (QStringList{q("Invoices"), q("Claims"), q("Letters"), q("_Default")}));
    EXPECT_EQ(record.LastSettingName(), q("Claims"));
    EXPECT_TRUE(record.Jobs().Item(q("Claims"))->isLoaded()) << "the current job is loaded";
    EXPECT_EQ(record.Jobs().Item(q("Claims"))->PagesToScan(), 5);
    // This is the contrast with Reports below. The job list lacks _Default, so it is created and
    // counts as loaded; ReportNames already lists it, so it is an ordinary stored item that waits
    // for its own load.
    EXPECT_TRUE(record.Jobs().Item(q("_Default"))->isLoaded()) << "a built-in item that had to be made";
    EXPECT_FALSE(record.Jobs().Item(q("Invoices"))->isLoaded());
    EXPECT_FALSE(record.Jobs().Item(q("Letters"))->isLoaded());

    EXPECT_EQ(record.LastZDXName(), q("forms")) << "found without regard to case, kept as written";
    EXPECT_TRUE(record.ZDXS().Item(q("Forms"))->isLoaded());
    EXPECT_TRUE(record.ZDXS().Item(q("Forms"))->NoOutputFile());
    EXPECT_EQ(record.LastUploadName(), q("FTP"));
    EXPECT_TRUE(record.Uploads().Item(q("FTP"))->isLoaded());
    // Without a [Routing] section the collection consists of the made _Default item, which is then
    // the current route as well.
    EXPECT_EQ(record.Routes().names(), QStringList{q("_Default")});
    EXPECT_EQ(record.LastRoutingName(), q("_Default"));
    EXPECT_TRUE(record.Reports().Item(q("Monthly"))->isLoaded());
    EXPECT_FALSE(record.Reports().Item(q("_Default"))->isLoaded()) << "listed, not current: left unloaded";
    EXPECT_EQ(record.LastBarcodeName(), q("_Default")) << "an empty name reads as the built-in item";
    EXPECT_FALSE(record.Barcodes().Item(q("Sheet"))->isLoaded());

    EXPECT_EQ(record.AdminPassword(), q("abc"));
    EXPECT_EQ(record.RefreshRate(), 30);
    EXPECT_FALSE(record.UseBatchScanningInterface());
    EXPECT_TRUE(record.ScannerHasADF()) << "a missing key reads its built-in default";
    EXPECT_EQ(record.TextToolFontName(), q("Verdana"));
    EXPECT_EQ(record.EllipseToolBackStyle(), 1);
    EXPECT_EQ(record.EllipseToolPenColour(), 16711680);
    EXPECT_EQ(record.StampToolRecentText(0), q("Paid"));
    EXPECT_EQ(record.RecentFileList(), (QStringList{q("/a/one.tif"), q("/a/TWO.tif")}))
        << "duplicates without regard to case are dropped, the first kept";
    // The file has no SettingsVersion key, and this is what such a file reads as. A save writes
    // the running version instead, as the next test shows.
    EXPECT_EQ(record.SettingsVersion(), q("3.0.0"));

    // Derived folders: the application-data folder is the settings file's own.
    EXPECT_EQ(record.ApplicationDataPath(), folder());
    EXPECT_EQ(record.AuditDirectory(), folder());
    EXPECT_EQ(record.DeleteDirectory(), folder() + q("/Deleted"));
    EXPECT_EQ(record.AuditDatabasePath(), folder() + q("/Velmora_Audit.db"));
    // Number 0 gives the plain name; any other number tested adds a leading "~" and the number
    // before the extension.
    EXPECT_EQ(record.TempFilePath(0), folder() + q("/Cache/Velmoratmp.tif"));
    EXPECT_EQ(record.TempFilePath(3), folder() + q("/Cache/~Velmoratmp3.tif"));
    // The extension may come with or without its dot, and one dot results in both cases. An empty
    // extension adds no dot at all.
    EXPECT_EQ(record.OCRTempFile(q("txt")), folder() + q("/Cache/~ocrtemp.txt"));
    EXPECT_EQ(record.OCRPageFile(q(".tif")), folder() + q("/Cache/~ocrpage.tif"));
    EXPECT_EQ(record.OMRPageFile(QString()), folder() + q("/Cache/~omrpage"));

    // Job buttons: a button names its job only while the job exists.
    EXPECT_EQ(record.JobButtonName(0), q("Invoices"));
    EXPECT_EQ(record.JobButtonName(2), QString()) << "the job of this button no longer exists";
    // Reading past the three stored names gives an empty name and does not throw, unlike setting a
    // button past the limit.
    EXPECT_EQ(record.JobButtonName(99), QString());
    EXPECT_EQ(record.JobButtonPage(), 3);
    // With true, an unnamed group gets a placeholder counted from 1, so index 1 reads "(Group 2)".
    // With false it stays empty.
    EXPECT_EQ(record.JobButtonGroupNames(true).mid(0, 2), (QStringList{q("Finance"), q("(Group 2)")}));
    // A page has two groups, so index 27 is the second group of page 14: 13 * 2 + 1.
    EXPECT_EQ(record.JobButtonGroupNames(false)[27], QString());

    EXPECT_TRUE(texts().contains(q("User Settings Loaded Successfully")));
    EXPECT_FALSE(texts().contains(q("UserSettings_Class.LastSettingName")));
}

TEST_F(UserSettings, SaveWritesEveryKeyIntoItsSectionInTheFixedOrder)
{
    load(QByteArray());
    ASSERT_TRUE(record.Save(false));

    // [Reports] and [Barcodes] are absent because the current report and barcode names are stored
    // in [Settings]; their own sections come only with the items, when saveAll is set.
    EXPECT_EQ(sectionNames(), (QStringList{q("Settings"), q("ZDX"), q("Upload"), q("Routing"),
                                           q("Job Buttons"), q("Annotations")}))
        << "no item section without saveAll";
    // Every key of the table, every index, in its own section, whatever its value.
    for (const KeyEntry& entry : UserSettings_Class::keyEntries())
        for (int i = 0; i < entry.count(); ++i) {
            // The leading line break and the trailing '=' pin the match to a whole key at the
            // start of a line. Without them a key could be found inside a longer one, such as row
            // 1 inside row 10.
            const QByteArray line = "\r\n" + SettingsObject::keyName(entry, i).toUtf8() + '=';
            EXPECT_TRUE(section(entry.options.section).contains(line))
                << entry.options.section << line.data();
        }
    const QByteArray settings = section("Settings");
    // Each of these values comes from an empty file, so they are built-in defaults, apart from the
    // version and the folder, which are worked out at run time.
    EXPECT_TRUE(settings.contains("\r\nSettingsVersion=\"1.0.0\"\r\n")) << "the running version";
    EXPECT_TRUE(settings.contains("\r\nAppDataPath=\"" + folder().toUtf8() + "\"\r\n"));
    EXPECT_TRUE(settings.contains("\r\nRefresh_Rate=15\r\n"));
    EXPECT_TRUE(settings.contains("\r\nProfileAppName=\"VELMORA\"\r\n"));
    EXPECT_TRUE(settings.contains("\r\nUse Batch Scanning Interface=True\r\n"));
    EXPECT_TRUE(settings.contains("\r\nLastSettingName=\"_Default\"\r\n"));
    EXPECT_TRUE(section("ZDX").contains("\r\nLastZDXName=\"_Default\"\r\n"));
    EXPECT_FALSE(settings.contains("EllipseTool_")) << "annotation keys only in [Annotations]";
    EXPECT_TRUE(texts().contains(q("User Settings Saved Successfully")));

    // With saveAll the collections write their items and names lists as well.
    ASSERT_TRUE(record.Save(true));
    // Sections already written gain a names list, which the save without saveAll had left out;
    // [Reports] and [Barcodes] now appear for the first time.
    EXPECT_TRUE(section("Settings").contains("\r\nSettingNames=\"_Default\"\r\n"));
    EXPECT_TRUE(section("ZDX").contains("\r\nZDXNames=\"_Default\"\r\n"));
    EXPECT_TRUE(section("Routing").contains("\r\nRoutingNames=\"_Default\"\r\n"));
    EXPECT_TRUE(section("Upload").contains("\r\nUploadNames=\"_Default\"\r\n"));
    EXPECT_TRUE(section("Reports").contains("ReportNames=\"_Default\""));
    EXPECT_TRUE(section("Barcodes").contains("BarcodeNames=\"_Default\""));

    // What was saved loads back equal.
    ProfileFile::DropCache();
    // A new store and a new record, after dropping the cache, so that nothing still in memory from
    // the save can hide a value that never reached the file.
    SettingsStore_Class again;
    again.setFileName(path());
    UserSettings_Class back;
    back.setSettingsStore(&again);
    ASSERT_TRUE(back.Load());
    EXPECT_TRUE(back.SameValuesAs(record));
}

// Neither load() nor open() runs here, so the record has no store. Both calls must return false
// and log the failure instead of raising.
TEST_F(UserSettings, SaveWithoutStoreFailsAndSays)
{
    EXPECT_FALSE(record.Save(false));
    EXPECT_FALSE(record.Load());
    EXPECT_TRUE(texts().contains(q("User Settings Saved with Errors")));
    EXPECT_TRUE(texts().contains(q("User Settings Loaded with Errors")));
}

// A current-item name that names no item of its collection.
struct MissingCurrentItem
{
    const char* name;
    // Holds a current name "Gone" that is in no names list; in some rows the list is missing
    // altogether.
    const char* stored; // the file
    // Serves both as the argument of value() and as the index into keyEntries(), so the key
    // numbers must follow the order of that table.
    int key;
    // The section the current name is stored in, which need not be the collection's own: for
    // reports and barcodes it is [Settings].
    const char* section;
    // Must match a logged text in full, since it is looked up as an element of a string list.
    const char* logged;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const MissingCurrentItem& c, std::ostream* out)
{
    *out << c.name;
}

class MissingCurrentItems : public UserSettings, public ::testing::WithParamInterface<MissingCurrentItem>
{
};

TEST_P(MissingCurrentItems, FallBackToTheBuiltInItem)
{
    const MissingCurrentItem& c = GetParam();
    // The fallback happens while loading, so no setter is called. The record then holds _Default,
    // and the save below replaces "Gone" in the file.
    load(c.stored);
    EXPECT_EQ(record.value(c.key).toString(), q("_Default"));
    EXPECT_TRUE(texts().contains(q(c.logged))) << texts().join(u'\n').toStdString();
    ASSERT_TRUE(record.Save(false));
    const QByteArray key = UserSettings_Class::keyEntries()[static_cast<size_t>(c.key)].key;
    EXPECT_TRUE(section(c.section).contains("\r\n" + key + "=\"_Default\"\r\n")) << section(c.section).data();
}

// A row for each of the six collections, since each has its own key, section and wording of the
// message. The list "A" in the first two rows shows that an available item is not picked in place
// of _Default.
INSTANTIATE_TEST_SUITE_P(
    EveryCollection, MissingCurrentItems,
    ::testing::Values(
        MissingCurrentItem{
            "Job", "[Settings]\r\nSettingNames=\"A\"\r\nLastSettingName=\"Gone\"\r\n",
            UserSettings_Class::Key_LastSettingName, "Settings",
            "UserSettings_Class.LastSettingName: 'Gone' not found using default job as current job"},
        MissingCurrentItem{
            "Route", "[Routing]\r\nRoutingNames=\"A\"\r\nLastRoutingName=\"Gone\"\r\n",
            UserSettings_Class::Key_LastRoutingName, "Routing",
            "UserSettings_Class.LastRoutingName: 'Gone' not found using default route as current "
            "route"},
        MissingCurrentItem{
            "Upload", "[Upload]\r\nLastUploadName=\"Gone\"\r\n", UserSettings_Class::Key_LastUploadName,
            "Upload",
            "UserSettings_Class.LastUploadName: 'Gone' not found using default upload as current "
            "upload"},
        MissingCurrentItem{
            "ZDX", "[ZDX]\r\nLastZDXName=\"Gone\"\r\n", UserSettings_Class::Key_LastZDXName, "ZDX",
            "UserSettings_Class.LastZDXName: 'Gone' not found using default zdx as current zdx"},
        MissingCurrentItem{
            "Report", "[Settings]\r\nLastReportName=\"Gone\"\r\n", UserSettings_Class::Key_LastReportName,
            "Settings",
            "UserSettings_Class.LastReportName: 'Gone' not found using default report as current "
            "report"},
        MissingCurrentItem{
            "Barcode", "[Settings]\r\nLastBarcodeName=\"Gone\"\r\n", UserSettings_Class::Key_LastBarcodeName,
            "Settings",
            "UserSettings_Class.LastBarcodeName: 'Gone' not found using default barcode as current "
            "barcode"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserSettings, NameOfNoItemAndNoBuiltInItemStaysAndIsNotWritten)
{
    load("[Settings]\r\nSettingNames=\"A\"\r\nLastSettingName=\"A\"\r\n");
    // Takes away the item the fallback needs. With _Default still present, the name set below
    // would be replaced by it instead of staying.
    EXPECT_TRUE(record.Jobs().Remove(q("_Default"), false));
    // Clears what the load and the removal logged, so the message found below comes from the
    // setter.
    clearLog();
    // With AutoSave on, a setter normally writes its value to the file at once. That makes the
    // unchanged "A" in the file meaningful: the write was held back because the name matches no
    // item.
    record.setAutoSave(true);
    record.setLastSettingName(q("Nope"));
    record.setAutoSave(false);
    EXPECT_EQ(record.LastSettingName(), q("Nope"));
    EXPECT_TRUE(texts().contains(q(
        "UserSettings_Class.LastSettingName: Jobs 'Nope' and '_Default' not found. this will cause errors")));
    EXPECT_TRUE(section("Settings").contains("LastSettingName=\"A\"")) << "the stored name is left as it was";
}

TEST_F(UserSettings, KeysOfOlderFilesMoveToTheirOwnSectionsAtTheFirstSave)
{
    const QByteArray old = "[Settings]\r\n"
                           "LineTool_PenSize=4\r\n"
                           "StampTool_Text1=\"First\"\r\n"
                           "StampTool_Text2=\"Second\"\r\n"
                           "TextTool_FontSize=30\r\n"
                           "JobButtonNames=\"a;b\"\r\n"
                           "JobButtonGroupName1=\"Two\"\r\n"
                           "UseJobButtonInterface=True\r\n";
    load(old);
    // The file has no [Annotations] section, so the record reads these keys from [Settings]. After
    // the save below, a new record finds the section and uses it.
    EXPECT_FALSE(record.UseAnnotationsSection());
    EXPECT_EQ(record.LineToolPenSize(), 4);
    // The numbers shift by one on reading: StampTool_Text1 becomes index 0 and StampTool_Text2
    // index 1. The new section counts from 0, as the saved lines below show.
    EXPECT_EQ(record.StampToolRecentText(0), q("First")) << "older files number the texts from 1";
    EXPECT_EQ(record.StampToolRecentText(1), q("Second"));
    EXPECT_EQ(record.JobButtonGroupName(1), q("Two"));
    EXPECT_EQ(fileBytes(), old) << "a file that is only loaded keeps its layout";

    ASSERT_TRUE(record.Save(false));
    const QByteArray settings = section("Settings");
    // The bare prefixes also catch every numbered row, so a leftover StampTool_Text2 would fail
    // just like the first. Leaving the old keys behind would give two places for one value.
    for (const char* moved : {"LineTool_PenSize", "StampTool_Text", "JobButtonNames", "JobButtonGroupName"})
        EXPECT_FALSE(settings.contains(moved)) << moved;
    EXPECT_TRUE(settings.contains("\r\nTextTool_FontSize=30\r\n")) << "the text-tool keys stay in [Settings]";
    EXPECT_TRUE(settings.contains("\r\nUseJobButtonInterface=True\r\n"));
    const QByteArray annotations = section("Annotations");
    EXPECT_TRUE(annotations.contains("\r\nLineTool_PenSize=4\r\n"));
    EXPECT_TRUE(annotations.contains("\r\nStampTool_Text0=\"First\"\r\nStampTool_Text1=\"Second\"\r\n"));
    EXPECT_FALSE(annotations.contains("TextTool_FontSize"));
    EXPECT_TRUE(section("Job Buttons").contains("\r\nJobButtonGroupName1=\"Two\"\r\n"));

    // Loads the file in its new layout. The text must still be at index 0; shifting the numbers a
    // second time would lose or move it.
    UserSettings_Class back;
    back.setSettingsStore(&store);
    ASSERT_TRUE(back.Load());
    EXPECT_TRUE(back.UseAnnotationsSection());
    EXPECT_TRUE(back.UseJobButtonsSection());
    EXPECT_EQ(back.StampToolRecentText(0), q("First"));
}

// Stamp texts with line breaks are stored on one line.
struct StampText
{
    const char* name;
    const char* text;
    // As it stands between the quotes in the file. The doubled backslash is C++ escaping: the file
    // has one backslash followed by 013.
    const char* stored;
    // Differs from text where the input had a lone line feed, because the code stands for a full
    // Windows line end.
    const char* readBack;
};
void PrintTo(const StampText& c, std::ostream* out)
{
    *out << c.name;
}

class StampTexts : public UserSettings, public ::testing::WithParamInterface<StampText>
{
};

TEST_P(StampTexts, LineBreaksAreStoredAsACodeAndReadBack)
{
    const StampText& c = GetParam();
    load(QByteArray());
    // A raw line break in the file would end the key's line early and cut the value off, so the
    // text has to be coded before it is written.
    record.setStampToolRecentText(q(c.text), 0);
    ASSERT_TRUE(record.Save(false));
    EXPECT_TRUE(section("Annotations").contains(QByteArray("\r\nStampTool_Text0=\"") + c.stored + "\"\r\n"))
        << section("Annotations").data();
    UserSettings_Class back;
    back.setSettingsStore(&store);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.StampToolRecentText(0), q(c.readBack));
}

// Both kinds of line break are stored as the same code and therefore read back alike: "Paid\nin
// full" returns with a carriage return added. Text without a break is stored unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, StampTexts,
    ::testing::Values(StampText{"WindowsLineEnd", "Paid\r\nin full", "Paid\\013in full", "Paid\r\nin full"},
                      StampText{"LineFeedOnly", "Paid\nin full", "Paid\\013in full", "Paid\r\nin full"},
                      StampText{"OneLine", "Approved", "Approved", "Approved"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserSettings, RecentStampTextsKeepThirtyNewestFirst)
{
    load(QByteArray());
    // Adds t0 to t30, one more than the list holds. Each goes to the front, so text n ends at
    // index 30 - n: t30 at 0, t1 at 29, and t0 is gone.
    for (int i = 0; i < 31; ++i)
        record.AddStampToolRecentText(q("t") + QString::number(i));
    EXPECT_EQ(record.StampToolRecentText(0), q("t30"));
    EXPECT_EQ(record.StampToolRecentText(29), q("t1")) << "the 31st falls off";
    // Matches "t5" without regard to case. That entry, at index 25, is removed and the new
    // spelling goes to the front. So t4 moves down one and up one and stays at index 26; had the
    // old entry remained, it would be at 27.
    record.AddStampToolRecentText(q("T5"));
    EXPECT_EQ(record.StampToolRecentText(0), q("T5"));
    EXPECT_EQ(record.StampToolRecentText(26), q("t4")) << "the older spelling left the list";
    // With true only the newest text goes: T5 leaves, t30 moves back to index 0, and the last
    // place becomes empty.
    record.ClearStampToolRecentText(true);
    EXPECT_EQ(record.StampToolRecentText(0), q("t30"));
    EXPECT_EQ(record.StampToolRecentText(29), QString());
    // With false the whole list is emptied. Removing one more entry would leave t29 at index 0.
    record.ClearStampToolRecentText(false);
    EXPECT_EQ(record.StampToolRecentText(0), QString());
}

TEST_F(UserSettings, RecentFilesKeepEightNewestFirst)
{
    load(QByteArray());
    EXPECT_EQ(record.RecentFileCount(), 0);
    for (int i = 1; i <= 8; ++i)
        record.AddRecentFile(QStringLiteral("/scans/%1.tif").arg(i));
    // The blanks are trimmed and the path matches /scans/3.tif without regard to case, so the
    // entry moves and the count stays at eight.
    record.AddRecentFile(q(" /SCANS/3.TIF "));
    EXPECT_EQ(record.RecentFileList().mid(0, 2), (QStringList{q("/SCANS/3.TIF"), q("/scans/8.tif")}))
        << "moved to the front with the new letter case";
    EXPECT_EQ(record.RecentFileCount(), 8);
    // A new path on a full list pushes out the last one. The move of 3.tif did not change the
    // tail, so that is still 1.tif.
    record.AddRecentFile(q("/scans/9.tif"));
    EXPECT_EQ(record.RecentFileCount(), 8);
    EXPECT_FALSE(record.RecentFileList().contains(q("/scans/1.tif"))) << "the oldest dropped";
    // A path of blanks alone is ignored and does not take the front place.
    record.AddRecentFile(q("   "));
    EXPECT_EQ(record.RecentFileList().first(), q("/scans/9.tif"));
}

TEST_F(UserSettings, JobButtonPagesAndNamesStayInTheirBounds)
{
    struct PageCase
    {
        bool menuPage;
        int32_t set;
        int32_t kept;
    };
    // The upper bound is 14 pages. The lower one depends on the menu page, which is page 0: -3
    // becomes 0 with the menu page and 1 without it. A page within the bounds is kept.
    for (const PageCase c :
         {PageCase{false, 20, 14}, PageCase{true, -3, 0}, PageCase{false, -3, 1}, PageCase{false, 7, 7}}) {
        // Set before the page, because the lower bound applied by setJobButtonPage() depends on
        // it.
        record.setUseJobButtonMenuPage(c.menuPage);
        record.setJobButtonPage(c.set);
        EXPECT_EQ(record.JobButtonPage(), c.kept) << c.menuPage << ' ' << c.set;
    }

    // The stored page 5 is valid but not used when the menu page is on. Without the menu page the
    // stored page is kept, as the workstation test shows with page 3.
    load("[Job Buttons]\r\nUseJobButtonMenuPage=True\r\nJobButtonPage=5\r\n");
    EXPECT_EQ(record.JobButtonPage(), 0) << "the menu page is shown after every load";

    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QString::number(i);
    // A list that is too long is cut to the limit without an error, whereas naming a single button
    // past the limit raises.
    record.setJobButtonNames(many.join(u';'));
    EXPECT_EQ(record.JobButtonNames().split(u';').size(), UserSettings_Class::MaxJobButtons);
    // Button numbers start at 0, so the limit itself is the first number refused.
    EXPECT_THROW(record.setJobButtonName(UserSettings_Class::MaxJobButtons, q("x")), AppError);

    // A button's name is kept in memory only; it reaches the file with the next save.
    const QByteArray before = fileBytes();
    // AutoSave is on to show that setJobButtonName() is an exception: the file bytes stay the same
    // although other setters would write at once.
    record.setAutoSave(true);
    record.setJobButtonName(3, q("_Default"));
    record.setAutoSave(false);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(record.JobButtonName(3), q("_Default"));
}

// ---- Job-button pages between two stores --------------------------------------------

namespace {
// Three pages of 14 buttons: page p holds jobs "p-0" ... "p-13" where they exist.
QByteArray threePages()
{
    QStringList names;
    for (int p = 1; p <= 3; ++p)
        for (int b = 0; b < 14; ++b)
            names << QStringLiteral("%1-%2").arg(p).arg(b);
    // Group names sit at (page - 1) * 2 and the index after it, so 0 and 1 belong to page 1, and 4
    // and 5 to page 3. Page 2 has no group names. Button b of page p is entry (p - 1) * 14 + b of
    // the list.
    return "[Job Buttons]\r\nUseJobButtonMenuPage=False\r\nJobButtonNames=\"" + names.join(u';').toUtf8() +
           "\"\r\nJobButtonGroupName0=\"P1a\"\r\nJobButtonGroupName1=\"P1b\"\r\n"
           "JobButtonGroupName4=\"P3a\"\r\nJobButtonGroupName5=\"P3b\"\r\n";
}
} // namespace

TEST_F(UserSettings, ExportedPagesTakeTheFirstPagesOfTheTargetUnlessNumbersAreKept)
{
    QStringList jobs;
    for (int p = 1; p <= 5; ++p)
        for (int b = 0; b < 14; ++b)
            jobs << QStringLiteral("j%1-%2").arg(p).arg(b);
    // The same 70 names are used as jobs and as buttons, so each button has an existing job and no
    // name reads as empty.
    load("[Settings]\r\nSettingNames=\"" + jobs.join(u';').toUtf8() +
         "\"\r\n\r\n[Job Buttons]\r\nUseJobButtonMenuPage=False\r\nJobButtonNames=\"" +
         jobs.join(u';').toUtf8() +
         "\"\r\nJobButtonGroupName4=\"Three\"\r\nJobButtonGroupName8=\"Five\"\r\nJobButtonGroupName9=\"Five "
         "b\"\r\n");
    SettingsStore_Class& target = otherStore(threePages());

    // Without kept numbers, the pages are placed in the order given: page 3 becomes page 1 and
    // page 5 becomes page 2. Source entry 28, "j3-0", therefore lands at 0, and entry 56, "j5-0",
    // at 14.
    ASSERT_TRUE(record.ExportJobButtonPagesTo(target, {3, 5}, 14, false));
    const QStringList names =
        target.StringSetting(q("Job Buttons"), q("JobButtonNames"), QString(), true, false).split(u';');
    // The target had 3 * 14 names and still has them: pages are replaced in place, not inserted,
    // so page 3 keeps its position from entry 28 on.
    ASSERT_EQ(names.size(), 42);
    EXPECT_EQ(names[0], q("j3-0"));
    EXPECT_EQ(names[13], q("j3-13"));
    EXPECT_EQ(names[14], q("j5-0"));
    EXPECT_EQ(names[28], q("3-0")) << "the target's other pages stay";
    // Groups move with their page: 4 goes to 0, 8 to 2 and 9 to 3. Page 3 of the source has no
    // second group name, and that empty name overwrites the target's "P1b" so that no old caption
    // remains above new buttons.
    const QByteArray buttons = section("Job Buttons", "Other.cfg");
    for (const char* line :
         {"JobButtonGroupName0=\"Three\"", "JobButtonGroupName1=\"\"", "JobButtonGroupName2=\"Five\"",
          "JobButtonGroupName3=\"Five b\"", "JobButtonGroupName4=\"P3a\""})
        EXPECT_TRUE(buttons.contains(line)) << line;
    EXPECT_FALSE(target.INIFile().BulkSave());

    // With kept numbers page 5 stays page 5, so its group name is written at index 8. The target's
    // list, which ended at page 3, has to grow for it.
    ASSERT_TRUE(record.ExportJobButtonPagesTo(target, {5}, 14, true));
    EXPECT_TRUE(section("Job Buttons", "Other.cfg").contains("JobButtonGroupName8=\"Five\""));
    EXPECT_THROW(DropResult(record.ExportJobButtonPagesTo(target, {15}, 14, true), "raises"), AppError);
    // Bulk mode must be off after the exception too; left on, later single writes would wait in
    // memory.
    EXPECT_FALSE(target.INIFile().BulkSave());
}

TEST_F(UserSettings, ImportWithClearingLeavesOnlyTheImportedPages)
{
    load("[Settings]\r\nSettingNames=\"mine;2-0;2-1\"\r\n\r\n[Job "
         "Buttons]\r\nUseJobButtonMenuPage=False\r\nJobButtonNames=\"mine\"\r\n"
         "JobButtonGroupName0=\"Mine\"\r\n");
    // Confirms that page 1 holds a button before the import, so that its absence afterwards is due
    // to the clearing.
    ASSERT_EQ(record.JobButtonName(0), q("mine"));
    SettingsStore_Class& source = otherStore(threePages());
    // Source page 2 goes to page 2 here, and the last argument empties the other pages. Its first
    // button lands at entry (2 - 1) * 14 = 14.
    ASSERT_TRUE(record.ImportJobButtonPagesFrom(source, {2}, {2}, 14, true));
    EXPECT_EQ(record.JobButtonName(0), QString()) << "every other page is empty";
    EXPECT_EQ(record.JobButtonGroupName(0), QString());
    EXPECT_EQ(record.JobButtonName(14), q("2-0"));
    EXPECT_EQ(record.JobButtonName(15), q("2-1"));
    EXPECT_EQ(record.JobButtonName(16), QString()) << "its job does not exist here";
    // The raw list still has "2-2" even though JobButtonName(16) is empty. The missing job hides
    // the name on reading but does not delete it.
    EXPECT_EQ(record.JobButtonNames().split(u';')[16], q("2-2"));
}

TEST_F(UserSettings, ImportWithUnequalPageListsUsesTheSourcePageNumbers)
{
    load(QByteArray());
    SettingsStore_Class& source = otherStore(threePages());
    // One source page against two target pages cannot be paired, so the target list is ignored and
    // page 3 goes to page 3: group index 4 and button entry 28. The call still succeeds, and the
    // mismatch is only logged.
    ASSERT_TRUE(record.ImportJobButtonPagesFrom(source, {3}, {1, 2}, 14, false));
    EXPECT_TRUE(texts().contains(q("Source and target page number arrays are different lengths")));
    EXPECT_EQ(record.JobButtonGroupName(4), q("P3a"));
    EXPECT_EQ(record.JobButtonNames().split(u';')[28], q("3-0"));
    // Page 1 was named in the ignored target list and must stay untouched.
    EXPECT_EQ(record.JobButtonGroupName(0), QString());
}

TEST_F(UserSettings, ImportOfAPagePastTheSourceListLeavesBulkModeAndImportsEmptyButtons)
{
    load(QByteArray());
    SettingsStore_Class& source = otherStore(threePages());
    // The source has 42 names, while page 5 would start at entry 56. The missing entries are read
    // as empty buttons, so page 2 of the record is filled with blanks rather than the import
    // failing halfway.
    ASSERT_TRUE(record.ImportJobButtonPagesFrom(source, {3, 5}, {1, 2}, 14, false));
    EXPECT_FALSE(store.INIFile().BulkSave());
    const QStringList names = record.JobButtonNames().split(u';');
    // Two pages of 14 are kept, including the trailing empty names of the second page.
    ASSERT_EQ(names.size(), 28);
    EXPECT_EQ(names[0], q("3-0"));
    EXPECT_EQ(names[14], QString()) << "page 5 lies past the source's list";

    // A page that does not exist is refused before anything changes.
    EXPECT_THROW(DropResult(record.ImportJobButtonPagesFrom(source, {1, 15}, {1, 2}, 14, true), "raises"),
                 AppError);
    // Page 0 is the menu page and holds no buttons, so it cannot be a target. The call after it is
    // refused with no pages and no buttons per page.
    EXPECT_THROW(DropResult(record.ImportJobButtonPagesFrom(source, {1}, {0}, 14, false), "raises"),
                 AppError);
    EXPECT_THROW(DropResult(record.ImportJobButtonPagesFrom(source, {}, {}, 0, false), "raises"), AppError);
    EXPECT_FALSE(store.INIFile().BulkSave());
    // The refused import of page 15 had asked for clearing and also named the valid page 1. That
    // "3-0" is still here shows the page numbers are checked before any page is emptied or copied.
    EXPECT_EQ(record.JobButtonNames().split(u';')[0], q("3-0"));

    // Out of bulk mode, a single value written with AutoSave reaches the file at once.
    record.setAutoSave(true);
    record.setRefreshRate(42);
    record.setAutoSave(false);
    EXPECT_TRUE(section("Settings").contains("Refresh_Rate=42"));
}

// ---- Annotation sets between two stores ---------------------------------------------

TEST_F(UserSettings, ImportedAnnotationSetSurvivesTheNextSave)
{
    // Both files share two annotation keys with different values. OwnOnly exists only here and the
    // stamp text only in the source, so replacing, keeping and adding can be told apart.
    load("[Annotations]\r\nEllipseTool_BackStyle=2\r\nEllipseTool_PenSize=1\r\nOwnOnly=1\r\n\r\n"
         "[Settings]\r\nTextTool_FontName=\"Mine\"\r\n");
    SettingsStore_Class& source = otherStore(
        "[Annotations]\r\nEllipseTool_BackStyle=3\r\nEllipseTool_PenSize=9\r\nStampTool_Text0=\"Fax\"\r\n"
        "\r\n[Settings]\r\nTextTool_FontName=\"Theirs\"\r\n");
    ASSERT_TRUE(record.ImportAnnotationsFrom(source));
    // The import has to refresh the record as well as the file. If the record still held pen size
    // 1, the save below would write it over the imported 9.
    EXPECT_EQ(record.EllipseToolPenSize(), 9);
    EXPECT_EQ(record.StampToolRecentText(0), q("Fax"));

    ASSERT_TRUE(record.Save(false));
    const QByteArray annotations = section("Annotations");
    EXPECT_TRUE(annotations.contains("\r\nEllipseTool_PenSize=9\r\n")) << annotations.data();
    EXPECT_TRUE(annotations.contains("\r\nEllipseTool_BackStyle=3\r\n"));
    EXPECT_TRUE(annotations.contains("\r\nOwnOnly=1\r\n")) << "keys only in the destination stay";
    EXPECT_TRUE(section("Settings").contains("TextTool_FontName=\"Mine\""))
        << "text-tool keys are not copied";
}

TEST_F(UserSettings, AnnotationTransfersPutBackTheBulkModeTheyFound)
{
    load("[Annotations]\r\nEllipseTool_BackStyle=2\r\n");
    // Hides the fixture's member of the same name but refers to that very object.
    SettingsStore_Class& other = otherStore("[Annotations]\r\nEllipseTool_BackStyle=1\r\n");
    // Starting from both states tells putting the mode back apart from simply switching it off;
    // the second would fail in the first round.
    for (const bool bulk : {true, false}) {
        SCOPED_TRACE(bulk ? "bulk saving on before" : "bulk saving off before");
        store.INIFile().setBulkSave(bulk);
        other.INIFile().setBulkSave(bulk);
        EXPECT_TRUE(record.LoadAnnotations());
        EXPECT_EQ(store.INIFile().BulkSave(), bulk);
        EXPECT_TRUE(record.ImportAnnotationsFrom(other));
        EXPECT_EQ(store.INIFile().BulkSave(), bulk);
        // An export writes to the other store, so it is that store's mode which must be unchanged,
        // while the calls before and after it work on the record's own.
        EXPECT_TRUE(record.ExportAnnotationsTo(other));
        EXPECT_EQ(other.INIFile().BulkSave(), bulk);
        EXPECT_TRUE(record.Save(false));
        EXPECT_EQ(store.INIFile().BulkSave(), bulk);
    }
}

TEST_F(UserSettings, ExportedAnnotationSetIsCopiedAsStored)
{
    load("[Annotations]\r\nEllipseTool_BackStyle=2\r\nStampTool_Text0=\"a\\013b\"\r\n\r\n"
         "[Settings]\r\nTextTool_FontName=\"Mine\"\r\n");
    SettingsStore_Class& target = otherStore("[Annotations]\r\nTheirsOnly=5\r\n");
    // The stored bytes are copied without decoding, so the line-break code arrives as it is. The
    // target's own key stays in front, and the copied keys follow it.
    ASSERT_TRUE(record.ExportAnnotationsTo(target));
    EXPECT_EQ(
        section("Annotations", "Other.cfg"),
        QByteArray(
            "[Annotations]\r\nTheirsOnly=5\r\nEllipseTool_BackStyle=2\r\nStampTool_Text0=\"a\\013b\"\r\n"));
    EXPECT_FALSE(target.INIFile().BulkSave());
    // Source and destination are the same section here, so clearing or rewriting it while it is
    // being read would lose the set.
    EXPECT_TRUE(record.ExportAnnotationsTo(store)) << "into its own store: the set stays as it is";
    EXPECT_TRUE(section("Annotations").contains("EllipseTool_BackStyle=2"));
}

TEST_F(UserSettings, CompleteLoadLoadsEveryItemOfEveryCollection)
{
    load(kWorkstation);
    QStringList loading;
    // Connected after load(), so the items loaded by then are not recorded. The handlers take a
    // QString& to fit the signal's parameter.
    QObject::connect(&record.Jobs(), &JobsSettings_Collection::JobLoading, [&](QString& n) { loading << n; });
    QObject::connect(&record.ZDXS(), &ZDX_Collection::ZDXLoading, [&](QString& n) { loading << n; });
    EXPECT_TRUE(record.CompleteLoad());
    // Claims and _Default were loaded with the record and raise nothing again, which leaves two
    // jobs. Forms was loaded too, so no ZDX name shows up. The order is that of the names list.
    EXPECT_EQ(loading, (QStringList{q("Invoices"), q("Letters")}));
    EXPECT_TRUE(record.Reports().Item(q("_Default"))->isLoaded());
    EXPECT_TRUE(record.Barcodes().Item(q("Sheet"))->isLoaded());
}

TEST_F(UserSettings, SMTPIsConfiguredOnlyWithEveryValue)
{
    load(QByteArray());
    EXPECT_FALSE(record.SMTPConfigured());
    // The names come back in a fixed order, whatever order the setters are called in, so a list
    // can be compared directly.
    EXPECT_EQ(record.SMTPMissingSettings(), (QStringList{q("SMTPHost"), q("SMTPLogin"), q("SMTPPassword"),
                                                         q("SMTPSendersName"), q("SMTPReplyAddress")}));
    record.setSMTPHost(q("mail"));
    record.setSMTPLogin(q("me"));
    record.setSMTPPassword(q("pw"));
    record.setSMTPSendersName(q("Me"));
    // Four of the five values are set; one missing value is enough to count as not configured.
    EXPECT_FALSE(record.SMTPConfigured());
    EXPECT_EQ(record.SMTPMissingSettings(), QStringList{q("SMTPReplyAddress")});
    record.setSMTPReplyAddress(q("me@example.org"));
    EXPECT_TRUE(record.SMTPConfigured());
    EXPECT_TRUE(record.SMTPMissingSettings().isEmpty());
    // Blanks are no value.
    record.setSMTPLogin(q("  "));
    record.setSMTPSendersName(q("\t"));
    EXPECT_FALSE(record.SMTPConfigured());
    EXPECT_EQ(record.SMTPMissingSettings(), (QStringList{q("SMTPLogin"), q("SMTPSendersName")}));
}

// The user's settings folder (XDG config home) holds settings only: a settings file there
// has its data folders at the same place under the data home; any other file keeps them
// beside itself.
TEST(UserSettingsDataFolder, ASettingsFileInTheSettingsFolderKeepsItsDataInTheDataHome)
{
    // Both folders are asked from Qt, so the expected paths follow the environment the test runs
    // in.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The part of the path below the settings folder is kept under the data home: a file directly
    // in that folder maps to the data home itself. Double slashes and "./" are cleaned up before
    // comparing. The "-other" row shares only the leading text of the name and is a different
    // folder, so a plain prefix test on the string would get it wrong. Files elsewhere keep their
    // own folder.
    const struct
    {
        QString file;
        QString dataFolder;
    } cases[] = {
        {config + "/Pellinor/Velmora/Velmora.cfg", data + "/Pellinor/Velmora"},
        {config + "/Velmora.cfg", data},
        {config + "//Pellinor/./Velmora/Velmora.cfg", data + "/Pellinor/Velmora"},
        {config + "-other/Pellinor/Velmora/Velmora.cfg", config + "-other/Pellinor/Velmora"},
        {data + "/Pellinor/Velmora/Velmora.cfg", data + "/Pellinor/Velmora"},
        {"/srv/shared/Velmora.cfg", "/srv/shared"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VelmoraSettings_Class::DataFolderOfSettingsFile(c.file), c.dataFolder)
            << c.file.toStdString();

    // The user settings' own application-data folder follows the same rule.
    QDir().mkpath(config + "/Pellinor/Velmora");
    // Only the folder is created, not the file, so the load has to succeed on defaults and take
    // its folders from the file name alone.
    SettingsStore_Class store;
    store.setFileName(config + "/Pellinor/Velmora/Velmora.cfg");
    UserSettings_Class record;
    record.setSettingsStore(&store);
    ASSERT_TRUE(record.Load());
    // The derived paths below must start from this folder as well, not from the one the settings
    // file is in.
    EXPECT_EQ(record.ApplicationDataPath(), data + "/Pellinor/Velmora");
    EXPECT_EQ(record.AuditDatabasePath(), data + "/Pellinor/Velmora/Velmora_Audit.db");
    EXPECT_EQ(record.TempFilePath(0), data + "/Pellinor/Velmora/Cache/Velmoratmp.tif");
}
