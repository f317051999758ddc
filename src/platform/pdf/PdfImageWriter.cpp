#include "platform/pdf/PdfImageWriter.h"

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffLimits.h"
#include "platform/system/TempBeside.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QTimeZone>

// qpdf's smart-pointer transition: use its std::shared_ptr interface only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace PdfImageWriter {
namespace {
// The end of the writer's pipeline: the bytes go into a file. A write the disk does not take
// (a full disk) is remembered, and nothing more is written; the writer runs to its end (it
// may not be stopped from within its pipeline) and the write is then a failure.
class FilePipeline : public Pipeline
{
public:
    explicit FilePipeline(QFile& file) : Pipeline("PDF file", nullptr), m_file(file) {}
    void write(unsigned char const* data, size_t len) override
    {
        if (m_failed) return;
        if (m_file.write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len)) m_failed = true;
    }
    void finish() override
    {
        if (!m_failed && !m_file.flush()) m_failed = true;
    }
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    QFile& m_file;
    bool m_failed = false;
};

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

[[nodiscard]] bool faxPage(const QString& tiff, int page, const Options& options, PageImage* out,
                           QString* error)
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

[[nodiscard]] bool decodedPage(const QString& tiff, int page, const Options& options, PageImage* out,
                               QString* error)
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

// ---- Invisible text

// Character codes of the text fonts: each font maps the codes kFirstCode.. to the
// characters in the order they were first used, so any text can be written.
constexpr int kFirstCode = 33;
constexpr int kCodesPerFont = 256 - kFirstCode;
// Glyph space of the text fonts (1/1000 of the size): every glyph is kGlyphWidth wide, its
// cell runs from kDescent below the baseline to kAscent above it.
constexpr int kGlyphWidth = 500;
constexpr int kAscent = 800;
constexpr int kDescent = 200;
// The least space kept between two words of a line, in font sizes (extractors take a gap of
// about a tenth of the size as a word break), and the least width a word is drawn at, as a
// share of its box, when the next word's box begins inside it.
constexpr double kMinWordGap = 0.2;
constexpr double kMinDrawnWidth = 0.05;

struct TextFonts
{
    std::map<char32_t, std::pair<int, int>> codeOf; // character -> (font index, code)
    std::vector<std::vector<char32_t>> fonts;       // characters of each font, by code

    std::pair<int, int> code(char32_t c)
    {
        auto it = codeOf.find(c);
        if (it != codeOf.end()) return it->second;
        if (fonts.empty() || int(fonts.back().size()) >= kCodesPerFont) fonts.emplace_back();
        const std::pair<int, int> code{int(fonts.size()) - 1, kFirstCode + int(fonts.back().size())};
        fonts.back().push_back(c);
        codeOf.emplace(c, code);
        return code;
    }
};

std::string fontName(int index)
{
    return "/VmOcr" + std::to_string(index + 1);
}

QByteArray number(double v)
{
    QByteArray text = QByteArray::number(v, 'f', 3);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

// One word of a line in points, PDF space (y up).
struct PlacedWord
{
    QList<char32_t> chars;
    double left = 0;
    double width = 0;
    double top = 0;
    double bottom = 0;
};

// The characters of a word as drawn: its text without controls, whole.
QList<char32_t> drawnChars(const QString& text)
{
    QList<char32_t> chars;
    for (const char32_t c : text.trimmed().toUcs4())
        if (c >= 32 && c != 0x7F) chars << c;
    return chars;
}

// The lines of the words: consecutive words of the same line number, each word of line -1
// on its own; words without text or box are left out.
std::vector<std::vector<PlacedWord>> placedLines(const QList<TextWord>& words, double xDpi, double yDpi,
                                                 double pageHeight)
{
    std::vector<std::vector<PlacedWord>> lines;
    bool open = false;
    int line = -1;
    for (const TextWord& word : words) {
        PlacedWord placed;
        placed.chars = drawnChars(word.text);
        if (placed.chars.isEmpty() || !(word.box.width() > 0) || !(word.box.height() > 0)) continue;
        placed.left = word.box.left() * 72.0 / xDpi;
        placed.width = word.box.width() * 72.0 / xDpi;
        placed.top = pageHeight - word.box.top() * 72.0 / yDpi;
        placed.bottom = pageHeight - word.box.bottom() * 72.0 / yDpi;
        if (!std::isfinite(placed.left + placed.width + placed.top + placed.bottom) ||
            placed.top - placed.bottom < 0.1)
            continue;
        if (!open || word.line < 0 || word.line != line) lines.emplace_back();
        lines.back().push_back(std::move(placed));
        open = true;
        line = word.line;
    }
    return lines;
}

// The baseline of each word of a line and the line's glyph height (points). A straight line
// (its words' bottoms drift by less than a third of a word's height from one end to the
// other) has one baseline and one size, from its box, so that extractors keep its words on
// one line; a skewed line follows the straight line fitted through its words' bottoms.
std::vector<double> baselinesOf(const std::vector<PlacedWord>& line, double* size)
{
    const size_t n = line.size();
    std::vector<double> heights;
    double top = line.front().top;
    double bottom = line.front().bottom;
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const PlacedWord& w : line) {
        heights.push_back(w.top - w.bottom);
        top = std::max(top, w.top);
        bottom = std::min(bottom, w.bottom);
        const double x = w.left + w.width / 2;
        sumX += x;
        sumY += w.bottom;
        sumXX += x * x;
        sumXY += x * w.bottom;
    }
    std::nth_element(heights.begin(), heights.begin() + long(n / 2), heights.end());
    const double typical = heights[n / 2];
    const double spread = double(n) * sumXX - sumX * sumX;
    const double slope = n > 1 && spread > 1e-9 ? (double(n) * sumXY - sumX * sumY) / spread : 0.0;
    const double span = line.back().left + line.back().width - line.front().left;
    const double descent = double(kDescent) / (kAscent + kDescent);
    std::vector<double> baselines(n);
    if (std::abs(slope * span) < typical / 3) {
        *size = top - bottom;
        std::fill(baselines.begin(), baselines.end(), bottom + *size * descent);
        return baselines;
    }
    *size = typical;
    const double intercept = (sumY - slope * sumX) / double(n);
    for (size_t i = 0; i < n; ++i)
        baselines[i] = intercept + slope * (line[i].left + line[i].width / 2) + typical * descent;
    return baselines;
}

// The drawing of the words, invisible, one text object per line: each word whole at its
// box's left, stretched (Tz) so its advance is its box's width, and an explicit space
// between the words of a line stretched over the gap to the next word, so extractors give
// the words back whole and separated, line by line in the order given.
QByteArray wordsDrawing(const QList<TextWord>& words, double xDpi, double yDpi, double pageHeight,
                        TextFonts& fonts)
{
    QByteArray out;
    for (const std::vector<PlacedWord>& line : placedLines(words, xDpi, yDpi, pageHeight)) {
        double size = 0;
        const std::vector<double> baselines = baselinesOf(line, &size);
        // The glyph cell (ascent + descent) is the font size.
        const double fontSize = size * 1000.0 / (kAscent + kDescent);
        const double advance = fontSize * kGlyphWidth / 1000.0; // of one glyph at 100 %
        out += "BT 3 Tr\n";
        int font = -1;
        QByteArray run;
        const auto flush = [&]() {
            if (!run.isEmpty()) out += " <" + run + "> Tj";
            run.clear();
        };
        const auto show = [&](char32_t c) {
            const auto [index, code] = fonts.code(c);
            if (index != font) {
                flush();
                out += ' ' + QByteArray::fromStdString(fontName(index)) + ' ' + number(fontSize) + " Tf";
                font = index;
            }
            run += QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
        };
        for (size_t i = 0; i < line.size(); ++i) {
            const PlacedWord& word = line[i];
            // An OCR engine's box may run past the word's ink into the next word's; drawn as
            // wide as that, the word would touch or overlap the next one and extractors would
            // run the two together. The word is drawn narrower then, so that a real space
            // (kMinWordGap of the size) stays before the next word's left.
            double width = word.width;
            if (i + 1 < line.size()) {
                const double room = line[i + 1].left - kMinWordGap * fontSize - word.left;
                if (width > room) width = std::max(room, word.width * kMinDrawnWidth);
            }
            const double scale = std::clamp(100.0 * width / (word.chars.size() * advance), 1.0, 10000.0);
            out +=
                "1 0 0 1 " + number(word.left) + ' ' + number(baselines[i]) + " Tm " + number(scale) + " Tz";
            for (const char32_t c : word.chars)
                show(c);
            flush();
            if (i + 1 < line.size()) {
                const double gap = line[i + 1].left - (word.left + width);
                out += ' ' + number(std::clamp(100.0 * gap / advance, 1.0, 10000.0)) + " Tz";
                show(U' ');
                flush();
            }
            out += '\n';
        }
        out += "ET\n";
    }
    return out;
}

QByteArray utf16Hex(char32_t c)
{
    const QString text = QString::fromUcs4(&c, 1);
    QByteArray hex;
    for (const QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

QByteArray toUnicodeCMap(const std::vector<char32_t>& chars)
{
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    for (size_t start = 0; start < chars.size(); start += 100) {
        const size_t end = std::min(chars.size(), start + 100);
        cmap += QByteArray::number(qulonglong(end - start)) + " beginbfchar\n";
        for (size_t i = start; i < end; ++i)
            cmap += '<' + QByteArray::number(int(kFirstCode + i), 16).toUpper() + "> <" + utf16Hex(chars[i]) +
                    ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

// A Type 3 font whose glyphs draw nothing, mapping its codes to the characters.
QPDFObjectHandle textFont(QPDF& pdf, int index, const std::vector<char32_t>& chars, QPDFObjectHandle glyph)
{
    const std::string box = "[0 -" + std::to_string(kDescent) + ' ' + std::to_string(kGlyphWidth) + ' ' +
                            std::to_string(kAscent) + ']';
    QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
    std::string differences = "[" + std::to_string(kFirstCode);
    std::string widths = "[";
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string name = "/g" + std::to_string(kFirstCode + int(i));
        procs.replaceKey(name, glyph);
        differences += ' ' + name;
        widths += std::to_string(kGlyphWidth) + ' ';
    }
    differences += ']';
    widths += ']';
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type3 /FontBBox " + box +
        " /FontMatrix [0.001 0 0 0.001 0 0] /Encoding << /Type /Encoding /Differences " + differences +
        " >> /FirstChar " + std::to_string(kFirstCode) + " /LastChar " +
        std::to_string(kFirstCode + int(chars.size()) - 1) + " /Widths " + widths + " /Resources << >> >>");
    font.replaceKey("/CharProcs", procs);
    font.replaceKey("/ToUnicode", pdf.newStream(bytes(toUnicodeCMap(chars))));
    font.replaceKey("/FontDescriptor",
                    pdf.makeIndirectObject(QPDFObjectHandle::parse(
                        "<< /Type /FontDescriptor /FontName /VelmoraOcrText" + std::to_string(index + 1) +
                        " /Flags 4 /FontBBox " + box + " /ItalicAngle 0 /Ascent " + std::to_string(kAscent) +
                        " /Descent -" + std::to_string(kDescent) + " /CapHeight " + std::to_string(kAscent) +
                        " /StemV 0 >>")));
    return pdf.makeIndirectObject(font);
}

// ---- Pages

struct WrittenPage
{
    QPDFObjectHandle page;
    bool hasText = false;
};

WrittenPage buildPage(QPDF& pdf, const PageImage& page, const QList<TextWord>& words, TextFonts& fonts)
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
    const QByteArray text = wordsDrawing(words, page.xDpi, page.yDpi, h, fonts);
    const QByteArray drawing = QByteArrayLiteral("q ") + QByteArray::number(w, 'f', 4) + " 0 0 " +
                               QByteArray::number(h, 'f', 4) + " 0 0 cm /Im0 Do Q\n" + text;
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
    return WrittenPage{pdf.makeIndirectObject(pageDict), !text.isEmpty()};
}

// ---- PDF/A

void putUInt32(QByteArray& out, qsizetype at, quint32 v)
{
    out[at] = char(v >> 24);
    out[at + 1] = char(v >> 16);
    out[at + 2] = char(v >> 8);
    out[at + 3] = char(v);
}

void appendUInt32(QByteArray& out, quint32 v)
{
    out.append(4, '\0');
    putUInt32(out, out.size() - 4, v);
}

void appendUInt16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v));
}

void appendFixed(QByteArray& out, double v)
{
    appendUInt32(out, quint32(qint32(std::lround(v * 65536.0))));
}

QByteArray xyzTag(double x, double y, double z)
{
    QByteArray tag("XYZ \0\0\0\0", 8);
    appendFixed(tag, x);
    appendFixed(tag, y);
    appendFixed(tag, z);
    return tag;
}

QByteArray textDescriptionTag(const QByteArray& ascii)
{
    QByteArray tag("desc\0\0\0\0", 8);
    appendUInt32(tag, quint32(ascii.size() + 1));
    tag += ascii;
    tag += '\0';
    appendUInt32(tag, 0); // Unicode language
    appendUInt32(tag, 0); // Unicode count
    appendUInt16(tag, 0); // ScriptCode code
    tag += '\0';          // ScriptCode count
    tag.append(67, '\0');
    return tag;
}

QByteArray textTag(const QByteArray& ascii)
{
    QByteArray tag("text\0\0\0\0", 8);
    tag += ascii;
    tag += '\0';
    return tag;
}

// The sRGB tone curve as a table of 1024 entries.
QByteArray srgbCurveTag()
{
    QByteArray tag("curv\0\0\0\0", 8);
    constexpr int kEntries = 1024;
    appendUInt32(tag, kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const double v = double(i) / (kEntries - 1);
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        appendUInt16(tag, quint16(std::lround(linear * 65535.0)));
    }
    return tag;
}

QByteArray xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Dates as the document information and XMP write them.
QByteArray pdfDate(const QDateTime& t)
{
    const int offset = t.offsetFromUtc() / 60;
    QByteArray zone = offset == 0
                          ? QByteArray("Z")
                          : (offset > 0 ? "+" : "-") +
                                QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + '\'' +
                                QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + '\'';
    return "D:" + t.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + zone;
}

QByteArray xmpDate(const QDateTime& t)
{
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate).toLatin1();
}

QByteArray xmpPacket(const Options& options, const QByteArray& producer, const QDateTime& now)
{
    QByteArray xmp = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                     "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                     "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                     "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                     "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
                     "</rdf:Description>\n"
                     "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                     "<xmp:CreateDate>" +
                     xmpDate(now) + "</xmp:CreateDate>\n<xmp:ModifyDate>" + xmpDate(now) +
                     "</xmp:ModifyDate>\n<xmp:CreatorTool>" + producer +
                     "</xmp:CreatorTool>\n</rdf:Description>\n"
                     "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                     "<pdf:Producer>" +
                     producer + "</pdf:Producer>\n";
    if (!options.keywords.isEmpty())
        xmp += "<pdf:Keywords>" + xmlEscaped(options.keywords) + "</pdf:Keywords>\n";
    xmp += "</rdf:Description>\n";
    if (!options.title.isEmpty())
        xmp += "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
               "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
               xmlEscaped(options.title) + "</rdf:li></rdf:Alt></dc:title>\n</rdf:Description>\n";
    xmp += "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>\n";
    return xmp;
}

void makePdfA(QPDF& pdf, const Options& options, QPDFObjectHandle info)
{
    const QByteArray producer = "Velmora";
    const QDateTime now = QDateTime::currentDateTime();
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(producer.toStdString()));
    info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(producer.toStdString()));
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(pdfDate(now).toStdString()));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(pdfDate(now).toStdString()));

    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle metadata = pdf.newStream(bytes(xmpPacket(options, producer, now)));
    metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    root.replaceKey("/Metadata", metadata);

    QPDFObjectHandle profile = pdf.newStream(bytes(srgbIccProfile()));
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    QPDFObjectHandle intent = QPDFObjectHandle::parse(
        "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1) "
        "/Info (sRGB IEC61966-2.1) /RegistryName (http://www.color.org) >>");
    intent.replaceKey("/DestOutputProfile", profile);
    QPDFObjectHandle intents = QPDFObjectHandle::newArray();
    intents.appendItem(pdf.makeIndirectObject(intent));
    root.replaceKey("/OutputIntents", intents);
}
} // namespace

QByteArray srgbIccProfile()
{
    struct Tag
    {
        const char* signature;
        QByteArray data;
    };
    const QByteArray curve = srgbCurveTag();
    const Tag tags[] = {
        {"desc", textDescriptionTag("sRGB IEC61966-2.1")},
        {"cprt", textTag("No copyright, use freely")},
        {"wtpt", xyzTag(0.9642, 1.0, 0.8249)},
        {"rXYZ", xyzTag(0.4361, 0.2225, 0.0139)},
        {"gXYZ", xyzTag(0.3851, 0.7169, 0.0971)},
        {"bXYZ", xyzTag(0.1431, 0.0606, 0.7141)},
        {"rTRC", curve},
        {"gTRC", curve},
        {"bTRC", curve},
    };
    constexpr int kTags = int(sizeof(tags) / sizeof(tags[0]));
    QByteArray profile(128, '\0');
    putUInt32(profile, 8, 0x02100000); // version 2.1
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, "RGB ");
    profile.replace(20, 4, "XYZ ");
    const quint16 date[6] = {2024, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        profile[24 + 2 * i] = char(date[i] >> 8);
        profile[25 + 2 * i] = char(date[i]);
    }
    profile.replace(36, 4, "acsp");
    putUInt32(profile, 68, quint32(std::lround(0.9642 * 65536)));
    putUInt32(profile, 72, quint32(std::lround(1.0 * 65536)));
    putUInt32(profile, 76, quint32(std::lround(0.8249 * 65536)));
    appendUInt32(profile, kTags);
    const qsizetype table = profile.size();
    profile.append(12 * kTags, '\0');
    // The three curves share one copy of their data.
    qsizetype curveAt = 0;
    for (int i = 0; i < kTags; ++i) {
        qsizetype at = 0;
        if (tags[i].data == curve && curveAt) {
            at = curveAt;
        } else {
            while (profile.size() % 4)
                profile.append('\0');
            at = profile.size();
            profile += tags[i].data;
            if (tags[i].data == curve) curveAt = at;
        }
        profile.replace(table + 12 * i, 4, tags[i].signature);
        putUInt32(profile, table + 12 * i + 4, quint32(at));
        putUInt32(profile, table + 12 * i + 8, quint32(tags[i].data.size()));
    }
    while (profile.size() % 4)
        profile.append('\0');
    putUInt32(profile, 0, quint32(profile.size()));
    return profile;
}

struct Document::Private
{
    Options options;
    QPDF pdf;
    std::vector<WrittenPage> pages;
    TextFonts fonts;
};

Document::Document(const Options& options) : d(std::make_unique<Private>())
{
    d->options = options;
    d->pdf.setSuppressWarnings(true);
    d->pdf.emptyPDF();
}

Document::~Document() = default;

int Document::pageCount() const
{
    return int(d->pages.size());
}

bool Document::addPage(const QString& tiff, int page, const QList<TextWord>& words, QString* error)
{
    QString why;
    PageImage image;
    if (!faxPage(tiff, page, d->options, &image, &why)) {
        if (!why.isEmpty()) return fail(error, why);
        if (!decodedPage(tiff, page, d->options, &image, &why))
            return fail(error, why.isEmpty() ? QStringLiteral("Cannot read page %1 of %2").arg(page).arg(tiff)
                                             : why);
    }
    if (image.width <= 0 || image.height <= 0 || uint32_t(image.width) > TiffLimits::kMaxImageSide ||
        uint32_t(image.height) > TiffLimits::kMaxImageSide)
        return fail(error, QStringLiteral("Page %1 of %2 has no usable size").arg(page).arg(tiff));
    try {
        d->pages.push_back(buildPage(d->pdf, image, words, d->fonts));
    } catch (const std::exception& e) {
        return fail(error, QStringLiteral("Cannot add page %1 of %2: %3")
                               .arg(page)
                               .arg(tiff, QString::fromLocal8Bit(e.what())));
    }
    return true;
}

bool Document::write(const QString& pdfPath, QString* error)
{
    if (pdfPath.isEmpty()) return fail(error, QStringLiteral("No file name to write the PDF as"));
    TempBeside temp(pdfPath);
    if (!temp.created(error)) return false;
    try {
        QPDF& pdf = d->pdf;
        // The fonts know every character only now: they are made once, for all pages.
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        if (!d->fonts.fonts.empty()) {
            // Every glyph draws nothing; d1 gives its width and box: wx wy llx lly urx ury.
            QPDFObjectHandle glyph =
                pdf.newStream(std::to_string(kGlyphWidth) + " 0 0 -" + std::to_string(kDescent) + ' ' +
                              std::to_string(kGlyphWidth) + ' ' + std::to_string(kAscent) + " d1\n");
            for (size_t i = 0; i < d->fonts.fonts.size(); ++i)
                fonts.replaceKey(fontName(int(i)), textFont(pdf, int(i), d->fonts.fonts[i], glyph));
            fonts = pdf.makeIndirectObject(fonts);
        }
        QPDFPageDocumentHelper helper(pdf);
        for (WrittenPage& page : d->pages) {
            if (page.hasText) page.page.getKey("/Resources").replaceKey("/Font", fonts);
            helper.addPage(QPDFPageObjectHelper(page.page), false);
        }
        d->pages.clear();
        QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        if (!d->options.title.isEmpty())
            info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(d->options.title.toStdString()));
        if (!d->options.keywords.isEmpty())
            info.replaceKey("/Keywords",
                            QPDFObjectHandle::newUnicodeString(d->options.keywords.toStdString()));
        if (d->options.pdfA) makePdfA(pdf, d->options, info);
        if (info.getKeys().size() > 0) pdf.getTrailer().replaceKey("/Info", info);
        QFile file(temp.path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(error, QStringLiteral("Cannot write %1: %2").arg(pdfPath, file.errorString()));
        FilePipeline out(file);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&out);
        writer.setDeterministicID(true);
        if (d->options.pdfA) writer.setMinimumPDFVersion("1.7");
        writer.write();
        file.close();
        if (out.failed() || file.error() != QFileDevice::NoError)
            return fail(error, QStringLiteral("Cannot write %1: %2").arg(pdfPath, file.errorString()));
    } catch (const std::exception& e) {
        return fail(error,
                    QStringLiteral("Cannot write %1: %2").arg(pdfPath, QString::fromLocal8Bit(e.what())));
    }
    return temp.commit(error);
}

bool writeTiff(const QString& tiff, const QString& pdfPath, const Options& options, QString* error)
{
    QString why;
    if (pdfPath.isEmpty()) return fail(error, QStringLiteral("No file name to write the PDF as"));
    const int pages = TiffFile::pageCount(tiff, &why);
    if (pages <= 0) return fail(error, why.isEmpty() ? QStringLiteral("%1 has no pages").arg(tiff) : why);
    Document document(options);
    for (int page = 1; page <= pages; ++page)
        if (!document.addPage(tiff, page, {}, error)) return false;
    return document.write(pdfPath, error);
}
} // namespace PdfImageWriter
