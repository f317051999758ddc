// The index panel reads each field by its recognition type and completes the values, from
// the operator's start: a ZDX job, a form with tick boxes and a printed reference loaded as
// the working document, F4 pressed, then Next Zone field by field. OMR and ICR fields are
// read by their own readers, a keyed field takes part of the ICR value by extraction, a
// sequence field its number, a barcode-bound field the document's barcode instead of its
// zone, lookup lists are built from earlier fields by bound queries on a SQLite file
// through ODBC, and the browse button fills a field with a folder below the output folder.

#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/PageView.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/BarcodeGlobals.h"
#include "recognition/OCR_Code_OMR.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "recognition/TickBoxPages.h"
#include "recognition/ZoneFormPages.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/OcrProgramFolder.h"
#include "support/OdbcStrings.h"
#include "support/StateWait.h"
#include "support/ZdxWindowTestBase.h"
#include "zdx/entry/IndexPanel.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

class IndexPanelRecognitionTest : public ZdxWindowTestBase
{
protected:
    ZDX_Field_Class& addField(const QString& name, const QRect& zone = QRect())
    {
        ZDX_Class& z = *root->CurrentZDX();
        EXPECT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
        ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
        f.setName(name);
        if (!zone.isNull())
            f.SetZoneRect(ZoneRect{zone.left(), zone.right() + 1, zone.top(), zone.bottom() + 1});
        return f;
    }

    // A 300 dpi form: a filled and an empty tick box, and a printed reference below them.
    QRect drawFormPage(const QString& path, QList<QRect>& boxes)
    {
        const TickBoxPages::TickForm ticks =
            TickBoxPages::drawTickForm(300, {TickBoxPages::Mark::Filled, TickBoxPages::Mark::Empty});
        QImage canvas(1600, 900, QImage::Format_Grayscale8);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.drawImage(0, 0, ticks.page.toQImage());
        p.setPen(Qt::black);
        p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 12));
        p.drawText(120, 670, QStringLiteral("INV 40213"));
        p.end();
        PixImage page = PixImage::fromQImage(canvas);
        page.setResolution(300, 300);
        EXPECT_TRUE(ZoneFormPages::writePages(path, {page}));
        boxes = ticks.boxes;
        return QRect(80, 580, 900, 130);
    }

    void nextZone(int expectedField)
    {
        form->indexPanel->NextZone_Button->click();
        ASSERT_EQ(form->indexPanel->PanelFieldIndex(), expectedField);
    }

    int answerModal(QWidget& window) override
    {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        if (!dialog || chosenFolder.isEmpty()) return int(QDialog::Rejected);
        dialogTitle = dialog->windowTitle();
        dialogStart = dialog->directory().absolutePath();
        dialog->setDirectory(chosenFolder);
        static_cast<QDialog*>(dialog)->accept();
        return dialog->result();
    }
    QString chosenFolder, dialogTitle, dialogStart;
};

TEST_F(IndexPanelRecognitionTest, EachFieldIsReadByItsReaderAndCompletedThroughThePanel)
{
    useZdxJob();
    ZDX_Class& z = *root->CurrentZDX();
    ASSERT_TRUE(z.TemplatePages().AddNew(-1, -1));
    z.TemplatePages().item_index(0)->setHorizontalResolution(300);
    z.TemplatePages().item_index(0)->setVerticalResolution(300);
    const QString path = tmp.file(QStringLiteral("form.tif"));
    QList<QRect> boxes;
    const QRect reference = drawFormPage(path, boxes);

    for (int k = 0; k < 2; ++k) {
        ZDX_Field_Class& omr = addField(QStringLiteral("Option %1").arg(k + 1), boxes[k]);
        omr.setUseZoneAsOMRZone(true);
        omr.setZoneOMRBorderPercentage(15);
        omr.setHitFillMinimumPercentage(8);
        omr.setHitFillQuestionablePercentage(3);
        omr.setHitFillMaximumPercentage(90);
        omr.setHitValue(QStringLiteral("Y"));
        omr.setMissValue(QStringLiteral("N"));
    }
    ZDX_Field_Class& icr = addField(QStringLiteral("Reference"), reference);
    icr.setUseZoneAsICRZone(true);
    icr.setICROCRType(1);
    icr.setICRConfidenceThreshold(0);
    // Keyed, but with a zone: never read; its value is item 2 of the reference.
    ZDX_Field_Class& number = addField(QStringLiteral("Number"), reference);
    number.setPreviousValueField(3);
    number.setSplitDelimiter(QStringLiteral(" "));
    number.setExtractItem(2);
    ZDX_Field_Class& sequence = addField(QStringLiteral("Sequence"));
    sequence.setFieldSequenceNumber(7);
    // Bound to the document barcode: the barcode value, not its zone.
    ZDX_Field_Class& bound = addField(QStringLiteral("Batch"), reference);
    bound.setUseZoneAsICRZone(true);
    bound.setICROCRType(1);
    bound.setUseBarcode(true);
    ZDX_Field_Class& folder = addField(QStringLiteral("Folder"));
    folder.setUseBrowseDialogDirectoryName(true);
    form->gxLoadImageFile(path);
    ASSERT_TRUE(form->isDocumentLoaded());
    Startup().InputFileBaseName = QStringLiteral("A123");
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    pressProfile();
    ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";

    EXPECT_EQ(form->FieldValue(0), QStringLiteral("Y")) << OCR_Code::OMRFillPercentText().toStdString();
    nextZone(1);
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("N")) << OCR_Code::OMRFillPercentText().toStdString();
    nextZone(2);
    EXPECT_EQ(form->FieldValue(2).trimmed(), QStringLiteral("INV 40213"));
    nextZone(3);
    EXPECT_EQ(form->FieldValue(3), QStringLiteral("40213"));
    nextZone(4);
    EXPECT_EQ(form->FieldValue(4), QStringLiteral("7"));
    // The document's barcode, as profiling leaves it for the panel.
    Barcodes().FoundBarcodeValue = QStringLiteral("B-77");
    Barcodes().FoundBarcodeMaskValue = QStringLiteral("B-77");
    nextZone(5);
    EXPECT_EQ(form->FieldValue(5), QStringLiteral("B-77"));
    nextZone(6);

    // The browse button: a folder below the output folder gives its part below it.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/2024/Jan")));
    QPushButton* browse = form->indexPanel->cmdBrowseFolder[6];
    ASSERT_TRUE(browse->isVisibleTo(form.get()));
    chosenFolder = out + QStringLiteral("/2024/Jan");
    browse->click();
    EXPECT_EQ(dialogTitle, QStringLiteral("Select Output Directory"));
    EXPECT_EQ(dialogStart, out);
    EXPECT_EQ(form->FieldValue(6), QStringLiteral("2024/Jan"));
    // A sibling whose name only begins with the output folder's is outside it.
    const QString outbox = out + QStringLiteral("box/2024");
    ASSERT_TRUE(QDir().mkpath(outbox));
    chosenFolder = outbox;
    browse->click();
    EXPECT_EQ(form->FieldValue(6), QString());
    // So is a folder whose name differs from the output folder's in letter case only: the
    // file system tells them apart.
    const QString otherCase = QFileInfo(out).path() + u'/' + QFileInfo(out).fileName().toUpper();
    ASSERT_TRUE(QDir().mkpath(otherCase + QStringLiteral("/2024")));
    form->indexPanel->setFieldValue(6, QStringLiteral("before"));
    chosenFolder = otherCase + QStringLiteral("/2024");
    browse->click();
    EXPECT_EQ(form->FieldValue(6), QString());
    // A cancelled dialog keeps the value.
    form->indexPanel->setFieldValue(6, QStringLiteral("kept"));
    chosenFolder.clear();
    browse->click();
    EXPECT_EQ(form->FieldValue(6), QStringLiteral("kept"));
    EXPECT_FALSE(Startup().IndexingBusy);
    // F3 in the main window presses the current field's browse button.
    chosenFolder = out + QStringLiteral("/2024");
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(form->FieldValue(6), QStringLiteral("2024"));
}

TEST_F(IndexPanelRecognitionTest, LookupListsAreBuiltFromEarlierFieldsWithTheRetainedValueAndOneRowSelected)
{
    if (OdbcStrings::sqliteDriverPath().isEmpty()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    const QString dbFile = tmp.file(QStringLiteral("clients.db"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("panelLookupSeed"));
        db.setDatabaseName(dbFile);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Clients (Code TEXT, Name TEXT, Region TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Clients VALUES ('A1', 'O''Brien \"Q\"', 'North''s'), "
                                          "('B2', 'Beta', 'North''s'), ('C3', 'Gamma', 'South')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("panelLookupSeed"));
    useZdxJob();
    ZDX_Class& z = *root->CurrentZDX();
    ASSERT_TRUE(z.TemplatePages().AddNew(-1, -1));
    // The region keyed before (its preset here) is bound into the queries, quote and all.
    addField(QStringLiteral("Region")).setDefault(QStringLiteral("North's"));
    auto lookup = [&](const QString& name, const QString& sql) -> ZDX_Field_Class& {
        ZDX_Field_Class& f = addField(name);
        f.setZDXEnableODBCLookup(true);
        f.setZDXRebuildODBCLookupList(4);
        f.setZDXODBCDSN(OdbcStrings::sqliteConnectionString(dbFile));
        f.setZDXODBCSQLStatement(sql);
        return f;
    };
    lookup(QStringLiteral("Client"),
           QStringLiteral("SELECT Code, Name FROM Clients WHERE Region = '<<F1>>' ORDER BY Code"))
        .setRetainedValue(QStringLiteral(" b2||beta "));
    lookup(QStringLiteral("Only"),
           QStringLiteral("SELECT Name FROM Clients WHERE Region = '<<F1>>' AND Code = 'A1'"));
    lookup(QStringLiteral("None"), QStringLiteral("SELECT Name FROM Clients WHERE Region = 'East'"));

    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    pressProfile();
    ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("North's"));

    nextZone(1);
    QComboBox* client = form->indexPanel->ZoneValue_ComboBox[1];
    ASSERT_EQ(client->count(), 2);
    EXPECT_EQ(client->itemText(0), QStringLiteral("A1||O'Brien 'Q'"));
    EXPECT_EQ(client->itemText(1), QStringLiteral("B2||Beta"));
    // The retained text as it was kept, blanks and all.
    EXPECT_EQ(form->FieldValue(1), QStringLiteral(" b2||beta "));
    EXPECT_FALSE(Indexing().LastODBCLookupKey.value(1).isEmpty());

    nextZone(2);
    ASSERT_EQ(form->indexPanel->ZoneValue_ComboBox[2]->count(), 1);
    EXPECT_EQ(form->FieldValue(2), QStringLiteral("O'Brien 'Q'"));

    // No rows: one empty item, logged.
    nextZone(3);
    ASSERT_EQ(form->indexPanel->ZoneValue_ComboBox[3]->count(), 1);
    EXPECT_EQ(form->FieldValue(3), QString());
    bool logged = false;
    for (const QString& line : this->logged())
        logged = logged || line.contains(QStringLiteral("Zero rows returned by ODBC query"));
    EXPECT_TRUE(logged);
}

TEST_F(IndexPanelRecognitionTest, TheViewFitsTheWidthOnAShownZoneAndTakesTheDefaultPositionForAHiddenOne)
{
    useZdxJob();
    ZDX_Class& z = *root->CurrentZDX();
    ASSERT_TRUE(z.TemplatePages().AddNew(-1, -1));
    z.TemplatePages().item_index(0)->setHorizontalResolution(300);
    z.TemplatePages().item_index(0)->setVerticalResolution(300);
    z.setDefaultViewerImagePosition(4);
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 2);
    const QRect low = page.fields[1].zone.translated(0, 2000);
    addField(QStringLiteral("Low"), low);
    addField(QStringLiteral("Hidden"), page.fields[0].zone).setHideZoneFromOperator(true);
    const QString path = tmp.file(QStringLiteral("form.tif"));
    ASSERT_TRUE(ZoneFormPages::writePages(
        path, {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1})}));
    form->resize(1000, 800);
    form->show();
    form->gxLoadImageFile(path);
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    pressProfile();
    ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";

    // A zone low on the page: Fit To Width, scrolled down so that the outline is in sight.
    PageView* view = form->picImage;
    const QRectF shown = view->imageToWidget(QRectF(low));
    EXPECT_TRUE(view->viewport()->rect().intersects(shown.toAlignedRect()))
        << shown.top() << " in a viewport of height " << view->viewport()->height();
    EXPECT_GT(view->scrollPosition().y(), 0);
    QRect outline;
    EXPECT_TRUE(form->zoneOutline(outline));
    EXPECT_EQ(outline, low) << "the outline is an annotation over the zone";

    // A zone hidden from the operator: 50 %, the right part of the page's top, no outline.
    nextZone(1);
    EXPECT_DOUBLE_EQ(view->zoom(), 0.5);
    EXPECT_GT(view->scrollPosition().x(), 0);
    EXPECT_EQ(view->scrollPosition().y(), 0);
    EXPECT_FALSE(form->zoneOutline(outline));
    EXPECT_FALSE(form->picImage->hasRubberBand());
}

TEST_F(IndexPanelRecognitionTest, ARectangleDrawnAfterAddZoneIsReadIntoTheField)
{
    useZdxJob();
    ZDX_Class& z = *root->CurrentZDX();
    ASSERT_TRUE(z.TemplatePages().AddNew(-1, -1));
    z.TemplatePages().item_index(0)->setHorizontalResolution(300);
    z.TemplatePages().item_index(0)->setVerticalResolution(300);
    const QString path = tmp.file(QStringLiteral("form.tif"));
    QList<QRect> boxes;
    const QRect reference = drawFormPage(path, boxes);
    // An ICR field without a predefined zone: nothing is read until the operator draws.
    ZDX_Field_Class& icr = addField(QStringLiteral("Reference"));
    icr.setUseZoneAsICRZone(true);
    icr.setICROCRType(1);
    icr.setICRConfidenceThreshold(0);
    icr.setZoneCoordinates(false);
    form->resize(1000, 800);
    form->show();
    form->gxLoadImageFile(path);
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    pressProfile();
    ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    EXPECT_EQ(form->FieldValue(0), QString());
    QRect outline;
    ASSERT_FALSE(form->zoneOutline(outline));
    ASSERT_FALSE(form->picImage->hasRubberBand());

    form->indexPanel->cmdAddZone->click();
    ASSERT_TRUE(form->picImage->rubberBandOnDrag());
    // The operator drags over the printed reference on the page view.
    PageView* view = form->picImage;
    view->setZoom(0.5);
    QCoreApplication::processEvents();
    view->setScrollPosition(QPoint(0, 0));
    const QPoint from = view->imageToWidget(QPointF(reference.topLeft())).toPoint();
    const QPoint to = view->imageToWidget(QPointF(reference.bottomRight())).toPoint();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view->viewport(), (from + to) / 2);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->FieldValue(0).trimmed(), QStringLiteral("INV 40213"));
    EXPECT_FALSE(form->doc.mbChanged) << "the rectangle drawn to read a zone is no mark";
    EXPECT_FALSE(Startup().IndexingBusy);
    EXPECT_TRUE(form->isEnabled());
}
