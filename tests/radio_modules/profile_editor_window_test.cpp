// The Profile Editor against the simulated installation and the default project: the read-only rules,
// Add and Delete with their messages, the curve stored when its row is left (and kept when the name box
// is left), picking points and the interpolation range, and the upload and profile switch on the wire.
#include "radio_modules_fixture.h"

#include "../database/database_test_support.h"
#include "common/program_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/uploading_dialog.h"
#include "profile_chart.h"
#include "profile_editor_window.h"
#include "shell/control_panel.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <optional>

using namespace kestal;
using radio::ProfileEditorWindow;

namespace {

// The name ends in the exact "(Read Only)", which is what makes this profile protected.
const QString kReadOnlyName = QStringLiteral("Linear (Read Only)");

// A curve text of levels: the given ones first, 0 after them.
QString curveText(const QList<int>& levels) {
    // At most 64 levels may be given, since each one is written straight into the array by its
    // index.
    radio::ProfileCurve curve{};
    for (int i = 0; i < levels.size(); ++i)
        curve[i] = levels[i];
    return radio::encodeProfileCurveText(curve);
}

// Drives the editor through its real controls, found by object name, and reads the Profiles table
// directly. That lets a test tell what is shown from what is stored.
class ProfileEditorWindowTest : public test::RadioModulesFixture {
  protected:
    // Starts the program, sets the room and opens the editor from the menu. Lines and messages are
    // cleared last, so a test sees only what its own actions cause. Rows put in with
    // insertProfile() must be there before this call to be in the list the tests click on.
    ProfileEditorWindow* open(const QString& mainRoom = QStringLiteral("7")) {
        loadProgram();
        loadedControlPanel()->setRoomText(mainRoom);
        runMenu(QStringLiteral("mnuProfile"));
        clearLines();
        env.messages.clear();
        return window();
    }
    // Looks the window up on each call, so it is null once the editor is unloaded and finds the
    // new one after it is opened again.
    static ProfileEditorWindow* window() { return WindowRegistry::loaded<ProfileEditorWindow>(); }
    template <class W>
    static W* control(const QString& name) {
        // The editor must be loaded, as the window pointer is used unchecked. A wrong name or
        // widget type gives null.
        return window()->findChild<W*>(name);
    }
    static QListWidget* profiles() { return control<QListWidget>(QStringLiteral("lstProfiles")); }
    static QStringList profileNames() {
        QStringList names;
        for (int i = 0; i < profiles()->count(); ++i)
            names << profiles()->item(i)->text();
        return names;
    }
    static void chooseProfile(int entry) {
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not
        // to the list itself. Pending events are then run, so the row change and the storing of
        // the row just left are done before the test goes on.
        QTest::mouseClick(profiles()->viewport(), Qt::LeftButton, {},
                          profiles()->visualItemRect(profiles()->item(entry)).center());
        processPendingEvents();
    }
    void press(const QString& button) { click(window(), button); }
    // The values go into the SQL text unescaped, so neither may contain an apostrophe. For curve
    // data that rules out level 7, whose code is 32 + 7 = 39.
    void insertProfile(const QString& name, const QString& data) {
        test::sqliteQuery(defaultDatabase(),
                          QStringLiteral("INSERT INTO Profiles (\"Profile Name\", data) VALUES ('%1', '%2')")
                              .arg(name, data));
    }
    // Each row reads as "name|data". Ordering by rowid puts the newest profile last, which the
    // tests rely on when they call last().
    QStringList storedProfiles() const {
        return rows(QStringLiteral("SELECT \"Profile Name\", data FROM Profiles ORDER BY rowid"));
    }
    static QSlider* slider(const QString& name) { return control<QSlider>(name); }
    // Moves the level slider as the user does.
    static void setLevel(int level) {
        slider(QStringLiteral("Slider1"))->setFocus();
        // The slider holds the negated level: level 49 is value -49.
        slider(QStringLiteral("Slider1"))->setValue(-level);
    }
    // Point p is written to address 63 + p, so points 1 to 64 fill addresses 64 to 127. A 0 to
    // address 63 ends the upload, which makes 65 pairs of lines in all.
    static QStringList uploadLines(const radio::ProfileBytes& bytes) {
        QStringList expected;
        for (int point = 1; point <= radio::kProfilePoints; ++point)
            expected << QStringLiteral("add: %1").arg(63 + point)
                     << QStringLiteral("dat: %1").arg(bytes[point - 1]);
        return expected << QStringLiteral("add: 63") << QStringLiteral("dat: 0");
    }
};

TEST_F(ProfileEditorWindowTest, TheSeededProfileIsReadOnlyUntilEveryProfileIsEditable) {
    // Set before opening, so the check below proves that loading resets the flag and not merely
    // that it starts out false.
    gEditAllProfiles = true;
    ProfileEditorWindow* editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(gEditAllProfiles) << "loading clears it";
    EXPECT_EQ(editor->objectName(), QStringLiteral("ProfileEditor"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("KIVO Profile Editor"));
    EXPECT_EQ(test::clippedTexts(editor), QStringList());
    EXPECT_EQ(profileNames(), QStringList{kReadOnlyName});
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text1"))->text(), kReadOnlyName);
    EXPECT_TRUE(editor->isProfileReadOnly());
    for (const char* name : {"Text1", "Slider1", "Command5"})
        EXPECT_FALSE(control<QWidget>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_EQ(editor->curve()[0], 0);
    EXPECT_EQ(editor->curve()[1], 2);
    EXPECT_EQ(editor->curve()[63], 100);
    EXPECT_EQ(editor->currentPoint(), 32);
    EXPECT_EQ(control<QListWidget>(QStringLiteral("List1"))->currentItem()->text(), QStringLiteral("32"));
    // Point 32 of the seeded line is 31 * 100 / 63 = 49.2, so level 49.
    EXPECT_EQ(slider(QStringLiteral("Slider1"))->value(), -49);
    EXPECT_EQ(control<QComboBox>(QStringLiteral("Combo1"))->currentText(), QStringLiteral("Sine Function"));

    // The read-only rule is checked before the confirmation, so exactly one message appears and
    // there is no question to answer.
    press(QStringLiteral("cmdDelete"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown().first().text, QStringLiteral("Profile is read only."));
    EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("Warning"));
    EXPECT_EQ(env.messages.shown().first().icon, MessageIcon::Information);

    // The console's flag takes effect when the profile is chosen again; the last row still stays.
    gEditAllProfiles = true;
    chooseProfile(0);
    EXPECT_FALSE(editor->isProfileReadOnly());
    EXPECT_TRUE(control<QWidget>(QStringLiteral("Slider1"))->isEnabled());
    env.messages.clear();
    // No answer is queued and the confirmation still goes through. The second message therefore
    // comes from the rule that the table keeps at least one profile, which holds even when every
    // profile is editable.
    press(QStringLiteral("cmdDelete"));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Delete current record.  Are you sure?",
                           "Can't delete the last record.  Edit it rather than deleting "
                           "it."}));
    EXPECT_EQ(storedProfiles().size(), 1);

    // Closing unloads it; the next opening (here by its name, as the console opens windows) clears the
    // flag again.
    EXPECT_TRUE(WindowRegistry::unload(editor));
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(WindowRegistry::open(QStringLiteral("ProfileEditor")));
    processPendingEvents();
    EXPECT_FALSE(gEditAllProfiles);
    EXPECT_TRUE(window()->isProfileReadOnly());
}

TEST_F(ProfileEditorWindowTest, AddAndDeleteWithTheirMessagesAndTheDefaultCurveStoredOnceShaped) {
    insertProfile(QStringLiteral("Stairs (read only)"), curveText({5, 10}));
    ProfileEditorWindow* editor = open();
    EXPECT_EQ(profileNames(), (QStringList{kReadOnlyName, "Stairs (read only)"}));
    chooseProfile(1);
    EXPECT_FALSE(editor->isProfileReadOnly()) << "other letter case";

    press(QStringLiteral("cmdAddPlate"));
    EXPECT_EQ(profileNames(), (QStringList{kReadOnlyName, "Stairs (read only)", "New Profile"}));
    // A new row stores a ten-character text, which is not a curve because it does not have 64
    // characters. The editor then shows the default curve for it.
    EXPECT_EQ(storedProfiles().last(), QStringLiteral("New Profile|updateList"));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The name "New Profile" may be in the table only once, so a second Add shows the message and
    // inserts nothing.
    press(QStringLiteral("cmdAddPlate"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(
        env.messages.shown().first().text,
        QStringLiteral("There is already a profile calles 'New Profile'.  Rename it before adding a new "
                       "profile"));
    EXPECT_EQ(env.messages.shown().first().icon, MessageIcon::Information);
    EXPECT_EQ(storedProfiles().size(), 3);

    chooseProfile(2);
    // The fraction shows that the default curve is used directly here. Read back from a stored
    // text, point 1 would be 2.
    EXPECT_DOUBLE_EQ(editor->curve()[0], 1.5625) << "default curve, unrounded";
    chooseProfile(0);
    EXPECT_EQ(storedProfiles().last(), QStringLiteral("New Profile|updateList")) << "only shown";
    // Shaped at point 32 alone, the default curve is stored with it.
    chooseProfile(2);
    // Entry 0 is None, so only point 32 moves and all the other points keep their default levels
    // for the check below.
    control<QComboBox>(QStringLiteral("Combo1"))->setCurrentIndex(0);
    setLevel(77);
    chooseProfile(0);
    // Taking everything after the first bar matters, because a curve may contain that character
    // itself. Level 92 has code 124, which is the bar, and point 59 of the default curve is 92.19
    // and so stored as 92.
    const QString stored = storedProfiles().last().section(QLatin1Char('|'), 1);
    ASSERT_EQ(stored.size(), 64);
    // The untouched points were rounded on storing, halves to even: 1.5625 became 2, 12.5 became
    // 12 and 37.5 became 38.
    for (const auto& [point, level] : {std::pair{1, 2}, {8, 12}, {24, 38}, {64, 100}})
        EXPECT_EQ(radio::decodeProfileCurveText(stored)->at(point - 1), level) << point;

    // Delete: Cancel keeps it; deleting the last entry selects the first.
    chooseProfile(2);
    env.messages.clear();
    // One answer is queued for the first Delete. The second finds none left, and its confirmation
    // goes through.
    env.messages.answers = {MessageAnswer::Cancel};
    press(QStringLiteral("cmdDelete"));
    EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("Delete Confirm"));
    EXPECT_EQ(storedProfiles().size(), 3);
    press(QStringLiteral("cmdDelete"));
    EXPECT_EQ(profileNames(), (QStringList{kReadOnlyName, "Stairs (read only)"}));
    // The deleted profile was the last of three, so no later row can take its place. The selection
    // goes back to the first row, and the name box must follow it.
    EXPECT_EQ(profiles()->currentRow(), 0);
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text1"))->text(), kReadOnlyName);
}

TEST_F(ProfileEditorWindowTest, EditsStayThroughTheNameBoxAndAreStoredWhenTheRowIsLeft) {
    // An all-zero curve, so that any level above 0 in this test comes from an edit.
    insertProfile(QStringLiteral("Hall"), curveText({}));
    ProfileEditorWindow* editor = open();
    chooseProfile(1);
    auto* mode = control<QComboBox>(QStringLiteral("Combo1"));
    mode->setCurrentIndex(0);  // None: only the current point moves
    // The current point is still 32 after opening, which is index 31 in the curve.
    setLevel(80);
    EXPECT_EQ(editor->curve()[31], 80);
    EXPECT_EQ(editor->curve()[30], 0);
    EXPECT_EQ(editor->levelPopupText(), QStringLiteral(" 80%"));

    mode->setCurrentIndex(1);  // Straight Line over 1..64 towards point 64 at 0
    setLevel(100);
    // The start is point 1 at level 0 and the current point is 32 at 100, so point 17 is 16 of 31
    // steps along: 51.6, rounded to 52.
    EXPECT_EQ(editor->curve()[16], 52) << "point 17: Round(16 * 100 / 31)";

    // Leaving the name box keeps the edit (it is stored into the row first).
    auto* name = control<QLineEdit>(QStringLiteral("Text1"));
    // Focus has to go into the name box first, so that moving it to the point list really counts
    // as leaving the box.
    name->setFocus();
    processPendingEvents();
    control<QListWidget>(QStringLiteral("List1"))->setFocus();
    processPendingEvents();
    EXPECT_EQ(editor->curve()[31], 100);
    // The edit so far lives only in the editor. The table still has the inserted zeros, and the
    // write comes when another profile is chosen.
    EXPECT_EQ(storedProfiles().last(), QStringLiteral("Hall|") + curveText({})) << "not left yet";

    chooseProfile(0);
    const QString stored = storedProfiles().last().section(QLatin1Char('|'), 1);
    EXPECT_EQ(radio::decodeProfileCurveText(stored)->at(31), 100);
    // Level 100 has code 132, which is U+201E in Windows-1252. This checks the stored character
    // itself, beyond what decoding it shows.
    EXPECT_EQ(stored.at(31), QChar(0x201E));
}

// A name longer than the name box's cap of 50 is shown whole, and choosing it and another profile and
// closing the editor leave the table as it was (the curves only shown too). Typing still edits it: the
// cap is the shown name's length while it is shown, so the name can be shortened, not lengthened.
TEST_F(ProfileEditorWindowTest, ALongNameIsShownWholeAndLeftAsStoredUntilTyped) {
    const QString longName = QStringLiteral("Stairs and landing, first floor, north wing, evening");
    const QString name = longName + QStringLiteral(" dimmers");
    // Ten characters more than the usual cap of 50. QLineEdit cuts a text to its maximum length,
    // so the name can be shown whole only if the cap is raised for it.
    ASSERT_EQ(name.size(), 60);
    insertProfile(name, curveText({5, 10}));
    // These 11 characters are not a curve, so the default is shown for this row. Storing that
    // default merely because the row was looked at would destroy the text.
    insertProfile(QStringLiteral("Hall"), QStringLiteral("not a curve"));
    ProfileEditorWindow* editor = open();
    // Taken after opening, so only choosing rows and closing are held against it. Those are the
    // moments when the editor could write a row back.
    const QString before = test::sqliteDump(defaultDatabase());
    auto* box = control<QLineEdit>(QStringLiteral("Text1"));
    chooseProfile(1);
    EXPECT_EQ(box->text(), name);
    EXPECT_EQ(test::clippedTexts(editor), QStringList());
    chooseProfile(2);
    EXPECT_EQ(box->maxLength(), 50) << "a shorter name gives the box its cap back";
    chooseProfile(1);
    chooseProfile(0);
    editor->close();
    processPendingEvents();
    EXPECT_EQ(test::sqliteDump(defaultDatabase()), before);
    EXPECT_TRUE(env.messages.shown().isEmpty());

    open();
    chooseProfile(1);
    // The editor was closed and opened again, so the box has to be looked up in the new window.
    box = control<QLineEdit>(QStringLiteral("Text1"));
    // One character is removed and two are typed. The shown name sets the cap at 60, so 59
    // characters leave room for "Z" and the "Y" is dropped.
    test::editAtEnd(box, 1, QStringLiteral("ZY"));
    EXPECT_EQ(box->text(), name.chopped(1) + QLatin1Char('Z')) << "no longer than shown";
    chooseProfile(2);
    // The typed name is stored when the row is left, with its curve text unchanged. The other row,
    // once more only shown, keeps its text.
    EXPECT_EQ(storedProfiles()[1], name.chopped(1) + QStringLiteral("Z|") + curveText({5, 10}));
    EXPECT_EQ(storedProfiles()[2], QStringLiteral("Hall|not a curve"));
}

TEST_F(ProfileEditorWindowTest, PointsFollowTheChartTheListAndTheSliderRange) {
    ProfileEditorWindow* editor = open();
    auto* chart = window()->findChild<radio::ProfileChart*>(QStringLiteral("MSChart1"));
    // Clicking a point in the chart must move the point list and both sliders with it. Below, the
    // same is checked starting from the list and then from the slider.
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->pointPosition(64).toPoint());
    EXPECT_EQ(editor->currentPoint(), 64);
    EXPECT_EQ(control<QListWidget>(QStringLiteral("List1"))->currentItem()->text(), QStringLiteral("MAX"));
    EXPECT_EQ(slider(QStringLiteral("Slider2"))->value(), 64);
    EXPECT_EQ(slider(QStringLiteral("Slider1"))->value(), -100);
    control<QListWidget>(QStringLiteral("List1"))->setCurrentRow(0);
    EXPECT_EQ(slider(QStringLiteral("Slider2"))->value(), 1);
    EXPECT_EQ(slider(QStringLiteral("Slider1"))->value(), 0);
    slider(QStringLiteral("Slider2"))->setValue(32);
    EXPECT_EQ(editor->pointPopupText(), QStringLiteral(" 50%"));

    // The steps build on each other. A Shift press at 10 starts the range there and a Shift
    // release at 40 ends it, while a Shift release at 5, below the start, is ignored. A plain
    // release at 5 moves the range down to 5..35, still 30 wide, one at 50 stretches only the end,
    // and one at 20, inside the range, changes nothing. Ctrl with Shift does not count as Shift.
    struct Step {
        int value;
        Qt::KeyboardModifiers modifiers;
        bool down;
        int start;
        int end;
    } steps[] = {{10, Qt::ShiftModifier, true, 10, 10},
                 {40, Qt::ShiftModifier, false, 10, 40},
                 {5, Qt::ShiftModifier, false, 10, 40},
                 {5, Qt::NoModifier, false, 5, 35},
                 {50, Qt::NoModifier, false, 5, 50},
                 {20, Qt::NoModifier, false, 5, 50},
                 {30, Qt::ControlModifier | Qt::ShiftModifier, true, 5, 50}};
    for (const Step& step : steps) {
        // The slider value is set before the mouse call, because the call passes only the
        // modifiers and the position is taken from the editor.
        slider(QStringLiteral("Slider2"))->setValue(step.value);
        if (step.down)
            editor->slider2MouseDown(step.modifiers);
        else
            editor->slider2MouseUp(step.modifiers);
        EXPECT_EQ(editor->range().start, step.start) << step.value;
        EXPECT_EQ(editor->range().end, step.end) << step.value;
    }
    // The button puts the range back to the full curve, 1 to 64.
    press(QStringLiteral("Command4"));
    EXPECT_EQ(editor->range().start, 1);
    EXPECT_EQ(editor->range().end, 64);
}

TEST_F(ProfileEditorWindowTest, UploadSendsTheModuleBytesAndClosesWithByte63) {
    // The asterisk matters: with it the six levels go out unsmoothed and give the hand-computed
    // bytes below, such as 10 * 2.55 = 25.5, sent as 26. The second profile has none and is
    // smoothed.
    insertProfile(QStringLiteral("*Steps"), curveText({10, 30, 50, 70, 90, 100}));
    insertProfile(QStringLiteral("Smooth"), curveText({0, 0, 0, 0, 100, 100, 100}));
    ProfileEditorWindow* editor = open(QStringLiteral("9"));
    EXPECT_EQ(profileNames().size(), 3);
    chooseProfile(1);
    // Straight Line replaces the Sine Function that the editor opens with, because in sine mode a
    // name with an asterisk can still be smoothed.
    control<QComboBox>(QStringLiteral("Combo1"))->setCurrentIndex(1);
    watchMainWindow();
    press(QStringLiteral("Command1"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown().first().title, QStringLiteral("Uploading Warning"));
    EXPECT_EQ(env.messages.shown().first().icon, MessageIcon::Exclamation);
    EXPECT_EQ(env.messages.shown().first().text.count(QStringLiteral("\r\n")), 3);
    const QStringList sent = lines();
    ASSERT_EQ(sent.size(), 2 * 65);
    EXPECT_EQ(sent.mid(0, 12),
              (QStringList{"add: 64", "dat: 26", "add: 65", "dat: 76", "add: 66", "dat: 128", "add: 67",
                           "dat: 178", "add: 68", "dat: 230", "add: 69", "dat: 255"}));
    // The 63 pairs before this take 126 lines. What remains is point 64 at address 127 and the
    // closing 0 to address 63.
    EXPECT_EQ(sent.mid(126), (QStringList{"add: 127", "dat: 0", "add: 63", "dat: 0"}));
    const int channel = cable.sim.currentChannel();
    // Address 65 is point 2, whose level 30 becomes byte 76. This checks that the module in room 9
    // really holds it, not only that the line was sent.
    EXPECT_EQ(cable.sim.moduleMemory(9, channel, 65), 76);
    // The main window is disabled once during the upload and enabled again after it, in that
    // order.
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(editor->isEnabled());

    // Without "*" the curve is smoothed ten times first, in the chart as well.
    chooseProfile(2);
    radio::ProfileCurve expected = *radio::decodeProfileCurveText(curveText({0, 0, 0, 0, 100, 100, 100}));
    // This call also smooths the expected curve in place, so the same variable can be compared
    // with the editor's curve at the end.
    const radio::ProfileBytes bytes = radio::profileUploadBytes(expected, 10);
    clearLines();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(), uploadLines(bytes));
    EXPECT_EQ(editor->curve(), expected);
}

// The editor's close box pressed while the seventh point goes out (after 6 of 64).
TEST_F(ProfileEditorWindowTest, ClosingTheEditorDuringTheUploadAsksFirst) {
    insertProfile(QStringLiteral("*Steps"), curveText({10, 30, 50, 70, 90, 100}));
    radio::ProfileCurve curve = *radio::decodeProfileCurveText(curveText({10, 30, 50, 70, 90, 100}));
    const radio::ProfileBytes bytes = radio::profileUploadBytes(curve, 0);
    const QString partial = QStringLiteral(
        "The module holds a partial upload of the dimming profile.  Please repeat the upload.");
    // A guarded pointer, because closing the editor may delete it. It turns null by itself, which
    // is how the Yes case is checked.
    QPointer<ProfileEditorWindow> editor;
    std::optional<bool> accepted;
    // Runs while the editor is in the middle of its upload, so the close request arrives from
    // inside the sending loop. Address 70 is point 7. The result is kept in a variable that also
    // makes sure the editor is closed only once in each round, and returning no reply leaves the
    // answer to the simulation.
    cable.sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("add: 70") && editor && !accepted)
            accepted = editor->close();
        return std::nullopt;
    });
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        editor = open(QStringLiteral("9"));
        ASSERT_NE(editor, nullptr);
        // The handler is added once and serves both rounds, so its result must be empty again for
        // it to act in the second.
        accepted.reset();
        chooseProfile(1);
        control<QComboBox>(QStringLiteral("Combo1"))->setCurrentIndex(1);
        // Answers are used in order: Ok for the upload warning, then the one under test for the
        // question that closing asks.
        env.messages.answers = {MessageAnswer::Ok, answer};
        press(QStringLiteral("Command1"));
        processPendingEvents();
        // Processing events does not by itself run a deferred delete asked for outside a running
        // event loop, so it is sent explicitly. Without this the editor could still exist when the
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The close request is refused for both answers, even Yes. The window has to outlive the
        // upload that is still running and goes only after that has ended.
        EXPECT_EQ(accepted, false);
        if (answer == MessageAnswer::No) {
            EXPECT_EQ(lines(), uploadLines(bytes)) << "the whole curve and byte 63";
            EXPECT_EQ(cable.sim.moduleMemory(9, cable.sim.currentChannel(), 64 + 63), bytes[63]);
            // The first text is the upload warning, which is left out here and in the other case.
            EXPECT_EQ(env.messages.texts().mid(1), QStringList{"Cancel Incomplete Upload - Are you sure?"});
            ASSERT_FALSE(editor.isNull());
            EXPECT_TRUE(editor->isVisible());
            EXPECT_TRUE(editor->isEnabled());
            // After No the editor stays open, so it is closed and deleted here to give the next
            // round a fresh window.
            editor->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            // Six full pairs and the address of point 7. Its data line is not sent, and neither is
            // the closing 0 to address 63, which is why the partial upload message follows.
            EXPECT_EQ(lines(), uploadLines(bytes).mid(0, 2 * 6 + 1)) << "nothing after the seventh address";
            EXPECT_EQ(env.messages.texts().mid(1),
                      (QStringList{"Cancel Incomplete Upload - Are you sure?", partial}));
            EXPECT_TRUE(editor.isNull()) << "closed once the upload had ended";
        }
        EXPECT_TRUE(mainWindow()->isEnabled());
        EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
    }
}

TEST_F(ProfileEditorWindowTest, CancelOrASilentModuleStopTheUploadAndTheSwitchNeedsNoReplies) {
    ProfileEditorWindow* editor = open(QStringLiteral("0"));
    // Room zero brings a question of its own before the upload warning. Cancelling it ends the
    // command with nothing sent.
    env.messages.answers = {MessageAnswer::Cancel};
    press(QStringLiteral("Command1"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Room is set to Zero.  Are you sure you want to proceed?"});
    EXPECT_TRUE(lines().isEmpty());
    env.messages.clear();
    // Now the room question is accepted and the upload warning is cancelled, so both messages
    // appear and still no line goes out.
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Cancel};
    press(QStringLiteral("Command1"));
    EXPECT_EQ(env.messages.shown().size(), 2);
    EXPECT_TRUE(lines().isEmpty());
    // The dialog need not have been created at this point, so null is accepted as well as hidden.
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>() &&
                 WindowRegistry::loaded<UploadingDialog>()->isVisible());

    // Any room but zero skips the room question, so the upload goes straight to its warning.
    loadedControlPanel()->setRoomText(QStringLiteral("5"));
    clearLines();
    env.messages.clear();
    watchMainWindow();
    // The module answers nothing, so the first address already fails. The upload must neither try
    // the other points nor write the closing byte.
    cable.sim.setFault(sim::Fault::Silence);
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(), QStringList{"add: 64"}) << "the loop stops and byte 63 is skipped";
    // Only the last two messages are compared: first the failure itself, then the note on the
    // partial upload.
    EXPECT_EQ(env.messages.texts().mid(env.messages.texts().size() - 2),
              (QStringList{"Communication Failure.  Check COMM port and try again.",
                           "The module holds a partial upload of the dimming profile.  Please repeat the "
                           "upload."}));
    // A failed upload has to enable the main window and the editor again just as a complete one
    // does, or the program would stay locked.
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(editor->isEnabled());

    cable.sim.clearFaults();
    clearLines();
    // Each button sends one address line and one data line, with 1 for the first button pressed
    // and 0 for the second. No closing byte follows, as this is not a curve upload.
    press(QStringLiteral("Command3_1"));
    press(QStringLiteral("Command3_0"));
    EXPECT_EQ(lines(), (QStringList{"add 26", "DAT  1", "add 26", "DAT  0"}));
}

}  // namespace
