// The upload run killed at random moments: a helper process runs the archive upload of an
// index file without a window and is killed again and again, then run to the end. Every
// row must end archived exactly once, with its document, and none lost.

#include "UploadRunFixture.h"

#include "platform/xml/XmlDocument.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>
#include <random>

namespace {

class UploadRunKillTest : public UploadRunTest
{
protected:
    // Runs the helper over the index file; killed after waitMs unless it ended first. True
    // when it was killed.
    bool runHelper(int waitMs)
    {
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/upload_run_child");
        EXPECT_TRUE(QFile::exists(helper)) << helper.toStdString();
        QProcess p;
        p.start(helper, {tmp.file(QStringLiteral("Velmora.cfg")), UploadState().UploadInputFile});
        EXPECT_TRUE(p.waitForStarted());
        if (p.waitForFinished(waitMs)) return false;
        p.kill();
        p.waitForFinished();
        return true;
    }
};

} // namespace

TEST_F(UploadRunKillTest, KilledAtRandomMomentsEveryRowIsArchivedExactlyOnceAndNoneIsLost)
{
    constexpr int kRows = 100;
    for (const bool ownNames : {false, true}) {
        SCOPED_TRACE(ownNames);
        QDir(inFolder()).removeRecursively();
        QDir(archiveFolder()).removeRecursively();
        useUpload(ownNames
                      ? "VelmArchiveStoreImagesWithOriginalFilenames=True\r\nVelmArchiveStoreIndexes=True"
                      : "VelmArchiveStoreIndexes=True");
        QByteArray rows;
        QMap<QByteArray, QByteArray> contentOf; // client -> document bytes
        for (int i = 0; i < kRows; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray bytes = "document " + n + ' ' + QByteArray(100 + i * 7, char('a' + i % 26));
            document(QStringLiteral("d%1.tif").arg(i), bytes);
            contentOf.insert("Client" + n, bytes);
            rows += "d" + n + ".tif,Client" + n + ",R" + n + "\r\n";
        }
        const QString index = indexFile(rows);

        // The helper starts in some 80 ms and archives a row in a few: most runs are killed
        // somewhere in a row. Whatever the machine's speed, the last run goes to the end.
        std::mt19937 random(ownNames ? 7 : 11);
        int kills = 0;
        for (int attempt = 0; attempt < 40 && QFile::exists(index); ++attempt)
            if (runHelper(std::uniform_int_distribution<int>(20, 120)(random))) ++kills;
        if (QFile::exists(index)) runHelper(60000);
        ASSERT_FALSE(QFile::exists(index));
        EXPECT_GE(kills, 5);

        // Every row once in the store, its document whole in Documents, gone from the input.
        Xml::Document store;
        ASSERT_TRUE(store.load(archived(QStringLiteral("store.xml")))) << store.lastError().toStdString();
        const Xml::NodePtr data = store.firstElementByName(QStringLiteral("data"));
        ASSERT_TRUE(data);
        QStringList clients;
        int expectedIndex = 0;
        for (const Xml::NodePtr& record : data->childElements()) {
            EXPECT_EQ(record->attribute(QStringLiteral("index")).toInt(), ++expectedIndex);
            const QString client = record->firstChildElement(QStringLiteral("Client_Name"))->text();
            clients << client;
            const Xml::NodePtr path = record->firstChildElement(QStringLiteral("path"));
            ASSERT_TRUE(path) << client.toStdString();
            EXPECT_EQ(bytesOf(archived(path->text())), contentOf.value(client.toUtf8()))
                << client.toStdString();
        }
        for (int i = 0; i < kRows; ++i)
            EXPECT_EQ(clients.count(QStringLiteral("Client%1").arg(i)), 1) << "Client" << i;
        EXPECT_EQ(clients.size(), kRows);

        // One log line per row, no failure, nothing left in the input folder but the log (and
        // the temporary files of rewrites that a kill cut short).
        const QList<QByteArray> logLines = bytesOf(inFile(QStringLiteral("batch.log"))).split('\n');
        EXPECT_EQ(logLines.size(), kRows + 1);
        for (int i = 0; i < kRows; ++i)
            EXPECT_EQ(logLines.count("d" + QByteArray::number(i) + ".tif - upload completed\r"), 1) << i;
        QStringList left = QDir(inFolder()).entryList(QDir::Files | QDir::Hidden);
        left.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".tmp")); });
        EXPECT_EQ(left, QStringList{QStringLiteral("batch.log")});

        // The index-row copies: one line per row.
        const QStringList copies =
            QDir(archived(QStringLiteral("Documents"))).entryList({QStringLiteral("*.csv")}, QDir::Files);
        QByteArray copyLines;
        for (const QString& copy : copies)
            copyLines += bytesOf(archived(QStringLiteral("Documents/") + copy));
        EXPECT_EQ(copyLines.count('\n'), kRows);
    }
}
