#pragma once
// The local store behind the DM client stand-in (HummingbirdDm.h), and its configuration.
//
// A store is a folder holding "library.db" (a SQLite file: the libraries, the documents with
// their profile attributes, and each document's versions with author, typist and file) and
// two folders of files:
//   versions/<LIB>/   the content of every registered version;
//   local/<LIB>/...   the workstation's local copies: a version being written, a fetched
//                     version, the checked-out file of a document opened for editing.
// A version's stored file is named "<LIB>-#<number>-V<version>.<extension>"; its local copy
// lies in a folder of that name (without extension) under local/<LIB>/ and is named so too,
// or as the document's file is named in the client. So a document's local path tells its
// number (EDIT mode reads it from the path).
//
// The client keeps its configuration in the registry, as the real client does: under
// HKEY_LOCAL_MACHINE "Software\Hummingbird\DM" the value "Library Store" (the store folder);
// under HKEY_CURRENT_USER "Software\Hummingbird\DM" the values "Current Library" (the primary
// library) and "User ID" (the user logged on to it).
//
// HummingbirdDmStore makes and reads a store for tests and demos: a store with libraries,
// documents added with a file, and what the client stored read back.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>

namespace HummingbirdDm {

inline constexpr char kClientKey[] = "Software\\Hummingbird\\DM";
inline constexpr char kLibraryStoreValue[] = "Library Store";
inline constexpr char kCurrentLibraryValue[] = "Current Library";
inline constexpr char kUserIdValue[] = "User ID";

// One version of a stored document as the store holds it.
struct StoredVersion
{
    int32_t version = 0;
    QString author;
    QString typist;
    // The stored content (under versions/); exists once the version's file was registered.
    QString file;
    bool registered = false;
    // How often the version was checked in after an edit (Document::Save).
    int32_t checkIns = 0;
};

// One stored document: its library, application id, profile attributes (name and text, in
// the order they were stored; dates as yyyy-MM-dd) and versions (ascending).
struct StoredDocument
{
    int32_t number = 0;
    QString library;
    QString applicationId;
    QList<std::pair<QString, QString>> attributes;
    QList<StoredVersion> versions;

    // The attribute's text (name without regard to case); "" when it is not there.
    QString attribute(const QString& name) const;
    [[nodiscard]] bool hasAttribute(const QString& name) const;
};

// A document added to a store directly (HummingbirdDmStore::addDocument).
struct NewDocument
{
    QString library;
    QList<std::pair<QString, QString>> attributes;
    // The document's content; its extension is the document's.
    QString file;
    // The name the document's file has in the client (its local copy's name); empty: the
    // stored file's name ("<LIB>-#<number>-V1.<extension>").
    QString fileName;
    QString applicationId = QStringLiteral("IMAGING");
};

class HummingbirdDmStore
{
public:
    explicit HummingbirdDmStore(const QString& folder);

    const QString& folder() const { return m_folder; }
    QString databasePath() const;

    // Makes the folder and its database (an existing store is kept as it is).
    [[nodiscard]] bool create(QString* error = nullptr);
    // Adds a library (an existing one is kept).
    [[nodiscard]] bool addLibrary(const QString& name, QString* error = nullptr);
    // Makes this store the workstation's client: its folder as "Library Store", the library
    // as "Current Library" and the user as "User ID".
    [[nodiscard]] bool makeCurrent(const QString& library, const QString& userId, QString* error = nullptr);
    // Forgets the client's configuration (the three values above).
    [[nodiscard]] static bool unconfigure(QString* error = nullptr);

    // Adds a document with the file as its version 1 (author and typist from the attributes
    // AUTHOR_ID and TYPIST_ID). *number gets its number and *localPath its local
    // (checked-out) copy.
    [[nodiscard]] bool addDocument(const NewDocument& document, int32_t* number, QString* localPath = nullptr,
                                   QString* error = nullptr);

    // The stored documents, of one library or (empty name) of all, by number. A store that
    // cannot be read (missing, damaged) answers no documents and says why in lastError(),
    // which a whole read leaves empty: an empty store is told from a failed read by it.
    QList<StoredDocument> documents(const QString& library = QString()) const;
    // One document; false when the store has none of that number or cannot be read
    // (lastError()).
    [[nodiscard]] bool document(int32_t number, StoredDocument* out) const;
    // The files under the store's folder of local copies.
    QStringList localFiles() const;
    // The last failure of the reading calls.
    QString lastError() const { return m_lastError; }

    // Makes every later call of that name on the client objects fail, as a client whose
    // server refuses it: "NewProfile", "SetAttribute", "Save", "BeginWrite", "RegisterFile",
    // "Fetch", "Remove", "NewVersion", "CheckIn". Empty: none fails.
    static void setFailingCall(const QString& call);
    static QString failingCall();

private:
    void unreadable(const QString& reason) const;

    QString m_folder;
    mutable QString m_lastError;
};

} // namespace HummingbirdDm
