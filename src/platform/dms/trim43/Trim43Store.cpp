/*
 * Sets up, fills and inspects a store folder directly, without going through the server's API
 * objects. Each method that touches the database opens a Session of its own, so nothing stays open
 * between calls, and only create() asks for the folder and tables to be made; it comes first for a
 * new store. Records are written and read through the same functions in Trim43::Internal that hold
 * the numbering and file naming rules. makeCurrent() and unconfigure() touch only the registry
 * value that names the store folder. The const readers have no error parameter and keep the reason
 * for a failed open in m_lastError.
 */
#include "platform/dms/trim43/Trim43Store.h"

#include "platform/dms/trim43/Trim43Session.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>

namespace Trim43 {

using Internal::Session;

namespace {

[[nodiscard]] bool openStore(Session& session, const QString& folder, QString* error)
{
    return Internal::openSession(session, folder, false, error);
}

// The column is NOCASE, so the name matches in whatever ASCII case it is given. A query that fails
// counts as an unknown database.
[[nodiscard]] bool databaseKnown(Session& session, const QString& name)
{
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT name FROM databases WHERE name = ?"), {name});
    return !r.isNull() && r.rowCount() > 0;
}

} // namespace

Trim43Store::Trim43Store(const QString& folder) : m_folder(folder) {}

QString Trim43Store::databasePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("trim43.db"));
}

bool Trim43Store::create(QString* error)
{
    Session session;
    return Internal::openSession(session, m_folder, true, error);
}

bool Trim43Store::addDatabase(const QString& name, QString* error)
{
    Session session;
    if (!openStore(session, m_folder, error)) return false;
    // OR IGNORE makes adding a known name a success that changes nothing; the spelling stored
    // first stays.
    if (!session.db.execute(QStringLiteral("INSERT OR IGNORE INTO databases (name) VALUES (?)"), {name})) {
        if (error) *error = session.db.lastError();
        return false;
    }
    return true;
}

bool Trim43Store::addUser(const QString& database, const QString& login, const QString& password,
                          QString* error)
{
    Session session;
    if (!openStore(session, m_folder, error)) return false;
    // The key is database and login, so adding the same login again replaces its password hash
    // instead of failing.
    if (!session.db.execute(
            QStringLiteral("INSERT OR REPLACE INTO users (database, login, password_hash) VALUES (?, ?, ?)"),
            {database, login, Internal::hashPassword(password)})) {
        if (error) *error = session.db.lastError();
        return false;
    }
    return true;
}

bool Trim43Store::addRecordType(const QString& database, const QString& name, int32_t* uri, QString* error)
{
    Session session;
    if (!openStore(session, m_folder, error)) return false;
    if (!session.db.execute(QStringLiteral("INSERT INTO record_types (database, name) VALUES (?, ?)"),
                            {database, name})) {
        if (error) *error = session.db.lastError();
        return false;
    }
    if (uri) *uri = Internal::recordTypeUri(session, database, name);
    return true;
}

bool Trim43Store::addRecord(const NewRecord& record, int32_t* uri, QString* error)
{
    Session session;
    if (!openStore(session, m_folder, error)) return false;
    // The schema has no foreign key from records to databases, so an unknown name has to be turned
    // away here.
    if (!databaseKnown(session, record.database)) {
        if (error) *error = QStringLiteral("No database ") + record.database;
        return false;
    }
    // Neither uri nor number is copied, because writeRecord gives both to a new record; an empty
    // name becomes the number there.
    StoredRecord stored;
    stored.database = record.database;
    stored.recordType = record.recordType;
    stored.title = record.title;
    stored.name = record.name;
    stored.notes = record.notes;
    stored.containerUri = record.containerUri;
    stored.checkedOut = record.checkedOut;
    stored.restricted = record.restricted;
    stored.attributes = record.attributes;
    // The record has to be written first: addRevision uses the uri it gets here for the file's
    // name and the revision row.
    if (!Internal::writeRecord(session, stored, error)) return false;
    if (!record.file.isEmpty() && !Internal::addRevision(session, stored, record.file, QString(), error))
        return false;
    if (uri) *uri = stored.uri;
    return true;
}

bool Trim43Store::removeRecord(int32_t uri, QString* error)
{
    Session session;
    if (!openStore(session, m_folder, error)) return false;
    StoredRecord record;
    // Read before anything is deleted, because the paths of the document files come from the
    // revision rows that are about to go.
    if (!Internal::readRecord(session, uri, &record)) {
        if (error) *error = QStringLiteral("No record of uri %1").arg(uri);
        return false;
    }
    {
        // The inner block ends the transaction's lifetime before the files are touched.
        Db::Transaction transaction(session.db);
        for (const char* sql : {"DELETE FROM attributes WHERE uri = ?", "DELETE FROM relations WHERE uri = ?",
                                "DELETE FROM revisions WHERE uri = ?", "DELETE FROM records WHERE uri = ?"})
            if (!session.db.execute(QString::fromLatin1(sql), {uri})) {
                if (error) *error = session.db.lastError();
                return false;
            }
        if (!transaction.commit()) {
            if (error) *error = session.db.lastError();
            return false;
        }
    }
    // Files go only after the commit, since deleting them cannot be rolled back; a failed delete
    // above returns with the files still in place.
    for (const QString& file : record.revisions)
        QFile::remove(file);
    return true;
}

bool Trim43Store::makeCurrent(QString* error)
{
    // The path is made absolute because a relative one would depend on the working directory of
    // whichever process reads the value.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kServerKey),
                                 QLatin1String(kStoreValue), QDir(m_folder).absolutePath(), error);
}

bool Trim43Store::unconfigure(QString* error)
{
    // The value is overwritten with an empty text, not deleted.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kServerKey),
                                 QLatin1String(kStoreValue), QString(), error);
}

// Lists the uris first and then loads each record whole through readRecord, in ascending uri
// order. A store that does not open gives an empty list.
QList<StoredRecord> Trim43Store::records() const
{
    QList<StoredRecord> list;
    Session session;
    if (!openStore(session, m_folder, &m_lastError)) return list;
    const Db::Recordset r = session.db.query(QStringLiteral("SELECT uri FROM records ORDER BY uri"));
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
        StoredRecord record;
        if (Internal::readRecord(session, r.row(i).at(0).toInt(), &record)) list.append(record);
    }
    return list;
}

// False has two causes: the store did not open, which puts the reason in m_lastError, or
// readRecord found nothing, which leaves m_lastError alone.
bool Trim43Store::record(int32_t uri, StoredRecord* out) const
{
    Session session;
    if (!openStore(session, m_folder, &m_lastError)) return false;
    return Internal::readRecord(session, uri, out);
}

// Each value goes on a line of its own, in the order database, login, hash, so two users give six
// lines.
QString Trim43Store::usersTableText() const
{
    Session session;
    if (!openStore(session, m_folder, &m_lastError)) return QString();
    QString text;
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT database, login, password_hash FROM users"));
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        for (int c = 0; c < 3; ++c)
            text += r.row(i).at(c).toString() + u'\n';
    return text;
}

} // namespace Trim43
