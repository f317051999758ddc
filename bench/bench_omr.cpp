// OMR of 1,000 tick boxes: 50 pages of 20 boxes, every mark an operator makes (empty,
// ticked, crossed, filled, half-filled, smudged), at 200 and 300 dpi, grey like a scan.
// Ours: DoOMR on every box (the page loaded, reduced to 1 bit, the zone cut, despeckled and
// measured, as field processing reads an OMR field), on one core. The peer, in the same run:
// ImageMagick's `convert` measuring the same inner zones of each page (thresholded at mid
// grey, one process per page, one thread), the same bands applied to its fills. Reported:
// boxes per second and the share of boxes read right (value and questionable mark).

#include "../tests/recognition/TickBoxPages.h"
#include "../tests/recognition/ZoneFormPages.h"
#include "BenchMain.h"
#include "BenchMustWork.h"
#include "BenchSettings.h"
#include "platform/imaging/ImageControl.h"
#include "recognition/OCR_Code_OMR.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace OCR_Code;
using namespace TickBoxPages;

namespace {

// Fifty pages of twenty boxes give the 1,000 boxes of one pass.
constexpr int kOmrPages = 50;
constexpr int kBoxesPerPage = 20;

struct OmrPage
{
    TickForm form;
    int dpi = 300;
    QString file;
    // Holds one field per box, in the order of form.boxes, so index i means the same box in the
    // fields, the boxes and the marks. The unique_ptr makes OmrPage movable but not copyable.
    std::unique_ptr<ZDX_Class> zdx;
};

struct OmrFixture
{
    // Members are destroyed in reverse order, so the pages and then the settings go before the
    // directory that holds their files is removed.
    QTemporaryDir dir;
    std::unique_ptr<VelmoraSettings_Class> root;
    std::vector<OmrPage> pages;
    bool ok = false;
};

// What a correct reading gives: a smudge counts as no mark, and every other mark except an empty
// box counts as a hit.
bool expectedHit(Mark m)
{
    return m != Mark::Empty && m != Mark::Smudged;
}
// Only a completely filled box is expected to be flagged for a second look; a half-filled one is a
// plain hit.
bool expectedQuestionable(Mark m)
{
    return m == Mark::Filled;
}

// Built on the first call and shared by both benchmarks, so they read the same files and marks.
// Both call it before starting their clocks, which keeps the drawing and set-up out of the times.
OmrFixture& omrFixture()
{
    static OmrFixture f;
    // Pages without ok mean an earlier call stopped part way; that result is returned as it
    // stands, and the callers skip on ok being false.
    if (f.ok || !f.pages.empty()) return f;
    f.root = BenchSettings::install(f.dir.path());
    BenchSettings::standAlone();
    // The fixed seed gives the same sequence of marks in every run, so results can be compared
    // between runs.
    QRandomGenerator random(4242);
    for (int n = 0; n < kOmrPages; ++n) {
        OmrPage page;
        // Even pages are 300 dpi and odd ones 200, 25 of each.
        page.dpi = n % 2 ? 200 : 300;
        QList<Mark> marks;
        for (int i = 0; i < kBoxesPerPage; ++i)
            marks.append(kAllMarks[random.bounded(6)]);
        page.form = drawTickForm(page.dpi, marks);
        page.file = f.dir.filePath(QStringLiteral("ticks%1.tif").arg(n));
        if (!ZoneFormPages::writePages(page.file, {page.form.page})) return f;
        page.zdx = std::make_unique<ZDX_Class>(QStringLiteral("Ticks%1").arg(n));
        page.zdx->setSettingsStore(&f.root->MainStore());
        MustWork(page.zdx->Load(), "page.zdx->Load()");
        MustWork(page.zdx->TemplatePages().AddNew(-1, -1), "page.zdx->TemplatePages().AddNew(-1, -1)");
        ZDX_TemplatePage_Class& tp = *page.zdx->TemplatePages().item_index(0);
        tp.setHorizontalResolution(page.dpi);
        tp.setVerticalResolution(page.dpi);
        for (const QRect& box : page.form.boxes) {
            MustWork(page.zdx->Fields().AddNew(page.zdx->Fields().Count(), -1),
                     "page.zdx->Fields().AddNew(page.zdx->Fields().Count(), -1)");
            ZDX_Field_Class& field = *page.zdx->Fields().item_index(page.zdx->Fields().Count() - 1);
            field.setUseZoneAsOMRZone(true);
            // QRect::right() is the last pixel inside the box, while a zone's Right is one past
            // it. A box with left 100 and width 40 has right() 139, so the zone runs from 100 to
            // 140 and Right - Left is 40 again.
            field.SetZoneRect(ZoneRect{box.left(), box.right() + 1, box.top(), box.bottom() + 1});
            // The border of 15 and the limits 8, 3 and 90 are repeated in BM_OmrPeerImageMagick;
            // change both together, or the two sides no longer judge by the same bands.
            field.setZoneOMRBorderPercentage(15);
            field.setHitFillMinimumPercentage(8);
            field.setHitFillQuestionablePercentage(3);
            field.setHitFillMaximumPercentage(90);
            field.setEnableZoneDespeckle(true);
            field.setZoneDespecklePixels(3);
        }
        f.pages.push_back(std::move(page));
    }
    f.ok = true;
    return f;
}

void BM_OmrOurs(benchmark::State& state)
{
    OmrFixture& f = omrFixture();
    if (!f.ok) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    int boxes = 0, right = 0;
    QElapsedTimer clock;
    qint64 ns = 0;
    for (auto _ : state) {
        // The counts start again on each pass while ns adds up over the passes, so the counts
        // describe one pass and the time is averaged below.
        boxes = right = 0;
        clock.start();
        for (OmrPage& page : f.pages) {
            for (int i = 0; i < page.form.boxes.size(); ++i) {
                ZDX_Field_Class& field = *page.zdx->Fields().item_index(i);
                const ZoneRect z = field.GetZoneRect();
                ImageControl work;
                const QString value = DoOMR(work, *page.zdx, i, IndexPanelMode, page.file, 1, z.Left, z.Top,
                                            z.Right, z.Bottom, page.dpi, page.dpi, nullptr);
                const Mark m = page.form.marks[i];
                ++boxes;
                // Both the value and the questionable flag must match: an empty box read as no hit
                // but flagged is still counted wrong.
                if ((value == field.HitValue()) == expectedHit(m) &&
                    field.ValidationError() == expectedQuestionable(m))
                    ++right;
            }
        }
        ns += clock.nsecsElapsed();
    }
    // Average seconds for one pass: 1,000 boxes with 4e9 ns over two iterations give 2 s, or 500
    // boxes per second.
    const double seconds = ns / 1e9 / state.iterations();
    state.counters["boxes_per_s"] = boxes / seconds;
    state.counters["right_pct"] = 100.0 * right / std::max(1, boxes);
}

void BM_OmrPeerImageMagick(benchmark::State& state)
{
    OmrFixture& f = omrFixture();
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (!f.ok || convert.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    OMRSettings bands;
    bands.minimum = 8;
    bands.questionable = 3;
    bands.maximum = 90;
    int boxes = 0, right = 0;
    QElapsedTimer clock;
    qint64 ns = 0;
    for (auto _ : state) {
        boxes = right = 0;
        clock.start();
        for (const OmrPage& page : f.pages) {
            QStringList args{page.file, QStringLiteral("-threshold"), QStringLiteral("50%")};
            for (const QRect& box : page.form.boxes) {
                const ZoneRect in =
                    OMRInnerZone(ZoneRect{box.left(), box.right() + 1, box.top(), box.bottom() + 1}, 15);
                // Each parenthesised group copies image 0, the thresholded page, and cuts one
                // inner zone as width x height + left + top. +repage drops the page offset that
                // the crop would otherwise keep.
                args << QStringLiteral("(") << QStringLiteral("-clone") << QStringLiteral("0")
                     << QStringLiteral("-crop")
                     << QStringLiteral("%1x%2+%3+%4")
                            .arg(in.Right - in.Left)
                            .arg(in.Bottom - in.Top)
                            .arg(in.Left)
                            .arg(in.Top)
                     << QStringLiteral("+repage") << QStringLiteral(")");
            }
            // Image 0 is deleted so that only the crops are printed, one line each in box order.
            // White has mean 1, so a crop with mean 0.75 prints 25, its percentage of black.
            args << QStringLiteral("-delete") << QStringLiteral("0") << QStringLiteral("-format")
                 << QStringLiteral("%[fx:100*(1-mean)]\\n") << QStringLiteral("info:");
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
            p.setProcessEnvironment(env);
            p.start(convert, args);
            p.waitForFinished(120000);
            const QStringList fills =
                QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            for (int i = 0; i < page.form.boxes.size(); ++i) {
                ++boxes;
                // The box is already counted, so a missing line, as after a failed or timed-out
                // process, lowers right_pct instead of dropping out of it.
                if (i >= fills.size()) continue;
                const OMRDecision d = ClassifyOMRFill(fills[i].toDouble(), bands);
                const Mark m = page.form.marks[i];
                if ((d.value == bands.hitValue) == expectedHit(m) &&
                    d.questionable == expectedQuestionable(m))
                    ++right;
            }
        }
        // The time includes starting each process and parsing its output, as well as the
        // measuring.
        ns += clock.nsecsElapsed();
    }
    const double seconds = ns / 1e9 / state.iterations();
    state.counters["boxes_per_s"] = boxes / seconds;
    state.counters["right_pct"] = 100.0 * right / std::max(1, boxes);
}

} // namespace

BENCHMARK(BM_OmrOurs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OmrPeerImageMagick)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
