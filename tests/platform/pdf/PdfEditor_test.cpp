// Editing PDF files through qpdf, read back with poppler and QtPdf: damaged files are
// refused at open and on write without touching them, a file is replaced only by a
// complete new one, pages with inherited or no resources get their watermark, merged
// pages keep their content, and protected files open only with their password.
#include "platform/pdf/PdfEditor.h"

#include "support/PdfReadBack.h"
#include "support/PdfTestFiles.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// One page of width w whose content stream is given (a grey box when empty).
QByteArray pdfEditorPage(double width, const QByteArray& content = QByteArray())
{
    PdfTestFiles::Page page;
    page.widthPoints = width;
    page.heightPoints = 400;
    page.background = QColor(220, 220, 220);
    if (content.isEmpty()) return PdfTestFiles::document({page});
    PdfTestFiles::Writer w;
    const int catalog = w.reserve(), pages = w.reserve();
    const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    const int stream = w.addStream("", content);
    const int p =
        w.add("<< /Type /Page /Parent " + QByteArray::number(pages) + " 0 R /MediaBox [0 0 " +
              QByteArray::number(width) + " 400] /Resources << /Font << /F1 " + QByteArray::number(font) +
              " 0 R >> >> /Contents " + QByteArray::number(stream) + " 0 R >>");
    w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pages) + " 0 R >>");
    w.set(pages, "<< /Type /Pages /Kids [" + QByteArray::number(p) + " 0 R] /Count 1 >>");
    return w.finish(catalog);
}

class PdfEditorTest : public ::testing::Test
{
protected:
    QStringList names() const { return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    TempFolder tmp;
};

TEST_F(PdfEditorTest, DamagedOrMissingFilesAreRefusedAtOpen)
{
    const QByteArray good = pdfEditorPage(300);
    struct
    {
        const char* name;
        QByteArray bytes; // null: no file
    } cases[] = {
        {"missing", QByteArray()},
        {"empty", QByteArray("")},
        {"not a PDF", QByteArray("II*\0 a TIFF header", 18)},
        {"cut short", good.left(good.size() / 2)},
        {"cross-reference table gone", good.left(good.indexOf("xref"))},
        {"no pages", QByteArray("%PDF-1.4\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.file(QStringLiteral("in.pdf"));
        QFile::remove(path);
        if (!c.bytes.isNull()) tmp.write(QStringLiteral("in.pdf"), c.bytes);
        PdfEditor editor;
        EXPECT_FALSE(editor.open(path));
        EXPECT_FALSE(editor.isOpen());
        EXPECT_TRUE(editor.lastError().contains(path)) << editor.lastError().toStdString();
        EXPECT_EQ(editor.pageCount(), 0);
        EXPECT_FALSE(editor.setKeywords(QStringLiteral("k")));
        EXPECT_FALSE(editor.write(path));
        if (!c.bytes.isNull()) {
            EXPECT_EQ(TempFolder::read(path), c.bytes);
        }
    }
}

// A file whose page content is damaged opens (its pages are sound), but writing reads the
// content and fails: the file keeps its bytes and no temporary file is left.
TEST_F(PdfEditorTest, AFailedWriteLeavesTheFileAndNoTemporaryFile)
{
    QByteArray bytes = pdfEditorPage(300, "BT /F1 12 Tf 20 200 Td (page) Tj ET");
    // The content stream's length now runs past its data.
    const int at = bytes.indexOf("/Length ");
    ASSERT_GT(at, 0);
    bytes.replace(at, 10, "/Length 99");
    const QString path = tmp.write(QStringLiteral("content.pdf"), bytes);

    PdfEditor editor;
    ASSERT_TRUE(editor.open(path)) << editor.lastError().toStdString();
    ASSERT_TRUE(editor.setKeywords(QStringLiteral("k")));
    EXPECT_FALSE(editor.write(path));
    EXPECT_TRUE(editor.lastError().contains(path)) << editor.lastError().toStdString();
    EXPECT_EQ(TempFolder::read(path), bytes);
    EXPECT_EQ(names(), QStringList{QStringLiteral("content.pdf")});
}

TEST_F(PdfEditorTest, WritingOverTheFileKeepsItsPermissionsAndLeavesNothingBeside)
{
    const QString path = tmp.write(QStringLiteral("doc.pdf"), pdfEditorPage(300));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    PdfEditor editor;
    ASSERT_TRUE(editor.open(path));
    ASSERT_TRUE(editor.setKeywords(QStringLiteral("kept")));
    ASSERT_TRUE(editor.write(path)) << editor.lastError().toStdString();
    editor.close();
    EXPECT_EQ(PdfReadBack::read(path).keywords, QStringLiteral("kept"));
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(names(), QStringList{QStringLiteral("doc.pdf")});
}

// Pages whose resources are inherited from the page tree, pages without resources, and
// pages that already use the watermark's font name all get the watermark, and keep
// their own text.
TEST_F(PdfEditorTest, WatermarkReachesPagesWhateverTheirResources)
{
    PdfTestFiles::Writer w;
    const int catalog = w.reserve(), pages = w.reserve();
    const int courier = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    const QByteArray parent = " /Parent " + QByteArray::number(pages) + " 0 R /MediaBox [0 0 400 400] ";
    const int inherited =
        w.add("<< /Type /Page" + parent + "/Contents " +
              QByteArray::number(w.addStream("", "BT /F1 10 Tf 10 390 Td (own) Tj ET")) + " 0 R >>");
    const int bare = w.add("<< /Type /Page" + parent + ">>");
    const int clash =
        w.add("<< /Type /Page" + parent + "/Resources << /Font << /VmWm " + QByteArray::number(courier) +
              " 0 R >> >> /Contents " +
              QByteArray::number(w.addStream("", "BT /VmWm 10 Tf 10 390 Td (mine) Tj ET")) + " 0 R >>");
    w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pages) + " 0 R >>");
    w.set(pages, "<< /Type /Pages /Kids [" + QByteArray::number(inherited) + " 0 R " +
                     QByteArray::number(bare) + " 0 R " + QByteArray::number(clash) +
                     " 0 R] /Count 3 /Resources << /Font << /F1 " + QByteArray::number(courier) +
                     " 0 R >> >> >>");
    const QString path = tmp.write(QStringLiteral("mixed.pdf"), w.finish(catalog));

    PdfEditor editor;
    ASSERT_TRUE(editor.open(path));
    PdfEditor::Watermark mark;
    mark.text = QStringLiteral("DRAFT");
    mark.yPercent = 50;
    ASSERT_TRUE(editor.addWatermark(mark)) << editor.lastError().toStdString();
    ASSERT_TRUE(editor.write(path)) << editor.lastError().toStdString();

    const PdfReadBack::Document doc = PdfReadBack::read(path);
    ASSERT_EQ(doc.pageTexts.size(), 3);
    const char* own[] = {"own", nullptr, "mine"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(doc.pageTexts[page].contains(QStringLiteral("DRAFT")))
            << doc.pageTexts[page].toStdString();
        if (own[page]) {
            EXPECT_TRUE(doc.pageTexts[page].contains(QLatin1String(own[page])));
        }
    }
    // The page's own drawing state does not reach the watermark: a page that leaves a
    // turned, scaled text matrix and a black fill behind still shows it upright, centred.
    const QString skewed =
        tmp.write(QStringLiteral("skewed.pdf"),
                  pdfEditorPage(400, "0 g 3 0 0 3 50 50 cm BT /F1 10 Tf 10 10 Td (x) Tj ET"));
    PdfEditor second;
    ASSERT_TRUE(second.open(skewed));
    ASSERT_TRUE(second.addWatermark(mark));
    ASSERT_TRUE(second.write(skewed));
    bool found = false;
    for (const PdfReadBack::Word& word : PdfReadBack::words(skewed, 0))
        if (word.text == QLatin1String("DRAFT")) {
            found = true;
            EXPECT_NEAR(word.xPercent, 50, 3);
            EXPECT_NEAR(word.yPercent, 50, 3);
        }
    EXPECT_TRUE(found);
}

// Added pages keep their content when the document they came from is closed before the
// result is read, and a document cannot be added to itself.
TEST_F(PdfEditorTest, AppendedPagesKeepTheirContent)
{
    const QString first =
        tmp.write(QStringLiteral("a.pdf"), pdfEditorPage(300, "BT /F1 12 Tf 20 200 Td (alpha) Tj ET"));
    const QString second =
        tmp.write(QStringLiteral("b.pdf"), pdfEditorPage(500, "BT /F1 12 Tf 20 200 Td (beta) Tj ET"));
    const QString out = tmp.file(QStringLiteral("out.pdf"));
    {
        PdfEditor a, b;
        ASSERT_TRUE(a.open(first));
        ASSERT_TRUE(b.open(second));
        EXPECT_FALSE(a.appendPages(a));
        ASSERT_TRUE(a.appendPages(b)) << a.lastError().toStdString();
        EXPECT_EQ(a.pageCount(), 2);
        ASSERT_TRUE(a.write(out)) << a.lastError().toStdString();
    }
    const PdfReadBack::Document doc = PdfReadBack::read(out);
    ASSERT_EQ(doc.pageTexts.size(), 2);
    EXPECT_TRUE(doc.pageTexts[0].contains(QStringLiteral("alpha")));
    EXPECT_TRUE(doc.pageTexts[1].contains(QStringLiteral("beta")));
    EXPECT_EQ(doc.pageSizes[1].width(), 500);
}

TEST_F(PdfEditorTest, RemovingPagesNeverLeavesAnEmptyDocument)
{
    const QString path = tmp.write(QStringLiteral("one.pdf"), pdfEditorPage(300));
    PdfEditor editor;
    ASSERT_TRUE(editor.open(path));
    for (int count : {1, 2, -1}) {
        EXPECT_FALSE(editor.removeFirstPages(count)) << count;
        EXPECT_EQ(editor.pageCount(), 1);
    }
    EXPECT_TRUE(editor.removeFirstPages(0));
}

// A protected file opens only with its password, whose text never appears in an error.
TEST_F(PdfEditorTest, AProtectedFileOpensOnlyWithItsPassword)
{
    const QString path = tmp.write(QStringLiteral("p.pdf"), pdfEditorPage(300));
    const QString password = QStringLiteral("Pässwort-9");
    {
        PdfEditor editor;
        ASSERT_TRUE(editor.open(path));
        ASSERT_TRUE(editor.setEncryption(password, QStringLiteral("Owner-7"), PdfEditor::Permissions()));
        ASSERT_TRUE(editor.write(path));
    }
    PdfEditor editor;
    EXPECT_FALSE(editor.open(path));
    EXPECT_FALSE(editor.open(path, QStringLiteral("wrong")));
    EXPECT_FALSE(editor.lastError().contains(QStringLiteral("wrong")));
    ASSERT_TRUE(editor.open(path, password)) << editor.lastError().toStdString();
    // Written again without new protection, the file stays protected.
    ASSERT_TRUE(editor.setKeywords(QStringLiteral("still")));
    ASSERT_TRUE(editor.write(path));
    editor.close();
    EXPECT_TRUE(PdfReadBack::read(path).locked);
    EXPECT_EQ(PdfReadBack::read(path, password).keywords, QStringLiteral("still"));
}
} // namespace
