#pragma once
// Writing the parts of a split work TIFF so that a kill at any moment neither loses nor
// doubles pages. Each part is written whole into a hidden file beside the work TIFF;
// then a list in the work folder's Lock folder names each hidden part with the name it
// takes (the first part the work TIFF's own name, the others "_1", "_2", ...); then the
// parts take their names and the list goes. A pickup that finds the list finishes the
// renames; hidden part files without a list are from a split cut short before its list
// and are removed (the work TIFF is still whole and is split again).

#include <QList>
#include <QString>

#include <utility>

namespace Routing_Code {

// Pages first..last (1-based, inclusive) of each part in order; an empty range writes
// nothing. The first part written replaces the work TIFF. True when every part was
// written and named (or there was nothing to write).
[[nodiscard]] bool WriteSplitParts(const QString& tiffPath, const QList<std::pair<int, int>>& ranges,
                                   const QString& procedure);

// Finishes a split of the work folder that was cut short after its list was written,
// and removes hidden leftovers of writes cut short.
void FinishInterruptedSplit(const QString& workFolder);

} // namespace Routing_Code
