// The UPLOAD start mode: "velmora -UPLOAD <upload type>" opens the Upload Admin window on
// that upload type, whose load presses Run over the type's index file once; the program
// then goes on as in its base mode.
#include "connectors/common/UploadGlobals.h"
#include "foundation/Scrambler.h"
#include "mainwindow/Main_Form.h"
#include "platform/db/DbConnection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartUpTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/OdbcStrings.h"
#include "support/TempFolder.h"
#include "upload/admin/Upload_Form.h"

#include <QComboBox>
#include <QLineEdit>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Each test starts the program with an -UPLOAD command line and judges the run by what the upload
// window held at the moment it was to be shown modally. A modal hook stands in for that display
// and copies the window's fields, and the global state behind them, into the fixture, since the
// tests can look only after StartUp has returned. The index file and the settings naming it must
// therefore be written before StartUp is called. The ODBC test goes on to compare the database,
// the index file and the log with the rows it wrote.
class UploadStartTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        // This state is global and outlives a test; without the reset, inputFileWhenShown could
        // hold the path of an earlier run.
        UploadState() = UploadGlobals{};
        hook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            // Other modal windows give null here and are only recorded by name.
            if (auto* upload = qobject_cast<Upload_Form*>(&window)) {
                type = upload->cmbUploadTypes->currentText();
                inputBox = upload->txtInputFile->text();
                status = upload->txtStatus->text();
                inputFileWhenShown = UploadState().UploadInputFile;
                // Read inside the hook, because the test asks whether the mode was already off
                // when the window came up, not after the start.
                modeWhenShown = RequireSettings().UploadMode;
            }
            return 0;
        });
    }
    void TearDown() override
    {
        // The installed hook captures this fixture, so it must not stay in place once the fixture
        // is gone.
        MsgBoxTesting::setModalHook(hook);
        StartUpRunTest::TearDown();
    }
    // The shipped settings with two upload types, Invoices naming indexFile (a DocuShare
    // type unless typeKeys give its destination and settings).
    void shipUploadTypes(const QString& indexFile,
                         const QByteArray& typeKeys = "EDRMSTab=\"DocuShare\"\r\nInputFieldNumber0=1\r\n")
    {
        QByteArray cfg = shippedSettings();
        ASSERT_FALSE(cfg.contains("[Upload]"));
        // The type's section comes last, so typeKeys lands in [Upload_Invoices]; it has to be
        // whole key=value lines, each ended by CRLF.
        cfg +=
            "\r\n[Upload]\r\nUploadNames=\"_Default;Invoices\"\r\n\r\n[Upload_Invoices]\r\nInputTextFile=\"" +
            indexFile.toUtf8() + "\"\r\n" + typeKeys;
        shipSettings(cfg);
    }

    TempFolder files;
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    ModalHook hook;
    QString type, inputBox, status, inputFileWhenShown;
    // Starts as true so that the check for false fails if the hook never saw the upload window.
    bool modeWhenShown = true;
};

TEST_F(UploadStartTest, OpensTheUploadWindowOnTheStartsTypeAndRunsItsIndexFileOnce)
{
    // missing.tif is never written; the test asks only that the run reported something, not which
    // outcome it had.
    const QString index = files.write(QStringLiteral("index.txt"), "missing.tif,a,b\r\n");
    shipUploadTypes(index);
    int exitCode = -1;
    // The type is given in lower case on purpose: the window and the remembered name must both
    // show the listed spelling, Invoices.
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-UPLOAD \"invoices\""), &exitCode, program.path()));
    ASSERT_NE(Main_Form::instance(), nullptr) << "the program goes on as in its base mode";
    EXPECT_EQ(modals.count(QStringLiteral("Upload_Form")), 1);
    EXPECT_EQ(type, QStringLiteral("Invoices"));
    EXPECT_EQ(inputBox, index);
    EXPECT_EQ(inputFileWhenShown, index) << "Run handed the input file to the run";
    EXPECT_FALSE(status.isEmpty()) << "the run reported";
    EXPECT_NE(status, QStringLiteral("Initialising data..."));
    EXPECT_FALSE(modeWhenShown) << "the start mode runs once";
    EXPECT_EQ(RequireUserSettings().LastUploadName(), QStringLiteral("Invoices"));
}

TEST_F(UploadStartTest, AnOdbcTypeSendsItsRowsAndTheWindowShowsTheOutcome)
{
    if (OdbcStrings::sqliteDriverPath().isEmpty())
        GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
    // The driver unloads libodbcinst after each connection; kept loaded, its ini cache stays
    // reachable for the leak checker.
    static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
    (void)odbcinst;
    const QString database = files.file(QStringLiteral("uploads.db"));
    Db::ConnectionSettings check;
    check.database = database;
    {
        // The block closes this connection before the program opens the same database file through
        // ODBC.
        Db::Connection c;
        ASSERT_TRUE(c.open(check)) << c.lastError().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE docs (doc TEXT, ref TEXT, name TEXT)")));
    }
    QByteArray rows;
    // The third field tries the quoting: for i = 0 the line is d0.tif,R0,"O'Neil; Zoë 0", whose
    // apostrophe would end the SQL literal around <<IF3>> if it went in unescaped.
    for (int i = 0; i < 5; ++i)
        rows += "d" + QByteArray::number(i) + ".tif,R" + QByteArray::number(i) + ",\"O'Neil; Zo\xc3\xab " +
                QByteArray::number(i) + "\"\r\n";
    // None of the d0.tif to d4.tif documents exists; this type sets no copy-to folder, and its
    // statement needs only the field values.
    const QString index = files.write(QStringLiteral("index.txt"), rows);
    shipUploadTypes(
        index, "EDRMSTab=\"ODBC\"\r\nODBCDSN=\"" + OdbcStrings::sqliteConnectionString(database).toUtf8() +
                   "\"\r\nODBCUserid=\"scan\"\r\nODBCPassword=\"" +
                   EncryptString(QStringLiteral("Start-Pass-3")).toUtf8() +
                   "\"\r\nODBCSQLStatement=\"INSERT INTO docs (doc, ref, name) VALUES ('<<IF1>>', "
                   "'<<IF2>>', '<<IF3>>')\"\r\n");
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-UPLOAD \"Invoices\""), &exitCode, program.path()));
    ASSERT_NE(Main_Form::instance(), nullptr) << "the program goes on after the run";
    EXPECT_EQ(modals.count(QStringLiteral("Upload_Form")), 1);
    EXPECT_EQ(status, QStringLiteral("Upload completed.")) << "the window shows the run's outcome";
    EXPECT_EQ(boxes.prompts(), QStringList());

    Db::Connection c;
    ASSERT_TRUE(c.open(check)) << c.lastError().toStdString();
    // Sorting by text matches the loop's order only while the references have one digit: R10 would
    // come before R2.
    const Db::Recordset r = c.query(QStringLiteral("SELECT doc, ref, name FROM docs ORDER BY ref"));
    ASSERT_FALSE(r.isNull()) << c.lastError().toStdString();
    // Fatal, so that the loop below never asks for a row that is not there.
    ASSERT_EQ(r.rowCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.row(i), (QVariantList{QStringLiteral("d%1.tif").arg(i), QStringLiteral("R%1").arg(i),
                                          QStringLiteral("O'Neil; Zoë %1").arg(i)}));
    EXPECT_FALSE(QFileInfo::exists(index)) << "the index file was sent whole";
    EXPECT_EQ(QString::fromUtf8(TempFolder::read(files.file(QStringLiteral("Invoices.log"))))
                  .count(QStringLiteral(" - upload completed")),
              5);
}

} // namespace
