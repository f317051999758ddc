// Converting TIFFs from other programs into the system's form: pages whose compression
// and depth already suit the job are carried over byte for byte with the tags 305 and
// 306, only the others are encoded anew (in page order, on several threads), and the
// conversion shows its progress and can be cancelled without touching the destination.

#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffConversion.h"
#include "capture/ProgressReport.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Image_Code;

namespace {
// TIFFs are built page by page, converted, and compared with their sources by raw strips,
// directory fields, tags and decoded pixels. Equal strips show that a page was carried over, while
// a changed compression shows that it was encoded anew. The job's settings, chosen with useJob
// before a conversion, decide which of the two happens to a colour page. Other tests damage a
// source on disk, cancel through a progress object, or vary the number of workers, and then look
// at the destination, the log, the message boxes and the cache folder.
QList<QByteArray> rawConvertStrips(const QString& file, int page)
{
    QList<QByteArray> strips;
    QString error;
    EXPECT_TRUE(TiffFile::readRawStrips(file, page, &strips, &error)) << error.toStdString();
    return strips;
}

TiffFile::PageInfo rawConvertInfo(const QString& file, int page)
{
    TiffFile::PageInfo info;
    EXPECT_TRUE(TiffFile::pageInfo(file, page, &info));
    return info;
}

QString rawConvertTag(const QString& file, int page, uint32_t number)
{
    QString value;
    DropResult(TiffFile::readTag(file, page, number, &value), "a tag the page lacks reads as empty, as the checks expect");
    return value;
}

// Both sides of a comparison are brought to RGB32, so pages stored with different depths or
// compressions can be compared by colour alone.
QImage rawConvertPixels(const QString& file, int page)
{
    ImageControl control;
    EXPECT_TRUE(control.load(file, page)) << control.lastError().toStdString();
    return control.image().toQImage().convertToFormat(QImage::Format_RGB32);
}

// A page with marks, bilevel or colour, at a resolution (0: none written).
PixImage rawConvertPage(int width, int height, int bits, double dpi, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block because it must be finished before the image it draws
        // on is converted and replaced below.
        QPainter painter(&image);
        // The seed shifts the bars, so pages of one file differ from each other: seed 1 starts at
        // row 23 and seed 2 at row 26. A page that ends up in the wrong place is then seen in its
        // pixels.
        for (int y = 20 + seed * 3; y < height - 20; y += 37)
            painter.fillRect(15 + seed, y, width - 40, 9,
                             bits == 24 ? QColor(20 * seed, 90, 160) : Qt::black);
    }
    if (bits == 1) image = image.convertToFormat(QImage::Format_Mono);
    PixImage page = PixImage::fromQImage(image);
    page.setResolution(dpi, dpi);
    return page;
}

// A progress window that writes down what it is told and presses Cancel after a number
// of steps (-1: never).
struct RawConvertProgress : ProgressReport
{
    explicit RawConvertProgress(int cancelAfterSteps = -1) : cancelAfter(cancelAfterSteps) {}
    void ShowDialog(const QString& caption, bool, const QString&, bool enableCancel, int32_t statusMax, bool,
                    int32_t, bool) override
    {
        // The first entry in calls is this line, and a true flag is written as 1, which gives the
        // "cancel 1" that the test expects.
        calls << QStringLiteral("show %1 max %2 cancel %3").arg(caption).arg(statusMax).arg(enableCancel);
    }
    void UpdateStatus(const QString& text, int32_t value) override
    {
        calls << QStringLiteral("%1 at %2").arg(text).arg(value);
        // Only status updates count as steps; showing the window and completing do not.
        ++steps;
    }
    void Complete(const QString& text) override { calls << QStringLiteral("complete ") + text; }
    // With 4 the answer turns true once the fourth status update has arrived and stays so. A
    // negative number fails the first condition, so such a window never cancels.
    bool UserCancelled() const override { return cancelAfter >= 0 && steps >= cancelAfter; }
    int cancelAfter;
    int steps = 0;
    QStringList calls;
};

class RawConvertTest : public CaptureSettingsTest
{
protected:
    // Writes pages with the image control (no tags 305 and 306 unless given).
    QString written(const char* name, const QList<PixImage>& pages, const QMap<uint32_t, QString>& tags = {})
    {
        const QString path = tmp.file(QString::fromLatin1(name));
        ImageControl writer;
        writer.setSaveFileName(path);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            writer.assignImage(pages[p]);
            for (auto it = tags.cbegin(); it != tags.cend(); ++it)
                EXPECT_TRUE(writer.addTag(it.key(), ImageControl::kTagTypeAscii, it.value()));
            // Bilevel pages are written in the form the converter carries over, colour pages
            // without compression. A colour page from here is therefore encoded anew unless the
            // job asks for uncompressed colour.
            writer.setTiffCompression(pages[p].bitsPerPixel() == 1 ? ImageControl::kTiffBilevel
                                                                   : ImageControl::kTiffUncompressed);
            // The first page starts the file and the following ones are added to it.
            writer.setAppendOnSave(p > 0);
            EXPECT_TRUE(writer.save()) << writer.lastError().toStdString();
        }
        return path;
    }
    // The file through tiffcp with its own options; empty when tiffcp is not installed.
    QString throughTiffcp(const QString& source, const char* name, const QStringList& options)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("tiffcp"));
        // An empty result is no failure: the caller leaves out that source and tests the others.
        if (tool.isEmpty()) return QString();
        const QString target = tmp.file(QString::fromLatin1(name));
        QProcess process;
        process.start(tool, options + QStringList{source, target});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return target;
    }
    ImageControl control;
};
} // namespace

TEST_F(RawConvertTest, G4PagesFromOtherProgramsAreCarriedOverByteForByte)
{
    QList<PixImage> pages;
    for (int seed = 0; seed < 6; ++seed)
        pages << rawConvertPage(400, 520, 1, 300, seed);
    const QString ours = written("RawConvertG4.tif", pages);
    // With 64 rows per strip a page of 520 rows becomes nine strips, eight full ones and one of 8
    // rows. That makes a carried-over page easy to tell from one encoded in a single strip.
    const QString fromTiffcp = throughTiffcp(
        ours, "RawConvertTiffcp.tif",
        {QStringLiteral("-c"), QStringLiteral("g4"), QStringLiteral("-r"), QStringLiteral("64")});
    const QString fromLibtiff = tmp.file(QStringLiteral("RawConvertLibtiff.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(fromLibtiff, {1, 2, 3, 4}));
    const QString fileDate = DateTagText(Common_Functions::GetFileCreationDate(ours));

    struct Case
    {
        QString source;
        QString date; // the tag 306 every converted page has
    };
    // An empty date marks a source whose pages have their own tag 306, which must then come
    // through unchanged. The other sources lack the tag and expect the date of the source file.
    QList<Case> cases{{ours, fileDate}, {fromLibtiff, QString()}};
    // tiffcp wrote 64 rows per strip: a page encoded anew would be one strip.
    if (!fromTiffcp.isEmpty()) {
        EXPECT_GT(rawConvertStrips(fromTiffcp, 1).size(), 1);
        cases.append({fromTiffcp, DateTagText(Common_Functions::GetFileCreationDate(fromTiffcp))});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const QString converted = tmp.file(QStringLiteral("RawConvertOut.tif"));
        ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(c.source, converted, control));
        const int count = TiffFile::pageCount(c.source);
        ASSERT_EQ(TiffFile::pageCount(converted), count);
        for (int p = 1; p <= count; ++p) {
            SCOPED_TRACE(p);
            // The lists must agree in the number of strips as well as in their bytes, so joining
            // strips together would fail even if the picture stayed the same.
            EXPECT_EQ(rawConvertStrips(converted, p), rawConvertStrips(c.source, p))
                << "compressed data as it was";
            const TiffFile::PageInfo in = rawConvertInfo(c.source, p), out = rawConvertInfo(converted, p);
            EXPECT_EQ(out.width, in.width);
            EXPECT_EQ(out.height, in.height);
            // In TIFF, 4 is the number for CCITT Group 4.
            EXPECT_EQ(out.compression, 4);
            EXPECT_EQ(out.xResolution, in.xResolution);
            EXPECT_EQ(rawConvertTag(converted, p, 305), SoftwareTagText());
            // A date already on the page stays; a page without one gets the file's date.
            EXPECT_EQ(rawConvertTag(converted, p, 306),
                      c.date.isEmpty() ? rawConvertTag(c.source, p, 306) : c.date);
        }
        // The result must pass the form check itself, so a converted file counts as being in the
        // system's form.
        EXPECT_TRUE(isVelmoraTIFF(converted, control));
        // The cases share one output name, so each result is removed before the next conversion.
        QFile::remove(converted);
    }
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(RawConvertTest, OnlyPagesThatDoNotSuitTheJobAreEncodedAgainInPageOrder)
{
    // Page kinds: G4 bilevel at 300 dpi, uncompressed colour, LZW colour, JPEG colour,
    // 16-bit grey, and a G4 page without any resolution.
    const QString g4 = written("RawConvertKindG4.tif", {rawConvertPage(300, 380, 1, 300, 1)});
    const QString plain = written("RawConvertKindPlain.tif", {rawConvertPage(240, 300, 24, 150, 2)});
    const QString noRes = written("RawConvertKindNoRes.tif", {rawConvertPage(320, 200, 1, 0, 3)});
    const QString others = tmp.file(QStringLiteral("RawConvertKindOthers.tif"));
    ASSERT_TRUE(TiffTestFiles::write(others, {{TiffTestFiles::Kind::Colour, 4},
                                              {TiffTestFiles::Kind::Jpeg, 5},
                                              {TiffTestFiles::Kind::Grey16, 6}}));
    const QString mixed = tmp.file(QStringLiteral("RawConvertMixed.tif"));
    // The order of this list fixes the page numbers used in the tables: G4 is page 1, uncompressed
    // colour 2, the three from the third file 3 to 5, and the page without a resolution 6.
    ASSERT_TRUE(TiffFile::combine({g4, plain, others, noRes}, mixed));
    ASSERT_EQ(TiffFile::pageCount(mixed), 6);
    // These checks make sure that combining kept each page's compression: 1 is none, 5 is LZW and
    // 7 is JPEG. Without that the expected results below would mean nothing.
    ASSERT_EQ(rawConvertInfo(mixed, 2).compression, 1);
    ASSERT_EQ(rawConvertInfo(mixed, 3).compression, 5);
    ASSERT_EQ(rawConvertInfo(mixed, 4).compression, 7);

    struct Case
    {
        QByteArray job;
        QList<bool> raw;        // per page: carried over byte for byte
        QList<int> compression; // per page, in the result
        bool lossless;          // every page's pixels equal the source's
    };
    // The bilevel pages 1 and 6 are carried over by each job. Of the others, only the page already
    // in the job's own compression is: LZW page 3 for the lossless job, JPEG page 4 for the job
    // without a setting, and plain page 2 for the uncompressed one. The 16-bit grey page 5 is
    // encoded anew in all three.
    const Case cases[] = {
        {"UseLosslessCompression=True", {true, false, true, false, false, true}, {4, 5, 5, 5, 5, 4}, true},
        {"", {true, false, false, true, false, true}, {4, 7, 7, 7, 7, 4}, false},
        {"UseUncompressedColourTIFS=True", {true, true, false, false, false, true}, {4, 1, 1, 1, 1, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job.toStdString());
        useJob(c.job);
        const QString converted = tmp.file(QStringLiteral("RawConvertMixedOut.tif"));
        ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(mixed, converted, control));
        ASSERT_EQ(TiffFile::pageCount(converted), 6);
        for (int p = 1; p <= 6; ++p) {
            SCOPED_TRACE(p);
            const TiffFile::PageInfo in = rawConvertInfo(mixed, p), out = rawConvertInfo(converted, p);
            // The comparison is held against the expected flag, so a page encoded needlessly fails
            // just like one carried over wrongly.
            EXPECT_EQ(rawConvertStrips(converted, p) == rawConvertStrips(mixed, p), c.raw[p - 1]);
            EXPECT_EQ(out.compression, c.compression[p - 1]);
            EXPECT_EQ(out.width, in.width);
            EXPECT_EQ(out.height, in.height);
            EXPECT_EQ(rawConvertTag(converted, p, 305), SoftwareTagText());
            const QImage pixels = rawConvertPixels(converted, p);
            EXPECT_EQ(pixels.size(), QSize(int(in.width), int(in.height)));
            // Pages newly encoded as JPEG lose detail and are not compared. A page carried over
            // must match even in that job.
            if (c.lossless || c.raw[p - 1]) {
                EXPECT_EQ(pixels, rawConvertPixels(mixed, p));
            }
        }
        // The page without a resolution keeps its data and gets 200 dpi in its tags.
        const TiffFile::PageInfo last = rawConvertInfo(converted, 6);
        EXPECT_EQ(last.xResolution, 200);
        EXPECT_EQ(last.yResolution, 200);
        // Unit 2 means inches, so the 200 above is dots per inch.
        EXPECT_EQ(last.resolutionUnit, 2);
        QFile::remove(converted);
    }
}

TEST_F(RawConvertTest, PagesEncodedOnSeveralThreadsGiveTheSameFileAsOnOne)
{
    // A lossless job allows the pixels to be compared exactly at the end.
    useJob("UseLosslessCompression=True");
    QList<PixImage> pages;
    for (int seed = 0; seed < 9; ++seed)
        pages << rawConvertPage(260 + seed * 10, 300, seed % 3 == 0 ? 1 : 24, 200, seed);
    const QString source = written("RawConvertThreads.tif", pages);
    const QString one = tmp.file(QStringLiteral("RawConvertOne.tif"));
    const QString many = tmp.file(QStringLiteral("RawConvertMany.tif"));
    // The number of workers comes from this environment variable, set to one for the first run and
    // to four for the second.
    qputenv("VELMORA_CONVERT_WORKERS", "1");
    ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(source, one, control));
    qputenv("VELMORA_CONVERT_WORKERS", "4");
    ASSERT_TRUE(ConvertTIFFtoVelmoraTIFF(source, many, control));
    // The environment belongs to the whole process, so the variable is taken out again before
    // other tests run.
    qunsetenv("VELMORA_CONVERT_WORKERS");
    // The files can be equal to the byte because tag 306 comes from the source file's date and not
    // from the time of the conversion.
    EXPECT_EQ(TempFolder::read(one), TempFolder::read(many));
    ASSERT_EQ(TiffFile::pageCount(many), 9);
    for (int p = 1; p <= 9; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(rawConvertInfo(many, p).width, uint32_t(260 + (p - 1) * 10)) << "page order kept";
        EXPECT_EQ(rawConvertPixels(many, p), rawConvertPixels(source, p));
    }
}

TEST_F(RawConvertTest, ProgressIsShownAndCancelLeavesTheDestinationAsItWas)
{
    useJob("UseLosslessCompression=True");
    QList<PixImage> pages;
    for (int seed = 0; seed < 8; ++seed)
        pages << rawConvertPage(200, 260, seed % 2 ? 24 : 1, 200, seed);
    const QString source = written("RawConvertCancel.tif", pages);
    // The destination already exists with known content, so a conversion that wrote to it before
    // being cancelled would be noticed.
    const QString destination = tmp.write(QStringLiteral("RawConvertCancelOut.tif"), "the old file");

    RawConvertProgress cancelling(4);
    clearLog();
    EXPECT_FALSE(ConvertToTif(source, destination, 0, control, 0, QString(), QString(), &cancelling));
    EXPECT_EQ(TempFolder::read(destination), QByteArray("the old file"));
    EXPECT_FALSE(texts().filter(QStringLiteral("cancelled")).isEmpty()) << texts().join('\n').toStdString();
    // Exactly four steps means that no further page is reported after the cancel, even though
    // pages are encoded on several threads.
    EXPECT_EQ(cancelling.steps, 4) << cancelling.calls.join('\n').toStdString();
    EXPECT_EQ(cancelling.calls.value(0), QStringLiteral("show Converting TIFF max 8 cancel 1"));
    EXPECT_TRUE(cacheFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(source));

    RawConvertProgress watching;
    // The same source and destination are used again, which shows that a cancelled run does not
    // hinder the next one and that a successful run replaces the old content.
    ASSERT_TRUE(ConvertToTif(source, destination, 0, control, 0, QString(), QString(), &watching));
    EXPECT_EQ(TiffFile::pageCount(destination), 8);
    EXPECT_EQ(watching.calls.value(1), QStringLiteral("Page 1 of 8 at 1"));
    EXPECT_EQ(watching.calls.value(7), QStringLiteral("Page 7 of 8 at 7"));
    // Entry 0 is the opening of the window, so entry p belongs to page p. For the last page the
    // completion takes the place of a status line.
    EXPECT_EQ(watching.calls.value(8), QStringLiteral("complete TIFF Converted"));
}

TEST_F(RawConvertTest, ADamagedPageOfEitherKindTakesTheSecondMethod)
{
    // Page 2 is carried over as it is (G4) or encoded again (uncompressed colour); its
    // data lies past the end of the file in both.
    for (int bits : {1, 24}) {
        SCOPED_TRACE(bits);
        const QString source = written("RawConvertDamaged.tif", {rawConvertPage(200, 260, 1, 200, 1),
                                                                 rawConvertPage(200, 260, bits, 200, 2),
                                                                 rawConvertPage(200, 260, 1, 200, 3)});
        QByteArray bytes = TempFolder::read(source);
        const QList<uint64_t> strips = TiffTestFiles::stripOffsets(source, 2);
        ASSERT_FALSE(strips.isEmpty());
        const uint32_t offset = uint32_t(strips.first());
        // The offset is looked for as the four bytes it has in memory, and the last match is taken
        // because the page's directory is expected behind its data. The check below makes sure
        // that the match does lie behind the start of the strip.
        const qsizetype at = bytes.lastIndexOf(QByteArray(reinterpret_cast<const char*>(&offset), 4));
        ASSERT_GT(at, qsizetype(offset));
        // Read with the low byte first this is 0x7F000000, about two thousand million, far past
        // the end of the file. The length 4 must be given, because the text starts with a null and
        // would otherwise count as empty.
        bytes.replace(at, 4, QByteArray("\x00\x00\x00\x7F", 4));
        tmp.write(QStringLiteral("RawConvertDamaged.tif"), bytes);
        const QString destination = tmp.file(QStringLiteral("RawConvertDamagedOut.tif"));
        MsgBoxRecorder boxes;
        clearLog();
        EXPECT_FALSE(ConvertTIFFtoVelmoraTIFF(source, destination, control));
        // The failure of the first method is only logged, and the text is matched to the letter,
        // its spelling included.
        EXPECT_TRUE(texts().contains(
            QStringLiteral("Error 1 loading page number 2, retrying load uisng another method")))
            << texts().join('\n').toStdString();
        // One box in all: the user is told once the second method has failed too, not at the first
        // attempt.
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_TRUE(
            boxes.requests()[0].prompt.startsWith(QStringLiteral("Fatal Error 1 loading page number 2")));
        // Page 1 was good, yet no partial file may remain at the destination.
        EXPECT_FALSE(QFile::exists(destination));
        EXPECT_TRUE(cacheFiles().isEmpty());
    }
}

TEST_F(RawConvertTest, AG4PageWithGarbledDataIsNotCarriedOverAsIfItWereGood)
{
    const QString source = written("RawConvertGarbled.tif",
                                   {rawConvertPage(400, 520, 1, 200, 1), rawConvertPage(400, 520, 1, 200, 2),
                                    rawConvertPage(400, 520, 1, 200, 3)});
    // Page 2's strip is where the file says, but its codes are nonsense.
    QByteArray bytes = TempFolder::read(source);
    // A missing strip gives 0 here, which the next check catches before any byte is changed.
    const qsizetype offset = qsizetype(TiffTestFiles::stripOffsets(source, 2).value(0));
    ASSERT_GT(offset, 0);
    // The noise comes from a fixed start value, so the damage is the same on each run. Unsigned
    // arithmetic wraps by definition, and the top byte is used because the low bits of such a
    // sequence repeat quickly.
    uint32_t noise = 12345;
    const qsizetype length = rawConvertStrips(source, 2).value(0).size();
    ASSERT_GT(length, 16);
    // The first and last four bytes of the strip stay as they were. The check for more than 16
    // bytes guarantees that at least nine are overwritten.
    for (qsizetype i = offset + 4; i < offset + length - 4; ++i) {
        noise = noise * 1103515245u + 12345u;
        bytes[i] = char(noise >> 24);
    }
    tmp.write(QStringLiteral("RawConvertGarbled.tif"), bytes);
    // The directory still describes a proper G4 page, so going by the tags alone the page would be
    // carried over. Only decoding its data can tell that it is bad.
    ASSERT_EQ(rawConvertInfo(source, 2).compression, 4);
    ImageControl probe;
    ASSERT_FALSE(probe.load(source, 2)) << "the page's data must be damaged";

    const QString errors = tmp.file(QStringLiteral("Errors"));
    const QString destination = tmp.file(QStringLiteral("RawConvertGarbledOut.tif"));
    MsgBoxRecorder boxes;
    clearLog();
    EXPECT_FALSE(ConvertTIFFtoVelmoraTIFF(source, destination, control, 0, 0, errors));
    EXPECT_TRUE(
        texts().contains(QStringLiteral("Error 1 loading page number 2, retrying load uisng another method")))
        << texts().join('\n').toStdString();
    EXPECT_EQ(boxes.requests().size(), 1);
    EXPECT_FALSE(QFile::exists(destination));
    // With a folder for errors given, the source is found there under its own name after the
    // failure.
    EXPECT_TRUE(QFile::exists(errors + QStringLiteral("/RawConvertGarbled.tif")));
}

TEST_F(RawConvertTest, TheFormCheckReadsNoPixels)
{
    // Page 2's data is unreadable, but its tags are fine: the check logs every page's
    // resolution from the tags, as for any file not in the system's form.
    const QString source = written("RawConvertCheck.tif",
                                   {rawConvertPage(200, 260, 1, 200, 1), rawConvertPage(200, 260, 1, 300, 2),
                                    rawConvertPage(200, 260, 1, 150, 3)});
    QByteArray bytes = TempFolder::read(source);
    const uint32_t offset = uint32_t(TiffTestFiles::stripOffsets(source, 2).value(0));
    const qsizetype at = bytes.lastIndexOf(QByteArray(reinterpret_cast<const char*>(&offset), 4));
    ASSERT_GT(at, qsizetype(offset));
    // Only the place of the pixel data is changed; size, resolution and tags of page 2 can still
    // be read.
    bytes.replace(at, 4, QByteArray("\x00\x00\x00\x7F", 4));
    tmp.write(QStringLiteral("RawConvertCheck.tif"), bytes);
    clearLog();
    EXPECT_FALSE(isVelmoraTIFF(source, control));
    // The line for page 3 proves that the check went on past the damaged page, and 150 is the
    // resolution that only this page has.
    EXPECT_TRUE(loggedLine(
        16, QStringLiteral("File: %1 - Page: 3 - Res Unit: 2 - Res X: 150 - Res Y: 150").arg(source)))
        << texts().join('\n').toStdString();
}

TEST_F(RawConvertTest, WhichPagesSuitTheJobAsTheyAre)
{
    // Sets just the four fields that the table varies and leaves the rest at their defaults, so
    // the special pages below can change one more field each.
    const auto page = [](uint16_t bits, uint16_t samples, uint16_t compression, uint16_t photometric) {
        TiffFile::PageInfo info;
        info.bitsPerSample = bits;
        info.samplesPerPixel = samples;
        info.compression = compression;
        info.photometric = photometric;
        return info;
    };
    // The first flag asks for uncompressed colour and the second for lossless compression; with
    // neither set the job uses JPEG.
    const CompressionRule jpeg{false, false}, lzw{false, true}, none{true, false};
    struct Case
    {
        const char* what;
        TiffFile::PageInfo info;
        CompressionRule rule;
        bool suits;
    };
    // Apart from its orientation this page equals the first row of the table, which suits, so the
    // refusal can only come from the turn.
    TiffFile::PageInfo turned = page(1, 1, 4, 0);
    turned.orientation = 6;
    TiffFile::PageInfo planes = page(8, 3, 5, 2);
    planes.planarConfig = 2;
    TiffFile::PageInfo alpha = page(8, 4, 5, 2);
    alpha.extraSamples = 1;
    // Bilevel pages must be G4 whatever the rule, so an uncompressed one is refused even by a job
    // for uncompressed colour. Grey and RGB or YCbCr colour need 8 bits per sample and the
    // compression of the job. The last two numbers of a page are its TIFF compression and
    // photometric values, where 3 is a palette and 5 is CMYK.
    const Case cases[] = {
        {"G4 bilevel", page(1, 1, 4, 0), jpeg, true},
        {"G4 bilevel, black is zero", page(1, 1, 4, 1), lzw, true},
        {"G3 bilevel", page(1, 1, 3, 0), jpeg, false},
        {"uncompressed bilevel", page(1, 1, 1, 0), none, false},
        {"JPEG colour", page(8, 3, 7, 6), jpeg, true},
        {"JPEG colour for a lossless job", page(8, 3, 7, 6), lzw, false},
        {"LZW colour", page(8, 3, 5, 2), lzw, true},
        {"LZW colour for a JPEG job", page(8, 3, 5, 2), jpeg, false},
        {"uncompressed colour", page(8, 3, 1, 2), none, true},
        {"LZW grey", page(8, 1, 5, 1), lzw, true},
        {"JPEG grey", page(8, 1, 7, 1), jpeg, true},
        {"palette", page(8, 1, 5, 3), lzw, false},
        {"16-bit grey", page(16, 1, 5, 1), lzw, false},
        {"CMYK", page(8, 4, 5, 5), lzw, false},
        {"old-style JPEG", page(8, 3, 6, 6), jpeg, false},
        {"turned page", turned, jpeg, false},
        {"separate planes", planes, lzw, false},
        {"alpha", alpha, lzw, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarriesOverUnchanged(c.info, c.rule), c.suits) << c.what;
}
