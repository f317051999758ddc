#include "forms/FTP_Form.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/SystemFolders_Class.h"
#include "foundation/TakenRecord.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SystemInfo.h"
#include "platform/text/TextCodec.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kFTPFormModule = QStringLiteral("FTP_Form");
const QString kProc = QStringLiteral("TransferFiles");

void logError(const QString& text)
{
    Debug_Code::LogError(kFTPFormModule, kProc, text);
}

// The port text as a port number; 0 when it is none.
int portNumber(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
}

[[nodiscard]] bool isTextFile(const QString& name)
{
    return name.endsWith(QLatin1String(".TXT"), Qt::CaseInsensitive);
}

// A file is fetched under a claim first: renamed on the server to a name of this station's
// own (".~velmora-claim-<station>-<name>"), so that another workstation fetching from the
// same folder never takes it too; then fetched, recorded and deleted. A claim of this
// station found at a later get (the program was ended in between) is taken up there; the
// claims of other stations are left to them.
const QByteArray kClaimPrefix = QByteArrayLiteral(".~velmora-claim-");

// This station: this computer and its data folder.
QByteArray stationTag()
{
    const QByteArray who = SystemInfo::computerName().toUtf8() + '\n' +
                           SystemFolders_Class().CommonApplicationData().toUtf8();
    return QCryptographicHash::hash(who, QCryptographicHash::Sha1).toHex().left(12);
}

// The k-th claim name of a file ("<prefix><station>-<k>-<name>"): a claim whose delete the
// server refuses keeps its name, and a new file of that name takes the next one.
QByteArray claimName(const QByteArray& rawName, int k)
{
    return kClaimPrefix + stationTag() + '-' + QByteArray::number(k) + '-' + rawName;
}

// The original name of one of this station's claims; empty for any other name.
QByteArray claimedName(const QByteArray& rawName)
{
    const QByteArray own = kClaimPrefix + stationTag() + '-';
    if (!rawName.startsWith(own)) return QByteArray();
    const qsizetype dash = rawName.indexOf('-', own.size());
    bool number = false;
    if (dash > own.size()) rawName.mid(own.size(), dash - own.size()).toInt(&number);
    return number ? rawName.mid(dash + 1) : QByteArray();
}

// The files fetched and not yet deleted on the server, by their name, size and time: a file
// recorded is deleted, never fetched again; a file of that name with another size or time
// is another file. The record is written before each delete.
const QByteArray kFetched = QByteArrayLiteral("fetched");

QString takenParent()
{
    return FileSystem::BuildPath(FileSystem::BuildPath(SystemFolders_Class().CommonApplicationData(),
                                                       VelmoraSettings_Class::ProductSubPath()),
                                 QStringLiteral("FTP Taken"));
}

QByteArray sizeAndTime(const Ftp::RemoteEntry& e)
{
    return QByteArray::number(qlonglong(e.size)) + '\t' + e.modified;
}

QByteArray recordKey(const Ftp::RemoteEntry& e)
{
    return e.rawName + '\t' + sizeAndTime(e);
}

// A file is fetched only once two listings show it at the same size and time: one still
// being written waits for a later get. The last listing of each server folder is kept for
// the next get of this program; a folder this program has not listed before is listed
// twice, a moment apart.
constexpr int kSecondLookMs = 1000;

using Listing = QHash<QByteArray, QByteArray>; // name -> size and time

Listing& lastListing(const QByteArray& place, bool* known)
{
    static QHash<QByteArray, Listing> listings;
    *known = listings.contains(place);
    return listings[place];
}

// The failures of unattended gets already logged (place, file and reason): a file that
// keeps failing is logged once, not at every poll.
QSet<QByteArray>& toldFailures()
{
    static QSet<QByteArray> told;
    return told;
}
} // namespace

const QString FTP_Form::kCaption = QStringLiteral("FTP Output");
const QString FTP_Form::kNotSetText = QStringLiteral("The FTP settings have not been properly set!");
const QString FTP_Form::kConnectionErrorText = QStringLiteral(
    "FTP Server Connection Error! Please stop Routing,\r\nmodify the FTP Settings, then restart Routing");
const QString FTP_Form::kSendingText = QStringLiteral("Sending to FTP Server ... Please Wait");
const QString FTP_Form::kImportingText = QStringLiteral("Importing from FTP Server ... Please Wait");

FTPStatus_Window::FTPStatus_Window(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FTPStatus_Window"));
    setWindowTitle(FTP_Form::kCaption);
    auto* layout = new QVBoxLayout(this);
    lblStatus = new QLabel(text, this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    prgProgress = new QProgressBar(this);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    prgProgress->setRange(0, 0);
    cmdCancelOperation = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancelOperation->setObjectName(QStringLiteral("cmdCancelOperation"));
    layout->addWidget(lblStatus);
    layout->addWidget(prgProgress);
    layout->addWidget(cmdCancelOperation, 0, Qt::AlignRight);
    connect(cmdCancelOperation, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        cmdCancelOperation->setEnabled(false);
    });
}

bool FTPStatus_Window::Progress(int64_t value, int64_t maximum)
{
    // The bar counts in units that fit its int range.
    int shift = 0;
    while ((maximum >> shift) > INT32_MAX)
        ++shift;
    prgProgress->setRange(0, static_cast<int>(maximum >> shift));
    prgProgress->setValue(static_cast<int>(std::min(value, maximum) >> shift));
    QCoreApplication::processEvents();
    return !m_cancelled;
}

FTP_Form::FTP_Form(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FTP_Form"));
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    cmdTransfer = new QPushButton(QStringLiteral("Transfer"), this);
    cmdTransfer->setObjectName(QStringLiteral("cmdTransfer"));
    layout->addWidget(cmdTransfer);
    connect(cmdTransfer, &QPushButton::clicked, this, &FTP_Form::cmdTransfer_Click);
}

void FTP_Form::SetupForm(const QString& server, const QString& port, const QString& user,
                         const QString& password, const QString& remoteFolder, const QString& localFolder,
                         const Ftp::Security& security)
{
    m_server = server;
    m_port = port;
    m_user = user;
    m_password = password;
    m_remoteFolder = remoteFolder;
    m_localFolder = localFolder;
    m_security = security;
}

void FTP_Form::cmdTransfer_Click()
{
    DropResult(TransferFiles(m_server, m_port, m_user, m_password, m_remoteFolder, m_localFolder, QString(), m_security),
               "the transfer tells each failure itself");
}

bool FTP_Form::TransferFiles(const QString& server, const QString& port, const QString& user,
                             const QString& password, const QString& remoteFolder, const QString& localFolder,
                             const QString& fileToPut, const Ftp::Security& security,
                             const QByteArray& temporaryName, const Ftp::PutNaming& naming)
{
    // An empty password is refused too: no anonymous login.
    if (server.trimmed().isEmpty() || user.isEmpty() || password.isEmpty()) {
        Debug_Code::LoggedErrorMsgBox(kNotSetText, MsgBoxStyle::Critical);
        return false;
    }
    const bool put = !fileToPut.isEmpty();
    const QString where = server.trimmed() + u':' + port.trimmed();

    FTPStatus_Window status(put ? kSendingText : kImportingText);
    status.show();
    QCoreApplication::processEvents();

    Ftp::FtpSettings settings;
    settings.host = server.trimmed();
    settings.port = portNumber(port);
    settings.user = user;
    settings.password = password;
    settings.tls = security.tls;
    settings.caFile = security.caFile;
    Ftp::FtpClient ftp(settings);
    // During a put the bar shows the bytes sent; during a get it counts the files.
    int64_t fileCount = 0;
    int64_t filesDone = 0;
    ftp.setProgressHandler([&](int64_t done, int64_t total) {
        return put ? status.Progress(done, total) : status.Progress(filesDone, fileCount);
    });

    // A failure of a get: an operator's fetch shows it in a box; an unattended one (the input
    // queue or routing running by themselves) logs it, once per file while it keeps failing,
    // leaves the file on the server and goes on.
    const bool unattended = !put && UnattendedMessagesScope::active();
    // The server folder of the get: what its taken record and its logged failures belong to.
    const QByteArray place = where.toUtf8() + '\t' + user.toUtf8() + '\t' + remoteFolder.toUtf8();
    const QByteArray placeKey = place + '\t';
    auto firstTime = [&](const QByteArray& what) {
        if (!unattended) return true;
        if (toldFailures().contains(placeKey + what)) return false;
        toldFailures().insert(placeKey + what);
        return true;
    };
    auto tellOnce = [&](const QByteArray& what, const QString& text, bool error) {
        if (!firstTime(what)) return;
        if (error)
            logError(text);
        else
            Debug_Code::LogMessage(text, Debug_Code::Warning);
    };
    auto tell = [&](const QByteArray& file, const QString& text) {
        if (unattended) return tellOnce("file\t" + file, text, true);
        logError(text);
        MsgBox(text, MsgBoxStyle::Critical);
    };
    auto connectionFailed = [&] {
        const QString text =
            QStringLiteral("Cannot connect to the FTP server %1: %2").arg(where, ftp.lastError());
        if (!firstTime("connection")) return false;
        logError(text);
        if (!put && !unattended) Debug_Code::LoggedErrorMsgBox(kConnectionErrorText, MsgBoxStyle::Critical);
        return false;
    };
    if (settings.port == 0) {
        if (!firstTime("connection")) return false;
        logError(QStringLiteral("The FTP port \"%1\" of %2 is not a port number").arg(port, server));
        if (!put && !unattended) Debug_Code::LoggedErrorMsgBox(kConnectionErrorText, MsgBoxStyle::Critical);
        return false;
    }
    if (!ftp.connect()) return ftp.lastFailure() == Ftp::Failure::Cancelled ? false : connectionFailed();
    toldFailures().remove(placeKey + "connection");
    if (!remoteFolder.isEmpty() && !ftp.setFolder(remoteFolder)) {
        logError(QStringLiteral("The folder \"%1\" on the FTP server %2 cannot be entered: %3")
                     .arg(remoteFolder, where, ftp.lastError()));
        return false;
    }

    if (put) {
        const QString remoteName = FileSystem::GetFileName(fileToPut);
        if (!ftp.upload(fileToPut, remoteName.toUtf8(), temporaryName, naming)) {
            const QString text = QStringLiteral("%1 was not stored on the FTP server %2: %3")
                                     .arg(fileToPut, where, ftp.lastError());
            if (ftp.lastFailure() == Ftp::Failure::Cancelled) {
                Debug_Code::LogMessage(text, Debug_Code::Info);
            } else {
                logError(text);
                MsgBox(text, MsgBoxStyle::Critical);
            }
            return false;
        }
        DropResult(status.Progress(1, 1), "the put is done; a Cancel now stops nothing");
        return true;
    }

    QList<Ftp::RemoteEntry> entries;
    if (!ftp.list(&entries)) {
        if (ftp.lastFailure() == Ftp::Failure::Connection) return connectionFailed();
        logError(QStringLiteral("The folder \"%1\" on the FTP server %2 cannot be listed: %3")
                     .arg(remoteFolder, where, ftp.lastError()));
        return false;
    }
    if (!QDir().mkpath(localFolder)) {
        const QString text =
            QStringLiteral("The folder %1 for files from the FTP server cannot be made").arg(localFolder);
        tell(QByteArray(), text);
        return false;
    }
    TakenRecord record(takenParent(), place);
    {
        QList<QByteArray> listed;
        for (const Ftp::RemoteEntry& e : entries)
            listed.append(recordKey(e));
        if (entries.size() < Ftp::kMaxListingEntries) record.keepOnly(listed);
    }
    // Is each new file still being written? Compared with the last listing, or with a
    // second one now when this folder was not listed before.
    bool known = false;
    Listing& previous = lastListing(place, &known);
    Listing now;
    for (const Ftp::RemoteEntry& e : entries)
        if (e.kind == Ftp::EntryKind::File) now.insert(e.rawName, sizeAndTime(e));
    // A file new since the last listing waits for the next get; a folder not listed before
    // by this program is listed a second time now.
    auto stable = [&](const Ftp::RemoteEntry& e) {
        if (!known) {
            known = true;
            QThread::msleep(kSecondLookMs);
            QList<Ftp::RemoteEntry> again;
            if (ftp.list(&again))
                for (const Ftp::RemoteEntry& a : again)
                    if (a.kind == Ftp::EntryKind::File) previous.insert(a.rawName, sizeAndTime(a));
        }
        return previous.contains(e.rawName) && previous.value(e.rawName) == sizeAndTime(e);
    };

    QSet<QByteArray> names;
    for (const Ftp::RemoteEntry& e : entries)
        names.insert(e.rawName);
    struct Take
    {
        Ftp::RemoteEntry entry; // as it is on the server (a claim's name once claimed)
        QByteArray rawName;     // the server's name the file came with
        QString name;           // the same, as text
        bool claimed = false;
    };
    QList<Take> files;
    for (const Ftp::RemoteEntry& e : entries) {
        if (e.kind != Ftp::EntryKind::File) {
            if (e.kind != Ftp::EntryKind::Folder)
                Debug_Code::LogMessage(
                    QStringLiteral("FTP: %1 is not a plain file and is left on the server").arg(e.name),
                    Debug_Code::Info);
            continue;
        }
        // A put of another workstation still in progress.
        if (Ftp::FtpClient::isTemporaryName(e.rawName)) continue;
        const QByteArray original = claimedName(e.rawName);
        // Another station's claim: that station fetches it.
        if (original.isEmpty() && e.rawName.startsWith(kClaimPrefix)) continue;
        const QString name = original.isEmpty() ? e.name : TextCodec::decode(original);
        if (record.contains(recordKey(e))) {
            // Fetched before; only its delete is left.
            if (ftp.remove(e.rawName)) {
                record.remove(recordKey(e));
                Debug_Code::LogMessage(
                    QStringLiteral("FTP: %1, fetched before, is now deleted on the FTP server %2").arg(name, where),
                    Debug_Code::Info);
            } else {
                logError(
                    QStringLiteral("%1 was fetched before and is still on the FTP server %2, whose delete "
                                   "fails: %3; it is not fetched again")
                        .arg(name, where, ftp.lastError()));
            }
            continue;
        }
        if (!original.isEmpty()) {
            // This station's claim, left by a get that was ended: taken up.
            files.append({e, original, name, true});
            continue;
        }
        if (!stable(e)) {
            Debug_Code::LogMessage(
                QStringLiteral("FTP: %1 is still changing on the FTP server %2; it is fetched once it is whole")
                    .arg(name, where),
                Debug_Code::Info);
            continue;
        }
        files.append({e, e.rawName, name, false});
    }
    previous = now;

    fileCount = files.size();
    int32_t fetched = 0;
    for (Take& t : files) {
        if (status.Cancelled()) break;
        if (!t.claimed) {
            int k = 1;
            while (names.contains(claimName(t.entry.rawName, k)))
                ++k;
            const QByteArray claim = claimName(t.entry.rawName, k);
            if (ftp.rename(t.entry.rawName, claim)) {
                t.entry.rawName = claim;
                t.claimed = true;
                names.remove(t.rawName);
                names.insert(claim);
            } else {
                const QString refusal = ftp.lastError();
                QList<Ftp::RemoteEntry> again;
                const bool listed = ftp.list(&again);
                const bool stillThere =
                    listed && std::any_of(again.cbegin(), again.cend(), [&](const Ftp::RemoteEntry& a) {
                        return a.rawName == t.entry.rawName;
                    });
                // Another station claimed it first.
                if (listed && !stillThere) continue;
                // A server that renames nothing: the file is fetched under its own name.
                tellOnce("claim\t" + t.rawName,
                         QStringLiteral("FTP: %1 cannot be claimed on the FTP server %2 (%3); it is fetched under "
                                        "its own name")
                             .arg(t.name, where, refusal),
                         false);
            }
        }
        const QString local = OutsideFileNames::FreeLocalPath(localFolder, t.name);
        Ftp::RemoteEntry& e = t.entry;
        if (!ftp.download(e, local)) {
            const QString text = QStringLiteral("%1 was not fetched from the FTP server %2: %3")
                                     .arg(t.name, where, ftp.lastError());
            if (ftp.lastFailure() == Ftp::Failure::Cancelled) {
                Debug_Code::LogMessage(text, Debug_Code::Info);
                break;
            }
            // Back under its own name, for a later get (or the operator) to find.
            QString left = QStringLiteral("; it is left on the server");
            if (t.claimed && !names.contains(t.rawName) && !ftp.rename(e.rawName, t.rawName))
                left += QStringLiteral(" as ") + e.rawName + QStringLiteral(" (it could not be renamed back: ") +
                        ftp.lastError() + u')';
            tell(t.rawName, text + left);
            ++filesDone;
            continue;
        }
        ++fetched;
        toldFailures().remove(placeKey + "file\t" + t.rawName);
        // The local copy is written: recorded, then the server's file may go.
        QString recordError;
        const bool remembered = record.put(recordKey(e), kFetched, &recordError);
        if (!remembered)
            logError(QStringLiteral("%1 was fetched into %2, but the record of fetched files cannot be written: %3")
                         .arg(t.name, local, recordError));
        if (ftp.remove(e.rawName)) {
            record.remove(recordKey(e));
        } else {
            logError(
                QStringLiteral("%1 was fetched into %2 but could not be deleted on the FTP server %3: %4; %5")
                    .arg(t.name, local, where, ftp.lastError(),
                         remembered ? QStringLiteral("it is remembered and not fetched again")
                                    : QStringLiteral("the record of fetched files cannot be written (%1)")
                                          .arg(recordError)));
        }
        if (isTextFile(t.name)) QFile::remove(local);
        ++filesDone;
        DropResult(status.Progress(filesDone, fileCount), "a Cancel stops the next transfer, which ends the run");
    }
    DropResult(status.Progress(fileCount, fileCount), "the run is over");
    return fetched > 0;
}
