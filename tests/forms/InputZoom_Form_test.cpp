// "Other Zoom": the typing, change and accept rules of its box, and the dialog that
// carries them out.

#include "FormsTestSupport.h"
#include "forms/InputZoom_Form.h"
#include "support/MsgBoxRecorder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The caret is where the selection starts and the selection is its length: on "150%", caret 1 with
// selection 2 covers "50".
Form_Code::EntryState inputZoomEntry(const QString& text, int caret, int selection = 0)
{
    return Form_Code::EntryState{text, caret, selection};
}

// These texts are compared whole, so a change of wording in the rules or the dialog fails the
// tests.
const QString kTwoDecimals = QStringLiteral("No more than two decimal places are allowed.");
const QString kInvalidNumber = QStringLiteral("Invalid number, please re-enter.");
const QString kOutOfRange = QStringLiteral("Zoom Factor must be between 1 and 5000");
} // namespace

TEST(InputZoomRules, InitialTextHasTwoDecimalsOrIsEmpty)
{
    EXPECT_EQ(InputZoomRules::InitialText(66), QStringLiteral("66.00"));
    EXPECT_EQ(InputZoomRules::InitialText(37.5f), QStringLiteral("37.50"));
    EXPECT_EQ(InputZoomRules::InitialText(1000), QStringLiteral("1000.00"));
    // The marker for "no initial value" gives an empty text, not a formatted number.
    EXPECT_EQ(InputZoomRules::InitialText(InputZoomRules::kNoInitialValue), QString());
}

TEST(InputZoomRules, TypedKeys)
{
    struct Case
    {
        const char* name;
        // A character code as typed; 8 and 9 are the ASCII backspace and tab.
        int key;
        Form_Code::EntryState entry;
        // The limit in force before the key, counting the percent sign; 0 means no limit.
        int maxLength;
        bool accept;
        bool beep;
        // The limit after the key. An accepted point raises 5 to 8, making room for the point and
        // two decimals; the other keys leave it alone.
        int maxLengthAfter;
    };
    // "1234%" already has five characters, so another digit is refused at limit 5, but over two
    // selected digits it fits, since the text gets shorter. A point replacing the whole text would
    // stand first, so it is refused just as in an empty box.
    const Case cases[] = {
        {"digit", '7', inputZoomEntry("15%", 2), 5, true, false, 5},
        {"backspace", 8, inputZoomEntry("15%", 2), 5, true, false, 5},
        {"tab", 9, inputZoomEntry("", 0), 0, true, false, 0},
        {"letter", 'a', inputZoomEntry("15%", 2), 5, false, true, 5},
        {"minus", '-', inputZoomEntry("15%", 0), 5, false, true, 5},
        {"percent typed", '%', inputZoomEntry("15", 2), 0, false, true, 0},
        {"paste key", 0x16, inputZoomEntry("15%", 2), 5, false, true, 5},
        {"point after digits", '.', inputZoomEntry("150%", 3), 5, true, false, 8},
        {"point into an empty box", '.', inputZoomEntry("", 0), 0, false, true, 0},
        {"point over the whole text", '.', inputZoomEntry("150%", 0, 4), 5, false, true, 5},
        {"point over part of the text", '.', inputZoomEntry("150%", 1, 2), 5, true, false, 8},
        {"digit into a full box", '5', inputZoomEntry("1234%", 4), 5, false, true, 5},
        {"digit over a selection in a full box", '5', inputZoomEntry("1234%", 0, 2), 5, true, false, 5},
        {"digit without a limit", '5', inputZoomEntry("123456789%", 9), 0, true, false, 0},
        {"digit into a full decimal box", '5', inputZoomEntry("1234.56%", 7), 8, false, true, 8},
    };
    for (const Case& c : cases) {
        const InputZoomRules::KeyVerdict v = InputZoomRules::KeyPress(c.key, c.entry, c.maxLength);
        EXPECT_EQ(v.accept, c.accept) << c.name;
        EXPECT_EQ(v.beep, c.beep) << c.name;
        EXPECT_EQ(v.maxLength, c.maxLengthAfter) << c.name;
    }
}

TEST(InputZoomRules, ChangesOfTheText)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool appendPercent;
        bool zoomEnabled;
        QString message;
        // Restoring and remembering exclude each other in these cases: a text that is to be
        // replaced by the last one must not become the last one itself.
        bool restoreLast;
        bool remember;
        // The limit to set, or -1 when the outcome names none. Text with something before the sign
        // and no point gives 5.
        int maxLength;
    };
    // Not every malformed text is put back. "1.2.3%" gets the two-decimals message and is
    // replaced, while "1.2.%" gets the invalid-number message and is remembered.
    const Case cases[] = {
        {"empty", "", false, false, QString(), false, false, -1},
        {"digits get a percent sign", "150", true, false, QString(), false, false, -1},
        {"only the percent sign", "%", false, false, QString(), false, false, -1},
        {"whole number", "150%", false, true, QString(), false, true, 5},
        {"one decimal", "150.2%", false, true, QString(), false, true, -1},
        {"two decimals", "150.25%", false, true, QString(), false, true, -1},
        {"third decimal", "150.255%", false, false, kTwoDecimals, true, false, -1},
        {"point last", "150.%", false, true, QString(), false, true, -1},
        {"two points", "1.2.3%", false, false, kTwoDecimals, true, false, -1},
        {"two points, short", "1.2.%", false, false, kInvalidNumber, false, true, -1},
        {"letters pasted", "abc%", false, false, kInvalidNumber, false, true, 5},
        {"text after the percent sign", "15%0", false, false, kInvalidNumber, false, true, 5},
    };
    for (const Case& c : cases) {
        const InputZoomRules::ChangeOutcome o = InputZoomRules::Change(QString::fromLatin1(c.text));
        EXPECT_EQ(o.appendPercent, c.appendPercent) << c.name;
        EXPECT_EQ(o.zoomEnabled, c.zoomEnabled) << c.name;
        EXPECT_EQ(o.message, c.message) << c.name;
        EXPECT_EQ(o.restoreLast, c.restoreLast) << c.name;
        EXPECT_EQ(o.rememberText, c.remember) << c.name;
        EXPECT_EQ(o.maxLength, c.maxLength) << c.name;
    }
}

TEST(InputZoomRules, ZoomAcceptsOneTo5000)
{
    struct Case
    {
        const char* text;
        bool accepted;
        float value;
        const char* returned;
    };
    // Both bounds are included: 1 and 5000 pass, 0.99 and 5000.01 do not. The percent sign is
    // optional, as "66" shows, and text that is no number gets the same range message.
    const Case cases[] = {
        {"1%", true, 1, "1"},   {"5000%", true, 5000, "5000"}, {"150.25%", true, 150.25f, "150.25"},
        {"66", true, 66, "66"}, {"0.99%", false, 0, ""},       {"5000.01%", false, 0, ""},
        {"0%", false, 0, ""},   {"abc%", false, 0, ""},        {"1234.56%", true, 1234.56f, "1234.56"},
    };
    for (const Case& c : cases) {
        const InputZoomRules::ZoomVerdict v = InputZoomRules::Zoom(QString::fromLatin1(c.text));
        EXPECT_EQ(v.accepted, c.accepted) << c.text;
        if (c.accepted) {
            // 1234.56 has no exact float form, so the comparison allows for rounding. The text
            // made from it must still read "1234.56", without the padding zeros InitialText adds.
            EXPECT_FLOAT_EQ(v.value, c.value) << c.text;
            EXPECT_EQ(InputZoomRules::ValueText(v.value), QString::fromLatin1(c.returned)) << c.text;
        } else {
            EXPECT_EQ(v.message, kOutOfRange) << c.text;
        }
    }
}

// The dialog as the operator uses it: keys typed into the box, then a button.
class InputZoomDialogTest : public ::testing::Test
{
protected:
    // Runs gcOtherZoom; while the dialog is up, act gets it. The dialog's result.
    QString run(float initial, const std::function<void(InputZoom_Form&)>& act)
    {
        ModalAnswer answer([&](QWidget& w) {
            auto& dialog = static_cast<InputZoom_Form&>(w);
            // Text and title are copied before act runs, because act usually changes the box.
            shownText = dialog.txtValue->text();
            title = dialog.windowTitle();
            act(dialog);
            // This is still 0, QDialog's Rejected, if act pressed no button that took effect;
            // gcOtherZoom then returns an empty string.
            return dialog.result();
        });
        return form.gcOtherZoom(initial);
    }

    // Declared before the form, so it is built first and destroyed last, and covers the form's
    // whole life.
    MsgBoxRecorder boxes;
    InputZoom_Form form;
    QString shownText;
    QString title;
};

TEST_F(InputZoomDialogTest, ShowsTheInitialValueWithItsPercentSignAndReturnsTheTypedValue)
{
    const QString result = run(66, [](InputZoom_Form& d) {
        EXPECT_TRUE(d.cmdOK->isEnabled());
        // The initial "66.00%" holds a point, so the longer limit applies from the start.
        EXPECT_EQ(d.maxLength(), InputZoomRules::kMaxLengthDecimal);
        d.txtValue->clear();
        EXPECT_FALSE(d.cmdOK->isEnabled()) << "an empty box cannot zoom";
        // The first digit brings the percent sign with it. The caret has to stay in front of it,
        // or the next digit would give "1%5" instead of "15%".
        QTest::keyClicks(d.txtValue, QStringLiteral("150"));
        EXPECT_EQ(d.txtValue->text(), QStringLiteral("150%"));
        EXPECT_EQ(d.txtValue->cursorPosition(), 3) << "the caret stays before the percent sign";
        // Without a point in the text the limit has dropped back to the one for whole numbers.
        EXPECT_EQ(d.maxLength(), InputZoomRules::kMaxLengthWhole);
        d.cmdOK->click();
    });
    EXPECT_EQ(title, QStringLiteral("Other Zoom"));
    EXPECT_EQ(shownText, QStringLiteral("66.00%"));
    EXPECT_EQ(result, QStringLiteral("150"));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(InputZoomDialogTest, TypingRefusesAThirdDecimalALeadingPointAndLetters)
{
    QString afterThirdDecimal, afterLetters, afterPoint;
    // Starts as true so that the check for false fails if the handler never ran.
    bool zoomAfterThirdDecimal = true;
    const QString result = run(InputZoomRules::kNoInitialValue, [&](InputZoom_Form& d) {
        // All three keys are refused and the box stays fully empty: the percent sign comes only
        // with an accepted digit.
        QTest::keyClicks(d.txtValue, QStringLiteral(".ab"));
        afterPoint = d.txtValue->text();
        QTest::keyClicks(d.txtValue, QStringLiteral("150.25"));
        afterLetters = d.txtValue->text();
        // The third decimal reaches the box only by a paste; typing it is refused.
        d.txtValue->setText(QStringLiteral("150.255%"));
        afterThirdDecimal = d.txtValue->text();
        // Putting the earlier text back does not enable Zoom again, although "150.25%" is a valid
        // value.
        zoomAfterThirdDecimal = d.cmdOK->isEnabled();
        d.cmdOK->click();
    });
    EXPECT_EQ(afterPoint, QString()) << "a point into an empty box and letters are refused";
    EXPECT_EQ(afterLetters, QStringLiteral("150.25%"));
    EXPECT_EQ(afterThirdDecimal, QStringLiteral("150.25%")) << "the last text that passed comes back";
    EXPECT_FALSE(zoomAfterThirdDecimal);
    // Restoring the old text changes the box once more, but must not raise a second message.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, kTwoDecimals);
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
    EXPECT_EQ(result, QString()) << "a disabled Zoom button does nothing; the dialog was not accepted";
}

TEST_F(InputZoomDialogTest, TheMaximumLengthStopsTypingAtFourDigitsOrTwoDecimals)
{
    QString whole, decimal;
    run(InputZoomRules::kNoInitialValue, [&](InputZoom_Form& d) {
        // Four digits and the percent sign fill the limit of 5, so "5" and "6" are refused.
        QTest::keyClicks(d.txtValue, QStringLiteral("123456"));
        whole = d.txtValue->text();
        d.txtValue->clear();
        // After "1234%" the box is full, but the point is still taken and lifts the limit to 8.
        // "1234.56%" fills that exactly, so the 7 is refused.
        QTest::keyClicks(d.txtValue, QStringLiteral("1234.567"));
        decimal = d.txtValue->text();
        d.cmdCancel->click();
    });
    EXPECT_EQ(whole, QStringLiteral("1234%"));
    EXPECT_EQ(decimal, QStringLiteral("1234.56%"));
}

TEST_F(InputZoomDialogTest, AValueOutOfRangeKeepsTheDialogOpenAndCancelReturnsNothing)
{
    bool stillOpenAfterZero = false;
    const QString result = run(100, [&](InputZoom_Form& d) {
        d.txtValue->clear();
        QTest::keyClicks(d.txtValue, QStringLiteral("0"));
        // "0%" is a well-formed number, so Zoom is enabled; the range is checked only when the
        // button is pressed.
        EXPECT_TRUE(d.cmdOK->isEnabled());
        d.cmdOK->click();
        // Read before Cancel, to show that the refused value neither accepted nor closed the
        // dialog.
        stillOpenAfterZero = d.result() == 0;
        d.cmdCancel->click();
    });
    EXPECT_TRUE(stillOpenAfterZero);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, kOutOfRange);
    EXPECT_EQ(result, QString());
}

TEST_F(InputZoomDialogTest, EachShowStartsUnaccepted)
{
    // Both runs use the fixture's one form. If the acceptance of the first run lasted, the
    // cancelled second run would return "100" as well.
    EXPECT_EQ(run(100, [](InputZoom_Form& d) { d.cmdOK->click(); }), QStringLiteral("100"));
    EXPECT_EQ(run(100, [](InputZoom_Form& d) { d.cmdCancel->click(); }), QString());
}
