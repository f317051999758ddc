// The first start on a workstation that version 3 used: its settings file (written by
// version 3) in the data folder and its older values in the registry. The start upgrades
// every item and writes the file once; what it writes is pinned byte for byte
// (fixtures/settings/UpgradedFromVersion3.cfg, with the folders, user and computer of
// the run put back as @DATA@, @CONFIG@, @HOME@, @USER@, @COMPUTER@ and @DATE@).

#include "platform/registry/Registry.h"
#include "startup/FreshStartTest.h"

#include <QFile>
#include <QRegularExpression>

namespace {
const QString kVelmoraKey = QStringLiteral("Software\\Pellinor\\Velmora");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray withRunPartsNamed(QByteArray bytes)
{
    bytes.replace(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toUtf8(), "@DATA@");
    bytes.replace(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toUtf8(),
                  "@CONFIG@");
    bytes.replace("\"" + QDir::homePath().toUtf8() + "/", "\"@HOME@/");
    QString text = QString::fromUtf8(bytes);
    text.replace(QRegularExpression(QStringLiteral("^User=[^\\r\\n]*"), QRegularExpression::MultilineOption),
                 QStringLiteral("User=@USER@"));
    text.replace(
        QRegularExpression(QStringLiteral("^Computer=[^\\r\\n]*"), QRegularExpression::MultilineOption),
        QStringLiteral("Computer=@COMPUTER@"));
    text.replace(QRegularExpression(QStringLiteral("^Date=[^\\r\\n]*"), QRegularExpression::MultilineOption),
                 QStringLiteral("Date=@DATE@"));
    return text.toUtf8();
}

class UpgradeStartTest : public FreshStartTest
{
protected:
    void TearDown() override
    {
        EXPECT_TRUE(Registry::deleteSubKey(Registry::Root::LocalMachine, QStringLiteral("Software\\Pellinor"),
                                           QStringLiteral("Velmora")));
        FreshStartTest::TearDown();
    }
};
} // namespace

TEST_F(UpgradeStartTest, TheUpgradedSettingsFileIsWrittenAsBefore)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Pellinor/Velmora");
    ASSERT_TRUE(QDir().mkpath(data));
    const QString cfg = data + QStringLiteral("/Velmora.cfg");
    {
        QFile file(cfg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[Settings]\r\nSettingsVersion=\"3.0.0\"\r\nScreenCount=2\r\nSettingNames=\"Letters;"
            "Invoices\"\r\n"
            "LastSettingName=\"Letters\"\r\n\r\n"
            "[Settings_Letters]\r\nDensity=200\r\nUseOCREngine1=False\r\nUseOP12=False\r\nUseOP14=True\r\n"
            "ForceSentenceCaseForFilename=True\r\n\r\n"
            "[Settings_Invoices]\r\nDensity=400\r\nImportZDXIndexFile=True\r\n");
    }
    // Version 3's registry: its key, a value the file overrides, values the file lacks
    // (a job's own and a job default), and a number where a text is read (left out).
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine, kVelmoraKey + QStringLiteral("\\3.0"),
                                      QStringLiteral("Installed"), QStringLiteral("yes")));
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine,
                                      kVelmoraKey + QStringLiteral("\\Settings_Invoices"),
                                      QStringLiteral("Density"), QStringLiteral("250")));
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine,
                                      kVelmoraKey + QStringLiteral("\\Settings_Invoices"),
                                      QStringLiteral("EmailTo"), QStringLiteral("accounts@example.invalid")));
    ASSERT_TRUE(Registry::writeDWord(Registry::Root::LocalMachine,
                                     kVelmoraKey + QStringLiteral("\\Settings_Letters"),
                                     QStringLiteral("EmailCC"), 1));
    ASSERT_TRUE(
        Registry::writeString(Registry::Root::LocalMachine, kVelmoraKey + QStringLiteral("\\JOB DEFAULTS"),
                              QStringLiteral("EmailSubject"), QStringLiteral("Scanned by the registry")));

    ASSERT_TRUE(start());

    const QByteArray expected =
        readAll(QStringLiteral(VELMORA_SOURCE_DIR "/tests/fixtures/settings/UpgradedFromVersion3.cfg"));
    ASSERT_FALSE(expected.isEmpty());
    const QByteArray written = withRunPartsNamed(readAll(cfg));
    EXPECT_EQ(written, expected);
    if (written != expected) {
        const QList<QByteArray> a = written.split('\n'), b = expected.split('\n');
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i)) {
                ADD_FAILURE() << "first difference at line " << i + 1 << ": written \""
                              << a.value(i).trimmed().toStdString() << "\", expected \""
                              << b.value(i).trimmed().toStdString() << "\"";
                break;
            }
    }
}
