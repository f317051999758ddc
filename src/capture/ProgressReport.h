#pragma once
// How capture's long procedures show their progress in a window that comes later in
// the layer order and so cannot be included here: the progress window (Progress_Dialog)
// implements these calls, and a procedure given one drives it through them. The calls
// and their arguments are the progress window's own.

#include <QString>

#include <cstdint>

class ProgressReport
{
public:
    virtual ~ProgressReport() = default;
    // Shows the window: caption, whether it closes by itself when complete, the first
    // status text, whether Cancel is offered, the bar's maximum, a pessimistic bar, the
    // close delay in tenths of a second and whether the close-on-completion box shows.
    virtual void ShowDialog(const QString& caption, bool automaticallyClose, const QString& initialStatus,
                            bool enableCancel, int32_t statusMax, bool bePessimistic, int32_t closeDelay,
                            bool showCloseCheckbox) = 0;
    // The status text and the bar's value.
    virtual void UpdateStatus(const QString& text, int32_t value) = 0;
    // The final status text, with the bar full.
    virtual void Complete(const QString& text) = 0;
    // Cancel was pressed; a procedure that offers Cancel polls this between its steps.
    [[nodiscard]] virtual bool UserCancelled() const { return false; }

protected:
    ProgressReport() = default;
    ProgressReport(const ProgressReport&) = default;
    ProgressReport& operator=(const ProgressReport&) = default;
};
