/*
 * Tests how the OMR groups of a ZDX get from its "_Groups" section into memory and back. A test
 * puts a section into a settings file, loads a ZDX through the shared store, changes or queries
 * its groups, and compares the result with the stored text or with a second load. Tests that begin
 * with writeFile() call open() before loading, while those using rewriteFile() load straight
 * afterwards. Whether members are checked at load depends on the field source set beforehand: a
 * fake one, none, or the ZDX's own fields in the last test.
 */
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/SettingsFileTest.h"
#include "support/Text.h"
#include "support/ZdxFileTest.h"

#include <gtest/gtest.h>

#include <QMap>

#include <memory>

namespace {
// The fields a group reads, by field number: name, output value, hit value, OMR zone.
struct ZdxOMRField
{
    QString name, output, hit;
    // True by default, so a field listed with three texts counts as an OMR zone and only the
    // exception has to say false.
    bool omrZone = true;
};

// Stands in for the ZDX's fields so that a test decides which numbers exist. A number that is not
// a key in the map is a missing field; numbers may have gaps.
class ZdxOMRFakeFields : public ZDX_OMRFieldSource
{
public:
    QMap<int32_t, ZdxOMRField> fields;

    bool FieldExists(int32_t n) override { return fields.contains(n); }
    QString FieldName(int32_t n) override
    {
        // The check has to come first: operator[] on a QMap inserts an empty entry for a missing
        // key, after which FieldExists() would report the field as present.
        if (!fields.contains(n)) Err::raise(Err::SubscriptOutOfRange, q("fields"), q("No field %1").arg(n));
        return fields[n].name;
    }
    // value() returns a default ZdxOMRField for a missing number, so this answers true and the two
    // lookups below give empty texts. Only FieldName() raises an error.
    bool FieldIsOMRZone(int32_t n) override { return fields.value(n).omrZone; }
    QString FieldOutputValue(int32_t n) override { return fields.value(n).output; }
    QString FieldHitValue(int32_t n) override { return fields.value(n).hit; }
};

// Adds a choice of field source to the base fixture's loading. The source is kept in m_fields
// because beforeLoad() takes no argument for it.
class ZdxOMRGroups : public ZdxFileTest
{
protected:
    // A load with the groups' members looked up in fields (none: no field source).
    std::unique_ptr<ZDX_Class> loadZdx(const char* name, SettingsStore_Class& on,
                                       ZDX_OMRFieldSource* fields = nullptr)
    {
        // Set before the base call so that beforeLoad() finds it. The default of null also clears
        // the source left by an earlier load in the same test.
        m_fields = fields;
        return ZdxFileTest::loadZdx(name, on);
    }
    std::unique_ptr<ZDX_Class> reread(const char* name, ZDX_OMRFieldSource* fields = nullptr)
    {
        m_fields = fields;
        return ZdxFileTest::reread(name);
    }
    // Only a plain pointer is handed over, so the source must outlive the ZDX's use of it; a test
    // declares its fake fields before the ZDX.
    void beforeLoad(ZDX_Class& zdx) override { zdx.OMRGroups().setFieldSource(m_fields); }
    ZDX_OMRFieldSource* m_fields = nullptr;
    static ZDX_OMRGroup_Class& group(ZDX_Class& zdx, int32_t index)
    {
        // The result is dereferenced unchecked: index must be that of an existing group, which is
        // why tests assert the count or the AddNew() first.
        return *zdx.OMRGroups().item_index(index);
    }
    // A groups section with its count line taken out (where the count stands in the
    // section depends on when it was first written), after checking the count.
    QByteArray groupsBody(const char* section, int count)
    {
        QByteArray body = sectionBody(section);
        // The line break is part of the text, so a count of 2 does not match a stored 20, and no
        // blank line stays behind when the line is removed.
        const QByteArray countLine = "ZDX_OMRCount=" + QByteArray::number(count) + "\r\n";
        EXPECT_TRUE(body.contains(countLine)) << body.toStdString();
        return body.replace(countLine, "");
    }
};
} // namespace

TEST_F(ZdxOMRGroups, GroupsAreWrittenAndReadBack)
{
    writeFile("[ZDX_q]\r\nOMRGroupDefaultName=\"Question \"\r\nOMRGroupValidHits=\"0-1\"\r\n");
    open();
    auto zdx = loadZdx("q", store);
    ASSERT_TRUE(zdx->OMRGroups().AddNew(0, -1));
    ASSERT_TRUE(zdx->OMRGroups().AddNew(1, -1));
    // A new group is named and given its valid hits by the ZDX.
    EXPECT_EQ(group(*zdx, 1).GroupName(), q("Question 1"));
    EXPECT_EQ(group(*zdx, 1).ValidHits(), q("0-1"));
    EXPECT_EQ(group(*zdx, 1).ValidHitsArray(), (QList<int32_t>{0, 1}));
    EXPECT_EQ(group(*zdx, 1).MemberCount(), 0);

    // This reference is used again after the save, as the expected side of the comparison with the
    // group read back.
    ZDX_OMRGroup_Class& first = group(*zdx, 0);
    first.setGroupName(q("Colour"));
    first.setValidHits(q("1"));
    first.setMembers({3, 4, 5});
    first.setGroupZoneLeft(10);
    first.setGroupZoneTop(20);
    first.setGroupZoneRight(300);
    first.setGroupZoneBottom(80);
    first.setGroupZonePageNumber(2);
    group(*zdx, 1).setMembers({7});
    group(*zdx, 1).setValidHits(q("1,3-5"));
    EXPECT_EQ(group(*zdx, 1).ValidHitsArray(), (QList<int32_t>{1, 3, 4, 5}));
    ASSERT_TRUE(zdx->Save());

    // ValidHits0 is written although it is just "1", because the proposal in this ZDX is "0-1".
    // Group 1 has no zone keys since none of its zone values was set.
    EXPECT_EQ(groupsBody("ZDX_q_Groups", 2),
              QByteArray("OMRName0=\"Colour\"\r\nValidHits0=\"1\"\r\nOMRGroupMembers0=\"3,4,"
                         "5\"\r\nGroupZoneLeft0=10\r\nGroupZoneTop0=20\r\n"
                         "GroupZoneRight0=300\r\nGroupZoneBottom0=80\r\nGroupZonePageNumber0=2\r\n"
                         "OMRName1=\"Question 1\"\r\nValidHits1=\"1,3-5\"\r\nOMRGroupMembers1=\"7\"\r\n"))
        << "the name is always written; a list is written unless it is the ZDX's proposal";

    auto back = reread("q");
    ASSERT_EQ(back->OMRGroups().Count(), 2);
    EXPECT_TRUE(group(*back, 0).SameValuesAs(first));
    EXPECT_EQ(group(*back, 0).Members(), (QList<int32_t>{3, 4, 5}));
    // ZoneRect takes left, right, top, bottom. The four numbers differ, so a mix-up of two edges
    // would show.
    EXPECT_EQ(group(*back, 0).GetGroupZoneRect(), (ZoneRect{10, 300, 20, 80}));
    EXPECT_EQ(group(*back, 1).ValidHitsArray(), (QList<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(back->OMRGroups().names(), (QStringList{q("Colour"), q("Question 1")}));
}

TEST_F(ZdxOMRGroups, ValidHitsOfEarlierVersionsAndInvalidLists)
{
    // One stored form of the valid hits, the list text expected after loading, and the numbers
    // that text expands to. The text is kept as it stands even when the range runs backwards:
    // "2-1" stays "2-1" but expands to 1, 2.
    struct Case
    {
        const char* stored;
        const char* validHits;
        QList<int32_t> expanded;
    };
    const Case cases[] = {
        {"OMRMinHits0=1\r\nOMRMaxHits0=3\r\n", "1-3", {1, 2, 3}},
        {"OMRMinHits0=2\r\nOMRMaxHits0=2\r\n", "2", {2}},
        {"OMRMinHits0=2\r\n", "2-1", {1, 2}}, // no maximum: 1
        {"ValidHits0=\"x\"\r\n", "1", {1}},
        {"ValidHits0=\"0,2-3\"\r\nOMRMinHits0=5\r\n", "0,2-3", {0, 2, 3}}, // the list wins
        {"", "0-2", {0, 1, 2}},                                            // the ZDX's proposal
    };
    for (const Case& c : cases) {
        // Each case stores a member for group 0, because a group without members would be deleted
        // at load and there would be nothing to examine.
        rewriteFile(
            QByteArray("[ZDX_v]\r\nOMRGroupValidHits=\"0-2\"\r\n\r\n[ZDX_v_Groups]\r\nZDX_OMRCount=1\r\n"
                       "OMRGroupMembers0=\"1\"\r\n") +
            c.stored);
        auto zdx = loadZdx("v", store);
        ASSERT_EQ(zdx->OMRGroups().Count(), 1) << c.stored;
        EXPECT_EQ(group(*zdx, 0).ValidHits(), q(c.validHits)) << c.stored;
        EXPECT_EQ(group(*zdx, 0).ValidHitsArray(), c.expanded) << c.stored;
        // Cases with a stored list are left out of the check on the old keys, including the one
        // that has both a list and OMRMinHits0.
        if (QByteArray(c.stored).contains("ValidHits0")) continue;
        // The old keys leave the cached section at once.
        EXPECT_FALSE(cached("ZDX_v_Groups", "OMRMinHits0")) << c.stored;
        EXPECT_FALSE(cached("ZDX_v_Groups", "OMRMaxHits0")) << c.stored;
    }
    // After a save the converted list is stored and the old keys are gone from the file.
    rewriteFile(
        "[ZDX_w_Groups]\r\nZDX_OMRCount=1\r\nOMRGroupMembers0=\"1\"\r\nOMRMinHits0=1\r\nOMRMaxHits0=3\r\n");
    auto zdx = loadZdx("w", store);
    ASSERT_TRUE(zdx->Save());
    // The name was not in the file; the save writes the default one, "Group 0", made with the
    // group's index.
    EXPECT_EQ(groupsBody("ZDX_w_Groups", 1),
              QByteArray("OMRName0=\"Group 0\"\r\nValidHits0=\"1-3\"\r\nOMRGroupMembers0=\"1\"\r\n"));

    // Set while saving: an invalid list is stored as "1", that is, not at all.
    {
        const AutoModeScope<ZDX_OMRGroup_Class> saving(group(*zdx, 0), false, true);
        // "3-" is a range without an end. No Save() follows, so it is the setter itself that takes
        // the "1-3" stored above out of the section.
        group(*zdx, 0).setValidHits(q("3-"));
    }
    EXPECT_EQ(group(*zdx, 0).ValidHits(), q("1"));
    EXPECT_FALSE(sectionBody("ZDX_w_Groups").contains("ValidHits0"));
}

TEST_F(ZdxOMRGroups, GroupsWithoutMembersAreDeletedAtLoad)
{
    // The stored group keys and the member lists expected afterwards, one inner list for each
    // group that is left, in order.
    struct Case
    {
        const char* what;
        const char* groups;
        QList<QList<int32_t>> members;
    };
    // One bad entry costs the whole list: "3,a" leaves no members, not just 3. Where the count is
    // missing or unusable, the highest stored index decides how many groups are read, and the
    // empty ones among them are then deleted.
    const Case cases[] = {
        {"a member that is not a number empties group 1; group 2 moves down",
         "ZDX_OMRCount=3\r\nOMRGroupMembers0=\"1,2\"\r\nOMRGroupMembers1=\"3,a\"\r\nOMRGroupMembers2="
         "\"9\"\r\n",
         {{1, 2}, {9}}},
        {"without a count: up to the last list that is not empty",
         "OMRGroupMembers0=\"1,2\"\r\nOMRGroupMembers1=\"\"\r\nOMRGroupMembers2=\"5\"\r\nOMRGroupMembers3="
         "\"\"\r\n",
         {{1, 2}, {5}}},
        {"without a count or lists", "OMRName0=\"x\"\r\n", {}},
        {"a count that is not a number counts the stored groups",
         "ZDX_OMRCount=x\r\nOMRGroupMembers0=\"4\"\r\nOMRName2=\"Last\"\r\nOMRGroupMembers2=\"6\"\r\n",
         {{4}, {6}}},
    };
    for (const Case& c : cases) {
        rewriteFile(QByteArray("[ZDX_g_Groups]\r\n") + c.groups);
        auto zdx = loadZdx("g", store);
        QList<QList<int32_t>> members;
        for (const auto& g : zdx->OMRGroups())
            members.push_back(g->Members());
        EXPECT_EQ(members, c.members) << c.what;
        // Deleting a group must renumber those behind it: in the first case the group stored as 2
        // ends up with Index 1.
        for (int32_t i = 0; i < zdx->OMRGroups().Count(); ++i)
            EXPECT_EQ(group(*zdx, i).Index(), i) << c.what;
    }
    // The last case has keys for groups 0 and 2 only, yet 3 items are reported, because the gap at
    // 1 is counted too. That empty group is deleted afterwards.
    EXPECT_TRUE(
        loggedLine(Debug_Code::Warning,
                   q("ZDX_OMRGroup_Collection: [ZDX_g_Groups] ZDX_OMRCount=x is not a number; 3 stored "
                     "item(s) found instead")))
        << logged().join(u'\n').toStdString();
}

TEST_F(ZdxOMRGroups, MembersAgainstTheZDXsFields)
{
    writeFile(
        "[ZDX_f_Groups]\r\nZDX_OMRCount=2\r\nOMRGroupMembers0=\"2,4\"\r\nOMRGroupMembers1=\"4,6,3\"\r\n");
    open();
    ZdxOMRFakeFields fields;
    fields.fields = {{2, {q("Red"), q("A"), q("A")}},
                     {3, {q("Blue"), q("C"), q("X"), false}},
                     {6, {q("Green"), QString(), q("B")}}};
    auto zdx = loadZdx("f", store, &fields);
    // Field 4 does not exist: dropped in memory, with a log line each.
    EXPECT_EQ(group(*zdx, 0).Members(), QList<int32_t>{2});
    EXPECT_EQ(group(*zdx, 1).Members(), (QList<int32_t>{6, 3}));
    EXPECT_EQ(texts().filter(q("Field # 4 does not exist")).size(), 2);
    EXPECT_TRUE(sectionBody("ZDX_f_Groups").contains("OMRGroupMembers1=\"4,6,3\"")) << "nothing written";

    ZDX_OMRGroup_Class& second = group(*zdx, 1);
    // Field 3 is set up as no OMR zone, so it is left out here although it remains a member.
    EXPECT_EQ(second.OMR_Members(), QList<int32_t>{6});
    // There is one entry for each member in member order, with an empty text for field 6, so
    // positions match those in Members().
    EXPECT_EQ(second.MemberOutputValues(), (QStringList{QString(), q("C")}));
    EXPECT_TRUE(second.MemberHitValues().isEmpty()) << "C is not its hit value X";
    // Field 2 has output "A" and hit value "A"; only such a match puts a member in this list.
    EXPECT_EQ(group(*zdx, 0).MemberHitValues(), QStringList{q("A")});

    // Texts are joined with "|". Style 4 has no format of its own and gives an empty text for each
    // of the two members, hence a lone "|".
    const std::pair<int32_t, const char*> styles[] = {{0, "Green|Blue"},
                                                      {1, "6. Green|3. Blue"},
                                                      {2, "(6) Green|(3) Blue"},
                                                      {3, "[6] Green|[3] Blue"},
                                                      {4, "|"}};
    for (const auto& [style, want] : styles)
        EXPECT_EQ(second.FormattedMembers(style).join(u'|'), q(want)) << style;
    // Emptied first so that the message looked for below can only come from this MemberName()
    // call.
    clearLog();
    // Position 5 is past the two members: the answer is an empty name and a log line, and no error
    // reaches the caller.
    EXPECT_EQ(second.MemberName(5), QString());
    EXPECT_FALSE(texts().filter(q("ZDX_OMRGroup_Class.MemberName")).isEmpty())
        << logged().join(u'\n').toStdString();

    // Without the fields the members stay as stored.
    auto unchecked = reread("f");
    EXPECT_EQ(group(*unchecked, 1).Members(), (QList<int32_t>{4, 6, 3}));
}

TEST_F(ZdxOMRGroups, FieldReferencesAndRenumbering)
{
    writeFile("[ZDX_r_Groups]\r\nZDX_OMRCount=2\r\nOMRName0=\"A\"\r\nOMRGroupMembers0=\"2,4\"\r\n"
              "OMRName1=\"B\"\r\nOMRGroupMembers1=\"4,6\"\r\n");
    open();
    auto zdx = loadZdx("r", store);
    ZDX_OMRGroup_Collection& groups = zdx->OMRGroups();
    // Field 4 is in both groups, so the name found is that of the earlier one, "A". It is second
    // in A but leads B, and still does not count as first.
    const std::tuple<int32_t, bool, bool, const char*> cases[] = {
        {4, true, false, "A"}, {2, true, true, "A"}, {6, true, false, "B"}, {9, false, false, ""}};
    for (const auto& [field, referenced, first, name] : cases) {
        EXPECT_EQ(groups.FieldIsReferenced(field), referenced) << field;
        EXPECT_EQ(groups.FieldIsFirst(field), first) << field;
        EXPECT_EQ(groups.NameOfFirstGroupToReferenceField(field), q(name)) << field;
    }
    // Field 2 deleted, the fields after it move up one; field 6 becomes 4, field 4 becomes 3.
    groups.RemapFields({0, 1, 0, 2, 3, 4, 5});
    // The map is indexed by the old field number and holds the new one, with 0 meaning dropped.
    // Members 2, 4 become 3 alone, and 4, 6 become 3, 5.
    EXPECT_EQ(group(*zdx, 0).Members(), QList<int32_t>{3});
    EXPECT_EQ(group(*zdx, 1).Members(), (QList<int32_t>{3, 5}));
    // This map covers fields 0 to 2 only, so 3 and 5 have no entry. The group itself stays in
    // memory with no members; emptied groups are deleted at load, not here.
    groups.RemapFields({0, 0, 0});
    EXPECT_EQ(group(*zdx, 1).MemberCount(), 0) << "members past the map are dropped";
}

TEST_F(ZdxOMRGroups, RemovingGroupsAndCopyingThemToAnotherZDX)
{
    writeFile("[ZDX_s]\r\nUploadName=\"x\"\r\n\r\n[ZDX_s_Groups]\r\nZDX_OMRCount=2\r\nOMRName0=\"A\"\r\n"
              "OMRGroupMembers0=\"1\"\r\nOMRName1=\"B\"\r\nOMRGroupMembers1=\"2\"\r\nGroupZoneTop1=40\r\n");
    open();
    auto zdx = loadZdx("s", store);
    // The copy shares the store but has its own name, so its groups go to "ZDX_t_Groups" beside
    // the original's section.
    ZDX_Class copy(q("t"));
    copy.setSettingsStore(&store);
    ASSERT_TRUE(zdx->CopyTo(copy));
    ASSERT_EQ(copy.OMRGroups().Count(), 2);
    // The copy is not saved separately: CopyTo() has already stored the groups by the time the
    // section is read.
    EXPECT_EQ(
        groupsBody("ZDX_t_Groups", 2),
        QByteArray("OMRName0=\"A\"\r\nOMRGroupMembers0=\"1\"\r\nOMRName1=\"B\"\r\nOMRGroupMembers1=\"2\"\r\n"
                   "GroupZoneTop1=40\r\n"));

    // Taking the groups out of memory leaves what is stored; a purge removes the section.
    EXPECT_TRUE(zdx->OMRGroups().RemoveAll(false));
    EXPECT_EQ(zdx->OMRGroups().Count(), 0);
    EXPECT_TRUE(sectionNames().contains(q("ZDX_s_Groups")));
    EXPECT_TRUE(copy.OMRGroups().RemoveAll(true));
    EXPECT_FALSE(sectionNames().contains(q("ZDX_t_Groups")));

    // Delete moves the later groups down; the next save stores them under their new Index.
    auto again = reread("s");
    // Both groups are present again here because the RemoveAll(false) above left the section
    // alone.
    again->OMRGroups().Delete(0, 0);
    ASSERT_TRUE(again->Save());
    auto back = reread("s");
    ASSERT_EQ(back->OMRGroups().Count(), 1);
    EXPECT_EQ(group(*back, 0).GroupName(), q("B"));
    // The zone was stored as GroupZoneTop1; finding it on group 0 shows that a group's other
    // values move with its name.
    EXPECT_EQ(group(*back, 0).GroupZoneTop(), 40);
}

TEST_F(ZdxOMRGroups, AZDXsGroupsFollowItsOwnFields)
{
    writeFile("[ZDX_z]\r\nZDX_IndexCount=3\r\n\r\n"
              "[ZDX_z_Zones]\r\nIndexName0=\"Yes\"\r\nIndexName1=\"No\"\r\nIndexName2=\"Maybe\"\r\n\r\n"
              "[ZDX_z_Groups]\r\nZDX_OMRCount=1\r\nOMRGroupMembers0=\"1,3,4\"\r\n");
    open();
    // Loaded directly and not through the fixture, whose beforeLoad() would set m_fields, null
    // here, as the field source in place of the ZDX's own fields.
    ZDX_Class zdx(q("z"));
    zdx.setSettingsStore(&store);
    ASSERT_TRUE(zdx.Load());
    ZDX_OMRGroup_Class& answer = group(zdx, 0);
    // Members count fields from 1 while the stored keys count from 0: member 1 is IndexName0,
    // "Yes", and member 3 is IndexName2, "Maybe".
    EXPECT_EQ(answer.Members(), (QList<int32_t>{1, 3})) << "there is no field 4";
    EXPECT_TRUE(loggedLine(Debug_Code::Warning, q("Field # 4 does not exist")));
    EXPECT_EQ(answer.FormattedMembers(1), (QStringList{q("1. Yes"), q("3. Maybe")}));

    // Deleting the first field drops it from the group and renumbers the later one.
    zdx.Fields().Delete(0, -1, false);
    // Item 0 of the collection is field 1. With it gone, old member 3 becomes 2 and still names
    // "Maybe", without the group being loaded again.
    EXPECT_EQ(answer.Members(), QList<int32_t>{2});
    EXPECT_EQ(answer.MemberName(0), q("Maybe"));
    ASSERT_TRUE(zdx.Save());
    EXPECT_TRUE(sectionBody("ZDX_z_Groups").contains("OMRGroupMembers0=\"2\"\r\n"));
}
