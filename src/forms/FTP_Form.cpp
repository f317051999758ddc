#include "forms/FTP_Form.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/SystemFolders_Class.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <set>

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

bool isTextFile(const QString& name)
{
    return name.endsWith(QLatin1String(".TXT"), Qt::CaseInsensitive);
}

// The files of one server folder that were fetched but could not be deleted there, kept in
// a file of lines "<server>\t<user>\t<folder>\t<name>\t<size>" (user, folder and the
// server's bytes of the name in hex; size -1 when the listing gave none). Lines of other
// server folders are kept as they are.
class FetchedRecord
{
public:
    FetchedRecord(const QString& path, const QString& server, const QString& user, const QString& folder)
        : m_path(path),
          m_prefix(server.toUtf8() + '\t' + user.toUtf8().toHex() + '\t' + folder.toUtf8().toHex() + '\t')
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) return;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine(64 * 1024).trimmed();
            if (line.isEmpty()) continue;
            if (line.startsWith(m_prefix))
                m_taken.insert(line.mid(m_prefix.size()));
            else
                m_others.append(line);
        }
    }
    bool contains(const Ftp::RemoteEntry& e) const
    {
        return m_taken.count(entry(e)) > 0 || (e.size < 0 && hasName(e.rawName));
    }
    bool remember(const Ftp::RemoteEntry& e, QString* error)
    {
        m_taken.insert(entry(e));
        return save(error);
    }
    bool changed() const { return m_changed; }
    void forget(const Ftp::RemoteEntry& e)
    {
        m_changed = true;
        m_taken.erase(entry(e));
        for (auto it = m_taken.begin(); it != m_taken.end();)
            it = it->startsWith(e.rawName.toHex() + '\t') ? m_taken.erase(it) : std::next(it);
    }
    // Forgets the files that are no longer on the server (deleted there after all).
    void keepOnly(const QList<Ftp::RemoteEntry>& listed)
    {
        std::set<QByteArray> names;
        for (const Ftp::RemoteEntry& e : listed)
            names.insert(e.rawName.toHex());
        for (auto it = m_taken.begin(); it != m_taken.end();)
            if (names.count(it->left(it->indexOf('\t'))))
                ++it;
            else {
                it = m_taken.erase(it);
                m_changed = true;
            }
    }
    bool save(QString* error) const
    {
        QFileInfo(m_path).absoluteDir().mkpath(QStringLiteral("."));
        QSaveFile file(m_path);
        if (file.open(QIODevice::WriteOnly)) {
            for (const QByteArray& line : m_others)
                file.write(line + "\r\n");
            for (const QByteArray& taken : m_taken)
                file.write(m_prefix + taken + "\r\n");
            if (file.commit()) return true;
        }
        if (error) *error = file.errorString();
        return false;
    }

private:
    static QByteArray entry(const Ftp::RemoteEntry& e)
    {
        return e.rawName.toHex() + '\t' + QByteArray::number(qlonglong(e.size));
    }
    bool hasName(const QByteArray& rawName) const
    {
        const QByteArray start = rawName.toHex() + '\t';
        for (const QByteArray& taken : m_taken)
            if (taken.startsWith(start)) return true;
        return false;
    }

    QString m_path;
    QByteArray m_prefix;
    std::set<QByteArray> m_taken;
    QList<QByteArray> m_others;
    bool m_changed = false;
};
} // namespace

QString FTP_Form::FetchedRecordPath()
{
    return FileSystem::BuildPath(FileSystem::BuildPath(SystemFolders_Class().CommonApplicationData(),
                                                       VelmoraSettings_Class::ProductSubPath()),
                                 QStringLiteral("FTP Fetched.txt"));
}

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
    TransferFiles(m_server, m_port, m_user, m_password, m_remoteFolder, m_localFolder, QString(), m_security);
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

    auto connectionFailed = [&] {
        const QString text =
            QStringLiteral("Cannot connect to the FTP server %1: %2").arg(where, ftp.lastError());
        logError(text);
        if (!put) Debug_Code::LoggedErrorMsgBox(kConnectionErrorText, MsgBoxStyle::Critical);
        return false;
    };
    if (settings.port == 0) {
        logError(QStringLiteral("The FTP port \"%1\" of %2 is not a port number").arg(port, server));
        if (!put) Debug_Code::LoggedErrorMsgBox(kConnectionErrorText, MsgBoxStyle::Critical);
        return false;
    }
    if (!ftp.connect()) return ftp.lastFailure() == Ftp::Failure::Cancelled ? false : connectionFailed();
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
        status.Progress(1, 1);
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
        logError(text);
        MsgBox(text, MsgBoxStyle::Critical);
        return false;
    }
    // Files fetched by an earlier get whose delete failed stay out of this one.
    FetchedRecord record(FetchedRecordPath(), where, user, remoteFolder);
    record.keepOnly(entries);
    QList<Ftp::RemoteEntry> files;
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
        if (record.contains(e)) {
            if (ftp.remove(e.rawName)) {
                record.forget(e);
                Debug_Code::LogMessage(
                    QStringLiteral("FTP: %1, fetched before, is now deleted on the FTP server %2")
                        .arg(e.name, where),
                    Debug_Code::Info);
            } else {
                logError(
                    QStringLiteral("%1 was fetched before and is still on the FTP server %2, whose delete "
                                   "fails: %3; it is not fetched again")
                        .arg(e.name, where, ftp.lastError()));
            }
            continue;
        }
        files.append(e);
    }
    {
        QString error;
        if (record.changed() && !record.save(&error))
            logError(
                QStringLiteral("The list of files fetched from the FTP server %1 cannot be written to %2: %3")
                    .arg(where, FetchedRecordPath(), error));
    }
    fileCount = files.size();
    int32_t fetched = 0;
    for (const Ftp::RemoteEntry& e : files) {
        if (status.Cancelled()) break;
        const QString local = OutsideFileNames::FreeLocalPath(localFolder, e.name);
        if (!ftp.download(e, local)) {
            const QString text = QStringLiteral("%1 was not fetched from the FTP server %2: %3")
                                     .arg(e.name, where, ftp.lastError());
            if (ftp.lastFailure() == Ftp::Failure::Cancelled) {
                Debug_Code::LogMessage(text, Debug_Code::Info);
                break;
            }
            logError(text);
            MsgBox(text, MsgBoxStyle::Critical);
            ++filesDone;
            continue;
        }
        ++fetched;
        // The local copy is written: now the server's file may go.
        if (!ftp.remove(e.rawName)) {
            const QString failure = ftp.lastError();
            QString error;
            const bool remembered = record.remember(e, &error);
            logError(
                QStringLiteral("%1 was fetched into %2 but could not be deleted on the FTP server %3: %4; %5")
                    .arg(
                        e.name, local, where, failure,
                        remembered
                            ? QStringLiteral("it is remembered and not fetched again")
                            : QStringLiteral("the list of fetched files cannot be written (%1)").arg(error)));
        }
        if (isTextFile(e.name)) QFile::remove(local);
        ++filesDone;
        status.Progress(filesDone, fileCount);
    }
    status.Progress(fileCount, fileCount);
    return fetched > 0;
}
