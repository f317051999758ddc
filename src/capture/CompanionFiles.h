#pragma once
// The companion files of an input: the index file (".txt", ".xml" or ".xst") and the
// zone-exception file (".ze") that come beside an image and travel with it into the job's
// workflow folder. Every companion is named from the input's base name, its file name
// without its last extension ("A.123" of "A.123.tif"), plus the companion's extension, so
// "A.123.tif" and "A.456.tif" never share one. The import that copies them, the index
// panel that reads them and the clean-up that deletes them all name them here.

#include <QString>

namespace CompanionFiles {

inline const QString ZoneExceptionsExtension = QStringLiteral("ze");

// The input's file name without its last extension: "A.123" of "/in/A.123.tif", "A" of
// "/in/A" (a name without an extension is its own base name).
QString BaseName(const QString& inputPath);

// The companion with extension (without the point) of the input whose base path (its
// folder and base name, "/work/A.123") is given; the base is never shortened. "" for an
// empty extension.
QString OfBase(const QString& basePath, const QString& extension);

// The companion with extension beside the input itself ("/in/A.123.tif" with "ze" gives
// "/in/A.123.ze").
QString OfInput(const QString& inputPath, const QString& extension);

} // namespace CompanionFiles
