#pragma once
// The registry the program reads older settings from: keys under two roots, each
// value a text or a 32-bit number. Kept in one INI file under the XDG config folder
// ("Pellinor/registry.ini"); nothing else of the system writes there.

#include <QHash>
#include <QString>
#include <cstdint>

namespace Registry {
enum class Root { LocalMachine, CurrentUser };
enum class Type { Missing, String, DWord };

struct Value
{
    Type type = Type::Missing;
    QString text;       // for String
    uint32_t dword = 0; // for DWord
};

// keyPath uses "\" or "/" between its parts ("Software\Pellinor\Velmora\Settings").
// The writes return false when the file could not be written, with the reason in *error
// (when given).
Value read(Root root, const QString& keyPath, const QString& name);
[[nodiscard]] bool writeString(Root root, const QString& keyPath, const QString& name, const QString& text,
                               QString* error = nullptr);
[[nodiscard]] bool writeDWord(Root root, const QString& keyPath, const QString& name, uint32_t value,
                              QString* error = nullptr);
// The text values of one key by name (other types left out), read in one pass: what
// read() gives as a String for each name.
QHash<QString, QString> readStrings(Root root, const QString& keyPath);
// The per-user application settings of one section, read in one pass: what
// appSetting() gives for each key that is there.
QHash<QString, QString> appSettings(const QString& appName, const QString& section);
// Counts the writes this process made to the registry, so a copy of values read before
// one can be told stale.
quint64 writeCount();
// True when the key holds any value or subkey (it can be opened).
[[nodiscard]] bool keyExists(Root root, const QString& keyPath);
// Removes a subkey with all its values and subkeys.
[[nodiscard]] bool deleteSubKey(Root root, const QString& keyPath, const QString& subKey,
                                QString* error = nullptr);

// The per-user application settings of an application (section, key), as older
// versions kept them; the default when missing.
QString appSetting(const QString& appName, const QString& section, const QString& key, const QString& def);
[[nodiscard]] bool saveAppSetting(const QString& appName, const QString& section, const QString& key,
                                  const QString& value, QString* error = nullptr);

// The file that holds the values.
QString storePath();
} // namespace Registry
