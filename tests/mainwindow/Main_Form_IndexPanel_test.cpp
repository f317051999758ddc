// The index panel from the operator's start: a ZDX job on a fresh data folder, a filled
// form loaded as the working document and F4 pressed. The first pass opens the panel and
// stops profiling; the first field is processed, its zone outlined on its page and its
// value read. Also: "_Bypass" profiles without the panel, retained values carry to the
// next document with their width, imported index values and zone exceptions, a damaged
// index file, focus that must not process a field twice, and outlines on shifted and
// turned scans aligned by registration points.

#include "forms/ChooseFromList_Form.h"
#include "forms/InputBox_Dialog.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/ProfileGlobals.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PageView.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCR_Code_RegoPoints.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "recognition/ZoneFormPages.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OmitZones.h"
#include "settings/ZDX_RegistrationPoints.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BlackOutChecks.h"
#include "support/OcrProgramFolder.h"
#include "support/StateWait.h"
#include "support/ZdxWindowTestBase.h"
#include "zdx/entry/IndexPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

class IndexPanelWindowTest : public ZdxWindowTestBase
{
protected:
    // A ZDX job "Scan" whose current ZDX is "Forms" (and another, "Other").
    void useZdxJob(const QByteArray& jobKeys = QByteArray(), const char* zdxName = "Forms")
    {
        ZdxWindowTestBase::useZdxJob("Forms;Other", zdxName, jobKeys);
    }

    // The fields of the form into the current ZDX, read by OCR, with a template page at
    // 300 dpi aligned as given (registration points: the form's marks).
    ZDX_Class& designForm(const ZoneFormPages::Form& form,
                          int32_t alignment = ZDX_TemplatePage_Class::AlignNone)
    {
        ZDX_Class& z = *root->CurrentZDX();
        EXPECT_TRUE(z.TemplatePages().AddNew(-1, -1));
        ZDX_TemplatePage_Class& page = *z.TemplatePages().item_index(0);
        page.setHorizontalResolution(ZoneFormPages::kTemplateDpi);
        page.setVerticalResolution(ZoneFormPages::kTemplateDpi);
        page.setTemplateAlignmentType(alignment);
        if (alignment == ZDX_TemplatePage_Class::AlignRegistrationPoints) {
            for (const ZoneFormPages::RegoMark& mark : form.marks) {
                EXPECT_TRUE(page.points().AddNew(-1, -1));
                auto point = page.points().item_index(page.points().Count() - 1);
                const QRect box = mark.box.adjusted(-10, -10, 10, 10);
                point->SetRect(ZoneRect{box.left(), box.right() + 1, box.top(), box.bottom() + 1});
                point->setSearchAreaPercent(500);
                point->setSearchText(mark.text);
                point->setMatchPercentageRequired(80);
            }
            // The anchors where the designer finds the points on the template itself.
            const QString designer = tmp.file(QStringLiteral("designer.tif"));
            EXPECT_TRUE(ZoneFormPages::writePages(designer, {ZoneFormPages::templatePage(form)}));
            ImageControl work;
            const QList<ImagePoint> anchors = OCR_Code::FindRegistrationPoints(work, z, designer, 1);
            for (int i = 0; i < anchors.size(); ++i) {
                EXPECT_GT(anchors[i].X, 0) << i;
                page.points().item_index(i)->setposX(anchors[i].X);
                page.points().item_index(i)->setposY(anchors[i].Y);
            }
        }
        if (alignment == ZDX_TemplatePage_Class::AlignPageMargins) {
            // The printed area where the designer measures it on the template.
            const QString designer = tmp.file(QStringLiteral("designer.tif"));
            EXPECT_TRUE(ZoneFormPages::writePages(designer, {ZoneFormPages::templatePage(form)}));
            ImageControl work;
            const ZoneRect margins = OCR_Code::FindPageMarginsUsingOCR(work, designer, 1);
            EXPECT_NE(margins, ZoneRect{});
            page.setUsePageMargins(true);
            page.setLeftMargin(margins.Left);
            page.setTopMargin(margins.Top);
        }
        if (!form.omitZone.isNull()) {
            EXPECT_TRUE(page.OmitZones().AddNew(-1, -1));
            const QRect o = form.omitZone;
            page.OmitZones().item_index(0)->SetRect(
                ZoneRect{o.left(), o.right() + 1, o.top(), o.bottom() + 1});
        }
        for (const ZoneFormPages::FormField& f : form.fields) {
            EXPECT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
            ZDX_Field_Class& field = *z.Fields().item_index(z.Fields().Count() - 1);
            field.setName(f.label);
            field.SetZoneRect(ZoneRect{f.zone.left(), f.zone.right() + 1, f.zone.top(), f.zone.bottom() + 1});
            field.setFormat(f.format);
            field.setIsNumeric(f.numeric);
            field.setInputCharactersToRemove(f.remove);
            field.setOCRConfidenceThreshold(0);
            field.setUseZoneAsOCRZone(true);
            field.setEnableZoneDespeckle(true);
            field.setZoneDespecklePixels(3);
        }
        return z;
    }

    // A form designed with alignment by page margins, scanned shifted, indexed field by
    // field: each outline lies where the field's box went, and each value is read.
    void checkOutlinesOnShiftedScan(const ZoneFormPages::Scan& scan)
    {
        useZdxJob();
        const ZoneFormPages::Form page = ZoneFormPages::drawForm(6, 4);
        designForm(page, ZDX_TemplatePage_Class::AlignPageMargins);
        profileAndWaitForFirstField({ZoneFormPages::scanForm(page, scan)});
        const double k = scan.dpi / double(ZoneFormPages::kTemplateDpi);
        for (int i = 0; i < page.fields.size(); ++i) {
            SCOPED_TRACE(page.fields[i].label.toStdString());
            if (i > 0) form->indexPanel->NextZone_Button->click();
            ASSERT_EQ(form->indexPanel->PanelFieldIndex(), i);
            const QRectF expected(page.fields[i].zone.left() * k + scan.dxMm / 25.4 * scan.dpi,
                                  page.fields[i].zone.top() * k + scan.dyMm / 25.4 * scan.dpi,
                                  page.fields[i].zone.width() * k, page.fields[i].zone.height() * k);
            const QRect r = outline();
            EXPECT_NEAR(r.left(), expected.left(), 6);
            EXPECT_NEAR(r.top(), expected.top(), 6);
            EXPECT_NEAR(r.width(), expected.width(), 6);
            EXPECT_EQ(form->FieldValue(i), page.fields[i].value);
        }
    }

    // Loads the scans as the working document (page 1 the form), presses F4 and waits for
    // the first field's processing.
    void profileAndWaitForFirstField(const QList<PixImage>& pages)
    {
        const QString path = tmp.file(QStringLiteral("form.tif"));
        ASSERT_TRUE(ZoneFormPages::writePages(path, pages));
        openAndWaitForFirstField(path);
    }
    // Opens the file as the working document, presses F4 and waits for the first field's
    // processing.
    void openAndWaitForFirstField(const QString& path)
    {
        form->gxLoadImageFile(path);
        ASSERT_TRUE(form->isDocumentLoaded());
        Startup().InputFileBaseName = QStringLiteral("A123");
        QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
        pressProfile();
        ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get()));
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
        firstProcessed = processed.first().first().toInt();
    }

    static bool loggedErrorContains(const QString& text)
    {
        for (const QString& line : logged())
            if (line.startsWith(QStringLiteral("1|")) && line.contains(text)) return true;
        return false;
    }
    // Modal windows: answered by modalAnswer when it is set.
    int answerModal(QWidget& window) override
    {
        return modalAnswer ? modalAnswer(window) : int(QDialog::Rejected);
    }
    std::function<int(QWidget&)> modalAnswer;

    QRect outline() const
    {
        QRect zone;
        return form->zoneOutline(zone) ? zone : QRect();
    }

    int firstProcessed = -1;
};

TEST_F(IndexPanelWindowTest, TheFirstPassOpensThePanelWithTheFirstFieldOutlinedAndRead)
{
    useZdxJob();
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 4);
    designForm(page);
    // A 200 dpi scan: the template's zones are scaled by 200 / 300.
    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 200, 1, 0, 1}),
         ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 200, 1, 0, 2})});

    // Profiling stopped: nothing was output and the document waits in the panel.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_FALSE(Profiling().DocumentIndexed);
    EXPECT_EQ(firstProcessed, 0);
    EXPECT_EQ(form->indexPanel->PanelFieldIndex(), 0);
    EXPECT_TRUE(form->fraZDX->title().contains(QStringLiteral("Invoice No")));
    EXPECT_EQ(form->FieldValue(0), page.fields[0].value);
    const QRect zone = page.fields[0].zone;
    const QRect expected(
        QPoint(std::lround(zone.left() / 1.5), std::lround(zone.top() / 1.5)),
        QPoint(std::lround((zone.right() + 1) / 1.5) - 1, std::lround((zone.bottom() + 1) / 1.5) - 1));
    EXPECT_EQ(outline(), expected);
    EXPECT_TRUE(form->indexPanel->ZoneValue_ComboBox[0]->isVisibleTo(form.get()));
    EXPECT_FALSE(form->indexPanel->ZoneValue_ComboBox[1]->isVisibleTo(form.get()));
    // For a look at the panel (under Xvfb): the window as the operator sees it.
    const QString shot = qEnvironmentVariable("VELMORA_PANEL_SCREENSHOT");
    if (!shot.isEmpty()) {
        form->resize(1280, 900);
        form->show();
        QCoreApplication::processEvents();
        form->grab().save(shot);
    }
}

TEST_F(IndexPanelWindowTest, TheOutlineIsAnAnnotationTheOperatorMovesThatStaysOffThePage)
{
    useZdxJob();
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 4);
    designForm(page);
    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1})});
    ASSERT_EQ(form->indexPanel->PanelFieldIndex(), 0);
    AnnotationModel& model = form->notNotate->model();
    Annotation* item = model.item(form->CurrentZoneAnnotationID);
    ASSERT_NE(item, nullptr);
    const int32_t first = item->id();
    EXPECT_EQ(item->kind(), AnnotationKind::Rectangle);
    EXPECT_EQ(model.currentLayer()->item(item->id()), item) << "on the current layer";
    EXPECT_EQ(item->bounds(), outline());
    EXPECT_TRUE(form->notNotate->interactive());
    EXPECT_EQ(form->notNotate->tool(), AnnotationTools::kPointer);

    // Not an annotation of the page: the page is written back without it.
    form->doc.mbChanged = true;
    ASSERT_TRUE(form->SaveAnyChanges());
    PixImage written;
    ImageFiles::PageTags tags;
    ASSERT_TRUE(ImageFiles::readPage(form->doc.mcFileName, 1, &written, &tags, nullptr));
    EXPECT_FALSE(tags.contains(AnnotationTag::kTiffTag));

    // The operator moves it: the field's zone follows when the panel moves on.
    item = model.item(first);
    ASSERT_NE(item, nullptr);
    const QRect moved = item->bounds().translated(30, 20);
    item->setBounds(moved);
    form->indexPanel->NextZone_Button->click();
    ASSERT_EQ(form->indexPanel->PanelFieldIndex(), 1);
    EXPECT_EQ(form->indexPanel->scaledZone(0),
              (ZoneRect{moved.left(), moved.right() + 1, moved.top(), moved.bottom() + 1}));
    EXPECT_EQ(model.item(first), nullptr) << "the first field's outline went";
    EXPECT_EQ(model.annotationCount(), 1) << "only the second field's outline";
}

TEST_F(IndexPanelWindowTest, ANextFieldOnItsOwnPageJumpsThere)
{
    useZdxJob();
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(4, 2);
    ZDX_Class& z = designForm(page);
    z.Fields().item_index(1)->setZonePageNumber(2);
    EXPECT_TRUE(z.TemplatePages().AddNew(-1, -1));
    z.TemplatePages().item_index(1)->setHorizontalResolution(300);
    z.TemplatePages().item_index(1)->setVerticalResolution(300);
    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1}),
         ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 2})});
    EXPECT_EQ(form->doc.mnViewedPage, 1);
    form->indexPanel->NextZone_Button->click();
    EXPECT_EQ(form->indexPanel->PanelFieldIndex(), 1);
    EXPECT_EQ(form->doc.mnViewedPage, 2);
    EXPECT_EQ(form->FieldValue(1), page.fields[1].value);
}

TEST_F(IndexPanelWindowTest, BypassProfilesWithoutThePanel)
{
    useZdxJob("UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=1\r\n", "_Bypass");
    loadBilevel(QStringLiteral("batch.tif"), seeds(1));
    pressProfile();
    // Profiling goes on past the panel to the output of the document: it is written into
    // the job's output folder and closed.
    EXPECT_FALSE(form->fraZDX->isVisibleTo(form.get()));
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_FALSE(QDir(out).entryList({QStringLiteral("*.tif")}, QDir::Files).isEmpty())
        << QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot).join(u' ').toStdString();
    EXPECT_FALSE(prompts().join(u'\n').contains(QStringLiteral("partially configured")));
    EXPECT_FALSE(form->Load_Timer->isActive());
}

TEST_F(IndexPanelWindowTest, AnEmptyZdxNameStopsWithItsMessage)
{
    useZdxJob(QByteArray(), "");
    loadBilevel(QStringLiteral("batch.tif"), seeds(1));
    pressProfile();
    EXPECT_FALSE(form->fraZDX->isVisibleTo(form.get()));
    EXPECT_TRUE(prompts().contains(QStringLiteral(
        "This job type has a partially configured ZDX type setting! Please correct this problem")));
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST_F(IndexPanelWindowTest, RetainedValuesCarryToTheNextDocumentKeepingTheirWidth)
{
    useZdxJob();
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 2);
    ZDX_Class& z = designForm(page);
    ZDX_Field_Class& batch = *z.Fields().item_index(1);
    batch.setUseZoneAsOCRZone(false);
    batch.setZDXReusePreviousFieldValue(true);
    batch.setZDXIncrementPreviousValueBy(1);
    batch.setRetainedValue(QStringLiteral("0099"));
    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1})});
    // The first document of this ZDX: nothing retained is applied yet.
    EXPECT_EQ(form->FieldValue(1), QString());
    EXPECT_TRUE(form->indexPanel->ChkIndexRetain[1]->isChecked());

    // The next document of the same ZDX (as Submit sets it up): the retained value plus one.
    form->SelectZDX(QStringLiteral("Forms"), false);
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("0100"));
    // Another ZDX in between: retained values are not applied.
    form->SelectZDX(QStringLiteral("Other"), false);
    form->SelectZDX(QStringLiteral("Forms"), false);
    EXPECT_EQ(form->FieldValue(1), QString());
}

TEST_F(IndexPanelWindowTest, ExistingZonesAreImportedWithTheirExceptions)
{
    useZdxJob("InputSource=2\r\nImportZoneExceptions=True\r\n");
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 3);
    ZDX_Class& z = designForm(page);
    for (int i = 0; i < 3; ++i)
        z.Fields().item_index(i)->setPositionInFile(QString::number(i + 1));
    const QString folder = RequireUserSettings().WorkFlowFolder() + QStringLiteral("/Scan");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile csv(folder + QStringLiteral("/A123.txt"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("INV-777,12.50,4444\r\n");
    csv.close();
    QFile ze(folder + QStringLiteral("/A123.ze"));
    ASSERT_TRUE(ze.open(QIODevice::WriteOnly));
    ze.write("2");
    ze.close();

    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1})});
    // Imported values are not read from their zones again.
    EXPECT_EQ(form->FieldValue(0), QStringLiteral("INV-777"));
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("12.50"));
    EXPECT_EQ(form->FieldValue(2), QStringLiteral("4444"));
    EXPECT_FALSE(z.Fields().item_index(0)->ValidationError());
    EXPECT_TRUE(z.Fields().item_index(1)->ValidationError());
    EXPECT_FALSE(z.Fields().item_index(2)->ValidationError());
    EXPECT_TRUE(form->indexPanel->SearchingForProblemZones);
    EXPECT_EQ(Indexing().ImportedExceptionFieldNumbers, QList<int32_t>{2});
}

TEST_F(IndexPanelWindowTest, ADamagedIndexFileIsLoggedAndThePanelStaysUsable)
{
    useZdxJob("InputSource=3\r\n");
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 2);
    ZDX_Class& z = designForm(page);
    z.Fields().item_index(0)->setPositionInFile(QStringLiteral("//file/Invoice"));
    const QString folder = RequireUserSettings().WorkFlowFolder() + QStringLiteral("/Scan");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile xml(folder + QStringLiteral("/A123.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<file><Invoice>INV-1</Invo");
    xml.close();

    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1})});
    EXPECT_TRUE(loggedErrorContains(QStringLiteral("ImportExisitingZones")));
    // Nothing was imported: the first field is read from its zone, and the panel walks on.
    EXPECT_EQ(form->FieldValue(0), page.fields[0].value);
    form->indexPanel->NextZone_Button->click();
    EXPECT_EQ(form->indexPanel->PanelFieldIndex(), 1);
}

TEST_F(IndexPanelWindowTest, FocusTheProgramGaveNeverProcessesTheFieldAgain)
{
    useZdxJob();
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 2);
    designForm(page);
    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1})});
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    QComboBox* box0 = form->indexPanel->ZoneValue_ComboBox[0];
    // The focus given at the field's finish comes back when the window is activated, after
    // a walk has lowered the counter: it is no request.
    form->indexPanel->gate().reset();
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(box0, &back);
    QCoreApplication::processEvents();
    EXPECT_EQ(processed.count(), 0);
    // The operator clicking into the box asks for the field once.
    QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(box0, &click);
    QCoreApplication::sendEvent(box0, &click);
    QCoreApplication::processEvents();
    EXPECT_EQ(processed.count(), 1);
}

TEST_F(IndexPanelWindowTest, OutlinesLandOnThePrintedFieldsOfShiftedAndTurnedScans)
{
    useZdxJob();
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(5, 4);
    designForm(page, ZDX_TemplatePage_Class::AlignRegistrationPoints);
    const ZoneFormPages::Scan scan{4, 3, 1.0, 0.8, 200, 1, 0, 3};
    profileAndWaitForFirstField({ZoneFormPages::scanForm(page, scan)});
    // Where the scan put each template point (the transform the scan drew with).
    const QTransform t = ZoneFormPages::scanTransform(scan);
    for (int i = 0; i < page.fields.size(); ++i) {
        SCOPED_TRACE(page.fields[i].label.toStdString());
        if (i > 0) form->indexPanel->NextZone_Button->click();
        ASSERT_EQ(form->indexPanel->PanelFieldIndex(), i);
        const QPointF corner = t.map(QPointF(page.fields[i].zone.topLeft()));
        const QRect r = outline();
        // Within 6 pixels (under a millimetre at 200 dpi); the zones' margins are 20.
        EXPECT_NEAR(r.left(), corner.x(), 6);
        EXPECT_NEAR(r.top(), corner.y(), 6);
        EXPECT_EQ(form->FieldValue(i), page.fields[i].value);
    }
}

TEST_F(IndexPanelWindowTest, TheBatchNameIsAskedUntilGivenAndCleanedForOutputNames)
{
    useZdxJob();
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 1);
    ZDX_Class& z = designForm(page);
    z.setPromptForZDXOutPutFileName(true);
    QStringList answers{QStringLiteral("  \"' "), QStringLiteral("Batch: 7/\"A\"?..")};
    QStringList asked;
    modalAnswer = [&](QWidget& window) {
        auto* box = qobject_cast<InputBox_Dialog*>(&window);
        if (!box || answers.isEmpty()) return int(QDialog::Rejected);
        asked << window.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
        window.findChild<QLineEdit*>(QStringLiteral("txtInput"))->setText(answers.takeFirst());
        return int(QDialog::Accepted);
    };
    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1})});
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Enter the next batch name"),
                                  QStringLiteral("Enter the next batch name")}));
    EXPECT_TRUE(prompts().contains(QStringLiteral("Please enter a valid batch name!")));
    // Separators, quotes and the characters no file name may hold are gone.
    EXPECT_EQ(Indexing().ZDXOutputFileName, QStringLiteral("Batch 7A.."));
    EXPECT_EQ(z.LastZDXOutPutFileName(), QStringLiteral("Batch 7A.."));
    EXPECT_TRUE(form->fraZDX->isVisibleTo(form.get()));
}

TEST_F(IndexPanelWindowTest, ChangeZdxLoadsTheChosenZdxForTheJob)
{
    useZdxJob("AllowChangeOfZDX=True\r\n");
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 2);
    designForm(page);
    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1})});
    ASSERT_TRUE(form->indexPanel->ChangeZDX_Button->isVisibleTo(form.get()));
    modalAnswer = [](QWidget& window) {
        auto* chooser = qobject_cast<ChooseFromList_Form*>(&window);
        if (!chooser) return int(QDialog::Rejected);
        chooser->SingleSelect_ListBox->setCurrentRow(1);
        chooser->OK_Button->click();
        return chooser->result();
    };
    form->indexPanel->ChangeZDX_Button->click();
    EXPECT_EQ(root->CurrentJob()->ZDXName(), QStringLiteral("Other"));
    EXPECT_EQ(RequireUserSettings().LastZDXName(), QStringLiteral("Other"));
    EXPECT_EQ(form->indexPanel->ZDXType_Label->text(), QStringLiteral("Other"));
    EXPECT_EQ(Indexing().IndexPanelZDXName, QStringLiteral("Other"));
    // "Other" has no fields: no value box of "Forms" stays in view.
    EXPECT_FALSE(form->indexPanel->ZoneValue_ComboBox[0]->isVisibleTo(form.get()));

    // Cancelled: nothing changes.
    modalAnswer = {};
    form->indexPanel->ChangeZDX_Button->click();
    EXPECT_EQ(root->CurrentJob()->ZDXName(), QStringLiteral("Other"));
}

TEST_F(IndexPanelWindowTest, CollapseAndExpand)
{
    useZdxJob();
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(3, 1);
    designForm(page);
    profileAndWaitForFirstField(
        {ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1})});
    EXPECT_EQ(form->indexPanel->heightTwips(), 1190);
    form->cmdCollapse->click();
    EXPECT_EQ(form->cmdCollapse->text(), QStringLiteral("&Maximise"));
    EXPECT_EQ(form->indexPanel->heightTwips(), 410);
    EXPECT_FALSE(form->indexPanel->ZoneValue_ComboBox[0]->isVisibleTo(form.get()));
    form->cmdCollapse->click();
    EXPECT_EQ(form->cmdCollapse->text(), QStringLiteral("&Minimise"));
    EXPECT_EQ(form->indexPanel->heightTwips(), 1190);
    EXPECT_TRUE(form->indexPanel->ZoneValue_ComboBox[0]->isVisibleTo(form.get()));
}

// The fields as the designer draws them (no left margin of their own): a scan shifted
// sideways or down moves every zone, both sides, with the printed area, and each field
// reads its own value.
TEST_F(IndexPanelWindowTest, OutlinesFollowTheMarginsOfAShiftedScan)
{
    checkOutlinesOnShiftedScan({-5, 6, 1.0, 0, 200, 1, 0, 4});
}

TEST_F(IndexPanelWindowTest, OutlinesFollowTheMarginsOfAScanShiftedSidewaysOnly)
{
    checkOutlinesOnShiftedScan({3, 0, 1.0, 0, 300, 1, 0, 5});
}

// ---- Where the page lies, as the operator sees it ---------------------------------------

// The panel finds where a scanned form lies (its printed margins, its registration marks)
// on the page as the operator sees it, as routing does. A blot of ink in the scan's corner,
// outside the form's print, counts as print when seen and moves every zone up and left;
// under a saved white-out (an opaque white rectangle) it is not there, and every outline
// lies on its field's box. A registration mark under a saved black-out is not found (no
// "found at" a word the operator cannot see, no zone aligned by it); the uncovered mark is.
enum class PositionReader { Margins, RegistrationPoints };

struct PositionCoverRow
{
    const char* name;
    PositionReader reader;
    bool covered;       // a saved opaque rectangle hides what the reader would find
    bool readerFindsIt; // the blot moves the zones / the first mark is found
};

class IndexPanelPositionsAsSeen : public IndexPanelWindowTest,
                                  public testing::WithParamInterface<PositionCoverRow>
{
};

TEST_P(IndexPanelPositionsAsSeen, F4AlignsTheZonesByWhatTheOperatorSees)
{
    const PositionCoverRow row = GetParam();
    const bool margins = row.reader == PositionReader::Margins;
    useZdxJob();
    const ZoneFormPages::Form page = ZoneFormPages::drawForm(margins ? 6 : 5, 4);
    designForm(page, margins ? ZDX_TemplatePage_Class::AlignPageMargins
                             : ZDX_TemplatePage_Class::AlignRegistrationPoints);
    PixImage scan = ZoneFormPages::scanForm(page, ZoneFormPages::Scan{0, 0, 1.0, 0, 300, 1, 0, 1});
    const QRect blot(20, 20, 40, 40);
    if (margins) ASSERT_TRUE(ImageOps::fill(scan, blot, QColor(Qt::black)));
    ImageFiles::PageTags tags;
    if (row.covered) {
        // A white-out over the blot; a black-out over the first mark.
        Annotation cover = BlackOutChecks::blackOut(margins ? blot.adjusted(-8, -8, 8, 8)
                                                            : page.marks[0].box.adjusted(-12, -12, 12, 12));
        if (margins) {
            cover.style().fillColour = Qt::white;
            cover.style().penColour = Qt::white;
        }
        AnnotationModel model;
        model.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
        model.append(cover);
        tags.insert(AnnotationTag::kTiffTag, AnnotationTag::toTagText(model));
    }
    const QString path = tmp.file(QStringLiteral("form.tif"));
    ASSERT_TRUE(ImageFiles::writePage(path, scan, tags, ImageFiles::SaveOptions()));
    openAndWaitForFirstField(path);
    ASSERT_EQ(form->indexPanel->PanelFieldIndex(), 0);
    if (margins) {
        const QRect zone = page.fields[0].zone;
        const QRect r = outline();
        const bool onBox = std::abs(r.left() - zone.left()) <= 6 && std::abs(r.top() - zone.top()) <= 6;
        EXPECT_EQ(onBox, !row.readerFindsIt)
            << "outline " << r.left() << "," << r.top() << ", field box " << zone.left() << "," << zone.top();
        return;
    }
    const QList<ImagePoint> found = form->indexPanel->FoundRegistrationPoints;
    ASSERT_EQ(found.size(), page.marks.size());
    EXPECT_EQ(found[0].X > 0 && found[0].Y > 0, row.readerFindsIt)
        << "mark 1 at " << found[0].X << "," << found[0].Y;
    EXPECT_GT(found[1].X, 0) << "the uncovered mark 2 is found";
}

INSTANTIATE_TEST_SUITE_P(
    Readers, IndexPanelPositionsAsSeen,
    testing::Values(PositionCoverRow{"BlotSeenMovesTheZones", PositionReader::Margins, false, true},
                    PositionCoverRow{"BlotUnderAWhiteOutIsNoMargin", PositionReader::Margins, true, false},
                    PositionCoverRow{"MarkSeenIsFound", PositionReader::RegistrationPoints, false, true},
                    PositionCoverRow{"MarkUnderABlackOutIsNotFound", PositionReader::RegistrationPoints, true,
                                     false}),
    [](const auto& info) { return std::string(info.param.name); });
