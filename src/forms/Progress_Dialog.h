#pragma once
// The progress window of long operations: a status line, a bar, a Cancel button that
// becomes "&Close" when the bar is full, and the box "Close progress window upon
// completion.". The caller shows it (without blocking), updates it between steps of its
// work, polls UserCancelled, and deletes it at the end. Its position is kept under
// "Progress_Dialog".
//
// In pessimistic mode the bar runs to twice the caller's maximum, so it moves at half
// speed and jumps to full when the caller's maximum is reached.
//
// Capture's long procedures (Image_Code::CombineImageFiles) drive it through
// ProgressReport, which capture owns.

#include "capture/ProgressReport.h"

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

class Progress_Dialog : public QDialog, public ProgressReport
{
    Q_OBJECT
public:
    explicit Progress_Dialog(QWidget* parent = nullptr);
    ~Progress_Dialog() override;

    // closeDelay: tenths of a second the window stays after completion while the box is
    // ticked.
    void ShowDialog(const QString& caption, bool automaticallyClose, const QString& initialStatus,
                    bool enableCancel, int32_t statusMax, bool bePessimistic, int32_t closeDelay,
                    bool showCloseCheckbox) override;
    // Shows text and value. When the bar is full, Cancel becomes "&Close"; with the box
    // ticked the window then closes after the delay, otherwise the call returns only when
    // the operator has pressed Close.
    void UpdateStatus(const QString& text, int32_t value) override;
    // UpdateStatus with the bar's maximum.
    void Complete(const QString& text) override;
    // Cancel was pressed while the bar was not full.
    [[nodiscard]] bool UserCancelled() const override { return m_cancelled; }
    [[nodiscard]] bool AutomaticallyClose() const;
    // A demonstration run: "Testing", five steps 300 ms apart, "Test Successful".
    void Test();

    QLabel* Status_Label = nullptr;
    QProgressBar* Status_ProgressBar = nullptr;
    QPushButton* Cancel_Button = nullptr;
    QCheckBox* AutoClose_CheckBox = nullptr;

private:
    [[nodiscard]] bool barIsFull() const;
    void cancelClicked();

    bool m_pessimistic = false;
    bool m_cancelled = false;
    int32_t m_closeDelay = 10;
};
