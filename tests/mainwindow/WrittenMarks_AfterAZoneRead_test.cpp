// A mark drawn after the operator has read a drawn zone into a field is a mark like any other.
// A ZDX job, a two-page form opened, F4: the index panel's Add Zone, a rectangle dragged over
// the printed reference and read into the field, then Halt. "Tools" opens the palette and a
// mark is drawn on the page (a black-out, a highlight, a sticky note, a rubber stamp, a line).
// By every road the page then takes (away to page 2 and back, File > Save, File > Save As an
// image PDF, F4 and Submit) the mark is written with the page: it is on the page again, in the
// working document and in the file that went out, and a black-out is dark in the PDF's pixels.
// The control rows take the same roads with the panel opened and halted without a zone read.

#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "recognition/ZoneFormPages.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BlackOutChecks.h"
#include "support/OcrProgramFolder.h"
#include "support/PdfTestFiles.h"
#include "support/StateWait.h"
#include "support/ZdxWindowTestBase.h"
#include "zdx/entry/IndexPanel.h"

#include <QAction>
#include <QDirIterator>
#include <QFileDialog>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

enum class ZoneReadMark { BlackOut, Highlight, Note, Stamp, Line };
enum class ZoneReadRoad { PageAwayAndBack, FileSave, SaveAsPdf, ProfileAndSubmit };

struct ZoneReadRow
{
    ZoneReadMark mark;
    ZoneReadRoad road;
    bool zoneRead; // false: the control row, the panel halted without a zone read
};

const char* nameOf(ZoneReadMark mark)
{
    switch (mark) {
    case ZoneReadMark::BlackOut: return "black-out";
    case ZoneReadMark::Highlight: return "highlight";
    case ZoneReadMark::Note: return "sticky note";
    case ZoneReadMark::Stamp: return "rubber stamp";
    case ZoneReadMark::Line: return "line";
    }
    return "?";
}
const char* nameOf(ZoneReadRoad road)
{
    switch (road) {
    case ZoneReadRoad::PageAwayAndBack: return "page away and back";
    case ZoneReadRoad::FileSave: return "File Save";
    case ZoneReadRoad::SaveAsPdf: return "Save As PDF";
    case ZoneReadRoad::ProfileAndSubmit: return "F4 and Submit";
    }
    return "?";
}

// Where the black-out goes: white paper beside the printed reference.
constexpr QRect kZoneReadBlackOut(1000, 100, 400, 90);

class MarksAfterAZoneRead : public ZdxWindowTestBase, public ::testing::WithParamInterface<ZoneReadRow>
{
protected:
    int answerModal(QWidget& window) override
    {
        QCoreApplication::processEvents();
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            if (saveAs.isEmpty()) {
                // File > Save: the name the document came with, as proposed.
                saveAs = dialog->selectedFiles().value(0);
                return int(QDialog::Accepted);
            }
            for (const QString& filter : dialog->nameFilters())
                if (filter.startsWith(QStringLiteral("PDF [Image Only]"))) dialog->selectNameFilter(filter);
            dialog->selectFile(saveAs);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    }

    // A ZDX job whose one field, "Reference", has no zone: it is read from a rectangle the
    // operator draws (ICR).
    void useZdxJob()
    {
        ZdxWindowTestBase::useZdxJob();
        ZDX_Class& z = *root->CurrentZDX();
        ASSERT_TRUE(z.TemplatePages().AddNew(-1, -1));
        z.TemplatePages().item_index(0)->setHorizontalResolution(300);
        z.TemplatePages().item_index(0)->setVerticalResolution(300);
        ASSERT_TRUE(z.Fields().AddNew(0, -1));
        ZDX_Field_Class& f = *z.Fields().item_index(0);
        f.setName(QStringLiteral("Reference"));
        f.setUseZoneAsICRZone(true);
        f.setICROCRType(1);
        f.setICRConfidenceThreshold(0);
        f.setZoneCoordinates(false);
    }

    // The form: a printed reference on page 1 of two, 300 dpi; the file is named form.tif.
    void openForm()
    {
        QImage canvas(1600, 900, QImage::Format_Grayscale8);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setPen(Qt::black);
        p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 12));
        p.drawText(120, 670, QStringLiteral("INV 40213"));
        p.end();
        PixImage first = PixImage::fromQImage(canvas);
        first.setResolution(300, 300);
        canvas.fill(Qt::white);
        PixImage second = PixImage::fromQImage(canvas);
        second.setResolution(300, 300);
        const QString path = tmp.file(QStringLiteral("form.tif"));
        ASSERT_TRUE(ZoneFormPages::writePages(path, {first, second}));
        form->resize(1000, 800);
        form->show();
        form->gxLoadImageFile(path);
        ASSERT_TRUE(form->isDocumentLoaded());
    }

    // F4, and the panel on the field; with zoneRead, Add Zone and a rectangle dragged over
    // the reference, which is read into the field. Then Halt.
    void indexAndHalt(bool zoneRead)
    {
        QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(caughtOrWait(processed)) << "the field was not processed";
        if (zoneRead) {
            form->indexPanel->cmdAddZone->click();
            ASSERT_TRUE(form->picImage->rubberBandOnDrag());
            PageView* view = form->picImage;
            view->setZoom(0.5);
            QCoreApplication::processEvents();
            view->setScrollPosition(QPoint(0, 0));
            const QPoint from = view->imageToWidget(QPointF(80, 580)).toPoint();
            const QPoint to = view->imageToWidget(QPointF(980, 710)).toPoint();
            QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(view->viewport(), (from + to) / 2);
            QTest::mouseMove(view->viewport(), to);
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
            QCoreApplication::processEvents();
            ASSERT_EQ(form->FieldValue(0).trimmed(), QStringLiteral("INV 40213")) << "the zone was not read";
        }
        form->indexPanel->Halt_Button->click();
        ASSERT_FALSE(form->fraZDX->isVisibleTo(form.get()));
        ASSERT_EQ(form->doc.mnViewedPage, 1);
    }

    static Annotation markOf(ZoneReadMark mark)
    {
        switch (mark) {
        case ZoneReadMark::BlackOut: return BlackOutChecks::blackOut(kZoneReadBlackOut);
        case ZoneReadMark::Highlight: {
            Annotation a = Annotation::withPoints(AnnotationKind::Highlight, {QPoint(120, 640), QPoint(500, 640)});
            a.style().penColour = Qt::yellow;
            a.style().penWidth = 40;
            a.style().penFill = PenFill::Translucent;
            return a;
        }
        case ZoneReadMark::Note: {
            Annotation a = Annotation::withBounds(AnnotationKind::StickyNote, QRect(1000, 300, 300, 120));
            a.setText(QStringLiteral("Call back"));
            a.style().backStyle = BackStyle::Opaque;
            a.style().backColour = Qt::yellow;
            return a;
        }
        case ZoneReadMark::Stamp: {
            Annotation a = Annotation::withBounds(AnnotationKind::Stamp, QRect(1000, 500, 300, 80));
            a.setText(QStringLiteral("APPROVED"));
            a.style().textColour = Qt::red;
            return a;
        }
        case ZoneReadMark::Line: return Annotation::withPoints(AnnotationKind::Line, {QPoint(100, 800), QPoint(900, 800)});
        }
        return Annotation(AnnotationKind::Rectangle);
    }

    // "Tools", and the mark drawn on page 1 as the control adds it.
    Annotation drawMark(ZoneReadMark mark)
    {
        QAction* tools = form->menus->button(QStringLiteral("Tools"));
        tools->setEnabled(true);
        if (!tools->isChecked()) tools->trigger();
        EXPECT_TRUE(tools->isChecked());
        AnnotationModel& model = form->notNotate->model();
        if (!model.currentLayer()) form->GetNewLayer();
        const int32_t id = model.append(markOf(mark));
        Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
        const Annotation* drawn = model.item(id);
        EXPECT_NE(drawn, nullptr);
        return drawn ? *drawn : Annotation(AnnotationKind::Rectangle);
    }

    static bool carries(const AnnotationModel& model, const Annotation& mark)
    {
        for (int32_t layer : model.layerIds())
            for (const Annotation& item : model.layer(layer)->items())
                if (item.sameContent(mark)) return true;
        return false;
    }
    // Whether page `page` of the TIFF carries the mark in its annotation tag.
    static ::testing::AssertionResult tagCarries(const QString& file, int page, const Annotation& mark)
    {
        PixImage image;
        ImageFiles::PageTags tags;
        if (!ImageFiles::readPage(file, page, &image, &tags))
            return ::testing::AssertionFailure() << file.toStdString() << " cannot be read";
        AnnotationModel model;
        const QString tag = tags.value(AnnotationTag::kTiffTag);
        if (tag.isEmpty() || !AnnotationTag::fromTagText(tag, model))
            return ::testing::AssertionFailure() << "page " << page << " of " << file.toStdString()
                                                 << " carries no annotations";
        if (!carries(model, mark))
            return ::testing::AssertionFailure() << "page " << page << " of " << file.toStdString()
                                                 << " carries its annotations without the mark";
        return ::testing::AssertionSuccess();
    }
    QStringList outputFiles() const
    {
        QStringList files;
        QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

    QString saveAs;
};

TEST_P(MarksAfterAZoneRead, TheMarkIsWrittenWithThePage)
{
    const ZoneReadRow row = GetParam();
    useZdxJob();
    if (HasFatalFailure()) return;
    openForm();
    if (HasFatalFailure()) return;
    indexAndHalt(row.zoneRead);
    if (HasFatalFailure()) return;

    const Annotation mark = drawMark(row.mark);
    EXPECT_TRUE(form->doc.mbChanged) << "the page in view is marked changed";
    const QString working = RequireUserSettings().TempFilePath(0);

    switch (row.road) {
    case ZoneReadRoad::PageAwayAndBack:
        form->picThumb_Click(1);
        ASSERT_EQ(form->doc.mnViewedPage, 2);
        EXPECT_TRUE(tagCarries(working, 1, mark)) << "written when the operator left the page";
        form->picThumb_Click(0);
        ASSERT_EQ(form->doc.mnViewedPage, 1);
        EXPECT_TRUE(carries(form->notNotate->model(), mark)) << "the mark is on the page again";
        break;
    case ZoneReadRoad::FileSave:
        form->menus->mnuSaveImage->trigger();
        ASSERT_FALSE(saveAs.isEmpty()) << prompts().join(u'|').toStdString();
        EXPECT_EQ(QFileInfo(saveAs).fileName(), QStringLiteral("form.tif"));
        EXPECT_TRUE(tagCarries(saveAs, 1, mark)) << prompts().join(u'|').toStdString();
        break;
    case ZoneReadRoad::SaveAsPdf: {
        // Save As offers the PDF types with the simple interface.
        RequireUserSettings().setUseBatchScanningInterface(false);
        saveAs = tmp.file(QStringLiteral("saved.pdf"));
        form->menus->mnuSaveImageAs->trigger();
        ASSERT_TRUE(TempFolder::read(saveAs).startsWith("%PDF")) << prompts().join(u'|').toStdString();
        EXPECT_TRUE(tagCarries(working, 1, mark)) << "written into the document before it was saved";
        if (row.mark == ZoneReadMark::BlackOut) {
            const QImage page = PdfTestFiles::popplerRender(saveAs, 0, 300).convertToFormat(QImage::Format_RGB32);
            EXPECT_GT(BlackOutChecks::darkShare(page, kZoneReadBlackOut.adjusted(4, 4, -4, -4)), 0.97)
                << "the black-out in the PDF's pixels";
        }
        break;
    }
    case ZoneReadRoad::ProfileAndSubmit: {
        QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(caughtOrWait(processed)) << prompts().join(u'|').toStdString();
        form->indexPanel->Submit_Button->click();
        QStringList tiffs = outputFiles().filter(QStringLiteral(".tif"), Qt::CaseInsensitive);
        ASSERT_EQ(tiffs.size(), 1) << outputFiles().join(u'|').toStdString() << " "
                                   << prompts().join(u'|').toStdString();
        PixImage image;
        ASSERT_TRUE(ImageFiles::readPage(tiffs.first(), 1, &image, nullptr));
        // A black-out goes out in the pixels (its tag may stay with it); other marks as the tag.
        if (row.mark == ZoneReadMark::BlackOut &&
            BlackOutChecks::darkShare(image.toQImage().convertToFormat(QImage::Format_RGB32),
                                      kZoneReadBlackOut.adjusted(4, 4, -4, -4)) > 0.97)
            break;
        EXPECT_TRUE(tagCarries(tiffs.first(), 1, mark));
        break;
    }
    }
}

std::vector<ZoneReadRow> zoneReadRows()
{
    std::vector<ZoneReadRow> rows;
    for (bool zoneRead : {true, false})
        for (ZoneReadRoad road : {ZoneReadRoad::PageAwayAndBack, ZoneReadRoad::FileSave, ZoneReadRoad::SaveAsPdf, ZoneReadRoad::ProfileAndSubmit})
            for (ZoneReadMark mark : {ZoneReadMark::BlackOut, ZoneReadMark::Highlight, ZoneReadMark::Note, ZoneReadMark::Stamp, ZoneReadMark::Line})
                rows.push_back({mark, road, zoneRead});
    return rows;
}

std::string zoneReadRowName(const ::testing::TestParamInfo<ZoneReadRow>& info)
{
    std::string name = std::string(info.param.zoneRead ? "after a zone read_" : "control_") +
                       nameOf(info.param.mark) + "_" + nameOf(info.param.road);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, MarksAfterAZoneRead, ::testing::ValuesIn(zoneReadRows()), zoneReadRowName);

} // namespace
