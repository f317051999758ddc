// PDF pages read in the decode helper: the right pixels (compared with poppler), bilevel
// only when everything drawn is black and white, a page without an area reported rather
// than failing the document, and files that pass the limits refused with the reason.

#include "platform/pdf/PdfImport.h"
#include "support/PdfTestFiles.h"
#include "support/TempFolder.h"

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
    options.timeoutMs = 20000;
    const PdfImportRendered r = pdfImportRenderAll(path, 50, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.pages.size(), 1);
    const QImage page = r.pages[0].toQImage();
    EXPECT_EQ(page.size(), QSize(425, 550));
    EXPECT_EQ(page.pixelColor(200, 200), QColor(200, 30, 30)) << "the page's content is drawn";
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
