/*
 * Holds the rules behind a field's settings as free functions that take plain values and return
 * plain values, without touching any window. Some supply the entries of lists, some turn check
 * boxes into a bit set and back, and others correct the text of a box or filter a key press.
 * CheckSave judges a whole set of inputs and reports what to say and where to put the focus,
 * leaving it to the caller to act. Nothing is kept between calls apart from two constant lists
 * built on first use.
 */
#include "zdx/designer/FieldRuleRules.h"

#include "forms/Form_Code_KeyFilters.h"
#include "foundation/MsgBox.h"
#include "zdx/designer/DefineZones_Code.h"

#include <QApplication>

namespace FieldRuleRules {

// Split once on the first call; later calls return a reference to the same list.
const QStringList& DateFormatList()
{
    static const QStringList masks =
        QStringLiteral("DDMMYY|MMDDYY|YYMMDD|YYDDMM|DD-MM-YY|MM-DD-YY|YY-MM-DD|YY-DD-MM|DD/MM/YY|MM/DD/YY|"
                       "YY/MM/DD|YY/DD/MM|DDMMYYYY|MMDDYYYY|YYYYMMDD|YYYYDDMM|DD-MM-YYYY|MM-DD-YYYY|"
                       "YYYY-MM-DD|YYYY-DD-MM|DD/MM/YYYY|MM/DD/YYYY|YYYY/MM/DD|YYYY/DD/MM|DDMMMYY|DDMMMYYYY")
            .split(QLatin1Char('|'));
    return masks;
}

// Any type other than Numeric and Date gets the text formats, so a new data type would fall into
// that list unless it gets its own branch.
QStringList FormatList(int dataType)
{
    if (dataType == Numeric)
        return {QStringLiteral("999"),
                QStringLiteral("999.99"),
                QStringLiteral("999.9999"),
                QStringLiteral("99:99"),
                QStringLiteral("9P9P9P9"),
                QStringLiteral("99 9999 9999"),
                QStringLiteral("9999 999 999"),
                QStringLiteral("999 999"),
                QStringLiteral("999 999 999"),
                QStringLiteral("99 999 999 999"),
                QStringLiteral("9999 9999 9999 9999"),
                QStringLiteral("9999 999999 99999")};
    if (dataType == Date) return DateFormatList();
    return {QStringLiteral("All"), QStringLiteral("A-Z"), QStringLiteral("A-Z,Punc"),
            QStringLiteral("A-Z,0-9"), QStringLiteral("A-Z,0-9,Punc")};
}

// Packs the boxes into bits, box i giving 1 << i: boxes 0 and 2 ticked make 1 + 4 = 5. No ticked
// box means the same as all, so the result is never an empty set. Entries beyond kRecSetBoxCount
// are ignored.
int32_t RecSetFromBoxes(const QList<bool>& sixBoxes, bool all)
{
    if (all) return kRecSetAll;
    int32_t sum = 0;
    for (int i = 0; i < sixBoxes.size() && i < kRecSetBoxCount; ++i)
        if (sixBoxes[i]) sum += 1 << i;
    return sum == 0 ? kRecSetAll : sum;
}

// Unpacks what RecSetFromBoxes made: 5 ticks boxes 0 and 2. When the kRecSetAll bit is set, the
// single boxes come back unticked whatever other bits are present. The pointer all must not be
// null.
QList<bool> BoxesFromRecSet(int32_t recSet, bool* all)
{
    QList<bool> boxes(kRecSetBoxCount, false);
    *all = (recSet & kRecSetAll) != 0;
    if (*all) return boxes;
    for (int i = 0; i < kRecSetBoxCount; ++i)
        boxes[i] = (recSet & (1 << i)) != 0;
    return boxes;
}

// Caps a colour value at 255, so 300 becomes 255. Text that is not a whole number is returned as
// it was.
QString ColourText(const QString& text)
{
    bool whole = false;
    const int32_t v = text.trimmed().toInt(&whole);
    return whole && v >= 256 ? QStringLiteral("255") : text;
}

// Blank text and whole numbers from 101 up give the fallback; 100 is still accepted. Other text,
// including text that is not a number, comes back unchanged and untrimmed.
QString PercentText(const QString& text, const QString& fallback)
{
    bool whole = false;
    const int32_t v = text.trimmed().toInt(&whole);
    return text.trimmed().isEmpty() || (whole && v >= 101) ? fallback : text;
}

QString FillZerosText(const QString& text)
{
    return DefineZones_Code::IsUnsignedWholeNumber(text.trimmed()) ? text.trimmed() : QStringLiteral("0");
}

// Forces the number into 1 to 30: 45 gives 30. Blank text gives 1, and so does text that is no
// number, because toInt returns 0 for it and the clamp raises that to 1.
QString WorkSiteAttributeText(const QString& text)
{
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("1") : text.trimmed();
    const int32_t v = t.toInt();
    return QString::number(std::clamp(v, 1, 30));
}

// Here 0 is allowed and is also the answer to anything unusable. Unlike WorkSiteAttributeText it
// does not clamp, so 45 gives 0 and not 30.
QString WorkSiteParentAttributeText(const QString& text)
{
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed();
    bool whole = false;
    const int32_t v = t.toInt(&whole);
    return !whole || v < 0 || v > 30 ? QStringLiteral("0") : t;
}

// Returns the key when it may be typed and 0 when it is refused. The comparison is with capital
// letters, so a lower-case y is refused.
int32_t FilterKeyDateMask(int32_t key, bool beep)
{
    if (key == 'Y' || key == 'M' || key == 'D' || key == '/' || key == Form_Code::KeyCode::Backspace) return key;
    if (beep) QApplication::beep();
    return 0;
}

int32_t FilterKeyRange(int32_t key, bool numeric, bool beep)
{
    return numeric ? Form_Code::FilterKeyDigits(key, beep) : key;
}

const QStringList& ExtractionEntries()
{
    static const QStringList entries = {
        QStringLiteral("(Use Window Title)"), QStringLiteral("(Use string extraction [A.B.C.D])"),
        QStringLiteral("(Use filepath)"), QStringLiteral("(Use relative filepath)"),
        QStringLiteral("(Use filename - ext)")};
    return entries;
}

// Numbers start at 1 behind the leading "(none)", so a field's number equals its position in the
// list: Name and Date give "(none)", "1. Name", "2. Date".
QStringList NumberedFieldEntries(const QStringList& fieldNames)
{
    QStringList out{QStringLiteral("(none)")};
    for (int i = 0; i < fieldNames.size(); ++i)
        out << QStringLiteral("%1. %2").arg(i + 1).arg(fieldNames[i]);
    return out;
}

// The five extraction entries come first, which puts "(none)" at index 5 and field n at index 5 +
// n. Code that works with list positions depends on this order.
QStringList PreviousFieldEntries(const QStringList& fieldNamesBefore)
{
    return ExtractionEntries() + NumberedFieldEntries(fieldNamesBefore);
}

// Undoes the numbering by cutting after the first ". " only, so "3. Inv. No" gives "Inv. No".
// Entries without that pair, such as "(none)" or the one with [A.B.C.D], come back whole.
QString EntryFieldName(const QString& entry)
{
    const qsizetype at = entry.indexOf(QStringLiteral(". "));
    return at < 0 ? entry : entry.mid(at + 2);
}

// Picks the browse option that belongs to the integration type, ignoring case. An empty or unknown
// type is answered by the explorer option.
bool BrowseOptionActive(const QString& integrationType, const BrowseOptions& o)
{
    const QString type = integrationType.toUpper();
    if (type == QLatin1String("TRIM")) return o.trim != 0;
    // The Admin window's list and a ZDX's derived type say "WorkSite" and "Meridio"; older
    // stores name the versions.
    if (type == QLatin1String("WORKSITE8X") || type == QLatin1String("WORKSITE")) return o.workSite != 0;
    if (type == QLatin1String("MERIDIO44") || type == QLatin1String("MERIDIO")) return o.meridio != 0;
    if (type == QLatin1String("OBJECTIVE")) return o.objective != 0;
    if (type == QLatin1String("DOCUSHARE")) return o.anyDocuShareBox;
    return o.explorer;
}

// Runs the checks in a fixed order and returns at the first one that fails, so the user sees one
// problem at a time; only the range check gathers several messages.
SaveRefusal CheckSave(const SaveInput& in)
{
    const int warning = MsgBoxStyle::Exclamation;
    auto refuse = [&](const QString& message, int tab, Focus focus, int icon) {
        return SaveRefusal{{message}, icon, tab, focus};
    };
    if (in.name.trimmed().isEmpty() && !in.editingDefaults && !in.drawingDataZones)
        return refuse(QStringLiteral("'Field Name' must not be blank!"), FormatTab, Focus::Name, warning);

    // If both sub directory browsing and the ODBC list are chosen, the sub directory message is
    // the one shown. A DocuShare box clashes with sub directory browsing only. These refusals
    // carry -1 and Focus::None in place of a tab and a box.
    if (in.useSubFolderName || (in.populateUsingODBC && in.odbcListMode == 5)) {
        const QString subFolder = QStringLiteral("'Use Sub Directory Browsing' may not be selected with "
                                                 "EDRMS browsing! Please disable one of these "
                                                 "selections");
        const QString odbc = QStringLiteral(
            "'Populate List Using ODBC' may not be selected with EDRMS browsing! Please disable one of these "
            "selections");
        if (in.trimBrowse != 0 || in.objectiveBrowse != 0 || in.workSiteBrowse != 0)
            return refuse(in.useSubFolderName ? subFolder : odbc, -1, Focus::None, warning);
        if (in.anyDocuShareBox && in.useSubFolderName) return refuse(subFolder, -1, Focus::None, warning);
    }

    // Blank lengths are caught before the conversion, since toInt would read them as 0 and a
    // later, misleading message would appear.
    if (in.minLength.trimmed().isEmpty())
        return refuse(QStringLiteral("Minimum Length must not be blank!"), FormatTab, Focus::MinLength,
                      warning);
    if (in.maxLength.trimmed().isEmpty())
        return refuse(QStringLiteral("Maximum Length must not be blank!"), FormatTab, Focus::MaxLength,
                      warning);
    const int32_t minLength = in.minLength.trimmed().toInt();
    const int32_t maxLength = in.maxLength.trimmed().toInt();
    if (maxLength < minLength)
        return refuse(QStringLiteral("Minimum length cannot exceed maximum length!"), FormatTab,
                      Focus::MaxLength, warning);
    if (maxLength == 0)
        return refuse(QStringLiteral("Maximum length must be > 0!"), FormatTab, Focus::MaxLength, warning);

    // The length limits apply to the number of characters in the range texts, not to their values.
    // With lengths 3 to 6, a from value of "12" and an empty to value give two messages, one for
    // the missing value and one for being too short, and the focus goes to the empty box. Two
    // empty values mean no range and skip the check.
    if (!in.rangeFrom.isEmpty() || !in.rangeTo.isEmpty()) {
        SaveRefusal range{{}, warning, FormatTab, in.rangeFrom.isEmpty() ? Focus::RangeFrom : Focus::RangeTo};
        if (in.rangeFrom.isEmpty() != in.rangeTo.isEmpty())
            range.messages << QStringLiteral("Both range values must be specified!");
        if (in.rangeFrom.size() < minLength || in.rangeTo.size() < minLength)
            range.messages << QStringLiteral("A range value is less than the minimum allowed length!");
        if (in.rangeFrom.size() > maxLength || in.rangeTo.size() > maxLength)
            range.messages << QStringLiteral("A range value is greater than the maximum allowed length!");
        if (!range.messages.isEmpty()) return range;
    }

    // A backslash separates folders in a Windows path, so it cannot be part of a file name. The
    // prefix and suffix may contain it as long as the output value is not used for the name.
    if (in.useFieldAsFilename && in.prefix.contains(QLatin1Char('\\')))
        return refuse(
            QStringLiteral("The field prefix cannot contain \\ when used in conjunction with the\r\n"
                           "'Use field output value in output fileName' option!"),
            OutputTab, Focus::Prefix, warning);
    if (in.useFieldAsFilename && in.suffix.contains(QLatin1Char('\\')))
        return refuse(
            QStringLiteral("The field suffix cannot contain \\ when used in conjunction with the\r\n"
                           "'Use field output value In output fileName' option!"),
            OutputTab, Focus::Suffix, warning);

    // Blank hit and miss values are allowed. Only the success of the parse matters; the number put
    // in v is not used.
    if (in.omr && in.numeric) {
        int32_t v = 0;
        if (!in.hitValue.isEmpty() && !DefineZones_Code::ParsePixelCount(in.hitValue, &v))
            return refuse(QStringLiteral("The OMR Hit Value should be a numeric value!"), RecognitionTab,
                          Focus::HitValue, MsgBoxStyle::Critical);
        if (!in.missValue.isEmpty() && !DefineZones_Code::ParsePixelCount(in.missValue, &v))
            return refuse(QStringLiteral("The OMR Miss Value should be a numeric value!"), RecognitionTab,
                          Focus::MissValue, MsgBoxStyle::Critical);
    }
    return {};
}

// Gives a maximum length large enough for both OMR values: 3 with "Yes" and "Absent" becomes 6. It
// never lowers the length it is given.
int32_t RaisedMaxLength(int32_t maxLength, const QString& hitValue, const QString& missValue)
{
    int32_t out = maxLength;
    for (const QString& v : {hitValue, missValue})
        if (!v.isEmpty() && v.size() > out) out = static_cast<int32_t>(v.size());
    return out;
}

} // namespace FieldRuleRules
