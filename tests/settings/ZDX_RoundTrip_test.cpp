// A whole ZDX in one settings file: its own values, more than one block of fields (with
// partner pairs), the field defaults, OMR groups and template pages with registration
// points and omit zones, every stored value changed from its default. Saved, then read
// back by a fresh store as the next start of the program would.

#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/SettingsFileTest.h"
#include "support/Text.h"
#include "support/ZdxFileTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
constexpr int32_t kRoundTripFields = 230; // two blocks of fields: "_Zones" and "_Zones1"
constexpr int32_t kRoundTripGroups = 3;
constexpr int32_t kRoundTripPages = 2;
constexpr int32_t kRoundTripPoints = 3;
constexpr int32_t kRoundTripZones = 2;

// A value that differs from the key's built-in default and from the same key of any other
// item (salt tells the items apart). Texts hold the characters a settings file must keep
// as data: quotes, semicolons, equals signs, brackets and percent signs.
QVariant zdxRoundTripSample(const KeyEntry& entry, int key, int salt)
{
    const QString property = QString::fromUtf8(entry.property);
    if (property == q("StoredDB_ColumnNames")) return q("Col %1,Col %2").arg(key).arg(salt);
    if (property.startsWith(q("Stored")) && property != q("StoredMembers"))
        return QString::number(key % 7 + 1) + u',' + QString::number(salt % 5 + 9);
    if (property == q("ValidHits") || property == q("OMRGroupValidHits"))
        return QString::number(salt % 3) + q(",4-6");
    switch (entry.type) {
    case KeyType::Boolean:
        return !entry.builtInDefault.toBool();
    case KeyType::Long:
    case KeyType::Double:
        return 1000 + key + 7 * salt;
    case KeyType::String:
    case KeyType::Encrypted:
        return q("v%1 \"q\" it's; a=b [s] 5% #%2").arg(key).arg(salt);
    }
    return QVariant();
}

// Gives every stored value of the object its sample.
void zdxRoundTripFill(SettingsObject& object, int salt)
{
    const auto keys = object.kind().keys();
    for (const SettingsKind::Slot& slot : object.kind().slots())
        object.setValue(slot.key, zdxRoundTripSample(keys[size_t(slot.key)], slot.key, salt + slot.index),
                        slot.index);
}

// Every stored value of the two objects, compared through the kind's key table; a mismatch
// names the item and the key.
void zdxRoundTripExpectSame(SettingsObject& read, SettingsObject& written, const QString& item)
{
    const auto keys = written.kind().keys();
    int differences = 0;
    for (const SettingsKind::Slot& slot : written.kind().slots()) {
        const QVariant expected = written.value(slot.key, slot.index);
        const QVariant actual = read.value(slot.key, slot.index);
        if (actual == expected) continue;
        if (++differences > 10) continue; // enough to show the fault
        ADD_FAILURE() << item.toStdString() << " " << keys[size_t(slot.key)].property << "[" << slot.index
                      << "]: read back " << actual.toString().toStdString() << ", written "
                      << expected.toString().toStdString();
    }
    EXPECT_EQ(differences, 0) << item.toStdString();
}

class ZdxRoundTrip : public ZdxFileTest
{
};
} // namespace

TEST_F(ZdxRoundTrip, EveryStoredValueOfAWholeZdxComesBackAndTheFileHoldsOnlyItsSections)
{
    writeFile("[ZDX_Other]\r\nTemplatePath=\"keep\"\r\n");
    open();
    auto zdx = loadZdx("Claims", store);
    zdxRoundTripFill(*zdx, 1);
    zdxRoundTripFill(zdx->FieldDefaults(), 2);

    ZDX_Fields_Collection& fields = zdx->Fields();
    for (int32_t i = 0; i < kRoundTripFields; ++i) {
        ASSERT_TRUE(fields.AddNew(i, -1));
        ZDX_Field_Class& field = *fields.item_index(i);
        zdxRoundTripFill(field, 10 + i);
        field.setName(q("Field %1; \"%2\"").arg(i).arg(i % 4));
        // Every tenth field is the main field of a partner pair; references point back.
        field.setPartnerOffset(i % 10 == 0 ? 1 : i % 10 == 1 ? -1 : 0);
        field.setIgnoreBasedOnField(i > 3 ? i - 2 : 0);
        field.setPreviousValueField(i > 5 ? i - 4 : 0);
    }

    for (int32_t g = 0; g < kRoundTripGroups; ++g) {
        ASSERT_TRUE(zdx->OMRGroups().AddNew(g, -1));
        ZDX_OMRGroup_Class& group = *zdx->OMRGroups().item_index(g);
        zdxRoundTripFill(group, 20 + g);
        group.setMembers({3 * g + 1, 3 * g + 2, 200 + g});
    }

    for (int32_t p = 0; p < kRoundTripPages; ++p) {
        ASSERT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
        ZDX_TemplatePage_Class& page = *zdx->TemplatePages().item_index(p);
        zdxRoundTripFill(page, 30 + p);
        for (int32_t k = 0; k < kRoundTripPoints; ++k) {
            ASSERT_TRUE(page.points().AddNew(-1, -1));
            zdxRoundTripFill(*page.points().item_index(k), 40 + 10 * p + k);
        }
        for (int32_t k = 0; k < kRoundTripZones; ++k) {
            ASSERT_TRUE(page.OmitZones().AddNew(-1, -1));
            zdxRoundTripFill(*page.OmitZones().item_index(k), 70 + 10 * p + k);
        }
    }
    ASSERT_TRUE(zdx->Save());

    // The ZDX's own section and one per part; nothing else is added or left out.
    QStringList sections = sectionNames();
    sections.sort();
    QStringList expected{q("ZDX_Other"),         q("ZDX_Claims"),          q("ZDX_Claims_Zones"),
                         q("ZDX_Claims_Zones1"), q("ZDX_Claims_Defaults"), q("ZDX_Claims_Groups")};
    for (int32_t p = 0; p < kRoundTripPages; ++p)
        expected << q("ZDX_Claims_Page%1").arg(p);
    expected.sort();
    EXPECT_EQ(sections, expected);
    const QByteArray own = sectionBody("ZDX_Claims");
    for (const QByteArray& count : {QByteArray("ZDX_IndexCount=") + QByteArray::number(kRoundTripFields),
                                    QByteArray("TemplatePageCount=") + QByteArray::number(kRoundTripPages)})
        EXPECT_TRUE(own.contains("\r\n" + count + "\r\n") || own.startsWith(count + "\r\n"))
            << count.toStdString();
    EXPECT_TRUE(sectionBody("ZDX_Claims_Zones1").contains("IndexName229="))
        << "fields 200 on in the next block";
    EXPECT_FALSE(sectionBody("ZDX_Claims_Zones").contains("IndexName200="));
    EXPECT_EQ(sectionBody("ZDX_Other"), QByteArray("TemplatePath=\"keep\"\r\n"));

    auto back = reread("Claims");
    zdxRoundTripExpectSame(*back, *zdx, q("ZDX"));
    zdxRoundTripExpectSame(back->FieldDefaults(), zdx->FieldDefaults(), q("field defaults"));
    ASSERT_EQ(back->Fields().Count(), kRoundTripFields);
    for (int32_t i = 0; i < kRoundTripFields; ++i)
        zdxRoundTripExpectSame(*back->Fields().item_index(i), *fields.item_index(i), q("field %1").arg(i));
    EXPECT_EQ(back->Fields().item_index(10)->PartnerIndex(), 11);
    EXPECT_EQ(back->Fields().item_index(11)->PartnerIndex(), 10);

    ASSERT_EQ(back->OMRGroups().Count(), kRoundTripGroups);
    for (int32_t g = 0; g < kRoundTripGroups; ++g) {
        zdxRoundTripExpectSame(*back->OMRGroups().item_index(g), *zdx->OMRGroups().item_index(g),
                               q("group %1").arg(g));
        EXPECT_EQ(back->OMRGroups().item_index(g)->Members(),
                  (QList<int32_t>{3 * g + 1, 3 * g + 2, 200 + g}));
    }

    ASSERT_EQ(back->TemplatePages().Count(), kRoundTripPages);
    for (int32_t p = 0; p < kRoundTripPages; ++p) {
        ZDX_TemplatePage_Class& written = *zdx->TemplatePages().item_index(p);
        ZDX_TemplatePage_Class& read = *back->TemplatePages().item_index(p);
        zdxRoundTripExpectSame(read, written, q("page %1").arg(p));
        ASSERT_EQ(read.points().Count(), kRoundTripPoints);
        for (int32_t k = 0; k < kRoundTripPoints; ++k)
            zdxRoundTripExpectSame(*read.points().item_index(k), *written.points().item_index(k),
                                   q("page %1 point %2").arg(p).arg(k));
        ASSERT_EQ(read.OmitZones().Count(), kRoundTripZones);
        for (int32_t k = 0; k < kRoundTripZones; ++k)
            zdxRoundTripExpectSame(*read.OmitZones().item_index(k), *written.OmitZones().item_index(k),
                                   q("page %1 omit zone %2").arg(p).arg(k));
    }

    // Saving what was read changes nothing in the file.
    const QByteArray before = fileBytes();
    ASSERT_TRUE(back->Save());
    EXPECT_EQ(fileBytes(), before);
}

// Field 3's "Use Columns" keys once were "IndexMaskStartColumn13", the mask key of field 13,
// and its second-barcode keys ("IndexUseBarcode23") field 23's first-barcode keys.
TEST_F(ZdxRoundTrip, KeysOfAFieldAreNotAnotherFieldsKeys)
{
    open();
    auto zdx = loadZdx("Cut", store);
    for (int32_t i = 0; i < 14; ++i)
        ASSERT_TRUE(zdx->Fields().AddNew(i, -1));
    zdx->Fields().item_index(3)->setMaskStartColumn1(3);
    zdx->Fields().item_index(3)->setMaskEndColumn1(5);
    zdx->Fields().item_index(13)->setMaskStartColumn(7);
    zdx->Fields().item_index(13)->setMaskEndColumn(9);
    for (int32_t i = 14; i < 24; ++i)
        ASSERT_TRUE(zdx->Fields().AddNew(i, -1));
    zdx->Fields().item_index(3)->setUseBarcode2(true);
    zdx->Fields().item_index(3)->setUseDoc2Barcode2(true);
    zdx->Fields().item_index(3)->setUseBatchHeaderBarcode2(true);
    ASSERT_TRUE(zdx->Save());
    auto back = reread("Cut");
    EXPECT_EQ(back->Fields().item_index(3)->MaskStartColumn1(), 3);
    EXPECT_EQ(back->Fields().item_index(3)->MaskEndColumn1(), 5);
    EXPECT_EQ(back->Fields().item_index(13)->MaskStartColumn(), 7);
    EXPECT_EQ(back->Fields().item_index(13)->MaskEndColumn(), 9);
    EXPECT_EQ(back->Fields().item_index(13)->MaskStartColumn1(), 1);
    // Field 3's second-barcode choices are not field 23's first-barcode choices.
    ZDX_Field_Class& f3 = *back->Fields().item_index(3);
    ZDX_Field_Class& f23 = *back->Fields().item_index(23);
    EXPECT_TRUE(f3.UseBarcode2() && f3.UseDoc2Barcode2() && f3.UseBatchHeaderBarcode2());
    EXPECT_FALSE(f23.UseBarcode() || f23.UseDoc2Barcode() || f23.UseBatchHeaderBarcode());
}

// Files written before the keys were renamed: the old key is field 3's own only when there
// is no field 13 whose mask key it also is (that field's value, written last, wins).
TEST_F(ZdxRoundTrip, OlderKeysAreReadWhereTheyBelongToTheField)
{
    struct Case
    {
        int32_t fields;
        int32_t start3, end3; // field 3's Use Columns after loading
        int32_t maskStart13;  // field 13's mask start after loading (0: no field 13)
    };
    const Case cases[] = {{5, 3, 5, 0}, {14, 1, 255, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        QByteArray zones = "[ZDX_Old_Zones]\r\n";
        for (int32_t i = 0; i < c.fields; ++i)
            zones += "IndexName" + QByteArray::number(i) + "=\"F" + QByteArray::number(i) + "\"\r\n";
        zones += "IndexMaskStartColumn13=3\r\nIndexMaskEndColumn13=5\r\nIndexUseBarcode23=True\r\n";
        writeFile("[ZDX_Old]\r\nZDX_IndexCount=" + QByteArray::number(c.fields) + "\r\n\r\n" + zones);
        open();
        auto zdx = loadZdx("Old", store);
        ASSERT_EQ(zdx->Fields().Count(), c.fields);
        EXPECT_EQ(zdx->Fields().item_index(3)->MaskStartColumn1(), c.start3);
        EXPECT_EQ(zdx->Fields().item_index(3)->MaskEndColumn1(), c.end3);
        EXPECT_TRUE(zdx->Fields().item_index(3)->UseBarcode2()) << "no field 23 in either case";
        if (c.maskStart13) {
            EXPECT_EQ(zdx->Fields().item_index(13)->MaskStartColumn(), c.maskStart13);
            continue;
        }
        // Taken over: saved under the field's own keys, the old ones gone.
        ASSERT_TRUE(zdx->Save());
        const QByteArray body = sectionBody("ZDX_Old_Zones");
        EXPECT_TRUE(body.contains("IndexUseColumnsStart3=3")) << body.toStdString();
        EXPECT_FALSE(body.contains("IndexMaskStartColumn13")) << body.toStdString();
        EXPECT_TRUE(body.contains("IndexUseBarcodeNo23=True")) << body.toStdString();
        EXPECT_FALSE(body.contains("IndexUseBarcode23")) << body.toStdString();
    }
}
