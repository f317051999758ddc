/*
 * Keeps the server's data in one SQLite file and a folder of document files, and turns rows into
 * StoredRecord values and back. A Session has to go through openSession first, since every other
 * function that takes one uses its connection or folder. readRecord and writeRecord handle a
 * record's row, attributes and relations together, while document files and their revision rows
 * are added only by addRevision, which needs a record that already has its uri. Failure injection
 * sits apart from the sessions in one static object shared by the whole process:
 * Trim43Store::setFailingCall arms it and callFails consults it.
 */
#include "platform/dms/trim43/Trim43Session.h"
#include "platform/dms/StandInStore.h"

#include "platform/system/FileOps.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace Trim43::Internal {

namespace {

// Trim43Store::databasePath() spells this name out again, so a change here has to be made there
// too.
const QString kDatabaseFile = QStringLiteral("trim43.db");

// IF NOT EXISTS leaves the tables of an existing store untouched, so a column added here does not
// reach them. AUTOINCREMENT starts at 1 and does not hand out the uri of a deleted row again: 0
// stays free to mean "none", and record numbers and stored file names built from a uri do not come
// back for another record. Databases, logins and attribute names are NOCASE, so spellings that
// differ only in ASCII case are one key.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS databases (name TEXT PRIMARY KEY COLLATE NOCASE)",
    "CREATE TABLE IF NOT EXISTS users (database TEXT NOT NULL COLLATE NOCASE, login TEXT NOT NULL COLLATE "
    "NOCASE, password_hash TEXT NOT NULL, PRIMARY KEY (database, login))",
    "CREATE TABLE IF NOT EXISTS record_types (uri INTEGER PRIMARY KEY AUTOINCREMENT, database TEXT NOT NULL "
    "COLLATE NOCASE, name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS records (uri INTEGER PRIMARY KEY AUTOINCREMENT, database TEXT NOT NULL "
    "COLLATE "
    "NOCASE, record_type TEXT NOT NULL, number TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '', "
    "title "
    "TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '', date_text TEXT NOT NULL DEFAULT '', "
    "container_uri INTEGER NOT NULL DEFAULT 0, checked_out INTEGER NOT NULL DEFAULT 0, restricted INTEGER "
    "NOT NULL "
    "DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS attributes (uri INTEGER NOT NULL, position INTEGER NOT NULL, name TEXT NOT "
    "NULL COLLATE NOCASE, value TEXT NOT NULL, PRIMARY KEY (uri, name))",
    "CREATE TABLE IF NOT EXISTS relations (uri INTEGER NOT NULL, related_uri INTEGER NOT NULL, PRIMARY KEY "
    "(uri, related_uri))",
    "CREATE TABLE IF NOT EXISTS revisions (uri INTEGER NOT NULL, revision INTEGER NOT NULL, file TEXT NOT "
    "NULL, notes TEXT NOT NULL, PRIMARY KEY (uri, revision))",
};

// Qt tells a null string from an empty one, and the text columns are NOT NULL; a null text is
// therefore turned into an empty one before it is bound.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A stored file's extension: the source's, when it is a plain one; "dat" otherwise.
QString storedExtension(const QString& source)
{
    // Only the part after the last dot is tested: "Plan.DOCX" gives "docx" and "a.tar.gz" gives
    // "gz", while a name without a suffix, or with one over ten characters or holding a space,
    // gives "dat".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(source).suffix();
    return plain.match(suffix).hasMatch() ? suffix.toLower() : QStringLiteral("dat");
}

// The function-local static is built on first use, and both the setter and the check go through
// this function, so they work on the same object.
StandInStore::FailingCall& failingCall()
{
    static StandInStore::FailingCall call;
    return call;
}

} // namespace

QString Session::documentsFolder() const
{
    return QDir(folder).filePath(QStringLiteral("documents"));
}

bool openSession(Session& session, const QString& folder, bool create, QString* error)
{
    // Must be set before documentsFolder() is called below, which builds its path from it.
    session.folder = folder;
    // mkpath makes the missing parents too, so this one call also makes the store folder itself,
    // which has to exist before SQLite can create a file in it.
    if (create && !QDir().mkpath(session.documentsFolder())) {
        if (error)
            *error = QStringLiteral("The TRIM API server's store folder ") + folder +
                     QStringLiteral(" cannot be made");
        return false;
    }
    return StandInStore::Open(session.db, folder, kDatabaseFile, create, kSchema,
                              QStringLiteral("The TRIM API server's store"), error);
}

QString hashPassword(const QString& password)
{
    return StandInStore::HashPassword(password);
}

bool passwordMatches(const QString& password, const QString& stored)
{
    return StandInStore::PasswordMatches(password, stored);
}

// Fills a local record and copies it to out only at the end, so out is left as it was when false
// is returned. The columns are read by position, so the SELECT list and the row.at() indexes must
// change together.
bool readRecord(Session& session, int32_t uri, StoredRecord* out)
{
    const Db::Recordset r = session.db.query(
        QStringLiteral(
            "SELECT uri, database, record_type, number, name, title, notes, date_text, container_uri, "
            "checked_out, restricted FROM records WHERE uri = ?"),
        {uri});
    if (r.isNull() || r.rowCount() == 0) return false;
    StoredRecord record;
    const auto row = r.row(0);
    record.uri = row.at(0).toInt();
    record.database = row.at(1).toString();
    record.recordType = row.at(2).toString();
    record.number = row.at(3).toString();
    record.name = row.at(4).toString();
    record.title = row.at(5).toString();
    record.notes = row.at(6).toString();
    record.dateText = row.at(7).toString();
    record.containerUri = row.at(8).toInt();
    record.checkedOut = row.at(9).toInt() != 0;
    record.restricted = row.at(10).toInt() != 0;
    const Db::Recordset a = session.db.query(
        QStringLiteral("SELECT name, value FROM attributes WHERE uri = ? ORDER BY position"), {uri});
    for (int i = 0; !a.isNull() && i < a.rowCount(); ++i)
        record.attributes.append({a.row(i).at(0).toString(), a.row(i).at(1).toString()});
    const Db::Recordset rel = session.db.query(
        QStringLiteral("SELECT related_uri FROM relations WHERE uri = ? ORDER BY related_uri"), {uri});
    for (int i = 0; !rel.isNull() && i < rel.rowCount(); ++i)
        record.related.append(rel.row(i).at(0).toInt());
    const Db::Recordset rev = session.db.query(
        QStringLiteral("SELECT file, notes FROM revisions WHERE uri = ? ORDER BY revision"), {uri});
    for (int i = 0; !rev.isNull() && i < rev.rowCount(); ++i) {
        // The table holds bare file names; the full path is built from the session's folder, so a
        // store folder that has been moved still resolves.
        record.revisions.append(QDir(session.documentsFolder()).filePath(rev.row(i).at(0).toString()));
        record.revisionNotes.append(rev.row(i).at(1).toString());
    }
    *out = record;
    return true;
}

bool writeRecord(Session& session, StoredRecord& record, QString* error)
{
    const auto fail = [&] {
        if (error) *error = session.db.lastError();
        return false;
    };
    // The record's row, its attributes and its relations are written in one transaction, and each
    // failure returns before the commit at the end.
    Db::Transaction transaction(session.db);
    if (!transaction.isActive()) return fail();
    // The number contains the uri, which exists only after the insert, so a new row starts with
    // just its database and type and the UPDATE below fills in the rest. last_insert_rowid()
    // belongs to this connection, so inserts made through another one do not disturb it. The uri
    // is padded to at least four digits, not cut: 12345 gives "2026/12345".
    if (record.uri == 0) {
        if (!session.db.execute(QStringLiteral("INSERT INTO records (database, record_type) VALUES (?, ?)"),
                                {notNull(record.database), notNull(record.recordType)}))
            return fail();
        const Db::Recordset id = session.db.query(QStringLiteral("SELECT last_insert_rowid()"));
        if (id.isNull() || id.rowCount() == 0) return fail();
        record.uri = id.row(0).at(0).toInt();
        // Record numbers are the year and the record's uri: "2026/0007".
        record.number =
            QStringLiteral("%1/%2").arg(QDate::currentDate().year()).arg(record.uri, 4, 10, QLatin1Char('0'));
        if (record.name.isEmpty()) record.name = record.number;
    }
    // The database column is missing from this list: a record stays in the database it was
    // inserted into.
    if (!session.db.execute(
            QStringLiteral("UPDATE records SET record_type = ?, number = ?, name = ?, title = ?, "
                           "notes = ?, date_text = ?, container_uri = ?, checked_out = ?, "
                           "restricted = ? WHERE uri = ?"),
            {notNull(record.recordType), notNull(record.number), notNull(record.name), notNull(record.title),
             notNull(record.notes), notNull(record.dateText), record.containerUri, record.checkedOut ? 1 : 0,
             record.restricted ? 1 : 0, record.uri}))
        return fail();
    // The attributes are replaced as a whole, so one dropped from the list disappears from the
    // store. The list index becomes the position that readRecord sorts by. Two names that differ
    // only in case break the (uri, name) key and fail the whole write.
    if (!session.db.execute(QStringLiteral("DELETE FROM attributes WHERE uri = ?"), {record.uri}))
        return fail();
    for (int i = 0; i < record.attributes.size(); ++i)
        if (!session.db.execute(
                QStringLiteral("INSERT INTO attributes (uri, position, name, value) VALUES (?, ?, ?, ?)"),
                {record.uri, i, notNull(record.attributes[i].first), notNull(record.attributes[i].second)}))
            return fail();
    // Relations stored by an earlier save are still in the list on the next one; OR IGNORE lets
    // those pairs pass instead of failing on the primary key.
    for (const int32_t related : record.related)
        if (!session.db.execute(
                QStringLiteral("INSERT OR IGNORE INTO relations (uri, related_uri) VALUES (?, ?)"),
                {record.uri, related}))
            return fail();
    if (!transaction.commit()) return fail();
    return true;
}

bool addRevision(Session& session, StoredRecord& record, const QString& file, const QString& notes,
                 QString* error)
{
    if (!QFileInfo(file).isFile()) {
        if (error) *error = QStringLiteral("The file ") + file + QStringLiteral(" does not exist");
        return false;
    }
    // The next number comes from the list in memory, so record has to carry all its stored
    // revisions. With uri 7, two revisions and a file "Plan.DOCX", the new one is number 3 and is
    // stored as "7-3.docx".
    const int32_t revision = int32_t(record.revisions.size()) + 1;
    const QString name = QStringLiteral("%1-%2.%3").arg(record.uri).arg(revision).arg(storedExtension(file));
    const QString stored = QDir(session.documentsFolder()).filePath(name);
    QDir().mkpath(session.documentsFolder());
    // The file is copied before its row is inserted, so no row points at a file that was not
    // stored; if the insert then fails, the copy is removed again.
    if (const int code = FileOps::copyOver(file, stored)) {
        if (error)
            *error = QStringLiteral("The file ") + file +
                     QStringLiteral(" could not be stored (error %1)").arg(code);
        return false;
    }
    if (!session.db.execute(
            QStringLiteral("INSERT INTO revisions (uri, revision, file, notes) VALUES (?, ?, ?, ?)"),
            {record.uri, revision, name, notNull(notes)})) {
        if (error) *error = session.db.lastError();
        QFile::remove(stored);
        return false;
    }
    record.revisions.append(stored);
    record.revisionNotes.append(notes);
    return true;
}

// The name column has no collation of its own, unlike database, so the query asks for NOCASE
// itself. A failed query gives 0, just as an unknown name does.
int32_t recordTypeUri(Session& session, const QString& database, const QString& name)
{
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT uri FROM record_types WHERE database = ? AND name = ? COLLATE NOCASE"),
        {database, name});
    return r.isNull() || r.rowCount() == 0 ? 0 : r.row(0).at(0).toInt();
}

bool callFails(const char* call)
{
    return failingCall().fails(call);
}

} // namespace Trim43::Internal

namespace Trim43 {

// Ignores case like the table's key does. A missing attribute gives a null string, which isNull()
// can tell from a value that is present but empty.
QString StoredRecord::attribute(const QString& name) const
{
    for (const auto& [n, v] : attributes)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return QString();
}

void Trim43Store::setFailingCall(const QString& call, int32_t succeedFirst)
{
    Internal::failingCall().set(call, succeedFirst);
}

} // namespace Trim43
