// The UPLOAD start of an ODBC upload type whose index file names two documents one after the
// other. On Linux "inv1.tif" and "INV1.tif" are two documents: each row arrives once. A row
// that names the same file as the row before (the same name, the same path spelled another
// way, or a link to the same file) is passed over, and the upload log names it.
#include "connectors/common/UploadGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/db/DbConnection.h"
#include "startup/StartUpTestSupport.h"
#include "startup/UnattendedUploadHooks.h"
#include "support/OdbcStrings.h"
#include "support/TempFolder.h"
#include "upload/UploadRun.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

struct SecondRow
{
    const char* name;
    const char* document; // what the second row names
    const char* makeAs;   // "file": a document of its own; "link": a hard link to inv1.tif; "": nothing
    bool arrives;         // its own row in the database; otherwise passed over as a duplicate
};

class UploadCaseNames : public StartUpRunTest<>, public ::testing::WithParamInterface<SecondRow>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        UploadState() = UploadGlobals{};
        if (OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
        hooks = std::make_unique<UnattendedUploadHooks>(modals);
    }
    void TearDown() override
    {
        hooks.reset();
        StartUpRunTest::TearDown();
    }
    int rows(const QString& ref) const
    {
        Db::Connection c;
        if (!c.open(check)) return -1;
        const Db::Recordset r = c.query(QStringLiteral("SELECT doc FROM docs WHERE ref = ?"), {ref});
        return r.isNull() ? -1 : r.rowCount();
    }

    TempFolder files;
    Db::ConnectionSettings check;
    std::unique_ptr<UnattendedUploadHooks> hooks;
};

TEST_P(UploadCaseNames, EachDocumentArrivesOnceAndADuplicateIsNamed)
{
    const SecondRow& c = GetParam();
    QDir().mkpath(files.file(QStringLiteral("in")));
    const QString database = files.file(QStringLiteral("uploads.db"));
    check.database = database;
    {
        Db::Connection db;
        ASSERT_TRUE(db.open(check)) << db.lastError().toStdString();
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE docs (doc TEXT, ref TEXT)")));
    }
    const QString second = QString::fromLatin1(c.document);
    const QString first = files.write(QStringLiteral("in/inv1.tif"), "invoice 1 of Smith");
    if (QByteArray(c.makeAs) == "file")
        files.write(QStringLiteral("in/") + second, "invoice 1 of Jones, another document");
    if (QByteArray(c.makeAs) == "link")
        ASSERT_EQ(::link(QFile::encodeName(first).constData(),
                         QFile::encodeName(files.file(QStringLiteral("in/") + second)).constData()),
                  0);
    const QString index =
        files.write(QStringLiteral("in/index.txt"), "inv1.tif,R1\r\n" + second.toUtf8() + ",R2\r\n");

    QByteArray cfg = shippedSettings();
    ASSERT_FALSE(cfg.contains("[Upload]"));
    cfg += "\r\n[Upload]\r\nUploadNames=\"_Default;Invoices\"\r\n\r\n[Upload_Invoices]\r\nInputTextFile=\"" +
           index.toUtf8() + "\"\r\nEDRMSTab=\"ODBC\"\r\nSingleLogFile=False\r\nODBCDSN=\"" +
           OdbcStrings::sqliteConnectionString(database).toUtf8() +
           "\"\r\nHaltOnError=False\r\nODBCSQLStatement=\"INSERT INTO docs (doc, ref) VALUES ('<<IF1>>', "
           "'<<IF2>>')\"\r\n";
    shipSettings(cfg);

    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-UPLOAD \"Invoices\""), &exitCode, program.path()));
    ASSERT_EQ(modals.count(QStringLiteral("Upload_Form")), 1);

    const QString log = QString::fromUtf8(TempFolder::read(files.file(QStringLiteral("in/index.log"))));
    EXPECT_EQ(rows(QStringLiteral("R1")), 1) << log.toStdString();
    EXPECT_EQ(rows(QStringLiteral("R2")), c.arrives ? 1 : 0)
        << "status \"" << hooks->status.toStdString() << "\", log \"" << log.toStdString() << '"';
    EXPECT_EQ(log.count(QStringLiteral("inv1.tif - upload completed")), 1) << log.toStdString();
    if (c.arrives) {
        EXPECT_EQ(log.count(second + QStringLiteral(" - upload completed")), 1) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("skipped"))) << log.toStdString();
    } else {
        EXPECT_EQ(log.count(second + QStringLiteral(" - skipped: the row before names the same document")), 1)
            << log.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(files.file(QStringLiteral("in/index_error.txt"))));
    // Both documents stay in the input folder: an ODBC row without a Copy To Path keeps its file.
    EXPECT_TRUE(QFileInfo::exists(first));
}

INSTANTIATE_TEST_SUITE_P(Names, UploadCaseNames,
                         ::testing::Values(SecondRow{"DistinctNames", "inv2.tif", "file", true},
                                           SecondRow{"NamesDifferingInCase", "INV1.tif", "file", true},
                                           SecondRow{"TheSameName", "inv1.tif", "", false},
                                           SecondRow{"TheSamePathSpelledAnotherWay", "./inv1.tif", "", false},
                                           SecondRow{"ALinkToTheSameFile", "copy.tif", "link", false}),
                         [](const ::testing::TestParamInfo<SecondRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
