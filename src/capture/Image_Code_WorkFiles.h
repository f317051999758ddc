#pragma once
// Working files of the page procedures. Each is a new file, created exclusively with a
// random name in the user's cache folder (the system temporary folder when there is no
// cache folder), so two procedures, two sessions or two users never share one.

#include <QString>

namespace Image_Code {
// Creates an empty working file with the extension (without the dot) and returns its
// path; empty when none could be created (logged).
QString NewWorkFile(const QString& extension);

// Removes a working file when the scope ends, unless released.
class WorkFile
{
public:
    explicit WorkFile(const QString& extension) : m_path(NewWorkFile(extension)) {}
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    const QString& path() const { return m_path; }
    [[nodiscard]] bool ok() const { return !m_path.isEmpty(); }

private:
    QString m_path;
};
} // namespace Image_Code
