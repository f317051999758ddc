// The job editor's rules without the window: separation methods and FixedPageCount, the
// output file-type rule and its summary, scanner enabling and destinations.

#include "jobconfig/IntegrationTypeRules.h"
#include "jobconfig/OutputFileTypeRule.h"
#include "jobconfig/ScannerEnablingRules.h"
#include "jobconfig/SeparationMethod.h"
#include "settings/JobSettings_Class.h"

#include <gtest/gtest.h>

using namespace JobEditorRules;

// Each row goes round a circle: the stored count gives a method, the method and count give the box
// text, and that text is stored back. A count of 5 reads as FixedPageCount, shows "5" and is
// stored as 5 again. One number carries both meanings, so 0, -1 and -4 stand for methods and must
// not be treated as page counts.
TEST(JobEditorSeparation, FixedPageCountEncodesTheMethodBothWays)
{
    const struct
    {
        int32_t stored;
        SeparationMethod method;
        const char* boxForMethod; // the box when the method is chosen for this job
    } cases[] = {
        {5, SeparationMethod::FixedPageCount, "5"}, {1, SeparationMethod::FixedPageCount, "1"},
        {0, SeparationMethod::SeparatorPages, "0"}, {-1, SeparationMethod::Barcode, "-1"},
        {-4, SeparationMethod::None, "-4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MethodOfCount(c.stored), c.method) << c.stored;
        EXPECT_EQ(CountTextForMethod(c.method, c.stored), QString::fromLatin1(c.boxForMethod)) << c.stored;
        // SeparationToStore returns no value for None, so the round trip ends here for that row.
        // The next test pins that empty result.
        if (c.method == SeparationMethod::None) continue;
        // What the box shows is stored back as the same count.
        const auto stored = SeparationToStore(true, c.method, CountTextForMethod(c.method, c.stored));
        // The optional is dereferenced on the following lines, so an empty one has to end the test
        // here.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->fixedPageCount, c.stored);
        EXPECT_EQ(MethodOfCount(stored->fixedPageCount), c.method);
    }
    // A fixed count chosen for a job that had none proposes 1.
    EXPECT_EQ(CountTextForMethod(SeparationMethod::FixedPageCount, -1), QStringLiteral("1"));
}

// The box text counts only when the method is FixedPageCount. SeparatorPages with "7" in the box
// still stores 0. For a fixed count, text that gives no usable number falls back to 1, as the rows
// with "", "x3" and "0" show. With batch off, the result is 0 and false whatever the method and
// box say.
TEST(JobEditorSeparation, SaveStoresCountAndFlagByMethod)
{
    const struct
    {
        bool batch;
        SeparationMethod method;
        const char* box;
        int32_t count;
        // The flag does not mean that the count is positive: the Barcode row stores -1 together
        // with true. Code that reads a job has to look at the count as well.
        bool useFixed;
    } cases[] = {
        {true, SeparationMethod::SeparatorPages, "7", 0, false},
        {true, SeparationMethod::FixedPageCount, "12", 12, true},
        {true, SeparationMethod::FixedPageCount, "", 1, true},
        {true, SeparationMethod::FixedPageCount, "x3", 1, true},
        {true, SeparationMethod::FixedPageCount, "0", 1, true},
        {true, SeparationMethod::Barcode, "-1", -1, true},
        {false, SeparationMethod::Barcode, "-1", 0, false},
        {false, SeparationMethod::FixedPageCount, "9", 0, false},
    };
    for (const auto& c : cases) {
        const auto stored = SeparationToStore(c.batch, c.method, QString::fromLatin1(c.box));
        ASSERT_TRUE(stored.has_value()) << c.box;
        EXPECT_EQ(stored->fixedPageCount, c.count) << c.box;
        EXPECT_EQ(stored->useFixedPageCount, c.useFixed) << c.box;
    }
    // An empty optional means there is nothing to write for the separation, so a caller must test
    // it before reading the count.
    EXPECT_FALSE(SeparationToStore(true, SeparationMethod::None, QStringLiteral("-4")).has_value());
}

// Each row starts from a job whose flags are set against the expected reset, so a flag that the
// rule fails to touch shows up as a wrong value. Types are compared without regard to case: PDF to
// "pdf" is no change, returns false and leaves the flags alone.
TEST(JobEditorFileType, AChangedTypeResetsItsFlagsAndSetsPagingAndZoning)
{
    const struct
    {
        const char* from;
        const char* to;
        bool changed;
        bool multiPage;
        bool autoZone;
    } cases[] = {
        {"TIF", "PDF", true, true, false},  {"PDF", "TIF", true, true, false},
        {"TIF", "JPG", true, false, false}, {"TIF", "png", true, false, false},
        {"PDF", "RTF", true, true, true},   {"TIF", "txt", true, true, true},
        {"TIF", "XLS", true, true, true},   {"PDF", "pdf", false, false, true}, // same type: untouched
    };
    for (const auto& c : cases) {
        JobSettings_Class job(QStringLiteral("Rules"));
        job.setProfileFileType(QString::fromLatin1(c.from));
        // This starts as false so that true afterwards can only come from the rule. TIF to PDF
        // turns it on, TIF to JPG leaves it off, and the unchanged PDF row keeps the false given
        // here.
        job.setMultiPage(false);
        job.setUseSecureTIFFormat(true);
        job.setUseUncompressedColourTIFS(true);
        job.setCreateSmallerPDF(true);
        job.setUseTextSearchablePDF(true);
        job.setCorrectPDFOCRText(true);
        // Starting from true makes the clearing visible: TIF to PDF ends with false, while the
        // text types RTF, txt and XLS end with true.
        job.setAutoZone(true);
        job.setOCRFirstPageOnly(true);
        EXPECT_EQ(ApplyOutputFileType(job, QString::fromLatin1(c.to)), c.changed) << c.to;
        EXPECT_EQ(job.MultiPage(), c.multiPage) << c.to;
        EXPECT_EQ(job.AutoZone(), c.autoZone) << c.to;
        // One column serves three flags, because a change of type clears them together and an
        // unchanged type keeps them together.
        EXPECT_EQ(job.UseTextSearchablePDF(), !c.changed) << c.to;
        EXPECT_EQ(job.UseSecureTIFFormat(), !c.changed) << c.to;
        EXPECT_EQ(job.OCRFirstPageOnly(), !c.changed) << c.to;
        // The new type is stored in the spelling it was given, so TIF to "png" leaves "png" in the
        // job. When nothing changed, the old spelling stays: "PDF" is not overwritten by "pdf".
        EXPECT_EQ(job.ProfileFileType(), QString::fromLatin1(c.changed ? c.to : c.from)) << c.to;
    }
}

// The label is compared as a whole, so the order of the options and the separators are fixed too.
// Flags that do not belong to the type are left out: JPG with the searchable and secure flags set
// still shows just "Options: Single page".
TEST(JobEditorFileType, SummaryNamesTheTypesOptions)
{
    struct Flags
    {
        // The defaults describe a multi-page job without further options, so a row names only what
        // differs. The rows use designated initialisers, which C++ accepts only in declaration
        // order; moving a field here can stop them compiling.
        bool multi = true, searchable = false, pdfa = false, jbig2 = false, keywords = false, correct = false,
             zone = false, firstPage = false, secure = false, uncompressed = false;
    };
    const struct
    {
        const char* type;
        Flags flags;
        const char* label;
    } cases[] = {
        {"TIF", {}, "Options: Multi-page"},
        {"TIF",
         {.multi = false, .secure = true, .uncompressed = true},
         "Options: Single page, Secure, Uncompressed Colour"},
        {"PDF", {}, "Options: Multi-page, Image Only"},
        {"PDF",
         {.searchable = true,
          .pdfa = true,
          .jbig2 = true,
          .keywords = true,
          .correct = true,
          .zone = true,
          .firstPage = true},
         "Options: Multi-page, Text Searchable, PDF-A, JBIG2, KEYWORDS, Correct OCR, Auto Zone, OCR 1st "
         "Page"},
        {"RTF", {.zone = true, .secure = true}, "Options: Multi-page, Auto Zone"},
        {"JPG", {.multi = false, .searchable = true, .secure = true}, "Options: Single page"},
        // The comparisons are exact: a lower-case type shows no type options.
        {"pdf", {.searchable = true}, "Options: Multi-page"},
    };
    for (const auto& c : cases) {
        JobSettings_Class job(QStringLiteral("Rules"));
        job.setProfileFileType(QString::fromLatin1(c.type));
        job.setMultiPage(c.flags.multi);
        job.setUseTextSearchablePDF(c.flags.searchable);
        job.setUsePDFA(c.flags.pdfa);
        // The label word "JBIG2" comes from this property and "KEYWORDS" from the one set next, so
        // a search for the label text does not lead to the property names.
        job.setCreateSmallerPDF(c.flags.jbig2);
        job.setSaveScanEnhanceSettingsInPDFKeywords(c.flags.keywords);
        job.setCorrectPDFOCRText(c.flags.correct);
        job.setAutoZone(c.flags.zone);
        job.setOCRFirstPageOnly(c.flags.firstPage);
        job.setUseSecureTIFFormat(c.flags.secure);
        job.setUseUncompressedColourTIFS(c.flags.uncompressed);
        EXPECT_EQ(OutputOptionsSummary(job), QString::fromLatin1(c.label)) << c.label;
    }
}

// All three text flags start as true, so a false afterwards means they were cleared. A searchable
// PDF keeps them all, an image-only PDF keeps none, RTF keeps just the auto zone flag and TIF
// keeps none.
TEST(JobEditorFileType, SaveKeepsTextFlagsOnlyWithTextOutput)
{
    const struct
    {
        const char* type;
        // This column is an input that goes into the job; the three below it are the expected
        // results.
        bool searchable;
        bool correct, zone, firstPage;
    } cases[] = {
        {"PDF", true, true, true, true},
        {"PDF", false, false, false, false},
        {"RTF", false, false, true, false},
        {"TIF", false, false, false, false},
    };
    for (const auto& c : cases) {
        JobSettings_Class job(QStringLiteral("Rules"));
        job.setProfileFileType(QString::fromLatin1(c.type));
        job.setUseTextSearchablePDF(c.searchable);
        job.setCorrectPDFOCRText(true);
        job.setAutoZone(true);
        job.setOCRFirstPageOnly(true);
        // The flags are settled in place from the job's type and its searchable setting, so both
        // must be set before this call.
        SettleTextOutputFlags(job);
        EXPECT_EQ(job.CorrectPDFOCRText(), c.correct) << c.type;
        EXPECT_EQ(job.AutoZone(), c.zone) << c.type;
        EXPECT_EQ(job.OCRFirstPageOnly(), c.firstPage) << c.type;
    }
}

// The brand alone is not enough: "Kodak ScanMate" and "Canon LiDE 220" are rejected although they
// begin with a known brand. Case does not matter, as "canon dr-2580c" shows.
TEST(JobEditorScanner, ModelsAreRecognisedInTwainAndSaneNames)
{
    const struct
    {
        const char* name;
        bool kodak, canon;
    } cases[] = {
        {"Kodak Scanner: i260", true, false},
        {"KODAK DOCUMENT IMAGING SCANNER i4200", true, false},
        {"Kodak i1220", true, false},
        {"Kodak ScanMate", false, false},
        {"Canon DR-C225", false, true},
        {"canon dr-2580c", false, true},
        {"Canon LiDE 220", false, false},
        {"Noname frontend-tester", false, false},
        {"NONE", false, false},
    };
    for (const auto& c : cases) {
        // Both questions are put to every name, so a pattern that grows too wide and claims the
        // other brand's scanners is caught as well.
        EXPECT_EQ(IsKodakSource(QString::fromLatin1(c.name)), c.kodak) << c.name;
        EXPECT_EQ(IsCanonSource(QString::fromLatin1(c.name)), c.canon) << c.name;
    }
}

// Each block copies the base boxes and changes just the inputs it is about, so a failing line
// points to one rule.
TEST(JobEditorScanner, EnablingFollowsBoxesCapabilitiesAndModel)
{
    // Boxes not filled in here keep the struct's own starting values. The blocks below rely on
    // them, for example on scanner processing being on and black and white being chosen.
    ScannerBoxes base;
    // A name that is neither Kodak nor Canon keeps the model rules out of the general blocks.
    base.scannerName = QStringLiteral("Noname frontend-tester");
    base.paper = QStringLiteral("A4");
    base.halfTones = QStringLiteral("(None)");

    // Scanner processing off: nothing usable.
    ScannerBoxes off = base;
    off.scannerProcessing = false;
    ScannerControlStates s = EnableScannerControls(off);
    EXPECT_FALSE(s.processingControls || s.mfd || s.twainControls || s.adf || s.brightness);

    // MFD ticked: every TWAIN setting control disabled, MFD itself usable.
    ScannerBoxes mfd = base;
    mfd.mfd = true;
    s = EnableScannerControls(mfd);
    EXPECT_TRUE(s.processingControls && s.mfd);
    EXPECT_FALSE(s.twainControls || s.adf || s.duplex || s.brightness || s.threshold || s.contrast);

    // No scanner: the general controls only.
    ScannerBoxes none = base;
    none.scannerName = QStringLiteral("NONE");
    s = EnableScannerControls(none);
    EXPECT_TRUE(s.processingControls);
    EXPECT_FALSE(s.twainControls);

    // Feeder without duplex: duplex still usable (manual), flip rear page not.
    ScannerBoxes adf = base;
    adf.hasDuplex = false;
    // The tick stays on for both calls below, so the scanner's own duplex capability is the one
    // difference that opens the flip rear page control.
    adf.duplexTicked = true;
    s = EnableScannerControls(adf);
    EXPECT_TRUE(s.adf && s.duplex);
    EXPECT_FALSE(s.flipRear);
    adf.hasDuplex = true;
    EXPECT_TRUE(EnableScannerControls(adf).flipRear);

    // Custom paper opens the size boxes (any case).
    ScannerBoxes custom = base;
    custom.paper = QStringLiteral("custom");
    EXPECT_TRUE(EnableScannerControls(custom).customSize);

    // Canon: brightness and contrast always, threshold never.
    ScannerBoxes canon = base;
    canon.scannerName = QStringLiteral("Canon DR-C225");
    // The capabilities are set to the opposite of the expected result: no brightness or contrast,
    // but a threshold. The block passes only if the model overrides what the scanner reports.
    canon.hasBrightness = canon.hasContrast = false;
    canon.hasThreshold = true;
    s = EnableScannerControls(canon);
    // The override also reaches the capability fields of the result, so later code should read
    // them there and not from the boxes.
    EXPECT_TRUE(s.brightness && s.contrast && s.hasBrightness && s.hasContrast);
    EXPECT_FALSE(s.threshold || s.hasThreshold);
    EXPECT_FALSE(s.halfTones);

    // Kodak black and white: half tones usable, no brightness; threshold unless
    // iThresholding; contrast unless fixed thresholding.
    ScannerBoxes kodak = base;
    kodak.scannerName = QStringLiteral("Kodak Scanner: i260");
    // The scanner reports neither capability, yet both controls must come out usable, so the model
    // decides here too. The same object is reused below, with the half tone text replaced before
    // each call.
    kodak.hasThreshold = kodak.hasContrast = false;
    s = EnableScannerControls(kodak);
    EXPECT_TRUE(s.halfTones && s.threshold && s.contrast);
    EXPECT_FALSE(s.brightness || s.hasBrightness);
    kodak.halfTones = QStringLiteral("iThresholding");
    s = EnableScannerControls(kodak);
    EXPECT_FALSE(s.threshold);
    EXPECT_TRUE(s.contrast);
    kodak.halfTones = QStringLiteral("Fixed Thresholding");
    s = EnableScannerControls(kodak);
    EXPECT_TRUE(s.threshold);
    EXPECT_FALSE(s.contrast);
    // Kodak in grey: no half tones.
    kodak.blackAndWhite = false;
    // The half tone text is still "Fixed Thresholding" from the step before, so the colour mode
    // alone takes the control away.
    EXPECT_FALSE(EnableScannerControls(kodak).halfTones);
}

// The row order matters: the texts are collected as the loop runs and compared at the end with the
// list offered to the user. A text that is not known falls back to the same effect as "None".
TEST(JobEditorDestinations, EachIntegrationTypeSetsItsControls)
{
    using D = IntegrationTypeEffect::DeleteAfterSave;
    const struct
    {
        const char* text;
        const char* code;
        // A tab does not identify a type: both Hummingbird rows give 9 and both TRIM rows give 7.
        int tab;
        D deleteAfterSave;
        bool edrms, autoNamingLocked, zdx;
    } cases[] = {
        {"None", "NONE", -1, D::UntickedLocked, false, false, false},
        {"Append To Files/Create New Files", "APPEND", -1, D::TickedLocked, false, true, false},
        {"Prepend To Files/Create New Files", "PREPEND", -1, D::TickedLocked, false, true, false},
        {"Email", "EMAIL", 12, D::Enabled, false, false, false},
        {"FTP", "FTP", 11, D::Enabled, false, false, false},
        {"Hummingbird DOCSOpen 3.9.X", "DOCSOPEN39X", 9, D::Enabled, false, false, false},
        {"Hummingbird DM 4.0/5.0/6.0", "POWERDOCS40", 9, D::Enabled, true, false, false},
        {"ZDX", "ZDX", -1, D::Enabled, false, true, true},
        {"TRIM Captura 4.3", "TRIM43", 7, D::Enabled, true, false, false},
        {"TRIM Context", "TRIM50", 7, D::Enabled, true, false, false},
        {"Xerox DocuShare", "DOCUSHARE", 10, D::Enabled, true, false, false},
        {"ODMA Interface", "ODMA", 8, D::Enabled, true, false, false},
        {"Something else", "NONE", -1, D::UntickedLocked, false, false, false},
    };
    QStringList listed;
    for (const auto& c : cases) {
        const IntegrationTypeEffect e = IntegrationTypeEffectOf(QString::fromLatin1(c.text));
        EXPECT_EQ(e.code, QString::fromLatin1(c.code)) << c.text;
        EXPECT_EQ(e.advancedTab, c.tab) << c.text;
        EXPECT_EQ(e.deleteAfterSave, c.deleteAfterSave) << c.text;
        EXPECT_EQ(e.importFromEdrms, c.edrms) << c.text;
        EXPECT_EQ(e.autoNamingLocked, c.autoNamingLocked) << c.text;
        EXPECT_EQ(e.zdxLists, c.zdx) << c.text;
        // "None" is listed because the list is still empty at that point. "Something else" also
        // has the code NONE but comes when the list is filled, so it is skipped. This works only
        // while "None" is the first row.
        if (QString::fromLatin1(c.code) != QLatin1String("NONE") || listed.isEmpty()) listed << c.text;
        // The job's display name of the code is the list text.
        if (e.code != QLatin1String("NONE")) {
            // NONE is left out of this check because two rows share it, and one code can give back
            // only one text.
            EXPECT_EQ(JobSettings_Class::IntegrationTypeDisplayName(e.code), QString::fromLatin1(c.text));
        }
    }
    EXPECT_EQ(IntegrationTypeListTexts(), listed);
    // This flag and the one on the next line have no column in the table, so each is checked for a
    // single type.
    EXPECT_TRUE(IntegrationTypeEffectOf(QStringLiteral("TRIM Captura 4.3")).uncompressedColourTiffs);
    EXPECT_TRUE(IntegrationTypeEffectOf(QStringLiteral("TRIM Context")).trimRecordTypeShown);
}
