// Zonal indexing of filled forms that stand for real scans (bench/BenchFilledForms.h: layouts
// with printed frames, labels and registration words, values in machine and handwriting-like
// fonts, tick boxes, scans moved, scaled and turned, 200 and 300 dpi, 1 bit and grey with
// noise, specks and dark scanner edges), read through the operator's own road. The set read
// is VELMORA_BENCH_SET: "unseen" (the default; layouts and forms of a seed never used while
// the reading is tuned), "tuning" (the same kind of forms from another seed) or "classic"
// (the three first layouts).
//
// Ours: the program as an operator starts it, on a fresh data folder seeded from the shipped
// Default.cfg, with one ZDX per layout made as an administrator makes it in ZDX Admin with
// every default left alone: a field per printed box (the zone drawn on the frame, a few
// pixels around it; OCR for values, OMR for tick boxes; the kind and format the value needs),
// the registration words as points (box drawn around the word, search text typed, Test
// pressed in the point's window to find its anchor, OK), the template page aligned by its
// registration points. The current job indexes with that ZDX. For each scan the operator
// loads the page, presses F4 and walks the fields with Next Zone; the index panel places
// each zone by the points and reads it with the field's reader and rules. What the operator
// sees is collected: each field's value, whether the panel marked it (its validation-error
// mark), whether Next Zone stopped on it, and where the panel placed the zone. A field the
// panel stopped on is passed as the operator passes it, by going into the next field. The
// forms are split over as many program instances as there are cores, by layout (a site
// would use as many workstations); each instance is this program started with
// --forms-worker on a data folder of its own.
//
// Reported: misses by kind (miss_empty_read: an empty box read as text; miss_lost: nothing read
// where a value is; miss_date_order: day and month changed about; miss_junk: the value with
// something before or after it, a frame edge or a neighbour's label; miss_lookalike: letters
// and digits that look alike; miss_marks: a small mark lost or added; miss_other), for ours
// and for the peer, and the empty boxes the set holds;
// exact-field accuracy after the field's rules, overall and by machine or
// handwriting font, 1 bit or grey, 200 or 300 dpi and field kind (text, date, amount, number
// mask, other numeric), machine print on 1-bit and on grey pages; tick-box accuracy; the alignment error (how
// far each corner of a placed zone lies from the corner of the upright box round the zone where the truth
// puts it, in pixels at 300 dpi: median, 90th percentile, maximum, and pages with a corner over 2 px); wrong
// values marked and unmarked, right values marked (as % of right values); pages stopped on and pages with a
// marked field; CPU seconds per page (from loading the page to closing it; the start and the design are not
// counted). The design's own result is reported too: the registration points whose Test found nothing on
// their template.
//
// The peer, in the same run: the `tesseract` command reading the same value zones cut out at
// their true places on the scan (perfect alignment), one line each (page segmentation 7), as
// many processes as there are cores; its texts go through the same field rules
// (OCR_Code::ValidateZone on the same field). Tick boxes it does not read. Then the same peer
// on the inside of each frame, cut out at its true place and turned straight: the value
// alone, the best a reader told exactly where it is can be given.
//
// VELMORA_BENCH_FORMS=n reads n forms (80 by default); VELMORA_BENCH_MISSES lists every field
// read wrong on stderr (form, field, expected, what was read, marked or not) and every page
// whose zones were placed more than 2 px off; VELMORA_BENCH_RIGHTFLAGGED lists the fields
// read right and marked all the same; VELMORA_BENCH_KEEP keeps the forms, scans and the
// instances' data folders.

#include "../tests/support/BuildProgramFolder.h"
#include "BenchFilledForms.h"
#include "BenchMustWork.h"
#include "BenchProcessTree.h"
#include "BenchSettings.h"

#include "foundation/MsgBox.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/ProfileGlobals.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_RegistrationPoints.h"
#include "settings/ZDX_TemplatePages.h"
#include "startup/Globals_Code.h"
#include "startup/StartupWindows.h"
#include "zdx/designer/ZDX_RegoPoint_Form.h"
#include "zdx/entry/IndexPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace BenchFilledForms;

const QString kWorkerFlag = QStringLiteral("--forms-worker");

QString zdxName(int layout)
{
    return QStringLiteral("Forms %1").arg(layouts()[layout].name);
}

// ---- The administrator's design ---------------------------------------------------------

// The search text the registration point window is given when it opens, and whether its
// Test found the text on the template.
QString gPointSearchText;
bool gPointFound = false;

// The point window as the administrator works it: the search text typed, Test pressed (it
// reads the search area of the template and fills in the anchor), OK pressed.
int answerPointWindow(QWidget& window)
{
    auto* point = qobject_cast<ZDX_RegoPoint_Form*>(&window);
    if (!point) return int(QDialog::Rejected);
    point->SearchText_TextBox->setText(gPointSearchText);
    point->Test_Button->click();
    gPointFound = !point->FoundText_TextBox->text().trimmed().isEmpty();
    if (!point->OK_Button->isEnabled()) return int(QDialog::Rejected);
    point->OK_Button->click();
    return int(QDialog::Accepted);
}

// The ZDX of a layout, made in the current settings as ZDX Admin makes it: a new ZDX with the
// template image in the template folder, its registration points and a field per box. The
// ZDX becomes the current one. Gives the number of points whose Test found nothing on the
// template (the administrator cancels their window; they keep their box and text), or -1
// when the ZDX could not be made.
int designLayout(int layout, const QString& workFolder)
{
    const Layout& l = layouts()[layout];
    const QString name = zdxName(layout);
    UserSettings_Class& user = RequireUserSettings();
    MustWork(user.ZDXS().AddNew(name, QString()), "user.ZDXS().AddNew(name, QString())");
    user.setLastZDXName(name);
    ZDX_Class* z = RequireSettings().CurrentZDX();
    if (!z) return -1;

    const QString templates = user.ZDXTemplatePath().isEmpty() ? workFolder : user.ZDXTemplatePath();
    QDir().mkpath(templates);
    const QString templateName = name + QStringLiteral(".tif");
    PixImage page = PixImage::fromQImage(templateImage(layout).convertToFormat(QImage::Format_Mono));
    page.setResolution(ZoneFormPages::kTemplateDpi, ZoneFormPages::kTemplateDpi);
    if (!ZoneFormPages::writePages(QDir(templates).filePath(templateName), {page})) return -1;
    z->setTemplatePath(templateName);
    MustWork(z->TemplatePages().AddNew(-1, -1), "z->TemplatePages().AddNew(-1, -1)");
    ZDX_TemplatePage_Class& templ = *z->TemplatePages().item_index(0);
    templ.setHorizontalResolution(ZoneFormPages::kTemplateDpi);
    templ.setVerticalResolution(ZoneFormPages::kTemplateDpi);

    // Registration points: a box drawn round each word, its text, Test, OK.
    templ.setTemplateAlignmentType(ZDX_TemplatePage_Class::AlignRegistrationPoints);
    const auto before = MsgBoxTesting::setModalHook(answerPointWindow);
    int missing = 0;
    for (const Mark& m : l.marks) {
        if (!templ.points().AddNew()) return -1;
        const auto point = templ.points().item_index(templ.points().Count() - 1);
        const QRect box = m.ink.adjusted(-20, -20, 20, 20);
        point->setLeft(box.left());
        point->setTop(box.top());
        point->setRight(box.right() + 1);
        point->setbottom(box.bottom() + 1);
        gPointSearchText = m.text;
        gPointFound = false;
        ZDX_RegoPoint_Form dialog;
        dialog.SetupForm(1, point);
        dialog.ShowDialog();
        if (!gPointFound) {
            if (qEnvironmentVariableIsSet("VELMORA_BENCH_MISSES"))
                std::fprintf(stderr, "%s: Test found nothing for the point \"%s\" on the template\n",
                             qPrintable(name), qPrintable(m.text));
            ++missing;
        }
    }
    MsgBoxTesting::setModalHook(before);

    // A field per box: the zone on the frame, the recognition, the value's kind and format.
    for (const Box& b : l.boxes) {
        ZDX_Fields_Collection& fields = z->Fields();
        if (!fields.AddNew(fields.Count(), -1)) return -1;
        ZDX_Field_Class& f = *fields.item_index(fields.Count() - 1);
        f.setName(b.label);
        const QRect r = b.zone();
        f.setZoneLeft(r.left());
        f.setZoneTop(r.top());
        f.setZoneRight(r.right() + 1);
        f.setZoneBottom(r.bottom() + 1);
        f.setZonePageNumber(1);
        f.setRecognitionType(b.kind == Kind::Tick ? 4 : 2);
        switch (b.kind) {
        case Kind::Date:
            // The field window's date type: the format from its list, the lengths of it.
            f.setIsDate(true);
            f.setMinLength(10);
            f.setMaxLength(10);
            break;
        case Kind::Amount:
        case Kind::Card:
        case Kind::Numeric:
            f.setIsNumeric(true);
            break;
        default:
            break;
        }
        if (!b.format.isEmpty()) f.setFormat(b.format);
        if (!b.mask.isEmpty()) f.setInputValidationMask(b.mask);
    }
    MustWork(z->Save(), "z->Save()");
    return missing;
}

// ---- One program instance -----------------------------------------------------------------

// Runs the event loop until done() or the time is up; false on time-out.
bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// What the operator saw of one field.
struct Seen
{
    QString value;
    bool flagged = false;
    bool stopped = false;
    bool processed = false;
    ZoneRect zone{};
};

// One instance: <folder>/forms.txt holds the layout on its first line, then a line
// "number<TAB>scan file" per form. Writes <folder>/result.txt: a line per field
// "form field flagged stopped left top right bottom value" (tab-separated) and a line
// "cpu form seconds" per form.
int runFormsWorker(const QString& folder)
{
    QFile list(folder + QStringLiteral("/forms.txt"));
    if (!list.open(QIODevice::ReadOnly)) return 2;
    const QList<QByteArray> lines = list.readAll().trimmed().split('\n');
    const int layout = lines.value(0).toInt();

    QApplication::setApplicationName(QStringLiteral("Velmora"));
    StartupWindows::setSplashWaitForTests(1);
    Globals_Code::setInstanceWaitForTests(1);
    MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest&) { return int(MsgBoxResult::OK); });
    MsgBoxTesting::setModalHook([](QWidget&) { return 0; });
    int exitCode = 0;
    if (!Globals_Code::StartUp(QString(), &exitCode, BuildProgramFolder())) return 3;
    Main_Form* form = Main_Form::instance();
    if (!form) return 3;
    if (designLayout(layout, folder + QStringLiteral("/templates")) < 0) return 4;
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (!job) return 5;
    job->setIntegrationType(QStringLiteral("ZDX"));
    job->setZDXName(zdxName(layout));
    ZDX_Class* z = RequireSettings().CurrentZDX();
    const int count = z->Fields().Count();
    IndexPanel* panel = form->indexPanel;

    QFile out(folder + QStringLiteral("/result.txt"));
    if (!out.open(QIODevice::WriteOnly)) return 6;
    QList<Seen> seen;
    QObject::connect(panel, &IndexPanel::fieldProcessed, panel, [&](int32_t i) {
        if (i < 0 || i >= seen.size()) return;
        Seen& s = seen[i];
        s.processed = true;
        s.value = form->FieldValue(i);
        s.flagged = s.flagged || z->Fields().item_index(i)->ValidationError();
        s.zone = panel->scaledZone(i);
    });
    for (int k = 1; k < lines.size(); ++k) {
        const QList<QByteArray> parts = lines[k].split('\t');
        const int number = parts.value(0).toInt();
        const QString scan = QString::fromUtf8(parts.value(1));
        seen = QList<Seen>(count);
        const double cpuBefore = BenchProcessTree::cpuSeconds();
        form->gxLoadImageFile(scan);
        if (form->isDocumentLoaded()) {
            Profiling().DocumentIndexed = false;
            form->menus->mnuProfile->trigger(); // F4
            waitUntil([&] { return seen[0].processed; }, 60000);
            // Next Zone from field to field; where the panel stays on a field, the operator
            // goes into the next one.
            for (int i = 0; i + 1 < count && seen[i].processed; ++i) {
                panel->NextZone_Button->click();
                if (!waitUntil([&] { return seen[i + 1].processed || panel->PanelFieldIndex() == i; }, 60000))
                    break;
                QCoreApplication::processEvents();
                if (seen[i + 1].processed) continue;
                seen[i].stopped = true;
                panel->gate().reset();
                panel->ProcessField(i + 1);
                waitUntil([&] { return seen[i + 1].processed; }, 60000);
            }
            if (count > 0 && seen[count - 1].processed) {
                bool spelling = false;
                if (!panel->IsFieldValueValid(*z->Fields().item_index(count - 1), spelling))
                    seen[count - 1].stopped = true;
            }
            panel->Halt_Button->click();
            QCoreApplication::processEvents();
            MustWork(form->CloseDocument(), "form->CloseDocument()");
            if (form->isDocumentLoaded()) form->gxClearForm(true, false);
        }
        const double cpu = BenchProcessTree::cpuSeconds() - cpuBefore;
        for (int i = 0; i < count; ++i) {
            const Seen& s = seen[i];
            QString value = s.value;
            value.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
            out.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
                          .arg(number)
                          .arg(i)
                          .arg(int(s.flagged))
                          .arg(int(s.stopped || !s.processed))
                          .arg(s.zone.Left)
                          .arg(s.zone.Top)
                          .arg(s.zone.Right)
                          .arg(s.zone.Bottom)
                          .arg(value)
                          .toUtf8());
        }
        out.write(QStringLiteral("cpu\t%1\t%2\n").arg(number).arg(cpu, 0, 'f', 4).toUtf8());
        out.flush();
    }
    out.close();
    Globals_Code::ReleaseGlobals();
    PLOCR_DLL::Reset();
    return 0;
}

// ---- The batch ----------------------------------------------------------------------------

struct FormTruth
{
    FilledForm form; // without its image
    QString scanFile;
    QStringList expected;    // per box: the value after the field's rules (a tick box: hit or miss)
    QStringList peerCrops;   // per value box: the zone cut out at its true place ("" for a tick box)
    QStringList peerInsides; // per value box: the inside of its frame, cut out straight at its true place
};

struct Fixture
{
    QTemporaryDir dir;
    std::vector<FormTruth> forms;
    std::vector<QString> workers;                 // folders
    std::unique_ptr<VelmoraSettings_Class> rules; // the three ZDXs, for the peer's texts
    int designPointsMissing = 0;                  // registration points Test did not find on their template
    QString error;
};

ZDX_Field_Class& fieldOf(Fixture& f, int layout, int box)
{
    ZDX_Class* z = f.rules->UserSettings().ZDXS().Item(zdxName(layout)).get();
    return *z->Fields().item_index(box);
}

// The frame lines (at most 4 template pixels) and a pixel beside them, left out of the
// inside the peer reads.
constexpr int kPeerInset = 5;

// Makes form n, writes its scan and the peer's zone images (cut at the true places).
void makeForm(FormTruth& t, int n, const QString& folder)
{
    t.form = fillForm(n);
    const QImage scan = scanImage(t.form);
    t.scanFile = QStringLiteral("%1/scan%2.tif").arg(folder).arg(n);
    writeScan(t.scanFile, scan, t.form.scan.geometry.dpi);
    const QImage grey = scan.convertToFormat(QImage::Format_Grayscale8);
    const Layout& l = layouts()[t.form.layout];
    for (int i = 0; i < l.boxes.size(); ++i) {
        if (l.boxes[i].kind == Kind::Tick) {
            t.peerCrops << QString();
            t.peerInsides << QString();
            continue;
        }
        const QRect r = t.form.trueCorners(i).boundingRect().toAlignedRect() & grey.rect();
        const QString crop = QStringLiteral("%1/peer%2_%3.png").arg(folder).arg(n).arg(i);
        grey.copy(r).save(crop);
        t.peerCrops << crop;
        // The frame's inside, turned straight and at the scan's resolution: the value alone,
        // as a reader told exactly where it is would see it.
        const QRect inside = l.boxes[i].frame.adjusted(kPeerInset, kPeerInset, -kPeerInset, -kPeerInset);
        const double k = t.form.scan.geometry.dpi / 300.0;
        QImage straight(qRound(inside.width() * k), qRound(inside.height() * k), QImage::Format_Grayscale8);
        straight.fill(Qt::white);
        {
            QPainter p(&straight);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setTransform(t.form.truth().inverted() * QTransform::fromTranslate(-inside.x(), -inside.y()) *
                           QTransform::fromScale(k, k));
            p.drawImage(0, 0, grey);
        }
        const QString insideFile = QStringLiteral("%1/inside%2_%3.png").arg(folder).arg(n).arg(i);
        straight.save(insideFile);
        t.peerInsides << insideFile;
    }
    t.form.image = QImage();
}

Fixture& fixture()
{
    static Fixture f;
    if (!f.forms.empty() || !f.error.isEmpty()) return f;
    const int count = formCount();
    const QString folder = f.dir.path();
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_KEEP")) {
        f.dir.setAutoRemove(false);
        std::fprintf(stderr, "forms, scans and settings kept in %s\n", qPrintable(folder));
    }

    // The forms and their scans, made on every core.
    f.forms.resize(size_t(count));
    {
        const int threads = std::max(1, QThread::idealThreadCount());
        std::vector<std::thread> makers;
        for (int w = 0; w < threads; ++w)
            makers.emplace_back([&, w] {
                for (int n = w; n < count; n += threads)
                    makeForm(f.forms[size_t(n)], n, folder);
            });
        for (std::thread& t : makers)
            t.join();
    }

    // The same ZDXs in settings of the bench's own, for the expected values and the peer.
    f.rules = BenchSettings::install(f.dir.filePath(QStringLiteral("rules")));
    BenchSettings::standAlone();
    f.rules->setApplicationPath(BuildProgramFolder());
    for (int t = 0; t < templateCount(); ++t) {
        const int missing = designLayout(t, f.dir.filePath(QStringLiteral("rules/templates")));
        if (missing < 0) f.error = QStringLiteral("the ZDX of layout %1 could not be made").arg(t);
        f.designPointsMissing += std::max(0, missing);
    }
    for (FormTruth& t : f.forms) {
        const Layout& l = layouts()[t.form.layout];
        for (int i = 0; i < l.boxes.size(); ++i) {
            ZDX_Field_Class& field = fieldOf(f, t.form.layout, i);
            if (l.boxes[i].kind == Kind::Tick)
                t.expected << (t.form.ticks[i] ? field.HitValue() : field.MissValue());
            else if (l.boxes[i].kind == Kind::Date)
                // The date as printed, in the field's own order: never through the rules
                // under test.
                t.expected << QString(t.form.values[i]).replace(u'.', u'/');
            else
                t.expected << OCR_Code::ValidateZone(field, t.form.values[i]);
        }
    }

    // The instances: each takes forms of one layout, about as many instances as cores.
    const int cores = std::max(1, QThread::idealThreadCount());
    for (int layout = 0; layout < templateCount(); ++layout) {
        QList<int> mine;
        for (int n = 0; n < count; ++n)
            if (n % templateCount() == layout) mine << n;
        if (mine.isEmpty()) continue;
        const int parts =
            std::clamp(int(std::lround(double(cores) * mine.size() / count)), 1, int(mine.size()));
        for (int p = 0; p < parts; ++p) {
            const QString w = f.dir.filePath(QStringLiteral("worker%1_%2").arg(layout).arg(p));
            QDir().mkpath(w);
            QFile list(w + QStringLiteral("/forms.txt"));
            list.open(QIODevice::WriteOnly);
            list.write(QByteArray::number(layout) + '\n');
            for (int k = int(size_t(p) * mine.size() / parts); k < int(size_t(p + 1) * mine.size() / parts);
                 ++k)
                list.write(QByteArray::number(mine[k]) + '\t' + f.forms[size_t(mine[k])].scanFile.toUtf8() +
                           '\n');
            f.workers.push_back(w);
        }
    }
    return f;
}

// Right and total by split.
struct Split
{
    std::map<std::string, std::pair<int, int>> counts;
    void add(const std::string& key, bool right)
    {
        auto& c = counts[key];
        c.first += right ? 1 : 0;
        c.second += 1;
    }
    void report(benchmark::State& state, const std::string& prefix) const
    {
        for (const auto& [key, c] : counts)
            state.counters[prefix + key + "_pct"] = 100.0 * c.first / std::max(1, c.second);
    }
};

// The splits every value field is counted under.
void addValueSplits(Split& s, const FormTruth& t, Kind kind, bool right)
{
    if (kind == Kind::Tick) {
        s.add("tick", right);
        return;
    }
    s.add("acc", right);
    s.add(std::string("acc_") + (t.form.handwriting ? "hand" : "machine"), right);
    s.add(std::string("acc_") + (t.form.scan.geometry.bits == 1 ? "1bit" : "grey"), right);
    // Machine print on 1-bit and on grey pages, each on its own.
    if (!t.form.handwriting)
        s.add(std::string("acc_machine_") + (t.form.scan.geometry.bits == 1 ? "1bit" : "grey"), right);
    s.add(std::string("acc_") + (t.form.scan.geometry.dpi == 200 ? "200dpi" : "300dpi"), right);
    s.add(std::string("acc_") + kindGroup(kind), right);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The kind of a miss: an empty box read as text, a value lost, a date with its day and month
// changed about, junk before or after the value (a frame edge, a neighbour's label), a
// look-alike letter or digit, a small mark lost or added, or any other.
const char* missKind(const QString& expected, const QString& got, Kind kind)
{
    if (expected.isEmpty()) return "empty_read";
    if (got.isEmpty()) return "lost";
    if (kind == Kind::Date && got.size() == 10 && expected.size() == 10 &&
        got.mid(0, 2) == expected.mid(3, 2) && got.mid(3, 2) == expected.mid(0, 2) &&
        got.mid(6) == expected.mid(6))
        return "date_order";
    if (got.size() > expected.size() && got.contains(expected)) return "junk";
    const auto folded = [](QString v) {
        static const char* const pairs[][2] = {{"O", "0"}, {"o", "0"}, {"Q", "0"}, {"D", "0"}, {"I", "1"},
                                               {"l", "1"}, {"|", "1"}, {"i", "1"}, {"S", "5"}, {"s", "5"},
                                               {"B", "8"}, {"Z", "2"}, {"z", "2"}, {"G", "6"}};
        for (const auto& p : pairs)
            v.replace(QLatin1String(p[0]), QLatin1String(p[1]));
        return v;
    };
    if (got.size() == expected.size() && folded(got) == folded(expected)) return "lookalike";
    const auto bare = [](QString v) {
        v.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
        return v;
    };
    if (bare(got) == bare(expected)) return "marks";
    return "other";
}

inline constexpr const char* kMissKinds[] = {"empty_read", "lost",  "date_order", "junk",
                                             "lookalike",  "marks", "other"};

// Misses by kind, and the empty boxes read.
struct MissCounts
{
    std::map<std::string, int> kinds;
    int emptyBoxes = 0;
    void add(const QString& expected, const QString& got, Kind kind)
    {
        if (kind == Kind::Tick) return;
        if (expected.isEmpty()) ++emptyBoxes;
        if (got != expected) ++kinds[missKind(expected, got, kind)];
    }
    void report(benchmark::State& state) const
    {
        for (const char* k : kMissKinds) {
            const auto at = kinds.find(k);
            state.counters[std::string("miss_") + k] = at == kinds.end() ? 0 : at->second;
        }
        state.counters["empty_boxes"] = emptyBoxes;
    }
};

void listMiss(const FormTruth& t, int i, const QString& got, bool flagged, const char* who)
{
    const ZoneFormPages::Scan& g = t.form.scan.geometry;
    std::fprintf(
        stderr, "%s: form %d (%s; %s %d pt; %d dpi, %d bit) field %d %s [%s]: expected \"%s\" got \"%s\"%s\n",
        who, t.form.number, qPrintable(layouts()[t.form.layout].name), qPrintable(t.form.family),
        t.form.points.value(i), g.dpi, g.bits, i, qPrintable(layouts()[t.form.layout].boxes[i].label),
        missKind(t.expected[i], got, layouts()[t.form.layout].boxes[i].kind), qPrintable(t.expected[i]),
        qPrintable(got), flagged ? " (flagged)" : "");
}

void BM_FormsIndexPanel(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    QString failure;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (const QString& w : f.workers) {
            QFile::remove(w + QStringLiteral("/result.txt"));
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
                const QString sub = w + u'/' + QString::fromLatin1(v).toLower();
                QDir().mkpath(sub);
                QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
                env.insert(QString::fromLatin1(v), sub);
            }
            env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(), {kWorkerFlag, w});
            running.push_back(std::move(p));
        }
        for (size_t k = 0; k < running.size(); ++k) {
            running[k]->waitForFinished(-1);
            if (running[k]->exitStatus() != QProcess::NormalExit || running[k]->exitCode() != 0) {
                failure =
                    QStringLiteral("instance %1 failed (%2)").arg(f.workers[k]).arg(running[k]->exitCode());
                std::fprintf(stderr, "%s\n%s\n", qPrintable(failure),
                             running[k]->readAll().right(3000).constData());
            }
        }
    }

    // What the instances saw, against the truth.
    const bool listMisses = qEnvironmentVariableIsSet("VELMORA_BENCH_MISSES");
    Split split;
    MissCounts misses;
    int wrongFlagged = 0, wrongUnflagged = 0, rightFlagged = 0, right = 0, values = 0;
    int pagesStopped = 0, pagesFlagged = 0, pagesRead = 0, pagesOver2 = 0, unplaced = 0;
    double cpu = 0;
    std::vector<double> cornerErrors;
    std::map<int, std::vector<QStringList>> byForm;
    for (const QString& w : f.workers) {
        QFile result(w + QStringLiteral("/result.txt"));
        if (!result.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : result.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            const QStringList parts = QString::fromUtf8(line).split(u'\t');
            if (parts.value(0) == QLatin1String("cpu"))
                cpu += parts.value(2).toDouble();
            else
                byForm[parts.value(0).toInt()].push_back(parts);
        }
    }
    for (const auto& [number, rows] : byForm) {
        const FormTruth& t = f.forms[size_t(number)];
        const Layout& l = layouts()[t.form.layout];
        ++pagesRead;
        bool stopped = false, flaggedPage = false;
        double worst = 0;
        const double to300 = 300.0 / t.form.scan.geometry.dpi;
        for (const QStringList& r : rows) {
            const int i = r.value(1).toInt();
            if (i < 0 || i >= l.boxes.size()) continue;
            const bool flagged = r.value(2) == QLatin1String("1");
            stopped = stopped || r.value(3) == QLatin1String("1");
            flaggedPage = flaggedPage || flagged;
            const QString got = r.value(8);
            const bool ok = got == t.expected[i];
            addValueSplits(split, t, l.boxes[i].kind, ok);
            misses.add(t.expected[i], got, l.boxes[i].kind);
            if (l.boxes[i].kind != Kind::Tick) {
                ++values;
                if (ok) ++right;
                if (ok && flagged) ++rightFlagged;
                if (!ok && flagged) ++wrongFlagged;
                if (!ok && !flagged) ++wrongUnflagged;
            }
            if (!ok && listMisses) listMiss(t, i, got, flagged, "ours");
            if (ok && flagged && qEnvironmentVariableIsSet("VELMORA_BENCH_RIGHTFLAGGED"))
                listMiss(t, i, got, flagged, "rightflagged");
            // Where the panel placed the zone against the truth's upright box round it.
            const int left = r.value(4).toInt(), top = r.value(5).toInt(), rightEdge = r.value(6).toInt(),
                      bottom = r.value(7).toInt();
            if (left == 0 && top == 0 && rightEdge == 0 && bottom == 0) {
                ++unplaced;
                continue;
            }
            const QRectF truth = t.form.trueCorners(i).boundingRect();
            const QPointF placed[] = {{double(left), double(top)},
                                      {double(rightEdge), double(top)},
                                      {double(left), double(bottom)},
                                      {double(rightEdge), double(bottom)}};
            const QPointF wanted[] = {truth.topLeft(), truth.topRight(), truth.bottomLeft(),
                                      truth.bottomRight()};
            for (int c = 0; c < 4; ++c) {
                const double e =
                    std::hypot(placed[c].x() - wanted[c].x(), placed[c].y() - wanted[c].y()) * to300;
                cornerErrors.push_back(e);
                worst = std::max(worst, e);
            }
        }
        if (stopped) ++pagesStopped;
        if (flaggedPage) ++pagesFlagged;
        if (worst > 2) ++pagesOver2;
        if (worst > 2 && listMisses)
            std::fprintf(stderr,
                         "ours: form %d (%s) placed a zone corner %.1f px (300 dpi) from the truth (%d dpi, "
                         "%d bit, %.2f degrees)\n",
                         t.form.number, qPrintable(layouts()[t.form.layout].name), worst,
                         t.form.scan.geometry.dpi, t.form.scan.geometry.bits, t.form.scan.geometry.degrees);
    }
    if (!failure.isEmpty() && pagesRead == 0) {
        state.SkipWithError(failure.toStdString().c_str());
        return;
    }
    split.report(state, "");
    misses.report(state);
    state.SetLabel(setName(formSet()));
    state.counters["pages"] = pagesRead;
    state.counters["pages_stopped"] = pagesStopped;
    state.counters["pages_flagged"] = pagesFlagged;
    state.counters["wrong_flagged"] = wrongFlagged;
    state.counters["wrong_unflagged"] = wrongUnflagged;
    state.counters["wrong_flagged_pct"] = 100.0 * wrongFlagged / std::max(1, wrongFlagged + wrongUnflagged);
    state.counters["right_flagged_pct"] = 100.0 * rightFlagged / std::max(1, right);
    state.counters["align_med_px"] = percentile(cornerErrors, 0.5);
    state.counters["align_p90_px"] = percentile(cornerErrors, 0.9);
    state.counters["align_max_px"] =
        cornerErrors.empty() ? 0 : *std::max_element(cornerErrors.begin(), cornerErrors.end());
    state.counters["align_pages_over_2px"] = pagesOver2;
    state.counters["zones_unplaced"] = unplaced;
    state.counters["cpu_s_per_page"] = cpu / std::max(1, pagesRead);
    state.counters["instances"] = double(f.workers.size());
    state.counters["design_points_not_found"] = f.designPointsMissing;
}

// ---- The peer -----------------------------------------------------------------------------

void runTesseractPeer(benchmark::State& state, QStringList FormTruth::*crops);

void BM_TesseractTrueZones(benchmark::State& state)
{
    runTesseractPeer(state, &FormTruth::peerCrops);
}

// The same peer on the insides of the frames, straightened: what the engine reads when the
// value alone is cut out exactly.
void BM_TesseractTrueInsides(benchmark::State& state)
{
    runTesseractPeer(state, &FormTruth::peerInsides);
}

void runTesseractPeer(benchmark::State& state, QStringList FormTruth::*crops)
{
    Fixture& f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    const int processes = std::max(1, QThread::idealThreadCount());
    QTemporaryDir work;
    std::vector<QString> texts(f.forms.size());
    double cpu = 0;
    for (auto _ : state) {
        const double before = BenchProcessTree::cpuSeconds();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        std::vector<std::unique_ptr<QProcess>> running;
        std::vector<size_t> runningForm;
        size_t next = 0;
        auto finishFront = [&] {
            running.front()->waitForFinished(-1);
            QFile out(work.filePath(QStringLiteral("out%1.txt").arg(runningForm.front())));
            if (out.open(QIODevice::ReadOnly)) texts[runningForm.front()] = QString::fromUtf8(out.readAll());
            running.erase(running.begin());
            runningForm.erase(runningForm.begin());
        };
        while (next < f.forms.size() || !running.empty()) {
            while (next < f.forms.size() && int(running.size()) < processes) {
                QStringList images;
                for (const QString& c : f.forms[next].*crops)
                    if (!c.isEmpty()) images << c;
                const QString list = work.filePath(QStringLiteral("list%1.txt").arg(next));
                QFile file(list);
                file.open(QIODevice::WriteOnly);
                file.write(images.join(u'\n').toUtf8() + '\n');
                file.close();
                auto p = std::make_unique<QProcess>();
                p->setProcessEnvironment(env);
                p->start(QStringLiteral("tesseract"),
                         {list, work.filePath(QStringLiteral("out%1").arg(next)), QStringLiteral("--psm"),
                          QStringLiteral("7"), QStringLiteral("-l"), QStringLiteral("eng")});
                running.push_back(std::move(p));
                runningForm.push_back(next);
                ++next;
            }
            finishFront();
        }
        cpu = BenchProcessTree::cpuSeconds() - before;
    }
    const bool listMisses = qEnvironmentVariableIsSet("VELMORA_BENCH_MISSES");
    Split split;
    MissCounts misses;
    for (const FormTruth& t : f.forms) {
        const Layout& l = layouts()[t.form.layout];
        // One text per image, each ended by a form feed.
        const QStringList read = texts[size_t(t.form.number)].split(QChar(12));
        int k = 0;
        for (int i = 0; i < l.boxes.size(); ++i) {
            if (l.boxes[i].kind == Kind::Tick) continue;
            QString text = read.value(k++);
            text.replace(u'\n', u' ');
            const QString got = OCR_Code::ValidateZone(fieldOf(f, t.form.layout, i), text.trimmed());
            const bool ok = got == t.expected[i];
            addValueSplits(split, t, l.boxes[i].kind, ok);
            misses.add(t.expected[i], got, l.boxes[i].kind);
            if (!ok && listMisses) listMiss(t, i, got, false, "tesseract");
        }
    }
    split.report(state, "");
    misses.report(state);
    state.SetLabel(setName(formSet()));
    state.counters["pages"] = double(f.forms.size());
    state.counters["cpu_s_per_page"] = cpu / std::max<size_t>(1, f.forms.size());
    state.counters["processes"] = processes;
}

} // namespace

BENCHMARK(BM_FormsIndexPanel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TesseractTrueZones)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TesseractTrueInsides)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == kWorkerFlag) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runFormsWorker(QString::fromLocal8Bit(argv[2]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    InstallSettings(nullptr);
    PLOCR_DLL::Reset();
    return 0;
}
