#include "routing/engine/RoutedOutputs.h"

#include "audit/Audit_Code_Writers.h"
#include "capture/Image_Code_OutgoingFile.h"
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
#include "output/DocumentHandover.h"
#include "output/OutputPaths.h"
#include "output/PDF_Code_TiffToText.h"
#include "output/Profile_Code_Destinations.h"
#include "platform/ftp/FtpClient.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutingFax.h"
#include "routing/engine/RoutingFtp.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingJournal.h"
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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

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

// One routed document under its rule: what every output of RouteDocument shares.
struct RoutedDocument
{
    Route_Class& route;
    RouteRule_Class& rule;
    QString document; // P
    QString output;   // O
    QString format;   // "TIF", "PDF" or "PDFTS"
    QString imageDate;
    DocumentJournal* journal = nullptr;   // the pass's record of this document's outputs
    DocumentHandover* handover = nullptr; // what the document left for, and what was made
    QMap<int32_t, int> wanted;            // each output's number in handover
    // What leaves for each file the outputs send: the file, or its copy as it is seen.
    std::map<QString, std::unique_ptr<Image_Code::OutgoingFile>> outgoing;

    // The file that leaves in place of file (the copy, FTP and fax outputs): the file
    // itself, or a TIFF's copy with its black-outs burnt in under the same name, made once
    // for the document and kept while it is routed. Empty with the reason when that copy
    // could not be made: the output must not go then.
    QString leaving(const QString& file, QString* reason)
    {
        auto found = outgoing.find(file);
        if (found == outgoing.end()) {
            auto made = std::make_unique<Image_Code::OutgoingFile>(file);
            QString why;
            if (!made->make(&why)) {
                *reason = QStringLiteral("it cannot leave with its black-outs burnt in: ") + why;
                Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                                     QStringLiteral("Routing: %1 %2").arg(file, *reason));
                return QString();
            }
            found = outgoing.emplace(file, std::move(made)).first;
        }
        return found->second->path();
    }

    void want(RoutedOutput o, const QString& what)
    {
        if (handover) wanted.insert(int32_t(o), handover->want(what));
    }
    void handedOver(RoutedOutput o, const QString& file = QString(), const QString& sameAs = QString()) const
    {
        if (handover) handover->made(wanted.value(int32_t(o), -1), file, sameAs);
    }
    // The output failed: the first failure of the document is its one error line when the
    // pass sets it aside (text and target as the line names them).
    void fail(RoutedOutput o, const QString& text, const QString& target) const
    {
        RoutingGlobals& state = RoutingState();
        if (state.FailureText.isEmpty()) {
            state.FailureFile = FileSystem::GetFileName(output);
            state.FailureText = text;
            state.FailureTarget = target;
        } else {
            // A later failure of the same document is logged beside the first.
            WriteRecordLine(kOutputsModule, kOutputsProcedure,
                            QStringLiteral("the error line ") + FileSystem::GetFileName(output) + text + target,
                            [&] { WriteErrorLogLine(output, text, target); });
        }
        if (handover)
            handover->failed(wanted.value(int32_t(o), -1), FileSystem::GetFileName(output) + text + target);
    }

    OutputStep stepOf(RoutedOutput o) const { return journal ? journal->step(o) : OutputStep::None; }
    [[nodiscard]] bool recordedResult(RoutedOutput o) const { return !journal || journal->result(o); }
    // Records that the output begins; false when the record cannot be written: the output
    // is then not made (a run taken up again could not tell it was), and the document is
    // held in the work folder with the reason (see DocumentJournal::unwritten).
    [[nodiscard]] bool begin(RoutedOutput o, const QByteArray& note = QByteArray()) const
    {
        if (!journal || journal->begin(o, note)) return true;
        Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                             QStringLiteral("Routing: no output of %1 is made: %2")
                                 .arg(document, journal->unwritten()));
        RoutingGlobals& state = RoutingState();
        state.FailureFile = FileSystem::GetFileName(document);
        state.FailureText = QStringLiteral(" held in the work folder: its outputs are not made while their "
                                           "record cannot be written (");
        state.FailureTarget = journal->unwritten() + u')';
        return false;
    }
    // The document's outputs stop: one of them could not record its beginning.
    [[nodiscard]] bool unrecorded() const { return journal && !journal->unwritten().isEmpty(); }
    QByteArray noteOf(RoutedOutput o) const { return journal ? journal->note(o) : QByteArray(); }
    void made(RoutedOutput o) const
    {
        if (journal) journal->made(o);
    }
    void done(RoutedOutput o, bool ok) const
    {
        if (journal) journal->done(o, ok);
    }
    // An e-mail, FTP upload or fax that was begun by a run that ended before it was
    // recorded: nobody can tell whether it went, so it goes again, and the log says so.
    void noteSentAgain(RoutedOutput o, const QString& what, const QString& to) const
    {
        if (stepOf(o) != OutputStep::Begun) return;
        Debug_Code::LogMessage(QStringLiteral("Routing: the %1 of %2 to %3 was begun when routing ended and "
                                              "may have gone; it is sent again")
                                   .arg(what, document, to),
                               Debug_Code::Warning);
        // The debug log starts afresh at each start; the route's error log keeps the note.
        const QString again = QStringLiteral(" sent again by rule ") + rule.name() + QStringLiteral(" (the ") +
                              what + QStringLiteral(" was begun when routing ended and may have gone) to ");
        WriteRecordLine(kOutputsModule, kOutputsProcedure,
                        QStringLiteral("the error line ") + FileSystem::GetFileName(output) + again + to,
                        [&] { WriteErrorLogLine(output, again, to); });
    }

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
        // What the row records was delivered already: a row the database did not take is
        // named in the debug log, and the delivery stands.
        if (!Audit_Code::AuditEvent(row))
            Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                                 QStringLiteral("Routing: not written: the audit row of ") + outputFile + u' ' +
                                     email + ftpServer + outputFolder);
    }
    // The output's audit line, written once: where it goes is recorded before it is written,
    // and a run taken up again after a kill that came once it was written finds it there.
    void auditLine(RoutedOutput o, const QString& file, const QString& action, const QString& target) const
    {
        if (!route.EnableAuditLog()) return;
        if (journal) {
            if (AuditLogLineWrittenSince(journal->logPlace(o), file, action, target)) {
                Debug_Code::LogMessage(
                    QStringLiteral("Routing: the audit line of %1%2%3 was written before routing ended")
                        .arg(FileSystem::GetFileName(file), action, target),
                    Debug_Code::Info);
                return;
            }
            journal->setLogPlace(o, NextAuditLogPlace());
        }
        WriteAuditLogLine(file, action, target, keywords());
        ReachedOutputStep(o, "logged");
    }
};

// The copy's destination D for the output file: the rule's TargetPath, the sub-folder and
// the file name, every part taken from outside values (barcode text, ZDX values, source
// sub-folders) through the output path check, so that D lies inside the target folder.
// written is D as the logs name it, also when the check refuses it.
[[nodiscard]] bool copyDestination(RoutedDocument& doc, int32_t ruleIndex, QString sub, const QString& text,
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
    // The document's own name is kept as it arrived; a barcode text naming the copy is
    // held to the names every output takes.
    QString checked;
    const bool ownName = fileName == outputName;
    if (!(ownName ? OutputPaths::CheckArrivedOutputPath(folder, subFolder, fileName, &checked, reason)
                  : OutputPaths::CheckOutputPath(folder, subFolder, fileName, &checked, reason)))
        return false;
    *written = checked;
    return true;
}

// The names a routed file may take in a folder where an earlier delivery may stand, in
// order: D, then its version names D_1 .. D_999 (with the given extension).
QString versionName(const QString& destination, int32_t version, const QString& extension)
{
    if (version == 0) return destination;
    return Common_Functions::ChangeFileExtension(
        Common_Functions::AddFileNameSuffix(destination, QStringLiteral("_%1").arg(version)), extension);
}

// The extension of the copy: the output format's.
QString copyExtension(const RoutedDocument& doc)
{
    return doc.format == QLatin1String("TIF") ? QStringLiteral("tif") : QStringLiteral("pdf");
}

// The copy of source a run that ended after beginning it made: the newest of D and its
// version names, when it holds source's bytes (the copy was made; the run ended before
// recording it). A name copyToFreeName passed over for its companion's sake (free) does
// not end the names it took in turn.
QString copyMadeBefore(const QString& source, const QString& destination, const QString& extension,
                       const std::function<bool(const QString&)>& free = {})
{
    QString newest;
    for (int32_t version = 0; version <= kOutputsMaxVersions; ++version) {
        const QString name = versionName(destination, version, extension);
        if (FileSystem::FileExists(name))
            newest = name;
        else if (!free || free(name))
            break;
    }
    return !newest.isEmpty() && Handover_Code::SameBytes(source, newest) ? newest : QString();
}

// Copies source to the first free name of D and its versions, never over an earlier file
// (a name taken meanwhile is passed), nameless until whole. free, when given, must also
// hold for the name (a companion name that must be free too). The name taken, or empty
// with the reason.
QString copyToFreeName(const QString& source, const QString& destination, const QString& extension,
                       QString* reason, const std::function<bool(const QString&)>& free = {})
{
    for (int32_t version = 0; version <= kOutputsMaxVersions; ++version) {
        const QString candidate = versionName(destination, version, extension);
        if (FileSystem::FileExists(candidate) || (free && !free(candidate))) continue;
        const int err = FileOps::copyToNew(source, candidate);
        if (err == EEXIST) continue;
        if (err != 0) {
            *reason = QString::fromLocal8Bit(std::strerror(err));
            return QString();
        }
        return candidate;
    }
    *reason = QStringLiteral("Unable to create sub version, all 999 are already in use!");
    return QString();
}

// The copy of source under D or a free version name of it: the one a run that ended after
// beginning it made (begun), else a new one (copyToFreeName). Empty with the reason.
QString copyOnceToFreeName(const QString& source, const QString& destination, const QString& extension,
                           bool begun, QString* reason, const std::function<bool(const QString&)>& free = {})
{
    const QString made = begun ? copyMadeBefore(source, destination, extension, free) : QString();
    return made.isEmpty() ? copyToFreeName(source, destination, extension, reason, free) : made;
}

// Whether the copy carries the document's index file (ZDX routes with RouteZDXIndexFile).
[[nodiscard]] bool copyCarriesIndex(const RoutedDocument& doc)
{
    return doc.route.RoutingType() == kOutputsZdxRouting && doc.route.RouteZDXIndexFile();
}

// The copy output (step "copy" of RouteDocument); false after the copy failure.
[[nodiscard]] bool copyOutput(RoutedDocument& doc, int32_t ruleIndex, const QString& sub, const QString& text)
{
    const OutputStep step = doc.stepOf(RoutedOutput::Copy);
    if (step == OutputStep::Done) {
        const bool ok = doc.recordedResult(RoutedOutput::Copy);
        if (ok) doc.handedOver(RoutedOutput::Copy);
        return ok;
    }
    const QString ruleName = doc.rule.name();
    QString destination;
    QString reason;
    const bool copied = TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
        if (!copyDestination(doc, ruleIndex, sub, text, &destination, &reason)) return false;
        if (step == OutputStep::Made) return true; // its log lines follow
        showLabels(doc.document, QStringLiteral("Copying to:"), ruleName);
        Common_Functions::MakeDirectoryTree(FileSystem::GetParentFolderName(destination), false);
        // A ZDX route's index file follows the copy's name: that name must be free too.
        const bool withIndex = copyCarriesIndex(doc);
        const auto indexFree = [&](const QString& name) {
            return !withIndex ||
                   !FileSystem::FileExists(Common_Functions::ChangeFileExtension(name, QStringLiteral("txt")));
        };
        // What goes into the folder is the output as it is seen, under the output's name.
        const QString sent = doc.leaving(doc.output, &reason);
        if (sent.isEmpty()) return false;
        QString newFile = step == OutputStep::Begun
                              ? copyMadeBefore(sent, destination, copyExtension(doc), indexFree)
                              : QString();
        if (!newFile.isEmpty()) {
            Debug_Code::LogMessage(
                QStringLiteral("Routing: the copy of %1 to %2 was made before routing ended")
                    .arg(doc.output, newFile),
                Debug_Code::Info);
        } else {
            if (!doc.begin(RoutedOutput::Copy)) return false;
            // A copy that was not made fails the document: the pass sets it aside in the error
            // folder, or halts at it (Halt on Error).
            newFile = copyToFreeName(sent, destination, copyExtension(doc), &reason, indexFree);
            if (newFile.isEmpty()) return false;
        }
        {
            if (doc.route.MaintainCreatedDate() && doc.format == QLatin1String("TIF")) {
                ImageControl picture;
                // The copy stands without it; the debug log names the date it lacks.
                if (!DateTime_Code::SetFileCreationDateTime(newFile, Image_Code::GetImageDate(picture, newFile)))
                    Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                                         QStringLiteral("Routing: the copy %1 keeps its own creation date").arg(newFile));
            }
            if (copyCarriesIndex(doc)) {
                // The document goes with its index file or not at all: a copy whose index
                // file could not be made is taken back, and the document fails.
                if (!ZDX_Code::UpdateAndCopyZDXIndexFile(doc.output, newFile)) {
                    reason = Err::current().description;
                    Common_Functions::DeleteFileIfExists(newFile);
                    return false;
                }
                Common_Functions::DeleteFileIfExists(
                    Common_Functions::ChangeFileExtension(doc.output, QStringLiteral("txt")));
                // The output without page 1 carried the document's index file: both go.
                if (FileSystem::IsSameFile(doc.output, PageCutOutputPath(doc.document)))
                    Common_Functions::DeleteFileIfExists(
                        Common_Functions::ChangeFileExtension(doc.document, QStringLiteral("txt")));
            }
        }
        doc.made(RoutedOutput::Copy);
        doc.handedOver(RoutedOutput::Copy, newFile, sent);
        return true;
    });
    if (!copied && doc.unrecorded()) return false;
    if (!copied) {
        // Routing runs unattended: the failure is logged, never waits on a box; the pass
        // sets the document aside (or halts at it) with this line.
        if (reason.isEmpty()) reason = Err::current().description;
        Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                             QStringLiteral("Routing Filecopy failed: ") + doc.output +
                                 QStringLiteral(" to ") + destination + QStringLiteral(": ") + reason);
        doc.fail(RoutedOutput::Copy,
                 QStringLiteral(" FAILED copied by rule ") + ruleName + QStringLiteral(" to "),
                 reason.isEmpty() ? destination : destination + QStringLiteral(" (") + reason + u')');
        doc.done(RoutedOutput::Copy, false);
        return false;
    }
    if (step == OutputStep::Made) doc.handedOver(RoutedOutput::Copy);
    WriteRecordLine(kOutputsModule, kOutputsProcedure, QStringLiteral("the audit line of the copy of ") + doc.output, [&] {
        doc.auditLine(RoutedOutput::Copy, doc.output,
                      QStringLiteral(" copied by rule ") + ruleName + QStringLiteral(" to "), destination);
        doc.writeAuditRow(doc.output, doc.rule.TargetPath(), QString(), QString());
    });
    doc.done(RoutedOutput::Copy, true);
    showCaption(QStringLiteral("Copy Successful to: ") + FileSystem::GetParentFolderName(destination));
    return true;
}

// The e-mail output; false after its failure (or when its beginning could not be recorded).
[[nodiscard]] bool emailOutput(RoutedDocument& doc)
{
    const OutputStep step = doc.stepOf(RoutedOutput::Email);
    if (step == OutputStep::Done) {
        const bool ok = doc.recordedResult(RoutedOutput::Email);
        if (ok) doc.handedOver(RoutedOutput::Email);
        return ok;
    }
    const QString ruleName = doc.rule.name();
    const QString to = doc.rule.TargetEmail();
    showLabels(doc.output, QStringLiteral("Emailing to:"), ruleName);
    bool sent = step == OutputStep::Made;
    QString why;
    if (!sent && !FileSystem::FileExists(doc.output)) {
        // A message never goes without the document it carries.
        why = QStringLiteral("its attachment ") + doc.output + QStringLiteral(" is missing");
        Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                             QStringLiteral("Routing: the e-mail to ") + to + QStringLiteral(" is not sent: ") + why);
    } else if (!sent) {
        doc.noteSentAgain(RoutedOutput::Email, QStringLiteral("e-mail"), to);
        if (!doc.begin(RoutedOutput::Email)) return false;
        sent = TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
            UserSettings_Class& user = RequireUserSettings();
            return Email_Code::SendEmail(true, user.SMTPConfigured(), user.SMTPLogin(), user.SMTPPassword(),
                                         user.SMTPSendersName(), user.SMTPReplyAddress(), to, QString(),
                                         QStringLiteral("Velmora Routing Email Job Notification"),
                                         doc.rule.TargetEmailMessage(), doc.output, false);
        });
        if (sent) doc.made(RoutedOutput::Email);
    }
    if (sent) {
        showCaption(QStringLiteral("Email Successful to:"));
        WriteRecordLine(kOutputsModule, kOutputsProcedure, QStringLiteral("the audit line of the email of ") + doc.output, [&] {
            doc.auditLine(RoutedOutput::Email, doc.output,
                          QStringLiteral(" emailed by rule ") + ruleName + QStringLiteral(" to "), to);
            doc.writeAuditRow(doc.output, QString(), to, QString());
        });
        doc.done(RoutedOutput::Email, true);
        doc.handedOver(RoutedOutput::Email);
        return true;
    }
    showCaption(QStringLiteral("Email Failed to:"));
    doc.fail(RoutedOutput::Email, QStringLiteral(" FAILED emailed by rule ") + ruleName + QStringLiteral(" to "),
             why.isEmpty() ? to : to + QStringLiteral(" (") + why + u')');
    doc.done(RoutedOutput::Email, false);
    return false;
}

[[nodiscard]] bool ftpOutput(RoutedDocument& doc)
{
    const OutputStep step = doc.stepOf(RoutedOutput::Ftp);
    if (step == OutputStep::Done) {
        const bool ok = doc.recordedResult(RoutedOutput::Ftp);
        if (ok) doc.handedOver(RoutedOutput::Ftp);
        return ok;
    }
    const QString ruleName = doc.rule.name();
    const QString server = doc.rule.FTPServer();
    showLabels(doc.output, QStringLiteral("Ftp'ing to:"), ruleName);
    // The put's temporary name on the server is recorded before it starts: a put begun by a
    // run that ended (a kill) goes to the same name again, so its part file does not stay.
    // The name it takes on the server is recorded (after a line break) before it is renamed
    // to it: a put renamed before the run ended is found there and not made again.
    const QList<QByteArray> note = doc.noteOf(RoutedOutput::Ftp).split('\n');
    QByteArray temporaryName = note.value(0);
    const QByteArray takenUp = note.value(1);
    if (step != OutputStep::Made) {
        if (takenUp.isEmpty()) doc.noteSentAgain(RoutedOutput::Ftp, QStringLiteral("FTP upload"), server);
        if (!Ftp::FtpClient::isTemporaryName(temporaryName))
            temporaryName = Ftp::FtpClient::newTemporaryName();
        if (takenUp.isEmpty() && !doc.begin(RoutedOutput::Ftp, temporaryName)) return false;
    }
    QByteArray storedAs;
    // What goes to the server is the output as it is seen, under the output's name.
    QString leavingReason;
    const QString leaving = step == OutputStep::Made ? doc.output : doc.leaving(doc.output, &leavingReason);
    if (leaving.isEmpty()) {
        showCaption(QStringLiteral("Ftp Failed to:"));
        doc.fail(RoutedOutput::Ftp, QStringLiteral(" FAILED ftp'ed by rule ") + ruleName + QStringLiteral(" to "),
                 server + QStringLiteral(" (") + leavingReason + u')');
        doc.done(RoutedOutput::Ftp, false);
        return false;
    }
    const bool sent = step == OutputStep::Made || TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
                          Profile_Code::FtpPutRequest put;
                          put.server = server;
                          put.port = doc.rule.FTPPort();
                          put.user = doc.rule.FTPUser();
                          put.password = doc.rule.FTPPassword();
                          put.remoteFolder = doc.rule.FTPFolder();
                          put.localFolder = doc.route.SourcePath();
                          put.file = leaving;
                          put.security.tls = doc.rule.FTPAllowPlain() ? Ftp::TlsPolicy::WhenOffered
                                                                      : Ftp::TlsPolicy::Required;
                          put.security.caFile = doc.rule.FTPCAFile();
                          put.temporaryName = temporaryName;
                          // An earlier file of the name on the server stays: the document takes
                          // a free name beside it, as the copy does in a folder.
                          const QByteArray remoteName = FileSystem::GetFileName(doc.output).toUtf8();
                          put.naming.versionName = [&](int32_t version) {
                              return versionName(QString::fromUtf8(remoteName), version,
                                                 FileSystem::GetExtensionName(doc.output))
                                  .toUtf8();
                          };
                          put.naming.maxVersions = kOutputsMaxVersions;
                          put.naming.naming = [&](const QByteArray& name) {
                              return doc.begin(RoutedOutput::Ftp, temporaryName + '\n' + name);
                          };
                          put.naming.takenUp = takenUp;
                          put.naming.storedAs = &storedAs;
                          const bool transferred = TransferFtpFiles(put, kOutputsProcedure);
                          if (transferred) doc.made(RoutedOutput::Ftp);
                          return transferred;
                      });
    if (sent) {
        showCaption(QStringLiteral("Ftp Successful to:"));
        if (!storedAs.isEmpty() && storedAs != FileSystem::GetFileName(doc.output).toUtf8())
            Debug_Code::LogMessage(QStringLiteral("Routing: an earlier file of the name of %1 stays on the FTP server "
                                                  "%2; it is stored as %3")
                                       .arg(doc.output, server, QString::fromUtf8(storedAs)),
                                   Debug_Code::Info);
        WriteRecordLine(kOutputsModule, kOutputsProcedure, QStringLiteral("the audit line of the ftp of ") + doc.output, [&] {
            doc.auditLine(RoutedOutput::Ftp, doc.output,
                          QStringLiteral(" ftp'ed by rule ") + ruleName + QStringLiteral(" to "), server);
            doc.writeAuditRow(doc.output, QString(), QString(), server);
        });
        doc.done(RoutedOutput::Ftp, true);
        doc.handedOver(RoutedOutput::Ftp);
        return true;
    }
    showCaption(QStringLiteral("Ftp Failed to:"));
    doc.fail(RoutedOutput::Ftp, QStringLiteral(" FAILED ftp'ed by rule ") + ruleName + QStringLiteral(" to "),
             server);
    doc.done(RoutedOutput::Ftp, false);
    return false;
}

[[nodiscard]] bool faxOutput(RoutedDocument& doc, bool discardFirstPage)
{
    const OutputStep step = doc.stepOf(RoutedOutput::Fax);
    if (step == OutputStep::Done) {
        const bool ok = doc.recordedResult(RoutedOutput::Fax);
        if (ok) doc.handedOver(RoutedOutput::Fax);
        return ok;
    }
    const QString ruleName = doc.rule.name();
    QString faxed = doc.output;
    if (doc.format != QLatin1String("TIF")) {
        faxed = Common_Functions::ChangeFileExtension(doc.output, QStringLiteral("tif"));
        // Once the fax was begun, its page 1 is already gone.
        QString reason;
        if (discardFirstPage && step == OutputStep::None && !DiscardFirstTiffPage(faxed, &reason)) {
            Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                                 QStringLiteral("Routing Submit Fax failed: ") + faxed + QStringLiteral(": ") + reason);
            doc.fail(RoutedOutput::Fax,
                     QStringLiteral(" FAILED faxed by rule ") + ruleName + QStringLiteral(" to "),
                     doc.rule.TargetFaxNumber() + QStringLiteral(": ") + reason);
            doc.done(RoutedOutput::Fax, false);
            return false;
        }
    }
    const QString number = doc.rule.TargetFaxNumber();
    // Routing runs unattended: a fax that cannot go is logged and fails the document, which
    // the pass sets aside with this line; no box waits for a click.
    const auto failed = [&](const QString& why) {
        Debug_Code::LogError(kOutputsModule, kOutputsProcedure, why);
        doc.fail(RoutedOutput::Fax,
                 QStringLiteral(" FAILED faxed by rule ") + ruleName + QStringLiteral(" to "),
                 (number.isEmpty() ? QString() : number + QStringLiteral(": ")) + why);
        doc.done(RoutedOutput::Fax, false);
        return false;
    };
    if (number.isEmpty())
        return failed(QStringLiteral("There is no fax number specified for the rule ") + ruleName +
                      QLatin1Char('!'));
    if (!IsFaxNumber(number))
        return failed(QStringLiteral("The fax number of the rule ") + ruleName +
                      QStringLiteral(" is not a number of digits only"));
    const QString outbound = doc.route.OutboundFaxesPath();
    if (outbound.isEmpty())
        return failed(
            QStringLiteral("There is no outbound fax directory specified on the Routing Input tab!"));
    bool submitted = step == OutputStep::Made;
    bool copyFailed = false;
    QString submitError;
    QString leavingReason;
    if (!submitted) {
        doc.noteSentAgain(RoutedOutput::Fax, QStringLiteral("fax"), number);
        if (!doc.begin(RoutedOutput::Fax)) return false;
    }
    const bool ran =
        submitted || TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
            const QString sentFolder = FileSystem::BuildPath(outbound, QStringLiteral("Sent_Faxes"));
            Common_Functions::MakeDirectoryTree(sentFolder, false);
            showLabels(faxed, QStringLiteral("Faxing to:"), ruleName);
            if (RouteMonitorHost* monitor = RoutingState().Monitor) monitor->DoEventsTimes(1);
            const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                                    QLatin1Char('_') + FileSystem::GetFileName(faxed);
            if (!FileSystem::FileExists(faxed)) {
                copyFailed = true;
                return true;
            }
            // What is faxed is the document as it is seen.
            const QString leaving = doc.leaving(faxed, &leavingReason);
            if (leaving.isEmpty()) return true;
            if (!Common_Functions::CopyExistingFile(leaving, FileSystem::BuildPath(sentFolder, stamped), false)) {
                copyFailed = true;
                return true;
            }
            submitted = SubmitFax(sentFolder, stamped, number, &submitError);
            if (submitted)
                doc.made(RoutedOutput::Fax);
            else if (const QString unsent = FileSystem::BuildPath(sentFolder, stamped); !QFile::remove(unsent))
                // a fax that did not go leaves no copy among the sent ones
                Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                                     QStringLiteral("Routing: %1 was not faxed but stays among the sent faxes")
                                         .arg(unsent));
            return true;
        });
    if (!leavingReason.isEmpty())
        return failed(QStringLiteral("Routing Submit Fax failed: ") + FileSystem::GetFileName(faxed) + u' ' +
                      leavingReason);
    if (!ran || copyFailed)
        return failed(copyFailed
                          ? QStringLiteral("Routing Submit Fax failed: the fax could not be copied to ") +
                                FileSystem::BuildPath(outbound, QStringLiteral("Sent_Faxes"))
                          : QStringLiteral("Routing Submit Fax failed"));
    if (!submitted) return failed(QStringLiteral("Error sending fax using WinFax Pro! ") + submitError);
    WriteRecordLine(kOutputsModule, kOutputsProcedure, QStringLiteral("the audit line of the fax of ") + doc.output, [&] {
        doc.auditLine(RoutedOutput::Fax, faxed,
                      QStringLiteral(" faxed by rule ") + ruleName + QStringLiteral(" to "), number);
        doc.writeAuditRow(faxed, QString(), number, QString());
    });
    doc.done(RoutedOutput::Fax, true);
    doc.handedOver(RoutedOutput::Fax);
    showCaption(QStringLiteral("Faxed Successful to:"));
    return true;
}

// The OCR text kept beside a backup: "_OCR_Output" added to its base name, extension "txt".
QString ocrTextName(const QString& backup)
{
    return FileSystem::BuildPath(FileSystem::GetParentFolderName(backup),
                                 FileSystem::GetBaseName(backup) + QStringLiteral("_OCR_Output.txt"));
}

// Keeps text beside the backup: an earlier text of that name (an earlier document's of the
// same name) stays, this one takes a free name; a text a run that ended kept already is
// not kept again. The text goes through a file of its own in the work folder's Lock
// folder, copied as a routed file is.
[[nodiscard]] bool keepOCRText(const RoutedDocument& doc, const QString& backup, const QString& text,
                               bool begun, QString* kept, QString* reason)
{
    const QString scratch = FileSystem::BuildPath(
        FileSystem::BuildPath(FileSystem::GetParentFolderName(doc.document), QStringLiteral("Lock")),
        QStringLiteral("ocr-output.txt"));
    QDir().mkpath(FileSystem::GetParentFolderName(scratch));
    if (!FileOps::writeWhole(scratch, text.toUtf8(), reason)) return false;
    const QString name = ocrTextName(backup);
    *kept = copyOnceToFreeName(scratch, name, QStringLiteral("txt"), begun, reason);
    QFile::remove(scratch);
    return !kept->isEmpty();
}

// Backups and printing; false when the backup copy failed. The backup of an earlier
// document of the same name today stays: this one takes a free name beside it (as the copy
// does), and its OCR text follows that name.
[[nodiscard]] bool backupsAndPrint(RoutedDocument& doc, const QString& text)
{
    const OutputStep step = doc.stepOf(RoutedOutput::Backup);
    if (step == OutputStep::Done) return doc.recordedResult(RoutedOutput::Backup);
    const bool backupWanted = doc.route.BackupAuditImages();
    if (!doc.begin(RoutedOutput::Backup)) return false;
    const QString backupFolder = TodaysFolder(doc.route.AuditPath());
    QString backup = FileSystem::BuildPath(backupFolder, FileSystem::GetFileName(doc.document));
    const bool folderMade = Trap(kOutputsModule, kOutputsProcedure,
                                 [&] { Common_Functions::MakeDirectoryTree(backupFolder, false); });
    const QString folderError = folderMade ? QString() : Err::current().description;
    const bool begun = step == OutputStep::Begun;
    const QString extension = FileSystem::GetExtensionName(doc.document);
    if (backupWanted) {
        // Its OCR text takes the name that follows it: that name must be free too.
        const bool withText = doc.route.BackupOCROutputText();
        const auto textFree = [&](const QString& candidate) {
            return !withText || !FileSystem::FileExists(ocrTextName(candidate));
        };
        QString reason;
        const QString made = folderMade ? copyOnceToFreeName(doc.document, backup, extension, begun, &reason, textFree)
                                        : QString();
        if (!folderMade) reason = QStringLiteral("its folder cannot be made: ") + folderError;
        if (made.isEmpty()) {
            Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                                 QStringLiteral("Routing Backup Copy failed: ") + doc.document +
                                     QStringLiteral(" to ") + backup + QStringLiteral(": ") + reason);
            doc.fail(RoutedOutput::Backup, QStringLiteral(" FAILED backed up to "),
                     backup + QStringLiteral(" (") + reason + u')');
            doc.done(RoutedOutput::Backup, false);
            return false;
        }
        if (made != backup)
            Debug_Code::LogMessage(
                QStringLiteral("Routing: an earlier backup %1 stays; %2 is backed up as %3").arg(backup, doc.document, made),
                Debug_Code::Info);
        backup = made;
        doc.handedOver(RoutedOutput::Backup, backup, doc.document);
    }
    if (doc.route.BackupOCROutputText()) {
        QString kept;
        QString reason;
        if (!keepOCRText(doc, backup, text, begun, &kept, &reason))
            Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                                 QStringLiteral("Routing: the OCR text of %1 could not be kept beside %2: %3")
                                     .arg(doc.document, backup, reason));
    }
    if (doc.route.PrintEachDocument() && Image_Code::PrintDocument(doc.document))
        WriteRecordLine(kOutputsModule, kOutputsProcedure, QStringLiteral("the audit line of the backup of ") + doc.output, [&] {
            doc.auditLine(RoutedOutput::Backup, doc.document, QStringLiteral(" printed to the"),
                          QStringLiteral(" windows default printer"));
        });
    doc.done(RoutedOutput::Backup, true);
    return true;
}

// The newest error the debug log took after it held errorsBefore errors (the reason a step
// that logs its own failure gave), else fallback.
QString newestErrorSince(int32_t errorsBefore, const QString& fallback)
{
    if (Debug_Code::errorCount() <= errorsBefore) return fallback;
    const auto& lines = Debug_Code::lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->level == Debug_Code::Error && !line->text.isEmpty()) return line->text;
    return fallback;
}

// The PDF made from the document for the rule's output format 1 or 2.
QString pdfFileFor(Route_Class& route, const QString& document)
{
    if (route.OCREngine() == 0) return Common_Functions::ChangeFileExtension(document, QStringLiteral("pdf"));
    return RequireUserSettings().OCRPageFile(QStringLiteral("pdf"));
}
} // namespace

bool RouteDocument(const QString& document, const QString& target, const QString& sub, const QString& text,
                   DocumentHandover* handover)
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
            WriteRecordLine(kOutputsModule, kOutputsProcedure,
                            QStringLiteral("the error line of the refused output name ") + target,
                            [&] { WriteErrorLogLine(document, QStringLiteral(" output name refused: "), why); });
            return false;
        }
    }

    DocumentHandover ownHandover;
    RoutedDocument doc{*route,
                       *rule,
                       document,
                       target,
                       QStringLiteral("TIF"),
                       QString(),
                       ActiveJournalFor(document),
                       handover ? handover : &ownHandover,
                       {}};
    // A rule that sends the document nowhere does not route it: the pass sets it aside.
    if (RuleSendsNowhere(*rule)) {
        doc.fail(
            RoutedOutput::Copy,
            QStringLiteral(" not routed: the rule ") + rule->name() +
                QStringLiteral(" sends it nowhere (no directory with a path, e-mail address, FTP or fax)"),
            QString());
        return false;
    }
    // What the document leaves for; it leaves the work folder only once each was made.
    if (rule->OutputOption(0)) doc.want(RoutedOutput::Copy, QStringLiteral("copy to ") + rule->TargetPath());
    if (rule->OutputOption(1) && !rule->TargetEmail().isEmpty())
        doc.want(RoutedOutput::Email, QStringLiteral("e-mail to ") + rule->TargetEmail());
    if (rule->OutputOption(2))
        doc.want(RoutedOutput::Ftp, QStringLiteral("FTP upload to ") + rule->FTPServer());
    if (rule->OutputOption(3))
        doc.want(RoutedOutput::Fax, QStringLiteral("fax to ") + rule->TargetFaxNumber());
    if (route->BackupAuditImages()) doc.want(RoutedOutput::Backup, QStringLiteral("backup copy"));

    // The output is made whole before any of it leaves: a PDF that could not be made (the
    // OCR engine could not start, the disk refused it), an output name the output could not
    // be copied to, or a page 1 that could not be dropped fails the document with the reason,
    // and nothing is sent.
    const auto notMade = [&](const QString& what, const QString& reason) {
        Debug_Code::LogError(kOutputsModule, kOutputsProcedure,
                             QStringLiteral("Routing: ") + document + QStringLiteral(" is not routed: ") + what +
                                 QStringLiteral(": ") + reason);
        showCaption(QStringLiteral("Output Failed:"));
        const bool first = RoutingState().FailureText.isEmpty();
        doc.fail(RoutedOutput::Copy,
                 QStringLiteral(" FAILED not routed by rule ") + rule->name() + QStringLiteral(": ") + what +
                     QStringLiteral(": "),
                 reason);
        // Its line names the document: no output of it was made.
        if (first) RoutingState().FailureFile = FileSystem::GetFileName(target);
        return false;
    };
    const bool forceTif = route->ForceTIFOnly();
    const int32_t outputFormat = rule->OutputFormat();
    QString source = document;
    if (!forceTif && (outputFormat == 1 || outputFormat == 2)) {
        source = pdfFileFor(*route, document);
        const QString what = outputFormat == 2 ? QStringLiteral("its text-searchable PDF could not be made")
                                               : QStringLiteral("its PDF could not be made");
        // A PDF an earlier document left under that name never stands in for this one.
        if (QFileInfo::exists(source) && !QFile::remove(source))
            return notMade(what, QStringLiteral("an earlier file ") + source + QStringLiteral(" cannot be removed"));
        const int32_t errorsBefore = Debug_Code::errorCount();
        Err::clear();
        const bool converted = TrapOr(kOutputsModule, kOutputsProcedure, false, [&] {
            return PDF_Code::ConvertTiffToPdf(document, source, outputFormat == 2, route->OCREngine(), false,
                                              false, route->UseOPSilentMode(), true);
        });
        if (!converted || !FileSystem::FileExists(source))
            return notMade(what, newestErrorSince(errorsBefore, QStringLiteral("the conversion of ") + document +
                                                                    QStringLiteral(" to ") + source +
                                                                    QStringLiteral(" failed")));
        // A PDF the disk did not take may stand there empty: it is no PDF of the document.
        if (QFileInfo(source).size() == 0)
            return notMade(what, source + QStringLiteral(" was left empty (the disk did not take it)"));
    }
    if (!forceTif && outputFormat != 0) {
        doc.format = outputFormat == 1 ? QStringLiteral("PDF") : QStringLiteral("PDFTS");
        doc.output = Common_Functions::ChangeFileExtension(target, QStringLiteral("pdf"));
    }
    const bool discardFirstPage =
        rule->name().toUpper() != RouteRule_Class::Unmatched && route->DiscardFirstPage();
    // The document itself is never cut: a run taken up again after a kill reads it whole
    // (its page 1 may carry the barcode that chose the rule). Page 1 is dropped from an
    // output made anew from it, in the work folder's own folder when the output would be
    // the document.
    if (discardFirstPage && FileSystem::IsSameFile(doc.output, document)) {
        doc.output = PageCutOutputPath(document);
        const QString cutFolder = FileSystem::GetParentFolderName(doc.output);
        if (!QDir().mkpath(cutFolder))
            return notMade(QStringLiteral("the folder of its copy without page 1 cannot be made"), cutFolder);
        const QString index = Common_Functions::ChangeFileExtension(document, QStringLiteral("txt"));
        const QString cutIndex = Common_Functions::ChangeFileExtension(doc.output, QStringLiteral("txt"));
        if (FileSystem::FileExists(index) && !Common_Functions::CopyFileOver(index, cutIndex))
            return notMade(QStringLiteral("its index file cannot go with its copy without page 1"),
                           QStringLiteral("Cannot copy ") + index + QStringLiteral(" to ") + cutIndex);
    }
    if (source.compare(doc.output, Qt::CaseInsensitive) != 0) {
        const int32_t errorsBefore = Debug_Code::errorCount();
        if (!Common_Functions::CopyFileOver(source, doc.output))
            return notMade(QStringLiteral("it cannot be copied to its output name ") + doc.output,
                           newestErrorSince(errorsBefore, QStringLiteral("Cannot copy ") + source +
                                                              QStringLiteral(" to ") + doc.output));
    }
    ReachedOutputStep(RoutedOutput::Copy, "page cutting");
    if (discardFirstPage) {
        QString reason;
        if (!DiscardFirstOutputPage(doc.output, doc.format, &reason))
            return notMade(QStringLiteral("page 1 of ") + doc.output + QStringLiteral(" could not be dropped"),
                           reason);
    }

    TrapQuietlyAndGoOn([&] {
        ImageControl picture;
        doc.imageDate = Image_Code::GetImageDateText(picture, document);
    });

    if (rule->OutputOption(0) && !copyOutput(doc, ruleIndex, sub, routingText)) return false;
    // An output that failed stops the outputs after it: the pass sets the document aside.
    if (rule->OutputOption(1) && !rule->TargetEmail().isEmpty() && !emailOutput(doc)) return false;
    if (doc.unrecorded()) return false;
    if (rule->OutputOption(2) && !ftpOutput(doc)) return false;
    if (doc.unrecorded()) return false;
    if (rule->OutputOption(3) && !faxOutput(doc, discardFirstPage)) return false;
    if (!backupsAndPrint(doc, routingText)) return false;
    // The document may leave the work folder only when every output it left for was made.
    QString why;
    if (doc.handover->mayRelease(&why)) return true;
    if (RoutingState().FailureText.isEmpty()) {
        RoutingState().FailureFile = FileSystem::GetFileName(doc.output);
        RoutingState().FailureText =
            QStringLiteral(" not routed by rule ") + rule->name() + QStringLiteral(": ");
        RoutingState().FailureTarget = why;
    }
    return false;
}

QString PageCutOutputPath(const QString& document)
{
    const QFileInfo info(document);
    return FileSystem::BuildPath(
        FileSystem::BuildPath(FileSystem::BuildPath(info.absolutePath(), QStringLiteral("Lock")),
                              QStringLiteral("page-cut")),
        info.fileName());
}

} // namespace Routing_Code
