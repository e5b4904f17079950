// A busy bus: a line arrives right behind the interface's "Data?" or "OK", in the same read as it (a
// device's status report, another device's packet, noise frames). The interface answered all the same:
// commissioning, Clone > Add and Replace Missing Plate > Add give the device its address and the project
// agrees with it, Auto Discovery finds every device, and a plate's Download takes no longer than on a
// quiet bus. The quiet bus is each test's control.
#include "bus_discovery.h"
#include "can_discover_window.h"
#include "commissioning.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/wired_usage.h"
#include "main_window_seams.h"
#include "new_can_window.h"
#include "sim_lines_behind_answers.h"
#include "sim_wired_units.h"
#include "support/clipped_text.h"
#include "support/kivo_sim_com_port.h"
#include "wired_device_access.h"
#include "wired_fixture.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kestal;
using namespace kestal::test;
using Behind = sim::SimLinesBehindAnswers::Behind;

namespace {

constexpr int kMapAddress = 256;
constexpr int kPlateMapBytes = 480;
const QString kPlateMap = QString(960, QLatin1Char('0'));
const QString kStatusReport = QStringLiteral("<51:5:80");

struct BusyBus {
    const char* name;
    void (*busy)(sim::SimLinesBehindAnswers& lines);
};

void PrintTo(const BusyBus& bus, std::ostream* os) {
    *os << bus.name;
}

// A device elsewhere on the bus (UID 300, room 7, device 3) reporting a key press.
QString otherDevicesPacket() {
    return sim::SimLinesBehindAnswers::packetText(300u << 18 | 7u << 8 | 3u, QByteArray::fromHex("0A0101"));
}

const BusyBus kBusyBuses[] = {
    {"Quiet", [](sim::SimLinesBehindAnswers&) {}},
    {"StatusReportBehindDataPrompt",
     [](sim::SimLinesBehindAnswers& lines) { lines.putLine(Behind::DataPrompt, kStatusReport); }},
    {"OtherDevicesPacketBehindDataPrompt",
     [](sim::SimLinesBehindAnswers& lines) { lines.putLine(Behind::DataPrompt, otherDevicesPacket()); }},
    {"StatusReportBehindOk",
     [](sim::SimLinesBehindAnswers& lines) { lines.putLine(Behind::Ok, kStatusReport); }},
    {"NoiseBehindEveryAnswer",
     [](sim::SimLinesBehindAnswers& lines) { lines.putNoise(Behind::Both, 100, 93); }},
};

std::string caseName(const ::testing::TestParamInfo<BusyBus>& info) {
    return info.param.name;
}

template <class W>
W* child(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

}  // namespace

class BusyBusAddressTest : public WiredOverPty, public ::testing::WithParamInterface<BusyBus> {
  protected:
    BusyBusAddressTest() { registerWiredPlatesSubsystem(); }

    // The bus gets busy just before the user's click; what goes on it from now on is recorded afresh.
    void makeBusy() {
        GetParam().busy(bus.linesBehindAnswers());
        bus.clearMessages();
        env.messages.clear();
    }
    // Add of the clone dialog in the mode of `modeButton`, once the new plate (UID 500) announced itself.
    ClonePlateWindow* cloneOnBusyBus(const char* modeButton) {
        plates = PlateWindowDriver::open();
        ClonePlateWindow* dialog = PlateWindowDriver::clickClone(plates);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(child<QRadioButton>(dialog, modeButton)->isChecked());
        PlateWindowDriver::click(dialog, "cmdNext");
        PlateWindowDriver::announceNewPlate(bus, dialog);
        EXPECT_TRUE(clippedTexts(dialog).isEmpty()) << clippedTexts(dialog).join(u'\n').toStdString();
        makeBusy();
        PlateWindowDriver::click(dialog, "cmdAdd");
        processPendingEvents();
        return dialog;
    }
    QStringList plateRows() const {
        return project.rows(
            QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber FROM canPlate ORDER BY rowid"));
    }
    // Where the plate that announced itself is now, as the bus has it.
    QString newPlateOnBus(int uid) const {
        const sim::SimWiredBus::Device* device = bus.device(uid);
        return device ? QStringLiteral("%1|%2|%3").arg(device->uid).arg(device->room).arg(device->device)
                      : QStringLiteral("no device %1").arg(uid);
    }

    CanPlateSetup* plates = nullptr;
};

TEST_P(BusyBusAddressTest, CommissioningAddsTheRowOfTheAddressTheDeviceTook) {
    env.messages.answers = {MessageAnswer::Yes};
    bus.announceSetup(100);
    ASSERT_TRUE(waitFor([] { return WindowRegistry::loaded<NewCanWindow>() != nullptr; }, 5000));
    processPendingEvents();
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    child<QLineEdit>(newCan, "txtName")->setText(QStringLiteral("Porch"));
    EXPECT_TRUE(clippedTexts(newCan).isEmpty()) << clippedTexts(newCan).join(u'\n').toStdString();
    makeBusy();
    QTest::mouseClick(child<QPushButton>(newCan, "Command1"), Qt::LeftButton);
    processPendingEvents();
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(assignMessages(bus.messages()), QList<QByteArray>{assignAddressMessage(101, 4, 101)});
    EXPECT_EQ(newPlateOnBus(101), QStringLiteral("101|4|101"));
    EXPECT_EQ(project.rows(QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber FROM canPlate "
                                          "WHERE RoomName = 'Porch'")),
              QStringList{" 101| 4| 101"});
    EXPECT_TRUE(gUidInUse[101]);
    EXPECT_TRUE(gAddressInUse[4][101]);
}

TEST_P(BusyBusAddressTest, CloneAddAddsThePlateAtTheAddressItTook) {
    ClonePlateWindow* dialog = cloneOnBusyBus("optAddType_1");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(env.messages.texts(),
              QStringList{"The new plate has been addresses. You now need to upload data to it."});
    EXPECT_EQ(assignMessages(bus.messages()), QList<QByteArray>{assignAddressMessage(101, 4, 101)});
    EXPECT_EQ(newPlateOnBus(101), QStringLiteral("101|4|101"));
    EXPECT_EQ(plateRows(), (QStringList{"100|4|1", " 101| 4| 101"}));
    EXPECT_TRUE(gUidInUse[101]);
    EXPECT_EQ(WindowRegistry::loaded<ClonePlateWindow>(), nullptr);
}

TEST_P(BusyBusAddressTest, ReplaceMissingPlateGivesTheNewPlateTheMissingOnesAddress) {
    project.setPlates({QStringLiteral("300|4|2|Landing|0|") + kPlateMap});
    ClonePlateWindow* dialog = cloneOnBusyBus("optAddType_0");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(env.messages.texts(), QStringList{"Device addressed"});
    EXPECT_EQ(assignMessages(bus.messages()), QList<QByteArray>{assignAddressMessage(300, 4, 2)});
    EXPECT_EQ(newPlateOnBus(300), QStringLiteral("300|4|2"));
    EXPECT_EQ(plateRows(), QStringList{"300|4|2"});
    EXPECT_EQ(WindowRegistry::loaded<ClonePlateWindow>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(, BusyBusAddressTest, ::testing::ValuesIn(kBusyBuses), caseName);

// Auto Discovery of three devices on the bus: the project's plate (UID 100), a new plate and a new link
// unit.
class BusyBusDiscoveryTest : public WiredOverPty, public ::testing::WithParamInterface<BusyBus> {
  protected:
    BusyBusDiscoveryTest() {
        bus.addDevice(101, 4, 2, 2);
        bus.setMemory(4, 2, 0, kMapAddress, mapPattern(kPlateMapBytes, 1));
        bus.setMemory(4, 2, 0, kNameAddress, deviceName("Hall"));
        addWiredUnit(bus, 300, 900, 1, sim::kSimLinkUnitType);
        bus.setMemory(900, 1, 0, kNameAddress, deviceName("Upstairs"));
        bus.setMemory(900, 1, 0, kMapAddress, mapPattern(256, 2));
        registerWiredPlatesSubsystem();
    }
    QStringList rows(const char* sql) const { return project.rows(QString::fromLatin1(sql)); }
};

TEST_P(BusyBusDiscoveryTest, DiscoveryFindsEveryDevice) {
    mainWindowSeams().menuWindows.value(QStringLiteral("mnuAutoDiscover"))();
    processPendingEvents();
    auto* window = WindowRegistry::loaded<frmCanDiscover>();
    ASSERT_NE(window, nullptr);
    GetParam().busy(bus.linesBehindAnswers());
    env.messages.clear();
    QTest::mouseClick(child<QPushButton>(window, "cmdDiscover"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([window] { return !window->discovery().isRunning(); }, 60000));
    EXPECT_EQ(child<QLabel>(window, "lblInfo")->text(),
              QStringLiteral("Finished searching. Found  3 devices ( 2 new)."));
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(rows("SELECT UniqudId, RoomNumber, DeviceNumber, RoomName, MapData FROM canPlate "
                   "WHERE UniqudId = '101'"),
              QStringList{"101|4|2|Hall            |" + hex(mapPattern(kPlateMapBytes, 1))});
    EXPECT_EQ(rows("SELECT UniqudId, RoomNumber, DeviceNumber, RoomName, Mapping FROM canLink "
                   "WHERE UniqudId = '300'"),
              QStringList{"300|900|1|Upstairs        |" + hex(mapPattern(256, 2))});
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
    if (std::string(GetParam().name) != "Quiet")
        EXPECT_GT(bus.linesBehindAnswers().linesPut(), 0) << "the bus was busy";
}

INSTANTIATE_TEST_SUITE_P(, BusyBusDiscoveryTest, ::testing::ValuesIn(kBusyBuses), caseName);

// The plate's Download of its 480-byte map while noise frames follow a tenth of the interface's answers,
// against the same Download on a quiet bus. The interface takes a moment for every answer, as a real one
// at 9600 baud does, so that the quiet run has a length to compare with; time is the program's clock.
class BusyBusDownloadTest : public WiredOverPty {
  protected:
    static constexpr int kAnswerMs = 20;

    BusyBusDownloadTest() {
        bus.setMemory(4, 1, 0, kMapAddress, mapPattern(kPlateMapBytes, 5));
        registerWiredPlatesSubsystem();
    }
    // How long the Download took on the program's clock; the map it stored is checked.
    qint64 timedDownload(CanPlateSetup* window) {
        env.messages.clear();
        env.messages.answers = {MessageAnswer::Ok};
        sim.setFault(sim::Fault::LatePrompt, kAnswerMs);
        const qint64 start = env.clock.nowMs();
        PlateWindowDriver::click(window, "cmdDownload");
        const qint64 took = env.clock.nowMs() - start;
        sim.clearFaults();
        EXPECT_EQ(env.messages.texts(), QStringList{"Overwrite the existing?"});
        EXPECT_EQ(project.rows(QStringLiteral("SELECT MapData FROM canPlate")),
                  QStringList{hex(mapPattern(kPlateMapBytes, 5))});
        return took;
    }
};

TEST_F(BusyBusDownloadTest, DownloadWithNoiseTakesNoLongerThanOnAQuietBus) {
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    const qint64 quiet = timedDownload(window);
    ASSERT_GT(quiet, 0);
    bus.linesBehindAnswers().putNoise(Behind::Both, 10, 93);
    const qint64 noisy = timedDownload(window);
    EXPECT_GT(bus.linesBehindAnswers().linesPut(), 10) << "noise behind about a tenth of some 140 answers";
    RecordProperty("quietMs", std::to_string(quiet));
    RecordProperty("noisyMs", std::to_string(noisy));
    EXPECT_LE(noisy * 10, quiet * 12) << "quiet " << quiet << " ms, with noise " << noisy << " ms";
}

// Commissioning against the kivo-sim program, its busy bus set up through its standard input as someone
// checking the program from outside would: each kind of line behind every "Data?".
class BusyBusOverKivoSim : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        registerWiredPlatesSubsystem();
        ASSERT_TRUE(comPort.open(env, QStringLiteral(KIVO_SIM_PROGRAM)));
        simulator.write("wired-device 100 4 1 2");
        simulator.command("received");
    }
    void TearDown() override { comPort.close(); }

    LinkTestEnvironment env;
    KivoSimComPort comPort;
    KivoSimProgram& simulator = comPort.simulator;
    WiredProject project{env.programFolder};
};

TEST_P(BusyBusOverKivoSim, CommissioningAddsTheRow) {
    env.messages.answers = {MessageAnswer::Yes};
    simulator.write("announce 100");
    ASSERT_TRUE(waitFor([] { return WindowRegistry::loaded<NewCanWindow>() != nullptr; }, 5000));
    processPendingEvents();
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    child<QLineEdit>(newCan, "txtName")->setText(QStringLiteral("Porch"));
    simulator.write(GetParam());
    EXPECT_NE(simulator.command("received"), QStringLiteral("unknown command")) << "kivo-sim took the fault";
    env.messages.clear();
    QTest::mouseClick(child<QPushButton>(newCan, "Command1"), Qt::LeftButton);
    processPendingEvents();
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(project.rows(QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber FROM canPlate "
                                          "WHERE RoomName = 'Porch'")),
              QStringList{" 101| 4| 101"});
}

std::string kivoSimCaseName(const ::testing::TestParamInfo<const char*>& info) {
    const char* const names[] = {"StatusReport", "OtherDevicesPacket", "Noise"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(, BusyBusOverKivoSim,
                         ::testing::Values("fault wired-behind data status 51 5 80",
                                           "fault wired-behind data packet 4b00703 0A0101",
                                           "fault wired-behind both noise 100 93"),
                         kivoSimCaseName);

// Twenty DMX gateways new to the project, and noise frames behind one in a hundred of the interface's
// answers (the seed puts one behind a search's "Data?"): every gateway is found and added.
class BusyBusLongDiscoveryTest : public WiredOverPty, public ::testing::WithParamInterface<int> {
  protected:
    static constexpr int kGateways = 20;

    BusyBusLongDiscoveryTest() {
        for (int i = 0; i < kGateways; ++i) {
            addWiredUnit(bus, 600 + i, 20, 1 + i, sim::kSimDmxGatewayType);
            bus.setMemory(20, 1 + i, 0, kNameAddress, deviceName("Stage"));
        }
        registerWiredPlatesSubsystem();
    }
};

TEST_P(BusyBusLongDiscoveryTest, EveryGatewayIsFound) {
    mainWindowSeams().menuWindows.value(QStringLiteral("mnuAutoDiscover"))();
    processPendingEvents();
    auto* window = WindowRegistry::loaded<frmCanDiscover>();
    ASSERT_NE(window, nullptr);
    if (GetParam() > 0)
        bus.linesBehindAnswers().putNoise(Behind::Both, 1, uint32_t(GetParam()));
    env.messages.clear();
    QTest::mouseClick(child<QPushButton>(window, "cmdDiscover"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([window] { return !window->discovery().isRunning(); }, 60000));
    EXPECT_EQ(child<QLabel>(window, "lblInfo")->text(),
              QStringLiteral("Finished searching. Found  21 devices ( 20 new)."));
    EXPECT_EQ(project.rows(QStringLiteral("SELECT COUNT(*) FROM canDmx WHERE RoomNumber = '20'")),
              QStringList{"20"});
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    if (GetParam() > 0)
        EXPECT_GT(bus.linesBehindAnswers().linesPut(), 0) << "the bus was busy";
}

// 0: a quiet bus. The seed's noise frames follow, among others, the seventh search's "Data?".
constexpr int kNoiseBehindASearchSeed = 7;
INSTANTIATE_TEST_SUITE_P(, BusyBusLongDiscoveryTest, ::testing::Values(0, kNoiseBehindASearchSeed),
                         [](const auto& info) {
                             return info.param == 0 ? std::string("Quiet")
                                                    : "Seed" + std::to_string(info.param);
                         });
