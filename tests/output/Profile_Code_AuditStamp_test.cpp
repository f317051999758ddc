// The audit stamps of profiling on real TIFF working files made here: the choice of stamp,
// the text of the stamp (system and field tokens), the basic stamp on page 1 with its undo
// file, the advanced stamp's canvas modes, paste places, index strip, comment line and page
// choice, and a write-back that fails part-way leaving the working file as it was.

#include "capture/Pages_Code.h"
#include "foundation/Collection.h"
#include "foundation/StartupGlobals.h"
#include "output/OutputGlobals.h"
#include "output/Profile_Code_AuditStamp.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PixImage.h"
#include "settings/JobSettings_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"

#include <QFile>

#include <cstring>

#include <gtest/gtest.h>

namespace {
using namespace Profile_Code;

// Stands in for the host that ApplyAuditStamp reports to and keeps what it is told in plain lists.
// A test reads them after the call to check the progress caption, the outcome and the page number
// offset. One host lives for a whole test, so the lists grow over repeated stamps.
class RecordingStampHost : public AuditStampHost
{
public:
    void showProgress(int32_t maximum, const QString& caption, int32_t) override
    {
        // Caption and maximum are joined into one string, as in "Adding Basic Markup ... Please
        // Wait|1", so one comparison checks both; the third argument is not recorded.
        shown << caption + u'|' + QString::number(maximum);
    }
    void stampEnded(bool stamped) override { ended << stamped; }
    // Handed out by reference, so the stamping code can raise the value in place and the test can
    // see the result in offset.
    int32_t& pageNumberOffset() override { return offset; }

    int32_t offset = 1;
    QStringList shown;
    QList<bool> ended;
};

// A file that cannot be opened gives the text "<missing>" instead of an empty array, so a deleted
// file is not mistaken for an empty one when bytes are compared.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A white page with a black block whose place tells the pages apart.
PixImage markedPage(int width, int height, int bits, int dpi, int seed)
{
    // The block starts 40 pixels left of the middle and moves 7 pixels right per seed. On a 1650 x
    // 2335 page its corner is at (785, 1167) for seed 0 and (792, 1167) for seed 1. The same
    // arguments give the same page again, which the keep-mode test relies on.
    PixImage page = PixImage::blank(width, height, bits, Qt::white);
    page.setResolution(dpi, dpi);
    EXPECT_TRUE(ImageOps::fill(page, QRect(width / 2 - 40 + seed * 7, height / 2, 80, 60), Qt::black));
    return page;
}

PixImage readPage(const QString& path, int page)
{
    // A failed read is reported through EXPECT, as ASSERT cannot be used in a function that
    // returns a value; the test then goes on with whatever image holds.
    PixImage image;
    EXPECT_TRUE(ImageFiles::readPage(path, page, &image, nullptr)) << path.toStdString() << " page " << page;
    return image;
}

// Black pixels of a page inside a rectangle.
qint64 blackIn(const PixImage& page, const QRect& rect)
{
    // Going through 8-bit grey lets 1, 8 and 24 bit pages share one threshold: a pixel counts as
    // black below 128.
    const QImage image = page.toQImage().convertToFormat(QImage::Format_Grayscale8);
    qint64 n = 0;
    // Clipping keeps pixel() inside the image; a rectangle wholly outside it counts 0.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

// Moves every strip of page (from 1) of a little-endian classic TIFF beyond the end of the
// file, so that the page can no longer be read.
bool damagePage(const QString& path, int page)
{
    // Works on a copy of the file in memory and changes nothing but the strip offsets. The chain
    // of page directories stays whole, so the page still counts as a page although its pixels are
    // out of reach. Returns false if the page does not exist, its offsets are not 32-bit or the
    // file cannot be read or written.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = f.readAll();
    f.close();
    // Values are copied with memcpy because TIFF fields need not be aligned for their type. The
    // bytes are taken in the machine's own order, so this fits a little-endian file on a
    // little-endian machine.
    const auto u16 = [&](qsizetype at) {
        uint16_t v;
        std::memcpy(&v, bytes.constData() + at, 2);
        return v;
    };
    const auto u32 = [&](qsizetype at) {
        uint32_t v;
        std::memcpy(&v, bytes.constData() + at, 4);
        return v;
    };
    // Bytes 4 to 7 of a classic TIFF header hold the offset of the first page's directory.
    uint32_t ifd = u32(4);
    // A directory is a 2-byte entry count, 12 bytes per entry and then the offset of the next
    // directory. With 10 entries that offset lies 2 + 120 = 122 bytes in. An offset of 0 ends the
    // chain, so a page number past the last one leaves ifd at 0.
    for (int p = 1; p < page && ifd != 0; ++p)
        ifd = u32(ifd + 2 + 12 * qsizetype(u16(ifd)));
    if (ifd == 0) return false;
    // The file keeps its length when written back, so this offset stays 4096 bytes past its end.
    const uint32_t beyond = uint32_t(bytes.size()) + 4096;
    for (uint16_t i = 0; i < u16(ifd); ++i) {
        const qsizetype at = qsizetype(ifd) + 2 + 12 * i;
        if (u16(at) != 273) continue; // StripOffsets
        const uint32_t count = u32(at + 4);
        // Type 4 is a 32-bit LONG. Offsets stored as 16-bit SHORT are refused, because the loop
        // below writes 4 bytes per strip and would overrun them.
        const bool longs = u16(at + 2) == 4;
        if (!longs) return false;
        // A single LONG fits in the entry's own value field at byte 8; with two or more strips
        // that field holds the offset of the array instead.
        const qsizetype values = count == 1 ? at + 8 : qsizetype(u32(at + 8));
        for (uint32_t k = 0; k < count; ++k)
            std::memcpy(bytes.data() + values + 4 * k, &beyond, 4);
        if (!f.open(QIODevice::WriteOnly)) return false;
        return f.write(bytes) == bytes.size();
    }
    return false;
}

// Gives each test a job, a current ZDX, clean globals and the paths of the working and undo files.
// A test usually calls makeWorking first, which also records the baseline, then sets the job, runs
// ApplyAuditStamp and compares with changedPages or bytesOf.
class AuditStampTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        // The base class must go first, since root is used straight after it.
        CaptureSettingsTest::SetUp();
        job = root->CurrentJob();
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
        // The output and startup state and the page selection are reached through global
        // accessors, so what one test sets, such as the Delete outcome, would otherwise carry over
        // into the next.
        Output() = OutputGlobals();
        Startup().OpenedFilePath.clear();
        Startup().InputFileName.clear();
        Startup().InputSubFolder.clear();
        Pages_Code::SetSelectedPages(Collection());
        working = RequireUserSettings().TempFilePath(0);
        undoFile = RequireUserSettings().UndoFilePath();
    }
    void TearDown() override
    {
        // The hook set by the write-back test captures a local by reference. If that test leaves
        // early on an ASSERT, the hook is still set, so it is cleared here before it can be called
        // with a dead reference.
        AuditStampTesting::setPageWrittenHook({});
        CaptureSettingsTest::TearDown();
    }
    // The working file: pages of width x height, 1 bit at 200 dpi unless given.
    void makeWorking(int pages, int width = 1650, int height = 2335, int bits = 1, int dpi = 200)
    {
        // Starts from no file, so a test can call this in a loop and get an unstamped document
        // each time. Pages get seeds 1, 2, 3 and so on, which makes their fingerprints differ.
        QFile::remove(working);
        for (int p = 1; p <= pages; ++p) {
            ImageFiles::SaveOptions options;
            // Group 4 compression codes bilevel pages only, so the 8 and 24 bit pages are written
            // with LZW.
            options.compression =
                bits == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
            // Page 1 starts the file and later pages are added to it.
            options.append = p > 1;
            ASSERT_TRUE(ImageFiles::writePage(working, markedPage(width, height, bits, dpi, p), {}, options));
        }
        // Taken after the last page is written; both baselines describe the unstamped file, the
        // first page by page and the second byte by byte.
        original = TiffTestFiles::fingerprints(working);
        originalBytes = bytesOf(working);
    }
    // Pages whose fingerprint changed, from 1.
    QList<int> changedPages() const
    {
        const QList<QByteArray> now = TiffTestFiles::fingerprints(working);
        QList<int> changed;
        // A page beyond the original count is reported as changed too, so an added page shows up
        // in the result.
        for (int i = 0; i < now.size(); ++i)
            if (i >= original.size() || now[i] != original[i]) changed << i + 1;
        return changed;
    }
    void fields(const QStringList& values)
    {
        // The collection is sized to exactly the given values, so no field of an earlier case
        // remains and an empty list leaves none. item_index counts from 0 while the names start at
        // "Field 1".
        zdx->Fields().Resize(int32_t(values.size()));
        for (int i = 0; i < values.size(); ++i) {
            zdx->Fields().item_index(i)->setName(QStringLiteral("Field %1").arg(i + 1));
            zdx->Fields().item_index(i)->setZDXValue(values[i]);
        }
    }
    // Selects the advanced stamp for the given reduction and text type; pages 0 means all pages.
    // The paper size is set to "None" so that a reduction of 100 keeps the canvas instead of
    // choosing a paper size.
    void useAdvanced(int32_t reduction, int32_t textType, int32_t pages = 0)
    {
        job->setAuditStampType(2);
        job->setAuditStampReduction(reduction);
        job->setAuditStampTextType(textType);
        job->setAuditStampPages(pages);
        job->setForceAuditPaperSize(QStringLiteral("None"));
    }

    // Both pointers come from root in SetUp and are not deleted by the fixture.
    JobSettings_Class* job = nullptr;
    ZDX_Class* zdx = nullptr;
    QString working, undoFile;
    QList<QByteArray> original;
    QByteArray originalBytes;
    RecordingStampHost host;
    MsgBoxRecorder boxes;
    // A fixed moment makes the stamp text repeatable; the token test expects its date as 20240131.
    QDateTime time = QDateTime(QDate(2024, 1, 31), QTime(9, 30, 5));
};

// ---- Text

struct ExpansionCase
{
    const char* raw;
    QStringList values; // field values of the current ZDX
    int32_t pageNumber;
    const char* expected;
};

TEST_F(AuditStampTest, StampTextFillsSystemAndFieldTokens)
{
    // Tokens match in either case, and a mask of zeros sets the least number of digits: 7 with 000
    // gives 007, and 12 gives 012. A token that cannot be filled stays in the text as written: a
    // masked value that is not a number (7a), an unknown name (MD5) or a field that does not exist
    // (F2 with one field).
    const ExpansionCase cases[] = {
        {"", {QStringLiteral("A17")}, 1, ""},
        {"Batch <<F1>> page <<PAGENBR>>", {QStringLiteral("A17")}, 1, "Batch A17 page 1"},
        {"<<f1>>/<<F2>>", {QStringLiteral("A17"), QStringLiteral("x")}, 1, "A17/x"},
        {"No <<F1,000>>", {QStringLiteral("7")}, 1, "No 007"},
        {"No <<F1,000>> <<f1,00000>>", {QStringLiteral("7")}, 1, "No 007 00007"},
        {"No <<F1,000>>", {QStringLiteral("7a")}, 1, "No <<F1,000>>"},
        {"<<F1>> of <<S5>> on <<S3>>", {QStringLiteral("A")}, 4, "A of 3 on 20240131"},
        {"<<PAGENBR,000>> <<MD5>>", {}, 12, "012 <<MD5>>"},
        {"<<F2>> stays", {QStringLiteral("only one")}, 1, "<<F2>> stays"},
    };
    for (const ExpansionCase& c : cases) {
        fields(c.values);
        // The 3 passed here is what <<S5>> turns into, while c.pageNumber feeds <<PAGENBR>>; the
        // two differ in the rows with page 4 and 12 so that a swap would show.
        EXPECT_EQ(ExpandAuditStampText(QString::fromLatin1(c.raw), time, 3, c.pageNumber),
                  QString::fromLatin1(c.expected))
            << c.raw;
    }
}

TEST_F(AuditStampTest, BasicStampTextPutsTheSystemTextFirst)
{
    const QString now = BasicAuditStampText(true, QStringLiteral("ann"), time, QString());
    EXPECT_TRUE(now.startsWith(QStringLiteral("Scanned By: ann   On: "))) << now.toStdString();
    EXPECT_TRUE(now.endsWith(QStringLiteral("   "))) << "three blanks before the empty comment";
    // The exact date layout is left open; finding the last two digits of the year is enough.
    EXPECT_TRUE(now.contains(QStringLiteral("2024")) || now.contains(QStringLiteral("24")));
    // Without the system text the comment stands alone, with no user, time or leading blanks.
    EXPECT_EQ(BasicAuditStampText(false, QStringLiteral("ann"), time, QStringLiteral("Batch 1")),
              QStringLiteral("Batch 1"));
}

// ---- Basic stamp

struct ScaleCase
{
    int width, height;
    QRect edges; // left, top, right, bottom as QRect(QPoint, QPoint) of the edges
    double points;
};

TEST_F(AuditStampTest, BasicStampBoxAndFontFollowThePageSize)
{
    // A page of 1650 x 2335 has scale 1. Twice that size doubles the edges and the font: 800
    // becomes 1600, 40 becomes 80 and 12 points become 24. A size of 0 x 0 falls back to scale 1.
    const ScaleCase cases[] = {
        {1650, 2335, QRect(QPoint(1, 1), QPoint(800, 40)), 12},
        {3300, 4670, QRect(QPoint(2, 2), QPoint(1600, 80)), 24},
        {0, 0, QRect(QPoint(1, 1), QPoint(800, 40)), 12},
    };
    for (const ScaleCase& c : cases) {
        const Annotation item = BasicAuditStampItem(QStringLiteral("x"), c.width, c.height, false);
        EXPECT_EQ(item.left(), c.edges.left()) << c.width;
        EXPECT_EQ(item.top(), c.edges.top()) << c.width;
        EXPECT_EQ(item.right(), c.edges.right()) << c.width;
        EXPECT_EQ(item.bottom(), c.edges.bottom()) << c.width;
        EXPECT_DOUBLE_EQ(item.style().font.pointSize, c.points) << c.width;
        EXPECT_EQ(item.style().font.family, QStringLiteral("Times New Roman"));
        EXPECT_FALSE(item.style().font.bold);
        EXPECT_EQ(item.kind(), AnnotationKind::Stamp);
        EXPECT_EQ(item.style().backStyle, BackStyle::Transparent);
    }
    EXPECT_EQ(BasicAuditStampItem(QString(), 1650, 2335, true).style().backStyle, BackStyle::Opaque);
}

// No comment is set, so the burned text is the system text alone. The offset starts at 0 to show
// that it is raised even when the text has no page number in it.
TEST_F(AuditStampTest, BasicStampBurnsPage1OnlyAndKeepsTheUnstampedDocumentForUndo)
{
    makeWorking(3);
    job->setAuditStampType(1);
    job->setAddAuditStamp(true);
    job->setOpaqueAuditStamp(true);
    job->setUseBatchScanning(true);
    host.offset = 0;
    ASSERT_TRUE(ApplyAuditStamp(time, host));

    EXPECT_EQ(changedPages(), QList<int>{1});
    // Compared byte for byte, so the undo file must be the old working file itself and not a new
    // encoding of the same pages.
    EXPECT_EQ(bytesOf(undoFile), originalBytes) << "the undo file holds the unstamped document";
    EXPECT_EQ(host.offset, 1) << "a page number offset below 1 is raised";
    // The maximum is 1 although the document has three pages, because the basic stamp works on
    // page 1 alone.
    EXPECT_EQ(host.shown, QStringList{QStringLiteral("Adding Basic Markup ... Please Wait|1")});
    EXPECT_EQ(host.ended, QList<bool>{true});
    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_FALSE(Startup().IndexingBusy);
    // Slot 2 of the temporary files must be empty again once the stamp is done; the failure tests
    // check the same after an error.
    EXPECT_FALSE(QFile::exists(RequireUserSettings().TempFilePath(2)));

    const PixImage stamped = readPage(working, 1);
    EXPECT_EQ(stamped.bitsPerPixel(), 1) << "a bilevel page stays bilevel";
    EXPECT_EQ(stamped.xResolution(), 200);
    EXPECT_EQ(stamped.yResolution(), 200);
    // A low bound is used because the exact number of black pixels depends on how the font is
    // drawn.
    EXPECT_GT(blackIn(stamped, QRect(1, 1, 800, 40)), 50) << "the text is in the box at the top left";
    // These rows start below the stamp box, which ends at 40, and stop at 1059, above the page's
    // own block at 1167.
    EXPECT_EQ(blackIn(stamped, QRect(0, 60, 1650, 1000)), 0) << "nothing else changed";
}

TEST_F(AuditStampTest, BasicStampOnGreyAndColourPagesKeepsTheirDepth)
{
    // The document is made afresh for each depth, so the second round does not stamp a page that
    // is already stamped. At 300 dpi the box is still looked for at 800 x 40, as it follows the
    // size in pixels and not the resolution.
    for (const int bits : {8, 24}) {
        makeWorking(2, 1650, 2335, bits, 300);
        job->setAuditStampType(1);
        job->setAuditComment(QStringLiteral("Checked"));
        ASSERT_TRUE(ApplyAuditStamp(time, host)) << bits;
        EXPECT_EQ(changedPages(), QList<int>{1}) << bits;
        const PixImage stamped = readPage(working, 1);
        EXPECT_EQ(stamped.bitsPerPixel(), bits);
        EXPECT_EQ(stamped.xResolution(), 300);
        EXPECT_GT(blackIn(stamped, QRect(1, 1, 800, 40)), 20) << bits;
    }
}

// A page number offset below 1 counts as 1: offsets 0 and 1 burn the same text, 2 another.
TEST_F(AuditStampTest, PageNumberOffsetBelowOneCountsAsOne)
{
    fields({QStringLiteral("A17")});
    job->setAuditStampType(1);
    job->setAuditComment(QStringLiteral("Batch <<F1>> page <<PAGENBR>>"));
    QList<QByteArray> stampedPages;
    for (const int32_t offset : {0, 1, 2}) {
        makeWorking(1);
        host.offset = offset;
        ASSERT_TRUE(ApplyAuditStamp(time, host)) << offset;
        EXPECT_EQ(host.offset, std::max(offset, 1));
        // Taken before the next round deletes and rebuilds the working file.
        stampedPages << TiffTestFiles::fingerprint(working, 1);
    }
    // original comes from the last round, but makeWorking(1) draws the same page each time, so it
    // serves as the baseline for all three.
    EXPECT_NE(stampedPages[0], original[0]);
    EXPECT_EQ(stampedPages[0], stampedPages[1]);
    EXPECT_NE(stampedPages[1], stampedPages[2]);
    EXPECT_EQ(ExpandAuditStampText(job->AuditComment(), time, 1, 1), QStringLiteral("Batch A17 page 1"));
}

// Nothing to stamp, or a document being deleted: the working file and the undo file stay.
TEST_F(AuditStampTest, NothingToStampTouchesNothing)
{
    makeWorking(2);
    QFile undo(undoFile);
    // An undo file is put there first, so that both overwriting it and removing it would show in
    // the comparison below.
    ASSERT_TRUE(undo.open(QIODevice::WriteOnly));
    undo.write("earlier undo");
    undo.close();

    job->setAuditStampType(1); // no system text, no comment
    // Having nothing to stamp counts as success, so the caller gets true and no message is shown.
    EXPECT_TRUE(ApplyAuditStamp(time, host));
    job->setAuditStampType(0);
    // Type 0 switches stamping off even when the system text is asked for.
    job->setAddAuditStamp(true);
    EXPECT_TRUE(ApplyAuditStamp(time, host));
    for (const int32_t type : {1, 2}) {
        job->setAuditStampType(type);
        useAdvanced(50, 3);
        // useAdvanced sets type 2, so the type of this round has to be set again after it. The
        // system text is still on from above, so type 1 does have something to stamp and it is the
        // Delete outcome that stops it.
        job->setAuditStampType(type);
        Output().IndexOutcome = IndexOutcomeCode::Delete;
        EXPECT_TRUE(ApplyAuditStamp(time, host)) << type;
    }
    EXPECT_EQ(bytesOf(working), originalBytes);
    EXPECT_EQ(bytesOf(undoFile), QByteArray("earlier undo"));
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_TRUE(boxes.prompts().isEmpty());
}

// A write-back that fails part-way leaves the working file byte for byte as it was, puts
// the earlier undo file back, logs the failure and tells the operator.
TEST_F(AuditStampTest, FailedWriteBackLeavesTheWorkingFileAsItWas)
{
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t failAfter;
    };
    // The basic stamp can fail after page 2 because the pages it does not stamp are written out
    // again as well. Failing after page 3 of 3 shows that even with the last page written the
    // working file is not replaced until the whole write has succeeded.
    const Case cases[] = {{"basic, after page 1", 1, 1},
                          {"basic, after page 2", 1, 2},
                          {"advanced, after page 2", 2, 2},
                          {"advanced, after the last page", 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeWorking(3);
        QFile undo(undoFile);
        ASSERT_TRUE(undo.open(QIODevice::WriteOnly));
        undo.write("earlier undo");
        undo.close();
        if (c.type == 1) {
            job->setAuditStampType(1);
            job->setAuditComment(QStringLiteral("Checked"));
        } else {
            useAdvanced(50, 3);
        }
        // The hook gets the number of the page just written; false makes the write fail there and
        // true lets it go on.
        AuditStampTesting::setPageWrittenHook([&](int32_t page) { return page != c.failAfter; });
        // Cleared for each case, so a log entry of an earlier case cannot satisfy the check on the
        // procedure name.
        LoggedTest::clearLog();
        const qsizetype boxesBefore = boxes.prompts().size();

        EXPECT_FALSE(ApplyAuditStamp(time, host));
        EXPECT_EQ(bytesOf(working), originalBytes);
        EXPECT_EQ(bytesOf(undoFile), QByteArray("earlier undo"));
        EXPECT_FALSE(QFile::exists(RequireUserSettings().TempFilePath(2)));
        // Messages pile up over the cases, so the count is compared with the one before the call.
        // ASSERT is needed because last() below must not run on an empty list.
        ASSERT_EQ(boxes.prompts().size(), boxesBefore + 1);
        EXPECT_EQ(
            boxes.prompts().last(),
            QStringLiteral("The audit stamp could not be added to the document: The stamped document was not "
                           "written whole\r\nThe document was not profiled and its pages were left as they "
                           "were."));
        const QString procedure = c.type == 1 ? QStringLiteral("AddBasicAuditStamp")
                                              : QStringLiteral("AddAuditStampToImages_Advanced");
        EXPECT_TRUE(LoggedTest::texts().join(u'\n').contains(QStringLiteral("Profile_Code.") + procedure))
            << LoggedTest::texts().join(u'\n').toStdString();
        EXPECT_EQ(host.ended.last(), false);
        EXPECT_FALSE(Startup().IndexingBusy);
        // The hook holds a reference to c, so it is removed before this round ends and before
        // makeWorking runs again.
        AuditStampTesting::setPageWrittenHook({});
    }
}

// A page that cannot be read after earlier pages were stamped: the stamp fails as a whole.
TEST_F(AuditStampTest, UnreadablePageLeavesTheWorkingFileAsItWas)
{
    makeWorking(3);
    ASSERT_TRUE(damagePage(working, 3));
    // The baseline is taken after the damage; originalBytes describes the intact file and would
    // not match.
    const QByteArray damaged = bytesOf(working);
    // These three checks prove the set-up: the file still counts three pages, page 3 is unreadable
    // and page 2 is as it was. Without them the stamp might fail for another reason and the test
    // would still pass.
    ASSERT_EQ(ImageControl::pageCount(working), 3);
    ASSERT_EQ(TiffTestFiles::fingerprint(working, 3), QByteArray()) << "page 3 cannot be read";
    ASSERT_EQ(TiffTestFiles::fingerprint(working, 2), original[1]);
    useAdvanced(50, 3);
    EXPECT_FALSE(ApplyAuditStamp(time, host));
    EXPECT_EQ(bytesOf(working), damaged);
    ASSERT_EQ(boxes.prompts().size(), 1);
    // Just the fixed opening is compared, since the reason after it comes from the failed read.
    EXPECT_TRUE(
        boxes.prompts()[0].startsWith(QStringLiteral("The audit stamp could not be added to the document: ")))
        << boxes.prompts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(RequireUserSettings().TempFilePath(2)));
}

// ---- Advanced stamp

struct CanvasCase
{
    const char* name;
    // Text type 0 is no text, 1 the index, 2 the comment and 3 both. Index position 2 is left and
    // 3 right; comment position 0 is top and 1 bottom. A position has no effect unless the text
    // type includes that text. offset is the vertical offset.
    int32_t reduction, textType, indexPosition, commentPosition, offset;
    const char* paper;
    int width, height, dpi;
    AuditCanvasMode mode;
    QSize canvas, pasted;
    std::optional<QRect> paste;
};

TEST_F(AuditStampTest, CanvasModesAndPastePlaces)
{
    const int W = 1650, H = 2335;
    // Text on the left or top pushes the page to the opposite edge: at 80 percent the page is 1320
    // x 1868, so with both texts its corner is at 1650 - 1320 = 330 and 2335 - 1868 = 467. Halves
    // go to the even number: 1167.5 gives 1168 and 3502.5 gives 3502. Paper sizes are inches times
    // dpi, so Letter at 200 dpi is 8.5 x 200 = 1700 by 2200. An unknown paper name at 100 percent
    // keeps the canvas and has no paste place.
    const CanvasCase cases[] = {
        {"shrink 50, index left",
         50,
         1,
         2,
         0,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Shrink,
         {W, H},
         {825, 1168},
         QRect(825, 1, W, 1168)},
        {"shrink 50, index right, v 10",
         50,
         1,
         3,
         0,
         10,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Shrink,
         {W, H},
         {825, 1168},
         QRect(1, 11, 825, 1178)},
        {"shrink 80, comment top",
         80,
         2,
         2,
         0,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Shrink,
         {W, H},
         {1320, 1868},
         QRect(1, 467, 1320, H)},
        {"shrink 80, comment bottom",
         80,
         2,
         2,
         1,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Shrink,
         {W, H},
         {1320, 1868},
         QRect(1, 1, 1320, 1868)},
        {"shrink 80, both, top left",
         80,
         3,
         2,
         0,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Shrink,
         {W, H},
         {1320, 1868},
         QRect(330, 467, W, H)},
        {"shrink 80, both, bottom right",
         80,
         3,
         3,
         1,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Shrink,
         {W, H},
         {1320, 1868},
         QRect(1, 1, 1320, 1868)},
        {"shrink 80, no text",
         80,
         0,
         2,
         0,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Shrink,
         {W, H},
         {1320, 1868},
         QRect(1, 1, 1320, 1868)},
        {"enlarge 150, comment top",
         150,
         2,
         2,
         0,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Enlarge,
         {2475, 3502},
         {W, H},
         QRect(1, 3502 - H, W, H)},
        {"enlarge 150, index left",
         150,
         1,
         2,
         0,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Enlarge,
         {2475, 3502},
         {W, H},
         QRect(2475 - W, 1, W, H)},
        {"enlarge 150, both, bottom left",
         150,
         3,
         2,
         1,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Enlarge,
         {2475, 3502},
         {W, H},
         QRect(2475 - W, 1, W, H)},
        {"enlarge 150, no text",
         150,
         0,
         2,
         0,
         0,
         "None",
         W,
         H,
         200,
         AuditCanvasMode::Enlarge,
         {2475, 3502},
         {W, H},
         QRect(1, 1, W - 1, H - 1)},
        {"A4 at 200 dpi",
         100,
         0,
         2,
         0,
         0,
         "A4",
         W,
         H,
         200,
         AuditCanvasMode::Paper,
         {1652, 2338},
         {W, H},
         QRect(1, 1, W - 1, H - 1)},
        {"a4 landscape",
         100,
         1,
         2,
         0,
         0,
         "a4",
         H,
         W,
         200,
         AuditCanvasMode::Paper,
         {2338, 1652},
         {H, W},
         QRect(0, 1, H, W)},
        {"Letter, comment top",
         100,
         2,
         2,
         0,
         5,
         "Letter",
         1700,
         2200,
         200,
         AuditCanvasMode::Paper,
         {1700, 2200},
         {1700, 2200},
         QRect(1, 5, 1700, 2200)},
        {"keep", 100, 3, 2, 0, 0, "None", W, H, 200, AuditCanvasMode::Keep, {W, H}, {W, H}, std::nullopt},
        {"keep, unknown paper",
         100,
         0,
         2,
         0,
         0,
         "B5",
         W,
         H,
         200,
         AuditCanvasMode::Keep,
         {W, H},
         {W, H},
         std::nullopt},
    };
    for (const CanvasCase& c : cases) {
        // A fresh stamp for each row, so no setting is carried over from the row before.
        AdvancedAuditStamp s;
        s.reduction = c.reduction;
        s.textType = c.textType;
        s.indexPosition = c.indexPosition;
        s.commentPosition = c.commentPosition;
        s.verticalOffset = c.offset;
        s.paperSize = QString::fromLatin1(c.paper);
        // The plan is worked out from the settings, size and resolution alone, so no image is
        // needed here.
        const AuditCanvasPlan plan = PlanAuditCanvas(s, c.width, c.height, c.dpi, c.dpi);
        EXPECT_EQ(plan.mode, c.mode) << c.name;
        EXPECT_EQ(plan.canvas, c.canvas) << c.name;
        EXPECT_EQ(plan.pasted, c.pasted) << c.name;
        EXPECT_EQ(plan.paste, c.paste) << c.name;
    }
}

TEST_F(AuditStampTest, ShrunkPageSitsAgainstTheRightEdgeBesideTheIndex)
{
    ImageControl page;
    page.assignImage(markedPage(1650, 2335, 1, 200, 0));
    AdvancedAuditStamp s;
    s.reduction = 50;
    s.textType = 1;
    s.indexPosition = 2;
    QString error;
    // The page is changed in place. The comment is empty, as text type 1 draws just the index.
    ASSERT_TRUE(StampPageAdvanced(page, s, QString(), &error)) << error.toStdString();
    EXPECT_EQ(page.width(), 1650);
    EXPECT_EQ(page.height(), 2335);
    EXPECT_EQ(page.bitsPerPixel(), 1);
    EXPECT_EQ(page.xResolution(), 200);
    // The block at (785, 1167) 80 x 60 is halved and moved to (825 + 392, 1 + 583).
    EXPECT_GT(blackIn(page.image(), QRect(825 + 393, 1 + 585, 36, 26)), 800);
    // The shrunk block starts at x = 1217, well clear of this area, so black found here would come
    // from the old full-size page.
    EXPECT_EQ(blackIn(page.image(), QRect(785, 1167, 80, 60)), 0) << "the full-size page is gone";
    EXPECT_GT(blackIn(page.image(), QRect(40, 80, 100, 2200)), 200) << "the index letters down the left";
}

TEST_F(AuditStampTest, KeepModeWithoutTextLeavesThePixels)
{
    makeWorking(2, 1650, 2335, 8, 200);
    useAdvanced(100, 0);
    ASSERT_TRUE(ApplyAuditStamp(time, host));
    for (int p = 1; p <= 2; ++p) {
        const PixImage page = readPage(working, p);
        // Drawn again with the same seed as in makeWorking, which gives the page as it was before
        // the stamp.
        const PixImage before = markedPage(1650, 2335, 8, 200, p);
        EXPECT_EQ(page.toQImage(), before.toQImage()) << "page " << p;
    }
    // Unlike the basic stamp, the maximum here is the number of pages in the document.
    EXPECT_EQ(host.shown, QStringList{QStringLiteral("Adding Advanced Markup ... Please Wait|2")});
}

TEST_F(AuditStampTest, EnlargedPageSitsAtTheBottomLeftUnderTheComment)
{
    // Enlarging grows the canvas and not the page: 1000 x 1400 at 150 percent gives 1500 x 2100,
    // and the page keeps its size at the bottom. Its block can therefore be counted exactly, as 80
    // x 60 black pixels.
    ImageControl page;
    page.assignImage(markedPage(1000, 1400, 8, 200, 0));
    AdvancedAuditStamp s;
    s.reduction = 150;
    s.textType = 2;
    s.commentPosition = 0;
    QString error;
    ASSERT_TRUE(StampPageAdvanced(page, s, QStringLiteral("COMMENT"), &error)) << error.toStdString();
    EXPECT_EQ(page.width(), 1500);
    EXPECT_EQ(page.height(), 2100);
    // The block at (460, 700) lands at (1 + 460, 700 + 700).
    EXPECT_EQ(blackIn(page.image(), QRect(461, 1400, 80, 60)), 80 * 60);
    // The pasted page starts at row 2100 - 1400 = 700, so black in the first 130 rows comes from
    // the comment.
    EXPECT_GT(blackIn(page.image(), QRect(0, 0, 1500, 130)), 50) << "the comment along the top";
}

struct PageChoiceCase
{
    const char* name;
    int32_t stampPages;
    bool batch;
    QList<int> selected;
    QList<int> stamped;
};

TEST_F(AuditStampTest, AdvancedStampChoosesItsPages)
{
    // Page 0 stands for the whole document, unless batch scanning is on with pages selected, which
    // limits the stamp to those. A page number past the end stamps nothing and still succeeds. The
    // selection is given as 4, 2 to show that its order does not matter.
    const PageChoiceCase cases[] = {
        {"page 3 of 5", 3, false, {}, {3}},
        {"every page", 0, false, {}, {1, 2, 3, 4, 5}},
        {"batch scanning, pages 2 and 4 selected", 0, true, {4, 2}, {2, 4}},
        {"page 7 of 5", 7, false, {}, {}},
    };
    for (const PageChoiceCase& c : cases) {
        makeWorking(5, 800, 1100, 1, 100);
        useAdvanced(80, 3, c.stampPages);
        job->setUseBatchScanning(c.batch);
        Collection selected;
        for (const int p : c.selected)
            selected.Add(p, QString::number(p));
        // Set in each round, even when empty, so that the selection of one case does not reach the
        // next.
        Pages_Code::SetSelectedPages(selected);
        ASSERT_TRUE(ApplyAuditStamp(time, host)) << c.name;
        EXPECT_EQ(changedPages(), c.stamped) << c.name;
    }
}

TEST_F(AuditStampTest, IndexStripIsLetteredAToZWithAnEmptyLastBox)
{
    const QSize canvas(1650, 2335);
    const QList<Annotation> left = AuditIndexItems(2, canvas, ScaleForImage(1650, 2335), 200);
    // The 26 letters and one empty box after them; letter k of the alphabet is at list index k -
    // 1.
    ASSERT_EQ(left.size(), 27);
    for (int k = 1; k <= 26; ++k)
        EXPECT_EQ(left[k - 1].text(), QString(QChar(u'A' + k - 1)));
    EXPECT_TRUE(left[26].text().isEmpty());
    // pitch (2335 - 250) / 25 = 83.4; box k from round(83.4 k) to that + 80.
    EXPECT_EQ(left[0].top(), 83);
    EXPECT_EQ(left[0].bottom(), 163);
    EXPECT_EQ(left[0].left(), 51);
    EXPECT_EQ(left[0].right(), 130);
    EXPECT_EQ(left[26].left(), 76);
    EXPECT_EQ(left[26].right(), 135);
    EXPECT_TRUE(left[0].style().font.bold);
    EXPECT_DOUBLE_EQ(left[0].style().font.pointSize, 30);
    EXPECT_EQ(left[0].kind(), AnnotationKind::Stamp);

    const QList<Annotation> right = AuditIndexItems(3, canvas, ScaleForImage(1650, 2335), 200);
    ASSERT_EQ(right.size(), 27);
    // On the right the strip is measured from the canvas edge: the letter boxes end at 1650 - 1 =
    // 1649.
    EXPECT_EQ(right[0].right(), 1649);
    EXPECT_EQ(right[0].left(), 1579);
    EXPECT_EQ(right[26].left(), 1549);
    // Position 0 is neither left nor right and gives no boxes at all.
    EXPECT_TRUE(AuditIndexItems(0, canvas, {}, 200).isEmpty());
    EXPECT_DOUBLE_EQ(AuditIndexItems(2, QSize(1000, 1000), {}, 200)[0].style().font.pointSize, 15)
        << "a page under 2000 pixels high gets a smaller letter";
}

TEST_F(AuditStampTest, CommentLineTakesTheJustificationAndTheSide)
{
    struct Case
    {
        int32_t justify;
        TextJustify expected;
        int32_t code;
    };
    // The enum values do not follow the order of the setting: 1 is centre but has code 7002, and 2
    // is right with code 7001. Adding the setting to 7000 would swap the two.
    for (const Case c : {Case{0, TextJustify::Left, 7000}, Case{1, TextJustify::Centre, 7002},
                         Case{2, TextJustify::Right, 7001}}) {
        EXPECT_EQ(AuditStampJustification(c.justify), c.expected);
        EXPECT_EQ(int32_t(AuditStampJustification(c.justify)), c.code);
    }
    const QSize canvas(1650, 2335);
    const std::optional<Annotation> top = AuditCommentItem(
        0, QStringLiteral("t"), canvas, ScaleForImage(1650, 2335), false, TextJustify::Centre);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->kind(), AnnotationKind::Text);
    EXPECT_EQ(top->style().justify, TextJustify::Centre);
    // The line leaves 101 pixels free on either side, so it runs from 101 to 1650 - 101 = 1549.
    EXPECT_EQ(QRect(QPoint(top->left(), top->top()), QPoint(top->right(), top->bottom())),
              QRect(QPoint(101, 1), QPoint(1549, 80)));
    EXPECT_DOUBLE_EQ(top->style().font.pointSize, 24);
    const std::optional<Annotation> bottom = AuditCommentItem(
        1, QStringLiteral("b"), canvas, ScaleForImage(1650, 2335), false, TextJustify::Right);
    ASSERT_TRUE(bottom);
    // At the bottom the box is the last 80 rows of the canvas: 2335 - 80 = 2255.
    EXPECT_EQ(bottom->top(), 2255);
    EXPECT_EQ(bottom->bottom(), 2335);
    // Position 2 is neither top nor bottom, so there is no comment line and the result is empty.
    EXPECT_FALSE(AuditCommentItem(2, QStringLiteral("x"), canvas, {}, false, TextJustify::Left));
    // Enlarged: the scale is 0.66 unless the page is small.
    const std::optional<Annotation> enlarged = AuditCommentItem(
        0, QStringLiteral("e"), QSize(2475, 3502), ScaleForImage(1650, 2335), true, TextJustify::Left);
    ASSERT_TRUE(enlarged);
    // The 24 points are divided by the scale, 24 / 0.66, or about 36.4 points, so the text grows
    // with the larger canvas; the division calls for a tolerance instead of an exact match.
    EXPECT_NEAR(enlarged->style().font.pointSize, 24 / 0.66, 1e-9);
}
} // namespace
