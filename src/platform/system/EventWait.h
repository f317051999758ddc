#pragma once
// Waiting on the window thread while its events go on (pages arriving, timers, the
// window repainting). A nested QEventLoop::exec() returns at once once the application
// has been asked to quit, so a wait that must last until its work is done handles the
// events in a loop of its own.

#include <QEventLoop>

namespace EventWait {

// How many waits of until() are running on the window thread: a wait is work in
// progress, even where its loop waits for events as the program's own loop does.
inline int& depth()
{
    thread_local int waits = 0;
    return waits;
}

// Handles the thread's events until done() is true.
template <typename Done> void until(Done&& done)
{
    struct Counted
    {
        Counted() { ++depth(); }
        ~Counted() { --depth(); }
    } counted;
    QEventLoop loop;
    while (!done())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace EventWait
