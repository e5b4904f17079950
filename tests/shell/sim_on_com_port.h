#pragma once
// The simulated installation behind the program's COM port: the device side of a pty pair made by
// socat, the program's COM3 on the other.
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "support/link_test_environment.h"
#include "support/serial_pair_traffic.h"
#include "support/socat_pair.h"

#include <memory>

namespace kestal::test {

class SimOnComPort {
  public:
    static constexpr int kPort = 3;
    explicit SimOnComPort(LinkTestEnvironment& env);
    ~SimOnComPort();
    // Opens the port and waits for the interface's prompt.
    bool open();
    // The cable is pulled out (the pair goes away under both ends), and plugged back in: a new pair on
    // the same names.
    void pullCable() { pty.pull(); }
    bool plugCableBack() { return plugPairBack(pty, *endpoint, *traffic); }

    SocatPair pty;
    sim::SimInstallation sim;
    std::unique_ptr<sim::SimSerialEndpoint> endpoint;
    std::unique_ptr<SerialPairTraffic> traffic;
};

}  // namespace kestal::test
