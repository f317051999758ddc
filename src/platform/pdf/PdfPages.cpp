#include "platform/pdf/PdfPages.h"

#include "platform/imaging/TiffLimits.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>

// qpdf's smart-pointer transition: use its std::shared_ptr interface only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <exception>

namespace PdfPages {
namespace {
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

QString loadError(QPdfDocument::Error e)
{
    switch (e) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("file not found");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("not a PDF file or damaged");
    case QPdfDocument::Error::IncorrectPassword:
        return QStringLiteral("protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("protected in a way that cannot be read");
    default:
        return QStringLiteral("cannot be read");
    }
}

bool open(QPdfDocument& document, const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile()) return fail(error, QStringLiteral("File not found: %1").arg(path));
    const QPdfDocument::Error e = document.load(path);
    if (e != QPdfDocument::Error::None) return fail(error, QStringLiteral("%1: %2").arg(path, loadError(e)));
    if (document.pageCount() < 1) return fail(error, QStringLiteral("%1 has no pages").arg(path));
    return true;
}

bool allGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x])) return false;
    }
    return true;
}
} // namespace

int pageCount(const QString& path, QString* error)
{
    QPdfDocument document;
    return open(document, path, error) ? document.pageCount() : 0;
}

bool largestImage(const QString& path, int page, PageImage* image, QString* error)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (page < 0 || size_t(page) >= pages.size())
            return fail(error, QStringLiteral("%1 has no page %2").arg(path).arg(page + 1));
        PageImage best;
        QPDFPageObjectHelper helper = pages[size_t(page)];
        for (auto& [name, object] : helper.getImages()) {
            QPDFObjectHandle dict = object.getDict();
            QPDFObjectHandle w = dict.getKey("/Width"), h = dict.getKey("/Height");
            if (!w.isInteger() || !h.isInteger()) continue;
            const long long width = w.getIntValue(), height = h.getIntValue();
            if (width <= 0 || height <= 0 || width * height <= qint64(best.width) * best.height) continue;
            QPDFObjectHandle bpc = dict.getKey("/BitsPerComponent");
            QPDFObjectHandle mask = dict.getKey("/ImageMask");
            QPDFObjectHandle filter = dict.getKey("/Filter");
            bool fax = filter.isName() && filter.getName() == "/CCITTFaxDecode";
            if (filter.isArray())
                for (QPDFObjectHandle f : filter.getArrayAsVector())
                    fax = fax || (f.isName() && f.getName() == "/CCITTFaxDecode");
            best.width = int(std::min<long long>(width, TiffLimits::kMaxImageSide));
            best.height = int(std::min<long long>(height, TiffLimits::kMaxImageSide));
            best.bilevel =
                fax || (mask.isBool() && mask.getBoolValue()) || (bpc.isInteger() && bpc.getIntValue() == 1);
        }
        if (best.width == 0) return fail(error, QString());
        *image = best;
        return true;
    } catch (const std::exception& e) {
        return fail(error, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(e.what())));
    }
}

bool renderPage(const QString& path, int page, double dpi, bool bilevel, PixImage* image, QString* error)
{
    QPdfDocument document;
    if (!open(document, path, error)) return false;
    if (page < 0 || page >= document.pageCount())
        return fail(error, QStringLiteral("%1 has no page %2").arg(path).arg(page + 1));
    if (!(dpi > 0)) return fail(error, QStringLiteral("No resolution to render %1 at").arg(path));
    const QSizeF points = document.pagePointSize(page);
    const double w = std::round(points.width() / 72.0 * dpi), h = std::round(points.height() / 72.0 * dpi);
    if (!(w >= 1 && h >= 1) || w > TiffLimits::kMaxImageSide || h > TiffLimits::kMaxImageSide ||
        w * h > double(TiffLimits::kMaxPagePixels))
        return fail(error, QStringLiteral("Page %1 of %2 is too large to render at %3 dpi")
                               .arg(page + 1)
                               .arg(path)
                               .arg(dpi));
    QImage rendered = document.render(page, QSize(int(w), int(h)));
    if (rendered.isNull())
        return fail(error, QStringLiteral("Cannot render page %1 of %2").arg(page + 1).arg(path));
    // Transparent areas are paper.
    QImage page32(rendered.size(), QImage::Format_RGB32);
    page32.fill(Qt::white);
    {
        QPainter painter(&page32);
        painter.drawImage(0, 0, rendered);
    }
    QImage result;
    if (bilevel)
        result = page32.convertToFormat(QImage::Format_Grayscale8)
                     .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
    else if (allGrey(page32))
        result = page32.convertToFormat(QImage::Format_Grayscale8);
    else
        result = page32;
    PixImage out = PixImage::fromQImage(result);
    if (out.isNull())
        return fail(error, QStringLiteral("Cannot convert page %1 of %2").arg(page + 1).arg(path));
    out.setResolution(dpi, dpi);
    out.setResolutionUnit(2);
    *image = std::move(out);
    return true;
}
} // namespace PdfPages
