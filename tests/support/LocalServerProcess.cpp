#include "support/LocalServerProcess.h"
#include "support/StateWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace LocalServerProcess {

int freePort()
{
    QTcpServer probe;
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
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        *failure = QStringLiteral("openssl failed: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

bool waitUntilListening(QProcess& process, int port, const QString& name, QString* failure,
                        const QString& outputFile)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStateWaitMs) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (probe.waitForConnected(500)) {
            probe.abort();
            return true;
        }
        if (process.waitForFinished(200)) {
            QByteArray output;
            if (outputFile.isEmpty()) {
                output = process.readAll();
            } else {
                QFile file(outputFile);
                if (file.open(QIODevice::ReadOnly)) output = file.readAll();
            }
            *failure = name + QStringLiteral(" ended: ") + QString::fromUtf8(output);
            return false;
        }
    }
    *failure = name + QStringLiteral(" did not listen on port %1").arg(port);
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
