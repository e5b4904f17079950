#pragma once
// The program around the bridge windows: the main window fixture's project, a simulated bridge (version
// 1.02.03 NOV-BRIDGE with its device memory) connected over loopback TCP through the real bridge link,
// and the maker's version list served on loopback.
#include "main_window_fixture.h"
#include "sim_device_memory.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "support/loopback_http_server.h"

#include <QString>
#include <memory>

class QListWidget;

namespace kestal::test {

inline const QString kNovBridge10203 = QStringLiteral("Kivo V1.02.03 KVNET NOV-BRIDGE");

// The grace for tests whose only peers are the simulated bridge and the web server, which both answer in
// this thread: a reply under way shows within an event round, so a short silence is already a time-out.
inline constexpr int kInProcessPeersGraceMs = 40;

template <class T>
T* control(const QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

class BridgeWindowFixture : public MainWindowFixture {
  protected:
    BridgeWindowFixture();
    ~BridgeWindowFixture() override;

    // Connects the program to the simulated bridge (the version query included).
    void connectBridge();
    // The bridge answers with another version line from now on, and the program asks it again.
    void changeBridge(const QString& versionReply);
    void sql(const QString& script);
    QStringList rows(const QString& query) const;
    // Bytes of the bridge's memory from the start of a block.
    QByteArray bridgeBytes(int bank, int block, int count) const;
    void putBridgeBytes(int bank, int block, const QByteArray& bytes);
    // A click on a named button of a window, as a user's.
    static void click(const QWidget* window, const QString& name);
    static QString text(const QWidget* window, const QString& name);
    // A click on a line of a list, as a user's.
    static void clickLine(QListWidget* list, int line);
    // Types a command into the diagnostic console's input line and presses Enter.
    static void enterConsoleCommand(const QString& line);
    // From here on nothing is on its way to the program: only deadlines are awaited, and a short real
    // silence lets them pass. repliesExpected() goes back to the long silence a reply may need.
    void onlyDeadlinesRemain() { env.clock.setGraceMs(kDeadlinesOnlyGraceMs); }
    void repliesExpected() { env.clock.setGraceMs(kReplyGraceMs); }

    sim::SimInstallation sim;
    sim::SimDeviceMemory memory{sim, 47};
    sim::SimTcpEndpoint endpoint{sim};
    std::shared_ptr<QString> versionReply;
    LoopbackHttpServer server;
    static inline const QString kVersionListPath = QStringLiteral("/software/Versions.csv");
    // Replies come over loopback sockets and a loopback web server: only a long real silence is a
    // time-out.
    static constexpr int kReplyGraceMs = 1000;
    static constexpr int kDeadlinesOnlyGraceMs = 40;
};

}  // namespace kestal::test
