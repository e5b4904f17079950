/*
 * Drives the remote's configuration window from the main window's menu and checks both what a user
 * sees and what reaches the project database. KvhhWindowTest resets the program-wide seams, lists
 * and version number before each test, and its helpers run SQL on the default database and read
 * rows back. GroupsTest builds on it: it seeds rooms, audio zones and a group, and opens the
 * window only afterwards, because the window reads the tables as it loads. Edits travel back when
 * the navigator moves, the window closes or the program quits. The status test adds a simulated
 * cable and a loopback web server.
 */
#include "kvhh_window.h"
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database_test_support.h"
#include "device_identity.h"
#include "kvhh_audio_window.h"
#include "link/link_hooks.h"
#include "main_window_fixture.h"
#include "maintenance/latest_versions.h"
#include "maintenance/web_settings.h"
#include "remote_config_lists.h"
#include "remote_registration.h"
#include "remote_seams.h"
#include "remote_window_support.h"
#include "sim_interface_identity.h"
#include "support/clipped_text.h"
#include "support/loopback_http_server.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace kestal::test {
namespace {

// The window pads the last two parts of this version to two digits, so V1.2.3 is expected on
// screen as 1.02.03.
const QString kRemoteVersionReply = QStringLiteral("Kivo Remote KVH-SMART V1.2.3");

class KvhhWindowTest : public MainWindowFixture {
  protected:
    // These globals outlive a test, so each test starts by putting them back to their defaults.
    // Registration comes last; resetting after it would wipe whatever it stores in the seams.
    KvhhWindowTest() {
        remoteSeams() = RemoteSeams();
        remoteConfigLists() = RemoteConfigLists();
        gLatestRemoteVersion = 0;
        registerRemoteSubsystem();
    }
    // A test may leave a lambda in the seams that refers to its own local variables. Dropping it
    // here keeps a later test from calling into a dead stack frame.
    ~KvhhWindowTest() override { remoteSeams() = RemoteSeams(); }

    // Loads the main window on first use only, so a test that needs it earlier can call
    // loadMainWindow itself. The result is null when the menu item did not load the window, so
    // callers assert on it before going on.
    KvhhWindow* openFromMenu() {
        if (!mainWindow())
            loadMainWindow();
        QAction* item = menuItem(QStringLiteral("mnuKVHH"));
        EXPECT_NE(item, nullptr);
        if (item)
            item->trigger();
        return WindowRegistry::loaded<KvhhWindow>();
    }
    void sql(const QString& script) { runSqliteScript(defaultDatabase(), script); }
    QStringList rows(const QString& query) { return sqliteRows(defaultDatabase(), query); }
    // Looks for a label of that name first and falls back to an edit box, so the same call reads
    // counts such as Label8_0 and fields such as Text3_1.
    static QString text(const QWidget* window, const QString& name) {
        if (auto* label = window->findChild<QLabel*>(name))
            return label->text();
        return control<QLineEdit>(window, name)->text();
    }
};

// Follows one window through a first showing, changed choices, a close and a second showing. What
// belongs to a showing must return to its defaults, while the gathered lists must stay.
TEST_F(KvhhWindowTest, TheMenuItemShowsTheWindowAndEachShowingAfterACloseLoadsItAgain) {
    KvhhWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(menuItem(QStringLiteral("mnuKVHH"))->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "frmKVHH");
    EXPECT_EQ(window->windowTitle(), "KVH Smart Configuration");
    EXPECT_EQ(clippedTexts(window), QStringList());

    auto* mode = control<QComboBox>(window, QStringLiteral("Combo1"));
    auto* room = control<QComboBox>(window, QStringLiteral("Combo2"));
    auto* channel = control<QComboBox>(window, QStringLiteral("Combo3"));
    auto* splash = control<QComboBox>(window, QStringLiteral("Combo4"));
    EXPECT_EQ(mode->currentText(), "Last Room");
    EXPECT_EQ(mode->itemText(1), "Specific Room");
    // The index of an entry is its room number: 256 entries run from 0 to 255, with a leading
    // blank in the text. That is why startUpChoices gives 4 for " 4" and 12 after index 12 is
    // chosen.
    ASSERT_EQ(room->count(), 256);
    EXPECT_EQ(room->currentText(), " 4");
    EXPECT_EQ(room->itemText(255), " 255");
    ASSERT_EQ(channel->count(), 16);
    EXPECT_EQ(channel->currentText(), "ALL");
    EXPECT_EQ(channel->itemText(15), " 15");
    EXPECT_EQ(splash->currentText(), "Default");
    EXPECT_EQ(splash->itemText(1), "Custom");
    EXPECT_EQ(text(window, "Label7"), "Splash Scrren");
    EXPECT_FALSE(control<QCheckBox>(window, QStringLiteral("Check1_0"))->isChecked());
    EXPECT_TRUE(control<QCheckBox>(window, QStringLiteral("Check1_1"))->isChecked());
    EXPECT_FALSE(control<QCheckBox>(window, QStringLiteral("Check1_2"))->isVisible());
    EXPECT_FALSE(control<QCheckBox>(window, QStringLiteral("Check1_3"))->isVisible());
    EXPECT_FALSE(control<QLabel>(window, QStringLiteral("lblHouse"))->isVisible());
    // The logo editor registers with the remote's windows: Logo Edit is offered.
    EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("Command6"))->isEnabled());
    EXPECT_EQ(window->startUpChoices().room, 4);
    {
        // The larger font must be in place before the second window is built, so that its layout
        // is made for it. The block ends both before the checks on the first window go on.
        const ScopedFontSize larger(12);
        KvhhWindow grown;
        grown.show();
        EXPECT_EQ(clippedTexts(&grown), QStringList());
    }

    // Choices and counts of this showing.
    room->setCurrentIndex(12);
    channel->setCurrentIndex(0);
    mode->setCurrentIndex(1);
    EXPECT_EQ(window->startUpChoices().room, 12);
    EXPECT_EQ(window->startUpChoices().channel, 0);
    EXPECT_EQ(window->startUpChoices().mode, 1);
    control<QCheckBox>(window, QStringLiteral("Check1_1"))->setChecked(false);
    click(window, QStringLiteral("cmdGetRoom"));
    // Counts after a press have two blanks behind the equals sign, while the zero counts of a
    // fresh showing have one. The comparison is exact, so both spacings are fixed here.
    EXPECT_EQ(text(window, "Label8_0"), "Rooms =  1");
    EXPECT_EQ(text(window, "Label8_1"), "Channels =  15");

    bool logoEditorShown = false;
    // The lambda only sets a local flag, so the press on Command6 further down can be checked
    // without opening a real editor.
    remoteSeams().showLogoEditor = [&] { logoEditorShown = true; };
    window->close();
    // The same object comes back: closing hides the window without destroying it. The combo box
    // pointers taken above therefore stay valid and show the reloaded defaults.
    EXPECT_EQ(openFromMenu(), window);
    EXPECT_EQ(room->currentText(), " 4");
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_TRUE(control<QCheckBox>(window, QStringLiteral("Check1_1"))->isChecked());
    EXPECT_EQ(text(window, "Label8_0"), "Rooms = 0");
    EXPECT_EQ(text(window, "Label8_1"), "Channels = 0");
    EXPECT_FALSE(control<QLabel>(window, QStringLiteral("Label8_3"))->isVisible());
    // The gathered lists outlive the showing.
    EXPECT_EQ(remoteConfigLists().rooms.count(), 1);
    EXPECT_EQ(remoteConfigLists().channels.count(), 15);
    ASSERT_TRUE(control<QPushButton>(window, QStringLiteral("Command6"))->isEnabled());
    click(window, QStringLiteral("Command6"));
    EXPECT_TRUE(logoEditorShown);
    click(window, QStringLiteral("Command8"));
    ASSERT_NE(WindowRegistry::loaded<KvhhAudioWindow>(), nullptr);
    EXPECT_TRUE(WindowRegistry::loaded<KvhhAudioWindow>()->isVisible());
}

// Each case identifies a device, opens the window and compares labels, button, messages and web
// requests. The cases share one program state, so their order matters.
TEST_F(KvhhWindowTest, TheStatusFollowsTheRemoteAndTheLatestVersionList) {
    LoopbackHttpServer server;
    setSetting(QString::fromLatin1(kWebServerUrlKey), server.baseUrl());
    env.clock.setGraceMs(1000);
    loadMainWindow();
    // One row is what the remote and the server answer, followed by what the window must show.
    // fetches counts the requests of this showing alone, and messages lists the texts in the order
    // shown.
    struct Case {
        QString versionReply;
        QByteArray versionList;  // empty: the server has none
        QString status;
        QString version;
        QString webVersion;
        bool upgrade;
        int fetches;
        QStringList messages;
    };
    const QString notFetched = QStringLiteral(
        "Cannot connect to the Kivo Server (404 Not Found).  Please check your internet "
        "connection and try again.");
    // Command7 goes with a web version being shown, not with that version being newer: 1.0.1
    // enables it for a remote at 1.2.3, whereas 1.0.0 leaves the label empty and the button off.
    // The fourth case expects 3.12.05 because the third one fetched it, so these two must stay
    // next to each other.
    const Case cases[] = {
        {kRemoteVersionReply,
         "KVHS,1,0,1\r\n",
         "Detected",
         "Version  1.02.03",
         "Latest version =  1.00.01",
         true,
         1,
         {}},
        {kRemoteVersionReply,
         "TZ4,2,0,0\r\nKVHS,1,0,0\r\n",
         "Detected",
         "Version  1.02.03",
         "",
         false,
         1,
         {}},
        {"Kivo Remote KVH-SMART V0.2.3",
         "KVHS,3,12,5\r\n",
         "Detected",
         "Version  0.02.03",
         "Latest version =  3.12.05",
         true,
         1,
         {}},
        // A failed fetch says so and keeps the version known before.
        {kRemoteVersionReply,
         "",
         "Detected",
         "Version  1.02.03",
         "Latest version =  3.12.05",
         true,
         1,
         {notFetched}},
        // No remote: the version list is not fetched.
        {"KIVO V1.04 RS232 KVCOM", "KVHS,2,0,0\r\n", "Not Found", "-", "", false, 0, {}},
    };
    const QString listPath = QStringLiteral("/software/Versions.csv");
    // The server's request log grows over all cases. Remembering its size after each one turns the
    // total into the number of fetches for the current showing.
    int fetchesBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionReply.toStdString() + " " + c.versionList.toStdString());
        // Without this the device found in the previous case would still count as detected, and
        // the last case could not show "Not Found".
        resetDeviceIdentity();
        env.messages.clear();
        if (c.versionList.isEmpty())
            server.serve(listPath, HttpResponse{404, "Not Found"});
        else
            server.serve(listPath, c.versionList);
        {
            // The cable exists only inside this block. The window opens after it is gone and so
            // has to show what updateVersionInfo stored, not what it could ask the device.
            SimulatedCable cable;
            sim::addInterfaceIdentity(cable.sim,
                                      {c.versionReply, QStringLiteral("HO:001"), QStringLiteral("OK")});
            linkHooks().updateVersionInfo();
        }
        KvhhWindow* window = openFromMenu();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(text(window, "lblStatus"), c.status);
        EXPECT_EQ(text(window, "lblVer"), c.version);
        EXPECT_EQ(text(window, "lblWebVer"), c.webVersion);
        EXPECT_EQ(control<QPushButton>(window, QStringLiteral("Command7"))->isEnabled(), c.upgrade);
        EXPECT_EQ(server.requestsFor(listPath).size() - fetchesBefore, c.fetches);
        EXPECT_EQ(env.messages.texts(), c.messages);
        EXPECT_EQ(clippedTexts(window), QStringList());
        fetchesBefore = server.requestsFor(listPath).size();
        // The next case needs a window that loads again, since status and version list are taken
        // at a showing that follows a close.
        window->close();
    }
}

TEST_F(KvhhWindowTest, GetRoomDataShowsTheCountsAndGivesTheSameTwice) {
    // Room 300 lies beyond the highest room number of 255, and its 'x' texts would raise the
    // counts if it were taken. Blanking sources 2 to 8 leaves one named source. The last update
    // has no WHERE clause, so each key map row gets the same zone, source and key.
    sql(QStringLiteral(
        "DELETE FROM Rooms;"
        "INSERT INTO Rooms (RoomNumber, RoomName, Scene4Name, Channel1Description, Channel2Description) "
        "VALUES "
        "(1, 'Hall', 'Bright', 'Lamp', 'Spots'), (2, 'Den', NULL, 'Lamp', NULL), (300, 'Far', 'x', 'x', 'x');"
        "UPDATE KVHH_Audio SET ZoneStatus = 3 WHERE rowid = 1;"
        "UPDATE KVHH_Audio SET Source2Name = ' ', Source3Name = ' ', Source4Name = ' ', Source5Name = ' ', "
        "Source6Name = ' ', Source7Name = ' ', Source8Name = ' ';"
        "UPDATE KVHH_Audio_KeyMap SET ZoneID = 0, Source = 0, keyMap = 73;"));
    KvhhWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // The second press shows that the lists are rebuilt and not extended: appending would leave 6
    // rooms and 2 buttons in them instead of 3 and 1.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        click(window, QStringLiteral("cmdGetRoom"));
        EXPECT_EQ(text(window, "Label8_0"), "Rooms =  2");
        EXPECT_EQ(text(window, "Label8_1"), "Channels =  4");
        EXPECT_EQ(text(window, "Label8_2"), "Scenes =  1");
        EXPECT_EQ(text(window, "Label8_3"), "Audio Channels =  1");
        EXPECT_TRUE(control<QLabel>(window, QStringLiteral("Label8_3"))->isVisible());
        EXPECT_EQ(text(window, "Label8_5"), "Audio Buttons =  1");
        EXPECT_TRUE(control<QLabel>(window, QStringLiteral("Label8_5"))->isVisible());
        EXPECT_FALSE(control<QLabel>(window, QStringLiteral("Label8_4"))->isVisible());
        EXPECT_EQ(remoteConfigLists().rooms.count(), 3);
        EXPECT_EQ(remoteConfigLists().buttons.count(), 1);
        EXPECT_EQ(clippedTexts(window), QStringList());
    }
    // Without buttons the button count is hidden again.
    sql(QStringLiteral("UPDATE KVHH_Audio_KeyMap SET Source = -1;"));
    click(window, QStringLiteral("cmdGetRoom"));
    EXPECT_FALSE(control<QLabel>(window, QStringLiteral("Label8_5"))->isVisible());
}

// Opens the window on a group that mixes a room, an audio zone and two numbers that name nothing.
// The stored members are the remote's own numbers: zone 2 is 249 and zone 3 is 250, whichever
// zones are off.
class GroupsTest : public KvhhWindowTest {
  protected:
    GroupsTest() {
        // Zone 1 is off, so the room tables list zone 2 as room 248 and zone 3 as 249; on the remote
        // they are 249 and 250.
        sql(
            QStringLiteral("DELETE FROM Rooms;"
                           "INSERT INTO Rooms (RoomNumber, RoomName) VALUES (5, 'Hall'), (12, 'Kitchen');"
                           "UPDATE KVHH_Audio SET ZoneStatus = 0 WHERE rowid = 1;"
                           "UPDATE KVHH_Audio SET ZoneName = 'Pool', ZoneStatus = 1 WHERE rowid = 2;"
                           "UPDATE KVHH_Audio SET ZoneName = 'Bar', ZoneStatus = 3 WHERE rowid = 3;"
                           "UPDATE Groups SET groupMember1 = 12, groupMember2 = 249, groupMember3 = -4, "
                           "groupMember4 = 70000 "
                           "WHERE groupNumber = 1;"));
        // Opened after the SQL, since the lists are filled on loading. A constructor cannot use
        // ASSERT macros, so each test begins by checking the window pointer.
        window = openFromMenu();
        members = control<QListWidget>(window, QStringLiteral("List2"));
        candidates = control<QListWidget>(window, QStringLiteral("List1"));
    }
    // Gives the columns of one group joined by "|", as in "12|249|-4", read from the database and
    // not from the window. A group number without a row gives an empty string.
    QString groupRow(int number, const char* columns) {
        const QStringList found = rows(QStringLiteral("SELECT %1 FROM Groups WHERE groupNumber = %2")
                                           .arg(QString::fromLatin1(columns))
                                           .arg(number));
        return found.value(0);
    }
    // The buttons are children of the Data1 navigator, so the click is addressed to it. Moving on
    // also stores the edits of the group being left, unless a box refuses its text.
    void next() { click(control<QWidget>(window, QStringLiteral("Data1")), QStringLiteral("Next")); }
    void previous() { click(control<QWidget>(window, QStringLiteral("Data1")), QStringLiteral("Previous")); }
    QString caption() {
        return control<QLabel>(control<QWidget>(window, QStringLiteral("Data1")), QStringLiteral("Caption"))
            ->text();
    }

    KvhhWindow* window = nullptr;
    QListWidget* members = nullptr;
    QListWidget* candidates = nullptr;
};

TEST_F(GroupsTest, TheListsShowMembersAndZonesUnderTheRemotesNumbers) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(caption(), "Group 1");
    // The stored 249 shows as Pool, while -4 and 70000 match no room or zone and appear as empty
    // slots. The loop below fills the list up to its 16 lines.
    QStringList expectedMembers{" 12:  Kitchen", "249:  Pool (Audio Zone  1)", " -Empty- ", " -Empty- "};
    for (int slot = 5; slot <= 16; ++slot)
        expectedMembers.append(" -Empty- ");
    EXPECT_EQ(listLines(members), expectedMembers);
    // Rooms and zones that are already members are left out, so 12 and 249 are missing here and
    // come back for group 2, which has no members.
    EXPECT_EQ(listLines(candidates), (QStringList{"  5:  Hall", "250:  Bar (Audio Zone  2)"}));
    EXPECT_EQ(clippedTexts(window), QStringList());

    next();
    EXPECT_EQ(caption(), "Group 2");
    EXPECT_EQ(listLines(members), QStringList(16, " -Empty- "));
    EXPECT_EQ(listLines(candidates), (QStringList{"  5:  Hall", " 12:  Kitchen", "249:  Pool (Audio Zone  1)",
                                                  "250:  Bar (Audio Zone  2)"}));

    // Typing a group number renames the navigator at once.
    auto* number = control<QLineEdit>(window, QStringLiteral("Text5"));
    // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
    // sent by hand. The blanks around 20 must not reach the caption.
    number->setText(QStringLiteral(" 20 "));
    emit number->textEdited(number->text());
    EXPECT_EQ(caption(), "Group 20");
}

TEST_F(GroupsTest, AddDeleteAndRefreshChangeTheGroupsRow) {
    ASSERT_NE(window, nullptr);
    candidates->setCurrentRow(1);  // Bar, zone 3
    // The third slot holds -4 but counts as empty, so adding Bar replaces that number with 250.
    members->setCurrentRow(2);
    click(window, QStringLiteral("Command2"));
    EXPECT_EQ(text(window, "Text3_3"), "250");
    EXPECT_EQ(members->item(2)->text(), "250:  Bar (Audio Zone  2)");
    EXPECT_EQ(listLines(candidates), QStringList{"  5:  Hall"});

    members->setCurrentRow(0);
    click(window, QStringLiteral("Command4"));
    // Deleting writes 255 as the mark of an empty slot. The room returns to the candidates at its
    // place by number, not at the end.
    EXPECT_EQ(text(window, "Text3_1"), "255");
    EXPECT_EQ(members->item(0)->text(), " -Empty- ");
    EXPECT_EQ(listLines(candidates), (QStringList{"  5:  Hall", " 12:  Kitchen"}));

    // A room added in the project meanwhile shows after Refresh.
    sql(QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (7, 'Study');"));
    click(window, QStringLiteral("Command5"));
    EXPECT_EQ(listLines(candidates), (QStringList{"  5:  Hall", "  7:  Study", " 12:  Kitchen"}));
    EXPECT_TRUE(env.messages.shown().isEmpty());

    // The edits reach the table when the navigator moves on.
    EXPECT_EQ(groupRow(1, "groupMember1, groupMember2, groupMember3"), "12|249|-4");
    next();
    EXPECT_EQ(groupRow(1, "groupMember1, groupMember2, groupMember3, groupMember4"), "255|249|250|70000");
}

TEST_F(GroupsTest, AddAndDeleteWithoutASelectionSayWhatIsMissing) {
    ASSERT_NE(window, nullptr);
    // Tries each half of the selection alone: first a candidate without a slot, then a slot
    // without a candidate. Refresh then drops the selected slot, so the delete that follows has
    // nothing to work on.
    candidates->setCurrentRow(0);
    click(window, QStringLiteral("Command2"));
    members->setCurrentRow(0);
    candidates->clearSelection();
    click(window, QStringLiteral("Command2"));
    click(window, QStringLiteral("Command5"));
    click(window, QStringLiteral("Command4"));

    ASSERT_EQ(env.messages.shown().size(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(env.messages.shown()[i].text, "Please select source and destination.");
        EXPECT_EQ(env.messages.shown()[i].title, "Selection problem");
        EXPECT_EQ(env.messages.shown()[i].icon, MessageIcon::Information);
    }
    EXPECT_EQ(env.messages.shown()[2].text, "please select an item.");
    EXPECT_EQ(env.messages.shown()[2].title, "Selection Problem");
    EXPECT_EQ(env.messages.shown()[2].icon, MessageIcon::Information);
    // The refused presses must leave the four stored numbers alone, including -4 and 70000, which
    // the list shows as empty.
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(text(window, QStringLiteral("Text3_%1").arg(slot)),
                  (QStringList{"12", "249", "-4", "70000"}[slot - 1]));
}

TEST_F(GroupsTest, ActiveFollowsBitSixAndKeepsTheLowBits) {
    ASSERT_NE(window, nullptr);
    auto* active = control<QCheckBox>(window, QStringLiteral("Check2"));
    auto* flags = control<QLineEdit>(window, QStringLiteral("Text4"));
    // Seeded 128: not active; ticking gives 64, clearing 0.
    EXPECT_FALSE(active->isChecked());
    click(window, QStringLiteral("Check2"));
    // Ticking 128 gives 64 and not 192: bit 7 is dropped whenever the box rewrites the flags. The
    // leading blank exists in the box only; the table receives "64".
    EXPECT_EQ(flags->text(), " 64");
    click(window, QStringLiteral("Check2"));
    EXPECT_EQ(flags->text(), " 0");
    click(window, QStringLiteral("Check2"));
    next();
    EXPECT_EQ(groupRow(1, "groupFlags"), "64");

    // Typed flags move the box; a value beyond 16 bits counts as 0.
    for (const char* typed : {"65", "70000", "128", "199"}) {
        flags->setText(QString::fromLatin1(typed));
        emit flags->textEdited(flags->text());
        EXPECT_EQ(active->isChecked(), QByteArray(typed) == "199" || QByteArray(typed) == "65") << typed;
    }
    click(window, QStringLiteral("Check2"));
    // Clearing the tick on 199 keeps only the bits below 64, which leaves 7.
    EXPECT_EQ(flags->text(), " 7");
    previous();
    EXPECT_EQ(groupRow(2, "groupFlags"), "7");
    EXPECT_TRUE(active->isChecked());
}

// As a user retypes the group number or flags: Ctrl+A, Backspace, the text, Tab. A text its byte of the
// remote's group record cannot carry is refused naming the box and its range; the box keeps the focus
// and the row keeps its value, also when the navigator moves on.
TEST_F(GroupsTest, GroupNumberAndFlagsTakeOnlyAByte) {
    ASSERT_NE(window, nullptr);
    // Key presses and focus checks need an active window; without it Tab would not move the focus
    // and hasFocus would be false.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The mended texts also wait in the boxes until the navigator may move, so the row must equal
    // this value throughout the loop.
    const QString rowBefore = groupRow(1, "groupNumber, groupFlags");
    struct Case {
        const char* box;
        const char* typed;
        const char* refusal;
    };
    for (const Case& c :
         {Case{"Text5", "abc", "Group number must be a whole number from 0 to 255."},
          Case{"Text5", "", "Group number must be a whole number from 0 to 255."},
          Case{"Text5", "300", "Group number must be a whole number from 0 to 255."},
          Case{"Text5", "1abc", "Group number must be a whole number from 0 to 255."},
          Case{"Text4", "12.7", "Group flags must be a whole number from 0 to 255, or left empty."},
          Case{"Text4", "-1", "Group flags must be a whole number from 0 to 255, or left empty."}}) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = control<QLineEdit>(window, QString::fromLatin1(c.box));
        retypeBox(box, QString::fromLatin1(c.typed));
        // Cleared after typing and before Tab, so that the list holds just the refusal raised by
        // leaving the box.
        env.messages.clear();
        QTest::keyClick(box, Qt::Key_Tab);
        processPendingEvents();
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.refusal)});
        EXPECT_TRUE(box->hasFocus());
        next();
        // A refused move shows in the number box: it still has the wrong text typed there, or 1,
        // the number of the first group, when the flags box is the one refused.
        EXPECT_EQ(control<QLineEdit>(window, QStringLiteral("Text5"))->text(),
                  QString::fromLatin1(c.box) == "Text5" ? QString::fromLatin1(c.typed) : QStringLiteral("1"))
            << "the group stays shown";
        EXPECT_EQ(groupRow(1, "groupNumber, groupFlags"), rowBefore);
        // Mended, the box is left and the row takes it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("1"));
        QTest::keyClick(box, Qt::Key_Tab);
        processPendingEvents();
    }
    // Exactly one message remains from the last case. The refused move and the mended text added
    // none.
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Group flags must be a whole number from 0 to 255, or left empty."});
    next();
    EXPECT_EQ(caption(), "Group 2");
    // Both boxes were mended to 1, and this first successful move stores them.
    EXPECT_EQ(groupRow(1, "groupNumber, groupFlags"), "1|1");
    EXPECT_EQ(clippedTexts(window), QStringList());
}

TEST_F(GroupsTest, WhatIsTypedSurvivesClosingAndQuitting) {
    ASSERT_NE(window, nullptr);
    // setText raises no textEdited, yet the name must be stored on closing, so saving may not
    // depend on that signal.
    control<QLineEdit>(window, QStringLiteral("Text1"))->setText(QStringLiteral("Downstairs"));
    window->close();
    EXPECT_EQ(groupRow(1, "groupName"), "Downstairs");

    window = openFromMenu();
    next();
    control<QLineEdit>(window, QStringLiteral("Text1"))->setText(QStringLiteral("Upstairs"));
    control<QLineEdit>(window, QStringLiteral("Text2"))->setText(QStringLiteral("Landing too"));
    // The answer is queued before the close, because the quit question is asked and answered
    // inside that call.
    env.messages.answers = {MessageAnswer::Yes};
    mainWindow()->close();
    EXPECT_EQ(env.messages.texts(), QStringList{"Do you really want to quit?"});
    EXPECT_EQ(groupRow(2, "groupName, Comment"), "Upstairs|Landing too");
}

}  // namespace
}  // namespace kestal::test
