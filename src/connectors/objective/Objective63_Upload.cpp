// The upload writer for "Objective63": as the 7.0 writer, but every call logs on and ends
// logged off, catalogue fields are addressed by field id and written in one call, and there is
// no workflow. A document whose catalogue could not be written is removed again, and the local
// document is left to the upload run.

#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/ObjectiveFolders.h"
#include "connectors/objective/ObjectiveUploadRow.h"
#include "connectors/objective/ObjectiveValues.h"

#include "connectors/common/ConnectorProgress.h"
#include "connectors/common/Connector_Code.h"
#include "connectors/common/UploadGlobals.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "output/ProfileGlobals.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>

namespace Objective63_Code {

namespace {

using Connector_Code::FailUpload;
using Connector_Code::UploadMappingRow;

const QString kUpload63Module = QStringLiteral("Objective63_Code");

void upload63Log(const QString& text, int32_t level = Debug_Code::Info)
{
    Debug_Code::LogMessage(text, level);
}

// Logs off on every way out of a call that logged on.
struct LoggedOn
{
    ~LoggedOn() { DisconnectObjective63(); }
};

// The catalogue the list goes into: the document's own, or the one named after the document
// type among the first 50. "" after a failure (the row's reason given).
QString catalogueOf(const QString& documentId, const QString& docType)
{
    Objective::Library* library = Library();
    const Objective::Handle handle = library ? library->ObjPBGetObjectHdl(documentId) : 0;
    if (handle == 0) {
        SetObjective63ErrorText(QStringLiteral("Catalog error"));
        DropResult(FailUpload(Objective63ErrorText()), "the row fails through the empty catalogue returned");
        return QString();
    }
    QString catalogue;
    const int32_t status = library->ObjPBGetObjectAttr(handle, QStringLiteral("id_catalogue"), &catalogue, 255);
    library->ObjPBFreeObjectHdl(handle);
    if (status != 0) {
        SetObjective63ErrorText(QStringLiteral("Catalog error"));
        DropResult(FailUpload(Objective63ErrorText()), "the row fails through the empty catalogue returned");
        return QString();
    }
    catalogue = Common_Functions::TrimNullTerminated(catalogue, false);
    if (!catalogue.isEmpty()) return catalogue;
    const std::optional<QString> found = ObjectiveUploadRow::FindTypeCatalogue(*library, documentId, docType, 50);
    if (!found) {
        SetObjective63ErrorText(QStringLiteral("Catalog error"));
        DropResult(FailUpload(Objective63ErrorText()), "the row fails through the empty catalogue returned");
        return QString();
    }
    if (!found->isEmpty()) return *found;
    const QString notFound = QStringLiteral("Could not find catalogue for your document type");
    SetObjective63ErrorText(notFound);
    DropResult(FailUpload(notFound), "the row fails through the empty catalogue returned");
    return QString();
}

// Takes a document out of Objective: true when it is out. Why not: in Objective63ErrorText.
[[nodiscard]] bool deleteDocument63(const QString& documentId)
{
    Objective::Library* library = Library();
    if (library && library->ObjPBDeleteObject(documentId) == 0) return true;
    if (library)
        SetObjective63ErrorText(QStringLiteral("Delete Object error: Object_id = ") + documentId);
    else
        RecordObjective63ErrorText(QStringLiteral("not connected to Objective"));
    return false;
}

// Takes the stored document out again after a later step of the row failed; when Objective
// refuses that too, the row says what it left there and why.
void rollBack63(const QString& documentId)
{
    upload63Log(QStringLiteral("Incomplete Transaction, attempting to remove the document we have partially saved"),
            Debug_Code::Warning);
    const QString rowReason = Objective63ErrorText();
    if (deleteDocument63(documentId)) {
        upload63Log(QStringLiteral("Successfully removed document (object_id = ") + documentId + u')');
    } else {
        upload63Log(QStringLiteral("Failed to remove document (object_id = ") + documentId + u')', Debug_Code::Warning);
        Connector_Code::NoteLeftInStore(QStringLiteral("the Objective document ") + documentId, documentId,
                                        Objective63ErrorText());
    }
    RecordObjective63ErrorText(rowReason);
}

// A custom row: the field id of its whole name and its converted value. False when the row
// fails the writer.
[[nodiscard]] bool addCustomRow63(const UploadMappingRow& row, const QString& value,
                                  Objective70_Code::CatalogueFields& fields)
{
    const QString fieldId = Common_Functions::TrimNullTerminated(GetObjective63FieldId(row.FieldName), false);
    if (fieldId.isEmpty()) return FailUpload(Objective63ErrorText());
    const std::optional<QString> converted = ObjectiveUploadRow::Objective63Value(row, value);
    if (!converted) return false;
    if (converted->isNull()) return true;
    fields.append({fieldId, *converted});
    return true;
}

[[nodiscard]] bool upload63()
{
    // A row starts with no saved record from the row before it.
    Upload_Class* type = Connector_Code::BeginRow();
    if (!type) return false;
    ProfilingGlobals& result = Profiling();

    const QString server = type->Objective63Server();
    upload63Log(QStringLiteral("Connecting to Objective Database ") + server);
    if (!ConnectObjective63(server, type->Objective63Port(), type->Objective63Userid(), type->Objective63Password()))
        return FailUpload(Objective63ErrorText());
    LoggedOn loggedOn;
    upload63Log(QStringLiteral("Connected to Objective Database ") + server);
    // The folders of the row's path made (or left by an earlier run of the row) go again
    // unless the document is stored in them.
    ObjectiveFolders::MadeFolders madeFolders(Library());
    // What an earlier run of the row left in Objective goes before the row is filed again; a
    // folder it left is the row's own again instead.
    if (!Connector_Code::TakeUpLeftovers(QStringLiteral("the Objective document %1"),
                                         [](const QString& name, QString* reason) {
                                             if (deleteDocument63(name)) return true;
                                             *reason = Objective63ErrorText();
                                             return false;
                                         },
                                         [&madeFolders](const QString& name) {
                                             return ObjectiveFolders::TakeUpFolder(madeFolders, name);
                                         }))
        return false;
    upload63Log(QStringLiteral("New file, working out the name"));

    const QList<UploadMappingRow> rows = Connector_Code::UploadMappingRows(QStringLiteral("Objective63"));
    QString path;
    if (!Connector_Code::UploadDocumentFile(rows, &path)) return false;
    upload63Log(QStringLiteral("New file, working out the name"));
    const QString name = rows[1].InputFieldNumber >= 1 ? Connector_Code::MappingValue(rows[1]) : QString();
    const QString docType = type->Objective63DocType();
    ObjectiveUploadRow::Attributes a;
    // A type named that cannot be looked up fails the row: the document is not filed under
    // the library's default type instead.
    const auto typeIdOf = [&a](const QString& typeName) {
        a.objectTypeId = Common_Functions::TrimNullTerminated(GetObjective63ObjectTypeId(typeName), false);
        return !a.objectTypeId.isEmpty();
    };
    if (!docType.trimmed().isEmpty() && docType.toUpper() != QLatin1String("DOCUMENT") && !typeIdOf(docType))
        return FailUpload(Objective63ErrorText());

    Objective70_Code::CatalogueFields fields;
    // A folder path is walked (its missing folders made) only once every row has been read.
    QString folderPath;
    for (int i = 2; i < rows.size(); ++i) {
        const UploadMappingRow& row = rows[i];
        upload63Log(QStringLiteral("New file, working on Objective index field ") + row.FieldName);
        if (!row.IsUsed()) continue;
        const QString value = Connector_Code::MappingValue(row);
        if (value.trimmed().isEmpty()) {
            if (row.FieldMandatory)
                return Connector_Code::FailBlankMandatory(row);
            continue;
        }
        const QString rowName = row.FieldName.trimmed().toUpper();
        if (!ObjectiveUploadRow::IsFixedName(rowName, true)) {
            if (!addCustomRow63(row, value, fields)) return false;
        } else if (rowName == QLatin1String("DOCUMENT TYPE")) {
            if (!typeIdOf(value)) return FailUpload(Objective63ErrorText());
        } else if (rowName == QLatin1String("NOTE")) {
            UploadMappingRow note = row;
            note.FieldName = QStringLiteral("Note");
            note.FieldType = QStringLiteral("String");
            if (!addCustomRow63(note, value, fields)) return false;
        } else if (rowName == QLatin1String("RUN WORKFLOW")) {
            upload63Log(QStringLiteral("The RUN WORKFLOW option is not supported with Objective 6.3)"));
        } else if (rowName == QLatin1String("PARENT FOLDER")) {
            a.parentId.clear();
            folderPath.clear();
            if (value.startsWith(u'\\'))
                folderPath = value;
            else
                a.parentId = ObjectiveValues::NormaliseFolderId(value);
        } else if (rowName == QLatin1String("KESTRA FILE")) {
            upload63Log(QStringLiteral("Input Value = ") + value);
            QString fileNumber, subFolders;
            if (!ObjectiveValues::SplitKestraValue(value, &fileNumber, &subFolders)) {
                const QString reason = QStringLiteral("Incorrect format for KESTRA File Number\\KESTRA Sub Folder");
                RecordObjective63ErrorText(reason);
                return FailUpload(reason);
            }
            upload63Log(fileNumber + QStringLiteral(" / ") + subFolders);
            folderPath.clear();
            a.parentId = FindKestraFileFolder63(fileNumber, subFolders);
            if (a.parentId.isEmpty()) return FailUpload(Objective63ErrorText());
            upload63Log(QStringLiteral("FolderID = ") + a.parentId);
        } else {
            a.set(rowName, value);
        }
    }

    if (!folderPath.isEmpty()) {
        QStringList madeIds;
        upload63Log(QStringLiteral("Attempting to validate/create folder: ") + folderPath);
        a.parentId = ResolveObjective63FolderPath(folderPath, &madeIds);
        madeFolders.add(madeIds);
        if (a.parentId.isEmpty()) return FailUpload(Objective63ErrorText());
        upload63Log(QStringLiteral("Validate/create folder was successful"));
    }

    Connector_Code::ProgressShown progress(QStringLiteral("Uploading to Objective ... Please Wait"), 1);
    QCoreApplication::processEvents();
    if (a.ownerId.isEmpty()) a.ownerId = Objective63DefaultOwnerId();
    if (a.parentId.isEmpty()) a.parentId = Objective63DefaultFolderId();
    const QString documentId = AddObjective63Document(path, a.parentId, name, a.objectTypeId, a.comment, a.ownerId,
                                                      a.status, a.corporateValue, a.classification);
    if (documentId.isEmpty()) return FailUpload(Objective63ErrorText());

    if (!fields.isEmpty()) {
        const QString catalogue = catalogueOf(documentId, docType);
        if (catalogue.isEmpty()) {
            rollBack63(documentId);
            return false;
        }
        if (!UpdateObjective63Catalogue(documentId, catalogue, fields)) {
            DropResult(FailUpload(Objective63ErrorText()), "the row fails: false is returned after the roll-back");
            rollBack63(documentId);
            return false;
        }
    }
    const QString number = documentId.toLower();
    result.SavedRecordNumber = number;
    result.SavedRecordNumberText = QStringLiteral("(Objective Record Number = ") + number + u')';
    UploadState().UploadErrorText.clear();
    madeFolders.keep();
    Connector_Code::Progress().SetValue(1);
    QCoreApplication::processEvents();
    return true;
}

} // namespace

bool UploadObjective63()
{
    return TrapOr(kUpload63Module, QStringLiteral("UploadObjective63"), false, [] { return upload63(); });
}

} // namespace Objective63_Code
