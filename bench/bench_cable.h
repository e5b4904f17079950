#pragma once
// The simulated installation behind a fake cable link, for the transfer benchmarks: the real command
// channel and receive decoder, the installation's answers handed over whole, a program folder of its
// own, and the bytes that crossed the line both ways counted, to set the program's time against the
// time the same bytes take on a 9600-baud line (ten bits a byte).
#include "common/settings.h"
#include "common/wait.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "sim_installation.h"
#include "support/fake_link.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

namespace kestal::bench {

inline constexpr double kLineBytesPerSecond = 9600.0 / 10;

// Needs the application object that the benchmark's main makes (bench_main.h).
class BenchCable {
  public:
    BenchCable() {
        qputenv(kProgramFolderVariable, folder.path().toLocal8Bit());
        resetLinkState();
        installLink(LinkKind::Ftdi, &link);
        gFtdiConnected = true;
        link.onSend = [this](const QByteArray& bytes) {
            lineBytes += bytes.size();
            sim.receive(bytes);
        };
        QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [this](const QByteArray& bytes) {
            lineBytes += bytes.size();
            link.incoming.append(bytes);
            QTimer::singleShot(0, &sim, [] { receiveEvent(); });
        });
        sim.emitRaw(">");
        waitFor([] { return gReplyReceived; }, 1000);
    }
    ~BenchCable() {
        gFtdiConnected = false;
        installLink(LinkKind::Ftdi, nullptr);
    }
    BenchCable(const BenchCable&) = delete;
    BenchCable& operator=(const BenchCable&) = delete;

    QTemporaryDir folder;
    test::FakeLink link{&gFtdiConnected};
    sim::SimInstallation sim;
    qint64 lineBytes = 0;
};

// The bytes on the line per iteration, their time at 9600 baud, and the program's own time as a share
// of it ("of_9600_line").
inline void reportAgainst9600Line(benchmark::State& state, qint64 lineBytes, qint64 programNs) {
    const double lineSeconds = double(lineBytes) / kLineBytesPerSecond;
    state.counters["line_bytes"] = double(lineBytes) / double(state.iterations());
    state.counters["line_s_at_9600"] = lineSeconds / double(state.iterations());
    state.counters["of_9600_line"] = (double(programNs) / 1e9) / lineSeconds;
}

}  // namespace kestal::bench
