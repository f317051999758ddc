#pragma once
// The window input-queue polling waits in while the input folder is empty: the job, its
// input folder and a count-down of the seconds to the next look. Timer1 closes the
// window when the polling interval has passed (polling then looks again); "&Stop
// Polling" ends the queue run. Shown modally through ShowModal; the window takes its
// place from the settings key "Polling" and stores it there when it closes.

#include <QWidget>

#include <cstdint>
#include <functional>

class QLineEdit;
class QPushButton;
class QTimer;

class Polling_Form : public QWidget
{
    Q_OBJECT
public:
    // mainWindow: the window whose caption names the job while this one waits.
    explicit Polling_Form(QWidget* mainWindow = nullptr);
    ~Polling_Form() override;

    // The longest wait between two looks at the input folder, in seconds.
    static constexpr int32_t kMaximumInterval = 60;
    // The interval a job's PollingInterval gives (above the maximum: the maximum).
    static int32_t IntervalFor(int32_t pollingInterval);

    // Fills the boxes from the current job (a PollingInterval above 60 is stored as 60)
    // and starts both timers; StopPolling is cleared.
    void Form_Load();
    // The polling interval has passed: the window closes.
    void Timer1_Timer();
    // One second less on the count-down.
    void Timer2_Timer();
    // "&Stop Polling": polling stops; with import errors counted, where to read about them.
    void cmdStop_Click();

    // Called by Stop after the flags are set (the main window's pointer and job window).
    std::function<void()> onStop;

    QLineEdit* txtJobType = nullptr;
    QLineEdit* txtInputDirectory = nullptr;
    QLineEdit* txtCountdown = nullptr;
    QPushButton* cmdStop = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void unload();
    QWidget* m_mainWindow = nullptr;
    bool m_positionSaved = false;
};
