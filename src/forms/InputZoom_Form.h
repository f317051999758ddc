#pragma once
// "Other Zoom": the operator types a zoom in percent (1 to 5000, at most two decimals);
// the box shows the number followed by "%". The rules of the box are plain functions
// (InputZoomRules) that the dialog carries out.

#include "forms/Form_Code_KeyFilters.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace InputZoomRules {

inline constexpr double kMinValue = 1;
inline constexpr double kMaxValue = 5000;
// Maximum lengths of the box (with its "%"): with a decimal point, and without.
inline constexpr int32_t kMaxLengthDecimal = 8;
inline constexpr int32_t kMaxLengthWhole = 5;
// The initial value that leaves the box empty.
inline constexpr float kNoInitialValue = -1;

// The box's text for an initial value ("0.00"; empty for kNoInitialValue).
QString InitialText(float value);

// A typed character: whether it goes in, whether it sounds a beep, and the box's maximum
// length afterwards (0: no limit). Characters that would make the text longer than the
// maximum length are refused.
struct KeyVerdict
{
    bool accept = false;
    bool beep = false;
    int32_t maxLength = 0;
};
KeyVerdict KeyPress(int32_t key, const Form_Code::EntryState& entry, int32_t maxLength);

// What a change of the box's text asks of the dialog.
struct ChangeOutcome
{
    bool appendPercent = false; // put "%" behind the text, keeping the caret (then check again)
    bool zoomEnabled = false;   // "&Zoom" enabled
    QString message;            // shown with the error icon; empty: none
    bool restoreLast = false;   // put back the last text that passed the decimal check
    bool rememberText = false;  // the text is the last that passed the decimal check
    int32_t maxLength = -1;     // new maximum length; -1 leaves it
};
ChangeOutcome Change(const QString& text);

// The number part of the box: the text without its last character when it holds a "%".
QString NumberPart(const QString& text);

// "&Zoom": the value of the box, or the message that refuses it.
struct ZoomVerdict
{
    bool accepted = false;
    float value = 0;
    QString message;
};
ZoomVerdict Zoom(const QString& text);

// The accepted value as the dialog returns it ("150", "66.25").
QString ValueText(float value);

} // namespace InputZoomRules

class InputZoom_Form : public QDialog
{
    Q_OBJECT
public:
    explicit InputZoom_Form(QWidget* parent = nullptr);
    ~InputZoom_Form() override;

    // Shows the dialog modally with the initial value and returns the value accepted as
    // text, or an empty text when the operator cancelled.
    QString gcOtherZoom(float vs_initial_value);

    // The box's maximum length as the typing rules keep it (0: no limit).
    int32_t maxLength() const { return m_maxLength; }

    QLineEdit* txtValue = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void txtValue_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

    float m_value = 0;
    bool m_accepted = false;
    QString m_lastValidText;
    int32_t m_maxLength = 0;
};
