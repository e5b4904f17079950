// The schema check runs at every start and every project open: on a current file it must take a few
// milliseconds. On a file holding only the factory tables it builds the whole schema.
#include "common/settings.h"
#include "database/factory_database.h"
#include "database/schema_check.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kestal;

namespace {

// The database driver is a plugin, loaded only with an application object; the program folder (for
// settings) is a temporary one.
QTemporaryDir& workFolder() {
    static int argc = 1;
    static char name[] = "database_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir folder;
    static const bool home = qputenv(kProgramFolderVariable, folder.path().toLocal8Bit());
    (void)home;
    return folder;
}

QString workPath(const QString& name) {
    return QDir(workFolder().path()).filePath(name);
}

void checkCurrentFile(benchmark::State& state) {
    const QString file = workPath(QStringLiteral("current.mdb"));
    if (!buildFactoryDatabase(file)) {
        state.SkipWithError("factory database not built");
        return;
    }
    for (auto _ : state) {
        const SchemaCheckResult result = ensureDatabaseSchema(file);
        benchmark::DoNotOptimize(result.completed);
    }
}
BENCHMARK(checkCurrentFile)->Unit(benchmark::kMillisecond);

void checkFactoryOnlyFile(benchmark::State& state) {
    const QString tables = workPath(QStringLiteral("factory-only.mdb"));
    QFile::remove(tables);
    if (!createFactoryTables(tables)) {
        state.SkipWithError("factory tables not written");
        return;
    }
    const QString file = workPath(QStringLiteral("upgraded.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        QFile::copy(tables, file);
        state.ResumeTiming();
        const SchemaCheckResult result = ensureDatabaseSchema(file);
        benchmark::DoNotOptimize(result.completed);
    }
}
BENCHMARK(checkFactoryOnlyFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
