// The scan session's blank-page pass over SANE's test scanner: a scan appended to a shown
// document with the job's clean-up deleting blank pages tests every page of the working
// document, the pages that were there before too. A page the operator sees a black-out on
// (saved in its tag, or just drawn on the page in view) is no blank page: it stays, the
// black-out with it. Control row: the same page without the black-out goes.
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "support/BlackOutChecks.h"
#include "support/MainFormTestBase.h"
#include "support/SaneTestConfig.h"
#include "support/TiffTestFiles.h"

#include <QAction>

#include <gtest/gtest.h>

namespace blank_pages_as_seen_sane {
namespace {

enum class Mark { None, Saved, Drawn };

class BlankPagesAsSeenSane : public MainFormTestBase, public ::testing::WithParamInterface<Mark>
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
    // Whether page `page` of file carries a black-out in its annotation tag.
    static bool carriesBlackOut(const QString& file, int page)
    {
        ImageFiles::PageTags tags;
        if (!ImageFiles::readPageTags(file, page, &tags)) return false;
        AnnotationModel model;
        if (!AnnotationTag::fromTagText(tags.value(AnnotationTag::kTiffTag), model)) return false;
        for (int32_t layer : model.layerIds())
            for (const Annotation& item : model.layer(layer)->items())
                if (AnnotationBurn::hidesWhatItCovers(item)) return true;
        return false;
    }
    // The decoded pixels of a page.
    static QImage pixelsOf(const QString& file, int page)
    {
        PixImage image;
        EXPECT_TRUE(ImageFiles::readPage(file, page, &image, nullptr)) << page;
        return image.toQImage().convertToFormat(QImage::Format_Mono);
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

TEST_P(BlankPagesAsSeenSane, TheScanSessionsBlankPassKeepsAPageWithABlackOut)
{
    const Mark mark = GetParam();
    form.reset();
    // The test scanner's feeder in black and white: its sheets are solid black, never blank.
    useJob("Scanner=test:0\r\nUseADF=True\r\nUseColour=0\r\nDensity=100\r\nImageEnhancementEnabled=4\r\n"
           "IEDeleteBlankPages=True\r\nPctWhiteBP=9900\r\nBlankPageHorizontalAreaPercent=100\r\n"
           "BlankPageVerticalAreaPercent=100\r\nUseBatchScanning=False");
    ASSERT_FALSE(HasFatalFailure());
    form = std::make_unique<Main_Form>();
    const QString document = tmp.file(QStringLiteral("letter.tif"));
    ASSERT_TRUE(BlackOutChecks::writeLetteredDocument(document, mark == Mark::Saved ? "tSt" : "tst"));
    form->gxLoadImageFile(document, QString(), 1, false, true);
    ASSERT_TRUE(form->isDocumentLoaded());
    form->show();
    const QList<QByteArray> original = TiffTestFiles::fingerprints(workingFile());
    if (mark == Mark::Drawn) {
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
        const int32_t id = model.append(BlackOutChecks::blackOut(BlackOutChecks::kLetteredCover));
        Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
    }
    form->doc.ActionName = QStringLiteral("APPEND");
    EXPECT_TRUE(form->StartScanning(0, 1));
    EXPECT_TRUE(criticalMessages().isEmpty()) << criticalMessages().join(u'|').toStdString();
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(workingFile());
    if (mark == Mark::None) {
        ASSERT_EQ(pages.size(), 3) << "the page of one short word is blank; the scanned sheet is in";
        EXPECT_EQ(pages.mid(0, 2), (QList<QByteArray>{original[0], original[2]}));
        return;
    }
    ASSERT_EQ(pages.size(), 4) << "the page the operator sees a black-out on stays";
    EXPECT_EQ(pages[0], original[0]);
    EXPECT_EQ(pages[2], original[2]);
    EXPECT_TRUE(carriesBlackOut(workingFile(), 2)) << "the black-out stays on its page";
    EXPECT_EQ(pixelsOf(workingFile(), 2), pixelsOf(document, 2)) << "over the page it was drawn on";
}

std::string markName(const ::testing::TestParamInfo<Mark>& info)
{
    static const char* const names[] = {"NoMark", "SavedBlackOut", "DrawnBlackOut"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Rows, BlankPagesAsSeenSane, ::testing::Values(Mark::None, Mark::Saved, Mark::Drawn),
                         markName);

} // namespace
} // namespace blank_pages_as_seen_sane
