// Speed of the receive decoder over a large mixed stream, and of one command's round trip through the
// command channel, a pty pair and the simulated installation, against the pty round trip on its own.
#include "common/clock.h"
#include "common/settings.h"
#include "link/com_port_link.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "link/reply_wait.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "support/fake_link.h"
#include "support/link_test_environment.h"
#include "support/socat_pair.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QSerialPort>

using namespace kestal;

namespace {

QByteArray mixedStream() {
    QByteArray stream;
    for (int i = 0; i < 2000; ++i) {
        stream += "\r\nOK\r\n>";
        stream += "\r\n<" + QByteArray::number(i % 256) + ":" + QByteArray::number(i % 16) + ":4\r\n>";
        stream += "\r\n*3FF05,4,FA010203\r\n>";
        stream += "\r\n0400>" + QByteArray(128, 'A') + "\r\nOK\r\n>";
        stream += "\x11garbage\x13 without a prompt\r\n";
    }
    return stream;
}

void BM_DecodeMixedStream(benchmark::State& state) {
    resetLinkState();
    test::FakeLink link(&gFtdiConnected);
    installLink(LinkKind::Ftdi, &link);
    gFtdiConnected = true;
    const QByteArray stream = mixedStream();
    for (auto _ : state) {
        link.incoming = {stream};
        receiveEvent();
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    installLink(LinkKind::Ftdi, nullptr);
    resetLinkState();
}
BENCHMARK(BM_DecodeMixedStream)->Unit(benchmark::kMillisecond);

// One "ro:1" and its prompt through the whole program path.
void BM_CommandRoundTrip(benchmark::State& state) {
    QTemporaryDir folder;
    qputenv(kProgramFolderVariable, folder.path().toLocal8Bit());
    test::SocatPair pty;
    sim::SimInstallation sim;
    sim::SimSerialEndpoint endpoint(sim, pty.deviceSide());
    setSetting(QStringLiteral("ComPorts/COM1"), pty.programSide());
    resetLinkState();
    gCommPortAvailable[1] = true;
    int port = 1;
    if (!openCommPort(port, 9600)) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    for (auto _ : state) {
        if (!sendAndWaitForPrompt(QStringLiteral("ro:1\r"), kestal::clock().nowMs() + kCommandReplyTimeoutMs))
            state.SkipWithError("no prompt");
    }
    comPortLink().port().close();
    resetLinkState();
}
BENCHMARK(BM_CommandRoundTrip)->Unit(benchmark::kMicrosecond);

// The same bytes through the same pty and simulator, with no command channel and no decoder.
void BM_PtyRoundTripAlone(benchmark::State& state) {
    test::SocatPair pty;
    sim::SimInstallation sim;
    sim::SimSerialEndpoint endpoint(sim, pty.deviceSide());
    QSerialPort port;
    port.setPortName(pty.programSide());
    if (!port.open(QIODevice::ReadWrite)) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    for (auto _ : state) {
        port.write("ro:1\r");
        QByteArray reply;
        while (!reply.endsWith('>')) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            reply += port.readAll();
        }
    }
}
BENCHMARK(BM_PtyRoundTripAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
