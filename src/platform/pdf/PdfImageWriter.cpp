#include "platform/pdf/PdfImageWriter.h"

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffLimits.h"
#include "platform/system/TempBeside.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

// qpdf's smart-pointer transition: use its std::shared_ptr interface only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <string>

namespace PdfImageWriter {
namespace {
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// Resolution in dots per inch from a TIFF resolution and its unit (3: centimetres).
double dotsPerInch(double value, int unit, double fallback)
{
    if (!(value > 0)) return fallback;
    const double dpi = unit == 3 ? value * 2.54 : value;
    // A resolution so small or large that the page would be miles or specks wide is noise.
    return dpi >= 10 && dpi <= 10000 ? dpi : fallback;
}

std::string bytes(const QByteArray& data)
{
    return std::string(data.constData(), size_t(data.size()));
}

// One page's image as it goes into the PDF.
struct PageImage
{
    int width = 0;
    int height = 0;
    double xDpi = 0;
    double yDpi = 0;
    std::string data;        // the stream's bytes, encoded as filter says (raw when none)
    std::string filter;      // "" (stored raw, compressed by the writer), "/CCITTFaxDecode" or "/DCTDecode"
    std::string colourSpace; // "/DeviceGray" or "/DeviceRGB"
    int bitsPerComponent = 8;
    bool invert = false; // the samples are 1 for black (a /Decode [1 0] array)
};

bool faxPage(const QString& tiff, int page, const Options& options, PageImage* out, QString* error)
{
    TiffFile::FaxStrip strip;
    QString why;
    if (!TiffFile::readFaxStrip(tiff, page, &strip, &why)) {
        if (!why.isEmpty()) *error = why;
        return false;
    }
    TiffFile::PageInfo info;
    if (!TiffFile::pageInfo(tiff, page, &info, error)) return false;
    out->width = int(strip.width);
    out->height = int(strip.height);
    out->xDpi = dotsPerInch(info.xResolution, info.resolutionUnit, options.defaultDpi);
    out->yDpi = dotsPerInch(info.yResolution, info.resolutionUnit, options.defaultDpi);
    out->data = bytes(strip.data);
    out->filter = "/CCITTFaxDecode";
    out->colourSpace = "/DeviceGray";
    out->bitsPerComponent = 1;
    out->invert = strip.blackIsZero;
    return true;
}

bool decodedPage(const QString& tiff, int page, const Options& options, PageImage* out, QString* error)
{
    PixImage image;
    if (!ImageFiles::readPage(tiff, page, &image, nullptr, error)) return false;
    out->width = image.width();
    out->height = image.height();
    out->xDpi = dotsPerInch(image.xResolution(), image.resolutionUnit(), options.defaultDpi);
    out->yDpi = dotsPerInch(image.yResolution(), image.resolutionUnit(), options.defaultDpi);
    const int bits = image.bitsPerPixel();
    if (bits == 24 || (bits == 8 && options.greyAsJpeg)) {
        ImageFiles::SaveOptions jpeg;
        jpeg.format = ImageFiles::Format::Jpeg;
        jpeg.jpegQuality = std::clamp(options.jpegQuality, 1, 100);
        QByteArray encoded;
        if (!ImageFiles::encodePage(image, jpeg, &encoded, error)) return false;
        out->data = bytes(encoded);
        out->filter = "/DCTDecode";
        out->colourSpace = bits == 24 ? "/DeviceRGB" : "/DeviceGray";
        out->bitsPerComponent = 8;
        return true;
    }
    // Raw rows, which the writer compresses with Flate: 1 bit (black = 1) or 8-bit grey.
    const QImage rows = image.toQImage();
    if (rows.isNull()) return fail(error, QStringLiteral("Cannot read page %1 of %2").arg(page).arg(tiff));
    const bool mono = rows.format() == QImage::Format_Mono;
    if (!mono && rows.format() != QImage::Format_Grayscale8)
        return fail(error, QStringLiteral("Page %1 of %2 has an unexpected form").arg(page).arg(tiff));
    const size_t rowBytes = mono ? size_t((rows.width() + 7) / 8) : size_t(rows.width());
    out->data.reserve(rowBytes * size_t(rows.height()));
    for (int y = 0; y < rows.height(); ++y)
        out->data.append(reinterpret_cast<const char*>(rows.constScanLine(y)), rowBytes);
    out->colourSpace = "/DeviceGray";
    out->bitsPerComponent = mono ? 1 : 8;
    out->invert = mono;
    return true;
}

void addPage(QPDF& pdf, const PageImage& page)
{
    QPDFObjectHandle image = pdf.newStream();
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(page.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(page.height));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(page.colourSpace));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(page.bitsPerComponent));
    if (page.invert) dict.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0]"));
    QPDFObjectHandle filter = QPDFObjectHandle::newNull();
    QPDFObjectHandle parms = QPDFObjectHandle::newNull();
    if (!page.filter.empty()) filter = QPDFObjectHandle::newName(page.filter);
    if (page.filter == "/CCITTFaxDecode") {
        parms = QPDFObjectHandle::newDictionary();
        parms.replaceKey("/K", QPDFObjectHandle::newInteger(-1));
        parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(page.width));
        parms.replaceKey("/Rows", QPDFObjectHandle::newInteger(page.height));
        parms.replaceKey("/BlackIs1", QPDFObjectHandle::newBool(false));
    }
    image.replaceStreamData(page.data, filter, parms);

    // The page is the image's size at its resolution, in points.
    const double w = page.width * 72.0 / page.xDpi;
    const double h = page.height * 72.0 / page.yDpi;
    const QByteArray drawing = QByteArrayLiteral("q ") + QByteArray::number(w, 'f', 4) + " 0 0 " +
                               QByteArray::number(h, 'f', 4) + " 0 0 cm /Im0 Do Q\n";
    QPDFObjectHandle contents = pdf.newStream(bytes(drawing));

    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    QPDFObjectHandle box = QPDFObjectHandle::newArray();
    for (double v : {0.0, 0.0, w, h})
        box.appendItem(QPDFObjectHandle::newReal(v, 4));
    QPDFObjectHandle pageDict = QPDFObjectHandle::newDictionary();
    pageDict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    pageDict.replaceKey("/MediaBox", box);
    pageDict.replaceKey("/Resources", resources);
    pageDict.replaceKey("/Contents", contents);
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(pageDict)), false);
}
} // namespace

bool writeTiff(const QString& tiff, const QString& pdfPath, const Options& options, QString* error)
{
    QString why;
    if (pdfPath.isEmpty()) return fail(error, QStringLiteral("No file name to write the PDF as"));
    const int pages = TiffFile::pageCount(tiff, &why);
    if (pages <= 0) return fail(error, why.isEmpty() ? QStringLiteral("%1 has no pages").arg(tiff) : why);

    TempBeside temp(pdfPath);
    if (!temp.created(error)) return false;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.emptyPDF();
        for (int page = 1; page <= pages; ++page) {
            PageImage image;
            why.clear();
            if (!faxPage(tiff, page, options, &image, &why)) {
                if (!why.isEmpty()) return fail(error, why);
                if (!decodedPage(tiff, page, options, &image, &why))
                    return fail(error, why.isEmpty()
                                           ? QStringLiteral("Cannot read page %1 of %2").arg(page).arg(tiff)
                                           : why);
            }
            if (image.width <= 0 || image.height <= 0 || uint32_t(image.width) > TiffLimits::kMaxImageSide ||
                uint32_t(image.height) > TiffLimits::kMaxImageSide)
                return fail(error, QStringLiteral("Page %1 of %2 has no usable size").arg(page).arg(tiff));
            addPage(pdf, image);
        }
        if (!options.title.isEmpty()) {
            QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(options.title.toStdString()));
            pdf.getTrailer().replaceKey("/Info", info);
        }
        // The writer keeps the name's pointer (for its messages) while it writes.
        const QByteArray tempName = QFile::encodeName(temp.path());
        QPDFWriter writer(pdf, tempName.constData());
        writer.setDeterministicID(true);
        writer.write();
    } catch (const std::exception& e) {
        return fail(error,
                    QStringLiteral("Cannot write %1: %2").arg(pdfPath, QString::fromLocal8Bit(e.what())));
    }
    return temp.commit(error);
}
} // namespace PdfImageWriter
