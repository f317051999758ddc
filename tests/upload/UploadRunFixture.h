#pragma once
// The upload run without a window: a root settings object read from a settings file that
// holds a current job "Scan" and a current upload type "Arch" (the archive destination,
// column 1 the document, columns 2 and 3 the fields "Client Name" and "Ref"), an index
// folder "in" and an archive folder "archive" in a fresh folder, and a host that records
// what the run shows.

#include "connectors/common/UploadGlobals.h"
#include "foundation/SettingsStore_Class.h"
#include "output/ProfileGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/ini/ProfileFile.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/NoWindowRunHost.h"
#include "support/OdbcStrings.h"
#include "support/TempFolder.h"
#include "upload/UploadRun.h"
#include "upload/VelmoraArchiver_Code.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <memory>

class UploadRunTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        VelmoraArchiver_Code::ResetArchiveStore();
        UploadState() = UploadGlobals();
        QDir().mkpath(inFolder());
        useUpload(QByteArray());
    }
    void TearDown() override
    {
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        VelmoraArchiver_Code::ResetArchiveStore();
        UploadState() = UploadGlobals();
        LoggedTest::TearDown();
    }

    // An ODBC upload type over a fresh SQLite database, through the SQLite ODBC driver: the
    // table made by createTable, the statement run for each row, extraKeys ("Key=Value" lines
    // each ended by CR LF) in the upload type too. db is left open on the database for the
    // test's checks. False when the driver is not installed.
    bool useSqliteOdbc(const QString& database, const QByteArray& statement, const QString& createTable,
                       Db::Connection& db, const QByteArray& extraKeys = QByteArray())
    {
        if (OdbcStrings::sqliteDriverPath().isEmpty()) return false;
        // The driver manager's installer library, which the SQLite driver looks for.
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
        QFile::remove(database);
        useUpload("EDRMSTab=\"ODBC\"\r\nODBCDSN=\"" + OdbcStrings::sqliteConnectionString(database).toUtf8() +
                  "\"\r\n" + extraKeys + "ODBCSQLStatement=\"" + statement + "\"\r\n");
        host.destination = QStringLiteral("ODBC");
        Db::ConnectionSettings check;
        check.database = database;
        EXPECT_TRUE(db.open(check)) << db.lastError().toStdString();
        EXPECT_TRUE(db.execute(createTable)) << db.lastError().toStdString();
        return true;
    }

    // The upload type of that destination with these keys, as the Upload Admin window runs it.
    void useDestination(const QByteArray& destination, const QByteArray& keys)
    {
        useUpload("EDRMSTab=\"" + destination + "\"\r\n" + keys);
        host.destination = QString::fromUtf8(destination);
    }

    // Loads the settings again with extra keys of the upload type and of the job
    // ("Key=Value" lines joined by CR LF; they replace the fixture's own).
    void useUpload(const QByteArray& uploadKeys, const QByteArray& jobKeys = QByteArray())
    {
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        VelmoraArchiver_Code::ResetArchiveStore();
        QList<QPair<QByteArray, QByteArray>> keys{
            {"EDRMSTab", "\"Velmora Archiver\""},
            {"FieldDelimiter", "\",\""},
            {"HaltOnError", "False"},
            {"SingleLogFile", "False"},
            {"InputFieldNumber0", "1"},
            {"InputFieldNumber1", "2"},
            {"InputFieldNumber2", "3"},
            {"VelmArchiveStoreIndexes", "False"},
            {"VelmArchiveStoreImagesWithOriginalFilenames", "False"},
            {"VelmArchiveDiscPath", "\"" + archiveFolder().toUtf8() + "\""},
            // The second pass's ODBC rows go to a data source whose driver is not there:
            // each fails, as a database that is down does.
            {"ODBCSQLStatement", "\"INSERT INTO pairs VALUES ('<<IF2>>')\""},
            {"ODBCDSN", "\"Driver=/nonexistent/odbc-driver.so;Database=pairs\""},
        };
        for (const QByteArray& line : uploadKeys.split('\n')) {
            const QByteArray key = line.left(line.indexOf('=')).trimmed();
            if (key.isEmpty()) continue;
            const QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
            auto found =
                std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
            if (found != keys.end())
                found->second = value;
            else
                keys.append({key, value});
        }
        QByteArray section;
        for (const auto& [key, value] : keys)
            section += key + '=' + value + "\r\n";
        tmp.write(QStringLiteral("Velmora.cfg"),
                  "[Settings]\r\nAppDataPath=\"" + tmp.file(QStringLiteral("data")).toUtf8() +
                      "\"\r\nSettingNames=\"Scan\"\r\nLastSettingName=\"Scan\"\r\n\r\n[Settings_Scan]\r\n" +
                      jobKeys +
                      "\r\n\r\n[Upload]\r\nUploadNames=\"Arch\"\r\nLastUploadName=\"Arch\"\r\n\r\n[Upload_"
                      "Arch]\r\n" +
                      section);
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
        ASSERT_NE(root->CurrentUpload(), nullptr);
    }

    QString inFolder() const { return tmp.file(QStringLiteral("in")); }
    QString archiveFolder() const { return tmp.file(QStringLiteral("archive")); }
    QString inFile(const QString& name) const { return inFolder() + u'/' + name; }
    QString archived(const QString& name) const { return archiveFolder() + u'/' + name; }
    // Writes the index file (rows as given, each ended by CR LF) and makes it the run's.
    QString indexFile(const QByteArray& rows, const QString& name = QStringLiteral("batch.csv"))
    {
        const QString path = tmp.write(QStringLiteral("in/") + name, rows);
        UploadState().UploadInputFile = path;
        return path;
    }
    QString document(const QString& name, const QByteArray& bytes) const
    {
        return tmp.write(QStringLiteral("in/") + name, bytes);
    }
    bool run() { return Upload_Code::lxStoreData(host); }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    TempFolder tmp;
    std::unique_ptr<VelmoraSettings_Class> root;
    NoWindowRunHost host;
    MsgBoxRecorder boxes;
};
