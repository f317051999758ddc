#pragma once
// The command line before anything starts: "--help" and "-h" print the start modes and
// options, and a word that looks like an option but is none of them is refused by name,
// both before the application (and any window) exists. Everything else goes on to the
// root settings, which set the start modes from it.

#include <QString>
#include <QStringList>

namespace StartupCommandLine {

enum class Action {
    Start,  // start the program
    Help,   // print the usage and end (exit 0)
    Refuse, // name the unknown option and end (exit 2)
};

struct Verdict
{
    Action action = Action::Start;
    QString option; // the unknown option (Refuse)
};

// Exit code of a refused command line.
inline constexpr int kUsageExitCode = 2;

// Checks the arguments as given to the process (without the program name). The options
// of the Qt toolkit ("-platform offscreen", "-style fusion", ...) are passed over with
// their values. A word starting with "-" that is neither a start mode nor an option is
// refused, unless a file of that name exists (a file name stays a file name).
Verdict Check(const QStringList& arguments);

// The usage text, lines ending in "\n"; program is the name the program was started by.
QString Usage(const QString& program);

// The line that refuses an unknown option.
QString RefusalText(const QString& program, const QString& option);

} // namespace StartupCommandLine
