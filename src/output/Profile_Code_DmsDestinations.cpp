#include "output/Profile_Code_DmsDestinations.h"

#include "capture/Image_Code_SecureTiff.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/Profile_Code_Destinations.h"
#include "output/Profile_Code_Naming.h"
#include "output/Profile_Code_Placing.h"
#include "platform/dms/hummingbird/DocsOpen.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/system/FileSystem.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace Profile_Code {

namespace {
const QString kDmsDestinationsModule = QStringLiteral("Profile_Code");

void logDmsError(const QString& procedure, const QString& text)
{
    Debug_Code::LogError(kDmsDestinationsModule, procedure, text);
}

// The DOCS application name is what the DM and DOCS Open clients file under: a blank one
// stops the destination before anything is written.
[[nodiscard]] bool docsApplicationNameSet(const QString& applicationName, const QString& procedure)
{
    if (!applicationName.trimmed().isEmpty()) return true;
    const QString text = QStringLiteral(
        "The DOCS Application Name must not be blank!. Please configure this DOCS setting properly");
    logDmsError(procedure, text);
    MsgBox(text, MsgBoxStyle::Critical);
    return false;
}

[[nodiscard]] bool isPdfJob(JobSettings_Class& job)
{
    return job.ProfileFileType().trimmed().compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0;
}

// The DOCS application name of the workstation.
QString docsApplicationName()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->ProfileAppName().trimmed() : QString();
}

// The document's copy in the output folder, under a free name (targetPath comes back as
// written). False (the operator told why) when it could not be made.
[[nodiscard]] bool copyToTarget(NamingContext& naming, const QString& source, QString& targetPath,
                                const QString& procedure)
{
    QString reason;
    if (PlaceNewFile(naming, source, targetPath, PlaceMode::Copy, &reason)) return true;
    if (!reason.isEmpty()) ReportUnwrittenFile(procedure, targetPath, reason);
    return false;
}

// A DM profile value of the job: "%AUTHOR_ID%" (any case) is the user logged on to the
// library, "%IMPORT_DIRNAME%" the sub-folder the document was imported from; any other value
// as it is.
QString dmPersonValue(const QString& value, const QString& userId)
{
    const QString upper = value.trimmed().toUpper();
    if (upper == QLatin1String("%AUTHOR_ID%")) return userId;
    if (upper == QLatin1String("%IMPORT_DIRNAME%")) return Startup().InputSubFolder;
    return value;
}

// The job's DOCNAME with its tokens (matched exactly as written) replaced.
QString dmDocumentName(const QString& pattern, const QString& userId, const QString& fileName)
{
    const QDateTime now = QDateTime::currentDateTime();
    QString name = pattern;
    name.replace(QStringLiteral("%AUTHOR_ID%"), userId);
    name.replace(QStringLiteral("%DATE%"), now.toString(QStringLiteral("yyyy/MM/dd")));
    name.replace(QStringLiteral("%TIME%"), now.toString(QStringLiteral("HH:mm:ss")));
    name.replace(QStringLiteral("%FILENAME%"), fileName);
    name.replace(QStringLiteral("%BARCODE%"), Barcodes().FoundBarcodeValue);
    return name;
}

// The document could not be filed: logged, and the operator told why.
void reportNotFiled(const QString& procedure, const QString& why)
{
    const QString text = QStringLiteral("The document could not be filed in the DM library: ") + why;
    logDmsError(procedure, text);
    MsgBox(text, MsgBoxStyle::Critical);
}

// Fills the new profile's columns from the job. False (named in *failed) when the library
// refused one.
[[nodiscard]] bool fillDmProfile(JobSettings_Class& job, HummingbirdDm::Profile& profile,
                                 const QString& userId, const QString& fileName, QString* failed)
{
    QList<std::pair<QString, QString>> columns;
    if (!job.ProfileDOCNAME().isEmpty())
        columns.append({QStringLiteral("DOCNAME"), dmDocumentName(job.ProfileDOCNAME(), userId, fileName)});
    if (!job.ProfileAUTHOR_ID().isEmpty())
        columns.append({QStringLiteral("AUTHOR_ID"), dmPersonValue(job.ProfileAUTHOR_ID(), userId)});
    if (!job.ProfileTYPIST_ID().isEmpty())
        columns.append({QStringLiteral("TYPIST_ID"), dmPersonValue(job.ProfileTYPIST_ID(), userId)});
    if (!job.ProfileTYPE_ID().isEmpty()) columns.append({QStringLiteral("TYPE_ID"), job.ProfileTYPE_ID()});
    if (!job.ProfileSTORAGE().isEmpty()) columns.append({QStringLiteral("STORAGE"), job.ProfileSTORAGE()});
    for (const auto& [name, value] : columns)
        if (!profile.SetAttribute(name, value)) {
            *failed = name;
            return false;
        }
    return true;
}

// The local file of the saved document, as DOCS Open gave it in its path buffer: the text
// before the NUL, cut at its first character no path holds. Empty (the reason in *why) when
// the text filled the whole buffer, so that it may have been cut, or names no file: the
// client's copy is never looked for elsewhere, nor a file made where it is not.
QString docsDocumentPath(const QByteArray& buffer, QString* why)
{
    const qsizetype end = buffer.indexOf('\0');
    if (end < 0 || end >= DocsOpen::kBufferSize - 1) {
        *why = QStringLiteral("its path does not fit the %1 characters DOCS Open gives it: ")
                   .arg(DocsOpen::kBufferSize) +
               QString::fromLatin1(buffer.left(end < 0 ? buffer.size() : end));
        return QString();
    }
    const QString path = Common_Functions::TruncateAtInvalidChar(QString::fromLatin1(buffer.left(end)));
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        *why = QStringLiteral("DOCS Open gave no file of it: ") + path;
        return QString();
    }
    return path;
}

// The saved profile's document takes the file as its version. False (why in *failure)
// when it could not.
[[nodiscard]] bool writeDmDocument(HummingbirdDm::Profile& profile, const QString& file, QString* failure)
{
    const std::unique_ptr<HummingbirdDm::Version> version = profile.DocumentVersion();
    if (!version) {
        *failure = QStringLiteral("the new document has no version");
        return false;
    }
    bool written = false;
    // What the DM client said, after the step it refused.
    const auto dmSaid = [&] {
        return version->LastError().isEmpty() ? QString() : QStringLiteral(" (") + version->LastError() + u')';
    };
    if (!version->BeginWrite(0)) {
        *failure = QStringLiteral("the new version cannot be written") + dmSaid();
    } else if (!Common_Functions::CopyFileOver(file, version->FilePath())) {
        *failure = QStringLiteral("cannot write ") + version->FilePath();
    } else if (!version->RegisterFile()) {
        *failure = QStringLiteral("the library did not take the document's file") + dmSaid();
    } else {
        written = true;
    }
    // The version counts as written only once the library closed it.
    if (!version->Release(0) && written) {
        *failure = QStringLiteral("the library did not close the new version") + dmSaid();
        written = false;
    }
    return written;
}
} // namespace

void CleanUpDmsOutcome(JobSettings_Class& job, NamingContext& naming, int32_t outcome, const QString& source,
                       const QString& target, const QString& ocrTextPath, const QString& procedure)
{
    const auto dropOcrText = [&] {
        if (job.OCREachDocument() && !ocrTextPath.isEmpty()) RemoveDeliveredFile(procedure, ocrTextPath);
    };
    switch (outcome) {
    case kDmsNotSaved:
        RemoveDeliveredFile(procedure, target);
        break;
    case kDmsSaved:
        // Filed: its copy is reported as every unwritten file is when it is not made.
        if (!Trap(kDmsDestinationsModule, procedure, [&] {
                if (job.OutputCopyOfDocument())
                    SendCopyOfDocument(naming, target, job.OutputOriginalFolder(), QString(), procedure);
            }))
            ReportUnwrittenFile(procedure, job.OutputOriginalFolder(), Err::current().description);
        if (job.DeleteAfterSave()) {
            RemoveDeliveredFile(procedure, target);
            dropOcrText();
        }
        RemoveDeliveredFile(procedure, source);
        break;
    case kDmsNotFiled:
        RemoveDeliveredFile(procedure, target);
        dropOcrText();
        break;
    default:
        break;
    }
}

int32_t Other_Dest_TRIM(JobSettings_Class& job, NamingContext& naming, DestinationHost& host,
                        const QString& workingFolder, const QString& fileName, const QString& ocrTextPath,
                        QString& targetPath, bool trimContext)
{
    const QString proc = QStringLiteral("Other_Dest_TRIM");
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    if (!copyToTarget(naming, source, targetPath, proc)) return kDmsNotSaved;
    int32_t outcome = kDmsNotSaved;
    if (!Trap(kDmsDestinationsModule, proc,
              [&] { outcome = host.ShowTrimProfileDialog(trimContext, targetPath); }))
        outcome = kDmsNotSaved;
    // Whatever goes wrong from here on, the dialog's outcome stands.
    CleanUpDmsOutcome(job, naming, outcome, source, targetPath, ocrTextPath, proc);
    return outcome;
}

int32_t Other_Dest_DOCUSHARE(JobSettings_Class& job, NamingContext& naming, DestinationHost& host,
                             const QString& workingFolder, const QString& fileName, const QString& ocrTextPath,
                             QString& targetPath)
{
    const QString proc = QStringLiteral("Other_Dest_DOCUSHARE");
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    if (!copyToTarget(naming, source, targetPath, proc)) return kDmsNotSaved;
    int32_t outcome = kDmsNotSaved;
    if (!Trap(kDmsDestinationsModule, proc, [&] { outcome = host.ShowDocuShareProfileDialog(targetPath); }))
        outcome = kDmsNotSaved;
    CleanUpDmsOutcome(job, naming, outcome, source, targetPath, ocrTextPath, proc);
    return outcome;
}

int32_t Other_Dest_POWERDOCS40(JobSettings_Class& job, NamingContext& naming, const QString& workingFolder,
                               const QString& fileName, QString& targetPath)
{
    const QString proc = QStringLiteral("Other_Dest_POWERDOCS40");
    const QString applicationName = docsApplicationName();
    if (!docsApplicationNameSet(applicationName, proc)) return kDmsNotSaved;
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    const QString fileType = job.ProfileFileType().trimmed();
    const bool secure = job.UseSecureTIFFormat();

    // The client files "NEW DOCUMENT" of the document's type: staged in the cache output
    // folder (as a secure TIFF when the job asks), then beside the target.
    const QString staged = FileSystem::BuildPath(
        workingFolder, secure ? QStringLiteral("NEW DOCUMENT.TIF") : QStringLiteral("NEW DOCUMENT.") + fileType);
    const QString target =
        FileSystem::BuildPath(QFileInfo(targetPath).absolutePath(), QStringLiteral("NEW DOCUMENT.") + fileType);
    const auto dropStaged = [&] {
        TrapQuietlyAndGoOn([&] { Common_Functions::DeleteFileIfExists(staged); });
    };
    bool placed = false;
    // A step that raised (logged) placed nothing.
    const bool staging = Trap(kDmsDestinationsModule, proc, [&] {
        Common_Functions::DeleteFileIfExists(
            FileSystem::BuildPath(workingFolder, QStringLiteral("NEW DOCUMENT.") + fileType));
        if (secure ? !Image_Code::SaveSecureTiff(source, staged) : !Common_Functions::CopyFileOver(source, staged))
            return;
        QDir().mkpath(QFileInfo(target).absolutePath());
        placed = Common_Functions::CopyFileOver(staged, target);
    });
    if (!staging || !placed) {
        dropStaged();
        ReportUnwrittenFile(proc, target, QStringLiteral("the document could not be staged for the DM library"));
        return kDmsNotSaved;
    }
    targetPath = target;

    int32_t outcome = kDmsNotSaved;
    // A step that raised (logged) leaves the document not saved: the source stays.
    if (!Trap(kDmsDestinationsModule, proc, [&] {
        QString why;
        const std::unique_ptr<HummingbirdDm::Application> application = HummingbirdDm::CreateApplication(&why);
        const std::unique_ptr<HummingbirdDm::Library> library =
            application ? application->CurrentLibrary() : nullptr;
        if (!library) {
            reportNotFiled(proc, application ? QStringLiteral("the DM client has no current library") : why);
            return;
        }
        const QString applicationId = secure ? QStringLiteral("VELMORA")
                                      : isPdfJob(job) ? QStringLiteral("ACROBAT")
                                                      : applicationName;
        const std::unique_ptr<HummingbirdDm::Profile> profile = library->NewProfile(0, applicationId);
        if (!profile) {
            reportNotFiled(proc, QStringLiteral("the library made no new profile for ") + applicationId);
            return;
        }
        QString column;
        if (!fillDmProfile(job, *profile, application->UserId(), fileName, &column)) {
            reportNotFiled(proc, QStringLiteral("the library refused the value of ") + column);
            profile->Close();
            return;
        }
        // Filed only once the saved profile's document holds the file as its version. A
        // profile the library keeps without it (its removal refused too) is no filed
        // document: the source stays for another try.
        bool filed = false;
        const bool accepted = job.ProfileHIDEFORM() || profile->ShowForm(1);
        if (!accepted && !profile->LastError().isEmpty()) reportNotFiled(proc, profile->LastError());
        if (accepted) {
            if (!profile->Save(0)) {
                reportNotFiled(proc, QStringLiteral("the library did not store the profile"));
            } else {
                QString failure;
                filed = writeDmDocument(*profile, target, &failure);
                if (!filed) {
                    // A profile left in the library is named, with why it could not be taken out.
                    const QString number = QString::number(profile->DocumentNumber());
                    const bool removed = profile->Remove();
                    reportNotFiled(proc, failure + (removed ? QStringLiteral("; its profile was removed again")
                                                            : QStringLiteral("; its profile, DM document ") +
                                                                  number +
                                                                  QStringLiteral(", could not be removed from "
                                                                                 "the library: ") +
                                                                  profile->LastError()));
                }
            }
        }
        outcome = filed && profile->DocumentNumber() != 0 ? kDmsSaved : kDmsNotFiled;
        profile->Close();
    }))
        outcome = outcome == kDmsSaved ? kDmsSaved : kDmsNotSaved;
    dropStaged();
    CleanUpDmsOutcome(job, naming, outcome, source, target, QString(), proc);
    return outcome;
}

int32_t Other_Dest_DOCSOPEN39X(JobSettings_Class& job, NamingContext& naming, const QString& workingFolder,
                               const QString& fileName, QString& targetPath)
{
    const QString proc = QStringLiteral("Other_Dest_DOCSOPEN39X");
    const QString applicationName = docsApplicationName();
    if (!docsApplicationNameSet(applicationName, proc)) return kDmsNotSaved;
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    if (!copyToTarget(naming, source, targetPath, proc)) return kDmsNotSaved;

    const QString application = isPdfJob(job) ? QStringLiteral("ACROBAT") : applicationName;
    int32_t outcome = kDmsNotSaved;
    QString documentPath;
    QString pathRefused;
    QString refusal;
    // A step that raised is logged; outcome says how far the client went (not saved before).
    DropResult(Trap(kDmsDestinationsModule, proc, [&] {
        if (DocsOpen::IsRunning() != 1)
            DropResult(DocsOpen::SwitchToDesktop(), "SaveFile below says whether the client took the document");
        QByteArray pathBuffer(DocsOpen::kBufferSize, '\0');
        QByteArray libraryBuffer(DocsOpen::kBufferSize, '\0');
        outcome = DocsOpen::SaveFile(targetPath, application, &pathBuffer, &libraryBuffer);
        if (outcome == kDmsSaved) documentPath = docsDocumentPath(pathBuffer, &pathRefused);
        if (outcome == kDmsNotFiled) refusal = DocsOpen::LastError();
    }),
               "outcome says how far the client went; a step that raised is logged");
    if (outcome != kDmsSaved) {
        // Not saved: the client did not take the document at all, or refused it once the
        // library was reached (a cancelled profile form leaves no reason).
        if (outcome == kDmsNotSaved || !refusal.isEmpty()) {
            const QString text =
                outcome == kDmsNotSaved
                    ? QStringLiteral("DOCS Open did not take the document; it has not been stored.")
                    : QStringLiteral("DOCS Open did not store the document: ") + refusal;
            logDmsError(proc, text + QStringLiteral(" (") + targetPath + u')');
            MsgBox(text, MsgBoxStyle::Critical);
        }
        if (outcome == kDmsNotSaved || outcome == kDmsNotFiled) RemoveDeliveredFile(proc, targetPath);
        return outcome;
    }
    if (documentPath.isEmpty()) {
        // The library holds the document as saved; only its checked-out copy is out of reach.
        const QString text = QStringLiteral("The document was stored in DOCS Open, but its checked-out copy "
                                            "was not written and stays checked out: ") +
                             pathRefused;
        logDmsError(proc, text);
        MsgBox(text, MsgBoxStyle::Critical);
    }
    if (!Trap(kDmsDestinationsModule, proc, [&] {
            if (!documentPath.isEmpty() && !Common_Functions::CopyFileOver(targetPath, documentPath))
                logDmsError(proc, QStringLiteral("Cannot copy ") + targetPath + QStringLiteral(" to ") + documentPath);
        }))
        logDmsError(proc, QStringLiteral("Cannot copy ") + targetPath + QStringLiteral(" to ") + documentPath);
    CleanUpDmsOutcome(job, naming, outcome, source, targetPath, QString(), proc);
    // Stored already: a document the client did not close stays open there (logged).
    TrapAndGoOn(kDmsDestinationsModule, proc, [&] {
        if (!documentPath.isEmpty() && !DocsOpen::CloseDocument(application, documentPath))
            logDmsError(proc, QStringLiteral("DOCS did not close ") + documentPath);
    });
    return outcome;
}

} // namespace Profile_Code
