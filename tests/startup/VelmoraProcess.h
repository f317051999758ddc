#pragma once
// The built program run as a process of its own, as an operator or the desktop starts it:
// it finds the program beside the test programs' build folder, and starts it with the
// test program's private XDG folders (or others given), on the offscreen platform.

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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
                  int timeoutMs = 30000)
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
} // namespace VelmoraProcess
