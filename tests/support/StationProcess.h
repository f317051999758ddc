#pragma once
// Another capture station at work on a library, as a program of its own: the DM store
// tool's "station" command (velmora-dm-store, built beside the test programs) with its own
// relay connection. It answers one line per command ("create NAME", "lock NAME"); kill()
// ends it as a crash would, without letting anything go.
//
//     StationProcess bob;
//     ASSERT_TRUE(bob.start(QStringLiteral("VELMORA"), QStringLiteral("BOB"), QStringLiteral("SCAN-2")))
//         << bob.failure().toStdString();
//     EXPECT_EQ(bob.ask(QStringLiteral("lock B1")), QStringLiteral("held B1"));

#include "support/TempFolder.h"

#include <QProcess>
#include <QString>

class StationProcess
{
public:
    StationProcess() = default;
    ~StationProcess();
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    // Starts the station for user at workstation (this computer's name when empty) and waits
    // for it to be ready. With relayPort, the station has settings of its own that point
    // at the relay on that port of 127.0.0.1, and a DM client of its own with user logged
    // on (its held writes are the user's); without, it reads this program's.
    bool start(const QString& library, const QString& user, const QString& workstation, int relayPort = 0);
    QString failure() const { return m_failure; }
    // Sends one command; answer() reads its answer line.
    void send(const QString& command);
    QString answer();
    QString ask(const QString& command)
    {
        send(command);
        return answer();
    }
    // Ends the station at once (SIGKILL), as a crash.
    void kill();
    qint64 processId() const { return m_process.processId(); }
    // What the station wrote to its error output.
    QString log() const;

    static QString program();

private:
    TempFolder m_folder;
    QProcess m_process;
    QByteArray m_pending;
    QString m_failure;
};
