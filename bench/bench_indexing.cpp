// Automatic indexing of a batch: 100 filled forms of 20 OCR fields (one ZDX for all: each
// field's zone holds its value on every form, a stamp at one place is covered by an omit
// zone), "scanned" shifted by up to 8 mm, scaled by up to 3 %, turned by up to 2 degrees, at
// 200 and 300 dpi, bilevel and grey, with specks, and indexed with no operator.
//
// Ours: the road an unattended batch takes through the program. The index panel works one
// document at a time on the window's thread, so the batch is split over as many program
// instances as there are cores (a site would use as many workstations): each is this program
// started with --indexing-worker on a data folder of its own, whose settings file holds a ZDX
// job "Scan" (batch scanning, one page per document) with the ZDX "Forms": the 20 fields
// (zones, number formats, characters to remove, OCR confidence threshold 90, despeckle), the
// registration points and the omit zone, every field moving on by itself and the last one
// pressing Submit instead, data exceptions rerouted on Submit to the job "Exceptions". The
// instance opens the main window, loads its share of the batch as the working document and
// presses F4. From there the program works alone: the panel aligns each page by its points,
// reads every field with its reader and rules and moves on; Submit checks every field and the
// second profiling pass writes the document with its index record (a document with a
// doubtful field goes with its record and the list of its exception fields to the exceptions
// job's input folder); the next document follows. A document the panel stops on for the
// operator (a value that fails a field's check) is counted, and the bench presses Route for
// it (to the exceptions job); its values count as not read.
//
// Accuracy is taken from what Submit wrote: every index record (in the output folder or
// rerouted with its document) is given the form of its batch whose values it agrees with
// most (the values of any two forms all differ), and its values are compared with the form's.
// Reported: documents per minute; field accuracy (exact after the field's rules); documents
// submitted clean, rerouted with exceptions, stopped for the operator and without a record;
// wrong values marked as exceptions, wrong values that passed unmarked, right values marked;
// CPU seconds (this process and every instance) and the peak memory of all of them together.
//
// The peer, in the same run: the `tesseract` command reading the same zones (the ZDX's) cut
// out at the template's positions scaled to the scan's resolution (it has no alignment) and,
// for scale, at the positions the scan really moved them to, one process per page, as many at
// once as there are cores; its texts go through the same field rules. Reported likewise.
//
// The forms, the scans and the settings are made before timing; the timed part runs from
// starting the processes until the last one has ended. VELMORA_BENCH_MISSES lists every
// field written wrong on stderr; VELMORA_BENCH_LOG writes each instance's debug log to
// Debug.log in its folder, and keeps the folders.

#include "../tests/recognition/ZoneFormPages.h"
#include "../tests/support/BuildProgramFolder.h"
#include "BenchMain.h"
#include "BenchMustWork.h"
#include "BenchProcessTree.h"
#include "BenchSettings.h"

#include "forms/ZDX_RouteTo_Form.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageControl.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCR_Code_RegoPoints.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZonePipeline.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OmitZones.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/entry/IndexPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kIndexingForms = 100;
constexpr int kIndexingFields = 20;
constexpr int kIndexingThreshold = 90; // the fields' OCR confidence threshold (the field default)
const QString kIndexingZdx = QStringLiteral("Forms");
const QString kIndexingExceptionsJob = QStringLiteral("Exceptions");
const QString kIndexingWorkerFlag = QStringLiteral("--indexing-worker");

// A form of the batch: its true values and the scan of it.
struct IndexingForm
{
    QList<ZoneFormPages::FormField> fields;
    ZoneFormPages::Scan scan;
    QString file; // the scan alone, for the peer
};

// The ZDX as the designer leaves it: one zone per field for every form of the batch, the
// registration points found on the template, and the omit zone over the stamp.
struct IndexingDesign
{
    QList<ZoneFormPages::FormField> fields; // the first form's, with the common zones
    QList<ZoneFormPages::RegoMark> marks;
    QList<ImagePoint> anchors;
    QRect omitZone;
    QPoint stampAt; // the stamp's text origin
};

struct IndexingWorker
{
    QString folder;
    QList<int> forms; // the batch's pages, in order
};

struct IndexingFixture
{
    QTemporaryDir dir;
    std::vector<IndexingForm> forms;
    IndexingDesign design;
    std::vector<IndexingWorker> workers;
    std::unique_ptr<VelmoraSettings_Class> root; // the design's own settings, for the peer's rules
    ZDX_Class* zdx = nullptr;
    QString error;
};

ZoneFormPages::Scan indexingScanOf(int n)
{
    QRandomGenerator random(2000 + n);
    auto between = [&](double low, double high) { return low + (high - low) * random.generateDouble(); };
    ZoneFormPages::Scan scan;
    scan.dxMm = between(-8, 8);
    scan.dyMm = between(-8, 8);
    scan.scale = between(0.97, 1.03);
    scan.degrees = between(-2, 2);
    scan.dpi = n % 2 ? 200 : 300;
    scan.bits = (n / 2) % 2 ? 8 : 1;
    scan.specks = 200;
    scan.seed = 177 + n;
    return scan;
}

// The stamp of every form at one place of the first field's common zone, right of the
// widest value, where the ZDX's omit zone covers it (drawForm puts it beside each value).
void moveStamp(ZoneFormPages::Form& form, const IndexingDesign& design)
{
    QPainter painter(&form.image);
    painter.fillRect(form.omitZone, Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 11, true));
    painter.drawText(design.stampAt, QStringLiteral("PAID"));
}

// The registration points of the template page, aligning by them: a search box around each
// word and, once found on the template, its anchor.
void addRegistrationPoints(ZDX_TemplatePage_Class& page, const IndexingDesign& d)
{
    page.setTemplateAlignmentType(ZDX_TemplatePage_Class::AlignRegistrationPoints);
    for (int i = 0; i < d.marks.size(); ++i) {
        MustWork(page.points().AddNew(-1, -1), "page.points().AddNew(-1, -1)");
        auto point = page.points().item_index(page.points().Count() - 1);
        const QRect box = d.marks[i].box.adjusted(-10, -10, 10, 10);
        point->SetRect(ZoneRect{box.left(), box.right() + 1, box.top(), box.bottom() + 1});
        point->setSearchAreaPercent(500);
        point->setSearchText(d.marks[i].text);
        point->setMatchPercentageRequired(80);
        if (i < d.anchors.size()) {
            point->setposX(d.anchors[i].X);
            point->setposY(d.anchors[i].Y);
        }
    }
}

void writeJobSettings(const IndexingFixture& f, const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("/out"));
    QDir().mkpath(folder + QStringLiteral("/exceptions"));
    const QByteArray keys =
        "IntegrationType=\"ZDX\"\r\nZDXName=\"" + kIndexingZdx.toUtf8() + "\"\r\nDefOutputDirectory=\"" +
        folder.toUtf8() +
        "/out\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=1\r\n"
        "SuppressProfileMessages=True\r\nOCRDictionary=English\r\nOCRConfidenceThreshold=" +
        QByteArray::number(kIndexingThreshold) + "\r\n\r\n[ZDX]\r\nZDXNames=\"" + kIndexingZdx.toUtf8() +
        "\"\r\nLastZDXName=\"" + kIndexingZdx.toUtf8() + "\"";
    auto root = BenchSettings::install(folder, keys);
    MustWork(RequireUserSettings().Jobs().AddNew(kIndexingExceptionsJob, QString()),
             "RequireUserSettings().Jobs().AddNew(kIndexingExceptionsJob, QString())");
    if (auto job = RequireUserSettings().Jobs().Item(kIndexingExceptionsJob)) {
        MustWork(job->Load(), "job->Load()");
        job->setDefInputDirectory(folder + QStringLiteral("/exceptions"));
        MustWork(job->Save(), "job->Save()");
    }
    ZDX_Class& z = *root->CurrentZDX();
    z.setSuppressZDXMessages(true);
    z.setDefaultRerouteDataExceptionJobType(kIndexingExceptionsJob);
    z.setAutoRerouteExceptionsOnSubmit(true);
    MustWork(z.TemplatePages().AddNew(-1, -1), "z.TemplatePages().AddNew(-1, -1)");
    ZDX_TemplatePage_Class& page = *z.TemplatePages().item_index(0);
    page.setHorizontalResolution(ZoneFormPages::kTemplateDpi);
    page.setVerticalResolution(ZoneFormPages::kTemplateDpi);
    const IndexingDesign& d = f.design;
    addRegistrationPoints(page, d);
    MustWork(page.OmitZones().AddNew(-1, -1), "page.OmitZones().AddNew(-1, -1)");
    const QRect o = d.omitZone;
    page.OmitZones().item_index(0)->SetRect(ZoneRect{o.left(), o.right() + 1, o.top(), o.bottom() + 1});
    for (int i = 0; i < d.fields.size(); ++i) {
        const ZoneFormPages::FormField& ff = d.fields[i];
        MustWork(z.Fields().AddNew(z.Fields().Count(), -1), "z.Fields().AddNew(z.Fields().Count(), -1)");
        ZDX_Field_Class& field = *z.Fields().item_index(z.Fields().Count() - 1);
        field.setName(QStringLiteral("%1 %2").arg(ff.label).arg(i + 1));
        field.SetZoneRect(ZoneRect{ff.zone.left(), ff.zone.right() + 1, ff.zone.top(), ff.zone.bottom() + 1});
        field.setFormat(ff.format);
        field.setIsNumeric(ff.numeric);
        field.setInputCharactersToRemove(ff.remove);
        field.setUseZoneAsOCRZone(true);
        field.setOCRConfidenceThreshold(kIndexingThreshold);
        field.setEnableZoneDespeckle(true);
        field.setZoneDespecklePixels(3);
        // Every field moves on by itself; the last one presses Submit instead.
        const bool last = i == d.fields.size() - 1;
        field.setAutoMoveToNextField(!last);
        field.setAutoSubmitDocument(last);
    }
    MustWork(z.Save(), "z.Save()");
    InstallSettings(nullptr);
}

IndexingFixture& indexingFixture()
{
    static IndexingFixture f;
    if (!f.forms.empty() || !f.error.isEmpty()) return f;
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_LOG")) {
        f.dir.setAutoRemove(false);
        std::fprintf(stderr, "the instances' folders are kept in %s\n", qPrintable(f.dir.path()));
    }
    // The common zones: each field's zones over all the forms.
    IndexingDesign& d = f.design;
    for (int n = 0; n < kIndexingForms; ++n) {
        const ZoneFormPages::Form form = ZoneFormPages::drawForm(n, kIndexingFields);
        if (n == 0) {
            d.fields = form.fields;
            d.marks = form.marks;
        }
        for (int i = 0; i < kIndexingFields; ++i)
            d.fields[i].zone = d.fields[i].zone.united(form.fields[i].zone);
    }
    const QFontMetrics stampMetrics(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 11, true));
    const QRect first = d.fields[0].zone;
    d.stampAt = QPoint(first.right() - 150, first.bottom() - 40);
    d.omitZone = stampMetrics.tightBoundingRect(QStringLiteral("PAID"))
                     .translated(d.stampAt)
                     .adjusted(-25, -25, 25, 25);

    // The template (the first form, its stamp moved) and its registration points.
    {
        f.root = BenchSettings::install(f.dir.filePath(QStringLiteral("design")), "OCRDictionary=English");
        BenchSettings::standAlone();
        f.root->setApplicationPath(BuildProgramFolder());
        ZoneFormPages::Form form = ZoneFormPages::drawForm(0, kIndexingFields);
        moveStamp(form, d);
        const QString templateFile = f.dir.filePath(QStringLiteral("template.tif"));
        ZoneFormPages::writePages(templateFile, {ZoneFormPages::templatePage(form)});
        ZDX_Class probe(QStringLiteral("Probe"));
        probe.setSettingsStore(&f.root->MainStore());
        MustWork(probe.Load(), "probe.Load()");
        MustWork(probe.TemplatePages().AddNew(-1, -1), "probe.TemplatePages().AddNew(-1, -1)");
        ZDX_TemplatePage_Class& page = *probe.TemplatePages().item_index(0);
        page.setHorizontalResolution(ZoneFormPages::kTemplateDpi);
        page.setVerticalResolution(ZoneFormPages::kTemplateDpi);
        addRegistrationPoints(page, d);
        ImageControl work;
        d.anchors = OCR_Code::FindRegistrationPoints(work, probe, templateFile, 1);
        if (d.anchors.size() != d.marks.size()) {
            f.error = QStringLiteral("the registration points were not found on the template");
            return f;
        }
    }

    // The forms, their scans and each worker's batch.
    const int workers = std::max(1, QThread::idealThreadCount());
    for (int w = 0; w < workers; ++w)
        f.workers.push_back(IndexingWorker{f.dir.filePath(QStringLiteral("worker%1").arg(w)), {}});
    for (int n = 0; n < kIndexingForms; ++n) {
        ZoneFormPages::Form form = ZoneFormPages::drawForm(n, kIndexingFields);
        moveStamp(form, d);
        IndexingForm bf;
        bf.fields = form.fields;
        bf.scan = indexingScanOf(n);
        bf.file = f.dir.filePath(QStringLiteral("scan%1.tif").arg(n));
        const PixImage page = ZoneFormPages::scanForm(form, bf.scan);
        IndexingWorker& worker = f.workers[size_t(n) * workers / kIndexingForms];
        QDir().mkpath(worker.folder);
        ImageFiles::SaveOptions options;
        options.compression =
            page.bitsPerPixel() == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
        if (!ZoneFormPages::writePages(bf.file, {page}))
            f.error = QStringLiteral("a scan could not be written");
        options.append = !worker.forms.isEmpty();
        if (!ImageFiles::writePage(worker.folder + QStringLiteral("/batch.tif"), page, {}, options))
            f.error = QStringLiteral("a batch could not be written");
        worker.forms << n;
        f.forms.push_back(std::move(bf));
    }
    for (const IndexingWorker& worker : f.workers)
        writeJobSettings(f, worker.folder);

    // The design's rules for the peer's texts.
    writeJobSettings(f, f.dir.filePath(QStringLiteral("rules")));
    f.root = std::make_unique<VelmoraSettings_Class>();
    f.root->MainStore().setFileName(f.dir.filePath(QStringLiteral("rules/Velmora.cfg")));
    MustWork(f.root->Load(), "f.root->Load()");
    InstallSettings(f.root.get());
    f.zdx = f.root->CurrentZDX();
    if (!f.zdx || f.zdx->Fields().Count() != kIndexingFields)
        f.error = QStringLiteral("the ZDX was not saved");
    return f;
}

// ---- Ours ---------------------------------------------------------------------------------

// One program instance: the batch of its folder indexed from F4 to the last document.
// Writes <folder>/worker.txt: the documents the panel stopped on for the operator.
int runIndexingWorker(const QString& folder)
{
    auto root = std::make_unique<VelmoraSettings_Class>();
    root->MainStore().setFileName(folder + QStringLiteral("/Velmora.cfg"));
    if (!root->Load()) return 2;
    InstallSettings(root.get());
    BenchSettings::standAlone();
    root->setApplicationPath(BuildProgramFolder());
    // VELMORA_BENCH_LOG: each instance's debug log goes to Debug.log in its folder.
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_LOG")) {
        Debug_Code::setIsDebugMode(true);
        Debug_Code::SetLogLevel(4);
        Debug_Code::SetDebugLogFile(folder + QStringLiteral("/Debug.log"));
    }
    // The route window (for a document the panel stopped on) chooses the exceptions job.
    MsgBoxTesting::setModalHook([](QWidget& window) {
        auto* route = qobject_cast<ZDX_RouteTo_Form*>(&window);
        if (!route) return int(QDialog::Rejected);
        const auto items = route->Job_ListBox->findItems(kIndexingExceptionsJob, Qt::MatchExactly);
        if (items.isEmpty()) return int(QDialog::Rejected);
        route->Job_ListBox->setCurrentItem(items.first());
        route->Route_Button->click();
        return int(QDialog::Accepted);
    });
    int stopped = 0;
    {
        auto form = std::make_unique<Main_Form>();
        form->gxLoadImageFile(folder + QStringLiteral("/batch.tif"));
        if (!form->isDocumentLoaded()) return 3;
        const int documents = ImageFiles::pageCount(folder + QStringLiteral("/batch.tif"));
        Profiling().DocumentIndexed = false;
        form->menus->mnuProfile->trigger();

        // The panel works on its own until the last document has gone: the working document
        // is closed, and with it the panel (between two documents the document is away for
        // a moment, the panel is not). It is waiting for the operator when nothing is under
        // way (no field in hand, no timer running) and nothing has moved for 3 seconds.
        QEventLoop loop;
        int progress = 0, seen = -1, idle = 0;
        QObject::connect(form->indexPanel, &IndexPanel::fieldProcessed, &loop, [&] { ++progress; });
        QTimer watch;
        watch.setInterval(500);
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (!form->isDocumentLoaded() && !form->fraZDX->isVisibleTo(form.get())) {
                loop.quit();
                return;
            }
            const bool busy = Startup().IndexingBusy || form->indexPanel->FieldProcessingActive() ||
                              form->Load_Timer->isActive() || form->Submit_Timer->isActive() ||
                              form->Profile_Timer->isActive();
            if (busy || progress != seen) {
                seen = progress;
                idle = 0;
                return;
            }
            if (++idle < 6) return;
            idle = 0;
            if (++stopped > documents) {
                loop.quit(); // the route does not take the documents either
                return;
            }
            form->indexPanel->cmdRoute->click();
        });
        watch.start();
        loop.exec();
    }
    // Where the exceptions job takes its documents in.
    QString exceptions;
    if (auto job = RequireUserSettings().Jobs().Item(kIndexingExceptionsJob)) {
        if (!job->isLoaded()) MustWork(job->Load(), "job->Load()");
        exceptions = job->DefInputDirectory();
    }
    QFile result(folder + QStringLiteral("/worker.txt"));
    if (!result.open(QIODevice::WriteOnly)) return 4;
    result.write(QByteArray::number(stopped) + '\n' + exceptions.toUtf8());
    result.close();
    InstallSettings(nullptr);
    PLOCR_DLL::Reset();
    return 0;
}

// The fields of an index record ("a","b""c",...).
QStringList indexingRecordFields(const QString& line)
{
    QStringList out;
    QString current;
    bool quoted = false;
    for (int k = 0; k < line.size(); ++k) {
        const QChar c = line[k];
        if (quoted) {
            if (c == u'"' && k + 1 < line.size() && line[k + 1] == u'"') {
                current += u'"';
                ++k;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

// An index record as Submit wrote it: the zone values, and the numbers of the fields it
// marked as exceptions (the .ze file beside a rerouted document's record).
struct IndexingRecord
{
    QStringList values;
    QList<int> exceptionFields; // 1-based
};

QList<IndexingRecord> indexingRecordsBelow(const QString& folder)
{
    QList<IndexingRecord> records;
    if (folder.isEmpty()) return records;
    QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile in(file), ze(file.chopped(4) + QStringLiteral(".ze"));
        if (!in.open(QIODevice::ReadOnly)) continue;
        QList<QByteArray> exceptionLines;
        if (ze.open(QIODevice::ReadOnly)) exceptionLines = ze.readAll().split('\n');
        int line = 0;
        for (const QByteArray& text : in.readAll().split('\n')) {
            if (text.trimmed().isEmpty()) continue;
            IndexingRecord r;
            r.values = indexingRecordFields(QString::fromUtf8(text.trimmed())).mid(5);
            for (const QByteArray& n : exceptionLines.value(line).trimmed().split(','))
                if (!n.isEmpty()) r.exceptionFields << n.toInt();
            records << r;
            ++line;
        }
    }
    return records;
}

struct IndexingTally
{
    int documents = 0, clean = 0, rerouted = 0, stopped = 0, missing = 0, extra = 0;
    int fields = 0, exact = 0, wrongPassed = 0, wrongFlagged = 0, rightFlagged = 0;
    QString error;
};

void BM_OursAutomaticIndexing(benchmark::State& state)
{
    IndexingFixture& f = indexingFixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    IndexingTally t;
    double seconds = 0, cpu = 0, peak = 0;
    for (auto _ : state) {
        for (const IndexingWorker& w : f.workers)
            for (const char* sub : {"out", "exceptions"}) {
                QDir(w.folder + u'/' + QLatin1String(sub)).removeRecursively();
                QDir().mkpath(w.folder + u'/' + QLatin1String(sub));
            }
        BenchProcessTree::MemorySampler sampler;
        const double cpuBefore = BenchProcessTree::cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QProcess>> running;
        for (const IndexingWorker& w : f.workers) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(), {kIndexingWorkerFlag, w.folder});
            running.push_back(std::move(p));
        }
        for (size_t k = 0; k < running.size(); ++k) {
            running[k]->waitForFinished(-1);
            if (running[k]->exitStatus() != QProcess::NormalExit || running[k]->exitCode() != 0) {
                t.error = QStringLiteral("worker %1 failed (%2)").arg(k).arg(running[k]->exitCode());
                std::fprintf(stderr, "%s\n", running[k]->readAll().right(4000).constData());
            }
        }
        seconds = clock.nsecsElapsed() / 1e9;
        sampler.stop();
        cpu = BenchProcessTree::cpuSeconds() - cpuBefore - sampler.samplerCpuSeconds();
        peak = sampler.peakTreeMegabytes();
    }
    if (!t.error.isEmpty()) {
        state.SkipWithError(t.error.toStdString().c_str());
        return;
    }
    const bool listMisses = qEnvironmentVariableIsSet("VELMORA_BENCH_MISSES");
    for (const IndexingWorker& w : f.workers) {
        QFile result(w.folder + QStringLiteral("/worker.txt"));
        QList<QByteArray> lines;
        if (result.open(QIODevice::ReadOnly)) lines = result.readAll().split('\n');
        t.stopped += lines.value(0).toInt();
        const QString exceptions = QString::fromUtf8(lines.value(1));
        // Each record is given the form of its batch whose values it agrees with most (the
        // values of different forms all differ; rerouted documents are renamed, so their
        // names do not give the batch's order).
        struct Found
        {
            IndexingRecord record;
            bool rerouted = false;
        };
        std::vector<Found> found;
        for (bool rerouted : {false, true})
            for (const IndexingRecord& r :
                 indexingRecordsBelow(rerouted ? exceptions : w.folder + QStringLiteral("/out")))
                found.push_back(Found{r, rerouted});
        QList<int> forms = w.forms;
        for (size_t k = 0; k < found.size(); ++k) {
            int best = -1, bestScore = -1;
            for (int n : forms) {
                int score = 0;
                for (int i = 0; i < kIndexingFields; ++i)
                    if (found[k].record.values.value(i) == f.forms[n].fields[i].value) ++score;
                if (score > bestScore) {
                    best = n;
                    bestScore = score;
                }
            }
            if (best < 0 || !forms.removeOne(best)) {
                ++t.extra;
                continue;
            }
            ++t.documents;
            if (found[k].rerouted)
                ++t.rerouted;
            else
                ++t.clean;
            for (int i = 0; i < kIndexingFields; ++i) {
                const QString value = found[k].record.values.value(i);
                const bool right = value == f.forms[best].fields[i].value;
                const bool flagged = found[k].record.exceptionFields.contains(i + 1);
                if (right) ++t.exact;
                if (right && flagged) ++t.rightFlagged;
                if (!right && flagged) ++t.wrongFlagged;
                if (!right && !flagged) ++t.wrongPassed;
                if (!right && listMisses)
                    std::fprintf(stderr, "form %d field %d: %s written as %s%s\n", best, i,
                                 qPrintable(f.forms[best].fields[i].value), qPrintable(value),
                                 flagged ? " (marked as an exception)" : "");
            }
        }
        t.missing += forms.size();
    }
    t.fields = kIndexingForms * kIndexingFields;
    state.counters["docs_per_min"] = kIndexingForms / seconds * 60.0;
    state.counters["accuracy_pct"] = 100.0 * t.exact / t.fields;
    state.counters["docs_clean"] = t.clean;
    state.counters["docs_rerouted"] = t.rerouted;
    state.counters["docs_stopped"] = t.stopped;
    state.counters["docs_no_record"] = t.missing;
    state.counters["records_extra"] = t.extra;
    state.counters["wrong_flagged"] = t.wrongFlagged;
    state.counters["wrong_passed"] = t.wrongPassed;
    state.counters["right_flagged"] = t.rightFlagged;
    state.counters["cpu_s"] = cpu;
    state.counters["peak_mb"] = peak;
    state.counters["processes"] = double(f.workers.size());
}

// ---- The peer -----------------------------------------------------------------------------

struct IndexingPeerTally
{
    int exact = 0, fields = 0;
    QString error;
};

IndexingPeerTally indexingPeerRead(IndexingFixture& f, bool perfectAlignment, int processes)
{
    IndexingPeerTally t;
    QTemporaryDir work;
    struct Job
    {
        int form;
        QString list, out;
    };
    std::vector<Job> jobs;
    for (int n = 0; n < int(f.forms.size()); ++n) {
        const IndexingForm& bf = f.forms[n];
        ImageControl page;
        page.setPageNumber(1);
        MustWork(page.setFileName(bf.file), "page.setFileName(bf.file)");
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
        OCR_Code::PageAlignment alignment = OCR_Code::AlignmentByResolution(300, 300, s.dpi, s.dpi);
        if (perfectAlignment) alignment.templateToPage = truth;
        QStringList images;
        for (int i = 0; i < kIndexingFields; ++i) {
            ImageControl zone;
            zone.assignImage(page.copyImage());
            MustWork(zone.crop(alignment.mapRect(f.design.fields[i].zone)),
                     "zone.crop(alignment.mapRect(f.design.fields[i].zone))");
            const QString name = work.filePath(QStringLiteral("f%1_z%2.png").arg(n).arg(i));
            zone.image().toQImage().save(name);
            images.append(name);
        }
        Job job{n, work.filePath(QStringLiteral("list%1.txt").arg(n)),
                work.filePath(QStringLiteral("out%1").arg(n))};
        QFile list(job.list);
        list.open(QIODevice::WriteOnly);
        list.write(images.join(u'\n').toUtf8() + "\n");
        jobs.push_back(job);
    }
    size_t next = 0;
    std::vector<std::unique_ptr<QProcess>> running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && int(running.size()) < processes) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(QStringLiteral("tesseract"),
                     {jobs[next].list, jobs[next].out, QStringLiteral("--psm"), QStringLiteral("6"),
                      QStringLiteral("-l"), QStringLiteral("eng")});
            ++next;
            running.push_back(std::move(p));
        }
        running.front()->waitForFinished(-1);
        if (running.front()->exitCode() != 0) t.error = QStringLiteral("tesseract failed");
        running.erase(running.begin());
    }
    for (const Job& job : jobs) {
        QFile out(job.out + QStringLiteral(".txt"));
        out.open(QIODevice::ReadOnly);
        // One text per image, ended by a form feed.
        const QStringList texts = QString::fromUtf8(out.readAll()).split(QChar(12));
        for (int i = 0; i < kIndexingFields; ++i) {
            ++t.fields;
            QString text = texts.value(i);
            text.replace(u'\n', u' ');
            const QString value = OCR_Code::ValidateZone(*f.zdx->Fields().item_index(i), text.trimmed());
            if (value == f.forms[job.form].fields[i].value) ++t.exact;
        }
    }
    return t;
}

void BM_TesseractPerPage(benchmark::State& state)
{
    IndexingFixture& f = indexingFixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    const bool perfect = state.range(0) != 0;
    const int processes = std::max(1, QThread::idealThreadCount());
    IndexingPeerTally t;
    double seconds = 0, cpu = 0, peak = 0;
    for (auto _ : state) {
        BenchProcessTree::MemorySampler sampler;
        const double cpuBefore = BenchProcessTree::cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        t = indexingPeerRead(f, perfect, processes);
        seconds = clock.nsecsElapsed() / 1e9;
        sampler.stop();
        cpu = BenchProcessTree::cpuSeconds() - cpuBefore - sampler.samplerCpuSeconds();
        peak = sampler.peakTreeMegabytes();
    }
    if (!t.error.isEmpty()) {
        state.SkipWithError(t.error.toStdString().c_str());
        return;
    }
    state.counters["docs_per_min"] = kIndexingForms / seconds * 60.0;
    state.counters["accuracy_pct"] = 100.0 * t.exact / std::max(1, t.fields);
    state.counters["cpu_s"] = cpu;
    state.counters["peak_mb"] = peak;
    state.counters["processes"] = processes;
}

} // namespace

BENCHMARK(BM_OursAutomaticIndexing)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TesseractPerPage)
    ->ArgName("perfect_alignment")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == kIndexingWorkerFlag) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runIndexingWorker(QString::fromLocal8Bit(argv[2]));
    }
    const int result = RunBenchmarks(argc, argv);
    InstallSettings(nullptr);
    PLOCR_DLL::Reset();
    return result;
}
