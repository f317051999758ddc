/*
 * Runs one ODMA session from start to end: it sets the DMS, registers, lets the operator select
 * and open a document, copies its file, then closes and unregisters. ODMA return codes are
 * reported on the spot and end in a plain return, while file trouble is raised to the Trap in
 * Open_ODMA_File. Either way ImportedDMSDocument stays empty, and Open_ODMA_File takes that as the
 * sign to clear both globals. RegisteredSystems stands apart and asks for its list without
 * registering.
 */
#include "connectors/odma/ODMA_Code.h"

#include "connectors/common/ImportedDocument.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/dms/odma/Odma.h"
#include "platform/system/FileOps.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>

#include <cstring>
#include <memory>

namespace ODMA_Code {

namespace {
const QString kModule = QStringLiteral("ODMA_Code");
const QString kProcedure = QStringLiteral("Open_ODMA_File");

void logStep(const QString& text)
{
    Debug_Code::LogMessage(text, 8);
}

void logReturnCode(int32_t code)
{
    Debug_Code::LogError(kModule, kProcedure, QStringLiteral("ODMA Return Code = ") + QString::number(code));
}

// A picker or open that did not hand a document over: logged always; told to the operator
// unless the operator cancelled, so that a refusal never passes for "nothing chosen".
void pickOrOpenFailed(const QString& call, int32_t code)
{
    logReturnCode(code);
    if (code == Odma::ODM_E_CANCEL) return;
    MsgBox(QStringLiteral("ODMA ") + call + QStringLiteral(" Failed!Reason = ") + QString::number(code),
           MsgBoxStyle::Critical);
}

// The name of the import copy: the opened file's cleaned last part, without leading points.
QString importName(const QString& path)
{
    QString name = OutsideFileNames::CleanBaseName(path);
    while (name.startsWith(u'.')) name.remove(0, 1);
    // The loop can use up the whole name, as with "...", and an empty name would point at no file
    // inside the import folder.
    return name.isEmpty() ? QStringLiteral("file") : name;
}

// Success shows only in ImportedDMSDocument, which is set last. The two scope guards run in
// reverse order of declaration, so the document is closed while the handle is still registered.
void openFile(QWidget* owner)
{
    StartupGlobals& g = Startup();
    const QString appId = QString::fromLatin1(kOdmaApplicationId);
    JobSettings_Class* job = RequireSettings().CurrentJob();
    const QString destination = job ? job->ODMADestination() : QString();

    logStep(QStringLiteral("Calling ODMA Set DMS"));
    // Any code but zero is a failure. Nothing is registered yet, so a plain return leaves nothing
    // to undo.
    if (const int32_t code = Odma::ODMSetDMS(appId, destination)) {
        logReturnCode(code);
        MsgBox(QStringLiteral("ODMA Set DMS Failed!"), MsgBoxStyle::Critical);
        return;
    }
    logStep(QStringLiteral("Calling ODMA Register App"));
    int32_t handle = 0;
    int16_t version = 200;
    int32_t code = Odma::ODMRegisterApp(&handle, version, appId, owner);
    // A refusal of version 200 is not reported, since 100 is tried next with the same application
    // id. Only the second answer reaches the log and the operator.
    if (code) {
        version = 100;
        code = Odma::ODMRegisterApp(&handle, version, appId, owner);
    }
    if (code) {
        logReturnCode(code);
        MsgBox(QStringLiteral("ODMA Register App Failed!"), MsgBoxStyle::Critical);
        return;
    }
    logStep(QStringLiteral("ODMA Register App Version = ") + QString::number(version));
    // Registered: every way out from here unregisters.
    const auto unregister = qScopeGuard([&] {
        logStep(QStringLiteral("Calling ODMA UnRegister App"));
        Odma::ODMUnRegisterApp(handle);
    });

    logStep(QStringLiteral("Calling ODMA Select Doc"));
    QByteArray idBuffer(Odma::kIdSize, '\0');
    int32_t flags = 2;
    if ((code = Odma::ODMSelectDoc(handle, &idBuffer, &flags))) {
        pickOrOpenFailed(QStringLiteral("Select Doc"), code);
        return;
    }
    // The close guard below holds docId by reference, so docId has to be declared before it to
    // outlive it.
    const QString docId = Odma::BufferText(idBuffer);
    logStep(QStringLiteral("Calling ODMA Open Doc"));
    QByteArray locationBuffer(Odma::kIdSize, '\0');
    if ((code = Odma::ODMOpenDoc(handle, 1, docId, &locationBuffer))) {
        pickOrOpenFailed(QStringLiteral("Open Doc"), code);
        return;
    }
    // Opened: the document is closed again on every way out.
    const auto close = qScopeGuard([&] {
        logStep(QStringLiteral("Calling ODMA Close Doc"));
        Odma::ODMCloseDoc(handle, docId);
    });
    // Remembered before the copy exists. If a later step raises, Open_ODMA_File clears it again.
    g.LastODMADocID = docId;
    logStep(QStringLiteral("Remembering last imported file ODMA DOC ID = ") + docId);

    const QString opened = Odma::BufferText(locationBuffer);
    QString error;
    std::unique_ptr<QTemporaryDir> folder = ImportedDocument::NewFolder(QStringLiteral("OdmaImport"), &error);
    if (!folder) Err::raise(Err::FileNotFound, kModule, error);
    const QString copy = QDir(folder->path()).filePath(importName(opened));
    // isFile is false for a folder as well as for a path that does not exist, so both are refused
    // before the copy starts.
    if (!QFileInfo(opened).isFile())
        Err::raise(Err::FileNotFound, kModule, QStringLiteral("The ODMA document's file is not there: ") + opened);
    // The result is zero on success and otherwise an error number that strerror can put into
    // words. The copy has to be made here, while the document is still open.
    if (const int err = FileOps::copyOver(opened, copy))
        Err::raise(Err::PathFileAccessError, kModule,
                   QStringLiteral("The ODMA document's file ") + opened +
                       QStringLiteral(" could not be copied into the cache: ") +
                       QString::fromLocal8Bit(std::strerror(err)));
    // Until this point the unique_ptr owns the folder, so a raise above destroys the
    // QTemporaryDir. From here on ImportedDocument owns it, and the next Open_ODMA_File lets go of
    // it through Release.
    ImportedDocument::Keep(std::move(folder));
    // Set only once the copy is complete and its folder is kept, because a path here counts as a
    // finished import.
    g.ImportedDMSDocument = copy;
}
} // namespace

void Open_ODMA_File(QWidget* owner)
{
    ScreenPointer::Scope busy;
    StartupGlobals& g = Startup();
    // The previous import is dropped before the picker opens, so cancelling does not bring the
    // earlier document back.
    g.ImportedDMSDocument.clear();
    g.LastODMADocID.clear();
    ImportedDocument::Release();
    // Nothing imported, nothing remembered: a later profiled document must never be saved
    // back over a document whose import failed.
    if (!Trap(kModule, kProcedure, [owner] { openFile(owner); }) || g.ImportedDMSDocument.isEmpty()) {
        // Reached after a raise and also after a cancel or a refused call, where openFile returns
        // normally but leaves no path.
        g.ImportedDMSDocument.clear();
        g.LastODMADocID.clear();
    }
    // Done after a failed import too. Without an owner no window is activated.
    if (QWidget* main = owner ? owner->window() : nullptr) main->activateWindow();
}

QStringList RegisteredSystems(QString* error)
{
    QByteArray list;
    if (const int32_t code = Odma::ODMGetDMSList(&list, Odma::kDmsListSize)) {
        // *error is written only on failure, so a caller that clears it first can tell a failure
        // from an empty list.
        if (error) *error = QStringLiteral("ODMA Return Code = ") + QString::number(code);
        return {};
    }
    QStringList systems;
    if (list.startsWith('\0')) return systems;
    // Entries are parted by zero bytes and an empty entry ends the list: "A\0B\0\0" gives A and B,
    // and whatever follows in the buffer is not read.
    for (const QByteArray& entry : list.split('\0')) {
        if (entry.isEmpty()) break;
        systems << QString::fromUtf8(entry);
    }
    return systems;
}

} // namespace ODMA_Code
