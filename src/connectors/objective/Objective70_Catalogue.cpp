// Objective 7.0 catalogue data, written field by field, and the workflow started on a document.

#include "connectors/objective/Objective70_Code.h"

#include "connectors/common/UploadGlobals.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"

#include <QDate>

namespace Objective70_Code {

namespace {

// Writes catalogue fields to an Objective 7.0 document and starts workflows on it, both over the
// connection that Library() returns, so a log-on has to come first. Each field goes through its
// own cycle of getting a catalogue handle, setting the value, committing and freeing the handle.
// Failures end up in the connector's shared error text, and a failed workflow also fills the
// upload state's error text.
void catalogueLog(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

QString catalogueMessage(Objective::Library* library)
{
    QString message;
    if (library) library->ObjPBGetErrorMsg(&message, 255);
    return message;
}

} // namespace

bool UpdateObjective70Catalogue(const QString& documentId, const QString& catalogueId, const CatalogueFields& fields)
{
    Objective::Library* library = Library();
    if (!library) {
        RecordObjectiveErrorText(QStringLiteral("Get Catalog Handle error: not connected to Objective"));
        return false;
    }
    // The first failure is the row's reason: a later field that is set does not hide it.
    QString firstError;
    // Reads the list to its end even after a failure, so fields written before or after a failed
    // one stay written although the result is false.
    auto failed = [&](const QString& text) {
        if (firstError.isEmpty()) firstError = text;
    };
    for (const auto& [entry, value] : fields) {
        QString catalogue = catalogueId;
        QString field = entry;
        // An entry may name its own catalogue: "12||7" writes field 7 of catalogue 12, whatever
        // catalogueId says. Without exactly two pieces, the whole entry is the field and
        // catalogueId applies.
        const QStringList pieces = entry.split(QStringLiteral("||"));
        if (pieces.size() == 2) {
            catalogue = pieces[0];
            field = pieces[1];
        }
        const QString where = documentId + QStringLiteral(" ,catalogue ") + catalogue;
        const Objective::Handle handle = library->ObjPBGetCatHandle(documentId, catalogue);
        if (handle == 0) {
            failed(QStringLiteral("Get Catalog Handle error: ") + catalogueMessage(library));
            catalogueLog(QStringLiteral("Get Catalog Handle error ") + where);
            // No handle was obtained, so there is nothing to commit or free for this field.
            continue;
        }
        const QString detail = where + QStringLiteral(" ,field ") + field + QStringLiteral(" ,value = ") + value;
        if (library->ObjPBSetCatFieldValue(handle, field, value) == 0) {
            catalogueLog(QStringLiteral("Successfully updated document ") + detail);
        } else {
            failed(QStringLiteral("Update Catalogue Data error: ") + catalogueMessage(library));
            catalogueLog(QStringLiteral("Failed to update document ") + detail);
        }
        if (library->ObjPBCommitCatalogueData(handle) == 0) {
            catalogueLog(QStringLiteral("Successfully committed catalogue data for document ") + detail);
        } else {
            failed(QStringLiteral("Commit Catalog Data error: ") + catalogueMessage(library));
            catalogueLog(QStringLiteral("Commit Catalog Data error on document ") + where);
        }
        // Reached after a failed set or commit too, so each handle obtained is released before the
        // next field asks for one.
        library->ObjPBFreeCatHandle(handle);
    }
    // With no failure this clears the error text, and an empty field list counts as success.
    RecordObjectiveErrorText(firstError);
    return firstError.isEmpty();
}

bool RunObjective70Workflow(const QString& workflowId, const QString& documentName, const QString& documentId,
                            const QString& ownerId, const QString& titlePrefix, const QString& comment)
{
    QString title;
    // The space belongs to the prefix: "Urgent" and "Plan" give "Urgent Plan Slip " and the date,
    // while no prefix gives "Plan Slip " and the date.
    if (!titlePrefix.isEmpty()) title = titlePrefix + u' ';
    title += documentName + QStringLiteral(" Slip ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    Objective::Library* library = Library();
    QString slipId;
    // A missing connection becomes status -1 and so shares the failure branch below, where library
    // is tested again to choose the reason.
    const int32_t status =
        library ? library->ObjPBRunWorkflow(workflowId, title, ownerId, comment, QString(), documentId, QString(),
                                            QString(), QString(), QString(), 0, &slipId, 16)
                : -1;
    if (status != 0) {
        const QString reason = QStringLiteral("Run Workflow failed for workflow: ") + workflowId + u' ' +
                               (library ? catalogueMessage(library) : QStringLiteral("not connected to Objective"));
        UploadState().UploadErrorText = reason;
        RecordObjectiveErrorText(reason);
        catalogueLog(reason);
        return false;
    }
    catalogueLog(QStringLiteral("Workflow underway \u2013 Slip Id: ") + Common_Functions::TrimNullTerminated(slipId, false));
    return true;
}

} // namespace Objective70_Code
