#include "recognition/OCR_Code_ValidateZone.h"

#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Trap.h"
#include "platform/text/FormatText.h"
#include "settings/ZDX_Field_Class.h"

#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace OCR_Code {
namespace {

const QString kValidateModule = QStringLiteral("OCR_Code");
const QString kValidateProcedure = QStringLiteral("ValidateZone");
constexpr QChar kBackspace = QChar(8);

struct Exchange
{
    const char* find;
    const char* replacement;
    bool ignoreCase;
};

// Letters a numeric reading (or a date without day or month names) cannot hold, in the
// order they are exchanged.
constexpr Exchange kLetterToDigit[] = {
    {"o", "0", true},  {"Q", "0", false}, {"i", "1", true},  {"l", "1", true}, {"]", "1", false},
    {"s", "5", true},  {"g", "9", false}, {",", ".", false}, {"z", "2", true}, {"b", "6", false},
    {"e", "8", false}, {"B", "8", false}, {"@", "9", false},
};
// Digits a letters-only reading cannot hold, and the small letters they stand for (in a
// value written in capitals, the capitals: an I for a one).
constexpr Exchange kDigitToLetter[] = {
    {"0", "o", false}, {"1", "l", false}, {"2", "z", false}, {"5", "s", false}, {"9", "g", false},
};

// Whether a field's format keeps letters and drops a dollar sign.
[[nodiscard]] bool lettersWithoutSigns(const QString& format)
{
    return format == u"A-Z" || format == u"A-Z,Punc" || format == u"A-Z,0-9" || format == u"A-Z,0-9,Punc";
}

// Whether a value is written in capitals: it holds no small letter. A letter put in for a
// digit that looks like it is then a capital ("0300330" in a code whose mask starts with a
// letter is "O300330", not "o300330").
[[nodiscard]] bool writtenInCapitals(const QString& value)
{
    for (const QChar c : value)
        if (c >= u'a' && c <= u'z') return false;
    return true;
}

QString exchange(QString value, const Exchange* table, size_t count, bool capitals = false)
{
    for (size_t i = 0; i < count; ++i) {
        QString replacement = QLatin1String(table[i].replacement);
        // A small l written in capitals is the I it stands for.
        if (capitals) replacement = replacement == u"l" ? QStringLiteral("I") : replacement.toUpper();
        value.replace(QLatin1String(table[i].find), replacement,
                      table[i].ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    return value;
}

[[nodiscard]] bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
[[nodiscard]] bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The field's input validation mask where it applies: to a text field of any characters.
QString validationMaskOf(ZDX_Field_Class& field)
{
    if (field.Format() != u"All" || field.IsNumeric() || field.IsDate()) return QString();
    return field.InputValidationMask();
}

// The characters a date field's mask writes between its day, month and year ("." in
// "DD.MM.YYYY", the blanks of "DD MMM YYYY").
QString maskSeparators(const QString& format)
{
    QString separators;
    for (const QChar c : format)
        if (!c.isLetterOrNumber() && !separators.contains(c)) separators += c;
    return separators;
}

// The date a value of a date field stands for, read by the field's own mask whatever the
// workstation's order of day and month: "05/02/1973" in a "MM/DD/YYYY" field is the 2nd of
// May. Its separators may have gone with the points and blanks of the clean-up ("05.02.1973"
// read as "05021973"): then the mask without its separators decides. A day or month written
// without its leading zero is read in the mask's order too. A value the mask cannot settle
// (no date in the mask's order) is no date: it stays as read, for the field's check to flag,
// rather than being guessed in the workstation's order.
QDateTime dateOf(const QString& read, const QString& format)
{
    // What the date filter keeps of the value: a mark read beside the date is no part of it.
    const bool names = DateFormatHasNames(format);
    const QString ownSeparators = maskSeparators(format);
    QString value;
    for (const QChar c : read)
        if (isDigit(c) || c == u'/' || c == u'-' || ownSeparators.contains(c) || (names && isLetter(c)))
            value += c;
    QDateTime byMask;
    if (Common_Functions::ParseDateByFormat(value, format, byMask)) return byMask;
    static const QRegularExpression separators(QStringLiteral("[/\\-.]"));
    if (!value.contains(separators) && !names) {
        QString bare = format;
        bare.remove(separators);
        byMask = QDateTime();
        if (bare != format && Common_Functions::ParseDateByFormat(value, bare, byMask)) return byMask;
        return QDateTime();
    }
    const QDate date = Common_Functions::ReadDateByMask(value, format);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

// The replacement a mask character asks for at one position; the character itself when
// its rule does not cover it.
QChar maskExchange(QChar mask, QChar c, bool capitals)
{
    auto in = [c](const char* set) { return QLatin1String(set).contains(c); };
    auto letter = [capitals](char16_t small) { return capitals ? QChar(small).toUpper() : QChar(small); };
    switch (mask.unicode()) {
    case u'A':
        if (c == u'0') return letter(u'o');
        if (c == u'1') return letter(u'i');
        if (c == u'2') return letter(u'z');
        if (c == u'5') return letter(u's');
        if (c == u'8') return letter(u'b');
        if (c == u'9') return letter(u'g');
        if (c == u'$') return letter(u's');
        break;
    case u'9':
        if (in("oOeQacCD")) return u'0';
        if (in("iIlL")) return u'1';
        if (in("zZ")) return u'2';
        if (c == u'A') return u'4';
        if (in("sS")) return u'5';
        if (in("bG")) return u'6';
        if (c == u'T') return u'7';
        if (c == u'B') return u'8';
        if (in("gq")) return u'9';
        break;
    case u',':
        if (c == u'.') return u',';
        break;
    case u'.':
        if (c == u',' || c == u' ') return u'.';
        break;
    case u'/':
        if (c == u'7' || c == u'1') return u'/';
        break;
    case u'|':
        if (in("1iIlL")) return u'|';
        break;
    default:
        break;
    }
    return c;
}

QString applyMask(const QString& value, const QString& mask)
{
    QString result = value;
    const bool capitals = writtenInCapitals(value);
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i >= mask.size()) break;
        const QChar replaced = maskExchange(mask.at(i), value.at(i), capitals);
        if (replaced != value.at(i))
            result = Common_Functions::ReplaceAtPosition(result, QString(value.at(i)), QString(replaced),
                                                         static_cast<int32_t>(i + 1), BinaryCompare);
    }
    if (result.size() > mask.size()) result.truncate(mask.size());
    return result;
}

QString replaceConfigured(const QString& value, const QString& from, const QString& to)
{
    if (from.isEmpty() && to.isEmpty()) return value;
    if (from.size() > 2 && from.startsWith(u'*') && from.endsWith(u'*')) {
        if (value.contains(from.mid(1, from.size() - 2))) return to;
        return value;
    }
    if (!from.isEmpty() && value.contains(from)) return QString(value).replace(from, to);
    if (value.isEmpty() && from.isEmpty()) return to;
    return value;
}

QString applyCase(const QString& value, int32_t indexCase)
{
    switch (indexCase) {
    case 1:
        return value.toUpper();
    case 2:
        return value.toLower();
    case 3:
        return Common_Functions::TitleCase(value);
    case 4:
        return Common_Functions::SentenceCase(value);
    default:
        return value;
    }
}

// Whether the character may join the result being built, by the field's kind and Format.
[[nodiscard]] bool keeps(QChar c, const QString& result, const QString& format, bool numeric, bool date,
                         bool maskFormat)
{
    const bool digit = isDigit(c), letter = isLetter(c);
    const bool blank = c == u' ', backspace = c == kBackspace;
    auto in = [c](const char* set) { return QLatin1String(set).contains(c); };
    if (numeric) {
        if (format == u"999" || format == u"999.99" || format == u"999.9999") {
            if (digit || blank || backspace) return true;
            if ((c == u'+' || c == u'-') && result.isEmpty()) return true;
            if (c == u'.' && format != u"999") return !result.isEmpty() && !result.contains(u'.');
            return false;
        }
        if (format == u"99:99") {
            if (digit || backspace) return true;
            return c == u':' && !result.isEmpty() && !result.contains(u':');
        }
        if (maskFormat) return digit || blank || backspace;
        if (format == u"9P9P9P9") return digit || backspace || blank || in("+-.:_");
        return true;
    }
    if (date) {
        if (c == u'/' || c == u'-' || (!c.isLetterOrNumber() && c != kBackspace && format.contains(c)))
            return format.contains(c);
        if (letter) return DateFormatHasNames(format);
        return digit || backspace;
    }
    if (format == u"All") return c != u'"';
    if (format == u"A-Z") return letter || blank || backspace;
    if (format == u"A-Z,Punc") return letter || blank || backspace || in("_-+'.,");
    if (format == u"A-Z,0-9") return letter || digit || blank || backspace;
    if (format == u"A-Z,0-9,Punc") return letter || digit || blank || backspace || in("_-+'.,");
    return true;
}

QString filter(const QString& value, const QString& format, int32_t maxLength, bool numeric, bool date,
               bool maskFormat)
{
    const qsizetype limit = maskFormat ? format.size() : std::max<int32_t>(0, maxLength);
    QString result;
    for (const QChar c : value) {
        if (result.size() >= limit) break;
        if (keeps(c, result, format, numeric, date, maskFormat)) result += c;
    }
    return result;
}

[[nodiscard]] bool toNumber(const QString& text, double* number)
{
    bool ok = false;
    *number = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// A value of exactly as many digits as the mask has places, the digits laid into the places in
// order with the mask's blanks between them ("0412345678" with "99 9999 9999" gives
// "04 1234 5678"); any other value is left as it is. The digits stay text, so a card number of
// sixteen digits keeps every one of them and leading zeros stay.
QString layIntoMask(const QString& value, const QString& mask)
{
    QString digits = value;
    digits.remove(u' ');
    const qsizetype places = mask.size() - mask.count(u' ');
    if (digits.isEmpty() || digits.size() != places) return value;
    for (const QChar c : digits)
        if (!isDigit(c)) return value;
    QString out;
    out.reserve(mask.size());
    qsizetype next = 0;
    for (const QChar m : mask)
        out += m == u' ' ? m : digits.at(next++);
    return out;
}

QString formatResult(const QString& value, const QString& format, int32_t fillZeros, bool maskFormat)
{
    if (value.isEmpty()) return value;
    double number = 0;
    if (format == u"999" && fillZeros >= 1) {
        if (!toNumber(value, &number)) return value;
        return FormatText::formatNumber(number, QString(fillZeros, u'0'));
    }
    if (format == u"999.99") {
        if (!toNumber(value, &number)) return value;
        if (!value.contains(u'.')) number /= 100;
        return FormatText::formatNumber(number, QStringLiteral("#0.00"));
    }
    if (format == u"99:99") {
        QString time = value;
        if (!time.contains(u':')) {
            if (!toNumber(time, &number)) return value;
            time = FormatText::formatNumber(number, QStringLiteral("0###"));
            time.insert(2, u':');
        }
        const QTime parsed = QTime::fromString(time, QStringLiteral("H:m"));
        if (!parsed.isValid()) return time;
        return FormatText::formatDate(QDateTime(QDate(1899, 12, 30), parsed), QStringLiteral("Hh:Nn"));
    }
    if (maskFormat) return layIntoMask(value, format);
    return value;
}

} // namespace

const QStringList& GetNumberFormatMasks()
{
    static const QStringList masks =
        QStringLiteral("99 9999 9999|9999 999 999|999 999|999 999 999|99 999 999 999|9999 9999 9999 9999|"
                       "9999 999999 99999")
            .split(u'|');
    return masks;
}

bool IsNumberFormatMask(const QString& format)
{
    return GetNumberFormatMasks().contains(format);
}

bool FitsValidationMask(ZDX_Field_Class& field, const QString& value)
{
    bool fits = true;
    // A value the check could not be made on is not known to fit.
    if (!Trap(kValidateModule, QStringLiteral("FitsValidationMask"), [&] {
            const QString mask = validationMaskOf(field);
            if (value.isEmpty() || mask.isEmpty()) return;
            if (value.size() != mask.size()) {
                fits = false;
                return;
            }
            for (qsizetype i = 0; i < mask.size(); ++i)
                if ((mask[i] == u'A' && !isLetter(value[i])) || (mask[i] == u'9' && !isDigit(value[i])))
                    fits = false;
        }))
        fits = false;
    return fits;
}

bool FieldDecidesLookAlike(ZDX_Field_Class& field, const QString& value, qsizetype at)
{
    bool decides = false;
    DropResult(Trap(kValidateModule, QStringLiteral("FieldDecidesLookAlike"),
                    [&] {
                        if (at < 0 || at >= value.size()) return;
                        // The field decides only where its own rules leave a character of the kind it keeps:
                        // a B in a number is an 8, but a dollar sign there is dropped, and the value is
                        // short.
                        const QChar c = value[at];
                        const QString format = field.Format();
                        const auto firstOf = [](const QString& s) { return s.isEmpty() ? QChar() : s[0]; };
                        if (field.IsNumeric() || (field.IsDate() && !DateFormatHasNames(format))) {
                            decides = isDigit(
                                firstOf(exchange(QString(c), kLetterToDigit, std::size(kLetterToDigit))));
                            return;
                        }
                        if (field.IsDate()) return;
                        if (c == u'$' && lettersWithoutSigns(format)) {
                            decides = true;
                            return;
                        }
                        if (format == u"A-Z" || format == u"A-Z,Punc") {
                            decides = isLetter(
                                firstOf(exchange(QString(c), kDigitToLetter, std::size(kDigitToLetter))));
                            return;
                        }
                        const QString mask = validationMaskOf(field);
                        if (mask.isEmpty() || !field.InputCharactersToRemove().isEmpty() ||
                            value.size() != mask.size())
                            return;
                        const QChar kept = maskExchange(mask[at], c, true);
                        decides = (mask[at] == u'A' && isLetter(kept)) || (mask[at] == u'9' && isDigit(kept));
                    }),
               "undecided, the character goes to the operator: the safe answer");
    return decides;
}

bool DateFormatHasNames(const QString& format)
{
    static const QRegularExpression names(QStringLiteral("ddd|mmm"),
                                          QRegularExpression::CaseInsensitiveOption);
    return names.match(format).hasMatch();
}

QString ValidateZone(ZDX_Field_Class& field, const QString& value)
{
    QString v = value;
    QString format;
    bool numeric = false, date = false, maskFormat = false;
    // Each step keeps what it finished with when it fails, and the field is marked for the
    // operator: a value not wholly corrected is not taken as a checked one.
    auto step = [&](auto&& fn) {
        if (!Trap(kValidateModule, kValidateProcedure, fn)) field.setValidationError(true);
    };
    step([&] {
        format = field.Format();
        numeric = field.IsNumeric();
        date = field.IsDate();
        maskFormat = IsNumberFormatMask(format);
    });
    // The points, commas, blanks, colons and semicolons read in a date go, but for those its
    // own mask writes: "05.02.1973" stays whole in a "DD.MM.YYYY" field.
    if (date)
        step([&] {
            QString unwanted;
            for (const QChar c : QStringLiteral("., :;"))
                if (!maskSeparators(format).contains(c)) unwanted += c;
            if (!unwanted.isEmpty())
                v = Common_Functions::ReplaceRegEx(v, QStringLiteral("[") + QRegularExpression::escape(unwanted) +
                                                          QStringLiteral("]"),
                                                   QString(), true);
        });
    if (numeric || (date && !DateFormatHasNames(format)))
        step([&] { v = exchange(v, kLetterToDigit, std::size(kLetterToDigit)); });
    if (!numeric && !date && (format == u"A-Z" || format == u"A-Z,Punc"))
        step([&] { v = exchange(v, kDigitToLetter, std::size(kDigitToLetter), writtenInCapitals(v)); });
    // A dollar sign in a value whose characters are letters (and digits) is an S read with
    // a stroke too many: the filter would drop it, and the value its letter.
    if (!numeric && !date && lettersWithoutSigns(format))
        step([&] { v.replace(u'$', writtenInCapitals(v) ? u'S' : u's'); });
    // A date written by its mask is what the mask allows, a month's name in the workstation's
    // language with its accents and points too: the filter below leaves it whole.
    bool writtenByMask = false;
    if (date)
        step([&] {
            const QDateTime parsed = dateOf(v, format);
            if (!parsed.isValid()) return;
            v = FormatText::formatDate(parsed, format.toLower());
            writtenByMask = true;
        });
    step([&] {
        for (const QChar c : field.InputCharactersToRemove())
            v.remove(c);
    });
    step([&] {
        const QString mask = validationMaskOf(field);
        if (!mask.isEmpty()) v = applyMask(v, mask);
    });
    step([&] { v = replaceConfigured(v, field.ReplaceInputStringFrom(), field.ReplaceInputStringTo()); });
    step([&] { v = applyCase(v, field.IndexCase()); });
    if (maskFormat) v = v.trimmed();
    step([&] {
        if (writtenByMask) v.truncate(std::max<int32_t>(0, field.MaxLength()));
        else v = filter(v, format, field.MaxLength(), numeric, date, maskFormat);
    });
    step([&] { v = formatResult(v, format, field.FillZeros(), maskFormat); });
    return v.trimmed();
}

} // namespace OCR_Code
