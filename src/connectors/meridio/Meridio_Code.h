#pragma once
// The Meridio connector: the upload writer of the destination "Meridio44", the Upload Admin
// lists of its mapping rows, the keyword id lists its rows carry, and the browse of a ZDX
// field (categories, keywords, record containers) through the Velmora to Meridio module
// (platform/dms/meridio).

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class ZDX_Class;
class ZDX_Field_Class;

namespace Meridio_Code {

// Sends the current row to Meridio: the document is copied to the upload share, added with
// its title and values, filed in a folder or declared as a record, and its copy removed.
// Relative document paths are taken against the folder of indexFile; quiet leaves the
// progress window out, and the boxes of a failed log-on, add, filing or declaring (the log
// and the row's error say them; missing settings and module are still shown). True when the
// document is in Meridio, filed or declared: a row whose filing or declaring fails takes the
// document added for it out again and returns false.
[[nodiscard]] bool UploadMeridio(const QString& indexFile, bool quiet);

// The Upload Admin lists of this destination (the empty entry first).
QStringList GetMeridioFieldNames();
QStringList GetMeridioFieldTypes();

// The keyword ids of a KEYWORD IDS value: entries "name:$:id" joined by "|", or ids joined
// by "|" (blanks allowed; empty parts name nothing). None at the first part that is no 32-bit
// whole number, that part in *badPart.
std::optional<QList<int32_t>> KeywordIdList(const QString& value, QString* badPart = nullptr);

// The property kind of a mapping row's type: "numValue", "dateValue" or "textValue".
QString PropertyKind(const QString& fieldType);

// The connection of a browse: the ZDX's server, user and password, and whether a plain
// http server address may be used.
struct BrowseConnection
{
    QString server;
    QString user;
    QString password;
    bool allowPlainHttp = false;
};

// The category lookup and the container browse: the chosen id, below 0 when cancelled or
// failed; name is the current name going in and the chosen name coming out.
int32_t BrowseMeridioCategory(const BrowseConnection& connection, int32_t currentId, QString& name);
int32_t BrowseMeridioContainers(const BrowseConnection& connection, QString& name, int32_t currentId);
// The keyword picker: picked receives the entries ("name:$:id"); the result is their names
// (hasPartner) or ids. Failures are raised to the caller.
QStringList BrowseMeridioKeywords(const BrowseConnection& connection, bool hasPartner,
                                  const QStringList& preselected, QStringList& picked);

// The values of a field and its partner field.
struct FieldValues
{
    QString field;
    QString partner;
};
// The browse of a ZDX field by its MeridioBrowseType: the new values of the field and (when
// it has one) its partner field, nothing when the operator cancelled or nothing changes.
std::optional<FieldValues> BrowseMeridio(ZDX_Class& zdx, ZDX_Field_Class& field, const FieldValues& current);

} // namespace Meridio_Code
