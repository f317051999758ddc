/*
 * Checks and converts what is typed in text boxes, chiefly fractions that stand for percentages,
 * and lets a folder be picked into a box. PercentageOfText turns a text for 0.5 into the whole
 * number 50; CheckPercentageMatches and CheckValidPercentage both use it to bring a spin box into
 * line with the text, the first silently, the second reporting bad input and returning the focus
 * to the box. FolderDialogForTextBox wraps FolderDialogForString, reading the box before and
 * writing it after.
 */
#include "forms/Form_Code_TextBoxes.h"

#include "forms/Dialog_Class.h"
#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"

#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>

#include <cmath>
#include <limits>

namespace Form_Code {
namespace {
const QString kFormCodeTextBoxesModule = QStringLiteral("Form_Code");
const QString kInvalidNumber = QStringLiteral("Invalid number, please re-enter.");
const QString kOutOfRange = QStringLiteral("Percentage must be between 0 and 100, please re-enter.");

// value / divisor rounded to the nearest whole number, halves to even.
int64_t divideRoundingHalfEven(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    const int64_t remainder = value % divisor;
    // Doubling the remainder compares it with half the divisor without fractions; divisor must be
    // positive. Divided by 100, 1250 gives 12 (a tie, and 12 is even), 1350 gives 14 and -1350
    // gives -14.
    const int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
    if (twice > divisor || (twice == divisor && (quotient % 2) != 0)) quotient += value < 0 ? -1 : 1;
    return quotient;
}

void reportInvalid(QLineEdit& box, const QString& message)
{
    Debug_Code::LoggedMsgBox(message, MsgBoxStyle::Critical);
    box.setFocus();
}
} // namespace

void SetTextIfEmpty(QLineEdit& box, const QString& text)
{
    if (box.text().isEmpty()) box.setText(text);
}

void TextBox_InsertText(QLineEdit& box, const QString& text, bool setFocus)
{
    TrapAndGoOn(kFormCodeTextBoxesModule, QStringLiteral("TextBox_InsertText"), [&] {
        const int caret = box.hasSelectedText() ? box.selectionStart() : box.cursorPosition();
        const auto selected = box.hasSelectedText() ? box.selectedText().size() : 0;
        const QStringList parts = Array_Code::SplitAtPosition(box.text(), caret);
        const QString before = parts.value(0);
        // The insert replaces the selection: with "cd" selected in "abcdef", the parts are "ab"
        // and "cdef", and dropping 2 characters leaves "ef". Inserting "X" makes "abXef" with the
        // cursor at 3, behind the new text.
        const QString after = parts.value(1).mid(selected);
        box.setText(before + text + after);
        box.setCursorPosition(static_cast<int>(before.size() + text.size()));
        if (setFocus) box.setFocus();
    });
}

bool PercentageOfText(const QString& text, int32_t* percentage)
{
    double value = 0;
    if (!Common_Functions::IsPlainNumber(text) || !Common_Functions::ToLocaleNumber(text, &value))
        return false;
    // Four decimal places of the fraction are four of the percentage's hundredths.
    constexpr double limit = 2.0e7; // far beyond any 32-bit percentage
    // Written as a negation so that NaN is refused too. The limit keeps the product below 2.0e11,
    // well within what llround can return.
    if (!(std::fabs(value) < limit)) return false;
    const int64_t tenThousandths = std::llround(value * 10000.0);
    const int64_t whole = divideRoundingHalfEven(tenThousandths, 100);
    if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max())
        return false;
    *percentage = static_cast<int32_t>(whole);
    return true;
}

QString HundredthsAsPercentText(int32_t hundredths)
{
    // 1250 becomes 12.5, written with the default locale's decimal sign and no trailing zeros.
    return QLocale().toString(hundredths / 100.0, 'g', 15);
}

void CopyPercentToValue(QLineEdit& percentBox, QLineEdit& valueBox)
{
    const QString text = percentBox.text();
    if (text.isEmpty()) return;
    double value = 0;
    if (Common_Functions::IsPlainNumber(text) && Common_Functions::ToLocaleNumber(text, &value))
        valueBox.setText(QString::number(value * 100.0, 'g', 15));
    else
        Debug_Code::LoggedMsgBox(kInvalidNumber, MsgBoxStyle::Critical);
}

void CheckPercentageMatches(QLineEdit& percentBox, QSpinBox& upDown)
{
    int32_t percentage = 0;
    if (!PercentageOfText(percentBox.text(), &percentage)) return;
    if (percentage == upDown.value() || percentage < upDown.minimum() || percentage > upDown.maximum())
        return;
    upDown.setValue(percentage);
}

bool CheckValidPercentage(QLineEdit& percentBox, QSpinBox& upDown)
{
    const QString text = percentBox.text();
    if (text.isEmpty()) return true;
    int32_t percentage = 0;
    if (!PercentageOfText(text, &percentage)) {
        // A number too large for a percentage is out of range, not invalid.
        double value = 0;
        const bool number =
            Common_Functions::IsPlainNumber(text) && Common_Functions::ToLocaleNumber(text, &value);
        reportInvalid(percentBox, number ? kOutOfRange : kInvalidNumber);
        return false;
    }
    // The limits are upDown's own, while the message names 0 and 100, so the two agree only if
    // upDown has that range. With a maximum of 100, 1.5 becomes 150 and is refused.
    if (percentage < upDown.minimum() || percentage > upDown.maximum()) {
        reportInvalid(percentBox, kOutOfRange);
        return false;
    }
    if (percentage != upDown.value()) upDown.setValue(percentage);
    return true;
}

bool FolderDialogForString(QString& path, const QString& firstDefault, const QString& secondDefault,
                           const QString& title, QWidget* owner)
{
    const QString start = !path.isEmpty() ? path : !firstDefault.isEmpty() ? firstDefault : secondDefault;
    Dialog_Class dialog;
    const QString chosen = dialog.BrowseForFolder(owner, title, start, true);
    if (dialog.UserCancelled()) return false;
    path = chosen;
    return true;
}

bool FolderDialogForTextBox(QLineEdit& box, const QString& firstDefault, const QString& secondDefault,
                            const QString& title, QWidget* owner)
{
    QString path = box.text();
    const bool chosen = FolderDialogForString(path, firstDefault, secondDefault, title, owner);
    // After a cancel, path still holds the text read above, so this writes the same text back.
    box.setText(path);
    return chosen;
}

} // namespace Form_Code
