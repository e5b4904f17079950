/*
 * Gives each test its own copy of the factory project and ties the program's global state to it
 * for the test's lifetime. WiredProject points gDatabasePath at the copy and empties the usage
 * tables, and its destructor closes the windows and resets both. The two fixtures put device 100
 * on the simulated bus at the address its canPlate row holds, then discard the traffic received so
 * far. PlateWindowDriver finds widgets by object name and lets pending events run where a window
 * has to react.
 */
#include "wired_fixture.h"

#include "common/project_database.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/database_test_support.h"
#include "link/setup_mode_router.h"
#include "link/wired_usage.h"
#include "unit_upload_plans.h"
#include "upload_plan.h"

#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace kestal::test {

namespace {

void closeWiredWindows() {
    for (QWidget* window : WindowRegistry::loadedWindows())
        WindowRegistry::unload(window);
    // A widget waiting on deleteLater() goes away when this event is delivered, so it is sent here
    // rather than left to a later test's event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int type : {2, 3, 5, 7, 9, 10})
        registerSetupWindow(type, {});
}

}  // namespace

WiredProject::WiredProject(const QTemporaryDir& programFolder)
    : database_(programFolder.filePath(QStringLiteral("lights.mdb"))) {
    QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), database_);
    // QFile::copy carries over the source's permissions, so the copy of a read-only factory file
    // would refuse the UPDATE below.
    QFile::setPermissions(database_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    gDatabasePath = database_;
    // The factory project's link unit gets a UID drawn at random when the build makes it; a test that
    // types a UID must not find it taken one build in two thousand.
    runSqliteScript(database_,
                    QStringLiteral("UPDATE canLink SET UniqudId = ' %1';\n").arg(kFactoryLinkUnitUid));
    clearCanUsage();
    // The 960 hex digits are a full map of 480 bytes. setPlates writes rows and leaves the usage
    // tables as they are.
    setPlates({QStringLiteral("100|4|1|Hall|0|") + QString(960, QLatin1Char('0'))});
}

// The windows close first, while gDatabasePath still names this project's file.
WiredProject::~WiredProject() {
    closeWiredWindows();
    clearCanUsage();
    gDatabasePath.clear();
}

// A row needs all six fields, none holding an apostrophe or a "|". An empty list leaves the table
// empty.
void WiredProject::setPlates(const QStringList& rows) const {
    QString script = QStringLiteral("DELETE FROM canPlate;\n");
    for (const QString& row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        script += QStringLiteral(
                      "INSERT INTO canPlate (UniqudId, RoomNumber, DeviceNumber, RoomName, Options, MapData) "
                      "VALUES ('%1','%2','%3','%4','%5','%6');\n")
                      .arg(f[0], f[1], f[2], f[3], f[4], f[5]);
    }
    runSqliteScript(database_, script);
}

QStringList WiredProject::rows(const QString& sql) const {
    return sqliteRows(database_, sql);
}

CanPlateSetup* PlateWindowDriver::open() {
    return openWiredWindow<CanPlateSetup>();
}

QList<QByteArray> assignMessages(const QList<QByteArray>& messages) {
    QList<QByteArray> assigned;
    for (const QByteArray& message : messages) {
        if (message.startsWith('\x21'))
            assigned.append(message);
    }
    return assigned;
}

QList<RefusedAddressBox> refusedAddressBoxes() {
    return {{"txtUid", "12abc", kUidOutOfRangeText},      {"txtUid", "12.7", kUidOutOfRangeText},
            {"txtRoom", "4abc", kRoomOutOfRangeText},     {"txtRoom", "4.5", kRoomOutOfRangeText},
            {"txtRoom", "", kRoomOutOfRangeText},         {"txtRoom", "0x20", kRoomOutOfRangeText},
            {"txtDevice", "7abc", kDeviceOutOfRangeText}, {"txtDevice", "7.5", kDeviceOutOfRangeText},
            {"txtDevice", "1 2", kDeviceOutOfRangeText}};
}

// A failed ASSERT returns from this function alone; the calling test runs on.
void PlateWindowDriver::click(QWidget* window, const char* name) {
    auto* button = child<QPushButton>(window, name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void PlateWindowDriver::selectLine(CanPlateSetup* window, int line) {
    child<QListWidget>(window, "lstPlates")->setCurrentRow(line);
    processPendingEvents();
}

ClonePlateWindow* PlateWindowDriver::clickClone(CanPlateSetup* window) {
    click(window, "cmdClone");
    processPendingEvents();
    return WindowRegistry::loaded<ClonePlateWindow>();
}

void PlateWindowDriver::announceNewPlate(sim::SimWiredBus& bus, ClonePlateWindow* dialog) {
    bus.addDevice(500, 1, 50, 2);
    bus.announceSetup(500);
    auto* add = child<QPushButton>(dialog, "cmdAdd");
    // An enabled Add shows that the dialog took the announcement. A timeout is not reported here,
    // but click() then fails on the disabled button.
    waitFor([add] { return add->isEnabled(); }, 2000);
    processPendingEvents();
}

WiredFixture::WiredFixture() : project(env.programFolder) {
    bus.addDevice(100, 4, 1, 2);
    waitFor([] { return gReplyReceived; }, 1000);
    sim.clearReceived();
}

WiredFixture::~WiredFixture() = default;

WiredOverPty::WiredOverPty() : project(env.programFolder) {
    bus.addDevice(100, 4, 1, 2);
}

WiredOverPty::~WiredOverPty() = default;

// The link opens here because ASSERT_TRUE cannot be used in a constructor; if it fails, the test
// body is skipped.
void WiredOverPty::SetUp() {
    SimOverPty::SetUp();
    ASSERT_TRUE(openLinkWithPrompt(9600));
    sim.clearReceived();
}

}  // namespace kestal::test
