// A template file of 3,000 wall-plate templates imported into a copy of the factory project: read,
// counted against the names already there, and added in one transaction. The imported rows are removed
// again between iterations, outside the measured time.
#include "bench_main.h"
#include "bench_project.h"
#include "map_template_table.h"
#include "template_file_import.h"

#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace kestal;

namespace {

QByteArray templateFile(int templates) {
    QByteArray bytes = "# KIVO Template file created\r\n";
    for (int n = 1; n <= templates; ++n)
        bytes += "Imported " + QByteArray::number(n) + ",Imported," + QByteArray(960, 'A') + ",WALLPLATE\r\n";
    return bytes;
}

void removeImported(const QString& path) {
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("clean"));
        database.setDatabaseName(path);
        database.open();
        QSqlQuery(QStringLiteral("DELETE FROM canPlateMaps WHERE mapDescription = 'Imported'"), database);
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("clean"));
}

void BM_TemplateImport(benchmark::State& state) {
    const bench::BenchProject project([](QSqlDatabase&) {});
    QByteArray bytes = templateFile(static_cast<int>(state.range(0)));
    MapTemplateTable table(project.path(), QStringLiteral("WALLPLATE"));
    for (auto _ : state) {
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        const TemplateFileImport imported =
            importTemplateFile(file, table, QStringLiteral("WALLPLATE"), [](qint64, qint64) { return true; });
        if (imported.outcome != TemplateFileImport::Outcome::Added)
            state.SkipWithError("the import failed");
        state.PauseTiming();
        removeImported(project.path());
        state.ResumeTiming();
    }
    state.counters["templates"] = double(state.range(0));
}
BENCHMARK(BM_TemplateImport)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
