#include "platform/text/FormatText.h"

#include <QLocale>

#include <cmath>

namespace FormatText {

QString amDesignator()
{
    const QString t = QLocale::system().amText();
    return t.isEmpty() ? QStringLiteral("AM") : t;
}

QString pmDesignator()
{
    const QString t = QLocale::system().pmText();
    return t.isEmpty() ? QStringLiteral("PM") : t;
}

namespace {
bool startsWithCi(const QString& s, qsizetype at, QLatin1StringView what)
{
    return s.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

int runLength(const QString& s, qsizetype at, QChar lower, int maxRun)
{
    int n = 0;
    while (at + n < s.size() && s[at + n].toLower() == lower && n < maxRun)
        ++n;
    return n;
}

enum class Kind { Literal, Day, Month, Minute, Year, Hour, Second, WeekDay, Week, Quarter, DayOfYear, AmPm, ShortDate, LongDate, LongTime };

struct Token
{
    Kind kind = Kind::Literal;
    int width = 0;   // run length of the code
    QString text;    // literal text, or the designator pair for AM/PM codes
};

QList<Token> tokenizeDate(const QString& f)
{
    QList<Token> tokens;
    auto literal = [&](const QString& t) {
        if (!tokens.isEmpty() && tokens.back().kind == Kind::Literal)
            tokens.back().text += t;
        else
            tokens.push_back({Kind::Literal, 0, t});
    };
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == u'\\') {
            if (i + 1 < f.size())
                literal(QString(f[i + 1]));
            i += 2;
            continue;
        }
        if (c == u'"') {
            const qsizetype end = f.indexOf(u'"', i + 1);
            literal(f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1));
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        if (startsWithCi(f, i, QLatin1StringView("am/pm"))) {
            // Designators in the case the code is written: "AM/PM" or "am/pm".
            tokens.push_back({Kind::AmPm, 5, f.mid(i, 2) + u'|' + f.mid(i + 3, 2)});
            i += 5;
            continue;
        }
        if (startsWithCi(f, i, QLatin1StringView("a/p"))) {
            tokens.push_back({Kind::AmPm, 3, f.mid(i, 1) + u'|' + f.mid(i + 2, 1)});
            i += 3;
            continue;
        }
        if (startsWithCi(f, i, QLatin1StringView("ampm"))) {
            tokens.push_back({Kind::AmPm, 4, amDesignator() + u'|' + pmDesignator()});
            i += 4;
            continue;
        }
        int n = 0;
        Kind kind = Kind::Literal;
        if (lc == u'd') {
            n = runLength(f, i, u'd', 6);
            kind = n <= 2 ? Kind::Day : n <= 4 ? Kind::WeekDay : n == 5 ? Kind::ShortDate : Kind::LongDate;
        } else if (lc == u'm') {
            n = runLength(f, i, u'm', 4);
            kind = Kind::Month;
        } else if (lc == u'y') {
            n = runLength(f, i, u'y', 4);
            kind = n == 1 ? Kind::DayOfYear : Kind::Year;
        } else if (lc == u'h') {
            n = runLength(f, i, u'h', 2);
            kind = Kind::Hour;
        } else if (lc == u'n') {
            n = runLength(f, i, u'n', 2);
            kind = Kind::Minute;
        } else if (lc == u's') {
            n = runLength(f, i, u's', 2);
            kind = Kind::Second;
        } else if (lc == u'w') {
            n = runLength(f, i, u'w', 2);
            kind = n == 1 ? Kind::WeekDay : Kind::Week;
            if (n == 1)
                n = 0; // "w": weekday number, marked by width 0
        } else if (lc == u'q') {
            n = 1;
            kind = Kind::Quarter;
        } else if (lc == u't' && runLength(f, i, u't', 5) == 5) {
            n = 5;
            kind = Kind::LongTime;
        } else if (lc == u'c') {
            tokens.push_back({Kind::ShortDate, 5, QString()});
            tokens.push_back({Kind::Literal, 0, QStringLiteral(" ")});
            tokens.push_back({Kind::LongTime, 5, QString()});
            ++i;
            continue;
        }
        if (kind == Kind::Literal) {
            literal(QString(c));
            ++i;
            continue;
        }
        const int consumed = (lc == u'w' && n == 0) ? 1 : n;
        tokens.push_back({kind, n, QString()});
        i += consumed;
    }
    // "m"/"mm" directly after an hour code (a ":" may stand between) means minutes.
    for (qsizetype t = 1; t < tokens.size(); ++t) {
        if (tokens[t].kind != Kind::Month || tokens[t].width > 2)
            continue;
        qsizetype p = t - 1;
        if (tokens[p].kind == Kind::Literal && tokens[p].text == QStringLiteral(":") && p > 0)
            --p;
        if (tokens[p].kind == Kind::Hour)
            tokens[t].kind = Kind::Minute;
    }
    return tokens;
}

QString pad(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

int weekOfYear(const QDate& d)
{
    // Week 1 holds 1 January; weeks start on Sunday.
    const QDate jan1(d.year(), 1, 1);
    const int jan1Offset = jan1.dayOfWeek() % 7; // Sunday 0 .. Saturday 6
    return (d.dayOfYear() - 1 + jan1Offset) / 7 + 1;
}
} // namespace

QString formatDate(const QDateTime& value, const QString& format)
{
    const QList<Token> tokens = tokenizeDate(format);
    bool twelveHour = false;
    for (const Token& t : tokens)
        if (t.kind == Kind::AmPm)
            twelveHour = true;

    const QDate d = value.date();
    const QTime tm = value.time();
    const QLocale loc = QLocale::system();
    QString out;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Kind::Literal: out += t.text; break;
        case Kind::Day: out += t.width == 1 ? QString::number(d.day()) : pad(d.day(), 2); break;
        case Kind::WeekDay:
            if (t.width == 0)
                out += QString::number(d.dayOfWeek() % 7 + 1);
            else
                out += loc.dayName(d.dayOfWeek(), t.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case Kind::ShortDate: out += loc.toString(d, QLocale::ShortFormat); break;
        case Kind::LongDate: out += loc.toString(d, QLocale::LongFormat); break;
        case Kind::LongTime: out += loc.toString(tm, QLocale::LongFormat); break;
        case Kind::Month:
            if (t.width <= 2)
                out += t.width == 1 ? QString::number(d.month()) : pad(d.month(), 2);
            else
                out += loc.monthName(d.month(), t.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case Kind::Minute: out += t.width == 1 ? QString::number(tm.minute()) : pad(tm.minute(), 2); break;
        case Kind::Second: out += t.width == 1 ? QString::number(tm.second()) : pad(tm.second(), 2); break;
        case Kind::Year:
            out += t.width <= 3 && t.width == 2 ? pad(d.year() % 100, 2) : (t.width == 3 ? pad(d.year() % 100, 2) + QString::number(d.dayOfYear()) : pad(d.year(), 4));
            break;
        case Kind::DayOfYear: out += QString::number(d.dayOfYear()); break;
        case Kind::Hour: {
            int h = tm.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += t.width == 1 ? QString::number(h) : pad(h, 2);
            break;
        }
        case Kind::Week: out += QString::number(weekOfYear(d)); break;
        case Kind::Quarter: out += QString::number((d.month() - 1) / 3 + 1); break;
        case Kind::AmPm: {
            const QStringList pair = t.text.split(u'|');
            out += tm.hour() < 12 ? pair.value(0) : pair.value(1);
            break;
        }
        }
    }
    return out;
}

namespace {
struct NumberSection
{
    QList<QChar> intCodes;     // '0', '#' or literal characters (as ushort with a marker)
    QStringList intLiterals;   // parallel: non-empty for a literal
    QString decCodes;          // '0' / '#' after the point
    bool hasPoint = false;
    bool grouping = false;
    int scale = 0;             // thousands scaling by trailing commas
    bool percent = false;
    QString prefix;            // literals before the first digit code
    QString suffix;            // literals after the last digit code
};

NumberSection parseSection(const QString& f)
{
    NumberSection s;
    // First pass: split into literal runs and code characters, in order.
    struct Piece { bool code; QChar c; QString lit; };
    QList<Piece> pieces;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'\\') {
            if (i + 1 < f.size())
                pieces.push_back({false, QChar(), QString(f[++i])});
        } else if (c == u'"') {
            const qsizetype end = f.indexOf(u'"', i + 1);
            pieces.push_back({false, QChar(), f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1)});
            i = end < 0 ? f.size() : end;
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            pieces.push_back({true, c, QString()});
        } else {
            if (c == u'%')
                s.percent = true;
            pieces.push_back({false, QChar(), QString(c)});
        }
    }
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (pieces[i].code && pieces[i].c != u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0) {
        for (const Piece& p : pieces)
            s.prefix += p.code ? QString(p.c) : p.lit;
        return s;
    }
    for (qsizetype i = 0; i < first; ++i)
        s.prefix += pieces[i].code ? QString(pieces[i].c) : pieces[i].lit;
    for (qsizetype i = last + 1; i < pieces.size(); ++i)
        s.suffix += pieces[i].code ? QString(pieces[i].c) : pieces[i].lit;
    bool inDecimals = false;
    for (qsizetype i = first; i <= last; ++i) {
        const Piece& p = pieces[i];
        if (p.code && p.c == u'.') {
            if (!inDecimals) {
                inDecimals = true;
                s.hasPoint = true;
                // Commas directly before the point scale by thousands.
                qsizetype k = i - 1;
                while (k >= first && pieces[k].code && pieces[k].c == u',') {
                    ++s.scale;
                    --k;
                }
            }
            continue;
        }
        if (inDecimals) {
            if (p.code && p.c != u',')
                s.decCodes += p.c;
            else if (!p.code)
                s.decCodes += QChar(0xE000), s.intLiterals.push_back(p.lit); // literal inside decimals: kept in order
            continue;
        }
        if (p.code && p.c == u',') {
            s.grouping = true;
            continue;
        }
        s.intCodes.push_back(p.code ? p.c : QChar());
        if (!p.code)
            s.intLiterals.push_back(p.lit);
    }
    if (!s.hasPoint) {
        // Trailing commas right after the last digit code scale by thousands.
        qsizetype k = last + 1;
        while (k < pieces.size() && pieces[k].code && pieces[k].c == u',') {
            ++s.scale;
            ++k;
        }
        if (s.scale > 0) {
            s.suffix.clear();
            for (qsizetype i = k; i < pieces.size(); ++i)
                s.suffix += pieces[i].code ? QString(pieces[i].c) : pieces[i].lit;
        }
        if (s.scale > 0 && s.grouping) {
            // The scaling commas were also seen as grouping only when none stands between digits.
            bool inner = false;
            for (qsizetype i = first; i <= last; ++i)
                if (pieces[i].code && pieces[i].c == u',')
                    inner = true;
            s.grouping = inner;
        }
    }
    return s;
}

QString formatSection(double value, const NumberSection& s)
{
    if (s.intCodes.isEmpty() && s.decCodes.isEmpty() && !s.hasPoint)
        return s.prefix + s.suffix;
    if (s.percent)
        value *= 100.0;
    for (int i = 0; i < s.scale; ++i)
        value /= 1000.0;

    int maxDec = 0, minDec = 0;
    for (qsizetype i = 0; i < s.decCodes.size(); ++i) {
        if (s.decCodes[i] == u'0' || s.decCodes[i] == u'#')
            ++maxDec;
        if (s.decCodes[i] == u'0')
            minDec = maxDec;
    }
    QString fixed = QString::number(std::fabs(value), 'f', maxDec);
    QString intDigits = fixed.section(u'.', 0, 0);
    QString decDigits = fixed.section(u'.', 1, 1);
    while (decDigits.size() > minDec && decDigits.endsWith(u'0'))
        decDigits.chop(1);

    int required = 0;
    for (const QChar c : s.intCodes)
        if (c == u'0')
            ++required;
    if (intDigits == QStringLiteral("0") && required == 0)
        intDigits.clear();
    while (intDigits.size() < required)
        intDigits.prepend(u'0');
    if (s.grouping) {
        QString grouped;
        for (qsizetype i = 0; i < intDigits.size(); ++i) {
            if (i > 0 && (intDigits.size() - i) % 3 == 0)
                grouped += QLocale::system().groupSeparator() == QStringLiteral(",") ? QStringLiteral(",") : QStringLiteral(",");
            grouped += intDigits[i];
        }
        intDigits = grouped;
    }

    // Fill the integer codes from the right; extra digits go before the leftmost code.
    QString intOut;
    qsizetype next = intDigits.size() - 1;
    qsizetype lit = s.intLiterals.size() - 1;
    qsizetype leftmostCode = -1;
    for (qsizetype i = 0; i < s.intCodes.size(); ++i)
        if (!s.intCodes[i].isNull()) {
            leftmostCode = i;
            break;
        }
    QList<QString> parts(s.intCodes.size());
    // Literal indices inside the integer part (intLiterals also holds decimal literals after them).
    qsizetype intLiteralCount = 0;
    for (const QChar c : s.intCodes)
        if (c.isNull())
            ++intLiteralCount;
    lit = intLiteralCount - 1;
    for (qsizetype i = s.intCodes.size() - 1; i >= 0; --i) {
        if (s.intCodes[i].isNull()) {
            parts[i] = s.intLiterals.value(lit--);
            continue;
        }
        if (next >= 0) {
            // A grouping comma rides along with the digit before it.
            QString chunk(intDigits[next--]);
            while (next >= 0 && intDigits[next + 1] == u',' && false) {}
            if (chunk == QStringLiteral(",") && next >= 0)
                chunk.prepend(intDigits[next--]);
            parts[i] = chunk;
        }
        if (i == leftmostCode && next >= 0)
            parts[i].prepend(intDigits.left(next + 1)), next = -1;
    }
    for (const QString& p : parts)
        intOut += p;

    QString decOut;
    if (s.hasPoint) {
        decOut = QStringLiteral(".");
        qsizetype d = 0;
        qsizetype decLit = intLiteralCount;
        for (qsizetype i = 0; i < s.decCodes.size(); ++i) {
            if (s.decCodes[i] == QChar(0xE000))
                decOut += s.intLiterals.value(decLit++);
            else if (d < decDigits.size())
                decOut += decDigits[d++];
        }
    }
    return s.prefix + intOut + decOut + s.suffix;
}

// Splits a number format into its sections at ";" outside quotes and escapes.
QStringList sections(const QString& f)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'\\' && i + 1 < f.size()) {
            cur += c;
            cur += f[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            cur += c;
        } else if (c == u';' && !quoted) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}
} // namespace

QString formatNumber(double value, const QString& format)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    const QStringList secs = sections(format);
    if (value < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return formatSection(-value, parseSection(secs[1]));
    if (value == 0 && secs.size() >= 3 && !secs[2].isEmpty())
        return formatSection(0, parseSection(secs[2]));
    const NumberSection s = parseSection(secs[0]);
    QString text = formatSection(value, s);
    if (value < 0) {
        // Only show the sign when the rounded result is not zero.
        bool nonZero = false;
        for (const QChar c : text)
            if (c.isDigit() && c != u'0')
                nonZero = true;
        if (nonZero)
            text.prepend(u'-');
    }
    return text;
}
} // namespace FormatText
