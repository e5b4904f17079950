// A fuzz target's own work per input: each file of its seed corpus run in turn through the target, as
// libFuzzer runs a mutated input, in the optimised build without the sanitizers (which multiply every
// figure alike). Built once for each target named in bench/CMakeLists.txt, with that target's source and
// with KESTAL_LIBFUZZER defined, so that the target spares what it spares under libFuzzer.
#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

QList<QByteArray> seeds() {
    QList<QByteArray> inputs;
    QDirIterator files(QStringLiteral(KESTAL_FUZZ_CORPUS), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            inputs.append(file.readAll());
    }
    return inputs;
}

void BM_FuzzTargetInputs(benchmark::State& state) {
    static const QList<QByteArray> inputs = seeds();
    if (inputs.isEmpty()) {
        state.SkipWithError("no seeds");
        return;
    }
    for (auto _ : state) {
        for (const QByteArray& input : inputs)
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    }
    // Per second of processor time, as the fuzzing campaign counts its runs.
    state.counters["inputs_per_cpu_s"] =
        benchmark::Counter(double(state.iterations()) * double(inputs.size()), benchmark::Counter::kIsRate);
    state.counters["seeds"] = double(inputs.size());
}
BENCHMARK(BM_FuzzTargetInputs)->Unit(benchmark::kMillisecond);

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
