#include "foundation/Common_Functions_Dates.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/text/FormatText.h"
#include "platform/text/RegExp.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace Common_Functions {
namespace {
const QString kCommonFunctionsDatesModule = QStringLiteral("Common_Functions");

// Two-digit years below this fall in 20xx, the others in 19xx (window 1930-2029).
constexpr int kTwoDigitYearPivot = 30;
// Token replacement gives up after this many rounds: a format whose output holds a new token
// would otherwise never end.
constexpr int kMaxTokenRounds = 10000;

[[nodiscard]] bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

[[nodiscard]] bool isWholeNumber(QStringView text)
{
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (!isAsciiDigit(c)) return false;
    return true;
}

// A component of at most nine digits as a number.
std::optional<int> componentValue(const QString& text)
{
    if (!isWholeNumber(text) || text.size() > 9) return std::nullopt;
    return text.toInt();
}

std::optional<int> yearOf(const QString& yearText)
{
    const QString t = yearText.trimmed();
    if (!isWholeNumber(t) || t.size() > 4) return std::nullopt;
    const int v = t.toInt();
    if (t.size() <= 2) return v < kTwoDigitYearPivot ? 2000 + v : 1900 + v;
    if (v < 100) return std::nullopt;
    return v;
}

[[nodiscard]] bool startsWithCi(const QString& s, qsizetype at, QLatin1StringView what)
{
    return at >= 0 && QStringView(s).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Index of the date component a mask letter feeds: year, month, day, hour, minute, second.
int componentOf(QChar maskLower)
{
    static constexpr char16_t letters[] = u"ymdhns";
    for (int i = 0; i < 6; ++i)
        if (maskLower == QChar(letters[i])) return i;
    return -1;
}

QChar lowerAt(const QString& s, qsizetype at)
{
    return at >= 0 && at < s.size() ? s[at].toLower() : QChar();
}

enum Component { Year, Month, Day, Hour, Minute, Second };

QDate dateByMaskRuns(const QString& text, const QString& mask);

[[nodiscard]] bool parseDate(const QString& text, const QString& mask, QDateTime& date)
{
    // "m"/"mm" after an hour code are minutes; "\/" is an ordinary slash here.
    QString prepared = RegExp::replace(mask, QStringLiteral("(h:?)mm"), QStringLiteral("$1nn"), true, true);
    prepared = RegExp::replace(prepared, QStringLiteral("(h:?)m"), QStringLiteral("$1n"), true, true);
    prepared.replace(QStringLiteral("\\/"), QStringLiteral("/"));

    // Walk the text against the mask; o shifts the mask position against the text position.
    std::array<QString, 6> parts;
    bool pm = false;
    qsizetype o = 0;
    qsizetype t = 0;
    while (t < text.size()) {
        const QChar c = text[t];
        const qsizetype at = t + o;
        const QChar m = lowerAt(prepared, at);
        if (const int comp = componentOf(m); comp >= 0) {
            parts[comp] += c;
            ++t;
        } else if (t >= 1 && isAsciiDigit(c)) {
            // More digits than mask letters: they belong to the letter before.
            const int prev = componentOf(lowerAt(prepared, at - 1));
            if (prev < 0) return false;
            parts[prev] += c;
            --o;
            ++t;
        } else if (startsWithCi(prepared, at, QLatin1StringView("am/pm"))) {
            pm = text.mid(t, 2).compare(QLatin1StringView("pm"), Qt::CaseInsensitive) == 0;
            t += 2;
            o += 3;
        } else if (startsWithCi(prepared, at, QLatin1StringView("ampm"))) {
            const QString pmText = FormatText::pmDesignator();
            pm = text.mid(t, pmText.size()).compare(pmText, Qt::CaseInsensitive) == 0;
            const qsizetype used = (pm ? pmText : FormatText::amDesignator()).size();
            t += used;
            o += 4 - used;
        } else if (startsWithCi(prepared, at, QLatin1StringView("a/p"))) {
            pm = c.toLower() == u'p';
            ++t;
            o += 2;
        } else {
            if (m.isNull() || c.toCaseFolded() != prepared[at].toCaseFolded()) return false;
            ++t;
        }
    }

    if (parts[Year].isEmpty()) parts[Year] = QStringLiteral("1900");
    for (const Component comp : {Month, Day})
        if (parts[comp].isEmpty()) parts[comp] = QStringLiteral("01");
    if (parts[Hour].isEmpty()) parts[Hour] = QStringLiteral("00");
    if (isWholeNumber(parts[Hour]) && parts[Hour].size() <= 9) {
        const int h = parts[Hour].toInt();
        const bool hasDesignator = prepared.contains(QLatin1StringView("AM/PM"), Qt::CaseInsensitive) ||
                                   prepared.contains(QLatin1StringView("AMPM"), Qt::CaseInsensitive) ||
                                   prepared.contains(QLatin1StringView("A/P"), Qt::CaseInsensitive);
        if (pm && h <= 11)
            parts[Hour] = QString::number(h + 12);
        else if (!pm && hasDesignator && h == 12)
            parts[Hour] = QStringLiteral("0");
    }
    for (const Component comp : {Minute, Second})
        if (parts[comp].isEmpty()) parts[comp] = QStringLiteral("00");

    const std::optional<int> year = yearOf(parts[Year]);
    const std::optional<int> month = componentValue(parts[Month]);
    const std::optional<int> day = componentValue(parts[Day]);
    const std::optional<int> hour = componentValue(parts[Hour]);
    const std::optional<int> minute = componentValue(parts[Minute]);
    const std::optional<int> second = componentValue(parts[Second]);
    if (!year || !month || !day || !hour || !minute || !second) return false;
    const QDate d(*year, *month, *day);
    const QTime tm(*hour, *minute, *second);
    if (!d.isValid() || !tm.isValid()) return false;
    date = QDateTime(d, tm);

    // Format the date back with the mask: only a text the mask would write is accepted.
    const QString check =
        RegExp::replace(prepared, QStringLiteral("/(?![pP])"), QStringLiteral("\\/"), false, true);
    return FormatText::formatDate(date, check).compare(text, Qt::CaseInsensitive) == 0;
}

// Replaces up to count occurrences (all when negative) of find at or after position from.
QString replaceOccurrences(const QString& text, const QString& find, const QString& with, qsizetype from,
                           int32_t count, Qt::CaseSensitivity cs)
{
    if (find.isEmpty()) return text;
    QString out = text.left(from);
    qsizetype pos = std::min(from, text.size());
    for (int32_t done = 0; count < 0 || done < count; ++done) {
        const qsizetype hit = text.indexOf(find, pos, cs);
        if (hit < 0) break;
        out += QStringView(text).mid(pos, hit - pos);
        out += with;
        pos = hit + find.size();
    }
    out += QStringView(text).mid(pos);
    return out;
}

QString replaceTokens(const QString& procedure, const QString& text, const QString& openMark,
                      const QString& closeMark, int32_t count, CompareMode mode, int32_t start,
                      const std::function<QString(const QString&)>& formatted)
{
    QString result = text;
    // A token that cannot be formatted stays as it is written; the error is logged.
    TrapAndGoOn(kCommonFunctionsDatesModule, procedure, [&] {
        for (int round = 0;; ++round) {
            QString format;
            if (FindDelimitedToken(result, openMark, closeMark, format, mode, start) == 0) break;
            if (round == kMaxTokenRounds) {
                Debug_Code::LogError(kCommonFunctionsDatesModule, procedure,
                                     QStringLiteral("Too many tokens; replacing stopped"));
                break;
            }
            const QString replaced =
                replaceOccurrences(result, openMark + format + closeMark, formatted(format),
                                   std::max(start, 1) - 1, count, caseFor(mode));
            if (replaced == result) break; // the token stays as it is, so it would be found again and again
            result = replaced;
        }
    });
    return result;
}
} // namespace

bool ParseDateByFormat(const QString& text, const QString& mask, QDateTime& date)
{
    try {
        if (parseDate(text, mask, date)) return true;
        // A day or month written by name: read by the mask's parts, then, as above, only a
        // text the mask would write is accepted.
        static const QRegularExpression names(QStringLiteral("ddd|mmm"), QRegularExpression::CaseInsensitiveOption);
        if (!names.match(mask).hasMatch()) return false;
        const QDate byName = dateByMaskRuns(text, mask);
        if (!byName.isValid()) return false;
        date = QDateTime(byName, QTime(0, 0));
        const QString check = RegExp::replace(mask, QStringLiteral("/(?![pP])"), QStringLiteral("\\/"), false, true);
        return FormatText::formatDate(date, check).compare(text, Qt::CaseInsensitive) == 0;
    } catch (...) {
        return false;
    }
}

bool IsDateInFormat(const QString& text, const QString& mask)
{
    QDateTime ignored;
    return ParseDateByFormat(text, mask, ignored);
}

int32_t FourDigitYear(const QString& yearText)
{
    const std::optional<int> year = yearOf(yearText);
    if (!year)
        Err::raise(Err::TypeMismatch, QStringLiteral("FourDigitYear"), QStringLiteral("Type mismatch"));
    return *year;
}

QString AddSeparatorsToDateMask(const QString& mask, const QString& separator)
{
    static const char* const pairs[] = {"DM", "DY", "MD", "MY", "YD", "YM"};
    QString out = mask;
    for (const char* pair : pairs) {
        const QString p = QString::fromLatin1(pair);
        out.replace(p, p.left(1) + separator + p.mid(1), Qt::CaseInsensitive);
    }
    return out;
}

int32_t FindDelimitedToken(const QString& text, const QString& openMark, const QString& closeMark,
                           QString& format, CompareMode mode, int32_t start)
{
    const Qt::CaseSensitivity cs = caseFor(mode);
    const qsizetype open = text.indexOf(openMark, std::max(start, 1) - 1, cs);
    if (open < 0) return 0;
    const qsizetype inner = open + openMark.size();
    const qsizetype close = text.indexOf(closeMark, inner, cs);
    if (close < 0) return 0;
    format = text.mid(inner, close - inner);
    return static_cast<int32_t>(open + 1);
}

QString ReplaceUserSpecifiedDate(const QDateTime& date, const QString& text, const QString& openMark,
                                 const QString& closeMark, int32_t count, CompareMode mode, int32_t start)
{
    return replaceTokens(QStringLiteral("ReplaceUserSpecifiedDate"), text, openMark, closeMark, count, mode,
                         start, [&](const QString& format) { return FormatText::formatDate(date, format); });
}

QString ReplaceUserSpecifiedLong(int32_t value, const QString& text, const QString& openMark,
                                 const QString& closeMark, int32_t count, CompareMode mode, int32_t start)
{
    return replaceTokens(QStringLiteral("ReplaceUserSpecifiedLong"), text, openMark, closeMark, count, mode,
                         start,
                         [&](const QString& format) { return FormatText::formatNumber(value, format); });
}

DateOrder DateOrderOfMask(const QString& mask, DateOrder fallback)
{
    // "m" after an hour code is a minute: only the date part of the mask counts.
    const QString lower = mask.toLower();
    const qsizetype hour = lower.indexOf(u'h');
    const QString datePart = hour >= 0 ? lower.left(hour) : lower;
    const qsizetype day = datePart.indexOf(u'd'), month = datePart.indexOf(u'm'), year = datePart.indexOf(u'y');
    if (day < 0 || month < 0 || year < 0) return fallback;
    if (year < day && year < month) return DateOrder::YearMonthDay;
    return month < day ? DateOrder::MonthDayYear : DateOrder::DayMonthYear;
}

namespace {

// The date of day, month and year texts: day and month of one or two digits, a year of one,
// two or four digits (one or two widened by the window).
QDate dateOfParts(const QString& dayText, const QString& monthText, const QString& yearText)
{
    if (dayText.isEmpty() || dayText.size() > 2 || !isWholeNumber(dayText)) return QDate();
    if (monthText.isEmpty() || monthText.size() > 2 || !isWholeNumber(monthText)) return QDate();
    if (yearText.size() == 3) return QDate();
    const std::optional<int> year = yearOf(yearText);
    if (!year) return QDate();
    return QDate(*year, monthText.toInt(), dayText.toInt()); // invalid when no such day
}

QDate dateInOrder(const QStringList& parts, DateOrder order)
{
    if (parts.size() != 3) return QDate();
    switch (order) {
    case DateOrder::DayMonthYear:
        return dateOfParts(parts[0], parts[1], parts[2]);
    case DateOrder::MonthDayYear:
        return dateOfParts(parts[1], parts[0], parts[2]);
    case DateOrder::YearMonthDay:
        // A year first is written whole: "41-2-5" is not read as 1941.
        if (parts[0].size() != 4) return QDate();
        return dateOfParts(parts[2], parts[1], parts[0]);
    }
    return QDate();
}

// The month names a text may use: the workstation's language and English, short and long,
// without a closing point (the point is passed over as a separator).
QStringList monthNames(int month)
{
    QStringList names;
    const QLocale locales[] = {QLocale::system(), QLocale(), QLocale::c()};
    for (const QLocale& locale : locales)
        for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
            QString known = locale.monthName(month, type);
            if (known.endsWith(u'.')) known.chop(1);
            if (!known.isEmpty() && !names.contains(known, Qt::CaseInsensitive)) names << known;
        }
    return names;
}

// One run of the same letter in the date part of a mask ("dd", "mmm", "yyyy"), and whether
// the mask writes a separator before it.
struct MaskRun
{
    QChar letter;
    qsizetype length = 0;
    bool separated = false;
};

QList<MaskRun> maskRunsOf(const QString& mask)
{
    // Only the date part of the mask counts: "m" after an hour code is a minute.
    QString datePart = mask.toLower();
    if (const qsizetype hour = datePart.indexOf(u'h'); hour >= 0) datePart.truncate(hour);
    QList<MaskRun> runs;
    bool separated = false;
    for (const QChar c : datePart) {
        if (c != u'd' && c != u'm' && c != u'y') {
            separated = true;
            continue;
        }
        if (!runs.isEmpty() && !separated && runs.back().letter == c) {
            ++runs.back().length;
            continue;
        }
        runs.append(MaskRun{c, 1, separated && !runs.isEmpty()});
        separated = false;
    }
    return runs;
}

// Reads the text from `at` against the mask runs from `run` on, filling day, month and year;
// tries the shorter readings of a run when the longer leave the rest unread. A separator
// (any character other than a letter or digit) may stand between any two parts; where the
// mask writes one, the text has one or changes there between digits and letters.
[[nodiscard]] bool readRuns(const QString& text, qsizetype at, const QList<MaskRun>& runs, qsizetype run,
                            QString& day, QString& month, QString& year)
{
    const qsizetype before = at;
    while (at < text.size() && !text[at].isLetterOrNumber())
        ++at;
    if (run == runs.size()) return at == text.size();
    const MaskRun& r = runs[run];
    if (r.separated && at == before && at > 0 && at < text.size() &&
        isAsciiDigit(text[at - 1]) == isAsciiDigit(text[at]))
        return false;
    if (r.letter == u'd' && r.length >= 3) {
        // The day's name: its letters are passed over.
        qsizetype end = at;
        while (end < text.size() && text[end].isLetter())
            ++end;
        return end > at && readRuns(text, end, runs, run + 1, day, month, year);
    }
    if (r.letter == u'm' && r.length >= 3) {
        for (int m = 1; m <= 12; ++m)
            for (const QString& name : monthNames(m))
                if (QStringView(text).mid(at).startsWith(name, Qt::CaseInsensitive) &&
                    readRuns(text, at + name.size(), runs, run + 1, day, month, year)) {
                    month = QString::number(m);
                    return true;
                }
        return false;
    }
    qsizetype digits = 0;
    while (at + digits < text.size() && isAsciiDigit(text[at + digits]))
        ++digits;
    const qsizetype most = std::min<qsizetype>(digits, r.letter == u'y' ? 4 : 2);
    for (qsizetype n = most; n >= 1; --n) {
        if (!readRuns(text, at + n, runs, run + 1, day, month, year)) continue;
        (r.letter == u'd' ? day : r.letter == u'm' ? month : year) = text.mid(at, n);
        return true;
    }
    return false;
}

// The parts of a date by the letter runs of its mask: each run of d, m or y in the mask takes
// the text's part at the same place, with or without the separators the mask writes
// ("05Feb1973" and "5-FEB-1973" in "DDMMMYYYY"); a run of three or more d's is the day's name
// and is passed over, three or more m's the month's name. Invalid when the text's parts do not
// line up.
QDate dateByMaskRuns(const QString& text, const QString& mask)
{
    const QList<MaskRun> runs = maskRunsOf(mask);
    if (runs.isEmpty()) return QDate();
    QString day, month, year;
    if (!readRuns(text, 0, runs, 0, day, month, year)) return QDate();
    return dateOfParts(day, month, year);
}

} // namespace

QDate ReadDate(const QString& text, DateOrder order)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QDate();
    if (isWholeNumber(t)) {
        if (t.size() != 8 && t.size() != 6) return QDate();
        const int yearLength = t.size() - 4;
        if (order == DateOrder::YearMonthDay)
            return t.size() == 8 ? dateOfParts(t.mid(6, 2), t.mid(4, 2), t.left(4)) : QDate();
        return dateInOrder({t.left(2), t.mid(2, 2), t.mid(4, yearLength)}, order);
    }
    // Three runs of digits, one separator (blanks around it allowed) between each two.
    static const QRegularExpression threeParts(
        QStringLiteral("^(\\d+)\\s*[/\\-.\\\\ ]\\s*(\\d+)\\s*[/\\-.\\\\ ]\\s*(\\d+)$"));
    const QRegularExpressionMatch match = threeParts.match(t);
    if (!match.hasMatch()) return QDate();
    const QStringList parts{match.captured(1), match.captured(2), match.captured(3)};
    return dateInOrder(parts, order);
}

QDate ReadDateByMask(const QString& text, const QString& mask)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QDate();
    if (mask.trimmed().isEmpty()) {
        // No writer known: the one form the stores take, else day first.
        const QDate iso = QDate::fromString(t, Qt::ISODate);
        return iso.isValid() ? iso : ReadDate(t, DateOrder::DayMonthYear);
    }
    QDateTime byMask;
    if (ParseDateByFormat(t, mask, byMask) && byMask.isValid()) return byMask.date();
    // Digits alone: the mask without its separators, then the mask's order.
    if (isWholeNumber(t)) {
        QString bare = mask;
        bare.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
        byMask = QDateTime();
        if (bare != mask && ParseDateByFormat(t, bare, byMask) && byMask.isValid()) return byMask.date();
        return ReadDate(t, DateOrderOfMask(mask));
    }
    return dateByMaskRuns(t, mask);
}

QString DateForStore(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

namespace {
QMutex g_indexFileMasksLock;
QHash<QString, QStringList>& indexFileMasks()
{
    static QHash<QString, QStringList> masks;
    return masks;
}
QString indexFileKey(const QString& indexFile)
{
    return QDir::cleanPath(QFileInfo(indexFile).absoluteFilePath());
}
} // namespace

void NoteIndexFileDateMasks(const QString& indexFile, const QStringList& columnMasks)
{
    const QMutexLocker locker(&g_indexFileMasksLock);
    if (columnMasks.isEmpty()) indexFileMasks().remove(indexFileKey(indexFile));
    else indexFileMasks().insert(indexFileKey(indexFile), columnMasks);
}

QString IndexFileDateMask(const QString& indexFile, int32_t column)
{
    if (indexFile.isEmpty() || column < 1) return QString();
    const QMutexLocker locker(&g_indexFileMasksLock);
    return indexFileMasks().value(indexFileKey(indexFile)).value(column - 1);
}

QDateTime TextToDate(const QString& text, bool dayFirst, const QDateTime& defaultValue)
{
    const QDate d = ReadDate(text, dayFirst ? DateOrder::DayMonthYear : DateOrder::MonthDayYear);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : defaultValue;
}

QString NormaliseDateText(const QString& text, bool dayFirst)
{
    const QStringList parts = AddSlashesToDigitDate(NormaliseDateSeparators(text)).split(u'/');
    if (parts.size() != 3) return QString();
    const std::optional<int> year = yearOf(parts[2]);
    if (!year) return QString();
    const QString& month = dayFirst ? parts[1] : parts[0];
    const QString& day = dayFirst ? parts[0] : parts[1];
    return QString::number(*year) + u'/' + month + u'/' + day;
}

QString AddSlashesToDigitDate(const QString& text)
{
    if ((text.size() != 8 && text.size() != 6) || !isWholeNumber(text)) return text;
    return text.left(2) + u'/' + text.mid(2, 2) + u'/' + text.mid(4);
}

QString NormaliseDateSeparators(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c == u'\\' || c == u'.' || c == u'-') c = u'/';
    return out;
}

} // namespace Common_Functions
