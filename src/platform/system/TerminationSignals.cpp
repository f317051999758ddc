/*
 * Moves signals out of handler context into Qt's event loop. The state sits at file level because
 * a signal handler is passed no object pointer, and a g_writeEnd of 0 or more marks it as taken.
 * The constructor opens the channel, installs onSignal while saving the old handlers, then starts
 * the notifier and the timer. From there onSignal writes bytes, readPipe turns them into Qt
 * signals and restoreHandlers repairs replaced handlers.
 */
#include "platform/system/TerminationSignals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <span>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The write end of the pipe, read by the signal handler; -1 while no object catches.
std::atomic<int> g_writeEnd{-1};
int g_readEnd = -1;
// The signals caught: the first two always, SIGINT when asked.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
size_t g_caught = 0;
struct sigaction g_previous[std::size(kSignals)];

// The part of kSignals in use, a prefix of g_caught entries; SIGINT has to stay last there, so
// that a count of 2 leaves it out.
std::span<const int> caughtSignals()
{
    return std::span<const int>(kSignals, g_caught);
}

// Async-signal-safe: one byte with the signal's number, errno kept.
void onSignal(int signalNumber)
{
    // The handler can interrupt code between a failed call and its look at errno, so write() must
    // not leave its own error behind.
    const int saved = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const char byte = static_cast<char>(signalNumber);
        // A full pipe already holds a request: nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

// Reads errno, so it has to be called straight after the call that failed.
QString systemError(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent, Interrupt interrupt) : QObject(parent)
{
    if (g_writeEnd.load() >= 0) {
        m_lastError = QStringLiteral("The termination signals are already caught by another object");
        return;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        m_lastError = systemError("socketpair");
        return;
    }
    g_readEnd = fds[1];
    // Stored before the first sigaction, so a signal that arrives during the loop already finds a
    // descriptor to write to.
    g_writeEnd.store(fds[0]);
    g_caught = interrupt == Interrupt::Caught ? 3 : 2;
    for (size_t i = 0; i < g_caught; ++i) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            m_lastError = systemError("sigaction");
            // Undoes only the handlers installed so far: if the third signal fails (i = 2),
            // entries 0 and 1 go back.
            for (size_t j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &g_previous[j], nullptr);
            ::close(g_writeEnd.exchange(-1));
            ::close(g_readEnd);
            g_readEnd = -1;
            return;
        }
    }
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readPipe(); });
    m_check = new QTimer(this);
    m_check->setInterval(500);
    // handlerRestored tells of each handler put back; the result only sums that up.
    connect(m_check, &QTimer::timeout, this, [this] { static_cast<void>(restoreHandlers()); });
    m_check->start();
    m_active = true;
}

bool TerminationSignals::restoreHandlers()
{
    if (!m_active) return false;
    bool restored = false;
    for (const int signalNumber : caughtSignals()) {
        struct sigaction now = {};
        // Passing no new action only queries the current one; a handler that is still onSignal
        // needs nothing.
        if (::sigaction(signalNumber, nullptr, &now) != 0 || now.sa_handler == onSignal) continue;
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        // The replaced handler is not saved: g_previous keeps what was there before this object,
        // which is what the destructor puts back.
        if (::sigaction(signalNumber, &action, nullptr) == 0) {
            restored = true;
            Q_EMIT handlerRestored(signalNumber);
        }
    }
    return restored;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_active) return;
    // The old handlers return before the descriptors close, and the notifier goes before the
    // descriptor it watches.
    for (size_t i = 0; i < g_caught; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_caught = 0;
    delete m_notifier;
    ::close(g_writeEnd.exchange(-1));
    ::close(g_readEnd);
    g_readEnd = -1;
}

void TerminationSignals::readPipe()
{
    char bytes[16];
    for (;;) {
        // The socket is non-blocking, so an empty one makes read() fail and ends the loop. With 20
        // bytes waiting, the reads give 16, then 4, then the failure.
        const ssize_t n = ::read(g_readEnd, bytes, sizeof bytes);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            Q_EMIT terminationRequested(static_cast<unsigned char>(bytes[i]));
    }
}

QString TerminationSignals::signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}
