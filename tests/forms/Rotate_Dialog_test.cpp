// "Rotate": which typed angles it accepts, the sign it hands back, and the dialog's
// buttons and keys.

#include "FormsTestSupport.h"
#include "forms/Rotate_Dialog.h"
#include "support/MsgBoxRecorder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

TEST(RotateDialogRules, AcceptsPlainNumbersFromMinusFiveToFive)
{
    const struct
    {
        const char* text;
        std::optional<double> angle;
    } cases[] = {
        {"5.0", 5.0},           {"-5", -5.0},
        {"2.5", 2.5},           {"0", 0.0},
        {"1.23456", 1.2346}, // four decimal places
        {"0.00005", 0.0},    // a half goes to the even neighbour
        {"0.00015", 0.0002},    {"-0.00015", -0.0002},
        {"5.00004", 5.0}, // within range once held to four places
        {"5.01", std::nullopt}, {"-5.0001", std::nullopt},
        {"1e1", std::nullopt}, // exponent forms are refused
        {"", std::nullopt},     {"-", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        double angle = 99;
        const bool accepted = RotateDialogRules::AcceptedAngle(QString::fromLatin1(c.text), &angle);
        EXPECT_EQ(accepted, c.angle.has_value()) << c.text;
        if (c.angle && accepted) {
            EXPECT_DOUBLE_EQ(angle, *c.angle) << c.text;
        }
    }
}

class RotateDialogTest : public PositionTest
{
protected:
    // Shows the dialog; the answer acts on it while it is open.
    void show(const std::function<void(Rotate_Dialog&)>& answer)
    {
        ModalAnswer modal([&](QWidget& w) {
            auto& dialog = static_cast<Rotate_Dialog&>(w);
            shownText = dialog.Rotation_TextBox->text();
            answer(dialog);
            return dialog.result();
        });
        dialog.Show();
    }
    Rotate_Dialog dialog;
    MsgBoxRecorder boxes;
    QString shownText;
};

TEST_F(RotateDialogTest, AnAcceptedAngleComesBackWithItsSignReversed)
{
    show([](Rotate_Dialog& d) {
        d.Rotation_TextBox->setText(QStringLiteral("2.5"));
        d.Rotate_Button->click();
    });
    EXPECT_EQ(shownText, QStringLiteral("0"));
    EXPECT_EQ(dialog.Rotation_Label->text(), QStringLiteral("Rotation angle (-5.0 to 5.0):"));
    EXPECT_FALSE(dialog.UserCancelled());
    EXPECT_DOUBLE_EQ(dialog.Rotation(), -2.5);
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_TRUE(hasKey(QStringLiteral("Rotate_Left"))) << "the position is kept under \"Rotate\"";

    // Shown again, it starts over: "0" and cancelled until an angle is accepted.
    show([](Rotate_Dialog& d) { d.Cancel_Button->click(); });
    EXPECT_EQ(shownText, QStringLiteral("0"));
    EXPECT_TRUE(dialog.UserCancelled());
}

TEST_F(RotateDialogTest, AnAngleOutOfRangeIsRefusedAndTheDialogStaysOpen)
{
    bool stayedOpen = false;
    show([&](Rotate_Dialog& d) {
        d.Rotation_TextBox->setText(QStringLiteral("5.01"));
        d.Rotate_Button->click();
        stayedOpen = d.result() != QDialog::Accepted && d.UserCancelled();
        d.Rotation_TextBox->setText(QStringLiteral("-5"));
        d.Rotate_Button->click();
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Rotation Angle must be between -5.0 and 5.0!"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Exclamation);
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Velmora"));
    EXPECT_FALSE(dialog.UserCancelled());
    EXPECT_DOUBLE_EQ(dialog.Rotation(), 5.0);
}

TEST_F(RotateDialogTest, CancelAndTheCloseBoxLeaveItCancelled)
{
    show([](Rotate_Dialog& d) {
        d.Rotation_TextBox->setText(QStringLiteral("1"));
        d.Cancel_Button->click();
    });
    EXPECT_TRUE(dialog.UserCancelled());
    show([](Rotate_Dialog& d) {
        d.Rotation_TextBox->setText(QStringLiteral("1"));
        d.reject(); // Escape, or the close box
    });
    EXPECT_TRUE(dialog.UserCancelled());
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(RotateDialogTest, TheBoxTakesASignedDecimalOnly)
{
    show([](Rotate_Dialog& d) {
        d.Rotation_TextBox->clear();
        QTest::keyClicks(d.Rotation_TextBox, QStringLiteral("-1x.-2e5.3"));
        d.Cancel_Button->click();
    });
    // The minus only at the start, one point, no letters.
    EXPECT_EQ(dialog.Rotation_TextBox->text(), QStringLiteral("-1.253"));
}
