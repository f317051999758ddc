/*
 * Reads the text in one field of an image with Tesseract and keeps it as lines of characters with
 * confidences and boxes. The caller sets the image, names a form and then a field on it, may queue
 * pre-processing, and calls recognise. That cuts the field out, runs the queue on it, adds a
 * margin, and stores the characters with boxes in the whole image's coordinates. Machine print
 * then gets a second pass that lowers doubtful confidences and marks or settles look-alikes. The
 * engine is kept between calls and replaced when the language changes, and failures leave their
 * text through fail.
 */
#include "platform/ocr/IcrControl.h"

#include "platform/ocr/LookAlikeShapes.h"
#include "platform/ocr/TesseractChoices.h"
#include "platform/text/TextCodec.h"

#include "platform/imaging/ImageOps.h"
#include "platform/ocr/OcrEngine.h"

#include <QFile>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace Icr {

namespace {

// What a zone's reading doubts in machine print (Ocr::doubtLikelyMisreads), on a field's
// lines: a speck's mark or a stub's bar falls to kUnconfirmedConfidence, and a nought as wide
// as an O (or a small l beginning a word) is a look-alike. A look-alike the field's own print
// settles (Ocr::settleLookAlikesByShape) takes its reading. field: the field's image, whose
// top left stands at origin on the page the boxes are in.
void doubtMachinePrint(QList<Icr::Line>& lines, const PixImage& field, const QPoint& origin)
{
    // Each line is rewritten as the event stream the Ocr functions work on, changed there, and
    // copied back. The copy relies on the character events keeping their number and order.
    for (Icr::Line& line : lines) {
        QList<Ocr::OcrEvent> events{Ocr::OcrEvent::output(Ocr::BlockMarkerEvent, 1)};
        for (const Icr::Character& c : line.characters) {
            // A blank gets an event without a box, so its confidence is not touched on the way
            // back.
            if (c.candidate == u" ") {
                events.append(Ocr::OcrEvent::output(Ocr::CharacterEvent, Ocr::kBlank));
                continue;
            }
            // Code 0 stands for a character that has no single Windows-1252 byte. The copy back
            // passes over it, so its candidate and its mark stay.
            const int code = c.candidate.size() == 1 ? TextCodec::windows1252Byte(c.candidate[0]) : 0;
            events.append(Ocr::OcrEvent::output(Ocr::CharacterEvent, code > 0 ? code : 0));
            // The shape test looks at the field's own pixels: with the field at x 240, a box at
            // 250 on the page becomes 10.
            events.append(Ocr::OcrEvent::box(0, c.confidence, c.box.translated(-origin)));
            if (c.lookAlike) events.append(Ocr::OcrEvent::output(Ocr::UncertainEvent, Ocr::LookAlike));
        }
        events.append(Ocr::OcrEvent::output(Ocr::LineEndEvent, Ocr::kLineEndValue));
        events.append(Ocr::OcrEvent::output(Ocr::BlockEndEvent, 1));
        const int doubted = Ocr::doubtLikelyMisreads(events);
        const int settled = Ocr::settleLookAlikesByShape(events, field);
        if (doubted == 0 && settled == 0) continue;
        // Back onto the characters, which stand in the events' order.
        qsizetype k = -1;
        for (const Ocr::OcrEvent& e : events) {
            const bool onCharacter = k >= 0 && k < line.characters.size();
            // Taking the smaller value means this pass can lower a confidence but not raise it.
            if (e.kind == Ocr::OcrEvent::CharBox) {
                if (onCharacter)
                    line.characters[k].confidence = std::min(line.characters[k].confidence, e.confidence);
            } else if (e.type == Ocr::CharacterEvent) {
                // Blanks advance k too, since they are entries in line.characters.
                ++k;
                if (k < line.characters.size() && e.value > 0 && e.value != Ocr::kBlank) {
                    Icr::Character& c = line.characters[k];
                    const QChar read = TextCodec::windows1252Char(static_cast<unsigned char>(e.value));
                    if (c.candidate.size() == 1 && c.candidate[0] != read) c.candidate = QString(read);
                    // The mark is cleared here and set again by an UncertainEvent following the
                    // character. A look-alike that was settled has no such event left and stays
                    // clear.
                    c.lookAlike = false;
                }
            } else if (e.type == Ocr::UncertainEvent && e.value == Ocr::LookAlike && onCharacter) {
                line.characters[k].lookAlike = true;
            }
        }
    }
}

// Tesseract's OpenMP threads only slow a field this small down (and the machine with it):
// parallel regions are switched off for the thread about to recognise, as for the OCR
// engines.
void icrOneThread()
{
    using SetLevels = void (*)(int);
    // Looked up by name, so the program needs no link to an OpenMP runtime. Without one loaded the
    // pointer is null and nothing is done.
    static const SetLevels setLevels =
        reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setLevels) setLevels(0);
}

// A white margin around the field: the engine reads characters at the very edge poorly.
constexpr int kIcrMargin = 10;

// Pairs a language code with the name of its Tesseract data. A code has to equal an entry; codes
// are not combined like the character mask.
struct LanguageData
{
    int32_t code;
    const char* tesseract;
};
constexpr LanguageData kIcrLanguages[] = {
    {1, "eng"},    {2, "spa"},    {4, "fra"},    {8, "deu"},     {16, "dan"},
    {32, "nor"},   {64, "swe"},   {128, "fin"},  {256, "por"},   {1024, "ita"},
    {2048, "hun"}, {4096, "ces"}, {8192, "tur"}, {65536, "hrv"}, {kMicr, "eng"},
};

// 1-bit copy of pix (owned), or a clone when it is 1 bit already.
PIX* icrBilevelCopy(PIX* pix)
{
    // Either way the result is a new image that the caller destroys, or null. Grey values below
    // 128 become ink.
    return pixGetDepth(pix) == 1 ? pixCopy(nullptr, pix) : pixConvertTo1(pix, 128);
}

} // namespace

QString whitelistOf(int32_t mask)
{
    // An empty whitelist means no restriction to Tesseract. A mask with none of the bits below
    // ends the same way.
    if (mask <= 0 || (mask & AllCharacters)) return QString();
    QString chars;
    if (mask & Digits) chars += QStringLiteral("0123456789");
    if (mask & LowerCase) chars += QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    if (mask & UpperCase) chars += QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (mask & Punctuation) chars += QStringLiteral(".,;:!?'\"-()[]{}/\\&#@_");
    if (mask & Currency) chars += QStringLiteral("$\u00A3\u20AC\u00A5\u00A2");
    // "-", "/" and "." also belong to the punctuation. With both bits set they appear twice, which
    // does not change the set of allowed characters.
    if (mask & Arithmetic) chars += QStringLiteral("+-*/=<>%.");
    return chars;
}

// Returns an empty string for an unknown code, and "eng" with installed false for a known language
// whose data is missing. The fallback itself is not checked here; ensureEngine does that.
QString tesseractLanguageOf(int32_t code, bool* installed)
{
    if (installed) *installed = false;
    for (const LanguageData& l : kIcrLanguages) {
        if (l.code != code) continue;
        const QString language = QString::fromLatin1(l.tesseract);
        if (Ocr::languageInstalled(language)) {
            if (installed) *installed = true;
            return language;
        }
        return QStringLiteral("eng");
    }
    return QString();
}

} // namespace Icr

IcrControl::IcrControl() = default;

IcrControl::~IcrControl()
{
    endEngine();
}

void IcrControl::endEngine()
{
    // The language is cleared along with the engine, and the next recognise starts a new one.
    if (m_api) m_api->End();
    m_api.reset();
    m_apiLanguage.clear();
}

// The old results belong to the old image and go with it. The form, the field and the queued
// operations stay, so a series of like images needs them set once.
void IcrControl::setImage(const PixImage& image)
{
    m_image = image;
    m_processed = PixImage();
    m_lines.clear();
}

// One form is held at a time, so a second call replaces the first.
bool IcrControl::addForm(const QString& name, const QRect& area)
{
    if (name.isEmpty() || !area.isValid()) return fail(QStringLiteral("The form needs a name and an area."));
    m_formName = name;
    m_formArea = area;
    return true;
}

// One field is held at a time. Its area is in the image's coordinates, not relative to the form.
bool IcrControl::addField(const QString& form, const QString& name, const QRect& area)
{
    if (form != m_formName || m_formName.isEmpty())
        return fail(QStringLiteral("There is no form \"%1\".").arg(form));
    if (name.isEmpty() || !area.isValid()) return fail(QStringLiteral("The field needs a name and an area."));
    m_fieldName = name;
    m_fieldArea = area;
    return true;
}

void IcrControl::removeField(const QString& name)
{
    if (name == m_fieldName) {
        m_fieldName.clear();
        m_fieldArea = QRect();
    }
}

// The field goes with its form, so recognise then reports that there is no field.
void IcrControl::removeForm(const QString& name)
{
    if (name == m_formName) {
        m_formName.clear();
        m_formArea = QRect();
        m_fieldName.clear();
        m_fieldArea = QRect();
    }
}

// The queue grows with each call and runs on every recognise until reset empties it. An operation
// that recognise does not know is accepted and passed over there.
void IcrControl::addPreprocessing(int32_t operation, const QString& parameter)
{
    m_operations.append({operation, parameter});
}

// The form, the field and the running engine are kept.
void IcrControl::reset()
{
    m_image = PixImage();
    m_processed = PixImage();
    m_lines.clear();
    m_operations.clear();
}

// Returns false so that callers can return its result directly. The return value, not the stored
// code, tells whether the latest call worked.
bool IcrControl::fail(const QString& error)
{
    m_errorCode = 1;
    m_lastError = error;
    return false;
}

bool IcrControl::ensureEngine(const QString& language)
{
    // The pointer is tested as well as the name, because m_apiLanguage still holds the old name
    // after a failed change of language.
    if (m_api && m_apiLanguage == language) return true;
    if (m_api) {
        m_api->End();
        m_api.reset();
    }
    QString error;
    if (!Ocr::languageInstalled(language, &error)) return fail(error);
    // The new engine stays local until Init has succeeded, so m_api never holds one that did not
    // start.
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Set before Init to silence its messages while loading, and again afterwards so that the
    // setting stands whatever Init did.
    api->SetVariable("debug_file", "/dev/null");
    const QByteArray folder = QFile::encodeName(Ocr::dataFolder());
    if (api->Init(folder.constData(), language.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        return fail(QStringLiteral("The ICR engine could not start with the language \"%1\".").arg(language));
    api->SetVariable("debug_file", "/dev/null");
    m_api = std::move(api);
    m_apiLanguage = language;
    return true;
}

bool IcrControl::recognise()
{
    // Cleared first, so a failure below leaves no lines from an earlier run.
    m_lines.clear();
    m_processed = PixImage();
    PixImage::quietLeptonica();
    if (m_image.isNull()) return fail(QStringLiteral("There is no image to recognise."));
    if (m_fieldName.isEmpty()) return fail(QStringLiteral("There is no field to recognise."));
    const QString language = Icr::tesseractLanguageOf(m_language);
    if (language.isEmpty())
        return fail(QStringLiteral("The recognition language %1 is not known.").arg(m_language));
    if (!ensureEngine(language)) return false;

    // A field reaching past the image is clipped: x -5 with width 20 becomes x 0 with width 15.
    // Boxes are later moved by this clipped area, not by m_fieldArea.
    const QRect area = m_fieldArea.intersected(QRect(0, 0, m_image.width(), m_image.height()));
    if (area.isEmpty()) return fail(QStringLiteral("The field lies outside the image."));
    PixImage field = m_image;
    if (area != QRect(0, 0, m_image.width(), m_image.height()) && !ImageOps::crop(field, area))
        return fail(QStringLiteral("The field could not be cut out of the image."));

    // Pre-processing, in the order given.
    for (const auto& [operation, parameter] : m_operations) {
        switch (operation) {
        case Icr::ThickenHorizontally:
        case Icr::ThickenVertically:
        case Icr::ThinHorizontally:
        case Icr::ThinVertically: {
            PIX* bin = Icr::icrBilevelCopy(field.get());
            if (!bin)
                return fail(QStringLiteral(
                    "The field could not be made black and white for thickening or thinning."));
            const bool horizontal =
                operation == Icr::ThickenHorizontally || operation == Icr::ThinHorizontally;
            const bool grow = operation == Icr::ThickenHorizontally || operation == Icr::ThickenVertically;
            // A brick 3 pixels long reaches one pixel to each side, so a stroke 4 wide becomes 6
            // when thickened and 2 when thinned.
            const int w = horizontal ? 3 : 1, h = horizontal ? 1 : 3;
            PIX* changed = grow ? pixDilateBrick(nullptr, bin, w, h) : pixErodeBrick(nullptr, bin, w, h);
            // Freed before the test, so that both outcomes release it.
            pixDestroy(&bin);
            if (!changed)
                return fail(QStringLiteral("The field's strokes could not be thickened or thinned."));
            // Read before reset replaces the image, and put back because the engine is told the
            // resolution further down.
            const double x = field.xResolution(), y = field.yResolution();
            field.reset(changed);
            field.setResolution(x, y);
            break;
        }
        case Icr::Despeckle: {
            // Only the part before the first comma counts: "3,5" gives 3. Text that is no number
            // reads as 0 and becomes 1, and anything above 32 becomes 32.
            const int n = std::clamp(parameter.section(QLatin1Char(','), 0, 0).trimmed().toInt(), 1, 32);
            if (!ImageOps::despeckle(field, n))
                return fail(QStringLiteral("The field could not be despeckled."));
            break;
        }
        case Icr::Deskew:
            if (!ImageOps::deskew(field, ImageOps::NormalPage))
                return fail(QStringLiteral("The field could not be deskewed."));
            break;
        // Both passes scale with the field: at 300 by 48 pixels the first gets 100 and 4, the
        // second 24 and 4. The minimum of 2 keeps tiny fields from giving 0 or 1.
        case Icr::RemoveCombs:
            // The lines of comb and box fields: long horizontal rules and the teeth standing
            // on them, thin against the characters.
            if (!ImageOps::removeLines(field, std::max(2, field.width() / 3),
                                       std::max(2, field.height() / 12)) ||
                !ImageOps::removeLines(field, std::max(2, field.height() / 2),
                                       std::max(2, field.height() / 12)))
                return fail(QStringLiteral("The comb lines could not be taken out of the field."));
            break;
        default:
            break;
        }
    }
    // Kept before the margin is added, so it shows the field as pre-processed and without the
    // border.
    m_processed = field;

    const int depth = pixGetDepth(field.get());
    // In Leptonica a 1-bit pixel of 0 is white, while 8-bit grey uses 255. In 32 bits the colours
    // fill the upper three bytes.
    const l_uint32 white = depth == 1 ? 0 : depth == 8 ? 255 : 0xffffff00u;
    PIX* padded = pixAddBorder(field.get(), Icr::kIcrMargin, white);
    if (!padded) return fail(QStringLiteral("The field could not be prepared for recognition."));

    // Set on every run, because the engine outlives the call and the mask or type may have changed
    // since.
    m_api->SetVariable("tessedit_char_whitelist", Icr::whitelistOf(m_mask).toUtf8().constData());
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    // Machine print weighs the engine's other choices for each shape.
    const bool rivals = m_type == Icr::MachinePrint;
    m_api->SetVariable("lstm_choice_mode", rivals ? "1" : "0");
    m_api->SetImage(padded);
    const double dpi = field.yResolution() > 0 ? field.yResolution() : field.xResolution();
    // A resolution below 20, including an unknown 0, is taken as 300.
    m_api->SetSourceResolution(dpi >= 20 ? int(std::lround(dpi)) : 300);
    Icr::icrOneThread();
    const int rc = m_api->Recognize(nullptr);
    if (rc != 0) {
        m_api->Clear();
        pixDestroy(&padded);
        return fail(QStringLiteral("The ICR engine could not recognise the field."));
    }
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    // The characters of the word being read, with their rivals.
    qsizetype wordStart = 0;
    QList<Ocr::Rival> wordRivals;
    // Runs when a word is complete and before a blank or a new line is appended, since it works on
    // the last line from wordStart on. wordRivals holds one entry for each character of that word.
    const auto endWord = [&] {
        if (!rivals || m_lines.isEmpty()) return;
        QList<Icr::Character>& characters = m_lines.last().characters;
        QString word;
        // A candidate that is not exactly one UTF-16 unit becomes "?", which keeps positions in
        // word equal to positions in the line.
        for (qsizetype k = wordStart; k < characters.size(); ++k)
            word += characters[k].candidate.size() == 1 ? characters[k].candidate[0] : QChar(u'?');
        const QList<bool> lookAlikes = Ocr::lookAlikesOfWord(word, wordRivals);
        for (qsizetype k = 0; k < lookAlikes.size(); ++k)
            characters[wordStart + k].lookAlike = lookAlikes[k];
        wordRivals.clear();
    };
    if (it) {
        do {
            // In a do-while loop, continue still evaluates the condition, so Next moves on from
            // the empty symbol.
            if (it->Empty(tesseract::RIL_SYMBOL)) continue;
            // The first symbol opens a line even when the iterator does not report a line start,
            // so last() below always has a line.
            if (m_lines.isEmpty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                endWord();
                m_lines.append(Icr::Line());
                wordStart = 0;
            } else if (it->IsAtBeginningOf(tesseract::RIL_WORD) && !m_lines.last().characters.isEmpty()) {
                endWord();
                // The blank between two words, as high as the character before it.
                const Icr::Character& before = m_lines.last().characters.last();
                Icr::Character blank;
                blank.candidate = QStringLiteral(" ");
                blank.confidence = 100;
                // The blank starts right after the character before it: a box whose right edge is
                // 119 puts it at x 120.
                blank.box = QRect(before.box.right() + 1, before.box.top(), 1, before.box.height());
                m_lines.last().characters.append(blank);
                wordStart = m_lines.last().characters.size();
            }
            // Tesseract hands over an array made with new[], which the unique_ptr releases.
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            Icr::Character c;
            c.candidate = text ? QString::fromUtf8(text.get()) : QString();
            c.confidence =
                std::clamp(static_cast<int32_t>(std::lround(it->Confidence(tesseract::RIL_SYMBOL))), 0, 100);
            // A rejected character keeps its place, box and confidence; only its text becomes a
            // NUL.
            if (c.confidence < Icr::kIcrRejectBelow && !c.candidate.isEmpty())
                c.candidate = QString(QChar(0));
            // Tesseract's right and bottom edges are exclusive, so differences are sizes. With the
            // field at x 200, edges 35 and 47 give x 225 and width 12 once the margin of 10 is
            // taken off.
            int l = 0, t = 0, r = 0, b = 0;
            if (it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b))
                c.box =
                    QRect(l - Icr::kIcrMargin + area.left(), t - Icr::kIcrMargin + area.top(), r - l, b - t);
            // Appended for rejected characters too, so the rivals stay in step with the
            // characters.
            if (rivals) wordRivals.append(TesseractChoices::strongestRival(*it, c.candidate));
            m_lines.last().characters.append(c);
        } while (it->Next(tesseract::RIL_SYMBOL));
        // No later symbol announces the end of the last word, so it is closed here.
        endWord();
    }
    if (rivals) Icr::doubtMachinePrint(m_lines, field, area.topLeft());
    // The iterator points into the engine's results, so it has to go before Clear frees them.
    it.reset();
    m_api->SetVariable("tessedit_char_whitelist", "");
    m_api->Clear();
    pixDestroy(&padded);
    // A field in which nothing was read is also a success, with m_lines empty.
    return true;
}
