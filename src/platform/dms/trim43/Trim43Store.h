#pragma once
// The local store behind the TRIM 4.3 API server stand-in (Trim43Api.h), and its
// configuration.
//
// A store is a folder holding "trim43.db" (a SQLite file: the databases with their users and
// record types, the records with their attributes, relations and document revisions) and
// "documents/", the stored files (named by record uri and revision, never by a name from
// outside). The server finds the store through the registry: under HKEY_LOCAL_MACHINE
// "Software\TRIM\TSAPI" the value "Store" (the store folder).
//
// Users' passwords are kept only as salted hashes; no text of the store or of the server
// ever holds a password.
//
// Trim43Store makes and reads a store for tests and demos: databases with users and record
// types, records added with a document, what the server filed read back, and the switch that
// makes a call of the server fail.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>

namespace Trim43 {

inline constexpr char kServerKey[] = "Software\\TRIM\\TSAPI";
inline constexpr char kStoreValue[] = "Store";

// One record as the store holds it.
struct StoredRecord
{
    int32_t uri = 0;
    QString database;
    QString recordType; // its name
    QString number;
    QString name;
    QString title;
    QString notes;
    QString dateText;
    int32_t containerUri = 0;
    bool checkedOut = false;
    // Hidden from the users of the database: a search counts it but gives its uri as 0.
    bool restricted = false;
    // Attributes by name, in the order they were first set.
    QList<std::pair<QString, QString>> attributes;
    // The uris of the records it is related to.
    QList<int32_t> related;
    // The document's revisions, oldest first (stored files); empty: not electronic.
    QStringList revisions;
    // The notes text handed over with each revision.
    QStringList revisionNotes;

    QString attribute(const QString& name) const;
    [[nodiscard]] bool isElectronic() const { return !revisions.isEmpty(); }
};

// A record added to a store directly (addRecord).
struct NewRecord
{
    QString database;
    QString recordType;
    QString title;
    QString name; // "" : the record number
    QString notes;
    int32_t containerUri = 0;
    bool checkedOut = false;
    bool restricted = false;
    QList<std::pair<QString, QString>> attributes;
    QString file; // its electronic document; "" for none
};

class Trim43Store
{
public:
    explicit Trim43Store(const QString& folder);

    const QString& folder() const { return m_folder; }
    QString databasePath() const;

    // Makes the folder and its database (an existing store is kept as it is).
    [[nodiscard]] bool create(QString* error = nullptr);
    [[nodiscard]] bool addDatabase(const QString& name, QString* error = nullptr);
    // Adds a user to a database, or gives an existing one that password.
    [[nodiscard]] bool addUser(const QString& database, const QString& login, const QString& password,
                               QString* error = nullptr);
    // Adds a record type; *uri gets its uri.
    [[nodiscard]] bool addRecordType(const QString& database, const QString& name, int32_t* uri,
                                     QString* error = nullptr);
    // Adds a record (with the file as its document when given); *uri gets its uri.
    [[nodiscard]] bool addRecord(const NewRecord& record, int32_t* uri, QString* error = nullptr);
    // Removes a record with its attributes, relations and documents (as another user of the
    // records system may while a dialog still lists it).
    [[nodiscard]] bool removeRecord(int32_t uri, QString* error = nullptr);
    // Makes this store the workstation's server (its folder as "Store").
    [[nodiscard]] bool makeCurrent(QString* error = nullptr);
    // Forgets the server's configuration.
    [[nodiscard]] static bool unconfigure(QString* error = nullptr);

    // The stored records, by uri.
    QList<StoredRecord> records() const;
    // One record; false when the store has none of that uri.
    [[nodiscard]] bool record(int32_t uri, StoredRecord* out) const;
    // The stored text of the users table, every column: for checks that no password is kept.
    QString usersTableText() const;
    QString lastError() const { return m_lastError; }

    // Makes calls of that name on the server objects fail, as a server that refuses them:
    // "Connect", "SetContainer", "SaveWithFile", "Save", "Lookup", "GETDOCUMENT",
    // "SetDocument", "Edit", "start", "Fill". The first succeedFirst calls still succeed.
    // Empty: none fails.
    static void setFailingCall(const QString& call, int32_t succeedFirst = 0);

private:
    QString m_folder;
    mutable QString m_lastError;
};

} // namespace Trim43
