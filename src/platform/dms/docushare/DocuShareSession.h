#pragma once
// What the DocuShare client stand-in (DocuShareClient.cpp) and its store (DocuShareStore.cpp)
// share: the open store with its tables, servers by address, reading one item whole, storing
// a document version, and the switch tests use to make calls fail. Not for other code.
//
// Stored versions lie under "versions/<server id>/<handle>/v<number>.<ending>", where the
// ending is the source file's when it is a plain one (letters and digits, at most 8) and
// "dat" otherwise: no part of a stored path comes from a remote or operator text. Paths are
// kept in the tables relative to the store folder and used only when they resolve inside it.

#include "platform/db/DbConnection.h"
#include "platform/dms/StandInStore.h"
#include "platform/dms/docushare/DocuShareStore.h"

#include <QString>

#include <cstdint>

namespace DocuShare::Detail {

inline constexpr char kDatabaseFile[] = "docushare.db";
inline constexpr char kVersionsFolder[] = "versions";

// The open store.
struct Session
{
    QString folder;
    Db::Connection db;
};

// Opens the store in folder; create makes the folder and its tables when missing.
[[nodiscard]] bool openSession(Session& session, const QString& folder, bool create, QString* error);
// The store folder the registry names; "" when the client is not set up here.
QString configuredFolder();

// An address as the store keeps it: trimmed, with a trailing "/".
QString normalAddress(const QString& address);
// The id of the server of that address (ignoring case and a missing trailing "/"), 0 when
// the store has none; *stored gets the address as the store keeps it.
qlonglong serverId(Session& session, const QString& address, QString* stored = nullptr);
// The name of a type number on a server; "" when the server has no such type.
QString typeName(Session& session, qlonglong server, int32_t typeNum);
// The number of a type name (ignoring case), 0 when none.
int32_t typeNumber(Session& session, qlonglong server, const QString& name);
// Takes the next free handle of a server (inside the caller's transaction); 0 on failure.
int32_t takeHandle(Session& session, qlonglong server);

// One item read whole (a collection or a document with its properties and versions); false
// when the server has no item of that handle.
[[nodiscard]] bool loadItem(Session& session, qlonglong server, int32_t handle, StoredItem* out);
// The handles of a collection's children (parent 0: the root collections), collections
// first, each group in the order they were made.
// *read (when given) is false when the children could not be read.
QList<int32_t> childHandles(Session& session, qlonglong server, int32_t parent, bool* read = nullptr);
// Whether the server has a collection of that handle.
[[nodiscard]] bool isCollection(Session& session, qlonglong server, int32_t handle);

// The mime type of a file: from its first bytes for TIFF and PDF, else from its ending.
QString mimeTypeOf(const QString& path);

// What a document's row holds besides its handle and versions.
struct DocumentFields
{
    int32_t parent = 0;
    int32_t typeNum = kTypeDocument;
    QString title, author, comment, description, keywords, summary;
    QString owner; // the user who stores it
};

// Inside the caller's transaction: copies source into the store as the next version of the
// document (its mime type follows the file) and records it with its comment and the user who
// added it. *copied gets the
// stored copy, which the caller removes when the transaction does not commit.
[[nodiscard]] bool addVersion(Session& session, qlonglong server, int32_t handle, const QString& source,
                              const QString& comment, const QString& owner, QString* copied, QString* error);
// Inserts a new document's row under a fresh handle (inside the caller's transaction);
// 0 with the reason in *error.
int32_t insertDocument(Session& session, qlonglong server, const DocumentFields& fields, QString* error);
// Inside the caller's transaction: sets one custom property of an item (replacing its value).
[[nodiscard]] bool writeProperty(Session& session, qlonglong server, int32_t handle,
                                 const StoredProperty& property);
// The absolute path of a stored relative path; "" when it would lie outside the store.
QString storedFilePath(const Session& session, const QString& relative);

// Whether a value suits a CustomProp type code (the value then is stored as it converts).
[[nodiscard]] bool valueSuits(int32_t code, const QVariant& value, QVariant* converted);

// The failing-call switch.
StandInStore::FailingCall& failingCall();
[[nodiscard]] bool callFails(const char* call);
// The text of a call the server refused.
QString refusedText(const char* call);

} // namespace DocuShare::Detail
