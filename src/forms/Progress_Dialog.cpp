/*
 * Keeps an operator informed while long work runs on the same thread as the window. ShowDialog
 * resets the bar, the button and the cancel flag; each UpdateStatus then sets text and value and
 * lets Qt handle waiting events, which is when repaints and clicks get through. A click lands in
 * cancelClicked, which raises the flag the caller polls or, once the bar is full, hides the
 * window. The call that fills the bar also runs the closing phase before it returns.
 */
#include "forms/Progress_Dialog.h"

#include "forms/FormControls_Code.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {
const QString kProgressDialogModule = QStringLiteral("Progress_Dialog");
const QString kProgressPositionKey = QStringLiteral("Progress_Dialog");
const QString kCancel = QStringLiteral("&Cancel");
const QString kClose = QStringLiteral("&Close");
} // namespace

Progress_Dialog::Progress_Dialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Progress_Dialog"));

    Status_Label = new QLabel(this);
    Status_Label->setObjectName(QStringLiteral("Status_Label"));
    Status_Label->setMinimumWidth(360);
    // Plain text keeps a status holding "<" or "&" from being read as markup.
    Status_Label->setTextFormat(Qt::PlainText);
    Status_ProgressBar = new QProgressBar(this);
    Status_ProgressBar->setObjectName(QStringLiteral("Status_ProgressBar"));
    Status_ProgressBar->setRange(0, 1);
    AutoClose_CheckBox = new QCheckBox(QStringLiteral("Close progress window upon completion."), this);
    AutoClose_CheckBox->setObjectName(QStringLiteral("AutoClose_CheckBox"));
    Cancel_Button = new QPushButton(kCancel, this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    // Push buttons in a QDialog are auto-default, so without this Enter could press Cancel.
    Cancel_Button->setAutoDefault(false);
    connect(Cancel_Button, &QPushButton::clicked, this, &Progress_Dialog::cancelClicked);

    auto* row = new QHBoxLayout;
    row->addWidget(AutoClose_CheckBox);
    row->addStretch();
    row->addWidget(Cancel_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Status_Label);
    layout->addWidget(Status_ProgressBar);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

Progress_Dialog::~Progress_Dialog()
{
    FormControls_Code::SaveFormPosition(*this, QStringLiteral("Progress Dialog"));
}

void Progress_Dialog::ShowDialog(const QString& caption, bool automaticallyClose,
                                 const QString& initialStatus, bool enableCancel, int32_t statusMax,
                                 bool bePessimistic, int32_t closeDelay, bool showCloseCheckbox)
{
    TrapAndGoOn(kProgressDialogModule, QStringLiteral("ShowDialog"), [&] {
        setWindowTitle(caption);
        m_pessimistic = bePessimistic;
        m_cancelled = false;
        Cancel_Button->setText(kCancel);
        Cancel_Button->setEnabled(enableCancel);
        AutoClose_CheckBox->setChecked(automaticallyClose);
        AutoClose_CheckBox->setVisible(showCloseCheckbox);
        m_closeDelay = closeDelay;
        // At least 1, because Qt draws a 0 to 0 range as a busy bar and a value of 0 would already
        // count as full.
        int32_t maximum = std::max(statusMax, 1);
        if (bePessimistic) maximum *= 2;
        Status_ProgressBar->reset();
        Status_ProgressBar->setRange(0, maximum);
        FormControls_Code::PositionFormFromSettings(*this, kProgressPositionKey, false);
        show();
    });
    UpdateStatus(initialStatus, 0);
}

void Progress_Dialog::UpdateStatus(const QString& text, int32_t value)
{
    TrapAndGoOn(kProgressDialogModule, QStringLiteral("UpdateStatus"), [&] {
        Status_Label->setText(text);
        const int32_t maximum = Status_ProgressBar->maximum();
        // With statusMax 50 in pessimistic mode the maximum is 100: a value of 25 shows as 25, and
        // 50 jumps to 100. Complete passes 100 itself, which goes through unchanged.
        const int32_t shown = m_pessimistic && value == maximum / 2 ? maximum : value;
        if (shown < Status_ProgressBar->minimum() || shown > maximum)
            Debug_Code::LogError(
                kProgressDialogModule, QStringLiteral("UpdateStatus"),
                QStringLiteral("Value %1 lies outside the bar's range 0 to %2").arg(value).arg(maximum));
        else
            Status_ProgressBar->setValue(shown);

        // Without processEvents the caller's work would hold up painting and the Cancel click, and
        // m_cancelled could not change between steps.
        if (!barIsFull()) {
            QCoreApplication::processEvents();
            return;
        }
        Cancel_Button->setText(kClose);
        // Enabled even when the caller switched Cancel off, since the button is now the way to
        // close the window.
        Cancel_Button->setEnabled(true);
        QCoreApplication::processEvents();
        if (AutoClose_CheckBox->isChecked()) {
            // Sleeps in tenths of a second, so a delay of 10 lasts about one second. Events run
            // between the naps, and a press of Close hides the window and ends the loop early.
            for (int32_t i = 0; i < m_closeDelay && isVisible(); ++i) {
                QThread::msleep(100);
                QCoreApplication::processEvents();
            }
            hide();
        } else {
            // Waits for the operator's Close.
            hide();
            // The window was shown without blocking; Qt applies a change of modality only when a
            // window is shown again, hence the hide just before.
            ShowModal(*this);
        }
        FormControls_Code::SaveFormPosition(*this, kProgressPositionKey);
    });
}

void Progress_Dialog::Complete(const QString& text)
{
    UpdateStatus(text, Status_ProgressBar->maximum());
}

bool Progress_Dialog::AutomaticallyClose() const
{
    return AutoClose_CheckBox->isChecked();
}

void Progress_Dialog::Test()
{
    ShowDialog(QStringLiteral("Testing"), true, QString(), false, 100, false, 10, true);
    // Runs 0, 20, 40, 60 and 80, so the loop never fills the bar and Complete does.
    for (int n = 0; n < 100; n += 20) {
        UpdateStatus(QStringLiteral("Starting Test %1").arg(n), n);
        QThread::msleep(300);
    }
    Complete(QStringLiteral("Test Successful"));
    hide();
}

bool Progress_Dialog::barIsFull() const
{
    return Status_ProgressBar->value() >= Status_ProgressBar->maximum();
}

void Progress_Dialog::cancelClicked()
{
    // The flag alone changes while work is under way: the window stays up until the caller
    // notices, and the flag holds until the next ShowDialog.
    if (barIsFull())
        hide();
    else
        m_cancelled = true;
}
