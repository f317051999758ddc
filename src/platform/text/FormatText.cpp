#include "platform/text/FormatText.h"

#include <QLocale>

#include <algorithm>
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

// ---------------------------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------------------------
namespace {
[[nodiscard]] bool startsWithCi(const QString& s, qsizetype at, QLatin1StringView what)
{
    return QStringView(s).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

int runLength(const QString& s, qsizetype at, QChar lower, int maxRun)
{
    int n = 0;
    while (at + n < s.size() && s[at + n].toLower() == lower && n < maxRun)
        ++n;
    return n;
}

enum class Kind {
    Literal,
    Day,           // d dd
    WeekDayName,   // ddd dddd
    WeekDayNumber, // w: 1 = Sunday
    ShortDate,     // ddddd
    LongDate,      // dddddd
    Month,         // m mm mmm mmmm
    Year,          // yy yyy yyyy
    DayOfYear,     // y
    Hour,          // h hh
    Minute,        // n nn (and m mm after an hour code)
    Second,        // s ss
    Week,          // ww
    Quarter,       // q
    LongTime,      // ttttt
    AmPm
};

struct Token
{
    Kind kind = Kind::Literal;
    int width = 0;
    QString text; // literal text
    QString am;   // designators of an AM/PM code
    QString pm;
};

QList<Token> tokenizeDate(const QString& f)
{
    QList<Token> tokens;
    auto literal = [&](QStringView t) {
        if (!tokens.isEmpty() && tokens.back().kind == Kind::Literal)
            tokens.back().text += t;
        else
            tokens.push_back({Kind::Literal, 0, t.toString(), {}, {}});
    };
    auto code = [&](Kind kind, int width) { tokens.push_back({kind, width, {}, {}, {}}); };
    auto ampm = [&](const QString& am, const QString& pm) { tokens.push_back({Kind::AmPm, 0, {}, am, pm}); };

    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == u'\\') {
            if (i + 1 < f.size()) literal(QStringView(f).mid(i + 1, 1));
            i += 2;
            continue;
        }
        if (c == u'"') {
            const qsizetype end = f.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? f.size() : end;
            literal(QStringView(f).mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        if (startsWithCi(f, i, QLatin1StringView("am/pm"))) {
            ampm(f.mid(i, 2), f.mid(i + 3, 2)); // in the case the code is written
            i += 5;
            continue;
        }
        if (startsWithCi(f, i, QLatin1StringView("a/p"))) {
            ampm(f.mid(i, 1), f.mid(i + 2, 1));
            i += 3;
            continue;
        }
        if (startsWithCi(f, i, QLatin1StringView("ampm"))) {
            ampm(amDesignator(), pmDesignator());
            i += 4;
            continue;
        }
        int n = 1;
        if (lc == u'd') {
            n = runLength(f, i, u'd', 6);
            code(n <= 2   ? Kind::Day
                 : n <= 4 ? Kind::WeekDayName
                 : n == 5 ? Kind::ShortDate
                          : Kind::LongDate,
                 n);
        } else if (lc == u'm') {
            n = runLength(f, i, u'm', 4);
            code(Kind::Month, n);
        } else if (lc == u'y') {
            n = runLength(f, i, u'y', 4);
            code(n == 1 ? Kind::DayOfYear : Kind::Year, n);
        } else if (lc == u'h') {
            n = runLength(f, i, u'h', 2);
            code(Kind::Hour, n);
        } else if (lc == u'n') {
            n = runLength(f, i, u'n', 2);
            code(Kind::Minute, n);
        } else if (lc == u's') {
            n = runLength(f, i, u's', 2);
            code(Kind::Second, n);
        } else if (lc == u'w') {
            n = runLength(f, i, u'w', 2);
            code(n == 1 ? Kind::WeekDayNumber : Kind::Week, n);
        } else if (lc == u'q') {
            code(Kind::Quarter, 1);
        } else if (lc == u't' && runLength(f, i, u't', 5) == 5) {
            n = 5;
            code(Kind::LongTime, 5);
        } else if (lc == u'c') {
            code(Kind::ShortDate, 5);
            literal(u" ");
            code(Kind::LongTime, 5);
        } else {
            literal(QStringView(f).mid(i, 1));
        }
        i += n;
    }
    // "m" and "mm" directly after an hour code (a ":" may stand between) mean minutes.
    for (qsizetype t = 1; t < tokens.size(); ++t) {
        if (tokens[t].kind != Kind::Month || tokens[t].width > 2) continue;
        qsizetype p = t - 1;
        if (p > 0 && tokens[p].kind == Kind::Literal && tokens[p].text == QStringLiteral(":")) --p;
        if (tokens[p].kind == Kind::Hour) tokens[t].kind = Kind::Minute;
    }
    return tokens;
}

QString number(int v, int width)
{
    return width >= 2 ? QString::number(v).rightJustified(2, u'0') : QString::number(v);
}

int weekOfYear(const QDate& d)
{
    // Week 1 holds 1 January; weeks start on Sunday.
    const int jan1Column = QDate(d.year(), 1, 1).dayOfWeek() % 7; // Sunday 0 .. Saturday 6
    return (d.dayOfYear() - 1 + jan1Column) / 7 + 1;
}
} // namespace

QString formatDate(const QDateTime& value, const QString& format)
{
    const QList<Token> tokens = tokenizeDate(format);
    bool twelveHour = false;
    for (const Token& t : tokens)
        twelveHour = twelveHour || t.kind == Kind::AmPm;

    const QDate d = value.date();
    const QTime tm = value.time();
    const QLocale loc = QLocale::system();
    QString out;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Kind::Literal:
            out += t.text;
            break;
        case Kind::Day:
            out += number(d.day(), t.width);
            break;
        case Kind::WeekDayName:
            out += loc.dayName(d.dayOfWeek(), t.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case Kind::WeekDayNumber:
            out += QString::number(d.dayOfWeek() % 7 + 1);
            break;
        case Kind::ShortDate:
            out += loc.toString(d, QLocale::ShortFormat);
            break;
        case Kind::LongDate:
            out += loc.toString(d, QLocale::LongFormat);
            break;
        case Kind::LongTime:
            out += loc.toString(tm, QLocale::LongFormat);
            break;
        case Kind::Month:
            if (t.width <= 2)
                out += number(d.month(), t.width);
            else
                out += loc.monthName(d.month(), t.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case Kind::Year:
            if (t.width == 4)
                out += QString::number(d.year()).rightJustified(4, u'0');
            else // "yy"; "yyy" is "yy" followed by the day of the year
                out +=
                    number(d.year() % 100, 2) + (t.width == 3 ? QString::number(d.dayOfYear()) : QString());
            break;
        case Kind::DayOfYear:
            out += QString::number(d.dayOfYear());
            break;
        case Kind::Hour: {
            int h = tm.hour();
            if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
            out += number(h, t.width);
            break;
        }
        case Kind::Minute:
            out += number(tm.minute(), t.width);
            break;
        case Kind::Second:
            out += number(tm.second(), t.width);
            break;
        case Kind::Week:
            out += QString::number(weekOfYear(d));
            break;
        case Kind::Quarter:
            out += QString::number((d.month() - 1) / 3 + 1);
            break;
        case Kind::AmPm:
            out += tm.hour() < 12 ? t.am : t.pm;
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------------
namespace {
// One element of a number section: a digit placeholder ('0' required, '#' optional) or literal text.
struct Item
{
    QChar placeholder; // null for a literal
    QString text;
};

struct Section
{
    QList<Item> whole;    // everything before the decimal point (or the whole section)
    QList<Item> fraction; // everything after it
    bool hasPoint = false;
    bool grouping = false;
    bool percent = false;
};

[[nodiscard]] bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

// Splits a number format into its sections at ";" outside quotes and escapes.
QStringList splitSections(const QString& f)
{
    QStringList out(1);
    bool quoted = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u';' && !quoted) {
            out.push_back(QString());
            continue;
        }
        if (c == u'"') quoted = !quoted;
        out.back() += c;
        if (c == u'\\' && !quoted && i + 1 < f.size()) out.back() += f[++i];
    }
    return out;
}

Section parseSection(const QString& f)
{
    // First the section as a flat list of items, with "," and "." as marker items sorted out below.
    QList<Item> items;
    auto literal = [&](const QString& t) {
        if (!items.isEmpty() && items.back().placeholder.isNull())
            items.back().text += t;
        else
            items.push_back({QChar(), t});
    };
    Section s;
    qsizetype point = -1; // index in items of the decimal point
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'\\') {
            if (i + 1 < f.size()) literal(QString(f[++i]));
        } else if (c == u'"') {
            const qsizetype end = f.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? f.size() : end;
            literal(f.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (isPlaceholder(c)) {
            items.push_back({c, QString()});
        } else if (c == u'.' && point < 0) {
            point = items.size();
            items.push_back({u'.', QString()});
        } else if (c == u',') {
            items.push_back({u',', QString()});
        } else {
            s.percent = s.percent || c == u'%';
            literal(QString(c));
        }
    }

    // A comma between two digit placeholders of the whole part switches grouping on; any other
    // comma is an ordinary character.
    const qsizetype end = point < 0 ? items.size() : point;
    qsizetype firstDigit = end, lastDigit = -1;
    for (qsizetype i = 0; i < end; ++i) {
        if (isPlaceholder(items[i].placeholder)) {
            firstDigit = std::min(firstDigit, i);
            lastDigit = i;
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        Item item = items[i];
        if (item.placeholder == u',') {
            if (i > firstDigit && i < lastDigit) {
                s.grouping = true;
                continue;
            }
            item = {QChar(), QStringLiteral(",")};
        }
        if (i == point) {
            s.hasPoint = true;
            continue;
        }
        QList<Item>& part = i < end ? s.whole : s.fraction;
        if (item.placeholder.isNull() && !part.isEmpty() && part.back().placeholder.isNull())
            part.back().text += item.text;
        else
            part.push_back(item);
    }
    return s;
}

// The decimal digits of |value| rounded half away from zero to `decimals` places, worked out on
// the 15 significant digits a double holds, so that 1.005 rounds to 1.01. The whole part has no
// leading zeros (it is empty for values below 1); the fraction has exactly `decimals` digits.
struct Digits
{
    QString whole;
    QString fraction;
};

Digits roundedDigits(double value, int decimals)
{
    const QString sci = QString::number(std::fabs(value), 'e', 14); // "d.dddddddddddddde+XX"
    const qsizetype e = sci.indexOf(u'e');
    const QString mantissa = sci.left(e).remove(u'.');
    const int pointAt = sci.mid(e + 1).toInt() + 1; // digits of the mantissa before the point

    QString all; // whole and fraction digits together, point after `wholeSize` digits
    qsizetype wholeSize = 0;
    if (pointAt <= 0) {
        all = QString(-pointAt, u'0') + mantissa;
    } else {
        all = mantissa.leftJustified(pointAt, u'0');
        wholeSize = pointAt;
    }
    const qsizetype keep = wholeSize + decimals;
    if (all.size() > keep) {
        const bool up = all[keep] >= u'5';
        all.truncate(keep);
        if (up) {
            qsizetype k = keep - 1;
            for (; k >= 0 && all[k] == u'9'; --k)
                all[k] = u'0';
            if (k >= 0) {
                all[k] = QChar(all[k].unicode() + 1);
            } else {
                all.prepend(u'1');
                ++wholeSize;
            }
        }
    }
    all = all.leftJustified(wholeSize + decimals, u'0');

    Digits out{all.left(wholeSize), all.mid(wholeSize)};
    qsizetype lead = 0;
    while (lead < out.whole.size() && out.whole[lead] == u'0')
        ++lead;
    out.whole.remove(0, lead);
    return out;
}

[[nodiscard]] bool hasNonZeroDigit(const QString& text)
{
    for (const QChar c : text)
        if (c >= u'1' && c <= u'9') return true;
    return false;
}

// Formats |value| with one section; nonZero tells whether any digit shown is not zero.
QString formatSection(double value, const Section& s, bool* nonZero = nullptr)
{
    if (s.percent) value *= 100.0;

    int wholePlaceholders = 0, minWhole = 0, decimals = 0, minDecimals = 0;
    for (const Item& item : s.whole) {
        if (item.placeholder == u'0' && minWhole == 0)
            minWhole = wholePlaceholders + 1; // marks the leftmost '0'; turned into a count below
        if (isPlaceholder(item.placeholder)) ++wholePlaceholders;
    }
    if (minWhole > 0)
        minWhole = wholePlaceholders - minWhole + 1; // every placeholder from the leftmost '0' on
    for (const Item& item : s.fraction) {
        if (!isPlaceholder(item.placeholder)) continue;
        ++decimals;
        if (item.placeholder == u'0') minDecimals = decimals; // every placeholder up to the rightmost '0'
    }

    Digits digits = roundedDigits(value, decimals);
    QString whole = digits.whole.rightJustified(minWhole, u'0');
    QString fraction = digits.fraction;
    while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (nonZero) *nonZero = !digits.whole.isEmpty() || hasNonZeroDigit(fraction);

    // Whole part: fill the placeholders from the right; the leftmost takes all remaining digits.
    auto digitAt = [&](qsizetype power) {
        QString t(whole[whole.size() - 1 - power]);
        if (s.grouping && power > 0 && power % 3 == 0) t += u',';
        return t;
    };
    QStringList reversed; // the pieces of the whole part, right to left
    qsizetype power = 0;
    int seen = 0;
    for (qsizetype i = s.whole.size() - 1; i >= 0; --i) {
        const Item& item = s.whole[i];
        if (!isPlaceholder(item.placeholder)) {
            reversed.push_back(item.text);
            continue;
        }
        const bool leftmost = ++seen == wholePlaceholders;
        do {
            if (power < whole.size()) reversed.push_back(digitAt(power));
            ++power;
        } while (leftmost && power < whole.size());
    }
    std::reverse(reversed.begin(), reversed.end());
    QString out = reversed.join(QString());
    if (wholePlaceholders == 0 && s.hasPoint)
        out += whole; // ".##" still shows the whole part, just before the point

    if (s.hasPoint) out += u'.';
    qsizetype next = 0;
    for (const Item& item : s.fraction) {
        if (!isPlaceholder(item.placeholder))
            out += item.text;
        else if (next < fraction.size())
            out += fraction[next++];
    }
    return out;
}

} // namespace

QString formatNumber(double value, const QString& format)
{
    if (!std::isfinite(value) || format.isEmpty()) return QString::number(value, 'g', 15);
    const QStringList sections = splitSections(format);
    // "positive;negative;zero": an empty or missing section falls back to the first one.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(-value, parseSection(sections[1]));
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(0, parseSection(sections[2]));
    bool nonZero = false;
    const QString text = formatSection(value, parseSection(sections[0]), &nonZero);
    // The first section carries no sign: a negative number gets one unless it rounded to zero.
    return value < 0 && nonZero ? QStringLiteral("-") + text : text;
}
} // namespace FormatText
