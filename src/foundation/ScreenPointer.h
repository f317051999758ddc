#pragma once
// The screen's mouse pointer as the program sets it around long work: one value at a
// time (not a stack), 0 the default arrow, 11 the hourglass.

#include <cstdint>
#include <functional>
#include <utility>

namespace ScreenPointer {
enum : int32_t { Default = 0, Arrow = 1, Cross = 2, Hourglass = 11 };

int32_t current();
void set(int32_t value);

// A view that shows the program's pointer over itself as well (the main window's page):
// told the pointer a scope shows on entry and the one it puts back on exit.
using Follower = std::function<void(int32_t)>;

// The one busy-pointer scope of the program: shows a pointer (the hourglass unless told
// otherwise) for one scope and puts back the pointer it found on every way out of the
// scope; scopes nest. A follower, when given, is told both pointers too.
class Scope
{
public:
    explicit Scope(int32_t value = Hourglass, Follower follower = {})
        : m_previous(current()), m_follower(std::move(follower))
    {
        set(value);
        if (m_follower) m_follower(value);
    }
    ~Scope()
    {
        if (m_follower) m_follower(m_previous);
        set(m_previous);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const int32_t m_previous;
    const Follower m_follower;
};

// One pointer pushed on the application's override stack for one scope, over whatever
// the program set (a window that shows its own pointer while it is up); popped again on
// every way out of the scope.
class PushedPointer
{
public:
    explicit PushedPointer(int32_t value);
    ~PushedPointer();
    PushedPointer(const PushedPointer&) = delete;
    PushedPointer& operator=(const PushedPointer&) = delete;
    // Shows another pointer in the same entry.
    void change(int32_t value);

private:
    bool m_pushed = false;
};
} // namespace ScreenPointer
