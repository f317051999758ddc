/*
 * Fills and inspects an Objective document store kept in one folder: users, groups, accounts,
 * folders, files, documents, object types, catalogues and workflows. The store object holds just
 * the folder path and the last error; a method that needs the database opens its own session and
 * drops it on return, so create() has to have succeeded on the folder first. Methods that change
 * the database go through withSession, which hands the open session to a lambda that checks its
 * arguments, writes through the Detail helpers and leaves a reason on failure. Reading methods
 * open the session themselves and give an empty or false result when that fails.
 */
#include "platform/dms/objective/ObjectiveStore.h"

#include "platform/dms/StandInStore.h"
#include "platform/dms/objective/ObjectiveSession.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QVersionNumber>

namespace Objective {

using namespace Detail;

// The first value whose field name matches wins, without regard to case.
QString StoredObject::catalogueValue(const QString& fieldName) const
{
    for (const CatalogueValue& v : catalogueValues)
        if (v.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return v.value;
    // A null string marks an absent field, so isNull() tells it apart from a field stored with an
    // empty but non-null value.
    return QString();
}

// Nothing is opened or checked here; a wrong folder shows up at the first call that opens a
// session.
ObjectiveStore::ObjectiveStore(const QString& folder) : m_folder(folder) {}

QString ObjectiveStore::databasePath() const
{
    return QDir(m_folder).filePath(QLatin1String(kDatabaseFile));
}

bool ObjectiveStore::create(QString* error)
{
    Session session;
    // The true makes this the one call in the class that may create the folder and tables. The
    // other methods pass false and need a store that is already there.
    if (openSession(session, m_folder, true, error)) return true;
    if (error) m_lastError = *error;
    return false;
}

bool ObjectiveStore::makeCurrent(QString* error)
{
    // The path is made absolute because a program reading the registry may run with another
    // working directory. The write goes to the machine-wide root, so its success depends on the
    // rights of the process.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue),
                                 QDir(m_folder).absolutePath(), error);
}

bool ObjectiveStore::unconfigure(QString* error)
{
    // The value is overwritten with a null string, not deleted; the store folder and its contents
    // stay as they are.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue),
                                 QString(), error);
}

namespace {

// Runs work on the store made before (create()); false with the reason in *error (and the
// store's lastError).
// A caller that adds objects hands out no id when this fails: a part-made one is never given.
template <typename Work>
[[nodiscard]] bool withSession(const QString& folder, QString& lastError, QString* error, Work work)
{
    Session session;
    // Work writes to this local string, so it can set a reason without testing for null even when
    // the caller passed no error pointer.
    QString reason;
    // Work runs only when the session opened, so the reason comes from whichever step failed
    // first. Work must fill it before returning false, otherwise lastError ends up empty.
    if (openSession(session, folder, false, &reason) && work(session, &reason)) return true;
    lastError = reason;
    if (error) *error = reason;
    return false;
}

// An object of one of the kinds; *error says what is missing.
[[nodiscard]] bool expectKind(Session& session, const QString& id, std::initializer_list<ObjectKind> kinds,
                              const char* what, QString* error)
{
    // Set by kindOf only when the id exists, so it is read only inside that branch. An unknown id
    // and an id of the wrong kind end in the same message. The error pointer must not be null
    // here.
    ObjectKind kind;
    if (kindOf(session, id, &kind))
        for (ObjectKind k : kinds)
            if (k == kind) return true;
    *error = QStringLiteral("\"") + id + QStringLiteral("\" is not ") + QLatin1String(what);
    return false;
}

// Object types have their own table and are not objects, so expectKind cannot check them. A failed
// query counts as a type that does not exist.
[[nodiscard]] bool typeExists(Session& session, const QString& typeId)
{
    const Db::Recordset r = session.db.query(QStringLiteral("SELECT id FROM object_types WHERE id = ?"), {typeId});
    return !r.isNull() && r.rowCount() > 0;
}

} // namespace

bool ObjectiveStore::setServer(const QString& server, int32_t port, QString* error)
{
    return withSession(m_folder, m_lastError, error, [&](Session& s, QString* reason) {
        // The port is written only after the server was, so the reason describes the first write
        // that failed. The port is kept as decimal text, 8080 as "8080", because settings are
        // strings.
        return setSetting(s, "server", server.trimmed(), reason) && setSetting(s, "port", QString::number(port), reason);
    });
}

bool ObjectiveStore::setLibraryVersion(const QString& version, QString* error)
{
    return withSession(m_folder, m_lastError, error, [&](Session& s, QString* reason) {
        // Parsing gives a null version when the text does not start with a number: "10.2" passes,
        // "abc" is refused. The parsed value serves only as this test; the text itself is stored.
        if (QVersionNumber::fromString(version).isNull()) {
            *reason = QStringLiteral("\"") + version + QStringLiteral("\" is not a file version");
            return false;
        }
        return setSetting(s, "library_version", version.trimmed(), reason);
    });
}

QString ObjectiveStore::libraryVersion() const
{
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return QString();
    return setting(session, "library_version");
}

QString ObjectiveStore::addUser(const QString& name, const QStringList& groupIds)
{
    QString id;
    const bool stored = withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        // All group ids are checked before the user is inserted, so a wrong one is refused without
        // leaving a user behind.
        for (const QString& g : groupIds)
            if (!expectKind(s, g, {ObjectKind::Group}, "a group", reason)) return false;
        StoredObject user;
        user.kind = ObjectKind::User;
        user.name = name;
        id = insertObject(s, user, reason);
        // After a failed insert the id is empty, so the loop writes nothing and the final test
        // returns false with the reason from insertObject. OR IGNORE lets a membership that
        // already exists pass as success.
        for (const QString& g : groupIds)
            if (!id.isEmpty() &&
                !s.db.execute(QStringLiteral("INSERT OR IGNORE INTO memberships (group_id, user_id) VALUES (?, ?)"),
                              {g, id})) {
                *reason = s.db.lastError();
                return false;
            }
        return !id.isEmpty();
    });
    // The result of withSession decides, not the id: the id is already set when a membership fails
    // afterwards, and it must not be handed out then.
    if (!stored) return {};
    return id;
}

QString ObjectiveStore::addGroup(const QString& name)
{
    QString id;
    const bool stored = withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        StoredObject group;
        group.kind = ObjectKind::Group;
        group.name = name;
        id = insertObject(s, group, reason);
        return !id.isEmpty();
    });
    if (!stored) return {};
    return id;
}

bool ObjectiveStore::addMember(const QString& groupId, const QString& userId)
{
    return withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        // Both ids are checked for their kind, so swapping group and user is refused with a
        // message naming the wrong one.
        if (!expectKind(s, groupId, {ObjectKind::Group}, "a group", reason) ||
            !expectKind(s, userId, {ObjectKind::User}, "a user", reason))
            return false;
        if (s.db.execute(QStringLiteral("INSERT OR IGNORE INTO memberships (group_id, user_id) VALUES (?, ?)"),
                         {groupId, userId}))
            return true;
        *reason = s.db.lastError();
        return false;
    });
}

bool ObjectiveStore::addAccount(const QString& login, const QString& password, const QString& userId,
                                const QString& defaultFolderId)
{
    return withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        // Without a default folder the account starts at the root folder. The substituted id goes
        // through the same kind check below as a given one.
        const QString folder = defaultFolderId.isEmpty() ? QString::fromLatin1(kRootFolderId) : defaultFolderId;
        if (login.trimmed().isEmpty()) {
            *reason = QStringLiteral("A login name is needed");
            return false;
        }
        if (!expectKind(s, userId, {ObjectKind::User}, "a user", reason) ||
            !expectKind(s, folder, {ObjectKind::Folder, ObjectKind::File}, "a folder", reason))
            return false;
        // A plain INSERT, unlike the one for memberships: a row the table refuses is reported as
        // an error and not skipped. The login is stored trimmed, and the password only as the
        // result of HashPassword.
        if (s.db.execute(QStringLiteral("INSERT INTO accounts (login, password_hash, user_id, folder_id) VALUES "
                                        "(?, ?, ?, ?)"),
                         {login.trimmed(), StandInStore::HashPassword(password), userId, folder}))
            return true;
        *reason = QStringLiteral("The login ") + login + QStringLiteral(" cannot be added: ") + s.db.lastError();
        return false;
    });
}

QString ObjectiveStore::addFolder(const QString& parentId, const QString& name)
{
    QString id;
    const bool stored = withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        // A file can hold children just as a folder can, so both kinds are accepted as parent.
        if (!expectKind(s, parentId, {ObjectKind::Folder, ObjectKind::File}, "a folder or file", reason)) return false;
        StoredObject folder;
        folder.kind = ObjectKind::Folder;
        folder.name = name;
        folder.parentId = parentId;
        folder.objectTypeId = QString::fromLatin1(kFolderTypeId);
        id = insertObject(s, folder, reason);
        return !id.isEmpty();
    });
    if (!stored) return {};
    return id;
}

QStringList ObjectiveStore::addFolders(const QString& parentId, const QStringList& names)
{
    QStringList ids;
    const bool stored = withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        // One check serves the whole batch because all the new folders share this parent.
        if (!expectKind(s, parentId, {ObjectKind::Folder, ObjectKind::File}, "a folder or file", reason)) return false;
        QList<StoredObject> folders;
        for (const QString& name : names) {
            StoredObject folder;
            folder.kind = ObjectKind::Folder;
            folder.name = name;
            folder.parentId = parentId;
            folder.objectTypeId = QString::fromLatin1(kFolderTypeId);
            folders << folder;
        }
        ids = insertObjects(s, folders, reason);
        // insertObjects gives all ids or none, so comparing counts detects failure: three names
        // with no ids back is 0 against 3. An empty list of names gives 0 against 0 and succeeds
        // with an empty result.
        return ids.size() == names.size();
    });
    if (!stored) return {};
    return ids;
}

QString ObjectiveStore::addFile(const QString& parentId, const QString& name, const QString& fileNumber)
{
    QString id;
    const bool stored = withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        if (!expectKind(s, parentId, {ObjectKind::Folder, ObjectKind::File}, "a folder or file", reason)) return false;
        // No object type is set for a file, unlike a folder or document; it carries its file
        // number instead.
        StoredObject file;
        file.kind = ObjectKind::File;
        file.name = name;
        file.parentId = parentId;
        file.fileNumber = fileNumber;
        id = insertObject(s, file, reason);
        return !id.isEmpty();
    });
    if (!stored) return {};
    return id;
}

QString ObjectiveStore::addDocument(const QString& parentId, const QString& name, const QString& file,
                                    const QString& objectTypeId)
{
    QString id;
    const bool stored = withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        if (!expectKind(s, parentId, {ObjectKind::Folder, ObjectKind::File}, "a folder or file", reason)) return false;
        StoredObject document;
        document.name = name;
        document.parentId = parentId;
        document.objectTypeId = objectTypeId.isEmpty() ? QString::fromLatin1(kDocumentTypeId) : objectTypeId;
        // One query does two jobs: no row means the type is unknown, and a row supplies the
        // catalogue. The document's catalogue therefore follows from its type and cannot be chosen
        // by the caller.
        const Db::Recordset type = s.db.query(QStringLiteral("SELECT catalogue_id FROM object_types WHERE id = ?"),
                                              {document.objectTypeId});
        if (type.isNull() || type.rowCount() == 0) {
            *reason = QStringLiteral("The object type ") + document.objectTypeId + QStringLiteral(" does not exist");
            return false;
        }
        document.catalogueId = type.row(0).at(0).toString();
        // Called last, after parent and type were accepted, because it copies the source file into
        // the store before writing the row.
        id = insertDocument(s, document, file, reason);
        return !id.isEmpty();
    });
    if (!stored) return {};
    return id;
}

QString ObjectiveStore::addObjectType(const QString& name, const QString& catalogueId)
{
    QString id;
    const bool stored = withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        if (name.trimmed().isEmpty()) {
            *reason = QStringLiteral("An object type needs a name");
            return false;
        }
        // An empty catalogue id is allowed and means a type without a catalogue; only a given one
        // is checked.
        if (!catalogueId.isEmpty() && !expectKind(s, catalogueId, {ObjectKind::Catalogue}, "a catalogue", reason))
            return false;
        // Opened before the id is drawn, so that taking the number and inserting the type belong
        // to one transaction.
        Db::Transaction transaction(s.db);
        // The sequence starts after the built-in types.
        const QString typeId = nextSequenceId(s, QStringLiteral("dotdA"), 0, reason);
        // nextSequenceId gives its own reason, but a transaction that did not start leaves it
        // empty, so the database error fills in.
        if (!transaction.isActive() || typeId.isEmpty()) {
            if (reason->isEmpty()) *reason = s.db.lastError();
            return false;
        }
        // A null catalogue id is written as an empty string, so types without a catalogue are all
        // stored alike. The commit is part of the condition: an insert that cannot be committed
        // counts as failed.
        if (!s.db.execute(QStringLiteral("INSERT INTO object_types (id, name, catalogue_id) VALUES (?, ?, ?)"),
                          {typeId, name.trimmed(), catalogueId.isNull() ? QStringLiteral("") : catalogueId}) ||
            !transaction.commit()) {
            *reason = s.db.lastError();
            return false;
        }
        // Set only after the commit, so the caller never sees the id of a type that was not
        // stored.
        id = typeId;
        return true;
    });
    if (!stored) return {};
    return id;
}

QString ObjectiveStore::addCatalogue(const QString& name, const QStringList& fieldNames)
{
    QString id;
    const bool stored = withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        StoredObject catalogue;
        catalogue.kind = ObjectKind::Catalogue;
        catalogue.name = name;
        const QString catalogueId = insertObject(s, catalogue, reason);
        if (catalogueId.isEmpty()) return false;
        for (int i = 0; i < fieldNames.size(); ++i) {
            const QString field = fieldNames[i].trimmed();
            // Fields are shared between catalogues by name. For "Author", "Date", "Author" the
            // third pass finds the row of the first and reuses its id, adding no second field.
            const Db::Recordset known = s.db.query(QStringLiteral("SELECT id FROM fields WHERE name = ?"), {field});
            if (known.isNull()) {
                *reason = s.db.lastError();
                return false;
            }
            QString fieldId;
            if (known.rowCount() > 0) {
                fieldId = known.row(0).at(0).toString();
            } else {
                // The new id is the row count plus one: with 4 fields stored the next is "dfdA5".
                // This stays unique only as long as rows are not removed from the fields table.
                const Db::Recordset count = s.db.query(QStringLiteral("SELECT COUNT(*) FROM fields"));
                fieldId = QStringLiteral("dfdA") + QString::number(count.isNull() ? 1 : count.row(0).at(0).toInt() + 1);
                // An empty name is refused here, before the insert is tried.
                if (field.isEmpty() ||
                    !s.db.execute(QStringLiteral("INSERT INTO fields (id, name) VALUES (?, ?)"), {fieldId, field})) {
                    *reason = QStringLiteral("The field \"") + field + QStringLiteral("\" cannot be added ") +
                              s.db.lastError();
                    return false;
                }
            }
            // The position is the index in fieldNames, which records the caller's order. OR IGNORE
            // passes over a link the table already holds.
            if (!s.db.execute(QStringLiteral("INSERT OR IGNORE INTO catalogue_fields (catalogue_id, field_id, "
                                             "position) VALUES (?, ?, ?)"),
                              {catalogueId, fieldId, i})) {
                *reason = s.db.lastError();
                return false;
            }
        }
        // Set only once all fields are linked, so a failure part-way returns no id.
        id = catalogueId;
        return true;
    });
    if (!stored) return {};
    return id;
}

QString ObjectiveStore::fieldId(const QString& fieldName) const
{
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return QString();
    // The name is trimmed as addCatalogue does before storing it, so the same spelling finds the
    // field. An unknown name and a failed query both give a null string.
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT id FROM fields WHERE name = ?"), {fieldName.trimmed()});
    return r.isNull() || r.rowCount() == 0 ? QString() : r.row(0).at(0).toString();
}

QString ObjectiveStore::addWorkflow(const QString& name, const QStringList& autostartTypeIds)
{
    QString id;
    const bool stored = withSession(m_folder, m_lastError, nullptr, [&](Session& s, QString* reason) {
        // All types are checked before the workflow is inserted, so an unknown one is refused
        // without leaving a workflow behind.
        for (const QString& type : autostartTypeIds)
            if (!typeExists(s, type)) {
                *reason = QStringLiteral("The object type ") + type + QStringLiteral(" does not exist");
                return false;
            }
        StoredObject workflow;
        workflow.kind = ObjectKind::Workflow;
        workflow.name = name;
        id = insertObject(s, workflow, reason);
        for (const QString& type : autostartTypeIds)
            if (!id.isEmpty() &&
                !s.db.execute(QStringLiteral("INSERT OR IGNORE INTO workflow_types (workflow_id, type_id) VALUES (?, ?)"),
                              {id, type})) {
                *reason = s.db.lastError();
                return false;
            }
        return !id.isEmpty();
    });
    if (!stored) return {};
    return id;
}

bool ObjectiveStore::object(const QString& id, StoredObject* out) const
{
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return false;
    if (loadObject(session, id, out)) return true;
    m_lastError = QStringLiteral("The object ") + id + QStringLiteral(" does not exist");
    return false;
}

QList<StoredObject> ObjectiveStore::children(const QString& parentId) const
{
    QList<StoredObject> list;
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return list;
    // childIds gives the order in which the children were added, and the list keeps it. An object
    // that cannot be loaded is left out without an error.
    for (const QString& id : childIds(session, parentId)) {
        StoredObject o;
        if (loadObject(session, id, &o)) list.append(o);
    }
    return list;
}

QString ObjectiveStore::childId(const QString& parentId, const QString& name) const
{
    // With several children of the same name, ignoring case, the one added first is returned. The
    // call loads all children whole, in a session of its own.
    for (const StoredObject& child : children(parentId))
        if (child.name.compare(name, Qt::CaseInsensitive) == 0) return child.id;
    return QString();
}

QString ObjectiveStore::folderAt(const QString& path) const
{
    QString id = QString::fromLatin1(kRootFolderId);
    // Empty parts are skipped, so leading, trailing and doubled backslashes do not matter:
    // "\Projects\\Plans\" takes two steps, and an empty path returns the root folder. Each step
    // matches a child of whatever kind, since childId compares names only.
    for (const QString& name : path.split(u'\\', Qt::SkipEmptyParts)) {
        id = childId(id, name);
        // Stops with the id empty, so a missing part gives an empty result and not the last folder
        // that was found.
        if (id.isEmpty()) break;
    }
    return id;
}

QList<StoredObject> ObjectiveStore::documents() const
{
    QList<StoredObject> list;
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return list;
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT id FROM objects WHERE kind = 'document' ORDER BY seq"));
    // The null test is part of the loop condition, so a failed query yields an empty list and its
    // row count is not read.
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
        StoredObject o;
        if (loadObject(session, r.row(i).at(0).toString(), &o)) list.append(o);
    }
    return list;
}

QList<StoredSlip> ObjectiveStore::slips() const
{
    QList<StoredSlip> list;
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return list;
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT id, workflow_id, document_id, title, owner_id, comment FROM slips ORDER BY seq"));
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
        const QVariantList& row = r.row(i);
        // Values are matched by position: the SELECT columns, these indexes and the members of
        // StoredSlip must keep the same order.
        list.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString(),
                     row.at(4).toString(), row.at(5).toString()});
    }
    return list;
}

QStringList ObjectiveStore::storedFiles() const
{
    QStringList files;
    // Reads the disk and not the tables, without opening the store, so a file with no document row
    // is listed too. The paths start with the store folder as it was given.
    QDirIterator it(QDir(m_folder).filePath(QLatin1String(kDocumentsFolder)), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order, so sorting makes the result repeatable.
    files.sort();
    return files;
}

} // namespace Objective
