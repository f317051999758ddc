// A TIFF from another program whose resolution tag the TIFF library drops with a warning
// is converted all the same, and the warning goes into the log.

#include "capture/Image_Code_SystemTiff.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "support/CaptureSettingsTest.h"
#include "support/TiffTestFiles.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>

namespace {
class TiffWarningsConvertTest : public CaptureSettingsTest
{
protected:
    TempFolder dir;
};

} // namespace

TEST_F(TiffWarningsConvertTest, ADroppedResolutionTagIsLoggedAndThePageConverted)
{
    // A 16-bit colour page: it does not suit the job as it is, so it is decoded.
    const QString made = dir.file(QStringLiteral("made.tif"));
    QProcess convert;
    convert.start(QStringLiteral("/usr/bin/convert"),
                  {"-size", "40x30", "gradient:red-blue", "-depth", "16", "-density", "150", "-define",
                   "tiff:endian=lsb", made});
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    QByteArray bytes = TempFolder::read(made);
    const qsizetype xres = TiffTestFiles::firstEntry(bytes, TIFFTAG_XRESOLUTION);
    ASSERT_GT(xres, 0);
    const uint32_t past = uint32_t(bytes.size()) + 4096; // the value lies past the end
    std::memcpy(bytes.data() + xres + 8, &past, 4);
    const QString source = dir.write(QStringLiteral("lost-resolution.tif"), bytes);
    const QString converted = dir.file(QStringLiteral("converted.tif"));

    clearLog();
    ImageControl control;
    ASSERT_TRUE(Image_Code::ConvertTIFFtoVelmoraTIFF(source, converted, control))
        << logged().join(QLatin1Char(10)).toStdString();
    TiffFile::PageInfo info;
    ASSERT_TRUE(TiffFile::pageInfo(converted, 1, &info));
    EXPECT_EQ(info.width, 40u);
    EXPECT_EQ(info.height, 30u);
    const QStringList lines = texts().filter(QStringLiteral("read with warnings"));
    ASSERT_EQ(lines.size(), 1) << logged().join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Page 1 of ") + source)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("XResolution"))) << lines[0].toStdString();
}
