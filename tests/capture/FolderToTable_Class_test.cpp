// The queue table of a job's input folder and the summary rows of the outstanding-work
// report, over real folders.

#include "capture/FolderToTable_Class.h"
#include "support/CaptureSettingsTest.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// The jobs of these tests read their files from inbox, a temporary folder of its own, so the
// listing sees only what a test puts there.
class FolderToTableTest : public CaptureSettingsTest
{
protected:
    QString input() const { return inbox.path(); }
    QString fileAt(const QString& name, const QDateTime& created, int bytes = 10)
    {
        const QString path = inbox.write(name, QByteArray(bytes, 'x'));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        // The table's "Date Created" column shows this modification time, which also decides the
        // order of files within a folder.
        EXPECT_TRUE(f.setFileTime(created, QFileDevice::FileModificationTime));
        return path;
    }
    void useInputJob(const QByteArray& keys)
    {
        // The input folder always comes first, and the keys follow on their own lines. An empty
        // keys string leaves the job with its default patterns and depth.
        useJob("DefInputDirectory=" + input().toUtf8() + "\r\n" + keys);
    }
    // Gives a whole column as text, top to bottom, so that one comparison checks both the values
    // and the row order. Rows count from 0.
    static QStringList column(const Db::Recordset& table, const QString& name)
    {
        QStringList out;
        for (int r = 0; r < table.rowCount(); ++r)
            out << table.value(r, name).toString();
        return out;
    }

    TempFolder inbox;
    // Both times are taken when the fixture is built, once for each test. The extra 30 seconds
    // make this file 180.5 minutes old, which shows as 180 because only full minutes count, and
    // leave a slow run almost half a minute before it would show 181.
    const QDateTime early = QDateTime::currentDateTime().addSecs(-3 * 3600).addSecs(-30);
    const QDateTime late = QDateTime::currentDateTime().addSecs(-600);
};
} // namespace

TEST_F(FolderToTableTest, ListsTheFilesToImportAndCountsTheRest)
{
    // Patterns are separated by a bar. With -1 a file of unknown type is left out even when an
    // import pattern matches it, while 1 in the next test lets such files in.
    useInputJob("IncludeSubDirectories=True\r\n"
                "FilesToImport=*.tif|*.pdf|*.dat\r\n"
                "FilesToDelete=~*|*.tmp.*\r\n"
                "TreatUnsupportedFilesAs=-1");
    fileAt(QStringLiteral("late.tif"), late, 2048);
    fileAt(QStringLiteral("EARLY.TIF"), early, 100); // the patterns ignore letter case
    fileAt(QStringLiteral("Sub/deeper.pdf"), late.addSecs(60), 3);
    fileAt(QStringLiteral("Sub/Two/too-deep.tif"), late); // below the job's depth of 1
    fileAt(QStringLiteral("notes.txt"), early);           // not an import pattern
    fileAt(QStringLiteral("~lock.tif"), early);           // a delete pattern wins
    fileAt(QStringLiteral("scan.tmp.tif"), early);
    fileAt(QStringLiteral("data.dat"), early); // imported by pattern, unknown type, not treated

    FolderToTable_Class lister;
    const Db::Recordset table = lister.CreateTable(*root->CurrentJob(), true);

    EXPECT_EQ(table.fieldNames(),
              (QStringList{"File Name", "Folder Path", "Date Created", "Minutes Queued", "Size"}));
    // The root's files come first, oldest to newest, and then those of Sub, so deeper.pdf is last
    // because of its folder as well as its date.
    EXPECT_EQ(column(table, QStringLiteral("File Name")),
              (QStringList{"EARLY.TIF", "late.tif", "deeper.pdf"}));
    EXPECT_EQ(column(table, QStringLiteral("Folder Path")),
              (QStringList{input(), input(), inbox.file(QStringLiteral("Sub"))}));
    // The table keeps whole seconds, so the milliseconds are taken off the expected time:
    // 10:15:30.750 becomes 10:15:30.000.
    EXPECT_EQ(table.value(0, QStringLiteral("Date Created")).toDateTime(),
              early.addMSecs(-early.time().msec()));
    EXPECT_EQ(table.value(0, QStringLiteral("Minutes Queued")).toLongLong(), 180);
    EXPECT_EQ(table.value(1, QStringLiteral("Minutes Queued")).toLongLong(), 10);
    EXPECT_EQ(column(table, QStringLiteral("Size")), (QStringList{"100 bytes", "2 KB", "3 bytes"}));

    const Db::Recordset& summary = lister.SummaryTable();
    EXPECT_EQ(summary.fieldNames(), (QStringList{"Job Name", "Files Queued", "Oldest File Date",
                                                 "Newest File Date", "Total Size", "Files Ignored"}));
    ASSERT_EQ(summary.rowCount(), 1);
    EXPECT_EQ(summary.value(0, QStringLiteral("Job Name")).toString(), QStringLiteral("Scan"));
    EXPECT_EQ(summary.value(0, QStringLiteral("Files Queued")).toLongLong(), 3);
    // The four are notes.txt, ~lock.tif, scan.tmp.tif and data.dat. The file in Sub/Two is in
    // neither count, because its folder is never read: eight files were written, three are queued
    // and four ignored.
    EXPECT_EQ(summary.value(0, QStringLiteral("Files Ignored")).toLongLong(), 4);
    EXPECT_EQ(summary.value(0, QStringLiteral("Oldest File Date")),
              table.value(0, QStringLiteral("Date Created")));
    // Row 2 is deeper.pdf, dated one minute after late.tif.
    EXPECT_EQ(summary.value(0, QStringLiteral("Newest File Date")),
              table.value(2, QStringLiteral("Date Created")));
    // The sizes add up to 2048 + 100 + 3 = 2151 bytes, about 2.1 KB, shown without the fraction.
    EXPECT_EQ(summary.value(0, QStringLiteral("Total Size")).toString(), QStringLiteral("2 KB"));
}

TEST_F(FolderToTableTest, UnknownTypesAreListedWhenTheJobTreatsThemAsAnImageType)
{
    useInputJob("FilesToImport=*.*\r\nTreatUnsupportedFilesAs=1");
    fileAt(QStringLiteral("page.raw"), early);
    fileAt(QStringLiteral("page.tif"), late);
    fileAt(QStringLiteral("Sub/below.tif"), late); // sub-folders are off

    FolderToTable_Class lister;
    EXPECT_EQ(column(lister.CreateTable(*root->CurrentJob(), true), QStringLiteral("File Name")),
              (QStringList{"page.raw", "page.tif"}));
    // The file in Sub does not count as ignored, since a folder outside the walk adds nothing to
    // either number.
    EXPECT_EQ(lister.SummaryTable().value(0, QStringLiteral("Files Ignored")).toLongLong(), 0);
}

// An input folder that cannot be read (not there, as when its share is down, or a file in
// its place) holds an unknown number of files: the table is empty, the summary row has
// the job's name and nothing else (no "0 files, 0 bytes"), and the folder is listed with
// why it could not be read, until the summary is reset.
TEST_F(FolderToTableTest, AnInputFolderThatCannotBeReadIsNotCountedAsEmpty)
{
    struct Case
    {
        const char* what;
        QString folder;
        const char* reason;
    };
    // The second case writes its file into inbox while this table is built, so the file is there
    // during both rounds of the loop.
    const Case cases[] = {
        {"missing", inbox.file(QStringLiteral("gone")), "it does not exist or cannot be reached"},
        {"a file in its place", inbox.write(QStringLiteral("plain"), "not a folder"), "it is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useJob("DefInputDirectory=" + c.folder.toUtf8());
        FolderToTable_Class lister;
        // Before the first CreateTable there is no summary at all, which differs from a summary
        // without rows.
        EXPECT_EQ(lister.SummaryTable().isNull(), true);
        const Db::Recordset table = lister.CreateTable(*root->CurrentJob(), true);
        EXPECT_EQ(table.rowCount(), 0);
        // The table has its five columns even when the folder could not be read, so a caller can
        // show it like any other.
        EXPECT_EQ(table.fieldCount(), 5);
        ASSERT_EQ(lister.SummaryTable().rowCount(), 1);
        const Db::Recordset& summary = lister.SummaryTable();
        EXPECT_EQ(summary.value(0, QStringLiteral("Job Name")).toString(), root->CurrentJob()->name());
        // Empty cells say that the numbers are not known; a 0 would claim that the folder was read
        // and had no files.
        for (const char* column :
             {"Files Queued", "Oldest File Date", "Newest File Date", "Total Size", "Files Ignored"})
            EXPECT_TRUE(summary.value(0, QString::fromLatin1(column)).isNull()) << column;
        ASSERT_EQ(lister.UnreadFolders().size(), 1);
        EXPECT_EQ(lister.UnreadFolders()[0].jobName, root->CurrentJob()->name());
        EXPECT_EQ(lister.UnreadFolders()[0].folder, c.folder);
        EXPECT_EQ(lister.UnreadFolders()[0].reason, QLatin1String(c.reason));

        // A readable folder next does not clear it; a reset does.
        useInputJob("");
        // With false the new row is added below the earlier one, so row 0 is still the unread
        // folder and row 1 is this job. The folder can be read now, so row 1 has a real 0 and "0
        // bytes"; the file named plain lies in it but is not queued.
        lister.CreateTable(*root->CurrentJob(), false);
        EXPECT_EQ(lister.UnreadFolders().size(), 1);
        EXPECT_EQ(lister.SummaryTable().value(1, QStringLiteral("Files Queued")).toLongLong(), 0);
        EXPECT_EQ(lister.SummaryTable().value(1, QStringLiteral("Total Size")).toString(),
                  QStringLiteral("0 bytes"));
        // With true the list of unread folders is emptied together with the summary rows, and this
        // folder can be read, so nothing is added again.
        lister.CreateTable(*root->CurrentJob(), true);
        EXPECT_TRUE(lister.UnreadFolders().isEmpty());
    }
}

TEST_F(FolderToTableTest, SummaryRowsGatherUntilReset)
{
    useInputJob("");
    fileAt(QStringLiteral("a.tif"), early);
    FolderToTable_Class lister;
    lister.CreateTable(*root->CurrentJob(), true);
    // The same job listed twice gives two rows, since rows are not merged by job name. The next
    // call with true drops both and leaves only its own.
    lister.CreateTable(*root->CurrentJob(), false);
    EXPECT_EQ(lister.SummaryTable().rowCount(), 2);
    lister.CreateTable(*root->CurrentJob(), true);
    EXPECT_EQ(lister.SummaryTable().rowCount(), 1);
    EXPECT_TRUE(QFile::exists(inbox.file(QStringLiteral("a.tif")))) << "listing takes nothing";
}
