// Cloning a volt-free module or a PIR sensor in "Clone Plate": the mode taken from that window's own last
// check, the copied row with the type's own fields as the window shows them, and an announcement of
// another type answered as usual instead of enabling Add.
#include "clone_plate_window.h"
#include "commissioning.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "module_fixture.h"
#include "support/clipped_text.h"
#include "volt_free_window.h"
#include "wired_modules_registration.h"
#include "wired_pir_window.h"
#include "wired_plates_registration.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

// Returns null unless a descendant has both this object name and class W, so W may be a base class
// such as QAbstractButton.
template <class W>
W* child(QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromLatin1(name));
}

// Works on check boxes as well as push buttons. A failed assertion leaves only this helper, not
// the calling test. Pending events are run last so that whatever the click queued is done before
// the caller checks.
void click(QWidget* window, const char* name) {
    auto* button = child<QAbstractButton>(window, name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    processPendingEvents();
}

// Recognisable content for the sensor's row, so that a clone given any other map fails the
// comparison in the PIR test.
const QString kPirMap = QString(240, QLatin1Char('C'));

}  // namespace

// Adds a PIR sensor to the base fixture and supplies the steps the tests share: open the dialog
// from a source window, then announce a device to it.
class CloneModuleTest : public ModuleFixture {
  protected:
    CloneModuleTest() {
        registerWiredPlatesSubsystem();
        registerWiredModuleWindows();
        bus.addDevice(302, 7, 100, 10);
        // The DELETE leaves a single sensor row, which is why a list of two after cloning proves
        // that one was added. Its id, room and device number (302, 7, 100) repeat those of the
        // simulated device above, so the row and the device belong together.
        runSqliteScript(
            project.database(),
            QStringLiteral("DELETE FROM canPIR; INSERT INTO canPIR (UniqudId, RoomNumber, "
                           "DeviceNumber, RoomName, Options, MapData, InputEnable, InputInvert, "
                           "autoOffTime) VALUES ('302','7','100','Landing','3','%1','1','0','90');")
                .arg(kPirMap));
    }
    // The hook is emptied so that a callback left in it during one test cannot be called in the
    // next.
    ~CloneModuleTest() override { linkHooks().untickWiredPirAutoUpdate = {}; }

    // The dialog is looked up in the registry after the click, because the source window is what
    // opens it. The result is null if none is loaded, so callers assert on it before use.
    template <class W>
    ClonePlateWindow* cloneFrom(W* window) {
        click(window, "cmdClone");
        return WindowRegistry::loaded<ClonePlateWindow>();
    }
    // A new device of the type on the bus announces setup mode.
    void announceNew(int uid, int type, const std::function<bool()>& arrived) {
        // The device joins the bus before it announces itself. The outcome of the wait is not
        // checked here: if the awaited state never comes, the caller's next expectation fails.
        bus.addDevice(uid, 1, 50, type);
        bus.announceSetup(uid);
        waitFor(arrived, 2000);
        processPendingEvents();
    }
    // Only for a type the dialog accepts, as it waits for Add to become enabled. For a type that
    // is turned down, call announceNew with another condition.
    void announceTaken(ClonePlateWindow* dialog, int uid, int type) {
        auto* add = child<QPushButton>(dialog, "cmdAdd");
        announceNew(uid, type, [add] { return add->isEnabled(); });
    }
};

// Puts the two windows' checks at odds, plate online and module offline, so the mode shown by the
// dialog reveals which check it used.
TEST_F(CloneModuleTest, TheModeFollowsTheVoltFreeWindowsCheckNotThePlates) {
    // The module's row names an address nobody answers at, while the plate answers.
    runSqliteScript(project.database(), QStringLiteral("UPDATE canVFR SET DeviceNumber = '99';"));
    // Opened first, so that a successful check already exists for the dialog to pick up by
    // mistake.
    CanPlateSetup* plates = open<CanPlateSetup>();
    ASSERT_TRUE(plates->deviceOnline());
    auto* voltFree = open<VoltFreeWindow>();
    ASSERT_FALSE(voltFree->deviceOnline());
    ClonePlateWindow* dialog = cloneFrom(voltFree);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cloneType(), QStringLiteral("ZIVFR"));
    // The option is offered and preselected when the source module is offline; the next test shows
    // it hidden for a module that is online.
    EXPECT_TRUE(child<QRadioButton>(dialog, "optAddType_0")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "optAddType_0")->isVisible());
}

TEST_F(CloneModuleTest, VoltFreeCloneCopiesTheMapAndBothMasksAsShownAtAdd) {
    auto* voltFree = open<VoltFreeWindow>();
    ASSERT_TRUE(voltFree->deviceOnline());
    ClonePlateWindow* dialog = cloneFrom(voltFree);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(child<QRadioButton>(dialog, "optAddType_0")->isVisible());
    click(dialog, "cmdNext");
    // The proposed numbers carry a leading space, and the row is stored the same way, so the query
    // below has to look for ' 101' and not '101'.
    EXPECT_EQ(child<QLineEdit>(dialog, "txtUid")->text(), QStringLiteral(" 101"));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtDevice")->text(), QStringLiteral(" 101"));

    // The user changes the inputs after Next: the clone gets what is shown when Add is pressed.
    click(voltFree, "chkInEn_0");
    // Both masks are read after the click and before Add, because these are the values the new row
    // must hold.
    const QString enable = child<QLineEdit>(voltFree, "txtInEn")->text();
    const QString invert = child<QLineEdit>(voltFree, "txtInInvert")->text();
    // Unless the click really changed the mask, a copy taken at Next would pass as well.
    ASSERT_NE(enable, QStringLiteral("15934"));

    announceTaken(dialog, 600, 9);
    EXPECT_EQ(child<QLabel>(dialog, "lblAdd")->text(), QStringLiteral("Volt Free Module Detected.."));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // Drops the traffic of the announcement, leaving only what Add sends.
    bus.clearMessages();
    click(dialog, "cmdAdd");
    EXPECT_EQ(assignMessages(bus.messages()), QList<QByteArray>{assignAddressMessage(101, 5, 101)});
    // Comparing MapData inside the query yields 1 for a match and keeps the long map out of the
    // expected row. The last 1 means that Options stayed NULL.
    EXPECT_EQ(
        project.rows(QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber, RoomName, MapData = '%1', "
                                    "InputEnable, InputInvert, Options IS NULL FROM canVFR "
                                    "WHERE UniqudId = ' 101'")
                         .arg(kZeroMap)),
        QStringList{QStringLiteral(" 101| 5| 101|Inputs|1|%1|%2|1").arg(enable, invert)});
    EXPECT_EQ(env.messages.texts(),
              QStringList{"The new plate has been addresses. You now need to upload data to it."});
    EXPECT_EQ(child<QListWidget>(voltFree, "lstPlates")->count(), 2) << "the modules' list was refilled";
}

// Covers the columns that the volt-free row does not fill: Options and autoOffTime must arrive
// with the 3 and 90 set in the fixture's constructor.
TEST_F(CloneModuleTest, PirCloneAddsItsCanPirRow) {
    auto* pir = open<WiredPirWindow>();
    ASSERT_TRUE(pir->deviceOnline());
    ClonePlateWindow* dialog = cloneFrom(pir);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cloneType(), QStringLiteral("PIR"));
    click(dialog, "cmdNext");
    announceTaken(dialog, 601, kPirTypeCode);
    EXPECT_EQ(child<QLabel>(dialog, "lblAdd")->text(), QStringLiteral("PIR Detected.."));
    bus.clearMessages();
    click(dialog, "cmdAdd");
    // Room 7 comes from the source sensor's row, while 101 replaces the 601 under which the new
    // device announced itself.
    EXPECT_EQ(assignMessages(bus.messages()), QList<QByteArray>{assignAddressMessage(101, 7, 101)});
    ASSERT_NE(bus.device(101), nullptr);
    EXPECT_EQ(
        project.rows(QStringLiteral("SELECT UniqudId, RoomNumber, DeviceNumber, RoomName, MapData = '%1', "
                                    "Options, autoOffTime FROM canPIR WHERE UniqudId = ' 101'")
                         .arg(kPirMap)),
        QStringList{" 101| 7| 101|Landing|1|3|90"});
    EXPECT_EQ(child<QListWidget>(pir, "lstPlates")->count(), 2) << "the sensors' list was refilled";
    // A completed Add unloads the dialog, so its pointer must not be used from here on.
    EXPECT_EQ(WindowRegistry::loaded<ClonePlateWindow>(), nullptr);
}

// Each case opens a fresh dialog, announces a type it is not waiting for and answers No, then
// checks that the dialog still waits as before.
TEST_F(CloneModuleTest, AnAnnouncementOfAnotherTypeDoesNotEnableAdd) {
    const struct {
        const char* name;
        bool fromPlate;  // else from the volt-free window
        int announcedType;
        const char* question;
    } cases[] = {
        {"a volt-free module while a plate is cloned", true, 9,
         "A Volt Free Module is in setup mode.  Would you like to configure it?"},
        {"a curtain unit while a plate is cloned", true, 7,
         "A ZiCub is in setup mode.  Would you like to configure it?"},
        {"a wall plate while a module is cloned", false, 2,
         "A Wallplate is in setup mode.  Would you like to configure it?"},
    };
    // Incremented before use, so the cases announce 701, 702 and 703 and no device left on the bus
    // by an earlier case is met again.
    int uid = 700;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClonePlateWindow* dialog =
            c.fromPlate ? cloneFrom(open<CanPlateSetup>()) : cloneFrom(open<VoltFreeWindow>());
        ASSERT_NE(dialog, nullptr);
        click(dialog, "cmdNext");
        env.messages.clear();
        // The answer has to be in place before the announcement, since the question is put while
        // announceNew is still waiting.
        env.messages.answers = {MessageAnswer::No};
        bus.clearMessages();
        // Waits for the question and not for Add, which is expected to stay disabled.
        announceNew(++uid, c.announcedType, [this] { return !env.messages.shown().isEmpty(); });
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.question)});
        EXPECT_EQ(bus.messages(), QList<QByteArray>{QByteArray(1, '\x20')})
            << "No sends the device out of setup";
        EXPECT_FALSE(child<QPushButton>(dialog, "cmdAdd")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(dialog, "cmdNext")->isEnabled());
        EXPECT_EQ(child<QLabel>(dialog, "lblAdd")->text(), QStringLiteral("Place new device in setup mode"));
        EXPECT_TRUE(clippedTexts(dialog).isEmpty()) << clippedTexts(dialog).join(u'\n').toStdString();
        // Closes this case's dialog so that the next one starts from its own.
        click(dialog, "cmdQuit");
    }
}
