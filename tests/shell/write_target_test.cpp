// Writes that reach the device their window shows, whatever another window or a transfer addressed
// before them, with the installation at the far end of a pty pair on the program's COM port: the room
// editor's power-up list and flag box changed while Partition Setup's Update Settings or a wall plate's
// upload runs land in the editor's room, the wired PIR window's AutoUpdate keeps reading its own
// sensor after the main window was clicked, and the reception desk's scenes and levels reach the room in
// force after a read or a transfer addressed another.
#include "../database/database_test_support.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/com_port_link.h"
#include "link/command_channel.h"
#include "main_window_fixture.h"
#include "maintenance/kiv4_settings.h"
#include "program_subsystems.h"
#include "shell/device_identity.h"
#include "sim_interface_identity.h"
#include "sim_on_com_port.h"
#include "sim_wired_bus.h"
#include "sim_write_reporter.h"
#include "support/clipped_text.h"
#include "support/socat_pair.h"
#include "support/user_gestures.h"
#include "transfer_recording.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kestal;

namespace {

constexpr int kRoom = 4;
constexpr int kMasterRoom = 8;
// The wall plate's and the PIR sensor's addresses on the wired bus, away from the editor's room.
constexpr int kPlateRoom = 6;
constexpr int kPlateDevice = 1;
constexpr int kPlateType = 2;
constexpr int kPirRoom = 5;
constexpr int kPirDevice = 100;
constexpr int kPirUid = 200;
constexpr int kPirType = 10;
// A module's memory: the power-up mode and the house flag.
constexpr int kPowerUpAddress = 9;
constexpr int kHouseFlagAddress = 24;

QWidget* window(const QString& name) {
    return test::loadedWindow(name);
}

// The window made the active one, as the window system does on a click on its title bar.
void activate(const QString& name) {
    ASSERT_NE(window(name), nullptr) << name.toStdString();
    test::activateWindowNamed(name);
}

// The same inside a transfer's wait, which the user's gesture may not wait in.
void activateNow(const QString& name) {
    if (QWidget* target = window(name))
        target->activateWindow();
    processPendingEvents();
}

template <class W>
W* control(const QString& windowName, const QString& name) {
    return test::controlOf<W>(windowName, name);
}

void press(const QString& windowName, const QString& button) {
    test::clickButtonOf(windowName, button);
}

class WriteTargetTest : public test::MainWindowFixture {
  protected:
    WriteTargetTest() { registerProgramSubsystems(); }

    using Wire = test::TransferRecording::Wire;
    using Gesture = test::TransferRecording::Gesture;

    // The main window and the editor on room 4 over the pty, the transfer's window open beside them.
    void openWindows(const QString& transferMenu) {
        setRooms(QStringLiteral("RoomNumber, RoomName"), {QStringLiteral("%1, 'Kitchen'").arg(kRoom)});
        ASSERT_NE(loadMainWindow(), nullptr);
        openMenu(QStringLiteral("mnuChannelControls"));
        openMenu(transferMenu);
        ASSERT_TRUE(comPort.open());
        activate(QStringLiteral("KIVO"));
        activate(QStringLiteral("Channel"));
        // Channel 4's list takes a mode of its own once the room's is "Per Channel" (which writes nothing).
        test::chooseEntry(control<QComboBox>(QStringLiteral("Channel"), QStringLiteral("Combo1_0")), 10);
        settle();
    }

    void openMenu(const QString& item) {
        QAction* action = menuItem(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        action->trigger();
        processPendingEvents();
    }
    // Lets the lines and answers on their way through the pty arrive.
    static void settle() {
        waitFor([] { return false; }, 3000);
    }

    // The transfers of these tests without a progress dialog count too (a wall plate's upload).
    Wire run(const std::function<void()>& start, const QList<Gesture>& gestures = {}) {
        return recording.run(start, gestures, true);
    }

    int moduleByte(int room, int channel, int address) const {
        return comPort.sim.moduleMemory(room, channel, address);
    }

    test::SimOnComPort comPort{env};
    sim::SimWiredBus bus{comPort.sim};
    test::TransferRecording recording{comPort.sim};
};

// A write of the room editor: the control the user changes, the lines it gives and the byte it leaves
// in the module; and a second change for the run without a transfer, with its lines.
struct EditorWrite {
    const char* name;
    std::function<void()> change;
    QStringList lines;
    int channel;
    int address;
    int value;
    std::function<void()> changeAgain;
    QStringList linesAgain;
};

// A transfer another window runs meanwhile: how its window opens, and how it is started.
struct OtherTransfer {
    const char* name;
    QString menu;
    QString window;
    // Before the windows open, and once they are.
    std::function<void(sim::SimWiredBus& bus, const QString& database)> prepareProject;
    std::function<void()> prepareWindow;
    std::function<void()> start;
    // The room the transfer leaves the interface on.
    int roomLeft;
};

struct WriteDuringTransferCase {
    EditorWrite write;
    OtherTransfer transfer;
};

void PrintTo(const WriteDuringTransferCase& c, std::ostream* os) {
    *os << c.write.name << " during " << c.transfer.name;
}

void choosePowerUp(int entry) {
    test::chooseEntry(control<QComboBox>(QStringLiteral("Channel"), QStringLiteral("Combo1_4")), entry);
}

void clickFlagBox() {
    QTest::mouseClick(control<QCheckBox>(QStringLiteral("Channel"), QStringLiteral("Check1_5")),
                      Qt::LeftButton);
}

// Channel 4's power-up at 75 %, then at 50 %.
EditorWrite powerUpList() {
    return {"PowerUpList", [] { choosePowerUp(6); }, {"ADD:9", "CHA: 4", "DAT:191"}, 4, kPowerUpAddress,
            191,           [] { choosePowerUp(7); }, {"ADD:9", "CHA: 4", "DAT:127"}};
}

// Channel 5's house flag set, then cleared.
EditorWrite flagBox() {
    return {"FlagBox", clickFlagBox, {"ADD:24", "CHA: 5", "DAT: 255"}, 5, kHouseFlagAddress,
            255,       clickFlagBox, {"ADD:24", "CHA: 5", "DAT: 0"}};
}

OtherTransfer partitionUpdate() {
    return {"PartitionUpdateSettings",
            QStringLiteral("mnuPartition"),
            QStringLiteral("Partition"),
            [](sim::SimWiredBus&, const QString&) {},
            [] {
                auto* master = control<QLineEdit>(QStringLiteral("Partition"), QStringLiteral("Text1"));
                ASSERT_NE(master, nullptr);
                test::retypeBox(master, QString::number(kMasterRoom));
                QTest::keyClick(master, Qt::Key_Return);
                processPendingEvents();
            },
            [] { press(QStringLiteral("Partition"), QStringLiteral("Command5")); },
            11};
}

OtherTransfer plateUpload() {
    return {"WallPlateUpload",
            QStringLiteral("mnuCanPlateSetup"),
            QStringLiteral("CanPlateSetup"),
            [](sim::SimWiredBus& bus, const QString& database) {
                bus.addDevice(100, kPlateRoom, kPlateDevice, kPlateType);
                test::runSqliteScript(
                    database,
                    QStringLiteral(
                        "DELETE FROM canPlate; INSERT INTO canPlate (UniqudId, RoomNumber, "
                        "DeviceNumber, RoomName, Options, MapData) VALUES ('100','%1','%2','Hall','0','%3');")
                        .arg(kPlateRoom)
                        .arg(kPlateDevice)
                        .arg(QString(960, QLatin1Char('0'))));
            },
            [] {},
            [] { press(QStringLiteral("CanPlateSetup"), QStringLiteral("cmdUpdate")); },
            kPlateRoom};
}

class WriteDuringTransferTest : public WriteTargetTest,
                                public ::testing::WithParamInterface<WriteDuringTransferCase> {};

// The control changed while the other window's transfer runs, and that window clicked again before it
// ends: the transfer's lines are those of a run nobody touched, and once it has ended the write goes out
// after room 4's address and reaches room 4's module, not the one the transfer addressed last. So it
// does with no transfer under way: the editor made active, the control changed, the other window made
// active again.
TEST_P(WriteDuringTransferTest, AnEditorChangeMadeDuringAnotherWindowsTransferLandsInTheEditorsRoom) {
    const EditorWrite& write = GetParam().write;
    const OtherTransfer& transfer = GetParam().transfer;
    transfer.prepareProject(bus, defaultDatabase());
    openWindows(transfer.menu);
    ASSERT_NE(window(transfer.window), nullptr);
    transfer.prepareWindow();
    env.messages.answers = QList<MessageAnswer>(2, MessageAnswer::Ok);

    activate(transfer.window);
    const Wire untouched = run(transfer.start);
    ASSERT_GT(untouched.during.size(), 5);
    EXPECT_EQ(untouched.after, QStringList());
    ASSERT_EQ(moduleByte(kRoom, write.channel, write.address), 0);
    const int leftBefore = moduleByte(transfer.roomLeft, write.channel, write.address);

    env.messages.answers = QList<MessageAnswer>(2, MessageAnswer::Ok);
    activate(transfer.window);
    const Wire changed = run(transfer.start, {{2,
                                               [&write] {
                                                   activateNow(QStringLiteral("Channel"));
                                                   write.change();
                                               }},
                                              {4, [&transfer] { activateNow(transfer.window); }}});
    ASSERT_EQ(changed.gesturesLeft, 0);
    EXPECT_EQ(changed.during, untouched.during);
    EXPECT_EQ(changed.after, QStringList{"ro 4"} + write.lines);
    EXPECT_EQ(moduleByte(kRoom, write.channel, write.address), write.value);
    EXPECT_EQ(moduleByte(transfer.roomLeft, write.channel, write.address), leftBefore);

    // Without a transfer.
    activate(transfer.window);
    comPort.sim.clearReceived();
    activate(QStringLiteral("Channel"));
    write.changeAgain();
    activate(transfer.window);
    settle();
    const QStringList control = comPort.sim.receivedLines();
    // The editor's activation addresses room 4 (the main window's room box follows it), then the write.
    const qsizetype at = control.indexOf(write.linesAgain.first());
    ASSERT_GT(at, 0) << control.join(u' ').toStdString();
    EXPECT_EQ(control.first(), QStringLiteral("ro 4")) << control.join(u' ').toStdString();
    EXPECT_EQ(control.mid(1, at - 1).filter(QRegularExpression(QStringLiteral("^ro[: ]"))),
              control.mid(1, at - 1).filter(QRegularExpression(QStringLiteral("^ro[: ]+4$"))));
    EXPECT_EQ(control.mid(at, write.linesAgain.size()), write.linesAgain) << control.join(u' ').toStdString();
    EXPECT_EQ(env.messages.texts().filter(QStringLiteral("Please wait")), QStringList());
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("Channel"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Transfers, WriteDuringTransferTest,
                         ::testing::Values(WriteDuringTransferCase{powerUpList(), partitionUpdate()},
                                           WriteDuringTransferCase{flagBox(), partitionUpdate()},
                                           WriteDuringTransferCase{powerUpList(), plateUpload()},
                                           WriteDuringTransferCase{flagBox(), plateUpload()}),
                         [](const ::testing::TestParamInfo<WriteDuringTransferCase>& info) {
                             return std::string(info.param.write.name) + "During" + info.param.transfer.name;
                         });

// The wired PIR window's AutoUpdate on its sensor "Hall PIR" (room 5, device 100), its countdown at
// 14 s; the main window clicked meanwhile addresses "ch:ALL" "ro:4". Each half-second read after it
// addresses the sensor again first and shows its own countdown, with another sensor at room 4 (whose
// countdown is at 2 min 48 s) as with none there, and AutoUpdate stays on.
class PirAutoUpdateTest : public WriteTargetTest {
  protected:
    // The window shown on its sensor with AutoUpdate ticked, and its first read.
    void startAutoUpdate(bool anotherSensorAtRoom4) {
        bus.addDevice(kPirUid, kPirRoom, kPirDevice, kPirType);
        bus.setLiveStatus(kPirUid, QByteArray::fromHex("00000E000000"));
        if (anotherSensorAtRoom4) {
            bus.addDevice(kPirUid + 1, kRoom, 0, kPirType);
            bus.setLiveStatus(kPirUid + 1, QByteArray::fromHex("0000A8000000"));
        }
        test::runSqliteScript(defaultDatabase(),
                              QStringLiteral("DELETE FROM canPIR; INSERT INTO canPIR (UniqudId, RoomNumber, "
                                             "DeviceNumber, RoomName, Options, autoOffTime, MapData) VALUES "
                                             "('%1','%2','%3','Hall PIR','0',' 3725','%4');")
                                  .arg(kPirUid)
                                  .arg(kPirRoom)
                                  .arg(kPirDevice)
                                  .arg(QString(240, QLatin1Char('0'))));
        setRooms(QStringLiteral("RoomNumber, RoomName"), {QStringLiteral("%1, 'Kitchen'").arg(kRoom)});
        ASSERT_NE(loadMainWindow(), nullptr);
        openMenu(QStringLiteral("mnuWiredPIR"));
        ASSERT_TRUE(comPort.open());
        activate(QStringLiteral("KIVO"));
        activate(kPirWindow);
        settle();
        refresh = control<QCheckBox>(kPirWindow, QStringLiteral("chkRefresh"));
        countdown = control<QLabel>(kPirWindow, QStringLiteral("lblTimeOut"));
        ASSERT_NE(refresh, nullptr);
        ASSERT_NE(countdown, nullptr);
        QTest::mouseClick(refresh, Qt::LeftButton);
        ASSERT_TRUE(refresh->isChecked());
        env.clock.advance(500);
        ASSERT_EQ(countdown->text(), QStringLiteral("Auto Off: 00:00:14"));
    }
    ~PirAutoUpdateTest() override {
        if (refresh)
            refresh->setChecked(false);
    }
    // The Up button `button` of the active window `windowName` held down while a read falls due: the read
    // addresses its sensor, and the stop that the release sends goes out after `addressedFirst`.
    void holdFadeAcrossARead(const QString& windowName, const QString& button,
                             const QStringList& addressedFirst) {
        auto* fade = control<QAbstractButton>(windowName, button);
        ASSERT_NE(fade, nullptr);
        settle();
        comPort.sim.clearReceived();
        QTest::mousePress(fade, Qt::LeftButton);
        env.clock.advance(500);
        QTest::mouseRelease(fade, Qt::LeftButton);
        settle();
        const QStringList lines = comPort.sim.receivedLines();
        const qsizetype start = lines.indexOf(QStringLiteral("com 1"));
        const qsizetype stop = lines.indexOf(QStringLiteral("com 15"));
        ASSERT_GE(start, 0) << lines.join(u' ').toStdString();
        ASSERT_GE(stop, start + 3) << lines.join(u' ').toStdString();
        EXPECT_TRUE(lines.mid(start, stop - start).contains(QStringLiteral("ro:5,0")))
            << lines.join(u' ').toStdString();
        EXPECT_EQ(lines.mid(stop - addressedFirst.size(), addressedFirst.size() + 1),
                  addressedFirst + QStringList{"com 15"})
            << lines.join(u' ').toStdString();
        EXPECT_EQ(env.messages.texts(), QStringList());
        EXPECT_TRUE(fade->isEnabled());
    }

    // The same, but the interface answers the address lines and not the stop: the stop is said to have
    // failed, however soon the address lines' prompts come. AutoUpdate is unticked before the release
    // when `readsGoOn` is false.
    void holdFadeWithTheStopUnanswered(const QString& windowName, const QString& button, bool readsGoOn) {
        auto* fade = control<QAbstractButton>(windowName, button);
        ASSERT_NE(fade, nullptr);
        settle();
        comPort.sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("com 15"));
        QTest::mousePress(fade, Qt::LeftButton);
        env.clock.advance(500);
        if (!readsGoOn) {
            refresh->setChecked(false);
            settle();
        }
        comPort.sim.clearReceived();
        QTest::mouseRelease(fade, Qt::LeftButton);
        waitFor([this] { return !env.messages.texts().isEmpty(); }, 10000);
        EXPECT_EQ(env.messages.texts(), QStringList{kCommunicationFailure})
            << comPort.sim.receivedLines().join(u' ').toStdString();
        EXPECT_TRUE(fade->isEnabled());
        EXPECT_EQ(test::clippedTexts(window(windowName)), QStringList());
    }

    const QString kCommunicationFailure =
        QStringLiteral("Communication Failure.  Check COMM port and try again.");
    const QString kPirWindow = QStringLiteral("frmWiredPIR");
    QPointer<QCheckBox> refresh;
    QPointer<QLabel> countdown;
};

class PirAutoUpdateCaseTest : public PirAutoUpdateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PirAutoUpdateCaseTest, TheReadsAfterTheMainWindowWasClickedShowTheWindowsOwnSensor) {
    startAutoUpdate(GetParam());
    comPort.sim.clearReceived();
    activate(QStringLiteral("KIVO"));
    for (int read = 1; read <= 3; ++read) {
        SCOPED_TRACE(read);
        countdown->clear();
        env.clock.advance(500);
        EXPECT_EQ(countdown->text(), QStringLiteral("Auto Off: 00:00:14"));
        EXPECT_TRUE(refresh->isChecked());
    }
    const QStringList lines = comPort.sim.receivedLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"ch:ALL", "ro:4", "ro:5,0", "ch:100"}));
    EXPECT_EQ(lines.mid(4).filter(QRegularExpression(QStringLiteral("^(ro|ch)[: ]"))), QStringList())
        << "one address for every read after it";
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(test::clippedTexts(window(kPirWindow)), QStringList());
}

// The main window is the active one while the reads go on behind it: its scene, Ident and Off buttons
// reach its own room and channel, not the sensor the last read addressed.
TEST_F(PirAutoUpdateTest, TheMainWindowsButtonsBetweenTheReadsReachItsRoom) {
    startAutoUpdate(false);
    activate(QStringLiteral("KIVO"));
    env.clock.advance(500);
    comPort.sim.clearReceived();
    for (const char* button : {"Command1", "Command2", "Command3"})
        press(QStringLiteral("KIVO"), QString::fromLatin1(button));
    settle();
    const QStringList lines = comPort.sim.receivedLines();
    ASSERT_GE(lines.size(), 5) << lines.join(u' ').toStdString();
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"ch:ALL", "ro:4", "sc 1", "com 8", "off"}));
    EXPECT_EQ(env.messages.texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(SecondSensor, PirAutoUpdateCaseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AnotherSensorAtRoom4" : "NoSensorAtRoom4");
                         });

// The room editor's Refresh Room, and a window that works on its row (Fade Rates for a channel, Ignore
// Options), used while the PIR window's reads go on behind it: what it writes after a read reaches the
// editor's room.
struct CompanionCase {
    const char* name;
    QString opener;  // the editor's button that opens the window; none for the editor itself
    QString window;
    std::function<void()> act;
    QStringList firstLines;
};

void PrintTo(const CompanionCase& c, std::ostream* os) {
    *os << c.name;
}

class CompanionWriteTest : public PirAutoUpdateTest, public ::testing::WithParamInterface<CompanionCase> {};

TEST_P(CompanionWriteTest, AWriteAfterABackgroundReadReachesTheEditorsRoom) {
    const CompanionCase& c = GetParam();
    // The editor's Ignore Options button is offered.
    setConfig(QStringLiteral("config2"), 2);
    startAutoUpdate(false);
    openMenu(QStringLiteral("mnuChannelControls"));
    activate(QStringLiteral("Channel"));
    env.messages.answers = {MessageAnswer::Ok};
    if (!c.opener.isEmpty())
        press(QStringLiteral("Channel"), c.opener);
    QWidget* companion = window(c.window);
    ASSERT_NE(companion, nullptr);
    activate(c.window);
    env.messages.clear();
    env.clock.advance(500);
    ASSERT_EQ(countdown->text(), QStringLiteral("Auto Off: 00:00:14"));
    comPort.sim.clearReceived();
    c.act();
    settle();
    const QStringList lines = comPort.sim.receivedLines();
    EXPECT_EQ(lines.mid(0, c.firstLines.size()), c.firstLines) << lines.join(u' ').toStdString();
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(test::clippedTexts(companion), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Companions, CompanionWriteTest,
    ::testing::Values(CompanionCase{"FadeRateReleased",
                                    QStringLiteral("cmdFade_5"),
                                    QStringLiteral("Advanced"),
                                    [] {
                                        test::dragSlider(control<QSlider>(QStringLiteral("Advanced"),
                                                                          QStringLiteral("Slider4")),
                                                         50);
                                    },
                                    {"ro 4", "cha: 5", "add:48"}},
                      CompanionCase{"FadeRatesUpdateAll",
                                    QStringLiteral("cmdFade_5"),
                                    QStringLiteral("Advanced"),
                                    [] { press(QStringLiteral("Advanced"), QStringLiteral("Command5")); },
                                    {"ro 4", "cha: 5", "add: 34"}},
                      CompanionCase{"RefreshRoom",
                                    {},
                                    QStringLiteral("Channel"),
                                    [] { press(QStringLiteral("Channel"), QStringLiteral("Command5")); },
                                    {"ro 4", "ch  1"}},
                      CompanionCase{"IgnoreUpdate",
                                    QStringLiteral("Command8"),
                                    QStringLiteral("Ignore"),
                                    [] { press(QStringLiteral("Ignore"), QStringLiteral("Command1")); },
                                    {"ro 4", "CHA: 0"}},
                      CompanionCase{"IgnoreIdent",
                                    QStringLiteral("Command8"),
                                    QStringLiteral("Ignore"),
                                    [] { press(QStringLiteral("Ignore"), QStringLiteral("Command2")); },
                                    {"ro 4", "ch: 0", "com 8"}}),
    [](const ::testing::TestParamInfo<CompanionCase>& info) { return std::string(info.param.name); });

// The reception desk open on room 4 (its only room) beside a window that addressed another room since:
// a scene button goes to the room in force (the main window's, which the desk's room choice set) and the
// channel the desk's list chose, their address lines first, and reaches room 4's modules only.
class DeskTargetTest : public PirAutoUpdateTest {
  protected:
    // The desk shown from the reception settings window's button, as the installer does.
    void openDesk() {
        openMenu(QStringLiteral("mnuReception"));
        press(QStringLiteral("ReceptionMode"), QStringLiteral("Command1"));
        settle();
        ASSERT_NE(window(kDesk), nullptr);
        activate(kDesk);
    }
    void expectSceneReachesRoom4() {
        activate(kDesk);
        settle();
        comPort.sim.clearReceived();
        press(kDesk, QStringLiteral("Command3_3"));
        settle();
        const QStringList lines = comPort.sim.receivedLines();
        EXPECT_EQ(lines.mid(0, 3), (QStringList{"ro:4", "ch:0", "sc:3"})) << lines.join(u' ').toStdString();
        for (int channel = 0; channel <= 15; ++channel)
            EXPECT_EQ(comPort.sim.moduleScene(kRoom, channel), 3) << channel;
        EXPECT_EQ(comPort.sim.moduleScene(kPirRoom, kPirDevice), -1);
        EXPECT_EQ(comPort.sim.moduleScene(11, 0), -1);
        EXPECT_EQ(env.messages.texts(), QStringList());
        EXPECT_EQ(test::clippedTexts(window(kDesk)), QStringList());
    }

    const QString kDesk = QStringLiteral("reception");
};

TEST_F(DeskTargetTest, ASceneAfterTheWiredPirWindowsReadGoesToTheDesksRoom) {
    startAutoUpdate(false);
    openDesk();
    // The reads after the desk chose its room address the sensor.
    countdown->clear();
    env.clock.advance(500);
    ASSERT_EQ(countdown->text(), QStringLiteral("Auto Off: 00:00:14"));
    ASSERT_EQ(comPort.sim.currentRoom(), kPirRoom);
    ASSERT_EQ(comPort.sim.currentChannel(), kPirDevice);
    expectSceneReachesRoom4();

    // A channel slider dragged after the next read: its channel, and the room with it, then the level.
    env.clock.advance(500);
    ASSERT_EQ(comPort.sim.currentRoom(), kPirRoom);
    comPort.sim.clearReceived();
    test::dragSlider(control<QSlider>(kDesk, QStringLiteral("Slider1_1")), 50);
    settle();
    const QStringList lines = comPort.sim.receivedLines();
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"ro:4", "ch:1", "lev:127"})) << lines.join(u' ').toStdString();
    EXPECT_EQ(comPort.sim.moduleLevel(kRoom, 1), 127);
    EXPECT_EQ(comPort.sim.moduleLevel(kPirRoom, kPirDevice), -1);
}

// The desk's Up held down while a read falls due: the stop that its release sends goes where the fade
// went, after the room's and channel's address lines.
TEST_F(DeskTargetTest, AFadeHeldAcrossAReadStopsInTheDesksRoom) {
    startAutoUpdate(false);
    openDesk();
    holdFadeAcrossARead(kDesk, QStringLiteral("Command1_0"), {"ro:4", "ch:0"});
}

class DeskFadeStopTest : public DeskTargetTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeskFadeStopTest, AFadeStopThatTheInterfaceLeavesUnansweredAfterTheAddressIsAFailure) {
    startAutoUpdate(false);
    openDesk();
    holdFadeWithTheStopUnanswered(kDesk, QStringLiteral("Command1_0"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Reads, DeskFadeStopTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AutoUpdateOn" : "AutoUpdateOff");
                         });

TEST_F(DeskTargetTest, ASceneAfterPartitionSetupsUpdateGoesToTheDesksRoom) {
    const OtherTransfer transfer = partitionUpdate();
    openWindows(transfer.menu);
    transfer.prepareWindow();
    openDesk();
    env.messages.answers = QList<MessageAnswer>(2, MessageAnswer::Ok);
    activate(transfer.window);
    const Wire wire = run(transfer.start);
    ASSERT_GT(wire.during.size(), 5);
    env.messages.clear();
    expectSceneReachesRoom4();
}

// A change of the room editor or its sub-windows while the COM adapter is out: the write, and what the
// editor shows of it (the control and the row's stored text).
struct ChangeWhileOut {
    EditorWrite write;
    // The control the change is made on, in the window named, when it is shown before the change.
    QString control;
    QString storedBox;
    QString window = QStringLiteral("Channel");
    // The project lets the editor offer the Ignore Options, which are opened once (and their warning
    // answered) before the adapter is pulled.
    bool ignoreOptionsOffered = false;
};

void PrintTo(const ChangeWhileOut& c, std::ostream* os) {
    *os << c.write.name;
}

QString shownState(const ChangeWhileOut& c) {
    QString state;
    if (auto* box = control<QCheckBox>(c.window, c.control))
        state = box->isChecked() ? QStringLiteral("checked") : QStringLiteral("clear");
    else if (auto* list = control<QComboBox>(c.window, c.control))
        state = QString::number(list->currentIndex());
    else if (auto* slider = control<QSlider>(c.window, c.control))
        state = QString::number(slider->value());
    if (auto* stored = control<QLineEdit>(QStringLiteral("Channel"), c.storedBox))
        state += u' ' + stored->text();
    return state;
}

// A window opened with the editor's button for it, once it is the active window.
void openFromEditor(const QString& button, const QString& opened) {
    press(QStringLiteral("Channel"), button);
    waitFor(
        [&] {
            QWidget* shown = window(opened);
            return shown && QGuiApplication::focusWindow() == shown->windowHandle();
        },
        2000);
    processPendingEvents();
}

// Channel 4's first fade rate, released in the Fade Rates window opened with its Fade button.
EditorWrite fadeRateSlider() {
    const auto change = [] {
        openFromEditor(QStringLiteral("cmdFade_4"), QStringLiteral("Advanced"));
        test::dragSlider(control<QSlider>(QStringLiteral("Advanced"), QStringLiteral("Slider1")), 123);
    };
    return {"FadeRateSlider", change, {"add:34", "dat: 78"}, 4, 34, 78, change, {}};
}

// Scene 1 chosen, channel 3's slider moved and the levels stored with Store.
EditorWrite sceneStore() {
    const auto change = [] {
        press(QStringLiteral("Channel"), QStringLiteral("Command3_1"));
        processPendingEvents();
        test::dragSlider(control<QSlider>(QStringLiteral("Channel"), QStringLiteral("Slider1_3")), 128);
        press(QStringLiteral("Channel"), QStringLiteral("Command2"));
        processPendingEvents();
    };
    return {"SceneStore", change, {"CHA:0", "store"}, 0, -1, 0, change, {}};
}

// Channel 3's house "Scene 1" ignored in the Ignore Options opened from the editor, and Update pressed.
EditorWrite ignoreOptions() {
    const auto change = [] {
        openFromEditor(QStringLiteral("Command8"), QStringLiteral("Ignore"));
        auto* list = control<QListWidget>(QStringLiteral("Ignore"), QStringLiteral("List1"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        processPendingEvents();
        QTest::mouseClick(control<QAbstractButton>(QStringLiteral("Ignore"), QStringLiteral("Check1_2")),
                          Qt::LeftButton);
        press(QStringLiteral("Ignore"), QStringLiteral("Command1"));
        processPendingEvents();
    };
    return {"IgnoreOptions",
            change,
            {"CHA: 3", "add: 24", "dat: 2", "add: 23", "dat: 64", "add: 21", "dat: 0"},
            3,
            24,
            2,
            change,
            {}};
}

class ChangeWhileTheAdapterIsOutTest : public WriteTargetTest,
                                       public ::testing::WithParamInterface<ChangeWhileOut> {};

// The COM adapter pulled while the editor shows room 4 and nothing is sent: the user is told once. A
// change made meanwhile springs back, and the editor keeps what the module still has. Plugged back in,
// the port is opened again and the user told so; the same change then reaches room 4's module.
TEST_P(ChangeWhileTheAdapterIsOutTest, IsNotKeptAndTheSameAfterTheComebackArrives) {
    const ChangeWhileOut& c = GetParam();
    if (c.ignoreOptionsOffered)
        setConfig(QStringLiteral("config2"), 2);
    openWindows(QStringLiteral("mnuPartition"));
    if (c.ignoreOptionsOffered)
        openFromEditor(QStringLiteral("Command8"), QStringLiteral("Ignore"));
    activate(QStringLiteral("Channel"));
    settle();
    env.messages.clear();
    const QString before = shownState(c);
    ASSERT_FALSE(before.isEmpty());
    const QString removed = QStringLiteral("Warning: The interface on COM3 has been removed.");

    comPort.pullCable();
    ASSERT_TRUE(waitFor([&] { return !env.messages.shown().isEmpty(); }, 5000));
    EXPECT_EQ(env.messages.texts(), QStringList{removed});
    c.write.change();
    settle();
    EXPECT_EQ(shownState(c), before);
    EXPECT_EQ(env.messages.texts(), QStringList{removed});

    ASSERT_TRUE(comPort.plugCableBack());
    ASSERT_TRUE(waitFor([] { return comPortLink().port().isOpen(); }, 5000));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{removed, QStringLiteral("The interface on COM3 has been re initialized.")}));
    comPort.sim.clearReceived();
    c.write.change();
    settle();
    const QStringList lines = comPort.sim.receivedLines();
    EXPECT_EQ(lines.mid(lines.size() - c.write.lines.size()), c.write.lines)
        << lines.join(u' ').toStdString();
    // The simulated module keeps no scene levels: the lines that reached it tell.
    if (c.write.address >= 0)
        EXPECT_EQ(moduleByte(kRoom, c.write.channel, c.write.address), c.write.value);
    EXPECT_NE(shownState(c), before);
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("Channel"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeWhileTheAdapterIsOutTest,
    ::testing::Values(ChangeWhileOut{flagBox(), QStringLiteral("Check1_5"), QStringLiteral("Text2")},
                      ChangeWhileOut{powerUpList(), QStringLiteral("Combo1_4"), QStringLiteral("Text8")},
                      ChangeWhileOut{fadeRateSlider(), QString(), QStringLiteral("Fadeval_4")},
                      ChangeWhileOut{sceneStore(), QStringLiteral("Slider1_3"), QStringLiteral("Text6_0")},
                      ChangeWhileOut{ignoreOptions(), QString(), QStringLiteral("Text2"),
                                     QStringLiteral("Channel"), true}),
    [](const ::testing::TestParamInfo<ChangeWhileOut>& info) { return std::string(info.param.write.name); });

// The first click after the COM adapter is back makes the link readdress the installation and waits for
// its answers; the user ticks a flag in the room editor (room 4) meanwhile. The click's Off still reaches
// the room the main window shows (room 5), and the flag's write waits for the comeback's answers and then
// reaches room 4's module.
TEST_F(WriteTargetTest, TheFirstClickAfterTheComebackReachesItsRoomWhateverIsClickedDuringTheComeback) {
    openWindows(QStringLiteral("mnuPartition"));
    activate(QStringLiteral("KIVO"));
    auto* roomBox = control<QLineEdit>(QStringLiteral("KIVO"), QStringLiteral("Text2"));
    auto* off = control<QAbstractButton>(QStringLiteral("KIVO"), QStringLiteral("Command3"));
    auto* flag = control<QCheckBox>(QStringLiteral("Channel"), QStringLiteral("Check1_5"));
    ASSERT_TRUE(roomBox && off && flag);
    test::retypeBox(roomBox, QStringLiteral("5"));
    QTest::keyClick(roomBox, Qt::Key_Return);
    settle();
    comPort.pullCable();
    ASSERT_TRUE(waitFor([] { return comPortLink().isLost(); }, 5000));
    ASSERT_TRUE(comPort.plugCableBack());
    ASSERT_TRUE(waitFor([] { return comPortLink().port().isOpen(); }, 5000));
    settle();
    comPort.sim.clearReceived();
    // The comeback's lines are answered late; the flag is clicked as the first of them arrives.
    comPort.sim.setFault(sim::Fault::LatePrompt, 300, 3);
    bool flagClicked = false;
    comPort.sim.addCommandHandler([&](const QString&) -> std::optional<QString> {
        if (!std::exchange(flagClicked, true))
            QTimer::singleShot(0, flag,
                               [flag] { test::clickThroughWindow(flag, QPoint(8, flag->height() / 2)); });
        return std::nullopt;
    });
    test::clickThroughWindow(off);
    settle();

    EXPECT_TRUE(flagClicked);
    const QStringList lines = comPort.sim.receivedLines();
    EXPECT_EQ(comPort.sim.moduleScene(5, 1), 0) << lines.join(u' ').toStdString();
    EXPECT_EQ(comPort.sim.moduleScene(kRoom, 1), -1) << lines.join(u' ').toStdString();
    // The flag's write waited for the comeback's answers and then reached room 4's module.
    EXPECT_TRUE(flag->isChecked());
    EXPECT_EQ(moduleByte(kRoom, 5, kHouseFlagAddress), 255) << lines.join(u' ').toStdString();
    EXPECT_LT(lines.indexOf(QStringLiteral("off")), lines.indexOf(QStringLiteral("DAT: 255")));
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("KIVO"))), QStringList());
}

// The main window's Store, offered after a fade of a recalled scene, clicked while the COM adapter is
// out: the user has been told of the loss, and Store stays offered since the module stored nothing.
// After the comeback the same click stores.
TEST_F(WriteTargetTest, TheMainWindowsStoreRefusedWhileTheAdapterIsOutStaysOffered) {
    openWindows(QStringLiteral("mnuPartition"));
    activate(QStringLiteral("KIVO"));
    settle();
    auto* store = control<QAbstractButton>(QStringLiteral("KIVO"), QStringLiteral("Command9"));
    auto* fadeUp = control<QAbstractButton>(QStringLiteral("KIVO"), QStringLiteral("Command8"));
    ASSERT_NE(store, nullptr);
    ASSERT_NE(fadeUp, nullptr);
    press(QStringLiteral("KIVO"), QStringLiteral("Command4"));
    QTest::mousePress(fadeUp, Qt::LeftButton);
    QTest::mouseRelease(fadeUp, Qt::LeftButton);
    settle();
    ASSERT_TRUE(store->isVisible());
    env.messages.clear();
    const QString removed = QStringLiteral("Warning: The interface on COM3 has been removed.");

    comPort.pullCable();
    ASSERT_TRUE(waitFor([&] { return !env.messages.shown().isEmpty(); }, 5000));
    QTest::mouseClick(store, Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->isVisible());
    EXPECT_EQ(env.messages.texts(), QStringList{removed});

    ASSERT_TRUE(comPort.plugCableBack());
    ASSERT_TRUE(waitFor([] { return comPortLink().port().isOpen(); }, 5000));
    comPort.sim.clearReceived();
    QTest::mouseClick(store, Qt::LeftButton);
    settle();
    const QStringList lines = comPort.sim.receivedLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.constLast(), QStringLiteral("store")) << lines.join(u' ').toStdString();
    EXPECT_FALSE(store->isVisible());
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("KIVO"))), QStringList());
}

// A wall plate's Ident warns that its firmware is too old for it; the main window is clicked while the
// notice is up, which addresses its channel and room. The Ident's "com 8" goes to the plate all the same.
TEST_F(WriteTargetTest, APlatesIdentAfterItsNoticeStillGoesToThePlate) {
    bus.addDevice(100, kPlateRoom, kPlateDevice, kPlateType, QByteArray::fromHex("0200000106"));
    test::runSqliteScript(defaultDatabase(),
                          QStringLiteral("DELETE FROM canPlate; INSERT INTO canPlate (UniqudId, RoomNumber, "
                                         "DeviceNumber, RoomName, Options, MapData) VALUES "
                                         "('100','%1','%2','Hall','0','%3');")
                              .arg(kPlateRoom)
                              .arg(kPlateDevice)
                              .arg(QString(960, QLatin1Char('0'))));
    openWindows(QStringLiteral("mnuCanPlateSetup"));
    activate(QStringLiteral("CanPlateSetup"));
    settle();
    env.messages.clear();
    env.messages.onShow = [](const MessageRequest&) {
        activate(QStringLiteral("KIVO"));
        settle();
    };
    comPort.sim.clearReceived();
    press(QStringLiteral("CanPlateSetup"), QStringLiteral("cmdIdent"));
    env.messages.onShow = nullptr;
    settle();
    EXPECT_EQ(env.messages.texts(), QStringList{"Firmware version 0.1.7 or later required."});
    const QStringList lines = comPort.sim.receivedLines();
    const qsizetype ident = lines.indexOf(QStringLiteral("com 8"));
    ASSERT_GE(ident, 4) << lines.join(u' ').toStdString();
    EXPECT_EQ(lines.mid(ident - 4, 5), (QStringList{"ch:ALL", "ro:4", "ro:6,0", "ch:1", "com 8"}))
        << lines.join(u' ').toStdString();
    EXPECT_EQ(bus.identified(), QList<quint32>{quint32(kPlateRoom) << 8 | kPlateDevice});
}

// The KIV4 module options (opened by the console's keyword) updated between the PIR window's reads:
// the settings reach the module the main window addresses.
TEST_F(PirAutoUpdateTest, TheKiv4OptionsUpdateBetweenTheReadsReachesTheMainWindowsModule) {
    startAutoUpdate(false);
    ASSERT_TRUE(WindowRegistry::open(QStringLiteral("frmKiv4Opt")));
    activate(QStringLiteral("frmKiv4Opt"));
    env.clock.advance(500);
    comPort.sim.clearReceived();
    env.messages.answers = {MessageAnswer::Ok};
    press(QStringLiteral("frmKiv4Opt"), QStringLiteral("cmdUpdate"));
    const QStringList lines = comPort.sim.receivedLines();
    ASSERT_GE(lines.size(), 3) << lines.join(u' ').toStdString();
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"ch:ALL", "ro:4", "add: 20"}));
    EXPECT_EQ(env.messages.texts(), QStringList{"Settings updated"});
}

// The same update with the interface answering the main window's address lines but not the module's
// first memory line: the update failed, and nothing says the settings were updated.
TEST_F(PirAutoUpdateTest, TheKiv4OptionsUpdateThatTheInterfaceLeavesUnansweredAfterTheAddressFails) {
    startAutoUpdate(false);
    ASSERT_TRUE(WindowRegistry::open(QStringLiteral("frmKiv4Opt")));
    activate(QStringLiteral("frmKiv4Opt"));
    env.clock.advance(500);
    comPort.sim.clearReceived();
    comPort.sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("add: 20"));
    env.messages.answers = {MessageAnswer::Ok};
    press(QStringLiteral("frmKiv4Opt"), QStringLiteral("cmdUpdate"));
    const QStringList lines = comPort.sim.receivedLines();
    ASSERT_GE(lines.size(), 3) << lines.join(u' ').toStdString();
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"ch:ALL", "ro:4", "add: 20"}));
    EXPECT_EQ(env.messages.texts(), QStringList{kCommunicationFailure});
}

class MainWindowFadeStopTest : public PirAutoUpdateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MainWindowFadeStopTest, AFadeStopThatTheInterfaceLeavesUnansweredAfterTheAddressIsAFailure) {
    startAutoUpdate(false);
    activate(QStringLiteral("KIVO"));
    holdFadeWithTheStopUnanswered(QStringLiteral("KIVO"), QStringLiteral("Command7"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Reads, MainWindowFadeStopTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AutoUpdateOn" : "AutoUpdateOff");
                         });

// A request that waits for its answer outside any transfer, made while the wired PIR window's AutoUpdate
// reads fall due inside that wait: what the user does, the line the interface leaves unanswered or
// answers late, and the messages and the house box that follow with the interface prompt and with it
// troubled. A read's prompt or line must pass neither for the answer nor for its absence.
struct ReadInsideRequest {
    const char* name;
    QString troubledLine;
    sim::Fault fault;
    int delayMs;
    // How many such lines are troubled (-1: every one).
    int count;
    std::function<void(sim::SimInstallation& sim)> prepare;
    // Given the main window's menu items to open windows with.
    std::function<void(const std::function<void(const QString&)>& openMenu)> request;
    // The user's answer to the question it asks.
    MessageAnswer answer;
    QStringList messagesPrompt;
    QStringList messagesTroubled;
    std::function<void(bool troubled)> expectAfter;
};

struct ReadInsideRequestCase {
    ReadInsideRequest request;
    bool troubled;
};

void PrintTo(const ReadInsideRequestCase& c, std::ostream* os) {
    *os << c.request.name << (c.troubled ? " troubled" : " prompt");
}

const QString kHouseQuestion = QStringLiteral("Do you really want to change the house code?");
const QString kHouseOffer =
    QStringLiteral("Warning: House number ( 12) does not match project file (1).  update Project file?");

QLineEdit* houseBox() {
    return control<QLineEdit>(QStringLiteral("KIVO"), QStringLiteral("Text5"));
}

// The house box retyped and left with Return, the question answered OK; the interface leaves the change
// unanswered.
ReadInsideRequest houseChange() {
    return {"HouseChange",
            QStringLiteral("ho:12"),
            sim::Fault::Silence,
            0,
            1,
            [](sim::SimInstallation&) {},
            [](const std::function<void(const QString&)>&) {
                QLineEdit* house = houseBox();
                ASSERT_NE(house, nullptr);
                ASSERT_TRUE(house->isEnabled());
                test::retypeBox(house, QStringLiteral("12"));
                QTest::keyClick(house, Qt::Key_Return);
            },
            MessageAnswer::Ok,
            {kHouseQuestion},
            {kHouseQuestion, QStringLiteral("Communication Failure.  Check COMM port and try again.")},
            [](bool troubled) { EXPECT_EQ(houseBox()->text(), troubled ? QStringLiteral("1") : "12"); }};
}

// The bridge setup window opened, which asks the interface who it is; the interface on house 12 answers
// the house question late, within its time: its house is offered all the same (and declined).
ReadInsideRequest identityQuery() {
    return {"IdentityQuery",
            QStringLiteral("ST"),
            sim::Fault::LatePrompt,
            1200,
            1,
            [](sim::SimInstallation& sim) {
                sim::addInterfaceIdentity(sim, {QStringLiteral("KIVO V1.04 RS232 KVCOM"),
                                                QStringLiteral("HO:012"), QStringLiteral("OK")});
            },
            [](const std::function<void(const QString&)>& openMenu) {
                // Shown in front, it is the active window.
                openMenu(QStringLiteral("mnuCan"));
            },
            MessageAnswer::No,
            // Its showing and its activation each ask.
            {kHouseOffer, kHouseOffer},
            {kHouseOffer, kHouseOffer},
            [](bool) { EXPECT_EQ(houseBox()->text(), QStringLiteral("1")); }};
}

// The same window's opening with a remote at the cable's end, which answers the version question late
// each time, within its time: the remote is found all the same.
ReadInsideRequest versionQuery() {
    return {"VersionQuery",
            QStringLiteral("VER"),
            sim::Fault::LatePrompt,
            1200,
            -1,
            [](sim::SimInstallation& sim) {
                ASSERT_FALSE(gRemotePresent);
                sim::addInterfaceIdentity(sim, {QStringLiteral("Kivo Remote KVH-SMART V1.2.3"),
                                                QStringLiteral("HO:001"), QStringLiteral("OK")});
            },
            [](const std::function<void(const QString&)>& openMenu) { openMenu(QStringLiteral("mnuCan")); },
            MessageAnswer::No,
            {},
            {},
            [](bool) {
                EXPECT_TRUE(gRemotePresent);
                EXPECT_EQ(gRemoteVersion, 10203);
            }};
}

class ReadInsideRequestTest : public PirAutoUpdateTest,
                              public ::testing::WithParamInterface<ReadInsideRequestCase> {};

TEST_P(ReadInsideRequestTest, TheRequestSucceedsOnlyOnItsOwnAnswer) {
    const ReadInsideRequest& request = GetParam().request;
    request.prepare(comPort.sim);
    startAutoUpdate(false);
    activate(QStringLiteral("KIVO"));
    settle();
    env.messages.clear();
    if (GetParam().troubled)
        comPort.sim.setFault(request.fault, request.delayMs, request.count, request.troubledLine);
    comPort.sim.clearReceived();
    env.messages.answers = QList<MessageAnswer>(2, request.answer);
    request.request([this](const QString& item) { openMenu(item); });
    settle();
    const QStringList lines = comPort.sim.receivedLines();
    const qsizetype sent = lines.indexOf(request.troubledLine);
    ASSERT_GE(sent, 0) << lines.join(u' ').toStdString();
    // The reads went on while and after the request waited.
    ASSERT_TRUE(std::any_of(lines.begin() + sent, lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("tcan"));
    })) << lines.join(u' ').toStdString();
    EXPECT_EQ(env.messages.texts(), GetParam().troubled ? request.messagesTroubled : request.messagesPrompt)
        << lines.join(u' ').toStdString();
    request.expectAfter(GetParam().troubled);
    EXPECT_TRUE(refresh->isChecked());
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("KIVO"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadInsideRequestTest,
                         ::testing::Values(ReadInsideRequestCase{houseChange(), false},
                                           ReadInsideRequestCase{houseChange(), true},
                                           ReadInsideRequestCase{identityQuery(), false},
                                           ReadInsideRequestCase{identityQuery(), true},
                                           ReadInsideRequestCase{versionQuery(), false},
                                           ReadInsideRequestCase{versionQuery(), true}),
                         [](const ::testing::TestParamInfo<ReadInsideRequestCase>& info) {
                             return std::string(info.param.request.name) +
                                    (info.param.troubled ? "Troubled" : "Prompt");
                         });

// The interface's house offered on the bridge setup window's opening and taken (Yes) changes the closed
// house box, which asks the interface for that house; a time clock at the cable's end answers that it
// knows no such command, and is then asked its version. The probe's wait is as long as a read's period:
// with AutoUpdate on, reads fall due inside it, and their lines are no answer to it.
class HouseProbeTest : public PirAutoUpdateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HouseProbeTest, TheTimeClockIsFoundByItsOwnAnswer) {
    sim::addInterfaceIdentity(comPort.sim, {QStringLiteral("KIVO V1.04 RS232 KVCOM"),
                                            QStringLiteral("HO:012"), QStringLiteral("OK")});
    comPort.sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
        if (line.startsWith(QLatin1String("HO:")))
            return QStringLiteral("Invalid Command!");
        return std::nullopt;
    });
    ASSERT_FALSE(gTimeClockPresent);
    startAutoUpdate(false);
    activate(QStringLiteral("KIVO"));
    if (!GetParam())
        QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_EQ(refresh->isChecked(), GetParam());
    settle();
    env.messages.clear();
    comPort.sim.clearReceived();
    env.messages.answers = QList<MessageAnswer>(2, MessageAnswer::Yes);
    openMenu(QStringLiteral("mnuCan"));
    settle();
    const QStringList lines = comPort.sim.receivedLines();
    const qsizetype probe = lines.indexOf(QStringLiteral("HO:12"));
    ASSERT_GE(probe, 0) << lines.join(u' ').toStdString();
    EXPECT_TRUE(lines.mid(probe).contains(QStringLiteral("VER"))) << lines.join(u' ').toStdString();
    EXPECT_TRUE(gTimeClockPresent) << lines.join(u' ').toStdString();
    // The version is the one the cable's far end gave ("V1.04").
    EXPECT_EQ(gTimeClockVersion, 10400) << lines.join(u' ').toStdString();
    EXPECT_EQ(env.messages.texts(), QStringList{kHouseOffer});
    EXPECT_EQ(houseBox()->text(), QStringLiteral(" 12"));
    EXPECT_FALSE(houseBox()->isEnabled());
    EXPECT_EQ(test::clippedTexts(window(QStringLiteral("KIVO"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Reads, HouseProbeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AutoUpdateOn" : "AutoUpdateOff");
                         });

// Auto Discovery run while AutoUpdate is on: the sensor's half-second reads fall due inside the run's
// waits for a search's answer and a device's replies. No read's lines go out inside the run, and the
// run finds and stores every device as without the reads (AutoUpdate off: the same run undisturbed).
class DiscoveryDuringReadsTest : public PirAutoUpdateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DiscoveryDuringReadsTest, TheRunTakesOnlyItsOwnAnswers) {
    constexpr int kNewPlateUid = 101;
    constexpr int kNameAddress = 1008;
    constexpr int kMapAddress = 256;
    QByteArray map(480, '\0');
    for (int i = 0; i < map.size(); ++i)
        map[i] = char((i * 7 + 1) & 0xFF);
    QByteArray name("Hall");
    name.append(16 - name.size(), '\0');
    bus.addDevice(kNewPlateUid, kPlateRoom, kPlateDevice, kPlateType);
    bus.setMemory(kPlateRoom, kPlateDevice, 0, kMapAddress, map);
    bus.setMemory(kPlateRoom, kPlateDevice, 0, kNameAddress, name);
    startAutoUpdate(false);
    if (!GetParam())
        QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_EQ(refresh->isChecked(), GetParam());
    settle();
    test::runSqliteScript(defaultDatabase(), QStringLiteral("DELETE FROM canPlate;"));
    openMenu(QStringLiteral("mnuAutoDiscover"));
    QWidget* discover = window(QStringLiteral("frmCanDiscover"));
    ASSERT_NE(discover, nullptr);
    activate(QStringLiteral("frmCanDiscover"));
    settle();
    env.messages.clear();
    comPort.sim.clearReceived();
    press(QStringLiteral("frmCanDiscover"), QStringLiteral("cmdDiscover"));
    settle();

    const QStringList lines = comPort.sim.receivedLines();
    const QString wire = lines.join(u' ');
    const qsizetype first = lines.indexOf(QStringLiteral("F70100"));
    const qsizetype last = lines.lastIndexOf(QStringLiteral("F70000"));
    ASSERT_GE(first, 0) << wire.toStdString();
    ASSERT_GT(last, first) << wire.toStdString();
    // The sensor's status read: memory read from address 0, source 2, six bytes.
    EXPECT_FALSE(lines.mid(first, last - first + 1).contains(QStringLiteral("240000000206")))
        << wire.toStdString();
    EXPECT_EQ(control<QLabel>(QStringLiteral("frmCanDiscover"), QStringLiteral("lblInfo"))->text(),
              QStringLiteral("Finished searching. Found  2 devices ( 1 new)."))
        << wire.toStdString();
    EXPECT_EQ(env.messages.texts(), QStringList{"Warning: Device type '10' not supported in Auto Descovery"})
        << wire.toStdString();
    EXPECT_EQ(test::queryRows(defaultDatabase(),
                              QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber, RoomName, MapData "
                                             "FROM canPlate")),
              QStringList{QStringLiteral("%1|%2|%3|Hall            |%4")
                              .arg(kNewPlateUid)
                              .arg(kPlateRoom)
                              .arg(kPlateDevice)
                              .arg(QString::fromLatin1(map.toHex().toUpper()))})
        << wire.toStdString();
    EXPECT_EQ(refresh->isChecked(), GetParam());
    EXPECT_EQ(test::clippedTexts(discover), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Reads, DiscoveryDuringReadsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AutoUpdateOn" : "AutoUpdateOff");
                         });

// The KIV4 soak test run while AutoUpdate reads fall due, its module's reports on a second pty; the
// interface leaves the first memory write unanswered when `silentWrite`: the run ends with the failure,
// as without the reads, and it goes on over its cells when every write is answered.
class Kiv4SoakDuringReadsTest : public PirAutoUpdateTest, public ::testing::WithParamInterface<bool> {
  protected:
    static constexpr int kTestPort = 6;
    Kiv4SoakDuringReadsTest() {
        setSetting(QString::fromLatin1(kSoakTestPortSetting), kTestPort);
        env.mapCommPort(kTestPort, testPort.programSide());
        reporter = std::make_unique<sim::SimWriteReporter>(comPort.sim, testPort.deviceSide());
    }
    test::SocatPair testPort;
    std::unique_ptr<sim::SimWriteReporter> reporter;
};

TEST_P(Kiv4SoakDuringReadsTest, AnUnansweredWriteEndsTheRun) {
    const bool silentWrite = GetParam();
    ASSERT_TRUE(testPort.isReady());
    ASSERT_TRUE(reporter->isOpen());
    startAutoUpdate(false);
    const QString soak = QStringLiteral("KIV4Test");
    ASSERT_TRUE(WindowRegistry::open(soak));
    activate(soak);
    auto* start = control<QAbstractButton>(soak, QStringLiteral("Command1"));
    ASSERT_NE(start, nullptr);
    // The module's side stops the run with the Stop click after its third data line.
    int dataLines = 0;
    comPort.sim.addCommandHandler([&dataLines, start](const QString& line) -> std::optional<QString> {
        if (line.startsWith(QStringLiteral("dat")) && ++dataLines == 3)
            QTimer::singleShot(0, start, [start] { QTest::mouseClick(start, Qt::LeftButton); });
        return std::nullopt;
    });
    if (silentWrite)
        comPort.sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("dat"));
    env.messages.clear();
    comPort.sim.clearReceived();
    QTest::mouseClick(start, Qt::LeftButton);
    waitFor([start] { return start->text() == QStringLiteral("Stopped"); }, 60000);
    settle();
    const QStringList lines = comPort.sim.receivedLines();
    EXPECT_EQ(start->text(), QStringLiteral("Stopped"));
    EXPECT_EQ(env.messages.texts(), silentWrite ? QStringList{kCommunicationFailure} : QStringList())
        << lines.join(u' ').toStdString();
    EXPECT_EQ(dataLines, silentWrite ? 1 : 3) << lines.join(u' ').toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("tcan"));
    })) << lines.join(u' ').toStdString();
    EXPECT_EQ(test::clippedTexts(window(soak)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Reads, Kiv4SoakDuringReadsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WriteUnanswered" : "WritesAnswered");
                         });

// The main window's Up held down while a read falls due: the stop that its release sends reaches the
// main window's room, not the sensor the read addressed meanwhile.
TEST_F(PirAutoUpdateTest, AFadeHeldAcrossAReadStopsInTheMainWindowsRoom) {
    startAutoUpdate(false);
    activate(QStringLiteral("KIVO"));
    holdFadeAcrossARead(QStringLiteral("KIVO"), QStringLiteral("Command7"), {"ch:ALL", "ro:4"});
}

}  // namespace
