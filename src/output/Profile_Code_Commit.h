#pragma once
// The commit action of a job: once its documents are in the job's output folder, the
// operator commits them. Either every file directly in the output folder moves into the
// commit folder (move mode), or the job's commit command takes them over (command mode).
//
// The command is a configured program with its arguments, written as one line. It is
// split into the program and its arguments once (blanks separate, double quotes group),
// the operator's file name replaces "<<CFN>>" inside those arguments (so a name with
// blanks or quotes stays one argument), and the program is started directly, never
// through a shell.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class JobSettings_Class;
class NamingPrompts;

namespace Profile_Code {

// What the window lends the commit: the input box for "<<CFN>>" and the progress window.
struct CommitHooks
{
    NamingPrompts* prompts = nullptr;
    // Progress of the moves: (moved so far, files to move); (-1, -1) closes the window.
    std::function<void(int32_t value, int32_t maximum)> progress;
    // Longest wait for the command to end before the output folder is made again, in ms.
    int32_t commandWaitMs = 10000;
};

struct [[nodiscard]] CommitResult
{
    bool ran = false;         // the job has a commit action and it was carried out
    bool commandMode = false; // the command was run (or tried)
    bool commandStarted = false;
    int32_t documents = 0; // files moved that are not versioned other files
    int32_t others = 0;    // other files moved under a versioned name
    QStringList failed;    // files that could not be moved (names), or the command
    QString program;       // the command's program and arguments as started
    QStringList arguments;
};

// The program and arguments of a command line, with every "<<CFN>>" (any letter case) in
// them replaced by fileName. Empty program for a blank line.
void SplitCommitCommand(const QString& commandLine, const QString& fileName, QString* program,
                        QStringList* arguments);

// The first free name in folder for a file: its own name, then its base name with "(2)",
// "(3)", ... and its extension.
QString FreeVersionedName(const QString& folder, const QString& fileName);

// Runs the commit action of job. True when nothing failed (no commit action counts as
// nothing failed); each failure is logged and named to the operator.
[[nodiscard]] bool CommitFiles(JobSettings_Class& job, const CommitHooks& hooks,
                               CommitResult* result = nullptr);

} // namespace Profile_Code
