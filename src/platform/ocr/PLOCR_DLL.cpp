/*
 * Offers page images, page clean-up and OCR through integer handles and plain functions, all
 * working on one process-wide State. Loading stores an image or document there and returns its
 * handle; the other calls look the handle up, and the clean-up calls change the stored page in
 * place, so a later OCR() sees the result. run() does the recognition with an engine from the pool
 * and then replays the events to the registered handlers. Failures come back as 0 or false, with
 * any message kept for LastError(). The State has no lock, so calls must not overlap between
 * threads.
 */
#include "platform/ocr/PLOCR_DLL.h"

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/ocr/OcrEnginePool.h"

#include <leptonica/allheaders.h>

#include <map>
#include <memory>

namespace {

struct Document
{
    QString path;
    int pages = 0;
    // Filled by GetImage() as pages are asked for; each handle here also has its entry in
    // State::images.
    std::map<int32_t, int32_t> images; // page index -> image handle
};

struct Image
{
    PixImage page;
    int32_t document = 0; // owning document, 0 when free-standing
};

struct State
{
    // Images and documents draw from the same counter, so a document's handle does not double as
    // an image's. 0 is never handed out: it stands for failure, and in Image::document for no
    // owner.
    int32_t nextHandle = 1;
    std::map<int32_t, Image> images;
    std::map<int32_t, Document> documents;
    Ocr::Handlers handlers;
    int32_t language = 1;
    QString languagePath;
    int32_t outputMode = Ocr::PageMode;
    int32_t zoneConfirmation = 0;
    QString zoneCharacters;
    QString lastError;
};

State& state()
{
    static State s;
    return s;
}

int32_t newHandle()
{
    State& s = state();
    if (s.nextHandle <= 0) s.nextHandle = 1; // after 2^31 handles
    return s.nextHandle++;
}

// Returns false so that callers can write "return fail(...)" or "ok || fail(...)" and record the
// message in the same step.
bool fail(const QString& error)
{
    state().lastError = error;
    return false;
}

// An entry with a null page counts as missing. The pointer leads into the map: adding other images
// leaves it valid, erasing this one does not.
PixImage* imageOf(int32_t handle)
{
    auto it = state().images.find(handle);
    if (it == state().images.end() || it->second.page.isNull()) {
        fail(QStringLiteral("There is no image with the handle %1.").arg(handle));
        return nullptr;
    }
    return &it->second.page;
}

// Rounds to the nearest whole number, then limits it to what 16 bits hold: 299.7 gives 300, and a
// width of 40000 gives 32767 instead of wrapping to a negative number.
int16_t clamp16(double v)
{
    return int16_t(std::clamp<long>(std::lround(v), -32768, 32767));
}

// The page as 1 bit: black where darker than mid grey.
PIX* bilevel(const PixImage& page)
{
    // A clone is another reference to the page's own pixels, so callers must not write to the
    // result. They destroy it in both cases, which for a clone only drops the reference.
    if (page.pixDepth() == 1) return pixClone(page.get());
    return pixConvertTo1(page.get(), 128);
}

// Recognises the whole image with the current settings. Events reach the handlers only after
// recognition has ended; until then only the progress handler is called.
[[nodiscard]] bool run(int32_t handle)
{
    State& s = state();
    PixImage* page = imageOf(handle);
    if (!page) return false;
    const QString language = Ocr::languageOfNumber(s.language);
    QString error;
    if (language.isEmpty())
        return fail(QStringLiteral("The OCR language number %1 is unknown.").arg(s.language));
    OcrEnginePool::Lease engine = OcrEnginePool::instance().acquire(language, &error);
    if (!engine) return fail(error);
    // The handlers are copied: a handler may register others for the next run.
    const Ocr::Handlers handlers = s.handlers;
    const auto keepGoing = [&handlers](int32_t percentage) {
        // Scales progress so that a reported 50 arrives as 45 and 100 as 90. Without a progress
        // handler the run just goes on.
        return !(handlers.progress && handlers.progress(percentage * 9 / 10) == Ocr::kStopRun);
    };
    const QString characters = s.outputMode == Ocr::ZoneMode ? s.zoneCharacters : QString();
    Ocr::PageResult result = engine->recognise(*page, s.outputMode, keepGoing, characters);
    if (s.outputMode == Ocr::ZoneMode) engine->confirmZone(*page, result, s.zoneConfirmation, characters);
    // Given back before the replay, so a handler that starts another OCR call can reuse this
    // engine instead of having the pool make a second one.
    engine.reset();
    if (!result.ok) return fail(result.error);
    // replay is false when the progress handler asked to stop, which its owner knows: a
    // stopped run is no failure.
    if (!result.stopped) static_cast<void>(Ocr::replay(result.events, handlers));
    return true;
}

} // namespace

namespace PLOCR_DLL {

int32_t LoadImg(const QString& path)
{
    PixImage page;
    QString error;
    if (!ImageFiles::readPage(path, 1, &page, nullptr, &error) || page.isNull()) {
        fail(error.isEmpty() ? QStringLiteral("%1 could not be read.").arg(path) : error);
        return 0;
    }
    return AddImg(page);
}

int32_t LoadMultipleImg(const QString& path)
{
    QString error;
    const int pages = ImageFiles::pageCount(path, &error);
    if (pages < 1) {
        fail(error.isEmpty() ? QStringLiteral("%1 holds no pages.").arg(path) : error);
        return 0;
    }
    // Only the page count is read here; GetImage() reads each page when it is first asked for.
    const int32_t handle = newHandle();
    state().documents[handle] = Document{path, pages, {}};
    return handle;
}

// An unknown handle gives 0 and leaves LastError() as it was.
int32_t GetNbImages(int32_t document)
{
    auto it = state().documents.find(document);
    return it == state().documents.end() ? 0 : it->second.pages;
}

int32_t GetImage(int32_t document, int32_t index)
{
    State& s = state();
    auto it = s.documents.find(document);
    if (it == s.documents.end()) {
        fail(QStringLiteral("There is no document with the handle %1.").arg(document));
        return 0;
    }
    Document& doc = it->second;
    // index counts from 0, while the messages and readPage() count from 1: index 5 of a 5-page
    // document is reported as page 6.
    if (index < 0 || index >= doc.pages) {
        fail(QStringLiteral("The document has no page %1 (it has %2).").arg(index + 1).arg(doc.pages));
        return 0;
    }
    // Asking again for a page returns the same handle, so changes made to it, such as a deskew,
    // are still there.
    auto known = doc.images.find(index);
    if (known != doc.images.end()) return known->second;
    PixImage page;
    QString error;
    if (!ImageFiles::readPage(doc.path, index + 1, &page, nullptr, &error) || page.isNull()) {
        fail(error.isEmpty() ? QStringLiteral("Page %1 of %2 could not be read.").arg(index + 1).arg(doc.path)
                             : error);
        return 0;
    }
    const int32_t handle = newHandle();
    s.images[handle] = Image{std::move(page), document};
    doc.images[index] = handle;
    return handle;
}

void FreeImg(int32_t image)
{
    auto it = state().images.find(image);
    // A document's page stays until FreeMultipleImg(); erasing it here would leave its dead handle
    // in the document's map for GetImage() to return.
    if (it != state().images.end() && it->second.document == 0) state().images.erase(it);
}

void FreeMultipleImg(int32_t document)
{
    State& s = state();
    auto it = s.documents.find(document);
    if (it == s.documents.end()) return;
    // The pages go first, since their handles are known only from the document's map. Handles got
    // from GetImage() for this document end here too.
    for (const auto& [index, image] : it->second.images)
        s.images.erase(image);
    s.documents.erase(it);
}

bool GetImgRes(int32_t image, int16_t& xResolution, int16_t& yResolution)
{
    const PixImage* page = imageOf(image);
    if (!page) return false;
    xResolution = clamp16(page->xResolution());
    yResolution = clamp16(page->yResolution());
    return true;
}

bool GetImgSize(int32_t image, int16_t& width, int16_t& height)
{
    const PixImage* page = imageOf(image);
    if (!page) return false;
    width = clamp16(page->width());
    height = clamp16(page->height());
    return true;
}

// The four values are the positions of the outermost print pixels, counted from the page's left
// and top edges, not the widths of the margins. They are left unchanged when 0 is returned.
int32_t GetImgPageMargins(int32_t image, int16_t& left, int16_t& top, int16_t& right, int16_t& bottom)
{
    const PixImage* page = imageOf(image);
    if (!page) return 0;
    PixImage::quietLeptonica();
    PIX* bw = bilevel(*page);
    if (!bw) return 0;
    // Dots of dust and noise that fit in 3 x 3 pixels are no print.
    PIX* print = pixSelectBySize(bw, 4, 4, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GTE, nullptr);
    pixDestroy(&bw);
    if (!print) return 0;
    BOX* box = nullptr;
    const bool found = pixClipBoxToForeground(print, nullptr, nullptr, &box) == 0 && box;
    pixDestroy(&print);
    if (!found) {
        fail(QStringLiteral("The page has no print."));
        return 0;
    }
    l_int32 x = 0, y = 0, w = 0, h = 0;
    boxGetGeometry(box, &x, &y, &w, &h);
    boxDestroy(&box);
    left = clamp16(x);
    top = clamp16(y);
    // The last pixel is included, hence the - 1: print from x = 100 that is 50 wide ends at 149.
    right = clamp16(x + w - 1);
    bottom = clamp16(y + h - 1);
    return 1;
}

bool DeskewImg(int32_t image)
{
    PixImage* page = imageOf(image);
    if (!page) return false;
    return ImageOps::deskew(*page, ImageOps::NormalPage) ||
           fail(QStringLiteral("The page could not be deskewed."));
}

bool EraseBlackBordersImg(int32_t image)
{
    PixImage* page = imageOf(image);
    if (!page) return false;
    PixImage::quietLeptonica();
    PIX* bw = bilevel(*page);
    if (!bw) return fail(QStringLiteral("The page could not be read for its borders."));
    // The scanner's edges are the dark areas that touch the edge of the page.
    PIX* border = pixExtractBorderConnComps(bw, 8);
    pixDestroy(&bw);
    if (!border) return fail(QStringLiteral("The page's borders could not be found."));
    // White depends on the depth: in 1-bit images 0 is white and 1 black, 8-bit grey has 255, and
    // 32-bit colour has red, green and blue full with the low byte left at 0.
    const l_uint32 white = page->pixDepth() == 1 ? 0u : page->pixDepth() == 8 ? 255u : 0xffffff00u;
    const bool ok = pixSetMasked(page->get(), border, white) == 0;
    pixDestroy(&border);
    return ok || fail(QStringLiteral("The page's borders could not be erased."));
}

bool RotateImg(int32_t image, int32_t angle)
{
    PixImage* page = imageOf(image);
    if (!page) return false;
    // Whole turns such as 0, 360 or -720 succeed without touching the page. Other angles are
    // passed on as they are, not reduced to one turn.
    if (angle % 360 == 0) return true;
    return ImageOps::rotate(*page, angle) || fail(QStringLiteral("The page could not be turned."));
}

int32_t ExtractImgArea(int32_t image, int32_t left, int32_t top, int32_t width, int32_t height)
{
    const PixImage* page = imageOf(image);
    if (!page) return 0;
    // crop() works on this copy, so the source image keeps its size. The result has no owning
    // document and is freed with FreeImg().
    PixImage area = *page;
    if (width < 1 || height < 1 || !ImageOps::crop(area, QRect(left, top, width, height))) {
        fail(QStringLiteral("The area (%1, %2, %3 x %4) misses the page.")
                 .arg(left)
                 .arg(top)
                 .arg(width)
                 .arg(height));
        return 0;
    }
    return AddImg(area);
}

bool SaveImg(const QString& path, int32_t image)
{
    const PixImage* page = imageOf(image);
    if (!page) return false;
    ImageFiles::SaveOptions options;
    options.format = ImageFiles::Format::Tiff;
    // G4 can only code 1-bit images, so deeper pages take LZW; both are lossless.
    options.compression =
        page->pixDepth() == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
    QString error;
    return ImageFiles::writePage(path, *page, {}, options, &error) || fail(error);
}

bool SetLanguage(int32_t language, const QString& path)
{
    State& s = state();
    // Stored before the checks, so a number that fails stays in force and OCR() keeps failing
    // until another is set. The path is only kept for LanguagePath(); recognition does not use it.
    s.language = language;
    s.languagePath = path;
    const QString tessLanguage = Ocr::languageOfNumber(language);
    if (tessLanguage.isEmpty())
        return fail(QStringLiteral("The OCR language number %1 is unknown.").arg(language));
    QString error;
    return Ocr::languageInstalled(tessLanguage, &error) || fail(error);
}

int32_t Language()
{
    return state().language;
}

QString LanguagePath()
{
    return state().languagePath;
}

void SetOutputMode(int32_t mode)
{
    // Values other than ZoneMode fall back to PageMode.
    state().outputMode = mode == Ocr::ZoneMode ? Ocr::ZoneMode : Ocr::PageMode;
}

int32_t OutputMode()
{
    return state().outputMode;
}

bool OCR(int32_t image, int32_t)
{
    return run(image);
}

// Does the same as OCR(): the whole image is read and the second argument is ignored. To read part
// of a page, cut it out with ExtractImgArea() first.
bool OCROnArea(int32_t image, int32_t)
{
    return run(image);
}

void SetZoneConfirmation(int32_t threshold)
{
    // Negative thresholds become 0. The value is used only by runs in zone mode.
    state().zoneConfirmation = std::max(0, threshold);
}

int32_t ZoneConfirmation()
{
    return state().zoneConfirmation;
}

void SetZoneCharacters(const QString& characters)
{
    // Kept in either mode, but run() passes the characters on only in zone mode.
    state().zoneCharacters = characters;
}

void OCRSetOutputHandler(Ocr::OutputHandler handler)
{
    state().handlers.output = std::move(handler);
}

void OCRSetOutputCharHandler(Ocr::CharHandler handler)
{
    state().handlers.character = std::move(handler);
}

void OCRSetProgressHandler(Ocr::ProgressHandler handler)
{
    // An empty handler turns progress reports off, since run() tests for one before calling it.
    state().handlers.progress = std::move(handler);
}

QString LastError()
{
    // A success does not clear the message, so it says something about the last call only when
    // that call failed.
    return state().lastError;
}

int32_t AddImg(const PixImage& page)
{
    if (page.isNull()) {
        fail(QStringLiteral("The image is empty."));
        return 0;
    }
    const int32_t handle = newHandle();
    state().images[handle] = Image{page, 0};
    return handle;
}

PixImage Img(int32_t image)
{
    auto it = state().images.find(image);
    // An unknown handle gives a null image and sets no message.
    return it == state().images.end() ? PixImage() : it->second.page;
}

void Reset()
{
    // Drops images, documents, handlers and settings together. Handles start from 1 again, so one
    // kept from before may come to name a new image. The pool's engines are not touched.
    state() = State{};
}

} // namespace PLOCR_DLL
