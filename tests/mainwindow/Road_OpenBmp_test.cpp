// Opening a BMP of the kinds other programs write (bit fields with an alpha mask they leave
// at zero, 10-bit fields) through File > Open as the operator does: the document shows the
// picture's colours, not a blank or black page.

#include "support/BmpTestFiles.h"
#include "support/RoadTest.h"

#include <gtest/gtest.h>

namespace {
class RoadOpenBmp : public RoadTest
{
};

TEST_F(RoadOpenBmp, BitFieldFilesOpenWithTheirColours)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    struct Case
    {
        const char* name;
        uint32_t headerSize;
        QList<uint32_t> masks;
        bool masksAfterHeader;
    };
    const Case cases[] = {
        {"unused-alpha.bmp", 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, false},
        {"ten-bit.bmp", 40, {0x3FF00000, 0x000FFC00, 0x000003FF}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpTestFiles::BmpFile bmp;
        bmp.headerSize = c.headerSize;
        bmp.bits = 32;
        bmp.compression = 3;
        bmp.masks = c.masks;
        bmp.masksAfterHeader = c.masksAfterHeader;
        bmp.width = 40;
        bmp.height = 30;
        // Red on the left, blue on the right; the alpha field (when there is one) stays 0.
        const QList<uint32_t> colourMasks = c.masks.mid(0, 3);
        bmp.value = [colourMasks](int x, int) {
            return BmpTestFiles::pack(x < 20 ? qRgb(220, 20, 20) : qRgb(20, 20, 220), colourMasks);
        };
        files = {picked.write(QString::fromLatin1(c.name), bmp.bytes())};
        const qsizetype asked = boxes.prompts().size();
        ASSERT_TRUE(use(main->menus->mnuOpenImage));
        // Opening over the first file asks (and is answered OK) before its pages go.
        for (const QString& prompt : boxes.prompts().mid(asked))
            EXPECT_TRUE(prompt.startsWith(QStringLiteral("You are about to discard the current")))
                << prompt.toStdString();
        ASSERT_TRUE(main->isDocumentLoaded());
        ImageControl page;
        ASSERT_TRUE(page.load(workingFile(), 1)) << page.lastError().toStdString();
        const QImage pixels = page.image().toQImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(pixels.size(), QSize(40, 30));
        // The working file keeps colour pages as JPEG: near, not exact.
        const auto near = [](QRgb got, QRgb want) {
            return std::abs(qRed(got) - qRed(want)) <= 12 && std::abs(qGreen(got) - qGreen(want)) <= 12 &&
                   std::abs(qBlue(got) - qBlue(want)) <= 12;
        };
        EXPECT_TRUE(near(pixels.pixel(5, 15), qRgb(220, 20, 20))) << std::hex << pixels.pixel(5, 15);
        EXPECT_TRUE(near(pixels.pixel(34, 15), qRgb(20, 20, 220))) << std::hex << pixels.pixel(34, 15);
    }
}
} // namespace
