// The page work of profiling on real files: which pages form a document, the work file
// its pages are copied into, the output file built from it, and which pages leave the
// working document afterwards; then the local destinations (the plain output folder and
// appending or prepending to an existing TIFF or PDF).

#include "capture/Image_Code_SystemTiff.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/MsgBox.h"
#include "output/NamingPrompts.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_Destinations.h"
#include "output/Profile_Code_Naming.h"
#include "output/Profile_Code_Pages.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/system/FileSystem.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/OcrProgramFolder.h"
#include "support/PageLists.h"
#include "support/PdfReadBack.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Profile_Code;

namespace {
// Page numbers count from 1 while the list counts from 0, so pages {3, 1} give all[2] and then
// all[0]. A page past the end gives an empty print, so a comparison with real prints fails instead
// of the program stopping.
QList<QByteArray> printsOf(const QList<QByteArray>& all, const QList<int>& pages)
{
    QList<QByteArray> prints;
    for (const int p : pages)
        prints << all.value(p - 1);
    return prints;
}
} // namespace

// ---- Which pages

TEST(ProfilePages, PageArrayHoldsTheSelectedPagesBeforeTheSeparator)
{
    // The expected array has one slot per page of the document: slot p - 1 holds p when the page
    // belongs to the document and 0 when it does not. A firstSeparator of 0 means there is no
    // separator.
    struct Case
    {
        const char* name;
        std::initializer_list<int32_t> selected;
        int32_t pageCount;
        bool includeAfter;
        int32_t firstSeparator;
        QList<int32_t> array;
    };
    // With separator 4 and pages 1, 2 and 5 selected out of 6, slots 0 and 1 hold 1 and 2, and
    // slot 4 holds 5 only when includeAfter is set. A selected separator gets a 0 like an
    // unselected page, and page 9 of a two-page document has no slot at all.
    const Case cases[] = {
        {"no separator: every selected page", {1, 3}, 4, false, 0, {1, 0, 3, 0}},
        {"pages after the separator are left", {1, 2, 5}, 6, false, 4, {1, 2, 0, 0, 0, 0}},
        {"unless the operator took them", {1, 2, 5}, 6, true, 4, {1, 2, 0, 0, 5, 0}},
        {"the separator itself is not a document page", {1, 2, 3}, 4, false, 3, {1, 2, 0, 0}},
        {"a page beyond the document is ignored", {1, 9}, 2, false, 0, {1, 0}},
        {"nothing selected", {}, 3, false, 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            BuildSelectedPageArray(pageListOf(c.selected), c.pageCount, c.includeAfter, c.firstSeparator),
            c.array)
            << c.name;
}

// The plan is worked out from lists alone, so these cases need no file. They fix both what is
// removed and how the remaining separators and the next selection are renumbered.
TEST(ProfilePages, CleanUpTakesTheDocumentAndTheSeparatorThatEndsIt)
{
    struct Case
    {
        const char* name;
        QList<int32_t> pageArray;
        QList<int32_t> separators;
        int32_t pageCount;
        // The order is part of the expectation: highest page first, so that deleting one page does
        // not shift the numbers of those still to be deleted.
        QList<int32_t> removed;
        QList<int32_t> separatorsAfter;
        // Page numbers as they are after the removal: the pages in front of the first separator
        // that remains, which form the next document. With no separator left the list is empty.
        QList<int32_t> selectedAfter;
        int32_t left;
    };
    // In the first case four pages go, so separator 7 becomes 7 - 4 = 3, pages 1 and 2 before it
    // are selected, and 7 - 4 = 3 pages are left. In the fifth, pages 1, 4 and 5 go, so separator
    // 7 becomes 4. In the last, separator 9 still moves down by three to 6 and the selection runs
    // up to it, although no page is left.
    const Case cases[] = {
        {"pages 1-3 and separator 4 of seven; the next separator moves down",
         {1, 2, 3, 0, 0, 0, 0},
         {4, 7},
         7,
         {4, 3, 2, 1},
         {3},
         {1, 2},
         3},
        {"a separator sheet scanned on both sides goes whole",
         {1, 2, 0, 0, 0, 0},
         {3, 4},
         6,
         {4, 3, 2, 1},
         {},
         {},
         2},
        {"a third separator in a row stays and starts the next document",
         {1, 0, 0, 0, 0},
         {2, 3, 4},
         5,
         {3, 2, 1},
         {1},
         {},
         2},
        {"no separator: only the document's pages", {1, 2, 0, 0}, {}, 4, {2, 1}, {}, {}, 2},
        {"a separator below the document's pages moves by the pages below it only",
         {0, 0, 0, 4, 5, 0, 0},
         {1, 7},
         7,
         {5, 4, 1},
         {4},
         {1, 2, 3},
         4},
        {"a stale separator past the end is not a page to remove",
         {1, 2, 0},
         {3, 9},
         3,
         {3, 2, 1},
         {6},
         {1, 2, 3, 4, 5},
         0},
    };
    for (const Case& c : cases) {
        const CleanUpPlan plan = PlanCleanUp(c.pageArray, c.separators, c.pageCount);
        EXPECT_EQ(plan.removedPages, c.removed) << c.name;
        EXPECT_EQ(plan.separatorsAfter, c.separatorsAfter) << c.name;
        EXPECT_EQ(plan.selectedAfter, c.selectedAfter) << c.name;
        EXPECT_EQ(plan.pagesLeft, c.left) << c.name;
    }
}

// ---- Files

class ProfileFilesTest : public CaptureSettingsTest
{
protected:
    // Writes one page per seed. The tests tell pages apart by their prints, so pages that must be
    // distinguished get different seeds. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    QString bilevel(const QString& name, const QList<int>& seeds)
    {
        const QString path = tmp.file(name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    // Hidden files are listed too, so a leftover under a dotted name makes a comparison fail.
    // Sorting by name lets the result be compared with a literal list; subfolders do not appear.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(ProfileFilesTest, WorkFileCopiesThePagesAsStoredAndStampsThem)
{
    const QString working = bilevel(QStringLiteral("working.tif"), {10, 11, 12, 13});
    // Page 3 carries the program's tags and a capture date of its own, which it keeps;
    // page 2 has another program's tag and no usable date and gets both.
    ASSERT_TRUE(TiffFile::writeTag(working, 2, Image_Code::kDateTimeTag, QStringLiteral("yesterday")));
    ASSERT_TRUE(TiffFile::writeTag(working, 3, Image_Code::kSoftwareTag, Image_Code::SoftwareTagText()));
    ASSERT_TRUE(
        TiffFile::writeTag(working, 3, Image_Code::kDateTimeTag, QStringLiteral("2020/01/02 03:04:05")));
    // Taken after the tags are written, so the prints describe the file that is actually copied.
    // The list counts from 0: prints[2] is page 3.
    const QList<QByteArray> prints = TiffTestFiles::fingerprints(working);
    QList<QByteArray> strips2;
    // The strips are read in their compressed form. Comparing them later shows more than equal
    // pixels would, since a page decoded and compressed again could look the same and still differ
    // here.
    ASSERT_TRUE(TiffFile::readRawStrips(working, 2, &strips2));
    const QString work = tmp.file(QStringLiteral("~Velmoraprofile.tif"));
    const QDateTime now(QDate(2026, 5, 6), QTime(7, 8, 9));
    QString error;
    QList<int32_t> seen;
    // The callback is given a position and the page number in the working file, and its return
    // value decides whether the copying goes on.
    ASSERT_TRUE(WriteWorkFile(working, {2, 3}, work, now, &error, [&](int32_t, int32_t page) {
        seen << page;
        return true;
    })) << error.toStdString();
    // The callback reports the source pages 2 and 3, not their places 1 and 2 in the work file.
    EXPECT_EQ(seen, (QList<int32_t>{2, 3}));
    EXPECT_EQ(TiffFile::pageCount(work), 2);
    EXPECT_EQ(TiffTestFiles::fingerprint(work, 2), prints[2]) << "page 3 is copied as it is";
    QList<QByteArray> copied;
    // Source page 2 is page 1 of the work file, because the pages are placed in the order of the
    // list passed in.
    ASSERT_TRUE(TiffFile::readRawStrips(work, 1, &copied));
    EXPECT_EQ(copied, strips2) << "page 2's compressed data is not re-encoded";
    QString software, date;
    ASSERT_TRUE(TiffFile::readTag(work, 1, Image_Code::kSoftwareTag, &software));
    EXPECT_EQ(software, Image_Code::SoftwareTagText());
    ASSERT_TRUE(TiffFile::readTag(work, 1, Image_Code::kDateTimeTag, &date));
    // The unusable date "yesterday" has been replaced by the time passed in as now, which is fixed
    // so that the text can be compared exactly.
    EXPECT_EQ(date, Image_Code::DateTagText(now));

    // A cancel part way leaves the earlier work file as it was and no partial file.
    QFile before(work);
    // The whole file is kept in memory, since the next call writes to the same path and only a
    // byte comparison shows that the earlier file was not touched.
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    EXPECT_FALSE(WriteWorkFile(working, {1, 2, 3, 4}, work, now, &error,
                               [](int32_t position, int32_t) { return position < 3; }));
    // A false result with an empty error text is how a caller tells a cancel from a failure, so
    // nothing may be put into error on this path.
    EXPECT_TRUE(error.isEmpty()) << "a cancel is not an error";
    QFile after(work);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    // The wildcards on both sides also catch a temporary file whose name puts something before or
    // after the work file's name.
    EXPECT_EQ(QDir(tmp.path()).entryList({QStringLiteral("*Velmoraprofile*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("~Velmoraprofile.tif")});
}

TEST_F(ProfileFilesTest, OutputFileIsTheTiffOrAnImageOnlyPdfAndNothingPartialOnFailure)
{
    const QString work = bilevel(QStringLiteral("work.tif"), {20, 21, 22});
    const QString cache = tmp.file(QStringLiteral("CacheOutput"));
    QDir().mkpath(cache);

    QString name, error;
    int64_t size = 0;
    // The name is passed in with a .tif ending, and the name actually used comes back through the
    // pointer. The flag after it chooses a PDF.
    ASSERT_TRUE(BuildOutputFile(work, cache, QStringLiteral("Doc_1.tif"), false, &name, &size, &error));
    EXPECT_EQ(name, QStringLiteral("Doc_1.tif"));
    EXPECT_EQ(size, QFileInfo(work).size());
    EXPECT_EQ(TiffTestFiles::fingerprints(FileSystem::BuildPath(cache, name)),
              TiffTestFiles::fingerprints(work));

    // The same .tif name is asked for, but the returned name ends in .pdf. Callers must go on with
    // the returned name, as no file of the requested one remains.
    ASSERT_TRUE(BuildOutputFile(work, cache, QStringLiteral("Doc_2.tif"), true, &name, &size, &error))
        << error.toStdString();
    EXPECT_EQ(name, QStringLiteral("Doc_2.pdf"));
    EXPECT_EQ(PdfReadBack::read(FileSystem::BuildPath(cache, name)).pageSizes.size(), 3);
    EXPECT_EQ(filesIn(cache), (QStringList{QStringLiteral("Doc_1.tif"), QStringLiteral("Doc_2.pdf")}))
        << "the intermediate TIFF of the PDF is gone";

    // A folder where nothing can be written: no file under any name.
    EXPECT_FALSE(BuildOutputFile(work, QStringLiteral("/proc"), QStringLiteral("Doc_3.tif"), false, &name,
                                 &size, &error));
    // On Linux /proc accepts no new files even from root, so this failure does not depend on the
    // user the tests run as.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/Doc_3.tif")));
}

TEST(ProfilePages, OutputKindAndExtension)
{
    // The file type is accepted in either case. The second argument, for searchable text, changes
    // the result for PDF only: TXT stays unavailable with it set.
    EXPECT_EQ(OutputKindOf(QStringLiteral("tif"), false), OutputKind::Tiff);
    EXPECT_EQ(OutputKindOf(QStringLiteral("PDF"), false), OutputKind::Pdf);
    EXPECT_EQ(OutputKindOf(QStringLiteral("PDF"), true), OutputKind::SearchablePdf);
    EXPECT_EQ(OutputKindOf(QStringLiteral("TXT"), true), OutputKind::Unavailable);
    EXPECT_EQ(OutputKindOf(QStringLiteral("RTF"), false), OutputKind::Unavailable);
    // The new extension is written in lower case and replaces only what follows the last dot of
    // the file name.
    EXPECT_EQ(WithExtension(QStringLiteral("/a.b/Doc_1.tif"), QStringLiteral("PDF")),
              QStringLiteral("/a.b/Doc_1.pdf"));
    // The dot in the folder name "a.b" is not taken for the start of an extension, so a name
    // without one has ".tif" added at its end.
    EXPECT_EQ(WithExtension(QStringLiteral("/a.b/Doc"), QStringLiteral("tif")),
              QStringLiteral("/a.b/Doc.tif"));
}

// ---- Destinations

namespace {
// Answers the file choice with a fixed path (or cancels) and records the audit rows.
class RecordingHost : public DestinationHost
{
public:
    // Reporting success each time means that no test here sees a failing audit write; the tests
    // look at which rows arrived and what they hold.
    bool WriteAuditRow(const DocumentAuditRow& row) override
    {
        rows << row;
        return true;
    }
    // The request is recorded before the answer is looked at, so a cancelled choice counts in
    // requests as well. On a cancel chosen is left as it was.
    bool ChooseInsertTarget(const SaveFileRequest& request, QString* chosen) override
    {
        requests << request;
        if (answer.isEmpty()) return false;
        *chosen = answer;
        return true;
    }
    void InsertTargetCancelled() override { ++cancelled; }

    // Empty by default, so a test that sets nothing here cancels the file choice.
    QString answer;
    QList<SaveFileRequest> requests;
    QList<DocumentAuditRow> rows;
    int cancelled = 0;
};

// Gives no text and no file, so a document in these tests gets its name from the job's settings
// and the file name passed in, not from an operator.
class NoPrompts : public NamingPrompts
{
public:
    QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
    bool SaveFile(const SaveFileRequest&, QString*) override { return false; }
};
} // namespace

// A test writes its document into the cache folder, describes it with input() and hands it over
// with deliver(). It then checks the output folder, the cache, the audit rows held by host and the
// state in doc.
class ProfileDestinationTest : public ProfileFilesTest
{
protected:
    void SetUp() override
    {
        ProfileFilesTest::SetUp();
        cache = tmp.file(QStringLiteral("CacheOutput"));
        out = tmp.file(QStringLiteral("out"));
        QDir().mkpath(cache);
        QDir().mkpath(out);
        // These globals outlive a test. Without the reset, an output file list left by an earlier
        // test could still be there when the next one starts.
        Profiling() = ProfilingGlobals{};
    }
    // The output folder comes first and the test's own settings follow as further lines. Several
    // settings are joined with \r\n inside keys.
    void useDestinationJob(const QByteArray& keys)
    {
        useJob("DefOutputDirectory=\"" + out.toUtf8() + "\"\r\n" + keys);
    }
    // Asks root on each call, so the job read is the current one even after a test has switched
    // jobs part way. A job must be in place first, since the pointer is used without a check.
    JobSettings_Class& job() { return *root->CurrentJob(); }
    // The document written in the cache output folder.
    QString document(const QString& name, const QList<int>& seeds)
    {
        const QString path = FileSystem::BuildPath(cache, name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    // The size is read from the cache folder here, so the document has to be written before this
    // is called. For a name with no file behind it the size is 0.
    DestinationInput input(const QString& fileName, int pages)
    {
        DestinationInput in;
        in.workingFolder = cache;
        in.fileName = fileName;
        in.pageCount = pages;
        in.duration = 3;
        in.outputFileSize = QFileInfo(FileSystem::BuildPath(cache, fileName)).size();
        return in;
    }
    bool deliver(const DestinationInput& in, QString* target)
    {
        // The naming context and the dispatcher get the same doc. It is a member, so what one
        // delivery leaves in it is seen by the next delivery of the same test.
        NamingContext naming{job(), prompts, QString(), &doc};
        return SaveToEDRMS(job(), naming, host, doc, in, target);
    }

    QString cache, out;
    CurrentDocumentState doc;
    RecordingHost host;
    NoPrompts prompts;
    MsgBoxRecorder boxes;
};

// Each row lists the files expected in the folder and the list expected in OutputFileList, where
// %1 stands for the output folder. A single document is listed bare, while with one file per page
// every path is followed by a semicolon.
TEST_F(ProfileDestinationTest, PlainFolderMovesTheDocumentOrWritesOneFilePerPage)
{
    struct Case
    {
        const char* name;
        QByteArray keys;
        QStringList files;
        QString list;
    };
    // The page suffix follows the format's digits: "_000" turns page 1 into Doc_001, and "_0"
    // turns it into Doc_1.
    const Case cases[] = {
        {"one document", "MultiPage=True", {QStringLiteral("Doc.tif")}, QStringLiteral("%1/Doc.tif")},
        {"one file per page with the page suffix",
         "MultiPage=False\r\nPageNumberFormat=\"_000\"",
         {QStringLiteral("Doc_001.tif"), QStringLiteral("Doc_002.tif"), QStringLiteral("Doc_003.tif")},
         QStringLiteral("%1/Doc_001.tif;%1/Doc_002.tif;%1/Doc_003.tif;")},
        {"one PDF per page",
         "MultiPage=False\r\nProfileFileType=\"PDF\"\r\nPageNumberFormat=\"_0\"",
         {QStringLiteral("Doc_1.pdf"), QStringLiteral("Doc_2.pdf"), QStringLiteral("Doc_3.pdf")},
         QStringLiteral("%1/Doc_1.pdf;%1/Doc_2.pdf;%1/Doc_3.pdf;")},
    };
    for (const Case& c : cases) {
        // The rows share one output folder. Files of the row before would show up in the listing
        // and could take the names this row expects.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        useDestinationJob(c.keys);
        host.rows.clear();
        // DocumentSaved is set by a successful row, so without a fresh state the check of the next
        // row would prove nothing.
        doc = CurrentDocumentState{};
        const QString written = document(QStringLiteral("Doc.tif"), {30, 31, 32});
        // The prints must be read before the delivery, which takes the file out of the cache.
        const QList<QByteArray> prints = TiffTestFiles::fingerprints(written);
        // What lies in the cache is a TIFF in every row. In the row for one PDF per page the input
        // is named Doc.pdf although only Doc.tif exists, so the page files have to be made from
        // the TIFF beside that name.
        const QString name = job().MultiPage()
                                 ? QStringLiteral("Doc.tif")
                                 : WithExtension(QStringLiteral("Doc.tif"), job().ProfileFileType());
        QString target;
        ASSERT_TRUE(deliver(input(name, 3), &target)) << c.name;
        EXPECT_EQ(filesIn(out), c.files) << c.name;
        EXPECT_EQ(Profiling().OutputFileList, c.list.arg(out)) << c.name;
        EXPECT_TRUE(filesIn(cache).isEmpty()) << c.name << ": the cache copy is gone";
        EXPECT_TRUE(doc.DocumentSaved) << c.name;
        ASSERT_EQ(host.rows.size(), 1) << c.name;
        EXPECT_EQ(host.rows[0].integrationType, QStringLiteral("NONE"));
        EXPECT_EQ(host.rows[0].outputFolder, out) << c.name << ": where the document went, not the cache";
        EXPECT_EQ(host.rows[0].pageCount, 3);
        // Only the row with one TIFF per page is compared by prints. The size is tested first,
        // which also makes files[0] valid to read.
        if (c.files.size() == 3 && c.files[0].endsWith(QLatin1String(".tif"))) {
            for (int p = 1; p <= 3; ++p) {
                // The right side is a list of one print, so this checks both that file p holds
                // page p and that it holds no other page.
                EXPECT_EQ(TiffTestFiles::fingerprints(FileSystem::BuildPath(out, c.files[p - 1])),
                          printsOf(prints, {p}));
            }
        }
    }
}

// One text-searchable PDF per page: each page file carries the words of its own page.
TEST_F(ProfileDestinationTest, OneSearchablePdfPerPageCarriesThatPagesWords)
{
    useDestinationJob("MultiPage=False\r\nProfileFileType=\"PDF\"\r\nUseTextSearchablePDF=True\r\n"
                      "PageNumberFormat=\"_0\"\r\nOCRDictionary=English\r\nAutoZone=True");
    OcrProgramFolder program;
    program.useFor(*root);
    const QString tiff = FileSystem::BuildPath(cache, QStringLiteral("Doc.tif"));
    QList<QStringList> drawn;
    // The seed changes with the page, 60 and then 61, so that the two pages are drawn from
    // different text.
    for (int i = 0; i < 2; ++i) {
        const auto page =
            OcrEngineTestPages::render(OcrEngineTestPages::textLines(3, 4, unsigned(60 + i)),
                                       OcrEngineTestPages::font(QStringLiteral("DejaVu Sans"), 12), 1);
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        // The first page starts the file and the second is added to it. Without the append the
        // second write would not give a two-page TIFF.
        options.append = i > 0;
        ASSERT_TRUE(ImageFiles::writePage(tiff, page.image, {}, options));
        QStringList words;
        for (const auto& w : page.words)
            words << w.text;
        drawn << words;
    }
    QString target;
    // value(0) gives an empty request when no message box was shown, so building the failure text
    // cannot itself read past the list.
    ASSERT_TRUE(deliver(input(QStringLiteral("Doc.pdf"), 2), &target))
        << boxes.requests().value(0).prompt.toStdString();
    ASSERT_EQ(filesIn(out), (QStringList{QStringLiteral("Doc_1.pdf"), QStringLiteral("Doc_2.pdf")}));
    for (int p = 0; p < 2; ++p) {
        const QString pdf = FileSystem::BuildPath(out, QStringLiteral("Doc_%1.pdf").arg(p + 1));
        QStringList found;
        // The page index counts from 0 here: this is the first page of each file.
        for (const auto& word : PdfReadBack::wordBoxes(pdf, 0))
            found << word.text;
        int whole = 0;
        for (const QString& word : drawn[p])
            whole += found.contains(word) ? 1 : 0;
        // Recognition may miss a few words, so nine tenths are enough, compared in whole numbers.
        // With 12 words drawn, 11 found pass (110 against 108) and 10 do not (100 against 108).
        // Only exact matches count.
        EXPECT_GE(whole * 10, drawn[p].size() * 9)
            << "page " << p + 1 << ": " << found.join(u' ').toStdString();
        // One page per file rules out that the words were found because each file holds the whole
        // document.
        EXPECT_EQ(PdfReadBack::read(pdf).pageSizes.size(), 1);
    }
    EXPECT_TRUE(filesIn(cache).isEmpty());
}

TEST_F(ProfileDestinationTest, PlainFolderTakesAFreeSubVersionAndRefusesAFolderItCannotWrite)
{
    useDestinationJob("MultiPage=True\r\nAutoCreateSubVersions=True");
    // Takes the name the document would get, so the delivery has to move on to Doc(1).tif.
    TiffTestFiles::writeBilevel(FileSystem::BuildPath(out, QStringLiteral("Doc.tif")), {1});
    document(QStringLiteral("Doc.tif"), {40, 41});
    QString target;
    ASSERT_TRUE(deliver(input(QStringLiteral("Doc.tif"), 2), &target));
    EXPECT_EQ(QFileInfo(target).fileName(), QStringLiteral("Doc(1).tif"));
    // Two pages identify the new document: the file that was already there has one.
    EXPECT_EQ(TiffFile::pageCount(target), 2);

    // useJob is called directly because useDestinationJob would set the writable output folder.
    useJob("DefOutputDirectory=\"/proc\"\r\nMultiPage=True");
    // The delivery above left its row here. It has to go for the check below to speak about the
    // refused document alone.
    host.rows.clear();
    // The first delivery moved the document out of the cache, so it has to be written again.
    const QString written = document(QStringLiteral("Doc.tif"), {42});
    EXPECT_FALSE(deliver(input(QStringLiteral("Doc.tif"), 1), &target));
    EXPECT_TRUE(QFile::exists(written)) << "the document stays where it was written";
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/Doc.tif")));
    EXPECT_TRUE(host.rows.isEmpty()) << "no audit row for a document that was not stored";
}

TEST_F(ProfileDestinationTest, AppendAndPrependToAnExistingTiff)
{
    for (const bool prepend : {false, true}) {
        useDestinationJob(prepend ? "IntegrationType=\"PREPEND\"" : "IntegrationType=\"APPEND\"");
        const QString existing = tmp.file(QStringLiteral("existing.tif"));
        // Written afresh in each pass. Otherwise the prepend pass would start from the four pages
        // the append pass left.
        ASSERT_TRUE(TiffTestFiles::writeBilevel(existing, {1, 2}));
        const QList<QByteArray> old = TiffTestFiles::fingerprints(existing);
        const QList<QByteArray> added =
            TiffTestFiles::fingerprints(document(QStringLiteral("Doc.tif"), {50, 51}));
        doc = CurrentDocumentState{};
        host.answer = existing;
        host.rows.clear();
        QString target;
        ASSERT_TRUE(deliver(input(QStringLiteral("Doc.tif"), 2), &target));
        EXPECT_EQ(target, existing);
        // Appending gives the pages of seeds 1, 2, 50, 51 and prepending gives 50, 51, 1, 2; each
        // part keeps its own page order.
        EXPECT_EQ(TiffTestFiles::fingerprints(existing), prepend ? added + old : old + added);
        EXPECT_EQ(TiffTestFiles::fingerprints(existing + QStringLiteral("_bak")), old)
            << "the copy ends in tif_bak";
        EXPECT_FALSE(QFile::exists(FileSystem::BuildPath(cache, QStringLiteral("Doc.tif"))));
        ASSERT_EQ(host.rows.size(), 1);
        EXPECT_EQ(host.rows[0].outputFileName, QStringLiteral("existing.tif"));
        EXPECT_TRUE(doc.InsertTargetFile.isEmpty()) << "without combining the next document asks again";
        // The requests are not cleared between the passes, so the second pass finds two: one
        // question for each document.
        ASSERT_EQ(host.requests.size(), prepend ? 2 : 1);
        EXPECT_EQ(host.requests.last().title,
                  QStringLiteral("Choose an existing file to ") +
                      (prepend ? QStringLiteral("prepend") : QStringLiteral("append")) +
                      QStringLiteral(" to, or create a new file"));
    }
}

TEST_F(ProfileDestinationTest, AppendToAnExistingPdfAndCombineDocumentsIntoOneNewFile)
{
    useDestinationJob("IntegrationType=\"APPEND\"\r\nProfileFileType=\"PDF\"");
    // The existing PDF has one colour page, the document two bilevel pages of another size.
    const QString colour = tmp.file(QStringLiteral("colour.tif"));
    ASSERT_TRUE(TiffTestFiles::write(colour, {TiffTestFiles::Page{TiffTestFiles::Kind::Colour, 3}}));
    const QString existing = tmp.file(QStringLiteral("existing.pdf"));
    ASSERT_TRUE(PdfImageWriter::writeTiff(colour, existing));
    const QString bilevelTiff = document(QStringLiteral("Doc.tif"), {60, 61});
    ASSERT_TRUE(
        PdfImageWriter::writeTiff(bilevelTiff, FileSystem::BuildPath(cache, QStringLiteral("Doc.pdf"))));
    // With the TIFF gone, the PDF is the only form of the document in the cache, and the pages
    // added must come from it.
    QFile::remove(bilevelTiff);
    const QSizeF colourSize = PdfReadBack::read(existing).pageSizes.value(0);
    const QList<QSizeF> pageSizes =
        PdfReadBack::read(FileSystem::BuildPath(cache, QStringLiteral("Doc.pdf"))).pageSizes;
    ASSERT_EQ(pageSizes.size(), 2);
    // The pages are told apart by size alone, so equal sizes would let a wrong order pass the
    // comparison further down.
    ASSERT_FALSE(pageSizes.contains(colourSize));
    host.answer = existing;
    QString target;
    ASSERT_TRUE(deliver(input(QStringLiteral("Doc.pdf"), 2), &target));
    // The old page comes first and the two new ones after it, each with its own size; the added
    // pages are not fitted to the existing one.
    EXPECT_EQ(PdfReadBack::read(existing).pageSizes, QList<QSizeF>{colourSize} + pageSizes);
    EXPECT_TRUE(QFile::exists(existing + QStringLiteral("_bak")));
    // The choice offers files of the job's own type, here PDF.
    EXPECT_EQ(host.requests[0].filters.value(0).second, QStringLiteral("*.PDF"));

    // Combining documents: the first one asks for a file (a new one here), the next goes
    // into it without asking.
    useDestinationJob("IntegrationType=\"NONE\"\r\nCombineDocuments=True");
    // Starts without a remembered target. From here on doc must not be reset between the two
    // deliveries, because the chosen file is carried from the first to the second.
    doc = CurrentDocumentState{};
    host.requests.clear();
    host.answer = tmp.file(QStringLiteral("combined.tif"));
    // Read before the delivery, as the cached file may not be there afterwards.
    const QList<QByteArray> first = TiffTestFiles::fingerprints(document(QStringLiteral("A.tif"), {70}));
    ASSERT_TRUE(deliver(input(QStringLiteral("A.tif"), 1), &target));
    const QList<QByteArray> second = TiffTestFiles::fingerprints(document(QStringLiteral("B.tif"), {71, 72}));
    ASSERT_TRUE(deliver(input(QStringLiteral("B.tif"), 2), &target));
    EXPECT_EQ(host.requests.size(), 1);
    // The file did not exist before: the first document creates it with one page, and the second
    // adds its two pages behind, giving three in all.
    EXPECT_EQ(TiffTestFiles::fingerprints(host.answer), first + second);
    EXPECT_TRUE(filesIn(out).isEmpty()) << "the plain output folder does not run";
}

TEST_F(ProfileDestinationTest, CancelledFileChoiceAndUnavailableDestinationsDeliverNothing)
{
    // host.answer is left empty in this test, so the file choice is cancelled.
    useDestinationJob("IntegrationType=\"APPEND\"");
    const QString written = document(QStringLiteral("Doc.tif"), {80});
    QString target;
    EXPECT_FALSE(deliver(input(QStringLiteral("Doc.tif"), 1), &target));
    // The host is told of the cancel once, separately from the false result, which other refusals
    // give as well.
    EXPECT_EQ(host.cancelled, 1);
    EXPECT_TRUE(doc.InsertTargetFile.isEmpty());
    EXPECT_FALSE(doc.DocumentSaved);
    EXPECT_TRUE(QFile::exists(written));

    // No ODMA system on this workstation: refused, and said so.
    useDestinationJob("IntegrationType=\"ODMA\"");
    EXPECT_FALSE(deliver(input(QStringLiteral("Doc.tif"), 1), &target));
    // Stops the test here if no box was shown, since last() on an empty list is not allowed.
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_EQ(boxes.requests().last().prompt, QStringLiteral("ODMA Set DMS Failed!"));
    EXPECT_TRUE(QFile::exists(written));
    // The rows are not cleared in this test, so this also covers the cancelled delivery before it.
    EXPECT_TRUE(host.rows.isEmpty());

    // Without a window to show the DocuShare dialog in, nothing is filed and the document stays.
    useDestinationJob("IntegrationType=\"DOCUSHARE\"");
    EXPECT_FALSE(deliver(input(QStringLiteral("Doc.tif"), 1), &target));
    // The same file has now been through all three refused deliveries without being written again.
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_TRUE(host.rows.isEmpty());
}

TEST_F(ProfileDestinationTest, KeepingTheDocumentForAnotherUseReportsItUndelivered)
{
    useDestinationJob("MultiPage=True\r\nDisplaySaveDuplicatePrompt=True");
    document(QStringLiteral("Doc.tif"), {90});
    // The answer has to be queued before the delivery, as the question is asked while deliver()
    // runs.
    boxes.queueAnswer(MsgBoxResult::Yes);
    QString target;
    // A false result here does not mean that nothing was written: the answer Yes keeps the
    // document in use after it has been stored, so a caller cannot take false as a sign that the
    // target is missing.
    EXPECT_FALSE(deliver(input(QStringLiteral("Doc.tif"), 1), &target));
    EXPECT_TRUE(QFile::exists(target)) << "it was stored all the same";
    EXPECT_FALSE(doc.DocumentSaved);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("Do you want to keep the current document and use it again?"));
}

// The driver has sent an e-mail job's document before the dispatcher: the dispatcher
// records it (type EMAIL, the document's name and folder) and names the target for the
// confirmation; the document is not moved again.
TEST_F(ProfileDestinationTest, EmailDocumentIsRecordedAsStored)
{
    useDestinationJob("IntegrationType=\"EMAIL\"\r\nUpdateAuditDatabase=True");
    const QString written = document(QStringLiteral("Doc.tif"), {81});
    QString target;
    ASSERT_TRUE(deliver(input(QStringLiteral("Doc.tif"), 1), &target));
    // The target is a path in the output folder even though this delivery puts no file there; the
    // document itself is still in the cache.
    EXPECT_EQ(target, FileSystem::BuildPath(out, QStringLiteral("Doc.tif")));
    ASSERT_EQ(host.rows.size(), 1);
    EXPECT_EQ(host.rows[0].integrationType, QStringLiteral("EMAIL"));
    EXPECT_EQ(host.rows[0].outputFileName, QStringLiteral("Doc.tif"));
    EXPECT_TRUE(doc.DocumentSaved);
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// The copy of the document (OutputCopyOfDocument) goes into the copy folder under a free
// name too: a file of that name already there (an earlier document's copy) stays as it was.
TEST_F(ProfileDestinationTest, CopyOfTheDocumentNeverReplacesAFileInTheCopyFolder)
{
    const QString copies = tmp.file(QStringLiteral("copies"));
    useDestinationJob("MultiPage=True\r\nAutoCreateSubVersions=True\r\nOutputCopyOfDocument=True\r\n"
                      "OutputOriginalFolder=\"" +
                      copies.toUtf8() + "\"");
    const QString earlier = tmp.write(QStringLiteral("copies/Doc.tif"), "an earlier document's copy");
    // The prints serve for both results, the delivered file and its copy, so they are taken while
    // the document is still in the cache.
    const QList<QByteArray> prints = TiffTestFiles::fingerprints(document(QStringLiteral("Doc.tif"), {95, 96}));
    QString target;
    ASSERT_TRUE(deliver(input(QStringLiteral("Doc.tif"), 2), &target));
    // A free name is looked for in each folder separately. The output folder is empty, so the
    // document keeps Doc.tif there, while its copy becomes Doc(1).tif in the other folder.
    EXPECT_EQ(target, FileSystem::BuildPath(out, QStringLiteral("Doc.tif")));
    // Plain text rather than a TIFF, compared byte for byte, so both replacing the earlier file
    // and adding pages to it would show.
    EXPECT_EQ(TempFolder::read(earlier), QByteArray("an earlier document's copy"));
    EXPECT_EQ(TiffTestFiles::fingerprints(FileSystem::BuildPath(copies, QStringLiteral("Doc(1).tif"))), prints);
    EXPECT_EQ(TiffTestFiles::fingerprints(target), prints);
}
