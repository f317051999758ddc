// Zone reading of filled forms: 50 forms of 20 fields each, "scanned" shifted by up to 8 mm,
// scaled by up to 3 %, turned by up to 2 degrees, at 200 and 300 dpi, bilevel and grey, with
// specks. Ours: each page aligned once by its registration points, then its fields read
// (ReadPageFields, the points too found on workers) on all cores and on one, each value corrected by its
// field's rules. The peer, in the same run: the `tesseract` command reading the same zones cut out at the
// template's positions (no alignment; scaled to the scan's resolution), and, for scale, at
// the positions the scan really moved them to (perfect alignment), one process per page.
// Reported: fields per second and field accuracy (exact after the field's rules, which the
// peer's texts go through too); for ours also wrong values that the field's confidence
// threshold flags for the operator (a reading that would pass is confirmed by a second
// reading of the zone, whose disagreement lowers the confidence), and those it lets pass. With
// VELMORA_BENCH_MISSES set, the points found and every field read wrong are listed on stderr.

#include "../tests/recognition/ZoneFormPages.h"
#include "BenchMain.h"
#include "BenchSettings.h"
#include "platform/imaging/ImageControl.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCR_Code_FieldReading.h"
#include "recognition/OCR_Code_RegoPoints.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace OCR_Code;

namespace {

constexpr int kForms = 50;
constexpr int kFields = 20;
constexpr int kThreshold = 90; // the fields' OCR confidence threshold (the field default)

struct BenchForm
{
    ZoneFormPages::Form form;
    ZoneFormPages::Scan scan;
    QString file;
    std::unique_ptr<ZDX_Class> zdx;
};

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<VelmoraSettings_Class> root;
    std::vector<BenchForm> forms;
    bool ok = false;
};

ZoneFormPages::Scan scanOf(int n)
{
    QRandomGenerator random(1000 + n);
    auto between = [&](double low, double high) { return low + (high - low) * random.generateDouble(); };
    ZoneFormPages::Scan scan;
    scan.dxMm = between(-8, 8);
    scan.dyMm = between(-8, 8);
    scan.scale = between(0.97, 1.03);
    scan.degrees = between(-2, 2);
    scan.dpi = n % 2 ? 200 : 300;
    scan.bits = (n / 2) % 2 ? 8 : 1;
    scan.specks = 200;
    scan.seed = 77 + n;
    return scan;
}

// The form's ZDX as the designer leaves it: fields with zones and formats, the template
// page with its points (anchors found on the template) and omit zone.
std::unique_ptr<ZDX_Class> designZdx(Fixture& f, const ZoneFormPages::Form& form, int n)
{
    auto zdx = std::make_unique<ZDX_Class>(QStringLiteral("Form%1").arg(n));
    zdx->setSettingsStore(&f.root->MainStore());
    zdx->Load();
    zdx->TemplatePages().AddNew(-1, -1);
    ZDX_TemplatePage_Class& page = *zdx->TemplatePages().item_index(0);
    page.setHorizontalResolution(300);
    page.setVerticalResolution(300);
    page.setTemplateAlignmentType(ZDX_TemplatePage_Class::AlignRegistrationPoints);
    for (const ZoneFormPages::RegoMark& mark : form.marks) {
        page.points().AddNew(-1, -1);
        auto point = page.points().item_index(page.points().Count() - 1);
        const QRect box = mark.box.adjusted(-10, -10, 10, 10);
        point->SetRect(ZoneRect{box.left(), box.right() + 1, box.top(), box.bottom() + 1});
        point->setSearchAreaPercent(500);
        point->setSearchText(mark.text);
        point->setMatchPercentageRequired(80);
    }
    page.OmitZones().AddNew(-1, -1);
    const QRect o = form.omitZone;
    page.OmitZones().item_index(0)->SetRect(ZoneRect{o.left(), o.right() + 1, o.top(), o.bottom() + 1});
    for (const ZoneFormPages::FormField& ff : form.fields) {
        zdx->Fields().AddNew(zdx->Fields().Count(), -1);
        ZDX_Field_Class& field = *zdx->Fields().item_index(zdx->Fields().Count() - 1);
        field.SetZoneRect(ZoneRect{ff.zone.left(), ff.zone.right() + 1, ff.zone.top(), ff.zone.bottom() + 1});
        field.setFormat(ff.format);
        field.setIsNumeric(ff.numeric);
        field.setInputCharactersToRemove(ff.remove);
        field.setOCRConfidenceThreshold(kThreshold);
        field.setEnableZoneDespeckle(true);
        field.setZoneDespecklePixels(3);
    }
    const QString templateFile = f.dir.filePath(QStringLiteral("template%1.tif").arg(n));
    ZoneFormPages::writePages(templateFile, {ZoneFormPages::templatePage(form)});
    ImageControl work;
    const QList<ImagePoint> anchors = FindRegistrationPoints(work, *zdx, templateFile, 1);
    for (int i = 0; i < anchors.size(); ++i) {
        page.points().item_index(i)->setposX(anchors[i].X);
        page.points().item_index(i)->setposY(anchors[i].Y);
    }
    return zdx;
}

Fixture& fixture()
{
    static Fixture f;
    if (f.ok || !f.forms.empty()) return f;
    f.root = BenchSettings::install(f.dir.path(), "OCRDictionary=English\r\nOCRConfidenceThreshold=90");
    BenchSettings::standAlone();
    QFile dictionary(f.dir.filePath(QStringLiteral("ENGLISH.WDC")));
    dictionary.open(QIODevice::WriteOnly);
    dictionary.write("dictionary");
    dictionary.close();
    f.root->setApplicationPath(f.dir.path());
    for (int n = 0; n < kForms; ++n) {
        BenchForm bf;
        bf.form = ZoneFormPages::drawForm(n, kFields);
        bf.scan = scanOf(n);
        bf.file = f.dir.filePath(QStringLiteral("scan%1.tif").arg(n));
        ZoneFormPages::writePages(bf.file, {ZoneFormPages::scanForm(bf.form, bf.scan)});
        bf.zdx = designZdx(f, bf.form, n);
        f.forms.push_back(std::move(bf));
    }
    f.ok = true;
    return f;
}

struct Tally
{
    int exact = 0, wrongFlagged = 0, wrongPassed = 0, rightFlagged = 0, fields = 0;
};

Tally readAll(Fixture& f, int workers)
{
    Tally t;
    QList<int32_t> indexes;
    for (int i = 0; i < kFields; ++i)
        indexes.append(i);
    for (BenchForm& bf : f.forms) {
        ImageControl work;
        ZDX_Class& zdx = *bf.zdx;
        for (int i = 0; i < kFields; ++i)
            zdx.Fields().item_index(i)->setValidationError(false);
        const QList<ImagePoint> found = FindRegistrationPointsInParallel(zdx, bf.file, 1, workers);
        if (qEnvironmentVariableIsSet("VELMORA_BENCH_MISSES"))
            for (int i = 0; i < found.size(); ++i)
                std::fprintf(stderr, "form %d point %d: %d,%d\n", int(&bf - &f.forms[0]), i, found[i].X,
                             found[i].Y);
        const PageAlignment alignment =
            AlignmentFromPoints(*zdx.TemplatePages().item_index(0), found, bf.scan.dpi, bf.scan.dpi);
        const QList<FieldReading> readings = ReadPageFields(zdx, indexes, bf.file, 1, alignment, workers);
        for (int i = 0; i < readings.size(); ++i) {
            ++t.fields;
            const bool right = readings[i].value == bf.form.fields[i].value;
            const bool flagged = readings[i].validationError || !readings[i].ok;
            if (right) ++t.exact;
            if (right && flagged) ++t.rightFlagged;
            if (!right && flagged) ++t.wrongFlagged;
            if (!right && !flagged) ++t.wrongPassed;
            if (!right && qEnvironmentVariableIsSet("VELMORA_BENCH_MISSES"))
                std::fprintf(stderr, "form %d field %d: %s read as %s (%s)\n", int(&bf - &f.forms[0]), i,
                             qPrintable(bf.form.fields[i].value), qPrintable(readings[i].value),
                             qPrintable(readings[i].text));
        }
    }
    return t;
}

void BM_Ours(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the forms could not be made");
        return;
    }
    const int workers = state.range(0) > 0 ? static_cast<int>(state.range(0)) : QThread::idealThreadCount();
    Tally t;
    QElapsedTimer clock;
    qint64 ns = 0;
    for (auto _ : state) {
        clock.start();
        t = readAll(f, workers);
        ns += clock.nsecsElapsed();
    }
    const double seconds = ns / 1e9 / state.iterations();
    state.counters["fields_per_s"] = t.fields / seconds;
    state.counters["accuracy_pct"] = 100.0 * t.exact / std::max(1, t.fields);
    state.counters["wrong_flagged"] = t.wrongFlagged;
    state.counters["wrong_passed"] = t.wrongPassed;
    state.counters["right_flagged"] = t.rightFlagged;
    state.counters["workers"] = workers;
}

// The peer: one tesseract process per page reads the page's zones (a list file of cut-out
// zone images, page segmentation 6: one block of text), several pages at once.
struct PeerTally
{
    int exact = 0, fields = 0;
    QString error;
};

PeerTally peerRead(Fixture& f, bool perfectAlignment, int processes)
{
    PeerTally t;
    QTemporaryDir work;
    struct Job
    {
        BenchForm* form;
        QString list, out;
    };
    std::vector<Job> jobs;
    for (BenchForm& bf : f.forms) {
        ImageControl page;
        page.setPageNumber(1);
        page.setFileName(bf.file);
        const ZoneFormPages::Scan& s = bf.scan;
        const double k = s.dpi / 300.0;
        // Where the scan really moved a template point (the scan's own transform).
        QTransform truth;
        const double w = ZoneFormPages::kWidth * k, h = ZoneFormPages::kHeight * k;
        truth.translate(s.dxMm / 25.4 * s.dpi, s.dyMm / 25.4 * s.dpi);
        truth.translate(std::round(w) / 2.0, std::round(h) / 2.0);
        truth.rotate(-s.degrees);
        truth.scale(s.scale * k, s.scale * k);
        truth.translate(-ZoneFormPages::kWidth / 2.0, -ZoneFormPages::kHeight / 2.0);
        PageAlignment alignment = AlignmentByResolution(300, 300, s.dpi, s.dpi);
        if (perfectAlignment) alignment.templateToPage = truth;
        QStringList images;
        for (int i = 0; i < bf.form.fields.size(); ++i) {
            ImageControl zone;
            zone.assignImage(page.copyImage());
            const QRect r = alignment.mapRect(bf.form.fields[i].zone);
            zone.crop(r);
            const QString name = work.filePath(QStringLiteral("f%1_z%2.png").arg(&bf - &f.forms[0]).arg(i));
            zone.image().toQImage().save(name);
            images.append(name);
        }
        Job job{&bf, work.filePath(QStringLiteral("list%1.txt").arg(jobs.size())),
                work.filePath(QStringLiteral("out%1").arg(jobs.size()))};
        QFile list(job.list);
        list.open(QIODevice::WriteOnly);
        list.write(images.join(u'\n').toUtf8() + "\n");
        jobs.push_back(job);
    }
    // Several processes at once.
    size_t next = 0;
    std::vector<std::unique_ptr<QProcess>> running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    auto start = [&](const Job& job) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral("tesseract"),
                 {job.list, job.out, QStringLiteral("--psm"), QStringLiteral("6"), QStringLiteral("-l"),
                  QStringLiteral("eng")});
        return p;
    };
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < processes)
            running.push_back(start(jobs[next++]));
        running.front()->waitForFinished(-1);
        if (running.front()->exitCode() != 0) t.error = QStringLiteral("tesseract failed");
        running.erase(running.begin());
    }
    for (const Job& job : jobs) {
        QFile out(job.out + QStringLiteral(".txt"));
        out.open(QIODevice::ReadOnly);
        // One text per image, ended by a form feed.
        const QStringList texts = QString::fromUtf8(out.readAll()).split(QChar(12));
        for (int i = 0; i < job.form->form.fields.size(); ++i) {
            ++t.fields;
            QString text = texts.value(i);
            text.replace(u'\n', u' ');
            const QString value = ValidateZone(*job.form->zdx->Fields().item_index(i), text.trimmed());
            if (value == job.form->form.fields[i].value) ++t.exact;
        }
    }
    return t;
}

void BM_Tesseract(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool perfect = state.range(0) != 0;
    const int processes = state.range(1) > 0 ? static_cast<int>(state.range(1)) : QThread::idealThreadCount();
    PeerTally t;
    QElapsedTimer clock;
    qint64 ns = 0;
    for (auto _ : state) {
        clock.start();
        t = peerRead(f, perfect, processes);
        ns += clock.nsecsElapsed();
    }
    if (!t.error.isEmpty()) state.SkipWithError(t.error.toStdString().c_str());
    const double seconds = ns / 1e9 / state.iterations();
    state.counters["fields_per_s"] = t.fields / seconds;
    state.counters["accuracy_pct"] = 100.0 * t.exact / std::max(1, t.fields);
    state.counters["processes"] = processes;
}

} // namespace

BENCHMARK(BM_Ours)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Tesseract)
    ->ArgNames({"perfect_alignment", "processes"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    const int result = RunBenchmarks(argc, argv);
    PLOCR_DLL::Reset();
    return result;
}
