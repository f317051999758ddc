// What leaves the program is what the operator sees. A letter whose third line lies under a
// black-out goes out by every road the main window offers (File > Save As each type,
// Profile to a TIFF and to each kind of PDF with "Brand Annotations Into Images" off and
// on, Print to the PDF printer with "No Annotations", the second viewer's Send Page, Send
// Thumbnail and a page view dragged onto it) in four ways: the black-out drawn now and not
// yet saved, saved with the page earlier, saved and the page turned since, and on page 3
// of a selection of pages 2 and 3 chosen with Ctrl+click. Wherever the form carries no
// annotation tag, the pixels under the black-out are dark and its words are in no text
// layer (read back by poppler); the program's own TIFF keeps it as its annotation tag; a
// turned page goes out turned.

#include "capture/Pages_Code.h"
#include "forms/Print_Dialog.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Viewer_2.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/print/PagePrinter.h"
#include "settings/UserSettings_Class.h"
#include "support/BlackOutChecks.h"
#include "support/OcrProgramFolder.h"
#include "support/PdfReadBack.h"
#include "support/PdfTestFiles.h"
#include "support/ProfileWindowTestBase.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

enum class Road {
    SaveAsTiff,
    SaveAsImagePdf,
    SaveAsSearchablePdf,
    ProfileTiff,
    ProfileTiffBranded,
    ProfileImagePdf,
    ProfileImagePdfBranded,
    ProfileSearchablePdf,
    ProfileSearchablePdfBranded,
    PrintNoAnnotations,
    SendPage,
    SendThumbnail,
    DragPageView,
};

enum class Way { DrawnNow, SavedEarlier, TurnedSinceSaved, SelectionFromPage2 };

const char* nameOf(Road road)
{
    switch (road) {
    case Road::SaveAsTiff: return "Save As TIFF";
    case Road::SaveAsImagePdf: return "Save As PDF [Image Only]";
    case Road::SaveAsSearchablePdf: return "Save As PDF [Text Searchable]";
    case Road::ProfileTiff: return "Profile to TIFF";
    case Road::ProfileTiffBranded: return "Profile to TIFF, branded";
    case Road::ProfileImagePdf: return "Profile to image PDF";
    case Road::ProfileImagePdfBranded: return "Profile to image PDF, branded";
    case Road::ProfileSearchablePdf: return "Profile to searchable PDF";
    case Road::ProfileSearchablePdfBranded: return "Profile to searchable PDF, branded";
    case Road::PrintNoAnnotations: return "Print, No Annotations";
    case Road::SendPage: return "Send Page To 2nd Viewer";
    case Road::SendThumbnail: return "Send Thumbnail To 2nd Viewer";
    case Road::DragPageView: return "page view dragged onto the viewer";
    }
    return "?";
}

const char* nameOf(Way way)
{
    switch (way) {
    case Way::DrawnNow: return "black-out drawn now";
    case Way::SavedEarlier: return "black-out saved earlier";
    case Way::TurnedSinceSaved: return "page turned since";
    case Way::SelectionFromPage2: return "selection of pages 2 and 3";
    }
    return "?";
}

bool isPdf(Road road)
{
    return road == Road::SaveAsImagePdf || road == Road::SaveAsSearchablePdf || road == Road::ProfileImagePdf ||
           road == Road::ProfileImagePdfBranded || road == Road::ProfileSearchablePdf ||
           road == Road::ProfileSearchablePdfBranded;
}
bool isProfile(Road road)
{
    return road >= Road::ProfileTiff && road <= Road::ProfileSearchablePdfBranded;
}
bool isSearchable(Road road)
{
    return road == Road::SaveAsSearchablePdf || road == Road::ProfileSearchablePdf ||
           road == Road::ProfileSearchablePdfBranded;
}
bool isBranded(Road road)
{
    return road == Road::ProfileTiffBranded || road == Road::ProfileImagePdfBranded ||
           road == Road::ProfileSearchablePdfBranded;
}
bool keepsTag(Road road)
{
    return road == Road::SaveAsTiff || road == Road::ProfileTiff;
}

// The letter: four lines of words at 300 dpi; the third line is the one blacked out, and
// its words are found nowhere else in the document.
const QList<QStringList> kLines = {
    {QStringLiteral("invoice"), QStringLiteral("number"), QStringLiteral("account")},
    {QStringLiteral("delivery"), QStringLiteral("address"), QStringLiteral("street")},
    {QStringLiteral("salary"), QStringLiteral("warehouse"), QStringLiteral("insurance")},
    {QStringLiteral("thank"), QStringLiteral("you"), QStringLiteral("please")},
};
const QStringList kCovered = kLines[2];

class OutgoingPagesTest : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        printed = tmp.file(QStringLiteral("printed.pdf"));
        PagePrinter::setOutputFileForTests(printed);
    }
    void TearDown() override
    {
        PagePrinter::setOutputFileForTests(QString());
        ProfileWindowTestBase::TearDown();
    }

    int answerModal(QWidget& window) override
    {
        QCoreApplication::processEvents();
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            if (saveAs.isEmpty()) return int(QDialog::Rejected);
            for (const QString& filter : dialog->nameFilters())
                if (filter.startsWith(saveType)) dialog->selectNameFilter(filter);
            dialog->selectFile(saveAs);
            return int(QDialog::Accepted);
        }
        if (auto* print = qobject_cast<Print_Dialog*>(&window)) {
            print->optAnnotations[Print_Dialog::NoAnnotations]->click();
            print->Print_Button->click();
            return print->result();
        }
        if (qobject_cast<QPrintDialog*>(&window)) return int(QDialog::Accepted);
        return int(QDialog::Rejected);
    }

    // The letter's page and the black-out over its third line.
    static OcrEngineTestPages::Page letterPage()
    {
        OcrEngineTestPages::Page page = OcrEngineTestPages::render(
            kLines, OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 12), 1, 0, QSize(1275, 1650));
        page.image.setResolution(300, 300);
        return page;
    }
    static QRect blackOutArea(const OcrEngineTestPages::Page& page)
    {
        QRect area;
        for (const auto& word : page.words)
            if (word.line == 2) area = area.united(word.box);
        return area.adjusted(-12, -12, 12, 12);
    }
    static Annotation blackOut(const QRect& area) { return BlackOutChecks::blackOut(area); }
    static QString tagWith(const QRect& area)
    {
        AnnotationModel model;
        model.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
        model.append(blackOut(area));
        return AnnotationTag::toTagText(model);
    }

    // Writes the three-page letter (the black-out saved with page `marked` unless it is
    // drawn now) and loads it.
    void loadLetter(int marked, bool saved)
    {
        const QString path = tmp.file(QStringLiteral("letter.tif"));
        QFile::remove(path);
        const OcrEngineTestPages::Page page = letterPage();
        area = blackOutArea(page);
        for (int p = 1; p <= 3; ++p) {
            ImageFiles::PageTags tags;
            if (saved && p == marked) tags.insert(AnnotationTag::kTiffTag, tagWith(area));
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = p > 1;
            ASSERT_TRUE(ImageFiles::writePage(path, page.image, tags, options));
        }
        pageSize = page.image.toQImage().size();
        form->gxLoadImageFile(path, QString(), 1, false, false);
        ASSERT_TRUE(form->isDocumentLoaded());
    }

    // A Ctrl+click on a thumbnail box, as the operator chooses pages.
    void ctrlClickThumbnail(int box)
    {
        QWidget* target = form->picThumb[box]->viewport();
        const QPointF at(5, 5);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                              Qt::ControlModifier);
            QCoreApplication::sendEvent(target, &event);
        }
    }

    // Prepares the document the way says; the page carrying the black-out is in view at the
    // end. Returns the page of the document that carries it.
    int prepare(Road road, Way way)
    {
        QByteArray keys = "DefOutputDirectory=\"" + out.toUtf8() + "\"\r\n";
        if (isPdf(road) && isProfile(road)) keys += "ProfileFileType=\"PDF\"\r\n";
        if (isSearchable(road) && isProfile(road)) keys += "UseTextSearchablePDF=True\r\nOCRDictionary=English\r\n";
        if (isBranded(road)) keys += "BrandAnnotationsIntoImages=True\r\n";
        // Only profiling takes the selection; the other roads take the whole document, whose
        // third page carries the black-out.
        const bool selecting = way == Way::SelectionFromPage2 && isProfile(road);
        if (selecting)
            keys += "UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n";
        useJob(keys);
        EXPECT_TRUE(Audit_Code::PrepareAuditDatabase());
        programFolder.useFor(*root);
        RequireUserSettings().setUseBatchScanningInterface(isProfile(road));

        const int marked = way == Way::SelectionFromPage2 ? 3 : 1;
        loadLetter(marked, way != Way::DrawnNow);
        if (HasFatalFailure()) return 0;
        if (selecting) {
            // The job chose pages 1 and 2; the operator takes page 1 out and page 3 in.
            EXPECT_EQ(Pages_Code::SelectedPageNumbers(), (QList<int32_t>{1, 2}));
            ctrlClickThumbnail(0);
            ctrlClickThumbnail(2);
            EXPECT_EQ(Pages_Code::SelectedPageNumbers(), (QList<int32_t>{2, 3}));
        }
        form->JumpToPage(marked, true);
        EXPECT_EQ(form->doc.mnViewedPage, marked);
        if (way == Way::DrawnNow) {
            // "Tools" opens the palette, and the black-out is drawn on the page.
            QAction* tools = form->menus->button(QStringLiteral("Tools"));
            tools->setEnabled(true);
            if (!tools->isChecked()) tools->trigger();
            EXPECT_TRUE(tools->isChecked());
            AnnotationModel& model = form->notNotate->model();
            if (!model.currentLayer()) form->GetNewLayer();
            const int32_t id = model.append(blackOut(area));
            Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
        }
        if (way == Way::TurnedSinceSaved) {
            form->mnuRotate_Click(1); // "+90"
            // The black-out turned with the page: where the operator sees it now.
            const AnnotationModel& model = form->notNotate->model();
            for (int32_t layer : model.layerIds())
                for (const Annotation& item : model.layer(layer)->items())
                    if (AnnotationBurn::hidesWhatItCovers(item)) area = item.bounds();
            pageSize.transpose();
        }
        return marked;
    }

    // What went out by the road, page `position` of it (from 1).
    struct Outgoing
    {
        QImage page;   // RGB32, at the page's own pixels (a printed sheet: the sheet)
        QRect covered; // where the black-out must be dark on it
        QString text;  // the text layer (PDF)
        bool hasText = false;
        QString tag; // the annotation tag (TIFF)
    };
    Outgoing takeRoad(Road road, int marked, int position)
    {
        Outgoing got;
        got.covered = area;
        const QString saved = tmp.file(QStringLiteral("saved"));
        QString file;
        switch (road) {
        case Road::SaveAsTiff:
        case Road::SaveAsImagePdf:
        case Road::SaveAsSearchablePdf:
            saveAs = saved + (road == Road::SaveAsTiff ? QStringLiteral(".tif") : QStringLiteral(".pdf"));
            saveType = road == Road::SaveAsTiff        ? QStringLiteral("TIFF Image")
                       : road == Road::SaveAsImagePdf ? QStringLiteral("PDF [Image Only]")
                                                      : QStringLiteral("PDF [Text Searchable]");
            QFile::remove(saveAs);
            form->menus->mnuSaveImageAs->trigger();
            file = saveAs;
            break;
        case Road::PrintNoAnnotations: {
            QFile::remove(printed);
            form->menus->button(QStringLiteral("Print"))->trigger();
            got.page = PdfTestFiles::popplerRender(printed, position - 1, 72);
            got.covered = BlackOutChecks::onPrintedSheet(area, pageSize);
            return got;
        }
        case Road::SendPage:
        case Road::SendThumbnail:
        case Road::DragPageView: {
            if (road == Road::SendPage) {
                form->mnuSendPageTo2ndViewer_Click(0);
            } else if (road == Road::SendThumbnail) {
                for (int box = 0; box < int(form->picThumb.size()); ++box)
                    if (form->thumbnailPage(box) == marked) form->doc.mnLastSelectedThumb = int16_t(box);
                form->mnuSendThumbnailToSecondViewer_Click();
            } else {
                // A viewer open on another page, then the page view dropped onto it.
                form->mnuSendPageTo2ndViewer_Click(0);
                Viewer_2* viewer = form->secondViewer();
                EXPECT_NE(viewer, nullptr);
                if (!viewer) return got;
                viewer->picImage_DragDrop(*form->picImage);
                got.page = viewer->picImage->image().toQImage().convertToFormat(QImage::Format_RGB32);
                return got;
            }
            file = Viewer_2::HandOverFile();
            break;
        }
        default: {
            pressProfile();
            const QStringList made = outputFiles();
            EXPECT_EQ(made.size(), 1) << made.join(u'|').toStdString() << " " << prompts().join(u'|').toStdString();
            if (made.isEmpty()) return got;
            file = outputFile(made.first());
            break;
        }
        }
        if (file.endsWith(QLatin1String(".pdf"))) {
            got.page = PdfTestFiles::popplerRender(file, position - 1, 300);
            const PdfReadBack::Document read = PdfReadBack::read(file);
            got.text = read.pageTexts.value(position - 1);
            got.hasText = true;
        } else {
            PixImage image;
            ImageFiles::PageTags tags;
            EXPECT_TRUE(ImageFiles::readPage(file, position, &image, &tags)) << file.toStdString();
            got.page = image.toQImage().convertToFormat(QImage::Format_RGB32);
            got.tag = tags.value(AnnotationTag::kTiffTag);
        }
        return got;
    }

    QStringList outputFiles() const { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString outputFile(const QString& name) const { return QDir(out).filePath(name); }

    static double darkShare(const QImage& page, const QRect& r) { return BlackOutChecks::darkShare(page, r); }

    OcrProgramFolder programFolder;
    QString printed;
    QString saveAs, saveType;
    QRect area;
    QSize pageSize;
};

struct Row
{
    Road road;
    Way way;
};

class OutgoingPagesTable : public OutgoingPagesTest, public ::testing::WithParamInterface<Row>
{
};

TEST_P(OutgoingPagesTable, TheBlackOutHidesItsWordsInWhatGoesOut)
{
    const Row row = GetParam();
    const int marked = prepare(row.road, row.way);
    ASSERT_FALSE(HasFailure());
    // Where the marked page lands in what goes out: the selection's second page; the
    // viewer shows one page.
    const bool viewer = row.road == Road::SendPage || row.road == Road::SendThumbnail || row.road == Road::DragPageView;
    const int position = viewer ? 1 : row.way == Way::SelectionFromPage2 && isProfile(row.road) ? 2 : marked;
    const Outgoing got = takeRoad(row.road, marked, position);
    ASSERT_FALSE(got.page.isNull()) << prompts().join(u'|').toStdString();

    if (row.road != Road::PrintNoAnnotations) {
        // The turn went out with the page.
        EXPECT_EQ(got.page.size(), pageSize);
    }
    if (keepsTag(row.road)) {
        // The program's own TIFF keeps the black-out as the page's annotation tag, where the
        // operator placed it.
        AnnotationModel model;
        ASSERT_TRUE(AnnotationTag::fromTagText(got.tag, model)) << got.tag.toStdString();
        bool found = false;
        for (int32_t layer : model.layerIds())
            for (const Annotation& item : model.layer(layer)->items())
                found = found || (AnnotationBurn::hidesWhatItCovers(item) && item.bounds() == area);
        EXPECT_TRUE(found) << got.tag.toStdString();
        return;
    }
    EXPECT_GT(darkShare(got.page, got.covered.adjusted(4, 4, -4, -4)), 0.97)
        << "under the black-out at " << got.covered.x() << "," << got.covered.y() << " "
        << got.covered.width() << "x" << got.covered.height();
    if (got.hasText) {
        for (const QString& word : kCovered)
            EXPECT_FALSE(got.text.contains(word, Qt::CaseInsensitive))
                << word.toStdString() << " in the text layer: " << got.text.toStdString();
        if (isSearchable(row.road) && row.way != Way::TurnedSinceSaved)
            EXPECT_TRUE(got.text.contains(QStringLiteral("invoice"))) << got.text.toStdString();
    }
}

std::vector<Row> allRows()
{
    std::vector<Row> rows;
    for (Road road : {Road::SaveAsTiff, Road::SaveAsImagePdf, Road::SaveAsSearchablePdf, Road::ProfileTiff,
                      Road::ProfileTiffBranded, Road::ProfileImagePdf, Road::ProfileImagePdfBranded,
                      Road::ProfileSearchablePdf, Road::ProfileSearchablePdfBranded, Road::PrintNoAnnotations,
                      Road::SendPage, Road::SendThumbnail, Road::DragPageView})
        for (Way way : {Way::DrawnNow, Way::SavedEarlier, Way::TurnedSinceSaved, Way::SelectionFromPage2})
            rows.push_back({road, way});
    return rows;
}

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = std::string(nameOf(info.param.road)) + "_" + nameOf(info.param.way);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, OutgoingPagesTable, ::testing::ValuesIn(allRows()), rowName);

} // namespace
