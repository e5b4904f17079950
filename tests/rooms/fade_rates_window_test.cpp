// The Fade Rates window in its three modes against the simulated installation: what it sends when it
// becomes active, what it shows, live writes on release, "Update All" and "Reset Defaults" with what
// they store, hiding when the room editor takes over, and failures that still give the windows back.
#include "fade_rates_window.h"
#include "channel_window_fixture.h"
#include "common/help.h"
#include "common/program_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "control_panel.h"
#include "link/com_port_link.h"
#include "link/uploading_dialog.h"
#include "main_window_seams.h"
#include "shell/fader_slider.h"
#include "sim_on_com_port.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>

using namespace kestal;

namespace {

constexpr int kRoom = 4;

QStringList memoryWrites(const QList<int>& values) {
    const int addresses[] = {34, 36, 50, 48, 40};
    QStringList lines;
    for (int i = 0; i < values.size(); ++i)
        lines << QStringLiteral("add: %1").arg(addresses[i]) << QStringLiteral("dat: %1").arg(values[i]);
    return lines;
}

class FadeRatesWindowTest : public test::ChannelWindowFixture {
  protected:
    // Room 4: the room's rates "1433CF3394", channel 3 "FF00FF00FF", channel 5 "Default".
    void fixtureRoom() {
        setRooms(
            QStringLiteral("RoomNumber, RoomName, Channel0Faderates, Channel3Faderates, Channel5Faderates"),
            {QStringLiteral("%1, 'Kitchen', '1433CF3394', 'FF00FF00FF', 'Default'").arg(kRoom)});
    }
    static rooms::FadeRatesWindow* fadeRates() { return WindowRegistry::loaded<rooms::FadeRatesWindow>(); }
    // Opens the window from the editor's fade button of an entry, as the user does.
    rooms::FadeRatesWindow* openFromEditor(int entry) {
        if (!channel() && !open())
            return nullptr;
        clearLines();
        click(QStringLiteral("cmdFade_%1").arg(entry));
        rooms::FadeRatesWindow* window = awaitActive();
        // The editor's own warning before the room's rates.
        env.messages.clear();
        return window;
    }
    rooms::FadeRatesWindow* awaitActive() {
        rooms::FadeRatesWindow* window = fadeRates();
        if (window)
            waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
        processPendingEvents();
        return window;
    }
    static QString text1() { return fadeRates()->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(); }
    static FaderSlider* slider(int n) {
        return fadeRates()->findChild<FaderSlider*>(QStringLiteral("Slider%1").arg(n));
    }
    // Drags slider n to a position and lets it go.
    static void release(int n, int position) { test::dragSlider(slider(n), position); }
    static void press(const char* button) {
        QTest::mouseClick(fadeRates()->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        processPendingEvents();
    }
};

TEST_F(FadeRatesWindowTest, ForAChannelItAddressesItAndStoresWhatIsReleased) {
    fixtureRoom();
    rooms::FadeRatesWindow* window = openFromEditor(5);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("Advanced"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fade Rates"));
    EXPECT_EQ(test::clippedTexts(window), QStringList());
    EXPECT_EQ(lines(), QStringList{"cha: 5"});
    EXPECT_EQ(text1(), QStringLiteral("House:1 Room:4 Channel: 5"));
    // Channel 5 has no rates of its own: the room's show.
    EXPECT_EQ(window->fadeRateText(), QStringLiteral("1433CF3394"));
    EXPECT_EQ(window->positions(), (rooms::FadeValues{31, 20, 81, 20, 58}));
    EXPECT_EQ(channel()->fadeRates(5), QStringLiteral("Default")) << "nothing stored before a release";

    clearLines();
    release(1, 123);
    EXPECT_EQ(lines(), (QStringList{"add:34", "dat: 78"}));
    EXPECT_EQ(slider(1)->value(), 122) << "snapped to what the string holds";
    EXPECT_EQ(window->fadeRateText(), QStringLiteral("4E33CF3394"));
    EXPECT_EQ(channel()->fadeRates(5), QStringLiteral("4E33CF3394"));

    // The extremes: all at the top, then all at the bottom.
    clearLines();
    for (int n = 1; n <= 5; ++n)
        release(n, 0);
    for (int n = 1; n <= 5; ++n)
        release(n, slider(n)->maximum());
    EXPECT_EQ(lines(),
              (QStringList{"add:34", "dat: 1",  "add:36", "dat: 0",   "add:50",   "dat: 1", "add:48",
                           "dat: 1", "add:40",  "dat: 1", "add:34",   "dat: 255", "add:36", "dat: 200",
                           "add:50", "dat: 53", "add:48", "dat: 212", "add:40",   "dat: 53"}));
    EXPECT_EQ(channel()->fadeRates(5), QStringLiteral("FFFFFFFFFF"));
    EXPECT_EQ(cable.sim.moduleMemory(kRoom, 5, 48), 212);
}

TEST_F(FadeRatesWindowTest, ForTheRoomUpdateAllWritesEveryChannel) {
    fixtureRoom();
    ASSERT_NE(openFromEditor(0), nullptr);
    EXPECT_EQ(lines(), QStringList{"cha:all"});
    EXPECT_EQ(text1(), QStringLiteral("House:1 Room:4 Channel:All"));
    watchMainWindow();
    QStringList captions;
    cable.sim.addCommandHandler([&captions](const QString&) -> std::optional<QString> {
        const UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
        captions << QStringLiteral("%1 %2/%3 %4")
                        .arg(dialog->windowTitle())
                        .arg(dialog->progressBar()->value())
                        .arg(dialog->progressBar()->maximum())
                        .arg(fadeRates()->isEnabled() ? "enabled" : "disabled");
        return std::nullopt;
    });
    clearLines();
    press("Command5");
    EXPECT_EQ(lines(), memoryWrites({20, 40, 43, 43, 31}));
    EXPECT_EQ(captions.value(0), QStringLiteral("Uploading Fade Rates 1/5 disabled"));
    EXPECT_EQ(captions.value(9), QStringLiteral("Uploading Fade Rates 4/5 disabled"));
    EXPECT_EQ(WindowRegistry::loaded<UploadingDialog>()->progressBar()->value(), 5);
    for (int channel = 1; channel <= 15; ++channel)
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, channel, 50), 43) << channel;
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(fadeRates()->isEnabled());
    EXPECT_TRUE(fadeRates()->isVisible()) << "its own upload does not hide it";
    EXPECT_FALSE(fadeRates()->uploadBusy());
    EXPECT_EQ(channel()->fadeRates(0), QStringLiteral("1433CF3394")) << "not rewritten";
    EXPECT_EQ(env.messages.texts(), QStringList());
}

TEST_F(FadeRatesWindowTest, ResetDefaultsWritesTheFactoryValuesAndStoresTheirPositions) {
    fixtureRoom();
    rooms::FadeRatesWindow* window = openFromEditor(3);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->positions(), (rooms::FadeValues{400, 0, 100, 0, 100}));
    clearLines();
    press("Command1");
    EXPECT_EQ(lines(), memoryWrites({20, 40, 43, 43, 31}));
    EXPECT_EQ(window->positions(), (rooms::FadeValues{31, 20, 81, 20, 59}));
    EXPECT_EQ(channel()->fadeRates(3), QStringLiteral("1433CF3396"));
    const int values[] = {20, 40, 43, 43, 31};
    const int addresses[] = {34, 36, 50, 48, 40};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, 3, addresses[i]), values[i]);
    EXPECT_EQ(WindowRegistry::loaded<UploadingDialog>()->windowTitle(),
              QStringLiteral("Resetting Default Fade Rates"));
}

TEST_F(FadeRatesWindowTest, FromTheMenuItWorksOnTheMainWindowsAddressAndStoresNothing) {
    fixtureRoom();
    ASSERT_NE(open(), nullptr);
    QStringList fadeFields;
    for (int entry = 0; entry < 16; ++entry)
        fadeFields << QStringLiteral("Channel%1Faderates").arg(entry);
    const QString query = QStringLiteral("SELECT %1 FROM Rooms").arg(fadeFields.join(QLatin1Char(',')));
    const QStringList before = rows(query);
    clearLines();
    menuItem(QStringLiteral("mnuadcon"))->trigger();
    rooms::FadeRatesWindow* window = awaitActive();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gFadeRateChannel, -1);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(text1(), QStringLiteral("House:1 Room:4 Channel:ALL"));
    // Before any string: the built-in default.
    EXPECT_EQ(window->positions(), (rooms::FadeValues{31, 20, 81, 20, 58}));
    release(2, 50);
    EXPECT_EQ(lines(), (QStringList{"add:36", "dat: 100"}));
    press("Command5");
    EXPECT_EQ(lines().mid(2, 10), memoryWrites({20, 100, 43, 43, 31}));

    // Another window becoming active leaves it shown: it is not the editor's.
    activate();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(text1(), QStringLiteral("Select Panel"));
    EXPECT_FALSE(window->findChild<QLineEdit*>(QStringLiteral("Text1"))->isEnabled());
    for (int entry = 0; entry < 16; ++entry)
        EXPECT_EQ(channel()->fadeRates(entry), entry == 0   ? QStringLiteral("1433CF3394")
                                               : entry == 3 ? QStringLiteral("FF00FF00FF")
                                               : entry == 5 ? QStringLiteral("Default")
                                                            : QString());
    channel()->close();
    processPendingEvents();
    EXPECT_EQ(rows(query), before);
}

TEST_F(FadeRatesWindowTest, OpenedFromTheEditorItHidesWhenAnotherWindowBecomesActive) {
    fixtureRoom();
    rooms::FadeRatesWindow* window = openFromEditor(5);
    ASSERT_NE(window, nullptr);
    activate();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(gFadeRateChannel, -1);
    // The editor's fade button brings it back for its entry.
    window = openFromEditor(3);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(lines(), QStringList{"cha: 3"});
    EXPECT_EQ(window->fadeRateText(), QStringLiteral("FF00FF00FF"));
    // Closing the editor hides it.
    channel()->close();
    processPendingEvents();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FadeRatesWindowTest, ASilentModuleOrCancelStillGivesBothWindowsBack) {
    fixtureRoom();
    ASSERT_NE(openFromEditor(5), nullptr);
    watchMainWindow();
    cable.sim.setFault(sim::Fault::Silence);
    clearLines();
    press("Command5");
    EXPECT_EQ(lines(), QStringList{"add: 34"});
    EXPECT_EQ(
        env.messages.texts(),
        (QStringList{"Communication Failure.  Check COMM port and try again.",
                     "The module holds a partial upload of the fade rates.  Please repeat the upload."}));
    EXPECT_EQ(WindowRegistry::loaded<UploadingDialog>()->progressBar()->value(), 5);
    EXPECT_TRUE(fadeRates()->isEnabled());
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));

    // Cancel in "Reset Defaults" while the first byte waits: the defaults are shown and stored anyway.
    env.messages.clear();
    mainWindowEnabled.clear();
    cable.sim.clearFaults();
    cable.sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("add: 34"))
            QTest::mouseClick(WindowRegistry::loaded<UploadingDialog>()->findChild<QPushButton*>(
                                  QStringLiteral("CancelButton")),
                              Qt::LeftButton);
        return std::nullopt;
    });
    clearLines();
    press("Command1");
    EXPECT_EQ(lines(), QStringList{"add: 34"});
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Cancel Incomplete Upload - Are you sure?",
                           "The module holds a partial upload of the default fade rates.  Please repeat the "
                           "upload."}));
    EXPECT_EQ(fadeRates()->positions(), (rooms::FadeValues{31, 20, 81, 20, 59}));
    EXPECT_EQ(channel()->fadeRates(5), QStringLiteral("1433CF3396"));
    EXPECT_TRUE(fadeRates()->isEnabled());
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
}

// Opened from the menu with the keyboard, the Return's release lands on the focused slider; Tab and
// Shift+Tab move the focus and are released on the next slider. None moves a value: nothing is
// written. A key or a click that moves a slider writes it once.
TEST_F(FadeRatesWindowTest, OnlyAValueTheUserMovedIsWritten) {
    fixtureRoom();
    // The menu as the program has it: the Profile Editor's item above.
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuProfile"), [] {});
    loadMainWindow();
    processPendingEvents();
    mainWindow()->activateWindow();
    processPendingEvents();
    clearLines();
    typeKey(Qt::Key_C, Qt::AltModifier);
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Return);
    rooms::FadeRatesWindow* window = awaitActive();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), slider(1)) << "the Return's release went there";
    for (int tab = 0; tab < 3; ++tab)
        typeKey(Qt::Key_Tab);
    typeKey(Qt::Key_Tab, Qt::ShiftModifier);
    typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), slider(2));
    // Keys that move nothing: Home on a slider at its top already, a letter.
    slider(2)->setValue(0);
    typeKey(Qt::Key_Home);
    typeKey(Qt::Key_A);
    EXPECT_EQ(lines(), QStringList()) << "opening and moving the focus write nothing";

    // Decay one step towards SLOW with the keyboard: one write.
    typeKey(Qt::Key_Down);
    EXPECT_EQ(slider(2)->value(), 1);
    EXPECT_EQ(lines(), (QStringList{"add:36", "dat: 2"}));

    // The mouse: a click on the handle moves nothing; a drag and a click on the groove write once each.
    clearLines();
    test::clickHandle(slider(4));
    EXPECT_EQ(lines(), QStringList());
    test::dragSlider(slider(4), 50);
    EXPECT_EQ(lines(), (QStringList{"add:48", "dat: 106"}));
    clearLines();
    test::clickGroove(slider(4), true);
    ASSERT_GT(slider(4)->value(), 50);
    EXPECT_EQ(lines(),
              (QStringList{"add:48", QStringLiteral("dat: %1").arg(slider(4)->value() * 254 / 120 + 1)}));
}

TEST_F(FadeRatesWindowTest, HelpContexts) {
    fixtureRoom();
    ASSERT_NE(openFromEditor(1), nullptr);
    const std::pair<const char*, int> contexts[] = {{"Command2", 5000}, {"Slider1", 5010},
                                                    {"Frame1", 5010},   {"Slider4", 5020},
                                                    {"Text1", 5030},    {"Command1", 5040}};
    for (const auto& [name, context] : contexts)
        EXPECT_EQ(helpContextOf(fadeRates()->findChild<QWidget*>(QString::fromLatin1(name))), context)
            << name;
    EXPECT_EQ(slider(1)->toolTip(), QStringLiteral("Changes the time taken fading between scenes"));
    EXPECT_EQ(slider(3)->toolTip(), QStringLiteral("Inital fade rate for manual fading"));
}

// "Update All" for one channel over the program's COM port, the installation at the far end of a pty.
class FadeRatesOverPtyTest : public FadeRatesWindowTest {
  protected:
    // The five bytes at the fade addresses of every module of the room.
    QList<int> roomFadeBytes() const {
        QList<int> bytes;
        for (int channel = 1; channel <= 15; ++channel) {
            for (const int address : {34, 36, 50, 48, 40})
                bytes << comPort.sim.moduleMemory(kRoom, channel, address);
        }
        return bytes;
    }

    test::SimOnComPort comPort{env};
};

// The cable pulled out and plugged straight back in after channel 5's second write: the interface is
// told channel 5's address again, not the main window's ("ch:ALL" would make the rest reach every
// module of the room), and the modules hold what an upload the cable never left gives them.
TEST_F(FadeRatesOverPtyTest, AComebackInTheMiddleOfUpdateAllKeepsTheWritesOnTheUploadsModule) {
    fixtureRoom();
    ASSERT_NE(open(), nullptr);
    gFtdiConnected = false;
    ASSERT_TRUE(comPort.open());
    // On the port: the main window and the editor address the room as they become active, the window
    // channel 5.
    mainWindow()->activateWindow();
    waitFor([this] { return QGuiApplication::focusWindow() == mainWindow()->windowHandle(); }, 1000);
    activate();
    ASSERT_NE(openFromEditor(5), nullptr);
    ASSERT_TRUE(
        waitFor([this] { return comPort.sim.receivedLines().endsWith(QStringLiteral("cha: 5")); }, 2000));
    ASSERT_EQ(comPort.sim.receivedLines(), (QStringList{"ch:ALL", "ro:4", "ro 4", "cha: 5"}));
    comPort.sim.clearReceived();
    press("Command5");
    ASSERT_EQ(env.messages.texts(), QStringList());
    const QStringList whole = comPort.sim.receivedLines();
    ASSERT_EQ(whole, memoryWrites({20, 40, 43, 43, 31}));
    const QList<int> faultFree = roomFadeBytes();

    QProgressBar* bar = WindowRegistry::loaded<UploadingDialog>()->progressBar();
    bool cut = false;
    QObject::connect(bar, &QProgressBar::valueChanged, &comPort.sim, [&](int value) {
        if (value != 2 || std::exchange(cut, true))
            return;
        comPort.pullCable();
        waitFor([] { return comPortLink().isLost(); }, 2000);
        EXPECT_TRUE(comPortLink().isLost());
        EXPECT_TRUE(comPort.plugCableBack());
    });
    comPort.sim.clearReceived();
    press("Command5");
    EXPECT_TRUE(cut);
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(comPort.sim.receivedLines(),
              (whole.mid(0, 4) + QStringList{"", "ro 4", "cha: 5"} + whole.mid(4)));
    EXPECT_EQ(roomFadeBytes(), faultFree);
    EXPECT_EQ(test::clippedTexts(fadeRates()), QStringList());
}

// "Reset Defaults" with the COM adapter pulled out: the user is told, and as nothing reached the module
// the sliders and the room keep the rates stored. After the comeback the same click resets them.
TEST_F(FadeRatesOverPtyTest, ResetDefaultsWhileTheAdapterIsOutKeepsTheStoredRates) {
    fixtureRoom();
    ASSERT_NE(open(), nullptr);
    gFtdiConnected = false;
    ASSERT_TRUE(comPort.open());
    activate();
    rooms::FadeRatesWindow* window = openFromEditor(3);
    ASSERT_NE(window, nullptr);
    const rooms::FadeValues stored = window->positions();
    ASSERT_EQ(stored, (rooms::FadeValues{400, 0, 100, 0, 100}));

    comPort.pullCable();
    ASSERT_TRUE(waitFor([] { return comPortLink().isLost(); }, 5000));
    env.messages.clear();
    press("Command1");
    EXPECT_EQ(env.messages.texts(), QStringList{"Communication Failure.  Check COMM port and try again."});
    EXPECT_EQ(window->positions(), stored);
    EXPECT_EQ(channel()->fadeRates(3), QStringLiteral("FF00FF00FF"));

    ASSERT_TRUE(comPort.plugCableBack());
    ASSERT_TRUE(waitFor([] { return comPortLink().port().isOpen(); }, 5000));
    env.messages.clear();
    press("Command1");
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(window->positions(), (rooms::FadeValues{31, 20, 81, 20, 59}));
    EXPECT_EQ(channel()->fadeRates(3), QStringLiteral("1433CF3396"));
    EXPECT_EQ(comPort.sim.moduleMemory(kRoom, 3, 34), 20);
    EXPECT_EQ(test::clippedTexts(window), QStringList());
}

}  // namespace
