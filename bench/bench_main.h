#pragma once
// The main of a benchmark program that needs Qt's application object. The application lives in main's
// own scope, so it is destroyed before the program ends while Qt's global data still exists: a
// function-local static one is destroyed after Qt SQL's clean-up and crashes the program on its way out.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QCoreApplication>
#include <type_traits>

namespace kestal::bench {

template <class Application>
int runBenchmarks(int argc, char** argv) {
    // Windows are made on the offscreen platform: benchmarks need no display.
    if constexpr (std::is_base_of_v<QGuiApplication, Application>)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Application application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace kestal::bench

#define KESTAL_BENCHMARK_MAIN(Application)                            \
    int main(int argc, char** argv) {                                 \
        return kestal::bench::runBenchmarks<Application>(argc, argv); \
    }
