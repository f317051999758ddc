#pragma once
// The local store behind the TRIM Context SDK stand-in (TrimContextSdk.h), and its
// configuration.
//
// A store is a folder holding "trim.db" (a SQLite file: the databases with their look-up
// lists, records with every attribute the SDK sets, document revisions and renditions)
// and "documents/<database id>/", the stored files. The SDK finds the store through the
// registry, as the real client finds its servers: under HKEY_LOCAL_MACHINE
// "Software\TRIM\Context" the value "Store" (the store folder).
//
// TrimContextStore makes and reads a store for tests and demos: databases with their
// look-up lists, records added with a document, what the SDK filed read back, and the
// switches tests use to make the SDK fail.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <utility>

namespace TrimContext {

inline constexpr char kClientKey[] = "Software\\TRIM\\Context";
inline constexpr char kStoreValue[] = "Store";

struct StoredRendition
{
    int32_t type = 0;
    QString description;
    QString notes;
    QString file; // the stored copy
};

struct StoredAction
{
    QString actionType;
    int32_t responsibleLocationUri = 0; // 0: the action type's own
    int32_t startDays = 0, startHours = 0, startMinutes = 0;
};

// One record as the store holds it.
struct StoredRecord
{
    int32_t uri = 0;
    QString number;
    QString title;
    QString notes;
    QString recordType;
    int32_t containerUri = 0;
    // Location uri by role name: "Addressee", "Author", "Client", "Creator", "Home", "Owner",
    // "PrimaryContact", "Current".
    QList<std::pair<QString, int32_t>> locations;
    QDateTime dateCreated;
    QDateTime dateDue;
    QString externalId;
    int32_t classificationUri = 0;
    QString securityLevel;
    QStringList caveats;
    QList<StoredAction> actions;
    // User-defined field values and property values by name (property: its caption).
    QList<std::pair<QString, QVariant>> fields;
    QList<std::pair<QString, QVariant>> properties;
    bool finalised = false;
    QString checkedOutTo;
    // The document's revisions, oldest first (stored files); empty: not electronic.
    QStringList revisions;
    QList<StoredRendition> renditions;

    int32_t locationOf(const QString& role) const;
    QVariant field(const QString& name) const;
    QVariant property(const QString& caption) const;
};

// A record added to a store directly (addRecord).
struct NewRecord
{
    QString recordType;
    QString title;
    QString number;        // "" = the store numbers it
    int32_t containerUri = 0;
    QString file;          // its document; "" = not electronic
    QString checkedOutTo;
    QString notes;
};

class TrimContextStore
{
public:
    explicit TrimContextStore(const QString& folder);

    const QString& folder() const { return m_folder; }
    QString databasePath() const;

    // Makes the folder and its database (an existing store is kept as it is).
    [[nodiscard]] bool create(QString* error = nullptr);
    // Makes this store the workstation's SDK store (the registry value above).
    [[nodiscard]] bool makeCurrent(QString* error = nullptr);
    [[nodiscard]] static bool unconfigure(QString* error = nullptr);

    // A database of that id (an existing one is kept).
    [[nodiscard]] bool addDatabase(const QString& id, const QString& name, QString* error = nullptr);
    // A database whose connect always fails (true) or works again (false).
    [[nodiscard]] bool setConnectRefused(const QString& id, bool refused, QString* error = nullptr);

    // Look-up lists of a database; each returns the new item's uri (0 on failure).
    int32_t addRecordType(const QString& db, const QString& name);
    int32_t addLocation(const QString& db, const QString& name, bool active = true);
    // parentUri 0: a top-level classification.
    int32_t addClassification(const QString& db, const QString& name, int32_t parentUri = 0);
    int32_t addCaveat(const QString& db, const QString& name);
    int32_t addSecurityLevel(const QString& db, const QString& name);
    int32_t addActionType(const QString& db, const QString& name, int32_t dayCount,
                          int32_t defaultLocationUri = 0);
    [[nodiscard]] bool addLookupSet(const QString& db, const QString& name, const QStringList& items);
    int32_t addFieldDefinition(const QString& db, const QString& name, const QString& type);
    // A property of records (object type 6).
    [[nodiscard]] bool addPropertyDefinition(const QString& db, int32_t id, const QString& caption);

    // Adds a record (saved) and returns its uri; 0 on failure (*error).
    int32_t addRecord(const QString& db, const NewRecord& record, QString* error = nullptr);
    // Adds count plain records titled prefix + n in one transaction (large searches).
    [[nodiscard]] bool addRecords(const QString& db, const QString& recordType, const QString& titlePrefix,
                                  int32_t count, QString* error = nullptr);

    // The records of a database by URI. A store that cannot be read (missing, damaged)
    // answers none and says why in lastError(), which a whole read leaves empty.
    QList<StoredRecord> records(const QString& db) const;
    [[nodiscard]] bool record(const QString& db, int32_t uri, StoredRecord* out) const;
    // The uri of the record with that title (the first), 0 when none.
    int32_t recordUriByTitle(const QString& db, const QString& title) const;
    // Every file the store holds for records (revisions and renditions of all databases),
    // sorted: what a failed upload must not leave behind.
    QStringList storedFiles() const;
    QString lastError() const { return m_lastError; }

    // Makes every later SDK call of that name fail, as a server that refuses it: "Connect",
    // "IsConnected", "Save", "Verify", "SetDocument", "FetchDocument", "SetContainer",
    // "SetFieldValue", "SetProperty", "AttachAction", "AddRendition", "RecordByUri",
    // "RecordByNumber", "NewRecord", "RemoveRecord". A call name followed by ":" and n fails only the n-th
    // call from now ("Save:2"). Empty: none fails.
    static void setFailingCall(const QString& call);
    static QString failingCall();
    // Drops every live connection: database objects connected before fail every later
    // call with kConnectionLost until they connect again.
    static void dropConnections();

private:
    QString m_folder;
    mutable QString m_lastError;
};

} // namespace TrimContext
