// Crash safety of the ZDX output: a run of 20 documents into one combined index file is
// stopped (the program ends at once) at each step of a document's output; afterwards every
// document is either complete with its index record or still in the working folder, and a
// second run outputs the rest, so that every document ends placed once with one record.
// The run is a child process: this test program started again for the one child test.

#include "output/Profile_Code_ZDXDestination.h"
#include "output/ZdxOutputFixture.h"
#include "support/TiffTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kCrashRunDocuments = 20;

QString crashPlacedName(int i)
{
    return QStringLiteral("Doc_%1_K%1.tif").arg(i);
}

class ZdxCrashRun : public ZdxOutputTest
{
protected:
    // Outputs every document still in the working folder, in order.
    void outputAll(const QString& folder)
    {
        out = folder + "/out";
        work = folder + "/work";
        job->setDefOutputDirectory(out);
        zdx->setCombineZDXOutput(true);
        field(0).setUseFieldAsFilename(true);
        zdx->setOutputZDXAsXML(qEnvironmentVariable("VELMORA_ZDX_CRASH_LAYOUT") == QLatin1String("xml"));
        if (qEnvironmentVariable("VELMORA_ZDX_CRASH_LAYOUT") == QLatin1String("custom")) {
            // Records that begin as the default record does, between a header and a trailer.
            zdx->setOutputZDXAsCustomFormat(true);
            zdx->setUseZDXOutputIndexHeaderRecordFormat(true);
            zdx->setZDXOutputIndexHeaderRecordFormat(QStringLiteral("HDR"));
            zdx->setUseZDXOutputIndexDataRecordFormat(true);
            zdx->setZDXOutputIndexDataRecordFormat(QStringLiteral("<<s1>>,<<f1>>,<<COUNT>>"));
            zdx->setUseZDXOutputIndexTrailerRecordFormat(true);
            zdx->setZDXOutputIndexTrailerRecordFormat(QStringLiteral("Total Records = <<COUNT>>"));
        }
        if (qEnvironmentVariable("VELMORA_ZDX_CRASH_LAYOUT") == QLatin1String("custom2")) {
            // One index per document with a second file whose records do not name the document.
            zdx->setCombineZDXOutput(false);
            zdx->setOutputZDXAsCustomFormat(true);
            zdx->setUseZDXOutputIndexDataRecordFormat(true, 0);
            zdx->setZDXOutputIndexDataRecordFormat(QStringLiteral("<<s1>>,<<f1>>"), 0);
            zdx->setUseZDXOutputIndexDataRecordFormat(true, 1);
            zdx->setZDXOutputIndexDataRecordFormat(QStringLiteral("<<f2>>"), 1);
            zdx->setUseQuotedFields(false, 0);
            zdx->setUseQuotedFields(false, 1);
        }
        const bool route = qEnvironmentVariable("VELMORA_ZDX_CRASH_LAYOUT") == QLatin1String("route");
        host.routeTo = QStringLiteral("Exceptions");
        host.inputFolders.insert(QStringLiteral("Exceptions"), folder + "/route");
        ZdxTestPrompts prompts;
        Profile_Code::NamingContext naming{*job, prompts, QString(), nullptr};
        for (int i = 1; i <= kCrashRunDocuments; ++i) {
            const QString name = QStringLiteral("Doc_%1.tif").arg(i);
            if (!QFileInfo::exists(work + u'/' + name)) continue;
            fill({QStringLiteral("K%1").arg(i), QStringLiteral("%1").arg(i * 10), QStringLiteral("x")});
            Output().IndexOutcome = route ? IndexOutcomeCode::Route : IndexOutcomeCode::Submit;
            Profile_Code::ZDXDestinationInput in;
            in.workingFolder = work;
            in.fileName = name;
            in.documentTime = time;
            in.combinedName = QStringLiteral("Batch");
            in.outputFolder = out;
            Profile_Code::ZDXDestinationResult result;
            ASSERT_EQ(Profile_Code::Other_Dest_ZDX(*zdx, *job, naming, host, in, result), 1)
                << name.toStdString();
        }
    }
    // Runs the child; crashAt 0 runs to the end.
    int runChild(const QString& folder, int crashAt, const QString& layout)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_ZDX_CRASH_DIR"), folder);
        env.insert(QStringLiteral("VELMORA_ZDX_CRASH_AT"), QString::number(crashAt));
        env.insert(QStringLiteral("VELMORA_ZDX_CRASH_LAYOUT"), layout);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ZdxCrashRun.ChildRun")});
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << "the child run did not end";
            return -1;
        }
        childOutput = QString::fromUtf8(child.readAll());
        return child.exitCode();
    }
    // The records of the combined index file that name the document.
    static int recordsOf(const QByteArray& index, int i)
    {
        int n = 0;
        for (const QByteArray& line : index.split('\n'))
            if (line.startsWith("\"" + crashPlacedName(i).toUtf8() + "\",") ||
                line.trimmed() == "<file name=\"" + crashPlacedName(i).toUtf8() + "\">")
                ++n;
        return n;
    }
    QString childOutput;
};

// The child: outputs the documents of the folder it is given, ending the program at the
// step it is given.
TEST_F(ZdxCrashRun, ChildRun)
{
    const QString folder = qEnvironmentVariable("VELMORA_ZDX_CRASH_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "started by ZdxCrashRun.EveryDocumentEndsOnceWithItsRecord";
    const int crashAt = qEnvironmentVariableIntValue("VELMORA_ZDX_CRASH_AT");
    int steps = 0;
    ZDXTesting::setStepHook([&](const char*) {
        if (++steps == crashAt) std::_Exit(77);
    });
    outputAll(folder);
    ZDXTesting::setStepHook({});
}

TEST_F(ZdxCrashRun, EveryDocumentEndsOnceWithItsRecord)
{
    // In each layout, each document's output has six steps: the note, the placed copy, the index named, the
    // record, the written document removed, the note removed. Every step of the first, a
    // middle and the last document.
    QList<int> crashPoints;
    for (int doc : {1, 10, 20})
        for (int s = 1; s <= 6; ++s)
            crashPoints << (doc - 1) * 6 + s;
    for (const QString& layout : {QStringLiteral("default"), QStringLiteral("custom"), QStringLiteral("xml")})
        for (int crashAt : crashPoints) {
            SCOPED_TRACE(layout.toStdString() + " layout, stopped at step " + std::to_string(crashAt));
            QTemporaryDir folder;
            const QString w = folder.filePath(QStringLiteral("work"));
            const QString o = folder.filePath(QStringLiteral("out"));
            QDir().mkpath(w);
            QDir().mkpath(o);
            for (int i = 1; i <= kCrashRunDocuments; ++i)
                ASSERT_TRUE(TiffTestFiles::writeBilevel(w + QStringLiteral("/Doc_%1.tif").arg(i), {i}));

            ASSERT_EQ(runChild(folder.path(), crashAt, layout), 77) << childOutput.toStdString();
            const QString indexName =
                layout == QLatin1String("xml") ? QStringLiteral("Batch.xml") : QStringLiteral("Batch.txt");
            QByteArray index = read(o + u'/' + indexName);
            for (int i = 1; i <= kCrashRunDocuments; ++i) {
                SCOPED_TRACE(i);
                const bool waiting = QFileInfo::exists(w + QStringLiteral("/Doc_%1.tif").arg(i));
                if (waiting) {
                    // Stopped after its record: the next run sees the record and goes no further.
                    EXPECT_LE(recordsOf(index, i), 1);
                } else {
                    EXPECT_EQ(recordsOf(index, i), 1);
                    EXPECT_TRUE(QFileInfo::exists(o + u'/' + crashPlacedName(i)));
                }
            }

            ASSERT_EQ(runChild(folder.path(), 0, layout), 0) << childOutput.toStdString();
            index = read(o + u'/' + indexName);
            QStringList expected{indexName};
            for (int i = 1; i <= kCrashRunDocuments; ++i) {
                EXPECT_EQ(recordsOf(index, i), 1) << i;
                expected << crashPlacedName(i);
            }
            expected.sort();
            QStringList placed = QDir(o).entryList(QDir::Files | QDir::Hidden);
            placed.sort();
            EXPECT_EQ(placed, expected);
            // No document is left; at most the note of the last one, whose output had finished
            // (the next document's output clears it, and so does emptying the working folder).
            EXPECT_EQ(QDir(w).entryList(QDir::Files), QStringList());
            EXPECT_TRUE(QDir(w)
                            .entryList(QDir::Files | QDir::Hidden)
                            .filter(QStringLiteral(".tif.zdx-pending"))
                            .size() == QDir(w).entryList(QDir::Files | QDir::Hidden).size());
            const bool custom = layout == QLatin1String("custom");
            if (layout == QLatin1String("xml"))
                EXPECT_EQ(index.count("<file name="), kCrashRunDocuments);
            else
                EXPECT_EQ(index.count("\r\n"), kCrashRunDocuments + (custom ? 2 : 0));
            if (custom) {
                EXPECT_TRUE(index.startsWith("\"HDR\"\r\n"));
                EXPECT_TRUE(index.endsWith("\"Total Records = 20\"\r\n"));
                // Each record has the number of its place: none was counted twice.
                for (int i = 1; i <= kCrashRunDocuments; ++i)
                    EXPECT_TRUE(index.contains(",\"" + QByteArray::number(i) + "\"\r\n")) << i;
            }
        }
}

// One index file per document with a second file: a stop between the second file and the
// first leaves the second file of a document that is output again. It is that document's
// own: the retry writes it anew under the document's own name, and no index file of it is
// left beside another name.
TEST_F(ZdxCrashRun, AStopBetweenTheTwoIndexFilesLeavesNoSecondFileBehind)
{
    constexpr int kStepsPerDocument =
        7; // note, placed, index named, second written, record, written removed, done
    for (int doc : {1, 10}) {
        SCOPED_TRACE(doc);
        QTemporaryDir folder;
        const QString w = folder.filePath(QStringLiteral("work"));
        const QString o = folder.filePath(QStringLiteral("out"));
        QDir().mkpath(w);
        QDir().mkpath(o);
        for (int i = 1; i <= kCrashRunDocuments; ++i)
            ASSERT_TRUE(TiffTestFiles::writeBilevel(w + QStringLiteral("/Doc_%1.tif").arg(i), {i}));
        ASSERT_EQ(runChild(folder.path(), (doc - 1) * kStepsPerDocument + 4, QStringLiteral("custom2")), 77)
            << childOutput.toStdString();
        const QString base = o + u'/' + QFileInfo(crashPlacedName(doc)).completeBaseName();
        ASSERT_TRUE(QFileInfo::exists(base + QStringLiteral("_2.txt")));
        ASSERT_FALSE(QFileInfo::exists(base + QStringLiteral(".txt")));

        ASSERT_EQ(runChild(folder.path(), 0, QStringLiteral("custom2")), 0) << childOutput.toStdString();
        QStringList expected;
        for (int i = 1; i <= kCrashRunDocuments; ++i) {
            const QString name = QFileInfo(crashPlacedName(i)).completeBaseName();
            expected << name + QStringLiteral(".tif") << name + QStringLiteral(".txt")
                     << name + QStringLiteral("_2.txt");
            EXPECT_EQ(read(o + u'/' + name + QStringLiteral(".txt")),
                      (crashPlacedName(i) + QStringLiteral(",K%1\r\n").arg(i)).toUtf8());
            EXPECT_EQ(read(o + u'/' + name + QStringLiteral("_2.txt")), QByteArray::number(i * 10) + "\r\n");
        }
        expected.sort();
        QStringList written = QDir(o).entryList(QDir::Files | QDir::Hidden);
        written.sort();
        EXPECT_EQ(written, expected);
        EXPECT_EQ(QDir(w).entryList(QDir::Files), QStringList());
    }
}

// A document of the same name as one the combined index holds already (its copy was
// taken from the output folder since): a retry after a stop between the note and the record
// writes the record, rather than taking the earlier document's record for its own.
TEST_F(ZdxCrashRun, ARetryFindsItsOwnRecordNotThatOfAnEarlierDocumentOfItsName)
{
    QTemporaryDir folder;
    const QString w = folder.filePath(QStringLiteral("work"));
    const QString o = folder.filePath(QStringLiteral("out"));
    QDir().mkpath(w);
    QDir().mkpath(o);
    const QString document = w + QStringLiteral("/Doc_1.tif");
    ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {1}));
    ASSERT_EQ(runChild(folder.path(), 0, QStringLiteral("default")), 0) << childOutput.toStdString();
    ASSERT_EQ(recordsOf(read(o + QStringLiteral("/Batch.txt")), 1), 1);

    // The copy is taken away; a new document of that name comes and its output stops just
    // before its record (steps: the note, the placed copy, the index named).
    ASSERT_TRUE(QFile::remove(o + u'/' + crashPlacedName(1)));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {2}));
    ASSERT_EQ(runChild(folder.path(), 3, QStringLiteral("default")), 77) << childOutput.toStdString();
    EXPECT_EQ(recordsOf(read(o + QStringLiteral("/Batch.txt")), 1), 1);
    ASSERT_TRUE(QFileInfo::exists(document));

    ASSERT_EQ(runChild(folder.path(), 0, QStringLiteral("default")), 0) << childOutput.toStdString();
    EXPECT_EQ(recordsOf(read(o + QStringLiteral("/Batch.txt")), 1), 2)
        << "the retried document has its record";
    EXPECT_FALSE(QFileInfo::exists(document));
    EXPECT_TRUE(QFileInfo::exists(o + u'/' + crashPlacedName(1)));
}

} // namespace

namespace {

// The same for documents routed to another job's input folder: each arrives there once.
TEST_F(ZdxCrashRun, EveryRoutedDocumentArrivesOnce)
{
    // Routing a document has four steps: the note, the copy, the written document removed,
    // the note removed.
    for (int doc : {1, 20})
        for (int s = 1; s <= 4; ++s) {
            const int crashAt = (doc - 1) * 4 + s;
            SCOPED_TRACE("stopped at step " + std::to_string(crashAt));
            QTemporaryDir folder;
            const QString w = folder.filePath(QStringLiteral("work"));
            const QString r = folder.filePath(QStringLiteral("route"));
            QDir().mkpath(w);
            QMap<QByteArray, int> docOf; // first-page fingerprint to document
            for (int i = 1; i <= kCrashRunDocuments; ++i) {
                const QString path = w + QStringLiteral("/Doc_%1.tif").arg(i);
                ASSERT_TRUE(TiffTestFiles::writeBilevel(path, {i}));
                docOf.insert(TiffTestFiles::fingerprints(path).value(0), i);
            }
            auto arrived = [&] {
                QMap<int, int> times;
                for (const QString& name : QDir(r).entryList(QDir::Files))
                    ++times[docOf.value(TiffTestFiles::fingerprints(r + u'/' + name).value(0), -1)];
                return times;
            };

            ASSERT_EQ(runChild(folder.path(), crashAt, QStringLiteral("route")), 77)
                << childOutput.toStdString();
            QMap<int, int> times = arrived();
            EXPECT_EQ(times.value(-1), 0) << "no stray file";
            for (int i = 1; i <= kCrashRunDocuments; ++i) {
                const bool waiting = QFileInfo::exists(w + QStringLiteral("/Doc_%1.tif").arg(i));
                if (waiting)
                    EXPECT_LE(times.value(i), 1) << i;
                else
                    EXPECT_EQ(times.value(i), 1) << i;
            }

            ASSERT_EQ(runChild(folder.path(), 0, QStringLiteral("route")), 0) << childOutput.toStdString();
            times = arrived();
            EXPECT_EQ(times.size(), kCrashRunDocuments);
            for (int i = 1; i <= kCrashRunDocuments; ++i)
                EXPECT_EQ(times.value(i), 1) << i;
            EXPECT_EQ(QDir(w).entryList(QDir::Files), QStringList());
        }
}

} // namespace
