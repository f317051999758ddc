#include "routing/engine/RoutedOutputs.h"

#include "audit/Audit_Code_Writers.h"
#include "capture/Image_Code_Print.h"
#include "capture/Image_Code_SystemTiff.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/DateTime_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Network_Code.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/OutputPaths.h"
#include "output/PDF_Code_TiffToText.h"
#include "output/Profile_Code_Destinations.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/FileSystem.h"
#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutingFax.h"
#include "routing/engine/RoutingFtp.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RuleMatching.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "upload/Email_Code.h"
#include "zdx/model/ZDX_Code_IndexFiles.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

namespace Routing_Code {
namespace {
const QString kOutputsModule = QStringLiteral("Routing_Code");
const QString kOutputsProcedure = QStringLiteral("RouteDocument");

constexpr int32_t kOutputsBarcodeRouting = 0;
constexpr int32_t kOutputsFolderRouting = 2;
constexpr int32_t kOutputsZdxRouting = 3;
constexpr int32_t kOutputsMaxVersions = 999;

void showLabels(const QString& file, const QString& action, const QString& rule)
{
    if (RouteMonitorHost* monitor = RoutingState().Monitor)
        monitor->SetStatusLabels(FileSystem::GetFileName(file), action, rule);
}
void showCaption(const QString& text)
{
    if (RouteMonitorHost* monitor = RoutingState().Monitor) monitor->SetRuleMatchLabel(text);
}
void showErrorButton()
{
    if (RouteMonitorHost* monitor = RoutingState().Monitor) monitor->SetErrorButtonVisible();
}
void critical(const QString& text, const QString& title = QString())
{
    Debug_Code::LoggedMsgBox(text, MsgBoxStyle::Critical, title);
}

// One routed document under its rule: what every output of RouteDocument shares.
struct RoutedDocument
{
    Route_Class& route;
    RouteRule_Class& rule;
    QString document; // P
    QString output;   // O
    QString format;   // "TIF", "PDF" or "PDFTS"
    QString imageDate;

    QString keywords() const { return RoutingState().RuleHitKeywords; }

    void writeAuditRow(const QString& outputFile, const QString& outputFolder, const QString& email,
                       const QString& ftpServer) const
    {
        if (!route.UpdateAuditDatabase()) return;
        RoutingGlobals& state = RoutingState();
        state.DocumentEndTime = QDateTime::currentDateTime();
        state.ElapsedSeconds = state.DocumentStartTime.isValid()
                                   ? int32_t(state.DocumentStartTime.secsTo(state.DocumentEndTime))
                                   : 0;
        state.RoutedFileSize = QFileInfo(output).size();
        Audit_Code::AuditEventData row;
        row.jobName = route.name();
        row.moduleType = QStringLiteral("ROUTING");
        row.routingRuleName = rule.name() + QStringLiteral(" (") + state.RuleHitKeywords + QLatin1Char(')');
        row.otherDestination = QStringLiteral("Routing");
        row.inputFileName = FileSystem::GetFileName(document);
        row.outputFileName = FileSystem::GetFileName(outputFile);
        row.outputFolder = outputFolder;
        row.outputEmailAddress = email;
        row.outputFtpServer = ftpServer;
        row.outputFormat = format;
        row.outputFileSize = int32_t(state.RoutedFileSize);
        row.numberOfPages = state.RoutingPageCount;
        row.elapsedTime = state.ElapsedSeconds;
        row.fileDate = imageDate;
        row.processedBy = Network_Code::GetLoggedOnUserName();
        row.operatorName = row.processedBy;
        row.workstation = RequireSettings().ComputerName();
        Audit_Code::AuditEvent(row);
    }
    void auditLine(const QString& file, const QString& action, const QString& target) const
    {
        if (route.EnableAuditLog()) WriteAuditLogLine(file, action, target, keywords());
    }
};

// The copy's destination D for the output file: the rule's TargetPath, the sub-folder and
// the file name, every part taken from outside values (barcode text, ZDX values, source
// sub-folders) through the output path check, so that D lies inside the target folder.
// written is D as the logs name it, also when the check refuses it.
bool copyDestination(RoutedDocument& doc, int32_t ruleIndex, QString sub, const QString& text,
                     QString* written, QString* reason)
{
    const QString targetPath = doc.rule.TargetPath();
    const QString outputName = FileSystem::GetFileName(doc.output);
    QString folder = targetPath;
    QString subFolder;
    QString fileName = outputName;
    if (doc.route.RoutingType() == kOutputsFolderRouting) {
        // "<<SF>>" marks where the document's source sub-folder goes; the folder before the
        // first mark is the folder the copy must stay inside.
        const qsizetype mark = targetPath.indexOf(QStringLiteral("<<SF>>"), 0, Qt::CaseInsensitive);
        if (mark >= 0) {
            folder = targetPath.left(mark);
            subFolder = ReplaceSubFolderToken(targetPath.mid(mark), sub);
        }
    } else {
        const int32_t rules = int32_t(doc.route.RoutingRules().items().size());
        if (rules > 1 && ruleIndex == rules - 1) sub.clear();
        subFolder = sub;
        if (doc.route.RoutingType() == kOutputsBarcodeRouting && doc.route.UseBarcodeAsFileName())
            fileName = text + QLatin1Char('.') + FileSystem::GetExtensionName(doc.output);
        else if (doc.rule.name() == RouteRule_Class::Unmatched && doc.rule.RecreateImportSubDirectories())
            subFolder = sub + QLatin1Char('/') + Startup().InputSubFolder;
    }
    *written = OutputPaths::Join(folder, subFolder, fileName);
    QString checked;
    if (!OutputPaths::CheckOutputPath(folder, subFolder, fileName, &checked, reason)) return false;
    *written = checked;
    return true;
}

// The copy output (step "copy" of RouteDocument); false after the copy failure.
bool copyOutput(RoutedDocument& doc, int32_t ruleIndex, const QString& sub, const QString& text)
{
    const QString ruleName = doc.rule.name();
    QString destination;
    const bool copied = TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
        QString reason;
        if (!copyDestination(doc, ruleIndex, sub, text, &destination, &reason)) {
            WriteErrorLogLine(
                doc.output, QStringLiteral(" not copied by rule ") + ruleName + QStringLiteral(": "), reason);
            return false;
        }
        showLabels(doc.document, QStringLiteral("Copying to:"), ruleName);
        Common_Functions::MakeDirectoryTree(FileSystem::GetParentFolderName(destination), false);
        QString newFile;
        if (!FileSystem::FileExists(destination)) {
            newFile = destination;
        } else {
            const QString extension =
                doc.format == QLatin1String("TIF") ? QStringLiteral("tif") : QStringLiteral("pdf");
            for (int32_t version = 1; version <= kOutputsMaxVersions && newFile.isEmpty(); ++version) {
                const QString candidate = Common_Functions::ChangeFileExtension(
                    Common_Functions::AddFileNameSuffix(destination, QStringLiteral("_%1").arg(version)),
                    extension);
                if (!FileSystem::FileExists(candidate)) newFile = candidate;
            }
            if (newFile.isEmpty())
                critical(QStringLiteral("Unable to create sub version, all 999 are already in use!"));
        }
        if (!newFile.isEmpty()) {
            if (!Common_Functions::CopyFileOver(doc.output, newFile))
                Err::raise(Err::PathFileAccessError, kOutputsProcedure,
                           QStringLiteral("Cannot copy ") + doc.output + QStringLiteral(" to ") + newFile);
            if (doc.route.MaintainCreatedDate() && doc.format == QLatin1String("TIF")) {
                ImageControl picture;
                DateTime_Code::SetFileCreationDateTime(newFile, Image_Code::GetImageDate(picture, newFile));
            }
            if (doc.route.RoutingType() == kOutputsZdxRouting && doc.route.RouteZDXIndexFile()) {
                ZDX_Code::UpdateAndCopyZDXIndexFile(doc.output, newFile);
                Common_Functions::DeleteFileIfExists(
                    Common_Functions::ChangeFileExtension(doc.output, QStringLiteral("txt")));
            }
        }
        return true;
    });
    if (!copied) {
        showErrorButton();
        critical(QStringLiteral("Routing Filecopy failed"));
        MoveToErrorFolder(doc.output,
                          QStringLiteral(" FAILED copied by rule ") + ruleName + QStringLiteral(" to "),
                          destination, doc.keywords());
        return false;
    }
    Trap(kOutputsModule, kOutputsProcedure, [&] {
        doc.auditLine(doc.output, QStringLiteral(" copied by rule ") + ruleName + QStringLiteral(" to "),
                      destination);
        doc.writeAuditRow(doc.output, doc.rule.TargetPath(), QString(), QString());
    });
    showCaption(QStringLiteral("Copy Successful to:"));
    return true;
}

void emailOutput(RoutedDocument& doc)
{
    const QString ruleName = doc.rule.name();
    const QString to = doc.rule.TargetEmail();
    showLabels(doc.output, QStringLiteral("Emailing to:"), ruleName);
    const bool sent = TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
        UserSettings_Class& user = RequireUserSettings();
        return Email_Code::SendEmail(true, user.SMTPConfigured(), user.SMTPLogin(), user.SMTPPassword(),
                                     user.SMTPSendersName(), user.SMTPReplyAddress(), to, QString(),
                                     QStringLiteral("Velmora Routing Email Job Notification"),
                                     doc.rule.TargetEmailMessage(), doc.output, false);
    });
    if (sent) {
        showCaption(QStringLiteral("Email Successful to:"));
        Trap(kOutputsModule, kOutputsProcedure, [&] {
            doc.auditLine(doc.output, QStringLiteral(" emailed by rule ") + ruleName + QStringLiteral(" to "),
                          to);
            doc.writeAuditRow(doc.output, QString(), to, QString());
        });
        return;
    }
    showErrorButton();
    showCaption(QStringLiteral("Email Failed to:"));
    MoveToErrorFolder(doc.output,
                      QStringLiteral(" FAILED emailed by rule ") + ruleName + QStringLiteral(" to "), to,
                      doc.keywords());
}

bool ftpOutput(RoutedDocument& doc)
{
    const QString ruleName = doc.rule.name();
    const QString server = doc.rule.FTPServer();
    showLabels(doc.output, QStringLiteral("Ftp'ing to:"), ruleName);
    const bool sent = TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
        Profile_Code::FtpPutRequest put;
        put.server = server;
        put.port = doc.rule.FTPPort();
        put.user = doc.rule.FTPUser();
        put.password = doc.rule.FTPPassword();
        put.remoteFolder = doc.rule.FTPFolder();
        put.localFolder = doc.route.SourcePath();
        put.file = doc.output;
        put.security.tls = doc.rule.FTPAllowPlain() ? Ftp::TlsPolicy::WhenOffered : Ftp::TlsPolicy::Required;
        put.security.caFile = doc.rule.FTPCAFile();
        return TransferFtpFiles(put, kOutputsProcedure);
    });
    if (sent) {
        showCaption(QStringLiteral("Ftp Successful to:"));
        Trap(kOutputsModule, kOutputsProcedure, [&] {
            doc.auditLine(doc.output, QStringLiteral(" ftp'ed by rule ") + ruleName + QStringLiteral(" to "),
                          server);
            doc.writeAuditRow(doc.output, QString(), QString(), server);
        });
        return true;
    }
    showErrorButton();
    showCaption(QStringLiteral("Ftp Failed to:"));
    MoveToErrorFolder(doc.output,
                      QStringLiteral(" FAILED ftp'ed by rule ") + ruleName + QStringLiteral(" to "), server,
                      doc.keywords());
    return false;
}

bool faxOutput(RoutedDocument& doc, bool discardFirstPage)
{
    const QString ruleName = doc.rule.name();
    QString faxed = doc.output;
    if (doc.format != QLatin1String("TIF")) {
        faxed = Common_Functions::ChangeFileExtension(doc.output, QStringLiteral("tif"));
        if (discardFirstPage) DiscardFirstTiffPage(faxed);
    }
    const QString number = doc.rule.TargetFaxNumber();
    if (number.isEmpty()) {
        critical(QStringLiteral("There is no fax number specified for the rule ") + ruleName +
                 QLatin1Char('!'));
        return false;
    }
    if (!IsFaxNumber(number)) {
        const QString text = QStringLiteral("The fax number of the rule ") + ruleName +
                             QStringLiteral(" is not a number of digits only: ") + number;
        Debug_Code::LogError(kOutputsModule, kOutputsProcedure, text);
        Trap(kOutputsModule, kOutputsProcedure,
             [&] { WriteErrorLogLine(faxed, QStringLiteral(" not faxed: "), text); });
        critical(text);
        return false;
    }
    const QString outbound = doc.route.OutboundFaxesPath();
    if (outbound.isEmpty()) {
        critical(QStringLiteral("There is no outbound fax directory specified on the Routing Input tab!"));
        return false;
    }
    bool submitted = false;
    bool copyFailed = false;
    const bool ran = TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
        const QString sentFolder = FileSystem::BuildPath(outbound, QStringLiteral("Sent_Faxes"));
        Common_Functions::MakeDirectoryTree(sentFolder, false);
        showLabels(faxed, QStringLiteral("Faxing to:"), ruleName);
        if (RouteMonitorHost* monitor = RoutingState().Monitor) monitor->DoEventsTimes(1);
        const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                                QLatin1Char('_') + FileSystem::GetFileName(faxed);
        if (!FileSystem::FileExists(faxed) ||
            !Common_Functions::CopyExistingFile(faxed, FileSystem::BuildPath(sentFolder, stamped), false)) {
            copyFailed = true;
            return true;
        }
        submitted = SubmitFax(sentFolder, stamped, number);
        return true;
    });
    if (!ran || copyFailed) {
        critical(QStringLiteral("Routing Submit Fax failed"),
                 copyFailed ? QStringLiteral("Submit Fax Failed") : QString());
        return false;
    }
    if (!submitted) {
        critical(QStringLiteral("Error sending fax using WinFax Pro!"));
        return false;
    }
    Trap(kOutputsModule, kOutputsProcedure, [&] {
        doc.auditLine(faxed, QStringLiteral(" faxed by rule ") + ruleName + QStringLiteral(" to "), number);
        doc.writeAuditRow(faxed, QString(), number, QString());
    });
    showCaption(QStringLiteral("Faxed Successful to:"));
    return true;
}

// Backups and printing; false when the backup copy failed.
bool backupsAndPrint(RoutedDocument& doc, const QString& text)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString backupFolder = FileSystem::BuildPath(doc.route.AuditPath(), today);
    const QString backup = FileSystem::BuildPath(backupFolder, FileSystem::GetFileName(doc.document));
    Trap(kOutputsModule, kOutputsProcedure,
         [&] { Common_Functions::MakeDirectoryTree(backupFolder, false); });
    if (doc.route.BackupAuditImages() && !Common_Functions::CopyFileOver(doc.document, backup)) {
        critical(QStringLiteral("Routing Backup Copy failed"), QStringLiteral("Backup Failed"));
        return false;
    }
    if (doc.route.BackupOCROutputText()) SaveOCROutputText(backup, text);
    if (doc.route.PrintEachDocument() && Image_Code::PrintDocument(doc.document))
        Trap(kOutputsModule, kOutputsProcedure, [&] {
            doc.auditLine(doc.document, QStringLiteral(" printed to the"),
                          QStringLiteral(" windows default printer"));
        });
    return true;
}

// The PDF made from the document for the rule's output format 1 or 2.
QString pdfFileFor(Route_Class& route, const QString& document)
{
    if (route.OCREngine() == 0) return Common_Functions::ChangeFileExtension(document, QStringLiteral("pdf"));
    return RequireUserSettings().OCRPageFile(QStringLiteral("pdf"));
}
} // namespace

bool RouteDocument(const QString& document, const QString& target, const QString& sub, const QString& text)
{
    Route_Class* route = SettingsIfLoaded() ? SettingsIfLoaded()->CurrentRoute() : nullptr;
    if (!route) {
        Debug_Code::LogError(kOutputsModule, kOutputsProcedure, QStringLiteral("There is no current route"));
        return false;
    }
    // The routing text: up to its first form feed, at most 4000 characters.
    QString routingText = text;
    if (!routingText.isEmpty()) {
        const qsizetype formFeed = routingText.indexOf(u'\f');
        if (formFeed >= 0) routingText.truncate(formFeed);
        routingText.truncate(4000);
        if (RouteMonitorHost* monitor = RoutingState().Monitor) monitor->SetOCRText(routingText);
    }

    int32_t ruleIndex = 0;
    const bool ruleByFirst = TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
        if (route->RoutingType() != kOutputsZdxRouting) return false;
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        return zdx && !zdx->UsesFieldAsRoutingText();
    });
    if (!ruleByFirst) ruleIndex = MatchRule(routingText);
    const auto rule = route->RoutingRules().item_index(ruleIndex);
    if (!rule) {
        Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                             QStringLiteral("The route has no rule %1").arg(ruleIndex));
        return false;
    }

    // The output file O is the target (P, or a name beside P built from ZDX fields): a
    // target anywhere else is refused before anything is written.
    if (target != document) {
        QString checked;
        QString reason;
        if (!OutputPaths::CheckOutputPath(FileSystem::GetParentFolderName(document), QString(),
                                          FileSystem::GetFileName(target), &checked, &reason) ||
            !FileSystem::IsSameFile(checked, target)) {
            const QString why = reason.isEmpty() ? QStringLiteral("it is not beside the document") : reason;
            Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                                 QStringLiteral("The output name ") + target +
                                     QStringLiteral(" is refused: ") + why);
            Trap(kOutputsModule, kOutputsProcedure,
                 [&] { WriteErrorLogLine(document, QStringLiteral(" output name refused: "), why); });
            return false;
        }
    }

    RoutedDocument doc{*route, *rule, document, target, QStringLiteral("TIF"), QString()};
    const bool forceTif = route->ForceTIFOnly();
    const int32_t outputFormat = rule->OutputFormat();
    QString source = document;
    if (!forceTif && (outputFormat == 1 || outputFormat == 2)) {
        source = pdfFileFor(*route, document);
        Trap(kOutputsModule, kOutputsProcedure, [&] {
            PDF_Code::ConvertTiffToPdf(document, source, outputFormat == 2, route->OCREngine(), false, false,
                                       route->UseOPSilentMode(), true);
        });
    }
    if (!forceTif && outputFormat != 0) {
        doc.format = outputFormat == 1 ? QStringLiteral("PDF") : QStringLiteral("PDFTS");
        doc.output = Common_Functions::ChangeFileExtension(target, QStringLiteral("pdf"));
    }
    if (source.compare(doc.output, Qt::CaseInsensitive) != 0)
        Trap(kOutputsModule, kOutputsProcedure, [&] {
            if (!Common_Functions::CopyFileOver(source, doc.output))
                Err::raise(Err::PathFileAccessError, kOutputsProcedure,
                           QStringLiteral("Cannot copy ") + source + QStringLiteral(" to ") + doc.output);
        });

    const bool discardFirstPage =
        rule->name().toUpper() != RouteRule_Class::Unmatched && route->DiscardFirstPage();
    if (discardFirstPage) DiscardFirstOutputPage(doc.output, doc.format);

    TrapQuietly([&] {
        ImageControl picture;
        doc.imageDate = Image_Code::GetImageDateText(picture, document);
    });

    if (rule->OutputOption(0) && !copyOutput(doc, ruleIndex, sub, routingText)) return false;
    if (rule->OutputOption(1) && !rule->TargetEmail().isEmpty()) emailOutput(doc);
    bool result = true;
    if (rule->OutputOption(2)) result = ftpOutput(doc);
    if (rule->OutputOption(3) && !faxOutput(doc, discardFirstPage)) return false;
    if (!backupsAndPrint(doc, routingText)) return false;
    return result;
}

} // namespace Routing_Code
