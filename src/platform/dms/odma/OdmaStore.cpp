/*
 * Keeps systems, documents and their versions in a SQLite database, with the stored files beside
 * it in a "documents" folder. The Internal functions work on a Session that openSession or
 * openCurrent has opened; the ODMA calls reach it through the folder named in the registry,
 * OdmaStore through its own folder. A document's id is not stored but built from its system's
 * prefix and its number, and readDocument takes it apart again. Saved content goes through
 * addVersion, which copies the file and then records it. One process-wide switch decides which
 * calls fail.
 */
#include "platform/dms/odma/OdmaStore.h"

#include "platform/dms/StandInStore.h"
#include "platform/dms/odma/OdmaSession.h"
#include "platform/registry/Registry.h"
#include "platform/system/FileOps.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace Odma {

namespace Internal {

namespace {
constexpr char kDatabaseFile[] = "odma.db";
// IF NOT EXISTS lets create() run on a store that is already there without touching its rows.
// AUTOINCREMENT keeps SQLite from reusing a number, so the id of a deleted document does not come
// to name a later one. The file column of versions holds a name inside the documents folder, not a
// path, so the rows do not depend on where the store lies.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS systems (id TEXT PRIMARY KEY, name TEXT NOT NULL, max_version INTEGER NOT NULL, "
    "key_prefix TEXT NOT NULL, plain_save_as INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS documents (number INTEGER PRIMARY KEY AUTOINCREMENT, system TEXT NOT NULL, "
    "name TEXT NOT NULL, format TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS versions (number INTEGER NOT NULL, version INTEGER NOT NULL, file TEXT NOT NULL, "
    "PRIMARY KEY (number, version))",
};

StandInStore::FailingCall& failing()
{
    static StandInStore::FailingCall call;
    return call;
}

// Reads columns by position, so the SELECTs in readSystem and readSystems must keep the same
// order.
System systemOf(const Db::Recordset& r, int row)
{
    const auto v = r.row(row);
    System s;
    s.id = v.at(0).toString();
    s.name = v.at(1).toString();
    s.options.maxVersion = static_cast<int16_t>(v.at(2).toInt());
    s.options.keyPrefix = v.at(3).toString();
    s.options.plainSaveAsIds = v.at(4).toInt() != 0;
    return s;
}

// Expects number, name and format in that order. The files come oldest first: ODMOpenDoc relies on
// the last one being the newest, and addVersion on their count for the next version number.
StoredDocument documentOf(Session& session, const System& system, const Db::Recordset& r, int row)
{
    const auto v = r.row(row);
    StoredDocument d;
    d.number = v.at(0).toInt();
    d.system = system.id;
    d.name = v.at(1).toString();
    d.format = v.at(2).toString();
    d.id = documentId(system, d.number);
    const Db::Recordset versions = session.db.query(
        QStringLiteral("SELECT file FROM versions WHERE number = ? ORDER BY version"), {d.number});
    for (int i = 0; !versions.isNull() && i < versions.rowCount(); ++i)
        d.versions << QDir(session.documentsFolder()).filePath(versions.row(i).at(0).toString());
    return d;
}
} // namespace

QString Session::documentsFolder() const
{
    return QDir(folder).filePath(QStringLiteral("documents"));
}

QString Session::checkoutFolder() const
{
    return QDir(folder).filePath(QStringLiteral("checkout"));
}

bool openSession(Session& session, const QString& folder, bool create, QString* error)
{
    session.folder = folder;
    if (create && !(QDir().mkpath(session.documentsFolder()) && QDir().mkpath(session.checkoutFolder()))) {
        if (error) *error = QStringLiteral("The ODMA store folder ") + folder + QStringLiteral(" cannot be made");
        return false;
    }
    return StandInStore::Open(session.db, folder, QString::fromLatin1(kDatabaseFile), create, kSchema,
                              QStringLiteral("The ODMA store"), error);
}

bool openCurrent(Session& session, QString* error)
{
    const QString folder = OdmaStore::currentFolder();
    if (folder.isEmpty()) {
        if (error) *error = QStringLiteral("No ODMA store is configured on this workstation");
        return false;
    }
    return openSession(session, folder, false, error);
}

std::optional<System> readSystem(Session& session, const QString& id)
{
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT id, name, max_version, key_prefix, plain_save_as FROM systems WHERE id = ?"), {id});
    if (r.isNull() || r.rowCount() == 0) return std::nullopt;
    return systemOf(r, 0);
}

QList<System> readSystems(Session& session, bool* read)
{
    QList<System> systems;
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT id, name, max_version, key_prefix, plain_save_as FROM systems ORDER BY id"));
    if (read) *read = !r.isNull();
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) systems << systemOf(r, i);
    return systems;
}

// Pads to at least seven digits: prefix "D" and number 12 give "D0000012", while 12345678 keeps
// its eight digits.
QString documentKey(const System& system, int32_t number)
{
    return system.options.keyPrefix + QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'));
}

QString documentId(const System& system, int32_t number)
{
    return QStringLiteral("::ODMA\\") + system.id + u'\\' + documentKey(system, number);
}

// Given "::ODMA\AB\D0000012" it looks in system "AB" for prefix "D" and number 12, whatever system
// was passed; "D0000012" alone needs that argument. Leading zeros do not matter, so "D12" finds
// the same document. Nine digits at most keep the number within int32_t.
std::optional<StoredDocument> readDocument(Session& session, const QString& docId, const QString& system)
{
    // "::ODMA\SYSTEM\KEY", or the key alone within a known system.
    static const QRegularExpression full(QStringLiteral("^::ODMA\\\\([A-Za-z0-9]{1,8})\\\\([A-Za-z]*)(\\d{1,9})$"));
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z]*)(\\d{1,9})$"));
    QString systemId = system, prefix;
    int32_t number = 0;
    if (const QRegularExpressionMatch m = full.match(docId); m.hasMatch()) {
        systemId = m.captured(1);
        prefix = m.captured(2);
        number = m.captured(3).toInt();
    } else if (const QRegularExpressionMatch p = plain.match(docId); p.hasMatch() && !system.isEmpty()) {
        prefix = p.captured(1);
        number = p.captured(2).toInt();
    } else {
        return std::nullopt;
    }
    const std::optional<System> s = readSystem(session, systemId);
    if (!s || prefix != s->options.keyPrefix) return std::nullopt;
    // Numbers run across all systems, so the system is part of the condition; otherwise an id of
    // one system could reach a document of another.
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT number, name, format FROM documents WHERE number = ? AND system = ?"),
        {number, systemId});
    if (r.isNull() || r.rowCount() == 0) return std::nullopt;
    return documentOf(session, *s, r, 0);
}

QList<StoredDocument> readDocuments(Session& session, const QString& system, bool* read)
{
    if (read) *read = true;
    QList<StoredDocument> documents;
    const std::optional<System> s = readSystem(session, system);
    if (!s) {
        // An unknown system counts as read, with no documents; an error text on the connection
        // means the lookup itself failed and makes *read false.
        if (read) *read = session.db.lastError().isEmpty();
        return documents;
    }
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT number, name, format FROM documents WHERE system = ? ORDER BY number"), {system});
    if (r.isNull()) {
        if (read) *read = false;
        return documents;
    }
    for (int i = 0; i < r.rowCount(); ++i) documents << documentOf(session, *s, r, i);
    return documents;
}

int32_t insertDocument(Session& session, const QString& system, const QString& name, const QString& format,
                       QString* error)
{
    if (!session.db.execute(QStringLiteral("INSERT INTO documents (system, name, format) VALUES (?, ?, ?)"),
                            {system, name, format})) {
        if (error) *error = session.db.lastError();
        return 0;
    }
    // last_insert_rowid() belongs to the connection, so it must be asked on the same session,
    // before another insert.
    const Db::Recordset r = session.db.query(QStringLiteral("SELECT last_insert_rowid()"));
    return r.isNull() || r.rowCount() == 0 ? 0 : r.row(0).at(0).toInt();
}

// Test and delete are one statement, so no version can be added between them.
bool dropIfNeverSaved(Session& session, int32_t number)
{
    return session.db.execute(QStringLiteral("DELETE FROM documents WHERE number = ? AND NOT EXISTS "
                                      "(SELECT 1 FROM versions WHERE versions.number = documents.number)"),
                       {number});
}

bool renameDocument(Session& session, int32_t number, const QString& name, QString* error)
{
    if (session.db.execute(QStringLiteral("UPDATE documents SET name = ? WHERE number = ?"), {name, number}))
        return true;
    if (error) *error = session.db.lastError();
    return false;
}

bool addVersion(Session& session, const StoredDocument& document, const QString& file, QString* error)
{
    // Derived from the versions in document, so that must be freshly read: two stored versions
    // give 3, and an empty list gives 1.
    const int version = document.versions.size() + 1;
    const QString suffix = QFileInfo(file).suffix();
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // Document 12, version 3, from "scan.TIF" is stored as "12-v3.tif"; an ending that is not one
    // to eight letters or digits is dropped, leaving "12-v3".
    const QString stored = QStringLiteral("%1-v%2").arg(document.number).arg(version) +
                           (plainSuffix.match(suffix).hasMatch() ? u'.' + suffix.toLower() : QString());
    const QString target = QDir(session.documentsFolder()).filePath(stored);
    // The file is copied before the row is written, so no row names a file that never arrived;
    // when the row fails, the copy is removed again.
    if (FileOps::copyOver(file, target) != 0) {
        if (error) *error = QStringLiteral("Cannot store ") + file;
        return false;
    }
    if (!session.db.execute(QStringLiteral("INSERT INTO versions (number, version, file) VALUES (?, ?, ?)"),
                            {document.number, version, stored})) {
        if (error) *error = session.db.lastError();
        QFile::remove(target);
        return false;
    }
    return true;
}

bool callFails(const char* call)
{
    return failing().fails(call);
}

} // namespace Internal

using namespace Internal;

OdmaStore::OdmaStore(const QString& folder) : m_folder(folder) {}

bool OdmaStore::create(QString* error)
{
    Session session;
    return openSession(session, m_folder, true, error);
}

// Stored as an absolute path, so that programs started in another directory find the same store.
bool OdmaStore::makeCurrent(QString* error)
{
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kOdmaKey), QLatin1String(kStoreValue),
                                 QDir(m_folder).absolutePath(), error);
}

// Empties the value instead of deleting it; openCurrent takes an empty folder as no store
// configured.
bool OdmaStore::unconfigure(QString* error)
{
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kOdmaKey), QLatin1String(kStoreValue),
                                 QString(), error);
}

QString OdmaStore::currentFolder()
{
    return Registry::read(Registry::Root::LocalMachine, QLatin1String(kOdmaKey), QLatin1String(kStoreValue)).text;
}

bool OdmaStore::addSystem(const QString& id, const QString& name, const SystemOptions& options, QString* error)
{
    // The id follows the same pattern readDocument expects between the backslashes, and the prefix
    // holds letters only, so the digits after it are clearly the number.
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    static const QRegularExpression plainPrefix(QStringLiteral("^[A-Za-z]{0,4}$"));
    if (!plainId.match(id).hasMatch() || !plainPrefix.match(options.keyPrefix).hasMatch()) {
        if (error) *error = QStringLiteral("Not a system id or key prefix: ") + id;
        return false;
    }
    Session session;
    if (!openSession(session, m_folder, false, error)) return false;
    // An id already present is replaced and its documents stay, as they refer to the system by id.
    // A changed prefix changes the ids of all those documents, and the old ids are no longer
    // found.
    if (session.db.execute(QStringLiteral("INSERT OR REPLACE INTO systems (id, name, max_version, key_prefix, "
                                          "plain_save_as) VALUES (?, ?, ?, ?, ?)"),
                           {id, name, options.maxVersion, options.keyPrefix, options.plainSaveAsIds ? 1 : 0}))
        return true;
    if (error) *error = session.db.lastError();
    return false;
}

bool OdmaStore::addDocument(const QString& system, const QString& name, const QString& file, QString* docId,
                            QString* error)
{
    Session session;
    if (!openSession(session, m_folder, false, error)) return false;
    const std::optional<System> s = readSystem(session, system);
    if (!s) {
        if (error) *error = QStringLiteral("No system ") + system;
        return false;
    }
    const QString suffix = QFileInfo(file).suffix();
    Db::Transaction transaction(session.db);
    const int32_t number = insertDocument(session, system, name, suffix.isEmpty() ? QString() : u'.' + suffix.toLower(), error);
    if (number == 0) return false;
    // addVersion needs only the number and the version list, which is empty here, so the file
    // becomes version 1.
    StoredDocument document;
    document.number = number;
    if (!addVersion(session, document, file, error)) return false;
    if (!transaction.commit()) {
        if (error) *error = session.db.lastError();
        return false;
    }
    if (docId) *docId = documentId(*s, number);
    return true;
}

QList<StoredSystem> OdmaStore::systems(QString* error) const
{
    QList<StoredSystem> out;
    Session session;
    if (!openSession(session, m_folder, false, error)) return out;
    bool read = false;
    // The flag tells a store without systems from one that could not be read, as the list is empty
    // in both cases.
    for (const System& s : readSystems(session, &read)) out << StoredSystem{s.id, s.name};
    if (read) return out;
    if (error)
        *error = QStringLiteral("The ODMA store ") + m_folder + QStringLiteral(" cannot be read: ") +
                 session.db.lastError();
    return {};
}

bool OdmaStore::document(const QString& docId, StoredDocument* out) const
{
    Session session;
    if (!openSession(session, m_folder, false, nullptr)) return false;
    // No system is passed, so only a full id starting with "::ODMA\" is found; a key alone gives
    // false.
    const std::optional<StoredDocument> d = readDocument(session, docId);
    if (!d) return false;
    if (out) *out = *d;
    return true;
}

QList<StoredDocument> OdmaStore::documents(const QString& system, QString* error) const
{
    Session session;
    if (!openSession(session, m_folder, false, error)) return {};
    bool read = false;
    const QList<StoredDocument> documents = readDocuments(session, system, &read);
    if (read) return documents;
    if (error)
        *error = QStringLiteral("The ODMA store ") + m_folder + QStringLiteral(" cannot be read: ") +
                 session.db.lastError();
    return {};
}

// Looks at the disk, not at registrations, so files left behind by an ended program show up too.
// Subfolders are searched because ODMOpenDoc puts each document in a folder named by its number.
QStringList OdmaStore::openWorkingFiles() const
{
    QStringList files;
    QDirIterator it(QDir(m_folder).filePath(QStringLiteral("checkout")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

void OdmaStore::setFailingCall(const QString& call, int succeedFirst, bool onlyOnce)
{
    failing().set(call, succeedFirst, onlyOnce);
}

} // namespace Odma
