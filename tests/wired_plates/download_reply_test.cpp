// The wall plate's Download when the link carries a data reply twice, holds one back past its request's
// time-out, cuts or spoils one, or another device answers (also late, after the last request): the kivo-sim
// program at the far end of a pty pair, set up through its standard input. Each Download either leaves the
// map the plate holds in the project, or is refused with its messages and leaves the project's plate record
// as it was.
#include "support/clipped_text.h"
#include "support/kivo_sim_com_port.h"
#include "wired_fixture.h"

#include <gtest/gtest.h>

using namespace kestal;
using namespace kestal::test;

namespace {

constexpr int kMapBytes = 480;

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

struct DownloadCase {
    const char* name;
    // Given to kivo-sim before the Download.
    const char* fault;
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
    // A reply carried twice answers a request twice: which of the bytes are the plate's, nothing tells
    // once a second device may share the address.
    {"RepeatedBeforeTheNextOk", "fault wired-repeat 4 before", false, false},
    {"RepeatedAfterTheNextOk", "fault wired-repeat 4 after", false, false},
    {"LateBeforeTheNextDownloadsOk", "fault wired-hold 5 before", true, true},
    // The given-up request's reply is owed: the first reply after the next Download's first "OK" may be
    // it, and the one right behind it is that request's own.
    {"LateAfterTheNextDownloadsOk", "fault wired-hold 5 after", true, true},
    {"AnotherDeviceBeforeThePlate", "fault wired-foreign 101 5 1 also", false, true},
    {"AnotherDeviceInsteadOfThePlate", "fault wired-foreign 101 5 1 instead", false, false},
    // The tenth read's reply loses its last bytes, or carries a pair of digits that is no hex.
    {"ReplyCutShort", "fault wired-cut 10 6", false, false},
    {"PairThatIsNoHex", "fault wired-nonhex 10 3", false, false},
    // The 69th read is the last: after it, the other plate answers too, or the plate's reply comes again.
    {"SecondDeviceLateAfterTheLastRequest", "fault wired-second 101 69 30", false, false},
    {"LastReplyAgainAfterTheLastRequest", "fault wired-second 100 69 30", false, false},
    // Another plate at the plate's address answers the check too.
    {"SecondDeviceAnswersTheCheck",
     "fault wired-second 101 0 30",
     false,
     false,
     {"Two devices answer at room 4 device 1. Give one of them another address before using either."}},
};

}  // namespace

class PlateDownloadOverKivoSim : public ::testing::TestWithParam<DownloadCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(comPort.open(env, QStringLiteral(KIVO_SIM_PROGRAM)));
        // The plate, and another plate of the room whose map differs in every byte.
        simulator.write("wired-device 100 4 1 2");
        simulator.write("wired-device 101 4 2 2");
        simulator.write("wired-memory 100 0 100 " + hexOf(plateMap()).toLatin1());
        QByteArray other = plateMap();
        for (char& byte : other)
            byte = char(~byte);
        simulator.write("wired-memory 101 0 100 " + hexOf(other).toLatin1());
        simulator.command("received");
    }
    void TearDown() override { comPort.close(); }

    // The fault given to kivo-sim and taken before anything else reaches it.
    void fault(const char* command) {
        simulator.write(command);
        simulator.command("received");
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

    LinkTestEnvironment env;
    KivoSimComPort comPort;
    KivoSimProgram& simulator = comPort.simulator;
    WiredProject project{env.programFolder};
};

TEST_P(PlateDownloadOverKivoSim, TheMapIsThePlatesOrTheReadIsRefused) {
    const DownloadCase& c = GetParam();
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
    ASSERT_EQ(plateRecord(), recordWithMap(kStoredMap));
    fault(c.fault);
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
    fault("fault none");
    if (!window->deviceOnline())
        PlateWindowDriver::click(window, "cmdAYT");
    EXPECT_EQ(download(window), kTaken);
    EXPECT_EQ(plateRecord(), recordWithMap(hexOf(plateMap())));
}

INSTANTIATE_TEST_SUITE_P(, PlateDownloadOverKivoSim, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
