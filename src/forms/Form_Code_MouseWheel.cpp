/*
 * Forwards wheel turns over one window to that window's MouseWheel method. A single filter object,
 * reached through filter(), sits on the application and holds the hooked window; HookMouseWheel
 * creates it when there is none and otherwise only swaps its window and target, and
 * UnhookMouseWheel deletes it.
 */
#include "forms/Form_Code_MouseWheel.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace Form_Code {
namespace {
class WheelFilter : public QObject
{
public:
    // Becomes null when the window is destroyed. target is a plain pointer to the same object and
    // gets no such notice, so eventFilter tests window before it uses target.
    QPointer<QWidget> window;
    MouseWheelTarget* target = nullptr;

    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !event->spontaneous() || !window || !target) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // isAncestorOf looks only within one window, so a turn over a separate dialog is not
        // forwarded even if the hooked window is its parent.
        if (!widget || (widget != window && !window->isAncestorOf(widget))) return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        int keyState = 0;
        const Qt::MouseButtons buttons = wheel->buttons();
        const Qt::KeyboardModifiers modifiers = wheel->modifiers();
        if (buttons & Qt::LeftButton) keyState |= MouseWheelTarget::LeftButton;
        if (buttons & Qt::RightButton) keyState |= MouseWheelTarget::RightButton;
        if (buttons & Qt::MiddleButton) keyState |= MouseWheelTarget::MiddleButton;
        if (modifiers & Qt::ShiftModifier) keyState |= MouseWheelTarget::Shift;
        if (modifiers & Qt::ControlModifier) keyState |= MouseWheelTarget::Control;
        const QPoint global = wheel->globalPosition().toPoint();
        target->MouseWheel(keyState, wheel->angleDelta().y(), global.x(), global.y());
        return false; // the widget still gets the event
    }
};

// Returned by reference so that hooking and unhooking can replace the pointer itself.
WheelFilter*& filter()
{
    static WheelFilter* f = nullptr;
    return f;
}
} // namespace

void HookMouseWheel(QWidget& window)
{
    auto* target = dynamic_cast<MouseWheelTarget*>(&window);
    if (!target || !QCoreApplication::instance()) return;
    WheelFilter*& f = filter();
    if (!f) {
        f = new WheelFilter;
        f->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(f);
    }
    f->window = &window;
    f->target = target;
}

void UnhookMouseWheel()
{
    WheelFilter*& f = filter();
    if (!f) return;
    QCoreApplication::instance()->removeEventFilter(f);
    delete f;
    f = nullptr;
}

void UnhookMouseWheel(const QWidget& window)
{
    if (HookedWindow() == &window) UnhookMouseWheel();
}

QWidget* HookedWindow()
{
    const WheelFilter* f = filter();
    return f ? f->window.data() : nullptr;
}

} // namespace Form_Code
