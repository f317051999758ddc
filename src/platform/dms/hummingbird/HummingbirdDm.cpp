/*
 * Keeps document libraries in a SQLite database with two file trees beside it, and serves them
 * through the DM client's Application, Library, Profile, Version and Document interfaces.
 * CreateApplication finds the store's folder in the registry and opens one Session, which the
 * objects reached from that application share. A new document goes through NewProfile,
 * SetAttribute or ShowForm, Save, DocumentVersion, BeginWrite, a file written to FilePath and
 * RegisterFile; before that last step its version does not count as current. Edits are made in a
 * local copy, which Document::Save copies back over the stored file. HummingbirdDmStore opens the
 * same folder directly to fill and inspect it.
 */
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/dms/StandInStore.h"

#include "platform/db/DbConnection.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/registry/Registry.h"
#include "platform/system/FileOps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace HummingbirdDm {

namespace {

const QString kDatabaseName = QStringLiteral("library.db");
const QString kVersionsFolder = QStringLiteral("versions");
const QString kLocalFolder = QStringLiteral("local");

// The attributes every profile form shows first, in this order.
const QStringList& formAttributes()
{
    static const QStringList names{QStringLiteral("DOCNAME"), QStringLiteral("AUTHOR_ID"),
                                   QStringLiteral("TYPIST_ID"), QStringLiteral("TYPE_ID")};
    return names;
}

StandInStore::FailingCall& failingSwitch()
{
    // One switch for the whole process: a name set through any HummingbirdDmStore also reaches
    // applications that were created before.
    static StandInStore::FailingCall failing;
    return failing;
}

[[nodiscard]] bool callFails(const char* call)
{
    return failingSwitch().fails(call);
}

// The reason a refused call gives.
QString refusal(const char* call)
{
    return QStringLiteral("The DM server refused the call ") + QLatin1String(call);
}

ClientWindows*& installedWindows()
{
    // A raw pointer that nothing here deletes: whoever installs the windows keeps them alive until
    // they are replaced or set back to null.
    static ClientWindows* windows = nullptr;
    return windows;
}

// A library name becomes part of folder and file names: letters, digits, "_" and "-" only.
[[nodiscard]] bool isLibraryName(const QString& name)
{
    return StandInStore::IsPlainName(name);
}

// The extension of a new document's files by its application id; "dat" for any other.
QString extensionOfApplication(const QString& applicationId)
{
    static const std::pair<const char*, const char*> known[] = {{"ACROBAT", "pdf"}, {"PDF", "pdf"},
                                                                {"TIFF", "tif"},    {"IMAGING", "tif"},
                                                                {"MS WORD", "doc"}, {"NOTEPAD", "txt"}};
    // The id is trimmed and put in capitals before the comparison, so the names in the table must
    // be in capitals: " ms word " becomes "MS WORD" and gives "doc".
    const QString id = applicationId.trimmed().toUpper();
    for (const auto& [app, extension] : known)
        if (id == QLatin1String(app)) return QString::fromLatin1(extension);
    return QStringLiteral("dat");
}

// A text for a NOT NULL column: never the null text, which binds as NULL.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString attributeText(const QVariant& value)
{
    // Dates are stored in the ISO form, 5 March 2024 as "2024-03-05", so the text does not depend
    // on the workstation's locale. An attribute that is not there ends as an empty text, which the
    // NOT NULL columns accept.
    if (value.metaType().id() == QMetaType::QDate) return value.toDate().toString(Qt::ISODate);
    return notNull(value.toString());
}

// The store's open database and its folder, shared by every object of one application so
// that a document outlives the application object that found it.
struct Session
{
    QString folder;
    Db::Connection db;
    QString userId;

    QString versionName(const QString& library, int32_t number, int32_t version,
                        const QString& extension) const
    {
        // Library "LEGAL", document 12, version 3 and "pdf" give "LEGAL-#12-V3.pdf".
        return library + QStringLiteral("-#") + QString::number(number) + QStringLiteral("-V") +
               QString::number(version) + u'.' + extension;
    }
    QString storedPath(const QString& library, int32_t number, int32_t version,
                       const QString& extension) const
    {
        // The path is worked out from the document's row each time and is not kept in the
        // database. Changing a document's extension after its file was stored would therefore make
        // the file impossible to find.
        return QDir(folder).filePath(kVersionsFolder + u'/' + library + u'/' +
                                     versionName(library, number, version, extension));
    }
    // A version's local copy lies in a folder of its own, named as the stored file without
    // extension; the file keeps the name the document's file has in the client, or, without
    // one, the stored file's name.
    QString localFolder(const QString& library, int32_t number, int32_t version) const
    {
        // DocsOpen::CloseDocument reads the document number back out of this folder's name, from
        // "-#12-V3" at its end. A change to the pattern has to be made there too.
        return QDir(folder).filePath(kLocalFolder + u'/' + library + u'/' + library + QStringLiteral("-#") +
                                     QString::number(number) + QStringLiteral("-V") +
                                     QString::number(version));
    }
    // With the file name "drafts\lease.doc", version 3 of document 12 lies in
    // "LEGAL-#12-V3/drafts/lease.doc"; without one it is "LEGAL-#12-V3/LEGAL-#12-V3.doc".
    QString localPath(const QString& library, int32_t number, int32_t version, const QString& extension,
                      const QString& fileName) const
    {
        // The client's names may use "\" between parts, as paths here may.
        return localFolder(library, number, version) + u'/' +
               (fileName.isEmpty() ? versionName(library, number, version, extension)
                                   : QString(fileName).replace(u'\\', u'/'));
    }
};

[[nodiscard]] bool copyFile(const QString& source, const QString& target)
{
    // The target's folder may not exist yet, for instance for the first document of a library, so
    // it is made before the copy. copyOver answers 0 for success.
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) return false;
    return FileOps::copyOver(source, target) == 0;
}

// NOCASE makes library and attribute names match in any case, and the key on number and name
// allows one value per attribute and document. AUTOINCREMENT keeps the number of a removed
// document from being given out again, so an old local path cannot come to mean another document.
// A version starts with registered at 0. The documents table compares its library column exactly,
// so the stored spelling has to be written there.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS libraries (name TEXT PRIMARY KEY COLLATE NOCASE)",
    "CREATE TABLE IF NOT EXISTS documents (number INTEGER PRIMARY KEY AUTOINCREMENT, library TEXT NOT NULL, "
    "application_id TEXT NOT NULL, extension TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS attributes (number INTEGER NOT NULL, position INTEGER NOT NULL, name TEXT "
    "NOT "
    "NULL COLLATE NOCASE, value TEXT NOT NULL, PRIMARY KEY (number, name))",
    "CREATE TABLE IF NOT EXISTS versions (number INTEGER NOT NULL, version INTEGER NOT NULL, author TEXT NOT "
    "NULL, typist TEXT NOT NULL, file_name TEXT NOT NULL DEFAULT '', registered INTEGER NOT NULL DEFAULT 0, "
    "check_ins INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (number, version))",
};

[[nodiscard]] bool openSession(Session& session, const QString& folder, bool create, QString* error)
{
    // The folder is set whether or not the database opens. The user id is not filled here: only
    // CreateApplication does that, so the sessions HummingbirdDmStore opens have none.
    session.folder = folder;
    return StandInStore::Open(session.db, folder, kDatabaseName, create, kSchema,
                              QStringLiteral("The DM library store"), error);
}

// The stored spelling of a library of the store; "" when the store has none of that name.
QString libraryNamed(Session& session, const QString& name)
{
    // The stored spelling matters because it goes into folder names and into the documents table:
    // asking for "legal" when "LEGAL" was added answers "LEGAL". A query that fails looks the same
    // as a library that is not there.
    const Db::Recordset r =
        session.db.query(QStringLiteral("SELECT name FROM libraries WHERE name = ?"), {name});
    return r.isNull() || r.rowCount() == 0 ? QString() : r.row(0).at(0).toString();
}

// A document's row as the file paths need it. Objects hold their own copy, so a later change in
// the database does not reach them.
struct DocumentRow
{
    int32_t number = 0;
    QString library;
    QString applicationId;
    QString extension;
};

[[nodiscard]] bool documentRow(Session& session, int32_t number, DocumentRow* out)
{
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT number, library, application_id, extension FROM documents WHERE number = ?"),
        {number});
    // A failed query and a missing document both answer false and leave *out as it was. A caller
    // that must tell them apart looks at the connection's last error, as
    // HummingbirdDmStore::document does, or runs a query of its own first, as ProfileByNumber
    // does.
    if (r.isNull() || r.rowCount() == 0) return false;
    out->number = r.row(0).at(0).toInt();
    out->library = r.row(0).at(1).toString();
    out->applicationId = r.row(0).at(2).toString();
    out->extension = r.row(0).at(3).toString();
    return true;
}

// The highest registered version of a document; 0 when it has none.
int32_t currentVersionOf(Session& session, int32_t number)
{
    // Versions that were begun but not registered are passed over: with version 1 registered and
    // version 2 still being written, the answer is 1. MAX over no rows gives one row holding NULL,
    // which toInt turns into 0; versions count from 1, so 0 is free to mean none.
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT MAX(version) FROM versions WHERE number = ? AND registered = 1"), {number});
    return r.isNull() || r.rowCount() == 0 ? 0 : r.row(0).at(0).toInt();
}

// The name a version's file has in the client ("" for the stored file's name).
QString versionFileName(Session& session, int32_t number, int32_t version)
{
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT file_name FROM versions WHERE number = ? AND version = ?"), {number, version});
    return r.isNull() || r.rowCount() == 0 ? QString() : r.row(0).at(0).toString();
}

// The local copy's path; its version's folder is made, so that a name that leads out of it
// still resolves.
QString localPathOf(Session& session, const DocumentRow& document, int32_t version)
{
    // Asking for a path therefore has a side effect: the version's folder appears on disk even if
    // no file is ever put there.
    QDir().mkpath(session.localFolder(document.library, document.number, version));
    return session.localPath(document.library, document.number, version, document.extension,
                             versionFileName(session, document.number, version));
}

// A document's attributes; *failed set (with the reason) when they could not be read.
QList<std::pair<QString, QString>> attributesOf(Session& session, int32_t number, QString* failed = nullptr)
{
    QList<std::pair<QString, QString>> list;
    const Db::Recordset r = session.db.query(
        QStringLiteral("SELECT name, value FROM attributes WHERE number = ? ORDER BY position"), {number});
    // The list is empty both for a failed read and for a document without attributes; only *failed
    // tells the two apart, so callers that pass nothing treat a failure as no attributes.
    if (r.isNull() && failed) *failed = session.db.lastError();
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        list.append({r.row(i).at(0).toString(), r.row(i).at(1).toString()});
    return list;
}

// What the profile form shows: the four standard attributes first, then the others.
ProfileFormData formData(const QString& library, const QString& applicationId, int32_t number,
                         const QList<std::pair<QString, QString>>& attributes)
{
    ProfileFormData data;
    data.library = library;
    data.applicationId = applicationId;
    data.documentNumber = number;
    // A name the document does not have gives a null text, so its field is shown empty.
    const auto valueOf = [&](const QString& name) {
        for (const auto& [n, v] : attributes)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
        return QString();
    };
    // The standard fields appear under the spelling of formAttributes and even without a value. A
    // document with MATTER "7" and docname "Lease" shows DOCNAME "Lease", then AUTHOR_ID,
    // TYPIST_ID and TYPE_ID empty, then MATTER "7".
    for (const QString& name : formAttributes())
        data.attributes.append({name, valueOf(name)});
    for (const auto& [name, value] : attributes)
        if (!formAttributes().contains(name, Qt::CaseInsensitive)) data.attributes.append({name, value});
    return data;
}

// One version of a stored document, with the local file a program works on and the library's own
// file behind it. It shares the session, so it stays usable after the profile or document that
// made it is gone.
class StoreVersion final : public Version
{
public:
    StoreVersion(std::shared_ptr<Session> session, DocumentRow document, int32_t version)
        : m_session(std::move(session)), m_document(std::move(document)), m_version(version)
    {
    }

    [[nodiscard]] bool BeginWrite(int32_t) override
    {
        m_lastError.clear();
        if (callFails("BeginWrite")) return fail(refusal("BeginWrite"));
        // The parent of the file itself is made, not just the version's folder, because a file
        // name with parts can lie deeper. No file is created and no lock is taken: the caller
        // writes to FilePath and then calls RegisterFile.
        const QString folder = QFileInfo(FilePath()).absolutePath();
        if (!QDir().mkpath(folder)) return fail(QStringLiteral("The DM client could not make the folder ") + folder);
        return true;
    }
    // Worked out anew on each call, with a query for the version's file name.
    QString FilePath() override { return localPath(); }
    [[nodiscard]] bool RegisterFile() override
    {
        m_lastError.clear();
        if (callFails("RegisterFile")) return fail(refusal("RegisterFile"));
        const QString local = localPath();
        if (!QFileInfo(local).isFile()) return fail(QStringLiteral("The version's file is not there: ") + local);
        // The file is copied before the row is marked. If the copy fails the version stays
        // unregistered, and currentVersionOf goes on answering the one before it.
        if (!copyFile(local, storedPath()))
            return fail(QStringLiteral("The library could not store the file ") + storedPath());
        if (!m_session->db.execute(
                QStringLiteral("UPDATE versions SET registered = 1 WHERE number = ? AND version = ?"),
                {m_document.number, m_version}))
            return fail(m_session->db.lastError());
        return true;
    }
    [[nodiscard]] bool Fetch() override
    {
        m_lastError.clear();
        if (callFails("Fetch")) return fail(refusal("Fetch"));
        const QString stored = storedPath();
        // The local copy is written without looking whether one is there, so edits not yet checked
        // in are replaced. DocumentByNumber, by contrast, leaves an existing local copy alone.
        if (!QFileInfo(stored).isFile() || !copyFile(stored, localPath()))
            return fail(QStringLiteral("The library's file could not be fetched: ") + stored);
        return true;
    }
    // BeginWrite holds nothing open, so there is nothing to let go and the answer is true even if
    // nothing was begun.
    [[nodiscard]] bool Release(int32_t) override { return true; }
    int32_t VersionNumber() const override { return m_version; }
    QString LastError() const override { return m_lastError; }

private:
    QString localPath() const { return localPathOf(*m_session, m_document, m_version); }
    QString storedPath() const
    {
        return m_session->storedPath(m_document.library, m_document.number, m_version, m_document.extension);
    }

    // Answers false so that a failing step can keep its reason and return in one statement.
    [[nodiscard]] bool fail(const QString& reason)
    {
        m_lastError = reason;
        return false;
    }

    std::shared_ptr<Session> m_session;
    DocumentRow m_document;
    int32_t m_version;
    QString m_lastError;
};

// Removes a document's rows and files; true when nothing of it is left.
[[nodiscard]] bool removeDocument(Session& session, const DocumentRow& document)
{
    const Db::Recordset versions =
        session.db.query(QStringLiteral("SELECT version FROM versions WHERE number = ?"), {document.number});
    if (versions.isNull()) return false;
    // The paths are gathered before the rows go, because localPathOf reads each version's file
    // name from a row the transaction below deletes.
    QStringList files;
    QStringList folders;
    for (int i = 0; i < versions.rowCount(); ++i) {
        const int32_t version = versions.row(i).at(0).toInt();
        files << session.storedPath(document.library, document.number, version, document.extension)
              << localPathOf(session, document, version);
        folders << session.localFolder(document.library, document.number, version);
    }
    {
        // The three deletes stand or fall together, and the block ends the transaction before a
        // file is touched. A delete that fails returns here with the files still in place.
        Db::Transaction transaction(session.db);
        if (!transaction.isActive()) return false;
        for (const char* sql :
             {"DELETE FROM attributes WHERE number = ?", "DELETE FROM versions WHERE number = ?",
              "DELETE FROM documents WHERE number = ?"})
            if (!session.db.execute(QString::fromLatin1(sql), {document.number})) return false;
        if (!transaction.commit()) return false;
    }
    // The rows are gone by now, so false from here on means that files were left behind. The loops
    // go on after a failure so that as much as possible is removed.
    bool removed = true;
    // A file that is not there is no failure: a version that was never registered has no stored
    // file. Files go before folders because a local name with ".." in it lies outside its
    // version's folder and needs that folder to resolve.
    for (const QString& file : files)
        if (QFileInfo::exists(file) && !QFile::remove(file)) removed = false;
    for (const QString& folder : folders)
        if (QDir local(folder); local.exists() && !local.removeRecursively()) removed = false;
    return removed;
}

// The attributes of one document, either being made or already stored. The document number tells
// which: 0 means not stored yet, and only then can attributes be set and Save succeed. Once Save
// has committed, the attributes are fixed, and the versions can be reached through the number.
class StoreProfile final : public Profile
{
public:
    // A new profile of a library.
    StoreProfile(std::shared_ptr<Session> session, QString library, QString applicationId)
        : m_session(std::move(session))
    {
        m_document.library = std::move(library);
        m_document.applicationId = std::move(applicationId);
        // Fixed here from the application id, because no file is known yet; Save writes it to the
        // document's row and the file paths follow from it.
        m_document.extension = extensionOfApplication(m_document.applicationId);
    }
    // The profile of a stored document.
    StoreProfile(std::shared_ptr<Session> session, const DocumentRow& document)
        : m_session(std::move(session))
    {
        m_document = document;
        // Values come back as text: an attribute set as a date is read again as its ISO text, not
        // as a QDate.
        for (const auto& [name, value] : attributesOf(*m_session, document.number))
            m_attributes.append({name, value});
    }

    [[nodiscard]] bool SetAttribute(const QString& name, const QVariant& value) override
    {
        // The reason is set before the checks, so each refusal below leaves it in place; it is
        // cleared once the value is accepted. DocsOpen passes this text on as its own reason.
        m_lastError = QStringLiteral("the library refused the value of ") + name;
        // A stored document refuses changes because Save only inserts: a value accepted now would
        // never reach the database.
        if (callFails("SetAttribute") || name.trimmed().isEmpty() || m_document.number != 0) return false;
        if (value.metaType().id() == QMetaType::QDate && !value.toDate().isValid()) return false;
        m_lastError.clear();
        // An attribute set again keeps its place in the order and the spelling it was first given;
        // only the value changes. Setting "DOCNAME" and then "docname" leaves one entry, as the
        // table's key requires.
        for (auto& [n, v] : m_attributes)
            if (n.compare(name, Qt::CaseInsensitive) == 0) {
                v = value;
                return true;
            }
        m_attributes.append({name, value});
        return true;
    }
    QVariant Attribute(const QString& name) const override
    {
        for (const auto& [n, v] : m_attributes)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
        // An invalid value means the attribute was never set. ShowForm relies on this to tell a
        // missing attribute from one that is set but empty.
        return QVariant();
    }
    QString LastError() const override { return m_lastError; }
    [[nodiscard]] bool ShowForm(int32_t) override
    {
        m_lastError.clear();
        ClientWindows* windows = clientWindows();
        // No reason is given here or when the form is cancelled. DocsOpen::LastError describes an
        // empty reason as the operator's cancel, so only a refused value leaves a text.
        if (!windows) return false;
        QList<std::pair<QString, QString>> texts;
        for (const auto& [n, v] : m_attributes)
            texts.append({n, attributeText(v)});
        // The form works with texts, so a date set before it is shown comes back from it as ISO
        // text and is stored as such.
        ProfileFormData data =
            formData(m_document.library, m_document.applicationId, m_document.number, texts);
        // A stored document is shown read-only and its values are not taken over. For a new one, a
        // field that is empty and was never set is skipped, so an untouched TYPE_ID gets no row; a
        // DOCNAME cleared by the operator was set before, so it is stored as an empty text.
        if (!windows->EditProfile(data, m_document.number != 0)) return false;
        // The form's values are the profile: one the library refuses fails the form.
        if (m_document.number == 0)
            for (const auto& [name, value] : data.attributes)
                if ((!value.isEmpty() || !Attribute(name).isNull()) && !SetAttribute(name, value))
                    return false;
        return true;
    }
    [[nodiscard]] bool Save(int32_t) override
    {
        m_lastError.clear();
        if (callFails("Save")) {
            m_lastError = refusal("Save");
            return false;
        }
        // A second Save would insert the same document again under a new number, so it is refused.
        if (m_document.number != 0) return false;
        Session& s = *m_session;
        if (libraryNamed(s, m_document.library).isEmpty()) return false;
        // The document, its attributes and version 1 are written in one transaction, so no
        // document is left without a version when a later insert fails.
        Db::Transaction transaction(s.db);
        if (!transaction.isActive()) return false;
        if (!s.db.execute(
                QStringLiteral("INSERT INTO documents (library, application_id, extension) VALUES (?, ?, ?)"),
                {m_document.library, notNull(m_document.applicationId), m_document.extension}))
            return false;
        // Asked for straight after the document's insert: the inserts into attributes below change
        // the value, and the number would then be that of another table's row.
        const Db::Recordset id = s.db.query(QStringLiteral("SELECT last_insert_rowid()"));
        if (id.isNull() || id.rowCount() == 0) return false;
        const int32_t number = id.row(0).at(0).toInt();
        // Records the order in which the attributes were first set, by which attributesOf later
        // lists them.
        int position = 0;
        for (const auto& [name, value] : m_attributes)
            if (!s.db.execute(
                    QStringLiteral(
                        "INSERT INTO attributes (number, position, name, value) VALUES (?, ?, ?, ?)"),
                    {number, position++, name, attributeText(value)}))
                return false;
        // A blank author or typist falls back to the user id from the registry: AUTHOR_ID "  "
        // with user id "USER1" stores "USER1". The fallback goes only into the version's row; the
        // attribute keeps its own value.
        const auto person = [&](const char* attribute) {
            const QString value = attributeText(Attribute(QString::fromLatin1(attribute))).trimmed();
            return value.isEmpty() ? notNull(s.userId) : value;
        };
        // Version 1 starts out unregistered, so until RegisterFile has run the document has no
        // current version and the open dialog does not list it.
        if (!s.db.execute(
                QStringLiteral("INSERT INTO versions (number, version, author, typist) VALUES (?, 1, ?, ?)"),
                {number, person("AUTHOR_ID"), person("TYPIST_ID")}))
            return false;
        if (!transaction.commit()) return false;
        // Set only after the commit: a Save that failed leaves the number at 0, and the profile
        // can still be changed and saved again.
        m_document.number = number;
        return true;
    }
    std::unique_ptr<Version> DocumentVersion() override
    {
        if (m_document.number == 0) return nullptr;
        // Takes the lowest version whether registered or not. Straight after Save only the
        // unregistered version 1 exists, and the caller needs it to write the first file;
        // VersionOf would answer null at that point.
        const Db::Recordset r = m_session->db.query(
            QStringLiteral("SELECT MIN(version) FROM versions WHERE number = ?"), {m_document.number});
        // MIN over no rows still gives one row, holding NULL, so the row count alone does not show
        // that there is no version.
        if (r.isNull() || r.rowCount() == 0 || r.row(0).at(0).isNull()) return nullptr;
        return std::make_unique<StoreVersion>(m_session, m_document, r.row(0).at(0).toInt());
    }
    std::unique_ptr<Version> VersionOf(int32_t, const QString& kind) override
    {
        if (m_document.number == 0 || kind.compare(QLatin1String("Versions"), Qt::CaseInsensitive) != 0)
            return nullptr;
        // Unlike DocumentVersion, this gives the highest registered version, the one whose file is
        // in the library.
        const int32_t version = currentVersionOf(*m_session, m_document.number);
        if (version == 0) return nullptr;
        return std::make_unique<StoreVersion>(m_session, m_document, version);
    }
    int32_t DocumentNumber() const override { return m_document.number; }
    [[nodiscard]] bool Remove() override
    {
        m_lastError.clear();
        if (callFails("Remove")) {
            m_lastError = refusal("Remove");
            return false;
        }
        // A profile that was never saved has nothing in the store, so removing it succeeds.
        if (m_document.number == 0) return true;
        if (!removeDocument(*m_session, m_document)) {
            m_lastError = QStringLiteral("The DM document's files could not be removed");
            return false;
        }
        // Back to 0, the object counts as a new profile again: it keeps its attributes and can be
        // saved under a new number.
        m_document.number = 0;
        return true;
    }
    // Nothing to do: the database belongs to the session, which ends with the last object that
    // shares it.
    void Close() override {}

private:
    std::shared_ptr<Session> m_session;
    DocumentRow m_document;
    QList<std::pair<QString, QVariant>> m_attributes;
    QString m_lastError;
};

// An opened document. It does not remember a version but looks up the current one on each call, so
// once a version from NewVersion is registered, FilePath, CurrentVersion and Save all move on to
// it.
class StoreDocument final : public Document
{
public:
    StoreDocument(std::shared_ptr<Session> session, DocumentRow document)
        : m_session(std::move(session)), m_document(std::move(document))
    {
    }

    int32_t DocumentNumber() const override { return m_document.number; }
    QString FilePath() const override
    {
        const int32_t version = currentVersionOf(*m_session, m_document.number);
        if (version == 0) return QString();
        return localPathOf(*m_session, m_document, version);
    }
    std::unique_ptr<Version> CurrentVersion() override
    {
        const int32_t version = currentVersionOf(*m_session, m_document.number);
        if (version == 0) return nullptr;
        return std::make_unique<StoreVersion>(m_session, m_document, version);
    }
    std::unique_ptr<Version> NewVersion(const QString& authorId, const QString& typistId) override
    {
        if (callFails("NewVersion")) return nullptr;
        const Db::Recordset r = m_session->db.query(
            QStringLiteral("SELECT MAX(version) FROM versions WHERE number = ?"), {m_document.number});
        if (r.isNull() || r.rowCount() == 0) return nullptr;
        // Counts unregistered versions too, otherwise the key on number and version would clash:
        // with version 1 registered and version 2 left unfinished, the next one is 3.
        const int32_t version = r.row(0).at(0).toInt() + 1;
        if (!m_session->db.execute(
                QStringLiteral("INSERT INTO versions (number, version, author, typist) VALUES (?, ?, ?, ?)"),
                {m_document.number, version, notNull(authorId), notNull(typistId)}))
            return nullptr;
        // The new version becomes current only when its file is registered. It has no file name of
        // its own, so its local copy is named as the stored file is.
        return std::make_unique<StoreVersion>(m_session, m_document, version);
    }
    [[nodiscard]] bool Save() override
    {
        // The switch's name here is "CheckIn", which lets a test fail the check-in while a
        // profile's "Save" still works.
        if (callFails("CheckIn")) return false;
        const int32_t version = currentVersionOf(*m_session, m_document.number);
        if (version == 0) return false;
        const QString local = localPathOf(*m_session, m_document, version);
        const QString stored =
            m_session->storedPath(m_document.library, m_document.number, version, m_document.extension);
        // Checking in writes over the current version's stored file and makes no new version. The
        // count of check-ins goes up only after the copy has succeeded.
        if (!QFileInfo(local).isFile() || !copyFile(local, stored)) return false;
        return m_session->db.execute(
            QStringLiteral("UPDATE versions SET check_ins = check_ins + 1 WHERE number = ? AND version = ?"),
            {m_document.number, version});
    }
    // Save does the check-in, so closing alone brings no edits into the library, and the local
    // copy stays on disk.
    [[nodiscard]] bool Close() override { return true; }
    [[nodiscard]] bool ShowProfile() override
    {
        ClientWindows* windows = clientWindows();
        // The one case that answers false: there are no windows to show the form in.
        if (!windows) return false;
        ProfileFormData data = formData(m_document.library, m_document.applicationId, m_document.number,
                                        attributesOf(*m_session, m_document.number));
        // Read-only: whether the operator closes it with OK or Cancel changes nothing.
        static_cast<void>(windows->EditProfile(data, true));
        return true;
    }

private:
    std::shared_ptr<Session> m_session;
    DocumentRow m_document;
};

// One library of the store under its stored spelling, which new profiles write into their rows and
// file paths.
class StoreLibrary final : public Library
{
public:
    StoreLibrary(std::shared_ptr<Session> session, QString name)
        : m_session(std::move(session)), m_name(std::move(name))
    {
    }

    QString Name() const override { return m_name; }
    std::unique_ptr<Profile> NewProfile(int32_t, const QString& applicationId) override
    {
        m_lastError.clear();
        if (callFails("NewProfile")) {
            m_lastError = refusal("NewProfile");
            return nullptr;
        }
        // The documents table keeps an application id for each document, and the file extension is
        // chosen from it, so a blank one is refused before a profile exists.
        if (applicationId.trimmed().isEmpty()) {
            m_lastError = QStringLiteral("No application is named for the new profile");
            return nullptr;
        }
        return std::make_unique<StoreProfile>(m_session, m_name, applicationId.trimmed());
    }
    QString LastError() const override { return m_lastError; }
    std::unique_ptr<Document> DocumentByNumber(int32_t number, QString* error = nullptr) override
    {
        if (error) error->clear();
        if (callFails("DocumentByNumber")) {
            if (error) *error = refusal("DocumentByNumber");
            return nullptr;
        }
        DocumentRow row;
        // A number that belongs to another library counts as not found. *error then stays empty,
        // which sets this case apart from a refused call or a failed checkout.
        if (!documentRow(*m_session, number, &row) || row.library.compare(m_name, Qt::CaseInsensitive) != 0)
            return nullptr;
        // Opening a document checks its current version out to the local folder, unless a
        // local copy is there already (an edit not yet checked in).
        const int32_t version = currentVersionOf(*m_session, number);
        // A document whose first file was never registered has nothing to check out and cannot be
        // opened.
        if (version == 0) return nullptr;
        const QString local = localPathOf(*m_session, row, version);
        if (!QFileInfo(local).isFile() &&
            !copyFile(m_session->storedPath(row.library, number, version, row.extension), local)) {
            if (error) *error = QStringLiteral("The current version could not be copied to ") + local;
            return nullptr;
        }
        return std::make_unique<StoreDocument>(m_session, row);
    }
    std::unique_ptr<Profile> ProfileByNumber(int32_t number, QString* error) override
    {
        if (error) error->clear();
        if (callFails("ProfileByNumber")) {
            if (error) *error = refusal("ProfileByNumber");
            return nullptr;
        }
        // This query serves only to tell a store that cannot be read from a number that is not
        // there, since documentRow answers false to both. Only the first case gets a reason.
        const Db::Recordset r = m_session->db.query(
            QStringLiteral("SELECT number, library, application_id, extension FROM documents WHERE number = ?"),
            {number});
        if (r.isNull()) {
            if (error) *error = QStringLiteral("The DM library could not be read: ") + m_session->db.lastError();
            return nullptr;
        }
        DocumentRow row;
        if (r.rowCount() == 0 || !documentRow(*m_session, number, &row) ||
            row.library.compare(m_name, Qt::CaseInsensitive) != 0)
            return nullptr;
        // No file is checked out, and a document without a registered version is answered too;
        // DocumentByNumber differs on both points.
        return std::make_unique<StoreProfile>(m_session, row);
    }

private:
    std::shared_ptr<Session> m_session;
    QString m_name;
    QString m_lastError;
};

// The client as one session sees it. Libraries and profiles taken from it share that session and
// may outlive it.
class StoreApplication final : public Application
{
public:
    explicit StoreApplication(std::shared_ptr<Session> session) : m_session(std::move(session)) {}

    std::unique_ptr<Library> CurrentLibrary() override
    {
        // Read on each call, so a change of the current library counts from the next call on; a
        // Library already handed out keeps its name.
        const QString configured = Registry::read(Registry::Root::CurrentUser, QLatin1String(kClientKey),
                                                  QLatin1String(kCurrentLibraryValue))
                                       .text.trimmed();
        if (configured.isEmpty()) return nullptr;
        // A configured name the store does not have answers null, just as no configured name does.
        const QString name = libraryNamed(*m_session, configured);
        if (name.isEmpty()) return nullptr;
        return std::make_unique<StoreLibrary>(m_session, name);
    }
    QString UserId() const override { return m_session->userId; }
    std::unique_ptr<Profile> ShowOpenDialog(int32_t) override
    {
        ClientWindows* windows = clientWindows();
        std::unique_ptr<Library> library = CurrentLibrary();
        if (!windows || !library) return nullptr;
        QList<DocumentChoice> choices;
        // The comparison minds case here, which works because Name() is the stored spelling and
        // Save wrote that same spelling into the rows.
        const Db::Recordset r = m_session->db.query(
            QStringLiteral("SELECT number FROM documents WHERE library = ? ORDER BY number"),
            {library->Name()});
        for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
            DocumentChoice choice;
            choice.documentNumber = r.row(i).at(0).toInt();
            choice.version = currentVersionOf(*m_session, choice.documentNumber);
            // Documents without a registered version have no file to open and are left out of the
            // choices.
            if (choice.version == 0) continue;
            for (const auto& [name, value] : attributesOf(*m_session, choice.documentNumber))
                if (name.compare(QLatin1String("DOCNAME"), Qt::CaseInsensitive) == 0) choice.name = value;
            choices.append(choice);
        }
        const int32_t chosen = windows->ChooseDocument(library->Name(), choices);
        // The answer must be one of the numbers offered, so the windows cannot open a document of
        // another library or one that was left out above.
        const bool listed = std::any_of(choices.begin(), choices.end(),
                                        [&](const DocumentChoice& c) { return c.documentNumber == chosen; });
        DocumentRow row;
        if (chosen == 0 || !listed || !documentRow(*m_session, chosen, &row)) return nullptr;
        return std::make_unique<StoreProfile>(m_session, row);
    }

private:
    std::shared_ptr<Session> m_session;
};

} // namespace

std::unique_ptr<Application> CreateApplication(QString* error)
{
    const QString folder = Registry::read(Registry::Root::LocalMachine, QLatin1String(kClientKey),
                                          QLatin1String(kLibraryStoreValue))
                               .text.trimmed();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("The Hummingbird DM client is not set up on this workstation: "
                                    "HKEY_LOCAL_MACHINE\\") +
                     QLatin1String(kClientKey) + QStringLiteral(" names no \"") +
                     QLatin1String(kLibraryStoreValue) + QStringLiteral("\"");
        return nullptr;
    }
    // Shared rather than owned by the application, so a library, profile or document keeps the
    // database open after the application object is gone.
    auto session = std::make_shared<Session>();
    // With create false, a configured folder without a store is an error and no empty store is
    // made there.
    if (!openSession(*session, folder, false, error)) return nullptr;
    // Read once for the life of the application, unlike the current library; a changed user id
    // takes effect with the next CreateApplication.
    session->userId =
        Registry::read(Registry::Root::CurrentUser, QLatin1String(kClientKey), QLatin1String(kUserIdValue))
            .text;
    return std::make_unique<StoreApplication>(std::move(session));
}

void SetClientWindows(ClientWindows* windows)
{
    installedWindows() = windows;
}

ClientWindows* clientWindows()
{
    return installedWindows();
}

// ---------------------------------------------------------------------------------------
// The store for tests and demos

QString StoredDocument::attribute(const QString& name) const
{
    // A missing attribute and an empty one both read as empty here; hasAttribute tells them apart.
    for (const auto& [n, v] : attributes)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return QString();
}

bool StoredDocument::hasAttribute(const QString& name) const
{
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const auto& a) { return a.first.compare(name, Qt::CaseInsensitive) == 0; });
}

HummingbirdDmStore::HummingbirdDmStore(const QString& folder) : m_folder(folder) {}

QString HummingbirdDmStore::databasePath() const
{
    return QDir(m_folder).filePath(kDatabaseName);
}

bool HummingbirdDmStore::create(QString* error)
{
    // Opening with create true is the whole work. The session is local, so the connection does not
    // outlive the call.
    Session session;
    return openSession(session, m_folder, true, error);
}

bool HummingbirdDmStore::addLibrary(const QString& name, QString* error)
{
    // Checked before the store is opened, because the name becomes part of folder and file names
    // and a separator in it would lead elsewhere.
    if (!isLibraryName(name)) {
        if (error) *error = QStringLiteral("\"") + name + QStringLiteral("\" is not a library name");
        return false;
    }
    Session session;
    if (!openSession(session, m_folder, true, error)) return false;
    // A name that is there already, in any case, is ignored and still answers true: adding "legal"
    // after "LEGAL" keeps "LEGAL".
    if (session.db.execute(QStringLiteral("INSERT OR IGNORE INTO libraries (name) VALUES (?)"), {name}))
        return true;
    if (error) *error = session.db.lastError();
    return false;
}

bool HummingbirdDmStore::makeCurrent(const QString& library, const QString& userId, QString* error)
{
    const QString key = QLatin1String(kClientKey);
    // The store's folder is written for the whole machine, the library and user id for the current
    // user. The chain stops at the first write that fails, and the values written before it stay.
    return Registry::writeString(Registry::Root::LocalMachine, key, QLatin1String(kLibraryStoreValue),
                                 m_folder, error) &&
           Registry::writeString(Registry::Root::CurrentUser, key, QLatin1String(kCurrentLibraryValue),
                                 library, error) &&
           Registry::writeString(Registry::Root::CurrentUser, key, QLatin1String(kUserIdValue), userId,
                                 error);
}

bool HummingbirdDmStore::unconfigure(QString* error)
{
    const QString key = QLatin1String(kClientKey);
    // Blanks the three values makeCurrent writes and leaves the store itself alone;
    // CreateApplication takes a blank folder as a client that is not set up.
    return Registry::writeString(Registry::Root::LocalMachine, key, QLatin1String(kLibraryStoreValue),
                                 QString(), error) &&
           Registry::writeString(Registry::Root::CurrentUser, key, QLatin1String(kCurrentLibraryValue),
                                 QString(), error) &&
           Registry::writeString(Registry::Root::CurrentUser, key, QLatin1String(kUserIdValue), QString(),
                                 error);
}

bool HummingbirdDmStore::addDocument(const NewDocument& document, int32_t* number, QString* localPath,
                                     QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    auto session = std::make_shared<Session>();
    if (!openSession(*session, m_folder, true, error)) return false;
    const QString name = libraryNamed(*session, document.library);
    if (name.isEmpty()) return fail(QStringLiteral("The store has no library ") + document.library);
    if (!QFileInfo(document.file).isFile()) return fail(QStringLiteral("No file ") + document.file);
    // The extension comes from the file and not from the application id: "Scan.PDF" gives "pdf"
    // whatever the id is.
    QString extension = QFileInfo(document.file).suffix().toLower();
    if (extension.isEmpty()) extension = QStringLiteral("dat");
    StoreProfile profile(session, name, document.applicationId);
    for (const auto& [attribute, value] : document.attributes)
        if (!profile.SetAttribute(attribute, value))
            return fail(QStringLiteral("The attribute ") + attribute + QStringLiteral(" cannot take the value ") +
                        value + QStringLiteral(": ") + profile.LastError());
    // A failure that a test has set for the program's own calls must not hit this Save, so the
    // switch is cleared for it. It is put back before the result is looked at, so a failed Save
    // does not lose it.
    const QString failing = failingCall();
    setFailingCall(QString());
    const bool saved = profile.Save(0);
    setFailingCall(failing);
    if (!saved) return fail(QStringLiteral("The document could not be stored: ") + session->db.lastError());
    DocumentRow row;
    // Save stored the extension that belongs to the application id; the file's own replaces it
    // before the paths below are built. The row was read before the update, so its copy is set by
    // hand afterwards.
    if (!documentRow(*session, profile.DocumentNumber(), &row) ||
        !session->db.execute(QStringLiteral("UPDATE documents SET extension = ? WHERE number = ?"),
                             {extension, row.number}) ||
        !session->db.execute(QStringLiteral("UPDATE versions SET file_name = ? WHERE number = ?"),
                             {notNull(document.fileName), row.number}))
        return fail(QStringLiteral("The document could not be stored: ") + session->db.lastError());
    row.extension = extension;
    const QString stored = session->storedPath(name, row.number, 1, extension);
    const QString local = localPathOf(*session, row, 1);
    // The file goes both to the library and to the local folder, as if the document had been
    // opened already. The version is marked registered last, so a failed copy leaves it without a
    // current version.
    if (!copyFile(document.file, stored) || !copyFile(document.file, local) ||
        !session->db.execute(QStringLiteral("UPDATE versions SET registered = 1 WHERE number = ?"),
                             {row.number}))
        return fail(QStringLiteral("The file could not be stored: ") + document.file);
    if (number) *number = row.number;
    if (localPath) *localPath = local;
    return true;
}

QList<StoredDocument> HummingbirdDmStore::documents(const QString& library) const
{
    m_lastError.clear();
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return {};
    // No library name lists the documents of the whole store. The column itself compares exactly,
    // so NOCASE is added for callers who give another spelling.
    const Db::Recordset r =
        library.isEmpty()
            ? session.db.query(QStringLiteral("SELECT number FROM documents ORDER BY number"))
            : session.db.query(QStringLiteral("SELECT number FROM documents WHERE library = ? COLLATE NOCASE "
                                              "ORDER BY number"),
                               {library});
    if (r.isNull()) {
        unreadable(session.db.lastError());
        return {};
    }
    QList<StoredDocument> list;
    for (int i = 0; i < r.rowCount(); ++i) {
        StoredDocument d;
        // Each document is read through a session of its own. One that cannot be read empties the
        // whole answer and leaves its reason in m_lastError, so a partial list is not taken for a
        // full one.
        if (!document(r.row(i).at(0).toInt(), &d)) return {};
        list.append(d);
    }
    return list;
}

void HummingbirdDmStore::unreadable(const QString& reason) const
{
    m_lastError = QStringLiteral("The DM store ") + m_folder + QStringLiteral(" cannot be read: ") + reason;
}

bool HummingbirdDmStore::document(int32_t number, StoredDocument* out) const
{
    m_lastError.clear();
    Session session;
    if (!openSession(session, m_folder, false, &m_lastError)) return false;
    DocumentRow row;
    if (!documentRow(session, number, &row)) {
        // documentRow answers false in both cases; an empty error on the connection means the
        // query ran and found nothing.
        if (session.db.lastError().isEmpty())
            m_lastError = QStringLiteral("The store has no document ") + QString::number(number);
        else
            unreadable(session.db.lastError());
        return false;
    }
    StoredDocument d;
    d.number = row.number;
    d.library = row.library;
    d.applicationId = row.applicationId;
    QString failed;
    d.attributes = attributesOf(session, number, &failed);
    if (!failed.isEmpty()) {
        unreadable(failed);
        return false;
    }
    const Db::Recordset v = session.db.query(
        QStringLiteral("SELECT version, author, typist, registered, check_ins FROM versions WHERE number = ? "
                       "ORDER BY version"),
        {number});
    if (v.isNull()) {
        unreadable(session.db.lastError());
        return false;
    }
    for (int i = 0; i < v.rowCount(); ++i) {
        StoredVersion version;
        version.version = v.row(i).at(0).toInt();
        version.author = v.row(i).at(1).toString();
        version.typist = v.row(i).at(2).toString();
        version.registered = v.row(i).at(3).toInt() != 0;
        version.checkIns = v.row(i).at(4).toInt();
        // This is where the library's file belongs. For a version that was never registered there
        // may be no file at that path.
        version.file = session.storedPath(row.library, number, version.version, row.extension);
        d.versions.append(version);
    }
    // Written only once everything has been read, so a failure leaves the caller's object
    // unchanged.
    if (out) *out = d;
    return true;
}

QStringList HummingbirdDmStore::localFiles() const
{
    QStringList files;
    // Lists files only, so the empty folders localPathOf leaves behind do not show up.
    QDirIterator it(QDir(m_folder).filePath(kLocalFolder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // A directory is walked in no fixed order; sorting gives the same list for the same files.
    files.sort();
    return files;
}

void HummingbirdDmStore::setFailingCall(const QString& call)
{
    failingSwitch().set(call);
}

QString HummingbirdDmStore::failingCall()
{
    return failingSwitch().name();
}

} // namespace HummingbirdDm
