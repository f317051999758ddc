/*
 * Tells whether files are busy, orders them by date, and reads, stamps and converts file times.
 * The two busy tests differ in method: isFileInUse probes for locks and may then compare two
 * samples of the file, while isFileStillBeingWritten goes by the file's age and then by open
 * writers. The time functions log a failure and hand back a marker value (false, 0 or
 * FailedDate()), which callers have to check for. The one piece of shared state is the stillness
 * window, which setStillWindowForTests changes.
 */
#include "foundation/DateTime_Code.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "platform/system/FileLocks.h"
#include "platform/system/FileSystem.h"
#include "platform/system/FileTimes.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <utility>

namespace DateTime_Code {
namespace {
const QString kDateTimeCodeModule = QStringLiteral("DateTime_Code");
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr int64_t kFileTicksPerSecond = 10000000;
constexpr int kFirstFileTimeYear = 1601;
constexpr int kLastFileTimeYear = 30827;

// Besides refusing invalid dates, the upper year keeps the tick count of DateToFileTime within 64
// bits, since seconds times ten million comes close to the int64_t limit there.
[[nodiscard]] bool fileTimeYear(const QDateTime& d)
{
    return d.isValid() && d.date().year() >= kFirstFileTimeYear && d.date().year() <= kLastFileTimeYear;
}

// Plain division rounds toward zero, which would move times before 1970 forward: -1500 ms has to
// become -2 seconds, not -1.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
} // namespace

QDateTime FailedDate()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

bool isFileInUse(const QString& path)
{
    if (!FileSystem::FileExists(path)) return false;
    switch (FileLocks::probe(path)) {
    case FileLocks::Probe::Missing:
        return false;
    case FileLocks::Probe::Locked:
    case FileLocks::Probe::Denied:
        return true;
    case FileLocks::Probe::Free:
        break;
    }
    // Nobody holds a lock; a writer that does not lock shows itself by changing the file.
    const auto before = FileTimes::status(path);
    const int64_t nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    // A file older than the window is answered without the sleep. One dated in the future gives a
    // negative age and is therefore watched.
    if (before && nowNs - before->modifiedNs > std::chrono::nanoseconds(kRecentWriteWindow).count())
        return false;
    QThread::msleep(static_cast<unsigned long>(kInUseWatchInterval.count()));
    const auto after = FileTimes::status(path);
    if (!before || !after) return false; // gone meanwhile
    return before->size != after->size || before->modifiedNs != after->modifiedNs;
}

namespace {
// Applies to isFileStillBeingWritten only; isFileInUse keeps using the constant.
std::chrono::milliseconds g_stillWindow = kRecentWriteWindow;
}

bool isFileStillBeingWritten(const QString& path)
{
    const auto status = FileTimes::status(path);
    if (!status) return false; // gone
    const int64_t ageNs = QDateTime::currentMSecsSinceEpoch() * 1000000 - status->modifiedNs;
    // A time ahead of this computer's clock (a file server's clock, a copy that kept its
    // time) says nothing of a writer: only an open writer holds such a file back.
    if (ageNs >= 0 && ageNs < std::chrono::nanoseconds(g_stillWindow).count()) return true;
    // Reached by files past the window and by those dated ahead of the clock; a recent file has
    // already returned true without this query.
    return FileLocks::openForWriting(path);
}

void setStillWindowForTests(std::chrono::milliseconds window)
{
    // Zero is accepted and switches the age test off, leaving just the check for open writers.
    g_stillWindow = window.count() < 0 ? std::chrono::milliseconds(kRecentWriteWindow) : window;
}

bool AnyFileInUse(const QStringList& paths)
{
    // Every unlocked, recently written file on the way costs the calling thread the 100 ms watch,
    // so a list of fresh files can block for a while.
    return std::any_of(paths.begin(), paths.end(), [](const QString& p) { return isFileInUse(p); });
}

QStringList SortFilesByDate(const QStringList& paths, bool ascending)
{
    // Dates are read once per path before sorting, so that the comparison never touches the disk
    // and sees the same date each time.
    std::vector<std::pair<QDateTime, QString>> dated;
    dated.reserve(paths.size());
    for (const QString& p : paths)
        dated.emplace_back(Common_Functions::GetFileCreationDate(p), p);
    // File times are kept to the second: files of one second go by name.
    const auto byName = [](const QString& a, const QString& b) {
        // Names that differ only in case, or files of the same name in different folders, fall
        // back to the full path, so the order does not depend on the input.
        const int c = QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    };
    std::stable_sort(dated.begin(), dated.end(), [ascending, &byName](const auto& a, const auto& b) {
        // Descending order reverses the dates only; files of equal date stay in ascending name
        // order.
        if (a.first != b.first) return ascending ? a.first < b.first : b.first < a.first;
        return byName(a.second, b.second);
    });
    QStringList sorted;
    sorted.reserve(paths.size());
    for (auto& d : dated)
        sorted.push_back(std::move(d.second));
    return sorted;
}

bool SetFileCreationDateTime(const QString& path, const QDateTime& date)
{
    const QString proc = QStringLiteral("SetFileCreationDateTime");
    if (!FileSystem::FileExists(path)) {
        Debug_Code::LogError(kDateTimeCodeModule, proc, QStringLiteral("Failed get file ") + path);
        return false;
    }
    // The stamp is an extended attribute: writing it leaves the access and
    // modification times as they are.
    if (!fileTimeYear(date) || !FileTimes::setCreationStamp(path, date)) {
        Debug_Code::LogError(kDateTimeCodeModule, proc, QStringLiteral("Failed to set file time on ") + path);
        return false;
    }
    return true;
}

QDateTime GetFileCreationDateTime(const QString& path)
{
    const auto st = FileSystem::FileExists(path) ? FileTimes::status(path) : std::nullopt;
    if (!st) {
        Debug_Code::LogError(kDateTimeCodeModule, QStringLiteral("GetFileCreationDateTime"),
                             QStringLiteral("Failed get file ") + path);
        return FailedDate();
    }
    return st->created().value_or(st->modified);
}

FileTime DateToFileTime(const QDateTime& date)
{
    const QString proc = QStringLiteral("DateToFileTime");
    if (!fileTimeYear(date)) {
        Debug_Code::LogError(kDateTimeCodeModule, proc,
                             QStringLiteral("Failed to convert system time to local file time"));
        return 0;
    }
    // Milliseconds are dropped. Midnight on 1 January 1970, universal time, gives 11644473600
    // seconds and so 116444736000000000 ticks.
    const int64_t seconds = floorDiv(date.toMSecsSinceEpoch(), 1000) + kSecondsFrom1601To1970;
    // The year test looks at the date's own calendar year, so the first hours of 1601 in a zone
    // east of Greenwich pass it and yet lie before tick zero.
    if (seconds < 0) {
        Debug_Code::LogError(kDateTimeCodeModule, proc,
                             QStringLiteral("Failed to convert local file time to file time"));
        return 0;
    }
    return seconds * kFileTicksPerSecond;
}

QDateTime GetLocalFileDateTime(FileTime fileTime)
{
    const QString proc = QStringLiteral("GetLocalFileDateTime");
    if (fileTime < 0) {
        Debug_Code::LogError(kDateTimeCodeModule, proc,
                             QStringLiteral("Failed to convert file time to local file time"));
        return FailedDate();
    }
    const QDateTime local =
        QDateTime::fromSecsSinceEpoch(fileTime / kFileTicksPerSecond - kSecondsFrom1601To1970);
    // File time 0 is the start of 1601 in universal time; in a zone west of Greenwich it falls in
    // 1600 and is refused here.
    if (!fileTimeYear(local)) {
        Debug_Code::LogError(kDateTimeCodeModule, proc,
                             QStringLiteral("Failed to convert local file time to system time"));
        return FailedDate();
    }
    return local;
}

void SwapDates(QDateTime& a, QDateTime& b)
{
    std::swap(a, b);
}
} // namespace DateTime_Code
