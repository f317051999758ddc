// "Select File Types": the lists and the unsupported-as code round trip, Add, Remove,
// Defaults and the check on OK; and the page box of "Import Image".

#include "FormsTestSupport.h"
#include "forms/ImportFileType_Form.h"
#include "forms/Import_Form.h"
#include "support/MsgBoxRecorder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Shows the window with the lists and the code, lets act work on it, then presses OK;
// the window's result.
bool fileTypesRoundTrip(ImportFileType_Form& window, const QStringList& import, const QStringList& remove,
                        int32_t code, const std::function<void(ImportFileType_Form&)>& act = {})
{
    // The handler is set up before ShowDialog because it does its work while the window is up. It
    // reads the result after the OK click, so the click's outcome is what it hands back.
    ModalAnswer answer([&](QWidget&) {
        // Calling an empty std::function would throw, so the default act is skipped and the window
        // gets OK alone.
        if (act) act(window);
        window.OK_Button->click();
        return window.result();
    });
    return window.ShowDialog(import, remove, code);
}
} // namespace

TEST(ImportFileTypeForm, ListsAndTheUnsupportedCodeComeBackAsGiven)
{
    struct Case
    {
        int32_t code;
        int comboIndex;
        // The code read back after OK; here it equals the code given, -1 included, although the
        // combo shows -1 as index 0.
        int32_t returned;
    };
    // The combo's index is the image-type code; "(Don't Import)" at 0 stands for -1.
    const Case cases[] = {{-1, 0, -1}, {1, 1, 1}, {3, 3, 3}, {6, 6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ImportFileType_Form window;
        const QStringList import{QStringLiteral("*.tif"), QStringLiteral("scan??.JPG")};
        const QStringList remove{QStringLiteral("*.tmp")};
        // Neither an expected index nor Qt's -1 for "no selection", so the comparison below fails
        // if the handler never ran.
        int shownIndex = -2;
        ASSERT_TRUE(fileTypesRoundTrip(window, import, remove, c.code, [&](ImportFileType_Form& w) {
            shownIndex = w.UnsupportedFileType_ComboBox->currentIndex();
        }));
        EXPECT_EQ(shownIndex, c.comboIndex);
        // Index 0 plus the image types 1 to 6 make seven entries, so the case with code 6 is the
        // last one in the list.
        EXPECT_EQ(window.UnsupportedFileType_ComboBox->count(), 7);
        EXPECT_EQ(window.UnsupportedFileType_ComboBox->itemText(5), QStringLiteral("GIF"));
        EXPECT_EQ(window.ImportFiles(), import);
        EXPECT_EQ(window.DeleteFiles(), remove);
        EXPECT_EQ(window.ImportUnsupportedAs(), c.returned);
    }
}

TEST(ImportFileTypeForm, AddTrimsAndSkipsDuplicatesRemoveTakesTheSelectedDefaultsReset)
{
    ImportFileType_Form window;
    // The import list goes from "*.tif" to "*.tif", "*.png", "*.pdf", since the second "*.tif" and
    // the blank entry add nothing. Removing row 0 then leaves "*.png" and "*.pdf".
    ASSERT_TRUE(fileTypesRoundTrip(window, {QStringLiteral("*.tif")}, {}, 4, [](ImportFileType_Form& w) {
        EXPECT_TRUE(w.ImportFile_TextBox->text().isEmpty());
        for (const char* typed : {"  *.png ", "*.tif", "   ", "*.pdf"}) {
            w.ImportFile_TextBox->setText(QString::fromLatin1(typed));
            w.AddImportFile_Button->click();
            // The box is emptied after every Add, also when the entry was a duplicate or blank and
            // the list did not grow.
            EXPECT_TRUE(w.ImportFile_TextBox->text().isEmpty());
        }
        w.DeleteFile_TextBox->setText(QStringLiteral("*.bak"));
        w.AddDeleteFile_Button->click();
        // This click has to come before a row is chosen. Had it taken an entry out, the list
        // checked at the end would be one short.
        w.RemoveImportFile_Button->click(); // nothing selected: nothing removed
        w.ImportFiles_ListBox->setCurrentRow(0);
        w.RemoveImportFile_Button->click();
    }));
    EXPECT_EQ(window.ImportFiles(), (QStringList{QStringLiteral("*.png"), QStringLiteral("*.pdf")}));
    EXPECT_EQ(window.DeleteFiles(), QStringList{QStringLiteral("*.bak")});
    // Editing the lists leaves the unsupported-as code as it was handed in.
    EXPECT_EQ(window.ImportUnsupportedAs(), 4);

    // The same window is shown a second time with other lists, so nothing from the first round may
    // remain. Defaults replaces "a*", empties the remove list and turns code 2 into -1.
    ASSERT_TRUE(fileTypesRoundTrip(window, {QStringLiteral("a*")}, {QStringLiteral("b*")}, 2,
                                   [](ImportFileType_Form& w) { w.Defaults_Button->click(); }));
    EXPECT_EQ(window.ImportFiles(), ImportFileType_Form::DefaultImportFiles());
    EXPECT_TRUE(window.DeleteFiles().isEmpty());
    EXPECT_EQ(window.ImportUnsupportedAs(), -1);
}

TEST(ImportFileTypeForm, OkNeedsAnImportTypeAndCancelReportsCancelled)
{
    MsgBoxRecorder boxes;
    ImportFileType_Form window;
    bool stayed = false;
    {
        ModalAnswer answer([&](QWidget&) {
            window.ImportFiles_ListBox->clear();
            window.OK_Button->click();
            // Result 0 means OK did not accept the window, and the single message shows that its
            // check ran on the emptied list. Both are read before Cancel is pressed, which would
            // end the window.
            stayed = window.result() == 0 && boxes.requests().size() == 1;
            window.Cancel_Button->click();
            return window.result();
        });
        EXPECT_FALSE(window.ShowDialog({QStringLiteral("*.tif")}, {}, -1));
    }
    EXPECT_TRUE(stayed);
    // Still one message after Cancel, which therefore asks nothing. The assertion also guards the
    // index 0 below.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("At least one import file type must be specified!"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Incomplete settings"));
}

// The page box takes digits only, and is open for typing only with "Insert Pages".
TEST(ImportForm, ThePageBoxTakesDigitsAndFollowsTheMethod)
{
    Import_Form window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Import Image"));
    EXPECT_TRUE(window.AppendPages_OptionButton->isChecked());
    EXPECT_FALSE(window.InsertBeforePage_TextBox->isEnabled());
    // Enabled by hand, because click() does nothing on a disabled Qt button and the page box would
    // then stay closed.
    window.InsertPages_OptionButton->setEnabled(true);
    window.InsertPages_OptionButton->click();
    EXPECT_TRUE(window.InsertBeforePage_TextBox->isEnabled());
    EXPECT_TRUE(window.lblInsertBeforePage->isEnabled());
    // Seven keys are sent and only 1, 2 and 3 get through; the letter, minus, space and point are
    // dropped one by one without stopping the digits after them.
    QTest::keyClicks(window.InsertBeforePage_TextBox, QStringLiteral("1a-2 3."));
    EXPECT_EQ(window.InsertBeforePage_TextBox->text(), QStringLiteral("123"));
    // Backspace is no digit, yet it has to pass the filter so that a typed page can be corrected.
    QTest::keyClick(window.InsertBeforePage_TextBox, Qt::Key_Backspace);
    EXPECT_EQ(window.InsertBeforePage_TextBox->text(), QStringLiteral("12"));
    window.AppendPages_OptionButton->click();
    EXPECT_FALSE(window.InsertBeforePage_TextBox->isEnabled());
    EXPECT_FALSE(window.lblInsertBeforePage->isEnabled());

    const auto filters = Import_Form::FileFilters();
    ASSERT_EQ(filters.size(), 7);
    // Each filter pairs the label with its patterns, separated by semicolons.
    EXPECT_EQ(filters[0], std::make_pair(QStringLiteral("All Documents"),
                                         QStringLiteral("*.TIF;*.PDF;*.BMP;*.GIF;*.JPG;*.PNG")));
}
