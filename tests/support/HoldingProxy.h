#pragma once
// A TCP relay on 127.0.0.1 between the program and a test server (the control connection of
// FTP, a POP3 session). While a hold is set, a command line from the client that starts with
// it is not passed on: the client waits for its answer there, as a program ended at that
// moment leaves the server (held() turns true). A refusal answers the commands that start
// with one text (and hold another) with the server's error form instead. seen() counts the
// command lines passed on or refused. Runs on threads of its own, so the test may block in
// other waits.

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class HoldingProxy
{
public:
    explicit HoldingProxy(int targetPort) : m_target(targetPort) {}
    ~HoldingProxy()
    {
        m_stop = true;
        if (m_accept.joinable()) m_accept.join();
        for (std::thread& t : m_relays)
            if (t.joinable()) t.join();
        if (m_listen >= 0) ::close(m_listen);
    }
    bool start()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        if (::listen(m_listen, 8) != 0) return false;
        m_accept = std::thread([this] { acceptLoop(); });
        return true;
    }
    int port() const { return m_port; }
    // With containing, only a command line that also contains it (upper case) is held.
    void hold(const QByteArray& commandStart, const QByteArray& containing = {})
    {
        std::lock_guard lock(m_mutex);
        m_hold = commandStart.toUpper();
        m_holdContaining = containing.toUpper();
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_hold.clear();
        m_holdContaining.clear();
        m_holdAfter.clear();
    }
    // Holds the first command line (whatever it starts with) that follows one starting with
    // commandStart on the same connection: the program's next step after that command.
    void holdNextAfter(const QByteArray& commandStart)
    {
        std::lock_guard lock(m_mutex);
        m_holdAfter = commandStart.toUpper();
    }
    bool held() const { return m_held; }
    // A command line that starts with commandStart (and contains containing, when given),
    // both compared in upper case, is answered with reply (passed on no further); refused()
    // counts those answers.
    void refuse(const QByteArray& commandStart, const QByteArray& reply, const QByteArray& containing = {})
    {
        std::lock_guard lock(m_mutex);
        m_refuse = commandStart.toUpper();
        m_refuseContaining = containing.toUpper();
        m_reply = reply;
    }
    int refused() const { return m_refused; }
    // The command lines seen so far that start with commandStart (upper case).
    int seen(const QByteArray& commandStart) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const QByteArray& c : m_seen)
            n += c.startsWith(commandStart.toUpper()) ? 1 : 0;
        return n;
    }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(m_target));
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            m_relays.emplace_back([this, client, server] { relay(client, server); });
        }
    }
    void relay(int client, int server)
    {
        QByteArray line, heldCommand;
        bool holding = false;
        bool holdNext = false; // the command that holdNextAfter names passed on this connection
        char buffer[65536];
        while (!m_stop) {
            if (holding) {
                // Released: the held command goes on (its connection is still alive).
                bool released = false;
                {
                    std::lock_guard lock(m_mutex);
                    released = m_hold.isEmpty() && m_holdAfter.isEmpty();
                }
                if (released) {
                    holding = false;
                    if (::write(server, heldCommand.constData(), size_t(heldCommand.size())) < 0) break;
                }
            }
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            if (p[0].revents) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                if (holding) {
                    heldCommand.append(buffer, n);
                    continue;
                }
                line.append(buffer, n);
                QByteArray pass;
                qsizetype end;
                while ((end = line.indexOf('\n')) >= 0) {
                    const QByteArray command = line.left(end + 1);
                    line.remove(0, end + 1);
                    QByteArray hold, holdContaining, refuse, containing, reply;
                    const QByteArray upper = command.toUpper();
                    bool holdThis = false;
                    {
                        std::lock_guard lock(m_mutex);
                        hold = m_hold;
                        holdContaining = m_holdContaining;
                        holdThis = holdNext && !m_holdAfter.isEmpty();
                        holdNext = !m_holdAfter.isEmpty() && upper.startsWith(m_holdAfter);
                        refuse = m_refuse;
                        containing = m_refuseContaining;
                        reply = m_reply;
                        m_seen.append(upper);
                    }
                    if (!refuse.isEmpty() && upper.startsWith(refuse) &&
                        (containing.isEmpty() || upper.contains(containing))) {
                        if (!pass.isEmpty() && ::write(server, pass.constData(), size_t(pass.size())) < 0)
                            break;
                        pass.clear();
                        // Counted before the reply goes: the client may look at the count as
                        // soon as it has the reply.
                        ++m_refused;
                        if (::write(client, reply.constData(), size_t(reply.size())) < 0) break;
                        continue;
                    }
                    if (holdThis || (!hold.isEmpty() && upper.startsWith(hold) &&
                                     (holdContaining.isEmpty() || upper.contains(holdContaining)))) {
                        holding = true;
                        m_held = true;
                        heldCommand = command + line;
                        line.clear();
                        break;
                    }
                    pass += command;
                }
                if (!pass.isEmpty() && ::write(server, pass.constData(), size_t(pass.size())) < 0) break;
            }
            if (p[1].revents) {
                const ssize_t n = ::read(server, buffer, sizeof buffer);
                if (n <= 0) break;
                if (::write(client, buffer, size_t(n)) < 0) break;
            }
        }
        ::close(client);
        ::close(server);
    }

    int m_target;
    int m_port = 0;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_held{false};
    std::atomic<int> m_refused{0};
    QByteArray m_refuse, m_refuseContaining, m_reply;
    QList<QByteArray> m_seen;
    mutable std::mutex m_mutex;
    QByteArray m_hold;
    QByteArray m_holdContaining;
    QByteArray m_holdAfter;
    std::thread m_accept;
    std::vector<std::thread> m_relays;
};
