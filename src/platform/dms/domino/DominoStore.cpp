/*
 * Keeps Notes databases, forms and saved documents in a SQLite file with an attachments folder
 * beside it, and supplies the session helpers that Notes.cpp uses. Methods open a StoreDb for the
 * length of one call and, where a database is involved, find its row with databaseId. Only
 * create() opens with the create flag, so it has to run before databases are added, and a database
 * must exist before its forms. makeCurrent writes the folder to the registry, where currentFolder
 * and through it openCurrent read it back.
 */
#include "platform/dms/domino/DominoStore.h"

#include "platform/dms/StandInStore.h"
#include "platform/dms/domino/DominoSession.h"
#include "platform/registry/Registry.h"

#include <QDir>

namespace Notes {

namespace Internal {

namespace {
constexpr char kDatabaseFile[] = "domino.db";
// Each statement leaves an existing table alone, so the list can be run again on a filled store.
// In items the value is always text; kind tells documents() which type to turn it back into, and
// position keeps the order of the items.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS databases (id INTEGER PRIMARY KEY AUTOINCREMENT, server TEXT NOT NULL, "
    "file TEXT NOT NULL, UNIQUE (server, file))",
    "CREATE TABLE IF NOT EXISTS form_defaults (database_id INTEGER NOT NULL, form TEXT NOT NULL, "
    "item TEXT NOT NULL, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS forms (database_id INTEGER NOT NULL, form TEXT NOT NULL, "
    "PRIMARY KEY (database_id, form))",
    "CREATE TABLE IF NOT EXISTS documents (id INTEGER PRIMARY KEY AUTOINCREMENT, database_id INTEGER NOT NULL, "
    "form TEXT NOT NULL, save_message INTEGER NOT NULL, posted TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS items (document_id INTEGER NOT NULL, position INTEGER NOT NULL, "
    "name TEXT NOT NULL, kind TEXT NOT NULL, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS attachments (document_id INTEGER NOT NULL, item TEXT NOT NULL, "
    "name TEXT NOT NULL, file TEXT NOT NULL)",
};

// One object for the whole process, made on first use. setFailingCall writes it and callFails asks
// it, so a setting applies to every store and session alike.
StandInStore::FailingCall& failing()
{
    static StandInStore::FailingCall call;
    return call;
}
} // namespace

QString StoreDb::attachmentsFolder() const
{
    return QDir(folder).filePath(QStringLiteral("attachments"));
}

bool openSession(StoreDb& session, const QString& folder, bool create, QString* error)
{
    // Must be set first, since attachmentsFolder() builds its path from it.
    session.folder = folder;
    // mkpath also makes missing parent folders, so this one call creates the store folder itself
    // before the database file is opened in it. An existing folder counts as success.
    if (create && !QDir().mkpath(session.attachmentsFolder())) {
        if (error) *error = QStringLiteral("The Notes store folder ") + folder + QStringLiteral(" cannot be made");
        return false;
    }
    return StandInStore::Open(session.db, folder, QString::fromLatin1(kDatabaseFile), create, kSchema,
                              QStringLiteral("The Notes store"), error);
}

bool openCurrent(StoreDb& session, QString* error)
{
    const QString folder = DominoStore::currentFolder();
    // An empty value, as unconfigure leaves it, is treated the same as no value at all: Notes
    // counts as not installed.
    if (folder.isEmpty()) {
        if (error) *error = QStringLiteral("Notes is not installed on this workstation");
        return false;
    }
    return openSession(session, folder, false, error);
}

int databaseId(StoreDb& session, const QString& server, const QString& file)
{
    // Both sides are lowered, so "Mail.nsf" finds "mail.NSF". SQLite's lower() changes ASCII
    // letters only; other letters must match exactly.
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT id FROM databases WHERE lower(server) = lower(?) AND lower(file) = lower(?)"),
        {server, file});
    // A failed query and a missing row both give 0. AUTOINCREMENT ids start at 1, so 0 cannot be a
    // real database.
    return r.isNull() || r.rowCount() == 0 ? 0 : r.row(0).at(0).toInt();
}

// Notes.cpp asks this at the start of each call that can be refused, before the call changes
// anything.
bool callFails(const char* call)
{
    return failing().fails(call);
}

QString refusal(const char* call)
{
    return QStringLiteral("Notes refused the call ") + QString::fromLatin1(call);
}

} // namespace Internal

using namespace Internal;

QVariant StoredDocument::item(const QString& name) const
{
    // The first item of that name wins, ignoring case; an invalid QVariant means there is none.
    for (const StoredItem& i : items)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) return i.value;
    return {};
}

DominoStore::DominoStore(const QString& folder) : m_folder(folder) {}

bool DominoStore::create(QString* error)
{
    StoreDb session;
    return openSession(session, m_folder, true, error);
}

bool DominoStore::makeCurrent(QString* error)
{
    // The absolute path keeps the value usable for a process that runs in another directory.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kNotesKey), QLatin1String(kStoreValue),
                                 QDir(m_folder).absolutePath(), error);
}

bool DominoStore::unconfigure(QString* error)
{
    // Writes an empty string, which openCurrent then reports as Notes not being installed. The
    // store folder is not touched.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kNotesKey), QLatin1String(kStoreValue),
                                 QString(), error);
}

QString DominoStore::currentFolder()
{
    return Registry::read(Registry::Root::LocalMachine, QLatin1String(kNotesKey), QLatin1String(kStoreValue)).text;
}

bool DominoStore::addDatabase(const QString& server, const QString& file, QString* error)
{
    StoreDb session;
    if (!openSession(session, m_folder, false, error)) return false;
    // A row with the same server and file is kept along with its id, so forms and documents that
    // refer to it stay attached, and the call still succeeds.
    if (session.db.execute(QStringLiteral("INSERT OR IGNORE INTO databases (server, file) VALUES (?, ?)"),
                           {server, file}))
        return true;
    if (error) *error = session.db.lastError();
    return false;
}

bool DominoStore::addForm(const QString& server, const QString& file, const QString& form,
                          const QList<std::pair<QString, QString>>& defaults, QString* error)
{
    StoreDb session;
    if (!openSession(session, m_folder, false, error)) return false;
    const int id = databaseId(session, server, file);
    if (id == 0) {
        if (error) *error = QStringLiteral("No database ") + file + QStringLiteral(" on ") + server;
        return false;
    }
    // The form and its defaults are committed together, so ComputeWithForm cannot find a form with
    // only some of its defaults.
    Db::Transaction transaction(session.db);
    // A form already present is no error; the defaults given now are then added to it.
    bool ok = session.db.execute(QStringLiteral("INSERT OR IGNORE INTO forms (database_id, form) VALUES (?, ?)"),
                                 {id, form});
    // Once one insert fails, ok stays false and the remaining ones are skipped, as is the commit.
    for (const auto& [item, value] : defaults)
        ok = ok && session.db.execute(
                       QStringLiteral("INSERT INTO form_defaults (database_id, form, item, value) VALUES (?, ?, ?, ?)"),
                       {id, form, item, value});
    if (ok && transaction.commit()) return true;
    if (error) *error = session.db.lastError();
    return false;
}

QList<StoredDocument> DominoStore::documents(const QString& server, const QString& file, QString* error) const
{
    QList<StoredDocument> out;
    StoreDb session;
    if (!openSession(session, m_folder, false, error)) return out;
    const int id = databaseId(session, server, file);
    if (id == 0) {
        if (error) *error = QStringLiteral("No database ") + file + QStringLiteral(" on ") + server;
        return out;
    }
    // Ids grow with each insert, so this is the order in which the documents were saved.
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT id, form, save_message, posted FROM documents WHERE database_id = ? ORDER BY id"), {id});
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
        StoredDocument d;
        const auto row = r.row(i);
        d.id = row.at(0).toInt();
        // Server and file are returned as the caller spelled them, which may differ in case from
        // the stored row.
        d.server = server;
        d.database = file;
        d.form = row.at(1).toString();
        d.saveMessageOnSend = row.at(2).toInt() != 0;
        d.posted = QDateTime::fromString(row.at(3).toString(), Qt::ISODate);
        const Db::Recordset items = session.db.query(
            QStringLiteral("SELECT name, kind, value FROM items WHERE document_id = ? ORDER BY position"), {d.id});
        for (int k = 0; !items.isNull() && k < items.rowCount(); ++k) {
            const auto item = items.row(k);
            const QString kind = item.at(1).toString();
            const QString text = item.at(2).toString();
            // Text is the default and the two numeric kinds replace it: kind "integer" with "42"
            // gives the int 42, kind "number" with "2.5" the double 2.5.
            QVariant value = text;
            if (kind == QLatin1String("number")) value = text.toDouble();
            if (kind == QLatin1String("integer")) value = text.toInt();
            d.items << StoredItem{item.at(0).toString(), value};
        }
        const Db::Recordset files = session.db.query(
            QStringLiteral("SELECT item, name, file FROM attachments WHERE document_id = ?"), {d.id});
        for (int k = 0; !files.isNull() && k < files.rowCount(); ++k) {
            const auto a = files.row(k);
            // The table holds only a bare file name such as "7-1". Joining it to the folder in use
            // now means the paths still fit after the store folder has been moved.
            d.attachments << StoredAttachment{a.at(0).toString(), a.at(1).toString(),
                                              QDir(session.attachmentsFolder()).filePath(a.at(2).toString())};
        }
        out << d;
    }
    return out;
}

void DominoStore::setFailingCall(const QString& call, int succeedFirst, bool onlyOnce)
{
    failing().set(call, succeedFirst, onlyOnce);
}

} // namespace Notes
