#pragma once
// "Rotate": asks for a small turn of a page, -5.0 to 5.0 degrees. The caller shows it
// with Show() and then reads UserCancelled() and Rotation(); the dialog keeps its result
// after it has closed.
//
// Rotation() gives the typed angle with its sign reversed, as the image control counts
// turns: typing 2.5 (clockwise as the operator reads it) gives -2.5. Angles are held as
// fixed-point numbers with four decimal places.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace RotateDialogRules {

inline constexpr double kMaxAngle = 5.0;

// The typed text as a fixed-point angle (four decimal places), when it is a plain number
// (no exponent) within -5 to 5 inclusive; false otherwise.
[[nodiscard]] bool AcceptedAngle(const QString& text, double* angle);

// A number rounded to four decimal places, halves to the even neighbour.
double FixedPoint4(double value);

} // namespace RotateDialogRules

class Rotate_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Rotate_Dialog(QWidget* parent = nullptr);
    ~Rotate_Dialog() override;

    // Loads the dialog (position, text "0", cancelled) and shows it modally.
    void Show();

    // The accepted angle with its sign reversed (0 until one was accepted).
    double Rotation() const { return -m_angle; }
    [[nodiscard]] bool UserCancelled() const { return m_cancelled; }

    // Escape and the window's close box act as "&Cancel".
    void reject() override;

    QLabel* Rotation_Label = nullptr;
    QLineEdit* Rotation_TextBox = nullptr;
    QPushButton* Rotate_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    // The key under which the position is kept.
    static constexpr const char* PositionKey = "Rotate";

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Rotate_Button_Click();
    void Cancel_Button_Click();

    double m_angle = 0;
    bool m_cancelled = true;
};
