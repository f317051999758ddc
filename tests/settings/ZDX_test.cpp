/*
 * Checks how ZDX settings are read from and written to an INI-style file, first for a single ZDX
 * and then for the collection that lists them. A value comes from the ZDX's own section, else from
 * the shared defaults section, else from a default built into the code, and a save stores what
 * differs from the defaults. Most checks compare exact section text, so key order and line endings
 * count. Later tests cover the conversion of older keys on load, and copying or purging a ZDX
 * together with the sections of its parts.
 */
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/ZDX_Collection.h"
#include "support/SettingsFileTest.h"
#include "support/Text.h"

#include <gtest/gtest.h>

namespace {
class ZDXs : public SettingsFileTest
{
protected:
    // Gives a ZDX that has been through Load(), which saving depends on. The store is passed by
    // address, so it must outlive the returned object.
    std::unique_ptr<ZDX_Class> loaded(const char* name, SettingsStore_Class& on)
    {
        auto zdx = std::make_unique<ZDX_Class>(q(name));
        zdx->setSettingsStore(&on);
        // An ASSERT macro cannot be used in a function that returns a value, so a failed load is
        // recorded here and the test carries on.
        EXPECT_TRUE(zdx->Load());
        return zdx;
    }
};
} // namespace

// Nothing is written beforehand: loading a ZDX that has no section still succeeds and takes its
// values from the built-in defaults.
TEST_F(ZDXs, NewZDXReadsTheBuiltInDefaultsAndAddsThemToTheDefaultsSection)
{
    open();
    auto zdx = loaded("Invoices", store);
    EXPECT_EQ(zdx->SectionName(), q("ZDX_Invoices"));
    // The argument selects one of the two output files, 0 or 1; settings without an argument apply
    // to the ZDX as a whole.
    EXPECT_EQ(zdx->ZDXOutputFileExtension(0), q(".txt"));
    EXPECT_EQ(zdx->ZDXOutputFieldDelimiter(1), q(","));
    EXPECT_TRUE(zdx->UseQuotedFields(0));
    EXPECT_TRUE(zdx->UseQuotedFields(1));
    EXPECT_EQ(zdx->ObjectivePort(), q("8008"));
    EXPECT_EQ(zdx->TRIMDatabaseName(), q("45"));
    EXPECT_EQ(zdx->OMRGroupDefaultName(), q("Group "));
    EXPECT_TRUE(zdx->RetainDeletedImages());
    EXPECT_TRUE(zdx->SuppressZDXMessages());
    EXPECT_EQ(zdx->fontSize(), 10);

    store.INIFile().SaveSection(q("ZDX DEFAULTS"));
    // The digit differs between keys: the delimiter's default has none, while UseQuotedFields
    // carries a 0. EDRMSIntegrationType gets no defaults entry, because whether that key is
    // present has a meaning of its own.
    const QByteArray defaults = sectionBody("ZDX DEFAULTS");
    for (const char* line : {"ZDXOutputFileExtension=\".txt\"\r\n", "ZDXOutputFieldDelimiter=\",\"\r\n",
                             "UseQuotedFields0=True\r\n", "ObjectivePort=\"8008\"\r\n",
                             "TRIMDatabase=\"45\"\r\n", "RetainDeletedImages=True\r\n"})
        EXPECT_TRUE(defaults.contains(line)) << line;
    // Both files share one default, under the bare key or the key with digit 0.
    for (const char* key :
         {"ZDXOutputFieldDelimiter1", "UseQuotedFields1", "ZDXOutputFieldDelimiter0", "EDRMSIntegrationType"})
        EXPECT_FALSE(defaults.contains(key)) << key;
}

TEST_F(ZDXs, TheDefaultsSectionServesEveryZDXAndBothFilesWithoutAValueOfTheirOwn)
{
    // ZDX a has its own delimiter for file 1 alone, so its file 0 falls back to the semicolon. ZDX
    // b has no section and gets the semicolon for both files.
    writeFile("[ZDX DEFAULTS]\r\nZDXOutputFieldDelimiter=\";\"\r\n\r\n"
              "[ZDX_a]\r\nZDXOutputFieldDelimiter1=\"|\"\r\n");
    open();
    auto a = loaded("a", store);
    auto b = loaded("b", store);
    EXPECT_EQ(a->ZDXOutputFieldDelimiter(0), q(";"));
    EXPECT_EQ(a->ZDXOutputFieldDelimiter(1), q("|"));
    EXPECT_EQ(b->ZDXOutputFieldDelimiter(0), q(";"));
    EXPECT_EQ(b->ZDXOutputFieldDelimiter(1), q(";"));
}

TEST_F(ZDXs, SavedValuesLoadBackAndOnlyDifferencesFromTheDefaultsAreStored)
{
    open();
    auto zdx = loaded("Claims", store);
    // The value comes first and the output file second. A tab is a useful value here, since it
    // must survive the file without being trimmed away.
    zdx->setZDXOutputFieldDelimiter(q("\t"), 0);
    zdx->setZDXOutputFileExtension(q(".csv"), 1);
    zdx->setUseFixedWidthFields(true, 1);
    zdx->setUseQuotedFields(false, 0);
    zdx->setTemplatePath(q("/srv/forms/claim page.tif"));
    zdx->setObjectivePassword(q("pa55"));
    zdx->setUseZDXEditLineLargeFont(true);
    zdx->setEDRMSIntegrationType(q("TRIM"));
    EXPECT_EQ(zdx->TemplatePath(), q("claim page.tif")) << "only the file name is kept";
    EXPECT_EQ(zdx->fontSize(), 14);
    ASSERT_TRUE(zdx->Save());

    const QByteArray own = sectionBody("ZDX_Claims");
    // File 0's keys come before file 1's; the password is stored scrambled.
    const qsizetype password = own.indexOf("ObjectivePassword=\"");
    // indexOf() gives -1 when the key is missing, and the comparison below needs a real position
    // to cut at, so the test stops here in that case.
    ASSERT_GE(password, 0) << own.toStdString();
    // The text is compared up to the password, whose stored form the test does not spell out. File
    // 0 was given no extension and file 1 no quoting setting, so neither key appears.
    EXPECT_EQ(own.left(password),
              QByteArray("TemplatePath=\"claim page.tif\"\r\nEDRMSIntegrationType=\"TRIM\"\r\n"
                         "UseQuotedFields0=False\r\nZDXOutputFieldDelimiter=\"\t\"\r\n"
                         "UseFixedWidthFields1=True\r\nZDXOutputFileExtension1=\".csv\"\r\n"
                         "UseZDXEditLineLargeFont=True\r\n"));
    EXPECT_FALSE(own.contains("pa55"));

    // The cache is dropped and a second store used, so that the values have to come from the file
    // and not from the objects above.
    ProfileFile::DropCache();
    SettingsStore_Class other;
    other.setFileName(path());
    // The name was saved as Claims, so this load also shows that the section is found regardless
    // of case.
    auto back = loaded("CLAIMS", other);
    EXPECT_TRUE(back->SameValuesAs(*zdx));
    EXPECT_EQ(back->ObjectivePassword(), q("pa55"));
}

TEST_F(ZDXs, ObjectiveVersionStoredEmptyReadsAsSeven)
{
    // The key is present but blank, and the blank must not hide the fallback.
    writeFile("[ZDX_a]\r\nObjectiveVersion=\"\"\r\n");
    open();
    auto zdx = loaded("a", store);
    EXPECT_EQ(zdx->ObjectiveVersion(), q("7.0"));
}

// Older stored forms of ZDX keys: what the ZDX reads, and what its section holds after a save.
struct ZDXUpgradeCase
{
    const char* name;
    const char* stored;   // the body of [ZDX_a]
    const char* property; // a property to check, by key id
    // One of the Key_ ids of ZDX_Class; value() takes it together with the index below.
    int key;
    // The output file for settings that exist per file, otherwise 0.
    int index;
    // Compared as text, so a boolean is written as true or false.
    const char* expected;
    // Without the two count lines, which the test appends itself.
    const char* afterSave; // the body of [ZDX_a] after a save
};
// GoogleTest finds this overload through the parameter's type, so it must stay in the same
// namespace as the struct. Failures then show the case name instead of the struct's bytes.
void PrintTo(const ZDXUpgradeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the parameter to the existing fixture, so that the cases can use loaded() and the file
// helpers.
class ZDXUpgrades : public ZDXs, public ::testing::WithParamInterface<ZDXUpgradeCase>
{
};

TEST_P(ZDXUpgrades, OlderKeysAreConvertedAndRemoved)
{
    const ZDXUpgradeCase& c = GetParam();
    writeFile(QByteArray("[ZDX_a]\r\n") + c.stored);
    open();
    auto zdx = loaded("a", store);
    // Reading by key id instead of through a named getter lets one test body serve every property
    // in the table.
    EXPECT_EQ(zdx->value(c.key, c.index).toString(), q(c.expected)) << c.property;
    // Old keys go from the file with the save, so the section is compared after it.
    ASSERT_TRUE(zdx->Save());
    // Every save writes the field count and the template page count after the own keys.
    EXPECT_EQ(sectionBody("ZDX_a"), QByteArray(c.afterSave) + "ZDX_IndexCount=0\r\nTemplatePageCount=0\r\n");
}

// Old numbered keys are read from 0 upwards and the last one that is not blank wins: a blank 0 and
// 9000 under 1 give 9000. If number 0 is missing, or the new key exists, the old keys are neither
// used nor removed. Hits of 1 and 3 become 1-3, while 2 and 2 become a plain 2. All-blank values
// are dropped and nothing replaces them, as the result equals the default. The names also form the
// test names, so they must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, ZDXUpgrades,
    ::testing::Values(
        ZDXUpgradeCase{"LastNonBlankOldValueWins",
                       "IndexObjectivePort0=\"\"\r\nIndexObjectivePort1=\"9000\"\r\n", "ObjectivePort",
                       ZDX_Class::Key_ObjectivePort, 0, "9000", "ObjectivePort=\"9000\"\r\n"},
        ZDXUpgradeCase{"AllOldValuesBlankKeepTheDefault", "IndexTRIMDatabase0=\" \"\r\n", "TRIMDatabaseName",
                       ZDX_Class::Key_TRIMDatabaseName, 0, "45", ""},
        ZDXUpgradeCase{"NewKeyPresentWins", "ObjectiveServer=\"new\"\r\nIndexObjectiveServer0=\"old\"\r\n",
                       "ObjectiveServer", ZDX_Class::Key_ObjectiveServer, 0, "new",
                       "IndexObjectiveServer0=\"old\"\r\nObjectiveServer=\"new\"\r\n"},
        ZDXUpgradeCase{"OldKeyNotFromZeroIsIgnored", "IndexWorkSite8XServer1=\"ws\"\r\n", "WorkSite8XServer",
                       ZDX_Class::Key_WorkSite8XServer, 0, "", "IndexWorkSite8XServer1=\"ws\"\r\n"},
        ZDXUpgradeCase{"MinimumAndMaximumHits", "OMRGroupDefaultMinHits=1\r\nOMRGroupDefaultMaxHits=3\r\n",
                       "OMRGroupValidHits", ZDX_Class::Key_OMRGroupValidHits, 0, "1-3",
                       "OMRGroupValidHits=\"1-3\"\r\n"},
        ZDXUpgradeCase{"EqualHits", "OMRGroupDefaultMinHits=2\r\nOMRGroupDefaultMaxHits=2\r\n",
                       "OMRGroupValidHits", ZDX_Class::Key_OMRGroupValidHits, 0, "2",
                       "OMRGroupValidHits=\"2\"\r\n"},
        ZDXUpgradeCase{"TemplateFileName", "IndexZoneFilename=\"C:\\Forms\\claim.tif\"\r\n", "TemplatePath",
                       ZDX_Class::Key_TemplatePath, 0, "claim.tif", "TemplatePath=\"claim.tif\"\r\n"},
        ZDXUpgradeCase{"PaddingGoesToTheFirstFileOnly", "PadCustomOutputFieldsWithSpaces=True\r\n",
                       "UseFixedWidthFields", ZDX_Class::Key_UseFixedWidthFields, 0, "true",
                       "UseFixedWidthFields0=True\r\n"},
        ZDXUpgradeCase{"PaddingIsNotReadByTheSecondFile", "PadCustomOutputFieldsWithSpaces=True\r\n",
                       "UseFixedWidthFields", ZDX_Class::Key_UseFixedWidthFields, 1, "false",
                       "UseFixedWidthFields0=True\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZDXs, ObjectivePasswordIsUpgradedThroughTheScrambler)
{
    // The old numbered key already holds scrambled text, so the upgrade must not treat it as a
    // plain password.
    writeFile("[ZDX_a]\r\nIndexObjectivePassword0=\"126-626466\"\r\n");
    open();
    EXPECT_EQ(loaded("a", store)->ObjectivePassword(), q("abc"));
}

TEST_F(ZDXs, IntegrationTypeIsWrittenOnceItWasStoredOrHasAValue)
{
    // One section lacks the key and the other has it blank. Both read as no type, but a save must
    // keep them apart.
    writeFile("[ZDX_absent]\r\nNoOutputFile=True\r\n\r\n[ZDX_empty]\r\nEDRMSIntegrationType=\"\"\r\n");
    open();
    auto absent = loaded("absent", store);
    auto empty = loaded("empty", store);
    ASSERT_TRUE(absent->Save());
    ASSERT_TRUE(empty->Save());
    EXPECT_EQ(sectionBody("ZDX_absent"),
              QByteArray("NoOutputFile=True\r\nZDX_IndexCount=0\r\nTemplatePageCount=0\r\n"))
        << "an old ZDX keeps the key absent, so its type can still be worked out from its fields";
    EXPECT_EQ(sectionBody("ZDX_empty"),
              QByteArray("EDRMSIntegrationType=\"\"\r\nZDX_IndexCount=0\r\nTemplatePageCount=0\r\n"));
    absent->setEDRMSIntegrationType(q("DocuShare"));
    ASSERT_TRUE(absent->Save());
    // Clearing the type after it was saved does not bring back the absent state: the key stays,
    // with a blank value.
    absent->setEDRMSIntegrationType(QString());
    ASSERT_TRUE(absent->Save());
    EXPECT_TRUE(sectionBody("ZDX_absent").contains("EDRMSIntegrationType=\"\"\r\n"));
}

TEST_F(ZDXs, NeverLoadedZDXSavesNothing)
{
    writeFile("[ZDX_a]\r\nNoOutputFile=True\r\n");
    open();
    // Built by hand because loaded() would call Load(), the very step that has to be left out.
    ZDX_Class zdx(q("a"));
    zdx.setSettingsStore(&store);
    zdx.setNoOutputFile(false);
    // Save() reports success but writes nothing. Otherwise an object that had never read its
    // section could replace stored settings with its own starting values, here True with False.
    EXPECT_TRUE(zdx.Save());
    EXPECT_EQ(fileBytes(), QByteArray("[ZDX_a]\r\nNoOutputFile=True\r\n"));
}

// A ZDX of 450 fields and two template pages, with the sections of its parts.
const QByteArray kStoredWithParts =
    "[ZDX]\r\nZDXNames=\"Big;Small\"\r\n\r\n"
    "[ZDX_Big]\r\nZDX_IndexCount=450\r\nTemplatePageCount=2\r\nNoOutputFile=True\r\n\r\n"
    "[ZDX_Big_Zones]\r\nIndexName0=\"one\"\r\n\r\n"
    "[ZDX_Big_Zones1]\r\nIndexName200=\"two\"\r\n\r\n"
    "[ZDX_Big_Zones2]\r\nIndexName449=\"last\"\r\n\r\n"
    "[ZDX_Big_Defaults]\r\nIndexName0=\"\"\r\n\r\n"
    "[ZDX_Big_Groups]\r\nZDX_OMRCount=0\r\n\r\n"
    "[ZDX_Big_Page0]\r\nPointCount=0\r\n\r\n"
    "[ZDX_Big_Page1]\r\nZoneCount=0\r\n\r\n"
    "[ZDX_Small]\r\nUploadName=\"u\"\r\n";

TEST_F(ZDXs, RemoveWithPurgeDeletesTheSectionsOfEveryPart)
{
    // The 450 fields are spread over three sections, with field 200 in Zones1 and field 449 in
    // Zones2. A purge therefore has to go by the field and page counts to find them all.
    writeFile(kStoredWithParts);
    open();
    ZDX_Collection zdxs;
    zdxs.setSettingsStore(&store);
    ASSERT_TRUE(zdxs.Load(true));
    // The name is given in lower case and still matches Big. The second argument asks for the
    // stored sections to go too.
    EXPECT_TRUE(zdxs.Remove(q("big"), true));
    // Comparing the whole file shows that no part of Big is left and that Small is untouched. The
    // collection adds _Default to the list of names, though the file did not have it.
    EXPECT_EQ(fileBytes(),
              QByteArray("[ZDX]\r\nZDXNames=\"Small;_Default\"\r\n\r\n[ZDX_Small]\r\nUploadName=\"u\"\r\n"));
}

TEST_F(ZDXs, CopyItemsToCopiesTheStoredPartsUnderTheTargetName)
{
    writeFile(kStoredWithParts);
    // The target already has a Big with another value and a page 5, so that overwriting can be
    // told apart from merging.
    writeFile("[ZDX]\r\nZDXNames=\"Big\"\r\n\r\n[ZDX_Big]\r\nUploadName=\"old\"\r\n\r\n"
              "[ZDX_Big_Page5]\r\nPointCount=0\r\n",
              "Other.cfg");
    open();
    ZDX_Collection zdxs;
    zdxs.setSettingsStore(&store);
    ASSERT_TRUE(zdxs.Load(false));
    SettingsStore_Class otherStore;
    otherStore.setFileName(path("Other.cfg"));
    ZDX_Collection other;
    other.setSettingsStore(&otherStore);
    ASSERT_TRUE(other.Load(false));

    QStringList seen;
    // The source collection announces the start of a copy and the target its arrival, so both are
    // connected to one list to check the order.
    QObject::connect(&zdxs, &ZDX_Collection::ZDXCopying, [&](QString& n) { seen << q("Copying ") + n; });
    QObject::connect(&other, &ZDX_Collection::ZDXTransfered,
                     [&](QString& n) { seen << q("Transfered ") + n; });
    ASSERT_TRUE(zdxs.CopyItemsTo(other, {q("Big")}, true));
    EXPECT_EQ(seen, (QStringList{q("Copying Big"), q("Transfered Big")}));

    const QByteArray copied = fileBytes("Other.cfg");
    EXPECT_TRUE(copied.contains("ZDXNames=\"Big\"")) << copied.toStdString();
    EXPECT_FALSE(copied.contains("UploadName=\"old\"")) << "overwrite deletes the old ZDX first";
    EXPECT_TRUE(
        sectionBody("ZDX_Big", "Other.cfg").contains("ZDX_IndexCount=450\r\nTemplatePageCount=2\r\n"));
    EXPECT_TRUE(sectionBody("ZDX_Big", "Other.cfg").contains("NoOutputFile=True\r\n"));
    // These parts must arrive with their text unchanged, including the fields that have no name
    // stored; section() without a file name reads the source file.
    for (const char* part :
         {"ZDX_Big_Zones", "ZDX_Big_Zones1", "ZDX_Big_Zones2", "ZDX_Big_Defaults", "ZDX_Big_Groups"})
        EXPECT_EQ(section(part, "Other.cfg"), section(part)) << part;
    // Pages are copied page by page: the name and the counts of points and omit zones are
    // always written.
    EXPECT_EQ(sectionBody("ZDX_Big_Page0", "Other.cfg"),
              QByteArray("PageName=\"Page 0\"\r\nPointCount=0\r\nZoneCount=0\r\n"));
    EXPECT_EQ(sectionBody("ZDX_Big_Page1", "Other.cfg"),
              QByteArray("PageName=\"Page 1\"\r\nPointCount=0\r\nZoneCount=0\r\n"));

    // Copied under another name, the parts' sections follow the new name.
    ASSERT_TRUE(zdxs.AddNew(q("Copy"), q("Big")));
    // AddNew with a source name writes the copied sections straight away; no Save() is called
    // before this check.
    EXPECT_EQ(sectionBody("ZDX_Copy_Zones1"), QByteArray("IndexName200=\"two\"\r\n"));
    EXPECT_EQ(sectionBody("ZDX_Copy_Page1"),
              QByteArray("PageName=\"Page 1\"\r\nPointCount=0\r\nZoneCount=0\r\n"));
    // The new name goes to the end of the stored list. This collection was loaded with false, and
    // _Default is not added here, unlike in the purge test.
    EXPECT_TRUE(fileBytes().contains("ZDXNames=\"Big;Small;Copy\""));
}

TEST_F(ZDXs, CollectionOfAnEmptyStoreHoldsOnlyTheLoadedDefault)
{
    open();
    ZDX_Collection zdxs;
    zdxs.setSettingsStore(&store);
    ASSERT_TRUE(zdxs.Load(true));
    EXPECT_EQ(zdxs.names(), QStringList{q("_Default")});
    // The look-up ignores case, and the default ZDX is already loaded without a separate Load() on
    // it.
    EXPECT_TRUE(zdxs.Item(q("_default"))->isLoaded());
    EXPECT_EQ(zdxs.Item(q("_Default"))->ZDXOutputFileExtension(0), q(".txt"));
    EXPECT_TRUE(texts().contains(q("Loading ZDX Settings")));
    ASSERT_TRUE(zdxs.Save(true));
    EXPECT_TRUE(texts().contains(q("Saving ZDX settings")));
    EXPECT_TRUE(texts().contains(q("Saving ZDXs")));
    // The file had no list of names at the start; saving the collection creates it with the
    // default ZDX as its one entry.
    EXPECT_TRUE(fileBytes().contains("[ZDX]\r\nZDXNames=\"_Default\"\r\n"));
}
