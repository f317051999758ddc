// A field the operator never sees reads its zone as the operator sees the page: a value under
// a saved black-out reaches no index file. From the operator's start: a ZDX job, a form with
// a printed reference and a Code 39 barcode loaded as the working document, F4 pressed, the
// keyed field filled and Submit pressed. One table over each zone reader (OCR, ICR, barcode)
// and each way the field and the page are set: a hidden field over a covered value reads
// nothing of it; the same field over the page uncovered reads its value into the index file;
// a shown field over a covered value puts it in the field for the operator to see and
// correct, as before.

#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/BarcodeGlobals.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "recognition/ZoneFormPages.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BarcodeTestPages.h"
#include "support/BlackOutChecks.h"
#include "support/OcrProgramFolder.h"
#include "support/StateWait.h"
#include "support/ZdxWindowTestBase.h"
#include "zdx/entry/IndexPanel.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Named apart: the window suites share unity batches.
namespace index_hidden_zones_as_seen {
namespace {

enum class Reader { Ocr, Icr, Barcode };
enum class Field { HiddenCovered, HiddenUncovered, ShownCovered };

struct Row
{
    Reader reader;
    Field field;
};

const char* nameOf(Reader r)
{
    switch (r) {
    case Reader::Ocr:
        return "Ocr";
    case Reader::Icr:
        return "Icr";
    case Reader::Barcode:
        return "Barcode";
    }
    return "?";
}
const char* nameOf(Field f)
{
    switch (f) {
    case Field::HiddenCovered:
        return "HiddenFieldOverACoveredValue";
    case Field::HiddenUncovered:
        return "HiddenFieldOverTheValueUncovered";
    case Field::ShownCovered:
        return "ShownFieldOverACoveredValue";
    }
    return "?";
}

const QString kReference = QStringLiteral("40213");
const QString kBarcode = QStringLiteral("ACC-7731");

class IndexHiddenZonesAsSeenTest : public ZdxWindowTestBase, public ::testing::WithParamInterface<Row>
{
protected:
    // A 300 dpi form: the printed reference and, below it, the barcode; the black-out saved
    // over the one the reader reads when the way covers it. The zone read: that value's box
    // with a margin.
    QRect writeForm(const QString& path, Reader reader, bool covered)
    {
        QImage canvas(1600, 1200, QImage::Format_Grayscale8);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setPen(Qt::black);
        p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 14));
        p.drawText(120, 270, QStringLiteral("REF ") + kReference);
        const QImage symbol = barcodeSymbol(ZXing::BarcodeFormat::Code39, kBarcode.toStdString(), 4);
        const QRect symbolBox(QPoint(120, 600), symbol.size());
        p.drawImage(symbolBox.topLeft(), symbol);
        p.end();
        const QRect zone =
            reader == Reader::Barcode ? symbolBox.adjusted(-60, -40, 60, 40) : QRect(80, 170, 900, 140);
        PixImage page = PixImage::fromQImage(canvas);
        page.setResolution(300, 300);
        ImageFiles::PageTags tags;
        if (covered)
            tags.insert(AnnotationTag::kTiffTag,
                        BlackOutChecks::blackOutTag(zone.adjusted(20, 20, -20, -20)));
        QFile::remove(path);
        EXPECT_TRUE(ImageFiles::writePage(path, page, tags, ImageFiles::SaveOptions()));
        return zone;
    }

    // Every index file written below out, joined.
    QString indexFiles() const
    {
        QString text;
        QDirIterator it(out, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            text += QString::fromUtf8(TempFolder::read(it.next()));
        return text;
    }
};

TEST_P(IndexHiddenZonesAsSeenTest, AValueUnderABlackOutReachesTheIndexFileOnlyThroughAShownField)
{
    const Reader reader = GetParam().reader;
    const Field way = GetParam().field;
    const bool covered = way != Field::HiddenUncovered;
    const bool hidden = way != Field::ShownCovered;

    useZdxJob();
    ZDX_Class& z = *root->CurrentZDX();
    z.setSuppressZDXMessages(true);
    ASSERT_TRUE(z.TemplatePages().AddNew(-1, -1));
    z.TemplatePages().item_index(0)->setHorizontalResolution(300);
    z.TemplatePages().item_index(0)->setVerticalResolution(300);

    const QString path = tmp.file(QStringLiteral("form.tif"));
    const QRect zone = writeForm(path, reader, covered);
    // The keyed field first, then the field over the zone, which the walk reaches from it.
    ASSERT_TRUE(z.Fields().AddNew(0, -1));
    z.Fields().item_index(0)->setName(QStringLiteral("Name"));
    ASSERT_TRUE(z.Fields().AddNew(1, -1));
    ZDX_Field_Class& read = *z.Fields().item_index(1);
    read.setName(QStringLiteral("Reference"));
    read.SetZoneRect(ZoneRect{zone.left(), zone.right() + 1, zone.top(), zone.bottom() + 1});
    read.setHideFieldFromOperator(hidden);
    switch (reader) {
    case Reader::Ocr:
        read.setUseZoneAsOCRZone(true);
        read.setOCRConfidenceThreshold(0);
        break;
    case Reader::Icr:
        read.setUseZoneAsICRZone(true);
        read.setICROCRType(1);
        read.setICRConfidenceThreshold(0);
        break;
    case Reader::Barcode:
        read.setUseZoneAsBCRZone(true);
        read.setZoneBarcodeType(QStringLiteral("CODE 39"));
        break;
    }
    const QString value = reader == Reader::Barcode ? kBarcode : kReference;

    form->gxLoadImageFile(path);
    ASSERT_TRUE(form->isDocumentLoaded());
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    pressProfile();
    ASSERT_TRUE(form->fraZDX->isVisibleTo(form.get()));
    ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    ASSERT_EQ(form->indexPanel->PanelFieldIndex(), 0);
    form->setFieldValue(0, QStringLiteral("Smith"));
    form->indexPanel->NextZone_Button->click();
    if (way == Field::ShownCovered) {
        // Shown: the value read is there for the operator to see and correct.
        ASSERT_EQ(form->indexPanel->PanelFieldIndex(), 1);
        EXPECT_TRUE(form->FieldValue(1).contains(value)) << form->FieldValue(1).toStdString();
    }
    form->indexPanel->Submit_Button->click();
    ASSERT_FALSE(form->isDocumentLoaded()) << prompts().join(u'|').toStdString();

    const QString index = indexFiles();
    ASSERT_TRUE(index.contains(QStringLiteral("\"Smith\""))) << index.toStdString();
    EXPECT_EQ(index.contains(value), !(covered && hidden)) << index.toStdString();
}

std::vector<Row> allRows()
{
    std::vector<Row> rows;
    for (Reader r : {Reader::Ocr, Reader::Icr, Reader::Barcode})
        for (Field f : {Field::HiddenCovered, Field::HiddenUncovered, Field::ShownCovered})
            rows.push_back({r, f});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Readers, IndexHiddenZonesAsSeenTest, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(nameOf(info.param.reader)) + "_" + nameOf(info.param.field);
                         });

} // namespace
} // namespace index_hidden_zones_as_seen
