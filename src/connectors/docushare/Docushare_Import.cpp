// The import window's DocuShare source: the operator picks a stored document, which is
// fetched into a private folder under the cache and handed to the import window.

#include "connectors/docushare/Docushare_Code.h"

#include "connectors/common/ImportedDocument.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"

#include <QWidget>

namespace Docushare_Code {

namespace {

const QString kImportModule = QStringLiteral("DocuShare_Code");
const QString kImportProcedure = QStringLiteral("OpenDocuShare_File");

// The local name of a fetched document: its title, and the extension its kind asks for.
QString localName(const QString& title, const QString& mimeType)
{
    const QString mime = mimeType.toUpper();
    if (mime.contains(QLatin1String("/TIF"))) return title + QStringLiteral(".tif");
    if (mime.contains(QLatin1String("/PDF"))) return title + QStringLiteral(".pdf");
    return title;
}

void openFile(QWidget* owner)
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return;
    // The import logs on as the job's own DocuShare user.
    const Connection connection =
        CheckConnection(job->DocuShareServerURL(), job->DocuShareUser(), job->DocuSharePassword());
    if (connection == Connection::NotInstalled) {
        MsgBox(QStringLiteral("Docushare Windows Client Software is not installed"), MsgBoxStyle::Critical);
        return;
    }
    if (connection == Connection::Refused) {
        MsgBox(QStringLiteral("Unable to connect to the server: ") + ConnectionRefusal());
        return;
    }
    if (connection == Connection::LogonFailed) {
        MsgBox(QStringLiteral("Unable to connect to the server"));
        return;
    }

    job->setLastDocuShareBrowseAction(0);
    Windows* windows = InstalledWindows();
    const QString picked = windows ? windows->pickDocument(owner) : QString();
    if (picked.isEmpty()) return;
    const qsizetype at = picked.lastIndexOf(QStringLiteral(" - "));
    const QString handle = at >= 0 ? picked.mid(at + 3).trimmed() : QString();
    const QString title = at >= 0 ? picked.left(at) : picked;
    if (handle.isEmpty()) return;

    bool typeMissing = false;
    std::unique_ptr<DocuShare::Item> item =
        ItemByHandle(job->DocuShareObjectType(), handle, QStringLiteral("UPLOAD"), &typeMissing);
    if (!item) {
        DocuShare::Server* server = DocuShareServer();
        if (!typeMissing && server && !server->lastError().isEmpty())
            Debug_Code::LogError(kImportModule, kImportProcedure, server->lastError());
        return;
    }
    item->DSLoadProps();

    // The title comes from the server: the copy gets its cleaned base name, in a folder of
    // its own that is removed once the import window took the file.
    QString error;
    std::unique_ptr<QTemporaryDir> folder = ImportedDocument::NewFolder(QStringLiteral("DocuShareImport"), &error);
    if (!folder) {
        Debug_Code::LogError(kImportModule, kImportProcedure, error);
        return;
    }
    const QString local = OutsideFileNames::FreeLocalPath(folder->path(), localName(title, item->MimeType()));
    // Without the local name the client would download somewhere else: nothing is imported.
    if (!item->setName(local)) {
        const QString failure = QStringLiteral("The DocuShare client refused the local name ") + local +
                                QStringLiteral(": ") + item->lastError();
        Debug_Code::LogError(kImportModule, kImportProcedure, failure);
        MsgBox(QStringLiteral("Download failed"), MsgBoxStyle::Critical);
        return;
    }
    Debug_Code::LogMessage(QStringLiteral("Downloading DocuShare file to ") + local, Debug_Code::Info);
    const int32_t result = item->DSDownload(0);
    if (result != DocuShare::kOk) {
        const QString failure = CallFailed(QStringLiteral("DSDownload"), result, *item);
        Debug_Code::LogError(kImportModule, kImportProcedure, failure);
        MsgBox(QStringLiteral("Download failed"), MsgBoxStyle::Critical);
        return;
    }
    if (!ImportedDocument::IsFileDirectlyIn(folder->path(), local)) {
        MsgBox(QStringLiteral("Download failed"), MsgBoxStyle::Critical);
        return;
    }
    ImportedDocument::Keep(std::move(folder));
    Startup().ImportedDMSDocument = local;
}

} // namespace

void OpenDocuShare_File(QWidget* owner)
{
    Startup().ImportedDMSDocument.clear();
    ImportedDocument::Release();
    if (!Trap(kImportModule, kImportProcedure, [&] { openFile(owner); })) Startup().ImportedDMSDocument.clear();
    if (QWidget* window = owner ? owner->window() : nullptr) window->activateWindow();
}

} // namespace Docushare_Code
