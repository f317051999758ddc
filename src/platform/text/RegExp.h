#pragma once
// The regular-expression object the helpers use: pattern tests, matches and
// replacements with "$1" group references, a case flag and a global flag.
// A pattern the engine rejects is reported through ok = false, never thrown.

#include <QString>
#include <QStringList>

namespace RegExp {
struct Result
{
    bool ok = true; // false when the pattern was rejected
    QString error;  // the engine's message when ok is false
};

// True when the pattern matches anywhere in text.
bool test(const QString& pattern, const QString& text, bool ignoreCase, Result* result = nullptr);
// The matched texts: all matches when global, else at most the first.
QStringList matches(const QString& pattern, const QString& text, bool ignoreCase, bool global,
                    Result* result = nullptr);
// Replaces the first match, or every match when global; "$1".."$9" and "$&" refer to groups.
QString replace(const QString& text, const QString& pattern, const QString& replacement, bool ignoreCase,
                bool global, Result* result = nullptr);
} // namespace RegExp
