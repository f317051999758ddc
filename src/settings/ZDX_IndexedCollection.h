#pragma once
// The parts of a ZDX that are numbered rather than named: template pages, the
// registration points and omit zones of a page, OMR groups. Each item is a settings object
// keyed by its 0-based Index (the item key is the Index in decimal); the collection keeps
// the item count under one key of its section and holds the items in Index order: new
// items are appended with the next Index, and Delete moves the later items down one.
// Nothing is written by Delete: the moved items reach their new keys at the next save, and
// the keys of the highest old Index stay behind, unread because the count no longer
// reaches them.

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "settings/SettingsObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>

// The Index a key or section name ends in: one to nine decimal digits and nothing else.
[[nodiscard]] inline bool ZDX_IndexSuffix(const QString& rest, int32_t* index)
{
    if (rest.isEmpty() || rest.size() > 9) return false;
    for (const QChar c : rest)
        if (c < u'0' || c > u'9') return false;
    *index = rest.toInt();
    return true;
}

// What an item asks of the collection that holds it.
class ZDX_ItemOwner
{
public:
    virtual ~ZDX_ItemOwner() = default;
    // The section the items' keys (or, for pages, the items' own sections) are named after.
    virtual QString SectionName() const = 0;
};

// An item numbered by its Index. Items that share their collection's section (points,
// omit zones, OMR groups) store every key as its stem followed by the Index.
class ZDX_IndexedItem : public SettingsObject
{
public:
    using SettingsObject::SettingsObject;

    int32_t Index() const { return m_index; }
    // The item's name (its key in the collection) follows the Index; clears ChangesSaved.
    void setIndex(int32_t index)
    {
        m_index = index;
        setName(QString::number(index));
    }
    ZDX_ItemOwner* Owner() const { return m_owner; }
    void setOwner(ZDX_ItemOwner* owner) { m_owner = owner; }

    // The collection's section. An item of no collection has none: it is kept in memory
    // only, and raises once it has a store to read or write.
    QString SectionName() const override
    {
        if (!m_owner && !SettingsStore()) return QString();
        if (!m_owner)
            Err::raise(Err::RefusedOperation, kind().className(),
                       QStringLiteral("Item %1 belongs to no collection").arg(m_index));
        return m_owner->SectionName();
    }

    // Points, omit zones and OMR groups drop the store and leave their keys; the count the
    // collection writes decides which keys are read. False (logged) when what the item owns
    // could not be deleted.
    [[nodiscard]] virtual bool DeleteItem()
    {
        setSettingsStore(nullptr);
        return true;
    }

    using SettingsObject::CopyTo;
    // Writes every stored value into the target (under the target's own Index); a given
    // owner becomes the target's first. The target counts as loaded whatever the outcome.
    [[nodiscard]] virtual bool CopyTo(ZDX_IndexedItem& target, ZDX_ItemOwner* newOwner)
    {
        if (newOwner) target.setOwner(newOwner);
        const bool ok = SettingsObject::CopyTo(target);
        target.setIsLoaded(true);
        return ok;
    }

protected:
    // False for an item with a section of its own (a template page).
    [[nodiscard]] virtual bool keysCarryIndex() const { return true; }
    // Stem and Index, for every key of an item that shares its collection's section.
    void adjustAccess(KeyAccess& access) override
    {
        if (access.step != KeyAccess::AfterRead && keysCarryIndex())
            access.storedKey += QString::number(m_index);
    }

private:
    int32_t m_index = 0;
    ZDX_ItemOwner* m_owner = nullptr;
};

// Texts and names that tell one numbered collection from another.
struct ZDX_IndexedKind
{
    QString module;      // error logs of AddNew
    QString countKey;    // "TemplatePageCount", "PointCount", ...
    QString settingsLog; // "Saving ZDX Template Page settings"
    QString itemsLog;    // "Saving ZDX Template Pages"
};

// ItemType must derive from ZDX_IndexedItem and offer Load(), Save() and CopyTo(Item&, owner).
template <typename ItemType> class ZDX_IndexedCollection : public ZDX_ItemOwner
{
public:
    using ItemPtr = std::shared_ptr<ItemType>;

    explicit ZDX_IndexedCollection(const ZDX_IndexedKind& kind) : m_kind(kind) {}
    ~ZDX_IndexedCollection() override { Clear(); }
    ZDX_IndexedCollection(const ZDX_IndexedCollection&) = delete;
    ZDX_IndexedCollection& operator=(const ZDX_IndexedCollection&) = delete;

    SettingsStore_Class* SettingsStore() const { return m_store; }
    virtual void setSettingsStore(SettingsStore_Class* store)
    {
        m_store = store;
        m_changesSaved = false;
        for (const ItemPtr& item : m_items)
            item->setSettingsStore(store);
    }
    [[nodiscard]] bool AutoLoad() const { return m_autoLoad; }
    void setAutoLoad(bool on)
    {
        if (on) m_autoSave = false;
        m_autoLoad = on;
    }
    [[nodiscard]] bool AutoSave() const { return m_autoSave; }
    void setAutoSave(bool on)
    {
        if (on) m_autoLoad = false;
        m_autoSave = on;
    }
    [[nodiscard]] bool ChangesSaved() const { return m_changesSaved; }
    // What the last Load found wrong with the stored count and did instead (as logged);
    // empty when the count was sound.
    const QString& DamagedCount() const { return m_damagedCount; }

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    const QList<ItemPtr>& items() const { return m_items; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    // The item under that key (an Index in decimal), or null.
    ItemPtr Item(const QString& key) const { return m_byKey.value(key.toLower()); }
    ItemPtr item_index(int32_t index) const { return Item(QString::number(index)); }
    [[nodiscard]] bool Contains(const QString& key) const { return m_byKey.contains(key.toLower()); }
    [[nodiscard]] bool ContainsIndex(int32_t index) const { return Contains(QString::number(index)); }
    // "0", "1", ... up to Count - 1: the item names a copy of the whole collection uses.
    QStringList ItemNames() const
    {
        QStringList out;
        for (int32_t i = 0; i < Count(); ++i)
            out.push_back(QString::number(i));
        return out;
    }

    // Empties the list; nothing is deleted from the store.
    void Clear()
    {
        for (const ItemPtr& item : m_items)
            item->setOwner(nullptr);
        m_items.clear();
        m_byKey.clear();
    }

    // Rebuilds the list from the stored count (default 0, not created). An item that fails
    // to load is left out, leaving a gap in the keys; false then.
    [[nodiscard]] virtual bool Load()
    {
        Clear();
        const int32_t count = storedCount();
        bool ok = true;
        for (int32_t i = 0; i < count; ++i) {
            auto item = std::make_shared<ItemType>();
            item->setIndex(i);
            ApplyCollectionSettings(*item);
            if (item->Load())
                insert(item);
            else
                ok = false;
        }
        m_changesSaved = ok;
        return ok;
    }

    // Loads every item not loaded yet; true for an empty collection.
    [[nodiscard]] bool CompleteLoad()
    {
        bool ok = true;
        for (const ItemPtr& item : m_items)
            if (!item->isLoaded()) ok = item->Load() && ok;
        return ok;
    }

    // With saveItems every item is saved in list order; the count is written always.
    [[nodiscard]] bool Save(bool saveItems)
    {
        try {
            Debug_Code::LogMessage(m_kind.settingsLog, Debug_Code::Info);
            bool ok = true;
            if (saveItems) {
                Debug_Code::LogMessage(m_kind.itemsLog, Debug_Code::Info);
                for (const ItemPtr& item : m_items)
                    ok = item->Save() && ok;
            }
            m_store->SaveLongSetting(SectionName(), m_kind.countKey, Count());
            if (ok) m_changesSaved = true;
            return ok;
        } catch (const std::exception& e) {
            Err::trap(e);
            Debug_Code::LogError(m_kind.module, QStringLiteral("Save"));
            return false;
        }
    }

    // Gives the item the collection's store and flags, makes the collection its owner and
    // adds it under its Index; an Index in use raises.
    void add(const ItemPtr& item)
    {
        ApplyCollectionSettings(*item);
        insert(item);
    }

    // A new item at newIndex (-1: Count) from the built-in defaults (copyFrom < 0) or as a
    // copy of the item with Index copyFrom; then the count is written.
    [[nodiscard]] bool AddNew(int32_t newIndex = -1, int32_t copyFrom = -1)
    {
        try {
            if (newIndex < 0) newIndex = Count();
            if (ContainsIndex(newIndex))
                Err::raise(
                    Err::KeyAlreadyUsed, m_kind.module,
                    QStringLiteral("This key is already associated with an element of this collection"));
            auto item = std::make_shared<ItemType>();
            item->setIndex(newIndex);
            if (copyFrom < 0) {
                // Every read of a default-only store gives the default it is asked with: the
                // item comes out as the key table's built-in defaults.
                SettingsStore_Class defaultsOnly;
                defaultsOnly.setDefaultOnlyMode(true);
                item->setSettingsStore(&defaultsOnly);
                item->setOwner(this);
                if (!item->Load())
                    Err::raise(Err::RefusedOperation, m_kind.module, QStringLiteral("Load failed"));
                add(item);
            } else {
                const ItemPtr source = item_index(copyFrom);
                if (!source)
                    Err::raise(Err::SubscriptOutOfRange, m_kind.module,
                               QStringLiteral("No item %1").arg(copyFrom));
                add(item);
                // A copy that failed is not left in the list half made.
                if (!source->CopyTo(*item, nullptr)) {
                    take(item);
                    Err::raise(Err::RefusedOperation, m_kind.module,
                               QStringLiteral("Copy of item %1 failed").arg(copyFrom));
                }
            }
            return Save(false);
        } catch (const std::exception& e) {
            Err::trap(e);
            Debug_Code::LogError(m_kind.module, QStringLiteral("AddNew"));
            return false;
        }
    }

    // Takes the item with that Index out; with purge it is deleted and the count written.
    // False (logged) when the deletion or the count was not written.
    [[nodiscard]] virtual bool Remove(int32_t index, bool purge)
    {
        const ItemPtr item = item_index(index);
        if (!item) return true;
        take(item);
        if (!purge) return true;
        const bool deleted = item->DeleteItem();
        return Save(false) && deleted;
    }
    [[nodiscard]] bool RemoveAll(bool purge)
    {
        bool ok = true;
        const int32_t count = Count();
        for (int32_t i = 0; i < count; ++i)
            ok = Remove(i, purge) && ok;
        return ok;
    }

    // Takes out the item at that list position and moves every later item down one Index.
    void Delete(int32_t position)
    {
        if (position < 0 || position >= Count()) return;
        take(m_items[position]);
        for (int32_t i = position + 1; i <= Count(); ++i) {
            const ItemPtr later = item_index(i);
            if (!later) continue;
            take(later);
            later->setIndex(i - 1);
            add(later);
        }
    }

    // The list in the given key order; false, changing nothing, when a key is not held.
    [[nodiscard]] bool Reorder(const QStringList& keys)
    {
        QList<ItemPtr> ordered;
        for (const QString& key : keys) {
            const ItemPtr item = Item(key);
            if (!item) return false;
            ordered.push_back(item);
        }
        m_items = ordered;
        return true;
    }

    // Drops items from the end (no purge) down to newSize, then appends items loaded from
    // the store up to it.
    void Resize(int32_t newSize)
    {
        while (Count() > newSize && Count() > 0)
            take(m_items.last());
        while (Count() < newSize) {
            auto item = std::make_shared<ItemType>();
            item->setIndex(Count());
            add(item);
            // A read, not a write: an item the store cannot give is logged by its load and
            // keeps the built-in values, as a new item does.
            DropResult(item->Load(), "a failed read is logged and leaves the built-in values");
        }
    }

    // Copies the named items into another collection of the same kind: an item the target
    // holds is overwritten only with overwrite; a missing one is created with the name's
    // Index. Then the target's count is written. A name this collection does not hold is
    // logged and skipped.
    // False (logged) when an item could not be read or copied or the count not written;
    // the other items are still copied.
    [[nodiscard]] bool CopyItemsTo(ZDX_IndexedCollection& target, const QStringList& names, bool overwrite)
    {
        const QString proc = QStringLiteral("CopyItemsTo");
        bool ok = true;
        for (const QString& raw : names) {
            const QString key = Common_Functions::TrimBlanks(raw);
            if (key.isEmpty()) continue;
            const ItemPtr source = Item(key);
            if (!source) {
                Debug_Code::LogError(m_kind.module, QStringLiteral("CopyItemsTo"),
                                     QStringLiteral("No item ") + key + QStringLiteral(" to copy"));
                continue;
            }
            // What could not be read is not copied: defaults would go over the target's item.
            if (!source->isLoaded() && !source->Load()) {
                Debug_Code::LogError(m_kind.module, proc, QStringLiteral("Failed to load item ") + key);
                ok = false;
                continue;
            }
            if (const ItemPtr existing = target.Item(key)) {
                if (overwrite && !source->CopyTo(*existing, nullptr)) {
                    Debug_Code::LogError(m_kind.module, proc, QStringLiteral("Failed to copy item ") + key);
                    ok = false;
                }
            } else {
                auto copy = std::make_shared<ItemType>();
                copy->setIndex(key.toInt());
                copy->setSettingsStore(target.SettingsStore());
                if (source->CopyTo(*copy, &target)) {
                    target.add(copy);
                } else {
                    Debug_Code::LogError(m_kind.module, proc, QStringLiteral("Failed to copy item ") + key);
                    ok = false;
                }
            }
        }
        return target.Save(false) && ok;
    }

protected:
    // The highest Index the store holds anything of, -1 for none: by default any key of the
    // item kind's table followed by an Index, in the collection's section.
    virtual int32_t highestStoredIndex() const
    {
        int32_t highest = -1;
        for (const INIEntry& entry : m_store->INIFile().Section(SectionName()))
            for (const KeyEntry& key : ItemType::keyEntries()) {
                const QString stem = QString::fromUtf8(key.key);
                if (!entry.key.startsWith(stem, Qt::CaseInsensitive)) continue;
                int32_t index = 0;
                if (ZDX_IndexSuffix(entry.key.mid(stem.size()), &index)) highest = std::max(highest, index);
            }
        return highest;
    }

    virtual void ApplyCollectionSettings(ItemType& item)
    {
        item.setSettingsStore(m_store);
        item.setOwner(this);
        item.setAutoLoad(m_autoLoad);
        item.setAutoSave(m_autoSave);
    }

protected:
    // More items than any stored count could mean: a count from a damaged or foreign file
    // is not walked to the end.
    static constexpr int32_t MostStoredItems = 100000;

    // The stored count. A count that is not a whole number, or is past MostStoredItems, is
    // logged and replaced by the items the store holds (at most MostStoredItems), so a
    // damaged count never drops stored items at the next save nor makes items without end.
    int32_t storedCount() const
    {
        m_damagedCount.clear();
        const QString section = SectionName();
        const QString text =
            m_store->StringSetting(section, m_kind.countKey, QStringLiteral("0"), false, false);
        int32_t count = 0;
        const bool isNumber = Common_Functions::StoredWholeNumberValue(text, &count);
        if (isNumber && count <= MostStoredItems) return std::max(0, count);
        count = std::min(highestStoredIndex() + 1, MostStoredItems);
        m_damagedCount = QStringLiteral("[%1] %2=%3 is %4; %5 stored item(s) found instead")
                             .arg(section, m_kind.countKey, text,
                                  isNumber ? QStringLiteral("more than %1").arg(MostStoredItems)
                                           : QStringLiteral("not a number"))
                             .arg(count);
        Debug_Code::LogMessage(m_kind.module + QStringLiteral(": ") + m_damagedCount, Debug_Code::Warning);
        return count;
    }

private:
    void insert(const ItemPtr& item)
    {
        const QString key = QString::number(item->Index());
        if (m_byKey.contains(key))
            Err::raise(Err::KeyAlreadyUsed, m_kind.module,
                       QStringLiteral("This key is already associated with an element of this collection"));
        // Index order: the item goes before the first item with a higher Index.
        qsizetype at = m_items.size();
        while (at > 0 && m_items[at - 1]->Index() > item->Index())
            --at;
        m_items.insert(at, item);
        m_byKey.insert(key, item);
        m_changesSaved = false;
    }
    void take(const ItemPtr& item)
    {
        m_items.removeOne(item);
        m_byKey.remove(QString::number(item->Index()));
    }

    const ZDX_IndexedKind& m_kind;
    SettingsStore_Class* m_store = nullptr;
    bool m_autoLoad = false;
    bool m_autoSave = false;
    bool m_changesSaved = false;
    mutable QString m_damagedCount;
    QList<ItemPtr> m_items;
    QHash<QString, ItemPtr> m_byKey;
};
