/*
 * Puts a simulated installation behind a COM port or a TCP bridge and lets a test cut and restore
 * the link. The constructor fills either comPort_ or the bridge pair, and the other methods branch
 * on which is set. One command handler, installed on either simulation, sees incoming lines and
 * can pull the link in the middle of an exchange.
 */
#include "pullable_installation.h"

#include "common/settings.h"
#include "common/wait.h"
#include "link/bridge_connection.h"
#include "link/bridge_settings.h"
#include "link/link_state.h"
#include "sim_bridge_commands.h"

#include <optional>

namespace kestal::test {

PullableInstallation::PullableInstallation(PulledLink link, LinkTestEnvironment& env) : link_(link) {
    if (link == PulledLink::ComPort) {
        comPort_ = std::make_unique<SimOnComPort>(env);
    } else {
        bridgeSim_ = std::make_unique<sim::SimInstallation>();
        bridge_ = std::make_unique<sim::SimTcpEndpoint>(*bridgeSim_);
        sim::addBridgeCommands(*bridgeSim_);
        resetBridgeConnection();
        setSetting(QString::fromLatin1(kBridgeTcpPortKey), bridge_->port());
    }
    sim().addCommandHandler([this](const QString& line) -> std::optional<QString> {
        if (pullOn_ && !pulled_ && pullOn_(line)) {
            // Cleared before pulling, so one request causes one pull and plugging back does not
            // set it off again.
            pullOn_ = nullptr;
            pull();
        }
        return std::nullopt;
    });
}

PullableInstallation::~PullableInstallation() {
    if (bridge_)
        resetBridgeConnection();
}

QList<std::pair<QString, QVariant>> PullableInstallation::bridgeConfig() {
    return {{QStringLiteral("config4"), QStringLiteral("127.0.0.1")}, {QStringLiteral("config3"), 1}};
}

bool PullableInstallation::open() {
    gFtdiConnected = false;
    if (comPort_)
        return comPort_->open();
    tcpBridgeInit();
    if (!gBridgeConnected)
        return false;
    // Waits up to 1000 ms for the first line to arrive; cleared sooner, that line could be counted
    // as the test's own traffic.
    waitFor([this] { return !bridgeSim_->receivedLines().isEmpty(); }, 1000);
    bridgeSim_->clearReceived();
    return true;
}

sim::SimInstallation& PullableInstallation::sim() {
    return comPort_ ? comPort_->sim : *bridgeSim_;
}

void PullableInstallation::pull() {
    pulled_ = true;
    if (comPort_) {
        comPort_->pullCable();
        return;
    }
    // Refusing starts before the drop, so a client that reconnects at once is turned away.
    bridge_->setRefusing(true);
    bridge_->dropClient();
}

bool PullableInstallation::plugBack() {
    pulled_ = false;
    if (comPort_)
        return comPort_->plugCableBack();
    bridge_->setRefusing(false);
    return true;
}

void PullableInstallation::pullOnLine(std::function<bool(const QString& line)> line) {
    pullOn_ = std::move(line);
}

}  // namespace kestal::test
