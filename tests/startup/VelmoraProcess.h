#pragma once
// The built program run as a process of its own, as an operator or the desktop starts it:
// it finds the program beside the test programs' build folder, and starts it with the
// test program's private XDG folders (or others given), on the offscreen platform.

#include "support/StateWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/types.h>

namespace VelmoraProcess {
// The built program: <build>/src/velmora beside <build>/tests/test_startup.
inline QString program()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/velmora"))
        .absoluteFilePath();
}

// This test program's environment on the offscreen platform, without a SANE
// configuration of its own (the program takes the one beside itself).
inline QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("SANE_CONFIG_DIR"));
    return env;
}

struct Result
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out, err;
};

// Runs the program to its end (at most timeoutMs).
inline Result run(const QStringList& arguments, const QProcessEnvironment& env = environment(),
                  int timeoutMs = kStateWaitMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program(), arguments);
    Result r;
    if (!process.waitForStarted(10000)) {
        r.err = process.errorString();
        return r;
    }
    r.finished = process.waitForFinished(timeoutMs);
    if (!r.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    r.status = process.exitStatus();
    r.exitCode = process.exitCode();
    r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(process.readAllStandardError());
    return r;
}

// Kill tests: the program started with arguments as the child, killed outright (no chance
// to tidy up), and a wait for what the test watches.
inline void startChild(QProcess& child, const QStringList& arguments,
                       const QProcessEnvironment& env = environment())
{
    child.setProcessEnvironment(env);
    child.start(program(), arguments);
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
}

inline void killChild(QProcess& child)
{
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(30000));
}

// True once ready() holds; false when it still does not after milliseconds. ready() is
// asked every 20 ms: it lists folders and reads logs, and a tighter loop spent more of the
// machine than the programs it watches.
inline bool waitUntil(const std::function<bool()>& ready, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!ready()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

// The end of the debug log of a data folder, for a failure's message.
inline QString debugLogTail(const QString& dataFolder)
{
    QFile log(dataFolder + QStringLiteral("/Debug/Debug.log"));
    if (!log.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(log.readAll()).right(3000);
}
} // namespace VelmoraProcess
