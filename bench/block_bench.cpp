// Speed of 64-byte block writes and reads: 1024 blocks through the block transfer, the command
// channel, a pty pair and the simulated device memory, against the same lines and replies exchanged
// over the same pty by a bare serial port (no command channel, no decoder, no waits).
#include "bench_main.h"
#include "common/settings.h"
#include "common/wait.h"
#include "link/block_transfer.h"
#include "link/com_port_link.h"
#include "link/link_state.h"
#include "sim_device_memory.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "support/socat_pair.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QSerialPort>
#include <QTemporaryDir>

using namespace kestal;

namespace {

constexpr int kBlocks = 1024;

// The simulated device on the far side of a pty pair.
struct Bench {
    // Serial ports and their notifiers need the application object of an event loop, made in main.
    Bench() : memory(sim, kDefaultWriteGuard), endpoint(sim, pty.deviceSide()) {
        qputenv(kProgramFolderVariable, folder.path().toLocal8Bit());
    }
    QTemporaryDir folder;
    test::SocatPair pty;
    sim::SimInstallation sim;
    sim::SimDeviceMemory memory;
    sim::SimSerialEndpoint endpoint;
};

bool openProgramLink(Bench& bench) {
    setSetting(QStringLiteral("ComPorts/COM1"), bench.pty.programSide());
    resetLinkState();
    gCommPortAvailable[1] = true;
    int port = 1;
    if (!openCommPort(port, 9600))
        return false;
    bench.sim.emitRaw(">");
    return waitFor([] { return gReplyReceived; }, 2000);
}

void closeProgramLink() {
    comPortLink().port().close();
    resetLinkState();
}

void setRates(benchmark::State& state) {
    state.counters["blocks/s"] =
        benchmark::Counter(double(state.iterations()) * kBlocks, benchmark::Counter::kIsRate);
}

void BM_ProgramBlockWrites(benchmark::State& state) {
    Bench bench;
    if (!openProgramLink(bench)) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    for (int i = 0; i < kBlocks; ++i)
        gBlockBuffer[i % 64] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            if (!putBlock(block, 0, kBlockBytes)) {
                state.SkipWithError("write failed");
                break;
            }
        }
    }
    setRates(state);
    closeProgramLink();
}
BENCHMARK(BM_ProgramBlockWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProgramBlockReads(benchmark::State& state) {
    Bench bench;
    if (!openProgramLink(bench)) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            if (!getBlock64(block, 0, kBlockBytes)) {
                state.SkipWithError("read failed");
                break;
            }
        }
    }
    setRates(state);
    closeProgramLink();
}
BENCHMARK(BM_ProgramBlockReads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes one line and reads until the reply ends with the prompt (or the address line's '>').
void exchange(QSerialPort& port, const QByteArray& line) {
    port.write(line);
    QByteArray reply;
    while (!reply.endsWith('>')) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        reply += port.readAll();
    }
}

QByteArray pageLine(int block) {
    const int page = block / 4;
    if (page <= 255)
        return "eadd  " + QByteArray::number(page) + "\r";
    return "eadd  " + QByteArray::number(page % 256) + ", " + QByteArray::number(block / 1024) + "\r";
}

QByteArray offsetLine(int block) {
    return "add  " + QByteArray::number((block % 4) * 64) + "\r";
}

template <class Steps>
void rawBlocks(benchmark::State& state, Steps steps) {
    Bench bench;
    QSerialPort port;
    port.setPortName(bench.pty.programSide());
    if (!port.open(QIODevice::ReadWrite)) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block)
            steps(port, block);
    }
    setRates(state);
}

void BM_RawPtyBlockWrites(benchmark::State& state) {
    const QByteArray data = QByteArray(64, '\x5A').toHex().toUpper() + "\r";
    const QByteArray write = "BWRI " + QByteArray::number(kDefaultWriteGuard) + "\r";
    rawBlocks(state, [&](QSerialPort& port, int block) {
        exchange(port, pageLine(block));
        exchange(port, offsetLine(block));
        exchange(port, write);
        exchange(port, data);
    });
}
BENCHMARK(BM_RawPtyBlockWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawPtyBlockReads(benchmark::State& state) {
    rawBlocks(state, [](QSerialPort& port, int block) {
        exchange(port, pageLine(block));
        exchange(port, offsetLine(block));
        exchange(port, "bre  64\r");
    });
}
BENCHMARK(BM_RawPtyBlockReads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
