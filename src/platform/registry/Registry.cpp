#include "platform/registry/Registry.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace Registry {
namespace {
const QString kString = QStringLiteral("sz:");
const QString kDWord = QStringLiteral("dword:");

QString group(Root root, const QString& keyPath)
{
    QString path = keyPath;
    path.replace(u'\\', u'/');
    while (path.endsWith(u'/'))
        path.chop(1);
    return (root == Root::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE/")
                                       : QStringLiteral("HKEY_CURRENT_USER/")) +
           path;
}

std::unique_ptr<QSettings>& held()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QSettings& store()
{
    std::unique_ptr<QSettings>& settings = held();
    const QString path = storePath();
    if (!settings || settings->fileName() != path)
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    return *settings;
}

// Most machines have no file of older values at all, and a first start reads hundreds
// of keys per job through the fallback: the absence of the file is remembered, so a
// read of a missing file costs no look at the disk. It is looked for again when this
// process writes a value, when the store moves to another path, and at most once a
// second otherwise (so a file another process makes is seen).
struct Absence
{
    QString path;
    bool absent = false;
    QElapsedTimer since;
};

Absence& absence()
{
    static Absence a;
    return a;
}

constexpr qint64 kAbsenceRecheckMs = 1000;

// True when the store's file is known to be missing, or found missing now.
[[nodiscard]] bool storeMissing()
{
    Absence& a = absence();
    const QString path = storePath();
    if (a.absent && a.path == path && a.since.isValid() && a.since.elapsed() < kAbsenceRecheckMs) return true;
    a.path = path;
    a.absent = !QFileInfo::exists(path);
    a.since.start();
    return a.absent;
}

quint64& writes()
{
    static quint64 count = 0;
    return count;
}

void storeWritten()
{
    absence().absent = false;
    ++writes();
}

QString appGroup(const QString& appName, const QString& section)
{
    return QStringLiteral("Software/VB and VBA Program Settings/") + appName + u'/' + section;
}

// Writes the changes to the file; false with the reason in *error when that failed.
[[nodiscard]] bool synced(QSettings& s, QString* error)
{
    s.sync();
    storeWritten();
    const QSettings::Status status = s.status();
    if (status == QSettings::NoError) return true;
    if (error)
        *error = status == QSettings::FormatError
                     ? QStringLiteral("The registry file is damaged: ") + s.fileName()
                     : QStringLiteral("Cannot write the registry file ") + s.fileName();
    // A QSettings keeps its first error for good: the failed change is dropped with it,
    // so later writes are judged on their own.
    held().reset();
    return false;
}
} // namespace

QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pellinor/registry.ini");
}

Value read(Root root, const QString& keyPath, const QString& name)
{
    if (storeMissing()) return Value();
    QSettings& s = store();
    s.sync();
    const QVariant raw = s.value(group(root, keyPath) + u'/' + name);
    Value v;
    if (!raw.isValid()) return v;
    const QString text = raw.toString();
    if (text.startsWith(kDWord)) {
        bool ok = false;
        const uint32_t n = text.mid(kDWord.size()).toUInt(&ok, 16);
        if (ok) {
            v.type = Type::DWord;
            v.dword = n;
        }
        return v;
    }
    v.type = Type::String;
    v.text = text.startsWith(kString) ? text.mid(kString.size()) : text;
    return v;
}

QHash<QString, QString> readStrings(Root root, const QString& keyPath)
{
    QHash<QString, QString> values;
    if (storeMissing()) return values;
    QSettings& s = store();
    s.sync();
    s.beginGroup(group(root, keyPath));
    for (const QString& name : s.childKeys()) {
        const QVariant raw = s.value(name);
        if (!raw.isValid()) continue;
        const QString text = raw.toString();
        if (text.startsWith(kDWord)) continue;
        values.insert(name, text.startsWith(kString) ? text.mid(kString.size()) : text);
    }
    s.endGroup();
    return values;
}

QHash<QString, QString> appSettings(const QString& appName, const QString& section)
{
    return readStrings(Root::CurrentUser, appGroup(appName, section));
}

quint64 writeCount()
{
    return writes();
}

bool writeString(Root root, const QString& keyPath, const QString& name, const QString& text, QString* error)
{
    QSettings& s = store();
    s.setValue(group(root, keyPath) + u'/' + name, kString + text);
    return synced(s, error);
}

bool writeDWord(Root root, const QString& keyPath, const QString& name, uint32_t value, QString* error)
{
    QSettings& s = store();
    s.setValue(group(root, keyPath) + u'/' + name,
               kDWord + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')));
    return synced(s, error);
}

bool keyExists(Root root, const QString& keyPath)
{
    if (storeMissing()) return false;
    QSettings& s = store();
    s.sync();
    s.beginGroup(group(root, keyPath));
    const bool exists = !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
    s.endGroup();
    return exists;
}

bool deleteSubKey(Root root, const QString& keyPath, const QString& subKey, QString* error)
{
    if (subKey.isEmpty()) {
        if (error) *error = QStringLiteral("No subkey named under ") + keyPath;
        return false;
    }
    QSettings& s = store();
    s.remove(group(root, keyPath) + u'/' + subKey);
    return synced(s, error);
}

QString appSetting(const QString& appName, const QString& section, const QString& key, const QString& def)
{
    const Value v = read(Root::CurrentUser, appGroup(appName, section), key);
    return v.type == Type::String ? v.text : def;
}

bool saveAppSetting(const QString& appName, const QString& section, const QString& key, const QString& value,
                    QString* error)
{
    return writeString(Root::CurrentUser, appGroup(appName, section), key, value, error);
}
} // namespace Registry
