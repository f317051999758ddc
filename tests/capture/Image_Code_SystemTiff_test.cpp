// The system's TIFF form: its two tags and their keep rules, conversion of TIFF and
// image files into it, damaged files moved aside, and combining files.

#include "capture/Image_Code_Files.h"
#include "capture/Image_Code_ImportBatch.h"
#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/ProgressReport.h"
#include "forms/Progress_Dialog.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/DateTime_Code.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "support/BlackOutChecks.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace Image_Code;

namespace {
PixImage textPage(int width, int height, int bits, double xres, double yres)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        for (int y = 40; y < height - 40; y += 50)
            painter.fillRect(30, y, width - 60, 12, bits == 24 ? QColor(30, 30, 160) : QColor(Qt::black));
    }
    if (bits == 1) image = image.convertToFormat(QImage::Format_Mono);
    PixImage page = PixImage::fromQImage(image);
    page.setResolution(xres, yres);
    return page;
}

QString tag(const QString& file, uint32_t number, int page = 1)
{
    // A failed read leaves the text empty, so a missing tag turns into a failed comparison in the
    // caller instead of an error here.
    QString value;
    DropResult(TiffFile::readTag(file, page, number, &value), "a tag the page lacks reads as empty, as the checks expect");
    return value;
}

// A progress window that writes down what it is told.
struct RecordedProgress : ProgressReport
{
    void ShowDialog(const QString& caption, bool, const QString& initialStatus, bool, int32_t statusMax, bool,
                    int32_t, bool) override
    {
        calls << QStringLiteral("show %1 max %2 [%3]").arg(caption).arg(statusMax).arg(initialStatus);
    }
    void UpdateStatus(const QString& text, int32_t value) override
    {
        calls << QStringLiteral("%1 at %2").arg(text).arg(value);
    }
    void Complete(const QString& text) override { calls << QStringLiteral("complete ") + text; }
    QStringList calls;
};

class SystemTiffTest : public CaptureSettingsTest
{
protected:
    // A one-page (or more) TIFF with the given tags.
    QString tiff(const char* name, const QMap<uint32_t, QString>& tags, int pages = 1, int bits = 1)
    {
        const QString path = tmp.file(QString::fromLatin1(name));
        ImageControl writer;
        writer.setSaveFileName(path);
        // Pages are saved one at a time into one file: the first save starts the file and later
        // ones append. The tags are added again after each assignImage, so every page carries
        // them.
        for (int p = 1; p <= pages; ++p) {
            writer.assignImage(textPage(200, 260, bits, 200, 200));
            // EXPECT is used because the function returns a value, and an ASSERT can only leave a
            // function that returns nothing.
            for (auto it = tags.cbegin(); it != tags.cend(); ++it)
                EXPECT_TRUE(writer.addTag(it.key(), ImageControl::kTagTypeAscii, it.value()));
            writer.setAppendOnSave(p > 1);
            EXPECT_TRUE(writer.save()) << writer.lastError().toStdString();
        }
        return path;
    }
    // The control handed to the functions under test. Files are written through a separate
    // ImageControl, so nothing of their making is left in this one.
    ImageControl control;
};
} // namespace

TEST_F(SystemTiffTest, TagTextsOfThisVersion)
{
    EXPECT_EQ(SoftwareTagText(),
              QStringLiteral("Velmora %1.%2").arg(VELMORA_VERSION_MAJOR).arg(VELMORA_VERSION_MINOR));
    // Month, hour and minute are padded to two digits, and the date is parted by slashes where
    // TIFF itself uses colons.
    EXPECT_EQ(DateTagText(QDateTime(QDate(2008, 3, 14), QTime(9, 5, 30))),
              QStringLiteral("2008/03/14 09:05:30"));
}

TEST_F(SystemTiffTest, ExistingTagsAreKeptOrReplacedByTheirRules)
{
    struct Case
    {
        uint32_t tag;
        QString present; // empty: no tag
        QString text;
        QString result;
        const char* logged;
    };
    // A date already present (306) wins if it can be read, with slashes or colons and with or
    // without seconds; "last tuesday" cannot, so it is replaced. The software tag (305) is kept if
    // it equals the new text apart from case, and "Velmora 0.9" gives way to "Velmora 1.0". The
    // last row shows that another tag, 270, is added even when the same text is there.
    const Case cases[] = {
        {306, "2008/03/14 09:05:30", "2026/01/01 00:00:00", "2008/03/14 09:05:30",
         "Ignoring existing '2026/01/01 00:00:00' Date Created Tag"},
        {306, "2008:03:14 09:05:30", "2026/01/01 00:00:00", "2008:03:14 09:05:30", "Ignoring existing"},
        {306, "2008:03:14 09:05", "2026/01/01 00:00:00", "2008:03:14 09:05", "Ignoring existing"},
        {306, "last tuesday", "2026/01/01 00:00:00", "2026/01/01 00:00:00",
         "Deleting Existing Date Created Tag"},
        {306, "", "2026/01/01 00:00:00", "2026/01/01 00:00:00",
         "Adding '2026/01/01 00:00:00' Date Created Tag"},
        {305, "VELMORA 1.0", "Velmora 1.0", "VELMORA 1.0", "Ignoring existing 'Velmora 1.0' Software Tag"},
        {305, "Velmora 0.9", "Velmora 1.0", "Velmora 1.0", "Deleting Existing Software Tag"},
        {270, "same", "same", "same", "Adding 'same' Custom Tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present.toStdString() + " -> " + c.text.toStdString());
        control.assignImage(textPage(50, 50, 1, 200, 200));
        // The control is shared by all rows, so a tag from the row before must be gone before the
        // present value is set.
        DropResult(control.deleteTag(c.tag), "a fresh page may carry no such tag");
        if (!c.present.isEmpty()) ASSERT_TRUE(control.addTag(c.tag, 2, c.present));
        clearLog();
        ASSERT_TRUE(AddCustomTIFF_Tag(control, false, c.tag, 2, c.text));
        EXPECT_EQ(control.tagValue(c.tag).value_or(QString()), c.result);
        // The result alone does not tell the rules apart: for 270 the text is the same whether it
        // was kept or written again. The logged text shows which way was taken.
        EXPECT_FALSE(texts().filter(QString::fromLatin1(c.logged)).isEmpty())
            << texts().join('\n').toStdString();
    }
}

TEST_F(SystemTiffTest, AFileOfThisVersionIsCopiedAndAnOlderOneConverted)
{
    // Both tags are in place and the software text is the current one, which is what lets the file
    // pass as already converted.
    const QString ours = tiff("ours.tif", {{305, SoftwareTagText()}, {306, "2008/03/14 09:05:30"}}, 2);
    const QString copy = tmp.file(QStringLiteral("copy.tif"));
    clearLog();
    ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(ours, copy, control));
    // Equal bytes prove a plain copy; decoding the pages and saving them again would not be bound
    // to give the same file.
    EXPECT_EQ(TempFolder::read(copy), TempFolder::read(ours));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Copying TIF ") + ours));

    const QString older = tiff("older.tif", {{305, "Velmora 0.9"}, {306, "2008/03/14 09:05:30"}}, 2);
    const QString converted = tmp.file(QStringLiteral("converted.tif"));
    clearLog();
    ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(older, converted, control));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Cleaning TIF ") + older));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("This TIF is missing the Velmora SOFTWARE tag")));
    ASSERT_EQ(TiffFile::pageCount(converted), 2);
    // Each page is looked at, since tags belong to a page and not to the file. The software text
    // is brought up to date while the readable date is kept, as the tag rules above demand.
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(tag(converted, 305, page), SoftwareTagText());
        EXPECT_EQ(tag(converted, 306, page), QStringLiteral("2008/03/14 09:05:30")) << "the first date stays";
    }
    EXPECT_TRUE(isVelmoraTIFF(converted, control));
    // Conversion leaves no work file in the cache folder.
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(SystemTiffTest, APageWithoutADateGetsTheFilesCreationDate)
{
    const QString source = tiff("nodate.tif", {{305, "Scanner 2"}});
    const QString converted = tmp.file(QStringLiteral("dated.tif"));
    ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(source, converted, control));
    // The date comes from the source file, not from the moment of conversion or from the new file.
    EXPECT_EQ(tag(converted, 306), DateTagText(Common_Functions::GetFileCreationDate(source)));
    // Reading the date back through GetImageDate shows that the tag's text can be turned into the
    // same time again.
    EXPECT_EQ(GetImageDate(control, converted), Common_Functions::GetFileCreationDate(source));
}

TEST_F(SystemTiffTest, ConversionInPlaceReplacesTheSourceOnlyWhenComplete)
{
    const QString source = tiff("inplace.tif", {}, 3, 24);
    // Source and destination are one path, so the pages have to be read completely before the file
    // is replaced. Three pages must come out: a file overwritten after its first page would lose
    // the rest.
    ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(source, source, control));
    EXPECT_EQ(TiffFile::pageCount(source), 3);
    EXPECT_EQ(tag(source, 305, 3), SoftwareTagText());
}

TEST_F(SystemTiffTest, ForcedResolutionResamplesTheSideThatDiffers)
{
    const QString source = tmp.file(QStringLiteral("wide.tif"));
    ImageControl writer;
    // The page is 1700 / 200 = 8.5 inches wide and 2200 / 300 = 7.33 inches high, as with a scan
    // whose two sides differ in resolution.
    writer.assignImage(textPage(1700, 2200, 1, 200, 300));
    writer.setSaveFileName(source);
    ASSERT_TRUE(writer.save());
    const QString converted = tmp.file(QStringLiteral("forced.tif"));
    ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(source, converted, control, 300, 300));
    ImageControl back;
    ASSERT_TRUE(back.load(converted, 1));
    // 8.5 inches at 300 dpi are 2550 pixels. The height is at 300 dpi already and keeps its 2200
    // rows, and the page stays black and white instead of gaining grey levels from resampling.
    EXPECT_EQ(back.width(), 2550);
    EXPECT_EQ(back.height(), 2200);
    EXPECT_EQ(back.xResolution(), 300);
    EXPECT_EQ(back.yResolution(), 300);
    EXPECT_EQ(back.bitsPerPixel(), 1);
}

// A page carrying a black-out in its annotation tag, brought to a forced resolution on
// each side or on one: the black-out is scaled with the pixels and, seen on the converted
// page, still covers what it covered. The row at the page's own resolution is the control.
TEST_F(SystemTiffTest, ForcedResolutionCarriesTheBlackOutWithThePage)
{
    struct Row
    {
        const char* name;
        int32_t x, y;
        double scaleX, scaleY;
    };
    const Row rows[] = {{"OwnResolution", 200, 200, 1.0, 1.0},
                        {"HalfTheResolution", 100, 100, 0.5, 0.5},
                        {"OneSideRaised", 300, 200, 1.5, 1.0}};
    // The area starts at the middle of the page, at 850 of 1700 and 1100 of 2200, so a black-out
    // that was left unscaled or scaled on the wrong side would clearly miss its place.
    const QRect area(850, 1100, 425, 550);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString source = tmp.file(QString::fromLatin1(row.name) + QStringLiteral("-covered.tif"));
        ASSERT_TRUE(BlackOutChecks::writeCoveredPage(source, textPage(1700, 2200, 1, 200, 200), area));
        const QString converted = tmp.file(QString::fromLatin1(row.name) + QStringLiteral("-forced.tif"));
        ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(source, converted, control, row.x, row.y));
        PixImage seen;
        QString why;
        // The page is read with its black-outs drawn in. The stored pixels alone would not show
        // whether the annotation was scaled with them.
        ASSERT_TRUE(Image_Code::ReadPageAsSeen(converted, 1, Image_Code::OutgoingMarks::BlackOuts, &seen, &why))
            << why.toStdString();
        const QImage page = seen.toQImage();
        // One pixel of tolerance leaves room for rounding the new size.
        ASSERT_NEAR(page.width(), 1700 * row.scaleX, 1);
        ASSERT_NEAR(page.height(), 2200 * row.scaleY, 1);
        // At half the resolution this is 425, 550, 212 x 275, the width cut down from 212.5. With
        // one side raised it is 1275, 1100, 637 x 550.
        const QRect scaled(int(area.x() * row.scaleX), int(area.y() * row.scaleY), int(area.width() * row.scaleX),
                           int(area.height() * row.scaleY));
        // Two pixels are taken off each side, because rounding may move an edge; inside that,
        // nearly everything must be dark.
        EXPECT_GT(BlackOutChecks::darkShare(page, scaled.adjusted(2, 2, -2, -2)), 0.99)
            << "the black-out no longer covers what it covered";
        // Nothing outside it is darkened: the text lines keep their light gaps beside it.
        EXPECT_LT(BlackOutChecks::darkShare(page, QRect(0, scaled.bottom() + 4, scaled.left() - 4,
                                                        page.height() - scaled.bottom() - 8)),
                  0.5);
    }
}

TEST_F(SystemTiffTest, AFileWithAnUnreadablePageGoesToTheErrorsFolder)
{
    const QString source = tiff("damaged.tif", {}, 3);
    // Page 3's strip now points past the end of the file: the file still lists three pages.
    QByteArray bytes = TempFolder::read(source);
    const QList<uint64_t> strips = TiffTestFiles::stripOffsets(source, 3);
    // With a single strip its offset stands directly in the page's directory entry, where it can
    // be found and overwritten as four bytes.
    ASSERT_EQ(strips.size(), 1);
    const uint32_t offset = uint32_t(strips.first());
    const QByteArray le(reinterpret_cast<const char*>(&offset), 4);
    // The search runs from the end because the same four bytes could also occur by chance earlier
    // in the file.
    const qsizetype at = bytes.lastIndexOf(le);
    // The entry must lie behind the strip it points to. This also stops the test when nothing was
    // found, as the index is then -1.
    ASSERT_GT(at, qsizetype(offset));
    // Read as little-endian, the new offset is 0x7F000000, over two thousand million and far
    // beyond this small file.
    bytes.replace(at, 4, QByteArray("\x00\x00\x00\x7F", 4));
    tmp.write(QStringLiteral("damaged.tif"), bytes);
    ASSERT_EQ(TiffFile::pageCount(source), 3);
    // Read back after the change, to be compared with what arrives in the errors folder.
    const QByteArray damaged = TempFolder::read(source);
    const QString errors = tmp.file(QStringLiteral("Errors"));
    const QString destination = tmp.file(QStringLiteral("out.tif"));

    // Has to exist before the conversion starts, so that the message box is recorded.
    MsgBoxRecorder boxes;
    EXPECT_FALSE(
        ConvertTIFFtoVelmoraTIFF(source, destination, control, 0, 0, errors, QStringLiteral("damaged.tif")));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Corrupt Image Load Error"));
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(QStringLiteral("Fatal Error 1 loading page number 3")));
    EXPECT_TRUE(boxes.requests()[0].prompt.endsWith(
        QStringLiteral("Moving image: damaged.tif to Errors folder: ") + errors));
    // Pages 1 and 2 can be read, yet no shortened destination may appear: either all pages are
    // converted or none.
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_FALSE(QFile::exists(source));
    // The test does not create the errors folder itself, so the move has to provide it.
    EXPECT_EQ(TempFolder::read(errors + QStringLiteral("/damaged.tif")), damaged) << "moved, not lost";
    EXPECT_TRUE(texts().contains(
        QStringLiteral("Error 1 loading page number 3, retrying load uisng another method")));
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(SystemTiffTest, AFileThatIsNoTiffIsNeverCopiedOnAsOne)
{
    const QString errors = tmp.file(QStringLiteral("Errors"));
    const QString destination = tmp.file(QStringLiteral("out.tif"));
    // Plain text, a TIFF header with nothing behind it, and an empty file. The header's directory
    // offset is 8, which is just where its eight bytes end, so the file looks like a TIFF at the
    // start but has no page.
    for (const QByteArray& bytes :
         {QByteArray("not an image"), QByteArray("II*\0\x08\0\0\0", 8), QByteArray()}) {
        const QString source = tmp.write(QStringLiteral("broken.tif"), bytes);
        EXPECT_FALSE(isVelmoraTIFF(source, control));
        EXPECT_FALSE(ConvertToTif(source, destination, 0, control));
        EXPECT_FALSE(QFile::exists(destination));
        EXPECT_TRUE(QFile::exists(source)) << "without an errors folder the file stays";
        // The same call with an errors folder moves the file there. It must still fail, since
        // moving the file aside is not a conversion.
        EXPECT_FALSE(ConvertToTif(source, destination, 0, control, 0, errors));
        EXPECT_FALSE(QFile::exists(source));
        EXPECT_EQ(TempFolder::read(errors + QStringLiteral("/broken.tif")), bytes);
        // Frees the name for the next round, which moves another broken.tif to the same place.
        QFile::remove(errors + QStringLiteral("/broken.tif"));
    }
}

TEST_F(SystemTiffTest, ImagesWithoutAResolutionGetTheImportOneTheEstimateOr200)
{
    struct Case
    {
        int width, height, importResolution;
        double expected;
        bool warned;
    };
    // A resolution given for the import comes first. Otherwise it is estimated from the paper
    // size: A4 is 8.27 x 11.69 inches, and at 150 dpi that gives 1240 x 1754. A square of 1000
    // pixels fits no such size, so it gets 200 and a warning; with 240 given there is nothing to
    // warn about.
    const Case cases[] = {
        {1240, 1754, 0, 150, false}, // A4 at 150 dpi
        {1000, 1000, 0, 200, true},
        {1000, 1000, 240, 240, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " import " << c.importResolution);
        const QString png = tmp.file(QStringLiteral("scan.png"));
        ImageControl writer;
        // The zeros leave the page without a resolution, so the PNG offers none to go by.
        writer.assignImage(textPage(c.width, c.height, 24, 0, 0));
        writer.setSaveFileType(ImageControl::SaveFileType::Png);
        writer.setSaveFileName(png);
        ASSERT_TRUE(writer.save());
        const QString out = tmp.file(QStringLiteral("scan.tif"));
        clearLog();
        ASSERT_TRUE(ConvertToTif(png, out, c.importResolution, control));
        ImageControl back;
        // The output name is the same in each round. Had a conversion appended to the earlier
        // file, page 1 would still show the first round's 150.
        ASSERT_TRUE(back.load(out, 1));
        EXPECT_EQ(back.xResolution(), c.expected);
        EXPECT_EQ(back.bitsPerPixel(), 24);
        EXPECT_EQ(tag(out, 305), SoftwareTagText());
        EXPECT_FALSE(tag(out, 306).isEmpty());
        // The warning must be there when expected and absent when not, so one comparison covers
        // both directions.
        EXPECT_EQ(!texts().filter(QStringLiteral("Unable to determine the resolution")).isEmpty(), c.warned);
    }
}

TEST_F(SystemTiffTest, UnknownFileTypesAreRefused)
{
    const QString tiffFile = tiff("x.tif", {});
    const QString renamed = tmp.file(QStringLiteral("x.tiff"));
    // The content is a good TIFF, so only the ending ".tiff" can be the reason for the refusal.
    ASSERT_TRUE(QFile::copy(tiffFile, renamed));
    EXPECT_FALSE(ConvertToTif(renamed, tmp.file(QStringLiteral("y.tif")), 0, control));
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("y.tif"))));
}

TEST_F(SystemTiffTest, CombineConvertsAndAppendsEveryFile)
{
    const QString first = tiff("a.tif", {}, 2);
    const QString png = tmp.file(QStringLiteral("b.png"));
    ImageControl writer;
    writer.assignImage(textPage(300, 400, 24, 100, 100));
    writer.setSaveFileType(ImageControl::SaveFileType::Png);
    writer.setSaveFileName(png);
    ASSERT_TRUE(writer.save());
    const QString outFolder = tmp.file(QStringLiteral("out"));
    QDir().mkpath(outFolder);
    ASSERT_TRUE(
        CombineImageFiles({first, png}, 0, outFolder, control, false, true, QStringLiteral("multi.tif")));
    // Two pages from the TIFF and one from the PNG, which is converted on the way.
    EXPECT_EQ(TiffFile::pageCount(outFolder + QStringLiteral("/multi.tif")), 3);
    ASSERT_TRUE(CombineImageFiles({png}, 0, outFolder, control, false, true, QStringLiteral("multi.tif")));
    EXPECT_EQ(TiffFile::pageCount(outFolder + QStringLiteral("/multi.tif")), 4)
        << "an existing output is appended to";
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(SystemTiffTest, CombineShowsItsProgressInTheCallersWindow)
{
    const QString older = tiff("older.tif", {}, 1);
    const QString newer = tiff("newer.tif", {}, 2);
    // The creation dates are set by hand and the files passed with the newer one first, so the
    // order seen below can come from the dates only.
    ASSERT_TRUE(DateTime_Code::SetFileCreationDateTime(older, QDateTime(QDate(2020, 1, 1), QTime(9, 0))));
    ASSERT_TRUE(DateTime_Code::SetFileCreationDateTime(newer, QDateTime(QDate(2021, 1, 1), QTime(9, 0))));
    const QString outFolder = tmp.file(QStringLiteral("out"));
    QDir().mkpath(outFolder);

    RecordedProgress progress;
    ASSERT_TRUE(CombineImageFiles({newer, older}, 0, outFolder, control, false, true,
                                  QStringLiteral("multi.tif"), &progress));
    // The maximum is the number of files, not of pages, and the value is the position of the file
    // counted from 0. The older file comes first although it was given second.
    EXPECT_EQ(progress.calls, QStringList({"show Combining Files max 2 []", "Processing " + older + " at 0",
                                           "Appending " + older + " at 0", "Processing " + newer + " at 1",
                                           "Appending " + newer + " at 1", "complete Combine Succeeded"}));
    EXPECT_EQ(TiffFile::pageCount(outFolder + QStringLiteral("/multi.tif")), 3);

    // The PNG signature is right but what follows is not, so the file is recognised by its start
    // and fails only when it is read.
    const QString broken = tmp.write(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1A\n broken"));
    RecordedProgress failing;
    EXPECT_FALSE(CombineImageFiles({broken}, 0, outFolder, control, false, true, QStringLiteral("multi.tif"),
                                   &failing));
    // "Appending" is missing because the conversion failed before it. The window is still told
    // that the work is over, otherwise it would stay open.
    EXPECT_EQ(failing.calls, QStringList({"show Combining Files max 1 []", "Processing " + broken + " at 0",
                                          "complete Combine Failed"}));
}

TEST_F(SystemTiffTest, CombineDrivesTheProgressWindow)
{
    const QString file = tiff("one.tif", {}, 2);
    const QString outFolder = tmp.file(QStringLiteral("out"));
    QDir().mkpath(outFolder);
    Progress_Dialog window;
    // Without an output name the result takes the name of the input, hence one.tif in the output
    // folder.
    ASSERT_TRUE(CombineImageFiles({file}, 0, outFolder, control, false, true, QString(), &window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Combining Files"));
    EXPECT_EQ(window.Status_Label->text(), QStringLiteral("Combine Succeeded"));
    EXPECT_EQ(window.Status_ProgressBar->value(), window.Status_ProgressBar->maximum());
    EXPECT_FALSE(window.isVisible()) << "it closes by itself once complete";
    EXPECT_EQ(TiffFile::pageCount(outFolder + QStringLiteral("/one.tif")), 2);
}

TEST_F(SystemTiffTest, NamesThatDifferOnlyInCaseAreTwoFiles)
{
    const QString upper = tiff("A.tif", {{305, SoftwareTagText()}, {306, "2008/03/14 09:05:30"}});
    const QString lower = tmp.file(QStringLiteral("a.tif"));
    // If the two names were compared without regard to case, this would count as a conversion in
    // place and a.tif would not be written on a file system that tells them apart. The input
    // carries the current tags, so a byte-for-byte copy is expected.
    ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(upper, lower, control));
    EXPECT_EQ(TempFolder::read(lower), TempFolder::read(upper));
}

TEST_F(SystemTiffTest, CombiningIsAllOrNothingAndNeverDoublesAnInput)
{
    const QString outFolder = tmp.file(QStringLiteral("out"));
    QDir().mkpath(outFolder);
    const QString output = outFolder + QStringLiteral("/multi.tif");
    const QString existing = tiff("existing.tif", {}, 1);
    ASSERT_TRUE(QFile::copy(existing, output));
    // The output already has content from before. The failed combination must leave exactly these
    // bytes, without the pages of good.tif, which is usable by itself.
    const QByteArray before = TempFolder::read(output);
    const QString good = tiff("good.tif", {}, 2);
    const QString broken = tmp.write(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1A\n broken"));
    EXPECT_FALSE(
        CombineImageFiles({good, broken}, 0, outFolder, control, false, true, QStringLiteral("multi.tif")));
    EXPECT_EQ(TempFolder::read(output), before) << "a failed combine leaves the output as it was";

    // The output named after an input that lies in the output folder holds its pages once.
    const QString first = outFolder + QStringLiteral("/first.tif");
    ASSERT_TRUE(QFile::copy(good, first));
    // No output name is given, so the output is first.tif itself, the input. Appending to it as to
    // any existing output would give four pages instead of two.
    ASSERT_TRUE(CombineImageFiles({first}, 0, outFolder, control, false, true));
    EXPECT_EQ(TiffFile::pageCount(first), 2);
    EXPECT_TRUE(cacheFiles().isEmpty());
}

// An import batch's combination goes on past the files it cannot use: each is left out
// with the reason, the others go in in date order, and a file cut short is noted. With
// nothing usable the combination fails and writes nothing.
TEST_F(SystemTiffTest, CombiningWithAReportLeavesOutWhatCannotBeReadAndSaysWhy)
{
    const QString outFolder = tmp.file(QStringLiteral("out"));
    QDir().mkpath(outFolder);
    const QString output = outFolder + QStringLiteral("/combined.tif");
    const QString tif = tiff("a.tif", {}, 2);
    ImageControl writer;
    // Saves a colour page of the given width and returns its path. The widths differ from one file
    // to the next, so each page of the output can be traced back to its source further down.
    const auto image = [&](const char* name, ImageControl::SaveFileType type, int width) {
        writer.assignImage(textPage(width, 400, 24, 100, 100));
        writer.setSaveFileType(type);
        writer.setSaveFileName(tmp.file(QLatin1String(name)));
        EXPECT_TRUE(writer.save()) << writer.lastError().toStdString();
        return tmp.file(QLatin1String(name));
    };
    const QString png = image("b.png", ImageControl::SaveFileType::Png, 300);
    const QString cut = image("c.jpg", ImageControl::SaveFileType::Jpeg, 320);
    const QByteArray whole = TempFolder::read(cut);
    // The first half keeps the JPEG's header, so the size is known and the upper part can be
    // shown, but the picture data ends early. Such a file is used and noted, not refused.
    tmp.write(QStringLiteral("c.jpg"), whole.left(whole.size() / 2));

    struct Bad
    {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    // Three different grounds: no bytes at all, a content that does not match the name, and a
    // right signature with unusable data. Each has its own reason, and the last one surfaces only
    // during conversion.
    const Bad bad[] = {
        {"empty.tif", QByteArray(), QStringLiteral("the file is empty")},
        {"notes.png", "Dear Sir, please find enclosed", QStringLiteral("it is not an image or PDF file")},
        {"broken.png", "\x89PNG\r\n\x1A\n broken", ConversionFailedReason()},
    };
    QStringList files = {cut, png};
    QList<FileRefusal> expected;
    int minute = 1;
    ASSERT_TRUE(DateTime_Code::SetFileCreationDateTime(tif, QDateTime(QDate(2020, 1, 1), QTime(9, 0))));
    for (const Bad& b : bad) {
        const QString path = tmp.write(QLatin1String(b.name), b.bytes);
        // The unusable files get 9:01, 9:02 and 9:03, right after a.tif at 9:00 and before the two
        // images. They stand in the middle of the date order, so the work has to go on past them.
        ASSERT_TRUE(
            DateTime_Code::SetFileCreationDateTime(path, QDateTime(QDate(2020, 1, 1), QTime(9, minute++))));
        expected.append({path, b.reason});
        files << path;
    }
    ASSERT_TRUE(DateTime_Code::SetFileCreationDateTime(png, QDateTime(QDate(2020, 1, 2), QTime(9, 0))));
    ASSERT_TRUE(DateTime_Code::SetFileCreationDateTime(cut, QDateTime(QDate(2020, 1, 3), QTime(9, 0))));
    // The list now starts with c.jpg, b.png and a.tif, the reverse of their dates, so a
    // combination in the order given would fail the check on report.added.
    files.insert(2, tif);

    CombineReport report;
    ASSERT_TRUE(CombineImageFiles(files, 0, outFolder, control, false, true, QStringLiteral("combined.tif"),
                                  nullptr, TifFile, &report));
    EXPECT_EQ(report.added, (QStringList{tif, png, cut}));
    // The sizes are compared with ASSERT because the loop indexes both lists.
    ASSERT_EQ(report.refused.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(report.refused[i].file, expected[i].file);
        EXPECT_EQ(report.refused[i].reason, expected[i].reason) << expected[i].file.toStdString();
    }
    // The shortened JPEG appears here as well as among the added files.
    EXPECT_EQ(report.cutShort, QStringList{cut});
    QList<int> widths;
    for (int p = 1; p <= TiffFile::pageCount(output); ++p) {
        TiffFile::PageInfo info;
        ASSERT_TRUE(TiffFile::pageInfo(output, p, &info));
        widths << int(info.width);
    }
    // Two pages of 200 from a.tif, then 300 from the PNG and 320 from the JPEG: the pages
    // themselves follow the date order, not just the report.
    EXPECT_EQ(widths, (QList<int>{200, 200, 300, 320}));
    // Refused files stay where they were; they are neither deleted nor moved.
    for (const Bad& b : bad)
        EXPECT_TRUE(QFile::exists(tmp.file(QLatin1String(b.name)))) << b.name;

    // Nothing usable: no output, every file named.
    QFile::remove(output);
    CombineReport none;
    EXPECT_FALSE(CombineImageFiles({tmp.file(QStringLiteral("empty.tif")), tmp.file(QStringLiteral("notes.png"))},
                                   0, outFolder, control, false, true, QStringLiteral("combined.tif"), nullptr,
                                   TifFile, &none));
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(none.added.isEmpty());
    EXPECT_EQ(none.refused.size(), 2);
    EXPECT_TRUE(cacheFiles().isEmpty());
}
