#pragma once
// The DocuShare connector: the one DocuShare connection of the process and what its four
// entry points share (the upload writer, the browse button of a ZDX field, the import of a
// DocuShare document, the profile dialog), the target text that says where a document goes,
// items by handle and their object type, the two Upload Admin lists, and the upload writer.
//
// The connection is kept for the process and reused while the entry point's address and
// user are the ones it was made with (compared exactly); another address or user logs on
// again. Nothing logs off.

#include "platform/dms/docushare/DocuShareClient.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace Docushare_Code {

// ---- The connection -------------------------------------------------------------------

// The server of the connection (DocuShareServer); null before the first check.
DocuShare::Server* DocuShareServer();
[[nodiscard]] bool DocuShareLoggedOn();
// Logs on by address (a "/" is appended when missing) or, with an empty address, through the
// client's server list. Shows the logon's own four failure boxes.
[[nodiscard]] bool LogonDocuShareServer(const QString& address, const QString& user, const QString& password);

// NotInstalled only when the client is missing; Refused when the client is there but would
// not connect (its server busy, a call refused): ConnectionRefusal says what it said.
enum class Connection { Ready, NotInstalled, Refused, LogonFailed };
// The check each entry point runs before its first client call, with its own settings.
Connection CheckConnection(const QString& address, const QString& user, const QString& password);
// What the client said when the last check was Refused.
QString ConnectionRefusal();
// Forgets the connection (start-up, tests).
void ResetConnection();

// ---- Items ------------------------------------------------------------------------------

// Which settings a type-resolution failure points the operator at: "UPLOAD" (upload writer,
// browse, import) or "EDRMS" (the profile dialog).
// Sets the item's type number to the one whose name is objectType (ignoring case; "DOCUMENT"
// is 3 without a search). False after the box "Unable to find the ... object type!". A type
// number the client refused to try is no type the server lacks: false then with the client's
// refusal in *refused, or (refused not given) shown in a box of its own.
[[nodiscard]] bool ResolveObjectType(DocuShare::Item& item, const QString& objectType,
                                     const QString& settingsKind, QString* refused = nullptr);
// The stored item of that handle, opened as objectType; null after a failure. *typeMissing
// tells a type the server lacks (its box shown) from an item the server could not open.
// A type the client refused to look up is no missing type: *refused (when given) gets the
// client's refusal, otherwise it is shown in a box.
std::unique_ptr<DocuShare::Item> ItemByHandle(const QString& objectType, const QString& handle,
                                              const QString& settingsKind, bool* typeMissing = nullptr,
                                              QString* refused = nullptr);

// What is said of a status call of an item that did not answer 0: the call, its result and
// the server's own words when it gave any ("DSUpload failed with result: 1: <reason>").
// Every DSUpload, DSDownload and DSSaveProps failure of the upload writer and the profile
// dialog is said this way.
QString CallFailed(const QString& call, int32_t result, const DocuShare::Item& item);

// ---- Target texts -----------------------------------------------------------------------

enum class TargetKind { Invalid, Prepend, Append, NewInCollection, Replace, CollectionPath };
struct Target
{
    TargetKind kind = TargetKind::Invalid;
    QString name;       // before the last switch: the title (versions: the local copy's name)
    QString handle;     // after the last switch (untrimmed text, may be empty or not a number)
    QStringList path;   // CollectionPath: root title, then the sub-collection titles
};
// The switch (" -pf ", " -af ", " -cf ", " -rf ", with case) that occurs last in the text
// decides, whatever switch text the name before it holds; without one, a leading "\".
Target ParseTarget(const QString& text);
// title + " -cf " + handle (and the other switches): what browse and the profile dialog write.
QString CollectionTarget(const QString& title, int32_t handle);

// ---- Lists and the writer ----------------------------------------------------------------

QStringList GetDocuShareFieldTypes();
QStringList GetDocuShareFieldNames();

// The upload writer for "DocuShare": one row of the upload run.
[[nodiscard]] bool Upload_DocuShare();

// The documents of a collection that the picker lists for the stored action (0 download:
// TIFF and PDF; else the kind the job profiles), as "title - handle" entries; the status of
// DSLoadChildren in *status. When the loaded children could not be listed, or some of them
// not read, *refused says so (the documents read are still answered): the list is then not
// the collection's whole content.
struct ListedDocument
{
    QString title;
    int32_t handle = 0;
};
QList<ListedDocument> CollectionDocuments(DocuShare::Item& collection, int32_t action, int32_t* status,
                                          QString* refused);
// What is said of a collection whose loaded children the server would not list (with its
// reason), and of one where that many of them could not be read.
QString UnlistedChildren(DocuShare::Item& collection);
QString UnreadChildren(const QString& collectionTitle, int unreadable);

// ---- Browse and import -------------------------------------------------------------------

// What the browse button needs of the index panel and of the DocuShare windows. The index
// panel implements it for the field being browsed.
class BrowseHost
{
public:
    virtual ~BrowseHost() = default;
    virtual QWidget* owner() = 0;
    // Main_Form.FieldValue of the field.
    virtual void setFieldValue(int32_t fieldIndex, const QString& value) = 0;
    // The field's value box gets the focus and the field is processed (Main_Form.ProcessField).
    virtual void focusAndProcessField(int32_t fieldIndex) = 0;
    // mbLastZDXWasDSBrowseButton = true, LastZDXDocushareBrowseIndex = fieldIndex.
    virtual void markBrowseStarted(int32_t fieldIndex) = 0;
    // The input box for the name of a new collection: the operator's answer, "" when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title) = 0;
};

// The DocuShare windows the connector opens, installed by the window layer (SetWindows).
class Windows
{
public:
    virtual ~Windows() = default;
    // DocuShareSaveAction_Form.ShowDialog for the current ZDX's field: stores the choice (or
    // -1) in the job's LastDocuShareBrowseAction.
    virtual void chooseSaveAction(QWidget* owner, int32_t fieldIndex) = 0;
    // AppendToDocushareFile_Form for the stored action: "title - handle", "" when nothing.
    virtual QString pickDocument(QWidget* owner) = 0;
};
void SetWindows(Windows* windows);
// The installed windows; null before SetWindows.
Windows* InstalledWindows();

// The browse button of a ZDX field with DocuShare flags.
void DSBrowseButton(int32_t fieldIndex, BrowseHost& host);
// The import window's DocuShare open: Startup().ImportedDMSDocument names the fetched copy
// (in a private folder under the cache, ImportedDocument), "" when nothing was imported.
void OpenDocuShare_File(QWidget* owner);

} // namespace Docushare_Code
