// The logo transfers in this process against the simulated remote with no latency: the upload of one
// logo (nine blocks and the room table's read and write) and the download of one slot (nine block
// reads), with the progress moved per pixel. The program's own time is set against the time the same
// bytes take on a 9600-baud line, as the counter "of_9600_line".
#include "bench_cable.h"
#include "bench_main.h"
#include "link/block_transfer.h"
#include "logo_slot.h"
#include "logo_transfer.h"
#include "remote_erase_guard.h"
#include "remote_transfer.h"
#include "sim_device_memory.h"
#include "sim_remote.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>

using namespace kestal;

namespace {

// Keeps the bar's value, as the progress dialog does, without drawing it.
class CountingProgress final : public RemoteTransferProgress {
  public:
    void begin(const QString&, int maximum) override { maximum_ = maximum; }
    void setCaption(const QString&) override {}
    void setMaximum(int maximum) override { maximum_ = maximum; }
    void setValue(int value) override { value_ = value; }
    void end() override {}
    void abandon() override {}
    int value() const { return value_; }

  private:
    int maximum_ = 0;
    int value_ = 0;
};

class BenchHost final : public LogoTransferHost {
  public:
    BenchHost() {
        for (int x = 0; x < kLogoWidth; ++x)
            image_.setPixel(x, (x * 7) % kLogoHeight, kLogoLit);
    }
    int slotChoice() const override { return 4; }
    int roomChoice() const override { return -1; }
    QString roomText() const override { return QStringLiteral(" 12 Hall"); }
    LogoImage image() const override { return image_; }
    void showDownloaded(const LogoImage& image) override { image_ = image; }
    RemoteTransferProgress& progress() override { return progress_; }
    const CountingProgress& counted() const { return progress_; }

  private:
    LogoImage image_;
    CountingProgress progress_;
};

struct Bench {
    Bench() : memory(cable.sim, kDefaultWriteGuard), remote(cable.sim, memory, kDefaultRemoteEraseGuard) {}

    kestal::bench::BenchCable cable;
    sim::SimDeviceMemory memory;
    sim::SimRemote remote;
};

template <class Transfer>
void runTransfer(benchmark::State& state, Transfer transfer) {
    Bench bench;
    BenchHost host;
    qint64 programNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (transfer(host) != LogoTransferOutcome::Done || host.counted().value() != kLogoPixels) {
            state.SkipWithError("transfer failed");
            return;
        }
        programNs += timer.nsecsElapsed();
    }
    kestal::bench::reportAgainst9600Line(state, bench.cable.lineBytes, programNs);
}

void BM_LogoUpload(benchmark::State& state) {
    runTransfer(state, uploadLogo);
}
BENCHMARK(BM_LogoUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LogoDownload(benchmark::State& state) {
    runTransfer(state, downloadLogo);
}
BENCHMARK(BM_LogoDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bits of one slot and the bar moved per pixel, with no traffic: the part the link does not set.
void BM_LogoSlotBitsWithProgress(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        RemoteTransferRun run(host.progress(), kLogoUploadCaption, kLogoPixels);
        const LogoImage image = host.image();
        unsigned sum = 0;
        for (int index = 0; index < kLogoSlotBytes; ++index) {
            sum += logoSlotByte(image, index);
            for (int row = 0; row < kLogoBandRows; ++row)
                run.advance();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LogoSlotBitsWithProgress)->Unit(benchmark::kMicrosecond);

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
