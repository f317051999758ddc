// Image file kinds, page orders of imported documents and multi-select file lists.

#include "capture/Image_Code_Files.h"
#include "foundation/AppError.h"
#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Image_Code;

// Three helpers are checked here by tables of inputs and expected results: the kind of a file from
// its extension, the source page for each position of a page order, and the paths in a
// multi-select text. The kind and path tests need no fixture. The page-order tests run on a
// logging fixture, because ProducePageOrder answers bad input with an empty list and also reports
// it through the log and, for booklets, through Err.
TEST(ImageFileTypeTest, ExtensionDecidesWhateverItsCase)
{
    // The part after the last dot decides, and a dot in a folder name does not count:
    // "archive.tif.zip" is judged as zip and "/in.tif/readme" has no extension, so both give -1.
    // The four-letter forms tiff and jpeg are not recognised either.
    const std::pair<const char*, int32_t> cases[] = {
        {"scan.tif", 1},
        {"scan.TIF", 1},
        {"/in/photo.JPG", 2},
        {"doc.pdf", 3},
        {"C:\\in\\a.Bmp", 4},
        {"anim.gif", 5},
        {"logo.png", 6},
        {"scan.tiff", -1},
        {"photo.jpeg", -1},
        {"noextension", -1},
        {"", -1},
        {"archive.tif.zip", -1},
        {"/in.tif/readme", -1},
        {"two.dots.tif", 1},
        {"trailing.", -1},
        {".png", 6},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(GetImageFileType(QString::fromLatin1(path)), type) << path;
}

class PageOrderTest : public LoggedTest
{
};

// A procedure's file-type argument: 0 means "by the file's name", a kind's number that
// kind whatever the name, anything else no kind.
TEST(ImageFileTypeTest, FileTypeArgumentZeroTakesTheKindFromTheName)
{
    const struct
    {
        int32_t given;
        const char* path;
        ImageFileType kind;
    } cases[] = {
        {ByFileName, "a.PNG", PngFile}, {ByFileName, "a.tiff", UnknownFile}, {ByFileName, "", UnknownFile},
        {TifFile, "a.png", TifFile},    {PdfFile, "a.tif", PdfFile},         {PngFile, "a", PngFile},
        {7, "a.tif", UnknownFile},      {-1, "a.tif", UnknownFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageFileTypeOf(c.given, QString::fromUtf8(c.path)), c.kind) << c.given << " " << c.path;
}

TEST_F(PageOrderTest, OrdersGiveTheSourcePageOfEachPosition)
{
    struct Case
    {
        int32_t type, pages;
        QList<int32_t> order;
    };
    // A booklet takes the middle two pages of each group of four going up, then the outer two of
    // each group coming back down. For 8 pages that is 2, 3 and 6, 7, then 8, 5 and 4, 1.
    const Case cases[] = {
        {NormalOrder, 3, {1, 2, 3}},
        {NormalOrder, 0, {}},
        {ReversedOrder, 4, {4, 3, 2, 1}},
        {ReversedOrder, 1, {1}},
        {ReversedOrder, 0, {}},
        {FirstPageLast, 4, {2, 3, 4, 1}},
        {FirstPageLast, 1, {1}},
        {FirstPageLast, 0, {}},
        {BookletOrder, 4, {2, 3, 4, 1}},
        {BookletOrder, 8, {2, 3, 6, 7, 8, 5, 4, 1}},
        {BookletOrder, 12, {2, 3, 6, 7, 10, 11, 12, 9, 8, 5, 4, 1}},
        {BookletOrder, 0, {}},
        {NormalOrder, -2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProducePageOrder(c.type, c.pages), c.order)
            << "order " << c.type << ", " << c.pages << " pages";
    // A count of zero or below is an ordinary empty result, so it must leave no line in the log.
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(PageOrderTest, EveryBookletOrderUsesEachPageOnce)
{
    for (int32_t n = 4; n <= 64; n += 4) {
        QList<int32_t> order = ProducePageOrder(BookletOrder, n);
        ASSERT_EQ(order.size(), n);
        std::sort(order.begin(), order.end());
        // After sorting, position i must hold page i + 1, so a page used twice or left out shows
        // up at once.
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(order[i], i + 1) << n << " pages";
    }
}

TEST_F(PageOrderTest, BookletOfAPageCountNotDivisibleByFourIsLoggedAndGivesNothing)
{
    for (const int32_t n : {1, 2, 3, 5, 6, 10, 13}) {
        SCOPED_TRACE(n);
        // Log and error are emptied for each count, since the comparison below expects exactly one
        // line and would otherwise see those of earlier counts.
        clearLog();
        Err::clear();
        EXPECT_EQ(ProducePageOrder(BookletOrder, n), QList<int32_t>());
        // The whole text is compared, spelling included, so rewording the message in the code
        // breaks this test.
        EXPECT_EQ(logged(),
                  QStringList{QStringLiteral("1|Image_Code.ProducePageOrder: A page count not divisble by "
                                             "4 was past for a booklet: -11101")});
        EXPECT_EQ(Err::current().number, ErrBookletPageCount);
        EXPECT_EQ(Err::current().source, QStringLiteral("Velmora.ScanImport_Code"));
    }
}

TEST_F(PageOrderTest, UnknownOrdersAndImpossiblePageCountsGiveNothingWithALogLine)
{
    EXPECT_EQ(ProducePageOrder(4, 3), QList<int32_t>());
    EXPECT_EQ(ProducePageOrder(NormalOrder, std::numeric_limits<int32_t>::max()), QList<int32_t>());
    // 2147483644 is divisible by four and passes the booklet rule, so it has to be refused for its
    // size.
    EXPECT_EQ(ProducePageOrder(BookletOrder, std::numeric_limits<int32_t>::max() - 3), QList<int32_t>());
    EXPECT_EQ(logged().size(), 3) << logged().join(u'\n').toStdString();
}

TEST(MultiFilenamesTest, FolderAndNamesBecomeFullPathsLastNameFirst)
{
    const QChar nul(0);
    struct Case
    {
        QString text;
        QStringList paths;
    };
    // A first part followed by names is a folder, and a part alone is already a full path. Closing
    // nulls may be missing, single or double. The joining separator follows the folder's own
    // style, and "/in/" does not get a second slash.
    const Case cases[] = {
        {QStringLiteral("/in") + nul + "a.tif" + nul + "b.tif" + nul + nul, {"/in/b.tif", "/in/a.tif"}},
        {QStringLiteral("/in/") + nul + "a.tif" + nul + "b.tif" + nul + "c.tif",
         {"/in/c.tif", "/in/b.tif", "/in/a.tif"}},
        {QStringLiteral("/in/one.tif") + nul + nul, {"/in/one.tif"}},
        {QStringLiteral("/in/one.tif"), {"/in/one.tif"}},
        {QStringLiteral("/in") + nul + "only.tif" + nul, {"/in/only.tif"}},
        {QStringLiteral("C:\\scans") + nul + "a.tif" + nul + "b.tif",
         {"C:\\scans\\b.tif", "C:\\scans\\a.tif"}},
        {QString(), {}},
        {QString(nul) + nul, {}},
    };
    for (const Case& c : cases) {
        // QString::replace changes the string in place, so a copy is used to show the nulls as
        // bars.
        QString shown = c.text;
        EXPECT_EQ(GetMultiFilenames(c.text), c.paths) << shown.replace(nul, u'|').toStdString();
    }
}
