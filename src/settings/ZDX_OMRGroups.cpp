/*
 * Keeps groups of field numbers in the settings store and answers questions about them: which
 * group holds a field, what the member fields are called, and which of them are marked. Loading
 * the collection creates the groups by index, lets each read its own keys and check its members,
 * then deletes those left empty. A group reaches the ZDX and the field source through its
 * collection, so outside one it falls back to fixed defaults and unchecked members. The field
 * source has to be set before loading if members are to be checked then. Member lists are parsed
 * from the stored text on each query, so a change shows at once.
 */
#include "settings/ZDX_OMRGroups.h"

#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Trap.h"
#include "settings/ZDX_Class.h"

namespace {
const QString kZDXOMRGroupsModule = QStringLiteral("ZDX_OMRGroup_Class");
const ZDX_IndexedKind kGroupsKind{QStringLiteral("ZDX_OMRGroup_Collection"), QStringLiteral("ZDX_OMRCount"),
                                  QStringLiteral("Saving ZDX OMR Group settings"),
                                  QStringLiteral("Saving ZDX OMR Groups")};
} // namespace

const SettingsKind& ZDX_OMRGroup_Class::Kind()
{
    // Groups log only their errors; their section is the collection's.
    static const SettingsKind kind(kZDXOMRGroupsModule, QString(), QStringLiteral("_"),
                                   QStringLiteral("OMR GROUP DEFAULTS"), keyEntries());
    return kind;
}

// Gives null both when the group has no owner and when the owner is of another type, so callers
// test the result before using it.
ZDX_OMRGroup_Collection* ZDX_OMRGroup_Class::Parent() const
{
    return dynamic_cast<ZDX_OMRGroup_Collection*>(Owner());
}

// Null has two causes, no collection or a collection without a source, and the callers treat both
// alike.
ZDX_OMRFieldSource* ZDX_OMRGroup_Class::fields() const
{
    const ZDX_OMRGroup_Collection* groups = Parent();
    return groups ? groups->FieldSource() : nullptr;
}

// The name is built from the Index at the time of the call, so an unstored name follows the group
// when its Index changes. With the stem "Group " and Index 2 it reads "Group 2".
QVariant ZDX_OMRGroup_Class::builtInDefault(int key, int index) const
{
    if (key == Key_GroupName) {
        const ZDX_OMRGroup_Collection* groups = Parent();
        ZDX_Class* zdx = groups ? groups->Parent() : nullptr;
        const QString stem = zdx ? zdx->OMRGroupDefaultName() : QStringLiteral("Group ");
        return stem + QString::number(Index());
    }
    return ZDX_IndexedItem::builtInDefault(key, index);
}

// Handles ValidHits on both sides of the store, after the base class has made its own adjustments.
// A write is validated, expanded and compared with the ZDX's proposal; a read falls back from the
// group's own list to the older pair of keys and then to the proposal.
void ZDX_OMRGroup_Class::adjustAccess(KeyAccess& access)
{
    ZDX_IndexedItem::adjustAccess(access);
    if (access.key != Key_ValidHits) return;
    if (access.step == KeyAccess::BeforeWrite) {
        // An invalid list becomes "1"; the expanded list follows every assignment.
        if (!Common_Functions::IsValidNumberList(access.value.toString())) access.value = QStringLiteral("1");
        // Parsed after the replacement above, so a rejected text leaves the array as the single
        // number 1. This happens before the store is considered, which keeps the array in step
        // with the value even when AutoSave is off.
        m_validHitsArray = Array_Code::ParseNumberList(access.value.toString());
        // Stored against what the getter reads without a stored list.
        if (SettingsStore_Class* store = SettingsStore(); AutoSave() && store && access.write) {
            store->SaveChangedStringSetting(access.section, access.storedKey, validHitsProposal(), true,
                                            access.value.toString());
            // The value has been dealt with here, so the general write must not follow: it would
            // not compare with the proposal.
            access.write = false;
        }
        return;
    }
    if (access.step != KeyAccess::AfterRead || !access.fromStore) return;
    SettingsStore_Class& store = *SettingsStore();
    const QString section = SectionName();
    const QString own = QStringLiteral("ValidHits") + QString::number(Index());
    // The group's own entry wins, and the older pair of keys is then neither read nor removed.
    if (store.SettingExists(section, own)) return;
    const QString minKey = QStringLiteral("OMRMinHits") + QString::number(Index());
    const QString maxKey = QStringLiteral("OMRMaxHits") + QString::number(Index());
    // The least key alone decides whether the old pair is used. A least of 0 and a most of 1 give
    // "0-1", while 2 and 2 give plain "2".
    if (store.SettingExists(section, minKey)) {
        // A group stored by an earlier version: its least and most hits become the list.
        const int32_t least = store.LongSetting(section, minKey, 1, false);
        const int32_t most = store.LongSetting(section, maxKey, 1, false);
        access.value =
            least == most ? QString::number(least) : QString::number(least) + u'-' + QString::number(most);
        // Both numbers have been read by now; removing a key earlier would lose its value.
        store.INIFile().RemoveSetting(section, minKey);
        if (store.SettingExists(section, maxKey)) store.INIFile().RemoveSetting(section, maxKey);
        return;
    }
    // A group without a list of its own takes the ZDX's proposal for new groups.
    access.value = validHitsProposal();
}

// Shared by the read and the write of ValidHits. Both must use the same text, or a value left out
// on writing would read back as something else.
QString ZDX_OMRGroup_Class::validHitsProposal() const
{
    const ZDX_OMRGroup_Collection* groups = Parent();
    ZDX_Class* zdx = groups ? groups->Parent() : nullptr;
    return zdx ? zdx->OMRGroupValidHits() : QStringLiteral("1");
}

// Members can be checked only once the stored list has been read. A false result keeps the group
// out of the collection that is loading it.
bool ZDX_OMRGroup_Class::Load()
{
    if (!ZDX_IndexedItem::Load()) return false;
    CheckFieldsExist();
    return true;
}

// An unloaded group reports success, so it does not turn the collection's result to false. The
// changes are marked as saved only after the write succeeded.
bool ZDX_OMRGroup_Class::Save(bool postponeFlush)
{
    if (!isLoaded()) return true;
    if (!SaveLoadAll(true, nullptr, nullptr, postponeFlush)) return false;
    setChangesSaved(true);
    return true;
}

// One oversized number empties the whole list: with "3,99999999999" the 3 is lost as well. A
// collection that is loading then deletes the group as one without members.
QList<int32_t> ZDX_OMRGroup_Class::Members()
{
    const QString text = StoredMembers();
    try {
        return Array_Code::SplitToLongArray(text, false, false, QStringLiteral(","));
    } catch (const AppError&) {
        // A number past 32 bits: not a member list.
        return {};
    }
}

void ZDX_OMRGroup_Class::setMembers(const QList<int32_t>& members)
{
    setStoredMembers(Array_Code::JoinLongArray(members, QStringLiteral(",")));
}

ZoneRect ZDX_OMRGroup_Class::GetGroupZoneRect()
{
    ZoneRect rect;
    rect.Left = GroupZoneLeft();
    rect.Top = GroupZoneTop();
    rect.Right = GroupZoneRight();
    rect.Bottom = GroupZoneBottom();
    return rect;
}

// The surviving members keep their order, since later lookups depend on which member comes first.
void ZDX_OMRGroup_Class::CheckFieldsExist()
{
    ZDX_OMRFieldSource* source = fields();
    if (!source) return; // no fields to check against: the members stay as stored
    QList<int32_t> kept;
    for (const int32_t m : Members()) {
        if (source->FieldExists(m))
            kept.push_back(m);
        else
            Debug_Code::LogMessage(QStringLiteral("Field # ") + QString::number(m) +
                                       QStringLiteral(" does not exist"),
                                   Debug_Code::Warning);
    }
    // This object must be alive while setMembers runs: it holds back the automatic write, so the
    // shortened list stays out of the store.
    const AutoModeScope<ZDX_OMRGroup_Class> inMemory(*this, false, false);
    setMembers(kept);
}

// The old number is the position in the map, so entry 0 serves no 1-based member. With the map 0,
// 2, 0, 1 the members 1, 2, 3 become 2, 1: the second is dropped and the order is not sorted. A
// group emptied this way stays in the collection.
void ZDX_OMRGroup_Class::RemapFields(const QList<int32_t>& fieldMap)
{
    const QList<int32_t> members = Members();
    if (members.isEmpty()) return;
    QList<int32_t> renumbered;
    for (const int32_t m : members) {
        const int32_t mapped = m >= 0 && m < fieldMap.size() ? fieldMap[m] : 0;
        if (mapped > 0) renumbered.push_back(mapped);
    }
    setMembers(renumbered);
}

// The position counts from 0, unlike the field numbers. Errors raised inside, including that of
// FieldName for a missing field, end in the trap and give the empty text.
QString ZDX_OMRGroup_Class::MemberName(int32_t position)
{
    return TrapOr(kZDXOMRGroupsModule, QStringLiteral("MemberName"), QString(), [&] {
        const QList<int32_t> members = Members();
        if (position < 0 || position >= members.size())
            Err::raise(Err::SubscriptOutOfRange, kZDXOMRGroupsModule, QStringLiteral("Subscript out of range"));
        ZDX_OMRFieldSource* source = fields();
        if (!source) Err::raise(Err::RefusedOperation, kZDXOMRGroupsModule, QStringLiteral("The group has no fields"));
        return source->FieldName(members[position]);
    });
}

// Each member yields one entry, even with an unknown style or a missing name, so positions match
// those of Members.
QStringList ZDX_OMRGroup_Class::FormattedMembers(int32_t indexStyle)
{
    QStringList out;
    const QList<int32_t> members = Members();
    for (int32_t i = 0; i < members.size(); ++i) {
        const QString m = QString::number(members[i]);
        const QString n = MemberName(i);
        switch (indexStyle) {
        case 0:
            out << n;
            break;
        case 1:
            out << m + QStringLiteral(". ") + n;
            break;
        case 2:
            out << u'(' + m + QStringLiteral(") ") + n;
            break;
        case 3:
            out << u'[' + m + QStringLiteral("] ") + n;
            break;
        default:
            out << QString();
            break;
        }
    }
    return out;
}

QList<int32_t> ZDX_OMRGroup_Class::OMR_Members()
{
    QList<int32_t> out;
    if (ZDX_OMRFieldSource* source = fields())
        for (const int32_t m : Members())
            if (source->FieldIsOMRZone(m)) out.push_back(m);
    return out;
}

QStringList ZDX_OMRGroup_Class::MemberOutputValues()
{
    QStringList out;
    if (ZDX_OMRFieldSource* source = fields())
        for (const int32_t m : Members())
            out.push_back(source->FieldOutputValue(m));
    return out;
}

// Unmarked members leave no gap, so positions here do not match those of Members.
QStringList ZDX_OMRGroup_Class::MemberHitValues()
{
    QStringList out;
    if (ZDX_OMRFieldSource* source = fields())
        for (const int32_t m : Members()) {
            const QString value = source->FieldOutputValue(m);
            if (value == source->FieldHitValue(m)) out.push_back(value);
        }
    return out;
}

ZDX_OMRGroup_Collection::ZDX_OMRGroup_Collection(ZDX_Class* parent)
    : ZDX_IndexedCollection(kGroupsKind), m_parent(parent)
{
}

QString ZDX_OMRGroup_Collection::SectionName() const
{
    if (!m_parent) return QString();
    return m_parent->SectionName() + QStringLiteral("_Groups");
}

bool ZDX_OMRGroup_Collection::Load()
{
    Clear();
    SettingsStore_Class& store = *SettingsStore();
    const QString section = SectionName();
    int32_t last = -1;
    if (store.SettingExists(section, QStringLiteral("ZDX_OMRCount"))) {
        // A count of 3 makes 2 the last index; a count of 0 gives -1 and the loading loop does not
        // run.
        last = storedCount() - 1;
    } else {
        // Without a count: up to the last group whose member list holds anything.
        for (int32_t i = 0;; ++i) {
            const QString key = QStringLiteral("OMRGroupMembers") + QString::number(i);
            // The first missing key ends the search, but an empty list does not: with "1,2", ""
            // and "4" stored under 0 to 2, the last index is 2.
            if (!store.SettingExists(section, key)) break;
            if (!store.StringSetting(section, key, QString(), false, false).remove(u'"').isEmpty()) last = i;
        }
    }
    bool ok = true;
    for (int32_t i = 0; i <= last; ++i) {
        auto group = std::make_shared<ZDX_OMRGroup_Class>();
        // The Index is part of the key names, so it must be set before the group loads.
        group->setIndex(i);
        ApplyCollectionSettings(*group);
        if (group->Load())
            add(group);
        else
            ok = false;
    }
    // A group left without members goes; the later groups move down.
    for (int32_t position = Count() - 1; position >= 0; --position)
        if (items()[position]->MemberCount() == 0) Delete(position);
    // False when some group failed to load; the others are kept. The deletion above runs backwards
    // so that a removal shifts only positions already visited.
    return ok;
}

bool ZDX_OMRGroup_Collection::Save(bool saveGroups, bool postponeFlush)
{
    return TrapOr(QStringLiteral("ZDX_OMRGroup_Collection"), QStringLiteral("Save"), false, [&] {
        Debug_Code::LogMessage(QStringLiteral("Saving ZDX OMR Group settings"), Debug_Code::Info);
        bool ok = true;
        if (saveGroups) {
            Debug_Code::LogMessage(QStringLiteral("Saving ZDX OMR Groups"), Debug_Code::Info);
            // The group's Save stands before the flag, so a failed group does not stop the later
            // ones from being saved.
            for (const ItemPtr& group : items())
                ok = group->Save(postponeFlush) && ok;
            SaveConfigSection();
        }
        // Written even without saveGroups. Loading reads indexes 0 to count - 1, so the groups'
        // indexes must run without gaps.
        SettingsStore()->SaveLongSetting(SectionName(), QStringLiteral("ZDX_OMRCount"), Count());
        return ok;
    });
}

void ZDX_OMRGroup_Collection::SaveConfigSection()
{
    SettingsStore_Class* store = SettingsStore();
    if (store && store->INIFile().INISection(SectionName())) store->INIFile().SaveSection(SectionName());
}

bool ZDX_OMRGroup_Collection::RemoveAll(bool purge)
{
    const bool removed = ZDX_IndexedCollection::RemoveAll(purge);
    // Only a purge removes what is stored: groups taken out of memory keep their section.
    if (!purge || !SettingsStore()) return removed;
    // The section is deleted even if the base class reported a failure; the result is true only
    // when both steps succeeded.
    return Trap(QStringLiteral("ZDX_OMRGroup_Collection"), QStringLiteral("RemoveAll"),
                [&] { SettingsStore()->DeleteSection(SectionName()); }) &&
           removed;
}

QStringList ZDX_OMRGroup_Collection::names() const
{
    QStringList out;
    for (const ItemPtr& group : items())
        out.push_back(group->GroupName());
    return out;
}

// The target's section is written at once, whatever the unnamed last argument says, and also after
// a copy that reported failure.
bool ZDX_OMRGroup_Collection::CopyItemsTo(ZDX_Class& target, const QStringList& names, bool overwrite, bool)
{
    const bool copied = ZDX_IndexedCollection::CopyItemsTo(target.OMRGroups(), names, overwrite);
    return Trap(QStringLiteral("ZDX_OMRGroup_Collection"), QStringLiteral("CopyItemsTo"),
                [&] { target.OMRGroups().SaveConfigSection(); }) &&
           copied;
}

void ZDX_OMRGroup_Collection::RemapFields(const QList<int32_t>& fieldMap)
{
    for (const ItemPtr& group : items())
        group->RemapFields(fieldMap);
}

bool ZDX_OMRGroup_Collection::FieldIsReferenced(int32_t fieldNumber) const
{
    for (const ItemPtr& group : items())
        if (group->Contains(fieldNumber)) return true;
    return false;
}

// Later groups are not consulted: with groups 1,2 and 2,3 the answer for field 2 is false.
// Contains has shown the list to be non-empty, which first() requires.
bool ZDX_OMRGroup_Collection::FieldIsFirst(int32_t fieldNumber) const
{
    for (const ItemPtr& group : items())
        if (group->Contains(fieldNumber)) return group->Members().first() == fieldNumber;
    return false;
}

QString ZDX_OMRGroup_Collection::NameOfFirstGroupToReferenceField(int32_t fieldNumber) const
{
    for (const ItemPtr& group : items())
        if (group->Contains(fieldNumber)) return group->GroupName();
    return QString();
}

// The result is the position in the collection, counted from 0, not a value read from the group.
int32_t ZDX_OMRGroup_Collection::IndexOfFirstGroupToReferenceField(int32_t fieldNumber) const
{
    const auto& groups = items();
    for (int32_t g = 0; g < int32_t(groups.size()); ++g)
        if (groups[g]->Contains(fieldNumber)) return g;
    return -1;
}
