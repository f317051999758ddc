/*
 * Keeps a document server's data in one folder: servers, types, items, properties and version
 * records as database rows, and document content as files beside the database. openSession fills
 * the Session through which the other functions reach both. A new document gets its handle and row
 * from insertDocument first, since addVersion builds the file's path from that handle;
 * writeProperty then adds its custom properties. None of these begins or commits a transaction, so
 * the caller wraps the whole sequence in one and deletes the copied file itself on a rollback.
 * Handles and server ids start at 1, which leaves 0 free to mean "none" or "failed".
 */
#include "platform/dms/docushare/DocuShareSession.h"

#include "platform/registry/Registry.h"
#include "platform/system/FileOps.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <limits>

namespace DocuShare::Detail {

namespace {

// IF NOT EXISTS lets the statements run again on a store that has its tables, but it also means
// that a column added here does not reach a table that exists already. The NOCASE columns carry
// the case rules for addresses, user names and property names, so queries on them need no COLLATE
// of their own. properties.value has no declared type, so a number stays a number and a text stays
// a text.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS servers (id INTEGER PRIMARY KEY AUTOINCREMENT, address TEXT NOT NULL UNIQUE "
    "COLLATE NOCASE, next_handle INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS users (server INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE, "
    "password_hash TEXT NOT NULL, PRIMARY KEY (server, name))",
    "CREATE TABLE IF NOT EXISTS types (server INTEGER NOT NULL, num INTEGER NOT NULL, name TEXT NOT NULL, "
    "PRIMARY KEY (server, num))",
    // type_num 2: a collection; any other: a document of that type.
    "CREATE TABLE IF NOT EXISTS items (server INTEGER NOT NULL, handle INTEGER NOT NULL, parent INTEGER NOT NULL, "
    "type_num INTEGER NOT NULL, title TEXT NOT NULL, author TEXT NOT NULL DEFAULT '', comment TEXT NOT NULL "
    "DEFAULT '', description TEXT NOT NULL DEFAULT '', keywords TEXT NOT NULL DEFAULT '', summary TEXT NOT NULL "
    "DEFAULT '', mime_type TEXT NOT NULL DEFAULT '', owner TEXT NOT NULL DEFAULT '', PRIMARY KEY (server, handle))",
    "CREATE INDEX IF NOT EXISTS items_parent ON items (server, parent)",
    "CREATE TABLE IF NOT EXISTS properties (server INTEGER NOT NULL, handle INTEGER NOT NULL, name TEXT NOT NULL "
    "COLLATE NOCASE, code INTEGER NOT NULL, value, PRIMARY KEY (server, handle, name))",
    "CREATE TABLE IF NOT EXISTS versions (server INTEGER NOT NULL, handle INTEGER NOT NULL, number INTEGER NOT "
    "NULL, file TEXT NOT NULL, comment TEXT NOT NULL DEFAULT '', owner TEXT NOT NULL DEFAULT '', PRIMARY KEY "
    "(server, handle, number))",
};

// Turns a null text into an empty one, so that a field nobody set cannot arrive as NULL in a NOT
// NULL column. The columns' DEFAULT '' would not help there: it applies only when an INSERT leaves
// the column out.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A source file's ending as a stored file takes it.
QString storedEnding(const QString& source)
{
    // Only what follows the last dot counts: "scan.TIFF" gives "tiff", "a.tar.gz" gives "gz", and
    // a name without a dot gives "dat".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString ending = QFileInfo(source).suffix();
    return plain.match(ending).hasMatch() ? ending.toLower() : QStringLiteral("dat");
}

// A stored value read back in the type its code gives.
QVariant valueOf(int32_t code, const QVariant& stored)
{
    // A NULL value comes back as an invalid QVariant, not as 0, false or an empty text of the
    // code's type.
    if (stored.isNull()) return QVariant();
    switch (code) {
    // Undoes what writeProperty did to the value: booleans are stored as 1 or 0 and dates as ISO
    // text. String, URL, menu and e-mail codes fall to the default and come back as text.
    case kPropBoolean:
        return QVariant(stored.toInt() != 0);
    case kPropInteger:
        return QVariant(int32_t(stored.toInt()));
    case kPropNumber:
        return QVariant(stored.toDouble());
    case kPropDate:
        return QVariant(QDate::fromString(stored.toString(), Qt::ISODate));
    default:
        return QVariant(stored.toString());
    }
}

} // namespace

bool openSession(Session& session, const QString& folder, bool create, QString* error)
{
    // Made absolute so that stored paths, which storedFilePath builds on this folder, do not move
    // with the working directory. The folder must not be empty, because QDir takes an empty path
    // for the current directory.
    session.folder = QDir(folder).absolutePath();
    return StandInStore::Open(session.db, folder, QLatin1String(kDatabaseFile), create, kSchema,
                              QStringLiteral("The DocuShare store"), error);
}

// Read from the machine's part of the registry, so the setting is shared by its users. Trimming
// makes a value of only spaces count as not configured.
QString configuredFolder()
{
    return Registry::read(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue))
        .text.trimmed();
}

// Searches and stored addresses must both have this form to match: " abc " and "abc/" both become
// "abc/". An empty text would become "/", which is why serverId turns blank addresses away first.
QString normalAddress(const QString& address)
{
    QString a = address.trimmed();
    if (!a.endsWith(u'/')) a += u'/';
    return a;
}

// The comparison ignores case through the address column's collation. A failed query answers 0
// just as an unknown address does, and *stored is then left as it was.
qlonglong serverId(Session& session, const QString& address, QString* stored)
{
    if (address.trimmed().isEmpty()) return 0;
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT id, address FROM servers WHERE address = ?"), {normalAddress(address)});
    if (r.isNull() || r.rowCount() == 0) return 0;
    if (stored) *stored = r.row(0).at(1).toString();
    return r.row(0).at(0).toLongLong();
}

QString typeName(Session& session, qlonglong server, int32_t typeNum)
{
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT name FROM types WHERE server = ? AND num = ?"), {server, typeNum});
    return r.isNull() || r.rowCount() == 0 ? QString() : r.row(0).at(0).toString();
}

// types.name has no collation of its own, so the query asks for NOCASE itself. Names are not
// unique per server: with "Report" as 5 and "report" as 9, either spelling answers 5, the lowest
// number.
int32_t typeNumber(Session& session, qlonglong server, const QString& name)
{
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT num FROM types WHERE server = ? AND name = ? COLLATE NOCASE ORDER BY num LIMIT 1"),
        {server, name});
    return r.isNull() || r.rowCount() == 0 ? 0 : r.row(0).at(0).toInt();
}

// Reads the server's counter and moves it on in two statements, so without the caller's
// transaction two users of the store could take the same handle. A rollback also gives the handle
// back.
int32_t takeHandle(Session& session, qlonglong server)
{
    const Db::Recordset r = session.db.query(QStringLiteral("SELECT next_handle FROM servers WHERE id = ?"), {server});
    if (r.isNull() || r.rowCount() == 0) return 0;
    const qlonglong handle = r.row(0).at(0).toLongLong();
    // The counter is held in 64 bits, handles in 32. 2147483647 is still handed out and leaves
    // 2147483648 in the counter; from then on this test answers 0 instead of letting the cast wrap
    // to a negative handle.
    if (handle <= 0 || handle > std::numeric_limits<int32_t>::max()) return 0;
    if (!session.db.execute(QStringLiteral("UPDATE servers SET next_handle = ? WHERE id = ?"), {handle + 1, server}))
        return 0;
    return int32_t(handle);
}

bool loadItem(Session& session, qlonglong server, int32_t handle, StoredItem* out)
{
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT parent, type_num, title, author, comment, description, keywords, summary, mime_type, "
                       "owner FROM items WHERE server = ? AND handle = ?"),
        {server, handle});
    if (r.isNull() || r.rowCount() == 0) return false;
    const QVariantList& row = r.row(0);
    // Filled locally and copied to *out at the end, so a caller's item stays unchanged when the
    // handle is unknown.
    StoredItem item;
    item.handle = handle;
    item.parent = row.at(0).toInt();
    item.typeNum = row.at(1).toInt();
    item.type = typeName(session, server, item.typeNum);
    item.title = row.at(2).toString();
    item.author = row.at(3).toString();
    item.comment = row.at(4).toString();
    item.description = row.at(5).toString();
    item.keywords = row.at(6).toString();
    item.summary = row.at(7).toString();
    item.mimeType = row.at(8).toString();
    item.owner = row.at(9).toString();
    // Ordering by rowid keeps the order in which properties were first written; replacing a value
    // updates the row in place and does not move it.
    const Db::Recordset p = session.db.query(
        QStringLiteral("SELECT name, code, value FROM properties WHERE server = ? AND handle = ? ORDER BY rowid"),
        {server, handle});
    for (int i = 0; !p.isNull() && i < p.rowCount(); ++i) {
        StoredProperty property;
        property.name = p.row(i).at(0).toString();
        property.code = p.row(i).at(1).toInt();
        property.value = valueOf(property.code, p.row(i).at(2));
        item.properties.append(property);
    }
    // Ascending by number, so the last entry of versions is the newest one.
    const Db::Recordset v = session.db.query(
        QStringLiteral("SELECT number, file, comment, owner FROM versions WHERE server = ? AND handle = ? ORDER BY "
                       "number"),
        {server, handle});
    for (int i = 0; !v.isNull() && i < v.rowCount(); ++i) {
        StoredVersion version;
        version.number = v.row(i).at(0).toInt();
        // The table holds a relative path; the item gets the absolute one, or an empty text when
        // the path does not resolve inside the store.
        version.file = storedFilePath(session, v.row(i).at(1).toString());
        version.comment = v.row(i).at(2).toString();
        version.owner = v.row(i).at(3).toString();
        item.versions.append(version);
    }
    if (out) *out = item;
    return true;
}

// The sort key type_num <> 2 is 0 for a collection and 1 for anything else, and handles grow as
// they are taken. Document 5, collection 7 and document 9 therefore come out as 7, 5, 9. An empty
// list may mean no children or a failed query; only *read tells them apart.
QList<int32_t> childHandles(Session& session, qlonglong server, int32_t parent, bool* read)
{
    QList<int32_t> handles;
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT handle FROM items WHERE server = ? AND parent = ? ORDER BY type_num <> ?, handle"),
        {server, parent, kTypeCollection});
    if (read) *read = !r.isNull();
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        handles.append(r.row(i).at(0).toInt());
    return handles;
}

// Handle 0, the parent of root collections, answers false because no item has it. A failed query
// answers false too.
bool isCollection(Session& session, qlonglong server, int32_t handle)
{
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT 1 FROM items WHERE server = ? AND handle = ? AND type_num = ?"),
                         {server, handle, kTypeCollection});
    return !r.isNull() && r.rowCount() > 0;
}

QString mimeTypeOf(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(5);
        // The second TIFF mark contains a zero byte, at which a plain literal would end, so its
        // length of 4 is given explicitly.
        if (head.startsWith("II*\0") || head.startsWith(QByteArray("MM\0*", 4))) return QStringLiteral("image/tiff");
        if (head.startsWith("%PDF")) return QStringLiteral("application/pdf");
    }
    // Reached also when the file cannot be opened. MatchExtension looks at the name alone, so the
    // content is not read again here.
    static const QMimeDatabase mimes;
    return mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

// Copies the file first and records it afterwards, so a row is not written for content that failed
// to arrive. The document's row must exist already, as its mime type is updated here.
bool addVersion(Session& session, qlonglong server, int32_t handle, const QString& source, const QString& comment,
                const QString& owner, QString* copied, QString* error)
{
    if (!QFileInfo(source).isFile()) {
        if (error) *error = QStringLiteral("The file ") + source + QStringLiteral(" does not exist");
        return false;
    }
    // COALESCE turns the NULL that MAX gives for a document without versions into 0, so the first
    // version is number 1; after versions 1 and 2 comes 3.
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT COALESCE(MAX(number), 0) + 1 FROM versions WHERE server = ? AND handle = ?"),
        {server, handle});
    if (r.isNull() || r.rowCount() == 0) {
        if (error) *error = session.db.lastError();
        return false;
    }
    const int32_t number = r.row(0).at(0).toInt();
    const QString relative = QStringLiteral("%1/%2/%3/v%4.%5")
                                 .arg(QLatin1String(kVersionsFolder))
                                 .arg(server)
                                 .arg(handle)
                                 .arg(number)
                                 .arg(storedEnding(source));
    const QString target = storedFilePath(session, relative);
    if (target.isEmpty() || !QDir().mkpath(QFileInfo(target).absolutePath()) || FileOps::copyOver(source, target) != 0) {
        if (error) *error = QStringLiteral("The file ") + source + QStringLiteral(" cannot be stored");
        return false;
    }
    // Set before the rows are written: if either statement below fails, the caller already knows
    // which file to remove, since a rollback does not touch files.
    if (copied) *copied = target;
    // The relative path is what gets recorded, so the store folder can be moved as a whole. The
    // mime type is taken from source, not from the copy, whose ending may have become "dat".
    if (!session.db.execute(
            QStringLiteral("INSERT INTO versions (server, handle, number, file, comment, owner) VALUES (?, ?, ?, ?, ?, ?)"),
            {server, handle, number, relative, notNull(comment), notNull(owner)}) ||
        !session.db.execute(QStringLiteral("UPDATE items SET mime_type = ? WHERE server = ? AND handle = ?"),
                            {mimeTypeOf(source), server, handle})) {
        if (error) *error = session.db.lastError();
        return false;
    }
    return true;
}

// Leaves mime_type at its empty default until addVersion sets it. The parent is stored as given;
// isCollection is the way to check it beforehand.
int32_t insertDocument(Session& session, qlonglong server, const DocumentFields& f, QString* error)
{
    const int32_t handle = takeHandle(session, server);
    if (handle == 0) {
        if (error) *error = QStringLiteral("The server has no free handle");
        return 0;
    }
    if (!session.db.execute(QStringLiteral("INSERT INTO items (server, handle, parent, type_num, title, author, "
                                           "comment, description, keywords, summary, owner) VALUES (?, ?, ?, ?, ?, "
                                           "?, ?, ?, ?, ?, ?)"),
                            {server, handle, f.parent, f.typeNum, notNull(f.title), notNull(f.author),
                             notNull(f.comment), notNull(f.description), notNull(f.keywords), notNull(f.summary),
                             notNull(f.owner)})) {
        if (error) *error = session.db.lastError();
        return 0;
    }
    return handle;
}

// The conflict key is server, handle and name, and name ignores case, so writing "Status" after
// "STATUS" replaces that row's code and value and keeps the first spelling. The value should have
// passed valueSuits, as it is not checked against its code here.
bool writeProperty(Session& session, qlonglong server, int32_t handle, const StoredProperty& property)
{
    QVariant value = property.value;
    if (property.code == kPropDate) value = property.value.toDate().toString(Qt::ISODate);
    if (property.code == kPropBoolean) value = property.value.toBool() ? 1 : 0;
    return session.db.execute(QStringLiteral("INSERT INTO properties (server, handle, name, code, value) VALUES (?, "
                                             "?, ?, ?, ?) ON CONFLICT (server, handle, name) DO UPDATE SET code = "
                                             "excluded.code, value = excluded.value"),
                              {server, handle, property.name, property.code, value});
}

QString storedFilePath(const Session& session, const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative)) return QString();
    const QString root = QDir::cleanPath(session.folder);
    // Cleaning resolves ".." before the comparison: with root "/store", "versions/../../x" becomes
    // "/x" and is turned down. The slash added to the root in the test keeps a neighbour such as
    // "/store2" from passing as inside.
    const QString path = QDir::cleanPath(root + u'/' + relative);
    return path.startsWith(root + u'/') ? path : QString();
}

// Goes by the QVariant's actual type rather than by whether Qt could convert it, so the text "5"
// does not suit an integer property. *converted is written only when the answer is true.
bool valueSuits(int32_t code, const QVariant& value, QVariant* converted)
{
    const int id = value.metaType().id();
    QVariant v;
    switch (code) {
    case kPropString:
    case kPropUrl:
    case kPropEmail:
        if (id != QMetaType::QString) return false;
        v = value;
        break;
    case kPropMenu: {
        // The text of a small integer.
        if (id != QMetaType::QString) return false;
        bool ok = false;
        // "12" and " 7 " suit, while "-1", "40000" and "abc" do not. The text is kept as it was
        // given, surrounding spaces included.
        const int n = value.toString().trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 32767) return false;
        v = value;
        break;
    }
    case kPropBoolean:
        if (id != QMetaType::Bool) return false;
        v = value;
        break;
    case kPropInteger:
        // These types fit in 32 bits whatever their value; unsigned and 64-bit integers are
        // refused because they might not.
        if (id != QMetaType::Int && id != QMetaType::Short && id != QMetaType::UShort) return false;
        v = QVariant(int32_t(value.toInt()));
        break;
    case kPropNumber:
        // A whole number is accepted and widened, so 3 is stored as 3.0.
        if (id != QMetaType::Double && id != QMetaType::Float && id != QMetaType::Int) return false;
        v = QVariant(value.toDouble());
        break;
    case kPropDate:
        if (id != QMetaType::QDate || !value.toDate().isValid()) return false;
        v = value;
        break;
    default:
        return false;
    }
    if (converted) *converted = v;
    return true;
}

// One switch for the whole process, created on first use, so what a test sets through this
// reference is what callFails sees.
StandInStore::FailingCall& failingCall()
{
    static StandInStore::FailingCall failing;
    return failing;
}

bool callFails(const char* call)
{
    return failingCall().fails(call);
}

QString refusedText(const char* call)
{
    return QStringLiteral("The DocuShare server refused ") + QLatin1String(call);
}

} // namespace DocuShare::Detail
