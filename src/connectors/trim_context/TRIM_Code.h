#pragma once
// The TRIM Context connector's shared part: the one database connection of the process,
// the text forms that refer to records and locations (record numbers, URIs, "text - URI",
// the 10-character record barcode, "name -lu URI"), title templates, index dates, the two
// Upload Admin lists, the browse look-ups of ZDX fields, and the OCR text that the profile
// dialogs (TRIM Context and TRIM 4.3) carry into records.

#include "platform/dms/trim_context/TrimContextSdk.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace TRIM_Code {

// ---- The connection ------------------------------------------------------------------

// The connected database (TRIMDatabase); null when there is none.
TrimContext::Database* TRIMDatabase();
// True when TRIMDatabase is then connected to the database of that id. A call for the id
// already connected (ignoring case) answers at once unless forceReconnect; not found and
// not connected show their error boxes.
[[nodiscard]] bool ConnectToTRIMDatabase(const QString& databaseId, bool forceReconnect);
// Why the last ConnectToTRIMDatabase failed, with what the SDK said (a list of databases it
// could not read, a connect it refused); empty when it worked or the id is not in the list.
QString ConnectionRefusal();
// What a caller tells when ConnectToTRIMDatabase failed: the refusal when there is one, else
// "Could not connect to TRIM Context, try starting TRIM Context first".
QString NotConnectedText();
// Disconnects and drops TRIMDatabase; ConnectedTRIMDatabase stays. True unless a step failed.
[[nodiscard]] bool DisconnectFromTRIM();
[[nodiscard]] bool TRIMIsConnected();
QString ConnectedTRIMDatabaseId();
// Runs call against the connection; when it fails because the connection was lost, connects
// again once (forced) and runs it a second time. True when call returned true.
[[nodiscard]] bool WithReconnect(const QString& databaseId, const std::function<bool()>& call);

// ---- References ----------------------------------------------------------------------

// Base conversion with the digits "0-9A-Z": nullopt (reason in *error) for a base outside
// 2..36, a negative value, a digit outside the base or an overflow of 32 bits.
std::optional<QString> FormatBaseNumber(int64_t value, int32_t base, QString* error = nullptr);
std::optional<int32_t> ParseBaseNumber(const QString& digits, int32_t base, QString* error = nullptr);
// kind + database id + the URI in base 36 padded to 7 ("R", "45", "100" -> "R45000002S");
// nullopt when the URI text is not a whole number.
std::optional<QString> BuildTRIMUri(const QString& kind, const QString& databaseId, const QString& uri,
                                    QString* error = nullptr);
// The URI of a record barcode as decimal text, "" after a failure (logged, put into
// UploadErrorText, shown in an error box while the Upload Admin window is hidden).
QString DecodeTRIMRecordBarcode(const QString& kind, const QString& databaseId, const QString& barcode);
// The location a reference names ("name -lu URI", a URI, or a name); none when the
// database has none.
std::optional<TrimContext::Location> ExtractTRIMLocation(const QString& reference);
// The location reference of a location: name + " -lu " + URI.
QString LocationReference(const TrimContext::Location& location);

// ---- Titles, dates, lists ------------------------------------------------------------

QString BuildTRIMTitle(const QString& templateText, const QDateTime& when, const QString& container,
                       const QString& recordTypeName);
// A date of an index value read by the date mask of the field that wrote it
// (Common_Functions::ReadDateByMask); with no mask day first (dd/mm/yyyy, dd-mm-yyyy or
// ddmmyyyy). An invalid QDate (the zero date) when it does not read as one.
QDate Format_TRIM_Date(const QString& text, const QString& mask = QString());
QStringList GetTRIMFieldTypes();
QStringList GetTRIMFieldNames();

// ---- Browse look-ups of ZDX fields -----------------------------------------------------

// Shows the look-up of the current ZDX's field fieldIndex (its TRIMBrowseButtonType) over
// owner. The text to write into the field, or nullopt when the field keeps its value.
std::optional<QString> BrowseTRIM(int32_t fieldIndex, QWidget* owner);

// The record action chosen in the Insert Action window (ChosenTRIMAction): the window layer
// installs the window (SetInsertActionWindow); it returns the action text, "" when cancelled.
using InsertActionWindow = std::function<QString(QWidget* owner)>;
void SetInsertActionWindow(InsertActionWindow window);

// ---- OCR text of a profiled document ---------------------------------------------------

// The OCR text file beside a document: "_OCR" added to the base name, extension "TXT".
QString OcrTextFileOf(const QString& documentPath);
// The OCR text: the file's lines joined by one blank (removeCrLf) or CR LF, double quotes
// made apostrophes; "" when the file is missing or unreadable.
QString ReadOcrText(const QString& documentPath, bool removeCrLf);

} // namespace TRIM_Code
