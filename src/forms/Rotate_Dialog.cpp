/*
 * Asks for an angle in a modal box and keeps it for the caller to read afterwards. Show resets the
 * result to cancelled and 0 before the box opens. Single keys are screened by eventFilter, but the
 * text as a whole is judged only when Rotate is pressed, by AcceptedAngle. An accepted text alone
 * stores an angle and clears m_cancelled; Escape and Cancel meet in Cancel_Button_Click.
 */
#include "forms/Rotate_Dialog.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kRotateDialogModule = QStringLiteral("Rotate_Dialog");
} // namespace

namespace RotateDialogRules {

double FixedPoint4(double value)
{
    // A typed half (0.00015) is seldom exactly half once in binary: within a hair of a
    // half counts as a half, which goes to the even neighbour.
    const double scaled = value * 10000.0;
    // Floor rather than truncation keeps the fraction between 0 and 1 for negative numbers too:
    // -1.5 gives below -2 and fraction 0.5.
    const double below = std::floor(scaled);
    const double fraction = scaled - below;
    double whole = std::round(scaled);
    // 0.00015 scales to about 1.5; below is 1, which is odd, so the result is 0.0002. 0.00025
    // scales to about 2.5 and stays at the even 2, again 0.0002, where std::round alone would go
    // to 3.
    if (std::abs(fraction - 0.5) < 1e-6) whole = std::fmod(below, 2.0) == 0 ? below : below + 1;
    return whole / 10000.0;
}

bool AcceptedAngle(const QString& text, double* angle)
{
    if (!Common_Functions::IsPlainNumber(text)) return false;
    double value = 0;
    if (!Common_Functions::ToLocaleNumber(text, &value)) return false;
    // Rounding comes before the range check, so 5.00004 becomes 5.0 and is accepted, while 5.00006
    // becomes 5.0001 and is refused.
    value = FixedPoint4(value);
    if (value < -kMaxAngle || value > kMaxAngle) return false;
    // Written on success only, and the caller may pass null when just the verdict matters.
    if (angle) *angle = value;
    return true;
}

} // namespace RotateDialogRules

Rotate_Dialog::Rotate_Dialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Rotate_Dialog"));
    setWindowTitle(QStringLiteral("Rotate"));
    Rotation_Label = new QLabel(QStringLiteral("Rotation angle (-5.0 to 5.0):"), this);
    Rotation_Label->setObjectName(QStringLiteral("Rotation_Label"));
    Rotation_TextBox = new QLineEdit(this);
    Rotation_TextBox->setObjectName(QStringLiteral("Rotation_TextBox"));
    Rotation_Label->setBuddy(Rotation_TextBox);
    const DialogButtons dialogButtons =
        MakeDialogButtons(this, QStringLiteral("&Rotate"), QStringLiteral("Rotate_Button"));
    Rotate_Button = dialogButtons.accept;
    Cancel_Button = dialogButtons.cancel;

    auto* row = new QHBoxLayout;
    row->addWidget(Rotation_Label);
    row->addWidget(Rotation_TextBox, 1);
    QHBoxLayout* buttons = dialogButtons.row;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    Rotation_TextBox->installEventFilter(this);
    connect(Rotate_Button, &QPushButton::clicked, this, [this] { Rotate_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Cancel_Button_Click(); });
}

Rotate_Dialog::~Rotate_Dialog() = default;

void Rotate_Dialog::Show()
{
    Form_Load();
    ShowModal(*this);
}

void Rotate_Dialog::Form_Load()
{
    TrapAndGoOn(kRotateDialogModule, QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), false);
    });
    // Cancelled until proven otherwise: closing the box in any way but an accepted Rotate leaves
    // this as it is.
    m_cancelled = true;
    m_angle = 0;
    Rotation_TextBox->setText(QStringLiteral("0"));
    // Selected, so the first digit typed replaces the 0.
    Rotation_TextBox->selectAll();
    ScreenPointer::set(ScreenPointer::Default);
}

bool Rotate_Dialog::eventFilter(QObject* watched, QEvent* event)
{
    // The type test is what makes the cast to QKeyEvent below valid.
    if (watched != Rotation_TextBox || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Keys that type nothing move the caret or delete; Enter and Escape belong to the
    // dialog's buttons.
    if (text.isEmpty()) return false;
    const int32_t code = text.at(0).unicode();
    // 27 is Escape and 127 is Delete; returning false passes the key on to the text box.
    if (code == '\r' || code == 27 || code == 127) return false;
    // A result of 0 from the filter turns into true here, which makes Qt drop the key.
    return Form_Code::FilterKeySignedDecimal(code, *Rotation_TextBox, true) == 0;
}

void Rotate_Dialog::Rotate_Button_Click()
{
    TrapAndGoOn(kRotateDialogModule, QStringLiteral("Rotate_Button_Click"), [this] {
        double angle = 0;
        if (RotateDialogRules::AcceptedAngle(Rotation_TextBox->text(), &angle)) {
            m_angle = angle;
            m_cancelled = false;
        }
        // Form_Load set the flag, so it is still true here exactly when the text was refused. The
        // box then stays open with the text selected for retyping.
        if (m_cancelled) {
            MsgBox(QStringLiteral("Rotation Angle must be between -5.0 and 5.0!"), MsgBoxStyle::Exclamation,
                   QStringLiteral("Velmora"));
            Rotation_TextBox->setFocus();
            Rotation_TextBox->selectAll();
            return;
        }
        FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey));
        QDialog::accept();
    });
}

void Rotate_Dialog::Cancel_Button_Click()
{
    TrapAndGoOn(kRotateDialogModule, QStringLiteral("Cancel_Button_Click"),
         [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    m_cancelled = true;
    // The base class is named on purpose: plain reject() is overridden to call this method and
    // would recurse without end.
    QDialog::reject();
}

void Rotate_Dialog::reject()
{
    Cancel_Button_Click();
}
