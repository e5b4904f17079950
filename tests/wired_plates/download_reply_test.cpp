// The wall plate's Download when the link carries a data reply twice, holds one back past its request's
// time-out, cuts or spoils one, another device answers (also late, after the last request), or the plate
// answers slowly after a Download the user cancelled: the simulated installation at the far end of a pty
// pair, on the test's clock. Each Download either leaves the map the plate holds in the project, or is
// refused with its messages and leaves the project's plate record as it was. One case drives the kivo-sim
// program itself, so its wired faults are known to reach the bus.
#include "common/clock.h"
#include "common/window_registry.h"
#include "link/uploading_dialog.h"
#include "support/clipped_text.h"
#include "support/kivo_sim_com_port.h"
#include "wired_fixture.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace kestal;
using namespace kestal::test;

namespace {

constexpr int kMapBytes = 480;
constexpr int kMapAddress = 256;
constexpr int kOtherPlateUid = 101;

// 69 reads of seven bytes: every read's bytes differ from every other's.
QByteArray plateMap() {
    QByteArray map(kMapBytes, '\0');
    for (int i = 0; i < kMapBytes; ++i)
        map[i] = char(i & 0xFF);
    return map;
}

QString hexOf(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

const QString kStoredMap = QString(960, QLatin1Char('0'));
const QStringList kRefused{"Error communicating with the device (2).", "Error reading data from the device."};
const QStringList kTaken{"Overwrite the existing?"};

using sim::SimWiredBus;

struct DownloadCase {
    const char* name;
    // Done to the simulated bus before the Download.
    std::function<void(SimWiredBus&)> fault;
    // A Download that gives up (a reply held past its time-out) runs first, and is told.
    bool givenUpFirst;
    // Whether the map read is the plate's (else the read is refused).
    bool taken;
    // What a refusal says, when not the read's two messages.
    QStringList refusal = kRefused;
};

void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.name;
}

// A Download asks the plate's are-you-there and then reads seven bytes per request: its fourth read asks
// for bytes 21 to 27, its fifth for 28 to 34, and the fifth read's answer is the sixth of the Download.
const DownloadCase kCases[] = {
    {"NoFault", [](SimWiredBus&) {}, false, true},
    // A reply carried twice answers a request twice: which of the bytes are the plate's, nothing tells
    // once a second device may share the address.
    {"RepeatedBeforeTheNextOk",
     [](SimWiredBus& bus) { bus.repeatReply(4, SimWiredBus::LatePlace::BeforeOk); }, false, false},
    {"RepeatedAfterTheNextOk", [](SimWiredBus& bus) { bus.repeatReply(4, SimWiredBus::LatePlace::AfterOk); },
     false, false},
    // A reply later than its read waited for it answers no request: ahead of the next Download's first
    // "OK" it is dropped (as anything before a request's "OK" is); behind it, it and that request's own
    // reply are two answers to one request.
    {"LateBeforeTheNextDownloadsOk",
     [](SimWiredBus& bus) { bus.holdBackReply(5, SimWiredBus::LatePlace::BeforeOk); }, true, true},
    {"LateAfterTheNextDownloadsOk",
     [](SimWiredBus& bus) { bus.holdBackReply(5, SimWiredBus::LatePlace::AfterOk); }, true, false},
    {"AnotherDeviceBeforeThePlate",
     [](SimWiredBus& bus) { bus.answerFromDevice(kOtherPlateUid, 1, 5, false); }, false, true},
    {"AnotherDeviceInsteadOfThePlate",
     [](SimWiredBus& bus) { bus.answerFromDevice(kOtherPlateUid, 1, 5, true); }, false, false},
    // The tenth read's reply loses its last bytes, or carries a pair of digits that is no hex.
    {"ReplyCutShort", [](SimWiredBus& bus) { bus.cutReply(10, 6); }, false, false},
    {"PairThatIsNoHex", [](SimWiredBus& bus) { bus.spoilReplyPair(10, 3); }, false, false},
    // The 69th read is the last: after it, the other plate answers too, or the plate's reply comes again.
    {"SecondDeviceLateAfterTheLastRequest",
     [](SimWiredBus& bus) { bus.answerAgainFromDevice(kOtherPlateUid, 69, 30); }, false, false},
    {"LastReplyAgainAfterTheLastRequest", [](SimWiredBus& bus) { bus.answerAgainFromDevice(100, 69, 30); },
     false, false},
    // Another plate at the plate's address answers a read 40 ms after the plate: a read of one request
    // is told as much as one of many.
    {"SecondDeviceLateAfterTheFirstRequest",
     [](SimWiredBus& bus) { bus.answerAgainFromDevice(kOtherPlateUid, 1, 40); }, false, false},
    // Another plate at the plate's address answers the check too.
    {"SecondDeviceAnswersTheCheck",
     [](SimWiredBus& bus) { bus.answerAgainFromDevice(kOtherPlateUid, 0, 30); },
     false,
     false,
     {"Two devices answer at room 4 device 1. Give one of them another address before using either."}},
};

}  // namespace

class PlateDownloadOverPty : public WiredOverPty {
  protected:
    void SetUp() override {
        WiredOverPty::SetUp();
        // The plate, and another plate of the room whose map differs in every byte.
        bus.addDevice(kOtherPlateUid, 4, 2, 2);
        bus.setMemory(4, 1, 0, kMapAddress, plateMap());
        QByteArray other = plateMap();
        for (char& byte : other)
            byte = char(~byte);
        bus.setMemory(4, 2, 0, kMapAddress, other);
    }

    QStringList download(CanPlateSetup* window) {
        env.messages.clear();
        env.messages.answers = {MessageAnswer::Ok};
        PlateWindowDriver::click(window, "cmdDownload");
        return env.messages.texts();
    }
    QStringList plateRecord() const {
        return project.rows(QStringLiteral(
            "SELECT UniqudId, RoomNumber, DeviceNumber, RoomName, Options, MapData FROM canPlate"));
    }
    static QStringList recordWithMap(const QString& map) { return {QStringLiteral("100|4|1|Hall|0|") + map}; }
};

class PlateDownloadFaults : public PlateDownloadOverPty,
                            public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(PlateDownloadFaults, TheMapIsThePlatesOrTheReadIsRefused) {
    const DownloadCase& c = GetParam();
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
    ASSERT_EQ(plateRecord(), recordWithMap(kStoredMap));
    c.fault(bus);
    if (c.givenUpFirst) {
        EXPECT_EQ(download(window), kRefused) << "the time-out is told";
        EXPECT_EQ(plateRecord(), recordWithMap(kStoredMap));
    }
    const QStringList told = download(window);
    if (c.taken) {
        EXPECT_EQ(told, kTaken);
        EXPECT_EQ(plateRecord(), recordWithMap(hexOf(plateMap())));
    } else {
        EXPECT_EQ(told, c.refusal);
        EXPECT_EQ(plateRecord(), recordWithMap(kStoredMap));
    }
    // A Download without a fault reads the plate whole (once the check, if it refused, found the plate).
    bus.clearLinkFaults();
    if (!window->deviceOnline())
        PlateWindowDriver::click(window, "cmdAYT");
    EXPECT_EQ(download(window), kTaken);
    EXPECT_EQ(plateRecord(), recordWithMap(hexOf(plateMap())));
}

INSTANTIATE_TEST_SUITE_P(, PlateDownloadFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plate that answers each read this late, within the time a read waits; a Download cancelled while it
// waits for the fifth reply, and the Download clicked again right after: the cancelled read's reply comes
// during the second Download, which takes none of it for its own.
class SlowPlateAfterACancel : public PlateDownloadOverPty, public ::testing::WithParamInterface<int> {
  protected:
    // Cancel is pressed in the progress dialog this long after the fifth read request, as a user does.
    static constexpr qint64 kCancelAfterMs = 300;

    void cancelAfterTheFifthRequest() {
        sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
            if (line.startsWith(QLatin1String("24")) && ++requests_ == 5)
                kestal::clock().callAt(kestal::clock().nowMs() + kCancelAfterMs, &sim, [] {
                    auto* dialog = WindowRegistry::loaded<UploadingDialog>();
                    ASSERT_TRUE(dialog && dialog->isVisible());
                    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")),
                                      Qt::LeftButton);
                });
            return std::nullopt;
        });
    }

    int requests_ = 0;
};

TEST_P(SlowPlateAfterACancel, TheNextDownloadStoresThePlatesMap) {
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    bus.answerReadsLate(GetParam());
    cancelAfterTheFifthRequest();
    env.messages.clear();
    // The Cancel's question answered Yes.
    env.messages.answers = {MessageAnswer::Yes};
    PlateWindowDriver::click(window, "cmdDownload");
    ASSERT_GE(requests_, 5) << "the Download was cancelled after its fifth read";
    EXPECT_EQ(plateRecord(), recordWithMap(kStoredMap));

    const qint64 clicked = kestal::clock().nowMs();
    EXPECT_EQ(download(window), kTaken);
    EXPECT_EQ(plateRecord(), recordWithMap(hexOf(plateMap())));
    // It waited for the cancelled read's reply, not for its whole time-out, before it read on.
    EXPECT_LT(kestal::clock().nowMs() - clicked, qint64(70 + 1) * GetParam() + 2000);
}

// Slower than the quiet time, one second, and just within the time a read waits.
INSTANTIATE_TEST_SUITE_P(AnswersLateMs, SlowPlateAfterACancel, ::testing::Values(100, 1000, 7900));

namespace {

// Refresh and Verify read with requests of their own; another plate at the plate's address answers the
// last of them (the name's, the map's) again 30 ms after the plate, after the read's last request.
struct LateSecondCase {
    const char* name;
    const char* button;
    // Answers before the one given again: the check, then 2 identity and 3 name reads, or 69 map reads.
    int goodAnswers;
    bool secondDevice;
};

void PrintTo(const LateSecondCase& c, std::ostream* os) {
    *os << c.name;
}

const LateSecondCase kLateSecondCases[] = {
    {"RefreshSecondDevice", "cmdRefresh", 5, true},
    {"Refresh", "cmdRefresh", 5, false},
    {"VerifySecondDevice", "cmdVerify", 69, true},
    {"Verify", "cmdVerify", 69, false},
};

class LateSecondDevice : public PlateDownloadOverPty, public ::testing::WithParamInterface<LateSecondCase> {
  protected:
    QString box(CanPlateSetup* window, const char* name) const {
        return window->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
};

}  // namespace

// Neither fills in or passes anything on replies of which one may be another device's: they wait out the
// quiet time after the last reply and say so.
TEST_P(LateSecondDevice, RefreshAndVerifyTellIt) {
    const LateSecondCase& c = GetParam();
    // The record holds the plate's map, so that Verify passes on the plate's replies alone; the plate
    // holds another identity and name than the record, the other plate others again.
    project.setPlates({QStringLiteral("100|4|1|Hall|0|") + hexOf(plateMap())});
    bus.setMemory(4, 1, 0, 1, QByteArray::fromHex("64000400"));
    bus.setMemory(4, 1, 0, 1008, deviceName("Porch"));
    bus.setMemory(4, 2, 0, 1, QByteArray::fromHex("65000900"));
    bus.setMemory(4, 2, 0, 1008, deviceName("Attic"));
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    window->findChild<QLineEdit*>(QStringLiteral("txtRoom"))->setText(QStringLiteral("4"));
    if (c.secondDevice)
        bus.answerAgainFromDevice(kOtherPlateUid, c.goodAnswers, 30);
    env.messages.clear();
    PlateWindowDriver::click(window, c.button);
    const QStringList told = env.messages.texts();
    const bool refresh = QByteArray(c.button) == "cmdRefresh";
    if (c.secondDevice) {
        const QStringList refused{"Error communicating with the device (2)."};
        EXPECT_EQ(told, refresh ? refused : refused + QStringList{"Verifiy Failed"});
        EXPECT_EQ(box(window, "txtName").trimmed(), QStringLiteral("Hall"));
    } else {
        EXPECT_EQ(told, refresh ? QStringList() : QStringList{"Verifiy Passed"});
        EXPECT_EQ(box(window, "txtName").trimmed(),
                  refresh ? QStringLiteral("Porch") : QStringLiteral("Hall"));
    }
    EXPECT_EQ(box(window, "txtUid"), QStringLiteral("100"));
}

INSTANTIATE_TEST_SUITE_P(, LateSecondDevice, ::testing::ValuesIn(kLateSecondCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plate whose every read is answered after a random time within the time a read waits, and a user who
// cancels some Downloads at random moments and clicks Download again at once: whatever the order of the
// late answers and the next Download's requests, each Download either stores the map the plate holds
// then (it changes between Downloads) or, cancelled, leaves the project as it was. Fixed seeds; a seed
// that fails becomes a case of its own.
class RandomlySlowPlate : public PlateDownloadOverPty, public ::testing::WithParamInterface<quint32> {
  protected:
    static constexpr int kDownloads = 4;
    static constexpr int kMaxLateMs = 7900;

    int randomBelow(int bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return int(state_ % quint32(bound));
    }
    // Each read request is answered after its own random time; in a Download that is to be cancelled,
    // Cancel is pressed a random time after a random one of its requests.
    void answerAtRandomAndCancel() {
        sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
            if (!line.startsWith(QLatin1String("24")))
                return std::nullopt;
            bus.answerReadsLate(randomBelow(kMaxLateMs + 1));
            if (++requests_ == cancelAtRequest_)
                kestal::clock().callAt(kestal::clock().nowMs() + randomBelow(kMaxLateMs), &sim, [] {
                    auto* dialog = WindowRegistry::loaded<UploadingDialog>();
                    if (dialog && dialog->isVisible())
                        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")),
                                          Qt::LeftButton);
                });
            return std::nullopt;
        });
    }

    quint32 state_ = 1;
    int requests_ = 0;
    int cancelAtRequest_ = -1;
};

TEST_P(RandomlySlowPlate, EachDownloadStoresThePlatesMapOrNothing) {
    state_ = GetParam();
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    answerAtRandomAndCancel();
    QString stored = kStoredMap;
    for (int download = 0; download < kDownloads; ++download) {
        SCOPED_TRACE(download);
        QByteArray map = plateMap();
        for (char& byte : map)
            byte = char(byte + 17 * (download + 1));
        bus.setMemory(4, 1, 0, kMapAddress, map);
        const bool cancelled = randomBelow(2) == 0;
        requests_ = 0;
        cancelAtRequest_ = cancelled ? 1 + randomBelow(69) : -1;
        // Each box gets its first button: Cancel's question Yes, the overwrite question OK.
        env.messages.clear();
        env.messages.answers.clear();
        PlateWindowDriver::click(window, "cmdDownload");
        const QStringList told = env.messages.texts();
        if (told.contains(QStringLiteral("Overwrite the existing?")))
            stored = hexOf(map);
        EXPECT_TRUE(cancelled || told == kTaken) << told.join(u'|').toStdString();
        EXPECT_EQ(plateRecord(), recordWithMap(stored));
    }
}

INSTANTIATE_TEST_SUITE_P(Seed, RandomlySlowPlate, ::testing::Values(3u, 17u, 2024u));

// The kivo-sim program at the pty's far end, set up through its standard input: a plate that answers
// each read 100 ms late (fault wired-slow) is read whole by Refresh, and a reply carried twice (fault
// wired-repeat) refuses it; "fault none" ends both.
class PlateOverKivoSim : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(comPort.open(env, QStringLiteral(KIVO_SIM_PROGRAM)));
        simulator.write("wired-device 100 4 1 2");
        simulator.write("wired-memory 100 0 1 " + hexOf(QByteArray::fromHex("E8030400")).toLatin1());
        simulator.write("wired-memory 100 0 3F0 " + hexOf(deviceName("Porch")).toLatin1());
        simulator.command("received");
    }
    void TearDown() override { comPort.close(); }

    QStringList refresh(CanPlateSetup* window) {
        env.messages.clear();
        window->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Hall"));
        PlateWindowDriver::click(window, "cmdRefresh");
        return env.messages.texts();
    }
    QString name(CanPlateSetup* window) const {
        return window->findChild<QLineEdit*>(QStringLiteral("txtName"))->text().trimmed();
    }

    LinkTestEnvironment env;
    KivoSimComPort comPort;
    KivoSimProgram& simulator = comPort.simulator;
    WiredProject project{env.programFolder};
};

TEST_F(PlateOverKivoSim, ASlowPlateIsReadWholeAndARepeatedReplyRefused) {
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    simulator.write("fault wired-slow 100");
    simulator.command("received");
    EXPECT_EQ(refresh(window), QStringList());
    EXPECT_EQ(name(window), QStringLiteral("Porch"));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("txtUid"))->text(), QStringLiteral("1000"));

    simulator.write("fault none");
    simulator.write("fault wired-repeat 1 after");
    simulator.command("received");
    EXPECT_EQ(refresh(window), QStringList{"Error communicating with the device (2)."});
    EXPECT_EQ(name(window), QStringLiteral("Hall"));
}
