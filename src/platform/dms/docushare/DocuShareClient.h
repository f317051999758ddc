#pragma once
// The DocuShare client automation as the program uses it: a server object that logs on, a
// store of known servers with its select dialog, items (the root of a server, collections,
// documents) with their properties, children and content, enumerators over children, and the
// item picker. Only the members the program calls are here. Every member that answers a
// status answers a 32-bit number, 0 on success.
//
// The client has no Linux build: this is a stand-in over a local store (a SQLite file and a
// folder of document versions; see DocuShareStore.h) so that uploads, profiling, browsing and
// imports run end to end and tests check what was stored. The client's own dialogs (its
// server list and its collection chooser) are drawn by the program's window layer through
// ClientWindows.
//
// Errors: a status other than 0 is the client's refusal; a setter or CreateObject that the
// client refuses returns false or null and leaves the reason in lastError(), as the real
// automation raises an error. A call that tests make fail (DocuShareStore::setFailingCall with
// the member's name, "DSUpload") answers kRefused, or fails as a refused setter does.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>

class QWidget;

namespace DocuShare {

inline constexpr int32_t kOk = 0;
// Logon, DoSelectDialog: the operator cancelled; no message is wanted.
inline constexpr int32_t kCancelled = 2;
// DSSelect: the operator closed the chooser without a choice.
inline constexpr int32_t kSelectCancelled = -1;
// DSLoadChildren of an item that has no children.
inline constexpr int32_t kNoChildren = 259;
// Every other refusal of the stand-in (a failing call, an unknown handle, a bad logon).
inline constexpr int32_t kRefused = 1;

// Type numbers the program relies on.
inline constexpr int32_t kTypeCollection = 2;
inline constexpr int32_t kTypeDocument = 3;

// Codes of CustomProp, and the value each takes (QVariant of QString, bool, int32_t, double
// or QDate).
inline constexpr int32_t kPropString = 1;
inline constexpr int32_t kPropUrl = 3;
inline constexpr int32_t kPropBoolean = 4;
inline constexpr int32_t kPropInteger = 5;
inline constexpr int32_t kPropNumber = 6; // Currency and Float
inline constexpr int32_t kPropMenu = 7;
inline constexpr int32_t kPropDate = 8;
inline constexpr int32_t kPropEmail = 9;

// EnumObjects' argument for the children DSLoadChildren loaded.
inline constexpr int32_t kEnumChildren = 14;

class Enumerator;

// An item: the root of a server ("Server"), a collection, or a document. A new item
// ("File", "Collection") exists on the server only after DSUpload or DSCreate; an item made
// for a handle ("File-123", "Report-123") or given its HandleNum names the stored one.
class Item
{
public:
    virtual ~Item() = default;

    virtual int32_t TypeNum() const = 0;
    [[nodiscard]] virtual bool setTypeNum(int32_t n) = 0;
    // The name of the item's type number on the server ("Document", "Collection", a type
    // the server defines); "" for a number the server has no type for.
    virtual QString Type() const = 0;
    virtual int32_t HandleNum() const = 0;
    [[nodiscard]] virtual bool setHandleNum(int32_t handle) = 0;
    virtual int32_t Parent() const = 0;
    // Places a new item in the collection with that handle; false when there is none.
    [[nodiscard]] virtual bool setParent(int32_t collectionHandle) = 0;

    virtual QString Title() const = 0;
    [[nodiscard]] virtual bool setTitle(const QString& v) = 0;
    virtual QString Author() const = 0;
    [[nodiscard]] virtual bool setAuthor(const QString& v) = 0;
    virtual QString COMMENT() const = 0;
    [[nodiscard]] virtual bool setCOMMENT(const QString& v) = 0;
    virtual QString Description() const = 0;
    [[nodiscard]] virtual bool setDescription(const QString& v) = 0;
    virtual QString keywords() const = 0;
    [[nodiscard]] virtual bool setKeywords(const QString& v) = 0;
    virtual QString Summary() const = 0;
    [[nodiscard]] virtual bool setSummary(const QString& v) = 0;
    // The local file: what DSUpload sends, where DSDownload puts the content.
    virtual QString name() const = 0;
    [[nodiscard]] virtual bool setName(const QString& localPath) = 0;
    // "image/tiff", "application/pdf", ... of a stored document (upper case letters may vary).
    virtual QString MimeType() const = 0;
    // One custom property by name and type code; false when the value does not suit the code
    // or the server refuses it. The picker's caption goes in as "DSSelect Caption", code 1.
    [[nodiscard]] virtual bool setCustomProp(const QString& name, int32_t code, const QVariant& value) = 0;
    // "DSITEMENUMLib.ItemObj" only: what the picker chooses ("Collection").
    [[nodiscard]] virtual bool setHandle(const QString& kind) = 0;

    // Stored item: reads its properties again (dropping those set and not saved).
    virtual int32_t DSLoadProps() = 0;
    // Stored item: writes the properties set since the last load or save. New item: its custom
    // properties set so far are saved with it, to be stored by its DSUpload; custom properties
    // set after the last DSSaveProps are not sent.
    virtual int32_t DSSaveProps() = 0;
    // New item: stores it as a new document of its Parent, from name, with its title (the
    // file's name when none is set), its other standard properties, COMMENT as the first
    // version's comment, and the custom properties saved by DSSaveProps. Stored document: adds
    // name as its newest version (COMMENT, when set, is the version's comment) and writes every
    // property set on the item. All or nothing: a refused upload leaves the store as it was.
    virtual int32_t DSUpload() = 0;
    // New collection item: makes it under Parent with its Title.
    virtual int32_t DSCreate() = 0;
    // Stored collection that holds nothing: removes it from the server (what an upload that
    // failed made on its way). Refused for anything else.
    virtual int32_t DSDelete() = 0;
    virtual int32_t DSLoadChildren() = 0;
    // Copies the newest version to name.
    virtual int32_t DSDownload(int32_t flags) = 0;
    // The client's collection chooser (ClientWindows::chooseCollection); 0 chosen (the item
    // then is that collection), kSelectCancelled cancelled.
    virtual int32_t DSSelect(int32_t flags) = 0;
    // The children DSLoadChildren loaded; null before it.
    virtual std::unique_ptr<Enumerator> EnumObjects(int32_t what) = 0;

    virtual QString lastError() const = 0;
    // Whether the last call that failed was refused by the client (lastError() its words),
    // rather than answered: a handle or a collection the server has none of.
    [[nodiscard]] virtual bool lastCallRefused() const = 0;
};

// Walks a list of items: Reset, then NextItem while NextPos is not 0. NextItem answers null
// for an item of the list that could not be read (the walk still moves past it).
class Enumerator
{
public:
    virtual ~Enumerator() = default;
    virtual void Reset() = 0;
    virtual int32_t NextPos() const = 0;
    virtual std::unique_ptr<Item> NextItem() = 0;
    virtual int32_t Length() const = 0;
};

// "DsServerMap.Server": one server. Also what the store's enumeration hands out.
class Server
{
public:
    virtual ~Server() = default;
    // Address and user read back as they were set (a logon finds the server ignoring case
    // and a missing trailing "/", and the user ignoring case).
    virtual QString DocuShareAddress() const = 0;
    virtual void setDocuShareAddress(const QString& v) = 0;
    virtual QString Username() const = 0;
    virtual void setUsername(const QString& v) = 0;
    virtual void setPassword(const QString& v) = 0;
    // 0 logged on; kCancelled when no user was set and the operator cancelled the client's
    // logon window (ClientWindows::selectServer over this address); kRefused for an unknown
    // address, user or password.
    virtual int32_t Logon() = 0;
    // 1 on the server chosen in the store's select dialog.
    virtual int32_t IsSelected() const = 0;
    // "Server" (the root), "File" (a new document), "Collection" (a collection item),
    // "File-" + handle (a stored document), type name + "-" + handle (a stored item of that
    // type). Null (reason in lastError()) when the server is not logged on or the text names
    // nothing.
    virtual std::unique_ptr<Item> CreateObject(const QString& what) = 0;
    virtual QString lastError() const = 0;
};

// "DsServerMap.Store": the servers the client knows, with its select-and-logon dialog.
class Store
{
public:
    virtual ~Store() = default;
    virtual int32_t Load() = 0;
    // The client's dialog (ClientWindows::selectServer): 0 a server was chosen and logged on,
    // kCancelled cancelled.
    virtual int32_t DoSelectDialog(int32_t flags, const QString& title, const QString& prompt,
                                   const QString& address, int32_t a, int32_t b) = 0;
    virtual void Reset() = 0;
    virtual int32_t NextPos() const = 0;
    virtual std::shared_ptr<Server> NextItem() = 0;
};

// The client's objects by their names. Null with *error "" when the client is not installed
// (no store is configured on this workstation, or none is where it is configured); null with
// *error saying why when the client is there but refused (its store busy or damaged, or the
// call refused by the failing-call switch under the object's function name, "NewServer").
std::shared_ptr<Server> NewServer(QString* error = nullptr); // "DsServerMap.Server"
std::unique_ptr<Store> NewStore(QString* error = nullptr);   // "DsServerMap.Store"
// "DSITEMENUMLib.ItemObj" (works with the last server logged on)
std::unique_ptr<Item> NewItemObj(QString* error = nullptr);

// The client's own dialogs, drawn by the window layer (SetClientWindows). Without windows the
// dialogs answer cancelled.
struct CollectionNode
{
    int32_t handle = 0;
    int32_t parentHandle = 0; // 0: a root collection
    QString title;
};
class ClientWindows
{
public:
    virtual ~ClientWindows() = default;
    // The server list: the chosen index into addresses, -1 when cancelled; the operator
    // types user and password for it.
    virtual int32_t selectServer(QWidget* owner, const QString& title, const QString& prompt,
                                 const QStringList& addresses, QString* user, QString* password) = 0;
    // The collection chooser over every collection of the server; the chosen handle, 0 when
    // cancelled.
    virtual int32_t chooseCollection(QWidget* owner, const QString& caption,
                                     const QList<CollectionNode>& collections) = 0;
};
void SetClientWindows(ClientWindows* windows);
ClientWindows* clientWindows();

} // namespace DocuShare
