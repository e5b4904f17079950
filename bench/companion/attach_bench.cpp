// Registration cost of one process: attach and detach while another process keeps the area alive, and
// the first attach on a machine, which also creates the area and its locks.
#include <benchmark/benchmark.h>

#include "bench_namespace.h"
#include "companion.h"

namespace sonaux {
namespace {

void attachAndDetachJoiningProcess(benchmark::State& state) {
    bench::BenchNamespace space;
    Companion keeper(space.settings());
    keeper.attachProcess();
    Companion process(space.settings());
    for (auto _ : state) {
        process.attachProcess();
        process.detachProcess();
    }
    if (keeper.registered()) {
        keeper.detachProcess();
    } else {
        state.SkipWithError("registration failed");
    }
}
BENCHMARK(attachAndDetachJoiningProcess)->Unit(benchmark::kMicrosecond);

void attachAndDetachFirstProcess(benchmark::State& state) {
    bench::BenchNamespace space;
    Companion process(space.settings());
    for (auto _ : state) {
        process.attachProcess();
        process.detachProcess();
    }
}
BENCHMARK(attachAndDetachFirstProcess)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sonaux
