/*
 * Builds a description of one page, line by line, from a plain input struct. PagePropertiesText
 * asks small helpers for the wording, leaves out lines that do not apply and joins the rest. The
 * position line takes the most work: it depends on how the job divides a batch, and for separator
 * pages it walks the whole file. The helpers keep no state between calls. PageNumbers stands apart
 * and turns a Collection into a list of page numbers.
 */
#include "mainwindow/PageProperties.h"

#include "foundation/Collection.h"
#include "foundation/Common_Functions_Text.h"
#include "platform/text/FormatText.h"

#include <QSet>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace {
const QString kPercentFormat = QStringLiteral("##0.00");

QString num(qint64 n)
{
    return QString::number(n);
}

// A resolution as plain text: whole numbers without decimals.
QString plainNumber(double v)
{
    // 300.0 becomes "300" and 203.2 stays "203.2". The 1e15 bound keeps the cast to qint64 in
    // range; larger, infinite and NaN values take the general format below.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return num(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

QString percent(double v)
{
    return FormatText::formatNumber(v, kPercentFormat);
}

// A number given as text is formatted; any other text is shown as it stands.
QString percentText(const QString& text)
{
    double v = 0;
    return Common_Functions::ToLocaleNumber(text, &v) ? percent(v) : text;
}

// The place of the page among the documents that separator pages divide the file into.
QString separatorPositionLine(const PagePropertiesInputs& in)
{
    const QSet<int32_t> separators(in.separatorPages.cbegin(), in.separatorPages.cend());
    if (separators.contains(in.page)) return QStringLiteral("Document Separator Page");

    // Documents are the stretches of other pages between runs of separator pages.
    int32_t documents = 0;     // documents begun so far
    int32_t length = 0;        // pages of the document in progress
    int32_t document = 0;      // the page's document (0: not found)
    int32_t place = 0;         // the page's place in it
    int32_t documentPages = 0; // its page count
    bool inDocument = false;
    // Until the page is found, document is 0 while documents is at least 1, so the lengths of
    // earlier documents are not kept.
    auto endDocument = [&] {
        if (inDocument && documents == document) documentPages = length;
        inDocument = false;
    };
    // Take 7 pages with separators 1 and 4, and page 6. Pages 2 and 3 form document 1; page 5
    // begins document 2, page 6 is its second page, and page 7 brings its length to 3. The result
    // is "Batch Document 2 of 2, Page 2 of 3". Two separators in a row do not create an empty
    // document, because one begins at an ordinary page.
    for (int32_t p = 1; p <= in.pageCount; ++p) {
        if (separators.contains(p)) {
            endDocument();
            continue;
        }
        if (!inDocument) {
            ++documents;
            inDocument = true;
            length = 0;
        }
        ++length;
        if (p == in.page) {
            document = documents;
            place = length;
        }
    }
    // A document that runs to the end of the file has no separator to close it; without this call
    // its page count would stay 0.
    endDocument();
    if (document == 0) {
        // A page outside the file: the reading without separator pages.
        document = documents = 1;
        place = in.page;
        documentPages = in.pageCount;
    }
    return QStringLiteral("Batch Document ") + num(document) + QStringLiteral(" of ") +
           num(std::max(documents, 1)) + QStringLiteral(", Page ") + num(place) + QStringLiteral(" of ") +
           num(documentPages);
}

// The order of the tests matters: batch scanning off comes first, then the fixed page count, then
// the barcode split, and separators are what remains. An empty optional means that the message has
// no position line.
std::optional<QString> positionLine(const PagePropertiesInputs& in)
{
    const int32_t p = in.page;
    const int32_t n = in.pageCount;
    if (!in.useBatchScanning)
        return QStringLiteral("Document Page ") + num(p) + QStringLiteral(" of ") + num(n);
    if (in.useFixedPageCount) {
        // The selected pages are the current document; the others the rest of the batch.
        const auto s = static_cast<int32_t>(in.selectedPages.size());
        if (s == 0)
            return QStringLiteral("Batch Document 1, Page ") + num(p) + QStringLiteral(" of ") + num(n);
        if (in.selectedPages.contains(p))
            return QStringLiteral("Batch Document 1, Page ") + num(p) + QStringLiteral(" of ") + num(s);
        // The selected pages are counted as the ones that come first: with 10 pages, 1 to 3
        // selected, page 5 reads "Page 2 of 7". Widening to qint64 keeps the subtraction from
        // overflowing.
        return QStringLiteral("Batch Remainder, Page ") + num(qint64(p) - s) + QStringLiteral(" of ") +
               num(qint64(n) - s);
    }
    if (in.fixedPageCount == -1) return std::nullopt; // documents split by barcodes
    return separatorPositionLine(in);
}

QString imageTypeLine(int32_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return QStringLiteral("This is a bitonal image.");
    case 8:
        return QStringLiteral("This is a gray scale image.");
    case 24:
        return QStringLiteral("This is a 24 bit colour image.");
    default:
        return QStringLiteral("This is a colour image.");
    }
}

QString zoneLine(const PagePropertiesInputs& in)
{
    switch (in.recognitionType) {
    case PagePropertiesInputs::OCR:
        return QStringLiteral("The zone recognition accuracy % is ") + percent(in.wordConfidence) +
               QStringLiteral("%.");
    case PagePropertiesInputs::ICR:
        return QStringLiteral("The zone recognition accuracy % is ") + percent(in.icrConfidence) +
               QStringLiteral("%.");
    case PagePropertiesInputs::OMR:
        return QStringLiteral("The zone black fill % is ") + percentText(in.omrFillPercentText) +
               QStringLiteral("%.");
    // NoRecognition, BCR and unlisted numbers give an empty text, which the caller takes as no
    // line.
    default:
        return QString();
    }
}
} // namespace

QString PagePropertiesText(const PagePropertiesInputs& in)
{
    QStringList lines;
    if (const std::optional<QString> position = positionLine(in)) lines << *position;
    lines << imageTypeLine(in.bitsPerPixel);
    lines << QStringLiteral("Scanned at ") + plainNumber(in.xResolution) + QStringLiteral(" dpi (X) by ") +
                 plainNumber(in.yResolution) + QStringLiteral(" dpi (Y).");
    lines << QStringLiteral("Height ") + num(in.height) + QStringLiteral(" pixels, Width ") + num(in.width) +
                 QStringLiteral(" pixels.");

    // One factor is widened before the multiplication: 60000 by 60000 gives 3.6 billion, more than
    // int32_t can hold.
    const qint64 total = qint64(in.width) * in.height;
    if (in.bitsPerPixel == 1 && total > 0) { // an empty page has no shares to show
        // White is whatever black leaves of the total. A page of 2550 by 3300 has 8,415,000
        // pixels; with 420,750 of them black, the shares are 95 and 5 percent.
        const double black = double(in.blackPixels);
        lines << QStringLiteral("The % white pixels on this page is ") +
                     percent((total - black) / total * 100) + QStringLiteral("%.");
        lines << QStringLiteral("The % black pixels on this page is ") + percent(black / total * 100) +
                     QStringLiteral("%.");
    }

    // batchHeaderFound picks both the label and the value, so the two choices must stay in step.
    if (!in.lastBarcodeType.isEmpty()) {
        lines << (in.batchHeaderFound ? QStringLiteral("The last detected Batch (1) barcode type was ")
                                      : QStringLiteral("The last detected Doc (1) barcode type was ")) +
                     in.lastBarcodeType + QStringLiteral(", value = ") +
                     (in.batchHeaderFound ? in.foundBatchHeaderBarcodeMaskValue : in.foundBarcodeMaskValue);
    }

    if (!in.inputFileBaseName.isEmpty())
        lines << QStringLiteral("Original filename = ") + in.inputFileBaseName;

    if (in.templateOffsets)
        lines << QStringLiteral("Page LM ") + num(in.templateOffsets->pageOffsetX) +
                     QStringLiteral(" pixels, TM ") + num(in.templateOffsets->pageOffsetY) +
                     QStringLiteral(" pixels.");

    if (in.indexPanelVisible) {
        const QString zone = zoneLine(in);
        if (!zone.isEmpty()) lines << zone;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QList<int32_t> PageNumbers(const Collection& pages)
{
    QList<int32_t> out;
    for (int32_t i = 1; i <= pages.Count(); ++i) {
        bool ok = false;
        const qlonglong n = pages.Item(i).toLongLong(&ok);
        // The range is tested before the narrowing cast, so 3000000000 is left out instead of
        // turning into some other page number.
        if (ok && n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            out << static_cast<int32_t>(n);
    }
    return out;
}
