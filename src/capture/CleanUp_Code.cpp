/*
 * Cleans a captured page in place and judges pages as blank, black, separator or upside down.
 * CleanPage runs the chain in a fixed order, each step inside its own trap so that one failure
 * does not stop the rest, and gathers every mirror, crop and turn into one transform with which
 * marks can follow the page. CleanUpState carries the flip side, the separator run and the
 * orientation decision from page to page, so pages must come in capture order with the same state.
 * Automatic orientation works only once a reject-share reader has been installed. The blank,
 * white-share and split functions can also be used on their own.
 */
#include "capture/CleanUp_Code.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "foundation/AppError.h"
#include "foundation/Trap.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageOps.h"
#include "settings/JobSettings_Class.h"

#include <QColor>
#include <QRect>

#include <cmath>

namespace CleanUp_Code {

namespace {
// Despeckle sizes of the two despeckle steps.
constexpr int kDespeckleFine = 1;
constexpr int kDespeckleCoarse = 3;
// Tolerances of the automatic border crop: the share of dark pixels that makes a row or
// column a dark scanner edge.
constexpr double kBorderToleranceDeep = 0.7;
// On a 1-bit page a row of 1000 pixels needs a dark share of 800 to count as edge, on a deeper
// page 700.
constexpr double kBorderToleranceBilevel = 0.8;
// A half with more black than this share is a black half.
constexpr double kBlackHalfShare = 0.95;
// A page of this share of white or more (or this little white or less) is not deskewed.
constexpr double kAlmostAllWhite = 0.99;
constexpr double kAlmostAllBlack = 0.02;
// Orientation: a page reading with at most this share of rejects is the right way up.
constexpr double kReadsWellRounded = 5;
// Imports compare the exact share, so 5.9 still reads well. Scans round first: 5.4 becomes 5 and
// reads well, 5.5 becomes 6 and does not.
constexpr double kReadsWellExact = 6;

// One reader for the whole program. It stays empty until SetRejectShareReader is called, and
// OrientByOCR leaves undecided pages alone while it is empty.
RejectShareReader& installedReader()
{
    static RejectShareReader reader;
    return reader;
}

// Runs one step; a step that fails (returns false or raises) is logged and the chain goes on
// with the page as it was before the step.
template <typename Fn> void step(const QString& module, const QString& procedure, const char* what, Fn&& fn)
{
    // A false result is turned into an exception, so both kinds of failure take the same way
    // through the trap and are logged there.
    TrapAndGoOn(module, procedure, [&] {
        if (!fn())
            throw AppError(0, QString(), QStringLiteral("The %1 step failed.").arg(QLatin1String(what)));
    });
}

// The page 1 bit deep (a copy when it is deeper).
PixImage bilevel(const PixImage& page)
{
    PixImage bits = page;
    // Only measured: a page that cannot be made 1 bit deep is measured as it is.
    if (bits.bitsPerPixel() > 1 && !ImageOps::convertTo1Bit(bits, 0))
        Debug_Code::LogMessage(QStringLiteral("CleanUp_Code: a page could not be made 1 bit deep; it is measured "
                                              "as it is"),
                               Debug_Code::Warning);
    return bits;
}

qint64 area(const PixImage& page)
{
    // Widened before the multiplication: 50000 by 50000 pixels is 2.5 billion, more than a 32-bit
    // int holds.
    return qint64(page.width()) * page.height();
}

qint64 whitePixels(const PixImage& bits)
{
    return ImageOps::countColour(bits, QColor(Qt::white));
}

// Whether the part of the page inside rect is blank (white share above the threshold) or
// black (black share above 95 %).
[[nodiscard]] bool partIsBlank(const PixImage& page, const QRect& rect, int32_t blankPageWhitePercent)
{
    PixImage part = page;
    // A half that cannot be cut out counts as not blank, so it is kept.
    if (!ImageOps::crop(part, rect)) return false;
    return IsBlankPage(part, blankPageWhitePercent);
}

[[nodiscard]] bool partIsBlack(const PixImage& page, const QRect& rect)
{
    PixImage part = page;
    if (!ImageOps::crop(part, rect)) return false;
    const PixImage bits = bilevel(part);
    const qint64 total = area(bits);
    // Guards the share test: with no pixels there is nothing to call black, and the half is kept.
    if (total <= 0) return false;
    const qint64 black = ImageOps::countColour(bits, QColor(Qt::black));
    return double(black) > kBlackHalfShare * double(total);
}

// Modes -2 and -1: the page halved across its longer side; the second half (bottom or
// right) is tested first. found tells whether a half is the one to drop; margin is how
// far the kept part stops short of the middle line.
template <typename Found> bool cropBesideHalf(PixImage& page, int margin, Found&& found, QPoint* origin)
{
    const int w = page.width();
    const int h = page.height();
    // A square page counts as landscape and is halved into left and right. With an odd length the
    // second half gets the extra pixel: 101 rows give 50 and 51.
    const bool portrait = w < h;
    const QRect first = portrait ? QRect(0, 0, w, h / 2) : QRect(0, 0, w / 2, h);
    const QRect second = portrait ? QRect(0, h / 2, w, h - h / 2) : QRect(w / 2, 0, w - w / 2, h);
    // At most one half is dropped. When both qualify, the second goes and the first stays, even
    // though it qualifies too.
    if (found(second)) {
        // With a height of 1000 and a margin of 25, rows 0 to 474 stay; when the first half is
        // dropped instead, rows 525 to 999 stay.
        const QRect keep = portrait ? QRect(0, 0, w, h / 2 - margin) : QRect(0, 0, w / 2 - margin, h);
        return ImageOps::crop(page, keep, origin);
    }
    if (found(first)) {
        const QRect keep = portrait ? QRect(0, h / 2 + margin, w, h - h / 2 - margin)
                                    : QRect(w / 2 + margin, 0, w - w / 2 - margin, h);
        return ImageOps::crop(page, keep, origin);
    }
    // Neither half qualifies: the page stays whole, and that is a success.
    return true;
}

// CropBorder, with origin always given.
[[nodiscard]] bool cropBorder(PixImage& page, int32_t mode, int32_t blankPageWhitePercent, QPoint* origin,
                              const QRect& marked)
{
    if (page.isNull()) return false;
    if (mode == -3) {
        // A tenth of the horizontal resolution is cut from all four sides, 30 pixels at 300;
        // without a resolution it is 20.
        const int margin = page.xResolution() > 0 ? static_cast<int>(page.xResolution() / 10) : 20;
        if (!ImageOps::crop(page, QRect(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin),
                            origin))
            return false;
        // Goes on into the automatic crop, which now starts from the trimmed page. origin already
        // holds the first cut, so the second is added to it.
        mode = 0;
    }
    if (mode == 0) {
        const double tolerance = page.bitsPerPixel() == 1 ? kBorderToleranceBilevel : kBorderToleranceDeep;
        QPoint more(0, 0);
        // The marked area is given in the coordinates of the page as it came in, so it is shifted
        // by what has already been cut: after a cut of 30, a mark at 100 lies at 70.
        if (!ImageOps::autoBorderCrop(page, tolerance, ImageOps::AllBorders, &more,
                                      marked.translated(-*origin)))
            return false;
        *origin += more;
        return true;
    }
    // From 1 upwards the mode is itself the number of pixels to cut from each side: 12 turns 1000
    // by 800 into 976 by 776.
    if (mode >= 1)
        return ImageOps::crop(page, QRect(mode, mode, page.width() - 2 * mode, page.height() - 2 * mode), origin);
    if (mode == -2) {
        // The halves are measured on a copy, apart from the page that is cropped in place.
        const PixImage whole = page;
        return cropBesideHalf(
            page, 0, [&](const QRect& half) { return partIsBlank(whole, half, blankPageWhitePercent); }, origin);
    }
    if (mode == -1) {
        const PixImage whole = page;
        // Uses the resolution along the side that is halved. At 300 the margin is 25 pixels, which
        // keeps the cut clear of the edge of the black half.
        const double resolution = page.width() < page.height() ? page.yResolution() : page.xResolution();
        const int margin = static_cast<int>(resolution / 12);
        return cropBesideHalf(
            page, margin, [&](const QRect& half) { return partIsBlack(whole, half); }, origin);
    }
    // Modes below -3 crop nothing and count as done.
    return true;
}
} // namespace

CleanUpSettings CleanUpSettings::FromJob(JobSettings_Class& job)
{
    // Copies the job's values once, so the chain works from one fixed set and never goes back to
    // the job.
    CleanUpSettings s;
    s.IENegate = job.IENegate();
    s.IEMirror = job.IEMirror();
    s.IEResize = job.IEResize();
    s.IECropBorder = job.IECropBorder();
    s.IECropBorderPixels = job.IECropBorderPixels();
    s.IEEraseBorder = job.IEEraseBorder();
    s.IEEraseBorderPixels = job.IEEraseBorderPixels();
    s.DuplexFlipRearPage = job.DuplexFlipRearPage();
    s.IERotateLeft90 = job.IERotateLeft90();
    s.IERotateRight90 = job.IERotateRight90();
    s.IERotate180 = job.IERotate180();
    s.IERotateAuto = job.IERotateAuto();
    s.IERotatePagesAdvanced = job.IERotatePagesAdvanced();
    s.IERotateFirstPageCount = job.IERotateFirstPageCount();
    s.IEDeskew = job.IEDeskew();
    s.IEDeskewType = job.IEDeskewType();
    s.IEDeskewTypeIndex = job.IEDeskewTypeIndex();
    s.IEDespeckle1 = job.IEDespeckle1();
    s.IEDespeckle3 = job.IEDespeckle3();
    s.BlankPageWhitePercent = job.BlankPageWhitePercent();
    s.SeperatorPageWhitePercent = job.SeperatorPageWhitePercent();
    s.UseBatchScanning = job.UseBatchScanning();
    s.UseBlackSeparator = job.UseBlackSeparator();
    s.UseDuplex = job.UseDuplex();
    s.RemoveExtraSeparators = job.RemoveExtraSeparators();
    s.SplitPercentage = job.SplitPercentage();
    s.SplitHorizontal = job.SplitHorizontal();
    return s;
}

bool CleanUpSettings::anyPageStep(bool scan) const
{
    const bool any = IENegate || IEMirror || IEDeskew || IEDespeckle1 || IEDespeckle3 || IERotateLeft90 ||
                     IERotateRight90 || IERotateAuto || IERotate180 || IECropBorder || IEEraseBorder;
    // All three settings are needed, as in CleanPage. CleanPage also wants duplex on a scan, so a
    // true answer here does not promise that a page will change.
    const bool separators = UseBatchScanning && UseBlackSeparator && RemoveExtraSeparators;
    return any || separators || (scan && (IEResize || DuplexFlipRearPage));
}

// Replaces the reader for every later page; setting an empty one switches the reading off again.
void SetRejectShareReader(RejectShareReader reader)
{
    installedReader() = std::move(reader);
}

const RejectShareReader& CurrentRejectShareReader()
{
    return installedReader();
}

// Returns false only for a duplicate separator that is to be dropped; failed steps are logged and
// still end in true. For a dropped page geometry is not written.
bool CleanPage(PixImage& page, int32_t pageNumber, const CleanUpSettings& s, CleanUpState& state,
               ChainKind kind, const QString& module, const QString& procedure, QTransform* geometry,
               const QRect& marked, const QString& marks)
{
    const bool scan = kind == ChainKind::Scan;
    QTransform moved;
    // Read afresh at each call, because crops and quarter turns change the page's size along the
    // way.
    const auto size = [&page] { return QSize(page.width(), page.height()); };
    // A turn made by a step, carried into the page's geometry.
    const auto turned = [&](QSize before, double degrees) {
        // Multiplying on the right puts the new movement after those already gathered, so the
        // order of the steps is the order in the transform.
        if (degrees != 0) moved *= AnnotationGeometry::Rotation(before, size(), degrees);
    };
    // A step that turns the page and tells by how much (0 when it did not).
    const auto turningStep = [&](const char* what, const std::function<bool(double*)>& turn) {
        step(module, procedure, what, [&] {
            const QSize before = size();
            double degrees = 0;
            const bool ok = turn(&degrees);
            // Recorded even when the turn reports failure, since a failed trial turn can leave the
            // page upside down and the marks must follow the page as it really is.
            turned(before, degrees);
            return ok;
        });
    };
    // Comes first, so the separator, blank and black tests below all judge the negated page.
    if (s.IENegate) step(module, procedure, "negate", [&] { return ImageOps::negate(page); });

    // On a scan, duplicates are looked for only in duplex work; an import needs just the three
    // settings.
    const bool separatorTest =
        s.UseBatchScanning && s.UseBlackSeparator && s.RemoveExtraSeparators && (!scan || s.UseDuplex);
    if (separatorTest) {
        bool duplicate = false;
        // A page not known to be a duplicate separator (logged) is kept.
        TrapAndGoOn(module, procedure, [&] {
            duplicate = IsDuplicateSeparatorPage(page, pageNumber, s.SeperatorPageWhitePercent, state);
        });
        if (duplicate) {
            if (scan) {
                ++state.RemovedSeparatorCount;
                // The dropped page was still one side of a sheet. Without this toggle the front
                // and rear sides would change places for all pages that follow.
                if (s.DuplexFlipRearPage) state.DuplexFlipState = !state.DuplexFlipState;
            }
            return false;
        }
    }

    // The geometry is extended only after the mirror succeeded, with the size taken before it.
    if (s.IEMirror)
        step(module, procedure, "mirror", [&] {
            const QSize before = size();
            if (!ImageOps::mirror(page)) return false;
            moved *= AnnotationGeometry::Mirror(before);
            return true;
        });
    // IECropBorderPixels is a mode as well as a width: 0 and the negative values choose the
    // automatic, half-page and margin crops of CropBorder.
    if (s.IECropBorder)
        step(module, procedure, "border crop", [&] {
            QPoint origin;
            // The marks, where the steps before have moved them.
            const QRect markedNow = marked.isEmpty() ? QRect() : moved.mapRect(marked);
            if (!CropBorder(page, s.IECropBorderPixels, s.BlankPageWhitePercent, &origin, markedNow))
                return false;
            moved *= AnnotationGeometry::Crop(origin);
            return true;
        });
    // Runs after the crop, so it whitens the edges of the page that is left and not those already
    // cut away.
    if (s.IEEraseBorder && s.IEEraseBorderPixels >= 1)
        step(module, procedure, "border erase", [&] { return EraseBorder(page, s.IEEraseBorderPixels); });
    if (scan && s.DuplexFlipRearPage) {
        // A page that finds the state false is turned and the next one is not, in steady
        // alternation.
        if (!state.DuplexFlipState)
            turningStep("rear page", [&](double* degrees) {
                if (!ImageOps::rotate(page, 180)) return false;
                *degrees = 180;
                return true;
            });
        // Toggled on every scanned page that is kept, even when the turn failed; otherwise one
        // failure would shift all later pages.
        state.DuplexFlipState = !state.DuplexFlipState;
    }
    turningStep("rotation", [&](double* degrees) { return RotateFixed(page, pageNumber, s, degrees); });
    if (s.IERotateAuto)
        turningStep("orientation", [&](double* degrees) {
            // Words a black-out covers tell no way up: the page is read as it is seen, its
            // marks moved as the steps before moved the page.
            if (!AnnotationBurn::hasOutgoingMarks(marks, Image_Code::OutgoingMarks::BlackOuts))
                return OrientByOCR(page, state, kind, CurrentRejectShareReader(), degrees);
            // Works on copies: the black-outs go into the image that is read, while the page
            // itself only receives the turn.
            QString here = marks, error;
            PixImage seen = page;
            if (!AnnotationGeometry::TransformTagText(here, moved, &error) ||
                !Image_Code::PageAsSeen(seen, {{AnnotationTag::kTiffTag, here}},
                                        Image_Code::OutgoingMarks::BlackOuts, &error)) {
                // Raised instead of reading the bare page; the step's trap logs it and the page
                // keeps its direction.
                throw AppError(
                    0, QString(),
                    QStringLiteral("Page %1 was not read for its way up: %2").arg(pageNumber).arg(error));
            }
            return OrientByOCR(page, state, kind, CurrentRejectShareReader(), degrees, &seen);
        });
    // Comes after the turns, so the skew is measured on the page in its final direction. Deeper
    // pages are passed over without an error.
    if (s.IEDeskew && page.bitsPerPixel() == 1)
        turningStep("deskew", [&](double* degrees) {
            return DeskewPage(page, s.IEDeskewTypeIndex, s.IEDeskewType == QLatin1String("Fax"), degrees);
        });
    if (s.IEDespeckle1 || s.IEDespeckle3)
        step(module, procedure, "despeckle",
             [&] { return DespecklePage(page, s.IEDespeckle1, s.IEDespeckle3); });
    if (geometry) *geometry = moved;
    return true;
}

bool CropBorder(PixImage& page, int32_t mode, int32_t blankPageWhitePercent, QPoint* origin,
                const QRect& marked)
{
    QPoint kept(0, 0);
    const bool ok = cropBorder(page, mode, blankPageWhitePercent, &kept, marked);
    // cropBorder always needs a place for the origin, but the caller may pass none. After a
    // failure the caller sees no shift, even if a first cut had set one.
    if (origin) *origin = ok ? kept : QPoint(0, 0);
    return ok;
}

bool EraseBorder(PixImage& page, int32_t pixels)
{
    if (page.isNull()) return false;
    if (pixels < 1) return true;
    const int w = page.width();
    const int h = page.height();
    const QColor white(Qt::white);
    bool ok = true;
    // The four bands overlap at the corners, which does no harm as all are white. With 10 pixels
    // on a page 600 high the bottom band starts at row 590. The fill stands before "&& ok", so the
    // remaining bands are still filled after one fails.
    for (const QRect& band : {QRect(0, 0, w, pixels), QRect(0, h - pixels, w, pixels), QRect(0, 0, pixels, h),
                              QRect(w - pixels, 0, pixels, h)})
        ok = ImageOps::fill(page, band, white) && ok;
    return ok;
}

bool FixedRotationApplies(int32_t rule, int32_t firstPageCount, int32_t pageNumber)
{
    // With a first-page count of 2, rule 1 turns pages 1 and 2 and rule 2 turns page 3 onwards; an
    // unknown rule turns none.
    switch (rule) {
    case 0:
        return true;
    case 1:
        return pageNumber <= firstPageCount;
    case 2:
        return pageNumber > firstPageCount;
    default:
        return false;
    }
}

bool RotateFixed(PixImage& page, int32_t pageNumber, const CleanUpSettings& s, double* degrees)
{
    if (degrees) *degrees = 0;
    if (!FixedRotationApplies(s.IERotatePagesAdvanced, s.IERotateFirstPageCount, pageNumber)) return true;
    bool ok = true;
    const auto turn = [&](double by) {
        if (!ImageOps::rotate(page, by)) return false;
        // Counted only after the turn succeeded, so the sum always matches what happened to the
        // page.
        if (degrees) *degrees += by;
        return true;
    };
    // Left is a positive angle and right a negative one. When both are set they cancel out and
    // neither is done. The half turn is added on top: left and 180 together report 270.
    if (s.IERotateLeft90 && !s.IERotateRight90) ok = turn(90) && ok;
    if (s.IERotateRight90 && !s.IERotateLeft90) ok = turn(-90) && ok;
    if (s.IERotate180) ok = turn(180) && ok;
    return ok;
}

bool OrientByOCR(PixImage& page, CleanUpState& state, ChainKind kind, const RejectShareReader& reader,
                 double* degrees, const PixImage* seen)
{
    if (degrees) *degrees = 0;
    // An earlier page settled that this capture is upside down, so the page is turned without
    // being read.
    if (state.CaptureOrientation == 180) {
        if (!ImageOps::rotate(page, 180)) return false;
        if (degrees) *degrees = 180;
        return true;
    }
    // Only -1 means undecided; 0 says an earlier page was found upright. A deeper page or a
    // missing reader leaves the state open for a later page.
    if (state.CaptureOrientation != -1 || page.bitsPerPixel() != 1 || !reader) return true;
    const bool scan = kind == ChainKind::Scan;
    // Scans compare whole percentages (half to even), imports the exact shares.
    // What is read: the page, or the page as seen, turned alike.
    PixImage looked = seen ? *seen : PixImage();
    const auto share = [&] {
        const double p = reader(seen ? looked : page);
        return scan ? std::nearbyint(p) : p;
    };
    const auto readsWell = [&](double p) { return scan ? p <= kReadsWellRounded : p < kReadsWellExact; };
    const double upright = share();
    if (readsWell(upright)) {
        // From now on the pages that share this state are not read again.
        state.CaptureOrientation = 0;
        return true;
    }
    if (!ImageOps::rotate(page, 180)) return false;
    // The page and its seen copy must stay turned alike. If the copy cannot be turned, the page is
    // turned back, and the 180 is reported only when that fails too.
    if (seen && !ImageOps::rotate(looked, 180)) {
        if (ImageOps::rotate(page, 180)) return false;
        if (degrees) *degrees = 180;
        return false;
    }
    const double turned = share();
    // The page is upside down from its trial turn at this point, so that verdict keeps it as it is
    // and the other two turn it back.
    switch (JudgeTrialTurn(upright, turned, readsWell(turned))) {
    case TurnVerdict::UpsideDown:
        state.CaptureOrientation = 180;
        if (degrees) *degrees = 180;
        return true;
    case TurnVerdict::Upright:
        state.CaptureOrientation = 0;
        break;
    // The state stays at -1, so the next page is tried again.
    case TurnVerdict::Undecided:
        break;
    }
    // Back upright; a page that could not be turned back stays upside down.
    if (ImageOps::rotate(page, 180)) return true;
    if (degrees) *degrees = 180;
    return false;
}

TurnVerdict JudgeTrialTurn(double uprightShare, double turnedShare, bool turnedReadsWell)
{
    // Shares are rejects, so lower is better: 40 upright against 12 turned means upside down, 12
    // against 40 means upright, and equal shares decide nothing.
    if (turnedReadsWell || turnedShare < uprightShare) return TurnVerdict::UpsideDown;
    if (turnedShare > uprightShare) return TurnVerdict::Upright;
    return TurnVerdict::Undecided;
}

bool DeskewPage(PixImage& page, int32_t typeIndex, bool turnFirst, double* angle)
{
    if (angle) *angle = 0;
    // A null page is a failure, while a deeper page is left alone and counts as done.
    if (page.isNull() || page.bitsPerPixel() != 1) return !page.isNull();
    const qint64 total = area(page);
    // A page almost without content, or almost all black, gives no lines to measure a skew by.
    if (total <= 0 || IsBlankByWhiteRatio(whitePixels(page), total)) return true;
    (void)typeIndex; // every deskew type straightens the page in place on its canvas
    // The quarter turn is undone after the deskew, so the two cancel and angle tells only the
    // deskew's own turn.
    if (turnFirst && !ImageOps::rotate(page, -90)) return false;
    // The result is kept and not returned at once, because the page must be turned back even when
    // the deskew failed.
    const bool ok = ImageOps::deskew(page, ImageOps::NormalPage, angle);
    if (turnFirst && !ImageOps::rotate(page, 90)) return false;
    return ok;
}

bool DespecklePage(PixImage& page, bool oneByOne, bool threeByThree)
{
    if (page.isNull()) return false;
    if (page.bitsPerPixel() != 1) return true;
    bool ok = true;
    // Both sizes may run on the same page, the fine one first; a failure of the first does not
    // keep the second from running.
    if (oneByOne) ok = ImageOps::despeckle(page, kDespeckleFine) && ok;
    if (threeByThree) ok = ImageOps::despeckle(page, kDespeckleCoarse) && ok;
    return ok;
}

bool IsDuplicateSeparatorPage(const PixImage& page, int32_t pageNumber, int32_t seperatorPageWhitePercent,
                              CleanUpState& state)
{
    const qint64 total = area(page);
    if (page.isNull() || total <= 0) return false;
    const double white = double(whitePixels(bilevel(page))) / double(total) * 100.0;
    // The setting is in hundredths of a percent: 2000 stands for 20, so a page with 20 percent
    // white or less is dark.
    const bool dark = seperatorPageWhitePercent / 100.0 >= white;
    if (!dark) {
        // A light page ends the run, so the next dark page is again a first separator and is kept.
        state.PreviousPageWasSeparator = false;
        return false;
    }
    // The first dark page of a run is kept and the others are duplicates: with pages 5, 6 and 7
    // dark after a light page 4, page 5 stays. Page 1 is the exception, as a separator there has
    // nothing before it to separate.
    const bool result = pageNumber == 1 || state.PreviousPageWasSeparator;
    state.PreviousPageWasSeparator = true;
    return result;
}

std::pair<PixImage, PixImage> SplitImage(const PixImage& page, int32_t percentage, bool horizontal,
                                         bool reverseOrder)
{
    // Nothing to split: the whole page comes back first and the second part is null, whatever
    // reverseOrder says.
    if (page.isNull() || percentage <= 0) return {page, PixImage()};
    const int w = page.width();
    const int h = page.height();
    // The percentage is measured from the top or the left: 30 on a height of 3300 puts the line at
    // 990 and gives parts of 990 and 2310 rows.
    const int line = static_cast<int>(std::lround(percentage / 100.0 * (horizontal ? h : w)));
    PixImage a = page;
    PixImage b = page;
    const bool okA = ImageOps::crop(a, horizontal ? QRect(0, 0, w, line) : QRect(0, 0, line, h));
    const bool okB =
        ImageOps::crop(b, horizontal ? QRect(0, line, w, h - line) : QRect(line, 0, w - line, h));
    // A part that could not be cut out comes back null, since its copy may still hold the whole
    // page.
    if (!okA) a = PixImage();
    if (!okB) b = PixImage();
    return reverseOrder ? std::pair{b, a} : std::pair{a, b};
}

double WhitePercent(const PixImage& page)
{
    const qint64 total = area(page);
    // A null or empty page reports 0, the same as a page without any white.
    if (page.isNull() || total <= 0) return 0;
    return double(whitePixels(bilevel(page))) / double(total) * 100.0;
}

bool IsBlankPage(const PixImage& page, int32_t blankPageWhitePercent)
{
    if (page.isNull() || area(page) <= 0) return false;
    // The setting is in hundredths of a percent here too: 9950 asks for more than 99.5 percent
    // white, and exactly 99.5 is not blank.
    return WhitePercent(page) > blankPageWhitePercent / 100.0;
}

bool IsBlankByWhiteRatio(qint64 white, qint64 total)
{
    if (total <= 0) return false;
    const double ratio = double(white) / double(total);
    // Unlike IsBlankPage this uses fixed limits, both inclusive, and takes in black pages: of 1000
    // pixels, 990 or more white or 20 or fewer give true.
    return ratio >= kAlmostAllWhite || ratio <= kAlmostAllBlack;
}

} // namespace CleanUp_Code
