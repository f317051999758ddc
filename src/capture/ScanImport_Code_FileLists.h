#pragma once
// The lists of file-name patterns a job (or routing type) keeps: FilesToImport and
// FilesToDelete, wildcards joined by "|".

#include <QString>

namespace ScanImport_Code {
// True when the file-name part of path matches one pattern of the list as a whole,
// without regard to case: "?" stands for one character, "*" for any run, every other
// character (the "." too) for itself. Blank entries of the list match nothing, so an
// empty list matches no file.
[[nodiscard]] bool MatchesFileList(const QString& path, const QString& patterns);
} // namespace ScanImport_Code
