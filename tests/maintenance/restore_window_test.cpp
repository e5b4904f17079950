// "Restore Defaults" against the simulated installation: the writes of every module type with and
// without the profile, the warning, the progress dialog, a silent interface, and the writes through
// the COM port over a pty.
#include "restore_window.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/link_state.h"
#include "link/uploading_dialog.h"
#include "service_windows_fixture.h"
#include "sim_on_com_port.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace kestal;

namespace {

// Compares a factory reset with a table kept here, apart from the window's own code.
// expectedWrites lists the address and value pairs for a module type in sending order, curveOf
// supplies the 64 values added with the profile, and linesOf turns the pairs into the lines a
// simulation records. The fixture opens the window from the main menu at room 12, channel entry 3.
// A test picks type and profile, queues the answer to the warning and then clicks, since the
// question is asked during the click. The derived fixture repeats this through a COM port with a
// simulation of its own.
constexpr int kRoom = 12;
constexpr int kChannelEntry = 3;

// The values double as row numbers of the window's list and as indexes into kTypeTexts, so all
// three must keep the same order.
enum Type { Qdl, Kiv4, Qdf010V, QdfDali, Corvane, Kvvfr, Kvcub, Kvvir, Kvdmx };

// Used for the list's entries and again inside the warning, so a changed text has to match in both
// places.
const char* const kTypeTexts[] = {"QDL250 QDL500", "KIV4 Channel",      "QDF800 (0-10V)", "QDF800 (DALI/DSI)",
                                  "Corvane",       "KVVFR (Volt Free)", "KVCUB",          "KVVIR",
                                  "KVDMX"};

// Each curve holds 64 values, one for each address from 64 to 127. This one serves the types that
// curveOf does not name, such as Qdl and Kvcub.
const QList<int> kCurveA = {26,  27,  28,  30,  31,  32,  34,  35,  36,  38,  39,  40,  41,  43,  44,  45,
                            46,  47,  49,  50,  51,  53,  54,  56,  57,  59,  61,  62,  64,  66,  68,  70,
                            72,  75,  77,  80,  83,  86,  90,  93,  97,  101, 105, 109, 114, 118, 123, 128,
                            134, 139, 145, 151, 157, 163, 169, 175, 182, 188, 194, 201, 207, 214, 220, 227};
const QList<int> kCurveB = {26,  28,  31,  33,  35,  37,  39,  41,  43,  45,  47,  48,  50,  51,  53,  55,
                            56,  58,  60,  61,  63,  65,  66,  68,  70,  72,  74,  76,  78,  80,  82,  85,
                            87,  90,  93,  95,  98,  101, 104, 108, 111, 114, 118, 121, 125, 129, 133, 137,
                            142, 147, 153, 159, 166, 173, 180, 188, 196, 204, 213, 221, 229, 238, 246, 255};
const QList<int> kCurveC = {25,  29,  32,  36,  40,  43,  47,  51,  54,  58,  61,  65,  69,  72,  76,  80,
                            83,  87,  91,  94,  98,  102, 105, 109, 112, 116, 120, 123, 127, 131, 134, 138,
                            142, 145, 149, 153, 156, 160, 163, 167, 171, 174, 178, 182, 185, 189, 193, 196,
                            200, 204, 207, 211, 214, 218, 222, 225, 229, 233, 236, 240, 244, 247, 251, 255};

// A new type falls through to kCurveA unless it is given a branch here.
QList<int> curveOf(int type) {
    if (type == Corvane)
        return kCurveB;
    if (type == Qdf010V || type == QdfDali)
        return kCurveC;
    // This type gets the same four levels 16 times instead of a rising curve: address 64 holds
    // 255, 65 holds 196, 66 holds 127, 67 holds 64, and 68 starts again with 255.
    if (type == Kvdmx) {
        QList<int> scenes;
        for (int j = 0; j < 16; ++j)
            scenes << 255 << 196 << 127 << 64;
        return scenes;
    }
    return kCurveA;
}

using Writes = QList<std::pair<int, int>>;

// The reset's writes, row by row as the module makers list them.
Writes expectedWrites(int type, bool profile) {
    // The order of the rows matters as much as their values, because the tests compare whole lists
    // of lines. It is not the order of the addresses: 51 and 52 come before 20, for example. Kvcub
    // has other values in several shared rows, and a few rows of its own.
    const bool cub = type == Kvcub;
    Writes writes = {{1, 255}, {2, cub ? 128 : 191}, {3, cub ? 0 : 127},
                     {4, 64},  {9, cub ? 0 : 255},   {10, 214}};
    // Five rows for this type alone, sent between addresses 10 and 20. The progress bar leaves
    // room for them with the other types too.
    if (type == Kvvfr)
        writes << std::pair{11, 127} << std::pair{12, 0} << std::pair{13, 0} << std::pair{51, 0}
               << std::pair{52, 0};
    writes << std::pair{20, 0} << std::pair{21, 0} << std::pair{22, 0} << std::pair{23, 255}
           << std::pair{24, 0};
    // Address 26 gets 0 for QdfDali and Kvcub, and 1 for the other types.
    writes << std::pair{26, type == QdfDali || cub ? 0 : 1};
    if (type == Corvane)
        writes << std::pair{27, 48};
    // Kvcub sends 31 and 33 before 30, so its rows cannot be sorted or merged with the shared ones
    // without changing the expected lines.
    if (cub)
        writes << std::pair{28, 255} << std::pair{29, 255} << std::pair{31, 182} << std::pair{33, 28};
    else
        writes << std::pair{28, 20} << std::pair{29, 20};
    writes << std::pair{30, 255} << std::pair{32, 1};
    // Both branches end with the same three rows. Kvcub differs in the values at 34 and 36 and has
    // an additional row for 35.
    if (cub)
        writes << std::pair{34, 1} << std::pair{35, 0} << std::pair{36, 0} << std::pair{40, 31}
               << std::pair{48, 43} << std::pair{50, 43};
    else
        writes << std::pair{34, 20} << std::pair{36, 40} << std::pair{40, 31} << std::pair{48, 43}
               << std::pair{50, 43};
    // Eight more rows for this type, placed after address 50 and before the closing rows 61 to 63.
    if (type == Kvvir)
        for (const auto& write :
             Writes{{38, 5}, {41, 0}, {42, 1}, {43, 2}, {44, 3}, {45, 4}, {46, 32}, {47, 33}})
            writes << write;
    writes << std::pair{61, 0} << std::pair{62, 0} << std::pair{63, 0};
    // The curve comes last, with value k at address 64 + k. Kvvfr has 29 rows before it, so its
    // reset with the profile makes 93 writes.
    if (profile) {
        const QList<int> curve = curveOf(type);
        for (int k = 0; k < 64; ++k)
            writes << std::pair{64 + k, curve[k]};
    }
    return writes;
}

// Each pair becomes two lines, the address first: {1, 255} gives "add: 1" and "dat: 255".
QStringList linesOf(const Writes& writes) {
    QStringList lines;
    for (const auto& [address, value] : writes)
        lines << QStringLiteral("add: %1").arg(address) << QStringLiteral("dat: %1").arg(value);
    return lines;
}

class RestoreWindowTest : public test::ServiceWindowsFixture {
  protected:
    // Goes through the main menu's item, as a user would. The address is loaded first because the
    // reset goes to the main window's room and channel. The result is null if the window is not
    // there or has another class.
    RestoreWindow* open() {
        loadAt(kRoom, kChannelEntry);
        menuItem(QStringLiteral("mnuRestore"))->trigger();
        processPendingEvents();
        return qobject_cast<RestoreWindow*>(window(QStringLiteral("frmRestore")));
    }
    static void choose(int type, bool profile) {
        control<QComboBox>(QStringLiteral("frmRestore"), QStringLiteral("Combo1"))->setCurrentIndex(type);
        control<QCheckBox>(QStringLiteral("frmRestore"), QStringLiteral("Check1"))->setChecked(profile);
    }
    // Records the dialog's line and bar, and the window's state, as each memory line arrives.
    void watchProgress() {
        // Each call starts a fresh record, but the handler is added only once, since a second one
        // would record every address line twice.
        progress_.clear();
        if (watching_)
            return;
        watching_ = true;
        cable.sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
            const auto* dialog = WindowRegistry::loaded<UploadingDialog>();
            // One entry per write, for example "add: 1|Restoring Scene Values..|1|off". Data lines
            // and the "ch:" and "ro:" lines are left out, so an entry's index equals the index of
            // its row.
            if (line.startsWith(QStringLiteral("add:")))
                progress_ << QStringLiteral("%1|%2|%3|%4")
                                 .arg(line, dialog->label()->text())
                                 .arg(dialog->progressBar()->value())
                                 .arg(window(QStringLiteral("frmRestore"))->isEnabled() ? "on" : "off");
            return std::nullopt;
        });
    }
    const QStringList& progress() const { return progress_; }

  private:
    QStringList progress_;
    bool watching_ = false;
};

// The texts are compared in order, because the other tests choose a type by its index. The ticked
// box matters too: a test that does not call choose resets with the profile.
TEST_F(RestoreWindowTest, LoadsWithTheTypesAndTheProfileTicked) {
    RestoreWindow* restore = open();
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->windowTitle(), QStringLiteral("Restore Defaults"));
    auto* combo = control<QComboBox>(QStringLiteral("frmRestore"), QStringLiteral("Combo1"));
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    QStringList expected;
    for (const char* text : kTypeTexts)
        expected << QString::fromLatin1(text);
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("frmRestore"), QStringLiteral("Check1"))->isChecked());
    EXPECT_EQ(control<QAbstractButton>(QStringLiteral("frmRestore"), QStringLiteral("cmdRestore"))->text(),
              QStringLiteral("Restore Defaults"));
    EXPECT_EQ(test::clippedTexts(restore), QStringList());
    restore->grab().save(QStringLiteral("/tmp/frmRestore.png"));
}

// Runs all nine types with and without the profile in a single window. The received lines and the
// messages are cleared for each round, while the module's memory carries over from one round to
// the next.
TEST_F(RestoreWindowTest, EveryTypeWritesItsRowsAndCurveAfterTheAddressLines) {
    ASSERT_NE(open(), nullptr);
    for (int type = Qdl; type <= Kvdmx; ++type) {
        for (const bool profile : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 profile %2").arg(kTypeTexts[type]).arg(profile).toStdString());
            choose(type, profile);
            cable.sim.clearReceived();
            env.messages.clear();
            // Queued before the click, because the warning is asked and answered while the click
            // is being handled.
            env.messages.answers = {MessageAnswer::Yes};
            click(QStringLiteral("frmRestore"), QStringLiteral("cmdRestore"));

            ASSERT_EQ(env.messages.shown().size(), 1);
            const MessageRequest& warning = env.messages.shown().first();
            EXPECT_EQ(warning.text,
                      QStringLiteral("WARNING: The '%1 (s)' whose address is Room %2, Channel %3 "
                                     "Will be reset to factory default values.  Are you sure?")
                          .arg(kTypeTexts[type])
                          .arg(kRoom)
                          .arg(kChannelEntry));
            EXPECT_EQ(warning.title, QStringLiteral("Factory Reset"));
            EXPECT_EQ(warning.buttons, MessageButtons::YesNo);
            EXPECT_EQ(warning.icon, MessageIcon::Question);

            // The address lines go out ahead of the rows, channel before room and without a space:
            // "ch:3", then "ro:12".
            const Writes writes = expectedWrites(type, profile);
            const QStringList expected =
                QStringList{QStringLiteral("ch:%1").arg(kChannelEntry), QStringLiteral("ro:%1").arg(kRoom)} +
                linesOf(writes);
            EXPECT_EQ(lines(), expected);
            for (const auto& [address, value] : writes)
                EXPECT_EQ(cable.sim.moduleMemory(kRoom, kChannelEntry, address), value) << address;

            const auto* dialog = WindowRegistry::loaded<UploadingDialog>();
            // The bar counts the rows of all types together, which cover 41 addresses, whatever
            // type is chosen. It ends one past the last row, at 42, or at 42 + 64 = 106 with the
            // profile, and its maximum is one higher still.
            EXPECT_EQ(dialog->progressBar()->maximum(), profile ? 107 : 43);
            EXPECT_EQ(dialog->progressBar()->value(), profile ? 106 : 42);
            // The dialog stays loaded after the reset, hidden and with its caption cleared, which
            // is why it can still be read here.
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->label()->text(), QString());
            EXPECT_TRUE(window(QStringLiteral("frmRestore"))->isEnabled());
            EXPECT_TRUE(mainWindow()->isEnabled());
        }
    }
}

// The main window's room box left holding a fraction when the user switches here (its typing passed
// through room 4 on the way): the question names the room in force, and the factory settings go to that
// room's module, not to room 4's.
TEST_F(RestoreWindowTest, TheQuestionAndTheResetGoToTheMainRoomInForce) {
    RestoreWindow* restore = open();
    ASSERT_NE(restore, nullptr);
    choose(Qdl, false);
    const auto* roomBox = mainWindow()->findChild<QLineEdit*>(QStringLiteral("Text2"));
    // Typing "4.5" passes through "4", a valid room, before the text becomes a fraction. Room 12
    // must stay in force all the same, both in the question and in the writes.
    retypeMainRoomBoxAndSwitchTo(QStringLiteral("4.5"), restore);
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    test::clickControl(control<QPushButton>(QStringLiteral("frmRestore"), QStringLiteral("cmdRestore")));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(
        env.messages.shown().first().text,
        QStringLiteral("WARNING: The '%1 (s)' whose address is Room %2, Channel %3 Will be reset to factory "
                       "default values.  Are you sure?")
            .arg(kTypeTexts[Qdl])
            .arg(kRoom)
            .arg(kChannelEntry));
    // Memory that was not written reads 0. Address 1, for instance, must hold 255 in room 12 and
    // still 0 in room 4.
    for (const auto& [address, value] : expectedWrites(Qdl, false)) {
        EXPECT_EQ(cable.sim.moduleMemory(kRoom, kChannelEntry, address), value) << address;
        EXPECT_EQ(cable.sim.moduleMemory(4, kChannelEntry, address), 0) << address;
    }
    // The unfinished text stays in the box; the reset does not replace it with the room in force.
    EXPECT_EQ(roomBox->text(), QStringLiteral("4.5"));
    EXPECT_EQ(test::clippedTexts(restore), QStringList());
}

TEST_F(RestoreWindowTest, CaptionsAndBarFollowTheRows) {
    ASSERT_NE(open(), nullptr);
    // Must run before the click, as the entries are taken while the lines arrive.
    watchProgress();
    choose(Kvvfr, true);
    env.messages.answers = {MessageAnswer::Yes};
    click(QStringLiteral("frmRestore"), QStringLiteral("cmdRestore"));
    const QStringList& seen = progress();
    // The 29 rows of Kvvfr and the 64 curve values, one entry for each.
    ASSERT_EQ(seen.size(), 29 + 64);
    EXPECT_EQ(seen[0], QStringLiteral("add: 1|Restoring Scene Values..|1|off"));
    EXPECT_EQ(seen[5], QStringLiteral("add: 10|Restoring Settings..|6|off"));
    EXPECT_EQ(seen[6], QStringLiteral("add: 11|Restoring Volt Free Options|7|off"));
    // Address 20 still shows the volt-free caption, so a caption stays until a later group sets
    // its own.
    EXPECT_EQ(seen[11], QStringLiteral("add: 20|Restoring Volt Free Options|12|off"));
    // This is the 29th row but the bar stands at 41. The 12 places between are rows of other
    // types: 27, 31, 33, 35 and the eight of Kvvir.
    EXPECT_EQ(seen[28], QStringLiteral("add: 63|Restoring Startup Values|41|off"));
    EXPECT_EQ(seen[29], QStringLiteral("add: 64|Restoring Profile..|42|off"));
    // The main window is disabled once and enabled once over the whole reset, not for each row.
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(env.messages.shown().size() == 1) << "no message at the end";

    // Another type keeps the previous caption where the volt-free and IR groups are skipped, and the
    // bar still counts them.
    cable.sim.clearReceived();
    watchProgress();
    choose(Kvdmx, true);
    env.messages.answers = {MessageAnswer::Yes};
    click(QStringLiteral("frmRestore"), QStringLiteral("cmdRestore"));
    // The bar jumps from 6 at address 10 to 12 at address 20, passing the five volt-free places.
    // This type has 24 rows, so its first scene value is entry 24, at the same bar position 42 as
    // for Kvvfr.
    EXPECT_EQ(progress()[6], QStringLiteral("add: 20|Restoring Settings..|12|off"));
    EXPECT_EQ(progress()[24], QStringLiteral("add: 64|Restoring Default Scenes..|42|off"));
}

TEST_F(RestoreWindowTest, AnythingButYesSendsNothing) {
    ASSERT_NE(open(), nullptr);
    env.messages.answers = {MessageAnswer::No};
    click(QStringLiteral("frmRestore"), QStringLiteral("cmdRestore"));
    EXPECT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(lines(), QStringList());
    // The progress dialog is not even created, and the main window was never disabled: both happen
    // only after a Yes.
    EXPECT_EQ(WindowRegistry::loaded<UploadingDialog>(), nullptr);
    EXPECT_TRUE(window(QStringLiteral("frmRestore"))->isEnabled());
    EXPECT_TRUE(mainWindowEnabled.isEmpty());
}

TEST_F(RestoreWindowTest, ASilentInterfaceShowsOneMessageAndGivesTheWindowsBack) {
    ASSERT_NE(open(), nullptr);
    cable.sim.setFault(sim::Fault::Silence);
    env.messages.answers = {MessageAnswer::Yes};
    click(QStringLiteral("frmRestore"), QStringLiteral("cmdRestore"));
    // The first text is compared with itself, as the warning's words are covered by another test.
    // What counts here is that exactly two messages follow it, the failure and then the notice
    // about a partial upload.
    EXPECT_EQ(env.messages.texts(),
              (QStringList{env.messages.texts().value(0),
                           QStringLiteral("Communication Failure.  Check COMM port and try again."),
                           QStringLiteral("The module holds a partial upload of the factory settings.  "
                                          "Please repeat the upload.")}));
    EXPECT_FALSE(gTransferOk);
    // The address lines, then the first memory line that got no answer: nothing more.
    EXPECT_EQ(lines().size(), 3);
    // Taken with value, which gives an empty string if fewer lines came, so the check fails
    // without reading past the end.
    EXPECT_EQ(lines().value(2), QStringLiteral("add: 1"));
    const auto* dialog = WindowRegistry::loaded<UploadingDialog>();
    EXPECT_FALSE(dialog->isVisible());
    // The profile is ticked by default, so the bar's end is 106, although no write was answered.
    EXPECT_EQ(dialog->progressBar()->value(), 106) << "the bar still runs to its end";
    EXPECT_TRUE(window(QStringLiteral("frmRestore"))->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
}

// The same writes through the program's COM port, with the installation at the far end of a pty.
class RestoreOverPtyTest : public RestoreWindowTest {
  protected:
    // Runs before the test body, so the link is already off when the window opens and the lines
    // have to take the COM port.
    void SetUp() override {
        // The cable's fake link stays disconnected: the COM port carries the lines.
        gFtdiConnected = false;
    }
    test::SimOnComPort comPort{env};
};

TEST_F(RestoreOverPtyTest, WritesTheRowsAndCurveAfterTheAddressLines) {
    struct Case {
        int type;
        bool profile;
        MessageAnswer answer;
    };
    // "No" first: the module's memory is still blank for the cases after it to fill.
    const Case cases[] = {{Qdl, true, MessageAnswer::No},
                          {Kvcub, false, MessageAnswer::Yes},
                          {Kvvfr, true, MessageAnswer::Yes}};
    // The window and the port are opened once for all the cases. Received lines and messages are
    // cleared for each case, but the module's memory is not.
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(comPort.open());
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 profile %2 answer %3")
                         .arg(kTypeTexts[c.type])
                         .arg(c.profile)
                         .arg(static_cast<int>(c.answer))
                         .toStdString());
        choose(c.type, c.profile);
        comPort.sim.clearReceived();
        env.messages.clear();
        env.messages.answers = {c.answer};
        click(QStringLiteral("frmRestore"), QStringLiteral("cmdRestore"));
        EXPECT_EQ(env.messages.shown().size(), 1) << "the warning only";
        EXPECT_TRUE(window(QStringLiteral("frmRestore"))->isEnabled());

        if (c.answer != MessageAnswer::Yes) {
            // Whatever was sent would have had one idle grace to reach the installation.
            waitFor([] { return false; }, 1);
            // The checks read comPort.sim, the installation behind the pty, and not the cable's
            // simulation that the other tests use.
            EXPECT_EQ(comPort.sim.receivedLines(), QStringList());
            EXPECT_EQ(comPort.sim.moduleMemory(kRoom, kChannelEntry, 1), 0);
            continue;
        }
        const Writes writes = expectedWrites(c.type, c.profile);
        const QStringList expected =
            QStringList{QStringLiteral("ch:%1").arg(kChannelEntry), QStringLiteral("ro:%1").arg(kRoom)} +
            linesOf(writes);
        EXPECT_EQ(comPort.sim.receivedLines(), expected);
        for (const auto& [address, value] : writes)
            EXPECT_EQ(comPort.sim.moduleMemory(kRoom, kChannelEntry, address), value) << address;
        // Address 64 is still 0 only because the case without the profile comes before the one
        // that writes the curve, so these two cases must keep their order.
        if (!c.profile) {
            EXPECT_EQ(comPort.sim.moduleMemory(kRoom, kChannelEntry, 64), 0)
                << "no curve without the profile";
        }
        EXPECT_TRUE(gTransferOk);
        EXPECT_TRUE(mainWindow()->isEnabled());
    }
}

// The cable pulled as the main window's address goes out: the restore fails within a second of the
// pull, as the link knows at once, and says so.
TEST_F(RestoreOverPtyTest, ACablePulledAtTheAddressLinesIsAFailureSaidWithinASecond) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(comPort.open());
    choose(Kvcub, false);
    // The value -1 means that the cable has not been pulled yet. It limits the handler to one
    // pull, and the later check that it is at least 0 proves that the pull took place.
    qint64 pulledAtMs = -1;
    comPort.sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        // "ch:" is the first line of a reset, so the link is gone before any memory line could be
        // sent.
        if (pulledAtMs < 0 && line.startsWith(QStringLiteral("ch:"))) {
            pulledAtMs = env.clock.nowMs();
            comPort.pullCable();
        }
        return std::nullopt;
    });
    env.messages.answers = {MessageAnswer::Yes};
    click(QStringLiteral("frmRestore"), QStringLiteral("cmdRestore"));
    ASSERT_GE(pulledAtMs, 0);
    // Measured after the click returns, so the second covers the whole rest of the reset and not
    // just the detection of the pull.
    EXPECT_LT(env.clock.nowMs() - pulledAtMs, 1000);
    EXPECT_TRUE(env.messages.texts().contains(
        QStringLiteral("Communication Failure.  Check COMM port and try again.")))
        << env.messages.texts().join(u'|').toStdString();
    // The failure must also be left in the global flag, and both windows must be usable again
    // although the link went away in the middle of the reset.
    EXPECT_FALSE(gTransferOk);
    EXPECT_TRUE(window(QStringLiteral("frmRestore"))->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
}

}  // namespace
