// The wired PIR window's AutoUpdate reads its sensor's status every half second while the user works in
// other windows, the installation at the far end of a pty answering each line 30 to 80 ms late. Such a
// read is no transfer: it gives way to what the user does in another window while it waits for its
// sensor. A read answered in time ends whole first, never split between its request and its reply; a slow
// or silent sensor's read is given up within a quarter of a second, without a word. Nothing is turned
// away. A transfer the user started (Refresh Room, the sensor's upload) still turns the other windows
// away with the notice.
#include "background_read_fixture.h"
#include "common/clock.h"
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
#include "link/com_port_link.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"
#include "transfer_recording.h"
#include "wired_modules/pir_status_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <utility>

using namespace kestal;
using namespace kestal::test;

namespace {

class BackgroundReadTest : public BackgroundReadFixture {};

// Off in the room editor clicked during 30 reads: every click sends its `off`, after the read's reply;
// nobody is told to wait; the reads go on whole and the window shows what the sensor reports, also once
// it changed half-way.
TEST_F(BackgroundReadTest, OffClickedDuringTheStatusReadsGoesOutEveryTimeAfterTheReadsReply) {
    openWindows();
    auto* off = control(QStringLiteral("Channel"), QStringLiteral("Command3_0"));
    ASSERT_NE(off, nullptr);
    comPort.sim.clearReceived();
    actInsideReads(30, [off] { QTest::mouseClick(off, Qt::LeftButton); });
    ASSERT_TRUE(readOnUntil([this] { return actsInside_ >= 15; }));
    expectShown(kSensorStill);
    bus.setLiveStatus(kSensorUid, kSensorMovement.bytes);
    ASSERT_TRUE(readOnUntil([this] { return actsInside_ >= 30; }));
    // Two reads more: the last click's line has gone out, and the window shows what the sensor reports.
    const int requests = count(kStatusRequest);
    ASSERT_TRUE(readOnUntil([&] { return count(kStatusRequest) >= requests + 2; }));
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 1000);

    EXPECT_EQ(actsInside_, 30);
    EXPECT_EQ(count(QStringLiteral("off")), 30);
    EXPECT_EQ(betweenRequestAndReply_, QStringList());
    expectReadsWhole(comPort.sim.receivedLines());
    EXPECT_EQ(env.messages.texts(), QStringList());
    expectShown(kSensorMovement);
    EXPECT_EQ(clippedTexts(window(QStringLiteral("Channel"))), QStringList());
    EXPECT_EQ(clippedTexts(pir_), QStringList());
}

// A transfer the user started, while AutoUpdate is ticked, and what the user does in another window in
// the middle of it.
struct TransferCase {
    const char* name;
    QString starter;
    QString button;
    // The line of the transfer in whose wait the user acts, and how often it has gone out by then.
    QString actAfter;
    int occurrence;
    std::function<void()> act;
    // The line the act would send.
    QString actLine;
};

void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name;
}

class BackgroundReadTransferTest : public BackgroundReadTest,
                                   public ::testing::WithParamInterface<TransferCase> {};

// It still turns the act away with the notice, nothing of the act goes out, and no status read goes into
// the transfer.
TEST_P(BackgroundReadTransferTest, ATransferTheUserStartedStillTurnsTheOtherWindowsAwayAndTakesNoRead) {
    const TransferCase& c = GetParam();
    openWindows();
    comPort.sim.clearReceived();
    auto seen = std::make_shared<int>(0);
    actAfterLine([c, seen](const QString& line) { return line == c.actAfter && ++*seen == c.occurrence; },
                 c.act);
    QTest::mouseClick(control(c.starter, c.button), Qt::LeftButton);
    // The transfer has ended; no read follows.
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 1000);

    const QStringList lines = comPort.sim.receivedLines();
    EXPECT_EQ(actsInside_, 1);
    EXPECT_EQ(lines.count(c.actLine), 0);
    EXPECT_EQ(lines.count(kStatusRequest), 0);
    EXPECT_EQ(env.messages.texts(), QStringList{kWaitForTheTransfer});
    EXPECT_EQ(clippedTexts(window(QStringLiteral("Channel"))), QStringList());
    EXPECT_EQ(clippedTexts(window(QStringLiteral("Diagnostic"))), QStringList());
}

void clickOff() {
    QTest::mouseClick(control(QStringLiteral("Channel"), QStringLiteral("Command3_0")), Qt::LeftButton);
}

void enterVerInTheConsole() {
    auto* input = control<QLineEdit>(QStringLiteral("Diagnostic"), QStringLiteral("Text2"));
    QTest::keyClicks(input, QStringLiteral("VER"));
    QTest::keyClick(input, Qt::Key_Return);
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, BackgroundReadTransferTest,
    ::testing::Values(
        // The room editor's own refresh disables it: the console is used meanwhile.
        TransferCase{"RefreshRoom", QStringLiteral("Channel"), QStringLiteral("Command5"),
                     QStringLiteral("ADD:9"), 3, enterVerInTheConsole, QStringLiteral("VER")},
        // The PIR window's own upload, and Off in the room editor.
        TransferCase{"SensorUpload", QStringLiteral("frmWiredPIR"), QStringLiteral("cmdUpdate"),
                     QStringLiteral("tcan"), 5, clickOff, QStringLiteral("off")}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

// What the user does in another window while a status read waits: a line typed into the console and
// Enter, Off clicked through the window system, Refresh Room clicked. It goes out after the read's reply, as
// it goes out with no read under way, and nobody is told to wait.
struct GestureCase {
    const char* name;
    std::function<void()> act;
};

void PrintTo(const GestureCase& c, std::ostream* os) {
    *os << c.name;
}

class BackgroundReadGestureTest : public BackgroundReadTest,
                                  public ::testing::WithParamInterface<GestureCase> {};

TEST_P(BackgroundReadGestureTest, WhatTheUserDoesDuringAReadGoesOutWholeAfterIt) {
    const GestureCase& c = GetParam();
    openWindows();
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 1000);
    comPort.sim.clearReceived();
    c.act();
    waitFor([] { return false; }, 2000);
    const QStringList untouched = comPort.sim.receivedLines();
    ASSERT_FALSE(untouched.isEmpty());

    // The PIR window made the active one again gives the interface its sensor's address.
    for (const char* name : {"KIVO", "frmWiredPIR"}) {
        QWidget* next = window(QString::fromLatin1(name));
        next->activateWindow();
        waitFor([next] { return QGuiApplication::focusWindow() == next->windowHandle(); }, 1000);
        waitFor([] { return false; }, 1000);
    }
    clickControl(autoUpdate());
    ASSERT_TRUE(autoUpdate()->isChecked());
    comPort.sim.clearReceived();
    // AutoUpdate unticked as well: it waits for the read too, and goes after the act.
    actInsideReads(1, [this, &c] {
        c.act();
        clickControl(autoUpdate());
    });
    ASSERT_TRUE(readOnUntil([this] { return actsInside_ == 1 && !autoUpdate()->isChecked(); }));
    waitFor([] { return false; }, 2000);
    EXPECT_EQ(comPort.sim.receivedLines(), QStringList({QStringLiteral("tcan"), kStatusRequest}) + untouched);
    EXPECT_EQ(betweenRequestAndReply_, QStringList());
    EXPECT_EQ(env.messages.texts(), QStringList());
    expectShown(kSensorStill);
}

// Off clicked as the window system delivers a click: to the room editor's window, which passes it on
// to the button under the pointer.
void clickOffThroughTheWindowSystem() {
    clickThroughWindow(control(QStringLiteral("Channel"), QStringLiteral("Command3_0")));
}

void clickRefreshRoom() {
    QTest::mouseClick(control(QStringLiteral("Channel"), QStringLiteral("Command5")), Qt::LeftButton);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, BackgroundReadGestureTest,
    ::testing::Values(GestureCase{"ConsoleLine", enterVerInTheConsole},
                      GestureCase{"OffThroughTheWindowSystem", clickOffThroughTheWindowSystem},
                      GestureCase{"RefreshRoom", clickRefreshRoom}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// The read's own failure message ("Error communicating with the device (2)." from a sensor that does not
// answer) is up inside the read: it takes the user's click at once, not once the read has ended.
TEST_F(BackgroundReadTest, TheReadsOwnFailureMessageTakesTheUsersClickAtOnce) {
    openWindows();
    QPushButton ok(QStringLiteral("OK"));
    ok.show();
    int clicks = 0;
    QObject::connect(&ok, &QPushButton::clicked, &ok, [&clicks] { ++clicks; });
    int clicksWhileShown = -1;
    env.messages.onShow = [&](const MessageRequest&) {
        QTest::mouseClick(&ok, Qt::LeftButton);
        clicksWhileShown = clicks;
    };
    comPort.sim.setFault(sim::Fault::Silence, 0, 1, kStatusRequest);
    ASSERT_TRUE(readOnUntil([this] { return !env.messages.texts().isEmpty(); }));
    env.messages.onShow = nullptr;
    EXPECT_EQ(env.messages.texts(), QStringList{"Error communicating with the device (2)."});
    EXPECT_EQ(clicksWhileShown, 1);
    EXPECT_FALSE(autoUpdate()->isChecked());
}

// A device that announces setup mode while a read waits is no user's gesture: the program says what it
// says of it, nobody is told to wait, and nothing of it goes between the read's request and its reply.
TEST_F(BackgroundReadTest, ADeviceAnnouncedDuringAReadTellsNobodyToWait) {
    constexpr int kUnknownUid = 300;
    bus.addDevice(kUnknownUid, 9, 9, 99);
    openWindows();
    comPort.sim.clearReceived();
    actInsideReads(1, [this] { bus.announceSetup(kUnknownUid); });
    ASSERT_TRUE(readOnUntil([this] { return actsInside_ == 1; }));
    const int requests = count(kStatusRequest);
    ASSERT_TRUE(readOnUntil([&] { return count(kStatusRequest) >= requests + 2; }));
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(env.messages.texts(), QStringList{"Unknown device in setup.  Check for upgrades."});
    EXPECT_EQ(betweenRequestAndReply_, QStringList());
    expectReadsWhole(comPort.sim.receivedLines());
    expectShown(kSensorStill);
}

// The cable pulled while a read waits for its sensor: the read fails as soon as the link notices (its
// failure shown, AutoUpdate unticked), not at its time-out seconds later.
TEST_F(BackgroundReadTest, ACablePulledDuringAReadIsNoticedAtOnce) {
    openWindows();
    qint64 pulledAtMs = -1;
    qint64 toldAtMs = -1;
    env.messages.onShow = [&toldAtMs](const MessageRequest&) {
        if (toldAtMs < 0)
            toldAtMs = kestal::clock().nowMs();
    };
    bus.silenceDevice(1);
    actAfterLine([](const QString& line) { return line == kStatusRequest; },
                 [this, &pulledAtMs] {
                     pulledAtMs = kestal::clock().nowMs();
                     comPort.pullCable();
                 });
    ASSERT_TRUE(readOnUntil([&toldAtMs] { return toldAtMs >= 0; }));
    env.messages.onShow = nullptr;
    EXPECT_LT(toldAtMs - pulledAtMs, 1000);
    // The loss as it happens, then the read's own failure.
    ASSERT_EQ(env.messages.texts().size(), 2) << env.messages.texts().join(u' ').toStdString();
    EXPECT_EQ(env.messages.texts().first(),
              QStringLiteral("Warning: The interface on COM3 has been removed."));
    EXPECT_TRUE(
        env.messages.texts().last().startsWith(QStringLiteral("Error communicating with the device (")))
        << env.messages.texts().join(u' ').toStdString();
    EXPECT_FALSE(autoUpdate()->isChecked());
    EXPECT_EQ(clippedTexts(pir_), QStringList());
}

// The PIR window made the active one (after the main window) while a notice had the focus: its activation
// asks the sensor whether it is there, which the sensor answers half a second late, and the user closes the
// notice meanwhile. The window system finishes its activation of the PIR window with the notice gone: nothing
// of the program's runs inside that activation (the notice is let go after it), so nothing is left pointing
// at a window that is no more.
TEST_F(BackgroundReadTest, AWindowsActivationWaitsOutsideTheWindowSystemsActivation) {
    openWindows();
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 1000);
    env.messages.realBoxes = true;
    // A notice of the program's: the loss of the adapter, which stays up once it is back.
    comPort.pullCable();
    ASSERT_TRUE(waitFor([this] { return !env.messages.shown().isEmpty(); }, 5000));
    ASSERT_TRUE(comPort.plugCableBack());
    waitFor([] { return false; }, 2000);
    QPointer<QMessageBox> notice;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            notice = box;
    ASSERT_NE(notice, nullptr);
    // The user looks at the main window, then at the notice.
    QWidget* main = window(QStringLiteral("KIVO"));
    main->activateWindow();
    ASSERT_TRUE(waitFor([main] { return QGuiApplication::focusWindow() == main->windowHandle(); }, 1000));
    waitFor([] { return false; }, 1000);
    notice->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == notice->windowHandle(); }, 1000));

    // The window system's activation of the PIR window: the notice is still there when it ends.
    QPointer<QWindow> noticeWindow = notice->windowHandle();
    int activations = 0;
    bool noticeThereAtTheEnd = false;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, pir_, [&](QWindow* now) {
        if (now != pir_->windowHandle())
            return;
        ++activations;
        noticeThereAtTheEnd = !noticeWindow.isNull();
    });
    comPort.sim.setFault(sim::Fault::LatePrompt, 500, 1, QStringLiteral("FB"));
    comPort.sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("FB") && notice)
            kestal::clock().callAt(kestal::clock().nowMs() + 100, pir_, [&notice] {
                if (notice)
                    clickBoxButton(notice, QMessageBox::Ok);
            });
        return std::nullopt;
    });
    comPort.sim.clearReceived();
    pir_->activateWindow();
    waitFor([] { return false; }, 3000);

    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(noticeThereAtTheEnd);
    EXPECT_EQ(notice, nullptr);
    EXPECT_TRUE(comPort.sim.receivedLines().contains(QStringLiteral("FB")))
        << comPort.sim.receivedLines().join(u' ').toStdString();
    EXPECT_EQ(QGuiApplication::focusWindow(), pir_->windowHandle());
}

// The adapter back after a pull, the interface last given room 5 (the room editor's). Status in the PIR
// window: its read addresses the sensor (room 4), and the link first gives the interface its last
// address again, whose answers come late. Meanwhile the user clicks the room editor's Delete, and while
// its question is up the adapter is pulled out and plugged back in again; the user answers Cancel. The
// read's message still reaches the sensor, not device 100 of room 5: what could not go out of the
// sensor's address is what the interface gets when the link is back.
TEST_F(BackgroundReadTest, AReadsAddressCutByAPullDuringTheComebackStillReachesItsSensor) {
    openWindows({QStringLiteral("5, 'Hall'")});
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 1000);
    activateWindowNamed(QStringLiteral("Channel"));
    clickThroughWindow(control(QStringLiteral("Channel"), QStringLiteral("Next")));
    waitFor([] { return false; }, 1000);
    ASSERT_EQ(comPort.sim.currentRoom(), 5);
    comPort.pullCable();
    ASSERT_TRUE(waitFor([] { return comPortLink().isLost(); }, 5000));
    ASSERT_TRUE(comPort.plugCableBack());
    ASSERT_TRUE(waitFor([] { return comPortLink().port().isOpen(); }, 5000));
    waitFor([] { return false; }, 1000);
    env.messages.clear();
    env.messages.realBoxes = true;

    QAbstractButton* del = control(QStringLiteral("Channel"), QStringLiteral("Delete"));
    env.messages.onShow = [this](const MessageRequest& request) {
        QPointer<QMessageBox> box = openMessageBox();
        if (!box)
            return;
        // Any other word is read and closed.
        if (request.text != QLatin1String("Delete current record.  Are you sure?")) {
            clickBoxButton(box, QMessageBox::Ok);
            return;
        }
        comPort.pullCable();
        waitFor([] { return comPortLink().isLost(); }, 5000);
        EXPECT_TRUE(comPort.plugCableBack());
        clickBoxButton(box, QMessageBox::Cancel);
    };
    // The comeback's first line is answered late; Delete is clicked as it arrives.
    comPort.sim.setFault(sim::Fault::LatePrompt, 500, 1);
    bool deleted = false;
    comPort.sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line.isEmpty() && !std::exchange(deleted, true))
            QTimer::singleShot(0, del, [del] { clickThroughWindow(del); });
        return std::nullopt;
    });
    QList<std::pair<int, int>> requestReached;
    comPort.sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line == kStatusRequest)
            requestReached.append({comPort.sim.currentRoom(), comPort.sim.currentChannel()});
        return std::nullopt;
    });
    clickThroughWindow(control(QStringLiteral("frmWiredPIR"), QStringLiteral("cmdStatus")));
    waitFor([] { return false; }, 12000);
    env.messages.onShow = nullptr;

    EXPECT_TRUE(deleted);
    const QStringList lines = comPort.sim.receivedLines();
    EXPECT_FALSE(env.messages.texts().contains(QStringLiteral("Error communicating with the device (2).")))
        << env.messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(requestReached.isEmpty());
    for (const auto& [room, device] : requestReached) {
        EXPECT_EQ(room, kSensorRoom) << lines.join(u' ').toStdString();
        EXPECT_EQ(device, kSensorDevice);
    }
    EXPECT_EQ(openMessageBox(), nullptr);
}

// The sensor whose status read is waiting when the user acts: it answers in time, never, late (the
// interface's "OK" and its reply alike: while the next read would wait for its own, or seconds later),
// or in time with a byte too few.
enum class SensorAnswer { InTime, Never, Late, Short };

struct GiveWayCase {
    const char* name;
    SensorAnswer answer;
    // What the read says of itself.
    QStringList readSays;
    // How late a late answer comes.
    int lateMs = 0;
};

void PrintTo(const GiveWayCase& c, std::ostream* os) {
    *os << c.name;
}

class BackgroundReadGiveWayTest : public BackgroundReadTest,
                                  public ::testing::WithParamInterface<GiveWayCase> {
  protected:
    // `act` is done in the wait for the answer to the next status request, which the sensor answers as
    // the case says; the clock's time then.
    void actWhileTheSensorIsAwaited(std::function<void()> act) {
        if (GetParam().answer == SensorAnswer::Never)
            bus.silenceDevice(1);
        if (GetParam().answer == SensorAnswer::Late)
            answerNextRequestLate(GetParam().lateMs);
        if (GetParam().answer == SensorAnswer::Short)
            bus.shortenReplies(1);
        actInTheNextStatusRead([this, act = std::move(act)] {
            actedAtMs_ = kestal::clock().nowMs();
            act();
        });
    }

    // When the line first reached the installation after the act, -1 if it did not.
    qint64 firstAfterAct(const QString& line) const { return firstLineAfter(line, actedAtMs_); }

    qint64 actedAtMs_ = -1;
};

// Off in the room editor clicked while the read waits reaches the installation within a second, and a
// read that gave way to it says nothing and goes on at its next turn.
TEST_P(BackgroundReadGiveWayTest, AClickDuringTheReadReachesTheDeviceWithinASecond) {
    openWindows();
    auto* off = control(QStringLiteral("Channel"), QStringLiteral("Command3_0"));
    ASSERT_NE(off, nullptr);
    // The sensor reports movement from now on; AutoUpdate is unticked once the next read has begun, so
    // that read is the last.
    int requestsAfterAct = 0;
    comPort.sim.addCommandHandler([this, &requestsAfterAct](const QString& line) -> std::optional<QString> {
        if (actedAtMs_ >= 0 && line == kStatusRequest && ++requestsAfterAct == 1)
            QTimer::singleShot(0, pir_, [this] { autoUpdate()->setChecked(false); });
        return std::nullopt;
    });
    actWhileTheSensorIsAwaited([this, off] {
        QTest::mouseClick(off, Qt::LeftButton);
        bus.setLiveStatus(kSensorUid, kSensorMovement.bytes);
    });
    ASSERT_TRUE(readOnUntil([this] { return actedAtMs_ >= 0 && firstAfterAct(QStringLiteral("off")) >= 0; }));
    const qint64 offAt = firstAfterAct(QStringLiteral("off"));
    // A read that gave way tries again at its next turn, and shows what the sensor reports then, not the
    // late answer to the read that gave way. One that failed unticked AutoUpdate.
    if (GetParam().readSays.isEmpty())
        EXPECT_TRUE(readOnUntil([&] { return !autoUpdate()->isChecked(); }));
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 4000);

    EXPECT_LT(offAt - actedAtMs_, 1000);
    EXPECT_EQ(count(QStringLiteral("off")), 1);
    EXPECT_EQ(env.messages.texts(), GetParam().readSays);
    if (GetParam().readSays.isEmpty()) {
        EXPECT_EQ(requestsAfterAct, 1);
        expectShown(kSensorMovement);
    }
    EXPECT_EQ(clippedTexts(window(QStringLiteral("Channel"))), QStringList());
}

// AutoUpdate unticked while the read waits stays unticked: no read goes out after it, and no failure is
// shown but that of a read that failed before it gave way (which unticked the box already: the click
// that meant to untick it does not tick it again).
TEST_P(BackgroundReadGiveWayTest, AutoUpdateUntickedDuringTheReadStaysOffAndReadsNoMore) {
    openWindows();
    actWhileTheSensorIsAwaited([this] {
        QTest::mouseClick(autoUpdate(), Qt::LeftButton, {}, autoUpdate()->rect().topLeft() + QPoint(6, 6));
    });
    ASSERT_TRUE(readOnUntil([this] { return actedAtMs_ >= 0; }));
    const int requests = count(kStatusRequest);
    waitFor([] { return false; }, 20000);

    EXPECT_FALSE(autoUpdate()->isChecked());
    EXPECT_EQ(count(kStatusRequest), requests);
    EXPECT_EQ(env.messages.texts(), GetParam().readSays);
    EXPECT_EQ(clippedTexts(pir_), QStringList());
}

// Refresh Room clicked twice, 150 ms apart, while the read waits: one Refresh Room goes out; the second
// click finds it running and is turned away.
TEST_P(BackgroundReadGiveWayTest, TwoRefreshRoomClicksDuringTheReadGiveOneRefreshRoom) {
    openWindows();
    auto* refresh = control(QStringLiteral("Channel"), QStringLiteral("Command5"));
    ASSERT_NE(refresh, nullptr);
    bool secondClicked = false;
    actWhileTheSensorIsAwaited([refresh, &secondClicked] {
        QTest::mouseClick(refresh, Qt::LeftButton);
        kestal::clock().callAt(kestal::clock().nowMs() + 150, refresh, [refresh, &secondClicked] {
            QTest::mouseClick(refresh, Qt::LeftButton);
            secondClicked = true;
        });
    });
    ASSERT_TRUE(readOnUntil([&] { return secondClicked && count(QStringLiteral("ch:all")) >= 1; }));
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 20000);

    EXPECT_EQ(count(QStringLiteral("ch:all")), 1);
    QStringList said = env.messages.texts();
    EXPECT_LE(said.removeAll(kWaitForTheTransfer), 1);
    EXPECT_EQ(said, GetParam().readSays);
    EXPECT_EQ(clippedTexts(window(QStringLiteral("Channel"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, BackgroundReadGiveWayTest,
    ::testing::Values(GiveWayCase{"AnswersInTime", SensorAnswer::InTime, {}, 0},
                      GiveWayCase{"NeverAnswers", SensorAnswer::Never, {}, 0},
                      GiveWayCase{"AnswersDuringTheNextRead", SensorAnswer::Late, {}, 860},
                      GiveWayCase{"AnswersSecondsLate", SensorAnswer::Late, {}, 860},
                      GiveWayCase{"AnswersShort",
                                  SensorAnswer::Short,
                                  {QStringLiteral("Error communicating with the device (2).")},
                                  0}),
    [](const ::testing::TestParamInfo<GiveWayCase>& info) { return std::string(info.param.name); });

// The read gives way a quarter of a second after the first input held in its wait, however much input
// comes behind it: a click, and the pointer moved on every tenth of a second after it for three seconds,
// while the sensor takes four seconds to answer.
struct GiveWayDeadlineCase {
    const char* name;
    int pointerMovesBehind;
};

void PrintTo(const GiveWayDeadlineCase& c, std::ostream* os) {
    *os << c.name;
}

class BackgroundReadGiveWayDeadlineTest : public BackgroundReadFixture,
                                          public ::testing::WithParamInterface<GiveWayDeadlineCase> {};

TEST_P(BackgroundReadGiveWayDeadlineTest, TheReadGivesWayAQuarterSecondAfterTheFirstInputHeld) {
    constexpr int kSensorLateMs = 4000;
    constexpr int kMoveEveryMs = 100;
    openWindows();
    answerEveryRequestLate(kSensorLateMs);
    QAbstractButton* off = control(QStringLiteral("Channel"), QStringLiteral("Command3_0"));
    ASSERT_NE(off, nullptr);
    qint64 clickedAt = -1;
    actInTheNextStatusRead([&] {
        clickedAt = kestal::clock().nowMs();
        clickThroughWindow(off);
        for (int move = 1; move <= GetParam().pointerMovesBehind; ++move)
            kestal::clock().callAt(clickedAt + move * kMoveEveryMs, off, [off, move] {
                movePointerThroughWindow(off, off->rect().center() + QPoint(move % 2 * 3, 0));
            });
    });
    ASSERT_TRUE(
        readOnUntil([&] { return clickedAt >= 0 && firstLineAfter(QStringLiteral("off"), clickedAt) >= 0; }));
    const qint64 offAt = firstLineAfter(QStringLiteral("off"), clickedAt);
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, kSensorLateMs);

    EXPECT_GE(offAt - clickedAt, kBackgroundReadGiveWayMs);
    EXPECT_LT(offAt - clickedAt, 1000);
    EXPECT_EQ(count(QStringLiteral("off")), 1);
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(clippedTexts(window(QStringLiteral("Channel"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Input, BackgroundReadGiveWayDeadlineTest,
                         ::testing::Values(GiveWayDeadlineCase{"ClickAlone", 0},
                                           GiveWayDeadlineCase{"ClickThenPointerMoves", 30}),
                         [](const ::testing::TestParamInfo<GiveWayDeadlineCase>& info) {
                             return std::string(info.param.name);
                         });

// Flag 5 of room 5 ticked first (written and stored), the room editor back on room 4. The PIR window's
// Status waits five seconds for the sensor; meanwhile the user ticks flag 5 of room 4, goes on to room 5
// and clears its flag 5 there, and ticks flag 9 of room 5. Each flag the editor keeps is the one its
// module holds, whichever room it was clicked in: no gesture made in one room is judged by another's.
TEST_F(BackgroundReadTest, FlagsClickedInTwoRoomsDuringATransferKeepWhatTheirModulesHold) {
    openWindows({QStringLiteral("5, 'Hall'")});
    autoUpdate()->setChecked(false);
    waitFor([] { return false; }, 1000);
    activateWindowNamed(QStringLiteral("Channel"));
    const auto flag = [](int box) {
        return control<QCheckBox>(QStringLiteral("Channel"), QStringLiteral("Check1_%1").arg(box));
    };
    const auto clickFlag = [&flag](int box) {
        clickThroughWindow(flag(box), QPoint(8, flag(box)->height() / 2));
    };
    const auto go = [](const char* button) {
        clickThroughWindow(control(QStringLiteral("Channel"), QString::fromLatin1(button)));
    };
    go("Next");
    waitFor([] { return false; }, 1000);
    ASSERT_EQ(comPort.sim.currentRoom(), 5);
    clickFlag(5);
    waitFor([] { return false; }, 1000);
    ASSERT_EQ(comPort.sim.moduleMemory(5, 5, 24), 255);
    go("Previous");
    waitFor([] { return false; }, 1000);
    ASSERT_FALSE(flag(5)->isChecked());

    answerNextRequestLate(5000);
    actAfterLine([](const QString& line) { return line == kStatusRequest; },
                 [&] {
                     clickFlag(5);
                     go("Next");
                     clickFlag(5);
                     clickFlag(9);
                 });
    clickThroughWindow(control(QStringLiteral("frmWiredPIR"), QStringLiteral("cmdStatus")));
    waitFor([] { return false; }, 8000);
    // The user looks at each room again.
    go("Previous");
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(flag(5)->isChecked(), comPort.sim.moduleMemory(4, 5, 24) == 255) << "room 4";
    go("Next");
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(flag(5)->isChecked(), comPort.sim.moduleMemory(5, 5, 24) == 255) << "room 5";
    EXPECT_EQ(flag(9)->isChecked(), comPort.sim.moduleMemory(5, 9, 24) == 255) << "room 5";
    EXPECT_TRUE(flag(9)->isChecked());
}

}  // namespace
