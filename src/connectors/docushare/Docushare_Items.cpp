// Items by handle, the object type an item is given, and the documents of a collection that
// the document picker lists.

#include "connectors/docushare/Docushare_Code.h"

#include "foundation/Common_Functions_Text.h"
#include "foundation/MsgBox.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"

namespace Docushare_Code {

namespace {

// The server's type numbers that type resolution tries, 0 to 100.
constexpr int32_t kLastTypeNumber = 100;

[[nodiscard]] bool isDocumentType(const QString& objectType)
{
    return objectType.toUpper() == QLatin1String("DOCUMENT");
}

} // namespace

// Tries the numbers in turn on the item itself and reads the type's name back, so on success the
// item is left holding the number that matched, and *refused is not written. After false, a
// non-empty *refused means a number was refused and the caller has to report it; an empty one
// means the type was not found and its box has been shown here.
bool ResolveObjectType(DocuShare::Item& item, const QString& objectType, const QString& settingsKind,
                       QString* refused)
{
    QString refusal;
    for (int32_t n = 0; n <= kLastTypeNumber; ++n) {
        if (!item.setTypeNum(n)) {
            // Only the first refusal is kept and the search goes on: if 3 and 7 are refused and 12
            // matches, the call still succeeds and the refusal is dropped.
            if (refusal.isEmpty())
                refusal = QStringLiteral("The DocuShare object type ") + objectType +
                          QStringLiteral(" could not be looked up (setTypeNum ") + QString::number(n) +
                          QStringLiteral("): ") + item.lastError();
            continue;
        }
        if (item.Type().compare(objectType, Qt::CaseInsensitive) == 0) return true;
    }
    if (refused) *refused = refusal;
    if (!refusal.isEmpty()) {
        if (!refused) MsgBox(refusal, MsgBoxStyle::Critical);
        return false;
    }
    MsgBox(QStringLiteral("Unable to find the ") + objectType + QStringLiteral(" object type!") +
               QStringLiteral("\r\n") + QStringLiteral("Please check the Docushare ") + settingsKind +
               QStringLiteral(" settings"),
           MsgBoxStyle::Critical);
    return false;
}

// The outputs tell the causes of a null result apart: a refused type fills *refused (or shows a
// box when the caller passes none), a type not found sets *typeMissing after its box, and no
// server or no created object sets neither. For that last case uploadNewVersion turns to the
// server's lastError.
std::unique_ptr<DocuShare::Item> ItemByHandle(const QString& objectType, const QString& handle,
                                              const QString& settingsKind, bool* typeMissing, QString* refused)
{
    if (typeMissing) *typeMissing = false;
    if (refused) refused->clear();
    DocuShare::Server* server = DocuShareServer();
    if (!server) return nullptr;
    // With handle 123 a Document is asked for as "File-123", whereas the type "Collection" gives
    // "Collection-123" and has to go through the type search.
    if (isDocumentType(objectType)) {
        std::unique_ptr<DocuShare::Item> item = server->CreateObject(QStringLiteral("File-") + handle);
        // A document the client would not take as a Document is not opened as something else.
        if (item && !item->setTypeNum(DocuShare::kTypeDocument)) {
            const QString refusal = QStringLiteral("The DocuShare document ") + handle +
                                    QStringLiteral(" could not be opened as a Document: ") + item->lastError();
            if (refused)
                *refused = refusal;
            else
                MsgBox(refusal, MsgBoxStyle::Critical);
            return nullptr;
        }
        return item;
    }
    std::unique_ptr<DocuShare::Item> item = server->CreateObject(objectType + u'-' + handle);
    QString refusal;
    // The local text is passed even when the caller gave no pointer, so ResolveObjectType shows no
    // box for a refusal and an empty text here can be read as type not found.
    if (item && !ResolveObjectType(*item, objectType, settingsKind, &refusal)) {
        if (refusal.isEmpty() && typeMissing) *typeMissing = true;
        if (!refusal.isEmpty()) {
            if (refused)
                *refused = refusal;
            else
                MsgBox(refusal, MsgBoxStyle::Critical);
        }
        return nullptr;
    }
    return item;
}

QString CallFailed(const QString& call, int32_t result, const DocuShare::Item& item)
{
    const QString reason = item.lastError().trimmed();
    return call + QStringLiteral(" failed with result: ") + QString::number(result) +
           (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

QString UnlistedChildren(DocuShare::Item& collection)
{
    return QStringLiteral("The DocuShare server did not list the collection ") + collection.Title() +
           (collection.lastError().isEmpty() ? QString() : QStringLiteral(": ") + collection.lastError());
}

QString UnreadChildren(const QString& collectionTitle, int unreadable)
{
    return QStringLiteral("The DocuShare server did not give ") + QString::number(unreadable) +
           QStringLiteral(" of the children of the collection ") + collectionTitle + QStringLiteral(" (NextItem)");
}

// A failed load is told by *status alone, with the list and *refused both empty. Children that
// could not be read fill *refused while the documents that were read are still returned, so a
// non-empty list may be incomplete.
QList<ListedDocument> CollectionDocuments(DocuShare::Item& collection, int32_t action, int32_t* status,
                                          QString* refused)
{
    QList<ListedDocument> documents;
    if (refused) refused->clear();
    const int32_t loaded = collection.DSLoadChildren();
    if (status) *status = loaded;
    if (loaded != DocuShare::kOk) return documents;
    std::unique_ptr<DocuShare::Enumerator> children = collection.EnumObjects(DocuShare::kEnumChildren);
    if (!children) {
        if (refused) *refused = UnlistedChildren(collection);
        return documents;
    }

    // For a nonzero action PDF stands unless a loaded job profiles to exactly "TIF"; with no job
    // loaded it stays PDF.
    QString wanted = QStringLiteral("/PDF");
    if (action != 0) {
        JobSettings_Class* job = CurrentJobIfLoaded();
        if (job && job->ProfileFileType() == QLatin1String("TIF")) wanted = QStringLiteral("/TIF");
    }
    int unreadable = 0;
    children->Reset();
    while (children->NextPos() != 0) {
        std::unique_ptr<DocuShare::Item> child = children->NextItem();
        if (!child) {
            ++unreadable;
            continue;
        }
        // Upper case makes the substring tests independent of the server's spelling: "image/tiff"
        // becomes "IMAGE/TIFF", which contains "/TIF".
        const QString mime = child->MimeType().toUpper();
        const ListedDocument entry{child->Title(), child->HandleNum()};
        // A download offers both kinds; a new version only the kind the job profiles.
        if (action == 0 && mime.contains(QLatin1String("/TIF"))) documents << entry;
        if (mime.contains(wanted)) documents << entry;
    }
    if (unreadable > 0 && refused) *refused = UnreadChildren(collection.Title(), unreadable);
    return documents;
}

} // namespace Docushare_Code
