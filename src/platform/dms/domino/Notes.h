#pragma once
// The Lotus Notes automation as the program uses it: a session that opens a database on a
// server, new documents with their form, items, a rich-text item with an embedded file, the
// posting date, the form's formulas and the save. Only the calls the program makes are here.
//
// Notes has no Linux build: this is a stand-in over a local store (DominoStore.h) so that
// uploads run end to end and tests check what was stored. How it behaves where Notes leaves
// it open:
// - A document lives only in its object until save(): its form, items, attachments and
//   posting date are then written in one transaction; a document never saved leaves nothing.
// - An item value is a text, a number (double) or a whole number (32-bit); an item of the same
//   name (ignoring case) replaces the earlier one.
// - The form's formulas (computeWithForm) give the items the form defines a default for, when
//   the document has no such item yet; a form the database does not define fails.
// - A call that tests make fail (DominoStore::setFailingCall with its name, "Save",
//   "ReplaceItemValue", "EmbedObject", "GetDatabase", "ComputeWithForm") fails with the
//   reason "Notes refused the call " + its name.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

namespace Notes {

// EMBEDOBJECT's type for a file attachment.
inline constexpr int32_t kEmbedAttachment = 1454;

class RichTextItem
{
public:
    virtual ~RichTextItem() = default;
    // Embeds the file as an attachment of the item; false (lastError()) when it cannot be read.
    [[nodiscard]] virtual bool EmbedObject(int32_t type, const QString& className, const QString& source,
                                           const QString& name) = 0;
    virtual QString lastError() const = 0;
};

class Document
{
public:
    virtual ~Document() = default;
    [[nodiscard]] virtual bool setForm(const QString& form) = 0;
    [[nodiscard]] virtual bool setSaveMessageOnSend(bool on) = 0;
    // The rich-text item of that name (made once); null (lastError()) when refused.
    virtual RichTextItem* CreateRichTextItem(const QString& name) = 0;
    // value: QString, double or int32_t (qint32); any other type is refused.
    [[nodiscard]] virtual bool ReplaceItemValue(const QString& name, const QVariant& value) = 0;
    [[nodiscard]] virtual bool setPostedDate(const QDateTime& when) = 0;
    [[nodiscard]] virtual bool ComputeWithForm(bool doDataTypes, bool raiseError) = 0;
    [[nodiscard]] virtual bool Save(bool force, bool makeResponse) = 0;
    virtual QString lastError() const = 0;
};

class Database
{
public:
    virtual ~Database() = default;
    virtual std::unique_ptr<Document> CreateDocument() = 0;
};

class Session
{
public:
    virtual ~Session() = default;
    // The database of that file on that server; null (lastError()) when there is none.
    virtual std::unique_ptr<Database> GetDatabase(const QString& server, const QString& file) = 0;
    virtual QString lastError() const = 0;
};

// "Notes.NotesSession": null (reason in *error) when Notes is not installed (no store is
// configured on this workstation).
std::unique_ptr<Session> CreateSession(QString* error = nullptr);

} // namespace Notes
