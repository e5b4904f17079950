// What a password or service-code check costs the user at the default iteration count, and what a new
// hash costs: the figure behind the default of Reception/PasswordHashIterations.
#include "password_hash.h"

#include <benchmark/benchmark.h>

using namespace kestal;

namespace {

void BM_PasswordCheckAtTheDefaultCount(benchmark::State& state) {
    const QString hash = passwordHash(QStringLiteral("HAZELNUT"), kDefaultPasswordHashIterations);
    for (auto _ : state)
        benchmark::DoNotOptimize(matchesPasswordHash(QStringLiteral("HAZELNUT"), hash));
}
BENCHMARK(BM_PasswordCheckAtTheDefaultCount)->Unit(benchmark::kMillisecond);

void BM_NewHashAtTheDefaultCount(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(passwordHash(QStringLiteral("HAZELNUT"), kDefaultPasswordHashIterations));
}
BENCHMARK(BM_NewHashAtTheDefaultCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
