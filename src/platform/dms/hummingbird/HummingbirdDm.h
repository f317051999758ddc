#pragma once
// The Hummingbird DM client as the program uses it: the application with its current
// (primary) library and logged-on user, documents by number with their versions, new
// document profiles, and the client's own windows (the profile form, the open-document
// dialog, the profile display). Only the calls the program makes are here.
//
// The client has no Linux build: this is a stand-in over a local store (a SQLite file and
// a folder of version files) so that uploads, profiling, EDIT-mode saving and imports run
// end to end and tests check what was stored. Where the store is, which library is
// current and which user is logged on come from the registry (see HummingbirdDmStore.h).
// The client's windows are drawn by the program's window layer through ClientWindows.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

namespace HummingbirdDm {

// One version of a library document: its local file and the calls around writing it.
class Version
{
public:
    virtual ~Version() = default;
    // Prepares the version for its file (the first call before writing).
    [[nodiscard]] virtual bool BeginWrite(int32_t flags) = 0;
    // The version's local file: the writer may overwrite it before RegisterFile; after
    // Fetch it holds the version's content.
    virtual QString FilePath() = 0;
    // Hands the file back: it becomes the version's content.
    [[nodiscard]] virtual bool RegisterFile() = 0;
    // Fetches the version's file so that FilePath holds its content (open for import).
    [[nodiscard]] virtual bool Fetch() = 0;
    // The closing call.
    [[nodiscard]] virtual bool Release(int32_t flags) = 0;
    virtual int32_t VersionNumber() const = 0;
    // Why the last BeginWrite, RegisterFile or Fetch failed; empty after a success.
    virtual QString LastError() const = 0;
};

// A document profile: new (attributes set, then stored as a new document) or chosen in the
// open dialog.
class Profile
{
public:
    virtual ~Profile() = default;
    // Sets an attribute by name: text, or a QDate for date attributes. False when the
    // attribute cannot take the value.
    [[nodiscard]] virtual bool SetAttribute(const QString& name, const QVariant& value) = 0;
    virtual QVariant Attribute(const QString& name) const = 0;
    // The client's profile form (mode 1: new profile): the operator fills it in; true when
    // accepted and every value of the form was taken. False when cancelled (LastError empty)
    // or when the library refused a value of the form (LastError says which).
    [[nodiscard]] virtual bool ShowForm(int32_t mode) = 0;
    // Why the last SetAttribute, ShowForm, Save or Remove failed ("the library refused the
    // value of AUTHOR_ID", "The DM server refused the call Remove"); empty after a success or
    // a cancelled form.
    virtual QString LastError() const = 0;
    // Stores the profile as a new document; true when the document was made.
    [[nodiscard]] virtual bool Save(int32_t flags) = 0;
    // The stored document's (first) version; null when there is none.
    virtual std::unique_ptr<Version> DocumentVersion() = 0;
    // A version by kind ("Versions": the current one) for reading; null when none.
    virtual std::unique_ptr<Version> VersionOf(int32_t flags, const QString& kind) = 0;
    // The stored document's number; 0 before Save.
    virtual int32_t DocumentNumber() const = 0;
    // Removes the stored document with its versions (a profile whose file could not be
    // written). True when nothing of it is left.
    [[nodiscard]] virtual bool Remove() = 0;
    // The closing call.
    virtual void Close() = 0;
};

// An existing library document.
class Document
{
public:
    virtual ~Document() = default;
    virtual int32_t DocumentNumber() const = 0;
    // Its local (checked-out) file: EDIT mode's document path.
    virtual QString FilePath() const = 0;
    // Its current version; null when none.
    virtual std::unique_ptr<Version> CurrentVersion() = 0;
    // A new version with author and typist; null when none was made.
    virtual std::unique_ptr<Version> NewVersion(const QString& authorId, const QString& typistId) = 0;
    // Checks the document in after its file was overwritten; true on success.
    [[nodiscard]] virtual bool Save() = 0;
    // Closes the document in the library (no save).
    [[nodiscard]] virtual bool Close() = 0;
    // The client's profile window for this document.
    [[nodiscard]] virtual bool ShowProfile() = 0;
};

class Library
{
public:
    virtual ~Library() = default;
    virtual QString Name() const = 0;
    // A new profile for an application id; null (LastError says why) when the library cannot
    // make one.
    virtual std::unique_ptr<Profile> NewProfile(int32_t flags, const QString& applicationId) = 0;
    // Why the last NewProfile failed; empty after a success.
    virtual QString LastError() const = 0;
    // The document of that number; null when there is none (*error then empty) or when it
    // could not be read or opened (*error then says why).
    virtual std::unique_ptr<Document> DocumentByNumber(int32_t number, QString* error = nullptr) = 0;
    // The stored profile of that number, whether or not a version of it holds a file: null
    // with *error empty when the library has no such document, with the reason when it could
    // not be read.
    virtual std::unique_ptr<Profile> ProfileByNumber(int32_t number, QString* error) = 0;
};

class Application
{
public:
    virtual ~Application() = default;
    // The current library (the primary one); null when the client has none.
    virtual std::unique_ptr<Library> CurrentLibrary() = 0;
    // The id of the user logged on to the library ("" when the client cannot tell).
    virtual QString UserId() const = 0;
    // The client's open-document dialog (mode 1); the chosen profile, null when cancelled.
    virtual std::unique_ptr<Profile> ShowOpenDialog(int32_t mode) = 0;
};

// The DM client's application object; null (reason in *error) when the client is not set
// up on this workstation.
std::unique_ptr<Application> CreateApplication(QString* error = nullptr);

// What the client's windows show and return. Drawn by the program's window layer
// (SetClientWindows); without windows the form and dialog answer "cancelled".
struct ProfileFormData
{
    QString library;
    QString applicationId;
    // Attribute name and value, in the form's order (DOCNAME, AUTHOR_ID, TYPIST_ID,
    // TYPE_ID, ...); the form edits the values.
    QList<std::pair<QString, QString>> attributes;
    int32_t documentNumber = 0; // 0 for a new profile
};
struct DocumentChoice
{
    int32_t documentNumber = 0;
    QString name;
    int32_t version = 0;
};
class ClientWindows
{
public:
    virtual ~ClientWindows() = default;
    // The profile form; true when the operator accepted it (data then holds the values).
    [[nodiscard]] virtual bool EditProfile(ProfileFormData& data, bool readOnly) = 0;
    // The open dialog over the library's documents; the chosen number, 0 when cancelled.
    virtual int32_t ChooseDocument(const QString& library, const QList<DocumentChoice>& documents) = 0;
};
void SetClientWindows(ClientWindows* windows);
ClientWindows* clientWindows();

} // namespace HummingbirdDm
