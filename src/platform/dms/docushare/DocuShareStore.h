#pragma once
// The local store behind the DocuShare client stand-in (DocuShareClient.h), and its
// configuration.
//
// A store is a folder holding "docushare.db" (a SQLite file: the servers with their users,
// object types, collections, documents with their properties, and the versions of each
// document) and "versions/", the stored files. The client finds the store through the
// registry: under HKEY_LOCAL_MACHINE "Software\DocuShare\Client" the value "Store" (the store
// folder). With no store configured the client is not installed.
//
// A server is known by its address, kept with a trailing "/". Its users' passwords are kept
// only as salted hashes. Handles are 32-bit numbers unique per server, shared by collections
// and documents. Type numbers 2 ("Collection") and 3 ("Document") exist on every server;
// others (a "Report" at 17) are added by tests and demonstrations.
//
// DocuShareStore makes and reads a store for tests and demonstrations.

#include "platform/dms/docushare/DocuShareClient.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

namespace DocuShare {

inline constexpr char kClientKey[] = "Software\\DocuShare\\Client";
inline constexpr char kStoreValue[] = "Store";

struct StoredProperty
{
    QString name;
    int32_t code = 0;
    // QString, bool, int32_t, double or QDate, by code.
    QVariant value;
};

struct StoredVersion
{
    int32_t number = 0;
    QString file; // the stored copy (absolute)
    QString comment;
    QString owner; // the user logged on who added it ("" when added by the store)
};

// A collection or a document as the store holds it.
struct StoredItem
{
    int32_t handle = 0;
    int32_t parent = 0; // 0: a root collection
    int32_t typeNum = 0;
    QString type;       // the name of typeNum
    QString title;
    // Documents only:
    QString author, comment, description, keywords, summary;
    QString mimeType;
    // The user logged on who made the item ("" when added by the store).
    QString owner;
    QList<StoredProperty> properties;
    QList<StoredVersion> versions; // oldest first

    [[nodiscard]] bool isCollection() const { return typeNum == kTypeCollection; }
    // The value of a custom property by name (ignoring case); null when it is not set.
    QVariant property(const QString& name) const;
};

// A document added to a store directly (addDocument).
struct NewStoredDocument
{
    int32_t parent = 0;  // its collection
    QString file;        // its first version
    QString title;       // "" = the file's name
    int32_t typeNum = kTypeDocument;
    QString author, description, keywords, summary;
    QList<StoredProperty> properties;
};

class DocuShareStore
{
public:
    explicit DocuShareStore(const QString& folder);

    const QString& folder() const { return m_folder; }
    QString databasePath() const;

    // Makes the folder and its database (an existing store is kept as it is).
    [[nodiscard]] bool create(QString* error = nullptr);
    // Makes this store the workstation's client store (the registry value above).
    [[nodiscard]] bool makeCurrent(QString* error = nullptr);
    [[nodiscard]] static bool unconfigure(QString* error = nullptr);

    // A server of that address (an existing one is kept); false on failure (lastError()).
    [[nodiscard]] bool addServer(const QString& address);
    // A user of a server, or a new password for one.
    [[nodiscard]] bool addUser(const QString& address, const QString& user, const QString& password);
    // An object type of a server (a number already taken is renamed).
    [[nodiscard]] bool addType(const QString& address, int32_t typeNum, const QString& name);
    // A collection (parent 0: a root collection); its handle, 0 on failure.
    int32_t addCollection(const QString& address, const QString& title, int32_t parent = 0);
    // A document with its first version; its handle, 0 on failure.
    int32_t addDocument(const QString& address, const NewStoredDocument& document);

    // The addresses of the servers, in the order they were added.
    QStringList servers() const;
    // One item read whole; false when the server has none of that handle.
    [[nodiscard]] bool item(const QString& address, int32_t handle, StoredItem* out) const;
    // The children of a collection (0: the root collections), collections first. A store
    // that cannot be read (missing, damaged) or has no such server answers none and says why
    // in lastError(), which a whole read leaves empty.
    QList<StoredItem> children(const QString& address, int32_t parent) const;
    // The handle of the first item of that title (ignoring case) under parent; -1 as parent
    // looks everywhere. 0 when none.
    int32_t handleByTitle(const QString& address, const QString& title, int32_t parent = -1) const;
    // Every stored version file, sorted: what a refused call must not leave behind.
    QStringList storedFiles() const;
    QString lastError() const { return m_lastError; }

    // Makes the client's calls of that name fail, as a server that refuses them: "Logon",
    // "Load", "DoSelectDialog", "CreateObject", "DSLoadProps", "DSSaveProps", "DSUpload",
    // "DSCreate", "DSDelete", "DSLoadChildren", "DSDownload", "DSSelect", "EnumObjects" and every setter by
    // its name ("setParent", "setTitle", "setCustomProp", ...). After the first succeedFirst
    // calls of that name worked, every later one fails, or with onlyOnce just the next one.
    // Empty: none fails.
    static void setFailingCall(const QString& call, int succeedFirst = 0, bool onlyOnce = false);
    static QString failingCall();

private:
    QString m_folder;
    mutable QString m_lastError;
};

} // namespace DocuShare
