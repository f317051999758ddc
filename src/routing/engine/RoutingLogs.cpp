#include "routing/engine/RoutingLogs.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "recognition/BarcodeGlobals.h"
#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutingGlobals.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/Email_Code.h"

#include <QDate>
#include <QDateTime>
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

void MoveToErrorFolder(const QString& file, const QString& text, const QString& target,
                       const QString& keywords, const QString& errorFolder)
{
    const QString procedure = QStringLiteral("MoveToErrorFolder");
    // Every failed document shows the window's "Errors Logged" button.
    if (RouteMonitorHost* monitor = RoutingState().Monitor) monitor->SetErrorButtonVisible();
    // A log that cannot be written is logged here; the notice and the move still follow.
    Trap(kLogsModule, procedure, [&] {
        if (logRoute().EnableAuditLog()) WriteAuditLogLine(file, text, target, keywords);
        WriteErrorLogLine(file, text, target);
    });
    TrapQuietly([&] {
        Route_Class& route = logRoute();
        const RouteRules_Collection& rules = route.RoutingRules();
        const auto last = rules.item_index(int32_t(rules.items().size()) - 1);
        if (!last || last->TargetEmail().isEmpty()) return;
        UserSettings_Class& user = RequireUserSettings();
        // Routing runs unattended: the notice shows no box; a notice that did not go is logged.
        if (!Email_Code::SendEmail(true, user.SMTPConfigured(), user.SMTPLogin(), user.SMTPPassword(),
                                   user.SMTPSendersName(), user.SMTPReplyAddress(), last->TargetEmail(),
                                   QString(), QStringLiteral("Velmora Routing Error Notification"),
                                   last->TargetEmailMessage(), file, false))
            Debug_Code::LogError(kLogsModule, procedure,
                                 QStringLiteral("The error notice for ") + file + QStringLiteral(" to ") +
                                     last->TargetEmail() + QStringLiteral(" was not sent"));
    });
    TrapQuietly([&] {
        Route_Class& route = logRoute();
        const QString folder = !errorFolder.isEmpty()     ? errorFolder
                               : route.RoutingType() == 2 ? RouteErrorFolder()
                                                          : TodaysFolder(route.ErrorPath());
        Debug_Code::LogMessage(QStringLiteral("Moving error file '") + file + QStringLiteral("' to '") +
                                   folder + QStringLiteral("' due to error: ") + text,
                               Debug_Code::Warning);
        Common_Functions::MakeDirectoryTree(folder, false);
        // An earlier failed document of the same name stays, also one another workstation
        // sets aside at this moment: this one takes a free name.
        QString error;
        if (FileSystem::FileExists(file) &&
            OutsideFileNames::MoveToFreeLocalPath(file, folder, &error).isEmpty())
            Debug_Code::LogError(kLogsModule, QStringLiteral("MoveToErrorFolder"),
                                 QStringLiteral("%1 could not be moved to %2: %3").arg(file, folder, error));
    });
}

} // namespace Routing_Code
