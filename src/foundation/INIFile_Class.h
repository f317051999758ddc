#pragma once
// A small uncached reader and writer for outside INI files: every call goes to the file.

#include <QString>
#include <cstdint>

class INIFile_Class
{
public:
    // Values longer than this are cut to the characters that fit the read buffer.
    static constexpr int ReadBufferLength = 1024;

    const QString& FilePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }

    QString GetSetting(const QString& section, const QString& key, const QString& def) const;
    [[nodiscard]] bool SettingExists(const QString& section, const QString& key) const;
    int32_t GetLongSetting(const QString& section, const QString& key, int32_t def) const;
    [[nodiscard]] bool GetBooleanSetting(const QString& section, const QString& key, bool def) const;

    // Write at once; raise AppError -2147221403 when the file cannot be written.
    void SaveSetting(const QString& section, const QString& key, const QString& value);
    void SaveLongSetting(const QString& section, const QString& key, int32_t value);
    void SaveBooleanSetting(const QString& section, const QString& key, bool value);
    // Raises AppError -2147221402 when the file cannot be written.
    void DeleteSection(const QString& section);

private:
    QString m_filePath;
};
