#pragma once
// Small pieces the main window's source files share: the trapped step of its handlers
// and the hourglass over one scope.

#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_Form.h"
#include "settings/VelmoraSettings_Class.h"

#include <QString>
#include <utility>

namespace MainFormSupport {
// Runs one step of a handler that traps its errors: a failure is logged under the main
// window and the procedure, and the next step runs. False when the step failed.
template <typename F> bool step(const QString& procedure, F&& f)
{
    return Trap(QStringLiteral("Main_Form"), procedure, std::forward<F>(f));
}

// The main window's hourglass for one scope, on the screen and over the page; the
// pointer found before (over the page: the cross) comes back on every way out.
class HourglassScope
{
public:
    explicit HourglassScope(Main_Form& form) : m_form(form), m_previous(ScreenPointer::current())
    {
        m_form.SetMousePointerToHourglass();
    }
    ~HourglassScope() { m_form.SetMousePointerToCross(m_previous); }
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    Main_Form& m_form;
    const int32_t m_previous;
};
} // namespace MainFormSupport
