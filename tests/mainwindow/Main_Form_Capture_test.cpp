// "Create &Debug Image" and "Create ZDX &Template Image" from the Image menu: the pages the
// job takes (the selected ones, or all) written into the file chosen in the kind's folder
// with the job's compression and output resolution and the system's tags, the working file
// untouched; the chosen file replaced only by a complete file; a page that cannot be read
// shown while the others still go; and a template image made so serves ZDX Admin.

#include "capture/Image_Code_SystemTiff.h"
#include "capture/Pages_Code.h"
#include "foundation/Debug_Code.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/OutgoingRoads.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/TiffFile.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BlackOutChecks.h"
#include "support/FileDialogAnswers.h"
#include "support/MainFormTestBase.h"
#include "support/TestPages.h"
#include "support/Text.h"
#include "support/TiffTestFiles.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Form.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

Collection pageList(const QList<int32_t>& pages)
{
    Collection list;
    for (const int32_t p : pages)
        list.Add(p, QString::number(p));
    return list;
}

class CaptureImageTest : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        MsgBoxTesting::setModalHook([this](QWidget& window) {
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            if (!dialog) return int(QDialog::Rejected);
            dialogs << Shown{dialog->windowTitle(), dialog->nameFilters(), QDir(dialog->directory()).path(),
                             dialog->testOption(QFileDialog::DontConfirmOverwrite),
                             dialog->acceptMode() == QFileDialog::AcceptSave};
            if (chosen.isEmpty()) return int(QDialog::Rejected);
            FileDialogAnswers::selectFiles(*dialog, {chosen});
            return int(QDialog::Accepted);
        });
    }

    // The folder each kind writes into.
    QString debugFolder() { return QDir(RequireUserSettings().DebugPath()).filePath(q("Scan")); }
    QString samplesFolder() { return QDir(RequireUserSettings().ZDXTemplatePath()).filePath(q("Samples")); }

    // The document (bilevel pages of these seeds, or the pages given) with the selection and
    // separator pages set as the operator left them.
    void loadDocument(const QList<int>& pageSeeds, const QList<int32_t>& selected,
                      const QList<int32_t>& separators)
    {
        loadBilevel(q("document.tif"), pageSeeds);
        if (HasFatalFailure()) return;
        select(selected, separators);
    }
    void select(const QList<int32_t>& selected, const QList<int32_t>& separators)
    {
        Pages_Code::SetSelectedPages(pageList(selected));
        Pages_Code::SetSeparatorPages(pageList(separators));
        form->doc.AllPagesOutput = false;
        workingBytes = md5(workingFile());
    }

    // The menu item, as the operator picks it.
    void capture(const QString& kind)
    {
        QAction* item =
            kind == q("Debug") ? form->menus->CopyToDebug_MenuItem : form->menus->CopyToTemplate_MenuItem;
        ASSERT_NE(item, nullptr);
        item->setEnabled(true);
        item->trigger();
    }

    static QByteArray md5(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
    }
    static QImage pixels(const QString& file, int page)
    {
        PixImage image;
        if (!ImageFiles::readPage(file, page, &image, nullptr)) return QImage();
        return TestPages::pixels(image);
    }
    static QList<TiffFile::PageInfo> infos(const QString& file)
    {
        QList<TiffFile::PageInfo> list;
        EXPECT_TRUE(TiffFile::pageInfos(file, &list)) << file.toStdString();
        return list;
    }
    // Entries of the folder, hidden ones too (a temporary file left behind would show).
    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Overwrites the compressed data of pages of a TIFF with bytes no decoder accepts.
    static void damagePages(const QString& file, const QList<int>& pages)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (const int page : pages)
            for (const uint64_t offset : TiffTestFiles::stripOffsets(file, page)) {
                ASSERT_TRUE(f.seek(qint64(offset)));
                f.write(QByteArray(64, '\0'));
            }
    }

    struct Shown
    {
        QString title;
        QStringList filters;
        QString folder;
        bool noOverwriteQuestion;
        bool save;
    };
    QList<Shown> dialogs;
    QString chosen; // the file chosen in the save dialog (empty: Cancel)
    QByteArray workingBytes;
};

// ---- Which pages ------------------------------------------------------------------

struct PageChoiceCase
{
    const char* name;
    const char* kind;
    const char* jobKeys;
    int pages;
    QList<int32_t> selected;
    QList<int32_t> separators;
    QList<int> written;             // the pages of the document in the file, in order
    bool allPagesOutput;            // closing then does not ask to save
    QList<int32_t> separatorsAfter; // the separator list afterwards
    const char* outputLine;         // the log line that says what was output
};

TEST_F(CaptureImageTest, WritesTheSelectedPagesOrAllAsTheJobTakesThem)
{
    const PageChoiceCase cases[] = {
        {"SomeSelected",
         "Debug",
         "UseBatchScanning=True",
         4,
         {2, 3},
         {},
         {2, 3},
         false,
         {},
         "Outputting the selected pages"},
        // The selected pages and the separator after them make up the whole document.
        {"SelectedUpToTheSeparator",
         "Template",
         "UseBatchScanning=True",
         3,
         {1, 2},
         {3},
         {1, 2},
         true,
         {3},
         "Outputting the selected pages"},
        // With a fixed page count the document is not taken as the whole file.
        {"FixedPageCount",
         "Debug",
         "UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2",
         3,
         {1, 2},
         {3},
         {1, 2},
         false,
         {3},
         "Outputting the selected pages"},
        {"EverySelectedNoSeparator",
         "Template",
         "UseBatchScanning=True",
         3,
         {1, 2, 3},
         {},
         {1, 2, 3},
         true,
         {},
         "Outputting based on no separators"},
        // The separator page goes with the others.
        {"EverySelectedWithSeparator",
         "Debug",
         "UseBatchScanning=True",
         3,
         {1, 2, 3},
         {2},
         {1, 2, 3},
         true,
         {2},
         "Outputting all pages as one document"},
        // A job without batch scanning takes the whole document, whatever is selected.
        {"NoBatchScanning",
         "Template",
         "UseBatchScanning=False",
         3,
         {2},
         {},
         {1, 2, 3},
         true,
         {},
         "Outputting all pages as one document"},
        {"NoBatchScanningNoneSelected",
         "Debug",
         "UseBatchScanning=False",
         2,
         {},
         {},
         {1, 2},
         true,
         {},
         "Outputting all pages as one document"},
    };
    for (const PageChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        useJob(c.jobKeys);
        loadDocument(seeds(c.pages), c.selected, c.separators);
        if (HasFatalFailure()) return;
        const QString kind = q(c.kind);
        const QString folder = kind == q("Debug") ? debugFolder() : samplesFolder();
        chosen = QDir(folder).filePath(q(c.name) + q(".tif"));
        dialogs.clear();
        const qsizetype boxesBefore = boxes.requests().size();
        clearLog();

        capture(kind);

        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].title, q("Save ") + kind + q(" Image"));
        EXPECT_EQ(dialogs[0].filters, QStringList{q("TIFF Images (*.TIF)")});
        EXPECT_EQ(dialogs[0].folder, folder) << "the kind's folder, made for the dialog";
        EXPECT_TRUE(dialogs[0].save);
        EXPECT_TRUE(dialogs[0].noOverwriteQuestion);
        EXPECT_EQ(boxes.requests().size(), boxesBefore) << boxes.prompts().join(u'|').toStdString();
        ASSERT_EQ(TiffFile::pageCount(chosen), c.written.size());
        for (int i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(pixels(chosen, i + 1), pixels(workingFile(), c.written[i])) << "page " << i + 1;
        EXPECT_EQ(md5(workingFile()), workingBytes) << "the working file is not changed";
        EXPECT_EQ(form->doc.AllPagesOutput, c.allPagesOutput);
        EXPECT_EQ(Pages_Code::SeparatorPages().Count(), c.separatorsAfter.size());
        for (int i = 0; i < c.separatorsAfter.size(); ++i)
            EXPECT_EQ(Pages_Code::SeparatorPages().Item(i + 1).toInt(), c.separatorsAfter[i]);
        EXPECT_TRUE(texts().contains(q("Checking to see if we are profiling the whole file")));
        EXPECT_TRUE(texts().contains(q(c.outputLine))) << texts().join(u'\n').toStdString();
        const QStringList files = entries(folder);
        EXPECT_TRUE(files.contains(q(c.name) + q(".tif")));
        EXPECT_TRUE(files.filter(QRegularExpression(q("^\\."))).isEmpty()) << "no temporary file is left";
        form->gxClearForm(true, false);
    }
}

// A job that selects pages per document with none selected: the operator is told, no
// dialog asks and nothing is written.
TEST_F(CaptureImageTest, NoSelectedPageWritesNothing)
{
    useJob("UseBatchScanning=True");
    loadDocument(seeds(3), {}, {});
    if (HasFatalFailure()) return;
    chosen = QDir(debugFolder()).filePath(q("none.tif"));
    capture(q("Debug"));
    EXPECT_EQ(boxes.prompts(), QStringList{q("There are no pages selected for the captured image!")});
    EXPECT_EQ(boxes.requests().value(0).style & 0x70, int(MsgBoxStyle::Critical));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(chosen));
    EXPECT_EQ(md5(workingFile()), workingBytes);
}

// Cancelling the save dialog writes nothing and says nothing.
TEST_F(CaptureImageTest, CancelWritesNothing)
{
    useJob("UseBatchScanning=True");
    loadDocument(seeds(2), {1, 2}, {});
    if (HasFatalFailure()) return;
    chosen.clear();
    capture(q("Template"));
    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(boxes.prompts().isEmpty());
    EXPECT_TRUE(entries(samplesFolder()).isEmpty());
    EXPECT_FALSE(form->doc.AllPagesOutput);
}

// The pages are read from the working file: choosing it (or anything in the cache) as the
// captured image is refused, and the working document keeps all its pages.
TEST_F(CaptureImageTest, TheWorkingFileIsNeverTheCapturedImage)
{
    useJob("UseBatchScanning=True");
    loadDocument(seeds(3), {2}, {});
    if (HasFatalFailure()) return;
    for (const QString& target :
         {workingFile(), QDir(RequireUserSettings().CachePath()).filePath(q("x.tif"))}) {
        SCOPED_TRACE(target.toStdString());
        const qsizetype before = boxes.prompts().size();
        chosen = target;
        capture(q("Debug"));
        EXPECT_EQ(boxes.prompts().mid(before), QStringList{q("You may not save using this file name")});
        EXPECT_EQ(md5(workingFile()), workingBytes);
        EXPECT_FALSE(form->doc.AllPagesOutput);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(RequireUserSettings().CachePath()).filePath(q("x.tif"))));
}

// ---- How the pages are written ----------------------------------------------------

struct PageFormCase
{
    const char* name;
    const char* jobKeys;
    TiffTestFiles::Kind kind;
    uint16_t compression; // TIFF code of the pages written
    bool samePixels;      // lossless: the pixels of the working file
};

// The job's compression for the page's kind, its output resolution, and the system's
// software and date tags.
TEST_F(CaptureImageTest, PagesTakeTheJobsCompressionAndOutputResolution)
{
    const PageFormCase cases[] = {
        {"Bilevel", "", TiffTestFiles::Kind::Bilevel, 4, true},
        {"ColourLossless", "UseLosslessCompression=True", TiffTestFiles::Kind::Colour, 5, true},
        {"ColourUncompressed", "UseUncompressedColourTIFS=True", TiffTestFiles::Kind::Colour, 1, true},
        {"ColourJpeg", "", TiffTestFiles::Kind::Colour, 7, false},
    };
    for (const PageFormCase& c : cases) {
        SCOPED_TRACE(c.name);
        useJob(QByteArray("UseBatchScanning=False\r\n") + c.jobKeys);
        const QString source = tmp.file(q(c.name) + q(".tif"));
        ASSERT_TRUE(TiffTestFiles::write(source, {{c.kind, 11}, {c.kind, 12}}));
        form->gxLoadImageFile(source);
        ASSERT_TRUE(form->isDocumentLoaded());
        select({}, {});
        chosen = QDir(debugFolder()).filePath(q(c.name) + q(".tif"));
        capture(q("Debug"));
        EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
        const QList<TiffFile::PageInfo> written = infos(chosen);
        const QList<TiffFile::PageInfo> working = infos(workingFile());
        ASSERT_EQ(written.size(), 2);
        ASSERT_EQ(working.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(written[i].compression, c.compression) << "page " << i + 1;
            EXPECT_EQ(written[i].width, working[i].width);
            EXPECT_EQ(written[i].height, working[i].height);
            EXPECT_EQ(written[i].xResolution, working[i].xResolution);
            EXPECT_EQ(written[i].software, Image_Code::SoftwareTagText());
            // The date the page has is kept.
            EXPECT_FALSE(written[i].dateTime.isEmpty());
            EXPECT_EQ(written[i].dateTime, working[i].dateTime);
            if (c.samePixels) {
                EXPECT_EQ(pixels(chosen, i + 1), pixels(workingFile(), i + 1));
            }
        }
        EXPECT_EQ(md5(workingFile()), workingBytes);
        form->gxClearForm(true, false);
    }

    // An output density halves the 200-dpi bilevel pages.
    useJob("UseBatchScanning=False\r\nOutputDensityH=100\r\nOutputDensityV=100");
    loadDocument(seeds(2), {}, {});
    if (HasFatalFailure()) return;
    // Page 1 carries no date: it gets the time of the capture.
    ASSERT_TRUE(TiffFile::writeTag(workingFile(), 1, Image_Code::kDateTimeTag, q("unknown")));
    workingBytes = md5(workingFile());
    chosen = QDir(samplesFolder()).filePath(q("density.tif"));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    capture(q("Template"));
    const QDateTime end = QDateTime::currentDateTime().addSecs(1);
    const QList<TiffFile::PageInfo> working = infos(workingFile());
    const QList<TiffFile::PageInfo> written = infos(chosen);
    ASSERT_EQ(written.size(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(working[i].xResolution, 200);
        EXPECT_EQ(written[i].xResolution, 100);
        EXPECT_EQ(written[i].yResolution, 100);
        EXPECT_NEAR(double(written[i].width), working[i].width / 2.0, 1.0);
        EXPECT_NEAR(double(written[i].height), working[i].height / 2.0, 1.0);
        EXPECT_EQ(written[i].compression, 4);
        EXPECT_EQ(written[i].software, Image_Code::SoftwareTagText());
    }
    const QDateTime dated = QDateTime::fromString(written[0].dateTime, q("yyyy/MM/dd HH:mm:ss"));
    EXPECT_TRUE(dated >= start.addMSecs(-start.time().msec()) && dated <= end)
        << written[0].dateTime.toStdString();
    EXPECT_EQ(written[1].dateTime, working[1].dateTime);
    EXPECT_EQ(md5(workingFile()), workingBytes);
}

// ---- The chosen file ----------------------------------------------------------------

// An existing file of that name is replaced without a question; a page that cannot be
// read is shown and the other pages still go; when no page can be written the chosen file
// stays as it was and nothing else is left in the folder.
TEST_F(CaptureImageTest, TheChosenFileIsReplacedOnlyByACompleteFile)
{
    useJob("UseBatchScanning=True");
    QDir().mkpath(debugFolder());
    chosen = QDir(debugFolder()).filePath(q("existing.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(chosen, {1, 2, 3, 4, 5}));

    loadDocument(seeds(3), {2, 3}, {});
    if (HasFatalFailure()) return;
    capture(q("Debug"));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_EQ(TiffFile::pageCount(chosen), 2);
    EXPECT_EQ(pixels(chosen, 1), pixels(workingFile(), 2));
    EXPECT_EQ(pixels(chosen, 2), pixels(workingFile(), 3));
    EXPECT_EQ(entries(debugFolder()), QStringList{q("existing.tif")});
    const QByteArray replaced = md5(chosen);
    form->gxClearForm(true, false);

    // Page 2 of the document cannot be read: pages 1 and 3 are written all the same.
    loadDocument(seeds(3, 40), {1, 2, 3}, {});
    if (HasFatalFailure()) return;
    const QImage first = pixels(workingFile(), 1), third = pixels(workingFile(), 3);
    damagePages(workingFile(), {2});
    if (HasFatalFailure()) return;
    workingBytes = md5(workingFile());
    capture(q("Debug"));
    ASSERT_EQ(boxes.requests().size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.prompts()[0].startsWith(q("Page 2 could not be written")))
        << boxes.prompts()[0].toStdString();
    EXPECT_EQ(boxes.requests()[0].style & 0x70, int(MsgBoxStyle::Critical));
    ASSERT_EQ(TiffFile::pageCount(chosen), 2);
    EXPECT_EQ(pixels(chosen, 1), first);
    EXPECT_EQ(pixels(chosen, 2), third);
    EXPECT_EQ(md5(workingFile()), workingBytes);
    const QByteArray partly = md5(chosen);
    EXPECT_NE(partly, replaced);
    form->gxClearForm(true, false);

    // No page can be read: the chosen file keeps what it had.
    loadDocument(seeds(2, 60), {1, 2}, {});
    if (HasFatalFailure()) return;
    damagePages(workingFile(), {1, 2});
    if (HasFatalFailure()) return;
    const qsizetype before = boxes.requests().size();
    capture(q("Debug"));
    const QStringList shown = boxes.prompts().mid(before);
    ASSERT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[2].startsWith(q("The captured image could not be written as ") + chosen))
        << shown[2].toStdString();
    EXPECT_EQ(md5(chosen), partly);
    EXPECT_EQ(entries(debugFolder()), QStringList{q("existing.tif")});
}

// A template image made from the main window is a sample the ZDX Admin window takes as a
// ZDX's template: its pages become the template's pages.
TEST_F(CaptureImageTest, ATemplateImageServesAsTheTemplateInZdxAdmin)
{
    useJob("UseBatchScanning=True");
    loadDocument(seeds(3), {1, 2}, {3});
    if (HasFatalFailure()) return;
    chosen = QDir(samplesFolder()).filePath(q("form.tif"));
    capture(q("Template"));
    ASSERT_EQ(TiffFile::pageCount(chosen), 2);
    const QList<QImage> captured{pixels(chosen, 1), pixels(chosen, 2)};

    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    ASSERT_NE(zdx, nullptr);
    dialogs.clear();
    const qsizetype before = boxes.requests().size();
    {
        ZDX_Form admin;
        admin.ChooseTemplate_Button->click();
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].title, q("Browse and select the ZDX Master Form"));
        EXPECT_EQ(dialogs[0].folder, RequireUserSettings().ZDXTemplatePath());
        const QString templateFile =
            QDir(RequireUserSettings().ZDXTemplatePath()).filePath(zdx->name() + q(".tif"));
        EXPECT_EQ(boxes.prompts().mid(before), QStringList{q("The file has been copied to ") + templateFile});
        EXPECT_EQ(zdx->TemplatePages().Count(), 2);
        EXPECT_EQ(admin.TemplatePageNumber_ComboBox->count(), 2);
        EXPECT_TRUE(admin.Template_PageView->hasImage()) << "the template's page is shown";
        ASSERT_EQ(TiffFile::pageCount(templateFile), 2);
        EXPECT_EQ(pixels(templateFile, 1), captured[0]);
        EXPECT_EQ(pixels(templateFile, 2), captured[1]);
        EXPECT_GT(zdx->TemplatePages().item_index(0)->HorizontalResolution(), 0);
    }
    ZDXDesigner() = ZDXDesignerGlobals{};
}


// ---- The black-outs -------------------------------------------------------------------

// A debug image goes to support and a template image is read by ZDX Admin: neither knows
// the program's annotation tag, so the black-out the operator drew is dark in the file's
// pixels, and the tag stays with it (scaled with the page at the job's output density) so
// that the program still shows the mark where it covers what it covered.
struct CaptureMarkRow
{
    const char* name;
    const char* kind;
    const char* jobKeys;
    double scale; // written page width / page width
};
class CaptureImageAsSeenTest : public CaptureImageTest, public ::testing::WithParamInterface<CaptureMarkRow>
{
};

TEST_P(CaptureImageAsSeenTest, TheBlackOutIsDarkWhereItCoveredAndStaysTheTag)
{
    const CaptureMarkRow row = GetParam();
    useJob(QByteArray("UseBatchScanning=False\r\n") + row.jobKeys);
    loadDocument({3, 4}, {}, {});
    if (HasFatalFailure()) return;
    const int w = form->picImageControl.width(), h = form->picImageControl.height();
    const QRect area(w / 4, h / 4, w / 2, h / 4);
    OutgoingRoads::drawBlackOut(*form, area);
    const QString folder = q(row.kind) == q("Debug") ? debugFolder() : samplesFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    chosen = QDir(folder).filePath(q("marked.tif"));
    capture(q(row.kind));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_EQ(ImageFiles::pageCount(chosen), 2);
    const QImage page = BlackOutChecks::pageImage(chosen, 1);
    ASSERT_NEAR(page.width(), w * row.scale, 2) << "the page was written at the job's density";
    const QRect scaled(int(area.x() * row.scale), int(area.y() * row.scale), int(area.width() * row.scale),
                       int(area.height() * row.scale));
    EXPECT_GT(BlackOutChecks::darkShare(page, scaled.adjusted(2, 2, -2, -2)), 0.95)
        << "the captured file shows what the black-out covers";
    ImageFiles::PageTags tags;
    ASSERT_TRUE(ImageFiles::readPageTags(chosen, 1, &tags, nullptr));
    ASSERT_TRUE(tags.contains(AnnotationTag::kTiffTag)) << "the program no longer shows the black-out";
    const QRect marked = AnnotationGeometry::MarkedArea(tags.value(AnnotationTag::kTiffTag), page.size());
    EXPECT_LE((marked.topLeft() - scaled.topLeft()).manhattanLength(), 4)
        << "the tag's black-out is off the area it covered";
    EXPECT_LE((marked.bottomRight() - scaled.bottomRight()).manhattanLength(), 4)
        << "the tag's black-out is off the area it covered";
    // The page without a mark is written as it is.
    ImageFiles::PageTags second;
    ASSERT_TRUE(ImageFiles::readPageTags(chosen, 2, &second, nullptr));
    EXPECT_FALSE(second.contains(AnnotationTag::kTiffTag));
}

INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureImageAsSeenTest,
    ::testing::Values(CaptureMarkRow{"DebugPagesOwnDensity", "Debug", "", 1.0},
                      CaptureMarkRow{"TemplatePagesOwnDensity", "Template", "", 1.0},
                      CaptureMarkRow{"DebugHalfTheDensity", "Debug", "OutputDensityH=100\r\nOutputDensityV=100", 0.5},
                      CaptureMarkRow{"TemplateHalfTheDensity", "Template", "OutputDensityH=100\r\nOutputDensityV=100", 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
