// The registry file: a missing file is remembered (reads then cost no look at the
// disk), and forgotten when this process writes a value or another program makes it.

#include "platform/registry/Registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("Software\\Pellinor\\Velmora\\Settings");

Registry::Value readMine()
{
    return Registry::read(Registry::Root::LocalMachine, kKey, QStringLiteral("Mine"));
}
} // namespace

TEST(RegistryFile, AMissingFileIsSeenAgainOnceWrittenHereOrByAnotherProgram)
{
    QFile::remove(Registry::storePath());
    EXPECT_EQ(readMine().type, Registry::Type::Missing);
    EXPECT_FALSE(Registry::keyExists(Registry::Root::LocalMachine, kKey));

    // Written by this process: read back at once.
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine, kKey, QStringLiteral("Mine"),
                                      QStringLiteral("here"), nullptr));
    EXPECT_EQ(readMine().text, QStringLiteral("here"));
    EXPECT_TRUE(Registry::keyExists(Registry::Root::LocalMachine, kKey));

    // Gone, then made again by another program: seen within a few seconds.
    QFile::remove(Registry::storePath());
    EXPECT_EQ(readMine().type, Registry::Type::Missing);
    {
        QSettings other(Registry::storePath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("HKEY_LOCAL_MACHINE/Software/Pellinor/Velmora/Settings/Mine"),
                       QStringLiteral("sz:there"));
        other.sync();
        ASSERT_EQ(other.status(), QSettings::NoError);
    }
    QElapsedTimer t;
    t.start();
    while (readMine().type == Registry::Type::Missing && t.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_EQ(readMine().text, QStringLiteral("there"));
    QFile::remove(Registry::storePath());
}
