/*
 * Runs the program's whole start-up against simulated interfaces and real project files, and
 * checks what the user sees, what gets connected and how the start ends. A test first arranges the
 * project's settings, the devices and the queued answers to message boxes, then calls start(), and
 * then reads the recorded events, the global link flags and the returned result. Several tests run
 * a number of cases in one program, so they undo the previous start themselves before the next.
 * Where a start is refused, they also compare the files' bytes to show that nothing was changed.
 */
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/widget_message_boxes.h"
#include "common/window_registry.h"
#include "database/database_integrity.h"
#include "database/database_test_support.h"
#include "database/factory_database.h"
#include "link/bridge_settings.h"
#include "link/command_channel.h"
#include "link/ftdi_link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "link/usb_hid_link.h"
#include "link/wired_usage.h"
#include "platform/hid_control.h"
#include "sim_bridge_commands.h"
#include "sim_endpoints.h"
#include "sim_installation.h"
#include "single_instance.h"
#include "splash_window.h"
#include "startup_fixture.h"
#include "support/fake_hid_transport.h"
#include "support/socat_pair.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kestal;

namespace {

// The texts that begin with "box: " are compared with entries of the events list, which carry that
// prefix. Those without it are compared with the message texts themselves, or get the prefix added
// where they are used.
const QString kKvusbQuestion =
    QStringLiteral("box: Multiple devices detected/selected. Do you want to connect to the KVUSB?");
const QString kRemoteQuestion = QStringLiteral(
    "box: Multiple devices detected/selected. Do you want to connect to the Smart Remote/TZ4?");
const QString kDisableBridgeQuestion = QStringLiteral(
    "box: Do you want to continue checking for the Kivo Bridge? (It can be re-enabled in "
    "Controls>Communications.)");
const QString kNoComPort = QStringLiteral("Unable to find an available COM port.");
const QString kNoBridge = QStringLiteral("Unable to connect to Bridge.");
const QString kCannotContinue = QStringLiteral(
    "The application encountered a problem with the Kivo Data File and cannot continue.\r\n"
    "If the problem persists then reinstall the application.");
// The project file's seed with two bytes of its Groups page changed, as the engine reports it.
const QString kDamagedFixture = QStringLiteral(KESTAL_DATABASE_FIXTURES "/damaged_groups_page.kvd");
// The engine's own wording for the damage in that one file, cell and offsets included, so the
// fixture and this text have to change together.
const QString kDamage = QStringLiteral(
    "database disk image is malformed: On tree page 25 cell 1: Offset 272 out of range 397..508");

class StartupTest : public test::StartupFixture {
  protected:
    // The interface's control reports (the main window's address lines go in text reports).
    QList<QByteArray> hidReports() const {
        QList<QByteArray> reports;
        for (const auto& written : hid.written) {
            if (!isTextReport(written.report))
                reports.append(written.report);
        }
        return reports;
    }
    // Looks at the low four bits of the first byte: 0x24 & 15 is 4 and counts as text, 0x25 & 15
    // is 5 and does not. An empty report is not text, so hidReports() keeps it.
    static bool isTextReport(const QByteArray& report) {
        return !report.isEmpty() && (static_cast<uchar>(report[0]) & 15) == 4;
    }
    // Events that are message boxes or the main window, in order (bridge connection panels left out).
    QStringList boxesAndWindow() const {
        // Keeps "panel 1: KVUSB" and "panel 1: KVH/TZ4", which tell the interface the user chose,
        // and drops other panel texts such as "panel 1: Connected".
        QStringList kept;
        for (const QString& event : events) {
            if (!event.startsWith(QStringLiteral("panel ")) || event.endsWith(QStringLiteral("KVUSB")) ||
                event.endsWith(QStringLiteral("KVH/TZ4")))
                kept.append(event);
        }
        return kept;
    }
    // Writes to the default project and to the settings, so it has to be called before start().
    // The port is the one the simulated bridge listens on. A test that needs the bridge on for a
    // further start has to set config3 to 1 again if an answer cleared it.
    void enableBridge() {
        // The project's house is the bridge's, so the main window has nothing to ask about it.
        setConfig(QStringLiteral("HouseId"), 12);
        setConfig(QStringLiteral("config3"), 1);
        setConfig(QStringLiteral("config4"), QStringLiteral("127.0.0.1"));
        setSetting(QString::fromLatin1(kBridgeTcpPortKey), bridge.port());
        sim::addBridgeCommands(sim);
    }
    // The result of the wait is not used. The condition is checked again after it, so the return
    // value tells what had arrived when the wait ended, whether by the probe or by the 2000 ms
    // running out.
    bool bridgeHeardProbe() {
        waitFor([this] { return sim.received().startsWith("X\r"); }, 2000);
        return sim.received().startsWith("X\r");
    }

    // Declared before the bridge, which is constructed with it and so must be destroyed first.
    sim::SimInstallation sim;
    sim::SimTcpEndpoint bridge{sim};
};

// The fixture offers no device at all and the project does not have the bridge enabled, so the
// search ends at the COM ports. The failure is reported before the main window appears and does
// not stop the start.
TEST_F(StartupTest, WithoutAnyInterfaceSaysSoAndShowsTheMainWindow) {
    const StartupResult result = start();
    EXPECT_TRUE(result.runEventLoop);
    EXPECT_EQ(events, (QStringList{QStringLiteral("box: ") + kNoComPort, QStringLiteral("main window"),
                                   QStringLiteral("room map")}));
    const MessageRequest& box = env.messages.shown().first();
    EXPECT_EQ(box.title, QStringLiteral("Communications Error"));
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_TRUE(mainWindowVisible());
    EXPECT_FALSE(gCommPortFound);
    EXPECT_FALSE(isReceiveTimerRunning());
}

// Sets each of these flags to the opposite of what the start must leave, so that a flag the start
// does not touch fails the test instead of passing by its initial value.
TEST_F(StartupTest, SetsTheProgramWideStateAndOpensTheDefaultProject) {
    gLoggingOn = true;
    gLinnSupportEnabled = false;
    gMapTogglesEnabled = true;
    gDecodeCanEnabled = true;
    gShowEncodedFields = true;
    gProfileWarningShown = true;
    // A UID the project holds stays marked: the factory copy gives its link unit a random one.
    const QStringList held = test::sqliteRows(
        defaultDatabase(),
        QStringLiteral("SELECT trim(UniqudId) FROM canLink UNION SELECT trim(UniqudId) FROM canPlate"));
    // Counts up from 7 to the first number that neither table holds. If the project held 7 and 8,
    // the mark would go on 9, which the start then has to clear.
    int unheld = 7;
    while (held.contains(QString::number(unheld)))
        ++unheld;
    gUidInUse[unheld] = true;
    ASSERT_TRUE(start().runEventLoop);
    EXPECT_FALSE(gLoggingOn);
    EXPECT_TRUE(gLinnSupportEnabled);
    EXPECT_FALSE(gMapTogglesEnabled);
    EXPECT_FALSE(gDecodeCanEnabled);
    EXPECT_FALSE(gShowEncodedFields);
    EXPECT_FALSE(gProfileWarningShown);
    EXPECT_TRUE(gAudioControlEnabled);
    EXPECT_FALSE(gUidInUse[unheld]);
    EXPECT_TRUE(gConfirmExit);
    EXPECT_EQ(gDatabasePath, defaultDatabase());
    EXPECT_EQ(gHelpFilePath, programFile(QStringLiteral("help/index.html")));
    EXPECT_TRUE(linkHooks().quitProgram);
    EXPECT_TRUE(linkHooks().endProgram);
    EXPECT_TRUE(linkHooks().isBridgeEnabled);
}

// The project is moved, not copied, so the start finds Data/lights.mdb missing and only the
// factory copy in Data/Backup.
TEST_F(StartupTest, FirstStartMakesTheDefaultProjectFromTheFactoryCopy) {
    QDir(env.programFolder.path()).mkpath(QStringLiteral("Data/Backup"));
    ASSERT_TRUE(QFile::rename(defaultDatabase(), programFile(QStringLiteral("Data/Backup/lights.mdb"))));
    EXPECT_TRUE(start().runEventLoop);
    EXPECT_TRUE(QFile::exists(defaultDatabase()));
}

// The start reads the project for damage once, before anything is written to it.
TEST_F(StartupTest, TheStartChecksTheProjectForDamageOnce) {
    test::runSqliteScript(defaultDatabase(),
                          QStringLiteral("CREATE INDEX rooms_by_name ON Rooms (RoomName);"));
    QStringList checked;
    // The watch is handed over by address and is a local of this test. The result of the start is
    // therefore kept in a variable and checked only after the watch has been taken off, so that no
    // failed assertion can leave the pointer behind.
    const DamageCheckWatch watch{[&](const QString& path) { checked.append(path); }, {}};
    setDamageCheckWatch(&watch);
    const bool started = start().runEventLoop;
    setDamageCheckWatch(nullptr);
    EXPECT_TRUE(started);
    EXPECT_EQ(checked, QStringList{defaultDatabase()});
}

// A leftover is named by a dot, the project's file name, eight hexadecimal digits and ".partial",
// with or without "-journal". The files that stay each miss one part of that: "notes" instead of
// the digits, another project's name, or no leading dot. Leftovers are removed beside the opened
// project and also in Data/, although the default project is not the one opened.
TEST_F(StartupTest, PartialCopiesAKilledSaveOrNewLeftAreRemovedAtTheNextStart) {
    QDir(env.programFolder.path()).mkpath(QStringLiteral("Projects"));
    const QString project = programFile(QStringLiteral("Projects/Hotel.kvd"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), project));
    const QStringList leftovers{QStringLiteral("Projects/.Hotel.kvd.0badf00d.partial"),
                                QStringLiteral("Projects/.Hotel.kvd.0badf00d.partial-journal"),
                                QStringLiteral("Data/.lights.mdb.12345678.partial"),
                                QStringLiteral("Data/.lights.mdb.12345678.partial-journal")};
    // Files of the user's that only look alike stay.
    const QStringList kept{QStringLiteral("Projects/.Hotel.kvd.notes.partial"),
                           QStringLiteral("Projects/.Other.kvd.0badf00d.partial"),
                           QStringLiteral("Projects/Hotel.kvd.0badf00d.partial")};
    for (const QString& name : leftovers + kept) {
        QFile file(programFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    ASSERT_TRUE(start({project}).runEventLoop) << env.messages.texts().join(u'|').toStdString();
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(programFile(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(programFile(name))) << name.toStdString();
}

// The id of a process that was killed: no process runs under it now.
qint64 killedProcessId() {
    // The wait after kill() collects the child; until then its id would still be taken by the
    // ended process. Returns 0 when the child could not be started, which the caller checks before
    // it builds names from the id.
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    if (!child.waitForStarted(10000))
        return 0;
    const qint64 id = child.processId();
    child.kill();
    child.waitForFinished(10000);
    return id;
}

// A program killed while it wrote a Room Report, a template export, a copy, its settings, a download or
// a desk picture left its staging file: the next start removes it beside the project and in the
// program's folders (the program folder, Data/, firmware/, graphics/), and leaves a staging file of a
// writer that still runs and the user's files that only look alike.
TEST_F(StartupTest, StagingFilesAKilledProgramLeftAreRemovedAtTheNextStart) {
    for (const char* folder : {"Projects", "firmware", "graphics"})
        QDir(env.programFolder.path()).mkpath(QString::fromLatin1(folder));
    const QString project = programFile(QStringLiteral("Projects/Hotel.kvd"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), project));
    const qint64 killed = killedProcessId();
    ASSERT_GT(killed, 0);
    // These names carry the writer's process id before the digits: with id 4321 the second is
    // ".plates.kwp.4321-12345678.partial". The id is what tells a leftover from the file of a
    // writer still at work.
    const QStringList leftovers{
        QStringLiteral("Projects/.Hotel Room Report.rtf.%1-0badf00d.partial").arg(killed),
        QStringLiteral("Projects/.plates.kwp.%1-12345678.partial").arg(killed),
        QStringLiteral("Projects/.Hotel copy.kvd.%1-0badf00d.partial-journal").arg(killed),
        QStringLiteral("Data/.lights.mdb.%1-0badf00d.partial").arg(killed),
        QStringLiteral(".kestal.ini.%1-0badf00d.partial").arg(killed),
        QStringLiteral("firmware/.KIVO.hex.%1-0badf00d.partial").arg(killed),
        QStringLiteral("graphics/.CustomIcon.gif.%1-0badf00d.partial").arg(killed)};
    // The first name differs from a leftover only in the id, that of the process that started this
    // test, which is still running. The other two belong to the killed process or to none, but
    // lack the digits or the leading dot.
    const QStringList kept{
        QStringLiteral("Projects/.Hotel Room Report.rtf.%1-0badf00d.partial").arg(::getppid()),
        QStringLiteral("Projects/.Hotel Room Report.rtf.notes.partial"),
        QStringLiteral("Projects/Hotel Room Report.rtf.%1-0badf00d.partial").arg(killed)};
    // All files get the same time, an hour back. Their age then cannot account for the difference
    // between those removed and those kept, which leaves the name and the process id.
    const time_t anHourAgo = ::time(nullptr) - 3600;
    const struct utimbuf before { anHourAgo, anHourAgo };
    for (const QString& name : leftovers + kept) {
        QFile file(programFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.close();
        ASSERT_EQ(::utime(QFile::encodeName(programFile(name)).constData(), &before), 0);
    }
    ASSERT_TRUE(start({project}).runEventLoop) << env.messages.texts().join(u'|').toStdString();
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(programFile(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(programFile(name))) << name.toStdString();
}

// The pty pair is a real device path for port 3, the port the project names, and the simulated
// interface answers on its other end. Port 3 is mapped after the fixture has pointed the ports at
// nothing. The longer grace leaves time for replies that come through socat.
TEST_F(StartupTest, ComPortOnAPtyIsOpenedByTheMainWindowAndAnswers) {
    test::SocatPair pty;
    ASSERT_TRUE(pty.isReady());
    sim::SimSerialEndpoint endpoint(sim, pty.deviceSide());
    ASSERT_TRUE(endpoint.isOpen());
    env.clock.setGraceMs(200);
    env.mapCommPort(3, pty.programSide());
    setConfig(QStringLiteral("commport"), 3);

    ASSERT_TRUE(start().runEventLoop);
    EXPECT_EQ(events, (QStringList{QStringLiteral("main window"), QStringLiteral("panel 1: COM:3"),
                                   QStringLiteral("room map")}));
    EXPECT_TRUE(gCommPortFound);
    EXPECT_TRUE(gCommPortOpen);
    EXPECT_EQ(gCommPortNumber, 3);
    EXPECT_TRUE(isReceiveTimerRunning());
    // Cleared because the start may already have received something; the wait below then ends on a
    // reply that came after VER was sent.
    gReplyReceived = false;
    sendCommandLine(QStringLiteral("VER"));
    EXPECT_TRUE(waitFor([] { return gReplyReceived; }, 5000));
    EXPECT_TRUE(sim.receivedLines().contains(QStringLiteral("VER")));
}

// With the interface found, no message about COM ports appears although none can be opened, and
// the receive timer runs for the interface instead.
TEST_F(StartupTest, UsbHidInterfaceAloneGetsItsStartReport) {
    hid.devices.push_back(test::FakeHidTransport::kivoInterface());
    ASSERT_TRUE(start().runEventLoop);
    EXPECT_EQ(events, (QStringList{QStringLiteral("main window"), QStringLiteral("room map")}));
    EXPECT_TRUE(gUsbHidConnected);
    EXPECT_EQ(hidReports(), QList<QByteArray>{test::kStartReportBytes});
    EXPECT_TRUE(isReceiveTimerRunning());
    EXPECT_FALSE(gCommPortOpen);
}

// Both devices are present in each round, and the answer decides which one stays. Yes sends the
// interface its start report and leaves the cable closed; No sends the stop report and leaves one
// cable port open. The status panel names the interface only after Yes.
TEST_F(StartupTest, UsbHidInterfaceAndCableAskWhichToKeep) {
    struct Case {
        MessageAnswer answer;
        bool usbKept;
        QStringList expected;
        QList<QByteArray> reports;
    };
    const Case cases[] = {
        {MessageAnswer::Yes,
         true,
         {kKvusbQuestion, QStringLiteral("panel 1: KVUSB"), QStringLiteral("main window"),
          QStringLiteral("room map")},
         {test::kStartReportBytes}},
        {MessageAnswer::No,
         false,
         {kKvusbQuestion, QStringLiteral("main window"), QStringLiteral("room map")},
         {test::kStopReportBytes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usbKept);
        events.clear();
        // The devices and the list of written reports are set afresh for each round, so that the
        // reports compared below come from this start alone.
        hid.devices = {test::FakeHidTransport::kivoInterface()};
        hid.written.clear();
        ftdi.cables.clear();
        ftdi.addCable("KIVO KVH Smart Remote", "KV0001");
        env.messages.answers = {c.answer};
        ASSERT_TRUE(start().runEventLoop);
        EXPECT_EQ(events, c.expected);
        const MessageRequest& box = env.messages.shown().last();
        EXPECT_EQ(box.title, QStringLiteral("Multiple devices"));
        EXPECT_EQ(box.icon, MessageIcon::Question);
        EXPECT_EQ(box.buttons, MessageButtons::YesNo);
        EXPECT_EQ(gUsbHidConnected, c.usbKept);
        EXPECT_EQ(gFtdiConnected, !c.usbKept);
        EXPECT_EQ(ftdi.openPorts, c.usbKept ? 0 : 1);
        EXPECT_EQ(hidReports(), c.reports);
        EXPECT_EQ(statusPanel(1), c.usbKept ? QStringLiteral("KVUSB") : QString());
        // Takes the first start back before the second: the cable is closed and the start-up
        // object, with its instance lock, is dropped. A start leaves gConfirmExit true, so it is
        // cleared before the main window is unloaded.
        ftdiClose();
        startUp.reset();
        gConfirmExit = false;
        WindowRegistry::unload(WindowRegistry::byName(QStringLiteral("KIVO")));
    }
}

// Two questions come in a row here, so two answers are queued: the first keeps the interface, the
// second says whether to go on looking for the bridge. The bridge is reachable in both rounds, so
// the absence of a connection is due to the choice of the interface and not to a failed attempt.
TEST_F(StartupTest, UsbHidInterfaceWithTheBridgeEnabledOffersToDisableTheBridge) {
    enableBridge();
    struct Case {
        MessageAnswer disableAnswer;
        int bridgeBits;
    };
    for (const Case& c : {Case{MessageAnswer::No, 0}, Case{MessageAnswer::Yes, 1}}) {
        events.clear();
        // The round answered with No stores 0 here, so the bridge has to be enabled again for the
        // next one, or its second question would not come.
        setConfig(QStringLiteral("config3"), 1);
        hid.devices = {test::FakeHidTransport::kivoInterface()};
        env.messages.answers = {MessageAnswer::Yes, c.disableAnswer};
        ASSERT_TRUE(start().runEventLoop);
        EXPECT_EQ(events,
                  (QStringList{kKvusbQuestion, QStringLiteral("panel 1: KVUSB"), kDisableBridgeQuestion,
                               QStringLiteral("main window"), QStringLiteral("room map")}));
        const MessageRequest& box = env.messages.shown().last();
        EXPECT_EQ(box.title, QStringLiteral("Disable Bridge?"));
        EXPECT_EQ(box.icon, MessageIcon::None);
        EXPECT_EQ(box.buttons, MessageButtons::YesNo);
        // No keeps the bridge off in later runs; either way it is not connected in this one.
        EXPECT_EQ(config(QStringLiteral("config3")).toInt(), c.bridgeBits);
        EXPECT_FALSE(gBridgeConnected);
        // The count is not reset between the rounds, so 0 in the second round covers both.
        EXPECT_EQ(bridge.connectionsAccepted(), 0);
        EXPECT_TRUE(gUsbHidConnected);
        startUp.reset();
        gConfirmExit = false;
        for (QWidget* window : WindowRegistry::loadedWindows())
            WindowRegistry::unload(window);
        usbHidLink().control().disconnect();
    }
}

// The question and the panel text are the same for a remote and a time clock; gFtdiIsTimeClock
// tells them apart. The second Yes leaves the bridge enabled in the project, and still it is not
// connected in this run.
TEST_F(StartupTest, CableWithTheBridgeEnabledAsksAboutTheRemote) {
    enableBridge();
    ftdi.addCable("KIVO TZ4 Time Clock", "TZ0001");
    env.messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    ASSERT_TRUE(start().runEventLoop);
    EXPECT_EQ(boxesAndWindow(),
              (QStringList{kRemoteQuestion, QStringLiteral("panel 1: KVH/TZ4"), kDisableBridgeQuestion,
                           QStringLiteral("main window"), QStringLiteral("room map")}));
    EXPECT_TRUE(gFtdiConnected);
    EXPECT_TRUE(gFtdiIsTimeClock);
    EXPECT_FALSE(gBridgeConnected);
}

// One answer is enough: once the cable is refused, the question about disabling the bridge does
// not follow, and the bridge is connected as if there were no cable. The cable's port must not be
// left open.
TEST_F(StartupTest, CableRefusedLeavesTheBridge) {
    enableBridge();
    ftdi.addCable("KIVO KVH Smart Remote", "KV0001");
    env.messages.answers = {MessageAnswer::No};
    ASSERT_TRUE(start().runEventLoop);
    EXPECT_EQ(boxesAndWindow(),
              (QStringList{kRemoteQuestion, QStringLiteral("main window"), QStringLiteral("room map")}));
    EXPECT_FALSE(gFtdiConnected);
    EXPECT_EQ(ftdi.openPorts, 0);
    EXPECT_TRUE(gBridgeConnected);
    EXPECT_TRUE(bridgeHeardProbe());
}

// The flag shows that the program takes itself to be connected. The probe "X" and a carriage
// return arriving at the simulated installation show that data really passes.
TEST_F(StartupTest, BridgeOnLoopbackIsConnected) {
    enableBridge();
    ASSERT_TRUE(start().runEventLoop);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(gBridgeConnected);
    EXPECT_TRUE(bridgeHeardProbe());
    EXPECT_EQ(events.last(), QStringLiteral("room map"));
    EXPECT_TRUE(events.contains(QStringLiteral("panel 1: Connected")));
    EXPECT_TRUE(isReceiveTimerRunning() || gBridgeConnected);
}

// Port 3 exists and is the port the project names, so the start would find it if it looked. That
// gCommPortFound stays false shows that an enabled bridge that does not answer is not replaced by
// a COM port. The bridge refuses only after enableBridge() has stored its port number.
TEST_F(StartupTest, BridgeNotFoundTriesNoComPort) {
    test::SocatPair pty;
    ASSERT_TRUE(pty.isReady());
    env.mapCommPort(3, pty.programSide());
    setConfig(QStringLiteral("commport"), 3);
    enableBridge();
    bridge.setRefusing(true);
    ASSERT_TRUE(start().runEventLoop);
    ASSERT_FALSE(env.messages.shown().isEmpty());
    const MessageRequest& box = env.messages.shown().last();
    EXPECT_EQ(box.text, kNoBridge);
    EXPECT_EQ(box.title, QStringLiteral("Communications Error"));
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    EXPECT_FALSE(env.messages.texts().contains(kNoComPort));
    EXPECT_FALSE(gBridgeConnected);
    EXPECT_FALSE(gCommPortFound);
    EXPECT_FALSE(gCommPortOpen);
}

// A missing file brings two boxes, a file that is no database only one. In both cases the path is
// stored in gDatabasePath without the quotes it was passed in, and the start ends before any USB
// interface is opened.
TEST_F(StartupTest, AProjectFileThatCannotBeUsedEndsTheProgram) {
    const QString missing = programFile(QStringLiteral("Office.kvd"));
    const QString notADatabase = programFile(QStringLiteral("notes.kvd"));
    QFile text(notADatabase);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Standard text, no database\r\n");
    text.close();
    struct Case {
        QString path;
        QStringList boxes;
    };
    const Case cases[] = {
        {missing,
         {QStringLiteral("Data file '") + missing + QStringLiteral("' cannot be found."), kCannotContinue}},
        {notADatabase, {QStringLiteral("Database file corrupt.\r\nData file: '%1'").arg(notADatabase)}},
    };
    for (const Case& c : cases) {
        env.messages.clear();
        events.clear();
        const StartupResult result = start({QLatin1Char('"') + c.path + QLatin1Char('"')});
        EXPECT_FALSE(result.runEventLoop);
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(env.messages.texts(), c.boxes);
        EXPECT_EQ(gDatabasePath, c.path);
        EXPECT_FALSE(events.contains(QStringLiteral("main window")));
        EXPECT_TRUE(hid.opened.isEmpty());
    }
}

// Every file that is kept from the tree at `folder`, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden files are included because the program's staging files begin with a dot. Pipes are
    // left out, since QDir lists them only with QDir::System; reading the bytes of one with no
    // writer would block the test.
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        files.insert(path, test::fileBytes(path));
    }
    // Keyed by full path, so comparing two of these maps shows a file that was added or removed as
    // well as one whose bytes changed.
    return files;
}

// Each case has to end with two boxes, the first naming the exact fault and the second saying that
// the program cannot continue, and has to leave the program folder byte for byte as it was. The
// faulty projects are all prepared first, then each is started in turn.
TEST_F(StartupTest, AProjectPathOrFolderThatCannotServeIsRefusedNamingWhatIsWrong) {
    const QString notAFile = QStringLiteral(
        "Data File Error: 75\r\nPath/File access error: not a regular file\r\nData file: '%1'");
    const QString noTable =
        QStringLiteral("Data File Error: the project has no table '%1'\r\nData file: '%2'");
    const QString pipe = programFile(QStringLiteral("pipe.kvd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = programFile(QStringLiteral("folder.kvd"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString tables[] = {QStringLiteral("Config"), QStringLiteral("Profiles"), QStringLiteral("Rooms")};
    for (const QString& missing : tables) {
        const QString project = programFile(QStringLiteral("no %1.kvd").arg(missing));
        ASSERT_TRUE(QFile::copy(defaultDatabase(), project));
        QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        test::runSqliteScript(project, QStringLiteral("DROP TABLE \"%1\";").arg(missing));
    }
    // Tables of the names every project holds, of another shape: the schema check would only add its
    // columns to them.
    const QString otherConfig = programFile(QStringLiteral("other Config.kvd"));
    const QString otherRooms = programFile(QStringLiteral("other Rooms.kvd"));
    // The replaced table also gets a row that fits its columns. The comma decides which: "a, b"
    // has two columns and gets 1 and 2, "x BLOB" has one and gets a single zero byte.
    for (const auto& [project, table, columns] :
         {std::tuple{otherConfig, "Config", "x BLOB"}, std::tuple{otherRooms, "Rooms", "a, b"}}) {
        ASSERT_TRUE(QFile::copy(defaultDatabase(), project));
        QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        test::runSqliteScript(
            project, QStringLiteral("DROP TABLE \"%1\"; CREATE TABLE \"%1\" (%2); "
                                    "INSERT INTO \"%1\" VALUES (%3);")
                         .arg(QLatin1String(table), QLatin1String(columns),
                              QString::fromLatin1(columns).contains(u',') ? QStringLiteral("1, 2")
                                                                          : QStringLiteral("x'00'")));
    }
    const QString otherShape =
        QStringLiteral("Data File Error: the project's table '%1' has no column '%2'\r\nData file: '%3'");
    // A Rooms column that would stand for the row id the program finds rooms by, and an index of the
    // default project that no longer matches its table.
    const QString rowIdColumn = programFile(QStringLiteral("rowid column.kvd"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), rowIdColumn));
    QFile::setPermissions(rowIdColumn, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    test::runSqliteScript(rowIdColumn, QStringLiteral("ALTER TABLE Rooms ADD COLUMN rowid INTEGER;"));
    // Comes after the copies above, which would otherwise carry this damage too. The index is
    // built over RoomNumber, so its entry for the new room holds 5; then its definition in the
    // schema table is rewritten to RoomName. The engine now expects 'Hall' in the index, does not
    // find it, and reports the row as missing.
    test::runSqliteScript(
        defaultDatabase(),
        QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (5, 'Hall');"
                       "CREATE INDEX rooms_by_number ON Rooms (RoomNumber); PRAGMA writable_schema = ON;"
                       "UPDATE sqlite_master SET sql = 'CREATE INDEX rooms_by_number ON Rooms (RoomName)' "
                       "WHERE name = 'rooms_by_number';"));
    QTemporaryDir emptyHome;
    // The expected message contains this path as text, so symbolic links in the temporary folder's
    // path are resolved first.
    const QString emptyHomePath = QDir(emptyHome.path()).canonicalPath();
    struct Case {
        const char* name;
        QString argument;  // the project named on the command line, or empty for the default
        QString home;      // the program folder, or empty for the test's own
        QString firstBox;
    };
    const QList<Case> cases = {
        {"pipe", pipe, {}, notAFile.arg(pipe)},
        {"device", QStringLiteral("/dev/zero"), {}, notAFile.arg(QStringLiteral("/dev/zero"))},
        {"folder",
         folder,
         {},
         QStringLiteral(
             "Data File Error: 75\r\nPath/File access error: a folder, not a file\r\nData file: '%1'")
             .arg(folder)},
        {"empty KESTAL_HOME",
         {},
         emptyHomePath,
         QStringLiteral(
             "Data file '%1/Data/lights.mdb' cannot be found.\r\nA new one is made from the factory "
             "copy '%1/Data/Backup/lights.mdb', which cannot be found either.")
             .arg(emptyHomePath)},
        {"no Config",
         programFile(QStringLiteral("no Config.kvd")),
         {},
         noTable.arg(QStringLiteral("Config"), programFile(QStringLiteral("no Config.kvd")))},
        {"no Profiles",
         programFile(QStringLiteral("no Profiles.kvd")),
         {},
         noTable.arg(QStringLiteral("Profiles"), programFile(QStringLiteral("no Profiles.kvd")))},
        {"no Rooms",
         programFile(QStringLiteral("no Rooms.kvd")),
         {},
         noTable.arg(QStringLiteral("Rooms"), programFile(QStringLiteral("no Rooms.kvd")))},
        {"Config of another shape",
         otherConfig,
         {},
         otherShape.arg(QStringLiteral("Config"), QStringLiteral("commport"), otherConfig)},
        {"Rooms of another shape",
         otherRooms,
         {},
         otherShape.arg(QStringLiteral("Rooms"), QStringLiteral("RoomNumber"), otherRooms)},
        {"rowid column",
         rowIdColumn,
         {},
         QStringLiteral(
             "Data File Error: the project's table 'Rooms' has a column named 'rowid', the name of "
             "the row id the program finds its rows by\r\nData file: '%1'")
             .arg(rowIdColumn)},
        {"default project's index mismatched",
         {},
         {},
         QStringLiteral("Data File Error: database disk image is malformed: row 1 missing from index "
                        "rooms_by_number\r\nData file: '%1'")
             .arg(defaultDatabase())},
    };
    const QByteArray ownHome = qgetenv(kProgramFolderVariable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.messages.clear();
        events.clear();
        if (!c.home.isEmpty())
            qputenv(kProgramFolderVariable, c.home.toLocal8Bit());
        // programFolder() is asked after the variable has been set, so both lists are of the
        // folder this start uses. For the empty home this shows that no Data folder with files is
        // made in it.
        const QMap<QString, QByteArray> before = filesUnder(programFolder());
        const StartupResult result = start(c.argument.isEmpty() ? QStringList() : QStringList{c.argument});
        const QMap<QString, QByteArray> after = filesUnder(programFolder());
        // Put back before the checks, because a failed ASSERT leaves the test at once and would
        // leave the variable pointing at the other folder.
        qputenv(kProgramFolderVariable, ownHome);

        EXPECT_FALSE(result.runEventLoop);
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(env.messages.texts(), (QStringList{c.firstBox, kCannotContinue}));
        ASSERT_FALSE(env.messages.shown().isEmpty());
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Data file error."));
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        EXPECT_FALSE(events.contains(QStringLiteral("main window")));
        EXPECT_EQ(after, before);
        startUp.reset();
    }
}

// Three projects fail at different depths: one has a damaged page although the engine can still
// read it, one refuses a row the schema check wants to add, and one cannot have its table list
// read. The first box carries the engine's message in each case, and the file must not have
// changed.
TEST_F(StartupTest, AProjectTheSchemaCheckCannotCompleteEndsTheProgramWithTheEnginesMessage) {
    // A project whose engine refuses the input-module table's default row.
    const QString refusing = programFile(QStringLiteral("Refusing.kvd"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), refusing));
    {
        // The block closes the connection before the program opens the same file.
        DatabaseConnection connection(refusing);
        QSqlQuery sql(connection.database());
        // With the table empty, the schema check has to insert the default row, and the trigger
        // below makes that insert fail.
        ASSERT_TRUE(sql.exec(QStringLiteral("DELETE FROM voltFreePIR")));
        ASSERT_TRUE(
            sql.exec(QStringLiteral("CREATE TRIGGER refuse_inputs BEFORE INSERT ON voltFreePIR "
                                    "BEGIN SELECT RAISE(ABORT, 'input module refused'); END")));
    }
    // A project whose table list is damaged behind a sound header.
    const QString damaged = programFile(QStringLiteral("Damaged.kvd"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), damaged));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // An SQLite file begins with a header of 100 bytes, which is left intact so that the file
        // is still recognised as a database. The 60 bytes after it, where the first page's own
        // content begins, are overwritten. The file is opened for reading and writing, as writing
        // alone would empty it.
        constexpr qint64 kFirstPageContent = 100;
        file.seek(kFirstPageContent);
        file.write(QByteArray(60, char(0xff)));
    }
    // A project the engine still reads, with a damaged page.
    const QString damagedPage = programFile(QStringLiteral("Damaged page.kvd"));
    ASSERT_TRUE(QFile::copy(kDamagedFixture, damagedPage));
    struct Case {
        QString path;
        QString error;
    };
    const Case cases[] = {
        {damagedPage, kDamage},
        {refusing, QStringLiteral("input module refused")},
        {damaged, QStringLiteral("database disk image is malformed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        env.messages.clear();
        events.clear();
        const QByteArray before = test::fileBytes(c.path);
        const StartupResult result = start({c.path});
        EXPECT_FALSE(result.runEventLoop);
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(env.messages.texts(),
                  (QStringList{QStringLiteral("Data File Error: %1\r\nData file: '%2'").arg(c.error, c.path),
                               kCannotContinue}));
        ASSERT_EQ(env.messages.shown().size(), 2);
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Data file error."));
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        EXPECT_FALSE(events.contains(QStringLiteral("main window")));
        // Matters most for the project that refuses the row: whatever the schema check did before
        // the failure must not remain in the file.
        EXPECT_EQ(test::fileBytes(c.path), before);
    }
}

// A project the user may not change is said to be so in words, once: one that must be brought up to date
// first cannot be used, a current one is opened all the same.
TEST_F(StartupTest, AProjectTheUserMayNotChangeIsSaidToBeReadOnlyOnce) {
    // Holds the factory tables alone, so it needs the schema update that a file without write
    // permission cannot get. The second project is a copy of the default one and needs none.
    const QString factoryOnly = programFile(QStringLiteral("Factory only.kvd"));
    ASSERT_TRUE(createFactoryTables(factoryOnly));
    test::makeUnwritable(factoryOnly);
    const QString current = programFile(QStringLiteral("Current.kvd"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), current));
    test::makeUnwritable(current);
    const auto readOnly = [](const QString& path) {
        return QStringLiteral("The project file '%1' is read-only: changes cannot be saved.").arg(path);
    };
    struct Case {
        QString path;
        bool starts;
        QStringList boxes;
    };
    const Case cases[] = {
        {factoryOnly,
         false,
         {readOnly(factoryOnly) +
              QStringLiteral("\r\nIt must be brought up to date before it can be opened."),
          kCannotContinue}},
        {current, true, {readOnly(current), kNoComPort}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        env.messages.clear();
        events.clear();
        const QByteArray before = test::fileBytes(c.path);
        const StartupResult result = start({c.path});
        // The project that opens goes on to the COM port message, which shows that being read-only
        // did not stop the start. Its notice is an exclamation, while for the other project it is
        // a critical error followed by the closing message.
        EXPECT_EQ(result.runEventLoop, c.starts);
        EXPECT_EQ(env.messages.texts(), c.boxes);
        ASSERT_FALSE(env.messages.shown().isEmpty());
        EXPECT_EQ(env.messages.shown()[0].icon, c.starts ? MessageIcon::Exclamation : MessageIcon::Critical);
        EXPECT_EQ(events.contains(QStringLiteral("main window")), c.starts);
        EXPECT_EQ(test::fileBytes(c.path), before);
        startUp.reset();
    }
}

// The damaged file is used in two places: as the default project itself, and as the factory copy a
// first start would make the project from. In the second case the message names both files, and no
// default project may appear.
TEST_F(StartupTest, ADamagedDefaultProjectOrFactoryCopyEndsTheProgramAndIsLeftAsItWas) {
    const QString factory = programFile(QStringLiteral("Data/Backup/lights.mdb"));
    struct Case {
        const char* name;
        QString damaged;  // the file replaced by the damaged one
        QString firstBox;
    };
    const Case cases[] = {
        {"default project", defaultDatabase(),
         QStringLiteral("Data File Error: %1\r\nData file: '%2'").arg(kDamage, defaultDatabase())},
        // The first start makes no project of it.
        {"factory copy", factory,
         QStringLiteral("Data File Error: %1: %2\r\nData file: '%3'\r\nFactory copy: '%1'")
             .arg(factory, kDamage, defaultDatabase())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.messages.clear();
        events.clear();
        QDir().mkpath(programFile(QStringLiteral("Data/Backup")));
        // Needed in both rounds. In the first, QFile::copy() would not overwrite the existing
        // project; in the second, its absence is what sends the start to the factory copy.
        QFile::remove(defaultDatabase());
        ASSERT_TRUE(QFile::copy(kDamagedFixture, c.damaged));
        const QMap<QString, QByteArray> before = filesUnder(programFolder());

        const StartupResult result = start();

        EXPECT_FALSE(result.runEventLoop);
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(env.messages.texts(), (QStringList{c.firstBox, kCannotContinue}));
        ASSERT_FALSE(env.messages.shown().isEmpty());
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Data file error."));
        EXPECT_FALSE(events.contains(QStringLiteral("main window")));
        EXPECT_EQ(filesUnder(programFolder()), before);
        startUp.reset();
        QFile::remove(c.damaged);
    }
}

// The lock is made without a path, as the program makes its own, and the fixture's private runtime
// folder keeps a program really running on this machine out of the test. No splash and an empty
// gDatabasePath show that the refusal comes before either is touched.
TEST_F(StartupTest, ASecondInstanceIsRefused) {
    SingleInstanceLock running;
    ASSERT_TRUE(running.tryLock());
    const StartupResult result = start();
    EXPECT_FALSE(result.runEventLoop);
    EXPECT_NE(result.exitStatus, 0);
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& box = env.messages.shown().first();
    EXPECT_EQ(box.text, QStringLiteral("Application Already Running"));
    EXPECT_EQ(box.title, programTitle());
    EXPECT_EQ(box.icon, MessageIcon::None);
    EXPECT_EQ(WindowRegistry::loaded<SplashWindow>(), nullptr);
    EXPECT_TRUE(gDatabasePath.isEmpty());
}

// The lock lives as long as the StartUp object, not only while run() is at work: it is refused
// after start() has returned and granted once the object is gone.
TEST_F(StartupTest, TheRunningProgramHoldsTheInstanceLock) {
    ASSERT_TRUE(start().runEventLoop);
    SingleInstanceLock second;
    EXPECT_FALSE(second.tryLock());
    startUp.reset();
    EXPECT_TRUE(second.tryLock());
}

TEST_F(StartupTest, TheProjectPathKeepsAllItsCharacters) {
    QDir(env.programFolder.path()).mkpath(QStringLiteral("upgrade/My Projects"));
    // The name has spaces and quotes of its own. Only the pair around the whole argument may be
    // taken off: both the quoted and the bare form must give the path with "B" still in its
    // quotes.
    const QString project = programFile(QStringLiteral("upgrade/My Projects/Office \"B\".kvd"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), project));
    for (const QString& argument : {QLatin1Char('"') + project + QLatin1Char('"'), project}) {
        ASSERT_TRUE(start({argument}).runEventLoop) << env.messages.texts().join(u'|').toStdString();
        EXPECT_EQ(gDatabasePath, project);
        startUp.reset();
    }
}

// The seams are replaced before start(), which hands them to the start-up. The main window is
// still loaded and the room map made, but the window ends up hidden behind the desk. The options
// are refreshed twice, both times after the desk is shown.
TEST_F(StartupTest, ReceptionDeskTakesThePlaceOfTheMainWindow) {
    seams.receptionDesk.startsInReceptionDesk = [] { return true; };
    seams.receptionDesk.show = [this] { events.append(QStringLiteral("reception desk")); };
    seams.receptionDesk.refreshOptions = [this] { events.append(QStringLiteral("reception options")); };
    ASSERT_TRUE(start().runEventLoop);
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("box: ") + kNoComPort, QStringLiteral("main window"),
                           QStringLiteral("room map"), QStringLiteral("reception desk"),
                           QStringLiteral("reception options"), QStringLiteral("reception options")}));
    EXPECT_FALSE(mainWindowVisible());
    EXPECT_NE(WindowRegistry::byName(QStringLiteral("KIVO")), nullptr);
}

TEST_F(StartupTest, TheSplashClosesItselfAfterItsTime) {
    ASSERT_TRUE(start().runEventLoop);
    // A QPointer becomes null when the window is deleted, so the check below sees the deletion
    // itself and not merely a hidden window. The deletion is posted and has to be delivered by
    // hand, as no event loop runs here.
    QPointer<SplashWindow> splash = WindowRegistry::loaded<SplashWindow>();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    env.clock.advance(kSplashTimeMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(splash);
    EXPECT_TRUE(mainWindowVisible());
}

TEST_F(StartupTest, TheCommunicationsMessageOutlivesTheSplashAndTheStartGoesOnAfterIt) {
    // The program's own message boxes: the splash is the active window when the message opens.
    WidgetMessageBoxes boxes;
    // The box now blocks inside start() in an event loop of its own, so the test can act only
    // through timers. The recorder in env.messages is bypassed meanwhile, which is why the events
    // list below has no "box: " entry.
    setMessageBoxService(&boxes);
    QPointer<QMessageBox> box;
    QString text;
    bool splashUpWithTheBox = false;
    bool splashGone = false;
    bool boxStillUp = false;
    QTimer boxUp;
    boxUp.setInterval(1);
    // Looks every millisecond of real time until a message box is the active modal window. The
    // timer is stopped before the clock is advanced, so the steps below run once.
    QObject::connect(&boxUp, &QTimer::timeout, [&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxUp.stop();
        QPointer<SplashWindow> splash = WindowRegistry::loaded<SplashWindow>();
        splashUpWithTheBox = splash && splash->isVisible();
        // The user leaves the message open past the splash's time.
        env.clock.advance(kSplashTimeMs);
        // The virtual clock has expired the splash, but its deletion needs a turn of the real
        // event loop, which the 50 ms allow. The test's variables are captured by reference; they
        // outlive this call because start() cannot return before the box is closed by the click
        // below.
        QTimer::singleShot(50, [&, splash] {
            splashGone = splash.isNull();
            boxStillUp = box && box->isVisible();
            if (!box)
                return;
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    });
    boxUp.start();
    const StartupResult result = start();
    // Put back before any check and before the local service is destroyed.
    setMessageBoxService(&env.messages);

    EXPECT_TRUE(splashUpWithTheBox);
    EXPECT_TRUE(splashGone);
    EXPECT_TRUE(boxStillUp);
    EXPECT_EQ(text, kNoComPort);
    EXPECT_TRUE(result.runEventLoop);
    EXPECT_EQ(events, (QStringList{QStringLiteral("main window"), QStringLiteral("room map")}));
    EXPECT_TRUE(mainWindowVisible());
}

TEST_F(StartupTest, AKeyOnTheSplashOnlyClosesTheSplash) {
    // Starts as true so that the test fails if the expected message never comes and the handler
    // never sets it.
    bool mainWindowShownEarly = true;
    // Replaces the fixture's recorder and acts while the message is being shown, at which point
    // the start has not yet reached the main window. The key must close the splash without
    // bringing the main window forward in the order.
    env.messages.onShow = [&](const MessageRequest& box) {
        if (box.text != kNoComPort)
            return;
        auto* splash = WindowRegistry::loaded<SplashWindow>();
        ASSERT_TRUE(splash && splash->isVisible());
        QTest::keyClick(splash, Qt::Key_Space);
        mainWindowShownEarly = WindowRegistry::byName(QStringLiteral("KIVO")) != nullptr;
    };
    ASSERT_TRUE(start().runEventLoop);
    EXPECT_FALSE(mainWindowShownEarly);
    EXPECT_EQ(WindowRegistry::loaded<SplashWindow>(), nullptr);
    EXPECT_TRUE(mainWindowVisible());
}

TEST_F(StartupTest, AQuitDuringTheStartUpEndsTheProgramAfterIt) {
    // Copied before the seam is replaced; the new function has to call the earlier one, not
    // itself.
    const auto show = seams.showMainWindow;
    seams.showMainWindow = [show] {
        show();
        linkHooks().quitProgram();
    };
    // The quit arrives in the middle of run(). The start skips the room map, which would come
    // next, and asks for no event loop; the status is 0 because the user's quit is not a failure.
    const StartupResult result = start();
    EXPECT_FALSE(result.runEventLoop);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(events.contains(QStringLiteral("room map")));
}

// The upgrade mode is recognised by the argument in any letter case and also when it is not the
// first, as in "x /UpGrade", or by the program's file name alone. The /MKHEX mode fails here too,
// but without a message box. No splash and no project path show that these modes branch off before
// the normal start.
TEST_F(StartupTest, UpgradeAndDeveloperModesEndWithoutOpeningAnything) {
    struct Case {
        QStringList arguments;
        QString programName;
        QStringList boxes;
    };
    const QString notFound = QStringLiteral("Error:  53 'File not found'");
    const Case cases[] = {
        {{QStringLiteral("/upgrade")}, QStringLiteral("Kivo Zodazivu"), {notFound}},
        {{}, QStringLiteral("kivoUpdate"), {notFound}},
        {{QStringLiteral("x"), QStringLiteral("/UpGrade")}, QStringLiteral("Kivo Zodazivu"), {notFound}},
        {{QStringLiteral("/MKHEX"), QStringLiteral("a.hex")}, QStringLiteral("Kivo Zodazivu"), {}},
    };
    for (const Case& c : cases) {
        env.messages.clear();
        const StartupResult result = start(c.arguments, c.programName);
        EXPECT_FALSE(result.runEventLoop);
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(env.messages.texts(), c.boxes);
        EXPECT_EQ(WindowRegistry::loaded<SplashWindow>(), nullptr);
        EXPECT_TRUE(gDatabasePath.isEmpty());
    }
}

}  // namespace
