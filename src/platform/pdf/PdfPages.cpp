#include "platform/pdf/PdfPages.h"

#include "platform/imaging/TiffLimits.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QTemporaryFile>

// qpdf's smart-pointer transition: use its std::shared_ptr interface only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
// A pixel is coloured when its channels differ by more than this.
constexpr int kColourSpread = 24;
// Grey values that are neither near black nor near white, and how much of a page they
// may cover for it to count as black and white.
constexpr int kMidGreyLow = 64;
constexpr int kMidGreyHigh = 191;
constexpr int kMaxMidGreyPercent = 8;
// Levels of /Pages nodes above a page beyond which the file is rendered from a copy with
// a flat page tree (real files nest a few levels; the renderer spins for minutes on
// thousands).
constexpr int kMaxPageTreeDepth = 64;
// Levels walked up from a page at most (a /Parent chain may loop), and nodes of the page
// tree walked down at most.
constexpr int kMaxWalk = 1 << 20;
// The page attributes a page inherits from the /Pages nodes above it.
constexpr const char* kInheritedKeys[] = {"/MediaBox", "/CropBox", "/Resources", "/Rotate"};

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

[[nodiscard]] bool allGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x])) return false;
    }
    return true;
}

[[nodiscard]] bool isFax(QPDFObjectHandle filter)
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
    // qpdf reads the page objects (the page tree and the images of each page).
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;
    // The file the renderer reads when the page tree had to be flattened.
    std::unique_ptr<QTemporaryFile> flattened;

    // Opens the objects with qpdf; false when qpdf cannot read the file (the renderer
    // may still, and decides).
    // From the file, or from bytes in memory (kept alive by the caller).
    [[nodiscard]] bool openObjects(const QByteArray* memory = nullptr)
    {
        const QByteArray encodedPath = QFile::encodeName(path);
        try {
            auto p = std::make_unique<QPDF>();
            p->setSuppressWarnings(true);
            if (memory)
                p->processMemoryFile("memory", memory->constData(), size_t(memory->size()));
            else
                p->processFile(encodedPath.constData());
            pdf = std::move(p);
        } catch (const std::exception&) {
            pages.clear();
            pdf.reset();
            return false;
        }
        // The page tree is walked on its own first: its depth is known even when qpdf's
        // page list cannot be made.
        walkTree();
        try {
            pages = QPDFPageDocumentHelper(*pdf).getAllPages();
        } catch (const std::exception&) {
            pages.clear();
        }
        return true;
    }

    // The page tree walked down from the catalogue's /Pages by its /Kids (without
    // recursion, each node once, at most kMaxWalk nodes): how deep it nests and, for
    // every page found, the attributes it inherits from the nodes above it.
    int walkedDepth = 0;
    std::map<QPDFObjGen, std::map<std::string, QPDFObjectHandle>> inheritedOf;
    void walkTree()
    {
        walkedDepth = 0;
        inheritedOf.clear();
        try {
            struct Frame
            {
                QPDFObjectHandle node;
                int depth;
                std::map<std::string, QPDFObjectHandle> inherited;
            };
            std::vector<Frame> stack;
            stack.push_back({pdf->getRoot().getKey("/Pages"), 0, {}});
            std::set<QPDFObjGen> seen;
            int visited = 0;
            while (!stack.empty() && ++visited <= kMaxWalk) {
                Frame frame = std::move(stack.back());
                stack.pop_back();
                QPDFObjectHandle& node = frame.node;
                if (!node.isDictionary()) continue;
                if (node.isIndirect() && !seen.insert(node.getObjGen()).second) continue;
                QPDFObjectHandle kids = node.getKey("/Kids");
                if (!kids.isArray()) {
                    if (node.isIndirect()) inheritedOf[node.getObjGen()] = frame.inherited;
                    continue;
                }
                walkedDepth = std::max(walkedDepth, frame.depth + 1);
                for (const char* key : kInheritedKeys)
                    if (node.hasKey(key)) frame.inherited[key] = node.getKey(key);
                const int count = kids.getArrayNItems();
                for (int i = count - 1; i >= 0; --i)
                    stack.push_back({kids.getArrayItem(i), frame.depth + 1, frame.inherited});
            }
        } catch (const std::exception&) {
        }
    }

    // How deep the page tree nests above its deepest page (counted up to limit + 1).
    int treeDepth(int limit) const
    {
        // The walk down counts the /Pages nodes; a page's /Parent chain counts the same.
        int deepest = std::min(walkedDepth, limit + 1);
        for (const QPDFPageObjectHelper& page : pages) {
            int depth = 0;
            QPDFObjectHandle node =
                const_cast<QPDFPageObjectHelper&>(page).getObjectHandle().getKey("/Parent");
            while (node.isDictionary() && depth <= limit) {
                ++depth;
                node = node.getKey("/Parent");
            }
            deepest = std::max(deepest, depth);
            if (deepest > limit) break;
        }
        return deepest;
    }

    // A copy of the file whose pages hang directly below one /Pages node (the attributes
    // they inherited copied onto them): the renderer spins on a deeply nested tree.
    [[nodiscard]] bool flatten(QByteArray* inMemory = nullptr)
    {
        try {
            // The attributes a page inherits from its tree, copied onto the page (qpdf's own
            // copy recurses once per level and overflows the stack on such trees).
            for (QPDFPageObjectHelper& page : pages) {
                QPDFObjectHandle object = page.getObjectHandle();
                const auto walked = inheritedOf.find(object.getObjGen());
                for (const char* key : kInheritedKeys) {
                    if (object.hasKey(key)) continue;
                    QPDFObjectHandle node = object.getKey("/Parent");
                    for (int level = 0; node.isDictionary() && level <= kMaxWalk; ++level) {
                        if (node.hasKey(key)) {
                            object.replaceKey(key, node.getKey(key));
                            break;
                        }
                        node = node.getKey("/Parent");
                    }
                    // A page without its /Parent links takes what the walk down found.
                    if (!object.hasKey(key) && walked != inheritedOf.end()) {
                        const auto value = walked->second.find(key);
                        if (value != walked->second.end()) object.replaceKey(key, value->second);
                    }
                }
            }
            QPDFObjectHandle kids = QPDFObjectHandle::newArray();
            QPDFObjectHandle node = pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
            for (QPDFPageObjectHelper& page : pages) {
                QPDFObjectHandle object = page.getObjectHandle();
                object.replaceKey("/Parent", node);
                kids.appendItem(object);
            }
            node.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
            node.replaceKey("/Kids", kids);
            node.replaceKey("/Count", QPDFObjectHandle::newInteger(int64_t(pages.size())));
            pdf->getRoot().replaceKey("/Pages", node);
            if (inMemory) {
                QPDFWriter writer(*pdf);
                writer.setOutputMemory();
                writer.write();
                std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
                *inMemory = QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                                       qsizetype(buffer->getSize()));
                return true;
            }
            auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                         QStringLiteral("/velmora-flat-XXXXXX.pdf"));
            if (!file->open()) return false;
            file->close();
            // The writer keeps the name's pointer until it has written.
            const QByteArray name = QFile::encodeName(file->fileName());
            QPDFWriter writer(*pdf, name.constData());
            writer.write();
            flattened = std::move(file);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

PdfPages::PdfPages() : d(std::make_unique<Data>()) {}
PdfPages::~PdfPages() = default;

bool PdfPages::open(const QString& path, QString* error)
{
    d = std::make_unique<Data>();
    d->path = path;
    if (!QFileInfo(path).isFile()) return fail(error, QStringLiteral("File not found: %1").arg(path));
    QString renderFrom = path;
    if (d->openObjects()) {
        if (int(d->pages.size()) > TiffLimits::kMaxPages)
            return fail(error,
                        QStringLiteral("%1 has more than %2 pages").arg(path).arg(TiffLimits::kMaxPages));
        if (d->treeDepth(kMaxPageTreeDepth) > kMaxPageTreeDepth) {
            // The renderer would spin for minutes on such a tree: it is read from a flat
            // copy, or refused at once when there are no pages to copy.
            if (d->pages.empty() || !d->flatten())
                return fail(error, QStringLiteral("%1: the page tree is nested more than %2 deep")
                                       .arg(path)
                                       .arg(kMaxPageTreeDepth));
            renderFrom = d->flattened->fileName();
        }
    }
    const QPdfDocument::Error e = d->document.load(renderFrom);
    if (e != QPdfDocument::Error::None) return fail(error, QStringLiteral("%1: %2").arg(path, loadError(e)));
    if (d->document.pageCount() < 1) return fail(error, QStringLiteral("%1 has no pages").arg(path));
    // qpdf's page list must be the renderer's, page for page; it is not when one reader
    // skipped a broken page that the other kept. The images are then not known.
    if (d->pdf && int(d->pages.size()) != d->document.pageCount()) d->pages.clear();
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

namespace {
// The largest image drawn on a page, and whether every image of it is bilevel.
[[nodiscard]] bool largestImageOf(QPDFPageObjectHelper& page, PdfPages::PageImage* image)
{
    try {
        PdfPages::PageImage best;
        bool allBilevel = true;
        // Every image drawn, stencil masks and images inside form XObjects included.
        page.forEachXObject(
            true,
            [&](QPDFObjectHandle& object, QPDFObjectHandle&, std::string const&) {
                QPDFObjectHandle dict = object.getDict();
                QPDFObjectHandle w = dict.getKey("/Width"), h = dict.getKey("/Height");
                if (!w.isInteger() || !h.isInteger()) return;
                const long long width = w.getIntValue(), height = h.getIntValue();
                if (width <= 0 || height <= 0 || width > TiffLimits::kMaxImageSide ||
                    height > TiffLimits::kMaxImageSide)
                    return;
                QPDFObjectHandle bpc = dict.getKey("/BitsPerComponent");
                QPDFObjectHandle mask = dict.getKey("/ImageMask");
                const bool bilevel = isFax(dict.getKey("/Filter")) ||
                                     (mask.isBool() && mask.getBoolValue()) ||
                                     (bpc.isInteger() && bpc.getIntValue() == 1);
                // A page that also holds a grey or colour image (a background under a text
                // mask, a photograph) is not a bilevel scan.
                allBilevel = allBilevel && bilevel;
                if (width * height <= qint64(best.width) * best.height) return;
                best.width = int(width);
                best.height = int(height);
            },
            [](QPDFObjectHandle object) { return object.isImage(false); });
        best.bilevel = allBilevel;
        if (best.width == 0) return false;
        *image = best;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

bool PdfPages::largestImage(int page, PageImage* image) const
{
    if (page < 0 || size_t(page) >= d->pages.size()) return false;
    return largestImageOf(d->pages[size_t(page)], image);
}

int PdfPages::inspectObjects(const QByteArray& bytes)
{
    Data data;
    if (!data.openObjects(&bytes)) return -1;
    if (int(data.pages.size()) > TiffLimits::kMaxPages) return -1;
    for (QPDFPageObjectHelper& page : data.pages) {
        PageImage image;
        // Only the walk through the page's objects is wanted: a page without an image is
        // no fault of the file.
        static_cast<void>(largestImageOf(page, &image));
    }
    if (data.treeDepth(kMaxPageTreeDepth) > kMaxPageTreeDepth) {
        QByteArray flat;
        if (data.flatten(&flat)) {
            // The flat copy reads back with the same pages.
            Data again;
            if (!again.openObjects(&flat) || again.pages.size() != data.pages.size() ||
                again.treeDepth(kMaxPageTreeDepth) > 1)
                std::abort();
        }
    }
    return int(data.pages.size());
}

namespace {
[[nodiscard]] bool fitsLimits(double w, double h)
{
    return w >= 1 && h >= 1 && w <= TiffLimits::kMaxImageSide && h <= TiffLimits::kMaxImageSide &&
           w * h <= double(TiffLimits::kMaxPagePixels);
}
} // namespace

double PdfPages::fittingDpi(const QSizeF& points, double dpi)
{
    const auto pixels = [&](double d, double side) { return std::round(side / 72.0 * d); };
    if (!(dpi > 0)) return 0;
    if (fitsLimits(pixels(dpi, points.width()), pixels(dpi, points.height()))) return dpi;
    const double w = points.width() / 72.0 * dpi, h = points.height() / 72.0 * dpi;
    if (!(w > 0 && h > 0)) return 0;
    const double scale =
        std::min({double(TiffLimits::kMaxImageSide) / w, double(TiffLimits::kMaxImageSide) / h,
                  std::sqrt(double(TiffLimits::kMaxPagePixels) / (w * h))});
    for (double lower = std::floor(dpi * scale); lower >= 1; lower -= 1)
        if (fitsLimits(pixels(lower, points.width()), pixels(lower, points.height()))) return lower;
    return 0;
}

bool PdfPages::looksBlackAndWhite(const QImage& paper)
{
    const QImage rgb = paper.format() == QImage::Format_RGB32 || paper.format() == QImage::Format_ARGB32
                           ? paper
                           : paper.convertToFormat(QImage::Format_RGB32);
    // Smoothing gives grey edges to black on white; a background, a grey or coloured
    // drawing gives areas. A few stray coloured pixels are not a coloured page.
    const qint64 pixels = qint64(rgb.width()) * rgb.height();
    qint64 coloured = 0, midGrey = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const int high = std::max({r, g, b}), low = std::min({r, g, b});
            if (high - low > kColourSpread)
                ++coloured;
            else if (low >= kMidGreyLow && high <= kMidGreyHigh)
                ++midGrey;
        }
    }
    return coloured * 1000 <= pixels && midGrey * 100 <= pixels * kMaxMidGreyPercent;
}

QImage PdfPages::renderImage(int page, double dpi, bool bilevelScan, QString* error) const
{
    if (page < 0 || page >= pageCount()) {
        fail(error, QStringLiteral("%1 has no page %2").arg(d->path).arg(page + 1));
        return QImage();
    }
    if (!(dpi > 0)) {
        fail(error, QStringLiteral("No resolution to render %1 at").arg(d->path));
        return QImage();
    }
    const QSizeF points = pageSize(page);
    const double w = std::round(points.width() / 72.0 * dpi), h = std::round(points.height() / 72.0 * dpi);
    if (!(w >= 1 && h >= 1)) {
        fail(error, QStringLiteral("Page %1 of %2 has no area (%3 x %4 points)")
                        .arg(page + 1)
                        .arg(d->path)
                        .arg(points.width())
                        .arg(points.height()));
        return QImage();
    }
    if (w > TiffLimits::kMaxImageSide || h > TiffLimits::kMaxImageSide ||
        w * h > double(TiffLimits::kMaxPagePixels)) {
        fail(error, QStringLiteral("Page %1 of %2 is too large to render at %3 dpi")
                        .arg(page + 1)
                        .arg(d->path)
                        .arg(dpi));
        return QImage();
    }
    QImage rendered = d->document.render(page, QSize(int(w), int(h)));
    if (rendered.isNull()) {
        fail(error, QStringLiteral("Cannot render page %1 of %2").arg(page + 1).arg(d->path));
        return QImage();
    }
    // Transparent areas are paper: each pixel put onto white where it lies, so that a large
    // page is not held twice.
    QImage paper = rendered;
    rendered = QImage();
    if (paper.format() != QImage::Format_ARGB32_Premultiplied && paper.format() != QImage::Format_RGB32)
        paper.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (paper.format() == QImage::Format_ARGB32_Premultiplied) {
        for (int y = 0; y < paper.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(paper.scanLine(y));
            for (int x = 0; x < paper.width(); ++x) {
                const QRgb p = line[x];
                const int clear = 255 - qAlpha(p);
                line[x] = qRgb(qRed(p) + clear, qGreen(p) + clear, qBlue(p) + clear);
            }
        }
        paper.reinterpretAsFormat(QImage::Format_RGB32);
    }
    if (bilevelScan && looksBlackAndWhite(paper))
        return paper.convertToFormat(QImage::Format_Grayscale8)
            .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
    if (allGrey(paper)) return paper.convertToFormat(QImage::Format_Grayscale8);
    return paper;
}

bool PdfPages::renderPage(int page, double dpi, bool bilevelScan, PixImage* image, QString* error) const
{
    const QImage rendered = renderImage(page, dpi, bilevelScan, error);
    if (rendered.isNull()) return false;
    PixImage out = PixImage::fromQImage(rendered);
    if (out.isNull())
        return fail(error, QStringLiteral("Cannot convert page %1 of %2").arg(page + 1).arg(d->path));
    out.setResolution(dpi, dpi);
    out.setResolutionUnit(2);
    *image = std::move(out);
    return true;
}
