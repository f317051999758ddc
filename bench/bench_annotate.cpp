// Burning annotations into pages against ImageMagick on the same pages: scanned-looking A4
// pages, a third each 1 bit, 8-bit grey and 24-bit colour, half at 200 and half at 300 dpi,
// text lines turned by up to 3 degrees, with specks. Each page is a TIFF file of its own.
//
// Every run reads each page, changes it and writes it as a TIFF of its own (G4 for 1 bit,
// LZW otherwise):
// - branding: a translucent yellow highlight, a red rectangle frame and a black text burnt
//   in (ours: an annotation layer burnt with AnnotationPainter at the page's depth;
//   ImageMagick: convert -draw with the same boxes and text);
// - basic audit stamp: the profiling stamp's text box at the top left (ours: the stamp's
//   own item and burn; ImageMagick: the text drawn at the same place and size);
// - advanced audit stamp: the page reduced to 80 % against the bottom right of its own
//   size, an A-Z index strip down the left and a comment line along the top (ours: the
//   stamp's page step; ImageMagick: -resize, -extent and the 26 letters and the comment).
// ImageMagick runs one convert per page, as a per-document tool would, on the first of the
// same pages (a process per page is slow: the whole set would take many minutes). The
// pages per second of both and their ratio are the counters; the ImageMagick runs are
// skipped when convert is missing.
//
// VELMORA_BENCH_ANNOTATE_PAGES sets the number of pages (default 500),
// VELMORA_BENCH_ANNOTATE_MAGICK_PAGES how many of them ImageMagick gets (default 120, a
// multiple of 6 so that every depth and resolution has its share; 0 all).

#include "BenchMain.h"
#include "BenchMustWork.h"
#include "BenchScannedPages.h"
#include "capture/Image_Code_TiffPages.h"
#include "output/Profile_Code_AuditStamp.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

int pageCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_ANNOTATE_PAGES", &ok);
    return ok && n > 0 ? n : 500;
}

int magickPageCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_ANNOTATE_MAGICK_PAGES", &ok);
    const int pages = ok ? n : 120;
    return pages > 0 ? std::min(pages, pageCount()) : pageCount();
}

struct PageKind
{
    int bits;
    int dpi;
};
// Page p (from 0): depth by p mod 3, resolution by (p / 3) mod 2.
PageKind kindOf(int p)
{
    static const int bits[] = {1, 8, 24};
    return {bits[p % 3], (p / 3) % 2 ? 300 : 200};
}

QString pageName(const char* prefix, int p)
{
    return QStringLiteral("%1%2.tif").arg(QLatin1String(prefix)).arg(p + 1, 3, 10, QLatin1Char('0'));
}

PixImage drawPage(int p)
{
    const PageKind kind = kindOf(p);
    const int width = kind.dpi == 300 ? 2480 : 1654;
    const int height = kind.dpi == 300 ? 3508 : 2339;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    BenchScannedPages::Random next{quint32(p)};
    if (kind.bits == 24) painter.fillRect(150, 120, 600, 160, QColor(30, 80, 160));
    if (kind.bits == 8) painter.fillRect(150, 120, 600, 160, QColor(170, 170, 170));
    const double degrees = (0.3 + 2.7 * ((p * 7) % 11) / 10.0) * (p % 2 ? -1 : 1);
    BenchScannedPages::drawTurnedTextLines(painter, width, height, degrees, next);
    BenchScannedPages::drawSpecks(painter, width, height, 300, next);
    painter.end();
    QImage page = kind.bits == 1   ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                  : kind.bits == 8 ? image.convertToFormat(QImage::Format_Grayscale8)
                                   : image;
    page.setDotsPerMeterX(qRound(kind.dpi / 0.0254));
    page.setDotsPerMeterY(qRound(kind.dpi / 0.0254));
    PixImage pix = PixImage::fromQImage(page);
    pix.setResolution(kind.dpi, kind.dpi);
    return pix;
}

// The folder with in001.tif ... made once for the whole run.
const QTemporaryDir& pageFolder()
{
    static QTemporaryDir folder;
    static const bool made = [] {
        for (int p = 0; p < pageCount(); ++p) {
            ImageFiles::SaveOptions options;
            options.compression =
                kindOf(p).bits == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
            if (!ImageFiles::writePage(folder.filePath(pageName("in", p)), drawPage(p), {}, options))
                return false;
        }
        return true;
    }();
    if (!made) qFatal("the benchmark pages could not be written");
    return folder;
}

// The branding items of a page: a highlight across the first text lines, a rectangle frame
// and a text, at the same places as the ImageMagick run draws them.
QList<Annotation> brandingItems()
{
    Annotation highlight = Annotation::withBounds(AnnotationKind::Rectangle, QRect(300, 330, 1200, 60));
    highlight.style().penWidth = 0;
    highlight.style().backStyle = BackStyle::Translucent;
    highlight.style().fillColour = Qt::yellow;
    Annotation frame = Annotation::withBounds(AnnotationKind::Rectangle, QRect(250, 600, 900, 500));
    frame.style().penWidth = 6;
    frame.style().penColour = Qt::red;
    frame.style().backStyle = BackStyle::Transparent;
    Annotation text = Annotation::withBounds(AnnotationKind::Text, QRect(300, 1200, 1000, 120));
    text.style().penWidth = 0;
    text.style().textColour = Qt::black;
    text.style().font.family = QStringLiteral("DejaVu Sans");
    text.style().font.pointSize = 24;
    text.setText(QStringLiteral("Approved for payment"));
    return {highlight, frame, text};
}

// Reads each page, lets change work on it and writes it with the job's compression rule.
double runOurs(const std::function<void(ImageControl&, int)>& change)
{
    const QTemporaryDir& folder = pageFolder();
    const int pages = pageCount();
    QElapsedTimer timer;
    timer.start();
    ImageControl control;
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    for (int p = 0; p < pages; ++p) {
        if (!control.load(folder.filePath(pageName("in", p)), 1)) qFatal("a page could not be read");
        change(control, p);
        Image_Code::SetTiffSaveCompression(control, false, true);
        control.setSaveFileName(folder.filePath(pageName("ours", p)));
        if (!control.save()) qFatal("a page could not be written");
    }
    return pages / (timer.elapsed() / 1000.0);
}

QString convertProgram()
{
    for (const char* name : {"magick", "convert-im6.q16", "convert"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty()) return found;
    }
    return QString();
}

// One convert per page with the arguments of the page between its input and its output.
double runImageMagick(benchmark::State& state, const std::function<QStringList(int)>& arguments)
{
    const QString convert = convertProgram();
    if (convert.isEmpty()) {
        state.SkipWithError("ImageMagick is not installed (scripts/install-deps)");
        return 0;
    }
    const QTemporaryDir& folder = pageFolder();
    const int pages = magickPageCount();
    QElapsedTimer timer;
    timer.start();
    for (int p = 0; p < pages; ++p) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{folder.filePath(pageName("in", p))};
        args << arguments(p) << QStringLiteral("-compress")
             << (kindOf(p).bits == 1 ? QStringLiteral("Group4") : QStringLiteral("LZW"))
             << folder.filePath(pageName("magick", p));
        process.start(convert, args);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            qWarning("%s", process.readAll().constData());
            state.SkipWithError("convert failed");
            return 0;
        }
    }
    return pages / (timer.elapsed() / 1000.0);
}

// Pixel size of a text of points at the page's resolution.
int pixelsOf(double points, int dpi)
{
    return qRound(points * dpi / 72.0);
}

QString textDraw(const QRect& box, const QString& text)
{
    return QStringLiteral("text %1,%2 '%3'").arg(box.left()).arg(box.top()).arg(text);
}

double g_rates[6] = {};

void report(benchmark::State& state, int slot, double rate)
{
    g_rates[slot] = rate;
    state.counters["pages"] = slot % 2 == 1 ? magickPageCount() : pageCount();
    state.counters["pages_per_s"] = rate;
    if (slot % 2 == 1 && g_rates[slot - 1] > 0 && rate > 0)
        state.counters["ours_to_magick"] = g_rates[slot - 1] / rate;
}

void BM_Branding(benchmark::State& state)
{
    const QList<Annotation> items = brandingItems();
    double rate = 0;
    for (auto _ : state)
        rate = runOurs([&](ImageControl& page, int) {
            AnnotationModel model;
            model.createLayer(QStringLiteral("Branding"));
            for (const Annotation& item : items)
                model.append(item);
            MustWork(AnnotationBurn::burnInto(model, page), "AnnotationBurn::burnInto(model, page)");
        });
    report(state, 0, rate);
}

void BM_BrandingImageMagick(benchmark::State& state)
{
    double rate = 0;
    for (auto _ : state)
        rate = runImageMagick(state, [](int p) {
            return QStringList{QStringLiteral("-fill"),
                               QStringLiteral("rgba(255,255,0,0.5)"),
                               QStringLiteral("-draw"),
                               QStringLiteral("rectangle 300,330 1499,389"),
                               QStringLiteral("-fill"),
                               QStringLiteral("none"),
                               QStringLiteral("-stroke"),
                               QStringLiteral("red"),
                               QStringLiteral("-strokewidth"),
                               QStringLiteral("6"),
                               QStringLiteral("-draw"),
                               QStringLiteral("rectangle 253,603 1146,1096"),
                               QStringLiteral("-stroke"),
                               QStringLiteral("none"),
                               QStringLiteral("-fill"),
                               QStringLiteral("black"),
                               QStringLiteral("-pointsize"),
                               QString::number(pixelsOf(24, kindOf(p).dpi)),
                               QStringLiteral("-draw"),
                               textDraw(QRect(300, 1260, 1000, 120), QStringLiteral("Approved for payment"))};
        });
    report(state, 1, rate);
}

const QString kStampText = QStringLiteral("Scanned By: operator   On: 31/01/2024 09:30   Batch 4711 page 1");

void BM_BasicAuditStamp(benchmark::State& state)
{
    double rate = 0;
    for (auto _ : state)
        rate = runOurs([](ImageControl& page, int) {
            MustWork(Image_Code::NormaliseResolution(page), "Image_Code::NormaliseResolution(page)");
            MustWork(Profile_Code::BurnStampItems(page, {Profile_Code::BasicAuditStampItem(
                                                            kStampText, page.width(), page.height(), true)}),
                     "Profile_Code::BurnStampItems");
        });
    report(state, 2, rate);
}

void BM_BasicAuditStampImageMagick(benchmark::State& state)
{
    double rate = 0;
    for (auto _ : state)
        rate = runImageMagick(state, [](int p) {
            const PageKind kind = kindOf(p);
            const Annotation item = Profile_Code::BasicAuditStampItem(
                kStampText, kind.dpi == 300 ? 2480 : 1654, kind.dpi == 300 ? 3508 : 2339, true);
            const QRect box = item.bounds();
            return QStringList{QStringLiteral("-fill"),
                               QStringLiteral("white"),
                               QStringLiteral("-stroke"),
                               QStringLiteral("black"),
                               QStringLiteral("-draw"),
                               QStringLiteral("rectangle %1,%2 %3,%4")
                                   .arg(box.left())
                                   .arg(box.top())
                                   .arg(box.right())
                                   .arg(box.bottom()),
                               QStringLiteral("-stroke"),
                               QStringLiteral("none"),
                               QStringLiteral("-fill"),
                               QStringLiteral("black"),
                               QStringLiteral("-pointsize"),
                               QString::number(pixelsOf(item.style().font.pointSize, kind.dpi)),
                               QStringLiteral("-draw"),
                               textDraw(box.translated(4, box.height() * 3 / 4), kStampText)};
        });
    report(state, 3, rate);
}

Profile_Code::AdvancedAuditStamp advancedStamp()
{
    Profile_Code::AdvancedAuditStamp s;
    s.reduction = 80;
    s.textType = 3;
    s.indexPosition = 2;
    s.commentPosition = 0;
    s.justify = 1;
    s.pages = 0;
    return s;
}

void BM_AdvancedAuditStamp(benchmark::State& state)
{
    const Profile_Code::AdvancedAuditStamp stamp = advancedStamp();
    double rate = 0;
    for (auto _ : state)
        rate = runOurs([&](ImageControl& page, int) {
            QString error;
            if (!Profile_Code::StampPageAdvanced(page, stamp, QStringLiteral("Batch 4711 - checked"), &error))
                qFatal("%s", qPrintable(error));
        });
    report(state, 4, rate);
}

void BM_AdvancedAuditStampImageMagick(benchmark::State& state)
{
    double rate = 0;
    for (auto _ : state)
        rate = runImageMagick(state, [](int p) {
            const PageKind kind = kindOf(p);
            const int width = kind.dpi == 300 ? 2480 : 1654;
            const int height = kind.dpi == 300 ? 3508 : 2339;
            const Profile_Code::AuditStampScale scale = Profile_Code::ScaleForImage(width, height);
            QStringList args{
                QStringLiteral("-resize"),     QStringLiteral("80%"),
                QStringLiteral("-background"), QStringLiteral("white"),
                QStringLiteral("-gravity"),    QStringLiteral("SouthEast"),
                QStringLiteral("-extent"),     QStringLiteral("%1x%2").arg(width).arg(height),
                QStringLiteral("-gravity"),    QStringLiteral("NorthWest"),
                QStringLiteral("-fill"),       QStringLiteral("black"),
                QStringLiteral("-pointsize"),  QString::number(pixelsOf(kind.dpi * 30 / 200.0, kind.dpi))};
            for (const Annotation& box :
                 Profile_Code::AuditIndexItems(2, QSize(width, height), scale, kind.dpi))
                if (!box.text().isEmpty())
                    args << QStringLiteral("-draw")
                         << textDraw(box.bounds().translated(0, box.bounds().height()), box.text());
            const std::optional<Annotation> comment =
                Profile_Code::AuditCommentItem(0, QStringLiteral("Batch 4711 - checked"),
                                               QSize(width, height), scale, false, TextJustify::Centre);
            args << QStringLiteral("-pointsize")
                 << QString::number(pixelsOf(comment->style().font.pointSize, kind.dpi))
                 << QStringLiteral("-draw")
                 << textDraw(comment->bounds().translated(comment->bounds().width() / 3,
                                                          comment->bounds().height()),
                             comment->text());
            return args;
        });
    report(state, 5, rate);
}

} // namespace

BENCHMARK(BM_Branding)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BrandingImageMagick)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BasicAuditStamp)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BasicAuditStampImageMagick)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_AdvancedAuditStamp)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_AdvancedAuditStampImageMagick)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
