#pragma once
// The mouse-wheel hook. One window at a time receives the wheel turns made over it and
// its controls through its MouseWheel method: a window calls HookMouseWheel when it
// becomes the active window and UnhookMouseWheel when it stops being it. Hooking a
// second window replaces the first.
//
// The hook is an application event filter: each turn of the wheel (the event as the
// window system delivers it, not the copies Qt passes on to parent widgets) over the
// hooked window or any widget inside it is forwarded, and then goes on to its widget
// as usual.

#include <cstdint>

class QWidget;

// What a hooked window offers the hook.
class MouseWheelTarget
{
public:
    // Key-state bits of MouseWheel.
    enum KeyState : int32_t {
        LeftButton = 0x1,
        RightButton = 0x2,
        Shift = 0x4,
        Control = 0x8,
        MiddleButton = 0x10
    };

    virtual ~MouseWheelTarget() = default;
    // keyState: the KeyState bits held; delta: the signed wheel turn, 120 per notch,
    // positive away from the user; x, y: the pointer in screen pixels.
    virtual void MouseWheel(int keyState, int delta, int x, int y) = 0;
};

namespace Form_Code {
// Hooks window, which must be a MouseWheelTarget (any other window is ignored).
void HookMouseWheel(QWidget& window);
void UnhookMouseWheel();
// Unhooks only when window is the hooked window: a window that stops being active leaves
// the hook of a window that became active before it heard of its own deactivation.
void UnhookMouseWheel(const QWidget& window);
// The hooked window, or null.
QWidget* HookedWindow();
} // namespace Form_Code
