// Recognition of one routed document: preparation, the page clean-up chain, recognition by
// routing type, the hand-over to RouteDocument and the clean-up of its files.
#include "routing/engine/RoutingRecognition.h"

#include "capture/CleanUp_Code.h"
#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Image_Code_TiffPages.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "output/DocumentHandover.h"
#include "output/OutputPaths.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"
#include "platform/system/FileSystem.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeGlobals.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutedOutputs.h"
#include "routing/engine/RoutingGlobals.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace Routing_Code {

namespace {

const QString kRoutingModule = QStringLiteral("Routing_Code");
const QString kProcessImage = QStringLiteral("ProcessImage");

RouteMonitorHost* recognitionMonitor()
{
    return RoutingState().Monitor;
}

// The automatic border crop's blank share (hundredths of a percent) for the white margins.
constexpr int32_t kRoutingBlankPageWhitePercent = 9990;

// A clean-up step that failed leaves the page as it was: logged, and the page goes on as it
// is, as in the capture's clean-up chain.
void cleanStep(bool done, const char* what)
{
    if (!done)
        Debug_Code::LogError(kRoutingModule, kProcessImage,
                             QStringLiteral("Routing: the %1 step failed; the page goes on as it was")
                                 .arg(QLatin1String(what)));
}

// Cleans the page in the control by the route's settings, in the order routing runs them.
// The control keeps the page as it is routed. A page that is not bitonal is reduced to one
// bit for the internal engine in *reading, the page recognition reads; *reading stays
// empty when recognition reads the routed page. True when a step other than that
// reduction changed the page (or was asked to work on it).
[[nodiscard]] bool cleanPage(ImageControl& control, Route_Class& route, PixImage* reading)
{
    bool changed = false;
    *reading = PixImage();
    Image_Code::NormaliseResolution(control);
    PixImage page = control.copyImage();
    const bool bitonal = page.bitsPerPixel() == 1;
    // How the steps moved the page's pixels, for the annotations it carries.
    QTransform moved;
    const auto size = [&page] { return QSize(page.width(), page.height()); };
    if (route.DarkenImage()) changed |= ImageOps::thicken(page);
    if (route.CropBorder() && route.CropBorderPixels() >= 0) {
        QPoint origin;
        // The marks the page carries are content the operator saw: the crop keeps them.
        const QRect marked = AnnotationGeometry::MarkedArea(control);
        if (CleanUp_Code::CropBorder(page, route.CropBorderPixels(), kRoutingBlankPageWhitePercent, &origin,
                                     marked)) {
            changed = true;
            moved *= AnnotationGeometry::Crop(origin);
        }
    }
    if (route.Deskew()) {
        double angle = 0;
        const QSize before = size();
        // The skew is measured on the text lines as they lie, so a bitonal page is not
        // turned on its side first.
        if (bitonal)
            cleanStep(CleanUp_Code::DeskewPage(page, ImageOps::NormalPage, false, &angle), "deskew");
        else
            cleanStep(ImageOps::deskew(page, ImageOps::NormalPage, &angle), "deskew");
        changed |= angle != 0;
        if (angle != 0) moved *= AnnotationGeometry::Rotation(before, size(), angle);
    }
    if (bitonal && (route.Despeckle1() || route.Despeckle3()))
        changed |= CleanUp_Code::DespecklePage(page, route.Despeckle1(), route.Despeckle3());
    if (!bitonal && route.OCREngine() == 0) {
        // The internal engine reads bitonal pages: dark greys become black first.
        PixImage reduced = page;
        // Without the darkening the greys are read as they are.
        cleanStep(ImageOps::colourRange(reduced, QColor(1, 1, 1), QColor(175, 175, 175), QColor(0, 0, 0)),
                  "darkening");
        if (ImageOps::convertTo1Bit(reduced, 0)) *reading = std::move(reduced);
    }
    // The output resolution.
    const double x = page.xResolution(), y = page.yResolution();
    const int32_t w = page.width(), h = page.height();
    const int32_t densityH = route.OutputDensityH(), densityV = route.OutputDensityV();
    const bool newH = densityH != 0 && densityH != x && x > 0;
    const bool newV = densityV != 0 && densityV != y && y > 0;
    if (newH || newV) {
        const int32_t width = newH ? Common_Functions::RoundHalfEven(densityH * w / x) : w;
        const int32_t height = newV ? Common_Functions::RoundHalfEven(densityV * h / y) : h;
        const QSize before = size();
        for (PixImage* image : {&page, reading}) {
            if (image->isNull()) continue;
            if (!ImageOps::resize(*image, width, height))
                throw AppError(0, QString(),
                               QStringLiteral("the page could not be brought to the output resolution"));
            image->setResolution(newH ? densityH : x, newV ? densityV : y);
        }
        moved *= AnnotationGeometry::Scaling(before, size());
        changed = true;
    }
    control.assignImage(page);
    // The page's annotations go where its pixels went: a black-out keeps covering its words.
    QString error;
    if (!moved.isIdentity() && !AnnotationGeometry::TransformPageTag(control, moved, &error))
        throw AppError(0, QString(), QStringLiteral("the page's annotations could not be moved with it: ") + error);
    if (page.bitsPerPixel() == 1)
        control.setTiffCompression(ImageControl::kTiffBilevel);
    else
        Image_Code::SetTiffSaveCompression(control, false, true);
    return changed;
}

// Saves the page in the control as page p of file.
void savePage(ImageControl& control, const QString& file, int32_t p)
{
    control.setSaveFileName(file);
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setAppendOnSave(p > 1);
    if (!control.save()) throw AppError(0, QString(), control.lastError());
}

// Every page of the document cleaned into C1, the pages recognition reads. P is replaced by
// the cleaned pages when a step changed one. OCR routing routes the pages it read, reduced
// to one bit; the other routing types route the pages in the depth they came in, and the
// reduced pages serve only their recognition (the routed pages are then gathered in C2
// until they replace P).
// Raises when a page cannot be cleaned, saved or put back.
void cleanDocument(const QString& document, const QString& c1, const QString& c2, Route_Class& route,
                   int32_t pageCount)
{
    const bool routesWhatItReads = route.RoutingType() == 1;
    ImageControl control;
    ImageControl reader;
    bool changed = false;
    bool apart = false; // C2 holds the routed pages, C1 differs from them
    for (int32_t p = 1; p <= pageCount; ++p) {
        if (!control.load(document, p)) throw AppError(0, QString(), control.lastError());
        PixImage reading;
        changed |= cleanPage(control, route, &reading);
        if (reading.isNull()) {
            savePage(control, c1, p);
            if (apart) savePage(control, c2, p);
            continue;
        }
        if (routesWhatItReads) {
            changed = true;
            control.assignImage(reading);
            control.setTiffCompression(ImageControl::kTiffBilevel);
            savePage(control, c1, p);
            continue;
        }
        if (!apart) {
            // The pages so far are the same in both.
            Common_Functions::DeleteFileIfExists(c2);
            if (p > 1 && !Common_Functions::CopyFileOver(c1, c2))
                throw AppError(0, QString(),
                               QStringLiteral("the cleaned pages could not be copied to ") + c2);
            apart = true;
        }
        savePage(control, c2, p);
        reader.assignImage(reading);
        reader.setTiffCompression(ImageControl::kTiffBilevel);
        savePage(reader, c1, p);
    }
    // The cleaned pages are what is routed; a document no step changed keeps its pages as
    // they were picked up.
    const QString routed = apart ? c2 : c1;
    if (changed && !Common_Functions::CopyFileOver(routed, document))
        throw AppError(0, QString(), QStringLiteral("the cleaned pages could not replace ") + document);
    if (apart) Common_Functions::DeleteFileIfExists(c2);
}

// The barcode search settings of the route's document barcode.
BCR_Code::SeparationSettings routeBarcodeSettings(Route_Class& route)
{
    BCR_Code::SeparationSettings s;
    s.doc1.type = route.BarcodeType();
    s.doc1.location = route.BarcodeLocation();
    s.doc1.startsWith = route.BarcodeStartsWith();
    s.doc1.minimumLength = route.BarcodeMinimumLength();
    s.doc1.maximumLength = route.BarcodeMaximumLength();
    s.doc1.useMask1 = route.UseBarcodeMask();
    s.doc1.mask1Start = route.BarcodeMaskStartingColumn();
    s.doc1.mask1End = route.BarcodeMaskEndingColumn();
    s.doc1.useMask2 = false;
    s.doc1.fixedPageCount = 0;
    s.rotate = route.RotateAutoBCR();
    s.reset = true;
    return s;
}

double rejectRate()
{
    const RecognitionGlobals& r = Recognition();
    return r.OCRCharCount == 0 ? 0 : double(r.OCRRejectCount) / double(r.OCRCharCount) * 100.0;
}

// Hands read() the pages of the file as the operator sees them: a copy with the black-outs
// burnt in when a page carries one (gone once read), else the file itself. Recognition reads
// no word, zone or barcode a black-out covers, so none reaches the routing text, the rule it
// chooses, an output's name or the OCR text kept with a backup.
template <typename Read> auto readAsSeen(const QString& file, Read read)
{
    Image_Code::TiffAsSeen seen(file);
    QString why;
    if (!seen.make(&why))
        throw AppError(0, QString(), QStringLiteral("the pages could not be read as they are seen: ") + why);
    return read(seen.path());
}

// OCR routing with the internal engine: the text of page 1 of C1; a document that reads
// badly is tried upside down when the route turns documents.
void recogniseByInternalOCR(const QString& document, const QString& c1, Route_Class& route)
{
    RecognitionGlobals& r = Recognition();
    readAsSeen(c1, [](const QString& pages) { return OCR_Code::OCR_PageRouting(pages, 1); });
    if (r.OCRCharCount == 0) {
        r.OCRText.clear();
        return;
    }
    if (rejectRate() < 5 || !route.RotateImage()) return;
    // The one trial-turn rule of recognition decides: the whole document is turned when
    // its turned first page reads strictly better, and the text is that of the turned page.
    const QString upright = r.OCRText;
    const int32_t chars = r.OCRCharCount, rejects = r.OCRRejectCount;
    if (readAsSeen(document, [](const QString& pages) { return OCR_Code::PageOrientationByOCR(pages); }) != 180) {
        r.OCRText = upright;
        r.OCRCharCount = chars;
        r.OCRRejectCount = rejects;
        return;
    }
    ImageControl control;
    if (!Image_Code::RotateWholeDocument(control, document, false, QString(), 0, 180))
        throw AppError(0, QString(), QStringLiteral("the document could not be turned: ") + document);
    r.OCRCharCount = 0;
    r.OCRRejectCount = 0;
    OCRWordTable().OCRWordCount = 1;
    readAsSeen(document, [](const QString& pages) { return OCR_Code::OCR_PageRouting(pages, 1); });
    if (r.OCRCharCount == 0) r.OCRText.clear();
}

} // namespace

QString CleanedCopyPath()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    return user ? Common_Functions::AddFileNameSuffix(user->TempFilePath(0), QStringLiteral("_1"))
                : QString();
}

QString TurnedCopyPath()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    return user ? Common_Functions::AddFileNameSuffix(user->TempFilePath(0), QStringLiteral("_2"))
                : QString();
}

bool RecogniseDocument(const QString& path, RoutingHandOver* handOver)
{
    bool ok = false;
    // A step that raised is logged, and the document fails (ok stays false).
    const bool ran = Trap(kRoutingModule, kProcessImage, [&] {
        VelmoraSettings_Class* root = SettingsIfLoaded();
        Route_Class* route = root ? root->CurrentRoute() : nullptr;
        if (!route) throw AppError(0, QString(), QStringLiteral("there is no current route"));
        RouteMonitorHost* host = recognitionMonitor();
        // Preparation.
        if (host) host->SetStatusLabels(QString(), QString(), QString());
        const QString c1 = CleanedCopyPath();
        const QString c2 = TurnedCopyPath();
        Common_Functions::DeleteFileIfExists(c1);
        Common_Functions::DeleteFileIfExists(c2);
        if (host) {
            host->SetOCRText(QString());
            host->SetPicImageToPage(path, 1);
        }
        if (route->UpdateAuditDatabase()) RoutingState().DocumentStartTime = QDateTime::currentDateTime();
        const int32_t pageCount = ImageControl::pageCount(path);
        RoutingState().RoutingPageCount = pageCount;
        if (pageCount < 1)
            throw AppError(0, QString(), QStringLiteral("the document has no readable page: ") + path);
        // Page clean-up.
        cleanDocument(path, c1, c2, *route, pageCount);
        const int32_t type = route->RoutingType();
        // Before recognition.
        if (type == 3 && route->RotateImage()) {
            ImageControl control;
            // Its fields are read where the definition puts them: a document that could not be
            // turned upright is not read, it fails.
            if (!OCR_Code::RotateImageUsingOCR(control, path, false))
                throw AppError(0, QString(), QStringLiteral("the document could not be turned upright: ") + path);
            if (host) host->SetPicImageToPage(path, 1);
        }
        if (host) host->SetTabIndex(2);
        RecognitionGlobals& r = Recognition();
        r.OCRCharCount = 0;
        r.OCRRejectCount = 0;
        r.WordConfidence = 90;
        OCRWordTable().OCRWordCount = 1;
        RoutingHandOver out;
        out.target = path;
        switch (type) {
        case 3:
            ok = readAsSeen(path, [&](const QString& pages) { return ReadZdxFields(path, pages, c1, handOver); });
            return;
        case 0:
            Barcodes().FoundBarcodeMaskValue.clear();
            readAsSeen(path, [&](const QString& pages) {
                return BCR_Code::FindDocumentWithBarcode(pages, routeBarcodeSettings(*route));
            });
            r.OCRText = Barcodes().FoundBarcodeMaskValue;
            out.text = r.OCRText;
            break;
        case 2:
            out.subFolder = Startup().InputSubFolder;
            break;
        case 1: {
            const int32_t engine = route->OCREngine();
            if (engine == 0 || RoutingState().AnyRuleOutputsPdf) {
                recogniseByInternalOCR(path, c1, *route);
            } else {
                const int32_t flags =
                    RoutingState().AnyRuleOutputsSearchablePdf ? int32_t(OCR_Code::ExportPdfFlag) : 0;
                if (!readAsSeen(c1, [&](const QString& pages) {
                        return PDF_Code::TiffToTextUsingOmnipage(pages, QString(), flags, engine, false,
                                                                 route->UseOPSilentMode(), 1);
                    })) {
                    Debug_Code::LogError(
                        kRoutingModule, kProcessImage,
                        QStringLiteral("Process Image Failed: the OCR engine could not read ") + path);
                    return;
                }
                // The engine's window may have taken the focus: Stop Routing gets it back
                // once the window's events have run.
                if (host) {
                    host->SetPicImageToPage(c1, 1);
                    host->SetFocusStopRoutingButton();
                    host->DoEventsTimes(2000);
                    host->SetFocusStopRoutingButton();
                }
            }
            out.text = r.OCRText;
            break;
        }
        default:
            Debug_Code::LogError(kRoutingModule, kProcessImage,
                                 QStringLiteral("Process Image Failed: unknown routing type %1").arg(type));
            return;
        }
        *handOver = out;
        ok = true;
    });
    return ran && ok;
}

void RemoveRoutedFiles(const QString& document, const QString& target, bool keepDocument)
{
    // Routing runs unattended: a file that stays is named in the log (a routed document that
    // stays in the work folder would be routed again).
    const bool ran = Trap(kRoutingModule, kProcessImage, [&] {
        const QString workFolder = QFileInfo(document).absolutePath();
        const QString c1 = CleanedCopyPath();
        const QString c2 = TurnedCopyPath();
        const QString tempFolder = QFileInfo(c1).absolutePath();
        auto remove = [](const QString& folder, const QString& file) {
            if (file.isEmpty() || !FileSystem::FileExists(file)) return;
            if (!OutputPaths::StaysInside(folder, file)) {
                Debug_Code::LogMessage(
                    QStringLiteral("Routing_Code.ProcessImage: %1 lies outside %2 and is not "
                                   "deleted")
                        .arg(file, folder),
                    Debug_Code::Warning);
                return;
            }
            if (!QFile::remove(file))
                Debug_Code::LogError(kRoutingModule, kProcessImage,
                                     QStringLiteral("Routing: %1 could not be removed").arg(file));
        };
        const QString pdf = QStringLiteral("pdf");
        // The outputs go before the document: a run ended in between leaves the document with
        // its record, never an output that would be taken up as a document of its own.
        if (!FileSystem::IsSameFile(target, document)) remove(workFolder, target);
        remove(workFolder, Common_Functions::ChangeFileExtension(target, pdf));
        remove(workFolder, Common_Functions::ChangeFileExtension(document, pdf));
        const QString cut = PageCutOutputPath(document);
        remove(workFolder, cut);
        remove(workFolder, Common_Functions::ChangeFileExtension(cut, QStringLiteral("txt")));
        if (!keepDocument) remove(workFolder, document);
        remove(tempFolder, c1);
        remove(tempFolder, c2);
    });
    if (!ran)
        Debug_Code::LogError(kRoutingModule, kProcessImage,
                             QStringLiteral("Routing: the files routed from %1 were not all removed").arg(document));
}

bool ProcessImage(const QString& path)
{
    RoutingHandOver handOver;
    if (!RecogniseDocument(path, &handOver)) return false;
    DocumentHandover outputs;
    const bool routed = TrapOr(kRoutingModule, kProcessImage, false, [&] {
        return RouteDocument(path, handOver.target, handOver.subFolder, handOver.text, &outputs);
    });
    // RouteDocument says true only when every output the document left for was made
    // (DocumentHandover); a failed one keeps it for the pass to set aside, and only what was
    // made from it goes.
    RemoveRoutedFiles(path, handOver.target, !routed);
    return routed;
}

} // namespace Routing_Code
