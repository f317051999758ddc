/*
 * Loads one page with its text tags into memory, replaces it by a blank canvas or the undo copy,
 * and writes it with options built from the save settings. A load reads into local values and
 * moves them into the members only when the read worked; load, unload and a failed load each drop
 * the undo copy, so undo never crosses from one file to another. The functions that insert, delete
 * or compact pages work on files directly and leave the page in memory alone.
 */
#include "platform/imaging/ImageControl.h"

#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffPageCopy.h"

#include <algorithm>

bool ImageControl::setFileName(const QString& file)
{
    if (file.isEmpty()) {
        unload();
        return true;
    }
    return load(file, m_page);
}

bool ImageControl::load(const QString& file, int page)
{
    // File and page are recorded before the read, so after a failure fileName() and pageNumber()
    // still tell which page was asked for.
    m_fileName = file;
    m_page = page;
    PixImage image;
    ImageFiles::PageTags tags;
    QString error;
    const bool read = ImageFiles::readPage(file, page, &image, &tags, &error);
    // Set on failure too, and emptied for other kinds of file, so warnings of an earlier TIFF do
    // not linger.
    m_loadWarnings =
        ImageFiles::kindOf(file) == ImageFiles::Kind::Tiff ? ImageFiles::lastReadWarnings() : QString();
    m_loadCutShort = read && ImageFiles::lastReadCutShort();
    if (!read) {
        m_image = PixImage();
        m_tags.clear();
        m_undo.reset();
        // A later load that works does not clear this; only resetLoadStatus() does.
        m_loadStatus = kLoadFailed;
        m_lastError = error;
        return false;
    }
    m_image = std::move(image);
    m_tags = std::move(tags);
    m_undo.reset();
    return true;
}

// The page number, load status and last error stay as they are, so the next setFileName() loads
// the same page number.
void ImageControl::unload()
{
    m_fileName.clear();
    m_image = PixImage();
    m_tags.clear();
    m_undo.reset();
}

void ImageControl::resetLoadStatus()
{
    m_loadStatus = 0;
    m_lastError.clear();
}

int ImageControl::pageCount(const QString& file, QString* error)
{
    return ImageFiles::pageCount(file, error);
}

bool ImageControl::createBlank(int width, int height, int bits, QColor fill)
{
    // Made and checked before anything is touched: on failure both the page and its undo copy stay
    // as they were.
    PixImage canvas = PixImage::blank(width, height, bits, fill);
    if (canvas.isNull()) {
        m_lastError =
            QStringLiteral("Cannot make a %1 x %2 canvas of %3 bits").arg(width).arg(height).arg(bits);
        return false;
    }
    rememberForUndo();
    // The canvas takes over the old page's resolution, so this must come before m_image is
    // replaced.
    canvas.setResolution(m_image.xResolution(), m_image.yResolution());
    m_image = std::move(canvas);
    return true;
}

void ImageControl::setJpegFactors(int luminance, int chrominance, int subsampling)
{
    m_jpegLuminance = luminance;
    m_jpegChrominance = chrominance;
    m_jpegSubsampling = subsampling;
}

// With the default factors 24 and 30 the JPEG quality is 100 - 24 = 76; when the smaller factor is
// 95 or more it stays at 5. The TIFF compression is filled in whatever the format, and code 3 as
// well as any code not listed asks for G4.
ImageFiles::SaveOptions ImageControl::saveOptions() const
{
    ImageFiles::SaveOptions options;
    switch (m_saveType) {
    case SaveFileType::Tiff:
        options.format = ImageFiles::Format::Tiff;
        break;
    case SaveFileType::Jpeg:
        options.format = ImageFiles::Format::Jpeg;
        break;
    case SaveFileType::Bmp:
        options.format = ImageFiles::Format::Bmp;
        break;
    case SaveFileType::Gif:
        options.format = ImageFiles::Format::Gif;
        break;
    case SaveFileType::Png:
        options.format = ImageFiles::Format::Png;
        break;
    }
    switch (m_tiffCompression) {
    case kTiffUncompressed:
        options.compression = ImageFiles::TiffCompression::None;
        break;
    case kTiffLzw:
        options.compression = ImageFiles::TiffCompression::Lzw;
        break;
    case kTiffDeflate:
        options.compression = ImageFiles::TiffCompression::Deflate;
        break;
    case kTiffJpeg:
        options.compression = ImageFiles::TiffCompression::Jpeg;
        break;
    default:
        options.compression = ImageFiles::TiffCompression::G4;
        break;
    }
    // The factors are quantisation steps: 1 keeps almost everything, 24 is a normal
    // scan. The finer of the two sets the quality.
    options.jpegQuality = std::clamp(100 - std::min(m_jpegLuminance, m_jpegChrominance), 5, 100);
    options.jpegSubsample = m_jpegSubsampling != 0;
    // Appending applies to TIFF only; for another format the switch is ignored.
    options.append = m_appendOnSave && m_saveType == SaveFileType::Tiff;
    return options;
}

bool ImageControl::save()
{
    QString error;
    if (!ImageFiles::writePage(m_saveFileName, m_image, m_tags, saveOptions(), &error)) {
        m_lastError = error;
        return false;
    }
    return true;
}

// An absent tag gives nullopt, which callers can tell from a tag whose text is empty.
std::optional<QString> ImageControl::tagValue(uint32_t tag) const
{
    const auto it = m_tags.constFind(tag);
    if (it == m_tags.cend()) return std::nullopt;
    return it.value();
}

// False means the page had no such tag; lastError() is not set.
bool ImageControl::deleteTag(uint32_t tag)
{
    return m_tags.remove(tag) > 0;
}

bool ImageControl::addTag(uint32_t tag, int type, const QString& text)
{
    // Both tests come before the insert, so a refused tag leaves the tags unchanged.
    if (type != kTagTypeAscii || !TiffPageCopy::isCopiedAsciiTag(tag)) {
        m_lastError = QStringLiteral("Tag %1 of type %2 cannot be written").arg(tag).arg(type);
        return false;
    }
    m_tags.insert(tag, text);
    return true;
}

void ImageControl::setUndoEnabled(bool on)
{
    m_undoEnabled = on;
    // Frees the kept page and makes canUndo() false at once.
    if (!on) m_undo.reset();
}

// Has to run before m_image is changed. It overwrites the copy kept earlier, which is what limits
// undo to one level.
void ImageControl::rememberForUndo()
{
    if (m_undoEnabled) m_undo = m_image;
}

bool ImageControl::undo()
{
    if (!m_undo) return false;
    m_image = std::move(*m_undo);
    // A moved-from optional still holds a value, so without the reset canUndo() would stay true.
    // The page being replaced is not kept, so there is no redo, and the tags are not restored.
    m_undo.reset();
    return true;
}

bool ImageControl::insertPage(const QString& source, const QString& destination, int position, QString* error)
{
    return TiffFile::insertPage(source, destination, position, error);
}

bool ImageControl::deletePage(const QString& file, int page, QString* error)
{
    return TiffFile::deletePage(file, page, error);
}

// Copies pages 1 to n in order, so a file of three pages passes {1, 2, 3}. When the pages cannot
// be counted it stops before destination is written.
bool ImageControl::compact(const QString& source, const QString& destination, QString* error)
{
    const int pages = TiffFile::pageCount(source, error);
    if (pages < 1) return false;
    QList<int> all;
    for (int p = 1; p <= pages; ++p)
        all.append(p);
    return TiffFile::writePages(source, all, destination, error);
}
