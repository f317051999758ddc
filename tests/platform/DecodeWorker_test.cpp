// The helper-process mechanism: a job that hangs, aborts or eats memory is stopped and
// reported, and the caller goes on; a slow job that keeps reporting is not stopped.

#include "platform/system/DecodeWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {
QString decodeTestJobs()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/decode_test_jobs");
}

DecodeWorker::Options decodeTestOptions(int timeoutMs, int64_t memory = int64_t(1) << 30)
{
    DecodeWorker::Options o;
    o.program = decodeTestJobs();
    o.timeoutMs = timeoutMs;
    o.memoryLimitBytes = memory;
    return o;
}

bool decodeWorkerUnderSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}
} // namespace

TEST(DecodeWorkerTest, EachWayAJobEndsIsReportedAndTheCallerGoesOn)
{
    using O = DecodeWorker::Outcome;
    struct Case
    {
        const char* job;
        QStringList arguments;
        int timeoutMs;
        O outcome;
        const char* message; // a part of Result::message
    };
    const Case cases[] = {
        {"echo", {QStringLiteral("one"), QStringLiteral("two words")}, 20000, O::Done, ""},
        {"refuse", {QStringLiteral("the header is damaged")}, 20000, O::Failed, "the header is damaged"},
        {"hang", {}, 500, O::TimedOut, "no answer within 0.5 s"},
        {"abort", {}, 20000, O::Crashed, "aborted"},
        {"no-such-job", {}, 20000, O::Failed, "unknown job no-such-job"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        QElapsedTimer clock;
        clock.start();
        const DecodeWorker::Result r =
            DecodeWorker::run(QString::fromLatin1(c.job), c.arguments, decodeTestOptions(c.timeoutMs));
        EXPECT_EQ(r.outcome, c.outcome) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.message))) << r.message.toStdString();
        EXPECT_LT(clock.elapsed(), 15000) << "the helper was not stopped";
    }
    const DecodeWorker::Result echoed =
        DecodeWorker::run(QStringLiteral("echo"), {QStringLiteral("one"), QStringLiteral("two words")},
                          decodeTestOptions(20000));
    EXPECT_EQ(echoed.lines, QStringList({QStringLiteral("one"), QStringLiteral("two words")}));
}

// The limit here is about the rule, not the machine: the helper's start-up counts only
// up to its first line, which it writes at once, and the limit stands far above that
// start-up and above the gaps between the later lines; it grows in the sanitizer build,
// where the helper starts several times slower. Only the run as a whole outlasts it.
namespace {
int decodeTestTimeScale()
{
    return decodeWorkerUnderSanitizer() ? 4 : 1;
}
} // namespace

TEST(DecodeWorkerTest, TheTimeLimitCountsFromTheLastLineNotFromTheStart)
{
    // Five seconds: a start-up or a gap of a line that waits a while for a core on a loaded
    // machine still stays far below it.
    const int limitMs = 5000 * decodeTestTimeScale();
    const int gapMs = limitMs / 5;
    const int ticks = 6; // after the first line: six gaps of a fifth of the limit
    QStringList seen;
    QElapsedTimer sinceFirstLine;
    const DecodeWorker::Result r =
        DecodeWorker::run(QStringLiteral("ticks"), {QString::number(ticks), QString::number(gapMs)},
                          decodeTestOptions(limitMs), [&](const QString& line) {
                              if (seen.isEmpty()) sinceFirstLine.start();
                              seen << line;
                              return true;
                          });
    EXPECT_EQ(r.outcome, DecodeWorker::Outcome::Done) << r.message.toStdString();
    EXPECT_EQ(seen.size(), 1 + ticks);
    EXPECT_GT(sinceFirstLine.elapsed(), limitMs) << "the lines as a whole took longer than the limit";
}

TEST(DecodeWorkerTest, ALineHandlerCanStopTheJob)
{
    int seen = 0;
    const DecodeWorker::Result r =
        DecodeWorker::run(QStringLiteral("ticks"), {QStringLiteral("1000"), QStringLiteral("10")},
                          decodeTestOptions(20000), [&](const QString&) { return ++seen < 3; });
    EXPECT_EQ(r.outcome, DecodeWorker::Outcome::Stopped);
    EXPECT_EQ(seen, 3);
}

TEST(DecodeWorkerTest, AJobPastTheMemoryLimitIsRefusedNamingTheLimit)
{
    if (decodeWorkerUnderSanitizer()) GTEST_SKIP() << "no address-space limit under the sanitizers";
    const DecodeWorker::Options options = decodeTestOptions(20000, int64_t(256) << 20);
    const DecodeWorker::Result big =
        DecodeWorker::run(QStringLiteral("eat-memory"), {QStringLiteral("600")}, options);
    EXPECT_EQ(big.outcome, DecodeWorker::Outcome::OutOfMemory) << big.message.toStdString();
    EXPECT_EQ(
        DecodeWorker::describe(big, QStringLiteral("/in/scan.pdf"), options),
        QStringLiteral("/in/scan.pdf was refused: reading it needs more than the memory limit of 256 MB"));
    const DecodeWorker::Result small =
        DecodeWorker::run(QStringLiteral("eat-memory"), {QStringLiteral("20")}, options);
    EXPECT_EQ(small.outcome, DecodeWorker::Outcome::Done) << small.message.toStdString();
}

TEST(DecodeWorkerTest, TheRefusalNamesTheFileAndTheLimitAndAMissingHelperIsSaid)
{
    DecodeWorker::Options options = decodeTestOptions(300);
    const DecodeWorker::Result hung = DecodeWorker::run(QStringLiteral("hang"), {}, options);
    EXPECT_EQ(
        DecodeWorker::describe(hung, QStringLiteral("/in/deep.pdf"), options),
        QStringLiteral("/in/deep.pdf was refused: reading it took longer than the time limit of 0.3 s"));

    options.program = QCoreApplication::applicationDirPath() + QStringLiteral("/no-such-helper");
    const DecodeWorker::Result missing = DecodeWorker::run(QStringLiteral("echo"), {}, options);
    EXPECT_EQ(missing.outcome, DecodeWorker::Outcome::NotStarted);
    EXPECT_TRUE(DecodeWorker::describe(missing, QStringLiteral("a.pdf"), options)
                    .startsWith(QStringLiteral("a.pdf cannot be read")));

    // The program's own helper is found beside the program (here: the test program).
    EXPECT_EQ(DecodeWorker::helperProgram(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/velmora-decode"));
}
