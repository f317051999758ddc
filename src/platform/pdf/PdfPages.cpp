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

bool allGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x])) return false;
    }
    return true;
}

bool isFax(QPDFObjectHandle filter)
{
    if (filter.isName()) return filter.getName() == "/CCITTFaxDecode";
    if (filter.isArray())
        for (QPDFObjectHandle f : filter.getArrayAsVector())
            if (f.isName() && f.getName() == "/CCITTFaxDecode") return true;
    return false;
}
} // namespace

struct PdfPages::Data
{
    QString path;
    QPdfDocument document;
    // qpdf reads the page objects; it is opened on the first question about images.
    mutable std::unique_ptr<QPDF> pdf;
    mutable std::vector<QPDFPageObjectHelper> pages;
    mutable bool pdfTried = false;

    bool openObjects() const
    {
        if (pdfTried) return pdf != nullptr;
        pdfTried = true;
        try {
            auto p = std::make_unique<QPDF>();
            p->setSuppressWarnings(true);
            p->processFile(QFile::encodeName(path).constData());
            pages = QPDFPageDocumentHelper(*p).getAllPages();
            pdf = std::move(p);
        } catch (const std::exception&) {
            pages.clear();
        }
        return pdf != nullptr;
    }
};

PdfPages::PdfPages() : d(std::make_unique<Data>()) {}
PdfPages::~PdfPages() = default;

bool PdfPages::open(const QString& path, QString* error)
{
    d = std::make_unique<Data>();
    d->path = path;
    if (!QFileInfo(path).isFile()) return fail(error, QStringLiteral("File not found: %1").arg(path));
    const QPdfDocument::Error e = d->document.load(path);
    if (e != QPdfDocument::Error::None) return fail(error, QStringLiteral("%1: %2").arg(path, loadError(e)));
    if (d->document.pageCount() < 1) return fail(error, QStringLiteral("%1 has no pages").arg(path));
    return true;
}

int PdfPages::pageCount() const
{
    return d->document.pageCount();
}

QSizeF PdfPages::pageSize(int page) const
{
    return d->document.pagePointSize(page);
}

bool PdfPages::largestImage(int page, PageImage* image) const
{
    if (!d->openObjects() || page < 0 || size_t(page) >= d->pages.size()) return false;
    try {
        PageImage best;
        bool allBilevel = true;
        for (auto& [name, object] : d->pages[size_t(page)].getImages()) {
            QPDFObjectHandle dict = object.getDict();
            QPDFObjectHandle w = dict.getKey("/Width"), h = dict.getKey("/Height");
            if (!w.isInteger() || !h.isInteger()) continue;
            const long long width = w.getIntValue(), height = h.getIntValue();
            if (width <= 0 || height <= 0 || width > TiffLimits::kMaxImageSide ||
                height > TiffLimits::kMaxImageSide)
                continue;
            QPDFObjectHandle bpc = dict.getKey("/BitsPerComponent");
            QPDFObjectHandle mask = dict.getKey("/ImageMask");
            const bool bilevel = isFax(dict.getKey("/Filter")) || (mask.isBool() && mask.getBoolValue()) ||
                                 (bpc.isInteger() && bpc.getIntValue() == 1);
            // A page that also holds a grey or colour image (a background under a text
            // mask, a photograph) is not a bilevel scan.
            allBilevel = allBilevel && bilevel;
            if (width * height <= qint64(best.width) * best.height) continue;
            best.width = int(width);
            best.height = int(height);
        }
        best.bilevel = allBilevel;
        if (best.width == 0) return false;
        *image = best;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PdfPages::renderPage(int page, double dpi, bool bilevel, PixImage* image, QString* error) const
{
    if (page < 0 || page >= pageCount())
        return fail(error, QStringLiteral("%1 has no page %2").arg(d->path).arg(page + 1));
    if (!(dpi > 0)) return fail(error, QStringLiteral("No resolution to render %1 at").arg(d->path));
    const QSizeF points = pageSize(page);
    const double w = std::round(points.width() / 72.0 * dpi), h = std::round(points.height() / 72.0 * dpi);
    if (!(w >= 1 && h >= 1) || w > TiffLimits::kMaxImageSide || h > TiffLimits::kMaxImageSide ||
        w * h > double(TiffLimits::kMaxPagePixels))
        return fail(error, QStringLiteral("Page %1 of %2 is too large to render at %3 dpi")
                               .arg(page + 1)
                               .arg(d->path)
                               .arg(dpi));
    const QImage rendered = d->document.render(page, QSize(int(w), int(h)));
    if (rendered.isNull())
        return fail(error, QStringLiteral("Cannot render page %1 of %2").arg(page + 1).arg(d->path));
    // Transparent areas are paper.
    QImage paper(rendered.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        painter.drawImage(0, 0, rendered);
    }
    QImage result;
    if (bilevel)
        result = paper.convertToFormat(QImage::Format_Grayscale8)
                     .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
    else if (allGrey(paper))
        result = paper.convertToFormat(QImage::Format_Grayscale8);
    else
        result = paper;
    PixImage out = PixImage::fromQImage(result);
    if (out.isNull())
        return fail(error, QStringLiteral("Cannot convert page %1 of %2").arg(page + 1).arg(d->path));
    out.setResolution(dpi, dpi);
    out.setResolutionUnit(2);
    *image = std::move(out);
    return true;
}
