#pragma once
// A stored item of the settings file: typed properties that mirror the keys of one
// section, read and written through a settings store. Detached (plain fields),
// auto-load (every read fetches from the store) or auto-save (every write goes to the
// store); Load, Save and CopyTo all run one routine, SaveLoadAll, over the kind's key
// table.

#include "settings/SettingsKeys.h"

#include <QString>
#include <QVariant>

#include <span>
#include <vector>

class SettingsStore_Class;

// What one kind of stored item has in common: its key table, section naming,
// defaults section and the words its log lines use.
class SettingsKind
{
public:
    SettingsKind(QString className, QString logWord, QString sectionPrefix, QString defaultsSection,
                 std::span<const KeyEntry> keys);

    const QString& className() const { return m_className; }
    const QString& logWord() const { return m_logWord; }
    const QString& sectionPrefix() const { return m_sectionPrefix; }
    const QString& defaultsSection() const { return m_defaultsSection; }
    std::span<const KeyEntry> keys() const { return m_keys; }
    int fieldCount() const { return m_fieldCount; }
    int fieldOf(int key, int index) const { return m_offsets[static_cast<size_t>(key)] + index; }
    // Every stored value of an item as key and index, in the one order in which load, save
    // and copy run them: table order, the keys of an index group index by index.
    struct Slot
    {
        int key;
        int index;
    };
    const std::vector<Slot>& slots() const { return m_slots; }
    // The fixed sections the kind's keys use besides the item's own.
    const QStringList& fixedSections() const { return m_fixedSections; }
    // A key's stored name at an index, built once for the kind (a load or save pass asks
    // for every one of them).
    const QString& keyNameOf(int key, int index) const
    {
        return m_keyNames[static_cast<size_t>(fieldOf(key, index))];
    }
    const QString& defaultsKeyNameOf(int key, int index) const
    {
        return m_defaultsKeyNames[static_cast<size_t>(fieldOf(key, index))];
    }
    // A key's fixed section, or a null text when the key lives in the item's own section.
    const QString& fixedSectionOf(int key) const { return m_keySections[static_cast<size_t>(key)]; }

private:
    QString m_className, m_logWord, m_sectionPrefix, m_defaultsSection;
    std::span<const KeyEntry> m_keys;
    std::vector<int> m_offsets;
    std::vector<Slot> m_slots;
    int m_fieldCount = 0;
    QStringList m_fixedSections;
    std::vector<QString> m_keyNames, m_defaultsKeyNames, m_keySections;
};

class SettingsObject
{
public:
    explicit SettingsObject(const SettingsKind& kind, const QString& name = QString());
    virtual ~SettingsObject();
    SettingsObject(const SettingsObject&) = delete;
    SettingsObject& operator=(const SettingsObject&) = delete;

    const SettingsKind& kind() const { return m_kind; }

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    // The kind's word, "_" and the name (jobs: "Settings_" and the job name).
    virtual QString SectionName() const;

    SettingsStore_Class* SettingsStore() const { return m_store; }
    // A kind that owns other stored items (a route's rules) passes the store on to them.
    virtual void setSettingsStore(SettingsStore_Class* store);

    [[nodiscard]] bool AutoLoad() const { return m_autoLoad; }
    // Switching one on switches the other off. A kind whose keys move between sections
    // (a field read from an older layout) settles where they are read when AutoLoad goes on.
    virtual void setAutoLoad(bool on);
    [[nodiscard]] bool AutoSave() const { return m_autoSave; }
    virtual void setAutoSave(bool on);
    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }
    void setIsLoaded(bool on) { m_isLoaded = on; }
    [[nodiscard]] bool ChangesSaved() const { return m_changesSaved; }

    // Load, Save and CopyTo are virtual for kinds that load, save and copy the items they
    // own along with their own values (a route and its rules).
    [[nodiscard]] virtual bool Load();
    // True at once, writing nothing, when the object was never loaded.
    [[nodiscard]] virtual bool Save();
    // Writes every stored value of this object into the target's section; the target is
    // marked loaded when the copy succeeded.
    [[nodiscard]] virtual bool CopyTo(SettingsObject& target);
    // Writes the object's section(s) from the store's cache to the file at once. False
    // (logged) when the file could not be written.
    [[nodiscard]] bool ForceSave();
    // Removes the object's section from the store and drops the store. False (logged, the
    // store kept) when the section could not be deleted. Inside a file batch the deletion
    // is written when the batch ends, and the batch's result says whether it was.
    [[nodiscard]] bool Delete();
    // After a deletion whose write failed: the object takes its store back and, where the
    // deletion emptied more than the store (the parts a kind owns), reads again what the
    // file still holds. wasLoaded: whether the object was loaded before the deletion.
    [[nodiscard]] virtual bool RestoreAfterFailedDelete(SettingsStore_Class* store, bool wasLoaded);

    // Every stored value equal to the other object's (both read as their flags say).
    [[nodiscard]] bool SameValuesAs(SettingsObject& other);

    // Generic access by key id and index: the read and write rules of every property.
    QVariant value(int key, int index = 0);
    void setValue(int key, const QVariant& v, int index = 0);

    // The stored key of a property at an index, and the key its defaults value is read from.
    static QString keyName(const KeyEntry& entry, int index);
    static QString defaultsKeyName(const KeyEntry& entry, int index = 0);
    // The index whose defaults entry an index of an indexed property shares (0 unless the
    // key keeps several defaults entries).
    static int defaultsIndex(const KeyEntry& entry, int index);

protected:
    // The built-in default of a key at an index; a kind whose defaults depend on the
    // machine or the index overrides it (the table's value otherwise).
    virtual QVariant builtInDefault(int key, int index) const;
    // The key a property's defaults value is read under; a kind whose keys carry the
    // item's own number names its defaults keys its own way.
    virtual QString defaultsKeyFor(int key, int index) const;
    // The value a property holds in memory, without any read from the store.
    const QVariant& heldValue(int key, int index = 0) const;
    // For kinds with load and save steps of their own.
    void setChangesSaved(bool on) { m_changesSaved = on; }

    // One read or write of a key on its way through value() and setValue(). A kind whose
    // keys differ from the common rule in other ways (the Notes of its key table: a
    // section chosen at run time, a stored value translated, a write that clamps or
    // checks its value) adjusts the access in adjustAccess; the common rule leaves it be.
    struct KeyAccess
    {
        enum Step { BeforeRead, AfterRead, BeforeWrite };
        Step step;
        int key;
        int index;
        QString section;        // BeforeRead, BeforeWrite: where the key is read or written
        QString storedKey;      // BeforeRead, BeforeWrite: the key's name in that section
        QVariant value;         // AfterRead: what the read returns; BeforeWrite: what the field takes
        bool fromStore = false; // AfterRead: the value was just read from the store
        bool write = true;      // BeforeWrite: false keeps the value in memory only
    };
    virtual void adjustAccess(KeyAccess&) {}

    // With postponeSave the target's section stays in the store's cache for the caller
    // to write once for many items (the fields of a ZDX share their sections).
    [[nodiscard]] bool SaveLoadAll(bool save, SettingsObject* source, SettingsObject* target,
                                   bool postponeSave = false);

private:
    // Writes the object's section(s) whole; raises when the file cannot be written.
    void writeSections();
    QString sectionFor(int key) const;
    [[nodiscard]] bool usesDefaultsSection(const KeyEntry& entry) const;
    QVariant defaultsValue(int key, int index);
    // The stored value of the older form of a key, or an invalid value when the section
    // does not hold that form; removes the old keys from the cached section.
    QVariant upgradeOlderForm(const KeyEntry& entry, const QString& section, const QString& key,
                              const QVariant& defaultsValue);
    void checkIndex(const KeyEntry& entry, int index) const;

    const SettingsKind& m_kind;
    QString m_name;
    SettingsStore_Class* m_store = nullptr;
    bool m_autoLoad = false;
    bool m_autoSave = false;
    bool m_isLoaded = false;
    bool m_changesSaved = false;
    std::vector<QVariant> m_fields;
};

// Sets a stored item's AutoLoad and AutoSave for one scope and puts back the pair it
// found on every way out of the scope. Object is the static type whose setters run (a
// kind may add to them); a collection with the same flags works as well.
template <typename Object> class AutoModeScope
{
public:
    AutoModeScope(Object& object, bool autoLoad, bool autoSave)
        : m_object(object), m_autoLoad(object.AutoLoad()), m_autoSave(object.AutoSave())
    {
        apply(autoLoad, autoSave);
    }
    ~AutoModeScope() { apply(m_autoLoad, m_autoSave); }
    AutoModeScope(const AutoModeScope&) = delete;
    AutoModeScope& operator=(const AutoModeScope&) = delete;

private:
    // Either switch turns the other off, so both go off first and the wanted one on.
    void apply(bool autoLoad, bool autoSave)
    {
        m_object.setAutoLoad(false);
        m_object.setAutoSave(false);
        if (autoLoad) m_object.setAutoLoad(true);
        if (autoSave) m_object.setAutoSave(true);
    }

    Object& m_object;
    const bool m_autoLoad;
    const bool m_autoSave;
};
