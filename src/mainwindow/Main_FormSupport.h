#pragma once
// Small pieces the main window's source files share: the trapped step of its handlers.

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
} // namespace MainFormSupport
