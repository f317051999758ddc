// The page view on 300 dpi A4 bilevel pages: decoding page 250 of a 500-page G4 file, and
// showing it at fit to window in a 1280 x 1000 viewport and at 100 % (the display image
// built for the new page plus one paint of the viewport), with a thumbnail beside them.
// The reduction for fit to window is also timed alone, against Qt smooth scaling the
// whole page as the peer.

#include "BenchMain.h"
#include "BenchMustWork.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/PageView_Render.h"
#include "platform/imaging/PixImage.h"

#include "BenchPages.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int kPages = 500;
constexpr int kPage = 250;

struct Fixture
{
    QTemporaryDir dir;
    QString document = dir.filePath(QStringLiteral("document.tif"));
    PixImage page;
    Fixture()
    {
        BenchPages::writeDocument(document, kPages);
        page = decode();
    }
    PixImage decode() const
    {
        PixImage image;
        MustWork(ImageFiles::readPage(document, kPage, &image, nullptr),
                 "ImageFiles::readPage(document, kPage, &image, nullptr)");
        return image;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_DecodePage250(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        PixImage page = f.decode();
        if (page.width() != static_cast<int>(BenchPages::kWidth)) state.SkipWithError("page not decoded");
        benchmark::DoNotOptimize(page.get());
    }
}

// A view of the given size; each iteration hands it the page afresh (not timed), then
// times the first paint, which builds the display image. The view is not shown, so that
// nothing paints it between the iterations.
void timeFirstPaint(benchmark::State& state, QSize widget, PageView::FitMode fit, double zoom)
{
    Fixture& f = fixture();
    PageView view;
    view.setFrameShape(QFrame::NoFrame);
    view.resize(widget);
    if (fit == PageView::FitMode::None)
        view.setZoom(zoom);
    else
        view.setFitMode(fit);
    view.grab(); // lays out the hidden view at its size
    for (auto _ : state) {
        state.PauseTiming();
        view.setImage(f.page);
        QCoreApplication::processEvents(); // scroll bars come and go through queued calls
        state.ResumeTiming();
        QPixmap shot = view.viewport()->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["zoom"] = view.zoom();
    state.counters["viewport_w"] = view.viewport()->width();
    state.counters["viewport_h"] = view.viewport()->height();
}

void BM_ViewFitToWindow(benchmark::State& state)
{
    timeFirstPaint(state, {1280, 1000}, PageView::FitMode::Window, 1.0);
}

void BM_View100Percent(benchmark::State& state)
{
    timeFirstPaint(state, {1280, 1000}, PageView::FitMode::None, 1.0);
}

void BM_ViewThumbnail(benchmark::State& state)
{
    timeFirstPaint(state, {150, 200}, PageView::FitMode::Fitted, 1.0);
}

// The display image alone for fit to window (1000 / 3508): grey reduction by a third and
// smooth scaling, or sampling with the grey flag off.
void BM_ReduceFitToWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool grey = state.range(0) != 0;
    const QSize size(707, 1000);
    for (auto _ : state) {
        QImage image = PageViewRender::reduced(f.page, size, grey);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(grey ? "grey" : "sampled");
}

// The peer: Qt alone, smooth scaling the whole page from its QImage.
void BM_ReduceFitToWindow_Qt(benchmark::State& state)
{
    Fixture& f = fixture();
    const QSize size(707, 1000);
    for (auto _ : state) {
        QImage image = f.page.toQImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(image.constBits());
    }
}
} // namespace

BENCHMARK(BM_DecodePage250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFitToWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View100Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewThumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceFitToWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceFitToWindow_Qt)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
