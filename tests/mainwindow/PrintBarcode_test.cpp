// Barcode cover sheets from the main window's "Print &Barcode": the sheets go through the
// shared printer into a PDF file (the printer's PDF output), are rendered by poppler and
// every barcode is read back with zbar and with our barcode control (patch codes with our
// reader); a captioned sheet keeps its preview's proportions; a counting suffix is kept for
// the next session.
#include "foundation/Trap.h"
#include "forms/PrintBarcode_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/barcode/BarcodeEngines.h"
#include "platform/barcode/BarcodeReader.h"
#include "platform/print/PagePrinter.h"
#include "settings/Barcode_Class.h"
#include "support/BarcodeTestPages.h"
#include "support/MainFormTestBase.h"
#include "support/PdfReadBack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr double kSheetDpi = 200;

class CoverSheetTest : public MainFormTestBase
{
protected:
    CoverSheetTest() : MainFormTestBase(MsgBoxResult::OK)
    {
        // "Cover" as the operator left it: 10 counted sheets of Code 39 from suffix 000, so
        // the tenth sheet is 009 and the box then shows 010.
        settingsBeforeForm =
            "LastBarcodeName=\"Cover\"\r\n\r\n[Barcodes]\r\nBarcodeNames=\"_Default;Cover\"\r\n\r\n"
            "[Barcodes_Cover]\r\nBarcodeValue=\"REC\"\r\nBarcodeSuffix=\"000\"\r\nBarcodeStyle=0\r\n"
            "BarcodeHeight=150\r\nBarcodeBarsize=3\r\nBarcodePrinterCopies=10\r\n"
            "BarcodeIncrementSuffix=True";
    }
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        pdf = tmp.file(QStringLiteral("sheets.pdf"));
        PagePrinter::setOutputFileForTests(pdf);
    }
    void TearDown() override
    {
        PagePrinter::setOutputFileForTests(QString());
        MainFormTestBase::TearDown();
    }
    int answerModal(QWidget& window) override
    {
        auto* sheets = qobject_cast<PrintBarcode_Form*>(&window);
        if (!sheets) return int(QDialog::Rejected);
        ++opened;
        if (act) act(*sheets);
        sheets->Close_Button->click();
        return sheets->result();
    }
    // Opens the window from the menu as the operator does and lets act work in it.
    void fromMenu(std::function<void(PrintBarcode_Form&)> what)
    {
        act = std::move(what);
        QFile::remove(pdf);
        form->menus->mnuPrinter[1]->trigger();
        act = nullptr;
    }
    // The printed sheets rendered by poppler.
    QList<QImage> sheets() const
    {
        QList<QImage> out;
        const PdfReadBack::Document doc = PdfReadBack::read(pdf);
        for (int i = 0; i < doc.pageSizes.size(); ++i)
            out << PdfReadBack::renderPage(pdf, i, kSheetDpi);
        return out;
    }
    static PixImage page(const QImage& sheet)
    {
        PixImage pix = barcodeGreyPage(sheet);
        pix.setResolution(int(kSheetDpi), int(kSheetDpi));
        return pix;
    }
    // What zbar reads on a sheet.
    static Barcode::Results zbarReads(const QImage& sheet)
    {
        return Barcode::readWithZbar(
            Barcode::greyArea(page(sheet), QRect(0, 0, sheet.width(), sheet.height())), 0);
    }
    // What our barcode control reads on a sheet (through its helper process).
    static Barcode::Results controlReads(const QImage& sheet)
    {
        BarcodeReader reader;
        reader.setImage(page(sheet));
        DropResult(reader.read(), "its error is checked next");
        EXPECT_TRUE(reader.lastError().isEmpty()) << reader.lastError().toStdString();
        return reader.results();
    }
    std::unique_ptr<VelmoraSettings_Class> freshLoad()
    {
        ProfileFile::DropCache();
        auto fresh = std::make_unique<VelmoraSettings_Class>();
        fresh->MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        EXPECT_TRUE(fresh->Load());
        return fresh;
    }

    QString pdf;
    int opened = 0;
    std::function<void(PrintBarcode_Form&)> act;
};

TEST_F(CoverSheetTest, TenCountedSheetsReadBackAndTheNextSuffixIsKept)
{
    QString suffixAfter, status;
    fromMenu([&](PrintBarcode_Form& f) {
        EXPECT_EQ(f.Barcodes_ComboBox->currentText(), QStringLiteral("Cover"));
        f.Print_Button->click();
        suffixAfter = f.BarcodeSuffix_TextBox->text();
        status = f.Status_Label->text();
    });
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(suffixAfter, QStringLiteral("010"));
    EXPECT_EQ(status, QStringLiteral("Last Barcode Printed = REC009"));
    const QList<QImage> printed = sheets();
    ASSERT_EQ(printed.size(), 10);
    for (int i = 0; i < printed.size(); ++i) {
        const QString expected = QStringLiteral("REC%1").arg(i, 3, 10, QLatin1Char('0'));
        SCOPED_TRACE(expected.toStdString());
        ASSERT_FALSE(printed[i].isNull());
        const Barcode::Results zb = zbarReads(printed[i]);
        ASSERT_EQ(zb.size(), 1u) << barcodeDescribe(zb);
        EXPECT_EQ(zb.front().text, expected);
        EXPECT_EQ(zb.front().typeName, QStringLiteral("CODE 39"));
        const Barcode::Results ours = controlReads(printed[i]);
        ASSERT_EQ(ours.size(), 1u) << barcodeDescribe(ours);
        EXPECT_EQ(ours.front().text, expected);
        // Natural size at the top left of the printable area: in the sheet's upper half.
        EXPECT_LT(ours.front().box.bottom(), printed[i].height() / 2);
    }
    // Nothing but the suffix changed, and the suffix is stored all the same.
    auto fresh = freshLoad();
    ASSERT_NE(fresh->CurrentBarcode(), nullptr);
    EXPECT_EQ(fresh->CurrentBarcode()->BarcodeSuffix(), QStringLiteral("010"));

    // The next session starts where this one stopped.
    fromMenu([&](PrintBarcode_Form& f) {
        EXPECT_EQ(f.BarcodeSuffix_TextBox->text(), QStringLiteral("010"));
        f.BarcodeCopies_TextBox->setText(QStringLiteral("1"));
        f.Print_Button->click();
    });
    const QList<QImage> next = sheets();
    ASSERT_EQ(next.size(), 1);
    const Barcode::Results zb = zbarReads(next.front());
    ASSERT_EQ(zb.size(), 1u) << barcodeDescribe(zb);
    EXPECT_EQ(zb.front().text, QStringLiteral("REC010"));
    EXPECT_EQ(freshLoad()->CurrentBarcode()->BarcodeSuffix(), QStringLiteral("011"));
    EXPECT_EQ(freshLoad()->CurrentBarcode()->BarcodePrinterCopies(), 1)
        << "a changed setting stores the window";
}

TEST_F(CoverSheetTest, WithoutIncTheSuffixStays)
{
    fromMenu([&](PrintBarcode_Form& f) {
        f.Increment_CheckBox->setChecked(false);
        f.BarcodeCopies_TextBox->setText(QStringLiteral("3"));
        f.BarcodeSuffix_TextBox->setText(QStringLiteral("007"));
        f.BarcodeValue_TextBox->setText(QStringLiteral("ABC"));
        f.Print_Button->click();
        EXPECT_EQ(f.BarcodeSuffix_TextBox->text(), QStringLiteral("007"));
    });
    const QList<QImage> printed = sheets();
    ASSERT_EQ(printed.size(), 3);
    for (const QImage& sheet : printed) {
        const Barcode::Results zb = zbarReads(sheet);
        ASSERT_EQ(zb.size(), 1u) << barcodeDescribe(zb);
        EXPECT_EQ(zb.front().text, QStringLiteral("ABC007"));
    }
}

// One sheet of each style, read back by zbar (where it reads the symbology) and our control.
TEST_F(CoverSheetTest, EveryStyleReadsBackFromItsSheet)
{
    struct StyleCase
    {
        int style;
        const char* value;
        const char* read;
        const char* typeName;
        bool zbar;
    };
    const StyleCase cases[] = {
        {1, "Box 7", "B+O+X 7", "CODE 39", false}, // extended: read in its plain characters
        {5, "0012345", "00012345", "INTLEAVED 2 OF 5", true},
        {6, "40156", "40156", "CODABAR 2", true},
        {9, "20261214", "20261214", "CODE 128", true},
        {11, "03600029145", "036000291452", "UPCA", false},
        {14, "400638133393", "4006381333931", "EAN 13", true},
        {15, "0112345678901231", "0112345678901231", "EAN 128", true},
        {16, "VELM-42", "VELM-42", "CODE 93", true},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.value);
        fromMenu([&](PrintBarcode_Form& f) {
            f.BarcodeStyle_ComboBox->setCurrentIndex(c.style);
            f.BarcodeValue_TextBox->setText(QString::fromLatin1(c.value));
            f.BarcodeSuffix_TextBox->clear();
            f.BarcodeCopies_TextBox->setText(QStringLiteral("1"));
            f.Print_Button->click();
        });
        EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
        const QList<QImage> printed = sheets();
        ASSERT_EQ(printed.size(), 1);
        if (c.zbar) {
            const Barcode::Results zb = zbarReads(printed.front());
            ASSERT_EQ(zb.size(), 1u) << barcodeDescribe(zb);
            EXPECT_EQ(zb.front().text, QString::fromLatin1(c.read));
        }
        const Barcode::Results ours = controlReads(printed.front());
        const Barcode::Result* found = barcodeFind(ours, QString::fromLatin1(c.read));
        ASSERT_NE(found, nullptr) << barcodeDescribe(ours);
        EXPECT_EQ(found->typeName, QString::fromLatin1(c.typeName));
    }
}

TEST_F(CoverSheetTest, PatchSheetsReadBackWithOurReader)
{
    const char* const expected[] = {"PATCH 1", "PATCH 2", "PATCH 3", "PATCH 4", "PATCH 6", "PATCH T"};
    fromMenu([&](PrintBarcode_Form& f) {
        f.BarcodeStyle_ComboBox->setCurrentIndex(PrintBarcode_Form::PatchCodeStyle);
        f.BarcodeValue_TextBox->clear();
        f.BarcodeSuffix_TextBox->setText(QStringLiteral("1"));
        f.BarcodeCopies_TextBox->setText(QStringLiteral("6"));
        f.Print_Button->click();
        EXPECT_EQ(f.BarcodeSuffix_TextBox->text(), QStringLiteral("7"));
    });
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    const QList<QImage> printed = sheets();
    ASSERT_EQ(printed.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i]);
        const Barcode::Results ours = controlReads(printed[i]);
        ASSERT_EQ(ours.size(), 1u) << barcodeDescribe(ours);
        EXPECT_EQ(ours.front().text, QString::fromLatin1(expected[i]));
        EXPECT_EQ(ours.front().reader, QStringLiteral("patch"));
    }
    EXPECT_EQ(freshLoad()->CurrentBarcode()->BarcodeStyle(), PrintBarcode_Form::PatchCodeStyle)
        << "a changed style stores the window";
}

// Counting past what the style holds stops the run at the refused number: the sheets
// printed stand, and the next run starts at the refused number, not after it.
TEST_F(CoverSheetTest, ANumberTheStyleCannotHoldStopsTheRun)
{
    QString suffixAfter;
    fromMenu([&](PrintBarcode_Form& f) {
        f.BarcodeStyle_ComboBox->setCurrentIndex(PrintBarcode_Form::PatchCodeStyle);
        f.BarcodeValue_TextBox->clear();
        f.BarcodeSuffix_TextBox->setText(QStringLiteral("5"));
        f.BarcodeCopies_TextBox->setText(QStringLiteral("4"));
        f.Print_Button->click();
        suffixAfter = f.BarcodeSuffix_TextBox->text();
        EXPECT_FALSE(f.Print_Button->isEnabled());
    });
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests().front().style & MsgBoxStyle::Critical, MsgBoxStyle::Critical);
    EXPECT_EQ(suffixAfter, QStringLiteral("7"));
    const QList<QImage> printed = sheets();
    ASSERT_EQ(printed.size(), 2);
    const char* const expected[] = {"PATCH 6", "PATCH T"};
    for (int i = 0; i < 2; ++i) {
        const Barcode::Results ours = controlReads(printed[i]);
        ASSERT_EQ(ours.size(), 1u) << barcodeDescribe(ours);
        EXPECT_EQ(ours.front().text, QString::fromLatin1(expected[i]));
    }
    EXPECT_EQ(freshLoad()->CurrentBarcode()->BarcodeSuffix(), QStringLiteral("7"));
}

// The ink of an image: the box of its pixels darker than mid-grey.
QRect coverSheetInk(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int left = grey.width(), top = grey.height(), right = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A captioned sheet is printed as large as the page allows at the proportions its preview
// shows, in both orientations; the printer gets its orientation back.
TEST_F(CoverSheetTest, CaptionedSheetsKeepThePreviewsProportionsAndTheOrientation)
{
    for (const bool vertically : {true, false}) {
        SCOPED_TRACE(vertically ? "Print Vertically" : "upright");
        const QPageLayout::Orientation before = PagePrinter::printer().pageLayout().orientation();
        QRect previewInk;
        fromMenu([&](PrintBarcode_Form& f) {
            f.BarcodeStyle_ComboBox->setCurrentIndex(10);
            f.BarcodeValue_TextBox->setText(QStringLiteral("D2026/"));
            f.BarcodeSuffix_TextBox->setText(QStringLiteral("77"));
            f.Caption_TextBox->setText(QStringLiteral("Record D2026/77"));
            f.BarcodeCopies_TextBox->setText(QStringLiteral("2"));
            f.Increment_CheckBox->setChecked(false);
            f.PrintVertically_CheckBox->setChecked(vertically);
            f.Preview_Button->click();
            previewInk = coverSheetInk(f.Preview_Image->pixmap().toImage());
            f.Print_Button->click();
        });
        ASSERT_TRUE(previewInk.isValid());
        const PdfReadBack::Document doc = PdfReadBack::read(pdf);
        ASSERT_EQ(doc.pageSizes.size(), 2);
        EXPECT_EQ(doc.pageSizes.front().width() > doc.pageSizes.front().height(), vertically)
            << "Print Vertically: landscape";
        const double previewShape = double(previewInk.width()) / previewInk.height();
        for (const QImage& sheet : sheets()) {
            const Barcode::Results zb = zbarReads(sheet);
            ASSERT_EQ(zb.size(), 1u) << barcodeDescribe(zb);
            EXPECT_EQ(zb.front().text, QStringLiteral("D2026/77"));
            const QRect ink = coverSheetInk(sheet);
            ASSERT_TRUE(ink.isValid());
            EXPECT_NEAR(double(ink.width()) / ink.height(), previewShape, 0.03 * previewShape)
                << "printed ink " << ink.width() << " x " << ink.height() << ", preview's "
                << previewInk.width() << " x " << previewInk.height();
            // As large as the page allows: across the whole sheet one way or the other.
            EXPECT_TRUE(ink.width() > sheet.width() * 8 / 10 || ink.height() > sheet.height() * 8 / 10)
                << ink.width() << " x " << ink.height() << " on " << sheet.width() << " x " << sheet.height();
        }
        EXPECT_EQ(PagePrinter::printer().pageLayout().orientation(), before) << "page printing gets it back";
    }
}

} // namespace
