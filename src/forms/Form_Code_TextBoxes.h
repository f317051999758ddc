#pragma once
// Text-box helpers: fill an empty box, insert text at the caret, the percentage fields
// (a box holding a fraction beside a spin box holding the whole percentage), and the
// folder chooser bound to a path text or a text box.

#include <QString>
#include <cstdint>

class QLineEdit;
class QSpinBox;
class QWidget;

namespace Form_Code {

void SetTextIfEmpty(QLineEdit& box, const QString& text);
// Replaces the selection (if any) by text at the caret and puts the caret right after
// the inserted text; gives the box the focus when setFocus is set.
void TextBox_InsertText(QLineEdit& box, const QString& text, bool setFocus);

// The percentage a fraction text stands for: the number times 100, worked to four
// decimal places and rounded to the nearest whole number (halves to even).
// False when the text is not a plain number (Common_Functions::IsPlainNumber) or the
// percentage lies outside 32 bits.
[[nodiscard]] bool PercentageOfText(const QString& text, int32_t* percentage);

// A percentage stored in hundredths as its percent box shows it: 9000 as "90", 1250 as
// "12.5" (under the program's locale).
QString HundredthsAsPercentText(int32_t hundredths);
// Nothing for an empty percent box; a plain number gives valueBox the number times 100
// as text; anything else shows "Invalid number, please re-enter.".
void CopyPercentToValue(QLineEdit& percentBox, QLineEdit& valueBox);
// Puts the box's percentage into the spin box when the box holds a plain number whose
// percentage differs from the spin box's value and lies within its range; otherwise
// nothing happens.
void CheckPercentageMatches(QLineEdit& percentBox, QSpinBox& upDown);
// As CheckPercentageMatches, but a text that is not a number and a percentage outside
// the spin box's range are reported to the operator and the focus goes back to the
// box. True when the box is empty or its percentage was accepted.
[[nodiscard]] bool CheckValidPercentage(QLineEdit& percentBox, QSpinBox& upDown);

// The folder chooser started at path, or at firstDefault when path is empty, or at
// secondDefault when both are; a chosen folder replaces path. True unless cancelled.
[[nodiscard]] bool FolderDialogForString(QString& path, const QString& firstDefault,
                                         const QString& secondDefault, const QString& title, QWidget* owner);
// FolderDialogForString on the box's text; the text is written back in every case. True
// unless cancelled: the operator's choice, which a browse button may pass over.
bool FolderDialogForTextBox(QLineEdit& box, const QString& firstDefault, const QString& secondDefault,
                            const QString& title, QWidget* owner);

} // namespace Form_Code
