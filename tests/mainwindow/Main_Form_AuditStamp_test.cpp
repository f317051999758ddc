// Audit stamps as the operator meets them: Profile in the main window on a document of real
// pages, the stamp read back from the output document by the OCR engine; Undo All after
// the run; and a stamp that cannot be written stopping the run with the pages as they were.

#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/Profile_Code_AuditStamp.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PixImage.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/system/FileSystem.h"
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
    void loadDocument(int pages)
    {
        const QString path = tmp.file(QStringLiteral("letters.tif"));
        for (int p = 1; p <= pages; ++p) {
            PixImage page = PixImage::blank(1650, 2335, 1, Qt::white);
            page.setResolution(200, 200);
            ImageOps::fill(page, QRect(300 + 100 * p, 1200, 200, 150), Qt::black);
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = p > 1;
            ASSERT_TRUE(ImageFiles::writePage(path, page, {}, options));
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
