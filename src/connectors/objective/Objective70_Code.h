#pragma once
// The Objective 7.0 connector: the one connection of the process (reused while server, port
// and user stay the same, compared exactly, and the password is unchanged; the password is
// never part of the key nor of a log line, only a salted digest of it is kept), the error text of the last operation, object look-ups, folder paths and KESTRA
// file folders, catalogue data and workflows, the two Upload Admin lists, the upload writer
// for "Objective70", and the browse of ZDX fields (which also serves 6.3, see
// Objective63_Code.h).

#include "platform/dms/objective/ObjectiveLibrary.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace Objective70_Code {

// ---- The connection and its error text -----------------------------------------------------

// Logs on (or reuses the connection). user and password may come back from the login dialog
// when both were empty. The reason of a failure is in ObjectiveErrorText().
[[nodiscard]] bool ConnectObjective70(const QString& server, const QString& port, QString& user,
                                      QString& password);
// Closes the connection (main window close, failed KESTRA look-ups); the next connect logs on.
void DisconnectObjective70();
[[nodiscard]] bool IsConnected();
QString ObjectiveErrorText();
void SetObjectiveErrorText(const QString& context); // context + ": " + the library's message
// Sets the error text to exactly text (no library message).
void RecordObjectiveErrorText(const QString& text);
QString ObjectiveDefaultOwnerId();
QString ObjectiveDefaultFolderId();
// The connected 7.0 library; null when not connected.
Objective::Library* Library();

// The login dialog (Password_Form in login mode), installed by the window layer: true with
// user and password filled, false when the operator cancelled.
using LoginDialog = std::function<bool(QString* user, QString* password)>;
void SetLoginDialog(LoginDialog dialog);

// ---- Look-ups ----------------------------------------------------------------------------------

QString GetObjective70ObjectTypeId(const QString& typeName);
QString GetObjective70ObjectName(const QString& objectId);
QString GetObjective70FieldId(const QString& fieldName);
[[nodiscard]] bool CheckObjective70CatalogueId(const QString& catalogueId);
[[nodiscard]] bool DeleteObjective70Object(const QString& objectId);
// Stores the file as a new document (ObjPBAddDocument2); its id, "" after a failure ("Add
// Document error: " and the message in ObjectiveErrorText()).
QString AddObjective70Document(const QString& path, const QString& parentId, const QString& name,
                               const QString& objectTypeId, const QString& comment, const QString& ownerId,
                               const QString& status, const QString& corporateValue,
                               const QString& classification);
QStringList GetObjective70FieldTypes();
QStringList GetObjective70FieldNames();

// ---- Folders and KESTRA file folders ------------------------------------------------------------

// The id of the folder named name (any case) among parentId's children; "" when there is none,
// "-1" when the children could not be listed. With useMisspellings three known misspellings
// of folder names are forgiven (enquiries/inquires for inquiries, err for eer).
QString FindObjective70ChildFolder(const QString& parentId, const QString& name, bool useMisspellings);
// The folder browser's new folder: its id; "" after a failure (its message shown).
QString CreateObjective70Folder(const QString& name, const QString& parentId);
// The id of the folder a "\a\b\c" path names under the root, made where missing; "" after
// the first failure (reason in ObjectiveErrorText()), which removes the folders it made. On
// success made (when given) receives the ids of the folders it made, for a row that fails
// later to remove.
QString ResolveObjective70FolderPath(const QString& path, QStringList* made = nullptr);
// The file that carries the file number (a search on "file number"); "" after a failure.
QString FindObjective70FileByNumber(const QString& number);
// The sub folder (subFolders: "name\" or "name\name") of the file a KESTRA file-number text
// names; "" after a failure (reason in ObjectiveErrorText() and UploadErrorText).
QString FindKestraFileFolder(const QString& fileNumberText, const QString& subFolders);

// ---- Catalogue data and workflows -------------------------------------------------------------------

// Name/value pairs kept apart until the library call.
using CatalogueFields = QList<QPair<QString, QString>>;
[[nodiscard]] bool UpdateObjective70Catalogue(const QString& documentId, const QString& catalogueId,
                                              const CatalogueFields& fields);
// Starts the workflow on the document with a slip titled by the prefix, the document name and
// today's date; false with the reason in UploadErrorText.
[[nodiscard]] bool RunObjective70Workflow(const QString& workflowId, const QString& documentName,
                                          const QString& documentId, const QString& ownerId,
                                          const QString& titlePrefix, const QString& comment);

// ---- The writer --------------------------------------------------------------------------------------

[[nodiscard]] bool UploadObjective70();

// ---- Browse of ZDX fields ------------------------------------------------------------------------------

// The Objective windows, installed by the window layer (SetBrowseWindows). Each answers the
// chosen id, "" when nothing was chosen.
class BrowseWindows
{
public:
    virtual ~BrowseWindows() = default;
    // ObjectiveBrowse_Form (folders and files) for the current ZDX's field, version "7.0"/"6.3".
    virtual QString browseFolders(QWidget* owner, int32_t fieldIndex, const QString& version) = 0;
    // ObjectiveGroupUserBrowse_Form: browseType 2 groups, 3 users.
    virtual QString browseGroupsOrUsers(QWidget* owner, int32_t fieldIndex, const QString& version) = 0;
    // ObjectiveWorkflowBrowse_Form.
    virtual QString browseWorkflows(QWidget* owner, int32_t fieldIndex) = 0;
};
void SetBrowseWindows(BrowseWindows* windows);

// The browse button of a ZDX field with an Objective browse type: the text to write into the
// field, or nullopt when the field keeps its value.
std::optional<QString> BrowseObjective(int32_t fieldIndex, QWidget* owner);

// The index panel's log-on when a ZDX of integration type Objective, version 7.0, is selected
// (or, with no ZDX, when the current upload type's tab is "Objective70"); a failure is logged.
void LogonForCurrentZdx();

} // namespace Objective70_Code
