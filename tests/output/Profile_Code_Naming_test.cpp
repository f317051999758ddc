/*
 * Runs document naming against real files in temporary folders and checks the file name,
 * sub-folder, messages and questions that come out. A test sets the job's switches and the shared
 * barcode, input and output values, runs the automatic or non-automatic rule, then reads the
 * result from name() and subFolder. Later tests go below those rules to the in-use test, the
 * sub-version search, the destination's last check and the numeric folder ranges. State carries
 * over within a test: subFolder is both input and output of a run, so it is cleared before a run
 * that stands for a new document, and a file has to be touched before its name counts as taken.
 */
#include "output/NamingFixture.h"

#include "foundation/Crypt_Code.h"

#include <gtest/gtest.h>

using namespace Profile_Code;

// ---- Numbered base names and page numbers ----------------------------------------------

TEST_F(NamingTest, NumberedBaseNamesFromTheJobsBaseNameAndCounter)
{
    struct Case
    {
        const char* base;
        int32_t number;
        int32_t fill;
        bool operatorNames;
        const char* name;
    };
    const Case cases[] = {
        {"Scan_", 7, 4, false, "Scan_0007.tif"},
        {"Scan_", 7, 0, false, "Scan_7.tif"},
        {"Scan_", 12345, 3, false, "Scan_12345.tif"}, // a longer number is not cut
        {"Scan__A", 0, 0, false, "Scan_A.tif"},       // "__" made "_" without a number only
        {"Scan__A", 2, 2, false, "Scan__A02.tif"},
        {"", 0, 0, false, "Velm_no_name.tif"},
        {"", 0, 0, true, "Enter_the_filename.tif"},
        {"", 3, 3, false, "003.tif"},
        {"../Scan", 2, 2, false, "..Scan02.tif"}, // separators removed: one name in the folder
        {"//", 0, 0, false, ""},                  // nothing a file name may hold
    };
    for (const Case& c : cases) {
        job.setImageBaseFilename(QString::fromUtf8(c.base));
        job.setImageBaseNumber(c.number);
        job.setImageBaseNumberFillZeros(c.fill);
        // The third argument, false here, keeps the barcode values untouched; the last one, true,
        // asks for token expansion, which changes nothing for these bases because they hold no
        // tokens.
        EXPECT_EQ(BuildImageBaseFileName(context, documentTime, false, workFile, c.operatorNames, true),
                  QString::fromUtf8(c.name))
            << c.base << ' ' << c.number;
    }
}

TEST_F(NamingTest, BaseNameTokensAreExpandedOnlyWhenAskedAndTheBarcodeValueFollowsTheNumberedName)
{
    // The file needs real content because the MD5 token is replaced by the digest of this file.
    workFile = root.write(QStringLiteral("Cache/~Velmoraprofile.tif"), QByteArray("page bytes"));
    job.setImageBaseFilename(QStringLiteral("Scan_<<S3>>_<<MD5>>_"));
    job.setImageBaseNumber(7);
    job.setImageBaseNumberFillZeros(2);
    barcodes(QStringLiteral("RAW"), QStringLiteral("RAW"));
    // The expected text is put together from the same digest function, so the test does not depend
    // on a fixed digest. It has no extension, since the barcode value is stored without one while
    // the file name gets ".tif".
    const QString expanded =
        QStringLiteral("Scan_20240131_") + Crypt_Code::GetFileMD5String(workFile) + QStringLiteral("_07");

    // With the third argument false the name is built but the barcode value stays RAW. The same
    // call with true returns the same name and also replaces the barcode value with it.
    EXPECT_EQ(BuildImageBaseFileName(context, documentTime, false, workFile, false, true), expanded + ".tif");
    EXPECT_EQ(Barcodes().FoundBarcodeValue, QStringLiteral("RAW"));
    EXPECT_EQ(BuildImageBaseFileName(context, documentTime, true, workFile, false, true), expanded + ".tif");
    EXPECT_EQ(Barcodes().FoundBarcodeValue, expanded);
    // Without expansion the base name is proposed as written (less what a name may not hold).
    EXPECT_EQ(BuildImageBaseFileName(context, documentTime, false, workFile, false, false),
              QStringLiteral("Scan_S3_MD5_07.tif"));

    // The automatic run's own rule expands the same tokens; tokens naming what naming does
    // not have (the page number) stay, less what a name may not hold.
    job.setImageBaseFilename(QStringLiteral("Doc_<<S3>>_<<PAGENBR>>"));
    // Without a counter the automatic rule numbers by sub-version, which is why "(1)" follows the
    // name although no such file exists yet. The unknown token loses its angle brackets in
    // cleaning and its text remains.
    job.setImageBaseNumber(0);
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("Doc_20240131_PAGENBR(1).tif"));
}

// The suffix goes between the base name and the extension, so the file type survives.
TEST_F(NamingTest, PageNumberSuffixFollowsTheFormat)
{
    struct Case
    {
        const char* name;
        int32_t page;
        const char* format;
        const char* result;
    };
    // Zeros in the format set a minimum number of digits and other characters are copied: page 12
    // with "_0" gives "_12", and page 1234 with "00" keeps its four digits.
    const Case cases[] = {
        {"Doc.tif", 3, "000", "Doc003.tif"},
        {"Doc.tif", 1, "0000", "Doc0001.tif"},
        {"Doc.pdf", 12, "_0", "Doc_12.pdf"},
        {"Doc.tif", 1234, "00", "Doc1234.tif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddPageNumberSuffix(QString::fromUtf8(c.name), c.page, QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.result));
}

// ---- Automatic runs without barcodes ----------------------------------------------------

TEST_F(NamingTest, AutomaticRunNumbersByCounterOrBySubVersionsOfTheBaseName)
{
    job.setImageBaseFilename(QStringLiteral("Scan_"));
    job.setImageBaseNumber(7);
    job.setImageBaseNumberFillZeros(4);
    // The counter is in use and Scan_0007.tif is free, so the name is taken as built, without a
    // sub-version.
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("Scan_0007.tif"));
    EXPECT_EQ(subFolder, QString());
    EXPECT_EQ(job.ImageBaseNumber(), 7); // advanced after the document, not by naming

    // Without a counter every document of a base name is a sub-version, the first too.
    job.setImageBaseFilename(QStringLiteral("Scan__A"));
    // Setting the counter to 0 switches the same job from counter names to sub-versions.
    job.setImageBaseNumber(0);
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("Scan_A(1).tif"));
    // Naming does not create the document, so the file is made here. Without it the next run would
    // find (1) free and give the same name again.
    touch(name());
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("Scan_A(2).tif"));

    job.setImageBaseFilename(QString());
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("Velm_no_name.tif"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

TEST_F(NamingTest, Md5NamesComeFromTheWorkFile)
{
    workFile = root.write(QStringLiteral("Cache/~Velmoraprofile.tif"), QByteArray("page bytes"));
    job.setUseMD5_AsFilename(true);
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), Crypt_Code::GetFileMD5String(workFile) + QStringLiteral(".tif"));
    // An MD5 digest written in hexadecimal has 32 characters, and ".tif" adds 4.
    EXPECT_EQ(name().size(), 36);

    // Text output is renamed to its digest after conversion: the work file's name for now.
    job.setProfileFileType(QStringLiteral("PDF"));
    // The digest has to describe the finished file, and text conversion still changes it, so
    // naming cannot use the work file's digest here.
    job.setUseTextSearchablePDF(true);
    ASSERT_TRUE(nonAutoName());
    EXPECT_EQ(name(), QStringLiteral("~Velmoraprofile.tif"));

    // No work file, no digest: the document is not named after nothing.
    job.setProfileFileType(QStringLiteral("TIF"));
    // The path points at a file that was not written, so there is nothing to take a digest of and
    // naming has to fail with a message.
    workFile = root.file(QStringLiteral("Cache/missing.tif"));
    EXPECT_FALSE(autoName());
    EXPECT_TRUE(refusedWithMessage());
}

// ---- Retained input names and sub-folders -----------------------------------------------

TEST_F(NamingTest, RetainedSubFolderComesFromBelowTheInputFolder)
{
    // The switch matters to the function itself: with it off, at the end of this test, the input
    // folder is ignored and the sub-folder passed in comes back as it was.
    job.setRetainImportSubdirectory(true);
    const QString in = inputFolder();
    // subFolder is what naming has built so far, for example from a barcode; inputSubFolder is
    // where the input file was found, either as a full path or relative to the input folder.
    struct Case
    {
        QString subFolder;
        QString inputSubFolder;
        QString result;
    };
    // A full path loses the input folder's part, so in + "/2024/Jan" becomes "/2024/Jan".
    // Backslashes become slashes, and a relative folder gets a leading slash when it fills an
    // empty sub-folder. An input folder can replace a barcode folder, as /Post does with /B12, but
    // Post leaves Keep alone. A path that is not below the input folder comes back whole, so later
    // steps still have to check it.
    const Case cases[] = {
        {QString(), QString(), QString()},
        {QStringLiteral("/B12"), QString(), QStringLiteral("/B12")},
        {QString(), in + QStringLiteral("/2024/Jan"), QStringLiteral("/2024/Jan")},
        {QString(), in.toUpper() + QStringLiteral("/2024"),
         QStringLiteral("/2024")}, // without regard to case
        {QStringLiteral("/B12"), in + QStringLiteral("/Post"), QStringLiteral("/Post")},
        {QString(), QStringLiteral("2024\\Jan"), QStringLiteral("/2024/Jan")},
        {QStringLiteral("/B12"), QStringLiteral("\\Post"), QStringLiteral("/Post")},
        {QStringLiteral("Keep"), QStringLiteral("Post"), QStringLiteral("Keep")},
        // A folder beside the input folder whose name begins alike is not below it.
        {QString(), in + QStringLiteral("box/x"), in + QStringLiteral("box/x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetainedSubFolder(job, c.subFolder, c.inputSubFolder), c.result)
            << c.subFolder.toStdString() << " | " << c.inputSubFolder.toStdString();
    job.setRetainImportSubdirectory(false);
    EXPECT_EQ(RetainedSubFolder(job, QStringLiteral("/B12"), in + QStringLiteral("/Post")),
              QStringLiteral("/B12"));
}

TEST_F(NamingTest, InputFileNamesAreKeptWithTheirSubFolderAndSubVersions)
{
    // With both switches on, the name comes from the input file's base name and the folder from
    // its place below the input folder. The base name is given without an extension; naming adds
    // ".tif".
    job.setRetainImportFilename(true);
    job.setRetainImportSubdirectory(true);
    Startup().InputFileBaseName = QStringLiteral("Letter");
    Startup().InputSubFolder = inputFolder() + QStringLiteral("/Post");
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("Letter.tif"));
    EXPECT_EQ(subFolder, QStringLiteral("/Post"));

    // The taken name lies in Post and not in the output folder itself, so getting (1) shows that
    // the search includes the retained sub-folder.
    touch(QStringLiteral("Post/Letter.tif"));
    // The previous run left "/Post" here. Clearing it lets the next run work the folder out again
    // as for a new document.
    subFolder.clear();
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("Letter(1).tif"));

    // Without automatic sub-versions the name is kept (the destination settles it).
    job.setAutoCreateSubVersions(false);
    // The file Post/Letter.tif still exists, so the unchanged name below comes from the switch and
    // not from a free name.
    subFolder.clear();
    ASSERT_TRUE(nonAutoName());
    EXPECT_EQ(name(), QStringLiteral("Letter.tif"));
    EXPECT_EQ(subFolder, QStringLiteral("/Post"));
}

// The collision test looks at the name the document is given: a base name kept in the
// input file's sub-folder is protected, and a file named like the input file does not
// rename the document after the input file.
TEST_F(NamingTest, RetainedSubFolderWithBaseNameTestsTheBaseName)
{
    // Only the folder is retained; the file name switch stays off, so the name comes from the base
    // name and counter.
    job.setRetainImportSubdirectory(true);
    job.setImageBaseFilename(QStringLiteral("Scan_"));
    job.setImageBaseNumber(7);
    job.setImageBaseNumberFillZeros(4);
    Startup().InputFileBaseName = QStringLiteral("Letter");
    Startup().InputSubFolder = inputFolder() + QStringLiteral("/Post");
    // Letter.tif is a decoy: it is taken in the right folder, but it is not the name this document
    // gets and must not lead to a sub-version.
    touch(QStringLiteral("Post/Letter.tif"));
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("Scan_0007.tif"));

    // Naming did not advance the counter, so the next run proposes Scan_0007 again and now finds
    // it taken in Post.
    touch(QStringLiteral("Post/Scan_0007.tif"));
    subFolder.clear();
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("Scan_0007(1).tif"));
}

// ---- Sub-versions and the in-use test ---------------------------------------------------

TEST_F(NamingTest, ANameIsInUseByItselfItsPdfTwinOrItsFirstPageFile)
{
    // files is what lies in the folder beforehand. The name tested is Doc.tif throughout, so a row
    // differs by the files present and by whether pages go into one file.
    struct Case
    {
        QStringList files;
        bool multiPage;
        bool inUse;
    };
    // A multi-page document is one file, so Doc0001.tif does not clash with it. A single-page job
    // writes its first page under that name, so there it does. Doc0002.tif and Doc(1).tif do not
    // count, because neither is the name itself, its PDF twin or the first page file. Case is
    // ignored in both the base name and the extension.
    const Case cases[] = {
        {{}, true, false},
        {{QStringLiteral("Doc.tif")}, true, true},
        {{QStringLiteral("Doc.pdf")}, true, true},
        {{QStringLiteral("Doc.PDF")}, true, true},
        {{QStringLiteral("doc.tif")}, true, true},
        {{QStringLiteral("Doc0001.tif")}, true, false},
        {{QStringLiteral("Doc0001.tif")}, false, true},
        {{QStringLiteral("Doc0001.pdf")}, false, true},
        {{QStringLiteral("Doc0002.tif"), QStringLiteral("Doc(1).tif")}, false, false},
    };
    // The in-use test builds the first page's name from this format: page 1 with "0000" turns
    // Doc.tif into Doc0001.tif.
    job.setPageNumberFormat(QStringLiteral("0000"));
    for (const Case& c : cases) {
        // A fresh folder for each row keeps one row's files from making the next row's name look
        // taken.
        TempFolder folder;
        for (const QString& file : c.files)
            folder.write(file, QByteArray());
        job.setMultiPage(c.multiPage);
        EXPECT_EQ(OutputNameInUse(job, folder.file(QStringLiteral("Doc.tif"))), c.inUse)
            << c.files.join(u',').toStdString() << ' ' << c.multiPage;
    }
}

// The third argument asks for a message about the new sub-version. The fourth tells the function
// to clear the document's busy flag when no number is free.
TEST_F(NamingTest, SubVersionsTakeTheFirstFreeNumberUpTo999)
{
    touch(QStringLiteral("Doc.tif"));
    EXPECT_EQ(NameSubVersion(context, out(QStringLiteral("Doc.tif")), false, false),
              QStringLiteral("Doc(1).tif"));
    touch(QStringLiteral("Doc(1).tif"));
    // A PDF twin occupies a number too. With (1) and (3) taken the first gap is (2), and once (2)
    // is touched as well the search goes past (3) and gives (4).
    touch(QStringLiteral("Doc(3).pdf"));
    EXPECT_EQ(NameSubVersion(context, out(QStringLiteral("Doc.tif")), true, false),
              QStringLiteral("Doc(2).tif"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Creating sub version Doc(2)")});
    EXPECT_EQ(boxes.requests().back().style, MsgBoxStyle::Information);
    touch(QStringLiteral("Doc(2).tif"));
    EXPECT_EQ(NameSubVersion(context, out(QStringLiteral("Doc.tif")), false, false),
              QStringLiteral("Doc(4).tif"));

    // Fills the whole range, including numbers already taken above, so that the search has no gap
    // left to return.
    for (int i = 1; i <= 999; ++i)
        touch(QStringLiteral("Doc(%1).tif").arg(i));
    // The flag is set by hand to tell the two failures apart: with the last argument false it
    // stays set, with true it is cleared. Both calls return an empty name, which callers must
    // treat as a failure.
    document.IsBusy = true;
    EXPECT_EQ(NameSubVersion(context, out(QStringLiteral("Doc.tif")), false, false), QString());
    EXPECT_EQ(messages().back(), QStringLiteral("Unable to create sub version, all 999 are already in use!"));
    EXPECT_EQ(boxes.requests().back().style, MsgBoxStyle::Critical);
    EXPECT_TRUE(document.IsBusy);
    EXPECT_EQ(NameSubVersion(context, out(QStringLiteral("Doc.tif")), false, true), QString());
    EXPECT_FALSE(document.IsBusy);
}

// With every sub-version taken the document has no name: naming fails instead of handing
// an empty name on, whichever rule asked for the sub-version.
TEST_F(NamingTest, NoFreeSubVersionFailsNaming)
{
    // The plain name has to be taken as well; otherwise D34.tif would be free and no sub-version
    // would be looked for.
    touch(QStringLiteral("D34.tif"));
    for (int i = 1; i <= 999; ++i)
        touch(QStringLiteral("D34(%1).tif").arg(i));
    barcodeJob();
    barcodes(QStringLiteral("D34"), QStringLiteral("D34"));

    struct Case
    {
        bool autoSubVersions;
        int answer; // the overwrite question's answer
    };
    // There are two ways to reach the sub-version search: automatically, with no question, or by
    // answering No when asked whether to overwrite. An answer of 0 stands for a row in which no
    // question is expected.
    for (const Case& c : {Case{true, 0}, Case{false, MsgBoxResult::No}}) {
        job.setAutoCreateSubVersions(c.autoSubVersions);
        if (c.answer) boxes.queueAnswer(c.answer);
        // Reset in each round so that the check after the run proves this round's own abort and
        // not one left by the round before.
        Output().ProfileAborted = false;
        EXPECT_FALSE(autoName()) << c.autoSubVersions;
        EXPECT_EQ(name(), QString());
        EXPECT_EQ(messages().back(),
                  QStringLiteral("Unable to create sub version, all 999 are already in use!"));
        EXPECT_TRUE(Output().ProfileAborted);
    }

    // The base name's own sub-versions and the retained input name run out the same way.
    job.setFixedPageCount(0);
    // The loop above left this switch off. With it on again and no counter, the base name D34
    // searches (1) to (999) and finds them taken.
    job.setAutoCreateSubVersions(true);
    job.setImageBaseFilename(QStringLiteral("D34"));
    job.setImageBaseNumber(0);
    EXPECT_FALSE(autoName());
    job.setRetainImportFilename(true);
    Startup().InputFileBaseName = QStringLiteral("D34");
    EXPECT_FALSE(autoName());
}

// ---- Barcode names and sub-folders ------------------------------------------------------

TEST_F(NamingTest, BarcodeNamesAndSubFoldersFollowTheSwitches)
{
    // The first four switches choose the file name and the next four the sub-folder. Both groups
    // have the same order: document value, header value, then the same two for the second mask.
    struct Case
    {
        const char* label;
        bool fileName, headerFileName, fileName2, headerFileName2;
        bool subDir, headerSubDir, subDir2, headerSubDir2;
        const char* name;
        const char* subFolder;
        const char* barcodeText;
    };
    // Document value D34 (second mask M2, raw RAW-D34), batch header B12 (second mask H2);
    // the job's base name gives Img_3.tif.
    const Case cases[] = {
        {"document name", true, false, false, false, false, false, false, false, "D34.tif", "", "D34"},
        {"header and document name", true, true, false, false, false, false, false, false, "B12_D34.tif", "",
         "D34"},
        {"second mask name", false, false, true, false, false, false, false, false, "M2.tif", "", "M2"},
        {"both second mask names", false, false, true, true, false, false, false, false, "H2_M2.tif", "",
         "M2"},
        {"first mask wins", true, false, true, false, false, false, false, false, "D34.tif", "", "D34"},
        {"header name, document folder", false, true, false, false, true, false, false, false, "B12.tif",
         "/D34", "D34"},
        {"both folders", true, false, false, false, true, true, false, false, "D34.tif", "/B12/D34", "D34"},
        {"second mask folders", true, false, false, false, false, false, true, true, "D34.tif", "/H2/M2",
         "D34"},
        {"first mask folders win", true, false, false, false, true, false, true, false, "D34.tif", "/D34",
         "D34"},
        {"folder only: base name", false, false, false, false, true, false, false, false, "Img_3.tif", "/D34",
         "RAW-D34"},
    };
    // A fixed page count of -1 together with a real barcode type turns barcode naming on for both
    // kinds of run. The base name set below is used in the row that has folder switches but no
    // file name switch.
    job.setFixedPageCount(-1);
    job.setBarcodeType(QStringLiteral("CODE39"));
    job.setImageBaseFilename(QStringLiteral("Img_"));
    job.setImageBaseNumber(3);
    // The eight switches are written for each row, so nothing carries over from the row before.
    for (const Case& c : cases) {
        job.setUseBarcodeAsFileName(c.fileName);
        job.setBatchHeaderUseBarcodeAsFileName(c.headerFileName);
        job.setUseBarcodeAsFileName2(c.fileName2);
        job.setBatchHeaderUseBarcodeAsFileName2(c.headerFileName2);
        job.setUseBarcodeAsSubDirectoryName(c.subDir);
        job.setBatchHeaderUseBarcodeAsSubDirectoryName(c.headerSubDir);
        job.setUseBarcodeAsSubDirectoryName2(c.subDir2);
        job.setBatchHeaderUseBarcodeAsSubDirectoryName2(c.headerSubDir2);
        for (bool automatic : {true, false}) {
            // The values are, in order, the raw barcode, its first and second mask, and the batch
            // header's first and second mask. They are set again before each run because a run can
            // change them.
            barcodes(QStringLiteral("RAW-D34"), QStringLiteral("D34"), QStringLiteral("M2"),
                     QStringLiteral("B12"), QStringLiteral("H2"));
            subFolder.clear();
            barcodeText.clear();
            // The raw text starts out different from the masked values, so the check on
            // barcodeText shows which value naming chose: D34 for the first mask, M2 for the
            // second. It stays raw when the name comes from the base name.
            context.userBarcodeText = QStringLiteral("RAW-D34");
            ASSERT_TRUE(automatic ? autoName() : nonAutoName()) << c.label;
            EXPECT_EQ(name(), QString::fromUtf8(c.name)) << c.label;
            EXPECT_EQ(subFolder, QString::fromUtf8(c.subFolder)) << c.label;
            EXPECT_EQ(barcodeText, QString::fromUtf8(c.barcodeText)) << c.label;
            // Naming is expected to create the sub-folder as well as return it. With an empty
            // subFolder this checks the output folder itself.
            EXPECT_TRUE(QFileInfo(OutputPaths::Join(outputFolder(), subFolder)).isDir()) << c.label;
        }
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

TEST_F(NamingTest, BarcodeNamingNeedsBarcodeSeparationAndADocumentSwitch)
{
    // automatic and nonAutomatic are the expected answers for the two kinds of run, which differ
    // in whether a barcode type of NONE rules barcode naming out.
    struct Case
    {
        int32_t fixedPageCount;
        const char* type;
        bool documentSwitch;
        bool automatic, nonAutomatic;
    };
    const Case cases[] = {
        {-1, "CODE39", true, true, true},
        {-1, "NONE", true, true, false},
        {0, "CODE39", true, false, false},
        {-1, "CODE39", false, false, false}, // the batch-header switches alone do not count
    };
    // The header switches stay on for the whole table, so the last row shows that they do not turn
    // barcode naming on without a document switch.
    job.setBatchHeaderUseBarcodeAsFileName(true);
    job.setBatchHeaderUseBarcodeAsSubDirectoryName(true);
    for (const Case& c : cases) {
        job.setFixedPageCount(c.fixedPageCount);
        job.setBarcodeType(QString::fromUtf8(c.type));
        // One document switch is enough, even one that sets a sub-folder from the second mask and
        // not a file name.
        job.setUseBarcodeAsSubDirectoryName2(c.documentSwitch);
        EXPECT_EQ(BarcodeNamingApplies(job, false), c.automatic) << c.fixedPageCount << c.type;
        EXPECT_EQ(BarcodeNamingApplies(job, true), c.nonAutomatic) << c.fixedPageCount << c.type;
    }
}

TEST_F(NamingTest, AnUnreadBarcodeIsAskedForAndCutByTheMasks)
{
    // maskValue and mask2Value are what the shared barcode values must hold after the answer has
    // been cut.
    struct Case
    {
        bool mask, mask2;
        const char* maskValue;
        const char* mask2Value;
    };
    // Columns 3 to 5 and 6 to 99 of the answer ABC12345.
    const Case cases[] = {
        {false, false, "ABC12345", ""},
        {true, false, "C12", ""},
        {false, true, "", "345"},
        {true, true, "C12", "345"},
    };
    barcodeJob();
    // Columns count from 1 and both ends are included, so 3 to 5 of ABC12345 is C12. An end past
    // the text is allowed: 6 to 99 gives the remaining 345.
    job.setBarcodeMaskStartingColumn(3);
    job.setBarcodeMaskEndingColumn(5);
    job.setBarcodeMaskStartingColumn2(6);
    job.setBarcodeMaskEndingColumn2(99);
    for (const Case& c : cases) {
        job.setUseBarcodeMask(c.mask);
        job.setUseBarcodeMask2(c.mask2);
        // An empty raw value is what marks the barcode as unread. The old mask values must not
        // survive: with a mask switched off its value ends up empty, not "old".
        barcodes(QString(), QStringLiteral("old"), QStringLiteral("old2"));
        inputAnswers = {QStringLiteral("ABC12345")};
        ASSERT_TRUE(CheckBarcodeText(context, subFolder));
        EXPECT_EQ(Barcodes().FoundBarcodeValue, QStringLiteral("ABC12345"));
        EXPECT_EQ(Barcodes().FoundBarcodeMaskValue, QString::fromUtf8(c.maskValue));
        EXPECT_EQ(Barcodes().FoundBarcodeMask2Value, QString::fromUtf8(c.mask2Value));
    }
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.back().prompt, QStringLiteral("Please enter the barcode value:"));
    EXPECT_EQ(asked.back().title, QStringLiteral("Barcode Value Was Not Read From This Page!"));

    // No answer stops the document; an imported file is never asked about.
    barcodes(QString(), QString());
    // With no answer queued the question counts as cancelled, and the run has to fail and mark the
    // profile aborted.
    inputAnswers.clear();
    EXPECT_FALSE(autoName());
    EXPECT_TRUE(Output().ProfileAborted);
    const qsizetype questions = asked.size();
    // Source 1 stands for an imported file. The check then succeeds without a question, so the
    // number of questions must not grow.
    job.setInputSource(1);
    EXPECT_TRUE(CheckBarcodeText(context, subFolder));
    EXPECT_EQ(asked.size(), questions);
}

TEST_F(NamingTest, AnExistingBarcodeNameIsOverwrittenOrSubVersionedAsTheOperatorSays)
{
    barcodeJob();
    // With automatic sub-versions off, a taken name leads to the overwrite question.
    job.setAutoCreateSubVersions(false);
    touch(QStringLiteral("D34.tif"));
    struct Case
    {
        int answer;
        bool result;
        const char* name;
        QStringList extraMessages;
    };
    // Yes keeps the taken name, and No moves to the first free sub-version and reports it. Cancel
    // makes the run fail although the name stays set, so a caller must go by the result and not by
    // whether a name is there.
    const Case cases[] = {
        {MsgBoxResult::Yes, true, "D34.tif", {}},
        {MsgBoxResult::No, true, "D34(1).tif", {QStringLiteral("Creating sub version D34(1)")}},
        {MsgBoxResult::Cancel, false, "D34.tif", {}},
    };
    const QString question =
        QStringLiteral("An existing barcoded output image already exists\r\nwith barcode file "
                       "number D34.\r\n\r\n(Yes) to overwrite it?\r\n(No) to create sub "
                       "version?\r\n(Cancel) to stop processing?");
    for (const Case& c : cases) {
        barcodes(QStringLiteral("D34"), QStringLiteral("D34"));
        // Messages pile up over the rows. The count taken before the run cuts out those that
        // belong to this row.
        const qsizetype before = boxes.requests().size();
        boxes.queueAnswer(c.answer);
        EXPECT_EQ(nonAutoName(), c.result) << c.answer;
        EXPECT_EQ(name(), QString::fromUtf8(c.name)) << c.answer;
        const QStringList shown = messages().mid(before);
        EXPECT_EQ(shown, QStringList{question} + c.extraMessages) << c.answer;
        // The low three bits hold the choice of buttons; masking them leaves icon or other style
        // bits out of the comparison.
        EXPECT_EQ(boxes.requests().at(before).style & 7, MsgBoxStyle::YesNoCancel);
    }

    // With automatic sub-versions nothing is asked.
    job.setAutoCreateSubVersions(true);
    const qsizetype before = boxes.requests().size();
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("D34(1).tif"));
    EXPECT_EQ(boxes.requests().size(), before);
}

// The collision is tested on the name the document gets: a barcode text with characters a
// name may not hold is tested as the name made of it, and a name made of the batch header
// and the document barcode is protected like a plain one.
TEST_F(NamingTest, CollisionsAreTestedOnTheNameTheDocumentGets)
{
    barcodeJob();
    // The raw text A/B:C is no file's name, but cleaning turns it into ABC, which is taken.
    // Testing the uncleaned text would miss the clash and overwrite the file.
    touch(QStringLiteral("ABC.tif"));
    barcodes(QStringLiteral("A/B:C"), QStringLiteral("A/B:C"));
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("ABC(1).tif"));

    job.setBatchHeaderUseBarcodeAsFileName(true);
    // The document's own value D34 is free here. The clash shows up only when the joined name
    // B12_D34 is tested.
    touch(QStringLiteral("B12_D34.tif"));
    barcodes(QStringLiteral("D34"), QStringLiteral("D34"), QString(), QStringLiteral("B12"));
    ASSERT_TRUE(autoName());
    EXPECT_EQ(name(), QStringLiteral("B12_D34(1).tif"));

    // A sub-folder level is part of where the collision is looked for.
    job.setBatchHeaderUseBarcodeAsFileName(false);
    job.setBatchHeaderUseBarcodeAsSubDirectoryName(true);
    // D34.tif is taken in B12 but not in the output folder itself, so the test has to join the
    // header's folder before looking.
    touch(QStringLiteral("B12/D34.tif"));
    subFolder.clear();
    ASSERT_TRUE(autoName());
    EXPECT_EQ(subFolder, QStringLiteral("/B12"));
    EXPECT_EQ(name(), QStringLiteral("D34(1).tif"));
}

// ---- Values that would leave the output folder --------------------------------------------

TEST_F(NamingTest, BarcodeAndInputValuesNeverLeaveTheOutputFolder)
{
    struct Case
    {
        QString value;
        bool named; // false: refused with a message
        QString name;
        QString subFolder;
    };
    // Separators and control characters are removed first, and what is left is judged after that.
    // "../.." becomes "....", an ordinary name, and gives ".....tif" with the extension's own dot.
    // A value left as ".", ".." or nothing is refused, because as a folder it would mean the
    // output folder, its parent or no folder at all.
    const Case cases[] = {
        {QStringLiteral("D34"), true, QStringLiteral("D34.tif"), QStringLiteral("/D34")},
        {QStringLiteral(".."), false, {}, {}},
        {QStringLiteral("."), false, {}, {}},
        {QStringLiteral("/"), false, {}, {}},
        {QStringLiteral("\\"), false, {}, {}},
        {QString::fromUtf16(u"\u0001\u001b"), false, {}, {}},
        {QStringLiteral("../.."), true, QStringLiteral(".....tif"), QStringLiteral("/....")},
        {QStringLiteral("a/../../b"), true, QStringLiteral("a....b.tif"), QStringLiteral("/a....b")},
        {QStringLiteral("..\\..\\etc"), true, QStringLiteral("....etc.tif"), QStringLiteral("/....etc")},
        {QString::fromUtf16(u"x\ny"), true, QStringLiteral("xy.tif"), QStringLiteral("/xy")},
    };
    // Taken before any naming and compared after each group of cases, so a file or folder created
    // outside the output folder is noticed even if the returned name looks right.
    const QStringList outside = entriesOutsideOutput();
    barcodeJob();
    // Each value now serves as both file name and sub-folder, so one row checks both uses.
    job.setUseBarcodeAsSubDirectoryName(true);
    for (const Case& c : cases) {
        barcodes(c.value, c.value);
        subFolder.clear();
        // Cleared so that a name left by the row before cannot pass for this row's result.
        Output().OutputFileName.clear();
        const qsizetype before = boxes.requests().size();
        ASSERT_EQ(autoName(), c.named) << c.value.toStdString();
        if (c.named) {
            EXPECT_EQ(name(), c.name);
            EXPECT_EQ(subFolder, c.subFolder);
            EXPECT_TRUE(OutputPaths::StaysInside(outputFolder(),
                                                 OutputPaths::Join(outputFolder(), subFolder, name())));
        } else {
            // Requires a new message in this row; otherwise a refusal shown for an earlier value
            // could satisfy the checks below.
            ASSERT_GT(boxes.requests().size(), before) << c.value.toStdString();
            EXPECT_TRUE(refusedWithMessage());
            EXPECT_TRUE(messages().back().contains(QStringLiteral("cannot name an output sub-folder")))
                << messages().back().toStdString();
        }
    }
    EXPECT_EQ(entriesOutsideOutput(), outside);

    // The retained input file's name and sub-folder are held to the same rule.
    job.setFixedPageCount(0);
    job.setRetainImportFilename(true);
    job.setRetainImportSubdirectory(true);
    struct InputCase
    {
        QString baseName;
        QString inputSubFolder;
        bool named;
    };
    // Here slashes separate folder levels, so a ".." among them stays a level of its own and is
    // refused, even when the path begins with the input folder. In the file name slashes are
    // removed instead: "../../Letter" becomes one name and is accepted. An empty or ".." base name
    // is refused, not replaced by the job's base name.
    const InputCase inputs[] = {
        {QStringLiteral("Letter"), inputFolder() + QStringLiteral("/Post"), true},
        {QStringLiteral(".."), inputFolder() + QStringLiteral("/Post"), false},
        {QString(), inputFolder() + QStringLiteral("/Post"), false},
        {QStringLiteral("Letter"), inputFolder() + QStringLiteral("/../../etc"), false},
        {QStringLiteral("Letter"), QStringLiteral("\\..\\..\\etc"), false},
        {QStringLiteral("../../Letter"), QString(), true},
    };
    for (const InputCase& c : inputs) {
        Startup().InputFileBaseName = c.baseName;
        Startup().InputSubFolder = c.inputSubFolder;
        // Both kinds of run retain input names, so both have to refuse the same values.
        for (bool automatic : {true, false}) {
            subFolder.clear();
            const qsizetype before = boxes.requests().size();
            EXPECT_EQ(automatic ? autoName() : nonAutoName(), c.named)
                << c.baseName.toStdString() << " | " << c.inputSubFolder.toStdString();
            if (c.named)
                EXPECT_TRUE(OutputPaths::StaysInside(outputFolder(),
                                                     OutputPaths::Join(outputFolder(), subFolder, name())));
            else
                EXPECT_GT(boxes.requests().size(), before);
        }
    }
    EXPECT_EQ(entriesOutsideOutput(), outside);
}

// ---- The operator's name ------------------------------------------------------------------

TEST_F(NamingTest, FilenameInputBoxAsksUntilItGetsAName)
{
    barcodeJob();
    // The barcode sets only the sub-folder, which leaves the file name open. With automatic naming
    // off as well, the operator is asked for it.
    job.setUseBarcodeAsFileName(false);
    job.setUseBarcodeAsSubDirectoryName(true);
    job.setUseAutoNaming(false);
    barcodes(QStringLiteral("D34"), QStringLiteral("D34"));
    // The previous name is what the box proposes, without its extension: Previous.pdf is offered
    // as "Previous".
    Output().OutputFileName = QStringLiteral("Previous.pdf");
    // An empty answer asks again; a name of nothing but a folder reference is refused and
    // asked again; a path typed as the name stays one name in the folder.
    inputAnswers = {QString(), QString(), QStringLiteral(".."), QStringLiteral("../../etc/Report.txt")};
    ASSERT_TRUE(nonAutoName());
    // The slashes go, so "../../etc/Report.txt" shrinks to "....etcReport", and the typed ".txt"
    // gives way to ".tif".
    EXPECT_EQ(name(), QStringLiteral("....etcReport.tif"));
    EXPECT_EQ(Output().OutputDirectory, outputFolder());
    EXPECT_EQ(subFolder, QStringLiteral("/D34"));
    // Two empty answers, the refused ".." and the accepted path make four questions.
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Enter the filename:"));
    EXPECT_EQ(asked[0].title, QStringLiteral("Velmora"));
    EXPECT_EQ(asked[0].proposal, QStringLiteral("Previous"));
    // Empty answers are asked again without a message; the one message belongs to "..".
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().contains(QStringLiteral("\"..\" cannot be used")));
}

TEST_F(NamingTest, OutputPromptProposesThePreviousNameAndTakesTheChosenFile)
{
    job.setUseAutoNaming(false);
    // The operator's choice lies in another folder than the one proposed, which lets the test see
    // the output directory change.
    QDir(root.path()).mkpath(QStringLiteral("Output/Chosen"));
    struct Case
    {
        const char* fileType;
        const char* previous;
        const char* proposal;
        const char* filter;
    };
    // A .pdf or .tif ending is taken off the proposal whatever the job's file type is, while
    // Notes.txt keeps its ending. With no previous name a fixed proposal is used. The filter
    // follows the file type.
    const Case cases[] = {
        {"TIF", "Invoice.pdf", "Invoice", "TIFF Images (*.tif)"},
        {"PDF", "Invoice.tif", "Invoice", "PDF Documents (*.pdf)"},
        {"TIF", "Notes.txt", "Notes.txt", "TIFF Images (*.tif)"},
        {"PDF", "", "NEW DOCUMENT.PDF", "PDF Documents (*.pdf)"},
    };
    for (const Case& c : cases) {
        job.setProfileFileType(QString::fromUtf8(c.fileType));
        Output().OutputFileName = QString::fromUtf8(c.previous);
        asked.clear();
        // The chosen name ends in .pdf in each row. The document's name becomes Answer.tif even
        // for a PDF job, while chosenFileName keeps the operator's own ending.
        saveAnswers = {out(QStringLiteral("Chosen/Answer.pdf"))};
        ASSERT_TRUE(nonAutoName()) << c.previous;
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].prompt, QStringLiteral("Please enter the filename"));
        EXPECT_EQ(asked[0].proposal, QString::fromUtf8(c.proposal)) << c.previous;
        // The row before left the output directory at the chosen folder, yet the prompt opens in
        // the job's output folder again.
        EXPECT_EQ(QDir(asked[0].folder), QDir(outputFolder()));
        EXPECT_EQ(asked[0].filters, QStringList{QString::fromUtf8(c.filter)});
        EXPECT_EQ(name(), QStringLiteral("Answer.tif"));
        EXPECT_EQ(chosenFileName, QStringLiteral("Answer.pdf"));
        EXPECT_EQ(QDir(chosenFolder), QDir(out(QStringLiteral("Chosen"))));
        EXPECT_EQ(Output().OutputDirectory, chosenFolder);
    }

    // Before any document was named the proposal's leftover in the cache output folder goes.
    root.write(QStringLiteral("Cache/NEW DOCUMENT.PDF"), "old");
    // An empty previous name is the condition for removing the leftover file. The prompt is then
    // cancelled, so the run fails, but the removal has already happened and the proposal stays
    // behind as the name.
    Output().OutputFileName.clear();
    saveAnswers = {std::nullopt};
    EXPECT_FALSE(nonAutoName());
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("Cache/NEW DOCUMENT.PDF"))));
    EXPECT_EQ(name(), QStringLiteral("NEW DOCUMENT.PDF"));
}

// ---- The destination's last check -------------------------------------------------------

TEST_F(NamingTest, DestinationPathIsFreeASubVersionOrTheOperatorsChoice)
{
    const QString doc = out(QStringLiteral("Doc.tif"));
    // The third argument allows sub-versions and the last is the highest number to try. A free
    // path comes back unchanged.
    EXPECT_EQ(GetOutputFileName(context, doc, true, 999), doc);
    EXPECT_EQ(GetOutputFileName(context, out(QStringLiteral("Velm_no_name.tif")), false, 999),
              out(QStringLiteral("Velm_no_name.tif")));
    // The name is cleaned here once more, so a path that did not come from the naming rules is
    // also held to what a file name may contain.
    EXPECT_EQ(GetOutputFileName(context, out(QStringLiteral("A|B?.tif")), false, 999),
              out(QStringLiteral("AB.tif")));

    touch(QStringLiteral("Doc.tif"));
    EXPECT_EQ(GetOutputFileName(context, doc, true, 999), out(QStringLiteral("Doc(1).tif")));
    // Taking a sub-version must not involve the operator; the path alone reports the change.
    EXPECT_TRUE(asked.isEmpty());

    // Without sub-versions the operator chooses; a chosen name that is not a name is asked again.
    saveAnswers = {out(QStringLiteral("..")), out(QStringLiteral("Other.tif"))};
    EXPECT_EQ(GetOutputFileName(context, doc, false, 999), out(QStringLiteral("Other.tif")));
    // The first answer, "..", is refused and leads to a second prompt instead of ending the check.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].prompt,
              QStringLiteral("Velmora - Filename already in use, please enter a new filename"));
    EXPECT_EQ(asked[0].filters, QStringList{QStringLiteral("TIFF Images (*.TIF)")});
    EXPECT_EQ(asked[0].proposal, QStringLiteral("Doc.tif"));

    // Every sub-version taken: the operator is asked, and Cancel gives no path.
    for (int i = 1; i <= 999; ++i)
        touch(QStringLiteral("Doc(%1).tif").arg(i));
    // Drops the earlier prompts, so the single question counted below is the one about used-up
    // sub-versions.
    asked.clear();
    saveAnswers = {std::nullopt};
    // An empty path is the sign that the operator cancelled, and a caller must not write to it.
    EXPECT_EQ(GetOutputFileName(context, doc, true, 999), QString());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt,
              QStringLiteral("Velmora - 999 subversions already in use please choose a new filename"));

    // The same clash with a PDF path: the prompt's filter follows the extension of the path and
    // not the job's file type.
    touch(QStringLiteral("Doc.pdf"));
    asked.clear();
    saveAnswers = {std::nullopt};
    EXPECT_EQ(GetOutputFileName(context, out(QStringLiteral("Doc.pdf")), false, 999), QString());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].filters, QStringList{QStringLiteral("PDF Document (*.pdf)")});

    // A name with nothing left of it is refused outright.
    EXPECT_EQ(GetOutputFileName(context, out(QStringLiteral("..")), true, 999), QString());
    EXPECT_TRUE(refusedWithMessage());
}

// ---- Numeric sub-folder ranges ----------------------------------------------------------

TEST(SubDirectoryRanges, NumbersAreComparedAsNumbers)
{
    // ranges is a list of low-high entries separated by semicolons. The entry that holds the value
    // gives the folder its name, and an empty folder means that none matched.
    struct Case
    {
        const char* value;
        const char* ranges;
        const char* folder;
    };
    // Both ends belong to the range, so 5000 falls in 5000-9999 and 10000 in neither. The folder
    // is named by the entry as written, keeping the leading zeros of 0000-4999. Empty entries
    // between semicolons are skipped. In character-code order "b" comes after "Z", so A-Z does not
    // hold it.
    const Case cases[] = {
        {"5", "1-10", "1-10"}, // as text "5" sorts after "10"
        {"1234", "0000-4999;5000-9999", "0000-4999"},
        {"5000", "0000-4999;5000-9999", "5000-9999"},
        {"10000", "0000-4999;5000-9999", ""},
        {"42", ";;1-9;10-99;", "10-99"},
        {"7", "1-5-9;1-9", "1-9"}, // a range that is not low-high does not count
        {"0.5", "0-1", "0-1"},
        {"", "1-10", ""},
        {"M", "A-L;M-Z", "M-Z"},       // not numbers: compared as text
        {"b", "A-Z", ""},              // in character-code order
        {"12", "1-9;A-Z", ""},         // a number never falls in a text range it sorts outside
        {"3", "0-9/../..", "0-9...."}, // the folder name is cleaned like any other
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubDirectoryRangeFolder(QString::fromUtf8(c.value), QString::fromUtf8(c.ranges)),
                  QString::fromUtf8(c.folder))
            << c.value << " in " << c.ranges;
}
