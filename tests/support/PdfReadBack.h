#pragma once
// Reading a PDF back with readers other than the one that wrote it: poppler for pages,
// text, information, outline titles and permissions; QtPdf for where bookmarks point.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace PdfReadBack {
struct Document
{
    bool loaded = false; // poppler read the file
    bool locked = false; // it needs a password that was not given
    bool encrypted = false;
    QList<QSizeF> pageSizes; // points
    QList<QString> pageTexts;
    QString keywords;
    QString title;
    QList<QString> outlineTitles; // top level, in order
};
// Reads the file, with a password tried as both owner and user password.
Document read(const QString& path, const QString& password = QString());

// The permissions poppler grants when the file is opened with the password. (AES-256
// files always allow extraction for accessibility; poppler never grants high-quality
// printing to the owner.)
struct Permissions
{
    bool print = false, printHighQuality = false, change = false, copy = false, annotate = false,
         fillForms = false, accessibility = false, assemble = false;
};
Permissions permissions(const QString& path, const QString& password);

// One word found on a page: its text and the centre of its box, in percent of the page's
// width and height from the top left.
struct Word
{
    QString text;
    double xPercent = 0;
    double yPercent = 0;
};
QList<Word> words(const QString& path, int page);

// Every word poppler finds on a page, with its box in points from the page's top left.
struct WordBox
{
    QString text;
    QRectF box;
};
QList<WordBox> wordBoxes(const QString& path, int page);

// The document's XMP metadata, producer and whether it has a file identifier, as poppler
// reads them.
struct Identity
{
    QString xmp;
    QString producer;
    QString creator;
    bool hasId = false;
};
Identity identity(const QString& path);

// The text of a page as QtPdf reads it, and how many times QtPdf's search finds a text
// on it.
QString qtPdfText(const QString& path, int page);
int qtPdfSearchHits(const QString& path, int page, const QString& text);

// A page rendered by poppler at the resolution (dots per inch), as 8-bit grey; a null
// image when the file or the page cannot be read.
QImage renderPage(const QString& path, int page, double dpi);

// The top-level bookmarks as QtPdf reads them: title and target page (from 0).
struct Bookmark
{
    QString title;
    int page = -1;
};
QList<Bookmark> bookmarks(const QString& path);
} // namespace PdfReadBack
