#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {
const QString kKey = QStringLiteral("Software\\Pellinor\\Velmora\\Test");

// Puts a folder where the registry file belongs, so that no write can reach it, and
// takes it away again.
class UnwritableRegistry
{
public:
    UnwritableRegistry() : m_path(Registry::storePath())
    {
        QFile::rename(m_path, m_path + QStringLiteral(".aside"));
        QDir().mkpath(m_path);
    }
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
        error.clear();
        EXPECT_FALSE(c.write(&error));
        EXPECT_TRUE(error.contains(Registry::storePath())) << error.toStdString();
        EXPECT_FALSE(c.write(nullptr)) << "the reason is optional";
    }
}
