#pragma once
// The common end of every benchmark program's main: an application object for the code
// under test (windows stay off screen), then the registered benchmarks.

#include <QApplication>
#include <benchmark/benchmark.h>

inline int RunBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
