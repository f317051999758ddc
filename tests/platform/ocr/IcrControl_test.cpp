// The ICR layer on pages drawn by the test: the character-set masks, and a field read with its characters'
// boxes in pixels of the image given; a control without a field or image fails with a reason.

#include "platform/imaging/ImageOps.h"
#include "platform/ocr/IcrControl.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Runs draw on a white grey canvas and turns the result into a 1-bit image at 300 dpi. The painter
// has to end before the canvas is converted, as the pixels are only then sure to be complete.
// ThresholdDither cuts smoothed glyph edges to plain black or white, where a diffusing dither
// would scatter dots around them.
PixImage icrPage(const std::function<void(QPainter&)>& draw, int width = 900, int height = 260)
{
    QImage canvas(width, height, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    draw(p);
    p.end();
    PixImage image = PixImage::fromQImage(canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    image.setResolution(300, 300);
    return image;
}

TEST(IcrWhitelistTest, MasksGiveTheirCharacters)
{
    // The empty string comes back for AllCharacters and for a mask without bits. AllCharacters
    // also wins over a narrower bit beside it, so adding Digits does not limit it to digits.
    EXPECT_EQ(Icr::whitelistOf(Icr::AllCharacters), QString());
    EXPECT_EQ(Icr::whitelistOf(0), QString());
    EXPECT_EQ(Icr::whitelistOf(Icr::AllCharacters | Icr::Digits), QString());
    EXPECT_EQ(Icr::whitelistOf(Icr::Digits), QStringLiteral("0123456789"));
    EXPECT_EQ(Icr::whitelistOf(Icr::Digits | Icr::UpperCase),
              QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // Only one member of each of these two sets is pinned, here the euro sign, so the sets may
    // grow without breaking the test.
    EXPECT_TRUE(Icr::whitelistOf(Icr::Currency).contains(QChar(0x20AC)));
    EXPECT_TRUE(Icr::whitelistOf(Icr::Arithmetic).contains(u'+'));
}

TEST(IcrControlTest, AFieldIsReadIntoLinesOfCharacters)
{
    const PixImage page = icrPage([](QPainter& p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(50);
        p.setFont(font);
        p.drawText(100, 100, QStringLiteral("AB 12"));
        p.drawText(100, 200, QStringLiteral("345"));
    });
    IcrControl icr;
    icr.setImage(page);
    ASSERT_TRUE(icr.addForm(QStringLiteral("MyForm"), QRect(0, 0, page.width(), page.height())));
    ASSERT_TRUE(icr.addField(QStringLiteral("MyForm"), QStringLiteral("MyField"),
                             QRect(1, 1, page.width() - 2, page.height() - 2)));
    icr.setRecognitionType(Icr::MachinePrint);
    ASSERT_TRUE(icr.recognise()) << icr.lastError().toStdString();
    // Fatal on failure, because the lines below index both entries.
    ASSERT_EQ(icr.lines().size(), 2);
    QString first;
    for (const Icr::Character& c : icr.lines()[0].characters)
        first += c.candidate;
    EXPECT_EQ(first, QStringLiteral("AB 12"));
    const Icr::Character& a = icr.lines()[0].characters[0];
    // The text is drawn from x = 100, and the ink of the A starts near there. Its height must lie
    // between 25 and 60, around what a capital of a 50 pixel font takes.
    EXPECT_NEAR(a.box.left(), 100, 8);
    EXPECT_GT(a.box.height(), 25);
    EXPECT_LT(a.box.height(), 60);
    EXPECT_EQ(icr.lines()[1].characters.size(), 3);

    // Without a field there is nothing to read.
    icr.removeField(QStringLiteral("MyField"));
    EXPECT_FALSE(icr.recognise());
    EXPECT_NE(icr.errorCode(), 0);
    icr.resetError();
    icr.reset();
    // The field is added again after reset(), so the failure that follows comes from the image,
    // which has not been set again.
    EXPECT_TRUE(icr.addField(QStringLiteral("MyForm"), QStringLiteral("MyField"), QRect(1, 1, 10, 10)));
    EXPECT_FALSE(icr.recognise());
    // With field and image both in place, the language is the one thing left to fail on, and the
    // message has to name it.
    icr.setLanguage(0);
    icr.setImage(page);
    EXPECT_FALSE(icr.recognise()); // a language that is not known
    EXPECT_TRUE(icr.lastError().contains(QStringLiteral("language")));
}

TEST(ImageComponentsTest, SidesOfABoxAreCoveredAndThoseOfARingAreNot)
{
    const PixImage page = icrPage([](QPainter& p) {
        p.setPen(QPen(Qt::black, 3));
        p.drawRect(QRect(40, 40, 80, 80));
        p.drawEllipse(QRect(200, 40, 80, 80));
    });
    QList<ImageOps::Component> parts;
    ASSERT_TRUE(ImageOps::blackComponents(page, &parts, 10));
    ASSERT_EQ(parts.size(), 2);
    // Sorted by left edge, so parts[0] is the box drawn at x = 40 and parts[1] the ring at x =
    // 200, whatever order the search gives.
    std::sort(parts.begin(), parts.end(),
              [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
    for (double cover : {parts[0].topCover, parts[0].bottomCover, parts[0].leftCover, parts[0].rightCover})
        EXPECT_DOUBLE_EQ(cover, 1.0);
    // A ring touches each side of its bounding box only around the middle of that side, so part of
    // the side stays uncovered.
    for (double cover : {parts[1].topCover, parts[1].bottomCover, parts[1].leftCover, parts[1].rightCover})
        EXPECT_LT(cover, 0.8);
    EXPECT_FALSE(ImageOps::blackComponents(PixImage(), &parts));
}

} // namespace
