// What leaves the program is what the operator sees. A letter whose third line lies under a
// black-out goes out by every road the main window offers (File > Save of a TIFF and of a PDF
// document, File > Save As each type, Profile to a TIFF and to each kind of PDF with "Brand
// Annotations Into Images" off and on, Print to the PDF printer with "No Annotations", the
// second viewer's Send Page, Send Thumbnail and a page view dragged onto it, the "Email"
// button for a TIFF and a PDF document (the mail read back from a real SMTP server; with the
// batch-scanning interface the document profiled to a PDF and mailed), a profiled PDF then
// sent by Admin > Upload's Run into the archive, Profile into the DM library through its
// client's stand-in, the text of the operator's OCR (either engine) that profiling puts
// beside the document, and the page view's three copies to the clipboard) in four ways: the black-out drawn now and not yet saved, saved with the
// page earlier, saved and the page turned since, and on page 3 of a selection of pages 2 and 3
// chosen with Ctrl+click. Wherever the form carries no annotation tag, the pixels under the
// black-out are dark and its words are in no text (a PDF's text layer read back by poppler,
// the OCR text); the program's own TIFF keeps it as its annotation tag; a turned page goes out
// turned.

#include "capture/Pages_Code.h"
#include "connectors/common/UploadGlobals.h"
#include "forms/DmClientWindows.h"
#include "forms/InternalOCR_Form.h"
#include "forms/OmniPageOCR_Form.h"
#include "forms/Print_Dialog.h"
#include "forms/SendEmail_Form.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/OutgoingRoads.h"
#include "mainwindow/Viewer_2.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/dms/hummingbird/DocsOpen.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/print/PagePrinter.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "settings/UserSettings_Class.h"
#include "support/BlackOutChecks.h"
#include "support/OcrProgramFolder.h"
#include "support/PdfReadBack.h"
#include "support/PdfTestFiles.h"
#include "support/ProfileWindowTestBase.h"
#include "support/SmtpTestServer.h"
#include "support/SmtpUserSettings.h"
#include "upload/Email_Code.h"
#include "upload/VelmoraArchiver_Code.h"
#include "upload/admin/Upload_Form.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

enum class Road {
    SaveTiffDocument,
    SavePdfDocument,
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
    EmailTiffDocument,
    EmailPdfDocument,
    EmailProfiledPdf,
    UploadImagePdf,
    UploadSearchablePdf,
    DmProfileTiff,
    DmProfilePdf,
    ProfileOcrText,
    ProfileOcrTextSecondEngine,
    CopyFullPage,
    CopyDisplayedArea,
    CopySelectedArea,
};

enum class Way { DrawnNow, SavedEarlier, TurnedSinceSaved, SelectionFromPage2 };

const char* nameOf(Road road)
{
    switch (road) {
    case Road::SaveTiffDocument: return "Save of a TIFF document";
    case Road::SavePdfDocument: return "Save of a PDF document";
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
    case Road::EmailTiffDocument: return "Email of a TIFF document";
    case Road::EmailPdfDocument: return "Email of a PDF document";
    case Road::EmailProfiledPdf: return "Email profiled to an image PDF";
    case Road::UploadImagePdf: return "Upload of a profiled image PDF";
    case Road::UploadSearchablePdf: return "Upload of a profiled searchable PDF";
    case Road::DmProfileTiff: return "Profile into the DM library as TIFF";
    case Road::DmProfilePdf: return "Profile into the DM library as PDF";
    case Road::ProfileOcrText: return "OCR text beside a profiled document";
    case Road::ProfileOcrTextSecondEngine: return "second engine's OCR text beside a profiled document";
    case Road::CopyFullPage: return "Full Page To Clipboard";
    case Road::CopyDisplayedArea: return "Displayed Area To Clipboard";
    case Road::CopySelectedArea: return "Selected Area To Clipboard";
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
           road == Road::ProfileSearchablePdfBranded || road == Road::UploadImagePdf ||
           road == Road::UploadSearchablePdf || road == Road::DmProfilePdf || road == Road::EmailProfiledPdf;
}
bool isProfile(Road road)
{
    return (road >= Road::ProfileTiff && road <= Road::ProfileSearchablePdfBranded) ||
           (road >= Road::EmailProfiledPdf && road <= Road::ProfileOcrTextSecondEngine);
}
bool isSearchable(Road road)
{
    return road == Road::SaveAsSearchablePdf || road == Road::ProfileSearchablePdf ||
           road == Road::ProfileSearchablePdfBranded || road == Road::UploadSearchablePdf;
}
// The document was opened from a PDF (it has no annotation tag of its own to keep).
bool isPdfDocument(Road road)
{
    return road == Road::SavePdfDocument || road == Road::EmailPdfDocument;
}
// The "Email" button: the document as it is with the simple interface; with the
// batch-scanning interface, profiled and the profiled file mailed.
bool isEmail(Road road)
{
    return road == Road::EmailTiffDocument || road == Road::EmailPdfDocument || road == Road::EmailProfiledPdf;
}
bool isUpload(Road road)
{
    return road == Road::UploadImagePdf || road == Road::UploadSearchablePdf;
}
bool isDm(Road road)
{
    return road == Road::DmProfileTiff || road == Road::DmProfilePdf;
}
// File > Save goes with the batch-scanning interface: the name the document came with.
bool isPlainSave(Road road)
{
    return road == Road::SaveTiffDocument || road == Road::SavePdfDocument;
}
bool isBranded(Road road)
{
    return road == Road::ProfileTiffBranded || road == Road::ProfileImagePdfBranded ||
           road == Road::ProfileSearchablePdfBranded;
}
// Profiling asks for the operator's OCR of the document, and puts its text beside it.
bool withOcrText(Road road)
{
    return road == Road::ProfileOcrText || road == Road::ProfileOcrTextSecondEngine;
}
// The page view's "Copy" items: the page in view, or part of it, to the clipboard.
bool isClipboard(Road road)
{
    return road == Road::CopyFullPage || road == Road::CopyDisplayedArea || road == Road::CopySelectedArea;
}
bool keepsTag(Road road)
{
    return road == Road::SaveAsTiff || road == Road::ProfileTiff || road == Road::SaveTiffDocument ||
           road == Road::EmailTiffDocument || road == Road::DmProfileTiff || withOcrText(road);
}

// The letter: four lines of words at 300 dpi; the third line is the one blacked out, and
// its words are found nowhere else in the document.
const QList<QStringList> kLines = OutgoingRoads::letterLines();
const QStringList kCovered = kLines[2];

class OutgoingPagesTest : public ProfileWindowTestBase, public OutgoingRoads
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
        restore();
        VelmoraArchiver_Code::ResetArchiveStore();
        UploadState() = UploadGlobals();
        PLOCR_DLL::Reset();
        Recognition() = RecognitionGlobals{};
        OCR_Code::SecondEngine() = OCR_Code::SecondEngineGlobals();
        ProfileWindowTestBase::TearDown();
    }

    int answerModal(QWidget& window) override
    {
        QCoreApplication::processEvents();
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            if (acceptProposedName) {
                saveAs = dialog->selectedFiles().value(0);
                return int(QDialog::Accepted);
            }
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
        if (auto* mail = qobject_cast<SendEmail_Form*>(&window)) return sendAsOperator(*mail);
        if (auto* upload = qobject_cast<Upload_Form*>(&window)) {
            upload->cmdRun->click();
            uploadStatus = upload->txtStatus->text();
            return 0;
        }
        if (auto* profile = qobject_cast<DmProfile_Form*>(&window)) {
            // The DM client's profile form: the document named, then OK.
            profile->findChild<QLineEdit*>(QStringLiteral("txt_DOCNAME"))->setText(QStringLiteral("Letter"));
            profile->OK_Button->click();
            return profile->result();
        }
        if (auto* ocr = qobject_cast<InternalOCR_Form*>(&window)) {
            ocrWindow = "InternalOCR_Form";
            // The page carrying the black-out, read whole ("Auto Zone"), and the text accepted.
            ocr->StartPage_TextBox->setText(QString::number(ocrPage));
            ocr->EndPage_TextBox->setText(QString::number(ocrPage));
            ocr->AutoZone_CheckBox->setChecked(true);
            ocr->OCR_Button->click();
            ocr->Accept_Button->click();
            return ocr->result();
        }
        if (auto* ocr = qobject_cast<OmniPageOCR_Form*>(&window)) {
            ocrWindow = "OmniPageOCR_Form";
            ocr->txtStartPage->setText(QString::number(ocrPage));
            ocr->txtEndPage->setText(QString::number(ocrPage));
            ocr->cmdOCR->click();
            ocr->cmdAccept->click();
            return ocr->result();
        }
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
    static QString tagWith(const QRect& area) { return BlackOutChecks::blackOutTag(area); }

    // Writes the three-page letter (the black-out saved with page `marked` unless it is
    // drawn now) and loads it; as a PDF (which keeps no annotations) with asPdf.
    void loadLetter(int marked, bool saved, bool asPdf)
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
        if (!asPdf) {
            form->gxLoadImageFile(path, QString(), 1, false, false);
            ASSERT_TRUE(form->isDocumentLoaded());
            return;
        }
        const QString pdf = tmp.file(QStringLiteral("letter.pdf"));
        QFile::remove(pdf);
        ASSERT_TRUE(PdfImageWriter::writeTiff(path, pdf));
        form->gxLoadImageFile(pdf, QString(), 1, false, false);
        ASSERT_TRUE(form->isDocumentLoaded());
        ASSERT_EQ(form->doc.mcOriginalFileName, pdf);
        // The pages as the PDF was opened: the black-out goes where the line is on them.
        PixImage opened;
        ASSERT_TRUE(ImageFiles::readPage(form->doc.mcFileName, 1, &opened, nullptr));
        const QSize size = opened.toQImage().size();
        const double sx = double(size.width()) / pageSize.width(), sy = double(size.height()) / pageSize.height();
        area = QRectF(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy).toAlignedRect();
        pageSize = size;
        renderDpi = int(std::lround(opened.xResolution()));
    }

    void drawBlackOut() { OutgoingRoads::drawBlackOut(*form, area); }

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
        QByteArray settings;
        if (isUpload(road)) {
            // The upload type the operator runs: each row's document into the archive.
            uploadIndex = tmp.file(QStringLiteral("in/batch.csv"));
            QDir().mkpath(QFileInfo(uploadIndex).absolutePath());
            settings = "\r\n[Upload]\r\nUploadNames=\"Arch\"\r\nLastUploadName=\"Arch\"\r\n\r\n[Upload_Arch]\r\n"
                       "EDRMSTab=\"Velmora Archiver\"\r\nFieldDelimiter=\",\"\r\nHaltOnError=False\r\n"
                       "SingleLogFile=False\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n"
                       "InputFieldNumber2=3\r\nVelmArchiveStoreIndexes=False\r\nVelmArchiveDiscPath=\"" +
                       archive().toUtf8() + "\"\r\nInputTextFile=\"" + uploadIndex.toUtf8() + "\"\r\n";
        }
        if (isDm(road)) {
            keys += "IntegrationType=\"POWERDOCS40\"\r\nMultiPage=True\r\nProfileAppName=\"IMAGING\"\r\n";
            settings += "ProfileAppName=\"IMAGING\"\r\n";
        }
        if (withOcrText(road)) keys += "OCREachDocument=True\r\nOCRDictionary=English\r\n";
        if (road == Road::ProfileOcrTextSecondEngine) keys += "OCR_Engine=2\r\n";
        if (isPdf(road) && isProfile(road)) keys += "ProfileFileType=\"PDF\"\r\n";
        if (isSearchable(road) && isProfile(road)) keys += "UseTextSearchablePDF=True\r\nOCRDictionary=English\r\n";
        if (isBranded(road)) keys += "BrandAnnotationsIntoImages=True\r\n";
        // Only profiling takes the selection; the other roads take the whole document, whose
        // third page carries the black-out.
        const bool selecting = way == Way::SelectionFromPage2 && isProfile(road);
        if (selecting)
            keys += "UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n";
        useSettings(settings, keys);
        EXPECT_TRUE(Audit_Code::PrepareAuditDatabase());
        programFolder.useFor(*root);
        RequireUserSettings().setUseBatchScanningInterface(isProfile(road) || isPlainSave(road));
        if (isEmail(road)) useMailServer();
        if (isDm(road)) useDmLibrary();

        const int marked = way == Way::SelectionFromPage2 ? 3 : 1;
        const bool pdfDocument = isPdfDocument(road);
        loadLetter(marked, way != Way::DrawnNow && !pdfDocument, pdfDocument);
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
        if (way == Way::DrawnNow || pdfDocument) drawBlackOut();
        if (pdfDocument && way != Way::DrawnNow) {
            // A PDF keeps no annotations: "saved earlier" is the black-out written into the
            // document's pages when the operator went to another page, then back.
            for (int box = 0; box < int(form->picThumb.size()); ++box)
                if (form->thumbnailPage(box) != marked && form->thumbnailPage(box) > 0) {
                    form->picThumb_Click(box);
                    break;
                }
            EXPECT_NE(form->doc.mnViewedPage, marked);
            EXPECT_FALSE(form->doc.mbChanged);
            form->JumpToPage(marked, true);
            EXPECT_EQ(form->doc.mnViewedPage, marked);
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
        ocrPage = selecting ? 2 : marked;
        return marked;
    }

    // The "Email" button's mail goes to a real SMTP server on this machine.
    void useMailServer()
    {
        QString why;
        ASSERT_TRUE(OutgoingRoads::useMailServer(&why)) << why.toStdString();
    }
    // The DM client's stand-in over a library of its own, the operator logged on.
    void useDmLibrary()
    {
        QString why;
        ASSERT_TRUE(OutgoingRoads::useDmLibrary(tmp.file(QStringLiteral("dm")), &why)) << why.toStdString();
    }
    QString archive() const { return tmp.file(QStringLiteral("archive")); }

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
        case Road::CopyFullPage:
        case Road::CopyDisplayedArea:
        case Road::CopySelectedArea: {
            // An area is copied with the palette closed, as the window asks.
            QAction* tools = form->menus->button(QStringLiteral("Tools"));
            if (road == Road::CopySelectedArea && tools->isChecked()) tools->trigger();
            form->show();
            form->mnuZoomPercentage_Click(3); // 100 %
            form->picImage->setScrollPosition(area.topLeft() - QPoint(40, 40));
            QGuiApplication::clipboard()->clear();
            QRect taken(QPoint(0, 0), pageSize);
            if (road == Road::CopyDisplayedArea) {
                taken = QRect(form->picImage->scrollPosition(), form->picImage->viewport()->size()) & taken;
                form->menus->mnuCopyItems[1]->trigger();
            } else if (road == Road::CopySelectedArea) {
                form->menus->mnuCopyItems[2]->trigger();
                // A band drawn round the black-out with the pointer.
                taken = area.adjusted(-30, -30, 30, 30) & taken;
                QWidget* viewport = form->picImage->viewport();
                const auto at = [&](QPoint p) { return form->picImage->imageToWidget(QPointF(p)).toPoint(); };
                QTest::mousePress(viewport, Qt::LeftButton, {}, at(taken.topLeft()));
                QTest::mouseMove(viewport, at(taken.center()));
                QTest::mouseMove(viewport, at(taken.topLeft() + QPoint(taken.width(), taken.height())));
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(taken.topLeft() + QPoint(taken.width(), taken.height())));
            } else {
                form->menus->mnuCopyItems[0]->trigger();
            }
            got.page = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(got.page.size(), taken.size()) << prompts().join(u'|').toStdString();
            got.covered = (area & taken).translated(-taken.topLeft());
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
        case Road::SaveTiffDocument:
        case Road::SavePdfDocument:
            // The name the document came with, in the job's output folder.
            acceptProposedName = true;
            form->menus->mnuSaveImage->trigger();
            EXPECT_EQ(QFileInfo(saveAs).fileName(), road == Road::SavePdfDocument ? QStringLiteral("letter.pdf")
                                                                                  : QStringLiteral("letter.tif"));
            file = saveAs;
            break;
        case Road::EmailTiffDocument:
        case Road::EmailPdfDocument:
        case Road::EmailProfiledPdf: {
            QAction* email = form->menus->button(QStringLiteral("Email"));
            email->setVisible(true);
            email->setEnabled(true);
            email->trigger();
            // The attachment as the server got it.
            QString name, why;
            file = mailedAttachment(tmp.file(QStringLiteral("mailed")), &name, &why);
            EXPECT_FALSE(file.isEmpty()) << why.toStdString() << " " << prompts().join(u'|').toStdString();
            if (file.isEmpty()) return got;
            if (road != Road::EmailProfiledPdf)
                EXPECT_EQ(name, road == Road::EmailPdfDocument ? QStringLiteral("letter.pdf") : QStringLiteral("letter.tif"));
            break;
        }
        case Road::DmProfileTiff:
        case Road::DmProfilePdf: {
            pressProfile();
            const QList<HummingbirdDm::StoredDocument> documents = dmStore->documents();
            EXPECT_EQ(documents.size(), 1) << prompts().join(u'|').toStdString();
            if (documents.isEmpty() || documents[0].versions.isEmpty()) return got;
            file = documents[0].versions[0].file;
            break;
        }
        default: {
            // "Do you want to OCR this document?": Yes.
            if (withOcrText(road)) boxes.queueAnswer(MsgBoxResult::Yes);
            pressProfile();
            if (withOcrText(road)) {
                EXPECT_TRUE(prompts().contains(QStringLiteral("Do you want to OCR this document?")))
                    << prompts().join(u'|').toStdString();
                EXPECT_EQ(ocrWindow, road == Road::ProfileOcrText ? "InternalOCR_Form" : "OmniPageOCR_Form");
            }
            QStringList made = outputFiles();
            if (withOcrText(road)) {
                // The operator's OCR text goes beside the document.
                const QStringList texts = made.filter(QStringLiteral("_OCR.TXT"), Qt::CaseInsensitive);
                EXPECT_EQ(texts.size(), 1) << made.join(u'|').toStdString();
                if (texts.isEmpty()) return got;
                got.text = QString::fromUtf8(TempFolder::read(outputFile(texts.first())));
                got.hasText = true;
                made.removeAll(texts.first());
            }
            EXPECT_EQ(made.size(), 1) << made.join(u'|').toStdString() << " " << prompts().join(u'|').toStdString();
            if (made.isEmpty()) return got;
            file = outputFile(made.first());
            if (isUpload(road)) {
                // The profiled document listed in an index file, and Admin > Upload's Run.
                tmp.write(QStringLiteral("in/batch.csv"), file.toUtf8() + ",Acme,R1\r\n");
                form->menus->Admin_MenuItem[3]->trigger();
                EXPECT_EQ(uploadStatus, QStringLiteral("Upload completed.")) << prompts().join(u'|').toStdString();
                const QStringList archived =
                    QDir(archive() + QStringLiteral("/Documents")).entryList(QDir::Files, QDir::Name);
                EXPECT_EQ(archived.size(), 1) << archived.join(u'|').toStdString();
                if (archived.isEmpty()) return got;
                file = archive() + QStringLiteral("/Documents/") + archived.first();
            }
            break;
        }
        }
        if (TempFolder::read(file).startsWith("%PDF")) {
            got.page = PdfTestFiles::popplerRender(file, position - 1, renderDpi);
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
    bool acceptProposedName = false; // the save dialog is accepted with the name it proposes
    QString uploadIndex, uploadStatus;
    int ocrPage = 1;   // the OCR window's page that carries the black-out
    std::string ocrWindow; // the OCR window that opened
    int renderDpi = 300; // a PDF that went out is read back at the pages' own resolution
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
    const int position = viewer || isClipboard(row.road) ? 1 : row.way == Way::SelectionFromPage2 && isProfile(row.road) ? 2 : marked;
    const Outgoing got = takeRoad(row.road, marked, position);
    ASSERT_FALSE(got.page.isNull()) << prompts().join(u'|').toStdString();

    if (row.road != Road::PrintNoAnnotations && row.road != Road::CopyDisplayedArea &&
        row.road != Road::CopySelectedArea) {
        // The turn went out with the page (a copied area shows it by where the black-out lies).
        EXPECT_EQ(got.page.size(), pageSize);
    }
    if (got.hasText) {
        for (const QString& word : kCovered)
            EXPECT_FALSE(got.text.contains(word, Qt::CaseInsensitive))
                << word.toStdString() << " in the text: " << got.text.toStdString();
        // A document that came as an image PDF is saved as one, with no text added.
        if (row.road == Road::SavePdfDocument) EXPECT_EQ(got.text.trimmed(), QString());
        if ((isSearchable(row.road) || withOcrText(row.road)) && row.way != Way::TurnedSinceSaved)
            EXPECT_TRUE(got.text.contains(QStringLiteral("invoice"), Qt::CaseInsensitive)) << got.text.toStdString();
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
}

std::vector<Row> allRows()
{
    std::vector<Row> rows;
    for (Road road : {Road::SaveTiffDocument, Road::SavePdfDocument, Road::SaveAsTiff, Road::SaveAsImagePdf,
                      Road::SaveAsSearchablePdf, Road::ProfileTiff, Road::ProfileTiffBranded, Road::ProfileImagePdf,
                      Road::ProfileImagePdfBranded, Road::ProfileSearchablePdf, Road::ProfileSearchablePdfBranded,
                      Road::PrintNoAnnotations, Road::SendPage, Road::SendThumbnail, Road::DragPageView,
                      Road::EmailTiffDocument, Road::EmailPdfDocument, Road::EmailProfiledPdf, Road::UploadImagePdf,
                      Road::UploadSearchablePdf, Road::DmProfileTiff, Road::DmProfilePdf, Road::ProfileOcrText,
                      Road::ProfileOcrTextSecondEngine, Road::CopyFullPage, Road::CopyDisplayedArea,
                      Road::CopySelectedArea})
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
