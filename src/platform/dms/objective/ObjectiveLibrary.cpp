/*
 * Answers the routines of the Objective client library from a database session on the configured
 * folder. ObjPBConnectObjective checks the account and keeps the session; the other routines that
 * use the store start with begin() or begin70(), which refuse the call unless that log-on still
 * stands. Objects, searches and catalogues are reached through number handles kept in three maps,
 * and these are emptied together with the session. A failing routine leaves its reason in
 * m_message for ObjPBGetErrorMsg. LoadLibrary hands out one lasting instance for each version, and
 * each has its own log-on and handles.
 */
#include "platform/dms/objective/ObjectiveLibrary.h"

#include "platform/dms/StandInStore.h"
#include "platform/dms/objective/ObjectiveQuery.h"
#include "platform/dms/objective/ObjectiveSession.h"
#include "platform/dms/objective/ObjectiveStore.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVersionNumber>

#include <memory>

namespace Objective {

namespace {

using namespace Detail;

// Mind the two conventions: a routine that returns int32_t gives 0 for success, while one that
// returns a Handle gives 0 for failure.
constexpr int32_t kOk = 0;
constexpr int32_t kFailed = 1;

// Handles of both libraries count from one process-wide number.
Handle newHandle()
{
    // The first handle is 1, which leaves 0 free to mean "no handle". Because the number is
    // shared, a handle of one library is not mistaken for a handle of the other.
    static Handle next = 0;
    return ++next;
}

// A text handed back in a buffer of that size: what fits beside its closing NUL.
void put(QString* out, int32_t size, const QString& value)
{
    // The size counts the closing NUL: with size 5, "abcdef" becomes "abcd". A size of 1 or less
    // gives an empty text, and a null out is skipped.
    if (out) *out = value.left(size > 0 ? size - 1 : 0);
}

// Ids joined by "," as far as whole ids fit into a buffer of that size; *count how many.
QString joinedIds(const QStringList& ids, int32_t size, int32_t* count)
{
    // With size 9 and the ids "aa1", "bb22" and "c", the first takes 3 characters and the second
    // brings it to 3 + 1 + 4 = 8, which just fits. The third would need 10, so the result is
    // "aa1,bb22" and *count is 2. The loop stops at the first id that does not fit, even if a
    // later one would, so the result is always the front of the list and a caller can go on from
    // *count.
    QString joined;
    int32_t n = 0;
    for (const QString& id : ids) {
        const qsizetype length = joined.size() + (n > 0 ? 1 : 0) + id.size();
        if (length > size - 1) break;
        if (n > 0) joined += u',';
        joined += id;
        ++n;
    }
    if (count) *count = n;
    return joined;
}

// The 6.3 catalogue list "fieldId,value,...": split at the commas that are not escaped
// ("\," is a comma inside a piece, "\\" a backslash; any other backslash is itself).
QStringList listPieces(const QString& list)
{
    // For example, 12,a\,b,13, gives the four pieces "12", "a,b", "13" and "". The last piece is
    // added after the loop even when it is empty, so a field can be given an empty value at the
    // end of the list; an empty list gives one empty piece.
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == u'\\' && i + 1 < list.size() && (list[i + 1] == u',' || list[i + 1] == u'\\')) {
            piece += list[++i];
        } else if (c == u',') {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces << piece;
    return pieces;
}

// Matches the type name without regard to case or outer spaces. Workflows and catalogues have no
// name of their own here and are found only through "any object". On false *kinds is left as it
// was.
[[nodiscard]] bool searchTypeKinds(const QString& objectType, QList<ObjectKind>* kinds)
{
    const QString type = objectType.trimmed().toLower();
    if (type == QLatin1String("folder"))
        *kinds = {ObjectKind::Folder};
    else if (type == QLatin1String("file"))
        *kinds = {ObjectKind::File};
    else if (type == QLatin1String("document"))
        *kinds = {ObjectKind::Document};
    else if (type == QLatin1String("user"))
        *kinds = {ObjectKind::User};
    else if (type == QLatin1String("group"))
        *kinds = {ObjectKind::Group};
    else if (type == QLatin1String("any object"))
        *kinds = {ObjectKind::Folder, ObjectKind::File, ObjectKind::Document, ObjectKind::User, ObjectKind::Group,
                  ObjectKind::Workflow, ObjectKind::Catalogue};
    else
        return false;
    return true;
}

// A catalogue handle: the values set on it wait for the commit.
struct PendingCatalogue
{
    // Both ids are checked when ObjPBGetCatHandle makes the handle; the commit relies on that and
    // does not look at them again.
    QString documentId;
    QString catalogueId;
    // Holds at most one entry for a field id, because ObjPBSetCatFieldValue overwrites an entry
    // that is already there.
    QList<std::pair<QString, QString>> values; // field id, value
};

// Implements the library's routines for one version. A routine with a result code checks its
// arguments, then reads or writes the store, and ends in kOk or in fail(). Success does not clear
// m_message, so the text is meaningful only right after a failure. What is handed out as a handle
// is just a key into the maps below; the objects themselves stay in the database.
class StoreLibrary final : public Library
{
public:
    explicit StoreLibrary(Version version) : m_version(version) {}

    int32_t ObjPBConnectObjective(const QString& user, const QString& password, const QString& server, int32_t port,
                                  const QString&, const QString&, const QString&, QString* ownerId, int32_t ownerSize,
                                  QString* folderId, int32_t folderSize) override
    {
        // The old log-on goes first, so a failed attempt leaves the caller logged off and with no
        // valid handles, not on the former session.
        drop();
        if (callFails("ObjPBConnectObjective")) return fail(refusedText("ObjPBConnectObjective"));
        const QString folder = configuredFolder();
        if (folder.isEmpty()) return fail(QStringLiteral("The Objective client is not set up on this workstation"));
        // Kept in a local until every check has passed. Each early return below closes it again,
        // so a refused log-on never becomes the current session.
        auto session = std::make_unique<Session>();
        QString error;
        if (!openSession(*session, folder, false, &error)) return fail(error);
        const QString knownServer = setting(*session, "server");
        // Nothing is contacted: server and port must equal the store's own settings, the name
        // without regard to case and the port compared as text. Any difference is reported as an
        // unreachable server.
        if (server.trimmed().compare(knownServer, Qt::CaseInsensitive) != 0 ||
            setting(*session, "port") != QString::number(port))
            return fail(QStringLiteral("Cannot reach the Objective server ") + server.trimmed() +
                        QStringLiteral(" on port ") + QString::number(port));
        const Db::Recordset account = session->db.query(
            QStringLiteral("SELECT password_hash, user_id, folder_id FROM accounts WHERE login = ?"), {user.trimmed()});
        if (account.isNull()) return fail(session->db.lastError());
        // One answer for an unknown login and a wrong password.
        if (account.rowCount() == 0 || !StandInStore::PasswordMatches(password, account.row(0).at(0).toString()))
            return fail(QStringLiteral("Invalid user name or password"));
        m_ownerId = account.row(0).at(1).toString();
        put(ownerId, ownerSize, m_ownerId);
        put(folderId, folderSize, account.row(0).at(2).toString());
        m_session = std::move(session);
        // These three values record the state at log-on; connected() compares them with the
        // present one on later calls.
        m_generation = connectionGeneration();
        m_registryPath = Registry::storePath();
        m_registryWrites = Registry::writeCount();
        return kOk;
    }

    void ObjPBDisconnectObjective() override
    {
        // The library's call returns nothing: a failure set for it is only counted.
        static_cast<void>(callFails("ObjPBDisconnectObjective"));
        // Runs even when a failure was set for the call, so the caller is logged off in any case.
        drop();
    }

    void ObjPBGetErrorMsg(QString* message, int32_t size) override { put(message, size, m_message); }

    int32_t ObjPBGetObjTypeIdByName(const QString& typeName, QString* typeId, int32_t size) override
    {
        if (!begin("ObjPBGetObjTypeIdByName")) return kFailed;
        const Db::Recordset r =
            db().query(QStringLiteral("SELECT id FROM object_types WHERE name = ?"), {typeName.trimmed()});
        // A null recordset means that the query itself failed; a recordset without rows means that
        // there is no such name. The two get different messages.
        if (r.isNull()) return fail(db().lastError());
        if (r.rowCount() == 0) return fail(QStringLiteral("The object type ") + typeName + QStringLiteral(" does not exist"));
        put(typeId, size, r.row(0).at(0).toString());
        return kOk;
    }

    int32_t ObjPBGetFieldIdByName(const QString& fieldName, QString* fieldId, int32_t size) override
    {
        if (!begin("ObjPBGetFieldIdByName")) return kFailed;
        const Db::Recordset r = db().query(QStringLiteral("SELECT id FROM fields WHERE name = ?"), {fieldName.trimmed()});
        if (r.isNull()) return fail(db().lastError());
        if (r.rowCount() == 0) return fail(QStringLiteral("The field ") + fieldName + QStringLiteral(" does not exist"));
        put(fieldId, size, r.row(0).at(0).toString());
        return kOk;
    }

    Handle ObjPBGetObjectHdl(const QString& objectId) override
    {
        if (!begin("ObjPBGetObjectHdl")) return 0;
        // Only the existence matters here; the kind is not used. The handle stores the id alone,
        // so it does not keep the object from being removed later.
        ObjectKind kind;
        if (!kindOf(*m_session, objectId, &kind)) {
            fail(QStringLiteral("The object ") + objectId + QStringLiteral(" does not exist"));
            return 0;
        }
        const Handle handle = newHandle();
        m_objects.insert(handle, objectId);
        return handle;
    }

    void ObjPBFreeObjectHdl(Handle handle) override
    {
        // The library's call returns nothing: a failure set for it is only counted.
        static_cast<void>(callFails("ObjPBFreeObjectHdl"));
        // Removing a handle that is unknown or already freed changes nothing.
        m_objects.remove(handle);
    }

    int32_t ObjPBGetObjectAttr(Handle handle, const QString& attribute, QString* value, int32_t size) override
    {
        if (!begin("ObjPBGetObjectAttr")) return kFailed;
        const auto it = m_objects.constFind(handle);
        if (it == m_objects.constEnd()) return fail(QStringLiteral("Invalid object handle"));
        // The object is loaded anew for each attribute, so a handle shows changes made since it
        // was opened and fails once the object is gone.
        StoredObject o;
        if (!loadObject(*m_session, *it, &o)) return fail(QStringLiteral("The object ") + *it + QStringLiteral(" does not exist"));
        if (attribute == QLatin1String("name"))
            put(value, size, o.name);
        else if (attribute == QLatin1String("id_object"))
            put(value, size, o.id);
        else if (attribute == QLatin1String("id_catalogue"))
            put(value, size, o.catalogueId);
        else
            return fail(QStringLiteral("Unknown attribute ") + attribute);
        return kOk;
    }

    int32_t ObjPBGetObjectChildren(const QString& parentId, int32_t maxCount, QString* ids, int32_t size,
                                   int32_t* count) override
    {
        if (count) *count = 0;
        if (!begin("ObjPBGetObjectChildren")) return kFailed;
        ObjectKind kind;
        if (!kindOf(*m_session, parentId, &kind))
            return fail(QStringLiteral("The object ") + parentId + QStringLiteral(" does not exist"));
        // QList::mid takes a length of -1 as "up to the end", so a maxCount below 0 is turned into
        // 0 and yields no children. *count may end up below maxCount because joinedIds also stops
        // at the buffer's size.
        const QStringList children = childIds(*m_session, parentId).mid(0, maxCount > 0 ? maxCount : 0);
        put(ids, size, joinedIds(children, size, count));
        return kOk;
    }

    int32_t ObjPBGetObjectChildrenFrom(const QString& parentId, int32_t first, int32_t maxCount, QString* ids,
                                       int32_t size, int32_t* count) override
    {
        if (count) *count = 0;
        // Cleared before the checks, so a failure leaves no ids from an earlier call in the
        // buffer.
        put(ids, size, QString());
        if (!begin("ObjPBGetObjectChildrenFrom")) return kFailed;
        if (first < 0) return fail(QStringLiteral("The first child number ") + QString::number(first) +
                                   QStringLiteral(" is below 0"));
        ObjectKind kind;
        if (!kindOf(*m_session, parentId, &kind))
            return fail(QStringLiteral("The object ") + parentId + QStringLiteral(" does not exist"));
        // Child numbers count from 0: first 4 with maxCount 3 takes the fifth to the seventh
        // child. To read on, a caller adds *count to first. A first beyond the last child is no
        // error and gives kOk with *count 0, and so does a buffer too small for the next id.
        const QStringList children = childIds(*m_session, parentId).mid(first, maxCount > 0 ? maxCount : 0);
        put(ids, size, joinedIds(children, size, count));
        return kOk;
    }

    int32_t ObjPBSearchObject2(const QString& objectType, const QString& query, int32_t maxHits, Handle* search,
                               int32_t* count) override
    {
        if (search) *search = 0;
        if (count) *count = 0;
        if (!begin("ObjPBSearchObject2")) return kFailed;
        QList<ObjectKind> kinds;
        if (!searchTypeKinds(objectType, &kinds)) return fail(QStringLiteral("Unknown object type ") + objectType);
        Query q;
        QString error;
        if (!ReadQuery(query, &q, &error)) return fail(error);
        QStringList hits;
        // find has already set the message, so kFailed is returned directly instead of through
        // fail(), which would overwrite it.
        if (!find(kinds, q, maxHits, &hits)) return kFailed;
        const Handle handle = newHandle();
        // The ids are fixed at this moment; objects added later do not join the search. A search
        // without hits also gets a handle, with *count 0.
        m_searches.insert(handle, hits);
        if (search) *search = handle;
        if (count) *count = int32_t(hits.size());
        return kOk;
    }

    int32_t ObjPBGetSearchResult(Handle search, int32_t hit, Handle* object) override
    {
        if (object) *object = 0;
        if (!begin("ObjPBGetSearchResult")) return kFailed;
        const auto it = m_searches.constFind(search);
        if (it == m_searches.constEnd()) return fail(QStringLiteral("Invalid search handle"));
        // Hits count from 1, so with three hits the valid numbers are 1 to 3 and hit 1 is element
        // 0 of the list.
        if (hit < 1 || hit > it->size()) return fail(QStringLiteral("The search has no hit ") + QString::number(hit));
        const QString id = it->at(hit - 1);
        ObjectKind kind;
        // The object may have been removed since the search ran, so its existence is checked again
        // before a handle is given.
        if (!kindOf(*m_session, id, &kind)) return fail(QStringLiteral("The object ") + id + QStringLiteral(" does not exist"));
        const Handle handle = newHandle();
        // The object handle is independent of the search: it stays valid after
        // ObjPBFreeSearchResults and has to be freed by itself. Asking twice for the same hit
        // gives two handles.
        m_objects.insert(handle, id);
        if (object) *object = handle;
        return kOk;
    }

    void ObjPBFreeSearchResults(Handle search) override
    {
        // The library's call returns nothing: a failure set for it is only counted.
        static_cast<void>(callFails("ObjPBFreeSearchResults"));
        m_searches.remove(search);
    }

    int32_t ObjPBAddFolder(const QString& name, const QString& parentId, const QString& description,
                           const QString& folderTypeId, int32_t, bool withExtraText, const QString&, QString* newId,
                           int32_t size) override
    {
        put(newId, size, QString());
        if (!begin("ObjPBAddFolder")) return kFailed;
        // The real routine's argument list differs by file version; a call of the other form
        // does not reach the server.
        const bool seven = m_version == Version::V70 &&
                           QVersionNumber::fromString(setting(*m_session, "library_version")) >=
                               QVersionNumber(7, 0, 5);
        // The form with the extra text is right only for the 7.0 library from file version 7.0.5
        // on: "7.0.4" takes six arguments, "7.0.5" and "7.1" take seven, and the 6.3 library
        // always takes six. A version that cannot be parsed compares as lower and so means six.
        if (withExtraText != seven)
            return fail(QStringLiteral("ObjPBAddFolder of ") + fileName() + QStringLiteral(" takes ") +
                        (seven ? QStringLiteral("seven") : QStringLiteral("six")) + QStringLiteral(" arguments"));
        if (name.trimmed().isEmpty()) return fail(QStringLiteral("A folder needs a name"));
        ObjectKind parentKind;
        // kindOf has to come first, since parentKind holds nothing usable when the parent does not
        // exist.
        if (!kindOf(*m_session, parentId, &parentKind) ||
            (parentKind != ObjectKind::Folder && parentKind != ObjectKind::File))
            return fail(QStringLiteral("The parent ") + parentId + QStringLiteral(" is not a folder or file"));
        if (!typeExists(folderTypeId))
            return fail(QStringLiteral("The object type ") + folderTypeId + QStringLiteral(" does not exist"));
        StoredObject folder;
        folder.kind = ObjectKind::Folder;
        folder.name = name;
        folder.parentId = parentId;
        folder.description = description;
        folder.objectTypeId = folderTypeId;
        // The folder belongs to the user who logged on; the routine takes no owner of its own.
        folder.ownerId = m_ownerId;
        QString error;
        const QString id = insertObject(*m_session, folder, &error);
        if (id.isEmpty()) return fail(error);
        put(newId, size, id);
        return kOk;
    }

    int32_t ObjPBAddDocument2(const QString& filePath, const QString& parentId, const QString& name,
                              const QString& objectTypeId, const QString& comment, const QString& ownerId,
                              const QString& status, const QString& corporateValue, const QString& classification,
                              int32_t, QString* newId, int32_t size) override
    {
        put(newId, size, QString());
        if (!begin("ObjPBAddDocument2")) return kFailed;
        ObjectKind kind;
        if (!kindOf(*m_session, parentId, &kind) || (kind != ObjectKind::Folder && kind != ObjectKind::File))
            return fail(QStringLiteral("The parent ") + parentId + QStringLiteral(" is not a folder or file"));
        StoredObject document;
        document.parentId = parentId;
        // A blank name falls back to the file's name without its last extension:
        // "report.final.pdf" becomes "report.final". A name that is given is stored as it is,
        // outer spaces included.
        document.name = name.trimmed().isEmpty() ? QFileInfo(filePath).completeBaseName() : name;
        document.objectTypeId = objectTypeId.isEmpty() ? QString::fromLatin1(kDocumentTypeId) : objectTypeId;
        // The document's catalogue is not an argument: it comes from the object type, so the type
        // must be settled before this query.
        const Db::Recordset type = db().query(QStringLiteral("SELECT catalogue_id FROM object_types WHERE id = ?"),
                                              {document.objectTypeId});
        if (type.isNull() || type.rowCount() == 0)
            return fail(QStringLiteral("The object type ") + objectTypeId + QStringLiteral(" does not exist"));
        document.catalogueId = type.row(0).at(0).toString();
        // Without an owner the logged-on user is taken. The check below then covers both cases,
        // since either id must belong to an existing user.
        document.ownerId = ownerId.isEmpty() ? m_ownerId : ownerId;
        if (!kindOf(*m_session, document.ownerId, &kind) || kind != ObjectKind::User)
            return fail(QStringLiteral("The owner ") + ownerId + QStringLiteral(" is not a user"));
        document.comment = comment;
        document.status = status;
        document.corporateValue = corporateValue;
        document.classification = classification;
        QString error;
        const QString id = insertDocument(*m_session, document, filePath, &error);
        if (id.isEmpty()) return fail(error);
        put(newId, size, id);
        return kOk;
    }

    int32_t ObjPBDeleteObject(const QString& objectId) override
    {
        if (!begin("ObjPBDeleteObject")) return kFailed;
        // The text is filled by removeObject and used only when it returns false.
        QString error;
        return removeObject(*m_session, objectId, &error) ? kOk : fail(error);
    }

    Handle ObjPBGetCatHandle(const QString& documentId, const QString& catalogueId) override
    {
        if (!begin70("ObjPBGetCatHandle")) return 0;
        ObjectKind kind;
        if (!kindOf(*m_session, documentId, &kind) || kind != ObjectKind::Document) {
            fail(QStringLiteral("The document ") + documentId + QStringLiteral(" does not exist"));
            return 0;
        }
        if (!kindOf(*m_session, catalogueId, &kind) || kind != ObjectKind::Catalogue) {
            fail(QStringLiteral("The catalogue ") + catalogueId + QStringLiteral(" does not exist"));
            return 0;
        }
        const Handle handle = newHandle();
        // The list starts empty: values the document already has in the store are not read into
        // the handle.
        m_catalogues.insert(handle, PendingCatalogue{documentId, catalogueId, {}});
        return handle;
    }

    int32_t ObjPBSetCatFieldValue(Handle catalogue, const QString& fieldName, const QString& value) override
    {
        if (!begin70("ObjPBSetCatFieldValue")) return kFailed;
        const auto it = m_catalogues.find(catalogue);
        if (it == m_catalogues.end()) return fail(QStringLiteral("Invalid catalogue handle"));
        // The join limits the search to fields of the handle's own catalogue, so a field that
        // exists only in another catalogue is refused here and not at the commit.
        const Db::Recordset r = db().query(
            QStringLiteral("SELECT f.id FROM fields f JOIN catalogue_fields c ON c.field_id = f.id WHERE "
                           "c.catalogue_id = ? AND f.name = ?"),
            {it->catalogueId, fieldName.trimmed()});
        if (r.isNull()) return fail(db().lastError());
        if (r.rowCount() == 0)
            return fail(QStringLiteral("The catalogue ") + it->catalogueId + QStringLiteral(" has no field ") + fieldName);
        const QString fieldId = r.row(0).at(0).toString();
        // Setting a field twice keeps only the later value: "1" and then "2" leaves one entry
        // holding "2", so the commit writes the field once.
        for (auto& pending : it->values)
            if (pending.first == fieldId) {
                pending.second = value;
                return kOk;
            }
        it->values.append({fieldId, value});
        return kOk;
    }

    int32_t ObjPBCommitCatalogueData(Handle catalogue) override
    {
        if (!begin70("ObjPBCommitCatalogueData")) return kFailed;
        const auto it = m_catalogues.find(catalogue);
        if (it == m_catalogues.end()) return fail(QStringLiteral("Invalid catalogue handle"));
        QString error;
        if (!writeValues(it->documentId, it->catalogueId, it->values, &error)) return fail(error);
        // Emptied only after a successful write, so a failed commit can be tried again with the
        // same values. The handle stays valid and can collect further values.
        it->values.clear();
        return kOk;
    }

    void ObjPBFreeCatHandle(Handle catalogue) override
    {
        // The library's call returns nothing: a failure set for it is only counted.
        static_cast<void>(callFails("ObjPBFreeCatHandle"));
        // Values that were set but not committed are dropped with the handle.
        m_catalogues.remove(catalogue);
    }

    int32_t ObjPBUpdateCatData(const QString& documentId, const QString& catalogueId, const QString& list) override
    {
        if (!begin("ObjPBUpdateCatData")) return kFailed;
        // This is the counterpart of begin70: the list form exists only in the 6.3 library.
        // begin() comes first, so a missing log-on is reported before the wrong version.
        if (m_version != Version::V63) return fail(notInThisLibrary("ObjPBUpdateCatData"));
        ObjectKind kind;
        if (!kindOf(*m_session, documentId, &kind) || kind != ObjectKind::Document)
            return fail(QStringLiteral("The document ") + documentId + QStringLiteral(" does not exist"));
        if (!kindOf(*m_session, catalogueId, &kind) || kind != ObjectKind::Catalogue)
            return fail(QStringLiteral("The catalogue ") + catalogueId + QStringLiteral(" does not exist"));
        const QStringList pieces = listPieces(list);
        // Every field id needs a value after it, so the number of pieces must be even. A comma in
        // a value that was not escaped adds a piece and usually shows up here.
        if (list.isEmpty() || pieces.size() % 2 != 0)
            return fail(QStringLiteral("The catalogue list does not pair field ids with values"));
        QList<std::pair<QString, QString>> values;
        // Even positions hold field ids and odd ones their values; only the ids are trimmed. All
        // pairs are checked before writeValues starts, so one unknown field means that none of the
        // values is written.
        for (qsizetype i = 0; i < pieces.size(); i += 2) {
            const QString fieldId = pieces[i].trimmed();
            const Db::Recordset r = db().query(
                QStringLiteral("SELECT field_id FROM catalogue_fields WHERE catalogue_id = ? AND field_id = ?"),
                {catalogueId, fieldId});
            if (r.isNull()) return fail(db().lastError());
            if (r.rowCount() == 0)
                return fail(QStringLiteral("The catalogue ") + catalogueId + QStringLiteral(" has no field ") + fieldId);
            values.append({fieldId, pieces[i + 1]});
        }
        QString error;
        return writeValues(documentId, catalogueId, values, &error) ? kOk : fail(error);
    }

    int32_t ObjPBRunWorkflow(const QString& workflowId, const QString& slipTitle, const QString& ownerId,
                             const QString& comment, const QString&, const QString& documentId, const QString&,
                             const QString&, const QString&, const QString&, int32_t, QString* slipId,
                             int32_t size) override
    {
        put(slipId, size, QString());
        if (!begin70("ObjPBRunWorkflow")) return kFailed;
        ObjectKind kind;
        if (!kindOf(*m_session, workflowId, &kind) || kind != ObjectKind::Workflow)
            return fail(QStringLiteral("The workflow ") + workflowId + QStringLiteral(" does not exist"));
        if (!kindOf(*m_session, documentId, &kind) || kind != ObjectKind::Document)
            return fail(QStringLiteral("The document ") + documentId + QStringLiteral(" does not exist"));
        // An empty owner is allowed and becomes the logged-on user in the insert below.
        if (!ownerId.isEmpty() && (!kindOf(*m_session, ownerId, &kind) || kind != ObjectKind::User))
            return fail(QStringLiteral("The slip owner ") + ownerId + QStringLiteral(" is not a user"));
        QString error;
        // Opened before the slip's id is drawn, so that taking the number and inserting the slip
        // belong to one transaction.
        Db::Transaction transaction(db());
        const QString id = nextSequenceId(*m_session, QStringLiteral("sA"), 0, &error);
        if (!transaction.isActive() || id.isEmpty()) return fail(error.isEmpty() ? db().lastError() : error);
        // The commit stands behind "||" and so runs only when the insert succeeded. Null texts are
        // replaced by "" so that the columns get an empty text and not a null.
        if (!db().execute(QStringLiteral("INSERT INTO slips (id, workflow_id, document_id, title, owner_id, comment) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          {id, workflowId, documentId, slipTitle.isNull() ? QStringLiteral("") : slipTitle,
                           ownerId.isEmpty() ? m_ownerId : ownerId, comment.isNull() ? QStringLiteral("") : comment}) ||
            !transaction.commit())
            return fail(db().lastError());
        put(slipId, size, id);
        return kOk;
    }

    int32_t ObjPBGetAutostartWorkflowsForObjectType(const QString& objectTypeId, QString* workflowIds,
                                                    int32_t size) override
    {
        put(workflowIds, size, QString());
        if (!begin70("ObjPBGetAutostartWorkflowsForObjectType")) return kFailed;
        if (!typeExists(objectTypeId))
            return fail(QStringLiteral("The object type ") + objectTypeId + QStringLiteral(" does not exist"));
        // The join gives the order in which the workflows were added and leaves out entries whose
        // workflow object does not exist. A type without such workflows gives an empty text and
        // kOk.
        const Db::Recordset r = db().query(
            QStringLiteral("SELECT w.workflow_id FROM workflow_types w JOIN objects o ON o.id = w.workflow_id WHERE "
                           "w.type_id = ? ORDER BY o.seq"),
            {objectTypeId});
        if (r.isNull()) return fail(db().lastError());
        QStringList ids;
        for (int i = 0; i < r.rowCount(); ++i)
            ids << r.row(i).at(0).toString();
        put(workflowIds, size, joinedIds(ids, size, nullptr));
        return kOk;
    }

private:
    // Needs a session: call it only after begin() or begin70() has returned true, since m_session
    // is null without a log-on.
    Db::Connection& db() { return m_session->db; }

    QString fileName() const
    {
        return m_version == Version::V70 ? QStringLiteral("objpb.dll") : QStringLiteral("objpb63.dll");
    }
    QString notInThisLibrary(const char* routine) const
    {
        return QStringLiteral("The routine ") + QLatin1String(routine) + QStringLiteral(" is not in ") + fileName();
    }

    // Returns kFailed so that a routine can end with "return fail(...)". Routines that return a
    // handle or a bool call it for the message and then return their own 0 or false.
    int32_t fail(const QString& message)
    {
        m_message = message;
        return kFailed;
    }

    // Ends the connection and everything opened through it.
    void drop()
    {
        // m_message is left alone, so a reason set before remains readable. Handle numbers do not
        // start again, so an old handle is reported as invalid after a new log-on and does not
        // point to something else.
        m_session.reset();
        m_objects.clear();
        m_searches.clear();
        m_catalogues.clear();
    }

    // True while the log-on stands: a dropped connection, or another store made current
    // since, ends it.
    [[nodiscard]] bool connected()
    {
        if (!m_session) return false;
        // Tested before the registry because a changed generation ends the log-on whatever the
        // registry says.
        if (m_generation != connectionGeneration()) {
            drop();
            return false;
        }
        const QString path = Registry::storePath();
        // An unchanged path and write count show cheaply that the configured folder cannot have
        // changed through the registry. Otherwise the new state is noted and the folder compared,
        // so a write that has nothing to do with the folder costs one comparison and keeps the
        // log-on.
        if (path != m_registryPath || Registry::writeCount() != m_registryWrites) {
            m_registryPath = path;
            m_registryWrites = Registry::writeCount();
            const QString folder = configuredFolder();
            if (folder.isEmpty() || QDir(folder).absolutePath() != m_session->folder) {
                drop();
                return false;
            }
        }
        return true;
    }

    // The start of a routine that needs the log-on: counts the call and applies the
    // failing-call switch.
    [[nodiscard]] bool begin(const char* routine)
    {
        // The switch comes before the log-on check, so the call is counted even when nobody is
        // logged on, and a failure set for it is the one reported.
        if (callFails(routine)) {
            fail(refusedText(routine));
            return false;
        }
        if (!connected()) {
            fail(QStringLiteral("Not logged on to the Objective server"));
            return false;
        }
        return true;
    }
    // A routine only "objpb.dll" (7.0) has.
    [[nodiscard]] bool begin70(const char* routine)
    {
        // The log-on is checked before the version, so the 6.3 library names the missing routine
        // only to a caller who is logged on.
        if (!begin(routine)) return false;
        if (m_version == Version::V70) return true;
        fail(notInThisLibrary(routine));
        return false;
    }

    [[nodiscard]] bool typeExists(const QString& typeId)
    {
        const Db::Recordset r = db().query(QStringLiteral("SELECT id FROM object_types WHERE id = ?"), {typeId});
        // A failed query counts as "does not exist", so callers report an unknown type in that
        // case too.
        return !r.isNull() && r.rowCount() > 0;
    }

    // The objects of the kinds that the query matches, in the order they were added, at
    // most maxHits of them.
    [[nodiscard]] bool find(const QList<ObjectKind>& kinds, const Query& q, int32_t maxHits,
                            QStringList* hits)
    {
        // The table holds kinds as text, so the wanted kinds are turned into their names once,
        // before the rows are gone through.
        QStringList kindNames;
        for (ObjectKind k : kinds)
            kindNames << kindName(k);
        // All objects are read and tested here, since the query's own matching is done by
        // q.matches and not in SQL. The columns are used by position below: 0 id, 1 kind, 2 name,
        // 3 parent_id, 4 file_number.
        const Db::Recordset r = db().query(
            QStringLiteral("SELECT id, kind, name, parent_id, file_number FROM objects ORDER BY seq"));
        if (r.isNull()) {
            fail(db().lastError());
            return false;
        }
        // Maps a user id to the ids of the groups it belongs to: the rows (g1, u1) and (g2, u1)
        // give u1 the list g1, g2. It is built only for the one query field that needs it.
        QHash<QString, QStringList> groupsOf;
        if (q.field == QueryField::ParentGroup) {
            const Db::Recordset m = db().query(QStringLiteral("SELECT group_id, user_id FROM memberships"));
            for (int i = 0; !m.isNull() && i < m.rowCount(); ++i)
                groupsOf[m.row(i).at(1).toString()] << m.row(i).at(0).toString();
        }
        // The limit is tested before each row, so a maxHits of 0 or less finds nothing and is
        // still a success.
        for (int i = 0; i < r.rowCount() && hits->size() < maxHits; ++i) {
            const QVariantList& row = r.row(i);
            if (!kindNames.contains(row.at(1).toString())) continue;
            const QString id = row.at(0).toString();
            bool match = false;
            switch (q.field) {
            case QueryField::Name:
                match = q.matches(row.at(2).toString());
                break;
            case QueryField::FileNumber:
                // Only files are compared by number; with "any object" the other kinds never match
                // this field.
                match = row.at(1).toString() == kindName(ObjectKind::File) && q.matches(row.at(4).toString());
                break;
            case QueryField::ParentFolder:
                // Compared with the parent's id, not its name, and only with the direct parent:
                // objects deeper down do not match.
                match = q.matches(row.at(3).toString());
                break;
            case QueryField::ParentGroup:
                // One matching group is enough. An object that is in no group has an empty list
                // and does not match.
                for (const QString& group : groupsOf.value(id))
                    match = match || q.matches(group);
                break;
            case QueryField::ObjectId:
                match = q.matches(id);
                break;
            }
            if (match) *hits << id;
        }
        return true;
    }

    // Writes catalogue values of a document in one transaction.
    [[nodiscard]] bool writeValues(const QString& documentId, const QString& catalogueId,
                                   const QList<std::pair<QString, QString>>& values, QString* error)
    {
        Db::Transaction transaction(db());
        // After the first failure ok stays false, so the remaining values are skipped and the
        // commit is not reached. An empty list of values just commits and returns true. error must
        // not be null, as it is written without a test.
        bool ok = transaction.isActive();
        for (const auto& [fieldId, value] : values)
            ok = ok && db().execute(QStringLiteral("INSERT OR REPLACE INTO catalogue_values (document_id, catalogue_id, "
                                                   "field_id, value) VALUES (?, ?, ?, ?)"),
                                    {documentId, catalogueId, fieldId, value.isNull() ? QStringLiteral("") : value});
        if (ok && transaction.commit()) return true;
        *error = db().lastError();
        return false;
    }

    const Version m_version;
    // Null while logged off. It is replaced only by a log-on and cleared only by drop(), together
    // with the three handle maps.
    std::unique_ptr<Session> m_session;
    uint64_t m_generation = 0;
    QString m_registryPath;
    quint64 m_registryWrites = 0;
    // The user id of the account, kept from the log-on as the default owner of new folders,
    // documents and slips.
    QString m_ownerId;
    QString m_message;
    QHash<Handle, QString> m_objects;
    QHash<Handle, QStringList> m_searches;
    QHash<Handle, PendingCatalogue> m_catalogues;
};

} // namespace

Library* LoadLibrary(Version version)
{
    // Tested on each call, so null is returned while no client folder is configured, even if the
    // instances already exist. The caller must not delete the pointer it gets.
    if (Detail::configuredFolder().isEmpty()) return nullptr;
    // Kept for the process, as a loaded library is; never destroyed, so that no database
    // connection is closed after the SQL driver has gone at exit.
    static StoreLibrary* const v70 = new StoreLibrary(Version::V70);
    static StoreLibrary* const v63 = new StoreLibrary(Version::V63);
    return version == Version::V70 ? v70 : v63;
}

QString LibraryFileVersion()
{
    const QString folder = Detail::configuredFolder();
    if (folder.isEmpty()) return QString();
    // A session of its own, closed on return: the version can be read without a log-on and does
    // not disturb one that stands. An empty text means that no folder is configured or that it
    // cannot be opened.
    Detail::Session session;
    if (!Detail::openSession(session, folder, false, nullptr)) return QString();
    return Detail::setting(session, "library_version");
}

} // namespace Objective
