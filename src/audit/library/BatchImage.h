#pragma once
// Where a library batch's image lives: the batch name with ".tif" in the current job's
// output folder (the network image cache every workstation of the library shares).

#include <QString>

namespace BatchImage {
// Why the batch name cannot name its image in the batch folder (it is empty, holds a path
// separator or another character a file name cannot hold, or is "." or ".."): names come
// from the library's shared table, which any workstation writes. Empty when it can.
QString NameRefusal(const QString& batchName);
// The operator's message for such a name.
QString NameRefusalMessage(const QString& batchName);
// The image of the batch in outputFolder; "" for a name NameRefusal refuses, so that no
// file outside the folder is ever read, written or deleted for a batch.
QString Path(const QString& outputFolder, const QString& batchName);
// The image of the batch in the current job's output folder (the bare file name when no
// job is loaded); "" as Path.
QString CurrentPath(const QString& batchName);
// Pages of the batch whose image could not be written: the working file that holds them is
// moved to a file of their own in the deleted-images folder (the batch name with ".tif",
// "-2", "-3", ... when taken), out of reach of the next batch that empties the working file.
// True with the file in *kept; false (the reason logged) when the working file stays.
bool KeepUnstoredPages(const QString& workFile, const QString& batchName, QString* kept);
// Whether the working file still holds pages to store as a batch's image: it is there and
// reads as an image of at least one page. The main window can take the pages away while
// the batch details window waits for Save (every page deleted), and nothing is stored for
// a batch without them.
bool PagesOpen(const QString& workFile);
} // namespace BatchImage
