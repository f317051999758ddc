/*
 * Turns a kind's key table into a flat layout of fields, and moves the values of one settings item
 * between memory and its store. SettingsKind works out the field numbers, stored names and
 * processing order once, and the items of that kind index their own field list by them. Reads go
 * through value() and writes through setValue(); the auto-load and auto-save flags decide whether
 * these touch the store or just the field. Load, Save and CopyTo share one loop in SaveLoadAll,
 * which sets those flags for its direction, so a store must be attached first.
 */
#include "settings/SettingsObject.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Scrambler.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"

#include <algorithm>
#include <cstring>
#include <optional>

// Fields are numbered by running total: a plain key, a key indexed(3) and another plain key get
// offsets 0, 1 and 4, and the field count is 5. The key names and defaults key names are pushed in
// the same order, so they line up with the fields.
SettingsKind::SettingsKind(QString className, QString logWord, QString sectionPrefix, QString defaultsSection,
                           std::span<const KeyEntry> keys)
    : m_className(std::move(className)), m_logWord(std::move(logWord)),
      m_sectionPrefix(std::move(sectionPrefix)), m_defaultsSection(std::move(defaultsSection)), m_keys(keys)
{
    m_offsets.reserve(keys.size());
    m_keySections.reserve(keys.size());
    for (const KeyEntry& entry : keys) {
        m_offsets.push_back(m_fieldCount);
        m_fieldCount += entry.count();
        for (int i = 0; i < entry.count(); ++i) {
            m_keyNames.push_back(SettingsObject::keyName(entry, i));
            m_defaultsKeyNames.push_back(SettingsObject::defaultsKeyName(entry, i));
        }
        // A key without a fixed section leaves a null string here, which sectionFor() takes as the
        // sign to use the item's own section. The list of fixed sections drops duplicates
        // regardless of case, so that writeSections() writes a shared section once.
        if (entry.options.section) {
            const QString s = QString::fromUtf8(entry.options.section);
            if (!m_fixedSections.contains(s, Qt::CaseInsensitive)) m_fixedSections.push_back(s);
            m_keySections.push_back(s);
        } else {
            m_keySections.emplace_back();
        }
    }

    // Load, save and copy order: table order, except that the keys of an index group run
    // index by index where the group's first key stands.
    m_slots.reserve(static_cast<size_t>(m_fieldCount));
    // Group names are compared by text, since equal literals need not share an address.
    std::vector<const char*> groupsDone;
    const int keyCount = static_cast<int>(keys.size());
    for (int k = 0; k < keyCount; ++k) {
        const char* group = keys[static_cast<size_t>(k)].options.indexGroup;
        auto inGroup = [&](int m) {
            const char* g = keys[static_cast<size_t>(m)].options.indexGroup;
            return g && std::strcmp(g, group) == 0;
        };
        if (!group) {
            for (int i = 0; i < keys[static_cast<size_t>(k)].count(); ++i)
                m_slots.push_back({k, i});
            continue;
        }
        // The group's first key has already placed the slots of all its members, so a later member
        // adds none.
        if (std::any_of(groupsDone.begin(), groupsDone.end(),
                        [&](const char* g) { return std::strcmp(g, group) == 0; }))
            continue;
        groupsDone.push_back(group);
        std::vector<int> members;
        int indexes = 0;
        for (int m = k; m < keyCount; ++m)
            if (inGroup(m)) {
                members.push_back(m);
                indexes = std::max(indexes, keys[static_cast<size_t>(m)].count());
            }
        // Members may have different index counts; the shorter ones drop out. With A indexed(2)
        // and B indexed(3) in one group the order is A0, B0, A1, B1, B2.
        for (int i = 0; i < indexes; ++i)
            for (int m : members)
                if (i < keys[static_cast<size_t>(m)].count()) m_slots.push_back({m, i});
    }
}

namespace {
// Besides the starting value of a field, this supplies the exact QVariant type that setValue() and
// upgradeOlderForm() convert to, and the value they fall back on when the conversion fails. A new
// key type needs a case here and in the three switches below.
QVariant zeroOf(KeyType type)
{
    switch (type) {
    case KeyType::Boolean:
        return QVariant(false);
    case KeyType::Long:
        return QVariant::fromValue<int32_t>(0);
    case KeyType::Double:
        return QVariant(0.0);
    case KeyType::String:
    case KeyType::Encrypted:
        return QVariant(QString());
    }
    return QVariant();
}

// The create flag says whether a missing key may be added by the read. It is false for an item's
// own section, and true for the defaults section unless the key has defaultsReadOnly().
QVariant readTyped(SettingsStore_Class& store, KeyType type, const QString& section, const QString& key,
                   const QVariant& def, bool create)
{
    switch (type) {
    case KeyType::Boolean:
        return store.BooleanSetting(section, key, def.toBool(), create);
    case KeyType::Long:
        return QVariant::fromValue<int32_t>(store.LongSetting(section, key, def.toInt(), create));
    case KeyType::Double:
        return store.DoubleSetting(section, key, def.toDouble(), create);
    case KeyType::String:
        return store.StringSetting(section, key, def.toString(), true, create);
    case KeyType::Encrypted:
        return store.EncryptedSetting(section, key, def.toString(), create);
    }
    return def;
}

// For keys that have a defaults entry: the store gets the default together with the value. Keys
// without one go through saveTyped() instead.
void saveChangedTyped(SettingsStore_Class& store, KeyType type, const QString& section, const QString& key,
                      const QVariant& def, const QVariant& v)
{
    switch (type) {
    case KeyType::Boolean:
        store.SaveChangedBooleanSetting(section, key, def.toBool(), v.toBool());
        break;
    case KeyType::Long:
        store.SaveChangedLongSetting(section, key, def.toInt(), v.toInt());
        break;
    case KeyType::Double:
        store.SaveChangedDoubleSetting(section, key, def.toDouble(), v.toDouble());
        break;
    case KeyType::String:
        store.SaveChangedStringSetting(section, key, def.toString(), true, v.toString());
        break;
    case KeyType::Encrypted:
        store.SaveChangedEncryptedSetting(section, key, def.toString(), v.toString());
        break;
    }
}

void saveTyped(SettingsStore_Class& store, KeyType type, const QString& section, const QString& key,
               const QVariant& v)
{
    switch (type) {
    case KeyType::Boolean:
        store.SaveBooleanSetting(section, key, v.toBool());
        break;
    case KeyType::Long:
        store.SaveLongSetting(section, key, v.toInt());
        break;
    case KeyType::Double:
        store.SaveDoubleSetting(section, key, v.toDouble());
        break;
    case KeyType::String:
        store.SaveStringSetting(section, key, true, v.toString());
        break;
    case KeyType::Encrypted:
        store.SaveEncryptedSetting(section, key, v.toString());
        break;
    }
}
} // namespace

// Fields start at the zero of their type, not at the built-in default; defaults come in when the
// item is loaded. The order must match the offsets counted in SettingsKind, as fieldOf() indexes
// this list.
SettingsObject::SettingsObject(const SettingsKind& kind, const QString& name) : m_kind(kind), m_name(name)
{
    m_fields.reserve(static_cast<size_t>(kind.fieldCount()));
    for (const KeyEntry& entry : kind.keys())
        for (int i = 0; i < entry.count(); ++i)
            m_fields.push_back(zeroOf(entry.type));
}

SettingsObject::~SettingsObject()
{
    m_store = nullptr;
}

// The name is part of the section name, so after a rename the values count as unsaved. The section
// stored under the old name is not moved or removed here.
void SettingsObject::setName(const QString& name)
{
    m_name = name;
    m_changesSaved = false;
}

QString SettingsObject::SectionName() const
{
    return m_kind.sectionPrefix() + m_name;
}

void SettingsObject::setSettingsStore(SettingsStore_Class* store)
{
    m_store = store;
    m_changesSaved = false;
}

// Auto-load and auto-save exclude each other: turning one on turns the other off, while turning
// one off leaves the other as it was.
void SettingsObject::setAutoLoad(bool on)
{
    if (on) m_autoSave = false;
    m_autoLoad = on;
}

void SettingsObject::setAutoSave(bool on)
{
    if (on) m_autoLoad = false;
    m_autoSave = on;
}

// The test is on indexCount and not on count(): a key indexed(1) is stored with a 0 appended, a
// plain key with nothing appended, though both have one value.
QString SettingsObject::keyName(const KeyEntry& entry, int index)
{
    const QString key = QString::fromUtf8(entry.key);
    return entry.options.indexCount > 0 ? key + QString::number(index) : key;
}

// With ownDefaultsFor(3), indexes 0, 1 and 2 map to themselves and index 5 maps to 2. Without it
// every index maps to 0, so all share the first entry.
int SettingsObject::defaultsIndex(const KeyEntry& entry, int index)
{
    return entry.options.defaultsEntries > 1 ? std::min<int>(index, entry.options.defaultsEntries - 1) : 0;
}

// An explicit defaults key is taken as it stands, without an index, and so is shared by all
// indexes of the key.
QString SettingsObject::defaultsKeyName(const KeyEntry& entry, int index)
{
    if (entry.options.defaultsKey) return QString::fromUtf8(entry.options.defaultsKey);
    return keyName(entry, defaultsIndex(entry, index));
}

QString SettingsObject::sectionFor(int key) const
{
    const QString& fixed = m_kind.fixedSectionOf(key);
    return fixed.isNull() ? SectionName() : fixed;
}

bool SettingsObject::usesDefaultsSection(const KeyEntry& entry) const
{
    return !m_kind.defaultsSection().isEmpty() && !entry.options.noDefaultsSection;
}

QVariant SettingsObject::builtInDefault(int key, int) const
{
    return m_kind.keys()[static_cast<size_t>(key)].builtInDefault;
}

QString SettingsObject::defaultsKeyFor(int key, int index) const
{
    return m_kind.defaultsKeyNameOf(key, index);
}

// Gives the field as it is: no index check, no store read and no adjustAccess(), unlike value().
const QVariant& SettingsObject::heldValue(int key, int index) const
{
    return m_fields[static_cast<size_t>(m_kind.fieldOf(key, index))];
}

// Needs an attached store when the key uses the defaults section. The built-in default is taken at
// the mapped index, so indexes sharing one defaults entry also offer the same fallback for it.
QVariant SettingsObject::defaultsValue(int key, int index)
{
    const KeyEntry& entry = m_kind.keys()[static_cast<size_t>(key)];
    if (!usesDefaultsSection(entry)) return builtInDefault(key, index);
    return readTyped(*m_store, entry.type, m_kind.defaultsSection(), defaultsKeyFor(key, index),
                     builtInDefault(key, defaultsIndex(entry, index)), !entry.options.defaultsNotCreated);
}

void SettingsObject::checkIndex(const KeyEntry& entry, int index) const
{
    if (index < 0 || index >= entry.count())
        Err::raise(Err::SubscriptOutOfRange, QString::fromUtf8(entry.property),
                   QStringLiteral("Subscript out of range: %1").arg(index));
}

// With auto-load on and a store attached, the field is refreshed from the store first; otherwise
// the held field is returned. Both ways pass through adjustAccess() after the read, but without a
// store read its change reaches just the caller and the field stays as it was.
QVariant SettingsObject::value(int key, int index)
{
    const KeyEntry& entry = m_kind.keys()[static_cast<size_t>(key)];
    checkIndex(entry, index);
    const size_t at = static_cast<size_t>(m_kind.fieldOf(key, index));
    const bool fromStore = m_autoLoad && m_store;
    if (fromStore) {
        // adjustAccess() comes before the read so that it can redirect the section or the stored
        // key. The default is fetched ahead of the upgrade, which needs it to write the upgraded
        // value.
        KeyAccess where{KeyAccess::BeforeRead, key, index, sectionFor(key), m_kind.keyNameOf(key, index), {}};
        adjustAccess(where);
        const QVariant def = defaultsValue(key, index);
        QVariant stored;
        if (entry.options.olderForm) stored = upgradeOlderForm(entry, where.section, where.storedKey, def);
        // An invalid QVariant means that nothing was upgraded, and the key is read in the normal
        // way.
        m_fields[at] = stored.isValid()
                           ? stored
                           : readTyped(*m_store, entry.type, where.section, where.storedKey, def, false);
    }
    KeyAccess read{KeyAccess::AfterRead, key, index, {}, {}, m_fields[at], fromStore};
    adjustAccess(read);
    // A value read from the store stays in the field as the read returns it.
    if (fromStore) m_fields[at] = read.value;
    return read.value;
}

// Returns an invalid QVariant when there was nothing to upgrade, and otherwise a value of the
// key's type. The old texts must be collected before the removal loop at the end, which also runs
// when the key itself is already stored.
QVariant SettingsObject::upgradeOlderForm(const KeyEntry& entry, const QString& section, const QString& key,
                                          const QVariant& defaultsValue)
{
    // The old keys are read from and removed from the cached section only (a registry
    // fallback must not bring them back into the file).
    const OlderKeyForm& older = *entry.options.olderForm;
    FastINI_Class& ini = m_store->INIFile();
    QVariant upgraded;
    if (!older.keys.empty() && ini.SettingExists(section, QString::fromUtf8(older.keys[0])) &&
        !m_store->SettingExists(section, key)) {
        QStringList texts;
        for (const char* old : older.keys)
            texts.push_back(ini.GetSetting(section, QString::fromUtf8(old), QString(), false));
        upgraded = older.value(texts);
        // A result that does not convert becomes the type's zero, so the caller still sees a valid
        // value and does not read the key again.
        if (!upgraded.convert(zeroOf(entry.type).metaType())) upgraded = zeroOf(entry.type);
        // Into the cache only: the file gets the key with the item's next save.
        const BulkSaveScope inCacheOnly(ini);
        if (usesDefaultsSection(entry))
            saveChangedTyped(*m_store, entry.type, section, key, defaultsValue, upgraded);
        else
            saveTyped(*m_store, entry.type, section, key, upgraded);
    }
    for (const char* old : older.keys)
        if (ini.SettingExists(section, QString::fromUtf8(old)))
            ini.RemoveSetting(section, QString::fromUtf8(old));
    return upgraded;
}

// The field is set in any case, the store just with auto-save on, a store attached and
// adjustAccess() not having cleared the write flag. A bad index or an encrypted text that cannot
// be held raises an error before the field changes.
void SettingsObject::setValue(int key, const QVariant& v, int index)
{
    const KeyEntry& entry = m_kind.keys()[static_cast<size_t>(key)];
    checkIndex(entry, index);
    if (entry.type == KeyType::Encrypted) {
        QString why;
        if (!ScramblerCanHold(v.toString(), &why))
            Err::raise(Err::RefusedOperation, QString::fromUtf8(entry.property), why);
    }
    const QVariant zero = zeroOf(entry.type);
    // Where the value would be stored matters only when it is stored (an item that is not
    // attached to its owner yet may have no section).
    const bool toStore = m_autoSave && m_store;
    KeyAccess write{KeyAccess::BeforeWrite, key, index, toStore ? sectionFor(key) : QString(),
                    m_kind.keyNameOf(key, index), v};
    adjustAccess(write);
    // For a Long key the text "42" is held as 42, while "abc" does not convert and is held as 0.
    QVariant typed = write.value;
    if (!typed.convert(zero.metaType())) typed = zero;
    m_fields[static_cast<size_t>(m_kind.fieldOf(key, index))] = typed;
    if (!m_autoSave || !m_store || !write.write) return;
    if (usesDefaultsSection(entry))
        saveChangedTyped(*m_store, entry.type, write.section, write.storedKey, defaultsValue(key, index),
                         typed);
    else
        saveTyped(*m_store, entry.type, write.section, write.storedKey, typed);
}

// A null source or target stands for this item. Errors raised inside are trapped and logged, and
// the result is false; slots handled before the error keep their new values in the target.
bool SettingsObject::SaveLoadAll(bool save, SettingsObject* source, SettingsObject* target, bool postponeSave)
{
    if (!source) source = this;
    if (!target) target = this;
    // A kind without a log word (route rules) logs only its errors.
    const QString word = m_kind.logWord();
    const QString who = source->name();
    if (!word.isEmpty())
        Debug_Code::LogMessage((save ? QStringLiteral("Saving ") : QStringLiteral("Loading ")) + word + u' ' +
                                   who,
                               Debug_Code::Info);

    try {
        // The target needs a store even for a load, because the bulk scope is opened on its INI
        // file. The source needs one just for a load, since a save takes its values from memory.
        if (!target->m_store || (!save && !source->m_store))
            Err::raise(Err::RefusedOperation, m_kind.className(), QStringLiteral("No settings store"));
        // The flags and the bulk mode in force before go back on every way out.
        std::optional<AutoModeScope<SettingsObject>> targetMode, sourceMode;
        // One item gets a single scope, as two would overwrite each other's flags. Loading sets
        // auto-load, so value() reads the store and setValue() fills the field; saving sets
        // auto-save, so value() gives the field and setValue() writes it to the store.
        if (source == target) {
            targetMode.emplace(*target, !save, save);
        } else {
            targetMode.emplace(*target, false, save);
            sourceMode.emplace(*source, !save, false);
        }
        // While this is in force the slots change the cached sections, and writeSections() then
        // brings them to the file together.
        const BulkSaveScope bulk(target->m_store->INIFile());

        for (const SettingsKind::Slot& slot : m_kind.slots())
            target->setValue(slot.key, source->value(slot.key, slot.index), slot.index);
        // A section that could not be written fails the save: nothing is reported saved that is not.
        if (save && !postponeSave) target->writeSections();
    } catch (const std::exception& e) {
        Err::trap(e);
        Debug_Code::LogError(m_kind.className(), QStringLiteral("SaveLoadAll"));
        if (!word.isEmpty())
            Debug_Code::LogMessage(word + (save ? QStringLiteral(" saved ") : QStringLiteral(" loaded ")) +
                                       who + QStringLiteral(" with Errors"),
                                   Debug_Code::SevereWarning);
        return false;
    }
    if (!word.isEmpty())
        Debug_Code::LogMessage(word + (save ? QStringLiteral(" saved ") : QStringLiteral(" loaded ")) + who +
                                   QStringLiteral(" Successfully"),
                               Debug_Code::Info);
    return true;
}

bool SettingsObject::Load()
{
    if (!SaveLoadAll(false, nullptr, nullptr)) return false;
    m_changesSaved = true;
    m_isLoaded = true;
    return true;
}

// An item never loaded still holds the zeros of its constructor; saving them would overwrite its
// stored settings, so this reports success without writing.
bool SettingsObject::Save()
{
    if (!m_isLoaded) return true;
    if (!SaveLoadAll(true, nullptr, nullptr)) return false;
    m_changesSaved = true;
    return true;
}

// Copies what the source holds in memory and writes it to the target's store, so the source should
// be loaded beforehand. The target then counts as loaded, which lets its own Save() write.
bool SettingsObject::CopyTo(SettingsObject& target)
{
    const bool ok = SaveLoadAll(true, this, &target);
    if (ok) target.m_isLoaded = true;
    return ok;
}

// Raises on a missing store instead of returning a result, so callers trap it. A kind with an
// empty section prefix has no section of its own to write, just the fixed ones.
void SettingsObject::writeSections()
{
    if (!m_store) Err::raise(Err::RefusedOperation, m_kind.className(), QStringLiteral("No settings store"));
    if (!m_kind.sectionPrefix().isEmpty()) m_store->INIFile().SaveSection(SectionName());
    for (const QString& section : m_kind.fixedSections())
        m_store->INIFile().SaveSection(section);
}

// Writes the cached sections as they are, for instance after a postponed save; values held just in
// the fields are not gathered first.
bool SettingsObject::ForceSave()
{
    return Trap(m_kind.className(), QStringLiteral("ForceSave"), [&] { writeSections(); });
}

// Deletes the item's own section and leaves fixed sections alone, as other items may use them. On
// success the store is dropped, so later changes stay in memory; on failure it stays attached. An
// item without a store counts as deleted.
bool SettingsObject::Delete()
{
    if (!Trap(m_kind.className(), QStringLiteral("Delete"), [&] {
            if (m_store) m_store->DeleteSection(SectionName());
        }))
        return false;
    setSettingsStore(nullptr);
    return true;
}

bool SettingsObject::RestoreAfterFailedDelete(SettingsStore_Class* store, bool)
{
    // The values in memory were left as they were; only the store was dropped.
    setSettingsStore(store);
    return true;
}

// Items of different kinds are never equal; the kinds are compared by address, so items of one
// class must share one kind object. Values come through value(), so an item with auto-load on is
// read from its store again while comparing.
bool SettingsObject::SameValuesAs(SettingsObject& other)
{
    if (&other.m_kind != &m_kind) return false;
    for (const SettingsKind::Slot& slot : m_kind.slots())
        if (value(slot.key, slot.index) != other.value(slot.key, slot.index)) return false;
    return true;
}
