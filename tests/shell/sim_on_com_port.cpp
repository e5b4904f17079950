#include "sim_on_com_port.h"

#include "common/wait.h"
#include "link/com_port_link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"

namespace kestal::test {

namespace {

// Replies through socat are real input: a busy machine may hold one back beyond the usual grace.
constexpr int kPtyGraceMs = 200;
constexpr int kPromptWaitMs = 2000;

}  // namespace

SimOnComPort::SimOnComPort(LinkTestEnvironment& env) {
    env.clock.setGraceMs(kPtyGraceMs);
    env.mapCommPort(kPort, pty.programSide());
    endpoint = std::make_unique<sim::SimSerialEndpoint>(sim, pty.deviceSide());
    traffic = std::make_unique<SerialPairTraffic>(env.clock, endpoint->port());
}

SimOnComPort::~SimOnComPort() {
    stopReceiveTimer();
    closeCommPort();
}

bool SimOnComPort::open() {
    if (!pty.isReady() || !endpoint->isOpen())
        return false;
    gCommPortFound = scanCommPorts(gCommPortAvailable);
    int port = kPort;
    if (!openCommPort(port, 9600))
        return false;
    startReceiveTimer(20);
    sim.emitRaw(">");
    return waitFor([] { return gReplyReceived; }, kPromptWaitMs);
}

}  // namespace kestal::test
