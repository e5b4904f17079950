// The remote configuration upload in this process against the simulated remote, with an erase that is
// not confirmed, so every one of the 217 blocks is written: 5 rooms, 12 channels, 16 groups, the rest
// cleared. The program's own time is set against the time the same bytes take on a 9600-baud line (ten
// bits a byte), as the counter "of_9600_line".
#include "bench_cable.h"
#include "bench_main.h"
#include "link/block_transfer.h"
#include "remote_config_upload.h"
#include "remote_erase_guard.h"
#include "remote_transfer.h"
#include "sim_device_memory.h"
#include "sim_remote.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>

using namespace kestal;

namespace {

constexpr int kBlocksWritten = 217;

class NoProgress final : public RemoteTransferProgress {
  public:
    void begin(const QString&, int) override {}
    void setCaption(const QString&) override {}
    void setMaximum(int) override {}
    void setValue(int) override {}
    void end() override {}
    void abandon() override {}
};

class BenchHost final : public RemoteUploadHost {
  public:
    RemoteStartUp startUpChoices() const override { return {}; }
    QList<RemoteGroupBoxes> walkGroups(int limit) override {
        QList<RemoteGroupBoxes> groups;
        for (int g = 1; g <= limit; ++g)
            groups.append({QString::number(g), QStringLiteral("64"), QStringLiteral("Group %1").arg(g),
                           QStringList(16, QStringLiteral("255"))});
        return groups;
    }
    QString houseText() const override { return QStringLiteral("1"); }
    void setHouseText(const QString&) override {}
    void showHouseWritten(int) override {}
    RemoteTransferProgress& progress() override { return progress_; }

  private:
    NoProgress progress_;
};

RemoteConfigLists benchLists() {
    RemoteConfigLists lists;
    for (int k = 1; k <= 5; ++k)
        lists.rooms.add({static_cast<qint16>(k), 64, QStringLiteral("Room %1").arg(k)});
    for (int c = 0; c < 12; ++c)
        lists.channels.add({static_cast<qint16>(1 + c / 3), static_cast<quint8>(65 + c % 3), 0,
                            QStringLiteral("Channel light %1").arg(c)});
    return lists;
}

// The remote behind a fake cable link. Its erase guard differs from the program's, so the erase is
// answered "Error" and never confirmed.
struct Bench {
    Bench()
        : memory(cable.sim, kDefaultWriteGuard), remote(cable.sim, memory, kDefaultRemoteEraseGuard + 1) {}

    kestal::bench::BenchCable cable;
    sim::SimDeviceMemory memory;
    sim::SimRemote remote;
};

void BM_UploadWithoutConfirmedErase(benchmark::State& state) {
    Bench bench;
    const RemoteConfigLists lists = benchLists();
    BenchHost host;
    qint64 programNs = 0;
    for (auto _ : state) {
        bench.memory.clearBlockLog();
        QElapsedTimer timer;
        timer.start();
        if (uploadRemoteConfig(lists, host) != RemoteUploadOutcome::Done ||
            bench.memory.blockLog().size() != kBlocksWritten) {
            state.SkipWithError("upload failed");
            return;
        }
        programNs += timer.nsecsElapsed();
    }
    kestal::bench::reportAgainst9600Line(state, bench.cable.lineBytes, programNs);
}
BENCHMARK(BM_UploadWithoutConfirmedErase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
