// The scan session end to end over SANE's test scanner: a job button scans the whole
// feeder into a new working document, and append, insert and replace put the scanned
// pages where they belong in a document that is shown; the session's blank-page pass
// judges the pages as the operator sees them.

#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "support/BlackOutChecks.h"
#include "support/LetteredPages.h"
#include "support/MainFormTestBase.h"
#include "support/SaneTestConfig.h"
#include "support/StateWait.h"
#include "support/TestEnv.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

namespace {
class ScanSessionSane : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        m_sane.use();
        Main_Form::setScanBackendFactory({});
        MainFormTestBase::SetUp();
    }
    void TearDown() override
    {
        MainFormTestBase::TearDown();
        m_sane.restore();
    }
    // The settings with a job "Scan" on the first job button: the test scanner's feeder
    // in black and white, more pages asked for than the feeder holds.
    void useButtonJob(const QByteArray& settingsKeys)
    {
        form.reset();
        const QByteArray in = tmp.file(QStringLiteral("in")).toUtf8();
        const QByteArray out = tmp.file(QStringLiteral("out")).toUtf8();
        QDir().mkpath(QString::fromUtf8(in));
        QDir().mkpath(QString::fromUtf8(out));
        useSettings(settingsKeys, "Scanner=test:0\r\nUseADF=True\r\nPagesToScan=25\r\nUseColour=0\r\n"
                                  "Density=100\r\nImageEnhancementEnabled=0\r\nDisplayScanCount=True\r\n"
                                  "DefInputDirectory=\"" +
                                      in + "\"\r\nDefOutputDirectory=\"" + out + "\"\r\n");
        if (HasFatalFailure()) return;
        form = std::make_unique<Main_Form>();
    }
    // Decoded pages of a file.
    static QList<QImage> imagesOf(const QString& path)
    {
        QList<QImage> images;
        const int pages = ImageFiles::pageCount(path);
        for (int page = 1; page <= pages; ++page) {
            PixImage image;
            EXPECT_TRUE(ImageFiles::readPage(path, page, &image, nullptr)) << page;
            images.append(image.toQImage().convertToFormat(QImage::Format_Mono));
        }
        return images;
    }
    // Each page of the working file as the seed of the document page it is, or 0 for a
    // scanned page.
    QList<int> workingPages(const QList<int>& documentSeeds, const QString& documentFile) const
    {
        const QList<QImage> document = imagesOf(documentFile);
        QList<int> pages;
        for (const QImage& image : imagesOf(workingFile())) {
            const qsizetype i = document.indexOf(image);
            pages.append(i < 0 ? 0 : documentSeeds[i]);
        }
        return pages;
    }
    QStringList criticalMessages() const
    {
        QStringList texts;
        for (const MsgBoxRequest& r : boxes.requests())
            if ((r.style & 0x70) == MsgBoxStyle::Critical) texts << r.prompt;
        return texts;
    }

private:
    SaneTestConfig m_sane;
};
} // namespace

TEST_F(ScanSessionSane, JobButtonScansTheWholeFeederIntoANewDocument)
{
    useButtonJob("UseJobButtonInterface=True\r\nJobButtonNames=\"Scan\"");
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return form->JobButtons_Frame->isVisibleTo(form.get()); }, kStateWaitMs));
    form->Job_Button[0]->click();
    // The feeder's ten sheets, then the empty feeder ends the batch without a message.
    EXPECT_TRUE(criticalMessages().isEmpty()) << criticalMessages().join(u'|').toStdString();
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 10);
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_FALSE(form->JobButtons_Frame->isVisibleTo(form.get()));
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 10"));
    EXPECT_EQ(form->doc.mnViewedPage, 1);
    EXPECT_FALSE(form->doc.mbScanningMode);
    EXPECT_TRUE(form->doc.SourceIsScan);
    EXPECT_FALSE(QFileInfo::exists(RequireUserSettings().TempFilePath(7)));
    // The summary, without a blank-page pass.
    ASSERT_FALSE(boxes.requests().isEmpty());
    EXPECT_EQ(boxes.requests().last().prompt, QStringLiteral("10 Pages Scanned. "));
    EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Information);
}

TEST_F(ScanSessionSane, AppendInsertAndReplacePutThePagesInPlace)
{
    useButtonJob(QByteArray());
    const QList<int> seeds = {1, 2, 3, 4, 5};
    const struct
    {
        const char* action;
        int firstPage, pages;
        QList<int> expected; // 0: a scanned page
    } cases[] = {
        {"APPEND", 0, 2, {1, 2, 3, 4, 5, 0, 0}},
        {"INSERT", 3, 2, {1, 2, 0, 0, 3, 4, 5}},
        {"REPLACE", 2, 3, {1, 0, 0, 0, 5}},
    };
    for (const auto& c : cases) {
        const QString document = bilevelTiff(QStringLiteral("doc.tif"), seeds);
        form->gxLoadImageFile(document, QString(), 1, false, true);
        ASSERT_TRUE(form->isDocumentLoaded());
        form->doc.ActionName = QString::fromLatin1(c.action);
        EXPECT_TRUE(form->StartScanning(c.firstPage, c.pages)) << c.action;
        EXPECT_TRUE(criticalMessages().isEmpty())
            << c.action << ": " << criticalMessages().join(u'|').toStdString();
        EXPECT_EQ(workingPages(seeds, document), c.expected) << c.action;
        EXPECT_TRUE(form->isDocumentLoaded()) << c.action;
    }
}

// The session's blank-page pass after a scan appended to a shown document with the job's
// clean-up deleting blank pages: it tests every page of the working document, the pages
// that were there before too. A page the operator sees a black-out on (saved in its tag,
// or just drawn on the page in view) is no blank page: it stays, the black-out with it.
// Control row: the same page without the black-out goes.
namespace {
enum class BlankPassMark { None, Saved, Drawn };

class ScanSessionSaneBlankPass : public ScanSessionSane, public ::testing::WithParamInterface<BlankPassMark>
{
};

std::string blankPassMarkName(const ::testing::TestParamInfo<BlankPassMark>& info)
{
    static const char* const names[] = {"NoMark", "SavedBlackOut", "DrawnBlackOut"};
    return names[int(info.param)];
}
} // namespace

TEST_P(ScanSessionSaneBlankPass, TheScanSessionsBlankPassKeepsAPageWithABlackOut)
{
    const BlankPassMark mark = GetParam();
    form.reset();
    // The test scanner's feeder in black and white: its sheets are solid black, never blank.
    useJob("Scanner=test:0\r\nUseADF=True\r\nUseColour=0\r\nDensity=100\r\nImageEnhancementEnabled=4\r\n"
           "IEDeleteBlankPages=True\r\nPctWhiteBP=9900\r\nBlankPageHorizontalAreaPercent=100\r\n"
           "BlankPageVerticalAreaPercent=100\r\nUseBatchScanning=False");
    ASSERT_FALSE(HasFatalFailure());
    form = std::make_unique<Main_Form>();
    const QString document = tmp.file(QStringLiteral("letter.tif"));
    ASSERT_TRUE(LetteredPages::write(document, mark == BlankPassMark::Saved ? "tSt" : "tst"));
    form->gxLoadImageFile(document, QString(), 1, false, true);
    ASSERT_TRUE(form->isDocumentLoaded());
    form->show();
    const QList<QByteArray> original = TiffTestFiles::fingerprints(workingFile());
    if (mark == BlankPassMark::Drawn) {
        // A click on page 2's thumbnail once the window has settled.
        QCoreApplication::processEvents();
        form->picThumb_Click(1);
        ASSERT_EQ(form->doc.mnViewedPage, 2);
        ASSERT_EQ(form->picImageControl.pageNumber(), 2);
        QAction* tools = form->menus->button(QStringLiteral("Tools"));
        tools->setEnabled(true);
        if (!tools->isChecked()) tools->trigger();
        AnnotationModel& model = form->notNotate->model();
        if (!model.currentLayer()) form->GetNewLayer();
        const int32_t id = model.append(BlackOutChecks::blackOut(LetteredPages::kCover));
        Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
    }
    form->doc.ActionName = QStringLiteral("APPEND");
    EXPECT_TRUE(form->StartScanning(0, 1));
    EXPECT_TRUE(criticalMessages().isEmpty()) << criticalMessages().join(u'|').toStdString();
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(workingFile());
    if (mark == BlankPassMark::None) {
        ASSERT_EQ(pages.size(), 3) << "the page of one short word is blank; the scanned sheet is in";
        EXPECT_EQ(pages.mid(0, 2), (QList<QByteArray>{original[0], original[2]}));
        return;
    }
    ASSERT_EQ(pages.size(), 4) << "the page the operator sees a black-out on stays";
    EXPECT_EQ(pages[0], original[0]);
    EXPECT_EQ(pages[2], original[2]);
    EXPECT_TRUE(LetteredPages::carriesBlackOut(workingFile(), 2)) << "the black-out stays on its page";
    EXPECT_EQ(LetteredPages::pixelsOf(workingFile(), 2), LetteredPages::pixelsOf(document, 2))
        << "over the page it was drawn on";
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanSessionSaneBlankPass,
                         ::testing::Values(BlankPassMark::None, BlankPassMark::Saved, BlankPassMark::Drawn),
                         blankPassMarkName);
