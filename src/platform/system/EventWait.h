#pragma once
// Waiting on the window thread while its events go on (pages arriving, timers, the
// window repainting). A nested QEventLoop::exec() returns at once once the application
// has been asked to quit, so a wait that must last until its work is done handles the
// events in a loop of its own.

#include <QEventLoop>

namespace EventWait {

// Handles the thread's events until done() is true.
template <typename Done> void until(Done&& done)
{
    QEventLoop loop;
    while (!done())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace EventWait
