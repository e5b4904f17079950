/*
 * Drives the window for the link settings as a user does, with clicks and keys, and checks what it
 * stores in the Config row, what it asks of the rest of the program and which messages it shows.
 * The fixture builds the surroundings: a database with one settings row, terminal pairs in place
 * of serial ports, a fake HID transport and hooks that record reloads and quits. The links and the
 * window registry outlive a test, so the fixture's destructor closes and unloads them. A window
 * already loaded is unloaded before a test expects it to read a changed row.
 */
#include "link/options_window.h"

#include "common/project_database.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/com_port_link.h"
#include "link/command_channel.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "link/reply_wait.h"
#include "link/transfer_guard.h"
#include "link/usb_hid_link.h"
#include "platform/hid_control.h"
#include "support/clipped_text.h"
#include "support/fake_hid_transport.h"
#include "support/link_test_environment.h"
#include "support/socat_pair.h"
#include "support/stub_windows.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace kestal;
using namespace kestal::test;

namespace {

class OptionsWindowTest : public ::testing::Test {
  protected:
    static constexpr int kFreePort = 3;
    static constexpr int kHeldPort = 5;

    OptionsWindowTest() {
        // Every port first leads to a path that does not exist, so no test opens a serial port of
        // the machine it runs on; then two of them get a terminal pair.
        for (int port = 1; port <= kMaxCommPort; ++port)
            env.mapCommPort(port, env.programFolder.filePath(QStringLiteral("no-such-port")));
        env.mapCommPort(kFreePort, freePty.programSide());
        env.mapCommPort(kHeldPort, heldPty.programSide());
        // These four are the ports the window lists. 2 and 11 have no device behind them, so a
        // port is listed by its flag and not by whether it opens.
        gCommPortAvailable[2] = gCommPortAvailable[kFreePort] = gCommPortAvailable[kHeldPort] = true;
        gCommPortAvailable[11] = true;
        // The project's settings row.
        gDatabasePath = env.programFolder.filePath(QStringLiteral("lights.mdb"));
        // Creates the empty file; the temporary QFile closes it at the end of the statement,
        // before run() opens the database.
        QFile(gDatabasePath).open(QIODevice::WriteOnly);
        run("CREATE TABLE Config (commport INTEGER, config2 INTEGER, config3 INTEGER, config4 TEXT(50), "
            "HouseId INTEGER, Room INTEGER, TimeZone TEXT(16), SortType TEXT(16))");
        // Port 0 stands for no port, and both bridge options are off. Tests that need another
        // start update this one row.
        run("INSERT INTO Config (commport, config2, config3, config4, HouseId, Room) "
            "VALUES (0, 0, 0, '127.0.0.50', 1, 1)");
        registerCommunicationWindow();
        // The port is read from the database inside the hook, so a test can see whether it was
        // stored before the reload or only after it.
        linkHooks().reloadMainWindow = [this] {
            ++reloads;
            portAtReload = stored("commport").toInt();
        };
        // Counts the stop reports at the moment of the quit; a report sent later would not show up
        // here.
        linkHooks().quitProgram = [this] {
            ++quits;
            stopReportsAtQuit = stopReports();
        };
    }

    // The windows go first, while the database path and the links are still in place. Deletions
    // posted with deleteLater() would otherwise wait for an event loop, so they are delivered by
    // hand. The links are closed here because the terminal pairs and the fake transport are
    // destroyed as members right afterwards.
    ~OptionsWindowTest() override {
        for (QWidget* window : WindowRegistry::loadedWindows())
            WindowRegistry::unload(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        comPortLink().close();
        usbHidLink().control().disconnect();
        gDatabasePath.clear();
    }

    // ASSERT_TRUE returns from this method only, so after a failed statement the test itself goes
    // on.
    void run(const QString& sql) {
        DatabaseConnection connection;
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }
    // Reads through a connection of its own, so it sees what is in the database and not what the
    // window holds. Without a row the result is an invalid QVariant, which reads as 0 or as empty
    // text.
    QVariant stored(const QString& column) {
        DatabaseConnection connection;
        QSqlQuery query(connection.database());
        query.exec(QStringLiteral("SELECT %1 FROM Config").arg(column));
        return query.next() ? query.value(0) : QVariant();
    }

    OptionsWindow* window() { return WindowRegistry::instance<OptionsWindow>(); }
    template <class W>
    W* control(const char* name) {
        // ASSERT_ macros need a void function, so a missing control is reported here under its
        // name and null is returned.
        auto* widget = window()->findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    void showWindow() {
        // Goes through the link hook instead of calling show(), so the tests also cover what the
        // hook does. Clicks need the window on screen, hence the wait.
        linkHooks().showCommunicationWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
    QStringList entries() {
        QStringList texts;
        auto* combo = control<QComboBox>("Combo1");
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
        return texts;
    }
    // The user opens the list and clicks an entry.
    void choose(const QString& entry) {
        // A click in the popup makes the combo box emit activated() even for the entry that is
        // already current, which setCurrentIndex() would not do. The rectangle of the row is in
        // viewport coordinates, so the click goes to the viewport.
        auto* combo = control<QComboBox>("Combo1");
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    }
    void click(const char* name) { QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton); }
    bool openPort(int port) {
        int number = port;
        gCommPortOpen = false;
        return openCommPort(number, 1200);
    }
    // The free port is the project's, and the main window's loading opens the project's port; it is
    // open now.
    void openTheFreePortAsTheMainWindowDoes() {
        run(QStringLiteral("UPDATE Config SET commport = %1").arg(kFreePort));
        // Replaces the fixture's hook: the reload opens whatever port the row holds at that
        // moment, so a port chosen in the window is opened only if it has been stored already.
        linkHooks().reloadMainWindow = [this] {
            ++reloads;
            int port = stored("commport").toInt();
            openCommPort(port, 1200);
        };
        ASSERT_TRUE(openPort(kFreePort));
    }
    int stopReports() const {
        return static_cast<int>(std::count_if(hid.written.begin(), hid.written.end(),
                                              [](const auto& w) { return w.report == kStopReportBytes; }));
    }

    test::LinkTestEnvironment env;
    test::FakeHidTransport hid;
    test::SocatPair freePty;
    test::SocatPair heldPty;
    int reloads = 0;
    // -1 is no port number, so it shows that the hook has not run; 0 would look like a stored "no
    // port".
    int portAtReload = -1;
    int quits = 0;
    int stopReportsAtQuit = -1;
};

}  // namespace

TEST_F(OptionsWindowTest, NamesItsControlsAndHidesTheBoundBoxes) {
    EXPECT_EQ(window()->objectName(), "Options");
    EXPECT_EQ(window()->windowTitle(), "Options");
    showWindow();
    EXPECT_EQ(control<QLabel>("Label1")->text(), "Use COM Port");
    EXPECT_EQ(control<QPushButton>("Command3")->text(), "Disable COM Port");
    EXPECT_EQ(control<QCheckBox>("Check1_0")->text(), "Enable");
    EXPECT_EQ(control<QCheckBox>("Check1_1")->text(), "AutoDetect");
    EXPECT_EQ(control<QPushButton>("Command2")->toolTip(), "\"Exit from program\"");
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "Ok");
    // Text2 shows config4 of the row that the fixture inserted.
    EXPECT_EQ(control<QLineEdit>("Text2")->text(), "127.0.0.50");
    EXPECT_TRUE(control<QLabel>("lblBridgeIp")->text().isEmpty());
    for (const char* hidden : {"Text1", "Text3", "Label3"})
        EXPECT_FALSE(control<QWidget>(hidden)->isVisible()) << hidden;
    // Port 0: nothing selected, nothing to disable.
    EXPECT_EQ(control<QComboBox>("Combo1")->currentIndex(), -1);
    EXPECT_FALSE(control<QWidget>("Command3")->isVisible());
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
}

TEST_F(OptionsWindowTest, ListsTheEntriesOfEachLinkState) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList entries;
        QString selected;
    };
    // The open port comes last because nothing closes it between the cases.
    const Case cases[] = {
        {"USB-HID interface", [] { gUsbHidConnected = true; }, {"USB (KVUSB)"}, "USB (KVUSB)"},
        {"time clock cable", [] { gFtdiConnected = gFtdiIsTimeClock = true; }, {"USB (TZ4)"}, "USB (TZ4)"},
        {"remote cable", [] { gFtdiConnected = true; }, {"USB (SR)"}, "USB (SR)"},
        {"serial port closed", [] {}, {"COM2:", "COM3:", "COM5:", "COM11:"}, ""},
        {"serial port open",
         [this] { ASSERT_TRUE(openPort(kFreePort)); },
         {"COM2:", "COM3:", "COM5:", "COM11:"},
         "COM3:"},
    };
    // The row names port 3 in every case, and still nothing is selected while that port is closed:
    // when the window is shown, the stored number alone does not select an entry.
    run("UPDATE Config SET commport = 3");
    for (const Case& c : cases) {
        // Clears the flags set by the case before, since they decide which list is shown.
        gUsbHidConnected = gFtdiConnected = gFtdiIsTimeClock = false;
        c.arrange();
        showWindow();
        EXPECT_EQ(entries(), c.entries) << c.name;
        EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), c.selected) << c.name;
        // Choosing what is selected changes nothing.
        if (!c.selected.isEmpty())
            choose(c.selected);
        EXPECT_EQ(reloads, 0) << c.name;
        EXPECT_TRUE(env.messages.shown().isEmpty()) << c.name;
        // Ok hides the window but leaves it loaded, so the next case shows the same window again
        // and expects a fresh list.
        click("Command1");
    }
}

TEST_F(OptionsWindowTest, ChoosingAFreePortStoresItAndReloadsTheMainWindow) {
    // One window is visible and the other only loaded; the choice must unload both.
    WindowRegistry::instance<ChannelStub>()->show();
    WindowRegistry::instance<DiagnosticStub>();
    showWindow();
    choose(QStringLiteral("COM3:"));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(portAtReload, 3) << "the port is stored before the main window loads";
    EXPECT_EQ(stored("commport").toInt(), 3);
    EXPECT_EQ(WindowRegistry::byName(QStringLiteral("Channel")), nullptr);
    EXPECT_EQ(WindowRegistry::byName(QStringLiteral("Diagnostic")), nullptr);
    // Once the reload is over the window must be usable again: enabled, with its controls visible
    // and Label3 hidden.
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->isEnabled());
    EXPECT_FALSE(control<QWidget>("Label3")->isVisible());
    for (const char* shown : {"Combo1", "Frame1", "Label1", "Command3"})
        EXPECT_TRUE(control<QWidget>(shown)->isVisible()) << shown;
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(OptionsWindowTest, ThePortChosenAgainAfterItsCableCameBackIsOpenedAgain) {
    openTheFreePortAsTheMainWindowDoes();
    freePty.pull();
    // The loss is noticed some time after the pull, so the test waits for it, up to 2 seconds,
    // before it plugs the cable back.
    ASSERT_TRUE(waitFor([] { return !comPortLink().port().isOpen(); }, 2000)) << "the lost port is let go";
    ASSERT_TRUE(freePty.plugBack());

    showWindow();
    EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), "") << "the lost port is not open";
    // The row already holds port 3. With the port closed, choosing it must still lead to a reload,
    // unlike choosing the entry of an open port.
    choose(QStringLiteral("COM3:"));
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(comPortLink().port().isOpen());
    EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), "COM3:");
    QSerialPort device;
    // The far end of the pair plays the interface; reading there proves that data passes through
    // the reopened port.
    device.setPortName(freePty.deviceSide());
    ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    send(QStringLiteral("ro:1\r"));
    // The text and its carriage return make 5 bytes, which may arrive in parts.
    EXPECT_TRUE(waitFor([&] { return device.bytesAvailable() >= 5; }, 2000));
    EXPECT_EQ(device.readAll(), "ro:1\r");
    // The loss was told; the port chosen afresh is no comeback to tell.
    EXPECT_EQ(env.messages.texts(), QStringList{"Warning: The interface on COM3 has been removed."});
}

// The adapter pulled, plugged back and its port chosen again in the window before the port's own retry
// found it: the port chosen afresh starts a new watch, so a second pull is told as the first was.
TEST_F(OptionsWindowTest, ASecondPullAfterThePortIsChosenAgainIsToldAgain) {
    openTheFreePortAsTheMainWindowDoes();
    const QString removed = QStringLiteral("Warning: The interface on COM3 has been removed.");
    freePty.pull();
    ASSERT_TRUE(waitFor([] { return !comPortLink().port().isOpen(); }, 2000));
    ASSERT_EQ(env.messages.texts(), QStringList{removed});
    ASSERT_TRUE(freePty.plugBack());
    showWindow();
    choose(QStringLiteral("COM3:"));
    ASSERT_TRUE(comPortLink().port().isOpen());

    // Repeats the first pull. The message has a wait of its own, because it may come after the
    // port has closed, and the list must end with the same warning twice.
    freePty.pull();
    ASSERT_TRUE(waitFor([] { return !comPortLink().port().isOpen(); }, 2000));
    EXPECT_TRUE(waitFor([this] { return env.messages.texts().size() == 2; }, 2000));
    EXPECT_EQ(env.messages.texts(), (QStringList{removed, removed}));
}

TEST_F(OptionsWindowTest, APortInUseIsRefusedOnce) {
    // This object keeps the port open for the whole test, so the window cannot get it.
    QSerialPort holder;
    holder.setPortName(heldPty.programSide());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    ASSERT_FALSE(isCommPortFree(kHeldPort));
    // Runs once with no port in the row and once with the refused port itself in it. The refusal
    // must leave the row alone both times, and the box goes back to what the row says: nothing for
    // 0, COM5: for 5.
    for (const int configured : {0, kHeldPort}) {
        env.messages.clear();
        run(QStringLiteral("UPDATE Config SET commport = %1").arg(configured));
        // The old window is unloaded and its posted deletion delivered, so the one shown next is
        // new and reads the changed row.
        WindowRegistry::unload(WindowRegistry::loaded<OptionsWindow>());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        showWindow();
        EXPECT_TRUE(env.messages.shown().isEmpty()) << "opening the window is no choice";
        choose(QStringLiteral("COM5:"));
        EXPECT_EQ(env.messages.texts(), QStringList{"COM5 is in use"}) << configured;
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(env.messages.shown()[0].title, programTitle());
        EXPECT_EQ(reloads, 0);
        EXPECT_EQ(stored("commport").toInt(), configured);
        EXPECT_EQ(control<QComboBox>("Combo1")->currentText(), configured ? "COM5:" : "");
    }
}

TEST_F(OptionsWindowTest, TheBridgeBoxesKeepTheirBitsInTheRow) {
    struct Case {
        int stored;
        bool enable;
        bool autoDetect;
        const char* clicked;
        int written;
    };
    // config3 is a set of bits: 1 for Enable, 2 for AutoDetect. A click toggles one of them, and
    // only these two are written back: 4 with AutoDetect clicked becomes 2, and 7 with Enable
    // cleared becomes 2 as well.
    const Case cases[] = {
        {3, true, true, "Check1_1", 1},   {0, false, false, "Check1_0", 1}, {1, true, false, "Check1_1", 3},
        {4, false, false, "Check1_1", 2}, {7, true, true, "Check1_0", 2},
    };
    for (const Case& c : cases) {
        run(QStringLiteral("UPDATE Config SET config3 = %1").arg(c.stored));
        WindowRegistry::unload(WindowRegistry::loaded<OptionsWindow>());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        showWindow();
        EXPECT_EQ(control<QCheckBox>("Check1_0")->isChecked(), c.enable) << c.stored;
        EXPECT_EQ(control<QCheckBox>("Check1_1")->isChecked(), c.autoDetect) << c.stored;
        // Setting the boxes while loading must not count as a change. The cases 4 and 7 would show
        // it, since writing the two bits back would turn them into 0 and 3.
        EXPECT_EQ(stored("config3").toInt(), c.stored) << "loading writes nothing";
        click(c.clicked);
        EXPECT_EQ(stored("config3").toInt(), c.written) << c.stored;
        // The hook must agree with the row right after the click: 1 and 3 mean enabled, 2 does
        // not.
        EXPECT_EQ(linkHooks().isBridgeEnabled(), (c.written & 1) != 0);
    }
}

TEST_F(OptionsWindowTest, ProgramChangesToTheBridgeOptionsAreKeptByUpdateCheck) {
    run("UPDATE Config SET config3 = 3");
    // The setter leaves the row at 3. Only updateCheck() writes the boxes to it, and AutoDetect
    // alone gives 2.
    window()->setBridgeEnabled(false);
    EXPECT_EQ(stored("config3").toInt(), 3);
    window()->updateCheck();
    EXPECT_EQ(stored("config3").toInt(), 2);
}

TEST_F(OptionsWindowTest, TheBridgeAddressIsWrittenAsItIsTyped) {
    showWindow();
    auto* address = control<QLineEdit>("Text2");
    // With the old address selected, the first key replaces it. No Return key and no change of
    // focus follow, so the row must be written by the typing itself.
    address->selectAll();
    QTest::keyClicks(address, "kivo-bridge");
    EXPECT_EQ(stored("config4").toString(), "kivo-bridge");
    window()->setBridgeAddress(QStringLiteral("10.1.1.9"));
    EXPECT_EQ(stored("config4").toString(), "10.1.1.9");
}

TEST_F(OptionsWindowTest, TheBridgeConnectionReadsAndWritesItsSettingsHere) {
    showWindow();
    // Checked from code and not by a click; the settings read through the hook must show it all
    // the same.
    control<QCheckBox>("Check1_1")->setChecked(true);
    window()->setBridgeAddress(QStringLiteral("kivo-bridge"));
    const BridgeSettings settings = linkHooks().bridgeSettings();
    EXPECT_TRUE(settings.autoDetect);
    EXPECT_EQ(settings.address, "kivo-bridge");
    linkHooks().storeBridgeAddress(QStringLiteral("Kivo Bridge 2"));
    EXPECT_EQ(stored("config4").toString(), "Kivo Bridge 2");
    // A QLabel left at its default format would take these tags for rich text and show bold
    // letters; as plain text they appear as they are.
    linkHooks().setBridgeResultLabel(QStringLiteral("<b>Auto find failed.</b>"));
    auto* label = control<QLabel>("lblBridgeIp");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "<b>Auto find failed.</b>");
}

TEST_F(OptionsWindowTest, DisableComPortStoresPortZero) {
    run("UPDATE Config SET commport = 3");
    ASSERT_TRUE(openPort(kFreePort));
    showWindow();
    ASSERT_TRUE(control<QWidget>("Command3")->isVisible());
    // The button changes the row and the window: the port number becomes 0, and the button hides
    // because there is nothing left to disable.
    click("Command3");
    EXPECT_EQ(stored("commport").toInt(), 0);
    EXPECT_EQ(window()->commPortNumber(), 0);
    EXPECT_FALSE(control<QWidget>("Command3")->isVisible());
    EXPECT_TRUE(comPortLink().port().isOpen()) << "the open port stays open";
}

TEST_F(OptionsWindowTest, OkHidesTheWindowAndEndsTheWaitOfAFailedPortOpen) {
    // Port 0 is refused with a message, and openCommPort() then waits while the window is up. The
    // click that ends this wait has to be planned beforehand, 1000 ms ahead on the test's clock.
    env.clock.callAt(env.clock.nowMs() + 1000, nullptr, [this] { click("Command1"); });
    int port = 0;
    EXPECT_FALSE(openCommPort(port, 1200));
    EXPECT_EQ(env.messages.texts(), QStringList{"Invalid COM port"});
    EXPECT_FALSE(linkHooks().isCommunicationWindowVisible());
    EXPECT_NE(WindowRegistry::loaded<OptionsWindow>(), nullptr) << "hidden, still loaded";
}

TEST_F(OptionsWindowTest, QuitAsksAndThenEndsTheProgramInOrder) {
    hid.devices.push_back(test::FakeHidTransport::kivoInterface());
    // An open interface and a running receive timer give the quit something to shut down.
    ASSERT_TRUE(connectUsbHid());
    startReceiveTimer(15);
    showWindow();

    // Cancel must leave everything as it is: no quit and no stop report.
    env.messages.answers = {MessageAnswer::Cancel};
    click("Command2");
    ASSERT_EQ(env.messages.texts(), QStringList{"Exit From Program?"});
    EXPECT_EQ(env.messages.shown()[0].title, "Exit Warning");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(stopReports(), 0);

    env.messages.answers = {MessageAnswer::Ok};
    click("Command2");
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(stopReportsAtQuit, 1) << "the interface hears its stop report first";
    EXPECT_EQ(hid.openDevices, 0);
    EXPECT_FALSE(isReceiveTimerRunning());
}

// Exit pressed while a transfer runs (one started from another window): the program ends only once the
// transfer has ended, after the transfer's question as the main window's quit asks it.
TEST_F(OptionsWindowTest, QuitDuringATransferAsksAndWaitsForIt) {
    hid.devices.push_back(test::FakeHidTransport::kivoInterface());
    ASSERT_TRUE(connectUsbHid());
    startReceiveTimer(15);
    showWindow();
    // The guard plays a transfer in progress; holding it by pointer lets the test decide when it
    // goes.
    auto transfer = std::make_unique<TransferGuard>(QList<QWidget*>{});
    gTransferOk = true;
    const QStringList asked{"Exit From Program?", "Cancel Incomplete Upload - Are you sure?"};

    // Ok answers the exit question and No the one about the transfer, so neither the program nor
    // the transfer ends.
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::No};
    click("Command2");
    EXPECT_EQ(env.messages.texts(), asked);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(gTransferOk) << "the transfer goes on";

    env.messages.clear();
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    click("Command2");
    EXPECT_EQ(env.messages.texts(), asked);
    EXPECT_TRUE(isTransferCancelled());
    // Runs what is pending, so that a quit posted too early would be counted before the check.
    processPendingEvents();
    EXPECT_EQ(quits, 0) << "not before the transfer has ended";
    EXPECT_EQ(stopReports(), 0) << "the link stays open for the transfer's end";

    transfer->end();
    transfer.reset();
    // The quit agreed to above is carried out without another click once the transfer is over.
    // Pending events run first, so a posted quit counts too.
    processPendingEvents();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(stopReportsAtQuit, 1) << "the interface hears its stop report first";
}

#include "options_window_test.moc"
