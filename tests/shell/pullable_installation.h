#pragma once
// The simulated installation behind one of the program's links, taken away and given back at chosen
// moments as a user pulls a cable and plugs it in again: the COM port over a socat pty pair (the pair
// goes away under both ends and comes back on the same names), or the bridge's loopback TCP port (the
// bridge drops the connection and refuses new ones until it is back). A pull can be set to happen as the
// installation takes a chosen line: that line arrives, its answer never does.
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "sim_on_com_port.h"
#include "support/link_test_environment.h"

#include <QString>
#include <functional>
#include <memory>

namespace kestal::test {

enum class PulledLink { ComPort, Bridge };

class PullableInstallation {
  public:
    // Points the program's settings at the installation behind `link` (COM3, or the bridge's port on
    // 127.0.0.1); the project's Config row must enable the bridge for the bridge (bridgeConfig()).
    PullableInstallation(PulledLink link, LinkTestEnvironment& env);
    ~PullableInstallation();
    PullableInstallation(const PullableInstallation&) = delete;
    PullableInstallation& operator=(const PullableInstallation&) = delete;

    // What the project's Config row holds for the bridge: its address, and its Enable option.
    static QList<std::pair<QString, QVariant>> bridgeConfig();

    // Connects the program as its start-up would (the COM port opened, or the bridge connected and
    // asked its version), then forgets what went out so far.
    bool open();
    sim::SimInstallation& sim();
    PulledLink link() const { return link_; }
    // The pty pair and its traffic behind the COM port (nullptr behind the bridge).
    SimOnComPort* comPort() { return comPort_.get(); }

    void pull();
    bool plugBack();
    bool isPulled() const { return pulled_; }
    // Pulls as the installation takes the first line from now on that `line` accepts; nullptr cancels.
    void pullOnLine(std::function<bool(const QString& line)> line);

  private:
    PulledLink link_;
    bool pulled_ = false;
    std::function<bool(const QString&)> pullOn_;
    std::unique_ptr<SimOnComPort> comPort_;
    std::unique_ptr<sim::SimInstallation> bridgeSim_;
    std::unique_ptr<sim::SimTcpEndpoint> bridge_;
};

}  // namespace kestal::test
