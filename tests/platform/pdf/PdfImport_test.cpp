// PDF pages read in the decode helper: the right pixels (compared with poppler), bilevel
// only when everything drawn is black and white, a page without an area reported rather
// than failing the document, and files that pass the limits refused with the reason.

#include "platform/imaging/TiffLimits.h"
#include "platform/pdf/PdfImport.h"
#include "support/PdfTestFiles.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"

#include <QColor>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
struct PdfImportRendered
{
    bool ok = false;
    QString error;
    QList<PixImage> pages;
    QStringList problems;
};

PdfImportRendered pdfImportRenderAll(const QString& path, double dpi, const DecodeWorker::Options& options)
{
    PdfImportRendered out;
    PdfImport::Document doc(options);
    if (!doc.open(path, &out.error)) return out;
    QList<PdfImport::RenderRequest> requests;
    for (int p = 0; p < doc.pageCount(); ++p)
        requests.append({p, dpi, doc.page(p).scanned && doc.page(p).image.bilevel});
    out.ok = doc.render(
        requests,
        [&](int, const PixImage& image, const QString& problem) {
            out.pages << image;
            out.problems << problem;
            return true;
        },
        &out.error);
    return out;
}

class PdfImportTest : public ::testing::Test
{
protected:
    QString write(const QString& name, const QByteArray& bytes) { return tmp.write(name, bytes); }
    TempFolder tmp;
};
} // namespace

TEST_F(PdfImportTest, ABilevelScanStaysBilevelOnlyWhenEverythingDrawnIsBlackAndWhite)
{
    const QImage fax = PdfTestFiles::faxPage(850, 1100);    // 100 dpi on a Letter page
    const QImage framed = PdfTestFiles::faxPage(750, 1000); // the same, half an inch in
    struct Case
    {
        const char* name;
        QColor background;
        bool mask;
        int bits;
        double margin = 0;
    };
    const Case cases[] = {
        {"opaque fax page", QColor(), false, 1},
        {"fax stencil on white", QColor(Qt::white), true, 1},
        {"fax stencil on yellow", QColor(250, 220, 60), true, 24},
        {"fax stencil on light blue", QColor(215, 230, 250), true, 24},
        {"fax stencil on grey", QColor(128, 128, 128), true, 8},
        {"opaque fax in a coloured frame", QColor(250, 220, 60), false, 24, 36},
        {"opaque fax in a white frame", QColor(Qt::white), false, 1, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTestFiles::Page page;
        page.background = c.background;
        // Drawn at its own size (100 dpi) inside a frame: a scaled bilevel image is
        // smoothed differently by each renderer.
        page.fax = c.margin > 0 ? framed : fax;
        page.faxAsMask = c.mask;
        page.faxMargin = c.margin;
        const QString path = write(QStringLiteral("PdfImport-%1.pdf").arg(QLatin1String(c.name)),
                                   PdfTestFiles::document({page}));
        const PdfImportRendered r = pdfImportRenderAll(path, 100, PdfImport::importOptions());
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.pages.size(), 1);
        EXPECT_EQ(r.pages[0].bitsPerPixel(), c.bits);
        EXPECT_EQ(r.pages[0].width(), 850);
        EXPECT_EQ(r.pages[0].height(), 1100);
        const QImage reference = PdfTestFiles::popplerRender(path, 0, 100);
        ASSERT_FALSE(reference.isNull());
        EXPECT_LT(PdfTestFiles::differingShare(r.pages[0].toQImage(), reference, 72), 0.005);
    }
}

TEST_F(PdfImportTest, APageWithoutAnAreaIsReportedAndTheOthersAreRendered)
{
    PdfTestFiles::Page good;
    good.fax = PdfTestFiles::faxPage(850, 1100);
    PdfTestFiles::Page empty;
    empty.unreadable = true;
    const QString path =
        write(QStringLiteral("PdfImport-empty-page.pdf"), PdfTestFiles::document({good, empty, good}));
    const PdfImportRendered r = pdfImportRenderAll(path, 100, PdfImport::importOptions());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.pages.size(), 3);
    EXPECT_FALSE(r.pages[0].isNull());
    EXPECT_TRUE(r.pages[1].isNull());
    EXPECT_TRUE(r.problems[1].contains(QStringLiteral("Page 2"))) << r.problems[1].toStdString();
    EXPECT_TRUE(r.problems[1].contains(QStringLiteral("no area"))) << r.problems[1].toStdString();
    EXPECT_FALSE(r.pages[2].isNull());
    EXPECT_TRUE(r.problems[2].isEmpty());
}

TEST_F(PdfImportTest, APageTreeNestedThousandsDeepIsRead)
{
    // The renderer alone spins for minutes on a tree nested 2000 deep.
    const QString path = write(QStringLiteral("PdfImport-deep.pdf"), PdfTestFiles::deepPageTree(20000));
    DecodeWorker::Options options = PdfImport::importOptions();
    options.timeoutMs = 20000 * kBuildSlowness;
    const PdfImportRendered r = pdfImportRenderAll(path, 50, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.pages.size(), 1);
    const QImage page = r.pages[0].toQImage();
    EXPECT_EQ(page.size(), QSize(425, 550));
    EXPECT_EQ(page.pixelColor(200, 200), QColor(200, 30, 30)) << "the page's content is drawn";
}

// The inspection finds a deep tree by walking it down from the catalogue, so a tree whose
// nodes do not link back to their parents is read from its flat copy too, and a deep tree
// that holds no page is refused at once with the reason, instead of the renderer
// spinning on it until the time limit.
TEST_F(PdfImportTest, ADeepPageTreeIsSeenByTheInspectionWhateverItsLinks)
{
    using PdfTestFiles::TreeShape;
    DecodeWorker::Options options = PdfImport::importOptions();
    options.timeoutMs = 20000 * kBuildSlowness;
    {
        const QString path = write(QStringLiteral("PdfImport-deep-unlinked.pdf"),
                                   PdfTestFiles::deepPageTree(20000, TreeShape::NoParentLinks));
        const PdfImportRendered r = pdfImportRenderAll(path, 50, options);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.pages.size(), 1);
        EXPECT_EQ(r.pages[0].toQImage().pixelColor(200, 200), QColor(200, 30, 30));
    }
    {
        const QString path = write(QStringLiteral("PdfImport-deep-empty.pdf"),
                                   PdfTestFiles::deepPageTree(20000, TreeShape::NoPage));
        PdfImport::Document doc(options);
        QString error;
        EXPECT_FALSE(doc.open(path, &error));
        EXPECT_FALSE(doc.limitPassed()) << error.toStdString();
        EXPECT_EQ(error, path + QStringLiteral(": the page tree is nested more than 64 deep"));
    }
}

// A poster 100 inches square asked for at 600 dpi would be 60000 x 60000 pixels, past the
// page limits: it is rendered at the largest resolution that fits instead of being
// refused, keeps its size on paper at that resolution, and says so.
TEST_F(PdfImportTest, APagePastTheSizeLimitsIsRenderedAtALowerResolutionWithANote)
{
    const QString path = write(QStringLiteral("PdfImport-poster.pdf"), PdfTestFiles::blackPoster(7200, 2000));
    PdfImport::Document doc(PdfImport::importOptions());
    QString error;
    ASSERT_TRUE(doc.open(path, &error)) << error.toStdString();
    ASSERT_EQ(doc.pageCount(), 1);
    PixImage page;
    QString note;
    ASSERT_TRUE(doc.render(
        {{0, 600, true}},
        [&](int, const PixImage& image, const QString& problem) {
            page = image;
            note = problem;
            return true;
        },
        &error))
        << error.toStdString();
    ASSERT_FALSE(page.isNull()) << note.toStdString();
    const double dpi = page.xResolution();
    EXPECT_LT(dpi, 600);
    EXPECT_GE(dpi, 150) << "as large as the limits allow";
    EXPECT_EQ(page.yResolution(), dpi);
    EXPECT_EQ(page.width(), qRound(100 * dpi));
    EXPECT_EQ(page.height(), qRound(100 * dpi));
    EXPECT_LE(qint64(page.width()) * page.height(), qint64(TiffLimits::kMaxPagePixels));
    EXPECT_EQ(page.bitsPerPixel(), 1);
    EXPECT_EQ(note, QStringLiteral("Page 1 is too large to render at 600 dpi (60000 x 60000 pixels); it was "
                                   "rendered at %1 dpi")
                        .arg(dpi));
    // Black from edge to edge.
    const QImage pixels = page.toQImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(pixels.width() / 2, pixels.height() / 3),
                           QPoint(pixels.width() - 1, pixels.height() - 1)})
        EXPECT_EQ(qGray(pixels.pixel(p)), 0) << p.x() << "," << p.y();
}

TEST_F(PdfImportTest, AFileThatTakesTooLongIsRefusedNamingTheFileAndTheLimit)
{
    // Reading this file takes the helper a good part of a second.
    const QString path = write(QStringLiteral("PdfImport-slow.pdf"), PdfTestFiles::deepPageTree(20000));
    DecodeWorker::Options options = PdfImport::importOptions();
    options.timeoutMs = 100;
    PdfImport::Document doc(options);
    QString error;
    EXPECT_FALSE(doc.open(path, &error));
    EXPECT_TRUE(doc.limitPassed());
    EXPECT_EQ(error,
              path + QStringLiteral(" was refused: reading it took longer than the time limit of 0.1 s"));

    // A damaged file is refused as such, not as past a limit.
    const QString damaged =
        write(QStringLiteral("PdfImport-damaged.pdf"), QByteArray("%PDF-1.4\nnothing here"));
    PdfImport::Document second(PdfImport::importOptions());
    EXPECT_FALSE(second.open(damaged, &error));
    EXPECT_FALSE(second.limitPassed());
    EXPECT_TRUE(error.startsWith(damaged)) << error.toStdString();
}
