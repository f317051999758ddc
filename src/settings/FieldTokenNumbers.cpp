/*
 * Rewrites the field numbers in one pass over the original text, so a swap of 1 and 2 cannot
 * renumber a token twice.
 */
#include "settings/FieldTokenNumbers.h"

#include <QRegularExpression>

namespace FieldTokenNumbers {

QString Renumber(const QString& text, const QList<int32_t>& map)
{
    if (!text.contains(QStringLiteral("<<"))) return text;
    // "<<F" or "<<Z", the number, and the end of the token (">>", or "," before a format
    // for the value form).
    static const QRegularExpression token(QStringLiteral("<<([FZ])([1-9][0-9]{0,8})(>>|,)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype done = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool valueForm = m.captured(1).compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0;
        // Only the F form takes a format. "<<Z3," is skipped without moving done, so it is copied
        // unchanged with the next piece.
        if (m.captured(3) == QStringLiteral(",") && !valueForm) continue;
        const int32_t number = m.captured(2).toInt();
        // The pattern allows nine digits at most, so the number fits an int32_t; entry 0 of the
        // map is never used.
        const int32_t renumbered = number < map.size() ? map[number] : number;
        out += QStringView(text).mid(done, m.capturedStart(2) - done);
        out += QString::number(renumbered);
        done = m.capturedEnd(2);
    }
    out += QStringView(text).mid(done);
    return out;
}

} // namespace FieldTokenNumbers
