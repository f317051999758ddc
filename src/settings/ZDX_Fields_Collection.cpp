/*
 * Keeps the ordered fields of one ZDX: reads and writes them through a settings store, and adds,
 * deletes, moves and copies them. A field's Index() counts from 0, while references between fields
 * and tokens in texts use numbers from 1, with 0 for no field; editing code converts between the
 * two. Insert, Delete and ReorderFields shift the indexes and rewrite the references, tokens and
 * OMR groups with one old-to-new number map. The store must be set before Load or Save. Fields are
 * shared pointers that point back to this list, so that link is cut when they leave it.
 */
#include "settings/ZDX_Fields_Collection.h"

#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "settings/FieldTokenNumbers.h"
#include "settings/ZDX_Class.h"

#include <algorithm>

namespace {
const QString kZDXFieldsCollectionModule = QStringLiteral("ZDX_Fields_Collection");
// Written by SaveFieldCount and read back by Load, which falls back to the stored names when the
// key is absent or its value is no usable count.
const QString kCountKey = QStringLiteral("ZDX_IndexCount");
// More fields than any stored count could mean: a damaged count is not walked to the end.
constexpr int32_t kMostFields = 100000;

// The one spelling of an index as text: Item compares keys with it, and the name keys and numbered
// sections end with it. It has no padding, so "07" does not find field 7.
QString keyOf(int32_t index)
{
    return QString::number(index);
}
} // namespace

ZDX_Fields_Collection::ZDX_Fields_Collection(ZDX_Class* parent) : m_parent(parent) {}

// Shared pointers held elsewhere can keep a field alive after the list is gone, so its back
// pointer is cleared here. A field whose parent is by now another collection is left alone.
ZDX_Fields_Collection::~ZDX_Fields_Collection()
{
    for (const FieldPtr& field : m_fields)
        if (field->Parent() == this) field->setParent(nullptr);
}

// The fields have no section of their own name: their sections are built from the ZDX's. Raises
// without a parent, so code that calls this outside a trap must have one.
QString ZDX_Fields_Collection::SectionName() const
{
    if (!m_parent)
        Err::raise(Err::RefusedOperation, QStringLiteral("SectionName"),
                   QStringLiteral("The fields belong to no ZDX"));
    return m_parent->SectionName();
}

// Hands the store on to the fields already in the list; later ones get it from PrepareField. The
// list then counts as unsaved, because nothing here has written it to the new store.
void ZDX_Fields_Collection::setSettingsStore(SettingsStore_Class* store)
{
    m_store = store;
    for (const FieldPtr& field : m_fields)
        field->setSettingsStore(store);
    m_changesSaved = false;
}

// Automatic loading and automatic saving exclude each other: turning one on turns the other off,
// while turning one off leaves the other as it is. Fields already in the list keep their flags
// until PrepareField runs on them again.
void ZDX_Fields_Collection::setAutoLoad(bool on)
{
    if (on) m_autoSave = false;
    m_autoLoad = on;
}

void ZDX_Fields_Collection::setAutoSave(bool on)
{
    if (on) m_autoLoad = false;
    m_autoSave = on;
}

// ---- Lookup and lists ----------------------------------------------------------------

ZDX_Fields_Collection::FieldPtr ZDX_Fields_Collection::Item(const QString& key) const
{
    for (const FieldPtr& field : m_fields)
        if (keyOf(field->Index()) == key) return field;
    return nullptr;
}

// Searches by the field's own index, not by its position in the list, because the two can differ,
// as they do after Reorder. Returns null when no field has the index, which callers here use as
// the test for a free or missing place.
ZDX_Fields_Collection::FieldPtr ZDX_Fields_Collection::item_index(int32_t index) const
{
    for (const FieldPtr& field : m_fields)
        if (field->Index() == index) return field;
    return nullptr;
}

QStringList ZDX_Fields_Collection::names() const
{
    QStringList out;
    for (const FieldPtr& field : m_fields)
        out.push_back(field->Name());
    return out;
}

// Gives the keys "0" to Count() - 1 from the count alone, without looking at the indexes the
// fields hold. The names from names() are in list order instead.
QStringList ZDX_Fields_Collection::Indexes() const
{
    QStringList out;
    for (int32_t i = 0; i < Count(); ++i)
        out.push_back(keyOf(i));
    return out;
}

// Leaves out the field with index current and the fields that use another index value. With
// prependNumbers an entry reads like "3. Name", numbered by the field itself, so the numbers can
// skip where a field was left out.
QStringList ZDX_Fields_Collection::NonCustomNames(int32_t current, bool prependNumbers) const
{
    QStringList out;
    for (const FieldPtr& field : m_fields) {
        if (field->Index() == current || field->UsesOtherIndexValue()) continue;
        out.push_back(prependNumbers ? QString::number(field->Number()) + QStringLiteral(". ") + field->Name()
                                     : field->Name());
    }
    return out;
}

bool ZDX_Fields_Collection::CustomFieldInUse() const
{
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [](const FieldPtr& field) { return field->UsesOtherIndexValue(); });
}

// A name of nothing but blanks counts as invalid, just as an empty one does. An empty list has no
// invalid name.
bool ZDX_Fields_Collection::HasInvalidFieldName() const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [](const FieldPtr& field) {
        return Common_Functions::TrimBlanks(field->Name()).isEmpty();
    });
}

// ---- Life cycle ----------------------------------------------------------------------

void ZDX_Fields_Collection::PrepareField(ZDX_Field_Class& field)
{
    field.setSettingsStore(m_store);
    field.setParent(this);
    field.setAutoLoad(m_autoLoad);
    field.setAutoSave(m_autoSave);
}

// Returns the highest index that has a non-empty name, or -1 for none. An empty name does not end
// the search, but an index with no name key in either section does: names A, empty, C and then no
// key give 2, while A, empty and then no key give 0. Needs the store and the parent; Load checks
// the store before calling.
int32_t ZDX_Fields_Collection::LastNamedFieldIndex()
{
    // Each name is looked for where that field would be read from: its "_Zones" section,
    // else the ZDX section (the older layout).
    const QString own = SectionName();
    int32_t last = -1;
    for (int32_t i = 0; i < kMostFields; ++i) {
        const QString key = QStringLiteral("IndexName") + keyOf(i);
        const QString zones = ZDX_Field_Class::ZonesSectionOf(own, i);
        QString section;
        if (m_store->SettingExists(zones, key))
            section = zones;
        else if (m_store->SettingExists(own, key))
            section = own;
        else
            break;
        if (!m_store->StringSetting(section, key, QString(), true, false).isEmpty()) last = i;
    }
    return last;
}

// The old list is dropped before anything is checked, so a failed load leaves the list empty or
// partly filled, not as it was. A field that fails to load is left out and makes the result false,
// but the fields after it are still read.
bool ZDX_Fields_Collection::Load()
{
    for (const FieldPtr& field : m_fields)
        if (field->Parent() == this) field->setParent(nullptr);
    m_fields.clear();
    m_damagedCount.clear();
    return TrapOr(kZDXFieldsCollectionModule, QStringLiteral("Load"), false, [&] {
        if (!m_store)
            Err::raise(Err::RefusedOperation, kZDXFieldsCollectionModule,
                       QStringLiteral("No settings store"));
        const QString own = SectionName();
        int32_t last = -1;
        if (m_store->SettingExists(own, kCountKey)) {
            // A count that is no number of fields does not decide how many fields there
            // are: the names do, so a damaged count loses no field.
            const QString text = m_store->StringSetting(own, kCountKey, QString(), true, false).trimmed();
            bool isNumber = false;
            const int32_t count = text.toInt(&isNumber);
            if (isNumber && count >= 0 && count <= kMostFields) {
                // From a count to the last index: a stored 3 reads fields 0 to 2, and a stored 0
                // gives -1, so the loop below does not run and the list stays empty.
                last = count - 1;
            } else {
                m_damagedCount = QStringLiteral("[%1] %2=%3 is not a field count; the fields are counted "
                                                "by their names")
                                     .arg(own, kCountKey, text);
                Debug_Code::LogMessage(m_damagedCount, Debug_Code::Warning);
                last = LastNamedFieldIndex();
            }
        } else {
            last = LastNamedFieldIndex();
        }
        bool ok = true;
        for (int32_t i = 0; i <= last; ++i) {
            auto field = std::make_shared<ZDX_Field_Class>();
            // The index is set before PrepareField and Load because it tells which stored field
            // this object stands for.
            field->setIndex(i);
            PrepareField(*field);
            if (field->Load())
                add(field, true);
            else
                ok = false;
        }
        // A list that lacks a field which could not be read does not match the store, so it is not
        // marked as saved.
        m_changesSaved = ok;
        return ok;
    });
}

bool ZDX_Fields_Collection::CompleteLoad()
{
    bool ok = true;
    // Load stands before "&& ok" so that it still runs after an earlier failure; the other way
    // round, the first failed field would keep the later ones from being read.
    for (const FieldPtr& field : m_fields)
        if (!field->isLoaded()) ok = field->Load() && ok;
    return ok;
}

void ZDX_Fields_Collection::SaveFieldCount()
{
    m_store->SaveLongSetting(SectionName(), kCountKey, Count());
}

// With saveItems false just the field count is written, which is what Remove and CopyItemsTo need
// after changing the list. A missing store or a raised error is trapped and gives false.
bool ZDX_Fields_Collection::Save(bool saveItems, bool postpone)
{
    Debug_Code::LogMessage(QStringLiteral("Saving ZDX Indexes settings"), Debug_Code::Detail);
    return TrapOr(kZDXFieldsCollectionModule, QStringLiteral("Save"), false, [&] {
        if (!m_store)
            Err::raise(Err::RefusedOperation, kZDXFieldsCollectionModule,
                       QStringLiteral("No settings store"));
        bool ok = true;
        if (saveItems) {
            Debug_Code::LogMessage(QStringLiteral("Saving ZDX Indexes"), Debug_Code::Detail);
            // As in CompleteLoad, the call comes before "&& ok", so one failed field does not stop
            // the others from being saved.
            for (const FieldPtr& field : m_fields)
                ok = field->Save(postpone) && ok;
            SaveConfigSections();
        }
        SaveFieldCount();
        if (ok) m_changesSaved = true;
        return ok;
    });
}

// Saves the sections the fields are spread over, FieldsPerSection to a section. The store and the
// parent must be set.
void ZDX_Fields_Collection::SaveConfigSections()
{
    FastINI_Class& ini = m_store->INIFile();
    const QString own = SectionName();
    const int32_t perSection = ZDX_Field_Class::FieldsPerSection;
    const QString first = ZDX_Field_Class::ZonesSectionOf(own, 0);
    if (ini.Contains(first)) ini.SaveSection(first);
    // Block 0 was handled above, so this runs from the highest block down to 1. With 10 fields to
    // a section, 25 fields give blocks 2 and 1. With 20 fields block 2 would hold none, and the
    // Contains test skips it if it does not exist.
    for (int32_t block = Count() / perSection; block >= 1; --block) {
        const QString zones = ZDX_Field_Class::ZonesSectionOf(own, block * perSection);
        if (ini.Contains(zones)) ini.SaveSection(zones);
    }
}

// Copies the named fields into another ZDX under the same indexes. Blank keys and keys with no
// field here are passed over without counting as failures, and one failed field does not stop the
// rest. The target needs its own store and section name, since its sections and count are saved at
// the end.
bool ZDX_Fields_Collection::CopyItemsTo(ZDX_Class& target, const QStringList& keys, bool overwrite,
                                        bool postpone)
{
    const QString proc = QStringLiteral("CopyItemsTo");
    ZDX_Fields_Collection& into = target.Fields();
    bool ok = true;
    for (const QString& text : keys) {
        const QString key = text.trimmed();
        if (key.isEmpty()) continue;
        const FieldPtr source = Item(key);
        if (!source) continue;
        // A field that could not be read is not copied: defaults would go over the target's.
        if (!source->isLoaded() && !source->Load()) {
            Debug_Code::LogError(kZDXFieldsCollectionModule, proc,
                                 QStringLiteral("Failed to load field ") + key);
            ok = false;
            continue;
        }
        // The target already has this index. Without overwrite its field stays as it is, and that
        // is no failure; with overwrite the values go into the existing object, so pointers to it
        // stay valid.
        if (const FieldPtr existing = into.Item(key)) {
            if (overwrite && !source->CopyTo(*existing, nullptr, postpone)) {
                Debug_Code::LogError(kZDXFieldsCollectionModule, proc,
                                     QStringLiteral("Failed to copy field ") + key);
                ok = false;
            }
            continue;
        }
        auto copy = std::make_shared<ZDX_Field_Class>();
        // The conversion cannot fail here: Item found the key by comparing it with a field index
        // written as text.
        copy->setIndex(key.toInt());
        copy->setSettingsStore(target.SettingsStore());
        // The copy is not in the target list yet, so the target collection is passed along
        // explicitly. It is added after the copy succeeds, which keeps a half-filled field out of
        // the list.
        if (!source->CopyTo(*copy, &into, postpone)) {
            Debug_Code::LogError(kZDXFieldsCollectionModule, proc,
                                 QStringLiteral("Failed to copy field ") + key);
            ok = false;
            continue;
        }
        into.add(copy, true);
    }
    // The field sections go first and the count last.
    into.SaveConfigSections();
    return into.Save(false, false) && ok;
}

// ---- Editing -------------------------------------------------------------------------

void ZDX_Fields_Collection::add(const FieldPtr& field, bool allowResorting)
{
    PrepareField(*field);
    if (item_index(field->Index()))
        Err::raise(Err::KeyAlreadyUsed, kZDXFieldsCollectionModule,
                   QStringLiteral("Key is already associated with an element"));
    if (allowResorting) {
        // With resorting, the field goes in front of the one with the next index; if there is
        // none, it goes to the end. Adding index 1 to a list of 0, 2, 3 gives 0, 1, 2, 3. Callers
        // that add in ascending order pass false and just append.
        const FieldPtr next = item_index(field->Index() + 1);
        if (next) {
            m_fields.insert(m_fields.indexOf(next), field);
            return;
        }
    }
    m_fields.push_back(field);
}

// Leaves the indexes of the other fields alone; closing the gap is up to the caller. The pointer
// must be the caller's own and not a reference into m_fields, because it is still used after the
// removal.
void ZDX_Fields_Collection::takeOut(const FieldPtr& field)
{
    m_fields.removeOne(field);
    if (field->Parent() == this) field->setParent(nullptr);
}

// Fills the new field from the field with index copyFrom, or from the ZDX's field defaults when
// copyFrom is negative. An index already in use makes add raise, which the trap turns into false.
// No other field is shifted, so the index must be free; Insert makes room first.
bool ZDX_Fields_Collection::AddNew(int32_t newIndex, int32_t copyFrom)
{
    return TrapOr(kZDXFieldsCollectionModule, QStringLiteral("AddNew"), false, [&] {
        auto field = std::make_shared<ZDX_Field_Class>();
        field->setIndex(newIndex);
        add(field, true);
        if (copyFrom < 0 && !m_parent) {
            takeOut(field);
            Err::raise(Err::RefusedOperation, kZDXFieldsCollectionModule,
                       QStringLiteral("No field defaults"));
        }
        const FieldPtr source = copyFrom < 0 ? FieldPtr() : item_index(copyFrom);
        if (copyFrom >= 0 && !source) {
            takeOut(field);
            Err::raise(Err::InvalidProcedureCall, kZDXFieldsCollectionModule,
                       QStringLiteral("No field %1").arg(copyFrom));
        }
        const bool copied = source ? source->CopyTo(*field, nullptr, false)
                                   : m_parent->FieldDefaults().CopyTo(*field, nullptr, false);
        // A field whose values could not be given is not left in the list half made.
        if (!copied) {
            takeOut(field);
            Debug_Code::LogError(kZDXFieldsCollectionModule, QStringLiteral("AddNew"),
                                 QStringLiteral("Failed to fill the new field %1").arg(newIndex + 1));
        }
        return copied;
    });
}

// References are renumbered first, while Count() and the indexes still describe the old list. The
// new field gets the ZDX's defaults.
bool ZDX_Fields_Collection::Insert(int32_t index)
{
    RemapFieldReferences(index, false, -1);
    // Goes from the last field down, so that index k + 1 is free when field k takes it; going up,
    // add would raise on a used index. Inserting at 1 in a list of 0, 1, 2 turns 2 into 3, then 1
    // into 2, and leaves 1 free.
    for (int32_t k = Count() - 1; k >= index; --k) {
        const FieldPtr field = item_index(k);
        if (!field) continue;
        takeOut(field);
        field->setIndex(k + 1);
        add(field, true);
    }
    return AddNew(index, -1);
}

// A number outside the map, such as a negative one or one beyond the last field, is returned
// unchanged.
int32_t ZDX_Fields_Collection::MapNumber(const NumberMap& map, int32_t number)
{
    return number >= 0 && number < map.size() ? map[number] : number;
}

// Here a is an index while the map is over numbers, so the field at a has number a + 1. Inserting
// at 1 among three fields maps 0, 1, 2, 3 to 0, 1, 3, 4. Deleting index 1 of four with replaceWith
// -1 maps 0 to 4 onto 0, 1, 0, 2, 3, so references to the deleted field become 0. Must run before
// the list changes, since Count() sets the map's size.
void ZDX_Fields_Collection::RemapFieldReferences(int32_t a, bool deleting, int32_t replaceWith)
{
    // Also with a single field: a text or group naming it must follow an insertion before
    // it or its deletion.
    NumberMap map;
    for (int32_t x = 0; x <= Count(); ++x) {
        if (x <= a)
            map.push_back(x);
        else if (!deleting)
            map.push_back(x + 1);
        else
            map.push_back(x == a + 1 ? replaceWith + 1 : x - 1);
    }
    for (const FieldPtr& field : m_fields) {
        const int32_t previous = field->PreviousValueField();
        if (previous >= 0) {
            const int32_t mapped = MapNumber(map, previous);
            if (mapped != previous) field->setPreviousValueField(mapped);
        }
        const int32_t ignore = field->IgnoreBasedOnField();
        const int32_t mapped = MapNumber(map, ignore);
        if (mapped != ignore) field->setIgnoreBasedOnField(mapped);
    }
    RenumberFieldTokens(map);
    if (m_parent) m_parent->OMRGroups().RemapFields(map);
}

// Rewrites field numbers inside texts: four texts of each field, then three record formats for
// each index file of the ZDX. Each row pairs a getter with its setter, so a further text that can
// name fields needs a row here. A setter runs just when its text changed.
void ZDX_Fields_Collection::RenumberFieldTokens(const NumberMap& map)
{
    auto renumber = [&](const QString& text) { return FieldTokenNumbers::Renumber(text, map); };
    for (const FieldPtr& field : m_fields) {
        struct Text
        {
            QString (ZDX_Field_Class::*get)(int32_t);
            void (ZDX_Field_Class::*set)(const QString&, int32_t);
        };
        static const Text texts[] = {
            {&ZDX_Field_Class::PrefixCharacters, &ZDX_Field_Class::setPrefixCharacters},
            {&ZDX_Field_Class::SuffixCharacters, &ZDX_Field_Class::setSuffixCharacters},
            {&ZDX_Field_Class::ZDXODBCSQLStatement, &ZDX_Field_Class::setZDXODBCSQLStatement},
            {&ZDX_Field_Class::ZDXValidateODBCSQLStatement, &ZDX_Field_Class::setZDXValidateODBCSQLStatement},
        };
        for (const Text& t : texts) {
            const QString before = (field.get()->*t.get)(0);
            const QString after = renumber(before);
            if (after != before) (field.get()->*t.set)(after, 0);
        }
    }
    // Without a ZDX there are no record formats to rewrite; the fields' own texts are done by now.
    if (!m_parent) return;
    // The ZDX's custom records of both index files.
    ZDX_Class& zdx = *m_parent;
    struct Record
    {
        QString (ZDX_Class::*get)(int32_t);
        void (ZDX_Class::*set)(const QString&, int32_t);
    };
    static const Record records[] = {
        {&ZDX_Class::ZDXOutputIndexDataRecordFormat, &ZDX_Class::setZDXOutputIndexDataRecordFormat},
        {&ZDX_Class::ZDXOutputIndexHeaderRecordFormat, &ZDX_Class::setZDXOutputIndexHeaderRecordFormat},
        {&ZDX_Class::ZDXOutputIndexTrailerRecordFormat, &ZDX_Class::setZDXOutputIndexTrailerRecordFormat},
    };
    for (const Record& r : records)
        for (int32_t file = 0; file < ZDX_Class::IndexFileCount; ++file) {
            const QString before = (zdx.*r.get)(file);
            const QString after = renumber(before);
            if (after != before) (zdx.*r.set)(after, file);
        }
}

// Deletes in memory and writes nothing to the store. References to the field go to replaceWith, or
// to none when it is -1. An unknown index does nothing.
void ZDX_Fields_Collection::Delete(int32_t index, int32_t replaceWith, bool ignorePartner)
{
    FieldPtr field = item_index(index);
    if (!field) return;
    if (!ignorePartner) {
        // A partner named instead of its field stands for the pair: the main field is
        // deleted with it, so the pair goes and nothing after it.
        const int32_t offset = field->PartnerOffset();
        if (offset < 0) {
            const FieldPtr main = item_index(index + offset);
            // Both sides must point at each other to count as a pair: with offsets +1 at index 2
            // and -1 at index 3, Delete(3) carries on as Delete(2). If they do not match, the
            // named field is deleted alone.
            if (main && main->PartnerOffset() == -offset) {
                index += offset;
                replaceWith = replaceWith >= 0 ? replaceWith + offset : -1;
                field = main;
            }
        }
        const int32_t partner = field->PartnerOffset();
        // The partner lies after the main field, so deleting it first leaves the main field's
        // index valid. The last argument keeps the inner call from looking for a pair again.
        if (partner > 0 && item_index(index + partner))
            Delete(index + partner, replaceWith >= 0 ? replaceWith + partner : -1, true);
    }
    RemapFieldReferences(index, true, replaceWith);
    DropResult(Remove(index, false), "taking a field out of memory writes nothing");
    // Closes the gap from the front, so each index is free when it is taken. The bound includes
    // Count() because the list is already one shorter: after deleting index 1 of four, Count() is
    // 3 and the field with index 3 must still move. Appending in ascending order keeps the list
    // sorted.
    for (int32_t i = index + 1; i <= Count(); ++i) {
        const FieldPtr later = item_index(i);
        if (!later) continue;
        takeOut(later);
        later->setIndex(i - 1);
        add(later, false);
    }
}

// Does not renumber the fields behind it, unlike Delete. A missing index counts as done. With
// purge the field's stored settings are deleted too, and the new count is saved even if that
// deletion failed.
bool ZDX_Fields_Collection::Remove(int32_t index, bool purge)
{
    const FieldPtr field = item_index(index);
    if (!field) return true;
    takeOut(field);
    if (!purge) return true;
    const bool deleted = field->Delete();
    return Save(false, false) && deleted;
}

bool ZDX_Fields_Collection::RemoveAll(bool purge)
{
    const QString proc = QStringLiteral("RemoveAll");
    bool ok = true;
    const int32_t count = Count();
    // Walks the original indexes, which works because Remove shifts nothing. Each removal has its
    // own trap, so one that raises does not stop the others.
    for (int32_t i = 0; i < count; ++i)
        ok = TrapOr(kZDXFieldsCollectionModule, proc, false, [&] { return Remove(i, purge); }) && ok;
    if (!purge || !m_store) return ok;
    return Trap(kZDXFieldsCollectionModule, proc,
                [&] {
                    const QString zones = SectionName() + QStringLiteral("_Zones");
                    m_store->DeleteSection(zones);
                    // The first section has no number, the next ones end in 1, 2 and so on. The
                    // search stops at the first number that does not exist.
                    for (int32_t block = 1; m_store->INIFile().SectionNames().contains(zones + keyOf(block),
                                                                                       Qt::CaseInsensitive);
                         ++block)
                        m_store->DeleteSection(zones + keyOf(block));
                }) &&
           ok;
}

// Puts a new field with the default values in the same place and keeps the name. The index does
// not change, so references to the field need no renumbering. The old field must be taken out
// first, or AddNew would find its index in use.
bool ZDX_Fields_Collection::ClearField(int32_t index)
{
    const FieldPtr field = item_index(index);
    if (!field) return true;
    const QString name = field->Name();
    takeOut(field);
    // A field that could not be cleared stays as it was.
    if (!AddNew(index, -1)) {
        add(field, true);
        return false;
    }
    if (const FieldPtr cleared = item_index(index)) cleared->setName(name);
    return true;
}

// Cuts from the end or adds fields at the end, reading each added one from the store. Count must
// not be negative, and the indexes must run from 0 to Count() - 1, since both loops work out the
// index from the count. References are not remapped.
void ZDX_Fields_Collection::Resize(int32_t count)
{
    while (Count() > count)
        DropResult(Remove(Count() - 1, false), "taking a field out of memory writes nothing");
    while (Count() < count) {
        auto field = std::make_shared<ZDX_Field_Class>();
        field->setIndex(Count());
        PrepareField(*field);
        // A read, not a write: a field the store cannot give is logged by its load and
        // comes in with the built-in values, as a new field does.
        DropResult(field->Load(), "a failed read is logged and leaves the built-in values");
        add(field, true);
    }
}

// ---- Moving and reordering ------------------------------------------------------------

ZDX_Fields_Collection::MoveBlock ZDX_Fields_Collection::moveBlock(int32_t current, int32_t offset) const
{
    MoveBlock block;
    FieldPtr field = item_index(current);
    if (offset == 0 || !field) return block;
    int32_t k = current;
    // A partner moves with its field.
    if (field->PartnerOffset() < 0) {
        const FieldPtr main = item_index(k + field->PartnerOffset());
        if (main && main->PartnerOffset() == -field->PartnerOffset()) {
            k += field->PartnerOffset();
            field = main;
        }
    }
    const int32_t size = field->PartnerOffset() > 0 && item_index(k + field->PartnerOffset()) ? 2 : 1;
    const int32_t count = Count();
    auto partnerOffsetAt = [&](int32_t i) {
        const FieldPtr f = item_index(i);
        return f ? f->PartnerOffset() : 0;
    };
    int32_t d = offset;
    if (d > 0) {
        // Down exactly as asked (a pair too), inside the list, and past a pair as a whole:
        // the last field passed must not be a field whose partner follows it.
        d = std::min(d, count - k - size);
        // With a pair at 2 and 3 in five fields, moving field 0 by 2 would end between the two,
        // since the last field passed is 2 and its partner follows. The distance grows to 3 and
        // the block lands behind the pair.
        while (d > 0 && k + size + d < count && partnerOffsetAt(k + size - 1 + d) > 0)
            ++d;
    } else {
        d = std::max(d, -k);
        // The same going up: with that pair, moving field 4 by -1 would land on index 3, the
        // second half, so the distance grows to -2 and the block lands in front of the pair.
        while (d < 0 && k + d > 0 && partnerOffsetAt(k + d) < 0)
            --d;
    }
    if (d == 0) return block;
    block.start = k;
    block.size = size;
    block.distance = d;
    return block;
}

// In the result the position is the new place and the value the old index. For four fields and a
// block of 0 and 1 moving down by one, entry 2 is taken out and put in front, giving 2, 0, 1, 3.
QList<int32_t> ZDX_Fields_Collection::moveOrder(const MoveBlock& block) const
{
    QList<int32_t> order;
    for (int32_t i = 0; i < Count(); ++i)
        order.push_back(i);
    // The block changes places with one neighbouring entry at a time.
    int32_t at = block.start;
    for (int32_t step = 0; step < std::abs(block.distance); ++step) {
        if (block.distance > 0) {
            const int32_t passed = order.takeAt(at + block.size);
            order.insert(at, passed);
            ++at;
        } else {
            const int32_t passed = order.takeAt(at - 1);
            order.insert(at + block.size - 1, passed);
            --at;
        }
    }
    return order;
}

// A move that comes to nothing counts as success. Otherwise the result is that of ReorderFields,
// so it can be false although the fields were moved.
bool ZDX_Fields_Collection::MoveField(int32_t current, int32_t offset)
{
    const MoveBlock block = moveBlock(current, offset);
    if (block.size == 0) return true;
    return ReorderFields(moveOrder(block));
}

bool ZDX_Fields_Collection::MoveWillBreakReferences(int32_t current, int32_t offset) const
{
    // Judged on the order the move makes, so a pair and every field it passes are
    // looked at: a reference to an earlier field must not come to point at a later one.
    const MoveBlock block = moveBlock(current, offset);
    if (block.size == 0) return false;
    const QList<int32_t> order = moveOrder(block);
    // Turns the order round, from old index to new place: the order 1, 2, 0 becomes 2, 0, 1.
    QList<int32_t> newPlace(order.size());
    for (int32_t i = 0; i < order.size(); ++i)
        newPlace[order[i]] = i;
    for (const FieldPtr& field : m_fields) {
        const int32_t from = field->Index();
        for (const int32_t number : {field->IgnoreBasedOnField(), field->PreviousValueField()}) {
            const int32_t to = number - 1;
            // Skips a missing reference and one that does not point backwards now, as the move
            // cannot break what was not in order. For a field 2 that refers to number 1, the order
            // 1, 2, 0 puts field 0 at place 2 and field 2 at place 1, so the move is reported.
            if (to < 0 || to >= from || from >= newPlace.size()) continue;
            if (newPlace[to] > newPlace[from]) return true;
        }
    }
    return false;
}

// Each entry of newOrder is the old index of the field that goes to that place; a field it does
// not name leaves the list. False can also mean that the order was made but a reference would have
// pointed forwards and kept its old number.
bool ZDX_Fields_Collection::ReorderFields(const QList<int32_t>& newOrder)
{
    bool ok = true;
    QList<FieldPtr> reordered;
    const QString proc = QStringLiteral("ReorderFields");
    // Nothing is moved unless the new order could be made whole.
    if (!Trap(kZDXFieldsCollectionModule, proc, [&] {
            // The fields are looked up by old index before any index is changed; once setIndex has
            // run, item_index could return the wrong field.
            QList<FieldPtr> byOldIndex;
            for (int32_t i = 0; i < newOrder.size(); ++i)
                byOldIndex.push_back(item_index(newOrder[i]));
            for (int32_t i = 0; i < newOrder.size(); ++i) {
                const FieldPtr& field = byOldIndex[i];
                if (!field) continue;
                // A reference keeps pointing backwards or keeps its number.
                auto remap = [&](int32_t number, auto set) {
                    if (number <= 0) return;
                    // A referenced field that is not in the new order gives -1, so the p + 1
                    // written below becomes 0 and the reference is removed.
                    const int32_t p = static_cast<int32_t>(newOrder.indexOf(number - 1));
                    if (i < p)
                        ok = false;
                    else
                        (field.get()->*set)(p + 1, 0);
                };
                remap(field->IgnoreBasedOnField(), &ZDX_Field_Class::setIgnoreBasedOnField);
                remap(field->PreviousValueField(), &ZDX_Field_Class::setPreviousValueField);
                field->setIndex(i);
                reordered.push_back(field);
            }
        }))
        return false;
    const QList<FieldPtr> before = m_fields;
    if (!Trap(kZDXFieldsCollectionModule, proc, [&] {
            // Walks a copy of the list, because takeOut removes from m_fields itself.
            for (const FieldPtr& field : QList<FieldPtr>(m_fields))
                takeOut(field);
            for (const FieldPtr& field : reordered)
                add(field, false);
        })) {
        // The list as it was, so no field is lost.
        m_fields = before;
        // takeOut cleared the parents of the fields it removed, so putting the old list back also
        // means setting them again.
        for (const FieldPtr& field : m_fields)
            PrepareField(*field);
        return false;
    }
    return Trap(kZDXFieldsCollectionModule, proc,
                [&] {
                    // Old number -> new number, 0 staying 0.
                    NumberMap map{0};
                    const QList<int32_t> newPlace = Array_Code::InvertIndexArray(newOrder);
                    // Index 0 of the map stands for no field, and old index n has number n + 1.
                    // The order 1, 2, 0 gives the map 0, 3, 1, 2. The fields' own references were
                    // set above, so the map serves the texts and the OMR groups.
                    for (int32_t old = 0; old < newPlace.size(); ++old)
                        map.push_back(newOrder.contains(old) ? newPlace[old] + 1 : 0);
                    RenumberFieldTokens(map);
                    if (m_parent) m_parent->OMRGroups().RemapFields(map);
                }) &&
           ok;
}

// Changes the list order alone: the fields keep their indexes and references, unlike in
// ReorderFields. An unknown or repeated key gives false before anything has changed, and fields
// not named are dropped.
bool ZDX_Fields_Collection::Reorder(const QStringList& keys)
{
    QList<FieldPtr> reordered;
    for (const QString& key : keys) {
        const FieldPtr field = Item(key);
        if (!field || reordered.contains(field)) return false;
        reordered.push_back(field);
    }
    for (const FieldPtr& field : m_fields)
        if (!reordered.contains(field) && field->Parent() == this) field->setParent(nullptr);
    m_fields = reordered;
    return true;
}

// Adds a hidden field for the ID directly behind the given one. An offset other than 0 means the
// field already belongs to a pair, so a second call adds nothing. Raises if the insertion fails,
// so the caller must be ready for that.
void ZDX_Fields_Collection::CreatePartnerIfNeeded(int32_t index)
{
    const FieldPtr field = item_index(index);
    if (!field || field->PartnerOffset() != 0 || !m_parent) return;
    if (m_parent->EDRMSIntegrationType().compare(QStringLiteral("MERIDIO"), Qt::CaseInsensitive) != 0) return;
    if (field->MeridioBrowseType() == 0) return;
    const QString name = field->Name() + QStringLiteral(" ID");
    if (!Insert(index + 1))
        Err::raise(Err::RefusedOperation, kZDXFieldsCollectionModule,
                   QStringLiteral("The field for the ID of ") + field->Name() +
                       QStringLiteral(" could not be added"));
    const FieldPtr partner = item_index(index + 1);
    if (!partner) return;
    partner->setName(name);
    partner->setHideFieldFromOperator(true);
    // The two offsets must mirror each other: Delete and moveBlock go from the partner back to its
    // field only when they match. They are set after Insert, which has already moved the later
    // fields.
    partner->setPartnerOffset(-1);
    field->setPartnerOffset(1);
}

void ZDX_Fields_Collection::ClearValues()
{
    for (const FieldPtr& field : m_fields)
        field->ClearValue();
}
