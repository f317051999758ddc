#pragma once
// Where a library batch's image lives: the batch name with ".tif" in the current job's
// output folder (the network image cache every workstation of the library shares).

#include <QList>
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
[[nodiscard]] bool KeepUnstoredPages(const QString& workFile, const QString& batchName, QString* kept);
// Whether the working file still holds pages to store as a batch's image: it is there and
// reads as an image of at least one page. The main window can take the pages away while
// the batch details window waits for Save (every page deleted), and nothing is stored for
// a batch without them.
[[nodiscard]] bool PagesOpen(const QString& workFile);

// The image of a batch whose row is being deleted, moved aside under a hidden name of its
// own in the same folder while the row goes: a batch of the same name made meanwhile writes
// its image under the batch's name and never meets this one. While it is aside, its name
// (with the image's and the batch's) is recorded in the temporary-record folder (FileOps),
// so that a run ended by a kill leaves it findable (LeftAside).
struct AsideImage
{
    QString image;      // the batch's image
    QString aside;      // where it is now
    QString batch;      // the batch's name
    QString keepCopyIn; // the folder that gets its copy when the row went ("": none)
    QString record;     // the record naming it ("" without a record folder)
};
// Moves image aside (one rename in its folder). False with the reason when it stays.
[[nodiscard]] bool SetAside(const QString& image, const QString& batchName, const QString& keepCopyIn,
                            AsideImage* out, QString* error);
// The row went: the image goes, after its copy in keepCopyIn (unless that is the image's
// own folder). True with the copy's path in *keptCopy ("" for none). Without the copy the
// image goes back (PutBack) and the reason is in *error.
[[nodiscard]] bool FinishDeleted(const AsideImage& aside, QString* keptCopy, QString* error);
// The row stays: the image goes back under its name. A file of that name made meanwhile is
// never replaced: then the image is kept in the deleted-images folder (KeepUnstoredPages).
// False (logged, the record kept) when it stays aside.
[[nodiscard]] bool PutBack(const AsideImage& aside);
// The images set aside by runs of this computer that ended before their row's delete was
// settled, from their records.
QList<AsideImage> LeftAside();
} // namespace BatchImage
