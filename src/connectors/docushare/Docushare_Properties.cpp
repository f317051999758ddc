/*
 * Puts the values of an upload's mapping rows on a DocuShare item before the item is sent.
 * ApplyProperties walks the rows in order: a fixed name goes to the setter that standardSetter
 * finds, another name through PropertyCode and ConvertPropertyValue to setCustomProp. It stops at
 * the first row that fails, and properties set by earlier rows are not taken back, so the item
 * must not be sent after false. The conversion helpers keep no state between calls; they report
 * through their return value and output pointers, and ApplyProperties turns a failure into the
 * row's error.
 */
#include "connectors/docushare/Docushare_Properties.h"

#include "connectors/common/UploadGlobals.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"

namespace Docushare_Code {

namespace {

const QString kPropertiesModule = QStringLiteral("DocuShare_Code");
const QString kPropertiesProcedure = QStringLiteral("Upload_DocuShare");

struct TypeCode
{
    const char* type;
    int32_t code;
};

// Currency and Float share kPropNumber, so a code does not lead back to a single type name.
constexpr TypeCode kTypeCodes[] = {
    {"Boolean", DocuShare::kPropBoolean}, {"Currency", DocuShare::kPropNumber}, {"Date", DocuShare::kPropDate},
    {"Email", DocuShare::kPropEmail},     {"Float", DocuShare::kPropNumber},    {"Integer", DocuShare::kPropInteger},
    {"Menu", DocuShare::kPropMenu},       {"String", DocuShare::kPropString},   {"URL", DocuShare::kPropUrl},
};

// Takes only the ASCII digits 0 to 9, where QChar::isDigit would also accept those of other
// scripts. Empty text is no number.
[[nodiscard]] bool allDigits(const QString& text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The item property a fixed name sets; null for a custom name.
using Setter = bool (DocuShare::Item::*)(const QString&);
Setter standardSetter(const QString& upperName)
{
    if (upperName == QLatin1String("AUTHOR")) return &DocuShare::Item::setAuthor;
    if (upperName == QLatin1String("COMMENT")) return &DocuShare::Item::setCOMMENT;
    if (upperName == QLatin1String("DESCRIPTION")) return &DocuShare::Item::setDescription;
    if (upperName == QLatin1String("KEYWORDS")) return &DocuShare::Item::setKeywords;
    if (upperName == QLatin1String("SUMMARY")) return &DocuShare::Item::setSummary;
    if (upperName == QLatin1String("TITLE")) return &DocuShare::Item::setTitle;
    return nullptr;
}

void logProperty(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

} // namespace

int32_t PropertyCode(const QString& type)
{
    for (const TypeCode& entry : kTypeCodes)
        if (type == QLatin1String(entry.type)) return entry.code;
    return 0;
}

QDate PropertyDate(const QString& value, const QString& length)
{
    Q_UNUSED(length);
    // Day first whatever the row's length; a four-digit year is kept in a field of 8 too
    // ("05/02/1941" is 1941).
    return Common_Functions::ReadDate(value, Common_Functions::DateOrder::DayMonthYear);
}

QString MenuNumber(const QString& value, bool* valid)
{
    const qsizetype dot = value.indexOf(u'.');
    // The search starts at the second character, so ".5" counts as having no dot, is read whole
    // and fails the digit test.
    const QString number = value.indexOf(u'.', 1) >= 1 ? value.left(dot) : value;
    const QString trimmed = number.trimmed();
    QString digits = trimmed;
    // Only one sign is dropped: a lone "-" leaves nothing and "--5" leaves "-5", and both fail the
    // digit test.
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) digits.remove(0, 1);
    bool ok = allDigits(digits);
    int64_t n = 0;
    if (ok) {
        // Leading zeros may make the text long; the value is what counts.
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        // The length limit keeps toLongLong far from overflow and leaves the real range to the
        // test below: "0000012" is "12" by now and passes both, "40000" passes here and fails
        // there.
        ok = digits.size() <= 6;
        if (ok) n = digits.toLongLong() * (trimmed.startsWith(u'-') ? -1 : 1);
        ok = ok && n >= -32768 && n <= 32767;
    }
    if (valid) *valid = ok;
    return ok ? QString::number(n) : QStringLiteral("-1");
}

// *converted is cleared first and filled only by a branch that succeeds, so after false it is an
// invalid QVariant. It must not be null, while error and menuInvalid may be. The length does not
// decide whether a date converts, only how its refusal is worded.
bool ConvertPropertyValue(const QString& type, const QString& length, const QString& value,
                          QVariant* converted, QString* error, bool* menuInvalid, const QString& dateMask)
{
    const auto refuse = [&](const QString& what) {
        if (error) *error = what;
        return false;
    };
    if (menuInvalid) *menuInvalid = false;
    *converted = QVariant();
    switch (PropertyCode(type)) {
    case DocuShare::kPropBoolean: {
        bool b = false;
        if (!Connector_Code::ReadBooleanValue(value, &b)) return refuse(QStringLiteral("not True, False or a number"));
        *converted = b;
        return true;
    }
    case DocuShare::kPropNumber: {
        double d = 0;
        if (!Common_Functions::ToLocaleNumber(value.trimmed(), &d)) return refuse(QStringLiteral("not a number"));
        *converted = d;
        return true;
    }
    case DocuShare::kPropInteger: {
        int32_t n = 0;
        if (!Common_Functions::WholeNumberValue(value.trimmed(), &n))
            return refuse(QStringLiteral("not a whole number that fits 32 bits"));
        *converted = n;
        return true;
    }
    case DocuShare::kPropDate: {
        const QString len = length.trimmed();
        // By the mask of the field that wrote the value; when none is known, as every writer
        // reads such a date: "yyyy-mm-dd", else day first.
        const QDate date = Common_Functions::ReadDateByMask(value, dateMask);
        // With a mask the refusal names it in lower case, so "DD.MM.YYYY" is shown as
        // "dd.mm.yyyy"; without one the length picks between "yy" and "yyyy".
        if (!date.isValid() && !dateMask.isEmpty())
            return refuse(QStringLiteral("not a date of the form ") + dateMask.toLower());
        if (!date.isValid()) return refuse(QStringLiteral("not a date of the form dd/mm/") +
                                           (len == QLatin1String("8") ? QStringLiteral("yy") : QStringLiteral("yyyy")));
        *converted = date;
        return true;
    }
    case DocuShare::kPropMenu: {
        bool ok = true;
        *converted = MenuNumber(value, &ok);
        // An unreadable number still returns true with "-1" as the value, so a caller that passes
        // no menuInvalid cannot notice it.
        if (menuInvalid) *menuInvalid = !ok;
        return true;
    }
    case DocuShare::kPropString:
    case DocuShare::kPropUrl:
    case DocuShare::kPropEmail:
        *converted = value;
        return true;
    default:
        return true; // no type of the list: nothing set
    }
}

bool FailRefusedProperty(const DocuShare::Item& item, const QString& property)
{
    const QString reason = item.lastError();
    Debug_Code::LogError(kPropertiesModule, kPropertiesProcedure,
                         QStringLiteral("The property ") + property + QStringLiteral(" could not be set: ") +
                             reason);
    return Connector_Code::FailUpload(QStringLiteral("The DocuShare server refused the property ") +
                                      property +
                                      (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
}

bool ApplyProperties(DocuShare::Item& item, const QList<Connector_Code::UploadMappingRow>& rows,
                     PropertyMode mode)
{
    const bool newDocument = mode == PropertyMode::NewDocument;
    bool anySet = false;
    // Rows 0 and 1 carry the document and its target and are not properties. The size test ends
    // the loop early on a short list instead of reading past it.
    for (int i = 2; i < rows.size() && i <= 11; ++i) {
        const Connector_Code::UploadMappingRow& row = rows[i];
        if (newDocument) logProperty(QStringLiteral("New file, working on DS index field ") + QString::number(i));
        if (!row.IsUsed()) continue;
        const QString value = Connector_Code::MappingValue(row);
        // Trimming serves the blank test only; a value with outer blanks is passed on with them. A
        // blank optional row leaves its property untouched rather than clearing it.
        if (value.trimmed().isEmpty()) {
            if (row.FieldMandatory)
                return Connector_Code::FailBlankMandatory(row);
            continue;
        }
        // A fixed name wins over the row's type: " author " with type Integer still goes to
        // setAuthor as unconverted text.
        const QString upperName = row.FieldName.trimmed().toUpper();
        if (Setter setter = standardSetter(upperName)) {
            // A new document's title comes from row 2 already.
            if (newDocument && upperName == QLatin1String("TITLE")) continue;
            if (!(item.*setter)(value)) return FailRefusedProperty(item, row.FieldName);
            anySet = true;
            continue;
        }
        const int32_t code = PropertyCode(row.FieldType);
        if (code == 0) continue;
        QVariant converted;
        QString reason;
        bool menuInvalid = false;
        if (!ConvertPropertyValue(row.FieldType, row.FieldLength, value, &converted, &reason, &menuInvalid,
                                  Connector_Code::MappingDateMask(row))) {
            Debug_Code::LogError(kPropertiesModule, kPropertiesProcedure, row.FieldName + QStringLiteral(": ") + reason);
            return Connector_Code::FailUpload(QStringLiteral("Invalid ") + row.FieldType + QStringLiteral(" value \"") +
                                              value + QStringLiteral("\" for DocuShare field ") + row.FieldName +
                                              QStringLiteral(" (") + reason + u')');
        }
        if (menuInvalid)
            MsgBox(QStringLiteral("Invalid Menu value. Required in format 0.Option1, 1.Option2, 2.Option3 etc"),
                   MsgBoxStyle::Critical);
        // Set before the server is asked, so a Menu row whose "-1" is then refused still leads to
        // a save for a new document.
        anySet = true;
        if (!converted.isValid()) continue; // a Date row without a date format sets nothing
        if (item.setCustomProp(row.FieldName, code, converted)) continue;
        // The "-1" that stands in for an unreadable Menu number was shown to the operator and
        // does not fail the row; any other value the server refuses would be stored nowhere.
        if (!menuInvalid) return FailRefusedProperty(item, row.FieldName);
        // Only an unreadable Menu number gets this far; its refusal is logged and the loop goes on
        // with the next row.
        Debug_Code::LogError(kPropertiesModule, kPropertiesProcedure,
                             QStringLiteral("The property ") + row.FieldName + QStringLiteral(" could not be set: ") +
                                 item.lastError());
    }
    // Every row is on the item before the properties are saved, the last ones included. A
    // new document is sent only with every property saved.
    if (newDocument && anySet) {
        logProperty(QStringLiteral("New file, saving custom property for DS field ") + QString::number(11));
        // One call saves what the rows above set, before uploadNewDocument reaches DSUpload. A new
        // version is left out because uploadNewVersion calls DSSaveProps itself after its upload.
        const int32_t result = item.DSSaveProps();
        if (result != DocuShare::kOk) {
            const QString failure = CallFailed(QStringLiteral("DSSaveProps"), result, item);
            Debug_Code::LogError(kPropertiesModule, kPropertiesProcedure, failure);
            return Connector_Code::FailUpload(failure);
        }
    }
    return true;
}

} // namespace Docushare_Code
