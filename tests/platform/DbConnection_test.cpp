// The database layer against its three kinds of back end: a SQLite file through QSQLITE,
// the same kind of file through the SQLite ODBC driver, and a PostgreSQL server through
// its ODBC driver. Every scenario runs against each of them. (The PostgreSQL user's password
// holds a ";" and a "}", so every PostgreSQL test also checks how credentials are passed.)

#include "platform/db/DbConnection.h"
#include "support/OdbcStrings.h"
#include "support/PostgresServer.h"
#include "support/TempFolder.h"
#include "support/Text.h"

#include <QDateTime>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {
// Runs one set of scenarios through Db::Connection on three back ends. The test parameter picks
// the back end, SetUp fills source and opens db with it, and the tests then create the Documents
// table, add rows through insertDocument and read them back as recordsets. Because source is kept,
// a test can open a second connection, or the same one again, on the same database. Plain tests
// after the parameterised ones cover ODBC sources that cannot be reached. A second fixture writes
// its own odbc.ini and points ODBCINI at it, which changes the environment of the whole process
// until TearDown.
enum class Backend { SqliteFile, SqliteOdbc, PostgresOdbc };

// One row of the test parameter: how to reach the database and which dialect the connection must
// report once it is open.
struct BackendCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    Backend backend;
    Db::Dialect dialect;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BackendCase. Without it a failing test would print the parameter as raw bytes.
void PrintTo(const BackendCase& c, std::ostream* os)
{
    *os << c.name;
}

// The two SQLite rows expect the same dialect although they go through different drivers: the
// dialect follows the database behind the driver, not the way to it.
const BackendCase kBackends[] = {
    {"SqliteFile", Backend::SqliteFile, Db::Dialect::SQLite},
    {"SqliteOdbc", Backend::SqliteOdbc, Db::Dialect::SQLite},
    {"PostgresOdbc", Backend::PostgresOdbc, Db::Dialect::PostgreSQL},
};

// A text that breaks statements built by pasting values in, and LIKE patterns.
const QString kAwkwardText = q("O'Brien; 100% sure");

// The tests count on starting without a Documents table. The SQLite files lie in a folder of the
// test's own, and the PostgreSQL database is reset in SetUp.
class DbConnectionTest : public ::testing::TestWithParam<BackendCase>
{
protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies can take
    // db as open.
    void SetUp() override
    {
        switch (GetParam().backend) {
        case Backend::SqliteFile:
            source.database = tmp.file(q("velmora.db"));
            break;
        case Backend::SqliteOdbc:
            if (OdbcStrings::sqliteDriverPath().isEmpty())
                GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
            // With odbc set, the source is described by connectionString; the plain SQLite case
            // above fills database instead and leaves odbc alone.
            source.odbc = true;
            // The space in the file name makes the connection string carry a path with a blank in
            // it.
            source.connectionString = OdbcStrings::sqliteConnectionString(tmp.file(q("velmora odbc.db")));
            break;
        case Backend::PostgresOdbc: {
            PostgresServer* pg = PostgresServer::instance();
            if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
            QString error;
            // Must come before db is opened: a Documents table left by an earlier test would make
            // createDocuments fail.
            ASSERT_TRUE(pg->resetDatabase(&error)) << error.toStdString();
            source = pg->connectionSettings();
            break;
        }
        }
        ASSERT_TRUE(db.open(source)) << db.lastError().toStdString();
    }

    // A table of documents: a row number, a name, a time and a page count.
    void createDocuments()
    {
        // The automatic row number and the date-time type are spelt differently by the databases,
        // so the connection supplies both texts. An assertion that fails in this helper leaves
        // only the helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(db.execute(q("CREATE TABLE Documents (ID %1, Name VARCHAR(100), Stamp %2, Pages INTEGER)")
                                   .arg(db.autoNumberPrimaryKey(), db.dateTimeType())))
            << db.lastError().toStdString();
    }

    // The defaults are null variants that still carry a type, so a missing time is bound as a null
    // QDateTime and a missing page count as a null int. ID is not named and is left to the
    // database to number.
    void insertDocument(const QString& name,
                        const QVariant& stamp = QVariant(QMetaType::fromType<QDateTime>()),
                        const QVariant& pages = QVariant(QMetaType::fromType<int>()))
    {
        ASSERT_TRUE(db.execute(q("INSERT INTO Documents (Name, Stamp, Pages) VALUES (?, ?, ?)"),
                               {name, stamp, pages}))
            << db.lastError().toStdString();
    }

    // Keeps the order of the result, so a caller that compares several names has to ask for an
    // ORDER BY in its query.
    QStringList names(const Db::Recordset& rs)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.value(r, q("Name")).toString();
        return out;
    }

    // Members are destroyed in reverse order: db goes first, while the folder that holds its file
    // still exists.
    TempFolder tmp;
    Db::ConnectionSettings source;
    Db::Connection db;
};

TEST_P(DbConnectionTest, OpensWithItsDialectAndCloses)
{
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.dialect(), GetParam().dialect);
    EXPECT_TRUE(db.lastError().isEmpty()) << db.lastError().toStdString();

    // Closing also forgets the dialect, which goes back to Other until the next successful open.
    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.dialect(), Db::Dialect::Other);
    // On a closed connection execute answers false and query a null recordset, and both leave a
    // reason in lastError rather than failing silently.
    EXPECT_FALSE(db.execute(q("SELECT 1")));
    EXPECT_FALSE(db.lastError().isEmpty());
    EXPECT_TRUE(db.query(q("SELECT 1")).isNull());
    EXPECT_FALSE(db.lastError().isEmpty());

    // Opens again on the same object, with the same dialect.
    ASSERT_TRUE(db.open(source)) << db.lastError().toStdString();
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.dialect(), GetParam().dialect);
}

TEST_P(DbConnectionTest, TwoConnectionsToOneDatabaseSeeEachOthersRows)
{
    ASSERT_NO_FATAL_FAILURE(createDocuments());
    Db::Connection other;
    ASSERT_TRUE(other.open(source)) << other.lastError().toStdString();
    // There is no commit call here, so the insert has to be complete when execute returns;
    // otherwise the first connection would not see the row below.
    ASSERT_TRUE(other.execute(q("INSERT INTO Documents (Name) VALUES (?)"), {q("from the other")}))
        << other.lastError().toStdString();
    EXPECT_EQ(names(db.query(q("SELECT Name FROM Documents"))), QStringList{q("from the other")});

    // Closing one leaves the other working.
    other.close();
    // Both connections were opened from the same settings, so this shows that close ends one
    // object's session and not everything open on that database.
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.query(q("SELECT Name FROM Documents")).rowCount(), 1);
}

TEST_P(DbConnectionTest, BoundValuesRoundTrip)
{
    ASSERT_NO_FATAL_FAILURE(createDocuments());
    struct Row
    {
        QString name;
        QVariant stamp;
        QVariant pages;
    };
    // The values sit at edges: a leap day two seconds before midnight, a negative count, typed
    // nulls, an empty name, the largest 32-bit int, and a time that, read as UTC, is one second
    // past what a signed 32-bit Unix time can hold.
    const Row rows[] = {
        {kAwkwardText, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)), 12},
        {q("Zürich – “ä” ½"), QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1)), -7},
        {q("no time, no pages"), QVariant(QMetaType::fromType<QDateTime>()),
         QVariant(QMetaType::fromType<int>())},
        {q(""), QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8)), 2147483647},
    };
    // Inserted one by one in array order, so that ORDER BY ID below returns row r of the result
    // for rows[r].
    for (const Row& row : rows)
        insertDocument(row.name, row.stamp, row.pages);

    const Db::Recordset rs = db.query(q("SELECT ID, Name, Stamp, Pages FROM Documents ORDER BY ID"));
    ASSERT_FALSE(rs.isNull()) << db.lastError().toStdString();
    ASSERT_EQ(rs.fieldCount(), 4);
    // Field lookup must ignore case, because databases differ in how they report unquoted names:
    // PostgreSQL folds them to lower case, so Pages comes back as pages.
    for (const char* field : {"id", "NAME", "Stamp", "pAgEs"})
        EXPECT_GE(rs.fieldIndex(q(field)), 0)
            << field << " in " << rs.fieldNames().join(q(",")).toStdString();
    EXPECT_EQ(rs.fieldIndex(q("Missing")), -1);
    ASSERT_EQ(rs.rowCount(), int(std::size(rows)));

    // Starting from 0 makes the first number positive, and each later one must be greater than the
    // one before. Gaps are allowed.
    int lastId = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        SCOPED_TRACE(r);
        const Row& row = rows[r];
        const int id = rs.value(r, q("id")).toInt();
        EXPECT_GT(id, lastId) << "row numbers are given in order";
        lastId = id;
        EXPECT_EQ(rs.value(r, q("name")).toString(), row.name);
        const QVariant stamp = rs.value(r, q("stamp"));
        // A null is tested on the variant itself, since converting it would give an invalid time
        // or the number 0; for pages, 0 would look like a real count.
        if (row.stamp.isNull())
            EXPECT_TRUE(stamp.isNull()) << stamp.toString().toStdString();
        else
            EXPECT_EQ(stamp.toDateTime(), row.stamp.toDateTime()) << stamp.toString().toStdString();
        const QVariant pages = rs.value(r, q("pages"));
        if (row.pages.isNull())
            EXPECT_TRUE(pages.isNull()) << pages.toString().toStdString();
        else
            EXPECT_EQ(pages.toInt(), row.pages.toInt());
    }

    // The awkward text as a bound value in a condition finds exactly its own row.
    const Db::Recordset found =
        db.query(q("SELECT Name, Pages FROM Documents WHERE Name = ?"), {kAwkwardText});
    ASSERT_FALSE(found.isNull()) << db.lastError().toStdString();
    ASSERT_EQ(found.rowCount(), 1);
    EXPECT_EQ(found.value(0, q("PAGES")).toInt(), 12);

    // A time as a bound value in a condition compares as a time.
    const Db::Recordset later = db.query(q("SELECT Name FROM Documents WHERE Stamp > ? ORDER BY Stamp"),
                                         {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 57))});
    ASSERT_FALSE(later.isNull()) << db.lastError().toStdString();
    // The bound is one second before the first row's time, so 23:59:58 is just inside. The 1999
    // row is too early, and the row without a time drops out because a comparison with NULL is not
    // true. The 2038 row, whose name is empty, sorts last.
    EXPECT_EQ(names(later), (QStringList{kAwkwardText, q("")}));
}

TEST_P(DbConnectionTest, NowExpressionGivesTheCurrentLocalTime)
{
    ASSERT_NO_FATAL_FAILURE(createDocuments());
    // The expression is SQL text and has to be pasted into the statement; bound as a value it
    // would arrive as a plain string. The name stays a bound value.
    ASSERT_TRUE(db.execute(q("INSERT INTO Documents (Name, Stamp) VALUES (?, %1)").arg(db.nowExpression()),
                           {q("now")}))
        << db.lastError().toStdString();
    // A time written as a bound value orders with it.
    insertDocument(q("an hour ago"), QDateTime::currentDateTime().addSecs(-3600));
    // The two neighbours show up a wrong time zone. If the expression gave UTC on a machine two
    // hours ahead of it, "now" would be stored two hours early and sort before "an hour ago".
    insertDocument(q("in an hour"), QDateTime::currentDateTime().addSecs(3600));

    const Db::Recordset rs = db.query(q("SELECT Name, Stamp FROM Documents ORDER BY Stamp"));
    ASSERT_FALSE(rs.isNull()) << db.lastError().toStdString();
    EXPECT_EQ(names(rs), (QStringList{q("an hour ago"), q("now"), q("in an hour")}));
    ASSERT_EQ(rs.rowCount(), 3);
    // Row 1 is the middle one, which the order check above has shown to be "now".
    const QDateTime written = rs.value(1, q("Stamp")).toDateTime();
    ASSERT_TRUE(written.isValid()) << rs.value(1, q("Stamp")).toString().toStdString();
    // The difference is taken without its sign, as the two clocks may differ either way, and a
    // minute leaves room for a slow run.
    EXPECT_LT(qAbs(written.secsTo(QDateTime::currentDateTime())), 60) << written.toString().toStdString();
}

TEST_P(DbConnectionTest, LikeLiteralMatchesTextLiterally)
{
    ASSERT_NO_FATAL_FAILURE(createDocuments());
    // The names come with lookalikes that an unescaped pattern would also match: % and _ in
    // "50%_off!" would take in "50xyoff!", "A_B" would take in "AxB", and "100%" would take in
    // "1000".
    for (const char* name : {"50%_off!", "50xyoff!", "50%_off", "50%_off!!", "A_B", "AxB", "100%", "1000"})
        insertDocument(q(name));

    struct Case
    {
        QString pattern;
        QStringList expected;
    };
    const Case cases[] = {
        {Db::likeLiteral(q("50%_off!")), {q("50%_off!")}},
        {Db::likeLiteral(q("50%_off")) + q("%"), {q("50%_off"), q("50%_off!"), q("50%_off!!")}},
        {Db::likeLiteral(q("A_B")), {q("A_B")}},
        {Db::likeLiteral(q("100%")), {q("100%")}},
        {q("%") + Db::likeLiteral(q("!")), {q("50%_off!"), q("50%_off!!"), q("50xyoff!")}},
    };
    // The query names ! as the escape character, so likeLiteral must escape ! as well as % and _.
    // A wildcard meant as one is joined on outside the call, as in the second and last cases.
    for (const Case& c : cases) {
        const Db::Recordset rs =
            db.query(q("SELECT Name FROM Documents WHERE Name LIKE ? ESCAPE '!' ORDER BY Name"), {c.pattern});
        ASSERT_FALSE(rs.isNull()) << db.lastError().toStdString();
        EXPECT_EQ(names(rs), c.expected) << c.pattern.toStdString();
    }
}

TEST_P(DbConnectionTest, FailingStatementsReportWhy)
{
    ASSERT_NO_FATAL_FAILURE(createDocuments());
    // An unknown table, an unknown column and a syntax error. Each has one placeholder for the one
    // value passed, so a wrong number of values is not what makes it fail.
    const char* bad[] = {
        "INSERT INTO NoSuchTable (Name) VALUES (?)",
        "SELECT NoSuchColumn FROM Documents WHERE Name = ?",
        "SELEC Name FROM Documents WHERE Name = ?",
    };
    for (const char* sql : bad) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(db.execute(q(sql), {q("x")}));
        EXPECT_FALSE(db.lastError().isEmpty());
        EXPECT_TRUE(db.query(q(sql), {q("x")}).isNull());
        EXPECT_FALSE(db.lastError().isEmpty());
        // The driver's own error number comes with it, for callers that act on one.
        EXPECT_FALSE(db.lastNativeError().isEmpty());
    }
    // A duplicate row number breaks the primary key.
    ASSERT_TRUE(db.execute(q("INSERT INTO Documents (ID, Name) VALUES (?, ?)"), {5, q("first")}))
        << db.lastError().toStdString();
    // The same explicit number 5 is used twice, so the second insert must be refused and leave
    // just the first row for the query below.
    EXPECT_FALSE(db.execute(q("INSERT INTO Documents (ID, Name) VALUES (?, ?)"), {5, q("second")}));
    EXPECT_FALSE(db.lastError().isEmpty());

    // The connection stays usable, and the error is forgotten with the next success.
    const Db::Recordset rs = db.query(q("SELECT Name FROM Documents"));
    ASSERT_FALSE(rs.isNull()) << db.lastError().toStdString();
    EXPECT_EQ(names(rs), QStringList{q("first")});
    EXPECT_TRUE(db.lastError().isEmpty());
    EXPECT_TRUE(db.lastNativeError().isEmpty());
}

TEST_P(DbConnectionTest, BadDataSourceFailsWithAReason)
{
    // A copy of the working settings with one thing spoilt, so that the failure can come from
    // nothing else.
    Db::ConnectionSettings bad = source;
    switch (GetParam().backend) {
    case Backend::SqliteFile:
        // The folder has to be missing, not just the file: SQLite creates a missing file and would
        // open it as an empty database.
        bad.database = tmp.file(q("no such folder/velmora.db"));
        break;
    case Backend::SqliteOdbc:
        bad.connectionString = OdbcStrings::sqliteConnectionString(tmp.file(q("no such folder/velmora.db")));
        break;
    case Backend::PostgresOdbc:
        bad.password = q("not the password");
        break;
    }
    // A connection of its own, since db is already open from SetUp.
    Db::Connection c;
    EXPECT_FALSE(c.open(bad));
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(c.lastError().isEmpty());
    EXPECT_EQ(c.dialect(), Db::Dialect::Other);
    EXPECT_FALSE(c.execute(q("SELECT 1")));
}

// The suffix makes names such as Backends/DbConnectionTest.BoundValuesRoundTrip/SqliteOdbc, by
// which one back end can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Backends, DbConnectionTest, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

// ODBC sources that are not there at all.
TEST(DbConnectionOdbc, MissingSourcesFailWithAReason)
{
    // A bare data source name, a driver given by the path of its library, and a driver given by a
    // registered name in braces.
    const QString cases[] = {
        q("VelmoraNoSuchDsn"),
        q("Driver=/nonexistent/libnosuchodbc.so;Database=x;"),
        q("Driver={No Such Driver};Server=127.0.0.1;"),
    };
    for (const QString& connectionString : cases) {
        SCOPED_TRACE(connectionString.toStdString());
        Db::ConnectionSettings source;
        source.odbc = true;
        source.connectionString = connectionString;
        Db::Connection c;
        EXPECT_FALSE(c.open(source));
        EXPECT_FALSE(c.isOpen());
        EXPECT_FALSE(c.lastError().isEmpty());
    }
}

// The PostgreSQL driver pointed at a port where no server listens.
TEST(DbConnectionOdbc, NoServerFailsWithAReason)
{
    // Without the driver, open would fail as well, but for want of the driver and not of the
    // server.
    if (OdbcStrings::postgresDriver().isEmpty())
        GTEST_SKIP() << "The PostgreSQL ODBC driver (odbc-postgresql) is not installed";
    Db::ConnectionSettings source;
    source.odbc = true;
    source.connectionString =
        q("Driver=%1;Server=127.0.0.1;Port=1;Database=velmora;").arg(OdbcStrings::postgresDriver());
    // User and password travel in their own fields and are not part of the connection string.
    source.user = q("velmora");
    source.password = q("secret");
    Db::Connection c;
    EXPECT_FALSE(c.open(source));
    EXPECT_FALSE(c.lastError().isEmpty());
}
// Data sources named in the user's odbc.ini (ODBCINI points at one of the test's own), in
// the ways a connection string may name them.
class OdbcDataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (OdbcStrings::sqliteDriverPath().isEmpty())
            GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
        // The SQLite driver loads libodbcinst to read a data source's settings and unloads it
        // after each connection, and with it the only pointer to that library's cache of the
        // ini file, which the leak checker would then report. Kept loaded, it stays reachable.
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
        previous = qgetenv("ODBCINI");
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // whether it was set is kept apart.
        hadPrevious = qEnvironmentVariableIsSet("ODBCINI");
        writeIni();
    }
    // The environment belongs to the whole process, so a changed ODBCINI would reach the tests
    // that run later.
    void TearDown() override
    {
        if (hadPrevious)
            qputenv("ODBCINI", previous);
        else
            qunsetenv("ODBCINI");
    }

    // VelmoraSqlite, a file of the test's; with a server, VelmoraPostgres on it too.
    void writeIni(const PostgresServer* pg = nullptr)
    {
        // Writes the whole file anew at each call. SetUp calls it without a server, and the
        // PostgreSQL test calls it again to add the second section.
        QString ini = q("[VelmoraSqlite]\nDriver = %1\nDatabase = %2\n")
                          .arg(OdbcStrings::sqliteDriverPath(), tmp.file(q("dsn.db")));
        if (pg) {
            QString driver = OdbcStrings::postgresDriver();
            // Braces around a driver name belong to connection strings, not to the ini file. For
            // "{Name}", six characters long, mid(1, 4) leaves "Name".
            if (driver.startsWith(QLatin1Char('{'))) driver = driver.mid(1, driver.size() - 2);
            ini += q("[VelmoraPostgres]\nDriver = %1\nServername = %2\nPort = %3\nDatabase = %4\n")
                       .arg(driver, pg->host())
                       .arg(pg->port())
                       .arg(pg->database());
        }
        qputenv("ODBCINI", QFile::encodeName(tmp.write(q("odbc.ini"), ini.toUtf8())));
    }

    TempFolder tmp;
    QByteArray previous;
    bool hadPrevious = false;
};

TEST_F(OdbcDataSourceTest, SqliteSourceOpensByName)
{
    // A string without an equals sign is taken as a data source name, with or without a closing
    // semicolon, and the keyword DSN may be in either case.
    for (const char* name : {"VelmoraSqlite", "VelmoraSqlite;", "DSN=VelmoraSqlite", "dsn=VelmoraSqlite;"}) {
        SCOPED_TRACE(name);
        Db::ConnectionSettings source;
        source.odbc = true;
        source.connectionString = q(name);
        Db::Connection c;
        ASSERT_TRUE(c.open(source)) << c.lastError().toStdString();
        EXPECT_EQ(c.dialect(), Db::Dialect::SQLite);
        // All four passes open the same file, so from the second pass on the table is already
        // there. Running a statement also shows that the file can really be used, not just that
        // open returned true.
        EXPECT_TRUE(c.execute(q("CREATE TABLE IF NOT EXISTS T (N INTEGER)"))) << c.lastError().toStdString();
    }
}

TEST_F(OdbcDataSourceTest, PostgresSourceOpensByNameWithUserAndPassword)
{
    PostgresServer* pg = PostgresServer::instance();
    if (!pg) GTEST_SKIP() << PostgresServer::failureReason().toStdString();
    writeIni(pg);
    for (const char* name : {"VelmoraPostgres", "DSN=VelmoraPostgres", "DSN=VelmoraPostgres;"}) {
        SCOPED_TRACE(name);
        // Keeps the server's user and password but replaces the connection string, so host, port
        // and database have to come from the ini section.
        Db::ConnectionSettings source = pg->connectionSettings();
        source.connectionString = q(name);
        Db::Connection c;
        ASSERT_TRUE(c.open(source)) << c.lastError().toStdString();
        EXPECT_EQ(c.dialect(), Db::Dialect::PostgreSQL);
    }
}
} // namespace
