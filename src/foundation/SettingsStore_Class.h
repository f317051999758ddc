#pragma once
// The typed face of one settings file: typed reads with a default and a create flag,
// saves, and save-changed writes that drop keys equal to their defaults. It can fall
// back to the registry for keys the file lacks, run in a defaults-only mode, and keeps
// passwords scrambled.

#include "foundation/FastINI_Class.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <cstdint>

class SettingsStore_Class
{
public:
    SettingsStore_Class() = default;
    SettingsStore_Class(const SettingsStore_Class&) = delete;
    SettingsStore_Class& operator=(const SettingsStore_Class&) = delete;

    FastINI_Class& INIFile() { return m_ini; }
    const QString& FileName() const { return m_fileName; }
    void setFileName(const QString& path);

    [[nodiscard]] bool UseRegistry() const { return m_useRegistry; }
    void setUseRegistry(bool on) { m_useRegistry = on; }
    [[nodiscard]] bool UseMachineSettings() const { return m_useMachineSettings; }
    void setUseMachineSettings(bool on) { m_useMachineSettings = on; }
    void setUseUserSettings(bool on) { m_useMachineSettings = !on; }
    [[nodiscard]] bool DefaultOnlyMode() const { return m_defaultOnlyMode; }
    void setDefaultOnlyMode(bool on) { m_defaultOnlyMode = on; }

    QString StringSetting(const QString& section, const QString& key, const QString& def, bool quoted,
                          bool create);
    int32_t LongSetting(const QString& section, const QString& key, int32_t def, bool create);
    double DoubleSetting(const QString& section, const QString& key, double def, bool create);
    [[nodiscard]] bool BooleanSetting(const QString& section, const QString& key, bool def, bool create);
    QDateTime DateSetting(const QString& section, const QString& key, const QDateTime& def, bool create);
    QString EncryptedSetting(const QString& section, const QString& key, const QString& def, bool create);

    // What a read would give, with nothing written: the file's value, else (with the
    // registry fallback on) the registry's, else the default. For reads that must leave
    // the file as it is, such as saved window positions.
    QString PeekSetting(const QString& section, const QString& key, const QString& def);
    int32_t PeekLongSetting(const QString& section, const QString& key, int32_t def);

    void SaveStringSetting(const QString& section, const QString& key, bool quoted, const QString& value);
    void SaveLongSetting(const QString& section, const QString& key, int32_t value);
    void SaveDoubleSetting(const QString& section, const QString& key, double value);
    void SaveBooleanSetting(const QString& section, const QString& key, bool value);
    void SaveDateSetting(const QString& section, const QString& key, const QDateTime& value);
    // Refuses (AppError -100001) a password the scrambler cannot hold.
    void SaveEncryptedSetting(const QString& section, const QString& key, const QString& value);

    void SaveChangedStringSetting(const QString& section, const QString& key, const QString& def, bool quoted,
                                  const QString& value);
    void SaveChangedLongSetting(const QString& section, const QString& key, int32_t def, int32_t value);
    void SaveChangedDoubleSetting(const QString& section, const QString& key, double def, double value);
    void SaveChangedBooleanSetting(const QString& section, const QString& key, bool def, bool value);
    void SaveChangedDateSetting(const QString& section, const QString& key, const QDateTime& def,
                                const QDateTime& value);
    void SaveChangedEncryptedSetting(const QString& section, const QString& key, const QString& def,
                                     const QString& value);

    [[nodiscard]] bool SettingExists(const QString& section, const QString& key);
    void DeleteSection(const QString& section);
    QString GetRegistrySetting(const QString& section, const QString& key, const QString& def);

    // The texts values are stored as.
    static QString LongText(int32_t v) { return QString::number(v); }
    static QString DoubleText(double v);
    static QString DateText(const QDateTime& v);
    static QString Quoted(const QString& v) { return u'"' + v + u'"'; }

private:
    static QString registrySection(const QString& section);
    // The registry's text values of a section, read once for a load or save pass (the
    // store's file in bulk mode) and used for at most kRegistryCopyMs, or until this
    // process writes the registry.
    const QHash<QString, QString>& registryCopy(const QString& section);
    QString scrambledOrRefuse(const QString& key, const QString& value) const;

    FastINI_Class m_ini;
    QString m_fileName;
    bool m_useRegistry = false;
    bool m_useMachineSettings = true;
    bool m_defaultOnlyMode = false;
    struct RegistryCopy
    {
        QHash<QString, QString> values;
        QElapsedTimer age;
        quint64 writeCount = 0;
    };
    // By section, then by whether it is the machine's or the user's.
    QHash<QString, RegistryCopy> m_registryCopies[2];
};
