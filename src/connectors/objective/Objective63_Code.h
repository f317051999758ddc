#pragma once
// The Objective 6.3 connector: no connection is kept (every call logs on and ends logged
// off), the error text of the last operation, look-ups, folder paths and KESTRA file folders
// through the 6.3 library, the one-call catalogue write, and the upload writer for
// "Objective63".

#include "connectors/objective/Objective70_Code.h"

#include <QString>

namespace Objective63_Code {

[[nodiscard]] bool ConnectObjective63(const QString& server, const QString& port, const QString& user,
                                      const QString& password);
void DisconnectObjective63();
QString Objective63ErrorText();
void SetObjective63ErrorText(const QString& context);
void RecordObjective63ErrorText(const QString& text);
QString Objective63DefaultOwnerId();
QString Objective63DefaultFolderId();
// The 6.3 library while logged on; null otherwise.
Objective::Library* Library();

QString GetObjective63ObjectTypeId(const QString& typeName);
QString GetObjective63FieldId(const QString& fieldName);
QString AddObjective63Document(const QString& path, const QString& parentId, const QString& name,
                               const QString& objectTypeId, const QString& comment, const QString& ownerId,
                               const QString& status, const QString& corporateValue,
                               const QString& classification);
QString FindObjective63ChildFolder(const QString& parentId, const QString& name, bool useMisspellings);
QString CreateObjective63Folder(const QString& name, const QString& parentId);
QString ResolveObjective63FolderPath(const QString& path, QStringList* made = nullptr);
QString FindObjective63FileByNumber(const QString& number);
QString FindKestraFileFolder63(const QString& fileNumberText, const QString& subFolders);
// Pairs of field id and value, joined for the library only at the call.
[[nodiscard]] bool UpdateObjective63Catalogue(const QString& documentId, const QString& catalogueId,
                                              const Objective70_Code::CatalogueFields& fields);

[[nodiscard]] bool UploadObjective63();

} // namespace Objective63_Code
