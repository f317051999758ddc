#pragma once
// The local store behind the ODMA stand-in (Odma.h), and its configuration.
//
// A store is a folder holding "odma.db" (a SQLite file: the document-management systems and
// their documents with every version), "documents/" (the stored versions, named by document
// number and version, never by a name from outside) and "checkout/" (the working files of
// open documents). ODMA finds the store through the registry: under HKEY_LOCAL_MACHINE
// "Software\ODMA32" the value "Store" (the store folder).
//
// OdmaStore makes and reads a store for tests and demos: systems, documents added with a file,
// what was saved read back, and the switch that makes a call fail.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Odma {

inline constexpr char kOdmaKey[] = "Software\\ODMA32";
inline constexpr char kStoreValue[] = "Store";

struct StoredDocument
{
    int32_t number = 0;
    QString system;
    QString id;     // the ODMA document id
    QString name;
    QString format; // ".tif", ".pdf", ...
    QStringList versions; // the stored files, oldest first
};

// A document-management system of the store, as the job editor lists it.
struct StoredSystem
{
    QString id;
    QString name;
};

struct SystemOptions
{
    int16_t maxVersion = 200;       // the newest interface version the system speaks
    QString keyPrefix = QStringLiteral("D");
    bool plainSaveAsIds = false;    // ODMSaveAs answers the key without "::ODMA\system\"
};

class OdmaStore
{
public:
    explicit OdmaStore(const QString& folder);

    [[nodiscard]] bool create(QString* error = nullptr);
    // Makes this store the workstation's (the registry value above).
    [[nodiscard]] bool makeCurrent(QString* error = nullptr);
    // Removes the registry value: ODMA then lists no system.
    [[nodiscard]] static bool unconfigure(QString* error = nullptr);
    // The store the registry names; "" when none.
    static QString currentFolder();

    // id: 1 to 8 letters or digits ("MHODMA", "OBJECTIV").
    [[nodiscard]] bool addSystem(const QString& id, const QString& name, const SystemOptions& options = {},
                                 QString* error = nullptr);
    // A document of the system with the file as its first version; its id in *docId.
    [[nodiscard]] bool addDocument(const QString& system, const QString& name, const QString& file,
                                   QString* docId, QString* error = nullptr);
    // The systems by id; none, with the reason in *error, when the store cannot be read.
    QList<StoredSystem> systems(QString* error = nullptr) const;
    [[nodiscard]] bool document(const QString& docId, StoredDocument* out) const;
    // The documents of a system; none, with the reason in *error, when the store cannot be
    // read (an unknown system has none and no error).
    QList<StoredDocument> documents(const QString& system, QString* error = nullptr) const;
    // Working files still open (left behind when a caller forgot to close).
    QStringList openWorkingFiles() const;

    static void setFailingCall(const QString& call, int succeedFirst = 0, bool onlyOnce = false);

    QString folder() const { return m_folder; }

private:
    QString m_folder;
};

} // namespace Odma
