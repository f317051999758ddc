// The routing pass: the outbound fax stage, then the inbound stage, one document at a time,
// reporting through the routing monitor. Everything runs on the user-interface thread; the
// pass lets window events run between its steps, and Stop Routing only clears
// RoutingActive, which the pass tests.

#include "routing/engine/RoutingPass.h"

#include "audit/Audit_Code_Writers.h"
#include "capture/Image_Code_SystemTiff.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutedOutputs.h"
#include "routing/engine/RoutingFax.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingJournal.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RoutingPickup.h"
#include "routing/engine/RoutingRecognition.h"
#include "settings/RootSettings.h"
#include "settings/RouteRule_Class.h"
#include "settings/Route_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/Email_Code_Download.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <cstring>

#include <limits>

namespace Routing_Code {
namespace {
const QString kPassModule = QStringLiteral("Routing_Code");
const QString kPassProc = QStringLiteral("RunRouting");

RouteMonitorHost* passMonitor()
{
    return RoutingState().Monitor;
}

void setStatus(const QString& text)
{
    if (RouteMonitorHost* m = passMonitor()) m->UpdateJobStatus(text);
}
QString status()
{
    return passMonitor() ? passMonitor()->JobStatus() : QString();
}
void setTimer(bool on)
{
    if (RouteMonitorHost* m = passMonitor()) m->SetTimerEnabled(on);
}
void doEvents(int32_t times)
{
    if (RouteMonitorHost* m = passMonitor()) m->DoEventsTimes(times);
}
void focusStop()
{
    if (RouteMonitorHost* m = passMonitor()) m->SetFocusStopRoutingButton();
}
void showCount()
{
    if (RouteMonitorHost* m = passMonitor())
        m->SetRouteCountLabel(QStringLiteral("Routed: ") + QString::number(RoutingState().RoutedCount));
}
void stopProcess()
{
    if (RouteMonitorHost* m = passMonitor())
        m->StopRoutingProcess();
    else
        RoutingState().RoutingActive = false;
}
void pause()
{
    QThread::msleep(500);
}

void waitForNextPass(Route_Class& route)
{
    setStatus(status() + QStringLiteral(" Done"));
    RoutingState().PollingCountdown = route.PollingInterval();
    setStatus(WaitingStatus(RoutingState().PollingCountdown));
    pause();
    setTimer(true);
}

// One failed document or fax request: what the pass knows of it.
struct Failure
{
    QString path; // the document, where it waits now
    QString text; // the error line's text and target (the reason)
    QString target;
    QString keywords;  // the audit line's keywords
    QString lineName;  // the name the lines give (path when empty)
    QString asideName; // the name it takes in the error folder (its own when empty)
};

// Halting (Halt on Error): routing stops at the failed document, which waits where it is
// for the next run. The window's status, the error line, the notice and the debug log say
// which document, why, and how to go on.
void halt(Route_Class& route, const Failure& f)
{
    // A document that failed before its outputs keeps its name while it waits.
    const bool renamedAside = !f.asideName.isEmpty();
    const QString lineName = renamedAside ? QString() : f.lineName;
    const QString text =
        renamedAside ? QStringLiteral(" could not be processed (ProcessImage failed)") : f.text;
    const QString target = renamedAside ? QString() : f.target;
    ReportFailedDocument(f.path, text, target, f.keywords, lineName);
    const QString said =
        QStringLiteral("Routing halted (Halt on Error) at \"%1\": %2. It waits in %3; correct the cause "
                       "and press Run Routing to route it and the documents after it")
            .arg(FileSystem::GetFileName(f.path),
                 (FileSystem::GetFileName(lineName.isEmpty() ? f.path : lineName) + text + target)
                     .simplified(),
                 FileSystem::GetParentFolderName(f.path));
    Debug_Code::LogError(kPassModule, kPassProc, said);
    setStatus(said);
    setTimer(false);
    RoutingState().RoutingActive = false;
    RoutingState().PollingCountdown = route.PollingInterval();
    if (RouteMonitorHost* m = passMonitor()) m->EnableButtons();
}

// The one road of a failed document or fax request: with Halt on Error routing halts at it
// (it waits where it is); otherwise it is set aside in the error folder with its line and
// notice and the pass goes on. False when routing halted.
[[nodiscard]] bool documentFailed(Route_Class& route, const Failure& f)
{
    if (route.HaltOnError()) {
        halt(route, f);
        return false;
    }
    DropResult(MoveToErrorFolder(f.path, f.text, f.target, f.keywords, QString(), f.asideName, f.lineName),
               "one the error folder cannot take is held beside the work folder and logged there");
    return true;
}

// The time-stamped name of a fax request's copy in Sent_Faxes or Bad_Faxes.
QString stampedName(const QString& fileName)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QLatin1Char('_') +
           fileName;
}

// The fax number read from a request's file name by the route's cut texts.
QString faxNumberFromName(Route_Class& route, const QString& fileName)
{
    const QString left = route.FaxNumberKeepLeftOf();
    const QString right = route.FaxNumberKeepRightOf();
    if (left.isEmpty() && right.isEmpty()) return fileName;
    QString n = fileName;
    if (!left.isEmpty() && !n.isEmpty()) {
        const qsizetype at = n.lastIndexOf(left);
        if (at < 0)
            Debug_Code::LogError(
                kPassModule, kPassProc,
                QStringLiteral("The fax request %1 holds no \"%2\" to keep the number left of")
                    .arg(fileName, left));
        else
            n = n.left(at).trimmed();
    }
    if (!right.isEmpty() && !n.isEmpty()) {
        const qsizetype p = n.indexOf(right) + 1; // from 1; 0 when absent
        const qsizetype count = n.size() - p - right.size() + 1;
        if (count < 0)
            Debug_Code::LogError(
                kPassModule, kPassProc,
                QStringLiteral("The fax request %1 is too short to keep the number right of \"%2\"")
                    .arg(fileName, right));
        else
            n = n.right(count).trimmed();
    }
    return Common_Functions::RemoveBracketedText(n);
}

// Copies file into OFP/sub under its stamped name, never over a file there; true when the
// copy is there, else false with why in *why.
[[nodiscard]] bool copyStamped(const QString& ofp, const QString& sub, const QString& fileName, QString* copy,
                               QString* why)
{
    const QString folder = FileSystem::BuildPath(ofp, sub);
    *copy = FileSystem::BuildPath(folder, stampedName(fileName));
    if (!TrapQuietly([&] { Common_Functions::MakeDirectoryTree(folder, false); })) {
        *why = QStringLiteral("the folder %1 could not be made: %2").arg(folder, Err::current().description);
        return false;
    }
    const int err = FileOps::copyToNew(FileSystem::BuildPath(ofp, fileName), *copy);
    if (err == 0) return true;
    *why = QStringLiteral("it could not be copied to %1: %2")
               .arg(*copy, QString::fromLocal8Bit(std::strerror(err)));
    return false;
}

// Sets a request aside in Bad_Faxes: the original leaves OFP only once its copy is there.
// False, with why in *failure, when Bad_Faxes could not take it (it stays in OFP).
[[nodiscard]] bool setAsideBadFax(const QString& ofp, const QString& fileName, const QString& why,
                                  QString* failure)
{
    QString copy;
    if (!copyStamped(ofp, QStringLiteral("Bad_Faxes"), fileName, &copy, failure)) {
        Debug_Code::LogError(kPassModule, kPassProc,
                             QStringLiteral("The fax request %1 (%2) could not be set aside in Bad_Faxes: %3")
                                 .arg(fileName, why, *failure));
        return false;
    }
    QFile::remove(FileSystem::BuildPath(ofp, fileName));
    Debug_Code::LogMessage(
        QStringLiteral("Routing: fax request %1 set aside as %2: %3").arg(fileName, copy, why),
        Debug_Code::Warning);
    return true;
}

// A request the pass handled that is still in OFP (it could be set aside nowhere, or it was
// faxed or set aside and could not be removed) is named once, with what was done: the
// passes after this one pass it over without naming it again, so it stops no other request
// and goes nowhere twice, until routing is started again.
void passOverIfLeft(const QString& ofp, const QString& fileName,
                    const QString& done = QStringLiteral("could be set aside nowhere"))
{
    const QString path = FileSystem::BuildPath(ofp, fileName);
    if (!FileSystem::FileExists(path)) return;
    RoutingState().UnmovableFaxRequests.insert(fileName);
    Debug_Code::LogError(kPassModule, kPassProc,
                         QStringLiteral("The fax request %1 %2; it stays in %3 and is passed over until "
                                        "routing is started again")
                             .arg(fileName, done, ofp));
}

// A request with a fax number that failed (why: the reason): routing halts at it (Halt on
// Error), or it is set aside in the error folder with its line and notice; one that stays in
// the outbound folder even so is passed over (passOverIfLeft). False when routing halted.
[[nodiscard]] bool faxRequestFailed(Route_Class& route, const QString& ofp, const QString& fileName,
                                    const QString& number, const QString& why)
{
    const Failure failure{FileSystem::BuildPath(ofp, fileName),
                          QStringLiteral(" FAILED faxed from the outbound fax folder to "),
                          route.FaxNumberDiallingPrefix() + number + QStringLiteral(": ") + why,
                          number,
                          QString(),
                          QString()};
    if (!documentFailed(route, failure)) return false;
    passOverIfLeft(ofp, fileName);
    return true;
}

// A waiting request without a fax number: set aside in Bad_Faxes, or, when Bad_Faxes cannot
// take it, in the route's error folder with its line and notice.
void setAsideNumberless(const QString& ofp, const QString& fileName, const QString& number)
{
    const QString why = QStringLiteral("no fax number in its name (\"%1\")").arg(number);
    QString failure;
    if (setAsideBadFax(ofp, fileName, why, &failure)) {
        passOverIfLeft(ofp, fileName, QStringLiteral("was set aside in Bad_Faxes but could not be removed"));
        return;
    }
    DropResult(MoveToErrorFolder(FileSystem::BuildPath(ofp, fileName),
                                 QStringLiteral(" FAILED faxed from the outbound fax folder: "),
                                 why + QStringLiteral("; Bad_Faxes could not take it: ") + failure, number),
               "a request left in the outbound folder is named and passed over just below");
    passOverIfLeft(ofp, fileName);
}

// The first "*.TIF" of the outbound folder, in the order the file system lists it, that is
// not among the requests that could be set aside nowhere.
QString firstFaxRequest(const QString& ofp)
{
    const QStringList files =
        QDir(ofp).entryList({QStringLiteral("*.TIF")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& file : files)
        if (!RoutingState().UnmovableFaxRequests.contains(file)) return file;
    return QString();
}

QStringList allowList(const QString& text)
{
    QStringList list;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) list << part.trimmed();
    return list;
}

[[nodiscard]] bool matchesAny(const QString& text, const QStringList& patterns)
{
    for (const QString& pattern : patterns)
        if (Common_Functions::TextMatchesWildcard(text, pattern, true)) return true;
    return false;
}

// The address of a sender "Name <address>" or "address".
QString senderAddress(const QString& sender)
{
    const qsizetype open = sender.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = sender.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open) return sender.mid(open + 1, close - open - 1).trimmed();
    return sender.trimmed();
}

// Fax requests from mailbox set 2. A mailbox anyone can write to decides nothing by itself:
// a request is put into the outbound folder (and faxed by the next pass) only when its
// sender is on the route's FaxFromMailSenders list and its number on FaxFromMailNumbers;
// any other goes to Bad_Faxes. While either list is empty the mailbox is not read at all, so
// the requests wait on the server, and the log and the status line say why. Messages are
// saved into a holding folder first: a file left there by a run that was stopped before
// its check has no known sender and is set aside.
void fetchFaxRequestsByMail(Route_Class& route, const QString& ofp)
{
    const QStringList senders = allowList(route.FaxFromMailSenders());
    const QStringList numbers = allowList(route.FaxFromMailNumbers());
    if (senders.isEmpty() || numbers.isEmpty()) {
        const QString why =
            QStringLiteral("Fax requests by email are not fetched: the route's list of allowed %1 is empty")
                .arg(senders.isEmpty() ? QStringLiteral("senders (FaxFromMailSenders)")
                                       : QStringLiteral("fax numbers (FaxFromMailNumbers)"));
        Debug_Code::LogMessage(QStringLiteral("Routing: ") + why, Debug_Code::Warning);
        setStatus(why);
        doEvents(1);
        return;
    }
    setStatus(QStringLiteral("Checking for emails to download"));
    doEvents(1);
    const QString holding = FileSystem::BuildPath(ofp, QStringLiteral("Mail_Received"));
    Common_Functions::MakeDirectoryTree(holding, false);
    auto setAside = [&](const QString& path, const QString& why) {
        const QString name = QFileInfo(path).fileName();
        const QString bad = FileSystem::BuildPath(ofp, QStringLiteral("Bad_Faxes"));
        Common_Functions::MakeDirectoryTree(bad, false);
        const QString target = FileSystem::BuildPath(bad, stampedName(name));
        if (Common_Functions::MoveFileOver(path, target))
            Debug_Code::LogMessage(
                QStringLiteral("Routing: fax request %1 by email refused (%2), set aside as %3")
                    .arg(name, why, target),
                Debug_Code::Warning);
        else
            Debug_Code::LogError(
                kPassModule, kPassProc,
                QStringLiteral("The refused fax request %1 could not be moved to Bad_Faxes").arg(path));
    };
    for (const QFileInfo& left : QDir(holding).entryInfoList(QDir::Files))
        if (!left.fileName().startsWith(QLatin1Char('.')))
            setAside(left.filePath(), QStringLiteral("its sender is not known"));

    QList<Email_Code::SavedAttachment> saved;
    Email_Code::DownloadEmails(holding, route.GetFilenameFromEmailRecipientAddress(), false,
                               route.POP3Server(2), route.POP3Username(2), route.POP3Password(2), &saved);
    for (const Email_Code::SavedAttachment& file : std::as_const(saved)) {
        const QString name = QFileInfo(file.path).fileName();
        const QString address = senderAddress(file.sender);
        const QString number = faxNumberFromName(route, name);
        if (!matchesAny(address, senders)) {
            setAside(file.path, QStringLiteral("the sender %1 is not on the route's FaxFromMailSenders list")
                                    .arg(file.sender));
            continue;
        }
        if (!IsFaxNumber(number) || !matchesAny(number, numbers)) {
            setAside(file.path,
                     QStringLiteral("the number \"%1\" is not on the route's FaxFromMailNumbers list")
                         .arg(number));
            continue;
        }
        // Into the outbound folder under a name no waiting request has.
        const QFileInfo info(name);
        QString target = FileSystem::BuildPath(ofp, name);
        for (int n = 1; QFileInfo::exists(target); ++n)
            target = FileSystem::BuildPath(ofp, info.completeBaseName() + QStringLiteral("(%1).").arg(n) +
                                                    info.suffix());
        if (Common_Functions::MoveFileOver(file.path, target))
            Debug_Code::LogMessage(
                QStringLiteral("Routing: fax request %1 by email from %2 to %3 accepted as %4")
                    .arg(name, file.sender, number, target),
                Debug_Code::Info);
        else
            Debug_Code::LogError(
                kPassModule, kPassProc,
                QStringLiteral("The fax request %1 could not be moved into %2").arg(file.path, ofp));
    }
}

void writeFaxAuditRow(Route_Class& route, const QString& ofp, const QString& fileName, const QString& stamped,
                      const QString& number, int32_t pages, qint64 size, const QString& imageDate,
                      const QDateTime& started)
{
    const VelmoraSettings_Class& root = RequireSettings();
    Audit_Code::AuditEventData row;
    row.jobName = route.name();
    row.moduleType = QStringLiteral("ROUTING");
    row.routingRuleName = QStringLiteral("Outbound Faxing");
    row.otherDestination = QStringLiteral("Routing");
    row.inputFileName = fileName;
    row.inputFolder = ofp;
    row.outputFileName = stamped;
    row.outputFolder = FileSystem::BuildPath(ofp, QStringLiteral("Sent_Faxes"));
    row.outputEmailAddress = number;
    row.numberOfPages = pages;
    row.outputFileSize = int32_t(qMin<qint64>(size, std::numeric_limits<int32_t>::max()));
    row.fileDate = imageDate;
    row.elapsedTime = int32_t(started.secsTo(QDateTime::currentDateTime()));
    row.processedBy = root.Username();
    row.operatorName = root.Username();
    row.outputFormat = QStringLiteral("TIF");
    row.workstation = root.ComputerName();
    // The fax went: a row the database did not take is named in the log, the fax stands.
    if (!Audit_Code::AuditEvent(row))
        Debug_Code::LogError(kPassModule, kPassProc,
                             QStringLiteral("Routing: not written: the audit row of the fax of %1 to %2").arg(fileName, number));
}

// The outbound fax stage. False when it ended the pass (routing stopped or halted).
[[nodiscard]] bool outboundStage(Route_Class& route)
{
    const QString ofp = route.OutboundFaxesPath();
    setTimer(false);
    setStatus(QStringLiteral("Checking for outbound documents requiring faxing.."));
    pause();
    QString f = firstFaxRequest(ofp);
    if (f.isEmpty() && route.DownloadEmails2()) fetchFaxRequestsByMail(route, ofp);

    while (!f.isEmpty() && RoutingState().RoutingActive) {
        const QString number = faxNumberFromName(route, f);
        if (!IsFaxNumber(number)) {
            // Set aside; the requests after it go on in this pass.
            setAsideNumberless(ofp, f, number);
            f = firstFaxRequest(ofp);
            continue;
        }
        QString copy;
        QString copyFailure;
        if (!copyStamped(ofp, QStringLiteral("Sent_Faxes"), f, &copy, &copyFailure)) {
            // Without its copy among the sent ones the request is not faxed: it fails, named
            // with why.
            if (!faxRequestFailed(route, ofp, f, number, QStringLiteral("Sent_Faxes: ") + copyFailure))
                return false;
            f = firstFaxRequest(ofp);
            continue;
        }
        const QString stamped = QFileInfo(copy).fileName();
        focusStop();
        doEvents(2000);
        focusStop();
        if (RouteMonitorHost* m = passMonitor()) {
            m->SetOCRText(QString());
            m->SetPicImageToPage(copy, 1);
        }
        const int32_t pages = TiffFile::pageCount(copy);
        setStatus(QStringLiteral("Faxing \"") + stamped + QLatin1Char('"'));
        const QDateTime started = QDateTime::currentDateTime();

        QString why;
        const bool sent =
            SubmitFax(FileSystem::BuildPath(ofp, QStringLiteral("Sent_Faxes")), stamped, number, &why);
        if (sent) {
            ++RoutingState().RoutedCount;
            showCount();
            if (RouteMonitorHost* m = passMonitor())
                m->SetStatusLabels(f, QStringLiteral("Faxed to:"), route.FaxNumberDiallingPrefix() + number);
            const QString original = FileSystem::BuildPath(ofp, f);
            Debug_Code::LogMessage(QStringLiteral("Routing: faxed %1 to %2%3")
                                       .arg(original, route.FaxNumberDiallingPrefix(), number),
                                   Debug_Code::Info);
            if (route.UpdateAuditDatabase()) {
                ImageControl control;
                writeFaxAuditRow(route, ofp, f, stamped, number, pages, QFileInfo(original).size(),
                                 Image_Code::GetImageDateText(control, original), started);
            }
            QFile::remove(original);
            passOverIfLeft(ofp, f, QStringLiteral("was faxed but could not be removed"));
            if (!RoutingState().RoutingActive) {
                stopProcess();
                return false;
            }
        } else {
            Debug_Code::LogMessage(QStringLiteral("Routing: the fax of %1 to %2 failed").arg(f, number),
                                   Debug_Code::Warning);
            // A fax that did not go leaves no copy among the sent ones: the request is once in
            // the outbound folder (halted) or in the error folder.
            QFile::remove(copy);
            if (!faxRequestFailed(route, ofp, f, number, why)) return false;
            if (!RoutingState().RoutingActive) {
                stopProcess();
                return false;
            }
        }
        f = firstFaxRequest(ofp);
        pause();
        doEvents(1);
    }
    waitForNextPass(route);
    return true;
}

void inboundStage(Route_Class& route)
{
    setTimer(false);
    setStatus(QStringLiteral("Checking for inbound documents requiring routing.."));
    pause();
    RoutingState().RoutingRunning = true;
    RemoveLeftoverJournals(RouteWorkFolder());
    StartPassOverHeldDocuments();
    // Failed documents the error folder could not take before go there first.
    RetryHeldDocuments();
    QString w = GetRouteWork();
    while (!w.isEmpty() && RoutingState().RoutingActive) {
        focusStop();
        doEvents(2000);
        focusStop();
        setStatus(QStringLiteral("Processing \"") + w + QLatin1Char('"'));
        const QString path = FileSystem::BuildPath(RouteWorkFolder(), w);
        // The record of the document's outputs: a document taken up again after routing
        // ended gets only the outputs it did not get yet.
        DocumentJournal journal(path);
        RoutingState().FailureFile.clear();
        RoutingState().FailureText.clear();
        RoutingState().FailureTarget.clear();
        bool routed = false;
        {
            // Routing runs unattended: a document's failures are logged and set aside, never
            // shown in a box that waits for a click; what such a box would have said goes into
            // the route's error log, which "Errors Logged" shows.
            const UnattendedMessagesScope unattended([&path](const QString& text) {
                WriteRecordLine(kPassModule, kPassProc, QStringLiteral("the error line of ") + path + u' ' + text,
                                [&] { WriteErrorLogLine(path, u' ' + text.simplified(), QString()); });
            });
            {
                ActiveJournalScope active(&journal);
                Err::clear(); // a failure before the outputs is named by this document's error
                routed = ProcessImage(path);
            }
            if (routed) {
                journal.remove();
                ReleaseUnrecordedDocument(path);
                ++RoutingState().RoutedCount;
                showCount();
            } else if (!journal.unwritten().isEmpty() && !route.HaltOnError()) {
                // Its record could not be written: no output is made without one. It waits in
                // the work folder, named once, and the pass goes on with the next document.
                HoldUnrecordedDocument(path);
            } else {
                // One failure, one line and one notice with the document attached; then the
                // document into the error folder, or, with Halt on Error, routing halts and the
                // document waits in the work folder with its record for the next run (which
                // tries again what failed). An output's failure names that output and keeps the
                // document's name; a failure before the outputs adds ".bad" to it (cut to what
                // a name may hold).
                const RoutingGlobals& state = RoutingState();
                const Failure failure =
                    !state.FailureText.isEmpty()
                        ? Failure{path,
                                  state.FailureText,
                                  state.FailureTarget,
                                  state.RuleHitKeywords,
                                  state.FailureFile,
                                  QString()}
                        : Failure{path,
                                  QStringLiteral("ProcessImage failed, renaming file with.bad extension") +
                                      (Err::current().description.isEmpty()
                                           ? QString()
                                           : QStringLiteral(": ") + Err::current().description),
                                  QStringLiteral("Unknown"),
                                  QStringLiteral("Unknown"),
                                  w + QStringLiteral(".bad"),
                                  w + QStringLiteral(".bad")};
                if (!documentFailed(route, failure)) {
                    RoutingState().RoutingRunning = false;
                    return;
                }
                journal.remove();
                ReleaseUnrecordedDocument(path);
            }
        }
        if (!RoutingState().RoutingActive) {
            stopProcess();
            RoutingState().RoutingRunning = false;
            return;
        }
        w = GetRouteWork();
        pause();
        doEvents(1);
    }
    setStatus(status() + QStringLiteral(" Done"));
    RoutingState().RoutingRunning = false;
    RoutingState().PollingCountdown = route.PollingInterval();
    setStatus(WaitingStatus(RoutingState().PollingCountdown));
    pause();
    setTimer(true);
}
} // namespace

void RunRouting()
{
    Route_Class* route = nullptr;
    // A route that cannot be had stays null, which is logged just below.
    TrapAndGoOn(kPassModule, kPassProc, [&] {
        Debug_Code::LogMessage(QStringLiteral("Starting Route ") + RequireUserSettings().LastRoutingName(),
                               Debug_Code::Info);
        route = RequireSettings().CurrentRoute();
    });
    if (!route) {
        Debug_Code::LogError(kPassModule, kPassProc, QStringLiteral("There is no current route"));
        return;
    }
    // Audit failures are logged and counted while the pass runs, never shown; nor is any
    // other box of the pass (the pickup's, the fax stage's): nobody may be there to answer.
    Audit_Code::UnattendedAuditRun unattended;
    const UnattendedMessagesScope unattendedMessages;
    bool goOn = true;
    if (!route->OutboundFaxesPath().isEmpty())
        if (!Trap(kPassModule, kPassProc, [&] { goOn = outboundStage(*route); }))
            Debug_Code::LogError(kPassModule, kPassProc,
                                 QStringLiteral("Routing: the outbound fax stage ended early; the requests it did "
                                                "not reach wait for the next pass"));
    if (!goOn) return;
    if (!Trap(kPassModule, kPassProc, [&] { inboundStage(*route); })) RoutingState().RoutingRunning = false;
}

void NoteRuleOutputFormats()
{
    RoutingGlobals& state = RoutingState();
    state.AnyRuleOutputsPdf = false;
    state.AnyRuleOutputsSearchablePdf = false;
    // Not noted, both stay false (logged): the routing text is read as for a TIFF rule.
    TrapAndGoOn(kPassModule, QStringLiteral("NoteRuleOutputFormats"), [&] {
        Route_Class* route = RequireSettings().CurrentRoute();
        if (!route) return;
        for (const auto& rule : route->RoutingRules().items()) {
            if (!rule) continue;
            if (rule->OutputFormat() == 1) state.AnyRuleOutputsPdf = true;
            if (rule->OutputFormat() == 2) state.AnyRuleOutputsSearchablePdf = true;
        }
    });
}

bool IsRouteFormLoaded()
{
    const RouteMonitorHost* m = RoutingState().Monitor;
    return m && m->IsVisible();
}

} // namespace Routing_Code
