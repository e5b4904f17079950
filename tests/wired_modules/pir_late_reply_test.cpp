// The PIR window's reads when a read gave up before: the sensor at the far end of a pty pair answers
// each read late (slower than the quiet time, within the time a read waits), AutoUpdate's read gives way
// to the user's click on Status or Download, and the given-up read's answer comes while the click's own
// read runs; or a read timed out earlier and a second device at the sensor's address answers the next one
// 40 ms after the sensor. The window shows and stores only what the sensor answered the user's own
// request, or refuses the read with its messages and changes nothing.
#include "common/clock.h"
#include "common/wait.h"
#include "database/database_test_support.h"
#include "link/link_hooks.h"
#include "pir_status_widgets.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"
#include "wired_fixture.h"
#include "wired_modules_registration.h"
#include "wired_pir_window.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kestal;
using namespace kestal::test;

namespace {

constexpr int kUid = 200;
constexpr int kRoom = 5;
constexpr int kDevice = 100;
constexpr int kPirType = 10;
constexpr int kAutoOffAddress = 11;
constexpr int kMapAddress = 256;
constexpr int kMapBytes = 120;
const QString kStatusRequest = QStringLiteral("240000000206");
// The sensor's auto-off time: 300 s.
const QByteArray kDeviceAutoOff = QByteArray::fromHex("2C01");
const QStringList kRefused{"Error communicating with the device (2).", "Error reading data from the device."};

// What the sensor reports, and what the window shows of it.
struct SensorStatus {
    QByteArray bytes;
    QColor lamp;
    QString timeOut;
};
const SensorStatus kStill{QByteArray::fromHex("000E1040FF00"), QColor(224, 224, 224),
                          QStringLiteral("Auto Off: 01:00:00")};
const SensorStatus kMovement{QByteArray::fromHex("01FFFF00004B"), QColor(0, 255, 0),
                             QStringLiteral("Exit Delay: 01:15")};

QByteArray sensorMap() {
    QByteArray map(kMapBytes, '\0');
    for (int i = 0; i < kMapBytes; ++i)
        map[i] = char((i * 5 + 3) & 0xFF);
    return map;
}

QString hexOf(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

const QString kStoredMap = QString(240, QLatin1Char('0'));

class PirOverPty : public WiredOverPty {
  protected:
    void SetUp() override {
        WiredOverPty::SetUp();
        registerWiredModuleWindows();
        bus.addDevice(kUid, kRoom, kDevice, kPirType);
        bus.setLiveStatus(kUid, kStill.bytes);
        bus.setMemory(kRoom, kDevice, 0, kAutoOffAddress, kDeviceAutoOff);
        bus.setMemory(kRoom, kDevice, 0, kMapAddress, sensorMap());
        runSqliteScript(
            project.database(),
            QStringLiteral("DELETE FROM canPIR;\n"
                           "INSERT INTO canPIR (UniqudId, RoomNumber, DeviceNumber, RoomName, Options, "
                           "autoOffTime, MapData) VALUES ('%1','%2','%3','Hall PIR','0',' 3725','%4');\n")
                .arg(kUid)
                .arg(kRoom)
                .arg(kDevice)
                .arg(kStoredMap));
        window = openWiredWindow<WiredPirWindow>();
        ASSERT_TRUE(window->deviceOnline());
        sim.clearReceived();
    }
    void TearDown() override { linkHooks().untickWiredPirAutoUpdate = {}; }

    template <class W = QWidget>
    W* control(const char* name) const {
        W* found = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString shownTimeOut() const { return control<QLabel>("lblTimeOut")->text(); }
    QColor shownLamp() const { return control<PirLamp>("PIRLED")->colour(); }
    QStringList autoOffBoxes() const {
        return {control<QLineEdit>("txtAutoOff_2")->text(), control<QLineEdit>("txtAutoOff_1")->text(),
                control<QLineEdit>("txtAutoOff_0")->text()};
    }
    QString storedRecord() const {
        return project.rows(QStringLiteral("SELECT autoOffTime || '|' || MapData FROM canPIR")).value(0);
    }
    int statusRequests() const { return int(sim.receivedLines().count(kStatusRequest)); }

    // AutoUpdate ticked with a click, as a user does; its first read goes out half a second later.
    void tickAutoUpdate() {
        auto* autoUpdate = control<QCheckBox>("chkRefresh");
        clickControl(autoUpdate);
        ASSERT_TRUE(autoUpdate->isChecked());
    }
    // `act` is done `afterMs` after AutoUpdate's first status request has reached the sensor, in that
    // read's wait for the sensor's answer.
    void actDuringTheFirstRead(qint64 afterMs, std::function<void()> act) {
        sim.addCommandHandler(
            [this, afterMs, act = std::move(act)](const QString& line) -> std::optional<QString> {
                if (line == kStatusRequest && !acted_) {
                    acted_ = true;
                    kestal::clock().callAt(kestal::clock().nowMs() + afterMs, window, act);
                }
                return std::nullopt;
            });
    }
    // Lets the reads and the sensor's late answers go on for `ms` on the test's clock.
    static void letRun(qint64 ms) {
        waitFor([] { return false; }, ms);
    }

    WiredPirWindow* window = nullptr;

  private:
    bool acted_ = false;
};

// How late the sensor answers each read.
class SlowSensor : public PirOverPty, public ::testing::WithParamInterface<int> {};

// Status clicked while AutoUpdate's read waits for a slow sensor: the read gives way, Status reads the
// sensor anew, and the window shows the sensor's answer to Status's own request (movement, which the
// sensor reports from the click on), not the given-up read's (no movement), however late either comes.
TEST_P(SlowSensor, StatusShowsTheAnswerToItsOwnRequest) {
    bus.answerReadsLate(GetParam());
    actDuringTheFirstRead(100, [this] {
        bus.setLiveStatus(kUid, kMovement.bytes);
        clickControl(control<QPushButton>("cmdStatus"));
    });
    tickAutoUpdate();
    letRun(3 * qint64(GetParam()) + 5000);

    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(shownTimeOut(), kMovement.timeOut);
    EXPECT_EQ(shownLamp(), kMovement.lamp);
    // The click took the focus from AutoUpdate, which stopped: AutoUpdate's read and Status's.
    EXPECT_FALSE(control<QCheckBox>("chkRefresh")->isChecked());
    EXPECT_EQ(statusRequests(), 2);
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
}

// Download clicked there instead: it reads the sensor's auto-off time and map whole and stores them.
TEST_P(SlowSensor, DownloadStoresTheSensorsBytes) {
    bus.answerReadsLate(GetParam());
    env.messages.answers = {MessageAnswer::Ok};
    actDuringTheFirstRead(100, [this] { clickControl(control<QPushButton>("cmdDownload")); });
    tickAutoUpdate();
    letRun(qint64(kMapBytes / 7 + 4) * GetParam() + 10000);

    EXPECT_EQ(env.messages.texts(), QStringList{"Overwrite the existing?"});
    EXPECT_EQ(autoOffBoxes(), (QStringList{"0", "5", "0"}));
    EXPECT_EQ(control<QLineEdit>("txtMapData")->text(), hexOf(sensorMap()));
    EXPECT_EQ(storedRecord(), QStringLiteral(" 300|") + hexOf(sensorMap()));
}

// A sensor answering in time (the read ends whole before the click goes out), one slower than the
// quiet time, one a second late and one just within the time a read waits.
INSTANTIATE_TEST_SUITE_P(AnswersLateMs, SlowSensor, ::testing::Values(30, 100, 1000, 7900));

// The sensor answers the read that gives way 7.9 s late and Status's own 0.1 s late: Status's request
// goes out only once the given-up read's answer came, so its own answer cannot come first and be taken
// for the given-up one's (with the given-up one taken for Status's).
TEST_F(PirOverPty, StatusAfterASlowerGivenUpReadShowsItsOwnAnswer) {
    int requests = 0;
    sim.addCommandHandler([this, &requests](const QString& line) -> std::optional<QString> {
        if (line == kStatusRequest)
            bus.answerReadsLate(++requests == 1 ? 7900 : 100);
        return std::nullopt;
    });
    actDuringTheFirstRead(100, [this] {
        bus.setLiveStatus(kUid, kMovement.bytes);
        clickControl(control<QPushButton>("cmdStatus"));
    });
    tickAutoUpdate();
    letRun(20000);

    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(shownTimeOut(), kMovement.timeOut);
    EXPECT_EQ(requests, 2);
}

// AutoUpdate's read gives way to the user's click while the sensor takes five seconds to answer it; the
// adapter is pulled and plugged back in meanwhile, and the user clicks Status at once: the sensor (now
// reporting movement) answers Status's request at once, and the given-up read's answer (no movement)
// still comes, after it, through the adapter that is back. The window shows Status's own answer.
TEST_F(PirOverPty, StatusJustAfterTheComebackShowsItsOwnAnswerWhileAGivenUpReadsAnswerStillComes) {
    int requests = 0;
    sim.addCommandHandler([this, &requests](const QString& line) -> std::optional<QString> {
        if (line == kStatusRequest)
            bus.answerReadsLate(++requests == 1 ? 5000 : 0);
        return std::nullopt;
    });
    actDuringTheFirstRead(100, [this] {
        clickControl(control<QCheckBox>("chkRefresh"));
        const qint64 now = kestal::clock().nowMs();
        kestal::clock().callAt(now + 1000, window, [this] { pullCable(); });
        kestal::clock().callAt(now + 2000, window, [this] {
            EXPECT_TRUE(plugCableBack());
            bus.setLiveStatus(kUid, kMovement.bytes);
            clickControl(control<QPushButton>("cmdStatus"));
        });
    });
    tickAutoUpdate();
    letRun(12000);

    EXPECT_EQ(requests, 2);
    EXPECT_EQ(shownTimeOut(), kMovement.timeOut) << sim.receivedLines().join(u' ').toStdString();
    EXPECT_EQ(shownLamp(), kMovement.lamp);
}

// The adapter pulled right behind AutoUpdate's request, before the interface could say "OK"; the sensor
// answers that request three seconds late, through the adapter that is back by then. The user clicks
// Status as soon as the adapter is back (the sensor now reporting movement, and answering at once): the
// window shows Status's own answer, not the one the pull cut off.
TEST_F(PirOverPty, StatusAfterAPullRightBehindAReadsRequestShowsItsOwnAnswer) {
    int requests = 0;
    sim.addCommandHandler([this, &requests](const QString& line) -> std::optional<QString> {
        if (line != kStatusRequest)
            return std::nullopt;
        bus.answerReadsLate(++requests == 1 ? 3000 : 1500);
        if (requests == 1) {
            pullCable();
            const qint64 now = kestal::clock().nowMs();
            kestal::clock().callAt(now + 1500, window, [this] {
                EXPECT_TRUE(plugCableBack());
                bus.setLiveStatus(kUid, kMovement.bytes);
                clickControl(control<QCheckBox>("chkRefresh"));
                clickControl(control<QPushButton>("cmdStatus"));
            });
        }
        return std::nullopt;
    });
    tickAutoUpdate();
    letRun(15000);

    EXPECT_EQ(requests, 2);
    EXPECT_EQ(shownTimeOut(), kMovement.timeOut) << sim.receivedLines().join(u' ').toStdString();
    EXPECT_EQ(shownLamp(), kMovement.lamp);
}

struct SecondReplyCase {
    const char* name;
    // A status read went unanswered (its time-out told) before the Download.
    bool readTimedOutBefore;
    // Another sensor at the sensor's address answers the auto-off read 40 ms after it.
    bool secondDevice;
};

void PrintTo(const SecondReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class SecondReplyToTheAutoOffRead : public PirOverPty,
                                    public ::testing::WithParamInterface<SecondReplyCase> {};

// The auto-off time is read with one request: a second reply to it is told as one to a read of many
// requests is (the wall plate's Download), and nothing is stored; without one, the sensor's time is.
TEST_P(SecondReplyToTheAutoOffRead, IsToldAndNothingIsStored) {
    const SecondReplyCase& c = GetParam();
    // Another sensor of the room whose auto-off time is 23414 s.
    bus.addDevice(kUid + 1, kRoom, kDevice + 1, kPirType);
    bus.setMemory(kRoom, kDevice + 1, 0, kAutoOffAddress, QByteArray::fromHex("765B"));
    bus.setMemory(kRoom, kDevice + 1, 0, kMapAddress, sensorMap());
    if (c.readTimedOutBefore) {
        bus.silenceDevice(1);
        env.messages.clear();
        clickControl(control<QPushButton>("cmdStatus"));
        ASSERT_EQ(env.messages.texts(), QStringList{"Error communicating with the device (2)."});
    }
    // The Download's check is the first answer, its auto-off read the second.
    if (c.secondDevice)
        bus.answerAgainFromDevice(kUid + 1, 1, 40);
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Ok};
    clickControl(control<QPushButton>("cmdDownload"));
    letRun(1000);

    if (c.secondDevice) {
        EXPECT_EQ(env.messages.texts(), kRefused);
        EXPECT_EQ(autoOffBoxes(), (QStringList{"1", "2", "5"}));
        EXPECT_EQ(storedRecord(), QStringLiteral(" 3725|") + kStoredMap);
    } else {
        EXPECT_EQ(env.messages.texts(), QStringList{"Overwrite the existing?"});
        EXPECT_EQ(autoOffBoxes(), (QStringList{"0", "5", "0"}));
        EXPECT_EQ(storedRecord(), QStringLiteral(" 300|") + hexOf(sensorMap()));
    }
}

INSTANTIATE_TEST_SUITE_P(, SecondReplyToTheAutoOffRead,
                         ::testing::Values(SecondReplyCase{"SecondDeviceAfterAReadThatTimedOut", true, true},
                                           SecondReplyCase{"SecondDevice", false, true},
                                           SecondReplyCase{"NoSecondDeviceAfterAReadThatTimedOut", true,
                                                           false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
