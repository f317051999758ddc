#pragma once
// The per-user local channel between instances of the program: a local socket that a
// running instance listens on, so that a second start (or another program) can hand it
// one command, and a lock file that tells whether an instance is running at all.
//
// Both live in a folder named after the program inside the user's runtime folder
// (XDG_RUNTIME_DIR), made readable by its owner only; the socket itself is opened for
// its owner only as well, so other users can neither reach nor replace it.
//
// Wire format: the client sends one command as UTF-8 text ended by a line feed, at most
// MaxCommandBytes bytes with the line feed; the server answers "OK" or "REFUSED" and a
// line feed, then closes the connection. Anything longer, not UTF-8, holding a NUL, or
// followed by more bytes after its line feed is refused without reaching the handler.

#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace InstanceChannel {
// Longest command line accepted, its line feed included.
constexpr qsizetype MaxCommandBytes = 4096;
// How long a connection may take to deliver its command before it is dropped.
constexpr int CommandTimeoutMs = 5000;

// The channel's folder: "<runtime folder>/<program name>", created with owner-only
// access when missing. Empty (with the reason in *error) when it cannot be made private.
QString folder(QString* error = nullptr);
// The socket and lock files in that folder, named after the program; empty when the
// folder cannot be had.
QString socketPath();
QString lockPath();
} // namespace InstanceChannel

// The listening end, owned by the running instance. The handler decides each command;
// without a handler every command is refused.
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<bool(const QString& command)>;

    // socketPath: the full path of the socket file (InstanceChannel::socketPath() when empty).
    explicit InstanceServer(const QString& socketPath = QString(), QObject* parent = nullptr);
    ~InstanceServer() override;

    const QString& socketPath() const { return m_path; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const Handler& handler() const { return m_handler; }

    // Starts listening. A socket file that no process answers on is a leftover of a
    // process that ended without closing it and is removed first; when a process does
    // answer, another instance owns the channel and listen returns false. False with the
    // reason in lastError() (also sent as notice) on every failure.
    [[nodiscard]] bool listen();
    void close();
    [[nodiscard]] bool isListening() const;
    const QString& lastError() const { return m_lastError; }

Q_SIGNALS:
    // A line worth logging: why listen failed, why a connection's input was refused.
    void notice(const QString& text);

private:
    void acceptConnections();
    void readCommand(QLocalSocket* socket);
    void answer(QLocalSocket* socket, bool accepted);
    void refuseInput(QLocalSocket* socket, const QString& why);
    void fail(const QString& why);

    QString m_path;
    Handler m_handler;
    std::unique_ptr<QLocalServer> m_server;
    QHash<QLocalSocket*, QByteArray> m_pending; // bytes received so far, per connection
    QString m_lastError;
};

// The sending end: one command, one answer.
class InstanceClient
{
public:
    enum class Result {
        NotRunning, // no instance listens on the channel
        Accepted,   // the instance took the command
        Refused,    // the instance (or this client, for a command it cannot send) refused it
        NoAnswer,   // connected, but no valid answer came within the time allowed
    };
    // socketPath: as for InstanceServer. timeoutMs bounds each wait (connect, write, answer).
    static Result send(const QString& command, int timeoutMs, const QString& socketPath = QString());
};

// "An instance is running": a lock file in the channel's folder, held while the instance
// runs. A lock left by a process that has ended is taken over.
class InstanceLock
{
public:
    // lockPath: the full path of the lock file (InstanceChannel::lockPath() when empty).
    explicit InstanceLock(const QString& lockPath = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; false while another live process holds it, or when
    // the lock cannot be had at all (see heldElsewhere).
    [[nodiscard]] bool tryLock();
    void unlock();
    [[nodiscard]] bool isLocked() const;
    const QString& lockPath() const { return m_path; }
    // After a failed tryLock: true when another live process holds the lock; false when it
    // could not be told (no channel folder, or the lock file cannot be written, as on a
    // full disk), with the reason in lastError().
    [[nodiscard]] bool heldElsewhere() const { return m_heldElsewhere; }
    const QString& lastError() const { return m_lastError; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldElsewhere = false;
    QString m_lastError;
};
