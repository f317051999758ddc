#pragma once
// A step a benchmark relies on (loading its settings, writing its pages, the work it times)
// must have worked: one that reports a failure stops the run and names the step, so no
// figure is ever measured over work that did not happen.

#include <cstdio>
#include <cstdlib>

inline void MustWork(bool worked, const char* step)
{
    if (worked) return;
    std::fprintf(stderr, "benchmark stopped: %s failed\n", step);
    std::exit(2);
}
