// The barcode settings dialog for its owners: a job's Doc (1), Doc (2) and Batch (1)
// barcodes and a routing type. Every property round-trips; OK checks the column masks;
// Cancel leaves the owner as it was; a routing type never gets value #2 or sub folders.

#include "FormsTestSupport.h"
#include "forms/BarcodeSettings_Form.h"
#include "settings/JobSettings_Class.h"
#include "settings/Route_Class.h"
#include "support/MsgBoxRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {
using J = JobSettings_Class;

// Answers the dialog with the steps, then presses the given button.
int answerBarcodeDialog(QWidget& w, const std::function<void(BarcodeSettings_Form&)>& steps, bool ok)
{
    // The cast is unchecked, so this helper may only answer a dialog that really is a
    // BarcodeSettings_Form. An empty steps function goes straight to the button.
    auto& form = static_cast<BarcodeSettings_Form&>(w);
    if (steps) steps(form);
    (ok ? form.OK_Button : form.Cancel_Button)->click();
    // click() runs the form's directly connected handlers before it returns, so the result is read
    // after the button has been dealt with.
    return form.result();
}

// One row per job barcode. An index into keys means the same property as that index in kValues,
// and the round-trip test also uses bare indexes, so reordering one list means changing all of
// them.
struct Owner
{
    const char* name;
    // For example, 3 is the minimum length, 8 and 9 are file name and sub folder of value #1, 13
    // and 14 the same for value #2, and 17 the fixed page count.
    std::array<int, 18> keys;
    std::function<void(J&)> show;
    // Concerns only whether the check box is shown. Doc (2) hides it, yet its CSV property must
    // still survive OK.
    bool csvShown;
};

// A 2 right after Barcode means the second barcode, while a 2 at the end of a key means value #2.
// Barcode2MaskStartingColumn2 is therefore the second barcode's second mask.
const Owner kJobOwners[] = {
    {"Doc (1)",
     {J::Key_BarcodeType, J::Key_BarcodeLocation, J::Key_BarcodeStartsWith, J::Key_BarcodeMinimumLength,
      J::Key_BarcodeMaximumLength, J::Key_UseBarcodeMask, J::Key_BarcodeMaskStartingColumn, J::Key_BarcodeMaskEndingColumn,
      J::Key_UseBarcodeAsFileName, J::Key_UseBarcodeAsSubDirectoryName, J::Key_UseBarcodeMask2,
      J::Key_BarcodeMaskStartingColumn2, J::Key_BarcodeMaskEndingColumn2, J::Key_UseBarcodeAsFileName2,
      J::Key_UseBarcodeAsSubDirectoryName2, J::Key_CreateBarcodeCSVOutput, J::Key_BarcodeFieldDelimiter,
      J::Key_BarcodeFixedPageCount},
     [](J& job) { BarcodeSettings_Form::ShowForScan(job, 1); }, true},
    {"Doc (2)",
     {J::Key_Barcode2Type, J::Key_Barcode2Location, J::Key_Barcode2StartsWith, J::Key_Barcode2MinimumLength,
      J::Key_Barcode2MaximumLength, J::Key_UseBarcode2Mask, J::Key_Barcode2MaskStartingColumn,
      J::Key_Barcode2MaskEndingColumn, J::Key_UseBarcode2AsFileName, J::Key_UseBarcode2AsSubDirectoryName,
      J::Key_UseBarcode2Mask2, J::Key_Barcode2MaskStartingColumn2, J::Key_Barcode2MaskEndingColumn2,
      J::Key_UseBarcode2AsFileName2, J::Key_UseBarcode2AsSubDirectoryName2, J::Key_CreateBarcode2CSVOutput,
      J::Key_Barcode2FieldDelimiter, J::Key_Barcode2FixedPageCount},
     [](J& job) { BarcodeSettings_Form::ShowForScan(job, 2); }, false},
    {"Batch (1)",
     {J::Key_BatchHeaderBarcodeType, J::Key_BatchHeaderBarcodeLocation, J::Key_BatchHeaderBarcodeStartsWith,
      J::Key_BatchHeaderBarcodeMinimumLength, J::Key_BatchHeaderBarcodeMaximumLength, J::Key_BatchHeaderUseBarcodeMask,
      J::Key_BatchHeaderBarcodeMaskStartingColumn, J::Key_BatchHeaderBarcodeMaskEndingColumn,
      J::Key_BatchHeaderUseBarcodeAsFileName, J::Key_BatchHeaderUseBarcodeAsSubDirectoryName,
      J::Key_BatchHeaderUseBarcodeMask2, J::Key_BatchHeaderBarcodeMaskStartingColumn2,
      J::Key_BatchHeaderBarcodeMaskEndingColumn2, J::Key_BatchHeaderUseBarcodeAsFileName2,
      J::Key_BatchHeaderUseBarcodeAsSubDirectoryName2, J::Key_BatchHeaderCreateBarcodeCSVOutput,
      J::Key_BatchHeaderBarcodeFieldDelimiter, J::Key_BatchHeaderBarcodeFixedPageCount},
     [](J& job) { BarcodeSettings_Form::ShowForScanBH(job); }, true},
};

// Non-default values of the 18 rows; value #1 names the file, value #2 the sub folder.
const QVariant kValues[18] = {QStringLiteral("CODE 128"), QStringLiteral("B"), QStringLiteral("INV"), 4, 40, true, 3, 12,
                              true, false, true, 5, 9, false, true, true, QStringLiteral(";"), 7};

// The same job is shown three times per owner: OK untouched, OK after changes, then Cancel. Each
// showing starts from what the one before left in the job.
TEST(BarcodeSettingsForm, EveryJobOwnerRoundTripsEachProperty)
{
    for (const Owner& owner : kJobOwners) {
        J job(QStringLiteral("Barcodes"));
        // Filled through the keys, not the window, so a control that loads the wrong property or a
        // default writes that back on OK and fails the comparison below.
        for (int row = 0; row < 18; ++row) job.setValue(owner.keys[row], kValues[row]);
        QString caption;
        bool csvVisible = false;
        {
            ModalAnswer ok([&](QWidget& w) {
                caption = w.windowTitle();
                // isHidden() tells whether the box itself was hidden. isVisible() would also be
                // false while the window around it is not on screen.
                return answerBarcodeDialog(w, [&](BarcodeSettings_Form& f) { csvVisible = !f.chkWriteCSV->isHidden(); }, true);
            });
            owner.show(job);
        }
        // Both document barcodes share one caption; only the batch header has its own.
        EXPECT_EQ(caption, QString::fromLatin1(owner.name) == QLatin1String("Batch (1)")
                               ? QStringLiteral("Batch (1) Header Barcode Settings")
                               : QStringLiteral("Document Barcode Settings"));
        EXPECT_EQ(csvVisible, owner.csvShown) << owner.name;
        for (int row = 0; row < 18; ++row)
            EXPECT_EQ(job.value(owner.keys[row]), kValues[row]) << owner.name << " row " << row;

        // Changed in the window, written back on OK; nothing on Cancel.
        ModalAnswer change([&](QWidget& w) {
            return answerBarcodeDialog(w,
                                       [](BarcodeSettings_Form& f) {
                                           f.lstType->setCurrentText(QStringLiteral("EAN 13"));
                                           f.optLocation[4]->setChecked(true);
                                           f.txtMinLength->clear(); // blank: 0
                                           f.chkAsSubFolder[0]->setChecked(true); // clears file name #1 and sub folder #2
                                           f.txtFixedPageCount->setText(QStringLiteral("x")); // no number: unchanged
                                       },
                                       true);
        });
        owner.show(job);
        EXPECT_EQ(job.value(owner.keys[0]).toString(), QStringLiteral("EAN 13"));
        // The location is stored as a letter, not as the button's index: button 4 gives C,
        // replacing the B from kValues.
        EXPECT_EQ(job.value(owner.keys[1]).toString(), QStringLiteral("C"));
        EXPECT_EQ(job.value(owner.keys[3]).toInt(), 0);
        // kValues had set file name #1 (row 8) and sub folder #2 (row 14), so both must turn false
        // merely because sub folder #1 was ticked.
        EXPECT_FALSE(job.value(owner.keys[8]).toBool());
        EXPECT_TRUE(job.value(owner.keys[9]).toBool());
        EXPECT_FALSE(job.value(owner.keys[14]).toBool());
        // Text that is no number keeps the old 7, whereas the blank minimum length above turned
        // its 4 into 0.
        EXPECT_EQ(job.value(owner.keys[17]).toInt(), 7);
        ModalAnswer cancel([&](QWidget& w) {
            return answerBarcodeDialog(w, [](BarcodeSettings_Form& f) { f.lstType->setCurrentIndex(0); }, false);
        });
        owner.show(job);
        EXPECT_EQ(job.value(owner.keys[0]).toString(), QStringLiteral("EAN 13")) << owner.name;
    }
}

TEST(BarcodeSettingsForm, StoredTypeIsFoundInAnyCaseAndUnknownTypesShowTheFirstEntry)
{
    // The three cases are a match that differs in case, a type absent from the list, and NONE
    // itself in lower case.
    const struct
    {
        const char* stored;
        const char* shown;
    } cases[] = {{"code 39", "CODE 39"}, {"QR CODE", "NONE"}, {"none", "NONE"}};
    for (const auto& c : cases) {
        J job(QStringLiteral("Types"));
        job.setBarcodeType(QString::fromLatin1(c.stored));
        QString shown;
        int entries = 0;
        ModalAnswer look([&](QWidget& w) {
            auto& f = static_cast<BarcodeSettings_Form&>(w);
            shown = f.lstType->currentText();
            entries = f.lstType->count();
            // Cancel matters here: OK would write the list's spelling back, as the routing test
            // shows, and the stored text could no longer be compared.
            f.Cancel_Button->click();
            return f.result();
        });
        BarcodeSettings_Form::ShowForScan(job, 1);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.stored;
        // NONE is among the 22 entries of a job's list, so adding or removing a barcode type
        // changes this number.
        EXPECT_EQ(entries, 22);
        EXPECT_EQ(job.BarcodeType(), QString::fromLatin1(c.stored)); // cancelled: unchanged
    }
}

TEST(BarcodeSettingsForm, OkChecksTheColumnMasksOfTheValuesInUse)
{
    // The cases sit on the limits: equal columns 10 and 10 pass as a mask one column wide, 10 and
    // 9 fail, and 0 and 256 each lie one step outside the range.
    const struct
    {
        int value; // 0 or 1
        const char* start;
        const char* end;
        const char* message; // empty: accepted
    } cases[] = {
        {0, "10", "10", ""},
        {1, "10", "9", "Invalid End Column specified in Barcode Value #2 Column Mask settings. Must be greater than Start Column."},
        {0, "0", "5", "Please enter a Column Mask Start value of between 1 and 255"},
        {1, "4", "256", "Please enter a Column Mask End value of between 1 and 255"},
        {0, "", "", ""}, // blanks become 1 and 255
    };
    for (const auto& c : cases) {
        J job(QStringLiteral("Masks"));
        // A new recorder for each case keeps the messages of earlier cases out of the comparison.
        MsgBoxRecorder boxes;
        bool accepted = false;
        ModalAnswer answer([&](QWidget& w) {
            auto& f = static_cast<BarcodeSettings_Form&>(w);
            f.chkUseColumnMask[c.value]->setChecked(true);
            f.txtStartColumn[c.value]->setText(QString::fromLatin1(c.start));
            f.txtEndColumn[c.value]->setText(QString::fromLatin1(c.end));
            f.OK_Button->click();
            accepted = !f.UserCancelled();
            // A refused OK leaves the dialog open, so it still has to be closed before the answer
            // is returned.
            if (!accepted) f.Cancel_Button->click();
            return f.result();
        });
        BarcodeSettings_Form::ShowForScan(job, 1);
        EXPECT_EQ(accepted, *c.message == '\0') << c.start << "-" << c.end;
        // The full list is compared, so a refusal must give exactly one message and an accepted
        // mask none.
        if (*c.message)
            EXPECT_EQ(boxes.prompts(), QStringList{QString::fromLatin1(c.message)});
        else
            EXPECT_TRUE(boxes.prompts().isEmpty());
    }
    // Masks off: the columns are not checked, but written back as they stand.
    J job(QStringLiteral("Unchecked"));
    ModalAnswer answer([&](QWidget& w) {
        // Index 1 is value #2. With its mask ticked, an end column of 0 would be refused as below
        // 1.
        return answerBarcodeDialog(w, [](BarcodeSettings_Form& f) { f.txtEndColumn[1]->setText(QStringLiteral("0")); }, true);
    });
    BarcodeSettings_Form::ShowForScan(job, 1);
    EXPECT_EQ(job.BarcodeMaskEndingColumn2(), 0);
}

TEST(BarcodeSettingsForm, RoutingTypeEditsValueOneOnly)
{
    Route_Class route(QStringLiteral("Route"));
    route.setBarcodeType(QStringLiteral("code 128"));
    route.setUseBarcodeMask(false);
    route.setBarcodeMaskStartingColumn(20);
    route.setBarcodeMaskEndingColumn(10); // checked on OK although the mask is off
    // The flags start with the opposite of what is expected, so the test also fails if the dialog
    // never appears.
    bool hasNone = true;
    bool value2Usable = true;
    bool csvVisible = true;
    MsgBoxRecorder boxes;
    ModalAnswer answer([&](QWidget& w) {
        auto& f = static_cast<BarcodeSettings_Form&>(w);
        hasNone = f.lstType->findText(QStringLiteral("NONE")) >= 0;
        // Two separate limits are joined here: value #2 must be disabled, and so must the sub
        // folder box of value #1. Either one being enabled fails the test.
        value2Usable = f.chkUseColumnMask[1]->isEnabled() || f.chkAsSubFolder[0]->isEnabled();
        csvVisible = !f.chkWriteCSV->isHidden();
        f.OK_Button->click(); // refused: end before start
        // 30 lies after the start column of 20, so the second OK goes through. The form must stay
        // usable after a refusal.
        f.txtEndColumn[0]->setText(QStringLiteral("30"));
        f.OK_Button->click();
        return f.result();
    });
    BarcodeSettings_Form::ShowForRouting(route);
    EXPECT_FALSE(hasNone);
    EXPECT_FALSE(value2Usable);
    EXPECT_FALSE(csvVisible);
    // An assertion, since the next line indexes the list. One message for two presses of OK shows
    // that only the first was refused.
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts()[0].contains(QStringLiteral("Barcode Value #1")));
    // OK replaced the stored "code 128" with the spelling of the list entry it matched.
    EXPECT_EQ(route.BarcodeType(), QStringLiteral("CODE 128"));
    EXPECT_EQ(route.BarcodeMaskEndingColumn(), 30);
}

} // namespace
