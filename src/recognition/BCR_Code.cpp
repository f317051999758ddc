// Barcode type names, texts, areas, page preparation and zone reading.
#include "recognition/BCR_Code.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/system/DecodeWorker.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Field_Class.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cmath>

namespace BCR_Code {

namespace {
const QString kBCRCodeModule = QStringLiteral("BCR_Code");

// Whole numbers from real ones: halves to the even number.
int roundEven(double v)
{
    // Follows the current rounding mode, which is to nearest even unless changed: 2.5 gives 2 and
    // 3.5 gives 4.
    return int(std::nearbyint(v));
}

// Does nothing on another thread or without an application object. On the application's thread,
// queued handlers run inside this call and so in the middle of DoBCR.
void letEventsRun()
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents();
}

// The text passes a kind's length and starts-with filter.
[[nodiscard]] bool passesFilter(const QString& text, const QString& startsWith, int32_t minimumLength,
                                int32_t maximumLength)
{
    // An empty start matches every text, and a maximum of 0 or less means no upper limit. With
    // "AB", 4 and 8, "ab123" passes and "AB1" is too short.
    return text.size() >= minimumLength && text.startsWith(startsWith, Qt::CaseInsensitive) &&
           !(maximumLength > 0 && text.size() > maximumLength);
}

// ReadBarcodeNumber as a whole number, or 0 when it is none.
int wholeNumber(const QString& text)
{
    // DoBCR takes 0 as no particular barcode wanted; " 12 " gives 12 and "2a" gives 0.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}
} // namespace

// The name must match a row exactly, case included. An unlisted name gives 0 just as "UNKNOWN"
// does, so a caller cannot tell the two apart. Both Code 39 names share one mask, and
// CleanBarcodeText relies on that to treat them alike.
int32_t BarcodeTypeCode(const QString& typeName)
{
    static const struct
    {
        const char* name;
        int32_t mask;
    } table[] = {
        {"UNKNOWN", 0},
        {"INDUSTRY 2 OF 5", Barcode::Industry2of5},
        {"INTLEAVED 2 OF 5", Barcode::Interleaved2of5},
        {"IATA 2 OF 5", Barcode::Iata2of5},
        {"DATALOGIC 2 OF 5", Barcode::Datalogic2of5},
        {"INVERT 2 OF 5", Barcode::Invert2of5},
        {"BCD MATRIX", Barcode::BcdMatrix},
        {"MATRIX 2 OF 5", Barcode::Matrix2of5},
        {"CODE 32", Barcode::Code32},
        {"CODE 39", Barcode::Code39},
        {"CODE 39 EXTENDED", Barcode::Code39},
        {"CODABAR 2", Barcode::Codabar},
        {"CODE 93", Barcode::Code93},
        {"CODE 128", Barcode::Code128},
        {"EAN 13", Barcode::Ean13},
        {"EAN 8", Barcode::Ean8},
        {"UPCA", Barcode::UpcA},
        {"UPCE", Barcode::UpcE},
        {"ADD 5", Barcode::Add5},
        {"ADD 2", Barcode::Add2},
        {"UCC128/EAN128", Barcode::Ucc128},
        {"PATCH CODE", Barcode::PatchCode},
        {"POSTNET", Barcode::Postnet},
    };
    for (const auto& row : table)
        if (typeName == QLatin1String(row.name)) return row.mask;
    return 0;
}

// First puts "$" for whatever lies outside printable ASCII, then, for Code 39 only, resolves each
// "+" by dropping it and lowering the letter after it: "AB+C+D1" becomes "ABcd1". DoBCR passes the
// type set for the zone, not the type detected.
QString CleanBarcodeText(const QString& text, const QString& typeName)
{
    QString clean = text;
    for (QChar& c : clean)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) c = u'$';
    if (BarcodeTypeCode(typeName) != Barcode::Code39) return clean;
    const QStringList parts = clean.split(u'+');
    // split() returns at least one part, so front() exists even for an empty text. It is what
    // stands before the first "+" and keeps its case.
    QString joined = parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        joined += part.isEmpty() ? part : part.left(1).toLower() + part.mid(1);
    }
    return joined;
}

// Columns count from 1 and both ends are included: "ABCDEF" with 2 and 4 gives "BCD". An end of
// start - 1 is accepted and gives an empty text, and columns beyond the text are left out. Any
// other mask raises, which DoBCR catches and reports.
QString MaskValue(const QString& value, int32_t start, int32_t end)
{
    if (start < 1 || end < start - 1)
        Err::raise(Err::InvalidProcedureCall, kBCRCodeModule,
                   QStringLiteral("The column mask %1 to %2 is not valid: columns start at 1 and end at "
                                  "or after the start")
                       .arg(start)
                       .arg(end));
    return value.mid(start - 1, end - start + 1);
}

// Gives "EAN 128" the name listed in BarcodeTypeCode, where a lookup of "EAN 128" itself would
// return 0.
QString StoredTypeName(const QString& controlTypeName)
{
    return controlTypeName == QLatin1String("EAN 128") ? QStringLiteral("UCC128/EAN128") : controlTypeName;
}

// Allows 19 degrees of play around 90, 180 and 270: 95 gives 270 and 265 gives 90. A slanted angle
// such as 45 does not settle the matter, so the current rotation is kept. Nearly upright angles
// such as 10 or 345 give 0.
double RotationFromAngle(double angle, double current)
{
    if (angle >= 71 && angle <= 109) return 270;
    if (angle >= 161 && angle <= 199) return 180;
    if (angle >= 251 && angle <= 289) return 90;
    if ((angle >= 20 && angle <= 70) || (angle >= 110 && angle <= 160) || (angle >= 200 && angle <= 250) ||
        (angle >= 290 && angle <= 340))
        return current;
    return 0;
}

// In the routing modes DoBCR returns this where no barcode was read, so the value is not empty
// there.
QString UnreadBarcodeName()
{
    return QStringLiteral("u_b_v_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString UnreadPagesMessage(const QList<BarcodeGlobals::UnreadPage>& pages)
{
    if (pages.isEmpty()) return QString();
    QStringList numbers, reasons;
    for (const BarcodeGlobals::UnreadPage& p : pages) {
        numbers << QString::number(p.page);
        // The reason goes in last, so a "%1" inside it is left as it stands.
        reasons << QStringLiteral("Page %1: %2").arg(p.page).arg(p.reason);
    }
    const bool one = pages.size() == 1;
    return (one ? QStringLiteral("The barcodes of page %1 could not be read:")
                : QStringLiteral("The barcodes of pages %1 could not be read:"))
               .arg(numbers.join(QStringLiteral(", "))) +
           QStringLiteral("\r\n\r\n") + reasons.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") +
           (one ? QStringLiteral("It was taken as a page without a barcode, so if it is a separator sheet "
                                 "no document starts there. Please check it before the documents are output.")
                : QStringLiteral("They were taken as pages without a barcode, so a separator sheet among "
                                 "them starts no document. Please check them before the documents are "
                                 "output."));
}

// The order is top right, top left, bottom right, bottom left. Each area spans about half of the
// shorter side and a quarter of the longer one; a square page takes the second branch. For 1000 by
// 2000, x is 499 and q is 500, so the top left area covers columns 0 to 499 and rows 0 to 499, and
// the bottom ones start at row 1499.
std::array<QRect, 4> GetCornerAreas(int w, int h)
{
    // With two points QRect counts the right and bottom edges as inside, hence w - 1 and h - 1 for
    // the page's edges.
    auto r = [](int l, int t, int right, int b) { return QRect(QPoint(l, t), QPoint(right, b)); };
    if (w < h) {
        const int x = roundEven(w / 2.0 - 1), q = roundEven(h / 4.0);
        return {r(x, 0, w - 1, q - 1), r(0, 0, x, q - 1), r(x, 3 * q - 1, w - 1, h - 1),
                r(0, 3 * q - 1, x, h - 1)};
    }
    const int q = roundEven(w / 4.0), y = roundEven(h / 2.0 - 1);
    return {r(3 * q - 1, 0, w - 1, y), r(0, 0, q - 1, y), r(3 * q - 1, y, w - 1, h - 1),
            r(0, y, q - 1, h - 1)};
}

// A location that is not listed gives an empty list, so callers must be ready for no area at all.
QList<QRect> LocationAreas(const QString& location, int w, int h)
{
    const int third = roundEven(h / 3.0);
    if (location == QLatin1String("A")) return {QRect(0, 0, w, h)};
    if (location == QLatin1String("T")) return {QRect(0, 0, w, third)};
    if (location == QLatin1String("M")) return {QRect(0, third, w, third)};
    // Rounded from two thirds directly so that the area ends with the page: for h = 101 it starts
    // at 67 and 67 + 34 = 101, whereas twice the rounded third, 68, would run past the edge.
    if (location == QLatin1String("B")) return {QRect(0, roundEven(h / 3.0 * 2), w, third)};
    if (location == QLatin1String("C")) {
        const std::array<QRect, 4> corners = GetCornerAreas(w, h);
        return QList<QRect>(corners.begin(), corners.end());
    }
    return {};
}

// True only when a barcode was found and no error was reported. The results stay in the control,
// where the caller picks them up. Lost readers are logged as warnings and do not change the
// outcome.
bool AnalyseBarcode(BarcodeReader& control, int left, int top, int width, int height,
                    const QString& preProcessAction)
{
    // The control has no pre-processing actions of its own; every caller passes none.
    Q_UNUSED(preProcessAction);
    const bool found = control.read(left, top, width, height);
    if (!control.lastError().isEmpty())
        Debug_Code::LogError(kBCRCodeModule, QStringLiteral("AnalyseBarcode"), control.lastError());
    for (const QString& lost : control.lostReaders())
        Debug_Code::LogMessage(QStringLiteral("BCR_Code.AnalyseBarcode: ") + lost, Debug_Code::Warning);
    return found && control.lastError().isEmpty();
}

// Each axis is handled alone and never enlarged: 300 dpi gives 1 and 600 dpi about 0.667. A
// resolution of 0 gives 1 instead of a division by zero.
ScaleFactors DownScaleFactors(double xResolution, double yResolution)
{
    return {400.0 / std::max(400.0, xResolution), 400.0 / std::max(400.0, yResolution)};
}

// Keeps the page's physical size: 6000 pixels at 600 dpi become 4000 at 400 dpi, 10 inches either
// way.
bool DownScale(PixImage& page, const ScaleFactors& factors)
{
    // An exact comparison works, because up to 400 dpi the factor is 400.0 / 400.0, which is
    // exactly 1.
    if (factors.x == 1 && factors.y == 1) return true;
    const double xRes = page.xResolution(), yRes = page.yResolution();
    // At least one pixel, as a very narrow page could otherwise round to 0.
    const int width = std::max(1, roundEven(page.width() * factors.x));
    const int height = std::max(1, roundEven(page.height() * factors.y));
    if (!ImageOps::resize(page, width, height)) return false;
    page.setResolution(xRes * factors.x, yRes * factors.y);
    return true;
}

// A page that already has 1 bit per pixel is left alone and counts as done; false means a
// conversion was tried and failed.
bool ReduceTo1Bit(PixImage& page)
{
    return page.bitsPerPixel() < 2 || ImageOps::convertTo1Bit(page, 0);
}

// Copies the settings once, so prepareZone and DoBCR work from this structure and do not go back
// to the field object.
ZoneBarcodeSettings ZoneBarcodeSettings::fromField(ZDX_Field_Class& field)
{
    ZoneBarcodeSettings s;
    s.ZoneBarcodeType = field.ZoneBarcodeType();
    s.ReadBarcodeNumber = field.ReadBarcodeNumber();
    s.BarcodeStartsWith = field.BarcodeStartsWith();
    s.BarcodeMinimumLength = field.BarcodeMinimumLength();
    s.BarcodeMaximumLength = field.BarcodeMaximumLength();
    s.UseBarcodeMask = field.UseBarcodeMask();
    s.MaskStartColumn = field.MaskStartColumn();
    s.MaskEndColumn = field.MaskEndColumn();
    s.RotateAutoBCR = field.RotateAutoBCR();
    s.EnableZoneDespeckle = field.EnableZoneDespeckle();
    s.ZoneDespecklePixels = field.ZoneDespecklePixels();
    s.EnableZoneDeskew = field.EnableZoneDeskew();
    s.EnableZoneNegation = field.EnableZoneNegation();
    s.EnableZoneEnhancementThicker = field.EnableZoneEnhancementThicker();
    s.EnableZoneEnhancementThinner = field.EnableZoneEnhancementThinner();
    return s;
}

namespace {
// The control can be set up: it reads in this process, or its helper is there.
[[nodiscard]] bool controlAvailable(const BarcodeReader::Options& options)
{
    // DoBCR asks this twice: before reading, and in its error handler to choose between the two
    // messages.
    return options.inProcess || !options.program.isEmpty() || !DecodeWorker::helperProgram().isEmpty();
}

const QString kNoBarcodeSupport = QStringLiteral(
    "Your current install version does not support barcode functionality, please install the latest "
    "version from the latest Installation Media and retest.");
const QString kFatal = QStringLiteral("Fatal error detected during barcode processing - ");

QString errorText(const std::exception& e)
{
    if (const auto* app = dynamic_cast<const AppError*>(&e)) return app->description();
    return QString::fromLocal8Bit(e.what());
}

// The zone of the page as read: loaded, at most 400 dpi, cut out, 1 bit, cleaned.
struct PreparedZone
{
    PixImage image;
    // Kept with the image so that DoBCR can turn a position found in it back into one on the
    // unscaled page.
    ScaleFactors scale;
    QPoint origin; // the zone's top-left on the scaled page
};

// Scaling comes first, and the zone is then converted with the same factors; cutting out before
// the cleaning steps limits these to the zone. Every failure raises, so a returned zone has been
// through all the steps asked for.
PreparedZone prepareZone(const ZoneRead& in)
{
    PreparedZone z;
    QString error;
    if (!ImageFiles::readPage(in.pageFile, in.pageNumber, &z.image, nullptr, &error))
        Err::raise(
            Err::FileNotFound, kBCRCodeModule,
            QStringLiteral("page %1 of %2 could not be read: %3").arg(in.pageNumber).arg(in.pageFile, error));
    z.scale = DownScaleFactors(z.image.xResolution(), z.image.yResolution());
    if (!DownScale(z.image, z.scale))
        Err::raise(Err::OutOfMemory, kBCRCodeModule, QStringLiteral("the page could not be scaled down to 400 dpi"));
    if (!in.zone.isNull()) {
        // Right and bottom are the last pixels inside. At 600 dpi a zone from 300 to 899 becomes
        // 200 to 599.
        const QRect scaled(
            QPoint(roundEven(in.zone.left() * z.scale.x), roundEven(in.zone.top() * z.scale.y)),
            QPoint(roundEven(in.zone.right() * z.scale.x), roundEven(in.zone.bottom() * z.scale.y)));
        // A zone reaching over the edge is cut to the page, and origin is taken from the cut area,
        // where the cropped image begins: a left edge of -30 leaves an origin of 0.
        const QRect onPage = scaled.intersected(QRect(0, 0, z.image.width(), z.image.height()));
        if (onPage.isEmpty() || !ImageOps::crop(z.image, onPage))
            Err::raise(Err::InvalidProcedureCall, kBCRCodeModule, QStringLiteral("the zone lies outside the page"));
        z.origin = onPage.topLeft();
    }
    // A step that fails leaves no zone to read, never a zone read as holding no barcode.
    const auto prepared = [&](bool done, const char* step) {
        if (!done)
            Err::raise(Err::OutOfMemory, kBCRCodeModule,
                       QStringLiteral("the zone of page %1 of %2 could not be %3")
                           .arg(in.pageNumber)
                           .arg(in.pageFile, QLatin1StringView(step)));
    };
    prepared(ReduceTo1Bit(z.image), "reduced to black and white");
    const ZoneBarcodeSettings& f = in.field;
    // The pixel count is forced into 1 to 32, so a setting of 0 still despeckles, with 1.
    if (f.EnableZoneDespeckle)
        prepared(ImageOps::despeckle(z.image, std::clamp(f.ZoneDespecklePixels, 1, 32)), "despeckled");
    if (f.EnableZoneDeskew) prepared(ImageOps::deskew(z.image, ImageOps::NormalPage), "deskewed");
    if (f.EnableZoneNegation) prepared(ImageOps::negate(z.image), "negated");
    if (f.EnableZoneEnhancementThicker) prepared(ImageOps::thicken(z.image), "thickened");
    if (f.EnableZoneEnhancementThinner) prepared(ImageOps::thin(z.image), "thinned");
    return z;
}
} // namespace

// Returns the value after filter and mask and leaves the details in the shared Barcodes() object:
// full value, type, position and, if the field asks for it, rotation. A std::exception raised
// while reading is caught here, shown to the user and answered as an unread zone.
QString DoBCR(const ZoneRead& in, bool* validationError)
{
    BarcodeGlobals& g = Barcodes();
    g.FoundBarcodeValue.clear();
    const bool routing = in.mode == 2 || in.mode == 3;
    // A zone that could not be read is no zone without a barcode: routing sends the document
    // where unread ones go, the index panel marks the field for the operator.
    const auto unread = [&] {
        if (in.mode == 0 && validationError) *validationError = true;
        g.FoundBarcodeMaskValue = routing ? UnreadBarcodeName() : QString();
        return g.FoundBarcodeMaskValue;
    };
    QString pageError;
    // Stands ahead of the try block, so a file without readable pages is logged without the
    // message box that later failures bring up.
    if (ImageFiles::pageCount(in.pageFile, &pageError) < 1) {
        Debug_Code::LogError(kBCRCodeModule, QStringLiteral("DoBCR"), pageError);
        return unread();
    }
    letEventsRun();
    g.LastBarcodeType.clear();
    g.BarcodeX = 0;
    g.BarcodeY = 0;
    try {
        // Lands in the handler below, which asks controlAvailable again and then shows the message
        // about barcode support instead of the fatal one.
        if (!controlAvailable(in.options))
            Err::raise(Err::FileNotFound, kBCRCodeModule, QStringLiteral("the barcode reader is not installed"));
        const PreparedZone zone = prepareZone(in);
        const ZoneBarcodeSettings& f = in.field;
        BarcodeReader control;
        control.setOptions(in.options);
        control.setImage(zone.image);
        control.setSymbologyMask(BarcodeTypeCode(f.ZoneBarcodeType));

        QString value;
        // Points into the control's results, so it is valid only while control lives. It ends at
        // the last barcode looked at, even if that one failed the filter.
        const Barcode::Result* visited = nullptr;
        if (AnalyseBarcode(control, 0, 0, 0, 0)) {
            const int wanted = wholeNumber(f.ReadBarcodeNumber);
            for (int i = 0; i < control.count(); ++i) {
                visited = &control.results()[size_t(i)];
                const QString text = CleanBarcodeText(visited->text, f.ZoneBarcodeType);
                Debug_Code::LogMessage(QStringLiteral("Barcode Value: ") + text, Debug_Code::Info);
                if (!passesFilter(text, f.BarcodeStartsWith, f.BarcodeMinimumLength,
                                  f.BarcodeMaximumLength)) {
                    // Keeps value and visited in step: a value that is not empty belongs to the
                    // barcode visited points to, from which type and angle are taken below.
                    value.clear();
                    continue;
                }
                value = text;
                // The wanted number counts all barcodes found, filtered out or not. With three
                // found and 2 wanted the loop stops at i = 1 if that one passes; with 0 wanted it
                // runs through and the last barcode decides.
                if (wanted >= 1 && i == wanted - 1) break;
            }
        }
        if (visited) {
            // Undoes the cutting out and the scaling: with a factor of 2/3, an origin of 200 and a
            // barcode at 40, the result is 240 / (2/3) = 360.
            g.BarcodeX = roundEven((zone.origin.x() + visited->x()) / zone.scale.x);
            g.BarcodeY = roundEven((zone.origin.y() + visited->y()) / zone.scale.y);
        }
        // visited cannot be null in this branch, since value is filled only inside the loop.
        if (!value.isEmpty()) {
            g.FoundBarcodeValue = value;
            g.FoundBarcodeMaskValue =
                f.UseBarcodeMask ? MaskValue(value, f.MaskStartColumn, f.MaskEndColumn) : value;
            g.LastBarcodeType = routing ? StoredTypeName(visited->typeName) : visited->typeName;
            if (f.RotateAutoBCR) g.BarcodeRotation = RotationFromAngle(visited->angle, g.BarcodeRotation);
        } else {
            if (UserSettings_Class* user = UserSettingsIfLoaded()) user->setBarcodeText(QString());
            if (routing) {
                g.BarcodeRotation = 0;
                g.FoundBarcodeMaskValue = UnreadBarcodeName();
            } else {
                g.FoundBarcodeMaskValue.clear();
            }
            g.LastBarcodeType.clear();
        }
        // A barcode refused by the filter is a validation error too, as value is then empty. Other
        // modes leave the flag untouched.
        if (in.mode == 0 && validationError) *validationError = value.isEmpty();
        return g.FoundBarcodeMaskValue;
    } catch (const std::exception& e) {
        const bool setUp = controlAvailable(in.options);
        Err::trap(e);
        Debug_Code::LogError(kBCRCodeModule, QStringLiteral("DoBCR"));
        MsgBox(setUp ? kFatal + errorText(e) : kNoBarcodeSupport, MsgBoxStyle::Critical,
               QStringLiteral("Velmora"));
        return unread();
    }
}

} // namespace BCR_Code
