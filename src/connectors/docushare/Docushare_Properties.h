#pragma once
// How the upload writer turns mapping rows 2 to 11 into properties of the DocuShare item it
// is about to send: six fixed names set the item's own properties, any other name a custom
// property whose type decides the code and the converted value. A value that does not
// convert, or that the server refuses, fails the row, naming the field.

#include "connectors/common/Connector_Code.h"
#include "platform/dms/docushare/DocuShareClient.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace Docushare_Code {

// The code CustomProp takes for a type of the grid's list (compared with case); 0 for any
// other text, which sets nothing.
int32_t PropertyCode(const QString& type);

// The value of a custom property of that type, as CustomProp takes it. False, with the
// reason in *error, when the value does not convert (a Boolean that is no True, False or
// number, a number that is none, an Integer outside 32 bits, a date that is none).
// A Date row whose length is neither 10 nor 8 converts to nothing: true with an invalid
// *converted. Menu values always convert; *menuInvalid tells that "-1" stands in for one
// whose number could not be read. With dateMask (the date mask of the field that wrote the
// value) a date is read by that mask (Common_Functions::ReadDateByMask) instead of by its places.
[[nodiscard]] bool ConvertPropertyValue(const QString& type, const QString& length, const QString& value,
                                        QVariant* converted, QString* error, bool* menuInvalid = nullptr,
                                        const QString& dateMask = QString());

// Dates typed as the profile dialog takes them, for a "Date" row of any length: read day
// first (Common_Functions::ReadDate): a
// two-digit year by the window (00 to 29 in this century, 30 to 99 in the last), a four-digit
// one kept whatever the length. Null when the value is no date.
QDate PropertyDate(const QString& value, const QString& length);

// A Menu value "n.Option": n as a decimal text ("02" gives "2"), "-1" when n is no whole
// number from -32768 to 32767 (*valid false). A value with no "." after its first character
// is read as n by itself.
QString MenuNumber(const QString& value, bool* valid);

// A property the server refused fails the row, naming it ("Title", a field's name); the value
// stays in the row for a rerun. Returns false.
[[nodiscard]] bool FailRefusedProperty(const DocuShare::Item& item, const QString& property);

enum class PropertyMode { NewVersion, NewDocument };

// Sets the properties of rows 2 to 11 on the item. False when the row fails (a blank
// mandatory value, a value that does not convert, a property the server refuses); the reason
// is then in UploadErrorText. In new-document mode the properties set are saved once, after
// the last row, and a refused save fails the row too: nothing has been stored then.
[[nodiscard]] bool ApplyProperties(DocuShare::Item& item, const QList<Connector_Code::UploadMappingRow>& rows,
                                   PropertyMode mode);

} // namespace Docushare_Code
