// The firmware upgrades against the simulated installation in this process, without any latency: the
// program's own time per block, against the block's time on a 9600-baud line (10 bits a byte).
//   BM_BridgeUpgrade: a 70,000-byte image written, read back and restarted (1,094 blocks).
//   BM_BootLoaderStream: a 64 KB program through the time clock's cable (1,024 block packets).
// The virtual clock lets the pacing pauses pass at once, so only the program's own work is timed.
#include "bench_main.h"
#include "bootloader_state.h"
#include "bridge_upgrade.h"
#include "common/settings.h"
#include "firmware_file_check.h"
#include "firmware_upgrade_paths.h"
#include "link/block_transfer.h"
#include "link/ftdi_link.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "serial_boot_loader_upgrade.h"
#include "sim_device_memory.h"
#include "sim_installation.h"
#include "sim_serial_boot_loader.h"
#include "support/fake_ftdi_transport.h"
#include "support/fake_link.h"
#include "support/virtual_clock.h"

#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace kestal;

namespace {

// About 1.04 ms a byte. The operands are doubles because 10 / 9600 in integers would be 0.
constexpr double kWireSecondsPerByte = 10.0 / 9600.0;

// Builds one Intel HEX line from the low 16 bits of the address; the caller gives the upper half
// in a type 4 record. For the segment record 02 00 00 04 00 01 the sum is 7, so the checksum is
// F9.
QByteArray hexRecord(int type, int address, const QByteArray& data) {
    QByteArray bytes;
    bytes.append(static_cast<char>(data.size()));
    bytes.append(static_cast<char>(address >> 8 & 0xFF));
    bytes.append(static_cast<char>(address & 0xFF));
    bytes.append(static_cast<char>(type));
    bytes.append(data);
    quint8 sum = 0;
    for (const char b : bytes)
        sum += static_cast<quint8>(b);
    bytes.append(static_cast<char>(-sum));
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

// Writes data records of up to 16 bytes, with a segment record at each 64 KB boundary, then the
// end record. The upper address half is only ever 0 or 1, so bytes must not exceed 0x20000. 70,000
// bytes give 4,375 data records and two segment records; 0x10000 bytes give 4,096 and one.
QByteArray programFile(int bytes) {
    QByteArray text;
    for (int address = 0; address < bytes; address += 16) {
        if (address % 0x10000 == 0)
            text += hexRecord(4, 0, QByteArray::fromHex(address == 0 ? "0000" : "0001"));
        QByteArray data;
        for (int i = 0; i < 16 && address + i < bytes; ++i)
            data.append(static_cast<char>((address + i) * 13 % 251));
        text += hexRecord(0, address & 0xFFFF, data);
    }
    return text + hexRecord(1, 0, {});
}

// What the firmware window does on a check: the image, the counts and the verdict.
class CheckedFile {
  public:
    // Leaves its result in the bootloader globals, so it must be built before an upgrade is run,
    // and a later object replaces what an earlier one left there. Only the two counts that
    // QuietView shows are kept in the object.
    explicit CheckedFile(int bytes) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(programFile(bytes));
        // Closing flushes the text to disk and lets the same QFile be opened again for reading;
        // open fails on a file that is still open.
        file.close();
        file.open(QIODevice::ReadOnly);
        FirmwareCheckResult result = FirmwareFileCheck::run(file, bootloader::firmwareImage);
        bootloader::imageLength = result.imageLength;
        bootloader::fileLineCount = result.counters.lines;
        validLines = result.counters.validLines;
        programBytes = result.counters.programBytes;
        // The records are moved out of result, so this comes last, after the length and counts
        // have been copied.
        bootloader::lastCheck = {FirmwareFileIdentity::of(path), result.passed(), std::move(result.records)};
    }
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("program.hex"));
    qint64 validLines = 0;
    qint64 programBytes = 0;
};

// Stands in for the window: it answers the upgrade's questions from the checked file, keeps the
// last status text for the benchmark to test and drops the other reports. It holds a reference, so
// the CheckedFile must outlive it.
class QuietView final : public FirmwareUpgradeView {
  public:
    explicit QuietView(const CheckedFile& file) : file_(file) {}
    QString filePath() const override { return file_.path; }
    qint64 counterShown(int index) const override {
        // Index 1 gives the valid lines and index 3 the program bytes, both from the check; any
        // other index reads 0.
        return index == 1 ? file_.validLines : index == 3 ? file_.programBytes : 0;
    }
    bool upgradeAllTicked() const override { return false; }
    bool verifyTicked() const override { return false; }
    void setStatus(const QString& text) override { status = text; }
    void setPacketsSent(int) override {}
    void setErrors(int) override {}
    void showProgress(int) override {}
    void setProgress(int) override {}
    void hideProgress() override {}
    void firmwareSent() override {}
    void firmwareWhole() override {}
    QString status;

  private:
    const CheckedFile& file_;
};

// Both inverted counters divide the measured time by iterations times their value. If 1,094 blocks
// take 0.547 s, block_ms is 0.547 / 1.094 = 0.5. With 70 bytes a block the line needs 72.9 ms, so
// ratio is about 0.007; below 1 the program is faster than the line.
void reportRatio(benchmark::State& state, double wireBytesPerBlock, int blocks) {
    const double wireSeconds = wireBytesPerBlock * kWireSecondsPerByte;
    state.counters["block_ms"] = benchmark::Counter(
        double(blocks) / 1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["wire_block_ms"] = wireSeconds * 1000;
    state.counters["ratio"] =
        benchmark::Counter(double(blocks) * wireSeconds,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BridgeUpgrade(benchmark::State& state) {
    QTemporaryDir home;
    qputenv(kProgramFolderVariable, home.path().toLocal8Bit());
    test::VirtualClock clock(0);
    sim::SimInstallation sim;
    sim::SimDeviceMemory memory(sim, kDefaultWriteGuard);
    test::FakeLink link(&gUsbHidConnected);
    installLink(LinkKind::UsbHid, &link);
    gUsbHidConnected = true;
    // Sent bytes go straight into the simulation. Its answers are appended to the link's incoming
    // bytes, and a zero timer calls receiveEvent from the event loop, so decoding does not run
    // inside the send that caused the answer.
    link.onSend = [&sim](const QByteArray& bytes) { sim.receive(bytes); };
    QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [&link](const QByteArray& bytes) {
        link.incoming.append(bytes);
        QTimer::singleShot(0, [] { receiveEvent(); });
    });
    // Emitted only after transmit is connected, as the link would otherwise not get this byte.
    sim.emitRaw(">");
    const CheckedFile file(70000);
    QuietView view(file);
    // Rounds up: 1,093 full blocks cover 69,952 bytes, and the remaining 48 need one more.
    const int blocks = (70000 + 63) / 64;
    qint64 exchanged = 0;
    for (auto _ : state) {
        sim.clearReceived();
        qint64 sent = 0;
        // A second listener on the same signal counts the answers of this pass. It must be
        // disconnected before the pass ends, because it refers to the local sent.
        const auto counting = QObject::connect(&sim, &sim::SimInstallation::transmit, &sim,
                                               [&sent](const QByteArray& bytes) { sent += bytes.size(); });
        upgradeBridge(view);
        QObject::disconnect(counting);
        // Bytes of both directions; the last pass's total is spread over the blocks, so the
        // exchanges around the blocks count in wire_block_ms too.
        exchanged = sim.received().size() + sent;
    }
    if (view.status != QStringLiteral("Upgrade Complete"))
        state.SkipWithError("the upgrade did not complete");
    reportRatio(state, double(exchanged) / blocks, blocks);
    // The link is a local object, so the installed pointer is cleared before it goes out of scope.
    installLink(LinkKind::UsbHid, nullptr);
    gUsbHidConnected = false;
}
BENCHMARK(BM_BridgeUpgrade)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BootLoaderStream(benchmark::State& state) {
    QTemporaryDir home;
    qputenv(kProgramFolderVariable, home.path().toLocal8Bit());
    test::VirtualClock clock(0);
    test::FakeFtdiTransport ftdi;
    const int cable = ftdi.addCable("KIVO TZ4 Time Clock", "TZ0001");
    const CheckedFile file(0x10000);
    QuietView view(file);
    const int blocks = 0x10000 / 64;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass gets a new simulation and unit, built with the timer stopped, so the packet
        // count below belongs to this pass alone.
        sim::SimInstallation sim;
        sim::SimSerialBootLoader unit(sim, 37);
        ftdi.cables[cable].device = [&sim](const QByteArray& bytes) { sim.receive(bytes); };
        QObject::connect(
            &sim, &sim::SimInstallation::transmit, &sim,
            [&ftdi, cable](const QByteArray& bytes) { ftdi.cables[cable].incoming.append(bytes); });
        ftdi.cables[cable].written.clear();
        ftdiOpen();
        state.ResumeTiming();
        upgradeSerialBootLoader(view);
        state.PauseTiming();
        if (unit.packets().size() != blocks)
            state.SkipWithError("the stream did not complete");
        // The callback refers to this pass's sim, so it is dropped before sim is destroyed.
        ftdi.cables[cable].device = nullptr;
        // The next pass begins with PauseTiming, which needs a running timer.
        state.ResumeTiming();
    }
    // The entry's fixed half-second pauses are no part of a block.
    reportRatio(state, 69 + 1, blocks);
    // The cable state lives outside this function, while the fake transport ends with it.
    resetFtdiCable();
}
BENCHMARK(BM_BootLoaderStream)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The zero timers of the bridge benchmark need the application object's event dispatcher.
KESTAL_BENCHMARK_MAIN(QCoreApplication)
