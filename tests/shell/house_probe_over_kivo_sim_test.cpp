// The main window's house probe against the time clock played by the kivo-sim program at the far end of
// a pty pair, set up through its standard input as someone checking the program from outside would: a
// status report or another device's packet that comes with the clock's answers is not taken for them.
#include "common/window_registry.h"
#include "device_identity.h"
#include "link/com_port_link.h"
#include "link/link_state.h"
#include "main_window_fixture.h"
#include "main_window_seams.h"
#include "support/clipped_text.h"
#include "support/kivo_sim_com_port.h"

#include <QAction>
#include <QLineEdit>
#include <ostream>

using namespace kestal;

namespace {

struct ProbeCase {
    const char* name;
    const char* fault;  // the kivo-sim fault command for the clock's answers to "HO:" and "VER", or empty
};

void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.name;
}

class HouseProbeOverKivoSim : public test::MainWindowFixture,
                              public ::testing::WithParamInterface<ProbeCase> {
  protected:
    void SetUp() override {
        for (const char* item : {"mnuEventsTZ4", "mnuMacroTZ4", "mnuMapTZ4"})
            mainWindowSeams().menuWindows.insert(QString::fromLatin1(item), [] {});
        // The window's start-up exchange opens the project's port, the pty's program side.
        ASSERT_TRUE(comPort.pty.isReady());
        env.clock.setGraceMs(test::KivoSimComPort::kGraceMs);
        env.mapCommPort(test::KivoSimComPort::kPort, comPort.pty.programSide());
        ASSERT_TRUE(comPort.simulator.start(QStringLiteral(KIVO_SIM_PROGRAM), comPort.pty.deviceSide(),
                                            {QStringLiteral("--time-clock")}));
        setConfig(QStringLiteral("commport"), test::KivoSimComPort::kPort);
        gCommPortFound = scanCommPorts(gCommPortAvailable);
        if (*GetParam().fault)
            comPort.simulator.write(QByteArray(GetParam().fault) + " HO: VER");
        // It prints a line, so the simulator has taken the fault before the window sends anything.
        EXPECT_NE(comPort.simulator.command("received"), QStringLiteral("unknown command"));
    }
    void TearDown() override { comPort.close(); }

    test::KivoSimComPort comPort;
};

TEST_P(HouseProbeOverKivoSim, FindsTheTimeClockAndItsVersion) {
    setConfig(QStringLiteral("config2"), 1);
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(gTimeClockPresent) << "the clock's \"Invalid Command!\" was not taken for its answer";
    EXPECT_EQ(gTimeClockVersion, 10500);
    auto* house = window->findChild<QLineEdit*>(QStringLiteral("Text5"));
    ASSERT_NE(house, nullptr);
    EXPECT_FALSE(house->isEnabled());
    for (const char* item : {"mnuEventsTZ4", "mnuMacroTZ4", "mnuMapTZ4"})
        EXPECT_TRUE(menuItem(QString::fromLatin1(item))->isEnabled()) << item;
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(test::clippedTexts(window), QStringList());
}

INSTANTIATE_TEST_SUITE_P(DeviceLines, HouseProbeOverKivoSim,
                         ::testing::Values(ProbeCase{"Quiet", ""},
                                           ProbeCase{"StatusBehind", "fault status-behind"},
                                           ProbeCase{"StatusAhead", "fault status-ahead"},
                                           ProbeCase{"PacketBehind", "fault packet-behind"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
