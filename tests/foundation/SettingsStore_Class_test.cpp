/*
 * Checks typed settings against the exact bytes of an ini file in a temporary folder, and the
 * registry as a second source behind that file. A saved value goes through a cached profile to the
 * disk; dropping the cache and opening a second store shows that it really comes back from the
 * file. With the registry switched on, a key the file lacks is looked up there, and the answer, or
 * else the default, is written into the file. Cache and registry outlive a single store, so both
 * are cleared before each test.
 */
#include "foundation/AppError.h"
#include "foundation/FastINI_Class.h"
#include "foundation/INIFile_Class.h"
#include "foundation/Scrambler.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "platform/registry/Registry.h"
#include "support/DefaultLocale.h"
#include "support/TempFolder.h"
#include "support/Text.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Gives each test an empty folder and a store that has no file yet: open() must come before the
// store is used. A test that needs content writes it first.
class SettingsStore : public ::testing::Test
{
protected:
    // Cached content or registry values from an earlier test would otherwise answer reads in this
    // one. The result of the removal is ignored, as there may be no registry file yet.
    void SetUp() override
    {
        ProfileFile::DropCache();
        QFile::remove(Registry::storePath());
    }
    QString path() const { return tmp.file(QStringLiteral("Velmora.cfg")); }
    // Writes past the store and its cache, so a test that rewrites the file later on must drop the
    // cache before it reads.
    void writeFile(const QByteArray& bytes) { tmp.write(QStringLiteral("Velmora.cfg"), bytes); }
    QByteArray fileBytes() const { return TempFolder::read(path()); }
    void open() { store.setFileName(path()); }

    // Declared before the store and so destroyed after it: the folder is still there while the
    // store is taken down.
    TempFolder tmp;
    SettingsStore_Class store;
};

const QString kSettingsSection = QStringLiteral("Settings");
} // namespace

TEST_F(SettingsStore, TypedValuesRoundTripThroughTheFile)
{
    open();
    const QDateTime date(QDate(2024, 3, 5), QTime(0, 0));
    store.SaveLongSetting(kSettingsSection, q("Long"), -42);
    store.SaveDoubleSetting(kSettingsSection, q("Double"), 8.5);
    store.SaveBooleanSetting(kSettingsSection, q("Bool"), true);
    store.SaveDateSetting(kSettingsSection, q("Date"), date);
    // The flag asks for quotes around the value. Quotes inside are neither doubled nor escaped,
    // and the read below takes off only the outer pair.
    store.SaveStringSetting(kSettingsSection, q("Text"), true, q("with \"inner\" quotes"));
    store.SaveEncryptedSetting(kSettingsSection, q("Password"), q("abc"));
    // The file is complete without any closing call: each save has reached the disk, with the keys
    // in the order they were saved.
    EXPECT_EQ(fileBytes(),
              QByteArray("[Settings]\r\nLong=-42\r\nDouble=8.5\r\nBool=True\r\nDate=2024/03/05\r\n"
                         "Text=\"with \"inner\" quotes\"\r\nPassword=\"126-626466\"\r\n"));

    // Without this the second store could be answered from memory, and the test would say nothing
    // about the file.
    ProfileFile::DropCache();
    SettingsStore_Class again;
    again.setFileName(path());
    EXPECT_EQ(again.LongSetting(kSettingsSection, q("Long"), 0, false), -42);
    EXPECT_DOUBLE_EQ(again.DoubleSetting(kSettingsSection, q("Double"), 0, false), 8.5);
    EXPECT_TRUE(again.BooleanSetting(kSettingsSection, q("Bool"), false, false));
    EXPECT_EQ(again.DateSetting(kSettingsSection, q("Date"), QDateTime(), false), date);
    EXPECT_EQ(again.StringSetting(kSettingsSection, q("Text"), QString(), true, false),
              q("with \"inner\" quotes"));
    EXPECT_EQ(again.EncryptedSetting(kSettingsSection, q("Password"), QString(), false), q("abc"));
}

TEST_F(SettingsStore, PasswordsKeepTheirBlanksAndStoredOnesStillLoad)
{
    // A password stored before (no blanks to keep) reads as it did.
    writeFile("[Settings]\r\nOld=\"126-626466\"\r\n");
    open();
    EXPECT_EQ(store.EncryptedSetting(kSettingsSection, q("Old"), QString(), false), q("abc"));
    for (const char* password : {" abc", "abc  ", " a b ", " "}) {
        SCOPED_TRACE(password);
        store.SaveEncryptedSetting(kSettingsSection, q("New"), q(password));
        // The password differs from the default "abc", so this call has to store it as well.
        store.SaveChangedEncryptedSetting(kSettingsSection, q("Changed"), q("abc"), q(password));
        ProfileFile::DropCache();
        SettingsStore_Class again;
        again.setFileName(path());
        EXPECT_EQ(again.EncryptedSetting(kSettingsSection, q("New"), QString(), false), q(password));
        EXPECT_EQ(again.EncryptedSetting(kSettingsSection, q("Changed"), q("abc"), false), q(password));
    }
    // Saving other keys in the section has left the old line as it was.
    EXPECT_EQ(store.EncryptedSetting(kSettingsSection, q("Old"), QString(), false), q("abc"));
}

TEST_F(SettingsStore, StoredNumbersReadTheSameUnderAnyLocale)
{
    // Numbers are written by fixed rules ("8.268", no digit groups) and read by the same
    // rules whatever the operator's locale: under German "8.268" is not 8268.
    for (const QLocale& locale : DefaultLocale::variety()) {
        SCOPED_TRACE(locale.name().toStdString());
        DefaultLocale scope(locale);
        // "8,268" would be 8.268 under German rules and 8268 under English ones. The fixed rules
        // accept neither a comma as decimal sign nor as group sign, so G and GL must give the
        // defaults 1.5 and 7.
        writeFile("[Settings]\r\nW=8.268\r\nN=-0.5\r\nL=1234567\r\nG=8,268\r\nGL=1,000\r\n");
        // The file was just rewritten past the cache, which may still hold the content of the
        // round before.
        ProfileFile::DropCache();
        SettingsStore_Class reader;
        reader.setFileName(path());
        EXPECT_DOUBLE_EQ(reader.DoubleSetting(kSettingsSection, q("W"), 0, false), 8.268);
        EXPECT_DOUBLE_EQ(reader.DoubleSetting(kSettingsSection, q("N"), 0, false), -0.5);
        EXPECT_EQ(reader.LongSetting(kSettingsSection, q("L"), 0, false), 1234567);
        EXPECT_DOUBLE_EQ(reader.DoubleSetting(kSettingsSection, q("G"), 1.5, false), 1.5)
            << "not a stored number";
        EXPECT_EQ(reader.LongSetting(kSettingsSection, q("GL"), 7, false), 7) << "not a stored number";
        // The two other ini readers must agree with the store, since all of them can be used on
        // the same file.
        FastINI_Class ini;
        ini.setFilePath(path());
        EXPECT_EQ(ini.GetLongSetting(kSettingsSection, q("L"), 0, false), 1234567);
        EXPECT_EQ(ini.GetLongSetting(kSettingsSection, q("GL"), 7, false), 7);
        INIFile_Class file;
        file.setFilePath(path());
        EXPECT_EQ(file.GetLongSetting(kSettingsSection, q("L"), 0), 1234567);
        EXPECT_EQ(file.GetLongSetting(kSettingsSection, q("GL"), 7), 7);

        reader.SaveDoubleSetting(kSettingsSection, q("R"), 1234.5678);
        // The line breaks on both sides make the whole line count, so a group sign or a decimal
        // comma from the current locale would be noticed.
        EXPECT_TRUE(fileBytes().contains("\r\nR=1234.5678\r\n"));
        ProfileFile::DropCache();
        SettingsStore_Class again;
        again.setFileName(path());
        EXPECT_DOUBLE_EQ(again.DoubleSetting(kSettingsSection, q("R"), 0, false), 1234.5678);
    }
}

TEST_F(SettingsStore, PeekedNumbersReadAsStoredOnesAndLeaveTheFileAlone)
{
    const QByteArray content("[Settings]\r\nL=1234567\r\nGL=1,000\r\nF=12.5\r\n");
    for (const QLocale& locale : DefaultLocale::variety()) {
        SCOPED_TRACE(locale.name().toStdString());
        DefaultLocale scope(locale);
        writeFile(content);
        ProfileFile::DropCache();
        SettingsStore_Class reader;
        reader.setFileName(path());
        EXPECT_EQ(reader.PeekLongSetting(kSettingsSection, q("L"), 0), 1234567);
        EXPECT_EQ(reader.PeekLongSetting(kSettingsSection, q("GL"), 7), 7) << "not a stored number";
        // A fraction is neither rounded nor cut to 12; the caller gets the default.
        EXPECT_EQ(reader.PeekLongSetting(kSettingsSection, q("F"), 7), 7) << "not a whole number";
        EXPECT_EQ(reader.PeekLongSetting(kSettingsSection, q("Missing"), 7), 7);
        // A peek must not write, not even the default of the missing key.
        EXPECT_EQ(fileBytes(), content);
    }
}

TEST_F(SettingsStore, UnreadableValuesGiveTheDefault)
{
    // Each value breaks one rule: a fraction or a word for a whole number, an exponent or a letter
    // for a decimal number, nothing for a truth value, a 13th month, and a quote without a
    // partner.
    writeFile("[Settings]\r\nL=12.5\r\nL2=abc\r\nD=1E5\r\nD2=x\r\nB=\r\nDt=2024/13/01\r\nQ=\"\r\n");
    open();
    EXPECT_EQ(store.LongSetting(kSettingsSection, q("L"), 7, false), 7);
    EXPECT_EQ(store.LongSetting(kSettingsSection, q("L2"), 7, false), 7);
    EXPECT_DOUBLE_EQ(store.DoubleSetting(kSettingsSection, q("D"), 1.5, false), 1.5);
    EXPECT_DOUBLE_EQ(store.DoubleSetting(kSettingsSection, q("D2"), 1.5, false), 1.5);
    EXPECT_FALSE(store.BooleanSetting(kSettingsSection, q("B"), true, false))
        << "an empty value reads False whatever the default";
    const QDateTime def(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_EQ(store.DateSetting(kSettingsSection, q("Dt"), def, false), def);
    // Quotes are taken off only as a pair, so the single one is the value itself and the default
    // "d" is not used.
    EXPECT_EQ(store.StringSetting(kSettingsSection, q("Q"), q("d"), true, false), q("\""))
        << "a lone quote is kept";
}

TEST_F(SettingsStore, SaveChangedDropsValuesEqualToTheirDefault)
{
    open();
    // The default comes before the value: 5 is the default and 6 is what gets stored.
    store.SaveChangedLongSetting(kSettingsSection, q("n"), 5, 6);
    store.SaveChangedStringSetting(kSettingsSection, q("s"), q("a"), true, q("b"));
    store.SaveChangedEncryptedSetting(kSettingsSection, q("p"), q("secret"), q("other"));
    // For "other" the codes add up to 546, hex 222, and the first letter gives 111 + 1 = 112, hex
    // 70.
    EXPECT_EQ(fileBytes(), QByteArray("[Settings]\r\nn=6\r\ns=\"b\"\r\np=\"222-70766B6977\"\r\n"));
    // A value equal to its default is not just left unwritten: the line stored earlier is removed.
    // A later read then gives whatever default its caller passes.
    store.SaveChangedLongSetting(kSettingsSection, q("n"), 5, 5);
    store.SaveChangedStringSetting(kSettingsSection, q("s"), q("a"), true, q("a"));
    store.SaveChangedEncryptedSetting(kSettingsSection, q("p"), q("secret"), q("secret"));
    // The section's heading stays although its last key is gone.
    EXPECT_EQ(fileBytes(), QByteArray("[Settings]\r\n"));
}

TEST_F(SettingsStore, PasswordsTheScramblerCannotHoldAreRefused)
{
    open();
    store.SaveEncryptedSetting(kSettingsSection, q("p"), q("kept"));
    const QByteArray before = fileBytes();
    // The first text fails at once, as 255 + 1 does not fit in a byte. The second fails by its
    // length: z is 122, and 122 + 134 = 256 at the 134th character.
    for (const QString& bad : {QString(QChar(0xFF)), QString(170, u'z')}) {
        try {
            store.SaveEncryptedSetting(kSettingsSection, q("p"), bad);
            // Reached only if the save did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), -100001);
            // The error names the key as its source, so the caller can tell which setting was
            // refused.
            EXPECT_EQ(e.source(), q("p"));
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_THROW(store.SaveChangedEncryptedSetting(kSettingsSection, q("p"), QString(), bad), AppError);
    }
    // The refusal comes before any writing, so the password stored earlier is still there and
    // still readable.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(store.EncryptedSetting(kSettingsSection, q("p"), QString(), false), q("kept"));
}

TEST_F(SettingsStore, DefaultOnlyModeNeitherReadsNorWrites)
{
    writeFile("[Settings]\r\nn=9\r\n");
    open();
    store.setDefaultOnlyMode(true);
    // The file says 9, yet the default 1 is the answer.
    EXPECT_EQ(store.LongSetting(kSettingsSection, q("n"), 1, true), 1);
    store.SaveLongSetting(kSettingsSection, q("n"), 2);
    // 3 differs from the default 0 and would normally be stored, so an unchanged file shows that
    // the mode stops this kind of save as well.
    store.SaveChangedLongSetting(kSettingsSection, q("m"), 0, 3);
    store.SaveEncryptedSetting(kSettingsSection, q("p"), q("x"));
    EXPECT_EQ(fileBytes(), QByteArray("[Settings]\r\nn=9\r\n"));
}

TEST_F(SettingsStore, RegistryFallbackFillsTheFile)
{
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine,
                                      q("Software\\Pellinor\\Velmora\\Settings"), q("FromReg"), q("r")));
    ASSERT_TRUE(Registry::writeDWord(Registry::Root::LocalMachine, q("Software\\Pellinor\\Velmora\\Settings"),
                                     q("Number"), 5));
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine,
                                      q("Software\\Pellinor\\Velmora\\__DEFAULT"), q("Odd"), q("o")));
    // Just one key is in the file; the others must come from the registry or from the default.
    writeFile("[Settings]\r\nInFile=f\r\n");
    open();
    store.setUseRegistry(true);

    // The file comes first, and the registry is asked only for what it lacks.
    EXPECT_EQ(store.StringSetting(kSettingsSection, q("InFile"), q("d"), false, false), q("f"));
    EXPECT_EQ(store.StringSetting(kSettingsSection, q("FromReg"), q("d"), false, false), q("r"));
    // A key found in neither place gives the default, which is then stored like a value that was
    // found.
    EXPECT_EQ(store.StringSetting(kSettingsSection, q("Nowhere"), q("d"), false, false), q("d"));
    EXPECT_EQ(store.StringSetting(kSettingsSection, q("Number"), q("d"), false, false), q("d"))
        << "a number value is not a text";
    // The built-in item's section falls back to the kind's section; "__DEFAULT" itself keeps its name.
    EXPECT_EQ(store.StringSetting(q("Settings__Default"), q("FromReg"), q("d"), true, false), q("r"));
    EXPECT_EQ(store.StringSetting(q("__DEFAULT"), q("Odd"), q("d"), false, false), q("o"));
    // Section names match whatever their case.
    EXPECT_TRUE(store.SettingExists(q("settings__default"), q("FromReg")));
    EXPECT_FALSE(store.SettingExists(kSettingsSection, q("NotAnywhere")));

    // Each answer is stored under the section that was asked for, not the one where it was found:
    // FromReg appears again under Settings__Default, in quotes because that read asked for them.
    // NotAnywhere is missing, since asking whether a setting exists stores nothing.
    EXPECT_EQ(fileBytes(),
              QByteArray("[Settings]\r\nInFile=f\r\nFromReg=r\r\nNowhere=d\r\nNumber=d\r\n\r\n"
                         "[Settings__Default]\r\nFromReg=\"r\"\r\n\r\n[__DEFAULT]\r\nOdd=o\r\n"));
}

TEST_F(SettingsStore, UserRegistryAreaIsUsedWhenAsked)
{
    // Both areas hold the same key with different values, so the answer shows which one was read.
    ASSERT_TRUE(Registry::saveAppSetting(q("Velmora"), kSettingsSection, q("Mine"), q("user value")));
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine,
                                      q("Software\\Pellinor\\Velmora\\Settings"), q("Mine"), q("machine")));
    open();
    store.setUseRegistry(true);
    // Choosing the user area switches the machine area off.
    store.setUseUserSettings(true);
    EXPECT_FALSE(store.UseMachineSettings());
    EXPECT_EQ(store.StringSetting(kSettingsSection, q("Mine"), q("d"), false, false), q("user value"));
}

// A load or save pass (bulk mode) reads each section's registry values once: it answers
// every key as a read outside a pass does, in both registry areas, and a value this
// process writes to the registry during the pass is seen at once.
TEST_F(SettingsStore, RegistryReadsInAPassAnswerAsSingleReads)
{
    const QString machine = q("Software\\Pellinor\\Velmora\\Settings");
    ASSERT_TRUE(Registry::writeString(Registry::Root::LocalMachine, machine, q("Text"), q("machine text")));
    // This text ends in a zero character, a case where reading one value and reading a whole
    // section could easily differ.
    ASSERT_TRUE(
        Registry::writeString(Registry::Root::LocalMachine, machine, q("Padded"), q("padded") + QChar(0)));
    ASSERT_TRUE(Registry::writeDWord(Registry::Root::LocalMachine, machine, q("Number"), 5));
    ASSERT_TRUE(Registry::saveAppSetting(q("Velmora"), kSettingsSection, q("Text"), q("user text")));
    // Besides found and missing values the list has a number, which is not a text, and "text",
    // which differs from the first key only in case.
    const char* keys[] = {"Text", "Padded", "Number", "Nowhere", "text"};
    for (const bool user : {false, true}) {
        SCOPED_TRACE(user ? "user area" : "machine area");
        // Each call works with a new store and a file of its own, so nothing that one run stores
        // can answer the other. The flag decides whether the reads happen in a pass.
        auto answers = [&](bool inPass) {
            SettingsStore_Class reader;
            reader.setUseRegistry(true);
            reader.setUseUserSettings(user);
            reader.setFileName(tmp.file(inPass ? q("pass.cfg") : q("single.cfg")));
            const BulkSaveScope pass(reader.INIFile(), inPass);
            QStringList out;
            for (const char* key : keys)
                out << reader.GetRegistrySetting(kSettingsSection, q(key), q("d"));
            return out;
        };
        // The single reads set the standard that the pass has to meet.
        const QStringList single = answers(false);
        EXPECT_EQ(answers(true), single);
        // Two lists of nothing but defaults would be equal too; this makes sure that a real value
        // was read, and from the right area.
        EXPECT_EQ(single.first(), user ? q("user text") : q("machine text"));
    }

    open();
    store.setUseRegistry(true);
    const BulkSaveScope pass(store.INIFile());
    // This first read takes in the section's values while "Later" is not among them.
    EXPECT_EQ(store.GetRegistrySetting(kSettingsSection, q("Later"), q("d")), q("d"));
    ASSERT_TRUE(
        Registry::writeString(Registry::Root::LocalMachine, machine, q("Later"), q("written in the pass")));
    // Values kept from the first read would still give "d" here, so the write has to make them
    // invalid.
    EXPECT_EQ(store.GetRegistrySetting(kSettingsSection, q("Later"), q("d")), q("written in the pass"));
}

TEST_F(SettingsStore, WindowsMadeFileReadsCorrectly)
{
    // Each E9 byte is one é in the Windows code page and must not be taken for UTF-8. The letters
    // after the escapes are not hex digits; one from a to f would become part of the escape.
    writeFile("[Settings]\r\nCompany=\"Soci\xE9t\xE9 G\xE9n\xE9rale\"\r\nPassword=\"126-626466\"\r\n");
    open();
    EXPECT_EQ(store.StringSetting(kSettingsSection, q("Company"), QString(), true, false),
              q("Société Générale"));
    EXPECT_EQ(store.EncryptedSetting(kSettingsSection, q("Password"), QString(), false), q("abc"));
}

TEST_F(SettingsStore, DeleteSectionOnlyTouchesListedSections)
{
    writeFile("[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n");
    open();
    // The lower-case name deletes [B], and the blank line in front of that section goes with it.
    store.DeleteSection(q("b"));
    // Deleting a section that is not there does nothing and raises no error.
    store.DeleteSection(q("Missing"));
    EXPECT_EQ(fileBytes(), QByteArray("[A]\r\nk=1\r\n"));
}
