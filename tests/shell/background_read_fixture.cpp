/*
 * Stands between the program and the simulated installation to time what a test does against the
 * status reads. Each line the installation receives passes through one observer, which sets how
 * late it is answered, tracks whether a read is open and starts the test's act from the event
 * loop; transmitted bytes close the read. Opening the windows comes first: it sets the PIR window
 * the other helpers look into, and only then does the lateness begin.
 */
#include "background_read_fixture.h"

#include "../database/database_test_support.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "program_subsystems.h"
#include "support/user_gestures.h"
#include "wired_modules/pir_status_widgets.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace kestal::test {

namespace {

// How late the installation answers each line, in turn.
constexpr int kLateMs[] = {30, 55, 80, 42, 67};

}  // namespace

const SensorStatus kSensorStill{QByteArray::fromHex("000E1040FF00"), QColor(224, 224, 224),
                                QStringLiteral("Auto Off: 01:00:00")};
const SensorStatus kSensorMovement{QByteArray::fromHex("01FFFF00004B"), QColor(0, 255, 0),
                                   QStringLiteral("Exit Delay: 01:15")};

QWidget* window(const QString& name) {
    return WindowRegistry::byName(name);
}

BackgroundReadFixture::BackgroundReadFixture() {
    registerProgramSubsystems();
    bus.addDevice(kSensorUid, kSensorRoom, kSensorDevice, kSensorType);
    bus.setLiveStatus(kSensorUid, kSensorStill.bytes);
    // Returning no answer leaves the reply to the simulation; this handler only watches.
    comPort.sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
        observe(line);
        return std::nullopt;
    });
    // The interface's "OK" to the request and the packet line of the sensor's data reply after it
    // answer the read.
    QObject::connect(&comPort.sim, &sim::SimInstallation::transmit, &comPort.sim,
                     [this](const QByteArray& bytes) {
                         // Both marks must come in the same transmission: an "OK" alone, as other
                         // lines get, leaves the read open.
                         if (bytes.contains("OK") && bytes.contains('*'))
                             readOpen_ = false;
                     });
}

void BackgroundReadFixture::openWindows(const QStringList& moreRooms) {
    setRooms(QStringLiteral("RoomNumber, RoomName"),
             QStringList{QStringLiteral("%1, 'Kitchen'").arg(kSensorRoom)} + moreRooms);
    runSqliteScript(
        defaultDatabase(),
        QStringLiteral("DELETE FROM canPIR;\n"
                       "INSERT INTO canPIR (UniqudId, RoomNumber, DeviceNumber, RoomName, Options, "
                       "autoOffTime, MapData) VALUES ('%1','%2','%3','Hall PIR','0',' 3725','%4');\n")
            .arg(kSensorUid)
            .arg(kSensorRoom)
            .arg(kSensorDevice)
            .arg(QString(240, QLatin1Char('0'))));
    ASSERT_NE(loadMainWindow(), nullptr);
    ASSERT_TRUE(comPort.open());
    clickMenu({QStringLiteral("mnuHelp"), QStringLiteral("mnuDiag")});
    clickMenu({QStringLiteral("mnuControls"), QStringLiteral("mnuChannelControls")});
    clickMenu({QStringLiteral("mnuControls"), QStringLiteral("mnuCanMain"), QStringLiteral("mnuWiredPIR")});
    pir_ = window(QStringLiteral("frmWiredPIR"));
    ASSERT_NE(pir_, nullptr);
    waitFor([this] { return QGuiApplication::focusWindow() == pir_->windowHandle(); }, 1000);
    // A condition that never holds lets the program run for the full second, so traffic from
    // opening the windows is over before answers turn late.
    waitFor([] { return false; }, 1000);
    late_ = true;
    clickControl(autoUpdate());
    ASSERT_TRUE(autoUpdate()->isChecked());
}

QCheckBox* BackgroundReadFixture::autoUpdate() const {
    return pir_->findChild<QCheckBox*>(QStringLiteral("chkRefresh"));
}

void BackgroundReadFixture::expectShown(const SensorStatus& status) const {
    EXPECT_EQ(pir_->findChild<PirLamp*>(QStringLiteral("PIRLED"))->colour(), status.lamp);
    EXPECT_EQ(pir_->findChild<QLabel*>(QStringLiteral("lblTimeOut"))->text(), status.timeOut);
}

void BackgroundReadFixture::expectReadsWhole(const QStringList& lines) {
    int reads = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != QLatin1String("tcan"))
            continue;
        ++reads;
        // Past the end this yields an empty string, so a "tcan" that comes last with no request
        // fails here.
        EXPECT_EQ(lines.value(i + 1), kStatusRequest) << "after line " << i;
    }
    // Without this, a list with no reads at all would pass.
    EXPECT_GT(reads, 0);
}

bool BackgroundReadFixture::readOnUntil(const std::function<bool()>& done) {
    return waitFor(done, 120000);
}

void BackgroundReadFixture::actInsideReads(int times, std::function<void()> act) {
    // The count of reads is not reset, so whether the first act falls on "tcan" or on the request
    // depends on the reads already seen.
    actsLeft_ = times;
    act_ = std::move(act);
    betweenRequestAndReply_.clear();
}

void BackgroundReadFixture::actAfterLine(std::function<bool(const QString&)> at, std::function<void()> act) {
    actAt_ = std::move(at);
    act_ = std::move(act);
}

void BackgroundReadFixture::actInTheNextStatusRead(std::function<void()> act) {
    actAfterLine([](const QString& line) { return line == kStatusRequest; }, std::move(act));
}

int BackgroundReadFixture::count(const QString& line) const {
    return int(comPort.sim.receivedLines().count(line));
}

qint64 BackgroundReadFixture::firstLineAfter(const QString& line, qint64 sinceMs) const {
    for (const sim::SimInstallation::TimedLine& timed : comPort.sim.timedLines())
        if (timed.line == line && timed.atMs >= sinceMs)
            return timed.atMs;
    return -1;
}

void BackgroundReadFixture::observe(const QString& line) {
    if (late_) {
        const bool request = line == kStatusRequest;
        // A one-time delay is used up by the request that takes it and goes before the standing
        // one. Other lines cycle through the table: the first waits 30 ms, the fifth 67, the sixth
        // 30 again. Requests with a delay of their own do not advance the cycle.
        const int lateMs = request && nextRequestLateMs_ > 0    ? std::exchange(nextRequestLateMs_, 0)
                           : request && everyRequestLateMs_ > 0 ? everyRequestLateMs_
                                                                : kLateMs[lines_++ % std::size(kLateMs)];
        comPort.sim.setFault(sim::Fault::LatePrompt, lateMs, 1);
    }
    const bool announce = line == QLatin1String("tcan");
    const bool request = line == kStatusRequest;
    // The bus message behind "tcan": a read request is one with the read-memory code.
    if (std::exchange(afterAnnounce_, announce) && line.startsWith(QLatin1String("24")) && readRequestHook_)
        readRequestHook_(line);
    // Checked before "tcan" opens the read, so a read's own announcement is not recorded, but a
    // second one inside an open read is.
    if (readOpen_ && !request)
        betweenRequestAndReply_ << line;
    readOpen_ = readOpen_ || announce;
    // With 0 requests seen, the act falls on "tcan" and not on its request; with 1 seen, "tcan" is
    // passed over and the request matches.
    const bool inRead = actsLeft_ > 0 && (announce || request) && (reads_ % 2 == 0) == announce;
    if (inRead || (actAt_ && actAt_(line))) {
        actsLeft_ -= inRead;
        actAt_ = nullptr;
        // In the wait that follows, as the user's input arrives.
        QTimer::singleShot(0, &comPort.sim, [this] {
            // Counts the act only if a transfer or read is running as it fires, so a mistimed act
            // shows as a missing count.
            actsInside_ += TransferActivity::isRunning();
            act_();
        });
    }
    // Counted last, so a read's "tcan" and its request are judged by the same number.
    reads_ += request;
}

}  // namespace kestal::test
