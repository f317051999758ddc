/*
 * Runs a named job in a child process and turns whatever becomes of it into a Result; the child's
 * side of the exchange is here too. run() starts the helper, collects its output lines against a
 * clock that each batch of lines restarts, and classifies the ending once the process is gone.
 * describe() then words that Result for the user and needs the same Options, because it quotes
 * their limits. In the child, workerMain() picks the job from a table, and reportLine() and fail()
 * write the lines that run() parses. Both sides depend on the same exit codes and the "error: "
 * prefix, so a change to either must be made at both ends.
 */
#include "platform/system/DecodeWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

namespace DecodeWorker {
namespace {
// An address-space limit breaks the sanitizers' shadow memory: the sanitizer build runs
// its helper without one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse a call to it in
// the #elif itself.
constexpr bool kAddressLimitWorks = false;
#else
constexpr bool kAddressLimitWorks = true;
#endif
#else
constexpr bool kAddressLimitWorks = true;
#endif

QString signalName(int sig)
{
    switch (sig) {
    case SIGABRT:
        return QStringLiteral("aborted");
    case SIGSEGV:
        return QStringLiteral("a memory fault");
    case SIGBUS:
        return QStringLiteral("a bus error");
    case SIGFPE:
        return QStringLiteral("an arithmetic fault");
    case SIGILL:
        return QStringLiteral("an illegal instruction");
    case SIGKILL:
        return QStringLiteral("killed");
    default:
        return QStringLiteral("signal %1").arg(sig);
    }
}

QString megabytes(int64_t bytes)
{
    // The shift divides by 1048576 and rounds down: the default limit of 4 << 30 bytes gives "4096
    // MB", and anything below 1048576 bytes gives "0 MB".
    return QStringLiteral("%1 MB").arg(bytes >> 20);
}
} // namespace

QString helperProgram()
{
    const QString named = qEnvironmentVariable("VELMORA_DECODE_HELPER");
    // A name set in the environment is final: if it is not executable the result is empty, with no
    // fallback to the helper beside the program.
    if (!named.isEmpty()) return QFileInfo(named).isExecutable() ? named : QString();
    // applicationDirPath() needs an application object.
    if (!QCoreApplication::instance()) return QString();
    const QString beside =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kHelperName);
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

Result run(const QString& job, const QStringList& arguments, const Options& options,
           const LineHandler& onLine)
{
    Result result;
    const QString program = options.program.isEmpty() ? helperProgram() : options.program;
    // The outcome keeps its default, NotStarted, on this return and on the failed start below.
    if (program.isEmpty()) {
        result.message = QStringLiteral("the helper program %1 is missing").arg(QLatin1String(kHelperName));
        return result;
    }
    const auto cancelled = [&] { return options.cancel && options.cancel->load(); };
    if (cancelled()) {
        result.outcome = Outcome::Stopped;
        result.message = QStringLiteral("stopped");
        return result;
    }
    QProcess process;
    // The helper's stderr goes straight to this process's stderr, so decoder warnings never mix
    // with the lines parsed here.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Off in the sanitizer build; set in two steps so the lambda's capture stays a value
    // in every build.
    int64_t limit = options.memoryLimitBytes;
    if (!kAddressLimitWorks) limit = 0;
    // Between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([limit] {
        // A zero core size keeps a crashing decoder from writing a core file.
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        if (limit > 0) {
            struct rlimit as = {rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_AS, &as);
        }
    });
    // The clock runs from the start: a helper that hangs before its first line is stopped too.
    QElapsedTimer sinceLine;
    sinceLine.start();
    // The job name goes first because workerMain() reads it from argv[1].
    process.start(program, QStringList{job} + arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(30000)) {
        result.message =
            QStringLiteral("the helper program %1 cannot be started: %2").arg(program, process.errorString());
        return result;
    }
    bool stopped = false;
    // Takes the complete lines that have arrived and tells whether there were any. Once onLine has
    // returned false no further line is taken, but the line it refused is already in the result.
    const auto takeLines = [&] {
        bool any = false;
        while (!stopped && process.canReadLine()) {
            QString line = QString::fromUtf8(process.readLine());
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // The prefix is 7 characters long: "error: bad header" leaves "bad header". A later
            // error line replaces an earlier one.
            if (line.startsWith(QLatin1String("error: "))) result.message = line.mid(7);
            result.lines << line;
            if (onLine && !onLine(line)) stopped = true;
            any = true;
        }
        return any;
    };
    bool timedOut = false;
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = options.timeoutMs - sinceLine.elapsed();
        if (left <= 0) {
            timedOut = true;
            process.kill();
            process.waitForFinished(30000);
            break;
        }
        // Waits for at most 200 ms at a time so that the cancel flag is noticed even while the
        // helper is silent; with 50 ms left on the clock it waits only 50.
        process.waitForReadyRead(int(std::min<qint64>(left, 200)));
        // Only a complete line restarts the clock, and it does so after the handlers have run, so
        // time spent in onLine is not charged to the helper.
        if (takeLines()) sinceLine.restart();
        if (cancelled()) stopped = true;
        if (stopped) {
            process.kill();
            break;
        }
    }
    // kill() does not wait, and the exit status is valid only once the process has ended.
    process.waitForFinished(30000);
    // Lines written just before the end may still be buffered when the loop leaves.
    takeLines();
    // A last line without its line end.
    const QByteArray rest = stopped ? QByteArray() : process.readAll();
    if (!rest.isEmpty()) {
        const QString line = QString::fromUtf8(rest).trimmed();
        if (line.startsWith(QLatin1String("error: "))) result.message = line.mid(7);
        result.lines << line;
        // The handler's answer no longer matters, as there is nothing left to stop.
        if (onLine) onLine(line);
    }
    result.exitCode = process.exitCode();
    // Stopped and timed out must be tested before the crash: a helper killed here also reports
    // CrashExit and would otherwise be described as a crashed decoder.
    if (stopped) {
        result.outcome = Outcome::Stopped;
        result.message = QStringLiteral("stopped");
    } else if (timedOut) {
        result.outcome = Outcome::TimedOut;
        result.message = QStringLiteral("no answer within %1 s").arg(options.timeoutMs / 1000.0);
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.outcome = Outcome::Crashed;
        // QProcess keeps the signal in exitCode on a crash exit.
        result.message = QStringLiteral("the decoder stopped (%1)").arg(signalName(process.exitCode()));
    } else if (result.exitCode == 0) {
        result.outcome = Outcome::Done;
    } else if (result.exitCode == kExitOutOfMemory) {
        result.outcome = Outcome::OutOfMemory;
    } else {
        result.outcome = Outcome::Failed;
        // The job's own error text takes precedence over these general ones.
        if (result.message.isEmpty())
            result.message = result.exitCode == kExitUnknownJob
                                 ? QStringLiteral("the helper does not know the job %1").arg(job)
                                 : QStringLiteral("the decoder ended with code %1").arg(result.exitCode);
    }
    return result;
}

QString describe(const Result& result, const QString& file, const Options& options)
{
    switch (result.outcome) {
    case Outcome::Done:
    case Outcome::Stopped:
        return QString();
    case Outcome::TimedOut:
        return QStringLiteral("%1 was refused: reading it took longer than the time limit of %2 s")
            .arg(file)
            .arg(options.timeoutMs / 1000.0);
    case Outcome::OutOfMemory:
        return QStringLiteral("%1 was refused: reading it needs more than the memory limit of %2")
            .arg(file, megabytes(options.memoryLimitBytes));
    case Outcome::Crashed:
        // Running into the address-space limit does not always surface as std::bad_alloc; code
        // that handles a failed allocation badly may abort or fault instead, so the limit is
        // mentioned as a possible cause when one was in force.
        return kAddressLimitWorks && options.memoryLimitBytes > 0
                   ? QStringLiteral("%1 was refused: %2 while reading it (it may need more than the memory "
                                    "limit of %3)")
                         .arg(file, result.message, megabytes(options.memoryLimitBytes))
                   : QStringLiteral("%1 was refused: %2 while reading it").arg(file, result.message);
    case Outcome::Failed:
        return QStringLiteral("%1: %2").arg(file, result.message);
    case Outcome::NotStarted:
        return QStringLiteral("%1 cannot be read: %2").arg(file, result.message);
    }
    return QString();
}

void reportLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Output to a pipe is buffered in full by default; without the flush, lines would sit in the
    // helper while the parent's clock ran out.
    std::fflush(stdout);
}

int fail(const QString& text)
{
    // A line break inside the text would split it, and the parent would keep only the first part
    // as the reason.
    reportLine(QStringLiteral("error: ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return kExitFailed;
}

int workerMain(int argc, char** argv, const std::map<QString, Job>& jobs)
{
    // The comma drops the code that fail() returns: the line is written, but the exit code is
    // kExitUnknownJob.
    if (argc < 2) return fail(QStringLiteral("no job named")), kExitUnknownJob;
    const QString name = QString::fromLocal8Bit(argv[1]);
    const auto job = jobs.find(name);
    if (job == jobs.end()) return fail(QStringLiteral("unknown job %1").arg(name)), kExitUnknownJob;
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    try {
        // std::bad_alloc is caught before its base std::exception, or running out of memory would
        // end as an ordinary failure with kExitFailed.
        return job->second(arguments);
    } catch (const std::bad_alloc&) {
        reportLine(QStringLiteral("error: out of memory"));
        return kExitOutOfMemory;
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
} // namespace DecodeWorker
