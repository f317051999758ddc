/*
 * Finds a file's kind from its first bytes and sends page counts, tag reads and page reads to the
 * TIFF functions or, for single-page kinds, to readRasterFile. readPage clears the thread's
 * cut-short flag before readOtherPage can have it set, so lastReadCutShort speaks of the latest
 * readPage on the calling thread. Failures return false or 0, with the text in *error when error
 * is given.
 */
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageFiles_Raster.h"
#include "platform/imaging/ImageFiles_ReadTiff.h"
#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffLimits.h"

#include <QFile>
#include <QFileInfo>

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ImageFiles {
namespace {
// One flag per thread, so pages read side by side do not mix up their answers.
thread_local bool t_cutShort = false;

void setReadError(QString* error, const QString& text)
{
    if (error) *error = text;
}

[[nodiscard]] bool fail(QString* error, const QString& text)
{
    setReadError(error, text);
    return false;
}

// Enough of the file to tell its kind.
QByteArray head(const QString& path, qint64 bytes = 16)
{
    QFile file(path);
    // Empty bytes match no signature, so a file that cannot be opened ends as Kind::Unknown.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(bytes);
}

Kind kindOfBytes(const QByteArray& b)
{
    if (b.startsWith("II*\0") || b.startsWith("MM\0*") || b.startsWith(QByteArray("II+\0", 4)) ||
        b.startsWith(QByteArray("MM\0+", 4)))
        return Kind::Tiff;
    if (b.startsWith("\xFF\xD8\xFF")) return Kind::Jpeg;
    if (b.startsWith("\x89PNG\r\n\x1A\n")) return Kind::Png;
    if (b.startsWith("BM")) return Kind::Bmp;
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return Kind::Gif;
    if (b.startsWith("%PDF")) return Kind::Pdf;
    return Kind::Unknown;
}

[[nodiscard]] bool readOtherPage(const QString& path, int page, PixImage* image, QString* error)
{
    if (page != 1) return fail(error, QStringLiteral("%1 has only one page").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("Cannot read %1").arg(path));
    // Checked before readAll, so an oversized file is refused without being loaded.
    if (file.size() > qint64(TiffLimits::kMaxStripBytes))
        return fail(error, QStringLiteral("%1 is too large to load").arg(path));
    const QByteArray bytes = file.readAll();
    // The kind is worked out again from the bytes just read, so it fits the data being decoded
    // even if the file changed since readPage looked.
    return readRasterFile(bytes, kindOfBytes(bytes.left(16)), path, image, error, &t_cutShort);
}
} // namespace

Kind kindOf(const QString& path)
{
    return kindOfBytes(head(path));
}

int pageCount(const QString& path, QString* error)
{
    switch (kindOf(path)) {
    case Kind::Tiff:
        return tiffPageCount(path, error);
    case Kind::Jpeg:
    case Kind::Png:
    case Kind::Bmp:
    case Kind::Gif:
        return 1;
    case Kind::Pdf:
        setReadError(error, QStringLiteral("%1 is a PDF file, not an image").arg(path));
        return 0;
    case Kind::Unknown:
        break;
    }
    // A missing file also comes out as Unknown, so its existence is checked here to choose the
    // message.
    setReadError(error, QFileInfo::exists(path) ? QStringLiteral("%1 is not an image file").arg(path)
                                                : QStringLiteral("File not found: %1").arg(path));
    return 0;
}

bool lastReadCutShort()
{
    return t_cutShort;
}

bool readPageTags(const QString& path, int page, PageTags* tags, QString* error)
{
    // Unlike in readPage, tags must not be null here.
    tags->clear();
    if (kindOf(path) == Kind::Tiff) return readTiffPageTags(path, page, tags, error);
    // The other kinds carry no tags; the page is read to tell that it is there.
    PixImage unused;
    // This is a full decode, so a picture that cannot be decoded fails here too, and the cut-short
    // flag is set anew.
    return readPage(path, page, &unused, nullptr, error);
}

bool readPage(const QString& path, int page, PixImage* image, PageTags* tags, QString* error)
{
    // Reset first because the TIFF path does not set it: a TIFF page read after a cut-off JPEG
    // would otherwise still report true.
    t_cutShort = false;
    if (tags) tags->clear();
    switch (kindOf(path)) {
    case Kind::Tiff:
        return readTiffPage(path, page, image, tags, error);
    case Kind::Jpeg:
    case Kind::Png:
    case Kind::Bmp:
    case Kind::Gif:
        return readOtherPage(path, page, image, error);
    case Kind::Pdf:
        return fail(error, QStringLiteral("%1 is a PDF file, not an image").arg(path));
    case Kind::Unknown:
        break;
    }
    return fail(error, QFileInfo::exists(path) ? QStringLiteral("%1 is not an image file").arg(path)
                                               : QStringLiteral("File not found: %1").arg(path));
}
} // namespace ImageFiles
