/*
 * Builds PDF files as byte strings, renders PDFs through poppler and measures how far two images
 * differ. document(), deepPageTree() and blackPoster() each fill a Writer of their own: they
 * reserve numbers for objects that others must refer to early, set those bodies once the numbers
 * inside them are known, and let finish() work out the byte offsets. The first two share
 * addPage(), which gets its fax data from g4Data(). popplerRender() and differingShare() use none
 * of this, so they also work on PDFs and images from elsewhere.
 */
#include "support/PdfTestFiles.h"

#include <QPainter>
#include <QTemporaryFile>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <tiffio.h>

#include <memory>

namespace PdfTestFiles {
// The new size of the list is the object's number, so numbers start at 1 and object n lies at
// index n - 1. The body stays empty until set() is called.
int Writer::reserve()
{
    m_objects.append(QByteArray());
    return int(m_objects.size());
}

// The number must come from reserve() or add(). Setting an object again replaces its body.
void Writer::set(int object, const QByteArray& body)
{
    m_objects[object - 1] = body;
}

int Writer::add(const QByteArray& body)
{
    const int n = reserve();
    set(n, body);
    return n;
}

int Writer::addStream(const QByteArray& entries, const QByteArray& data)
{
    // /Length counts the data alone; the line break before endstream is not part of it.
    return add("<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
               "\nendstream");
}

// Takes the catalog's object number, which becomes the trailer's /Root. The writer itself is left
// unchanged.
QByteArray Writer::finish(int catalog) const
{
    // The comment line of bytes above 127 marks the file as binary. The two lines take 9 + 6 = 15
    // bytes, so object 1 starts at offset 15.
    QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        // Noted before the object is appended, so that the offset points at the first digit of its
        // number.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entry 0 is the head of the free list, hence size + 1 here and in /Size. An entry must be
    // exactly 20 bytes long, which is why there is a space before the line break: offset 15
    // becomes "0000000015 00000 n ".
    out += "xref\n0 " + QByteArray::number(m_objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(m_objects.size() + 1) + " /Root " +
           QByteArray::number(catalog) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Lets libtiff do the encoding: the image is written as a one-strip TIFF to a temporary file, then
// the strip is read back still compressed. The result is empty when a file cannot be opened.
QByteArray g4Data(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    QTemporaryFile file;
    if (!file.open()) return QByteArray();
    const QByteArray name = file.fileName().toLocal8Bit();
    TIFF* tif = TIFFOpen(name.constData(), "w");
    if (!tif) return QByteArray();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // One strip for the whole height, because strips are coded separately and just strip 0 is read
    // back below.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(image.height()));
    // A Mono image may have its two colours in either order; the colour table decides whether the
    // bits must be inverted.
    const bool zeroIsBlack = qGray(image.color(0)) < qGray(image.color(1));
    // Whole bytes per row, rounded up: 10 pixels take 2 bytes. QImage pads its rows further, so
    // just this many bytes are copied.
    QByteArray line((image.width() + 7) / 8, 0);
    for (int y = 0; y < image.height(); ++y) {
        // Min-is-white: a black pixel is 1.
        for (int b = 0; b < line.size(); ++b)
            line[b] = char(zeroIsBlack ? ~image.constScanLine(y)[b] : image.constScanLine(y)[b]);
        TIFFWriteScanline(tif, line.data(), uint32_t(y), 0);
    }
    // Closing writes out the strip and the TIFF directory; without it the file could not be opened
    // for reading.
    TIFFClose(tif);
    tif = TIFFOpen(name.constData(), "r");
    if (!tif) return QByteArray();
    const tmsize_t size = TIFFRawStripSize(tif, 0);
    QByteArray data(size, 0);
    TIFFReadRawStrip(tif, 0, data.data(), size);
    TIFFClose(tif);
    return data;
}

// A height of 1000 gives 20 bars, 13 pixels high and 40 apart, from y = 100 to 860. The height
// must be at least 25, or the step height / 25 is 0 and the loop does not advance.
QImage faxPage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = height / 10; y < height * 9 / 10; y += height / 25)
        painter.fillRect(width / 10, y, width * 8 / 10, height / 80 + 1, Qt::black);
    painter.end();
    return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

namespace {
// Fixed notation, since PDF numbers may not have an exponent: 612 becomes "612.000".
QByteArray num(double v)
{
    return QByteArray::number(v, 'f', 3);
}

// Adds one page (its content and image) under parent; returns the page's object.
int addPage(Writer& w, int parent, const Page& page)
{
    // The object still gets a number, so the page tree lists and counts it like a page.
    if (page.unreadable) return w.add("null");
    QByteArray content, resources = "<< >>";
    if (page.background.isValid())
        content += num(page.background.redF()) + ' ' + num(page.background.greenF()) + ' ' +
                   num(page.background.blueF()) + " rg 0 0 " + num(page.widthPoints) + ' ' +
                   num(page.heightPoints) + " re f\n";
    if (!page.fax.isNull()) {
        const QByteArray dims = "/Width " + QByteArray::number(page.fax.width()) + " /Height " +
                                QByteArray::number(page.fax.height());
        // /K -1 selects G4. With /BlackIs1 false, black decodes to 0, which is also black in
        // DeviceGray.
        const QByteArray parms = "/DecodeParms << /K -1 /Columns " + QByteArray::number(page.fax.width()) +
                                 " /Rows " + QByteArray::number(page.fax.height()) + " /BlackIs1 false >>";
        // A stencil paints where its samples are 0 (black in the fax data); an opaque
        // image is a grey image of 1 bit.
        const QByteArray kind =
            page.faxAsMask ? "/ImageMask true /Decode [0 1]" : "/ColorSpace /DeviceGray /BitsPerComponent 1";
        const int image = w.addStream("/Type /XObject /Subtype /Image " + dims + ' ' + kind +
                                          (page.faxAsMask ? " /BitsPerComponent 1" : "") +
                                          " /Filter /CCITTFaxDecode " + parms,
                                      g4Data(page.fax));
        resources = "<< /XObject << /Im1 " + QByteArray::number(image) + " 0 R >> >>";
        const double m = page.faxMargin;
        // The image fills a unit square, which cm scales and moves: a 612 x 792 page with margin
        // 36 gives 540 by 720 at (36, 36). The black set by 0 g colours a stencil; an opaque image
        // ignores it.
        content += "q 0 g " + num(page.widthPoints - 2 * m) + " 0 0 " + num(page.heightPoints - 2 * m) + ' ' +
                   num(m) + ' ' + num(m) + " cm /Im1 Do Q\n";
    }
    const int contents = w.addStream(QByteArray(), content);
    return w.add("<< /Type /Page /Parent " + QByteArray::number(parent) + " 0 R /MediaBox [0 0 " +
                 num(page.widthPoints) + ' ' + num(page.heightPoints) + "] /Resources " + resources +
                 " /Contents " + QByteArray::number(contents) + " 0 R >>");
}
} // namespace

QByteArray document(const QList<Page>& pages)
{
    Writer w;
    // Reserved first because pages name the root as /Parent, while the root's /Kids needs the page
    // numbers.
    const int catalog = w.reserve(), root = w.reserve();
    QByteArray kids;
    for (const Page& page : pages)
        kids += QByteArray::number(addPage(w, root, page)) + " 0 R ";
    w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(root) + " 0 R >>");
    w.set(root, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>");
    return w.finish(catalog);
}

// Depth 3 gives catalog 1, nodes 2, 3 and 4, content 5 and page 6, linked 2 to 3 to 4 to 6. The
// depth must be at least 1, as the page needs a last node for its parent.
QByteArray deepPageTree(int depth, TreeShape shape)
{
    Writer w;
    const int catalog = w.reserve();
    QList<int> nodes;
    for (int i = 0; i < depth; ++i)
        nodes << w.reserve();
    Page page;
    page.background = QColor(200, 30, 30);
    const int leaf = addPage(w, nodes.last(), page);
    for (int i = 0; i < depth; ++i) {
        // The top node has no parent in any shape.
        const QByteArray parent = i > 0 && shape != TreeShape::NoParentLinks
                                      ? " /Parent " + QByteArray::number(nodes[i - 1]) + " 0 R"
                                      : QByteArray();
        const int kid = i + 1 < depth ? nodes[i + 1] : leaf;
        const QByteArray kids =
            i + 1 == depth && shape == TreeShape::NoPage ? QByteArray() : QByteArray::number(kid) + " 0 R";
        // /Count stays 1 for NoPage too, so the tree promises a page that its empty /Kids does not
        // hold. The page object is in the file but unreachable from the tree.
        w.set(nodes[i], "<< /Type /Pages" + parent + " /Kids [" + kids + "] /Count 1 >>");
    }
    w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(nodes.first()) + " 0 R >>");
    return w.finish(catalog);
}

// The file stays tiny at any size: one bit per row, so 20000 x 20000 pixels need 2500 bytes and
// the end code.
QByteArray blackPoster(double points, int pixels)
{
    Writer w;
    const int catalog = w.reserve();
    const int tree = w.reserve();
    // In G4 a white row under a white row is the one code "1": all-white fax data, which
    // /Decode [1 0] makes paint everywhere.
    QByteArray fax((pixels + 7) / 8, char(0xFF));
    fax += QByteArray::fromHex("001001"); // end of the fax data: two EOL codes
    const QByteArray n = QByteArray::number(pixels);
    const int image = w.addStream("/Type /XObject /Subtype /Image /Width " + n + " /Height " + n +
                                      " /ImageMask true /BitsPerComponent 1 /Decode [1 0] /Filter "
                                      "/CCITTFaxDecode /DecodeParms << /K -1 /Columns " +
                                      n + " /Rows " + n + " >>",
                                  fax);
    const int contents =
        w.addStream(QByteArray(), "q 0 g " + num(points) + " 0 0 " + num(points) + " 0 0 cm /Im1 Do Q\n");
    const int page =
        w.add("<< /Type /Page /Parent " + QByteArray::number(tree) + " 0 R /MediaBox [0 0 " + num(points) +
              ' ' + num(points) + "] /Resources << /XObject << /Im1 " + QByteArray::number(image) +
              " 0 R >> >> /Contents " + QByteArray::number(contents) + " 0 R >>");
    w.set(tree, "<< /Type /Pages /Kids [" + QByteArray::number(page) + " 0 R] /Count 1 >>");
    w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>");
    return w.finish(catalog);
}

// Pages count from 0. A file or page that cannot be read, or a failed rendering, gives a null
// image.
QImage popplerRender(const QString& pdf, int page, double dpi)
{
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf.toStdString()));
    if (!doc) return QImage();
    std::unique_ptr<poppler::page> p(doc->create_page(page));
    if (!p) return QImage();
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    const poppler::image image = renderer.render_page(p.get(), dpi, dpi);
    if (!image.is_valid()) return QImage();
    // This QImage merely borrows poppler's pixels, which go when the function returns. Converting
    // to another format makes the copy that outlives them.
    return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                  image.bytes_per_row(), QImage::Format_ARGB32)
        .convertToFormat(QImage::Format_RGB32);
}

double differingShare(const QImage& a, const QImage& b, int tolerance)
{
    // Compared as averages of 4 x 4 pixel blocks: two renderers may place an edge one
    // pixel apart, which moves a block's average by a quarter at most.
    constexpr int kBlock = 4;
    const QImage ra = a.convertToFormat(QImage::Format_RGB32), rb = b.convertToFormat(QImage::Format_RGB32);
    // Sizes may differ: just whole blocks inside both images count. 10 x 10 against 12 x 9
    // compares 2 x 2 blocks.
    const int bw = std::min(ra.width(), rb.width()) / kBlock,
              bh = std::min(ra.height(), rb.height()) / kBlock;
    // Without a single whole block the images count as entirely different, which also avoids
    // dividing by zero.
    if (bw < 1 || bh < 1) return 1;
    // The mean of one channel, rounded down. A white block with one black column averages 191
    // instead of 255, so a tolerance of 64 absorbs an edge shifted by one pixel.
    const auto average = [](const QImage& image, int bx, int by, int shift) {
        int sum = 0;
        for (int y = by * kBlock; y < (by + 1) * kBlock; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x)
                sum += (line[x] >> shift) & 0xff;
        }
        return sum / (kBlock * kBlock);
    };
    qint64 differing = 0;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx)
            for (int shift : {0, 8, 16})
                if (std::abs(average(ra, bx, by, shift) - average(rb, bx, by, shift)) > tolerance) {
                    ++differing;
                    // One channel is enough; the block must not be counted again for another.
                    break;
                }
    return double(differing) / (double(bw) * bh);
}
} // namespace PdfTestFiles
