// The bridge setup window against the simulated bridge over loopback TCP: its design and status frame,
// the upload of a project's names and levels byte for byte, refused writes and Cancel, both read-backs,
// and the room order that drives the next upload.
#include "bridge_window.h"
#include "bridge_room_order_window.h"
#include "bridge_seams.h"
#include "bridge_test_support.h"
#include "bridge_window_fixture.h"
#include "common/window_registry.h"
#include "database_test_support.h"
#include "link/uploading_dialog.h"
#include "rooms/channel_window.h"
#include "rooms/rooms_row_codec.h"
#include "shell/device_identity.h"
#include "support/clipped_text.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace kestal::test {
namespace {

// Each test stores a project or fills the bridge's memory, opens the setup window, clicks its
// buttons and compares the simulator's bytes, the database rows and the messages with exact
// expectations. expectedNames() and expectedLevels() describe the upload of storeUploadProject()
// and must change together with it. Clicks run the whole upload or read before they return, so the
// checks can follow directly.
class BridgeWindowTest : public BridgeWindowFixture {
  protected:
    // Runs after the base constructor, which sets the long grace of 1000 ms, so the short one is
    // in force for the test.
    BridgeWindowTest() { env.clock.setGraceMs(kInProcessPeersGraceMs); }
    // Loads the main window once and reuses it, so a test can call this again after closing the
    // setup window. The result is null if the menu action did not load the window, hence the
    // assertions in the tests.
    BridgeWindow* openFromMenu() {
        if (!mainWindow())
            loadMainWindow();
        QAction* item = menuItem(QStringLiteral("mnuCan"));
        EXPECT_NE(item, nullptr);
        if (item)
            item->trigger();
        return WindowRegistry::loaded<BridgeWindow>();
    }
    // The project of the upload: a long room name to sanitise and continue, a switch room above 255 with
    // a room-wide channel type, default scene names, levels, and an audio zone with one source.
    void storeUploadProject() {
        // Position n in dimvals1 belongs to channel n. The four characters here cover channels 1
        // to 4; channel 3 has a level but no description, so it must appear neither among the
        // names nor among the levels.
        sql(QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName, SceneOptions, Channel1Description, "
                           "Channel2Description, "
                           "Channel4Description, dimvals1) VALUES (1, 'Kitchen & Dining Room Lights', '0', "
                           "'Ceiling downlights over table', 'Wall', 'Floor', '") +
            rooms::sceneLevelCharacter(100) + QStringLiteral("R9\"');") +
            QStringLiteral(
                "INSERT INTO Rooms (RoomNumber, RoomName, RoomType, SceneOptions, Scene4Name, Scene1Name, "
                "ChannelTypes, Channel1Description) VALUES (300, 'Den', '2', '2', 'On', 'Off', "
                "'03' || substr('000000000000000000000000000000', 1, 30), 'Lamp');"
                "UPDATE KVHH_Audio SET ZoneStatus = 5, ZoneName = 'Music', Source1Name = ' ', Source2Name = "
                "'Radio', "
                "Source3Name = ' ', Source4Name = ' ', Source5Name = ' ', Source6Name = ' ', Source7Name = ' "
                "', "
                "Source8Name = ' ' WHERE rowid = 2;"));
    }
    // What the bridge must hold after that project's upload.
    static QByteArray expectedNames() {
        // Three tables of 4096 bytes: rooms, channels, scenes. A record has 16 bytes, with room
        // for 14 characters of a room name or 13 of a numbered one, and 0xC0 continues the name
        // before it. "Kitchen + Dining Room Lights" fills two records exactly with its 28
        // characters, while "Ceiling downlights over table" has 29 and loses "ble" after 26. Room
        // 300 is stored as 44, which is 300 - 256. Den comes first because the default order is by
        // name length, and its scene 1 takes its text from Scene4Name.
        return nameImage({nameRecord(0x89, 44, "Den"), nameRecord(0x80, 1, "Kitchen + Dini"),
                          nameRecord(0xC0, 1, "ng Room Lights"), nameRecord(0x90, 249, "Music")}) +
               nameImage({numberedRecord(0x8D, 44, 1, "Lamp"), numberedRecord(0x80, 1, 1, "Ceiling downl"),
                          numberedRecord(0xC0, 1, 1, "ights over ta"), numberedRecord(0x80, 1, 2, "Wall"),
                          numberedRecord(0x80, 1, 4, "Floor"), numberedRecord(0x80, 249, 2, "Radio")}) +
               nameImage({numberedRecord(0x89, 44, 1, "On"), numberedRecord(0x80, 1, 1, "Scene 1")});
    }
    static QByteArray expectedLevels() {
        // One record per channel, in the order of the channel names; a continued name adds none.
        // The table has 256 records of 20 bytes, 5120 in all. Den has no stored levels and the
        // audio source has none either, so their records carry an empty list.
        return levelImage({levelRecord(300, 1, {}), levelRecord(1, 1, {255}), levelRecord(1, 2, {127}),
                           levelRecord(1, 4, {5}), levelRecord(249, 2, {})});
    }
    static UploadingDialog* uploading() { return WindowRegistry::instance<UploadingDialog>(); }
};

TEST_F(BridgeWindowTest, TheMenuShowsTheWindowWithItsStatus) {
    connectBridge();
    // An empty function takes the place of the firmware download. The fixture's destructor puts
    // the default seams back.
    bridgeSeams().downloadFirmware = [] {};
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "frmBridge");
    EXPECT_EQ(window->windowTitle(), "KVBRIDGE Setup");
    EXPECT_EQ(text(window, "lblStatus"), "Detected");
    EXPECT_EQ(text(window, "lblVer"), "Version 1.02.03");
    // Comes from the served line "NOVBRIDGE,1,4,0", with the last two parts padded to two digits.
    EXPECT_EQ(text(window, "lblWebVer"), "Latest version = 1.04.00");
    EXPECT_EQ(text(window, "lblType"), "Type: NOV-BRIDGE");
    EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("Command7"))->isEnabled());
    EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("Command2"))->isEnabled());
    EXPECT_EQ(control<QPushButton>(window, QStringLiteral("Command2"))->toolTip(),
              "Upgrades the Bridges Web Pages.");
    EXPECT_EQ(control<QPushButton>(window, QStringLiteral("Command7"))->toolTip(),
              "Upgrades the bridge to the latest firmware.");
    EXPECT_EQ(control<QPushButton>(window, QStringLiteral("cmdGetBridgeData"))->toolTip(),
              "Reads the scene levels back from the bridge");
    EXPECT_EQ(text(window, "Label1"), "These buttons download data FROM the bridge to Kestal");
    EXPECT_FALSE(control<QCheckBox>(window, QStringLiteral("Check1_0"))->isChecked());
    EXPECT_TRUE(control<QCheckBox>(window, QStringLiteral("Check1_1"))->isChecked());
    // One blank before the number: nothing has been counted yet. A count from built tables shows
    // two, as in "Rooms =  2" after an upload.
    EXPECT_EQ(text(window, "Label8_0"), "Rooms = 0");
    EXPECT_FALSE(control<QLabel>(window, QStringLiteral("Label8_3"))->isVisible());
    EXPECT_FALSE(control<QLabel>(window, QStringLiteral("Label8_5"))->isVisible());
    EXPECT_FALSE(control<QPushButton>(window, QStringLiteral("mkData"))->isVisible());
    EXPECT_EQ(text(window, "lblSort"), "Sort: Name Length");
    EXPECT_EQ(text(window, "lblUpdate"), "");
    EXPECT_EQ(clippedTexts(window), QStringList());
    window->grab().save(QStringLiteral("/tmp/frmBridge.png"));
    {
        // The larger font must be set before the second window is constructed, and it stays until
        // that window is gone, since locals are destroyed in reverse order.
        const ScopedFontSize larger(12);
        BridgeWindow grown;
        grown.show();
        EXPECT_EQ(clippedTexts(&grown), QStringList());
    }
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(BridgeWindowTest, TheStatusFollowsTheBridgeTypeAndTheLatestVersions) {
    connectBridge();
    bridgeSeams().downloadFirmware = [] {};
    struct Case {
        const char* reply;
        const char* version;
        const char* latest;
        const char* type;
        bool firmware;
    };
    // NOV and GMB bridges are compared with the NOVBRIDGE line of the list, KV and ZE with the
    // PLTBRIDGE line, 2,1,5. The last two replies have no line, so the latest version is blank and
    // the firmware button is off. The button does not depend on the bridge being older: 2.10.05 is
    // above 1.04.00 and it is still enabled.
    const Case cases[] = {
        {"Kivo V2.10.05 KVNET GMB-BRIDGE", "Version 2.10.05", "Latest version = 1.04.00", "Type: GMB-BRIDGE",
         true},
        {"Kivo V1.02.02 KVNET KV-BRIDGE", "Version 1.02.02", "Latest version = 2.01.05", "Type: KV-BRIDGE",
         true},
        {"Kivo V1.02.02 KVNET ZE-BRIDGE", "Version 1.02.02", "Latest version = 2.01.05", "Type: ZE-BRIDGE",
         true},
        {"Kivo V3.00.00 KVNET SER-BRIDGE", "Version 3.00.00", "", "Type: SER-BRIDGE", false},
        {"Kivo V3.00.00 KVNET ABC-BRIDGE", "Version 3.00.00", "", "Type: Unknown", false},
    };
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        *versionReply = QString::fromLatin1(c.reply);
        // The reply is changed without the update hook that changeBridge() calls, so showing the
        // window again has to ask the bridge by itself. The same window object comes back, which
        // means a label left over from the previous case would be caught.
        window->close();
        ASSERT_EQ(openFromMenu(), window);
        EXPECT_EQ(text(window, "lblStatus"), "Detected");
        EXPECT_EQ(text(window, "lblVer"), QString::fromLatin1(c.version));
        EXPECT_EQ(text(window, "lblWebVer"), QString::fromLatin1(c.latest));
        EXPECT_EQ(text(window, "lblType"), QString::fromLatin1(c.type));
        EXPECT_EQ(control<QPushButton>(window, QStringLiteral("Command7"))->isEnabled(), c.firmware);
    }
    // No bridge: no version list is fetched.
    *versionReply = QStringLiteral("KIVO V1.04 RS232 KVCOM");
    resetDeviceIdentity();
    window->close();
    // Earlier cases may have fetched the list already, so the count is taken just before this
    // opening and must not grow.
    const qsizetype fetches = server.requestsFor(kVersionListPath).size();
    ASSERT_EQ(openFromMenu(), window);
    EXPECT_EQ(text(window, "lblStatus"), "Not Found");
    EXPECT_EQ(text(window, "lblVer"), "-");
    EXPECT_EQ(text(window, "lblWebVer"), "");
    EXPECT_EQ(text(window, "lblType"), "");
    EXPECT_FALSE(control<QPushButton>(window, QStringLiteral("Command7"))->isEnabled());
    EXPECT_EQ(server.requestsFor(kVersionListPath).size(), fetches);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(BridgeWindowTest, UploadWritesNamesLevelsAndTheChangeCounter) {
    connectBridge();
    storeUploadProject();
    // Byte 1 of bank 1, block 0 is the change counter. It starts at its highest value to show the
    // wrap, and byte 0 gets a value of its own to show that it is kept.
    putBridgeBytes(1, 0, QByteArray::fromHex("5AFF"));
    // Records of an earlier, longer upload are overwritten.
    putBridgeBytes(0, 127, QByteArray(64, 'x'));
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    // Covers blocks 64 to 255 of bank 0. Block 127 is the last of the room name table, far behind
    // its four records, so the comparison also proves that unused space is written.
    EXPECT_EQ(bridgeBytes(0, 64, 3 * 4096), expectedNames());
    EXPECT_EQ(bridgeBytes(1, 400, 5120), expectedLevels());
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("5A00")) << "255 wraps to 0, byte 0 as it was";
    // 3 * 4096 / 64 = 192 blocks of names, 5120 / 64 = 80 blocks of levels and one block for the
    // counter. The progress bar counts the same 273 steps.
    EXPECT_EQ(memory.blockWrites(), 192 + 80 + 1);
    EXPECT_EQ(uploading()->windowTitle(), "Uploading Configuration Data");
    EXPECT_EQ(uploading()->label()->text(), "Uploading Level data");
    EXPECT_EQ(uploading()->progressBar()->maximum(), 273);
    EXPECT_EQ(uploading()->progressBar()->value(), 273);
    EXPECT_FALSE(uploading()->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
    // The tables were built first and keep the names as sent.
    EXPECT_EQ(text(window, "Label8_0"), "Rooms =  2");
    EXPECT_EQ(text(window, "Label8_1"), "Channels =  5");
    EXPECT_EQ(text(window, "Label8_2"), "Scenes =  2");
    EXPECT_EQ(text(window, "Label8_3"), "Audio Channels =  1");
    // The table holds the full name with "&" already turned into "+"; the split into 14-character
    // pieces shows up in the bridge's records alone.
    EXPECT_EQ(window->tables().rooms[1].name, "Kitchen + Dining Room Lights");

    // A second upload advances the counter again.
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("5A01"));
}

// A room renamed and a channel named in the room editor, typed and not yet left, then the bridge window
// clicked and its Upload: the names go as the editor shows them, and Get Room Data counts them.
TEST_F(BridgeWindowTest, UploadSendsTheNamesTheRoomEditorShowsNotYetLeft) {
    connectBridge();
    // The stored name differs from the typed one, so an upload taken from the database before the
    // editor's text is saved would send "Default Room".
    sql(QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (1, 'Default Room');"));
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    rooms::ChannelWindow* editor = rooms::showChannelWindow();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // Each box clicked, its text selected and typed over.
    for (const auto& [box, typed] : {std::pair{"Text4", "Lobby"}, std::pair{"Text1_1", "Chandelier"}}) {
        auto* edit = control<QLineEdit>(editor, QString::fromLatin1(box));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(typed));
    }
    // No Tab or Enter ends the edit in Text1_1. What follows it is the change of the active window
    // and the click on Upload, and the typed text has to survive both.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A mouse click instead of the fixture's click(), which presses the button without any mouse
    // event, so that focus moves as it would for a user.
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdUpload")), Qt::LeftButton);
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(text(window, "Label8_0"), "Rooms =  1");
    EXPECT_EQ(text(window, "Label8_1"), "Channels =  1");
    // Eight bytes hold the two leading bytes, the five letters of "Lobby" and one byte of fill,
    // which shows that nothing of a longer name follows.
    EXPECT_EQ(bridgeBytes(0, 64, 64).left(8), nameImage({nameRecord(0x80, 1, "Lobby")}).left(8));
    EXPECT_EQ(bridgeBytes(0, 128, 64).left(16),
              nameImage({numberedRecord(0x80, 1, 1, "Chandelier")}).left(16));
    // The upload also leaves the typed names in the database, not just on the bridge.
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomName, Channel1Description FROM Rooms")),
              QStringList{QStringLiteral("Lobby|Chandelier")});
    EXPECT_EQ(clippedTexts(editor), QStringList());
}

TEST_F(BridgeWindowTest, RoomsWithoutANumberAreLeftOutAndNotReadBackAsRoomZero) {
    connectBridge();
    storeUploadProject();
    // NULL, an empty text and a blank are three ways for a number to be absent. Each could turn
    // into 0 in a conversion, so the expected counts and bytes are those of the project without
    // these rows.
    sql(
        QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName, Channel1Description, dimvals1) VALUES "
                       "(NULL, 'Shed', 'Bulb', 'dddddddddddddd'), ('', 'Loft', 'Lamp', NULL), "
                       "(' ', 'Attic', 'Beam', NULL);"));
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(text(window, "Label8_0"), "Rooms =  2");
    EXPECT_EQ(bridgeBytes(0, 64, 3 * 4096), expectedNames());
    EXPECT_EQ(bridgeBytes(1, 400, 5120), expectedLevels());

    // Reads back what was just uploaded. No record may create a room 0, and the three rows without
    // a number must survive the merge.
    click(window, QStringLiteral("cmdGetRoomData"));
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomName FROM Rooms WHERE RoomNumber = 0")), QStringList());
    EXPECT_EQ(
        rows(QStringLiteral("SELECT RoomName FROM Rooms WHERE trim(RoomNumber) = '' OR RoomNumber IS NULL "
                            "ORDER BY rowid")),
        (QStringList{"Shed", "Loft", "Attic"}));
}

TEST_F(BridgeWindowTest, BelowFirmware102_03NoLevelsAreWritten) {
    connectBridge();
    changeBridge(QStringLiteral("Kivo V1.02.02 KVNET NOV-BRIDGE"));
    // 1.02.02 is held as 1 * 10000 + 2 * 100 + 2. This precondition makes sure that the new reply
    // has arrived before the upload depends on it.
    ASSERT_EQ(gBridgeVersion, 10202);
    storeUploadProject();
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(bridgeBytes(0, 64, 3 * 4096), expectedNames());
    EXPECT_EQ(bridgeBytes(1, 400, 5120), QByteArray(5120, '\0'));
    // The 80 level blocks drop out of both the writes and the progress, which ends at 193. The
    // counter still advances, from 0 to 1.
    EXPECT_EQ(memory.blockWrites(), 192 + 1);
    EXPECT_EQ(uploading()->progressBar()->value(), 193);
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("0001"));
}

TEST_F(BridgeWindowTest, MoreThan255ChannelsAreCutWithOneMessage) {
    connectBridge();
    // With the audio zones off, the channels come from the rooms alone and the numbers below can
    // be worked out.
    QString script = QStringLiteral("UPDATE KVHH_Audio SET ZoneStatus = 0;");
    for (int room = 1; room <= 20; ++room)
        script += QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (%1, 'R%1');").arg(room);
    sql(script);
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // None of these rooms names a channel. With the box cleared they still give 15 channels each,
    // so 20 rooms would make 300, well over the limit.
    control<QCheckBox>(window, QStringLiteral("Check1_1"))->setChecked(false);
    click(window, QStringLiteral("cmdGetRoom"));
    // Building the tables stops at 257 entries and shows no message; the cut to 255 and its
    // message belong to the upload.
    EXPECT_EQ(window->tables().channelCount(), 257) << "no more entries are kept";
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(
        env.messages.texts(),
        QStringList{"The maximum number of channels has been exceeded.  Some channels will not be uploaded"});
    EXPECT_EQ(env.messages.shown()[0].title, "Too many");
    EXPECT_EQ(window->tables().channelCount(), 255);
    // Block 191 is the last of the channel name table, and its final 16 bytes are record 255,
    // counted from 0.
    EXPECT_EQ(bridgeBytes(0, 128 + 63, 64).right(16), QByteArray(16, '\0')) << "record 255 stays empty";
    // Record 254 is the 255th channel: 16 rooms of 15 channels make 240, and 15 more lead to room
    // 17 (0x11), channel 15 (0x0F).
    EXPECT_EQ(bridgeBytes(1, 400, 5120).mid(254 * 20, 3), QByteArray::fromHex("80110F"));
    // An unused level record is filled with 0xFF, unlike an unused name record, which is zero.
    EXPECT_EQ(bridgeBytes(1, 400, 5120).mid(255 * 20), QByteArray(20, '\xFF'));
}

TEST_F(BridgeWindowTest, NoRoomsToUpload) {
    connectBridge();
    // The fixture has already emptied Rooms. The audio zones must be off too, or they could still
    // supply something to upload.
    sql(QStringLiteral("UPDATE KVHH_Audio SET ZoneStatus = 0;"));
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    click(window, QStringLiteral("cmdUpload"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text,
              "There are no rooms to upload.  Press the 'Get Room Data' button to create a list of rooms.");
    EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    // Not even the change counter is written.
    EXPECT_EQ(memory.blockWrites(), 0);
}

TEST_F(BridgeWindowTest, ARefusedWriteOrACancelLeavesTheHeaderAndEnablesTheWindows) {
    connectBridge();
    storeUploadProject();
    putBridgeBytes(1, 0, QByteArray::fromHex("5A07"));
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);

    // The first write, block 64, is refused, so the message names that block and the upload never
    // gets as far as the counter.
    memory.setRefusingWrites(true);
    click(window, QStringLiteral("cmdUpload"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text,
              "Problem uploading Room data to the bridge (bank 0, block 64).  The upload has been stopped.");
    EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("5A07"));
    EXPECT_FALSE(uploading()->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());

    // A header that cannot be read is not written from stale bytes.
    memory.setRefusingWrites(false);
    env.messages.clear();
    // Five garbled replies use up the attempts at one block. The first block an upload reads is
    // the header, after names and levels are written, so the failure falls on bank 1, block 0.
    // Writing the counter anyway would put unread bytes into the header.
    memory.garbleReads(5);
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(
        env.messages.texts(),
        QStringList{"Problem uploading the change counter to the bridge (bank 1, block 0).  The upload has "
                    "been stopped."});
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("5A07"));
    EXPECT_TRUE(window->isEnabled());

    // Cancel during the room names, as their ninth block is written: nothing after it is written.
    putBridgeBytes(0, 64, QByteArray(3 * 4096, '\0'));
    env.messages.clear();
    // The slot runs directly inside the upload, so Cancel is pressed between two writes. The bar
    // reaches 10 once nine blocks are written and before the tenth goes out.
    QObject::connect(uploading()->progressBar(), &QProgressBar::valueChanged, uploading(), [](int value) {
        if (value == 10)
            uploading()->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    });
    const int before = memory.blockWrites();
    click(window, QStringLiteral("cmdUpload"));
    // The question is accepted, as no other answer is queued, and the second message then warns
    // that the bridge's names are incomplete.
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Cancel Incomplete Upload - Are you sure?",
                           "The bridge holds a partial upload of the names.  Please repeat the upload."}));
    // The two uploads before this one also wrote blocks, so the difference is what counts. Blocks
    // 64 to 72 hold the new names, and block 73 keeps the zeros put there above.
    EXPECT_EQ(memory.blockWrites() - before, 9);
    EXPECT_EQ(bridgeBytes(0, 64, 9 * 64), expectedNames().left(9 * 64));
    EXPECT_EQ(bridgeBytes(0, 64 + 9, 64), QByteArray(64, '\0'));
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("5A07"));
    EXPECT_FALSE(uploading()->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
}

TEST_F(BridgeWindowTest, ReadRoomDataMergesTheBridgesNamesIntoTheProject) {
    connectBridge();
    sql(
        QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName, Channel1Description, Channel2Description, "
                       "Scene4Name) VALUES (4, 'Hall', 'A twenty character d', 'Lamp', NULL);"));
    // The records cover the cases of the merge: a known room under another name, a new room whose
    // name continues in a second record, a channel name that is just the cut form of the stored
    // one, and one that really differs.
    putBridgeBytes(
        0, 64,
        nameImage({nameRecord(0x80, 4, "Changed name"), nameRecord(0x90, 2, "Lounge with a "),
                   nameRecord(0xD0, 2, "view")}) +
            nameImage({numberedRecord(0x80, 4, 1, "A twenty char"), numberedRecord(0x80, 4, 2, "Spot"),
                       numberedRecord(0x80, 4, 16, "None"), numberedRecord(0x80, 2, 1, "Radio")}) +
            nameImage({numberedRecord(0x80, 4, 1, "Bright")}));
    // The room editor is loaded beforehand so that the check further down can tell that the read
    // unloads it.
    auto* editor = WindowRegistry::instance<rooms::ChannelWindow>();
    ASSERT_NE(editor, nullptr);
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);

    // Queues Cancel for the first question. Clearing the messages before the second click lets the
    // read go ahead.
    env.messages.answers = {MessageAnswer::Cancel};
    click(window, QStringLiteral("cmdGetRoomData"));
    EXPECT_EQ(text(window, "lblUpdate"), "Operation Aborted");
    EXPECT_EQ(sim.receivedLines().filter(QStringLiteral("bre")), QStringList());

    env.messages.clear();
    click(window, QStringLiteral("cmdGetRoomData"));
    ASSERT_EQ(env.messages.shown().size(), 1) << env.messages.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(env.messages.shown()[0].text,
              "Room data will be overwritten with data from the bridge.  Are you sure?");
    EXPECT_EQ(env.messages.shown()[0].title, "Overwrite Warning");
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Question);
    EXPECT_EQ(WindowRegistry::loaded<rooms::ChannelWindow>(), nullptr) << "the room editor is unloaded first";
    EXPECT_EQ(text(window, "lblUpdate"), "Added  1 rooms. Updated  2 channels and  1 Scenes");
    // Room 4 keeps "Hall" although the bridge has another name. "A twenty char" is the first 13
    // characters of the stored name, so the longer text stays, while "Lamp" becomes "Spot". Scene
    // 1 lands in Scene4Name. Room 2 is new: its two records join to "Lounge with a view", and it
    // is stored with type 4.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT RoomNumber, RoomName, RoomType, Channel1Description, Channel2Description, "
                  "Scene4Name FROM Rooms ORDER BY RoomNumber")),
              (QStringList{"2|Lounge with a view|4|Radio||", "4|Hall||A twenty character d|Spot|Bright"}));
}

TEST_F(BridgeWindowTest, AFailedBlockReadChangesNothing) {
    connectBridge();
    sql(QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (4, 'Hall');"));
    putBridgeBytes(0, 64, nameImage({nameRecord(0x80, 5, "New")}));
    // A dump of the whole database catches any change, not only one in Rooms.
    const QString before = sqliteDump(defaultDatabase());
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // Every attempt at the first block comes back garbled.
    memory.garbleReads(5);
    click(window, QStringLiteral("cmdGetRoomData"));
    // The first message is the overwrite question, the second the failure. The failed run used up
    // the garbled replies, which is why the same click succeeds below.
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown()[1].text,
              "Unable to read block 64 of bank 0 from the bridge.  Nothing was changed.");
    EXPECT_EQ(env.messages.shown()[1].title, "Trouble");
    EXPECT_EQ(text(window, "lblUpdate"), "Operation Aborted");
    EXPECT_EQ(sqliteDump(defaultDatabase()), before);
    // The next read goes through.
    click(window, QStringLiteral("cmdGetRoomData"));
    EXPECT_EQ(text(window, "lblUpdate"), "Added  1 rooms. Updated  0 channels and  0 Scenes");
}

TEST_F(BridgeWindowTest, ReadSceneLevelsUpdatesDimvalsOnceAndNeedsFirmware102_03) {
    connectBridge();
    sql(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, dimvals1) VALUES (4, 'Hall', 'AAAAAAAAAA');"));
    // Just the first record finds a place. Rooms 1000 and 9 are not in the project, and channel 16
    // lies beyond the 15 positions that the expected texts have.
    putBridgeBytes(1, 400,
                   levelImage({levelRecord(4, 15, {255, 127}), levelRecord(4, 16, {255}),
                               levelRecord(1000, 1, {255}), levelRecord(9, 1, {255})}));
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    click(window, QStringLiteral("cmdGetBridgeData"));
    ASSERT_EQ(env.messages.shown().size(), 1) << env.messages.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(env.messages.shown()[0].text,
              "Scene levels will be overwritten with levels from the bridge.  Are you sure?");
    EXPECT_EQ(text(window, "lblUpdate"), "Updated  16 levels.");
    // Channel 15 is position 15. The ten stored characters are padded with four blanks before the
    // new one, and the empty dimvals2 with 14. Level 255 becomes 100 percent and 127 becomes 49,
    // as 127 / 255 is 49.8 and the fraction is dropped.
    EXPECT_EQ(rows(QStringLiteral("SELECT dimvals1, dimvals2 FROM Rooms")),
              QStringList(QStringLiteral("AAAAAAAAAA    ") + rooms::sceneLevelCharacter(100) +
                          QLatin1Char('|') + QString(14, ' ') + rooms::sceneLevelCharacter(49)));
    // The bridge still holds the same levels, so a second read finds nothing to change.
    click(window, QStringLiteral("cmdGetBridgeData"));
    EXPECT_EQ(text(window, "lblUpdate"), "No levels were updated.");

    changeBridge(QStringLiteral("Kivo V1.02.02 KVNET NOV-BRIDGE"));
    env.messages.clear();
    // Cleared after changeBridge(), which itself queries the bridge. The empty list below then
    // shows that old firmware is turned away before the question and before any read.
    sim.clearReceived();
    click(window, QStringLiteral("cmdGetBridgeData"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text,
              "Scene levels can only be read from a bridge with firmware 1.02.03 or later.");
    EXPECT_EQ(text(window, "lblUpdate"), "Operation Aborted");
    EXPECT_EQ(sim.receivedLines(), QStringList());
}

TEST_F(BridgeWindowTest, TheRoomOrderDrivesTheNextUpload) {
    connectBridge();
    sql(
        QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (1, 'Bb'), (2, 'A'), (3, 'Ccc');"
                       "UPDATE KVHH_Audio SET ZoneStatus = 0;"));
    BridgeWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    click(window, QStringLiteral("cmdGetRoom"));
    EXPECT_EQ(window->tables().roomCount(), 3);
    click(window, QStringLiteral("Command1"));
    auto* order = WindowRegistry::loaded<BridgeRoomOrderWindow>();
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(order->isVisible());
    EXPECT_EQ(order->windowTitle(), "Bridge Room Order");
    EXPECT_EQ(clippedTexts(order), QStringList());
    order->grab().save(QStringLiteral("/tmp/frmbridgeroomorder.png"));
    auto* list = control<QListWidget>(order, QStringLiteral("List1"));
    EXPECT_EQ(list->count(), 0) << "nothing stored: no option chosen";
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(window->tables().roomCount(), 3);

    // The choice is stored with a leading blank, " 3". The list starts in order of name length: A,
    // Bb, Ccc.
    click(order, QStringLiteral("optsort_3"));
    EXPECT_EQ(config(QStringLiteral("SortType")).toString(), " 3");
    EXPECT_EQ(window->tables().roomCount(), 0) << "a choice empties the setup window's tables";
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "A (Room= 2)");
    EXPECT_TRUE(list->isEnabled());
    // Ccc moves up, giving A, Ccc, Bb, and the selection moves with it.
    list->setCurrentRow(2);
    click(order, QStringLiteral("cmdUp"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(1)->text(), "Ccc (Room= 3)");
    // Choosing the option emptied the tables, so they are built again; otherwise the check that a
    // move keeps them would have nothing to show.
    click(window, QStringLiteral("cmdGetRoom"));
    click(order, QStringLiteral("cmdDown"));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(window->tables().roomCount(), 3) << "a move keeps the tables";
    // The first line of the list has the highest sortOrder, hence the descending query.
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomName FROM Rooms ORDER BY sortOrder DESC")),
              (QStringList{"A", "Bb", "Ccc"}));
    // A moves below Bb, giving Bb, A, Ccc. Sorting by name length would put A first, so the upload
    // below can only match if it follows the stored order.
    list->setCurrentRow(0);
    click(order, QStringLiteral("cmdDown"));
    // The setup window shows the stored order when it becomes active again.
    window->close();
    ASSERT_EQ(openFromMenu(), window);
    EXPECT_EQ(text(window, "lblSort"), "Sort: Custom");
    click(window, QStringLiteral("cmdUpload"));
    // Three records of 16 bytes, one for each room.
    EXPECT_EQ(bridgeBytes(0, 64, 48),
              nameImage({nameRecord(0x80, 1, "Bb"), nameRecord(0x80, 2, "A"), nameRecord(0x80, 3, "Ccc")})
                  .left(48));

    // Opened again, the window restores the stored choice.
    order->close();
    showBridgeRoomOrderWindow();
    EXPECT_TRUE(control<QRadioButton>(order, QStringLiteral("optsort_3"))->isChecked());
    EXPECT_EQ(list->count(), 3);
    // A stored " 0" acts like no choice: the list is disabled at once, and after reopening it is
    // empty with the option unchecked.
    click(order, QStringLiteral("optsort_0"));
    EXPECT_EQ(config(QStringLiteral("SortType")).toString(), " 0");
    EXPECT_FALSE(list->isEnabled());
    order->close();
    showBridgeRoomOrderWindow();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(control<QRadioButton>(order, QStringLiteral("optsort_0"))->isChecked());
}

}  // namespace
}  // namespace kestal::test
