/*
 * Turns criteria rows and column choices into a select statement with bound values, and a chosen
 * result row into the returned text. TypeGroupOf is the base: the operators offered, the check of
 * a value and the type it is bound as all follow from its group. ValidateCriteria belongs before
 * BuildSearchSQL, because the conversion to a bound value reports no failure. The positions worked
 * out by BuildResultColumns are the ones ReturnValue expects, so the result rows must keep that
 * column order. Nothing is remembered between calls.
 */
#include "zdx/designer/DB_SearchQuery.h"

#include "foundation/Common_Functions_Dates.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace DB_SearchQuery {

namespace {
// The blanks are part of the separator, so letters "and" inside a word do not split a value.
const QString kAnd = QStringLiteral(" and ");

// The empty word for the other groups never reaches a message, because valueFits accepts every
// value of those groups.
QString typeWord(TypeGroup group)
{
    switch (group) {
    case TypeGroup::SignedWhole:
    case TypeGroup::UnsignedWhole:
        return QStringLiteral("Integer");
    case TypeGroup::Decimal:
        return QStringLiteral("Number");
    case TypeGroup::Date:
        return QStringLiteral("Date");
    default:
        return QString();
    }
}

// Expects a value already trimmed, as the patterns allow no blanks. It has to agree with
// boundValue: what passes here is converted there without another check.
[[nodiscard]] bool valueFits(TypeGroup group, const QString& value)
{
    static const QRegularExpression kSigned(QStringLiteral(R"(^[+-]?\d+$)"));
    static const QRegularExpression kUnsigned(QStringLiteral(R"(^\+?\d+$)"));
    // Takes "5", "-5.", "+.5" and "2.75", but not a lone point, an exponent such as "1e3" or a
    // decimal comma.
    static const QRegularExpression kDecimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)$)"));
    // Stays false when a pattern does not match, since the conversion that would set it is then
    // not run.
    bool inRange = false;
    switch (group) {
    // A whole number must also fit the 64 bits it is bound as.
    case TypeGroup::SignedWhole:
        if (kSigned.match(value).hasMatch()) (void)value.toLongLong(&inRange);
        return inRange;
    // The plus sign is cut off before the conversion, as in boundValue. "18446744073709551615" is
    // the largest value that passes; one more overflows, and "-1" already fails the pattern.
    case TypeGroup::UnsignedWhole:
        if (kUnsigned.match(value).hasMatch())
            (void)QStringView(value).mid(value.startsWith(u'+') ? 1 : 0).toULongLong(&inRange);
        return inRange;
    case TypeGroup::Decimal:
        return kDecimal.match(value).hasMatch();
    case TypeGroup::Date:
        return ParseDate(value).isValid();
    default:
        return true;
    }
}

// The value as the parameter of its column's type.
QVariant boundValue(TypeGroup group, const QString& typed)
{
    // The trimmed copy serves the conversions only. Where no conversion applies, the value is
    // returned as typed, with its blanks.
    const QString value = typed.trimmed();
    switch (group) {
    case TypeGroup::SignedWhole:
        return value.toLongLong();
    // A number that fits the signed type is bound as signed, and only larger ones as unsigned: 42
    // becomes a signed value, 18446744073709551615 an unsigned one.
    case TypeGroup::UnsignedWhole: {
        bool isSigned = false;
        const qlonglong n = value.toLongLong(&isSigned);
        if (isSigned) return n;
        return QStringView(value).mid(value.startsWith(u'+') ? 1 : 0).toULongLong();
    }
    case TypeGroup::Decimal:
        return value.toDouble();
    case TypeGroup::Date:
        return ParseDate(value);
    // The words and numbers listed become a boolean in any letter case. Any other text is passed
    // on unchanged, since ValidateCriteria does not check this group.
    case TypeGroup::OtherUnquoted: {
        const QString lower = value.toLower();
        if (lower == u"true" || lower == u"yes" || lower == u"-1" || lower == u"1") return true;
        if (lower == u"false" || lower == u"no" || lower == u"0") return false;
        return typed;
    }
    default:
        return typed;
    }
}

// The Between value's two halves, split at the first " and " (any case).
[[nodiscard]] bool splitBetween(const QString& value, QString& first, QString& second)
{
    const qsizetype at = value.indexOf(kAnd, 0, Qt::CaseInsensitive);
    if (at < 0) return false;
    first = value.left(at);
    // For "5 and 10" the separator is found at 1 and is five characters long, so the second half
    // starts at 6 and is "10". A further " and " would remain in the second half.
    second = value.mid(at + kAnd.size());
    return true;
}
} // namespace

// A code that is not listed, including the 0 of a missing type, falls into Other: no Between, no
// check of the value, and the value bound as typed.
TypeGroup TypeGroupOf(int32_t code)
{
    switch (code) {
    case 8:
    case 12:
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203:
        return TypeGroup::Text;
    case 2:
    case 3:
    case 16:
    case 20:
        return TypeGroup::SignedWhole;
    case 17:
    case 18:
    case 19:
    case 21:
        return TypeGroup::UnsignedWhole;
    case 4:
    case 5:
    case 6:
    case 14:
    case 131:
    case 139:
        return TypeGroup::Decimal;
    case 7:
    case 133:
    case 134:
    case 135:
        return TypeGroup::Date;
    case 11:
    case 128:
        return TypeGroup::OtherUnquoted;
    default:
        return TypeGroup::Other;
    }
}

// These words are both what the operator sees and what BuildSearchSQL compares with. Apart from
// Between and the three pattern operators, a word goes into the statement as it stands, so a new
// one must be valid SQL or get its own handling there. Text offers no Between, so a text value
// containing " and " is never split.
QStringList OperatorsFor(int32_t typeCode)
{
    switch (TypeGroupOf(typeCode)) {
    case TypeGroup::Text:
        return QStringLiteral("Begins With|Like|Contains|=|<|<=|>|>=|<>").split(u'|');
    case TypeGroup::SignedWhole:
    case TypeGroup::UnsignedWhole:
    case TypeGroup::Decimal:
    case TypeGroup::Date:
        return QStringLiteral("=|<|<=|>|>=|<>|Between").split(u'|');
    default:
        return QStringLiteral("=|<|<=|>|>=|<>").split(u'|');
    }
}

// The result has to be one of the words from OperatorsFor, because the criteria grid selects it in
// a list filled from there.
QString DefaultOperator(int32_t typeCode)
{
    return TypeGroupOf(typeCode) == TypeGroup::Text ? QStringLiteral("Begins With") : QStringLiteral("=");
}

// The place in the list is the mode number. The configuration form shows these names and reads the
// mode back from them, so each name must stay unique.
const QStringList& CaseModeNames()
{
    static const QStringList names =
        QStringLiteral("DB Default|Ignore (Upper)|Ignore (Lower)|Entry to Upper|Entry to Lower").split(u'|');
    return names;
}

QString CaseModeName(int32_t mode)
{
    return CaseModeNames().value(mode >= 0 && mode <= 4 ? mode : 0);
}

// An unknown name is not found, which gives -1 and is raised to 0, the database default. The
// comparison is exact, including letter case.
int32_t CaseModeFromName(const QString& name)
{
    return std::max<int32_t>(int32_t(CaseModeNames().indexOf(name)), 0);
}

QDate ParseDate(const QString& text)
{
    const QString value = text.trimmed();
    // ISO is tried first, so "2005-01-31" means the same day whatever the system's date order is.
    QDate date = QDate::fromString(value, Qt::ISODate);
    if (date.isValid()) return date;
    // In the order of the system's short date only (day first when it writes no order), a
    // two-digit year widened by the two-digit-year window: a text that is no date in that order
    // is none, never read in a second order.
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    return Common_Functions::ReadDate(value, Common_Functions::DateOrderOfMask(format));
}

// Gives at most one message for each row. Only a truly empty value is passed over: a value of
// blanks alone is checked, and fails for a number column.
QStringList ValidateCriteria(const QList<Criterion>& criteria)
{
    QStringList messages;
    for (const Criterion& c : criteria) {
        if (c.value.isEmpty()) continue;
        const TypeGroup group = TypeGroupOf(c.typeCode);
        const auto check = [&](const QString& half) -> QString {
            const QString value = half.trimmed();
            if (valueFits(group, value)) return QString();
            return QStringLiteral("The search value '") + value +
                   QStringLiteral("' is invalid for the field ") + c.column +
                   QStringLiteral(" which requires a type of ") + typeWord(group);
        };
        // Each half is checked for itself, so "5 and x" on a whole-number column gives one message
        // about "x", and two bad halves share one message. Without the separator there are no
        // halves to check, and only its absence is reported.
        if (c.op.compare(u"Between", Qt::CaseInsensitive) == 0) {
            QString first, second;
            if (!splitBetween(c.value, first, second)) {
                messages << c.column +
                                QStringLiteral(" requires the word ' and ' between the two search values");
                continue;
            }
            QStringList halves;
            for (const QString& half : {first, second}) {
                const QString message = check(half);
                if (!message.isEmpty()) halves << message;
            }
            if (!halves.isEmpty()) messages << halves.join(QStringLiteral(", "));
        } else {
            const QString message = check(c.value);
            if (!message.isEmpty()) messages << message;
        }
    }
    return messages;
}

// With the display names Name, City and the return names ID, Name, Code, the names become Code,
// ID, Name, City. The hidden count is 2 and the return positions are 1, 2, 0.
ResultColumns BuildResultColumns(const QStringList& displayNames, const QStringList& returnNames)
{
    ResultColumns r;
    r.names = displayNames;
    for (const QString& name : returnNames) {
        if (!r.names.contains(name, Qt::CaseInsensitive)) {
            r.names.prepend(name);
            ++r.hiddenCount;
        }
    }
    // Needs its own pass after the first loop, since every name put in front moves the ones
    // already there. A name that occurs twice in the return list gets two positions for its one
    // column.
    for (const QString& name : returnNames) {
        for (int32_t i = 0; i < r.names.size(); ++i) {
            if (r.names[i].compare(name, Qt::CaseInsensitive) == 0) {
                r.returnPositions << i;
                break;
            }
        }
    }
    return r;
}

// The question marks are matched to the values by order alone, so each condition and its values
// are added together, in the same step.
Statement BuildSearchSQL(const QStringList& resultColumns, const QString& table,
                         const QList<Criterion>& criteria, int32_t limit, Db::Dialect dialect,
                         const std::function<QString(const QString&)>& quoteName)
{
    Statement s;
    QStringList conditions;
    for (const Criterion& c : criteria) {
        if (c.value.isEmpty()) continue;
        const QString op = c.op.toUpper();
        bool offered = false;
        for (const QString& each : OperatorsFor(c.typeCode))
            offered = offered || each.toUpper() == op;
        // Besides keeping to what the column offers, this limits the operator text in the
        // statement to the words of OperatorsFor.
        if (!offered) continue;
        const TypeGroup group = TypeGroupOf(c.typeCode);
        QString column = quoteName(c.column);
        QString value = c.value;
        QString sqlOp = op;
        if (op == u"LIKE" || op == u"BEGINS WITH" || op == u"CONTAINS") {
            // For "ab", Begins With gives "ab%" and Contains gives "%ab%", while Like adds
            // nothing, so "a*b" becomes "a%b". A wildcard already at the end is not doubled. With
            // the other operators a star is an ordinary character.
            value.replace(u'*', u'%');
            if (op != u"LIKE" && !value.endsWith(u'%')) value.append(u'%');
            if (op == u"CONTAINS" && !value.startsWith(u'%')) value.prepend(u'%');
            sqlOp = QStringLiteral("LIKE");
        }
        if (group == TypeGroup::Text) {
            // Modes 1 and 2 convert both sides, so "Smith" finds every spelling: upper(column) is
            // compared with "SMITH". Modes 3 and 4 convert only the entry, which suits columns
            // stored in one case.
            switch (c.caseMode) {
            case 1:
                column = QStringLiteral("upper(") + column + u')';
                value = value.toUpper();
                break;
            case 2:
                column = QStringLiteral("lower(") + column + u')';
                value = value.toLower();
                break;
            case 3:
                value = value.toUpper();
                break;
            case 4:
                value = value.toLower();
                break;
            default:
                break;
            }
        }
        if (op == u"BETWEEN") {
            QString first, second;
            // Leaves before a condition or a value is added, so the two lists stay in step.
            if (!splitBetween(value, first, second)) continue;
            conditions << column + QStringLiteral(" BETWEEN ? AND ?");
            s.values << boundValue(group, first) << boundValue(group, second);
        } else {
            conditions << column + u' ' + sqlOp + QStringLiteral(" ?");
            // A text value is bound with its wildcards and case changes already made; the other
            // groups are converted to their column's type.
            s.values << (group == TypeGroup::Text ? QVariant(value) : boundValue(group, value));
        }
    }
    QStringList columns;
    for (const QString& name : resultColumns)
        columns << quoteName(name);
    // At most one of the two is true, and with a limit of 0 neither is. PerformSearch uses that 0
    // to ask again without a limit.
    const bool top = limit > 0 && (dialect == Db::Dialect::SqlServer || dialect == Db::Dialect::Other);
    const bool trailing = limit > 0 && !top;
    s.sql = QStringLiteral("select ") + (top ? QStringLiteral("top %1 ").arg(limit) : QString()) +
            columns.join(QStringLiteral(" , ")) + QStringLiteral(" from ") + table +
            QStringLiteral(" where ") +
            (conditions.isEmpty() ? QStringLiteral("1 = 1") : conditions.join(QStringLiteral(" and "))) +
            (trailing ? QStringLiteral(" limit %1").arg(limit) : QString());
    return s;
}

// A position outside the row gives an empty part, so the number of delimiters depends only on the
// positions. The values "7", "Ann", "Rome" with positions 1, 0 and the delimiter "-" give "Ann-7".
QString ReturnValue(const QStringList& rowValues, const QList<int32_t>& returnPositions,
                    const QString& delimiter)
{
    QStringList parts;
    for (int32_t position : returnPositions)
        parts << rowValues.value(position);
    return parts.join(delimiter);
}

} // namespace DB_SearchQuery
