// What a TIFF that leaves the program keeps (Image_Code::TiffAsSeen): a page with a black-out
// and an outline (a mark that hides nothing) goes out with the black-out burnt in and its tag
// as it was, so the program still shows both marks and the outline stays a mark; with every
// mark burnt in (branded) the tag goes, so nothing is shown twice. A file with no mark that goes
// out is sent itself, and the copy goes with the object.

#include "capture/Image_Code_PagesAsSeen.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "support/BlackOutChecks.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"

#include <QFile>

#include <gtest/gtest.h>

namespace pages_as_seen {
namespace {

const QRect kBlackOut(60, 60, 200, 80);
const QRect kOutline(60, 220, 200, 80);

// The left edge of the outline, three pixels wide, its corners left out.
QRect outlineEdge()
{
    return QRect(kOutline.left() - 1, kOutline.top() + 10, 3, kOutline.height() - 20);
}

enum class Marks { BlackOutAndOutline, OutlineOnly, None };

struct Case
{
    const char* name;
    Marks marks;
    Image_Code::OutgoingMarks burnt;
    bool copied;          // a copy goes instead of the file
    bool blackOutDark;    // the pixels under the black-out are dark in what goes
    bool outlineDrawn;    // the outline is in the pixels of what goes
    bool tagAsItWas;      // the page's annotation tag goes as it was (else none)
};

QString tagOf(Marks marks)
{
    if (marks == Marks::None) return QString();
    AnnotationModel model;
    model.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
    if (marks == Marks::BlackOutAndOutline) model.append(BlackOutChecks::blackOut(kBlackOut));
    Annotation outline = Annotation::withBounds(AnnotationKind::Rectangle, kOutline);
    outline.style().penColour = Qt::black;
    outline.style().penWidth = 3;
    model.append(outline);
    return AnnotationTag::toTagText(model);
}

class TiffAsSeenTable : public ::testing::TestWithParam<Case>
{
protected:
    TempFolder tmp;
};

TEST_P(TiffAsSeenTable, TheCopyCarriesTheBlackOutsAndKeepsTheMarksItDoesNotBurn)
{
    const Case& c = GetParam();
    // Two pages: the marks on the second, the first plain.
    const QString source = tmp.file(QStringLiteral("letter.tif"));
    const QString tag = tagOf(c.marks);
    for (int p = 1; p <= 2; ++p) {
        ImageFiles::PageTags tags;
        if (p == 2 && !tag.isEmpty()) tags.insert(AnnotationTag::kTiffTag, tag);
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        options.append = p > 1;
        ASSERT_TRUE(ImageFiles::writePage(source, TestPages::page(TestPages::canvas(400, 360), 1), tags, options));
    }
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();

    QString copy;
    {
        Image_Code::TiffAsSeen seen(source, c.burnt);
        QString error;
        ASSERT_TRUE(seen.make(&error)) << error.toStdString();
        copy = seen.path();
        EXPECT_EQ(copy != source, c.copied);
        ASSERT_EQ(ImageFiles::pageCount(copy), 2);
        PixImage page;
        ImageFiles::PageTags tags;
        ASSERT_TRUE(ImageFiles::readPage(copy, 2, &page, &tags));
        EXPECT_EQ(page.bitsPerPixel(), 1) << "a bilevel page stays bilevel";
        const QImage image = page.toQImage().convertToFormat(QImage::Format_RGB32);
        const double underBlackOut = BlackOutChecks::darkShare(image, kBlackOut);
        if (c.blackOutDark)
            EXPECT_GE(underBlackOut, 0.99);
        else
            EXPECT_LT(underBlackOut, 0.5);
        const double edge = BlackOutChecks::darkShare(image, outlineEdge());
        if (c.outlineDrawn)
            EXPECT_GE(edge, 0.6);
        else
            EXPECT_LT(edge, 0.2);
        EXPECT_EQ(tags.value(AnnotationTag::kTiffTag), c.tagAsItWas ? tag : QString());
        ASSERT_TRUE(ImageFiles::readPage(copy, 1, &page, &tags));
        EXPECT_FALSE(tags.contains(AnnotationTag::kTiffTag));
    }
    // The source is never changed; a copy goes with the object.
    QFile after(source);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    if (c.copied) EXPECT_FALSE(QFile::exists(copy));
}

using Image_Code::OutgoingMarks;
INSTANTIATE_TEST_SUITE_P(
    Marks, TiffAsSeenTable,
    ::testing::Values(Case{"BlackOutsBurnt", Marks::BlackOutAndOutline, OutgoingMarks::BlackOuts, true, true,
                           false, true},
                      Case{"EveryMarkBranded", Marks::BlackOutAndOutline, OutgoingMarks::Every, true, true, true,
                           false},
                      Case{"OutlineOnlyGoesAsItIs", Marks::OutlineOnly, OutgoingMarks::BlackOuts, false, false,
                           false, true},
                      Case{"NoMarkGoesAsItIs", Marks::None, OutgoingMarks::BlackOuts, false, false, false, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pages_as_seen
