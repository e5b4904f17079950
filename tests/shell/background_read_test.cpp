// The wired PIR window's AutoUpdate reads its sensor's status every half second while the user works in
// other windows, the installation at the far end of a pty answering each line 30 to 80 ms late. Such a
// read is no transfer: what the user does in another window while it waits for its sensor waits for the
// read's short exchange and then goes out whole, never between the request and its reply, and nothing
// is turned away. A transfer the user started (Refresh Room) still turns a click away with the notice.
#include "../database/database_test_support.h"
#include "common/transfer_activity.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/link_state.h"
#include "main_window_fixture.h"
#include "program_subsystems.h"
#include "sim_on_com_port.h"
#include "sim_wired_bus.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"
#include "wired_modules/pir_status_widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kestal;

namespace {

constexpr int kRoom = 4;
constexpr int kSensorUid = 200;
constexpr int kSensorDevice = 100;
constexpr int kSensorType = 10;
const QString kStatusRequest = QStringLiteral("240000000206");
const QString kWaitForTheTransfer = QStringLiteral("Please wait until the transfer in progress has ended.");
// How late the installation answers each line, in turn.
constexpr int kLateMs[] = {30, 55, 80, 42, 67};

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

class BackgroundReadTest : public test::MainWindowFixture {
  protected:
    BackgroundReadTest() {
        registerProgramSubsystems();
        bus.addDevice(kSensorUid, kRoom, kSensorDevice, kSensorType);
        bus.setLiveStatus(kSensorUid, kStill.bytes);
        comPort.sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
            observe(line);
            return std::nullopt;
        });
        // The packet line of the sensor's data reply answers the read.
        QObject::connect(&comPort.sim, &sim::SimInstallation::transmit, &comPort.sim,
                         [this](const QByteArray& bytes) {
                             if (bytes.contains('*'))
                                 readOpen_ = false;
                         });
    }

    // The room editor on room 4, the diagnostic console, and the PIR window on its sensor with AutoUpdate
    // ticked, as a user opens them; the installation answers late from now on.
    void openWindows() {
        setRooms(QStringLiteral("RoomNumber, RoomName"), {QStringLiteral("%1, 'Kitchen'").arg(kRoom)});
        test::runSqliteScript(
            defaultDatabase(),
            QStringLiteral("DELETE FROM canPIR;\n"
                           "INSERT INTO canPIR (UniqudId, RoomNumber, DeviceNumber, RoomName, Options, "
                           "autoOffTime, MapData) VALUES ('%1','%2','%3','Hall PIR','0',' 3725','%4');\n")
                .arg(kSensorUid)
                .arg(kRoom)
                .arg(kSensorDevice)
                .arg(QString(240, QLatin1Char('0'))));
        ASSERT_NE(loadMainWindow(), nullptr);
        ASSERT_TRUE(comPort.open());
        for (const char* item : {"mnuDiag", "mnuChannelControls", "mnuWiredPIR"})
            openMenu(QString::fromLatin1(item));
        pir_ = window(QStringLiteral("frmWiredPIR"));
        ASSERT_NE(pir_, nullptr);
        waitFor([this] { return QGuiApplication::focusWindow() == pir_->windowHandle(); }, 1000);
        waitFor([] { return false; }, 1000);
        late_ = true;
        test::clickControl(autoUpdate());
        ASSERT_TRUE(autoUpdate()->isChecked());
    }

    static QWidget* window(const QString& name) {
        for (QWidget* loaded : WindowRegistry::loadedWindows()) {
            if (loaded->objectName() == name)
                return loaded;
        }
        return nullptr;
    }
    template <class W = QAbstractButton>
    static W* control(const QString& windowName, const QString& name) {
        QWidget* target = window(windowName);
        W* found = target ? target->findChild<W*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << windowName.toStdString() << " " << name.toStdString();
        return found;
    }
    QCheckBox* autoUpdate() const { return pir_->findChild<QCheckBox*>(QStringLiteral("chkRefresh")); }
    void openMenu(const QString& item) {
        QAction* action = menuItem(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        action->trigger();
        processPendingEvents();
    }

    // The status the PIR window shows.
    void expectShown(const SensorStatus& status) const {
        EXPECT_EQ(pir_->findChild<PirLamp*>(QStringLiteral("PIRLED"))->colour(), status.lamp);
        EXPECT_EQ(pir_->findChild<QLabel*>(QStringLiteral("lblTimeOut"))->text(), status.timeOut);
    }

    // Each status read is "tcan" and the request, one right after the other.
    static void expectReadsWhole(const QStringList& lines) {
        int reads = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i] != QLatin1String("tcan"))
                continue;
            ++reads;
            EXPECT_EQ(lines.value(i + 1), kStatusRequest) << "after line " << i;
        }
        EXPECT_GT(reads, 0);
    }

    // Lets the reads go on until `done` holds (on the test's clock).
    static bool readOnUntil(const std::function<bool()>& done) { return waitFor(done, 120000); }

    // `act` is done once inside each of the next `times` status reads: while the read waits for the
    // interface's "Data?" and, in the next read, while it waits for the sensor's reply, in turn.
    void actInsideReads(int times, std::function<void()> act) {
        actsLeft_ = times;
        act_ = std::move(act);
        betweenRequestAndReply_.clear();
    }

    int count(const QString& line) const { return int(comPort.sim.receivedLines().count(line)); }

    test::SimOnComPort comPort{env};
    sim::SimWiredBus bus{comPort.sim};
    QWidget* pir_ = nullptr;
    // How often the act ran while a read was under way, and lines that went between a read's request and
    // its reply.
    int actsInsideReads_ = 0;
    QStringList betweenRequestAndReply_;

  private:
    void observe(const QString& line) {
        if (late_)
            comPort.sim.setFault(sim::Fault::LatePrompt, kLateMs[lines_++ % std::size(kLateMs)], 1);
        const bool announce = line == QLatin1String("tcan");
        const bool request = line == kStatusRequest;
        if (readOpen_ && !request)
            betweenRequestAndReply_ << line;
        readOpen_ = readOpen_ || announce;
        if (actsLeft_ > 0 && (announce || request) && (reads_ % 2 == 0) == announce) {
            --actsLeft_;
            // In the read's wait, as the user's input arrives.
            QTimer::singleShot(0, &comPort.sim, [this] {
                actsInsideReads_ += TransferActivity::isRunning();
                act_();
            });
        }
        reads_ += request;
    }

    bool late_ = false;
    bool readOpen_ = false;
    int lines_ = 0;
    int reads_ = 0;
    int actsLeft_ = 0;
    std::function<void()> act_;
};

// Off in the room editor clicked during 30 reads: every click sends its `off`, after the read's reply;
// nobody is told to wait; the reads go on whole and the window shows what the sensor reports, also once
// it changed half-way.
TEST_F(BackgroundReadTest, OffClickedDuringTheStatusReadsGoesOutEveryTimeAfterTheReadsReply) {
    openWindows();
    auto* off = control(QStringLiteral("Channel"), QStringLiteral("Command3_0"));
    ASSERT_NE(off, nullptr);
    comPort.sim.clearReceived();
    actInsideReads(30, [off] { QTest::mouseClick(off, Qt::LeftButton); });
    ASSERT_TRUE(readOnUntil([this] { return actsInsideReads_ >= 15; }));
    expectShown(kStill);
    bus.setLiveStatus(kSensorUid, kMovement.bytes);
    ASSERT_TRUE(readOnUntil([this] { return actsInsideReads_ >= 30; }));
    // Two reads more: the last click's line has gone out, and the window shows what the sensor reports.
    const int requests = count(kStatusRequest);
    ASSERT_TRUE(readOnUntil([&] { return count(kStatusRequest) >= requests + 2; }));
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 1000);

    EXPECT_EQ(actsInsideReads_, 30);
    EXPECT_EQ(count(QStringLiteral("off")), 30);
    EXPECT_EQ(betweenRequestAndReply_, QStringList());
    expectReadsWhole(comPort.sim.receivedLines());
    EXPECT_EQ(env.messages.texts(), QStringList());
    expectShown(kMovement);
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("Channel"))), QStringList());
    EXPECT_EQ(test::clippedTexts(pir_), QStringList());
}

}  // namespace
