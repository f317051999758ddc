/*
 * Keeps the objects, settings and document files of a store behind a Session, which holds the open
 * database and the store's folder. openSession comes first, since the other store functions use
 * both. New objects get their id from a numbered sequence and their row in one transaction, and a
 * document's file is copied before its row is committed and removed after its row is gone. Apart
 * from any session, the process shares a failing-call switch, call counts and a connection
 * generation, which ObjectiveStore sets and callFails and connectionGeneration report.
 */
#include "platform/dms/objective/ObjectiveSession.h"

#include "platform/dms/StandInStore.h"
#include "platform/registry/Registry.h"
#include "platform/system/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace Objective::Detail {

namespace {

// The statements can be run again on a store that is already filled: tables and indexes are made
// only if absent, and the first rows are inserted with OR IGNORE, so changed settings survive. The
// order matters, as a table must exist before its rows. The dotdA sequence starts at 13 because
// dotdA12 is taken, so the next type becomes dotdA13.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "INSERT OR IGNORE INTO settings (key, value) VALUES ('server', 'Objective'), ('port', '8008'), "
    "('library_version', '7.0.5')",
    // Ids are made from a prefix and the next number of its sequence.
    "CREATE TABLE IF NOT EXISTS sequences (prefix TEXT PRIMARY KEY, next INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS objects (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
    "kind TEXT NOT NULL, name TEXT NOT NULL, parent_id TEXT NOT NULL DEFAULT '', type_id TEXT NOT NULL "
    "DEFAULT '', owner_id TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT '', comment TEXT NOT NULL "
    "DEFAULT '', corporate_value TEXT NOT NULL DEFAULT '', classification TEXT NOT NULL DEFAULT '', "
    "description TEXT NOT NULL DEFAULT '', file_number TEXT NOT NULL DEFAULT '', catalogue_id TEXT NOT NULL "
    "DEFAULT '', stored_file TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX IF NOT EXISTS objects_parent ON objects (parent_id)",
    "CREATE INDEX IF NOT EXISTS objects_kind ON objects (kind)",
    "INSERT OR IGNORE INTO objects (id, kind, name) VALUES ('fA0', 'folder', 'Global Folder')",
    "CREATE TABLE IF NOT EXISTS object_types (id TEXT PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE, "
    "catalogue_id TEXT NOT NULL DEFAULT '')",
    "INSERT OR IGNORE INTO object_types (id, name) VALUES ('dotdA1', 'Document'), ('dotdA12', 'Folder')",
    "INSERT OR IGNORE INTO sequences (prefix, next) VALUES ('dotdA', 13)",
    "CREATE TABLE IF NOT EXISTS accounts (login TEXT PRIMARY KEY COLLATE NOCASE, password_hash TEXT NOT NULL, "
    "user_id TEXT NOT NULL, folder_id TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS memberships (group_id TEXT NOT NULL, user_id TEXT NOT NULL, "
    "PRIMARY KEY (group_id, user_id))",
    "CREATE TABLE IF NOT EXISTS fields (id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE)",
    "CREATE TABLE IF NOT EXISTS catalogue_fields (catalogue_id TEXT NOT NULL, field_id TEXT NOT NULL, "
    "position INTEGER NOT NULL, PRIMARY KEY (catalogue_id, field_id))",
    "CREATE TABLE IF NOT EXISTS catalogue_values (document_id TEXT NOT NULL, catalogue_id TEXT NOT NULL, "
    "field_id TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (document_id, catalogue_id, field_id))",
    "CREATE TABLE IF NOT EXISTS workflow_types (workflow_id TEXT NOT NULL, type_id TEXT NOT NULL, "
    "PRIMARY KEY (workflow_id, type_id))",
    "CREATE TABLE IF NOT EXISTS slips (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
    "workflow_id TEXT NOT NULL, document_id TEXT NOT NULL, title TEXT NOT NULL, owner_id TEXT NOT NULL, "
    "comment TEXT NOT NULL)",
};

// Ties a kind to the name written in objects.kind and to the prefix that also names its sequence.
// Changing a name here makes existing rows of that kind unreadable, because kindNamed no longer
// finds them.
struct KindText
{
    ObjectKind kind;
    const char* name;
    const char* prefix; // of its ids
};
const KindText kKinds[] = {
    {ObjectKind::Folder, "folder", "fA"},       {ObjectKind::File, "file", "qA"},
    {ObjectKind::Document, "document", "A"},    {ObjectKind::User, "user", "uA"},
    {ObjectKind::Group, "group", "gA"},         {ObjectKind::Workflow, "workflow", "wA"},
    {ObjectKind::Catalogue, "catalogue", "cA"},
};

const KindText& kindText(ObjectKind kind)
{
    for (const KindText& k : kKinds)
        if (k.kind == kind) return k;
    // Reached only by a kind that has no entry in kKinds, which would then be stored as a folder;
    // a new kind therefore needs its entry in the table.
    return kKinds[0];
}

// A static inside a function is built at its first use, so the switch is ready whenever it is
// first asked for. The state below is held the same way and lasts as long as the process.
StandInStore::FailingCall& failingSwitch()
{
    static StandInStore::FailingCall failing;
    return failing;
}
// The text exactly as setFailingCall got it, kept beside the switch so that failingCall can give
// it back unchanged.
QString& failingText()
{
    static QString text;
    return text;
}
QHash<QString, int>& callCounts()
{
    static QHash<QString, int> counts;
    return counts;
}
uint64_t& generation()
{
    static uint64_t g = 1;
    return g;
}

// The text columns are NOT NULL and a null QString can be bound as SQL NULL, which would make the
// insert fail; an empty text is accepted.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The extension a stored copy keeps: the source's when plain, "dat" otherwise.
QString storedExtension(const QString& source)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // Only the part after the last dot counts: "Plan.PDF" gives "pdf", "a.tar.gz" gives "gz", and
    // a name without a dot gives "dat". A suffix of more than 8 characters also becomes "dat".
    const QString suffix = QFileInfo(source).suffix();
    return plain.match(suffix).hasMatch() ? suffix.toLower() : QStringLiteral("dat");
}

} // namespace

bool openSession(Session& session, const QString& folder, bool create, QString* error)
{
    // Made absolute because storedFilePath builds on it and compares against it as a prefix. It is
    // set even when opening the database then fails.
    session.folder = QDir(folder).absolutePath();
    return StandInStore::Open(session.db, folder, QLatin1String(kDatabaseFile), create, kSchema,
                              QStringLiteral("The Objective store"), error);
}

QString configuredFolder()
{
    return Registry::read(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue))
        .text.trimmed();
}

QString kindName(ObjectKind kind)
{
    return QLatin1String(kindText(kind).name);
}

bool kindNamed(const QString& name, ObjectKind* kind)
{
    for (const KindText& k : kKinds)
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    return false;
}

// A missing key and a failed query both give a null text, so the caller cannot tell them apart.
QString setting(Session& session, const char* key)
{
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {QLatin1String(key)});
    return r.isNull() || r.rowCount() == 0 ? QString() : r.row(0).at(0).toString();
}

bool setSetting(Session& session, const char* key, const QString& value, QString* error)
{
    if (session.db.execute(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"),
                           {QLatin1String(key), notNull(value)}))
        return true;
    if (error) *error = session.db.lastError();
    return false;
}

// Fills *out only on success. An empty id, a failed query, an id without a row and a kind name not
// in kKinds all answer false, without a reason. The column numbers below follow the order of the
// SELECT list, so the two must change together.
bool loadObject(Session& session, const QString& id, StoredObject* out)
{
    if (id.isEmpty()) return false;
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT id, kind, name, parent_id, type_id, owner_id, status, comment, corporate_value, "
                       "classification, description, file_number, catalogue_id, stored_file FROM objects "
                       "WHERE id = ?"),
        {id});
    if (r.isNull() || r.rowCount() == 0) return false;
    const QVariantList& row = r.row(0);
    StoredObject o;
    o.id = row.at(0).toString();
    if (!kindNamed(row.at(1).toString(), &o.kind)) return false;
    o.name = row.at(2).toString();
    o.parentId = row.at(3).toString();
    o.objectTypeId = row.at(4).toString();
    o.ownerId = row.at(5).toString();
    o.status = row.at(6).toString();
    o.comment = row.at(7).toString();
    o.corporateValue = row.at(8).toString();
    o.classification = row.at(9).toString();
    o.description = row.at(10).toString();
    o.fileNumber = row.at(11).toString();
    o.catalogueId = row.at(12).toString();
    // The row holds a path relative to the store, and the caller gets the full one. Objects
    // without a file have an empty column, which comes out as a null text.
    o.storedFile = storedFilePath(session, row.at(13).toString());
    if (o.kind == ObjectKind::Document) {
        // The join turns field ids into field names, and the ordering by catalogue and name gives
        // the same list at each load, whatever order the values were set in.
        const Db::Recordset values = session.db.query(
            QStringLiteral("SELECT v.catalogue_id, f.name, v.value FROM catalogue_values v JOIN fields f ON f.id = "
                           "v.field_id WHERE v.document_id = ? ORDER BY v.catalogue_id, f.name"),
            {id});
        for (int i = 0; !values.isNull() && i < values.rowCount(); ++i)
            o.catalogueValues.append({values.row(i).at(0).toString(), values.row(i).at(1).toString(),
                                      values.row(i).at(2).toString()});
    }
    *out = o;
    return true;
}

// Reads just the one column, for callers that need neither the other fields nor the catalogue
// values that loadObject gathers.
bool kindOf(Session& session, const QString& id, ObjectKind* kind)
{
    if (id.isEmpty()) return false;
    const Db::Recordset r = session.db.query(QStringLiteral("SELECT kind FROM objects WHERE id = ?"), {id});
    return !r.isNull() && r.rowCount() > 0 && kindNamed(r.row(0).at(0).toString(), kind);
}

// Ordering by seq lists children as they were added, so a list read again keeps its order and new
// children come last. A parent that does not exist has an empty list.
QStringList childIds(Session& session, const QString& parentId)
{
    QStringList ids;
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT id FROM objects WHERE parent_id = ? ORDER BY seq"), {parentId});
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        ids << r.row(i).at(0).toString();
    return ids;
}

// Reads the number and writes back the next one in two statements, so the callers in this file
// hold a transaction around it; otherwise two writers could be given the same id. A null text
// means failure, with the reason in *error.
QString nextSequenceId(Session& session, const QString& prefix, int digits, QString* error)
{
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT next FROM sequences WHERE prefix = ?"), {prefix});
    if (r.isNull()) {
        if (error) *error = session.db.lastError();
        return QString();
    }
    // A prefix without a row starts at 1: "A" with 7 digits returns "A0000001" and stores 2. With
    // 0 digits there is no padding, and a number longer than its digits is not cut.
    const qlonglong n = r.rowCount() == 0 ? 1 : r.row(0).at(0).toLongLong();
    if (!session.db.execute(QStringLiteral("INSERT OR REPLACE INTO sequences (prefix, next) VALUES (?, ?)"),
                            {prefix, n + 1})) {
        if (error) *error = session.db.lastError();
        return QString();
    }
    return prefix + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
}

namespace {

// The next id of a kind's sequence; documents have seven digits ("A0000007").
QString nextId(Session& session, ObjectKind kind, QString* error)
{
    return nextSequenceId(session, QLatin1String(kindText(kind).prefix), kind == ObjectKind::Document ? 7 : 0, error);
}

// The relative path is a parameter of its own because StoredObject::storedFile holds the full path
// once loaded. Storing the relative one lets the store's folder be moved.
[[nodiscard]] bool insertRow(Session& session, const StoredObject& o, const QString& storedRelative,
                             QString* error)
{
    if (session.db.execute(
            QStringLiteral("INSERT INTO objects (id, kind, name, parent_id, type_id, owner_id, status, comment, "
                           "corporate_value, classification, description, file_number, catalogue_id, stored_file) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {o.id, kindName(o.kind), notNull(o.name), notNull(o.parentId), notNull(o.objectTypeId),
             notNull(o.ownerId), notNull(o.status), notNull(o.comment), notNull(o.corporateValue),
             notNull(o.classification), notNull(o.description), notNull(o.fileNumber), notNull(o.catalogueId),
             notNull(storedRelative)}))
        return true;
    if (error) *error = session.db.lastError();
    return false;
}

} // namespace

QString insertObject(Session& session, StoredObject object, QString* error)
{
    const QStringList ids = insertObjects(session, {object}, error);
    // On failure the list is empty, and value(0) then gives a null text where at(0) would be out
    // of range.
    return ids.value(0);
}

// Inserts all the objects or none: a failure returns before the commit and gives an empty list.
// The ids come back in the order of the objects. The list is taken by value, so the ids are set on
// copies and not on the caller's objects.
QStringList insertObjects(Session& session, QList<StoredObject> objects, QString* error)
{
    Db::Transaction transaction(session.db);
    if (!transaction.isActive()) {
        if (error) *error = session.db.lastError();
        return {};
    }
    QStringList ids;
    for (StoredObject& object : objects) {
        object.id = nextId(session, object.kind, error);
        if (object.id.isEmpty() || !insertRow(session, object, QString(), error)) return {};
        ids << object.id;
    }
    if (!transaction.commit()) {
        if (error) *error = session.db.lastError();
        return {};
    }
    return ids;
}

QString insertDocument(Session& session, StoredObject document, const QString& source, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return QString();
    };
    // Checked before the transaction starts, so a missing source uses up no number and touches
    // nothing in the store.
    if (!QFileInfo(source).isFile()) return fail(QStringLiteral("Cannot read the file ") + source);
    Db::Transaction transaction(session.db);
    if (!transaction.isActive()) return fail(session.db.lastError());
    // Set here whatever the caller passed, since the kind decides which catalogue values and files
    // later belong to the object.
    document.kind = ObjectKind::Document;
    document.id = nextId(session, ObjectKind::Document, error);
    if (document.id.isEmpty()) return QString();
    // The stored name comes from the new id and not from the source, so two sources of the same
    // name do not collide: "Plan.PDF" stored as A0000007 becomes "A0000007.pdf".
    const QString relative =
        QLatin1String(kDocumentsFolder) + u'/' + document.id + u'.' + storedExtension(source);
    const QString target = storedFilePath(session, relative);
    // The file is copied while the row is still uncommitted, so a committed document row does not
    // appear before its file is in place.
    if (target.isEmpty() || !QDir().mkpath(QFileInfo(target).absolutePath()) ||
        FileOps::copyOver(source, target) != 0)
        return fail(QStringLiteral("Cannot store the file ") + source);
    if (!insertRow(session, document, relative, error) || !transaction.commit()) {
        // insertRow reports its own reason, but a failed commit leaves *error as it was, so the
        // database's message is filled in only where no text stands yet.
        if (error && error->isEmpty()) *error = session.db.lastError();
        // No committed row refers to the copy now, so it is taken away again.
        QFile::remove(target);
        return QString();
    }
    return document.id;
}

// Deletes only documents, folders and files that have no children; the root folder, users, groups,
// workflows and catalogues are refused. A tree must therefore be removed from its leaves upwards.
bool removeObject(Session& session, const QString& id, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    StoredObject o;
    if (!loadObject(session, id, &o)) return fail(QStringLiteral("The object ") + id + QStringLiteral(" does not exist"));
    if (id == QLatin1String(kRootFolderId)) return fail(QStringLiteral("The global folder cannot be deleted"));
    if (o.kind != ObjectKind::Document && o.kind != ObjectKind::Folder && o.kind != ObjectKind::File)
        return fail(QStringLiteral("The object ") + id + QStringLiteral(" cannot be deleted"));
    if (!childIds(session, id).isEmpty())
        return fail(QStringLiteral("The object ") + id + QStringLiteral(" is not empty"));
    Db::Transaction transaction(session.db);
    if (!transaction.isActive()) return fail(session.db.lastError());
    // Catalogue values and slips refer to the document by id, so they go in the same transaction
    // as the object's row. For a folder or file the first two statements simply find nothing to
    // delete.
    for (const char* sql : {"DELETE FROM catalogue_values WHERE document_id = ?", "DELETE FROM slips WHERE document_id = ?",
                            "DELETE FROM objects WHERE id = ?"})
        if (!session.db.execute(QString::fromLatin1(sql), {id})) return fail(session.db.lastError());
    if (!transaction.commit()) return fail(session.db.lastError());
    // Done only after the commit: if the transaction fails, the row remains and its file must
    // still be there.
    if (!o.storedFile.isEmpty()) QFile::remove(o.storedFile);
    return true;
}

// Resolves a path from the database inside the store's folder and gives a null text for one that
// is empty, absolute or leads out of it.
QString storedFilePath(const Session& session, const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative)) return QString();
    const QString root = QDir::cleanPath(session.folder);
    const QString path = QDir::cleanPath(root + u'/' + relative);
    // With the root /store, "../store2/x" is cleaned to /store2/x. The slash added to the root is
    // what rejects it, since /store alone would be a prefix of /store2.
    return path.startsWith(root + u'/') ? path : QString();
}

// Counts the call before asking the switch, so refused calls are counted too. Each use adds one,
// so a routine should ask once per call.
bool callFails(const char* routine)
{
    ++callCounts()[QLatin1String(routine)];
    return failingSwitch().fails(routine);
}

// A connection that remembers the number it was opened under can tell, by comparing, that
// dropConnections has run since.
uint64_t connectionGeneration()
{
    return generation();
}

QString refusedText(const char* routine)
{
    return QStringLiteral("The Objective server refused the call ") + QLatin1String(routine);
}

} // namespace Objective::Detail

// The switches of the store (ObjectiveStore.h) live beside the state they set.
namespace Objective {

void ObjectiveStore::setFailingCall(const QString& call)
{
    Detail::failingSwitch().setFromText(call);
    Detail::failingText() = call;
}

QString ObjectiveStore::failingCall()
{
    // The switch decides whether a call is set at all; the text returned is the one passed in, not
    // the name the switch took from it.
    return Detail::failingSwitch().name().isEmpty() ? QString() : Detail::failingText();
}

int ObjectiveStore::callCount(const QString& routine)
{
    // A routine that was not called gives 0, and value() adds no entry for it. The name must match
    // the one given to callFails, including letter case.
    return Detail::callCounts().value(routine);
}

void ObjectiveStore::resetCallCounts()
{
    // Clears the counts only; a failing call that was set stays in force.
    Detail::callCounts().clear();
}

void ObjectiveStore::dropConnections()
{
    // Closes nothing itself: it only moves the number on, so a connection counts as dropped once
    // its holder compares generations.
    ++Detail::generation();
}

} // namespace Objective
