// libFuzzer target for the TIFF page operations: the input is a TIFF file. Reading its
// pages (decoded, as tags and as raw G4 strips) must never crash, and when pages are copied into a new
// file (in a new order, or with a new Software tag) the result must read back with the
// right number of pages and the same page sizes. Writing the pages as an image-only PDF
// must never crash either, and a PDF written has one page per TIFF page. Inserting its pages
// into another file adds all of them or changes nothing.

#include "foundation/Trap.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffLimits.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/pdf/PdfPages.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {
QString scratch(const char* name)
{
    return QStringLiteral("/dev/shm/velmora-fuzz-tiff-%1-%2.tif").arg(::getpid()).arg(QLatin1String(name));
}

void check(bool condition)
{
    if (!condition) std::abort();
}

bool sameSize(const QString& a, int pageA, const QString& b, int pageB)
{
    TiffFile::PageInfo x, y;
    return TiffFile::pageInfo(a, pageA, &x) && TiffFile::pageInfo(b, pageB, &y) && x.width == y.width &&
           x.height == y.height && x.bitsPerPixel() == y.bitsPerPixel() && x.compression == y.compression;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = scratch("in"), output = scratch("out"), pdf = scratch("pdf");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const int pages = TiffFile::pageCount(input);
    const int used = pages < 4 ? pages : 4;
    QList<int> reversed;
    for (int p = used; p >= 1; --p) {
        TiffFile::PageInfo info;
        const bool known = TiffFile::pageInfo(input, p, &info);
        // A page decodes into 1 bit, grey or RGB of its own size (turned a quarter when
        // its orientation says so), or is refused with a reason.
        PixImage image;
        QString why;
        if (ImageFiles::readPage(input, p, &image, nullptr, &why)) {
            const bool turned = image.width() == int(info.height) && image.height() == int(info.width);
            const bool same = image.width() == int(info.width) && image.height() == int(info.height);
            check(!known || same || turned);
            check(image.bitsPerPixel() == 1 || image.bitsPerPixel() == 8 || image.bitsPerPixel() == 24);
        } else {
            check(!why.isEmpty());
        }
        QString text;
        DropResult(TiffFile::readTag(input, p, 305, &text), "a page without the tag is a result too");
        DropResult(TiffFile::readTag(input, p, 306, &text), "a page without the tag is a result too");
        TiffFile::FaxStrip strip;
        if (TiffFile::readFaxStrip(input, p, &strip))
            check(strip.width > 0 && strip.height > 0 && !strip.data.isEmpty() &&
                  uint64_t(strip.data.size()) <= TiffLimits::kMaxStripBytes);
        reversed.append(p);
    }
    if (used > 0 && TiffFile::writePages(input, reversed, output)) {
        check(TiffFile::pageCount(output) == used);
        for (int i = 0; i < used; ++i)
            check(sameSize(input, reversed[i], output, i + 1));
        if (TiffFile::writeTag(output, 1, 305, QStringLiteral("Velmora 1.0"))) {
            QString text;
            check(TiffFile::readTag(output, 1, 305, &text) && text == QStringLiteral("Velmora 1.0"));
            check(TiffFile::pageCount(output) == used);
        }
    }
    // Inserting the file's pages before page 1 of a copy of its first pages: the copy
    // either gains every page or stays exactly as it was.
    if (used > 0 && pages <= 4 && TiffFile::writePages(input, {1}, output)) {
        QFile before(output);
        const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        before.close();
        if (TiffFile::insertPages(input, output, 1)) {
            check(TiffFile::pageCount(output) == pages + 1);
        } else {
            QFile after(output);
            check(after.open(QIODevice::ReadOnly) && after.readAll() == bytes);
        }
    }
    if (pages > 0 && pages <= 4 && PdfImageWriter::writeTiff(input, pdf)) {
        PdfPages read;
        check(read.open(pdf) && read.pageCount() == pages);
    }
    QFile::remove(input);
    QFile::remove(output);
    QFile::remove(pdf);
    return 0;
}
