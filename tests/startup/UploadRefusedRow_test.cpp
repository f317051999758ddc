// A row its destination refuses leaves nothing stored, and a halted run says where and why
// it halted. Three rows (each document in a folder of its own below the index file) go, by
// the UPLOAD start or by Run in the Upload Admin window, to a destination that writes
// something before its store takes the row: an ODBC upload type copying each document into
// an archive folder before its statements run, into SQLite and into the PostgreSQL test
// server, and the Velmora Archiver, which copies the document before it writes the record.
// Row 2 is refused: the table is not there, a unique key is taken, the database refuses that
// row alone, or the archive's disk is full. A refused row leaves no copy, no folder and no
// record; an earlier copy that was there before the run stays as it was. The operator then
// mends the cause, rescans the refused document under its name and runs the rows again from
// the window: each row is stored once, and the archive holds exactly one copy of each
// document. Nobody watches the UPLOAD start: any message box fails the test.
#include "connectors/common/UploadGlobals.h"
#include "foundation/MsgBox.h"
#include "foundation/Scrambler.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/db/DbConnection.h"
#include "startup/StartUpTestSupport.h"
#include "support/OdbcStrings.h"
#include "support/PostgresServer.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "upload/UploadRun.h"
#include "upload/admin/Upload_Form.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Destination { OdbcSqlite, OdbcPostgres, Archiver };
enum class Refusal {
    NoTable,        // the statements' table is not there: every row is refused
    UniqueKey,      // row 2's reference is taken
    RefusedOnRow2,  // the database refuses the insert of row 2 alone (a trigger)
    ArchiveDiskFull // the archive's disk fills up once row 1 is stored
};
enum class Road { UploadStart, Window };

struct RefusedCase
{
    const char* name;
    Destination destination;
    Refusal refusal;
    bool earlierCopy = false; // the archive holds row 2's document already (same bytes)
    bool halt = false;        // Halt on Error is on
};

const QStringList kDocuments{QStringLiteral("jan/a.tif"), QStringLiteral("feb/b.tif"),
                             QStringLiteral("mar/c.tif")};
const QStringList kRefs{QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")};

QByteArray pageOf(const QString& document, int scan)
{
    return "document " + document.toUtf8() + ", scan " + QByteArray::number(scan) + '\n' +
           QByteArray(600, 'x');
}

class UploadRefusedRow : public StartUpRunTest<>,
                         public ::testing::WithParamInterface<std::tuple<RefusedCase, Road>>
{
protected:
    const RefusedCase& c() const { return std::get<0>(GetParam()); }
    Road road() const { return std::get<1>(GetParam()); }
    bool odbc() const { return c().destination != Destination::Archiver; }

    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        UploadState() = UploadGlobals{};
        previousBox = MsgBoxTesting::setMsgBoxHook([this](const MsgBoxRequest& request) {
            if (unattended)
                ADD_FAILURE() << "a box in an unattended upload run: " << request.prompt.toStdString();
            boxes << request.prompt;
            return int(MsgBoxResult::OK);
        });
        hook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            if (auto* upload = qobject_cast<Upload_Form*>(&window)) {
                if (pressRun) {
                    // The operator's run: the upload type picked, the window on screen, Run.
                    const int type = upload->cmbUploadTypes->findText(QStringLiteral("Invoices"));
                    EXPECT_GE(type, 0);
                    upload->cmbUploadTypes->setCurrentIndex(type);
                    Q_EMIT upload->cmbUploadTypes->activated(type);
                    upload->show();
                    upload->cmdRun->click();
                    upload->hide();
                }
                status = upload->txtStatus->text();
            }
            return 0;
        });
        if (odbc() && OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
        // The driver unloads libodbcinst after each connection; kept loaded, its ini cache
        // stays reachable for the leak checker.
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
    }
    void TearDown() override
    {
        Upload_Code::SetRunStepHook({});
        MsgBoxTesting::setModalHook(hook);
        MsgBoxTesting::setMsgBoxHook(previousBox);
        StartUpRunTest::TearDown();
        disk.reset();
    }

    QString in(const QString& name) const { return files.file(QStringLiteral("in/") + name); }
    QString archive() const { return files.file(QStringLiteral("archive")); }
    static QByteArray bytesOf(const QString& path)
    {
        return QFileInfo::exists(path) ? TempFolder::read(path) : QByteArray("<missing>");
    }
    // Every file below the archive folder (hidden ones too), relative to it, with its bytes;
    // the search files and the store of the Velmora Archiver left out.
    QMap<QString, QByteArray> archived() const
    {
        QMap<QString, QByteArray> found;
        QDirIterator it(archive(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(archive()).relativeFilePath(path);
            if (name == QLatin1String(".filler") ||
                (!odbc() && !name.startsWith(QLatin1String("Documents/"))))
                continue;
            found.insert(name, TempFolder::read(path));
        }
        return found;
    }
    // The folders below the archive folder.
    QStringList archiveFolders() const
    {
        QStringList found;
        QDirIterator it(archive(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(archive()).relativeFilePath(it.next());
        found.sort();
        return found;
    }
    // The database rows of a reference.
    int rowsOf(const QString& ref) const
    {
        Db::Connection db;
        if (!db.open(check)) return -1;
        const Db::Recordset r =
            db.query(QStringLiteral("SELECT doc FROM docs WHERE ref = ? AND doc <> 'other.tif'"), {ref});
        return r.isNull() ? 0 : r.rowCount();
    }
    bool sql(const QString& statement)
    {
        Db::Connection db;
        EXPECT_TRUE(db.open(check)) << db.lastError().toStdString();
        const bool done = db.execute(statement);
        EXPECT_TRUE(done) << statement.toStdString() << ": " << db.lastError().toStdString();
        return done;
    }
    // The archive's records (Velmora Archiver): the record elements of its store.
    int archiveRecords() const
    {
        return QString::fromUtf8(bytesOf(archive() + QStringLiteral("/store.xml")))
            .count(QStringLiteral("<record "));
    }

    // The database the ODBC type writes to, with its table unless the table is refused.
    void prepareDatabase()
    {
        QString dsn, user, password;
        if (c().destination == Destination::OdbcPostgres) {
            PostgresServer* pg = PostgresServer::instance();
            if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
            QString error;
            ASSERT_TRUE(pg->resetDatabase(&error)) << error.toStdString();
            check = pg->connectionSettings();
            dsn = pg->odbcConnectionString();
            user = pg->user();
            password = pg->password();
        } else {
            const QString database = files.file(QStringLiteral("uploads.db"));
            check = Db::ConnectionSettings();
            check.database = database;
            dsn = OdbcStrings::sqliteConnectionString(database);
            user = QStringLiteral("scan");
            password = QStringLiteral("Refused-Pass-4");
        }
        typeKeys = "EDRMSTab=\"ODBC\"\r\nODBCDSN=\"" + dsn.toUtf8() + "\"\r\nODBCUserid=\"" + user.toUtf8() +
                   "\"\r\nODBCPassword=\"" + EncryptString(password).toUtf8() +
                   "\"\r\nODBCSQLStatement=\"INSERT INTO docs (doc, ref) SELECT '<<IF1>>', '<<IF2>>'\"\r\n"
                   "ODBCCopyToPath=\"" +
                   archive().toUtf8() + "\"\r\n";
        if (c().refusal != Refusal::NoTable) createTable();
        if (c().refusal == Refusal::UniqueKey)
            sql(QStringLiteral("INSERT INTO docs VALUES ('other.tif', 'R2')"));
        if (c().refusal == Refusal::RefusedOnRow2) {
            if (c().destination == Destination::OdbcPostgres) {
                sql(QStringLiteral(
                    "CREATE FUNCTION refuse_r2() RETURNS trigger AS $$ BEGIN IF NEW.ref = 'R2' THEN "
                    "RAISE EXCEPTION 'R2 is refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
                sql(QStringLiteral(
                    "CREATE TRIGGER refuse_r2 BEFORE INSERT ON docs FOR EACH ROW EXECUTE FUNCTION "
                    "refuse_r2()"));
            } else {
                sql(QStringLiteral(
                    "CREATE TRIGGER refuse_r2 BEFORE INSERT ON docs WHEN NEW.ref = 'R2' BEGIN SELECT "
                    "RAISE(ABORT, 'R2 is refused'); END"));
            }
        }
    }
    void createTable()
    {
        sql(QStringLiteral("CREATE TABLE docs (doc VARCHAR(200), ref VARCHAR(200) UNIQUE)"));
    }
    // What the operator mends before running the rows again.
    void mendTheCause()
    {
        switch (c().refusal) {
        case Refusal::NoTable:
            createTable();
            break;
        case Refusal::UniqueKey:
            sql(QStringLiteral("DELETE FROM docs WHERE doc = 'other.tif'"));
            break;
        case Refusal::RefusedOnRow2:
            sql(QStringLiteral("DROP TRIGGER refuse_r2") +
                (c().destination == Destination::OdbcPostgres ? QStringLiteral(" ON docs") : QString()));
            break;
        case Refusal::ArchiveDiskFull:
            ASSERT_TRUE(disk->makeRoom());
            break;
        }
    }

    void shipSettings(const QString& indexFile)
    {
        QByteArray cfg = shippedSettings();
        const QByteArray job = "[Settings_Scan Documents]\r\n";
        ASSERT_TRUE(cfg.contains(job));
        ASSERT_FALSE(cfg.contains("[Upload]"));
        cfg.replace(job, job + "DeleteAfterSave=True\r\n");
        if (!odbc())
            typeKeys =
                "EDRMSTab=\"Velmora Archiver\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n"
                "VelmArchiveStoreIndexes=False\r\nVelmArchiveStoreImagesWithOriginalFilenames=False\r\n"
                "VelmArchiveDiscPath=\"" +
                archive().toUtf8() + "\"\r\n";
        cfg +=
            "\r\n[Upload]\r\nUploadNames=\"_Default;Invoices\"\r\n\r\n[Upload_Invoices]\r\nInputTextFile=\"" +
            indexFile.toUtf8() + "\"\r\nSingleLogFile=False\r\nHaltOnError=" + (c().halt ? "True" : "False") +
            "\r\n" + typeKeys;
        StartUpRunTest::shipSettings(cfg);
    }

    // The first run, by the road of the test.
    void firstRun()
    {
        int exitCode = -1;
        if (road() == Road::UploadStart) {
            unattended = true;
            ASSERT_TRUE(
                Globals_Code::StartUp(QStringLiteral("-UPLOAD \"Invoices\""), &exitCode, program.path()));
            unattended = false;
            ASSERT_NE(Main_Form::instance(), nullptr);
            ASSERT_EQ(modals.count(QStringLiteral("Upload_Form")), 1);
        } else {
            ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
            ASSERT_NE(Main_Form::instance(), nullptr);
            runFromTheWindow();
        }
    }
    void runFromTheWindow()
    {
        const qsizetype before = modals.count(QStringLiteral("Upload_Form"));
        pressRun = true;
        ASSERT_TRUE(Main_Form::instance()->menus->Admin_MenuItem[3]->isEnabled());
        Main_Form::instance()->menus->Admin_MenuItem[3]->trigger();
        pressRun = false;
        ASSERT_EQ(modals.count(QStringLiteral("Upload_Form")), before + 1);
    }

    TempFolder files;
    Db::ConnectionSettings check;
    QByteArray typeKeys;
    std::unique_ptr<SmallFileSystem> disk;
    MsgBoxHook previousBox;
    ModalHook hook;
    bool pressRun = false;
    bool unattended = false;
    QStringList boxes;
    QString status;
};

TEST_P(UploadRefusedRow, ARefusedRowLeavesNothingAndItsCorrectedRescanIsStoredOnce)
{
    QDir().mkpath(archive());
    if (c().refusal == Refusal::ArchiveDiskFull) {
        disk = std::make_unique<SmallFileSystem>(archive(), 4096);
        if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
    }
    if (odbc()) prepareDatabase();
    if (IsSkipped() || HasFatalFailure()) return;

    QByteArray rows;
    for (int i = 0; i < 3; ++i) {
        files.write(QStringLiteral("in/") + kDocuments[i], pageOf(kDocuments[i], 1));
        rows += kDocuments[i].toUtf8() + ',' + kRefs[i].toUtf8() + "\r\n";
    }
    const QString index = files.write(QStringLiteral("in/index.txt"), rows);
    const QString log = in(QStringLiteral("index.log"));
    const QString errors = in(QStringLiteral("index_error.txt"));
    if (c().earlierCopy) files.write(QStringLiteral("archive/") + kDocuments[1], pageOf(kDocuments[1], 1));
    const QMap<QString, QByteArray> archivedBefore = archived();
    shipSettings(index);
    bool filled = false;
    if (c().refusal == Refusal::ArchiveDiskFull)
        Upload_Code::SetRunStepHook([&](const QString& step) {
            if (step != QLatin1String("row sending") || filled || rowsOf(kRefs[0]) + archiveRecords() == 0)
                return;
            if (odbc()) {
                filled = disk->fill();
            } else {
                // Room for the copy of the document and no more: the record cannot be written.
                const QString reserve = disk->path() + QStringLiteral("/.reserve");
                QFile room(reserve);
                filled = room.open(QIODevice::WriteOnly) && room.write(QByteArray(4096, 'r')) == 4096;
                room.close();
                filled = filled && disk->fill() && QFile::remove(reserve);
            }
        });

    firstRun();
    if (HasFatalFailure()) return;
    Upload_Code::SetRunStepHook({});
    if (c().refusal == Refusal::ArchiveDiskFull) ASSERT_TRUE(filled);

    // Which rows were refused, and which were not tried.
    const bool allRefused = c().refusal == Refusal::NoTable;
    QList<bool> refused{allRefused, true, allRefused || c().refusal == Refusal::ArchiveDiskFull};
    QList<bool> tried{true, true, !c().halt};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kDocuments[i].toStdString());
        const bool stored = tried[i] && !refused[i];
        if (odbc()) EXPECT_EQ(rowsOf(kRefs[i]), stored ? 1 : 0);
        EXPECT_EQ(bytesOf(in(kDocuments[i])), stored ? QByteArray("<missing>") : pageOf(kDocuments[i], 1))
            << "a document leaves only once its row is stored";
        if (odbc()) {
            const QByteArray expected =
                stored || (i == 1 && c().earlierCopy) ? pageOf(kDocuments[i], 1) : QByteArray("<missing>");
            EXPECT_EQ(bytesOf(archive() + u'/' + kDocuments[i]), expected)
                << "a refused row leaves no copy; an earlier copy stays";
        }
    }
    if (odbc()) {
        QStringList folders;
        for (int i = 0; i < 3; ++i)
            if ((tried[i] && !refused[i]) || (i == 1 && c().earlierCopy))
                folders << kDocuments[i].section(u'/', 0, 0);
        folders.sort();
        EXPECT_EQ(archiveFolders(), folders) << "a refused row leaves no folder it made";
    } else {
        EXPECT_EQ(archived().size(), 1) << "the archive holds row 1's copy alone";
        EXPECT_EQ(archiveRecords(), 1);
    }
    if (c().earlierCopy) EXPECT_EQ(archived().value(kDocuments[1]), archivedBefore.value(kDocuments[1]));
    const QString logged = QString::fromUtf8(bytesOf(log));
    if (c().halt) {
        const QString halted = QStringLiteral("Upload halted at row 2 (feb/b.tif): ");
        EXPECT_TRUE(status.startsWith(halted)) << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("(Halt on Error is on). 1 row after it was not tried")))
            << status.toStdString();
        EXPECT_TRUE(logged.contains(status + QStringLiteral("\r\n"))) << "the run's log tells the halt\n"
                                                                      << logged.toStdString();
        EXPECT_EQ(QString::fromUtf8(bytesOf(index)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                  (QStringList{QStringLiteral("feb/b.tif,R2"), QStringLiteral("mar/c.tif,R3")}))
            << "the halted row and the row not tried wait in the index file";
    } else {
        // An archive whose store could not be written at the end on the full disk says so too.
        const bool storeNamed =
            status.startsWith(QStringLiteral("Upload completed with errors: the archive store in ")) &&
            status.endsWith(QStringLiteral(" was not saved."));
        EXPECT_TRUE(status == QStringLiteral("Upload completed with errors.") || storeNamed)
            << status.toStdString();
        EXPECT_FALSE(QFileInfo::exists(index));
    }
    EXPECT_FALSE(QFileInfo::exists(index + QStringLiteral("_journal")));

    // The operator mends the cause, rescans the refused documents under their names and runs
    // what is left from the Upload Admin window: the halted index file, or the refused rows.
    mendTheCause();
    if (HasFatalFailure()) return;
    QList<QByteArray> finalPage;
    for (int i = 0; i < 3; ++i) {
        const bool rescan = tried[i] && refused[i] && !(i == 1 && c().earlierCopy);
        if (rescan) files.write(QStringLiteral("in/") + kDocuments[i], pageOf(kDocuments[i], 2));
        finalPage << pageOf(kDocuments[i], rescan ? 2 : 1);
    }
    if (!c().halt) {
        ASSERT_TRUE(QFile::rename(errors, index));
    }
    const qsizetype boxesBefore = boxes.size();
    runFromTheWindow();
    if (HasFatalFailure()) return;
    EXPECT_EQ(status, QStringLiteral("Upload completed."));
    for (const QString& box : boxes.mid(boxesBefore))
        EXPECT_EQ(box, QStringLiteral("Upload completed.")) << "only the run's end is told in a box";
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_FALSE(QFileInfo::exists(index + QStringLiteral("_journal")));

    // Each row stored once; each document once in the archive, as its last scan; none left
    // in the input folder.
    QMap<QString, QByteArray> expected;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kDocuments[i].toStdString());
        if (odbc()) {
            EXPECT_EQ(rowsOf(kRefs[i]), 1);
            expected.insert(kDocuments[i], finalPage[i]);
        }
        EXPECT_FALSE(QFileInfo::exists(in(kDocuments[i])));
    }
    if (odbc()) {
        EXPECT_EQ(archived(), expected) << "exactly one copy of each document, nothing else";
    } else {
        const QMap<QString, QByteArray> copies = archived();
        EXPECT_EQ(copies.size(), 3);
        EXPECT_EQ(QSet<QByteArray>(copies.cbegin(), copies.cend()),
                  (QSet<QByteArray>{finalPage[0], finalPage[1], finalPage[2]}));
        EXPECT_EQ(archiveRecords(), 3);
    }
    const QString finalLog = QString::fromUtf8(bytesOf(log));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(finalLog.count(kDocuments[i] + QStringLiteral(" - upload completed")), 1)
            << finalLog.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, UploadRefusedRow,
    ::testing::Combine(
        ::testing::Values(
            RefusedCase{"SqliteNoTable", Destination::OdbcSqlite, Refusal::NoTable},
            RefusedCase{"SqliteUniqueKey", Destination::OdbcSqlite, Refusal::UniqueKey},
            RefusedCase{"SqliteUniqueKeyEarlierCopy", Destination::OdbcSqlite, Refusal::UniqueKey, true},
            RefusedCase{"SqliteRefusedOnRow2", Destination::OdbcSqlite, Refusal::RefusedOnRow2},
            RefusedCase{"SqliteRefusedOnRow2Halts", Destination::OdbcSqlite, Refusal::RefusedOnRow2, false,
                        true},
            RefusedCase{"SqliteArchiveDiskFull", Destination::OdbcSqlite, Refusal::ArchiveDiskFull},
            RefusedCase{"PostgresNoTable", Destination::OdbcPostgres, Refusal::NoTable},
            RefusedCase{"PostgresUniqueKey", Destination::OdbcPostgres, Refusal::UniqueKey},
            RefusedCase{"PostgresRefusedOnRow2", Destination::OdbcPostgres, Refusal::RefusedOnRow2},
            RefusedCase{"PostgresUniqueKeyHalts", Destination::OdbcPostgres, Refusal::UniqueKey, false, true},
            RefusedCase{"PostgresArchiveDiskFull", Destination::OdbcPostgres, Refusal::ArchiveDiskFull},
            RefusedCase{"ArchiverDiskFull", Destination::Archiver, Refusal::ArchiveDiskFull}),
        ::testing::Values(Road::UploadStart, Road::Window)),
    [](const ::testing::TestParamInfo<std::tuple<RefusedCase, Road>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Road::UploadStart ? "_UploadStart" : "_Window");
    });

} // namespace
