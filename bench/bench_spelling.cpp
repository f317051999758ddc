// The spelling dictionary: load and save of the build's English dictionary (English.wdc),
// then look-ups and suggestions per second against the `hunspell` command (Debian's
// hunspell with hunspell-en-us) on the same words in the same run. The words are taken from
// the word list the English dictionary is made of (wamerican): every 5th word as it stands
// for look-ups, and every 500th with two inner letters swapped for suggestions.
//
// hunspell's figures include its start (loading en_US); the start alone is measured too
// (one word), and the "after start" rate takes it off.

#include "BenchMain.h"

#include "recognition/SpellingDict_Class.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

QString englishDictionary()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/English.wdc"));
}

struct Words
{
    QStringList known;
    QStringList misspelt;
};

const Words& words()
{
    static const Words w = [] {
        Words out;
        QFile list(QStringLiteral("/usr/share/dict/american-english"));
        if (!list.open(QIODevice::ReadOnly)) return out;
        const QStringList all =
            QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (i % 5 == 0) out.known << all[i];
            if (i % 500 == 0 && all[i].size() >= 5 && !all[i].contains(QLatin1Char('\''))) {
                QString swapped = all[i];
                std::swap(swapped[1], swapped[2]);
                out.misspelt << swapped;
            }
        }
        return out;
    }();
    return w;
}

std::map<std::string, double> g_rates; // name -> words per second

SpellingDict_Class& loadedEnglish()
{
    static SpellingDict_Class d;
    if (d.RootIndex() == 0) d.setFilePath(englishDictionary());
    return d;
}

void BM_LoadEnglish(benchmark::State& state)
{
    for (auto _ : state) {
        SpellingDict_Class d;
        d.setFilePath(englishDictionary());
        if (d.RootIndex() == 0) state.SkipWithError("English.wdc does not load: build the program first");
        benchmark::DoNotOptimize(d.RootIndex());
        state.counters["tree_nodes"] = double(d.nodes().size() - 1);
    }
}

void BM_SaveEnglish(benchmark::State& state)
{
    SpellingDict_Class& d = loadedEnglish();
    QTemporaryDir dir;
    for (auto _ : state) {
        d.setHasChanged(true);
        if (!d.Save(dir.filePath(QStringLiteral("English.wdc")))) state.SkipWithError("the save failed");
    }
    state.counters["file_nodes"] = double(QFileInfo(dir.filePath(QStringLiteral("English.wdc"))).size() / 6);
}

void BM_Contains_Ours(benchmark::State& state)
{
    SpellingDict_Class& d = loadedEnglish();
    const QStringList& list = words().known;
    int64_t found = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        for (const QString& w : list)
            found += d.Contains(w, true, false, false) ? 1 : 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double rate = double(list.size()) * double(state.iterations()) / seconds;
    g_rates["contains_ours"] = rate;
    state.counters["words_per_s"] = rate;
    state.counters["known_share"] = double(found) / double(list.size() * state.iterations());
}

void BM_Suggest_Ours(benchmark::State& state)
{
    SpellingDict_Class& d = loadedEnglish();
    const QStringList& list = words().misspelt;
    int64_t offered = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        for (const QString& w : list)
            offered += d.SuggestSimilarWords(w, true).size();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double rate = double(list.size()) * double(state.iterations()) / seconds;
    g_rates["suggest_ours"] = rate;
    state.counters["words_per_s"] = rate;
    state.counters["suggestions_per_word"] = double(offered) / double(list.size() * state.iterations());
}

// Runs hunspell on the words (one a line) and returns the seconds it took, -1 on failure.
double runHunspell(const QStringList& arguments, const QStringList& input, QByteArray* output)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("hunspell"),
            QStringList{QStringLiteral("-d"), QStringLiteral("en_US")} + arguments);
    if (!p.waitForStarted()) return -1;
    p.write(input.join(QLatin1Char('\n')).toUtf8() + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (output) *output = p.readAllStandardOutput();
    return seconds;
}

void hunspellRate(benchmark::State& state, const QStringList& arguments, const QStringList& list,
                  const char* name)
{
    const double start = runHunspell(arguments, {QStringLiteral("a")}, nullptr);
    double total = 0;
    QByteArray output;
    for (auto _ : state) {
        const double seconds = runHunspell(arguments, list, &output);
        if (seconds < 0 || start < 0) {
            state.SkipWithError("hunspell does not run (install hunspell and hunspell-en-us)");
            return;
        }
        total += seconds;
    }
    const double per = total / double(state.iterations());
    const double rate = double(list.size()) / per;
    const double afterStart = per > start ? double(list.size()) / (per - start) : 0;
    g_rates[std::string(name)] = rate;
    g_rates[std::string(name) + "_after_start"] = afterStart;
    state.counters["words_per_s"] = rate;
    state.counters["words_per_s_after_start"] = afterStart;
    state.counters["start_s"] = start;
    state.counters["output_lines"] = double(output.count('\n'));
}

void BM_Contains_Hunspell(benchmark::State& state)
{
    // -l lists the words it does not know.
    hunspellRate(state, {QStringLiteral("-l")}, words().known, "contains_hunspell");
}

void BM_Suggest_Hunspell(benchmark::State& state)
{
    // -a answers each word, with suggestions for the unknown ones.
    hunspellRate(state, {QStringLiteral("-a")}, words().misspelt, "suggest_hunspell");
}

} // namespace

BENCHMARK(BM_LoadEnglish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveEnglish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Contains_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Contains_Hunspell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Suggest_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Suggest_Hunspell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    const int result = RunBenchmarks(argc, argv);
    const auto rate = [](const char* name) {
        const auto it = g_rates.find(name);
        return it == g_rates.end() ? 0.0 : it->second;
    };
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\nSpelling, words per second (%lld look-ups, %lld suggestions):\n",
                static_cast<long long>(words().known.size()),
                static_cast<long long>(words().misspelt.size()));
    std::printf("  Contains: ours %.0f, hunspell %.0f (%.0f after its start): %.2fx (%.2fx)\n",
                rate("contains_ours"), rate("contains_hunspell"), rate("contains_hunspell_after_start"),
                ratio(rate("contains_ours"), rate("contains_hunspell")),
                ratio(rate("contains_ours"), rate("contains_hunspell_after_start")));
    std::printf("  Suggestions: ours %.1f, hunspell %.1f (%.1f after its start): %.2fx (%.2fx)\n",
                rate("suggest_ours"), rate("suggest_hunspell"), rate("suggest_hunspell_after_start"),
                ratio(rate("suggest_ours"), rate("suggest_hunspell")),
                ratio(rate("suggest_ours"), rate("suggest_hunspell_after_start")));
    return result;
}
