/*
 * Plays a DocuShare client on top of a local SQLite store: a server object checks a logon against
 * the users table, and items then read and write rows of that server. A successful Logon makes a
 * Link holding the open session, which the items and enumerators created from it share, and also
 * records it as the process-wide last link for items made without a server. Property setters
 * change only memory; the DS... calls carry the changes to the store inside transactions and
 * answer with status codes. Children are listed in two steps, first DSLoadChildren and then
 * EnumObjects. The three factories at the end give null unless a store file exists and opens.
 */
#include "platform/dms/docushare/DocuShareClient.h"

#include "platform/dms/docushare/DocuShareSession.h"
#include "platform/dms/docushare/DocuShareStore.h"
#include "platform/system/FileOps.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace DocuShare {

using namespace Detail;

namespace {

// Hands out a reference to the one pointer, so SetClientWindows can assign through it and
// clientWindows can read it. It is null until something is installed.
ClientWindows*& installedWindows()
{
    static ClientWindows* windows = nullptr;
    return windows;
}

// A server logged on: the open store and who is logged on to which server.
struct Link
{
    Session session;
    // 0 stands for no server; Logon refuses an address for which serverId gives 0.
    qlonglong server = 0;
    QString address;
    // The name as the users table has it, which becomes the owner of the documents and collections
    // made over this link.
    QString user;
};

// The last server logged on in this process: what a "DSITEMENUMLib.ItemObj" works with.
std::shared_ptr<Link>& lastLink()
{
    // A shared pointer, so the session stays open for unlinked items even after the server object
    // that logged on is gone. Only a successful Logon replaces it; a failed one leaves the earlier
    // link in place.
    static std::shared_ptr<Link> link;
    return link;
}

// The configured store folder when the client is installed (the store exists) and answers;
// "" otherwise. *error is "" when there is no client (no store configured, or none where it
// is configured), and otherwise what the client said: its store busy or damaged, or the
// call (one of the client's object names) refused.
QString installedFolder(const char* call, QString* error)
{
    // error must not be null here. The factories pass a local text and copy it to their caller's
    // pointer only when there is one.
    error->clear();
    const QString folder = configuredFolder();
    // Tested before callFails, so a missing store reads as "no client" with an empty error, even
    // when the call is also set to fail.
    if (folder.isEmpty() || !QFileInfo(QDir(folder).filePath(QLatin1String(kDatabaseFile))).isFile())
        return QString();
    if (callFails(call)) {
        *error = QStringLiteral("The DocuShare server is busy: it refused ") + QLatin1String(call);
        return QString();
    }
    // Opened only to prove that the store answers. Logon and Load later open sessions of their own
    // from the folder returned.
    Session session;
    return openSession(session, folder, false, error) ? folder : QString();
}

// Makes a null text empty and leaves others as they are, so that text columns are never bound to a
// null QString.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The standard properties an item carries, by the column that stores each.
enum class Field { Title, Author, Comment, Description, Keywords, Summary };
// The result is put into the text of an UPDATE statement, where a column name cannot be bound as a
// value. It must therefore come from this fixed list and not from a caller's text.
const char* columnOf(Field f)
{
    switch (f) {
    case Field::Title:
        return "title";
    case Field::Author:
        return "author";
    case Field::Comment:
        return "comment";
    case Field::Description:
        return "description";
    case Field::Keywords:
        return "keywords";
    case Field::Summary:
        return "summary";
    }
    // Reached only by a value outside the enum; the switch covers each named one.
    return "title";
}

class StoreEnumerator;

// One item as the caller holds it: a copy in memory, with marks for what differs from the store. A
// new item becomes a stored one through DSUpload, DSCreate, setHandleNum or DSSelect, and a
// deleted collection becomes new again. Setters report a refusal by returning false, the DS...
// calls by a status code; both leave the reason in lastError.
class StoreItem final : public Item
{
public:
    // Root keeps handle 0, so its children are those listed under 0. New has no row yet, and
    // Stored has the row named by m_handle.
    enum class Kind { Root, New, Stored };

    // link null: the item works with the last server logged on (a "DSITEMENUMLib.ItemObj").
    StoreItem(std::shared_ptr<Link> link, Kind kind, int32_t typeNum) : m_link(std::move(link)), m_kind(kind), m_typeNum(typeNum)
    {
    }
    StoreItem(std::shared_ptr<Link> link, const StoredItem& stored) : m_link(std::move(link)) { take(stored); }

    int32_t TypeNum() const override { return m_typeNum; }
    [[nodiscard]] bool setTypeNum(int32_t n) override
    {
        // The number is not checked here: uploadNew and DSCreate judge it when the item is stored.
        // On a stored item the change stays in memory, as writePending does not write the type.
        if (!setterWorks("setTypeNum")) return false;
        m_typeNum = n;
        return true;
    }
    QString Type() const override
    {
        Link* l = link();
        return l ? typeName(l->session, l->server, m_typeNum) : QString();
    }
    int32_t HandleNum() const override { return m_handle; }
    [[nodiscard]] bool setHandleNum(int32_t handle) override
    {
        // Turns this object, whatever it was, into the stored item of that number. Unsaved changes
        // are dropped by take, but the local path and the picker caption stay. When the load
        // fails, the item is left as it was.
        if (!setterWorks("setHandleNum")) return false;
        Link* l = link();
        StoredItem stored;
        if (!l || !loadItem(l->session, l->server, handle, &stored))
            return refuse(QStringLiteral("The server has no item ") + QString::number(handle));
        take(stored);
        return true;
    }
    int32_t Parent() const override { return m_parent; }
    [[nodiscard]] bool setParent(int32_t collectionHandle) override
    {
        if (!setterWorks("setParent")) return false;
        if (m_kind != Kind::New) return refuse(QStringLiteral("Only a new item is placed in a collection"));
        Link* l = link();
        // Checked at once so that the caller learns of a bad number here. DSCreate and uploadNew
        // check again, because the collection may be gone by then.
        if (!l || !isCollection(l->session, l->server, collectionHandle))
            return refuse(QStringLiteral("The server has no collection ") + QString::number(collectionHandle));
        m_parent = collectionHandle;
        return true;
    }

    QString Title() const override { return m_fields.value(Field::Title); }
    [[nodiscard]] bool setTitle(const QString& v) override { return setField("setTitle", Field::Title, v); }
    QString Author() const override { return m_fields.value(Field::Author); }
    [[nodiscard]] bool setAuthor(const QString& v) override
    {
        return setField("setAuthor", Field::Author, v);
    }
    QString COMMENT() const override { return m_fields.value(Field::Comment); }
    [[nodiscard]] bool setCOMMENT(const QString& v) override
    {
        return setField("setCOMMENT", Field::Comment, v);
    }
    QString Description() const override { return m_fields.value(Field::Description); }
    [[nodiscard]] bool setDescription(const QString& v) override
    {
        return setField("setDescription", Field::Description, v);
    }
    QString keywords() const override { return m_fields.value(Field::Keywords); }
    [[nodiscard]] bool setKeywords(const QString& v) override
    {
        return setField("setKeywords", Field::Keywords, v);
    }
    QString Summary() const override { return m_fields.value(Field::Summary); }
    [[nodiscard]] bool setSummary(const QString& v) override
    {
        return setField("setSummary", Field::Summary, v);
    }
    QString name() const override { return m_name; }
    [[nodiscard]] bool setName(const QString& localPath) override
    {
        // The path is only remembered. DSUpload reads from it and DSDownload writes to it, and
        // each does its own checks at that time.
        if (!setterWorks("setName")) return false;
        m_name = localPath;
        return true;
    }
    QString MimeType() const override { return m_mimeType; }

    [[nodiscard]] bool setCustomProp(const QString& name, int32_t code, const QVariant& value) override
    {
        if (!setterWorks("setCustomProp")) return false;
        // This one name is a setting for the picker window and not a property: it is kept in
        // m_caption for DSSelect and is not written to the store. It comes before the root check,
        // so a root item may carry a caption too.
        if (name.compare(QLatin1String("DSSelect Caption"), Qt::CaseInsensitive) == 0) {
            // The variant must hold a QString itself; a number that could be converted to text is
            // refused.
            if (code != kPropString || value.metaType().id() != QMetaType::QString)
                return refuse(QStringLiteral("The caption is a text of code 1"));
            m_caption = value.toString();
            return true;
        }
        if (m_kind == Kind::Root) return refuse(QStringLiteral("The server's root has no properties"));
        if (name.trimmed().isEmpty()) return refuse(QStringLiteral("A property needs a name"));
        StoredProperty property{name, code, QVariant()};
        if (!valueSuits(code, value, &property.value))
            return refuse(QStringLiteral("The value of ") + name + QStringLiteral(" does not suit the type code ") +
                          QString::number(code));
        // Setting the same name twice leaves one entry, the later. "Status" followed by "STATUS"
        // ends as a single property spelled "STATUS".
        upsert(m_pendingProps, property);
        return true;
    }
    [[nodiscard]] bool setHandle(const QString& kind) override
    {
        // Despite its name this leaves m_handle alone. It accepts the word "Collection" in any
        // case and sets the type number to match.
        if (!setterWorks("setHandle")) return false;
        if (kind.compare(QLatin1String("Collection"), Qt::CaseInsensitive) != 0)
            return refuse(QStringLiteral("The picker chooses collections only"));
        m_typeNum = kTypeCollection;
        return true;
    }

    // Rereads a stored item, which throws away unsaved changes and the loaded child list, so
    // DSLoadChildren is needed again before EnumObjects. For a root or new item there is nothing
    // to read, and it succeeds without touching anything.
    int32_t DSLoadProps() override
    {
        Link* l = callable("DSLoadProps");
        if (!l) return kRefused;
        if (m_kind != Kind::Stored) return kOk;
        StoredItem stored;
        if (!loadItem(l->session, l->server, m_handle, &stored)) return status(kRefused, QStringLiteral("The item is gone"));
        const QString name = m_name;
        take(stored);
        m_name = name;
        return kOk;
    }

    // For a stored item, writes all pending changes in one transaction. For a new one there is no
    // row yet, so it only marks custom properties as saved; the standard ones need no such step,
    // because uploadNew reads them directly.
    int32_t DSSaveProps() override
    {
        Link* l = callable("DSSaveProps");
        if (!l) return kRefused;
        if (m_kind == Kind::Root) return status(kRefused, QStringLiteral("The server's root has no properties"));
        if (m_kind == Kind::New) {
            // A new item's custom properties travel with it: the upload stores those saved.
            for (const StoredProperty& p : m_pendingProps)
                upsert(m_savedProps, p);
            // What is set after this call waits for another save. With property A set and saved,
            // then B set and not saved, the upload stores A and drops B.
            m_pendingProps.clear();
            return kOk;
        }
        Db::Transaction transaction(l->session.db);
        if (!transaction.isActive() || !writePending(*l) || !transaction.commit())
            return status(kRefused, l->session.db.lastError());
        // Cleared only once the commit has worked, so after a refusal the same changes are still
        // marked and the call can be repeated.
        m_dirty.clear();
        m_pendingProps.clear();
        return kOk;
    }

    // Stores the file at m_name: as a new document when the item is new, otherwise as a further
    // version of the stored one, together with its pending property changes.
    int32_t DSUpload() override
    {
        Link* l = callable("DSUpload");
        if (!l) return kRefused;
        if (m_kind == Kind::Root) return status(kRefused, QStringLiteral("The server's root cannot be uploaded"));
        if (m_name.isEmpty() || !QFileInfo(m_name).isFile())
            return status(kRefused, QStringLiteral("No file to upload: ") + m_name);
        if (m_kind == Kind::New) return uploadNew(*l);
        if (m_typeNum == kTypeCollection && isCollection(l->session, l->server, m_handle))
            return status(kRefused, QStringLiteral("A collection has no versions"));
        // Receives the path of the file that addVersion copied. A database transaction does not
        // cover files, so on failure the copy has to be removed by hand.
        QString copied;
        Db::Transaction transaction(l->session.db);
        QString reason;
        // Each step runs only if those before it worked, and the commit comes last. The version
        // gets a comment only if one was set since the last load or save: with "draft" loaded and
        // not set again, the new version's comment is empty instead of a second "draft".
        const bool ok = transaction.isActive() && writePending(*l) &&
                        addVersion(l->session, l->server, m_handle, m_name,
                                   m_dirty.contains(Field::Comment) ? COMMENT() : QString(), l->user, &copied,
                                   &reason) &&
                        transaction.commit();
        if (!ok) {
            if (!copied.isEmpty()) QFile::remove(copied);
            // An empty reason means that addVersion gave none, as when the transaction or a
            // property write failed, so the database's own message is used.
            return status(kRefused, reason.isEmpty() ? l->session.db.lastError() : reason);
        }
        m_dirty.clear();
        m_pendingProps.clear();
        // The item is not loaded again here, so the type is worked out from the new file's name.
        m_mimeType = mimeTypeOf(m_name);
        return kOk;
    }

    // Creates the collection under the parent set by setParent. Unlike an upload, which can fall
    // back on the file's name, it needs a title that is more than blanks.
    int32_t DSCreate() override
    {
        Link* l = callable("DSCreate");
        if (!l) return kRefused;
        if (m_kind != Kind::New || m_typeNum != kTypeCollection)
            return status(kRefused, QStringLiteral("Only a new collection item is created"));
        if (Title().trimmed().isEmpty()) return status(kRefused, QStringLiteral("A collection needs a title"));
        if (!isCollection(l->session, l->server, m_parent))
            return status(kRefused, QStringLiteral("The new collection has no parent collection"));
        Db::Transaction transaction(l->session.db);
        // The number is taken inside the transaction that also inserts the row, so both are
        // committed together. 0 means that no number was obtained, and the insert is then skipped.
        const int32_t handle = transaction.isActive() ? takeHandle(l->session, l->server) : 0;
        if (handle == 0 ||
            !l->session.db.execute(
                QStringLiteral(
                    "INSERT INTO items (server, handle, parent, type_num, title, owner) VALUES (?, ?, ?, ?, ?, ?)"),
                {l->server, handle, m_parent, kTypeCollection, notNull(Title()), l->user}) ||
            !transaction.commit())
            return status(kRefused, l->session.db.lastError());
        // The item takes on its number only after the commit; a refused call leaves it new, ready
        // for another try.
        m_kind = Kind::Stored;
        m_handle = handle;
        m_dirty.clear();
        return kOk;
    }

    // Deletes a collection that has no children, so that no item is left pointing to a parent that
    // is gone. Documents are refused.
    int32_t DSDelete() override
    {
        Link* l = callable("DSDelete");
        if (!l) return kRefused;
        if (m_kind != Kind::Stored || !isCollection(l->session, l->server, m_handle))
            return status(kRefused, QStringLiteral("Only a stored collection is deleted"));
        if (!childHandles(l->session, l->server, m_handle).isEmpty())
            return status(kRefused, QStringLiteral("The collection ") + QString::number(m_handle) +
                                        QStringLiteral(" is not empty"));
        Db::Transaction transaction(l->session.db);
        // The properties and the item go in one transaction, so a failure between the two
        // statements cannot leave a collection stripped of its properties.
        if (!transaction.isActive() ||
            !l->session.db.execute(QStringLiteral("DELETE FROM properties WHERE server = ? AND handle = ?"),
                                   {l->server, m_handle}) ||
            !l->session.db.execute(QStringLiteral("DELETE FROM items WHERE server = ? AND handle = ?"),
                                   {l->server, m_handle}) ||
            !transaction.commit())
            return status(kRefused, l->session.db.lastError());
        // The title and parent stay in memory, so a following DSCreate would make the collection
        // anew under a fresh number.
        m_kind = Kind::New;
        m_handle = 0;
        m_children.reset();
        return kOk;
    }

    int32_t DSLoadChildren() override
    {
        Link* l = callable("DSLoadChildren");
        if (!l) return kRefused;
        if (m_kind == Kind::New) return status(kRefused, QStringLiteral("A new item has no children"));
        // Set to an empty list first, since EnumObjects tells "loaded, but none" from "not
        // loaded". A document thus gives kNoChildren and can still be enumerated, with length 0.
        m_children = QList<int32_t>();
        if (m_kind == Kind::Root || m_typeNum == kTypeCollection) m_children = childHandles(l->session, l->server, m_handle);
        return m_children->isEmpty() ? kNoChildren : kOk;
    }

    // Copies the last entry of the item's version list to the path given by setName. The item is
    // read afresh, so a version added through another object is found as well.
    int32_t DSDownload(int32_t) override
    {
        Link* l = callable("DSDownload");
        if (!l) return kRefused;
        StoredItem stored;
        if (m_kind != Kind::Stored || !loadItem(l->session, l->server, m_handle, &stored) || stored.versions.isEmpty())
            return status(kRefused, QStringLiteral("The item has no content"));
        if (m_name.isEmpty()) return status(kRefused, QStringLiteral("No local file named for the download"));
        const QString source = stored.versions.back().file;
        if (source.isEmpty() || FileOps::copyOver(source, m_name) != 0)
            return status(kRefused, QStringLiteral("The content cannot be written to ") + m_name);
        return kOk;
    }

    // Lets the user pick a collection and turns this item into it. Without installed windows, or
    // when nothing valid is chosen, the answer is kSelectCancelled and the item keeps its state.
    int32_t DSSelect(int32_t) override
    {
        Link* l = callable("DSSelect");
        if (!l) return kRefused;
        ClientWindows* windows = clientWindows();
        if (!windows) return kSelectCancelled;
        QList<CollectionNode> nodes;
        // Each node carries its parent's handle, so the window gets the whole tree as one flat
        // list ordered by handle.
        const Db::Recordset r = l->session.db.query(
            QStringLiteral("SELECT handle, parent, title FROM items WHERE server = ? AND type_num = ? ORDER BY handle"),
            {l->server, kTypeCollection});
        for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
            nodes.append({r.row(i).at(0).toInt(), r.row(i).at(1).toInt(), r.row(i).at(2).toString()});
        const QString caption = m_caption.isEmpty() ? QStringLiteral("Select a Collection") : m_caption;
        const int32_t chosen = windows->chooseCollection(nullptr, caption, nodes);
        StoredItem stored;
        // 0 is the window's answer for no choice. Any other number is looked up again, because the
        // store may have changed while the window was open.
        if (chosen == 0 || !isCollection(l->session, l->server, chosen) || !loadItem(l->session, l->server, chosen, &stored))
            return kSelectCancelled;
        take(stored);
        return kOk;
    }

    // Defined after StoreEnumerator, whose complete type it needs to create one.
    std::unique_ptr<Enumerator> EnumObjects(int32_t what) override;

    QString lastError() const override { return m_lastError; }
    [[nodiscard]] bool lastCallRefused() const override { return m_refused; }

private:
    // An item without a link of its own looks up the last logon at each call, so it moves to
    // another server as soon as a later Logon succeeds.
    Link* link() const { return m_link ? m_link.get() : lastLink().get(); }
    // For an enumerator, which may outlive this item and must keep the session open itself.
    std::shared_ptr<Link> sharedLink() const { return m_link ? m_link : lastLink(); }

    // Records why a call is refused; always false, for "return refuse(...)".
    bool refuse(const QString& reason)
    {
        m_lastError = reason;
        // False marks a refusal by the item's own rules, such as a bad value. setterWorks sets it
        // to true when the call itself was made to fail, and lastCallRefused lets the caller tell
        // the two apart.
        m_refused = false;
        return false;
    }
    // Leaves m_refused alone, so lastCallRefused speaks of the setters and not of the status
    // calls.
    int32_t status(int32_t code, const QString& reason)
    {
        m_lastError = reason;
        return code;
    }
    [[nodiscard]] bool setterWorks(const char* call)
    {
        if (!callFails(call)) return true;
        refuse(refusedText(call));
        // Must follow refuse, which resets the flag to false.
        m_refused = true;
        return false;
    }
    // The link for a status call, null (kRefused given) when the call fails or no server is
    // logged on.
    Link* callable(const char* call)
    {
        if (callFails(call)) {
            m_lastError = refusedText(call);
            return nullptr;
        }
        Link* l = link();
        if (!l) m_lastError = QStringLiteral("No DocuShare server is logged on");
        return l;
    }
    // Marks the field as changed even when the value is the same as before. The store sees it with
    // the next DSSaveProps or DSUpload.
    [[nodiscard]] bool setField(const char* call, Field field, const QString& value)
    {
        if (!setterWorks(call)) return false;
        if (m_kind == Kind::Root) return refuse(QStringLiteral("The server's root has no properties"));
        m_fields.insert(field, value);
        m_dirty.insert(field);
        return true;
    }
    // Replaces an entry of the same name, ignoring case, where it stands, and otherwise appends,
    // so a list holds at most one value for a name.
    static void upsert(QList<StoredProperty>& list, const StoredProperty& property)
    {
        for (StoredProperty& p : list)
            if (p.name.compare(property.name, Qt::CaseInsensitive) == 0) {
                p = property;
                return;
            }
        list.append(property);
    }

    // Makes the item mirror a stored one and forgets everything unsaved, including the child list,
    // which belonged to the earlier state. The link, the local path and the caption are not part
    // of a stored item and remain.
    void take(const StoredItem& stored)
    {
        m_kind = Kind::Stored;
        m_handle = stored.handle;
        m_parent = stored.parent;
        m_typeNum = stored.typeNum;
        m_fields = {{Field::Title, stored.title},         {Field::Author, stored.author},
                    {Field::Comment, stored.comment},     {Field::Description, stored.description},
                    {Field::Keywords, stored.keywords},   {Field::Summary, stored.summary}};
        m_mimeType = stored.mimeType;
        m_dirty.clear();
        m_pendingProps.clear();
        m_savedProps.clear();
        m_children.reset();
    }

    // Inside a transaction: the standard properties changed and the custom ones set since the
    // last load or save, written to the stored item.
    [[nodiscard]] bool writePending(Link& l)
    {
        // One UPDATE for each changed column, so fields that were not touched here are not
        // overwritten with old values. The marks are not cleared here, because only the caller
        // knows whether the commit works.
        for (const Field f : m_dirty)
            if (!l.session.db.execute(QStringLiteral("UPDATE items SET %1 = ? WHERE server = ? AND handle = ?")
                                          .arg(QLatin1String(columnOf(f))),
                                      {notNull(m_fields.value(f)), l.server, m_handle}))
                return false;
        for (const StoredProperty& p : m_pendingProps)
            if (!writeProperty(l.session, l.server, m_handle, p)) return false;
        return true;
    }

    // Stores a new document with its first version and saved custom properties in one transaction,
    // then turns the item into the stored one. The type must be known to the server and must not
    // be the collection type.
    int32_t uploadNew(Link& l)
    {
        if (m_typeNum == kTypeCollection || typeName(l.session, l.server, m_typeNum).isEmpty())
            return status(kRefused, QStringLiteral("The type ") + QString::number(m_typeNum) +
                                        QStringLiteral(" is no document type of the server"));
        if (!isCollection(l.session, l.server, m_parent))
            return status(kRefused, QStringLiteral("The new document has no collection"));
        DocumentFields fields;
        fields.parent = m_parent;
        fields.typeNum = m_typeNum;
        // Without a title the file's name serves: "C:/scans/plan.pdf" gives "plan.pdf".
        fields.title = Title().isEmpty() ? QFileInfo(m_name).fileName() : Title();
        fields.author = Author();
        fields.comment = COMMENT();
        fields.description = Description();
        fields.keywords = keywords();
        fields.summary = Summary();
        fields.owner = l.user;
        QString copied, reason;
        Db::Transaction transaction(l.session.db);
        // A handle of 0 means that the transaction or the insert failed; the version and the
        // properties are then not attempted.
        const int32_t handle = transaction.isActive() ? insertDocument(l.session, l.server, fields, &reason) : 0;
        bool ok = handle != 0 && addVersion(l.session, l.server, handle, m_name, COMMENT(), l.user, &copied, &reason);
        for (int i = 0; ok && i < m_savedProps.size(); ++i)
            ok = writeProperty(l.session, l.server, handle, m_savedProps[i]);
        // The commit is tried only when all steps worked. Otherwise the copied file is removed, as
        // it is for a new version in DSUpload.
        if (!ok || !transaction.commit()) {
            if (!copied.isEmpty()) QFile::remove(copied);
            return status(kRefused, reason.isEmpty() ? l.session.db.lastError() : reason);
        }
        StoredItem stored;
        if (!loadItem(l.session, l.server, handle, &stored)) {
            // The document is stored (committed): the item is that stored one, under its
            // number, with the fields it was given, even when they cannot be read back now.
            m_kind = Kind::Stored;
            m_handle = handle;
            m_dirty.clear();
            m_pendingProps.clear();
            m_savedProps.clear();
            return kOk;
        }
        const QString name = m_name;
        take(stored);
        m_name = name;
        return kOk;
    }

    // Null for an item that follows the last logon; see link().
    std::shared_ptr<Link> m_link;
    Kind m_kind = Kind::New;
    // 0 as long as the item has no row of its own, which includes the root.
    int32_t m_handle = 0;
    int32_t m_parent = 0;
    int32_t m_typeNum = 0;
    QHash<Field, QString> m_fields;
    // The standard fields set since the last load or save; writePending writes just these.
    QSet<Field> m_dirty;
    QString m_name;
    QString m_mimeType;
    QString m_caption;
    // Custom properties set since the last load or save; of a new item, those saved (which
    // its upload stores).
    QList<StoredProperty> m_pendingProps;
    QList<StoredProperty> m_savedProps;
    // Without a value until DSLoadChildren has run, and again after the item is reloaded or
    // deleted.
    std::optional<QList<int32_t>> m_children;
    QString m_lastError;
    bool m_refused = false;

    friend class StoreEnumerator;
};

// Walks over the children as they were read when EnumObjects ran; later changes in the store do
// not show. As NextItem may give null in the middle of the walk, its end is told by NextPos being
// 0, not by a null item.
class StoreEnumerator final : public Enumerator
{
public:
    StoreEnumerator(std::shared_ptr<Link> link, QList<std::optional<StoredItem>> items)
        : m_link(std::move(link)), m_items(std::move(items))
    {
    }
    void Reset() override { m_next = 0; }
    // Counts from 1 and gives 0 at the end: with three children the values are 1, 2, 3 and then 0.
    int32_t NextPos() const override { return m_next < m_items.size() ? int32_t(m_next + 1) : 0; }
    // A child that could not be read (or whose reading is refused) comes out as null and the
    // walk moves past it, as the client's enumerator does.
    std::unique_ptr<Item> NextItem() override
    {
        if (m_next >= m_items.size()) return nullptr;
        const std::optional<StoredItem>& stored = m_items[m_next++];
        if (callFails("NextItem") || !stored) return nullptr;
        return std::make_unique<StoreItem>(m_link, *stored);
    }
    int32_t Length() const override { return int32_t(m_items.size()); }

private:
    std::shared_ptr<Link> m_link;
    QList<std::optional<StoredItem>> m_items;
    qsizetype m_next = 0;
};

// Reads each child listed by DSLoadChildren and hands the results to an enumerator. It gives null
// when that call has not been made or when anything but the children is asked for.
std::unique_ptr<Enumerator> StoreItem::EnumObjects(int32_t what)
{
    if (callFails("EnumObjects")) {
        m_lastError = refusedText("EnumObjects");
        return nullptr;
    }
    if (what != kEnumChildren || !m_children) {
        m_lastError = QStringLiteral("No children loaded");
        return nullptr;
    }
    std::shared_ptr<Link> l = sharedLink();
    if (!l) return nullptr;
    QList<std::optional<StoredItem>> items;
    for (const int32_t handle : *m_children) {
        StoredItem stored;
        if (loadItem(l->session, l->server, handle, &stored))
            items.append(stored);
        else
            items.append(std::nullopt); // listed, yet not readable: not left out of the count
    }
    return std::make_unique<StoreEnumerator>(l, items);
}

// One server address with its logon. Address, user and password are set first, then Logon, and
// only after that can CreateObject make items. The items share the link, so they go on working
// when this object is gone or logs on anew.
class StoreServer final : public Server
{
public:
    explicit StoreServer(const QString& folder) : m_folder(folder) {}

    QString DocuShareAddress() const override { return m_address; }
    void setDocuShareAddress(const QString& v) override { m_address = v; }
    QString Username() const override { return m_user; }
    void setUsername(const QString& v) override { m_user = v; }
    void setPassword(const QString& v) override { m_password = v; }

    int32_t Logon() override
    {
        // Dropped before anything else, so a failed logon leaves this server logged off even if it
        // was logged on before. Items made earlier hold the old link themselves.
        m_link.reset();
        QString password = m_password;
        // Cleared before the first return, so the password serves one attempt only, successful or
        // not. It must be set again before another Logon with a user name.
        m_password.clear();
        if (callFails("Logon")) return status(kRefused, refusedText("Logon"));
        if (m_user.isEmpty()) {
            // No user given: the client asks for one for this address.
            ClientWindows* windows = clientWindows();
            QString user;
            if (!windows || windows->selectServer(nullptr, QStringLiteral("Logon"),
                                                  QStringLiteral("Log on to ") + m_address, {m_address}, &user,
                                                  &password) != 0)
                return status(kCancelled, QStringLiteral("The logon was cancelled"));
            m_user = user;
        }
        // Kept local until the password has been checked; no failure on the way leaves a half-made
        // link behind.
        auto link = std::make_shared<Link>();
        QString reason;
        if (!openSession(link->session, m_folder, false, &reason)) return status(kRefused, reason);
        link->server = serverId(link->session, m_address, &link->address);
        // An unknown address skips the query and leaves a null recordset, which ends in the same
        // refusal as an unknown user.
        const Db::Recordset r =
            link->server == 0 ? Db::Recordset()
                              : link->session.db.query(
                                    QStringLiteral("SELECT name, password_hash FROM users WHERE server = ? AND name = ?"),
                                    {link->server, m_user});
        // One message covers all these cases, so the caller does not learn whether the server, the
        // user or the password was wrong.
        if (r.isNull() || r.rowCount() == 0 || !StandInStore::PasswordMatches(password, r.row(0).at(1).toString()))
            return status(kRefused, QStringLiteral("Logon to ") + m_address +
                                        QStringLiteral(" refused: unknown server or user, or a wrong password"));
        link->user = r.row(0).at(0).toString();
        // The address and user read back as they were given.
        m_link = link;
        lastLink() = link;
        return kOk;
    }

    int32_t IsSelected() const override { return m_selected ? 1 : 0; }
    void setSelected(bool selected) { m_selected = selected; }

    // Takes either a fixed word for the root or a new item ("Server", "File", "Collection"), or a
    // name with a handle for a stored one. Case and surrounding blanks do not matter.
    std::unique_ptr<Item> CreateObject(const QString& what) override
    {
        if (callFails("CreateObject")) {
            m_lastError = refusedText("CreateObject");
            return nullptr;
        }
        if (!m_link) {
            m_lastError = QStringLiteral("Not logged on");
            return nullptr;
        }
        const QString text = what.trimmed();
        if (text.compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0)
            return std::make_unique<StoreItem>(m_link, StoreItem::Kind::Root, 0);
        if (text.compare(QLatin1String("File"), Qt::CaseInsensitive) == 0)
            return std::make_unique<StoreItem>(m_link, StoreItem::Kind::New, kTypeDocument);
        if (text.compare(QLatin1String("Collection"), Qt::CaseInsensitive) == 0)
            return std::make_unique<StoreItem>(m_link, StoreItem::Kind::New, kTypeCollection);
        // "File-" + handle, or a type name + "-" + handle.
        static const QRegularExpression stored(QStringLiteral("^(.+)-(\\d{1,10})$"));
        // The first group is greedy, so the last dash divides: "My-Type-12" gives "My-Type" and
        // 12. Ten digits can exceed an int: for "File-9999999999" toInt reports failure and the
        // text names no item.
        const QRegularExpressionMatch m = stored.match(text);
        bool numeric = false;
        const int32_t handle = m.hasMatch() ? m.captured(2).toInt(&numeric) : 0;
        StoredItem item;
        if (numeric && handle > 0 && loadItem(m_link->session, m_link->server, handle, &item)) {
            const QString kind = m.captured(1);
            // "File-12" accepts item 12 if it is anything but a collection. Any other name must be
            // the item's own type, so a right number under a wrong type is refused.
            const bool fits = kind.compare(QLatin1String("File"), Qt::CaseInsensitive) == 0
                                  ? !item.isCollection()
                                  : kind.compare(item.type, Qt::CaseInsensitive) == 0;
            if (fits) return std::make_unique<StoreItem>(m_link, item);
        }
        m_lastError = QStringLiteral("\"") + what + QStringLiteral("\" names no item of the server");
        return nullptr;
    }

    QString lastError() const override { return m_lastError; }

private:
    int32_t status(int32_t code, const QString& reason)
    {
        m_lastError = reason;
        return code;
    }

    QString m_folder;
    QString m_address;
    QString m_user;
    QString m_password;
    bool m_selected = false;
    // Null while not logged on.
    std::shared_ptr<Link> m_link;
    QString m_lastError;
};

// The list of servers known to the store, with a walk over them and a dialog that picks one and
// logs on to it. It keeps at most one of its servers selected.
class ServerStore final : public Store
{
public:
    explicit ServerStore(const QString& folder) : m_folder(folder) {}

    int32_t Load() override
    {
        if (callFails("Load")) return kRefused;
        Session session;
        if (!openSession(session, m_folder, false, nullptr)) return kRefused;
        const Db::Recordset r = session.db.query(QStringLiteral("SELECT address FROM servers ORDER BY id"));
        if (r.isNull()) return kRefused;
        // The old list is dropped only after the query has worked. The servers are new objects,
        // not logged on and not selected; a caller still holding an old one keeps it through its
        // shared pointer.
        m_servers.clear();
        for (int i = 0; i < r.rowCount(); ++i) {
            auto server = std::make_shared<StoreServer>(m_folder);
            server->setDocuShareAddress(r.row(i).at(0).toString());
            m_servers.append(server);
        }
        m_loaded = true;
        m_next = 0;
        return kOk;
    }

    int32_t DoSelectDialog(int32_t, const QString& title, const QString& prompt, const QString&, int32_t,
                           int32_t) override
    {
        if (callFails("DoSelectDialog")) return kRefused;
        // The dialog needs the addresses, so the list is loaded if the caller has not done so.
        if (!m_loaded) {
            const int32_t loaded = Load();
            if (loaded != kOk) return loaded;
        }
        ClientWindows* windows = clientWindows();
        if (!windows) return kCancelled;
        QStringList addresses;
        for (const auto& server : m_servers)
            addresses << server->DocuShareAddress();
        QString user, password;
        const int32_t chosen = windows->selectServer(nullptr, title, prompt, addresses, &user, &password);
        // The answer is an index into the addresses just passed, which are in the order of
        // m_servers; anything outside that range counts as a cancel.
        if (chosen < 0 || chosen >= m_servers.size()) return kCancelled;
        // Done before the logon, so if it fails no server is selected, not even the one chosen
        // earlier.
        for (const auto& server : m_servers)
            server->setSelected(false);
        StoreServer& server = *m_servers[chosen];
        server.setUsername(user);
        server.setPassword(password);
        // If the window gave no user name, Logon itself asks for one.
        const int32_t result = server.Logon();
        if (result != kOk) return result;
        server.setSelected(true);
        return kOk;
    }

    void Reset() override { m_next = 0; }
    // Position of the next server counted from 1, or 0 at the end, as in StoreEnumerator.
    int32_t NextPos() const override { return m_next < m_servers.size() ? int32_t(m_next + 1) : 0; }
    std::shared_ptr<Server> NextItem() override
    {
        if (m_next >= m_servers.size()) return nullptr;
        return m_servers[m_next++];
    }

private:
    QString m_folder;
    QList<std::shared_ptr<StoreServer>> m_servers;
    bool m_loaded = false;
    qsizetype m_next = 0;
};

} // namespace

// Null with an empty error means that no client is installed; null with a text means that one is
// there but refused or could not open its store. The same holds for NewStore and NewItemObj. error
// may be null.
std::shared_ptr<Server> NewServer(QString* error)
{
    QString reason;
    const QString folder = installedFolder("NewServer", &reason);
    if (error) *error = reason;
    if (folder.isEmpty()) return nullptr;
    return std::make_shared<StoreServer>(folder);
}

std::unique_ptr<Store> NewStore(QString* error)
{
    QString reason;
    const QString folder = installedFolder("NewStore", &reason);
    if (error) *error = reason;
    if (folder.isEmpty()) return nullptr;
    return std::make_unique<ServerStore>(folder);
}

// The folder only proves that the client is there. The item has no link and type 0, so it needs a
// successful Logon somewhere in the process before its DS... calls can work.
std::unique_ptr<Item> NewItemObj(QString* error)
{
    QString reason;
    const QString folder = installedFolder("NewItemObj", &reason);
    if (error) *error = reason;
    if (folder.isEmpty()) return nullptr;
    return std::make_unique<StoreItem>(nullptr, StoreItem::Kind::New, 0);
}

// Only the pointer is kept, so the object must live until another one or null is installed. With
// null, DSSelect, DoSelectDialog and a Logon without a user name end as cancelled.
void SetClientWindows(ClientWindows* windows)
{
    installedWindows() = windows;
}

ClientWindows* clientWindows()
{
    return installedWindows();
}

} // namespace DocuShare
