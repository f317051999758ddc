#include "support/BarcodeTestPages.h"

#include "platform/imaging/ImageFiles.h"
#include "support/TestPages.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// One code drawn upright: black modules `module` pixels wide; a linear code's bars are
// `barHeight` pixels long.
QImage barcodeSymbol(ZXing::BarcodeFormat format, const std::string& text, int module, int barHeight)
{
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(format).setMargin(0).encode(text, 0, 0);
    const bool linear =
        m.height() <= 1 || ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes).testFlag(format);
    const int rowHeight = linear ? std::max(1, barHeight / std::max(1, m.height())) : module;
    QImage img(m.width() * module, m.height() * rowHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y)) p.fillRect(x * module, y * rowHeight, module, rowHeight, Qt::black);
    return img;
}

// A patch code drawn upright, read from the top: four horizontal bars, wide 0.20 in and
// narrow 0.08 in, narrow spaces, 2.5 in long. wide: the pattern top to bottom.
QImage barcodePatch(const char* wide, double dpi)
{
    const int n = int(std::lround(0.08 * dpi)), w = int(std::lround(0.20 * dpi)), len = int(2.5 * dpi);
    QImage img(len, 2 * w + 2 * n + 3 * n, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    int y = 0;
    for (int i = 0; i < 4; ++i) {
        const int t = wide[i] == '1' ? w : n;
        p.fillRect(0, y, len, t, Qt::black);
        y += t + n;
    }
    return img;
}

// An upright page with the symbols, then turned counter-clockwise by quarter turns plus
// skew degrees (the way a sheet fed sideways or crooked comes out of a scanner).

BarcodeSheet barcodeSheet(QSize size, const std::vector<BarcodePlaced>& symbols, int quarterTurns,
                          double skew)
{
    QImage upright = TestPages::canvas(size.width(), size.height());
    {
        QPainter p(&upright);
        for (const BarcodePlaced& s : symbols)
            p.drawImage(s.at, s.symbol);
    }
    const double ccw = quarterTurns * 90 + skew;
    const QSize out = quarterTurns % 2 ? size.transposed() : size;
    // The page's y axis points down: turning counter-clockwise is a negative rotation.
    QTransform t;
    t.translate(out.width() / 2.0, out.height() / 2.0);
    t.rotate(-ccw);
    t.translate(-size.width() / 2.0, -size.height() / 2.0);
    BarcodeSheet sheet{TestPages::canvas(out.width(), out.height()), t};
    QPainter p(&sheet.image);
    p.setRenderHint(QPainter::SmoothPixmapTransform, skew != 0);
    p.setTransform(t);
    p.drawImage(0, 0, upright);
    return sheet;
}

// Specks of 1 to 3 pixels over the page, the same every time.
void barcodeSpecks(QImage& image, int count)
{
    QRandomGenerator rng(4711);
    QPainter p(&image);
    for (int i = 0; i < count; ++i) {
        const int s = 1 + int(rng.bounded(3));
        p.fillRect(int(rng.bounded(image.width() - 3)), int(rng.bounded(image.height() - 3)), s, s,
                   Qt::black);
    }
}

// A light 3 x 3 blur of a grey page: the sum of each pixel's three row neighbours is taken
// once a row, then three such sums make the 3 x 3 sum.
QImage barcodeBlur(const QImage& rgb)
{
    const QImage g = TestPages::grey(rgb);
    QImage out = g;
    const int w = g.width(), h = g.height();
    if (w < 3 || h < 3) return out;
    std::vector<int> sums[3];
    const auto rowSums = [&](std::vector<int>& s, int y) {
        s.assign(size_t(w), 0);
        const uchar* row = g.constScanLine(y);
        for (int x = 1; x < w - 1; ++x)
            s[size_t(x)] = row[x - 1] + row[x] + row[x + 1];
    };
    rowSums(sums[0], 0);
    rowSums(sums[1], 1);
    for (int y = 1; y < h - 1; ++y) {
        rowSums(sums[(y + 1) % 3], y + 1);
        const int* a = sums[(y - 1) % 3].data();
        const int* b = sums[y % 3].data();
        const int* c = sums[(y + 1) % 3].data();
        uchar* o = out.scanLine(y);
        for (int x = 1; x < w - 1; ++x)
            o[x] = uchar((a[x] + b[x] + c[x]) / 9);
    }
    return out;
}

// The page as a scanner gives it: 1 bit through a G4 TIFF file read back.
PixImage barcodeScannedPage(const QImage& image, const QString& folder)
{
    const QString path = folder + QStringLiteral("/page.tif");
    QString error;
    EXPECT_TRUE(ImageFiles::writePage(path, TestPages::page(image, 1, kBarcodePageDpi), {}, {}, &error))
        << qPrintable(error);
    PixImage read;
    EXPECT_TRUE(ImageFiles::readPage(path, 1, &read, nullptr, &error)) << qPrintable(error);
    return read;
}

PixImage barcodeGreyPage(const QImage& image)
{
    PixImage page = PixImage::fromQImage(TestPages::grey(image));
    page.setResolution(kBarcodePageDpi, kBarcodePageDpi);
    return page;
}

// Where a symbol placed upright ends up on the turned page.
QRect barcodeWhere(const BarcodeSheet& sheet, const BarcodePlaced& s)
{
    return sheet.place.mapRect(QRect(s.at, s.symbol.size()));
}

std::string barcodeDescribe(const Barcode::Results& results)
{
    std::string s;
    for (const Barcode::Result& r : results)
        s += QStringLiteral("  [%1] %2 '%3' angle %4 at (%5,%6 %7x%8)\n")
                 .arg(r.reader, r.typeName, r.text)
                 .arg(r.angle)
                 .arg(r.box.x())
                 .arg(r.box.y())
                 .arg(r.box.width())
                 .arg(r.box.height())
                 .toStdString();
    return s;
}

const Barcode::Result* barcodeFind(const Barcode::Results& results, const QString& text)
{
    for (const Barcode::Result& r : results)
        if (r.text == text) return &r;
    return nullptr;
}

bool barcodeAppendPages(const QString& path, const std::vector<PixImage>& pages)
{
    for (const PixImage& page : pages) {
        ImageFiles::SaveOptions options;
        options.compression =
            page.bitsPerPixel() == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
        options.append = QFile::exists(path);
        QString error;
        if (!ImageFiles::writePage(path, page, {}, options, &error)) {
            ADD_FAILURE() << "writing " << qPrintable(path) << ": " << qPrintable(error);
            return false;
        }
    }
    return true;
}
