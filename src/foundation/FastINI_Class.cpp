/*
 * Serves reads and saves of one INI file from a map of sections whose names match in any letter
 * case. Load lists the section names and makes an object for each, which reads its own entries
 * when first used. A save changes the cached section and then writes the key to the file, unless
 * bulk saving is on; the changes then stay in memory until SaveSection writes the section whole.
 * Batches form a stack beside the cache and are tied to the path they were begun with, so the
 * destructor and setFilePath end them before anything else.
 */
#include "foundation/FastINI_Class.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/ini/ProfileFile.h"
#include "platform/system/FileSystem.h"

#include <QSet>

namespace {
const QString kFastINIClassModule = QStringLiteral("FastINI_Class");
const QString kFastIniSource = QStringLiteral("Velmora.FastINI_Class");
} // namespace

FastINI_Class::FastINI_Class() = default;

FastINI_Class::~FastINI_Class()
{
    // EndBatch takes a batch off the stack even when its write fails, so this loop ends after one
    // pass per open batch.
    while (!m_batches.empty())
        if (!EndBatch())
            Debug_Code::LogError(
                kFastINIClassModule, QStringLiteral("Terminate"),
                QStringLiteral("Settings held back for %1 were not written").arg(m_filePath));
    dropCache();
}

// Destroys the section objects, so pointers handed out earlier by INISection or sectionFor dangle
// after this call.
void FastINI_Class::dropCache()
{
    m_sections.clear();
    m_sectionNames.clear();
}

void FastINI_Class::setFilePath(const QString& path)
{
    // Must run while m_filePath still holds the old path: the open batches belong to that file,
    // and the message names it.
    while (!m_batches.empty())
        if (!EndBatch())
            Debug_Code::LogError(
                kFastINIClassModule, QStringLiteral("FilePath"),
                QStringLiteral("Settings held back for %1 were not written").arg(m_filePath));
    m_filePath = path;
    // Load keeps sections that are already in the map, so the old file's sections have to go first
    // or they would answer for the new file.
    dropCache();
    if (FileSystem::FileExists(path)) DropResult(Load(), "Load fails only when memory runs out, and logs it");
}

bool FastINI_Class::Load()
{
    return Trap(kFastINIClassModule, QStringLiteral("Load"), [&] {
        Debug_Code::LogMessage(QStringLiteral("Starting load ") + m_filePath, Debug_Code::Info);
        // An empty list is what makes SectionNames read the file again; without this the loop
        // below would walk the old names.
        m_sectionNames.clear();
        for (const QString& name : SectionNames())
            if (!Contains(name))
                m_sections.emplace(NoCaseKey{name}, std::make_unique<INISection_Class>(name, m_filePath));
        // Lines that could not be read (damage, or past the longest line) are left out.
        for (const QString& damage : ProfileFile::Damage(m_filePath))
            Debug_Code::LogMessage(QStringLiteral("Left out of ") + m_filePath + QStringLiteral(", ") +
                                       damage,
                                   Debug_Code::SevereWarning);
        Debug_Code::LogMessage(QStringLiteral("Finishing load ") + m_filePath, Debug_Code::Info);
    });
}

const QStringList& FastINI_Class::SectionNames()
{
    // Emptiness doubles as the "not read yet" mark, so a file without sections is read again on
    // every call.
    if (m_sectionNames.isEmpty() && !m_filePath.isEmpty()) {
        QSet<QString> seen;
        // Names are compared in lower case and the first spelling wins: [Main] followed by [MAIN]
        // gives the single entry "Main".
        for (const QString& name : ProfileFile::SectionNames(m_filePath))
            if (!seen.contains(name.toLower())) {
                seen.insert(name.toLower());
                m_sectionNames.push_back(name);
            }
    }
    return m_sectionNames;
}

bool FastINI_Class::Contains(const QString& section) const
{
    return m_sections.count(NoCaseKey{section}) > 0;
}

// The cache keeps ownership of the returned object. It is null for an unknown section and stays
// valid until DeleteSection, a new path or the end of the cache.
INISection_Class* FastINI_Class::INISection(const QString& section) const
{
    const auto it = m_sections.find(NoCaseKey{section});
    return it == m_sections.end() ? nullptr : it->second.get();
}

// Accepts only a section that is not cached yet and returns null for a duplicate; sectionFor looks
// first and so avoids that error. The new section exists in memory only, until a save writes it.
INISection_Class* FastINI_Class::addSection(const QString& section)
{
    if (Contains(section)) {
        Debug_Code::LogMessage(QStringLiteral("Failed to add section [") + section +
                                   QStringLiteral("], most likely duplicate or corrupt settings file."),
                               Debug_Code::Error);
        return nullptr;
    }
    auto* created =
        m_sections.emplace(NoCaseKey{section}, std::make_unique<INISection_Class>(section, m_filePath))
            .first->second.get();
    // The name can already be listed, because SectionNames fills the list without making section
    // objects.
    if (!m_sectionNames.contains(section, Qt::CaseInsensitive)) m_sectionNames.push_back(section);
    return created;
}

INISection_Class* FastINI_Class::sectionFor(const QString& section)
{
    if (INISection_Class* s = INISection(section)) return s;
    return addSection(section);
}

// With create on, a missing section or key is added to the cache with the default as its value,
// but nothing is written to the file here. With create off, a miss leaves the cached settings as
// they were. A standard exception during the lookup also yields the default.
QString FastINI_Class::GetSetting(const QString& section, const QString& key, const QString& def, bool create)
{
    try {
        INISection_Class* s = create ? sectionFor(section) : INISection(section);
        if (!s) return def;
        return s->StringSetting(key, def, create);
    } catch (const std::exception&) {
        return def;
    }
}

int32_t FastINI_Class::GetLongSetting(const QString& section, const QString& key, int32_t def, bool create)
{
    // The default travels as text and is parsed like a stored value; stored text that does not
    // parse as a whole number gives def as well.
    const QString text = GetSetting(section, key, QString::number(def), create);
    int32_t v = 0;
    return Common_Functions::StoredWholeNumberValue(text, &v) ? v : def;
}

// Only the first character counts, in either case: "yes", "True" and "10" are true, while "on", "
// 1" with its leading blank and empty text are false.
bool FastINI_Class::TextIsTrue(const QString& text)
{
    if (text.isEmpty()) return false;
    const QChar c = text[0].toUpper();
    return c == u'T' || c == u'Y' || c == u'1';
}

bool FastINI_Class::GetBooleanSetting(const QString& section, const QString& key, bool def, bool create)
{
    return TextIsTrue(GetSetting(section, key, BooleanText(def), create));
}

bool FastINI_Class::SettingExists(const QString& section, const QString& key)
{
    // Create must be off here, or the probe itself would store the sentinel as the key's value.
    return GetSetting(section, key, MissingKeySentinel, false) != MissingKeySentinel;
}

void FastINI_Class::writeKey(const QString& section, const QString& key, const QString& value)
{
    QString why;
    if (!ProfileFile::WriteString(m_filePath, section, key, value, &why)) {
        Debug_Code::LogMessage(why, Debug_Code::Warning);
        Err::raise(SettingsFileError::SaveSetting, kFastIniSource, QStringLiteral("Failed to save setting to file"));
    }
}

void FastINI_Class::SaveSetting(const QString& section, const QString& key, const QString& value)
{
    // The cache changes before the file, so when writeKey raises, later reads still return the new
    // value although the file lacks it.
    CacheSetting(section, key, value);
    if (!m_bulkSave) writeKey(section, key, value);
}

void FastINI_Class::SaveLongSetting(const QString& section, const QString& key, int32_t value)
{
    SaveSetting(section, key, QString::number(value));
}

void FastINI_Class::SaveBooleanSetting(const QString& section, const QString& key, bool value)
{
    SaveSetting(section, key, BooleanText(value));
}

// Stores only what differs from the default, comparing the exact texts. Value "5" with default "5"
// removes the key from cache and file; "6" is written to both. Under bulk saving just the cache
// changes, and the key's absence reaches the file when SaveSection writes the section whole.
void FastINI_Class::SaveChangedSetting(const QString& section, const QString& key, const QString& value,
                                       const QString& def)
{
    CacheOrRemoveSetting(section, key, value, def);
    if (m_bulkSave) return;
    QString why;
    if (value != def) {
        writeKey(section, key, value);
    } else if (!ProfileFile::DeleteKey(m_filePath, section, key, &why)) {
        // A value back at its default leaves the file too, so the old value cannot return.
        Debug_Code::LogMessage(why, Debug_Code::Warning);
        Err::raise(SettingsFileError::SaveSetting, kFastIniSource, QStringLiteral("Failed to save setting to file"));
    }
}

void FastINI_Class::SaveChangedLongSetting(const QString& section, const QString& key, int32_t value,
                                           int32_t def)
{
    SaveChangedSetting(section, key, QString::number(value), QString::number(def));
}

void FastINI_Class::SaveChangedBooleanSetting(const QString& section, const QString& key, bool value,
                                              bool def)
{
    SaveChangedSetting(section, key, BooleanText(value), BooleanText(def));
}

void FastINI_Class::CacheSetting(const QString& section, const QString& key, const QString& value)
{
    // An edit of the cache in memory; the file is written by the save that follows.
    TrapAndGoOn(kFastINIClassModule, QStringLiteral("CacheSetting"), [&] {
        if (INISection_Class* s = sectionFor(section)) s->SaveStringSetting(key, value);
    });
}

void FastINI_Class::RemoveSetting(const QString& section, const QString& key)
{
    // An edit of the cache in memory (an older key name taken out); the file is written by
    // the save that follows.
    TrapAndGoOn(kFastINIClassModule, QStringLiteral("RemoveSetting"), [&] {
        if (INISection_Class* s = sectionFor(section)) s->RemoveSetting(key);
    });
}

void FastINI_Class::CacheOrRemoveSetting(const QString& section, const QString& key, const QString& value,
                                         const QString& def)
{
    if (value != def)
        CacheSetting(section, key, value);
    else
        RemoveSetting(section, key);
}

// Ignores the bulk flag, since this is how changes collected under it reach the file. An unchanged
// section returns without touching the file.
void FastINI_Class::SaveSection(const QString& section)
{
    INISection_Class* s = sectionFor(section);
    if (!s || !s->HasChanged()) return;
    QString why;
    if (!ProfileFile::WriteSection(m_filePath, s->name(), s->SectionString(), &why)) {
        Debug_Code::LogMessage(why, Debug_Code::Warning);
        Debug_Code::LogError(kFastINIClassModule, kFastIniSource, QStringLiteral("Failed to save setting section to file"));
        Err::raise(SettingsFileError::SaveSection, kFastIniSource,
                   QStringLiteral("Failed to save setting section to file"));
    }
}

void FastINI_Class::DeleteSection(const QString& section)
{
    QString why;
    // The file goes first: a failure raises before the cache is touched, so the section stays
    // readable in memory.
    if (!ProfileFile::DeleteSection(m_filePath, section, &why)) {
        Debug_Code::LogMessage(why, Debug_Code::Warning);
        Err::raise(SettingsFileError::DeleteSection, kFastIniSource + QStringLiteral(".DeleteSection"),
                   QStringLiteral("Failed to delete section from file"));
    }
    m_sections.erase(NoCaseKey{section});
    m_sectionNames.removeIf([&](const QString& n) { return n.compare(section, Qt::CaseInsensitive) == 0; });
}

QList<INIEntry> FastINI_Class::Section(const QString& section) const
{
    // A temporary section object reads the file afresh, so cached edits that were not written do
    // not show. The entries are copied out because they die with it.
    INISection_Class reader(section, m_filePath);
    QList<INIEntry> out;
    for (const INIEntry& e : reader.SettingsCollection())
        out.push_back(e);
    return out;
}

void FastINI_Class::BeginBatch()
{
    m_batches.push_back(std::make_unique<ProfileFile::Batch>(m_filePath));
}

bool FastINI_Class::EndBatch()
{
    if (m_batches.empty()) return true;
    QString why;
    // The innermost batch ends first. It is popped whatever the result, so a failed commit is not
    // retried, and ending with no batch open counts as success.
    const bool ok = m_batches.back()->commit(&why);
    m_batches.pop_back();
    if (!ok) Debug_Code::LogMessage(why, Debug_Code::Warning);
    return ok;
}
