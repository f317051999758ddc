// The UPLOAD start of an ODBC upload type that copies each document into an archive folder
// and deletes it once it arrived, into a real SQLite file through the SQLite ODBC driver, over
// the ways a row can fail: the database refuses it, the archive holds another document of
// its name (or this row's own earlier copy), and the files that record the run (the journal,
// the upload log, the "_error" file, the index file itself) are on a disk that is full, from
// the start or from the moment the row was sent. Nobody watches this run: any message box
// fails the test. Where the run stopped, the operator frees the disk and presses Run in the
// Upload Admin window. Every row then arrived once or was kept with its log line and its
// "_error" line; each document is deleted only when its copy in the archive holds it.
#include "connectors/common/UploadGlobals.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/db/DbConnection.h"
#include "startup/StartUpTestSupport.h"
#include "support/OdbcStrings.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "upload/UploadRun.h"
#include "upload/admin/Upload_Form.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QByteArray kLetterA = "letter A, page 1";
const QByteArray kLetterB = "letter B, page 1";
const QByteArray kAnotherLetter = "another letter, archived before";

enum class Disk {
    Room,
    FullFromTheStart,   // the index folder's disk is full before the run
    FullOnceRowSent,    // it fills up just after the first row was sent
    LogFullOnceRowSent, // the same, with room left in the upload log's last block
};

struct DeliveryCase
{
    const char* name;
    Disk disk = Disk::Room;
    bool refuseFirstRow = false;         // the database refuses row 1 (its reference is taken)
    QByteArray archivedBefore;           // in the archive under row 1's name before the run
    const char* deviceFull = nullptr;    // a file of the run (in the index folder) that is /dev/full
    const char* firstStatus;             // the window's status after the start's run
    bool firstRowSentAtStart;            // row 1 is in the table after the start's run
};

class UploadStartDelivery : public StartUpRunTest<>, public ::testing::WithParamInterface<DeliveryCase>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        UploadState() = UploadGlobals{};
        if (OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
        // The driver unloads libodbcinst after each connection; kept loaded, its ini cache
        // stays reachable for the leak checker.
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
        previousBox = MsgBoxTesting::setMsgBoxHook([this](const MsgBoxRequest& request) {
            if (unattended) ADD_FAILURE() << "a box in an unattended upload run: " << request.prompt.toStdString();
            boxes << request.prompt;
            return int(MsgBoxResult::OK);
        });
        hook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            if (auto* upload = qobject_cast<Upload_Form*>(&window)) {
                if (pressRun) {
                    // The operator's run: the window on screen, Run pressed.
                    upload->show();
                    upload->cmdRun->click();
                    upload->hide();
                }
                status = upload->txtStatus->text();
            }
            return 0;
        });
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
    QString archived(const QString& name) const { return files.file(QStringLiteral("archive/") + name); }
    static QByteArray bytesOf(const QString& path)
    {
        return QFileInfo::exists(path) ? TempFolder::read(path) : QByteArray("<missing>");
    }
    // The table's rows for a reference.
    int rowsOf(const QString& ref) const
    {
        Db::Connection c;
        if (!c.open(check)) return -1;
        const Db::Recordset r =
            c.query(QStringLiteral("SELECT doc FROM docs WHERE ref = ? AND doc <> 'other.tif'"), {ref});
        return r.isNull() ? -1 : r.rowCount();
    }

    // The shipped settings, the job deleting what it delivered, and the upload type Invoices:
    // each row into the table (the statement gives the database no way to tell afterwards
    // whether a row arrived), its document copied into the archive folder.
    void shipSettings(const QString& indexFile, const QString& database)
    {
        QByteArray cfg = shippedSettings();
        const QByteArray job = "[Settings_Scan Documents]\r\n";
        ASSERT_TRUE(cfg.contains(job));
        ASSERT_FALSE(cfg.contains("[Upload]"));
        cfg.replace(job, job + "DeleteAfterSave=True\r\n");
        cfg += "\r\n[Upload]\r\nUploadNames=\"_Default;Invoices\"\r\n\r\n[Upload_Invoices]\r\nInputTextFile=\"" +
               indexFile.toUtf8() + "\"\r\nEDRMSTab=\"ODBC\"\r\nSingleLogFile=False\r\nODBCDSN=\"" +
               OdbcStrings::sqliteConnectionString(database).toUtf8() +
               "\"\r\nHaltOnError=False\r\nODBCSQLStatement=\"INSERT INTO docs (doc, ref) SELECT '<<IF1>>', '<<IF2>>'\"\r\n"
               "ODBCCopyToPath=\"" +
               files.file(QStringLiteral("archive")).toUtf8() + "\"\r\n";
        StartUpRunTest::shipSettings(cfg);
    }

    TempFolder files;
    Db::ConnectionSettings check;
    std::unique_ptr<SmallFileSystem> disk;
    MsgBoxHook previousBox;
    ModalHook hook;
    bool pressRun = false;
    bool unattended = false;
    QStringList boxes;
    QString status;
};

TEST_P(UploadStartDelivery, EachRowArrivesOnceOrIsKeptWithItsLogLine)
{
    const DeliveryCase& c = GetParam();
    if (c.disk != Disk::Room) {
        disk = std::make_unique<SmallFileSystem>(files.file(QStringLiteral("in")), 512);
        if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
    }
    QDir().mkpath(files.file(QStringLiteral("in")));
    const QString database = files.file(QStringLiteral("uploads.db"));
    check.database = database;
    {
        Db::Connection db;
        ASSERT_TRUE(db.open(check)) << db.lastError().toStdString();
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE docs (doc TEXT, ref TEXT UNIQUE)")));
        if (c.refuseFirstRow) {
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO docs VALUES ('other.tif', 'R1')")));
        }
    }
    const QString a = files.write(QStringLiteral("in/a.tif"), kLetterA);
    const QString b = files.write(QStringLiteral("in/b.tif"), kLetterB);
    const QString index = files.write(QStringLiteral("in/index.txt"), "a.tif,R1\r\nb.tif,R2\r\n");
    const QString log = in(QStringLiteral("index.log"));
    const QString errors = in(QStringLiteral("index_error.txt"));
    if (!c.archivedBefore.isEmpty()) files.write(QStringLiteral("archive/a.tif"), c.archivedBefore);
    if (c.disk == Disk::LogFullOnceRowSent)
        files.write(QStringLiteral("in/index.log"), "earlier.tif - upload completed\r\n");
    const QByteArray logBefore = c.disk == Disk::LogFullOnceRowSent ? bytesOf(log) : QByteArray();
    if (c.deviceFull) {
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), in(QString::fromLatin1(c.deviceFull))));
    }
    shipSettings(index, database);
    if (c.disk == Disk::FullFromTheStart) {
        ASSERT_TRUE(disk->fill());
    }
    bool filled = false;
    if (c.disk == Disk::FullOnceRowSent || c.disk == Disk::LogFullOnceRowSent)
        Upload_Code::SetRunStepHook([&](const QString& step) {
            if (step == QLatin1String("row sent") && !filled) filled = disk->fill();
        });

    int exitCode = -1;
    unattended = true;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-UPLOAD \"Invoices\""), &exitCode, program.path()));
    unattended = false;
    ASSERT_NE(Main_Form::instance(), nullptr) << "the program goes on after the run";
    ASSERT_EQ(modals.count(QStringLiteral("Upload_Form")), 1);
    Upload_Code::SetRunStepHook({});
    EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.firstStatus))) << status.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("R1")), c.firstRowSentAtStart ? 1 : 0);
    const bool deliveredAtStart = QByteArray(c.firstStatus) == "Upload completed.";
    EXPECT_EQ(QFileInfo::exists(a), !deliveredAtStart)
        << "a document is deleted only once its row arrived and was recorded";

    // The disk has room again; the operator runs the upload type from the Upload Admin window.
    if (disk) {
        ASSERT_TRUE(disk->makeRoom());
    }
    if (c.deviceFull) {
        ASSERT_TRUE(QFile::remove(in(QString::fromLatin1(c.deviceFull))));
    }
    if (QFileInfo::exists(index)) {
        pressRun = true;
        ASSERT_TRUE(Main_Form::instance()->menus->Admin_MenuItem[3]->isEnabled());
        Main_Form::instance()->menus->Admin_MenuItem[3]->trigger();
        ASSERT_EQ(modals.count(QStringLiteral("Upload_Form")), 2);
        for (const QString& box : boxes)
            EXPECT_EQ(box, QStringLiteral("Upload completed.")) << "only the run's end is told in a box";
    }

    // Row 1 arrived once, or was kept with its log line and its error line; row 2 arrived once.
    const bool firstKept = c.refuseFirstRow || (!c.archivedBefore.isEmpty() && c.archivedBefore != kLetterA);
    EXPECT_EQ(status, firstKept ? QStringLiteral("Upload completed with errors.") : QStringLiteral("Upload completed."));
    EXPECT_EQ(rowsOf(QStringLiteral("R1")), firstKept ? 0 : 1);
    EXPECT_EQ(rowsOf(QStringLiteral("R2")), 1);
    const QString logged = QString::fromUtf8(bytesOf(log).mid(logBefore.size()));
    QStringList lines = logged.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A halted run says so in the log too, where the log's disk had room for it.
    const qsizetype halts = lines.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("Upload halted at row 1 (a.tif): "));
    });
    EXPECT_LE(halts, QByteArray(c.firstStatus).startsWith("Upload halted") ? 1 : 0) << logged.toStdString();
    ASSERT_EQ(lines.size(), 2) << logged.toStdString();
    if (firstKept)
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("a.tif - Could not upload. Unable to upload ")))
            << lines[0].toStdString();
    else
        EXPECT_EQ(lines[0], QStringLiteral("a.tif - upload completed"));
    EXPECT_EQ(lines[1], QStringLiteral("b.tif - upload completed"));
    if (!c.archivedBefore.isEmpty() && firstKept)
        EXPECT_TRUE(lines[0].contains(archived(QStringLiteral("a.tif")) + QStringLiteral(" already exists")))
            << lines[0].toStdString();
    EXPECT_EQ(bytesOf(errors), firstKept ? QByteArray("a.tif,R1\r\n") : QByteArray("<missing>"));
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_FALSE(QFileInfo::exists(index + QStringLiteral("_journal")));

    // Documents: delivered ones are gone from the input and whole in the archive; a kept one
    // is where it was; an archived file is never replaced.
    EXPECT_EQ(bytesOf(a), firstKept ? kLetterA : QByteArray("<missing>"));
    EXPECT_EQ(bytesOf(b), QByteArray("<missing>"));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("b.tif"))), kLetterB);
    // A row the database refused left no copy of its own behind.
    const bool copiedA = !c.archivedBefore.isEmpty() || !c.refuseFirstRow;
    EXPECT_EQ(bytesOf(archived(QStringLiteral("a.tif"))), !c.archivedBefore.isEmpty() ? c.archivedBefore
                                                          : copiedA                   ? kLetterA
                                                                    : QByteArray("<missing>"));
    EXPECT_EQ(QDir(files.file(QStringLiteral("archive"))).entryList(QDir::Files | QDir::Hidden).size(),
              copiedA ? 2 : 1)
        << "no partial copy is left";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UploadStartDelivery,
    ::testing::Values(
        DeliveryCase{"Delivered", Disk::Room, false, {}, nullptr, "Upload completed.", true},
        DeliveryCase{
            "DatabaseRefusesTheRow", Disk::Room, true, {}, nullptr, "Upload completed with errors.", false},
        DeliveryCase{"ArchiveHoldsAnotherDocument", Disk::Room, false, kAnotherLetter, nullptr,
                     "Upload completed with errors.", false},
        DeliveryCase{"ArchiveHoldsThisRowsEarlierCopy", Disk::Room, false, kLetterA, nullptr,
                     "Upload completed.", true},
        DeliveryCase{"JournalOnAFullDisk",
                     Disk::FullFromTheStart,
                     false,
                     {},
                     nullptr,
                     "Upload halted at row 1 (a.tif): The row was not sent: cannot write ",
                     false},
        DeliveryCase{
            "DiskFullOnceTheRowWasSent",
            Disk::FullOnceRowSent,
            false,
            {},
            nullptr,
            "Upload halted at row 1 (a.tif): The outcome of the row could not be recorded: cannot write ",
            true},
        DeliveryCase{"IndexFileCannotBeRewritten",
                     Disk::LogFullOnceRowSent,
                     false,
                     {},
                     nullptr,
                     "Upload halted at row 1 (a.tif): The row could not be taken off ",
                     true},
        DeliveryCase{
            "LogOnAFullDevice",
            Disk::Room,
            false,
            {},
            "index.log",
            "Upload halted at row 1 (a.tif): The outcome of the row could not be recorded: cannot write ",
            true},
        DeliveryCase{
            "ErrorFileOnAFullDevice",
            Disk::Room,
            true,
            {},
            "index_error.txt",
            "Upload halted at row 1 (a.tif): The outcome of the row could not be recorded: cannot write ",
            false}),
    [](const ::testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.name); });

} // namespace
