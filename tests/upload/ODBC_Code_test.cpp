// The ODBC writer driven as the upload run drives it: the current upload type in a real
// settings file, the row through UploadGlobals, into a real SQLite file through the SQLite
// ODBC driver and into a real PostgreSQL server through psqlodbc.

#include "connectors/common/ConnectorProgress.h"
#include "connectors/common/UploadGlobals.h"
#include "connectors/odbc/ODBC_Code.h"
#include "foundation/Scrambler.h"
#include "output/ProfileGlobals.h"
#include "platform/db/DbConnection.h"
#include "support/OdbcStrings.h"
#include "support/PostgresServer.h"
#include "support/StateWait.h"
#include "support/Text.h"
#include "support/TiffTestFiles.h"
#include "upload/UploadTypeTest.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QThread>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Where the writer sends the rows: the connection string, user and password the upload type
// holds, and a connection of the test's own that makes the table and reads it back.
struct OdbcTarget
{
    // Goes into the ODBCDSN key as it stands, so it may hold a whole connection string or, as in
    // ADataSourceNameWorksAsWellAsAConnectionString, only the name of a data source.
    QString dsn;
    QString user;
    QString password;
    // Opens the same database for prepare and rows without the writer's ODBC settings, so a
    // mistake in how the writer connects cannot hide itself in the check.
    Db::ConnectionSettings check;
    // The type name that prepare puts in place of $BLOB, because the two databases name their
    // binary column differently.
    QString blobType;
};

// Base of the ODBC tests. A test takes a target, makes its tables with prepare, writes the upload
// type with useOdbc, sets the row with useRow, runs the writer, and reads the result back through
// rows or count. The settings must be in place before the writer runs, since it is given no
// arguments and finds the target, the statements and the row in shared state.
class OdbcUploadTest : public UploadTypeTest
{
protected:
    void SetUp() override
    {
        UploadTypeTest::SetUp();
        if (OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
        // The driver unloads libodbcinst after each connection; kept loaded, its ini cache
        // stays reachable for the leak checker.
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
    }

    // A SQLite file reached through the SQLite ODBC driver; checked through the built-in
    // SQLite driver, an independent road.
    OdbcTarget sqliteTarget()
    {
        const QString file = data.file(q("upload.db"));
        OdbcTarget target;
        target.dsn = OdbcStrings::sqliteConnectionString(file);
        target.user = q("scan");
        // The password is not empty, so it passes through EncryptString in useOdbc and gives
        // ThePasswordIsNeverLoggedNorShown a text to search for.
        target.password = q("Sqlite-Pass-61");
        target.check.database = file;
        target.blobType = q("BLOB");
        return target;
    }

    // Makes the target's tables with these statements.
    void prepare(const OdbcTarget& target, const QStringList& statements)
    {
        // A failed assertion here leaves only this helper, not the test that called it; the test
        // goes on and its own checks then fail as well.
        Db::Connection c;
        ASSERT_TRUE(c.open(target.check)) << c.lastError().toStdString();
        // replace changes the string it is called on, so it works on a copy of the constant list
        // entry. A statement without $BLOB passes unchanged.
        for (const QString& sql : statements)
            ASSERT_TRUE(c.execute(QString(sql).replace(q("$BLOB"), target.blobType)))
                << c.lastError().toStdString();
    }
    // The rows a query reads from the target.
    static QList<QVariantList> rows(const OdbcTarget& target, const QString& sql)
    {
        // These are expectations and not assertions because a fatal GoogleTest assertion cannot be
        // used in a function that returns a value. A failed open or query is recorded and the
        // function still returns a list.
        Db::Connection c;
        EXPECT_TRUE(c.open(target.check)) << c.lastError().toStdString();
        const Db::Recordset r = c.query(sql);
        EXPECT_FALSE(r.isNull()) << c.lastError().toStdString();
        QList<QVariantList> out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.row(i);
        return out;
    }
    // The table text is put straight after FROM, so a caller may add a condition, as in "docs
    // WHERE img IS NOT NULL". When no row comes back the result is -1, which can match no expected
    // count.
    static int count(const OdbcTarget& target, const QString& table)
    {
        const QList<QVariantList> r = rows(target, q("SELECT COUNT(*) FROM ") + table);
        return r.isEmpty() ? -1 : r[0][0].toInt();
    }

    // The upload type of the target with a statement text and further keys.
    void useOdbc(const OdbcTarget& target, const QString& statement, const QByteArray& more = QByteArray())
    {
        // Builds the keys as quoted values, one a line with CRLF endings. The password is written
        // in the form EncryptString gives, while the statement goes in unescaped. Further keys in
        // more must bring their own quotes and line ending, as the ODBCCopyToPath and
        // ODBCRunCommand callers do.
        useUploadType("EDRMSTab=\"ODBC\"\r\nODBCDSN=\"" + target.dsn.toUtf8() + "\"\r\nODBCUserid=\"" +
                      target.user.toUtf8() + "\"\r\nODBCPassword=\"" +
                      EncryptString(target.password).toUtf8() + "\"\r\nODBCSQLStatement=\"" +
                      statement.toUtf8() + "\"\r\n" + more);
    }

    // Runs the writer; its result, with the reason in the failure message.
    static ::testing::AssertionResult upload()
    {
        // For runs that must succeed, so that a failed one prints the writer's own error text.
        // Tests that expect a failure call UploadODBC directly and look at UploadErrorText
        // themselves.
        if (ODBC_Code::UploadODBC()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "failed: " << UploadState().UploadErrorText.toStdString();
    }
};

// The same cases against each database the tests have: the SQLite file, and PostgreSQL.
class OdbcDatabaseTest : public OdbcUploadTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        OdbcUploadTest::SetUp();
        // GTEST_SKIP in the base class returns only from the base SetUp, so this one has to stop
        // by itself. It also means the PostgreSQL cases are skipped when the SQLite ODBC driver is
        // absent.
        if (IsSkipped()) return;
        // Any parameter other than "SQLite" takes the PostgreSQL road below, so a third database
        // needs a branch of its own here.
        if (QByteArray(GetParam()) == "SQLite") {
            target = sqliteTarget();
            return;
        }
        PostgresServer* pg = PostgresServer::instance();
        if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
        QString error;
        // The reset comes before the test makes its tables: they are created without IF NOT
        // EXISTS, so a docs table left by an earlier case would make prepare fail.
        ASSERT_TRUE(pg->resetDatabase(&error)) << error.toStdString();
        target.dsn = pg->odbcConnectionString();
        target.user = pg->user();
        target.password = pg->password();
        target.check = pg->connectionSettings();
        target.blobType = q("BYTEA");
    }

    // Filled by SetUp for each case. It is a plain member, so a test may change it before calling
    // useOdbc, as the password test does with dsn.
    OdbcTarget target;
};

// $BLOB is no SQL; the text must go through prepare first. No column is a key or unique, which
// lets a test store two rows with the same ref.
const char* const kDocsTable = "CREATE TABLE docs (ref VARCHAR(200), name VARCHAR(200), note VARCHAR(200), "
                               "extra VARCHAR(200), img $BLOB)";

} // namespace

// Column 1 of the row is the document, so the three values are columns 2 to 4. For the first row
// <<IF2>> gives A1, <<if3>> gives O'Neil although it is in lower case, and <<IF4>> gives a;b,
// stored as "n: a;b". Column 9 lies past the end of the row. The values hold quotes, semicolons, a
// mark and the UPDATE_WITH_IMAGE word to show that a value is neither split, replaced a second
// time nor run as a statement.
TEST_P(OdbcDatabaseTest, ValuesArriveExactlyAsTheRowHoldsThem)
{
    prepare(target, {q(kDocsTable)});
    useOdbc(target, q("INSERT INTO docs (ref, name, note, extra) VALUES ('<<IF2>>', '<<if3>>', 'n: <<IF4>>', "
                      "'<<IF9>>')"));
    const QList<QStringList> values = {
        {q("A1"), q("O'Neil"), q("a;b")},
        {q("A2"), q("'; DROP TABLE docs; --"), q("x'); DELETE FROM docs; --")},
        {q("A3"), q("Zoë Ångström 東京 ✓"), q("\"quoted\" \\013")},
        {q("A4"), q("<<IF2>>"), q("UPDATE_WITH_IMAGE (SELECT 1)")},
    };
    for (const QStringList& v : values) {
        SCOPED_TRACE(v[1].toStdString());
        useRow(QStringList{q("a.tif")} + v);
        EXPECT_TRUE(upload());
        EXPECT_TRUE(UploadState().UploadErrorText.isEmpty());
    }
    const QList<QVariantList> stored =
        rows(target, q("SELECT ref, name, note, extra FROM docs ORDER BY ref"));
    // Fatal, because the loop below indexes stored by the positions of values. The two line up
    // since the refs A1 to A4 are in order and the query sorts by ref.
    ASSERT_EQ(stored.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_EQ(stored[i][0].toString(), values[i][0]);
        EXPECT_EQ(stored[i][1].toString(), values[i][1]);
        EXPECT_EQ(stored[i][2].toString(), q("n: ") + values[i][2]);
        // The null check stands apart because a null QVariant also turns into an empty string, so
        // the comparison below would pass for a NULL column too.
        EXPECT_FALSE(stored[i][3].isNull()) << "an empty column is an empty text";
        EXPECT_EQ(stored[i][3].toString(), QString());
    }
}

TEST_P(OdbcDatabaseTest, TwoStatementsRunAndAFailedSecondLeavesNoRow)
{
    prepare(target, {q(kDocsTable)});
    // A semicolon in the statement text parts the statements, and they run in the order written:
    // the UPDATE finds the row that the INSERT before it has just made.
    useOdbc(target, q("INSERT INTO docs (ref) VALUES ('<<IF2>>');UPDATE docs SET name = '<<IF3>>' WHERE ref "
                      "= '<<IF2>>'"));
    useRow({q("a.tif"), q("B1"), q("second")});
    ASSERT_TRUE(upload());
    EXPECT_EQ(rows(target, q("SELECT ref, name FROM docs")), (QList<QVariantList>{{q("B1"), q("second")}}));

    useOdbc(target,
            q("INSERT INTO docs (ref) VALUES ('<<IF2>>');INSERT INTO no_such_table VALUES ('<<IF3>>')"));
    useRow({q("a.tif"), q("B2"), q("lost")});
    EXPECT_FALSE(ODBC_Code::UploadODBC());
    EXPECT_TRUE(UploadState().UploadErrorText.startsWith(q("Unable to upload metadata - ")))
        << UploadState().UploadErrorText.toStdString();
    // The opening text checked above is 28 characters long, so a longer message must hold
    // something after it.
    EXPECT_GT(UploadState().UploadErrorText.size(), 28) << "the driver's reason follows";
    // The one row left is B1 from the first half. B2 had been inserted before the second statement
    // failed, so both statements must share one transaction.
    EXPECT_EQ(count(target, q("docs")), 1) << "the first statement of the failed row is undone";
}

TEST_P(OdbcDatabaseTest, UpdateWithImageStoresTheWholeDocumentInTheRowFound)
{
    prepare(target, {q(kDocsTable)});
    // The document lies in a subfolder with a space in its name, so the path built from column 1
    // has to keep both the folder and the space.
    const QString tiff = in.file(q("batch 1/scan.tif"));
    QDir().mkpath(in.file(q("batch 1")));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(tiff, {3, 4}));
    QFile file(tiff);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Makes sure that the comparison below is made on a document of more than a thousand bytes,
    // not on an empty or tiny one.
    ASSERT_GT(bytes.size(), 1000);
    // The query looks for the row that the INSERT before it adds in the same run, so the image
    // step has to see rows that are not committed yet.
    useOdbc(target, q("INSERT INTO docs (ref, name) VALUES ('<<IF2>>', '<<IF3>>');"
                      "UPDATE_WITH_IMAGE (SELECT img FROM docs WHERE ref = '<<IF2>>')"));
    useRow({q("batch 1/scan.tif"), q("C1"), q("image")});
    ASSERT_TRUE(upload());
    const QList<QVariantList> stored = rows(target, q("SELECT ref, img FROM docs"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toString(), q("C1"));
    EXPECT_EQ(stored[0][1].toByteArray(), bytes) << "byte for byte";
    EXPECT_TRUE(texts().contains(q("UPDATE_WITH_IMAGE Sql Query returned one row")));
    // With debug logging on (as here), the image is read back into the cache folder.
    const QString readBack = cacheFolder() + q("/debug_scan.tif");
    // The copy is named after the file alone: "batch 1/scan.tif" becomes debug_scan.tif, without
    // its folder.
    EXPECT_EQ(TempFolder::read(readBack), bytes);
    EXPECT_TRUE(texts().contains(q("Image downloaded for test purposes to ") + readBack));
}

TEST_P(OdbcDatabaseTest, AnImageStepThatFailsLeavesTheDatabaseAsItWas)
{
    // The two equal rows serve the "more than one row" case and are also the base count: after
    // each failed upload the table must again hold exactly these 2 rows, without an image.
    prepare(target, {q(kDocsTable), q("INSERT INTO docs (ref) VALUES ('dup')"),
                     q("INSERT INTO docs (ref) VALUES ('dup')")});
    document(q("a.tif"), "image bytes");
    const QString elsewhere = TempFolder().write(q("secret.tif"), "not for upload");
    const struct
    {
        // The query put after UPDATE_WITH_IMAGE, here without the brackets the test above uses.
        // The one for 'none' finds no row and the one for 'dup' finds two. The ones with <<IF2>>
        // name only the img column and find the single row just inserted, so there the document in
        // column1 must cause the failure; SELECT * fails for its column list.
        const char* select;
        QString column1;
        // Only the start of the expected error text, since the cases end with differing paths or
        // further words.
        QString reason;
    } cases[] = {
        {"SELECT img FROM docs WHERE ref = 'none'", q("a.tif"),
         q("UPDATE_WITH_IMAGE Sql Query failed to return one row!")},
        {"SELECT img FROM docs WHERE ref = 'dup'", q("a.tif"),
         q("UPDATE_WITH_IMAGE Sql Query returned more than one row!")},
        {"SELECT img FROM docs WHERE ref = '<<IF2>>'", q("gone.tif"),
         q("Unable to upload file - Missing upload file ") + in.file(q("gone.tif"))},
        {"SELECT img FROM docs WHERE ref = '<<IF2>>'", q("../x.tif"),
         q("Unable to upload file - The document ")},
        {"SELECT img FROM docs WHERE ref = '<<IF2>>'", elsewhere,
         q("Unable to upload file - The document ") + elsewhere},
        {"SELECT img FROM docs WHERE ref = '<<IF2>>'", q(""),
         q("Unable to upload file - The row names no document")},
        {"SELECT * FROM docs WHERE ref = '<<IF2>>'", q("a.tif"),
         q("Unable to upload metadata - The UPDATE_WITH_IMAGE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        SCOPED_TRACE(c.column1.toStdString());
        useOdbc(target, q("INSERT INTO docs (ref) VALUES ('<<IF2>>');UPDATE_WITH_IMAGE ") + q(c.select));
        useRow({c.column1, q("new")});
        EXPECT_FALSE(ODBC_Code::UploadODBC());
        EXPECT_TRUE(UploadState().UploadErrorText.startsWith(c.reason))
            << UploadState().UploadErrorText.toStdString();
        // The INSERT ran before the image step failed, so a third row here would mean that the
        // writer had kept half of the upload.
        EXPECT_EQ(count(target, q("docs")), 2) << "the insert of the failed row is undone";
        EXPECT_EQ(count(target, q("docs WHERE img IS NOT NULL")), 0);
    }
}

TEST_P(OdbcDatabaseTest, TheSavedRecordLinksTheRowOnlyWhenThereIsOne)
{
    prepare(target, {q(kDocsTable)});
    useOdbc(target, q("INSERT INTO docs (ref, name, note) VALUES ('<<IF2>>', '<<DOCID>>', '<<DOCURI>>')"));
    // The slash and the quote show that a record number reaches the table as exactly as a column
    // value does.
    Profiling().SavedRecordNumber = q("REC/2024'7");
    Profiling().SavedRecordUri = q("4711");
    useRow({q("a.tif"), q("D1")});
    ASSERT_TRUE(upload());
    // Only the number is cleared and the URI stays 4711, yet in the second row both marks remain
    // as written. The number alone therefore decides whether the two marks are filled.
    Profiling().SavedRecordNumber.clear();
    useRow({q("a.tif"), q("D2")});
    ASSERT_TRUE(upload());
    EXPECT_EQ(rows(target, q("SELECT ref, name, note FROM docs ORDER BY ref")),
              (QList<QVariantList>{{q("D1"), q("REC/2024'7"), q("4711")},
                                   {q("D2"), q("<<DOCID>>"), q("<<DOCURI>>")}}));
}

TEST_P(OdbcDatabaseTest, ThePasswordIsNeverLoggedNorShown)
{
    prepare(target, {q(kDocsTable)});
    useOdbc(target, q("INSERT INTO docs (ref) VALUES ('<<IF2>>');INSERT INTO missing VALUES (1)"));
    useRow({q("a.tif"), q("E1")});
    // With the upload window hidden a failure is also shown in a box, so the prompts searched
    // below have something in them.
    UploadState().DialogVisible = false;
    EXPECT_FALSE(ODBC_Code::UploadODBC());
    // A connection string that carries a password of its own, to a server that is not there.
    const QString inString = q("Str1ng-Pw-90");
    // The dsn now has a password inside it while target.password is still set, so both may be
    // present when the connection fails. The driver path does not exist, which makes the open fail
    // before any server is needed.
    target.dsn = q("Driver=/nonexistent/driver.so;Server=127.0.0.1;PWD=") + inString + q(";");
    useOdbc(target, q("INSERT INTO docs (ref) VALUES ('<<IF2>>')"));
    EXPECT_FALSE(ODBC_Code::UploadODBC());
    EXPECT_TRUE(UploadState().UploadErrorText.startsWith(
        q("Unable to upload metadata -  failed to open the  database connection: ")))
        << UploadState().UploadErrorText.toStdString();

    QStringList seen = texts() + boxes.prompts();
    // Without this check an empty log would let the loop below pass with little or nothing
    // examined.
    ASSERT_FALSE(texts().isEmpty());
    for (const QString& line : seen) {
        EXPECT_FALSE(line.contains(target.password)) << line.toStdString();
        EXPECT_FALSE(line.contains(inString)) << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, OdbcDatabaseTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The parameter becomes the last part of the test's name. GoogleTest
                             // accepts only letters, digits and underscores there, and the names
                             // must differ from one another.
                             return std::string(info.param);
                         });

TEST_F(OdbcUploadTest, CopyToPathPutsTheDocumentInsideTheConfiguredFolder)
{
    const TempFolder copies;
    const QString archive = copies.file(q("archive"));
    const QString absolute = document(q("abs.tif"), "absolute");
    document(q("batch1/a.tif"), "relative");
    // In the first three cases the copy-to folder takes a value from the row and the document's
    // place below the input folder is added: batch1/a.tif with 2024 gives
    // archive/2024/batch1/a.tif, while the document given by its absolute path keeps only its
    // name. <<IF12>> needs a row of twelve columns and shows that the number is read whole, not as
    // column 1 followed by a 2. The remaining cases must be refused.
    const struct
    {
        QString copyTo;
        QStringList row;
        QString copy; // "" when refused
        QString reason;
    } cases[] = {
        {archive + q("/<<IF3>>"), {absolute, q("x"), q("2024")}, archive + q("/2024/abs.tif"), {}},
        {archive + q("/<<IF3>>"),
         {q("batch1/a.tif"), q("x"), q("2024")},
         archive + q("/2024/batch1/a.tif"),
         {}},
        {archive + q("/<<IF12>>"),
         {q("batch1/a.tif"), q(""), q(""), q(""), q(""), q(""), q(""), q(""), q(""), q(""), q(""), q("last")},
         archive + q("/last/batch1/a.tif"),
         {}},
        {archive + q("/<<IF3>>"),
         {q("batch1/a.tif"), q("x"), q("../x")},
         {},
         q("Unable to upload file - The value \"../x\" of column 3 cannot name a folder: it holds a "
           "separator")},
        {archive + q("/<<IF3>>"),
         {q("batch1/a.tif"), q("x"), q("..")},
         {},
         q("Unable to upload file - A value of the row makes the copy-to folder level \"..\"")},
        {archive + q("/<<IF3>>"),
         {q("../x.tif"), q("x"), q("2024")},
         {},
         q("Unable to upload file - The document ")},
        {archive,
         {q("/etc/hostname"), q("x")},
         {},
         q("Unable to upload file - The document /etc/hostname lies outside")},
        {archive,
         {q("batch1/gone.tif"), q("x")},
         {},
         q("Unable to upload file - Missing upload file ") + in.file(q("batch1/gone.tif"))},
    };
    const OdbcTarget target = sqliteTarget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.join(u'|').toStdString());
        // The statement is empty, so the upload consists of the copy alone and the docs table is
        // not needed.
        useOdbc(target, QString(), "ODBCCopyToPath=\"" + c.copyTo.toUtf8() + "\"\r\n");
        useRow(c.row);
        const bool sent = ODBC_Code::UploadODBC();
        // An empty copy marks a case that must be refused, so this one line checks both the
        // successes and the refusals.
        EXPECT_EQ(sent, !c.copy.isEmpty()) << UploadState().UploadErrorText.toStdString();
        if (sent) {
            const QString source = QDir::isAbsolutePath(c.row[0]) ? c.row[0] : in.file(c.row[0]);
            EXPECT_EQ(TempFolder::read(c.copy), TempFolder::read(source));
        } else {
            EXPECT_TRUE(UploadState().UploadErrorText.startsWith(c.reason))
                << UploadState().UploadErrorText.toStdString();
        }
    }
    // Nothing was written anywhere but the copies of the good rows.
    QStringList made;
    // Hidden files are listed too, so a leftover with a leading dot would also be found. Refused
    // rows must add nothing to this list.
    QDirIterator it(copies.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        made << QDir(copies.path()).relativeFilePath(it.next());
    // QDirIterator promises no order, so the names are sorted before they are compared.
    made.sort();
    EXPECT_EQ(made, (QStringList{q("archive/2024/abs.tif"), q("archive/2024/batch1/a.tif"),
                                 q("archive/last/batch1/a.tif")}));
}

TEST_F(OdbcUploadTest, TheRunCommandStartsItsProgramWithTheArgumentsAsWritten)
{
    // A small program that writes its arguments, one a line, beside itself.
    const TempFolder tools;
    // The script writes to args.tmp and renames it when done, so args.txt appears only with its
    // full content and the wait below can go by its existence. The space in the script's name
    // shows that a quoted program path is kept together.
    const QString script = tools.write(q("record args.sh"),
                                       "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                                       "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // This file would appear only if something carried out one of the touch commands hidden in the
    // arguments.
    const QString trap = tools.file(q("pwned"));
    const OdbcTarget target = sqliteTarget();
    prepare(target, {q(kDocsTable)});
    // Double quotes group words and everything else is plain text. After the program the command
    // gives four arguments: "a b;c", "x; touch" with the trap path, "$(touch", and the trap path
    // with a closing bracket.
    const QString command =
        q("\"") + script + q("\" \"a b;c\" \"x; touch ") + trap + q("\" $(touch ") + trap + q(")");
    useOdbc(target, q("INSERT INTO docs (ref) VALUES ('<<IF2>>')"),
            "ODBCRunCommand=\"" + command.toUtf8() + "\"\r\n");
    useRow({q("a.tif"), q("F1")});
    ASSERT_TRUE(upload());
    EXPECT_EQ(count(target, q("docs")), 1);
    EXPECT_TRUE(texts().contains(q("Run ODBC Command - ") + command));

    // The program runs on its own; wait until it has written what it was given.
    const QString written = tools.file(q("args.txt"));
    // The limit keeps the test from hanging when the program does not start; the comparison after
    // the loop then fails on the missing file.
    QDeadlineTimer deadline(kStateWaitMs);
    while (!QFileInfo::exists(written) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(TempFolder::read(written),
              QByteArray("a b;c\nx; touch ") + trap.toUtf8() + "\n$(touch\n" + trap.toUtf8() + ")\n");
    EXPECT_FALSE(QFileInfo::exists(trap)) << "no shell read the command";
}

TEST_F(OdbcUploadTest, AFailureIsShownInABoxOnlyWhileTheUploadWindowIsHidden)
{
    OdbcTarget target = sqliteTarget();
    target.dsn = q("Driver=/nonexistent/odbc-driver.so;Database=x;");
    useOdbc(target, q("INSERT INTO docs (ref) VALUES ('<<IF2>>')"));
    useRow({q("a.tif"), q("G1")});
    const QString opening = q("Unable to upload metadata -  failed to open the  database connection: ");

    UploadState().DialogVisible = true;
    EXPECT_FALSE(ODBC_Code::UploadODBC());
    // The driver's own reason follows.
    const QString reason = UploadState().UploadErrorText;
    EXPECT_TRUE(reason.startsWith(opening) && reason.size() > opening.size()) << reason.toStdString();
    EXPECT_TRUE(boxes.requests().isEmpty());

    UploadState().DialogVisible = false;
    // A text left from before shows that the writer replaces the old error: the next check wants
    // the same reason as the first run, with nothing of this text in it.
    UploadState().UploadErrorText = q("left from before");
    EXPECT_FALSE(ODBC_Code::UploadODBC());
    EXPECT_EQ(UploadState().UploadErrorText, reason);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, reason);
    // The mask keeps only the bits that hold the icon, so the check does not depend on which
    // buttons the box has.
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
}

TEST_F(OdbcUploadTest, ADataSourceNameWorksAsWellAsAConnectionString)
{
    // unixODBC reads the odbc.ini that ODBCINI names once a process: one file for the process.
    static QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    const QString file = sources.filePath(q("named.db"));
    // The folder is static and outlives one run of the test. When the test is repeated in the same
    // process, the old docs table would make prepare fail.
    QFile::remove(file);
    QFile ini(sources.filePath(q("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(q("[VelmoraUploads]\nDriver = %1\nDatabase = %2\n")
                  .arg(OdbcStrings::sqliteDriverPath(), file)
                  .toUtf8());
    ini.close();
    const QByteArray previous = qgetenv("ODBCINI");
    // qgetenv gives an empty value both for an unset variable and for one set to nothing, so this
    // flag is needed to put the right state back.
    const bool hadPrevious = qEnvironmentVariableIsSet("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));

    OdbcTarget target = sqliteTarget();
    target.dsn = q("VelmoraUploads");
    // prepare and rows must open the file that the odbc.ini entry names, not the upload.db that
    // sqliteTarget chose.
    target.check.database = file;
    prepare(target, {q(kDocsTable)});
    useOdbc(target, q("INSERT INTO docs (ref) VALUES ('<<IF2>>')"));
    useRow({q("a.tif"), q("H1")});
    EXPECT_TRUE(upload());
    EXPECT_EQ(rows(target, q("SELECT ref FROM docs")), (QList<QVariantList>{{q("H1")}}));

    // From the change of ODBCINI on, the test body uses only expectations, and a failed assertion
    // inside prepare leaves prepare alone. A failed check therefore still reaches these lines, and
    // later tests get the variable back.
    if (hadPrevious)
        qputenv("ODBCINI", previous);
    else
        qunsetenv("ODBCINI");
}

namespace {
// The progress window as the writer drives it, recorded; installed while it lives.
class RecordedConnectorProgress : public Connector_Code::ConnectorProgress
{
public:
    // setConnectorProgress returns the window installed until now, which the destructor puts back.
    // Several recorders must therefore end in the reverse order of their making.
    RecordedConnectorProgress() : previous(Connector_Code::setConnectorProgress(this)) {}
    ~RecordedConnectorProgress() override { Connector_Code::setConnectorProgress(previous); }
    void Show(const QString& caption, int32_t maximum) override
    {
        calls << q("show ") + caption + u' ' + QString::number(maximum);
    }
    void SetValue(int32_t value) override { calls << q("value ") + QString::number(value); }
    void Close() override { calls << q("close"); }
    // Declared before previous on purpose of order: members are built in the order they are
    // declared, so the list exists by the time the initialiser of previous hands this object out.
    QStringList calls;
    Connector_Code::ConnectorProgress* previous;
};
} // namespace

TEST_F(OdbcUploadTest, TheProgressWindowShowsWhileTheStatementsRunAndClosesOnEveryWayOut)
{
    RecordedConnectorProgress progress;
    const OdbcTarget target = sqliteTarget();
    prepare(target, {q(kDocsTable)});
    useRow({q("a.tif"), q("P1")});

    useOdbc(target, q("INSERT INTO docs (ref) VALUES ('<<IF2>>')"));
    EXPECT_TRUE(upload());
    // The maximum is the number of statements, here 1, and the value moves to 1 once that
    // statement has run. In the failing run below the value call is missing, but the close still
    // comes.
    EXPECT_EQ(progress.calls,
              (QStringList{q("show Uploading via ODBC ... Please Wait 1"), q("value 1"), q("close")}));

    progress.calls.clear();
    useOdbc(target, q("INSERT INTO missing (ref) VALUES ('<<IF2>>')"));
    EXPECT_FALSE(ODBC_Code::UploadODBC());
    EXPECT_EQ(progress.calls, (QStringList{q("show Uploading via ODBC ... Please Wait 1"), q("close")}));

    progress.calls.clear();
    // An empty statement text counts as a successful upload with nothing to run.
    useOdbc(target, QString());
    EXPECT_TRUE(upload());
    EXPECT_TRUE(progress.calls.isEmpty()) << "no statement: no window";
}

TEST_P(OdbcDatabaseTest, AValueOutsideQuotesFillsANumberColumn)
{
    prepare(target, {q("CREATE TABLE counted (n INTEGER, ref VARCHAR(20))")});
    // The mark stands without quotes, so the value must work as a number both when inserted and
    // when compared. The row goes in with n = 41, the UPDATE finds it by 41 and makes it 42.
    useOdbc(target, q("INSERT INTO counted (n, ref) VALUES (<<IF2>>, '<<IF3>>');UPDATE counted SET n = n + 1 "
                      "WHERE n = <<IF2>>"));
    useRow({q("a.tif"), q("41"), q("J1")});
    ASSERT_TRUE(upload());
    const QList<QVariantList> stored = rows(target, q("SELECT n, ref FROM counted"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toInt(), 42);
    EXPECT_EQ(stored[0][1].toString(), q("J1"));
}

// Statements that only insert: just before the commit the writer leaves how many rows like
// the new one the table holds with it in, and the database then answers whether a row that
// a kill caught in its commit arrived (a number column compared with its bound text too).
TEST_P(OdbcDatabaseTest, APlainInsertLeavesTheCountThatTellsWhetherItArrived)
{
    prepare(target, {q("CREATE TABLE counted (n INTEGER, ref VARCHAR(20), at VARCHAR(40))")});
    // CURRENT_TIMESTAMP is filled by the database and not from the row, so its value may differ
    // between two uploads of the same row.
    useOdbc(target, q("INSERT INTO counted (n, ref, at) VALUES (<<IF2>>, '<<IF3>>', CURRENT_TIMESTAMP)"));
    QStringList evidence;
    // The writer calls this hook before it commits, when CommitEvidence is already set. The empty
    // string returned lets the upload go on.
    UploadState().BeforeCommit = [&] {
        evidence << UploadState().CommitEvidence;
        return QString();
    };
    useRow({q("a.tif"), q("7"), q("O'Neil; x")});
    ASSERT_TRUE(upload());
    ASSERT_TRUE(upload());
    useRow({q("b.tif"), q("8"), q("O'Neil; x")});
    ASSERT_TRUE(upload());
    // The hook holds a reference to the local list evidence while UploadState lives on, so it must
    // be taken out before the test ends.
    UploadState().BeforeCommit = nullptr;
    // The first upload counts only itself, and the second, with the same row, counts 2 even if its
    // time differs. The third has 8 in place of 7, so it starts again at 1.
    EXPECT_EQ(evidence, (QStringList{q("1"), q("2"), q("1")}));

    useRow({q("a.tif"), q("7"), q("O'Neil; x")});
    // The table holds two rows like this one. Evidence of 2 is met, so the row arrived; evidence
    // of 3 would need one row more, so it did not; without evidence there is no answer.
    EXPECT_EQ(ODBC_Code::ODBCRowArrived(q("2")), ODBC_Code::RowArrival::Arrived);
    EXPECT_EQ(ODBC_Code::ODBCRowArrived(q("3")), ODBC_Code::RowArrival::NotArrived);
    EXPECT_EQ(ODBC_Code::ODBCRowArrived(QString()), ODBC_Code::RowArrival::Unknown);
    // Statements the count cannot follow leave nothing, and the question open.
    useOdbc(target, q("INSERT INTO counted (n) SELECT <<IF2>>"));
    UploadState().BeforeCommit = [&] {
        evidence << UploadState().CommitEvidence;
        return QString();
    };
    ASSERT_TRUE(upload());
    UploadState().BeforeCommit = nullptr;
    // The last entry before this upload was "1", so an empty one also proves that the hook was
    // called again and found no count.
    EXPECT_EQ(evidence.last(), QString());
    EXPECT_EQ(ODBC_Code::ODBCRowArrived(q("1")), ODBC_Code::RowArrival::Unknown);
}
