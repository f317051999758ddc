// Finding windows by title with the like-pattern, and the mouse-wheel hook.

#include "forms/Form_Code_MouseWheel.h"
#include "forms/Form_Code_Windows.h"
#include "platform/system/WindowList.h"
#include "support/LoggedTest.h"
#include "support/StateWait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSpontaneKeyEvent>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

#include <gtest/gtest.h>

using namespace Form_Code;

// Checks matching of titles against like-patterns, the search for open windows by title, the wait
// until such a window closes, and the passing of mouse-wheel turns to one hooked window. Windows
// of this process are plain Qt widgets; windows of other programs live on a private Xvfb server,
// where XDisplay runs the server, XClient runs a helper process on it and DisplayVariable points
// DISPLAY at it for the searches. Both process wrappers read a line from standard output and give
// up after kStateWaitMs. A client needs the server's display name, so the server has to be up
// first.
TEST(LikePattern, MatchesTheWholeTitle)
{
    // The pattern has to cover the title from end to end: "Driver*" misses "Scanner Driver -
    // Acquire" because the title begins with other text, while "*Driver*" hits. ? takes exactly
    // one character, # one digit, a bracket list one of its characters, and a leading ! turns the
    // list round. An empty list takes no character at all, so "a[]b" matches "ab".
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
    // A dialog with a parent is still a window of its own, so it can be found by title and also
    // counts as lying below main when main is passed as the parent.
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
    // The one title ending in Capture is that of main itself, so the miss shows that the window
    // passed as parent is not a candidate in its own search.
    EXPECT_FALSE(FindWindowTextLike(QStringLiteral("*Capture"), title, &main)) << "only below the parent";
    EXPECT_TRUE(loggedLine(16, QStringLiteral("Window Title: Main Options")));

    // Drops the lines of the searches above, so that the checks below can be met only by the next
    // call.
    clearLog();
    // This function takes % as its wildcard; the log line shows that "%Capture" has become
    // "*Capture" by the time the search starts.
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
    // A zero timer fires only when events are processed, so the window is still open when the wait
    // begins and closes from inside it. A wait that did not process events would never see it
    // close.
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    WaitForWindowToClose(QStringLiteral("Scanner%"));
    EXPECT_FALSE(w.isVisible());
    // The wait ends through a search that misses, which is why the same "Not found" line appears
    // as for a plain search.
    EXPECT_TRUE(loggedLine(4, QStringLiteral("Not found: Scanner*")));
}

namespace {
class WheelWindow : public QWidget, public MouseWheelTarget
{
public:
    // The label belongs to the window through its Qt parent and is deleted with it. It gives the
    // tests a child to turn the wheel over.
    WheelWindow() { child = new QLabel(QStringLiteral("view"), this); }
    void MouseWheel(int keyState, int delta, int x, int y) override
    {
        calls << QList<int>{keyState, delta, x, y};
    }
    QLabel* child;
    // One entry for each call, in the order key state, delta, x, y.
    QList<QList<int>> calls;
};

// A turn of the wheel as the window system delivers it.
void turnWheel(QWidget& over, int delta, Qt::MouseButtons buttons = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The local point (5, 5) and the global point (105, 205) differ on purpose, so that a recorded
    // call shows which of the two the hook passes on.
    QWheelEvent event(QPointF(5, 5), QPointF(105, 205), QPoint(), QPoint(0, delta), buttons, modifiers,
                      Qt::NoScrollPhase, false);
    // Marks the event as coming from the window system. The hook passes on only such events, as
    // the synthetic one further down shows.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(&over, &event); // sendEvent would make it not spontaneous
}

class MouseWheelHook : public ::testing::Test
{
protected:
    // The hook is held outside the fixture, so it is taken off here even when a test ended early;
    // otherwise it would carry over into the next test.
    void TearDown() override { UnhookMouseWheel(); }
};
} // namespace

TEST_F(MouseWheelHook, ForwardsEachTurnOverTheHookedWindowOnce)
{
    WheelWindow a, b;
    HookMouseWheel(a);
    EXPECT_EQ(HookedWindow(), &a);
    // The wheel turns over the label, not the window itself: a turn over a child counts as one
    // over its hooked window.
    turnWheel(*a.child, 120, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    turnWheel(a, -240);
    turnWheel(*b.child, 120);
    ASSERT_EQ(a.calls.size(), 2) << "once per turn, though the event travels from the label to the window";
    // The key state is a set of bits, here button, Control and Shift joined by "or", and the
    // position is the global (105, 205).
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
    // Made on the heap so that it can be deleted in the middle of the test while it is hooked.
    auto* b = new WheelWindow;
    HookMouseWheel(a);
    // Hooking a second window replaces the first: the turn over a is then dropped and the one over
    // b recorded.
    HookMouseWheel(*b);
    turnWheel(a, 120);
    turnWheel(*b, 120);
    EXPECT_TRUE(a.calls.isEmpty());
    EXPECT_EQ(b->calls.size(), 1);

    delete b;
    // Deleting the hooked window has to clear the hook as well; a pointer left behind would be
    // used at the next turn of the wheel.
    EXPECT_EQ(HookedWindow(), nullptr);
    turnWheel(a, 120);
    EXPECT_TRUE(a.calls.isEmpty());

    HookMouseWheel(a);
    UnhookMouseWheel();
    turnWheel(a, 120);
    EXPECT_TRUE(a.calls.isEmpty());

    QWidget plain;
    // A plain QWidget does not derive from MouseWheelTarget, so there is no MouseWheel to call and
    // the hook stays empty.
    HookMouseWheel(plain);
    EXPECT_EQ(HookedWindow(), nullptr) << "a window without MouseWheel is not hooked";
}

// Other programs' windows on an X display: a private Xvfb server and a second X client
// (tests/fixtures/xclient) showing a window with a known title. Skipped when no X
// server can be started here.
namespace {
// Owns a private X server for as long as the object lives. A failed start raises nothing; it shows
// only as an empty name(), which callers have to check.
class XDisplay
{
public:
    XDisplay()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        // With -displayfd 1 the server picks a free display number itself and writes it to
        // standard output, so runs side by side do not compete for one number.
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("640x480x24")});
        m_server.start();
        if (!m_server.waitForStarted(kStateWaitMs)) return;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Reads in slices of at most 200 ms until the newline arrives, the time is up or the
        // server has ended. Waiting for the newline matters because a number may come in pieces:
        // 99 cut after its first digit would name display 9.
        while (!out.contains('\n') && t.elapsed() < kStateWaitMs && m_server.state() == QProcess::Running)
            if (m_server.waitForReadyRead(200)) out += m_server.readAllStandardOutput();
        if (out.trimmed().isEmpty()) return;
        // An output of "99" and a newline becomes ":99".
        m_name = u':' + QString::fromLatin1(out.trimmed());
    }
    ~XDisplay()
    {
        // Asks the server to end and kills it if it has not done so within five seconds. The last
        // wait lets a killed process finish before its QProcess is destroyed.
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) m_server.kill();
        m_server.waitForFinished(5000);
    }
    const QString& name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// A window of another program on the display; its X window id once it shows.
class XClient
{
public:
    XClient(const QString& display, const QString& title)
    {
        // A copy of the environment is changed, so the display and the platform apply to the
        // client alone. Asking for xcb makes it an X client whatever platform the tests themselves
        // run on.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        // The helper is looked for beside the test program, so both have to be built into the same
        // directory.
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/x_title_window"));
        m_process.setArguments({title});
        m_process.start();
        if (!m_process.waitForStarted(kStateWaitMs)) return;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < kStateWaitMs && m_process.state() == QProcess::Running)
            if (m_process.waitForReadyRead(200)) out += m_process.readAllStandardOutput();
        // A line "shown 4194310" gives window id 4194310. Any other output, or none, leaves the id
        // at 0, which the tests read as "no window".
        if (out.startsWith("shown ")) m_window = out.mid(6).trimmed().toUInt();
    }
    ~XClient() { close(); }
    // May be called more than once: a test closes the client early and the destructor then finds
    // the process no longer running.
    void close()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.closeWriteChannel(); // the client ends when its input closes
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    uint32_t window() const { return m_window; }
    // Has the client name the windows in the root window's client list, as a window
    // manager does; true once it says it did.
    bool setClientList(const QList<uint32_t>& windows)
    {
        // For windows 5 and 9 the line sent is "clients 5 9"; an empty list sends the bare word
        // "clients".
        QByteArray line = "clients";
        for (uint32_t w : windows)
            line += ' ' + QByteArray::number(w);
        // write only queues the line. No event loop runs here, so it is the waitForReadyRead calls
        // below that also send it.
        m_process.write(line + '\n');
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < kStateWaitMs && m_process.state() == QProcess::Running)
            if (m_process.waitForReadyRead(200)) out += m_process.readAllStandardOutput();
        return out.trimmed() == "ok";
    }

private:
    QProcess m_process;
    uint32_t m_window = 0;
};

// DISPLAY pointed at the test's server for the test's time.
class DisplayVariable
{
public:
    // The old value and whether there was one are both taken before the body overwrites the
    // variable. qgetenv gives an empty result for an unset variable too, so m_had is needed to
    // tell the two apart.
    explicit DisplayVariable(const QString& display)
        : m_old(qgetenv("DISPLAY")), m_had(qEnvironmentVariableIsSet("DISPLAY"))
    {
        qputenv("DISPLAY", display.toLocal8Bit());
    }
    ~DisplayVariable()
    {
        if (m_had)
            qputenv("DISPLAY", m_old);
        else
            qunsetenv("DISPLAY");
    }

private:
    QByteArray m_old;
    bool m_had;
};

// The display's titles, asked again until the title shows (a new window is mapped a moment
// after its client says it is shown).
QStringList titlesOnceShown(const QString& display, const QString& title)
{
    QStringList titles;
    QElapsedTimer t;
    t.start();
    // Asks at least once and returns the last list read, even if the title never showed; the
    // caller has to check for it.
    do {
        QString error;
        EXPECT_TRUE(WindowList::topLevelTitles(&titles, &error, display)) << error.toStdString();
        if (titles.contains(title)) break;
        QThread::msleep(50);
    } while (t.elapsed() < kStateWaitMs);
    return titles;
}

} // namespace

class OtherProgramsWindows : public LoggedTest
{
protected:
    // A skip in SetUp keeps the test body from running, so a body that runs can rely on a display
    // with a name.
    void SetUp() override
    {
        LoggedTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "no Xvfb on this machine";
        display = std::make_unique<XDisplay>();
        if (display->name().isEmpty()) GTEST_SKIP() << "no X display could be started";
    }
    // Outlives the clients, which are locals of the test body: they are closed first and the
    // server is stopped after them.
    std::unique_ptr<XDisplay> display;
};

TEST_F(OtherProgramsWindows, AreFoundByTitleThroughTheTreeAndTheWindowManagersList)
{
    XClient driver(display->name(), QStringLiteral("Scanner Driver – Acquire"));
    XClient other(display->name(), QStringLiteral("Mail Client"));
    ASSERT_NE(driver.window(), 0u) << "the second client did not show its window";
    ASSERT_NE(other.window(), 0u);

    // Without a window manager the tree below the root is read.
    const QStringList titles = titlesOnceShown(display->name(), QStringLiteral("Mail Client"));
    EXPECT_TRUE(titles.contains(QStringLiteral("Scanner Driver – Acquire")))
        << titles.join(u'|').toStdString();

    // The calls above name their display; FindWindowTitleLike has no such argument, so from here
    // on DISPLAY leads it to the test's server.
    DisplayVariable variable(display->name());
    clearLog();
    EXPECT_EQ(FindWindowTitleLike(QStringLiteral("Scanner Driver%")),
              QStringLiteral("Scanner Driver – Acquire"));
    EXPECT_TRUE(loggedLine(16, QStringLiteral("Window Title: Scanner Driver – Acquire")));
    EXPECT_EQ(FindWindowTitleLike(QStringLiteral("%Acquire Now")), QString());

    // A window manager's client list is what counts once it is there.
    ASSERT_TRUE(other.setClientList({other.window()}));
    QStringList listed;
    ASSERT_TRUE(WindowList::topLevelTitles(&listed, nullptr, display->name()));
    // The driver's window is still open but not in the list, and so it is not reported: the list
    // replaces the tree instead of adding to it.
    EXPECT_EQ(listed, QStringList{QStringLiteral("Mail Client")});
    ASSERT_TRUE(other.setClientList({driver.window(), other.window()}));
    ASSERT_TRUE(WindowList::topLevelTitles(&listed, nullptr, display->name()));
    // The titles come in the order of the client list.
    EXPECT_EQ(listed,
              (QStringList{QStringLiteral("Scanner Driver – Acquire"), QStringLiteral("Mail Client")}));

    // Once the other program has closed its window the wait is over.
    ASSERT_TRUE(other.setClientList({}));
    driver.close();
    QElapsedTimer t;
    t.start();
    // Starts with some text so that the loop runs at least once. Inside it a miss leaves the text
    // empty, and empty is what ends the loop.
    QString found = QStringLiteral("?");
    while (!found.isEmpty() && t.elapsed() < kStateWaitMs) {
        found.clear();
        if (!FindWindowTextLike(QStringLiteral("Scanner*"), found)) found.clear();
        QThread::msleep(50);
    }
    EXPECT_EQ(found, QString());
}

TEST(WindowListWithoutDisplay, IsUnavailableAndTheSearchKeepsToOwnWindows)
{
    const QByteArray old = qgetenv("DISPLAY");
    const bool had = qEnvironmentVariableIsSet("DISPLAY");
    qunsetenv("DISPLAY");
    // Filled beforehand to show that a failed call empties the list and leaves no old titles in
    // it.
    QStringList titles{QStringLiteral("stale")};
    QString error;
    EXPECT_FALSE(WindowList::topLevelTitles(&titles, &error));
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WindowList::topLevelTitles(&titles, &error, QStringLiteral(":4093")))
        << "a display nobody serves";
    QWidget own;
    own.setWindowTitle(QStringLiteral("Own Window"));
    own.show();
    QString title;
    // The widget belongs to this process, so it is found although no X display can be reached.
    EXPECT_TRUE(FindWindowTextLike(QStringLiteral("Own*"), title));
    if (had) qputenv("DISPLAY", old);
}
