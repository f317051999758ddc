/*
 * Checks how a single settings object moves its values between memory and a settings file, using
 * the small kinds Widget_Class and Station_Class. A value is looked up in the object's own
 * section, then in the defaults section, then in the built-in default, and saving leaves out what
 * equals the default unless the key is always stored. Load must come before Save, since an object
 * that was not loaded writes nothing. Two flags, AutoLoad and AutoSave, and the store's bulk mode
 * steer when the file is touched, and several tests check that operations put them back.
 */
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/TestKinds.h"
#include "support/SettingsFileTest.h"

#include <QProcess>

#include <functional>
#include <gtest/gtest.h>

namespace {
// Adds nothing to the file fixture except a suite name of its own.
class SettingsObjects : public SettingsFileTest
{
};
} // namespace

TEST_F(SettingsObjects, NewObjectAndItsFlags)
{
    Widget_Class w(q("w"));
    EXPECT_FALSE(w.AutoLoad());
    EXPECT_FALSE(w.AutoSave());
    EXPECT_FALSE(w.isLoaded());
    EXPECT_FALSE(w.ChangesSaved());
    // A new object holds blank values, not defaults: Density is 0 here although its built-in
    // default is 300. Defaults arrive with a load.
    EXPECT_EQ(w.Density(), 0);
    EXPECT_EQ(w.PaperSize(), QString());
    EXPECT_EQ(w.SectionName(), q("Widget_w"));

    w.setAutoSave(true);
    // Turning one flag on turns the other off, so the later call wins.
    w.setAutoLoad(true);
    EXPECT_TRUE(w.AutoLoad());
    EXPECT_FALSE(w.AutoSave()) << "never both on";
    w.setAutoLoad(false);
    EXPECT_FALSE(w.AutoLoad());
    EXPECT_FALSE(w.AutoSave());
}

TEST_F(SettingsObjects, NeverLoadedObjectSavesNothing)
{
    writeFile("[Widget_w]\r\nDensity=200\r\n");
    open();
    Widget_Class w(q("w"));
    w.setSettingsStore(&store);
    // The value is set in memory, but without a load the other members are still blank. Save
    // therefore succeeds without writing, and the file keeps 200.
    w.setDensity(600);
    EXPECT_TRUE(w.Save());
    EXPECT_EQ(fileBytes(), QByteArray("[Widget_w]\r\nDensity=200\r\n"));
}

TEST_F(SettingsObjects, LoadReadsItemOverDefaultsOverBuiltIn)
{
    writeFile("[WIDGET DEFAULTS]\r\nDensity=200\r\nPaperSize=\"Letter\"\r\n\r\n"
              "[Widget_w]\r\nDensity=600\r\nField1=\"one\"\r\nPassword=\"126-626466\"\r\n");
    open();
    Widget_Class w(q("w"));
    w.setSettingsStore(&store);
    ASSERT_TRUE(w.Load());
    EXPECT_TRUE(w.isLoaded());
    EXPECT_TRUE(w.ChangesSaved());
    EXPECT_EQ(w.Density(), 600);              // the item's own value
    EXPECT_EQ(w.PaperSize(), q("Letter"));    // the defaults section's value
    EXPECT_DOUBLE_EQ(w.CustomHeight(), 11.0); // the built-in default
    EXPECT_TRUE(w.HasColour());
    EXPECT_EQ(w.Field(1), q("one"));
    EXPECT_EQ(w.Field(2), QString());
    EXPECT_EQ(w.Password(), q("abc"));
    // The item has no Backup key, so the value is the 200 stored under Density in the defaults
    // section. Neither the item's own Density of 600 nor the built-in 5 of Backup is used.
    EXPECT_EQ(w.Backup(), 200) << "Backup's defaults value is read under Density";
    EXPECT_TRUE(texts().contains(q("Loading Widget w")));
    EXPECT_TRUE(texts().contains(q("Widget loaded w Successfully")));

    // The defaults section gained the missing keys, written at its next whole write.
    EXPECT_FALSE(fileBytes().contains("CustomHeight"));
    // The load added the missing defaults in memory only. Saving the section writes them out, so
    // the next check can see them.
    store.INIFile().SaveSection(q("WIDGET DEFAULTS"));
    const QByteArray bytes = fileBytes();
    EXPECT_TRUE(bytes.contains("[WIDGET DEFAULTS]\r\nDensity=200\r\nPaperSize=\"Letter\"\r\nUseADF=False\r\n"
                               "HasColour=True\r\nCustomHeight=11\r\nPassword=\"\"\r\nField0=\"\"\r\n"))
        << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("Backup")) << "no defaults key of its own";
    EXPECT_FALSE(bytes.contains("Counter=0\r\n\r\n")) << "an always-stored key has no defaults entry";
}

TEST_F(SettingsObjects, SavedSectionHoldsOnlyWhatDiffersFromTheDefaults)
{
    writeFile("[WIDGET DEFAULTS]\r\nDensity=200\r\n\r\n[Widget_w]\r\nDensity=600\r\nPaperSize=\"Legal\"\r\n");
    open();
    Widget_Class w(q("w"));
    w.setSettingsStore(&store);
    ASSERT_TRUE(w.Load());
    // 200 equals the defaults section's value, so the key disappears although the built-in default
    // is 300. PaperSize has no entry there and is measured against the built-in A4.
    w.setDensity(200);
    w.setPaperSize(q("A4"));
    w.setField(q("x"), 2);
    w.setUseADF(true);
    ASSERT_TRUE(w.Save());
    const QByteArray bytes = fileBytes();
    const qsizetype at = bytes.indexOf("[Widget_w]");
    ASSERT_GE(at, 0);
    // The comparison runs to the end of the file. Counter is written at its default of 0 because
    // it is an always-stored key, and the keys follow the order of the key table.
    EXPECT_EQ(bytes.mid(at), QByteArray("[Widget_w]\r\nUseADF=True\r\nField2=\"x\"\r\nCounter=0\r\n"));
}

TEST_F(SettingsObjects, SavedValuesLoadBackEqual)
{
    open();
    Widget_Class w(q("Mixed Case"));
    w.setSettingsStore(&store);
    ASSERT_TRUE(w.Load());
    // The values are chosen to be awkward for a text file: a negative number, a fraction, inner
    // quotes and an equals sign.
    w.setDensity(-7);
    w.setCustomHeight(8.25);
    w.setPaperSize(q("Custom \"quoted\""));
    w.setPassword(q("s3cret"));
    w.setField(q("a=b"), 0);
    w.setCounter(3);
    ASSERT_TRUE(w.Save());

    // Dropping the cache makes the second store read the file. The name in other case shows that
    // sections are found whatever their case.
    ProfileFile::DropCache();
    SettingsStore_Class other;
    other.setFileName(path());
    Widget_Class back(q("MIXED CASE"));
    back.setSettingsStore(&other);
    ASSERT_TRUE(back.Load());
    EXPECT_TRUE(back.SameValuesAs(w));
    EXPECT_EQ(back.PaperSize(), q("Custom \"quoted\""));
    back.setDensity(1);
    EXPECT_FALSE(back.SameValuesAs(w));
    EXPECT_FALSE(fileBytes().contains("s3cret")) << "passwords are stored scrambled";
}

TEST_F(SettingsObjects, AutoSaveWritesEachValueAtOnce)
{
    open();
    Widget_Class w(q("w"));
    w.setSettingsStore(&store);
    ASSERT_TRUE(w.Load());
    w.setAutoSave(true);
    w.setDensity(999);
    EXPECT_TRUE(fileBytes().contains("[Widget_w]\r\nDensity=999\r\n"));
    // 300 is the built-in default, so the automatic save removes the key where it wrote 999
    // before.
    w.setDensity(300);
    EXPECT_FALSE(fileBytes().contains("Density=")) << "back at its default: gone from the file";
    w.setCounter(0);
    EXPECT_TRUE(fileBytes().contains("Counter=0")) << "an always-stored key is written whatever its value";
}

TEST_F(SettingsObjects, AutoLoadReadsTheStoreOnEveryRead)
{
    open();
    Widget_Class w(q("w"));
    w.setSettingsStore(&store);
    w.setAutoLoad(true);
    // There was no Load: with AutoLoad on, the read itself goes to the store and falls back to the
    // built-in 300.
    EXPECT_EQ(w.Density(), 300);
    // The store is changed behind the object's back. The next read returns 450, so the value is
    // not kept from the earlier read.
    store.SaveLongSetting(q("Widget_w"), q("Density"), 450);
    EXPECT_EQ(w.Density(), 450);
}

TEST_F(SettingsObjects, CopyToWritesOnlyIntoTheTargetStore)
{
    open();
    SettingsStore_Class exportStore;
    exportStore.setFileName(path("Export.cfg"));
    Widget_Class source(q("src"));
    source.setSettingsStore(&store);
    ASSERT_TRUE(source.Load());
    source.setDensity(1200);
    source.setAutoLoad(true);
    // The density of 1200 is unsaved at this point. The copy must take it from memory and leave
    // the source's file as it is.
    const QByteArray before = fileBytes();

    Widget_Class target(q("src"));
    target.setSettingsStore(&exportStore);
    target.setAutoSave(true);
    source.setAutoLoad(false);
    ASSERT_TRUE(source.CopyTo(target));
    EXPECT_TRUE(target.isLoaded());
    EXPECT_FALSE(source.AutoLoad());
    EXPECT_FALSE(source.AutoSave());
    EXPECT_TRUE(target.AutoSave()) << "flags are as they were before the copy";
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(fileBytes("Export.cfg").contains("[Widget_src]\r\nDensity=1200\r\n"));
}

TEST_F(SettingsObjects, AutoModeScopesNestAndPutBackThePairTheyFound)
{
    struct Case
    {
        bool autoLoad, autoSave;
    };
    // The pair with both flags on is left out because the setters do not allow it.
    for (const Case start : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "AutoLoad " << start.autoLoad << ", AutoSave " << start.autoSave);
        Widget_Class w(q("w"));
        w.setAutoLoad(start.autoLoad);
        w.setAutoSave(start.autoSave);
        {
            const AutoModeScope saving(w, false, true);
            {
                const AutoModeScope loading(w, true, false);
                EXPECT_TRUE(w.AutoLoad());
                EXPECT_FALSE(w.AutoSave());
            }
            EXPECT_FALSE(w.AutoLoad()) << "the inner scope puts back the outer scope's pair";
            EXPECT_TRUE(w.AutoSave());
        }
        EXPECT_EQ(w.AutoLoad(), start.autoLoad);
        EXPECT_EQ(w.AutoSave(), start.autoSave);
        try {
            const AutoModeScope detached(w, false, false);
            // Field has the indexes 0 to 2, so this raises while the scope is open, and unwinding
            // the stack runs the scope's destructor.
            w.setField(q("x"), 3); // out of range: raises
        } catch (const AppError&) {
        }
        EXPECT_EQ(w.AutoLoad(), start.autoLoad) << "an exception puts the pair back too";
        EXPECT_EQ(w.AutoSave(), start.autoSave);
    }
}

// Load, save and copy run in bulk mode and leave the bulk mode of the store as they
// found it: a caller that holds its own writes back keeps doing so afterwards.
TEST_F(SettingsObjects, LoadSaveAndCopyPutBackTheBulkModeTheyFound)
{
    writeFile("[Widget_w]\r\nDensity=600\r\n");
    open();
    SettingsStore_Class exportStore;
    exportStore.setFileName(path("Export.cfg"));
    Widget_Class w(q("w")), copy(q("w"));
    w.setSettingsStore(&store);
    copy.setSettingsStore(&exportStore);
    // Each step names the ini object whose bulk mode it may change. For CopyTo that is the
    // target's store, not the source's. Load stands first because Save does nothing on an object
    // that was not loaded.
    const struct
    {
        const char* what;
        std::function<bool()> run;
        FastINI_Class& ini;
    } steps[] = {{"Load", [&] { return w.Load(); }, store.INIFile()},
                 {"Save", [&] { return w.Save(); }, store.INIFile()},
                 {"CopyTo", [&] { return w.CopyTo(copy); }, exportStore.INIFile()}};
    // Both starting modes are needed: an operation that simply switched bulk saving off at its end
    // would pass with false alone.
    for (const bool start : {true, false})
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << step.what << " with bulk saving " << start);
            step.ini.setBulkSave(start);
            EXPECT_TRUE(step.run());
            EXPECT_EQ(step.ini.BulkSave(), start);
        }
    EXPECT_TRUE(fileBytes("Export.cfg").contains("Density=600"));
}

TEST_F(SettingsObjects, FailedCopyLeavesTheTargetUnloaded)
{
    open();
    Widget_Class source(q("src"));
    source.setSettingsStore(&store);
    ASSERT_TRUE(source.Load());
    Widget_Class target(q("t")); // no store
    // The target has no store to write to, so the copy fails. The target must not count as loaded,
    // or a later Save could write incomplete values.
    EXPECT_FALSE(source.CopyTo(target));
    EXPECT_FALSE(target.isLoaded());
}

TEST_F(SettingsObjects, DeletedObjectCannotLoad)
{
    writeFile("[Widget_w]\r\nDensity=5\r\n\r\n[Other]\r\nk=1\r\n");
    open();
    Widget_Class w(q("w"));
    w.setSettingsStore(&store);
    ASSERT_TRUE(w.Load());
    // Delete removes the object's own section, leaves [Other] alone and lets go of the store.
    // Without a store the Load below returns false and logs the error.
    EXPECT_TRUE(w.Delete());
    EXPECT_EQ(w.SettingsStore(), nullptr);
    EXPECT_EQ(fileBytes(), QByteArray("[Other]\r\nk=1\r\n"));
    EXPECT_FALSE(w.Load());
    EXPECT_TRUE(texts().contains(q("Widget loaded w with Errors")));
}

TEST_F(SettingsObjects, PasswordTheFileCannotHoldIsRefusedWhereItIsSet)
{
    Widget_Class w(q("w"));
    w.setPassword(q("fine"));
    try {
        // The setter raises before it changes anything, so the earlier password survives. The
        // error carries the property's name as its source.
        w.setPassword(QString(QChar(0xFF)));
        ADD_FAILURE() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), -100001);
        EXPECT_EQ(e.source(), q("Password"));
    }
    EXPECT_EQ(w.Password(), q("fine"));
}

TEST_F(SettingsObjects, IndexOutsideAnIndexedPropertyIsRefused)
{
    Widget_Class w(q("w"));
    // Field is declared with indexed(3), so 3 is the first index past the end. Setter and getter
    // both check the range.
    EXPECT_THROW(w.setField(q("x"), 3), AppError);
    EXPECT_THROW(w.Field(-1), AppError);
}

TEST_F(SettingsObjects, SaveThatCannotWriteTheFileFails)
{
    open();
    Widget_Class w(q("w"));
    w.setSettingsStore(&store);
    ASSERT_TRUE(w.Load());
    // A save that works first shows that the later failure comes from the locked folder.
    ASSERT_TRUE(w.Save());
    w.setDensity(42);
    // The immutable attribute stops entries from being created, renamed or removed in the folder,
    // even for root, whom permission bits would not stop. Setting it needs privileges and a file
    // system that supports it, otherwise the test is skipped.
    if (QProcess::execute(q("chattr"), {q("+i"), tmp.path()}) != 0)
        GTEST_SKIP() << "chattr is not available here";
    const bool saved = w.Save();
    // The attribute is taken off before the checks, since the folder could not be cleaned up while
    // it is set.
    QProcess::execute(q("chattr"), {q("-i"), tmp.path()});
    EXPECT_FALSE(saved);
    EXPECT_TRUE(texts().contains(q("Widget saved w with Errors")));
    EXPECT_FALSE(w.AutoSave()) << "flags are put back on failure too";
}

TEST_F(SettingsObjects, FailedSavePutsBackTheBulkModeItFound)
{
    open();
    Widget_Class w(q("w"));
    w.setSettingsStore(&store);
    ASSERT_TRUE(w.Load());
    w.setDensity(42);
    // Bulk saving is on before the failing save, so an early exit that left it switched off would
    // show.
    store.INIFile().setBulkSave(true);
    if (QProcess::execute(q("chattr"), {q("+i"), tmp.path()}) != 0)
        GTEST_SKIP() << "chattr is not available here";
    const bool saved = w.Save();
    QProcess::execute(q("chattr"), {q("-i"), tmp.path()});
    EXPECT_FALSE(saved);
    EXPECT_TRUE(store.INIFile().BulkSave());
}

TEST_F(SettingsObjects, FixedSectionKindWritesEveryKeyWhateverItsValue)
{
    open();
    Station_Class s;
    s.setSettingsStore(&store);
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.Refresh(), 15);
    s.setLastUser(q("ann"));
    ASSERT_TRUE(s.Save());
    // This kind has no defaults section to compare with, so Refresh_Rate is written although 15 is
    // its built-in default. The sections come in the order of the key table.
    EXPECT_EQ(fileBytes(),
              QByteArray("[Settings]\r\nLastUser=\"ann\"\r\n\r\n[Batch]\r\nRefresh_Rate=15\r\n"));
}
