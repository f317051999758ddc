/*
 * Fills and reads back a TRIM store kept as a database file plus a folder of documents, and points
 * the registry at it. Methods that touch the tables open their own Session and let it go on
 * return, so no connection outlives a call; writers open with create on and make a missing store,
 * readers open with it off. A database has to be added before records or the rows that go through
 * insertLookup, which are refused without it. Saving one record goes through saveRecord, which
 * also handles its file, while bulk records are inserted straight into the tables without
 * documents. Failure reasons end up in m_lastError, in the caller's error string, or in both.
 */
#include "platform/dms/trim_context/TrimContextStore.h"

#include "platform/dms/trim_context/TrimContextSession.h"
#include "platform/registry/Registry.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace TrimContext {

using namespace Detail;

// Scans the locations in order and returns the first whose role matches without regard to case, so
// with a repeated role the earlier entry wins. 0 stands for "no such role".
int32_t StoredRecord::locationOf(const QString& role) const
{
    for (const auto& [r, uri] : locations)
        if (r.compare(role, Qt::CaseInsensitive) == 0) return uri;
    return 0;
}

// An absent field gives an invalid QVariant. Converting that, for example with toString or toInt,
// yields an empty or zero value, so callers who must tell "absent" from "empty" need to test
// isValid first.
QVariant StoredRecord::field(const QString& name) const
{
    for (const auto& [n, v] : fields)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return QVariant();
}

// Works as field does, but over the properties, which are matched by caption and not by id.
QVariant StoredRecord::property(const QString& caption) const
{
    for (const auto& [n, v] : properties)
        if (n.compare(caption, Qt::CaseInsensitive) == 0) return v;
    return QVariant();
}

TrimContextStore::TrimContextStore(const QString& folder) : m_folder(folder) {}

QString TrimContextStore::databasePath() const
{
    return QDir(m_folder).filePath(QLatin1String(kDatabaseFile));
}

// The session is only a means here: opening it with create on makes the folder and tables, and it
// is dropped again at once.
bool TrimContextStore::create(QString* error)
{
    Session session;
    return openSession(session, m_folder, true, error);
}

// The path is made absolute because a relative one would be resolved against the working directory
// of whichever process reads the value.
bool TrimContextStore::makeCurrent(QString* error)
{
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue),
                                 QDir(m_folder).absolutePath(), error);
}

// Overwrites the value that makeCurrent sets with a null string; the key is not removed, and the
// store on disk is left alone.
bool TrimContextStore::unconfigure(QString* error)
{
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue),
                                 QString(), error);
}

namespace {

// Runs one statement on the store; false with the reason in *error.
[[nodiscard]] bool runOn(const QString& folder, const QString& sql, const QVariantList& values,
                         QString* error)
{
    Session session;
    if (!openSession(session, folder, true, error)) return false;
    // Success means that the statement ran. The number of rows it changed is not looked at, so an
    // UPDATE that matches nothing also returns true.
    if (session.db.execute(sql, values)) return true;
    if (error) *error = session.db.lastError();
    return false;
}

// Inserts a look-up row of a database that exists; its uri, 0 on failure (*error).
int32_t insertLookup(const QString& folder, const QString& db, const QString& sql, const QVariantList& values,
                     QString* error)
{
    Session session;
    if (!openSession(session, folder, true, error)) return 0;
    // The database is looked up first so that an unknown id gives a readable reason and no row is
    // written for it.
    const Db::Recordset known = session.db.query(QStringLiteral("SELECT id FROM databases WHERE id = ?"), {db});
    if (known.isNull() || known.rowCount() == 0) {
        if (error) *error = QStringLiteral("The store has no database ") + db;
        return 0;
    }
    if (!session.db.execute(sql, values)) {
        if (error) *error = session.db.lastError();
        return 0;
    }
    // SQLite keeps last_insert_rowid per connection, so this has to run on the same session as the
    // INSERT and before any other insert on it.
    const Db::Recordset id = session.db.query(QStringLiteral("SELECT last_insert_rowid()"));
    return id.isNull() || id.rowCount() == 0 ? 0 : id.row(0).at(0).toInt();
}

// Turns a null QString into an empty, non-null one, so that a text that was never set is bound as
// text; other strings pass through unchanged.
QString storeText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

// The id becomes a folder name below the documents folder, which is why it must be a plain name;
// the display name is free text. With OR IGNORE, a row that conflicts with an existing one is
// skipped and the call still succeeds, leaving the stored name as it was.
bool TrimContextStore::addDatabase(const QString& id, const QString& name, QString* error)
{
    if (!isPlainName(id)) {
        if (error) *error = QStringLiteral("\"") + id + QStringLiteral("\" is not a database id");
        return false;
    }
    return runOn(m_folder, QStringLiteral("INSERT OR IGNORE INTO databases (id, name) VALUES (?, ?)"), {id, storeText(name)},
                 error);
}

bool TrimContextStore::setConnectRefused(const QString& id, bool refused, QString* error)
{
    return runOn(m_folder, QStringLiteral("UPDATE databases SET connect_refused = ? WHERE id = ?"), {refused ? 1 : 0, id},
                 error);
}

int32_t TrimContextStore::addRecordType(const QString& db, const QString& name)
{
    return insertLookup(m_folder, db, QStringLiteral("INSERT INTO record_types (db, name) VALUES (?, ?)"),
                        {db, storeText(name)}, &m_lastError);
}

int32_t TrimContextStore::addLocation(const QString& db, const QString& name, bool active)
{
    return insertLookup(m_folder, db, QStringLiteral("INSERT INTO locations (db, name, active) VALUES (?, ?, ?)"),
                        {db, storeText(name), active ? 1 : 0}, &m_lastError);
}

int32_t TrimContextStore::addClassification(const QString& db, const QString& name, int32_t parentUri)
{
    return insertLookup(m_folder, db,
                        QStringLiteral("INSERT INTO classifications (db, name, parent_uri) VALUES (?, ?, ?)"),
                        {db, storeText(name), parentUri}, &m_lastError);
}

int32_t TrimContextStore::addCaveat(const QString& db, const QString& name)
{
    return insertLookup(m_folder, db, QStringLiteral("INSERT INTO caveats (db, name) VALUES (?, ?)"),
                        {db, storeText(name)}, &m_lastError);
}

int32_t TrimContextStore::addSecurityLevel(const QString& db, const QString& name)
{
    return insertLookup(m_folder, db, QStringLiteral("INSERT INTO security_levels (db, name) VALUES (?, ?)"),
                        {db, storeText(name)}, &m_lastError);
}

int32_t TrimContextStore::addActionType(const QString& db, const QString& name, int32_t dayCount,
                                        int32_t defaultLocationUri)
{
    return insertLookup(
        m_folder, db,
        QStringLiteral("INSERT INTO action_types (db, name, day_count, default_location_uri) VALUES (?, ?, ?, ?)"),
        {db, storeText(name), dayCount, defaultLocationUri}, &m_lastError);
}

// Sets the whole content of a look-up set: the set's row is kept if there is one, its old items
// are deleted and the new ones are inserted with positions from 0. Calling it with {X, Y} on a set
// of A, B, C leaves X at 0 and Y at 1. The transaction is there so that the deletion is not
// committed without the new items.
bool TrimContextStore::addLookupSet(const QString& db, const QString& name, const QStringList& items)
{
    Session session;
    if (!openSession(session, m_folder, true, &m_lastError)) return false;
    Db::Transaction transaction(session.db);
    bool ok = transaction.isActive() &&
              session.db.execute(QStringLiteral("INSERT OR IGNORE INTO lookup_sets (db, name) VALUES (?, ?)"),
                                 {db, storeText(name)}) &&
              session.db.execute(QStringLiteral("DELETE FROM lookup_items WHERE db = ? AND set_name = ?"), {db, name});
    // Testing ok in the loop condition stops at the first failed insert, so the reason read below
    // belongs to that statement and not to a later one.
    for (int i = 0; ok && i < items.size(); ++i)
        ok = session.db.execute(
            QStringLiteral("INSERT INTO lookup_items (db, set_name, position, item) VALUES (?, ?, ?, ?)"),
            {db, name, i, storeText(items[i])});
    if (ok && transaction.commit()) return true;
    m_lastError = session.db.lastError();
    return false;
}

int32_t TrimContextStore::addFieldDefinition(const QString& db, const QString& name, const QString& type)
{
    return insertLookup(m_folder, db, QStringLiteral("INSERT INTO field_definitions (db, name, type) VALUES (?, ?, ?)"),
                        {db, storeText(name), storeText(type)}, &m_lastError);
}

// The caller picks the id here, unlike the other definitions, whose uri comes from the insert. OR
// REPLACE lets a conflicting row be overwritten, so a caption can be changed by adding it again.
bool TrimContextStore::addPropertyDefinition(const QString& db, int32_t id, const QString& caption)
{
    return runOn(m_folder,
                 QStringLiteral("INSERT OR REPLACE INTO property_definitions (db, id, caption) VALUES (?, ?, ?)"),
                 {db, id, storeText(caption)}, &m_lastError);
}

// Checks the database, the file and the number before anything is written, then hands the record
// to saveRecord. Returns the new uri, or 0 with the reason in both m_lastError and error.
int32_t TrimContextStore::addRecord(const QString& db, const NewRecord& record, QString* error)
{
    const auto fail = [&](const QString& reason) {
        m_lastError = reason;
        if (error) *error = reason;
        return 0;
    };
    Session session;
    QString reason;
    if (!openSession(session, m_folder, true, &reason)) return fail(reason);
    const Db::Recordset known = session.db.query(QStringLiteral("SELECT id FROM databases WHERE id = ?"), {db});
    if (known.isNull() || known.rowCount() == 0) return fail(QStringLiteral("The store has no database ") + db);
    if (!record.file.isEmpty() && !QFileInfo(record.file).isFile())
        return fail(QStringLiteral("No file ") + record.file);
    if (!record.number.isEmpty() && recordUriByNumber(session, db, record.number) != 0)
        return fail(QStringLiteral("The database has a record numbered ") + record.number);
    // The uri is left unset so that saveRecord inserts a new row and fills the uri in; an empty
    // number is likewise filled in there.
    StoredRecord stored;
    stored.number = record.number;
    stored.title = record.title;
    stored.notes = record.notes;
    stored.recordType = record.recordType;
    stored.containerUri = record.containerUri;
    stored.checkedOutTo = record.checkedOutTo;
    PendingDocument document;
    document.source = record.file;
    if (!saveRecord(session, db, stored, document, {}, &reason)) return fail(reason);
    return stored.uri;
}

// Numbers count records in one go and titles them with the prefix followed by 1, 2, 3 and so on.
// With next_number 7 in 2026, a count of 3 and "2026/00008" already used, the records get
// 2026/00007, 2026/00009 and 2026/00010, and next_number becomes 11.
bool TrimContextStore::addRecords(const QString& db, const QString& recordType, const QString& titlePrefix,
                                  int32_t count, QString* error)
{
    const auto fail = [&](const QString& reason) {
        m_lastError = reason;
        if (error) *error = reason;
        return false;
    };
    Session session;
    QString reason;
    if (!openSession(session, m_folder, true, &reason)) return fail(reason);
    const Db::Recordset next = session.db.query(QStringLiteral("SELECT next_number FROM databases WHERE id = ?"), {db});
    if (next.isNull() || next.rowCount() == 0) return fail(QStringLiteral("The store has no database ") + db);
    // Numbers already used, in upper case. The generated ones hold only digits and a slash, so
    // they can be compared as they are.
    QSet<QString> taken;
    const Db::Recordset numbers = session.db.query(QStringLiteral("SELECT number FROM records WHERE db = ?"), {db});
    for (int i = 0; !numbers.isNull() && i < numbers.rowCount(); ++i)
        taken.insert(numbers.row(i).at(0).toString().toUpper());
    qlonglong sequence = next.row(0).at(0).toLongLong();
    const QString year = QString::number(QDate::currentDate().year());
    const QString created = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    // The numbers and titles go as one bound JSON array into one statement.
    QJsonArray rows;
    for (int32_t n = 1; n <= count; ++n) {
        QString number;
        // The sequence moves on at every try, also when the number is taken, so numbers made in
        // this run cannot repeat and need not be added to the set. Five is a minimum width: 100000
        // is written with six digits.
        do {
            number = year + u'/' + QStringLiteral("%1").arg(sequence++, 5, 10, QLatin1Char('0'));
        } while (taken.contains(number));
        rows.append(QJsonArray{number, titlePrefix + QString::number(n)});
    }
    // The rows and the advanced counter are committed together, so the counter cannot fall behind
    // the records. The SELECT orders by the array index as a number, so that rows go in by
    // sequence; ordered as text, index 10 would come before 2.
    Db::Transaction transaction(session.db);
    if (!transaction.isActive()) return fail(session.db.lastError());
    if (count > 0 &&
        !session.db.execute(QStringLiteral("INSERT INTO records (db, number, title, record_type, date_created) SELECT ?, "
                                           "json_extract(value, '$[0]'), json_extract(value, '$[1]'), ?, ? FROM "
                                           "json_each(?) ORDER BY CAST(key AS INTEGER)"),
                            {db, storeText(recordType), created,
                             QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}))
        return fail(session.db.lastError());
    if (!session.db.execute(QStringLiteral("UPDATE databases SET next_number = ? WHERE id = ?"), {sequence, db}) ||
        !transaction.commit())
        return fail(session.db.lastError());
    return true;
}

// An empty list can mean an empty database or a failure. The error is cleared at the start so that
// afterwards m_lastError tells the two apart.
QList<StoredRecord> TrimContextStore::records(const QString& db) const
{
    m_lastError.clear();
    QList<StoredRecord> list;
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return list;
    const Db::Recordset r = session.db.query(QStringLiteral("SELECT uri FROM records WHERE db = ? ORDER BY uri"), {db});
    if (r.isNull()) {
        m_lastError = QStringLiteral("The TRIM store ") + m_folder + QStringLiteral(" cannot be read: ") +
                      session.db.lastError();
        return list;
    }
    // loadRecords takes at most kPageSize uris at once, so 1200 records are read as pages of 500,
    // 500 and 200.
    for (int first = 0; first < r.rowCount(); first += kPageSize) {
        QList<int32_t> uris;
        for (int i = first; i < r.rowCount() && i < first + kPageSize; ++i)
            uris << r.row(i).at(0).toInt();
        const QHash<int32_t, StoredRecord> page = loadRecords(session, db, uris);
        // Walks the uris and not the hash, because QHash has no defined order and the list is to
        // stay sorted by uri.
        for (const int32_t uri : uris) {
            // loadRecords leaves out what it does not find. One gap drops the whole result, so a
            // caller does not take a partial list for the full one; the reason is the database's
            // error or, if there is none, the missing uri.
            if (!page.contains(uri)) {
                const QString reason = session.db.lastError();
                m_lastError = QStringLiteral("The TRIM store ") + m_folder + QStringLiteral(" cannot be read: ") +
                              (reason.isEmpty() ? QStringLiteral("the record of URI ") + QString::number(uri) +
                                                      QStringLiteral(" is missing")
                                                : reason);
                return {};
            }
            list.append(page.value(uri));
        }
    }
    return list;
}

bool TrimContextStore::record(const QString& db, int32_t uri, StoredRecord* out) const
{
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return false;
    if (loadRecord(session, db, uri, out)) return true;
    m_lastError = QStringLiteral("The database ") + db + QStringLiteral(" has no record of URI ") + QString::number(uri);
    return false;
}

// When several records share the title, the one with the lowest uri is returned.
int32_t TrimContextStore::recordUriByTitle(const QString& db, const QString& title) const
{
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return 0;
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT uri FROM records WHERE db = ? AND title = ? ORDER BY uri LIMIT 1"), {db, title});
    return r.isNull() || r.rowCount() == 0 ? 0 : r.row(0).at(0).toInt();
}

// Lists what is on disk without consulting the tables, so a file no row refers to shows up as
// well. QDirIterator promises no order, hence the sort.
QStringList TrimContextStore::storedFiles() const
{
    QStringList files;
    QDirIterator it(QDir(m_folder).filePath(QLatin1String(kDocumentsFolder)), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace TrimContext
