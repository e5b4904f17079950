// The memory of a download does not grow with its body: a body without a Content-Length comes from the
// loopback web server (in this process, generating its bytes as they are taken) through the program's
// download control into a temporary file, and the process's peak resident memory during it is reported.
//   BM_DownloadPeakMemory/10 and /300: a 10 MiB and a 300 MiB body.
// Counters: peak_MiB (the peak resident memory of the download, reset before it), before_MiB (resident
// memory just before it) and growth_MiB (their difference). The figure to compare is growth_MiB between
// the two sizes: it stays the same.
#include "bench_main.h"
#include "downloader.h"
#include "support/loopback_http_server.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace kestal;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// The download's bound: above every body here.
constexpr qint64 kBound = 1024 * kMiB;

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Starts the peak anew at the present resident memory.
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void BM_DownloadPeakMemory(benchmark::State& state) {
    const qint64 bodyBytes = state.range(0) * kMiB;
    test::LoopbackHttpServer server;
    test::HttpResponse body;
    body.sendContentLength = false;
    body.generatedBytes = bodyBytes;
    server.serve(QStringLiteral("/software/webupgd/kivoUpgrade.exe"), body);
    QTemporaryDir folder;
    Downloader downloader;
    downloader.setFolder(folder.path());
    double before = 0;
    double peak = 0;
    qint64 received = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QString fileName;
        const QMetaObject::Connection done =
            QObject::connect(&downloader, &Downloader::DownloadComplete, &loop,
                             [&](const QString&, const QString& file, const QString&) {
                                 fileName = file;
                                 loop.quit();
                             });
        before = statusMiB("VmRSS");
        resetPeak();
        downloader.Start(server.baseUrl() + QStringLiteral("/software/webupgd/kivoUpgrade.exe"),
                         kReadAlwaysFromNetwork, QStringLiteral("DERUZIRA"), kBound);
        loop.exec();
        peak = statusMiB("VmHWM");
        QObject::disconnect(done);
        received = QFileInfo(fileName).size();
        QFile::remove(fileName);
        if (received != bodyBytes)
            state.SkipWithError("the download did not complete");
    }
    state.SetBytesProcessed(state.iterations() * received);
    state.counters["before_MiB"] = before;
    state.counters["peak_MiB"] = peak;
    state.counters["growth_MiB"] = peak - before;
}
BENCHMARK(BM_DownloadPeakMemory)->Arg(10)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
