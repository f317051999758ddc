/*
 * Checks one row of input values against a field mapping before upload. CheckPreviewRow walks the
 * mapping in order: the first two rows have length and presence rules of their own, and later rows
 * need a name, type and length and have their value tried by ValueConvertsToType. Messages collect
 * in the caller's list, so one pass can report several problems. Nothing is kept between calls.
 */
#include "upload/UploadMappingCheck.h"

#include "foundation/Common_Functions_Dates.h"

#include <QDateTime>

namespace Upload_Code {
namespace {

// The longest value the document row and the title row may carry.
constexpr int kLongestPathOrTitle = 240;

// Base 10 and within 64 bits: " 42 " passes, while "3.0" and an empty text do not.
[[nodiscard]] bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

[[nodiscard]] bool isNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

QString lengthMessage(const QString& familyWord, const QString& name)
{
    return QStringLiteral("Input Data has exceeded the length allowed in ") + familyWord +
           QStringLiteral(" Field: ") + name;
}

} // namespace

// Type names are matched with exact case after trimming; an unknown one accepts every value. An
// empty value fails for each type tested with isNumber or isWholeNumber.
bool ValueConvertsToType(const QString& value, const QString& type, const QString& dateMask)
{
    const QString t = type.trimmed();
    if (t == QLatin1String("Boolean")) {
        const QString v = value.trimmed().toLower();
        return v == QLatin1String("true") || v == QLatin1String("false") || isNumber(v);
    }
    if (t == QLatin1String("Currency") || t == QLatin1String("Float")) return isNumber(value);
    if (t == QLatin1String("Integer")) return isWholeNumber(value);
    if (t == QLatin1String("Date"))
        return Common_Functions::ReadDateByMask(value, dateMask).isValid();
    // Only the part before the first dot must be a whole number: "3.Blue" is tested as "3".
    if (t == QLatin1String("Menu")) return isWholeNumber(value.section(u'.', 0, 0));
    return true;
}

bool CheckPreviewRow(const QStringList& values, const QList<MappingCheckRow>& rows, const QString& familyWord,
                     bool docuShareFolderRow, QStringList* messages)
{
    bool passed = true;
    // The list is optional; with nullptr the result is still worked out.
    const auto say = [messages](const QString& text) {
        if (messages) messages->append(text);
    };
    for (int row = 0; row < rows.size() && row < 12; ++row) {
        const MappingCheckRow& r = rows.at(row);
        // inputField counts from 1, so field 3 reads values index 2; zero or less means no input
        // column.
        if (r.inputField <= 0) {
            if (docuShareFolderRow && row == 1) {
                say(QStringLiteral("Docushare Folder/File is a mandatory input field!"));
                passed = false;
            }
            continue;
        }
        // A column the row does not have reads as an empty value.
        const QString value = values.value(r.inputField - 1);
        if (row == 0) {
            if (value.size() > kLongestPathOrTitle) {
                say(lengthMessage(familyWord, r.name));
                passed = false;
            } else if (value.isEmpty()) {
                say(QStringLiteral("File_Path is a mandatory input field!"));
                passed = false;
            }
            continue;
        }
        if (row == 1) {
            if (value.size() > kLongestPathOrTitle) {
                say(lengthMessage(familyWord, r.name));
                passed = false;
            }
            continue;
        }
        // Ends the whole check at once: later rows go unchecked, but messages already added stay
        // in the list.
        if (r.name.trimmed().isEmpty() || r.type.trimmed().isEmpty() || r.length.trimmed().isEmpty()) {
            say(QStringLiteral("Incomplete Mapping Detected!"));
            return false;
        }
        bool whole = false;
        const int length = r.length.trimmed().toInt(&whole);
        // A length that is not a whole number sets no limit. With "10", a value of 10 UTF-16 units
        // passes and 11 fails.
        if (whole && value.size() > length) {
            say(lengthMessage(familyWord, r.name));
            passed = false;
        }
        if (!ValueConvertsToType(value, r.type, r.dateMask))
            say(QStringLiteral("Input Data data type conversion failed for ") + familyWord +
                QStringLiteral(" Field: ") + r.type);
    }
    return passed;
}

} // namespace Upload_Code
