/*
 * Builds and reads the local store that stands in for a WorkSite server: rows in a SQLite file,
 * checked-in files in a folder tree beside it. The adding methods open a connection for the one
 * call, creating the store if need be, and report failure through their result and the optional
 * error text. documents() instead asks for an existing store and keeps its error in the object.
 * The Internal functions fix the schema and the file paths in one place, and hold a failure switch
 * that belongs to the process, not to a store object.
 */
#include "platform/dms/worksite/WorkSiteStore.h"

#include "platform/db/DbConnection.h"
#include "platform/dms/StandInStore.h"
#include "platform/dms/worksite/WorkSiteStoreFiles.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QDirIterator>

namespace WorkSite {

namespace Internal {

namespace {

// IF NOT EXISTS lets the list run again over a filled store, but a column changed here does not
// reach a table that already exists. NOCASE keys treat "Main" and "MAIN" as one entry. No foreign
// keys tie the tables together, so a row may name a server or database that has none.
// AUTOINCREMENT keeps the number of a deleted document from being given out again.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS servers (name TEXT PRIMARY KEY COLLATE NOCASE)",
    "CREATE TABLE IF NOT EXISTS databases (name TEXT PRIMARY KEY COLLATE NOCASE, server TEXT NOT NULL COLLATE "
    "NOCASE)",
    "CREATE TABLE IF NOT EXISTS users (server TEXT NOT NULL COLLATE NOCASE, id TEXT NOT NULL COLLATE NOCASE, "
    "full_name TEXT NOT NULL, password_hash TEXT NOT NULL, PRIMARY KEY (server, id))",
    "CREATE TABLE IF NOT EXISTS classes (database TEXT NOT NULL COLLATE NOCASE, id TEXT NOT NULL COLLATE NOCASE, "
    "description TEXT NOT NULL, PRIMARY KEY (database, id))",
    "CREATE TABLE IF NOT EXISTS subclasses (database TEXT NOT NULL COLLATE NOCASE, class_id TEXT NOT NULL COLLATE "
    "NOCASE, id TEXT NOT NULL COLLATE NOCASE, PRIMARY KEY (database, class_id, id))",
    "CREATE TABLE IF NOT EXISTS doc_types (database TEXT NOT NULL COLLATE NOCASE, id TEXT NOT NULL COLLATE NOCASE, "
    "endings TEXT NOT NULL, PRIMARY KEY (database, id))",
    "CREATE TABLE IF NOT EXISTS folders (id TEXT PRIMARY KEY COLLATE NOCASE, database TEXT NOT NULL COLLATE NOCASE, "
    "name TEXT NOT NULL, parent_id TEXT NOT NULL DEFAULT '', object_type INTEGER NOT NULL DEFAULT 48, writable "
    "INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS custom_values (database TEXT NOT NULL COLLATE NOCASE, attribute INTEGER NOT NULL, "
    "id TEXT NOT NULL, description TEXT NOT NULL, parent_id TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS documents (number INTEGER PRIMARY KEY AUTOINCREMENT, database TEXT NOT NULL, "
    "ending TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS attributes (number INTEGER NOT NULL, attribute INTEGER NOT NULL, value TEXT NOT "
    "NULL, PRIMARY KEY (number, attribute))",
    "CREATE TABLE IF NOT EXISTS filed (folder_id TEXT NOT NULL COLLATE NOCASE, number INTEGER NOT NULL, PRIMARY "
    "KEY (folder_id, number))",
};

// A function-local static, made on first use, so callers share one switch. A setting therefore
// outlasts the store object and the test that made it, until it is set again.
StandInStore::FailingCall& failingSwitch()
{
    static StandInStore::FailingCall failing;
    return failing;
}

} // namespace

bool openStore(Db::Connection& db, const QString& folder, bool create, QString* error)
{
    return StandInStore::Open(db, folder, QStringLiteral("worksite.db"), create, kSchema,
                              QStringLiteral("The WorkSite store"), error);
}

QString documentsFolder(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("documents"));
}

// Builds the path without looking at the disk. With folder "/s", database "Main", number 12 and
// ending "doc" it gives "/s/documents/Main/12.doc"; an empty ending gives "12" with no trailing
// point.
QString storedFile(const QString& folder, const QString& database, int32_t number, const QString& ending)
{
    return documentsFolder(folder) + u'/' + database + u'/' + QString::number(number) +
           (ending.isEmpty() ? QString() : u'.' + ending);
}

bool callFails(const char* call)
{
    return failingSwitch().fails(call);
}

void setFailingCall(const QString& call, int succeedFirst)
{
    failingSwitch().set(call, succeedFirst);
}

} // namespace Internal

WorkSiteStore::WorkSiteStore(const QString& folder) : m_folder(folder) {}

// The values bind to the question marks in order, so quotes in a name need no escaping. *error is
// written here only on failure, and may be null.
bool WorkSiteStore::run(const QString& sql, const QVariantList& values, QString* error)
{
    Db::Connection db;
    if (!Internal::openStore(db, m_folder, true, error)) return false;
    if (db.execute(sql, values)) return true;
    if (error) *error = db.lastError();
    return false;
}

// Opening with create set does all the work; the connection is dropped on return.
bool WorkSiteStore::create(QString* error)
{
    Db::Connection db;
    return Internal::openStore(db, m_folder, true, error);
}

bool WorkSiteStore::addServer(const QString& name, QString* error)
{
    // Adding a server again succeeds and changes nothing, so the first spelling of its name stays.
    return run(QStringLiteral("INSERT OR IGNORE INTO servers (name) VALUES (?)"), {name}, error);
}

bool WorkSiteStore::addDatabase(const QString& server, const QString& name, QString* error)
{
    // Database names become folder names of the checked-in files.
    if (!StandInStore::IsPlainName(name)) {
        if (error) *error = QStringLiteral("\"") + name + QStringLiteral("\" is not a database name");
        return false;
    }
    // A plain INSERT: a name already taken fails, even under another server, because the name
    // alone is the key.
    return run(QStringLiteral("INSERT INTO databases (name, server) VALUES (?, ?)"), {name, server}, error);
}

bool WorkSiteStore::addUser(const QString& server, const QString& id, const QString& fullName,
                            const QString& password, QString* error)
{
    // The same server and id replace the earlier row, so adding a user again changes the full name
    // and password.
    return run(QStringLiteral("INSERT OR REPLACE INTO users (server, id, full_name, password_hash) VALUES (?, ?, ?, ?)"),
               {server, id, fullName, StandInStore::HashPassword(password)}, error);
}

bool WorkSiteStore::addClass(const QString& database, const QString& id, const QString& description,
                             QString* error)
{
    return run(QStringLiteral("INSERT OR REPLACE INTO classes (database, id, description) VALUES (?, ?, ?)"),
               {database, id, description}, error);
}

bool WorkSiteStore::addSubClass(const QString& database, const QString& classId, const QString& id,
                                QString* error)
{
    return run(QStringLiteral("INSERT OR IGNORE INTO subclasses (database, class_id, id) VALUES (?, ?, ?)"),
               {database, classId, id}, error);
}

bool WorkSiteStore::addDocumentType(const QString& database, const QString& id, const QStringList& endings,
                                    QString* error)
{
    // Endings are kept as one text, {"doc", "docx"} as "doc;docx", so an ending must not contain a
    // semicolon. Adding the type again replaces the whole list.
    return run(QStringLiteral("INSERT OR REPLACE INTO doc_types (database, id, endings) VALUES (?, ?, ?)"),
               {database, id, endings.join(u';')}, error);
}

bool WorkSiteStore::addFolder(const QString& database, const QString& id, const QString& name,
                              const QString& parentId, bool writable, QString* error)
{
    // A null parentId is turned into empty text because the column is NOT NULL and its default
    // applies only when the column is left out. object_type is left out, so it becomes 48, the
    // value of kDocumentFolder.
    return run(QStringLiteral("INSERT INTO folders (id, database, name, parent_id, writable) VALUES (?, ?, ?, ?, ?)"),
               {id, database, name, parentId.isNull() ? QStringLiteral("") : parentId, writable ? 1 : 0}, error);
}

bool WorkSiteStore::addCustomValues(const QString& database, int32_t custom, const QList<NewCustomValue>& values,
                                    QString* error)
{
    Db::Connection db;
    if (!Internal::openStore(db, m_folder, true, error)) return false;
    // Declared after db so that it ends while the connection is still there. Leaving before the
    // commit stores none of the values.
    Db::Transaction transaction(db);
    const auto failed = [&] {
        if (error) *error = db.lastError();
        return false;
    };
    if (!transaction.isActive()) return failed();
    // Custom attribute 1 is stored as 25 and 21 as 45, the numbering of kCustomBase. The table has
    // no key, so repeated values add further rows.
    for (const NewCustomValue& v : values)
        if (!db.execute(QStringLiteral("INSERT INTO custom_values (database, attribute, id, description, parent_id) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {database, 24 + custom, v.id, v.description,
                         v.parentId.isNull() ? QStringLiteral("") : v.parentId}))
            return failed();
    // A refused commit also goes through failed(), which sets the error and gives false.
    return transaction.commit() || failed();
}

bool WorkSiteStore::makeCurrent(QString* error)
{
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue),
                                 m_folder, error);
}

bool WorkSiteStore::unconfigure(QString* error)
{
    // Overwrites the registry value and leaves the store's folder as it is.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue),
                                 QString(), error);
}

QList<StoredDocument> WorkSiteStore::documents() const
{
    m_lastError.clear();
    QList<StoredDocument> list;
    Db::Connection db;
    if (!Internal::openStore(db, m_folder, false, &m_lastError)) return list;
    // Any failed query drops the documents gathered so far, so a caller never gets a partial list.
    // Since an empty list can also mean no documents, lastError() tells the two apart.
    const auto unreadable = [&] {
        m_lastError = QStringLiteral("The WorkSite store ") + m_folder + QStringLiteral(" cannot be read: ") +
                      db.lastError();
        return QList<StoredDocument>();
    };
    const Db::Recordset r =
        db.query(QStringLiteral("SELECT number, database, ending FROM documents ORDER BY number"));
    if (r.isNull()) return unreadable();
    for (int i = 0; i < r.rowCount(); ++i) {
        StoredDocument d;
        d.number = r.row(i).at(0).toInt();
        d.database = r.row(i).at(1).toString();
        d.file = Internal::storedFile(m_folder, d.database, d.number, r.row(i).at(2).toString());
        // Each document takes two more queries, so ten documents need 21 in all.
        const Db::Recordset a =
            db.query(QStringLiteral("SELECT attribute, value FROM attributes WHERE number = ?"), {d.number});
        if (a.isNull()) return unreadable();
        for (int j = 0; j < a.rowCount(); ++j)
            d.attributes.insert(a.row(j).at(0).toInt(), a.row(j).at(1).toString());
        const Db::Recordset f = db.query(
            QStringLiteral("SELECT folder_id FROM filed WHERE number = ? ORDER BY folder_id"), {d.number});
        if (f.isNull()) return unreadable();
        for (int j = 0; j < f.rowCount(); ++j)
            d.folders << f.row(j).at(0).toString();
        list.append(d);
    }
    return list;
}

QStringList WorkSiteStore::storedFiles() const
{
    QStringList files;
    // Reads the disk and not the documents table, so a file left without a row still shows up.
    QDirIterator it(Internal::documentsFolder(m_folder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order. Sorting is by text, so "10.doc" comes before "2.doc".
    files.sort();
    return files;
}

void WorkSiteStore::setFailingCall(const QString& call, int succeedFirst)
{
    Internal::setFailingCall(call, succeedFirst);
}

} // namespace WorkSite
