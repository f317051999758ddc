// The upload run killed at random moments: a helper process runs the archive upload of an
// index file without a window and is killed again and again, then run to the end. Every
// row must end handled exactly once (archived with its document, or failed and kept in the
// "_error" file), and none lost.

#include "UploadRunFixture.h"

#include "foundation/Scrambler.h"
#include "foundation/Trap.h"
#include "platform/db/DbConnection.h"
#include "platform/xml/XmlDocument.h"
#include "platform/system/FileOps.h"
#include "support/OdbcStrings.h"
#include "support/StepChild.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>

#include <dlfcn.h>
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

// Modes: the archive's own file names or record numbers, with or without the second pass
// (whose ODBC rows fail here), and some rows whose document is missing (they fail and go
// to the "_error" file; with the second pass their pair leaves the second file unsent).
TEST_F(UploadRunKillTest, KilledAtRandomMomentsEveryRowIsHandledExactlyOnceAndNoneIsLost)
{
    constexpr int kRows = 100;
    struct Mode
    {
        QByteArray uploadKeys;
        bool secondPass;
        int missingEvery; // 0: none missing
        unsigned seed;
    };
    const Mode modes[] = {
        {"VelmArchiveStoreIndexes=True", false, 0, 11},
        {"VelmArchiveStoreImagesWithOriginalFilenames=True\r\nVelmArchiveStoreIndexes=True", false, 0, 7},
        {"ODBCRunAsSecondUpload=True\r\nVelmArchiveStoreIndexes=True", true, 9, 5},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.uploadKeys.toStdString());
        QDir(inFolder()).removeRecursively();
        QDir(archiveFolder()).removeRecursively();
        useUpload(mode.uploadKeys);
        const auto missing = [&](int i) { return mode.missingEvery > 0 && i % mode.missingEvery == 4; };
        QByteArray rows, secondRows;
        QMap<QByteArray, QByteArray> contentOf; // client -> document bytes
        for (int i = 0; i < kRows; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray bytes = "document " + n + ' ' + QByteArray(100 + i * 7, char('a' + i % 26));
            if (!missing(i)) document(QStringLiteral("d%1.tif").arg(i), bytes);
            contentOf.insert("Client" + n, bytes);
            rows += "d" + n + ".tif,Client" + n + ",R" + n + "\r\n";
            secondRows += "d" + n + ".tif,second" + n + "\r\n";
        }
        const QString index = indexFile(rows);
        const QString second = inFile(QStringLiteral("batch_2.csv"));
        if (mode.secondPass) tmp.write(QStringLiteral("in/batch_2.csv"), secondRows);

        // The helper starts in some 80 ms and handles a row in a few: most runs are killed
        // somewhere in a row. Whatever the machine's speed, the last run goes to the end.
        std::mt19937 random(mode.seed);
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
        int archivedRows = 0;
        for (int i = 0; i < kRows; ++i) {
            EXPECT_EQ(clients.count(QStringLiteral("Client%1").arg(i)), missing(i) ? 0 : 1) << "Client" << i;
            archivedRows += missing(i) ? 0 : 1;
        }
        EXPECT_EQ(clients.size(), archivedRows);

        // One log line per row; the failed ones in the "_error" file, once.
        const QList<QByteArray> logLines = bytesOf(inFile(QStringLiteral("batch.log"))).split('\n');
        EXPECT_EQ(logLines.size(), kRows + 1);
        QByteArray failedRows;
        for (int i = 0; i < kRows; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray line = missing(i) ? "d" + n + ".tif - Could not upload. Missing upload file " +
                                                     inFile(QStringLiteral("d%1.tif").arg(i)).toUtf8() + '\r'
                                               : "d" + n + ".tif - upload completed\r";
            EXPECT_EQ(logLines.count(line), 1) << i;
            if (missing(i)) failedRows += "d" + n + ".tif,Client" + n + ",R" + n + "\r\n";
        }
        EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_error.csv"))),
                  failedRows.isEmpty() ? QByteArray("<missing>") : failedRows);

        // The second pass: one line for the pair of each archived row, in row order, none for
        // the pair of a failed row; the second file done with.
        if (mode.secondPass) {
            QByteArray expectedSecond;
            for (int i = 0; i < kRows; ++i)
                if (!missing(i))
                    expectedSecond +=
                        "d" + QByteArray::number(i) + ".tif,second" + QByteArray::number(i) + "\r\n";
            EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_2_error.csv"))), expectedSecond);
            EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_2.log"))).count('\n'), archivedRows);
            EXPECT_TRUE(!QFile::exists(second) || bytesOf(second).trimmed().isEmpty());
        }

        // Nothing else left in the input folder (but the temporary files of rewrites that a
        // kill cut short).
        QStringList left = QDir(inFolder()).entryList(QDir::Files | QDir::Hidden);
        left.removeIf([](const QString& name) {
            return name.endsWith(QLatin1String(".tmp")) || name.startsWith(QLatin1String("batch"));
        });
        EXPECT_EQ(left, QStringList());
        EXPECT_FALSE(QFile::exists(index + QStringLiteral("_journal")));
        EXPECT_FALSE(QFile::exists(second + QStringLiteral("_journal")));

        // The index-row copies: one line per archived row.
        const QStringList copies =
            QDir(archived(QStringLiteral("Documents"))).entryList({QStringLiteral("*.csv")}, QDir::Files);
        QByteArray copyLines;
        for (const QString& copy : copies)
            copyLines += bytesOf(archived(QStringLiteral("Documents/") + copy));
        EXPECT_EQ(copyLines.count('\n'), archivedRows);
    }
}

// A run killed while the database committed a row leaves the journal saying so. The next run
// asks the database whether the row is there: by its image (the image select finds the row
// holding the document), or, for statements that only insert, by counting the rows like it
// against the count the killed run expected with the row in. A row that arrived is finished
// without being sent again, one that did not is sent again; either way it ends in the table
// once (beside an identical row that was there before), with one log line.
TEST_F(UploadRunTest, ARowKilledWhileItsCommitRanIsInTheDatabaseOnce)
{
    if (OdbcStrings::sqliteDriverPath().isEmpty())
        GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
    const QByteArray byImage =
        "INSERT INTO docs (ref) VALUES ('<<IF2>>');UPDATE_WITH_IMAGE (SELECT img FROM docs "
        "WHERE ref = '<<IF2>>')";
    const QByteArray byCount = "INSERT INTO docs (ref, img) VALUES ('<<IF2>>', 'none')";
    const struct
    {
        const char* name;
        QByteArray statement;
        bool committed;
        bool twinBefore; // an identical row was in the table before the killed run
    } cases[] = {
        {"image, committed", byImage, true, false},
        {"image, not committed", byImage, false, false},
        {"insert, committed", byCount, true, false},
        {"insert, not committed", byCount, false, false},
        {"insert with a twin, committed", byCount, true, true},
        {"insert with a twin, not committed", byCount, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(inFolder()).removeRecursively();
        QDir().mkpath(inFolder());
        const QString database = tmp.file(QStringLiteral("kill%1.db").arg(++n));
        Db::Connection db;
        ASSERT_TRUE(useSqliteOdbc(database, c.statement,
                                  QStringLiteral("CREATE TABLE docs (ref TEXT, img BLOB)"), db,
                                  "ODBCUserid=\"scan\"\r\nODBCPassword=\"" +
                                      EncryptString(QStringLiteral("pw")).toUtf8() + "\"\r\n"));
        const bool imaged = c.statement == byImage;
        const QByteArray a = imaged ? "image of a" : "none", b = imaged ? "image of b" : "none";
        document(QStringLiteral("a.tif"), "image of a");
        document(QStringLiteral("b.tif"), "image of b");
        const QString index = indexFile("a.tif,A1\r\nb.tif,B1\r\n");
        if (c.twinBefore) {
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO docs (ref, img) VALUES ('A1', 'none')")));
        }
        // What the killed run left: the first row's commit under way, and, when the commit
        // was made, the row in the table.
        tmp.write(
            QStringLiteral("in/batch.csv_journal"),
            "state=committing\r\ndestination=ODBC\r\nrow=a.tif%2CA1\r\nrowsRead=1\r\n" +
                (imaged ? QByteArray() : "evidence=" + QByteArray::number(c.twinBefore ? 2 : 1) + "\r\n"));
        if (c.committed && imaged) {
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO docs (ref, img) VALUES ('A1', ?)"), {a}));
        }
        if (c.committed && !imaged) {
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO docs (ref, img) VALUES ('A1', 'none')")));
        }

        EXPECT_TRUE(run()) << boxes.prompts().join(u'|').toStdString();
        const Db::Recordset r = db.query(QStringLiteral("SELECT ref, img FROM docs ORDER BY ref"));
        ASSERT_FALSE(r.isNull()) << db.lastError().toStdString();
        QList<QVariantList> expected{{QStringLiteral("A1"), a}, {QStringLiteral("B1"), b}};
        if (c.twinBefore) expected.prepend({QStringLiteral("A1"), QByteArray("none")});
        ASSERT_EQ(r.rowCount(), expected.size());
        for (int row = 0; row < expected.size(); ++row) {
            QVariantList got = r.row(row);
            if (!imaged) got[1] = got[1].toByteArray(); // a text 'none' or the bound bytes
            EXPECT_EQ(got, expected[row]) << row;
        }
        EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch.log"))),
                  "a.tif - upload completed\r\nb.tif - upload completed\r\n");
        EXPECT_FALSE(QFile::exists(index));
        EXPECT_FALSE(QFile::exists(index + QStringLiteral("_journal")));
        db.close();
    }
}

// A run killed after a row's outcome was written but before the row left the index file.
// Meanwhile profiling appended the next document's row to the index file, and another run
// added a line to the shared log. The next run takes the finished row off without sending
// it again, writes its log line once, and sends the new row.
TEST_F(UploadRunTest, ARowFinishedBeforeAKillIsNotSentAgainAfterTheIndexFileGrew)
{
    if (OdbcStrings::sqliteDriverPath().isEmpty())
        GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
    Db::Connection db;
    ASSERT_TRUE(useSqliteOdbc(tmp.file(QStringLiteral("grown.db")),
                              "INSERT INTO docs (ref) VALUES ('<<IF2>>')",
                              QStringLiteral("CREATE TABLE docs (ref TEXT)"), db,
                              "SingleLogFile=True\r\nODBCUserid=\"scan\"\r\nODBCPassword=\"" +
                                  EncryptString(QStringLiteral("pw")).toUtf8() + "\"\r\n"));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO docs (ref) VALUES ('A1')")));
    document(QStringLiteral("a.tif"), "a");
    document(QStringLiteral("b.tif"), "b");

    const QByteArray before = "a.tif,A1\r\n";
    const QString index = indexFile(before);
    const QString log = inFile(QStringLiteral("Arch.log"));
    tmp.write(QStringLiteral("in/batch.csv_journal"),
              "state=done\r\ndestination=ODBC\r\nrow=a.tif%2CA1\r\nrowsRead=1\r\nsucceeded=1\r\nconsume=1\r\n"
              "indexHead=" +
                  QByteArray::number(before.size()) + "%3A" +
                  QCryptographicHash::hash(before, QCryptographicHash::Md5).toHex() +
                  "\r\nlogPath=" + log.toUtf8().toPercentEncoding() +
                  "\r\nlogLine=a.tif%20-%20upload%20completed\r\nlogSize=0\r\n");
    tmp.write(QStringLiteral("in/batch.csv"), before + "b.tif,B1\r\n");
    tmp.write(QStringLiteral("in/Arch.log"), "other.tif - upload completed\r\n");

    EXPECT_TRUE(run()) << boxes.prompts().join(u'|').toStdString();
    const Db::Recordset r = db.query(QStringLiteral("SELECT ref FROM docs ORDER BY ref"));
    ASSERT_FALSE(r.isNull()) << db.lastError().toStdString();
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.row(0).at(0).toString(), QStringLiteral("A1"));
    EXPECT_EQ(r.row(1).at(0).toString(), QStringLiteral("B1"));
    EXPECT_EQ(bytesOf(log),
              "other.tif - upload completed\r\na.tif - upload completed\r\nb.tif - upload completed\r\n");
    EXPECT_FALSE(QFile::exists(index));
    db.close();
}

namespace {

// The index file of the child's run.
const QString kStepChildIndex = QStringLiteral("VELMORA_STEP_CHILD_INDEX");

// An upload run in a process of its own (this test program) over the settings file and index
// file it is given, ended at the recorded step it is given, as a kill there would end it.
class UploadRunStepTest : public UploadRunTest
{
protected:
    void runChildEndedAt(const QString& step, const QList<QPair<QString, QString>>& extra = {})
    {
        ASSERT_TRUE(StepChild::RunEndedAt(QStringLiteral("UploadRunStepChild.RunEndedAtItsStep"),
                                          tmp.file(QStringLiteral("Velmora.cfg")), step,
                                          QList<QPair<QString, QString>>{{kStepChildIndex,
                                                                          UploadState().UploadInputFile}} +
                                              extra));
    }
    // Two rows, a.tif ("letter a", A1) and b.tif ("letter b", B1), each into a SQLite table
    // over ODBC with its image, copied to archive (Copy To Path) first; a document goes once
    // its row is stored.
    void useOdbcRowsWithCopy(const QString& database, const QString& archive, Db::Connection& db)
    {
        const QByteArray statements = "INSERT INTO docs (doc, ref) VALUES ('<<IF1>>', '<<IF2>>');UPDATE_WITH_IMAGE "
                                      "(SELECT img FROM docs WHERE ref = '<<IF2>>')";
        ASSERT_TRUE(useSqliteOdbc(database, statements,
                                  QStringLiteral("CREATE TABLE docs (doc TEXT, ref TEXT, img BLOB)"), db,
                                  "ODBCCopyToPath=\"" + archive.toUtf8() + "\"\r\n"));
        useUpload("EDRMSTab=\"ODBC\"\r\nODBCDSN=\"" + OdbcStrings::sqliteConnectionString(database).toUtf8() +
                      "\"\r\nODBCSQLStatement=\"" + statements + "\"\r\nODBCCopyToPath=\"" + archive.toUtf8() +
                      "\"\r\n",
                  "DeleteAfterSave=True");
        host.destination = QStringLiteral("ODBC");
        host.copyTo = archive;
        document(QStringLiteral("a.tif"), "letter a");
        document(QStringLiteral("b.tif"), "letter b");
        indexFile("a.tif,A1\r\nb.tif,B1\r\n");
    }
};

} // namespace

// The child of UploadRunStepTest.
TEST(UploadRunStepChild, RunEndedAtItsStep)
{
    if (StepChild::GivenSettingsFile().isEmpty()) GTEST_SKIP() << "started by UploadRunStepTest";
    Upload_Code::SetRunStepHook(StepChild::EndIfGivenStep);
    StepChild::InstallCopyStep();
    MsgBoxRecorder boxes; // a message box would wait for an answer nobody gives
    const auto settings = StepChild::InstallGivenSettings();
    ASSERT_TRUE(settings);
    UploadState().UploadInputFile = StepChild::GivenValue(kStepChildIndex);
    NoWindowRunHost host;
    // The window's Copy To Path box holds the upload type's own.
    host.copyTo = settings->CurrentUpload()->ODBCCopyToPath();
    host.destination = settings->CurrentUpload()->EDRMSTab();
    // The child ends at its step; a run that returns at all fails below, whatever it reports.
    DropResult(Upload_Code::lxStoreData(host), "the child is ended at its step before the run returns");
    Upload_Code::SetRunStepHook({});
    FAIL() << "the run never reached " << StepChild::GivenStep().toStdString();
}

// A run ended while a row of the second file was being sent, then a run ended again as it
// began to send that row again: the next run still finds the row in hand, sends it, and
// pairs every later row of the index file with its own row of the second file.
TEST_F(UploadRunStepTest, ASecondRowSentAgainStaysInHandUntilItsNewSendBegins)
{
    useUpload("ODBCRunAsSecondUpload=True\r\nVelmArchiveStoreIndexes=True");
    QByteArray rows, secondRows;
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i);
        document(QStringLiteral("d%1.tif").arg(i), "document " + n);
        rows += "d" + n + ".tif,Client" + n + ",R" + n + "\r\n";
        secondRows += "d" + n + ".tif,second" + n + "\r\n";
    }
    indexFile(rows);
    const QString second = tmp.write(QStringLiteral("in/batch_2.csv"), secondRows);

    runChildEndedAt(QStringLiteral("second row sending"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QFile::exists(second + QStringLiteral("_journal")))
        << "the first pair's second row was in hand";
    ASSERT_FALSE(QFile::exists(inFile(QStringLiteral("batch.csv_journal"))))
        << "the second row's own journal answers for the pair";
    runChildEndedAt(QStringLiteral("second row sent again"));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(QFile::exists(second + QStringLiteral("_journal")))
        << "the row sent again is still in hand when its new send has not begun";

    run();
    // The database is down: each second row fails once, in its row's order.
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_2_error.csv"))),
              QByteArray("d0.tif,second0\r\nd1.tif,second1\r\nd2.tif,second2\r\n"));
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_2.log"))).count('\n'), 3);
    EXPECT_TRUE(!QFile::exists(second) || bytesOf(second).trimmed().isEmpty())
        << bytesOf(second).toStdString();
}

// An ODBC row with a copy-to folder, its run ended at each recorded step: before the row was
// sent, once its copy was made and its commit about to be made, and once it was committed.
// The next run finds the copy it made itself (the same bytes) and goes on, never sends the
// row a second time, and deletes the document only once the row is in the table and the copy
// in the archive holds it.
TEST_F(UploadRunStepTest, AnOdbcRowWithACopyEndedAtEachStepArrivesOnceWithItsCopy)
{
    if (OdbcStrings::sqliteDriverPath().isEmpty())
        GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
    for (const char* step : {"row sending", "row committing", "row sent"}) {
        SCOPED_TRACE(step);
        QDir(inFolder()).removeRecursively();
        QDir().mkpath(inFolder());
        const QString archive = tmp.file(QStringLiteral("copies"));
        QDir(archive).removeRecursively();
        Db::Connection db;
        useOdbcRowsWithCopy(tmp.file(QStringLiteral("steps.db")), archive, db);
        if (HasFatalFailure()) return;
        const QString a = inFile(QStringLiteral("a.tif"));

        runChildEndedAt(QString::fromLatin1(step));
        if (HasFatalFailure()) return;
        EXPECT_TRUE(QFile::exists(a)) << "the document stays while its row is in hand";
        EXPECT_TRUE(run()) << host.statuses.join(u'|').toStdString();

        const Db::Recordset r = db.query(QStringLiteral("SELECT doc, ref, img FROM docs ORDER BY ref"));
        ASSERT_FALSE(r.isNull()) << db.lastError().toStdString();
        ASSERT_EQ(r.rowCount(), 2);
        EXPECT_EQ(r.row(0), (QVariantList{QStringLiteral("a.tif"), QStringLiteral("A1"), QByteArray("letter a")}));
        EXPECT_EQ(r.row(1), (QVariantList{QStringLiteral("b.tif"), QStringLiteral("B1"), QByteArray("letter b")}));
        EXPECT_EQ(bytesOf(archive + QStringLiteral("/a.tif")), QByteArray("letter a"));
        EXPECT_EQ(bytesOf(archive + QStringLiteral("/b.tif")), QByteArray("letter b"));
        EXPECT_EQ(QDir(archive).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no partial copy stays";
        EXPECT_FALSE(QFile::exists(a)) << "the document went once its row and its copy were there";
        EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("b.tif"))));
        EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch.log"))),
                  "a.tif - upload completed\r\nb.tif - upload completed\r\n");
        EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("batch_error.csv"))));
        EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("batch.csv_journal"))));
        db.close();
    }
}

// An ODBC row whose copy (in a folder of its own below the copy-to folder) was made when its
// run ended just before the commit, and which the database refuses when the next run sends
// it again (its reference was taken meanwhile): the next run takes away the copy and the
// folder the ended run made for it, so nothing of the refused row stays in the archive. A
// copy of the same bytes that was in the archive before the first run is another's, and
// stays.
TEST_F(UploadRunStepTest, AnOdbcRowEndedAfterItsCopyAndRefusedWhenSentAgainLeavesNoCopy)
{
    if (OdbcStrings::sqliteDriverPath().isEmpty())
        GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
    for (const bool earlierCopy : {false, true}) {
        SCOPED_TRACE(earlierCopy ? "an earlier copy" : "no earlier copy");
        QDir(inFolder()).removeRecursively();
        QDir().mkpath(inFolder());
        const QString archive = tmp.file(QStringLiteral("copies"));
        QDir(archive).removeRecursively();
        QDir().mkpath(archive);
        const QString database = tmp.file(QStringLiteral("refused.db"));
        const QByteArray statement = "INSERT INTO docs (doc, ref) SELECT '<<IF1>>', '<<IF2>>'";
        Db::Connection db;
        ASSERT_TRUE(useSqliteOdbc(database, statement,
                                  QStringLiteral("CREATE TABLE docs (doc TEXT, ref TEXT UNIQUE)"), db));
        useUpload("EDRMSTab=\"ODBC\"\r\nODBCDSN=\"" + OdbcStrings::sqliteConnectionString(database).toUtf8() +
                      "\"\r\nODBCSQLStatement=\"" + statement + "\"\r\nODBCCopyToPath=\"" + archive.toUtf8() +
                      "\"\r\n",
                  "DeleteAfterSave=True");
        host.destination = QStringLiteral("ODBC");
        host.copyTo = archive;
        QDir().mkpath(inFile(QStringLiteral("feb")));
        const QString a = document(QStringLiteral("feb/a.tif"), "letter a, scan 1");
        if (earlierCopy) tmp.write(QStringLiteral("copies/feb/a.tif"), "letter a, scan 1");
        indexFile("feb/a.tif,A1\r\n");

        runChildEndedAt(QStringLiteral("row committing"));
        if (HasFatalFailure()) return;
        ASSERT_EQ(bytesOf(archive + QStringLiteral("/feb/a.tif")), QByteArray("letter a, scan 1"))
            << "the ended run had made its copy";
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO docs VALUES ('other.tif', 'A1')")));

        host.statuses.clear();
        EXPECT_FALSE(run());
        EXPECT_EQ(host.statuses.last(), QStringLiteral("Upload completed with errors."));
        EXPECT_EQ(bytesOf(archive + QStringLiteral("/feb/a.tif")),
                  earlierCopy ? QByteArray("letter a, scan 1") : QByteArray("<missing>"))
            << "the refused row's own copy went; an earlier one stays";
        EXPECT_EQ(QDir(archive).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                  earlierCopy ? QStringList{QStringLiteral("feb")} : QStringList())
            << "the folder made for the refused row went";
        EXPECT_EQ(bytesOf(a), QByteArray("letter a, scan 1")) << "the refused row keeps its document";
        EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_error.csv"))), QByteArray("feb/a.tif,A1\r\n"));
        EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("batch.csv_journal"))));

        // Rescanned and sent again once the reference is free: stored once, one copy.
        ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM docs WHERE doc = 'other.tif'")));
        if (!earlierCopy) document(QStringLiteral("feb/a.tif"), "letter a, scan 2");
        indexFile("feb/a.tif,A1\r\n");
        EXPECT_TRUE(run()) << host.statuses.join(u'|').toStdString();
        const Db::Recordset r = db.query(QStringLiteral("SELECT doc FROM docs WHERE ref = 'A1'"));
        ASSERT_FALSE(r.isNull()) << db.lastError().toStdString();
        EXPECT_EQ(r.rowCount(), 1);
        EXPECT_EQ(bytesOf(archive + QStringLiteral("/feb/a.tif")),
                  earlierCopy ? QByteArray("letter a, scan 1") : QByteArray("letter a, scan 2"));
        EXPECT_EQ(QDir(archive + QStringLiteral("/feb")).entryList(QDir::Files | QDir::Hidden).size(), 1);
        db.close();
    }
}

// An ODBC row whose Copy To Path copy was ended once whole, just before it took its name, on
// a file system that makes nameless files and on one that does not; the next start's sweep
// and run: the archive holds each document once and no hidden temporary file.
TEST_F(UploadRunStepTest, ACopyToPathEndedBeforeItsNameLeavesNoTemporaryFileInTheArchive)
{
    if (OdbcStrings::sqliteDriverPath().isEmpty())
        GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "nameless temporary");
        QDir(inFolder()).removeRecursively();
        QDir().mkpath(inFolder());
        const QString archive = tmp.file(QStringLiteral("copies"));
        QDir(archive).removeRecursively();
        const QString records = tmp.file(QStringLiteral("temporaries"));
        Db::Connection db;
        useOdbcRowsWithCopy(tmp.file(named ? QStringLiteral("named.db") : QStringLiteral("nameless.db")), archive,
                            db);
        if (HasFatalFailure()) return;
        const QString a = inFile(QStringLiteral("a.tif"));

        runChildEndedAt(QStringLiteral("copy naming"), StepChild::CopyValues(records, named, archive));
        if (HasFatalFailure()) return;
        const auto hidden = [&] {
            return QDir(archive).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
        };
        // The kill landed inside the copy: named, its temporary file is there, recorded.
        ASSERT_EQ(hidden().size(), named ? 1 : 0) << hidden().join(u'|').toStdString();
        ASSERT_FALSE(QFile::exists(archive + QStringLiteral("/a.tif")));

        // The next start: what ended runs left goes, then the run goes on.
        FileOps::setTemporaryRecordFolder(records);
        QStringList removed;
        FileOps::removeLeftTemporaries(&removed);
        FileOps::setTemporaryRecordFolder(QString());
        EXPECT_EQ(removed.size(), named ? 1 : 0);
        EXPECT_TRUE(run()) << host.statuses.join(u'|').toStdString();

        EXPECT_EQ(QDir(archive).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("a.tif"), QStringLiteral("b.tif")}));
        EXPECT_EQ(bytesOf(archive + QStringLiteral("/a.tif")), QByteArray("letter a"));
        const Db::Recordset r = db.query(QStringLiteral("SELECT doc, ref FROM docs ORDER BY ref"));
        ASSERT_FALSE(r.isNull()) << db.lastError().toStdString();
        EXPECT_EQ(r.rowCount(), 2);
        EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch.log"))),
                  "a.tif - upload completed\r\nb.tif - upload completed\r\n");
        EXPECT_FALSE(QFile::exists(a));
        EXPECT_TRUE(QDir(records).entryList(QDir::Files).isEmpty());
        db.close();
    }
}
