// The invisible text layer of a PDF page and PDF/A output, read back by readers other than
// the writer: poppler finds each word whole where it is on the page image (also on
// skewed lines), QtPdf extracts and searches the text, and a PDF/A file carries its
// output intent, its ICC profile, its metadata and its identifier.
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/pdf/PdfImageWriter.h"

#include "support/PdfReadBack.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"

#include <QColorSpace>
#include <QRegularExpression>

#include <cmath>
#include <gtest/gtest.h>

namespace {
// Pixels per inch of the drawn pages. Ink centres times 72 / 300 give points on the PDF page, so
// pixel 1250 is expected at 300 points. It has to agree with the resolution stored in the TIFF, or
// every expected position shifts.
constexpr double kTextLayerDpi = 300;

// One page to draw: bits picks the drawing depth and the TIFF compression, skew is the turn in
// degrees, and name also becomes the test's name.
struct TextLayerCase
{
    const char* name;
    int bits; // 1, 8 or 24
    double skew;
};

// The page as drawn, written as a one-page TIFF (G4 for bilevel, LZW otherwise), and the
// words with their boxes on the page as drawn.
QList<PdfImageWriter::TextWord> textLayerPage(const TextLayerCase& c, const QString& tiff,
                                              QList<OcrEngineTestPages::DrawnWord>* drawn)
{
    const auto lines = OcrEngineTestPages::textLines(6, 5, 7);
    // Drawing is done in 1 or 8 bits only; a 24-bit case starts from the 8-bit page.
    const auto page = OcrEngineTestPages::render(
        lines, OcrEngineTestPages::font(QStringLiteral("DejaVu Sans"), 12), c.bits == 1 ? 1 : 8, c.skew);
    PixImage image = page.image;
    if (c.bits == 24) {
        // The colour page is the grey page spread over three channels, so its ink and word boxes
        // are those of the grey one. The new image is given its resolution explicitly, since the
        // expected positions assume 300 dpi.
        image = PixImage::fromQImage(TestPages::pixels(page.image).convertToFormat(QImage::Format_RGB888));
        image.setResolution(kTextLayerDpi, kTextLayerDpi);
    }
    ImageFiles::SaveOptions options;
    options.compression = c.bits == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function that returns
    // a list cannot do.
    EXPECT_TRUE(ImageFiles::writePage(tiff, image, {}, options));
    QList<PdfImageWriter::TextWord> words;
    // The boxes are those of the straight layout, and turn carries them onto the skewed page.
    // mapRect gives the upright rectangle around the turned box, so a 100 x 40 box turned by 3
    // degrees becomes about 102 x 45.
    for (const auto& w : page.words)
        words.append({w.text, page.turn.mapRect(QRectF(w.box))});
    *drawn = page.words;
    return words;
}

// GoogleTest builds a new fixture for each parameter, so each case has its own folder and the
// fixed file names do not collide.
class PdfTextLayer : public ::testing::TestWithParam<TextLayerCase>
{
protected:
    TempFolder tmp;
};

// Every word comes back whole, once, within 2 points of the centre of its ink on the page
// as drawn; QtPdf reads the same words and finds them by search.
TEST_P(PdfTextLayer, WordsAreFoundWholeWhereTheyAreOnTheImage)
{
    const TextLayerCase& c = GetParam();
    const QString tiff = tmp.file(QStringLiteral("page.tif"));
    QList<OcrEngineTestPages::DrawnWord> drawn;
    const QList<PdfImageWriter::TextWord> words = textLayerPage(c, tiff, &drawn);
    // Guards the loops below, which would pass without checking anything on an empty list, and the
    // first() and last() calls, which need at least one word.
    ASSERT_GT(drawn.size(), 20);

    PdfImageWriter::Document pdf;
    QString error;
    ASSERT_TRUE(pdf.addPage(tiff, 1, words, &error)) << error.toStdString();
    const QString path = tmp.file(QStringLiteral("page.pdf"));
    ASSERT_TRUE(pdf.write(path, &error)) << error.toStdString();

    const QList<PdfReadBack::WordBox> found = PdfReadBack::wordBoxes(path, 0);
    // A split word raises the count and a joined pair lowers it. One of each would cancel out
    // here, but the match by text below would then miss the words concerned.
    EXPECT_EQ(found.size(), drawn.size()) << "a word split or two words run together";
    // Marks the found words already claimed, so that a text drawn twice has to be found twice and
    // one hit cannot serve both.
    QList<bool> used(found.size(), false);
    for (const auto& word : drawn) {
        const QPointF centre = word.centre * 72.0 / kTextLayerDpi;
        // Stays at 1e9 when no unclaimed word has the same text, so a missing word fails the same
        // 2-point check as a misplaced one.
        double nearest = 1e9;
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (used[i] || found[i].text != word.text) continue;
            const QPointF d = found[i].box.center() - centre;
            const double distance = std::hypot(d.x(), d.y());
            if (distance < nearest) {
                nearest = distance;
                // Only a hit within 2 points is claimed. The same text elsewhere on the page is
                // left for the drawn word it belongs to.
                if (distance <= 2.0) used[i] = true;
            }
        }
        EXPECT_LE(nearest, 2.0) << c.name << ": \"" << word.text.toStdString() << "\"";
    }

    const QString qtText = PdfReadBack::qtPdfText(path, 0);
    for (const auto& word : drawn)
        EXPECT_TRUE(qtText.contains(word.text)) << c.name << ": " << word.text.toStdString();
    // The first and last words stand for both ends of the text. At least one hit is asked for, not
    // exactly one, because a word may occur more than once.
    EXPECT_GE(PdfReadBack::qtPdfSearchHits(path, 0, drawn.first().text), 1);
    EXPECT_GE(PdfReadBack::qtPdfSearchHits(path, 0, drawn.last().text), 1);
}

// Covers each depth and skews in both directions, as the upright boxes grow with the angle and the
// baseline may rise or fall.
INSTANTIATE_TEST_SUITE_P(Pages, PdfTextLayer,
                         ::testing::Values(TextLayerCase{"bilevel straight", 1, 0},
                                           TextLayerCase{"bilevel skewed 3 degrees", 1, 3.0},
                                           TextLayerCase{"bilevel skewed -2.5 degrees", 1, -2.5},
                                           TextLayerCase{"grey skewed 1.5 degrees", 8, 1.5},
                                           TextLayerCase{"colour skewed -3 degrees", 24, -3.0}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must differ within the suite. "bilevel skewed -2.5 degrees"
                             // becomes "bilevel_skewed__2_5_degrees"; the minus sign leaves a
                             // second underscore.
                             return QString::fromLatin1(info.param.name)
                                 .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                          QStringLiteral("_"))
                                 .toStdString();
                         });

// An OCR engine's word box often runs past the word's ink into the next word's (one "value"
// 125 px wide where its ink is 100 px). Whatever the boxes say, the words of a line come back
// from the text layer as separate words, none run together with its neighbour.
struct OverlapCase
{
    const char* name;
    double skew;
    int intoNextPx;    // how far each box reaches past the next word's left (0: touches)
    double ofOwnWidth; // and, added, this share of the word's own width
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OverlapCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const OverlapCase& c, std::ostream* os)
{
    *os << c.name;
}

class PdfTextLayerOverlap : public ::testing::TestWithParam<OverlapCase>
{
protected:
    TempFolder tmp;
};

TEST_P(PdfTextLayerOverlap, WordsWhoseBoxesRunIntoTheNextStayApart)
{
    const OverlapCase& c = GetParam();
    const auto page =
        OcrEngineTestPages::render(OcrEngineTestPages::textLines(6, 5, 7),
                                   OcrEngineTestPages::font(QStringLiteral("DejaVu Sans"), 12), 1, c.skew);
    const QString tiff = tmp.file(QStringLiteral("page.tif"));
    ImageFiles::SaveOptions options;
    options.compression = ImageFiles::TiffCompression::G4;
    ASSERT_TRUE(ImageFiles::writePage(tiff, page.image, {}, options));
    QList<PdfImageWriter::TextWord> words;
    int overlapping = 0;
    for (qsizetype i = 0; i < page.words.size(); ++i) {
        const auto& w = page.words[i];
        QRect box = w.box;
        // Only a word with a right-hand neighbour on its line is widened; the last word of a line
        // keeps its ink box. This relies on the words of a line following each other in the list.
        if (i + 1 < page.words.size() && page.words[i + 1].line == w.line) {
            // With the next word starting at 500, a word 100 px wide and a share of 0.25, the
            // right edge becomes 525. QRect's right edge is inclusive, so even a reach of 0 covers
            // the neighbour's first pixel column.
            box.setRight(page.words[i + 1].box.left() + c.intoNextPx + int(c.ofOwnWidth * w.box.width()));
            ++overlapping;
        }
        // The box is widened in the straight layout and turned afterwards, so the overlap runs
        // along the text line on skewed pages too. The line number goes with each word, unlike in
        // the test above.
        words.append({w.text, page.turn.mapRect(QRectF(box)), w.line});
    }
    // Makes sure that the page really has enough overlapping boxes for the result to mean
    // something.
    ASSERT_GT(overlapping, 20);

    PdfImageWriter::Document pdf;
    QString error;
    ASSERT_TRUE(pdf.addPage(tiff, 1, words, &error)) << error.toStdString();
    const QString path = tmp.file(QStringLiteral("page.pdf"));
    ASSERT_TRUE(pdf.write(path, &error)) << error.toStdString();

    QStringList expected, found;
    for (const auto& w : page.words)
        expected << w.text;
    for (const auto& w : PdfReadBack::wordBoxes(path, 0))
        found << w.text;
    // Sorting takes the reader's word order out of the comparison but keeps repeats: two words run
    // together would replace two entries by one and fail.
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected) << c.name;
    const QString qtText = PdfReadBack::qtPdfText(path, 0);
    for (qsizetype i = 0; i + 1 < page.words.size(); ++i) {
        // Pairs across a line end are passed over, as no box was widened there.
        if (page.words[i + 1].line != page.words[i].line) continue;
        EXPECT_FALSE(qtText.contains(page.words[i].text + page.words[i + 1].text))
            << c.name << ": " << (page.words[i].text + page.words[i + 1].text).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, PdfTextLayerOverlap,
                         ::testing::Values(OverlapCase{"touching", 0, 0, 0},
                                           OverlapCase{"ten pixels into the next", 0, 10, 0},
                                           OverlapCase{"a quarter wider than the ink", 0, 0, 0.25},
                                           OverlapCase{"skewed, a quarter wider", 2.0, 0, 0.25},
                                           OverlapCase{"skewed the other way, into the next", -1.5, 12, 0}),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param.name)
                                 .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                          QStringLiteral("_"))
                                 .toStdString();
                         });

// Any character can be written: accented letters, symbols, other scripts, and more
// different characters than one font holds. Words without text or box are left out, and
// a page without words has no text.
TEST(PdfTextLayerCharacters, EveryCharacterComesBackAsWritten)
{
    TempFolder tmp;
    const QString tiff = tmp.file(QStringLiteral("blank.tif"));
    // The image has no ink, so whatever the readers find comes from the text layer alone.
    PixImage blank = PixImage::blank(2480, 1200, 1, Qt::white);
    blank.setResolution(300, 300);
    ASSERT_TRUE(ImageFiles::writePage(tiff, blank, {}, {}));

    QStringList texts = {QStringLiteral("Grüße"), QStringLiteral("€1.250,00"), QStringLiteral("naïve—café"),
                         QStringLiteral("Ωmega"), QStringLiteral("日本語"),    QStringLiteral("“quoted”")};
    // 300 more letters, 10 to a word: the characters need a second font.
    for (int w = 0; w < 30; ++w) {
        // Word 0 holds U+0100 to U+0109 and word 29 ends at U+022B; no letter is used twice, so
        // all 300 count as different characters.
        QString word;
        for (int i = 0; i < 10; ++i)
            word += QChar(0x0100 + w * 10 + i); // Latin Extended-A and -B
        texts << word;
    }
    QList<PdfImageWriter::TextWord> words;
    // Six words to a row, 380 px apart and 300 px wide, which leaves 80 px between neighbours.
    // Index 7 lands at (480, 240). The 36 words end at y = 860, clear of the two entries added at
    // 1100.
    for (qsizetype i = 0; i < texts.size(); ++i)
        words.append({texts[i], QRectF(100 + (i % 6) * 380, 100 + (i / 6) * 140, 300, 60)});
    // Neither this blank text nor the zero-width box below may reach the page; the exact word
    // count at the end would show either one.
    words.append({QStringLiteral("   "), QRectF(100, 1100, 200, 50)});
    words.append({QStringLiteral("nobox"), QRectF(500, 1100, 0, 50)});

    PdfImageWriter::Document pdf;
    ASSERT_TRUE(pdf.addPage(tiff, 1, words));
    // The same image again without words, to be read back as page index 1.
    ASSERT_TRUE(pdf.addPage(tiff, 1, {}));
    const QString path = tmp.file(QStringLiteral("characters.pdf"));
    QString error;
    ASSERT_TRUE(pdf.write(path, &error)) << error.toStdString();

    QStringList popplerWords;
    for (const auto& w : PdfReadBack::wordBoxes(path, 0))
        popplerWords << w.text;
    const QString qtText = PdfReadBack::qtPdfText(path, 0);
    for (const QString& text : texts) {
        EXPECT_TRUE(popplerWords.contains(text)) << text.toStdString();
        EXPECT_TRUE(qtText.contains(text)) << text.toStdString();
    }
    EXPECT_EQ(popplerWords.size(), texts.size());
    EXPECT_TRUE(PdfReadBack::wordBoxes(path, 1).isEmpty());
    EXPECT_TRUE(PdfReadBack::qtPdfText(path, 1).trimmed().isEmpty());
}

// An object of the file by number, with its stream's bytes decompressed when it has one.
struct PdfAObject
{
    // The text between "obj" and "stream" or "endobj", spaced as in the file, because the checks
    // search it for exact spellings.
    QByteArray dictionary;
    QByteArray stream;
};
// Looks the object up by searching the bytes, not through the cross-reference table. An unknown
// number gives two empty arrays, so the caller's checks fail on their own.
PdfAObject pdfAObject(const QByteArray& file, int number)
{
    PdfAObject result;
    // The number must begin the file or a line; otherwise object 2 would also match inside "12 0
    // obj".
    const QRegularExpression start(QStringLiteral("(^|\\n)%1 0 obj").arg(number));
    // Latin-1 turns each byte into one character, so the match's offsets are valid in the byte
    // array too, even after binary data.
    const auto match = start.match(QString::fromLatin1(file));
    if (!match.hasMatch()) return result;
    const qsizetype from = match.capturedEnd();
    const qsizetype end = file.indexOf("endobj", from);
    const qsizetype streamAt = file.indexOf("stream", from);
    // A "stream" found beyond this object's "endobj" belongs to a later object.
    if (streamAt < 0 || streamAt > end) {
        result.dictionary = file.mid(from, end - from);
        return result;
    }
    result.dictionary = file.mid(from, streamAt - from);
    // Steps over the six letters of "stream" and the line end after it, CR LF or LF alone. At most
    // one of each is skipped, so data that itself begins with a line feed keeps it.
    qsizetype data = streamAt + 6;
    if (file[data] == '\r') ++data;
    if (file[data] == '\n') ++data;
    const QByteArray raw = file.mid(data, file.indexOf("endstream", data) - data);
    if (!result.dictionary.contains("/FlateDecode")) {
        result.stream = raw;
    } else {
        // qUncompress expects the unpacked size as four big-endian bytes ahead of the zlib data,
        // which a PDF stream does not have. The size is unknown here, so 64 MiB (04 00 00 00) is
        // given as a generous estimate; the result has the real length.
        QByteArray sized(4, '\0');
        const quint32 big = 64u << 20;
        sized[0] = char(big >> 24);
        sized[1] = char(big >> 16);
        sized[2] = char(big >> 8);
        sized[3] = char(big);
        result.stream = qUncompress(sized + raw);
    }
    return result;
}

// The object number in the first "key N 0 R", so "/Root 12 0 R" gives 12, or -1 when there is
// none. pdfAObject finds nothing for -1. The key goes into the pattern unescaped and must hold no
// special characters.
int pdfAReference(const QByteArray& text, const char* key)
{
    const auto match = QRegularExpression(QStringLiteral("%1\\s*(\\d+) 0 R").arg(QString::fromLatin1(key)))
                           .match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// PDF/A: an sRGB output intent with a valid ICC profile, uncompressed XMP metadata with
// the PDF/A identification that repeats the document information, a file identifier, no
// encryption. Without PDF/A none of it is written.
TEST(PdfTextLayerPdfA, OutputIntentMetadataAndIdentifier)
{
    TempFolder tmp;
    const QString tiff = tmp.file(QStringLiteral("colour.tif"));
    PixImage page = PixImage::blank(600, 400, 24, QColor(200, 80, 40));
    page.setResolution(150, 150);
    ASSERT_TRUE(ImageFiles::writePage(tiff, page, {}, {}));

    // Qt parses the profile independently of the PDF, so a bad profile shows up here before the
    // embedded copy is compared with it.
    const QColorSpace icc = QColorSpace::fromIccProfile(PdfImageWriter::srgbIccProfile());
    ASSERT_TRUE(icc.isValid());
    EXPECT_EQ(icc.primaries(), QColorSpace::Primaries::SRgb);

    PdfImageWriter::Options options;
    options.pdfA = true;
    // The ampersand and angle brackets must be escaped in the XMP but come back plain from the
    // document information; both are checked below.
    options.title = QStringLiteral("Invoice & <Copy>");
    options.keywords = QStringLiteral("ACME 4711");
    PdfImageWriter::Document pdf(options);
    ASSERT_TRUE(pdf.addPage(tiff, 1, {{QStringLiteral("word"), QRectF(10, 10, 100, 30)}}));
    const QString path = tmp.file(QStringLiteral("archive.pdf"));
    QString error;
    ASSERT_TRUE(pdf.write(path, &error)) << error.toStdString();

    const QByteArray file = TempFolder::read(path);
    EXPECT_TRUE(file.startsWith("%PDF-1.7"));
    // The checks follow the references as a reader would: trailer to catalogue, catalogue to
    // output intent, and from there to the profile.
    const int catalog = pdfAReference(file, "/Root");
    ASSERT_GT(catalog, 0);
    const QByteArray root = pdfAObject(file, catalog).dictionary;
    const QRegularExpression intents(QStringLiteral("/OutputIntents\\s*\\[\\s*(\\d+) 0 R"));
    const auto intentMatch = intents.match(QString::fromLatin1(root));
    ASSERT_TRUE(intentMatch.hasMatch()) << root.toStdString();
    const QByteArray intent = pdfAObject(file, intentMatch.captured(1).toInt()).dictionary;
    EXPECT_TRUE(intent.contains("/S /GTS_PDFA1")) << intent.toStdString();
    EXPECT_TRUE(intent.contains("sRGB IEC61966-2.1"));
    const PdfAObject profile = pdfAObject(file, pdfAReference(intent, "/DestOutputProfile"));
    EXPECT_TRUE(profile.dictionary.contains("/N 3"));
    // Compared byte for byte after decompression, so a cut or altered profile fails even if its
    // dictionary looks right.
    EXPECT_EQ(profile.stream, PdfImageWriter::srgbIccProfile());

    const PdfAObject metadata = pdfAObject(file, pdfAReference(root, "/Metadata"));
    EXPECT_FALSE(metadata.dictionary.contains("/Filter")) << "XMP stays readable";
    EXPECT_TRUE(metadata.dictionary.contains("/Subtype /XML"));
    const PdfReadBack::Identity identity = PdfReadBack::identity(path);
    // The three bytes are the UTF-8 byte order mark that an XMP packet header carries in its begin
    // attribute.
    EXPECT_TRUE(metadata.stream.startsWith("<?xpacket begin=\"\xEF\xBB\xBF\""));
    EXPECT_TRUE(metadata.stream.contains("<pdfaid:part>2</pdfaid:part>"));
    EXPECT_TRUE(identity.xmp.contains(QStringLiteral("<pdfaid:part>2</pdfaid:part>")));
    EXPECT_TRUE(identity.xmp.contains(QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>")));
    // Producer and creator are taken from the file's own document information, so the test holds
    // the two places to the same text without fixing what it is.
    EXPECT_TRUE(identity.xmp.contains(QStringLiteral("<pdf:Producer>") + identity.producer +
                                      QStringLiteral("</pdf:Producer>")));
    EXPECT_TRUE(identity.xmp.contains(QStringLiteral("<xmp:CreatorTool>") + identity.creator +
                                      QStringLiteral("</xmp:CreatorTool>")));
    EXPECT_TRUE(identity.xmp.contains(QStringLiteral("Invoice &amp; &lt;Copy&gt;")));
    EXPECT_TRUE(identity.xmp.contains(QStringLiteral("<pdf:Keywords>ACME 4711</pdf:Keywords>")));
    EXPECT_TRUE(identity.hasId);
    const PdfReadBack::Document read = PdfReadBack::read(path);
    EXPECT_FALSE(read.encrypted);
    EXPECT_EQ(read.title, options.title);
    EXPECT_EQ(read.keywords, options.keywords);

    // The counterpart with default options: the same searches must find nothing, which shows that
    // the entries above come from the pdfA option.
    PdfImageWriter::Document plain;
    ASSERT_TRUE(plain.addPage(tiff, 1));
    const QString plainPath = tmp.file(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(plain.write(plainPath));
    const QByteArray plainFile = TempFolder::read(plainPath);
    EXPECT_FALSE(plainFile.contains("/OutputIntents"));
    EXPECT_FALSE(plainFile.contains("/Metadata"));
}
} // namespace
