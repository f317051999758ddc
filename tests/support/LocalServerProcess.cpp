/*
 * Launches a test server as a child process and accepts it only once the kernel's tables show that
 * this child, and not another program, owns the port. startOnFreePort picks a port, lets the
 * caller's function launch the process and hands both to awaitListening, whose outcome means done,
 * try another port or give up. The checks read /proc, so they need Linux.
 */
#include "support/LocalServerProcess.h"
#include "support/StateWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

namespace LocalServerProcess {

int freePort()
{
    QTcpServer probe;
    // Port 0 lets the kernel choose. The port is free again once the probe closes, so another
    // program can still take it before the server binds.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

bool makeCertificate(const QString& certFile, const QString& keyFile, QString* failure)
{
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyFile,
             QStringLiteral("-out"), certFile, QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // The exit code means nothing after a crash, so the exit status is tested first.
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        *failure = QStringLiteral("openssl failed: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

namespace {

// The inodes of the sockets listening on port of 127.0.0.1 (or of every address), from the
// kernel's table of TCP sockets.
QSet<QString> listeningInodes(int port)
{
    QSet<QString> inodes;
    // A server listening on an IPv6 socket that also takes IPv4 appears only in tcp6; a table that
    // cannot be opened is skipped.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            // simplified() collapses the padding, so the field numbers hold. State 0A is LISTEN
            // and the port is hexadecimal: 0100007F:1F90 gives 1F90, which is 8080.
            const QList<QByteArray> f = file.readLine().simplified().split(' ');
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            if (f.size() < 10 || f[3] != "0A") continue;
            const QList<QByteArray> local = f[1].split(':');
            if (local.size() != 2 || local[1].toInt(nullptr, 16) != port) continue;
            inodes.insert(QString::fromLatin1(f[9]));
        }
    }
    return inodes;
}

// Whether the process holds a socket that listens on port.
bool listensOn(const QProcess& process, int port)
{
    const QSet<QString> inodes = listeningInodes(port);
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
    // Links to sockets point at no real path, and QDir leaves such links out unless System is
    // given.
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QString link = QFile::symLinkTarget(fds + u'/' + fd);
        // Qt may put the folder before the link's text, so the marker is searched for: from
        // "socket:[12345]" the 8 characters of "socket:[" and the closing bracket are dropped,
        // leaving 12345.
        const qsizetype open = link.indexOf(QLatin1String("socket:["));
        if (open >= 0 && inodes.contains(link.mid(open + 8).chopped(1))) return true;
    }
    return false;
}

enum class Outcome { Listening, PortTaken, Failed };

Outcome awaitListening(QProcess& process, int port, const QString& name, QString* failure,
                       const QString& outputFile)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStateWaitMs) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        // A connection alone proves nothing, since any program's listener would accept it.
        if (probe.waitForConnected(500)) {
            probe.abort();
            if (listensOn(process, port)) return Outcome::Listening;
            // Connected, but to another program's listener: the port was taken first.
            if (process.state() == QProcess::Running && !listeningInodes(port).isEmpty()) {
                *failure = name + QStringLiteral(": another program listens on port %1").arg(port);
                return Outcome::PortTaken;
            }
        }
        // Also the pause between two probes while the process runs.
        if (process.waitForFinished(200)) {
            QByteArray output;
            if (outputFile.isEmpty()) {
                output = process.readAll();
            } else {
                QFile file(outputFile);
                if (file.open(QIODevice::ReadOnly)) output = file.readAll();
            }
            *failure = name + QStringLiteral(" ended: ") + QString::fromUtf8(output);
            // Matches text such as "Address already in use" in any case; any other ending is
            // final, as a new port would not help.
            return output.toLower().contains("in use") ? Outcome::PortTaken : Outcome::Failed;
        }
    }
    *failure = name + QStringLiteral(" did not listen on port %1").arg(port);
    return Outcome::Failed;
}

} // namespace

bool startOnFreePort(QProcess& process, int* port, const std::function<void(int port)>& start,
                     const QString& name, QString* failure, const QString& outputFile)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        *port = freePort();
        start(*port);
        if (!process.waitForStarted()) {
            *failure = name + QStringLiteral(" did not start: ") + process.errorString();
            return false;
        }
        const Outcome outcome = awaitListening(process, *port, name, failure, outputFile);
        if (outcome != Outcome::PortTaken) return outcome == Outcome::Listening;
        // The same QProcess can only be started again once it has ended. After a third taken port,
        // failure keeps the last attempt's reason.
        stop(process);
    }
    return false;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace LocalServerProcess
