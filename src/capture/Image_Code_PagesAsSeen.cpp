/*
 * Burns annotation marks into page pixels: for a page in memory, a page read from a file, a page
 * loaded into a control, or a whole TIFF copied page by page. ReadPageAsSeen and TiffAsSeen::make
 * read pixels and tags and hand both to PageAsSeen, while LoadPageAsSeen lets the control do the
 * reading and burning. TiffAsSeen::make first looks at the tags alone and starts a copy only once
 * a page with outgoing marks turns up. Its path() names the source until the last page of the copy
 * is written, so callers use it only after make() gave true.
 */
#include "capture/Image_Code_PagesAsSeen.h"

#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace Image_Code {

bool PageAsSeen(PixImage& page, const ImageFiles::PageTags& tags, OutgoingMarks marks, QString* error,
                AnnotationPainter::BurnDepth depth)
{
    const QString tag = tags.value(AnnotationTag::kTiffTag);
    // Leaving before the conversion to QImage keeps the pixels of an unmarked page exactly as they
    // were read.
    if (!AnnotationBurn::hasOutgoingMarks(tag, marks)) return true;
    QImage image = page.toQImage();
    bool burnt = false;
    if (!AnnotationBurn::pageAsSeen(image, tag, marks, depth, &burnt, error)) return false;
    if (!burnt) return true;
    PixImage seen = PixImage::fromQImage(image);
    if (seen.isNull()) {
        if (error) *error = QStringLiteral("The page's annotations could not be burnt into it");
        return false;
    }
    // The new image gets the page's resolution and unit again, because SquarePixels, for one,
    // works out the page's true shape from them.
    seen.setResolution(page.xResolution(), page.yResolution());
    seen.setResolutionUnit(page.resolutionUnit());
    // The page is replaced last, so each failure above leaves the caller's pixels alone.
    page = seen;
    return true;
}

bool ReadPageAsSeen(const QString& file, int page, OutgoingMarks marks, PixImage* image, QString* error)
{
    ImageFiles::PageTags tags;
    if (!ImageFiles::readPage(file, page, image, &tags, error)) return false;
    if (PageAsSeen(*image, tags, marks, error)) return true;
    // The message is built from the old *error before the assignment replaces it. On this path
    // *image holds the page as read, its marks not burnt in, so it must not be used after false.
    if (error) *error = QStringLiteral("Page %1 of %2: %3").arg(page).arg(file, *error);
    return false;
}

bool LoadPageAsSeen(ImageControl& control, const QString& file, int page, OutgoingMarks marks, QString* error)
{
    if (!control.load(file, page)) {
        if (error) *error = control.lastError();
        return false;
    }
    QString why;
    if (AnnotationBurn::burnPageTag(control, &why, marks)) return true;
    if (error) *error = QStringLiteral("Page %1 of %2: %3").arg(page).arg(file, why);
    return false;
}

// m_path copies m_source, not the parameter, which has been moved from by then. This needs
// m_source to stay declared before m_path.
TiffAsSeen::TiffAsSeen(QString source, OutgoingMarks marks)
    : m_source(std::move(source)), m_marks(marks), m_path(m_source)
{
}

TiffAsSeen::~TiffAsSeen()
{
    if (!m_copy.isEmpty()) QFile::remove(m_copy);
}

bool TiffAsSeen::make(QString* error)
{
    QString why;
    const int pages = ImageFiles::pageCount(m_source, &why);
    if (pages <= 0) {
        if (error) *error = why.isEmpty() ? QStringLiteral("%1 has no pages").arg(m_source) : why;
        return false;
    }
    // Pages without such marks are the common case: the file itself goes on, untouched.
    bool anyMarks = false;
    for (int page = 1; page <= pages && !anyMarks; ++page) {
        ImageFiles::PageTags tags;
        if (!ImageFiles::readPageTags(m_source, page, &tags, &why)) continue; // met when the page is read
        anyMarks = AnnotationBurn::hasOutgoingMarks(tags.value(AnnotationTag::kTiffTag), m_marks);
    }
    if (!anyMarks) return true;

    QTemporaryFile reserved(QDir::temp().filePath(QStringLiteral("velmora-seen-XXXXXX.tif")));
    // Without automatic removal the empty file keeps its name reserved after closing, and the
    // destructor deletes it through m_copy, even when a later page fails.
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        if (error) *error = QStringLiteral("Cannot make a file in %1: %2").arg(QDir::tempPath(), reserved.errorString());
        return false;
    }
    m_copy = reserved.fileName();
    reserved.close();
    // The second pass takes unmarked pages too, since the copy must hold the whole document in
    // order.
    for (int page = 1; page <= pages; ++page) {
        PixImage image;
        ImageFiles::PageTags tags;
        if (!ImageFiles::readPage(m_source, page, &image, &tags, &why) || !PageAsSeen(image, tags, m_marks, &why)) {
            if (error) *error = QStringLiteral("Page %1 of %2: %3").arg(page).arg(m_source, why);
            return false;
        }
        // Marks that are all in the pixels now are no longer the tag's; black-outs burnt in
        // stay in it beside the marks that are not burnt.
        if (m_marks == OutgoingMarks::Every) tags.remove(AnnotationTag::kTiffTag);
        ImageFiles::SaveOptions options;
        // G4 can code only one-bit pages, so a page that is grey or in colour, perhaps through the
        // burning, gets lossless LZW.
        options.compression = image.bitsPerPixel() == 1 ? ImageFiles::TiffCompression::G4
                                                        : ImageFiles::TiffCompression::Lzw;
        // Page 1 is written over the empty reserved file and later pages are added: three pages
        // give false, true, true.
        options.append = page > 1;
        if (!ImageFiles::writePage(m_copy, image, tags, options, &why)) {
            if (error) *error = QStringLiteral("Page %1 of %2: %3").arg(page).arg(m_copy, why);
            return false;
        }
    }
    m_path = m_copy;
    return true;
}
} // namespace Image_Code
