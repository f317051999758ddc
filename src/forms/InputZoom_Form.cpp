/*
 * Takes a zoom percentage through a text box that is checked at three points. The event filter
 * puts each typed character to KeyPress, every change of the text goes to Change, and the button
 * puts the final text to Zoom, which alone checks the range. These rules only return verdicts; the
 * form applies them and carries the current length limit in m_maxLength from one key to the next.
 * gcOtherZoom resets the state, loads the box, shows the dialog and formats the accepted value.
 */
#include "forms/InputZoom_Form.h"

#include "forms/Form_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace InputZoomRules {

namespace {
// Reads with the C locale, so the decimal separator is a point whatever the system's settings. A
// null value pointer asks only whether the text is a number, and on failure the target is left
// untouched.
[[nodiscard]] bool readNumber(const QString& text, double* value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (ok && value) *value = v;
    return ok;
}

[[nodiscard]] bool isDigit(int32_t key)
{
    return key >= '0' && key <= '9';
}
} // namespace

QString InitialText(float value)
{
    // The exact comparison holds because -1 has an exact float representation. Other values get
    // two decimals: 150 becomes "150.00".
    if (value == kNoInitialValue) return QString();
    return QString::number(double(value), 'f', 2);
}

KeyVerdict KeyPress(int32_t key, const Form_Code::EntryState& entry, int32_t maxLength)
{
    KeyVerdict verdict;
    verdict.maxLength = maxLength;
    if (key == Form_Code::KeyCode::Tab || key == Form_Code::KeyCode::Backspace) {
        verdict.accept = true;
        return verdict;
    }
    if (key == Form_Code::KeyCode::Point) {
        // A point needs a number in front of it: not into an empty box, and not over a
        // wholly selected text.
        const bool wholeSelected = entry.text.isEmpty() || entry.selectionLength >= entry.text.size();
        if (wholeSelected) {
            verdict.beep = true;
            return verdict;
        }
        // The point makes room for decimals before the length is tested: in "1500%" a digit is
        // refused at the limit of 5, but a point is measured against 8.
        verdict.maxLength = kMaxLengthDecimal;
    } else if (!isDigit(key)) {
        verdict.beep = true;
        return verdict;
    }
    // The typed character replaces the selection. "150%" with nothing selected gives 4 - 0 + 1 =
    // 5, which just fits the whole-number limit; "1500%" gives 6 and is refused.
    const qsizetype after = entry.text.size() - entry.selectionLength + 1;
    if (verdict.maxLength > 0 && after > verdict.maxLength) {
        verdict.beep = true;
        return verdict;
    }
    verdict.accept = true;
    return verdict;
}

QString NumberPart(const QString& text)
{
    // Drops the last character, whatever it is, once a "%" occurs anywhere. "150%" gives "150",
    // while "15%0" gives "15%", which readNumber refuses.
    return text.contains(u'%') ? text.chopped(1) : text;
}

ChangeOutcome Change(const QString& text)
{
    ChangeOutcome outcome;
    if (text.isEmpty()) return outcome;
    if (!text.contains(u'%')) {
        outcome.appendPercent = true;
        return outcome;
    }
    // The number has been deleted and only the sign is left: the button goes off, but no message
    // appears while the operator retypes.
    if (text == QStringLiteral("%")) return outcome;
    const QString number = NumberPart(text);
    const qsizetype point = number.indexOf(u'.');
    if (point >= 0) {
        // Counts the characters behind the point: "66.25" gives 5 - 2 - 1 = 2 and passes, "66.255"
        // gives 3 and is put back.
        if (number.size() - point - 1 > 2) {
            outcome.message = QStringLiteral("No more than two decimal places are allowed.");
            outcome.restoreLast = true;
            return outcome;
        }
    } else {
        outcome.maxLength = kMaxLengthWhole;
    }
    // Set before the number is read, so a text that passes the decimal check is remembered even
    // when it turns out not to be a number.
    outcome.rememberText = true;
    outcome.zoomEnabled = true;
    if (!readNumber(number, nullptr)) {
        outcome.zoomEnabled = false;
        outcome.message = QStringLiteral("Invalid number, please re-enter.");
    }
    return outcome;
}

ZoomVerdict Zoom(const QString& text)
{
    ZoomVerdict verdict;
    double value = 0;
    // A text that cannot be read counts as 0, which lies below the minimum and so gets the range
    // message.
    if (!readNumber(NumberPart(text), &value)) value = 0;
    if (value < kMinValue || value > kMaxValue) {
        verdict.message = QStringLiteral("Zoom Factor must be between 1 and 5000");
        return verdict;
    }
    verdict.accepted = true;
    verdict.value = float(value);
    return verdict;
}

// Seven significant digits hide the float's rounding: 66.1 is held as about 66.09999847 and still
// comes out as "66.1". The format also drops trailing zeros.
QString ValueText(float value)
{
    // The precision a single-precision number carries.
    return QString::number(double(value), 'g', 7);
}

} // namespace InputZoomRules

InputZoom_Form::InputZoom_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InputZoom_Form"));
    setWindowTitle(QStringLiteral("Other Zoom"));
    auto* label = new QLabel(QStringLiteral("Zoom factor (%):"), this);
    txtValue = new QLineEdit(this);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    label->setBuddy(txtValue);
    cmdOK = new QPushButton(QStringLiteral("&Zoom"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(txtValue, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    txtValue->installEventFilter(this);
    connect(txtValue, &QLineEdit::textChanged, this, [this] { txtValue_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Off until Change approves a number; an initial value set in Form_Load turns it on through
    // textChanged.
    cmdOK->setEnabled(false);
}

InputZoom_Form::~InputZoom_Form() = default;

QString InputZoom_Form::gcOtherZoom(float vs_initial_value)
{
    m_value = vs_initial_value;
    // Reset for each showing, because Escape rejects the dialog without passing through
    // cmdCancel_Click.
    m_accepted = false;
    Form_Load();
    ShowModal(*this);
    return m_accepted ? InputZoomRules::ValueText(m_value) : QString();
}

void InputZoom_Form::Form_Load()
{
    ScreenPointer::set(ScreenPointer::Hourglass);
    if (QWidget* owner = parentWidget()) Form_Code::CentreFormOverForm(*this, *owner->window());
    if (m_value != InputZoomRules::kNoInitialValue) {
        const QString text = InputZoomRules::InitialText(m_value);
        // Change lowers the limit for whole numbers but leaves it alone for decimals, so the
        // decimal limit has to be set here for a text such as "150.00".
        if (text.contains(u'.')) m_maxLength = InputZoomRules::kMaxLengthDecimal;
        txtValue->setText(text);
    }
    ScreenPointer::set(ScreenPointer::Default);
}

bool InputZoom_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != txtValue || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys that type nothing move the caret or delete; Enter and Escape belong to the
    // dialog's buttons.
    if (text.isEmpty()) return false;
    const int32_t code = text.at(0).unicode();
    if (code == '\r' || code == 27 || code == 127) return false;
    const InputZoomRules::KeyVerdict verdict =
        InputZoomRules::KeyPress(code, Form_Code::EntryStateOf(*txtValue), m_maxLength);
    // Kept for refused keys too, since the verdict carries the limit that applies from now on.
    // Returning true below swallows the key before the box sees it.
    m_maxLength = verdict.maxLength;
    if (verdict.beep) QApplication::beep();
    return !verdict.accept;
}

void InputZoom_Form::txtValue_Change()
{
    const InputZoomRules::ChangeOutcome outcome = InputZoomRules::Change(txtValue->text());
    if (outcome.appendPercent) {
        // The change of the text comes back here, where the number is checked.
        const int caret = txtValue->cursorPosition();
        txtValue->setText(txtValue->text() + u'%');
        // setText moved the caret to the end; put back, it stands before the sign, so after "1"
        // the next digit makes "12%" and not "1%2". The nested change has already set the button,
        // and the return keeps this outer call from switching it off.
        txtValue->setCursorPosition(caret);
        return;
    }
    if (outcome.maxLength >= 0) m_maxLength = outcome.maxLength;
    if (outcome.rememberText) m_lastValidText = txtValue->text();
    if (!outcome.message.isEmpty()) MsgBox(outcome.message, MsgBoxStyle::Critical);
    if (outcome.restoreLast) {
        // The text put back is checked again; "&Zoom" stays off until the next change.
        txtValue->setText(m_lastValidText);
        // Places the caret in front of the "%": position 5 in "66.25%". The lower bound of 0
        // covers an empty remembered text.
        txtValue->setCursorPosition(std::max<int>(0, int(m_lastValidText.size()) - 1));
    }
    cmdOK->setEnabled(outcome.zoomEnabled);
}

void InputZoom_Form::cmdOK_Click()
{
    const InputZoomRules::ZoomVerdict verdict = InputZoomRules::Zoom(txtValue->text());
    // Change enables the button for any readable number, so "9999%" gets this far and is refused
    // here. The dialog stays open with m_value unchanged.
    if (!verdict.accepted) {
        MsgBox(verdict.message, MsgBoxStyle::Critical);
        txtValue->setFocus();
        return;
    }
    m_value = verdict.value;
    m_accepted = true;
    accept();
}

void InputZoom_Form::cmdCancel_Click()
{
    m_accepted = false;
    reject();
}
