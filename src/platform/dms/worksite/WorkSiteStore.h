#pragma once
// The local store behind the WorkSite 8 client stand-in (WorkSiteClient.h), and its
// configuration.
//
// A store is a folder holding "worksite.db" (a SQLite file: servers, their databases and
// users with salted password hashes; per database the document classes with their
// subclasses, the document types by file ending, folders with their write access, the
// custom attribute values, and the checked-in documents with their profile attributes and
// filings) and "documents/<database>/", the checked-in files ("<number>.<ending>"). The
// client finds the store through the registry: under HKEY_LOCAL_MACHINE
// "Software\WorkSite\Client" the value "Store".
//
// WorkSiteStore makes and reads a store for tests and demos, and holds the switch tests use
// to make the client's calls fail.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace WorkSite {

inline constexpr char kClientKey[] = "Software\\WorkSite\\Client";
inline constexpr char kStoreValue[] = "Store";

// One checked-in document as the store holds it.
struct StoredDocument
{
    int32_t number = 0;
    QString database;
    QString file; // the checked-in copy
    // Profile attributes by number (dates as yyyy-MM-dd).
    QMap<int32_t, QString> attributes;
    // The folders it is filed in.
    QStringList folders;

    QString attribute(int32_t number) const { return attributes.value(number); }
};

struct NewCustomValue
{
    QString id;
    QString description;
    QString parentId; // "" for none
};

class WorkSiteStore
{
public:
    explicit WorkSiteStore(const QString& folder);

    const QString& folder() const { return m_folder; }

    // Makes the folder and its database (an existing store is kept as it is).
    [[nodiscard]] bool create(QString* error = nullptr);
    [[nodiscard]] bool addServer(const QString& name, QString* error = nullptr);
    // A database of a server; its name is unique in the store.
    [[nodiscard]] bool addDatabase(const QString& server, const QString& name, QString* error = nullptr);
    // A user of a server; the password is kept as a salted hash.
    [[nodiscard]] bool addUser(const QString& server, const QString& id, const QString& fullName,
                               const QString& password, QString* error = nullptr);
    [[nodiscard]] bool addClass(const QString& database, const QString& id, const QString& description,
                                QString* error = nullptr);
    [[nodiscard]] bool addSubClass(const QString& database, const QString& classId, const QString& id,
                                   QString* error = nullptr);
    // A document type and the file endings (without point) that have it.
    [[nodiscard]] bool addDocumentType(const QString& database, const QString& id, const QStringList& endings,
                                       QString* error = nullptr);
    [[nodiscard]] bool addFolder(const QString& database, const QString& id, const QString& name,
                                 const QString& parentId, bool writable, QString* error = nullptr);
    // Values of custom attribute n (1 to 30), in one go.
    [[nodiscard]] bool addCustomValues(const QString& database, int32_t custom,
                                       const QList<NewCustomValue>& values, QString* error = nullptr);
    // Makes this store the workstation's client.
    [[nodiscard]] bool makeCurrent(QString* error = nullptr);
    // Forgets the client's configuration.
    [[nodiscard]] static bool unconfigure(QString* error = nullptr);

    // The checked-in documents by number. A store that cannot be read (missing, damaged)
    // answers none and says why in lastError(), which a whole read leaves empty.
    QList<StoredDocument> documents() const;
    // The files under the store's documents folder.
    QStringList storedFiles() const;
    QString lastError() const { return m_lastError; }

    // Makes the client's calls of that name fail, as a server that refuses them (see
    // StandInStore::FailingCall): "AddSession", "LogIn", "FolderById", "NewProfile",
    // "SetAttribute", "CheckIn", "AddToFolder", "Finish", "Search", "Execute". Empty: none.
    static void setFailingCall(const QString& call, int succeedFirst = 0);

private:
    [[nodiscard]] bool run(const QString& sql, const QVariantList& values, QString* error);

    QString m_folder;
    mutable QString m_lastError;
};

} // namespace WorkSite
