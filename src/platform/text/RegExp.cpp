/*
 * Runs a text test, a match list or a replacement on Qt's regular expressions, as plain functions
 * that keep no state between calls. Each public function compiles its pattern afresh through one
 * helper and checks that it is valid before matching with it. Replacement builds a new text from
 * the stretches between matches and the expanded replacement of each match, so the input itself is
 * not altered.
 */
#include "platform/text/RegExp.h"

#include <QRegularExpression>

namespace RegExp {
namespace {
QRegularExpression compile(const QString& pattern, bool ignoreCase, QString* error)
{
    QRegularExpression re(pattern, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                              : QRegularExpression::NoPatternOption);
    if (!re.isValid() && error) *error = re.errorString();
    return re;
}

// Expands "$n" and "$&" in a replacement text for one match; "$$" is a single "$".
QString expand(const QString& replacement, const QRegularExpressionMatch& m)
{
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c == u'$' && i + 1 < replacement.size()) {
            const QChar n = replacement[i + 1];
            if (n == u'$') {
                out += u'$';
                ++i;
                continue;
            }
            if (n == u'&') {
                out += m.captured(0);
                ++i;
                continue;
            }
            if (n.isDigit() && n != u'0') {
                // Two digits when such a group exists ("$12"), else one.
                int group = n.digitValue();
                qsizetype used = 1;
                // With three groups matched, "$12" makes two 12, which is above 3: group stays 1,
                // and the "2" is copied next as an ordinary character.
                if (i + 2 < replacement.size() && replacement[i + 2].isDigit()) {
                    const int two = group * 10 + replacement[i + 2].digitValue();
                    if (two <= m.lastCapturedIndex()) {
                        group = two;
                        used = 2;
                    }
                }
                // A group that exists but took no part in the match adds nothing; a number above
                // the group count leaves the "$" and its digits in the output.
                if (group <= m.regularExpression().captureCount()) {
                    out += m.captured(group);
                    i += used;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}
} // namespace

bool test(const QString& pattern, const QString& text, bool ignoreCase, QString* error)
{
    const QRegularExpression re = compile(pattern, ignoreCase, error);
    return re.isValid() && re.match(text).hasMatch();
}

QStringList matches(const QString& pattern, const QString& text, bool ignoreCase, bool global, QString* error)
{
    QStringList out;
    const QRegularExpression re = compile(pattern, ignoreCase, error);
    if (!re.isValid()) return out;
    if (!global) {
        const auto m = re.match(text);
        if (m.hasMatch()) out.push_back(m.captured(0));
        return out;
    }
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out.push_back(it.next().captured(0));
    return out;
}

QString replace(const QString& text, const QString& pattern, const QString& replacement, bool ignoreCase,
                bool global, QString* error)
{
    const QRegularExpression re = compile(pattern, ignoreCase, error);
    if (!re.isValid()) return text;
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // For "a1b2", the pattern "\d" and the replacement "<$&>", this adds "a" before "<1>" and
        // "b" before "<2>". Without global the loop stops after "<1>" and the tail "b2" follows
        // unchanged.
        out += text.mid(last, m.capturedStart() - last);
        out += expand(replacement, m);
        last = m.capturedEnd();
        if (!global) break;
    }
    out += text.mid(last);
    return out;
}
} // namespace RegExp
