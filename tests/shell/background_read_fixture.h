#pragma once
// The program as a user has it while the wired PIR window's AutoUpdate reads its sensor's status every
// half second: the room editor on room 4, the diagnostic console and the PIR window open, the
// simulated installation at the far end of a pty answering each line 30 to 80 ms late (or the sensor's
// requests as late as a test asks). A test acts inside a read's wait, where the user's input meets it,
// through the window system (support/user_gestures.h), and can pull the cable and plug it back, also as
// the installation takes a chosen line (PullableInstallation).
#include "main_window_fixture.h"
#include "pullable_installation.h"
#include "sim_on_com_port.h"
#include "sim_wired_bus.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QCheckBox;

namespace kestal::test {

inline constexpr int kSensorRoom = 4;
inline constexpr int kSensorUid = 200;
inline constexpr int kSensorDevice = 100;
inline constexpr int kSensorType = 10;
// The PIR window's status request, as the installation receives it.
inline const QString kStatusRequest = QStringLiteral("240000000206");
inline const QString kWaitForTheTransfer =
    QStringLiteral("Please wait until the transfer in progress has ended.");

// What the sensor reports, and what the window shows of it.
struct SensorStatus {
    QByteArray bytes;
    QColor lamp;
    QString timeOut;
};
extern const SensorStatus kSensorStill;
extern const SensorStatus kSensorMovement;

// A loaded window by name, and a control of it.
QWidget* window(const QString& name);
template <class W = QAbstractButton>
W* control(const QString& windowName, const QString& name) {
    QWidget* target = window(windowName);
    W* found = target ? target->findChild<W*>(name) : nullptr;
    EXPECT_NE(found, nullptr) << windowName.toStdString() << " " << name.toStdString();
    return found;
}

class BackgroundReadFixture : public MainWindowFixture {
  protected:
    BackgroundReadFixture();

    // The room editor on room 4, the diagnostic console, and the PIR window on its sensor with
    // AutoUpdate ticked, as a user opens them; the installation answers late from now on. The project
    // holds `moreRooms` too (SQL values of RoomNumber and RoomName).
    void openWindows(const QStringList& moreRooms = {});
    QCheckBox* autoUpdate() const;
    // The status the PIR window shows.
    void expectShown(const SensorStatus& status) const;
    // Each status read is "tcan" and the request, one right after the other.
    static void expectReadsWhole(const QStringList& lines);
    // Lets the reads go on until `done` holds (on the test's clock).
    static bool readOnUntil(const std::function<bool()>& done);

    // `act` is done once inside each of the next `times` status reads: while the read waits for the
    // interface's "Data?" and, in the next read, while it waits for the sensor's reply, in turn.
    void actInsideReads(int times, std::function<void()> act);
    // `act` is done once, in the wait that follows the line for which `at` first holds.
    void actAfterLine(std::function<bool(const QString&)> at, std::function<void()> act);
    // `act` is done once, while the next status read waits for the sensor's reply.
    void actInTheNextStatusRead(std::function<void()> act);

    int count(const QString& line) const;
    // When the line first reached the installation at or after `sinceMs` (the test's clock), -1 if not.
    qint64 firstLineAfter(const QString& line, qint64 sinceMs) const;
    // The next status request is answered (the interface's "OK" and the sensor's reply) this late.
    void answerNextRequestLate(int ms) { nextRequestLateMs_ = ms; }
    // Every status request is answered this late from now on (0: as any other line).
    void answerEveryRequestLate(int ms) { everyRequestLateMs_ = ms; }
    // Whether a status read waits for its answer now.
    bool readOnTheLine() const { return readOpen_; }
    // Runs as each read request of a wired read (the message after "tcan", a status request among them)
    // reaches the installation, before the sensor answers it: a test sets how the sensor answers it.
    void onEveryReadRequest(std::function<void(const QString& request)> hook) {
        readRequestHook_ = std::move(hook);
    }

    PullableInstallation installation{PulledLink::ComPort, env};
    SimOnComPort& comPort = *installation.comPort();
    sim::SimWiredBus bus{comPort.sim};
    QWidget* pir_ = nullptr;
    // How often the act ran while a transfer or read was under way, and lines that went between a read's
    // request and its reply.
    int actsInside_ = 0;
    QStringList betweenRequestAndReply_;

  private:
    void observe(const QString& line);

    bool late_ = false;
    bool afterAnnounce_ = false;
    std::function<void(const QString&)> readRequestHook_;
    int nextRequestLateMs_ = 0;
    int everyRequestLateMs_ = 0;
    bool readOpen_ = false;
    int lines_ = 0;
    int reads_ = 0;
    int actsLeft_ = 0;
    std::function<bool(const QString&)> actAt_;
    std::function<void()> act_;
};

}  // namespace kestal::test
