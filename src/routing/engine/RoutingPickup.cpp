#include "routing/engine/RoutingPickup.h"

#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutingFtp.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingJournal.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RoutingPass.h"

#include "capture/CompanionFiles.h"
#include "capture/FolderDiver_Class.h"
#include "capture/Image_Code_Files.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/ScanImport_Code_FileLists.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/DateTime_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Network_Code.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/OutputPaths.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/TempBeside.h"
#include "routing/engine/RoutingSplitParts.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/Email_Code_Download.h"
#include "zdx/model/ZDX_Code_IndexFiles.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QSet>

#include <cerrno>

namespace Routing_Code {
namespace {
const QString kPickupModule = QStringLiteral("Routing_Code");

// RouteFolderWalker: one walker for the life of the process.
FolderDiver_Class& routeFolderWalker()
{
    static FolderDiver_Class walker = [] {
        FolderDiver_Class w;
        w.setRespellsNames(true); // a name that is not UTF-8 is renamed so that it can be taken
        return w;
    }();
    return walker;
}

// A source file whose name is not UTF-8 and could not be renamed stays where it is, named
// once in the route's error log (not at every pass).
void noteUnspelled(const FolderDiver_Class& walker)
{
    static QSet<QString> told;
    for (const ForeignNames::Unspelled& u : walker.UnspelledFiles()) {
        if (told.contains(u.shown + u.reason)) continue;
        told.insert(u.shown + u.reason);
        Debug_Code::LogError(kPickupModule, QStringLiteral("GetRouteWork"),
                             u.shown + QStringLiteral(": ") + u.reason);
        WriteErrorLogLine(u.shown, QStringLiteral(": ") + u.reason, QString());
    }
}

// The claims folders whose leftovers this process has taken up already.
QSet<QString>& recoveredClaims()
{
    static QSet<QString> folders;
    return folders;
}

PickupStepHook& pickupStepHook()
{
    static PickupStepHook hook;
    return hook;
}

[[nodiscard]] bool samePickupFolder(const QString& a, const QString& b)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

[[nodiscard]] bool isHiddenName(const QString& path)
{
    return FileSystem::GetFileName(path).startsWith(u'.');
}

// The files directly in folder that are documents (temporary files of conversions and
// splits are hidden and never count; a document held in this pass waits for the next).
QStringList documentsIn(const QString& folder)
{
    QStringList documents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed))
        if (!IsHeldUnrecordedDocument(FileSystem::BuildPath(folder, name))) documents << name;
    return documents;
}

// The folder is the claims root or lies inside it.
[[nodiscard]] bool inClaims(const QString& folder, const QString& claimsRoot)
{
    return samePickupFolder(folder, claimsRoot) ||
           Common_Functions::FolderIsChildOf(claimsRoot, folder, TextCompare) == 1;
}

// A path in folder for name that no file has yet (the name itself, else "name (2)" ...).
QString freePath(const QString& folder, const QString& name)
{
    return OutsideFileNames::FreeLocalPath(folder, name);
}

// Converts work into target in the system's form through a temporary file, so target is
// either absent or whole; work is removed once target is in place (when they differ).
[[nodiscard]] bool convertInto(const QString& work, const QString& target, int32_t type,
                               const QString& errorFolder, const QString& displayName, int32_t resolution)
{
    TempBeside temp(target);
    QString error;
    if (!temp.created(&error)) {
        Debug_Code::LogError(kPickupModule, QStringLiteral("GetRouteWork"), error);
        return false;
    }
    // A file set aside for a page that could not be read is listed in the routing logs
    // while the routing window is up.
    const Image_Code::PartialLoadReportScope report([](const QString& shownName, const QString& line) {
        if (!IsRouteFormLoaded()) return;
        WriteRecordLine(kPickupModule, QStringLiteral("GetRouteWork"),
                        QStringLiteral("the log lines ") + shownName + line, [&] {
                            if (RequireSettings().CurrentRoute()->EnableAuditLog())
                                WriteAuditLogLine(shownName, line, QString(), QString());
                            WriteErrorLogLine(shownName, line, QString());
                        });
    });
    // A "TIFF" with no page that can be read is set aside by the pickup itself, so it is
    // reported like every other file that cannot be converted.
    if (type == Image_Code::TifFile && ImageControl::pageCount(work, &error) < 1) {
        Debug_Code::LogError(kPickupModule, QStringLiteral("GetRouteWork"), error);
        return false;
    }
    ImageControl control;
    // A file that cannot be converted is set aside and logged; routing never waits on a box.
    const UnattendedMessagesScope unattended;
    if (!Image_Code::ConvertToTif(work, temp.path(), resolution, control, type, errorFolder, displayName))
        return false;
    if (!temp.commit(&error)) {
        Debug_Code::LogError(kPickupModule, QStringLiteral("GetRouteWork"), error);
        return false;
    }
    if (!FileSystem::IsSameFile(work, target)) Common_Functions::DeleteFileIfExists(work);
    return true;
}

// A file of the work folder that could not be converted goes into the error folder the
// conversion was given (under a name no file there has), so that it neither blocks the
// work folder nor is lost. A damaged TIFF the conversion moved there itself is gone already.
// Like every failed document it is listed in the routing logs, shown by the window's
// "Errors Logged" button and mailed in the error notice.
void setAside(const QString& work, const QString& errorFolder)
{
    if (!FileSystem::FileExists(work)) return;
    Debug_Code::LogError(kPickupModule, QStringLiteral("GetRouteWork"),
                         work + QStringLiteral(" could not be converted into a TIFF; it is moved to ") +
                             errorFolder);
    DropResult(MoveToErrorFolder(work,
                                 QStringLiteral(" could not be converted into a TIFF, moved to the error folder "),
                                 errorFolder, QString(), errorFolder),
               "a file it left is named just below");
    if (FileSystem::FileExists(work))
        Debug_Code::LogError(kPickupModule, QStringLiteral("GetRouteWork"),
                             work + QStringLiteral(" could not be moved to ") + errorFolder);
}

// Moves the claims a killed copy of this workstation left into the work folder.
void takeUpLeftClaims(const QString& claimFolder, const QString& workFolder)
{
    if (recoveredClaims().contains(claimFolder)) return;
    recoveredClaims().insert(claimFolder);
    if (!FileSystem::FolderExists(claimFolder)) return;
    for (const QString& name :
         QDir(claimFolder).entryList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed)) {
        const QString claimed = FileSystem::BuildPath(claimFolder, name);
        // Neither the name nor the TIFF it becomes may be taken in the work folder: a
        // document waiting there is never mistaken for this one's conversion.
        QString target = FileSystem::BuildPath(workFolder, name);
        for (int n = 2;
             FileSystem::FileExists(target) ||
             FileSystem::FileExists(Common_Functions::ChangeFileExtension(target, QStringLiteral("tif")));
             ++n)
            target = Common_Functions::AddFileNameSuffix(FileSystem::BuildPath(workFolder, name),
                                                         QStringLiteral(" (%1)").arg(n));
        if (Common_Functions::MoveFile_Extended(claimed, target))
            Debug_Code::LogMessage(QStringLiteral("Routing: took up the claimed document ") + claimed +
                                       QStringLiteral(" left by an earlier run"),
                                   Debug_Code::Warning);
        else
            Debug_Code::LogMessage(QStringLiteral("Routing: could not take up the claimed document ") +
                                       claimed,
                                   Debug_Code::Warning);
    }
}

// What one pickup call works with.
struct Pick
{
    Route_Class& route;
    QString W;
    QString claimFolder;
    QString claimsRoot;
    bool waiting = false; // the waiting-documents walk
    QString chosenSource; // F
    QString chosenTiff;   // T
    bool converted = false;
};

void storeLastSubDirectory(Pick& p, const QString& folder)
{
    if (samePickupFolder(folder, p.W) || samePickupFolder(folder, p.route.LastSubDirectory())) return;
    if (inClaims(folder, p.claimsRoot)) return;
    AutoModeScope<Route_Class> scope(p.route, false, true);
    p.route.setLastSubDirectory(folder);
}

QString errorFolderFor(Pick& p)
{
    if (p.route.RoutingType() == 2)
        return ReplaceSubFolderToken(p.route.ErrorPath(), routeFolderWalker().PathDifference());
    return TodaysFolder(p.route.ErrorPath());
}

int32_t typeOf(Pick& p, const QString& file)
{
    int32_t type = Image_Code::GetImageFileType(file);
    if (type == Image_Code::UnknownFile) type = p.route.TreatUnsupportedFilesAs();
    return (type >= Image_Code::TifFile && type <= Image_Code::PngFile) ? type : -1;
}

// A document waiting in the work folder: split-off parts and finished conversions are
// taken as they are; a file that was moved in but not converted yet (a claim taken up
// after a kill) is converted first.
[[nodiscard]] bool considerWaiting(Pick& p, const QString& F)
{
    if (isHiddenName(F) || IsOutputOfWaitingDocument(F) || IsHeldUnrecordedDocument(F)) return false;
    const int32_t type = typeOf(p, F);
    if (type < 0) return false;
    const QString T = Common_Functions::ChangeFileExtension(F, QStringLiteral("tif"));
    if (type != Image_Code::TifFile || !FileSystem::IsSameFile(F, T)) {
        if (FileSystem::FileExists(T)) {
            // Its conversion had finished; only the original's removal had not.
            Common_Functions::DeleteFileIfExists(F);
            return false;
        }
        const QString errorFolder = errorFolderFor(p);
        if (!convertInto(F, T, type, errorFolder, F, p.route.PDFImportResolution())) {
            setAside(F, errorFolder);
            return false;
        }
        p.converted = true;
    }
    p.chosenSource = F;
    p.chosenTiff = T;
    return true;
}

// A file of the source folder: claimed, moved into the work folder and converted there.
[[nodiscard]] bool considerSource(Pick& p, const QString& F)
{
    // A hidden name is a document like any other, but for the temporary files copies write.
    if (isHiddenName(F) && F.endsWith(QStringLiteral(".tmp"), Qt::CaseInsensitive)) return false;
    if (DateTime_Code::isFileInUse(F)) return false;
    if (ScanImport_Code::MatchesFileList(F, p.route.FilesToDelete())) {
        Common_Functions::DeleteFileIfExists(F);
        return false;
    }
    if (!ScanImport_Code::MatchesFileList(F, p.route.FilesToImport())) return false;
    const int32_t type = typeOf(p, F);
    if (type < 0) return false;
    // A scanner or a copy still writing it (or paused between pages) has not finished the
    // document: it is taken up by a later pass, once it has been still for a while.
    if (DateTime_Code::isFileStillBeingWritten(F)) return false;

    // The claim: an atomic rename on the source folder's file system. A file another copy
    // claimed first is gone and simply passed over.
    Common_Functions::MakeDirectoryTree(p.claimFolder, true);
    // Hidden names in the work folder are the pickup's own temporaries: a document is claimed
    // and worked on under its name without its leading points.
    QString name = FileSystem::GetFileName(F);
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty()) name = QStringLiteral("file");
    const QString claimed = freePath(p.claimFolder, name);
    const int claimError = FileOps::renameNoReplace(F, claimed);
    if (claimError == ENOENT) return false;
    if (claimError != 0) {
        Debug_Code::LogMessage(QStringLiteral("Ignoring in-use file: ") + F, Debug_Code::Warning);
        return false;
    }
    ReachedPickupStep("claimed");
    const QString D = FileSystem::BuildPath(p.W, name);
    const QString T = Common_Functions::ChangeFileExtension(D, QStringLiteral("tif"));
    if (!Common_Functions::MoveFile_Extended(claimed, D)) {
        // Back into play where it was; a claim that cannot go back waits for the next start.
        if (FileOps::renameNoReplace(claimed, F) != 0)
            Debug_Code::LogMessage(
                QStringLiteral("Routing: the claimed document ") + claimed +
                    QStringLiteral(" could not be moved on; it is taken up at the next start"),
                Debug_Code::Warning);
        Debug_Code::LogMessage(QStringLiteral("Ignoring in-use file: ") + F, Debug_Code::Warning);
        return false;
    }
    ReachedPickupStep("moved");
    const QString errorFolder = errorFolderFor(p);
    if (!convertInto(D, T, type, errorFolder, F, p.route.PDFImportResolution())) {
        setAside(D, errorFolder);
        return false;
    }
    ReachedPickupStep("converted");
    // A document routed by its index file goes with it or not at all.
    if (p.route.RouteZDXIndexFile() && !ZDX_Code::CopyZDXIndexFile(F, D)) {
        Debug_Code::LogError(kPickupModule, QStringLiteral("GetRouteWork"),
                             QStringLiteral("Routing: the index file of ") + F +
                                 QStringLiteral(" could not be copied beside the document; it is set aside"));
        setAside(D, errorFolder);
        return false;
    }
    p.converted = true;
    p.chosenSource = F;
    p.chosenTiff = T;
    return true;
}

// At the end of a folder's files: an emptied sub-folder goes when the route says so. Only
// a folder with nothing left in it at all is removed, so nothing below the walk's depth
// is lost with it.
void finishFolder(Pick& p, const QString& folder)
{
    if (!p.route.RemoveSubDirs() || p.waiting) return;
    if (Common_Functions::FolderIsChildOf(p.route.SourcePath(), folder, TextCompare) != 1) return;
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) return;
    QDir().rmdir(folder);
}

// Splits T by the route's separation; false when the split failed (logged).
[[nodiscard]] bool splitByRoute(Route_Class& route, const QString& T)
{
    switch (route.SeparatorType()) {
    case 0:
        return SplitRoutingDocumentsByFixedPageCount(T);
    case 1:
        return SplitRoutingDocumentsBySeparators(T);
    case 2:
        return SplitRoutingDocumentsByBarcodes(T);
    default:
        return true;
    }
}
} // namespace

QString RouteWorkFolder()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    if (!user) return QString();
    return FileSystem::BuildPath(user->RoutFlowFolder(), user->LastRoutingName());
}

QString RouteClaimsRoot()
{
    VelmoraSettings_Class* settings = SettingsIfLoaded();
    Route_Class* route = settings ? settings->CurrentRoute() : nullptr;
    if (!route) return QString();
    return FileSystem::BuildPath(route->SourcePath(), QStringLiteral(".velmora-claims"));
}

QString RouteClaimFolder()
{
    VelmoraSettings_Class* settings = SettingsIfLoaded();
    Route_Class* route = settings ? settings->CurrentRoute() : nullptr;
    if (!route) return QString();
    const QByteArray work = QDir::cleanPath(QFileInfo(RouteWorkFolder()).absoluteFilePath()).toUtf8();
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(work, QCryptographicHash::Sha1).toHex().left(8));
    const QString name =
        OutputPaths::CleanComponent(Network_Code::GetThisComputerName() + u'-' + route->name() + u'-' + tag);
    return FileSystem::BuildPath(RouteClaimsRoot(), name);
}

void SetPickupStepHook(PickupStepHook hook)
{
    pickupStepHook() = std::move(hook);
}

void ReachedPickupStep(const char* step)
{
    if (pickupStepHook()) pickupStepHook()(step);
}

void ResetFolderScan()
{
    routeFolderWalker().setMaxDepth(-99);
}

bool DownloadFromOtherSources()
{
    const QString proc = QStringLiteral("DownloadFromOtherSources");
    VelmoraSettings_Class* settings = SettingsIfLoaded();
    Route_Class* route = settings ? settings->CurrentRoute() : nullptr;
    if (!route) return false;
    bool result = false;
    // Fetching into the source folder: what did not come (logged) is fetched at a later pass.
    TrapAndGoOn(kPickupModule, proc, [&] {
        if (!route->DownloadEmails1()) return;
        result = true;
        Email_Code::FetchEmails(route->SourcePath(), false, false, route->POP3Server(1),
                                route->POP3Username(1), route->POP3Password(1), false);
    });
    TrapAndGoOn(kPickupModule, proc, [&] {
        if (!route->ImportFTPFiles()) return;
        for (int i = 0; i <= 3; ++i) {
            const QString server = route->FTPImportServer(i).trimmed();
            if (!route->FTPImportEnabled(i) || server.isEmpty() ||
                server == QLatin1String("<Enter_Servername>"))
                continue;
            TrapAndGoOn(kPickupModule, proc, [&] {
                Profile_Code::FtpPutRequest get;
                get.server = server;
                get.port = route->FTPImportPort(i);
                get.user = route->FTPImportUser(i);
                get.password = route->FTPImportPassword(i);
                get.remoteFolder = route->FTPImportFolder(i);
                get.localFolder = route->SourcePath();
                get.security.tls =
                    route->FTPImportAllowPlain(i) ? Ftp::TlsPolicy::WhenOffered : Ftp::TlsPolicy::Required;
                get.security.caFile = route->FTPImportCAFile(i);
                // A server that is down is logged; the pass goes on without waiting on a box.
                const UnattendedMessagesScope unattended;
                if (!TransferFtpFiles(get, proc))
                    Debug_Code::LogError(kPickupModule, proc,
                                         QStringLiteral("Routing: the files of the FTP server %1 were not fetched; "
                                                        "they are fetched at a later pass")
                                             .arg(server));
            });
        }
    });
    return result;
}

namespace {
// A missing source folder (a share that is down) is said once: logged, in the route's error
// log and the error notice, and in the window's waiting status while it lasts. Routing goes
// on polling and looks for it again at every pass; nothing waits on a box.
void noteMissingSource(const QString& source)
{
    RoutingGlobals& state = RoutingState();
    if (state.MissingSourceFolder == source) return;
    state.MissingSourceFolder = source;
    const QString text = QStringLiteral("Import Directory ") + source + QStringLiteral(" does not exist!");
    Debug_Code::LogError(kPickupModule, QStringLiteral("GetRouteWork"),
                         text + QStringLiteral(" Routing looks for it again at every pass."));
    if (RouteMonitorHost* monitor = state.Monitor) monitor->SetErrorButtonVisible();
    WriteRecordLine(kPickupModule, QStringLiteral("GetRouteWork"), QStringLiteral("the error line ") + text,
                    [&] { WriteErrorLogLine(QString(), text, QString()); });
    MailErrorNotice(QString(), text + QStringLiteral(" Routing looks for it again at every pass."));
}

void noteSourceBack(const QString& source)
{
    RoutingGlobals& state = RoutingState();
    if (state.MissingSourceFolder.isEmpty()) return;
    Debug_Code::LogMessage(QStringLiteral("Routing: the Import Directory %1 is there again").arg(source),
                           Debug_Code::Warning);
    state.MissingSourceFolder.clear();
}
} // namespace

QString GetRouteWork()
{
    const QString proc = QStringLiteral("GetRouteWork");
    VelmoraSettings_Class* settings = SettingsIfLoaded();
    Route_Class* route = settings ? settings->CurrentRoute() : nullptr;
    StartupGlobals& input = Startup();
    if (!route) return QString();
    const QString source = route->SourcePath();
    if (!FileSystem::FolderExists(source)) {
        noteMissingSource(source);
        return QString();
    }
    noteSourceBack(source);
    ScreenPointer::Scope hourglass;
    FolderDiver_Class& walker = routeFolderWalker();
    const QString claimsRoot = RouteClaimsRoot();
    Pick p{*route, RouteWorkFolder(), RouteClaimFolder(), claimsRoot, false, QString(), QString(), false};
    bool error = !Trap(kPickupModule, proc, [&] {
        UserSettings_Class* user = UserSettingsIfLoaded();
        if (user) Common_Functions::MakeDirectoryTree(user->RoutFlowFolder(), false);
        Common_Functions::MakeDirectoryTree(p.W, false);
        Common_Functions::MakeDirectoryTree(FileSystem::BuildPath(p.W, QStringLiteral("Lock")), false);
        Common_Functions::MakeDirectoryTree(FileSystem::BuildPath(p.W, QStringLiteral("Errors")), false);
        // A split cut short finishes first; hidden leftovers of cut-short writes go.
        FinishInterruptedSplit(p.W);
        takeUpLeftClaims(p.claimFolder, p.W);

        if (!documentsIn(p.W).isEmpty()) {
            p.waiting = true;
            walker.setRootFolder(p.W);
            walker.setMaxDepth(0);
            walker.Refresh();
        } else {
            const QString lock = FileSystem::BuildPath(p.W, QStringLiteral("Lock"));
            Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(lock, QStringLiteral("enhanced.lck")));
            Common_Functions::DeleteFileIfExists(
                FileSystem::BuildPath(lock, QStringLiteral("ImportDirname.txt")));
            if (!samePickupFolder(walker.RootFolder(), source) ||
                walker.MaxDepth() != route->MaximumFolderImportDepth()) {
                walker.setRootFolder(source);
                walker.setMaxDepth(route->MaximumFolderImportDepth());
                walker.Refresh();
            }
            if (walker.EndOfFolders()) walker.Refresh();
            if (walker.EndOfFiles()) {
                if (DownloadFromOtherSources() || walker.FolderIndex() == walker.FolderCollection().size())
                    walker.Refresh();
            }
            if (!samePickupFolder(walker.CurrentFolder(), route->LastSubDirectory()) &&
                !route->LastSubDirectory().isEmpty())
                DropResult(walker.SetLastFolder(route->LastSubDirectory()),
                           "a folder that is gone leaves the walk where it stands, which is where it goes on");
        }
        if (!walker.EndOfFolders()) storeLastSubDirectory(p, walker.CurrentFolder());
    });

    while (!error && p.chosenTiff.isEmpty() && !walker.EndOfFolders()) {
        error = !Trap(kPickupModule, proc, [&] {
            const QString folder = walker.CurrentFolder();
            if (!p.waiting && inClaims(folder, claimsRoot)) {
                // The claims are never walked.
                if (walker.NextFolder()) storeLastSubDirectory(p, walker.CurrentFolder());
                return;
            }
            if (!p.waiting) noteUnspelled(walker);
            walker.SkipMissingFiles();
            while (p.chosenTiff.isEmpty() && !walker.EndOfFiles()) {
                walker.SkipMissingFiles();
                if (walker.EndOfFiles()) break;
                const QString F = walker.CurrentFile();
                const bool chosen = p.waiting ? considerWaiting(p, F) : considerSource(p, F);
                if (!chosen) walker.NextFile();
            }
            if (!p.chosenTiff.isEmpty()) return;
            finishFolder(p, folder);
            if (walker.NextFolder()) storeLastSubDirectory(p, walker.CurrentFolder());
        });
    }

    input.InputFileName.clear();
    input.InputFileBaseName.clear();
    input.InputSubFolder.clear();
    input.OpenedFilePath.clear();
    if (error || p.chosenTiff.isEmpty()) {
        TrapQuietlyAndGoOn([&] { walker.NextFile(); });
        return QString();
    }

    // A document the route splits goes only as its parts: one that could not be split is set
    // aside with why (the split leaves it whole), never routed as one document.
    Err::clear();
    if (!splitByRoute(*route, p.chosenTiff)) {
        const QString why = Err::current().description.isEmpty() ? QStringLiteral("the split failed")
                                                                  : Err::current().description;
        Debug_Code::LogError(kPickupModule, proc,
                             p.chosenTiff + QStringLiteral(" could not be split into its documents: ") + why);
        DropResult(MoveToErrorFolder(p.chosenTiff, QStringLiteral(" FAILED split into its documents: "), why,
                                     QString()),
                   "one the error folder cannot take is held beside the work folder and logged there");
        TrapQuietlyAndGoOn([&] { walker.NextFile(); });
        return QString();
    }
    // Where it came from not known (logged), it waits in the work folder for the next pass.
    const bool named = Trap(kPickupModule, proc, [&] {
        input.InputFileName = FileSystem::GetFileName(p.chosenTiff);
        input.InputFileBaseName = CompanionFiles::BaseName(p.chosenTiff);
        if (!p.waiting) {
            input.InputSubFolder = walker.PathDifference();
        } else if (Common_Functions::FolderIsChildOf(source, route->LastSubDirectory(), TextCompare) == 1) {
            input.InputSubFolder =
                QDir::cleanPath(route->LastSubDirectory()).mid(QDir::cleanPath(source).size());
        }
        if (!p.waiting && p.converted && route->RouteZDXIndexFile()) {
            Common_Functions::DeleteFileIfExists(
                Common_Functions::ChangeFileExtension(p.chosenSource, QStringLiteral("txt")));
            walker.Refresh();
        }
    });
    TrapQuietlyAndGoOn([&] { walker.NextFile(); });
    return named ? input.InputFileName : QString();
}

} // namespace Routing_Code
