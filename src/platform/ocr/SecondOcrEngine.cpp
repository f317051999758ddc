/*
 * Reads the text of one image file and writes it out as plain text, RTF, an Excel XML workbook or
 * a PDF. Loading keeps only the path: recognition reads the pages from disk at the first export,
 * and the PDF export and the image copy go back to the same path, so the file must stay in place
 * until they are done. An export needs an image and a selected format first. The page results in
 * m_pages feed all four writers, and m_recognised decides whether they can be used again.
 */
#include "platform/ocr/SecondOcrEngine.h"

#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEnginePool.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/system/FileOps.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Used both for the availability check and for taking an engine, so the check speaks for the
// engine that recognition will ask for.
const QString kSecondEngineLanguage = QStringLiteral("eng");

// The whole of path, with the message the engine's callers show.
[[nodiscard]] bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QString why;
    if (FileOps::writeWhole(path, bytes, &why)) return true;
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
    return false;
}

QString rtfEscaped(const QString& line)
{
    QString out;
    for (QChar c : line) {
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\' + QString(c);
        else if (c.unicode() < 128)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(static_cast<int16_t>(c.unicode()));
    }
    return out;
}

QString xmlEscaped(const QString& text)
{
    return QString(text).toHtmlEscaped();
}

} // namespace

SecondOcrDocument::SecondOcrDocument(int32_t version) : m_version(version) {}

bool SecondOcrDocument::engineAvailable(QString* error)
{
    return Ocr::languageInstalled(kSecondEngineLanguage, error);
}

// Returns false so that a caller can record the reason and leave in one statement; each failure
// reported here has code 1.
bool SecondOcrDocument::fail(int32_t& errorCode, const QString& error)
{
    errorCode = 1;
    m_lastError = error;
    return false;
}

// The format goes back to None and has to be selected again. Zoning, proofreading, the dictionary
// name, the last error text and the recognition count survive.
void SecondOcrDocument::clearDocument(int32_t& errorCode)
{
    errorCode = 0;
    m_image.clear();
    m_pages.clear();
    m_recognised = false;
    m_format = Format::None;
}

// The old results go before the new file is looked at, so a failed load leaves no image and no
// pages rather than the previous document. The selected format stays.
bool SecondOcrDocument::loadImage(const QString& path)
{
    m_pages.clear();
    m_recognised = false;
    QString error;
    if (ImageFiles::pageCount(path, &error) < 1) {
        m_lastError = error.isEmpty() ? QStringLiteral("Cannot read the image %1.").arg(path) : error;
        m_image.clear();
        return false;
    }
    m_image = path;
    return true;
}

// Any non-zero value counts as automatic. The setting is read during recognition, so it does not
// change pages already recognised.
void SecondOcrDocument::setZoning(int32_t automatic, int32_t& errorCode)
{
    errorCode = 0;
    m_zoning = automatic ? 1 : 0;
}

void SecondOcrDocument::setProofreading(bool verify, int32_t, int32_t& errorCode)
{
    errorCode = 0;
    m_verify = verify;
}

// Names must match exactly, case included. An unknown name also drops the format selected before,
// so a later export fails instead of using the old choice.
bool SecondOcrDocument::selectOutputFormat(const QString& name)
{
    if (name == QStringLiteral("Text"))
        m_format = Format::Text;
    else if (name == QStringLiteral("PDF with image on text"))
        m_format = Format::Pdf;
    else if (name == QStringLiteral("RTF Word 2000"))
        m_format = Format::Rtf;
    else if (name == QStringLiteral("Excel 97, 2000") || name == QStringLiteral("Microsoft Excel 97, 2000"))
        m_format = Format::Excel;
    else {
        m_format = Format::None;
        m_lastError = QStringLiteral("Unknown output format \"%1\".").arg(name);
        return false;
    }
    return true;
}

bool SecondOcrDocument::recognise(int32_t& errorCode)
{
    if (m_recognised) return true;
    if (m_image.isEmpty()) return fail(errorCode, QStringLiteral("No image is loaded."));
    QString error;
    // One engine serves all pages of the document.
    OcrEnginePool::Lease engine = OcrEnginePool::instance().acquire(kSecondEngineLanguage, &error);
    if (!engine) return fail(errorCode, error);
    const int pages = ImageFiles::pageCount(m_image, &error);
    for (int page = 1; page <= pages; ++page) {
        PixImage image;
        if (!ImageFiles::readPage(m_image, page, &image, nullptr, &error))
            return fail(errorCode,
                        QStringLiteral("Cannot read page %1 of %2: %3").arg(page).arg(m_image, error));
        Ocr::PageResult result = engine->recognise(image, m_zoning ? Ocr::PageMode : Ocr::ZoneMode);
        if (!result.ok) return fail(errorCode, result.error);
        m_pages.append(result);
    }
    m_recognised = true;
    ++m_recognitions;
    return true;
}

// Blank lines inside a page are dropped, so that an empty line can mark a page break. Lines are
// joined with plain LF and turned into CR LF in one step at the end: pages "A, B" and "C" give A,
// B, an empty line, C, each ended by CR LF.
QString SecondOcrDocument::text() const
{
    QStringList pages;
    for (const Ocr::PageResult& page : m_pages) {
        pages.append(Ocr::textOf(page.events).split(u'\n', Qt::SkipEmptyParts).join(u'\n'));
    }
    QString all = pages.join(QStringLiteral("\n\n"));
    if (!all.isEmpty()) all += u'\n';
    return all.replace(u'\n', QStringLiteral("\r\n"));
}

bool SecondOcrDocument::recogniseAndExport(const QString& path, int32_t& errorCode)
{
    errorCode = 0;
    // Checked before recognition, so a missing format does not cost a run of the engine.
    if (m_format == Format::None) return fail(errorCode, QStringLiteral("No output format is selected."));
    if (!recognise(errorCode)) return false;
    QString error;
    switch (m_format) {
    case Format::Text:
        if (!writeWhole(path, text().toUtf8(), &error)) return fail(errorCode, error);
        return true;
    case Format::Rtf: {
        QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\r\n");
        // The text ends with CR LF, so the split yields an empty last part and the document ends
        // with an empty paragraph; page breaks become empty paragraphs too.
        for (const QString& line : text().split(QStringLiteral("\r\n")))
            rtf += rtfEscaped(line) + QStringLiteral("\\par\r\n");
        rtf += u'}';
        // Latin-1 loses nothing here, since rtfEscaped leaves only characters below 128.
        if (!writeWhole(path, rtf.toLatin1(), &error)) return fail(errorCode, error);
        return true;
    }
    case Format::Excel: {
        QString xml =
            QStringLiteral("<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n"
                           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\r\n");
        for (int p = 0; p < m_pages.size(); ++p) {
            xml += QStringLiteral("<Worksheet ss:Name=\"Page %1\"><Table>\r\n").arg(p + 1);
            // Goes to the page results instead of text(), which has already merged the pages that
            // become separate sheets.
            for (const QString& line : Ocr::textOf(m_pages[p].events).split(u'\n', Qt::SkipEmptyParts))
                xml += QStringLiteral("<Row><Cell><Data ss:Type=\"String\">%1</Data></Cell></Row>\r\n")
                           .arg(xmlEscaped(line));
            xml += QStringLiteral("</Table></Worksheet>\r\n");
        }
        xml += QStringLiteral("</Workbook>\r\n");
        if (!writeWhole(path, xml.toUtf8(), &error)) return fail(errorCode, error);
        return true;
    }
    case Format::Pdf: {
        PdfImageWriter::Document pdf;
        for (int p = 0; p < m_pages.size(); ++p) {
            QList<PdfImageWriter::TextWord> words;
            for (const Ocr::Word& w : Ocr::wordsOf(m_pages[p].events))
                words.append({w.text, QRectF(w.box), w.line});
            // Results were appended in page order, so index p belongs to the image file's page p +
            // 1, whose picture is read again here.
            if (!pdf.addPage(m_image, p + 1, words, &error)) return fail(errorCode, error);
        }
        if (!pdf.write(path, &error)) return fail(errorCode, error);
        return true;
    }
    case Format::None:
        break;
    }
    return fail(errorCode, QStringLiteral("No output format is selected."));
}

bool SecondOcrDocument::savePageImage(const QString& path, int32_t& errorCode)
{
    errorCode = 0;
    if (m_image.isEmpty()) return fail(errorCode, QStringLiteral("No image is loaded."));
    // Source and target are the same file, so there is nothing to copy.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(m_image).absoluteFilePath()) return true;
    // Written beside the target and renamed over it only when complete.
    if (FileOps::copyOver(m_image, path) != 0) return fail(errorCode, QStringLiteral("Cannot write %1.").arg(path));
    return true;
}
