/*
 * Runs the bridge, boot loader and wired upgrades against a simulated interface with firmware or
 * settings they must refuse. A test lets checkFirmware put a file and its check result into a
 * RecordingUpgradeView, may then alter the file, the path or the device type, and calls the
 * upgrade function. A refusal shows as an empty link.sent together with one message for the user.
 * The upgrade state is global, so the fixture resets it before and after each test.
 */
#include "bridge_upgrade.h"
#include "common/wait.h"
#include "link/receive_decoder.h"
#include "link/sim_in_process.h"
#include "serial_boot_loader_upgrade.h"
#include "upgrade_run_fixture.h"
#include "wired_upgrade.h"

#include <QFile>

using namespace kestal;
using namespace kestal::test;

namespace {

// A firmware file large enough for every path: 70,000 program bytes, across the 64 KB line.
HexFixture bridgeSizedFirmware() {
    // 0x10000 is 65,536, so 4,464 bytes lie above the line. The second upper address record is
    // needed because a data record carries just the low 16 bits of its address. The end record is
    // left to the callers.
    HexFixture fixture;
    fixture.upperAddress(0).program(0, 0x10000).upperAddress(1).program(0x10000, 70000);
    return fixture;
}

// Every upgrade path over the simulated interface: a refused run sends nothing at all.
class FirmwareUpgradeRefusalTest : public SimInProcess {
  protected:
    FirmwareUpgradeRefusalTest() {
        resetFirmwareState();
        // A device type has to be set, or the wired path would refuse for that reason and hide the
        // one under test.
        bootloader::upgradeDeviceType = 2;
        waitFor([] { return gReplyReceived; }, 1000);
        // What was sent up to the first reply does not belong to an upgrade and would make the
        // later checks for an empty list fail.
        link.sent.clear();
    }
    ~FirmwareUpgradeRefusalTest() override {
        unloadAllWindows();
        resetFirmwareState();
    }
};

using UpgradeRun = void (*)(FirmwareUpgradeView&);
struct Path {
    const char* name;
    UpgradeRun run;
};
// The order matters: the test for data above 64 KB picks the boot loader and wired paths by index
// 1 and 2.
const Path kPaths[] = {
    {"bridge", upgradeBridge}, {"boot loader", upgradeSerialBootLoader}, {"wired", upgradeWiredDevices}};

}  // namespace

TEST_F(FirmwareUpgradeRefusalTest, OnlyTheCheckedUnchangedFileThatPassedIsProgrammed) {
    enum class Change { None, RewrittenAfterCheck, OtherFileInTheBox };
    struct Case {
        const char* name;
        QByteArray file;
        Change change;
        QString message;
    };
    const QByteArray sound = bridgeSizedFirmware().record(1).text();
    // The rest of the file is good, so this one wrong checksum is what makes its check fail.
    const QByteArray damaged =
        bridgeSizedFirmware().text() + hexRecordWithWrongChecksum(0, 0x2000, "ab") + "\r\n";
    const Case cases[] = {
        {"failed check", damaged, Change::None, QStringLiteral("did not pass its check")},
        {"changed since", sound, Change::RewrittenAfterCheck,
         QStringLiteral("has changed since it was checked")},
        {"not checked", sound, Change::OtherFileInTheBox, QStringLiteral("has not been checked")},
    };
    for (const Path& path : kPaths) {
        for (const Case& c : cases) {
            // The messages live as long as the test, so without this the count of one would fail
            // from the second case on.
            env.messages.clear();
            RecordingUpgradeView view;
            const QString file = checkFirmware(env.programFolder.path(), c.file, view);
            // Has to come after checkFirmware: the view then holds a passed result for content
            // that is no longer in the file.
            if (c.change == Change::RewrittenAfterCheck)
                writeFile(file, c.file + hexRecord(0, 0x3000, "cd") + "\r\n");
            if (c.change == Change::OtherFileInTheBox)
                view.path = env.programFolder.filePath(QStringLiteral("other.hex"));
            path.run(view);
            processPendingEvents();
            EXPECT_TRUE(link.sent.isEmpty()) << path.name << ": " << c.name;
            ASSERT_EQ(env.messages.shown().size(), 1) << path.name << ": " << c.name;
            EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("Trouble"));
            EXPECT_TRUE(env.messages.texts().first().contains(c.message)) << path.name << ": " << c.name;
            // A refused run must not leave the polling of the link paused.
            EXPECT_FALSE(isLinkPollingPaused());
        }
    }
}

TEST_F(FirmwareUpgradeRefusalTest, ProgramDataAbove64KIsRefusedByTheBootLoaderAndWiredPaths) {
    // The file passes its check, so the refusal comes from the limit of these two paths. The
    // bridge path takes such data and is not in this loop.
    for (const Path& path : {kPaths[1], kPaths[2]}) {
        env.messages.clear();
        RecordingUpgradeView view;
        checkFirmware(env.programFolder.path(), bridgeSizedFirmware().record(1).text(), view);
        path.run(view);
        processPendingEvents();
        EXPECT_TRUE(link.sent.isEmpty()) << path.name;
        EXPECT_EQ(
            env.messages.texts(),
            QStringList{"The firmware file holds program data above 64 KB, which this upgrade cannot send.  "
                        "Nothing was sent."})
            << path.name;
    }
}

TEST_F(FirmwareUpgradeRefusalTest, TooFewValidLinesGiveNoData) {
    HexFixture small;
    // 0x40 bytes are four records of 16, so with the upper address and the end record the file is
    // sound but has just six valid lines.
    small.upperAddress(0).program(0, 0x40).record(1);
    for (const Path& path : kPaths) {
        env.messages.clear();
        RecordingUpgradeView view;
        checkFirmware(env.programFolder.path(), small.text(), view);
        path.run(view);
        EXPECT_TRUE(link.sent.isEmpty()) << path.name;
        ASSERT_EQ(env.messages.shown().size(), 1) << path.name;
        EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("No Data")) << path.name;
    }
}

TEST_F(FirmwareUpgradeRefusalTest, TheWiredPathNeedsTheDeviceTypeOfItsSetupWindow) {
    // Takes back the type set by the fixture, while the firmware is sound and checked, so nothing
    // else is left to refuse.
    bootloader::upgradeDeviceType = 0;
    HexFixture fixture;
    fixture.upperAddress(0).program(0, 0x100).record(1);
    RecordingUpgradeView view;
    checkFirmware(env.programFolder.path(), fixture.text(), view);
    upgradeWiredDevices(view);
    EXPECT_TRUE(link.sent.isEmpty());
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("Trouble"));
}
