/*
 * Turns the texts of upload mapping rows into what an Objective library takes. Rows with a
 * reserved name fill an Attributes object, while IsFixedName sets those apart from custom
 * catalogue rows, whose values go through the converter of the library version in use. A value
 * that does not fit its field type fails the row at once through Connector_Code::FailUpload and
 * comes back as nullopt, so a caller has to test the optional before using the text.
 * FindTypeCatalogue alone calls the library.
 */
#include "connectors/objective/ObjectiveUploadRow.h"

#include "connectors/objective/ObjectiveValues.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"


namespace ObjectiveUploadRow {

namespace {

[[nodiscard]] bool typeIs(const Connector_Code::UploadMappingRow& row, const char* type)
{
    return row.FieldType.trimmed().compare(QLatin1String(type), Qt::CaseInsensitive) == 0;
}

[[nodiscard]] bool plainType(const Connector_Code::UploadMappingRow& row)
{
    return typeIs(row, "Currency") || typeIs(row, "Number") || typeIs(row, "String");
}

// Records the failure and hands back nullopt in one step, so a converter can report and leave in a
// single return statement. The answer of FailUpload is dropped because the nullopt already carries
// the failure.
std::optional<QString> unreadable(const Connector_Code::UploadMappingRow& row, const char* what, const QString& value)
{
    DropResult(Connector_Code::FailUpload(QStringLiteral("The value of ") + row.FieldName + QStringLiteral(" is not a ") +
                                          QLatin1String(what) + QStringLiteral(": ") + value),
               "the row fails through the empty value returned");
    return std::nullopt;
}

} // namespace

void Attributes::set(const QString& rowName, const QString& value)
{
    if (rowName == QLatin1String("CLASSIFICATION")) classification = value;
    else if (rowName == QLatin1String("COMMENT")) comment = value;
    else if (rowName == QLatin1String("CORPORATE VALUE")) corporateValue = value;
    else if (rowName == QLatin1String("OWNER")) ownerId = value;
    else if (rowName == QLatin1String("STATUS")) status = value;
}

bool IsFixedName(const QString& rowName, bool v63)
{
    // Built once, at the first call. The comparison is case sensitive, so "Owner" would pass for a
    // custom catalogue field; the name has to arrive trimmed and in upper case.
    static const QStringList shared{QStringLiteral("CLASSIFICATION"), QStringLiteral("COMMENT"),
                                    QStringLiteral("CORPORATE VALUE"), QStringLiteral("DOCUMENT TYPE"),
                                    QStringLiteral("NOTE"),            QStringLiteral("OWNER"),
                                    QStringLiteral("PARENT FOLDER"),   QStringLiteral("RUN WORKFLOW"),
                                    QStringLiteral("STATUS"),          QStringLiteral("KESTRA FILE")};
    if (shared.contains(rowName)) return true;
    return !v63 && (rowName == QLatin1String("CATALOGUE ID") || rowName == QLatin1String("KEYWORD"));
}

std::optional<QString> Objective70Value(const Connector_Code::UploadMappingRow& row, const QString& value)
{
    if (typeIs(row, "Boolean")) {
        bool on = false;
        if (!Connector_Code::ReadBooleanValue(value, &on)) return unreadable(row, "Boolean", value);
        return on ? QStringLiteral("1") : QStringLiteral("0");
    }
    // Numbers and currencies go through as typed, without a check that they are numeric.
    if (plainType(row)) return value;
    if (typeIs(row, "Date")) {
        // The date has three outcomes: no optional means the row writes nothing, an invalid date
        // fails the row, a valid one is written. Without a mask, "05/02/1941" is read for length
        // 10 but writes nothing for length 12.
        const std::optional<QDate> date = ObjectiveValues::Objective70Date(value, row.FieldLength,
                                                                                    Connector_Code::MappingDateMask(row));
        if (!date) return QString(); // the rule has no case for it: the row adds nothing
        if (!date->isValid()) return unreadable(row, "date", value);
        return Common_Functions::DateForStore(*date);
    }
    // An unlisted field type gives a null text rather than nullopt, so the row does not fail.
    return QString();
}

std::optional<QString> Objective63Value(const Connector_Code::UploadMappingRow& row, const QString& value)
{
    // Unlike the 7.0 Boolean this cannot fail: "maybe" becomes "0".
    if (typeIs(row, "Boolean")) return ObjectiveValues::Objective63Boolean(value);
    if (plainType(row)) return value;
    if (typeIs(row, "Date")) {
        const QDate date = ObjectiveValues::Objective63Date(value, row.FieldLength.trimmed(),
                                                           Connector_Code::MappingDateMask(row));
        if (!date.isValid()) return unreadable(row, "date", value);
        return ObjectiveValues::Objective63DateText(date);
    }
    return QString();
}

std::optional<QString> FindTypeCatalogue(Objective::Library& library, const QString& documentId,
                                         const QString& docType, int count)
{
    const QString wanted = docType + QStringLiteral(" TYPE CATALOGUE");
    const QString letter = documentId.left(1);
    // For document id "A123", type "Invoice" and count 3 the ids tried are cA1, cA2 and cA3, and
    // the name sought is "Invoice TYPE CATALOGUE". A count of 0 gives "" without a library call.
    for (int n = 1; n <= count; ++n) {
        const QString candidate = QStringLiteral("c") + letter + QString::number(n);
        const Objective::Handle h = library.ObjPBGetObjectHdl(candidate);
        // A number without an object is passed over, so a gap in the numbering does not end the
        // search.
        if (h == 0) continue;
        QString name;
        const int32_t read = library.ObjPBGetObjectAttr(h, QStringLiteral("name"), &name, 255);
        // The handle is freed before the result is tested, so the early return below does not leak
        // it.
        library.ObjPBFreeObjectHdl(h);
        if (read != 0) return std::nullopt;
        name = Common_Functions::TrimNullTerminated(name, false);
        Debug_Code::LogMessage(QStringLiteral("Catalogue Name = ") + name, Debug_Code::Info);
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) return candidate;
    }
    return QString();
}

} // namespace ObjectiveUploadRow
