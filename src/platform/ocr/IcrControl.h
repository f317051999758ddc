#pragma once
// The ICR layer: hand-printed (ICR) or machine-printed (OCR) characters of one field read
// by Tesseract (LSTM, the English data Debian ships, kept alive per language), shaped like
// a recognition control: an image, one form with one field over it, a recognition type, a
// character-set mask (Tesseract's whitelist), a language, pre-processing operations, and
// the result as lines of characters, each with its box, its confidence and its first
// candidate.
//
// The blank between two words of a line is a character of its own (" ", confidence 100, as
// high as the character before it).
// A character the engine cannot read (confidence below kIcrRejectBelow) has the character
// of code 0 as its first candidate. Errors leave errorCode() non-zero and lastError().
//
// Line removal (the clean-up before a field is read) is IcrLineRemoval, over Leptonica.

#include "platform/imaging/PixImage.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace Icr {

enum RecognitionType : int32_t { HandPrint = 1, MachinePrint = 2 };

// Character-set bits.
enum CharacterSet : int32_t {
    Digits = 1,
    LowerCase = 2,
    UpperCase = 4,
    Punctuation = 8,
    Currency = 16,
    Arithmetic = 32,
    AllCharacters = 64,
};
// The characters a mask allows ("" for all: bit 64, or no bit).
QString whitelistOf(int32_t mask);

// Language codes (bits of the recognition languages) and the Tesseract data for them.
inline constexpr int32_t kEnglish = 1;
inline constexpr int32_t kMicr = 1073741824;
// The Tesseract language of a language code ("eng" for English and for codes without their
// own data installed; "" for 0 and for codes not known).
QString tesseractLanguageOf(int32_t code, bool* installed = nullptr);

// Pre-processing operations.
enum Operation : int32_t {
    ThickenHorizontally = 32,
    ThickenVertically = 40,
    ThinHorizontally = 28,
    ThinVertically = 36,
    Despeckle = 20, // parameter "n,n": specks of up to n x n pixels
    Deskew = 49,
    RemoveCombs = 51, // the lines of comb and box fields
};

inline constexpr int kIcrRejectBelow = 25;

struct Character
{
    QString candidate; // first candidate; QChar(0) when unreadable
    int32_t confidence = 0;
    QRect box; // pixels of the image given
    // Machine print: the engine's own second choice for the shape is the letter or digit it
    // looks like (0 or O, 1 or I), and its word leaves open which it is (Ocr::lookAlikesOfWord).
    bool lookAlike = false;
    int32_t height() const { return box.height(); }
};
struct Line
{
    QList<Character> characters;
};

} // namespace Icr

class IcrControl
{
public:
    IcrControl();
    ~IcrControl();
    IcrControl(const IcrControl&) = delete;
    IcrControl& operator=(const IcrControl&) = delete;

    void setImage(const PixImage& image);
    const PixImage& image() const { return m_image; }
    // The image as recognised: after the pre-processing operations.
    const PixImage& processedImage() const { return m_processed; }

    // One form with one field; recognition reads the field's area.
    [[nodiscard]] bool addForm(const QString& name, const QRect& area);
    [[nodiscard]] bool addField(const QString& form, const QString& name, const QRect& area);
    void removeField(const QString& name);
    void removeForm(const QString& name);
    // Kept for the callers; Tesseract's data comes from the OCR layer's data folder.
    void setClassifierPath(const QString& path) { m_classifierPath = path; }

    void setRecognitionType(int32_t type) { m_type = type; }
    int32_t recognitionType() const { return m_type; }
    void setCharacterSet(int32_t mask) { m_mask = mask; }
    void setLanguage(int32_t code) { m_language = code; }
    void addPreprocessing(int32_t operation, const QString& parameter);
    void clearPreprocessing() { m_operations.clear(); }
    int preprocessingCount() const { return static_cast<int>(m_operations.size()); }

    // Reads the field; false (errorCode() set) on failure.
    [[nodiscard]] bool recognise();
    const QList<Icr::Line>& lines() const { return m_lines; }

    int32_t errorCode() const { return m_errorCode; }
    void resetError() { m_errorCode = 0; }
    QString lastError() const { return m_lastError; }

    // Forgets the image, the result and the operations.
    void reset();
    // Ends the engine (it starts again on the next recognise): before the program's and the
    // OCR library's statics are torn down.
    void endEngine();

private:
    [[nodiscard]] bool fail(const QString& error);
    [[nodiscard]] bool ensureEngine(const QString& language);

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    QString m_apiLanguage;
    PixImage m_image;
    PixImage m_processed;
    QString m_formName;
    QRect m_formArea;
    QString m_fieldName;
    QRect m_fieldArea;
    QString m_classifierPath;
    int32_t m_type = Icr::HandPrint;
    int32_t m_mask = Icr::AllCharacters;
    int32_t m_language = Icr::kEnglish;
    QList<std::pair<int32_t, QString>> m_operations;
    QList<Icr::Line> m_lines;
    int32_t m_errorCode = 0;
    QString m_lastError;
};
