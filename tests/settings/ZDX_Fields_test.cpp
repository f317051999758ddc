/*
 * Checks the field records of a ZDX and the collection that holds them, from settings file text to
 * objects and back. A typical test writes profile text, opens the store, loads a ZDX, changes
 * fields through its collection, then compares the list in memory, the saved sections and a fresh
 * load. The file text has to exist before the store is opened, and a ZDX built by hand needs its
 * store set before use. Field keys count from 0, while references between fields and tokens such
 * as <<F1>> count from 1, so edits are judged on order, keys and numbers together.
 */
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/FileWrites.h"
#include "support/SettingsFileTest.h"
#include "support/Text.h"
#include "support/ZdxFileTest.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>

namespace {
using FieldPtr = ZDX_Fields_Collection::FieldPtr;

// Flattens a whole collection into one string, so a single comparison covers order, gaps or
// references, and a failure prints both lists in full.
class ZdxFieldsTest : public ZdxFileTest
{
protected:
    // Blank names leave nothing between the commas: A, blank, B, C reads "A,,B,C". An empty list
    // and a list of one blank name both give an empty string, so the edit cases compare the
    // indexes as well.
    static QString namesOf(const ZDX_Fields_Collection& fields) { return fields.names().join(u','); }
    // Each field's IgnoreBasedOnField "/" PreviousValueField, in list order.
    static QString refsOf(const ZDX_Fields_Collection& fields)
    {
        // Both numbers count fields from 1, and 0 means no reference. With B skipped on A's value
        // and C copying B's, the result is "0/0 1/0 0/2".
        QStringList out;
        for (const FieldPtr& f : fields)
            out << QString::number(f->IgnoreBasedOnField()) + u'/' + QString::number(f->PreviousValueField());
        return out.join(u' ');
    }
    // Reads the Index that the field itself carries, not its place in the list. A list with a gap
    // therefore shows as "0 2", although its places are 0 and 1.
    static QString indexesOf(const ZDX_Fields_Collection& fields)
    {
        QStringList out;
        for (const FieldPtr& f : fields)
            out << QString::number(f->Index());
        return out.join(u' ');
    }
};

} // namespace

// ---- The field record: keys, sections and defaults ----------------------------------------

// A sample of settings from every topic: the built-in default, where it is read from in
// "ZDX FIELD DEFAULTS", and the line a changed value leaves in the field's own section.
struct ZdxFieldsKeyCase
{
    // Also used as the test's name suffix, so it must be unique within the table and hold nothing
    // but letters, digits and underscores.
    const char* name;
    int key;
    const char* builtIn;     // the value a new field reads, as text
    // The trailing 0 belongs to the key, not to the setting's name: "IndexMaskStartColumn10=1" is
    // IndexMaskStartColumn1 followed by 0. Some settings have no number here, such as
    // "TargetReturnWordCount=1".
    const char* defaultsKey; // its line in "ZDX FIELD DEFAULTS" after the read
    const char* changed;     // a value that differs from the default, as text
    // Ends in the field's Index: "IndexUseDoc2BarcodeNo27=True" is the key IndexUseDoc2BarcodeNo2
    // for field 7. The key may be spelled differently from the one in defaultsKey, so neither text
    // can be derived from the other.
    const char* storedLine;  // what field 7 then stores in "_Zones"
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of the struct. Without it a failure would show the struct as raw bytes.
void PrintTo(const ZdxFieldsKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds GetParam to the shared fixture. WithParamInterface is used because the base fixture already
// derives from GoogleTest's Test class.
class ZdxFieldsKeys : public ZdxFieldsTest, public ::testing::WithParamInterface<ZdxFieldsKeyCase>
{
};

// Follows one setting through its whole life: the default read by a new field, the defaults line
// which that read leaves behind, the changed value stored under the field's own Index, and the
// same value after a fresh load.
TEST_P(ZdxFieldsKeys, DefaultReadAndChangedValueStoredUnderTheFieldsIndex)
{
    const ZdxFieldsKeyCase& c = GetParam();
    // A count of 8 makes 7 the last valid key. Field 7 also keeps its stored lines apart from the
    // defaults lines, which end in 0 or in no number.
    writeFile("[ZDX_Inv]\r\nZDX_IndexCount=8\r\n");
    open();
    auto zdx = loadZdx("Inv", store);
    FieldPtr field = zdx->Fields().item_index(7);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->value(c.key).toString(), q(c.builtIn));
    // The read above has to come first, because it is what puts the default into this section.
    // Saving the section then brings the line into the file, where it can be compared.
    store.INIFile().SaveSection(q("ZDX FIELD DEFAULTS"));
    // The line break is part of the match, so that "IndexMinLength0=1" cannot be satisfied by a
    // line that goes on, such as one ending in 10.
    EXPECT_TRUE(sectionBody("ZDX FIELD DEFAULTS").contains(QByteArray(c.defaultsKey) + "\r\n"))
        << c.defaultsKey;

    // The value goes in as text whatever the setting's type. The stored line shows the conversion:
    // "false" for a Boolean is written as False without quotes, while a string is written in
    // quotes.
    field->setValue(c.key, q(c.changed));
    ASSERT_TRUE(zdx->Save());
    EXPECT_TRUE(sectionBody("ZDX_Inv_Zones").contains(QByteArray(c.storedLine) + "\r\n"))
        << sectionBody("ZDX_Inv_Zones").toStdString();
    EXPECT_EQ(reread("Inv")->Fields().item_index(7)->value(c.key).toString(), q(c.changed));
}

// The rows pin down how values look in the file: Booleans as True or False, numbers bare, strings
// quoted. A setting that looks numeric may still be a string, as MissValue shows with
// IndexMissValue0="0". They also pin pairs of unlike keys: ShowSearchBorder takes its default from
// DoNotRopeOffSearchArea0 but is stored as ShowSearchBorder7.
INSTANTIATE_TEST_SUITE_P(
    Sample, ZdxFieldsKeys,
    ::testing::Values(
        // Zone location and page
        ZdxFieldsKeyCase{"ZonePageNumber", ZDX_Field_Class::Key_ZonePageNumber, "1", "IndexZonePageNumber0=1",
                         "2", "IndexZonePageNumber7=2"},
        ZdxFieldsKeyCase{"ZoneCoordinates", ZDX_Field_Class::Key_ZoneCoordinates, "true",
                         "IndexZoneCoordinates0=True", "false", "IndexZoneCoordinates7=False"},
        ZdxFieldsKeyCase{"ZoneImageOutputType", ZDX_Field_Class::Key_ZoneImageOutputType, "TIF",
                         "ZoneImageOutputType0=\"TIF\"", "PNG", "ZoneImageOutputType7=\"PNG\""},
        // Barcode, OCR and ICR
        ZdxFieldsKeyCase{"ZoneBarcodeType", ZDX_Field_Class::Key_ZoneBarcodeType, "UNKNOWN",
                         "IndexZoneBarcodeType0=\"UNKNOWN\"", "CODE39", "IndexZoneBarcodeType7=\"CODE39\""},
        ZdxFieldsKeyCase{"MaskEndColumn", ZDX_Field_Class::Key_MaskEndColumn, "255",
                         "IndexMaskEndColumn0=255", "12", "IndexMaskEndColumn7=12"},
        // Stored under names of their own, their defaults where they always were.
        ZdxFieldsKeyCase{"MaskStartColumn1", ZDX_Field_Class::Key_MaskStartColumn1, "1",
                         "IndexMaskStartColumn10=1", "4", "IndexUseColumnsStart7=4"},
        ZdxFieldsKeyCase{"UseDoc2Barcode2", ZDX_Field_Class::Key_UseDoc2Barcode2, "false",
                         "IndexUseDoc2Barcode20=False", "true", "IndexUseDoc2BarcodeNo27=True"},
        ZdxFieldsKeyCase{"ICRMaximumCharacterHeight", ZDX_Field_Class::Key_ICRMaximumCharacterHeight, "200",
                         "ICRMaximumCharacterHeight0=200", "90", "ICRMaximumCharacterHeight7=90"},
        ZdxFieldsKeyCase{"ICROCRLanguage", ZDX_Field_Class::Key_ICROCRLanguage, "English",
                         "ICROCRLanguage0=\"English\"", "Danish", "ICROCRLanguage7=\"Danish\""},
        // OMR and clean-up
        ZdxFieldsKeyCase{"HitFillMinimumPercentage", ZDX_Field_Class::Key_HitFillMinimumPercentage, "5",
                         "IndexHitFillMinimumPercentage0=5", "9", "IndexHitFillMinimumPercentage7=9"},
        ZdxFieldsKeyCase{"MissValue", ZDX_Field_Class::Key_MissValue, "0", "IndexMissValue0=\"0\"", "N",
                         "IndexMissValue7=\"N\""},
        ZdxFieldsKeyCase{"ZoneDespecklePixels", ZDX_Field_Class::Key_ZoneDespecklePixels, "1",
                         "IndexZoneDespecklePixels0=1", "3", "IndexZoneDespecklePixels7=3"},
        // Search terms: defaults keys of their own
        ZdxFieldsKeyCase{"ShowSearchBorder", ZDX_Field_Class::Key_ShowSearchBorder, "true",
                         "DoNotRopeOffSearchArea0=True", "false", "ShowSearchBorder7=False"},
        ZdxFieldsKeyCase{"TargetReturnWordCount", ZDX_Field_Class::Key_TargetReturnWordCount, "1",
                         "TargetReturnWordCount=1", "4", "TargetReturnWordCount7=4"},
        ZdxFieldsKeyCase{"UseDiscover", ZDX_Field_Class::Key_UseDiscover, "false", "UseDiscover=False",
                         "true", "UseDiscover7=True"},
        // Identity, type and value sources
        ZdxFieldsKeyCase{"IgnoreWhenFieldIsBlank", ZDX_Field_Class::Key_IgnoreWhenFieldIsBlank, "true",
                         "IgnoreOnBlankZone0=True", "false", "IgnoreOnBlankZone7=False"},
        ZdxFieldsKeyCase{"MinLength", ZDX_Field_Class::Key_MinLength, "1", "IndexMinLength0=1", "4",
                         "IndexMinLength7=4"},
        ZdxFieldsKeyCase{"SplitDelimiter", ZDX_Field_Class::Key_SplitDelimiter, "\\",
                         "IndexSplitDelimiter0=\"\\\"", "/", "IndexSplitDelimiter7=\"/\""},
        ZdxFieldsKeyCase{"PreviousValueField", ZDX_Field_Class::Key_PreviousValueField, "0",
                         "IndexPrevZoneNumber0=0", "-3", "IndexPrevZoneNumber7=-3"},
        // Processing, lists and lookups
        ZdxFieldsKeyCase{"ZDXOutputFieldFormat", ZDX_Field_Class::Key_ZDXOutputFieldFormat, "None",
                         "IndexZDXOutputFieldFormat0=\"None\"", "99 99999999",
                         "IndexZDXOutputFieldFormat7=\"99 99999999\""},
        ZdxFieldsKeyCase{"DictionaryName", ZDX_Field_Class::Key_DictionaryName, "None",
                         "DictionaryName0=\"None\"", "en_GB", "DictionaryName7=\"en_GB\""},
        ZdxFieldsKeyCase{"QAS_BrowseType", ZDX_Field_Class::Key_QAS_BrowseType, "0", "QAS_LookupType0=0", "1",
                         "QAS_BrowseType7=1"},
        // Output uses and document-management browsing
        ZdxFieldsKeyCase{"UseFieldAsSubdirectoryName", ZDX_Field_Class::Key_UseFieldAsSubdirectoryName,
                         "false", "IndexUseFieldAsSubDirectoryName0=False", "true",
                         "IndexUseFieldAsSubDirectoryName7=True"},
        ZdxFieldsKeyCase{"WorkSite8XCustomAttribute", ZDX_Field_Class::Key_WorkSite8XCustomAttribute, "1",
                         "IndexWorkSite8XCustomAttribute0=\"1\"", "3",
                         "IndexWorkSite8XCustomAttribute7=\"3\""},
        ZdxFieldsKeyCase{"PartnerOffset", ZDX_Field_Class::Key_PartnerOffset, "0", "PartnerOffset0=0", "-1",
                         "PartnerOffset7=-1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A distinct value that differs from the built-in default, for every stored setting.
static QVariant zdxFieldsSample(const KeyEntry& entry, int k)
{
    // These settings are lists, so they get two numbers instead of a plain string: k = 40 gives
    // "40,41". The column names are the exception and take the string branch below, which gives
    // "v40,w".
    const QString property = QString::fromUtf8(entry.property);
    if (property.startsWith(q("StoredDB_")) && property != q("StoredDB_ColumnNames"))
        return QString::number(k) + q(",") + QString::number(k + 1);
    // Numbers and strings carry k, so a value that lands under the wrong key is noticed. A Boolean
    // can do no more than differ from its own default, so it is inverted.
    switch (entry.type) {
    case KeyType::Boolean:
        return !entry.builtInDefault.toBool();
    case KeyType::Long:
    case KeyType::Double:
        return 1000 + k;
    case KeyType::String:
    case KeyType::Encrypted:
        return q("v") + QString::number(k) + (property == q("StoredDB_ColumnNames") ? q(",w") : QString());
    }
    // Reached for a type that none of the cases handles; the setting then gets an invalid
    // QVariant.
    return QVariant();
}

// Fills every entry of keyEntries with a sample value, so a setting that is lost or mixed up on
// the way to the file, back from it, or into another field makes the comparison fail.
TEST_F(ZdxFieldsTest, FullRecordRoundTripsThroughTheFileAndCopiesUnderTheTargetsIndex)
{
    writeFile("[ZDX_Inv]\r\nZDX_IndexCount=2\r\n");
    open();
    auto zdx = loadZdx("Inv", store);
    FieldPtr field = zdx->Fields().item_index(1);
    const auto keys = ZDX_Field_Class::keyEntries();
    // The position in keyEntries is passed as the key itself, so the order of that table has to
    // agree with the Key_ constants. Key 0 is the name, which is why its sample "v0" turns up
    // below as IndexName1.
    for (int k = 0; k < static_cast<int>(keys.size()); ++k)
        field->setValue(k, zdxFieldsSample(keys[static_cast<size_t>(k)], k));
    field->setRetain(true);
    ASSERT_TRUE(zdx->Save());

    const QByteArray zones = sectionBody("ZDX_Inv_Zones");
    EXPECT_TRUE(zones.contains("IndexName1=\"v0\"\r\n")) << "the name comes first";
    // The sample for a password would be "v" and its key number. The quotes are part of the
    // search, because v5 without them would also be found inside v50.
    for (int key : {ZDX_Field_Class::Key_ZDXODBCPassword, ZDX_Field_Class::Key_ZDXValidateODBCPassword})
        EXPECT_FALSE(zones.contains("\"v" + QByteArray::number(key) + "\""))
            << "passwords are stored scrambled";
    auto back = reread("Inv");
    FieldPtr read = back->Fields().item_index(1);
    // True although field has Retain set and the reread copy has not, so SameValuesAs leaves
    // Retain out of the comparison.
    EXPECT_TRUE(read->SameValuesAs(*field));
    EXPECT_FALSE(read->Retain()) << "Retain is not stored";

    // A copy carries every setting and Retain, written under the target's own Index.
    FieldPtr target = zdx->Fields().item_index(0);
    // No Save follows before the section is checked, so CopyTo has to write the target by itself.
    // The target keeps Index 0, and the source's values appear under keys ending in 0.
    ASSERT_TRUE(field->CopyTo(*target, nullptr, false));
    EXPECT_EQ(target->Index(), 0);
    EXPECT_TRUE(target->Retain());
    EXPECT_TRUE(sectionBody("ZDX_Inv_Zones").contains("IndexName0=\"v0\"\r\n"));
    // Compares field 0 from the file with field 1 in memory, which holds because the Index is not
    // among the compared values.
    EXPECT_TRUE(reread("Inv")->Fields().item_index(0)->SameValuesAs(*field));
}

// The section's number is the Index divided by 200 with the remainder dropped, and block 0 gets no
// number: 199 gives _Zones, 200 and 399 give _Zones1, 400 gives _Zones2. The cases sit on both
// sides of each boundary.
TEST_F(ZdxFieldsTest, SectionFollowsTheBlockOf200AndTheDefaultsHaveTheirOwn)
{
    open();
    ZDX_Class zdx(q("Inv"));
    zdx.setSettingsStore(&store);
    const std::pair<int, const char*> cases[] = {
        {0, "ZDX_Inv_Zones"},    {199, "ZDX_Inv_Zones"},  {200, "ZDX_Inv_Zones1"},
        {399, "ZDX_Inv_Zones1"}, {400, "ZDX_Inv_Zones2"},
    };
    for (const auto& [index, section] : cases) {
        ZDX_Field_Class field;
        // The field is not added to the list; the parent is set so that SectionName can reach the
        // name of the ZDX, which starts the section's name.
        field.setParent(&zdx.Fields());
        field.setIndex(index);
        EXPECT_EQ(field.SectionName(), q(section)) << index;
    }
    // An Index of 250 would put an ordinary field in _Zones1. The defaults record ignores the
    // block rule and stays in its own section.
    zdx.FieldDefaults().setIndex(250);
    EXPECT_EQ(zdx.FieldDefaults().SectionName(), q("ZDX_Inv_Defaults"));
}

// The choice between the two layouts is made field by field. Field 0 has keys in [ZDX_Old] alone
// and is read there; field 1 has a key in both places, and _Zones wins.
TEST_F(ZdxFieldsTest, OlderLayoutIsReadFromTheZdxSectionAndWrittenToZones)
{
    writeFile("[ZDX_Old]\r\nZDX_IndexCount=2\r\nIndexName0=\"Account\"\r\nIndexZoneLeft0=40\r\n"
              "IndexName1=\"Date\"\r\n\r\n[ZDX_Old_Zones]\r\nIndexName1=\"Date new\"\r\n");
    open();
    auto zdx = loadZdx("Old", store);
    FieldPtr account = zdx->Fields().item_index(0);
    EXPECT_EQ(account->Name(), q("Account"));
    EXPECT_EQ(account->ZoneLeft(), 40);
    // Tells that this field was read from the older place. Its values still go to _Zones on the
    // Save below.
    EXPECT_FALSE(account->UseZonesSection());
    EXPECT_EQ(zdx->Fields().item_index(1)->Name(), q("Date new")) << "a field written in _Zones reads _Zones";
    ASSERT_TRUE(zdx->Save());
    EXPECT_TRUE(sectionBody("ZDX_Old_Zones").contains("IndexName1=\"Date new\"\r\n"));
    // The two lines are matched as neighbours, so this also checks the order of the keys and that
    // nothing is written between them.
    EXPECT_TRUE(sectionBody("ZDX_Old_Zones").contains("IndexName0=\"Account\"\r\nIndexZoneLeft0=40\r\n"))
        << sectionBody("ZDX_Old_Zones").toStdString();
    EXPECT_TRUE(sectionBody("ZDX_Old").contains("IndexZoneLeft0=40\r\n")) << "old keys stay where they are";
    EXPECT_EQ(reread("Old")->Fields().item_index(0)->ZoneLeft(), 40);
}

// Settings read by rules of their own.
TEST_F(ZdxFieldsTest, SettingsWithReadRulesOfTheirOwn)
{
    // Each field sets up a different mix. Field 0 has a maximum length of 0 beside an older
    // length, field 1 has both lengths set, field 2 has neither length but both engine keys, and
    // field 3 has a stored position.
    writeFile("[ZDX_R]\r\nZDX_IndexCount=4\r\n\r\n[ZDX_R_Zones]\r\n"
              "IndexName0=\"Supplier\"\r\nIndexMaxLength0=0\r\nIndexLength0=12\r\n"
              "DB_DisplayColumns0=\"3,,x,7\"\r\nDB_ColumnNames0=\"id,name\"\r\n"
              "IndexZDXOCREngineNo0=1\r\n"
              "IndexName1=\"\"\r\nIndexMaxLength1=30\r\nIndexLength1=12\r\nIndexZDXOCREngineNo1=2\r\n"
              "IndexName2=\"\"\r\nIndexZDXOCREngineNo2=1\r\nOCR_Engine2=3\r\n"
              "IndexName3=\"Account No\"\r\nPositionInFile3=\"col 9\"\r\n");
    open();
    auto zdx = loadZdx("R", store);
    ZDX_Fields_Collection& f = zdx->Fields();
    EXPECT_EQ(f.item_index(0)->DB_SearchTitle(), q("Search for Supplier"));
    // Field 0 stores a maximum of 0, which counts as not set, so the older length 12 is used.
    // Field 1 keeps its own 30 and ignores the 12, and field 2 has neither key and gets 50.
    EXPECT_EQ(f.item_index(0)->MaxLength(), 12) << "an older field's one length is its maximum";
    EXPECT_EQ(f.item_index(1)->MaxLength(), 30);
    EXPECT_EQ(f.item_index(2)->MaxLength(), 50);
    // Empty and non-numeric parts of the stored list are dropped: "3,,x,7" becomes 3 and 7. After
    // the Save the cleaned list "3,7" is also what the file holds.
    EXPECT_EQ(f.item_index(0)->DB_DisplayColumns(), (QList<int32_t>{3, 7}));
    EXPECT_EQ(f.item_index(0)->DB_ColumnNames(), (QStringList{q("id"), q("name")}));
    EXPECT_TRUE(f.item_index(1)->DB_ColumnNames().isEmpty());
    // Engines once counted from 1; a new key wins over the old one.
    EXPECT_EQ(f.item_index(0)->OCREngine(), 0);
    // The older key's 2 becomes 1 by the same step of one. Field 2 has an older 1 and a newer 3,
    // and the newer value is taken as it stands, without that step.
    EXPECT_EQ(f.item_index(1)->OCREngine(), 1);
    EXPECT_EQ(f.item_index(2)->OCREngine(), 3);
    // Where an imported index file holds the value.
    EXPECT_EQ(f.item_index(3)->PositionInFile(0), q("col 9"));
    // Asked with 1, the method does not use the stored "col 9": it gives 3, which matches the
    // field's Index. Once XML output is on, the same call builds a path from the field's name,
    // with the space turned into an underscore.
    EXPECT_EQ(f.item_index(3)->PositionInFile(1), q("3"));
    zdx->setOutputZDXAsXML(true);
    EXPECT_EQ(f.item_index(3)->PositionInFile(1), q("//file/Account_No"));

    f.item_index(1)->setDB_DisplayColumns({});
    ASSERT_TRUE(zdx->Save());
    const QByteArray zones = sectionBody("ZDX_R_Zones");
    // Saving moves the engines to the newer key and drops the older one. Keeping both would leave
    // two values with different counting bases for the same setting.
    EXPECT_FALSE(zones.contains("IndexZDXOCREngineNo")) << zones.toStdString();
    EXPECT_TRUE(zones.contains("OCR_Engine1=1\r\n"));
    EXPECT_TRUE(zones.contains("DB_DisplayColumns0=\"3,7\"\r\n"));
    EXPECT_TRUE(zones.contains("IndexName1=\"\"\r\n")) << "an empty name is still written";
    // The title is built from the name, so field 1 with its blank name gets the bare text,
    // trailing space included.
    EXPECT_TRUE(zones.contains("DB_SearchTitle1=\"Search for \"\r\n"));
}

// A token counts when it is closed and its letter is one that is recognised: F in either case and
// H do, J does not, and "<<F1" without its end does not. It may stand in the prefix or in the
// suffix, and plain text such as "INV-" is no token.
TEST_F(ZdxFieldsTest, PrefixAndSuffixTokensMarkAFieldThatUsesOtherValues)
{
    ZDX_Field_Class field;
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"<<F2>>-", "", true}, {"INV-", "", false},   {"<<f1>>-", "", true},
        {"<<F1", "", false},   {"", "-<<H2>>", true}, {"<<J1>>", "", false},
    };
    for (const auto& [prefix, suffix, uses] : cases) {
        field.setPrefixCharacters(q(prefix));
        field.setSuffixCharacters(q(suffix));
        EXPECT_EQ(field.UsesOtherIndexValue(), uses) << prefix << suffix;
    }
    field.setPrefixCharacters(q("INV-"));
    field.setFieldValue(q("123"));
    // The output joins the prefix and the field's value, while the value itself is set without the
    // prefix.
    EXPECT_EQ(field.OutputValue(), q("INV-123"));
}

TEST_F(ZdxFieldsTest, RuntimeValuesFollowTheirOwnRules)
{
    ZDX_Field_Class field;
    field.setFieldValue(q("A"));
    field.setSpellChecked(true);
    field.setFieldValue(q("B"));
    // RawValue gives the text that was held before the latest setFieldValue: A after the change
    // from A to B, then B once B has been set a second time.
    EXPECT_EQ(field.RawValue(), q("A"));
    // A new text clears the spelling mark, since the check was made on the old one.
    EXPECT_FALSE(field.SpellChecked());
    field.setSpellChecked(true);
    field.setFieldValue(q("B"));
    EXPECT_EQ(field.RawValue(), q("B"));
    EXPECT_TRUE(field.SpellChecked()) << "the same text again keeps the check";

    field.setUseZoneAsBCRZone(true);
    field.setUseZoneAsOMRZone(true);
    field.setMissValue(q("N"));
    // With both the barcode and the OMR flag set, the barcode flag decides and the type is 1. The
    // blank value still follows the OMR flag and gives MissValue.
    EXPECT_EQ(field.RecognitionType(), 1);
    EXPECT_EQ(field.BlankValue(), q("N"));
    // Setting the type rewrites the flags behind it: 4 clears the barcode flag and leaves OMR set.
    // The value 5 matches no type, so the field falls back to type 0 and its blank value becomes
    // empty.
    field.setRecognitionType(4);
    EXPECT_FALSE(field.UseZoneAsBCRZone());
    EXPECT_TRUE(field.UseZoneAsOMRZone());
    field.setRecognitionType(5);
    EXPECT_EQ(field.RecognitionType(), 0);
    EXPECT_EQ(field.BlankValue(), QString());

    field.setIndex(5);
    field.setPartnerOffset(-1);
    // The partner is stored as a distance from the field's own Index, so 5 with an offset of -1
    // gives 4. A pair that moves as a block needs no new offsets.
    EXPECT_EQ(field.PartnerIndex(), 4);
    ZoneRect r;
    // Left is deliberately larger than Right. The rectangle comes back unchanged, not swapped into
    // order, while the width is the size of the difference: 300 and 100 give 200.
    r.Left = 300;
    r.Right = 100;
    r.Top = 10;
    r.Bottom = 40;
    field.SetZoneRect(r);
    EXPECT_EQ(field.GetZoneRect(), r);
    EXPECT_EQ(field.ZoneWidth(), 200);
    EXPECT_EQ(field.ZoneHeight(), 30);
}

// Deletes an ordinary field as well as the defaults. The _Zones section remains after its single
// field is deleted, whereas the defaults take their whole section with them and let go of the
// store.
TEST_F(ZdxFieldsTest, DeletingTheFieldDefaultsRemovesItsSectionOnly)
{
    writeFile("[ZDX_D]\r\nZDX_IndexCount=1\r\n\r\n[ZDX_D_Zones]\r\nIndexName0=\"A\"\r\n\r\n"
              "[ZDX_D_Defaults]\r\nIndexName0=\"\"\r\n");
    open();
    auto zdx = loadZdx("D", store);
    EXPECT_TRUE(zdx->Fields().item_index(0)->Delete());
    EXPECT_TRUE(zdx->FieldDefaults().Delete());
    EXPECT_EQ(sectionNames(), (QStringList{q("ZDX_D"), q("ZDX_D_Zones")}));
    EXPECT_EQ(zdx->FieldDefaults().SettingsStore(), nullptr);
}

// ---- The fields collection ----------------------------------------------------------------

// Fields A, B, C: B is skipped on A's value (IgnoreBasedOnField 1), C copies B's value
// (PreviousValueField 2); the ZDX's data record names fields by their tokens.
const QByteArray kZdxFieldsABC =
    "[ZDX_T]\r\nZDX_IndexCount=3\r\n"
    "ZDXOutputIndexDataRecordFormat=\"<<F1>>;<<f2>>;<<F3,000>>;<<Z2>>;<<F01>>\"\r\n\r\n"
    "[ZDX_T_Zones]\r\nIndexName0=\"A\"\r\n"
    "IndexName1=\"B\"\r\nIndexBlankZoneNo1=1\r\n"
    "IndexName2=\"C\"\r\nIndexPrevZoneNumber2=2\r\n\r\n"
    "[ZDX_T_Defaults]\r\nIndexName0=\"\"\r\nIndexMinLength0=3\r\n";

struct ZdxFieldsEditCase
{
    const char* name;
    // Runs on the freshly loaded collection before anything is compared. Operations that return a
    // result check it inside the lambda.
    std::function<void(ZDX_Fields_Collection&)> edit;
    const char* names;
    const char* indexes;
    const char* refs; // IgnoreBasedOnField/PreviousValueField of each field
    const char* record;
    bool keysRenumbered; // the list is keyed 0 to Count - 1 again (so a reload gives it back)
};
void PrintTo(const ZdxFieldsEditCase& c, std::ostream* out)
{
    *out << c.name;
}

class ZdxFieldsEdits : public ZdxFieldsTest, public ::testing::WithParamInterface<ZdxFieldsEditCase>
{
};

// One edit has to keep four things in step: the order of the names, the fields' keys, the
// references between fields, and the tokens in the record text of the ZDX. They are compared in
// memory first and then, where the keys run without a gap, after a save and a reload.
TEST_P(ZdxFieldsEdits, ListReferencesAndTokensFollowTheEditAndSurviveASave)
{
    const ZdxFieldsEditCase& c = GetParam();
    writeFile(kZdxFieldsABC);
    open();
    auto zdx = loadZdx("T", store);
    ZDX_Fields_Collection& fields = zdx->Fields();
    c.edit(fields);
    EXPECT_EQ(namesOf(fields), q(c.names));
    EXPECT_EQ(indexesOf(fields), q(c.indexes));
    EXPECT_EQ(refsOf(fields), q(c.refs));
    EXPECT_EQ(zdx->ZDXOutputIndexDataRecordFormat(0), q(c.record));
    // With a gap in the keys the count no longer covers the last field: after RemoveB the list
    // holds 2 fields with keys 0 and 2. Such a list is not expected to come back from the file
    // unchanged.
    if (!c.keysRenumbered) return;
    ASSERT_TRUE(zdx->Save());
    auto back = reread("T");
    EXPECT_EQ(namesOf(back->Fields()), q(c.names));
    EXPECT_EQ(refsOf(back->Fields()), q(c.refs));
    EXPECT_EQ(back->ZDXOutputIndexDataRecordFormat(0), q(c.record));
}

// Inserting before B turns <<f2>> into <<f3>> and <<F3,000>> into <<F4,000>>: the letter, its case
// and the part after the comma are kept. <<F01>> stays as it is in every row, so a number with a
// leading zero is not treated as a token. Delete's second argument names the field that takes over
// the references, with -1 for none: with 0, C's reference to B becomes 1. Resize leaves the tokens
// alone, even those of a dropped field.
INSTANTIATE_TEST_SUITE_P(
    Operations, ZdxFieldsEdits,
    ::testing::Values(
        ZdxFieldsEditCase{"InsertBeforeB", [](auto& f) { EXPECT_TRUE(f.Insert(1)); }, "A,,B,C", "0 1 2 3",
                          "0/0 0/0 1/0 0/3", "<<F1>>;<<f3>>;<<F4,000>>;<<Z3>>;<<F01>>", true},
        ZdxFieldsEditCase{"InsertBeforeA", [](auto& f) { EXPECT_TRUE(f.Insert(0)); }, ",A,B,C", "0 1 2 3",
                          "0/0 0/0 2/0 0/3", "<<F2>>;<<f3>>;<<F4,000>>;<<Z3>>;<<F01>>", true},
        ZdxFieldsEditCase{"AppendCopyOfB", [](auto& f) { EXPECT_TRUE(f.AddNew(3, 1)); }, "A,B,C,B", "0 1 2 3",
                          "0/0 1/0 0/2 1/0", "<<F1>>;<<f2>>;<<F3,000>>;<<Z2>>;<<F01>>", true},
        // References to a deleted field go to none; its tokens to number 0, which no field has.
        ZdxFieldsEditCase{"DeleteB", [](auto& f) { f.Delete(1, -1, false); }, "A,C", "0 1", "0/0 0/0",
                          "<<F1>>;<<f0>>;<<F2,000>>;<<Z0>>;<<F01>>", true},
        ZdxFieldsEditCase{"DeleteBForA", [](auto& f) { f.Delete(1, 0, false); }, "A,C", "0 1", "0/0 0/1",
                          "<<F1>>;<<f1>>;<<F2,000>>;<<Z1>>;<<F01>>", true},
        ZdxFieldsEditCase{"DeleteA", [](auto& f) { f.Delete(0, -1, false); }, "B,C", "0 1", "0/0 0/1",
                          "<<F0>>;<<f1>>;<<F2,000>>;<<Z1>>;<<F01>>", true},
        ZdxFieldsEditCase{"ClearB", [](auto& f) { EXPECT_TRUE(f.ClearField(1)); }, "A,B,C", "0 1 2",
                          "0/0 0/0 0/2", "<<F1>>;<<f2>>;<<F3,000>>;<<Z2>>;<<F01>>", true},
        ZdxFieldsEditCase{"ShrinkToTwo", [](auto& f) { f.Resize(2); }, "A,B", "0 1", "0/0 1/0",
                          "<<F1>>;<<f2>>;<<F3,000>>;<<Z2>>;<<F01>>", true},
        ZdxFieldsEditCase{"GrowToFour", [](auto& f) { f.Resize(4); }, "A,B,C,", "0 1 2 3", "0/0 1/0 0/2 0/0",
                          "<<F1>>;<<f2>>;<<F3,000>>;<<Z2>>;<<F01>>", true},
        // Remove renumbers nothing: the list keeps a gap until its owner closes it.
        ZdxFieldsEditCase{"RemoveB", [](auto& f) { EXPECT_TRUE(f.Remove(1, false)); }, "A,C", "0 2",
                          "0/0 0/2", "<<F1>>;<<f2>>;<<F3,000>>;<<Z2>>;<<F01>>", false},
        ZdxFieldsEditCase{"RemoveAll", [](auto& f) { EXPECT_TRUE(f.RemoveAll(false)); }, "", "", "",
                          "<<F1>>;<<f2>>;<<F3,000>>;<<Z2>>;<<F01>>", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored defaults set MinLength to 3, while the built-in default is 1, so a 3 proves that the
// ZDX's own defaults were used.
TEST_F(ZdxFieldsTest, NewAndClearedFieldsTakeTheFieldDefaults)
{
    writeFile(kZdxFieldsABC);
    open();
    auto zdx = loadZdx("T", store);
    zdx->Fields().item_index(1)->setZoneLeft(77);
    EXPECT_TRUE(zdx->Fields().ClearField(1));
    // Inserting after the clearing pushes the cleared B from key 1 to key 2, so the loop sees the
    // new field at 0 and the cleared one at 2.
    EXPECT_TRUE(zdx->Fields().Insert(0));
    for (int i : {0, 2}) {
        FieldPtr f = zdx->Fields().item_index(i);
        EXPECT_EQ(f->MinLength(), 3) << i;
        EXPECT_EQ(f->ZoneLeft(), 0) << i;
    }
    // Clearing resets the settings but keeps the name. B's ZoneLeft of 77 is gone by now.
    EXPECT_EQ(zdx->Fields().item_index(2)->Name(), q("B"));
}

// Tokens also occur in a field's own prefix, suffix and SQL texts and in the trailer of the ZDX,
// and all of these have to be renumbered by the same edit.
TEST_F(ZdxFieldsTest, FieldTextsFollowTheNumbersToo)
{
    writeFile(kZdxFieldsABC);
    open();
    auto zdx = loadZdx("T", store);
    FieldPtr c = zdx->Fields().item_index(2);
    c->setPrefixCharacters(q("<<F2>>-"));
    c->setSuffixCharacters(q("-<<f1>>"));
    c->setZDXODBCSQLStatement(q("select id from t where a='<<F1>>' and b='<<F2>>'"));
    c->setZDXValidateODBCSQLStatement(q("select <<F2,0000>>"));
    zdx->setZDXOutputIndexTrailerRecordFormat(q("<<F3>> <<COUNT>>"), 1);
    EXPECT_TRUE(zdx->Fields().Insert(0));
    // The pointer c still refers to field C, although its key went from 2 to 3. Each number in its
    // texts is one higher, and <<COUNT>> is left alone because it names no field.
    EXPECT_EQ(c->PrefixCharacters(), q("<<F3>>-"));
    EXPECT_EQ(c->SuffixCharacters(), q("-<<f2>>"));
    EXPECT_EQ(c->ZDXODBCSQLStatement(), q("select id from t where a='<<F2>>' and b='<<F3>>'"));
    EXPECT_EQ(c->ZDXValidateODBCSQLStatement(), q("select <<F3,0000>>"));
    EXPECT_EQ(zdx->ZDXOutputIndexTrailerRecordFormat(1), q("<<F4>> <<COUNT>>"));
    // The blank field goes from key 0 to key 2. A and B each step back by one, so <<F3>> for B
    // becomes <<F2>>, while C stays number 4 and its token in the trailer does not change.
    EXPECT_TRUE(zdx->Fields().MoveField(0, 2));
    EXPECT_EQ(namesOf(zdx->Fields()), q("A,B,,C"));
    EXPECT_EQ(c->PrefixCharacters(), q("<<F2>>-"));
    EXPECT_EQ(zdx->ZDXOutputIndexTrailerRecordFormat(1), q("<<F4>> <<COUNT>>"));
}

// The smallest list in which a number has to change: A is both the first and the last field, and
// its token still has to go from 1 to 2.
TEST_F(ZdxFieldsTest, TheOnlyFieldsTokensFollowAnInsertionBeforeIt)
{
    writeFile("[ZDX_One]\r\nZDX_IndexCount=1\r\nZDXOutputIndexDataRecordFormat=\"<<F1>>\"\r\n\r\n"
              "[ZDX_One_Zones]\r\nIndexName0=\"A\"\r\n");
    open();
    auto zdx = loadZdx("One", store);
    EXPECT_TRUE(zdx->Fields().Insert(0));
    EXPECT_EQ(zdx->ZDXOutputIndexDataRecordFormat(0), q("<<F2>>"));
}

// Fields given as "name", "name+" (has a partner) or "name-" (the partner), each with
// optional references ":iN" (IgnoreBasedOnField N) and ":pN" (PreviousValueField N).
static void zdxFieldsMake(ZDX_Class& zdx, const char* layout)
{
    const QStringList parts = q(layout).split(u' ');
    for (int i = 0; i < parts.size(); ++i) {
        // Appends a field without copying another, which is what -1 asks for. ASSERT_TRUE leaves
        // just this function on failure, and it needs the function to return void.
        ASSERT_TRUE(zdx.Fields().AddNew(i, -1));
        FieldPtr f = zdx.Fields().item_index(i);
        QStringList bits = parts[i].split(u':');
        QString name = bits.takeFirst();
        // The offsets are fixed at one place, so a "name+" has to be followed directly by its
        // "name-". The mark is cut off afterwards, before the name is set.
        if (name.endsWith(u'+')) f->setPartnerOffset(1);
        if (name.endsWith(u'-')) f->setPartnerOffset(-1);
        if (name.endsWith(u'+') || name.endsWith(u'-')) name.chop(1);
        f->setName(name);
        for (const QString& ref : bits) {
            // The number counts fields from 1, as in the stored settings, and may be negative, as
            // in ":p-3". Text that is not a number gives 0, which means no reference.
            if (ref.startsWith(u'i')) f->setIgnoreBasedOnField(ref.mid(1).toInt());
            if (ref.startsWith(u'p')) f->setPreviousValueField(ref.mid(1).toInt());
        }
    }
}

// Here current is a key counted from 0 and offset is the number of places, negative for up the
// list. The expected names leave out the + and - marks.
struct ZdxFieldsMoveCase
{
    const char* fields;
    int current;
    int offset;
    const char* names;
};
void PrintTo(const ZdxFieldsMoveCase& c, std::ostream* out)
{
    *out << c.fields << " move " << c.current << " by " << c.offset;
}

class ZdxFieldsMoves : public ZdxFieldsTest, public ::testing::WithParamInterface<ZdxFieldsMoveCase>
{
};

// Besides the order, checks that the keys run from 0 without a gap after the move and that a token
// still names the same field.
TEST_P(ZdxFieldsMoves, BlockMovesAsAskedAndPassesPairsWhole)
{
    const ZdxFieldsMoveCase& c = GetParam();
    open();
    ZDX_Class zdx(q("M"));
    zdx.setSettingsStore(&store);
    zdxFieldsMake(zdx, c.fields);
    // Set after the fields exist, so that the number 1 belongs to the first field of the layout
    // before the move.
    zdx.setZDXOutputIndexDataRecordFormat(q("<<F1>>"), 0);
    const QString first = zdx.Fields().item_index(0)->Name();
    EXPECT_TRUE(zdx.Fields().MoveField(c.current, c.offset));
    EXPECT_EQ(namesOf(zdx.Fields()), q(c.names));
    QStringList keys;
    for (int i = 0; i < zdx.Fields().Count(); ++i)
        keys << QString::number(i);
    EXPECT_EQ(indexesOf(zdx.Fields()), keys.join(u' '));
    // The token of the first field follows it.
    const int now = static_cast<int>(zdx.Fields().names().indexOf(first));
    EXPECT_EQ(zdx.ZDXOutputIndexDataRecordFormat(0), q("<<F") + QString::number(now + 1) + q(">>"));
}

// Either half of a pair moves the whole pair: keys 2 and 3 in "A B F+ P-" give the same result. A
// field that meets a pair passes both halves, so A in "A F+ P- C" travels two places for an offset
// of 1. An offset beyond the end stops there, as 5 does in a list of three.
INSTANTIATE_TEST_SUITE_P(Moves, ZdxFieldsMoves,
                         ::testing::Values(ZdxFieldsMoveCase{"A B C", 1, -1, "B,A,C"},
                                           ZdxFieldsMoveCase{"A F+ P- C", 0, 1, "F,P,A,C"},
                                           ZdxFieldsMoveCase{"A B F+ P-", 2, -1, "A,F,P,B"},
                                           ZdxFieldsMoveCase{"A B F+ P-", 3, -1, "A,F,P,B"},
                                           ZdxFieldsMoveCase{"F+ P- G+ Q- C", 2, -1, "G,Q,F,P,C"},
                                           ZdxFieldsMoveCase{"A B C", 0, 5, "B,C,A"},
                                           // A pair moving down goes exactly as far as asked.
                                           ZdxFieldsMoveCase{"F+ P- A B C", 0, 1, "A,F,P,B,C"},
                                           ZdxFieldsMoveCase{"F+ P- A B C", 1, 2, "A,B,F,P,C"},
                                           ZdxFieldsMoveCase{"F+ P- G+ Q- C", 0, 1, "G,Q,F,P,C"},
                                           ZdxFieldsMoveCase{"F+ P- A B", 0, 3, "A,B,F,P"}));

TEST_F(ZdxFieldsTest, DeletingAPartnerDeletesItsPairAndNothingElse)
{
    open();
    ZDX_Class zdx(q("P"));
    zdx.setSettingsStore(&store);
    zdxFieldsMake(zdx, "A F+ P- B C");
    // B refers to number 1, which is A, and C to number 4, which is B. Deleting the pair between
    // them must leave the first alone and lower the second by two.
    zdx.Fields().item_index(3)->setPreviousValueField(1);
    zdx.Fields().item_index(4)->setIgnoreBasedOnField(4);
    // Key 2 is P, and its partner F before it goes too. B then becomes number 2, so C's reference
    // changes from 4 to 2 while B's stays 1.
    zdx.Fields().Delete(2, -1, false);
    EXPECT_EQ(namesOf(zdx.Fields()), q("A,B,C"));
    EXPECT_EQ(indexesOf(zdx.Fields()), q("0 1 2"));
    EXPECT_EQ(refsOf(zdx.Fields()), q("0/0 0/1 2/0"));
    zdx.Fields().Delete(1, -1, false);
    EXPECT_EQ(namesOf(zdx.Fields()), q("A,C")) << "a field without a partner goes alone";
}

// Calls the same method twice on the same field, so the browse type set in between is shown to be
// what brings the partner into the list.
TEST_F(ZdxFieldsTest, MeridioBrowseFieldGetsAHiddenPartnerAfterIt)
{
    writeFile(kZdxFieldsABC);
    open();
    auto zdx = loadZdx("T", store);
    zdx->setEDRMSIntegrationType(q("meridio"));
    FieldPtr b = zdx->Fields().item_index(1);
    zdx->Fields().CreatePartnerIfNeeded(1);
    EXPECT_EQ(namesOf(zdx->Fields()), q("A,B,C")) << "no browse type, no partner";
    b->setMeridioBrowseType(3);
    zdx->Fields().CreatePartnerIfNeeded(1);
    EXPECT_EQ(namesOf(zdx->Fields()), q("A,B,B ID,C"));
    FieldPtr partner = zdx->Fields().item_index(2);
    // The partner is hidden, is named after its field with " ID" added, and points back at it: key
    // 2 with key 1 as its partner, and the other way round.
    EXPECT_TRUE(partner->HideFieldFromOperator());
    EXPECT_EQ(partner->PartnerIndex(), 1);
    EXPECT_EQ(b->PartnerIndex(), 2);
    // C moves to key 3 but still refers to 2, because B, which it names, stands before the
    // inserted partner and keeps its number.
    EXPECT_EQ(refsOf(zdx->Fields()), q("0/0 1/0 0/0 0/2"));
}

TEST_F(ZdxFieldsTest, MoveThatWouldPointAReferenceForwardIsReported)
{
    writeFile(kZdxFieldsABC);
    open();
    auto zdx = loadZdx("T", store);
    ZDX_Fields_Collection& f = zdx->Fields();
    // Asks about a move without making it; the list stays in its order until ReorderFields below.
    EXPECT_TRUE(f.MoveWillBreakReferences(0, 1)) << "B would come before A, which it names";
    EXPECT_TRUE(f.MoveWillBreakReferences(2, -1)) << "C would come before B, which it names";
    EXPECT_FALSE(f.MoveWillBreakReferences(0, 0));
    // The new order swaps the first two fields. The false result reports the reference that would
    // point forward, but the fields are reordered all the same, as the next check shows. C's
    // reference goes from 2 to 1 because B is now the first field.
    EXPECT_FALSE(f.ReorderFields({1, 0, 2}));
    EXPECT_EQ(namesOf(f), q("B,A,C"));
    EXPECT_EQ(refsOf(f), q("1/0 0/0 0/1")) << "B's forward reference keeps its number; C follows B";
}

struct ZdxFieldsBreakCase
{
    const char* fields;
    int current;
    int offset;
    bool breaks;
};
void PrintTo(const ZdxFieldsBreakCase& c, std::ostream* out)
{
    *out << c.fields << " move " << c.current << " by " << c.offset;
}

class ZdxFieldsBreaks : public ZdxFieldsTest, public ::testing::WithParamInterface<ZdxFieldsBreakCase>
{
};

// Builds the layout and asks without moving anything. A move breaks a reference when a field would
// end up before one that it names.
TEST_P(ZdxFieldsBreaks, MoveIsJudgedOnTheOrderItWouldMake)
{
    const ZdxFieldsBreakCase& c = GetParam();
    open();
    ZDX_Class zdx(q("B"));
    zdx.setSettingsStore(&store);
    zdxFieldsMake(zdx, c.fields);
    EXPECT_EQ(zdx.Fields().MoveWillBreakReferences(c.current, c.offset), c.breaks);
}

// In "A B:i1 C" moving A down puts B before A, which it names; moving C up past B disturbs
// nothing. A negative number such as -3 does not count as naming a field here. Pairs are passed
// whole: in "A F+ P- B:i3" an offset of -1 carries B past both F and P, and P is number 3.
INSTANTIATE_TEST_SUITE_P(References, ZdxFieldsBreaks,
                         ::testing::Values(ZdxFieldsBreakCase{"A B:i1 C", 0, 1, true},
                                           ZdxFieldsBreakCase{"A B:i1 C", 2, -1, false},
                                           ZdxFieldsBreakCase{"A B C:p1", 2, -1, false},
                                           ZdxFieldsBreakCase{"A B C:i1", 2, -2, true},
                                           ZdxFieldsBreakCase{"A B C:p-3", 2, -2, false},
                                           // A pair and the fields it passes.
                                           ZdxFieldsBreakCase{"F+ P- A:p1 B", 0, 1, true},
                                           ZdxFieldsBreakCase{"F+ P- A B:p1", 0, 1, false},
                                           ZdxFieldsBreakCase{"A F+ P- B:i3", 3, -1, true},
                                           ZdxFieldsBreakCase{"A B C", 0, 2, false}));

struct ZdxFieldsCountCase
{
    const char* name;
    // Text that follows the [ZDX_C] header directly. A case may open further sections of its own,
    // as the damaged count does to place its names in _Zones.
    const char* stored;
    const char* names;
    bool logsTheCount;
};
void PrintTo(const ZdxFieldsCountCase& c, std::ostream* out)
{
    *out << c.name;
}

class ZdxFieldsCounts : public ZdxFieldsTest, public ::testing::WithParamInterface<ZdxFieldsCountCase>
{
};

TEST_P(ZdxFieldsCounts, FieldsLoadedFromTheCountOrTheNames)
{
    const ZdxFieldsCountCase& c = GetParam();
    // The first literal is made a QByteArray because two plain C strings cannot be joined with +.
    writeFile(QByteArray("[ZDX_C]\r\n") + c.stored);
    open();
    auto zdx = loadZdx("C", store);
    EXPECT_EQ(namesOf(zdx->Fields()), q(c.names));
    // For the damaged count the message has to appear exactly once; a repeated message would fail
    // that case too.
    const bool logged = texts().filter(q("is not a field count")).size() == 1;
    EXPECT_EQ(logged, c.logsTheCount);
}

// Without a count, the last field with a name sets the length: "A", blank, "C" gives three fields,
// while "A", blank, blank gives one. A valid count decides even when more names are stored, so 2
// hides C.
INSTANTIATE_TEST_SUITE_P(
    Stored, ZdxFieldsCounts,
    ::testing::Values(ZdxFieldsCountCase{"NoCountLastNamedField",
                                         "IndexName0=\"A\"\r\nIndexName1=\"\"\r\nIndexName2=\"C\"\r\n",
                                         "A,,C", false},
                      ZdxFieldsCountCase{"NoCountTrailingBlankNames",
                                         "IndexName0=\"A\"\r\nIndexName1=\"\"\r\nIndexName2=\"\"\r\n", "A",
                                         false},
                      ZdxFieldsCountCase{"CountWins",
                                         "ZDX_IndexCount=2\r\nIndexName0=\"A\"\r\nIndexName1=\"B\"\r\n"
                                         "IndexName2=\"C\"\r\n",
                                         "A,B", false},
                      // A damaged count loses no field: the names count them, and the log says why.
                      ZdxFieldsCountCase{"DamagedCount",
                                         "ZDX_IndexCount=3x\r\n\r\n[ZDX_C_Zones]\r\nIndexName0=\"A\"\r\n"
                                         "IndexName1=\"B\"\r\nIndexName2=\"C\"\r\n",
                                         "A,B,C", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZdxFieldsTest, PostponedFieldSavesWriteEachSectionOnce)
{
    // 203 fields span two sections: keys 0 to 199 belong to _Zones and 200 to 202 to _Zones1.
    // Three stored names are enough, since the count creates the rest.
    QByteArray file = "[ZDX_W]\r\nZDX_IndexCount=203\r\n\r\n[ZDX_W_Zones]\r\n";
    for (int i = 0; i < 3; ++i)
        file += "IndexName" + QByteArray::number(i) + "=\"f\"\r\n";
    writeFile(file);
    open();
    auto zdx = loadZdx("W", store);
    // Gives each field a name built from its Index, so every field has something to save and a
    // name read back shows which field it belongs to.
    auto rename = [&](const char* prefix) {
        for (const FieldPtr& f : zdx->Fields())
            f->setName(q(prefix) + QString::number(f->Index()));
    };
    // Created after the file is set up and loaded, so the expected counts cover the saves alone.
    FileWrites writes(path());
    rename("a");
    ASSERT_TRUE(zdx->Fields().Save(true, true));
    // The count, saved again as the file holds it, writes nothing.
    EXPECT_EQ(writes.count(), 2) << "_Zones and _Zones1";
    EXPECT_TRUE(sectionBody("ZDX_W_Zones1").contains("IndexName202=\"a202\"\r\n"));

    // The fields need new values again, otherwise the next Save would have no field changes to
    // write. The count goes from 2 to 3, although both sections change once more.
    rename("b");
    ASSERT_TRUE(zdx->Save());
    EXPECT_EQ(writes.count(), 3) << "a whole ZDX in one write";
    EXPECT_EQ(reread("W")->Fields().item_index(150)->Name(), q("b150"));
}

TEST_F(ZdxFieldsTest, CopyItemsToAddsOrOverwritesFieldsOfAnotherZdx)
{
    writeFile(kZdxFieldsABC);
    open();
    auto from = loadZdx("T", store);
    ZDX_Class to(q("U"));
    to.setSettingsStore(&store);
    // The file holds no section for U, yet Load has to succeed and leave a ZDX that fields can be
    // added to.
    ASSERT_TRUE(to.Load());
    zdxFieldsMake(to, "X");
    // Keys arrive as text: the blanks around " 0 " are ignored and the empty entry is skipped.
    // Without overwrite X stays at key 0, and C is added because U has no field with key 2.
    ASSERT_TRUE(from->Fields().CopyItemsTo(to, {q(" 0 "), q("2"), q("")}, false, true));
    EXPECT_EQ(namesOf(to.Fields()), q("X,C")) << "field 0 exists and is kept without overwrite";
    // The same key 0 with overwrite turned on now replaces X by A and leaves C alone.
    ASSERT_TRUE(from->Fields().CopyItemsTo(to, {q("0")}, true, true));
    EXPECT_EQ(namesOf(to.Fields()), q("A,C"));
    EXPECT_TRUE(fileBytes().contains("[ZDX_U]\r\nZDX_IndexCount=2\r\n"));
    EXPECT_EQ(namesOf(reread("U")->Fields()), q("A,"))
        << "field 1 of U has no keys: the copy kept C at its own key 2";
}

TEST_F(ZdxFieldsTest, ListsOfNames)
{
    writeFile(kZdxFieldsABC);
    open();
    auto zdx = loadZdx("T", store);
    ZDX_Fields_Collection& f = zdx->Fields();
    // The token makes C a field that uses another field's value, which is what the name lists and
    // CustomFieldInUse look at.
    f.item_index(2)->setSuffixCharacters(q("<<F1>>"));
    // The field with the given key is left out, and so is C because of its token. That leaves B,
    // shown with its number counted from 1; the second argument switches the numbers on.
    EXPECT_EQ(f.NonCustomNames(0, true), QStringList{q("2. B")});
    EXPECT_EQ(f.NonCustomNames(1, false), QStringList{q("A")});
    EXPECT_TRUE(f.CustomFieldInUse());
    EXPECT_EQ(f.Indexes(), (QStringList{q("0"), q("1"), q("2")}));
    EXPECT_FALSE(f.HasInvalidFieldName());
    // A name made of spaces alone counts as invalid, just like a missing one.
    f.item_index(1)->setName(q("  "));
    EXPECT_TRUE(f.HasInvalidFieldName());
    // The answer holds keys counted from 0, so B is 1. C's token <<F1>> also names A but is not
    // listed: the references counted here come from the fields' reference settings, not from their
    // texts.
    EXPECT_EQ(f.item_index(0)->ReferencedBy(), QList<int32_t>{1});
    EXPECT_EQ(f.item_index(2)->ReferenceCount(), 0);
}

TEST_F(ZdxFieldsTest, DeletingAZdxRemovesEveryFieldSection)
{
    // With 250 fields the records need two sections, and the defaults add a third. The unrelated
    // section at the end shows that the deletion stops at this ZDX.
    QByteArray file =
        "[ZDX]\r\nZDXNames=\"Big\"\r\n\r\n[ZDX_Big]\r\nZDX_IndexCount=250\r\n\r\n"
        "[ZDX_Big_Zones]\r\nIndexName0=\"a\"\r\n\r\n[ZDX_Big_Zones1]\r\nIndexName249=\"z\"\r\n\r\n"
        "[ZDX_Big_Defaults]\r\nIndexName0=\"\"\r\n\r\n[Other]\r\nx=1\r\n";
    writeFile(file);
    open();
    auto zdx = loadZdx("Big", store);
    EXPECT_EQ(zdx->Fields().Count(), 250);
    EXPECT_TRUE(zdx->Delete());
    EXPECT_EQ(zdx->Fields().Count(), 0);
    // The [ZDX] section with the list of names stays, since it is not part of the single ZDX that
    // was deleted.
    EXPECT_EQ(sectionNames(), (QStringList{q("ZDX"), q("Other")}));
}
