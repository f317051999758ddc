/*
 * Checks the table of stored job keys, the built-in defaults, and how whole jobs are loaded, saved
 * and copied between stores. The common path is to write a settings file as text, open a store on
 * it, load jobs, change values and compare the saved section with the exact text expected. A save
 * writes only values that differ from the defaults section of the store it goes to, plus a few
 * keys that are written regardless. The expected texts also fix the order of the keys, so
 * reordering what a save writes breaks these tests even when the values are right.
 */
#include "foundation/AppError.h"
#include "foundation/Scrambler.h"
#include "settings/JobFixture.h"
#include "settings/JobsSettings_Collection.h"
#include "support/DefaultLocale.h"

#include <QSet>
#include <gtest/gtest.h>

TEST_F(Jobs, KeyTableHoldsEveryStoredJobSetting)
{
    const auto keys = JobSettings_Class::keyEntries();
    EXPECT_EQ(keys.size(), 314u);
    QSet<QString> seen;
    int indexed = 0;
    for (const KeyEntry& k : keys) {
        // Keys are compared in lower case, so two that differ only in case count as duplicates.
        EXPECT_FALSE(seen.contains(q(k.key).toLower())) << k.key;
        seen.insert(q(k.key).toLower());
        // An index count of zero marks a plain property; the indexed ones all hold three values.
        if (k.options.indexCount) {
            EXPECT_EQ(k.options.indexCount, 3) << k.property;
            ++indexed;
        }
    }
    EXPECT_EQ(indexed, 7);
    // Each indexed property is already counted once among the 314 and adds two more fields: 314 +
    // 7 * 2 = 328, the number of slots checked next.
    EXPECT_EQ(JobSettings_Class::Kind().fieldCount(), 314 + 7 * 2);
    EXPECT_EQ(JobSettings_Class::Kind().slots().size(), 328u);

    // Properties whose key is spelt otherwise.
    const std::pair<int, const char*> renamed[] = {
        {JobSettings_Class::Key_brightness, "Brightness"},
        {JobSettings_Class::Key_TRIMConfirmEachProfile, "TRIMConfirmCheck"},
        {JobSettings_Class::Key_FTPImportServer, "FTPImportServer0"},
        {JobSettings_Class::Key_FTPImportUser, "FTPImportLogin0"},
        {JobSettings_Class::Key_FTPImportPassword, "FTPImportPassword0"},
        {JobSettings_Class::Key_FTPFolder, "FtpFolder"},
        {JobSettings_Class::Key_DocuShareServerURL, "DocuShareServerUrl"},
        {JobSettings_Class::Key_TRIMDatabaseName, "TRIMDatabase"},
        {JobSettings_Class::Key_ImageBaseFilename, "ImageBaseFileName"},
        {JobSettings_Class::Key_LastPapersize, "LastPaperSize"},
        {JobSettings_Class::Key_SeperatorPageWhitePercent, "PctWhite"},
        {JobSettings_Class::Key_BlankPageWhitePercent, "PctWhiteBP"},
        {JobSettings_Class::Key_OCREngine, "OCR_Engine"},
        {JobSettings_Class::Key_UseTwainSettings, "UseTWAINSettings"},
    };
    // The Key_ constants serve as positions in the table, so their order and the order of its
    // entries must stay in step; a new key goes into both at the same place.
    for (const auto& [key, stored] : renamed)
        EXPECT_STREQ(keys[static_cast<size_t>(key)].key, stored);
    EXPECT_EQ(keys[JobSettings_Class::Key_POP3Password].type, KeyType::Encrypted);
    EXPECT_EQ(keys[JobSettings_Class::Key_CustomWidth].type, KeyType::Double);
}

TEST_F(Jobs, NewJobReadsItsBuiltInDefaults)
{
    // No file was written, so every value below comes from the built-in defaults or from the user
    // settings of the fixture.
    open();
    auto job = loaded("New");
    EXPECT_EQ(job->PaperSize(), q("A4"));
    EXPECT_EQ(job->BarcodeMaskEndingColumn(), 255);
    EXPECT_EQ(job->BarcodeFixedPageCount(), -1);
    EXPECT_EQ(job->BarcodeType(), q("UNKNOWN"));
    EXPECT_EQ(job->Barcode2Type(), q("NONE"));
    EXPECT_EQ(job->brightness(), 128);
    EXPECT_DOUBLE_EQ(job->CustomWidth(), 8.5);
    EXPECT_TRUE(job->TRIMConfirmEachProfile());
    EXPECT_TRUE(job->DisplayImagesForHighSpeedQA());
    EXPECT_TRUE(job->UpdateAuditDatabase());
    EXPECT_EQ(job->FilesToImport(), q("*.tif|*.jpg|*.pdf|*.bmp|*.gif|*.png"));
    EXPECT_EQ(job->TRIMDatabaseName(), q("45"));
    EXPECT_EQ(job->IntegrationType(), q("NONE"));
    EXPECT_EQ(job->HalfTones(), q("(None)"));
    EXPECT_EQ(job->EDRMSBarcodeName(), q("_Default"));
    // Index 2 has no default of its own and takes the one shared by the three indexes.
    EXPECT_EQ(job->DocushareCustomType(2), q("String"));
    EXPECT_EQ(job->DefOutputDirectory(), q("/data/velmora/Output"));
    EXPECT_EQ(job->PagesToScan(), 999);
    EXPECT_TRUE(texts().contains(q("Loading Job New")));
    EXPECT_TRUE(texts().contains(q("Job loaded New Successfully")));

    // The defaults section gained the keys it lacked, but none for the keys without one.
    EXPECT_TRUE(cached("JOB DEFAULTS", "TRIMConfirmCheck"));
    // Read from the section this way, a text value still has its quotes.
    EXPECT_EQ(store.INIFile().GetSetting(q("JOB DEFAULTS"), q("PaperSize"), QString(), false), q("\"A4\""));
    // An indexed property leaves one entry in the defaults section, under index 0; the keys of
    // index 1 and 2 must not appear.
    EXPECT_TRUE(cached("JOB DEFAULTS", "DocushareCustomName0"));
    for (const char* key : {"DocushareCustomName1", "DocushareCustomName2", "DefOutputDirectory",
                            "DefInputDirectory", "PagesToScan", "UpdateAuditDatabase"})
        EXPECT_FALSE(cached("JOB DEFAULTS", key)) << key;
}

TEST_F(Jobs, FoldersDefaultBesideTheSettingsFileUntilTheUserSettingsAnswer)
{
    // The user settings must go before the job loads, because they would otherwise supply the
    // folder.
    userSettings.reset();
    open();
    auto job = loaded("New");
    // Without them the input folder lies beside the settings file, while the page count keeps its
    // 999.
    EXPECT_EQ(job->DefInputDirectory(), tmp.file(q("Input")));
    EXPECT_EQ(job->PagesToScan(), 999);
}

// Three jobs: one with values of its own, one stored by an older version, one never saved.
TEST_F(Jobs, ThreeJobsLoadUpgradeAndSaveOnlyWhatDiffersFromTheDefaults)
{
    // "Plain" is listed but has no section. "Legacy" holds old keys, an unknown key "Note", and a
    // Density equal to the defaults, which should vanish on saving.
    const QByteArray original =
        "[Settings]\r\nSettingNames=\"Front Desk;Legacy;Plain\"\r\n\r\n"
        "[JOB DEFAULTS]\r\nDensity=200\r\nOCR_Engine=0\r\n\r\n"
        "[Settings_Front Desk]\r\nDensity=600\r\nUseADF=True\r\nPaperSize=\"Letter\"\r\n"
        "DocushareCustomName1=\"Client\"\r\nUpdateAuditDatabase=False\r\nPagesToScan=20\r\n\r\n"
        "[Settings_Legacy]\r\nNote=kept\r\nUseOCREngine1=False\r\nUseOP14=True\r\nImportZDXIndexFile=True\r\n"
        "IntegrationType=\"TRIM Context 5.X\"\r\nForceSentenceCaseForFilename=True\r\nHalfTones=\"None\"\r\n"
        "UploadName=\"_None\"\r\nDensity=200\r\n";
    writeFile(original);
    open();
    JobsSettings_Collection jobs;
    jobs.setSettingsStore(&store);
    // This load yields the list of names; the values are checked only after CompleteLoad.
    ASSERT_TRUE(jobs.Load(false));
    EXPECT_EQ(jobs.jobnames(), (QStringList{q("Front Desk"), q("Legacy"), q("Plain")}));
    ASSERT_TRUE(jobs.CompleteLoad());

    // The item is found although the name is written in another case than in the list.
    const auto legacy = jobs.Item(q("legacy"));
    EXPECT_EQ(legacy->OCREngine(), 2);
    EXPECT_EQ(legacy->InputSource(), 1);
    EXPECT_EQ(legacy->IntegrationType(), q("TRIM50"));
    EXPECT_EQ(legacy->IntegrationTypeFull(), q("TRIM Context"));
    EXPECT_TRUE(legacy->ForceTitleCaseFilename());
    EXPECT_EQ(legacy->HalfTones(), q("(None)"));
    EXPECT_EQ(legacy->UploadName(), QString());
    EXPECT_EQ(legacy->Density(), 200);
    const auto front = jobs.Item(q("Front Desk"));
    EXPECT_EQ(front->Density(), 600);
    EXPECT_EQ(front->DocushareCustomName(1), q("Client"));
    EXPECT_FALSE(front->UpdateAuditDatabase());
    EXPECT_EQ(front->PagesToScan(), 20);

    // The old keys left the cached section at once; the file is untouched until the save.
    for (const char* key : {"UseOCREngine1", "UseOP14", "ImportZDXIndexFile", "ForceSentenceCaseForFilename"})
        EXPECT_FALSE(cached("Settings_Legacy", key)) << key;
    EXPECT_EQ(fileBytes(), original);

    ASSERT_TRUE(jobs.Save(true));
    // The keys come out in the order of the save, not that of the file: Density stood first and is
    // now third. The two folder keys are new, since they are written even when the job never had
    // them.
    EXPECT_EQ(section("Settings_Front Desk"),
              QByteArray("[Settings_Front Desk]\r\nUseADF=True\r\nPaperSize=\"Letter\"\r\nDensity=600\r\n"
                         "UpdateAuditDatabase=False\r\nDocushareCustomName1=\"Client\"\r\n"
                         "DefInputDirectory=\"/data/velmora/Input\"\r\n"
                         "DefOutputDirectory=\"/data/velmora/Output\"\r\nPagesToScan=20\r\n\r\n"));
    // The unknown "Note" line survives the save. HalfTones, UploadName and Density leave no key
    // because their values now equal the defaults, and the integration type is stored as its code.
    EXPECT_EQ(section("Settings_Legacy"),
              "[Settings_Legacy]\r\nNote=kept\r\n" + alwaysStored() +
                  "ForceTitleCaseFilename=True\r\nIntegrationType=\"TRIM50\"\r\nOCR_Engine=2\r\n" +
                  pagesToScan() + "InputSource=1\r\n\r\n");
    // A job without a section gets one on its first save, as the keys written regardless need a
    // place. It is the last in the file, so no blank line follows it.
    EXPECT_EQ(section("Settings_Plain"), "[Settings_Plain]\r\n" + alwaysStored() + pagesToScan());
    EXPECT_TRUE(fileBytes().contains("[JOB DEFAULTS]\r\nDensity=200\r\nOCR_Engine=0\r\n\r\n"))
        << "the defaults section is not written by saving jobs";
    EXPECT_TRUE(texts().contains(q("Saving Job settings")));
    EXPECT_TRUE(texts().contains(q("Saving Jobs")));
}

TEST_F(Jobs, JobSavedWithAllDefaultsKeepsOnlyTheKeysWrittenWithoutComparison)
{
    writeFile("[JOB DEFAULTS]\r\nUseADF=True\r\nPaperSize=\"Legal\"\r\nDocushareCustomName0=\"Ref\"\r\n\r\n"
              "[Settings_j]\r\nUseADF=True\r\nPaperSize=\"Letter\"\r\nPOP3Password=\"126-626466\"\r\n"
              "DocushareCustomName2=\"Other\"\r\n");
    open();
    auto job = loaded("j");
    // The stored text is scrambled; the getter returns it in plain form.
    EXPECT_EQ(job->POP3Password(), q("abc"));
    // The three values are set to what the defaults hold: "Legal" from the section, an empty
    // password, and for index 2 the "Ref" of index 0. UseADF is not touched, yet its key goes too,
    // because the loaded True already equals the default.
    job->setPaperSize(q("Legal"));
    job->setPOP3Password(QString());
    job->setDocushareCustomName(q("Ref"), 2);
    ASSERT_TRUE(job->Save());
    EXPECT_EQ(section("Settings_j"), "[Settings_j]\r\n" + alwaysStored() + pagesToScan());
}

TEST_F(Jobs, DecimalSettingsLoadTheSameUnderAnyLocale)
{
    // A custom paper width stored as "8.268" inches is 8.268 under a locale that writes
    // "8,268" and groups digits with "." (German), not 8268.
    for (const QLocale& locale : DefaultLocale::variety()) {
        SCOPED_TRACE(locale.name().toStdString());
        DefaultLocale scope(locale);
        // Every round must write the file anew, since the save below leaves a width of 8.75 in it
        // for the next locale.
        writeFile("[Settings_j]\r\nCustomWidth=8.268\r\nCustomHeight=11.693\r\n");
        ProfileFile::DropCache();
        open();
        auto job = loaded("j");
        EXPECT_DOUBLE_EQ(job->CustomWidth(), 8.268);
        EXPECT_DOUBLE_EQ(job->CustomHeight(), 11.693);
        // 8.75 has an exact binary form, so the stored text can be compared digit by digit; it
        // must have a decimal point under every locale.
        job->setCustomWidth(8.5 + 0.25);
        ASSERT_TRUE(job->Save());
        EXPECT_TRUE(section("Settings_j").contains("CustomWidth=8.75\r\n"));
    }
}

TEST_F(Jobs, CopyIntoAnotherStoreWritesTheDifferingValuesWithTheCustomFieldsIndexByIndex)
{
    // The same Density is the job's own value in the source but the default in the target, so the
    // copy should leave it out.
    writeFile("[Settings_src]\r\nDensity=400\r\nSecondsToIgnoreFile=2\r\n");
    writeFile("[JOB DEFAULTS]\r\nDensity=400\r\nDocushareCustomType0=\"Date\"\r\n", "Export.cfg");
    open();
    auto source = loaded("src");
    source->setDocuShareAutoSave(true);
    // The indexes are set from 2 down to 0, while the expected text lists them from 0 up: the
    // order comes from the copy, not from the setters. Only index 1 is mandatory, and False is the
    // default, so just one such key is written.
    for (int i = 2; i >= 0; --i) {
        source->setDocushareCustomName(q("Name%1").arg(i), i);
        source->setDocushareCustomValue(q("Value%1").arg(i), i);
        source->setMandatoryDocushareCustomField(i == 1, i);
    }
    // Index 1 now equals the target's default "Date" and gets no key. Indexes 0 and 2 still have
    // the source's default "String"; that differs from the target's, so it must be written out or
    // they would read back as "Date".
    source->setDocushareCustomType(q("Date"), 1);
    source->setTRIMPassword(q("pw"));
    source->setProfileDOCNAME(q("Doc"));
    source->setSeperatorPageWhitePercent(6500);

    SettingsStore_Class exportStore;
    exportStore.setFileName(path("Export.cfg"));
    JobSettings_Class target(q("src"));
    target.setSettingsStore(&exportStore);
    const QByteArray before = fileBytes();
    // The copy writes the target's file itself; no Save follows before the file is read. The
    // target also counts as loaded without a call to Load.
    ASSERT_TRUE(source->CopyTo(target));
    EXPECT_TRUE(target.isLoaded());
    EXPECT_EQ(fileBytes(), before) << "the source's store is not written";
    // Written: what differs from the target store's defaults (Density 400 and custom type
    // "Date" are its defaults, for every index), the keys written without comparison, and
    // the seven custom-field properties index by index.
    EXPECT_EQ(
        section("Settings_src", "Export.cfg"),
        "[Settings_src]\r\nUpdateAuditDatabase=True\r\nDocuShareAutoSave=True\r\n"
        "DocushareCustomName0=\"Name0\"\r\nDocushareCustomType0=\"String\"\r\n"
        "DocushareCustomValue0=\"Value0\"\r\n"
        "DocushareCustomName1=\"Name1\"\r\nMandatoryDocushareCustomField1=True\r\n"
        "DocushareCustomValue1=\"Value1\"\r\n"
        "DocushareCustomName2=\"Name2\"\r\nDocushareCustomType2=\"String\"\r\n"
        "DocushareCustomValue2=\"Value2\"\r\n"
        "ProfileDOCNAME=\"Doc\"\r\nTRIMPassword=\"" +
            EncryptString(q("pw")).toUtf8() +
            "\"\r\n"
            "DefInputDirectory=\"/data/velmora/Input\"\r\nDefOutputDirectory=\"/data/velmora/Output\"\r\n"
            "PctWhite=6500\r\n" +
            pagesToScan());

    // The copy reads back equal from its own store.
    ProfileFile::DropCache();
    // With the cache dropped, a second store has to take the values from the file and not from
    // what the copy left in memory.
    SettingsStore_Class again;
    again.setFileName(path("Export.cfg"));
    // The name in capitals finds the section "Settings_src", so section names match regardless of
    // case.
    JobSettings_Class back(q("SRC"));
    back.setSettingsStore(&again);
    ASSERT_TRUE(back.Load());
    // Equality covers values that have no key in the copy as well: Density 400 and the type of
    // index 1 come from the target's defaults section.
    EXPECT_TRUE(back.SameValuesAs(*source));
    EXPECT_EQ(back.DocushareCustomType(1), q("Date"));
    EXPECT_EQ(back.TRIMPassword(), q("pw"));
}
