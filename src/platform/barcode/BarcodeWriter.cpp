// The barcode generator over zxing-cpp's writers, with our own Industrial 2 of 5 and patch
// code encoders.

#include "platform/barcode/BarcodeWriter.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <exception>
#include <vector>

namespace Barcode {
namespace {
// Bars of a linear code as widths in pixels, bars at even places.
using WriterBarWidths = std::vector<int>;

// Quiet zone on each side of a linear code, in narrow bars.
constexpr int kWriterQuietModules = 10;
// The same for a matrix code, in modules.
constexpr int kWriterMatrixQuiet = 4;

// An empty text passes here; writeBarcode refuses that before any format is looked at. Lower case
// letters fail, since nothing converts them. Code 39 and Code 93 share this check.
[[nodiscard]] bool writerIsCode39Plain(const QString& text)
{
    static const QString allowed = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -+.$/%");
    for (QChar c : text)
        if (!allowed.contains(c)) return false;
    return true;
}

// Works on UTF-16 units. A character outside the basic plane is stored as two surrogates, both far
// above 127, so it fails as well. Control characters pass.
[[nodiscard]] bool writerIsAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 127) return false;
    return true;
}

// Compares with '0' and '9' rather than using QChar::isDigit, which also accepts the digits of
// other scripts. industrial2of5Pattern uses each character minus '0' as a table index, so such a
// digit would index outside its ten entries. Empty text gives false.
[[nodiscard]] bool writerAllDigits(const QString& text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return !text.isEmpty();
}

// Filled by zxingWriteRequest and consumed by zxingWriteModules. The format has no initial value,
// so read it only after zxingWriteRequest has returned true.
struct ZxingWriteRequest
{
    ZXing::BarcodeFormat format;
    QString text; // what zxing encodes
};

// The six digits of the UPC-E form of an 11-digit UPC-A number (number system,
// manufacturer M1-M5, product P1-P5) by zero suppression; empty when it has none.
QString upcEFromUpcA(const QString& a)
{
    // The length is tested first, so that a[0] exists. Zero suppression is defined for number
    // systems 0 and 1 alone.
    if (a.size() != 11 || (a[0] != u'0' && a[0] != u'1')) return QString();
    const QString m = a.mid(1, 5), p = a.mid(6, 5);
    // The sixth digit tells a decoder where the zeros go back in. Here it is M3 itself, 0 to 2:
    // 01210000345 has m = 12100 and p = 00345, which gives 12 + 345 + 1 = 123451.
    if (m.mid(3, 2) == u"00" && m[2] <= u'2' && p.left(2) == u"00") return m.left(2) + p.mid(2, 3) + m[2];
    // M3 is 3 or more by now, as the line above took the smaller ones. With m = 12300 and p =
    // 00045 the result is 123453.
    if (m.mid(3, 2) == u"00" && p.left(3) == u"000") return m.left(3) + p.mid(3, 2) + QLatin1Char('3');
    // M4 is not zero here, or the line above would have matched. With m = 12340 and p = 00005 the
    // result is 123454.
    if (m[4] == u'0' && p.left(4) == u"0000") return m.left(4) + p[4] + QLatin1Char('4');
    // The product digit itself comes last and must be 5 to 9, because 0 to 4 mark the three forms
    // above. With m = 12345 and p = 00007 the result is 123457.
    if (m[4] != u'0' && p.left(4) == u"0000" && p[4] >= u'5') return m + p[4];
    return QString();
}

// The zxing format and text of a request, or false with the reason.
[[nodiscard]] bool zxingWriteRequest(const QString& text, WriteFormat format, ZxingWriteRequest* out,
                                     QString* error)
{
    using F = ZXing::BarcodeFormat;
    const auto refuse = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The text goes through unchanged unless a case below replaces it. Formats without a check of
    // their own, such as Codabar or EAN 13, leave it to the zxing writer to reject bad text, and
    // zxingWriteModules turns that exception into a reason.
    out->text = text;
    switch (format) {
    case WriteFormat::Code39:
        if (!writerIsCode39Plain(text))
            return refuse(QStringLiteral(
                "Code 39 allows only the digits 0-9, the letters A-Z, space and - + . $ / %."));
        out->format = F::Code39;
        return true;
    case WriteFormat::Code39Extended:
        if (!writerIsAscii(text))
            return refuse(QStringLiteral("Code 39 Extended allows only ASCII characters."));
        // The same zxing format as plain Code 39; the two cases differ in the characters they let
        // through.
        out->format = F::Code39;
        return true;
    case WriteFormat::Code93:
        if (!writerIsCode39Plain(text))
            return refuse(QStringLiteral(
                "Code 93 allows only the digits 0-9, the letters A-Z, space and - + . $ / %."));
        out->format = F::Code93;
        return true;
    case WriteFormat::Code93Extended:
        if (!writerIsAscii(text))
            return refuse(QStringLiteral("Code 93 Extended allows only ASCII characters."));
        out->format = F::Code93;
        return true;
    case WriteFormat::Interleaved2of5:
        if (!writerAllDigits(text))
            return refuse(QStringLiteral("Interleaved 2 of 5 allows only the digits 0-9."));
        // Digits are encoded in pairs, one in the bars and one in the spaces between them, so the
        // count must be even: 123 is encoded as 0123.
        if (text.size() % 2) out->text = QLatin1Char('0') + text;
        out->format = F::ITF;
        return true;
    case WriteFormat::Codabar:
        out->format = F::Codabar;
        return true;
    case WriteFormat::Code128:
        if (!writerIsAscii(text)) return refuse(QStringLiteral("Code 128 allows only ASCII characters."));
        out->format = F::Code128;
        return true;
    case WriteFormat::Ean128:
        if (!writerIsAscii(text)) return refuse(QStringLiteral("EAN-128 allows only ASCII characters."));
        // Added after the ASCII check, which would refuse 0xf1. It goes into the request and not
        // into the caller's text, so it is not drawn under the bars.
        out->text = QChar(0xf1) + text; // zxing's FNC1
        out->format = F::Code128;
        return true;
    case WriteFormat::UpcA:
        out->format = F::UPCA;
        return true;
    case WriteFormat::UpcE:
        if (!writerAllDigits(text)) return refuse(QStringLiteral("UPC-E allows only the digits 0-9."));
        // Six digits get number system 0, so 123451 becomes 0123451. Lengths that match neither
        // branch, 7 and 8 among them, go to zxing as they are.
        if (text.size() == 6) {
            out->text = QLatin1Char('0') + text;
        } else if (text.size() >= 10 && text.size() <= 12) {
            // The UPC-A form: number system (0 when left out), manufacturer, product and
            // its check digit when given.
            const QString upcA = text.size() == 10 ? QLatin1Char('0') + text : text;
            // A twelfth digit is the check digit and takes no part in the compression.
            const QString compressed = upcEFromUpcA(upcA.left(11));
            if (compressed.isEmpty()) return refuse(QStringLiteral("This UPC-A number has no UPC-E form."));
            // UPC-E keeps the check digit of its UPC-A number, so it is carried over: 012100003454
            // becomes 0 + 123451 + 4. With 11 digits mid(11) is empty and no check digit is passed
            // on.
            out->text = upcA.left(1) + compressed + upcA.mid(11);
        }
        out->format = F::UPCE;
        return true;
    case WriteFormat::Ean8:
        out->format = F::EAN8;
        return true;
    case WriteFormat::Ean13:
        out->format = F::EAN13;
        return true;
    case WriteFormat::QrCode:
        out->format = F::QRCode;
        return true;
    case WriteFormat::DataMatrix:
        if (!writerIsAscii(text))
            return refuse(QStringLiteral("Data Matrix allows only ASCII characters here."));
        out->format = F::DataMatrix;
        return true;
    case WriteFormat::Pdf417:
        out->format = F::PDF417;
        return true;
    case WriteFormat::Aztec:
        out->format = F::Aztec;
        return true;
    // writeBarcode draws these two from their own patterns before it would get here.
    case WriteFormat::Industrial2of5:
    case WriteFormat::PatchCode:
        break;
    }
    return refuse(QStringLiteral("No writer for this symbology."));
}

// The modules of zxing's answer, or an empty matrix with the reason.
ZXing::BitMatrix zxingWriteModules(const ZxingWriteRequest& request, QString* error)
{
    // No exception leaves this function. A failure gives a matrix of width 0, which is what
    // writeBarcode tests for.
    try {
        ZXing::MultiFormatWriter writer(request.format);
        // writeBarcode adds the quiet zone itself, so a margin from zxing would be counted twice.
        writer.setMargin(0);
        // These formats take text beyond ASCII here. Data Matrix is not in the list because
        // zxingWriteRequest has already limited it to ASCII.
        if (request.format == ZXing::BarcodeFormat::QRCode || request.format == ZXing::BarcodeFormat::Aztec ||
            request.format == ZXing::BarcodeFormat::PDF417)
            writer.setEncoding(ZXing::CharacterSet::UTF8);
        // A size of 0 by 0 asks for the symbol's natural size, leaving the scaling by bar width to
        // writeBarcode.
        return writer.encode(request.text.toStdWString(), 0, 0);
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
    } catch (...) {
        if (error) *error = QStringLiteral("The barcode could not be encoded.");
    }
    return ZXing::BitMatrix();
}

// Draws the text centred under the bars area and returns the finished image.
QImage composeWriterImage(const QImage& symbol, const QString& text, const WriteOptions& options,
                          int quietLeft)
{
    // Points to pixels at 96 dpi: a font size of 36 gives 48 pixels.
    const int fontPixels =
        options.fontSize > 0 ? int(std::lround(double(options.fontSize) * kTextDpi / 72.0)) : 0;
    QFont font(QStringLiteral("DejaVu Sans"));
    // Includes the gap above the text. It stays 0 when there is no text to draw, and the steps
    // below test it for that.
    int textHeight = 0;
    if (fontPixels > 0 && !text.isEmpty()) {
        font.setPixelSize(fontPixels);
        textHeight = QFontMetrics(font).height() + std::max(0, options.valueGap);
    }
    const int textWidth = textHeight > 0 ? QFontMetrics(font).horizontalAdvance(text) : 0;
    // A text wider than the largest image is cut short with an ellipsis.
    const int width = std::max(symbol.width(), std::min(textWidth + 2 * quietLeft, kMaxWriteSide));
    const QString shown = textHeight > 0 ? QFontMetrics(font).elidedText(text, Qt::ElideRight, width) : text;
    QImage image(width, symbol.height() + textHeight, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    // QImage stores its resolution per metre: 200 dpi is 7874 dots. This makes the image print at
    // its natural size.
    const int dotsPerMetre = int(std::lround(kNaturalDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    // A long text can make the image wider than the symbol, so the symbol is centred too.
    painter.drawImage((width - symbol.width()) / 2, 0, symbol);
    if (textHeight > 0) {
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, symbol.height() + std::max(0, options.valueGap), width,
                               textHeight - std::max(0, options.valueGap)),
                         Qt::AlignHCenter | Qt::AlignTop, shown);
    }
    painter.end();
    return image;
}

// A linear code of these bar widths (pixels), with its quiet zones.
QImage drawWriterBars(const WriterBarWidths& bars, int height, int quiet)
{
    // Summed in int, so callers keep the total within the image limit before they call.
    int total = 2 * quiet;
    for (int w : bars)
        total += w;
    QImage image(total, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    int x = quiet;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i % 2 == 0) painter.fillRect(x, 0, bars[i], height, Qt::black);
        // Spaces move x on as well; they need no drawing on the white ground.
        x += bars[i];
    }
    painter.end();
    return image;
}
} // namespace

// writeBarcode uses this to ignore the bar height, to choose the quiet zone and to draw row by
// row. PDF417 belongs here because its rows differ from each other.
bool isMatrixFormat(WriteFormat format)
{
    return format == WriteFormat::QrCode || format == WriteFormat::DataMatrix ||
           format == WriteFormat::Pdf417 || format == WriteFormat::Aztec;
}

// Gives seven widths, four bars and three narrow spaces: "3" gives 2.5, 1, 1, 1, 2.5, 1, 1. The
// table must keep the same orders as the patch reader's, or a printed patch reads back as another
// one.
std::vector<double> patchCodePattern(const QString& value)
{
    // Wide bars from the first bar on, per value: 1 = patch 1, ... 5 = patch 6, 6 = patch T.
    static const int kWide[6][4] = {{1, 1, 0, 0}, {1, 0, 0, 1}, {1, 0, 1, 0},
                                    {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 1, 0, 1}};
    const QString v = value.trimmed();
    // Also guards the table index on the next line.
    if (v.size() != 1 || v[0] < u'1' || v[0] > u'6') return {};
    const int(&wide)[4] = kWide[v[0].unicode() - '1'];
    std::vector<double> out;
    for (int k = 0; k < 4; ++k) {
        if (k) out.push_back(1.0);
        out.push_back(wide[k] ? 2.5 : 1.0);
    }
    return out;
}

// The data lies in the bars alone: each digit has five, two of them wide, and takes 14 units with
// its spaces. Start takes 10 units and stop 9, so "12" is 47 units wide.
std::vector<int> industrial2of5Pattern(const QString& digits)
{
    static const char* const kIndustrialDigits[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                                      "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
    if (!writerAllDigits(digits)) return {};
    std::vector<int> out = {3, 1, 3, 1, 1, 1}; // start: wide, wide, narrow bars
    for (QChar c : digits)
        for (const char* p = kIndustrialDigits[c.unicode() - '0']; *p; ++p) {
            out.push_back(*p == 'W' ? 3 : 1); // bar
            out.push_back(1);                 // narrow space
        }
    // Start has 6 entries and each digit 10, so stop begins at an even place and its first entry
    // is a bar. An odd number of entries added before it would swap bars and spaces.
    out.insert(out.end(), {3, 1, 1, 1, 3}); // stop: wide, narrow, wide bars
    return out;
}

// Checks the options, draws the symbol by one of three ways (patch code, Industrial 2 of 5 or
// zxing), then has composeWriterImage add the text. A failure returns a null image; error may be
// null.
QImage writeBarcode(const QString& text, const WriteOptions& options, QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error) *error = why;
        return QImage();
    };
    if (text.isEmpty()) return refuse(QStringLiteral("There is no text to encode."));
    if (options.barWidth < 1 || options.barWidth > 100)
        return refuse(QStringLiteral("The bar width must lie between 1 and 100."));
    if (!isMatrixFormat(options.format) && (options.barHeight < 1 || options.barHeight > kMaxWriteSide))
        return refuse(QStringLiteral("The bar height must lie between 1 and %1.").arg(kMaxWriteSide));
    // No lower limit, since 0 or less means no text.
    if (options.fontSize > 1000) return refuse(QStringLiteral("The font size must be at most 1000."));

    const int unit = options.barWidth;
    QImage symbol;
    int quiet = kWriterQuietModules * unit;
    // At a bar width of 5 the narrow bar is 16 pixels, the wide one 40 and the quiet zone 128,
    // more than the 96 the patch reader wants white. The width needs no limit check: a bar width
    // of 100 gives 8320 pixels.
    if (options.format == WriteFormat::PatchCode) {
        const std::vector<double> pattern = patchCodePattern(text);
        if (pattern.empty())
            return refuse(QStringLiteral("A patch code is one of 1 to 6: 1, 2, 3, 4, 6 or T."));
        // The narrow bar is 0.08 in at the natural resolution with a bar width of 5.
        const double narrow = unit * 3.2;
        WriterBarWidths bars;
        for (double w : pattern)
            bars.push_back(int(std::lround(w * narrow)));
        // The white beside a patch reaches at least two wide bars and a narrow one.
        quiet = int(std::lround(8 * narrow));
        // Patch bars are at least 2 in long.
        symbol = drawWriterBars(bars, std::max(options.barHeight, 2 * kNaturalDpi), quiet);
    } else if (options.format == WriteFormat::Industrial2of5) {
        const std::vector<int> pattern = industrial2of5Pattern(text);
        if (pattern.empty()) return refuse(QStringLiteral("Industrial 2 of 5 allows only the digits 0-9."));
        qint64 total = 2 * quiet;
        WriterBarWidths bars;
        for (int w : pattern) {
            bars.push_back(w * unit);
            total += w * unit;
        }
        // Tested before drawing, so that no oversized image is allocated.
        if (total > kMaxWriteSide)
            return refuse(QStringLiteral("The barcode would be larger than %1 pixels.").arg(kMaxWriteSide));
        symbol = drawWriterBars(bars, options.barHeight, quiet);
    } else {
        ZxingWriteRequest request;
        // The reason is already in *error here.
        if (!zxingWriteRequest(text, options.format, &request, error)) return QImage();
        QString why;
        const ZXing::BitMatrix modules = zxingWriteModules(request, &why);
        if (modules.width() <= 0 || modules.height() <= 0)
            return refuse(why.isEmpty() ? QStringLiteral("The barcode could not be encoded.") : why);
        const bool matrix = isMatrixFormat(options.format);
        if (matrix) quiet = kWriterMatrixQuiet * unit;
        // Computed in 64 bits and compared with the limit before the cast to int. A linear code of
        // 95 modules at bar width 5 is 475 + 2 * 50 = 575 pixels wide.
        const qint64 w = qint64(modules.width()) * unit + 2 * quiet;
        // A linear code gets no white above or below its bars.
        const qint64 h = matrix ? qint64(modules.height()) * unit + 2 * quiet : options.barHeight;
        if (w > kMaxWriteSide || h > kMaxWriteSide)
            return refuse(QStringLiteral("The barcode would be larger than %1 pixels.").arg(kMaxWriteSide));
        symbol = QImage(int(w), int(h), QImage::Format_Grayscale8);
        symbol.fill(Qt::white);
        QPainter painter(&symbol);
        if (matrix) {
            for (int y = 0; y < modules.height(); ++y)
                for (int x = 0; x < modules.width(); ++x)
                    if (modules.get(x, y))
                        painter.fillRect(quiet + x * unit, quiet + y * unit, unit, unit, Qt::black);
        } else {
            // The rows of a linear code are alike, so row 0 is read and each bar drawn at full
            // height.
            for (int x = 0; x < modules.width(); ++x)
                if (modules.get(x, 0)) painter.fillRect(quiet + x * unit, 0, unit, int(h), Qt::black);
        }
        painter.end();
    }
    // QImage is null when its memory could not be allocated.
    if (symbol.isNull()) return refuse(QStringLiteral("The barcode image could not be made."));
    // Removes a reason left from an earlier call.
    if (error) error->clear();
    // Passes the caller's text, not request.text, so an added leading 0 or a UPC-E compression
    // does not show under the bars.
    return composeWriterImage(symbol, text, options, quiet);
}
} // namespace Barcode
