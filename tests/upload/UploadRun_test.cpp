// The upload run over real index files, without a window: the rows through the archive
// destination, failing destinations with and without Halt on Error, the operator's stop,
// duplicates, reversal once, the second file, short and long rows, the saved-record result,
// the delay, and which documents a successful row deletes.

#include "UploadRunFixture.h"

#include "foundation/MsgBox.h"
#include "foundation/Scrambler.h"
#include "platform/db/DbConnection.h"
#include "support/OdbcStrings.h"
#include "upload/UploadRun.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

class UploadRunRows : public UploadRunTest
{
protected:
    // Two documents a.tif and b.tif and an index file naming them.
    QString twoRows()
    {
        document(QStringLiteral("a.tif"), "A");
        document(QStringLiteral("b.tif"), "B");
        return indexFile("a.tif,One,1\r\nb.tif,Two,2\r\n");
    }
    QByteArray log() const { return bytesOf(inFile(QStringLiteral("batch.log"))); }
    QByteArray errors() const { return bytesOf(inFile(QStringLiteral("batch_error.csv"))); }
    // The documents the second pass's log names as not sent (no ODBC data source is set up
    // here, so every row of the second pass fails).
    QStringList notSentBySecondPass() const
    {
        QStringList documents;
        for (const QByteArray& line : bytesOf(inFile(QStringLiteral("batch_2.log"))).split('\n'))
            if (line.contains(" - Could not upload. "))
                documents << QString::fromUtf8(line.left(line.indexOf(" - Could not upload. ")));
        return documents;
    }
};

} // namespace

TEST_F(UploadRunRows, AllRowsSucceedTheIndexFileGoesAndEachRowIsLogged)
{
    useUpload(QByteArray(), "SuppressProfileMessages=False");
    const QString index = twoRows();
    tmp.write(QStringLiteral("in/batch.csv_rev_lck"), "reverse file - lock file\r\n");
    host.visible = true;

    EXPECT_TRUE(run());

    EXPECT_FALSE(QFile::exists(index));
    EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("batch.csv_rev_lck"))))
        << "a clean run drops the marker";
    EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("batch.csv_journal"))));
    EXPECT_EQ(log(), QByteArray("a.tif - upload completed\r\nb.tif - upload completed\r\n"));
    EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("batch_error.csv"))));
    EXPECT_EQ(host.lastLog, inFile(QStringLiteral("batch.log")));
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Upload completed."));
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Upload completed.")});
    EXPECT_FALSE(host.buttonsEnabled);
}

TEST_F(UploadRunRows, SingleLogFileIsNamedAfterTheUploadType)
{
    useUpload("SingleLogFile=True");
    twoRows();
    EXPECT_TRUE(run());
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("Arch.log"))),
              QByteArray("a.tif - upload completed\r\nb.tif - upload completed\r\n"));
}

// A destination whose client is not installed fails its rows with its own reason (in a box
// only when the dialog is hidden; Notes missing is a failure without one, which the run
// logs); a text that names no destination fails with none.
TEST_F(UploadRunRows, FailedRowsWithAndWithoutHaltOnError)
{
    struct Case
    {
        QString destination;
        bool halt;
        bool visible;
        QString reason;
        // The writer gave the reason itself (shown in a box when the window is hidden); else
        // the run gives it, in the log only.
        bool writerGaveIt = true;
    };
    const Case cases[] = {
        {QStringLiteral("DocuShare"), false, false,
         QStringLiteral("Docushare Windows Client Software is not installed!")},
        // A writer that gives no reason of its own: the error it trapped is the reason.
        {QStringLiteral("Domino"), true, false, QStringLiteral("Notes is not installed on this workstation"), false},
        // Meridio without a server: its own reason, and its own box even with the dialog shown.
        {QStringLiteral("Meridio44"), true, true, QStringLiteral("Meridio Server location is not defined")},
        {QStringLiteral("WorkSite8X"), false, true,
         QStringLiteral("Failed to connect to the Worksite Server ")},
        // A destination no writer takes, by its name as the list spells it: the row says so.
        {QStringLiteral("odbc"), false, false, QStringLiteral("There is no writer for the destination \"odbc\""), false},
        {QStringLiteral("Nowhere"), true, true, QStringLiteral("There is no writer for the destination \"Nowhere\""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination.toStdString());
        QFile::remove(inFile(QStringLiteral("batch.log")));
        QFile::remove(inFile(QStringLiteral("batch_error.csv")));
        MsgBoxRecorder answers;
        const QString index = twoRows();
        tmp.write(QStringLiteral("in/batch.csv_rev_lck"), "reverse file - lock file\r\n");
        host = NoWindowRunHost();
        host.destination = c.destination;
        host.halt = c.halt;
        host.visible = c.visible;

        EXPECT_FALSE(run());

        const QByteArray a = "a.tif - Could not upload. " + c.reason.toUtf8() + "\r\n";
        const QByteArray b = "b.tif - Could not upload. " + c.reason.toUtf8() + "\r\n";
        // A halt says where, why, and what was not tried, in the window and in the log.
        const QString halted =
            QStringLiteral("Upload halted at row 1 (a.tif): ") +
            (c.reason.isEmpty() ? QStringLiteral("the row failed, and Halt on Error is on")
                                : c.reason.trimmed() + QStringLiteral(" (Halt on Error is on)")) +
            QStringLiteral(". 1 row after it was not tried; what is left stays in ") + index + u'.';
        if (c.halt) {
            EXPECT_EQ(bytesOf(index), QByteArray("a.tif,One,1\r\nb.tif,Two,2\r\n"))
                << "the failed row stays first";
            EXPECT_EQ(log(), a + halted.toUtf8() + "\r\n");
            EXPECT_EQ(errors(), QByteArray("a.tif,One,1\r\n"));
        } else {
            EXPECT_FALSE(QFile::exists(index));
            EXPECT_EQ(log(), a + b);
            EXPECT_EQ(errors(), QByteArray("a.tif,One,1\r\nb.tif,Two,2\r\n"));
        }
        EXPECT_EQ(host.buttonsEnabled, c.halt);
        EXPECT_EQ(bytesOf(inFile(QStringLiteral("a.tif"))), QByteArray("A"))
            << "a failed row keeps its document";
        EXPECT_TRUE(QFile::exists(inFile(QStringLiteral("batch.csv_rev_lck"))));
        EXPECT_EQ(host.statuses.last(), c.halt ? halted : QStringLiteral("Upload completed with errors."));
        const int rows = c.halt ? 1 : 2;
        const QStringList ownBoxes =
            c.destination == QLatin1String("Meridio44")
                ? QStringList(rows, QStringLiteral("Please enter the Meridio Server location!"))
                : QStringList();
        EXPECT_EQ(answers.prompts(),
                  (c.visible || c.reason.isEmpty() || !c.writerGaveIt ? QStringList() : QStringList(rows, c.reason)) + ownBoxes);
        QFile::remove(index);
    }
}

TEST_F(UploadRunRows, StopAnsweredNoKeepsTheRowInHandAndYesGoesOn)
{
    for (const int answer : {int(MsgBoxResult::No), int(MsgBoxResult::Yes)}) {
        SCOPED_TRACE(answer);
        MsgBoxRecorder answers;
        answers.queueAnswer(answer);
        QFile::remove(inFile(QStringLiteral("batch.log")));
        const QString index = twoRows();
        host = NoWindowRunHost();
        host.stop = true;

        EXPECT_EQ(run(), answer == MsgBoxResult::Yes);

        ASSERT_FALSE(answers.requests().isEmpty());
        EXPECT_EQ(answers.requests().first().prompt, QStringLiteral("Upload halted.  Continue with import?"));
        EXPECT_EQ(answers.requests().first().style,
                  MsgBoxStyle::YesNo + MsgBoxStyle::Critical + MsgBoxStyle::DefaultButton2);
        if (answer == MsgBoxResult::No) {
            EXPECT_EQ(bytesOf(index), QByteArray("a.tif,One,1\r\nb.tif,Two,2\r\n"));
            EXPECT_TRUE(host.statuses.contains(QStringLiteral("Upload stopped by user...")));
            const QString halted =
                QStringLiteral("Upload halted at row 1 (a.tif): stopped by the operator. The row "
                               "and the 1 row after it were not tried; what is left stays in ") +
                index + u'.';
            EXPECT_EQ(host.statuses.last(), halted) << "a stopped run is not called completed";
            EXPECT_TRUE(host.buttonsEnabled);
            EXPECT_EQ(log(), halted.toUtf8() + "\r\n") << "no row was sent: the log has the stop alone";
            EXPECT_TRUE(QFile::exists(inFile(QStringLiteral("a.tif"))));
        } else {
            EXPECT_FALSE(host.stop) << "Yes clears the request";
            EXPECT_FALSE(QFile::exists(index));
            EXPECT_EQ(log(), QByteArray("a.tif - upload completed\r\nb.tif - upload completed\r\n"));
        }
    }
}

// The same document twice in a row: the second row is skipped, named in the log, and leaves
// with the next handled row. A name in another letter case is another document: it arrives.
TEST_F(UploadRunRows, ConsecutiveRowsNamingTheSameDocumentAreSkippedAndNamed)
{
    document(QStringLiteral("a.tif"), "A");
    document(QStringLiteral("A.TIF"), "another A");
    document(QStringLiteral("b.tif"), "B");
    const QString index = indexFile("a.tif,One,1\r\na.tif,Again,1\r\nA.TIF,Other,3\r\nb.tif,Two,2\r\n");
    EXPECT_TRUE(run());
    EXPECT_EQ(log(), QByteArray("a.tif - upload completed\r\na.tif - skipped: the row before names the same "
                                "document\r\nA.TIF - upload completed\r\nb.tif - upload completed\r\n"));
    EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("batch_error.csv"))));
    EXPECT_TRUE(texts().contains(QStringLiteral("Ignoring row, looks like a duplicate filepath!")));
    EXPECT_FALSE(QFile::exists(index));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/1.tif"))), QByteArray("A"));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/2.TIF"))), QByteArray("another A"));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/3.tif"))), QByteArray("B"));
    EXPECT_FALSE(QFile::exists(archived(QStringLiteral("Documents/4.tif"))));
}

TEST_F(UploadRunRows, ReverseOnceWithTheMarker)
{
    // The file is reversed at CR LF and written without a final line break.
    const QString plain = tmp.write(QStringLiteral("in/plain.txt"), "one\r\ntwo\r\nthree\r\n");
    ASSERT_TRUE(Upload_Code::lxReverseFile(plain));
    EXPECT_EQ(bytesOf(plain), QByteArray("\r\nthree\r\ntwo\r\none"));
    EXPECT_EQ(bytesOf(plain + QStringLiteral("_rev_lck")), QByteArray("reverse file - lock file\r\n"));
    // A file made here, its lines ending in LF alone, is reversed line by line the same way.
    const QString unixLines = tmp.write(QStringLiteral("in/unix.txt"), "one\ntwo\r\nthree\n");
    ASSERT_TRUE(Upload_Code::lxReverseFile(unixLines));
    EXPECT_EQ(bytesOf(unixLines), QByteArray("\r\nthree\r\ntwo\r\none"));
    EXPECT_TRUE(Upload_Code::lxReverseFile(QStringLiteral("  ")));
    EXPECT_FALSE(Upload_Code::lxReverseFile(inFile(QStringLiteral("missing.txt"))));

    // A halted run keeps the marker, so the run over what is left does not reverse again.
    document(QStringLiteral("a.tif"), "A");
    document(QStringLiteral("c.tif"), "C");
    const QString index = indexFile("a.tif,One,1\r\nb.tif,Two,2\r\nc.tif,Three,3\r\n");
    host.reverse = true;
    host.halt = true;
    EXPECT_FALSE(run()); // c, then b is missing: halted
    EXPECT_EQ(bytesOf(index), QByteArray("b.tif,Two,2\r\na.tif,One,1\r\n"));
    EXPECT_TRUE(QFile::exists(index + QStringLiteral("_rev_lck")));
    document(QStringLiteral("b.tif"), "B");
    EXPECT_TRUE(run());
    EXPECT_EQ(log(),
              QByteArray("c.tif - upload completed\r\nb.tif - Could not upload. Missing upload file ") +
                  inFile(QStringLiteral("b.tif")).toUtf8() +
                  "\r\nUpload halted at row 2 (b.tif): Missing upload file " +
                  inFile(QStringLiteral("b.tif")).toUtf8() +
                  " (Halt on Error is on). 1 row after it was not tried; what is left stays in " +
                  index.toUtf8() + ".\r\nb.tif - upload completed\r\na.tif - upload completed\r\n");
    EXPECT_FALSE(QFile::exists(index + QStringLiteral("_rev_lck")));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/1.tif"))), QByteArray("C"));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/3.tif"))), QByteArray("A"));
}

TEST_F(UploadRunRows, SecondFileMissingFailsBeforeTouchingTheIndexFile)
{
    useUpload("ODBCRunAsSecondUpload=True");
    const QString index = twoRows();
    EXPECT_FALSE(run());
    EXPECT_EQ(host.statuses,
              QStringList{QStringLiteral("Import Failed: Second Input File ") +
                          inFile(QStringLiteral("batch_2.csv")) + QStringLiteral(" is Missing!")});
    EXPECT_EQ(bytesOf(index), QByteArray("a.tif,One,1\r\nb.tif,Two,2\r\n"));
    EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("batch.log"))));
}

TEST_F(UploadRunRows, ShortRowsArePaddedToTwelveColumnsAndLongRowsKeepTheirs)
{
    useUpload("InputFieldNumber2=8");
    document(QStringLiteral("a.tif"), "A");
    document(QStringLiteral("b.tif"), "B");
    indexFile("a.tif,One\r\nb.tif,2,3,4,5,6,7,Eight,9,10,11,12,13,14\r\n");
    QList<int> counts;
    host.onShow = [&](const QStringList&) { counts << UploadFieldCount(); };
    EXPECT_TRUE(run());
    EXPECT_EQ(counts, (QList<int>{12, 14}));
    EXPECT_EQ(host.shownRows.value(0).mid(0, 3),
              (QStringList{QStringLiteral("a.tif"), QStringLiteral("One"), QString()}));
    EXPECT_EQ(host.shownRows.value(1).value(13), QStringLiteral("14"));
    const QByteArray store = bytesOf(archived(QStringLiteral("store.xml")));
    EXPECT_TRUE(store.contains("<Client_Name>One</Client_Name>\r\n\t\t\t<Ref/>")) << store.toStdString();
    EXPECT_TRUE(store.contains("<Client_Name>2</Client_Name>\r\n\t\t\t<Ref>Eight</Ref>"))
        << store.toStdString();
}

// Each row starts without the record number an earlier row left; the second pass of a row
// sees what the first writer of that row left.
TEST_F(UploadRunRows, SavedRecordResultIsClearedForEachRowButNotForItsSecondPass)
{
    useUpload("ODBCRunAsSecondUpload=True");
    twoRows();
    tmp.write(QStringLiteral("in/batch_2.csv"), "a.tif,x\r\nb.tif,y\r\n");
    Profiling().SavedRecordNumber = QStringLiteral("left over");
    Profiling().SavedRecordUri = QStringLiteral("left over");
    QStringList seen;
    int shown = 0;
    host.onShow = [&](const QStringList& row) {
        seen << row.value(0) + u'=' + Profiling().SavedRecordNumber + u'/' + Profiling().SavedRecordUri;
        // What a records-system writer of the first pass would leave.
        Profiling().SavedRecordNumber = QStringLiteral("rec%1").arg(++shown);
        Profiling().SavedRecordUri = QStringLiteral("uri%1").arg(shown);
    };
    EXPECT_FALSE(run()); // the second pass's rows fail
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a.tif=/"), QStringLiteral("a.tif=rec1/uri1"),
                                 QStringLiteral("b.tif=/"), QStringLiteral("b.tif=rec3/uri3")}));
    // The second pass names the same document as the first: not a duplicate.
    EXPECT_EQ(notSentBySecondPass(), (QStringList{QStringLiteral("a.tif"), QStringLiteral("b.tif")}));
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_2_error.csv"))), QByteArray("a.tif,x\r\nb.tif,y\r\n"));
    EXPECT_EQ(log(), QByteArray("a.tif - upload completed\r\nb.tif - upload completed\r\n"));
    Profiling().SavedRecordNumber.clear();
    Profiling().SavedRecordUri.clear();
}

// A failed row leaves the second file with its pair, so that a later run over what is
// left still pairs the rows of the two files.
TEST_F(UploadRunRows, FailedRowTakesItsPairOffTheSecondFile)
{
    useUpload("ODBCRunAsSecondUpload=True");
    document(QStringLiteral("a.tif"), "A");
    document(QStringLiteral("c.tif"), "C");
    const QString index = indexFile("a.tif,One,1\r\nb.tif,Two,2\r\nc.tif,Three,3\r\n");
    const QString second = tmp.write(QStringLiteral("in/batch_2.csv"), "a.tif,x\r\nb.tif,y\r\nc.tif,z\r\n");
    MsgBoxRecorder answers(MsgBoxResult::No);
    host.visible = true;
    // Stopped at the row after the failed one (b.tif is missing).
    host.onShow = [&](const QStringList& row) {
        if (row.value(0) == QLatin1String("b.tif")) host.stop = true;
    };
    EXPECT_FALSE(run());
    // (Taking rows off a file leaves blank lines, which the readers skip.)
    EXPECT_EQ(bytesOf(index).trimmed(), QByteArray("c.tif,Three,3"));
    EXPECT_EQ(bytesOf(second).trimmed(), QByteArray("c.tif,z"));

    host.onShow = nullptr;
    host.stop = false;
    EXPECT_FALSE(run()); // the second pass's rows fail
    EXPECT_FALSE(QFile::exists(index));
    EXPECT_TRUE(!QFile::exists(second) || bytesOf(second).trimmed().isEmpty());
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_2_error.csv"))), QByteArray("a.tif,x\r\nc.tif,z\r\n"));
    EXPECT_EQ(notSentBySecondPass(), (QStringList{QStringLiteral("a.tif"), QStringLiteral("c.tif")}));
}

TEST_F(UploadRunRows, DelayZeroShowsThePauseAfterEveryRow)
{
    twoRows();
    host.delay = QStringLiteral("0");
    EXPECT_TRUE(run());
    EXPECT_EQ(host.statuses.count(QStringLiteral("Pausing for delay interval 0 seconds")), 2);
}

// Which document a successful row deletes: the destinations that delete, when the job
// deletes after saving or the dialog is visible, unless the type keeps its documents or
// runs a second pass; and only inside the upload roots.
TEST_F(UploadRunRows, DocumentDeletedAfterASuccessfulRow)
{
    const QString index = indexFile("x\r\n");
    const QString inside = inFile(QStringLiteral("sub/a.tif"));
    struct Case
    {
        QByteArray uploadKeys;
        QByteArray jobKeys;
        QString destination;
        QString column1;
        bool visible;
        QString copyTo;
        QString deleted;
    };
    const QString outside = tmp.file(QStringLiteral("elsewhere/a.tif"));
    const Case cases[] = {
        {"", "", QStringLiteral("TRIM Context"), QStringLiteral("sub/a.tif"), true, QString(), inside},
        {"", "DeleteAfterSave=True", QStringLiteral("Meridio44"), QStringLiteral("sub/a.tif"), false,
         QString(), inside},
        {"", "DeleteAfterSave=False", QStringLiteral("Domino"), QStringLiteral("sub/a.tif"), false, QString(),
         QString()},
        {"KeepUploadFile=True", "", QStringLiteral("Domino"), QStringLiteral("sub/a.tif"), true, QString(),
         QString()},
        {"ODBCRunAsSecondUpload=True", "", QStringLiteral("Domino"), QStringLiteral("sub/a.tif"), true,
         QString(), QString()},
        {"", "", QStringLiteral("ODBC"), QStringLiteral("sub/a.tif"), true, QString(), QString()},
        {"", "", QStringLiteral("ODBC"), inside, true, QStringLiteral("/copies"), inside},
        {"", "", QStringLiteral("Velmora Archiver"), QStringLiteral("sub/a.tif"), true, QString(), QString()},
        {"", "", QStringLiteral("DocuShare"), QStringLiteral("../elsewhere/a.tif"), true, QString(),
         QString()},
        {"", "", QStringLiteral("DocuShare"), outside, true, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.destination + u' ' + c.column1).toStdString());
        useUpload(c.uploadKeys, c.jobKeys);
        EXPECT_EQ(Upload_Code::DocumentToDelete(c.destination, c.column1, index, c.visible, c.copyTo),
                  c.deleted);
    }
}

// A row whose journal cannot be written (here a folder stands where the journal goes, as a
// full disk refuses it) is not sent: it stays in the index file, the run stops and its log
// says why; once the journal can be written the next run sends each row once.
TEST_F(UploadRunRows, ARowWhoseJournalCannotBeWrittenIsNotSent)
{
    useUpload(QByteArray(), "SuppressProfileMessages=False");
    const QString index = twoRows();
    const QString journal = inFile(QStringLiteral("batch.csv_journal"));
    ASSERT_TRUE(QDir().mkpath(journal));
    host.visible = true;

    EXPECT_FALSE(run());

    EXPECT_EQ(bytesOf(index), QByteArray("a.tif,One,1\r\nb.tif,Two,2\r\n"));
    EXPECT_TRUE(QFile::exists(inFile(QStringLiteral("a.tif"))));
    EXPECT_FALSE(QFile::exists(archived(QStringLiteral("Documents/1.tif"))));
    const QByteArray logged = log();
    EXPECT_TRUE(
        logged.startsWith("a.tif - Could not upload. The row was not sent: cannot write " + journal.toUtf8()))
        << logged.constData();
    const QString halted =
        QStringLiteral("Upload halted at row 1 (a.tif): The row was not sent: cannot write ") + journal +
        QStringLiteral(": Filename refers to a directory. 1 row after it was not tried; what "
                       "is left stays in ") +
        index + u'.';
    EXPECT_TRUE(logged.endsWith("\r\n" + halted.toUtf8() + "\r\n")) << logged.constData();
    EXPECT_EQ(logged.count('\n'), 2);
    EXPECT_FALSE(boxes.prompts().contains(QStringLiteral("Upload completed.")));
    EXPECT_EQ(host.statuses.last(), halted);

    ASSERT_TRUE(QDir(journal).removeRecursively());
    EXPECT_TRUE(run());
    EXPECT_FALSE(QFile::exists(index));
    EXPECT_TRUE(QFile::exists(archived(QStringLiteral("Documents/1.tif"))));
    EXPECT_TRUE(QFile::exists(archived(QStringLiteral("Documents/2.tif"))));
    EXPECT_FALSE(QFile::exists(archived(QStringLiteral("Documents/3.tif"))));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("store.xml"))).count("<record "), 2);
}

// The journal written when the row was sent, but not the one just before the database commit
// (the disk filled in between): the row is not committed, since a run taken up after a kill
// would not know to look for it and would send it again, and the log says why.
TEST_F(UploadRunRows, ARowWhoseCommitCannotBeRecordedIsNotCommitted)
{
    Db::Connection db;
    if (!useSqliteOdbc(tmp.file(QStringLiteral("commit.db")), "INSERT INTO docs (ref) VALUES ('<<IF2>>')",
                       QStringLiteral("CREATE TABLE docs (ref TEXT)"), db))
        GTEST_SKIP() << "no SQLite ODBC driver";
    twoRows();
    const QString journal = inFile(QStringLiteral("batch.csv_journal"));
    Upload_Code::SetRunStepHook([&](const QString& step) {
        if (step != QLatin1String("row sending")) return;
        QFile::remove(journal);
        QDir().mkpath(journal);
    });

    EXPECT_FALSE(run());
    Upload_Code::SetRunStepHook({});

    const Db::Recordset r = db.query(QStringLiteral("SELECT ref FROM docs"));
    ASSERT_FALSE(r.isNull()) << db.lastError().toStdString();
    EXPECT_EQ(r.rowCount(), 0);
    db.close();
    const QByteArray logged = log();
    EXPECT_TRUE(logged.startsWith("a.tif - Could not upload. The row was not committed: cannot write " +
                                  journal.toUtf8()))
        << logged.constData();
    EXPECT_TRUE(QFile::exists(inFile(QStringLiteral("a.tif"))));
    QDir(journal).removeRecursively();
}

// A value holding a NUL or another control character would arrive cut (a database driver ends
// the text at a NUL) or without it (the archive's XML cannot hold it): the row is refused into
// the error file with its reason, byte for byte as the index file held it (here with a
// Windows-1252 letter), and only the clean row goes, through ODBC to a real SQLite database
// and to the archive.
TEST_F(UploadRunRows, AValueWithAControlCharacterIsRefusedWithItsBytesKept)
{
    const QByteArray refused = QByteArray("a.tif,R") + '\0' + "01,1\r\nb.tif,Caf\xe9\x1f,2\r\n";
    const QByteArray rows = refused + "c.tif,R3,3\r\n";
    for (const QString& destination : {QStringLiteral("ODBC"), QStringLiteral("Velmora Archiver")}) {
        SCOPED_TRACE(destination.toStdString());
        const bool odbc = destination == QLatin1String("ODBC");
        QDir(inFolder()).removeRecursively();
        QDir().mkpath(inFolder());
        host = NoWindowRunHost();
        host.destination = destination;
        Db::Connection db;
        if (odbc &&
            !useSqliteOdbc(tmp.file(QStringLiteral("refs.db")), "INSERT INTO docs (ref) VALUES ('<<IF2>>')",
                           QStringLiteral("CREATE TABLE docs (ref TEXT)"), db)) {
            continue; // no SQLite ODBC driver
        }
        if (!odbc) useUpload(QByteArray());
        for (const char* name : {"a.tif", "b.tif", "c.tif"})
            document(QString::fromLatin1(name), name);
        const QString index = tmp.write(QStringLiteral("in/batch.csv"), rows);
        UploadState().UploadInputFile = index;

        EXPECT_FALSE(run());

        EXPECT_EQ(errors(), refused);
        EXPECT_EQ(log(), QByteArray("a.tif - Could not upload. Column 2 holds the control character U+0000, "
                                    "which cannot be uploaded as it is\r\n"
                                    "b.tif - Could not upload. Column 2 holds the control character U+001F, "
                                    "which cannot be uploaded as it is\r\n"
                                    "c.tif - upload completed\r\n"));
        EXPECT_FALSE(QFile::exists(index));
        EXPECT_TRUE(QFile::exists(inFile(QStringLiteral("a.tif"))));
        if (odbc) {
            const Db::Recordset r = db.query(QStringLiteral("SELECT ref FROM docs"));
            ASSERT_FALSE(r.isNull()) << db.lastError().toStdString();
            ASSERT_EQ(r.rowCount(), 1);
            EXPECT_EQ(r.row(0).at(0).toString(), QStringLiteral("R3"));
            db.close();
        } else {
            const QByteArray store = bytesOf(archived(QStringLiteral("store.xml")));
            EXPECT_EQ(store.count("<record "), 1) << store.toStdString();
            EXPECT_TRUE(store.contains("<Client_Name>R3</Client_Name>")) << store.toStdString();
        }
    }
}

// An ODBC row that cannot reach its database names the driver's reason in the upload log.
TEST_F(UploadRunRows, AFailedOdbcRowLogsTheDriversReason)
{
    twoRows();
    host.destination = QStringLiteral("ODBC");
    EXPECT_FALSE(run());
    const QByteArray opening =
        "a.tif - Could not upload. Unable to upload metadata -  failed to open the  database connection: ";
    const QList<QByteArray> lines = log().split('\n');
    ASSERT_EQ(lines.size(), 3) << log().constData();
    EXPECT_TRUE(lines[0].startsWith(opening)) << lines[0].constData();
    EXPECT_TRUE(lines[0].contains("/nonexistent/odbc-driver.so")) << lines[0].constData();
}
