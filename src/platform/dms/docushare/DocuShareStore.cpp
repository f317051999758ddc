/*
 * Fills and reads a DocuShare store folder through SQL statements. A method that works on the
 * database opens its own Session on m_folder and turns the address into a server id with serverId;
 * that id is then the key in the statements that follow. Writers open with the create flag set,
 * readers without it. Failure shows as false, 0 or an empty list, and m_lastError is mutable so
 * that const readers can leave a reason there too. A server must be added before its users, types
 * and items, and a collection before what goes into it.
 */
#include "platform/dms/docushare/DocuShareStore.h"

#include "platform/dms/docushare/DocuShareSession.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace DocuShare {

using namespace Detail;

QVariant StoredItem::property(const QString& name) const
{
    // The first match in list order wins, so a later entry whose name differs only in case is not
    // reached.
    for (const StoredProperty& p : properties)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p.value;
    return QVariant();
}

DocuShareStore::DocuShareStore(const QString& folder) : m_folder(folder) {}

QString DocuShareStore::databasePath() const
{
    // Only joins the path; whether the file exists is not checked here.
    return QDir(m_folder).filePath(QLatin1String(kDatabaseFile));
}

bool DocuShareStore::create(QString* error)
{
    Session session;
    // The reason goes to m_lastError first and is then copied, so lastError() has it even when the
    // caller passes no error pointer.
    if (openSession(session, m_folder, true, &m_lastError)) return true;
    if (error) *error = m_lastError;
    return false;
}

bool DocuShareStore::makeCurrent(QString* error)
{
    // A relative folder is resolved against this process's current directory before it is written,
    // because whoever reads the value later may run from another one. The reason for a failure
    // goes to error only, not to m_lastError.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue),
                                 QDir(m_folder).absolutePath(), error);
}

bool DocuShareStore::unconfigure(QString* error)
{
    // The value is overwritten with an empty string; the store folder and its files stay as they
    // are, so makeCurrent can select the store again.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue),
                                 QString(), error);
}

namespace {

// Opens the store and finds the server of an address; false with the reason in *error.
[[nodiscard]] bool openServer(Session& session, const QString& folder, const QString& address,
                              qlonglong* server, QString* error)
{
    if (!openSession(session, folder, true, error)) return false;
    *server = serverId(session, address);
    // serverId answers 0 for no match, so callers of a successful openServer can use the id as a
    // key without testing it again.
    if (*server != 0) return true;
    if (error) *error = QStringLiteral("The store has no server ") + address;
    return false;
}

} // namespace

bool DocuShareStore::addServer(const QString& address)
{
    // Trimming serves the test only; a string of blanks counts as no address.
    if (address.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("A server needs an address");
        return false;
    }
    Session session;
    if (!openSession(session, m_folder, true, &m_lastError)) return false;
    // A known server ends the call before anything is written, so adding the same address twice
    // succeeds and does not insert its two fixed types again.
    if (serverId(session, address) != 0) return true;
    Db::Transaction transaction(session.db);
    bool ok = transaction.isActive() && session.db.execute(QStringLiteral("INSERT INTO servers (address) VALUES (?)"),
                                                           {normalAddress(address)});
    // The id of the new row is read back inside the transaction, because both type rows below need
    // it.
    const qlonglong server = ok ? serverId(session, address) : 0;
    // The fixed types are committed together with the server. addDocument refuses a type number
    // without a name, so a server lacking these rows could not take even a plain document. The
    // four values fill two rows: (server, 2, 'Collection') and (server, 3, 'Document').
    ok = ok && server != 0 &&
         session.db.execute(QStringLiteral("INSERT INTO types (server, num, name) VALUES (?, ?, 'Collection'), (?, "
                                           "?, 'Document')"),
                            {server, kTypeCollection, server, kTypeDocument});
    if (ok && transaction.commit()) return true;
    m_lastError = session.db.lastError();
    return false;
}

bool DocuShareStore::addUser(const QString& address, const QString& user, const QString& password)
{
    if (user.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("A user needs a name");
        return false;
    }
    Session session;
    qlonglong server = 0;
    if (!openServer(session, m_folder, address, &server, &m_lastError)) return false;
    // Only the result of HashPassword is bound, so the plain password does not reach the database.
    // The name is stored as given, including blanks around it, since trimming above was only a
    // test.
    if (session.db.execute(QStringLiteral("INSERT OR REPLACE INTO users (server, name, password_hash) VALUES (?, ?, ?)"),
                           {server, user, StandInStore::HashPassword(password)}))
        return true;
    m_lastError = session.db.lastError();
    return false;
}

bool DocuShareStore::addType(const QString& address, int32_t typeNum, const QString& name)
{
    // Keeps the INSERT OR REPLACE below away from the two fixed types. For example 17 with
    // "Report" passes, while 3 with "Report" stops here, as does any negative number or blank
    // name.
    if (typeNum < 0 || name.trimmed().isEmpty() || typeNum == kTypeCollection || typeNum == kTypeDocument) {
        m_lastError = QStringLiteral("Types 2 and 3 are fixed; a type needs a number and a name");
        return false;
    }
    Session session;
    qlonglong server = 0;
    if (!openServer(session, m_folder, address, &server, &m_lastError)) return false;
    if (session.db.execute(QStringLiteral("INSERT OR REPLACE INTO types (server, num, name) VALUES (?, ?, ?)"),
                           {server, typeNum, name}))
        return true;
    m_lastError = session.db.lastError();
    return false;
}

int32_t DocuShareStore::addCollection(const QString& address, const QString& title, int32_t parent)
{
    Session session;
    qlonglong server = 0;
    if (!openServer(session, m_folder, address, &server, &m_lastError)) return 0;
    // Parent 0 skips the check because it stands for the root. Any other parent must be a
    // collection of this same server, so the handle of a document is refused.
    if (parent != 0 && !isCollection(session, server, parent)) {
        m_lastError = QStringLiteral("The server has no collection ") + QString::number(parent);
        return 0;
    }
    Db::Transaction transaction(session.db);
    // The handle is taken inside the transaction, so that using it up and inserting the item are
    // committed as one step. Without an active transaction the handle stays 0 and the insert is
    // skipped.
    const int32_t handle = transaction.isActive() ? takeHandle(session, server) : 0;
    if (handle != 0 &&
        session.db.execute(
            QStringLiteral("INSERT INTO items (server, handle, parent, type_num, title) VALUES (?, ?, ?, ?, ?)"),
            {server, handle, parent, kTypeCollection, title.isNull() ? QStringLiteral("") : title}) &&
        transaction.commit())
        return handle;
    m_lastError = session.db.lastError();
    return 0;
}

int32_t DocuShareStore::addDocument(const QString& address, const NewStoredDocument& document)
{
    Session session;
    qlonglong server = 0;
    if (!openServer(session, m_folder, address, &server, &m_lastError)) return 0;
    // Parent 0 gets no exemption here, unlike in addCollection.
    if (!isCollection(session, server, document.parent)) {
        m_lastError = QStringLiteral("The server has no collection ") + QString::number(document.parent);
        return 0;
    }
    // The collection type has a name on every server, so the name test alone would let it through;
    // it needs its own comparison.
    if (document.typeNum == kTypeCollection || typeName(session, server, document.typeNum).isEmpty()) {
        m_lastError = QStringLiteral("The server has no document type ") + QString::number(document.typeNum);
        return 0;
    }
    DocumentFields fields;
    fields.parent = document.parent;
    fields.typeNum = document.typeNum;
    // Without a title the file name with its extension is used: "C:/in/Offer.pdf" becomes
    // "Offer.pdf".
    fields.title = document.title.isEmpty() ? QFileInfo(document.file).fileName() : document.title;
    fields.author = document.author;
    fields.description = document.description;
    fields.keywords = document.keywords;
    fields.summary = document.summary;
    // Holds the path of the stored file copy once addVersion has made one. The database cannot
    // undo a file copy, so the failure path needs this to delete it.
    QString copied;
    Db::Transaction transaction(session.db);
    const int32_t handle = transaction.isActive() ? insertDocument(session, server, fields, &m_lastError) : 0;
    bool ok = handle != 0 && addVersion(session, server, handle, document.file, QString(), QString(), &copied, &m_lastError);
    for (int i = 0; ok && i < document.properties.size(); ++i) {
        // Works on a copy, because valueSuits may write an adjusted value through its last
        // argument. What it leaves there is what writeProperty stores, and the caller's document
        // stays unchanged. The first property that fails ends the loop.
        StoredProperty property = document.properties[i];
        ok = valueSuits(property.code, property.value, &property.value) &&
             writeProperty(session, server, handle, property);
        if (!ok) m_lastError = QStringLiteral("The property ") + property.name + QStringLiteral(" cannot be stored");
    }
    // The handle is given out only after the commit worked, so a caller never gets one for a
    // document that was not kept.
    if (ok && transaction.commit()) return handle;
    if (!copied.isEmpty()) QFile::remove(copied);
    if (m_lastError.isEmpty()) m_lastError = session.db.lastError();
    return 0;
}

QStringList DocuShareStore::servers() const
{
    QStringList list;
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return list;
    const Db::Recordset r = session.db.query(QStringLiteral("SELECT address FROM servers ORDER BY id"));
    // The null test must come before rowCount(); a query without a result then simply gives an
    // empty list.
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        list << r.row(i).at(0).toString();
    return list;
}

bool DocuShareStore::item(const QString& address, int32_t handle, StoredItem* out) const
{
    Session session;
    qlonglong server = 0;
    // Opens without the create flag, which is why openServer is not used here: it would open the
    // store as a writer does.
    if (!openSession(session, m_folder, false, &m_lastError)) return false;
    server = serverId(session, address);
    if (server != 0 && loadItem(session, server, handle, out)) return true;
    m_lastError = QStringLiteral("No item ") + QString::number(handle) + QStringLiteral(" on ") + address;
    return false;
}

QList<StoredItem> DocuShareStore::children(const QString& address, int32_t parent) const
{
    // An empty list can mean an empty collection or a failure. Clearing the old text first lets
    // the caller tell them apart by lastError().
    m_lastError.clear();
    QList<StoredItem> list;
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return list;
    const qlonglong server = serverId(session, address);
    if (server == 0) {
        // An id of 0 can come from a failed query as well as from an unknown address; the
        // database's own error text decides which reason is given.
        m_lastError = session.db.lastError().isEmpty() ? QStringLiteral("The store has no server ") + address
                                                        : session.db.lastError();
        return list;
    }
    bool read = true;
    // childHandles runs once, before the first pass, and may already set read to false. The loop
    // never sets it back to true, so that failure survives to the test below.
    for (const int32_t handle : childHandles(session, server, parent, &read)) {
        StoredItem item;
        if (!loadItem(session, server, handle, &item)) {
            read = false;
            break;
        }
        list.append(item);
    }
    // The answer is whole or empty. If the second of three children cannot be loaded, the first is
    // dropped too, so no caller takes a partial list for the full one.
    if (read) return list;
    const QString reason = session.db.lastError();
    m_lastError = QStringLiteral("The DocuShare store ") + m_folder + QStringLiteral(" cannot be read: ") +
                  (reason.isEmpty() ? QStringLiteral("an item of the collection is missing") : reason);
    return {};
}

int32_t DocuShareStore::handleByTitle(const QString& address, const QString& title, int32_t parent) const
{
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return 0;
    const qlonglong server = serverId(session, address);
    if (server == 0) return 0;
    // Parent is bound twice: -1 makes the first half true for every row, 0 keeps only root items,
    // and 12 only the children of 12. NOCASE in SQLite folds ASCII letters only, so "Offer" finds
    // "OFFER" but "Ä" does not find "ä". With several matches the lowest handle wins.
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT handle FROM items WHERE server = ? AND title = ? COLLATE NOCASE AND (? < 0 OR parent "
                       "= ?) ORDER BY handle LIMIT 1"),
        {server, title, parent, parent});
    return r.isNull() || r.rowCount() == 0 ? 0 : r.row(0).at(0).toInt();
}

QStringList DocuShareStore::storedFiles() const
{
    QStringList files;
    // Walks all levels below the versions folder and lists files, not the folders themselves. The
    // iterator promises no order, hence the sort before returning.
    QDirIterator it(QDir(m_folder).filePath(QLatin1String(kVersionsFolder)), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

void DocuShareStore::setFailingCall(const QString& call, int succeedFirst, bool onlyOnce)
{
    Detail::failingCall().set(call, succeedFirst, onlyOnce);
}

QString DocuShareStore::failingCall()
{
    // The Detail qualifier is needed: inside the class a plain failingCall() would find this very
    // method and call itself without end.
    return Detail::failingCall().name();
}

} // namespace DocuShare
