// The attribute pass of the TRIM Context upload writer: each mapping row from 2 to 11 puts
// its value into the record, as a built-in attribute when its name is one of the fixed TRIM
// field names, otherwise as a user-defined field or a record property typed by the row's
// field type. A reference that does not resolve leaves a problem text (the record is then
// not saved); anything else that goes wrong fails the row at once.

#include "connectors/trim_context/TRIMUpload_Row.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Debug_Code.h"

#include <QTime>

#include <optional>

namespace TRIMUpload_Code::Row {

namespace {

using Connector_Code::UploadMappingRow;

void logAttribute(const QString& text, int32_t level = Debug_Code::Info)
{
    Debug_Code::LogMessage(text, level);
}

// A reference that did not resolve: logged, and the row's problem text (the last one wins).
void problem(RowState& state, const QString& text)
{
    logAttribute(text, Debug_Code::Error);
    // Nothing is thrown here, so the remaining rows are still applied. fileRow turns the text into
    // a row failure once the container is planned, before a new container is made or the record is
    // saved.
    state.problemText = text;
}

// Ties a field name to the role handed to setLocation. upperName has to be in capitals, since
// locationRowOf compares it exactly with the upper-cased name from ApplyAttributes.
struct LocationRow
{
    const char* upperName;
    const char* name; // as the texts spell it
    TrimContext::LocationRole role;
};

// An entry takes effect only if TRIM_Code::GetTRIMFieldNames() lists the name too; otherwise
// ApplyAttributes sends the row to setOther and this table is not consulted.
constexpr LocationRow kLocationRows[] = {
    {"ADDRESSEELOC", "AddresseeLoc", TrimContext::LocationRole::Addressee},
    {"AUTHORLOC", "AuthorLoc", TrimContext::LocationRole::Author},
    {"CLIENTLOC", "ClientLoc", TrimContext::LocationRole::Client},
    {"CREATORLOC", "CreatorLoc", TrimContext::LocationRole::Creator},
    {"CURRENTLOC", "CurrentLoc", TrimContext::LocationRole::Current},
    {"HOMELOC", "HomeLoc", TrimContext::LocationRole::Home},
    {"OWNERLOC", "OwnerLoc", TrimContext::LocationRole::Owner},
    {"PRIMARYCONTACTLOC", "PrimaryContactLoc", TrimContext::LocationRole::PrimaryContact},
};

// The pointer leads into the constant table, so it stays valid. Null tells setFixed that the name
// is no location and its other names are to be tried.
const LocationRow* locationRowOf(const QString& upperName)
{
    for (const LocationRow& row : kLocationRows)
        if (upperName == QLatin1String(row.upperName)) return &row;
    return nullptr;
}

// The location a location row names; a "Location Barcode" value is decoded first (a barcode
// that does not decode fails the row).
std::optional<TrimContext::Location> locationOf(const RowState& state, const UploadMappingRow& row,
                                                const QString& value)
{
    QString reference = value;
    if (row.FieldType.trimmed() == QLatin1String("Location Barcode")) {
        reference = TRIM_Code::DecodeTRIMRecordBarcode(QStringLiteral("L"), state.databaseId, value);
        // Thrown as already reported: upload() then returns false without setting a second error
        // text, and the row is not tried again.
        if (reference.isEmpty()) failReported();
    }
    const std::optional<TrimContext::Location> location = TRIM_Code::ExtractTRIMLocation(reference);
    // failUnread throws only if the database holds an error text. Without one the empty result
    // goes back, and the caller notes an unresolved reference instead of a failed read.
    if (!location && state.database) failUnread(*state.database, QStringLiteral("The TRIM locations"));
    return location;
}

// Reads the value by the row's date mask and sets it to midnight, for the setters that want a
// QDateTime; typedValue keeps only the date. An unreadable date throws, so it ends the row here
// and leaves no problem text.
QDateTime dateOf(const UploadMappingRow& row, const QString& value)
{
    const QDate date = TRIM_Code::Format_TRIM_Date(value, Connector_Code::MappingDateMask(row));
    if (!date.isValid()) failRow(QStringLiteral("Invalid date ") + value + QStringLiteral(" for ") + row.FieldName);
    return QDateTime(date, QTime(0, 0));
}

// Walks down the classification tree, one name per level. "Finance - Invoices - 2024" looks for
// Finance among the top classifications, for Invoices among its children and for 2024 below that;
// only the match for the last name is set on the record.
void setClassification(RowState& state, const QString& value)
{
    TrimContext::Database& database = *state.database;
    // Five levels at most: of six names the sixth is dropped and the match for the fifth is taken.
    // The names are not trimmed, so extra spaces around a dash prevent a match.
    const QStringList parts = value.split(QStringLiteral(" - ")).mid(0, 5);
    QList<TrimContext::Classification> level = database.topClassifications();
    std::optional<TrimContext::Classification> found;
    for (int k = 0; k < parts.size() && !found; ++k) {
        // An empty level has three possible causes. A read error throws here and a lost connection
        // throws below, so that neither is told as a wrong classification name; a classification
        // that simply has no children finds no match and fails after the loop.
        if (level.isEmpty()) failUnread(database, QStringLiteral("The TRIM classifications"));
        if (level.isEmpty() && !database.isConnected())
            sdkFails(QStringLiteral("The TRIM classifications could not be listed"), database.lastError());
        const auto match = std::find_if(level.begin(), level.end(), [&](const TrimContext::Classification& c) {
            return c.name.compare(parts[k], Qt::CaseInsensitive) == 0;
        });
        // A path that matches only in part leaves found empty. The row then fails; the deepest
        // level reached is not used in its place.
        if (match == level.end()) break;
        if (k == parts.size() - 1)
            found = *match;
        else
            level = database.classificationChildren(*match);
    }
    if (!found) failRow(QStringLiteral("A valid TRIM classification type must be selected to create a document."));
    if (!state.record->setClassification(*found))
        sdkFails(QStringLiteral("The classification could not be set"), state.record->errorText());
    logAttribute(QStringLiteral("TRIM Classification set to = ") + QString::number(found->uri));
}

// "action type || responsible location || days || hours || minutes", as the Insert Action
// window writes it.
void attachAction(RowState& state, const QString& value)
{
    TrimContext::Database& database = *state.database;
    const QStringList parts = value.split(QStringLiteral(" || "));
    // "Review || Smith -lu 42 || 1 || 0 || 30" gives five parts: 1 day, 0 hours, 30 minutes. An
    // empty location needs both its spaces, as in "Review ||  || 1 || 0 || 0"; with a single space
    // there the split yields four parts and the value is refused.
    if (parts.size() != 5) return problem(state, QStringLiteral("Invalid Record Action syntax specified ") + value);
    std::optional<TrimContext::ActionType> action = database.actionTypeByName(parts[0]);
    if (!action) failUnread(database, QStringLiteral("The TRIM action types"));
    if (!action) return problem(state, QStringLiteral("Unresolved Record Action ") + value);
    // toInt reports failure for an empty part, for other text and for a number beyond the int
    // range, so all three numbers must be written out, zeros included.
    bool days = false, hours = false, minutes = false;
    action->startDays = parts[2].trimmed().toInt(&days);
    action->startHours = parts[3].trimmed().toInt(&hours);
    action->startMinutes = parts[4].trimmed().toInt(&minutes);
    if (!days || !hours || !minutes)
        return problem(state, QStringLiteral("Invalid Record Action syntax specified ") + value);
    const QString& responsible = parts[1];
    // Tested after the numbers, so a malformed value is still a problem when no one is
    // responsible. No problem text is left here, and the record can be saved without the action.
    if (responsible.trimmed().isEmpty()) return; // no one responsible: not attached

    // With a default location on the action type, the location named in the value is neither
    // looked up nor checked for being active.
    if (action->defaultResponsibleLocation) {
        if (!state.record->attachAction(*action, nullptr))
            sdkFails(QStringLiteral("The record action could not be attached"), state.record->errorText());
        logAttribute(QStringLiteral("TRIM AttachAction set to = ") + action->defaultResponsibleLocation->name);
        return;
    }
    // The URI follows the " -lu " marker: "Smith -lu 42" gives 42. Without the marker, or with
    // anything but a whole number after it, uri is 0 and the location counts as unresolved.
    const QStringList pieces = responsible.split(QStringLiteral(" -lu "));
    const int32_t uri = pieces.size() > 1 ? UriOf(pieces[1]) : 0;
    const std::optional<TrimContext::Location> location = uri > 0 ? database.locationByUri(uri) : std::nullopt;
    // Asked only when a lookup was made; with uri 0 there was no read that could have failed.
    if (!location && uri > 0) failUnread(database, QStringLiteral("The TRIM locations"));
    if (!location) return problem(state, QStringLiteral("Unresolved Responsible location ") + responsible);
    if (!location->active) return problem(state, QStringLiteral("Inactive Responsible location ") + responsible);
    if (!state.record->attachAction(*action, &*location))
        sdkFails(QStringLiteral("The record action could not be attached"), state.record->errorText());
    logAttribute(QStringLiteral("TRIM AttachAction set to = ") + QString::number(location->uri));
}

// Expects a value that is not blank and the trimmed name in capitals, as ApplyAttributes passes
// them. Unresolved locations and actions leave a problem text, while an unknown classification,
// caveat or security level throws at once. The changes are kept by the save that fileRow makes
// later.
void setFixed(RowState& state, const UploadMappingRow& row, const QString& upper, const QString& value)
{
    TrimContext::Database& database = *state.database;
    TrimContext::Record& record = *state.record;
    // Throws with the record's own error text when a setter returns false, so the log lines after
    // a check are written only for values the record took.
    const auto check = [&](bool ok, const QString& what) {
        if (!ok) sdkFails(what, record.errorText());
    };

    if (const LocationRow* location = locationRowOf(upper)) {
        const QString name = QString::fromLatin1(location->name);
        const std::optional<TrimContext::Location> found = locationOf(state, row, value);
        if (!found) return problem(state, QStringLiteral("Unresolved ") + name + QStringLiteral(" location ") + value);
        check(record.setLocation(location->role, *found), QStringLiteral("The ") + name + " could not be set");
        logAttribute(QStringLiteral("TRIM ") + name + QStringLiteral(" set to = ") + QString::number(found->uri));
    } else if (upper == QLatin1String("CLASSIFICATION")) {
        setClassification(state, value);
    } else if (upper == QLatin1String("DATE CREATED")) {
        check(record.setDateCreated(dateOf(row, value)), QStringLiteral("The date created could not be set"));
    } else if (upper == QLatin1String("DATE DUE")) {
        check(record.setDateDue(dateOf(row, value)), QStringLiteral("The date due could not be set"));
    } else if (upper == QLatin1String("EXTERNAL ID")) {
        check(record.setExternalId(value), QStringLiteral("The external id could not be set"));
    } else if (upper == QLatin1String("FINALISE RECORD")) {
        // Only noted here: fileRow finalises after the container is set and just before the save.
        // Any value other than Y or y gives false, and with several such rows the last one
        // decides.
        state.finalise = value.trimmed().toUpper() == QLatin1String("Y");
    } else if (upper == QLatin1String("NOTES")) {
        check(record.setNotes(value), QStringLiteral("The notes could not be set"));
        logAttribute(QStringLiteral("TRIM Notes set to = ") + value);
    } else if (upper == QLatin1String("RECORD ACTION")) {
        attachAction(state, value);
    } else if (upper == QLatin1String("SECURITY CAVEAT")) {
        const std::optional<TrimContext::Caveat> caveat = database.caveatByName(value);
        if (!caveat) failUnread(database, QStringLiteral("The TRIM security caveats"));
        if (!caveat) failRow(QStringLiteral("A valid TRIM security caveat must be selected to create a document."));
        check(record.addCaveat(*caveat), QStringLiteral("The security caveat could not be added"));
        logAttribute(QStringLiteral("TRIM AddCaveat set to = ") + QString::number(caveat->uri));
    } else if (upper == QLatin1String("SECURITY LEVEL")) {
        const std::optional<TrimContext::SecurityLevel> level = database.securityLevelByName(value);
        if (!level) failUnread(database, QStringLiteral("The TRIM security levels"));
        if (!level) failRow(QStringLiteral("A valid TRIM security level must be selected to create a document."));
        check(record.setSecurityLevel(*level), QStringLiteral("The security level could not be set"));
        logAttribute(QStringLiteral("TRIM SecLevel set to = ") + QString::number(level->uri));
    }
    // CONTAINER, CONTAINER BARCODE, CONTAINER NEW, RECORD, RECORD BARCODE and RECORD TYPE
    // were read before the record was opened.
}

// A "Date/Time" value: now for "NOW" or "TODAY", otherwise a date with or without a time.
QDateTime dateTimeOf(const UploadMappingRow& row, const QString& value)
{
    const QString text = value.trimmed();
    if (text.compare(QLatin1String("NOW"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("TODAY"), Qt::CaseInsensitive) == 0)
        return QDateTime::currentDateTime();
    // The first space parts date from time: "12/03/2024 9:05" gives "12/03/2024" and "9:05". A
    // date written with spaces does not work: "12 Mar 2024" leaves "Mar 2024" as the time and
    // fails the row.
    const QString datePart = text.section(u' ', 0, 0);
    const QString timePart = text.section(u' ', 1).trimmed();
    const QDate date = TRIM_Code::Format_TRIM_Date(datePart, Connector_Code::MappingDateMask(row));
    // Midnight stands when no time is given. A time is tried with seconds first, then without, so
    // "9:05" fails the first format and becomes 09:05:00 by the second.
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        time = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
        if (!time.isValid()) time = QTime::fromString(timePart, QStringLiteral("H:mm"));
    }
    if (!date.isValid() || !time.isValid())
        failRow(QStringLiteral("Fatal Error During Save To TRIM, invalid date/time format found in input data"));
    return QDateTime(date, time);
}

// The value a user-defined field or property of that field type receives; nullopt for a
// type that sends nothing.
std::optional<QVariant> typedValue(RowState& state, const UploadMappingRow& row, const QString& value)
{
    const QString type = row.FieldType.trimmed();
    if (type == QLatin1String("Boolean")) {
        bool on = false;
        if (!Connector_Code::ReadBooleanValue(value, &on))
            failRow(QStringLiteral("Invalid Boolean value ") + value + QStringLiteral(" for ") + row.FieldName);
        // A Boolean is sent as the text 1 or 0, not as a bool.
        return QVariant(on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (type == QLatin1String("Date")) return QVariant(dateOf(row, value).date());
    if (type == QLatin1String("Date/Time")) {
        const QDateTime when = dateTimeOf(row, value);
        logAttribute(QStringLiteral("DateTime value = ") + value.trimmed());
        return QVariant(when);
    }
    // Numbers are not checked here but go on as text; if the record refuses one, setOther fails
    // the row.
    if (type == QLatin1String("Decimal") || type == QLatin1String("Integer") || type == QLatin1String("String") ||
        type == QLatin1String("Text") || type == QLatin1String("Currency"))
        return QVariant(value);
    if (type == QLatin1String("Location") || type == QLatin1String("Location Barcode")) {
        const std::optional<TrimContext::Location> location = locationOf(state, row, value);
        if (!location) {
            problem(state, QStringLiteral("Unresolved location ") + value);
            return std::nullopt;
        }
        logAttribute(QStringLiteral("TRIM Location set to = ") + QString::number(location->uri));
        return QVariant(location->uri);
    }
    // A field type not named above is skipped without a log line or a problem text.
    return std::nullopt;
}

// Looks for a user-defined field first and reads the property definitions only when there is none,
// so a field wins over a property with the same caption.
void setOther(RowState& state, const UploadMappingRow& row, const QString& value)
{
    TrimContext::Database& database = *state.database;
    const std::optional<TrimContext::FieldDefinition> field = database.fieldDefinitionByName(row.FieldName);
    std::optional<TrimContext::PropertyDefinition> property;
    if (!field) {
        failUnread(database, QStringLiteral("The TRIM field definitions"));
        const QList<TrimContext::PropertyDefinition> properties = database.propertyDefinitions(6);
        if (properties.isEmpty()) failUnread(database, QStringLiteral("The TRIM property definitions"));
        for (const TrimContext::PropertyDefinition& definition : properties) {
            if (definition.caption.compare(row.FieldName, Qt::CaseInsensitive) == 0) {
                property = definition;
                break;
            }
        }
    }
    // A name that is neither fails even when its value is blank.
    if (!field && !property) failRow(QStringLiteral("Invalid attribute or property detected - ") + row.FieldName);
    if (value.trimmed().isEmpty()) {
        if (row.FieldMandatory) failRow(QStringLiteral("Blank Mandatory field detected - ") + row.FieldName);
        return;
    }
    const std::optional<QVariant> sent = typedValue(state, row, value);
    // Empty either because a location did not resolve, with the problem text already set, or
    // because the field type sends nothing.
    if (!sent) return;
    // One of the two is set at this point, since a name that is neither has already thrown;
    // property is therefore safe to read when field is empty.
    const bool ok = field ? state.record->setFieldValue(*field, *sent) : state.record->setProperty(property->id, *sent);
    if (!ok) sdkFails(QStringLiteral("TRIM did not take the value of ") + row.FieldName, state.record->errorText());
}

} // namespace

// Called by fileRow after the title is set and before the document is attached. Rows are applied
// in list order, and a RowFails thrown by one leaves the later rows unapplied.
void ApplyAttributes(RowState& state, const QList<UploadMappingRow>& rows)
{
    const QStringList fixedNames = TRIM_Code::GetTRIMFieldNames();
    // Row 1 carries the title, which titleOf has already read. A list of two rows or fewer has no
    // attributes to apply.
    for (int i = 2; i < rows.size(); ++i) {
        const UploadMappingRow& row = rows[i];
        if (!row.IsUsed()) continue;
        const QString name = row.FieldName.trimmed();
        if (name.isEmpty()) continue;
        const QString value = Connector_Code::MappingValue(row);
        // The fixed names take precedence: a user-defined field that bears one of them is not
        // reached through setOther.
        const bool fixed = fixedNames.contains(name, Qt::CaseInsensitive);
        if (!fixed) {
            setOther(state, row, value);
            continue;
        }
        // Blank fixed rows stop here, whereas setOther makes its own blank check after it has
        // verified the name. readReferences passes over blank rows too, and leaves the mandatory
        // test to this pass.
        if (value.trimmed().isEmpty()) {
            if (row.FieldMandatory) failRow(QStringLiteral("Blank Mandatory field detected - ") + row.FieldName);
            continue;
        }
        setFixed(state, row, name.toUpper(), value);
    }
}

} // namespace TRIMUpload_Code::Row
