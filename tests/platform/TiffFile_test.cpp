/*
 * Exercises page-level editing of TIFF files on real files in a temporary folder: reading page
 * data and tags, deleting, inserting, appending, reordering and splitting. The fixture writes a
 * known document and takes a fingerprint of each page; a test then runs an operation and compares
 * the fingerprints of the result with those baselines in the expected order. Refused operations
 * are checked the other way round, by showing that the files did not change. The last tests feed
 * in damaged files and files beyond the page and size limits.
 */
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageFiles_ReadTiff.h"
#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffLimits.h"

#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <vector>

using TiffTestFiles::Kind;

namespace {
// A four-page document (G4, G4, LZW colour, G4) and a one-page G4 file to insert.
class TiffFileTest : public ::testing::Test
{
protected:
    // The baselines are taken before a test touches the files. A failed assertion here keeps the
    // test body from running, so tests can index pages[0] to pages[3] without checking again.
    void SetUp() override
    {
        ASSERT_TRUE(TiffTestFiles::write(
            doc, {{Kind::Bilevel, 1}, {Kind::Bilevel, 2}, {Kind::Colour, 3}, {Kind::Bilevel, 4}}));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(one, {9}));
        pages = TiffTestFiles::fingerprints(doc);
        ASSERT_EQ(pages.size(), 4);
        inserted = TiffTestFiles::fingerprint(one, 1);
        for (const QByteArray& p : pages)
            ASSERT_FALSE(p.isEmpty());
        // With two equal fingerprints, a result with those pages swapped would pass as correct.
        ASSERT_EQ(QSet<QByteArray>(pages.begin(), pages.end()).size(), 4) << "the pages must differ";
    }

    // The document's pages in the given order (1-based), "+" for the inserted page.
    QList<QByteArray> expected(const QList<int>& order) const
    {
        // In the order list, 0 stands for the inserted page and a positive number p for pages[p -
        // 1]. So {1, 2, 0, 3, 4} gives pages[0], pages[1], inserted, pages[2], pages[3].
        QList<QByteArray> result;
        for (int p : order)
            result.append(p == 0 ? inserted : pages[p - 1]);
        return result;
    }

    // Nothing but the named files is left in the folder (no temporary files).
    void expectOnlyFiles(const QStringList& names) const
    {
        // Hidden files are listed too, because a temporary file may have a name that starts with a
        // dot. Both lists are sorted so that the order of the names does not matter.
        QStringList found = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QStringList wanted = names;
        found.sort();
        wanted.sort();
        EXPECT_EQ(found, wanted);
    }

    // Must stay declared before doc and one: members are initialised in declaration order, and the
    // initialisers of both paths call dir.file().
    TempFolder dir;
    QString doc = dir.file(QStringLiteral("doc.tif"));
    QString one = dir.file(QStringLiteral("one.tif"));
    // Fingerprints of the document as first written. They are not refreshed when a test changes
    // the file, so they always refer to the original page numbers.
    QList<QByteArray> pages;
    QByteArray inserted;
};

TEST_F(TiffFileTest, PageCountAndPageInfo)
{
    EXPECT_EQ(TiffFile::pageCount(doc), 4);
    EXPECT_EQ(TiffFile::pageCount(one), 1);
    // The four widths differ, so information read from the wrong page shows up at once. Page 3
    // also differs in depth, compression and resolution.
    const struct
    {
        int page;
        uint32_t width, height;
        int bitsPerPixel;
        uint16_t compression;
        double resolution;
    } cases[] = {
        {1, 648, 400, 1, COMPRESSION_CCITTFAX4, 200},
        {2, 656, 400, 1, COMPRESSION_CCITTFAX4, 200},
        {3, 120, 90, 24, COMPRESSION_LZW, 150},
        {4, 672, 400, 1, COMPRESSION_CCITTFAX4, 200},
    };
    for (const auto& c : cases) {
        TiffFile::PageInfo info;
        QString error;
        ASSERT_TRUE(TiffFile::pageInfo(doc, c.page, &info, &error)) << error.toStdString();
        EXPECT_EQ(info.width, c.width) << c.page;
        EXPECT_EQ(info.height, c.height) << c.page;
        EXPECT_EQ(info.bitsPerPixel(), c.bitsPerPixel) << c.page;
        EXPECT_EQ(info.compression, c.compression) << c.page;
        EXPECT_EQ(info.xResolution, c.resolution) << c.page;
        EXPECT_EQ(info.yResolution, c.resolution) << c.page;
        EXPECT_EQ(info.resolutionUnit, RESUNIT_INCH) << c.page;
    }
    TiffFile::PageInfo info;
    QString error;
    // The values next to the valid range on either side, and a negative one. The message has to
    // name the range, which for this document is 1 to 4.
    for (int page : {0, 5, -1}) {
        EXPECT_FALSE(TiffFile::pageInfo(doc, page, &info, &error)) << page;
        EXPECT_TRUE(error.contains(QStringLiteral("outside 1 to 4"))) << error.toStdString();
    }
}

TEST_F(TiffFileTest, TagsAreReadAndReplacedOnOnePageOnly)
{
    QString value, error;
    ASSERT_TRUE(TiffFile::readTag(doc, 3, TIFFTAG_SOFTWARE, &value, &error)) << error.toStdString();
    EXPECT_EQ(value, QStringLiteral("Test Scanner 3"));
    ASSERT_TRUE(TiffFile::readTag(doc, 3, TIFFTAG_DATETIME, &value));
    EXPECT_EQ(value, QStringLiteral("2024:01:02 03:04:13"));

    ASSERT_TRUE(TiffFile::writeTag(doc, 3, TIFFTAG_SOFTWARE, QStringLiteral("Velmora 1.0"), &error))
        << error.toStdString();
    // The date is written with slashes where the old one had colons, and must come back as given:
    // the text is stored without being brought into another form. Both forms are 19 characters
    // long.
    ASSERT_TRUE(TiffFile::writeTag(doc, 3, TIFFTAG_DATETIME, QStringLiteral("2026/12/13 11:05:30"), &error))
        << error.toStdString();
    ASSERT_TRUE(TiffFile::readTag(doc, 3, TIFFTAG_SOFTWARE, &value));
    EXPECT_EQ(value, QStringLiteral("Velmora 1.0"));
    ASSERT_TRUE(TiffFile::readTag(doc, 3, TIFFTAG_DATETIME, &value));
    EXPECT_EQ(value, QStringLiteral("2026/12/13 11:05:30"));
    ASSERT_TRUE(TiffFile::readTag(doc, 2, TIFFTAG_SOFTWARE, &value));
    EXPECT_EQ(value, QStringLiteral("Test Scanner 2"));

    // These fingerprints cover the tags as well as the image, so page 3 must now differ while its
    // neighbours stay equal.
    QList<QByteArray> now = TiffTestFiles::fingerprints(doc);
    ASSERT_EQ(now.size(), 4);
    EXPECT_EQ(now[0], pages[0]);
    EXPECT_EQ(now[1], pages[1]);
    EXPECT_NE(now[2], pages[2]);
    EXPECT_EQ(now[3], pages[3]);

    // Putting the old texts back gives the page back bit for bit: only the tags changed.
    ASSERT_TRUE(TiffFile::writeTag(doc, 3, TIFFTAG_SOFTWARE, QStringLiteral("Test Scanner 3")));
    ASSERT_TRUE(TiffFile::writeTag(doc, 3, TIFFTAG_DATETIME, QStringLiteral("2024:01:02 03:04:13")));
    EXPECT_EQ(TiffTestFiles::fingerprints(doc), pages);

    // A tag a page lacks, and tags that are not text.
    EXPECT_FALSE(TiffFile::readTag(doc, 1, TIFFTAG_ARTIST, &value, &error));
    // A false result has two meanings. With an empty error the page just lacks the tag; with a
    // message, as for the numeric image width below, the read itself was refused.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(TiffFile::readTag(doc, 1, TIFFTAG_IMAGEWIDTH, &value, &error));
    EXPECT_FALSE(error.isEmpty());
    // The raw bytes are compared here, not the fingerprints, so that even a harmless-looking
    // rewrite of the file by a refused call would be noticed.
    const QByteArray before = TempFolder::read(doc);
    EXPECT_FALSE(TiffFile::writeTag(doc, 1, TIFFTAG_IMAGEWIDTH, QStringLiteral("12"), &error));
    EXPECT_FALSE(TiffFile::writeTag(doc, 5, TIFFTAG_SOFTWARE, QStringLiteral("x"), &error));
    EXPECT_EQ(TempFolder::read(doc), before);
}

TEST_F(TiffFileTest, DeletePageKeepsTheOtherPagesBitIdentical)
{
    // The first, a middle and the last page, since each is linked differently in the chain of TIFF
    // directories. Every case works on its own copy, so doc stays whole for the next.
    const struct
    {
        int page;
        QList<int> left;
    } cases[] = {{1, {2, 3, 4}}, {3, {1, 2, 4}}, {4, {1, 2, 3}}};
    for (const auto& c : cases) {
        QString file = dir.file(QStringLiteral("del%1.tif").arg(c.page)), error;
        ASSERT_TRUE(QFile::copy(doc, file));
        ASSERT_TRUE(TiffFile::deletePage(file, c.page, &error)) << error.toStdString();
        EXPECT_EQ(TiffFile::pageCount(file), 3) << c.page;
        EXPECT_EQ(TiffTestFiles::fingerprints(file), expected(c.left)) << c.page;
    }
    QString error;
    // Deleting the single page would leave a file without pages, so the call is refused and the
    // page stays.
    EXPECT_FALSE(TiffFile::deletePage(one, 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("only page"))) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(one), QList<QByteArray>{inserted});
}

TEST_F(TiffFileTest, InsertPutsPageOneOfAFileAtAPosition)
{
    // The page goes in front of the one now at that position: 3 puts it between the old pages 2
    // and 3. Position 5 is just after the last of four pages, and 9, further out, also means the
    // end and is no error.
    const struct
    {
        int position;
        QList<int> result; // 0 = the inserted page
    } cases[] = {
        {1, {0, 1, 2, 3, 4}}, {3, {1, 2, 0, 3, 4}}, {4, {1, 2, 3, 0, 4}},
        {5, {1, 2, 3, 4, 0}}, {9, {1, 2, 3, 4, 0}},
    };
    for (const auto& c : cases) {
        QString file = dir.file(QStringLiteral("ins%1.tif").arg(c.position)), error;
        ASSERT_TRUE(QFile::copy(doc, file));
        ASSERT_TRUE(TiffFile::insertPage(one, file, c.position, &error)) << error.toStdString();
        EXPECT_EQ(TiffTestFiles::fingerprints(file), expected(c.result)) << c.position;
    }
    // Only page 1 of a multi-page source is inserted.
    QString file = dir.file(QStringLiteral("insdoc.tif"));
    // The destination starts with one page and the source has four, so a result of two pages shows
    // that pages 2 to 4 of the source were left out.
    ASSERT_TRUE(QFile::copy(one, file));
    ASSERT_TRUE(TiffFile::insertPage(doc, file, 1));
    EXPECT_EQ(TiffTestFiles::fingerprints(file), (QList<QByteArray>{pages[0], inserted}));
    // A missing destination is made from the page.
    const QString fresh = dir.file(QStringLiteral("fresh.tif"));
    ASSERT_TRUE(TiffFile::insertPage(doc, fresh, 1));
    EXPECT_EQ(TiffTestFiles::fingerprints(fresh), QList<QByteArray>{pages[0]});

    QString error;
    // Positions past the end are accepted, but 0 is not. A file cannot be inserted into itself
    // either, and both refusals leave doc as it was.
    EXPECT_FALSE(TiffFile::insertPage(one, doc, 0, &error));
    EXPECT_FALSE(TiffFile::insertPage(doc, doc, 2, &error));
    EXPECT_EQ(TiffTestFiles::fingerprints(doc), pages);
}

TEST_F(TiffFileTest, AppendAddsALastPageWithoutMovingTheOthers)
{
    // Where the image data of each page lies in the file. Equal offsets after the append show that
    // the old pages were not rewritten elsewhere.
    QList<QList<uint64_t>> offsets;
    for (int p = 1; p <= 4; ++p)
        offsets.append(TiffTestFiles::stripOffsets(doc, p));
    const QByteArray before = TempFolder::read(doc);

    QString error;
    ASSERT_TRUE(TiffFile::appendPage(one, doc, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(doc), expected({1, 2, 3, 4, 0}));
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(TiffTestFiles::stripOffsets(doc, p), offsets[p - 1]) << p;
    // The old file's data and directories stay in place; the page is added after them.
    const QByteArray after = TempFolder::read(doc);
    // This also keeps the loop below within bounds, as it reads after[i] for every index of the
    // old file.
    ASSERT_GT(after.size(), before.size());
    qsizetype differing = 0;
    for (qsizetype i = 0; i < before.size(); ++i)
        differing += before[i] != after[i];
    // In a classic TIFF the link from one directory to the next is a 32-bit offset, hence four
    // bytes. Bytes added behind the old end are not counted, since the loop stops at the old size.
    EXPECT_LE(differing, 4) << "only the last directory's link to the new page may change";

    // The colour page appended to a bilevel file.
    ASSERT_TRUE(TiffFile::writePages(doc, {3}, dir.file(QStringLiteral("colour.tif"))));
    ASSERT_TRUE(TiffFile::appendPage(dir.file(QStringLiteral("colour.tif")), one, &error))
        << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(one), (QList<QByteArray>{inserted, pages[2]}));
    expectOnlyFiles({QStringLiteral("doc.tif"), QStringLiteral("one.tif"), QStringLiteral("colour.tif")});
}

TEST_F(TiffFileTest, WritePagesReordersInPlaceAndRepeats)
{
    QString error;
    // Source and destination are the same file, so the old pages must remain readable until the
    // new file is complete.
    ASSERT_TRUE(TiffFile::writePages(doc, {4, 3, 2, 1}, doc, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(doc), expected({4, 3, 2, 1}));
    const QString copy = dir.file(QStringLiteral("copy.tif"));
    // Page numbers now refer to the reversed document: its page 1 is the original 4 and its page 2
    // the original 3. {1, 1, 2} therefore gives 4, 4, 3. A page may be named more than once.
    ASSERT_TRUE(TiffFile::writePages(doc, {1, 1, 2}, copy, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(copy), expected({4, 4, 3}));
    // One page outside the document fails the whole list, even though page 1 exists, and an empty
    // list is refused too. The copy from the successful call must survive both.
    EXPECT_FALSE(TiffFile::writePages(doc, {1, 5}, copy, &error));
    EXPECT_FALSE(TiffFile::writePages(doc, {}, copy, &error));
    EXPECT_EQ(TiffTestFiles::fingerprints(copy), expected({4, 4, 3}));
}

// The stored-pixel fingerprints follow each page through the page operations, which copy
// it unchanged; tags that do not change the pixels leave them as they were, and a page
// stored otherwise has its own.
TEST_F(TiffFileTest, StoredPixelFingerprintsFollowCopiedPages)
{
    // Unlike the fingerprints of the fixture, these come from the code under test and cover the
    // stored pixels but not text tags.
    QList<QByteArray> before;
    QString error;
    ASSERT_TRUE(TiffFile::pageFingerprints(doc, &before, &error)) << error.toStdString();
    ASSERT_EQ(before.size(), 4);
    for (const QByteArray& print : before)
        EXPECT_FALSE(print.isEmpty());
    EXPECT_EQ(QSet<QByteArray>(before.begin(), before.end()).size(), 4);
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a
    // lambda that returns a list. After a failure the caller goes on with whatever the list holds.
    const auto printsOf = [](const QString& file) {
        QList<QByteArray> prints;
        QString why;
        EXPECT_TRUE(TiffFile::pageFingerprints(file, &prints, &why)) << why.toStdString();
        return prints;
    };

    const QString moved = dir.file(QStringLiteral("moved.tif"));
    ASSERT_TRUE(TiffFile::writePages(doc, {4, 2, 2, 1}, moved, &error)) << error.toStdString();
    // Page 2 was copied twice, so its fingerprint appears twice; the index into before is the old
    // page number minus one.
    EXPECT_EQ(printsOf(moved), (QList<QByteArray>{before[3], before[1], before[1], before[0]}));
    ASSERT_TRUE(TiffFile::writeTag(moved, 2, TIFFTAG_SOFTWARE, QStringLiteral("Another"), &error));
    // Index 1 is page 2 of the moved file, the one just given a new tag. value() yields an empty
    // array if the list is too short, so a failure is reported without a crash.
    EXPECT_EQ(printsOf(moved).value(1), before[1]) << "a text tag is not the pixels";
    ASSERT_TRUE(TiffFile::insertPage(one, moved, 1, &error)) << error.toStdString();
    // The new page now comes first and mid(1) skips it. The four behind it keep their
    // fingerprints, the retagged one included.
    EXPECT_EQ(printsOf(moved).mid(1), (QList<QByteArray>{before[3], before[1], before[1], before[0]}));

    // A page with other marks, and a file that is no TIFF.
    const QString other = dir.file(QStringLiteral("other.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(other, {5}));
    EXPECT_FALSE(before.contains(printsOf(other).value(0)));
    const QString junk = dir.file(QStringLiteral("junk.tif"));
    QFile text(junk);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a TIFF");
    text.close();
    // Starts with an entry so that the check below shows the failed call emptied the list, not
    // merely that nothing was added.
    QList<QByteArray> none{QByteArray("x")};
    EXPECT_FALSE(TiffFile::pageFingerprints(junk, &none, &error));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// Pages read one after another with the file kept open are the pages read one by one,
// in any order, and a page outside the file fails without spoiling the next read.
TEST_F(TiffFileTest, PageSequenceReadsThePagesReadPageReads)
{
    // One object serves the whole loop, so whatever state a read leaves behind is carried into the
    // next.
    ImageFiles::TiffPageSequence sequence(doc);
    // Runs forward from 1 to 4, goes back to 2, skips to 4 and returns to 1. Page 9 does not
    // exist, and the read of page 3 after it shows that the sequence still works.
    for (const int page : {1, 2, 3, 4, 2, 4, 1, 9, 3}) {
        PixImage alone, inSequence;
        QString error;
        // The single read is the reference for both success and content. For page 9 both must
        // fail, and there are then no images to compare.
        const bool expected = ImageFiles::readPage(doc, page, &alone, nullptr, &error);
        EXPECT_EQ(sequence.read(page, &inSequence, nullptr, &error), expected) << page;
        if (!expected) continue;
        EXPECT_EQ(inSequence.width(), alone.width()) << page;
        EXPECT_EQ(inSequence.bitsPerPixel(), alone.bitsPerPixel()) << page;
        EXPECT_EQ(inSequence.toQImage(), alone.toQImage()) << page;
    }
}

TEST_F(TiffFileTest, SplitCopiesOrMovesARangeIntoANewFile)
{
    const QString part = dir.file(QStringLiteral("part.tif"));
    const QByteArray before = TempFolder::read(doc);
    QString error;
    // Without the move flag the source must not be written at all, so its bytes are compared and
    // not just its pages.
    ASSERT_TRUE(TiffFile::splitPages(doc, 2, 3, part, false, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(part), expected({2, 3}));
    EXPECT_EQ(TempFolder::read(doc), before);

    // The part file already exists from the copy above. It is replaced, not extended, so it again
    // holds two pages.
    ASSERT_TRUE(TiffFile::splitPages(doc, 2, 3, part, true, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(part), expected({2, 3}));
    EXPECT_EQ(TiffTestFiles::fingerprints(doc), expected({1, 4}));

    // After the move the document has two pages left. The ranges therefore fail for starting at 0,
    // running backwards and reaching past page 2. Moving 1 to 2 would leave the source empty, and
    // the last two name the source itself or nothing as destination.
    const struct
    {
        int first, last;
        bool move;
        const char* destination;
    } bad[] = {
        {0, 1, false, "x.tif"}, {2, 1, false, "x.tif"},   {1, 3, false, "x.tif"},
        {1, 2, true, "x.tif"},  {1, 1, false, "doc.tif"}, {1, 1, false, ""},
    };
    const QByteArray moved = TempFolder::read(doc);
    for (const auto& c : bad) {
        // An empty name must reach the call as an empty path; dir.file() would make a path in the
        // folder out of it.
        const QString destination = *c.destination ? dir.file(QString::fromLatin1(c.destination)) : QString();
        EXPECT_FALSE(TiffFile::splitPages(doc, c.first, c.last, destination, c.move, &error))
            << c.first << "-" << c.last << " " << c.destination;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(TempFolder::read(doc), moved);
    expectOnlyFiles({QStringLiteral("doc.tif"), QStringLiteral("one.tif"), QStringLiteral("part.tif")});
}

TEST_F(TiffFileTest, WideSamplesKeepTheirByteOrder)
{
    const QString big = dir.file(QStringLiteral("big.tif"));
    // In the libtiff open mode the b asks for a big-endian file, whatever the byte order of the
    // machine.
    ASSERT_TRUE(TiffTestFiles::write(big, {{Kind::Grey16, 1}, {Kind::Bilevel, 2}, {Kind::Grey16, 3}}, "wb"));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(big);
    QString error;
    // Here the pages go from a big-endian file into one that takes its place, so the 16-bit
    // samples can be copied raw as long as the byte order is kept.
    ASSERT_TRUE(TiffFile::deletePage(big, 2, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(big), (QList<QByteArray>{before[0], before[2]}));
    // A 16-bit big-endian page cannot go raw into a little-endian file; 1-bit ones can.
    EXPECT_FALSE(TiffFile::insertPage(big, doc, 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("byte order"))) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(doc), pages);
    // The other direction works for a one-bit page: its samples are smaller than a byte, so there
    // is no byte order to convert.
    ASSERT_TRUE(TiffFile::insertPage(one, big, 2, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(big), (QList<QByteArray>{before[0], inserted, before[2]}));
}

TEST_F(TiffFileTest, TilesJpegBigTiffPrivateTagsAndPageNumbersComeThrough)
{
    // Layouts that a plain strip copy would not cover: tiles, JPEG data and, through the 8 in the
    // libtiff mode, BigTIFF with its 64-bit offsets. Each file mixes kinds, so that pages of
    // different layout are copied in one run.
    const struct
    {
        const char* name;
        const char* mode;
        QList<TiffTestFiles::Page> pages;
    } files[] = {
        {"tiled.tif", "w", {{Kind::Tiled, 1, true}, {Kind::Bilevel, 2, true}, {Kind::Tiled, 3, true}}},
        {"big8.tif",
         "w8",
         {{Kind::Bilevel, 1, true, true}, {Kind::Colour, 2, true}, {Kind::Tiled, 3, true, true}}},
        {"jpeg.tif",
         "w",
         {{Kind::Jpeg, 1, true, true}, {Kind::Bilevel, 2, true}, {Kind::Jpeg, 3, true, true}}},
    };
    for (const auto& f : files) {
        const QString file = dir.file(QString::fromLatin1(f.name));
        ASSERT_TRUE(TiffTestFiles::write(file, f.pages, f.mode)) << f.name;
        const QList<QByteArray> before = TiffTestFiles::fingerprints(file);
        ASSERT_EQ(before.size(), 3);
        QString error;
        // Drops page 2 and swaps the other two in place, so both the removal and the new order are
        // seen in one result.
        ASSERT_TRUE(TiffFile::writePages(file, {3, 1}, file, &error)) << f.name << error.toStdString();
        EXPECT_EQ(TiffTestFiles::fingerprints(file), (QList<QByteArray>{before[2], before[0]})) << f.name;
        // Private and XMP tags stay with their pages.
        for (int p : {1, 2}) {
            // Turns a new page number into the old one, following the list {3, 1}: new page 1 was
            // page 3, and new page 2 was page 1.
            const int was = p == 1 ? 3 : 1;
            const bool hasPrivate = f.pages[was - 1].privateTags;
            EXPECT_EQ(TiffTestFiles::tagBytes(file, p, TiffTestFiles::kPrivateTag),
                      hasPrivate ? "private bytes of page " + QByteArray::number(was) : QByteArray())
                << f.name << p;
            // The packet must carry the old page number between angle brackets, such as >3< on new
            // page 1. For a page written without private tags the check is reversed, so tags
            // leaking over from another page would fail it.
            EXPECT_EQ(TiffTestFiles::tagBytes(file, p, TIFFTAG_XMLPACKET)
                          .contains('>' + QByteArray::number(was) + '<'),
                      hasPrivate)
                << f.name << p;
        }
        // Page-number tags follow the new order.
        EXPECT_EQ(TiffTestFiles::pageNumber(file, 1), std::make_pair(0, 2)) << f.name;
        // The tag holds the page number counted from 0 and the total. Of three pages two are left,
        // so the second one reads 1 of 2.
        EXPECT_EQ(TiffTestFiles::pageNumber(file, 2), std::make_pair(1, 2)) << f.name;
        ASSERT_TRUE(TiffFile::appendPage(one, file, &error)) << f.name << error.toStdString();
        EXPECT_EQ(TiffTestFiles::fingerprints(file), (QList<QByteArray>{before[2], before[0], inserted}))
            << f.name;
    }
    // A BigTIFF stays one (its header's version is 43).
    EXPECT_EQ(TempFolder::read(dir.file(QStringLiteral("big8.tif"))).mid(2, 2), QByteArray("\x2b\0", 2));
}

TEST_F(TiffFileTest, ReplacedFileKeepsItsPermissions)
{
    // Owner and group differ and others have no access, which is unlikely to match the default of
    // a newly made file.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(doc, mode));
    ASSERT_TRUE(TiffFile::deletePage(doc, 2));
    ASSERT_TRUE(TiffFile::appendPage(one, doc));
    // Qt also reports the rights of the current user, in the digit that the mask leaves out. For
    // the owner this file typically reads as 0x6640, while the mode set above is 0x6040; masked,
    // both are 0x6040.
    EXPECT_EQ(QFileInfo(doc).permissions() & 0x7077, mode & 0x7077) << "owner, group and others";
}

// Damaged and foreign files: every operation fails with a message, writes nothing to
// standard error, and leaves both files as they were.
TEST_F(TiffFileTest, BadFilesFailAndStayUnchanged)
{
    const QByteArray good = TempFolder::read(doc);
    // Two files with a good start but a cut-off end, one shorter than the 8-byte TIFF header, an
    // empty one, and plain text.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"half.tif", good.left(good.size() / 2)},
        {"tail.tif", good.left(good.size() - 10)},
        {"head.tif", good.left(6)},
        {"empty.tif", QByteArray()},
        {"notes.tif", QByteArray("These are notes, not an image.\r\n").repeated(20)},
    };
    for (const auto& f : files) {
        const QString bad = dir.write(QString::fromLatin1(f.name), f.bytes);
        const QString target = dir.file(QStringLiteral("target.tif"));
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(doc, target));
        // The bad file is the source in some operations and the destination in others. Neither
        // file is made anew between operations. The lambdas hold references to bad and target, so
        // the table must not outlive this pass of the loop.
        const struct
        {
            const char* what;
            std::function<bool(QString*)> run;
        } operations[] = {
            {"delete", [&](QString* e) { return TiffFile::deletePage(bad, 1, e); }},
            {"tag",
             [&](QString* e) {
                 return TiffFile::writeTag(bad, 1, TIFFTAG_SOFTWARE, QStringLiteral("x"), e);
             }},
            {"reorder", [&](QString* e) { return TiffFile::writePages(bad, {1}, bad, e); }},
            {"split", [&](QString* e) { return TiffFile::splitPages(bad, 1, 1, target, true, e); }},
            {"insert into", [&](QString* e) { return TiffFile::insertPage(one, bad, 1, e); }},
            {"append to", [&](QString* e) { return TiffFile::appendPage(one, bad, e); }},
            {"insert from", [&](QString* e) { return TiffFile::insertPage(bad, target, 2, e); }},
            {"append from", [&](QString* e) { return TiffFile::appendPage(bad, target, e); }},
        };
        for (const auto& op : operations) {
            QString error;
            // By default libtiff prints its warnings and errors to standard error. No ASSERT may
            // stand between this call and GetCapturedStderr(), since leaving early would keep the
            // capture open.
            testing::internal::CaptureStderr();
            EXPECT_FALSE(op.run(&error)) << f.name << " " << op.what;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << f.name << " " << op.what;
            EXPECT_FALSE(error.isEmpty()) << f.name << " " << op.what;
            // Compared inside EXPECT_TRUE so that a mismatch does not print both files byte by
            // byte.
            EXPECT_TRUE(TempFolder::read(bad) == f.bytes) << f.name << " " << op.what;
            EXPECT_TRUE(TempFolder::read(target) == good) << f.name << " " << op.what;
        }
        // There is no separate failure value: 0 pages means that the file could not be read as a
        // TIFF.
        EXPECT_EQ(TiffFile::pageCount(bad), 0) << f.name;
        QFile::remove(bad);
        QFile::remove(target);
    }
    expectOnlyFiles({QStringLiteral("doc.tif"), QStringLiteral("one.tif")});

    QString error;
    EXPECT_EQ(TiffFile::pageCount(dir.file(QStringLiteral("missing.tif")), &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("not found"))) << error.toStdString();
    // A folder exists but is no file, so it must fail with a message as well.
    EXPECT_EQ(TiffFile::pageCount(dir.path(), &error), 0);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(TiffFileTest, FilesBeyondThePageLimitAreRefused)
{
    const QString many = dir.file(QStringLiteral("many.tif"));
    {
        TIFF* tif = TIFFOpen(QFile::encodeName(many).constData(), "w");
        ASSERT_NE(tif, nullptr);
        unsigned char row[1] = {0};
        // The bound is inclusive, so the file gets kMaxPages + 1 pages, one more than allowed.
        // Each is a single row of 8 one-bit pixels, which is why one byte of data is enough.
        for (int i = 0; i <= TiffLimits::kMaxPages; ++i) {
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8u);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            ASSERT_EQ(TIFFWriteScanline(tif, row, 0, 0), 1);
            ASSERT_EQ(TIFFWriteDirectory(tif), 1);
        }
        TIFFClose(tif);
    }
    QString error;
    EXPECT_EQ(TiffFile::pageCount(many, &error), 0);
    EXPECT_TRUE(error.contains(QString::number(TiffLimits::kMaxPages))) << error.toStdString();
    // The limit holds for a file that pages are taken from and for one that a page is added to.
    EXPECT_FALSE(TiffFile::insertPage(many, doc, 1, &error));
    EXPECT_FALSE(TiffFile::appendPage(one, many, &error));
    EXPECT_EQ(TiffTestFiles::fingerprints(doc), pages);
}

TEST_F(TiffFileTest, PagesBeyondTheSizeLimitAreRefused)
{
    const QString wide = dir.file(QStringLiteral("wide.tif"));
    {
        TIFF* tif = TIFFOpen(QFile::encodeName(wide).constData(), "w");
        ASSERT_NE(tif, nullptr);
        const uint32_t width = 70000;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        // One bit per pixel, rounded up to whole bytes: (70000 + 7) / 8 is 8750. The zero bytes
        // are white pixels under MINISWHITE.
        std::vector<unsigned char> row((width + 7) / 8, 0);
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), 0, 0), 1);
        // Closing writes out the directory of the page, as no TIFFWriteDirectory() call came
        // before; the file cannot be read until then.
        TIFFClose(tif);
    }
    TiffFile::PageInfo info;
    // Reading the page data still works, since the size limit applies when a page is to be copied.
    // The refusal below must name the width, so that the user learns the cause.
    ASSERT_TRUE(TiffFile::pageInfo(wide, 1, &info));
    EXPECT_EQ(info.width, 70000u);
    QString error;
    EXPECT_FALSE(TiffFile::insertPage(wide, doc, 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("70000"))) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(doc), pages);
}
} // namespace
