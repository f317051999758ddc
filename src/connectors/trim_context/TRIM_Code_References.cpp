// The text forms that refer to TRIM records and locations: numbers in base 36, the
// 10-character record barcode (kind letter, two-character database id, URI in seven
// base-36 digits) both ways, and the location reference "name -lu URI".

#include "connectors/trim_context/TRIM_Code.h"

#include "connectors/common/Connector_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"

#include <limits>

namespace TRIM_Code {

namespace {

// The position of a character is its digit value, for both directions. Letters stand here in upper
// case only, so ParseBaseNumber raises its input before looking it up.
const QString kDigits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
// Base-36 digits of a URI in a record barcode.
constexpr int kUriDigits = 7;
// One kind letter, two characters of database id and kUriDigits digits: 1 + 2 + 7 = 10.
constexpr int kBarcodeLength = 10;

// Gives the reason of a failed conversion; the caller answers nothing.
void failConversion(QString* error, const QString& reason)
{
    // Callers may pass no error pointer, as DecodeTRIMRecordBarcode does; the reason is then
    // dropped.
    if (error) *error = reason;
}

} // namespace

// Takes remainders from the lowest digit up and puts each in front: 1295 in base 36 gives
// remainder 35 (Z) and quotient 35, then Z again, so "ZZ". Zero never enters the loop and gives an
// empty string, not "0"; BuildTRIMUri relies on its padding to turn that into seven zeros.
std::optional<QString> FormatBaseNumber(int64_t value, int32_t base, QString* error)
{
    if (base < 2 || base > 36) {
        failConversion(error, QStringLiteral("The base %1 is not between 2 and 36").arg(base));
        return std::nullopt;
    }
    if (value < 0) {
        failConversion(error, QStringLiteral("The negative value %1 has no digits").arg(value));
        return std::nullopt;
    }
    // The limit is the one ParseBaseNumber keeps, so what is written can be read back. It also
    // keeps a URI within seven digits, since 36 to the power 6 is already above the 32-bit
    // maximum.
    if (value > std::numeric_limits<int32_t>::max()) {
        failConversion(error, QStringLiteral("The value %1 is beyond 32 bits").arg(value));
        return std::nullopt;
    }
    QString digits;
    while (value != 0) {
        digits.prepend(kDigits.at(int(value % base)));
        value /= base;
    }
    return digits;
}

// Reads digits in either case from the left, the reverse of FormatBaseNumber. An empty text gives
// 0, which matches the empty string that zero is written as.
std::optional<int32_t> ParseBaseNumber(const QString& digits, int32_t base, QString* error)
{
    if (base < 2 || base > 36) {
        failConversion(error, QStringLiteral("The base %1 is not between 2 and 36").arg(base));
        return std::nullopt;
    }
    // Cutting the alphabet to the base makes a digit that is too high count as unknown: "A" is
    // refused in base 10 and is 10 in base 36.
    const QString alphabet = kDigits.left(base);
    int64_t result = 0;
    for (const QChar c : digits) {
        const int position = int(alphabet.indexOf(c.toUpper()));
        if (position < 0) {
            failConversion(error, QStringLiteral("\"%1\" is not a digit of base %2").arg(c).arg(base));
            return std::nullopt;
        }
        result = result * base + position;
        // Tested after each digit, so result is within 32 bits before the next multiplication and
        // the 64-bit sum cannot overflow, however long the text is.
        if (result > std::numeric_limits<int32_t>::max()) {
            failConversion(error, QStringLiteral("\"%1\" in base %2 is beyond 32 bits").arg(digits).arg(base));
            return std::nullopt;
        }
    }
    return int32_t(result);
}

// Kind "R", database "AB" and URI "1295" give "RAB00000ZZ". Kind and database id go in as passed,
// so they must be one and two characters long for DecodeTRIMRecordBarcode to accept the result.
// Negative URIs and those beyond 32 bits are refused by FormatBaseNumber.
std::optional<QString> BuildTRIMUri(const QString& kind, const QString& databaseId, const QString& uri,
                                    QString* error)
{
    bool whole = false;
    const qlonglong value = uri.trimmed().toLongLong(&whole);
    if (!whole) {
        failConversion(error, QStringLiteral("The URI \"%1\" is not a whole number").arg(uri));
        return std::nullopt;
    }
    const std::optional<QString> digits = FormatBaseNumber(value, 36, error);
    if (!digits) return std::nullopt;
    return kind + databaseId + digits->rightJustified(kUriDigits, u'0');
}

// Checks length, database, kind and digits in that order and reports the first that fails. The
// length comes first because the later tests cut the text at fixed positions. "RAB00000ZZ" gives
// "1295"; an empty string always means failure, as a URI of zero comes back as "0".
QString DecodeTRIMRecordBarcode(const QString& kind, const QString& databaseId, const QString& barcode)
{
    QString failure;
    QString uri;
    if (barcode.size() != kBarcodeLength) {
        failure = QStringLiteral("Fatal Error, the barcode value is not 10 characters long");
    } else if (barcode.mid(1, 2) != databaseId) {
        failure = QStringLiteral("Fatal Error, the barcode DBID does not match with the upload DBID");
    } else if (barcode.left(1) != kind) {
        failure = QStringLiteral("Fatal Error, the barcode type ") + barcode.left(1) +
                  QStringLiteral(" does not match with upload barcode type");
    } else if (const std::optional<int32_t> value = ParseBaseNumber(barcode.mid(3), 36)) {
        uri = QString::number(*value);
    } else {
        failure = QStringLiteral(
            "Fatal Error Converting Barcode value into corresponding barcode type, DBID and URI values");
    }
    if (failure.isEmpty()) return uri;
    Debug_Code::LogMessage(failure, Debug_Code::Error);
    DropResult(Connector_Code::FailUpload(failure), "the row fails through the empty uri returned");
    return QString();
}

// Accepts three forms: "Smith -lu 42" and "42" are looked up by URI 42, "Smith" by name.
std::optional<TrimContext::Location> ExtractTRIMLocation(const QString& reference)
{
    TrimContext::Database* database = TRIMDatabase();
    if (!database) {
        Debug_Code::LogError(QStringLiteral("TRIM_Code"), QStringLiteral("ExtractTRIMLocation"),
                             QStringLiteral("There is no TRIM database connection"));
        return std::nullopt;
    }
    const QStringList parts = reference.split(QStringLiteral(" -lu "));
    QString name;
    QString uriText;
    if (parts.size() >= 2) {
        name = parts[0];
        uriText = parts[1];
    } else if (Common_Functions::IsUnsignedWholeNumber(reference)) {
        uriText = reference;
    } else {
        name = reference;
    }
    // Zero stands for "no usable URI" and sends the lookup to the name, so "Smith -lu x" is still
    // searched as "Smith".
    int32_t uri = 0;
    if (!Common_Functions::IsUnsignedWholeNumber(uriText) || !Common_Functions::WholeNumberValue(uriText, &uri))
        uri = 0;
    const std::optional<TrimContext::Location> location =
        uri != 0 ? database->locationByUri(uri) : database->locationByName(name);
    // A location that is simply not there returns nothing without a log entry; only an error told
    // by the database is logged.
    if (!location && !database->lastError().isEmpty())
        Debug_Code::LogError(QStringLiteral("TRIM_Code"), QStringLiteral("ExtractTRIMLocation"),
                             database->lastError());
    return location;
}

// Writes the form ExtractTRIMLocation splits, so the separator must stay the same in both, spaces
// included.
QString LocationReference(const TrimContext::Location& location)
{
    return location.name + QStringLiteral(" -lu ") + QString::number(location.uri);
}

} // namespace TRIM_Code
