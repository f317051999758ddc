/*
 * Holds the reading and writing of a settings file to exact bytes and values. Tests change the
 * file through ProfileFile or put raw bytes in place with TempFolder, then compare both the disk
 * and what reads give, so the cache and the file are judged apart. Dropping the cache makes the
 * next read start from the disk. A write reaches the file at once or, while a Batch on the same
 * path is open, when the outermost one is committed or ends. FileWrites counts writes where the
 * contents alone would not tell.
 */
#include "platform/ini/ProfileFile.h"
#include "support/FileWrites.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {
class ProfileFileTest : public ::testing::Test
{
protected:
    // The cache belongs to the process and not to the fixture, so without this it could carry over
    // what an earlier test read.
    void SetUp() override { ProfileFile::DropCache(); }
    QString cfg() const { return tmp.file(QStringLiteral("Velmora.cfg")); }
    // Reads the disk without going through ProfileFile, so a change still held in an open batch
    // does not show here.
    QByteArray bytes() const { return TempFolder::read(cfg()); }
    TempFolder tmp;
};
} // namespace

// Reading a file that does not exist is no error: the caller's default comes back and the list of
// sections is empty. The first write makes the file and the section together.
TEST_F(ProfileFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt)
{
    EXPECT_EQ(ProfileFile::ReadString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_TRUE(ProfileFile::SectionNames(cfg()).isEmpty());
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nk=v\r\n"));
}

// Names match whatever their case, and a section header keeps its first spelling. A key written
// again stays on its line but takes the new spelling: A=1 becomes a=2, still ahead of C. Quotes
// and = in a value are written as given, and a blank line parts two sections.
TEST_F(ProfileFileTest, LayoutIsStable)
{
    ASSERT_TRUE(ProfileFile::WriteString(cfg(), QStringLiteral("Settings"), QStringLiteral("A"),
                                         QStringLiteral("1")));
    ASSERT_TRUE(ProfileFile::WriteString(cfg(), QStringLiteral("JOB DEFAULTS"), QStringLiteral("B"),
                                         QStringLiteral("\"x\"")));
    ASSERT_TRUE(ProfileFile::WriteString(cfg(), QStringLiteral("settings"), QStringLiteral("C"),
                                         QStringLiteral("a=b")));
    ASSERT_TRUE(ProfileFile::WriteString(cfg(), QStringLiteral("SETTINGS"), QStringLiteral("a"),
                                         QStringLiteral("2")));
    EXPECT_EQ(bytes(), QByteArray("[Settings]\r\na=2\r\nC=a=b\r\n\r\n[JOB DEFAULTS]\r\nB=\"x\"\r\n"));
}

TEST_F(ProfileFileTest, ReadsFollowProfileRules)
{
    tmp.write(QStringLiteral("Velmora.cfg"), "; comment before sections\r\n"
                                             "[One]\r\n"
                                             "plain = spaced value \r\n"
                                             "quoted=\"in quotes\"\r\n"
                                             "single='x'\r\n"
                                             "eq=a=b\r\n"
                                             "no equals sign here\r\n"
                                             "\r\n"
                                             "[one]\n"
                                             "second=hidden by the first [One]\n"
                                             "[Two]\n"
                                             "k=2\n");
    // A line splits at its first =, so eq=a=b reads as a=b. Blanks around key and value go, then a
    // pair of matching quotes, double or single. Only the first section of a name is searched, so
    // second gives the default even when the section is asked for as one.
    const struct
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"ONE", "PLAIN", "spaced value"}, {"One", "quoted", "in quotes"},
        {"One", "single", "x"},           {"One", "eq", "a=b"},
        {"one", "second", "<none>"},      {"two", "K", "2"},
        {"Three", "k", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileFile::ReadString(cfg(), QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                          QStringLiteral("<none>")),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;
    // The list of names keeps repeats, unlike a lookup: asking for the second name, one, still
    // leads to the keys of [One].
    EXPECT_EQ(ProfileFile::SectionNames(cfg()),
              (QStringList{QStringLiteral("One"), QStringLiteral("one"), QStringLiteral("Two")}));
    // Lines come back with inner blanks and quotes kept and only the blank at the end gone. The
    // empty line and the one without = are left out.
    EXPECT_EQ(ProfileFile::ReadSection(cfg(), QStringLiteral("one")),
              (QStringList{QStringLiteral("plain = spaced value"), QStringLiteral("quoted=\"in quotes\""),
                           QStringLiteral("single='x'"), QStringLiteral("eq=a=b")}));
}

// The byte E9 before a line end is not valid UTF-8, so it is read as the single-byte Windows
// letter. Writing an unrelated key converts the whole file: the letter goes out as C3 A9 on a line
// the write did not name, so the file does not end up with two encodings.
TEST_F(ProfileFileTest, WindowsMadeFileIsReadAndRewrittenAsUtf8)
{
    tmp.write(QStringLiteral("Velmora.cfg"), "[Settings]\r\nName=Caf\xE9\r\n");
    EXPECT_EQ(ProfileFile::ReadString(cfg(), QStringLiteral("Settings"), QStringLiteral("Name"), QString()),
              QStringLiteral("Café"));
    ASSERT_TRUE(ProfileFile::WriteString(cfg(), QStringLiteral("Settings"), QStringLiteral("Other"),
                                         QStringLiteral("1")));
    EXPECT_EQ(bytes(), QByteArray("[Settings]\r\nName=Caf\xC3\xA9\r\nOther=1\r\n"));
}

TEST_F(ProfileFileTest, SectionWritesAndDeletes)
{
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1")));
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("1")));
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("1")));
    // The name b finds [B], whose whole body is replaced: k=1 goes, x=1 and y=2 take its place,
    // and the header and the section's position stay.
    ASSERT_TRUE(ProfileFile::WriteSection(cfg(), QStringLiteral("b"),
                                          {QStringLiteral("x=1"), QStringLiteral("y=2")}));
    // Deleting the last key leaves an empty [C] behind, which HasSection still reports.
    // DeleteSection is what takes the header away too.
    ASSERT_TRUE(ProfileFile::DeleteKey(cfg(), QStringLiteral("c"), QStringLiteral("K")));
    ASSERT_TRUE(ProfileFile::DeleteSection(cfg(), QStringLiteral("a")));
    EXPECT_EQ(bytes(), QByteArray("[B]\r\nx=1\r\ny=2\r\n\r\n[C]\r\n"));
    EXPECT_TRUE(ProfileFile::HasSection(cfg(), QStringLiteral("c")));
    EXPECT_FALSE(ProfileFile::HasSection(cfg(), QStringLiteral("a")));
}

// These texts would read back as something else: the part of the value after the line break would
// open a section, the key a=b would split into key a and a value, and the line [Evil] would become
// a header.
TEST_F(ProfileFileTest, RefusesTextsThatWouldBreakTheFile)
{
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1")));
    const QByteArray before = bytes();
    const struct
    {
        const char* name;
        std::function<bool(QString*)> write;
        QString reason;
    } cases[] = {
        {"value with a line break",
         [&](QString* e) {
             return ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"),
                                             QStringLiteral("1\r\n[Evil]"), e);
         },
         QStringLiteral("A setting cannot hold a line break: k")},
        {"key with =",
         [&](QString* e) {
             return ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("a=b"),
                                             QStringLiteral("1"), e);
         },
         QStringLiteral("Invalid key name: a=b")},
        {"section with ]",
         [&](QString* e) {
             return ProfileFile::WriteString(cfg(), QStringLiteral("S]x"), QStringLiteral("k"),
                                             QStringLiteral("1"), e);
         },
         QStringLiteral("Invalid section name: S]x")},
        {"section line starting a section",
         [&](QString* e) {
             return ProfileFile::WriteSection(cfg(), QStringLiteral("S"), {QStringLiteral("[Evil]")}, e);
         },
         QStringLiteral("A setting cannot hold a line break or start a section: [Evil]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(c.write(&error));
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(c.write(nullptr)) << "the reason is optional";
    }
    // Eight refused writes, two for each case, must leave no trace on the disk.
    EXPECT_EQ(bytes(), before);
}

TEST_F(ProfileFileTest, AFileThatCannotBeWrittenSaysWhy)
{
    // The folder gone is not created here, so the texts are fine and the write has to fail at the
    // disk.
    const QString gone = tmp.file(QStringLiteral("gone/Velmora.cfg"));
    QString error;
    EXPECT_FALSE(ProfileFile::WriteString(gone, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1"),
                                          &error));
    EXPECT_TRUE(error.contains(gone)) << error.toStdString();

    error.clear();
    {
        // Inside a batch a change is only recorded, so DeleteSection succeeds even for a file that
        // cannot be written. The failure comes out of commit, so a caller that needs the outcome
        // has to call it: a batch that just goes out of scope has no way to return one.
        ProfileFile::Batch batch(gone);
        ASSERT_TRUE(ProfileFile::DeleteSection(gone, QStringLiteral("S"), &error))
            << "kept until the batch ends";
        EXPECT_FALSE(batch.commit(&error));
    }
    EXPECT_TRUE(error.contains(gone)) << error.toStdString();
}

TEST_F(ProfileFileTest, BatchWritesOnceWhenTheOutermostBatchEnds)
{
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("0")));
    {
        // Nothing calls commit on outer: leaving its block is what writes the file, with the
        // changes made in both batches.
        ProfileFile::Batch outer(cfg());
        {
            ProfileFile::Batch inner(cfg());
            ASSERT_TRUE(ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"),
                                                 QStringLiteral("1")));
            // Committing an inner batch succeeds without touching the disk: the file still says
            // k=0 at the check below, while a read already gives 1.
            EXPECT_TRUE(inner.commit());
        }
        ASSERT_TRUE(
            ProfileFile::WriteString(cfg(), QStringLiteral("T"), QStringLiteral("k"), QStringLiteral("2")));
        EXPECT_EQ(ProfileFile::ReadString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QString()),
                  QStringLiteral("1"))
            << "reads see the batch's changes";
        EXPECT_EQ(bytes(), QByteArray("[S]\r\nk=0\r\n")) << "nothing on disk before the outer batch ends";
    }
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nk=1\r\n\r\n[T]\r\nk=2\r\n"));
}

// A write whose file would say what the file on disk says leaves the file as it is; one
// that changes what a key reads (a value, a key of the same name repeated in another order,
// a section moved) writes it.
TEST_F(ProfileFileTest, WritesThatChangeNothingLeaveTheFileAsItIs)
{
    const QByteArray onDisk = "[S]\r\na=1\r\nb=2\r\nk=x\r\nk=y\r\n\r\n[T]\r\nc=3\r\n";
    const struct
    {
        const char* name;
        std::function<bool(const QString&)> write;
        bool writes;
    } cases[] = {
        {"a value written again", [](const QString& f) { return ProfileFile::WriteString(f, "S", "a", "1"); },
         false},
        {"a section written again in another key order",
         [](const QString& f) {
             // Only a=1 moves. The line k=x still comes before k=y, so the repeated key reads as
             // before and no write is needed.
             return ProfileFile::WriteSection(f, "S", {"b=2", "k=x", "a=1", "k=y"});
         },
         false},
        {"a missing key deleted", [](const QString& f) { return ProfileFile::DeleteKey(f, "T", "zz"); },
         false},
        {"a missing section deleted", [](const QString& f) { return ProfileFile::DeleteSection(f, "U"); },
         false},
        {"a changed value", [](const QString& f) { return ProfileFile::WriteString(f, "S", "a", "9"); },
         true},
        {"a repeated key's lines swapped",
         [](const QString& f) {
             return ProfileFile::WriteSection(f, "S", {"a=1", "b=2", "k=y", "k=x"});
         },
         true},
        {"a section moved",
         [](const QString& f) {
             // The batch turns the delete and the new section into one write. The section comes
             // back behind [T] with the same lines, so only the order of sections differs. Commit
             // stands left of && so that it runs even when one of the changes failed.
             ProfileFile::Batch batch(f);
             const bool moved = ProfileFile::DeleteSection(f, "S") &&
                                ProfileFile::WriteSection(f, "S", {"a=1", "b=2", "k=x", "k=y"});
             return batch.commit() && moved;
         },
         true},
    };
    for (const auto& c : cases) {
        ProfileFile::DropCache();
        QFile::remove(cfg());
        tmp.write(QStringLiteral("Velmora.cfg"), onDisk);
        // Set up after the starting contents are in place, so that only the write under test is
        // counted.
        FileWrites writes(cfg());
        ASSERT_TRUE(writes.watching());
        ASSERT_TRUE(c.write(cfg())) << c.name;
        // The count tells a skipped write from one that put the same bytes back, which the
        // contents could not show.
        EXPECT_EQ(writes.count(), c.writes ? 1 : 0) << c.name;
        if (!c.writes) {
            EXPECT_EQ(bytes(), onDisk) << c.name;
        }
    }
}

// A first start's settings: the shipped file seeds a file that does not exist, inside a
// batch with the changes made on top of it, in one write; an existing file is left as it is.
TEST_F(ProfileFileTest, ASeedAndTheChangesOnItAreWrittenOnce)
{
    const QString shipped = tmp.write(QStringLiteral("Default.cfg"), "; shipped\r\n[S]\r\na=1\r\n");
    FileWrites writes(cfg());
    ASSERT_TRUE(writes.watching());
    {
        ProfileFile::Batch batch(cfg());
        ASSERT_TRUE(ProfileFile::Seed(cfg(), shipped));
        EXPECT_EQ(ProfileFile::ReadString(cfg(), QStringLiteral("S"), QStringLiteral("a"), QString()),
                  QStringLiteral("1"));
        ASSERT_TRUE(
            ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2")));
        EXPECT_FALSE(QFileInfo::exists(cfg())) << "nothing on disk before the batch ends";
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(writes.count(), 1);
    // The shipped comment comes along with the keys, and the written layout sets it apart from the
    // first section with a blank line.
    EXPECT_EQ(bytes(), QByteArray("; shipped\r\n\r\n[S]\r\na=1\r\nb=2\r\n"));

    // Seeding again leaves the file as it is.
    ASSERT_TRUE(ProfileFile::Seed(cfg(), shipped));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(bytes(), QByteArray("; shipped\r\n\r\n[S]\r\na=1\r\nb=2\r\n"));

    // A file another program made while the batch was open is kept: the seed gives way.
    QFile::remove(cfg());
    ProfileFile::DropCache();
    {
        ProfileFile::Batch batch(cfg());
        // No file exists yet, so the seed is taken up. The file that appears next makes commit
        // start from [Theirs] instead: a=1 and the shipped comment are dropped, while b=3, an
        // ordinary write, still goes on top in a new [S].
        ASSERT_TRUE(ProfileFile::Seed(cfg(), shipped));
        tmp.write(QStringLiteral("Velmora.cfg"), "[Theirs]\r\nk=9\r\n");
        ASSERT_TRUE(
            ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("3")));
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(bytes(), QByteArray("[Theirs]\r\nk=9\r\n\r\n[S]\r\nb=3\r\n"));
}

TEST_F(ProfileFileTest, ChangesOnDiskAreSeenAndKept)
{
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("Mine"), QStringLiteral("k"), QStringLiteral("1")));
    // Another program rewrites the file behind our cache.
    tmp.write(QStringLiteral("Velmora.cfg"), "[Mine]\r\nk=1\r\n\r\n[Theirs]\r\nk=9\r\n");
    // The write above left a cache that knows only [Mine], so the value 9 can come only from
    // looking at the file again.
    EXPECT_EQ(ProfileFile::ReadString(cfg(), QStringLiteral("Theirs"), QStringLiteral("k"), QString()),
              QStringLiteral("9"));
    ProfileFile::Batch batch(cfg());
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("Mine"), QStringLiteral("k"), QStringLiteral("2")));
    tmp.write(QStringLiteral("Velmora.cfg"), "[Mine]\r\nk=1\r\n\r\n[Theirs]\r\nk=10\r\n");
    // Commit applies the recorded change to what the disk holds now, not to what it held when the
    // batch opened: k=2 goes into [Mine] and the other program's k=10 stays. Writing out the
    // contents first seen would put the 9 back.
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(bytes(), QByteArray("[Mine]\r\nk=2\r\n\r\n[Theirs]\r\nk=10\r\n"));
}

// Parent and child each add 40 keys to one file. A write puts back what it read plus one key, so
// one built on an outdated reading would drop the other process's keys and leave a count below 40.
TEST_F(ProfileFileTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kKeys = 40;
    const QString path = cfg();
    const pid_t child = fork();
    if (child == 0) {
        // fork copies the parent's memory, cache included, so the child drops its copy and starts
        // from the disk.
        ProfileFile::DropCache();
        bool ok = true;
        // The write stands left of && so that it still runs after an earlier one has failed, while
        // ok stays false from then on.
        for (int i = 0; i < kKeys; ++i)
            ok = ProfileFile::WriteString(path, QStringLiteral("Child"), QStringLiteral("k%1").arg(i),
                                          QString::number(i)) &&
                 ok;
        // Ends the child without running destructors or the rest of gtest, which are the parent's
        // to run. The exit code carries the child's result to waitpid.
        _exit(ok ? 0 : 1);
    }
    bool ok = true;
    for (int i = 0; i < kKeys; ++i)
        ok = ProfileFile::WriteString(path, QStringLiteral("Parent"), QStringLiteral("k%1").arg(i),
                                      QString::number(i)) &&
             ok;
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ProfileFile::DropCache();
    EXPECT_EQ(ProfileFile::ReadSection(path, QStringLiteral("Child")).size(), kKeys);
    EXPECT_EQ(ProfileFile::ReadSection(path, QStringLiteral("Parent")).size(), kKeys);
}

// While the flag set by chattr is on, no entry in the folder can be added, removed or renamed.
// QProcess::execute gives a result other than 0 both when the tool refuses and when it cannot be
// started, and either skips the test.
TEST_F(ProfileFileTest, FailedWriteLeavesTheOldFileWhole)
{
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("old")));
    const QByteArray before = bytes();
    // An immutable folder refuses the new file even to root.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), tmp.path()}) != 0)
        GTEST_SKIP() << "chattr is not available here";
    // The result is only noted here and judged once the flag is off again, because leaving the
    // test early would leave a folder that cannot be deleted.
    const bool written =
        ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), tmp.path()});
    EXPECT_FALSE(written);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(ProfileFile::ReadString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QString()),
              QStringLiteral("old"))
        << "a failed write is not kept in memory either";
}

// A damaged file is read for what it holds: lines that are not text, lines past the
// longest line and a last line that the file's end cuts off are left out and named, and
// the file as it was is kept beside it before it is first written over.
TEST_F(ProfileFileTest, ADamagedFileIsReadForWhatItHoldsAndKeptBeforeItIsWritten)
{
    const QByteArray head = "[S]\r\nk=v\r\n";
    const QByteArray tail = "after=1\r\n[T]\r\n";
    const struct
    {
        const char* name;
        // Holds zero bytes too, which a plain C string would end at. The long line is Long= and
        // 65536 letters, 65541 characters in all.
        QByteArray bytes;
        const char* damage; // "" for a sound file
    } cases[] = {
        {"Sound", head + tail, ""},
        {"DiskBlockOfZeros", head + QByteArray(300, '\0') + "\r\n" + tail,
         "not text (control characters): line 3"},
        {"RandomBytes", head + "\x01\x9c\xff=]\x02[\r\n\x7f\x03junk\n" + tail,
         "not text (control characters): lines 3, 4"},
        {"LongLine", head + "Long=" + QByteArray(ProfileFile::kMaxLineLength, 'x') + "\r\n" + tail,
         "longer than 65536 characters: line 3"},
        {"CutShort", head + tail + "Output=/home/op/Ou", "cut short: the file ends inside line 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(cfg());
        // A copy left by the case before would push this one's to another name.
        QFile::remove(cfg() + QStringLiteral(".damaged"));
        tmp.write(QStringLiteral("Velmora.cfg"), c.bytes);
        ProfileFile::DropCache();
        const QStringList damage = ProfileFile::Damage(cfg());
        EXPECT_EQ(damage, *c.damage ? QStringList{QString::fromLatin1(c.damage)} : QStringList());
        EXPECT_EQ(ProfileFile::ReadString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QString()),
                  QStringLiteral("v"));
        EXPECT_EQ(ProfileFile::ReadString(cfg(), QStringLiteral("S"), QStringLiteral("after"), QString()),
                  QStringLiteral("1"));
        // In CutShort the broken Output line belongs to [T], so an empty list shows that it was
        // dropped whole and not kept as a shorter path.
        EXPECT_EQ(ProfileFile::ReadSection(cfg(), QStringLiteral("T")), QStringList()) << "nothing half read";
        EXPECT_EQ(ProfileFile::SectionNames(cfg()), (QStringList{QStringLiteral("S"), QStringLiteral("T")}));

        ASSERT_TRUE(
            ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("new"), QStringLiteral("1")));
        EXPECT_EQ(bytes(), head + "after=1\r\nnew=1\r\n\r\n[T]\r\n") << "what was read, and the new key";
        EXPECT_EQ(ProfileFile::Damage(cfg()), damage) << "still told after the file was written";
        QString copy;
        // The write above has already put the copy aside, so this call gives its name, and the
        // copy holds the bytes from before that write. For a sound file the call succeeds too,
        // with an empty name.
        ASSERT_TRUE(ProfileFile::KeepDamagedCopy(cfg(), &copy));
        if (damage.isEmpty()) {
            EXPECT_EQ(copy, QString());
            EXPECT_FALSE(QFileInfo::exists(cfg() + QStringLiteral(".damaged")));
        } else {
            EXPECT_EQ(copy, cfg() + QStringLiteral(".damaged"));
            EXPECT_EQ(TempFolder::read(copy), c.bytes) << "the file as it was";
        }
    }
}

TEST_F(ProfileFileTest, AnEarlierDamagedCopyIsNotWrittenOver)
{
    tmp.write(QStringLiteral("Velmora.cfg.damaged"), "an earlier one");
    tmp.write(QStringLiteral("Velmora.cfg"), "[S]\r\nk=v\r\n\x01\r\n");
    QString copy;
    // Called before any write this time, so it makes the copy itself under the next free name. The
    // write that follows finds the copy made and adds no third one.
    ASSERT_TRUE(ProfileFile::KeepDamagedCopy(cfg(), &copy));
    EXPECT_EQ(copy, cfg() + QStringLiteral(".damaged-2"));
    EXPECT_EQ(TempFolder::read(cfg() + QStringLiteral(".damaged")), QByteArray("an earlier one"));
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("w")));
    EXPECT_EQ(TempFolder::read(copy), QByteArray("[S]\r\nk=v\r\n\x01\r\n")) << "one copy, made once";
    EXPECT_FALSE(QFileInfo::exists(cfg() + QStringLiteral(".damaged-3")));
}

TEST_F(ProfileFileTest, ALinePastTheLongestLineIsRefusedOnWriting)
{
    ASSERT_TRUE(
        ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1")));
    const QByteArray before = bytes();
    // The limit counts the whole line: k= and 65536 letters make 65538 characters, so both ways of
    // writing refuse it.
    const QString tooLong(ProfileFile::kMaxLineLength, u'x');
    QString error;
    EXPECT_FALSE(ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"), tooLong, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("longer than 65536 characters"))) << error.toStdString();
    EXPECT_FALSE(
        ProfileFile::WriteSection(cfg(), QStringLiteral("S"), {QStringLiteral("k=") + tooLong}, &error));
    EXPECT_EQ(bytes(), before);
    // The longest line that is taken reads back whole.
    const QString longest(ProfileFile::kMaxLineLength - 2, u'y');
    // Here k= and 65534 letters come to exactly 65536. Writing and reading must share this limit,
    // or a value taken here would be left out as damage on the next read.
    ASSERT_TRUE(ProfileFile::WriteString(cfg(), QStringLiteral("S"), QStringLiteral("k"), longest));
    ProfileFile::DropCache();
    EXPECT_EQ(ProfileFile::ReadString(cfg(), QStringLiteral("S"), QStringLiteral("k"), QString()), longest);
    EXPECT_TRUE(ProfileFile::Damage(cfg()).isEmpty());
}
