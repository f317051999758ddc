// The start-up sweep of the hidden folders a one-file-per-page run writes its pages in: a
// folder goes only when its record names a folder of the writer's own name, made on this
// computer by a process that has ended, holding nothing but page files. The record of a
// folder that is gone goes too; everything else is left as it is.

#include "output/Profile_Code_Placing.h"
#include "platform/system/SystemInfo.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

void putFile(const QString& path, const QByteArray& bytes = "page")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The id of a process that has ended.
qint64 endedProcess()
{
    QProcess done;
    done.start(QStringLiteral("true"), {});
    EXPECT_TRUE(done.waitForStarted(10000));
    const qint64 pid = done.processId();
    EXPECT_TRUE(done.waitForFinished(10000));
    return pid;
}

TEST(PageStagingSweep, RemovesOnlyTheFoldersOfEndedProcessesOfThisComputer)
{
    TempFolder work;
    const QString out = work.file(QStringLiteral("out"));
    const QString records = work.file(QStringLiteral("Cache/Staging"));
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(running.waitForStarted(10000));
    const qint64 ended = endedProcess();
    const QString here = SystemInfo::computerName();

    struct Case
    {
        const char* what;
        QString folderName; // in out
        bool pages;         // page files in it
        bool subFolder;     // a folder in it
        bool folderThere;
        bool swept; // folder and record go
        bool recordGoes;
    };
    const QString dead = QStringLiteral(".~Velmora-pages-%1-%2-").arg(here).arg(ended);
    const QList<Case> cases = {
        {"a killed run's pages", dead + u'1', true, false, true, true, true},
        {"a killed run's empty folder", dead + u'2', false, false, true, true, true},
        {"a folder holding a folder", dead + u'3', true, true, true, false, false},
        {"a folder already gone", dead + u'4', false, false, false, false, true},
        {"a process that runs", QStringLiteral(".~Velmora-pages-%1-%2-1").arg(here).arg(running.processId()),
         true, false, true, false, false},
        {"another computer", QStringLiteral(".~Velmora-pages-%1-x-%2-1").arg(here).arg(ended), true, false,
         true, false, false},
        {"an operator's hidden folder", QStringLiteral(".~Velmora-pages-mine"), true, false, true, false,
         false},
    };
    QStringList recordFiles;
    for (const Case& c : cases) {
        const QString folder = out + u'/' + c.folderName;
        if (c.folderThere) QDir().mkpath(folder);
        if (c.pages) putFile(folder + QStringLiteral("/letter_1.pdf"));
        if (c.subFolder) QDir().mkpath(folder + QStringLiteral("/kept"));
        const QString record = records + u'/' + c.folderName.mid(2) + QStringLiteral(".path");
        putFile(record, folder.toUtf8());
        recordFiles << record;
    }

    EXPECT_EQ(Profile_Code::SweepPageStaging(records), 2);
    running.kill();
    running.waitForFinished(5000);

    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QString folder = out + u'/' + c.folderName;
        if (c.folderThere) {
            EXPECT_EQ(QFileInfo::exists(folder), !c.swept) << c.what;
        }
        if (c.pages && !c.swept) {
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/letter_1.pdf"))) << c.what;
        }
        EXPECT_EQ(QFileInfo::exists(recordFiles[i]), !c.recordGoes) << c.what;
    }
}

// The writer's folder is named after this computer and process, and goes with the run.
TEST(PageStagingSweep, TheWriterNamesItsFolderAfterThisProcess)
{
    TempFolder work;
    const QStringList finals = {work.file(QStringLiteral("letter_1.txt")),
                                work.file(QStringLiteral("letter_2.txt"))};
    QString seen, failed, reason;
    const bool ok = Profile_Code::WritePagesAside(
        finals,
        [&](int page, const QString& path, QString*) {
            seen = QFileInfo(path).absolutePath();
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(page)) > 0;
        },
        &failed, &reason);
    ASSERT_TRUE(ok) << reason.toStdString();
    EXPECT_EQ(
        QFileInfo(seen).fileName().section(u'-', 0, -2),
        QStringLiteral(".~Velmora-pages-%1-%2").arg(SystemInfo::computerName()).arg(SystemInfo::processId()));
    EXPECT_FALSE(QFileInfo::exists(seen));
    EXPECT_TRUE(QFileInfo::exists(finals[1]));
}

} // namespace
