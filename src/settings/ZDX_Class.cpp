#include "settings/ZDX_Class.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QSet>

#include <cstring>

namespace {
const QString kDefaultsSection = QStringLiteral("ZDX DEFAULTS");
const QString kZDXClassModule = QStringLiteral("ZDX_Class");

// More parts than any stored count could mean: a damaged count is not walked to the end.
constexpr int32_t kMostParts = 100000;

// Document-management logins once stored per field-set as "Index" & key & i.
[[nodiscard]] bool upgradedFromIndexedKeys(int key)
{
    switch (key) {
    case ZDX_Class::Key_DocuShareServerURL:
    case ZDX_Class::Key_ObjectiveServer:
    case ZDX_Class::Key_ObjectivePort:
    case ZDX_Class::Key_ObjectiveUserid:
    case ZDX_Class::Key_ObjectivePassword:
    case ZDX_Class::Key_ObjectiveVersion:
    case ZDX_Class::Key_TRIMDatabaseName:
    case ZDX_Class::Key_WorkSite8XServer:
    case ZDX_Class::Key_WorkSite8XUserid:
    case ZDX_Class::Key_WorkSite8XPassword:
    case ZDX_Class::Key_WorkSite8XDatabase:
        return true;
    default:
        return false;
    }
}

// A per-file key whose default is read under its own bare name: file 0 is stored bare.
[[nodiscard]] bool firstIndexBare(const KeyEntry& entry)
{
    return entry.options.indexCount > 0 && entry.options.defaultsKey &&
           std::strcmp(entry.options.defaultsKey, entry.key) == 0;
}
} // namespace

const SettingsKind& ZDX_Class::Kind()
{
    static const SettingsKind kind(kZDXClassModule, QStringLiteral("ZDX"), QStringLiteral("ZDX_"), kDefaultsSection,
                                   keyEntries());
    return kind;
}

ZDX_Class::ZDX_Class(const QString& name)
    : SettingsObject(Kind(), name), m_omrGroups(this), m_templatePages(this),
      m_fields(std::make_unique<ZDX_Fields_Collection>(this)),
      m_fieldDefaults(std::make_unique<ZDX_Field_Class>())
{
    m_fieldDefaults->setParent(m_fields.get());
    m_fieldDefaults->setIsDefault(true);
    m_omrGroups.setFieldSource(this);
}

ZDX_Class::~ZDX_Class()
{
    m_fieldDefaults->setParent(nullptr);
}

QString ZDX_Class::SectionName() const
{
    return QStringLiteral("ZDX_") + name();
}

void ZDX_Class::setSettingsStore(SettingsStore_Class* store)
{
    SettingsObject::setSettingsStore(store);
    m_fields->setSettingsStore(store);
    m_omrGroups.setSettingsStore(store);
    m_templatePages.setSettingsStore(store);
    m_fieldDefaults->setSettingsStore(store);
}

bool ZDX_Class::Load()
{
    if (!SettingsObject::Load()) return false;
    // Each part whatever became of the one before.
    bool ok = m_fields->Load();
    ok = TrapOr(kZDXClassModule, QStringLiteral("Load"), false, [&] { return m_omrGroups.Load(); }) && ok;
    ok = m_templatePages.Load() && ok;
    ok = m_fieldDefaults->Load() && ok;
    Debug_Code::LogMessage(QStringLiteral("Loaded ZDX Fields for ") + name(), Debug_Code::Info);
    return ok;
}

bool ZDX_Class::Save()
{
    if (!isLoaded()) return true;
    return TrapOr(kZDXClassModule, QStringLiteral("Save"), false, [&] {
        // One file write for the whole ZDX.
        FileBatchScope batch(SettingsStore()->INIFile());
        if (!SettingsObject::Save()) return false;
        bool ok = m_fields->Save(true, true);
        ok = m_omrGroups.Save(true, true) && ok;
        ok = m_templatePages.Save(true) && ok;
        ok = m_fieldDefaults->Save(false) && ok;
        if (!ok) return false;
        // The field count went into the own section after it was written.
        SettingsStore()->INIFile().SaveSection(SectionName());
        return batch.commit();
    });
}

bool ZDX_Class::HasRegoException()
{
    const auto first = m_templatePages.item_index(0);
    if (!first || first->TemplateAlignmentType() != ZDX_TemplatePage_Class::AlignRegistrationPoints)
        return false;
    return m_hasRegoException;
}

bool ZDX_Class::UsesFieldAsRoutingText()
{
    for (const auto& field : *m_fields)
        if (field->UseFieldAsRoutingText()) return true;
    return false;
}

bool ZDX_Class::isTableKey(const QString& key)
{
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        for (const KeyEntry& entry : keyEntries())
            for (int i = 0; i < entry.count(); ++i) {
                out.insert(keyName(entry, i).toLower());
                if (firstIndexBare(entry)) out.insert(QString::fromUtf8(entry.key).toLower());
            }
        return out;
    }();
    return keys.contains(key.toLower());
}

void ZDX_Class::adjustAccess(KeyAccess& access)
{
    const KeyEntry& entry = keyEntries()[static_cast<size_t>(access.key)];
    if (access.step != KeyAccess::AfterRead && firstIndexBare(entry) && access.index == 0)
        access.storedKey = QString::fromUtf8(entry.key);

    switch (access.step) {
    case KeyAccess::BeforeRead:
        // "PadCustomOutputFieldsWithSpaces" once served every index file; the first file
        // that has no key of its own inherits it (the key goes after every read).
        if (access.key == Key_UseFixedWidthFields) {
            SettingsStore_Class* store = SettingsStore();
            const QString old = QStringLiteral("PadCustomOutputFieldsWithSpaces");
            if (store->SettingExists(access.section, old) &&
                !store->SettingExists(access.section, access.storedKey))
                access.storedKey = old;
        }
        break;
    case KeyAccess::AfterRead:
        if (access.fromStore) upgradeOnRead(access);
        if (access.key == Key_ObjectiveVersion && access.value.toString().isEmpty())
            access.value = QStringLiteral("7.0");
        break;
    case KeyAccess::BeforeWrite:
        if (access.key == Key_TemplatePath) access.value = FileSystem::GetFileName(access.value.toString());
        if (access.key == Key_EDRMSIntegrationType && AutoSave()) {
            // Written once it was stored or has a value. A ZDX stored without the key keeps
            // it absent, so the type can still be worked out from its fields.
            access.write = m_edrmsTypeStored || !access.value.toString().isEmpty();
            m_edrmsTypeStored = m_edrmsTypeStored || access.write;
        }
        break;
    }
}

// Older stored forms of a key, converted while the ZDX is read from its store. Each old
// key leaves the cached section at once; the value reaches the new key at the next save.
void ZDX_Class::upgradeOnRead(KeyAccess& access)
{
    SettingsStore_Class& store = *SettingsStore();
    FastINI_Class& ini = store.INIFile();
    const QString section = SectionName();
    const KeyEntry& entry = keyEntries()[static_cast<size_t>(access.key)];
    const QString key = keyName(entry, access.index);
    auto removeIfStored = [&](const QString& old) {
        if (store.SettingExists(section, old)) ini.RemoveSetting(section, old);
    };

    switch (access.key) {
    case Key_EDRMSIntegrationType:
        m_edrmsTypeStored = store.SettingExists(section, key);
        return;
    case Key_UseFixedWidthFields:
        removeIfStored(QStringLiteral("PadCustomOutputFieldsWithSpaces"));
        return;
    case Key_TemplatePath: {
        const QString old = QStringLiteral("IndexZoneFilename");
        if (!store.SettingExists(section, old)) return;
        if (!store.SettingExists(section, key))
            access.value = store.StringSetting(section, old, access.value.toString(), true, false);
        ini.RemoveSetting(section, old);
        return;
    }
    case Key_OMRGroupValidHits: {
        const QString minKey = QStringLiteral("OMRGroupDefaultMinHits");
        const QString maxKey = QStringLiteral("OMRGroupDefaultMaxHits");
        if (store.SettingExists(section, key) || !store.SettingExists(section, minKey)) return;
        const int32_t least = store.LongSetting(section, minKey, 1, false);
        const int32_t most = store.LongSetting(section, maxKey, 1, false);
        if (least == most)
            access.value = QString::number(store.LongSetting(
                section, minKey, store.LongSetting(kDefaultsSection, minKey, 1, true), false));
        else
            access.value = QString::number(least) + u'-' + QString::number(most);
        ini.RemoveSetting(section, minKey);
        removeIfStored(maxKey);
        return;
    }
    default:
        break;
    }

    if (!upgradedFromIndexedKeys(access.key)) return;
    const QString stem = QStringLiteral("Index") + key;
    if (store.SettingExists(section, key) || !store.SettingExists(section, stem + u'0')) return;
    // The last old value that is not blank wins; all blank: the key's own default stands.
    const QString oldDefault =
        access.key == Key_ObjectiveVersion
            ? store.StringSetting(kDefaultsSection, key, entry.builtInDefault.toString(), true, true)
            : QString();
    for (int32_t i = 0; i < kMostParts; ++i) {
        const QString old = stem + QString::number(i);
        if (!store.SettingExists(section, old)) break;
        const QString text = entry.type == KeyType::Encrypted
                                 ? store.EncryptedSetting(section, old, QString(), false)
                                 : store.StringSetting(section, old, oldDefault, true, false);
        if (!Common_Functions::TrimBlanks(text).isEmpty()) access.value = text;
        ini.RemoveSetting(section, old);
    }
}

QStringList ZDX_Class::partSections(bool withModelled)
{
    SettingsStore_Class& store = *SettingsStore();
    const QString own = SectionName();
    const int32_t fields =
        qBound(0, store.LongSetting(own, QStringLiteral("ZDX_IndexCount"), 0, false), kMostParts);
    const int32_t pages =
        qBound(0, store.LongSetting(own, QStringLiteral("TemplatePageCount"), 0, false), kMostParts);
    QStringList out{ZDX_Field_Class::ZonesSectionOf(own, 0)};
    for (int32_t first = ZDX_Field_Class::FieldsPerSection; first < fields;
         first += ZDX_Field_Class::FieldsPerSection)
        out.push_back(ZDX_Field_Class::ZonesSectionOf(own, first));
    out.push_back(own + QStringLiteral("_Defaults"));
    if (withModelled) out.push_back(own + QStringLiteral("_Groups"));
    for (int32_t page = 0; withModelled && page < pages; ++page)
        out.push_back(own + QStringLiteral("_Page") + QString::number(page));
    return out;
}

bool ZDX_Class::Delete()
{
    DropResult(m_fields->RemoveAll(false), "taking the fields out of memory writes nothing");
    if (SettingsStore()) {
        const bool deleted = TrapOr(kZDXClassModule, QStringLiteral("Delete"), false, [&] {
            FileBatchScope batch(SettingsStore()->INIFile());
            // Every page section the stored count reaches, also of pages that failed to load.
            const QStringList parts = partSections(true);
            bool ok = m_templatePages.RemoveAll(true);
            ok = m_omrGroups.RemoveAll(true) && ok;
            for (const QString& section : parts)
                SettingsStore()->DeleteSection(section);
            SettingsStore()->DeleteSection(SectionName());
            return batch.commit() && ok;
        });
        if (!deleted) return false;
    }
    setSettingsStore(nullptr);
    return true;
}

bool ZDX_Class::RestoreAfterFailedDelete(SettingsStore_Class* store, bool wasLoaded)
{
    setSettingsStore(store);
    // The deletion took the fields, pages and groups out of memory: what the file still
    // holds is read again. A ZDX never loaded reads them on its first use.
    setIsLoaded(false);
    return !wasLoaded || Load();
}

bool ZDX_Class::CopyTo(SettingsObject& targetObject)
{
    auto* zdx = dynamic_cast<ZDX_Class*>(&targetObject);
    SettingsStore_Class* from = SettingsStore();
    SettingsStore_Class* to = targetObject.SettingsStore();
    if (!zdx) {
        Debug_Code::LogError(kZDXClassModule, QStringLiteral("CopyTo"), QStringLiteral("The target is not a ZDX"));
        return false;
    }
    // Without a store the common copy fails and logs as every copy does.
    if (!from || !to) return SettingsObject::CopyTo(targetObject);
    ZDX_Class& target = *zdx;
    FastINI_Class& out = to->INIFile();
    FileBatchScope batch(out);
    const bool ok = TrapOr(kZDXClassModule, QStringLiteral("CopyTo"), false, [&] {
        {
            const BulkSaveScope bulk(out);
            // The stored parts, section by section under the target's name, and the keys of
            // the own section that the key table does not carry (the part counts among them).
            const QString source = SectionName();
            const QString dest = target.SectionName();
            auto entries = [&](const QString& section) {
                INISection_Class* s = from->INIFile().INISection(section);
                return s ? s->SettingsCollection() : std::list<INIEntry>();
            };
            for (const INIEntry& e : entries(source))
                if (!isTableKey(e.key)) out.SaveSetting(dest, e.key, e.value);
            for (const QString& section : partSections(false)) {
                const std::list<INIEntry> keys = entries(section);
                if (keys.empty()) continue;
                const QString copy = dest + section.mid(source.size());
                for (const INIEntry& e : keys)
                    out.SaveSetting(copy, e.key, e.value);
                out.SaveSection(copy);
            }
        }
        bool copied = SettingsObject::CopyTo(target);
        // The pages of a ZDX never loaded are read first, so none is left behind.
        if (!isLoaded() && m_templatePages.Count() == 0) copied = m_templatePages.Load() && copied;
        if (!isLoaded() && m_omrGroups.Count() == 0) copied = m_omrGroups.Load() && copied;
        // The target's fields as copied, before the groups that name them.
        copied = target.Fields().Load() && copied;
        copied = m_omrGroups.CopyItemsTo(target, m_omrGroups.OMRGroups(), true, true) && copied;
        copied = m_templatePages.CopyItemsTo(target, m_templatePages.TemplatePages(), true) && copied;
        copied = target.FieldDefaults().Load() && copied;
        target.setIsLoaded(true);
        return copied;
    });
    return batch.commit() && ok;
}

bool ZDX_Class::FieldExists(int32_t fieldNumber)
{
    return m_fields->item_index(fieldNumber - 1) != nullptr;
}

QString ZDX_Class::FieldName(int32_t fieldNumber)
{
    const auto field = m_fields->item_index(fieldNumber - 1);
    if (!field) Err::raise(Err::SubscriptOutOfRange, kZDXClassModule, QStringLiteral("No field %1").arg(fieldNumber));
    return field->Name();
}

bool ZDX_Class::FieldIsOMRZone(int32_t fieldNumber)
{
    const auto field = m_fields->item_index(fieldNumber - 1);
    return field && field->UseZoneAsOMRZone();
}

QString ZDX_Class::FieldOutputValue(int32_t fieldNumber)
{
    const auto field = m_fields->item_index(fieldNumber - 1);
    return field ? field->OutputValue() : QString();
}

QString ZDX_Class::FieldHitValue(int32_t fieldNumber)
{
    const auto field = m_fields->item_index(fieldNumber - 1);
    return field ? field->HitValue() : QString();
}
