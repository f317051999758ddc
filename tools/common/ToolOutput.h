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

inline int fail(const QString& what, const QString& error)
{
    err() << what << ": " << error << "\n";
    return 1;
}

} // namespace ToolOutput
