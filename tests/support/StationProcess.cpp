/*
 * Runs the DM store tool as a child process and talks to it in lines of text: a command goes to
 * its standard input and an answer line comes back on its standard output. start() has to succeed
 * before commands are sent; it takes the "ready" line itself, so the next line read belongs to the
 * first command. Output read past a line end waits in m_pending for the next answer().
 */
#include "support/StationProcess.h"

#include "support/StateWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>

QString StationProcess::program()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora-dm-store"));
}

StationProcess::~StationProcess()
{
    // Closing the input gives the station end of file, its chance to finish in order; only one
    // still running when the wait runs out is killed.
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kStateWaitMs)) kill();
}

bool StationProcess::start(const QString& library, const QString& user, const QString& workstation,
                           int relayPort)
{
    const QString store = m_folder.file(QStringLiteral("store"));
    m_process.setStandardErrorFile(m_folder.file(QStringLiteral("station.log")));
    // Both helper runs and the station share one environment, whose configuration folder lies in
    // m_folder; the station starts only after both have exited with 0.
    if (relayPort > 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.file(QStringLiteral("config")));
        QProcess relay;
        relay.setProcessEnvironment(env);
        relay.start(program(), {store, QStringLiteral("relay"), QStringLiteral("127.0.0.1"),
                                QString::number(relayPort)});
        if (!relay.waitForFinished(kStateWaitMs) || relay.exitCode() != 0) {
            m_failure = QStringLiteral("the station's relay settings were not written: ") +
                        QString::fromUtf8(relay.readAllStandardError());
            return false;
        }
        // The station's own DM client, with the user logged on: the station's writes as the
        // batch's holder are the user's.
        QProcess client;
        client.setProcessEnvironment(env);
        client.start(program(), {store, QStringLiteral("init"), library, user});
        if (!client.waitForFinished(kStateWaitMs) || client.exitCode() != 0) {
            m_failure = QStringLiteral("the station's DM client was not made: ") +
                        QString::fromUtf8(client.readAllStandardError());
            return false;
        }
        m_process.setProcessEnvironment(env);
    }
    QStringList args{store, QStringLiteral("station"), library, user};
    if (!workstation.isEmpty()) args << workstation;
    m_process.start(program(), args);
    if (!m_process.waitForStarted(kStateWaitMs)) {
        m_failure = program() + QStringLiteral(" did not start: ") + m_process.errorString();
        return false;
    }
    const QString ready = answer();
    if (ready != QLatin1String("ready")) {
        m_failure = QStringLiteral("the station did not get ready: ") + ready + u' ' + log();
        return false;
    }
    return true;
}

void StationProcess::send(const QString& command)
{
    m_process.write(command.toUtf8() + '\n');
    m_process.waitForBytesWritten(kStateWaitMs);
}

QString StationProcess::answer()
{
    QElapsedTimer clock;
    clock.start();
    // Waiting in slices of 500 ms lets the loop notice an ended station and the overall limit.
    // With "held B1\nheld B2\n" pending the loop is skipped, "held B1" is returned and "held B2\n"
    // stays for the next call.
    while (!m_pending.contains('\n') && clock.elapsed() < kStateWaitMs) {
        if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning) break;
        m_pending += m_process.readAllStandardOutput();
    }
    // Output written just before the station exited is still collected here after the break.
    m_pending += m_process.readAllStandardOutput();
    const qsizetype end = m_pending.indexOf('\n');
    if (end < 0) return QStringLiteral("(no answer)");
    const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
    m_pending.remove(0, end + 1);
    return line;
}

void StationProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    // Waiting lets the state become NotRunning, so the destructor has nothing left to do.
    m_process.waitForFinished(kStateWaitMs);
}

QString StationProcess::log() const
{
    return QString::fromUtf8(TempFolder::read(m_folder.file(QStringLiteral("station.log"))));
}
