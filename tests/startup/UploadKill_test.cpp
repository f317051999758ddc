// Kills of an upload run: the built program, started with -UPLOAD on an ODBC upload type
// whose index file sends each row into a SQLite file (a row and its document's image),
// ended by SIGKILL (as a power cut) at moments drawn from a seeded generator while rows are
// sent, and started again until the index file is gone. Every row ends in the database
// exactly once with its image, none is lost, and the upload log has one line per row.

#include "foundation/Scrambler.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbRecordset.h"
#include "startup/StartUpTestSupport.h"
#include "startup/VelmoraProcess.h"
#include "support/OdbcStrings.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <functional>
#include <random>
#include <sys/types.h>

#include <gtest/gtest.h>

namespace {

QString uploadDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pellinor/Velmora");
}

class UploadKillTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        QDir(uploadDataFolder()).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
             QStringLiteral("/Pellinor/Velmora"))
            .removeRecursively();
        StartUpRunTest::SetUp();
        if (OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
    }
    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            child.waitForFinished(5000);
        }
        StartUpRunTest::TearDown();
    }

    // The shipped settings with the upload type "Kill": the index file's rows, each into the
    // table with its document's image.
    void writeSettings(const QString& indexFile, const QString& database)
    {
        QByteArray cfg = TempFolder::read(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
        const QByteArray last = "LastSettingName=\"Scan Documents\"";
        ASSERT_TRUE(cfg.contains(last));
        ASSERT_FALSE(cfg.contains("[Upload]"));
        cfg.replace(last, last + "\r\nShowStartupHints=False");
        cfg += "\r\n[Upload]\r\nUploadNames=\"_Default;Kill\"\r\n\r\n[Upload_Kill]\r\nInputTextFile=\"" +
               indexFile.toUtf8() + "\"\r\nEDRMSTab=\"ODBC\"\r\nODBCDSN=\"" +
               OdbcStrings::sqliteConnectionString(database).toUtf8() +
               "\"\r\nODBCUserid=\"scan\"\r\nODBCPassword=\"" +
               EncryptString(QStringLiteral("Kill-Pass-8")).toUtf8() +
               "\"\r\nODBCSQLStatement=\"INSERT INTO docs (doc, ref) VALUES ('<<IF1>>', '<<IF2>>');\\013"
               "UPDATE_WITH_IMAGE (SELECT img FROM docs WHERE ref = '<<IF2>>')\"\r\n";
        QDir().mkpath(uploadDataFolder());
        QFile file(uploadDataFolder() + QStringLiteral("/Velmora.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cfg);
    }
    void startRun()
    {
        VelmoraProcess::startChild(
            child, {QStringLiteral("-DEBUGFILE"), QStringLiteral("-UPLOAD"), QStringLiteral("Kill")});
    }
    void killRun() { VelmoraProcess::killChild(child); }
    static bool waitFor(const std::function<bool()>& ready, int milliseconds)
    {
        return VelmoraProcess::waitUntil(ready, milliseconds);
    }
    QString logTail() const { return VelmoraProcess::debugLogTail(uploadDataFolder()); }

    QProcess child;
    TempFolder work;
};

TEST_F(UploadKillTest, KilledWhileRowsAreSentEveryRowArrivesOnceAndNoneIsLost)
{
    constexpr int kRows = 24;
    constexpr int kKills = 8;
    const QString database = work.file(QStringLiteral("uploads.db"));
    Db::ConnectionSettings check;
    check.database = database;
    {
        Db::Connection c;
        ASSERT_TRUE(c.open(check)) << c.lastError().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE docs (doc TEXT, ref TEXT, img BLOB)")));
    }
    QByteArray rows;
    QList<QByteArray> images;
    for (int i = 0; i < kRows; ++i) {
        const QString document = work.file(QStringLiteral("batch/d%1.tif").arg(i));
        QDir().mkpath(QFileInfo(document).absolutePath());
        ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {i + 1}));
        images << TempFolder::read(document);
        rows += "d" + QByteArray::number(i) + ".tif,R" + QByteArray::number(i) + "\r\n";
    }
    const QString index = work.write(QStringLiteral("batch/index.txt"), rows);
    const QString log = work.file(QStringLiteral("batch/Kill.log"));
    writeSettings(index, database);
    if (HasFatalFailure()) return;
    const auto logLines = [&] { return TempFolder::read(log).count("\r\n"); };

    std::mt19937 random(20261215);
    int kills = 0;
    for (int round = 0; round < kKills && QFileInfo::exists(index); ++round) {
        const qsizetype before = logLines();
        startRun();
        if (HasFatalFailure()) return;
        // Rows are being sent: the kill comes at some moment of the next row (a row takes
        // a little over half a second: its progress window is given a moment to paint).
        ASSERT_TRUE(waitFor(
            [&] {
                return child.state() == QProcess::NotRunning || logLines() > before ||
                       !QFileInfo::exists(index);
            },
            kChildStateWaitMs))
            << logTail().toStdString();
        ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
        QThread::msleep(std::uniform_int_distribution<int>(0, 650)(random));
        killRun();
        if (HasFatalFailure()) return;
        ++kills;
    }
    ASSERT_GE(kills, 3);
    // The last run sends what is left; the program stays open once its run is done.
    if (QFileInfo::exists(index)) {
        startRun();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitFor(
            [&] { return child.state() == QProcess::NotRunning || !QFileInfo::exists(index); }, 240000))
            << logTail().toStdString();
        ASSERT_EQ(child.state(), QProcess::Running) << logTail().toStdString();
        killRun();
        if (HasFatalFailure()) return;
    }

    Db::Connection c;
    ASSERT_TRUE(c.open(check)) << c.lastError().toStdString();
    const Db::Recordset stored = c.query(QStringLiteral("SELECT doc, ref, img FROM docs"));
    ASSERT_FALSE(stored.isNull()) << c.lastError().toStdString();
    QList<int> times(kRows, 0);
    for (int r = 0; r < stored.rowCount(); ++r) {
        const QVariantList row = stored.row(r);
        const int i = row[1].toString().mid(1).toInt();
        ASSERT_TRUE(i >= 0 && i < kRows) << row[1].toString().toStdString();
        ++times[i];
        EXPECT_EQ(row[0].toString(), QStringLiteral("d%1.tif").arg(i));
        EXPECT_EQ(row[2].toByteArray(), images[i]) << "the image of row " << i;
    }
    const QString logText = QString::fromUtf8(TempFolder::read(log));
    for (int i = 0; i < kRows; ++i) {
        EXPECT_EQ(times[i], 1) << "row " << i << " in the table";
        EXPECT_EQ(logText.count(QStringLiteral("d%1.tif - upload completed\r\n").arg(i)), 1) << "row " << i;
    }
    EXPECT_EQ(stored.rowCount(), kRows);
    EXPECT_EQ(logLines(), kRows) << logText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work.file(QStringLiteral("batch/index_error.txt"))));
    EXPECT_FALSE(QFileInfo::exists(index + QStringLiteral("_journal")));
}

} // namespace
