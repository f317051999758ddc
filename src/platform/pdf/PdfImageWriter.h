#pragma once
// Writes the pages of a multi-page TIFF as a PDF: one page per TIFF page, sized from the
// page's pixels and resolution, holding that page's image and, when given, the words read
// on it as invisible text, so that the PDF can be searched and its text copied.
//
// Bilevel pages stored as one CCITT G4 strip go into the PDF unchanged (the strip's
// bytes under /CCITTFaxDecode with /K -1); other bilevel pages are stored losslessly
// (Flate). Grey pages are stored with Flate, or as JPEG when asked; colour pages as JPEG.
//
// Invisible words (text render mode 3) are drawn in Type 3 fonts whose glyphs draw
// nothing; every character code maps to its Unicode text (a ToUnicode CMap), so readers
// extract exactly the words given. Each line is one text object: its words start at their
// boxes' left edges, horizontal scaling stretches each word to its box's width, and an
// explicit space, stretched over the gap, separates a word from the next one of its line,
// so extractors give every word back whole and apart. A straight line has one baseline
// and one font size, its glyph cells (ascent 0.8, descent 0.2 of the size) filling the
// line's box; the words of a skewed line follow the line through their bottoms. A word is
// never split.
//
// With pdfA the file is PDF/A-2b: an sRGB output intent with its ICC profile, XMP
// metadata that repeats the document information, a document ID, no encryption.
//
// The PDF is written under a temporary name beside the target and renamed over it only
// when complete, so a failure leaves an existing target as it was and no partial file.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

namespace PdfImageWriter {
struct Options
{
    int jpegQuality = 75;    // 1-100, for colour (and grey as JPEG) pages
    bool greyAsJpeg = false; // grey pages as JPEG instead of Flate
    double defaultDpi = 200; // for pages without a usable resolution
    QString title;           // document information /Title, when not empty
    QString keywords;        // document information /Keywords, when not empty
    bool pdfA = false;       // write PDF/A-2b
};

// One word of a page's text layer.
struct TextWord
{
    QString text;
    QRectF box;    // in pixels of the page image, from its top left
    int line = -1; // words one after another with the same number form a line; -1: alone
};

// False with the reason in *error; a TIFF without pages is refused.
[[nodiscard]] bool writeTiff(const QString& tiff, const QString& pdf, const Options& options = Options(),
                             QString* error = nullptr);

// A PDF built page by page, then written in one go.
class Document
{
public:
    explicit Document(const Options& options = Options());
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Adds page `page` (from 1) of the TIFF, with the words as its invisible text (words
    // without text or with an empty box are left out). False with *error; the document
    // then stays as it was.
    [[nodiscard]] bool addPage(const QString& tiff, int page, const QList<TextWord>& words = {},
                               QString* error = nullptr);
    int pageCount() const;
    // Writes the pages added so far (none gives a PDF without pages).
    [[nodiscard]] bool write(const QString& pdfPath, QString* error = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The sRGB ICC profile (version 2.1, display class) that PDF/A files carry as their
// output intent.
QByteArray srgbIccProfile();
} // namespace PdfImageWriter
