// The field editor's Test tab as the administrator uses it: Test reads a field's zone of a
// template drawn here with the field's reader (OCR, barcode, OMR, ICR) and shows the value,
// the validated value, the confidence and the fill; a zone on page 2 of a three-page
// template; Load Debug with a PDF (converted in the cache) and with a two-page sample
// against a one-page template; Define Zone with the designer; the ruler on the zone image.

#include "platform/annotate/ZoneLayerView.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/TiffFile.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "recognition/ZoneFormPages.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BarcodeTestPages.h"
#include "support/CaptureSettingsTest.h"
#include "support/FileDialogAnswers.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfTestFiles.h"
#include "support/TestPages.h"
#include "support/Text.h"
#include "zdx/designer/DefineZones_Form.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Field_Form.h"
#include "zdx/designer/ZDX_Form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

// Used both for the TIFF pages and for the page objects in the ZDX. Zones are given in pixels at
// this resolution, so a sample at another one has to be converted before they fit it.
constexpr int kEditorTemplateDpi = 300;

// One field of the drawn template: what is drawn where, and how it is read.
enum class EditorReader { Ocr, Barcode, Omr, Icr, SecondEngine };
// Ties together the place of a drawing, the reader set for it and the result the Test tab should
// show, so one loop can check every kind of reader.
struct EditorField
{
    const char* name;
    EditorReader reader;
    QRect zone; // template pixels (left, top, right, bottom as QRect corners)
    const char* expected;
    bool confidenceGiven; // a number, else "n/a"
};

// Each zone must enclose its drawing on editorTemplateCanvas: the tick box, for example, is drawn
// from (100, 550), 60 pixels square, inside the zone from (90, 540) to (170, 620). Tests also pick
// rows by index, 0 for the text field and 2 for the tick box, so the order matters.
const EditorField kEditorFields[] = {
    {"Invoice", EditorReader::Ocr, QRect(QPoint(80, 80), QPoint(700, 200)), "INV 40213", true},
    {"Code", EditorReader::Barcode, QRect(QPoint(60, 260), QPoint(800, 460)), "VM2026", false},
    {"Paid", EditorReader::Omr, QRect(QPoint(90, 540), QPoint(170, 620)), "Y", false},
    {"Reference", EditorReader::Icr, QRect(QPoint(80, 730), QPoint(700, 860)), "REF 7215", true},
    {"Account", EditorReader::SecondEngine, QRect(QPoint(80, 930), QPoint(700, 1060)), "ACC 5521", false},
};

// Only the first line of text can be changed, which is how tests tell pages apart. The coordinates
// belong with the zones in kEditorFields, and the y given to drawText is the baseline, so the
// letters stand above it.
QImage editorTemplateCanvas(const QString& firstText = q("INV 40213"))
{
    QImage canvas = TestPages::canvas(1200, 1200);
    QPainter p(&canvas);
    p.setFont(ZoneFormPages::pixelFont(q("DejaVu Sans"), 12));
    p.setPen(Qt::black);
    p.drawText(100, 170, firstText);
    p.drawImage(QPoint(100, 300), barcodeSymbol(ZXing::BarcodeFormat::Code128, "VM2026", 3, 120));
    p.fillRect(QRect(100, 550, 60, 60), Qt::black); // a filled tick box
    p.drawText(100, 820, q("REF 7215"));
    p.drawText(100, 1020, q("ACC 5521"));
    // The painter must let go of the image before it is returned, since its destructor would
    // otherwise run only after the return value is made.
    p.end();
    return canvas;
}

// Fixture for the field editor. A test draws a template with makeTemplate, adds fields with zones
// on it, and opens the editor through the Admin window's current index. The modal hook answers
// file dialogs from chosen and lets onDesigner act on the zone designer, while boxes answers and
// records the messages. The editor, the designer and the recognition code share process-wide
// state, which TearDown resets.
class FieldEditorTestTab : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        useJob("OCRDictionary=English\r\nOCRConfidenceThreshold=0\r\nPDFImportResolution=200");
        // The job asks for the English dictionary, so a file of that name is put into a temporary
        // folder, which then serves as the application path.
        programFolder.write(q("ENGLISH.WDC"), "dictionary");
        root->setApplicationPath(programFolder.path());
        previousModal = MsgBoxTesting::setModalHook([this](QWidget& window) { return answerModal(window); });
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
        // Made last, when the job, the hook and the ZDX are in place. The editors opened later are
        // constructed with this window and take their field index from it.
        admin = std::make_unique<ZDX_Form>();
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(previousModal);
        // The window goes while the settings still exist; the base class takes those down at the
        // end.
        admin.reset();
        // These objects live as long as the process. Without the resets, a debug image, a defined
        // zone or a designer mode of one test would show up in the next.
        OCR_Code::SecondEngine() = OCR_Code::SecondEngineGlobals();
        PLOCR_DLL::Reset();
        ZDXDesigner() = ZDXDesignerGlobals{};
        Recognition().ZoneImagePath.clear();
        Recognition().DefinedZones.clear();
        Recognition().TemplateZoneMode = false;
        CaptureSettingsTest::TearDown();
    }

    // Answers the modal windows of the editor. A file dialog is accepted with the path in chosen,
    // or cancelled when chosen is empty; the designer is closed with its own button; other windows
    // are rejected.
    int answerModal(QWidget& window)
    {
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            dialogTitles << dialog->windowTitle();
            if (chosen.isEmpty()) return int(QDialog::Rejected);
            FileDialogAnswers::selectFiles(*dialog, {chosen});
            return int(QDialog::Accepted);
        }
        if (auto* designer = qobject_cast<DefineZones_Form*>(&window)) {
            // Copied before onDesigner runs, so these hold what the editor handed over and not
            // what the test's steps changed.
            designerZones = Recognition().DefinedZones;
            designerPage = Recognition().ActiveZonePage;
            designerImage = Recognition().ZoneImagePath;
            if (onDesigner) onDesigner(*designer);
            designer->Close_Button->click();
            return designer->result();
        }
        return int(QDialog::Rejected);
    }

    // Named after the current ZDX, which gives "_Default.tif" in these tests.
    QString templateFile() const
    {
        return QDir(root->UserSettings().ZDXTemplatePath()).filePath(zdx->name() + q(".tif"));
    }
    // The template file of the pages, each at 300 dpi, with a page object each.
    void makeTemplate(const QList<QImage>& pages)
    {
        QDir().mkpath(root->UserSettings().ZDXTemplatePath());
        std::vector<PixImage> tiffPages;
        for (const QImage& page : pages)
            tiffPages.push_back(TestPages::page(page, 1, kEditorTemplateDpi));
        ASSERT_TRUE(barcodeAppendPages(templateFile(), tiffPages));
        // Only the file name is stored, although the file itself lies in the template folder.
        zdx->setTemplatePath(zdx->name() + q(".tif"));
        for (int i = 0; i < pages.size(); ++i) {
            // Page objects must match the TIFF in number and resolution. The number of template
            // pages is also what a debug image is compared with.
            ASSERT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
            zdx->TemplatePages().item_index(i)->setHorizontalResolution(kEditorTemplateDpi);
            zdx->TemplatePages().item_index(i)->setVerticalResolution(kEditorTemplateDpi);
        }
    }
    ZDX_Field_Class& addField(const EditorField& wanted, int page = 1)
    {
        // The field is appended, so fields get the indexes 0, 1, 2 in the order of the calls, and
        // openEditor takes those indexes.
        EXPECT_TRUE(zdx->Fields().AddNew(zdx->Fields().Count(), -1));
        ZDX_Field_Class& f = *zdx->Fields().item_index(zdx->Fields().Count() - 1);
        f.setName(q(wanted.name));
        f.setZoneLeft(wanted.zone.left());
        f.setZoneTop(wanted.zone.top());
        f.setZoneRight(wanted.zone.right());
        f.setZoneBottom(wanted.zone.bottom());
        f.setZonePageNumber(page);
        f.setOCRConfidenceThreshold(0);
        switch (wanted.reader) {
        case EditorReader::Ocr:
            f.setUseZoneAsOCRZone(true);
            break;
        case EditorReader::Barcode:
            f.setUseZoneAsBCRZone(true);
            break;
        case EditorReader::Omr:
            f.setUseZoneAsOMRZone(true);
            f.setHitValue(q("Y"));
            f.setMissValue(q("N"));
            // A fill from 8 to 100 percent counts as a hit and gives "Y". The drawn box covers 60
            // x 60 = 3600 pixels of a zone of about 80 x 80 = 6400, roughly 56 percent, which is
            // well inside the range.
            f.setHitFillMinimumPercentage(8);
            f.setHitFillMaximumPercentage(100);
            break;
        case EditorReader::Icr:
            f.setUseZoneAsICRZone(true);
            f.setICROCRType(1);
            f.setICRConfidenceThreshold(0);
            break;
        case EditorReader::SecondEngine:
            // The second engine is not a zone type of its own: the zone is marked for OCR as in
            // the first case, and engine number 1 makes the difference.
            f.setUseZoneAsOCRZone(true);
            f.setOCREngine(1);
            break;
        }
        return f;
    }
    // The editor on field index, loaded as the Admin window opens it.
    std::unique_ptr<ZDX_Field_Form> openEditor(int index)
    {
        // The index has to be set on the Admin window first, because LoadIndex has no argument and
        // takes the field from there. An index of -1 opens the field defaults.
        admin->setCurrentIndex(index);
        auto form = std::make_unique<ZDX_Field_Form>(admin.get());
        form->LoadIndex();
        return form;
    }
    // One entry per page. A file that can't be read gives an empty list, so comparing with {300}
    // fails for a missing file as well as for a surplus page.
    static QList<double> xResolutions(const QString& file)
    {
        QList<TiffFile::PageInfo> infos;
        QList<double> out;
        if (TiffFile::pageInfos(file, &infos))
            for (const auto& info : infos)
                out << info.xResolution;
        return out;
    }

    TempFolder programFolder;
    ZDX_Class* zdx = nullptr;
    std::unique_ptr<ZDX_Form> admin;
    // Questions are answered Yes unless a test queues another answer. Tests that need a refusal
    // queue No for the first attempt and let the second fall back to Yes.
    MsgBoxRecorder boxes{MsgBoxResult::Yes};
    ModalHook previousModal;
    // The path the next file dialog returns; empty means the user cancels.
    QString chosen;
    QStringList dialogTitles;
    std::function<void(DefineZones_Form&)> onDesigner;
    QString designerZones;
    QString designerImage;
    int designerPage = 0;
};

TEST_F(FieldEditorTestTab, TestReadsEachFieldWithItsReader)
{
    makeTemplate({editorTemplateCanvas()});
    for (const EditorField& wanted : kEditorFields)
        addField(wanted);
    // Every field gets a fresh editor, so no result can be left over from the field before.
    for (int i = 0; i < int(std::size(kEditorFields)); ++i) {
        const EditorField& wanted = kEditorFields[i];
        SCOPED_TRACE(wanted.name);
        auto form = openEditor(i);
        EXPECT_EQ(form->TestCaption_Label->text(),
                  q("Recognition Result for Field %1 (%2)").arg(i + 1).arg(q(wanted.name)));
        ASSERT_TRUE(form->Test_Button->isEnabled());
        form->show();
        const int shownWidth = form->width();
        const qsizetype asked = boxes.requests().size();
        form->Test_Button->click();
        EXPECT_EQ(boxes.prompts().mid(asked), QStringList()) << "no message";
        // Lets pending layout work run before the width is compared; otherwise a window about to
        // grow would still report its old size.
        QCoreApplication::processEvents();
        EXPECT_EQ(form->width(), shownWidth) << "the zone images fit the window as it is";

        EXPECT_EQ(form->Rule_SSTab->tabText(form->Rule_SSTab->currentIndex()), q("Test"));
        EXPECT_EQ(form->ImageCaption_Label->text(), q("Template Image"));
        EXPECT_EQ(form->ImagePath_Label->text(), q("_Default.tif"));
        EXPECT_EQ(form->Field_Value_TextBox->text().trimmed(), q(wanted.expected));
        EXPECT_EQ(form->Validated_Field_Value_ComboBox->currentText(), q(wanted.expected));
        if (wanted.confidenceGiven) {
            bool number = false;
            // toInt returns 0 for text that is no number, so this check alone would pass for
            // "n/a". The flag checked next is what proves that a number was shown.
            EXPECT_GE(form->Confidence_TextBox->text().toInt(&number), 0);
            EXPECT_TRUE(number) << form->Confidence_TextBox->text().toStdString();
        } else {
            EXPECT_EQ(form->Confidence_TextBox->text(), q("n/a"));
        }
        // The zone cut from the 300-dpi page as drawn (the OMR box as drawn: no adjusted size).
        EXPECT_EQ(form->Dimensions_Label->text(), q("Zone: W = %1 pixels, H = %2 pixels")
                                                      .arg(wanted.zone.right() - wanted.zone.left())
                                                      .arg(wanted.zone.bottom() - wanted.zone.top()));
        EXPECT_FALSE(form->picTMP_Original->isHidden());
        EXPECT_FALSE(form->picTmp_Enhanced->isHidden());
        EXPECT_TRUE(form->picTMP->isHidden());
        EXPECT_TRUE(form->picTmp_Enhanced->hasImage());
        const double fill = form->Fill_TextBox->text().toDouble();
        EXPECT_TRUE(form->Fill_TextBox->text().contains(u'.')) << "two decimals";
        if (wanted.reader == EditorReader::Omr)
            EXPECT_GT(fill, 40) << "the box is filled";
        else
            EXPECT_GT(fill, 0);
        EXPECT_LT(fill, 100);
        // "Barcode Type = " is 15 characters long, so a longer text means that a type name
        // follows. For the other readers the label must be empty.
        if (wanted.reader == EditorReader::Barcode)
            EXPECT_TRUE(form->BCType_Label->text().startsWith(q("Barcode Type = ")) &&
                        form->BCType_Label->text().size() > 15)
                << form->BCType_Label->text().toStdString();
        else
            EXPECT_EQ(form->BCType_Label->text(), QString());
    }
}

TEST_F(FieldEditorTestTab, SearchingTheWholePageAndTheOmrSizeReachTheRead)
{
    makeTemplate({editorTemplateCanvas()});
    // A barcode "anywhere" whose drawn zone holds none, and a tick box drawn one pixel wide
    // tested at its adjusted 40 x 40 (centre 130.5 goes to 130).
    ZDX_Field_Class& code =
        addField({"Code", EditorReader::Barcode, QRect(QPoint(900, 900), QPoint(950, 950)), "", false});
    code.setBarcodeLocatedAnywhere(true);
    ZDX_Field_Class& tick =
        addField({"Tick", EditorReader::Omr, QRect(QPoint(90, 540), QPoint(171, 621)), "", false});
    // The adjusted 40 x 40 area around x = 130 and y = 580 covers about 110 to 150 and 560 to 600.
    // The black box spans 100 to 159 and 550 to 609, so the area lies wholly within it and the
    // fill is 100.00.
    tick.setZoneOMRAdjustedWidth(40);
    tick.setZoneOMRAdjustedHeight(40);

    auto form = openEditor(0);
    form->Test_Button->click();
    EXPECT_EQ(form->Field_Value_TextBox->text(), q("VM2026"));
    // The drawn zone is only 50 pixels each way. A size of 1198 on the 1200-pixel page shows that
    // the search left that zone for the whole page.
    EXPECT_EQ(form->Dimensions_Label->text(), q("Zone: W = 1198 pixels, H = 1198 pixels"))
        << "pixel 1 to the last but one";

    form = openEditor(1);
    form->Test_Button->click();
    EXPECT_EQ(form->Dimensions_Label->text(), q("Zone: W = 40 pixels, H = 40 pixels"));
    EXPECT_EQ(form->Field_Value_TextBox->text(), q("Y"));
    EXPECT_EQ(form->Fill_TextBox->text(), q("100.00")) << "inside the filled box";
}

TEST_F(FieldEditorTestTab, DiscoverShowsTheValueAfterTheTermAndTheWordsRead)
{
    makeTemplate({editorTemplateCanvas(q("Invoice No 58213"))});
    ZDX_Field_Class& f = addField(kEditorFields[0]);
    // With the term "No" and a return count of one word, the text "Invoice No 58213" yields only
    // "58213".
    f.setUseDiscover(true);
    f.setSearchTerms(q("No"));
    f.setTargetReturnWordCount(1);
    auto form = openEditor(0);
    form->Test_Button->click();
    EXPECT_EQ(form->Field_Value_TextBox->text(), q("58213")) << "the word box is left out";
    EXPECT_EQ(form->Validated_Field_Value_ComboBox->count(), 1);
    EXPECT_EQ(form->Validated_Field_Value_ComboBox->currentText(), q("58213"));

    // With the word list: every word read, the value chosen among them.
    f.setDisplayOCRWordList(true);
    // The same editor is used again, so the word list option set on the field has to be picked up
    // at the next Test without reopening.
    form->Test_Button->click();
    QStringList words;
    for (int i = 0; i < form->Validated_Field_Value_ComboBox->count(); ++i)
        words << form->Validated_Field_Value_ComboBox->itemText(i);
    // The words come in reading order, term and value included; the entry selected among them is
    // still the discovered value.
    EXPECT_EQ(words, (QStringList{q("Invoice"), q("No"), q("58213")}));
    EXPECT_EQ(form->Validated_Field_Value_ComboBox->currentText(), q("58213"));
}

TEST_F(FieldEditorTestTab, MovingToAnotherFieldEmptiesTheResults)
{
    makeTemplate({editorTemplateCanvas()});
    addField(kEditorFields[0]);
    addField(kEditorFields[2]);
    auto form = openEditor(0);
    form->Test_Button->click();
    // Makes sure there is a result to clear. If the first read gave nothing, the checks for empty
    // boxes below would prove nothing.
    ASSERT_FALSE(form->Field_Value_TextBox->text().isEmpty());
    form->Next_Button->click();
    EXPECT_EQ(form->TestCaption_Label->text(), q("Recognition Result for Field 2 (Paid)"));
    for (QLineEdit* box : {form->Field_Value_TextBox, form->Confidence_TextBox, form->Fill_TextBox})
        EXPECT_EQ(box->text(), QString()) << box->objectName().toStdString();
    EXPECT_EQ(form->Validated_Field_Value_ComboBox->count(), 0);
    EXPECT_TRUE(form->picTMP_Original->isHidden());
    EXPECT_TRUE(form->picTmp_Enhanced->isHidden());
    // After the move, Test has to use the second field's zone and reader: the tick box gives "Y",
    // not the text of the first field.
    form->Test_Button->click();
    EXPECT_EQ(form->Field_Value_TextBox->text(), q("Y"));
}

TEST_F(FieldEditorTestTab, AZoneOnPageTwoOfThreeShowsAndReadsPageTwo)
{
    // The pages differ only in their first line, so both the image shown and the text read tell
    // which page was used.
    const QList<QImage> pages{editorTemplateCanvas(q("PAGE ONE 111")),
                              editorTemplateCanvas(q("PAGE TWO 222")),
                              editorTemplateCanvas(q("PAGE THREE 333"))};
    makeTemplate(pages);
    // Page numbers of a zone start at 1, so page 2 is pages[1] in the comparison below.
    addField(kEditorFields[0], 2);
    auto form = openEditor(0);
    form->Test_Button->click();
    // The expected page goes through the same TestPages::page call as the one written to the file,
    // so both sides have had the same conversion and can be compared pixel by pixel.
    EXPECT_EQ(TestPages::pixels(form->picImage->image()),
              TestPages::pixels(TestPages::page(pages[1], 1, kEditorTemplateDpi)));
    EXPECT_EQ(form->Field_Value_TextBox->text().trimmed(), q("PAGE TWO 222"));
}

TEST_F(FieldEditorTestTab, TestStopsWithAMessageWhenThereIsNothingToRead)
{
    // No template has been made yet, so the ZDX has no template path. That is a different case
    // from the next one, where the path is set but the file is gone.
    addField(kEditorFields[0]);
    auto form = openEditor(0);
    form->Test_Button->click();
    EXPECT_EQ(boxes.prompts().last(),
              q("There is no template defined yet! Please choose your template first"));

    makeTemplate({editorTemplateCanvas()});
    QFile::rename(templateFile(), templateFile() + q(".away"));
    form->Test_Button->click();
    EXPECT_EQ(boxes.prompts().last(), q("Missing template file! Please re-choose your template first"));
    QFile::rename(templateFile() + q(".away"), templateFile());
    // Both refused attempts must leave the result empty. This also makes the value read at the end
    // of the test a new one.
    EXPECT_EQ(form->Field_Value_TextBox->text(), QString());

    // A page without a resolution of its own takes the first page's; none at all asks.
    zdx->TemplatePages().item_index(0)->setHorizontalResolution(0);
    const qsizetype asked = boxes.requests().size();
    form->Test_Button->click();
    EXPECT_EQ(boxes.prompts().mid(asked), QStringList{q("Template X resolution must be > 0!")})
        << "the image's resolution is taken then";
    // Unlike the two messages before, this one does not stop the test: the field is still read
    // after it.
    EXPECT_EQ(form->Field_Value_TextBox->text().trimmed(), q("INV 40213"));
}

TEST_F(FieldEditorTestTab, LoadDebugConvertsAPdfInTheCacheAndMatchesTheTemplateResolution)
{
    makeTemplate({editorTemplateCanvas()});
    addField(kEditorFields[0]);
    PdfTestFiles::Page page;
    page.fax = PdfTestFiles::faxPage(850, 1100);
    chosen = tmp.write(q("sample.pdf"), PdfTestFiles::document({page}));
    // The bytes are kept so that the end of the test can show that the conversion did not touch
    // the user's file.
    const QByteArray before = TempFolder::read(chosen);
    auto form = openEditor(0);
    form->Load_Debug_Button->click();
    ASSERT_EQ(dialogTitles, QStringList{q("Browse and select the Debug Image")});

    // The converted copy bears the template's file name but lies in the cache folder. The path
    // label therefore reads the same for both, and only the caption tells the debug image from the
    // template.
    const QString cached = QDir(cacheFolder()).filePath(q("_Default.tif"));
    EXPECT_EQ(ZDXDesigner().DebugImagePath, cached);
    EXPECT_EQ(xResolutions(cached), QList<double>{300}) << "converted to the template's resolution";
    // last() must not be called on an empty list, so the test stops here if no question was asked.
    ASSERT_FALSE(boxes.prompts().isEmpty());
    EXPECT_TRUE(boxes.prompts().last().startsWith(q("The debug image cannot be loaded. It's resolution (")));
    EXPECT_TRUE(boxes.prompts().last().endsWith(
        q(" dpi) is different to the template image resolution!\r\nDo you want to convert the debug image "
          "resolution to match the template image (i.e. 300 dpi)")));
    EXPECT_EQ(form->ImageCaption_Label->text(), q("Debug Image"));
    EXPECT_EQ(form->ImagePath_Label->text(), q("_Default.tif"));
    EXPECT_TRUE(form->picImage->hasImage());
    EXPECT_EQ(TempFolder::read(chosen), before) << "the chosen file stays as it was";

    // Later views of the tab show the debug image.
    auto next = openEditor(0);
    // The Test tab is found through the parent of one of its controls. A new editor shows the
    // debug image too, because its path is kept in ZDXDesigner() and not in the window.
    next->Rule_SSTab->setCurrentWidget(next->Field_Value_TextBox->parentWidget());
    EXPECT_EQ(next->ImageCaption_Label->text(), q("Debug Image"));
    EXPECT_EQ(next->picImage->image().xResolution(), 300);
}

TEST_F(FieldEditorTestTab, ASampleAtAnotherResolutionIsConvertedIntoACopy)
{
    makeTemplate({editorTemplateCanvas()});
    addField(kEditorFields[0]);
    chosen = tmp.file(q("scan200.tif"));
    // The same form scanned at 200 dpi.
    const QImage scan =
        editorTemplateCanvas().scaled(800, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The 1200 pixels at 300 dpi are 4 inches, and 4 inches at 200 dpi are 800 pixels. The sample
    // is thus the same form at the same physical size, which makes the zones fit again after
    // conversion.
    ASSERT_TRUE(barcodeAppendPages(chosen, {TestPages::page(scan, 1, 200)}));
    const QByteArray before = TempFolder::read(chosen);
    auto form = openEditor(0);
    const QString debugFolder = QDir(root->UserSettings().DebugPath()).filePath(root->CurrentJob()->name());
    const QString question = q(
        "The debug image cannot be loaded. It's resolution (200 dpi) is different to the template image "
        "resolution!\r\nDo you want to convert the debug image resolution to match the template image (i.e. "
        "300 dpi)");
    // Only the first load is refused. It must leave the debug path empty and the template on view,
    // although the job's debug folder is created even then.
    boxes.queueAnswer(MsgBoxResult::No);
    form->Load_Debug_Button->click();
    EXPECT_TRUE(QDir(debugFolder).exists()) << "the job's debug folder is made";
    EXPECT_EQ(boxes.prompts(), QStringList{question});
    EXPECT_EQ(ZDXDesigner().DebugImagePath, QString());
    EXPECT_EQ(form->ImageCaption_Label->text(), q("Template Image"));

    form->Load_Debug_Button->click();
    // The copy goes to the job's debug folder, with the new resolution added to the sample's base
    // name.
    const QString copy = QDir(debugFolder).filePath(q("scan200 300x300 dpi.tif"));
    EXPECT_EQ(ZDXDesigner().DebugImagePath, copy);
    EXPECT_EQ(xResolutions(copy), QList<double>{300});
    EXPECT_EQ(TempFolder::read(chosen), before) << "the operator's sample stays as it was";
    // The zone is in 300-dpi pixels, so reading the right text from the copy shows that its
    // content was scaled and not just its resolution entry changed.
    form->Test_Button->click();
    EXPECT_EQ(form->Field_Value_TextBox->text().trimmed(), q("INV 40213"));

    // A debug image gone missing is said when the tab is shown.
    ASSERT_TRUE(QFile::remove(copy));
    auto next = openEditor(0);
    next->Rule_SSTab->setCurrentWidget(next->Field_Value_TextBox->parentWidget());
    EXPECT_EQ(boxes.prompts().last(), q("Unable to display image, missing file ") + copy);
    // A missing debug image is not replaced by the template: the view stays empty.
    EXPECT_FALSE(next->picImage->hasImage());
}

TEST_F(FieldEditorTestTab, ADebugImageOfTwoPagesAgainstAOnePageTemplateAsksFirst)
{
    makeTemplate({editorTemplateCanvas()});
    addField(kEditorFields[0]);
    chosen = tmp.file(q("two.tif"));
    // The first page carries a text the template lacks and the second repeats the template.
    // Reading "INV 99999" later can therefore only come from page 1 of the debug image.
    ASSERT_TRUE(barcodeAppendPages(chosen, {TestPages::page(editorTemplateCanvas(q("INV 99999")), 1, 300),
                                            TestPages::page(editorTemplateCanvas(), 1, 300)}));
    auto form = openEditor(0);
    const QString question =
        q("The number of pages in the debug image does not match the number of pages (1) in the template.\r\n"
          "Do you still want to load this image for debug purposes?");
    boxes.queueAnswer(MsgBoxResult::No);
    form->Load_Debug_Button->click();
    EXPECT_EQ(boxes.prompts(), QStringList{question});
    EXPECT_EQ(ZDXDesigner().DebugImagePath, QString());

    form->Load_Debug_Button->click();
    // The page count is asked about at each load, so the earlier No is not remembered.
    EXPECT_EQ(boxes.prompts(), (QStringList{question, question})) << "same resolution: no more questions";
    EXPECT_EQ(ZDXDesigner().DebugImagePath, chosen) << "a TIFF is used where it is";
    EXPECT_EQ(form->ImagePath_Label->text(), q("two.tif"));

    // Test now reads the debug image.
    form->Test_Button->click();
    EXPECT_EQ(form->Field_Value_TextBox->text().trimmed(), q("INV 99999"));
}

TEST_F(FieldEditorTestTab, DefineZoneHandsTheAreaToTheDesignerAndTakesItsAnswer)
{
    makeTemplate({editorTemplateCanvas()});
    addField(kEditorFields[0]);
    auto form = openEditor(0);
    auto* ocr = form->findChild<QCheckBox*>(q("UseFieldAsOCRZone_CheckBox"));
    ASSERT_NE(ocr, nullptr);

    // The designer moves the zone: the boxes take it.
    onDesigner = [](DefineZones_Form& d) {
        ASSERT_EQ(d.notNotate->count(), 1);
        // The rectangle is given as left, top, width and height. The boxes then show left plus
        // width and top plus height: 50 + 200 = 250 and 60 + 100 = 160, where QRect::right() would
        // give 249.
        d.notNotate->setRect(d.notNotate->lastElement(), QRect(50, 60, 200, 100));
    };
    form->DefineFieldArea_Button[0]->click();
    // The zone is handed over as left, top, right and bottom in template pixels, followed by two
    // zeros.
    EXPECT_EQ(designerZones, q("80,80,700,200,0,0:")) << "the HR and VR boxes are 0 when absent";
    EXPECT_EQ(designerPage, 1);
    EXPECT_EQ(designerImage, templateFile());
    EXPECT_FALSE(Recognition().TemplateZoneMode);
    EXPECT_EQ(form->ZDXFieldLeft_TextBox->text(), q("50"));
    EXPECT_EQ(form->ZDXFieldTop_TextBox->text(), q("60"));
    EXPECT_EQ(form->ZDXFieldRight_TextBox->text(), q("250"));
    EXPECT_EQ(form->ZDXFieldBottom_TextBox->text(), q("160"));
    EXPECT_TRUE(ocr->isChecked());
    // The designer's answer goes only into the editor's boxes; the field object still holds the
    // old left edge of 80.
    EXPECT_EQ(zdx->Fields().item_index(0)->ZoneLeft(), 80) << "stored with the next save";

    // Nothing drawn: the zone is reset and no recognition type is left.
    onDesigner = [](DefineZones_Form& d) { d.notNotate->clearElements(); };
    form->DefineFieldArea_Button[1]->click();
    for (QLineEdit* box : {form->ZDXFieldLeft_TextBox, form->ZDXFieldTop_TextBox, form->ZDXFieldRight_TextBox,
                           form->ZDXFieldBottom_TextBox})
        EXPECT_EQ(box->text(), q("0"));
    // The page number falls back to 1, not 0, when the zone is emptied.
    EXPECT_EQ(form->ZDXFieldPageNumber_TextBox->text(), q("1"));
    for (const char* name :
         {"UseFieldAsBCRZone_CheckBox", "UseFieldAsOCRZone_CheckBox", "UseFieldAsOMRZone_CheckBox"}) {
        auto* box = form->findChild<QCheckBox*>(QLatin1String(name));
        EXPECT_FALSE(box->isChecked()) << name;
        EXPECT_FALSE(box->isEnabled()) << name;
    }
    EXPECT_FALSE(form->Test_Button->isEnabled());

    // No template: a warning and no designer.
    zdx->setTemplatePath(QString());
    // Cleared so that a value found afterwards could come only from a newly opened designer;
    // staying empty shows that none was opened.
    designerZones.clear();
    form->DefineFieldArea_Button[0]->click();
    EXPECT_EQ(boxes.prompts().last(), q("Please use the Template tab to choose the template first!"));
    EXPECT_EQ(designerZones, QString());
}

TEST_F(FieldEditorTestTab, DefineZoneBrowsesForAMissingTemplateAndCopiesItIn)
{
    makeTemplate({editorTemplateCanvas()});
    addField(kEditorFields[0]);
    auto form = openEditor(0);
    chosen = tmp.file(q("found.tif"));
    // Moving the template away makes it missing and at the same time provides the file that the
    // browse dialog will return.
    ASSERT_TRUE(QFile::rename(templateFile(), chosen));
    form->DefineFieldArea_Button[0]->click();
    // Guards the two prompts read by index below: first the notice that the file is missing, then
    // the one about the copy.
    ASSERT_GE(boxes.prompts().size(), 2);
    EXPECT_EQ(boxes.prompts()[0],
              q("The template file ") + templateFile() +
                  q(" can no longer be found!\r\nPlease browse to find the template file"));
    EXPECT_EQ(dialogTitles, QStringList{q("Browse and select the ZDX Master Form")});
    EXPECT_EQ(boxes.prompts()[1], q("The file has been copied to ") + templateFile());
    EXPECT_TRUE(QFileInfo::exists(templateFile()));
    EXPECT_TRUE(QFileInfo::exists(chosen)) << "copied, not moved";
    // The designer works on the copy in the template folder, not on the file that was browsed to,
    // and the Admin window's template box shows that same path.
    EXPECT_EQ(designerImage, templateFile());
    EXPECT_EQ(admin->TemplateName_TextBox->text(), templateFile());

    // The browse cancelled: no designer.
    ASSERT_TRUE(QFile::remove(templateFile()));
    chosen.clear();
    // Emptied together with chosen: the dialog is now cancelled, and an empty image path
    // afterwards means that the designer did not open.
    designerImage.clear();
    form->DefineFieldArea_Button[0]->click();
    EXPECT_EQ(designerImage, QString());
}

TEST_F(FieldEditorTestTab, TheButtonsFollowTheFieldAndTheTemplateObjectsMode)
{
    makeTemplate({editorTemplateCanvas()});
    ZDX_Field_Class& f = addField(kEditorFields[0]);
    auto form = openEditor(0);
    EXPECT_TRUE(form->Load_Debug_Button->isEnabled());
    EXPECT_TRUE(form->Test_Button->isEnabled());
    form->ResetFieldArea_Button->click();
    // The button follows the boxes at once: resetting the zone disables Test without a save.
    EXPECT_FALSE(form->Test_Button->isEnabled()) << "right and bottom are 0";

    // Index -1 edits the defaults, which belong to no single field, so there is nothing to test or
    // debug and the caption carries no number.
    auto defaults = openEditor(-1);
    EXPECT_FALSE(defaults->Load_Debug_Button->isEnabled());
    EXPECT_FALSE(defaults->Test_Button->isEnabled());
    EXPECT_EQ(defaults->TestCaption_Label->text(), q("Recognition Result for Field Defaults"));

    // The mode is shared state and is set before the next editor is opened, which then comes up
    // with its zone and debug buttons disabled. TearDown switches it off again.
    ZDXDesigner().TemplateObjectsMode = true;
    f.setZoneRight(700);
    auto objects = openEditor(0);
    EXPECT_FALSE(objects->Load_Debug_Button->isEnabled());
    EXPECT_FALSE(objects->DefineFieldArea_Button[0]->isEnabled());
    EXPECT_FALSE(objects->DefineFieldArea_Button[1]->isEnabled());
    EXPECT_FALSE(objects->ResetFieldArea_Button->isEnabled());
}

TEST_F(FieldEditorTestTab, TheRulerMeasuresADragOnTheZoneImage)
{
    makeTemplate({editorTemplateCanvas()});
    addField(kEditorFields[0]);
    auto form = openEditor(0);
    form->show();
    // The simulated mouse events below need a window that is really shown and laid out; otherwise
    // the positions on the zone image would not be settled.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->Test_Button->click();
    PageView* zone = form->picTMP_Original;
    ASSERT_TRUE(zone->hasImage());
    zone->setZoom(1.0);
    // With zoom 1 and no scrolling, the points dragged below lie in the visible part and one image
    // pixel is one widget pixel.
    zone->setScrollPosition(QPoint(0, 0));
    QCoreApplication::processEvents();

    // A right click opens the menu with the ruler.
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(20, 20), zone->viewport()->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(zone->viewport(), &menuAsked);
    EXPECT_TRUE(form->mnuPopUp->isVisible());
    // An open popup menu takes the mouse, so it is closed before the drags.
    form->mnuPopUp->hide();

    // Without the ruler a drag measures nothing.
    auto drag = [zone](QPoint from, QPoint to) {
        // The points are given in image pixels and converted to the widget's, so the sizes
        // expected from the ruler don't depend on where the view places the image.
        const QPoint a = zone->imageToWidget(QPointF(from)).toPoint();
        const QPoint b = zone->imageToWidget(QPointF(to)).toPoint();
        QTest::mousePress(zone->viewport(), Qt::LeftButton, {}, a);
        // A move halfway comes before the final one, so the view sees a drag in progress and not
        // just a jump between press and release.
        QTest::mouseMove(zone->viewport(), (a + b) / 2);
        QTest::mouseMove(zone->viewport(), b);
        QTest::mouseRelease(zone->viewport(), Qt::LeftButton, {}, b);
    };
    const QString zoneText = form->Dimensions_Label->text();
    drag({10, 10}, {90, 40});
    EXPECT_EQ(form->Dimensions_Label->text(), zoneText);

    form->mnuPopUpRuler->trigger();
    EXPECT_TRUE(form->RulerMode());
    drag({10, 10}, {90, 40});
    // From (10, 10) to (90, 40) is 80 by 30, plain differences without an added pixel. The small
    // picture beside it takes the same size.
    EXPECT_EQ(form->Dimensions_Label->text(), q("Ruler: W = 80 pixels, H = 30 pixels"));
    EXPECT_EQ(form->picTMP1->width(), 80);
    EXPECT_EQ(form->picTMP1->height(), 30);
    EXPECT_FALSE(zone->hasRubberBand()) << "the rectangle is removed";
    // A second drag without touching the menu again: 60 - 20 = 40 and 65 - 5 = 60 replace the
    // earlier measurement.
    drag({20, 5}, {60, 65});
    EXPECT_EQ(form->Dimensions_Label->text(), q("Ruler: W = 40 pixels, H = 60 pixels"))
        << "the ruler stays on";
}

} // namespace
