#include "settings/ZDX_Field_Class.h"

#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <cstdlib>

namespace {
const QString kZDXFieldClassModule = QStringLiteral("ZDX_Field_Class");

[[nodiscard]] bool isNumberList(int key)
{
    switch (key) {
    case ZDX_Field_Class::Key_StoredDB_SearchableColumns:
    case ZDX_Field_Class::Key_StoredDB_SearchableColumnsCase:
    case ZDX_Field_Class::Key_StoredDB_DisplayColumns:
    case ZDX_Field_Class::Key_StoredDB_ReturnColumns:
    case ZDX_Field_Class::Key_StoredDB_ColumnTypes:
        return true;
    default:
        return false;
    }
}

QList<int32_t> splitNumbers(const QString& text)
{
    return Array_Code::SplitToLongArray(text, true, true, QStringLiteral(","));
}

ZDX_Field_Class::FieldTokenExpansion& tokenExpansion()
{
    static ZDX_Field_Class::FieldTokenExpansion expand;
    return expand;
}
} // namespace

const SettingsKind& ZDX_Field_Class::Kind()
{
    // No log word: a field logs only its errors. Its section is worked out by SectionName
    // (the prefix only marks the kind as one with a section of its own to write).
    static const SettingsKind kind(kZDXFieldClassModule, QString(), QStringLiteral("ZDX_"),
                                   QStringLiteral("ZDX FIELD DEFAULTS"), keyEntries());
    return kind;
}

ZDX_Field_Class::ZDX_Field_Class() : SettingsObject(Kind()) {}

ZDX_Field_Class::~ZDX_Field_Class() = default;

void ZDX_Field_Class::setIndex(int32_t index)
{
    m_index = index;
    setChangesSaved(false);
}

QString ZDX_Field_Class::zdxSection() const
{
    if (!m_parent || !m_parent->Parent())
        Err::raise(Err::RefusedOperation, QStringLiteral("SectionName"),
                   QStringLiteral("Field %1 belongs to no ZDX").arg(m_index));
    return m_parent->SectionName();
}

QString ZDX_Field_Class::ZonesSectionOf(const QString& zdxSection, int32_t fieldIndex)
{
    const QString zones = zdxSection + QStringLiteral("_Zones");
    return fieldIndex < FieldsPerSection ? zones : zones + QString::number(fieldIndex / FieldsPerSection);
}

QString ZDX_Field_Class::zonesSection() const
{
    return ZonesSectionOf(zdxSection(), m_index);
}

QString ZDX_Field_Class::SectionName() const
{
    if (m_isDefault) return zdxSection() + QStringLiteral("_Defaults");
    return m_useZonesSection ? zonesSection() : zdxSection();
}

void ZDX_Field_Class::setAutoLoad(bool on)
{
    if (on) {
        // Read from "_Zones" when the field was written there, else from the ZDX section
        // (a store of the older layout).
        m_useZonesSection = true;
        if (SettingsStore() && m_parent && m_parent->Parent() && !m_isDefault)
            m_useZonesSection = SettingsStore()->SettingExists(zonesSection(), ownKey(Key_Name));
    }
    SettingsObject::setAutoLoad(on);
}

void ZDX_Field_Class::setAutoSave(bool on)
{
    // Every write goes to the "_Zones" layout.
    if (on) m_useZonesSection = true;
    SettingsObject::setAutoSave(on);
}

QString ZDX_Field_Class::ownKey(int key) const
{
    return QString::fromUtf8(keyEntries()[static_cast<size_t>(key)].key) + QString::number(m_index);
}

QString ZDX_Field_Class::defaultsKeyFor(int key, int) const
{
    const KeyEntry& entry = keyEntries()[static_cast<size_t>(key)];
    if (entry.options.defaultsKey) return QString::fromUtf8(entry.options.defaultsKey);
    return QString::fromUtf8(entry.key) + u'0';
}

QVariant ZDX_Field_Class::builtInDefault(int key, int index) const
{
    // The search title names the field (read from the store while loading).
    if (key == Key_DB_SearchTitle)
        return QStringLiteral("Search for ") + const_cast<ZDX_Field_Class*>(this)->Name();
    return SettingsObject::builtInDefault(key, index);
}

bool ZDX_Field_Class::hasValueTokens(const QString& prefix, const QString& suffix)
{
    const QString opening = QStringLiteral("<<[FSGH]");
    const QString closing = QStringLiteral(">>");
    auto holds = [&](const QString& text) {
        return Common_Functions::StringContains(text, opening, true) &&
               Common_Functions::StringContains(text, closing, true);
    };
    return holds(prefix) || holds(suffix);
}

void ZDX_Field_Class::adjustAccess(KeyAccess& access)
{
    switch (access.step) {
    case KeyAccess::BeforeRead:
        access.storedKey = ownKey(access.key);
        break;
    case KeyAccess::BeforeWrite:
        access.storedKey = ownKey(access.key);
        // Every write of the prefix or suffix, stored or not, settles whether the field
        // uses other fields' values.
        if (access.key == Key_PrefixCharacters)
            m_usesOtherIndexValue =
                hasValueTokens(access.value.toString(), heldValue(Key_SuffixCharacters).toString());
        else if (access.key == Key_SuffixCharacters)
            m_usesOtherIndexValue =
                hasValueTokens(heldValue(Key_PrefixCharacters).toString(), access.value.toString());
        break;
    case KeyAccess::AfterRead:
        if (access.fromStore) upgradeOnRead(access);
        if (isNumberList(access.key))
            access.value =
                Array_Code::JoinLongArray(splitNumbers(access.value.toString()), QStringLiteral(","));
        break;
    }
}

// Older stored forms, converted while the field is read from its store.
void ZDX_Field_Class::upgradeOnRead(KeyAccess& access)
{
    switch (access.key) {
    case Key_OCREngine: {
        // Engines were once numbered from 1 under "IndexZDXOCREngineNo": 1 was the internal
        // engine (now 0), any other the first OmniPage (now 1).
        SettingsStore_Class& store = *SettingsStore();
        const QString section = SectionName();
        const QString old = QStringLiteral("IndexZDXOCREngineNo") + QString::number(m_index);
        if (!store.SettingExists(section, old)) return;
        if (!store.SettingExists(section, ownKey(Key_OCREngine)))
            access.value =
                QVariant::fromValue<int32_t>(store.LongSetting(section, old, 1, false) == 1 ? 0 : 1);
        store.INIFile().RemoveSetting(section, old);
        return;
    }
    case Key_MaxLength:
        // Older fields kept one length: it is the maximum.
        if (access.value.toInt() == 0 && heldValue(Key_Length).toInt() > 0)
            access.value = heldValue(Key_Length);
        return;
    default:
        upgradeRenamedKey(access);
        return;
    }
}

// Keys stored under other names before: the old name followed by the index was also the
// name of another key of the field whose index is the digit followed by this one (field 3's
// "IndexMaskStartColumn13" was field 13's mask start; field 3's "IndexUseBarcode23" was field
// 23's "IndexUseBarcode").
namespace {
struct RenamedFieldKey
{
    int key;
    const char* older;
    const char* digit;
};
constexpr RenamedFieldKey kRenamedFieldKeys[] = {
    {ZDX_Field_Class::Key_MaskStartColumn1, "IndexMaskStartColumn1", "1"},
    {ZDX_Field_Class::Key_MaskEndColumn1, "IndexMaskEndColumn1", "1"},
    {ZDX_Field_Class::Key_UseBarcode2, "IndexUseBarcode2", "2"},
    {ZDX_Field_Class::Key_UseDoc2Barcode2, "IndexUseDoc2Barcode2", "2"},
    {ZDX_Field_Class::Key_UseBatchHeaderBarcode2, "IndexUseBatchHeaderBarcode2", "2"},
};
} // namespace

// An old key is taken as this field's only when the other field it also names is not in the
// section; otherwise it is that field's own key, which was written after this one.
void ZDX_Field_Class::upgradeRenamedKey(KeyAccess& access)
{
    const auto renamed = std::find_if(std::begin(kRenamedFieldKeys), std::end(kRenamedFieldKeys),
                                      [&](const RenamedFieldKey& r) { return r.key == access.key; });
    if (renamed == std::end(kRenamedFieldKeys)) return;
    SettingsStore_Class& store = *SettingsStore();
    const QString section = SectionName();
    if (store.SettingExists(section, ownKey(access.key))) return;
    const QString older = QString::fromUtf8(renamed->older) + QString::number(m_index);
    if (!store.SettingExists(section, older)) return;
    const QString other = QString::fromUtf8(renamed->digit) + QString::number(m_index);
    if (store.SettingExists(section, QString::fromUtf8(keyEntries()[Key_Name].key) + other)) return;
    access.value =
        access.value.typeId() == QMetaType::Bool
            ? QVariant(store.BooleanSetting(section, older, access.value.toBool(), false))
            : QVariant::fromValue<int32_t>(store.LongSetting(section, older, access.value.toInt(), false));
    store.INIFile().RemoveSetting(section, older);
}

bool ZDX_Field_Class::Save(bool postponeSave)
{
    if (!isLoaded()) return true;
    if (!SaveLoadAll(true, nullptr, nullptr, postponeSave)) return false;
    setChangesSaved(true);
    return true;
}

bool ZDX_Field_Class::CopyTo(ZDX_Field_Class& target, ZDX_Fields_Collection* targetParent, bool postponeSave)
{
    if (targetParent) target.setParent(targetParent);
    target.m_retain = m_retain;
    const bool ok = SaveLoadAll(true, this, &target, postponeSave);
    target.setIsLoaded(true);
    return ok;
}

bool ZDX_Field_Class::CopyTo(SettingsObject& target)
{
    auto* field = dynamic_cast<ZDX_Field_Class*>(&target);
    if (!field) {
        Debug_Code::LogError(kZDXFieldClassModule, QStringLiteral("CopyTo"), QStringLiteral("The target is not a field"));
        return false;
    }
    return CopyTo(*field, nullptr, false);
}

bool ZDX_Field_Class::Delete()
{
    if (m_isDefault && SettingsStore() && !Trap(kZDXFieldClassModule, QStringLiteral("Delete"), [&] {
            SettingsStore()->DeleteSection(SectionName());
        }))
        return false;
    setSettingsStore(nullptr);
    return true;
}

QList<int32_t> ZDX_Field_Class::ReferencedBy() const
{
    QList<int32_t> out;
    if (!m_parent) return out;
    const int32_t number = Number();
    for (const ZDX_Fields_Collection::FieldPtr& other : *m_parent) {
        if (other->Index() == m_index) continue;
        if (other->IgnoreBasedOnField() == number || other->PreviousValueField() == number)
            out.push_back(other->Index());
    }
    return out;
}

QList<int32_t> ZDX_Field_Class::numbers(int key)
{
    return splitNumbers(value(key).toString());
}

void ZDX_Field_Class::setNumbers(int key, const QList<int32_t>& v)
{
    setValue(key, Array_Code::JoinLongArray(v, QStringLiteral(",")));
}

QStringList ZDX_Field_Class::DB_ColumnNames()
{
    const QString text = StoredDB_ColumnNames();
    return text.isEmpty() ? QStringList() : text.split(u',');
}

void ZDX_Field_Class::setDB_ColumnNames(const QStringList& names)
{
    setStoredDB_ColumnNames(names.join(u','));
}

QString ZDX_Field_Class::PositionInFile(int32_t sourceType)
{
    const QString stored = StoredPositionInFile();
    if (sourceType != 1) return stored;
    ZDX_Class* zdx = m_parent ? m_parent->Parent() : nullptr;
    if (zdx && zdx->OutputZDXAsXML()) return QStringLiteral("//file/") + Name().replace(u' ', u'_');
    return QString::number(m_index);
}

void ZDX_Field_Class::setPositionInFile(const QString& v, int32_t)
{
    setStoredPositionInFile(v);
}

ZoneRect ZDX_Field_Class::GetZoneRect()
{
    ZoneRect r;
    r.Left = ZoneLeft();
    r.Top = ZoneTop();
    r.Right = ZoneRight();
    r.Bottom = ZoneBottom();
    return r;
}

void ZDX_Field_Class::SetZoneRect(const ZoneRect& r)
{
    setZoneLeft(r.Left);
    setZoneTop(r.Top);
    setZoneRight(r.Right);
    setZoneBottom(r.Bottom);
}

int32_t ZDX_Field_Class::ZoneWidth()
{
    return std::abs(ZoneRight() - ZoneLeft());
}

int32_t ZDX_Field_Class::ZoneHeight()
{
    return std::abs(ZoneBottom() - ZoneTop());
}

void ZDX_Field_Class::setFieldValue(const QString& v)
{
    m_rawValue = m_fieldValue;
    if (v != m_fieldValue) m_spellChecked = false;
    m_fieldValue = v;
}

void ZDX_Field_Class::ClearValue()
{
    m_rawValue.clear();
    m_fieldValue.clear();
}

QString ZDX_Field_Class::BlankValue()
{
    return UseZoneAsOMRZone() ? MissValue() : QString();
}

QString ZDX_Field_Class::OutputValue()
{
    const QString prefix = heldValue(Key_PrefixCharacters).toString();
    const QString suffix = heldValue(Key_SuffixCharacters).toString();
    const QString joined = prefix + m_fieldValue + suffix;
    if (!hasValueTokens(prefix, suffix) || !tokenExpansion()) return joined;
    // A member of an OMR group whose prefix or suffix names its own group (or a field that
    // names itself through others) reaches its own output value again while filling it:
    // there it is its text unfilled, so the filling ends.
    thread_local QList<const ZDX_Field_Class*> filling;
    if (filling.contains(this)) return joined;
    struct Filling
    {
        QList<const ZDX_Field_Class*>& list;
        ~Filling() { list.removeLast(); }
    };
    filling.push_back(this);
    const Filling scope{filling};
    return tokenExpansion()(joined);
}

int32_t ZDX_Field_Class::RecognitionType()
{
    if (UseZoneAsBCRZone()) return 1;
    if (UseZoneAsOCRZone()) return 2;
    if (UseZoneAsICRZone()) return 3;
    if (UseZoneAsOMRZone()) return 4;
    return 0;
}

void ZDX_Field_Class::setRecognitionType(int32_t v)
{
    setUseZoneAsBCRZone(v == 1);
    setUseZoneAsOCRZone(v == 2);
    setUseZoneAsICRZone(v == 3);
    setUseZoneAsOMRZone(v == 4);
}

void ZDX_Field_Class::setFieldTokenExpansion(FieldTokenExpansion expand)
{
    tokenExpansion() = std::move(expand);
}
