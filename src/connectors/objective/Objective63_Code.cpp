// The Objective 6.3 connector's log-on, error text, look-ups, folder operations and catalogue
// write. Nothing is kept between calls: every caller logs on and ends logged off.

#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/ObjectiveFolders.h"

#include "foundation/Common_Functions_Text.h"

namespace Objective63_Code {

namespace {

// What one log-on leaves for the calls after it. library is the sign of being logged on: the
// operations below refuse to work while it is null.
struct State
{
    QString errorText;
    QString defaultOwnerId;
    QString defaultFolderId;
    Objective::Library* library = nullptr; // while logged on
};

// One state for the whole process, so a second log-on replaces the ids and the library of the
// first.
State& state63()
{
    static State s;
    return s;
}

// Falls back to loading the library when nobody is logged on, so an error can still be worded
// then. The text is empty if the library cannot be loaded.
QString message63()
{
    QString message;
    Objective::Library* library = state63().library;
    if (!library) library = Objective::LoadLibrary(Objective::Version::V63);
    if (library) library->ObjPBGetErrorMsg(&message, 255);
    return message;
}

QString cut63(const QString& text)
{
    return Common_Functions::TrimNullTerminated(text, false);
}

// Hands the shared folder code this connector's library, error text and log-off as callbacks. It
// is built anew for each call because library is copied at that moment and would be out of date
// after a log-on or log-off.
ObjectiveFolders::Side side63()
{
    ObjectiveFolders::Side s;
    s.library = Library();
    s.v63 = true;
    s.record = [](const QString& text, bool withMessage) {
        if (withMessage)
            SetObjective63ErrorText(text);
        else
            RecordObjective63ErrorText(text);
    };
    s.errorText = [] { return Objective63ErrorText(); };
    s.disconnect = [] { DisconnectObjective63(); };
    return s;
}

} // namespace

// Returns false with the reason in the error text. The settings are checked before the library is
// loaded, and those early returns leave an existing log-on as it was.
bool ConnectObjective63(const QString& server, const QString& port, const QString& user, const QString& password)
{
    State& s = state63();
    if (server.isEmpty()) {
        s.errorText = QStringLiteral("Objective Server has not been specified!");
        return false;
    }
    if (port.isEmpty()) {
        s.errorText = QStringLiteral("Objective Port Number has not been specified!");
        return false;
    }
    int32_t portNumber = 0;
    if (!Common_Functions::WholeNumberValue(port.trimmed(), &portNumber)) {
        s.errorText = QStringLiteral("Objective Port Number is not a whole number: ") + port;
        return false;
    }
    Objective::Library* library = Objective::LoadLibrary(Objective::Version::V63);
    if (!library) {
        s.errorText = QStringLiteral("Missing Objective objpb63.dll!");
        return false;
    }
    QString ownerId;
    QString folderId;
    if (library->ObjPBConnectObjective(user, password, server, portNumber, QString(), QString(), QString(), &ownerId,
                                       32, &folderId, 32) != 0) {
        // Asks the local library directly, since the state does not hold it until the log-on has
        // succeeded.
        QString message;
        library->ObjPBGetErrorMsg(&message, 255);
        s.errorText = QStringLiteral("Login error: ") + message;
        s.library = nullptr;
        return false;
    }
    s.defaultOwnerId = cut63(ownerId);
    s.defaultFolderId = cut63(folderId);
    s.errorText.clear();
    // Set last, once the ids are in place, because a library in the state means logged on.
    s.library = library;
    return true;
}

// May be called when not logged on. The error text and default ids are kept, so a caller can log
// off first and read the reason afterwards.
void DisconnectObjective63()
{
    if (Objective::Library* library = state63().library) library->ObjPBDisconnectObjective();
    state63().library = nullptr;
}

QString Objective63ErrorText()
{
    return state63().errorText;
}

// Call it right after the failing library call: the library's message is fetched at this point and
// added to the context.
void SetObjective63ErrorText(const QString& context)
{
    state63().errorText = context + QStringLiteral(": ") + message63();
}

// For failures the library knows nothing about; its message is not added.
void RecordObjective63ErrorText(const QString& text)
{
    state63().errorText = text;
}

QString Objective63DefaultOwnerId()
{
    return state63().defaultOwnerId;
}

QString Objective63DefaultFolderId()
{
    return state63().defaultFolderId;
}

Objective::Library* Library()
{
    return state63().library;
}

// Being logged off and an unknown name both return an empty string, with the reason in the error
// text.
QString GetObjective63ObjectTypeId(const QString& typeName)
{
    Objective::Library* library = Library();
    QString id;
    if (!library || library->ObjPBGetObjTypeIdByName(typeName, &id, 30) != 0) {
        SetObjective63ErrorText(QStringLiteral("Get Object Type Id error"));
        return QString();
    }
    state63().errorText.clear();
    return id;
}

// Success leaves the error text untouched here, so judge by the empty result and not by the text.
QString GetObjective63FieldId(const QString& fieldName)
{
    Objective::Library* library = Library();
    QString id;
    if (!library || library->ObjPBGetFieldIdByName(fieldName, &id, 30) != 0) {
        SetObjective63ErrorText(QStringLiteral("Get Field Id error"));
        return QString();
    }
    return id;
}

// Returns the new document's id, cut by cut63 because the library fills a fixed-size buffer, or an
// empty string on failure.
QString AddObjective63Document(const QString& path, const QString& parentId, const QString& name,
                               const QString& objectTypeId, const QString& comment, const QString& ownerId,
                               const QString& status, const QString& corporateValue,
                               const QString& classification)
{
    Objective::Library* library = Library();
    QString id;
    if (!library || library->ObjPBAddDocument2(path, parentId, name, objectTypeId, comment, ownerId, status,
                                               corporateValue, classification, 0, &id, 20) != 0) {
        SetObjective63ErrorText(QStringLiteral("Add Document error"));
        return QString();
    }
    state63().errorText.clear();
    return cut63(id);
}

// Like the other folder calls below, this only supplies side63(); the search itself is shared code
// in ObjectiveFolders.
QString FindObjective63ChildFolder(const QString& parentId, const QString& name, bool useMisspellings)
{
    return ObjectiveFolders::FindChildFolder(side63(), parentId, name, useMisspellings);
}

QString CreateObjective63Folder(const QString& name, const QString& parentId)
{
    return ObjectiveFolders::CreateFolderForBrowser(side63(), name, parentId);
}

QString ResolveObjective63FolderPath(const QString& path, QStringList* made)
{
    return ObjectiveFolders::ResolveFolderPath(side63(), path, made);
}

QString FindObjective63FileByNumber(const QString& number)
{
    return ObjectiveFolders::FindFileByNumber(side63(), number);
}

QString FindKestraFileFolder63(const QString& fileNumberText, const QString& subFolders)
{
    return ObjectiveFolders::FindKestraFileFolder(side63(), fileNumberText, subFolders);
}

bool UpdateObjective63Catalogue(const QString& documentId, const QString& catalogueId,
                                const Objective70_Code::CatalogueFields& fields)
{
    // The pairs become the library's one comma-joined list only here. Inside a piece "\," is a
    // comma and "\\" a backslash, so a value with a comma stays one value.
    auto piece = [](QString text) {
        // Backslashes must be doubled first. In the other order the backslash put before a comma
        // would be doubled too, and the comma would again end the value.
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u',', QStringLiteral("\\,"));
        return text;
    };
    QStringList list;
    // Ids and values alternate, so the order matters: field 12 with the value "Smith, J" becomes
    // 12,Smith\, J and is still one pair.
    for (const auto& [fieldId, value] : fields)
        list << piece(fieldId) << piece(value);
    Objective::Library* library = Library();
    if (!library || library->ObjPBUpdateCatData(documentId, catalogueId, list.join(u',')) != 0) {
        SetObjective63ErrorText(QStringLiteral("Update Catalogue Data error"));
        return false;
    }
    state63().errorText.clear();
    return true;
}

} // namespace Objective63_Code
