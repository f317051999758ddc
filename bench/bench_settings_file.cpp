// The settings file under a realistic load: a file of N jobs with 60 non-default keys
// each is loaded, every key of every job is read once, one key of each job is changed
// and all jobs are saved in bulk mode. The same work through QSettings (INI format) runs
// beside it as the peer. Both must grow linearly with N.
//
// The program's start on a fresh data folder whose seed (the shipped Default.cfg grown
// to N jobs) lies beside the program, and a later start on the folder the first start
// left, both through the real start-up routine up to the shown main window. Their peer
// reads the same seed whole through QSettings and writes it once: a first start should
// cost no more than one load and one save of the file.

#include "BenchMain.h"
#include "BenchMustWork.h"
#include "foundation/MsgBox.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/NamedCollection.h"
#include "settings/SettingsObject.h"
#include "startup/Globals_Code.h"
#include "startup/StartupWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int kKeys = 60;

const std::vector<KeyEntry>& benchKeys()
{
    static const std::vector<KeyEntry> keys = [] {
        std::vector<KeyEntry> out;
        static std::vector<QByteArray> names;
        names.reserve(kKeys);
        for (int i = 0; i < kKeys; ++i) {
            names.push_back(QByteArray("Key") + QByteArray::number(i));
            const KeyType type = i % 3 == 0 ? KeyType::Long : i % 3 == 1 ? KeyType::String : KeyType::Boolean;
            const QVariant def = type == KeyType::Long     ? QVariant::fromValue<int32_t>(0)
                                 : type == KeyType::String ? QVariant(QString())
                                                           : QVariant(false);
            out.push_back(
                KeyEntry{names.back().constData(), names.back().constData(), type, def, KeyOptions()});
        }
        return out;
    }();
    return keys;
}

const SettingsKind& benchKind()
{
    static const SettingsKind kind(QStringLiteral("JobSettings_Class"), QStringLiteral("Job"),
                                   QStringLiteral("Settings_"), QStringLiteral("JOB DEFAULTS"), benchKeys());
    return kind;
}

class BenchJob : public SettingsObject
{
public:
    explicit BenchJob(const QString& name) : SettingsObject(benchKind(), name) {}
};

class BenchJobs : public NamedCollection<BenchJob>
{
public:
    static const CollectionKind& Kind()
    {
        static const CollectionKind kind{QStringLiteral("JobsSettings_Collection"),
                                         QStringLiteral("Settings"),
                                         QStringLiteral("SettingNames"),
                                         QStringLiteral("Loading Job Settings"),
                                         QStringLiteral("Saving Job settings"),
                                         QStringLiteral("Saving Jobs")};
        return kind;
    }
    BenchJobs() : NamedCollection(Kind()) {}

protected:
    NamedCollection* createEmpty() const override { return new BenchJobs(); }
    void raiseTransfering(QString&) override {}
    void raiseCopying(QString&) override {}
    void raiseLoading(QString&) override {}
    void raiseTransfered(QString&) override {}
    void raiseCopied(QString&) override {}
};

// A settings file of n jobs, each holding every key with a value that differs from its default.
QByteArray makeFile(int jobs)
{
    QByteArray out = "[Settings]\r\nSettingNames=\"";
    for (int j = 0; j < jobs; ++j)
        out += (j ? ";" : "") + QByteArray("Job ") + QByteArray::number(j);
    out += "\"\r\n\r\n[JOB DEFAULTS]\r\n";
    for (int k = 0; k < kKeys; ++k)
        out += "Key" + QByteArray::number(k) +
               (k % 3 == 0   ? "=0\r\n"
                : k % 3 == 1 ? "=\"\"\r\n"
                             : "=False\r\n");
    for (int j = 0; j < jobs; ++j) {
        out += "\r\n[Settings_Job " + QByteArray::number(j) + "]\r\n";
        for (int k = 0; k < kKeys; ++k)
            out += "Key" + QByteArray::number(k) +
                   (k % 3 == 0   ? "=" + QByteArray::number(j + k + 1)
                    : k % 3 == 1 ? "=\"value " + QByteArray::number(j) + "\""
                                 : QByteArray("=True")) +
                   "\r\n";
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

void BM_SettingsStore(benchmark::State& state)
{
    const int jobs = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmora.cfg"));
    const QByteArray bytes = makeFile(jobs);
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(path, bytes);
        ProfileFile::DropCache();
        state.ResumeTiming();

        SettingsStore_Class store;
        store.setFileName(path);
        BenchJobs collection;
        collection.setSettingsStore(&store);
        MustWork(collection.Load(false), "collection.Load(false)");
        for (const auto& job : collection.items()) {
            MustWork(job->Load(), "job->Load()"); // reads every key once
            job->setValue(0, job->value(0).toInt() + 1000);
        }
        if (!collection.Save(true)) state.SkipWithError("save failed");
    }
    state.SetComplexityN(jobs);
    state.counters["jobs"] = jobs;
}

// The QSettings peers: each round writes the file afresh (untimed), opens it through
// QSettings (INI format), lets work read and change it, and syncs it back.
template <typename Work> void timeQSettingsRounds(benchmark::State& state, const QByteArray& bytes, Work work)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmora.cfg"));
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(path, bytes);
        state.ResumeTiming();

        QSettings settings(path, QSettings::IniFormat);
        work(settings);
        settings.sync();
    }
    state.SetComplexityN(state.range(0));
    state.counters["jobs"] = static_cast<double>(state.range(0));
}

void BM_QSettingsPeer(benchmark::State& state)
{
    timeQSettingsRounds(state, makeFile(static_cast<int>(state.range(0))), [](QSettings& settings) {
        const QStringList groups = settings.childGroups();
        for (const QString& group : groups) {
            if (!group.startsWith(QStringLiteral("Settings_"))) continue;
            settings.beginGroup(group);
            for (const QString& key : settings.childKeys())
                benchmark::DoNotOptimize(settings.value(key));
            settings.setValue(QStringLiteral("Key0"), settings.value(QStringLiteral("Key0")).toInt() + 1000);
            settings.endGroup();
        }
    });
}

// The shipped Default.cfg grown to n jobs: its [Settings] section with n names, and its
// job sections repeated in turn under the new names. With a version, the seed says it
// was written by that version instead.
QByteArray makeSeed(int jobs, const QByteArray& version = QByteArray())
{
    QFile f(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    QByteArray settings;
    QList<QByteArray> jobBodies;
    QByteArray* into = nullptr;
    for (QByteArray line : f.readAll().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            if (line == "[Settings]") {
                into = &settings;
            } else {
                jobBodies << QByteArray();
                into = &jobBodies.back();
            }
            continue;
        }
        if (!into || line.isEmpty() || line.startsWith(';')) continue;
        if (into == &settings && (line.startsWith("SettingNames=") || line.startsWith("LastSettingName=") ||
                                  (!version.isEmpty() && line.startsWith("SettingsVersion="))))
            continue;
        *into += line + "\r\n";
    }
    QByteArray out = "[Settings]\r\nSettingNames=\"";
    for (int j = 0; j < jobs; ++j)
        out += (j ? ";" : "") + QByteArray("Job ") + QByteArray::number(j);
    out += "\"\r\nLastSettingName=\"Job 0\"\r\n" + settings;
    if (!version.isEmpty()) out += "SettingsVersion=\"" + version + "\"\r\n";
    for (int j = 0; j < jobs && !jobBodies.isEmpty(); ++j)
        out += "\r\n[Settings_Job " + QByteArray::number(j) + "]\r\n" + jobBodies[j % jobBodies.size()];
    return out;
}

// The program folder (with the seed) and the data folders, under the XDG folders that
// main points into a temporary folder.
struct StartFolders
{
    explicit StartFolders(int jobs, const QByteArray& version = QByteArray())
    {
        writeFile(program.filePath(QStringLiteral("Default.cfg")), makeSeed(jobs, version));
        StartupWindows::setSplashWaitForTests(1);
        Globals_Code::setInstanceWaitForTests(1);
        // The start-up hints and any message are answered at once.
        MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest&) { return int(MsgBoxResult::OK); });
        MsgBoxTesting::setModalHook([](QWidget&) { return 0; });
    }
    static void wipeData()
    {
        for (auto where : {QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation})
            QDir(QStandardPaths::writableLocation(where) + QStringLiteral("/Pellinor")).removeRecursively();
        ProfileFile::DropCache();
    }
    bool start()
    {
        int exitCode = 0;
        const bool ok = Globals_Code::StartUp(QString(), &exitCode, program.path());
        Globals_Code::ReleaseGlobals();
        ProfileFile::DropCache();
        return ok;
    }
    QTemporaryDir program;
};

// Each round starts on a wiped data folder (untimed), so the seed beside the program is
// taken up afresh.
void timeFirstStarts(benchmark::State& state, const QByteArray& version = QByteArray())
{
    const int jobs = static_cast<int>(state.range(0));
    StartFolders folders(jobs, version);
    for (auto _ : state) {
        state.PauseTiming();
        StartFolders::wipeData();
        state.ResumeTiming();
        if (!folders.start()) state.SkipWithError("start-up failed");
    }
    state.SetComplexityN(jobs);
    state.counters["jobs"] = jobs;
}

void BM_FirstStart(benchmark::State& state)
{
    timeFirstStarts(state);
}

// A first start on settings written by version 3: the upgrade pass loads every job and
// saves the whole file once.
void BM_FirstStartUpgradingVersion3(benchmark::State& state)
{
    timeFirstStarts(state, "3.0.0");
}

void BM_LaterStart(benchmark::State& state)
{
    const int jobs = static_cast<int>(state.range(0));
    StartFolders folders(jobs);
    StartFolders::wipeData();
    if (!folders.start()) state.SkipWithError("first start failed");
    for (auto _ : state)
        if (!folders.start()) state.SkipWithError("start-up failed");
    state.SetComplexityN(jobs);
    state.counters["jobs"] = jobs;
}

// One load of the whole seed and one save of it.
void BM_FirstStartQSettingsPeer(benchmark::State& state)
{
    timeQSettingsRounds(state, makeSeed(static_cast<int>(state.range(0))), [](QSettings& settings) {
        for (const QString& key : settings.allKeys())
            benchmark::DoNotOptimize(settings.value(key));
        settings.setValue(QStringLiteral("Settings/SettingsVersion"), QStringLiteral("1.0.0"));
    });
}
} // namespace

BENCHMARK(BM_SettingsStore)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_QSettingsPeer)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK(BM_FirstStart)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstStartUpgradingVersion3)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LaterStart)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstStartQSettingsPeer)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The start-up runs show windows, off screen, and keep their data folders in a
    // temporary folder.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    return RunBenchmarks(argc, argv);
}
