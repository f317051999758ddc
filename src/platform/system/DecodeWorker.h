#pragma once
// Running a decoder of outside files in a helper process, so that a file that makes the
// decoder hang, eat memory or abort costs that one file, never the program.
//
// The helper is a small program (velmora-decode, installed beside the main program) that
// knows a table of named jobs. The parent starts it with the job's name and arguments, a
// memory limit (the helper's address space, set between fork and exec) and a time limit:
// the helper is killed when it has written no line for that long. A job reports through
// lines on its standard output: every line restarts the clock, the parent receives each
// line as it comes, and a line "error: <text>" is the reason of a failure.

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

namespace DecodeWorker {
// The helper's file name, looked for beside the running program.
inline constexpr const char* kHelperName = "velmora-decode";
// Exit codes of the helper.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUnknownJob = 2;
inline constexpr int kExitOutOfMemory = 3;

struct Options
{
    // Milliseconds the job may go without writing a line.
    int timeoutMs = 60000;
    // Bytes of address space the helper may use (0: no limit).
    int64_t memoryLimitBytes = int64_t(4) << 30;
    // The helper program; empty: helperProgram().
    QString program;
    // When given and set (from any thread), the helper is killed at once and the run ends
    // as Stopped: for readings nobody waits for any more.
    const std::atomic<bool>* cancel = nullptr;
};

enum class Outcome {
    Done,        // exit code 0
    Failed,      // the job refused its input (the reason in message)
    TimedOut,    // no line within the time limit: killed
    OutOfMemory, // past the memory limit
    Crashed,     // ended by a signal (an abort, a fault)
    NotStarted,  // the helper could not be started
    Stopped,     // the parent's line handler or its cancel flag asked to stop: killed
};

struct [[nodiscard]] Result
{
    Outcome outcome = Outcome::NotStarted;
    int exitCode = -1;
    QString message; // the job's "error:" text, or what happened to the helper
    QStringList lines;
};

// The helper beside the running program, or the one named by VELMORA_DECODE_HELPER;
// empty when there is none.
QString helperProgram();

// Returns false to stop the job (the helper is killed).
using LineHandler = std::function<bool(const QString& line)>;
// Runs a job in the helper and waits for it (lines are passed to onLine as they come,
// and also collected in Result::lines).
Result run(const QString& job, const QStringList& arguments, const Options& options = Options(),
           const LineHandler& onLine = LineHandler());

// A sentence saying why a file was refused, naming the file and, when a limit was passed,
// the limit: "<file> took more than 30 s ...".
QString describe(const Result& result, const QString& file, const Options& options);

// ---- In the helper
// A job reads its arguments, writes its lines with reportLine and returns an exit code.
using Job = std::function<int(const QStringList& arguments)>;
// Writes one line to the parent at once.
void reportLine(const QString& line);
// Reports "error: <text>" and returns kExitFailed.
int fail(const QString& text);
// The helper's main: argv[1] is the job, the rest its arguments. A job that runs out of
// memory (std::bad_alloc) ends with kExitOutOfMemory.
int workerMain(int argc, char** argv, const std::map<QString, Job>& jobs);
} // namespace DecodeWorker
