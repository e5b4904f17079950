// The volt-free module window against the simulated bus: the input masks between boxes, texts and the
// record; the upload's mask bytes; the input check on Save; the typed room; setup mode and the poll.
#include "volt_free_window.h"
#include "common/audio_player_finder.h"
#include "common/program_state.h"
#include "module_fixture.h"
#include "new_can_window.h"
#include "shell/device_identity.h"
#include "support/clipped_text.h"
#include "wired_modules_registration.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

// Looks a control up by object name. EXPECT rather than ASSERT, since ASSERT cannot be used in a
// function that returns a value; a missing control is reported by its name before the caller uses
// the pointer.
template <class W>
W* control(QWidget* window, const QString& name) {
    W* found = window->findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// The controls of a row are named by the row and an index from 0, so row "chkInEn" and index 3
// give "chkInEn_3", the box of input D.
QCheckBox* box(QWidget* window, const char* row, int i) {
    return control<QCheckBox>(window, QStringLiteral("%1_%2").arg(QLatin1String(row)).arg(i));
}

// Reads a row of ten boxes as letters, index 0 being A and 9 being J. The loop runs upwards, so
// expected strings must be in alphabetical order.
QString ticked(QWidget* window, const char* row) {
    QString letters;
    for (int i = 0; i < 10; ++i)
        if (box(window, row, i)->isChecked())
            letters += QChar(u'A' + i);
    return letters;
}

// A disabled button would swallow the click and the test would fail later for no clear reason, so
// the state is checked first. The ASSERT leaves only this helper; the calling test goes on.
void click(QWidget* window, const char* name) {
    auto* button = control<QPushButton>(window, QString::fromLatin1(name));
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The address of a memory write message, -1 for another message.
int writeAddress(const QByteArray& message) {
    if (message.size() < 4 || uint8_t(message[0]) != 0x22)
        return -1;
    // The address is sent low byte first: F0 03 is 1008. Without the casts a plain char such as F0
    // could count as negative and spoil the whole sum.
    return uint8_t(message[1]) | uint8_t(message[2]) << 8;
}

}  // namespace

class VoltFreeWindowTest : public ModuleFixture {
  protected:
    VoltFreeWindow* window() { return open<VoltFreeWindow>(); }
    // Goes through window() at each call, so the tests rely on it reaching the same window they
    // hold in `shown`.
    QLineEdit* text(const char* name) { return control<QLineEdit>(window(), QString::fromLatin1(name)); }
};

TEST_F(VoltFreeWindowTest, BoxesAndMaskTextsFollowEachOther) {
    VoltFreeWindow* shown = window();
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Wired Volt Free/ Mains In"));
    EXPECT_TRUE(shown->deviceOnline());
    // The fixture's row enables all ten inputs, mask 15934 or 0x3E3E. A to E are bits 1 to 5 and F
    // to J bits 9 to 13; bits 0, 6, 7 and 8 belong to no input.
    EXPECT_EQ(ticked(shown, "chkInEn"), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(box(shown, "chkInEn", 9)->text(), QStringLiteral("J"));
    EXPECT_EQ(box(shown, "chkInEn", 0)->toolTip(), QStringLiteral("Deselect unused inputs"));
    EXPECT_FALSE(box(shown, "chkInInvert", 0)->isVisible());
    EXPECT_FALSE(control<QLabel>(shown, "lblInvert")->isVisible());
    EXPECT_FALSE(control<QLineEdit>(shown, "txtInEn")->isVisible());
    EXPECT_FALSE(control<QCheckBox>(shown, "chkProgEnable")->isVisible());
    EXPECT_TRUE(clippedTexts(shown).isEmpty()) << clippedTexts(shown).join(u'\n').toStdString();
    shown->grab().save(QStringLiteral("/tmp/frmZiVFR.png"));

    // A click rewrites both texts from the boxes, and the record with them.
    QTest::mouseClick(box(shown, "chkInEn", 1), Qt::LeftButton);
    // B is bit 2, worth 4, so unticking it turns 15934 into 15930. A text made from the boxes has
    // a leading blank, and the record stores it with that blank.
    EXPECT_EQ(text("txtInEn")->text(), QStringLiteral(" 15930"));
    EXPECT_EQ(text("txtInInvert")->text(), QStringLiteral(" 0"));
    EXPECT_EQ(stored("canVFR", "InputEnable"), QStringLiteral(" 15930"));
    EXPECT_EQ(stored("canVFR", "InputInvert"), QStringLiteral(" 0"));
    QTest::mouseClick(box(shown, "chkInEn", 1), Qt::LeftButton);
    EXPECT_EQ(text("txtInEn")->text(), QStringLiteral(" 15934"));

    // A text sets the boxes; bits outside the inputs tick none and stay until the next click.
    const struct {
        const char* text;
        const char* boxes;
    } cases[] = {{"0", ""}, {"&H3E3E", "ABCDEFGHIJ"}, {"64", ""}, {"257", ""}, {"&H0408", "CG"}};
    // 64 is bit 6 and 257 is bits 0 and 8, none of them an input, so no box is ticked. &H0408 is
    // bit 3 for C and bit 10 for G. The record takes the text as it was set, without turning it
    // into a decimal number.
    for (const auto& c : cases) {
        text("txtInEn")->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(ticked(shown, "chkInEn"), QString::fromLatin1(c.boxes)) << c.text;
        EXPECT_EQ(stored("canVFR", "InputEnable"), QString::fromLatin1(c.text));
    }
    QTest::mouseClick(box(shown, "chkInEn", 0), Qt::LeftButton);
    // The last case left C and G ticked, 8 + 1024; ticking A adds 2, which makes 1034. The
    // hexadecimal text gives way to the decimal one.
    EXPECT_EQ(text("txtInEn")->text(), QStringLiteral(" 1034"));
}

TEST_F(VoltFreeWindowTest, UploadWritesTheMaskAndTwoZerosBetweenNameAndMap) {
    VoltFreeWindow* shown = window();
    // Fills addresses 7 to 10 with a value the upload does not produce, so the zeros found there
    // afterwards must have been written by it.
    bus.setMemory(5, 100, 0, 7, QByteArray::fromHex("11111111"));
    // Drops the traffic and messages from opening the window, so that only those of the upload are
    // counted.
    bus.clearMessages();
    env.messages.clear();
    click(shown, "cmdUpdate");
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    QStringList writes;
    for (const QByteArray& message : bus.messages())
        if (writeAddress(message) >= 0)
            writes << QString::number(writeAddress(message));
    ASSERT_GE(writes.size(), 12);
    // The order matters here, not just the set of addresses: the name goes out in pieces five
    // apart from 1008, then the four bytes of the masks, low byte before high byte (8, 7, then 10,
    // 9), and only then the map from 256.
    EXPECT_EQ(writes.mid(0, 12),
              (QStringList{"1", "3", "6", "1008", "1013", "1018", "1023", "8", "7", "10", "9", "256"}));
    EXPECT_EQ(bus.memory(5, 100, 0, 7, 4), QByteArray::fromHex("3E3E0000"));
    // 2C 01 is 300, the module's UID, stored low byte first, the other way round from the masks.
    EXPECT_EQ(bus.memory(5, 100, 0, 1, 2), QByteArray::fromHex("2C01"));

    // Input A alone.
    QTest::mouseClick(box(shown, "chkInEn", 0), Qt::LeftButton);
    text("txtInEn")->setText(QStringLiteral("2"));
    click(shown, "cmdUpdate");
    // 3E3E reads the same in either byte order, so it cannot show which byte is which. The value 2
    // can: address 7 gets the high byte 00 and address 8 the low byte 02.
    EXPECT_EQ(bus.memory(5, 100, 0, 7, 2), QByteArray::fromHex("0002"));
}

TEST_F(VoltFreeWindowTest, SaveWarnsOfEachDisabledSourceInputInOrder) {
    // C and E disabled.
    setVoltFreeRow(QString::number(15934 - 0x08 - 0x20), kZeroMap);
    VoltFreeWindow* shown = window();
    for (int input : {0, 2, 4})
        QTest::mouseClick(box(shown, "chkBtn", input), Qt::LeftButton);
    // Ticking an input ticks its LED-mask box, shown whatever "LED Mask Enable" says.
    EXPECT_EQ(ticked(shown, "chkMask"), QStringLiteral("ACE"));
    EXPECT_TRUE(box(shown, "chkMask", 7)->isVisible());
    QTest::mouseClick(box(shown, "chkBtn", 4), Qt::LeftButton);
    EXPECT_EQ(ticked(shown, "chkMask"), QStringLiteral("AC"));
    QTest::mouseClick(box(shown, "chkBtn", 4), Qt::LeftButton);

    env.messages.clear();
    // Cancel at the first warning ends the Save: E is not asked about, though it is disabled too,
    // and the stored map stays all zeros. A is enabled and gives no warning.
    env.messages.answers = {MessageAnswer::Cancel};
    click(shown, "btnSave");
    ASSERT_EQ(
        env.messages.texts(),
        QStringList{"Warning: Input 'C' is selected in source but the input is disabled.  The condition "
                    "will never be met."});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Input Conflict"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(stored("canVFR", "MapData"), kZeroMap);

    env.messages.clear();
    // One Ok for each disabled input in the source, C and then E; after both the entry is saved
    // all the same.
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    click(shown, "btnSave");
    ASSERT_EQ(env.messages.texts().size(), 2);
    EXPECT_TRUE(env.messages.texts()[1].startsWith(QStringLiteral("Warning: Input 'E'")));
    // 2A is 2 + 8 + 32, the bits of A, C and E. It stands once for the source inputs and once for
    // the LED mask that followed them.
    EXPECT_EQ(stored("canVFR", "MapData").left(40),
              QStringLiteral("002A000000002A0000440000FF00000000000000"));
}

TEST_F(VoltFreeWindowTest, ATypedRoomMustBeARoomCode) {
    VoltFreeWindow* shown = window();
    QLineEdit* room = text("txtRemRoom");
    EXPECT_TRUE(room->isVisible());
    EXPECT_EQ(shown->findChild<QComboBox*>(QStringLiteral("cmboRemRoom")), nullptr);
    EXPECT_EQ(room->text(), QStringLiteral(" 0"));
    QTest::mouseClick(box(shown, "chkBtn", 0), Qt::LeftButton);
    env.messages.clear();
    // 1024 is the first number that no longer fits the ten bits of a room code; the others are a
    // negative number and no number at all.
    for (const char* refused : {"1024", "-5", "abc"}) {
        room->setFocus();
        room->selectAll();
        QTest::keyClicks(room, QString::fromLatin1(refused));
        QTest::keyClick(room, Qt::Key_Return);
        click(shown, "btnSave");
        // Two refusals for one bad text, over the two steps of Return and the click on Save.
        // Neither may change the stored map.
        EXPECT_EQ(env.messages.texts(), (QStringList{"Room number out of range", "Room number out of range"}))
            << refused;
        ASSERT_FALSE(env.messages.shown().isEmpty());
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(stored("canVFR", "MapData"), kZeroMap) << refused;
        env.messages.clear();
    }
    room->selectAll();
    QTest::keyClicks(room, QStringLiteral("1000"));
    click(shown, "btnSave");
    EXPECT_TRUE(env.messages.texts().isEmpty());
    // Digits 18 to 21 are bytes 9 and 10 of the entry. Room 1000 is 0x3E8: its top two bits join
    // the 44 of an entry for room 0 to make 47, and E8 fills the next byte.
    EXPECT_EQ(stored("canVFR", "MapData").mid(18, 4), QStringLiteral("47E8"));
    EXPECT_EQ(control<QListWidget>(shown, "lstMap")->item(0)->text(),
              QStringLiteral(" 1 - A  r: 1000 ch:All  No Action"));
    EXPECT_EQ(room->text(), QStringLiteral(" 1000"));
}

TEST_F(VoltFreeWindowTest, SetupModeAndThePollUseTheModulesType) {
    // The announcement has to find the window by the module's type, so the registration must come
    // before it.
    registerWiredModuleWindows();
    env.messages.answers = {MessageAnswer::No};
    bus.announceSetup(300);
    waitFor([this] { return !env.messages.shown().isEmpty(); }, 2000);
    processPendingEvents();
    EXPECT_EQ(env.messages.texts(),
              QStringList{"A Volt Free Module is in setup mode.  Would you like to configure it?"});
    // After No the last message on the bus is the single byte 20, and the module's window is
    // loaded but stays hidden.
    EXPECT_EQ(bus.messages().last(), QByteArray("\x20"));
    auto* loaded = WindowRegistry::loaded<VoltFreeWindow>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->isVisible());

    VoltFreeWindow* shown = window();
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Ok};
    click(shown, "cmdAddPlate");
    EXPECT_EQ(
        env.messages.texts(),
        QStringList{"All devices will start to flash. Press the button on the plate you wish to setup."});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Poll setup"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::None);
    // The last byte of the poll is 9, the device type of this module.
    EXPECT_EQ(bus.messages().last(), QByteArray::fromHex("250009"));

    // Yes hands the module to commissioning, which adds its row; the list follows.
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    bus.announceSetup(300);
    // The window comes up only once the announcement has been read and the question answered, so
    // the test waits for it, two seconds at most.
    waitFor([] { return WindowRegistry::loaded<NewCanWindow>() != nullptr; }, 2000);
    auto* newCan = WindowRegistry::loaded<NewCanWindow>();
    ASSERT_NE(newCan, nullptr);
    newCan->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Porch inputs"));
    QTest::mouseClick(newCan->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(project.rows(QStringLiteral("SELECT count(*) FROM canVFR")), QStringList{"2"});
    // The window was already open when the row was added, so a count of 2 shows that its list was
    // refreshed without opening it again.
    EXPECT_EQ(control<QListWidget>(shown, "lstPlates")->count(), 2);
}

TEST_F(VoltFreeWindowTest, IdentWarnsOfNoFirmware) {
    bus.setDeviceVersion(300, QByteArray::fromHex("0900000106"));
    VoltFreeWindow* shown = window();
    env.messages.clear();
    click(shown, "cmdIdent");
    EXPECT_TRUE(env.messages.texts().isEmpty());
    // The module is addressed by room and device, not by its UID 300: room 5 in the high byte and
    // device 100 in the low one, 1380.
    EXPECT_EQ(bus.identified(), QList<quint32>{5 << 8 | 100});
}

class VoltFreeAudioTest : public VoltFreeWindowTest {
  protected:
    // Set in the constructor, so the values are in place before a test opens the window.
    VoltFreeAudioTest() {
        gAudioControlEnabled = true;
        gBridgeRoom = 1000;
        gBridgeChannel = 3;
    }
    ~VoltFreeAudioTest() override {
        gAudioControlEnabled = false;
        resetDeviceIdentity();
        // The opener a test installs holds a reference to a local list of that test, so it must
        // not outlive the test.
        setAudioPlayerFinderOpener({});
    }
};

TEST_F(VoltFreeAudioTest, FindDevicesWritesTheAddressAlone) {
    const QString audio = QStringLiteral("0004000000000000006000074000010203040601");
    // One map entry is 40 hex digits, 20 bytes. The audio entry takes the place of the first and
    // the rest of the map stays zero.
    setVoltFreeRow(QStringLiteral("15934"), audio + kZeroMap.mid(40));
    VoltFreeWindow* shown = window();
    auto* action = control<QComboBox>(shown, "comboAction");
    EXPECT_EQ(action->count(), 7);
    EXPECT_EQ(action->currentText(), QStringLiteral("Sonos® Control"));
    EXPECT_EQ(control<QLabel>(shown, "lblIpAddr")->text(), QStringLiteral("Sonos® IP Address"));
    EXPECT_FALSE(control<QComboBox>(shown, "cmboBoxType")->isVisible());
    QStringList opened;
    setAudioPlayerFinderOpener([&opened](const QString& originator) { opened << originator; });
    click(shown, "cmdFindSonos");
    EXPECT_EQ(opened, QStringList{"CANVFR"});

    const QString roomBefore = text("txtRemRoom")->text();
    const int channelBefore = control<QComboBox>(shown, "comboChannel")->currentIndex();
    // Delivering the pick only fills the address box: room, channel and the stored entry must be
    // as they were before it.
    ASSERT_TRUE(deliverAudioPick(QStringLiteral("CANVFR"), {QStringLiteral("10.0.0.9"), true}, true));
    EXPECT_EQ(text("txtIpAddr")->text(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(text("txtRemRoom")->text(), roomBefore);
    EXPECT_EQ(control<QComboBox>(shown, "comboChannel")->currentIndex(), channelBefore);
    EXPECT_EQ(stored("canVFR", "MapData").left(40), audio);
    // The address reaches the entry on Save, with no player kind.
    click(shown, "btnSave");
    // Bytes 14 to 17 change from 01 02 03 04 to 0A 00 00 09, the picked address. Bytes 9 and 10
    // change from 60 00 to 63 E8, room 1000 as in gBridgeRoom, and the closing 06 01 stays.
    EXPECT_EQ(stored("canVFR", "MapData").left(40),
              QStringLiteral("00040000000000000063E80140000A0000090601"));
}

TEST_F(VoltFreeWindowTest, LedFadeTipIsInWholeSeconds) {
    VoltFreeWindow* shown = window();
    // The scale is not even: position 63 is 63 seconds at one a step, 64 is already 128 at two a
    // step, and the end, 255, is 1020 at four.
    auto* slider = control<QSlider>(shown, "sldrFORtime");
    for (const auto& [position, tip] :
         {std::pair{63, " 63Sec"}, std::pair{64, " 128Sec"}, std::pair{255, " 1020Sec"}}) {
        slider->setValue(position);
        EXPECT_EQ(slider->toolTip(), QString::fromLatin1(tip));
    }
}
