// The upload road as an administrator walks it: the real start on a fresh data folder from
// the shipped settings, Admin "&Upload", a new upload type made in the Upload Admin window
// (ODBC, its connection, user, password and two statements, the index file picked with the
// input-file box), Apply, then Run. Every row of the index file arrives in the database with
// its values and its document's image, the upload log has a line per row, and the index file
// is gone. Into a SQLite file (the SQLite ODBC driver) and into PostgreSQL (psqlodbc).

#include "forms/InputBox_Dialog.h"
#include "support/OdbcStrings.h"
#include "support/PostgresServer.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"
#include "upload/admin/Upload_Form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Where the rows go: the connection the operator types in the window, and the test's own
// connection that makes the table and reads it back.
struct UploadDatabase
{
    QString dsn, user, password;
    Db::ConnectionSettings check;
    const char* blobType = "BLOB";
};

class RoadUpload : public RoadTest, public testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        if (QByteArray(GetParam()) == "SQLite") {
            if (OdbcStrings::sqliteDriverPath().isEmpty())
                GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
            // The driver unloads libodbcinst after each connection; kept loaded, its ini
            // cache stays reachable for the leak checker.
            static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
            (void)odbcinst;
            const QString file = databases.file(QStringLiteral("uploads.db"));
            db.dsn = OdbcStrings::sqliteConnectionString(file);
            db.user = QStringLiteral("scan");
            db.password = QStringLiteral("Road-Pass-5");
            db.check.database = file;
            return;
        }
        PostgresServer* pg = PostgresServer::instance();
        if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
        QString error;
        ASSERT_TRUE(pg->resetDatabase(&error)) << error.toStdString();
        db.dsn = pg->odbcConnectionString();
        db.user = pg->user();
        db.password = pg->password();
        db.check = pg->connectionSettings();
        db.blobType = "BYTEA";
    }

    UploadDatabase db;
    TempFolder databases;
};

// The values of row i: its document (relative to the index file), its reference, and two
// values that hold quotes, ";" and text beyond ASCII.
QStringList rowValues(int i)
{
    const QString n = QString::number(i);
    return {QStringLiteral("docs/d%1.tif").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("R%1").arg(i),
            QStringLiteral("O'Neil \"Jr\" ") + n, QStringLiteral("a;b'); Zoë Ångström 東京 ✓ ") + n};
}
// The row as the index file holds it: every value quoted, a quote inside doubled.
QByteArray csvLine(const QStringList& values)
{
    QStringList quoted;
    for (QString v : values)
        quoted << u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return quoted.join(u',').toUtf8() + "\r\n";
}

} // namespace

TEST_P(RoadUpload, ANewOdbcTypeRunFromTheWindowSendsEveryRowWithItsImage)
{
    constexpr int kRows = 20;
    {
        Db::Connection c;
        ASSERT_TRUE(c.open(db.check)) << c.lastError().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE docs (doc VARCHAR(200), ref VARCHAR(200), "
                                             "name VARCHAR(200), note VARCHAR(200), img %1)")
                                  .arg(QString::fromLatin1(db.blobType))))
            << c.lastError().toStdString();
    }
    // The index file and its documents, real TIFFs each of its own pages.
    QByteArray index;
    QList<QByteArray> images;
    for (int i = 0; i < kRows; ++i) {
        const QStringList values = rowValues(i);
        const QString document = picked.file(QStringLiteral("batch/") + values[0]);
        QDir().mkpath(QFileInfo(document).absolutePath());
        ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {20 + i, 60 + i}));
        images << TempFolder::read(document);
        index += csvLine(values);
    }
    const QString indexFile = picked.write(QStringLiteral("batch/batch.txt"), index);

    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    onWindow<InputBox_Dialog>([](InputBox_Dialog& box) {
        box.txtInput->setText(QStringLiteral("Into The Database"));
        box.accept();
    });
    QString status;
    onWindow<Upload_Form>([&](Upload_Form& w) {
        w.New_Button->click();
        ASSERT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Into The Database"));
        const int odbc = w.cmbEDRMSType->findText(QStringLiteral("ODBC"));
        ASSERT_GE(odbc, 0);
        w.cmbEDRMSType->setCurrentIndex(odbc);
        Q_EMIT w.cmbEDRMSType->activated(odbc);
        w.txtODBCDSN->setText(db.dsn);
        w.txtODBCUserid->setText(db.user);
        w.txtODBCPassword->setText(db.password);
        w.txtODBCSQLStatement->setPlainText(
            QStringLiteral("INSERT INTO docs (doc, ref, name, note) VALUES ('<<IF1>>', '<<IF2>>', '<<IF3>>', "
                           "'<<IF4>>');\nUPDATE_WITH_IMAGE (SELECT img FROM docs WHERE ref = '<<IF2>>')"));
        files = {indexFile};
        w.cmdInputBrowse->click();
        ASSERT_EQ(w.txtInputFile->text(), indexFile);
        w.cmdApply->click();
        ASSERT_TRUE(w.cmdRun->isEnabled());
        w.cmdRun->click();
        status = w.txtStatus->text();
    });
    ASSERT_TRUE(use(main->menus->Admin_MenuItem[3]));
    ASSERT_TRUE(modals.contains(QStringLiteral("Upload_Form")));

    EXPECT_EQ(status, QStringLiteral("Upload completed."));
    EXPECT_EQ(complaints(), QStringList());
    Db::Connection c;
    ASSERT_TRUE(c.open(db.check)) << c.lastError().toStdString();
    const Db::Recordset stored = c.query(QStringLiteral("SELECT doc, ref, name, note, img FROM docs"));
    ASSERT_FALSE(stored.isNull()) << c.lastError().toStdString();
    ASSERT_EQ(stored.rowCount(), kRows);
    QSet<int> seen;
    for (int r = 0; r < stored.rowCount(); ++r) {
        const QVariantList row = stored.row(r);
        const int i = row[1].toString().mid(1).toInt();
        SCOPED_TRACE(i);
        EXPECT_FALSE(seen.contains(i)) << "each row once";
        seen << i;
        const QStringList values = rowValues(i);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(row[k].toString(), values[k]);
        EXPECT_EQ(row[4].toByteArray(), images.value(i)) << "the image byte for byte";
    }
    EXPECT_EQ(seen.size(), kRows);

    const QString log =
        QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/Into The Database.log"))));
    for (int i = 0; i < kRows; ++i)
        EXPECT_EQ(log.count(rowValues(i)[0] + QStringLiteral(" - upload completed")), 1) << i;
    EXPECT_EQ(log.count(QStringLiteral(" - upload completed")), kRows) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(indexFile)) << "every row was sent: the index file is gone";
    EXPECT_FALSE(QFileInfo::exists(picked.file(QStringLiteral("batch/batch_error.txt"))));
    for (int i = 0; i < kRows; ++i)
        EXPECT_TRUE(QFileInfo::exists(picked.file(QStringLiteral("batch/") + rowValues(i)[0])))
            << "ODBC without a copy-to folder keeps the documents";
}

INSTANTIATE_TEST_SUITE_P(Databases, RoadUpload, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

namespace {

// An ODBC upload type into a SQLite file whose copy-to path the operator changes in the
// Upload Admin window and runs at once, without Apply: the run copies to the folder the box
// names, and the document leaves the input folder only once that copy holds it.
struct TypedCopyToCase
{
    const char* name;
    const char* stored; // the upload type's own copy-to path ("" none; "archive": the archive folder)
    const char* typed;  // what the operator types into the box ("archive"; "blocked": under a file)
    bool delivered;     // the row arrives
    const char* copy;   // where the copy is ("" nowhere)
};

class RoadUploadCopyTo : public RoadTest, public testing::WithParamInterface<TypedCopyToCase>
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        if (OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
    }
    QString folderFor(const char* which) const
    {
        const QByteArray w(which);
        if (w == "archive") return picked.file(QStringLiteral("archive"));
        if (w == "blocked") return picked.file(QStringLiteral("blocker/archive"));
        return QString();
    }
};

} // namespace

TEST_P(RoadUploadCopyTo, TheRunCopiesWhereTheBoxSaysAndKeepsTheDocumentUntilTheCopyHoldsIt)
{
    const TypedCopyToCase& c = GetParam();
    const QString database = picked.file(QStringLiteral("letters.db"));
    Db::ConnectionSettings check;
    check.database = database;
    {
        Db::Connection db;
        ASSERT_TRUE(db.open(check)) << db.lastError().toStdString();
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE docs (doc TEXT, ref TEXT)")));
    }
    picked.write(QStringLiteral("blocker"), "a file where the typed folder would go");
    const QByteArray letter = "the letter of R1";
    const QString document = picked.write(QStringLiteral("batch/a.tif"), letter);
    const QString index = picked.write(QStringLiteral("batch/batch.txt"), "a.tif,R1\r\n");
    QByteArray cfg = shippedSettings();
    cfg += "\r\n[Upload]\r\nUploadNames=\"_Default;Letters\"\r\n\r\n[Upload_Letters]\r\nInputTextFile=\"" +
           index.toUtf8() + "\"\r\nEDRMSTab=\"ODBC\"\r\nHaltOnError=False\r\nODBCDSN=\"" +
           OdbcStrings::sqliteConnectionString(database).toUtf8() +
           "\"\r\nODBCSQLStatement=\"INSERT INTO docs (doc, ref) VALUES ('<<IF1>>', '<<IF2>>')\"\r\n"
           "ODBCCopyToPath=\"" +
           folderFor(c.stored).toUtf8() + "\"\r\n";
    shipSettings(cfg);

    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    QString status;
    onWindow<Upload_Form>([&](Upload_Form& w) {
        w.show();
        const int letters = w.cmbUploadTypes->findText(QStringLiteral("Letters"));
        ASSERT_GE(letters, 0);
        w.cmbUploadTypes->setCurrentIndex(letters);
        Q_EMIT w.cmbUploadTypes->activated(letters);
        ASSERT_EQ(w.txtInputFile->text(), index);
        ASSERT_EQ(w.txtODBCCopyToPath->text(), folderFor(c.stored));
        w.txtODBCCopyToPath->setText(folderFor(c.typed));
        w.cmdRun->click();
        status = w.txtStatus->text();
        w.hide();
    });
    ASSERT_TRUE(use(main->menus->Admin_MenuItem[3]));
    ASSERT_TRUE(modals.contains(QStringLiteral("Upload_Form")));

    EXPECT_EQ(status, c.delivered ? QStringLiteral("Upload completed.") : QStringLiteral("Upload completed with errors."));
    Db::Connection db;
    ASSERT_TRUE(db.open(check)) << db.lastError().toStdString();
    const Db::Recordset rows = db.query(QStringLiteral("SELECT doc, ref FROM docs"));
    ASSERT_FALSE(rows.isNull()) << db.lastError().toStdString();
    ASSERT_EQ(rows.rowCount(), c.delivered ? 1 : 0);
    if (c.delivered) EXPECT_EQ(rows.row(0), (QVariantList{QStringLiteral("a.tif"), QStringLiteral("R1")}));
    const QString copy = QByteArray(c.copy).isEmpty() ? QString() : folderFor(c.copy) + QStringLiteral("/a.tif");
    if (!copy.isEmpty()) EXPECT_EQ(TempFolder::read(copy), letter) << "the copy holds the document";
    for (const char* folder : {"archive", "blocked"})
        if (folderFor(folder) != folderFor(c.copy))
            EXPECT_FALSE(QFileInfo::exists(folderFor(folder) + QStringLiteral("/a.tif"))) << folder;
    // The document leaves the input folder only for a copy that holds it.
    EXPECT_EQ(QFileInfo::exists(document), copy.isEmpty());
    const QString log = QString::fromUtf8(TempFolder::read(picked.file(QStringLiteral("batch/Letters.log"))));
    EXPECT_TRUE(log.startsWith(c.delivered ? QStringLiteral("a.tif - upload completed")
                                           : QStringLiteral("a.tif - Could not upload. Unable to upload file - ")))
        << log.toStdString();
    EXPECT_EQ(complaints(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    CopyTo, RoadUploadCopyTo,
    ::testing::Values(TypedCopyToCase{"TypedNotApplied", "", "archive", true, "archive"},
                      TypedCopyToCase{"TypedWhereNoFolderCanBeMade", "", "blocked", false, ""},
                      TypedCopyToCase{"StoredButEmptiedInTheBox", "archive", "", true, ""}),
    [](const ::testing::TestParamInfo<TypedCopyToCase>& info) { return std::string(info.param.name); });
