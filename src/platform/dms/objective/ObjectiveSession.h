#pragma once
// What the Objective library stand-in (ObjectiveLibrary.cpp) and its store
// (ObjectiveStore.cpp) share: the open store, its tables, ids, objects read whole, adding and
// removing objects, and the switches tests use. Not for other code.
//
// A stored document file lies in "documents/" named by the document's id and the source's
// extension when that is a plain one ("A0000007.pdf"), so no remote or outside name becomes
// part of a path. Paths are kept in the tables relative to the store folder and are used
// only when they resolve inside it.

#include "platform/db/DbConnection.h"
#include "platform/dms/objective/ObjectiveStore.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Objective::Detail {

inline constexpr char kDatabaseFile[] = "objective.db";
inline constexpr char kDocumentsFolder[] = "documents";

// The open store.
struct Session
{
    QString folder;
    Db::Connection db;
};

// Opens the store in folder; create makes the folder and its tables when missing.
[[nodiscard]] bool openSession(Session& session, const QString& folder, bool create, QString* error);
// The store folder the registry names; "" when none is configured.
QString configuredFolder();

QString kindName(ObjectKind kind);
[[nodiscard]] bool kindNamed(const QString& name, ObjectKind* kind);

// A setting of the store ("server", "port", "library_version").
QString setting(Session& session, const char* key);
[[nodiscard]] bool setSetting(Session& session, const char* key, const QString& value, QString* error);

// One object read whole, with its catalogue values; false when there is none of that id.
[[nodiscard]] bool loadObject(Session& session, const QString& id, StoredObject* out);
// The kind of an object; false when there is none of that id.
[[nodiscard]] bool kindOf(Session& session, const QString& id, ObjectKind* kind);
// The ids of the objects whose parent is parentId, in the order they were added.
QStringList childIds(Session& session, const QString& parentId);

// The next id of a sequence: the prefix and its next number, at least digits long. Ids are
// never given twice, even after their object was removed.
QString nextSequenceId(Session& session, const QString& prefix, int digits, QString* error);

// A new object of a kind (id, name, parent and the other attributes of `object`); its id is
// made here and returned, "" on failure (*error).
QString insertObject(Session& session, StoredObject object, QString* error);
// Objects added together in one transaction: their new ids in order, none on failure (*error).
QStringList insertObjects(Session& session, QList<StoredObject> objects, QString* error);
// Adds a document with a copy of source: the copy is made before the row and removed again
// when the row cannot be written. The new id, "" on failure (*error).
QString insertDocument(Session& session, StoredObject document, const QString& source, QString* error);
// Removes a document with its catalogue values, slips and stored file, or an empty folder or
// file; false (*error) for anything else.
[[nodiscard]] bool removeObject(Session& session, const QString& id, QString* error);

// The absolute path of a stored relative path; "" when it would lie outside the store.
QString storedFilePath(const Session& session, const QString& relative);

// The failing-call switch: true when this call of that routine is to fail. Counts the call.
[[nodiscard]] bool callFails(const char* routine);
// Counts connection drops: a connection made before the count changed is lost.
uint64_t connectionGeneration();
// The library's message for a call the server refused.
QString refusedText(const char* routine);

} // namespace Objective::Detail
