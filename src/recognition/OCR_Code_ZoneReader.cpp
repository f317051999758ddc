/*
 * Reads one field's zone of a page image with the OCR engine and hands its value back as text.
 * DoOCR_Internal prepares the zone, saves it to a work file, installs callbacks for the engine and
 * runs it. In a plain reading the callbacks collect characters, rows and doubts in a
 * ZoneTextState, which is then put on one line and judged. In Discover mode the words go into the
 * shared word table, where DiscoverTargetValue looks the value up. Callbacks, language and cleared
 * state must be in place before the run. Row counts and confidence travel on in the globals.
 */
#include "recognition/OCR_Code_ZoneReader.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "platform/text/TextCodec.h"
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_PageHandlers.h"
#include "recognition/OCR_Code_Services.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QStringList>

namespace OCR_Code {
namespace {

const QString kZoneReaderModule = QStringLiteral("OCR_Code");
const QString kCRLF = QStringLiteral("\r\n");

// Holding the query in a function's static means it exists at the first call, even one made while
// other globals are still being built.
std::function<bool()>& panelQuery()
{
    static std::function<bool()> query;
    return query;
}

// With no job loaded the reading still needs a language, so English stands in.
QString zoneJobDictionary()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    return job ? job->OCRDictionary() : QStringLiteral("English");
}

// Word(n): trimmed, a trailing point or comma dropped.
QString word(const OCRWordTableRecord& t, int32_t n)
{
    return Common_Functions::RemoveTrailingDecimalPoint(t.OCRWordText.value(n).trimmed());
}

// A missing entry or one that is no number counts as 0, since value(n) gives an empty string
// outside the list and toInt gives 0 for it.
int32_t number(const QStringList& list, int32_t n)
{
    return list.value(n).trimmed().toInt();
}

// The smallest rectangle around the words passed to widen. Until the first word it stays at zeros,
// so a search that finds nothing reports "0,0,0,0".
struct Box
{
    bool any = false;
    int32_t l = 0, t = 0, r = 0, b = 0;
    void widen(const OCRWordTableRecord& table, int32_t n)
    {
        const int32_t left = number(table.OCRWordLeft, n), top = number(table.OCRWordTop, n);
        const int32_t right = left + number(table.OCRWordWidth, n),
                      bottom = top + number(table.OCRWordHeight, n);
        // The first word sets all four sides. Taking the minimum against the initial zeros would
        // pin left and top to 0.
        if (!any) {
            l = left, t = top, r = right, b = bottom, any = true;
            return;
        }
        l = std::min(l, left), t = std::min(t, top), r = std::max(r, right), b = std::max(b, bottom);
    }
    QString text() const { return QStringLiteral("%1,%2,%3,%4").arg(l).arg(t).arg(r).arg(b); }
};

// Sets the word-building globals to their start values, so that nothing of an earlier page or zone
// leaks into this Discover run. The -1 says that no confidence has been reported yet; 0 would pass
// for a real and very low one.
void resetDiscoverState(RecognitionGlobals& s)
{
    s.ZoneBlockCode = 0;
    s.WordConfidence = -1;
    s.OCRCurrentWord.clear();
    s.CurrentWordQuestionable = false;
    s.SkipPageOCR = false;
    s.CancelOCR = false;
    s.CurrentWordWidth = 0;
    s.LastCharLeft = s.LastCharTop = s.LastCharWidth = 0;
    s.CurrentWordHeight = 0;
    s.AcceptAllOCRWords = false;
    s.MakeSearchablePdf = true;
}

} // namespace

QString ZoneTextAsOneLine(QString text, std::initializer_list<QList<qsizetype>*> places)
{
    // Each apostrophe is replaced one for one, so the text keeps its length and the positions in
    // places still fit.
    text.replace(QChar(0x2018), u'\'').replace(QChar(0x2019), u'\'');
    QString line;
    // Maps an index in text to its index in line, with -1 for the two characters of a line end.
    // For "|\r\n42" the line is "| 42" and the map is 0, -1, -1, 2, 3.
    QList<qsizetype> at(text.size(), -1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            line += u' ';
            ++i;
            continue;
        }
        at[i] = line.size();
        line += text[i];
    }
    // Words at either end made only of the marks a frame's stub or a speck reads as ("|",
    // "[", "_", "—", a lone point) are left off: no value begins or ends with one alone.
    static const QString stubs = QStringLiteral("|[](){}!/\\_-~'`\".,:;\u00A6\u2013\u2014\u2018\u2019");
    const auto isStub = [](const QString& word) {
        for (const QChar c : word)
            if (!stubs.contains(c)) return false;
        return !word.isEmpty();
    };
    qsizetype lead = 0, end = line.size();
    // Each pass drops blanks at both ends and then at most one mark-only word from either end; the
    // loop stops when a pass drops no word. It has to repeat because a second stub may stand
    // behind the first, as in "| _ 42". A line of stubs alone shrinks to nothing, with lead equal
    // to end.
    for (bool again = true; again;) {
        again = false;
        while (lead < end && line[lead].isSpace())
            ++lead;
        while (end > lead && line[end - 1].isSpace())
            --end;
        qsizetype first = lead;
        while (first < end && !line[first].isSpace())
            ++first;
        if (first > lead && isStub(line.mid(lead, first - lead))) {
            lead = first;
            again = true;
            continue;
        }
        qsizetype last = end;
        while (last > lead && !line[last - 1].isSpace())
            --last;
        if (last < end && isStub(line.mid(last, end - last))) {
            end = last;
            again = true;
        }
    }
    const QString trimmed = line.mid(lead, end - lead);
    for (QList<qsizetype>* list : places)
        for (qsizetype& p : *list) {
            // Positions are shifted by what was cut in front. In "|\r\n42" lead is 2, so place 3
            // (the "4") becomes 0, while place 0 (the "|") would become -2 and is set to -1.
            const qsizetype moved = p >= 0 && p < at.size() && at[p] >= 0 ? at[p] - lead : -1;
            p = moved >= 0 && moved < trimmed.size() ? moved : -1;
        }
    return trimmed;
}

ZoneReadingGlobals& ZoneReading()
{
    static ZoneReadingGlobals globals;
    return globals;
}

void SetZDXPanelVisibleQuery(std::function<bool()> query)
{
    panelQuery() = std::move(query);
}

// The query is asked anew at each call; DoOCR_Internal calls this once and keeps the answer, so
// one reading has one row rule from start to end.
bool ZDXPanelVisible()
{
    return panelQuery() ? panelQuery()() : false;
}

ZoneTextHandlers::ZoneTextHandlers(ZoneTextState& state, int32_t threshold, int32_t rowsInZone,
                                   bool panelVisible)
    : m_s(state), m_threshold(threshold), m_rowsInZone(rowsInZone), m_panelVisible(panelVisible)
{
}

// Turns the engine's events into text. The position lists point at the last character of the text,
// so an uncertainty event has to arrive after the character it speaks of and before the next one.
void ZoneTextHandlers::output(int32_t kind, int32_t code)
{
    switch (kind) {
    case Ocr::CharacterEvent:
        // A code below 1 has no character to add, so the text shows no gap; the flag is the one
        // trace that something was there.
        if (code >= 1)
            m_s.text += TextCodec::windows1252Char(static_cast<unsigned char>(code));
        else
            m_s.unreadable = true;
        break;
    case Ocr::BlockMarkerEvent:
        // A new block starts a new line, while a repeated marker of the same block adds nothing.
        // As blockCode starts at 0, a first block with another code puts a line end in front of
        // the text, which ZoneTextAsOneLine trims away.
        if (code != m_s.blockCode) m_s.text += kCRLF;
        m_s.blockCode = code;
        break;
    case Ocr::LineEndEvent:
        // With the panel hidden rows are neither counted nor limited, and a line end is just a
        // blank between words.
        if (!m_panelVisible) {
            m_s.text += u' ';
            break;
        }
        ++m_s.rowsRead;
        // A limit below 1 means no limit: each line keeps its own end and rowsComplete stays
        // false, so the run goes on to the end of the zone.
        if (m_rowsInZone < 1) {
            m_s.text += kCRLF;
        } else if (m_s.rowsRead == m_rowsInZone) {
            m_s.text += kCRLF;
            m_s.rowsComplete = true;
        }
        break;
    case Ocr::UncertainEvent:
        if (code == Ocr::LookAlike && !m_s.text.isEmpty()) m_s.lookAlikes.append(m_s.text.size() - 1);
        break;
    case Ocr::BlockEndEvent:
        m_s.text += kCRLF;
        if (!m_panelVisible) break;
        ++m_s.rowsRead;
        if (m_rowsInZone >= 1 && m_s.rowsRead >= m_rowsInZone) m_s.rowsComplete = true;
        break;
    default:
        break;
    }
}

void ZoneTextHandlers::character(int32_t confidence)
{
    // Keeps the lowest confidence of the run, since a value is as sure as its weakest character.
    // Characters of 90, 62 and 88 leave 62; the -1 of the start gives way to the first report.
    if (m_s.wordConfidence == -1 || confidence < m_s.wordConfidence) m_s.wordConfidence = confidence;
    if (confidence < m_threshold && !m_s.text.isEmpty()) m_s.weak.append(m_s.text.size() - 1);
}

// The engine asks this while it runs. Reaching the row limit in output only sets a flag, and the
// run ends when this answer is next taken up.
int32_t ZoneTextHandlers::progress() const
{
    return m_s.rowsComplete ? Ocr::kStopRun : 0;
}

QString DiscoverTargetValue(ZDX_Field_Class& field, const OCRWordTableRecord& table)
{
    const int32_t upper = table.upperBound();
    const QString terms = field.SearchTerms();
    if (terms.isEmpty()) {
        const QString contains = field.TargetWordContains();
        // Without search terms there is no anchor, so the first word holding the text wins,
        // matched with its letter case, unlike the search further down. The box is given as zeros.
        // With no match the result is empty and lacks even the "||".
        for (int32_t i = 0; i <= upper; ++i)
            if (table.OCRWordText.value(i).contains(contains))
                return QStringLiteral("0,0,0,0||") + word(table, i);
        return QString();
    }
    int32_t anchor = -1;
    // The order of the terms outranks the order on the page: with "Total,Amount", a "Total" at the
    // bottom is taken before an "Amount" at the top. A later term is tried when the earlier ones
    // match no word.
    for (const QString& rawTerm : terms.split(u',')) {
        const QString term = rawTerm.trimmed();
        for (int32_t n = 0; n < table.OCRWordCount && n <= upper; ++n) {
            const QString w = word(table, n);
            if (w.compare(term, Qt::CaseInsensitive) == 0 ||
                (field.PartialSearchMatch() && w.toLower().startsWith(term.toLower()))) {
                anchor = n;
                break;
            }
        }
        if (anchor >= 0) break;
    }
    int32_t target = -1;
    if (anchor >= 0) {
        // A word count of 0 asks for the found word itself. Otherwise the value starts at its
        // neighbour, behind it for location 0 and before it for location 1; another location
        // leaves no target.
        if (field.TargetReturnWordCount() == 0)
            target = anchor;
        else if (field.TargetWordLocation() == 0)
            target = anchor + 1;
        else if (field.TargetWordLocation() == 1)
            target = anchor - 1;
    }
    if (target < 0 || target > upper - 1) target = -1;
    // The walk leads away from the anchor. Starting before it and going forward would run straight
    // into the search term.
    const int step = target >= 0 && target < anchor ? -1 : 1;
    const int32_t count = field.TargetReturnWordCount();
    const QString contains = field.TargetWordContains().toLower();
    QString value;
    Box box;
    int32_t k = 0;
    // The table is sized in advance, so an empty top marks a slot that no word has filled, and the
    // walk ends there.
    auto inTable = [&](int32_t n) { return n >= 0 && n <= upper && !table.OCRWordTop.value(n).isEmpty(); };
    // A backward walk meets the words in reverse, so each is put in front. With "12" and "50"
    // before the anchor, "50" comes first, then "12", and the value still reads "12 50".
    auto join = [&](const QString& w) { value = step > 0 ? value + u' ' + w : w + u' ' + value; };
    if (target >= 0 && !contains.isEmpty()) {
        // Looks for one word holding the wanted text among the next count words that are not
        // empty. Empty words cost nothing here, because the continue skips the counter; in the
        // branch for return type 0 they do count.
        for (int32_t n = target; inTable(n); n += step) {
            const QString w = word(table, n);
            if (w.isEmpty()) continue;
            if (w.toLower().contains(contains)) {
                value = w;
                box.widen(table, n);
                break;
            }
            if (++k >= count) break;
        }
    } else if (target >= 0 && field.TargetReturnType() == 0) {
        for (int32_t n = target; inTable(n); n += step) {
            const QString w = word(table, n);
            if (!w.isEmpty()) {
                join(w);
                box.widen(table, n);
            }
            // The count is tested after the word is taken, so a count of 0 still yields one word,
            // the anchor itself.
            if (++k >= count) break;
        }
    } else if (target >= 0 && field.TargetReturnType() == 1) {
        const int32_t lines = field.TargetReturnLineCount();
        const int32_t reference = number(table.OCRWordTop, target) + number(table.OCRWordHeight, target);
        for (int32_t n = target; inTable(n); n += step) {
            const int32_t bottom = number(table.OCRWordTop, n) + number(table.OCRWordHeight, n);
            if (bottom > reference + 40) ++k;
            if (k >= lines) break;
            const QString w = word(table, n);
            if (!w.isEmpty()) box.widen(table, n);
            join(w);
        }
    }
    // Box and separator are written even when no target was found, giving "0,0,0,0||", so after a
    // search by terms a caller can split at "||" in every case.
    return box.text() + QStringLiteral("||") + value.trimmed();
}

QString DiscoverTargetValue(int32_t fieldIndex)
{
    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    if (!zdx) return QString();
    auto field = zdx->Fields().item_index(fieldIndex);
    return field ? DiscoverTargetValue(*field, OCRWordTable()) : QString();
}

QString ZoneCharacters(ZDX_Field_Class& field)
{
    // Numbers, and dates written in digits: digits and the signs and separators they are
    // written with. Anything else the engine sees (a currency sign, a stray mark) comes out
    // as one of the signs, which the field's rules drop, never as a digit.
    static const QString number = QStringLiteral("0123456789.,:/-+%$\u00A3\u20AC");
    static const QString date = QStringLiteral("0123456789/-.,");
    // The numeric test comes first, so a field that is both gets the wider set with signs and
    // currency marks. Dates whose format has names need letters and fall through to no limit.
    if (field.IsNumeric()) return number;
    if (field.IsDate() && !DateFormatHasNames(field.Format())) return date;
    return QString();
}

bool HasForeignLetters(const QString& text, const QString& characters)
{
    if (characters.isEmpty()) return false;
    // The letters the rules of a number or date take for the digits they look like.
    static const QString lookAlikes = QStringLiteral("oOQiIlLsSgzZbeB");
    // One such letter is enough. "1O4" passes, as O is read as a digit by the field's rules, while
    // "A2" is foreign because of its A. Signs and marks are no letters and do not trigger a second
    // reading.
    for (const QChar c : text)
        if (c.isLetter() && !lookAlikes.contains(c) && !characters.contains(c)) return true;
    return false;
}

QString DoOCR_Internal(ImageControl& work, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode,
                       const QString& pageFile, int32_t pageNumber, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t templateHR, int32_t templateVR, ImageControl* second,
                       bool useDiscover, const PageAlignment* alignment)
{
    ScreenPointer::Scope hourglass;
    RecognitionGlobals& g = Recognition();
    ZoneReadingGlobals& z = ZoneReading();
    // Emptied before the first early return, so a failure there cannot leave the text of the last
    // zone behind.
    g.OCRText.clear();
    auto field = zdx.Fields().item_index(fieldIndex);
    if (!field) {
        ReportZoneReadFailure(ZoneReadKind::Text);
        return QString();
    }
    int32_t threshold = 0;
    // Without its threshold the field would take any reading as sure: it is not read.
    if (!Trap(kZoneReaderModule, QStringLiteral("DoOCR_Internal"),
              [&] { threshold = field->OCRConfidenceThreshold(); })) {
        ReportZoneReadFailure(ZoneReadKind::Text);
        return QString();
    }
    const bool panelVisible = ZDXPanelVisible();
    const int32_t rowsInZone = field->ZDXRowsInZone();

    // The registered handlers: the zone handlers, or in Discover mode the page handlers.
    ZoneTextState zoneState;
    // The row count goes on from where the caller's last read left it, and is written back after a
    // plain run.
    zoneState.rowsRead = z.ZoneRowsRead;
    ZoneTextHandlers zoneHandlers(zoneState, threshold, rowsInZone, panelVisible);
    if (useDiscover) {
        RegisterPageHandlers();
        PLOCR_DLL::OCRSetOutputHandler(PageOutputHandler);
        PLOCR_DLL::OCRSetOutputCharHandler(PageCharHandler);
        PLOCR_DLL::OCRSetProgressHandler(PageProgressHandler);
    } else {
        // These callbacks hold references to locals of this function, so they must not outlive the
        // call.
        PLOCR_DLL::OCRSetOutputHandler([&](int32_t t, int32_t v) { zoneHandlers.output(t, v); });
        PLOCR_DLL::OCRSetOutputCharHandler(
            [&](int32_t, int32_t c, int32_t, int32_t, int32_t, int32_t) { zoneHandlers.character(c); });
        PLOCR_DLL::OCRSetProgressHandler([&](int32_t) { return zoneHandlers.progress(); });
        // A reading that would pass the threshold is confirmed by a second one.
        PLOCR_DLL::SetZoneConfirmation(threshold);
    }
    // Takes the callbacks and engine settings back on every way out, including the early returns
    // and the catch block. Being declared after the handlers it is destroyed before them, so the
    // engine holds no callback into dead locals.
    struct Unregister
    {
        ~Unregister()
        {
            PLOCR_DLL::SetZoneConfirmation(0);
            PLOCR_DLL::SetZoneCharacters(QString());
            PLOCR_DLL::OCRSetOutputHandler({});
            PLOCR_DLL::OCRSetOutputCharHandler({});
            PLOCR_DLL::OCRSetProgressHandler({});
        }
    } unregister;

    // Declared outside the try so that the catch block can delete the file. It is empty there if
    // the failure came before a name was made.
    QString workFile;
    try {
        workFile = RequireUserSettings().OCRPageFile(QStringLiteral("tif"));
        Common_Functions::DeleteFileIfExists(workFile);
        const ZoneRequest request =
            ZoneRequestOf(zdx, pageFile, pageNumber, mode, ZoneRect{left, right, top, bottom}, templateHR,
                          templateVR, alignment);
        QString why;
        ZonePreparation preparation = ZonePreparation::fromField(*field);
        // A plain reading wants the text alone; Discover reports positions in the zone.
        if (!useDiscover) preparation.reduceAtDpi = kReduceZonesAtDpi;
        if (!PrepareZone(work, second, request, preparation, &why)) {
            // Nothing of the page is read in place of a zone that is not on it.
            Debug_Code::LogError(kZoneReaderModule, QStringLiteral("DoOCR_Internal"), why);
            ReportZoneReadFailure(ZoneReadKind::Text);
            return QString();
        }
        // A plain reading takes what the field's printed frame holds; Discover reports
        // positions in the zone as cut, so it reads the zone whole.
        if (!useDiscover) {
            RemoveZoneFrame(work);
            RemoveZoneSpecks(work);
        }
        // The engine loads the zone from a file, so the cleaned image is saved first. This has to
        // follow the frame and speck removal, or the engine would read the uncleaned zone.
        work.setSaveFileName(workFile);
        if (!work.save()) throw AppError(0, kZoneReaderModule, work.lastError());
        // In the designer's test the second image receives a copy of exactly what the engine is
        // given, not the page.
        if (mode == DesignerTestMode && second) second->assignImage(work.copyImage());

        // From here on the loaded image must be released with FreeImg on every path. The catch
        // block does not do it, so the branches that leave early free it themselves before they
        // throw or return.
        const int32_t image = PLOCR_DLL::LoadImg(workFile);
        if (!image) throw AppError(0, QString(), PLOCR_DLL::LastError());
        PLOCR_DLL::SetOutputMode(Ocr::ZoneMode);
        if (mode == RoutingMode || mode == 3) {
            if (!SetOCRLanguage(QString(), OCRProgramFolder(), true)) {
                PLOCR_DLL::FreeImg(image);
                throw AppError(0, kZoneReaderModule, QStringLiteral("The OCR language could not be set"));
            }
        } else if (!SetOCRLanguage(zoneJobDictionary(), OCRProgramFolder(), false)) {
            PLOCR_DLL::FreeImg(image);
            Common_Functions::DeleteFileIfExists(workFile);
            ReportZoneReadFailure(ZoneReadKind::Text);
            return QString();
        }
        z.ZoneRowsComplete = QStringLiteral("False");
        g.WordConfidence = -1;
        if (useDiscover) {
            resetDiscoverState(g);
            OCRWordTable().clearAndSize(1000);
            OCRWordTable().OCRWordCount = 1;
        }
        // The handlers run inside this call, and zoneState is complete once it returns.
        bool ran = PLOCR_DLL::OCROnArea(image, 1);
        // A number read with letters the field's rules cannot turn into digits (a "4" read
        // as "A") is read again, the engine held to the characters a number is written
        // with; its confidence then says how sure it is of them.
        const QString characters = useDiscover ? QString() : ZoneCharacters(*field);
        if (ran && HasForeignLetters(zoneState.text, characters)) {
            const int32_t rowsBefore = z.ZoneRowsRead;
            // The handlers refer to this very object, so it is emptied in place and not replaced
            // by another. The rows start again from the count before the first run: with two rows
            // read from 0, the second run would otherwise begin at 2 and count them twice.
            zoneState = ZoneTextState{};
            zoneState.rowsRead = rowsBefore;
            PLOCR_DLL::SetZoneCharacters(characters);
            ran = PLOCR_DLL::OCROnArea(image, 1);
            PLOCR_DLL::SetZoneCharacters(QString());
        }
        // Fetched before the image is freed, so the text belongs to the run and not to the
        // clean-up.
        const QString error = PLOCR_DLL::LastError();
        PLOCR_DLL::FreeImg(image);
        if (!ran) throw AppError(0, QString(), error);
        // A value looked up in a table with missing words could be a neighbour's, so the reading
        // fails as a whole.
        if (useDiscover && PageHandlersMissedAnEvent())
            throw AppError(0, QString(), QStringLiteral("Words of the zone were not taken in"));
        if (useDiscover) {
            g.MakeSearchablePdf = false;
            g.OCRText = DiscoverTargetValue(*field, OCRWordTable());
        } else {
            // Copies, as ZoneTextAsOneLine rewrites the positions in place to fit the trimmed
            // line, where g.OCRText is then examined.
            QList<qsizetype> lookAlikes = zoneState.lookAlikes, weak = zoneState.weak;
            g.OCRText = ZoneTextAsOneLine(zoneState.text, {&lookAlikes, &weak});
            // A doubtful character of the value is for the operator (one of a frame's stub
            // left off is not), and so is a character that may be its look-alike, unless
            // the field says which of the two it holds.
            bool doubtful = zoneState.unreadable;
            for (const qsizetype at : weak)
                if (at >= 0) doubtful = true;
            for (const qsizetype at : lookAlikes)
                if (at >= 0 && !FieldDecidesLookAlike(*field, g.OCRText, at)) doubtful = true;
            z.ZoneRowsRead = zoneState.rowsRead;
            z.ZoneRowsComplete = zoneState.rowsComplete ? QStringLiteral("True") : QStringLiteral("False");
            g.WordConfidence = zoneState.wordConfidence;
            if (doubtful) field->setValidationError(true);
            // Nothing read where something is written (a hand the engine cannot read) is no
            // empty field: the operator looks. A zone of plain paper stays unmarked.
            if (g.OCRText.isEmpty() && ZoneHoldsInk(work)) field->setValidationError(true);
        }
    } catch (const std::exception& e) {
        // The exception is recorded before LogError, which is passed no reason of its own.
        Err::trap(e);
        Debug_Code::LogError(kZoneReaderModule, QStringLiteral("DoOCR_Internal"));
        if (!workFile.isEmpty()) Common_Functions::DeleteFileIfExists(workFile);
        ReportZoneReadFailure(ZoneReadKind::Text);
        return QString();
    }
    Common_Functions::DeleteFileIfExists(workFile);
    return g.OCRText;
}

QString DoOCR_Internal(ImageControl& work, int32_t fieldIndex, int32_t mode, const QString& pageFile,
                       int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t templateHR, int32_t templateVR, ImageControl* second, bool useDiscover)
{
    // Unlike the Discover lookup by index, missing settings or a missing ZDX are reported here as
    // a failed reading. No alignment is passed on, so the omit zones are handled as for a page the
    // caller did not align.
    ZDX_Class* zdx = SettingsIfLoaded() ? SettingsIfLoaded()->CurrentZDX() : nullptr;
    if (!zdx) {
        ReportZoneReadFailure(ZoneReadKind::Text);
        return QString();
    }
    return DoOCR_Internal(work, *zdx, fieldIndex, mode, pageFile, pageNumber, left, top, right, bottom,
                          templateHR, templateVR, second, useDiscover);
}

} // namespace OCR_Code
