// The upload writer for "Objective70": one row of the index file becomes one Objective
// document in the folder its rows name (made where missing), with its catalogue data and,
// when asked, a workflow. A row that fails after the document was stored removes it again.
// The local document is left alone: the upload run deletes it or keeps it as its settings say.

#include "connectors/objective/Objective70_Code.h"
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
#include <QLocale>

namespace Objective70_Code {

namespace {

using Connector_Code::FailUpload;
using Connector_Code::UploadMappingRow;
using ObjectiveUploadRow::Attributes;

const QString kUpload70Module = QStringLiteral("Objective70_Code");

void upload70Log(const QString& text, int32_t level = Debug_Code::Info)
{
    Debug_Code::LogMessage(text, level);
}

// A custom catalogue row: its entry (catalogue id "||" field name, or the field name alone)
// and its converted value go into fields. False when the row fails the writer.
[[nodiscard]] bool addCustomRow70(const UploadMappingRow& row, const QString& value, CatalogueFields& fields)
{
    const ObjectiveValues::CatalogueEntryName entry = ObjectiveValues::SplitCatalogueEntryName(row.FieldName);
    QString prefix;
    bool failed = false;
    if (entry.hasCatalogueId) {
        if (CheckObjective70CatalogueId(entry.catalogueId))
            prefix = entry.catalogueId + QStringLiteral("||");
        else
            failed = true;
    }
    upload70Log(QStringLiteral("cat id = ") + prefix + QStringLiteral(" ,field_name = ") + entry.fieldName);
    GetObjective70FieldId(entry.fieldName); // an unknown field leaves its text for the reason
    upload70Log(QStringLiteral("cat id = ") + prefix + QStringLiteral(" ,field_id = ") + entry.fieldName);
    if (failed || entry.fieldName.isEmpty()) {
        const QString reason = ObjectiveErrorText();
        return FailUpload(reason.isEmpty() ? QStringLiteral("No catalogue field is named in the row ") + row.FieldName
                                           : reason);
    }
    if (value.trimmed().isEmpty()) {
        if (row.FieldMandatory) return Connector_Code::FailBlankMandatory(row);
        return true;
    }
    const std::optional<QString> converted = ObjectiveUploadRow::Objective70Value(row, value);
    if (!converted) return false; // the conversion has failed the row
    if (converted->isNull()) return true; // a type that carries nothing
    fields.append({prefix + entry.fieldName, *converted});
    return true;
}

// The catalogue the fields without a catalogue of their own go into: the CATALOGUE ID row's,
// the document's own, or the one named after the document type. "" after a failure.
QString defaultCatalogue(const QString& documentId, const QString& catalogueIdRow, const QString& docType)
{
    if (!catalogueIdRow.isEmpty()) return catalogueIdRow;
    upload70Log(QStringLiteral("Determining Document Type System Catalogue ID"));
    Objective::Library* library = Library();
    const Objective::Handle handle = library ? library->ObjPBGetObjectHdl(documentId) : 0;
    if (handle == 0) {
        SetObjectiveErrorText(QStringLiteral("Get object handle error on returned doc ID"));
        DropResult(FailUpload(ObjectiveErrorText()), "the row fails through the empty catalogue returned");
        return QString();
    }
    QString catalogue;
    const int32_t status = library->ObjPBGetObjectAttr(handle, QStringLiteral("id_catalogue"), &catalogue, 255);
    library->ObjPBFreeObjectHdl(handle);
    if (status != 0) {
        SetObjectiveErrorText(QStringLiteral("Get attr value of object handle error"));
        DropResult(FailUpload(ObjectiveErrorText()), "the row fails through the empty catalogue returned");
        return QString();
    }
    catalogue = Common_Functions::TrimNullTerminated(catalogue, false);
    upload70Log(QStringLiteral("CatalogueID = ") + catalogue);
    if (!catalogue.isEmpty()) return catalogue;

    const std::optional<QString> found = ObjectiveUploadRow::FindTypeCatalogue(*library, documentId, docType, 200);
    if (!found) {
        SetObjectiveErrorText(QStringLiteral("Get catalogue name error"));
        DropResult(FailUpload(ObjectiveErrorText()), "the row fails through the empty catalogue returned");
        return QString();
    }
    if (!found->isEmpty()) return *found;
    const QString notFound = QStringLiteral("Could not find catalogue for your document type");
    SetObjectiveErrorText(notFound);
    DropResult(FailUpload(notFound), "the row fails through the empty catalogue returned");
    return QString();
}

// Takes the stored document out again after a later step of the row failed.
void rollBack70(const QString& documentId)
{
    upload70Log(QStringLiteral("Incomplete Transaction, attempting to remove the document we have partially saved"),
            Debug_Code::Warning);
    const QString rowReason = ObjectiveErrorText();
    if (DeleteObjective70Object(documentId)) {
        upload70Log(QStringLiteral("Successfully removed document (object_id = ") + documentId + u')');
    } else {
        // Objective refused that too: the row says what it left there and why.
        upload70Log(QStringLiteral("Failed to remove document (object_id = ") + documentId + u')', Debug_Code::Warning);
        Connector_Code::NoteLeftInStore(QStringLiteral("the Objective document ") + documentId, documentId,
                                        ObjectiveErrorText());
    }
    RecordObjectiveErrorText(rowReason);
}

[[nodiscard]] bool upload70()
{
    // A row starts with no saved record from the row before it.
    Upload_Class* type = Connector_Code::BeginRow();
    if (!type) return false;
    ProfilingGlobals& result = Profiling();

    const QString server = type->Objective70Server();
    upload70Log(QStringLiteral("Connecting to Objective Database ") + server);
    QString user = type->Objective70Userid();
    QString password = type->Objective70Password();
    if (!ConnectObjective70(server, type->Objective70Port(), user, password)) return FailUpload(ObjectiveErrorText());
    upload70Log(QStringLiteral("Connected to Objective Database ") + server);
    // The folders of the row's path made (or left by an earlier run of the row) go again
    // unless the document is stored in them.
    ObjectiveFolders::MadeFolders madeFolders(Library());
    // What an earlier run of the row left in Objective goes before the row is filed again; a
    // folder it left is the row's own again instead.
    if (!Connector_Code::TakeUpLeftovers(QStringLiteral("the Objective document %1"),
                                         [](const QString& name, QString* reason) {
                                             if (DeleteObjective70Object(name)) return true;
                                             *reason = ObjectiveErrorText();
                                             return false;
                                         },
                                         [&madeFolders](const QString& name) {
                                             return ObjectiveFolders::TakeUpFolder(madeFolders, name);
                                         }))
        return false;
    upload70Log(QStringLiteral("New file, working out the name"));

    const QList<UploadMappingRow> rows = Connector_Code::UploadMappingRows(QStringLiteral("Objective70"));
    QString path;
    if (!Connector_Code::UploadDocumentFile(rows, &path)) return false;
    upload70Log(QStringLiteral("New file, working out the name"));
    const QString name = rows[1].InputFieldNumber >= 1 ? Connector_Code::MappingValue(rows[1]) : QString();
    const QString docType = type->Objective70DocType();
    Attributes a;
    // A type named that cannot be looked up fails the row: the document is not filed under
    // the library's default type instead.
    const auto typeIdOf = [&a](const QString& typeName) {
        a.objectTypeId = Common_Functions::TrimNullTerminated(GetObjective70ObjectTypeId(typeName), false);
        return !a.objectTypeId.isEmpty();
    };
    if (!docType.trimmed().isEmpty() && docType.toUpper() != QLatin1String("DOCUMENT") && !typeIdOf(docType))
        return FailUpload(ObjectiveErrorText());

    CatalogueFields fields;
    QString catalogueIdRow;
    QString workflow;
    // A folder path is walked (its missing folders made) only once every row has been read.
    QString folderPath;
    for (int i = 2; i < rows.size(); ++i) {
        const UploadMappingRow& row = rows[i];
        upload70Log(QStringLiteral("New file, working on Objective index field ") + row.FieldName);
        if (!row.IsUsed()) continue;
        const QString value = Connector_Code::MappingValue(row);
        const QString rowName = row.FieldName.trimmed().toUpper();
        if (!ObjectiveUploadRow::IsFixedName(rowName, false)) {
            if (!addCustomRow70(row, value, fields)) return false;
            continue;
        }
        if (value.trimmed().isEmpty()) {
            if (row.FieldMandatory)
                return Connector_Code::FailBlankMandatory(row);
            continue;
        }
        if (rowName == QLatin1String("CATALOGUE ID")) {
            catalogueIdRow = value.trimmed();
        } else if (rowName == QLatin1String("DOCUMENT TYPE")) {
            if (!typeIdOf(value)) return FailUpload(ObjectiveErrorText());
        } else if (rowName == QLatin1String("NOTE")) {
            fields.append({QStringLiteral("Note"), value});
        } else if (rowName == QLatin1String("RUN WORKFLOW")) {
            workflow = value;
        } else if (rowName == QLatin1String("PARENT FOLDER")) {
            a.parentId.clear();
            folderPath.clear();
            if (value.startsWith(u'\\'))
                folderPath = value;
            else
                a.parentId = ObjectiveValues::NormaliseFolderId(value);
        } else if (rowName == QLatin1String("KESTRA FILE")) {
            QString fileNumber, subFolders;
            if (!ObjectiveValues::SplitKestraValue(value, &fileNumber, &subFolders)) {
                const QString reason = QStringLiteral("Incorrect format for KESTRA File Number\\KESTRA Sub Folder");
                RecordObjectiveErrorText(reason);
                return FailUpload(reason);
            }
            upload70Log(fileNumber + QStringLiteral(" / ") + subFolders);
            upload70Log(QStringLiteral("Attempting to validate KESTRA File: ") + value);
            folderPath.clear();
            a.parentId = FindKestraFileFolder(fileNumber, subFolders);
            if (a.parentId.isEmpty()) return FailUpload(ObjectiveErrorText());
            upload70Log(QStringLiteral("FolderID = ") + a.parentId);
            upload70Log(QStringLiteral("KESTRA File folder was successful"));
        } else {
            a.set(rowName, value); // CLASSIFICATION, COMMENT, CORPORATE VALUE, OWNER, STATUS; KEYWORD is ignored
        }
    }

    if (!folderPath.isEmpty()) {
        QStringList madeIds;
        upload70Log(QStringLiteral("Attempting to validate/create folder: ") + folderPath);
        a.parentId = ResolveObjective70FolderPath(folderPath, &madeIds);
        madeFolders.add(madeIds);
        if (a.parentId.isEmpty()) {
            SetObjectiveErrorText(QStringLiteral("Create folder error"));
            return FailUpload(ObjectiveErrorText());
        }
        upload70Log(QStringLiteral("Validate/create folder was successful"));
    }

    Connector_Code::ProgressShown progress(QStringLiteral("Uploading to Objective ... Please Wait"), 1);
    QCoreApplication::processEvents();
    if (a.ownerId.isEmpty()) a.ownerId = ObjectiveDefaultOwnerId();
    if (a.parentId.isEmpty()) a.parentId = ObjectiveDefaultFolderId();
    upload70Log(QStringLiteral("Adding Document To Objective 70"));
    const QString documentId = AddObjective70Document(path, a.parentId, name, a.objectTypeId, a.comment, a.ownerId,
                                                      a.status, a.corporateValue, a.classification);
    if (documentId.isEmpty()) return FailUpload(ObjectiveErrorText());

    if (!fields.isEmpty()) {
        upload70Log(QStringLiteral("Updating Custom Fields"));
        const QString catalogue = defaultCatalogue(documentId, catalogueIdRow, docType);
        if (catalogue.isEmpty()) {
            rollBack70(documentId);
            return false;
        }
        QStringList listed;
        for (const auto& [entry, value] : fields)
            listed << entry << value;
        upload70Log(QStringLiteral("Loading Catalogue Fields ") + listed.join(u',') +
                QStringLiteral(" into catalogue(s), default catalog is ") + catalogue);
        if (!UpdateObjective70Catalogue(documentId, catalogue, fields)) {
            DropResult(FailUpload(ObjectiveErrorText()), "the row fails: false is returned after the roll-back");
            rollBack70(documentId);
            return false;
        }
    }

    const QString number = documentId.toLower();
    result.SavedRecordNumber = number;
    result.SavedRecordNumberText = QStringLiteral("(Objective Record Number = ") + number + u')';
    UploadState().UploadErrorText.clear();
    if (!workflow.isEmpty()) {
        const ObjectiveValues::WorkflowValue w = ObjectiveValues::SplitWorkflowValue(workflow);
        if (!RunObjective70Workflow(w.workflowId, name, documentId, w.ownerId, w.titlePrefix, w.comment)) {
            // Only logged: the reason is in UploadErrorText, and no box is shown.
            upload70Log(QStringLiteral("Run workflow failed for workflow id ") + w.workflowId, Debug_Code::Warning);
            rollBack70(documentId);
            result.SavedRecordNumber.clear();
            result.SavedRecordNumberText.clear();
            return false;
        }
        upload70Log(QStringLiteral("Run workflow launched for workflow id ") + w.workflowId);
        UploadState().UploadErrorText.clear();
    }
    madeFolders.keep();
    Connector_Code::Progress().SetValue(1);
    QCoreApplication::processEvents();
    return true;
}

} // namespace

bool UploadObjective70()
{
    return TrapOr(kUpload70Module, QStringLiteral("UploadObjective70"), false, [] { return upload70(); });
}

} // namespace Objective70_Code
