#pragma once
// The SANE configuration of a test program's real-SANE tests. SANE reads its
// configuration path once per process, so every such test uses one folder, under the
// program's private root, whose dll.conf names only the test backend; a test sets it
// while it runs and puts the variable back afterwards.

#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

class SaneTestConfig
{
public:
    static QString folder()
    {
        static const QString dir = [] {
            const QString path = TestEnv::programRoot() + QStringLiteral("/sane-config");
            QDir().mkpath(path);
            QFile dll(path + QStringLiteral("/dll.conf"));
            EXPECT_TRUE(dll.open(QIODevice::WriteOnly));
            dll.write("test\n");
            return path;
        }();
        return dir;
    }
    // Sets SANE_CONFIG_DIR to the folder, remembering what it was.
    void use()
    {
        m_saved = qgetenv("SANE_CONFIG_DIR");
        m_had = qEnvironmentVariableIsSet("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", folder().toLocal8Bit());
    }
    void restore()
    {
        if (m_had)
            qputenv("SANE_CONFIG_DIR", m_saved);
        else
            qunsetenv("SANE_CONFIG_DIR");
    }

private:
    QByteArray m_saved;
    bool m_had = false;
};
