// The barcode cover sheet window over a real settings file: what it shows of the stored
// definitions, what Save stores (read back by a fresh settings load), what Close leaves,
// the style rule, the key filters, the caption band, the suffix counting, the messages for
// bad input, and adding, copying and deleting definitions.
#include "forms/FormsTestSupport.h"
#include "forms/InputBox_Dialog.h"
#include "forms/PrintBarcode_Form.h"
#include "foundation/ScreenPointer.h"
#include "platform/print/PagePrinter.h"
#include "settings/Barcode_Class.h"
#include "settings/Barcode_Collection.h"
#include "support/MsgBoxRecorder.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// "Cover" sets each field to a value of its own, so a mixed-up pair of boxes shows. "Invoices" has
// just a value and must fall back to the built-in settings for the rest. "Invoices 2" occupies the
// name that a copy of "Invoices" would otherwise get, and "_Default" is listed without a section.
const QByteArray kCoverSheets =
    "\r\n[Barcodes]\r\nBarcodeNames=\"_Default;Cover;Invoices;Invoices 2\"\r\n\r\n"
    "[Barcodes_Cover]\r\nBarcodeValue=\"REC-\"\r\nBarcodeSuffix=\"041\"\r\nBarcodeStyle=10\r\n"
    "BarcodeHeight=150\r\nBarcodeBarsize=4\r\nBarcodeValueGap=7\r\nBarcodeTextFontSize=24\r\n"
    "BarCodePrintVertically=True\r\nBarcodePrinterXOffset=-12\r\nBarcodePrinterYOffset=30\r\n"
    "BarcodePrinterCopies=2\r\nBarcodeIncrementSuffix=True\r\n\r\n"
    "[Barcodes_Invoices]\r\nBarcodeValue=\"INV\"\r\n\r\n[Barcodes_Invoices 2]\r\nBarcodeValue=\"INV2\"\r\n";

class PrintBarcodeFormTest : public PositionTest
{
protected:
    // The base class goes first, because the settings and the PDF path both use its temporary
    // folder. Printing is sent to that PDF, so a test can tell from the file whether a page was
    // printed.
    void SetUp() override
    {
        PositionTest::SetUp();
        useSettings("LastBarcodeName=\"Cover\"", kCoverSheets);
        pdf = tmp.file(QStringLiteral("sheets.pdf"));
        PagePrinter::setOutputFileForTests(pdf);
    }
    void TearDown() override
    {
        // The output file is set through a static call and would outlive this fixture, so it is
        // reset while the folder still exists.
        PagePrinter::setOutputFileForTests(QString());
        PositionTest::TearDown();
    }
    // The settings file as a new session reads it.
    std::unique_ptr<VelmoraSettings_Class> freshLoad()
    {
        // Without this the load could be answered from the cached file instead of what is on disk.
        ProfileFile::DropCache();
        auto fresh = std::make_unique<VelmoraSettings_Class>();
        fresh->MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        // An ASSERT would not compile here, because it returns without a value and this function
        // has to return a pointer.
        EXPECT_TRUE(fresh->Load());
        return fresh;
    }
    QByteArray settingsBytes() const { return TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))); }
    // The barcode sections of the settings file ([Barcodes], [Barcodes_...], [BCR PRINT
    // DEFAULTS]), in file order.
    QByteArray barcodeSections() const
    {
        QByteArray out;
        // Changes at each section header and holds until the next one, so a section is taken over
        // whole or not at all. Lines before the first header are left out.
        bool inside = false;
        for (const QByteArray& line : settingsBytes().split('\n')) {
            if (line.startsWith('['))
                inside = line.startsWith("[Barcodes") || line.startsWith("[BCR PRINT DEFAULTS]");
            // split removed the line feed, so it is put back. The last piece gets one too, which
            // doesn't matter as long as both sides of a comparison come from this function.
            if (inside) out += line + '\n';
        }
        return out;
    }

    MsgBoxRecorder boxes;
    QString pdf;
};

// The stored name picks the definition, and its section fills the boxes. The stored style number
// is the index in the style list: 10 selects "Code 128".
TEST_F(PrintBarcodeFormTest, OpensOnTheLastDefinitionWithEveryStoredValue)
{
    PrintBarcode_Form form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Velmora - Print Barcode"));
    ASSERT_EQ(form.BarcodeStyle_ComboBox->count(), PrintBarcode_Form::StyleCount);
    EXPECT_EQ(form.BarcodeStyle_ComboBox->itemText(0), QStringLiteral("Code 39 Narrow"));
    EXPECT_EQ(form.BarcodeStyle_ComboBox->itemText(18), QStringLiteral("Patch Code"));
    EXPECT_EQ(form.Barcodes_ComboBox->count(), 4);
    EXPECT_EQ(form.Barcodes_ComboBox->currentText(), QStringLiteral("Cover"));
    EXPECT_EQ(form.BarcodeValue_TextBox->text(), QStringLiteral("REC-"));
    EXPECT_EQ(form.BarcodeSuffix_TextBox->text(), QStringLiteral("041"));
    EXPECT_EQ(form.BarcodeStyle_ComboBox->currentText(), QStringLiteral("Code 128"));
    EXPECT_EQ(form.StyleDescription_Label->text(), PrintBarcode_Form::StyleDescription(10));
    EXPECT_EQ(form.BarcodeHeight_TextBox->text(), QStringLiteral("150"));
    EXPECT_EQ(form.BarcodeBarsize_TextBox->text(), QStringLiteral("4"));
    EXPECT_EQ(form.BarcodeValueGap_TextBox->text(), QStringLiteral("7"));
    EXPECT_EQ(form.BarcodeFontSize_TextBox->text(), QStringLiteral("24"));
    EXPECT_EQ(form.BarcodeCopies_TextBox->text(), QStringLiteral("2"));
    EXPECT_EQ(form.XOffset_TextBox->text(), QStringLiteral("-12"));
    EXPECT_EQ(form.YOffset_TextBox->text(), QStringLiteral("30"));
    EXPECT_TRUE(form.PrintVertically_CheckBox->isChecked());
    EXPECT_TRUE(form.Increment_CheckBox->isChecked());
    // The caption isn't part of a definition, so it starts empty whichever one is loaded.
    EXPECT_TRUE(form.Caption_TextBox->text().isEmpty());

    // Choosing another definition loads it and makes it the current one.
    form.Barcodes_ComboBox->setCurrentIndex(form.Barcodes_ComboBox->findText(QStringLiteral("Invoices")));
    EXPECT_EQ(form.BarcodeValue_TextBox->text(), QStringLiteral("INV"));
    EXPECT_EQ(form.BarcodeStyle_ComboBox->currentIndex(), 3) << "the built-in style";
    // "Invoices" stores no height, so the built-in 200 replaces the 150 of "Cover". The check box
    // is cleared for the same reason: nothing may be left over from the definition shown before.
    EXPECT_EQ(form.BarcodeHeight_TextBox->text(), QStringLiteral("200"));
    EXPECT_FALSE(form.Increment_CheckBox->isChecked());
    // The choice is on disk without a click on Save, so the next session opens on it.
    EXPECT_EQ(freshLoad()->UserSettings().LastBarcodeName(), QStringLiteral("Invoices"));
}

TEST_F(PrintBarcodeFormTest, SaveStoresEveryControlAndCloseStoresNothing)
{
    // Both passes use the same edits, so the difference between them comes from the button alone.
    // The values also test how text is kept: the blank at the end of "BOX ", the zeros at the
    // start of "0099" and the minus signs must survive.
    const auto changeAll = [](PrintBarcode_Form& f) {
        f.BarcodeValue_TextBox->setText(QStringLiteral("BOX "));
        f.BarcodeSuffix_TextBox->setText(QStringLiteral("0099"));
        // The style is chosen before the bar size is typed, because choosing a style can overwrite
        // the bar size, as the patch style does.
        f.BarcodeStyle_ComboBox->setCurrentIndex(16);
        f.BarcodeHeight_TextBox->setText(QStringLiteral("321"));
        f.BarcodeBarsize_TextBox->setText(QStringLiteral("6"));
        f.BarcodeValueGap_TextBox->setText(QStringLiteral("9"));
        f.BarcodeFontSize_TextBox->setText(QStringLiteral("-18"));
        f.BarcodeCopies_TextBox->setText(QStringLiteral("4"));
        f.XOffset_TextBox->setText(QStringLiteral("15"));
        f.YOffset_TextBox->setText(QStringLiteral("-20"));
        f.PrintVertically_CheckBox->setChecked(false);
        f.Increment_CheckBox->setChecked(false);
        f.Caption_TextBox->setText(QStringLiteral("never stored"));
    };
    {
        // One open and close without edits comes before the snapshot, so anything the window
        // writes by itself is already in the file and can't be taken for a stored edit.
        PrintBarcode_Form form;
        form.Close_Button->click();
    }
    const QByteArray before = barcodeSections();
    // Guards the comparison below: two empty texts would be equal and prove nothing.
    ASSERT_TRUE(before.contains("[Barcodes_Cover]"));
    {
        PrintBarcode_Form form;
        changeAll(form);
        form.Close_Button->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(barcodeSections(), before) << "Close stores nothing";

    {
        PrintBarcode_Form form;
        changeAll(form);
        form.Save_Button->click();
    }
    // Kept in a local for the whole block, because the barcode pointer taken from it is used until
    // the end.
    const auto fresh = freshLoad();
    Barcode_Class* saved = fresh->CurrentBarcode();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->name(), QStringLiteral("Cover"));
    EXPECT_EQ(saved->BarcodeValue(), QStringLiteral("BOX "));
    EXPECT_EQ(saved->BarcodeSuffix(), QStringLiteral("0099"));
    EXPECT_EQ(saved->BarcodeStyle(), 16);
    EXPECT_EQ(saved->BarcodeHeight(), 321);
    EXPECT_EQ(saved->BarcodeBarsize(), 6);
    EXPECT_EQ(saved->BarcodeValueGap(), 9);
    EXPECT_EQ(saved->BarcodeTextFontSize(), -18);
    EXPECT_EQ(saved->BarcodePrinterCopies(), 4);
    EXPECT_EQ(saved->BarcodePrinterXOffset(), 15);
    EXPECT_EQ(saved->BarcodePrinterYOffset(), -20);
    EXPECT_FALSE(saved->BarCodePrintVertically());
    EXPECT_FALSE(saved->BarcodeIncrementSuffix());
    // The caption was typed before Save as well, so this shows that Save leaves it out.
    EXPECT_FALSE(settingsBytes().contains("never stored"));
}

// Save puts a number into each empty box and stores it. These numbers aren't the built-in ones: a
// cleared height becomes 100, while a definition that never had a height shows 200.
TEST_F(PrintBarcodeFormTest, SaveFillsBlankBoxes)
{
    PrintBarcode_Form form;
    for (QLineEdit* box : {form.BarcodeHeight_TextBox, form.BarcodeBarsize_TextBox,
                           form.BarcodeValueGap_TextBox, form.BarcodeFontSize_TextBox,
                           form.BarcodeCopies_TextBox, form.XOffset_TextBox, form.YOffset_TextBox})
        box->clear();
    form.Save_Button->click();
    EXPECT_EQ(form.BarcodeHeight_TextBox->text(), QStringLiteral("100"));
    EXPECT_EQ(form.BarcodeBarsize_TextBox->text(), QStringLiteral("5"));
    EXPECT_EQ(form.BarcodeValueGap_TextBox->text(), QStringLiteral("3"));
    EXPECT_EQ(form.BarcodeFontSize_TextBox->text(), QStringLiteral("36"));
    EXPECT_EQ(form.BarcodeCopies_TextBox->text(), QStringLiteral("1"));
    EXPECT_EQ(form.XOffset_TextBox->text(), QStringLiteral("0"));
    EXPECT_EQ(form.YOffset_TextBox->text(), QStringLiteral("0"));
    // Read back from disk, so the filled-in number is known to be stored and not just displayed.
    EXPECT_EQ(freshLoad()->CurrentBarcode()->BarcodeHeight(), 100);
}

TEST_F(PrintBarcodeFormTest, PatchStyleSetsTheBarsizeAndBoxesTakeOnlyTheirKeys)
{
    PrintBarcode_Form form;
    // Starts from a bar size other than 5, so the change made by the patch style can be seen.
    form.BarcodeBarsize_TextBox->setText(QStringLiteral("9"));
    form.BarcodeStyle_ComboBox->setCurrentIndex(PrintBarcode_Form::PatchCodeStyle);
    EXPECT_EQ(form.BarcodeBarsize_TextBox->text(), QStringLiteral("5"));
    EXPECT_EQ(
        form.StyleDescription_Label->text(),
        QStringLiteral("Patch code - (1)=Patch I; (2)=Patch II; (3)=Patch III; (4)=Patch IV; (5)=Patch VI; "
                       "(6)=Patch T."));
    struct KeyCase
    {
        QLineEdit* box;
        const char* typed;
        const char* shown;
    };
    // Suffix, height and copies take digits alone, so "-30x0" becomes "300". Font size and offsets
    // also take a minus, but just at the start: "-1-2" becomes "-12". A decimal point is dropped,
    // which turns "4.5" into "45". The value and caption boxes keep what is typed in these rows.
    const KeyCase cases[] = {
        {form.BarcodeSuffix_TextBox, "1a-2", "12"},    {form.BarcodeHeight_TextBox, "-30x0", "300"},
        {form.BarcodeCopies_TextBox, "+3", "3"},       {form.BarcodeFontSize_TextBox, "-36", "-36"},
        {form.XOffset_TextBox, "-1-2", "-12"},         {form.YOffset_TextBox, "4.5", "45"},
        {form.BarcodeValue_TextBox, "ab-1/", "ab-1/"}, {form.Caption_TextBox, "Rec \"7\"", "Rec \"7\""},
    };
    for (const KeyCase& c : cases) {
        c.box->clear();
        // Sent as single key presses, because setText would go past the key filter. The box is
        // cleared first so that a minus can arrive at the start.
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST(PrintBarcodeSuffix, CountsOnWithAsManyDigits)
{
    // The suffix keeps its zeros at the start and grows when the digits run out: "009" gives
    // "010", "99" gives "100". The last pair is larger than a signed 64-bit number can hold, so
    // counting through such an integer would break it.
    const std::pair<const char*, const char*> cases[] = {
        {"009", "010"},
        {"99", "100"},
        {"007", "008"},
        {"0", "1"},
        {"12", "13"},
        {"0999", "1000"},
        {"12345678901234567899", "12345678901234567900"},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(PrintBarcode_Form::IncreasedSuffix(QString::fromLatin1(from)), QString::fromLatin1(to))
            << from;
    // The band grows in proportion to the font size: 36 * 100 / 72 = 50 and 72 * 100 / 72 = 100.
    EXPECT_EQ(PrintBarcode_Form::CaptionBandHeight(36), 50);
    EXPECT_EQ(PrintBarcode_Form::CaptionBandHeight(72), 100);
}

// The same barcode is drawn without and with a caption. The second picture must be the first one
// moved down by the band, which is 50 pixels high at font size 36.
TEST_F(PrintBarcodeFormTest, CaptionBandSitsAboveTheBarcode)
{
    PrintBarcode_Form form;
    form.BarcodeStyle_ComboBox->setCurrentIndex(0);
    form.BarcodeValue_TextBox->setText(QStringLiteral("REC"));
    form.BarcodeSuffix_TextBox->setText(QStringLiteral("1"));
    form.BarcodeFontSize_TextBox->setText(QStringLiteral("36"));
    form.Preview_Button->click();
    const QImage bare = form.PreviewImage();
    ASSERT_FALSE(bare.isNull());
    form.Caption_TextBox->setText(QStringLiteral("Record 42"));
    form.Preview_Button->click();
    const QImage captioned = form.PreviewImage();
    // Asserted before the pixels are compared, because the crop below relies on both sizes.
    ASSERT_EQ(captioned.width(), bare.width());
    ASSERT_EQ(captioned.height(), bare.height() + 50);
    // The crop starts under the band. Both pictures are turned into the same grey format, so a
    // different pixel format can't make equal drawings look unequal.
    EXPECT_EQ(captioned.copy(0, 50, bare.width(), bare.height()).convertToFormat(QImage::Format_Grayscale8),
              bare.convertToFormat(QImage::Format_Grayscale8));
    // The caption's text lies in the band, after five blanks.
    int dark = 0, darkLeft = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < captioned.width(); ++x)
            if (qGray(captioned.pixel(x, y)) < 128) {
                ++dark;
                // The five blanks in front of the text must leave the first 20 columns of the band
                // without dark pixels.
                if (x < 20) ++darkLeft;
            }
    // More than a few stray pixels, so the text was really drawn and the empty left edge isn't
    // just an empty band.
    EXPECT_GT(dark, 100);
    EXPECT_EQ(darkLeft, 0);
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// Blank values and a copy count of 0 are caught before the generator runs and leave Print enabled.
// An error from the generator itself also disables Print, until a preview succeeds.
TEST_F(PrintBarcodeFormTest, BadInputIsRefusedWithItsMessage)
{
    PrintBarcode_Form form;
    struct Case
    {
        const char* name;
        int style;
        const char* value;
        const char* suffix;
        const char* copies;
        // A pointer to the form's button member, so each row can name the button it clicks while
        // all rows share one form.
        QPushButton* PrintBarcode_Form::*button;
        const char* message; // empty: the generator's own reason
        bool printEnabledAfter;
    };
    // Blanks alone count as no value, in the value box as in the suffix. Code 39 has no lower case
    // letters, so "abc" fails in the generator, and the patch style knows 1 to 6, so "7" fails
    // there too.
    const Case cases[] = {
        {"blank preview", 0, "  ", "", "1", &PrintBarcode_Form::Preview_Button,
         "Barcode Value Must Not Be Blank!", true},
        {"blank print", 0, "", " ", "1", &PrintBarcode_Form::Print_Button, "Barcode Value Must Not Be Blank!",
         true},
        {"no copies", 0, "A", "", "0", &PrintBarcode_Form::Print_Button,
         "Copies To Print Must Be Greater Than 0!", true},
        {"lower case in Code 39", 0, "abc", "", "1", &PrintBarcode_Form::Preview_Button, "", false},
        {"patch 7", PrintBarcode_Form::PatchCodeStyle, "7", "", "1", &PrintBarcode_Form::Print_Button, "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxRecorder local;
        // The form is shared, and an earlier row may have disabled Print; a click on a disabled
        // button does nothing, so no message would come.
        form.Preview_Button->setEnabled(true);
        form.Print_Button->setEnabled(true);
        form.BarcodeStyle_ComboBox->setCurrentIndex(c.style);
        form.BarcodeValue_TextBox->setText(QString::fromLatin1(c.value));
        form.BarcodeSuffix_TextBox->setText(QString::fromLatin1(c.suffix));
        form.BarcodeCopies_TextBox->setText(QString::fromLatin1(c.copies));
        (form.*c.button)->click();
        // Asserted because front() on an empty list is undefined.
        ASSERT_EQ(local.requests().size(), 1);
        if (*c.message)
            EXPECT_EQ(local.requests().front().prompt, QString::fromLatin1(c.message));
        else
            EXPECT_FALSE(local.requests().front().prompt.isEmpty());
        // The icon is checked just for rows without a fixed message; for the others the right side
        // is already true.
        EXPECT_TRUE(local.requests().front().style & MsgBoxStyle::Critical || *c.message)
            << "generator errors carry the error icon";
        EXPECT_EQ(form.Print_Button->isEnabled(), c.printEnabledAfter);
        EXPECT_TRUE(form.Preview_Button->isEnabled());
        // Print output goes to this PDF, so its absence shows that the refusal came before a page
        // was started.
        EXPECT_FALSE(QFile::exists(pdf)) << "nothing printed";
    }
    // A good value enables printing again.
    form.BarcodeStyle_ComboBox->setCurrentIndex(0);
    // Recovers from the last row, where the generator error had disabled Print. A working preview
    // is what turns it on again.
    form.BarcodeValue_TextBox->setText(QStringLiteral("ABC"));
    form.Preview_Button->click();
    EXPECT_TRUE(form.Print_Button->isEnabled());
    EXPECT_FALSE(form.PreviewImage().isNull());
}

TEST_F(PrintBarcodeFormTest, NewCopyAndDeleteDefinitions)
{
    PrintBarcode_Form form;
    QStringList proposals;
    QString answer;
    // Stands in for the user in the name window. It holds answer by reference, so each step sets
    // the text before its click. The proposed name is recorded before it is overwritten. Both
    // returns are cast to int because a lambda needs one return type.
    ModalAnswer input([&](QWidget& w) {
        auto* box = qobject_cast<InputBox_Dialog*>(&w);
        if (!box) return int(QDialog::Rejected);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Save barcode As"));
        EXPECT_EQ(box->lblPrompt->text(), QStringLiteral("Enter a barcode name for these settings"));
        proposals << box->txtInput->text();
        box->txtInput->setText(answer);
        box->accept();
        return int(QDialog::Accepted);
    });

    // Copy of Invoices proposes Invoices 3 (Invoices 2 is taken); refused characters go.
    form.Barcodes_ComboBox->setCurrentIndex(form.Barcodes_ComboBox->findText(QStringLiteral("Invoices")));
    // The characters < > : " and ? are removed and the rest is kept, which leaves "Invoices copy".
    answer = QStringLiteral("Inv<o>ices: \"copy\"?");
    form.Copy_Button->click();
    EXPECT_EQ(proposals.takeLast(), QStringLiteral("Invoices 3"));
    EXPECT_EQ(form.Barcodes_ComboBox->currentText(), QStringLiteral("Invoices copy"));
    EXPECT_EQ(form.BarcodeValue_TextBox->text(), QStringLiteral("INV"));
    {
        auto fresh = freshLoad();
        // The copy is stored and made the last used definition at once, without a click on Save.
        EXPECT_EQ(fresh->UserSettings().LastBarcodeName(), QStringLiteral("Invoices copy"));
        ASSERT_NE(fresh->CurrentBarcode(), nullptr);
        EXPECT_EQ(fresh->CurrentBarcode()->BarcodeValue(), QStringLiteral("INV"));
    }

    // New proposes nothing; a name in use (any letter case) is refused; a blank answer stops.
    answer = QStringLiteral("cover");
    form.New_Button->click();
    EXPECT_EQ(proposals.takeLast(), QString());
    EXPECT_EQ(boxes.prompts().value(0),
              QStringLiteral("barcode name cover is already in use, try another name"));
    answer = QStringLiteral("   ");
    form.New_Button->click();
    // Four from the file and the one copy: neither the refused name nor the blank one added an
    // entry.
    EXPECT_EQ(form.Barcodes_ComboBox->count(), 5);
    answer = QStringLiteral("Boxes");
    form.New_Button->click();
    EXPECT_EQ(form.Barcodes_ComboBox->currentText(), QStringLiteral("Boxes"));
    EXPECT_TRUE(form.BarcodeValue_TextBox->text().isEmpty());
    EXPECT_TRUE(freshLoad()->UserSettings().Barcodes().Contains(QStringLiteral("Boxes")));

    // Delete: never "_Default"; No keeps the definition; Yes removes it with its section.
    form.Barcodes_ComboBox->setCurrentIndex(0);
    ASSERT_EQ(form.Barcodes_ComboBox->currentText(), QStringLiteral("_Default"));
    // Takes over the message boxes from here on and answers No unless an answer is queued, so a
    // deletion can't happen by accident.
    MsgBoxRecorder deleting(MsgBoxResult::No);
    form.Delete_Button->click();
    EXPECT_EQ(deleting.prompts().value(0),
              QStringLiteral("You are not allowed to delete the default entry from the list"));
    form.Barcodes_ComboBox->setCurrentIndex(form.Barcodes_ComboBox->findText(QStringLiteral("Cover")));
    form.Delete_Button->click();
    // Entry 1 because the refusal for "_Default" was entry 0. value() gives an empty text for a
    // missing entry, so a question that never came fails here without reading past the end.
    EXPECT_EQ(deleting.prompts().value(1), QStringLiteral("Are you sure you want to delete Barcode Cover?"));
    // The second button is the default, so pressing Enter without reading keeps the definition.
    EXPECT_EQ(deleting.requests().value(1).style, MsgBoxStyle::YesNo + MsgBoxStyle::DefaultButton2);
    EXPECT_NE(form.Barcodes_ComboBox->findText(QStringLiteral("Cover")), -1);
    // Used up by the next question, which is the same one asked again for "Cover".
    deleting.queueAnswer(MsgBoxResult::Yes);
    form.Delete_Button->click();
    EXPECT_EQ(form.Barcodes_ComboBox->findText(QStringLiteral("Cover")), -1);
    // "Cover" was at index 1, so the selection moves to index 0.
    EXPECT_EQ(form.Barcodes_ComboBox->currentText(), QStringLiteral("_Default")) << "the entry before it";
    EXPECT_FALSE(freshLoad()->UserSettings().Barcodes().Contains(QStringLiteral("Cover")));
    // The name list and the section are separate places in the file, and both have to go; a
    // section left behind would come back if the name were used again.
    EXPECT_FALSE(settingsBytes().contains("[Barcodes_Cover]"));
}

TEST_F(PrintBarcodeFormTest, DeletingTheFirstEntrySelectsTheNewFirst)
{
    // Replaces the fixture's settings so that the definition to delete is at index 0, where there
    // is no entry before it to move to.
    useSettings("LastBarcodeName=\"Alpha\"", "\r\n[Barcodes]\r\nBarcodeNames=\"Alpha;Beta;_Default\"\r\n\r\n["
                                             "Barcodes_Beta]\r\nBarcodeValue=\"B\"\r\n");
    PrintBarcode_Form form;
    ASSERT_EQ(form.Barcodes_ComboBox->currentIndex(), 0);
    ASSERT_EQ(form.Barcodes_ComboBox->currentText(), QStringLiteral("Alpha"));
    MsgBoxRecorder yes(MsgBoxResult::Yes);
    form.Delete_Button->click();
    EXPECT_EQ(form.Barcodes_ComboBox->currentText(), QStringLiteral("Beta"));
    // The value box must follow the selection; "Alpha" has no value of its own, so the "B" can
    // come just from loading "Beta".
    EXPECT_EQ(form.BarcodeValue_TextBox->text(), QStringLiteral("B"));
    EXPECT_EQ(freshLoad()->UserSettings().LastBarcodeName(), QStringLiteral("Beta"));
}

// A stored printer number the system does not have falls back to the default printer, and
// storing then keeps the printer in use; the printer dialog runs with the buttons off and
// the hourglass up.
TEST_F(PrintBarcodeFormTest, PrinterNumberFallsBackAndSelectPrinterRunsWithTheButtonsOff)
{
    // The number 57 stands for a printer the system isn't expected to have, which makes opening
    // the window take the fallback.
    useSettings(
        "LastBarcodeName=\"Cover\"",
        "\r\n[Barcodes]\r\nBarcodeNames=\"Cover\"\r\n\r\n[Barcodes_Cover]\r\nBarcodePrinterNumber=57\r\n");
    PrintBarcode_Form form;
    EXPECT_EQ(PagePrinter::printer().printerName(), QPrinterInfo::defaultPrinterName());
    EXPECT_EQ(form.PrinterName_Label->text(), PagePrinter::printer().printerName());
    bool buttonsOff = false, hourglass = false;
    // Runs while the printer dialog is up, the one moment when the disabled buttons and the
    // pointer can be observed. The findings go into the two flags and are checked after the click
    // returns.
    ModalAnswer printers([&](QWidget& w) {
        if (!qobject_cast<QPrintDialog*>(&w)) return int(QDialog::Rejected);
        // Save is the exception: it must still be enabled while the other buttons are off.
        buttonsOff = !form.New_Button->isEnabled() && !form.Copy_Button->isEnabled() &&
                     !form.Delete_Button->isEnabled() && !form.Preview_Button->isEnabled() &&
                     !form.Print_Button->isEnabled() && !form.SelectPrinter_Button->isEnabled() &&
                     !form.Close_Button->isEnabled() && form.Save_Button->isEnabled();
        hourglass = ScreenPointer::current() == ScreenPointer::Hourglass;
        return int(QDialog::Accepted);
    });
    form.SelectPrinter_Button->click();
    // Makes sure the handler ran once; otherwise the flags would just hold their starting values.
    EXPECT_EQ(printers.count(), 1);
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(hourglass);
    EXPECT_TRUE(form.Close_Button->isEnabled() && form.Print_Button->isEnabled()) << "on again afterwards";
    EXPECT_NE(ScreenPointer::current(), ScreenPointer::Hourglass);
    form.Save_Button->click();
    // The number stored now belongs to the printer in use, so the 57 is gone from the definition.
    EXPECT_EQ(freshLoad()->CurrentBarcode()->BarcodePrinterNumber(), PagePrinter::printerNumber());
}

TEST_F(PrintBarcodeFormTest, DisplayBarcodeShowsTheRecordNumberWithItsCaption)
{
    // DisplayBarcode creates and runs the form itself, so its contents have to be copied out while
    // it is open.
    QString shownName, shownValue, shownCaption;
    bool previewed = false;
    ModalAnswer answer([&](QWidget& w) {
        auto* form = qobject_cast<PrintBarcode_Form*>(&w);
        if (!form) return int(QDialog::Rejected);
        shownName = form->Barcodes_ComboBox->currentText();
        shownValue = form->BarcodeValue_TextBox->text();
        shownCaption = form->Caption_TextBox->text();
        // No click on Preview comes before this, so the picture must have been drawn as part of
        // opening.
        previewed = !form->PreviewImage().isNull();
        // Close sets the form's result, which is then passed on as the answer of the modal run.
        form->Close_Button->click();
        return form->result();
    });
    // "invoices" finds "Invoices" whatever the letter case. The record number takes the place of
    // the stored value "INV" in the box, and the third text goes into the caption.
    PrintBarcode_Form::DisplayBarcode(QStringLiteral("invoices"), QStringLiteral("D2026/77"),
                                      QStringLiteral("Record D2026/77"));
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(shownName, QStringLiteral("Invoices"));
    EXPECT_EQ(shownValue, QStringLiteral("D2026/77"));
    EXPECT_EQ(shownCaption, QStringLiteral("Record D2026/77"));
    EXPECT_TRUE(previewed);
    // On failure the recorded prompts are printed, so the message that came up unexpectedly can be
    // read in the test output.
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

} // namespace
