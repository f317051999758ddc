// The small object operations of Objective 7.0: object types, names and field ids, catalogue
// ids, deleting an object, storing a document, and the two lists of the Upload Admin grid.

#include "connectors/objective/Objective70_Code.h"

#include "connectors/common/ConnectorFieldLists.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"

namespace Objective70_Code {

namespace {

// Ids and names come back in buffers the library has filled, and are cut here before they are
// compared or shown.
QString lookupCut(const QString& text)
{
    return Common_Functions::TrimNullTerminated(text, false);
}

// Gives an empty text when there is no connection. Callers read it straight after the call that
// failed, since the library keeps only the message of its last failure.
QString lookupMessage()
{
    QString message;
    if (Objective::Library* library = Library()) library->ObjPBGetErrorMsg(&message, 255);
    return message;
}

// The connected library; a call made without a connection fails as the library would.
Objective::Library* connected(const QString& context)
{
    Objective::Library* library = Library();
    if (!library) RecordObjectiveErrorText(context + QStringLiteral(": not connected to Objective"));
    return library;
}

} // namespace

// An empty result means failure, with the reason in the error text. The id is returned as the
// library filled it; the upload passes it through TrimNullTerminated itself before testing it for
// empty.
QString GetObjective70ObjectTypeId(const QString& typeName)
{
    const QString context = QStringLiteral("Get Object Type Id error");
    Objective::Library* library = connected(context);
    if (!library) return QString();
    QString id;
    if (library->ObjPBGetObjTypeIdByName(typeName, &id, 30) != 0) {
        RecordObjectiveErrorText(context + QStringLiteral(": ") + lookupMessage());
        return QString();
    }
    // Clears the text of an earlier failure, so that it is not taken for the outcome of this
    // lookup.
    RecordObjectiveErrorText(QString());
    return id;
}

// The upload calls this for its side effect alone: it ignores the id and later reads the error
// text, which an unknown field name has set.
QString GetObjective70FieldId(const QString& fieldName)
{
    const QString context = QStringLiteral("Get Field Id error");
    Objective::Library* library = connected(context);
    if (!library) return QString();
    QString id;
    if (library->ObjPBGetFieldIdByName(fieldName, &id, 30) != 0) {
        RecordObjectiveErrorText(context + QStringLiteral(": ") + lookupMessage());
        return QString();
    }
    return id; // a found id leaves the error text as it was
}

// Failures are shown in a message box and not recorded, so ObjectiveErrorText() keeps whatever it
// held before. Without a connection the handle stays 0 and the box shows no library message.
QString GetObjective70ObjectName(const QString& objectId)
{
    Objective::Library* library = Library();
    const Objective::Handle handle = library ? library->ObjPBGetObjectHdl(objectId) : 0;
    if (handle == 0) {
        MsgBox(QStringLiteral("Error: ") + lookupMessage(), MsgBoxStyle::OKOnly);
        return QString();
    }
    QString name;
    const int32_t status = library->ObjPBGetObjectAttr(handle, QStringLiteral("name"), &name, 255);
    // Freed before the status is looked at, so that the handle is released whether or not the name
    // could be read.
    library->ObjPBFreeObjectHdl(handle);
    if (status != 0) {
        MsgBox(QStringLiteral("Get Object Attribute error: ") + lookupMessage(), MsgBoxStyle::OKOnly);
        return QString();
    }
    return lookupCut(name);
}

// An id counts as valid when the server opens an object for it; the kind of object is not checked.
// Success leaves the error text unchanged.
bool CheckObjective70CatalogueId(const QString& catalogueId)
{
    const QString context = QStringLiteral("Check Cat Id error");
    Objective::Library* library = connected(context);
    const Objective::Handle handle = library ? library->ObjPBGetObjectHdl(catalogueId) : 0;
    if (handle == 0) {
        // Without a library, connected() has already recorded the reason, and a second record here
        // would replace it with an empty message.
        if (library) RecordObjectiveErrorText(context + QStringLiteral(": ") + lookupMessage());
        Debug_Code::LogMessage(QStringLiteral("Cat Id Error ") + catalogueId, Debug_Code::Info);
        return false;
    }
    Debug_Code::LogMessage(QStringLiteral("Cat Id OK ") + catalogueId, Debug_Code::Info);
    library->ObjPBFreeObjectHdl(handle);
    return true;
}

// The upload uses this both to roll back a stored document and to clear what an earlier run left.
// On failure it replaces the error text, which is why rollBack70 saves the row's own reason first
// and puts it back afterwards.
bool DeleteObjective70Object(const QString& objectId)
{
    Objective::Library* library = Library();
    if (library && library->ObjPBDeleteObject(objectId) == 0) {
        RecordObjectiveErrorText(QString());
        return true;
    }
    RecordObjectiveErrorText(QStringLiteral("Delete Object error: Object_id = ") + objectId +
                             QStringLiteral(" ,error = ") +
                             (library ? lookupMessage() : QStringLiteral("not connected to Objective")));
    return false;
}

// Stores the file and returns the new document's id, or an empty text with the reason recorded.
// The caller must keep the id: it is what the catalogue update, the workflow and a roll-back work
// on.
QString AddObjective70Document(const QString& path, const QString& parentId, const QString& name,
                               const QString& objectTypeId, const QString& comment, const QString& ownerId,
                               const QString& status, const QString& corporateValue,
                               const QString& classification)
{
    const QString context = QStringLiteral("Add Document error");
    Objective::Library* library = connected(context);
    if (!library) return QString();
    QString id;
    if (library->ObjPBAddDocument2(path, parentId, name, objectTypeId, comment, ownerId, status, corporateValue,
                                   classification, 0, &id, 20) != 0) {
        RecordObjectiveErrorText(context + QStringLiteral(": ") + lookupMessage());
        return QString();
    }
    RecordObjectiveErrorText(QString());
    return lookupCut(id);
}

QStringList GetObjective70FieldTypes()
{
    // Built on the first call and kept for the life of the process, so later calls return the same
    // list.
    static const QStringList types = ConnectorFieldLists::FieldTypes(QStringLiteral("Objective70"));
    return types;
}

QStringList GetObjective70FieldNames()
{
    // The switch file is looked for once: the list stays as it was first built.
    static const QStringList names = ConnectorFieldLists::FieldNames(QStringLiteral("Objective70"));
    return names;
}

} // namespace Objective70_Code
