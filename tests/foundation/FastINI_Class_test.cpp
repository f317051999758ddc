/*
 * Checks a settings cache against a real file in a temporary folder, mostly by comparing the
 * file's exact bytes after a call. A test usually writes the starting file, binds the cache to it
 * with open(), calls the cache and reads the file back. The order matters, because sections added
 * to the file after open() are not seen. Changes reach the file directly, through SaveSection, or
 * when the outermost batch ends, and the tests pin down which of these applies. The last test does
 * the same with the class that keeps no cache.
 */
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/FastINI_Class.h"
#include "foundation/INIFile_Class.h"
#include "platform/ini/ProfileFile.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"
#include "support/Text.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
class FastINI : public LoggedTest
{
protected:
    void SetUp() override
    {
        // The override replaces the base set-up, so that has to be called here by hand.
        LoggedTest::SetUp();
        ProfileFile::DropCache();
    }

    QString path() const { return tmp.file(QStringLiteral("Velmora.cfg")); }
    void writeFile(const QByteArray& bytes) { tmp.write(QStringLiteral("Velmora.cfg"), bytes); }
    QByteArray fileBytes() const { return TempFolder::read(path()); }
    // Binds a cache to the file as it is now.
    void open() { ini.setFilePath(path()); }

    // Runs f with the folder made immutable, so every write of the file fails.
    template <typename F> bool withReadOnlyFolder(F f)
    {
        // The exit code is nonzero or negative when chattr is missing, is refused or meets a file
        // system without the attribute. In those cases f has not run and the caller is told so.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), tmp.path()}) != 0)
            return false;
        // f has to deal with its own exceptions, since the attribute is lifted only by the line
        // after it.
        f();
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), tmp.path()});
        return true;
    }

    // Declared before ini, so the folder outlives the cache bound to a file in it: members are
    // destroyed in reverse order.
    TempFolder tmp;
    FastINI_Class ini;
};

const QString kSection = QStringLiteral("Settings");
} // namespace

TEST_F(FastINI, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt)
{
    open();
    // With false as the last argument a default is returned but not stored, so the file written
    // below holds k=v and no line for n.
    EXPECT_EQ(ini.GetSetting(kSection, q("k"), q("d"), false), q("d"));
    EXPECT_EQ(ini.GetLongSetting(kSection, q("n"), 7, false), 7);
    ini.SaveSetting(kSection, q("k"), q("v"));
    EXPECT_EQ(fileBytes(), QByteArray("[Settings]\r\nk=v\r\n"));
}

TEST_F(FastINI, BulkSaveScopesNestAndPutBackWhatTheyFoundOnEveryWayOut)
{
    open();
    // Both starting values are tried, so a scope that simply switched bulk saving off at its end
    // would fail the second round.
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start ? "bulk saving on before" : "bulk saving off before");
        ini.setBulkSave(start);
        {
            const BulkSaveScope outer(ini, true);
            {
                const BulkSaveScope inner(ini, false);
                EXPECT_FALSE(ini.BulkSave());
            }
            EXPECT_TRUE(ini.BulkSave()) << "the inner scope puts back the outer scope's value";
        }
        EXPECT_EQ(ini.BulkSave(), start);
        try {
            // The opposite of start is set, as otherwise a missing restore could not be noticed.
            const BulkSaveScope failing(ini, !start);
            EXPECT_EQ(ini.BulkSave(), !start);
            Err::raise(SettingsFileError::SaveSetting, q("test"), q("write failed"));
        } catch (const AppError&) {
        }
        EXPECT_EQ(ini.BulkSave(), start) << "an exception puts the value back too";
    }
}

TEST_F(FastINI, FileBatchScopeEndsItsBatchWhenLeftByAnException)
{
    open();
    try {
        const FileBatchScope outer(ini);
        ini.SaveSetting(kSection, q("a"), q("1"));
        {
            FileBatchScope inner(ini);
            ini.SaveSetting(kSection, q("b"), q("2"));
            EXPECT_TRUE(inner.commit());
            EXPECT_TRUE(inner.commit()) << "a second commit ends nothing more";
        }
        // Two batches were opened and the inner one ended once: the second commit and the inner
        // destructor must not take the count from 1 to 0.
        EXPECT_EQ(ini.OpenBatches(), 1);
        EXPECT_FALSE(fileBytes().contains("a=1")) << "held back until the outermost batch ends";
        Err::raise(SettingsFileError::SaveSetting, q("test"), q("write failed"));
    } catch (const AppError&) {
    }
    // Unwinding destroys the outer scope, which ends the last batch. What was saved before the
    // exception is still written, a=1 as well as b=2.
    EXPECT_EQ(ini.OpenBatches(), 0);
    EXPECT_EQ(fileBytes(), QByteArray("[Settings]\r\na=1\r\nb=2\r\n"));
}

TEST_F(FastINI, ValuesReadAsTheFileHoldsThem)
{
    // Only the first equals sign splits a line, so eq holds a=b. A line without one is no key at
    // all.
    writeFile("[Settings]\r\neq=a=b\r\nn=-12\r\nnotnum=12x\r\nnoequals\r\nquoted=\"q\"\r\n");
    open();
    EXPECT_EQ(ini.GetSetting(q("SETTINGS"), q("EQ"), QString(), false), q("a=b"));
    EXPECT_EQ(ini.GetSetting(kSection, q("quoted"), QString(), false), q("\"q\""))
        << "the cache keeps quotes";
    EXPECT_EQ(ini.GetLongSetting(kSection, q("n"), 0, false), -12);
    // 12x gives the default 5 and not 12: a number must fill the whole value.
    EXPECT_EQ(ini.GetLongSetting(kSection, q("notnum"), 5, false), 5);
    EXPECT_FALSE(ini.SettingExists(kSection, q("noequals")));
}

TEST_F(FastINI, BooleansReadByTheirFirstCharacter)
{
    writeFile("[B]\r\na=Yes\r\nb=true\r\nc=1\r\nd=y\r\ne=\r\nf=0\r\ng=No\r\nh=False\r\ni=x\r\n");
    open();
    // Each group passes the opposite of the expected result as its default, so a key that was not
    // found would show up as a failure.
    for (const char* key : {"a", "b", "c", "d"})
        EXPECT_TRUE(ini.GetBooleanSetting(q("B"), q(key), false, false)) << key;
    // The empty value of e counts as present and reads as false; the default is for a missing key,
    // as the last check shows.
    for (const char* key : {"e", "f", "g", "h", "i"})
        EXPECT_FALSE(ini.GetBooleanSetting(q("B"), q(key), true, false)) << key;
    EXPECT_TRUE(ini.GetBooleanSetting(q("B"), q("missing"), true, false));
}

TEST_F(FastINI, CreateStoresTheDefaultUntilTheSectionIsWritten)
{
    writeFile("[JOB DEFAULTS]\r\nA=1\r\n");
    open();
    // With true as the last argument the default goes into the cache, where SaveSection later
    // finds it.
    EXPECT_EQ(ini.GetSetting(q("JOB DEFAULTS"), q("B"), q("2"), true), q("2"));
    EXPECT_EQ(ini.GetSetting(q("New Section"), q("C"), q("3"), true), q("3"));
    EXPECT_EQ(fileBytes(), QByteArray("[JOB DEFAULTS]\r\nA=1\r\n")) << "reads never write by themselves";
    ini.SaveSection(q("JOB DEFAULTS"));
    // The section is found in spite of the lower case, and its header is written as it was first
    // spelled, New Section.
    ini.SaveSection(q("new section"));
    EXPECT_EQ(fileBytes(), QByteArray("[JOB DEFAULTS]\r\nA=1\r\nB=2\r\n\r\n[New Section]\r\nC=3\r\n"));
}

TEST_F(FastINI, ASetKeyMovesToTheEndOfItsSection)
{
    writeFile("[S]\r\na=1\r\nb=2\r\nc=3\r\n");
    open();
    // Setting A removes the old a=1 and appends the new entry, so b and c move up and the new
    // spelling of the key is kept.
    ini.CacheSetting(q("S"), q("A"), q("9"));
    ini.SaveSection(q("s"));
    EXPECT_EQ(fileBytes(), QByteArray("[S]\r\nb=2\r\nc=3\r\nA=9\r\n"));
}

TEST_F(FastINI, UnchangedSectionIsNotWritten)
{
    // The spaces are the probe: the value reads as 1 without them, so a rewrite from the cache
    // would lose them and change the bytes.
    writeFile("[S]\r\n a = 1 \r\n");
    open();
    EXPECT_EQ(ini.GetSetting(q("S"), q("a"), QString(), false), q("1"));
    ini.SaveSection(q("S"));
    EXPECT_EQ(fileBytes(), QByteArray("[S]\r\n a = 1 \r\n"));
}

TEST_F(FastINI, ValueBackAtItsDefaultLeavesTheFileToo)
{
    open();
    ini.SaveChangedSetting(kSection, q("k"), q("custom"), q("def"));
    EXPECT_EQ(fileBytes(), QByteArray("[Settings]\r\nk=custom\r\n"));
    // A value equal to the default, the last argument, removes the key instead of storing it. The
    // section header stays behind.
    ini.SaveChangedSetting(kSection, q("k"), q("def"), q("def"));
    EXPECT_EQ(fileBytes(), QByteArray("[Settings]\r\n"));

    // A second object has none of the first one's cached values, so it shows what the next start
    // of the program would read.
    FastINI_Class restarted;
    restarted.setFilePath(path());
    EXPECT_EQ(restarted.GetSetting(kSection, q("k"), q("def"), false), q("def"))
        << "the old value must not come back";
}

TEST_F(FastINI, BulkModeWritesEachTouchedSectionOnce)
{
    writeFile("[A]\r\nx=1\r\n\r\n[B]\r\ny=1\r\n");
    open();
    ini.setBulkSave(true);
    ini.SaveSetting(q("A"), q("x"), q("2"));
    // Value and default are equal, so z must not appear in section A when it is saved below.
    ini.SaveChangedSetting(q("A"), q("z"), q("same"), q("same"));
    ini.SaveChangedSetting(q("B"), q("y"), q("5"), q("0"));
    EXPECT_EQ(fileBytes(), QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=1\r\n")) << "bulk writes stay in the cache";
    // Only the named section is written: x becomes 2, while y=5 stays in the cache and the file
    // keeps y=1.
    ini.SaveSection(q("A"));
    EXPECT_EQ(fileBytes(), QByteArray("[A]\r\nx=2\r\n\r\n[B]\r\ny=1\r\n"));
    ini.setBulkSave(false);
}

TEST_F(FastINI, BatchWritesManySectionsInOneFileWrite)
{
    open();
    ini.BeginBatch();
    for (int i = 0; i < 3; ++i) {
        ini.CacheSetting(QStringLiteral("S%1").arg(i), q("k"), q("v"));
        ini.SaveSection(QStringLiteral("S%1").arg(i));
    }
    // Inside a batch even SaveSection holds its write back, so none of the three sections is in
    // the file yet.
    EXPECT_TRUE(fileBytes().isEmpty());
    EXPECT_TRUE(ini.EndBatch());
    EXPECT_EQ(fileBytes(), QByteArray("[S0]\r\nk=v\r\n\r\n[S1]\r\nk=v\r\n\r\n[S2]\r\nk=v\r\n"));
}

TEST_F(FastINI, RepeatedKeyKeepsTheFirstAndTheSectionStaysWritable)
{
    writeFile("[S]\r\na=1\r\nb=first\r\nb=second\r\nc=3\r\n");
    open();
    EXPECT_EQ(ini.GetSetting(q("S"), q("b"), QString(), false), q("first"));
    EXPECT_EQ(ini.GetSetting(q("S"), q("c"), QString(), false), q("3")) << "loading goes on past the repeat";
    // The repeat must be reported as a severe warning that names the key in quotes.
    bool warned = false;
    for (const auto& l : Debug_Code::lines())
        warned = warned || (l.level == Debug_Code::SevereWarning && l.text.contains(q("\"b\"")));
    EXPECT_TRUE(warned);
    // Another key is changed because an unchanged section would not be written. The save then
    // drops b=second and moves a to the end.
    ini.CacheSetting(q("S"), q("a"), q("changed"));
    ini.SaveSection(q("S"));
    EXPECT_EQ(fileBytes(), QByteArray("[S]\r\nb=first\r\nc=3\r\na=changed\r\n"));
}

TEST_F(FastINI, SectionsAddedAfterLoadCountAsAbsentForPlainReads)
{
    writeFile("[A]\r\nk=1\r\n");
    open();
    writeFile("[A]\r\nk=1\r\n\r\n[Later]\r\nk=2\r\n");
    // The file holds Later by now, but the cache was bound before that, so a plain read treats the
    // section as missing.
    EXPECT_FALSE(ini.SettingExists(q("Later"), q("k")));
    EXPECT_EQ(ini.SectionNames(), QStringList{q("A")});
}

TEST_F(FastINI, SectionNamesDifferingInCaseAreOneSection)
{
    writeFile("[Jobs]\r\na=1\r\n\r\n[JOBS]\r\nb=2\r\n");
    open();
    EXPECT_EQ(ini.SectionNames(), QStringList{q("Jobs")});
    EXPECT_TRUE(ini.SettingExists(q("jobs"), q("a")));
    // The first header wins and the second one's keys are not merged in, so b cannot be reached
    // under any spelling of the name.
    EXPECT_FALSE(ini.SettingExists(q("jobs"), q("b")));
}

// Section and key names are matched without regard to case, letters beyond ASCII
// included; a section keeps its first spelling, a key set again takes the new one.
TEST_F(FastINI, NamesMatchInAnyLetterCase)
{
    writeFile("[Settings_Zähler]\r\nÖffnen=1\r\nScan Mode=Gray\r\n");
    open();
    const struct
    {
        const char* section;
        const char* key;
        const char* value; // nullptr: no such key
    } cases[] = {
        {"settings_zähler", "öffnen", "1"},
        {"SETTINGS_ZÄHLER", "ÖFFNEN", "1"},
        {"Settings_Zähler", "scan mode", "Gray"},
        {"Settings_Zahler", "Öffnen", nullptr}, // another letter, not another case
        {"Settings_Zähler", "Offnen", nullptr},
        {"Settings_Zähler", "ScanMode", nullptr},
    };
    for (const auto& c : cases) {
        // The default doubles as the mark for a key that was not found, which works because no
        // case has it as its value.
        const QString value = ini.GetSetting(q(c.section), q(c.key), q("missing"), false);
        EXPECT_EQ(value, c.value ? q(c.value) : q("missing")) << c.section << " " << c.key;
    }
    // Three spellings address the one section. Its header keeps the spelling from the file, while
    // the key takes the one it was last set with.
    ini.CacheSetting(q("SETTINGS_ZÄHLER"), q("ÖFFNEN"), q("2"));
    ini.RemoveSetting(q("settings_zähler"), q("SCAN MODE"));
    ini.SaveSection(q("settings_ZÄHLER"));
    EXPECT_EQ(fileBytes(), QByteArray("[Settings_Zähler]\r\nÖFFNEN=2\r\n"));
}

TEST_F(FastINI, DeleteSectionLeavesFileAndCache)
{
    writeFile("[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n");
    open();
    // The delete reaches the file at once, with no SaveSection, and takes the blank line between
    // the sections with it.
    ini.DeleteSection(q("a"));
    EXPECT_EQ(fileBytes(), QByteArray("[B]\r\nk=2\r\n"));
    EXPECT_FALSE(ini.Contains(q("A")));
    EXPECT_EQ(ini.SectionNames(), QStringList{q("B")});
}

TEST_F(FastINI, WriteFailuresRaiseTheirErrorNumbers)
{
    writeFile("[A]\r\nk=1\r\n");
    open();
    struct Outcome
    {
        int32_t number = 0;
        QString source;
    };
    // Turns a thrown AppError into a value, so the folder becomes writable again before the
    // results are checked. A number of 0 means nothing was raised.
    auto attempt = [](auto f) {
        Outcome o;
        try {
            f();
        } catch (const AppError& e) {
            o = {e.number(), e.source()};
        }
        return o;
    };
    Outcome save, changed, section, del;
    const bool ran = withReadOnlyFolder([&] {
        // The order counts for the checks below: the cache gets 2 and then 3, and keeps 3 although
        // neither write succeeds. The delete comes last and must leave that value in place.
        save = attempt([&] { ini.SaveSetting(q("A"), q("k"), q("2")); });
        changed = attempt([&] { ini.SaveChangedSetting(q("A"), q("k"), q("3"), q("0")); });
        section = attempt([&] { ini.SaveSection(q("A")); });
        del = attempt([&] { ini.DeleteSection(q("A")); });
    });
    if (!ran) GTEST_SKIP() << "chattr is not available here";
    EXPECT_EQ(save.number, -2147221403);
    EXPECT_EQ(save.source, q("Velmora.FastINI_Class"));
    EXPECT_EQ(changed.number, -2147221403);
    EXPECT_EQ(section.number, -2147221399);
    EXPECT_EQ(del.number, -2147221402);
    EXPECT_EQ(del.source, q("Velmora.FastINI_Class.DeleteSection"));
    EXPECT_TRUE(ini.Contains(q("A"))) << "a failed delete leaves the cache";
    EXPECT_EQ(ini.GetSetting(q("A"), q("k"), QString(), false), q("3"))
        << "the cache keeps what it was given";
    EXPECT_EQ(fileBytes(), QByteArray("[A]\r\nk=1\r\n"));
}

TEST_F(FastINI, UncachedFileReadsAndWritesAtOnce)
{
    writeFile(QByteArray("[S]\r\nlong=") + QByteArray(2000, 'x') + "\r\nn=42\r\nb=yes\r\n");
    INIFile_Class file;
    file.setFilePath(path());
    // The stored value has 2000 characters, but a read through this class returns at most 1023 of
    // them.
    EXPECT_EQ(file.GetSetting(q("s"), q("LONG"), QString()).size(), 1023);
    EXPECT_EQ(file.GetLongSetting(q("S"), q("n"), 0), 42);
    EXPECT_TRUE(file.GetBooleanSetting(q("S"), q("b"), false));
    EXPECT_FALSE(file.SettingExists(q("S"), q("none")));
    // No SaveSection follows, so the new section has to be in the file as soon as the call
    // returns.
    file.SaveLongSetting(q("T"), q("n"), 5);
    EXPECT_TRUE(fileBytes().endsWith("[T]\r\nn=5\r\n"));
    file.DeleteSection(q("S"));
    EXPECT_EQ(fileBytes(), QByteArray("[T]\r\nn=5\r\n"));
}
