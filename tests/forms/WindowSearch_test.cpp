// Finding windows by title with the like-pattern, and the mouse-wheel hook.

#include "forms/Form_Code_MouseWheel.h"
#include "forms/Form_Code_Windows.h"
#include "support/LoggedTest.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Form_Code;

TEST(LikePattern, MatchesTheWholeTitle)
{
    const struct
    {
        const char* text;
        const char* pattern;
        bool like;
    } cases[] = {
        {"Scanner Driver - Acquire", "Scan*", true},
        {"Scanner Driver - Acquire", "scan*", true}, // letter case ignored
        {"Scanner Driver - Acquire", "Driver*", false},
        {"Scanner Driver - Acquire", "*Driver*", true},
        {"Page 1", "Page ?", true},
        {"Page 12", "Page ?", false},
        {"Page 7", "Page #", true},
        {"Page x", "Page #", false},
        {"Bat", "[A-C]at", true},
        {"Dat", "[A-C]at", false},
        {"Dat", "[!A-C]at", true},
        {"a*b", "a[*]b", true},
        {"axb", "a[*]b", false},
        {"a-b", "a[-]b", true},
        {"ab", "a[]b", true},
        {"a.b", "a.b", true}, // no regular-expression meaning
        {"axb", "a.b", false},
        {"a(b", "a(b", true},
        {"", "", true},
        {"", "*", true},
        {"ac", "a?c", false},
        {"abc", "[abc", false}, // unclosed list: matches nothing
        {"line\nbreak", "line*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextIsLike(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.like)
            << c.text << " like " << c.pattern;
}

class WindowSearch : public LoggedTest
{
};

TEST_F(WindowSearch, FindsVisibleWindowsOwnedWindowsFirstAndLogs)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("Main Capture"));
    main.show();
    QDialog owned(&main);
    owned.setWindowTitle(QStringLiteral("Main Options"));
    owned.show();
    QWidget hidden;
    hidden.setWindowTitle(QStringLiteral("Hidden Scanner"));

    QString title;
    EXPECT_TRUE(FindWindowTextLike(QStringLiteral("Main*"), title));
    EXPECT_EQ(title, QStringLiteral("Main Options")) << "an owned window is looked at before its owner";
    EXPECT_TRUE(FindWindowTextLike(QStringLiteral("*Options"), title, &main));
    title.clear();
    EXPECT_FALSE(FindWindowTextLike(QStringLiteral("*Capture"), title, &main)) << "only below the parent";
    EXPECT_TRUE(loggedLine(16, QStringLiteral("Window Title: Main Options")));

    clearLog();
    EXPECT_EQ(FindWindowTitleLike(QStringLiteral("%Capture")), QStringLiteral("Main Capture"));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Searching for window title like *Capture")));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Found: Main Capture")));

    clearLog();
    EXPECT_EQ(FindWindowTitleLike(QStringLiteral("Hidden%")), QString()) << "a hidden window is not open";
    EXPECT_TRUE(loggedLine(4, QStringLiteral("Not found: Hidden*")));
}

TEST_F(WindowSearch, WaitReturnsOnceTheWindowHasClosed)
{
    QWidget w;
    w.setWindowTitle(QStringLiteral("Scanner Driver"));
    w.show();
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    WaitForWindowToClose(QStringLiteral("Scanner%"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(loggedLine(4, QStringLiteral("Not found: Scanner*")));
}

namespace {
class WheelWindow : public QWidget, public MouseWheelTarget
{
public:
    WheelWindow() { child = new QLabel(QStringLiteral("view"), this); }
    void MouseWheel(int keyState, int delta, int x, int y) override
    {
        calls << QList<int>{keyState, delta, x, y};
    }
    QLabel* child;
    QList<QList<int>> calls;
};

// A turn of the wheel as the window system delivers it.
void turnWheel(QWidget& over, int delta, Qt::MouseButtons buttons = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(QPointF(5, 5), QPointF(105, 205), QPoint(), QPoint(0, delta), buttons, modifiers,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(&over, &event); // sendEvent would make it not spontaneous
}

class MouseWheelHook : public ::testing::Test
{
protected:
    void TearDown() override { UnhookMouseWheel(); }
};
} // namespace

TEST_F(MouseWheelHook, ForwardsEachTurnOverTheHookedWindowOnce)
{
    WheelWindow a, b;
    HookMouseWheel(a);
    EXPECT_EQ(HookedWindow(), &a);
    turnWheel(*a.child, 120, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    turnWheel(a, -240);
    turnWheel(*b.child, 120);
    ASSERT_EQ(a.calls.size(), 2) << "once per turn, though the event travels from the label to the window";
    EXPECT_EQ(a.calls[0],
              (QList<int>{MouseWheelTarget::LeftButton | MouseWheelTarget::Control | MouseWheelTarget::Shift,
                          120, 105, 205}));
    EXPECT_EQ(a.calls[1], (QList<int>{0, -240, 105, 205}));
    EXPECT_TRUE(b.calls.isEmpty());

    // Not a spontaneous event: a copy one widget passes on to another.
    QWheelEvent synthetic(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
    QApplication::sendEvent(&a, &synthetic);
    EXPECT_EQ(a.calls.size(), 2);
}

TEST_F(MouseWheelHook, OneWindowAtATimeAndNoneAfterUnhookOrDeletion)
{
    WheelWindow a;
    auto* b = new WheelWindow;
    HookMouseWheel(a);
    HookMouseWheel(*b);
    turnWheel(a, 120);
    turnWheel(*b, 120);
    EXPECT_TRUE(a.calls.isEmpty());
    EXPECT_EQ(b->calls.size(), 1);

    delete b;
    EXPECT_EQ(HookedWindow(), nullptr);
    turnWheel(a, 120);
    EXPECT_TRUE(a.calls.isEmpty());

    HookMouseWheel(a);
    UnhookMouseWheel();
    turnWheel(a, 120);
    EXPECT_TRUE(a.calls.isEmpty());

    QWidget plain;
    HookMouseWheel(plain);
    EXPECT_EQ(HookedWindow(), nullptr) << "a window without MouseWheel is not hooked";
}
