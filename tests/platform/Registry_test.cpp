/*
 * Checks that registry values kept in a file read back, that failed writes say why, and that a
 * remembered missing file does not hide a new one. The tests share the one file at
 * Registry::storePath, so the order of steps matters: the first makes it with a good write before
 * blocking its path, and the second starts by removing it.
 */
#include "platform/registry/Registry.h"
#include "support/StateWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {
const QString kKey = QStringLiteral("Software\\Pellinor\\Velmora\\Test");

// Puts a folder where the registry file belongs, so that no write can reach it, and
// takes it away again.
class UnwritableRegistry
{
public:
    // The path is kept so that the destructor undoes the change at the same place. The file has to
    // move first, since no folder can be made where a file stands.
    UnwritableRegistry() : m_path(Registry::storePath())
    {
        QFile::rename(m_path, m_path + QStringLiteral(".aside"));
        QDir().mkpath(m_path);
    }
    // The folder goes first because QFile::rename does not replace what stands at the new name. As
    // a destructor, this also runs when a test returns early.
    ~UnwritableRegistry()
    {
        QDir(m_path).removeRecursively();
        QFile::rename(m_path + QStringLiteral(".aside"), m_path);
    }

private:
    QString m_path;
};
} // namespace

TEST(RegistryTest, WritesComeBackAndFailuresSayWhy)
{
    QString error;
    ASSERT_TRUE(Registry::writeString(Registry::Root::CurrentUser, kKey, QStringLiteral("Name"),
                                      QStringLiteral("value"), &error))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(Registry::read(Registry::Root::CurrentUser, kKey, QStringLiteral("Name")).text,
              QStringLiteral("value"));

    // An empty subkey name is refused while the file can still be written, so the reason names the
    // parent key and not the file.
    EXPECT_FALSE(Registry::deleteSubKey(Registry::Root::CurrentUser, kKey, QString(), &error));
    EXPECT_TRUE(error.contains(kKey)) << error.toStdString();

    UnwritableRegistry unwritable;
    const struct
    {
        const char* name;
        std::function<bool(QString*)> write;
    } cases[] = {
        {"string",
         [](QString* e) {
             return Registry::writeString(Registry::Root::CurrentUser, kKey, QStringLiteral("Other"),
                                          QStringLiteral("x"), e);
         }},
        {"number",
         [](QString* e) {
             return Registry::writeDWord(Registry::Root::LocalMachine, kKey, QStringLiteral("N"), 7, e);
         }},
        {"subkey removed",
         [](QString* e) {
             // The first write of this test put Software\Pellinor under the same root, so there is
             // something to remove and the call has to reach the file.
             return Registry::deleteSubKey(Registry::Root::CurrentUser, QStringLiteral("Software"),
                                           QStringLiteral("Pellinor"), e);
         }},
        {"application setting",
         [](QString* e) {
             return Registry::saveAppSetting(QStringLiteral("Velmora"), QStringLiteral("S"),
                                             QStringLiteral("K"), QStringLiteral("v"), e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the reason left by the case before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(c.write(&error));
        EXPECT_TRUE(error.contains(Registry::storePath())) << error.toStdString();
        EXPECT_FALSE(c.write(nullptr)) << "the reason is optional";
    }
}

// The registry file: a missing file is remembered (reads then cost no look at the
// disk), and forgotten when this process writes a value or another program makes it.
namespace {
const QString kSettingsKey = QStringLiteral("Software\\Pellinor\\Velmora\\Settings");

Registry::Value readSettingsValue()
{
    return Registry::read(Registry::Root::LocalMachine, kSettingsKey, QStringLiteral("Mine"));
}
} // namespace

TEST(RegistryFile, AMissingFileIsSeenAgainOnceWrittenHereOrByAnotherProgram)
{
    QFile::remove(Registry::storePath());
    EXPECT_EQ(readSettingsValue().type, Registry::Type::Missing);
    EXPECT_FALSE(Registry::keyExists(Registry::Root::LocalMachine, kSettingsKey));

    // Written by this process: read back at once.
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine, kSettingsKey, QStringLiteral("Mine"),
                                      QStringLiteral("here"), nullptr));
    EXPECT_EQ(readSettingsValue().text, QStringLiteral("here"));
    EXPECT_TRUE(Registry::keyExists(Registry::Root::LocalMachine, kSettingsKey));

    // Gone, then made again by another program: seen within a few seconds.
    QFile::remove(Registry::storePath());
    // This read is needed: it makes the registry remember the file as missing, which the other
    // program's write then has to overcome.
    EXPECT_EQ(readSettingsValue().type, Registry::Type::Missing);
    {
        QSettings other(Registry::storePath(), QSettings::IniFormat);
        // The root is the first group, and slashes stand for the key's backslashes. The sz: in
        // front is not part of the text a read gives.
        other.setValue(QStringLiteral("HKEY_LOCAL_MACHINE/Software/Pellinor/Velmora/Settings/Mine"),
                       QStringLiteral("sz:there"));
        other.sync();
        ASSERT_EQ(other.status(), QSettings::NoError);
    }
    QElapsedTimer t;
    t.start();
    // Reads may go on giving Missing for a while, so the loop asks again after 50 ms and gives up
    // after kStateWaitMs, leaving the check below to fail.
    while (readSettingsValue().type == Registry::Type::Missing && t.elapsed() < kStateWaitMs)
        QThread::msleep(50);
    EXPECT_EQ(readSettingsValue().text, QStringLiteral("there"));
    QFile::remove(Registry::storePath());
}
