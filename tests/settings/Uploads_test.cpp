/*
 * Checks how upload types are read from a settings file, saved back, exported and copied between
 * collections. The fixture writes its file, opens the store and hands it to the collection; a test
 * then loads the names list, loads the items it needs, and compares getters with raw section
 * bytes. A value is looked up in the item's own section, then in the defaults section, then in the
 * built-in default, and a save drops keys that this fallback would yield anyway. The parameterised
 * part at the end feeds older key forms through one load and one save.
 */
#include "settings/Uploads_Collection.h"
#include "support/SettingsFileTest.h"

#include <gtest/gtest.h>

namespace {
// Two upload types over defaults that differ from the built-in ones. Scan holds values of
// several destination families, mapping rows, a scrambled password ("abc"), a value equal
// to its defaults-section value and one equal to its built-in default.
const QByteArray kUploadFixture = "[UPLOAD DEFAULTS]\r\nFieldDelimiter=\";\"\r\nHaltOnError=False\r\n\r\n"
                                  "[Upload]\r\nUploadNames=\"Scan;  Fax ;;scan;_Default\"\r\n\r\n"
                                  "[Upload_Scan]\r\nEDRMSTab=\"TRIM Context\"\r\nFieldDelimiter=\",\"\r\n"
                                  "TRIMDatabase=\"AB\"\r\nTRIMFieldName3=\"Title\"\r\nInputFieldNumber0=1\r\n"
                                  "InputFieldNumber3=4\r\nODBCPassword=\"126-626466\"\r\n"
                                  "DominoDataBase=\"yournotesdb.nsf\"\r\nHaltOnError=False\r\n\r\n"
                                  "[Upload_Fax]\r\nEDRMSTab=\"ODBC\"\r\n";

class Uploads : public SettingsFileTest
{
protected:
    // The order matters: the base prepares the temporary folder, the file has to exist before
    // open() points the store at it, and the collection gets the store last.
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        writeFile(kUploadFixture);
        open();
        uploads.setSettingsStore(&store);
    }
    // Being a member of the derived fixture, the collection is destroyed before the base's store,
    // whose address it was given.
    Uploads_Collection uploads;
};
} // namespace

TEST_F(Uploads, LoadReadsTheNamesListAndEachTypeOverItsDefaults)
{
    ASSERT_TRUE(uploads.Load(true));
    // The stored list "Scan;  Fax ;;scan;_Default" comes out as three names: blanks around a name
    // are trimmed, the empty entry is dropped, and "scan" counts as a repeat of "Scan", whose
    // first spelling stays.
    EXPECT_EQ(uploads.names(), (QStringList{q("Scan"), q("Fax"), q("_Default")}));
    EXPECT_TRUE(texts().contains(q("Loading uploads Settings")));

    // Item() ignores letter case, so "SCAN" finds "Scan". Loading the collection has read only the
    // names, which is why the item is still unloaded here and needs its own Load() before its
    // getters mean anything.
    const auto scan = uploads.Item(q("SCAN"));
    ASSERT_FALSE(scan->isLoaded());
    ASSERT_TRUE(scan->Load());
    EXPECT_EQ(scan->FieldDelimiter(), q(","));        // its own value
    EXPECT_FALSE(scan->HaltOnError());                // the defaults section's value
    EXPECT_EQ(scan->TRIMObjectType(), q("Document")); // the built-in default
    EXPECT_EQ(scan->TRIMDatabaseName(), q("AB"));
    EXPECT_EQ(scan->TRIMFieldName(3), q("Title"));
    EXPECT_EQ(scan->InputFieldNumber(3), 4);
    // The file has no row 11 for this indexed key, in either section, so the row falls through to
    // the built-in default.
    EXPECT_EQ(scan->VelmArchiveFieldType(11), q("String"));
    // The file holds the scrambled form; the getter hands out the plain text, and saving writes
    // the scrambled form again.
    EXPECT_EQ(scan->ODBCPassword(), q("abc"));
    EXPECT_EQ(scan->MeridioFieldCount(), 12);
    EXPECT_TRUE(texts().contains(q("Upload loaded Scan Successfully")));
}

TEST_F(Uploads, SaveKeepsOnlyWhatDiffersFromTheDefaultsSection)
{
    ASSERT_TRUE(uploads.Load(false));
    const auto scan = uploads.Item(q("Scan"));
    ASSERT_TRUE(scan->Load());
    scan->setDelayInterval(5);
    scan->setWorkSite8XFieldMandatory(true, 11);
    scan->setTRIMDatabaseName(q("45")); // back at its default: the key goes
    // Four outcomes meet in the expected section. HaltOnError goes because the defaults section
    // also says False, DominoDataBase because it equals its built-in default, and TRIMDatabase
    // because it was set back to "45". FieldDelimiter stays, since "," differs from the ";" in the
    // defaults section. The two values set above appear as new keys.
    ASSERT_TRUE(uploads.Save(true));
    // The section is written whole, in the order of the key table, mapping rows first.
    EXPECT_EQ(
        section("Upload_Scan"),
        QByteArray(
            "[Upload_Scan]\r\nInputFieldNumber0=1\r\nInputFieldNumber3=4\r\nTRIMFieldName3=\"Title\"\r\n"
            "WorkSite8XFieldMandatory11=True\r\nFieldDelimiter=\",\"\r\nDelayInterval=5\r\n"
            "EDRMSTab=\"TRIM Context\"\r\nODBCPassword=\"126-626466\"\r\n"));
    EXPECT_TRUE(fileBytes().contains("UploadNames=\"Scan;Fax;_Default\""))
        << "the stored list is rewritten clean";
    EXPECT_FALSE(fileBytes().contains("[Upload__Default]")) << "an item never loaded writes nothing";
}

TEST_F(Uploads, NewTypeReadsTheDefaultsAndFillsTheDefaultsSection)
{
    // No [Upload_New] section exists, so each value comes from a fallback: FieldDelimiter is ";"
    // from the defaults section, while EDRMSTab is missing there and reads its built-in default.
    Upload_Class fresh(q("New"));
    fresh.setSettingsStore(&store);
    ASSERT_TRUE(fresh.Load());
    EXPECT_EQ(fresh.FieldDelimiter(), q(";"));
    EXPECT_EQ(fresh.EDRMSTab(), q("DocuShare30"));
    ASSERT_TRUE(fresh.Save());
    // The comparison is with the defaults section, not the built-in value: ";" differs from the
    // built-in "," and is still left out. The bare section header is written all the same.
    EXPECT_EQ(section("Upload_New"), QByteArray("[Upload_New]\r\n")) << "every value equals its default";
    // The reads created the missing defaults, one per key (an indexed key under its row 0).
    EXPECT_TRUE(cached("UPLOAD DEFAULTS", "TRIMDatabase"));
    EXPECT_TRUE(cached("UPLOAD DEFAULTS", "PowerDOCSAPP_ID"));
    EXPECT_TRUE(cached("UPLOAD DEFAULTS", "InputFieldNumber0"));
    // Row 1 of an indexed key must not appear: the rows share the one default kept under row 0.
    EXPECT_FALSE(cached("UPLOAD DEFAULTS", "InputFieldNumber1"));
}

// The export holds exactly the named types and their names list; each section is written
// row by row against the export file's own defaults (none there, so the built-in ones).
TEST_F(Uploads, ExportWritesTheNamedTypesRowByRowAndTheirNamesList)
{
    ASSERT_TRUE(uploads.Load(false));
    // Names are trimmed, so " Fax " exports Fax; _Default is not asked for and stays out. Because
    // the new file has no defaults section, the kept keys change: Scan loses FieldDelimiter, as
    // "," is built in, while Fax gains FieldDelimiter=";" and HaltOnError=False, which it had only
    // inherited. Without those two lines the exported Fax would load with other values.
    ASSERT_TRUE(uploads.ExportItemsTo(path("Export.cfg"), {q("Scan"), q(" Fax ")}, false));
    EXPECT_EQ(
        fileBytes("Export.cfg"),
        QByteArray(
            "[Upload_Scan]\r\nInputFieldNumber0=1\r\nInputFieldNumber3=4\r\nTRIMFieldName3=\"Title\"\r\n"
            "EDRMSTab=\"TRIM Context\"\r\nHaltOnError=False\r\nODBCPassword=\"126-626466\"\r\n"
            "TRIMDatabase=\"AB\"\r\n\r\n"
            "[Upload_Fax]\r\nFieldDelimiter=\";\"\r\nEDRMSTab=\"ODBC\"\r\nHaltOnError=False\r\n\r\n"
            "[Upload]\r\nUploadNames=\"Scan;Fax\"\r\n"));

    // What the export holds loads back to the same values.
    ProfileFile::DropCache();
    // The cache was dropped just above so that this second store has to read the exported file
    // again.
    SettingsStore_Class exportStore;
    exportStore.setFileName(path("Export.cfg"));
    Uploads_Collection exported;
    exported.setSettingsStore(&exportStore);
    ASSERT_TRUE(exported.Load(false));
    // Load() brings in the names; CompleteLoad() then loads the items themselves, which the value
    // comparison below needs.
    ASSERT_TRUE(exported.CompleteLoad());
    for (const QString& name : {q("Scan"), q("Fax")})
        EXPECT_TRUE(exported.Item(name)->SameValuesAs(*uploads.Item(name))) << name.toStdString();
}

TEST_F(Uploads, CopyIntoAnotherCollectionRaisesTheUploadEvents)
{
    // Both files know Fax but with different EDRMSTab values, Domino here and ODBC in the source,
    // so the stored value shows which side won.
    writeFile("[Upload]\r\nUploadNames=\"Fax\"\r\n\r\n[Upload_Fax]\r\nEDRMSTab=\"Domino\"\r\n", "Other.cfg");
    SettingsStore_Class otherStore;
    otherStore.setFileName(path("Other.cfg"));
    Uploads_Collection other;
    other.setSettingsStore(&otherStore);
    ASSERT_TRUE(other.Load(false));
    ASSERT_TRUE(uploads.Load(false));

    CollectionEvents source(uploads, "src", &Uploads_Collection::UploadTransfering,
                            &Uploads_Collection::UploadCopying, &Uploads_Collection::UploadLoading,
                            &Uploads_Collection::UploadTransfered, &Uploads_Collection::UploadCopied);
    CollectionEvents target(other, "dst", &Uploads_Collection::UploadTransfering,
                            &Uploads_Collection::UploadCopying, &Uploads_Collection::UploadLoading,
                            &Uploads_Collection::UploadTransfered, &Uploads_Collection::UploadCopied);
    // The source raises the Copying and Copied pair, the target the Transfering and Transfered
    // pair. Both lists are compared whole, so an extra event or another order fails. The events
    // come even though the existing item is kept.
    ASSERT_TRUE(uploads.CopyItemsTo(other, {q("Fax")}, false));
    EXPECT_EQ(source.seen, (QStringList{q("src Copying Fax"), q("src Copied Fax")}));
    EXPECT_EQ(target.seen, (QStringList{q("dst Transfering Fax"), q("dst Transfered Fax")}));
    EXPECT_TRUE(section("Upload_Fax", "Other.cfg").contains("EDRMSTab=\"Domino\""))
        << "kept without overwrite";

    ASSERT_TRUE(uploads.CopyItemsTo(other, {q("Fax")}, true));
    EXPECT_TRUE(section("Upload_Fax", "Other.cfg").contains("EDRMSTab=\"ODBC\""));
}

namespace {
// One row of the upgrade table: what an older file holds, what a load makes of it, and what the
// next save leaves.
struct UploadUpgradeCase
{
    // Also becomes the test's name through the generator below, so it has to be unique and made of
    // letters, digits or underscores.
    const char* what;   // the case name
    QByteArray section; // the older stored form, in [Upload_Old]
    int key;
    // Row of an indexed key; 0 for a key without rows.
    int index;
    QVariant expected;
    QByteArray savedSection; // [Upload_Old] after the next save
};
} // namespace

class UploadUpgrades : public SettingsFileTest, public ::testing::WithParamInterface<UploadUpgradeCase>
{
};

TEST_P(UploadUpgrades, OlderKeysReadAndLeaveTheFileAtTheNextSave)
{
    const UploadUpgradeCase& c = GetParam();
    // The record is built by name and loaded directly, so the file needs no names list.
    writeFile("[Upload_Old]\r\n" + c.section);
    open();
    Upload_Class upload(q("Old"));
    upload.setSettingsStore(&store);
    ASSERT_TRUE(upload.Load());
    EXPECT_EQ(upload.value(c.key, c.index), c.expected);
    EXPECT_TRUE(fileBytes().contains(c.section)) << "the file is unchanged until the save";
    ASSERT_TRUE(upload.Save());
    EXPECT_EQ(section("Upload_Old"), c.savedSection);
}

// InputField2="Field 7" becomes row 2 of InputFieldNumber with the value 7; the word may be in any
// case. Text without a whole number after it gives 0, the default, so the saved section is empty.
// For InputTextFile, EDRMSTab chooses the older key: TRIMTxtInputFile for "TRIM Context",
// ODBCTxtInputFile for the archiver. Without DSTxtInputFile none of the older keys is read, and
// the value stays empty. A new key beats its older form, and the older keys leave the file either
// way.
INSTANTIATE_TEST_SUITE_P(
    Upload, UploadUpgrades,
    ::testing::Values(
        UploadUpgradeCase{"FieldNumber", "InputField2=\"Field 7\"\r\n", Upload_Class::Key_InputFieldNumber, 2,
                          QVariant::fromValue<int32_t>(7), "[Upload_Old]\r\nInputFieldNumber2=7\r\n"},
        UploadUpgradeCase{"FieldWordInAnyCase", "InputField5=\"FIELD 12\"\r\n",
                          Upload_Class::Key_InputFieldNumber, 5, QVariant::fromValue<int32_t>(12),
                          "[Upload_Old]\r\nInputFieldNumber5=12\r\n"},
        UploadUpgradeCase{"NotAWholeNumber", "InputField2=\"Field 7.5\"\r\n",
                          Upload_Class::Key_InputFieldNumber, 2, QVariant::fromValue<int32_t>(0),
                          "[Upload_Old]\r\n"},
        UploadUpgradeCase{"NoNumber", "InputField2=\"Name\"\r\n", Upload_Class::Key_InputFieldNumber, 2,
                          QVariant::fromValue<int32_t>(0), "[Upload_Old]\r\n"},
        UploadUpgradeCase{"NewKeyWins", "InputFieldNumber2=3\r\nInputField2=\"Field 7\"\r\n",
                          Upload_Class::Key_InputFieldNumber, 2, QVariant::fromValue<int32_t>(3),
                          "[Upload_Old]\r\nInputFieldNumber2=3\r\n"},
        UploadUpgradeCase{
            "IndexFileOfTheDestination",
            "EDRMSTab=\"TRIM Context\"\r\nDSTxtInputFile=\"ds.csv\"\r\nTRIMTxtInputFile=\"trim.csv\"\r\n"
            "ODBCTxtInputFile=\"odbc.csv\"\r\n",
            Upload_Class::Key_InputTextFile, 0, QVariant(QStringLiteral("trim.csv")),
            "[Upload_Old]\r\nEDRMSTab=\"TRIM Context\"\r\nInputTextFile=\"trim.csv\"\r\n"},
        UploadUpgradeCase{
            "OtherDestinationReadsTheODBCKey",
            "EDRMSTab=\"Velmora Archiver\"\r\nDSTxtInputFile=\"ds.csv\"\r\nODBCTxtInputFile=\"odbc.csv\"\r\n",
            Upload_Class::Key_InputTextFile, 0, QVariant(QStringLiteral("odbc.csv")),
            "[Upload_Old]\r\nEDRMSTab=\"Velmora Archiver\"\r\nInputTextFile=\"odbc.csv\"\r\n"},
        UploadUpgradeCase{"OlderKeysWithoutTheDocuShareOne",
                          "EDRMSTab=\"TRIM Context\"\r\nTRIMTxtInputFile=\"t.csv\"\r\n",
                          Upload_Class::Key_InputTextFile, 0, QVariant(QString()),
                          "[Upload_Old]\r\nEDRMSTab=\"TRIM Context\"\r\n"},
        UploadUpgradeCase{"NewIndexFileKeyWins",
                          "InputTextFile=\"new.csv\"\r\nDSTxtInputFile=\"old.csv\"\r\n",
                          Upload_Class::Key_InputTextFile, 0, QVariant(QStringLiteral("new.csv")),
                          "[Upload_Old]\r\nInputTextFile=\"new.csv\"\r\n"}),
    [](const ::testing::TestParamInfo<UploadUpgradeCase>& info) { return std::string(info.param.what); });
