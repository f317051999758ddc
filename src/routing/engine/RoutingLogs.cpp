#include "routing/engine/RoutingLogs.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "recognition/BarcodeGlobals.h"
#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingPickup.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/Email_Code.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace Routing_Code {
namespace {
const QString kLogsModule = QStringLiteral("Routing_Code");

Route_Class& logRoute()
{
    Route_Class* route = RequireSettings().CurrentRoute();
    if (!route)
        Err::raise(Err::RefusedOperation, QStringLiteral("Routing_Code"), QStringLiteral("No current route"));
    return *route;
}

// How every audit line starts: file name, action, target and the opening of its keywords.
QString auditLineStart(const QString& file, const QString& action, const QString& target)
{
    return FileSystem::GetFileName(file) + action + target + QStringLiteral(" (");
}

const QString kAuditLogName = QStringLiteral("audit.log");

// Why each document in the held folder is there: one line per document in a hidden file
// beside them, so that the reason outlives the program and reaches the error log with the
// document. Fields (hex of their UTF-8, tab-separated): held name, the sub folder of a
// folder route, the name the lines give, the line's text, its target.
const QString kHeldReasonsName = QStringLiteral(".held-reasons");

QString heldReasonsFile(const QString& held)
{
    return FileSystem::BuildPath(held, kHeldReasonsName);
}

QList<HeldDocument> readHeldReasons(const QString& held)
{
    QList<HeldDocument> list;
    QFile file(heldReasonsFile(held));
    if (!file.open(QIODevice::ReadOnly)) return list;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (f.size() != 5) continue;
        const auto text = [&](int i) { return QString::fromUtf8(QByteArray::fromHex(f[i])); };
        list << HeldDocument{FileSystem::BuildPath(held, text(0)), text(1), text(2), text(3), text(4)};
    }
    return list;
}

QByteArray heldReasonLine(const HeldDocument& d)
{
    return FileSystem::GetFileName(d.path).toUtf8().toHex() + '\t' + d.subFolder.toUtf8().toHex() + '\t' +
           d.lineName.toUtf8().toHex() + '\t' + d.text.toUtf8().toHex() + '\t' + d.target.toUtf8().toHex() +
           '\n';
}

// Keeps the reasons of the documents still held, and only theirs.
void writeHeldReasons(const QString& held, const QList<HeldDocument>& list)
{
    QByteArray bytes;
    for (const HeldDocument& d : list)
        if (FileSystem::FileExists(d.path)) bytes += heldReasonLine(d);
    const QString file = heldReasonsFile(held);
    if (bytes.isEmpty()) {
        Common_Functions::DeleteFileIfExists(file);
        return;
    }
    QString error;
    if (!FileOps::writeWhole(file, bytes, &error))
        Debug_Code::LogError(
            kLogsModule, QStringLiteral("RetryHeldDocuments"),
            QStringLiteral("The reasons of the held documents could not be kept in %1: %2").arg(file, error));
}

// The error folder of the current route for a document of the sub folder (folder routes'
// "<<SF>>"); today's folder under the Error Directory for the others.
QString currentErrorFolder(const QString& subFolder)
{
    Route_Class& route = logRoute();
    return route.RoutingType() == 2 ? ReplaceSubFolderToken(route.ErrorPath(), subFolder)
                                    : TodaysFolder(route.ErrorPath());
}

} // namespace

QString TodaysFolder(const QString& folder)
{
    return FileSystem::BuildPath(folder, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

QString LogTimeText(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("hh:mm:ss"));
}

QString ReplaceSubFolderToken(const QString& path, const QString& subFolder)
{
    QString result = path;
    return result.replace(QStringLiteral("<<SF>>"), subFolder, Qt::CaseInsensitive);
}

void AppendDatedLogLine(const QString& folder, const QString& logName, const QString& line)
{
    const QString dated = TodaysFolder(folder);
    Common_Functions::MakeDirectoryTree(dated, false);
    if (!Common_Functions::AppendToFile(FileSystem::BuildPath(dated, logName), line))
        Err::raise(Err::PathFileAccessError, QStringLiteral("AppendDatedLogLine"),
                   QStringLiteral("Cannot write the log ") + FileSystem::BuildPath(dated, logName));
    Debug_Code::LogMessage(line, Debug_Code::Info);
}

void WriteAuditLogLine(const QString& file, const QString& action, const QString& target,
                       const QString& keywords)
{
    Route_Class& route = logRoute();
    QString line = auditLineStart(file, action, target);
    if (route.RoutingType() == 0)
        line += QStringLiteral("BT=") + Barcodes().LastBarcodeType + QStringLiteral(": BV=") + keywords +
                QStringLiteral(") at ");
    else
        line += keywords + QStringLiteral(") at ");
    AppendDatedLogLine(route.AuditPath(), kAuditLogName, line + LogTimeText(QDateTime::currentDateTime()));
}

AuditLogPlace NextAuditLogPlace()
{
    AuditLogPlace place;
    place.file = FileSystem::BuildPath(TodaysFolder(logRoute().AuditPath()), kAuditLogName);
    const QFileInfo info(place.file);
    place.offset = info.exists() ? info.size() : 0;
    return place;
}

bool AuditLogLineWrittenSince(const AuditLogPlace& place, const QString& file, const QString& action,
                              const QString& target)
{
    if (!place.isValid()) return false;
    QFile log(place.file);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(place.offset)) return false;
    const QByteArray start = auditLineStart(file, action, target).toUtf8();
    // The line begins at the offset, or after the lines others appended before it.
    for (const QByteArray& line : log.readAll().split('\n'))
        if (line.startsWith(start)) return true;
    return false;
}

QString RouteErrorFolder()
{
    Route_Class& route = logRoute();
    if (route.RoutingType() == 2) return ReplaceSubFolderToken(route.ErrorPath(), Startup().InputSubFolder);
    return route.ErrorPath();
}

void WriteErrorLogLine(const QString& file, const QString& text, const QString& target)
{
    const QString line = FileSystem::GetFileName(file) + text + target + QStringLiteral(" at ") +
                         LogTimeText(QDateTime::currentDateTime());
    AppendDatedLogLine(RouteErrorFolder(), QStringLiteral("error.log"), line);
}

void MailErrorNotice(const QString& attachment, const QString& message)
{
    TrapQuietlyAndGoOn([&] {
        Route_Class& route = logRoute();
        const RouteRules_Collection& rules = route.RoutingRules();
        const auto last = rules.item_index(int32_t(rules.items().size()) - 1);
        if (!last || last->TargetEmail().isEmpty()) return;
        UserSettings_Class& user = RequireUserSettings();
        // Routing runs unattended: the notice shows no box; a notice that did not go is logged.
        const QString body = message.isEmpty() ? last->TargetEmailMessage() : message;
        if (!Email_Code::SendEmail(true, user.SMTPConfigured(), user.SMTPLogin(), user.SMTPPassword(),
                                   user.SMTPSendersName(), user.SMTPReplyAddress(), last->TargetEmail(),
                                   QString(), QStringLiteral("Velmora Routing Error Notification"), body,
                                   attachment, false))
            Debug_Code::LogError(
                kLogsModule, QStringLiteral("MoveToErrorFolder"),
                QStringLiteral("The error notice ") +
                    (attachment.isEmpty() ? QString() : QStringLiteral("for ") + attachment) +
                    QStringLiteral(" to ") + last->TargetEmail() + QStringLiteral(" was not sent"));
    });
}

QString HeldDocumentsFolder()
{
    const QString work = RouteWorkFolder();
    return work.isEmpty() ? QString() : FileSystem::BuildPath(work, QStringLiteral("Errors"));
}

void ReportFailedDocument(const QString& file, const QString& text, const QString& target,
                          const QString& keywords, const QString& lineName)
{
    const QString procedure = QStringLiteral("MoveToErrorFolder");
    // Whatever happens here is logged, never shown: the run may be unattended.
    const UnattendedMessagesScope unattended;
    // Every failed document shows the window's "Errors Logged" button.
    if (RouteMonitorHost* monitor = RoutingState().Monitor) monitor->SetErrorButtonVisible();
    // A log that cannot be written is logged here; the other log and the notice still follow.
    const QString named = lineName.isEmpty() ? file : lineName;
    const QString line = FileSystem::GetFileName(named) + text + target;
    WriteRecordLine(kLogsModule, procedure, QStringLiteral("the audit line ") + line, [&] {
        if (logRoute().EnableAuditLog()) WriteAuditLogLine(named, text, target, keywords);
    });
    WriteRecordLine(kLogsModule, procedure, QStringLiteral("the error line ") + line,
                    [&] { WriteErrorLogLine(named, text, target); });
    MailErrorNotice(FileSystem::FileExists(file) ? file : QString());
}

bool MoveToErrorFolder(const QString& file, const QString& text, const QString& target,
                       const QString& keywords, const QString& errorFolder, const QString& name,
                       const QString& lineName)
{
    const QString procedure = QStringLiteral("MoveToErrorFolder");
    const UnattendedMessagesScope unattended;
    ReportFailedDocument(file, text, target, keywords, lineName);
    if (!FileSystem::FileExists(file)) return true;
    QString folder;
    QString error;
    bool moved = false;
    // An error folder that cannot be made takes nothing: the document is held below, with why.
    const bool folderMade = Trap(kLogsModule, procedure, [&] {
        Route_Class& route = logRoute();
        folder = !errorFolder.isEmpty()     ? errorFolder
                 : route.RoutingType() == 2 ? RouteErrorFolder()
                                            : TodaysFolder(route.ErrorPath());
        Debug_Code::LogMessage(QStringLiteral("Moving error file '") + file + QStringLiteral("' to '") +
                                   folder + QStringLiteral("' due to error: ") + text,
                               Debug_Code::Warning);
        Common_Functions::MakeDirectoryTree(folder, false);
    });
    // An earlier failed document of the same name stays, also one another workstation
    // sets aside at this moment: this one takes a free name.
    if (folderMade && !folder.isEmpty())
        moved = !OutsideFileNames::MoveToFreeLocalPath(file, folder, &error, name).isEmpty();
    else
        error = Err::current().description;
    if (moved) return true;
    Debug_Code::LogError(kLogsModule, procedure,
                         QStringLiteral("%1 could not be moved to %2: %3").arg(file, folder, error));
    // A document left in the work folder would stop every later pass at it: it is held
    // beside it, and moved on once the error folder takes it.
    QString workFolder;
    TrapQuietlyAndGoOn([&] { workFolder = RouteWorkFolder(); });
    if (workFolder.isEmpty() || !FileSystem::IsSameFile(FileSystem::GetParentFolderName(file), workFolder))
        return false;
    const QString held = HeldDocumentsFolder();
    if (held.isEmpty()) return false;
    QDir().mkpath(held);
    QString holdError;
    const QString heldPath = OutsideFileNames::MoveToFreeLocalPath(file, held, &holdError, name);
    if (heldPath.isEmpty()) {
        Debug_Code::LogError(
            kLogsModule, procedure,
            QStringLiteral("%1 could not be held in %2 either: %3").arg(file, held, holdError));
        return false;
    }
    // Why it is held goes with it; where it goes is the route's error folder when it is
    // retried, so a corrected Error Directory takes it.
    QString subFolder;
    TrapQuietlyAndGoOn([&] {
        if (logRoute().RoutingType() == 2) subFolder = Startup().InputSubFolder;
    });
    QList<HeldDocument> reasons = readHeldReasons(held);
    reasons << HeldDocument{heldPath, subFolder,
                            FileSystem::GetFileName(lineName.isEmpty() ? file : lineName), text, target};
    writeHeldReasons(held, reasons);
    Debug_Code::LogError(
        kLogsModule, procedure,
        QStringLiteral("%1 is held in %2 until the error folder %3 can take it").arg(file, held, folder));
    return false;
}

void RetryHeldDocuments()
{
    const QString procedure = QStringLiteral("RetryHeldDocuments");
    QString held;
    TrapQuietlyAndGoOn([&] { held = HeldDocumentsFolder(); });
    if (held.isEmpty()) return;
    const QList<HeldDocument> reasons = HeldDocuments();
    if (reasons.isEmpty()) return;
    for (const HeldDocument& document : reasons) {
        const QString path = document.path;
        QString folder;
        // An error folder that still cannot be made (logged) takes it at a later pass.
        const bool folderMade = Trap(kLogsModule, procedure, [&] {
            folder = currentErrorFolder(document.subFolder);
            Common_Functions::MakeDirectoryTree(folder, false);
        });
        if (!folderMade || folder.isEmpty()) continue;
        QString error;
        const QString moved = OutsideFileNames::MoveToFreeLocalPath(path, folder, &error);
        if (moved.isEmpty()) continue; // said once when it was held; tried again next pass
        Debug_Code::LogMessage(
            QStringLiteral("Routing: the held failed document %1 is now in the error folder as %2")
                .arg(path, moved),
            Debug_Code::Warning);
        // Its line, which the error folder could not take when it failed, goes there with it.
        const QString reason = document.text.isEmpty() && document.target.isEmpty()
                                   ? QStringLiteral(" failed earlier (its reason was not kept)")
                                   : document.text + document.target;
        const QString lineName = document.lineName.isEmpty() ? moved : document.lineName;
        WriteRecordLine(kLogsModule, procedure, QStringLiteral("the error line ") + lineName + reason, [&] {
            WriteErrorLogLine(lineName, reason,
                              QStringLiteral(" - held in ") + held +
                                  QStringLiteral(" while the error folder could not take it, now ") + moved);
        });
    }
    writeHeldReasons(held, readHeldReasons(held));
}

QList<HeldDocument> HeldDocuments()
{
    QString held;
    TrapQuietlyAndGoOn([&] { held = HeldDocumentsFolder(); });
    QList<HeldDocument> list;
    if (held.isEmpty()) return list;
    const QList<HeldDocument> reasons = readHeldReasons(held);
    // Oldest first; a document whose reason was not kept (a killed run) is listed too.
    for (const QFileInfo& info : QDir(held).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
        HeldDocument document{info.filePath(), QString(), QString(), QString(), QString()};
        for (const HeldDocument& r : reasons)
            if (FileSystem::IsSameFile(r.path, info.filePath())) document = r;
        list << document;
    }
    return list;
}

QString WaitingStatus(int32_t countdown)
{
    QString status = QStringLiteral("Waiting..") + QString::number(countdown) + QStringLiteral(" Secs");
    const QString missing = RoutingState().MissingSourceFolder;
    if (!missing.isEmpty())
        status += QStringLiteral(" - Import Directory ") + missing + QStringLiteral(" does not exist!");
    QString held;
    TrapQuietlyAndGoOn([&] { held = HeldDocumentsFolder(); });
    const qsizetype count = held.isEmpty() ? 0 : QDir(held).entryList(QDir::Files).size();
    if (count > 0)
        status += QStringLiteral(" - %1 failed document%2 held in %3: the error folder cannot take %4")
                      .arg(count)
                      .arg(count == 1 ? QString() : QStringLiteral("s"))
                      .arg(held)
                      .arg(count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    return status;
}

} // namespace Routing_Code
