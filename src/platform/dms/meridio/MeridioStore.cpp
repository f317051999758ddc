/*
 * Keeps the users, sessions, browse lists and documents of the service in a SQLite database, with
 * the content of each document as a file beside it. open has to succeed before the other calls,
 * which share its connection and folder. logOn writes a session row, and sessionUser turns the
 * token back into a user until logOff deletes the row. Adding and removing a document touch both
 * database and disk, so their steps are ordered around the commit to keep the two in agreement.
 */
#include "platform/dms/meridio/MeridioStore.h"

#include "platform/db/DbRecordset.h"
#include "platform/dms/StandInStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace Meridio {

namespace {

// IF NOT EXISTS lets the statements run on a store that already has its tables, but it also means
// that a column added here does not reach such a store. Several inserts below name no columns and
// depend on the column order given here. NOCASE makes user names match whatever the case of their
// ASCII letters, and AUTOINCREMENT keeps the id of a removed document from being given out again.
const char* const kMeridioSchema[] = {
    "CREATE TABLE IF NOT EXISTS users (name TEXT PRIMARY KEY COLLATE NOCASE, password TEXT NOT NULL, "
    "default_folder INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions (token TEXT PRIMARY KEY, user TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS folders (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS categories (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS keywords (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS containers (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS documents (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, author TEXT, "
    "author_set INTEGER, comment TEXT, comment_set INTEGER, category_id INTEGER, category_set INTEGER, "
    "file_name TEXT, stored_file TEXT, added_by TEXT)",
    "CREATE TABLE IF NOT EXISTS document_keywords (document_id INTEGER, position INTEGER, keyword_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS document_properties (document_id INTEGER, position INTEGER, name TEXT, "
    "kind TEXT, value TEXT)",
    "CREATE TABLE IF NOT EXISTS filings (document_id INTEGER, folder_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS records (document_id INTEGER, container_id INTEGER)",
};

// SQL cannot bind a table name, so it is put into the text; callers pass fixed names, and the id
// is bound. A query that fails counts as "not there".
[[nodiscard]] bool existsIn(Db::Connection& db, const char* table, int32_t id)
{
    const Db::Recordset r =
        db.query(QStringLiteral("SELECT id FROM %1 WHERE id = ?").arg(QLatin1String(table)), {id});
    return !r.isNull() && r.rowCount() > 0;
}

// The statement must take the document id as its single parameter and give the wanted id in its
// first column. A failed query gives an empty list, like one without rows.
QList<int32_t> idsOf(Db::Connection& db, const QString& sql, int32_t documentId)
{
    QList<int32_t> ids;
    const Db::Recordset r = db.query(sql, {documentId});
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        ids.append(r.row(i).at(0).toInt());
    return ids;
}

} // namespace

bool Store::open(const QString& folder, bool create, QString* error)
{
    // Set before anything can fail, as addDocument and the message of unreadable both build on it.
    m_folder = folder;
    if (!StandInStore::Open(m_db, folder, QStringLiteral("meridio.db"), create, kMeridioSchema,
                            QStringLiteral("The Meridio store"), error))
        return false;
    // mkpath also succeeds when the folder is already there. addDocument copies into it without
    // creating it, so it must exist by the end of open.
    return QDir().mkpath(QDir(folder).filePath(QStringLiteral("documents")));
}

// Adding a name again replaces its row, with the new password hash and default folder. Since the
// key ignores case, "anna" replaces "Anna".
bool Store::addUser(const QString& name, const QString& password, int32_t defaultFolder)
{
    return m_db.execute(QStringLiteral("INSERT OR REPLACE INTO users (name, password, default_folder) VALUES (?, ?, ?)"),
                        {name, StandInStore::HashPassword(password), defaultFolder});
}

// As with the three list methods after it, an id used again replaces the entry, so a set-up can be
// repeated. Documents refer to entries by id and so show the new name.
bool Store::addFolder(int32_t id, const QString& name)
{
    return m_db.execute(QStringLiteral("INSERT OR REPLACE INTO folders (id, name) VALUES (?, ?)"), {id, name});
}

bool Store::addCategory(int32_t id, const QString& name)
{
    return m_db.execute(QStringLiteral("INSERT OR REPLACE INTO categories (id, name) VALUES (?, ?)"), {id, name});
}

bool Store::addKeyword(int32_t id, const QString& name)
{
    return m_db.execute(QStringLiteral("INSERT OR REPLACE INTO keywords (id, name) VALUES (?, ?)"), {id, name});
}

bool Store::addContainer(int32_t id, const QString& name)
{
    return m_db.execute(QStringLiteral("INSERT OR REPLACE INTO containers (id, name) VALUES (?, ?)"), {id, name});
}

// The empty result is the same for an unknown user, a wrong password and a session that could not
// be written. Each success adds a row of its own, so one user may hold several sessions.
QString Store::logOn(const QString& user, const QString& password, bool checkPassword)
{
    const Db::Recordset r = m_db.query(QStringLiteral("SELECT name, password FROM users WHERE name = ?"), {user});
    if (r.isNull() || r.rowCount() == 0) return QString();
    if (checkPassword && !StandInStore::PasswordMatches(password, r.row(0).at(1).toString())) return QString();
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The name is taken from the users row, not from the caller: someone who types "ANNA" gets a
    // session for "Anna" if that is how the user was added.
    if (!m_db.execute(QStringLiteral("INSERT INTO sessions (token, user) VALUES (?, ?)"),
                      {token, r.row(0).at(0).toString()}))
        return QString();
    return token;
}

bool Store::logOff(const QString& session)
{
    return m_db.execute(QStringLiteral("DELETE FROM sessions WHERE token = ?"), {session});
}

// An unknown token and a failed query both give an empty text, so a caller reads either as no
// session.
QString Store::sessionUser(const QString& session)
{
    const Db::Recordset r = m_db.query(QStringLiteral("SELECT user FROM sessions WHERE token = ?"), {session});
    return r.isNull() || r.rowCount() == 0 ? QString() : r.row(0).at(0).toString();
}

// -1 stands for an unknown user or a failed query.
int32_t Store::defaultFolder(const QString& user)
{
    const Db::Recordset r = m_db.query(QStringLiteral("SELECT default_folder FROM users WHERE name = ?"), {user});
    return r.isNull() || r.rowCount() == 0 ? -1 : r.row(0).at(0).toInt();
}

bool Store::folderExists(int32_t id)
{
    return existsIn(m_db, "folders", id);
}

bool Store::containerExists(int32_t id)
{
    return existsIn(m_db, "containers", id);
}

bool Store::documentExists(int32_t id)
{
    return existsIn(m_db, "documents", id);
}

// Takes the title, flags, keywords, properties and user from d, but the file name from the path in
// file; the id is made here. *id is written only after the commit.
bool Store::addDocument(const StoredDocument& d, const QString& file, int32_t* id, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    // Checked before the transaction starts, so a missing file costs no database work.
    if (!QFileInfo(file).isFile()) return fail(QStringLiteral("The file to add is not there: ") + file);
    // Every return before the commit below leaves the new rows uncommitted.
    Db::Transaction transaction(m_db);
    // stored_file starts empty because the stored name contains the id, which is known only after
    // this insert.
    if (!m_db.execute(QStringLiteral("INSERT INTO documents (title, author, author_set, comment, comment_set, "
                                     "category_id, category_set, file_name, stored_file, added_by) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?)"),
                      {d.title, d.author, d.authorSet ? 1 : 0, d.comment, d.commentSet ? 1 : 0, d.categoryId,
                       d.categorySet ? 1 : 0, QFileInfo(file).fileName(), d.addedBy}))
        return fail(m_db.lastError());
    // Must be read before the keyword and property inserts, since each insert on this connection
    // changes the value SQLite reports.
    const Db::Recordset r = m_db.query(QStringLiteral("SELECT last_insert_rowid()"));
    const int32_t newId = r.row(0).at(0).toInt();
    // The index is stored as the position, which lets documents() give the keywords back in the
    // order they came.
    for (int i = 0; i < d.keywordIds.size(); ++i)
        if (!m_db.execute(QStringLiteral("INSERT INTO document_keywords VALUES (?, ?, ?)"), {newId, i, d.keywordIds[i]}))
            return fail(m_db.lastError());
    for (int i = 0; i < d.properties.size(); ++i)
        if (!m_db.execute(QStringLiteral("INSERT INTO document_properties VALUES (?, ?, ?, ?, ?)"),
                          {newId, i, d.properties[i].name, d.properties[i].kind, d.properties[i].value}))
            return fail(m_db.lastError());
    // Only the last extension is kept: for id 12, "plan.tar.gz" is stored as "documents/12.gz",
    // and a file without an extension as "documents/12".
    const QString suffix = QFileInfo(file).suffix();
    const QString stored = QDir(m_folder).filePath(QStringLiteral("documents/") + QString::number(newId) +
                                                   (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
    // QFile::copy refuses to overwrite, so a file left under this name would make the copy fail.
    QFile::remove(stored);
    if (!QFile::copy(file, stored)) return fail(QStringLiteral("The file could not be stored: ") + file);
    // The copy is already on disk here. If the path cannot be recorded or the commit fails, it is
    // deleted again so that no content stays behind without a row.
    if (!m_db.execute(QStringLiteral("UPDATE documents SET stored_file = ? WHERE id = ?"), {stored, newId}) ||
        !transaction.commit()) {
        QFile::remove(stored);
        return fail(m_db.lastError());
    }
    *id = newId;
    return true;
}

// The ids are checked here because the schema declares no foreign keys. The table has no unique
// key either, so filing a document twice in one folder adds two rows.
bool Store::fileInFolder(int32_t documentId, int32_t folderId)
{
    return documentExists(documentId) && folderExists(folderId) &&
           m_db.execute(QStringLiteral("INSERT INTO filings VALUES (?, ?)"), {documentId, folderId});
}

// Same checks as fileInFolder, against the containers.
bool Store::declareRecord(int32_t documentId, int32_t containerId)
{
    return documentExists(documentId) && containerExists(containerId) &&
           m_db.execute(QStringLiteral("INSERT INTO records VALUES (?, ?)"), {documentId, containerId});
}

bool Store::removeDocument(int32_t documentId)
{
    // The path is fetched first, as the row that holds it is about to be deleted.
    const Db::Recordset r =
        m_db.query(QStringLiteral("SELECT stored_file FROM documents WHERE id = ?"), {documentId});
    if (r.isNull() || r.rowCount() == 0) return false;
    const QString stored = r.row(0).at(0).toString();
    Db::Transaction transaction(m_db);
    // Without foreign keys nothing cascades, so each table with a document_id has to be named
    // here; a new one must be added to this list.
    for (const char* table : {"document_keywords", "document_properties", "filings", "records"})
        if (!m_db.execute(QStringLiteral("DELETE FROM %1 WHERE document_id = ?").arg(QLatin1String(table)), {documentId}))
            return false;
    if (!m_db.execute(QStringLiteral("DELETE FROM documents WHERE id = ?"), {documentId}) || !transaction.commit())
        return false;
    // Done only after the commit: had the file gone first, a failed delete would leave a document
    // without its content. Whether the file could be removed does not alter the result.
    if (!stored.isEmpty()) QFile::remove(stored);
    return true;
}

QList<ListItem> Store::list(const QString& table, QString* error)
{
    QList<ListItem> items;
    static const QStringList tables{QStringLiteral("folders"), QStringLiteral("categories"),
                                    QStringLiteral("keywords"), QStringLiteral("containers")};
    // The name goes into the SQL text below, so anything but these four exact names is turned down
    // first.
    if (!tables.contains(table)) {
        if (error) *error = QStringLiteral("The store has no list ") + table;
        return items;
    }
    // The id settles the order of equal names. SQLite compares these names by byte, so "Zinc"
    // comes before "acid".
    const Db::Recordset r = m_db.query(QStringLiteral("SELECT id, name FROM %1 ORDER BY name, id").arg(table));
    // A null recordset means the query failed; a list without entries is a valid, empty result and
    // sets no error.
    if (r.isNull()) {
        if (error) *error = unreadable();
        return items;
    }
    for (int i = 0; i < r.rowCount(); ++i)
        items.append({r.row(i).at(0).toInt(), r.row(i).at(1).toString()});
    return items;
}

// Includes the connection's last error, so it has to be called right after the query that failed.
QString Store::unreadable() const
{
    return QStringLiteral("The Meridio store ") + m_folder + QStringLiteral(" cannot be read: ") + m_db.lastError();
}

QList<StoredDocument> Store::documents(QString* error)
{
    QList<StoredDocument> list;
    // The columns are read by position below, so the order here and the indexes 0 to 10 must
    // change together.
    const Db::Recordset r = m_db.query(
        QStringLiteral("SELECT id, title, author, author_set, comment, comment_set, category_id, category_set, "
                       "file_name, stored_file, added_by FROM documents ORDER BY id"));
    if (r.isNull()) {
        if (error) *error = unreadable();
        return list;
    }
    for (int i = 0; i < r.rowCount(); ++i) {
        const QVariantList& row = r.row(i);
        StoredDocument d;
        d.id = row.at(0).toInt();
        d.title = row.at(1).toString();
        d.author = row.at(2).toString();
        d.authorSet = row.at(3).toInt() != 0;
        d.comment = row.at(4).toString();
        d.commentSet = row.at(5).toInt() != 0;
        d.categoryId = row.at(6).toInt();
        d.categorySet = row.at(7).toInt() != 0;
        d.fileName = row.at(8).toString();
        d.storedFile = row.at(9).toString();
        d.addedBy = row.at(10).toString();
        // One set of queries runs for each document, filling in the lists that live in tables of
        // their own.
        d.keywordIds = idsOf(m_db,
                             QStringLiteral("SELECT keyword_id FROM document_keywords WHERE document_id = ? "
                                            "ORDER BY position"),
                             d.id);
        const Db::Recordset p = m_db.query(
            QStringLiteral("SELECT name, kind, value FROM document_properties WHERE document_id = ? ORDER BY position"),
            {d.id});
        // Drops the documents gathered so far, so that a caller gets the full list or none, not a
        // part of it.
        if (p.isNull()) {
            if (error) *error = unreadable();
            return {};
        }
        for (int j = 0; j < p.rowCount(); ++j)
            d.properties.append({p.row(j).at(0).toString(), p.row(j).at(1).toString(), p.row(j).at(2).toString()});
        // Neither this query nor the next one sorts, so the order of folder and container ids is
        // not fixed.
        d.folderIds = idsOf(m_db, QStringLiteral("SELECT folder_id FROM filings WHERE document_id = ?"), d.id);
        d.containerIds = idsOf(m_db, QStringLiteral("SELECT container_id FROM records WHERE document_id = ?"), d.id);
        list.append(d);
    }
    return list;
}

// Counts the sessions not yet logged off; a failed query also gives 0.
int32_t Store::liveSessions()
{
    const Db::Recordset r = m_db.query(QStringLiteral("SELECT COUNT(*) FROM sessions"));
    return r.isNull() || r.rowCount() == 0 ? 0 : r.row(0).at(0).toInt();
}

} // namespace Meridio
