// The rules of the page popup's edits: the answer to "Remove Border" and the border
// removal by halves, by pixels and automatically.

#include "pageedit/PageEditRules.h"
#include "support/PageEditTestPages.h"
#include "support/TestPages.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace PER = PageEditRules;

TEST(PageEditRules, TheRemoveBorderAnswer)
{
    using K = PER::BorderAnswer::Kind;
    const QString whole = QStringLiteral("Please enter a whole numeric value only");
    const QString large = QStringLiteral("Error: Value is too large, try a smaller numnber!");
    const struct
    {
        const char* answer;
        K kind;
        int value;
        QString message;
    } cases[] = {
        {"", K::Cancel, 0, {}},
        {"   ", K::Cancel, 0, {}},
        {" 10 ", K::Accept, 10, {}},
        {"0", K::Accept, 0, {}},
        {"-3", K::Accept, -3, {}},
        {"-2", K::Accept, -2, {}},
        {"600", K::Accept, 600, {}}, // the smaller side itself
        {"601", K::AskAgain, 0, large},
        {"99999999999", K::AskAgain, 0, large},
        {"-4", K::AskAgain, 0, {}}, // silently
        {"-99999999999", K::AskAgain, 0, {}},
        {"abc", K::AskAgain, 0, whole},
        {"2.5", K::AskAgain, 0, whole},
    };
    for (const auto& c : cases) {
        const PER::BorderAnswer a = PER::CheckBorderAnswer(QString::fromLatin1(c.answer), 600, 800);
        EXPECT_EQ(a.kind, c.kind) << c.answer;
        if (a.kind == K::Accept) {
            EXPECT_EQ(a.value, c.value) << c.answer;
        }
        EXPECT_EQ(a.message, c.message) << c.answer;
        EXPECT_EQ(a.title, c.message == whole ? QStringLiteral("Invalid value") : QString()) << c.answer;
    }
}

// -2 takes away only a blank half, whichever it is; -1 the bottom half when it is black.
TEST(PageEditRules, RemoveBorderByHalves)
{
    QImage blackBottom = TestPages::canvas(600, 800);
    QPainter(&blackBottom).fillRect(QRect(0, 400, 600, 400), Qt::black);
    const struct
    {
        const char* name;
        PixImage page;
        int n;
        QRect kept; // of the page before
    } cases[] = {
        {"-2 text above, blank below: the top half stays", pageEditHalfPage(true, false), -2,
         QRect(0, 0, 600, 400)},
        {"-2 blank above, text below: the bottom half stays", pageEditHalfPage(false, true), -2,
         QRect(0, 400, 600, 400)},
        {"-2 text in both halves: the page stays whole", pageEditHalfPage(true, true), -2,
         QRect(0, 0, 600, 800)},
        // 200 dpi: 1/12 inch is 16.67 pixels, so the top part is R(400 - 16.67) = 383 high.
        {"-1 black below: the top part stays, short of the middle", TestPages::page(blackBottom, 1), -1,
         QRect(0, 0, 600, 383)},
        {"-1 text below: the page stays whole", pageEditHalfPage(false, true), -1, QRect(0, 0, 600, 800)},
    };
    for (const auto& c : cases) {
        PixImage page = c.page;
        ASSERT_TRUE(PER::RemoveBorder(page, c.n, 9990)) << c.name;
        EXPECT_EQ(QSize(page.width(), page.height()), c.kept.size()) << c.name;
        EXPECT_EQ(TestPages::pixels(page).convertToFormat(QImage::Format_RGB32), pageEditArea(c.page, c.kept))
            << c.name;
    }
}

TEST(PageEditRules, RemoveBorderByPixelsAndAutomatically)
{
    const PixImage text = pageEditTextPage(1000, 1400);
    PixImage page = text;
    ASSERT_TRUE(PER::RemoveBorder(page, 10, 9990));
    EXPECT_EQ(QSize(page.width(), page.height()), QSize(979, 1379));
    EXPECT_EQ(TestPages::pixels(page).convertToFormat(QImage::Format_RGB32),
              pageEditArea(text, QRect(10, 10, 979, 1379)));

    // A dark scanner edge along the left goes with 0; -3 cuts a tenth of an inch first.
    QImage canvas = TestPages::canvas(600, 800);
    TestPages::paintText(canvas, QRect(100, 100, 400, 600));
    QPainter(&canvas).fillRect(QRect(0, 0, 30, 800), Qt::black);
    const PixImage edged = TestPages::page(canvas, 1);
    PixImage automatic = edged;
    ASSERT_TRUE(PER::RemoveBorder(automatic, 0, 9990));
    EXPECT_LE(automatic.width(), 600 - 30);
    int darkInFirstColumn = 0;
    for (int y = 0; y < automatic.height(); ++y)
        darkInFirstColumn += TestPages::isBlack(automatic, 0, y) ? 1 : 0;
    EXPECT_LT(darkInFirstColumn, automatic.height() / 2) << "the dark edge is gone";
    PixImage aggressive = edged;
    ASSERT_TRUE(PER::RemoveBorder(aggressive, -3, 9990));
    EXPECT_LE(aggressive.width(), automatic.width());

    // A margin larger than the page is refused and the page left as it was.
    PixImage small = pageEditHalfPage(true, false, 40, 40);
    const PixImage before = small;
    EXPECT_FALSE(PER::RemoveBorder(small, 20, 9990));
    EXPECT_TRUE(pageEditSame(small, before));
}
