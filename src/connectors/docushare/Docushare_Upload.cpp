// The upload writer for "DocuShare": one index row becomes a new version of a stored
// document (its pages put before or after the new ones, or replaced by them) or a new
// document in a collection named by its handle or by a path of collection titles.

#include "connectors/docushare/Docushare_Code.h"
#include "connectors/docushare/Docushare_Properties.h"

#include "capture/Image_Code_OutgoingFile.h"
#include "capture/Image_Code_TiffPages.h"
#include "connectors/common/Connector_Code.h"
#include "connectors/common/ImportedDocument.h"
#include "connectors/common/UploadDocument.h"
#include "connectors/common/UploadGlobals.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/Trap.h"
#include "output/PDF_Code_PostProcess.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QFileInfo>

#include <vector>

namespace Docushare_Code {

namespace {

const QString kUploadModule = QStringLiteral("DocuShare_Code");
const QString kUploadProcedure = QStringLiteral("Upload_DocuShare");
const QString kNotMapped =
    QStringLiteral("The DocuShare Folder/File index field is not mapped to an upload text file input field!");
const QString kInvalidCollection = QStringLiteral("Invalid DocuShare Collection Name!");

using Connector_Code::FailUpload;
using Connector_Code::UploadMappingRow;

void logUpload(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

// A collection the client refused to take: the client's words follow, so that a refusal is not
// read as a collection name that is wrong.
QString invalidCollection(const DocuShare::Item& item)
{
    return item.lastCallRefused() ? kInvalidCollection + u' ' + item.lastError() : kInvalidCollection;
}

[[nodiscard]] bool failWithoutBox(const QString& reason)
{
    UploadState().UploadErrorText = reason;
    return false;
}

[[nodiscard]] bool isDocumentObjectType(const QString& objectType)
{
    return objectType.toUpper() == QLatin1String("DOCUMENT");
}

// The children of an item that DSLoadChildren loaded. False, the row failed, when the server
// would not list them: a collection that cannot be listed is not one without children, and a
// path walked on as if it were would make a second collection of a name that is there.
// *unreadable counts the children listed that could not be read.
[[nodiscard]] bool childrenOf(DocuShare::Item& item, const QString& what,
                              std::vector<std::unique_ptr<DocuShare::Item>>* children, int* unreadable)
{
    children->clear();
    *unreadable = 0;
    const int32_t loaded = item.DSLoadChildren();
    if (loaded == DocuShare::kNoChildren) return true;
    std::unique_ptr<DocuShare::Enumerator> list;
    if (loaded == DocuShare::kOk) list = item.EnumObjects(DocuShare::kEnumChildren);
    if (!list)
        return FailUpload(QStringLiteral("The DocuShare server did not list ") + what +
                          (item.lastError().isEmpty() ? QString() : QStringLiteral(": ") + item.lastError()));
    list->Reset();
    list->Length();
    while (list->NextPos() != 0) {
        if (std::unique_ptr<DocuShare::Item> child = list->NextItem())
            children->push_back(std::move(child));
        else
            ++*unreadable;
    }
    return true;
}

const DocuShare::Item* childTitled(const std::vector<std::unique_ptr<DocuShare::Item>>& children, const QString& title)
{
    for (const std::unique_ptr<DocuShare::Item>& child : children)
        if (child->Title().compare(title, Qt::CaseInsensitive) == 0) return child.get();
    return nullptr;
}

// A child of that title was not among those read while some could not be read: one of them
// may be it, so the row fails rather than taking the title for missing.
[[nodiscard]] bool failUnreadChildren(const QString& what, const QString& title, int unreadable)
{
    return FailUpload(QStringLiteral("The DocuShare server did not give ") + QString::number(unreadable) +
                      QStringLiteral(" of the children of ") + what + QStringLiteral(" (NextItem): ") + title +
                      QStringLiteral(" may be among them"));
}

// The sub-collections a path-form row made on its way. Unless the row's document was stored
// (keep()), they are removed again, the deepest first, on every way out of the row.
class MadeCollections
{
public:
    MadeCollections() = default;
    MadeCollections(const MadeCollections&) = delete;
    MadeCollections& operator=(const MadeCollections&) = delete;
    ~MadeCollections()
    {
        if (m_kept) return;
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
            DocuShare::Item& made = **it;
            const QString title = made.Title();
            if (made.DSDelete() == DocuShare::kOk) {
                logUpload(QStringLiteral("Removed DocuShare collection ") + title);
            } else {
                Debug_Code::LogError(kUploadModule, kUploadProcedure,
                                     QStringLiteral("The collection ") + title +
                                         QStringLiteral(" made for a failed row could not be removed: ") +
                                         made.lastError());
                const QString handle = QString::number(made.HandleNum());
                Connector_Code::NoteLeftInStore(QStringLiteral("the DocuShare collection ") + handle +
                                                    (title.isEmpty() ? QString() : QStringLiteral(" (") + title + u')'),
                                                handle, made.lastError());
            }
        }
    }
    void add(std::unique_ptr<DocuShare::Item> made) { m_made.push_back(std::move(made)); }
    void keep() { m_kept = true; }

private:
    std::vector<std::unique_ptr<DocuShare::Item>> m_made;
    bool m_kept = false;
};

// The collection at the path: the root collection by its title, then each sub-collection
// under the one before, made when missing (each one made goes into *made); its handle in
// *handle. False, the row failed with its reason, when the path cannot be walked or made.
[[nodiscard]] bool collectionOfPath(DocuShare::Server& server, DocuShare::Item& root, const QStringList& path,
                                    MadeCollections* made, int32_t* handle)
{
    const QString rootTitle = path.value(0);
    std::vector<std::unique_ptr<DocuShare::Item>> roots;
    int unreadable = 0;
    if (!childrenOf(root, QStringLiteral("the root collections"), &roots, &unreadable)) return false;
    const DocuShare::Item* found = childTitled(roots, rootTitle);
    if (!found && unreadable > 0) return failUnreadChildren(QStringLiteral("the root collections"), rootTitle, unreadable);
    if (!found)
        return FailUpload(QStringLiteral("Root Level Collection ") + rootTitle + QStringLiteral(" Does Not Exist!"));
    int32_t current = found->HandleNum();
    for (int i = 1; i < path.size(); ++i) {
        const QString& title = path[i];
        std::unique_ptr<DocuShare::Item> parent = server.CreateObject(QStringLiteral("Collection"));
        if (!parent || !parent->setHandleNum(current))
            return FailUpload(parent ? invalidCollection(*parent) : kInvalidCollection + u' ' + server.lastError());
        std::vector<std::unique_ptr<DocuShare::Item>> children;
        const QString what = QStringLiteral("the collection ") + path[i - 1];
        if (!childrenOf(*parent, what, &children, &unreadable)) return false;
        if (const DocuShare::Item* child = childTitled(children, title)) {
            current = child->HandleNum();
            // A collection an earlier run of the row made and could not take out again is
            // this row's own once more: it goes again unless the document is stored in it.
            if (Connector_Code::IsLeftover(QString::number(current))) {
                std::unique_ptr<DocuShare::Item> adopted = server.CreateObject(QStringLiteral("Collection"));
                if (adopted && adopted->setHandleNum(current)) made->add(std::move(adopted));
            }
            continue;
        }
        if (unreadable > 0) return failUnreadChildren(what, title, unreadable);
        parent->DSLoadChildren();
        std::unique_ptr<DocuShare::Item> collection = server.CreateObject(QStringLiteral("Collection"));
        const bool placed = collection && collection->setTitle(title) && collection->setParent(parent->HandleNum());
        if (!placed || collection->DSCreate() != DocuShare::kOk)
            return FailUpload(QStringLiteral("Unable To Create Sub Level Collection ") + title + u'!');
        logUpload(QStringLiteral("Created DocuShare collection ") + title);
        current = collection->HandleNum();
        made->add(std::move(collection));
    }
    *handle = current;
    return true;
}

// The title of a new document: row 2's value, a TIFF name given the PDF extension.
[[nodiscard]] bool newDocumentTitle(const UploadMappingRow& row, QString* title)
{
    if (row.InputFieldNumber < 1) return FailUpload(QStringLiteral("Missing upload file title!"));
    const QString value = Connector_Code::MappingValue(row);
    *title = value;
    if (row.InputFieldNumber == 1) return true;
    if (value.contains(QLatin1String(".tif")))
        *title = Common_Functions::ChangeFileExtension(value, QStringLiteral("pdf"));
    else if (value.contains(QLatin1String(".TIF")))
        *title = Common_Functions::ChangeFileExtension(value, QStringLiteral("PDF"));
    return true;
}

[[nodiscard]] bool uploadNewDocument(DocuShare::Server& server, const QList<UploadMappingRow>& rows,
                                     const Target& target, const QString& objectType)
{
    logUpload(QStringLiteral("New file, adding it to an existing collection"));
    std::unique_ptr<DocuShare::Item> root = server.CreateObject(QStringLiteral("Server"));
    logUpload(QStringLiteral("New file, created DS server object"));
    std::unique_ptr<DocuShare::Item> item = server.CreateObject(QStringLiteral("File"));
    logUpload(QStringLiteral("New file, created DS item object"));
    if (!root || !item)
        return FailUpload(QStringLiteral("The DocuShare server refused a new document: ") + server.lastError());
    if (isDocumentObjectType(objectType)) {
        if (!item->setTypeNum(DocuShare::kTypeDocument))
            return FailUpload(QStringLiteral("The DocuShare server refused a new document: ") +
                              item->lastError());
    } else if (QString refused; !ResolveObjectType(*item, objectType, QStringLiteral("UPLOAD"), &refused)) {
        return refused.isEmpty() ? false : FailUpload(refused);
    }
    logUpload(QStringLiteral("New file, set object file item typenum"));

    QString path;
    if (!Connector_Code::UploadDocumentFile(rows, &path)) return false;
    logUpload(QStringLiteral("New file, working out the name"));
    // Every value set on the item is what the row stores: one the server refuses fails the
    // row before anything is sent, rather than the document going in without it.
    if (!item->setName(QFileInfo(path).absoluteFilePath()))
        return FailRefusedProperty(*item, QStringLiteral("Name"));

    logUpload(QStringLiteral("New file, working out the title"));
    QString title;
    if (!newDocumentTitle(rows[2], &title)) return false;
    if (!item->setTitle(title)) return FailRefusedProperty(*item, QStringLiteral("Title"));

    logUpload(QStringLiteral("New file, working out the parent"));
    MadeCollections made;
    int32_t parent = 0;
    if (target.kind == TargetKind::NewInCollection) {
        if (!Common_Functions::WholeNumberValue(target.handle.trimmed(), &parent)) return FailUpload(kInvalidCollection);
    } else {
        if (!collectionOfPath(server, *root, target.path, &made, &parent)) return false;
    }
    if (!item->setParent(parent)) {
        Debug_Code::LogError(kUploadModule, kUploadProcedure, item->lastError());
        return FailUpload(invalidCollection(*item));
    }

    if (!ApplyProperties(*item, rows, PropertyMode::NewDocument)) return false;

    logUpload(QStringLiteral("Storing File"));
    const int32_t result = item->DSUpload();
    if (result != DocuShare::kOk) return FailUpload(CallFailed(QStringLiteral("DSUpload"), result, *item));
    made.keep();
    logUpload(target.kind == TargetKind::NewInCollection ? QStringLiteral("Folder File upload worked okay")
                                                       : QStringLiteral("Debug: Folder File upload worked okay"));
    return true;
}

// The new content of the downloaded copy: the new pages before or after its pages, or the
// new document alone.
[[nodiscard]] bool combine(TargetKind kind, const QString& source, const QString& local)
{
    const bool tif = local.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive);
    if (kind == TargetKind::Replace) {
        // The download must never go back as the new version unchanged.
        if (FileSystem::FileExists(source) && Common_Functions::CopyFileOver(source, local)) return true;
        return FailUpload(QStringLiteral("DSUpload failed, problem replacing the downloaded file with ") + source);
    }
    const bool prepend = kind == TargetKind::Prepend;
    bool ok = false;
    if (tif) {
        ImageControl control;
        ok = Image_Code::AppendToTIF(source, local, prepend, control);
    } else {
        ok = PDF_Code::AppendToPDF(source, local, prepend);
    }
    if (ok) return true;
    if (prepend && tif) {
        MsgBox(QStringLiteral("Prepend To TIF failed"));
        return failWithoutBox(QStringLiteral("DSUpload failed, problem prepending to downloaded TIF"));
    }
    if (prepend) {
        MsgBox(QStringLiteral("Prepend To PDF failed"));
        return FailUpload(QStringLiteral("DSUpload failed, problem prepending to downloaded PDF"));
    }
    return FailUpload(tif ? QStringLiteral("DSUpload failed, problem appending to downloaded TIF")
                          : QStringLiteral("DSUpload failed, problem appending to downloaded PDF"));
}

[[nodiscard]] bool uploadNewVersion(const QList<UploadMappingRow>& rows, const Target& target,
                                    const QString& objectType)
{
    const char* modeWords[] = {"Prepend", "Append", "Replace"};
    const int mode = target.kind == TargetKind::Prepend ? 0 : target.kind == TargetKind::Append ? 1 : 2;
    const QString documentValue = Connector_Code::MappingValue(rows[0]);
    if (mode == 0) logUpload(QStringLiteral("Prepending to an existing DocuShare File"));
    if (mode == 1) logUpload(QStringLiteral("Appending to an existing DocuShare File"));
    if (mode == 2) logUpload(QStringLiteral("Replace an existing DocuShare File with new version"));

    if (target.handle.trimmed().isEmpty()) return false;
    bool typeMissing = false;
    QString refused;
    std::unique_ptr<DocuShare::Item> item =
        ItemByHandle(objectType, target.handle.trimmed(), QStringLiteral("UPLOAD"), &typeMissing, &refused);
    if (!item && !refused.isEmpty()) return FailUpload(refused);
    if (!item) {
        // A failed type search has shown its box already and leaves no text, whatever error
        // an earlier call left on the server.
        if (typeMissing) return false;
        DocuShare::Server* server = DocuShareServer();
        const QString reason = server ? server->lastError() : QString();
        if (reason.isEmpty()) return false;
        return FailUpload(QStringLiteral("Unable to open the DocuShare document ") + target.handle.trimmed() +
                          QStringLiteral(": ") + reason);
    }

    // The title the target names comes from outside: the copy is made under its cleaned base
    // name in a folder of this row's own, removed with everything in it once the row is done.
    QString error;
    std::unique_ptr<QTemporaryDir> folder = ImportedDocument::NewFolder(QStringLiteral("DocuShareVersion"), &error);
    if (!folder) return FailUpload(QStringLiteral("No folder for the downloaded DocuShare file: ") + error);
    const QString local = OutsideFileNames::FreeLocalPath(folder->path(), target.name);
    if (!item->setName(local)) return FailRefusedProperty(*item, QStringLiteral("Name"));
    if (!isDocumentObjectType(objectType)) item->DSLoadProps();

    int32_t result = item->DSDownload(0);
    if (result != DocuShare::kOk) return FailUpload(CallFailed(QStringLiteral("DSDownload"), result, *item));

    QString source;
    QString reason;
    if (!Connector_Code::UploadDocumentPath(documentValue, UploadState().UploadInputFile, &source, &reason))
        return FailUpload(reason);
    // The pages that join the version are the document's as they are seen.
    Image_Code::OutgoingFile leaving(source);
    if (!leaving.make(&reason))
        return FailUpload(QStringLiteral("The upload file ") + source +
                          QStringLiteral(" cannot leave with its black-outs burnt in: ") + reason);
    if (!combine(target.kind, leaving.path(), local)) return false;

    if (!item->setCOMMENT(QStringLiteral("New version created using Velmora")))
        return FailRefusedProperty(*item, QStringLiteral("COMMENT"));
    if (!ApplyProperties(*item, rows, PropertyMode::NewVersion)) return false;

    logUpload(QStringLiteral("Attempting actual upload to an existing file"));
    result = item->DSUpload();
    if (result != DocuShare::kOk) return FailUpload(CallFailed(QStringLiteral("DSUpload"), result, *item));
    logUpload(QLatin1String(modeWords[mode]) + QStringLiteral(" File upload worked okay"));
    // The upload stored the version with every property set on the item, all or nothing. From
    // here the row is uploaded: failing it would leave the version in place for a rerun of the
    // row to add the pages a second time.
    result = item->DSSaveProps();
    if (result != DocuShare::kOk) {
        Debug_Code::LogError(kUploadModule, kUploadProcedure,
                             CallFailed(QStringLiteral("DSSaveProps"), result, *item) +
                                 QStringLiteral(" (after the new version was stored with its properties)"));
        return true;
    }
    logUpload(QStringLiteral("Properties upload worked okay"));
    return true;
}

[[nodiscard]] bool upload()
{
    // A row starts with no saved record from the row before it.
    Upload_Class* type = Connector_Code::BeginRow();
    if (!type) return false;

    logUpload(QStringLiteral("Create DocuShare Server Object"));
    const Connection connection =
        CheckConnection(type->DocuShareServerURL(), type->DocuShareUserid(), type->DocuSharePassword());
    if (connection == Connection::NotInstalled)
        return FailUpload(QStringLiteral("Docushare Windows Client Software is not installed!"));
    if (connection == Connection::Refused)
        return FailUpload(QStringLiteral("Unable to connect to the DocuShare Server: ") + ConnectionRefusal());
    logUpload(QStringLiteral("Reselecting the server"));
    if (connection == Connection::LogonFailed) {
        const QString text = QStringLiteral("Unable to connect to the DocuShare Server!");
        MsgBox(text);
        logUpload(text);
        return failWithoutBox(text);
    }
    logUpload(QStringLiteral("Ccnnected okay to the DocuShare Server!"));
    DocuShare::Server* server = DocuShareServer();
    if (!server) return FailUpload(QStringLiteral("Unable to connect to the DocuShare Server!"));

    const QList<UploadMappingRow> rows = Connector_Code::UploadMappingRows(QStringLiteral("DocuShare"));
    if (rows.size() < 12) return FailUpload(kNotMapped);
    if (rows[1].InputFieldNumber < 1) {
        logUpload(kNotMapped);
        return FailUpload(kNotMapped);
    }
    logUpload(QStringLiteral("Figuring out which input field is mapped to the Docushare Folder/File Field"));
    const QString targetText = Connector_Code::MappingValue(rows[1]);
    if (targetText.trimmed().isEmpty()) {
        logUpload(kNotMapped);
        return FailUpload(kNotMapped);
    }
    const Target target = ParseTarget(targetText);
    const QString objectType = type->DocuShareObjectType();
    switch (target.kind) {
    case TargetKind::Prepend:
    case TargetKind::Append:
    case TargetKind::Replace:
        return uploadNewVersion(rows, target, objectType);
    case TargetKind::NewInCollection:
    case TargetKind::CollectionPath:
        return uploadNewDocument(*server, rows, target, objectType);
    case TargetKind::Invalid:
        break;
    }
    logUpload(QStringLiteral("Debug: Folder File argument syntax is invalid"));
    return failWithoutBox(QStringLiteral("Upload failed due to invalid DocuShare Folder/File argument syntax"));
}

} // namespace

bool Upload_DocuShare()
{
    return TrapOr(kUploadModule, kUploadProcedure, false, [] { return upload(); });
}

} // namespace Docushare_Code
