/*
 * Plays the Notes object chain on a local store: CreateSession yields a session, GetDatabase a
 * database and CreateDocument a document. Only the store folder and the database id are handed
 * down, and calls that need the database open it anew. A document collects its form, items and
 * attachments in memory, and nothing reaches the store until Save. The form must be set before
 * ComputeWithForm, which looks it up by name. Sessions, databases and documents belong to the
 * caller, while rich-text items belong to their document.
 */
#include "platform/dms/domino/Notes.h"

#include "platform/dms/domino/DominoSession.h"
#include "platform/system/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace Notes {

using namespace Internal;

namespace {

// A file waiting to be saved. Embedding records only the path in source; the content is copied in
// Save, so the file must still be there then.
struct Attachment
{
    QString item;
    QString name;
    QString source;
};

// Writes into the attachment list of the document that created it, so it must not outlive that
// document. All rich-text items of a document share the one list, and the item name stored with
// each entry tells whose it is.
class StandInRichText final : public RichTextItem
{
public:
    StandInRichText(QString name, QList<Attachment>& attachments) : m_name(std::move(name)), m_attachments(attachments)
    {
    }
    [[nodiscard]] bool EmbedObject(int32_t type, const QString&, const QString& source,
                                   const QString& name) override
    {
        if (callFails("EmbedObject")) return fail(refusal("EmbedObject"));
        if (type != kEmbedAttachment) return fail(QStringLiteral("Only file attachments can be embedded"));
        // isFile() is false for a folder as well as for a missing path, so both are refused here
        // and not only later in Save.
        if (!QFileInfo(source).isFile()) return fail(QStringLiteral("File not found: ") + source);
        // Without a name the file's own is used: "C:/out/Offer.pdf" is embedded as "Offer.pdf".
        m_attachments << Attachment{m_name, name.isEmpty() ? QFileInfo(source).fileName() : name, source};
        return true;
    }
    QString lastError() const override { return m_error; }

private:
    [[nodiscard]] bool fail(const QString& why)
    {
        // The text stays until the next failure; a later success does not clear it, so it means
        // something only right after a call that failed.
        m_error = why;
        return false;
    }
    QString m_name;
    QList<Attachment>& m_attachments;
    QString m_error;
};

class StandInDocument final : public Document
{
public:
    StandInDocument(QString folder, int databaseId) : m_folder(std::move(folder)), m_databaseId(databaseId) {}

    [[nodiscard]] bool setForm(const QString& form) override
    {
        return refusedOr("Form", [&] { m_form = form; });
    }
    [[nodiscard]] bool setSaveMessageOnSend(bool on) override
    {
        return refusedOr("SaveMessageOnSend", [&] { m_saveMessage = on; });
    }
    RichTextItem* CreateRichTextItem(const QString& name) override
    {
        if (callFails("CreateRichTextItem")) {
            m_error = refusal("CreateRichTextItem");
            return nullptr;
        }
        // The lower-case key makes "Body" and "body" the same item. Asking again returns the first
        // object, with the spelling of the first call.
        auto& item = m_richText[name.toLower()];
        if (!item) item = std::make_unique<StandInRichText>(name, m_attachments);
        // The document keeps ownership; the pointer is valid only as long as the document lives
        // and must not be deleted by the caller.
        return item.get();
    }
    [[nodiscard]] bool ReplaceItemValue(const QString& name, const QVariant& value) override
    {
        if (callFails("ReplaceItemValue")) return fail(refusal("ReplaceItemValue"));
        const int type = value.metaType().id();
        // Limits values to the three types that Save can write and documents() can restore.
        // Nothing is converted: a bool or a 64-bit integer is refused.
        if (type != QMetaType::QString && type != QMetaType::Double && type != QMetaType::Int)
            return fail(QStringLiteral("Type mismatch for item ") + name);
        for (auto& item : m_items)
            if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
                // Replacing in place keeps the item's position and its first spelling; only a new
                // name goes to the end.
                item.second = value;
                return true;
            }
        m_items.append({name, value});
        return true;
    }
    [[nodiscard]] bool setPostedDate(const QDateTime& when) override
    {
        return refusedOr("PostedDate", [&] { m_posted = when; });
    }
    [[nodiscard]] bool ComputeWithForm(bool, bool) override
    {
        if (callFails("ComputeWithForm")) return fail(refusal("ComputeWithForm"));
        StoreDb session;
        QString error;
        if (!openSession(session, m_folder, false, &error)) return fail(error);
        const Db::Recordset form = session.db.query(
            QStringLiteral("SELECT 1 FROM forms WHERE database_id = ? AND form = ?"), {m_databaseId, m_form});
        // The comparison is exact, so "memo" does not find a form "Memo". A failed query is
        // reported in the same way as a missing form.
        if (form.isNull() || form.rowCount() == 0) return fail(QStringLiteral("No form ") + m_form);
        const Db::Recordset defaults = session.db.query(
            QStringLiteral("SELECT item, value FROM form_defaults WHERE database_id = ? AND form = ?"),
            {m_databaseId, m_form});
        for (int i = 0; !defaults.isNull() && i < defaults.rowCount(); ++i) {
            const QString item = defaults.row(i).at(0).toString();
            bool present = false;
            // The list is searched anew for every default, including those appended by earlier
            // passes, so a name listed twice is added once. Items the document already has keep
            // their values.
            for (const auto& existing : m_items) present = present || existing.first.compare(item, Qt::CaseInsensitive) == 0;
            if (!present) m_items.append({item, defaults.row(i).at(1).toString()});
        }
        return true;
    }
    [[nodiscard]] bool Save(bool, bool) override
    {
        if (callFails("Save")) return fail(refusal("Save"));
        StoreDb session;
        QString error;
        if (!openSession(session, m_folder, false, &error)) return fail(error);
        // Names of the files copied so far. Files are outside the database transaction, so each
        // failure after the first copy has to remove them through dropCopies.
        QStringList copied;
        const auto dropCopies = [&] {
            for (const QString& f : copied) QFile::remove(QDir(session.attachmentsFolder()).filePath(f));
        };
        Db::Transaction transaction(session.db);
        if (!session.db.execute(
                QStringLiteral("INSERT INTO documents (database_id, form, save_message, posted) VALUES (?, ?, ?, ?)"),
                {m_databaseId, m_form, m_saveMessage ? 1 : 0, m_posted.toString(Qt::ISODateWithMs)}))
            return fail(session.db.lastError());
        // Must be asked on this connection before the next insert, because each insert into items
        // or attachments changes the answer.
        const Db::Recordset id = session.db.query(QStringLiteral("SELECT last_insert_rowid()"));
        const int documentId = id.isNull() || id.rowCount() == 0 ? 0 : id.row(0).at(0).toInt();
        for (int i = 0; i < m_items.size(); ++i) {
            const QVariant& v = m_items[i].second;
            const int type = v.metaType().id();
            const QString kind = type == QMetaType::Double ? QStringLiteral("number")
                                 : type == QMetaType::Int  ? QStringLiteral("integer")
                                                           : QStringLiteral("text");
            // 17 significant digits bring any double back exactly. The default of 6 would turn
            // 1234567.89 into 1.23457e+06.
            const QString text = type == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString();
            // The index becomes the position by which documents() sorts. A failure here needs no
            // dropCopies, as no file has been copied yet.
            if (!session.db.execute(
                    QStringLiteral("INSERT INTO items (document_id, position, name, kind, value) VALUES (?, ?, ?, ?, ?)"),
                    {documentId, i, m_items[i].first, kind, text}))
                return fail(session.db.lastError());
        }
        for (int i = 0; i < m_attachments.size(); ++i) {
            // Numbered from 1 within the document: the second attachment of document 7 is stored
            // as "7-2", so two attachments with the same name do not collide.
            const QString stored = QStringLiteral("%1-%2").arg(documentId).arg(i + 1);
            if (FileOps::copyOver(m_attachments[i].source, QDir(session.attachmentsFolder()).filePath(stored)) != 0) {
                dropCopies();
                return fail(QStringLiteral("The attachment ") + m_attachments[i].source + QStringLiteral(" cannot be stored"));
            }
            // Noted before the insert, so that a failed insert removes this copy as well.
            copied << stored;
            if (!session.db.execute(
                    QStringLiteral("INSERT INTO attachments (document_id, item, name, file) VALUES (?, ?, ?, ?)"),
                    {documentId, m_attachments[i].item, m_attachments[i].name, stored})) {
                dropCopies();
                return fail(session.db.lastError());
            }
        }
        // Until the commit works no row refers to the copies for good, so a failed commit drops
        // them all.
        if (!transaction.commit()) {
            dropCopies();
            return fail(session.db.lastError());
        }
        return true;
    }
    QString lastError() const override { return m_error; }

private:
    // Runs set only when the call is not refused, so a refused setter leaves the old value in
    // place.
    template <typename Set> bool refusedOr(const char* call, Set set)
    {
        if (callFails(call)) return fail(refusal(call));
        set();
        return true;
    }
    [[nodiscard]] bool fail(const QString& why)
    {
        m_error = why;
        return false;
    }

    QString m_folder;
    int m_databaseId;
    QString m_form;
    bool m_saveMessage = false;
    QDateTime m_posted;
    QList<std::pair<QString, QVariant>> m_items;
    // Declared before m_richText, whose objects hold a reference to it: members are destroyed in
    // reverse order, so the list goes last.
    QList<Attachment> m_attachments;
    std::map<QString, std::unique_ptr<StandInRichText>> m_richText;
    QString m_error;
};

class StandInDatabase final : public Database
{
public:
    // The id comes from GetDatabase, which has already found the row; it is not looked up again
    // here.
    StandInDatabase(QString folder, int id) : m_folder(std::move(folder)), m_id(id) {}
    std::unique_ptr<Document> CreateDocument() override
    {
        if (callFails("CreateDocument")) return nullptr;
        return std::make_unique<StandInDocument>(m_folder, m_id);
    }

private:
    QString m_folder;
    int m_id;
};

class StandInSession final : public Session
{
public:
    explicit StandInSession(QString folder) : m_folder(std::move(folder)) {}
    std::unique_ptr<Database> GetDatabase(const QString& server, const QString& file) override
    {
        if (callFails("GetDatabase")) {
            m_error = refusal("GetDatabase");
            return nullptr;
        }
        // Opened only to find the id; the database object gets the folder and the id, not this
        // connection.
        StoreDb session;
        if (!openSession(session, m_folder, false, &m_error)) return nullptr;
        const int id = databaseId(session, server, file);
        if (id == 0) {
            // For server "srv1" and file "mail.nsf" the text reads "Database srv1!!mail.nsf has
            // not been opened yet".
            m_error = QStringLiteral("Database ") + server + u'!' + u'!' + file + QStringLiteral(" has not been opened yet");
            return nullptr;
        }
        return std::make_unique<StandInDatabase>(m_folder, id);
    }
    QString lastError() const override { return m_error; }

private:
    QString m_folder;
    QString m_error;
};

} // namespace

std::unique_ptr<Session> CreateSession(QString* error)
{
    StoreDb session;
    // Opening the store here makes a missing setup or an unusable store show at once. Only the
    // folder is passed on, so a later change of the registry value does not affect a session that
    // already exists.
    if (!openCurrent(session, error)) return nullptr;
    return std::make_unique<StandInSession>(session.folder);
}

} // namespace Notes
