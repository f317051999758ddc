/*
 * Checks job properties computed from stored keys, stored values that read back as another text,
 * older keys upgraded on load, and keys that depart from the common default rule. The tests of
 * computed properties mostly use a job without a store, so setters and getters work in memory. The
 * others write a settings file as text, open the fixture's store, load a job through it and
 * compare its getters, the cached section and the bytes on disk. Cache and file are checked apart
 * because an upgrade changes the cached section at once but the file only when something saves it.
 * Loops that rewrite the file drop the cache before they open it again.
 */
#include "foundation/AppError.h"
#include "settings/JobFixture.h"

#include <gtest/gtest.h>

// Worked-out properties: no key, computed from the stored ones.

TEST_F(Jobs, CreateTextFollowsTheOutputFileType)
{
    struct Case
    {
        const char* fileType;
        bool searchablePDF;
        bool createText;
    };
    // PDF, in either case, follows the searchable switch; Txt, RTF and xls create text even with
    // the switch off. TIF, PDFA and an empty type give false although the switch is on, so "PDFA"
    // must not be matched by its first three letters.
    const Case cases[] = {
        {"PDF", true, true},  {"pdf", true, true},   {"pdf", false, false},
        {"Txt", false, true}, {"RTF", false, true},  {"xls", false, true},
        {"TIF", true, false}, {"PDFA", true, false}, {"", true, false},
    };
    JobSettings_Class job;
    // One job serves all cases, so both setters run in every round; otherwise a value of the
    // previous case would carry over.
    for (const Case& c : cases) {
        job.setProfileFileType(q(c.fileType));
        job.setUseTextSearchablePDF(c.searchablePDF);
        EXPECT_EQ(job.CreateText(), c.createText) << c.fileType << ' ' << c.searchablePDF;
    }
}

TEST_F(Jobs, DeskewTypeIndexComparesTheExactName)
{
    // The match is by case and by every character: "preserve crop" and "Preserve Crop " with its
    // trailing blank both miss index 2. A miss gives 0, the same index as "Normal", "Fax" and an
    // empty type.
    const std::pair<const char*, int32_t> cases[] = {
        {"Normal", 0},
        {"Fax", 0},
        {"Adjust Size", 1},
        {"Preserve Crop", 2},
        {"preserve crop", 0},
        {"Preserve Resize", 3},
        {"Preserve Resample", 4},
        {"Preserve PicResize", 5},
        {"", 0},
        {"Preserve Crop ", 0},
    };
    JobSettings_Class job;
    for (const auto& [type, index] : cases) {
        job.setIEDeskewType(q(type));
        EXPECT_EQ(job.IEDeskewTypeIndex(), index) << type;
    }
}

TEST_F(Jobs, FolderImportDepthFromTheSubFolderSwitches)
{
    struct Case
    {
        bool subFolders, multiLevel;
        int32_t depth;
    };
    // The multi-level switch counts only while subfolders are on: alone it still gives 0. With
    // both on the result is -1, which is no count of levels, so callers cannot compare the depth
    // as a plain number.
    const Case cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, -1}};
    JobSettings_Class job;
    for (const Case& c : cases) {
        job.setIncludeSubDirectories(c.subFolders);
        job.setIncludeMultiLevelSubDirectories(c.multiLevel);
        EXPECT_EQ(job.MaximumFolderImportDepth(), c.depth) << c.subFolders << c.multiLevel;
    }
}

TEST_F(Jobs, BlackSeparatorUpToSixtyFivePercentWhite)
{
    // The value is in hundredths of a percent, so 6500 is 65 % and the limit itself still counts
    // as black; 6501 is the first value that does not.
    const std::pair<int32_t, bool> cases[] = {
        {6500, true}, {6501, false}, {1000, true}, {0, true}, {9990, false}};
    JobSettings_Class job;
    for (const auto& [white, black] : cases) {
        job.setSeperatorPageWhitePercent(white);
        EXPECT_EQ(job.UseBlackSeparator(), black) << white;
    }
}

TEST_F(Jobs, IntegrationTypeDisplayNamesBothWays)
{
    const std::pair<const char*, const char*> codes[] = {
        {"NONE", "None"},
        {"APPEND", "Append To Files/Create New Files"},
        {"PREPEND", "Prepend To Files/Create New Files"},
        {"EMAIL", "Email"},
        {"FTP", "FTP"},
        {"DOCSOPEN39X", "Hummingbird DOCSOpen 3.9.X"},
        {"POWERDOCS40", "Hummingbird DM 4.0/5.0/6.0"},
        {"TRIM43", "TRIM Captura 4.3"},
        {"TRIM50", "TRIM Context"},
        {"ZDX", "ZDX"},
        {"DOCUSHARE", "Xerox DocuShare"},
        {"ODMA", "ODMA Interface"},
    };
    JobSettings_Class job;
    for (const auto& [code, display] : codes) {
        job.setIntegrationType(q(code));
        EXPECT_EQ(job.IntegrationTypeFull(), q(display)) << code;
        // Clearing the code first makes the next check depend on the display-name setter; the code
        // set above would otherwise satisfy it even if that setter did nothing.
        job.setIntegrationType(QString());
        job.setIntegrationTypeFull(q(display));
        EXPECT_EQ(job.IntegrationType(), q(code)) << display;
    }
    // Reading is by exact code: "ftp" in lower case, unknown text and an empty code all show as
    // "None". DOCUSHARE30 has a display name too, but one it shares with DOCUSHARE, so it does not
    // survive a round trip.
    const std::pair<const char*, const char*> gets[] = {
        {"DOCUSHARE30", "Xerox DocuShare"}, {"junk", "None"}, {"ftp", "None"}, {"", "None"}};
    for (const auto& [code, display] : gets) {
        job.setIntegrationType(q(code));
        EXPECT_EQ(job.IntegrationTypeFull(), q(display)) << code;
    }
    // The setter also takes older display names and turns them into current codes. It takes
    // display names only: the code "DOCUSHARE" given here ends as NONE, as does a display name in
    // the wrong case.
    const std::pair<const char*, const char*> lets[] = {
        {"Hummingbird PowerDOCS 4.0/5.0", "POWERDOCS40"},
        {"TRIM Context 5.X", "TRIM50"},
        {"Xerox DocuShare 3.0", "DOCUSHARE"},
        {"xerox docushare", "NONE"},
        {"DOCUSHARE", "NONE"},
    };
    for (const auto& [display, code] : lets) {
        job.setIntegrationTypeFull(q(display));
        EXPECT_EQ(job.IntegrationType(), q(code)) << display;
    }
    // Set and read texts can differ: the older name becomes POWERDOCS40, and that code reads back
    // under its current name.
    job.setIntegrationTypeFull(q("Hummingbird PowerDOCS 4.0/5.0"));
    EXPECT_EQ(job.IntegrationTypeFull(), q("Hummingbird DM 4.0/5.0/6.0"));
}

TEST_F(Jobs, DisabledFeatureSwitchesChangeOnlyTheirOwnBit)
{
    open();
    auto job = loaded("j");
    // With auto-save on, each setter writes the file at once, so the bytes can be checked without
    // a call to Save.
    job->setAutoSave(true);
    // The switches share one number: print is 1, delete 2 and save 4. Adding save to 1 gives 5;
    // taking delete from 7 gives 5 again, with the other two bits untouched.
    job->setDisableFeatures(1);
    EXPECT_TRUE(job->DisablePrint());
    EXPECT_FALSE(job->DisableSave());
    job->setDisableSave(true);
    EXPECT_EQ(job->DisableFeatures(), 5);
    EXPECT_TRUE(fileBytes().contains("DisableFeatures=5\r\n"));
    job->setDisableFeatures(7);
    job->setDisableDelete(false);
    EXPECT_EQ(job->DisableFeatures(), 5);
    EXPECT_TRUE(fileBytes().contains("DisableFeatures=5\r\n"));
    EXPECT_FALSE(job->DisableDelete());
    // Clearing 1 and 4 from 5 leaves 0. That equals the default, so the key is removed rather than
    // written as 0.
    job->setDisablePrint(false);
    job->setDisableSave(false);
    EXPECT_EQ(job->DisableFeatures(), 0);
    EXPECT_FALSE(fileBytes().contains("DisableFeatures")) << "back at its default";
}

// Stored values that read as another text.

TEST_F(Jobs, StoredIntegrationTypesReadAsTheirCodes)
{
    // The stored text may be a code or a display name, current or older, and each is turned into
    // its code. Case matters here too: "Email" is a display name and reads as EMAIL, while "Ftp"
    // and "none" match nothing and give NONE.
    const std::pair<const char*, const char*> cases[] = {
        {"TRIM Context 5.X", "TRIM50"},
        {"Xerox DocuShare 3.0", "DOCUSHARE"},
        {"DOCUSHARE30", "DOCUSHARE"},
        {"Ftp", "NONE"},
        {"none", "NONE"},
        {"Email", "EMAIL"},
        {"ODMA Interface", "ODMA"},
        {"APPEND", "APPEND"},
        {"", "NONE"},
        {"TRIM Captura 4.3", "TRIM43"},
    };
    for (const auto& [stored, code] : cases) {
        // Each round rewrites the same file, so the cached sections of the round before must go
        // first or the job could read those.
        ProfileFile::DropCache();
        writeFile("[Settings_j]\r\nIntegrationType=\"" + QByteArray(stored) + "\"\r\n");
        open();
        auto job = loaded("j");
        EXPECT_EQ(job->IntegrationType(), q(code)) << stored;
        // With auto-load off the getter cannot go back to the store, so the next check sees the
        // field alone.
        job->setAutoLoad(false);
        EXPECT_EQ(job->IntegrationType(), q(code)) << "the field holds what the read returned";
    }
}

TEST_F(Jobs, EmptyScannerChoicesReadAsNone)
{
    // Only the exact text "None" and an empty value become "(None)". "none" and "(none)" pass
    // through unchanged, so code that tests for no choice cannot count on one spelling.
    const std::pair<const char*, const char*> cases[] = {
        {"None", "(None)"}, {"", "(None)"}, {"(none)", "(none)"}, {"Red", "Red"}, {"none", "none"}};
    for (const auto& [stored, read] : cases) {
        ProfileFile::DropCache();
        writeFile("[Settings_j]\r\nHalfTones=\"" + QByteArray(stored) + "\"\r\nDropout=\"" +
                  QByteArray(stored) + "\"\r\n");
        open();
        auto job = loaded("j");
        EXPECT_EQ(job->HalfTones(), q(read)) << stored;
        EXPECT_EQ(job->Dropout(), q(read)) << stored;
    }
}

TEST_F(Jobs, NoUploadNameReadsEmpty)
{
    // Only the exact "_None" reads as empty; the lower-case form in the second section is kept as
    // an ordinary name.
    writeFile("[Settings_j]\r\nUploadName=\"_None\"\r\n\r\n[Settings_k]\r\nUploadName=\"_none\"\r\n");
    open();
    EXPECT_EQ(loaded("j")->UploadName(), QString());
    EXPECT_EQ(loaded("k")->UploadName(), q("_none"));
    // A job without a store returns just what was set, because the translation belongs to reading
    // a stored value and not to the setter or the field.
    JobSettings_Class detached;
    detached.setUploadName(q("_None"));
    EXPECT_EQ(detached.UploadName(), q("_None")) << "only stored values are read otherwise";
}

// Older stored forms, upgraded while the job loads.

TEST_F(Jobs, OlderOCREngineKeysUpgrade)
{
    struct Case
    {
        const char* section;
        int32_t engine;
    };
    // UseOCREngine1=True gives 0 whatever else stands there. When it is False, UseOP12 gives 1,
    // UseOP14 gives 2 and UseOP15 gives 3, asked in that order: with both UseOP12 and UseOP14 True
    // the result is 1. With none of them True it is 0.
    const Case cases[] = {
        {"UseOCREngine1=False\r\nUseOP14=True\r\n", 2},
        {"UseOCREngine1=False\r\nUseOP12=False\r\nUseOP15=True\r\n", 3},
        {"UseOCREngine1=False\r\nUseOP12=True\r\nUseOP14=True\r\n", 1},
        {"UseOCREngine1=True\r\nUseOP12=True\r\n", 0},
        {"UseOCREngine1=False\r\n", 0},
        // Not the older form without UseOCREngine1: the defaults value.
        {"UseOP14=True\r\n", 3},
        // The key itself wins over the old ones.
        {"OCR_Engine=1\r\nUseOCREngine1=False\r\nUseOP15=True\r\n", 1},
        {"", 3},
    };
    for (const Case& c : cases) {
        ProfileFile::DropCache();
        // The defaults value 3 tells an upgraded 0 from a missing value: "UseOCREngine1=False"
        // alone must give 0, while an empty section falls back to 3.
        const QByteArray original =
            "[JOB DEFAULTS]\r\nOCR_Engine=3\r\n\r\n[Settings_j]\r\n" + QByteArray(c.section);
        writeFile(original);
        open();
        auto job = loaded("j");
        EXPECT_EQ(job->OCREngine(), c.engine) << c.section;
        // The old keys leave the cached section even where they did not decide the value, as when
        // OCR_Engine itself was present.
        for (const char* old : {"UseOCREngine1", "UseOP12", "UseOP14", "UseOP15"})
            EXPECT_FALSE(cached("Settings_j", old)) << c.section << old;
        EXPECT_EQ(fileBytes(), original) << "loading writes nothing";
        ASSERT_TRUE(job->Save());
        const QByteArray saved = section("Settings_j");
        // An upgraded value follows the common rule on saving: 3 equals the defaults section and
        // leaves no key, while 0, 1 and 2 are written.
        EXPECT_EQ(saved.contains("OCR_Engine="), c.engine != 3) << saved.toStdString();
        if (c.engine != 3) {
            EXPECT_TRUE(saved.contains("OCR_Engine=" + QByteArray::number(c.engine) + "\r\n"));
        }
        EXPECT_FALSE(saved.contains("UseO")) << saved.toStdString();
    }
}

TEST_F(Jobs, OlderInputSourceKeyUpgrades)
{
    // True becomes 1 and False becomes 0, but an InputSource already stored wins, so the third
    // case stays 3.
    const std::pair<const char*, int32_t> cases[] = {
        {"ImportZDXIndexFile=True\r\n", 1},
        {"ImportZDXIndexFile=False\r\n", 0},
        {"ImportZDXIndexFile=True\r\nInputSource=3\r\n", 3},
        {"", 0},
    };
    for (const auto& [stored, source] : cases) {
        ProfileFile::DropCache();
        writeFile("[Settings_j]\r\n" + QByteArray(stored));
        open();
        auto job = loaded("j");
        EXPECT_EQ(job->InputSource(), source) << stored;
        EXPECT_FALSE(cached("Settings_j", "ImportZDXIndexFile"));
        ASSERT_TRUE(job->Save());
        // 0 is the default, so InputSource is written only for the sources 1 and 3.
        EXPECT_EQ(section("Settings_j").contains("InputSource=" + QByteArray::number(source) + "\r\n"),
                  source != 0);
        EXPECT_FALSE(section("Settings_j").contains("ImportZDXIndexFile"));
    }
}

TEST_F(Jobs, UpgradedValueEqualToTheDefaultsLeavesNoKey)
{
    // The old keys upgrade to 2, the very value of the defaults section. Saving must then remove
    // the old form without putting OCR_Engine in its place.
    writeFile(
        "[JOB DEFAULTS]\r\nOCR_Engine=2\r\n\r\n[Settings_j]\r\nUseOCREngine1=False\r\nUseOP14=True\r\n");
    open();
    auto job = loaded("j");
    EXPECT_EQ(job->OCREngine(), 2);
    ASSERT_TRUE(job->Save());
    EXPECT_EQ(section("Settings_j"), "[Settings_j]\r\n" + alwaysStored() + pagesToScan());
}

TEST_F(Jobs, UpgradedValueSurvivesAutoLoadReadsAndAnEarlyWriteOfTheSection)
{
    writeFile("[Settings_j]\r\nUseOCREngine1=False\r\nUseOP12=True\r\n");
    open();
    JobSettings_Class job(q("j"));
    job.setSettingsStore(&store);
    // Auto-load lets the getter read the store without a call to Load, so the upgrade has to
    // happen inside that first read.
    job.setAutoLoad(true);
    EXPECT_EQ(job.OCREngine(), 1);
    // By now the old keys are gone from the cached section. Had the upgrade not put OCR_Engine=1
    // there, this read would fall back to the default.
    EXPECT_EQ(job.OCREngine(), 1) << "the second read finds the upgraded key";
    // Some other code writes the cached section before the job is saved.
    store.INIFile().SaveSection(q("Settings_j"));
    // Only the upgraded key stands here. The keys that every saved job holds are absent because
    // the job itself has not been saved yet.
    EXPECT_EQ(section("Settings_j"), QByteArray("[Settings_j]\r\nOCR_Engine=1\r\n"));
}

// Faults mended.

TEST_F(Jobs, TitleCaseFileNamesFallBackToTheDefaultsSection)
{
    // Job "j" has no section and takes True from the defaults; "off" has its own False, which must
    // win over them.
    writeFile(
        "[JOB "
        "DEFAULTS]\r\nForceTitleCaseFilename=True\r\n\r\n[Settings_off]\r\nForceTitleCaseFilename=False\r\n");
    open();
    auto job = loaded("j");
    EXPECT_TRUE(job->ForceTitleCaseFilename());
    // True equals the defaults section, so saving leaves no key, and the next load finds True
    // again only through the fallback.
    job->setForceTitleCaseFilename(true);
    ASSERT_TRUE(job->Save());
    EXPECT_FALSE(section("Settings_j").contains("ForceTitleCaseFilename"));
    EXPECT_TRUE(loaded("j")->ForceTitleCaseFilename()) << "set True reads back True";
    EXPECT_FALSE(loaded("off")->ForceTitleCaseFilename());
}

TEST_F(Jobs, SentenceCaseKeyOfOlderVersionsBecomesTheTitleCaseKey)
{
    // In the second section the two keys disagree: the newer one wins with False, and the older
    // one is still dropped from the cache.
    writeFile("[Settings_j]\r\nForceSentenceCaseForFilename=True\r\n\r\n"
              "[Settings_both]\r\nForceSentenceCaseForFilename=True\r\nForceTitleCaseFilename=False\r\n");
    open();
    auto job = loaded("j");
    EXPECT_TRUE(job->ForceTitleCaseFilename());
    EXPECT_FALSE(cached("Settings_j", "ForceSentenceCaseForFilename"));
    EXPECT_FALSE(loaded("both")->ForceTitleCaseFilename());
    EXPECT_FALSE(cached("Settings_both", "ForceSentenceCaseForFilename"));

    ASSERT_TRUE(job->Save());
    EXPECT_TRUE(section("Settings_j").contains("ForceTitleCaseFilename=True\r\n"));
    EXPECT_FALSE(section("Settings_j").contains("ForceSentenceCase"));
    // Switched off again: the old key cannot bring the old value back.
    job->setForceTitleCaseFilename(false);
    ASSERT_TRUE(job->Save());
    EXPECT_FALSE(loaded("j")->ForceTitleCaseFilename());
}

TEST_F(Jobs, HighSpeedQADisplayHasOneBuiltInDefault)
{
    open();
    JobSettings_Class writer(q("w"));
    writer.setSettingsStore(&store);
    writer.setAutoSave(true);
    writer.setDisplayImagesForHighSpeedQA(true); // the write runs first here
    // Nothing was loaded before the write, so the write itself put the built-in True into the
    // defaults section. It then found the job's value equal to it and stored no key for the job.
    EXPECT_EQ(
        store.INIFile().GetSetting(q("JOB DEFAULTS"), q("DisplayImagesForHighSpeedQA"), QString(), false),
        q("True"));
    EXPECT_FALSE(cached("Settings_w", "DisplayImagesForHighSpeedQA"));
    EXPECT_TRUE(loaded("w")->DisplayImagesForHighSpeedQA());
    // A job that was never written reads the same default, so the write path and the read path
    // agree on it.
    EXPECT_TRUE(loaded("other")->DisplayImagesForHighSpeedQA());
}

// Indexed keys and keys apart from the common rule.

TEST_F(Jobs, IndexedKeysShareTheDefaultsOfIndexZero)
{
    writeFile(
        "[JOB "
        "DEFAULTS]\r\nDocushareCustomName0=\"Ref\"\r\n\r\n[Settings_j]\r\nDocushareCustomName1=\"Own\"\r\n");
    open();
    auto job = loaded("j");
    // Index 1 has a key of its own; index 2 has none and takes "Ref" from the key of index 0 in
    // the defaults section.
    EXPECT_EQ(job->DocushareCustomName(0), q("Ref"));
    EXPECT_EQ(job->DocushareCustomName(1), q("Own"));
    EXPECT_EQ(job->DocushareCustomName(2), q("Ref"));
    EXPECT_EQ(job->DocushareCustomLength(2), q("0"));
    job->setAutoSave(true);
    job->setDocushareCustomName(q("Other"), 2);
    EXPECT_TRUE(fileBytes().contains("DocushareCustomName2=\"Other\"\r\n"));
    // The comparison on writing uses index 0 of the defaults as well, so "Ref" at index 2 counts
    // as default and its key goes.
    job->setDocushareCustomName(q("Ref"), 2);
    EXPECT_FALSE(fileBytes().contains("DocushareCustomName2"));
    job->setMandatoryDocushareCustomField(true, 1);
    EXPECT_TRUE(fileBytes().contains("MandatoryDocushareCustomField1=True\r\n"));
    // The defaults section must not gain keys for index 1 or 2, since the one of index 0 answers
    // for them all.
    for (const char* key : {"DocushareCustomName1", "DocushareCustomName2", "MandatoryDocushareCustomField1"})
        EXPECT_FALSE(cached("JOB DEFAULTS", key)) << key;
    // Valid indexes are 0 to 2; one past the end and a negative one throw, on writing as on
    // reading.
    EXPECT_THROW(job->setDocushareCustomName(q("x"), 3), AppError);
    EXPECT_THROW(job->DocushareCustomValue(-1), AppError);
}

TEST_F(Jobs, KeysWrittenWithoutComparisonStayAtTheirDefault)
{
    // All three defaults differ from what the job must return, so a lookup in this section would
    // show up in the checks below.
    writeFile("[JOB DEFAULTS]\r\nUpdateAuditDatabase=False\r\nPagesToScan=5\r\nDefInputDirectory=\"/x\"\r\n");
    open();
    auto job = loaded("j");
    EXPECT_TRUE(job->UpdateAuditDatabase()) << "no defaults section for this key";
    EXPECT_EQ(job->PagesToScan(), 999);
    EXPECT_EQ(job->DefInputDirectory(), q("/data/velmora/Input"));
    // Each of the three values set below equals its default and is still written.
    // DefInputDirectory is not set, so auto-save adds no line for it.
    job->setAutoSave(true);
    job->setPagesToScan(999);
    job->setUpdateAuditDatabase(true);
    job->setDefOutputDirectory(q("/data/velmora/Output"));
    EXPECT_EQ(section("Settings_j"),
              QByteArray("[Settings_j]\r\nPagesToScan=999\r\nUpdateAuditDatabase=True\r\n"
                         "DefOutputDirectory=\"/data/velmora/Output\"\r\n"));
}

TEST_F(Jobs, RenamedKeysAndScrambledValues)
{
    writeFile("[JOB DEFAULTS]\r\nUseADF=False\r\n");
    open();
    auto job = loaded("j");
    job->setAutoSave(true);
    // The key is not always spelt like the property: the login goes under FTPImportLogin0, and no
    // key of the property's own name may appear.
    job->setFTPImportUser(q("ann"));
    EXPECT_TRUE(fileBytes().contains("FTPImportLogin0=\"ann\"\r\n"));
    EXPECT_FALSE(fileBytes().contains("FTPImportUser"));
    job->setbrightness(90);
    EXPECT_TRUE(fileBytes().contains("Brightness=90\r\n"));
    job->setTRIMDatabaseName(q("46"));
    EXPECT_TRUE(fileBytes().contains("TRIMDatabase=\"46\"\r\n"));
    // "45" is the built-in default, so going back to it removes the key that "46" had created.
    job->setTRIMDatabaseName(q("45"));
    EXPECT_FALSE(fileBytes().contains("TRIMDatabase="));
    job->setUseADF(true);
    EXPECT_TRUE(fileBytes().contains("UseADF=True\r\n"));
    job->setUseADF(false);
    // Only the job's section is searched, because the defaults section holds a UseADF line of its
    // own.
    EXPECT_FALSE(section("Settings_j").contains("UseADF"));
    job->setPDFOwnerPassword(q("owner"));
    EXPECT_TRUE(fileBytes().contains("PDFOwnerPassword="));
    // The password is stored scrambled. The search is case-sensitive, so the "Owner" in the key
    // name does not match and only the plain value would.
    EXPECT_FALSE(fileBytes().contains("owner"));
    job->setPDFOwnerPassword(QString());
    EXPECT_FALSE(fileBytes().contains("PDFOwnerPassword"));
}
