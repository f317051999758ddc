/*
 * Holds the type names and the two formats that carry barcode data between the program and its
 * decode helper: a binary grey image going in and tab-separated result lines coming back. Each
 * format has a writer and a strict parser here, and the two must be changed together. The parsers
 * check everything first and write to the caller's object only on success.
 */
#include "platform/barcode/BarcodeTypes.h"

#include <QByteArray>
#include <QStringList>
#include <QtEndian>

#include <cmath>

namespace Barcode {
namespace {
// An array of exactly 8 characters without a closing zero, so sizeof gives the length that is
// written and compared.
const char kMagic[8] = {'V', 'B', 'G', 'R', 'E', 'Y', '1', '\n'};
constexpr int kHeaderFields = 7;
// 8 bytes of magic and 7 fields of 4 bytes make 36; the pixels start right after.
constexpr qsizetype kHeaderSize = qsizetype(sizeof(kMagic)) + kHeaderFields * 4;

const QString kCodeLine = QStringLiteral("code");
} // namespace

QString typeName(Symbology symbology)
{
    switch (symbology) {
    case AllSymbologies:
        return QStringLiteral("UNKNOWN");
    case Industry2of5:
        return QStringLiteral("INDUSTRY 2 OF 5");
    case Interleaved2of5:
        return QStringLiteral("INTLEAVED 2 OF 5");
    case Iata2of5:
        return QStringLiteral("IATA 2 OF 5");
    case Datalogic2of5:
        return QStringLiteral("DATALOGIC 2 OF 5");
    case Invert2of5:
        return QStringLiteral("INVERT 2 OF 5");
    case BcdMatrix:
        return QStringLiteral("BCD MATRIX");
    case Matrix2of5:
        return QStringLiteral("MATRIX 2 OF 5");
    case Code32:
        return QStringLiteral("CODE 32");
    case Code39:
        return QStringLiteral("CODE 39");
    case Codabar:
        return QStringLiteral("CODABAR 2");
    case Code93:
        return QStringLiteral("CODE 93");
    case Code128:
        return QStringLiteral("CODE 128");
    case Ean13:
        return QStringLiteral("EAN 13");
    case Ean8:
        return QStringLiteral("EAN 8");
    case UpcA:
        return QStringLiteral("UPCA");
    case UpcE:
        return QStringLiteral("UPCE");
    case Add5:
        return QStringLiteral("ADD 5");
    case Add2:
        return QStringLiteral("ADD 2");
    case Ucc128:
        return QStringLiteral("EAN 128");
    case PatchCode:
        return QStringLiteral("PATCH CODE");
    case Postnet:
        return QStringLiteral("POSTNET");
    }
    // Reached only for a value that is none of the enumerators. Without a default label, compilers
    // can warn when a new symbology has no name here.
    return QString();
}

int Result::orientation() const
{
    // Rounds to the nearest quarter turn. An angle of -10 becomes 350, which rounds to 4 quarters,
    // and the remainder by 4 brings that back to 0; 100 gives 90, and 45 rounds up to 90.
    double a = std::fmod(angle, 360.0);
    if (a < 0) a += 360.0;
    return (int(std::lround(a / 90.0)) % 4) * 90;
}

QByteArray encodeGreyImage(const GreyImage& image)
{
    QByteArray bytes(kMagic, sizeof(kMagic));
    // decodeGreyImage reads the fields back by position, so the order here must match its f[0] to
    // f[6].
    const int32_t fields[kHeaderFields] = {image.width, image.height,    image.dpi,       image.left,
                                           image.top,   image.pageWidth, image.pageHeight};
    // Written byte by byte as little-endian, so the file does not depend on the machine's byte
    // order.
    for (int32_t v : fields) {
        char le[4];
        qToLittleEndian(v, le);
        bytes.append(le, 4);
    }
    bytes.append(reinterpret_cast<const char*>(image.pixels.data()), qsizetype(image.pixels.size()));
    return bytes;
}

// Returns false with the reason in error, which may be null, and leaves the image as it was.
bool decodeGreyImage(const QByteArray& bytes, GreyImage* image, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The length is checked first, since the loop below reads the whole header without further
    // tests.
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArray(kMagic, sizeof(kMagic))))
        return refuse(QStringLiteral("not a page image for the barcode reader"));
    int32_t f[kHeaderFields];
    for (int i = 0; i < kHeaderFields; ++i)
        f[i] = qFromLittleEndian<int32_t>(bytes.constData() + sizeof(kMagic) + 4 * i);
    const int32_t w = f[0], h = f[1], dpi = f[2], left = f[3], top = f[4], pw = f[5], ph = f[6];
    // The product is taken in 64 bits, as two sides that each pass could still overflow 32 bits.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels)
        return refuse(QStringLiteral("the page size %1 x %2 is past the limit").arg(w).arg(h));
    if (dpi < 0 || dpi > 10000) return refuse(QStringLiteral("the resolution %1 is not possible").arg(dpi));
    // Subtracting avoids the overflow that left + w could bring. On a page 1000 wide, an area of
    // 400 may start at 600 at most; an area wider than its page makes the difference negative and
    // is refused too.
    if (pw <= 0 || ph <= 0 || pw > kMaxSide || ph > kMaxSide || left < 0 || top < 0 || left > pw - w ||
        top > ph - h)
        return refuse(QStringLiteral("the area lies outside its page"));
    // The count must match exactly, so the copy below can neither run past the data nor leave some
    // over.
    if (bytes.size() - kHeaderSize != int64_t(w) * h)
        return refuse(QStringLiteral("the pixels do not match the page size"));
    image->width = w;
    image->height = h;
    image->dpi = dpi;
    image->left = left;
    image->top = top;
    image->pageWidth = pw;
    image->pageHeight = ph;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + kHeaderSize);
    image->pixels.assign(p, p + size_t(w) * size_t(h));
    return true;
}

QString formatResultLine(const Result& r)
{
    // Percent-encoding turns a tab in a barcode's text into %09 and a line break into %0A, so no
    // text can split a field or a line.
    const auto enc = [](const QString& s) { return QString::fromLatin1(s.toUtf8().toPercentEncoding()); };
    // Two decimals; 359.996 is written as 0.00, not as 360.00.
    double angle = std::isfinite(r.angle) ? std::round(r.angle * 100) / 100 : 0;
    // Brings the angle into the range parseResultLine accepts, 0 to below 360: -90 becomes 270 and
    // 450 becomes 90.
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360.0;
    if (angle >= 359.995) angle = 0;
    return QStringList{kCodeLine,
                       enc(r.reader),
                       QString::number(r.symbology),
                       enc(r.typeName),
                       QString::number(angle, 'f', 2),
                       QString::number(r.box.left()),
                       QString::number(r.box.top()),
                       QString::number(r.box.width()),
                       QString::number(r.box.height()),
                       enc(r.text)}
        .join(QLatin1Char('\t'));
}

// Takes only a line with exactly the ten fields formatResultLine writes, in the same order. False
// leaves the result untouched, and the caller may then try the line as another kind.
bool parseResultLine(const QString& line, Result* result)
{
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() != 10 || parts[0] != kCodeLine) return false;
    const auto dec = [](const QString& s) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(s.toLatin1()));
    };
    // One flag for each numeric field, tested together before any of the numbers is used.
    bool ok[6] = {};
    Result r;
    r.reader = dec(parts[1]);
    r.symbology = parts[2].toInt(&ok[0]);
    r.typeName = dec(parts[3]);
    r.angle = parts[4].toDouble(&ok[1]);
    const int x = parts[5].toInt(&ok[2]), y = parts[6].toInt(&ok[3]);
    const int w = parts[7].toInt(&ok[4]), h = parts[8].toInt(&ok[5]);
    for (bool b : ok)
        if (!b) return false;
    if (!std::isfinite(r.angle) || r.angle < 0 || r.angle >= 360 || w < 0 || h < 0 || x < 0 || y < 0 ||
        x > kMaxSide || y > kMaxSide || w > kMaxSide || h > kMaxSide)
        return false;
    r.box = QRect(x, y, w, h);
    r.text = dec(parts[9]);
    *result = r;
    return true;
}
} // namespace Barcode
