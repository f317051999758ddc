// The ZDX Admin window's Template tab: a PDF template becomes the ZDX's template TIFF with
// a page object per page, a page at another resolution asks once and converts a copy (the
// chosen file stays as it was), fewer pages ask before page settings go, and Reset.

#include "forms/InputBox_Dialog.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/TiffFile.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/CaptureSettingsTest.h"
#include "support/FileDialogAnswers.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfTestFiles.h"
#include "support/TestPages.h"
#include "support/Text.h"
#include "support/TiffTestFiles.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Form.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

namespace {

// Presses the buttons of a real ZDX_Form and then compares three places: the template TIFF on
// disk, the page objects of the current ZDX and the window's own controls. No dialog waits for a
// person: the hook set in SetUp answers the file dialog from chosen and the name box from newName,
// while boxes records the message boxes and answers Yes unless another answer was queued. A test
// therefore sets chosen and queues its answers, in the order the questions come, before the click.
// Window and test share the ZDX object held by root, so a test can also change settings behind the
// window.
class ZdxTemplateTest : public CaptureSettingsTest
{
protected:
    // The base has to come first, because the last step takes the ZDX from root. A fatal failure
    // here makes GoogleTest skip the test body, which is why the tests use zdx without a null
    // check.
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // The lambda captures the fixture, not copies of its fields, so a test can change chosen,
        // newName or title between two clicks and the next dialog sees the new values.
        previous = MsgBoxTesting::setModalHook([this](QWidget& window) {
            if (auto* input = qobject_cast<InputBox_Dialog*>(&window)) {
                // An empty name stands for an operator who cancels the box.
                if (newName.isEmpty()) return int(QDialog::Rejected);
                input->txtInput->setText(newName);
                return int(QDialog::Accepted);
            }
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            // Other windows are rejected, and so is the file dialog when no file is chosen, so an
            // unexpected window cannot hang the test in a modal loop.
            if (!dialog || chosen.isEmpty()) return int(QDialog::Rejected);
            // A wrong title is reported but does not stop the hook: the dialog still needs its
            // answer, and ASSERT could not be used in a lambda that returns an int.
            EXPECT_EQ(dialog->windowTitle(), title);
            FileDialogAnswers::selectFiles(*dialog, {chosen});
            return int(QDialog::Accepted);
        });
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
    }
    void TearDown() override
    {
        // The hook holds this, so it has to be gone before the fixture is destroyed.
        MsgBoxTesting::setModalHook(previous);
        // The designer globals outlive a test; assigning a fresh object keeps a debug image path
        // out of the next one.
        ZDXDesigner() = ZDXDesignerGlobals{};
        CaptureSettingsTest::TearDown();
    }
    QString templateFile() const
    {
        // The file follows the ZDX's name: for _Default it is _Default.tif in the template folder.
        return QDir(root->UserSettings().ZDXTemplatePath()).filePath(zdx->name() + q(".tif"));
    }
    static QList<double> xResolutions(const QString& file)
    {
        // When the file cannot be read the list stays empty, so a comparison with the expected
        // resolutions fails instead of crashing.
        QList<TiffFile::PageInfo> infos;
        QList<double> out;
        if (TiffFile::pageInfos(file, &infos))
            for (const auto& info : infos)
                out << info.xResolution;
        return out;
    }
    // Callers pass the number of boxes seen so far, taken from requests(). That works because a
    // box adds one entry to requests() and one to prompts(): after 4 earlier boxes, asked(4)
    // starts at the fifth.
    QStringList asked(qsizetype from) const { return boxes.prompts().mid(from); }

    // Yes is the answer when nothing is queued, so a plain click accepts the questions it raises.
    MsgBoxRecorder boxes{MsgBoxResult::Yes};
    // The hook that was in place before SetUp, put back by TearDown.
    ModalHook previous;
    // Path the file dialog will pick; empty cancels the dialog.
    QString chosen;
    QString newName; // the name a New ZDX is given
    // Title the file dialog must carry; a test that opens another dialog changes it first.
    QString title = q("Browse and select the ZDX Master Form");
    // Belongs to root; the fixture only borrows it.
    ZDX_Class* zdx = nullptr;
};

// One import is checked on disk, in the ZDX and in the window; then the settings of page 2 go
// through a store and reload, and at last a new ZDX must start blank.
TEST_F(ZdxTemplateTest, PdfTemplateBecomesATiffWithAPageObjectPerPage)
{
    PdfTestFiles::Page page;
    page.fax = PdfTestFiles::faxPage(850, 1100);
    chosen = tmp.write(q("form.pdf"), PdfTestFiles::document({page, page, page}));
    ZDX_Form w;
    // isHidden reads the frame's own hidden flag. The window itself is not shown here, so
    // isVisible would be false whether the frame is hidden or not.
    EXPECT_TRUE(w.Alignment_Frame->isHidden()) << "no template yet";
    EXPECT_FALSE(w.Reset_Button->isEnabled());
    w.ChooseTemplate_Button->click();
    // (The import may first say which resolution it gives the PDF's pages.)
    ASSERT_FALSE(boxes.prompts().isEmpty());
    EXPECT_EQ(boxes.prompts().last(), q("The file has been copied to ") + templateFile());
    // The mask keeps the icon bits of the style, so button flags do not disturb the comparison.
    EXPECT_EQ(boxes.requests().last().style & 0x70, int(MsgBoxStyle::Information));
    EXPECT_EQ(TiffFile::pageCount(templateFile()), 3);
    // The ZDX holds the bare file name; the folder comes from the user settings, as templateFile()
    // joins them.
    EXPECT_EQ(zdx->TemplatePath(), q("_Default.tif"));
    EXPECT_EQ(zdx->TemplatePages().Count(), 3);
    EXPECT_EQ(w.TemplateName_TextBox->text(), templateFile());
    EXPECT_EQ(w.TemplatePageNumber_ComboBox->count(), 3);
    EXPECT_FALSE(w.Alignment_Frame->isHidden());
    EXPECT_TRUE(w.Reset_Button->isEnabled());
    // item_index counts from 0, so this is the third page.
    EXPECT_GT(zdx->TemplatePages().item_index(2)->HorizontalResolution(), 0);
    EXPECT_TRUE(w.Template_PageView->hasImage()) << "the selected page is shown";

    // The page settings are stored with the ZDX and read back.
    w.TemplatePageNumber_ComboBox->setCurrentIndex(1);
    // Option 1 is alignment by page margins: it opens the margin boxes and closes the one for
    // minimum points.
    w.TemplateAlignment_OptionButton[1]->click();
    EXPECT_TRUE(w.LeftMargin_TextBox->isEnabled());
    EXPECT_FALSE(w.MinimumPoints_TextBox->isEnabled());
    // The fraction tells rounding from cutting off: 12.6 must come back as 13, where truncation
    // would give 12.
    w.LeftMargin_TextBox->setText(q("12.6"));
    w.Apply_Button->click();
    // Load replaces the object's values with the stored ones. Without it the checks below would
    // only see what the window had written into the same object.
    ASSERT_TRUE(zdx->Load());
    EXPECT_EQ(zdx->TemplatePages().Count(), 3);
    EXPECT_EQ(zdx->TemplatePages().item_index(1)->TemplateAlignmentType(), 1);
    EXPECT_EQ(zdx->TemplatePages().item_index(1)->LeftMargin(), 13);
    // The selected page is stored too, counted from 1: combo box index 1 is page 2.
    EXPECT_EQ(zdx->TemplatePageNumber(), 2);

    // A new ZDX has no template: the previous one's page is not left on show.
    newName = q("Blank");
    // The hook types newName into the box this opens; with the name left empty the box would be
    // cancelled and no ZDX made.
    w.New_Button->click();
    ASSERT_EQ(w.ZDX_ComboBox->currentText(), q("Blank"));
    EXPECT_EQ(w.TemplateName_TextBox->text(), QString());
    EXPECT_FALSE(w.Template_PageView->hasImage());
}

// Three files are imported over one another in the same window: three pages at 200 dpi, three with
// a 150 dpi page between, and a single page. Each round starts from the template and page objects
// the last one left, so the rounds cannot be reordered.
TEST_F(ZdxTemplateTest, APageAtAnotherResolutionAsksOnceAndConvertsACopy)
{
    using TiffTestFiles::Kind;
    chosen = tmp.file(q("first.tif"));
    ASSERT_TRUE(TiffTestFiles::write(chosen, {{Kind::Bilevel, 1}, {Kind::Bilevel, 2}, {Kind::Bilevel, 3}}));
    ZDX_Form w;
    w.ChooseTemplate_Button->click();
    ASSERT_EQ(xResolutions(templateFile()), (QList<double>{200, 200, 200}));
    // Reference for "nothing changed" after the refused conversion, and for "really replaced"
    // after the accepted one.
    const QList<QByteArray> before = TiffTestFiles::fingerprints(templateFile());
    ASSERT_EQ(before.size(), 3);
    // Two empty fingerprints would compare equal, so a template that could not be read would pass
    // the later comparison unnoticed.
    for (const QByteArray& page : before)
        ASSERT_FALSE(page.isEmpty()) << "every page of the template is read";

    // Page 2 at 150 dpi: No leaves everything as it was.
    chosen = tmp.file(q("second.tif"));
    // The colour page in the middle is the one at 150 dpi; the bilevel pages around it already
    // match the template's 200 dpi.
    ASSERT_TRUE(TiffTestFiles::write(chosen, {{Kind::Bilevel, 4}, {Kind::Colour, 5}, {Kind::Bilevel, 6}}));
    qsizetype from = boxes.requests().size();
    boxes.queueAnswer(MsgBoxResult::Yes); // replace the template
    boxes.queueAnswer(MsgBoxResult::No);  // no conversion
    w.ChooseTemplate_Button->click();
    ASSERT_EQ(asked(from).size(), 2);
    EXPECT_EQ(asked(from)[0],
              q("The template file already exists, do you want to replace the file with a different image?"));
    EXPECT_EQ(
        asked(from)[1],
        q("The new template image cannot be loaded as is. It's resolution (150x150 dpi) is different to the "
          "template image resolution!\r\nDo you want to convert the new template image resolution to match "
          "the existing template image (i.e. 200x200 dpi)"));
    EXPECT_EQ(TiffTestFiles::fingerprints(templateFile()), before);

    // Yes: asked once, the copy converted, the chosen file untouched.
    from = boxes.requests().size();
    // Nothing is queued now, so the default Yes answers both questions and closes the notice that
    // follows.
    w.ChooseTemplate_Button->click();
    EXPECT_EQ(asked(from).size(), 3) << "replace, convert once, copied";
    EXPECT_EQ(xResolutions(templateFile()), (QList<double>{200, 200, 200}));
    // The new pages, the 120 x 90 page at 150 dpi now 160 x 120 at 200 dpi.
    EXPECT_EQ(TiffTestFiles::pageWidths(templateFile()), (QList<int>{672, 160, 648}));
    TiffFile::PageInfo second;
    // pageInfo counts pages from 1, unlike item_index below, where the same page has index 1.
    ASSERT_TRUE(TiffFile::pageInfo(templateFile(), 2, &second));
    // Height grows by the same factor as width, 90 * 200 / 150 = 120, so the page keeps its shape.
    EXPECT_EQ(second.height, 120u);
    // value(0) gives an empty array when there are no pages, where operator[] would assert. The
    // first page needed no conversion but must still come from the new file.
    EXPECT_NE(TiffTestFiles::fingerprints(templateFile()).value(0), before[0]);
    EXPECT_EQ(xResolutions(chosen), (QList<double>{200, 150, 200}));
    // The page object has to follow the converted copy, not the 150 dpi of the chosen file.
    EXPECT_EQ(zdx->TemplatePages().item_index(1)->HorizontalResolution(), 200);

    // A template of fewer pages asks before the extra page settings go; pages left keep theirs.
    zdx->TemplatePages().item_index(0)->setMinimumPoints(4);
    chosen = tmp.file(q("short.tif"));
    ASSERT_TRUE(TiffTestFiles::write(chosen, {{Kind::Bilevel, 7}}));
    from = boxes.requests().size();
    // Answers go out in the order queued: Yes to replacing the template, then No to losing the
    // extra page settings.
    boxes.queueAnswer(MsgBoxResult::Yes);
    boxes.queueAnswer(MsgBoxResult::No);
    w.ChooseTemplate_Button->click();
    EXPECT_EQ(asked(from).last(),
              q("The selected template has less pages than the previous template.  Continuing "
                "will remove the extra page settings.  Continue?"));
    // The No came before any page object was removed, so the three are still there.
    EXPECT_EQ(zdx->TemplatePages().Count(), 3);
    // The same file again, this time with Yes to both questions.
    w.ChooseTemplate_Button->click();
    EXPECT_EQ(zdx->TemplatePages().Count(), 1);
    // The 4 was set on the page object itself, so it survives only if the import keeps the first
    // page's object settings and drops just the surplus pages.
    EXPECT_EQ(zdx->TemplatePages().item_index(0)->MinimumPoints(), 4);
    EXPECT_EQ(w.TemplatePageNumber_ComboBox->count(), 1);
}

// A file that is no readable image is refused with its reason before anything changes:
// the template file, its page objects and their alignment settings stay.
TEST_F(ZdxTemplateTest, AFileThatIsNoReadableImageKeepsTheTemplateAndItsPages)
{
    chosen = tmp.file(q("form.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(chosen, {1, 2}));
    ZDX_Form w;
    w.ChooseTemplate_Button->click();
    ASSERT_EQ(zdx->TemplatePages().Count(), 2);
    // Settings are put straight into the page objects, with a different value for each. An import
    // that rebuilt the pages before checking the file would lose them.
    zdx->TemplatePages().item_index(0)->setTemplateAlignmentType(2);
    zdx->TemplatePages().item_index(0)->setMinimumPoints(3);
    zdx->TemplatePages().item_index(1)->setLeftMargin(40, 0);
    const QList<QByteArray> before = TiffTestFiles::fingerprints(templateFile());
    ASSERT_EQ(before.size(), 2);

    // The bytes of a readable file, from which the cut and the too wide one are made.
    const QByteArray good = TempFolder::read(chosen);
    // Page 2's coded data overwritten.
    const QString damaged = tmp.file(q("damaged.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(damaged, {3, 4}));
    {
        // The inner block closes the file, so the overwritten bytes have reached it before
        // readPage opens it.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Only the start of page 2's strips is overwritten. The header and page directories stay
        // whole, so the file still passes as a two-page TIFF and fails only when that page is
        // decoded.
        for (const uint64_t offset : TiffTestFiles::stripOffsets(damaged, 2)) {
            file.seek(qint64(offset));
            file.write(QByteArray(64, '\0'));
        }
    }
    PixImage page;
    // If the zeroed data still decoded, the file would be a valid template and the case below
    // would prove nothing.
    ASSERT_FALSE(ImageFiles::readPage(damaged, 2, &page, nullptr)) << "the fixture's damage decodes";
    // A page far wider than the imaging layer reads.
    QByteArray wide = good;
    // Tag 256 is the image width in the TIFF standard; firstEntry gives the position of its
    // directory entry.
    const qsizetype width = TiffTestFiles::firstEntry(wide, 256);
    // A position of zero or less would send the two writes below to the wrong bytes.
    ASSERT_GT(width, 0);
    const uint16_t longType = 4;
    const uint32_t pixels = 200000;
    // A TIFF entry holds tag, type, count and value at offsets 0, 2, 4 and 8. The type becomes 4,
    // a 32-bit number, because 200000 is beyond the 65535 a 16-bit one can hold. memcpy writes in
    // the machine's byte order, so the file has to be in that order too.
    std::memcpy(wide.data() + width + 2, &longType, 2);
    std::memcpy(wide.data() + width + 8, &pixels, 4);
    // Four ways to be unusable: no TIFF at all, cut to a third, one page that does not decode, and
    // a page that is too wide. For the last two only the page prefix is compared, not the wording
    // that follows it.
    const struct
    {
        QString file;
        const char* reason;
    } files[] = {
        {tmp.write(q("text.tif"), QByteArray("These are not the pages you are looking for.\r\n")),
         "is not a TIFF image"},
        {tmp.write(q("cut.tif"), good.left(good.size() / 3)), ""},
        {damaged, "page 2: "},
        {tmp.write(q("wide.tif"), wide), "page 1: "},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file.toStdString());
        chosen = f.file;
        const qsizetype from = boxes.requests().size();
        // The same window takes the files one after another, so a refusal must also leave it fit
        // for the next attempt.
        w.ChooseTemplate_Button->click();
        const QStringList prompts = asked(from);
        // The question about replacing the template comes first, the refusal second. ASSERT,
        // because prompts[1] is read next.
        ASSERT_EQ(prompts.size(), 2) << prompts.join(u'|').toStdString();
        EXPECT_TRUE(
            prompts[1].startsWith(q("The file ") + chosen + q(" cannot be used as the template image:\r\n")))
            << prompts[1].toStdString();
        EXPECT_TRUE(prompts[1].contains(q(f.reason))) << prompts[1].toStdString();
        EXPECT_TRUE(prompts[1].endsWith(q("\r\nThe template has not been changed.")));
        EXPECT_EQ(boxes.requests().last().style & 0x70, int(MsgBoxStyle::Critical));
        // The replace question was answered Yes, yet the old pages must still be in the file.
        EXPECT_EQ(TiffTestFiles::fingerprints(templateFile()), before);
        EXPECT_EQ(zdx->TemplatePath(), q("_Default.tif"));
        ASSERT_EQ(zdx->TemplatePages().Count(), 2);
        EXPECT_EQ(zdx->TemplatePages().item_index(0)->TemplateAlignmentType(), 2);
        EXPECT_EQ(zdx->TemplatePages().item_index(0)->MinimumPoints(), 3);
        EXPECT_EQ(zdx->TemplatePages().item_index(1)->LeftMargin(), 40);
        EXPECT_EQ(w.TemplatePageNumber_ComboBox->count(), 2);
        EXPECT_FALSE(w.Alignment_Frame->isHidden());
    }
}

// Opening a ZDX whose template image is damaged names the file and the reason once; the
// window goes on with an empty page view.
TEST_F(ZdxTemplateTest, ADamagedTemplateIsNamedOnceWhenTheZdxIsOpened)
{
    chosen = tmp.file(q("form.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(chosen, {1, 2}));
    {
        ZDX_Form w;
        w.ChooseTemplate_Button->click();
        // Stores the template with the ZDX before this window goes, so that the next one opens on
        // it.
        w.Apply_Button->click();
    }
    ASSERT_EQ(zdx->TemplatePages().Count(), 2);
    {
        // The damage is done after the import, since an import would have refused the file.
        QFile file(templateFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (const uint64_t offset : TiffTestFiles::stripOffsets(templateFile(), 2)) {
            file.seek(qint64(offset));
            file.write(QByteArray(64, '\0'));
        }
    }
    PixImage page;
    ASSERT_FALSE(ImageFiles::readPage(templateFile(), 2, &page, nullptr)) << "the fixture's damage decodes";

    // Taken before the window is built, because its constructor already opens the ZDX and shows
    // the message.
    const qsizetype from = boxes.requests().size();
    ZDX_Form w;
    ASSERT_EQ(asked(from).size(), 1) << asked(from).join(u'|').toStdString();
    EXPECT_TRUE(asked(from)[0].startsWith(q("The template image ") + templateFile() +
                                          q(" cannot be read:\r\npage 2: ")))
        << asked(from)[0].toStdString();
    EXPECT_EQ(boxes.requests().last().style & 0x70, int(MsgBoxStyle::Exclamation));
    EXPECT_TRUE(w.Template_PageView->hasImage()) << "page 1 is shown";
    // Going to the bad page, back again and pressing Apply are three chances to repeat the
    // message; the count below shows that none was taken.
    w.TemplatePageNumber_ComboBox->setCurrentIndex(1);
    EXPECT_FALSE(w.Template_PageView->hasImage());
    w.TemplatePageNumber_ComboBox->setCurrentIndex(0);
    w.Apply_Button->click();
    EXPECT_EQ(asked(from).size(), 1) << "named once";
    EXPECT_EQ(zdx->TemplatePages().Count(), 2) << "nothing of the ZDX changes";
}

// Values of a ZDX that no form can have are named with the settings file once, when ZDX
// Admin opens the ZDX; they stay for the operator to correct.
TEST_F(ZdxTemplateTest, ImplausibleValuesAreNamedOnceWhenTheZdxIsOpened)
{
    chosen = tmp.file(q("form.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(chosen, {1, 2}));
    {
        ZDX_Form w;
        w.ChooseTemplate_Button->click();
        w.Apply_Button->click();
    }
    ASSERT_EQ(zdx->TemplatePages().Count(), 2);
    // Set on the objects directly, so that values reach the store whatever the window would
    // accept.
    zdx->TemplatePages().item_index(0)->setHorizontalResolution(0);
    zdx->TemplatePages().item_index(0)->setVerticalResolution(1000000000);
    zdx->TemplatePages().item_index(1)->setLeftMargin(-30, 0);
    zdx->Fields().Resize(3);
    // Amount ends left of its start, 10 - 50 = -40 wide, and Total starts 5 above the page. Date
    // is a proper zone and must not turn up in the message.
    const struct
    {
        const char* name;
        int32_t left, top, right, bottom;
    } zones[] = {{"Amount", 50, 20, 10, 60}, {"Total", 5, -5, 40, 30}, {"Date", 10, 10, 90, 40}};
    for (int i = 0; i < 3; ++i) {
        ZDX_Field_Class& field = *zdx->Fields().item_index(i);
        field.setName(q(zones[i].name));
        field.setZoneLeft(zones[i].left);
        field.setZoneTop(zones[i].top);
        field.setZoneRight(zones[i].right);
        field.setZoneBottom(zones[i].bottom);
    }
    ASSERT_TRUE(zdx->Save());
    // Has to follow Save, which would write a proper count over it. With "many" unreadable as a
    // number, Load falls back on the pages it finds stored, here 2.
    root->MainStore().SaveStringSetting(zdx->SectionName(), q("TemplatePageCount"), false, q("many"));
    ASSERT_TRUE(zdx->Load());

    const qsizetype from = boxes.requests().size();
    ZDX_Form w;
    // The five findings share a single box.
    ASSERT_EQ(asked(from).size(), 1) << asked(from).join(u'|').toStdString();
    // The message counts pages and fields from 1: "field 1" is item_index(0). The third field is
    // left out because its zone is plausible.
    EXPECT_EQ(
        asked(from)[0],
        q("The ZDX \"_Default\" in ") + root->MainStore().FileName() +
            q(" holds values no form can have:\r\n"
              "[ZDX__Default] TemplatePageCount=many is not a number; 2 stored item(s) found instead\r\n"
              "template page 1: a resolution of 0 x 1000000000 dpi\r\n"
              "template page 2: left margin -30\r\n"
              "field 1 (Amount): the zone of negative size (left 50, top 20, right 10, bottom 60)\r\n"
              "field 2 (Total): the zone off any page (left 5, top -5, right 40, bottom 30)"));
    EXPECT_EQ(boxes.requests().last().style & 0x70, int(MsgBoxStyle::Exclamation));
    // The window goes on with the values as they are, and names them only once.
    EXPECT_EQ(w.HR_TextBox->text(), q("0"));
    w.TemplatePageNumber_ComboBox->setCurrentIndex(1);
    EXPECT_EQ(w.LeftMargin_TextBox->text(), q("-30"));
    EXPECT_EQ(zdx->Fields().item_index(0)->ZoneRight(), 10);
    // Apply stores the ZDX again, which must not bring the message back.
    w.Apply_Button->click();
    EXPECT_EQ(asked(from).size(), 1);
    EXPECT_EQ(zdx->TemplatePages().item_index(0)->HorizontalResolution(), 200)
        << "read from the image on save";
}

// A No to the second question must leave everything alone; two times Yes clears the template path
// and the zones, but neither the page objects nor the file.
TEST_F(ZdxTemplateTest, ResetAsksTwiceAndClearsTheFieldZones)
{
    chosen = tmp.file(q("form.tif"));
    ASSERT_TRUE(TiffTestFiles::write(chosen, {{TiffTestFiles::Kind::Bilevel, 1}}));
    // The field reference is read again after the resets, so Reset has to clear the zones in the
    // existing field objects.
    zdx->Fields().Resize(1);
    ZDX_Field_Class& field = *zdx->Fields().item_index(0);
    field.setName(q("Amount"));
    field.setZoneLeft(40);
    // Page 3 differs from the 1 that Reset puts there, so the change can be seen.
    field.setZonePageNumber(3);
    ZDX_Form w;
    w.ChooseTemplate_Button->click();
    ASSERT_FALSE(zdx->TemplatePath().isEmpty());

    // Yes to the first question and No to the second: the last answer decides.
    boxes.queueAnswer(MsgBoxResult::Yes);
    boxes.queueAnswer(MsgBoxResult::No);
    w.Reset_Button->click();
    EXPECT_FALSE(zdx->TemplatePath().isEmpty());
    EXPECT_EQ(field.ZoneLeft(), 40);

    // With the queue empty both questions get Yes.
    w.Reset_Button->click();
    EXPECT_EQ(boxes.prompts().last(), q("Are you sure you really sure?"));
    EXPECT_TRUE(zdx->TemplatePath().isEmpty());
    EXPECT_EQ(field.ZoneLeft(), 0);
    // Back to 1 and not 0, because zone pages are counted from 1.
    EXPECT_EQ(field.ZonePageNumber(), 1);
    EXPECT_TRUE(w.Alignment_Frame->isHidden());
    EXPECT_EQ(zdx->TemplatePages().Count(), 1) << "the pages stay";
    EXPECT_TRUE(QFileInfo::exists(templateFile())) << "and so does the file";
}

// Three attempts on a two-page template: an image with a page too many, one with a 150 dpi page
// whose conversion is declined, and the same one accepted. The path in the designer globals must
// stay empty until the last.
TEST_F(ZdxTemplateTest, DebugImageMustMatchThePagesAndIsConvertedAsACopy)
{
    using TiffTestFiles::Kind;
    chosen = tmp.file(q("form.tif"));
    ASSERT_TRUE(TiffTestFiles::write(chosen, {{Kind::Bilevel, 1}, {Kind::Bilevel, 2}}));
    ZDX_Form w;
    w.ChooseTemplate_Button->click();
    ASSERT_EQ(zdx->TemplatePages().Count(), 2);

    // Another file dialog opens from here on, and the hook compares its title.
    title = q("Browse and select the Debug Image");
    chosen = tmp.file(q("three.tif"));
    ASSERT_TRUE(TiffTestFiles::write(chosen, {{Kind::Bilevel, 3}, {Kind::Bilevel, 4}, {Kind::Bilevel, 5}}));
    w.LoadDebug_Button->click();
    EXPECT_EQ(boxes.prompts().last(),
              q("The number of pages in the debug image does not match the number of pages "
                "(3) in the template.\r\nPlease load the correct debug image!"));
    EXPECT_TRUE(ZDXDesigner().DebugImagePath.isEmpty());

    chosen = tmp.file(q("sample.tif"));
    ASSERT_TRUE(TiffTestFiles::write(chosen, {{Kind::Bilevel, 6}, {Kind::Colour, 7}}));
    boxes.queueAnswer(MsgBoxResult::No);
    w.LoadDebug_Button->click();
    EXPECT_TRUE(boxes.prompts().last().startsWith(
        q("The debug image cannot be loaded as is. It's resolution (150x150 dpi)")));
    EXPECT_TRUE(ZDXDesigner().DebugImagePath.isEmpty()) << "No sets no debug image";

    // The default Yes accepts the conversion. The path kept is that of the converted copy, hence
    // different from the chosen one.
    w.LoadDebug_Button->click();
    const QString debug = ZDXDesigner().DebugImagePath;
    ASSERT_FALSE(debug.isEmpty());
    EXPECT_NE(debug, chosen);
    EXPECT_EQ(xResolutions(debug), (QList<double>{200, 200}));
    EXPECT_EQ(xResolutions(chosen), (QList<double>{200, 150})) << "the sample chosen stays as it was";
    EXPECT_EQ(w.ImageType_Label->text(), q("Debug Image"));

    // Opening the window again forgets the debug image.
    ZDX_Form again;
    EXPECT_TRUE(ZDXDesigner().DebugImagePath.isEmpty());
    ZDXDesigner() = ZDXDesignerGlobals{};
}

// Get Margins measures the printed area of the selected page by OCR and stores its left
// and top edges in that page at once.
TEST_F(ZdxTemplateTest, GetMarginsStoresThePrintedAreasEdgesOfTheSelectedPage)
{
    // Page 2 of the template: lines of words from (420, 330) at 300 dpi.
    QImage sheet = TestPages::canvas(2480, 3508);
    {
        // The block ends the painter before the sheet is handed on.
        QPainter painter(&sheet);
        QFont font(q("DejaVu Sans"));
        // A size in pixels does not depend on the resolution of the image painted on.
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QStringList lines = {q("Invoice number 20417 for delivery"), q("Payment received with thanks"),
                                   q("Account reference and customer name")};
        // The tops lie at 330, 420 and 510; with boxes 70 high and 90 apart the lines do not
        // overlap.
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QRect(420, 330 + i * 90, 1800, 70), Qt::AlignLeft | Qt::AlignTop, lines[i]);
    }
    chosen = tmp.file(q("letter.tif"));
    ImageControl control;
    control.setSaveFileName(chosen);
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setTiffCompression(ImageControl::kTiffBilevel);
    for (int i = 0; i < 2; ++i) {
        control.assignImage(TestPages::page(i == 0 ? TestPages::canvas(2480, 3508) : sheet, 1, 300));
        // The first round starts the file with an empty page, the second appends the printed sheet
        // as page 2.
        control.setAppendOnSave(i > 0);
        ASSERT_TRUE(control.save()) << control.lastError().toStdString();
    }
    ZDX_Form w;
    w.ChooseTemplate_Button->click();
    ASSERT_EQ(zdx->TemplatePages().Count(), 2);
    w.TemplatePageNumber_ComboBox->setCurrentIndex(1);
    EXPECT_FALSE(w.GetMargins_Button->isEnabled()) << "only with alignment by page margins";
    w.TemplateAlignment_OptionButton[1]->click();
    ASSERT_TRUE(w.GetMargins_Button->isEnabled());
    // No Apply follows: the page object must have the margins as soon as the click returns.
    w.GetMargins_Button->click();
    ZDX_TemplatePage_Class& page = *zdx->TemplatePages().item_index(1);
    EXPECT_NEAR(page.LeftMargin(), 420, 12);
    // Qt aligns the font's ascent with the top of the rectangle, so the letters begin a little
    // below 330. The wider tolerance, 305 to 355, leaves room for that.
    EXPECT_NEAR(page.TopMargin(), 330, 25);
    EXPECT_EQ(w.LeftMargin_TextBox->text(), QString::number(page.LeftMargin()));
    EXPECT_EQ(w.TopMargin_TextBox->text(), QString::number(page.TopMargin()));
    EXPECT_EQ(zdx->TemplatePages().item_index(0)->LeftMargin(), 0) << "the other page keeps its margins";
}

} // namespace
