#pragma once
// The simulated installation on the device side of a pty pair, with the program's COM3 on the other.
#include "common/wait.h"
#include "link/com_port_link.h"
#include "link/link_state.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "support/link_test_environment.h"
#include "support/serial_pair_traffic.h"
#include "support/socat_pair.h"

#include <gtest/gtest.h>

namespace kestal::test {

class SimOverPty : public ::testing::Test {
  protected:
    static constexpr int kPort = 3;
    // Replies are real input through socat: a busy machine may hold one back well beyond the virtual
    // clock's usual idle grace, and it must not be taken for a time-out.
    static constexpr int kGraceMs = 200;

    SimOverPty() {
        env.clock.setGraceMs(kGraceMs);
        for (int port = 1; port <= kMaxCommPort; ++port)
            env.mapCommPort(port, env.programFolder.filePath(QStringLiteral("no-such-port")));
        env.mapCommPort(kPort, pty.programSide());
    }

    void SetUp() override {
        ASSERT_TRUE(pty.isReady());
        ASSERT_TRUE(endpoint.isOpen());
    }

    // Scans the ports and opens COM3 at `baud`, as start-up and the main window do.
    bool openLink(int baud = 1200) {
        gCommPortFound = scanCommPorts(gCommPortAvailable);
        int port = kPort;
        return openCommPort(port, baud);
    }

    // Opens the link and lets the interface's prompt arrive: reply lines open only after one.
    bool openLinkWithPrompt(int baud = 1200) {
        if (!openLink(baud))
            return false;
        sim.emitRaw(">");
        return waitFor([] { return gReplyReceived; }, 1000);
    }

    // The cable is pulled out: the pair goes away under both ends.
    void pullCable() { pty.pull(); }
    // ... and plugged back in: a new pair on the same names.
    bool plugCableBack() { return plugPairBack(pty, endpoint, traffic); }

    LinkTestEnvironment env;
    SocatPair pty;
    sim::SimInstallation sim;
    sim::SimSerialEndpoint endpoint{sim, pty.deviceSide()};
    SerialPairTraffic traffic{env.clock, endpoint.port()};
};

}  // namespace kestal::test
