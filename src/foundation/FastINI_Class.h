#pragma once
// The in-memory cache of one INI file. Section names are read once, each section's
// entries on first use; single keys are written at once unless BulkSave is on, whole
// sections with SaveSection.

#include "foundation/INISection_Class.h"
#include "foundation/NoCaseKey.h"
#include "foundation/Trap.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ProfileFile {
class Batch;
}

// The default passed to a read to learn whether a key exists.
inline const QString MissingKeySentinel = QStringLiteral("!_KEY_1_not_THeRe_7)");

namespace SettingsFileError {
// The object-error base plus 101, 102 and 105.
constexpr int32_t SaveSetting = -2147221403;
constexpr int32_t DeleteSection = -2147221402;
constexpr int32_t SaveSection = -2147221399;
// A refused assignment or an unsupported operation.
constexpr int32_t Refused = -100001;
} // namespace SettingsFileError

class FastINI_Class
{
public:
    FastINI_Class();
    ~FastINI_Class();
    FastINI_Class(const FastINI_Class&) = delete;
    FastINI_Class& operator=(const FastINI_Class&) = delete;

    const QString& FilePath() const { return m_filePath; }
    // Drops the whole cache and loads the section names of the new file when it exists.
    void setFilePath(const QString& path);

    [[nodiscard]] bool Load();
    const QStringList& SectionNames();
    [[nodiscard]] bool Contains(const QString& section) const;
    INISection_Class* INISection(const QString& section) const;

    QString GetSetting(const QString& section, const QString& key, const QString& def, bool create);
    int32_t GetLongSetting(const QString& section, const QString& key, int32_t def, bool create);
    [[nodiscard]] bool GetBooleanSetting(const QString& section, const QString& key, bool def, bool create);
    [[nodiscard]] bool SettingExists(const QString& section, const QString& key);

    // Raise AppError SettingsFileError::SaveSetting when the file cannot be written.
    void SaveSetting(const QString& section, const QString& key, const QString& value);
    void SaveLongSetting(const QString& section, const QString& key, int32_t value);
    void SaveBooleanSetting(const QString& section, const QString& key, bool value);
    void SaveChangedSetting(const QString& section, const QString& key, const QString& value,
                            const QString& def);
    void SaveChangedLongSetting(const QString& section, const QString& key, int32_t value, int32_t def);
    void SaveChangedBooleanSetting(const QString& section, const QString& key, bool value, bool def);

    void RemoveSetting(const QString& section, const QString& key);
    void CacheSetting(const QString& section, const QString& key, const QString& value);
    void CacheOrRemoveSetting(const QString& section, const QString& key, const QString& value,
                              const QString& def);

    // Writes a changed section whole; raises SettingsFileError::SaveSection on failure.
    void SaveSection(const QString& section);
    // Removes the section from the file and the cache; raises SettingsFileError::DeleteSection.
    void DeleteSection(const QString& section);

    // The file's values of a section, read from the file past the cache.
    QList<INIEntry> Section(const QString& section) const;

    [[nodiscard]] bool BulkSave() const { return m_bulkSave; }
    void setBulkSave(bool on) { m_bulkSave = on; }

    // Holds the file writes of many sections back until the outermost batch ends, so
    // saving many items writes the file once.
    void BeginBatch();
    [[nodiscard]] bool EndBatch();
    // Batches begun and not yet ended.
    int OpenBatches() const { return static_cast<int>(m_batches.size()); }

    static QString BooleanText(bool value)
    {
        return value ? QStringLiteral("True") : QStringLiteral("False");
    }
    [[nodiscard]] static bool TextIsTrue(const QString& text);

private:
    void dropCache();
    INISection_Class* addSection(const QString& section);
    INISection_Class* sectionFor(const QString& section);
    void writeKey(const QString& section, const QString& key, const QString& value);

    QString m_filePath;
    bool m_bulkSave = false;
    std::unordered_map<NoCaseKey, std::unique_ptr<INISection_Class>, NoCaseHash>
        m_sections; // any letter case
    QStringList m_sectionNames;
    std::vector<std::unique_ptr<ProfileFile::Batch>> m_batches;
};

// Switches a cache's bulk saving for one scope and puts back the value it found, on
// every way out of the scope; scopes nest.
class BulkSaveScope
{
public:
    explicit BulkSaveScope(FastINI_Class& ini, bool on = true) : m_ini(ini), m_previous(ini.BulkSave())
    {
        m_ini.setBulkSave(on);
    }
    ~BulkSaveScope() { m_ini.setBulkSave(m_previous); }
    BulkSaveScope(const BulkSaveScope&) = delete;
    BulkSaveScope& operator=(const BulkSaveScope&) = delete;

private:
    FastINI_Class& m_ini;
    const bool m_previous;
};

// One file batch of a cache for one scope: the batch ends at commit() or, at the latest,
// when the scope is left (also by an exception).
class FileBatchScope
{
public:
    explicit FileBatchScope(FastINI_Class& ini) : m_ini(ini) { m_ini.BeginBatch(); }
    // A scope left without commit() (an error on its way out, or an owner that wants no
    // result) still writes its batch; EndBatch logs a write that failed.
    ~FileBatchScope()
    {
        if (m_open) DropResult(m_ini.EndBatch(), "no one asked commit(); EndBatch logged a failed write");
    }
    FileBatchScope(const FileBatchScope&) = delete;
    FileBatchScope& operator=(const FileBatchScope&) = delete;
    // Ends the batch now; false when the file could not be written.
    [[nodiscard]] bool commit()
    {
        if (!m_open) return true;
        m_open = false;
        return m_ini.EndBatch();
    }

private:
    FastINI_Class& m_ini;
    bool m_open = true;
};
