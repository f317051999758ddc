#pragma once
// The regular-expression object the helpers use: pattern tests, matches and
// replacements with "$1" group references, a case flag and a global flag.
// A pattern the engine rejects is never thrown: the call gives no match (replace gives the
// text unchanged) and puts the engine's message in *error (when given); *error is left
// alone when the pattern is accepted.

#include <QString>
#include <QStringList>

namespace RegExp {
// True when the pattern matches anywhere in text.
[[nodiscard]] bool test(const QString& pattern, const QString& text, bool ignoreCase,
                        QString* error = nullptr);
// The matched texts: all matches when global, else at most the first.
QStringList matches(const QString& pattern, const QString& text, bool ignoreCase, bool global,
                    QString* error = nullptr);
// Replaces the first match, or every match when global; "$1".."$9" and "$&" refer to groups.
QString replace(const QString& text, const QString& pattern, const QString& replacement, bool ignoreCase,
                bool global, QString* error = nullptr);
} // namespace RegExp
