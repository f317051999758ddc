// What the operator waits for between documents in the index panel: from the set-up of the
// next document of a 20-field form (SelectZDX, as Submit calls it) to its first field
// processed and shown (the first-field timer's 25 ms, zone location, the outline and the
// OCR reading of the zone, corrected by the field's rules). The form is a 300 dpi bilevel
// scan in the main window; the panel was opened by F4 before timing.
// Peer: the `tesseract` command reading the same first zone, cut out beforehand (one
// process per reading, page segmentation 7: one line). Reported: milliseconds per
// document for ours, per zone for the peer, and the peer's time over ours.

#include "../tests/recognition/ZoneFormPages.h"
#include "BenchMustWork.h"
#include "BenchSettings.h"

#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageControl.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OmitZones.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/entry/IndexPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFields = 20;

struct PanelFixture
{
    QTemporaryDir dir;
    std::unique_ptr<VelmoraSettings_Class> root;
    std::unique_ptr<Main_Form> form;
    ZoneFormPages::Form page;
    QString firstZoneImage;
    bool ready = false;
};

PanelFixture* gPanelFixture = nullptr;

PanelFixture& fixture()
{
    if (!gPanelFixture) gPanelFixture = new PanelFixture;
    PanelFixture& f = *gPanelFixture;
    if (f.ready || f.form) return f;
    f.root = BenchSettings::install(
        f.dir.path(),
        "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + f.dir.path().toUtf8() +
            "\"\r\nOCRDictionary=English\r\nOCRConfidenceThreshold=0\r\n\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\n"
            "LastZDXName=\"Forms\"");
    QFile dictionary(f.dir.filePath(QStringLiteral("ENGLISH.WDC")));
    dictionary.open(QIODevice::WriteOnly);
    dictionary.write("dictionary");
    dictionary.close();
    f.root->setApplicationPath(f.dir.path());
    BenchSettings::standAlone();

    f.page = ZoneFormPages::drawForm(11, kFields);
    ZDX_Class& z = *f.root->CurrentZDX();
    MustWork(z.TemplatePages().AddNew(-1, -1), "z.TemplatePages().AddNew(-1, -1)");
    ZDX_TemplatePage_Class& templ = *z.TemplatePages().item_index(0);
    templ.setHorizontalResolution(ZoneFormPages::kTemplateDpi);
    templ.setVerticalResolution(ZoneFormPages::kTemplateDpi);
    MustWork(templ.OmitZones().AddNew(-1, -1), "templ.OmitZones().AddNew(-1, -1)");
    const QRect o = f.page.omitZone;
    templ.OmitZones().item_index(0)->SetRect(ZoneRect{o.left(), o.right() + 1, o.top(), o.bottom() + 1});
    for (const ZoneFormPages::FormField& field : f.page.fields) {
        MustWork(z.Fields().AddNew(z.Fields().Count(), -1), "z.Fields().AddNew(z.Fields().Count(), -1)");
        ZDX_Field_Class& zf = *z.Fields().item_index(z.Fields().Count() - 1);
        zf.setName(field.label);
        const QRect r = field.zone;
        zf.SetZoneRect(ZoneRect{r.left(), r.right() + 1, r.top(), r.bottom() + 1});
        zf.setFormat(field.format);
        zf.setIsNumeric(field.numeric);
        zf.setInputCharactersToRemove(field.remove);
        zf.setOCRConfidenceThreshold(0);
        zf.setUseZoneAsOCRZone(true);
    }

    const QString scan = f.dir.filePath(QStringLiteral("form.tif"));
    const PixImage scanned = ZoneFormPages::scanForm(f.page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1});
    ZoneFormPages::writePages(scan, {scanned});
    ImageControl zone;
    zone.assignImage(scanned);
    MustWork(zone.crop(f.page.fields[0].zone), "zone.crop(f.page.fields[0].zone)");
    f.firstZoneImage = f.dir.filePath(QStringLiteral("zone0.png"));
    zone.image().toQImage().save(f.firstZoneImage);

    f.form = std::make_unique<Main_Form>();
    f.form->gxLoadImageFile(scan);
    Profiling().DocumentIndexed = false;
    f.form->menus->mnuProfile->trigger(); // the first pass opens the panel
    QEventLoop loop;
    QObject::connect(f.form->indexPanel, &IndexPanel::fieldProcessed, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    f.ready = f.form->FieldValue(0) == f.page.fields[0].value;
    return f;
}

void BM_NextDocumentFirstField(benchmark::State& state)
{
    PanelFixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the panel did not read the first field");
        return;
    }
    int wrong = 0;
    for (auto _ : state) {
        // A new document: its values are read again.
        f.form->setFieldValue(0, QString());
        QEventLoop loop;
        QObject::connect(f.form->indexPanel, &IndexPanel::fieldProcessed, &loop, &QEventLoop::quit);
        f.form->SelectZDX(QStringLiteral("Forms"), true);
        loop.exec();
        if (f.form->FieldValue(0) != f.page.fields[0].value) ++wrong;
    }
    state.counters["wrong_values"] = wrong;
}
BENCHMARK(BM_NextDocumentFirstField)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_PeerTesseractFirstZone(benchmark::State& state)
{
    PanelFixture& f = fixture();
    int wrong = 0;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("tesseract"),
                {f.firstZoneImage, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("7")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("tesseract failed");
            return;
        }
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        if (!text.startsWith(f.page.fields[0].value)) ++wrong;
    }
    state.counters["wrong_values"] = wrong;
}
BENCHMARK(BM_PeerTesseractFirstZone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes while the application still exists.
    delete gPanelFixture;
    return 0;
}
