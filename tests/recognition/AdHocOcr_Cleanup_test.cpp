// Clean-up of the OCR window's pages: only the chosen pages go into the working copy, made
// 1 bit deep with dark greys kept black, and negated when asked.
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "recognition/OCR_Code_AdHoc.h"
#include "support/CaptureSettingsTest.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
// Grey pages of 600 x 400 at 300 dpi: a white page with a block of grey 170 on the left
// (darker than the threshold keeps) and a numbered width of black bar on the right, so each
// page is known by its bar.
QImage cleanupPage(int number)
{
    QImage page(600, 400, QImage::Format_Grayscale8);
    page.fill(255);
    QPainter painter(&page);
    painter.fillRect(QRect(20, 20, 100, 100), QColor(170, 170, 170));
    painter.fillRect(QRect(300, 20, number * 40, 40), Qt::black);
    return page;
}

// Width of the bar (dark pixels along row 40 from x = 300) of a cleaned page.
int barWidth(const QImage& page)
{
    int width = 0;
    while (300 + width < page.width() && qGray(page.pixel(300 + width, 40)) < 128)
        ++width;
    return width;
}

class AdHocOcrCleanupTest : public CaptureSettingsTest
{
protected:
    QString writePages(int count)
    {
        const QString path = tmp.file(QStringLiteral("grey.tif"));
        for (int i = 1; i <= count; ++i) {
            PixImage page = PixImage::fromQImage(cleanupPage(i));
            page.setResolution(300, 300);
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::Lzw;
            options.append = i > 1;
            EXPECT_TRUE(ImageFiles::writePage(path, page, {}, options));
        }
        return path;
    }
    static QImage pageOf(const QString& path, int page)
    {
        PixImage image;
        EXPECT_TRUE(ImageFiles::readPage(path, page, &image, nullptr));
        EXPECT_EQ(image.bitsPerPixel(), 1);
        return image.toQImage().convertToFormat(QImage::Format_Grayscale8);
    }
};
} // namespace

TEST_F(AdHocOcrCleanupTest, OnlyTheChosenPagesAreCleanedIntoTheWorkingCopy)
{
    for (const bool negate : {false, true}) {
        SCOPED_TRACE(negate);
        const QString file = writePages(5);
        OCR_Code::AdHocOptions options;
        options.startPage = 2;
        options.endPage = 3;
        options.negate = negate;
        ASSERT_TRUE(OCR_Code::CleanupAdHocPages(file, options));
        ASSERT_EQ(ImageFiles::pageCount(file), 2);
        for (int i = 1; i <= 2; ++i) {
            SCOPED_TRACE(i);
            QImage page = pageOf(file, i);
            if (negate) page.invertPixels();
            EXPECT_NEAR(barWidth(page), (i + 1) * 40, 2) << "page " << i << " is page " << i + 1;
            EXPECT_LT(qGray(page.pixel(70, 70)), 128) << "grey 170 is made black";
            EXPECT_GT(qGray(page.pixel(200, 300)), 128) << "white stays white";
        }
        EXPECT_FALSE(QFileInfo::exists(RequireUserSettings().OCRPageFile(QStringLiteral("tif"))));
    }
}

TEST_F(AdHocOcrCleanupTest, AFailedCleanupLeavesTheWorkingCopyAsItWas)
{
    const QString file = writePages(2);
    const QByteArray before = TempFolder::read(file);
    OCR_Code::AdHocOptions options;
    options.startPage = 1;
    options.endPage = 3; // past the end
    EXPECT_FALSE(OCR_Code::CleanupAdHocPages(file, options));
    EXPECT_EQ(TempFolder::read(file), before);
}
