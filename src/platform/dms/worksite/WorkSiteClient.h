#pragma once
// The WorkSite 8 client as the program uses it: sessions to servers with their log-in, the
// databases of a session with new document profiles, their document types and searches,
// folders found by id with their contents, and the browse command that shows the client's
// folder-browse window. Only the calls the program makes are here; collections count from 1.
//
// The client has no Linux build: this is a stand-in over a local store (a SQLite file and a
// folder of checked-in files, see WorkSiteStore.h) so that uploads, the folder browse and
// the lookup searches run end to end and tests check what was stored. Where the store is
// comes from the registry. A failed call returns false (or null) and leaves the client's
// description of the error in lastError() of the object it was made on. The client's
// browse window is drawn by the program's window layer through ClientWindows.

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

namespace WorkSite {

// Profile attribute numbers the program sets.
inline constexpr int32_t kDescription = 3;
inline constexpr int32_t kAuthor = 5;
inline constexpr int32_t kOperator = 6;
inline constexpr int32_t kType = 7;
inline constexpr int32_t kClass = 8;
inline constexpr int32_t kSubClass = 9;
inline constexpr int32_t kLocation = 16;
inline constexpr int32_t kComments = 24;
// Custom attribute n (1 to 30) is attribute kCustomBase + n; 21 to 24 hold dates.
inline constexpr int32_t kCustomBase = 24;

// The object types a folder may be (the browse window lets the operator pick the types the
// command names).
inline constexpr int32_t kDocumentFolder = 48;

struct CustomValue
{
    QString id;
    QString description;
    bool hasParent = false;
    QString parentId; // the parent value's id when hasParent
};
struct User
{
    QString id;
    QString fullName;
};
struct DocumentClass
{
    QString id;
    QString description;
};

class Session;

// A new document profile: attributes set, then checked in.
class Profile
{
public:
    virtual ~Profile() = default;
    // Text for most attributes, a QDate for custom attributes 21 to 24; false when the
    // attribute cannot take the value.
    [[nodiscard]] virtual bool SetAttribute(int32_t attribute, const QVariant& value) = 0;
    // Checks the file in as a new document; false when the client refused it (its errors
    // in lastError()).
    [[nodiscard]] virtual bool CheckIn(const QString& path, int32_t mode, int32_t options) = 0;
    // The new document's number; 0 before the check-in.
    virtual int32_t DocumentNumber() const = 0;
    // The closing call after check-in and filing.
    [[nodiscard]] virtual bool Finish() = 0;
    virtual QString lastError() const = 0;
};

class Database
{
public:
    virtual ~Database() = default;
    virtual QString Name() const = 0;
    // The session the database was reached through.
    virtual Session& session() = 0;
    // An empty document profile; null when the database cannot make one.
    virtual std::unique_ptr<Profile> NewProfile() = 0;
    // The document type the database gives files of that ending; "" when it has none, no
    // value when it could not be read (lastError() says why).
    virtual std::optional<QString> DocumentTypeForFile(const QString& path) = 0;
    // Removes a checked-in document with its file and filings; false when it is still there.
    [[nodiscard]] virtual bool DeleteDocument(int32_t number) = 0;
    // The searches of the lookup: entries whose id or description contains the criteria
    // (blank: all), at most the session's maximum rows; *overflow is set when more matched.
    // An empty list on failure, with lastError() set.
    virtual QList<CustomValue> SearchCustomValues(const QString& criteria, int32_t attribute, int32_t scope,
                                                  bool like, bool* overflow) = 0;
    virtual QList<User> SearchUsers(const QString& criteria, int32_t scope, bool like, bool* overflow) = 0;
    virtual QList<DocumentClass> SearchClasses(const QString& criteria, int32_t scope, bool like,
                                               bool* overflow) = 0;
    virtual QString lastError() const = 0;
};

// What a folder holds: documents may be added when write access is given.
class FolderContents
{
public:
    virtual ~FolderContents() = default;
    [[nodiscard]] virtual bool WriteAccess(int32_t right) = 0;
    // Files the checked-in document of the profile in the folder.
    [[nodiscard]] virtual bool Add(Profile& profile) = 0;
    virtual QString lastError() const = 0;
};

class Folder
{
public:
    virtual ~Folder() = default;
    virtual QString Id() const = 0;
    // The folder's database (of a session of the client); null with lastError() when none.
    virtual Database* database() = 0;
    virtual FolderContents& contents() = 0;
    virtual QString lastError() const = 0;
};

class Session
{
public:
    virtual ~Session() = default;
    virtual QString Server() const = 0;
    [[nodiscard]] virtual bool LogIn(const QString& userId, const QString& password) = 0;
    // Logs in as the workstation's user.
    [[nodiscard]] virtual bool TrustedLogIn() = 0;
    [[nodiscard]] virtual bool Connected() const = 0;
    virtual QString UserId() const = 0;
    // The server's databases in order (empty before log-in).
    virtual QList<Database*> Databases() = 0;
    // A database by name (without regard to case); null when there is none.
    virtual Database* DatabaseNamed(const QString& name) = 0;
    virtual void LogOut() = 0;
    virtual void SetMaxSearchRows(int32_t rows) = 0;
    virtual QString lastError() const = 0;
};

class Sessions
{
public:
    virtual ~Sessions() = default;
    // A session for the server; null when the server is not known (no session is added).
    virtual Session* Add(const QString& server) = 0;
    virtual Session* SessionOf(const QString& server) = 0;
    virtual int32_t Count() const = 0;
    virtual Session* Item(int32_t index) = 0; // from 1
    virtual void Clear() = 0;
    virtual QString lastError() const = 0;
};

// A browse command's named values, in and out.
class Context
{
public:
    void AddItem(const QString& name, const QVariant& value);
    QVariant Item(const QString& name) const;

private:
    QList<std::pair<QString, QVariant>> m_items;
};

// The client's browse command: initialised with a context ("SelectedNRTSessions": the
// servers of the sessions to browse; "IManExt2.BrowseCmd.WindowTitle";
// "IMANEXT2.BrowseCmd.SelectableObjectTypes": the pickable object types; "ParentWindow": a
// QObject*), Execute shows the browse window; when the operator picked a folder,
// "IManExt.Refresh" is true and "IManExt2.BrowseCmd.SelectedObjects" holds its id.
class BrowseCommand
{
public:
    virtual ~BrowseCommand() = default;
    virtual void Initialise(Context& context) = 0;
    virtual void Update() = 0;
    // 0 when the command can run.
    virtual int32_t Status() const = 0;
    [[nodiscard]] virtual bool Execute() = 0;
    virtual QString lastError() const = 0;
};

class Client
{
public:
    virtual ~Client() = default;
    virtual Sessions& sessions() = 0;
    // The folder of that id; null with lastError() when there is none.
    virtual std::unique_ptr<Folder> FolderById(const QString& id) = 0;
    virtual std::unique_ptr<BrowseCommand> NewBrowseCommand() = 0;
    virtual QString lastError() const = 0;
};

// The client; null (reason in *error) when it is not set up on this workstation.
std::unique_ptr<Client> CreateClient(QString* error = nullptr);

// What the client's browse window shows: the folders of the browsed sessions' databases,
// each under its parent (empty: at the database's top), and whether it may be picked.
struct BrowseEntry
{
    QString server;
    QString database;
    QString id;
    QString name;
    QString parentId;
    bool selectable = false;
};
class ClientWindows
{
public:
    virtual ~ClientWindows() = default;
    // The browse window; the id of the folder picked, "" when cancelled.
    virtual QString BrowseFolder(const QString& title, const QList<BrowseEntry>& entries, QObject* parent) = 0;
};
void SetClientWindows(ClientWindows* windows);
ClientWindows* clientWindows();

} // namespace WorkSite
