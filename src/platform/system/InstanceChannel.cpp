/*
 * Carries one-line commands between processes of the same user and keeps a lock that shows an
 * instance is running. The folder helpers give both parts their default paths. On the server, a
 * new connection gets an entry in m_pending that collects its bytes; readCommand checks the line,
 * removes the entry, asks the handler and answers. An entry in m_pending therefore means "not
 * answered yet", and the timeout, disconnect and read paths rely on that. InstanceClient::send is
 * the blocking counterpart, and InstanceLock works without the socket.
 */
#include "platform/system/InstanceChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString programName()
{
    // An empty name would put the files straight into the runtime folder, named just ".socket" and
    // ".lock".
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Makes path an owner-only folder of this user: created 0700 when missing; an existing
// one must be a real folder (not a link) owned by the user, and loses any group or other
// access it has.
[[nodiscard]] bool makePrivateFolder(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no failure here; the checks below decide whether it may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *error =
            QStringLiteral("Cannot create the folder ") + path + QStringLiteral(": ") + systemError(errno);
        return false;
    }
    struct stat st
    {
    };
    // lstat looks at the entry itself, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(native.constData(), &st) != 0) {
        *error = QStringLiteral("Cannot read the folder ") + path + QStringLiteral(": ") + systemError(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *error = path + QStringLiteral(" is not a folder of this user");
        return false;
    }
    // The mask 077 picks the group and other bits: 0755 leaves 055 and leads to the chmod, 0700
    // leaves 0 and needs none.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        *error = QStringLiteral("Cannot make the folder ") + path + QStringLiteral(" private: ") +
                 systemError(errno);
        return false;
    }
    return true;
}

QString fileInFolder(const QString& suffix)
{
    // Asking for a path also creates or rechecks the folder, and an empty result is passed on
    // rather than turned into a path at the root.
    const QString dir = InstanceChannel::folder();
    return dir.isEmpty() ? QString() : dir + u'/' + programName() + suffix;
}
} // namespace

namespace InstanceChannel {
// The path is assigned in the condition's initializer and cleared again if the folder cannot be
// made private. *error is written on success too, as an empty text.
QString folder(QString* error)
{
    QString why;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString path;
    if (runtime.isEmpty())
        why = QStringLiteral("The user has no runtime folder");
    else if (path = runtime + u'/' + programName(); !makePrivateFolder(path, &why))
        path.clear();
    if (error) *error = why;
    return path;
}

QString socketPath()
{
    return fileInFolder(QStringLiteral(".socket"));
}

QString lockPath()
{
    return fileInFolder(QStringLiteral(".lock"));
}
} // namespace InstanceChannel

// ---------------------------------------------------------------------------------------

InstanceServer::InstanceServer(const QString& socketPath, QObject* parent)
    : QObject(parent), m_path(socketPath.isEmpty() ? InstanceChannel::socketPath() : socketPath)
{
}

InstanceServer::~InstanceServer()
{
    close();
}

bool InstanceServer::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceServer::fail(const QString& why)
{
    m_lastError = why;
    Q_EMIT notice(why);
}

bool InstanceServer::listen()
{
    m_lastError.clear();
    if (isListening()) return true;
    if (m_path.isEmpty()) {
        QString why;
        // The constructor kept just the empty path, so the folder is asked for again to learn the
        // reason.
        InstanceChannel::folder(&why);
        fail(QStringLiteral("The instance channel has no folder: ") + why);
        return false;
    }

    const QFileInfo existing(m_path);
    // exists() follows links and is false for a dangling one, so links are tested separately.
    if (existing.exists() || existing.isSymLink()) {
        // Only a socket that nobody answers on may go: a live one belongs to another instance.
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(1000)) {
            probe.abort();
            fail(QStringLiteral("Another instance is listening on ") + m_path);
            return false;
        }
        const auto err = probe.error();
        // Refused or not found means that nobody listens. After any other error, such as a
        // timeout, a live instance may still own the socket, so the file is left in place.
        if (err != QLocalSocket::ConnectionRefusedError && err != QLocalSocket::ServerNotFoundError) {
            fail(QStringLiteral("Cannot tell whether another instance listens on ") + m_path +
                 QStringLiteral(": ") + probe.errorString());
            return false;
        }
        if (!QFile::remove(m_path)) {
            fail(QStringLiteral("Cannot remove the left-over socket ") + m_path);
            return false;
        }
    }

    auto server = std::make_unique<QLocalServer>();
    // The access option takes effect when the socket is created, so it must be set before listen.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        fail(QStringLiteral("Cannot listen on ") + m_path + QStringLiteral(": ") + server->errorString());
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
    // The member is set after listen has succeeded, so a failed attempt leaves no half-open server
    // behind.
    m_server = std::move(server);
    return true;
}

void InstanceServer::close()
{
    // The map is emptied before the aborts because abort can emit disconnected at once. The lambda
    // there then finds no entry, gives no notice, and just schedules the socket's deletion.
    const auto sockets = m_pending.keys();
    m_pending.clear();
    for (QLocalSocket* s : sockets)
        s->abort();
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        // Sockets from nextPendingConnection are children of the QLocalServer; with this as parent
        // they outlive m_server.reset() and can be deleted later.
        s->setParent(this);
        m_pending.insert(s, QByteArray());
        connect(s, &QLocalSocket::readyRead, this, [this, s] { readCommand(s); });
        connect(s, &QLocalSocket::disconnected, this, [this, s] {
            // A connection that ends before its line feed never gets to the handler (the
            // probe of another instance's listen sends nothing at all).
            const auto it = m_pending.find(s);
            if (it != m_pending.end()) {
                if (!it->isEmpty())
                    Q_EMIT notice(QStringLiteral("Instance channel: a connection closed before its "
                                                 "command was complete"));
                m_pending.erase(it);
            }
            s->deleteLater();
        });
        // The socket is the timer's context object, so the call is dropped if the socket is
        // destroyed first. An answered connection is no longer in m_pending and is left alone.
        QTimer::singleShot(InstanceChannel::CommandTimeoutMs, s, [this, s] {
            if (m_pending.contains(s))
                refuseInput(s, QStringLiteral("Instance channel: no command within %1 ms")
                                   .arg(InstanceChannel::CommandTimeoutMs));
        });
        // Bytes may have arrived before readyRead was connected, and no further signal need come
        // for them.
        readCommand(s);
    }
}

// May run several times for one connection, as the command can arrive in pieces; it returns
// without an answer while the line is incomplete and within the limit.
void InstanceServer::readCommand(QLocalSocket* s)
{
    const auto it = m_pending.find(s);
    if (it == m_pending.end()) {
        s->readAll(); // answered already: one command per connection
        return;
    }
    // This refers to the value inside m_pending, so it must not be used once refuseInput or the
    // erase below has removed the entry.
    QByteArray& buffer = *it;
    // Never hold more than one byte past the limit: enough to tell that a line is too long.
    buffer += s->read(InstanceChannel::MaxCommandBytes + 1 - buffer.size());
    const qsizetype lineFeed = buffer.indexOf('\n');
    if (lineFeed < 0) {
        // With 4096 bytes and no line feed, the line feed could at best be byte 4097, so the line
        // is already too long.
        if (buffer.size() >= InstanceChannel::MaxCommandBytes)
            refuseInput(s, QStringLiteral("Instance channel: command longer than %1 bytes refused")
                               .arg(InstanceChannel::MaxCommandBytes));
        return;
    }
    // Reached when the extra byte read is the line feed: at index 4096 the line is 4097 bytes
    // long. At index 4095 it just fits.
    if (lineFeed + 1 > InstanceChannel::MaxCommandBytes) {
        refuseInput(s, QStringLiteral("Instance channel: command longer than %1 bytes refused")
                           .arg(InstanceChannel::MaxCommandBytes));
        return;
    }
    if (lineFeed + 1 < buffer.size() || s->bytesAvailable() > 0) {
        refuseInput(s, QStringLiteral("Instance channel: more than one line sent; refused"));
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString command = utf8.decode(QByteArrayView(buffer).first(lineFeed));
    if (utf8.hasError() || command.contains(QChar(0))) {
        refuseInput(s, QStringLiteral("Instance channel: command is not plain UTF-8 text; refused"));
        return;
    }
    // The entry goes before the handler runs, so that a timeout, a disconnect or more input during
    // the handler's event loop cannot answer this connection a second time. The command is already
    // a separate QString.
    m_pending.erase(it);

    // The handler may run an event loop (a message box): the connection can go meanwhile.
    QPointer<QLocalSocket> guard(s);
    bool accepted = false;
    if (m_handler) {
        // An exception from the handler becomes a notice and a refusal instead of passing through
        // Qt's signal delivery.
        try {
            accepted = m_handler(command);
        } catch (const std::exception& e) {
            Q_EMIT notice(QStringLiteral("Instance channel: the command handler failed: ") +
                          QString::fromLocal8Bit(e.what()));
            accepted = false;
        }
    }
    if (guard) answer(guard, accepted);
}

void InstanceServer::refuseInput(QLocalSocket* s, const QString& why)
{
    Q_EMIT notice(why);
    // Removed before the answer, so the disconnect that follows does not report an incomplete
    // command as well.
    m_pending.remove(s);
    s->readAll();
    answer(s, false);
}

void InstanceServer::answer(QLocalSocket* s, bool accepted)
{
    s->write(accepted ? "OK\n" : "REFUSED\n");
    s->flush();
    s->disconnectFromServer(); // sends what is written first
}

// ---------------------------------------------------------------------------------------

InstanceClient::Result InstanceClient::send(const QString& command, int timeoutMs, const QString& socketPath)
{
    const QString path = socketPath.isEmpty() ? InstanceChannel::socketPath() : socketPath;
    if (path.isEmpty()) return Result::NotRunning;
    // A line feed would end the command early and send its rest as a second line.
    if (command.contains(u'\n')) return Result::Refused;

    // Started before the connect, so the write and the reply share what the connect left over:
    // with 1000 ms and a connect of 300 ms, about 700 ms remain.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        const auto err = socket.error();
        // These two errors mean that nobody listens; a timeout or another failure gives NoAnswer,
        // as an instance may exist but be busy.
        return err == QLocalSocket::ServerNotFoundError || err == QLocalSocket::ConnectionRefusedError
                   ? Result::NotRunning
                   : Result::NoAnswer;
    }
    socket.write(command.toUtf8() + '\n');
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) break;

    QByteArray reply = socket.readAll();
    // The reply may come in pieces, so reading goes on until a line feed, a close or the deadline.
    while (!reply.contains('\n') && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) break;
        reply += socket.readAll();
    }
    reply += socket.readAll(); // what came with the close
    const qsizetype lineFeed = reply.indexOf('\n');
    if (lineFeed < 0) return Result::NoAnswer;
    const QByteArray line = reply.first(lineFeed);
    if (line == "OK") return Result::Accepted;
    if (line == "REFUSED") return Result::Refused;
    // A complete line other than the two known answers counts as no valid answer.
    return Result::NoAnswer;
}

// ---------------------------------------------------------------------------------------

InstanceLock::InstanceLock(const QString& lockPath)
    : m_path(lockPath.isEmpty() ? InstanceChannel::lockPath() : lockPath)
{
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock()
{
    m_heldElsewhere = false;
    m_lastError.clear();
    if (m_path.isEmpty()) {
        m_lastError = QStringLiteral("There is no instance channel folder");
        return false;
    }
    if (!m_lock) {
        m_lock = std::make_unique<QLockFile>(m_path);
        // The instance holds its lock for as long as it runs: only a lock whose process
        // has ended counts as stale, never one that is merely old.
        m_lock->setStaleLockTime(0);
    }
    // tryLock(0) does not wait. A lock this object already holds counts as success, so calling
    // again does no harm.
    if (m_lock->isLocked() || m_lock->tryLock(0)) return true;
    // LockFailedError means that another process has the lock; other errors say nothing about an
    // instance and fill m_lastError instead.
    m_heldElsewhere = m_lock->error() == QLockFile::LockFailedError;
    if (!m_heldElsewhere)
        m_lastError = QStringLiteral("The lock file ") + m_path +
                      (m_lock->error() == QLockFile::PermissionError
                           ? QStringLiteral(" cannot be made (no permission)")
                           : QStringLiteral(" cannot be written (is its disk full?)"));
    return false;
}

void InstanceLock::unlock()
{
    if (m_lock) m_lock->unlock();
}

bool InstanceLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}
