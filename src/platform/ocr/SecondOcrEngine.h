#pragma once
// The second OCR engine: a document object of the kind the recognition code drives for its
// second engine choice (versions 1, 2 and 3), served by Tesseract (page layout analysis,
// English data, engines from OcrEnginePool). One image file (every page of a TIFF) is
// loaded into the document; the first export recognises its pages, later exports of the
// same document reuse that result until the document is cleared.
//
// Output formats by name: "Text" (the lines of text, each ended by CR LF, a blank line
// between pages; UTF-8), "PDF with image on text" (each page's image with its words
// as invisible text), "RTF Word 2000" (the text as paragraphs), and the Excel formats
// "Excel 97, 2000" / "Microsoft Excel 97, 2000" (an Excel 2003 XML workbook: one row per
// line of text, one sheet per page). Every export is written under a temporary name beside
// its target and renamed over it when complete.
//
// Error codes: 0 none; anything else failed, with lastErrorText() saying why.

#include "platform/ocr/OcrEngine.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>

class SecondOcrDocument
{
public:
    explicit SecondOcrDocument(int32_t version);
    int32_t version() const { return m_version; }

    // Whether the engine can run (its language data is installed); *error says what is missing.
    [[nodiscard]] static bool engineAvailable(QString* error = nullptr);

    void clearDocument(int32_t& errorCode);
    [[nodiscard]] bool loadImage(const QString& path);
    // automatic: 1 the engine finds the text blocks of the page, 0 the page is one block.
    void setZoning(int32_t automatic, int32_t& errorCode);
    // Proofreading inside the engine: there is none here; the settings are kept.
    void setProofreading(bool verify, int32_t level, int32_t& errorCode);
    void setUserDictionary(const QString& name) { m_userDictionary = name; }
    void setFixedSettings(const QList<QVariant>&) {}
    [[nodiscard]] bool selectOutputFormat(const QString& name);
    // Recognises the document (once) and writes it in the selected format to path.
    [[nodiscard]] bool recogniseAndExport(const QString& path, int32_t& errorCode);
    // Writes the document's page images (as loaded) to path as a TIFF.
    [[nodiscard]] bool savePageImage(const QString& path, int32_t& errorCode);
    QString lastErrorText() const { return m_lastError; }

    // Documents recognised since this object was made.
    int32_t recognitions() const { return m_recognitions; }

private:
    enum class Format { None, Text, Pdf, Rtf, Excel };
    [[nodiscard]] bool fail(int32_t& errorCode, const QString& error);
    [[nodiscard]] bool recognise(int32_t& errorCode);
    QString text() const;

    int32_t m_version;
    QString m_image;
    int32_t m_zoning = 1;
    bool m_verify = false;
    QString m_userDictionary;
    Format m_format = Format::None;
    bool m_recognised = false;
    QList<Ocr::PageResult> m_pages;
    QString m_lastError;
    int32_t m_recognitions = 0;
};
