#pragma once
// A named collection of stored items (jobs, ZDXs, uploads, routes, reports, barcode
// sheets): items keyed by lower-case name in insertion order, the names list kept as
// one ";"-joined key, items created unloaded and loaded on first use, the built-in
// "_Default" item, copies into another collection and store, and the progress events.
//
// Each concrete collection derives from NamedCollection<Item>, declares its five
// signals under its kind's word (JobTransfering, JobCopying, JobLoading, JobTransfered,
// JobCopied) and raises them from the five hooks.
//
// A collection kept inside its parent item (the rules of a route) answers NamesSection()
// with the parent's section, hands itself to each item in ApplyCollectionSettings, and
// keeps its order with arrange() and Reorder().

#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "settings/ItemNameRules.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

struct CollectionKind
{
    QString className;    // for the log: "JobsSettings_Collection"
    QString namesSection; // "Settings"
    QString namesKey;     // "SettingNames"
    QString loadLog;      // "Loading Job Settings"
    QString saveLog;      // "Saving Job settings"
    QString saveItemsLog; // "Saving Jobs"
};

inline const QString DefaultItemName = QStringLiteral("_Default");

class NamedCollectionEvents : public QObject
{
public:
    using QObject::QObject;
    // Raised on this collection by a source collection copying into it.
    void RaiseTransfering(QString& name) { raiseTransfering(name); }
    void RaiseTransfered(QString& name) { raiseTransfered(name); }

protected:
    virtual void raiseTransfering(QString& name) = 0;
    virtual void raiseCopying(QString& name) = 0;
    virtual void raiseLoading(QString& name) = 0;
    virtual void raiseTransfered(QString& name) = 0;
    virtual void raiseCopied(QString& name) = 0;
};

template <typename ItemType> class NamedCollection : public NamedCollectionEvents
{
public:
    using ItemPtr = std::shared_ptr<ItemType>;

    explicit NamedCollection(const CollectionKind& kind, QObject* parent = nullptr)
        : NamedCollectionEvents(parent), m_kind(kind)
    {
    }
    ~NamedCollection() override { Clear(); }

    const CollectionKind& collectionKind() const { return m_kind; }

    SettingsStore_Class* SettingsStore() const { return m_store; }
    void setSettingsStore(SettingsStore_Class* store)
    {
        m_store = store;
        for (const ItemPtr& item : m_items)
            item->setSettingsStore(store);
        m_changesSaved = false;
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
    // True while the items listed here are the names list kept in the store: after a
    // successful Load or Save, until an item is added or taken out or the store changes.
    [[nodiscard]] bool ChangesSaved() const { return m_changesSaved; }

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    const QList<ItemPtr>& items() const { return m_items; }
    // The item of that name (case-insensitive), or null.
    ItemPtr Item(const QString& name) const { return m_byName.value(name.toLower()); }
    [[nodiscard]] bool Contains(const QString& name) const { return m_byName.contains(name.toLower()); }
    // The names in insertion order.
    QStringList names() const
    {
        QStringList out;
        for (const ItemPtr& item : m_items)
            out.push_back(item->name());
        return out;
    }

    // Attaches the item and adds it under its name; a name in use is an error for the caller.
    void add(const ItemPtr& item)
    {
        ApplyCollectionSettings(*item);
        insert(item->name(), item);
    }
    // Adds the item under a given name; refused when the name is in use.
    void setItem(const QString& name, const ItemPtr& item)
    {
        ApplyCollectionSettings(*item);
        insert(name, item);
    }

    virtual void Clear()
    {
        while (!m_items.isEmpty()) {
            const ItemPtr last = m_items.takeLast();
            m_byName.remove(last->name().toLower());
        }
        m_byName.clear();
        m_changesSaved = false;
    }

    // Where the names list is stored (the kind's section and key unless the collection
    // lives inside its parent's section).
    virtual QString NamesSection() const { return m_kind.namesSection; }
    virtual QString NamesKey() const { return m_kind.namesKey; }

    // Rebuilds the items, unloaded, from the stored names list; with addMissingDefault
    // a missing "_Default" item is made and loaded.
    [[nodiscard]] virtual bool Load(bool addMissingDefault)
    {
        Debug_Code::LogMessage(m_kind.loadLog, Debug_Code::Info);
        bool result = true;
        Clear();
        for (const QString& name : StoredNames(QString())) {
            if (Contains(name)) continue; // a repeated name is skipped without a message
            add(std::make_shared<ItemType>(name));
        }
        m_changesSaved = m_store != nullptr;
        // A listed "_default" in other letter case already holds the built-in item's key,
        // so it stands for the built-in item instead of failing the load.
        if (addMissingDefault && !Contains(DefaultItemName)) {
            auto item = std::make_shared<ItemType>(DefaultItemName);
            ApplyCollectionSettings(*item);
            if (item->Load())
                add(item);
            else
                result = false;
        }
        return result;
    }

    // Loads every item not loaded yet, raising the Loading event before each.
    [[nodiscard]] virtual bool CompleteLoad()
    {
        bool result = true;
        for (const ItemPtr& item : QList<ItemPtr>(m_items)) {
            if (item->isLoaded()) continue;
            QString name = item->name();
            raiseLoading(name);
            result = item->Load() && result;
        }
        return result;
    }

    // Saves the items (when asked) and the names list, in one write of the file.
    [[nodiscard]] bool Save(bool saveItems)
    {
        return TrapOr(m_kind.className, QStringLiteral("Save"), false, [&] {
            Debug_Code::LogMessage(m_kind.saveLog, Debug_Code::Info);
            if (!m_store)
                Err::raise(Err::RefusedOperation, m_kind.className, QStringLiteral("No settings store"));
            FileBatchScope batch(m_store->INIFile());
            bool itemsSaved = true;
            if (saveItems) {
                Debug_Code::LogMessage(m_kind.saveItemsLog, Debug_Code::Info);
                for (const ItemPtr& item : m_items)
                    itemsSaved = item->Save() && itemsSaved;
            }
            const bool namesSaved = SaveNamesList();
            const bool written = batch.commit();
            if (!written)
                Debug_Code::LogError(m_kind.className, QStringLiteral("Save"),
                                     QStringLiteral("Failed to save settings to file"));
            const bool saved = namesSaved && itemsSaved && written;
            if (saved) m_changesSaved = true;
            return saved;
        });
    }

    // Creates and adds a new item, optionally filled from another, and stores the names list;
    // the copy and the names list in one write of the file. False (logged) when it was not
    // stored: the item is then not left in the collection, where a later save would name it.
    [[nodiscard]] bool AddNew(const QString& newName, const QString& copyFrom)
    {
        ItemPtr added;
        const bool stored = TrapOr(m_kind.className, QStringLiteral("AddNew"), false, [&] {
            auto item = std::make_shared<ItemType>(newName);
            add(item);
            added = item;
            std::optional<FileBatchScope> batch;
            if (m_store) batch.emplace(m_store->INIFile());
            if (!copyFrom.isEmpty()) {
                const ItemPtr source = Item(copyFrom);
                if (!source)
                    Err::raise(Err::InvalidProcedureCall, m_kind.className,
                               QStringLiteral("No item named ") + copyFrom);
                if (!source->CopyTo(*item)) return false;
            }
            if (!arrange() || !Save(false)) return false;
            if (!batch || batch->commit()) return true;
            Debug_Code::LogError(m_kind.className, QStringLiteral("AddNew"),
                                 QStringLiteral("Failed to save settings to file"));
            return false;
        });
        if (!stored && added) takeOut(added);
        return stored;
    }

    // Takes the item out; with purge its section is deleted (never the built-in item's)
    // and the names list stored, in one write of the file. False (logged) when that write
    // failed: the item is then back in its place with its store, as it was, and the file
    // still holds it. True when the name is not in the collection.
    [[nodiscard]] virtual bool Remove(const QString& name, bool purge)
    {
        const ItemPtr item = Item(name);
        if (!item) return true;
        const Held held = holding(item);
        takeOut(item);
        if (!purge || item->name() == DefaultItemName) return true;
        if (purgeWritten(*item)) return true;
        putBack(item, held);
        return false;
    }

    // Copies the named items into the target collection and its store. False (and logged)
    // when an item could not be loaded or copied, its name breaks the name rule
    // (ItemNameRules), or the target's names list not saved; the other items are still copied. A name this
    // collection does not hold is raised.
    [[nodiscard]] bool CopyItemsTo(NamedCollection& target, const QStringList& itemNames, bool overwrite)
    {
        const QString proc = QStringLiteral("CopyItemsTo");
        bool ok = true;
        for (const QString& raw : itemNames) {
            QString name = Common_Functions::TrimBlanks(raw);
            if (name.isEmpty()) continue;
            // A name the settings file cannot hold, or that would lead out of a workflow
            // folder, is not copied; the target's item of that name stays as it is.
            if (const QString reason = ItemNameRules::UnstorableNameReason(name); !reason.isEmpty()) {
                Debug_Code::LogError(m_kind.className, proc,
                                     QStringLiteral("Refused to copy \"%1\": the name %2").arg(name, reason));
                ok = false;
                continue;
            }
            const ItemPtr source = Item(name);
            if (!source)
                Err::raise(Err::InvalidProcedureCall, m_kind.className,
                           QStringLiteral("No item named ") + name);
            raiseCopying(name);
            target.RaiseTransfering(name);
            if (!source->isLoaded() && !source->Load()) {
                // Copying what could not be read would put defaults over the target's item.
                Debug_Code::LogError(m_kind.className, proc, QStringLiteral("Failed to load ") + name);
                ok = false;
            } else {
                // An item of that name the target could not delete stays as it is.
                if (target.Contains(name) && overwrite && !target.Remove(name, true)) {
                    Debug_Code::LogError(m_kind.className, proc, QStringLiteral("Failed to replace ") + name);
                    ok = false;
                }
                if (!target.Contains(name)) {
                    auto copy = std::make_shared<ItemType>(source->name());
                    copy->setSettingsStore(target.SettingsStore());
                    if (source->CopyTo(*copy)) {
                        target.add(copy);
                    } else {
                        Debug_Code::LogError(m_kind.className, proc,
                                             QStringLiteral("Failed to copy ") + name);
                        ok = false;
                    }
                }
            }
            raiseCopied(name);
            target.RaiseTransfered(name);
        }
        return target.Save(false) && ok;
    }

    // Copies the named items into a new collection on a new store over the file, and saves it.
    [[nodiscard]] bool ExportItemsTo(const QString& filePath, const QStringList& itemNames, bool overwrite)
    {
        SettingsStore_Class store;
        store.setUseUserSettings(false);
        store.setUseRegistry(false);
        store.setFileName(filePath);
        std::unique_ptr<NamedCollection> exported(createEmpty());
        if (!exported) {
            Debug_Code::LogError(m_kind.className, QStringLiteral("ExportItemsTo"),
                                 QStringLiteral("These items cannot be exported on their own"));
            return false;
        }
        exported->setSettingsStore(&store);
        if (!CopyItemsTo(*exported, itemNames, overwrite)) return false;
        return exported->Save(true);
    }

protected:
    // A new, empty collection of the same class (for exports); null when the items cannot
    // be exported without their parent.
    virtual NamedCollection* createEmpty() const = 0;

    // Gives an item the collection's store and flags (a parent collection also makes
    // itself the item's parent).
    virtual void ApplyCollectionSettings(ItemType& item)
    {
        item.setSettingsStore(m_store);
        item.setAutoLoad(m_autoLoad);
        item.setAutoSave(m_autoSave);
    }

    // Puts the items back into the order the collection keeps, after an item was added
    // by AddNew (nothing for an unordered collection). False (logged) when it could not.
    [[nodiscard]] virtual bool arrange() { return true; }

    // Where an item stood and what was true of it before it was taken out, for putting it
    // back when its deletion could not be written.
    struct Held
    {
        qsizetype position = 0;
        bool changesSaved = false;
        bool itemLoaded = false;
        SettingsStore_Class* store = nullptr;
    };
    Held holding(const ItemPtr& item) const
    {
        return Held{m_items.indexOf(item), m_changesSaved, item->isLoaded(), item->SettingsStore()};
    }
    void takeOut(const ItemPtr& item)
    {
        m_byName.remove(item->name().toLower());
        m_items.removeOne(item);
        m_changesSaved = false;
    }

    // Deletes the item's stored sections and stores the names list without it, as one
    // write of the file. False (logged) when that write failed.
    [[nodiscard]] bool purgeWritten(ItemType& item)
    {
        const QString proc = QStringLiteral("Remove");
        return TrapOr(m_kind.className, proc, false, [&] {
            if (!m_store)
                Err::raise(Err::RefusedOperation, m_kind.className, QStringLiteral("No settings store"));
            FileBatchScope batch(m_store->INIFile());
            // The names list first: what could still go wrong before the write is the
            // item's own sections, and a list without the item never names a missing one.
            if (!SaveNamesList()) return false;
            if (!item.Delete()) return false;
            if (batch.commit()) {
                m_changesSaved = true;
                return true;
            }
            Debug_Code::LogError(m_kind.className, proc,
                                 QStringLiteral("Failed to delete ") + item.name() +
                                     QStringLiteral(" from the settings file"));
            return false;
        });
    }

    // Puts an item whose deletion was not written back where it stood: in the list, with its
    // store, and the store's cache holding again what the file still holds (its sections
    // and the names list with it).
    void putBack(const ItemPtr& item, const Held& held)
    {
        if (!Contains(item->name())) {
            m_items.insert(std::clamp<qsizetype>(held.position, 0, m_items.size()), item);
            m_byName.insert(item->name().toLower(), item);
        }
        m_changesSaved = held.changesSaved;
        if (!m_store) return;
        TrapAndGoOn(m_kind.className, QStringLiteral("Remove"), [&] {
            FastINI_Class& ini = m_store->INIFile();
            // Sections the file still holds come back into the cache as they are in the file.
            if (!ini.Load())
                Debug_Code::LogError(m_kind.className, QStringLiteral("Remove"),
                                     QStringLiteral("Could not read the settings file again"));
            // The cached names list takes the item back, without a write.
            const BulkSaveScope cacheOnly(ini);
            m_store->SaveStringSetting(NamesSection(), NamesKey(), true, names().join(u';'));
        });
        if (!item->RestoreAfterFailedDelete(held.store ? held.store : m_store, held.itemLoaded))
            Debug_Code::LogError(m_kind.className, QStringLiteral("Remove"),
                                 QStringLiteral("Could not read ") + item->name() + QStringLiteral(" again"));
    }

    // The stored names list split at ";", each name trimmed, empty ones dropped (repeats kept).
    QStringList StoredNames(const QString& defaultList)
    {
        const QString stored =
            m_store ? m_store->StringSetting(NamesSection(), NamesKey(), defaultList, true, false)
                    : defaultList;
        QStringList out;
        for (const QString& part :
             Array_Code::RemoveEmptyItems(Array_Code::SplitToArray(stored, QStringLiteral(";")), false)) {
            const QString name = Common_Functions::TrimBlanks(part);
            if (!name.isEmpty()) out.push_back(name);
        }
        return out;
    }

    // Puts the items in the order of the names (without regard to case). A name the
    // collection does not hold, or one named twice, fails and changes nothing; items not
    // named leave the collection (their sections stay in the store).
    [[nodiscard]] bool Reorder(const QStringList& ordered)
    {
        QList<ItemPtr> items;
        QHash<QString, ItemPtr> byName;
        for (const QString& name : ordered) {
            const QString key = name.toLower();
            const ItemPtr item = m_byName.value(key);
            if (!item || byName.contains(key)) return false;
            byName.insert(key, item);
            items.push_back(item);
        }
        m_items = items;
        m_byName = byName;
        return true;
    }

    [[nodiscard]] bool SaveNamesList()
    {
        return TrapOr(m_kind.className, QStringLiteral("SaveNamesList"), false, [&] {
            if (!m_store) return false;
            m_store->SaveStringSetting(NamesSection(), NamesKey(), true, names().join(u';'));
            return true;
        });
    }

private:
    void insert(const QString& name, const ItemPtr& item)
    {
        const QString key = name.toLower();
        if (m_byName.contains(key))
            Err::raise(Err::KeyAlreadyUsed, m_kind.className,
                       QStringLiteral("An item named \"%1\" already exists").arg(name));
        m_byName.insert(key, item);
        m_items.push_back(item);
        m_changesSaved = false;
    }

    const CollectionKind& m_kind;
    SettingsStore_Class* m_store = nullptr;
    bool m_autoLoad = false;
    bool m_autoSave = false;
    bool m_changesSaved = false;
    QList<ItemPtr> m_items;
    QHash<QString, ItemPtr> m_byName;
};

// Declares the five events of a collection and raises them from the hooks:
// VELMORA_COLLECTION_EVENTS(Job) gives JobTransfering, JobCopying, JobLoading,
// JobTransfered and JobCopied.
#define VELMORA_COLLECTION_EVENTS(Word)                                                                      \
public:                                                                                                      \
    Q_SIGNAL void Word##Transfering(QString& name);                                                          \
    Q_SIGNAL void Word##Copying(QString& name);                                                              \
    Q_SIGNAL void Word##Loading(QString& name);                                                              \
    Q_SIGNAL void Word##Transfered(QString& name);                                                           \
    Q_SIGNAL void Word##Copied(QString& name);                                                               \
                                                                                                             \
protected:                                                                                                   \
    void raiseTransfering(QString& name) override                                                            \
    {                                                                                                        \
        Q_EMIT Word##Transfering(name);                                                                      \
    }                                                                                                        \
    void raiseCopying(QString& name) override                                                                \
    {                                                                                                        \
        Q_EMIT Word##Copying(name);                                                                          \
    }                                                                                                        \
    void raiseLoading(QString& name) override                                                                \
    {                                                                                                        \
        Q_EMIT Word##Loading(name);                                                                          \
    }                                                                                                        \
    void raiseTransfered(QString& name) override                                                             \
    {                                                                                                        \
        Q_EMIT Word##Transfered(name);                                                                       \
    }                                                                                                        \
    void raiseCopied(QString& name) override                                                                 \
    {                                                                                                        \
        Q_EMIT Word##Copied(name);                                                                           \
    }                                                                                                        \
                                                                                                             \
private:
