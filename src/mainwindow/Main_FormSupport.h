#pragma once
// Small pieces the main window's source files share: the trapped step of its handlers,
// and what the page views of the main window and of the second viewer do alike with
// keys and the wheel.

#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/PageView.h"
#include "settings/VelmoraSettings_Class.h"

#include <QEvent>
#include <QObject>
#include <QScrollBar>
#include <QString>
#include <utility>

namespace MainFormSupport {
// Runs one step of a handler that traps its errors: a failure is logged under the main
// window and the procedure. False when the step failed; the caller acts on it.
template <typename F> [[nodiscard]] bool step(const QString& procedure, F&& f)
{
    return Trap(QStringLiteral("Main_Form"), procedure, std::forward<F>(f));
}

// step for one whose failure is logged and passed over: showing a state, a caption, a
// control, a clean-up that leaves nothing wrong. Never for a step of a delivery, a save
// or a store, whose failure is the document's or the window's.
template <typename F> void stepAndGoOn(const QString& procedure, F&& f)
{
    TrapAndGoOn(QStringLiteral("Main_Form"), procedure, std::forward<F>(f));
}

// A one-shot key's key-down (the key acts once per press): true when its command runs
// now, which sets the flag; a key-down that finds the flag set only clears it. The key-up
// of the page view clears the flag as well.
[[nodiscard]] inline bool TakeOneShotKey(bool& flag)
{
    flag = !flag;
    return flag;
}

// The numeric pad's 8, 2, 4 and 6 scroll a page view up, down, left and right by this many
// pixels.
inline constexpr int kKeypadScrollStep = 50;
// Scrolls the view for one of those keys (Qt::Key_8 ... as the keypad sends them); false
// for any other key.
[[nodiscard]] inline bool ScrollByKeypad(PageView& view, int keyCode)
{
    const bool vertical = keyCode == Qt::Key_8 || keyCode == Qt::Key_2;
    if (!vertical && keyCode != Qt::Key_4 && keyCode != Qt::Key_6) return false;
    QScrollBar* bar = vertical ? view.verticalScrollBar() : view.horizontalScrollBar();
    const int step = keyCode == Qt::Key_8 || keyCode == Qt::Key_4 ? -kKeypadScrollStep : kKeypadScrollStep;
    bar->setValue(bar->value() + step);
    return true;
}

namespace Detail {
class WheelSwallower : public QObject
{
public:
    using QObject::QObject;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) return true;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace Detail

// The wheel over a page view zooms through its window's MouseWheel: the view itself does
// not scroll with it too.
inline void SwallowWheel(PageView& view)
{
    view.viewport()->installEventFilter(new Detail::WheelSwallower(&view));
}
} // namespace MainFormSupport
