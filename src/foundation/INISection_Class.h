#pragma once
// One cached section of an INI file: its key/value entries in order, read from the
// file on first use.

#include "foundation/NoCaseKey.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <list>

struct INIEntry
{
    QString key;
    QString value;
};

class INISection_Class
{
public:
    INISection_Class(const QString& name, const QString& filePath) : m_name(name), m_filePath(filePath) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& FilePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }
    [[nodiscard]] bool HasChanged() const { return m_changed; }
    [[nodiscard]] bool isLoaded() const { return m_loaded; }

    // The entries in their order (loads the section first).
    const std::list<INIEntry>& SettingsCollection();

    // The cached value; with create a missing key is stored with the default.
    QString StringSetting(const QString& key, const QString& def, bool create);
    [[nodiscard]] bool HasSetting(const QString& key);
    // Sets the entry: an existing one is removed and the new one goes to the end.
    void SaveStringSetting(const QString& key, const QString& value);
    void RemoveSetting(const QString& key);

    // Fills the entries from "key=value" lines. A key that occurs again is skipped
    // (the first occurrence wins) and reported in the result's list. Always true: lines
    // that are not "key=value" are skipped, nothing else can go wrong.
    bool Load(const QString& sectionName, const QStringList& lines, QStringList* repeatedKeys = nullptr);
    // The section's lines as they stand in the file.
    QStringList GetSection(const QString& sectionName) const;
    // The entries as "key=value" lines for a whole-section write.
    QStringList SectionString();

private:
    void ensureLoaded();
    void setEntry(const QString& key, const QString& value);

    QString m_name;
    QString m_filePath;
    bool m_loaded = false;
    bool m_changed = false;
    std::list<INIEntry> m_entries;
    QHash<NoCaseKey, std::list<INIEntry>::iterator> m_index; // any letter case
};
