#pragma once
// The store behind the Meridio web-service stand-in (MeridioWebServices.h): a folder holding
// "meridio.db" (a SQLite file: users, sessions, folders, documents with their keywords and
// properties, filings, records, categories, keywords and record containers) and a folder
// "documents/" with the content of every document added, named "<id>.<extension>".
//
// The web services answer from it; tests and demos make one with users, folders and the
// browse lists, and read back what an upload stored.

#include "platform/db/DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Meridio {

// An entry of a browse list (category, keyword, record container, folder).
struct ListItem
{
    int32_t id = 0;
    QString name;
};

// A custom property of a document: name, kind ("textValue", "numValue", "dateValue"), value.
struct Property
{
    QString name;
    QString kind;
    QString value;
};

// A document as the store holds it.
struct StoredDocument
{
    int32_t id = 0;
    QString title;
    QString author;
    bool authorSet = false;
    QString comment;
    bool commentSet = false;
    int32_t categoryId = 0;
    bool categorySet = false;
    QList<int32_t> keywordIds;
    QList<Property> properties;
    QString fileName;    // the name of the file it was added from
    QString storedFile;  // its content in the store
    QString addedBy;     // the user of the session
    QList<int32_t> folderIds;    // folders it is filed in
    QList<int32_t> containerIds; // record containers it is declared in
};

class Store
{
public:
    // Opens the store of folder; with create it is made when missing.
    [[nodiscard]] bool open(const QString& folder, bool create, QString* error = nullptr);
    const QString& folder() const { return m_folder; }
    Db::Connection& db() { return m_db; }

    // ---- set-up (tests, demos) -------------------------------------------------------------
    // A user with password (kept only as a salted hash); defaultFolder is the folder
    // "default folder" answers for them.
    [[nodiscard]] bool addUser(const QString& name, const QString& password, int32_t defaultFolder);
    [[nodiscard]] bool addFolder(int32_t id, const QString& name);
    [[nodiscard]] bool addCategory(int32_t id, const QString& name);
    [[nodiscard]] bool addKeyword(int32_t id, const QString& name);
    [[nodiscard]] bool addContainer(int32_t id, const QString& name);

    // ---- what the services do ----------------------------------------------------------------
    // A new session text for user; "" when the user is unknown or the password wrong
    // (checkPassword false: the unified log-on, known user only).
    QString logOn(const QString& user, const QString& password, bool checkPassword);
    // Ends the session; false when the store did not take the delete (the session stays valid).
    [[nodiscard]] bool logOff(const QString& session);
    // The user of a live session; "" when there is none.
    QString sessionUser(const QString& session);
    int32_t defaultFolder(const QString& user);
    [[nodiscard]] bool folderExists(int32_t id);
    [[nodiscard]] bool containerExists(int32_t id);
    [[nodiscard]] bool documentExists(int32_t id);
    // Stores a document whose content is copied from file; its new id in *id.
    [[nodiscard]] bool addDocument(const StoredDocument& document, const QString& file, int32_t* id,
                                   QString* error);
    [[nodiscard]] bool fileInFolder(int32_t documentId, int32_t folderId);
    [[nodiscard]] bool declareRecord(int32_t documentId, int32_t containerId);
    // Takes a document out again with its keywords, properties, filings, records and stored
    // content; false when it is not there or could not be taken out.
    [[nodiscard]] bool removeDocument(int32_t documentId);
    // The items of a list ("folders", "categories", "keywords", "containers"); none, with the
    // reason in *error, when the store cannot be read.
    QList<ListItem> list(const QString& table, QString* error = nullptr);

    // ---- read back ---------------------------------------------------------------------------
    // The stored documents by id; none, with the reason in *error, when the store cannot be
    // read.
    QList<StoredDocument> documents(QString* error = nullptr);
    int32_t liveSessions();

private:
    QString unreadable() const;

    Db::Connection m_db;
    QString m_folder;
};

} // namespace Meridio
