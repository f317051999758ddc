// A start of the program as the operator has it: a fresh process on a fresh data folder
// seeded from the shipped Default.cfg, through the real start-up routine, to the first
// paint of the main window. Its peer, in the same run, is a bare Qt QMainWindow with a
// toolbar of the same size (the same number of buttons at the same icon size) started
// in a fresh process the same way.
//
// Each round runs this program again as a child (Qt keeps its icons and fonts for the
// life of a process, so only a fresh process shows what a start costs). The child
// measures itself and reports:
//   time             from its main() to the first paint of the main window (the
//                    benchmark's manual time);
//   show_to_paint_ms from the main window's show to its first paint;
//   cpu_s            its user + system CPU seconds up to the first paint;
//   peak_MB          its peak resident size (ru_maxrss) up to the first paint.
// Arg 1 runs the child on one core, Arg 0 on all. The program's rows also give its CPU
// and peak memory over the bare window's from the same run (run the peer's row first,
// as registered).

#include "BenchMain.h"
#include "foundation/MsgBox.h"
#include "startup/Globals_Code.h"
#include "startup/StartupWindows.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {
constexpr const char* kChildVelmora = "--start-child=velmora";
constexpr const char* kChildBare = "--start-child=bare";
constexpr const char* kOneCore = "--one-core";
// The main toolbar's buttons (the page-number box besides) and their icon size.
constexpr int kToolbarButtons = 29;
constexpr int kIconSize = 16;
// A child that never paints is ended after this long.
constexpr int kChildLimitMs = 60000;

struct ChildResult
{
    double firstPaintMs = 0;
    double showToPaintMs = 0;
    double cpuSeconds = 0;
    double peakMB = 0;
};

// ---- the child ------------------------------------------------------------------------

// Notes the show of the window named windowName and the end of its first paint.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const QString& windowName) : m_name(windowName) {}
    bool painted() const { return m_painted; }
    qint64 shownAtNs = -1;
    qint64 paintedAtNs = -1;
    QElapsedTimer* clock = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_painted || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget->isWindow() && widget->objectName() == m_name &&
            shownAtNs < 0) {
            shownAtNs = clock->nsecsElapsed();
        } else if (event->type() == QEvent::Paint && widget->window()->objectName() == m_name &&
                   !m_painting) {
            // The window and all its children paint in one pass: the first paint is over
            // when the events queued behind that pass come up.
            m_painting = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    paintedAtNs = clock->nsecsElapsed();
                    m_painted = true;
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QString m_name;
    bool m_painting = false;
    bool m_painted = false;
};

void keepToOneCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
    }
}

// A plain 16 x 16 icon for the bare window's buttons.
QIcon plainIcon(int n)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(1, 1, kIconSize - 3, kIconSize - 3);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(n % 10));
    return QIcon(pixmap);
}

int runChild(int argc, char** argv, bool velmora, bool oneCore)
{
    QElapsedTimer clock;
    clock.start();
    if (oneCore) keepToOneCore();
    // A fresh data folder for this start.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("TMPDIR", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    PaintWatch watch(velmora ? QStringLiteral("Main_Form") : QStringLiteral("BareWindow"));
    watch.clock = &clock;
    app.installEventFilter(&watch);

    std::unique_ptr<QMainWindow> bare;
    QTemporaryDir program;
    if (velmora) {
        QApplication::setApplicationName(QStringLiteral("Velmora"));
        // The program folder holds the shipped seed; the splash and instance waits are cut
        // short and any question is answered at once, so the start runs straight through.
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"),
                    program.filePath(QStringLiteral("Default.cfg")));
        StartupWindows::setSplashWaitForTests(1);
        Globals_Code::setInstanceWaitForTests(1);
        MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest&) { return int(MsgBoxResult::OK); });
        MsgBoxTesting::setModalHook([](QWidget&) { return 0; });
        int exitCode = 0;
        if (!Globals_Code::StartUp(QString(), &exitCode, program.path())) {
            std::fprintf(stderr, "start-up failed (%d)\n", exitCode);
            return 2;
        }
    } else {
        bare = std::make_unique<QMainWindow>();
        bare->setObjectName(QStringLiteral("BareWindow"));
        auto* toolbar = new QToolBar(bare.get());
        toolbar->setIconSize(QSize(kIconSize, kIconSize));
        bare->addToolBar(Qt::TopToolBarArea, toolbar);
        for (int i = 0; i < kToolbarButtons; ++i)
            toolbar->addAction(plainIcon(i), QStringLiteral("Button %1").arg(i));
        toolbar->addWidget(new QLineEdit(toolbar));
        bare->resize(1024, 768);
        bare->show();
    }
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted() && limit.elapsed() < kChildLimitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (!watch.painted()) {
        std::fprintf(stderr, "the main window never painted\n");
        return 3;
    }
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                       usage.ru_stime.tv_usec / 1e6;
    std::printf("RESULT %.3f %.3f %.4f %.1f\n", watch.paintedAtNs / 1e6,
                (watch.paintedAtNs - std::max<qint64>(watch.shownAtNs, 0)) / 1e6, cpu,
                usage.ru_maxrss / 1024.0);
    std::fflush(stdout);
    if (velmora) Globals_Code::ReleaseGlobals();
    return 0;
}

// ---- the benchmarks -------------------------------------------------------------------

bool runOnce(const char* kind, bool oneCore, ChildResult* result, QString* error)
{
    QStringList arguments{QString::fromLatin1(kind)};
    if (oneCore) arguments << QString::fromLatin1(kOneCore);
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(kChildLimitMs + 10000) || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        *error = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
        return false;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT ")) continue;
        const QList<QByteArray> parts = line.mid(7).split(' ');
        if (parts.size() != 4) break;
        *result =
            ChildResult{parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()};
        return true;
    }
    *error = QStringLiteral("no result from the child");
    return false;
}

// The bare window's figures of this run, per core setting, for the program's ratios.
ChildResult gBare[2];

void timeStarts(benchmark::State& state, const char* kind)
{
    const bool oneCore = state.range(0) == 1;
    ChildResult sum;
    int rounds = 0;
    for (auto _ : state) {
        ChildResult r;
        QString error;
        if (!runOnce(kind, oneCore, &r, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(r.firstPaintMs / 1000.0);
        sum.firstPaintMs += r.firstPaintMs;
        sum.showToPaintMs += r.showToPaintMs;
        sum.cpuSeconds += r.cpuSeconds;
        sum.peakMB = std::max(sum.peakMB, r.peakMB);
        ++rounds;
    }
    if (rounds == 0) return;
    const ChildResult mean{sum.firstPaintMs / rounds, sum.showToPaintMs / rounds, sum.cpuSeconds / rounds,
                           sum.peakMB};
    state.counters["show_to_paint_ms"] = mean.showToPaintMs;
    state.counters["cpu_s"] = mean.cpuSeconds;
    state.counters["peak_MB"] = mean.peakMB;
    if (std::strcmp(kind, kChildBare) == 0) {
        gBare[oneCore ? 1 : 0] = mean;
    } else if (const ChildResult& bare = gBare[oneCore ? 1 : 0]; bare.cpuSeconds > 0) {
        state.counters["cpu_vs_bare"] = mean.cpuSeconds / bare.cpuSeconds;
        state.counters["paint_vs_bare"] = mean.firstPaintMs / bare.firstPaintMs;
        state.counters["peak_vs_bare"] = mean.peakMB / bare.peakMB;
    }
}

void BM_StartBareQtWindowPeer(benchmark::State& state)
{
    timeStarts(state, kChildBare);
}

void BM_StartToFirstPaint(benchmark::State& state)
{
    timeStarts(state, kChildVelmora);
}
} // namespace

BENCHMARK(BM_StartBareQtWindowPeer)
    ->ArgName("one_core")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstPaint)
    ->ArgName("one_core")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const bool oneCore = [&] {
            for (int j = 1; j < argc; ++j)
                if (std::strcmp(argv[j], kOneCore) == 0) return true;
            return false;
        }();
        if (std::strcmp(argv[i], kChildVelmora) == 0) return runChild(argc, argv, true, oneCore);
        if (std::strcmp(argv[i], kChildBare) == 0) return runChild(argc, argv, false, oneCore);
    }
    return RunBenchmarks(argc, argv);
}
