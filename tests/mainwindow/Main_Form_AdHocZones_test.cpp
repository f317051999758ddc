// The OCR window without "Auto Zone": each page opens the zone designer the main window
// installed, and only what the operator drags on the page is read.
#include "forms/InternalOCR_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/ZoneLayerView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/PixImage.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCRGlobals.h"
#include "support/MainFormTestBase.h"
#include "support/OcrProgramFolder.h"
#include "zdx/designer/DefineZones_Form.h"

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

namespace {

// The tests in this fixture play the operator inside answerModal. The OCR window is answered
// first, and its OCR button opens the zone designer while that click is still running, so a nested
// call answers the designer and drags the zone. A test must therefore set zone before it calls
// pressOCR. Afterwards results holds the recognised text and designersShown the number of
// designers opened.
class AdHocZonesTest : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        JobSettings_Class* job = root->CurrentJob();
        job->setOCRDictionary(QStringLiteral("English"));
        job->setUseBatchScanning(false);
        job->setOCRConfidenceThreshold(0);
        OcrProgramFolder().useFor(*root);
        // One page: two phrases, one above the other.
        QImage canvas(1700, 800, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            // The painter has a block of its own so that it has finished with the canvas before
            // the canvas is converted.
            QPainter painter(&canvas);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(60);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(150, 200, QStringLiteral("invoice number"));
            painter.drawText(150, 400, QStringLiteral("payment received"));
        }
        PixImage page =
            PixImage::fromQImage(canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
        page.setResolution(300, 300);
        const QString path = tmp.file(QStringLiteral("page.tif"));
        ASSERT_TRUE(ImageFiles::writePage(path, page, {}, ImageFiles::SaveOptions{}));
        form->gxLoadImageFile(path, QString(), 1, false, false);
        ASSERT_TRUE(form->isDocumentLoaded());
    }
    void TearDown() override
    {
        // The engine and the recognition globals outlive the fixture, so they are put back before
        // the base class tears down, or the next test would start with them.
        PLOCR_DLL::Reset();
        Recognition() = RecognitionGlobals{};
        MainFormTestBase::TearDown();
    }
    int answerModal(QWidget& window) override
    {
        if (auto* ocr = qobject_cast<InternalOCR_Form*>(&window)) {
            ocr->StartPage_TextBox->setText(QStringLiteral("1"));
            ocr->EndPage_TextBox->setText(QStringLiteral("1"));
            ocr->AutoZone_CheckBox->setChecked(false);
            ocr->OCR_Button->click();
            results = ocr->OCRResults_TextBox->toPlainText().simplified();
            ocr->Reject_Button->click();
            return ocr->result();
        }
        if (auto* designer = qobject_cast<DefineZones_Form*>(&window)) {
            ++designersShown;
            designer->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(designer));
            // Zoom and scroll are fixed, and pending events run, before fromPage turns the zone's
            // page corners into viewport points; a later change of view would put the drag
            // somewhere else.
            designer->picOCRzones->setZoom(1.0);
            designer->picOCRzones->setScrollPosition(QPoint(0, 0));
            QCoreApplication::processEvents();
            designer->Add_Button->click();
            QWidget* vp = designer->notNotate->viewport();
            const QPoint a = designer->notNotate->fromPage(zone.topLeft());
            const QPoint b = designer->notNotate->fromPage(zone.bottomRight());
            QTest::mousePress(vp, Qt::LeftButton, {}, a);
            QTest::mouseMove(vp, b);
            QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
            designer->Close_Button->click();
            return designer->result();
        }
        // Windows other than these two get the answer of the base class.
        return MainFormTestBase::answerModal(window);
    }
    void pressOCR()
    {
        QAction* button = form->menus->button(QStringLiteral("OCR"));
        ASSERT_TRUE(button->isEnabled());
        button->trigger();
    }

    QRect zone;
    QString results;
    int designersShown = 0;
};

TEST_F(AdHocZonesTest, OnlyTheZoneDraggedInTheDesignerIsRead)
{
    // The baselines lie at y 200 and 400 and the letters are 60 pixels high, so a zone from y 320
    // to 430 takes in the lower phrase and stays clear of the upper one.
    zone = QRect(QPoint(100, 320), QPoint(700, 430)); // around "payment received"
    boxes.queueAnswer(MsgBoxResult::OK);
    pressOCR();
    EXPECT_EQ(designersShown, 1);
    EXPECT_TRUE(results.contains(QStringLiteral("payment"))) << results.toStdString();
    EXPECT_FALSE(results.contains(QStringLiteral("invoice"))) << results.toStdString();
}

} // namespace
