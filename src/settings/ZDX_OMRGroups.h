#pragma once
// The OMR groups of a ZDX: the fields whose zones are the boxes of one question of a form,
// how many of them may be marked (a number list such as 1, 0-1 or 1,3-5), and the group's
// outline on its template page. Members are 1-based field numbers (field Index + 1), in
// output order. The groups lie in the ZDX's section followed by "_Groups" (ZDX_Invoice_Groups)
// under the stem and the group's Index, with the count "ZDX_OMRCount"; defaults come from
// "OMR GROUP DEFAULTS" under the stem and "0".

#include "foundation/ZoneRect.h"
#include "settings/ZDX_IndexedCollection.h"

class ZDX_Class;

// What the groups read of the ZDX's fields, by 1-based field number.
class ZDX_OMRFieldSource
{
public:
    virtual ~ZDX_OMRFieldSource() = default;
    [[nodiscard]] virtual bool FieldExists(int32_t fieldNumber) = 0;
    // The field's name; raises when there is no such field.
    virtual QString FieldName(int32_t fieldNumber) = 0;
    // The field's zone is read as an OMR zone (UseZoneAsOMRZone).
    [[nodiscard]] virtual bool FieldIsOMRZone(int32_t fieldNumber) = 0;
    virtual QString FieldOutputValue(int32_t fieldNumber) = 0;
    virtual QString FieldHitValue(int32_t fieldNumber) = 0;
};

// GroupName has no defaults entry: the ZDX's OMRGroupDefaultName and the Index unless
// stored; written on every assignment while AutoSave is on. ValidHits reads the ZDX's
// OMRGroupValidHits when the group stores none, so it is left out of the section exactly
// when it equals that (compared with any other default, a group's "1" would read back as
// the ZDX's proposal). StoredMembers is the member list as stored: the numbers joined by ",".
#define ZDX_OMR_GROUP_KEYS(X)                                                                                \
    X(String, GroupName, "OMRName", "", KeyOptions().alwaysStored())                                         \
    X(String, ValidHits, "ValidHits", "1", KeyOptions().alwaysStored())                                      \
    X(String, StoredMembers, "OMRGroupMembers", "", KeyOptions().defaultsUnder("OMRGroupMembers0"))          \
    X(Long, GroupZoneLeft, "GroupZoneLeft", 0, KeyOptions().defaultsUnder("GroupZoneLeft0"))                 \
    X(Long, GroupZoneTop, "GroupZoneTop", 0, KeyOptions().defaultsUnder("GroupZoneTop0"))                    \
    X(Long, GroupZoneRight, "GroupZoneRight", 0, KeyOptions().defaultsUnder("GroupZoneRight0"))              \
    X(Long, GroupZoneBottom, "GroupZoneBottom", 0, KeyOptions().defaultsUnder("GroupZoneBottom0"))           \
    X(Long, GroupZonePageNumber, "GroupZonePageNumber", 0, KeyOptions().defaultsUnder("GroupZonePageNumber0"))

class ZDX_OMRGroup_Collection;

class ZDX_OMRGroup_Class : public ZDX_IndexedItem
{
    VELMORA_SETTINGS_KEYS(ZDX_OMRGroup_Class, ZDX_OMR_GROUP_KEYS)

public:
    static const SettingsKind& Kind();
    ZDX_OMRGroup_Class() : ZDX_IndexedItem(Kind()) {}

    // The collection holding the group, or null.
    ZDX_OMRGroup_Collection* Parent() const;
    // The stored values, then the members whose field is gone are dropped.
    [[nodiscard]] bool Load() override;
    // Nothing for a group never loaded; with postponeFlush the groups section is left in the
    // store's cache for the collection to write once for all groups.
    [[nodiscard]] bool Save(bool postponeFlush);
    [[nodiscard]] bool Save() override { return Save(false); }

    // The member field numbers; a stored list with any part that is not a number gives none.
    QList<int32_t> Members();
    void setMembers(const QList<int32_t>& members);
    int32_t MemberCount() { return static_cast<int32_t>(Members().size()); }
    int32_t Count() { return MemberCount(); }
    [[nodiscard]] bool Contains(int32_t fieldNumber) { return Members().contains(fieldNumber); }
    // ValidHits expanded into single numbers (1,3-5: 1, 3, 4, 5), set with every ValidHits.
    const QList<int32_t>& ValidHitsArray() const { return m_validHitsArray; }
    ZoneRect GetGroupZoneRect();

    // Members whose field no longer exists are dropped, in memory only, each with a log line.
    void CheckFieldsExist();
    // Members renumbered through a map from old to new field numbers; a member mapped to 0
    // or below (or past the map) is dropped.
    void RemapFields(const QList<int32_t>& fieldMap);
    // One text per member: 0 name, 1 "3. name", 2 "(3) name", 3 "[3] name", else "".
    QStringList FormattedMembers(int32_t indexStyle);
    // The name of the field of the member at that position; "" (logged) when there is none.
    QString MemberName(int32_t position);
    QList<int32_t> OMR_Members();
    QStringList MemberOutputValues();
    // The output values of the members whose output value equals their hit value: the
    // marked boxes.
    QStringList MemberHitValues();

protected:
    QVariant builtInDefault(int key, int index) const override;
    void adjustAccess(KeyAccess& access) override;

private:
    ZDX_OMRFieldSource* fields() const;
    // What ValidHits reads when the group stores none.
    QString validHitsProposal() const;
    QList<int32_t> m_validHitsArray{1};
};

class ZDX_OMRGroup_Collection : public ZDX_IndexedCollection<ZDX_OMRGroup_Class>
{
public:
    explicit ZDX_OMRGroup_Collection(ZDX_Class* parent = nullptr);

    ZDX_Class* Parent() const { return m_parent; }
    // The ZDX's section and "_Groups".
    QString SectionName() const override;
    // Where the groups check and name their members; none: members are kept unchecked.
    ZDX_OMRFieldSource* FieldSource() const { return m_fields; }
    void setFieldSource(ZDX_OMRFieldSource* fields) { m_fields = fields; }

    // The groups up to "ZDX_OMRCount" (without it, up to the last group whose member list
    // is not empty); then every group left without members is deleted.
    [[nodiscard]] bool Load() override;
    // Every group (with saveGroups), the groups section written once, then the count.
    [[nodiscard]] bool Save(bool saveGroups, bool postponeFlush);
    // Writes the groups section when the store holds it in its cache.
    void SaveConfigSection();
    // Every group out; with purge the groups section is deleted as well.
    [[nodiscard]] bool RemoveAll(bool purge);
    // Takes out the group at that position and moves the later ones down (the second
    // argument is not used).
    void Delete(int32_t position, int32_t = 0) { ZDX_IndexedCollection::Delete(position); }

    // The groups' names in collection order.
    QStringList names() const;
    // "0", "1", ...: the names a ZDX copies its groups by.
    QStringList OMRGroups() const { return ItemNames(); }
    [[nodiscard]] bool CopyItemsTo(ZDX_Class& target, const QStringList& names, bool overwrite,
                                   bool postponeFlush);

    void RemapFields(const QList<int32_t>& fieldMap);
    [[nodiscard]] bool FieldIsReferenced(int32_t fieldNumber) const;
    // The field is the first member of the first group holding it.
    [[nodiscard]] bool FieldIsFirst(int32_t fieldNumber) const;
    QString NameOfFirstGroupToReferenceField(int32_t fieldNumber) const;
    // The index of that group, -1 when no group holds the field.
    int32_t IndexOfFirstGroupToReferenceField(int32_t fieldNumber) const;

private:
    ZDX_Class* m_parent;
    ZDX_OMRFieldSource* m_fields = nullptr;
};
