// The Ignore Options window beside the room editor, against the simulated installation: decoding the
// editor's flag string, saving one channel or all of them (alike, or different with Yes and No), the
// "Save Changes?" question, Ident, and a module that does not answer.
#include "ignore_window.h"
#include "channel_window_fixture.h"
#include "common/program_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "flag_check_box.h"
#include "link/com_port_link.h"
#include "link/uploading_dialog.h"
#include "sim_on_com_port.h"
#include "support/clipped_text.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>

using namespace kestal;
using rooms::FlagCheckBox;

namespace {

constexpr int kRoom = 4;
constexpr int kHouse = 0, kGroup = 16, kDirect = 48;
const QString kSaveChanges = QStringLiteral("Save Changes?");
const QString kChannelsDiffer =
    QStringLiteral("Some channels have different settings.  Update each channel individually?");

QString flagsWith(std::initializer_list<std::pair<int, QChar>> characters) {
    QString flags(rooms::kRoomFlagLength, QLatin1Char('0'));
    for (const auto& [position, c] : characters)
        flags[position] = c;
    return flags;
}

// Every channel's house mask "Off" (2); channel 2 also "Scene 4" (34); group "Ignore All" for the room.
const QString kDifferingFlags = [] {
    QString flags = flagsWith({{kGroup, QLatin1Char('1')}});
    for (int channel = 1; channel <= 15; ++channel)
        flags[kHouse + channel] = rooms::flagCharacter(2);
    flags[kHouse + 2] = rooms::flagCharacter(34);
    return flags;
}();

class IgnoreWindowTest : public test::ChannelWindowFixture {
  protected:
    rooms::IgnoreWindow* openIgnore(const QString& flags) {
        setRooms(QStringLiteral("RoomNumber, RoomName, comment"),
                 {QStringLiteral("%1, 'Kitchen', '%2'").arg(kRoom).arg(flags)});
        setConfig(QStringLiteral("config2"), 2);
        if (!open())
            return nullptr;
        click(QStringLiteral("Command8"));
        rooms::IgnoreWindow* window = ignore();
        if (window)
            waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
        processPendingEvents();
        clearLines();
        env.messages.clear();
        return window;
    }
    static rooms::IgnoreWindow* ignore() { return WindowRegistry::loaded<rooms::IgnoreWindow>(); }
    static FlagCheckBox* check(int frame, int bit) {
        return ignore()->findChild<FlagCheckBox*>(QStringLiteral("Check%1_%2").arg(frame + 1).arg(bit));
    }
    // The boxes of a frame as values.
    static QList<int> frameValues(int frame) {
        QList<int> values;
        for (int bit = 0; bit < 7; ++bit)
            values.append(check(frame, bit)->value());
        return values;
    }
    static void tick(int frame, int bit) { QTest::mouseClick(check(frame, bit), Qt::LeftButton); }
    void selectEntry(int row) { clickEntry(ignore()->findChild<QListWidget*>(QStringLiteral("List1")), row); }
    void update() {
        QTest::mouseClick(ignore()->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        processPendingEvents();
    }
    static QStringList writes(int channel, int house, int group, int direct) {
        return {QStringLiteral("CHA: %1").arg(channel), "add: 24",
                QStringLiteral("dat: %1").arg(house),   "add: 23",
                QStringLiteral("dat: %1").arg(group),   "add: 21",
                QStringLiteral("dat: %1").arg(direct)};
    }
};

TEST_F(IgnoreWindowTest, ShowsTheEditorsStringGrayedWhereChannelsDiffer) {
    rooms::IgnoreWindow* window = openIgnore(kDifferingFlags);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("Ignore"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ignore Options"));
    EXPECT_FALSE(check(2, 0)->isVisible());
    EXPECT_EQ(check(2, 0)->text(), QStringLiteral("Dummy"));
    EXPECT_EQ(test::clippedTexts(window), QStringList());

    // "ALL": every channel ignores "Off", only channel 2 "Scene 4"; the room-wide group entry is not read.
    EXPECT_EQ(frameValues(0), (QList<int>{0, 1, 0, 0, 0, 2, 0}));
    EXPECT_EQ(frameValues(1), QList<int>(7, 0));
    selectEntry(2);
    EXPECT_EQ(frameValues(0), (QList<int>{0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(window->prevSelection(), 2);
    EXPECT_TRUE(lines().isEmpty());

    // "Ignore All" disables the frame's other boxes while it is set.
    tick(0, 0);
    for (int bit = 1; bit < 7; ++bit)
        EXPECT_FALSE(check(0, bit)->isEnabled()) << bit;
    EXPECT_TRUE(check(1, 1)->isEnabled());
    tick(0, 0);
    EXPECT_TRUE(check(0, 1)->isEnabled());
}

TEST_F(IgnoreWindowTest, UpdateOfOneChannelStoresTheStringAndProgramsTheChannel) {
    // The house commands are ignored room-wide.
    ASSERT_NE(openIgnore(flagsWith({{kHouse, QLatin1Char('1')}})), nullptr);
    selectEntry(3);
    tick(0, 2);  // house "Scene 1"
    tick(2, 6);  // direct "Fade Buttons"
    update();
    EXPECT_EQ(lines(), QStringList{"CHA: 3"} + writes(3, 2, 0, 32));
    EXPECT_FALSE(ignore()->ignoreChange());
    const QString expected =
        flagsWith({{kHouse + 3, rooms::flagCharacter(4)}, {kDirect + 3, rooms::flagCharacter(64)}});
    EXPECT_EQ(channel()->roomFlags(), expected);
    EXPECT_EQ(channel()->flagBox(0), 0) << "the room-wide house box is cleared";
    EXPECT_EQ(cable.sim.moduleMemory(kRoom, 3, 24), 2);
    EXPECT_EQ(cable.sim.moduleMemory(kRoom, 3, 21), 32);

    // The room's row keeps it once the editor writes the row.
    QPointer<QWidget> editor = channel();
    editor->close();
    processPendingEvents();
    EXPECT_EQ(rows(QStringLiteral("SELECT comment FROM Rooms")), QStringList{expected});
    EXPECT_EQ(ignore(), nullptr) << "unloaded with the editor";
}

TEST_F(IgnoreWindowTest, UpdateOfAllAlikeProgramsTheWholeRoomAtOnce) {
    ASSERT_NE(openIgnore(QString(64, QLatin1Char('0'))), nullptr);
    tick(1, 0);  // group "Ignore All"
    tick(0, 6);  // house "Fade Buttons"
    update();
    EXPECT_EQ(lines(), QStringList{"CHA: 0"} + writes(0, 32, 64, 0));
    const QString flags = channel()->roomFlags();
    EXPECT_EQ(flags[kGroup], QLatin1Char('1'));
    EXPECT_EQ(channel()->flagBox(16), 1);
    for (int channel = 1; channel <= 15; ++channel) {
        EXPECT_EQ(rooms::flagMask(flags, rooms::FlagGroup::House, channel), 64);
        EXPECT_EQ(rooms::flagMask(flags, rooms::FlagGroup::Group, channel), 1);
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 23), 64) << channel;
    }
}

TEST_F(IgnoreWindowTest, AllWithDifferentChannelsAsksAndNoKeepsTheMergedString) {
    ASSERT_NE(openIgnore(kDifferingFlags), nullptr);
    tick(2, 1);  // direct "Off" for every channel; house "Scene 4" stays grayed
    env.messages.answers = {MessageAnswer::No};
    update();
    EXPECT_EQ(env.messages.texts(), QStringList{kChannelsDiffer});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Channels Differ"));
    EXPECT_TRUE(lines().isEmpty());
    const QString flags = channel()->roomFlags();
    EXPECT_EQ(flags[kGroup], QLatin1Char('0')) << "follows the group Ignore All box";
    EXPECT_EQ(rooms::flagMask(flags, rooms::FlagGroup::House, 2), 34);
    EXPECT_EQ(rooms::flagMask(flags, rooms::FlagGroup::House, 3), 2);
    EXPECT_EQ(rooms::flagMask(flags, rooms::FlagGroup::Direct, 9), 2);
}

TEST_F(IgnoreWindowTest, AllWithDifferentChannelsAndYesProgramsEachChannel) {
    ASSERT_NE(openIgnore(kDifferingFlags), nullptr);
    watchMainWindow();
    struct Seen {
        QString caption;
        int value;
        bool windowsEnabled;
    };
    QList<Seen> seen;
    cable.sim.addCommandHandler([&seen](const QString& line) -> std::optional<QString> {
        if (line.startsWith(QLatin1String("CHA:"))) {
            const UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
            seen.append(
                {dialog->windowTitle(), dialog->progressBar()->value(),
                 ignore()->isEnabled() || WindowRegistry::loaded<rooms::ChannelWindow>()->isEnabled()});
        }
        return std::nullopt;
    });
    tick(2, 1);
    env.messages.answers = {MessageAnswer::Yes};
    update();
    QStringList expected;
    for (int channel = 1; channel <= 15; ++channel)
        expected += writes(channel, channel == 2 ? 17 : 1, 0, 1);
    EXPECT_EQ(lines(), expected);
    ASSERT_EQ(seen.size(), 15);
    for (int channel = 1; channel <= 15; ++channel) {
        EXPECT_EQ(seen[channel - 1].caption, QStringLiteral("Uploading Ignore Data"));
        EXPECT_EQ(seen[channel - 1].value, channel);
        EXPECT_FALSE(seen[channel - 1].windowsEnabled);
    }
    EXPECT_EQ(WindowRegistry::loaded<UploadingDialog>()->progressBar()->maximum(), 15);
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(ignore()->isEnabled());
    EXPECT_TRUE(channel()->isEnabled());
    EXPECT_EQ(cable.sim.moduleMemory(kRoom, 2, 24), 17);
    EXPECT_EQ(cable.sim.moduleMemory(kRoom, 15, 21), 1);
}

// Once the first channel is programmed, a module that falls silent leaves the room with part of the new
// options: the update stops there and says so after its message, with both windows given back.
TEST_F(IgnoreWindowTest, AModuleThatFallsSilentAfterTheFirstChannelSaysItHoldsPartOfTheOptions) {
    ASSERT_NE(openIgnore(kDifferingFlags), nullptr);
    watchMainWindow();
    tick(2, 1);
    cable.sim.setFault(sim::Fault::None, 0, 3, QStringLiteral("dat"));
    cable.sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("dat"));
    env.messages.answers = {MessageAnswer::Yes};
    update();
    EXPECT_EQ(lines(), writes(1, 1, 0, 1) + QStringList({"CHA: 2", "add: 24", "dat: 17"}));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{kChannelsDiffer, "Communication Failure.  Check COMM port and try again.",
                           "The module holds a partial upload of the ignore options.  Please repeat the "
                           "upload."}));
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(ignore()->isEnabled());
    EXPECT_TRUE(channel()->isEnabled());
}

TEST_F(IgnoreWindowTest, ChoosingAnotherEntryOffersToSaveTheEntryShownBefore) {
    ASSERT_NE(openIgnore(QString(64, QLatin1Char('0'))), nullptr);
    selectEntry(3);
    tick(1, 2);  // group "Scene 1" on channel 3
    EXPECT_TRUE(ignore()->ignoreChange());
    env.messages.answers = {MessageAnswer::Yes};
    selectEntry(5);
    EXPECT_EQ(env.messages.texts(), QStringList{kSaveChanges});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Changes"));
    EXPECT_EQ(lines(), QStringList{"CHA: 3"} + writes(3, 0, 2, 0));
    EXPECT_EQ(rooms::flagMask(channel()->roomFlags(), rooms::FlagGroup::Group, 3), 4);
    EXPECT_EQ(rooms::flagMask(channel()->roomFlags(), rooms::FlagGroup::Group, 5), 0);
    EXPECT_EQ(frameValues(1), QList<int>(7, 0)) << "channel 5 shown";

    // No drops the edits.
    tick(0, 1);
    env.messages.answers = {MessageAnswer::No};
    clearLines();
    selectEntry(6);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_FALSE(ignore()->ignoreChange());
    EXPECT_EQ(rooms::flagMask(channel()->roomFlags(), rooms::FlagGroup::House, 5), 0);
}

// Tab and Shift+Tab through the window press and release keys on every box and the channel list:
// nothing changes, so nothing is offered for saving and nothing is written.
TEST_F(IgnoreWindowTest, MovingTheFocusThroughTheBoxesChangesNothing) {
    ASSERT_NE(openIgnore(QString(64, QLatin1Char('0'))), nullptr);
    ignore()->findChild<QListWidget*>(QStringLiteral("List1"))->setFocus(Qt::OtherFocusReason);
    processPendingEvents();
    const QStringList stops = tabAround(ignore());
    EXPECT_TRUE(stops.contains(QStringLiteral("Check2_3"))) << stops.join(QLatin1Char(' ')).toStdString();
    tabAround(ignore(), true);
    EXPECT_FALSE(ignore()->ignoreChange());
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(lines(), QStringList());

    // Space on a box changes it: choosing another channel then offers to save it.
    check(1, 3)->setFocus(Qt::OtherFocusReason);
    processPendingEvents();
    typeKey(Qt::Key_Space);
    EXPECT_TRUE(ignore()->ignoreChange());
}

TEST_F(IgnoreWindowTest, TheEditorsFlagChangeIsShownAtOnce) {
    ASSERT_NE(openIgnore(QString(64, QLatin1Char('0'))), nullptr);
    channel()->setRoomFlags(flagsWith({{kHouse + 1, rooms::flagCharacter(8)}}));
    EXPECT_EQ(frameValues(0), (QList<int>{0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(IgnoreWindowTest, IdentFlashesTheSelectedChannel) {
    ASSERT_NE(openIgnore(QString(64, QLatin1Char('0'))), nullptr);
    selectEntry(3);
    QTest::mouseClick(ignore()->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    EXPECT_EQ(lines(), (QStringList{"ch: 3", "com 8"}));
}

TEST_F(IgnoreWindowTest, AFailedHouseByteSkipsTheGroupAndDirectBytes) {
    ASSERT_NE(openIgnore(QString(64, QLatin1Char('0'))), nullptr);
    selectEntry(3);
    tick(0, 1);
    // The module stops answering.
    cable.sim.setFault(sim::Fault::Silence);
    update();
    EXPECT_EQ(lines(), (QStringList{"CHA: 3", "CHA: 3", "add: 24"}));
    EXPECT_EQ(env.messages.texts(),
              QStringList{QStringLiteral("Communication Failure.  Check COMM port and try again.")});
    EXPECT_TRUE(ignore()->isEnabled());
}

TEST_F(IgnoreWindowTest, UpdateChannelChecksItsChannelAndProgramsTheRoomWithChannelOne) {
    ASSERT_NE(openIgnore(flagsWith(
                  {{kHouse + 1, rooms::flagCharacter(127)}, {kDirect + 1, rooms::flagCharacter(126)}})),
              nullptr);
    for (const int outside : {16, -1}) {
        rooms::updateIgnoreChannel(outside, false, rooms::editorRoomFlags);
        EXPECT_EQ(env.messages.shown().last().text,
                  QStringLiteral("Channel nuber out of range calling Update_Channel"));
        EXPECT_EQ(env.messages.shown().last().title, QStringLiteral("Trouble"));
    }
    EXPECT_TRUE(lines().isEmpty());
    rooms::updateIgnoreChannel(0, true, rooms::editorRoomFlags);
    EXPECT_EQ(lines(), writes(0, 191, 0, 63));
}

// The Ignore Options over the program's COM port, the installation at the far end of a pty.
class IgnoreWindowOverPtyTest : public IgnoreWindowTest {
  protected:
    test::SimOnComPort comPort{env};
};

// Every channel updated with Yes while the COM adapter is out: the user is told, and since no module
// got the new options the editor keeps those stored and the boxes show them. After the comeback the
// same update reaches the modules and is kept.
TEST_F(IgnoreWindowOverPtyTest, AllChannelsUpdatedWhileTheAdapterIsOutKeepTheStoredOptions) {
    setRooms(QStringLiteral("RoomNumber, RoomName, comment"),
             {QStringLiteral("%1, 'Kitchen', '%2'").arg(kRoom).arg(kDifferingFlags)});
    setConfig(QStringLiteral("config2"), 2);
    ASSERT_NE(open(), nullptr);
    gFtdiConnected = false;
    ASSERT_TRUE(comPort.open());
    click(QStringLiteral("Command8"));
    ASSERT_NE(ignore(), nullptr);
    waitFor([] { return QGuiApplication::focusWindow() == ignore()->windowHandle(); }, 1000);
    processPendingEvents();
    const QList<int> shownBefore = frameValues(2);
    env.messages.clear();

    comPort.pullCable();
    ASSERT_TRUE(waitFor([] { return comPortLink().isLost(); }, 5000));
    tick(2, 1);  // direct "Off" for every channel
    env.messages.answers = {MessageAnswer::Yes};
    update();
    EXPECT_EQ(channel()->roomFlags(), kDifferingFlags);
    EXPECT_EQ(frameValues(2), shownBefore);
    // The loss is told as it happens, before the update; the update's own failure follows.
    EXPECT_EQ(
        env.messages.texts(),
        (QStringList{QStringLiteral("Warning: The interface on COM3 has been removed."), kChannelsDiffer,
                     QStringLiteral("Communication Failure.  Check COMM port and try again.")}));

    ASSERT_TRUE(comPort.plugCableBack());
    ASSERT_TRUE(waitFor([] { return comPortLink().port().isOpen(); }, 5000));
    tick(2, 1);
    env.messages.answers = {MessageAnswer::Yes};
    update();
    EXPECT_EQ(rooms::flagMask(channel()->roomFlags(), rooms::FlagGroup::Direct, 9), 2);
    EXPECT_EQ(comPort.sim.moduleMemory(kRoom, 15, 21), 1);
    EXPECT_EQ(test::clippedTexts(ignore()), QStringList());
}

}  // namespace
