#pragma once
// The ordered fields of one ZDX. The list is keyed by each field's 0-based Index as text
// ("0", "1", ...); after every operation here the keys are exactly "0" to Count - 1 in
// that order. A field's number, by which other fields (PreviousValueField,
// IgnoreBasedOnField), OMR groups and the field tokens of texts ("<<F3>>") name it, is
// Index + 1; inserting, deleting and moving fields renumber all of them with one map.
//
// A field may have a hidden partner right after it (PartnerOffset +1 on the field, -1 on
// the partner); the two are moved and deleted as one block.
//
// Stored: "ZDX_IndexCount" in the ZDX's section, the fields' keys in its "_Zones"
// sections (Index 0 to 199 in "_Zones", 200 to 399 in "_Zones1", ...).

#include "settings/ZDX_Field_Class.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class SettingsStore_Class;
class ZDX_Class;

class ZDX_Fields_Collection
{
public:
    using FieldPtr = std::shared_ptr<ZDX_Field_Class>;

    explicit ZDX_Fields_Collection(ZDX_Class* parent = nullptr);
    ~ZDX_Fields_Collection();
    ZDX_Fields_Collection(const ZDX_Fields_Collection&) = delete;
    ZDX_Fields_Collection& operator=(const ZDX_Fields_Collection&) = delete;

    ZDX_Class* Parent() const { return m_parent; }
    void setParent(ZDX_Class* parent) { m_parent = parent; }
    // The ZDX's section; raises when the collection belongs to no ZDX.
    QString SectionName() const;
    SettingsStore_Class* SettingsStore() const { return m_store; }
    void setSettingsStore(SettingsStore_Class* store);
    [[nodiscard]] bool AutoLoad() const { return m_autoLoad; }
    void setAutoLoad(bool on);
    [[nodiscard]] bool AutoSave() const { return m_autoSave; }
    void setAutoSave(bool on);
    [[nodiscard]] bool ChangesSaved() const { return m_changesSaved; }
    // What the last Load found wrong with the stored field count and did instead (as
    // logged); empty when the count was sound.
    const QString& DamagedCount() const { return m_damagedCount; }

    // ---- Lookup and lists ------------------------------------------------------------
    int32_t Count() const { return static_cast<int32_t>(m_fields.size()); }
    FieldPtr Item(const QString& key) const;
    FieldPtr item_index(int32_t index) const;
    [[nodiscard]] bool Contains(const QString& key) const { return Item(key) != nullptr; }
    QList<FieldPtr>::const_iterator begin() const { return m_fields.begin(); }
    QList<FieldPtr>::const_iterator end() const { return m_fields.end(); }
    QStringList names() const;
    QStringList Indexes() const;
    // The names of all fields but the one at current and those whose prefix or suffix
    // uses other fields' values; with prependNumbers as "3. Surname".
    QStringList NonCustomNames(int32_t current, bool prependNumbers) const;
    [[nodiscard]] bool CustomFieldInUse() const;
    // A field whose name is blank (the designer refuses to save then).
    [[nodiscard]] bool HasInvalidFieldName() const;

    // ---- Life cycle ------------------------------------------------------------------
    // Reads "ZDX_IndexCount" fields (or, for a ZDX stored without a readable count, up to
    // the last named one). A field that fails to load is left out and the result is false.
    [[nodiscard]] bool Load();
    [[nodiscard]] bool CompleteLoad();
    // With saveItems every field is saved (postponed: into the cache only) and the
    // "_Zones" sections written once; "ZDX_IndexCount" is written always.
    [[nodiscard]] bool Save(bool saveItems, bool postpone);
    void SaveConfigSections();
    // Copies the fields of the given keys into the target ZDX: over a field it has only
    // with overwrite, else as a new field under the target's collection. Then writes the
    // target's sections and count.
    [[nodiscard]] bool CopyItemsTo(ZDX_Class& target, const QStringList& keys, bool overwrite, bool postpone);

    // ---- Editing -----------------------------------------------------------------------
    // Attaches the field and adds it under its Index; with allowResorting it goes before
    // the field of the next Index when there is one. A used Index raises error 457.
    void add(const FieldPtr& field, bool allowResorting);
    // A new field at newIndex, a copy of the field defaults (copyFrom below 0) or of the
    // field at copyFrom. Renumbers nothing.
    [[nodiscard]] bool AddNew(int32_t newIndex, int32_t copyFrom);
    // A copy of the field defaults before the field at index; later fields move up one.
    // False (logged) when the new field could not be made.
    [[nodiscard]] bool Insert(int32_t index);
    // Deletes the field at index with its partner; references to it go to the field at
    // replaceWith (none for -1), later fields move down one.
    void Delete(int32_t index, int32_t replaceWith, bool ignorePartner);
    // Takes the field out without renumbering the others; with purge its store goes and
    // the count is written. False when the purge or the count was not written.
    [[nodiscard]] bool Remove(int32_t index, bool purge);
    [[nodiscard]] bool RemoveAll(bool purge);
    // The field keeps its place and name and takes every other setting from the defaults.
    // False (the field as it was) when the defaults could not be given.
    [[nodiscard]] bool ClearField(int32_t index);
    void Resize(int32_t count);

    // Moves the field at current (with its partner) offset places down (positive) or up,
    // never ending between the two fields of another pair.
    // False (logged) when the move could not be made.
    [[nodiscard]] bool MoveField(int32_t current, int32_t offset);
    // The move would put a field before an earlier field it names (by IgnoreBasedOnField
    // or PreviousValueField); the designer then refuses it.
    [[nodiscard]] bool MoveWillBreakReferences(int32_t current, int32_t offset) const;
    // Element i of newOrder is the old Index of the field that goes to place i. False when
    // a reference would have to point forward (that reference keeps its number).
    [[nodiscard]] bool ReorderFields(const QList<int32_t>& newOrder);
    // The list in that key order, Indexes untouched; false, changing nothing, for a key
    // not held or named twice.
    [[nodiscard]] bool Reorder(const QStringList& keys);

    // Gives a Meridio browse field its hidden partner " ID" field right after it.
    void CreatePartnerIfNeeded(int32_t index);
    void ClearValues();

    // Field numbers old -> new (element x is the new number of old number x; numbers the
    // map does not reach keep theirs). Used for references, OMR members and field tokens.
    using NumberMap = QList<int32_t>;
    static int32_t MapNumber(const NumberMap& map, int32_t number);

private:
    void PrepareField(ZDX_Field_Class& field);
    void SaveFieldCount();
    int32_t LastNamedFieldIndex();
    // Renumbers references and field tokens for an insertion before a or a deletion of a.
    void RemapFieldReferences(int32_t a, bool deleting, int32_t replaceWith);
    // The field tokens of every text of the ZDX and its fields that may hold them.
    void RenumberFieldTokens(const NumberMap& map);
    void takeOut(const FieldPtr& field);

    struct MoveBlock
    {
        int32_t start = 0;    // the main field of the block
        int32_t size = 0;     // 1, or 2 with a partner
        int32_t distance = 0; // places the block moves (down positive)
    };
    // The block a move takes and how far it goes; size 0 when nothing moves.
    MoveBlock moveBlock(int32_t current, int32_t offset) const;
    // Element i is the old Index of the field the move puts at i.
    QList<int32_t> moveOrder(const MoveBlock& block) const;

    ZDX_Class* m_parent = nullptr;
    SettingsStore_Class* m_store = nullptr;
    bool m_autoLoad = false;
    bool m_autoSave = false;
    bool m_changesSaved = false;
    QString m_damagedCount;
    QList<FieldPtr> m_fields;
};
