// ICR of 200 fields on one core: 100 hand-printed numbers (pen strokes drawn by the bench,
// slanted, set unevenly, the pen straying a little or more) read as hand print with the
// digit mask, and 100 machine-printed values (codes, amounts and names in DejaVu Sans,
// Serif and Mono) read as machine print with all characters; half the pages at 200 dpi,
// half at 300, grey like a scan. Ours: DoICR on every field. The peer, in the same run:
// the `tesseract` command on the same zones cut out (one process per field, page
// segmentation 7, the digit whitelist for the hand-printed ones, OMP_THREAD_LIMIT=1).
// Reported: fields per second and the share read exactly (blanks ignored, as a field's
// characters to remove would drop them), for
// hand print and machine print apart. With VELMORA_BENCH_MISSES set, misreadings are
// listed on stderr.

#include "../tests/recognition/HandPrintPages.h"
#include "../tests/recognition/ZoneFormPages.h"
#include "BenchMain.h"
#include "BenchMustWork.h"
#include "BenchSettings.h"
#include "platform/imaging/ImageControl.h"
#include "recognition/OCR_Code_ICR.h"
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

#include <cstdio>
#include <memory>
#include <vector>

using namespace OCR_Code;

namespace {

// Pages are made whole, so a total that is not a multiple of the page size is rounded up: 200
// gives 20 pages, 205 would give 21 pages and 210 fields.
constexpr int kIcrFields = 200;
constexpr int kIcrFieldsPerPage = 10;

struct IcrField
{
    QString value;
    bool hand = false;
    QRect zone; // page pixels
};

// One generated page with the settings that describe it. Entry i of fields and field i of zdx
// stand for the same zone, and the timed loop relies on that match.
struct IcrPage
{
    int dpi = 300;
    QString file;
    QList<IcrField> fields;
    std::unique_ptr<ZDX_Class> zdx;
};

// Both benchmarks share one fixture. Members are destroyed in reverse order, so the pages and
// their ZDX_Class objects go before root, whose store they were given by pointer, and the
// directory with the page files goes last.
struct IcrFixture
{
    QTemporaryDir dir;
    std::unique_ptr<VelmoraSettings_Class> root;
    std::vector<IcrPage> pages;
    bool ok = false;
};

// Draws one of three kinds: INV-10000 to INV-99998, an amount such as 4821.37 whose two parts each
// have at least two digits, or a name. No value holds a blank, which the comparison in IcrTally
// needs.
QString printedValue(QRandomGenerator& r)
{
    static const char* const names[] = {"HARRISON", "WEBSTER", "OKONKWO", "LINDQVIST", "FERREIRA",
                                        "KOWALSKI", "TANAKA",  "DUBOIS",  "Marlowe",   "Keller"};
    switch (r.bounded(3)) {
    case 0:
        return QStringLiteral("INV-%1").arg(10000 + r.bounded(89999));
    case 1:
        return QStringLiteral("%1.%2").arg(r.bounded(10, 9999)).arg(r.bounded(10, 99));
    default:
        return QString::fromLatin1(names[r.bounded(10)]);
    }
}

IcrFixture& icrFixture()
{
    static IcrFixture f;
    // The second benchmark gets the pages already built; a build that stopped after its first page
    // is not repeated, and ok stays false.
    if (f.ok || !f.pages.empty()) return f;
    f.root = BenchSettings::install(f.dir.path());
    BenchSettings::standAlone();
    // The fixed seed gives the same values in every run. Adding or reordering a draw changes all
    // the values after it.
    QRandomGenerator random(777);
    static const char* const families[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    for (int n = 0; n * kIcrFieldsPerPage < kIcrFields; ++n) {
        IcrPage page;
        page.dpi = n % 2 ? 200 : 300;
        // The layout is written in 300 dpi pixels and scaled by k: a page is 2480 x 3200 at 300
        // dpi and 1653 x 2133 at 200.
        const double k = page.dpi / 300.0;
        QImage canvas(qRound(2480 * k), qRound(300 * k * kIcrFieldsPerPage + 200 * k),
                      QImage::Format_Grayscale8);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < kIcrFieldsPerPage; ++i) {
            IcrField field;
            // Even rows are hand print, odd rows machine print, so each page holds five of both.
            field.hand = i % 2 == 0;
            const QPointF at(200 * k, (120 + 300 * i) * k);
            if (field.hand) {
                // Four to six digits. The length is drawn once, before the digits. A leading zero
                // can occur and counts, since values are compared as text.
                for (int d = 0, len = 4 + random.bounded(3); d < len; ++d)
                    field.value += QChar(u'0' + random.bounded(10));
                // Every fourth number is printed more carelessly.
                const double wobble = (n * kIcrFieldsPerPage + i) % 8 == 0 ? 0.08 : 0.03;
                HandPrintPages::drawHandNumber(p, field.value, at, page.dpi, n * 31 + i, wobble);
            } else {
                field.value = printedValue(random);
                QFont font(QString::fromLatin1(families[(n + i) % 3]));
                // Sizes run from 11 to 13 points, turned into pixels by the page's own resolution:
                // 12 points are 50 pixels at 300 dpi and 33 at 200.
                font.setPixelSize(qRound((11 + i % 3) * page.dpi / 72.0));
                p.setFont(font);
                p.setPen(Qt::black);
                // drawText takes the baseline, so the text is moved down 0.15 inch (45 pixels at
                // 300 dpi) to stand inside the zone, which starts just above the row's origin.
                p.drawText(at + QPointF(0, 0.15 * page.dpi), field.value);
            }
            // At 300 dpi the first zone is x 140, y 70, 1700 wide and 160 high. Rows are 300
            // pixels apart, so neighbouring zones do not overlap.
            field.zone =
                QRectF(at.x() - 60 * k, at.y() - 50 * k, 1700 * k, 0.2 * page.dpi + 100 * k).toRect();
            page.fields.append(field);
        }
        // Painting has to be finished before the canvas is converted.
        p.end();
        PixImage image = PixImage::fromQImage(canvas);
        image.setResolution(page.dpi, page.dpi);
        page.file = f.dir.filePath(QStringLiteral("icr%1.tif").arg(n));
        if (!ZoneFormPages::writePages(page.file, {image})) return f;
        page.zdx = std::make_unique<ZDX_Class>(QStringLiteral("Icr%1").arg(n));
        page.zdx->setSettingsStore(&f.root->MainStore());
        MustWork(page.zdx->Load(), "page.zdx->Load()");
        MustWork(page.zdx->TemplatePages().AddNew(-1, -1), "page.zdx->TemplatePages().AddNew(-1, -1)");
        page.zdx->TemplatePages().item_index(0)->setHorizontalResolution(page.dpi);
        page.zdx->TemplatePages().item_index(0)->setVerticalResolution(page.dpi);
        for (const IcrField& ff : page.fields) {
            MustWork(page.zdx->Fields().AddNew(page.zdx->Fields().Count(), -1),
                     "page.zdx->Fields().AddNew(page.zdx->Fields().Count(), -1)");
            ZDX_Field_Class& field = *page.zdx->Fields().item_index(page.zdx->Fields().Count() - 1);
            field.setUseZoneAsICRZone(true);
            // QRect's right() and bottom() name the last pixel inside, while ZoneRect is given the
            // edge one past it: left 140 and width 1700 give right() 1839, stored as 1840.
            field.SetZoneRect(
                ZoneRect{ff.zone.left(), ff.zone.right() + 1, ff.zone.top(), ff.zone.bottom() + 1});
            field.setICROCRType(ff.hand ? 0 : 1);
            field.setICRZoneRecSet(ff.hand ? Icr::Digits : Icr::AllCharacters);
        }
        f.pages.push_back(std::move(page));
    }
    f.ok = true;
    return f;
}

struct IcrTally
{
    int hand = 0, handRight = 0, printed = 0, printedRight = 0;
    // Trimming also takes off line ends and form feeds around the text. Case matters: MARLOWE does
    // not match Marlowe.
    void count(const IcrField& field, const QString& read)
    {
        // Blanks are no part of any value here (a field would remove them by its rules).
        const bool right = read.trimmed().remove(u' ') == field.value;
        (field.hand ? hand : printed)++;
        if (right) (field.hand ? handRight : printedRight)++;
        if (!right && qEnvironmentVariableIsSet("VELMORA_BENCH_MISSES"))
            std::fprintf(stderr, "%s: %s read as \"%s\"\n", field.hand ? "hand" : "printed",
                         qPrintable(field.value), qPrintable(read.trimmed()));
    }
    // The seconds must be those of one pass, because the counts cover one pass: 200 fields in 4
    // seconds give 50 per second. The max keeps an empty group from dividing by zero.
    void report(benchmark::State& state, double seconds) const
    {
        state.counters["fields_per_s"] = (hand + printed) / seconds;
        state.counters["hand_right_pct"] = 100.0 * handRight / std::max(1, hand);
        state.counters["printed_right_pct"] = 100.0 * printedRight / std::max(1, printed);
    }
};

void BM_IcrOurs(benchmark::State& state)
{
    IcrFixture& f = icrFixture();
    if (!f.ok) {
        state.SkipWithError("the pages could not be made");
        return;
    }
    IcrTally t;
    QElapsedTimer clock;
    qint64 ns = 0;
    for (auto _ : state) {
        // Starting afresh keeps the counts to the last pass, while ns adds up over all of them.
        t = IcrTally();
        clock.start();
        for (IcrPage& page : f.pages)
            for (int i = 0; i < page.fields.size(); ++i) {
                const ZoneRect z = page.zdx->Fields().item_index(i)->GetZoneRect();
                // A new ImageControl for each field, so nothing it holds carries over to the next.
                ImageControl work;
                t.count(page.fields[i], DoICR(work, *page.zdx, i, IndexPanelMode, page.file, 1, z.Left, z.Top,
                                              z.Right, z.Bottom, page.dpi, page.dpi, nullptr));
            }
        ns += clock.nsecsElapsed();
    }
    t.report(state, ns / 1e9 / state.iterations());
}

void BM_IcrPeerTesseract(benchmark::State& state)
{
    IcrFixture& f = icrFixture();
    const QString tesseract = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (!f.ok || tesseract.isEmpty()) {
        state.SkipWithError("the tesseract command is not installed");
        return;
    }
    // The zones cut out beforehand (not timed), as the peer would get them.
    QTemporaryDir zones;
    // The pointers lead into the static fixture, whose field lists no longer change once built.
    QList<std::pair<const IcrField*, QString>> jobs;
    for (const IcrPage& page : f.pages) {
        ImageControl image;
        image.setPageNumber(1);
        MustWork(image.setFileName(page.file), "image.setFileName(page.file)");
        for (int i = 0; i < page.fields.size(); ++i) {
            ImageControl zone;
            // The crop works on a copy, leaving the whole page for the next zone.
            zone.assignImage(image.copyImage());
            MustWork(zone.crop(page.fields[i].zone), "zone.crop(page.fields[i].zone)");
            // The running job number keeps file names unique across pages, z0.png to z199.png.
            const QString file = zones.filePath(QStringLiteral("z%1.png").arg(jobs.size()));
            zone.setSaveFileType(ImageControl::SaveFileType::Png);
            zone.setSaveFileName(file);
            MustWork(zone.save(), "zone.save()");
            jobs.append({&page.fields[i], file});
        }
    }
    IcrTally t;
    QElapsedTimer clock;
    qint64 ns = 0;
    for (auto _ : state) {
        t = IcrTally();
        clock.start();
        for (const auto& [field, file] : jobs) {
            QStringList args{file, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("7")};
            // Matches the Icr::Digits set our side gets for the same fields.
            if (field->hand)
                args << QStringLiteral("-c") << QStringLiteral("tessedit_char_whitelist=0123456789");
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
            p.setProcessEnvironment(env);
            p.start(tesseract, args);
            // Waiting here keeps the processes one after another, and the measured time includes
            // starting each one.
            p.waitForFinished(60000);
            t.count(*field, QString::fromUtf8(p.readAllStandardOutput()));
        }
        ns += clock.nsecsElapsed();
    }
    t.report(state, ns / 1e9 / state.iterations());
}

} // namespace

// One pass already reads all 200 fields, so the library is kept from choosing its own number of
// repeats.
BENCHMARK(BM_IcrOurs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IcrPeerTesseract)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
