// Single-page image files (BMP, JPEG, PNG, GIF) of every common variant, written by
// ImageMagick's convert, read into pages and compared pixel by pixel with convert's own
// decode of the same file put onto white paper.

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"

#include "support/TempFolder.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstdlib>
#include <functional>

namespace {
// Test pictures are built by one convert run, sometimes altered byte by byte to make variants
// convert does not write itself, and then read with ImageFiles::readPage. A second convert run
// decodes the file that was finally written, so both decoders see the same bytes, and the two
// results are compared channel by channel. The program is named by its full path, and the fixture
// looks for the same path before each test, so a machine without it skips the tests instead of
// failing them.
const QString kRasterConvert = QStringLiteral("/usr/bin/convert");
constexpr int kRasterW = 64;
constexpr int kRasterH = 48;

// Runs convert; the decoded bytes it writes to standard output. A cut-off JPEG makes
// convert warn and end with 1 though it wrote the picture.
QByteArray rasterConvert(const QStringList& args, bool* ok = nullptr)
{
    QProcess p;
    p.start(kRasterConvert, args);
    p.waitForFinished(60000);
    // The status is optional because a reference decode of a cut JPEG ends with 1 and is still
    // wanted. Callers that write files pass ok and stop on false.
    if (ok) *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

// The test pictures, each 64 x 48 pixels: a colour gradient with a yellow disc and a
// black bar; the same half transparent, with fully transparent and opaque parts; a grey
// one; a black-and-white one.
QStringList rasterPicture(const QString& which)
{
    // The options are in convert's working order: the fill colour has to be set before the shape
    // drawn with it. The circle has its centre at 20,20 and passes through 30,30, a radius of
    // about 14 pixels; the bar covers columns 40 to 60 and rows 5 to 12.
    const QStringList base = {QStringLiteral("-size"),
                              QStringLiteral("64x48"),
                              QStringLiteral("gradient:red-blue"),
                              QStringLiteral("-fill"),
                              QStringLiteral("yellow"),
                              QStringLiteral("-draw"),
                              QStringLiteral("circle 20,20 30,30"),
                              QStringLiteral("-fill"),
                              QStringLiteral("black"),
                              QStringLiteral("-draw"),
                              QStringLiteral("rectangle 40,5 60,12")};
    if (which == QLatin1String("colour")) return base;
    // The variants append to the base list, so their operators work on the finished drawing and
    // not on the gradient alone.
    if (which == QLatin1String("grey"))
        return base + QStringList{QStringLiteral("-colorspace"), QStringLiteral("Gray")};
    if (which == QLatin1String("mono"))
        return base + QStringList{QStringLiteral("-colorspace"), QStringLiteral("Gray"),
                                  QStringLiteral("-threshold"),  QStringLiteral("50%"),
                                  QStringLiteral("-type"),       QStringLiteral("Bilevel")};
    // The expression splits the 64 columns into 0 to 20 clear, 21 to 41 half transparent and 42 to
    // 63 opaque, so one file exercises all three ways of blending with white.
    if (which == QLatin1String("alpha")) // left third clear, middle half, right opaque
        return base + QStringList{QStringLiteral("-alpha"),   QStringLiteral("set"),
                                  QStringLiteral("-channel"), QStringLiteral("A"),
                                  QStringLiteral("-fx"),      QStringLiteral("i<21 ? 0 : (i<42 ? 0.5 : 1)"),
                                  QStringLiteral("+channel")};
    if (which == QLatin1String("holes")) // the black bar and the disc's yellow become transparent
        return base + QStringList{QStringLiteral("-transparent"), QStringLiteral("black")};
    // The grey conversion comes first, so black is matched among the grey values.
    if (which == QLatin1String("greyholes"))
        return base + QStringList{QStringLiteral("-colorspace"), QStringLiteral("Gray"),
                                  QStringLiteral("-transparent"), QStringLiteral("black")};
    // This function returns a value, so it cannot use a fatal ASSERT. A misspelt name is recorded
    // as a failure and the colour picture stands in, so the caller still gets a usable list.
    ADD_FAILURE() << which.toStdString();
    return base;
}

// convert's decode of a file onto white, as 8-bit RGB.
QByteArray rasterReference(const QString& file)
{
    // "[0]" takes the first frame only, so an animation yields one picture. Removing alpha blends
    // with the white background, and switching it off then leaves three bytes a pixel: 64 x 48 x 3
    // = 9216 bytes for the usual picture. The exit status is not asked for here; where it matters,
    // callers compare the byte count instead.
    return rasterConvert({file + QStringLiteral("[0]"), QStringLiteral("-background"),
                          QStringLiteral("white"), QStringLiteral("-alpha"), QStringLiteral("remove"),
                          QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-colorspace"),
                          QStringLiteral("sRGB"), QStringLiteral("-depth"), QStringLiteral("8"),
                          QStringLiteral("rgb:-")});
}

// Pixels of the page that differ from the reference by more than tolerance in a channel.
int rasterDifferences(const PixImage& page, const QByteArray& reference, int tolerance, QString* first)
{
    // Pages come with 1, 8 or 24 bits a pixel; converting them to one format lets a single loop
    // compare them all with the RGB bytes.
    const QImage rgb = page.toQImage().convertToFormat(QImage::Format_RGB32);
    int bad = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            // The reference has no padding between rows, so pixel (5,2) of a 64 pixel wide page
            // starts at (2 * 64 + 5) * 3 = 399. The reference must hold width * height * 3 bytes
            // for the page's own size; this is not checked here, so callers make sure of it first.
            const qsizetype at = (qsizetype(y) * rgb.width() + x) * 3;
            // The cast matters where char is signed: a channel of 200 would otherwise arrive as
            // -56.
            const int r = uint8_t(reference[at]), g = uint8_t(reference[at + 1]),
                      b = uint8_t(reference[at + 2]);
            // A difference equal to the tolerance still passes; with 0 the pixels must match
            // exactly.
            if (std::abs(qRed(p) - r) > tolerance || std::abs(qGreen(p) - g) > tolerance ||
                std::abs(qBlue(p) - b) > tolerance) {
                // Only the first bad pixel is described, to keep the message short, while the
                // count goes on. When nothing differs, first is left as it was.
                if (bad++ == 0)
                    *first = QStringLiteral("(%1,%2) read %3,%4,%5, expected %6,%7,%8")
                                 .arg(x)
                                 .arg(y)
                                 .arg(qRed(p))
                                 .arg(qGreen(p))
                                 .arg(qBlue(p))
                                 .arg(r)
                                 .arg(g)
                                 .arg(b);
            }
        }
    return bad;
}

// GoogleTest builds a new fixture object for each test, so the tests have separate TempFolder
// objects and may reuse file names such as grey.jpg. A skip in SetUp also keeps the test body from
// running.
class RasterFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFile::exists(kRasterConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    TempFolder folder;
};

// A file of the given kind from a picture; "" when convert could not write it.
QString rasterWrite(const TempFolder& folder, const QString& name, const QString& picture,
                    const QStringList& options, const QString& prefix)
{
    const QString path = folder.file(name);
    bool ok = false;
    // The prefix, such as "BMP3:", fixes the format and its version whatever the extension says.
    // With an empty prefix convert goes by the extension, as the tests that pass {} rely on. The
    // picture's operators come before the options, so colour reduction and the like apply to the
    // finished drawing.
    rasterConvert(rasterPicture(picture) + options + QStringList{prefix + path}, &ok);
    return ok && QFile::exists(path) ? path : QString();
}

// The file's bytes after a change made by the test.
void rasterEdit(const QString& path, const std::function<QByteArray(QByteArray)>& change)
{
    const QByteArray bytes = change(TempFolder::read(path));
    QFile f(path);
    // The ASSERT leaves only this helper, not the test that called it. The file is closed when f
    // goes out of scope, so the new bytes are on disk before the caller reads the path again.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A BMP stored bottom-up turned into the same picture stored top-down (negative height).
QByteArray rasterTopDown(QByteArray b)
{
    // The data offset, width, height and bit count sit at bytes 10, 18, 22 and 28 of a BMP with
    // the Windows info header. The older OS/2 header has 16-bit sizes, so only files written with
    // "BMP3:" fit these edits.
    const quint32 offset = qFromLittleEndian<quint32>(b.constData() + 10);
    const qint32 width = qFromLittleEndian<qint32>(b.constData() + 18);
    const qint32 height = qFromLittleEndian<qint32>(b.constData() + 22);
    const quint16 bpp = qFromLittleEndian<quint16>(b.constData() + 28);
    // BMP rows are padded to a multiple of four bytes. For 64 pixels of 24 bits, (1536 + 31) / 32
    // = 48 groups, or 192 bytes. The rows must be uncompressed, which is why the palette cases
    // edited this way ask for "-compress None".
    const qsizetype stride = ((qsizetype(width) * bpp + 31) / 32) * 4;
    QByteArray flipped = b.left(offset);
    // The last stored row is the top of the picture, so copying from the end puts it first. The
    // header and the palette before offset are kept unchanged.
    for (qint32 row = height - 1; row >= 0; --row)
        flipped += b.mid(offset + row * stride, stride);
    qToLittleEndian<qint32>(-height, flipped.data() + 22);
    return flipped;
}

// An uncompressed 4-bit BMP turned into the same picture in RLE4 (runs of one colour).
QByteArray rasterRle4(QByteArray b)
{
    const quint32 offset = qFromLittleEndian<quint32>(b.constData() + 10);
    const qint32 width = qFromLittleEndian<qint32>(b.constData() + 18);
    const qint32 height = qFromLittleEndian<qint32>(b.constData() + 22);
    const qsizetype stride = ((qsizetype(width) * 4 + 31) / 32) * 4;
    QByteArray codes;
    for (qint32 row = 0; row < height; ++row) {
        const QByteArray line = b.mid(offset + row * stride, stride);
        // Two pixels share a byte with the left one in the high half: in 0x3A the even pixel is 3
        // and the odd one is 10.
        const auto pixel = [&line](int x) { return (uint8_t(line[x / 2]) >> (x % 2 ? 0 : 4)) & 15; };
        for (int x = 0; x < width;) {
            int run = 1;
            // The count has to fit one byte, so a run stops at 255. It is at least 1, because a
            // count of 0 introduces an escape code in RLE.
            while (x + run < width && run < 255 && pixel(x + run) == pixel(x))
                ++run;
            // RLE4 alternates between the two halves of the colour byte, so a run of one colour
            // carries it twice: 20 pixels of colour 3 become 0x14 0x33.
            codes += char(run);
            codes += char(pixel(x) << 4 | pixel(x));
            x += run;
        }
        // The pair 0,0 ends a row and 0,1 after the last row ends the picture. The lengths are
        // given because the literals contain zero bytes. Rows keep their bottom-up order.
        codes += QByteArray("\0\0", 2);
    }
    codes += QByteArray("\0\1", 2);
    QByteArray out = b.left(offset) + codes;
    // Compression 2 at byte 30 means RLE4. The picture size at byte 34 and the file size at byte 2
    // must follow the new data length, while the offset stays valid because header and palette
    // have not moved.
    qToLittleEndian<quint32>(2, out.data() + 30);
    qToLittleEndian<quint32>(quint32(codes.size()), out.data() + 34);
    qToLittleEndian<quint32>(quint32(out.size()), out.data() + 2);
    return out;
}

// A JPEG with an EXIF block right after its start marker saying "turn a quarter right".
QByteArray rasterExifOrientation6(QByteArray b)
{
    // The length 26 is the sum of the parts, 8 + 2 + 12 + 4, and must be given since the text is
    // full of zero bytes. "II" makes the numbers in this block little-endian.
    const QByteArray tiff("II*\0\x08\0\0\0"                    // header, first directory at 8
                          "\x01\0"                             // one entry
                          "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0" // Orientation, SHORT, 1, 6
                          "\0\0\0\0",                          // no next directory
                          26);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // JPEG lengths are big-endian and count their own two bytes but not the marker. The body is 6
    // + 26 = 32 bytes, so 34 is written as 0x00 0x22.
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    // The first two bytes are the start marker, which must stay in front; the rest of the file
    // follows the new block unchanged.
    return b.left(2) + segment + body + b.mid(2);
}

// A 24-bit BMP turned into the same picture as a plain 16-bit (5-5-5, no masks) file.
QByteArray rasterRgb555(QByteArray b)
{
    const quint32 offset = qFromLittleEndian<quint32>(b.constData() + 10);
    const qint32 width = qFromLittleEndian<qint32>(b.constData() + 18);
    const qint32 height = qFromLittleEndian<qint32>(b.constData() + 22);
    const qsizetype stride24 = ((qsizetype(width) * 24 + 31) / 32) * 4;
    const qsizetype stride16 = ((qsizetype(width) * 16 + 31) / 32) * 4;
    // Filling with zeros also supplies the padding at the end of a row. At 64 pixels a row needs
    // exactly 128 bytes, but other widths may leave some over.
    QByteArray pixels(stride16 * height, '\0');
    for (qint32 row = 0; row < height; ++row)
        for (qint32 x = 0; x < width; ++x) {
            const uint8_t* p =
                reinterpret_cast<const uint8_t*>(b.constData() + offset + row * stride24 + x * 3);
            // A BMP pixel is stored blue, green, red, so p[2] is red and goes into the top five
            // bits. Yellow (255,255,0) becomes 31 << 10 | 31 << 5 = 0x7FE0.
            const quint16 v = quint16((p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3));
            qToLittleEndian<quint16>(v, pixels.data() + row * stride16 + x * 2);
        }
    QByteArray out = b.left(offset) + pixels;
    // Only the bit count and the two sizes change. The compression field stays as it was, so no
    // colour masks are announced and the reader has to assume 5-5-5.
    qToLittleEndian<quint16>(16, out.data() + 28);
    qToLittleEndian<quint32>(quint32(pixels.size()), out.data() + 34);
    qToLittleEndian<quint32>(quint32(out.size()), out.data() + 2);
    return out;
}

TEST_F(RasterFiles, EveryKindReadsAsConvertDecodesItOntoWhite)
{
    struct Case
    {
        // This is the file's name in the test folder as well as the trace label, so names within
        // the table must differ or one case would overwrite another's file.
        const char* name;
        const char* picture;
        QStringList options;
        const char* prefix;
        // Palettes are not kept in the page: a colour palette is expected as 24 bits, a grey one
        // as 8 and a black-and-white picture as 1.
        int bits;      // the page's bits per pixel
        int tolerance; // per channel: JPEG decoders differ a little
        // The change is made before the reference is decoded, so convert also reads the edited
        // bytes. Cases that leave it out get an empty function, which the loop skips.
        std::function<QByteArray(QByteArray)> edit = nullptr;
        // convert reads its own 1-bit alpha of 16-bit BMPs as half transparent: such a
        // file is compared with the picture it was made from.
        bool referenceIsPicture = false;
    };
    const QString define = QStringLiteral("-define");
    // Lossless kinds must match exactly. Blending and the step from 16 to 8 bits may round either
    // way: half transparent black on white is 127.5, hence a tolerance of 1. Five-bit channels are
    // 255 / 31, about 8.2, apart, so the file compared with its source picture is allowed 9.
    const Case cases[] = {
        // BMP
        {"bmp3-24.bmp", "colour", {}, "BMP3:", 24, 0},
        {"bmp3-palette8.bmp",
         "colour",
         {"-colors", "200", "-type", "Palette", "-compress", "None"},
         "BMP3:",
         24,
         0},
        {"bmp3-palette4.bmp",
         "colour",
         {"-colors", "12", "-type", "Palette", "-depth", "4", "-compress", "None"},
         "BMP3:",
         24,
         0},
        {"bmp3-rle4.bmp",
         "colour",
         {"-colors", "12", "-type", "Palette", "-depth", "4", "-compress", "None"},
         "BMP3:",
         24,
         0,
         rasterRle4},
        {"bmp3-grey-palette.bmp", "grey", {"-type", "Palette", "-compress", "None"}, "BMP3:", 8, 0},
        {"bmp3-mono.bmp", "mono", {}, "BMP3:", 1, 0},
        {"bmp3-rle8.bmp",
         "colour",
         {"-colors", "200", "-type", "Palette", "-compress", "RLE"},
         "BMP3:",
         24,
         0},
        {"bmp3-rgb555-plain.bmp", "colour", {}, "BMP3:", 24, 4, rasterRgb555},
        {"bmp5-rgb565.bmp", "colour", {"-alpha", "off", "-define", "bmp:subtype=RGB565"}, "BMP:", 24, 4},
        // one 5-bit step: convert cuts the picture to 5 bits without rounding
        {"bmp5-argb1555.bmp", "holes", {"-define", "bmp:subtype=ARGB1555"}, "BMP:", 24, 9, nullptr, true},
        {"bmp4-argb32.bmp", "alpha", {"-define", "bmp:format=bmp4"}, "BMP:", 24, 1},
        {"bmp5-argb32.bmp", "alpha", {}, "BMP:", 24, 1},
        {"bmp2-os2-24.bmp", "colour", {}, "BMP2:", 24, 0},
        {"bmp2-os2-palette.bmp", "colour", {"-colors", "200", "-type", "Palette"}, "BMP2:", 24, 0},
        {"bmp3-24-topdown.bmp", "colour", {}, "BMP3:", 24, 0, rasterTopDown},
        {"bmp3-palette-topdown.bmp",
         "colour",
         {"-colors", "200", "-type", "Palette", "-compress", "None"},
         "BMP3:",
         24,
         0,
         rasterTopDown},
        // JPEG
        {"colour.jpg", "colour", {"-quality", "90"}, "JPEG:", 24, 6},
        {"grey.jpg", "grey", {}, "JPEG:", 8, 6},
        {"progressive.jpg", "colour", {"-interlace", "JPEG"}, "JPEG:", 24, 6},
        // the orientation a camera notes is not applied: the page is as stored
        {"exif-orientation.jpg", "colour", {}, "JPEG:", 24, 6, rasterExifOrientation6},
        {"cmyk.jpg", "colour", {"-colorspace", "CMYK"}, "JPEG:", 24, 8},
        {"trailing.jpg",
         "colour",
         {},
         "JPEG:",
         24,
         6,
         [](QByteArray b) { return b + QByteArray(300, '\x5A') + "junk after the image"; }},
        // PNG
        {"rgba.png", "alpha", {}, "PNG32:", 24, 1},
        {"rgba16.png", "alpha", {"-depth", "16"}, "PNG64:", 24, 1},
        {"rgb16.png", "colour", {"-depth", "16"}, "PNG48:", 24, 1},
        {"grey16.png", "grey", {"-depth", "16", define, "png:color-type=0"}, "PNG:", 8, 1},
        {"grey-trns.png", "greyholes", {define, "png:color-type=0", "-depth", "8"}, "PNG:", 8, 0},
        {"grey-alpha.png", "alpha", {"-colorspace", "Gray", define, "png:color-type=4"}, "PNG:", 8, 1},
        {"palette-trns.png", "holes", {}, "PNG8:", 24, 0},
        {"rgb-trns.png", "holes", {define, "png:color-type=2"}, "PNG24:", 24, 0},
        {"mono.png", "mono", {}, "PNG:", 1, 0},
        // GIF
        {"colour.gif", "colour", {}, "GIF:", 24, 0},
        {"grey.gif", "grey", {}, "GIF:", 8, 0},
        {"holes.gif", "holes", {}, "GIF:", 24, 0},
        {"mono.gif", "mono", {}, "GIF:", 1, 0},
        {"interlaced.gif", "colour", {"-interlace", "GIF"}, "GIF:", 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = rasterWrite(folder, QLatin1String(c.name), QLatin1String(c.picture), c.options,
                                         QLatin1String(c.prefix));
        // A file convert could not write ends the whole test, whereas a file the reader refuses is
        // only recorded and the loop goes on.
        ASSERT_FALSE(path.isEmpty()) << "convert could not write it";
        if (c.edit) rasterEdit(path, c.edit);
        // The source picture gets the same blending with white as a decoded file, so both kinds of
        // reference have the same layout.
        const QByteArray reference =
            c.referenceIsPicture ? rasterConvert(rasterPicture(QLatin1String(c.picture)) +
                                                 QStringList{"-background", "white", "-alpha", "remove",
                                                             "-alpha", "off", "-depth", "8", "rgb:-"})
                                 : rasterReference(path);
        // This must come before the comparison, which indexes the reference without a bounds
        // check.
        ASSERT_EQ(reference.size(), kRasterW * kRasterH * 3);
        PixImage page;
        QString error;
        if (!ImageFiles::readPage(path, 1, &page, nullptr, &error)) {
            ADD_FAILURE() << "refused: " << error.toStdString();
            continue; // the other kinds are still checked
        }
        EXPECT_EQ(page.width(), kRasterW);
        EXPECT_EQ(page.height(), kRasterH);
        EXPECT_EQ(page.bitsPerPixel(), c.bits);
        // A page of another size would make the comparison compute positions for the wrong width
        // and perhaps run past the reference, so the case ends with the failures already recorded.
        if (page.width() != kRasterW || page.height() != kRasterH) continue;
        QString first;
        EXPECT_EQ(rasterDifferences(page, reference, c.tolerance, &first), 0) << first.toStdString();
    }
}

TEST_F(RasterFiles, AnimatedGifGivesItsFirstFrame)
{
    const QString one = rasterWrite(folder, QStringLiteral("one.gif"), QStringLiteral("colour"), {}, {});
    const QString two = folder.file(QStringLiteral("two.gif"));
    const QString anim = folder.file(QStringLiteral("anim.gif"));
    ASSERT_FALSE(one.isEmpty());
    bool ok = false;
    // The second frame is the negative of the first, so a reader that picked or blended in the
    // wrong frame would differ by far more than the tolerance of 0: red would turn into cyan.
    rasterConvert({one, QStringLiteral("-negate"), two}, &ok);
    ASSERT_TRUE(ok);
    rasterConvert({QStringLiteral("-delay"), QStringLiteral("20"), one, two, QStringLiteral("-loop"),
                   QStringLiteral("0"), anim},
                  &ok);
    ASSERT_TRUE(ok);
    PixImage page;
    QString error;
    ASSERT_TRUE(ImageFiles::readPage(anim, 1, &page, nullptr, &error)) << error.toStdString();
    QString first;
    // The reference comes from the single-frame file, which keeps it independent of how convert
    // treats animations.
    EXPECT_EQ(rasterDifferences(page, rasterReference(one), 0, &first), 0) << first.toStdString();
}

// A GIF cut off inside its picture gives the rows that are there, as common viewers do,
// and paper for the rest.
TEST_F(RasterFiles, GifCutOffInsideThePictureGivesTheRowsThatAreThere)
{
    const QString whole = rasterWrite(folder, QStringLiteral("whole.gif"), QStringLiteral("colour"), {}, {});
    ASSERT_FALSE(whole.isEmpty());
    const QByteArray bytes = TempFolder::read(whole);
    // The reference below is still taken from the whole file, so only the reader under test meets
    // the cut one.
    const QString cut = folder.write(QStringLiteral("cut.gif"), bytes.left(bytes.size() * 3 / 4));
    PixImage page;
    QString error;
    ASSERT_TRUE(ImageFiles::readPage(whole, 1, &page, nullptr, &error)) << error.toStdString();
    // The flag describes the latest read, so it has to be checked before the next readPage.
    // Reading the whole file first and the cut one second shows it going from false to true.
    EXPECT_FALSE(ImageFiles::lastReadCutShort());
    ASSERT_TRUE(ImageFiles::readPage(cut, 1, &page, nullptr, &error)) << error.toStdString();
    EXPECT_TRUE(ImageFiles::lastReadCutShort());
    ASSERT_EQ(page.width(), kRasterW);
    ASSERT_EQ(page.height(), kRasterH);
    const QImage read = page.toQImage().convertToFormat(QImage::Format_RGB32);
    const QByteArray reference = rasterReference(whole);
    // Only the first and last rows are compared: the rows are stored from the top, so the first
    // must survive the cut and the last must be paper. How many rows lie between is left open.
    for (int x = 0; x < kRasterW; ++x) {
        const qsizetype at = qsizetype(x) * 3;
        EXPECT_EQ(read.pixel(x, 0),
                  qRgb(uint8_t(reference[at]), uint8_t(reference[at + 1]), uint8_t(reference[at + 2])));
        EXPECT_EQ(read.pixel(x, kRasterH - 1), qRgb(255, 255, 255));
    }
}

// A JPEG cut short (a transfer or a copy that stopped) gives the rows its data holds as
// another decoder gives them, and white paper where that decoder gives the middle grey of
// blocks without data; the read says the file was cut short. A progressive file's first
// scans cover the whole picture, so it is kept as decoded. A whole file is not cut short.
TEST_F(RasterFiles, JpegCutShortKeepsTheRowsItHoldsAndTheRestIsPaper)
{
    // The picture is taller than the others so that the cut falls among many block rows: 240 / 16
    // = 15 with 2x2 sampling and 240 / 8 = 30 with 1x1.
    constexpr int w = 160, h = 240;
    struct Case
    {
        const char* name;
        QStringList options;
        // A value of 100 leaves the file alone, and the same number decides whether
        // lastReadCutShort is expected to be true.
        int keptPercent; // of the file's bytes
        bool paper;      // rows at the bottom become paper
    };
    const Case cases[] = {
        {"sequential-420.jpg", {"-sampling-factor", "2x2"}, 40, true},
        {"sequential-444.jpg", {"-sampling-factor", "1x1"}, 70, true},
        {"grey.jpg", {"-colorspace", "Gray"}, 50, true},
        {"progressive.jpg", {"-interlace", "JPEG"}, 50, false},
        {"whole.jpg", {}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QLatin1String(c.name));
        bool ok = false;
        rasterConvert(QStringList{"-size", QStringLiteral("%1x%2").arg(w).arg(h), "gradient:red-blue", "-fill",
                                  "yellow", "-draw", "circle 80,60 120,100", "-fill", "black", "-draw",
                                  "rectangle 20,150 140,170"} +
                          c.options + QStringList{"-quality", "90", QStringLiteral("JPEG:") + path},
                      &ok);
        ASSERT_TRUE(ok && QFile::exists(path));
        const bool cut = c.keptPercent < 100;
        if (cut) rasterEdit(path, [&c](QByteArray b) { return b.left(b.size() * c.keptPercent / 100); });
        // This runs after the cut, so convert fills the part without data in its own way; the grey
        // check at the end depends on that.
        const QByteArray reference = rasterReference(path); // convert warns but decodes it
        ASSERT_EQ(reference.size(), w * h * 3);
        PixImage page;
        QString error;
        ASSERT_TRUE(ImageFiles::readPage(path, 1, &page, nullptr, &error)) << error.toStdString();
        EXPECT_EQ(ImageFiles::lastReadCutShort(), cut);
        ASSERT_EQ(page.width(), w);
        ASSERT_EQ(page.height(), h);
        const QImage read = page.toQImage().convertToFormat(QImage::Format_RGB32);
        const auto rowIs = [&](const QImage& img, int y, const std::function<bool(QRgb)>& test) {
            for (int x = 0; x < w; ++x)
                if (!test(img.pixel(x, y))) return false;
            return true;
        };
        int paperFrom = h;
        // The search climbs from the bottom while rows are entirely white. The drawing has no
        // white in it, so such rows can only be paper. If rows 100 to 239 are white, paperFrom
        // ends at 100; if the last row is not, it stays at 240.
        while (paperFrom > 0 && rowIs(read, paperFrom - 1, [](QRgb p) { return p == qRgb(255, 255, 255); }))
            --paperFrom;
        QImage expected(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const qsizetype at = (qsizetype(y) * w + x) * 3;
                expected.setPixel(
                    x, y, qRgb(uint8_t(reference[at]), uint8_t(reference[at + 1]), uint8_t(reference[at + 2])));
            }
        if (c.paper) {
            // With h = 240 the border must lie from row 25 to row 215, so neither a page that is
            // all paper nor one without a real share of paper passes.
            EXPECT_GT(paperFrom, h / 10) << "the rows the file holds are kept";
            EXPECT_LT(paperFrom, h * 9 / 10) << "the rows without data are paper";
        } else {
            EXPECT_EQ(paperFrom, h);
        }
        // Above the paper the picture is as the other decoder gives it; where the paper is,
        // that decoder gives nothing but middle grey.
        QString first;
        // Both sides are cut to the same rows, so the white paper is never compared with the other
        // decoder's grey.
        const QImage kept = read.copy(0, 0, w, paperFrom);
        QByteArray keptReference = reference.left(qsizetype(paperFrom) * w * 3);
        EXPECT_EQ(rasterDifferences(PixImage::fromQImage(kept), keptReference, 6, &first), 0)
            << first.toStdString();
        // This catches paper laid over real picture data, since such rows would not be plain grey
        // in the other decode. When no paper was found the loop does not run.
        for (int y = paperFrom; y < h; ++y)
            ASSERT_TRUE(rowIs(expected, y, [](QRgb p) {
                return std::abs(qRed(p) - 128) <= 2 && std::abs(qGreen(p) - 128) <= 2 &&
                       std::abs(qBlue(p) - 128) <= 2;
            })) << "row "
                << y << " held picture data";
    }
}

// A GIF without any colour table is refused by the GIF library; Qt's reader takes it.
TEST_F(RasterFiles, GifWithoutColourTableIsStillRead)
{
    const QString whole = rasterWrite(folder, QStringLiteral("table.gif"), QStringLiteral("colour"), {}, {});
    ASSERT_FALSE(whole.isEmpty());
    QByteArray bytes = TempFolder::read(whole);
    // Byte 10 holds the flags of the screen descriptor: the top bit says a global colour table
    // follows, and the low three bits n give it 2^(n+1) entries.
    const uint8_t flags = uint8_t(bytes[10]);
    ASSERT_TRUE(flags & 0x80) << "convert wrote no global colour table";
    // The table starts after the 6 byte signature and the 7 byte descriptor and has three bytes an
    // entry: n = 7 gives 3 << 8 = 768 bytes. The top flag must be cleared as well, or a reader
    // would take the following blocks for colours.
    bytes.remove(13, 3 << ((flags & 7) + 1));
    bytes[10] = char(flags & 0x7F);
    const QString bare = folder.write(QStringLiteral("bare.gif"), bytes);
    PixImage page;
    QString error;
    ASSERT_TRUE(ImageFiles::readPage(bare, 1, &page, nullptr, &error)) << error.toStdString();
    // Without a table the file does not define its colours, so only the size is checked.
    EXPECT_EQ(page.width(), kRasterW);
    EXPECT_EQ(page.height(), kRasterH);
}

TEST_F(RasterFiles, ResolutionIsTheOneTheFileDeclares)
{
    struct Case
    {
        const char* name;
        const char* prefix;
        QStringList options;
        // Dots per inch whatever unit the file uses; 0 stands for a file that declares none.
        double dpi;
    };
    const Case cases[] = {
        {"r.jpg", "JPEG:", {"-units", "PixelsPerInch", "-density", "300"}, 300},
        {"rc.jpg", "JPEG:", {"-units", "PixelsPerCentimeter", "-density", "118.11"}, 300},
        {"r.png", "PNG:", {"-units", "PixelsPerInch", "-density", "200"}, 200},
        {"r.bmp", "BMP3:", {"-units", "PixelsPerInch", "-density", "150"}, 150},
        {"none.png", "PNG:", {"-define", "png:exclude-chunks=pHYs"}, 0},
        {"none.gif", "GIF:", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = rasterWrite(folder, QLatin1String(c.name), QStringLiteral("colour"), c.options,
                                         QLatin1String(c.prefix));
        ASSERT_FALSE(path.isEmpty());
        PixImage page;
        ASSERT_TRUE(ImageFiles::readPage(path, 1, &page, nullptr));
        // The formats store rounded densities. JPEG keeps whole numbers, so 118.11 per centimetre
        // may be stored as 118, which is 118 * 2.54 = 299.72 per inch and within the allowed 0.51.
        EXPECT_NEAR(page.xResolution(), c.dpi, 0.51);
        EXPECT_NEAR(page.yResolution(), c.dpi, 0.51);
    }
}

// Damaged or outsized files are refused with the reason, before anything large is allocated.
TEST_F(RasterFiles, DamagedAndOutsizedFilesAreRefusedWithTheReason)
{
    const QString bmp =
        rasterWrite(folder, QStringLiteral("ok.bmp"), QStringLiteral("colour"), {}, QStringLiteral("BMP3:"));
    const QString os2 =
        rasterWrite(folder, QStringLiteral("ok2.bmp"), QStringLiteral("colour"), {}, QStringLiteral("BMP2:"));
    const QString png =
        rasterWrite(folder, QStringLiteral("ok.png"), QStringLiteral("colour"), {}, QStringLiteral("PNG24:"));
    const QString jpg =
        rasterWrite(folder, QStringLiteral("ok.jpg"), QStringLiteral("colour"), {}, QStringLiteral("JPEG:"));
    const QString gif =
        rasterWrite(folder, QStringLiteral("ok.gif"), QStringLiteral("colour"), {}, QStringLiteral("GIF:"));
    ASSERT_FALSE(bmp.isEmpty() || os2.isEmpty() || png.isEmpty() || jpg.isEmpty() || gif.isEmpty());
    // The bytes are replaced by as many new ones, so the file keeps its length and later fields
    // stay where they were. Checksums are not updated.
    const auto patched = [](const QString& path, qsizetype at, const QByteArray& with) {
        QByteArray b = TempFolder::read(path);
        b.replace(at, with.size(), with);
        return b;
    };
    const QByteArray jpeg = TempFolder::read(jpg);
    // This finds the baseline frame header, whose height and width follow at +5 after the marker,
    // the length and the precision byte. Without the check below, a result of -1 would place the
    // patch at a wrong position.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* reason; // part of the error text
    };
    // The sizes are patched to 65536 or nearly that on each side, about 12.9 GB at three bytes a
    // pixel. The PNG cases with a changed width also have a wrong checksum, yet the size must be
    // the reason given, so it has to be judged first. In bad-crc.png only the checksum at byte 29
    // changes, and decoding fails instead. The cut files keep a plausible size but lack their
    // picture data.
    const Case cases[] = {
        {"huge.bmp", patched(bmp, 18, QByteArray("\x00\x00\x01\x00\x00\x00\x01\x00", 8)), "unusable size"},
        {"huge-os2.bmp", patched(os2, 18, QByteArray("\xFF\xFF\xFF\xFF", 4)), "unusable size"},
        {"huge.png", patched(png, 16, QByteArray("\x00\x01\x00\x00\x00\x01\x00\x00", 8)), "unusable size"},
        {"huge.jpg", patched(jpg, sof + 5, QByteArray("\xFF\xF0\xFF\xF0", 4)), "unusable size"},
        {"huge.gif", patched(gif, 6, QByteArray("\xFF\xFF\xFF\xFF", 4)), "unusable size"},
        {"zero.png", patched(png, 16, QByteArray(4, '\0')), "unusable size"},
        {"header-only.jpg", jpeg.left(sof + 4), "Cannot decode"},
        {"no-pixels.png", TempFolder::read(png).left(40), "Cannot decode"},
        {"bad-crc.png", patched(png, 29, QByteArray("\x01\x02\x03\x04", 4)), "Cannot decode"},
        {"no-pixels.bmp", TempFolder::read(bmp).left(60), "Cannot decode"},
        {"no-pixels.gif", TempFolder::read(gif).left(13), "Cannot decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.write(QLatin1String(c.name), c.bytes);
        PixImage page;
        QString error;
        EXPECT_FALSE(ImageFiles::readPage(path, 1, &page, nullptr, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        // A refused read must leave the page empty, so a caller cannot mistake a half-filled one
        // for a result.
        EXPECT_TRUE(page.isNull());
    }
}
} // namespace
