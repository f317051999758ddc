// What passes between the control and the decode helper: the page file the helper is
// given (outside pixels, so refused unless it holds together) and the result lines it
// answers with.

#include "platform/barcode/BarcodeTypes.h"

#include <QtEndian>

#include <cmath>

#include <gtest/gtest.h>

namespace {
Barcode::GreyImage exchangeArea()
{
    Barcode::GreyImage g;
    g.width = 5;
    g.height = 3;
    g.dpi = 300;
    g.left = 10;
    g.top = 20;
    g.pageWidth = 100;
    g.pageHeight = 200;
    for (int i = 0; i < 15; ++i)
        g.pixels.push_back(uint8_t(i * 17));
    return g;
}

// The file with header field i (0 width, 1 height, 2 dpi, 3 left, 4 top, 5 page width,
// 6 page height) set to v.
QByteArray exchangeWithField(int i, int32_t v)
{
    QByteArray bytes = Barcode::encodeGreyImage(exchangeArea());
    qToLittleEndian(v, bytes.data() + 8 + 4 * i);
    return bytes;
}
} // namespace

TEST(BarcodeExchangeTest, APageFileIsReadBackOnlyWhenItHoldsTogether)
{
    const Barcode::GreyImage area = exchangeArea();
    const QByteArray good = Barcode::encodeGreyImage(area);
    Barcode::GreyImage back;
    QString error;
    ASSERT_TRUE(Barcode::decodeGreyImage(good, &back, &error)) << qPrintable(error);
    EXPECT_EQ(back.pixels, area.pixels);
    EXPECT_EQ(QRect(back.left, back.top, back.width, back.height), QRect(10, 20, 5, 3));
    EXPECT_EQ(QSize(back.pageWidth, back.pageHeight), QSize(100, 200));
    EXPECT_EQ(back.dpi, 300);

    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* error;
    } refused[] = {
        {"empty", QByteArray(), "not a page image"},
        {"other file", QByteArray("II*\0", 4) + good.mid(4), "not a page image"},
        {"cut short", good.left(good.size() - 1), "do not match"},
        {"a byte too many", good + 'x', "do not match"},
        {"no width", exchangeWithField(0, 0), "past the limit"},
        {"negative height", exchangeWithField(1, -3), "past the limit"},
        {"a side past the limit", exchangeWithField(0, Barcode::kMaxSide + 1), "past the limit"},
        // 20000 x 20000 is within each side but past the pixel limit, and the header alone
        // must refuse it before anything is allocated.
        {"too many pixels",
         [] {
             QByteArray b = exchangeWithField(0, 20000);
             qToLittleEndian(int32_t(20000), b.data() + 12);
             return b;
         }(),
         "past the limit"},
        {"negative resolution", exchangeWithField(2, -1), "resolution"},
        {"area left of the page", exchangeWithField(3, -1), "outside its page"},
        {"area past the page's right", exchangeWithField(3, 96), "outside its page"},
        {"area past the page's foot", exchangeWithField(6, 22), "outside its page"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        Barcode::GreyImage img;
        QString why;
        EXPECT_FALSE(Barcode::decodeGreyImage(c.bytes, &img, &why));
        EXPECT_TRUE(why.contains(QLatin1String(c.error))) << qPrintable(why);
    }
}

TEST(BarcodeExchangeTest, AResultLineCarriesAnyTextAndMalformedLinesAreRefused)
{
    Barcode::Result r;
    r.text = QStringLiteral("A\tB\nC %41 \u00e9\u20ac\x01");
    r.typeName = QStringLiteral("CODE 128");
    r.symbology = Barcode::Code128;
    r.angle = 271.5;
    r.box = QRect(12, 34, 56, 78);
    r.reader = QStringLiteral("zbar");
    const QString line = Barcode::formatResultLine(r);
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    Barcode::Result back;
    ASSERT_TRUE(Barcode::parseResultLine(line, &back));
    EXPECT_EQ(back.text, r.text);
    EXPECT_EQ(back.typeName, r.typeName);
    EXPECT_EQ(back.symbology, r.symbology);
    EXPECT_DOUBLE_EQ(back.angle, 271.5);
    EXPECT_EQ(back.orientation(), 270);
    EXPECT_EQ(back.box, r.box);
    EXPECT_EQ(back.reader, r.reader);

    // An angle just under a full turn is written so that it reads back.
    for (double angle : {359.996, 359.994, 0.004}) {
        r.angle = angle;
        ASSERT_TRUE(Barcode::parseResultLine(Barcode::formatResultLine(r), &back)) << angle;
        EXPECT_NEAR(std::fmod(back.angle - angle + 720.0 + 180.0, 360.0) - 180.0, 0.0, 0.01) << angle;
    }

    const QStringList bad = {
        QString(),
        QStringLiteral("done\tzxing"),
        QStringLiteral("code\tzxing\t256\tCODE%2039\t0.00\t1\t2\t3\t4"),           // a field short
        QStringLiteral("code\tzxing\t256\tCODE%2039\t0.00\t1\t2\t3\t4\tX\tY"),     // one too many
        QStringLiteral("code\tzxing\tmany\tCODE%2039\t0.00\t1\t2\t3\t4\tX"),       // mask not a number
        QStringLiteral("code\tzxing\t256\tCODE%2039\tnan\t1\t2\t3\t4\tX"),         // angle
        QStringLiteral("code\tzxing\t256\tCODE%2039\t360.00\t1\t2\t3\t4\tX"),      // angle
        QStringLiteral("code\tzxing\t256\tCODE%2039\t0.00\t-1\t2\t3\t4\tX"),       // place
        QStringLiteral("code\tzxing\t256\tCODE%2039\t0.00\t1\t2\t99999999\t4\tX"), // size
    };
    for (const QString& l : bad) {
        Barcode::Result out;
        EXPECT_FALSE(Barcode::parseResultLine(l, &out)) << qPrintable(l);
    }
}

TEST(BarcodeExchangeTest, AnAngleGivesTheNearestQuarterTurn)
{
    const struct
    {
        double angle;
        int orientation;
    } cases[] = {{0, 0},       {2.3, 0},   {44.9, 0},  {45.1, 90}, {92, 90},   {180, 180},    {268, 270},
                 {314.9, 270}, {315.1, 0}, {359.5, 0}, {-2, 0},    {-91, 270}, {720 + 90, 90}};
    for (const auto& c : cases) {
        Barcode::Result r;
        r.angle = c.angle;
        EXPECT_EQ(r.orientation(), c.orientation) << c.angle;
    }
}
