/*
 * Keeps one section's entries in a list, which holds their order, and an index from key to list
 * position, which finds them in any letter case. The accessors call ensureLoaded first, so the
 * file is read once, on first use. Edits change both structures together and set m_changed;
 * writing is left to the owner, which takes the lines from SectionString.
 */
#include "foundation/INISection_Class.h"

#include "foundation/Debug_Code.h"
#include "platform/ini/ProfileFile.h"

void INISection_Class::ensureLoaded()
{
    if (m_loaded) return;
    QStringList repeated;
    Load(m_name, GetSection(m_name), &repeated);
    for (const QString& key : repeated)
        Debug_Code::LogMessage(
            QStringLiteral(
                "The key \"%1\" occurs more than once in section [%2] of %3; the first one is used.")
                .arg(key, m_name, m_filePath),
            Debug_Code::SevereWarning);
}

const std::list<INIEntry>& INISection_Class::SettingsCollection()
{
    ensureLoaded();
    return m_entries;
}

QString INISection_Class::StringSetting(const QString& key, const QString& def, bool create)
{
    ensureLoaded();
    const auto it = m_index.constFind(NoCaseKey{key});
    if (it != m_index.cend()) return it.value()->value;
    // The default becomes a real entry and marks the section changed, so a later whole-section
    // save writes it out.
    if (create) {
        setEntry(key, def);
        m_changed = true;
    }
    return def;
}

bool INISection_Class::HasSetting(const QString& key)
{
    ensureLoaded();
    return m_index.contains(NoCaseKey{key});
}

// Replaces by removing and appending, so an updated key takes its new spelling and moves to the
// end: A=1, B=2 with A set to 3 becomes B=2, A=3. Stored positions stay valid because a std::list
// keeps iterators to its other elements.
void INISection_Class::setEntry(const QString& key, const QString& value)
{
    if (const auto it = m_index.find(NoCaseKey{key}); it != m_index.end()) {
        m_entries.erase(it.value());
        m_index.erase(it);
    }
    m_entries.push_back(INIEntry{key, value});
    m_index.insert(NoCaseKey{key}, std::prev(m_entries.end()));
}

void INISection_Class::SaveStringSetting(const QString& key, const QString& value)
{
    ensureLoaded();
    setEntry(key, value);
    m_changed = true;
}

void INISection_Class::RemoveSetting(const QString& key)
{
    // Loading first matters: a removal before the first read would otherwise be undone when the
    // entries come in from the file.
    ensureLoaded();
    if (const auto it = m_index.find(NoCaseKey{key}); it != m_index.end()) {
        m_entries.erase(it.value());
        m_index.erase(it);
    }
    m_changed = true;
}

bool INISection_Class::Load(const QString& sectionName, const QStringList& lines, QStringList* repeatedKeys)
{
    m_name = sectionName;
    m_entries.clear();
    m_index.clear();
    for (const QString& line : lines) {
        // The first "=" splits the line, so "Path = a=b" gives key "Path" and value "a=b". Lines
        // without "=" or with nothing before it are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty()) continue;
        if (m_index.contains(NoCaseKey{key})) {
            if (repeatedKeys) repeatedKeys->push_back(key);
            continue;
        }
        // Blanks around "=" are not part of the value (texts that need them are quoted).
        m_entries.push_back(INIEntry{key, line.mid(eq + 1).trimmed()});
        m_index.insert(NoCaseKey{key}, std::prev(m_entries.end()));
    }
    // Set even when no line was usable, so an empty or absent section is not read again on each
    // access.
    m_loaded = true;
    return true;
}

QStringList INISection_Class::GetSection(const QString& sectionName) const
{
    return ProfileFile::ReadSection(m_filePath, sectionName);
}

QStringList INISection_Class::SectionString()
{
    ensureLoaded();
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(m_entries.size()));
    for (const INIEntry& e : m_entries)
        lines.push_back(e.key + u'=' + e.value);
    return lines;
}
