/*
 * Describes the four audit tables as constant column lists and derives from them the creation SQL,
 * the new SQLite file and the text widths the row writers cut to. At start-up PrepareAuditDatabase
 * reads the settings, makes a missing file, probes an existing one for damage and then makes the
 * absent tables; that order matters, because table creation leaves a missing file alone and takes
 * a failed probe for an absent table. Row writers come in through WriterConnection instead, which
 * keeps one open connection in a process-wide cache until the settings or the file change or
 * DropWriterConnection empties it.
 */
#include "audit/Audit_Code_Database.h"

#include "audit/Database_Code.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/system/TempBeside.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace Audit_Code {
namespace {
const QString kAuditCodeDatabaseModule = QStringLiteral("Audit_Code");

enum class ColumnType { Id, Text, Integer, DateTime };
struct Column
{
    const char* name;
    ColumnType type;
    // Counts for Text alone, where it becomes VARCHAR(width) and the length the writers cut to; 0
    // elsewhere.
    int width = 0;
    // False leaves out the word NULL but adds no NOT NULL, so the server's own default then
    // decides.
    bool nullable = true;
};

// The columns of the four tables, in table order.
const Column kCompletedWork[] = {
    {"ID", ColumnType::Id},
    {"Date_Time", ColumnType::DateTime},
    {"Module_Type", ColumnType::Text, 10},
    {"Job_Type", ColumnType::Text, 255},
    {"Other_Destination", ColumnType::Text, 80},
    {"Input_Filename", ColumnType::Text, 255},
    {"Input_Directory", ColumnType::Text, 255},
    {"Output_Filename", ColumnType::Text, 255},
    {"Output_Directory", ColumnType::Text, 255},
    {"Output_Email_Address", ColumnType::Text, 255},
    {"Output_FtpServer_Address", ColumnType::Text, 255},
    {"Output_File_Format", ColumnType::Text, 5},
    {"Output_File_Size", ColumnType::Integer},
    {"Number_Of_Pages", ColumnType::Integer},
    {"Elapsed_Time", ColumnType::Integer},
    {"Routing_Rulename", ColumnType::Text, 255},
    {"Processed_By", ColumnType::Text, 80},
    {"ZDX_Index_File", ColumnType::Text, 255},
    {"ZDX_Index_File2", ColumnType::Text, 255},
    {"Key_Strokes", ColumnType::Integer},
    {"Workstation_Name", ColumnType::Text, 80},
    {"Operator_Name", ColumnType::Text, 80, false},
    {"Zone_Errors", ColumnType::Integer},
    {"Scanner_Settings", ColumnType::Text, 255},
    {"Enhancement_Settings", ColumnType::Text, 255},
    {"File_Creation_Date_Time", ColumnType::DateTime},
};
const Column kWorkRow[] = {
    {"ID", ColumnType::Id},
    {"Job_Type", ColumnType::Text, 255},
    {"Module_Type", ColumnType::Text, 10},
    {"Workstation_Name", ColumnType::Text, 80},
    {"Operator_Name", ColumnType::Text, 80},
    {"File_Name", ColumnType::Text, 255},
    {"File_Path", ColumnType::Text, 255},
    {"Date_Time", ColumnType::DateTime},
    {"File_Creation_Date_Time", ColumnType::DateTime},
};
// Routed_Work: the work-row columns, then where the document went.
const Column kRoutedTo[] = {
    {"Routed_To_Job_Type", ColumnType::Text, 255},
    {"Routed_To_File_Path", ColumnType::Text, 255},
};

struct Table
{
    const char* name;
    const Column* columns;
    size_t count;
    bool gainsFileName;           // older tables lack File_Name
    const Column* more = nullptr; // columns after those
    size_t moreCount = 0;
};
const Table kCompleted{"Completed_Work", kCompletedWork, std::size(kCompletedWork), false};
const Table kCurrent{"Current_Work", kWorkRow, std::size(kWorkRow), true};
const Table kDeleted{"Deleted_Work", kWorkRow, std::size(kWorkRow), true};
const Table kRouted{"Routed_Work", kWorkRow, std::size(kWorkRow), false, kRoutedTo, std::size(kRoutedTo)};

// The creation statement in the connection's dialect: the same columns and meanings
// everywhere, only the row-number and date types are the server's own.
QString createStatement(const Db::Connection& connection, const Table& table)
{
    QList<Column> all(table.columns, table.columns + table.count);
    if (table.more) all.append(QList<Column>(table.more, table.more + table.moreCount));
    QStringList columns;
    for (const Column& c : all) {
        QString type;
        switch (c.type) {
        case ColumnType::Id:
            type = connection.autoNumberPrimaryKey();
            break;
        case ColumnType::Text:
            type = QStringLiteral("VARCHAR(%1)").arg(c.width);
            break;
        case ColumnType::Integer:
            type = QStringLiteral("INTEGER");
            break;
        case ColumnType::DateTime:
            type = connection.dateTimeType();
            break;
        }
        QString column = QString::fromLatin1(c.name) + QLatin1Char(' ') + type;
        // Job_Type in Completed_Work becomes "Job_Type VARCHAR(255) NULL", while Operator_Name
        // there becomes "Operator_Name VARCHAR(80)". The Id column gets no suffix, as the
        // connection supplies the rest of its definition.
        if (c.type != ColumnType::Id && c.nullable) column += QStringLiteral(" NULL");
        columns << column;
    }
    return QStringLiteral("create table %1 (%2)")
        .arg(QString::fromLatin1(table.name), columns.join(QStringLiteral(", ")));
}

// Probes for one table, then makes it or adds File_Name to it, on a connection opened for this
// call alone. A missing SQLite file also returns true, so true does not prove that the table
// exists.
[[nodiscard]] bool createTable(const Table& table, const QString& procedure, const QString& path,
                               bool useOdbc, const QString& dsn, const QString& user, const QString& password)
{
    // The SQLite file is made by InitialiseMissingDatabase; a missing one is left alone.
    // The check does not apply to an ODBC data source, whose tables are made here.
    if (!useOdbc && !QFileInfo::exists(path)) {
        Debug_Code::LogMessage(QStringLiteral("Audit database file ") + path + QStringLiteral(" not found "),
                               Debug_Code::SevereWarning);
        return true;
    }
    Db::Connection connection;
    if (!OpenAuditConnection(connection, path, useOdbc, dsn, user, password)) {
        Debug_Code::LogError(kAuditCodeDatabaseModule, procedure, connection.lastError());
        return false;
    }
    bool ok = true;
    const QString name = QString::fromLatin1(table.name);
    // An aggregate without grouping gives one row even for an empty table, so an empty table still
    // counts as present. A null result means the query failed for whatever reason; where the table
    // does exist, the create statement that follows then fails too and ok becomes false.
    const bool present =
        connection.query(QStringLiteral("select min(ID) from %1").arg(name)).isNull() == false;
    if (!present) {
        ok = Database_Code::ExecuteSQLUpdate(connection, createStatement(connection, table));
        if (!ok)
            Debug_Code::LogError(kAuditCodeDatabaseModule, procedure, QStringLiteral("Cannot create the table %1").arg(name));
    } else if (table.gainsFileName) {
        // A table made just above already has File_Name from kWorkRow, so the column is added only
        // to one that was found.
        ok = Database_Code::AddDatabaseColumn(connection, name, QStringLiteral("File_Name"),
                                              QStringLiteral("varchar(255)"));
    }
    connection.close();
    return ok;
}

// A new SQLite database holding the four tables, made beside path and renamed into place.
[[nodiscard]] bool createDatabaseFile(const QString& path)
{
    // The tables are built in the temporary file, and path gets its database only at commit. The
    // early returns below skip the commit, so a half-built database never appears under path.
    TempBeside temp(path);
    QString error;
    if (!temp.created(&error)) {
        Debug_Code::LogError(kAuditCodeDatabaseModule, QStringLiteral("InitialiseMissingDatabase"), error);
        return false;
    }
    {
        // The inner block destroys the connection before commit renames the file it was opened on.
        Db::Connection connection;
        Db::ConnectionSettings source;
        source.database = temp.path();
        if (!connection.open(source)) {
            Debug_Code::LogError(kAuditCodeDatabaseModule, QStringLiteral("InitialiseMissingDatabase"),
                                 connection.lastError());
            return false;
        }
        for (const Table* table : {&kCompleted, &kCurrent, &kDeleted, &kRouted})
            if (!Database_Code::ExecuteSQLUpdate(connection, createStatement(connection, *table)))
                return false;
    }
    if (!temp.commit(&error)) {
        Debug_Code::LogError(kAuditCodeDatabaseModule, QStringLiteral("InitialiseMissingDatabase"), error);
        return false;
    }
    return true;
}
} // namespace

// Gives fitToColumns its limits: Output_File_Format in Completed_Work gives 5, while Elapsed_Time
// gives 0, which means no cut. Ignoring case matters, because the writers spell
// Output_FTPServer_Address where the list has Output_FtpServer_Address; an exact comparison would
// return 0 and leave that text uncut.
int ColumnWidth(const QString& table, const QString& column)
{
    for (const Table* t : {&kCompleted, &kCurrent, &kDeleted, &kRouted}) {
        if (table.compare(QLatin1String(t->name), Qt::CaseInsensitive) != 0) continue;
        for (const auto& [columns, count] :
             {std::pair(t->columns, t->count), std::pair(t->more, t->moreCount)})
            for (size_t i = 0; i < count; ++i)
                if (column.compare(QLatin1String(columns[i].name), Qt::CaseInsensitive) == 0)
                    return columns[i].type == ColumnType::Text ? columns[i].width : 0;
    }
    return 0;
}

AuditDatabase CurrentAuditDatabase()
{
    // Without loaded user settings the result stays at its defaults, an empty path and no ODBC;
    // runStatement then finds no file and reports a failure.
    AuditDatabase db;
    UserSettings_Class* loaded = UserSettingsIfLoaded();
    if (!loaded) return db;
    UserSettings_Class& user = *loaded;
    db.path = user.AuditDatabasePath();
    db.templatePath = user.AuditTemplatePath();
    db.useOdbc = user.AuditUseODBC();
    db.dsn = user.AuditODBC_DSN();
    db.user = user.AuditODBC_User();
    db.password = user.AuditODBC_Password();
    return db;
}

bool OpenAuditConnection(Db::Connection& connection, const QString& path, bool useOdbc, const QString& dsn,
                         const QString& user, const QString& password)
{
    Db::ConnectionSettings source;
    source.odbc = useOdbc;
    source.database = path;
    source.connectionString = dsn;
    source.user = user;
    source.password = password;
    return connection.open(source);
}

namespace {
// The connection and the key it was opened under change together: both are set after a successful
// open and both are cleared by DropWriterConnection. A key left beside another connection would
// let a row go to the wrong database.
struct WriterCache
{
    std::unique_ptr<Db::Connection> connection;
    QString key;
};
WriterCache& writerCache()
{
    static WriterCache cache;
    // Closed while the application still exists, before the database drivers go.
    static const bool registered = [] {
        // Registration needs just the function's address. DropWriterConnection itself calls
        // writerCache(), so running it inside this initialiser would re-enter a static still being
        // set up.
        qAddPostRoutine(DropWriterConnection);
        return true;
    }();
    (void)registered;
    return cache;
}
// The settings, and for the SQLite file the file itself (a file made again is a new one).
QString cacheKey(const AuditDatabase& db)
{
    // Stays empty for ODBC and for a file that cannot be examined. Otherwise it is device and
    // inode, such as "2049:77", so a file replaced under the same path by one with another inode
    // gives a different key and WriterConnection reconnects.
    QString file;
    struct stat info;
    if (!db.useOdbc && ::stat(QFile::encodeName(db.path).constData(), &info) == 0)
        file = QStringLiteral("%1:%2").arg(info.st_dev).arg(info.st_ino);
    // A null character parts the fields, so "ab" with "c" and "a" with "bc" do not give the same
    // key. The password takes part so that a changed one reconnects; the key therefore has no
    // place in a log.
    return QStringList{db.useOdbc ? QStringLiteral("odbc") : QStringLiteral("file"),
                       db.path,
                       file,
                       db.dsn,
                       db.user,
                       db.password}
        .join(QChar(0));
}
} // namespace

// The cache owns the returned connection. The pointer holds until DropWriterConnection runs, which
// a later call here also does when the settings or the file have changed, so it is to be fetched
// anew for each statement and not deleted.
Db::Connection* WriterConnection(const AuditDatabase& db, QString* error)
{
    WriterCache& cache = writerCache();
    const QString key = cacheKey(db);
    if (cache.connection && cache.key == key && cache.connection->isOpen()) return cache.connection.get();
    // A file that is gone (re-initialised, deleted) must not be written through an old handle.
    DropWriterConnection();
    // Held locally until it has opened, so a failed attempt leaves the cache empty and the next
    // call tries again.
    auto connection = std::make_unique<Db::Connection>();
    if (!OpenAuditConnection(*connection, db.path, db.useOdbc, db.dsn, db.user, db.password)) {
        if (error) *error = connection->lastError();
        return nullptr;
    }
    cache.connection = std::move(connection);
    cache.key = key;
    return cache.connection.get();
}

// Makes pointers handed out by WriterConnection invalid, so an error text must be read from the
// connection first. On an empty cache it changes nothing.
void DropWriterConnection()
{
    writerCache().connection.reset();
    writerCache().key.clear();
}

bool InitialiseMissingDatabase(const QString& path, const QString& templatePath, bool useOdbc)
{
    // An existing file passes even when it is damaged; DamageOfDatabaseFile judges that.
    // AuditEvent calls this as well, so a file that vanishes while the program runs can be made
    // again at the next completed row that has its checks on.
    if (useOdbc || QFileInfo::exists(path)) return true;
    Debug_Code::LogMessage(QStringLiteral("Initialising Audit Database"), Debug_Code::Info);
    // A template that is configured but absent falls through to the built-in definitions. One that
    // is present but cannot be copied does not: the call fails and no other database is made in
    // its place.
    if (!templatePath.isEmpty() && QFileInfo::exists(templatePath)) {
        if (Common_Functions::CopyFileOver(templatePath, path)) return true;
        Debug_Code::LogError(kAuditCodeDatabaseModule, QStringLiteral("InitialiseMissingDatabase"),
                             QStringLiteral("Cannot copy %1 to %2").arg(templatePath, path));
        return false;
    }
    return createDatabaseFile(path);
}

QString DamageOfDatabaseFile(const QString& path)
{
    if (!QFileInfo::exists(path)) return QString();
    Db::Connection connection;
    Db::ConnectionSettings source;
    source.database = path;
    // SQLite opens lazily, so a file of another kind can pass this open; reading sqlite_master
    // just below is the first real look at its contents.
    if (!connection.open(source)) return connection.lastError();
    const Db::Recordset tables =
        connection.query(QStringLiteral("select name from sqlite_master where type = 'table'"));
    if (tables.isNull()) return connection.lastError();
    QStringList present;
    for (int r = 0; r < tables.rowCount(); ++r)
        present << tables.row(r).value(0).toString().toLower();
    for (const Table* table : {&kCompleted, &kCurrent, &kDeleted, &kRouted}) {
        const QString name = QString::fromLatin1(table->name);
        if (!present.contains(name.toLower())) continue; // made by the start-up step
        // The first and the last row, at the two ends of the table's pages: a file cut
        // short or overwritten in part fails here.
        if (connection.query(QStringLiteral("select min(ID), max(ID) from %1").arg(name)).isNull())
            return connection.lastError();
    }
    return QString();
}

bool CreateCompletedWorkTable(const QString& path, bool useOdbc, const QString& dsn, const QString& user,
                              const QString& password)
{
    return createTable(kCompleted, QStringLiteral("CreateCompletedWorkTable"), path, useOdbc, dsn, user,
                       password);
}

bool CreateCurrentWorkTable(const QString& path, bool useOdbc, const QString& dsn, const QString& user,
                            const QString& password)
{
    return createTable(kCurrent, QStringLiteral("CreateCurrentWorkTable"), path, useOdbc, dsn, user,
                       password);
}

bool CreateDeletedWorkTable(const QString& path, bool useOdbc, const QString& dsn, const QString& user,
                            const QString& password)
{
    return createTable(kDeleted, QStringLiteral("CreateDeletedWorkTable"), path, useOdbc, dsn, user,
                       password);
}

bool CreateRoutedWorkTable(const QString& path, bool useOdbc, const QString& dsn, const QString& user,
                           const QString& password)
{
    return createTable(kRouted, QStringLiteral("CreateRoutedWorkTable"), path, useOdbc, dsn, user, password);
}

bool UpgradeAuditDatabase(const QString&, bool, const QString&, const QString&, const QString&)
{
    return false;
}

bool PrepareAuditDatabase()
{
    const AuditDatabase db = CurrentAuditDatabase();
    // Must come first: createTable makes no SQLite file and would return true for a missing one. A
    // failure here ends the start-up steps without a message box.
    if (!InitialiseMissingDatabase(db.path, db.templatePath, db.useOdbc)) return false;
    using Create = bool (*)(const QString&, bool, const QString&, const QString&, const QString&);
    const struct
    {
        Create create;
        const char* table;
    } steps[] = {{CreateCompletedWorkTable, "Completed_Work"},
                 {CreateCurrentWorkTable, "Current_Work"},
                 {CreateDeletedWorkTable, "Deleted_Work"},
                 {CreateRoutedWorkTable, "Routed_Work"}};
    // A file that is there but is no readable database is not made again over the rows it
    // may still hold: the operator learns which file it is before start-up goes on.
    if (!db.useOdbc) {
        // Checked before the tables, because createTable would take a query that fails on damaged
        // pages for a missing table and try to create it.
        const QString damage = DamageOfDatabaseFile(db.path);
        if (!damage.isEmpty()) {
            Debug_Code::LogError(kAuditCodeDatabaseModule, QStringLiteral("PrepareAuditDatabase"),
                                 db.path + QStringLiteral(": ") + damage);
            MsgBox(
                QStringLiteral("The work-audit database ") + db.path +
                    QStringLiteral(" is damaged and cannot be read (") + damage + QStringLiteral(").") +
                    QStringLiteral("\r\n\r\n") +
                    QStringLiteral("Velmora goes on without writing audit rows. Replace the file with a "
                                   "sound copy, or move it away to have a new one made at the next start."),
                MsgBoxStyle::Critical, QStringLiteral("Velmora"));
            return false;
        }
    }
    // One failed table does not stop the rest: if Current_Work fails, Deleted_Work and Routed_Work
    // are still tried, and the result is false.
    bool all = true;
    for (const auto& step : steps) {
        if (step.create(db.path, db.useOdbc, db.dsn, db.user, db.password)) continue;
        all = false;
        MsgBox(QStringLiteral("Failed to create %1 Table!").arg(QLatin1String(step.table)),
               MsgBoxStyle::Critical, QStringLiteral("Velmora"));
    }
    return all;
}
} // namespace Audit_Code
