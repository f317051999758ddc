#pragma once
// What every store tool prints: results on standard output, errors on standard error, and
// its exit codes (0 done, 1 the store refused or failed, 2 wrong use).

#include <QString>
#include <QTextStream>

namespace ToolOutput {

inline QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// The tool's usage text, for a command line it does not understand.
inline int usage(const char* text)
{
    err() << text;
    return 2;
}

// A password is never an argument (the process list shows those to every user): the tools
// read it from the first line of standard input. Empty when none was given.
inline QString passwordFromInput()
{
    QTextStream in(stdin);
    return in.readLine();
}

inline int fail(const QString& what, const QString& error)
{
    err() << what << ": " << error << "\n";
    return 1;
}

inline int noPassword()
{
    return fail(QStringLiteral("No password"), QStringLiteral("give it on standard input"));
}

} // namespace ToolOutput
