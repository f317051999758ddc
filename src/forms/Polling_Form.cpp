/*
 * Shows a job's wait for input in locked boxes and ends it by whichever comes first: the one-shot
 * Timer1, the Stop button or a close from the window frame. All three end in unload(), which stops
 * both timers, stores the position and hides the window without deleting it. What ended the wait
 * is left in Profiling().StopPolling: Form_Load clears it, and in this class only cmdStop_Click
 * sets it.
 */
#include "forms/Polling_Form.h"

#include "capture/CaptureGlobals.h"
#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"
#include "output/ProfileGlobals.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLineEdit* lockedBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1StringView(name));
    box->setReadOnly(true);
    return box;
}
} // namespace

Polling_Form::Polling_Form(QWidget* mainWindow)
    : QWidget(nullptr,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Polling_Form"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    txtJobType = lockedBox(this, "txtJobType");
    txtInputDirectory = lockedBox(this, "txtInputDirectory");
    txtCountdown = lockedBox(this, "txtCountdown");
    txtCountdown->setMaxLength(3);
    fields->addRow(QStringLiteral("Job Type:"), txtJobType);
    fields->addRow(QStringLiteral("Input Directory:"), txtInputDirectory);
    fields->addRow(QStringLiteral("Polling Interval (Seconds):"), txtCountdown);
    layout->addLayout(fields);
    cmdStop = new QPushButton(QStringLiteral("&Stop Polling"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    layout->addWidget(cmdStop);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    // Runs last because it fills the boxes and starts the timers made above.
    Form_Load();
}

Polling_Form::~Polling_Form() = default;

// Caps only the upper end: 90 gives 60, 45 stays 45, and a negative value comes back unchanged.
// Form_Load does its own capping because it also writes the result back to the job.
int32_t Polling_Form::IntervalFor(int32_t pollingInterval)
{
    return pollingInterval > kMaximumInterval ? kMaximumInterval : pollingInterval;
}

void Polling_Form::Form_Load()
{
    const QString title = QApplication::applicationName();
    JobSettings_Class* job = CurrentJobIfLoaded();
    const QString jobName = job ? job->name() : QString();
    if (m_mainWindow) m_mainWindow->setWindowTitle(title + QStringLiteral(" - Viewer - ") + jobName);
    setWindowTitle(title + QStringLiteral(" - Directory Import, Waiting For Work"));
    FormControls_Code::PositionFormFromSettings(*this, QStringLiteral("Polling"), false);
    Profiling().StopPolling = false;
    int32_t interval = 0;
    if (job) {
        txtInputDirectory->setText(job->DefInputDirectory());
        interval = job->PollingInterval();
        if (interval > kMaximumInterval) {
            job->setPollingInterval(kMaximumInterval);
            interval = kMaximumInterval;
        }
    }
    txtJobType->setText(jobName);
    txtCountdown->setText(QString::number(interval));
    // The timer counts in milliseconds, so 45 becomes 45000. Without a loaded job, or with a
    // negative interval, it is 0 and the window closes as soon as events are handled.
    Timer1->setInterval(std::max(interval, 0) * 1000);
    Timer1->start();
    Timer2->start();
}

void Polling_Form::Timer1_Timer()
{
    unload();
}

void Polling_Form::Timer2_Timer()
{
    // The box itself holds the count. Text that is no number reads as 0, and the display stops at
    // 0 rather than going negative.
    const int32_t left = txtCountdown->text().toInt() - 1;
    txtCountdown->setText(QString::number(std::max(left, 0)));
}

void Polling_Form::cmdStop_Click()
{
    // The timers stop first: the message box below runs its own event loop, in which Timer1 could
    // otherwise close the window.
    Timer1->stop();
    Timer2->stop();
    Profiling().StopPolling = true;
    if (onStop) onStop();
    const int32_t errors = Capture().ImportErrorCount;
    if (errors > 0) {
        JobSettings_Class* job = CurrentJobIfLoaded();
        const QString list = FileSystem::BuildPath(
            FileSystem::BuildPath(RequireUserSettings().WorkFlowFolder(), job ? job->name() : QString()),
            QStringLiteral("Errors.txt"));
        MsgBox(QString::number(errors) + QStringLiteral(" Import errors were detected! Please check the ") +
                   list + QStringLiteral(" file for details"),
               MsgBoxStyle::Critical);
    }
    if (m_mainWindow)
        m_mainWindow->setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Viewer"));
    unload();
}

void Polling_Form::unload()
{
    Timer1->stop();
    Timer2->stop();
    // More than one way of closing can arrive here; the flag lets only the first call store the
    // position.
    if (!m_positionSaved) {
        m_positionSaved = true;
        FormControls_Code::SaveFormPosition(*this, QStringLiteral("Polling"));
    }
    hide();
}

void Polling_Form::closeEvent(QCloseEvent* event)
{
    // Closing the window by its frame waits no longer; polling looks again.
    unload();
    event->accept();
}
