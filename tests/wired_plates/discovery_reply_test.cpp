// Auto Discovery against the simulated installation at the far end of a pty pair, on the test's clock,
// when the link carries a reply again, cuts or spoils one, a second device answers late or shares an
// address (or its whole identity), a search reply comes again ahead of the next search's, or the link
// doubles and delays answers at random. Every row a run stores holds what its device holds; a device
// whose replies cannot be trusted is stored not at all, and the run still finds every other device.
#include "bus_discovery.h"
#include "can_discover_window.h"
#include "common/wait.h"
#include "database/database_test_support.h"
#include "link/sim_over_pty.h"
#include "main_window_seams.h"
#include "sim_wired_units.h"
#include "wired_device_access.h"
#include "wired_fixture.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>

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

// The installation at the far end of a pty pair with no device on its bus until a test adds them.
class DiscoveryOverPty : public SimOverPty {
  protected:
    void SetUp() override {
        SimOverPty::SetUp();
        ASSERT_TRUE(openLinkWithPrompt(9600));
        sim.clearReceived();
        project.setPlates({});
        runSqliteScript(project.database(), QStringLiteral("DELETE FROM canVFR;\nDELETE FROM canDmx;\n"));
        registerWiredPlatesSubsystem();
    }

    // A volt-free module with its map, name and enabled inputs.
    void addModule(int uid, int room, int device, int seed, const QByteArray& name, quint16 inputs) {
        addDevice(uid, room, device, 9, seed, name);
        bus.setMemory(room, device, 0, kInputEnableAddress,
                      QByteArray(1, char(inputs >> 8)) + char(inputs & 0xFF));
        expectedModules.append(QStringLiteral("%1|%2").arg(uid).arg(inputs));
    }
    void addPlate(int uid, int room, int device, int seed, const QByteArray& name) {
        addDevice(uid, room, device, 2, seed, name);
        expectedPlates.append(plateRow(uid, seed, name));
    }
    static QString plateRow(int uid, int seed, const QByteArray& name) {
        return QStringLiteral("%1|%2|%3")
            .arg(uid)
            .arg(QString::fromLatin1(name), QString::fromLatin1(hexOf(mapOf(seed))));
    }
    void addGateway(int uid, int room, int device, const QByteArray& name) {
        addWiredUnit(bus, uid, room, device, sim::kSimDmxGatewayType);
        bus.setMemory(room, device, 0, kNameAddress, nameOf(name));
        expectedGateways.append(QStringLiteral("%1|%2").arg(uid).arg(QString::fromLatin1(name)));
    }
    // A device on the bus with its map and name (also one that shares another's address).
    void addDevice(int uid, int room, int device, int type, int seed, const QByteArray& name) {
        bus.addDevice(uid, room, device, type);
        bus.setMemory(room, device, 0, kMapAddress, mapOf(seed));
        bus.setMemory(room, device, 0, kNameAddress, nameOf(name));
    }

    // The run, from the menu's window and its Discover button; the boxes it showed.
    QStringList discover() {
        mainWindowSeams().menuWindows.value(QStringLiteral("mnuAutoDiscover"))();
        processPendingEvents();
        auto* window = WindowRegistry::loaded<frmCanDiscover>();
        env.messages.clear();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdDiscover")), Qt::LeftButton);
        return env.messages.texts();
    }
    QString info() const {
        return WindowRegistry::loaded<frmCanDiscover>()
            ->findChild<QLabel*>(QStringLiteral("lblInfo"))
            ->text();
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

    WiredProject project{env.programFolder};
    sim::SimWiredBus bus{sim};
    QStringList expectedPlates;
    QStringList expectedModules;
    QStringList expectedGateways;
};

namespace {

using sim::SimWiredBus;

struct DiscoveryCase {
    const char* name;
    std::function<void(SimWiredBus&)> fault;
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
    {"NoFault", [](SimWiredBus&) {}, true, {}},
    // The name's last reply comes again after the inputs read's "OK", ahead of its own reply.
    {"NameReplyAgainAfterTheInputsOk",
     [](SimWiredBus& bus) { bus.repeatReply(72, SimWiredBus::LatePlace::AfterOk); },
     false,
     {kRefused}},
    {"InputsReplyCutShort", [](SimWiredBus& bus) { bus.cutReply(73, 4); }, false, {kRefused}},
    {"InputsPairThatIsNoHex", [](SimWiredBus& bus) { bus.spoilReplyPair(73, 2); }, false, {kRefused}},
    {"SecondDeviceLateAfterTheInputs",
     [](SimWiredBus& bus) { bus.answerAgainFromDevice(101, 73, 30); },
     false,
     {kRefused}},
    // The module's search reply comes again with the second search's, ahead of the plate's own.
    {"StaleSearchReply", [](SimWiredBus& bus) { bus.repeatNextSearchReply(); }, true, {}},
};

class DiscoveryFaults : public DiscoveryOverPty, public ::testing::WithParamInterface<DiscoveryCase> {};

}  // namespace

TEST_P(DiscoveryFaults, StoresEachDevicesOwnBytesOrNothingOfIt) {
    const DiscoveryCase& c = GetParam();
    addModule(2047, 1023, 255, 3, "Porch", 0x1234);
    addPlate(101, 4, 2, 1, "Hall");
    c.fault(bus);
    EXPECT_EQ(discover(), c.boxes);
    EXPECT_EQ(plates(), expectedPlates);
    EXPECT_EQ(modules(), c.moduleStored ? expectedModules : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(, DiscoveryFaults, ::testing::ValuesIn(kDiscoveryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscoveryOverPty, TwoDevicesAtOneAddressAreToldAndNeitherIsStored) {
    addPlate(101, 4, 2, 1, "Hall");
    addGateway(500, 4, 2, "Stage");
    addPlate(102, 4, 3, 2, "Desk");
    // Each of the two answers a search of its own, and both answer each check.
    EXPECT_EQ(discover(), (QStringList{kTwoDevices, kTwoDevices}));
    EXPECT_EQ(plates(), expectedPlates.mid(1));
    EXPECT_EQ(gateways(), QStringList{});
}

namespace {

// Where on the bus (in the order devices answer searches) two plates with one identity stand among three
// others, or that two plates share only their UID, at different addresses.
enum class Twins { None, First, Middle, Last, UidOnly };

struct TwinCase {
    const char* name;
    Twins twins;
};

void PrintTo(const TwinCase& c, std::ostream* os) {
    *os << c.name;
}

class TwinDiscovery : public DiscoveryOverPty, public ::testing::WithParamInterface<TwinCase> {};

}  // namespace

// Clone > Replace Missing Plate gives a new plate the old one's identity: once the old one is back on
// the bus, both answer every search as one device. The run tells them, stores neither, and goes on
// searching: every other device is found and stored. Two plates that share only their UID are both
// stored, and told by their addresses.
TEST_P(TwinDiscovery, EveryOtherDeviceIsFoundAndTheTwinsAreTold) {
    const Twins twins = GetParam().twins;
    const QString twoAtOneAddress = QStringLiteral(
        "Two devices answer at room 4 device 1. Give one of them another address before using either.");
    const auto addTwins = [&] {
        if (twins == Twins::UidOnly) {
            addPlate(300, 4, 1, 7, "Old");
            addPlate(300, 6, 1, 8, "New");
            return;
        }
        addDevice(300, 4, 1, 2, 7, "Old");
        addDevice(300, 4, 1, 2, 8, "New");
    };
    if (twins == Twins::First)
        addTwins();
    addPlate(101, 5, 1, 1, "Hall");
    addModule(700, 7, 1, 2, "Porch", 0x0102);
    if (twins == Twins::Middle || twins == Twins::UidOnly)
        addTwins();
    addGateway(600, 6, 2, "Stage");
    if (twins == Twins::Last)
        addTwins();

    const QStringList told = discover();
    switch (twins) {
        case Twins::None:
            EXPECT_EQ(told, QStringList());
            EXPECT_EQ(info(), QStringLiteral("Finished searching. Found  3 devices ( 3 new)."));
            break;
        case Twins::UidOnly:
            EXPECT_EQ(told,
                      QStringList{"Two devices have the unique ID 300: room 4 device 1 and room 6 device 1. "
                                  "Give one of them another unique ID."});
            EXPECT_EQ(info(), QStringLiteral("Finished searching. Found  5 devices ( 5 new)."));
            break;
        default:
            EXPECT_EQ(told, QStringList{twoAtOneAddress});
            EXPECT_EQ(info(), QStringLiteral("Finished searching. Found  5 devices ( 3 new)."));
            break;
    }
    EXPECT_EQ(plates(), expectedPlates);
    EXPECT_EQ(modules(), expectedModules);
    EXPECT_EQ(gateways(), expectedGateways);
}

INSTANTIATE_TEST_SUITE_P(, TwinDiscovery,
                         ::testing::Values(TwinCase{"NoTwins", Twins::None},
                                           TwinCase{"TwinsFirst", Twins::First},
                                           TwinCase{"TwinsInTheMiddle", Twins::Middle},
                                           TwinCase{"TwinsLast", Twins::Last},
                                           TwinCase{"OneUidAtTwoAddresses", Twins::UidOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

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

namespace {

// The bus message of the run at which the cable is pulled: the n-th of its searches, or the n-th
// message of any kind (a check or a read of the first device found).
struct PullCase {
    const char* name;
    bool atASearch;
    int nth;
};

void PrintTo(const PullCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace

class DiscoveryCablePulled : public DiscoveryOverPty, public ::testing::WithParamInterface<PullCase> {};

// The cable pulled at a chosen moment of the run: the run ends, saying that the interface did not
// answer, within a second of the pull (as the link knows at once), and what it stored is each device's
// own.
TEST_P(DiscoveryCablePulled, EndsWithinASecondSayingTheInterfaceIsSilent) {
    const PullCase& c = GetParam();
    addPlate(101, 4, 1, 1, "Hall");
    addPlate(102, 4, 2, 2, "Desk");
    addPlate(103, 4, 3, 3, "Porch");
    // Pulled as the message reaches the interface: nothing answers it.
    qint64 pulledAtMs = -1;
    int seen = 0;
    const QRegularExpression busMessage(QStringLiteral("^([0-9A-Fa-f]{2}){2,}$"));
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (pulledAtMs >= 0 || !busMessage.match(line).hasMatch())
            return std::nullopt;
        seen += !c.atASearch || line.startsWith(QStringLiteral("F7"), Qt::CaseInsensitive);
        if (seen == c.nth) {
            pulledAtMs = env.clock.nowMs();
            pullCable();
        }
        return std::nullopt;
    });
    discover();
    const qint64 endedAtMs = env.clock.nowMs();
    ASSERT_GE(pulledAtMs, 0) << "the run ended before the pull";
    EXPECT_LT(endedAtMs - pulledAtMs, 1000);
    EXPECT_TRUE(info().startsWith(QStringLiteral("No answer from the interface."))) << info().toStdString();
    for (const QString& row : plates())
        EXPECT_TRUE(expectedPlates.contains(row)) << row.left(60).toStdString();
}

INSTANTIATE_TEST_SUITE_P(, DiscoveryCablePulled,
                         ::testing::Values(PullCase{"AtTheFirstSearch", true, 1},
                                           PullCase{"AtTheFirstCheck", false, 2},
                                           PullCase{"AtAMapRead", false, 10},
                                           PullCase{"AtTheSecondSearch", true, 2},
                                           PullCase{"AtTheLastSearch", true, 4}),
                         [](const auto& info) { return std::string(info.param.name); });
