#pragma once
// File times as Linux keeps them, and the creation stamp we keep beside them.
// Linux records a birth time on some file systems (statx) but never lets it be
// set, so a chosen creation time is stored as the extended attribute
// "user.velmora.created" (seconds since the epoch as decimal text); the
// modification and access times are left alone when it is written.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace FileTimes {
inline constexpr char kCreationStampName[] = "user.velmora.created";

struct Status
{
    int64_t size = 0;
    QDateTime modified;               // local time, whole seconds
    int64_t modifiedNs = 0;           // nanoseconds since the epoch, for change tests
    std::optional<QDateTime> born;    // when the file system keeps one (whole seconds)
    std::optional<QDateTime> stamped; // the creation stamp, when one was written

    // The creation time as far as it is known: the stamp, else the birth time.
    std::optional<QDateTime> created() const { return stamped ? stamped : born; }
};

// The status of the file at path (symbolic links followed); nothing when it cannot
// be read, with the reason in *error (when given).
std::optional<Status> status(const QString& path, QString* error = nullptr);

// Writes the creation stamp; false with the reason in *error (when given) when the
// file or its file system refuses it.
[[nodiscard]] bool setCreationStamp(const QString& path, const QDateTime& when, QString* error = nullptr);
} // namespace FileTimes
