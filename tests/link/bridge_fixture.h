#pragma once
// A bridge on loopback for the bridge link's tests: the simulated installation behind a TCP port, a
// discovery responder, the settings pointed at both, and the hooks the main and Communication windows
// will provide.
#include "common/clock.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/bridge_connection.h"
#include "link/bridge_discovery.h"
#include "link/bridge_settings.h"
#include "link/choose_bridge_window.h"
#include "link/command_channel.h"
#include "link/host_lookup.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "sim_bridge_commands.h"
#include "sim_discovery_responder.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QTimer>
#include <QUdpSocket>

namespace kestal::test {

// Names by address, answered on the next event round; silent leaves every lookup unanswered.
class FakeResolver final : public HostNameResolver {
  public:
    void lookUpName(const QHostAddress& address, QObject* context,
                    std::function<void(const QString&)> done) override {
        const QString text = address.toString();
        lookups.append(text);
        if (silent)
            return;
        const QString name = names.value(text, text);
        clock().callAt(clock().nowMs() + delayMs, context, [done, name] { done(name); });
    }
    QHash<QString, QString> names;
    QStringList lookups;
    bool silent = false;
    qint64 delayMs = 0;
};

// A loopback UDP port that nothing uses at the moment.
inline quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

class BridgeFixture : public ::testing::Test {
  protected:
    BridgeFixture() {
        resetBridgeConnection();
        setSetting(QString::fromLatin1(kBridgeTcpPortKey), endpoint.port());
        setSetting(QString::fromLatin1(kDiscoveryAddressKey), QStringLiteral("127.0.0.1"));
        setSetting(QString::fromLatin1(kDiscoveryPortKey), responder.port());
        setSetting(QString::fromLatin1(kDiscoveryReplyPortKey), freeUdpPort());
        sim::addBridgeCommands(sim);
        setHostNameResolver(&resolver);
        LinkHooks& hooks = linkHooks();
        hooks.bridgeSettings = [this] { return settings; };
        hooks.storeBridgeAddress = [this](const QString& address) { settings.address = address; };
        hooks.setBridgeResultLabel = [this](const QString& text) { resultLabel = text; };
        hooks.setStatusPanel = [this](int panel, const QString& text) { panels[panel] = text; };
        // As the main window does: each version query sent, then its prompt waited for (a prompt that
        // came while the query was being sent answers an earlier line).
        hooks.updateVersionInfo = [] {
            for (const char* query : {"VER\r", "ST\r", "ST 1\r"}) {
                gReplyReceived = false;
                send(QString::fromLatin1(query));
                gReplyReceived = false;
                waitFor([] { return gReplyReceived; }, 2000);
            }
        };
        hooks.activateMainWindow = [] {
            send(QStringLiteral("ch:3\r"));
            send(QStringLiteral("ro:5\r"));
        };
    }
    ~BridgeFixture() override {
        resetBridgeConnection();
        setHostNameResolver(nullptr);
        if (auto* chooser = WindowRegistry::loaded<ChooseBridgeWindow>())
            WindowRegistry::unload(chooser);
    }

    // What the bridge has received once it has received `expected`'s length (or after a deadline).
    QByteArray bridgeReceived(const QByteArray& expected) {
        waitFor([this, &expected] { return sim.received().size() >= expected.size(); }, 2000);
        return sim.received();
    }

    LinkTestEnvironment env;
    sim::SimInstallation sim;
    sim::SimTcpEndpoint endpoint{sim};
    sim::SimDiscoveryResponder responder;
    FakeResolver resolver;
    BridgeSettings settings{false, QStringLiteral("127.0.0.1")};
    QString resultLabel;
    QMap<int, QString> panels;
};

}  // namespace kestal::test
