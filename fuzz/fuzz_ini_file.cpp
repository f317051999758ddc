// libFuzzer target for the INI reader and writer: the input is a settings file.
// Every section and key it holds must read back, and a key written into it must read
// back as written while the rest of the file stays readable; a damaged input is kept
// whole beside the file before the write.

#include "FuzzScratch.h"
#include "foundation/FastINI_Class.h"
#include "platform/ini/ProfileFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {
QString scratchFile()
{
    static const QString path = QStringLiteral("/dev/shm/velmora-fuzz-ini-%1.cfg").arg(::getpid());
    // With the lock file the writer keeps beside it.
    static const FuzzScratch::RemovedAtExit cleanup(
        {path, QStringLiteral("/dev/shm/.velmora-fuzz-ini-%1.cfg.lock").arg(::getpid())});
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratchFile();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    ProfileFile::DropCache();

    FastINI_Class ini;
    ini.setFilePath(path);
    const QStringList sections = ini.SectionNames();
    for (const QString& section : sections) {
        for (const QString& line : ProfileFile::ReadSection(path, section)) {
            const QString key = line.left(line.indexOf(u'=')).trimmed();
            if (key.isEmpty()) continue;
            if (!ini.SettingExists(section, key))
                __builtin_trap(); // every key of a listed section is readable through the cache
            (void)ProfileFile::ReadString(path, section, key, QString());
        }
    }

    const bool damaged = !ProfileFile::Damage(path).isEmpty();
    const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.front();
    if (ProfileFile::WriteString(path, section, QStringLiteral("FuzzKey"), QStringLiteral("value=1"))) {
        QString copy;
        if (damaged) {
            // A damaged input is kept, as it was, before it is written over.
            if (!ProfileFile::KeepDamagedCopy(path, &copy) || copy.isEmpty()) __builtin_trap();
            QFile kept(copy);
            if (!kept.open(QIODevice::ReadOnly) ||
                kept.readAll() !=
                    QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))
                __builtin_trap();
        }
        ProfileFile::DropCache();
        if (ProfileFile::ReadString(path, section, QStringLiteral("fuzzkey"), QString()) !=
            QStringLiteral("value=1"))
            __builtin_trap(); // a written key reads back as written
        if (ProfileFile::SectionNames(path).size() < sections.size())
            __builtin_trap(); // a write never loses a section
    }
    QFile::remove(path + QStringLiteral(".damaged"));
    return 0;
}
