// Auto Discovery against the kivo-sim program at the far end of a pty pair, when the link carries a reply
// again, cuts or spoils one, a second device answers late or shares an address, a search reply comes
// again ahead of the next search's, or the link doubles and delays answers at random. Every row a run
// stores holds what its device holds; a device whose replies cannot be trusted is stored not at all.
#include "can_discover_window.h"
#include "common/wait.h"
#include "database/database_test_support.h"
#include "main_window_seams.h"
#include "sim_wired_units.h"
#include "support/kivo_sim_com_port.h"
#include "wired_device_access.h"
#include "wired_fixture.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

constexpr int kMapBytes = 480;
constexpr int kMapAddress = 256;

QByteArray mapOf(int seed) {
    QByteArray map(kMapBytes, '\0');
    for (int i = 0; i < kMapBytes; ++i)
        map[i] = char((i * 7 + seed * 13) & 0xFF);
    return map;
}

QByteArray hexOf(const QByteArray& bytes) {
    return bytes.toHex().toUpper();
}

QByteArray nameOf(const QByteArray& name) {
    return name + QByteArray(16 - name.size(), ' ');
}

const QString kTwoDevices = QStringLiteral(
    "Two devices answer at room 4 device 2. Give one of them another address before using either.");
const QString kRefused = QStringLiteral("Error communicating with the device (2).");

}  // namespace

class DiscoveryOverKivoSim : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(comPort.open(env, QStringLiteral(KIVO_SIM_PROGRAM)));
        project.setPlates({});
        runSqliteScript(project.database(), QStringLiteral("DELETE FROM canVFR;\nDELETE FROM canDmx;\n"));
        registerWiredPlatesSubsystem();
    }
    void TearDown() override { comPort.close(); }

    void command(const QByteArray& line) { simulator.write(line); }
    void settled() { simulator.command("received"); }

    // A volt-free module with its map, name and enabled inputs.
    void addModule(int uid, int room, int device, int seed, const QByteArray& name, quint16 inputs) {
        addDevice(uid, room, device, 9, seed, name);
        command(QByteArray("wired-memory ") + QByteArray::number(uid) + " 0 7 " +
                hexOf(QByteArray(1, char(inputs >> 8)) + char(inputs & 0xFF)));
        expectedModules.append(QStringLiteral("%1|%2").arg(uid).arg(inputs));
    }
    void addPlate(int uid, int room, int device, int seed, const QByteArray& name) {
        addDevice(uid, room, device, 2, seed, name);
        expectedPlates.append(QStringLiteral("%1|%2|%3")
                                  .arg(uid)
                                  .arg(QString::fromLatin1(name), QString::fromLatin1(hexOf(mapOf(seed)))));
    }
    void addGateway(int uid, int room, int device, const QByteArray& name) {
        command(QByteArray("wired-device ") + QByteArray::number(uid) + ' ' + QByteArray::number(room) + ' ' +
                QByteArray::number(device) + " 5");
        command(QByteArray("wired-memory ") + QByteArray::number(uid) + " 0 3F0 " + hexOf(nameOf(name)));
        expectedGateways.append(QStringLiteral("%1|%2").arg(uid).arg(QString::fromLatin1(name)));
    }

    // The run, from the menu's window and its Discover button; the boxes it showed.
    QStringList discover() {
        settled();
        mainWindowSeams().menuWindows.value(QStringLiteral("mnuAutoDiscover"))();
        processPendingEvents();
        auto* window = WindowRegistry::loaded<frmCanDiscover>();
        env.messages.clear();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdDiscover")), Qt::LeftButton);
        return env.messages.texts();
    }

    QStringList plates() const {
        return project.rows(
            QStringLiteral("SELECT UniqudId, rtrim(RoomName), MapData FROM canPlate ORDER BY rowid"));
    }
    QStringList modules() const {
        return project.rows(QStringLiteral("SELECT UniqudId, InputEnable FROM canVFR ORDER BY rowid"));
    }
    QStringList gateways() const {
        return project.rows(QStringLiteral("SELECT UniqudId, rtrim(Name) FROM canDmx ORDER BY rowid"));
    }
    // Each stored row is the row of its device: the run stored nothing that the device does not hold.
    static void expectAmong(const QStringList& stored, const QStringList& devices) {
        for (const QString& row : stored)
            EXPECT_TRUE(devices.contains(row)) << row.left(120).toStdString();
    }

    LinkTestEnvironment env;
    KivoSimComPort comPort;
    KivoSimProgram& simulator = comPort.simulator;
    WiredProject project{env.programFolder};
    QStringList expectedPlates;
    QStringList expectedModules;
    QStringList expectedGateways;

  private:
    void addDevice(int uid, int room, int device, int type, int seed, const QByteArray& name) {
        command(QByteArray("wired-device ") + QByteArray::number(uid) + ' ' + QByteArray::number(room) + ' ' +
                QByteArray::number(device) + ' ' + QByteArray::number(type));
        command(QByteArray("wired-memory ") + QByteArray::number(uid) + " 0 100 " + hexOf(mapOf(seed)));
        command(QByteArray("wired-memory ") + QByteArray::number(uid) + " 0 3F0 " + hexOf(nameOf(name)));
    }
};

namespace {

struct DiscoveryCase {
    const char* name;
    const char* fault;
    // Whether the module (searched first) is stored; the plate after it always is.
    bool moduleStored;
    QStringList boxes;
};

void PrintTo(const DiscoveryCase& c, std::ostream* os) {
    *os << c.name;
}

// The module answers the first search: its check, then 69 reads of its map, 3 of its name and one of
// its inputs (the 73rd read, the 74th answer of the run).
const DiscoveryCase kDiscoveryCases[] = {
    {"NoFault", "fault none", true, {}},
    // The name's last reply comes again after the inputs read's "OK", ahead of its own reply.
    {"NameReplyAgainAfterTheInputsOk", "fault wired-repeat 72 after", false, {kRefused}},
    {"InputsReplyCutShort", "fault wired-cut 73 4", false, {kRefused}},
    {"InputsPairThatIsNoHex", "fault wired-nonhex 73 2", false, {kRefused}},
    {"SecondDeviceLateAfterTheInputs", "fault wired-second 101 73 30", false, {kRefused}},
    // The module's search reply comes again with the second search's, ahead of the plate's own.
    {"StaleSearchReply", "fault wired-stale-search", true, {}},
};

class DiscoveryFaults : public DiscoveryOverKivoSim, public ::testing::WithParamInterface<DiscoveryCase> {};

}  // namespace

TEST_P(DiscoveryFaults, StoresEachDevicesOwnBytesOrNothingOfIt) {
    const DiscoveryCase& c = GetParam();
    addModule(2047, 1023, 255, 3, "Porch", 0x1234);
    addPlate(101, 4, 2, 1, "Hall");
    command(c.fault);
    EXPECT_EQ(discover(), c.boxes);
    EXPECT_EQ(plates(), expectedPlates);
    EXPECT_EQ(modules(), c.moduleStored ? expectedModules : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(, DiscoveryFaults, ::testing::ValuesIn(kDiscoveryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscoveryOverKivoSim, TwoDevicesAtOneAddressAreToldAndNeitherIsStored) {
    addPlate(101, 4, 2, 1, "Hall");
    addGateway(500, 4, 2, "Stage");
    addPlate(102, 4, 3, 2, "Desk");
    // Each of the two answers a search of its own, and both answer each check.
    EXPECT_EQ(discover(), (QStringList{kTwoDevices, kTwoDevices}));
    EXPECT_EQ(plates(), expectedPlates.mid(1));
    EXPECT_EQ(gateways(), QStringList{});
}

// Twenty devices (plates, gateways and volt-free modules), the link doubling 5 % of the answers (with the
// next read's answer) and delaying another 5 % (600 ms): whatever is refused, nothing is stored wrong. The
// simulated installation runs in this process at the pty's far end, on the test's clock, so the run's many
// waits pass at once.
class UnsteadyDiscovery : public WiredOverPty, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        WiredOverPty::SetUp();
        project.setPlates({});
        runSqliteScript(project.database(), QStringLiteral("DELETE FROM canVFR;\nDELETE FROM canDmx;\n"));
        registerWiredPlatesSubsystem();
        // The plate every project of these tests has on its bus, with blank memory.
        expected.append(QStringLiteral("100||") + QString(2 * kMapBytes, QLatin1Char('0')));
    }
    void addDevice(int uid, int room, int device, int type, int seed, const QByteArray& name) {
        if (type == sim::kSimDmxGatewayType)
            addWiredUnit(bus, uid, room, device, type);
        else
            bus.addDevice(uid, room, device, type);
        bus.setMemory(room, device, 0, kMapAddress, mapOf(seed));
        bus.setMemory(room, device, 0, kNameAddress, nameOf(name));
        expected.append(type == sim::kSimDmxGatewayType
                            ? QStringLiteral("%1|%2").arg(uid).arg(QString::fromLatin1(name))
                            : QStringLiteral("%1|%2|%3")
                                  .arg(uid)
                                  .arg(QString::fromLatin1(name), QString::fromLatin1(hexOf(mapOf(seed)))));
    }
    void addModule(int uid, int room, int device, int seed, const QByteArray& name, quint16 inputs) {
        bus.addDevice(uid, room, device, 9);
        bus.setMemory(room, device, 0, kMapAddress, mapOf(seed));
        bus.setMemory(room, device, 0, kNameAddress, nameOf(name));
        bus.setMemory(room, device, 0, kInputEnableAddress,
                      QByteArray(1, char(inputs >> 8)) + char(inputs & 0xFF));
        expected.append(QStringLiteral("%1|%2|%3|%4")
                            .arg(uid)
                            .arg(QString::fromLatin1(name), QString::fromLatin1(hexOf(mapOf(seed))))
                            .arg(inputs));
    }
    QStringList rows(const char* sql) const { return project.rows(QString::fromLatin1(sql)); }

    QStringList expected;
};

TEST_P(UnsteadyDiscovery, StoresNoDeviceWrong) {
    for (int i = 0; i < 4; ++i)
        addDevice(101 + i, 5, 1 + i, 2, i, "Plate" + QByteArray::number(i));
    for (int i = 0; i < 5; ++i)
        addDevice(600 + i, 6, 1 + i, sim::kSimDmxGatewayType, 0, "Gate" + QByteArray::number(i));
    for (int i = 0; i < 10; ++i)
        addModule(700 + i, 7, 1 + i, 10 + i, "Module" + QByteArray::number(i), quint16(0x1234 + 0x0101 * i));
    bus.setUnsteadyAnswers(quint32(GetParam()), 5, 5);
    mainWindowSeams().menuWindows.value(QStringLiteral("mnuAutoDiscover"))();
    processPendingEvents();
    auto* window = WindowRegistry::loaded<frmCanDiscover>();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdDiscover")), Qt::LeftButton);
    const QStringList stored =
        rows("SELECT UniqudId, rtrim(RoomName), MapData FROM canPlate ORDER BY rowid") +
        rows("SELECT UniqudId, rtrim(Name) FROM canDmx ORDER BY rowid") +
        rows("SELECT UniqudId, rtrim(RoomName), MapData, InputEnable FROM canVFR ORDER BY rowid");
    for (const QString& row : stored)
        EXPECT_TRUE(expected.contains(row)) << row.left(120).toStdString();
    // Every device was found and handled; a device of many replies is refused more often than not, and
    // some get through.
    const QString info = window->findChild<QLabel*>(QStringLiteral("lblInfo"))->text();
    EXPECT_TRUE(info.startsWith(QStringLiteral("Finished searching. Found  20 devices")))
        << info.toStdString();
    EXPECT_GE(stored.size(), 3);
}

// Seeds under which a read that trusted one call's replies alone stored a device wrong.
INSTANTIATE_TEST_SUITE_P(Seed, UnsteadyDiscovery, ::testing::Values(1, 5, 9));
