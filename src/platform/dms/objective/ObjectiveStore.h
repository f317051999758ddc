#pragma once
// The local store behind the Objective library stand-in (ObjectiveLibrary.h), and its
// configuration.
//
// A store is a folder holding "objective.db" (a SQLite file: the server's name and port,
// the file version the 7.0 library plays, login accounts, objects, object types, catalogues
// with their fields and the values written into them, workflows and their slips) and
// "documents/", the stored document files. The libraries find the store through the
// registry, as the real client finds its server: under HKEY_LOCAL_MACHINE
// "Software\Objective\Client" the value "Store" (the store folder). No store configured
// means that no library is installed.
//
// A new store holds the global root folder "fA0", the object type "Document" ("dotdA1", the
// type of documents added without one) and the folder type "dotdA12"; the server is
// "Objective" on port 8008 and "objpb.dll" plays version 7.0.5.
//
// ObjectiveStore makes and reads a store for tests and demos: accounts, folders, files,
// documents, object types, catalogues, workflows, users and groups; what the libraries
// stored read back; and the switches tests use to make library calls fail.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Objective {

inline constexpr char kClientKey[] = "Software\\Objective\\Client";
inline constexpr char kStoreValue[] = "Store";
inline constexpr char kRootFolderId[] = "fA0";
inline constexpr char kDocumentTypeId[] = "dotdA1";
inline constexpr char kFolderTypeId[] = "dotdA12";

enum class ObjectKind { Folder, File, Document, User, Group, Workflow, Catalogue };

struct CatalogueValue
{
    QString catalogueId;
    QString fieldName;
    QString value;
};

// One object as the store holds it.
struct StoredObject
{
    QString id;
    ObjectKind kind = ObjectKind::Folder;
    QString name;
    QString parentId;
    QString objectTypeId;
    QString ownerId;
    QString status;
    QString comment;
    QString corporateValue;
    QString classification;
    QString description;
    QString fileNumber;
    QString catalogueId; // a document's "id_catalogue": its object type's catalogue
    QString storedFile;  // a document's stored copy (absolute path)
    QList<CatalogueValue> catalogueValues;

    // The value of a catalogue field (by name, ignoring case; any catalogue); "" when none.
    QString catalogueValue(const QString& fieldName) const;
};

// A started workflow.
struct StoredSlip
{
    QString id;
    QString workflowId;
    QString documentId;
    QString title;
    QString ownerId;
    QString comment;
};

class ObjectiveStore
{
public:
    explicit ObjectiveStore(const QString& folder);

    const QString& folder() const { return m_folder; }
    QString databasePath() const;

    // Makes the folder and its database (an existing store is kept as it is).
    [[nodiscard]] bool create(QString* error = nullptr);
    // Makes this store the workstation's Objective store (the registry value above).
    [[nodiscard]] bool makeCurrent(QString* error = nullptr);
    [[nodiscard]] static bool unconfigure(QString* error = nullptr);

    // The server name (compared ignoring case) and port a log-on must name.
    [[nodiscard]] bool setServer(const QString& server, int32_t port, QString* error = nullptr);
    // The file version "objpb.dll" plays ("7.0.4", "7.0.5"): before 7.0.5 ObjPBAddFolder
    // takes six arguments, from it on seven.
    [[nodiscard]] bool setLibraryVersion(const QString& version, QString* error = nullptr);
    QString libraryVersion() const;

    // The adds and reads below work on a store made by create(). Each add returns the new
    // object's id, "" on failure (lastError()).
    QString addUser(const QString& name, const QStringList& groupIds = {});
    QString addGroup(const QString& name);
    [[nodiscard]] bool addMember(const QString& groupId, const QString& userId);
    // A login account of a user; its log-on answers the user as default owner and
    // defaultFolderId ("" = the root folder) as default folder. Only a salted hash of the
    // password is kept. A login name is unique ignoring case.
    [[nodiscard]] bool addAccount(const QString& login, const QString& password, const QString& userId,
                                  const QString& defaultFolderId = QString());
    QString addFolder(const QString& parentId, const QString& name);
    // Folders of those names under parentId, added together (a parent of thousands of folders
    // is made at once); their ids in order, none on failure.
    QStringList addFolders(const QString& parentId, const QStringList& names);
    // A file (an object that holds folders) with its file number.
    QString addFile(const QString& parentId, const QString& name, const QString& fileNumber);
    // A document with a copy of file; objectTypeId "" = "Document".
    QString addDocument(const QString& parentId, const QString& name, const QString& file,
                        const QString& objectTypeId = QString());
    // An object type whose documents get catalogueId as their "id_catalogue" ("" = none).
    QString addObjectType(const QString& name, const QString& catalogueId = QString());
    // A catalogue with its fields (a field is shared by every catalogue naming it).
    QString addCatalogue(const QString& name, const QStringList& fieldNames);
    // The id of a catalogue field (ignoring case), "" when none.
    QString fieldId(const QString& fieldName) const;
    // A workflow, started automatically for documents of the given object types.
    QString addWorkflow(const QString& name, const QStringList& autostartTypeIds = {});

    [[nodiscard]] bool object(const QString& id, StoredObject* out) const;
    // The objects whose parent is parentId, in the order they were added.
    QList<StoredObject> children(const QString& parentId) const;
    // The first child of parentId with that name (ignoring case), "" when none.
    QString childId(const QString& parentId, const QString& name) const;
    // The folder at a path of names below the root ("\Finance\2024"), "" when missing.
    QString folderAt(const QString& path) const;
    QList<StoredObject> documents() const;
    QList<StoredSlip> slips() const;
    // Every stored document file, sorted: what a failed upload must not leave behind.
    QStringList storedFiles() const;
    QString lastError() const { return m_lastError; }

    // Makes every later library call of that routine fail, as a server that refuses it
    // ("ObjPBAddDocument2", "ObjPBCommitCatalogueData", ...; both libraries). A name followed
    // by ":" and n fails only the n-th call from now ("ObjPBAddFolder:2"). Empty: none fails.
    static void setFailingCall(const QString& call);
    static QString failingCall();
    // How many times a routine was called (both libraries) since the last reset.
    static int callCount(const QString& routine);
    static void resetCallCounts();
    // Drops the libraries' connections, as a server that restarted: later calls fail until
    // the program logs on again.
    static void dropConnections();

private:
    QString m_folder;
    mutable QString m_lastError;
};

} // namespace Objective
