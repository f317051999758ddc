/*
 * Implements the WorkSite client interfaces on a local store, which is a database plus a folder of
 * stored files. CreateClient finds that folder through the registry, and the client it returns
 * hands out sessions, folders and browse commands that share one Store. Work runs from a logged-in
 * session to one of its databases, to a new profile that is given attributes and checked in, and
 * on to a folder that files the document. Sessions own their databases and hand out plain
 * pointers, so a log-out or a cleared session list ends the pointers given before. Failures come
 * back as a return value with the reason in lastError().
 */
#include "platform/dms/worksite/WorkSiteClient.h"

#include "platform/db/DbConnection.h"
#include "platform/dms/StandInStore.h"
#include "platform/dms/worksite/WorkSiteStore.h"
#include "platform/dms/worksite/WorkSiteStoreFiles.h"
#include "platform/registry/Registry.h"
#include "platform/system/FileOps.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <algorithm>

namespace WorkSite {

using Internal::callFails;

// Names compare without regard to case, so adding "refresh" after "Refresh" replaces the value and
// keeps the first spelling. A name therefore occurs once at most, and a browse command run again
// on the same context overwrites its earlier results.
void Context::AddItem(const QString& name, const QVariant& value)
{
    for (auto& [n, v] : m_items)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    m_items.append({name, value});
}

// An unknown name gives an invalid QVariant. The conversions used in Execute turn that into an
// empty text, an empty list or a null pointer, so a missing item needs no separate check there.
QVariant Context::Item(const QString& name) const
{
    for (const auto& [n, v] : m_items)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return QVariant();
}

namespace {

// Returns a reference to the pointer, so SetClientWindows can assign through it. There is one
// window object for the whole process, and it is not owned here.
ClientWindows*& installedWindows()
{
    static ClientWindows* windows = nullptr;
    return windows;
}

// A text for a NOT NULL column: never the null text, which binds as NULL.
QString notNull(const QString& text)
{
    // SetAttribute can produce a null text, for example from an invalid QVariant; CheckIn passes
    // its values through here before it inserts them.
    return text.isNull() ? QStringLiteral("") : text;
}

// The store shared by every object of one client.
struct Store
{
    // The root from which Internal::storedFile builds the path of each document.
    QString folder;
    // Shared on purpose: last_insert_rowid() in CheckIn answers for the connection that ran the
    // INSERT, so both must go through this one.
    Db::Connection db;
};

// The entries whose id or description contains the criteria (blank: all).
[[nodiscard]] bool matches(const QString& criteria, const QString& id, const QString& description)
{
    // Finds the criteria anywhere in either text: "fin" matches the id "FIN01" as well as the
    // description "Refinancing".
    return criteria.isEmpty() || id.contains(criteria, Qt::CaseInsensitive) ||
           description.contains(criteria, Qt::CaseInsensitive);
}

class StoreSession;

// Collects attributes in memory and writes nothing to the store until CheckIn, which saves them
// all in one transaction. m_number marks the state: while it is 0 the profile can change, and
// afterwards SetAttribute and CheckIn both refuse.
class StoreProfile final : public Profile
{
public:
    StoreProfile(std::shared_ptr<Store> store, QString database, QString server)
        : m_store(std::move(store)), m_database(std::move(database)), m_server(std::move(server))
    {
    }

    // Turns the value into text, checks it by the kind of attribute and stores it only if every
    // check passes, so a refused value leaves the one set before in place. Users are looked up by
    // server, classes and types by database. A subclass is not checked against its class here,
    // because the class may be set later; CheckIn does that.
    [[nodiscard]] bool SetAttribute(int32_t attribute, const QVariant& value) override
    {
        if (callFails("SetAttribute")) return fail(QStringLiteral("The server refused the attribute"));
        if (m_number != 0) return fail(QStringLiteral("The document is already checked in"));
        // Both ends count, so these are four attributes: kCustomBase + 21, 22, 23 and 24.
        const bool dateAttribute =
            attribute >= kCustomBase + 21 && attribute <= kCustomBase + 24;
        QString text;
        if (dateAttribute) {
            // The variant must itself hold a QDate. A QDateTime or a text such as "2024-03-01" is
            // refused, although Qt could convert it.
            if (value.metaType().id() != QMetaType::QDate || !value.toDate().isValid())
                return fail(QStringLiteral("Type mismatch: attribute %1 takes a date").arg(attribute));
            // Dates are kept as ISO text, so 1 March 2024 becomes "2024-03-01".
            text = value.toDate().toString(Qt::ISODate);
        } else {
            text = value.toString();
        }
        // A text of 254 characters passes and one of 255 does not. Checking here keeps overlong
        // texts out of the look-ups below.
        if (text.size() > 254) return fail(QStringLiteral("The value is longer than 254 characters"));
        if (attribute == kAuthor || attribute == kOperator) {
            const Db::Recordset r = m_store->db.query(
                QStringLiteral("SELECT id FROM users WHERE server = ? AND id = ?"), {m_server, text});
            if (r.isNull() || r.rowCount() == 0)
                return fail(QStringLiteral("\"") + text + QStringLiteral("\" is not a user of the server"));
        } else if (attribute == kClass) {
            const Db::Recordset r = m_store->db.query(
                QStringLiteral("SELECT id FROM classes WHERE database = ? AND id = ?"), {m_database, text});
            if (r.isNull() || r.rowCount() == 0)
                return fail(QStringLiteral("\"") + text + QStringLiteral("\" is not a class of ") + m_database);
            // Takes the id from the row found instead of the text given, so the profile carries
            // the store's own spelling. CheckIn later uses it as class_id to look up the subclass.
            text = r.row(0).at(0).toString();
        } else if (attribute == kType) {
            const Db::Recordset r = m_store->db.query(
                QStringLiteral("SELECT id FROM doc_types WHERE database = ? AND id = ?"), {m_database, text});
            if (r.isNull() || r.rowCount() == 0)
                return fail(QStringLiteral("\"") + text + QStringLiteral("\" is not a document type of ") +
                            m_database);
            text = r.row(0).at(0).toString();
        } else if (attribute < 1 || attribute > kCustomBase + 30) {
            // Reached only by attributes without a look-up of their own; numbers from 1 to
            // kCustomBase + 30 are accepted.
            return fail(QStringLiteral("There is no attribute %1").arg(attribute));
        }
        m_attributes[attribute] = text;
        return true;
    }

    // Checks the profile and the file first, then inserts the document, its attributes and the
    // file copy, and commits last. The two numbers passed after the path are not used. The source
    // file is copied and stays where it is.
    [[nodiscard]] bool CheckIn(const QString& path, int32_t, int32_t) override
    {
        if (callFails("CheckIn")) return fail(QStringLiteral("The server refused the check-in"));
        if (m_number != 0) return fail(QStringLiteral("The document is already checked in"));
        const QString className = m_attributes.value(kClass);
        if (className.isEmpty()) return fail(QStringLiteral("The profile has no class"));
        if (m_attributes.value(kType).isEmpty()) return fail(QStringLiteral("The profile has no type"));
        // The subclass is optional, but one that is set must belong to the profile's class. This
        // can be judged only now, when both values are final whatever order they were set in.
        if (const QString sub = m_attributes.value(kSubClass); !sub.isEmpty()) {
            const Db::Recordset r = m_store->db.query(
                QStringLiteral("SELECT id FROM subclasses WHERE database = ? AND class_id = ? AND id = ?"),
                {m_database, className, sub});
            if (r.isNull() || r.rowCount() == 0)
                return fail(QStringLiteral("\"") + sub + QStringLiteral("\" is not a subclass of ") + className);
        }
        if (!QFileInfo(path).isFile()) return fail(QStringLiteral("The file is not there: ") + path);
        // Only the part after the last dot, in lower case: "Report.DOCX" gives "docx" and
        // "a.tar.gz" gives "gz". It is saved with the document because DeleteDocument needs the
        // same ending to find the stored file again.
        const QString ending = QFileInfo(path).suffix().toLower();
        Db::Connection& db = m_store->db;
        // Every return from here to the commit leaves the transaction uncommitted, and m_number
        // stays 0.
        Db::Transaction transaction(db);
        if (!transaction.isActive()) return fail(db.lastError());
        if (!db.execute(QStringLiteral("INSERT INTO documents (database, ending) VALUES (?, ?)"),
                        {m_database, ending}))
            return fail(db.lastError());
        // Must follow the documents INSERT directly: SQLite reports the latest insert on the
        // connection, and the attribute rows below could change the answer.
        const Db::Recordset id = db.query(QStringLiteral("SELECT last_insert_rowid()"));
        if (id.isNull() || id.rowCount() == 0) return fail(db.lastError());
        const int32_t number = id.row(0).at(0).toInt();
        for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it)
            if (!db.execute(QStringLiteral("INSERT INTO attributes (number, attribute, value) VALUES (?, ?, ?)"),
                            {number, it.key(), notNull(it.value())}))
                return fail(db.lastError());
        // The path contains the document number, so the file can be copied only after the row has
        // been inserted.
        const QString target = Internal::storedFile(m_store->folder, m_database, number, ending);
        // Copying before the commit means that a document is committed only once its file is in
        // place. copyOver answers 0 on success.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || FileOps::copyOver(path, target) != 0)
            return fail(QStringLiteral("The file could not be stored: ") + path);
        if (!transaction.commit()) {
            // Without the commit there is no document for this copy, so it must not stay behind in
            // the store.
            QFile::remove(target);
            return fail(db.lastError());
        }
        // Set only after the commit, so a check-in that failed can be tried again on the same
        // profile.
        m_number = number;
        return true;
    }
    int32_t DocumentNumber() const override { return m_number; }
    // Writes nothing; it only confirms that CheckIn has succeeded before.
    [[nodiscard]] bool Finish() override
    {
        if (callFails("Finish")) return fail(QStringLiteral("The server refused to finish the document"));
        return m_number != 0 || fail(QStringLiteral("The document is not checked in"));
    }
    QString lastError() const override { return m_lastError; }

private:
    bool fail(const QString& reason) // records the reason; always false, for "return fail(...)"
    {
        m_lastError = reason;
        return false;
    }

    std::shared_ptr<Store> m_store;
    QString m_database;
    QString m_server;
    // Values as text by attribute number. A number occurs once, so setting it again replaces the
    // value.
    QMap<int32_t, QString> m_attributes;
    // 0 until CheckIn has committed; StoreContents::Add relies on this to refuse unsaved
    // documents.
    int32_t m_number = 0;
    QString m_lastError;
};

// One database of a logged-in session. The three searches work alike: search() reads the rows in
// the order they were added, matches() filters them and full() stops at the row limit. The session
// owns this object and destroys it on log-out, so the reference back to the session stays valid
// for its whole life.
class StoreDatabase final : public Database
{
public:
    StoreDatabase(std::shared_ptr<Store> store, Session& session, QString name)
        : m_store(std::move(store)), m_session(session), m_name(std::move(name))
    {
    }

    QString Name() const override { return m_name; }
    Session& session() override { return m_session; }
    std::unique_ptr<Profile> NewProfile() override;
    // Three answers must be kept apart: no value means the look-up failed, with the reason in
    // lastError(); an empty text means that no type fits the file; anything else is the type's id.
    std::optional<QString> DocumentTypeForFile(const QString& path) override
    {
        if (callFails("DocumentTypeForFile")) {
            fail(QStringLiteral("The server refused to read the document types"));
            return std::nullopt;
        }
        const QString ending = QFileInfo(path).suffix().toLower();
        if (ending.isEmpty()) return QString();
        const Db::Recordset r = m_store->db.query(
            QStringLiteral("SELECT id, endings FROM doc_types WHERE database = ? ORDER BY id"), {m_name});
        if (r.isNull()) {
            fail(m_store->db.lastError());
            return std::nullopt;
        }
        // The endings are a list such as "doc;docx", compared as whole entries without regard to
        // case, so "doc" does not match "docx". If several types list the ending, the first by id
        // wins.
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.row(i).at(1).toString().split(u';', Qt::SkipEmptyParts).contains(ending, Qt::CaseInsensitive))
                return r.row(i).at(0).toString();
        return QString();
    }
    // Deletes the rows in one transaction and the stored file after it. When the answer is that
    // the file could not be removed, the rows are already gone, and a second call finds no
    // document.
    [[nodiscard]] bool DeleteDocument(int32_t number) override
    {
        if (callFails("DeleteDocument")) return fail(QStringLiteral("The server refused to delete the document"));
        Db::Connection& db = m_store->db;
        const Db::Recordset r = db.query(
            QStringLiteral("SELECT ending FROM documents WHERE number = ? AND database = ?"), {number, m_name});
        if (r.isNull() || r.rowCount() == 0) return fail(QStringLiteral("There is no document %1").arg(number));
        // Built before the rows are deleted, since the ending in the path comes from one of them.
        const QString file = Internal::storedFile(m_store->folder, m_name, number, r.row(0).at(0).toString());
        {
            // The block ends the transaction before the file is touched, because removing a file
            // cannot be rolled back.
            Db::Transaction transaction(db);
            if (!transaction.isActive()) return fail(db.lastError());
            for (const char* sql : {"DELETE FROM attributes WHERE number = ?", "DELETE FROM filed WHERE number = ?",
                                    "DELETE FROM documents WHERE number = ?"})
                if (!db.execute(QString::fromLatin1(sql), {number})) return fail(db.lastError());
            if (!transaction.commit()) return fail(db.lastError());
        }
        // A file that is already missing counts as removed.
        return !QFileInfo::exists(file) || QFile::remove(file) ||
               fail(QStringLiteral("The file could not be removed: ") + file);
    }
    // The limit comes from setMaxRows, not from the unnamed parameters, which are ignored. The
    // overflow flag is only ever set to true, so the caller must start it at false.
    QList<CustomValue> SearchCustomValues(const QString& criteria, int32_t attribute, int32_t, bool,
                                          bool* overflow) override
    {
        QList<CustomValue> found;
        const Db::Recordset r = search(
            QStringLiteral("SELECT id, description, parent_id FROM custom_values WHERE database = ? AND "
                           "attribute = ? ORDER BY rowid"),
            {m_name, attribute});
        // A failed query gives a null recordset and so an empty list; lastError() tells this from
        // a search without hits.
        for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
            const QString id = r.row(i).at(0).toString();
            const QString description = r.row(i).at(1).toString();
            if (!matches(criteria, id, description)) continue;
            // Asked after the match and before the append, so it counts hits, not rows. With a
            // limit of 2, the third hit sets the flag and ends the search, while exactly two hits
            // leave the flag alone.
            if (full(found.size(), overflow)) break;
            const QString parent = r.row(i).at(2).toString();
            // The third field says whether the value has a parent, taken from parent_id not being
            // empty.
            found.append({id, description, !parent.isEmpty(), parent});
        }
        return found;
    }
    // Users belong to the server, not to one database, so every database of a session finds the
    // same ones.
    QList<User> SearchUsers(const QString& criteria, int32_t, bool, bool* overflow) override
    {
        QList<User> found;
        const Db::Recordset r = search(
            QStringLiteral("SELECT id, full_name FROM users WHERE server = ? ORDER BY rowid"), {m_session.Server()});
        for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
            const QString id = r.row(i).at(0).toString();
            const QString name = r.row(i).at(1).toString();
            if (!matches(criteria, id, name)) continue;
            if (full(found.size(), overflow)) break;
            found.append({id, name});
        }
        return found;
    }
    QList<DocumentClass> SearchClasses(const QString& criteria, int32_t, bool, bool* overflow) override
    {
        QList<DocumentClass> found;
        const Db::Recordset r = search(
            QStringLiteral("SELECT id, description FROM classes WHERE database = ? ORDER BY rowid"), {m_name});
        for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
            const QString id = r.row(i).at(0).toString();
            const QString description = r.row(i).at(1).toString();
            if (!matches(criteria, id, description)) continue;
            if (full(found.size(), overflow)) break;
            found.append({id, description});
        }
        return found;
    }
    QString lastError() const override { return m_lastError; }

    void setMaxRows(int32_t rows) { m_maxRows = rows; }

private:
    bool fail(const QString& reason) // records the reason; always false, for "return fail(...)"
    {
        m_lastError = reason;
        return false;
    }
    // Clears the last reason first, so an empty lastError() after a search means that the query
    // itself succeeded, even with no hits.
    Db::Recordset search(const QString& sql, const QVariantList& values)
    {
        m_lastError.clear();
        if (callFails("Search")) {
            m_lastError = QStringLiteral("The server refused the search");
            return Db::Recordset();
        }
        Db::Recordset r = m_store->db.query(sql, values);
        if (r.isNull()) m_lastError = m_store->db.lastError();
        return r;
    }
    // True when a result beyond the maximum rows came: the overflow flag is set.
    [[nodiscard]] bool full(qsizetype count, bool* overflow) const
    {
        // A limit of 0 or less means no limit.
        if (m_maxRows <= 0 || count < m_maxRows) return false;
        if (overflow) *overflow = true;
        return true;
    }

    std::shared_ptr<Store> m_store;
    Session& m_session;
    QString m_name;
    int32_t m_maxRows = 0;
    QString m_lastError;
};

// The profile gets the server name as well, because authors and operators are checked by server.
// It shares the store and holds no reference to this database, so it stays usable after a log-out.
std::unique_ptr<Profile> StoreDatabase::NewProfile()
{
    if (callFails("NewProfile")) {
        m_lastError = QStringLiteral("The server gave no new profile");
        return nullptr;
    }
    return std::make_unique<StoreProfile>(m_store, m_name, m_session.Server());
}

// Either logged out, with an empty user id and no databases, or connected with both filled by
// connect(). LogOut returns it to the first state.
class StoreSession final : public Session
{
public:
    StoreSession(std::shared_ptr<Store> store, QString server) : m_store(std::move(store)), m_server(std::move(server))
    {
    }

    QString Server() const override { return m_server; }
    // Logs out first, so a refused attempt leaves the session disconnected even if it was
    // connected before, and Database pointers from the earlier log-in end here.
    [[nodiscard]] bool LogIn(const QString& userId, const QString& password) override
    {
        LogOut();
        if (callFails("LogIn")) return fail(QStringLiteral("The server refused the log-in"));
        const Db::Recordset r = m_store->db.query(
            QStringLiteral("SELECT id, password_hash FROM users WHERE server = ? AND id = ?"), {m_server, userId});
        // The reason never holds the password given.
        if (r.isNull() || r.rowCount() == 0 || !StandInStore::PasswordMatches(password, r.row(0).at(1).toString()))
            return fail(QStringLiteral("Log-in to ") + m_server + QStringLiteral(" refused: the user id or the "
                                                                                 "password is wrong"));
        // Passes on the id as stored, not as typed.
        return connect(r.row(0).at(0).toString());
    }
    // Takes the user logged on to the workstation and needs no password, only a user of that name
    // on the server. It fails under the same call name as LogIn.
    [[nodiscard]] bool TrustedLogIn() override
    {
        LogOut();
        if (callFails("LogIn")) return fail(QStringLiteral("The server refused the log-in"));
        const QString user = SystemInfo::loggedOnUserName();
        const Db::Recordset r = m_store->db.query(
            QStringLiteral("SELECT id FROM users WHERE server = ? AND id = ?"), {m_server, user});
        if (r.isNull() || r.rowCount() == 0)
            return fail(QStringLiteral("Trusted log-in to ") + m_server + QStringLiteral(" refused: \"") + user +
                        QStringLiteral("\" is not a user of the server"));
        return connect(r.row(0).at(0).toString());
    }
    [[nodiscard]] bool Connected() const override { return !m_userId.isEmpty(); }
    QString UserId() const override { return m_userId; }
    // The session keeps ownership; the pointers hold until the next LogOut, LogIn or TrustedLogIn.
    QList<Database*> Databases() override
    {
        QList<Database*> list;
        for (const auto& d : m_databases)
            list.append(d.get());
        return list;
    }
    Database* DatabaseNamed(const QString& name) override
    {
        // Spaces around the name and its case do not matter: " legal " finds "LEGAL". A session
        // that is logged out has no databases, so nothing is found.
        for (const auto& d : m_databases)
            if (d->Name().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return d.get();
        m_lastError = QStringLiteral("The server ") + m_server + QStringLiteral(" has no database ") + name;
        return nullptr;
    }
    void LogOut() override
    {
        m_userId.clear();
        m_databases.clear();
    }
    // Passes the limit to the open databases and keeps it for those that connect() makes at a
    // later log-in.
    void SetMaxSearchRows(int32_t rows) override
    {
        m_maxRows = rows;
        for (const auto& d : m_databases)
            d->setMaxRows(rows);
    }
    QString lastError() const override { return m_lastError; }

private:
    bool fail(const QString& reason) // records the reason; always false, for "return fail(...)"
    {
        m_lastError = reason;
        return false;
    }
    [[nodiscard]] bool connect(const QString& user)
    {
        // Read before the user id is set, so a failure here leaves the session logged out rather
        // than connected without databases.
        const Db::Recordset r = m_store->db.query(
            QStringLiteral("SELECT name FROM databases WHERE server = ? ORDER BY rowid"), {m_server});
        if (r.isNull()) return fail(m_store->db.lastError());
        m_userId = user;
        for (int i = 0; i < r.rowCount(); ++i) {
            m_databases.push_back(std::make_unique<StoreDatabase>(m_store, *this, r.row(i).at(0).toString()));
            m_databases.back()->setMaxRows(m_maxRows);
        }
        return true;
    }

    std::shared_ptr<Store> m_store;
    QString m_server;
    QString m_userId;
    // Held by unique_ptr so that each database keeps its address while the vector grows; callers
    // hold plain pointers to them.
    std::vector<std::unique_ptr<StoreDatabase>> m_databases;
    int32_t m_maxRows = 0;
    QString m_lastError;
};

// Keeps at most one session for a server and owns them all.
class StoreSessions final : public Sessions
{
public:
    explicit StoreSessions(std::shared_ptr<Store> store) : m_store(std::move(store)) {}

    // Makes a session but does not log it in. A server that already has a session gets the same
    // one back, with its log-in untouched.
    Session* Add(const QString& server) override
    {
        if (callFails("AddSession")) {
            m_lastError = QStringLiteral("The server ") + server + QStringLiteral(" does not answer");
            return nullptr;
        }
        const Db::Recordset r =
            m_store->db.query(QStringLiteral("SELECT name FROM servers WHERE name = ?"), {server.trimmed()});
        if (r.isNull() || r.rowCount() == 0) {
            m_lastError = QStringLiteral("There is no server ") + server;
            return nullptr;
        }
        if (Session* known = SessionOf(server)) return known;
        // Uses the name from the servers row, because the session looks up its users and databases
        // by this name.
        m_sessions.push_back(std::make_unique<StoreSession>(m_store, r.row(0).at(0).toString()));
        return m_sessions.back().get();
    }
    Session* SessionOf(const QString& server) override
    {
        for (const auto& s : m_sessions)
            if (s->Server().compare(server.trimmed(), Qt::CaseInsensitive) == 0) return s.get();
        return nullptr;
    }
    int32_t Count() const override { return int32_t(m_sessions.size()); }
    // Counts from 1: with two sessions, 1 and 2 are valid, and 0 or 3 gives null.
    Session* Item(int32_t index) override
    {
        return index >= 1 && index <= Count() ? m_sessions[size_t(index - 1)].get() : nullptr;
    }
    // Destroys the sessions together with their databases, so pointers to either must not be used
    // afterwards.
    void Clear() override { m_sessions.clear(); }
    QString lastError() const override { return m_lastError; }

private:
    std::shared_ptr<Store> m_store;
    std::vector<std::unique_ptr<StoreSession>> m_sessions;
    QString m_lastError;
};

class StoreFolder;

class StoreContents final : public FolderContents
{
public:
    StoreContents(std::shared_ptr<Store> store, QString folderId, bool writable)
        : m_store(std::move(store)), m_folderId(std::move(folderId)), m_writable(writable)
    {
    }
    [[nodiscard]] bool WriteAccess(int32_t) override { return m_writable; }
    // The profile must be checked in, since only its document number is filed. OR IGNORE makes
    // SQLite skip a row that would break a uniqueness rule without reporting an error, so such a
    // repeated filing still counts as success.
    [[nodiscard]] bool Add(Profile& profile) override
    {
        if (callFails("AddToFolder")) return fail(QStringLiteral("The server refused to file the document"));
        if (!m_writable) return fail(QStringLiteral("No write access to the folder ") + m_folderId);
        if (profile.DocumentNumber() == 0) return fail(QStringLiteral("The document is not checked in"));
        return m_store->db.execute(QStringLiteral("INSERT OR IGNORE INTO filed (folder_id, number) VALUES (?, ?)"),
                                   {m_folderId, profile.DocumentNumber()}) ||
               fail(m_store->db.lastError());
    }
    QString lastError() const override { return m_lastError; }

private:
    bool fail(const QString& reason) // records the reason; always false, for "return fail(...)"
    {
        m_lastError = reason;
        return false;
    }
    std::shared_ptr<Store> m_store;
    QString m_folderId;
    bool m_writable;
    QString m_lastError;
};

// Remembers its server and database by name instead of by pointer, because a new log-in replaces
// the database objects.
class StoreFolder final : public Folder
{
public:
    StoreFolder(std::shared_ptr<Store> store, Sessions& sessions, QString id, QString database, QString server,
                bool writable)
        : m_sessions(sessions), m_id(std::move(id)), m_database(std::move(database)), m_server(std::move(server)),
          m_contents(std::move(store), m_id, writable)
    {
    }
    QString Id() const override { return m_id; }
    // Looks the database up anew on each call and needs a connected session for the folder's
    // server; otherwise it answers null. The pointer belongs to that session.
    Database* database() override
    {
        Session* session = m_sessions.SessionOf(m_server);
        Database* d = session && session->Connected() ? session->DatabaseNamed(m_database) : nullptr;
        if (!d) m_lastError = QStringLiteral("The folder's database ") + m_database + QStringLiteral(" is not open");
        return d;
    }
    FolderContents& contents() override { return m_contents; }
    QString lastError() const override { return m_lastError; }

private:
    // Owned by the client, so database() must not be called once the client is gone.
    Sessions& m_sessions;
    QString m_id;
    QString m_database;
    QString m_server;
    // Must stay declared after m_id: the constructor initialises it from m_id, as the id parameter
    // has been moved from by then.
    StoreContents m_contents;
    QString m_lastError;
};

// Takes its input from a Context and puts its result back there. Initialise comes first, then
// Execute; the caller reads the choice from the context items.
class StoreBrowseCommand final : public BrowseCommand
{
public:
    StoreBrowseCommand(std::shared_ptr<Store> store, Sessions& sessions)
        : m_store(std::move(store)), m_sessions(sessions)
    {
    }
    // Keeps only the address, so the context must live until Execute has returned.
    void Initialise(Context& context) override { m_context = &context; }
    void Update() override {}
    // 0 means that Execute has what it needs, a context and an installed window; 1 means that one
    // of them is missing.
    int32_t Status() const override { return m_context && clientWindows() ? 0 : 1; }
    // Lists the folders of the named servers, shows them in the installed window and writes the
    // choice to the context. It returns true even when nothing was chosen, so the caller must look
    // at "IManExt.Refresh" to learn whether a folder was picked.
    [[nodiscard]] bool Execute() override
    {
        if (!m_context) return fail(QStringLiteral("The browse command has no context"));
        if (callFails("Execute")) return fail(QStringLiteral("The browse window could not be shown"));
        QList<int32_t> selectable;
        // Without this item the list is empty, and then no entry can be picked.
        for (const QVariant& v : m_context->Item(QStringLiteral("IMANEXT2.BrowseCmd.SelectableObjectTypes")).toList())
            selectable << v.toInt();
        QList<BrowseEntry> entries;
        for (const QString& server : m_context->Item(QStringLiteral("SelectedNRTSessions")).toStringList()) {
            Session* session = m_sessions.SessionOf(server);
            // Servers without a connected session are passed over, so the window shows only what
            // the user is logged in to.
            if (!session || !session->Connected()) continue;
            for (Database* d : session->Databases()) {
                const Db::Recordset r = m_store->db.query(
                    QStringLiteral("SELECT id, name, parent_id, object_type FROM folders WHERE database = ? ORDER BY "
                                   "rowid"),
                    {d->Name()});
                // Folders of other object types are listed too, but marked as not selectable.
                for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
                    entries.append({session->Server(), d->Name(), r.row(i).at(0).toString(), r.row(i).at(1).toString(),
                                    r.row(i).at(2).toString(), selectable.contains(r.row(i).at(3).toInt())});
            }
        }
        ClientWindows* windows = clientWindows();
        if (!windows) return fail(QStringLiteral("The client has no browse window"));
        const QString chosen = windows->BrowseFolder(
            m_context->Item(QStringLiteral("IManExt2.BrowseCmd.WindowTitle")).toString(), entries,
            m_context->Item(QStringLiteral("ParentWindow")).value<QObject*>());
        // An empty answer means no choice. Any other id counts only if it belongs to a selectable
        // entry of the list just shown.
        const bool picked =
            !chosen.isEmpty() && std::any_of(entries.begin(), entries.end(), [&](const BrowseEntry& e) {
                return e.selectable && e.id == chosen;
            });
        // Both items are written in either case, so a choice left by an earlier run on this
        // context cannot be taken for a new one.
        m_context->AddItem(QStringLiteral("IManExt.Refresh"), picked);
        m_context->AddItem(QStringLiteral("IManExt2.BrowseCmd.SelectedObjects"),
                           picked ? QStringList{chosen} : QStringList());
        return true;
    }
    QString lastError() const override { return m_lastError; }

private:
    bool fail(const QString& reason) // records the reason; always false, for "return fail(...)"
    {
        m_lastError = reason;
        return false;
    }
    std::shared_ptr<Store> m_store;
    Sessions& m_sessions;
    Context* m_context = nullptr;
    QString m_lastError;
};

class StoreClient final : public Client
{
public:
    // The parameter is copied into m_store and then moved into m_sessions, which relies on m_store
    // being declared first.
    explicit StoreClient(std::shared_ptr<Store> store) : m_store(store), m_sessions(std::move(store)) {}

    Sessions& sessions() override { return m_sessions; }
    // Needs no log-in, as only the folder's database() asks for a session. The join supplies the
    // server, so a folder whose database has no row in databases is not found.
    std::unique_ptr<Folder> FolderById(const QString& id) override
    {
        if (callFails("FolderById")) {
            m_lastError = QStringLiteral("The server refused the folder ") + id;
            return nullptr;
        }
        const Db::Recordset r = m_store->db.query(
            QStringLiteral("SELECT f.id, f.database, d.server, f.writable FROM folders f JOIN databases d ON d.name "
                           "= f.database WHERE f.id = ?"),
            {id.trimmed()});
        if (r.isNull() || r.rowCount() == 0) {
            m_lastError = QStringLiteral("There is no object ") + id;
            return nullptr;
        }
        return std::make_unique<StoreFolder>(m_store, m_sessions, r.row(0).at(0).toString(), r.row(0).at(1).toString(),
                                             r.row(0).at(2).toString(), r.row(0).at(3).toInt() != 0);
    }
    std::unique_ptr<BrowseCommand> NewBrowseCommand() override
    {
        return std::make_unique<StoreBrowseCommand>(m_store, m_sessions);
    }
    QString lastError() const override { return m_lastError; }

private:
    std::shared_ptr<Store> m_store;
    StoreSessions m_sessions;
    QString m_lastError;
};

} // namespace

// Returns null if the registry names no store folder or the store cannot be opened. The error
// pointer may be null.
std::unique_ptr<Client> CreateClient(QString* error)
{
    const QString folder =
        Registry::read(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue))
            .text.trimmed();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("The WorkSite client is not set up on this workstation: HKEY_LOCAL_MACHINE\\") +
                     QLatin1String(kClientKey) + QStringLiteral(" names no \"") + QLatin1String(kStoreValue) +
                     QStringLiteral("\"");
        return nullptr;
    }
    auto store = std::make_shared<Store>();
    store->folder = folder;
    if (!Internal::openStore(store->db, folder, false, error)) return nullptr;
    return std::make_unique<StoreClient>(std::move(store));
}

// Does not take ownership: the object must outlive its use here, or be replaced first. With null
// installed, a browse command reports status 1 and its Execute fails.
void SetClientWindows(ClientWindows* windows)
{
    installedWindows() = windows;
}

ClientWindows* clientWindows()
{
    return installedWindows();
}

} // namespace WorkSite
