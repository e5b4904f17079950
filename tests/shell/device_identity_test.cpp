#include "device_identity.h"
#include "common/message_box.h"
#include "common/program_state.h"
#include "common/window_registry.h"
#include "control_panel.h"
#include "link/bridge_state.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "main_window_fixture.h"
#include "sim_interface_identity.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QLineEdit>
#include <QTest>

using namespace kestal;

namespace {

// A reply the interface does not give at all.
const QString kSilent;

class DeviceIdentityTest : public test::MainWindowFixture {
  protected:
    DeviceIdentityTest() {
        gBridgeClockCapable = false;
        resetDeviceIdentity();
    }
    // Runs the main window's query against an interface with these answers; the lines it sent.
    QStringList query(const sim::InterfaceIdentity& identity) {
        test::SimulatedCable cable;
        sim::addInterfaceIdentity(cable.sim, identity);
        linkHooks().updateVersionInfo();
        return cable.sim.receivedLines();
    }
    QLineEdit* houseBox() const {
        return WindowRegistry::instance<MainWindow>()->findChild<QLineEdit*>(QStringLiteral("Text5"));
    }
};

TEST_F(DeviceIdentityTest, VersionAnswerNamesTheRemoteOrTheBridge) {
    struct Case {
        QString version;
        QString address;
        bool remote;
        qint32 remoteVersion;
        bool bridge;
        qint32 bridgeVersion;
        QString type;
        bool clockCapable;
        int room;
        int channel;
    };
    const Case cases[] = {
        {"Kivo Remote KVH-SMART V1.2.3", "OK", true, 10203, false, 0, "", false, 1000, 1},
        {"Kivo V2.10.5 KVNET PLT-BRIDGE", "ID: 0012 CH: 005", false, 0, true, 21005, "PLT-BRIDGE", true, 12,
         5},
        {"Kivo V1.00.01 KVNET BRIDGE", "ID: 1000 CH: 002", false, 0, true, 10001, "NOV-BRIDGE", false, 1000,
         2},
        {"Kivo V1.4.0 KVNET DUV-BRIDGE", "OK", false, 0, true, 10400, "GMB-BRIDGE", false, 1000, 1},
        {"Kivo V1.2.0 RS232 SER-BRIDGE", kSilent, false, 0, true, 10200, "SER-BRIDGE", false, 1000, 2},
        {"Kivo V4.0.0 KVNET KV-BRIDGE", "OK", false, 0, true, 40000, "KV-BRIDGE", false, 1000, 2},
        {"KIVO V1.04 RS232 KVCOM", "OK", false, 0, false, 0, "", false, 1000, 1},
        // A version above 3.27.67 is kept whole.
        {"Kivo V4.50.99 KVNET QSC-BRIDGE", "OK", false, 0, true, 45099, "QSC-BRIDGE", true, 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        resetDeviceIdentity();
        // A clock-capable bridge found before: any bridge found now decides afresh.
        gBridgeClockCapable = true;
        const QStringList lines = query({c.version, QStringLiteral("HO:001"), c.address});
        EXPECT_EQ(lines, (QStringList{"VER", "ST", "ST 1"}));
        EXPECT_EQ(gRemotePresent, c.remote);
        EXPECT_EQ(gRemoteVersion, c.remoteVersion);
        EXPECT_EQ(gBridgePresent, c.bridge);
        EXPECT_EQ(gBridgeVersion, c.bridgeVersion);
        EXPECT_EQ(gBridgeType, c.type);
        EXPECT_EQ(gBridgeClockCapable, c.bridge ? c.clockCapable : true);
        EXPECT_EQ(gBridgeRoom, c.room);
        EXPECT_EQ(gBridgeChannel, c.channel);
        EXPECT_TRUE(env.messages.shown().isEmpty());
    }
}

TEST_F(DeviceIdentityTest, AnUnansweredCommandDetectsNothing) {
    // Earlier replies still lie in the last line: none of them may pass for an answer.
    gLastLine = QStringLiteral("Kivo V2.10.5 KVNET PLT-BRIDGE");
    query({kSilent, kSilent, kSilent});
    EXPECT_FALSE(gBridgePresent);
    EXPECT_FALSE(gRemotePresent);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(gBridgeRoom, 1000);
    EXPECT_EQ(gBridgeChannel, 1);

    // The house answer of "ST" does not answer "ST 1" either.
    query({QStringLiteral("Kivo V1.2.0 RS232 SER-BRIDGE"), QStringLiteral("HO:001"), kSilent});
    EXPECT_EQ(gBridgeRoom, 1000);
    EXPECT_EQ(gBridgeChannel, 2);
}

TEST_F(DeviceIdentityTest, AHouseThatDiffersIsOfferedToTheProject) {
    struct Case {
        QString houseReply;
        MessageAnswer answer;
        QString question;  // empty: nothing is asked
        int storedHouse;
    };
    const Case cases[] = {
        {"HO:012", MessageAnswer::Yes,
         "Warning: House number ( 12) does not match project file (1).  update Project file?", 12},
        {"HO:-005", MessageAnswer::Yes,
         "Warning: House number ( 133) does not match project file (1).  update Project file?", 133},
        {"HO:012", MessageAnswer::No,
         "Warning: House number ( 12) does not match project file (1).  update Project file?", 1},
        {"HO:001", MessageAnswer::Yes, "", 1},
        {"HO:000", MessageAnswer::Yes, "", 1},
        // Houses the house box cannot hold (1 to 255) are not offered.
        {"HO:999", MessageAnswer::Yes, "", 1},
        {"HO:-128", MessageAnswer::Yes, "", 1},
        {kSilent, MessageAnswer::Yes, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.houseReply.toStdString() + (c.answer == MessageAnswer::Yes ? " yes" : " no"));
        setConfig(QStringLiteral("HouseId"), 1);
        env.messages.clear();
        env.messages.answers = {c.answer};
        gLastLine = QStringLiteral("HO:077");
        ASSERT_NE(loadMainWindow(), nullptr);
        query({QStringLiteral("KIVO V1.04 RS232 KVCOM"), c.houseReply, QStringLiteral("OK")});
        if (c.question.isEmpty()) {
            EXPECT_TRUE(env.messages.shown().isEmpty());
        } else {
            ASSERT_EQ(env.messages.shown().size(), 1);
            const MessageRequest& box = env.messages.shown().constFirst();
            EXPECT_EQ(box.text, c.question);
            EXPECT_EQ(box.title, QStringLiteral("House Number"));
            EXPECT_EQ(box.buttons, MessageButtons::YesNo);
            EXPECT_EQ(box.icon, MessageIcon::Question);
        }
        EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), c.storedHouse);
        // The query disables the house box; the interface's house taken into it runs the box's change,
        // whose probe opens it again.
        EXPECT_EQ(houseBox()->isEnabled(), c.storedHouse != 1);
        gConfirmExit = false;
        unloadMainWindow();
        gConfirmExit = true;
    }
}

// A house box typed with text that only starts with the interface's house is no such house: the
// interface's house is offered, and Yes puts it into the box and the project, which kept its house
// meanwhile. The same house with blanks around it, or written "12.0", is the house and is not offered.
// The user has gone to another window (the box is left unchecked) when the link asks the interface.
TEST_F(DeviceIdentityTest, AHouseBoxThatOnlyStartsWithTheInterfacesHouseIsOfferedIt) {
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Another program"));
    const struct {
        const char* typed;
        bool asked;
    } cases[] = {{"12abc", true}, {"12 3", true}, {"12.5", true}, {" 12 ", false}, {"12.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        setConfig(QStringLiteral("HouseId"), 1);
        MainWindow* window = loadMainWindow();
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(houseBox()->isEnabled());
        test::retypeBox(houseBox(), QString::fromLatin1(c.typed));
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), c.asked ? 1 : 12);
        env.messages.clear();
        env.messages.answers = {MessageAnswer::Yes};
        query({QStringLiteral("KIVO V1.04 RS232 KVCOM"), QStringLiteral("HO:012"), QStringLiteral("OK")});
        if (c.asked) {
            EXPECT_EQ(
                env.messages.texts(),
                QStringList{QStringLiteral("Warning: House number ( 12) does not match project file (") +
                            QString::fromLatin1(c.typed) + QStringLiteral(").  update Project file?")});
            EXPECT_EQ(houseBox()->text(), QStringLiteral(" 12"));
            EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), 12);
        } else {
            EXPECT_EQ(env.messages.texts(), QStringList());
            EXPECT_EQ(houseBox()->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), 12);
        }
        EXPECT_EQ(test::clippedTexts(window), QStringList());
        gConfirmExit = false;
        unloadMainWindow();
        gConfirmExit = true;
    }
}

TEST_F(DeviceIdentityTest, BeforeTheMainWindowIsLoadedItComparesWithTheProject) {
    setConfig(QStringLiteral("HouseId"), 12);
    query({QStringLiteral("Kivo V2.10.5 KVNET PLT-BRIDGE"), QStringLiteral("HO:012"), QStringLiteral("OK")});
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(houseBox()->text(), QStringLiteral("12"));
    EXPECT_FALSE(WindowRegistry::instance<MainWindow>()->isLoaded());
}

}  // namespace
