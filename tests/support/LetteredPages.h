#pragma once
// Small bilevel documents whose pages are told by one letter each, some carrying a
// black-out, for the readers that judge a page by its whiteness (blank pages, white
// separator sheets); and what to look for on a page afterwards.

#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "support/BlackOutChecks.h"
#include "support/TestPages.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

namespace LetteredPages {

// The black-out over the middle of a page (a quarter of it).
inline const QRect kCover(40, 30, 120, 40);

// Writes a bilevel G4 document of 200x100 pages, one letter each: 't' lines of text, 'w'
// white, 's' white but for one short word (99.4 % white) under kCover; an upper-case
// letter is that page carrying a black-out over kCover in its annotation tag, as a save
// writes it.
inline bool write(const QString& path, const char* pages)
{
    QFile::remove(path);
    for (int i = 0; pages[i]; ++i) {
        const char letter = pages[i];
        QImage canvas = TestPages::canvas(200, 100);
        {
            QPainter painter(&canvas);
            if (letter == 't' || letter == 'T')
                for (int y = 20; y < 80; y += 15)
                    painter.fillRect(QRect(20, y, 160, 6), Qt::black);
            if (letter == 's' || letter == 'S') painter.fillRect(QRect(94, 45, 12, 10), Qt::black);
        }
        ImageFiles::PageTags tags;
        if (letter >= 'A' && letter <= 'Z')
            tags.insert(AnnotationTag::kTiffTag, BlackOutChecks::blackOutTag(kCover));
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        options.append = i > 0;
        if (!ImageFiles::writePage(path, TestPages::page(canvas, 1), tags, options)) return false;
    }
    return true;
}

// Whether page `page` of file carries a black-out in its annotation tag.
inline bool carriesBlackOut(const QString& file, int page)
{
    ImageFiles::PageTags tags;
    if (!ImageFiles::readPageTags(file, page, &tags)) return false;
    AnnotationModel model;
    if (!AnnotationTag::fromTagText(tags.value(AnnotationTag::kTiffTag), model)) return false;
    for (int32_t layer : model.layerIds())
        for (const Annotation& item : model.layer(layer)->items())
            if (AnnotationBurn::hidesWhatItCovers(item)) return true;
    return false;
}

// The decoded pixels of a page, in black and white (null when it cannot be read).
inline QImage pixelsOf(const QString& file, int page)
{
    PixImage image;
    if (!ImageFiles::readPage(file, page, &image, nullptr)) return QImage();
    return image.toQImage().convertToFormat(QImage::Format_Mono);
}

} // namespace LetteredPages
