// libFuzzer target for the archive store's files: store.xml and Volume_Disk_Usage.cfg come
// from the archive folder, which anyone with access to it may have changed. A store.xml
// that opens must save and open again with the same number of records, twice; one that does
// not open must be left exactly as it was. A usage file is changed only when its
// first line is a whole number and the sum stays a 32-bit count.
// Input: the first byte chooses the file (even: store.xml, odd: the usage file); the rest
// is its content.

#include "FuzzScratch.h"
#include "foundation/Trap.h"
#include "upload/VelmoraArchiver_Code.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <unistd.h>

namespace {
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const QString folder = QStringLiteral("/dev/shm/velmora-fuzz-archive-%1").arg(::getpid());
    static const bool made = QDir().mkpath(folder);
    (void)made;
    static const FuzzScratch::RemovedAtExit cleanup({folder});
    const QString store = folder + QStringLiteral("/store.xml");
    const QString usage = folder + QStringLiteral("/Volume_Disk_Usage.cfg");
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    if ((data[0] & 1) == 0) {
        QFile::remove(usage);
        if (!writeFile(store, bytes)) return 0;
        VelmoraArchiver_Code::ResetArchiveStore();
        if (!VelmoraArchiver_Code::CreateVelmArchive(folder, false)) {
            if (VelmoraArchiver_Code::ArchiveRecordCount() != -1) __builtin_trap();
            DropResult(VelmoraArchiver_Code::SaveArchiveStore(folder),
                       "a store that was refused may refuse the save too; its bytes are checked next");
            if (readFile(store) != bytes) __builtin_trap(); // never saved over
            return 0;
        }
        const int32_t records = VelmoraArchiver_Code::ArchiveRecordCount();
        if (records < 0) __builtin_trap();
        if (!VelmoraArchiver_Code::SaveArchiveStore(folder)) return 0;
        for (int again = 0; again < 2; ++again) {
            if (!VelmoraArchiver_Code::CreateVelmArchive(folder, false)) __builtin_trap();
            if (VelmoraArchiver_Code::ArchiveRecordCount() != records) __builtin_trap();
            if (!VelmoraArchiver_Code::SaveArchiveStore(folder)) __builtin_trap();
        }
        VelmoraArchiver_Code::ResetArchiveStore();
        return 0;
    }

    if (!writeFile(usage, bytes)) return 0;
    qint64 value = 0;
    QString error;
    const bool parsed = VelmoraArchiver_Code::ParseVolumeUsage(bytes, &value, &error);
    if (!parsed && error.isEmpty()) __builtin_trap();
    const bool fits = parsed && value >= std::numeric_limits<int32_t>::min() &&
                      value <= std::numeric_limits<int32_t>::max() - 2;
    if (VelmoraArchiver_Code::UpdateVolumeUsage(folder, 1, 1) != fits) __builtin_trap();
    const QByteArray after = readFile(usage);
    if (fits ? after != QByteArray::number(value + 2) + "\r\n" : after != bytes) __builtin_trap();
    return 0;
}
