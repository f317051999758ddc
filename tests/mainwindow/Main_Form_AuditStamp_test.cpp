// Audit stamps as the operator meets them: Profile in the main window on a document of real
// pages, the stamp read back from the output document by the OCR engine; Undo All after
// the run; a stamp that cannot be written stopping the run with the pages as they were; and
// a black-out saved with a page reaching the output's pixels through either stamp and
// through a job that burns annotations in.

#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/Profile_Code_AuditStamp.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PixImage.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/system/FileSystem.h"
#include "support/PdfTestFiles.h"
#include "support/ProfileWindowTestBase.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The words the OCR engine reads on a page of a file, blanks simplified.
QString readText(const QString& file, int page)
{
    PixImage image;
    if (!ImageFiles::readPage(file, page, &image, nullptr)) return QStringLiteral("<unreadable>");
    OcrEngine engine;
    if (!engine.init(QStringLiteral("eng"))) return QStringLiteral("<no engine>");
    return Ocr::textOf(engine.recognise(image, Ocr::PageMode).events).simplified();
}
} // namespace

class AuditStampWindowTest : public ProfileWindowTestBase
{
protected:
    void TearDown() override
    {
        Profile_Code::AuditStampTesting::setPageWrittenHook({});
        ProfileWindowTestBase::TearDown();
    }
    // A document of A4 pages at 200 dpi, 1 bit, each with a block of its own, loaded as the
    // working document.
    // Page 1 may carry annotations saved with it earlier (the page's annotation tag).
    void loadDocument(int pages, const ImageFiles::PageTags& page1Tags = {})
    {
        const QString path = tmp.file(QStringLiteral("letters.tif"));
        for (int p = 1; p <= pages; ++p) {
            PixImage page = PixImage::blank(1650, 2335, 1, Qt::white);
            page.setResolution(200, 200);
            ASSERT_TRUE(ImageOps::fill(page, QRect(300 + 100 * p, 1200, 200, 150), Qt::black));
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = p > 1;
            ASSERT_TRUE(ImageFiles::writePage(path, page, p == 1 ? page1Tags : ImageFiles::PageTags{}, options));
        }
        form->gxLoadImageFile(path, QString(), 1, false, false);
        ASSERT_TRUE(form->isDocumentLoaded());
        original = TiffTestFiles::fingerprints(workingFile());
        ASSERT_EQ(original.size(), pages);
    }
    void useStampJob(const QByteArray& keys)
    {
        useJob("DefOutputDirectory=\"" + out.toUtf8() + "\"\r\n" + keys);
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    }
    QStringList outputFiles() const { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString outputFile(const QString& name) const { return FileSystem::BuildPath(out, name); }
    // The pages of a file whose fingerprint differs from the loaded document's, from 1.
    QList<int> changedPages(const QString& file) const
    {
        const QList<QByteArray> now = TiffTestFiles::fingerprints(file);
        QList<int> changed;
        for (int i = 0; i < now.size(); ++i)
            if (i >= original.size() || now[i] != original[i]) changed << i + 1;
        return changed;
    }

    QList<QByteArray> original;
};

TEST_F(AuditStampWindowTest, BasicStampMarksPage1OfTheProfiledDocument)
{
    useStampJob("AuditStampType=1\r\nAddAuditStamp=False\r\nAuditComment=\"Audited <<S5>> pages\"");
    loadDocument(3);
    pressProfile();

    ASSERT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.tif")})
        << prompts().join(u'|').toStdString();
    const QString document = outputFile(QStringLiteral("Image_1.tif"));
    EXPECT_EQ(changedPages(document), QList<int>{1});
    const QString text = readText(document, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Audited 3 pages"))) << text.toStdString();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
}

TEST_F(AuditStampWindowTest, AdvancedStampMarksEveryPageWithItsOwnNumber)
{
    useStampJob(
        "AuditStampType=2\r\nAuditStampReduction=80\r\nAuditStampTextType=2\r\nAuditStampPosition2=0\r\n"
        "AuditStampJustify=0\r\nAuditStampPages=0\r\n"
        "AuditStampAdvUserDefinedText=\"Page <<PAGENBR>> of <<S5>>\"");
    loadDocument(3);
    pressProfile();

    ASSERT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.tif")})
        << prompts().join(u'|').toStdString();
    const QString document = outputFile(QStringLiteral("Image_1.tif"));
    EXPECT_EQ(changedPages(document), (QList<int>{1, 2, 3}));
    const QString text = readText(document, 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2 of 3"))) << text.toStdString();
}

// The stamp goes on page 1 of the batch; after the first document left, Undo All brings back
// the document as it was before the stamp.
TEST_F(AuditStampWindowTest, UndoAllAfterProfilingBringsBackTheUnstampedPage)
{
    useStampJob("UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n"
                "AuditStampType=1\r\nAuditComment=\"Checked\"");
    loadDocument(4);
    pressProfile();

    ASSERT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.tif")})
        << prompts().join(u'|').toStdString();
    EXPECT_EQ(changedPages(outputFile(QStringLiteral("Image_1.tif"))), QList<int>{1});
    ASSERT_TRUE(form->isDocumentLoaded());
    ASSERT_TRUE(form->menus->mnuUndoAll->isEnabled());
    form->menus->mnuUndoAll->trigger();
    const QList<QByteArray> back = TiffTestFiles::fingerprints(workingFile());
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(back.first(), original.first()) << "page 1 without the stamp";
}

// A stamp the job asks for that cannot be written: the operator is told, nothing is output
// and the working document keeps its pages byte for byte.
TEST_F(AuditStampWindowTest, StampThatCannotBeWrittenStopsTheRun)
{
    useStampJob("AuditStampType=2\r\nAuditStampReduction=50\r\nAuditStampTextType=1\r\nAuditStampPages=0");
    loadDocument(3);
    const QByteArray before = bytesOf(workingFile());
    Profile_Code::AuditStampTesting::setPageWrittenHook([](int32_t page) { return page < 2; });
    pressProfile();

    EXPECT_TRUE(outputFiles().isEmpty());
    EXPECT_EQ(bytesOf(workingFile()), before);
    ASSERT_TRUE(form->isDocumentLoaded());
    ASSERT_EQ(prompts().size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(
        prompts()[0].startsWith(QStringLiteral("The audit stamp could not be added to the document")));
    EXPECT_TRUE(form->menus->mnuProfile->isEnabled());
    EXPECT_EQ(completedRows(), 0);

    // With the hook gone the next Profile stamps and outputs the document.
    Profile_Code::AuditStampTesting::setPageWrittenHook({});
    pressProfile();
    ASSERT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.tif")})
        << prompts().join(u'|').toStdString();
    EXPECT_EQ(changedPages(outputFile(QStringLiteral("Image_1.tif"))), (QList<int>{1, 2, 3}));
}

// A black-out the operator saved with page 1 earlier (not drawn in this spell) covers its
// words in what goes out: burnt in under the basic and the advanced stamp, and by a job that
// burns annotations in, in a TIFF and in a PDF.
TEST_F(AuditStampWindowTest, ASavedBlackOutCoversItsAreaInTheOutput)
{
    const QRect blackOut(900, 300, 400, 300);
    AnnotationModel saved;
    saved.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
    Annotation rectangle = Annotation::withBounds(AnnotationKind::Rectangle, blackOut);
    rectangle.style().backStyle = BackStyle::Opaque;
    rectangle.style().fillColour = QColor(Qt::black);
    saved.append(rectangle);
    const ImageFiles::PageTags tags{{AnnotationTag::kTiffTag, AnnotationTag::toTagText(saved)}};
    const struct
    {
        const char* name;
        QByteArray keys;
        QString output;
        double scale; // of the page in the output
    } cases[] = {
        {"basic stamp", "AuditStampType=1\r\nAuditComment=\"Checked\"", QStringLiteral("Image_1.tif"), 1.0},
        {"advanced stamp",
         "AuditStampType=2\r\nAuditStampReduction=80\r\nAuditStampTextType=2\r\nAuditStampPosition2=0\r\n"
         "AuditStampPages=0\r\nAuditStampAdvUserDefinedText=\"Page <<PAGENBR>>\"",
         QStringLiteral("Image_1.tif"), 0.8},
        {"burnt in, TIFF", "BrandAnnotationsIntoImages=True", QStringLiteral("Image_1.tif"), 1.0},
        {"burnt in, PDF", "BrandAnnotationsIntoImages=True\r\nProfileFileType=\"PDF\"", QStringLiteral("Image_1.pdf"),
         1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        useStampJob(c.keys);
        loadDocument(2, tags);
        if (HasFatalFailure()) return;
        pressProfile();

        ASSERT_EQ(outputFiles(), QStringList{c.output}) << prompts().join(u'|').toStdString();
        QImage page;
        if (c.output.endsWith(QLatin1String(".pdf"))) {
            page = PdfTestFiles::popplerRender(outputFile(c.output), 0, 200);
        } else {
            PixImage image;
            ASSERT_TRUE(ImageFiles::readPage(outputFile(c.output), 1, &image, nullptr));
            page = image.toQImage();
        }
        ASSERT_FALSE(page.isNull());
        page = page.convertToFormat(QImage::Format_RGB32);
        // The page's own ink is a 200 x 150 block and a line of stamp text; the black-out
        // alone is 400 x 300, at the page's scale in the output.
        qint64 black = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                black += qGray(page.pixel(x, y)) < 128;
        const double area = blackOut.width() * blackOut.height() * c.scale * c.scale;
        EXPECT_GT(black, qint64(area * 0.95)) << black << " black pixels";
        if (c.scale == 1.0) {
            for (const QPoint p : {blackOut.topLeft() + QPoint(3, 3), blackOut.center(),
                                   blackOut.bottomRight() - QPoint(3, 3)})
                EXPECT_LT(qGray(page.pixel(p)), 128) << p.x() << "," << p.y();
        }
        EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
        form->menus->mnuClose->trigger();
    }
}
