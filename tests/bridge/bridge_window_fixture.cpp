/*
 * Sets up and tears down the state that the bridge window tests share, and gives them short ways
 * to drive and inspect it. The constructor fills settings, configuration and an empty Rooms table
 * before any connection exists; a test then calls connectBridge() and opens its windows. The reply
 * text behind versionReply is shared with the simulator, so writing through the pointer changes
 * its next answer. Connection, seams and latest versions are globals, which is why both
 * constructor and destructor reset them.
 */
#include "bridge_window_fixture.h"

#include "bridge_registration.h"
#include "bridge_seams.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database_test_support.h"
#include "link/bridge_connection.h"
#include "link/bridge_settings.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "maintenance/diagnostic_window.h"
#include "maintenance/latest_versions.h"
#include "maintenance/web_settings.h"
#include "sim_bridge_commands.h"
#include "support/stub_windows.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace kestal::test {

BridgeWindowFixture::BridgeWindowFixture() {
    repliesExpected();
    versionReply = sim::addBridgeCommands(sim, kNovBridge10203);
    resetBridgeConnection();
    setSetting(QString::fromLatin1(kBridgeTcpPortKey), endpoint.port());
    setSetting(QString::fromLatin1(kWebServerUrlKey), server.baseUrl());
    server.serve(kVersionListPath, QByteArray("NOVBRIDGE,1,4,0\r\nPLTBRIDGE,2,1,5\r\n"));
    gLatestNovBridgeVersion = gLatestPltBridgeVersion = 0;
    setConfig(QStringLiteral("config4"), QStringLiteral("127.0.0.1"));
    setConfig(QStringLiteral("config3"), QStringLiteral("1"));
    // The simulated bridge holds house 12.
    setConfig(QStringLiteral("HouseId"), 12);
    runSqliteScript(defaultDatabase(), QStringLiteral("DELETE FROM Rooms;"));
    bridgeSeams() = BridgeSeams();
    registerBridgeSubsystem();
}

BridgeWindowFixture::~BridgeWindowFixture() {
    // Windows go first, while the connection they may use still stands. The simulator and its
    // endpoint are members, so they outlive this whole body.
    unloadAllWindows();
    resetBridgeConnection();
    bridgeSeams() = BridgeSeams();
    gLatestNovBridgeVersion = gLatestPltBridgeVersion = 0;
}

void BridgeWindowFixture::connectBridge() {
    tcpBridgeInit();
    ASSERT_TRUE(gBridgeConnected);
    // The version query must have reached the simulator before the clearing, or its line could
    // turn up later among those a test counts as its own.
    waitFor([this] { return !sim.receivedLines().isEmpty(); }, 1000);
    sim.clearReceived();
    env.messages.clear();
}

void BridgeWindowFixture::changeBridge(const QString& reply) {
    *versionReply = reply;
    callHook(linkHooks().updateVersionInfo);
}

void BridgeWindowFixture::sql(const QString& script) {
    runSqliteScript(defaultDatabase(), script);
}

QStringList BridgeWindowFixture::rows(const QString& query) const {
    return sqliteRows(defaultDatabase(), query);
}

QByteArray BridgeWindowFixture::bridgeBytes(int bank, int block, int count) const {
    // Blocks are 64 bytes, so block 400 starts at byte 25600.
    return memory.bytes(bank, qint64(block) * 64, count);
}

void BridgeWindowFixture::putBridgeBytes(int bank, int block, const QByteArray& bytes) {
    memory.setBytes(bank, qint64(block) * 64, bytes);
}

void BridgeWindowFixture::click(const QWidget* window, const QString& name) {
    if (auto* button = control<QAbstractButton>(window, name))
        button->click();
}

void BridgeWindowFixture::clickLine(QListWidget* list, int line) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
    processPendingEvents();
}

// Tries label, line edit and button in turn with findChild, because control() would record a
// failure at the first type that misses. A wrong name fails the test even where an empty text is
// expected.
QString BridgeWindowFixture::text(const QWidget* window, const QString& name) {
    if (auto* label = window->findChild<QLabel*>(name))
        return label->text();
    if (auto* box = window->findChild<QLineEdit*>(name))
        return box->text();
    if (auto* button = window->findChild<QAbstractButton*>(name))
        return button->text();
    ADD_FAILURE() << name.toStdString();
    return QString();
}

void BridgeWindowFixture::enterConsoleCommand(const QString& line) {
    showDiagnosticWindow();
    QWidget* console = WindowRegistry::byName(QStringLiteral("Diagnostic"));
    ASSERT_NE(console, nullptr);
    auto* input = control<QLineEdit>(console, QStringLiteral("Text2"));
    ASSERT_NE(input, nullptr);
    input->clear();
    QTest::keyClicks(input, line);
    QTest::keyClick(input, Qt::Key_Return);
}

}  // namespace kestal::test
