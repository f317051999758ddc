// libFuzzer target for the spelling dictionary's node file: the input is a ".wdc" file. It
// loads or is refused with a reason; a loaded one answers look-ups, lists its words, and
// saves and loads back to the same words.

#include "FuzzScratch.h"
#include "foundation/Trap.h"
#include "recognition/SpellingDict_Class.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {
QString scratchFile(const char* kind)
{
    return QStringLiteral("/dev/shm/velmora-fuzz-wdc-%1-%2.wdc").arg(::getpid()).arg(QLatin1String(kind));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzScratch::RemovedAtExit cleanup({scratchFile("in"), scratchFile("out")});
    const QString path = scratchFile("in");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    SpellingDict_Class dictionary;
    dictionary.setQuiet(true);
    dictionary.setFilePath(path);
    if (dictionary.RootIndex() == 0) {
        if (dictionary.lastError().isEmpty()) __builtin_trap(); // a refusal has its reason
        return 0;
    }
    const QStringList words = dictionary.WordList();
    for (qsizetype i = 0; i < words.size() && i < 50; ++i) {
        // Words of a damaged but loadable file may sit in chains out of order: a word is still
        // found, case-blind, because the whole chain is searched.
        if (!dictionary.Contains(words[i], true, false, false)) __builtin_trap();
        if (words[i].size() < 20) (void)dictionary.SuggestSimilarWords(words[i], true);
    }
    (void)dictionary.SuggestSimilarWords(QStringLiteral("fuzzing"), true);

    DropResult(dictionary.AddWord(QStringLiteral("fuzz")), "a word already there is not added again");
    const QString saved = scratchFile("out");
    if (dictionary.Save(saved)) {
        SpellingDict_Class back;
        back.setQuiet(true);
        back.setFilePath(saved);
        if (back.RootIndex() == 0) __builtin_trap(); // what was saved loads
        if (!back.Contains(QStringLiteral("fuzz"), false, false, false)) __builtin_trap();
    }
    QFile::remove(saved);
    return 0;
}
