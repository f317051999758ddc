// Page operations on an A4 page at 300 dpi (2480 x 3508) full of text-like lines, 1 bit
// and 8-bit grey, each timed on a fresh copy of the page. A scan of a page must clean up
// in well under a second, and bilevel pages must stay cheap.

#include "BenchMain.h"
#include "BenchMustWork.h"
#include "platform/imaging/ImageOps.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// A page of text-like lines (letters of 3-pixel strokes), turned 2 degrees and with a
// black scanner edge along the left, at 300 dpi.
PixImage a4Page(int bits)
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        quint32 state = 1;
        const auto next = [&state](int n) {
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 16) % static_cast<quint32>(n));
        };
        for (int base = 300; base < 3200; base += 50) {
            for (int x = 250; x < 2200;) {
                const int w = 14 + next(8);
                const int top = base - (next(4) == 0 ? 34 : 22);
                painter.fillRect(x, top, 3, base - top, Qt::black);
                painter.fillRect(x + w - 3, base - 22, 3, 22, Qt::black);
                painter.fillRect(x, base - 22, w, 3, Qt::black);
                x += w + (next(5) == 0 ? 20 : 5);
            }
        }
        painter.fillRect(0, 0, 60, 3508, Qt::black);
    }
    const QImage converted = bits == 1 ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                       : image.convertToFormat(QImage::Format_Grayscale8);
    PixImage page = PixImage::fromQImage(converted);
    page.setResolution(300, 300);
    MustWork(ImageOps::rotate(page, 2), "ImageOps::rotate(page, 2)");
    return page;
}

void timeOnFreshCopy(benchmark::State& state, int bits, const std::function<bool(PixImage&)>& op)
{
    static const PixImage pages[2] = {a4Page(1), a4Page(8)};
    const PixImage& original = pages[bits == 1 ? 0 : 1];
    for (auto _ : state) {
        state.PauseTiming();
        PixImage page = original;
        state.ResumeTiming();
        if (!op(page)) state.SkipWithError("the operation failed");
    }
}

const struct
{
    const char* name;
    std::function<bool(PixImage&)> op;
} kOps[] = {
    {"rotate90", [](PixImage& p) { return ImageOps::rotate(p, 90); }},
    {"rotate2", [](PixImage& p) { return ImageOps::rotate(p, 2); }},
    {"rotate30", [](PixImage& p) { return ImageOps::rotate(p, 30); }},
    {"deskew", [](PixImage& p) { return ImageOps::deskew(p, 0); }},
    {"autoBorderCrop", [](PixImage& p) { return ImageOps::autoBorderCrop(p, 0.7, 2); }},
    {"despeckle3", [](PixImage& p) { return ImageOps::despeckle(p, 3); }},
    {"thicken", [](PixImage& p) { return ImageOps::thicken(p); }},
    {"resizeHalf", [](PixImage& p) { return ImageOps::resize(p, 1240, 1754); }},
    {"enhance150dpi",
     [](PixImage& p) {
         p.setResolution(150, 150);
         return ImageOps::lowResolutionEnhancement(p);
     }},
    {"countBlack", [](PixImage& p) { return ImageOps::countColour(p, Qt::black) > 0; }},
};

} // namespace

int main(int argc, char** argv)
{
    for (const int bits : {1, 8})
        for (const auto& op : kOps)
            benchmark::RegisterBenchmark(
                (std::string(op.name) + (bits == 1 ? "/1bit" : "/grey")).c_str(),
                [bits, &op](benchmark::State& s) { timeOnFreshCopy(s, bits, op.op); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    return RunBenchmarks(argc, argv);
}
