#pragma once
// Where a library batch's image lives: the batch name with ".tif" in the current job's
// output folder (the network image cache every workstation of the library shares).

#include <QString>

namespace BatchImage {
// The image of the batch in outputFolder.
QString Path(const QString& outputFolder, const QString& batchName);
// The image of the batch in the current job's output folder (the bare file name when no
// job is loaded).
QString CurrentPath(const QString& batchName);
} // namespace BatchImage
