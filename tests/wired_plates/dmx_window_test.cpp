// The window "DMX Setup" against gateways on the simulated bus: the settings brought into range and
// written in the gateway's own layout, the option boxes and the stored options, the box rules, the
// identity checks, targeting only the selected gateway, and commissioning an announced gateway.
#include "common/number_text.h"
#include "common/wait.h"
#include "dmx_gateway_window.h"
#include "link/command_channel.h"
#include "link/uploading_dialog.h"
#include "new_can_window.h"
#include "sim_wired_units.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"
#include "unit_window_support.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace kestal;
using namespace kestal::test;

namespace {

// The order here is the order of the fields in each row given to setGateways. In
// "300|1023|7|Stage|40|300|64|16|Theatre" the 40 is channelOffset, the first 300 the UID and the
// second DMXStart, so a column moved here shifts the meaning of every row below.
const QString kDmxColumns = QStringLiteral(
    "UniqudId, RoomNumber, DeviceNumber, Name, channelOffset, DMXStart, Options, SceneLimit, Comment");

// Finds a widget by object name and type together; a wrong name or type gives null. Most callers
// use the result unchecked, so a renamed widget crashes the test instead of failing an
// expectation.
template <class W>
W* child(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

QLineEdit* box(QWidget* window, const char* name) {
    return child<QLineEdit>(window, name);
}

// ASSERT_NE returns from this helper only: after a missing button the calling test carries on,
// with the failure recorded and nothing clicked.
void click(QWidget* window, const char* name) {
    auto* button = child<QPushButton>(window, name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Builds the bus message expected for one memory write: the byte 22, the address with its low byte
// first, then the data. Address 1008 (0x03F0) goes out as 22 F0 03.
QByteArray write(int address, const QByteArray& bytes) {
    return QByteArray(1, '\x22') + char(address & 0xFF) + char(address >> 8) + bytes;
}

}  // namespace

// Each test starts with one gateway that exists twice under the same identity, on the simulated
// bus and as a row of canDmx. The window loads the row and finds the device online only because
// UID, room and device agree in both.
class DmxWindowTest : public WiredFixture {
  protected:
    // The row holds values past their upper limits on purpose: channel offset 40 (limit 32), DMX
    // start 300 (limit 255) and scene limit 16 (limit 15). Upload has to correct them, which the
    // first test checks; tests that need plain values set their own rows.
    DmxWindowTest() {
        addWiredUnit(bus, 300, 1023, 7, sim::kSimDmxGatewayType);
        setGateways({QStringLiteral("300|1023|7|Stage|40|300|64|16|Theatre")});
    }

    // Replaces the whole table, the constructor's row included. Call it before opening the window,
    // which fills its list from these rows.
    void setGateways(const QStringList& rows) {
        setTableRows(project, QStringLiteral("canDmx"), kDmxColumns, rows);
    }
    QStringList stored(const QString& columns) const {
        return project.rows(QStringLiteral("SELECT %1 FROM canDmx").arg(columns));
    }
};

TEST_F(DmxWindowTest, UploadCorrectsTheBoxesAndWritesTheGatewayLayoutInOrder) {
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DMX Setup"));
    auto* list = child<QListWidget>(window, "lstDMX");
    EXPECT_EQ(list->currentRow(), 0) << "activation selects the first gateway";
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Room: 1023 Device: 7 - Stage"));
    EXPECT_EQ(child<QLabel>(window, "txtStatus")->text(), QStringLiteral("On-Line Version 0.1.8"));
    EXPECT_TRUE(child<QCheckBox>(window, "chkOptions_2")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(window, "chkOptions_0")->isChecked());

    // Opening the window has already talked to the gateway to get its version; clearing here
    // leaves only the upload's own messages for the exact comparison below.
    bus.clearMessages();
    env.messages.clear();
    click(window, "cmdUpdate");
    // A whole number out of range is corrected without a box, unlike text that is no whole number,
    // which the next test covers.
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    EXPECT_FALSE(WindowRegistry::instance<UploadingDialog>()->isVisible());
    EXPECT_EQ(box(window, "txtChOffset")->text(), QStringLiteral("32"));
    EXPECT_EQ(box(window, "txtDMXStart")->text(), QStringLiteral("255"));
    EXPECT_EQ(box(window, "txtSceneLimit")->text(), QStringLiteral("15"));
    EXPECT_EQ(stored(QStringLiteral("channelOffset, DMXStart, SceneLimit, Options")),
              QStringList{"32|255|15|64"});
    // The settings byte at 255 joins options and scene limit: 64 + 15 * 4 = 124 = 0x7C. Offset and
    // start are sent less one, 32 as 0x1F and 255 as 0xFE. UID 300 and room 1023 go low byte
    // first, 2C 01 and FF 03. The name is padded with spaces to 16 bytes and sent as 5 + 5 + 5 +
    // 1, so that with the command and address no message exceeds the 8 bytes of a CAN frame.
    const QList<QByteArray> expected{QByteArray(1, '\xFB'),
                                     write(255, QByteArray::fromHex("7C")),
                                     write(18, QByteArray::fromHex("1F")),
                                     write(61, QByteArray::fromHex("FE")),
                                     write(256, QByteArray::fromHex("2C01")),
                                     write(258, QByteArray::fromHex("FF03")),
                                     write(260, QByteArray::fromHex("07")),
                                     write(1008, "Stage"),
                                     write(1013, "     "),
                                     write(1018, "     "),
                                     write(1023, " ")};
    EXPECT_EQ(bus.messages(), expected);
    // Reads the memory back as well: the messages show what was sent, this shows that it landed
    // where the gateway keeps its settings and identity.
    const sim::SimDmxGatewayMemory gateway = sim::dmxGatewayMemory(bus, 1023, 7);
    EXPECT_EQ(gateway.cycling, 0x7C);
    EXPECT_EQ(gateway.uid, 300);
    EXPECT_EQ(gateway.room, 1023);
    EXPECT_EQ(gateway.device, 7);
    EXPECT_EQ(sim::linkUnitMemory(bus, 1023, 7).uid, 0) << "nothing at 1 to 4";
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
    window->grab().save(QStringLiteral("/tmp/h43_dmx_window.png"));
}

// A setting box typed with text that only starts with a number, a fraction, or nothing is refused by
// Upload, naming the box and its range: the gateway keeps its settings and the box what was typed,
// never the number in front, 1 for no number, or a scene limit whose fraction sets an option bit.
TEST_F(DmxWindowTest, ASettingBoxThatIsNoWholeNumberIsRefusedAndNothingIsWritten) {
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    EXPECT_TRUE(clippedTexts(window).isEmpty());
    // This first upload brings every box into range and gives the gateway known settings. Without
    // it a refusal below could not be tied to the one box under test, nor could an unwanted write
    // be told from blank memory.
    click(window, "cmdUpdate");
    processPendingEvents();
    const sim::SimDmxGatewayMemory before = sim::dmxGatewayMemory(bus, 1023, 7);
    ASSERT_EQ(before.cycling, 0x7C);
    const struct {
        const char* box;
        const char* typed;
        const char* message;
    } cases[] = {
        {"txtChOffset", "12abc", "Start Channel must be a whole number from 1 to 32."},
        {"txtChOffset", "", "Start Channel must be a whole number from 1 to 32."},
        {"txtDMXStart", "2.5", "DMX Address must be a whole number from 1 to 255."},
        {"txtSceneLimit", "7.5", "Scene Limit must be a whole number from 0 to 15."},
        {"txtSceneLimit", "x", "Scene Limit must be a whole number from 0 to 15."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // The good text is put back at the end of each round, so that the next case is refused for
        // its own box and not for the one before.
        const QString kept = box(window, c.box)->text();
        retypeBox(box(window, c.box), QString::fromLatin1(c.typed));
        bus.clearMessages();
        env.messages.clear();
        click(window, "cmdUpdate");
        processPendingEvents();
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(box(window, c.box)->text(), QString::fromLatin1(c.typed));
        // Not even the FB message that opens an upload may go out: all boxes are checked before
        // the bus is used.
        EXPECT_EQ(bus.messages(), QList<QByteArray>());
        retypeBox(box(window, c.box), kept);
    }
    const sim::SimDmxGatewayMemory after = sim::dmxGatewayMemory(bus, 1023, 7);
    EXPECT_EQ(after.cycling, before.cycling);
    EXPECT_EQ(after.uid, before.uid);
}

TEST_F(DmxWindowTest, OptionBoxesAndStoredOptionsFollowEachOther) {
    setGateways({QStringLiteral("300|1023|7|Stage|1|1|0|0|")});
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    child<QCheckBox>(window, "chkOptions_2")->click();
    // The number's text carries a leading space where a minus sign would stand, and the same text
    // is stored, so " 64" and " 65" are compared with it. The second click adds its bit to the
    // first: 64 + 1.
    EXPECT_EQ(box(window, "txtOptions")->text(), QStringLiteral(" 64"));
    child<QCheckBox>(window, "chkOptions_0")->click();
    EXPECT_EQ(stored(QStringLiteral("Options")), QStringList{" 65"});

    struct Case {
        const char* options;
        bool enable, cycle, master;
    };
    // The boxes stand for bits 1, 2 and 64, so 67 ticks all three. A fraction is rounded first, a
    // half going to the even number: 2.5 becomes 2 and ticks only the second box, 3.5 becomes 4
    // and ticks none. Cutting off the fraction would make 3.5 tick two boxes. Empty text counts as
    // no options.
    const Case cases[] = {{"3", true, true, false},     {"2.5", false, true, false},
                          {"3.5", false, false, false}, {"4", false, false, false},
                          {"67", true, true, true},     {"", false, false, false}};
    for (const Case& c : cases) {
        box(window, "txtOptions")->setText(QString::fromLatin1(c.options));
        EXPECT_EQ(child<QCheckBox>(window, "chkOptions_0")->isChecked(), c.enable) << c.options;
        EXPECT_EQ(child<QCheckBox>(window, "chkOptions_1")->isChecked(), c.cycle) << c.options;
        EXPECT_EQ(child<QCheckBox>(window, "chkOptions_2")->isChecked(), c.master) << c.options;
    }
    // Bits the boxes do not show stay in the text, but never reach the gateway.
    box(window, "txtOptions")->setText(QStringLiteral("4"));
    bus.clearMessages();
    click(window, "cmdUpdate");
    // Message 0 opens the upload, message 1 writes the settings byte. With scene limit 0 it must
    // be 0: the scene limit starts at bit 2, so an option 4 let through would read as scene limit
    // 1.
    EXPECT_EQ(bus.messages().value(1), write(255, QByteArray(1, '\0')));
}

TEST_F(DmxWindowTest, EmptyRoomBoxBecomesOneAndIdentityIsCheckedFirst) {
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    // The correction happens as the text changes, with no upload or loss of focus needed.
    box(window, "txtRoom")->setText(QString());
    EXPECT_EQ(box(window, "txtRoom")->text(), QStringLiteral("1"));
    box(window, "txtRoom")->setText(QStringLiteral("1023"));
    // Emptying the device box changes nothing by itself, as the rule looks at the room box. The
    // device is then set back to 7, because the cases below need an otherwise valid identity.
    box(window, "txtDevice")->setText(QString());
    EXPECT_EQ(box(window, "txtDevice")->text(), QString()) << "the room box holds a number";
    box(window, "txtDevice")->setText(QStringLiteral("7"));

    struct Case {
        const char* box;
        const char* text;
        const char* message;
    };
    // Each value lies just outside its range, so a limit moved by one shows up here. The lower
    // limits differ: a UID may be 0, a device may not.
    const Case cases[] = {{"txtUid", "2048", "UID out of range.  Must be 0 to 2047"},
                          {"txtUid", "-1", "UID out of range.  Must be 0 to 2047"},
                          {"txtDevice", "256", "Device out of range.  Must be 1 to 255"},
                          {"txtDevice", "0", "Device out of range.  Must be 1 to 255"}};
    for (const Case& c : cases) {
        const QString before = box(window, c.box)->text();
        box(window, c.box)->setText(QString::fromLatin1(c.text));
        bus.clearMessages();
        sim.clearReceived();
        env.messages.clear();
        click(window, "cmdUpdate");
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)}) << c.text;
        EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
        // The refusal comes before any traffic, so the gateway is not even asked who it is.
        EXPECT_TRUE(bus.messages().isEmpty()) << c.text;
        box(window, c.box)->setText(before);
    }
}

TEST_F(DmxWindowTest, UploadReachesOnlyTheSelectedGatewayOfItsType) {
    addWiredUnit(bus, 301, 1023, 8, sim::kSimDmxGatewayType);
    // The third row points at an address where a plate answers, not a gateway, so selecting it
    // must give "Wrong Device!".
    setGateways({QStringLiteral("300|1023|7|Stage|1|1|0|0|"), QStringLiteral("301|1023|8|Foyer|1|1|0|0|"),
                 QStringLiteral("302|4|1|Plate address|1|1|0|0|")});
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    selectDeviceLine(window, "lstDMX", 1);
    // These commands go out between the selection and the upload. The name must still land in the
    // gateway at device 8, while the one at device 7 keeps its 16 blanks.
    sendCommandLine(u"ro:255,3");
    sendCommandLine(u"ch:7");
    click(window, "cmdUpdate");
    EXPECT_EQ(sim::dmxGatewayMemory(bus, 1023, 8).name, QByteArray("Foyer           "));
    EXPECT_EQ(sim::dmxGatewayMemory(bus, 1023, 7).name, QByteArray(16, ' '));

    selectDeviceLine(window, "lstDMX", 2);
    EXPECT_EQ(child<QLabel>(window, "txtStatus")->text(), QStringLiteral("Wrong Device!"));
    selectDeviceLine(window, "lstDMX", 1);
    // The device changes after the window has accepted it as online. Upload must therefore check
    // the type again itself; relying on the earlier status would write gateway settings into
    // another kind of device.
    bus.setDeviceVersion(301, QByteArray::fromHex("0300000108"));
    bus.clearMessages();
    click(window, "cmdUpdate");
    EXPECT_TRUE(writtenRuns(bus.messages()).isEmpty());
    // Addresses 255 to 260 are where a gateway upload puts settings, UID, room and device, so
    // zeros here show that none of it reached the plate.
    EXPECT_EQ(bus.memory(4, 1, 0, 255, 6), QByteArray(6, '\0')) << "the plate is untouched";
}

TEST_F(DmxWindowTest, SilentGatewayEndsTheUploadWithOneMessage) {
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    ASSERT_TRUE(window->deviceOnline());
    env.messages.clear();
    bus.clearMessages();
    // Only messages starting with 22, the writes, go unanswered. The fault is set once the window
    // is open, so the gateway is already known to be online.
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("22"));
    click(window, "cmdUpdate");
    EXPECT_EQ(env.messages.texts(), QStringList{"Error uploading."});
    // One run of one byte at 255: the upload stops at the first write that gets no answer instead
    // of trying the remaining addresses.
    EXPECT_EQ(writtenRuns(bus.messages()), (QList<QPair<int, int>>{{255, 1}}));
    EXPECT_TRUE(window->isEnabled());
}

// The gateway's upload runs without the progress dialog: its window's close box asks all the same, and
// Yes stops it as Cancel would, says what the gateway holds and closes the window. That Cancel ends with
// the upload: the next one goes out whole.
TEST_F(DmxWindowTest, ClosingTheWindowDuringTheUploadAsksAndTheNextUploadRunsWhole) {
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    ASSERT_TRUE(window->deviceOnline());
    bus.clearMessages();
    click(window, "cmdUpdate");
    // This undisturbed upload is the yardstick for both later ones. It also leaves the boxes in
    // range, so a repeat sends the same bytes.
    const QList<QByteArray> whole = bus.messages();
    bus.clearMessages();
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    std::optional<bool> accepted;
    // The handler runs inside the click below, while the upload is still going, and closes the
    // window once three messages have reached the bus. The optional is empty until close()
    // returns, so even a result of false keeps it from closing a second time.
    const QMetaObject::Connection closing =
        QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [&] {
            if (bus.messages().size() == 3 && !accepted)
                accepted = window->close();
        });
    click(window, "cmdUpdate");
    // The handler refers to local variables of this test while the simulated installation outlives
    // them, so it must be disconnected here.
    QObject::disconnect(closing);
    processPendingEvents();
    // The close is turned down while the upload runs and carried out after it has ended. An
    // optional still empty would fail this too, so it also proves that the close was tried.
    EXPECT_EQ(accepted, false);
    EXPECT_LT(bus.messages().size(), whole.size());
    EXPECT_EQ(
        env.messages.texts(),
        (QStringList{"Cancel Incomplete Upload - Are you sure?",
                     "The DMX gateway holds a partial upload of its settings.  Please repeat the upload."}));
    EXPECT_FALSE(window->isVisible()) << "closed once the upload had ended";

    window = openUnitWindow<frmCanDMXSetup>();
    bus.clearMessages();
    env.messages.clear();
    click(window, "cmdUpdate");
    EXPECT_EQ(bus.messages(), whole);
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
}

TEST_F(DmxWindowTest, AnnouncedGatewayIsCommissionedIntoTheTable) {
    registerWiredPlatesSubsystem();
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    addWiredUnit(bus, 9, 4, 200, sim::kSimDmxGatewayType);
    // The answer is queued before the announcement because the question appears while events are
    // being processed, when the test cannot step in.
    env.messages.answers = {MessageAnswer::Yes};
    bus.announceSetup(9);
    waitFor([this] { return !env.messages.shown().isEmpty(); }, 2000);
    processPendingEvents();
    ASSERT_EQ(env.messages.texts(),
              QStringList{"A DMX Controller is in setup mode.  Would you like to configure it?"});
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    ASSERT_NE(newCan, nullptr);
    EXPECT_EQ(newCan->setupMailbox(), QStringLiteral("5"));
    box(newCan, "txtName")->setText(QStringLiteral("Bar"));
    env.messages.clear();
    QTest::mouseClick(child<QPushButton>(newCan, "Command1"), Qt::LeftButton);
    processPendingEvents();
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    // Only the name was typed; the other values are what a new gateway starts with: options 0, a
    // comment of one space, DMX start 1 and channel offset 1.
    EXPECT_EQ(
        project.rows(QStringLiteral("SELECT Name, Options, Comment, DMXStart, channelOffset FROM canDmx "
                                    "WHERE Name = 'Bar'")),
        QStringList{"Bar|0| |1|1"});
    // The setup window was open before the gateway was announced, so a second line shows that its
    // list is refreshed without reopening it.
    auto* list = child<QListWidget>(window, "lstDMX");
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(1)->text().endsWith(QStringLiteral(" - Bar")))
        << list->item(1)->text().toStdString();
}

TEST_F(DmxWindowTest, SeededGatewayIsListed) {
    QTemporaryDir fresh;
    // A new project in its own folder takes the place of the fixture's, so the list shows the row
    // a fresh database comes with and not gateway 300. Declared after the folder, it is destroyed
    // before the folder is removed.
    WiredProject factory(fresh);
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    EXPECT_EQ(child<QListWidget>(window, "lstDMX")->item(0)->text(),
              QStringLiteral("Room: 4 Device: 100 - Default DMX"));
}

TEST_F(DmxWindowTest, IdentDumpAndUpgradeReachTheGateway) {
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    checkDeviceOperations(window, bus, 1023, 7, 5, 0);
}

TEST_F(DmxWindowTest, DeleteKeepsTheLastGateway) {
    setGateways({QStringLiteral("300|1023|7|Stage|1|1|0|0|"), QStringLiteral("301|1023|8|Foyer|1|1|0|0|")});
    frmCanDMXSetup* window = openUnitWindow<frmCanDMXSetup>();
    // Deleting the second line leaves a line above it, which must become the selected one; the
    // second delete below acts on that selection.
    selectDeviceLine(window, "lstDMX", 1);
    env.messages.answers = {MessageAnswer::Ok};
    click(window, "cmdDelete");
    EXPECT_EQ(env.messages.texts(), QStringList{"Delete current record.  Are you sure?"});
    EXPECT_EQ(stored(QStringLiteral("Name")), QStringList{"Stage"});
    auto* list = child<QListWidget>(window, "lstDMX");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->selectedItems().value(0), list->item(0));
    env.messages.clear();
    click(window, "cmdDelete");
    // The question comes first and the refusal after it, so confirming is not enough to empty the
    // table.
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Delete current record.  Are you sure?",
                           "Can't delete the last record.  Edit it rather than deleting it."}));
    EXPECT_EQ(stored(QStringLiteral("Name")), QStringList{"Stage"});
}
