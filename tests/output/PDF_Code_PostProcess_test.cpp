// Changes to finished PDF files, read back with poppler and QtPdf: keywords, watermarks on
// every page, bookmarks and their target pages, password protection and its permissions,
// appending and prepending in the right page order, first-page removal, and damaged or
// missing files that are left byte for byte as they were.
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "output/PDF_Code_PostProcess.h"
#include "platform/pdf/PdfImageWriter.h"
#include "settings/JobSettings_Class.h"

#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfReadBack.h"
#include "support/PdfTestFiles.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// A PDF whose pages are told apart by their widths (points).
QByteArray postProcessPdf(const QList<double>& widths)
{
    QList<PdfTestFiles::Page> pages;
    for (double w : widths) {
        PdfTestFiles::Page page;
        page.widthPoints = w;
        page.heightPoints = 400;
        page.background = QColor(230, 230, 230);
        pages << page;
    }
    return PdfTestFiles::document(pages);
}

QList<double> postProcessWidths(const QString& path, const QString& password = QString())
{
    QList<double> widths;
    for (const QSizeF& size : PdfReadBack::read(path, password).pageSizes)
        widths << size.width();
    return widths;
}

class PdfPostProcessTest : public CaptureSettingsTest
{
protected:
    QString pdf(const QString& name, const QList<double>& widths) const
    {
        return files.write(name, postProcessPdf(widths));
    }
    // The files left in the documents' folder and the cache folder.
    QStringList leftovers() const
    {
        return QDir(files.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name) + cacheFiles();
    }
    bool loggedError(const QString& procedure, const QString& part) const
    {
        for (const QString& line : logged())
            if (line.startsWith(QStringLiteral("1|")) &&
                line.contains(QStringLiteral("PDF_Code.") + procedure) && line.contains(part))
                return true;
        return false;
    }
    TempFolder files;
};

TEST_F(PdfPostProcessTest, KeywordsAreWrittenAndTheOtherInformationKept)
{
    const QString tiff = files.file(QStringLiteral("scan.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(tiff, {1, 2}));
    const QString path = files.file(QStringLiteral("scan.pdf"));
    PdfImageWriter::Options options;
    options.title = QStringLiteral("Invoice 17");
    ASSERT_TRUE(PdfImageWriter::writeTiff(tiff, path, options));
    QFile::remove(tiff);

    const QString keywords = QStringLiteral("Rechnung; Müller & Söhne; 250 €");
    EXPECT_TRUE(PDF_Code::AddPDFKeywords(path, keywords));

    const PdfReadBack::Document doc = PdfReadBack::read(path);
    EXPECT_EQ(doc.keywords, keywords);
    EXPECT_EQ(doc.title, QStringLiteral("Invoice 17"));
    EXPECT_EQ(doc.pageSizes.size(), 2);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("scan.pdf")});
}

// Each page carries the text three times, in light grey, at 18 %, 34 % (turned) and 66 %
// of the page height from the bottom, centred across the page; characters of the
// Windows code page and the string delimiters come through.
TEST_F(PdfPostProcessTest, WatermarksAreOnEveryPageAtTheirHeights)
{
    const QString path = pdf(QStringLiteral("marks.pdf"), {612, 300, 842});
    const QString text = QStringLiteral("Kopie–(geprüft)\\");
    ASSERT_TRUE(PDF_Code::AddPDFWaterMarks(path, text));

    ASSERT_EQ(PdfReadBack::read(path).pageTexts.size(), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // The level lines come back as words; the turned one in pieces along its slant.
        QList<double> levelHeights;
        QList<PdfReadBack::Word> pieces;
        for (const PdfReadBack::Word& word : PdfReadBack::words(path, page)) {
            if (word.text == text) {
                EXPECT_NEAR(word.xPercent, 50, 3);
                levelHeights << 100 - word.yPercent;
            } else {
                pieces << word;
            }
        }
        std::sort(levelHeights.begin(), levelHeights.end());
        ASSERT_EQ(levelHeights.size(), 2);
        EXPECT_NEAR(levelHeights[0], 18, 3);
        EXPECT_NEAR(levelHeights[1], 66, 3);

        std::sort(pieces.begin(), pieces.end(), [](const PdfReadBack::Word& a, const PdfReadBack::Word& b) {
            return a.xPercent < b.xPercent;
        });
        QString turned;
        for (const PdfReadBack::Word& piece : pieces)
            turned += piece.text;
        EXPECT_EQ(turned, text);
        ASSERT_GE(pieces.size(), 2);
        // Rising to the right about its centre.
        EXPECT_GT(pieces.first().yPercent, pieces.last().yPercent);
        EXPECT_NEAR((pieces.first().xPercent + pieces.last().xPercent) / 2, 50, 4);
        EXPECT_NEAR(100 - (pieces.first().yPercent + pieces.last().yPercent) / 2, 34, 4);
    }
    // Light grey over the page: the page's own grey shows around the text, and no
    // pixel is darker than the watermark's grey.
    const QImage page = PdfTestFiles::popplerRender(path, 0, 72);
    int darkest = 255;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            darkest = std::min(darkest, qGray(page.pixel(x, y)));
    EXPECT_GE(darkest, 180);
    EXPECT_LT(darkest, 225);
}

TEST_F(PdfPostProcessTest, BookmarksPointAtTheirPagesNewestFirst)
{
    const QString path = pdf(QStringLiteral("book.pdf"), {300, 310, 320});
    ASSERT_TRUE(PDF_Code::AddPDFBookmark(path, QStringLiteral("Invoice 4711"), 1));
    ASSERT_TRUE(PDF_Code::AddPDFBookmark(path, QStringLiteral("Übersicht"), 3));

    const QList<PdfReadBack::Bookmark> marks = PdfReadBack::bookmarks(path);
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].title, QStringLiteral("Übersicht"));
    EXPECT_EQ(marks[0].page, 2);
    EXPECT_EQ(marks[1].title, QStringLiteral("Invoice 4711"));
    EXPECT_EQ(marks[1].page, 0);
    EXPECT_EQ(PdfReadBack::read(path).outlineTitles,
              (QList<QString>{QStringLiteral("Übersicht"), QStringLiteral("Invoice 4711")}));
}

TEST_F(PdfPostProcessTest, ALongBookmarkTitleIsCutTo255Characters)
{
    const QString path = pdf(QStringLiteral("long.pdf"), {300});
    const QString title = QString(300, QLatin1Char('x'));
    ASSERT_TRUE(PDF_Code::AddPDFBookmark(path, title, 1));
    EXPECT_EQ(PdfReadBack::read(path).outlineTitles, QList<QString>{title.left(255)});
}

TEST_F(PdfPostProcessTest, ABookmarkOutsideTheDocumentLeavesTheFile)
{
    const QString path = pdf(QStringLiteral("short.pdf"), {300, 310});
    const QByteArray before = TempFolder::read(path);
    for (int page : {0, 3}) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(PDF_Code::AddPDFBookmark(path, QStringLiteral("Nowhere"), page));
        EXPECT_EQ(TempFolder::read(path), before);
        EXPECT_TRUE(loggedError(QStringLiteral("AddPDFBookmark"), QStringLiteral("page")));
    }
}

struct PdfProtectionCase
{
    const char* user;
    const char* owner;
    bool opensWithoutPassword;
};

// The user password (when there is one) is needed to open the file, and with it nothing
// is allowed; the owner password allows everything. A job without an owner password still
// gets its permissions kept: nobody opens the file as owner with an empty password.
TEST_F(PdfPostProcessTest, ProtectionNeedsTheUserPasswordAndLocksThePermissions)
{
    const PdfProtectionCase cases[] = {
        {"Geheim-1", "Chef-2", false},
        {"Geheim-1", "", false},
        {"", "Chef-2", true},
        {"", "", true},
    };
    for (const PdfProtectionCase& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.owner);
        const QString user = QString::fromUtf8(c.user), owner = QString::fromUtf8(c.owner);
        JobSettings_Class* job = root->CurrentJob();
        job->setPDFUserPassword(user);
        job->setPDFOwnerPassword(owner);
        const QString path = pdf(QStringLiteral("secret.pdf"), {300, 310});
        clearLog();
        ASSERT_TRUE(PDF_Code::AddPDFEncryption(path));

        const PdfReadBack::Document plain = PdfReadBack::read(path);
        ASSERT_TRUE(plain.loaded);
        EXPECT_EQ(plain.locked, !c.opensWithoutPassword);
        const PdfReadBack::Document opened = PdfReadBack::read(path, user);
        EXPECT_FALSE(opened.locked);
        EXPECT_TRUE(opened.encrypted);
        EXPECT_EQ(opened.pageSizes.size(), 2);

        const PdfReadBack::Permissions asUser = PdfReadBack::permissions(path, user);
        for (bool allowed : {asUser.print, asUser.printHighQuality, asUser.change, asUser.copy,
                             asUser.annotate, asUser.fillForms, asUser.assemble})
            EXPECT_FALSE(allowed);
        if (!owner.isEmpty()) {
            const PdfReadBack::Permissions asOwner = PdfReadBack::permissions(path, owner);
            for (bool allowed : {asOwner.print, asOwner.change, asOwner.copy, asOwner.annotate,
                                 asOwner.fillForms, asOwner.assemble})
                EXPECT_TRUE(allowed);
        }
        // AES-256: the standard security handler's revision 6.
        EXPECT_TRUE(TempFolder::read(path).contains("/R 6"));
        for (const QString& line : logged()) {
            if (!user.isEmpty()) {
                EXPECT_FALSE(line.contains(user)) << line.toStdString();
            }
            if (!owner.isEmpty()) {
                EXPECT_FALSE(line.contains(owner)) << line.toStdString();
            }
        }
    }
}

TEST_F(PdfPostProcessTest, ProtectionOfADamagedFileLogsWithoutThePasswords)
{
    root->CurrentJob()->setPDFUserPassword(QStringLiteral("Geheim-1"));
    root->CurrentJob()->setPDFOwnerPassword(QStringLiteral("Chef-2"));
    const QByteArray damaged = postProcessPdf({300}).left(200);
    const QString path = files.write(QStringLiteral("damaged.pdf"), damaged);
    EXPECT_FALSE(PDF_Code::AddPDFEncryption(path));
    EXPECT_EQ(TempFolder::read(path), damaged);
    EXPECT_TRUE(loggedError(QStringLiteral("AddPDFEncryption"), path));
    for (const QString& line : logged())
        EXPECT_FALSE(line.contains(QStringLiteral("Geheim")) || line.contains(QStringLiteral("Chef")));
}

TEST_F(PdfPostProcessTest, AppendAndPrependKeepThePageOrder)
{
    struct
    {
        bool prepend;
        QList<double> expected;
    } cases[] = {
        {false, {300, 310, 320, 500}},
        {true, {500, 300, 310, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prepend);
        const QString destination = pdf(QStringLiteral("dest.pdf"), {300, 310, 320});
        const QString source = pdf(QStringLiteral("source.pdf"), {500});
        MsgBoxRecorder boxes;
        EXPECT_TRUE(PDF_Code::AppendToPDF(source, destination, c.prepend));
        EXPECT_EQ(postProcessWidths(destination), c.expected);
        EXPECT_TRUE(boxes.requests().isEmpty());
        EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("dest.pdf"), QStringLiteral("source.pdf")}));
    }
}

// A source or destination that is missing or damaged (not a PDF, cut short, empty)
// fails with the message; the destination keeps its bytes and no work file stays behind.
TEST_F(PdfPostProcessTest, AFailedAppendLeavesTheDestinationByteForByte)
{
    const QByteArray good = postProcessPdf({300, 310});
    struct
    {
        const char* name;
        bool damagedSource; // else the destination is damaged
        QByteArray bytes;   // null: the file is missing
        bool prepend;
    } cases[] = {
        {"missing source", true, QByteArray(), false},
        {"source not a PDF", true, QByteArray("GIF89a this is no PDF at all"), false},
        {"source cut short", true, good.left(good.size() / 2), true},
        {"empty source", true, QByteArray(""), true},
        {"destination cut short", false, good.left(good.size() - 60), false},
        {"destination not a PDF", false, QByteArray("%PDF-1.4\nnothing else"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(files.path()).removeRecursively();
        QDir().mkpath(files.path());
        const QString destination = files.write(QStringLiteral("dest.pdf"), c.damagedSource ? good : c.bytes);
        QString source = files.file(QStringLiteral("source.pdf"));
        if (!c.damagedSource)
            files.write(QStringLiteral("source.pdf"), good);
        else if (!c.bytes.isNull())
            files.write(QStringLiteral("source.pdf"), c.bytes);
        const QByteArray before = TempFolder::read(destination);
        clearLog();

        MsgBoxRecorder boxes;
        EXPECT_FALSE(PDF_Code::AppendToPDF(source, destination, c.prepend));
        EXPECT_EQ(TempFolder::read(destination), before);
        ASSERT_EQ(boxes.requests().size(), 1);
        EXPECT_EQ(boxes.requests()[0].prompt,
                  QString(c.prepend ? "Prepend" : "Append") +
                      " to PDF failed, the destination file has not been altered");
        EXPECT_EQ(boxes.requests()[0].style & MsgBoxStyle::Critical, MsgBoxStyle::Critical);
        EXPECT_TRUE(loggedError(QStringLiteral("AppendToPDF"), c.damagedSource ? source : destination));
        EXPECT_TRUE(cacheFiles().isEmpty()) << cacheFiles().join(' ').toStdString();
        for (const QString& name : QDir(files.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(name == QLatin1String("dest.pdf") || name == QLatin1String("source.pdf"))
                << name.toStdString();
    }
}

TEST_F(PdfPostProcessTest, DiscardFirstPageRemovesOnlyTheFirstOfSeveral)
{
    struct
    {
        QList<double> pages;
        QList<double> expected;
    } cases[] = {
        {{300}, {300}},
        {{300, 310}, {310}},
        {{300, 310, 320, 330}, {310, 320, 330}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages.size());
        const QString path = pdf(QStringLiteral("routed.pdf"), c.pages);
        const QByteArray before = TempFolder::read(path);
        MsgBoxRecorder boxes;
        EXPECT_TRUE(PDF_Code::DiscardFirstPdfPage(path));
        EXPECT_EQ(postProcessWidths(path), c.expected);
        if (c.pages.size() == 1) {
            EXPECT_EQ(TempFolder::read(path), before);
        }
        EXPECT_TRUE(boxes.requests().isEmpty());
        EXPECT_EQ(leftovers(), QStringList{QStringLiteral("routed.pdf")});
    }
}

// A file that cannot be read stops at the first step with the message naming the work
// file; the file keeps its bytes, and the work file counter moves on all the same.
TEST_F(PdfPostProcessTest, DiscardFirstPageOfADamagedFileShowsTheStepAndKeepsTheFile)
{
    const QByteArray damaged = postProcessPdf({300, 310, 320}).left(300);
    const QString path = files.write(QStringLiteral("routed.pdf"), damaged);
    const int32_t counter = Startup().TempPageFileCounter;
    MsgBoxRecorder boxes;
    EXPECT_FALSE(PDF_Code::DiscardFirstPdfPage(path));
    EXPECT_FALSE(PDF_Code::DiscardFirstPdfPage(path));

    EXPECT_EQ(TempFolder::read(path), damaged);
    ASSERT_EQ(boxes.requests().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString workFile = QDir(cacheFolder()).filePath(QStringLiteral("dfp_%1.tif").arg(counter + i));
        EXPECT_EQ(boxes.requests()[i].prompt,
                  QStringLiteral("Discard First Page - Error Compacting ") + workFile);
        EXPECT_EQ(boxes.requests()[i].style, MsgBoxStyle::Information);
    }
    EXPECT_EQ(Startup().TempPageFileCounter, counter + 2);
    EXPECT_TRUE(loggedError(QStringLiteral("DiscardFirstPdfPage"), path));
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("routed.pdf")});

    // Unattended (routing), the caller takes the step and its reason instead of a box.
    QString reason;
    EXPECT_FALSE(PDF_Code::DiscardFirstPdfPage(path, &reason));
    EXPECT_EQ(boxes.requests().size(), 2);
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Discard First Page - Error Compacting "))) << reason.toStdString();
    EXPECT_EQ(TempFolder::read(path), damaged);
}

// Every change refuses a damaged file and leaves it as it was.
TEST_F(PdfPostProcessTest, ChangesLeaveADamagedFileAsItWas)
{
    const QByteArray damaged = postProcessPdf({300, 310}).left(250);
    const QString path = files.write(QStringLiteral("damaged.pdf"), damaged);
    EXPECT_FALSE(PDF_Code::AddPDFKeywords(path, QStringLiteral("k")));
    EXPECT_FALSE(PDF_Code::AddPDFWaterMarks(path, QStringLiteral("w")));
    EXPECT_FALSE(PDF_Code::AddPDFBookmark(path, QStringLiteral("b"), 1));
    EXPECT_EQ(TempFolder::read(path), damaged);
    for (const char* procedure : {"AddPDFKeywords", "AddPDFWaterMarks", "AddPDFBookmark"})
        EXPECT_TRUE(loggedError(QString::fromLatin1(procedure), path)) << procedure;
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("damaged.pdf")});
}
} // namespace
