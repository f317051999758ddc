// The ODMA destination of a profiled document: the document goes into the job's
// document-management system through ODMA, as a new document or, after an ODMA import into
// the system that gave it, back over the imported document.

#include "output/Profile_Code_DmsDestinations.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/Profile_Code_Destinations.h"
#include "output/Profile_Code_Naming.h"
#include "output/Profile_Code_Placing.h"
#include "output/ProfileGlobals.h"
#include "platform/dms/odma/Odma.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"

#include <QScopeGuard>

namespace Profile_Code {

namespace {
const QString kOdmaModule = QStringLiteral("Profile_Code");
const QString kOdmaProcedure = QStringLiteral("Other_Dest_ODMA");
const QString kOdmaApplication = QStringLiteral("Velmora");

// Steps worded "Calling ..." are logged before the call they name, so the last such line shows
// which call was under way when a conversation broke off.
void odmaStep(const QString& text)
{
    Debug_Code::LogMessage(text, 8);
}

// Only logs. The steps up to New Doc add their own message box; the later ones show none here and
// hand the failure on through the outcome.
void odmaReturnCode(int32_t code)
{
    Debug_Code::LogError(kOdmaModule, kOdmaProcedure, QStringLiteral("ODMA Return Code = ") + QString::number(code));
}

// For a failure that comes without an ODMA return code, so the text itself is both logged and
// shown.
void odmaFailure(const QString& text)
{
    Debug_Code::LogError(kOdmaModule, kOdmaProcedure, text);
    MsgBox(text, MsgBoxStyle::Critical);
}

// The ODMA conversation of one document; its outcome. The document is closed and the
// application unregistered on every way out once they were opened and registered.
int32_t saveThroughOdma(JobSettings_Class& job, const QString& target)
{
    StartupGlobals& g = Startup();
    const QString destination = job.ODMADestination().trimmed();
    // Upper case serves the comparisons below only; Set DMS receives the setting in its own
    // spelling, trimmed.
    const QString upper = destination.toUpper();
    // The format is the job's file type written as an extension: " TIF " gives ".tif".
    const QString format = u'.' + job.ProfileFileType().trimmed().toLower();

    odmaStep(QStringLiteral("Calling ODMA Set DMS"));
    // A return code other than 0 is a failure, here and in the calls below. Nothing is registered
    // yet, so a plain return is enough.
    if (const int32_t code = Odma::ODMSetDMS(kOdmaApplication, destination)) {
        odmaReturnCode(code);
        MsgBox(QStringLiteral("ODMA Set DMS Failed!"), MsgBoxStyle::Critical);
        return kDmsNotSaved;
    }
    odmaStep(QStringLiteral("Calling ODMA Register App"));
    int32_t handle = 0;
    // Leaves before the guard below exists, so a handle that was not given is not unregistered.
    if (const int32_t code = Odma::ODMRegisterApp(&handle, 100, kOdmaApplication, nullptr)) {
        odmaReturnCode(code);
        MsgBox(QStringLiteral("ODMA Register App Failed!"), MsgBoxStyle::Critical);
        return kDmsNotSaved;
    }
    odmaStep(QStringLiteral("ODMA Register App Version = 100"));
    // Runs on each return below and when an exception passes through. Documents are not closed by
    // it: the returns after Save As call closeDocument themselves, which puts the closing before
    // the unregistering.
    const auto unregister = qScopeGuard([&] {
        odmaStep(QStringLiteral("Calling ODMA UnRegister App"));
        Odma::ODMUnRegisterApp(handle);
    });

    QString docId;
    // An import is written back only for MHODMA with a remembered ID; any other case starts a new
    // document.
    if (upper == QLatin1String("MHODMA") && !g.LastODMADocID.isEmpty()) {
        docId = g.LastODMADocID;
        odmaStep(QStringLiteral("Reusing last imported file ODMA DOC ID = ") + docId);
    } else {
        odmaStep(QStringLiteral("Calling ODMA New Doc"));
        QByteArray id(Odma::kIdSize, '\0');
        if (const int32_t code = Odma::ODMNewDoc(handle, &id, 16, format)) {
            odmaReturnCode(code);
            MsgBox(QStringLiteral("ODMA New Doc Failed!Reason = ") + QString::number(code), MsgBoxStyle::Critical);
            return kDmsNotSaved;
        }
        docId = Odma::BufferText(id);
    }
    // These three systems are not given the target as document name. For the others a refusal is
    // logged and the conversation goes on, as the document can be saved without it.
    if (upper != QLatin1String("MHODMA") && upper != QLatin1String("OBJECTIV") && upper != QLatin1String("PCDOCS")) {
        odmaStep(QStringLiteral("Calling ODMA Set Doc Info"));
        if (const int32_t code = Odma::ODMSetDocInfo(handle, docId, Odma::kDocName, target)) odmaReturnCode(code);
    }

    // From here a failure leaves the document closed and the outcome "not filed".
    QString openId;
    // Takes the ID as an argument because the document's ID can change on the way: docId until
    // Save As, then newId, and after saving the ID that Save Doc answered.
    const auto closeDocument = [&](const QString& id) {
        odmaStep(QStringLiteral("Calling ODMA Close Doc"));
        Odma::ODMCloseDoc(handle, id);
    };
    odmaStep(QStringLiteral("Calling ODMA Save As"));
    QByteArray newIdBuffer(Odma::kIdSize, '\0');
    if (const int32_t code = Odma::ODMSaveAs(handle, docId, &newIdBuffer, format,
                                             [](const QString&) { return QString(); })) {
        odmaReturnCode(code);
        closeDocument(docId);
        return kDmsNotFiled;
    }
    QString newId = Odma::BufferText(newIdBuffer);
    odmaStep(QStringLiteral("ODMA NEW DOC ID = ") + newId);
    // An answer without "ODMA" in capitals is not taken as an ID, and the steps below go on with
    // docId. That may be a new document's ID as well as an imported one's, whatever the log line
    // says.
    if (!newId.contains(QLatin1String("ODMA"))) {
        odmaStep(QStringLiteral("Reusing imported file ODMA DOC ID ") + docId + QStringLiteral(" as ODMA NEW DOC ID"));
        newId = docId;
    }
    odmaStep(QStringLiteral("Calling ODMA Open Doc"));
    QByteArray location(Odma::kIdSize, '\0');
    if (const int32_t code = Odma::ODMOpenDoc(handle, 1, newId, &location)) {
        odmaReturnCode(code);
        closeDocument(newId);
        return kDmsNotFiled;
    }
    // What is saved must be the document: a copy that failed saves nothing.
    const QString file = Odma::BufferText(location);
    // The copy has to stand between Open Doc, which tells where the document's file lies, and Save
    // Doc, which takes over what is in it.
    if (!Common_Functions::CopyFileOver(target, file)) {
        odmaFailure(QStringLiteral("The document could not be written to its ODMA file ") + file);
        closeDocument(newId);
        return kDmsNotFiled;
    }
    odmaStep(QStringLiteral("Calling ODMA Save Doc"));
    QByteArray savedBuffer(Odma::kIdSize, '\0');
    if (const int32_t code = Odma::ODMSaveDoc(handle, newId, &savedBuffer)) {
        odmaReturnCode(code);
        closeDocument(newId);
        return kDmsNotFiled;
    }
    const QString savedId = Odma::BufferText(savedBuffer);
    // The record number is the last part of the saved ID: "Docs\A123" gives "a123" and the text
    // "(Objective Record Number = a123)". Without a backslash both shared fields stay as they
    // were.
    if (upper == QLatin1String("OBJECTIV") && savedId.contains(u'\\')) {
        const QString number = savedId.section(u'\\', -1).trimmed().toLower();
        Profiling().SavedRecordNumber = number;
        Profiling().SavedRecordNumberText = QStringLiteral("(Objective Record Number = ") + number + u')';
    }
    closeDocument(savedId.isEmpty() ? newId : savedId);
    // Forgotten only after a successful save, so that the next document does not overwrite the
    // same import. The failure returns above keep the ID, and another attempt can still reach the
    // imported document.
    g.LastODMADocID.clear();
    return kDmsSaved;
}
} // namespace

// Places a copy of the document at targetPath first and runs the ODMA conversation from that copy.
// The clean-up then receives the outcome together with both paths.
int32_t Other_Dest_ODMA(JobSettings_Class& job, NamingContext& naming, const QString& workingFolder,
                        const QString& fileName, const QString& ocrTextPath, QString& targetPath)
{
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    QString reason;
    if (!PlaceNewFile(naming, source, targetPath, PlaceMode::Copy, &reason)) {
        // Without a reason there is nothing to report, and the document just counts as not saved.
        // The clean-up below is not reached on this way out.
        if (!reason.isEmpty()) ReportUnwrittenFile(kOdmaProcedure, targetPath, reason);
        return kDmsNotSaved;
    }
    odmaStep(QStringLiteral("Constructing ODMA file name"));
    int32_t outcome = kDmsNotSaved;
    // When Trap reports that the conversation was cut short, the outcome is set to "not saved",
    // whatever step had been reached.
    if (!Trap(kOdmaModule, kOdmaProcedure, [&] { outcome = saveThroughOdma(job, targetPath); }))
        outcome = kDmsNotSaved;
    CleanUpDmsOutcome(job, naming, outcome, source, targetPath, ocrTextPath, kOdmaProcedure);
    return outcome;
}

} // namespace Profile_Code
