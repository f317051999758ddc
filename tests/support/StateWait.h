#pragma once
// How long a test waits for the state it checks (a page in, a signal caught, a socket's
// reply, a window shown) before it gives up. The wait ends as soon as the state is there, so
// the limit costs nothing when all goes well; it is generous because the whole suite runs
// its programs side by side on a small machine, where a thread may wait seconds for a core.
// A limit only stops a test that would otherwise hang.
inline constexpr int kStateWaitMs = 120000;

// True once the spy has caught its signal: at once when it fired during the call that set
// it off (a loaded machine lets that call's events run), else when it fires within the limit.
template <typename Spy>
bool caughtOrWait(Spy& spy)
{
    return !spy.isEmpty() || spy.wait(kStateWaitMs);
}

// How many times slower this build's programs run than the normal build's: the sanitizer
// build's run several times slower, so a time limit a test sets on the program's own work
// (a decoder's) is that many times longer there. The program's limits are not changed.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kBuildSlowness = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kBuildSlowness = 3;
#else
inline constexpr int kBuildSlowness = 1;
#endif
#else
inline constexpr int kBuildSlowness = 1;
#endif
