/*
 * Builds driver names and connection strings from what is installed on the machine. The SQLite
 * driver is located by searching library folders; the PostgreSQL one by its odbcinst.ini section
 * first and by library file second. Driver paths pass through quoted() on their way out, and an
 * empty string stands for a driver that was not found.
 */
#include "support/OdbcStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

namespace OdbcStrings {
namespace {
// Folders that may hold ODBC driver libraries, most likely first: the multiarch library
// folder Qt itself was installed into, then every multiarch folder, then the plain ones.
QStringList driverFolders()
{
    QStringList folders;
    const QString qtLibs = QLibraryInfo::path(QLibraryInfo::LibrariesPath);
    if (!qtLibs.isEmpty()) folders << qtLibs + QStringLiteral("/odbc") << qtLibs;
    const QDir usrLib(QStringLiteral("/usr/lib"));
    for (const QString& sub : usrLib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Multiarch folders are named by hyphenated triplets, so names without a hyphen are passed
        // over.
        if (!sub.contains(QLatin1Char('-'))) continue; // x86_64-linux-gnu, aarch64-linux-gnu, ...
        folders << usrLib.filePath(sub + QStringLiteral("/odbc")) << usrLib.filePath(sub);
    }
    folders << QStringLiteral("/usr/lib/odbc") << QStringLiteral("/usr/lib64") << QStringLiteral("/usr/lib")
            << QStringLiteral("/usr/local/lib");
    // Qt's own folder can turn up again in the scan; the first occurrence is the one kept, so the
    // search order stands.
    folders.removeDuplicates();
    return folders;
}

QString findLibrary(const QString& name)
{
    for (const QString& folder : driverFolders()) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isFile()) return info.absoluteFilePath();
    }
    return QString();
}

// The odbcinst.ini unixODBC reads: $ODBCSYSINI/$ODBCINSTINI, then the usual places.
QStringList odbcinstFiles()
{
    QStringList files;
    const QString folder = qEnvironmentVariable("ODBCSYSINI");
    // ODBCINSTINI has an effect only when ODBCSYSINI names a folder; the two fixed places are
    // listed in either case.
    const QString name = qEnvironmentVariable("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
    if (!folder.isEmpty()) files << QDir(folder).filePath(name);
    files << QStringLiteral("/etc/odbcinst.ini") << QStringLiteral("/usr/local/etc/odbcinst.ini");
    return files;
}

bool driverRegistered(const QString& driverName)
{
    const QString header = QLatin1Char('[') + driverName + QLatin1Char(']');
    for (const QString& path : odbcinstFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.compare(header, Qt::CaseInsensitive) == 0) return true;
        }
    }
    return false;
}
} // namespace

QString sqliteDriverPath()
{
    // The search runs once per process, and an empty result is remembered too.
    static const QString path = findLibrary(QStringLiteral("libsqlite3odbc.so"));
    return path;
}

QString sqliteConnectionString(const QString& file)
{
    const QString driver = sqliteDriverPath();
    if (driver.isEmpty()) return QString();
    // The driver reads the file name up to the next ";" and knows no braces.
    if (file.contains(QLatin1Char(';'))) return QString();
    return QStringLiteral("Driver=%1;Database=%2;").arg(quoted(driver), file);
}

QString postgresDriver()
{
    static const QString driver = [] {
        if (driverRegistered(QStringLiteral("PostgreSQL Unicode")))
            return QStringLiteral("{PostgreSQL Unicode}");
        // quoted() returns an empty path unchanged, so a missing library still yields an empty
        // string.
        return quoted(findLibrary(QStringLiteral("psqlodbcw.so")));
    }();
    return driver;
}

QString quoted(const QString& value)
{
    const bool needs =
        value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char('{')) || value.trimmed() != value;
    if (!needs) return value;
    QString out = value;
    // Doubling comes before wrapping, so the closing brace stays single: "a;b}" becomes "a;b}}"
    // and then "{a;b}}}".
    out.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + out + QLatin1Char('}');
}
} // namespace OdbcStrings
