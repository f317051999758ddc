#pragma once
// A new, empty file beside a target, for writing a replacement of the target. The
// replacement is renamed over the target by commit(); otherwise the destructor removes
// it, so a failed write leaves the target as it was.

#include "platform/system/FileOps.h"

#include <QString>

class TempBeside
{
public:
    explicit TempBeside(const QString& target);
    ~TempBeside();
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    const QString& path() const { return m_path; }
    // False (with *error) when the temporary file could not be created.
    [[nodiscard]] bool created(QString* error) const;
    // Renames the temporary file over the target, keeping the target's permissions.
    [[nodiscard]] bool commit(QString* error);

private:
    QString m_target;
    // Names the temporary file while it exists (declared first: it goes after the file).
    FileOps::TemporaryRecord m_record;
    QString m_path;
    int m_error = 0;
    bool m_committed = false;
};
