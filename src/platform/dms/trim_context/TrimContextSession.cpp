#include "platform/dms/trim_context/TrimContextSession.h"
#include "platform/dms/StandInStore.h"

#include "platform/system/FileOps.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaType>
#include <QRegularExpression>

#include <functional>

namespace TrimContext::Detail {

namespace {

// Each statement says IF NOT EXISTS, so running the list over an existing store changes nothing
// there; a column added to a CREATE TABLE does not reach a table that already exists. There are no
// foreign keys: references are plain uris with 0 for none, and dependent rows must be deleted by
// hand. AUTOINCREMENT keeps SQLite from giving a removed record's uri to a later one. NOCASE on
// records.number makes number look-ups ignore ASCII case. record_values.value has no declared
// type, so type_id carries the Qt type beside it.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS databases (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
    "connect_refused INTEGER NOT NULL DEFAULT 0, next_number INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS record_types (uri INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, "
    "name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS locations (uri INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, "
    "name TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS classifications (uri INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, "
    "name TEXT NOT NULL, parent_uri INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS caveats (uri INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, "
    "name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS security_levels (uri INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, "
    "name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS action_types (uri INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, "
    "name TEXT NOT NULL, day_count INTEGER NOT NULL DEFAULT 0, default_location_uri INTEGER NOT NULL "
    "DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS lookup_sets (db TEXT NOT NULL, name TEXT NOT NULL, PRIMARY KEY (db, name))",
    "CREATE TABLE IF NOT EXISTS lookup_items (db TEXT NOT NULL, set_name TEXT NOT NULL, position INTEGER "
    "NOT NULL, item TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS field_definitions (uri INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, "
    "name TEXT NOT NULL, type TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS property_definitions (db TEXT NOT NULL, id INTEGER NOT NULL, caption TEXT "
    "NOT NULL, PRIMARY KEY (db, id))",
    "CREATE TABLE IF NOT EXISTS records (uri INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, "
    "number TEXT NOT NULL COLLATE NOCASE, title TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '', "
    "record_type TEXT NOT NULL, container_uri INTEGER NOT NULL DEFAULT 0, date_created TEXT NOT NULL "
    "DEFAULT '', date_due TEXT NOT NULL DEFAULT '', external_id TEXT NOT NULL DEFAULT '', "
    "classification_uri INTEGER NOT NULL DEFAULT 0, security_level TEXT NOT NULL DEFAULT '', "
    "finalised INTEGER NOT NULL DEFAULT 0, checked_out_to TEXT NOT NULL DEFAULT '', "
    "next_slot INTEGER NOT NULL DEFAULT 1)",
    "CREATE INDEX IF NOT EXISTS records_number ON records (db, number)",
    "CREATE INDEX IF NOT EXISTS records_container ON records (container_uri)",
    "CREATE TABLE IF NOT EXISTS record_locations (uri INTEGER NOT NULL, role TEXT NOT NULL, "
    "location_uri INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS record_caveats (uri INTEGER NOT NULL, position INTEGER NOT NULL, "
    "caveat TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS record_actions (uri INTEGER NOT NULL, position INTEGER NOT NULL, "
    "action_type TEXT NOT NULL, responsible_uri INTEGER NOT NULL, start_days INTEGER NOT NULL, "
    "start_hours INTEGER NOT NULL, start_minutes INTEGER NOT NULL)",
    // kind "F": a user-defined field, "P": a property (by its caption).
    "CREATE TABLE IF NOT EXISTS record_values (uri INTEGER NOT NULL, kind TEXT NOT NULL, position INTEGER "
    "NOT NULL, name TEXT NOT NULL, value, type_id INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS revisions (uri INTEGER NOT NULL, revision INTEGER NOT NULL, file TEXT NOT "
    "NULL, PRIMARY KEY (uri, revision))",
    "CREATE TABLE IF NOT EXISTS renditions (id INTEGER PRIMARY KEY AUTOINCREMENT, uri INTEGER NOT NULL, "
    "type INTEGER NOT NULL, description TEXT NOT NULL, notes TEXT NOT NULL, file TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS record_locations_uri ON record_locations (uri)",
    "CREATE INDEX IF NOT EXISTS record_caveats_uri ON record_caveats (uri)",
    "CREATE INDEX IF NOT EXISTS record_actions_uri ON record_actions (uri)",
    "CREATE INDEX IF NOT EXISTS record_values_uri ON record_values (uri)",
    "CREATE INDEX IF NOT EXISTS renditions_uri ON renditions (uri)",
};

// Tables of a record's attribute rows, emptied and written again at each save.
const char* const kAttributeTables[] = {"record_locations", "record_caveats", "record_actions",
                                        "record_values"};

// One switch for the whole process, not one per session or database, so a call set to fail fails
// wherever it is asked about.
StandInStore::FailingCall& failingSwitch()
{
    static StandInStore::FailingCall failing;
    return failing;
}
// The switch as the test set it ("Save" or "Save:2").
QString& failingText()
{
    static QString text;
    return text;
}
// Counts the times the connections were dropped, starting at 1. It only goes up, so a number
// remembered earlier never becomes current again.
uint64_t& generation()
{
    static uint64_t g = 1;
    return g;
}

// A text for a NOT NULL column: never the null text, which binds as NULL.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// An invalid date is stored as "", which dateOf turns back into an invalid QDateTime, so the NOT
// NULL date columns need no special value. Milliseconds are kept so that a date survives saving
// and loading unchanged.
QString dateText(const QDateTime& when)
{
    return when.isValid() ? when.toString(Qt::ISODateWithMs) : QStringLiteral("");
}
QDateTime dateOf(const QString& text)
{
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

// SQLite knows only integers, reals, texts and blobs, so the type noted at save is put back here:
// a Boolean that comes back as the integer 1 becomes true again. An unknown type or a null value
// gives an invalid QVariant, which stands for "no value".
QVariant storedValue(const QVariant& value, int typeId)
{
    if (typeId == QMetaType::UnknownType || value.isNull()) return QVariant();
    QVariant v = value;
    if (v.metaType().id() != typeId) v.convert(QMetaType(typeId));
    return v;
}

// The target's folder is made first because a slot folder does not exist until its file is stored;
// mkpath also succeeds when the folder is already there. copyOver reports success as 0.
[[nodiscard]] bool copyInto(const QString& source, const QString& target)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) return false;
    return FileOps::copyOver(source, target) == 0;
}

// Removes a stored file and its slot folder when that is empty then.
void removeStoredFile(const QString& path)
{
    // storedFilePath answers "" for a name it does not accept, and such an answer can end up in
    // the list of files to remove.
    if (path.isEmpty()) return;
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).absolutePath());
}

} // namespace

// False leaves the reason in *error. With create the caller decides whether a store that is not
// there yet may be made.
bool openSession(Session& session, const QString& folder, bool create, QString* error)
{
    // Made absolute once, so that paths built from it later do not depend on the current working
    // directory.
    session.folder = QDir(folder).absolutePath();
    return StandInStore::Open(session.db, folder, QLatin1String(kDatabaseFile), create, kSchema,
                              QStringLiteral("The TRIM store"), error);
}

bool isPlainName(const QString& name)
{
    return StandInStore::IsPlainName(name);
}

// Turns any source path into a name that can stand as one file in a slot folder. For example
// "C:\in\Bill#7.tif" loses its folders and becomes "Bill_7.tif". Two sources may give the same
// name; the slot folders keep them apart, not this function.
QString safeFileName(const QString& name)
{
    QString base = name;
    // Backslashes count as separators on every platform; on Linux a Windows path would otherwise
    // be taken as one long file name.
    base.replace(u'\\', u'/');
    base = base.mid(base.lastIndexOf(u'/') + 1);
    QString safe;
    safe.reserve(base.size());
    for (const QChar c : base) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'.' || c == u'_' || c == u'-' || c == u' ';
        safe += plain ? c : QChar(u'_');
    }
    // Leading dots go so that the result is never "." or ".." and never a hidden file on Linux. A
    // name made of dots and blanks alone ends up empty and becomes "document" below.
    while (safe.startsWith(u'.') || safe.startsWith(u' '))
        safe.remove(0, 1);
    safe = safe.trimmed();
    // Cut from the left so that the extension survives: a name of 130 characters loses its first
    // 10 and still ends in ".tif".
    if (safe.size() > 120) safe = safe.right(120);
    return safe.isEmpty() ? QStringLiteral("document") : safe;
}

// Resolves a stored relative name to a full path, or gives "" when the name is empty, absolute or
// leads out of the session folder. Callers must treat "" as "no such file".
QString storedFilePath(const Session& session, const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative)) return QString();
    const QString root = QDir::cleanPath(session.folder);
    const QString path = QDir::cleanPath(root + u'/' + relative);
    // The comparison is made after cleanPath has resolved "..", and with the slash included. With
    // the root /srv/store, "../x" becomes /srv/x and is refused, and so is "../store2/x", which
    // would pass if only "/srv/store" were compared.
    return path.startsWith(root + u'/') ? path : QString();
}

// These texts are what record_locations.role holds. Changing one separates the rows already stored
// from their role, and a new enumerator needs its own case, since a value without one gives a null
// text.
QString roleName(LocationRole role)
{
    switch (role) {
    case LocationRole::Addressee:
        return QStringLiteral("Addressee");
    case LocationRole::Author:
        return QStringLiteral("Author");
    case LocationRole::Client:
        return QStringLiteral("Client");
    case LocationRole::Creator:
        return QStringLiteral("Creator");
    case LocationRole::Home:
        return QStringLiteral("Home");
    case LocationRole::Owner:
        return QStringLiteral("Owner");
    case LocationRole::PrimaryContact:
        return QStringLiteral("PrimaryContact");
    case LocationRole::Current:
        return QStringLiteral("Current");
    }
    return QString();
}

// Loads many records with one statement per table instead of one set per record. The result is
// keyed by uri, so repeated uris collapse and the caller's order is not kept. A uri missing from
// it was not found, belongs to another database or could not be read.
QHash<int32_t, StoredRecord> loadRecords(Session& session, const QString& db, const QList<int32_t>& uris)
{
    QHash<int32_t, StoredRecord> found;
    if (uris.isEmpty()) return found;
    // The uris go as one bound JSON array: a statement with hundreds of markers takes
    // longer to parse than to run.
    QStringList numbers;
    for (const int32_t uri : uris)
        numbers << QString::number(uri);
    // For the uris 3, 8 and 12 the single bound value is the text "[3,8,12]", which json_each
    // turns into three rows.
    const QVariantList values{u'[' + numbers.join(u',') + u']'};
    const QString in = QStringLiteral(" IN (SELECT value FROM json_each(?))");
    // The statement text must end with the column to compare, since " IN (...)" is put straight
    // after it. Both texts are constants from this function; only the uris vary, and they are
    // bound.
    const auto rows = [&](const char* sql, const char* order) {
        return session.db.query(QLatin1String(sql) + in + QStringLiteral(" ORDER BY ") + QLatin1String(order),
                                values);
    };
    // The database is compared here rather than in the statement, so that the search goes by
    // the uri alone and not along the index of every record of that database.
    const Db::Recordset r =
        rows("SELECT uri, number, title, notes, record_type, container_uri, date_created, date_due, "
             "external_id, classification_uri, security_level, finalised, checked_out_to, db FROM "
             "records WHERE uri",
             "uri");
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
        const QVariantList& row = r.row(i);
        if (row.at(13).toString() != db) continue;
        // The numbers below follow the column order of the SELECT above; a column put in the
        // middle shifts all those after it, including db at 13.
        StoredRecord record;
        record.uri = row.at(0).toInt();
        record.number = row.at(1).toString();
        record.title = row.at(2).toString();
        record.notes = row.at(3).toString();
        record.recordType = row.at(4).toString();
        record.containerUri = row.at(5).toInt();
        record.dateCreated = dateOf(row.at(6).toString());
        record.dateDue = dateOf(row.at(7).toString());
        record.externalId = row.at(8).toString();
        record.classificationUri = row.at(9).toInt();
        record.securityLevel = row.at(10).toString();
        record.finalised = row.at(11).toInt() != 0;
        record.checkedOutTo = row.at(12).toString();
        found.insert(record.uri, record);
    }
    // Without a record to attach them to, the six attribute queries below would be wasted.
    if (found.isEmpty()) return found;
    // Each attribute row goes to its record; rows of records of another database are passed over.
    const auto forEach = [&](const Db::Recordset& set,
                             const std::function<void(StoredRecord&, const QVariantList&)>& take) {
        for (int i = 0; !set.isNull() && i < set.rowCount(); ++i) {
            const auto it = found.find(set.row(i).at(0).toInt());
            if (it != found.end()) take(*it, set.row(i));
        }
    };
    // This table has no position column. saveRecord inserts the locations in list order, so rowid
    // gives that order back.
    forEach(rows("SELECT uri, role, location_uri FROM record_locations WHERE uri", "uri, rowid"),
            [](StoredRecord& record, const QVariantList& row) {
                record.locations.append({row.at(1).toString(), row.at(2).toInt()});
            });
    forEach(rows("SELECT uri, caveat FROM record_caveats WHERE uri", "uri, position"),
            [](StoredRecord& record, const QVariantList& row) { record.caveats << row.at(1).toString(); });
    forEach(rows("SELECT uri, action_type, responsible_uri, start_days, start_hours, start_minutes FROM "
                 "record_actions WHERE uri",
                 "uri, position"),
            [](StoredRecord& record, const QVariantList& row) {
                record.actions.append({row.at(1).toString(), row.at(2).toInt(), row.at(3).toInt(),
                                       row.at(4).toInt(), row.at(5).toInt()});
            });
    // Fields and properties share this table and one run of positions; kind "P" goes to the
    // properties and anything else to the fields. Within each list the saved order is kept.
    forEach(
        rows("SELECT uri, kind, name, value, type_id FROM record_values WHERE uri", "uri, position"),
        [](StoredRecord& record, const QVariantList& row) {
            const std::pair<QString, QVariant> entry{row.at(2).toString(),
                                                     storedValue(row.at(3), row.at(4).toInt())};
            (row.at(1).toString() == QLatin1String("P") ? record.properties : record.fields).append(entry);
        });
    // Rising revision order makes the last entry the latest revision. The entries are full paths
    // here, while the table holds relative ones.
    forEach(rows("SELECT uri, file FROM revisions WHERE uri", "uri, revision"),
            [&session](StoredRecord& record, const QVariantList& row) {
                record.revisions << storedFilePath(session, row.at(1).toString());
            });
    forEach(rows("SELECT uri, type, description, notes, file FROM renditions WHERE uri", "uri, id"),
            [&session](StoredRecord& record, const QVariantList& row) {
                record.renditions.append({row.at(1).toInt(), row.at(2).toString(), row.at(3).toString(),
                                          storedFilePath(session, row.at(4).toString())});
            });
    return found;
}

// out may be null when the caller only wants to know whether that database has the record; on
// false it is left untouched.
bool loadRecord(Session& session, const QString& db, int32_t uri, StoredRecord* out)
{
    const QHash<int32_t, StoredRecord> found = loadRecords(session, db, {uri});
    if (!found.contains(uri)) return false;
    if (out) *out = found.value(uri);
    return true;
}

// Gives what loadRecords leaves out: the row ids, which tell saveRecord which renditions to keep.
// storedFile stays relative as in the table and must go through storedFilePath before use. A
// failed read gives an empty list, like a record without renditions.
QList<PendingRendition> renditionRows(Session& session, int32_t uri)
{
    QList<PendingRendition> list;
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT id, type, description, notes, file FROM renditions WHERE uri = ? ORDER BY id"),
        {uri});
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
        PendingRendition p;
        p.id = r.row(i).at(0).toLongLong();
        p.type = r.row(i).at(1).toInt();
        p.description = r.row(i).at(2).toString();
        p.notes = r.row(i).at(3).toString();
        p.storedFile = r.row(i).at(4).toString();
        list.append(p);
    }
    return list;
}

// Returns 0 both when no record has the number and when the read failed; *error is empty in the
// first case and holds the reason in the second. If several records share the number, the one with
// the lowest uri is taken.
int32_t recordUriByNumber(Session& session, const QString& db, const QString& number, QString* error)
{
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT uri FROM records WHERE db = ? AND number = ? ORDER BY uri LIMIT 1"),
        {db, number});
    if (error) *error = r.isNull() ? session.db.lastError() : QString();
    return r.isNull() || r.rowCount() == 0 ? 0 : r.row(0).at(0).toInt();
}

// Takes the database's counter and steps on until a number is free. With the counter at 7 in 2026
// and "2026/00007" taken, it returns "2026/00008" and stores 9. The counter runs on across years.
// saveRecord calls this inside its transaction, so the moved counter is committed together with
// the record.
QString nextRecordNumber(Session& session, const QString& db)
{
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT next_number FROM databases WHERE id = ?"), {db});
    // A missing or unreadable counter starts at 1; the look-ups below then pass over what is in
    // use.
    int64_t next = r.isNull() || r.rowCount() == 0 ? 1 : r.row(0).at(0).toLongLong();
    const QString year = QString::number(QDate::currentDate().year());
    QString number;
    do {
        // Five digits is a minimum width: 42 gives "00042", while 123456 is written in full.
        number = year + u'/' + QStringLiteral("%1").arg(next++, 5, 10, QLatin1Char('0'));
    } while (recordUriByNumber(session, db, number) != 0);
    // The loop above passes over numbers in use: a counter not moved on costs a look-up, never
    // a number given twice.
    static_cast<void>(session.db.execute(QStringLiteral("UPDATE databases SET next_number = ? WHERE id = ?"),
                                         {qlonglong(next), db}));
    return number;
}

// Writes the whole record in one transaction: its row, its attribute lists, a new document if
// there is one, and the renditions. Files are copied in before the commit, and the ones they
// replace are deleted only after it. renditions must be the complete wanted list, because stored
// ones missing from it are removed. On success record is read back from the store; on failure it
// is as the caller passed it.
bool saveRecord(Session& session, const QString& db, StoredRecord& record, const PendingDocument& document,
                const QList<PendingRendition>& renditions, QString* error)
{
    QStringList copied;   // files copied in: removed when the save fails
    QStringList obsolete; // files replaced or removed: removed after the commit
    const StoredRecord before = record;
    // Every failing exit must go through here. The files copied so far are removed, since no
    // committed row will name them.
    const auto fail = [&](const QString& reason) {
        for (const QString& file : copied)
            removeStoredFile(file);
        // A new record has its uri and number filled in along the way. Were they kept, the next
        // save would take the record for an existing one and update a row that was never
        // committed.
        record = before;
        if (error) *error = reason;
        return false;
    };
    const auto dbFail = [&] {
        return fail(QStringLiteral("The record could not be saved: ") + session.db.lastError());
    };
    // The id becomes a folder name in the document paths below, so it is checked before anything
    // is written.
    if (!isPlainName(db)) return fail(QStringLiteral("\"") + db + QStringLiteral("\" is not a database id"));

    Db::Transaction transaction(session.db);
    if (!transaction.isActive()) return dbFail();
    // Must be read before the uri is filled in below; the rendition clean-up near the end still
    // needs the answer.
    const bool isNew = record.uri == 0;
    if (isNew) {
        if (record.number.trimmed().isEmpty()) record.number = nextRecordNumber(session, db);
        if (!record.dateCreated.isValid()) record.dateCreated = QDateTime::currentDateTime();
        // Only the columns without a default are given here. The UPDATE below writes the rest for
        // new and existing records alike, so there is one full column list to maintain.
        if (!session.db.execute(
                QStringLiteral("INSERT INTO records (db, number, title, record_type) VALUES (?, ?, ?, ?)"),
                {db, record.number, notNull(record.title), notNull(record.recordType)}))
            return dbFail();
        // Has to follow the INSERT directly: any other insert on this connection would change the
        // answer.
        const Db::Recordset id = session.db.query(QStringLiteral("SELECT last_insert_rowid()"));
        if (id.isNull() || id.rowCount() == 0) return dbFail();
        record.uri = id.row(0).at(0).toInt();
    }
    // No row affected means the record is no longer in the table, for example because it was
    // removed after it was loaded. The save stops there, or attribute rows would be written for a
    // record that does not exist.
    if (!session.db.execute(
            QStringLiteral(
                "UPDATE records SET number = ?, title = ?, notes = ?, record_type = ?, container_uri = ?, "
                "date_created = ?, date_due = ?, external_id = ?, classification_uri = ?, "
                "security_level = ?, finalised = ?, checked_out_to = ? WHERE uri = ?"),
            {notNull(record.number), notNull(record.title), notNull(record.notes), notNull(record.recordType),
             record.containerUri, dateText(record.dateCreated), dateText(record.dateDue),
             notNull(record.externalId), record.classificationUri, notNull(record.securityLevel),
             record.finalised ? 1 : 0, notNull(record.checkedOutTo), record.uri}) ||
        session.db.rowsAffected() == 0)
        return dbFail();

    // The lists are emptied and written anew, so entries that were removed or reordered in the
    // object need no comparison with what is stored.
    for (const char* table : kAttributeTables)
        if (!session.db.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                                    QStringLiteral(" WHERE uri = ?"),
                                {record.uri}))
            return dbFail();
    for (const auto& [role, location] : record.locations)
        if (!session.db.execute(
                QStringLiteral("INSERT INTO record_locations (uri, role, location_uri) VALUES (?, ?, ?)"),
                {record.uri, role, location}))
            return dbFail();
    for (int i = 0; i < record.caveats.size(); ++i)
        if (!session.db.execute(
                QStringLiteral("INSERT INTO record_caveats (uri, position, caveat) VALUES (?, ?, ?)"),
                {record.uri, i, record.caveats[i]}))
            return dbFail();
    for (int i = 0; i < record.actions.size(); ++i) {
        const StoredAction& a = record.actions[i];
        if (!session.db.execute(
                QStringLiteral(
                    "INSERT INTO record_actions (uri, position, action_type, responsible_uri, start_days, "
                    "start_hours, start_minutes) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {record.uri, i, a.actionType, a.responsibleLocationUri, a.startDays, a.startHours,
                 a.startMinutes}))
            return dbFail();
    }
    // One counter runs through both lists: two fields and one property get 0 and 1 under "F" and 2
    // under "P".
    int position = 0;
    for (const auto& [kind, list] : {std::pair{"F", &record.fields}, std::pair{"P", &record.properties}})
        for (const auto& [name, value] : *list)
            if (!session.db.execute(
                    QStringLiteral(
                        "INSERT INTO record_values (uri, kind, position, name, value, type_id) VALUES "
                        "(?, ?, ?, ?, ?, ?)"),
                    {record.uri, QLatin1String(kind), position++, name, value, value.metaType().id()}))
                return dbFail();

    // Stored files go into slots of their own, so that a failed save never touches a file
    // that a saved revision or rendition still names.
    const Db::Recordset slotRow =
        session.db.query(QStringLiteral("SELECT next_slot FROM records WHERE uri = ?"), {record.uri});
    if (slotRow.isNull() || slotRow.rowCount() == 0) return dbFail();
    // Documents and renditions draw from the same counter. For record 12 with the counter at 3, a
    // document scan.tif goes to 12/d3/scan.tif below the database's folder, and a rendition saved
    // with it gets a folder starting with r4.
    int32_t slot = slotRow.row(0).at(0).toInt();
    const QString recordFolder =
        QLatin1String(kDocumentsFolder) + u'/' + db + u'/' + QString::number(record.uri) + u'/';
    // Copies one file into the next free slot and hands back the relative name for the table. The
    // target is noted in copied only once the copy succeeded. A source that is not a regular file
    // counts as a failure.
    const auto storeFile = [&](const QString& source, const char* prefix, QString* relative) {
        *relative =
            recordFolder + QLatin1String(prefix) + QString::number(slot++) + u'/' + safeFileName(source);
        const QString target = storedFilePath(session, *relative);
        if (target.isEmpty() || !QFileInfo(source).isFile() || !copyInto(source, target)) return false;
        copied << target;
        return true;
    };

    // An empty source means that the document was not changed, and the revisions stay as they are.
    if (!document.source.isEmpty()) {
        QString relative;
        if (!storeFile(document.source, "d", &relative))
            return fail(QStringLiteral("The document ") + document.source +
                        QStringLiteral(" could not be stored"));
        const Db::Recordset last = session.db.query(
            QStringLiteral("SELECT MAX(revision), COUNT(*) FROM revisions WHERE uri = ?"), {record.uri});
        if (last.isNull()) return dbFail();
        // MAX over no rows is NULL, which toInt makes 0, so 0 means that there is no revision yet.
        // The first document is therefore inserted as revision 1 even when newRevision is false;
        // with 3 revisions a new one becomes 4, or the file of 3 is exchanged.
        const int32_t current = last.row(0).at(0).toInt();
        if (document.newRevision || current == 0) {
            if (!session.db.execute(
                    QStringLiteral("INSERT INTO revisions (uri, revision, file) VALUES (?, ?, ?)"),
                    {record.uri, current + 1, relative}))
                return dbFail();
        } else {
            // The old file name has to be read before the UPDATE overwrites it; afterwards nothing
            // would lead to the file any more.
            const Db::Recordset old =
                session.db.query(QStringLiteral("SELECT file FROM revisions WHERE uri = ? AND revision = ?"),
                                 {record.uri, current});
            if (!old.isNull() && old.rowCount() > 0)
                obsolete << storedFilePath(session, old.row(0).at(0).toString());
            if (!session.db.execute(
                    QStringLiteral("UPDATE revisions SET file = ? WHERE uri = ? AND revision = ?"),
                    {relative, record.uri, current}))
                return dbFail();
        }
    }

    // Ids that survive this save. With 4 and 5 stored, and a list of 5 and a new file that is
    // given 9, kept holds 5 and 9, and 4 is deleted below.
    QList<int64_t> kept;
    for (const PendingRendition& p : renditions) {
        // An id above 0 marks a rendition that is already stored: only its notes and description
        // can change, its type and file stay. The condition on uri keeps an id of another record
        // from being touched.
        if (p.id > 0) {
            kept << p.id;
            if (!session.db.execute(
                    QStringLiteral(
                        "UPDATE renditions SET notes = ?, description = ? WHERE id = ? AND uri = ?"),
                    {notNull(p.notes), notNull(p.description), qlonglong(p.id), record.uri}))
                return dbFail();
            continue;
        }
        QString relative;
        if (!storeFile(p.source, "r", &relative))
            return fail(QStringLiteral("The rendition ") + p.source + QStringLiteral(" could not be stored"));
        if (!session.db.execute(
                QStringLiteral(
                    "INSERT INTO renditions (uri, type, description, notes, file) VALUES (?, ?, ?, ?, ?)"),
                {record.uri, p.type, notNull(p.description), notNull(p.notes), relative}))
            return dbFail();
        const Db::Recordset id = session.db.query(QStringLiteral("SELECT last_insert_rowid()"));
        if (id.isNull() || id.rowCount() == 0) return dbFail();
        kept << id.row(0).at(0).toLongLong();
    }
    if (!isNew)
        for (const PendingRendition& saved : renditionRows(session, record.uri))
            if (!kept.contains(saved.id)) {
                // Only noted here. Until the commit the stored row still names this file, and a
                // failure further on must find it in place.
                obsolete << storedFilePath(session, saved.storedFile);
                if (!session.db.execute(QStringLiteral("DELETE FROM renditions WHERE id = ?"),
                                        {qlonglong(saved.id)}))
                    return dbFail();
            }

    // Written in the same transaction as the rows that use the slots, so a later save does not
    // pick a slot that a committed file occupies.
    if (!session.db.execute(QStringLiteral("UPDATE records SET next_slot = ? WHERE uri = ?"),
                            {slot, record.uri}))
        return dbFail();
    if (!transaction.commit()) return dbFail();
    // From here on no row names these files. A file that cannot be deleted does not turn the save
    // into a failure.
    for (const QString& file : obsolete)
        removeStoredFile(file);
    StoredRecord saved;
    // The reload brings in what the save settled, such as the new revision's full path and the
    // stored renditions. If it cannot be read, record keeps the values just written, and the save
    // still counts as done.
    if (loadRecord(session, db, record.uri, &saved)) record = saved;
    return true;
}

// Refuses first, then deletes the rows in one transaction, and removes the files last.
bool removeRecordRows(Session& session, const QString& db, int32_t uri, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    // The id is part of the folder path that is deleted recursively at the end, so it must be a
    // plain name.
    if (!isPlainName(db)) return fail(QStringLiteral("\"") + db + QStringLiteral("\" is not a database id"));
    StoredRecord record;
    // Loading also checks the database: a uri that exists under another database id is refused
    // here, before the deletes below, which go by uri alone.
    if (!loadRecord(session, db, uri, &record))
        return fail(QStringLiteral("The database has no record of URI ") + QString::number(uri));
    // With no foreign keys, removing a container would leave its records pointing at a uri that is
    // gone.
    const Db::Recordset inside =
        session.db.query(QStringLiteral("SELECT COUNT(*) FROM records WHERE container_uri = ?"), {uri});
    if (inside.isNull()) return fail(session.db.lastError());
    if (inside.row(0).at(0).toInt() > 0)
        return fail(QStringLiteral("The record ") + record.number +
                    QStringLiteral(" contains other records"));
    {
        // The block ends the transaction before any file is touched; if a delete or the commit
        // fails, the documents are still there for the rows that remain.
        Db::Transaction transaction(session.db);
        if (!transaction.isActive()) return fail(session.db.lastError());
        for (const char* table : kAttributeTables)
            if (!session.db.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                                        QStringLiteral(" WHERE uri = ?"),
                                    {uri}))
                return fail(session.db.lastError());
        for (const char* sql : {"DELETE FROM revisions WHERE uri = ?", "DELETE FROM renditions WHERE uri = ?",
                                "DELETE FROM records WHERE uri = ?"})
            if (!session.db.execute(QString::fromLatin1(sql), {uri})) return fail(session.db.lastError());
        if (!transaction.commit()) return fail(session.db.lastError());
    }
    // This folder holds every slot of the record, documents and renditions alike, so the files
    // need not be looked up one by one. A record that never had a file has no folder, and that is
    // no error.
    const QString folder =
        storedFilePath(session, QLatin1String(kDocumentsFolder) + u'/' + db + u'/' + QString::number(uri));
    if (!folder.isEmpty() && QFileInfo::exists(folder) && !QDir(folder).removeRecursively())
        return fail(QStringLiteral("The files of record ") + record.number +
                    QStringLiteral(" could not be removed"));
    return true;
}

bool callFails(const char* call)
{
    return failingSwitch().fails(call);
}

uint64_t connectionGeneration()
{
    return generation();
}

// The wording the header promises for calls made to fail: "Save" gives "The TRIM server refused
// the call Save".
QString refusedText(const char* call)
{
    return QStringLiteral("The TRIM server refused the call ") + QLatin1String(call);
}

} // namespace TrimContext::Detail

// The switches of the store (TrimContextStore.h) live beside the state they set.
namespace TrimContext {

// The switch gets the parsed setting and failingText the text as given, for example "Save:2", so
// that failingCall can return it unchanged. Both must be set together.
void TrimContextStore::setFailingCall(const QString& call)
{
    Detail::failingSwitch().setFromText(call);
    Detail::failingText() = call;
}

QString TrimContextStore::failingCall()
{
    // The switch decides: once it has no name, the answer is empty, whatever text was kept from
    // before.
    return Detail::failingSwitch().name().isEmpty() ? QString() : Detail::failingText();
}

// Nothing is closed here. Moving the count on, say from 1 to 2, is enough to make the generation
// noted by an earlier connection differ from connectionGeneration().
void TrimContextStore::dropConnections()
{
    ++Detail::generation();
}

} // namespace TrimContext
