/*
 * Turns a statement written for SQL Server or Oracle into one that SQLite or PostgreSQL runs, and
 * supplies the library's schema and checks on the relay's messages. RewriteStatement() first swaps
 * the quoted texts for placeholders, so that the steps after it can search the code with plain
 * patterns. It then refuses what one request may not hold, turns old outer joins into LEFT JOINs,
 * translates date functions, casts texts given to numeric columns and orders bare groups. The
 * quoted texts go back last, because the steps share one Masked and add texts of their own to it.
 */
#include "RelaySql.h"

#include <QDate>
#include <QRegularExpression>

namespace RelaySql {

namespace {

// A statement with its quoted texts taken out: each becomes \x01<index>\x02, so that the
// rewriting never looks into them; new quoted texts the rewriting writes are added the same
// way. put() gives them back.
class Masked
{
public:
    // Fills code and texts from sql: NAME='O''Brien' becomes NAME= followed by the placeholder for
    // index 0, and texts[0] holds 'O''Brien' with its quotes and doubling as written. Returns
    // false when the last text has no closing quote; error may be null here.
    bool take(const QString& sql, QString* error)
    {
        code.clear();
        qsizetype i = 0;
        while (i < sql.size()) {
            if (sql[i] != u'\'') {
                code += sql[i++];
                continue;
            }
            qsizetype j = i + 1;
            for (;;) {
                if (j >= sql.size()) {
                    if (error) *error = QStringLiteral("a quoted text is not closed");
                    return false;
                }
                // A doubled quote stands for one quote inside the text, so both characters are
                // skipped and the text goes on. A single one closes it, and j then stands on the
                // closing quote.
                if (sql[j] == u'\'') {
                    if (j + 1 < sql.size() && sql[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            code += literal(sql.mid(i, j - i + 1));
            i = j + 1;
        }
        return true;
    }
    // A placeholder for a quoted text (given with its quotes).
    QString literal(const QString& quoted)
    {
        // The index in the placeholder is the text's place in the list, so entries may be appended
        // but must not be removed or reordered while code still refers to them.
        texts.append(quoted);
        return QChar(1) + QString::number(texts.size() - 1) + QChar(2);
    }
    // Takes a plain value, doubles its quotes and registers it like a text of the statement. The
    // rewriting needs this for each literal it adds before put(), such as a format, so that later
    // patterns do not read into it.
    QString quote(const QString& plain)
    {
        QString q = plain;
        q.replace(u'\'', QStringLiteral("''"));
        return literal(u'\'' + q + u'\'');
    }
    // The content of a placeholder that stands alone in text (blanks around allowed);
    // false when text is not one quoted text.
    bool contentOf(const QString& text, QString* content) const
    {
        // The stored text still has its outer quotes, so these are cut off and the doubled inner
        // ones made single. An argument that is an expression, or a text joined to something else,
        // does not match.
        static const QRegularExpression one(QStringLiteral("^\\s*\\x01(\\d+)\\x02\\s*$"));
        const QRegularExpressionMatch m = one.match(text);
        if (!m.hasMatch()) return false;
        QString quoted = texts.value(m.captured(1).toInt());
        *content = quoted.mid(1, quoted.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        return true;
    }
    QString put(const QString& text) const
    {
        // One pass over the placeholders: what is put back is not searched again, so a quoted text
        // comes out exactly as it was stored.
        static const QRegularExpression placeholder(QStringLiteral("\\x01(\\d+)\\x02"));
        QString out;
        qsizetype last = 0;
        auto it = placeholder.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(text).mid(last, m.capturedStart() - last);
            out += texts.value(m.captured(1).toInt());
            last = m.capturedEnd();
        }
        out += QStringView(text).mid(last);
        return out;
    }

    QString code;
    QStringList texts;
};

// Counts the parentheses open before pos. This holds for masked code alone: a parenthesis inside a
// quoted text would otherwise shift the depth.
int depthAt(const QString& code, qsizetype pos)
{
    int depth = 0;
    for (qsizetype i = 0; i < pos; ++i) {
        if (code[i] == u'(')
            ++depth;
        else if (code[i] == u')')
            --depth;
    }
    return depth;
}

// The matches of re in code at parenthesis depth 0.
QList<QRegularExpressionMatch> topLevel(const QString& code, const QRegularExpression& re)
{
    // The matches come in the order of the text, which outerJoins() relies on when it takes the
    // first FROM and WHERE. A FROM inside a subselect has a depth of at least 1 and is passed
    // over.
    QList<QRegularExpressionMatch> found;
    auto it = re.globalMatch(code);
    while (it.hasNext()) {
        QRegularExpressionMatch m = it.next();
        if (depthAt(code, m.capturedStart()) == 0) found.append(m);
    }
    return found;
}

// Splits text at top-level commas.
QStringList splitArguments(const QString& text)
{
    // There is one part more than there are top-level commas, so an empty text gives one empty
    // part, not an empty list. "char(8), X, 108" gives three parts, since blanks are kept and
    // commas inside parentheses do not split.
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'(')
            ++depth;
        else if (text[i] == u')')
            --depth;
        else if (text[i] == u',' && depth == 0) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.mid(start));
    return parts;
}

// Oracle's date format as strftime's.
QString strftimeFormat(const QString& oracle)
{
    // Reads the format from left to right, one token or one character at a time: "DD/MM/YYYY
    // HH24:MI" becomes "%d/%m/%Y %H:%M".
    QString out;
    qsizetype i = 0;
    // Tests for the token at i without regard to case and moves i past it on a match, so the order
    // of the tests below matters: with HH before HH24, the "24" would be copied as text.
    auto at = [&](const char* token) {
        const QLatin1String t(token);
        if (oracle.mid(i, t.size()).compare(t, Qt::CaseInsensitive) != 0) return false;
        i += t.size();
        return true;
    };
    while (i < oracle.size()) {
        if (at("YYYY"))
            out += QLatin1String("%Y");
        else if (at("HH24") || at("HH"))
            out += QLatin1String("%H");
        else if (at("MM"))
            out += QLatin1String("%m");
        else if (at("DD"))
            out += QLatin1String("%d");
        else if (at("MI"))
            out += QLatin1String("%M");
        else if (at("SS"))
            out += QLatin1String("%S");
        else {
            // strftime reads a lone % as the start of a code, so one in the source format is
            // doubled.
            if (oracle[i] == u'%') out += u'%';
            out += oracle[i++];
        }
    }
    return out;
}

// Where each part of an Oracle date format lies in a text written in it: part -> (start,
// length), for YYYY, MM, DD, HH, MI, SS.
QHash<QString, std::pair<int, int>> formatPositions(const QString& oracle)
{
    // pos counts in the formatted text and i in the format, and they drift apart at HH24, which
    // takes four characters in the format but two in the text. For "YYYY-MM-DD HH24:MI:SS" the
    // minutes stand at 16 in the format and at 14 in the text, so MI maps to (14, 2).
    QHash<QString, std::pair<int, int>> at;
    int pos = 0;
    qsizetype i = 0;
    auto token = [&](const char* t, const char* part, int width) {
        const QLatin1String s(t);
        if (oracle.mid(i, s.size()).compare(s, Qt::CaseInsensitive) != 0) return false;
        at.insert(QLatin1String(part), {pos, width});
        pos += width;
        i += s.size();
        return true;
    };
    while (i < oracle.size()) {
        if (token("YYYY", "YYYY", 4) || token("HH24", "HH", 2) || token("HH", "HH", 2) ||
            token("MM", "MM", 2) || token("DD", "DD", 2) || token("MI", "MI", 2) || token("SS", "SS", 2))
            continue;
        ++pos;
        ++i;
    }
    return at;
}

// Translates the date functions for one back end. It keeps a reference to the statement's Masked
// and registers new texts there, so that object must outlive it and its put() must come after the
// rewriting.
class Rewriter
{
public:
    Rewriter(Backend b, Masked& m) : backend(b), masked(m) {}

    // Copies code to *out with the known calls replaced, working from left to right. The arguments
    // go through this same method first, so call1() gets them already translated: on SQLite
    // TO_CHAR(SYSDATE, 'HH24:MI') becomes strftime('%H:%M', datetime('now', 'localtime')). error
    // must not be null, and *out is set on success alone.
    bool functions(const QString& code, QString* out, QString* error)
    {
        static const QRegularExpression call(
            QStringLiteral("\\b(GETDATE|CONVERT|TO_CHAR|TO_DATE|DATEDIFF|MONTHS_BETWEEN)\\s*\\("),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression sysdate(QStringLiteral("\\bSYSDATE\\b(?!\\s*\\()"),
                                                QRegularExpression::CaseInsensitiveOption);
        QString result;
        qsizetype pos = 0;
        for (;;) {
            const QRegularExpressionMatch m = call.match(code, pos);
            if (!m.hasMatch()) break;
            result += plain(code.mid(pos, m.capturedStart() - pos), sysdate);
            // The call's closing parenthesis.
            int depth = 1;
            // Moves close to the parenthesis that ends this call, stepping over nested pairs. It
            // stays on that character, so the arguments end just before it and the search resumes
            // just after it.
            qsizetype close = m.capturedEnd();
            while (close < code.size() && depth > 0) {
                if (code[close] == u'(')
                    ++depth;
                else if (code[close] == u')')
                    --depth;
                if (depth > 0) ++close;
            }
            if (depth != 0) {
                *error = QStringLiteral("a parenthesis of %1( is not closed").arg(m.captured(1));
                return false;
            }
            QStringList args = splitArguments(code.mid(m.capturedEnd(), close - m.capturedEnd()));
            for (QString& a : args) {
                QString inner;
                if (!functions(a, &inner, error)) return false;
                a = inner;
            }
            QString replaced;
            if (!call1(m.captured(1).toUpper(), args, &replaced, error)) return false;
            // The replacement goes straight to the result and is not searched again. That matters
            // on PostgreSQL, where it can itself be a to_char( call that the pattern would match.
            result += replaced;
            pos = close + 1;
        }
        result += plain(code.mid(pos), sysdate);
        *out = result;
        return true;
    }

    // The current local time to whole seconds on both back ends. On SQLite it is a text in the
    // form "YYYY-MM-DD HH:MM:SS", the form that TO_DATE is also rewritten to.
    QString now() const
    {
        return backend == Backend::Sqlite
                   ? QStringLiteral("datetime(%1, %2)")
                         .arg(masked.quote(QStringLiteral("now")), masked.quote(QStringLiteral("localtime")))
                   : QStringLiteral("LOCALTIMESTAMP(0)");
    }

private:
    QString plain(const QString& code, const QRegularExpression& sysdate)
    {
        // now() runs even if this piece holds no SYSDATE. On SQLite that leaves two texts in the
        // list that no placeholder names, and put() simply never uses them.
        QString out = code;
        out.replace(sysdate, now());
        return out;
    }

    // The time as "HH:MM:SS" text, for CONVERT styles 8 and 108. The format is registered as a
    // masked text, so its percent signs cannot be taken for argument markers when the result is
    // built into a larger template.
    QString timeOfDay(const QString& x)
    {
        return backend == Backend::Sqlite ? QStringLiteral("strftime(%1, %2)")
                                                .arg(masked.quote(QStringLiteral("%H:%M:%S")), x.trimmed())
                                          : QStringLiteral("to_char(CAST(%1 AS time), %2)")
                                                .arg(x.trimmed(), masked.quote(QStringLiteral("HH24:MI:SS")));
    }
    // The day as "DD/MM/YYYY" text, for CONVERT style 103.
    QString dayMonthYear(const QString& x)
    {
        return backend == Backend::Sqlite ? QStringLiteral("strftime(%1, %2)")
                                                .arg(masked.quote(QStringLiteral("%d/%m/%Y")), x.trimmed())
                                          : QStringLiteral("to_char(%1, %2)")
                                                .arg(x.trimmed(), masked.quote(QStringLiteral("DD/MM/YYYY")));
    }

    // Writes the replacement for one call, whose name comes in capitals and whose arguments are
    // already rewritten. A form that is not known fails with a message naming the function, so the
    // whole statement is refused rather than sent on half translated.
    bool call1(const QString& name, const QStringList& args, QString* out, QString* error)
    {
        auto wrong = [&](const QString& why) {
            *error = name + QStringLiteral("(): ") + why;
            return false;
        };
        if (name == QLatin1String("GETDATE")) {
            // splitArguments() returns one empty part for "()", so a call without arguments has a
            // size of 1, not 0.
            if (args.size() != 1 || !args[0].trimmed().isEmpty())
                return wrong(QStringLiteral("takes no argument"));
            *out = now();
            return true;
        }
        if (name == QLatin1String("CONVERT")) {
            if (args.size() != 3)
                return wrong(QStringLiteral("only the form CONVERT(type, value, style) is known"));
            // The style alone picks the result; the target type in args[0] is not looked at.
            // CONVERT(char(8), GETDATE(), 108) gives the time of day as text.
            const QString style = args[2].trimmed();
            if (style == QLatin1String("8") || style == QLatin1String("108"))
                *out = timeOfDay(args[1]);
            else if (style == QLatin1String("103"))
                *out = dayMonthYear(args[1]);
            else
                return wrong(QStringLiteral("style %1 is not known").arg(style));
            return true;
        }
        // These two leave before the check below, because they take a day as their quoted text and
        // not a format.
        if (name == QLatin1String("DATEDIFF")) return dayDifference(args, out, error);
        if (name == QLatin1String("MONTHS_BETWEEN")) return monthsBetween(args, out, error);
        QString format;
        // TO_CHAR and TO_DATE remain here. The format must be one quoted text, since it is
        // translated now and not when the database runs the statement.
        if (args.size() != 2 || !masked.contentOf(args[1], &format))
            return wrong(QStringLiteral("only the form %1(value, 'format') is known").arg(name));
        if (name == QLatin1String("TO_CHAR")) {
            *out = backend == Backend::Sqlite
                       ? QStringLiteral("strftime(%1, %2)")
                             .arg(masked.quote(strftimeFormat(format)), args[0].trimmed())
                       : QStringLiteral("to_char(%1, %2)").arg(args[0].trimmed(), args[1].trimmed());
            return true;
        }
        // TO_DATE: the text read by the positions of the format's parts.
        if (backend == Backend::Postgres) {
            *out = QStringLiteral("to_timestamp(%1, %2)").arg(args[0].trimmed(), args[1].trimmed());
            return true;
        }
        // SQLite has no function that reads a text by a format, so the parts are cut out by
        // position and put together as "YYYY-MM-DD HH:MI:SS". With '05.03.2024' and 'DD.MM.YYYY',
        // the year is substr(v, 7, 4), the month substr(v, 4, 2) and the day substr(v, 1, 2),
        // giving 2024-03-05 00:00:00. The inner SELECT names the value v, so its expression is
        // written once although up to six parts read it.
        const auto at = formatPositions(format);
        // A part the format lacks takes its default. The positions count from 0 and substr()
        // counts from 1, hence the + 1.
        auto part = [&](const char* name, const char* def) {
            const auto it = at.find(QLatin1String(name));
            if (it == at.end()) return masked.quote(QLatin1String(def));
            return QStringLiteral("substr(v, %1, %2)").arg(it->first + 1).arg(it->second);
        };
        const QString dash = masked.quote(QStringLiteral("-"));
        const QString colon = masked.quote(QStringLiteral(":"));
        *out = QStringLiteral("(SELECT %1 || %7 || %2 || %7 || %3 || %8 || %4 || %9 || %5 || %9 || %6 FROM "
                              "(SELECT %10 AS v))")
                   .arg(part("YYYY", "1900"), part("MM", "01"), part("DD", "01"), part("HH", "00"),
                        part("MI", "00"), part("SS", "00"), dash, masked.quote(QStringLiteral(" ")), colon)
                   .arg(args[0].trimmed());
        return true;
    }

    // A day written as a quoted text: "y.m.d" (as the batch reports write it, without
    // leading zeros) or "yyyy-mm-dd".
    bool literalDay(const QString& arg, QDate* day) const
    {
        // Both forms are tried in turn and the first valid date wins. An argument that is a column
        // or an expression fails here, because the callers need the date now to compute with it.
        QString text;
        if (!masked.contentOf(arg, &text)) return false;
        text = text.trimmed();
        for (const char* format : {"yyyy.M.d", "yyyy-MM-dd"}) {
            *day = QDate::fromString(text, QLatin1String(format));
            if (day->isValid()) return true;
        }
        return false;
    }

    // SQL Server's DATEDIFF(dd, 'day', x): the days from that day to x's day.
    bool dayDifference(const QStringList& args, QString* out, QString* error)
    {
        QDate from;
        // value(0) gives an empty string when there are no arguments, and the size is tested
        // before args[1] is read, so a short list ends in the message below.
        const QString part = args.value(0).trimmed().toLower();
        if (args.size() != 3 ||
            (part != QLatin1String("dd") && part != QLatin1String("d") && part != QLatin1String("day")) ||
            !literalDay(args[1], &from)) {
            *error = QStringLiteral("DATEDIFF(): only the form DATEDIFF(dd, 'y.m.d', value) is known");
            return false;
        }
        // The time of day is dropped from x on both back ends, so it is day boundaries that are
        // counted: from '2024.3.5' to 2024-03-07 23:00 is 2. The day is rewritten in ISO form,
        // which both databases read.
        const QString x = args[2].trimmed();
        const QString day = masked.quote(from.toString(Qt::ISODate));
        *out = backend == Backend::Sqlite
                   ? QStringLiteral("CAST(julianday(date(%1)) - julianday(%2) AS INTEGER)").arg(x, day)
                   : QStringLiteral("(CAST(%1 AS date) - CAST(%2 AS date))").arg(x, day);
        return true;
    }

    // Oracle's MONTHS_BETWEEN(x, 'day'), computed as Oracle does: whole months when both
    // days are the same day of their month or both the last day of their month; otherwise
    // the month difference plus the difference of the days (time of day included) in
    // months of 31 days. The day given is at midnight.
    bool monthsBetween(const QStringList& args, QString* out, QString* error)
    {
        // Builds (years * 12 + months + rest). For x = 2024-03-20 12:00 and '2024.3.5' the months
        // cancel out and the rest is (20 - 5 + 0.5) / 31 = 0.5. For x = 2024-03-31 and '2024.2.29'
        // both are last days, so the rest is 0 and the result is exactly 1.
        QDate to;
        if (args.size() != 2 || !literalDay(args[1], &to)) {
            *error =
                QStringLiteral("MONTHS_BETWEEN(): only the form MONTHS_BETWEEN(value, 'y.m.d') is known");
            return false;
        }
        const QString x = args[0].trimmed();
        // The given day is known now, so whether it ends its month is settled here. For x, the
        // test has to go into the SQL.
        const bool toIsLastDay = to.day() == to.daysInMonth();
        QString year, month, day, lastDay, dayFraction;
        if (backend == Backend::Sqlite) {
            auto part = [&](const char* f) {
                return QStringLiteral("CAST(strftime(%1, %2) AS INTEGER)")
                    .arg(masked.quote(QLatin1String(f)), x);
            };
            year = part("%Y");
            month = part("%m");
            day = part("%d");
            // Start of month, plus one month, minus one day gives the last day of x's month, in
            // leap years too; x is a last day when its own date equals that.
            lastDay =
                QStringLiteral("date(%1, %2, %3, %4) = date(%1)")
                    .arg(x, masked.quote(QStringLiteral("start of month")),
                         masked.quote(QStringLiteral("+1 month")), masked.quote(QStringLiteral("-1 day")));
            // The part of the day gone by since midnight, from 0 up to but not including 1: noon
            // gives 0.5. The PostgreSQL branch gets the same from the seconds since midnight
            // divided by 86400.
            dayFraction = QStringLiteral("(julianday(%1) - julianday(date(%1)))").arg(x);
        } else {
            auto part = [&](const char* f) {
                return QStringLiteral("EXTRACT(%1 FROM %2)").arg(QLatin1String(f), x);
            };
            year = part("YEAR");
            month = part("MONTH");
            day = part("DAY");
            lastDay =
                QStringLiteral("CAST(date_trunc(%2, %1) + CAST(%3 AS interval) AS date) = CAST(%1 AS date)")
                    .arg(x, masked.quote(QStringLiteral("month")),
                         masked.quote(QStringLiteral("1 month -1 day")));
            dayFraction = QStringLiteral("(EXTRACT(EPOCH FROM (%1 - date_trunc(%2, %1))) / 86400)")
                              .arg(x, masked.quote(QStringLiteral("day")));
        }
        // The condition under which the day part counts as 0. The last-day test is added just when
        // the given day is itself a last day; otherwise x = 2024-04-30 against '2024.3.15' would
        // lose its 15 days.
        const QString whole = QStringLiteral("%1 = %2").arg(day).arg(to.day()) +
                              (toIsLastDay ? QStringLiteral(" OR ") + lastDay : QString());
        *out = QStringLiteral(
                   "((%1 - %2) * 12 + (%3 - %4) + CASE WHEN %5 THEN 0 ELSE (%6 - %7 + %8) / 31.0 END)")
                   .arg(year)
                   .arg(to.year())
                   .arg(month)
                   .arg(to.month())
                   .arg(whole, day)
                   .arg(to.day())
                   .arg(dayFraction);
        return true;
    }

    Backend backend;
    Masked& masked;
};

// An outer-join condition of a WHERE: the column of the table kept whole, the column of
// the table joined when it matches, and the latter's qualifier (alias or table name).
struct OuterCondition
{
    QString kept;
    QString optional;
    // All that stands before the last dot of the optional column, so it can be an alias or a name
    // with its schema. outerJoins() compares it with fromItemName().
    QString qualifier;
};

// Recognises one WHERE condition as an outer join in the dialect's old notation: A.X *= B.Y on SQL
// Server, A.X = B.Y(+) or B.Y(+) = A.X on Oracle. Each gives A.X as kept and B.Y as optional.
// False means an ordinary condition, which is not an error.
bool outerCondition(const QString& condition, Dialect dialect, OuterCondition* out)
{
    static const QRegularExpression star(QStringLiteral("^\\s*(\\S+?)\\s*\\*=\\s*(\\S+?)\\s*$"));
    static const QRegularExpression plusRight(
        QStringLiteral("^\\s*(\\S+?)\\s*=\\s*(\\S+?)\\s*\\(\\+\\)\\s*$"));
    static const QRegularExpression plusLeft(
        QStringLiteral("^\\s*(\\S+?)\\s*\\(\\+\\)\\s*=\\s*(\\S+?)\\s*$"));
    QRegularExpressionMatch m;
    if (dialect == Dialect::SqlServer) {
        m = star.match(condition);
        if (!m.hasMatch()) return false;
        out->kept = m.captured(1);
        out->optional = m.captured(2);
    } else if ((m = plusRight.match(condition)).hasMatch()) {
        out->kept = m.captured(1);
        out->optional = m.captured(2);
    } else if ((m = plusLeft.match(condition)).hasMatch()) {
        out->kept = m.captured(2);
        out->optional = m.captured(1);
    } else {
        return false;
    }
    // A joined column without a qualifier does not tell which table it belongs to, so the
    // condition is treated as an ordinary one.
    const qsizetype dot = out->optional.lastIndexOf(u'.');
    if (dot <= 0) return false;
    out->qualifier = out->optional.left(dot);
    return true;
}

// The name a FROM item is referred to by: its alias, or its table name.
QString fromItemName(const QString& item)
{
    // "PEOPLE P" and "PEOPLE AS P" both give "P", and "DOCSADM.PEOPLE" gives the full name with
    // its schema.
    const QStringList words = item.simplified().split(u' ');
    if (words.size() >= 2) return words.last();
    return words.value(0);
}

// Rewrites the top-level FROM and WHERE in place. "FROM SI_BATCH B, PEOPLE P WHERE
// B.USERTO*=P.SYSTEM_ID AND B.PAGES>0" becomes "FROM SI_BATCH B LEFT JOIN PEOPLE P ON
// B.USERTO=P.SYSTEM_ID WHERE B.PAGES>0". Without a FROM followed by a WHERE there is nothing to
// do, and that counts as success.
bool outerJoins(QString* code, Dialect dialect, QString* error)
{
    static const QRegularExpression from(QStringLiteral("\\bFROM\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tail(QStringLiteral("\\b(ORDER\\s+BY|GROUP\\s+BY)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andWord(QStringLiteral("\\bAND\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QList<QRegularExpressionMatch> froms = topLevel(*code, from);
    const QList<QRegularExpressionMatch> wheres = topLevel(*code, where);
    if (froms.isEmpty() || wheres.isEmpty()) return true;
    const qsizetype fromEnd = froms.first().capturedEnd();
    const qsizetype whereStart = wheres.first().capturedStart();
    const qsizetype whereEnd = wheres.first().capturedEnd();
    if (whereStart < fromEnd) return true;
    // The conditions run to the first ORDER BY or GROUP BY after the WHERE, or to the end of the
    // statement. What follows is copied unchanged.
    qsizetype conditionsEnd = code->size();
    for (const QRegularExpressionMatch& m : topLevel(*code, tail))
        if (m.capturedStart() > whereEnd) {
            conditionsEnd = m.capturedStart();
            break;
        }

    // The WHERE's conditions, split at its top-level ANDs.
    const QString whereText = code->mid(whereEnd, conditionsEnd - whereEnd);
    // The AND of a BETWEEN is split here too. Its halves do not look like outer joins, so they
    // land side by side in rest and are joined with AND again.
    QStringList conditions;
    qsizetype start = 0;
    for (const QRegularExpressionMatch& m : topLevel(whereText, andWord)) {
        conditions.append(whereText.mid(start, m.capturedStart() - start));
        start = m.capturedEnd();
    }
    conditions.append(whereText.mid(start));

    QStringList items = splitArguments(code->mid(fromEnd, whereStart - fromEnd));
    for (QString& item : items)
        item = item.trimmed();
    // Lies parallel to items: a table with an empty list is kept whole, and one with several
    // conditions gets a single LEFT JOIN with all of them in its ON.
    QList<QStringList> joinsOf(items.size()); // ON conditions per FROM item
    QStringList rest;
    bool any = false;
    for (const QString& c : conditions) {
        OuterCondition outer;
        if (!outerCondition(c, dialect, &outer)) {
            rest.append(c.trimmed());
            continue;
        }
        qsizetype index = -1;
        // Names are compared without regard to case. The loop does not stop at a match, so the
        // last item of that name is taken.
        for (qsizetype i = 0; i < items.size(); ++i)
            if (fromItemName(items[i]).compare(outer.qualifier, Qt::CaseInsensitive) == 0) index = i;
        if (index < 0) {
            *error =
                QStringLiteral("the outer join on %1 names no table of the FROM list").arg(outer.qualifier);
            return false;
        }
        joinsOf[index].append(outer.kept + u'=' + outer.optional);
        any = true;
    }
    // Without an outer join the statement stays exactly as it came, commas in the FROM list
    // included.
    if (!any) return true;

    QStringList kept;
    QStringList joined;
    // Kept tables come first and joined ones after them, each group in the order of the FROM list,
    // so that an ON can refer to the kept tables before it.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (joinsOf[i].isEmpty())
            kept.append(items[i]);
        else
            joined.append(QStringLiteral("LEFT JOIN ") + items[i] + QStringLiteral(" ON ") +
                          joinsOf[i].join(QStringLiteral(" AND ")));
    }
    // A LEFT JOIN needs a table on its left, so at least one must be kept whole.
    if (kept.isEmpty()) {
        *error = QStringLiteral("every table of the FROM list is outer-joined");
        return false;
    }
    // CROSS JOIN replaces the comma because JOIN binds tighter than a comma: in "A, B LEFT JOIN C
    // ON A.X=C.X" the ON could not see A.
    QString fromText = u' ' + kept.join(QStringLiteral(" CROSS JOIN ")) + u' ' + joined.join(u' ') + u' ';
    QString whereClause;
    // Blank pieces are dropped, and when all the conditions were outer joins no WHERE is written
    // at all.
    rest.removeAll(QString());
    if (!rest.isEmpty()) whereClause = QStringLiteral("WHERE ") + rest.join(QStringLiteral(" AND ")) + u' ';
    *code = code->left(fromEnd) + fromText + whereClause + code->mid(conditionsEnd);
    return true;
}

// A quoted value compared with or assigned to a numeric column, read as the dialect does.
void numericTexts(QString* code, Dialect dialect)
{
    // Matches one of these columns, with or without a qualifier, then =, <> or != and a
    // placeholder. It therefore has to run before put() brings the quoted texts back.
    static const QRegularExpression compared(
        QStringLiteral("(\\b(?:\\w+\\.)*(?:SYSTEM_ID|INUSEBY|USERTO|QA_USER|USERFROM|PAGES|ACTION|THING|"
                       "PERSONORGROUP|ACCESSRIGHTS|DEFAULT_RIGHTS|DOCNUMBER|STATUS|PEOPLE_SYSTEM_ID|"
                       "GROUPS_SYSTEM_ID)\\s*(?:=|<>|!=)\\s*)(\\x01\\d+\\x02)"),
        QRegularExpression::CaseInsensitiveOption);
    // An empty text counts as 0 for SQL Server and as NULL for Oracle: INUSEBY='' sets or compares
    // 0 in the first case and NULL in the second. PostgreSQL would refuse '' as an integer, so
    // NULLIF takes it out before the CAST.
    const QString wrap = dialect == Dialect::SqlServer
                             ? QStringLiteral("\\1CAST(COALESCE(NULLIF(\\2, ''), '0') AS INTEGER)")
                             : QStringLiteral("\\1CAST(NULLIF(\\2, '') AS INTEGER)");
    code->replace(compared, wrap);
}

// A GROUP BY without an ORDER BY promises no order of its groups: SQL Server and Oracle
// may hash them as PostgreSQL does, and SQLite happens to sort them. The stand-in hands
// them back in an order that keeps no group key's rows together (the grouped columns from
// the last to the first, each descending), so that a caller which reads the rows of one
// key as following each other shows that fault here, not on a customer's server.
void groupsUnordered(QString* code)
{
    // GROUP BY A, B gets ORDER BY B DESC, A DESC at its end. A statement with its own top-level
    // ORDER BY, or with no or several top-level GROUP BYs, is left alone.
    static const QRegularExpression groupBy(QStringLiteral("\\bGROUP\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression having(QStringLiteral("\\bHAVING\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QList<QRegularExpressionMatch> groups = topLevel(*code, groupBy);
    if (groups.size() != 1 || !topLevel(*code, orderBy).isEmpty()) return;
    // The grouped columns end at the HAVING if one follows, as its condition must not be copied
    // into the ORDER BY.
    qsizetype end = code->size();
    for (const QRegularExpressionMatch& m : topLevel(*code, having))
        if (m.capturedStart() > groups.first().capturedEnd()) end = std::min(end, m.capturedStart());
    const QString columns =
        code->mid(groups.first().capturedEnd(), end - groups.first().capturedEnd()).trimmed();
    if (columns.isEmpty() || columns.endsWith(u';')) return;
    QStringList order;
    // Prepending reverses the columns, so the last grouped one sorts first.
    for (const QString& column : splitArguments(columns))
        order.prepend(column.trimmed() + QStringLiteral(" DESC"));
    *code = code->trimmed() + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

// What the statement holds outside its quoted texts that the relay does not run. One request
// runs one statement: a database that runs every statement of a text (PostgreSQL does) must
// not be handed a second one after a semicolon. The quoted texts are found by single quotes
// alone, so the forms in which PostgreSQL reads a single quote otherwise (a double-quoted
// name, a dollar-quoted text, a comment, a text with a prefix such as E'...') are refused
// too: a quote inside one of them would hide a semicolon as quoted text.
QString outsideTextsRefusal(const QString& code)
{
    // A semicolon that ends the statement is allowed, with blanks after it; anything more after
    // the first semicolon counts as a second statement.
    const qsizetype semicolon = code.indexOf(u';');
    if (semicolon >= 0 && !QStringView(code).mid(semicolon + 1).trimmed().isEmpty())
        return QStringLiteral("a request holds more than one statement");
    for (const char* form : {"\"", "$", "--", "/*"})
        if (code.contains(QLatin1String(form)))
            return QStringLiteral("%1 outside a quoted text is not taken").arg(QLatin1String(form));
    // A letter, digit, underscore or & right before a placeholder counts as a prefix, which covers
    // E'...' and U&'...'. A keyword written against its text without a blank, such as LIKE'x', is
    // refused by the same rule.
    static const QRegularExpression prefixed(QStringLiteral("[\\w&]\\x01"));
    if (code.contains(prefixed))
        return QStringLiteral("a quoted text with a prefix (such as E'...') is not taken");
    return QString();
}

} // namespace

// Returns false with the reason in error, which may be null, and leaves *out untouched then; out
// itself must not be null. The helpers write to why without testing it, so they are given the
// local string and never the caller's pointer.
bool RewriteStatement(const QString& sql, Dialect dialect, Backend backend, QString* out, QString* error)
{
    QString why;
    Masked masked;
    if (!masked.take(sql, &why)) {
        if (error) *error = why;
        return false;
    }
    QString code = masked.code;
    // Checked before the rewriting, on the statement's own code, so that the texts and quotes
    // added later play no part in it.
    why = outsideTextsRefusal(code);
    if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    if (!outerJoins(&code, dialect, &why)) {
        if (error) *error = why;
        return false;
    }
    Rewriter rewriter(backend, masked);
    QString rewritten;
    if (!rewriter.functions(code, &rewritten, &why)) {
        if (error) *error = why;
        return false;
    }
    // This step writes '' and '0' unmasked, which works because the steps after it look for
    // keywords, commas and parentheses, not for quotes.
    numericTexts(&rewritten, dialect);
    if (dialect == Dialect::Oracle) {
        // Oracle's one-row table: the back ends select without a FROM.
        static const QRegularExpression dual(QStringLiteral("\\s+FROM\\s+DUAL\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        // The blanks before FROM go too: "SELECT SYSDATE FROM DUAL" ends as "SELECT
        // LOCALTIMESTAMP(0)" on PostgreSQL.
        rewritten.remove(dual);
    }
    groupsUnordered(&rewritten);
    *out = masked.put(rewritten);
    return true;
}

QStringList LibraryTables()
{
    // SchemaStatements() makes the tables in this order. A name added here also needs its branch
    // in columnsOf(), where a name without one gets SI_AUDIT's columns.
    return {QStringLiteral("SI_BATCH"),     QStringLiteral("PEOPLE"),  QStringLiteral("GROUPS"),
            QStringLiteral("PEOPLEGROUPS"), QStringLiteral("PROFILE"), QStringLiteral("SECURITY"),
            QStringLiteral("SI_CONFIG"),    QStringLiteral("SI_AUDIT")};
}

namespace {
// Column lists per table in the dialect's shape.
QString columnsOf(const QString& table, Dialect dialect, Backend backend)
{
    // SQLite has no timestamp type, so the column holds the text that datetime() yields;
    // PostgreSQL keeps whole seconds, as now() does. The dialect decides the columns and the back
    // end their types: for SQL Server, SI_BATCH and SI_AUDIT have a separate CHAR(8) column for
    // the time of day.
    const QString timestamp =
        backend == Backend::Sqlite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP(0)");
    const bool sqlServer = dialect == Dialect::SqlServer;
    if (table == QLatin1String("SI_BATCH"))
        return QStringLiteral(
                   "SYSTEM_ID INTEGER, NAME VARCHAR(64), CREATED %1, %2QA_COMPLETE CHAR(1), "
                   "USERFROM INTEGER, QA_USER INTEGER, USERTO INTEGER, INUSEBY INTEGER, PAGES INTEGER, "
                   "MESSAGE VARCHAR(255), INUSEAT VARCHAR(64)")
            .arg(timestamp, sqlServer ? QStringLiteral("CREATEDTIME CHAR(8), ") : QString());
    if (table == QLatin1String("PEOPLE"))
        return QStringLiteral(
            "SYSTEM_ID INTEGER, USER_ID VARCHAR(64), FULL_NAME VARCHAR(128), DISABLED CHAR(1), "
            "EMAIL_ADDRESS VARCHAR(255)");
    if (table == QLatin1String("GROUPS")) return QStringLiteral("SYSTEM_ID INTEGER, GROUP_ID VARCHAR(64)");
    if (table == QLatin1String("PEOPLEGROUPS"))
        return QStringLiteral("PEOPLE_SYSTEM_ID INTEGER, GROUPS_SYSTEM_ID INTEGER");
    if (table == QLatin1String("PROFILE"))
        return QStringLiteral("SYSTEM_ID INTEGER, DOCNUMBER INTEGER, DEFAULT_RIGHTS INTEGER, STATUS INTEGER");
    if (table == QLatin1String("SECURITY"))
        return QStringLiteral("THING INTEGER, PERSONORGROUP INTEGER, ACCESSRIGHTS INTEGER");
    // Only the SQL Server shape has a SYSTEM_ID, so for Oracle this table gets neither the index
    // nor the trigger.
    if (table == QLatin1String("SI_CONFIG"))
        return sqlServer ? QStringLiteral("SYSTEM_ID INTEGER, TARGET_DOCSRVR VARCHAR(64), SETTING "
                                          "VARCHAR(64), VALUE VARCHAR(255)")
                         : QStringLiteral("SETTING VARCHAR(64), VALUE VARCHAR(255)");
    // SI_AUDIT
    return QStringLiteral("SYSTEM_ID INTEGER, MESSAGE VARCHAR(2000), USER_ID INTEGER, ACTION INTEGER, "
                          "BATCH_ID VARCHAR(64), ACTIVITY_DATE %1%2")
        .arg(timestamp, sqlServer ? QStringLiteral(", ACTIVITY_TIME CHAR(8)") : QString());
}
} // namespace

// The statements must run in the order of the list, since the triggers use the counter and the
// tables made before them. Each one can be run again on an existing store without harm to its
// rows. On SQLite, DOCSADM is a database name that must already be attached, as no statement here
// creates it.
QStringList SchemaStatements(Dialect dialect, Backend backend)
{
    QStringList out;
    if (backend == Backend::Postgres) {
        out << QStringLiteral("CREATE SCHEMA IF NOT EXISTS docsadm")
            << QStringLiteral("CREATE SEQUENCE IF NOT EXISTS docsadm.system_ids")
            << QStringLiteral("CREATE OR REPLACE FUNCTION docsadm.assign_system_id() RETURNS trigger "
                              "LANGUAGE plpgsql AS "
                              "$$ BEGIN IF NEW.system_id IS NULL OR NEW.system_id = 0 THEN "
                              "NEW.system_id := nextval('docsadm.system_ids'); END IF; RETURN NEW; END $$");
    } else {
        // One counter for every table, as on PostgreSQL: a system id names one row of the
        // whole library (a security entry names a person or a group by it).
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS DOCSADM.SYSTEM_IDS (LAST_ID INTEGER)")
            << QStringLiteral("INSERT INTO DOCSADM.SYSTEM_IDS SELECT 0 WHERE NOT EXISTS "
                              "(SELECT 1 FROM DOCSADM.SYSTEM_IDS)");
    }
    for (const QString& table : LibraryTables()) {
        const QString columns = columnsOf(table, dialect, backend);
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS DOCSADM.%1 (%2)").arg(table, columns);
        // The test looks at the start of the list, so SYSTEM_ID must stay the first column of a
        // table that is to get ids. PEOPLEGROUPS and SECURITY have none and stop here.
        if (!columns.startsWith(QLatin1String("SYSTEM_ID"))) continue;
        // SQLite wants the schema on the index name and PostgreSQL on the table:
        // "DOCSADM.PEOPLE_SYSTEM_ID_INDEX ON PEOPLE" against "PEOPLE_SYSTEM_ID_INDEX ON
        // DOCSADM.PEOPLE".
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1%2_SYSTEM_ID_INDEX ON %3%2 (SYSTEM_ID)")
                   .arg(backend == Backend::Sqlite ? QStringLiteral("DOCSADM.") : QString(), table,
                        backend == Backend::Sqlite ? QString() : QStringLiteral("DOCSADM."));
        // PostgreSQL's trigger sets the id in the new row before it is stored. A SQLite trigger
        // cannot change NEW, so it raises the counter after the insert, say from 41 to 42, and
        // writes 42 into the row found by its rowid. Table names inside its body must stand
        // without a schema. An id other than 0 given in the INSERT is kept in both cases.
        if (backend == Backend::Postgres)
            out << QStringLiteral(
                       "CREATE OR REPLACE TRIGGER %1_system_id BEFORE INSERT ON docsadm.%1 FOR EACH ROW "
                       "EXECUTE FUNCTION docsadm.assign_system_id()")
                       .arg(table.toLower());
        else
            out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS DOCSADM.%1_SYSTEM_ID AFTER INSERT ON %1 "
                                  "WHEN NEW.SYSTEM_ID IS NULL OR NEW.SYSTEM_ID = 0 BEGIN "
                                  "UPDATE SYSTEM_IDS SET LAST_ID = LAST_ID + 1; "
                                  "UPDATE %1 SET SYSTEM_ID = (SELECT LAST_ID FROM SYSTEM_IDS) WHERE rowid = "
                                  "NEW.rowid; END")
                       .arg(table);
    }
    return out;
}

QString BatchNameKeyStatement(Backend backend)
{
    // Stands apart from SchemaStatements(), so a caller has to run it separately. It fails on a
    // table that already holds a name twice; rows with a NULL name do not clash.
    return backend == Backend::Sqlite
               ? QStringLiteral(
                     "CREATE UNIQUE INDEX IF NOT EXISTS DOCSADM.SI_BATCH_NAME_KEY ON SI_BATCH (NAME)")
               : QStringLiteral(
                     "CREATE UNIQUE INDEX IF NOT EXISTS SI_BATCH_NAME_KEY ON DOCSADM.SI_BATCH (NAME)");
}

// Returns how many bytes the first complete request takes, its CR LF included, or -1 while more
// must be gathered: "SELECT 1\r\nSEL" gives 10. A line end inside a quoted text does not end the
// request. No state is kept between calls, so gathered must begin at the start of a request.
qsizetype RequestEnd(const QByteArray& gathered)
{
    bool quoted = false;
    // The last byte is not examined by itself, so a CR whose LF has not arrived yet waits for the
    // next call.
    for (qsizetype i = 0; i + 1 < gathered.size(); ++i) {
        if (gathered[i] == '\'')
            quoted = !quoted; // '' inside a text toggles twice
        else if (!quoted && gathered[i] == '\r' && gathered[i + 1] == '\n')
            return i + 2;
    }
    return -1;
}

bool AnswersAsQuery(const QString& requestText)
{
    // Both words count in either case and wherever they stand, so a statement with a subselect
    // also answers as a query.
    const QString upper = requestText.toUpper();
    return upper.contains(QLatin1String("SELECT")) || upper.contains(QLatin1String("SP_NEXTKEY"));
}

// Returns the reason why a value cannot go into an answer, or an empty string when it can.
QString UnsendableValue(const QString& value)
{
    if (value.contains(QLatin1String("||"))) return QStringLiteral("a value holds the separator \"||\"");
    // "A|" followed by the separator and "B" would read "A|||B", which splits at the first "||"
    // into "A" and "|B". A value that begins with "|" is let through, as that same split gives it
    // back whole.
    if (value.endsWith(u'|'))
        return QStringLiteral("a value ends with \"|\", which would run into the separator");
    if (value.contains(QLatin1String("EOT__EOT")))
        return QStringLiteral("a value holds the terminator \"EOT__EOT\"");
    return QString();
}

} // namespace RelaySql
