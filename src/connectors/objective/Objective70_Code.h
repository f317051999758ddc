#pragma once
// The Objective 7.0 connector: the one connection of the process (reused while server, port
// and user stay the same, compared exactly; the password is never part of the key nor of a
// log line), the error text of the last operation, object look-ups, folder paths and KESTRA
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
bool ConnectObjective70(const QString& server, const QString& port, QString& user, QString& password);
// Closes the connection (main window close, failed KESTRA look-ups); the next connect logs on.
void DisconnectObjective70();
bool IsConnected();
QString ObjectiveErrorText();
void SetObjectiveErrorText(const QString& context); // context + ": " + the library's message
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
bool CheckObjective70CatalogueId(const QString& catalogueId);
bool DeleteObjective70Object(const QString& objectId);
QStringList GetObjective70FieldTypes();
QStringList GetObjective70FieldNames();

// ---- Folders and KESTRA file folders ------------------------------------------------------------

// The new folder's id; "" after a failure (its message shown).
QString CreateObjective70Folder(const QString& name, const QString& parentId);
// The id of the folder a "\a\b\c" path names under the root, made where missing; "" after
// the first failure (reason in ObjectiveErrorText()).
QString ResolveObjective70FolderPath(const QString& path);
QString FindKestraFileFolder(const QString& value);

// ---- Catalogue data and workflows -------------------------------------------------------------------

// Name/value pairs kept apart until the library call.
using CatalogueFields = QList<QPair<QString, QString>>;
bool UpdateObjective70Catalogue(const QString& documentId, const QString& catalogueId, const CatalogueFields& fields);
// The started slip's id, "" after a failure.
QString RunObjective70Workflow(const QString& workflowId, const QString& documentId, const QString& ownerId);

// ---- The writer --------------------------------------------------------------------------------------

bool UploadObjective70();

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
