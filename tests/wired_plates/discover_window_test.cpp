// The window "Discover" against a simulated bus of several devices over the real link code: the lines
// of a run in order, the rows it adds (and does not add), the unsupported types, Stop, and the bus
// kept busy after a search.
#include "bus_discovery.h"
#include "can_discover_window.h"
#include "common/clock.h"
#include "link/wired_usage.h"
#include "main_window_seams.h"
#include "sim_wired_units.h"
#include "support/clipped_text.h"
#include "unit_window_support.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

// Where a unit's map begins in its memory. The fixture stores the plate, link unit and module maps
// at this address, and names and input masks at addresses of their own.
constexpr int kMapAddress = 256;
// Length of a plate or module map. Rows hold it as hex, so 480 bytes become 960 characters, the
// length of the zero map that the failed-read test writes for plate 100.
constexpr int kPlateMapBytes = 480;

// Looks up a widget at any depth below the window by its object name. The name and the type W must
// both match, otherwise the result is null, and the tests use it without checking.
template <class W>
W* child(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

QString info(QWidget* window) {
    return child<QLabel>(window, "lblInfo")->text();
}

}  // namespace

// Google Test builds a new fixture for each test, so a changed bus, project or message handler
// does not carry over. Cases looped inside one test share the fixture and have to reset what they
// change themselves.
class DiscoverWindowTest : public WiredFixture {
  protected:
    // On the bus in this order: the project's plate (UID 100, room 4, device 1), a new plate, a link
    // unit, a curtain unit, a DMX gateway and a volt-free module.
    DiscoverWindowTest() {
        // The simulated bus answers within the same round of events: time may jump as soon as nothing
        // waits, so every search, quiet window and failed read passes without real idle time.
        env.clock.setGraceMs(1);
        // The arguments are UID, room, device, type, name and map. Each map pattern gets its own
        // second argument, so the row checks can tell one unit's map from another's.
        addDevice(101, 4, 2, 2, "Hall", mapPattern(kPlateMapBytes, 1));
        addWiredUnit(bus, 300, 900, 1, sim::kSimLinkUnitType);
        bus.setMemory(900, 1, 0, kNameAddress, deviceName("Upstairs"));
        bus.setMemory(900, 1, 0, kMapAddress, mapPattern(256, 2));
        // The curtain unit gets neither name nor map here: the run is expected to stop at its type
        // and go on to the next device.
        bus.addDevice(400, 5, 2, 7);
        addWiredUnit(bus, 500, 1023, 7, sim::kSimDmxGatewayType);
        bus.setMemory(1023, 7, 0, kNameAddress, deviceName("Stage"));
        // Large values on purpose: room 1023 and device 255 combine to 1023 * 256 + 255 = 262143,
        // which does not fit in 16 bits, so an address cut short on the way would show up in the
        // identified list or in the stored row.
        addDevice(2047, 1023, 255, 9, "Porch", mapPattern(kPlateMapBytes, 3));
        // The high byte comes first: 0x12 * 256 + 0x34 = 4660, the number expected in the
        // InputEnable column.
        bus.setMemory(1023, 255, 0, kInputEnableAddress, QByteArray::fromHex("1234"));
        // Has to come before openFromMenu, which takes the window's opener from the menu table
        // under "mnuAutoDiscover".
        registerWiredPlatesSubsystem();
    }

    // Sets up a unit with both a map and a name, the two things a run reads from a new plate or
    // module. Memory is addressed by room and device, not by UID, so both calls must use the
    // address given to the bus.
    void addDevice(int uid, int room, int device, int type, const char* name, const QByteArray& map) {
        bus.addDevice(uid, room, device, type);
        bus.setMemory(room, device, 0, kMapAddress, map);
        bus.setMemory(room, device, 0, kNameAddress, deviceName(name));
    }

    // Opens the window the way the main menu does, then lets queued events run before asking the
    // registry for the loaded instance.
    frmCanDiscover* openFromMenu() {
        mainWindowSeams().menuWindows.value(QStringLiteral("mnuAutoDiscover"))();
        processPendingEvents();
        return WindowRegistry::loaded<frmCanDiscover>();
    }

    // Empties the three logs first, so that counts taken afterwards belong to this run alone. The
    // click returns when the run is over, which is why tests can check results on the next line;
    // anything that must happen during a run has to be hooked up before this call.
    void discover(frmCanDiscover* window) {
        sim.clearReceived();
        bus.clearMessages();
        env.messages.clear();
        QTest::mouseClick(child<QPushButton>(window, "cmdDiscover"), Qt::LeftButton);
    }

    // Counts both forms of the search line: F70100, which opens a run, and F70000, which continues
    // it. A complete run makes one search more than there are devices, because the last one gets
    // no reply.
    int searches() const { return sim.receivedLines().filter(QRegularExpression("^F70[01]00$")).size(); }

    // Reads the fixture's own project. Each row comes back as one string with its columns joined
    // by "|".
    QStringList rows(const char* sql) const { return project.rows(QString::fromLatin1(sql)); }
};

TEST_F(DiscoverWindowTest, RunAddsExactlyTheMissingSupportedDevices) {
    frmCanDiscover* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("frmCanDiscover"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Discover"));
    EXPECT_FALSE(child<QPushButton>(window, "cmdStop")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(window, "txtName")->isVisible());
    EXPECT_FALSE(child<QLabel>(window, "Label3")->isVisible());
    EXPECT_FALSE(child<QCheckBox>(window, "chkIdent")->isVisible());
    EXPECT_TRUE(child<QCheckBox>(window, "chkIdent")->isChecked());
    EXPECT_TRUE(info(window).isEmpty());
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();

    QStringList statuses;
    // Connected before the click, since all the statuses of a run are emitted while discover is
    // still executing.
    QObject::connect(&window->discovery(), &BusDiscovery::statusChanged,
                     [&statuses](const QString& text) { statuses.append(text); });
    discover(window);

    const QStringList lines = sim.receivedLines();
    const QStringList firstPasses{"ro:0", "tcan", "F70100", "ro:4,0", "ch:1", "tcan", "FB", "com 8",
                                  "ro:0", "tcan", "F70000", "ro:4,0", "ch:2", "tcan", "FB", "com 8"};
    // Two whole passes of eight lines each: a search sent to room 0, then the found device
    // addressed by room and channel (4 and 1, then 4 and 2) and sent FB. Only the opening search
    // differs from the later one.
    EXPECT_EQ(lines.mid(0, firstPasses.size()), firstPasses);
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"ro:0", "tcan", "F70000"}))
        << "the search with no reply";
    EXPECT_EQ(lines.count(QStringLiteral("F70100")), 1);
    // Six devices answer one search each, and a seventh search finds nobody left.
    EXPECT_EQ(searches(), 7);
    // One pass gives four statuses: searching, found, querying and the type. The fifth and sixth
    // already belong to the second device.
    EXPECT_EQ(statuses.mid(0, 6), (QStringList{kSearchingText, kDeviceFoundText, kQueryingText,
                                               "Found Wallplate.....", kSearchingText, kDeviceFoundText}));
    EXPECT_TRUE(statuses.contains("Found Kivlink....."));
    EXPECT_TRUE(statuses.contains("Found DMX Unit....."));
    EXPECT_TRUE(statuses.contains("Found ZIVFR/ZIMI....."));
    // The six include the curtain unit and the plate already in the project. The four new ones are
    // UIDs 101, 300, 500 and 2047.
    EXPECT_EQ(info(window), QStringLiteral("Finished searching. Found  6 devices ( 4 new)."));

    EXPECT_EQ(env.messages.texts(), QStringList{"Warning: Device type '7' not supported in Auto Descovery"});
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Unknown Type"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    // Identified: every supported device, not the curtain unit.
    EXPECT_EQ(bus.identified(),
              (QList<quint32>{4 << 8 | 1, 4 << 8 | 2, 900 << 8 | 1, 1023u << 8 | 7, 1023u << 8 | 255}));

    // Plate 100 keeps its row as it was. The added name is padded to 16 characters because it is
    // stored as read from the unit, trailing spaces included.
    EXPECT_EQ(rows("SELECT UniqudId, RoomNumber, DeviceNumber, RoomName FROM canPlate ORDER BY rowid"),
              (QStringList{"100|4|1|Hall", "101|4|2|Hall            "}));
    EXPECT_EQ(rows("SELECT MapData FROM canPlate WHERE UniqudId = '101'"),
              QStringList{hex(mapPattern(kPlateMapBytes, 1))});
    EXPECT_EQ(rows("SELECT UniqudId, RoomNumber, DeviceNumber, RoomName, Mapping FROM canLink "
                   "WHERE UniqudId = '300'"),
              QStringList{"300|900|1|Upstairs        |" + hex(mapPattern(256, 2))});
    // Of these columns, the name is what was read from the gateway's memory; options, comment,
    // start and offset are the defaults a new row receives.
    EXPECT_EQ(
        rows("SELECT UniqudId, RoomNumber, DeviceNumber, Name, Options, Comment, DMXStart, channelOffset "
             "FROM canDmx WHERE UniqudId = '500'"),
        QStringList{"500|1023|7|Stage           |0|Default Device|1|0"});
    EXPECT_EQ(rows("SELECT UniqudId, RoomNumber, DeviceNumber, RoomName, InputEnable, InputInvert, MapData "
                   "FROM canVFR WHERE UniqudId = '2047'"),
              QStringList{"2047|1023|255|Porch           |4660|0|" + hex(mapPattern(kPlateMapBytes, 3))});
    // The one row is what the project held before the run.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ziCub"), QStringList{"1"}) << "the curtain unit is not added";
    EXPECT_TRUE(gUidInUse[2047] && gUidInUse[101] && gUidInUse[300] && gUidInUse[500]);

    // The boxes keep the last device found; the run's buttons are back.
    EXPECT_EQ(child<QLineEdit>(window, "txtUid")->text(), QStringLiteral(" 2047"));
    EXPECT_EQ(child<QLineEdit>(window, "txtRoom")->text(), QStringLiteral(" 1023"));
    EXPECT_EQ(child<QLineEdit>(window, "txtDevice")->text(), QStringLiteral(" 255"));
    EXPECT_FALSE(child<QPushButton>(window, "cmdStop")->isVisible());
    EXPECT_TRUE(child<QPushButton>(window, "cmdDiscover")->isEnabled());
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
    // Leaves a picture of the finished window in the temporary folder. The result of saving is not
    // checked, so a failure here does not fail the test.
    window->grab().save(QDir::temp().filePath(QStringLiteral("discover_window.png")));

    // A second run over the same bus finds them all again and adds nothing.
    const QStringList before = rows(
        "SELECT 'plate', COUNT(*) FROM canPlate UNION ALL SELECT 'link', COUNT(*) "
        "FROM canLink UNION ALL SELECT 'dmx', COUNT(*) FROM canDmx UNION ALL "
        "SELECT 'vfr', COUNT(*) FROM canVFR");
    discover(window);
    EXPECT_EQ(info(window), QStringLiteral("Finished searching. Found  6 devices ( 0 new)."));
    // The log was emptied by discover, so this is the second run's own opening search. Had it
    // continued with F70000, the devices found earlier would not be expected to answer again.
    EXPECT_EQ(sim.receivedLines().count(QStringLiteral("F70100")), 1) << "the second run starts afresh";
    EXPECT_EQ(
        rows("SELECT 'plate', COUNT(*) FROM canPlate UNION ALL SELECT 'link', COUNT(*) FROM canLink "
             "UNION ALL SELECT 'dmx', COUNT(*) FROM canDmx UNION ALL SELECT 'vfr', COUNT(*) FROM canVFR"),
        before);
    // Lines beginning with 24 are the memory reads. Devices whose UIDs are already in the project
    // are found and counted, but their maps and names are not fetched again.
    EXPECT_TRUE(sim.receivedLines().filter(QRegularExpression("^24")).isEmpty()) << "nothing read";
}

TEST_F(DiscoverWindowTest, StopDuringAQueryFinishesThatDeviceFirst) {
    frmCanDiscover* window = openFromMenu();
    bool clicked = false;
    // Stop is pressed while the new plate is asked for its type.
    QObject::connect(
        &window->discovery(), &BusDiscovery::statusChanged, window, [&, window](const QString& text) {
            // The querying status also appears for plate 100, so the UID box decides which device
            // it is; its text carries a leading space. The flag keeps a later status from
            // scheduling a second click.
            if (text != kQueryingText || clicked || child<QLineEdit>(window, "txtUid")->text() != " 101")
                return;
            clicked = true;
            // The click is put off by a millisecond of simulated time so that it arrives while the
            // query is waiting, not from inside the status signal.
            kestal::clock().callAt(kestal::clock().nowMs() + 1, window, [window] {
                QTest::mouseClick(child<QPushButton>(window, "cmdStop"), Qt::LeftButton);
            });
        });
    discover(window);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(info(window), kStoppedText);
    // One search found plate 100 and one found 101. The row and the two identified devices below
    // show that the pass in progress was still completed.
    EXPECT_EQ(searches(), 2) << "no search after the pass in which Stop was pressed";
    EXPECT_EQ(rows("SELECT UniqudId, RoomName FROM canPlate WHERE UniqudId = '101'"),
              QStringList{"101|Hall            "});
    EXPECT_EQ(bus.identified().size(), 2);
    EXPECT_FALSE(child<QPushButton>(window, "cmdStop")->isVisible());
}

TEST_F(DiscoverWindowTest, DiscoverIsDisabledDuringARunAndClosingStopsIt) {
    frmCanDiscover* window = openFromMenu();
    bool checked = false;
    env.messages.onShow = [&](const MessageRequest&) {
        // The unsupported-type box comes up in the middle of the run.
        checked = true;
        EXPECT_FALSE(child<QPushButton>(window, "cmdDiscover")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(window, "cmdStop")->isVisible());
        // Closing is refused during the run but counts as a request to stop, hence the stopped
        // text below. Once the run has ended, the same call succeeds.
        EXPECT_FALSE(window->close()) << "the window stays until its run has ended";
    };
    discover(window);
    // The handler refers to local variables of this test, so it is removed before they go out of
    // scope.
    env.messages.onShow = {};
    ASSERT_TRUE(checked);
    EXPECT_EQ(info(window), kStoppedText);
    // Devices 100, 101, 300 and 400 take one search each; the gateway and the module are not
    // reached.
    EXPECT_EQ(searches(), 4) << "the curtain unit's pass was the last";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(child<QPushButton>(window, "cmdDiscover")->isEnabled());
    EXPECT_TRUE(window->close());
}

TEST_F(DiscoverWindowTest, FailedReadAddsNoRowAndTheRunGoesOn) {
    // The plate's map is 69 requests and its name 3; a volt-free module reads its inputs after both.
    struct Case {
        const char* what;
        int goodReadsFirst;
        QStringList plates;
        QString moduleInputs;
    };
    // The second value is how many reads succeed before one comes back short. At 7 bytes a read,
    // 480 bytes take 69 reads, 256 take 37 and a 16-character name takes 3. The last case counts
    // plate 101 (69 + 3), the link unit (37 + 3), the gateway's name (3) and the module's map and
    // name (69 + 3), 187 in all, so the next read is the module's inputs.
    const Case cases[] = {
        {"map", 0, {"100"}, "4660"},
        {"name", 69, {"100"}, "4660"},
        // A module whose inputs were not read is not stored: a default mask would stand for its own.
        {"inputs of the module", 69 + 3 + 37 + 3 + 3 + 69 + 3, {"100", "101"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the project back to plate 100 alone and, with the deletes below, makes the same
        // four devices missing again. Without this, the second case would find them known and read
        // nothing, and the short reply would never be used.
        project.setPlates({QStringLiteral("100|4|1|Hall|0|") + QString(960, QLatin1Char('0'))});
        runSqliteScript(project.database(), QStringLiteral("DELETE FROM canLink WHERE UniqudId = '300';\n"
                                                           "DELETE FROM canDmx WHERE UniqudId = '500';\n"
                                                           "DELETE FROM canVFR WHERE UniqudId = '2047';\n"));
        frmCanDiscover* window = openFromMenu();
        QStringList statuses;
        const auto connection = QObject::connect(&window->discovery(), &BusDiscovery::statusChanged,
                                                 [&statuses](const QString& text) { statuses.append(text); });
        bus.shortenReplies(1, c.goodReadsFirst);
        discover(window);
        // The list of statuses lives for one pass of the loop, so the connection that fills it
        // must not outlast it.
        QObject::disconnect(connection);
        EXPECT_EQ(rows("SELECT UniqudId FROM canPlate ORDER BY rowid"), c.plates);
        EXPECT_EQ(rows("SELECT InputEnable FROM canVFR WHERE UniqudId = '2047'"),
                  c.moduleInputs.isEmpty() ? QStringList{} : QStringList{c.moduleInputs});
        EXPECT_EQ(env.messages.texts().filter("Error communicating").size(), 1);
        EXPECT_EQ(searches(), 7);
        if (c.plates.size() == 1) {
            // Plates 100 and 101 both give this status, so the last one belongs to 101, the plate
            // whose read fails. The no-answer text must follow it directly.
            const int failed = int(statuses.lastIndexOf("Found Wallplate....."));
            EXPECT_EQ(statuses.value(failed + 1), kNoAnswerText);
            EXPECT_EQ(info(window), QStringLiteral("Finished searching. Found  6 devices ( 3 new)."));
        }
    }
}

TEST_F(DiscoverWindowTest, OtherTypesAreReportedAndSkipped) {
    bus.addDevice(600, 6, 1, 10);
    bus.addDevice(601, 6, 2, 3);
    // With an empty version, device 601 is reported as type 9999 in the warning below, not as the
    // type 3 it was added with.
    bus.setDeviceVersion(601, QByteArray());
    frmCanDiscover* window = openFromMenu();
    discover(window);
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Warning: Device type '7' not supported in Auto Descovery",
                           "Warning: Device type '10' not supported in Auto Descovery",
                           "Warning: Device type '9999' not supported in Auto Descovery"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM canPIR WHERE UniqudId = '600'"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM canLink WHERE UniqudId = '601'"), QStringList{"0"});
    EXPECT_FALSE(bus.identified().contains(6u << 8 | 1));
    EXPECT_FALSE(bus.identified().contains(6u << 8 | 2));
    // Both extra units count as found, but the new ones remain the same four.
    EXPECT_EQ(info(window), QStringLiteral("Finished searching. Found  8 devices ( 4 new)."));
}

TEST_F(DiscoverWindowTest, SecondReplyIsIgnoredAndTheQuietWaitLastsWhilePacketsArrive) {
    bus.setSecondSearchReply(true);
    // Data replies of another device, the last 900 ms after the search: three half-second windows.
    bus.setPacketsAfterSearch({QByteArray::fromHex("FA0102030405060708"), QByteArray::fromHex("FA01"),
                               QByteArray::fromHex("FA0102")},
                              300);
    frmCanDiscover* window = openFromMenu();
    discover(window);
    EXPECT_EQ(info(window), QStringLiteral("Finished searching. Found  6 devices ( 4 new)."));
    EXPECT_EQ(rows("SELECT UniqudId FROM canPlate ORDER BY rowid"), (QStringList{"100", "101"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM canVFR WHERE UniqudId = '2047' AND RoomNumber = '1023'"),
              QStringList{"1"});
    // From the first search to the first target line.
    const auto& timed = sim.timedLines();
    // Minus one means not seen yet. The assertions after the loop rely on it to fail when either
    // line is missing, before any difference is taken.
    qint64 searchAt = -1, targetAt = -1;
    for (const auto& line : timed) {
        if (line.line == QStringLiteral("F70100"))
            searchAt = line.atMs;
        else if (searchAt >= 0 && line.line.startsWith(QStringLiteral("ro:4"))) {
            targetAt = line.atMs;
            break;
        }
    }
    ASSERT_GE(searchAt, 0);
    ASSERT_GE(targetAt, 0);
    // With half-second windows the wait is at least 1500 ms and must stay below 2200 ms. Counting
    // 500 ms from the last packet would give 1400 and fail the lower limit.
    EXPECT_GE(targetAt - searchAt, 3 * kQuietWindowMs);
    EXPECT_LT(targetAt - searchAt, 4 * kQuietWindowMs + 200);
}

TEST_F(DiscoverWindowTest, DatabaseErrorIsShownAndEndsTheRun) {
    struct Case {
        const char* what;
        const char* script;
        int searches;
        const char* error;  // part of the text shown
        const char* plates;
    };
    // The refused row is plate 101 in the second pass, so one plate remains. The missing table
    // matters in the third pass, at the link unit, when plate 101 is already stored, so there are
    // two.
    const Case cases[] = {
        {"a row refused",
         "CREATE TRIGGER refuse BEFORE INSERT ON canPlate BEGIN SELECT RAISE(ABORT, 'no room left'); END;", 2,
         "no room left", "1"},
        {"a table missing", "DROP TABLE canLink;", 3, "canLink", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        // The scripts change the schema, so each case gets a project of its own. The folder is
        // declared first and therefore outlives the project placed in it.
        WiredProject fresh(folder);
        runSqliteScript(fresh.database(), QString::fromLatin1(c.script));
        frmCanDiscover* window = openFromMenu();
        discover(window);
        EXPECT_EQ(searches(), c.searches);
        // A single message also shows that the run ended at the error: had it gone on to the
        // curtain unit, the type warning would be here too.
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
        EXPECT_TRUE(env.messages.texts()[0].contains(QString::fromLatin1(c.error)))
            << env.messages.texts()[0].toStdString();
        EXPECT_FALSE(child<QPushButton>(window, "cmdStop")->isVisible());
        EXPECT_TRUE(child<QPushButton>(window, "cmdDiscover")->isEnabled());
        // Asks the case's own project; the rows helper would read the fixture's.
        EXPECT_EQ(fresh.rows(QStringLiteral("SELECT COUNT(*) FROM canPlate")), QStringList{c.plates});
    }
}

// An interface that falls silent never asks for the search's bytes: the run ends saying so, with what it
// found before, instead of "Finished searching" over a bus it did not search; nothing more is added.
TEST_F(DiscoverWindowTest, AnInterfaceThatDoesNotTakeTheSearchEndsTheRunSayingSo) {
    struct Case {
        const char* silentFrom;  // the status at which the interface falls silent
        int searches;
        const char* found;
    };
    // In the first case the interface is silent before the first search. In the second it falls
    // silent once plate 100 has been recognised, so one device counts as found, none as new, and
    // the second search is the one not taken.
    const Case cases[] = {{"Searching for devices.....", 1, "0"}, {"Found Wallplate.....", 2, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silentFrom);
        // The previous case left the interface silent, and the second case needs its first search
        // to work.
        sim.clearFaults();
        frmCanDiscover* window = openFromMenu();
        const QMetaObject::Connection silence = QObject::connect(
            &window->discovery(), &BusDiscovery::statusChanged, window, [this, &c](const QString& text) {
                if (text == QLatin1String(c.silentFrom))
                    sim.setFault(sim::Fault::Silence);
            });
        discover(window);
        // Otherwise the first case's handler could silence the interface at the next run's opening
        // status, before a plate is found.
        QObject::disconnect(silence);
        // The arguments are the devices found and the new ones; the second is zero in both cases,
        // because plate 100 is already in the project.
        EXPECT_EQ(info(window), searchNotTakenText(QString::fromLatin1(c.found).toInt(), 0));
        EXPECT_EQ(searches(), c.searches);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM canPlate"), QStringList{"1"});
        EXPECT_FALSE(child<QPushButton>(window, "cmdStop")->isVisible());
        EXPECT_TRUE(child<QPushButton>(window, "cmdDiscover")->isEnabled());
        EXPECT_EQ(clippedTexts(window), QStringList());
    }
}
