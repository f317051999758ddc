#pragma once
// What the TRIM Context SDK stand-in (TrimContextSdk.cpp) and its store (TrimContextStore.cpp)
// share: the open store, its tables, the names of stored files, reading and writing one
// record whole, and the switches tests use to make calls fail. Not for other code.
//
// Stored files lie under "documents/<database id>/<record uri>/": a document revision in
// "d<slot>/<name>", a rendition in "r<slot>/<name>", where slot counts up per record and
// name is the file's base name with every character but letters, digits, ".", "_", "-"
// and blanks made "_". Paths are kept in the tables relative to the store folder and are
// used only when they resolve inside it.

#include "platform/db/DbConnection.h"
#include "platform/dms/trim_context/TrimContextSdk.h"
#include "platform/dms/trim_context/TrimContextStore.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace TrimContext::Detail {

inline constexpr char kDatabaseFile[] = "trim.db";
inline constexpr char kDocumentsFolder[] = "documents";

// The open store.
struct Session
{
    QString folder;
    Db::Connection db;
};

// Opens the store in folder; create makes the folder and its tables when missing.
[[nodiscard]] bool openSession(Session& session, const QString& folder, bool create, QString* error);

// A database id or other name that becomes part of a path: letters, digits, "_", "-".
[[nodiscard]] bool isPlainName(const QString& name);
// A remote file name made safe for the store and for fetched copies: its base name only,
// characters outside letters, digits, ".", "_", "-" and blank made "_", no leading dot;
// "document" when nothing is left.
QString safeFileName(const QString& name);
// The absolute path of a stored relative path; "" when it would lie outside the store.
QString storedFilePath(const Session& session, const QString& relative);

// The names of the location roles as the store keeps them.
QString roleName(LocationRole role);

// One record's rows, read whole; false when the database has no record of that uri.
[[nodiscard]] bool loadRecord(Session& session, const QString& db, int32_t uri, StoredRecord* out);
// Several records of db read whole in a few statements (a page of search results), by uri;
// uris the database has no record of are left out. At most kPageSize uris at once.
inline constexpr int kPageSize = 500;
QHash<int32_t, StoredRecord> loadRecords(Session& session, const QString& db, const QList<int32_t>& uris);
// The uri of the record with that number in db (ignoring case), 0 when none; error, when
// given, says why the records could not be read ("" when they were).
int32_t recordUriByNumber(Session& session, const QString& db, const QString& number, QString* error = nullptr);
// The next free record number of db ("2026/00001" style: the year, "/", a sequence of at
// least 5 digits); counts the database's sequence on.
QString nextRecordNumber(Session& session, const QString& db);

// What a save adds besides the record's attributes.
struct PendingDocument
{
    QString source;        // the file to store; "" = no change of the document
    bool newRevision = true; // false: replaces the current revision (a first one is added)
};
struct PendingRendition
{
    int64_t id = 0;        // its row; 0 or below for a rendition added since the record was read
    int32_t type = 0;
    QString description;
    QString notes;
    QString source;        // a new rendition's file
    QString storedFile;    // a saved rendition's stored file (relative)
};

// Writes a record in one transaction: its row (inserted when uri is 0: uri and number are
// filled in), its attribute rows, the pending document and the renditions (the list as it
// is now: saved ones missing from it are removed). Files are copied into the store before
// the commit and removed again when it fails; files replaced or removed go after it. The
// record's revisions are re-read. False with the reason in *error; nothing changed then.
[[nodiscard]] bool saveRecord(Session& session, const QString& db, StoredRecord& record,
                              const PendingDocument& document, const QList<PendingRendition>& renditions,
                              QString* error);

// The renditions of a record as rows.
QList<PendingRendition> renditionRows(Session& session, int32_t uri);

// Removes a record with its rows and stored files; false when it is still there.
[[nodiscard]] bool removeRecordRows(Session& session, const QString& db, int32_t uri, QString* error);

// The failing-call switch: true when this call of that name is to fail (counting the
// "Name:n" form down).
[[nodiscard]] bool callFails(const char* call);
// Counts connection drops: a connection made before the count changed is lost.
uint64_t connectionGeneration();

// The SDK's text of a call the server refused.
QString refusedText(const char* call);

} // namespace TrimContext::Detail
