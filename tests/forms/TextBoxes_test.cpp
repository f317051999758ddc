// Text boxes, percentage fields and the folder chooser bound to a text.

#include "FormsTestSupport.h"
#include "forms/Form_Code_TextBoxes.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace Form_Code;

// Checks the Form_Code helpers on bare widgets, without a form around them. The percentage tests
// share a fixture whose spin box runs from 0 to 100 and is put back to 10 before each table row,
// so a 10 afterwards means that the helper left it alone. The quiet check and the reporting check
// get similar input and differ in the messages they may show. The folder test answers the file
// dialog through a handler whose choice the test switches between calls.
TEST(TextBoxes, InsertReplacesTheSelectionAtTheCaret)
{
    QLineEdit box(QStringLiteral("Hello World"));
    box.setCursorPosition(5);
    TextBox_InsertText(box, QStringLiteral(","), false);
    EXPECT_EQ(box.text(), QStringLiteral("Hello, World"));
    EXPECT_EQ(box.cursorPosition(), 6);

    // The comma has moved "World" to position 7. Five characters are replaced by the five of
    // "There", so the caret ends at 7 + 5 = 12.
    box.setSelection(7, 5); // "World"
    TextBox_InsertText(box, QStringLiteral("There"), false);
    EXPECT_EQ(box.text(), QStringLiteral("Hello, There"));
    EXPECT_EQ(box.cursorPosition(), 12);

    box.setCursorPosition(0);
    TextBox_InsertText(box, QStringLiteral(">> "), false);
    EXPECT_EQ(box.text(), QStringLiteral(">> Hello, There"));
    EXPECT_EQ(box.cursorPosition(), 3);
}

TEST(TextBoxes, SetTextIfEmptyLeavesATypedText)
{
    // The first call fills the empty box; the second finds "first" there and must leave it.
    QLineEdit box;
    SetTextIfEmpty(box, QStringLiteral("first"));
    SetTextIfEmpty(box, QStringLiteral("second"));
    EXPECT_EQ(box.text(), QStringLiteral("first"));
}

TEST(Percentages, FractionTextToWholePercentage)
{
    // The product with 100 is rounded: 0.125 gives 12.5 and goes to the even 12, 0.135 gives 13.5
    // and goes to 14. There is no range check at this level, so -0.25 is a valid -25. Exponents
    // are refused, and so is a number whose percentage does not fit into 32 bits.
    const struct
    {
        const char* text;
        bool ok;
        int32_t percentage;
    } cases[] = {
        {"0.5", true, 50},     {"1", true, 100},     {"0.125", true, 12}, // halves to even
        {"0.135", true, 14},   {"0.00004", true, 0}, {"-0.25", true, -25},
        {"0.12345", true, 12}, {"abc", false, 0},    {"", false, 0},
        {"1e2", false, 0},     {"1E300", false, 0},  {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        // A start value that no row expects, so a call that returns true without writing the
        // percentage fails.
        int32_t p = -999;
        EXPECT_EQ(PercentageOfText(QString::fromUtf8(c.text), &p), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(p, c.percentage) << c.text;
        }
    }
}

class PercentageFields : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        // The range is set before the value, since a spin box clamps its value to the range in
        // force.
        upDown.setRange(0, 100);
        upDown.setValue(10);
    }
    QLineEdit percent;
    QLineEdit value;
    QSpinBox upDown;
};

TEST_F(PercentageFields, MatchesPutsAValidPercentageIntoTheSpinBoxOnly)
{
    MsgBoxRecorder boxes;
    const struct
    {
        // Rows that expect 10 are refused input. Had 1.5 been passed on as 150, the spin box would
        // have clamped it to 100, and -0.1 would have ended at 0, so 10 proves that the value was
        // never set.
        const char* text;
        int expected;
    } cases[] = {{"0.25", 25}, {"1.5", 10}, {"x", 10}, {"", 10}, {"-0.1", 10}, {"1", 100}};
    for (const auto& c : cases) {
        upDown.setValue(10);
        percent.setText(QString::fromUtf8(c.text));
        CheckPercentageMatches(percent, upDown);
        EXPECT_EQ(upDown.value(), c.expected) << c.text;
    }
    EXPECT_TRUE(boxes.requests().isEmpty()) << "no messages from the quiet check";
}

TEST_F(PercentageFields, ValidCheckReportsNonNumbersAndOutOfRange)
{
    const struct
    {
        const char* text;
        bool valid;
        // Null means that no message box may appear.
        const char* message;
        // An empty text counts as valid but sets nothing. The two large numbers part ways here:
        // 1E300 is no number because of its exponent, while 99999999999 is a number out of range.
        int value;
    } cases[] = {
        {"0.4", true, nullptr, 40},
        {"", true, nullptr, 10},
        {"x", false, "Invalid number, please re-enter.", 10},
        {"1.5", false, "Percentage must be between 0 and 100, please re-enter.", 10},
        {"1E300", false, "Invalid number, please re-enter.", 10},
        {"99999999999", false, "Percentage must be between 0 and 100, please re-enter.", 10},
    };
    for (const auto& c : cases) {
        // A new recorder for each row, so the count of one message belongs to that row alone.
        MsgBoxRecorder boxes;
        upDown.setValue(10);
        percent.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(CheckValidPercentage(percent, upDown), c.valid) << c.text;
        EXPECT_EQ(upDown.value(), c.value) << c.text;
        if (c.message) {
            ASSERT_EQ(boxes.requests().size(), 1) << c.text;
            EXPECT_EQ(boxes.requests()[0].prompt, QString::fromUtf8(c.message));
            // Only the bits under the mask are compared, so other parts of the style do not
            // matter.
            EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
        } else {
            EXPECT_TRUE(boxes.requests().isEmpty()) << c.text;
        }
    }
}

TEST_F(PercentageFields, CopyToValueBox)
{
    MsgBoxRecorder boxes;
    value.setText(QStringLiteral("old"));
    CopyPercentToValue(percent, value);
    EXPECT_EQ(value.text(), QStringLiteral("old")) << "an empty percent box copies nothing";
    // The value box takes the percentage with its decimals: 0.123 becomes 12.3, not a whole 12.
    percent.setText(QStringLiteral("0.123"));
    CopyPercentToValue(percent, value);
    EXPECT_EQ(value.text(), QStringLiteral("12.3"));
    percent.setText(QStringLiteral("abc"));
    CopyPercentToValue(percent, value);
    EXPECT_EQ(value.text(), QStringLiteral("12.3"));
    // One box in all: the text "abc" was reported, and the earlier empty percent box was passed
    // over in silence.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Invalid number, please re-enter."));
}

TEST(FolderDialogForText, StartsAtTheTextOrTheDefaultsAndKeepsTheTextWhenCancelled)
{
    TempFolder tmp;
    const QString a = tmp.file(QStringLiteral("a")), b = tmp.file(QStringLiteral("b")),
                  chosen = tmp.file(QStringLiteral("chosen"));
    // The folders must exist, or the dialog could not open in them or choose them.
    for (const QString& f : {a, b, chosen})
        QDir().mkpath(f);

    QString started;
    bool accept = true;
    // The handler serves all four calls and reads accept by reference, so changing the variable
    // decides how the next dialog ends.
    ModalAnswer answer([&](QWidget& w) {
        auto& dialog = dynamic_cast<QFileDialog&>(w);
        // Read before setDirectory below, which would replace the starting folder.
        started = dialog.directory().absolutePath();
        if (!accept) return int(QDialog::Rejected);
        dialog.setDirectory(chosen);
        return acceptFileDialog(dialog);
    });

    QString path;
    // Both the path and the first default are empty, so the second default, b, is used.
    EXPECT_TRUE(FolderDialogForString(path, QString(), b, QStringLiteral("Pick"), nullptr));
    EXPECT_EQ(started, b);
    EXPECT_EQ(path, chosen);

    path.clear();
    accept = false;
    // With an empty path the first default, a, wins over b, and cancelling must leave the path
    // empty.
    EXPECT_FALSE(FolderDialogForString(path, a, b, QStringLiteral("Pick"), nullptr));
    EXPECT_EQ(started, a);
    EXPECT_TRUE(path.isEmpty());

    QLineEdit box(b);
    EXPECT_FALSE(FolderDialogForTextBox(box, a, QString(), QStringLiteral("Pick"), nullptr));
    EXPECT_EQ(started, b) << "the box's own text comes first";
    EXPECT_EQ(box.text(), b);
    accept = true;
    EXPECT_TRUE(FolderDialogForTextBox(box, a, QString(), QStringLiteral("Pick"), nullptr));
    EXPECT_EQ(box.text(), chosen);
}
