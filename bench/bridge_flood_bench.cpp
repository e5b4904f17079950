// A hostile bridge on loopback that answers with reply lines of 1 MiB, each ending "\r\n>", as fast as
// the connection takes them: the program's memory while it decodes them stays the same whatever their
// number. The bridge is a child process writing to its socket directly, so none of its buffers count.
//   BM_BridgeLongLineFlood/20 and /200: 20 and 200 lines of 1 MiB.
// Counters: growth_MiB (the peak resident memory during the flood above what was resident before it)
// and MiB_per_s (how fast the flood is decoded).
#include "bench_main.h"
#include "link/bridge_link.h"
#include "link/bridge_socket_state.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "peak_memory.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

using namespace kestal;

namespace {

constexpr qsizetype kLineBytes = 1024 * 1024;

// A listening loopback socket; its port in `port`.
int listenOnLoopback(quint16* port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    *port = ntohs(address.sin_port);
    return listener;
}

bool writeAll(int socket, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(socket, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The child: takes the connection, sends the lines and a last short one, then waits for the program
// to close the connection (an end from the bridge's side would be reported as a lost bridge).
[[noreturn]] void floodAndWait(int listener, int lines, const QByteArray& line) {
    const int connection = ::accept(listener, nullptr, nullptr);
    bool written = connection >= 0;
    for (int n = 0; written && n < lines; ++n)
        written = writeAll(connection, line.constData(), static_cast<size_t>(line.size()));
    static const char kLast[] = "\r\nEND\r\n>";
    if (written)
        writeAll(connection, kLast, sizeof(kLast) - 1);
    char byte = 0;
    while (written && ::read(connection, &byte, 1) > 0) {
    }
    ::_exit(0);
}

void BM_BridgeLongLineFlood(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const QByteArray line = QByteArray(kLineBytes, 'x') + "\r\n>";
    double growth = 0;
    double seconds = 0;
    for (auto _ : state) {
        quint16 port = 0;
        const int listener = listenOnLoopback(&port);
        if (listener < 0) {
            state.SkipWithError("no loopback socket");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0)
            floodAndWait(listener, lines, line);
        ::close(listener);

        resetLinkState();
        BridgeLink& link = bridgeLink();
        installLink(LinkKind::Bridge, &link);
        const bench::PeakMemory peak;
        QElapsedTimer timer;
        timer.start();
        link.startConnecting(QStringLiteral("127.0.0.1"), port);
        while (link.socketState() != kSocketConnected && link.socketState() != kSocketError)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        gBridgeConnected = true;
        while (gLastLine != QStringLiteral("END") && link.socketState() == kSocketConnected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        seconds = double(timer.nsecsElapsed()) / 1e9;
        growth = peak.megabytes();
        if (gLastLine != QStringLiteral("END"))
            state.SkipWithError("the flood did not end");
        link.close();
        ::waitpid(child, nullptr, 0);
        gBridgeConnected = false;
        installLink(LinkKind::Bridge, nullptr);
    }
    state.counters["growth_MiB"] = growth;
    state.counters["MiB_per_s"] =
        seconds > 0 ? double(lines) * double(line.size()) / (1024 * 1024) / seconds : 0;
}
BENCHMARK(BM_BridgeLongLineFlood)
    ->Arg(20)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
