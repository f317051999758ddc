/*
 * Implements the record, record type, search and application objects of the TRIM interface over a
 * local SQL store. CreateApplication opens the store named in the registry; Connect then checks
 * database, login and password, and the application makes the other objects. They share one
 * Connection, so a later Connect or a failed one is seen by objects made before it. Records are
 * edited in memory and reach the store through the saving calls, while dialogs go through the
 * installed ClientWindows. Failures come back as false, 0, an empty text or a blank object, with
 * the reason usually kept as text in the object that was called.
 */
#include "platform/dms/trim43/Trim43Api.h"

#include "platform/db/DbConnection.h"
#include "platform/dms/trim43/Trim43Session.h"
#include "platform/dms/trim43/Trim43Store.h"
#include "platform/registry/Registry.h"
#include "platform/system/FileOps.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Trim43 {

using Internal::callFails;
using Internal::Session;

namespace {

// Returns a reference to the one pointer of the process, so that SetClientWindows can assign
// through it and clientWindows reads the same variable.
ClientWindows*& installedWindows()
{
    static ClientWindows* windows = nullptr;
    return windows;
}

// Gives the reason used where callFails makes a call fail; call is the interface's own method
// name.
QString refusedText(const char* call)
{
    return QStringLiteral("The TRIM API server refused the call ") + QLatin1String(call);
}

// The connection shared by every object the application made.
struct Connection
{
    // Shared ownership keeps the open store alive for records and searches that outlive the
    // application object.
    std::shared_ptr<Session> session;
    // Holds the spelling found in the databases table, not the one typed at Connect. It is empty
    // until the first successful Connect and keeps its old value when a later one fails, so
    // connected must be asked as well.
    QString database;
    QString login;
    bool connected = false;
};

// A record type is only a uri and a name. Uri 0 with an empty name is the blank one, which Pick
// can turn into a real type.
class ApiRecordType final : public RecordType
{
public:
    ApiRecordType(std::shared_ptr<Connection> connection, int32_t uri, QString name)
        : m_connection(std::move(connection)), m_uri(uri), m_name(std::move(name))
    {
    }
    // Offers the types of the connected database by name and takes over the chosen one. False
    // covers a missing window, a closed connection and a cancelled choice alike, and the object
    // then keeps its earlier type.
    [[nodiscard]] bool Pick(QWidget* owner, bool) override
    {
        ClientWindows* windows = clientWindows();
        if (!windows || !m_connection->connected) return false;
        QList<RecordTypeChoice> types;
        const Db::Recordset r = m_connection->session->db.query(
            QStringLiteral("SELECT uri, name FROM record_types WHERE database = ? ORDER BY name"),
            {m_connection->database});
        // A failed query gives a null recordset and so an empty list; the window is still shown.
        for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
            types.append({r.row(i).at(0).toInt(), r.row(i).at(1).toString()});
        const int32_t chosen = windows->PickRecordType(owner, types);
        const auto found = std::find_if(types.begin(), types.end(),
                                        [&](const RecordTypeChoice& t) { return t.uri == chosen; });
        // 0 means that nothing was chosen. A uri that was not in the offered list is refused too,
        // so the window cannot bring in a type of another database.
        if (chosen == 0 || found == types.end()) return false;
        m_uri = found->uri;
        m_name = found->displayName;
        return true;
    }
    int32_t uri() const override { return m_uri; }
    QString displayName() const override { return m_name; }
    QString name() const override { return m_name; }

private:
    std::shared_ptr<Connection> m_connection;
    int32_t m_uri;
    QString m_name;
};

// Works on m_record, a copy in memory. The setters change only that copy; SaveWithFile, Save and
// SetDocument write to the store. A uri of 0 marks a record not yet saved. Methods that can fail
// end in fail() or succeed(), so ErrorMessage() speaks of the latest such call.
class ApiRecord final : public Record
{
public:
    explicit ApiRecord(std::shared_ptr<Connection> connection) : m_connection(std::move(connection))
    {
        // Fixed when the record is made: a later Connect to another database does not move an
        // existing record there.
        m_record.database = m_connection->database;
    }
    ApiRecord(std::shared_ptr<Connection> connection, const QString& recordType)
        : ApiRecord(std::move(connection))
    {
        m_record.recordType = recordType;
    }

    [[nodiscard]] bool SetTitle(const QString& title) override
    {
        m_record.title = title;
        return succeed();
    }
    // The container must already be stored in the connected database. A refused uri leaves the
    // previous container in place.
    [[nodiscard]] bool SetContainer(int32_t containerUri, bool) override
    {
        if (callFails("SetContainer")) return fail(refusedText("SetContainer"));
        StoredRecord container;
        if (!Internal::readRecord(session(), containerUri, &container) ||
            container.database.compare(m_connection->database, Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("There is no container of uri %1").arg(containerUri));
        m_record.containerUri = containerUri;
        return succeed();
    }
    void SetDate(const QString& dateText) override { m_record.dateText = dateText; }
    [[nodiscard]] bool SETATTRIBUTE(const QString& name, const QString& value) override
    {
        if (name.trimmed().isEmpty()) return fail(QStringLiteral("An attribute needs a name"));
        // Names match without regard to case, and the first spelling stays: setting "Author" and
        // then "AUTHOR" leaves one attribute, named "Author", with the second value.
        for (auto& [n, v] : m_record.attributes)
            if (n.compare(name, Qt::CaseInsensitive) == 0) {
                v = value;
                return succeed();
            }
        m_record.attributes.append({name, value});
        return succeed();
    }
    // The value pointer must not be null. On a refused call it is left unwritten.
    [[nodiscard]] bool GETATTRIBUTE(const QString& name, QString* value) override
    {
        if (callFails("GETATTRIBUTE")) return fail(refusedText("GETATTRIBUTE"));
        *value = m_record.attribute(name);
        return succeed();
    }
    [[nodiscard]] bool SetNotes(const QString& text, bool replace, bool) override
    {
        // Appended text follows directly with no separator: "abc" and then "def" gives "abcdef". A
        // caller who wants a new line puts it in the text.
        m_record.notes = replace ? text : m_record.notes + text;
        return succeed();
    }
    // Does its checks and asks the operator before the first write, so a missing file or a
    // cancelled dialog leaves the store untouched. The record row goes first because the revision
    // is added to a record that has its uri.
    [[nodiscard]] bool SaveWithFile(QWidget* owner, const QString& path, bool confirm) override
    {
        if (callFails("SaveWithFile")) return fail(refusedText("SaveWithFile"));
        // This call is for the first save only; a further document for a saved record goes through
        // SetDocument.
        if (m_record.uri != 0) return fail(QStringLiteral("The record is saved already"));
        if (!QFileInfo(path).isFile())
            return fail(QStringLiteral("The file ") + path + QStringLiteral(" does not exist"));
        if (confirm) {
            ClientWindows* windows = clientWindows();
            StoredRecord container;
            RecordDetails details{m_record.recordType, m_record.title, QString(), path};
            // The container is shown by its number. With no container, or one that cannot be read,
            // the field stays empty and the dialog still opens.
            if (m_record.containerUri > 0 &&
                Internal::readRecord(session(), m_record.containerUri, &container))
                details.container = container.number;
            // With confirm set, a missing window counts as a cancelled dialog: nothing is saved
            // without an answer.
            if (!windows || !windows->ConfirmRecord(owner, details))
                return fail(QStringLiteral("The record was not saved: the operator cancelled"));
        }
        QString error;
        // Saving works on a copy, so a failure leaves m_record with the uri 0 and the same object
        // can be saved again. The copy is taken over only after both steps succeeded.
        StoredRecord saved = m_record;
        if (!Internal::writeRecord(session(), saved, &error)) return fail(error);
        if (!Internal::addRevision(session(), saved, path, QString(), &error)) {
            // The record written without its document goes again; one that stays is said.
            Db::Connection& db = session().db;
            // The chain stops at the first delete that fails, so lastError() below speaks of that
            // one.
            const bool undone = db.execute(QStringLiteral("DELETE FROM records WHERE uri = ?"), {saved.uri}) &&
                                db.execute(QStringLiteral("DELETE FROM attributes WHERE uri = ?"), {saved.uri}) &&
                                db.execute(QStringLiteral("DELETE FROM relations WHERE uri = ?"), {saved.uri});
            if (!undone)
                error += QStringLiteral("; the record %1 stays without its document: %2").arg(saved.uri).arg(db.lastError());
            return fail(error);
        }
        m_record = saved;
        return succeed();
    }
    // Writes the record's data without adding a revision.
    [[nodiscard]] bool Save() override
    {
        if (callFails("Save")) return fail(refusedText("Save"));
        QString error;
        if (!Internal::writeRecord(session(), m_record, &error)) return fail(error);
        return succeed();
    }
    [[nodiscard]] bool Relate(int32_t otherUri, int32_t) override
    {
        StoredRecord other;
        if (!Internal::readRecord(session(), otherUri, &other))
            return fail(QStringLiteral("There is no record of uri %1").arg(otherUri));
        // Relating the same record twice keeps one entry. The relation is only noted in memory
        // here.
        if (!m_record.related.contains(otherUri)) m_record.related.append(otherUri);
        return succeed();
    }
    // Replaces the whole of m_record, including changes not yet saved; on failure the old content
    // stays. *missing is true when no such record can be shown and stays false for a refused call,
    // so a caller can tell the two apart.
    [[nodiscard]] bool Lookup(int32_t uri, bool* missing = nullptr) override
    {
        if (missing) *missing = false;
        if (callFails("Lookup")) return fail(refusedText("Lookup"));
        StoredRecord found;
        // A restricted record and one of another database get the same answer as a uri that does
        // not exist, so the caller does not learn that the record is there.
        if (!Internal::readRecord(session(), uri, &found) || found.restricted ||
            found.database.compare(m_connection->database, Qt::CaseInsensitive) != 0) {
            if (missing) *missing = true;
            return fail(QStringLiteral("There is no record of uri %1").arg(uri));
        }
        m_record = found;
        return succeed();
    }
    QString ErrorMessage() const override { return m_error; }

    QString numberShown() const override { return m_record.number; }
    QString number() const override { return m_record.number; }
    QString name() const override { return m_record.name; }
    QString Title() const override { return m_record.title; }
    int32_t uri() const override { return m_record.uri; }
    [[nodiscard]] bool CheckedOut() const override { return m_record.checkedOut; }
    [[nodiscard]] bool IsElectronic() const override { return m_record.isElectronic(); }

    // An empty path means failure, with the reason set by fetchDocument; the error is cleared only
    // when a copy was made.
    QString GETDOCUMENT(const QString& folder, bool, bool, const QString&) override
    {
        const QString copy = fetchDocument(folder);
        if (!copy.isEmpty()) succeed();
        return copy;
    }
    [[nodiscard]] bool SetDocument(const QString& path, bool newRevision, bool, const QString& notes) override
    {
        if (callFails("SetDocument")) return fail(refusedText("SetDocument"));
        if (m_record.uri == 0) return fail(QStringLiteral("The record is not saved"));
        // A record that has a document takes another only as a new revision. One without a
        // document accepts its first whatever newRevision says.
        if (m_record.isElectronic() && !newRevision)
            return fail(QStringLiteral("The record has an electronic document already"));
        QString error;
        // As in SaveWithFile, a copy is written and taken over at the end. Since the record is
        // written as well, title, notes and other changes still pending in memory go along with
        // the document.
        StoredRecord saved = m_record;
        if (!Internal::writeRecord(session(), saved, &error) ||
            !Internal::addRevision(session(), saved, path, notes, &error))
            return fail(error);
        m_record = saved;
        return succeed();
    }

private:
    Session& session() { return *m_connection->session; }
    // A copy of the latest revision in folder ("%TEMP%": the temporary folder); "" with the
    // reason in ErrorMessage().
    QString fetchDocument(const QString& folder)
    {
        if (callFails("GETDOCUMENT")) return failText(refusedText("GETDOCUMENT"));
        if (!m_record.isElectronic())
            return failText(QStringLiteral("Record ") + m_record.number +
                            QStringLiteral(" has no electronic document"));
        const QString target = folder == QLatin1String("%TEMP%") ? QDir::tempPath() : folder;
        if (!QFileInfo(target).isDir())
            return failText(QStringLiteral("The folder ") + target + QStringLiteral(" does not exist"));
        const QString stored = m_record.revisions.last();
        // The copy carries the stored file's own name, so fetching the same revision twice into
        // one folder gives the same path.
        const QString copy = QDir(target).filePath(QFileInfo(stored).fileName());
        // Any nonzero code is a failure and is passed on in the message.
        if (const int code = FileOps::copyOver(stored, copy))
            return failText(QStringLiteral("The document could not be copied (error %1)").arg(code));
        return copy;
    }
    QString failText(const QString& error)
    {
        m_error = error;
        return QString();
    }
    bool fail(const QString& error) // records the error; always false, for "return fail(...)"
    {
        m_error = error;
        return false;
    }
    bool succeed() // clears the error; always true, for "return succeed()"
    {
        m_error.clear();
        return true;
    }

    std::shared_ptr<Connection> m_connection;
    StoredRecord m_record;
    QString m_error;
};

// A plain list that ApiSearch::Fill writes into, which is why uris is public.
class ApiSearchResults final : public SearchResults
{
public:
    int32_t Count() const override { return int32_t(uris.size()); }
    int32_t ItemUri(int32_t index) const override
    {
        // 0 stands both for an index out of range and for a counted record that the user may not
        // see; compare the index with Count() to tell them apart.
        return index >= 0 && index < uris.size() ? uris[index] : 0;
    }

    QList<int32_t> uris;
};

// Goes through fixed steps: Edit sets the text, start runs the query, and Fill or PickOne hands
// out what was found. m_edited and m_ran guard that order.
class ApiSearch final : public Search
{
public:
    explicit ApiSearch(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}

    [[nodiscard]] bool Edit(QWidget* owner) override
    {
        m_error.clear();
        if (callFails("Edit")) return fail(refusedText("Edit"));
        ClientWindows* windows = clientWindows();
        // The window edits a copy, so cancelling keeps the earlier text and its results.
        QString text = m_text;
        // A cancelled dialog or a missing window answers false with an empty ErrorMessage(),
        // unlike a refused call, which leaves a text.
        if (!windows || !windows->EditSearch(owner, text)) return false;
        m_text = text;
        m_edited = true;
        // The uris found belong to the old text, so Fill must wait for a new start.
        m_ran = false;
        return true;
    }
    [[nodiscard]] bool start() override
    {
        m_error.clear();
        if (callFails("start")) return fail(refusedText("start"));
        if (!m_edited) return fail(QStringLiteral("The search has not been set up"));
        // A record matches when the text occurs anywhere in its number, name or title. Ordering by
        // uri gives the results a stable sequence.
        const Db::Recordset r = m_connection->session->db.query(
            QStringLiteral("SELECT uri, restricted FROM records WHERE database = ? AND (number LIKE ? ESCAPE "
                           "'!' OR name LIKE ? "
                           "ESCAPE '!' OR title LIKE ? ESCAPE '!') ORDER BY uri"),
            {m_connection->database, pattern(), pattern(), pattern()});
        if (r.isNull())
            return fail(QStringLiteral("The search could not be run: ") +
                        m_connection->session->db.lastError());
        m_found.clear();
        // A record the user may not see is counted, with the uri 0.
        for (int i = 0; i < r.rowCount(); ++i)
            m_found.append(r.row(i).at(1).toInt() != 0 ? 0 : r.row(i).at(0).toInt());
        m_ran = true;
        return true;
    }
    [[nodiscard]] bool Fill(SearchResults& results) override
    {
        m_error.clear();
        if (callFails("Fill")) return fail(refusedText("Fill"));
        if (!m_ran) return fail(QStringLiteral("The search has not been run"));
        // Only result objects made by NewSearchResults can be filled, as other implementations of
        // the interface have no uris list.
        auto* filled = dynamic_cast<ApiSearchResults*>(&results);
        if (!filled) return fail(QStringLiteral("The results are not of this server"));
        // The list is copied, so a later search does not alter results already handed out.
        filled->uris = m_found;
        return true;
    }
    // Runs the search first when that has not been done since the last Edit. A 0 with an empty
    // ErrorMessage() means no choice or no window; a failed start leaves its reason there.
    int32_t PickOne(QWidget* owner) override
    {
        m_error.clear();
        ClientWindows* windows = clientWindows();
        if (!windows || (!m_ran && !start())) return 0;
        QList<RecordChoice> choices;
        // Entries of uri 0 and records that can no longer be read are left out. With 12, 0 and 15
        // found, Fill gives a count of 3 but the operator is offered at most two.
        for (const int32_t uri : m_found) {
            StoredRecord record;
            if (uri > 0 && Internal::readRecord(*m_connection->session, uri, &record))
                choices.append({record.uri, record.number, record.title});
        }
        const int32_t chosen = windows->PickRecord(owner, choices);
        // Only a uri that was offered is passed on; anything else becomes 0.
        return std::any_of(choices.begin(), choices.end(),
                           [&](const RecordChoice& c) { return c.uri == chosen; })
                   ? chosen
                   : 0;
    }

    QString ErrorMessage() const override { return m_error; }

private:
    // Wraps the trimmed text for a match anywhere: " plan " becomes "%plan%". The escaping goes
    // with the ESCAPE '!' in start's query, so both must change together. An empty text gives
    // "%%", which matches any text.
    QString pattern() const { return QStringLiteral("%") + Db::likeLiteral(m_text.trimmed()) + u'%'; }
    bool fail(const QString& error) // records the error; always false, for "return fail(...)"
    {
        m_error = error;
        return false;
    }

    std::shared_ptr<Connection> m_connection;
    QString m_text;
    bool m_edited = false;
    bool m_ran = false;
    QList<int32_t> m_found;
    QString m_error;
};

// Makes the other objects and hands each record, record type and search the same Connection. Its
// own m_lastError is separate from the errors those objects keep.
class ApiApplication final : public Application
{
public:
    explicit ApiApplication(std::shared_ptr<Session> session) : m_connection(std::make_shared<Connection>())
    {
        m_connection->session = std::move(session);
    }

    [[nodiscard]] bool Connect(const QString& login, const QString& password,
                               const QString& database) override
    {
        // Cleared first, so a failed attempt ends an earlier connection too, also for the objects
        // already made.
        m_connection->connected = false;
        if (callFails("Connect")) return fail(refusedText("Connect"));
        Session& session = *m_connection->session;
        const Db::Recordset known = session.db.query(
            QStringLiteral("SELECT name FROM databases WHERE name = ?"), {database.trimmed()});
        if (known.isNull() || known.rowCount() == 0)
            return fail(QStringLiteral("The TRIM database \"") + database.trimmed() +
                        QStringLiteral("\" is not known to the TRIM API server"));
        // An unknown login, a failed query and a wrong password share one message, which does not
        // tell which of them it was.
        const Db::Recordset user = session.db.query(
            QStringLiteral("SELECT password_hash FROM users WHERE database = ? AND login = ?"),
            {database.trimmed(), login.trimmed()});
        // The reason never holds the password given.
        if (user.isNull() || user.rowCount() == 0 ||
            !Internal::passwordMatches(password, user.row(0).at(0).toString()))
            return fail(QStringLiteral("Log on to the TRIM database \"") + database.trimmed() +
                        QStringLiteral("\" failed for the user \"") + login.trimmed() +
                        QStringLiteral("\": the login or the password is wrong"));
        m_connection->database = known.row(0).at(0).toString();
        m_connection->login = login.trimmed();
        m_connection->connected = true;
        m_lastError.clear();
        return true;
    }
    QString lastErrorText() const override { return m_lastError; }
    // The result is never null. Uri 0 asks for a blank record without a lookup; a closed
    // connection or a failed lookup also gives a blank one, with the reason in lastErrorText().
    std::unique_ptr<Record> RecordByUri(int32_t uri) override
    {
        auto record = std::make_unique<ApiRecord>(m_connection);
        if (!connected()) return record;
        if (uri != 0 && !record->Lookup(uri))
            fail(record->ErrorMessage());
        else
            m_lastError.clear();
        return record;
    }
    std::unique_ptr<SearchResults> NewSearchResults() override
    {
        return std::make_unique<ApiSearchResults>();
    }
    // Never null either: an unknown type, or one of another database, comes back with uri 0 and no
    // name. Asking for uri 0 is no error and gives a blank type to call Pick on.
    std::unique_ptr<RecordType> RecordTypeByUri(int32_t uri) override
    {
        if (!connected()) return std::make_unique<ApiRecordType>(m_connection, 0, QString());
        m_lastError.clear();
        if (uri == 0) return std::make_unique<ApiRecordType>(m_connection, 0, QString());
        const Db::Recordset r = m_connection->session->db.query(
            QStringLiteral("SELECT name FROM record_types WHERE uri = ? AND database = ?"),
            {uri, m_connection->database});
        if (r.isNull() || r.rowCount() == 0) {
            fail(QStringLiteral("There is no record type of uri %1").arg(uri));
            return std::make_unique<ApiRecordType>(m_connection, 0, QString());
        }
        return std::make_unique<ApiRecordType>(m_connection, uri, r.row(0).at(0).toString());
    }
    std::unique_ptr<Search> NewSearch() override
    {
        // Only notes the error of a closed connection; the object fails when it is used.
        static_cast<void>(connected());
        return std::make_unique<ApiSearch>(m_connection);
    }
    std::unique_ptr<Record> NewRecord(const RecordType& type) override
    {
        // Only notes the error of a closed connection; the record fails when it is saved.
        static_cast<void>(connected());
        // Only the type's name is taken, so a later Pick on that type does not change this record.
        return std::make_unique<ApiRecord>(m_connection, type.name());
    }

private:
    // Besides answering, this puts the reason in m_lastError, so callers need not set one.
    [[nodiscard]] bool connected()
    {
        if (m_connection->connected) return true;
        fail(QStringLiteral("Not connected to a TRIM database"));
        return false;
    }
    bool fail(const QString& error) // records the error; always false, for "return fail(...)"
    {
        m_lastError = error;
        return false;
    }

    std::shared_ptr<Connection> m_connection;
    QString m_lastError;
};

} // namespace

// Null means that the registry names no store or that it could not be opened. The application
// returned is not connected yet; Connect has to succeed before records can be looked up through
// it.
std::unique_ptr<Application> CreateApplication(QString* error)
{
    const QString folder =
        Registry::read(Registry::Root::LocalMachine, QLatin1String(kServerKey), QLatin1String(kStoreValue))
            .text.trimmed();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral(
                         "The TRIM API server is not set up on this workstation: HKEY_LOCAL_MACHINE\\") +
                     QLatin1String(kServerKey) + QStringLiteral(" names no \"") + QLatin1String(kStoreValue) +
                     QStringLiteral("\"");
        return nullptr;
    }
    auto session = std::make_shared<Session>();
    // The false asks for an existing store; it is not created here.
    if (!Internal::openSession(*session, folder, false, error)) return nullptr;
    return std::make_unique<ApiApplication>(std::move(session));
}

// The windows object is not owned and must stay alive while it is set. After null, Pick and Edit
// answer false, PickOne answers 0, and SaveWithFile fails when a confirmation is asked for.
void SetClientWindows(ClientWindows* windows)
{
    installedWindows() = windows;
}

// Asked anew at each dialog, so a replaced window layer also serves objects made earlier.
ClientWindows* clientWindows()
{
    return installedWindows();
}

} // namespace Trim43
