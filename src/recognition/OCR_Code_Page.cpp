/*
 * Runs the OCR engine over whole pages: to fill the word table and text of a page, to get text for
 * routing, and to judge by the share of rejected characters whether a document is upside down. The
 * single-page routines follow one path: register their handlers, zero the shared state they use,
 * load the file, set the language, deskew and recognise, while the engine reports characters
 * through the handlers. Handlers and language belong to the engine as a whole, not to a page, so a
 * routine sets its own before it recognises. OCR_PagesToWordTables instead reads pages on an
 * OcrPageRunner and replays their recorded events into separate tables.
 */
#include "recognition/OCR_Code_Page.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Image_Code_TiffPages.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/ocr/OcrPageRunner.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "platform/system/EventWait.h"
#include "platform/text/TextCodec.h"
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_PageHandlers.h"
#include "recognition/OCR_Code_Services.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>

namespace OCR_Code {
namespace {
const QString kOCRCodePageModule = QStringLiteral("OCR_Code");
const QString kErrorTitle = QStringLiteral("Error during OCR");

QString applicationTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}

// The number of dots tells which routine failed: two from OCR_Page, three from OCR_RotatedPage,
// four from OCR_PageRouting.
QString unableToStartText(const QString& dots)
{
    return QStringLiteral("Unable to start OCR processing! Please close and restart ") + applicationTitle() +
           QStringLiteral(" to correct this problem ") + dots;
}

[[nodiscard]] bool hasExtension(const QString& path, std::initializer_list<const char*> extensions)
{
    // The extensions are given without a dot, since suffix() returns what follows the last one:
    // "scan.old.TIF" gives "TIF" and matches "tif". A name without a dot gives an empty suffix and
    // matches none of them.
    const QString suffix = QFileInfo(path).suffix();
    for (const char* e : extensions)
        if (suffix.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString jobDictionary()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    return job ? job->OCRDictionary() : QStringLiteral("English");
}

ZoneDesigner& zoneDesigner()
{
    // Holds nothing until SetZoneDesigner fills it, so callers test it before they call it.
    static ZoneDesigner designer;
    return designer;
}

// Frees an engine document on every way out.
class EngineDocument
{
public:
    // Takes over the handle. A handle of 0 stands for a failed load: callers test get(), and the
    // destructor then frees nothing.
    explicit EngineDocument(int32_t handle) : m_handle(handle) {}
    ~EngineDocument()
    {
        if (m_handle) PLOCR_DLL::FreeMultipleImg(m_handle);
    }
    // A copy would free the same engine document a second time.
    EngineDocument(const EngineDocument&) = delete;
    EngineDocument& operator=(const EngineDocument&) = delete;
    int32_t get() const { return m_handle; }

private:
    int32_t m_handle;
};

// Reads the facts of the page loaded in the engine into the shared state; raises when the
// engine has none (the facts of an earlier page would place this page's words wrongly).
void readImageFacts(int32_t image, RecognitionGlobals& g)
{
    // The size is not asked for once the resolution has failed, so the four fields belong together
    // only when this function returns normally.
    if (!PLOCR_DLL::GetImgRes(image, g.OCRImageXResolution, g.OCRImageYResolution) ||
        !PLOCR_DLL::GetImgSize(image, g.OCRImageWidth, g.OCRImageHeight))
        throw AppError(0, QString(), PLOCR_DLL::LastError());
}

// A step of the engine on a page: its failure ends the run, so that a page the engine did
// not wholly read is never taken for one that holds only what was read.
void engineStep(bool done)
{
    if (!done) throw AppError(0, QString(), PLOCR_DLL::LastError());
}

// Frees an engine image on every way out.
class EngineImage
{
public:
    // Owns images made by ExtractImgArea and LoadImg. Pages taken from a document with GetImage
    // are held as plain handles and do not go through this class.
    explicit EngineImage(int32_t handle) : m_handle(handle) {}
    ~EngineImage()
    {
        if (m_handle) PLOCR_DLL::FreeImg(m_handle);
    }
    EngineImage(const EngineImage&) = delete;
    EngineImage& operator=(const EngineImage&) = delete;
    int32_t get() const { return m_handle; }

private:
    int32_t m_handle;
};

// A character the engine reported by its Windows-1252 code.
int32_t unicodeOf(int32_t code)
{
    // Windows-1252 and Unicode differ only in the range 0x80 to 0x9F: 0x80 is the euro sign,
    // U+20AC, while 0xE9 is the same letter in both and passes unchanged.
    if (code >= 0x80 && code <= 0x9F)
        return TextCodec::windows1252Char(static_cast<unsigned char>(code)).unicode();
    return code;
}

void registerPageHandlers()
{
    RegisterPageHandlers();
    // The value is a character code only for a CharacterEvent. For other event types it must pass
    // through untouched, or a number between 128 and 159 would be changed into something else.
    PLOCR_DLL::OCRSetOutputHandler([](int32_t type, int32_t value) {
        PageOutputHandler(type, type == CharacterEvent ? unicodeOf(value) : value);
    });
    PLOCR_DLL::OCRSetOutputCharHandler(
        [](int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width, int32_t height) {
            PageCharHandler(flags, confidence, left, top, width, height);
        });
    PLOCR_DLL::OCRSetProgressHandler([](int32_t percentage) { return PageProgressHandler(percentage); });
}

void registerRoutingHandlers()
{
    // Routing needs text and confidence but no positions, so the character's box is dropped below.
    // Recognition() is asked for at each event rather than captured.
    PLOCR_DLL::OCRSetOutputHandler([](int32_t type, int32_t value) {
        RoutingOutputHandler(Recognition(), type, type == CharacterEvent ? unicodeOf(value) : value);
    });
    PLOCR_DLL::OCRSetOutputCharHandler([](int32_t flags, int32_t confidence, int32_t, int32_t, int32_t,
                                          int32_t) { RoutingCharHandler(Recognition(), flags, confidence); });
    PLOCR_DLL::OCRSetProgressHandler([](int32_t) { return RoutingProgressHandler(Recognition()); });
}

void registerCountingHandlers()
{
    // The counting run keeps no text, so the codes are handed on without translation to Unicode.
    PLOCR_DLL::OCRSetOutputHandler(
        [](int32_t type, int32_t value) { CountingOutputHandler(Recognition(), type, value); });
    PLOCR_DLL::OCRSetOutputCharHandler(
        [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { CountingCharHandler(Recognition()); });
    PLOCR_DLL::OCRSetProgressHandler([](int32_t) { return NeverStopProgressHandler(); });
}

// The resets every run of the page or routing handlers begins with.
void resetRunState(RecognitionGlobals& g)
{
    // OCRCharCount and OCRRejectCount are deliberately not among these resets:
    // FirstPageRejectPercentage zeroes them before it calls OCR_PageRouting and reads them
    // afterwards.
    g.ZoneBlockCode = 0;
    g.WordConfidence = -1;
    g.OCRCurrentWord.clear();
    g.CurrentWordQuestionable = false;
    g.SkipPageOCR = false;
    g.CancelOCR = false;
}

void abortRun(RecognitionGlobals& g)
{
    // The next resetRunState clears CancelOCR again but leaves OCRAborted set.
    g.OCRAborted = true;
    g.CancelOCR = true;
    g.OCRCurrentWord.clear();
}

QString zoneImagePath()
{
    // One fixed name in the cache folder, so the picture of each area replaces the one before.
    return QDir(RequireUserSettings().CachePath()).filePath(QStringLiteral("VelmoraOCRZone.tif"));
}

// The picture of the area being read, for the operator checking its words. When it cannot
// be written, the picture of an earlier area is taken away rather than shown for this one.
void showZonePicture(int32_t image)
{
    const QString path = zoneImagePath();
    if (PLOCR_DLL::SaveImg(path, image)) return;
    Debug_Code::LogError(kOCRCodePageModule, QStringLiteral("OCR_Page"),
                         QStringLiteral("The picture of the area read could not be written to %1: %2")
                             .arg(path, PLOCR_DLL::LastError()));
    QFile::remove(path);
}

// Language setting shared by the routines: the unattended flag decides how a failure shows.
[[nodiscard]] bool setLanguage(const QString& dictionaryName, const QString& programFolder, bool quiet,
                               bool unattended);
} // namespace

// The configured application path comes first; without loaded settings, or with an empty path, the
// folder of the running program is used.
QString OCRProgramFolder()
{
    if (VelmoraSettings_Class* root = SettingsIfLoaded(); root && !root->ApplicationPath().isEmpty())
        return root->ApplicationPath();
    return QCoreApplication::applicationDirPath();
}

namespace {
// Finds the dictionary file for the name and hands it to the engine. Failures are logged even when
// quiet is set; quiet suppresses just the message to the operator. The result must be checked,
// because exceptions also end as false here.
[[nodiscard]] bool setLanguage(const QString& dictionaryName, const QString& programFolder, bool quiet,
                               bool unattended)
{
    const QString procedure = QStringLiteral("SetOCRLanguage");
    try {
        const OCRLanguage language = OCRLanguageFor(dictionaryName);
        // A language that needs no dictionary counts as success before any path is looked up.
        if (language.none) return true;
        bool exists = false;
        const QString path = OCRDictionaryPath(language, programFolder, &exists);
        if (!exists) {
            Debug_Code::LogError(kOCRCodePageModule, procedure, MissingDictionaryText(dictionaryName, path));
            if (!quiet)
                ReportOcrFailure(MissingDictionaryMessage(dictionaryName, path), MsgBoxStyle::Critical,
                                 QStringLiteral("Error - Missing OCR Dictionary"), unattended);
            return false;
        }
        // Some languages are set by the dictionary file itself, others by the folder that holds
        // it: for "lang/a.dat" the engine gets either that file or the full path of "lang".
        const QString argument = language.passFilePath ? path : QFileInfo(path).absolutePath();
        if (!PLOCR_DLL::SetLanguage(language.number, argument)) {
            Debug_Code::LogError(kOCRCodePageModule, procedure, PLOCR_DLL::LastError());
            if (!quiet)
                ReportOcrFailure(PLOCR_DLL::LastError(), MsgBoxStyle::Critical,
                                 QStringLiteral("Error - Missing OCR Dictionary"), unattended);
            return false;
        }
        return true;
    } catch (...) {
        // An exception is logged but not shown, whatever quiet says; the caller sees just the
        // false.
        TrapDetail::recordCurrent();
        Debug_Code::LogError(kOCRCodePageModule, procedure);
        return false;
    }
}
} // namespace

bool SetOCRLanguage(const QString& dictionaryName, const QString& programFolder, bool quiet)
{
    return setLanguage(dictionaryName, programFolder, quiet, false);
}

// Reads zones written as "left,top,right,bottom", separated by colons. Empty text gives an empty
// list and true. On a malformed item the result is false and the list still holds the zones parsed
// before it, so it must not be used then.
bool ParseDefinedZones(const QString& definedZones, int32_t xResolution, int32_t yResolution,
                       QList<QRect>* areas)
{
    areas->clear();
    // Empty parts are skipped, so a colon at the end or a doubled one does not count as a
    // malformed zone.
    const QStringList items = definedZones.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const QStringList numbers = item.split(QLatin1Char(','));
        // Numbers after the fourth are ignored.
        if (numbers.size() < 4) return false;
        int32_t v[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            v[i] = numbers[i].trimmed().toInt(&ok);
            if (!ok) return false;
        }
        // Width is worked out after the edges are clamped: left -10 and right 50 give a zone from
        // 0 that is 50 wide, not 60.
        int32_t left = std::max(v[0], 0);
        const int32_t top = v[1];
        const int32_t right = std::max(v[2], 0);
        int32_t width = right - left;
        const int32_t height = v[3] - top;
        // Pages with a coarser vertical than horizontal resolution, as faxes often have, get their
        // horizontal values stretched; top and height stay. At 200 by 100 the ratio is 2, so
        // "10,20,110,60" becomes left 20, top 20, width 200, height 40. The test for a positive
        // yResolution also keeps the division from having a zero divisor.
        if (yResolution > 0 && yResolution < xResolution) {
            const double ratio = static_cast<double>(xResolution) / static_cast<double>(yResolution);
            left = static_cast<int32_t>(std::nearbyint(left * ratio));
            width = static_cast<int32_t>(std::nearbyint(width * ratio));
        }
        areas->append(QRect(left, top, width, height));
    }
    return true;
}

void SetZoneDesigner(ZoneDesigner designer)
{
    // Replaces any earlier designer. Setting an empty one switches zone definition off:
    // ShowDefineZonesForm then returns false and OCR_Page reads the whole page.
    zoneDesigner() = std::move(designer);
}

// The result says whether a designer was there to run, not whether the operator defined zones;
// those are found in DefinedZones.
bool ShowDefineZonesForm()
{
    if (!zoneDesigner()) return false;
    zoneDesigner()();
    return true;
}

// Leaves its result in the shared text and word table, which the handlers fill while the engine
// runs. Exceptions do not reach the caller: they set OCRAborted and CancelOCR through abortRun and
// are reported according to the unattended flag.
void OCR_Page(const QString& pageFile, int32_t pageNumber, bool unattended)
{
    RecognitionGlobals& g = Recognition();
    OCRWordTableRecord& table = OCRWordTable();
    ScreenPointer::Scope hourglass;
    try {
        const QString workCopy = RequireUserSettings().OCRPageFile(QStringLiteral("tif"));
        g.OCRText.clear();
        registerPageHandlers();
        resetRunState(g);
        g.CurrentWordWidth = 0;
        g.LastCharLeft = g.LastCharTop = g.LastCharWidth = 0;
        g.CurrentWordHeight = 0;
        table.clearAndSize(1000);
        // A page file with another extension ends here without a message, with the text and table
        // already emptied, so nothing of an earlier page remains.
        if (!hasExtension(pageFile, {"tif"})) return;

        Common_Functions::DeleteFileIfExists(workCopy);
        if (!Common_Functions::CopyFileOver(pageFile, workCopy))
            throw AppError(0, QString(), QStringLiteral("The page file could not be copied."));
        // When something below throws, the document is freed before the catch block runs, so it is
        // no longer held while the message is shown.
        EngineDocument document(PLOCR_DLL::LoadMultipleImg(workCopy));
        if (!document.get()) {
            ReportOcrFailure(
                QStringLiteral("OCR processing for this document page has failed. Please restart ") +
                    applicationTitle() + QStringLiteral(" to clear this error."),
                MsgBoxStyle::Critical, QString(), unattended);
            return;
        }
        PLOCR_DLL::SetOutputMode(Ocr::PageMode);
        if (!setLanguage(jobDictionary(), OCRProgramFolder(), false, unattended)) {
            abortRun(g);
            return;
        }
        g.OCRVerifyPageNumber = pageNumber;
        // resetRunState cleared the flag above, so it is set here only if something cancelled the
        // run since then.
        if (g.CancelOCR) {
            ReportOcrFailure(QStringLiteral("OCR Aborted by Operator"), MsgBoxStyle::Information, QString(),
                             unattended);
            Common_Functions::DeleteFileIfExists(workCopy);
            return;
        }
        // Page numbers start at 1 here and at 0 in the engine: page 1 is image 0.
        const int32_t page = PLOCR_DLL::GetImage(document.get(), pageNumber - 1);
        if (!page) throw AppError(0, QString(), PLOCR_DLL::LastError());
        // Straightened before its facts are read, so that size and resolution describe the image
        // that is recognised.
        engineStep(PLOCR_DLL::DeskewImg(page));
        readImageFacts(page, g);

        JobSettings_Class* job = CurrentJobIfLoaded();
        // Without a loaded job the page is read whole.
        const bool autoZone = job ? job->AutoZone() : true;
        if (!autoZone) {
            ScreenPointer::set(ScreenPointer::Default);
            // These fields tell the designer which file and page to show. DefinedZones carries its
            // answer back and is cleared first, or the zones of an earlier page would be applied
            // to this one.
            g.ZoneImagePath = workCopy;
            g.ActiveZonePage = pageNumber;
            g.DefinedZones.clear();
            g.TemplateZoneMode = false;
            // An unattended run opens no designer; DefinedZones then stays empty and the page is
            // read whole below.
            if (!unattended && zoneDesigner()) zoneDesigner()();
            g.TemplateZoneMode = false;
            LetEventsRun();
            ScreenPointer::set(ScreenPointer::Hourglass);
        }
        if (!autoZone && !g.DefinedZones.isEmpty()) {
            QList<QRect> areas;
            if (!ParseDefinedZones(g.DefinedZones, g.OCRImageXResolution, g.OCRImageYResolution, &areas))
                throw AppError(13, QString(), QStringLiteral("Type mismatch"));
            for (const QRect& area : areas) {
                const EngineImage image(
                    PLOCR_DLL::ExtractImgArea(page, area.left(), area.top(), area.width(), area.height()));
                // An area the engine cannot cut out is passed over, while a failed recognition
                // ends the whole run through engineStep.
                if (!image.get()) continue;
                // The cut-out area has its own origin, and the offsets hold where that origin lies
                // on the page. They must be set before OCROnArea, because the handlers are called
                // during it.
                g.AreaOffsetX = static_cast<int16_t>(area.left());
                g.AreaOffsetY = static_cast<int16_t>(area.top());
                if (g.VerifyOCRWords) {
                    showZonePicture(image.get());
                    // The operator may be asked about words while the engine is running, so the
                    // hourglass is taken away for that time.
                    ScreenPointer::set(ScreenPointer::Default);
                }
                engineStep(PLOCR_DLL::OCROnArea(image.get(), 1));
                if (g.VerifyOCRWords) ScreenPointer::set(ScreenPointer::Hourglass);
            }
            g.AreaOffsetX = g.AreaOffsetY = 0;
        } else {
            // Offsets left by an earlier run, such as one that failed between two areas, would
            // shift the words of a whole page.
            g.AreaOffsetX = g.AreaOffsetY = 0;
            if (g.VerifyOCRWords) {
                showZonePicture(page);
                ScreenPointer::set(ScreenPointer::Default);
            }
            engineStep(PLOCR_DLL::OCR(page, 1));
            if (g.VerifyOCRWords) ScreenPointer::set(ScreenPointer::Hourglass);
        }
        // The engine can report success although a handler failed to take in a word, so the
        // handlers are asked separately once the run is over.
        if (PageHandlersMissedAnEvent())
            throw AppError(0, QString(), QStringLiteral("Words of the page were not taken in"));
    } catch (...) {
        TrapDetail::recordCurrent();
        Debug_Code::LogError(kOCRCodePageModule, QStringLiteral("OCR_Page"));
        abortRun(g);
        ReportOcrFailure(unableToStartText(QStringLiteral("..")), MsgBoxStyle::Critical, kErrorTitle,
                         unattended);
    }
}

// Collects the text of one page, or of the whole document when pageNumber is below 1, in OCRText.
// Returns true when there was nothing to do, as for a file that is not a TIFF; the text is then
// empty.
bool OCR_PageRouting(const QString& pageFile, int32_t pageNumber)
{
    RecognitionGlobals& g = Recognition();
    ScreenPointer::Scope hourglass;
    bool result = true;
    g.OCRText.clear();
    try {
        if (!QFileInfo(pageFile).isFile()) {
            result = false;
        } else {
            registerRoutingHandlers();
            resetRunState(g);
            if (!hasExtension(pageFile, {"tif", "tiff"})) return true;
            EngineDocument document(PLOCR_DLL::LoadMultipleImg(pageFile));
            if (!document.get()) {
                ReportOcrFailure(
                    QStringLiteral("Loading of the document ") + pageFile +
                        QStringLiteral(" has failed. Please restart Velmora to clear this error."),
                    MsgBoxStyle::Critical, QString());
                // Returns directly because the operator has just been told; going on to the end
                // would show the general message as well.
                return false;
            }
            PLOCR_DLL::SetOutputMode(Ocr::PageMode);
            // Every call sets the language, also when the routing type discards the first
            // page: the engine must never keep the language of an earlier run.
            if (!setLanguage(jobDictionary(), OCRProgramFolder(), false, false)) result = false;
            if (result && g.CancelOCR) {
                ReportOcrFailure(QStringLiteral("OCR Aborted by Operator"), MsgBoxStyle::Information,
                                 QString());
                return false;
            }
            if (result) {
                const int32_t count = PLOCR_DLL::GetNbImages(document.get());
                // With 3 pages, pageNumber 0 reads 1 to 3 and pageNumber 2 reads page 2 alone.
                // With pageNumber 5 the range is 5 to 3, so the loop does not run and the result
                // is true with empty text.
                const int32_t first = pageNumber >= 1 ? pageNumber : 1;
                const int32_t last = pageNumber >= 1 ? std::min(pageNumber, count) : count;
                for (int32_t n = first; n <= last && result; ++n) {
                    const int32_t page = PLOCR_DLL::GetImage(document.get(), n - 1);
                    if (!page) throw AppError(0, QString(), PLOCR_DLL::LastError());
                    engineStep(PLOCR_DLL::DeskewImg(page));
                    readImageFacts(page, g);
                    engineStep(PLOCR_DLL::OCR(page, 1)); // the handlers append the page's text to OCRText
                }
            }
        }
    } catch (...) {
        TrapDetail::recordCurrent();
        Debug_Code::LogError(kOCRCodePageModule, QStringLiteral("OCR_PageRouting"));
        result = false;
    }
    // A missing file, a language that could not be set and an exception all end here, with one
    // general message and the run marked as aborted.
    if (!result) {
        abortRun(g);
        const QString text = unableToStartText(QStringLiteral("...."));
        Debug_Code::LogError(kOCRCodePageModule, QStringLiteral("OCR_PageRouting"), text);
        ReportOcrFailure(text, MsgBoxStyle::Critical, kErrorTitle);
    }
    return result;
}

// Zeroes the counters itself, since the routing run does not. It overwrites OCRText, and leaves
// OCRCharCount at the count of the page just read, which RotateImageUsingOCR uses afterwards.
double FirstPageRejectPercentage(const QString& file)
{
    RecognitionGlobals& g = Recognition();
    g.OCRCharCount = 0;
    g.OCRRejectCount = 0;
    OCRWordTable().OCRWordCount = 1;
    // A page that could not be read has no share of rejected characters to judge it by.
    if (!OCR_PageRouting(file, 1))
        throw AppError(0, QString(), QStringLiteral("The first page of %1 could not be read").arg(file));
    return RejectPercentage(g.OCRCharCount, g.OCRRejectCount);
}

// Measures the first page as it stands; if the share of rejects calls for it, turns that page in a
// temporary copy, measures again, and turns the real document only when the copy reads better.
// True means that the check went through, not that the document was turned.
bool RotateImageUsingOCR(ImageControl& control, const QString& file, bool keepColourUncompressed)
{
    QString turnedCopy;
    bool result = true;
    try {
        // The turn is judged on the pages as the operator sees them: words under a black-out
        // do not turn the document.
        Image_Code::TiffAsSeen seen(file);
        QString why;
        if (!seen.make(&why)) throw AppError(0, QString(), why);
        const double upright = FirstPageRejectPercentage(seen.path());
        if (!NeedsTrialTurn(upright)) return true;
        {
            // The copy keeps the document's extension because OCR_PageRouting reads only "tif" and
            // "tiff" files; under another name it would return true with no characters counted.
            QTemporaryFile temp(
                QDir::temp().filePath(QStringLiteral("VelmoraOCR_XXXXXX.") + QFileInfo(file).suffix()));
            // The object serves just to reserve a unique name. It closes the file at the end of
            // this block so that the rotation can write to it, and the file must outlast it; it is
            // deleted at the end of the function.
            temp.setAutoRemove(false);
            if (!temp.open())
                throw AppError(0, QString(), QStringLiteral("No temporary file could be made."));
            turnedCopy = temp.fileName();
        }
        if (!Image_Code::RotateWholeDocument(control, seen.path(), keepColourUncompressed, turnedCopy, 1,
                                             180))
            throw AppError(0, QString(), QStringLiteral("The first page could not be turned."));
        const double turned = FirstPageRejectPercentage(turnedCopy);
        // OCRCharCount now belongs to the turned copy, the last page measured. The second rotation
        // is reached only when the copy is better, and works on the original file rather than on
        // the copy with its black-outs.
        if (TurnedCopyIsBetter(upright, turned, Recognition().OCRCharCount) &&
            !Image_Code::RotateWholeDocument(control, file, keepColourUncompressed, QString(), 0, 180))
            throw AppError(0, QString(), QStringLiteral("The document could not be turned."));
    } catch (...) {
        TrapDetail::recordCurrent();
        Debug_Code::LogError(kOCRCodePageModule, QStringLiteral("RotateImageUsingOCR"));
        result = false;
    }
    // Stands after the catch block so that the copy is also deleted when a step failed.
    if (!turnedCopy.isEmpty()) Common_Functions::DeleteFileIfExists(turnedCopy);
    return result;
}

// Recognises the page in a trial rotation merely to count characters and rejects; the counts in
// the shared state are its result. After a failure they hold what was counted up to then, 0 if
// recognition never began.
void OCR_RotatedPage(const QString& pageFile, int16_t rotation)
{
    RecognitionGlobals& g = Recognition();
    ScreenPointer::Scope hourglass;
    try {
        registerCountingHandlers();
        g.OCRCharCount = 0;
        g.OCRRejectCount = 0;
        // The page is copied and loaded anew for each call, so a rotation is counted from the page
        // as stored and not from an earlier trial.
        const QString workCopy = RequireUserSettings().OCRPageFile(QStringLiteral("tif"));
        Common_Functions::DeleteFileIfExists(workCopy);
        if (!Common_Functions::CopyFileOver(pageFile, workCopy))
            throw AppError(0, QString(), QStringLiteral("The page file could not be copied."));
        const EngineImage image(PLOCR_DLL::LoadImg(workCopy));
        if (image.get()) {
            PLOCR_DLL::SetOutputMode(Ocr::PageMode);
            if (setLanguage(jobDictionary(), OCRProgramFolder(), false, false)) {
                // Turned before straightening, so that the deskew works on the page in the
                // position in which it will be read.
                if (rotation != 0) engineStep(PLOCR_DLL::RotateImg(image.get(), rotation));
                engineStep(PLOCR_DLL::DeskewImg(image.get()));
                engineStep(PLOCR_DLL::OCR(image.get(), 1));
            }
        } else {
            ReportOcrFailure(
                QStringLiteral("OCR processing for the first document page has failed. Please restart ") +
                    applicationTitle() + QStringLiteral(" to clear this error."),
                MsgBoxStyle::Critical, QString());
        }
    } catch (...) {
        TrapDetail::recordCurrent();
        Debug_Code::LogError(kOCRCodePageModule, QStringLiteral("OCR_RotatedPage"));
        ReportOcrFailure(unableToStartText(QStringLiteral("...")), MsgBoxStyle::Critical, kErrorTitle);
    }
}

// Returns the turn the page needs, 0 or 180, without changing the file; quarter turns are not
// tried.
int16_t PageOrientationByOCR(const QString& pageFile)
{
    RecognitionGlobals& g = Recognition();
    OCR_RotatedPage(pageFile, 0);
    // Must be worked out before the second trial, which zeroes both counters. The character count
    // passed to TurnedCopyIsBetter is therefore that of the turned page.
    const double upright = RejectPercentage(g.OCRCharCount, g.OCRRejectCount);
    if (!NeedsTrialTurn(upright)) return 0;
    OCR_RotatedPage(pageFile, 180);
    const double turned = RejectPercentage(g.OCRCharCount, g.OCRRejectCount);
    return TurnedCopyIsBetter(upright, turned, g.OCRCharCount) ? 180 : 0;
}

bool OCR_PagesToWordTables(const QString& file, int32_t first, int32_t last, QList<PageWords>* pages,
                           bool unattended, int maxWorkers)
{
    return OCR_PagesToWordTables(file, first, last, pages, unattended, maxWorkers, PageWordsOptions());
}

// Recognises a range of pages on several workers and fills one PageWords per page reported. The
// engine's events are recorded by the runner and replayed here through page handlers, so the
// shared word table is not touched. True means the run was carried out; whether a page was read is
// told by its own ok flag.
bool OCR_PagesToWordTables(const QString& file, int32_t first, int32_t last, QList<PageWords>* pages,
                           bool unattended, int maxWorkers, const PageWordsOptions& options)
{
    pages->clear();
    RecognitionGlobals& g = Recognition();
    g.SkipPageOCR = false;
    g.CancelOCR = false;
    QString error;
    const int count = ImageFiles::pageCount(file, &error);
    if (count <= 0) {
        Debug_Code::LogError(kOCRCodePageModule, QStringLiteral("OCR_PagesToWordTables"), error);
        ReportOcrFailure(QStringLiteral("Loading of the document ") + file +
                             QStringLiteral(" has failed. Please restart Velmora to clear this error."),
                         MsgBoxStyle::Critical, QString(), unattended);
        return false;
    }
    // Also settles the language of the workers: the runner is given the one set in the engine
    // here.
    if (!setLanguage(jobDictionary(), OCRProgramFolder(), false, unattended)) {
        abortRun(g);
        return false;
    }
    first = std::max(first, 1);
    // A last page of 0 or less means the end of the document. With 5 pages, 0 to 0 becomes 1 to 5,
    // and 4 to 9 becomes 4 to 5, two pages. A first page of 7 gives a count of 0 and an empty
    // result.
    last = last <= 0 ? count : std::min(last, count);
    const int pageCount = std::max(0, last - first + 1);
    PageOcrHandlers::Settings settings = PageHandlerSettingsFromJob();
    // Letting events run during a replay could bring in the next page's signal before this page is
    // finished.
    settings.letEventsRun = false;
    settings.mayShowCorrections = false;
    const bool makeSearchablePdf = true;

    // The loader runs on the workers: each reads and deskews its own page.
    std::vector<PageWords> facts(static_cast<size_t>(pageCount));
    const OcrPageRunner::PageLoader loader = [&](int index, PixImage* page, QString* loadError) {
        if (!ImageFiles::readPage(file, first + index, page, nullptr, loadError)) return false;
        // Sees the page before it is straightened, and is called on a worker, so the function
        // given must cope with calls from several threads.
        if (options.inspect) options.inspect(index, *page);
        if (options.straighten && !ImageOps::deskew(*page, ImageOps::NormalPage)) {
            if (loadError)
                *loadError = QStringLiteral("Page %1 could not be straightened").arg(first + index);
            return false;
        }
        PageWords& f = facts[static_cast<size_t>(index)];
        // Taken after the deskew, so that they fit the word boxes. Resolutions are rounded, not
        // cut: 203.9 becomes 204.
        f.xResolution = static_cast<int16_t>(std::lround(page->xResolution()));
        f.yResolution = static_cast<int16_t>(std::lround(page->yResolution()));
        f.width = static_cast<int16_t>(page->width());
        f.height = static_cast<int16_t>(page->height());
        return true;
    };

    OcrPageRunner runner;
    const QString engineLanguage = Ocr::languageOfNumber(PLOCR_DLL::Language());
    runner.setLanguage(engineLanguage.isEmpty() ? QStringLiteral("eng") : engineLanguage);
    runner.setOutputMode(Ocr::PageMode);
    // A value of 0 or less leaves the number of workers to the runner.
    if (maxWorkers > 0) runner.setMaxWorkers(maxWorkers);
    QEventLoop loop;
    // The loop object is never run; as the connection's context it makes Qt deliver the signals in
    // this thread, so the lambda can append to pages without a lock. It is declared after the
    // runner and so destroyed first, which ends the connections.
    QObject::connect(
        &runner, &OcrPageRunner::pageRecognised, &loop, [&](int index, const Ocr::PageResult& result) {
            PageWords words = facts[static_cast<size_t>(index)];
            words.ok = result.ok && !result.stopped;
            words.stopped = result.stopped;
            words.error = result.error;
            // A fresh state per page keeps counters and half-built words of one page out of the
            // next.
            RecognitionGlobals state;
            state.MakeSearchablePdf = makeSearchablePdf;
            state.OCRPageNumber = first + index;
            state.WordConfidence = -1;
            state.OCRImageXResolution = words.xResolution;
            state.OCRImageYResolution = words.yResolution;
            words.table.clearAndSize(1000);
            words.table.OCRWordCount = 1;
            PageOcrHandlers handlers(state, words.table, settings);
            const bool replayed = Ocr::replay(
                result.events,
                Ocr::Handlers{
                    [&](int32_t type, int32_t value) {
                        handlers.output(type, type == CharacterEvent ? unicodeOf(value) : value);
                    },
                    [&](int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                        int32_t height) { handlers.character(flags, confidence, left, top, width, height); },
                    [&](int32_t percentage) { return handlers.progress(percentage); }});
            // A page whose words stopped part way is not read whole.
            if (!replayed) {
                words.ok = false;
                words.stopped = true;
            }
            words.charCount = state.OCRCharCount;
            words.rejectCount = state.OCRRejectCount;
            // Pages are stored in the order in which they are reported. The error log below
            // numbers them by position, so it relies on the runner reporting in page order.
            pages->append(std::move(words));
            if (options.pageDone) options.pageDone(int32_t(pages->size()));
            if (g.CancelOCR) runner.cancel();
        });
    bool finished = false;
    QObject::connect(&runner, &OcrPageRunner::finished, &loop, [&finished](bool) { finished = true; });
    // With no pages there is nothing to start and no finished signal to wait for.
    if (pageCount == 0) return true;
    if (!runner.start(pageCount, loader)) return false;
    bool cancelSent = false;
    EventWait::until([&] {
        // The cancel is sent once, but the wait goes on until the runner reports its end, because
        // the workers use the loader and the facts held in this function.
        if (!cancelSent && options.cancelled && options.cancelled()) {
            cancelSent = true;
            runner.cancel();
        }
        return finished;
    });
    runner.wait();
    for (qsizetype i = 0; i < pages->size(); ++i) {
        const PageWords& page = pages->at(i);
        // After a cancel through CancelOCR the page errors are not logged.
        if (!page.ok && !page.error.isEmpty() && !g.CancelOCR)
            Debug_Code::LogError(kOCRCodePageModule, QStringLiteral("OCR_PagesToWordTables"),
                                 QStringLiteral("Page %1: %2").arg(first + i).arg(page.error));
    }
    return true;
}
} // namespace OCR_Code
