#pragma once
// The one place the program shows a modal message box or a modal window.
// Tests install a hook that records the request and answers it without blocking.

#include <QString>
#include <functional>

class QWidget;

namespace MsgBoxStyle {
// Buttons (low bits), icon (16..64) and default button (256, 512), combined by adding.
enum : int {
    OKOnly = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton1 = 0,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
    // Kept above every other window, not only the program's own.
    SystemModal = 4096,
};
} // namespace MsgBoxStyle

namespace MsgBoxResult {
enum : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
}

struct MsgBoxRequest
{
    QString prompt;
    int style = 0;
    QString title;
};

using MsgBoxHook = std::function<int(const MsgBoxRequest&)>;
// Hook for modal windows: gets the window, may act on it, and returns the result of exec().
using ModalHook = std::function<int(QWidget&)>;

// Shows a modal message box and returns the button pressed (MsgBoxResult).
// An empty title shows the application title.
int MsgBox(const QString& prompt, int style = MsgBoxStyle::OKOnly, const QString& title = QString());

// Unattended work (routing a document) holds an UnattendedMessagesScope while it runs: a
// box that only informs (OK is its one button) is then not shown, its text goes to the
// debug log as a warning and to the scope's report (the work's own log) when it has one,
// and MsgBox answers OK at once, so the work never waits on a click. A box that asks a
// question is still shown.
class UnattendedMessagesScope
{
public:
    using Report = std::function<void(const QString& text)>;
    // report: where the texts of the boxes not shown go besides the debug log, while this
    // scope is the innermost one that has a report.
    explicit UnattendedMessagesScope(Report report = Report());
    ~UnattendedMessagesScope();
    UnattendedMessagesScope(const UnattendedMessagesScope&) = delete;
    UnattendedMessagesScope& operator=(const UnattendedMessagesScope&) = delete;
    // True while a scope lives.
    [[nodiscard]] static bool active();

private:
    Report m_previous;
    bool m_hasReport = false;
};

// Shows a window modally and returns its result (QDialog::exec() for dialogs;
// for other windows the value of the "modalResult" property when it closes).
int ShowModal(QWidget& window);

namespace MsgBoxTesting {
// Install a hook (pass an empty function to remove it). Returns the previous hook.
MsgBoxHook setMsgBoxHook(MsgBoxHook hook);
ModalHook setModalHook(ModalHook hook);
} // namespace MsgBoxTesting
