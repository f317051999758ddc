#pragma once
// Where a page's marks lie once a page command has moved the page: the marks a page's tags
// carry, the box of the page's text, and whether a mark kept its size and its place beside
// the text, on the page.

#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "support/TestPages.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>

namespace MarksKept {

// The box of the dark pixels of a page: where its text is. Pixels under the black-outs
// burnt into a page that left the program (passed as burnt) are not text.
inline QRect darkBox(const PixImage& page, const QList<QRect>& burnt = {})
{
    const QImage pixels = TestPages::pixels(page);
    QRect box;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (qGray(pixels.pixel(x, y)) < 128 &&
                std::none_of(burnt.cbegin(), burnt.cend(), [&](const QRect& r) { return r.contains(x, y); }))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The marks of every layer of a page's annotation tag (none without the tag or when it
// cannot be read).
inline QList<Annotation> marksOf(const ImageFiles::PageTags& tags)
{
    QList<Annotation> marks;
    const auto tag = tags.constFind(AnnotationTag::kTiffTag);
    if (tag == tags.cend()) return marks;
    AnnotationModel model;
    if (!AnnotationTag::fromTagText(*tag, model, nullptr)) return marks;
    for (const int32_t id : model.layerIds())
        marks << model.layer(id)->items();
    return marks;
}

// The mark kept lies on the page, its size that of the mark placed, where the placed one
// lay beside the page's text (textThen before the command, textNow after it): over the
// same words, or the same way off them.
inline ::testing::AssertionResult keptBeside(const QRect& kept, const QRect& placed, const QRect& textNow,
                                             const QRect& textThen, QSize page)
{
    const auto where = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    };
    if (!QRect(QPoint(0, 0), page).contains(kept))
        return ::testing::AssertionFailure() << "the mark at " << where(kept) << " is off the page of "
                                             << page.width() << "x" << page.height();
    if (kept.size() != placed.size())
        return ::testing::AssertionFailure()
               << "the mark at " << where(kept) << " was placed as " << where(placed);
    if (kept.topLeft() - textNow.topLeft() != placed.topLeft() - textThen.topLeft())
        return ::testing::AssertionFailure()
               << "the mark at " << where(kept) << " beside the text at " << where(textNow)
               << " was placed at " << where(placed) << " beside the text at " << where(textThen);
    return ::testing::AssertionSuccess();
}

// A letter page: 1 bit, 600 x 800 at 200 dpi, its text in the middle (200, 300, 200 x 200);
// and a place in its white margin, above and left of the text.
inline PixImage letterPage()
{
    QImage canvas = TestPages::canvas(600, 800);
    TestPages::paintText(canvas, QRect(200, 300, 200, 200));
    return TestPages::page(canvas, 1);
}
inline const QRect kLetterMargin(40, 40, 150, 60);

// Page 1 of file, the letter page once its white margins were cut off: narrower, its text
// all there, and the mark placed on the letter page (none when placed is null) kept beside
// the text.
inline void expectLetterCroppedKeeping(const QString& file, const QRect& placed)
{
    PixImage page;
    ImageFiles::PageTags tags;
    ASSERT_TRUE(ImageFiles::readPage(file, 1, &page, &tags));
    EXPECT_LT(page.width(), 600) << "the white margin beside the text went";
    const QRect text = darkBox(letterPage());
    const QRect textNow = darkBox(page);
    ASSERT_EQ(textNow.size(), text.size()) << "the text is all there";
    const QList<Annotation> marks = marksOf(tags);
    ASSERT_EQ(marks.size(), placed.isNull() ? 0 : 1);
    if (!placed.isNull())
        EXPECT_TRUE(keptBeside(marks[0].bounds(), placed, textNow, text, QSize(page.width(), page.height())));
}

} // namespace MarksKept
