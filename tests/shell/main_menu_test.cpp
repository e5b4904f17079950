/*
 * Checks the main window's menu from its designed tree down to what single items do when they are
 * triggered. The menu bar is flattened depth first into a list and compared row by row with a
 * table holding the path, name, caption and access key of the items. Other tests put lambdas into
 * the main window seams before loading the window, trigger an item by its object name and look at
 * what the lambdas, the recorded message boxes or the recorded file dialogs took in. Seams and
 * globals such as gDatabasePath carry the state between a test and the window, so the tests mostly
 * set them before the load.
 */
#include "common/help.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "dilswitch_window.h"
#include "link/options_window.h"
#include "main_window_fixture.h"
#include "main_window_seams.h"
#include "splash_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

using namespace kestal;

namespace {

// One row of the menu tree as designed: its menu path, name, caption and access key (0 for none).
struct DesignedItem {
    // Captions of the enclosing menus without their '&', outermost first and joined by '/'; empty
    // for an entry of the menu bar itself. It has to be spelled as collect() builds it, for
    // example "Controls/Bridge".
    const char* path;
    // Object name of the action, by which menuItem() and trigger() find it.
    const char* name;
    // The plain caption; shownCaption() adds the '&' from accessKey.
    const char* caption;
    // Matched with its case: 'M' and 'a' mark different letters of "Macros".
    char accessKey;
};

// The menu bar, in order.
const DesignedItem kDesignedMenus[] = {
    {"", "mnuFile", "File", 'F'},
    {"File", "mnuNew", "New", 0},
    {"File", "save", "Save", 0},
    {"File", "open", "Open", 0},
    {"File", "end", "Exit", 0},
    {"", "mnuControls", "Controls", 'C'},
    {"Controls", "mnuChannelControls", "Channel Controls", 'C'},
    {"Controls", "mnuProfile", "Profile Editor", 'P'},
    {"Controls", "mnuadcon", "Fade Rates", 'F'},
    {"Controls", "mnuKVHH", "KVH Smart Setup", 'S'},
    {"Controls", "mnuBridgSub", "Bridge", 'B'},
    {"Controls/Bridge", "mnuCan", "Setup", 'S'},
    {"Controls/Bridge", "mnuBridgeMap", "Mapping", 'M'},
    {"Controls/Bridge", "mnuBridgeEvents", "Events", 'E'},
    {"Controls/Bridge", "mnuBridgeMacro", "Macros", 'a'},
    {"Controls/Bridge", "mnuBridgeHoliday", "Holiday", 'H'},
    {"Controls/Bridge", "mnuCustomStrings", "Custom Strings", 'C'},
    {"Controls", "mnuWireless", "Wireless Products", 'r'},
    {"Controls/Wireless Products", "mnuTZ4Main", "Time Clock (TZ4)", 'T'},
    {"Controls/Wireless Products/Time Clock (TZ4)", "mnuTz4Setup", "Setup", 'S'},
    {"Controls/Wireless Products/Time Clock (TZ4)", "mnuEventsTZ4", "Events", 'E'},
    {"Controls/Wireless Products/Time Clock (TZ4)", "mnuMacroTZ4", "Macros", 'M'},
    {"Controls/Wireless Products/Time Clock (TZ4)", "mnuMapTZ4", "Mapping", 'a'},
    {"Controls/Wireless Products/Time Clock (TZ4)", "mnuHoliday", "Holiday", 'H'},
    {"Controls/Wireless Products", "mnuMapping", "Nodix Setup", 'o'},
    {"Controls/Wireless Products", "mnuRelay", "Relay Module Setup (KVCUB)", 'R'},
    {"Controls/Wireless Products", "mnuPartition", "Partition Setup (KVIPC)", 'r'},
    {"Controls/Wireless Products", "mnuPIR", "PIR Module (KVPIR)", 'P'},
    {"Controls/Wireless Products", "mnuVoltFree", "Volt Free Setup (KVVFR)", 'V'},
    {"Controls/Wireless Products", "mnuIrsetup", "Infra Red Setup (KVVIR)", 'I'},
    {"Controls", "mnuCanMain", "Wired Products", 'W'},
    {"Controls/Wired Products", "mnuCanPlateSetup", "QPM Plate Setup", 'Q'},
    {"Controls/Wired Products", "mnuCanLink", "KIVlink Setup", 0},
    {"Controls/Wired Products", "mnuZiVFR", "ZEVFR/ZEVMI Setup", 0},
    {"Controls/Wired Products", "mnuZIDMX", "ZEDMX Setup", 0},
    {"Controls/Wired Products", "mnuWiredPIR", "ZEPIR Setup", 0},
    {"Controls/Wired Products", "mnuZiCUB", "ZICUB Setup", 0},
    {"Controls/Wired Products", "mnuAutoDiscover", "Auto Discovery", 0},
    {"Controls", "comm", "Communication", 'C'},
    {"", "mnuReports", "Reports", 'R'},
    {"Reports", "mnuRoomReport", "Room Report", 0},
    {"", "mnuTools", "Tools", 'T'},
    {"Tools", "mnuRestore", "Restore Defaults", 0},
    {"Tools", "mnuReception", "Reception Mode", 0},
    {"", "mnuHelp", "Help", 'H'},
    {"Help", "mnuHelpContents", "Contents", 0},
    {"Help", "mnuHelponHelp", "Help on Help", 0},
    {"Help", "mnuSwitch", "Switch settings", 0},
    {"Help", "mnuCheckUpdate", "Check For Updates", 0},
    {"Help", "mnuDiag", "Diagnostic", 0},
    {"Help", "mnuAbout", "About", 0},
};

// The items the shell serves itself; every other one waits for its subsystem.
const QStringList kShellItems{"mnuNew",          "save",          "open",      "end",     "comm",
                              "mnuHelpContents", "mnuHelponHelp", "mnuSwitch", "mnuAbout"};

// Puts '&' before the first letter equal to the access key, case included: "Macros" with 'a' gives
// "M&acros", "Wireless Products" with 'r' gives "Wi&reless Products". The key therefore has to
// occur in the caption in the case given in the table.
QString shownCaption(const DesignedItem& item) {
    QString caption = QString::fromLatin1(item.caption);
    if (item.accessKey)
        caption.insert(caption.indexOf(QLatin1Char(item.accessKey)), QLatin1Char('&'));
    return caption;
}

// Paths are built from captions without the '&', so that a changed access key of a menu shows up
// in its own row only and not in the path of each item below it.
QString captionWithoutKey(const QAction* action) {
    return QString(action->text()).remove(QLatin1Char('&'));
}

// One entry of the real menu in the same terms as a DesignedItem, but with the text as Qt holds
// it, '&' included. The designed rows are turned into this form too, so both sides compare field
// by field.
struct ShownItem {
    QString path;
    QString name;
    QString text;
    bool operator==(const ShownItem&) const = default;
};

// Appends a menu's own entry before descending into it, which gives the order kDesignedMenus is
// written in: File, then New to Exit, then Controls. An entry moved within its menu thus fails the
// comparison as surely as a missing one.
void collect(const QList<QAction*>& actions, const QString& path, QList<ShownItem>& items) {
    for (QAction* action : actions) {
        items.append({path, action->objectName(), action->text()});
        // Only an action that opens a submenu has a menu here; for a plain item this is null and
        // the descent ends.
        if (QMenu* menu = action->menu()) {
            const QString caption = captionWithoutKey(action);
            // At the top the path is empty and the caption stands alone, so that no path starts
            // with '/'. Bridge under "Controls" hands down "Controls/Bridge".
            collect(menu->actions(), path.isEmpty() ? caption : path + u'/' + caption, items);
        }
    }
}

class MainMenuTest : public test::MainWindowFixture {
  protected:
    // Goes through the action as a user's click does, so a disabled item runs nothing. The name
    // has to exist, as the result of menuItem() is used unchecked.
    void trigger(const char* name) { menuItem(QString::fromLatin1(name))->trigger(); }
};

TEST_F(MainMenuTest, TreeMatchesTheDesign) {
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    QList<ShownItem> shown;
    collect(window->menuBar()->actions(), QString(), shown);
    QList<ShownItem> designed;
    for (const DesignedItem& item : kDesignedMenus)
        designed.append({QString::fromLatin1(item.path), QString::fromLatin1(item.name), shownCaption(item)});
    // Ends the test on a difference in length, as the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(shown.size(), designed.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].path, designed[i].path) << i;
        EXPECT_EQ(shown[i].name, designed[i].name) << i;
        EXPECT_EQ(shown[i].text, designed[i].text) << i;
    }
    // Submenus carry their names too.
    for (const char* menu : {"mnuFile", "mnuControls", "mnuBridgSub", "mnuWireless", "mnuTZ4Main",
                             "mnuCanMain", "mnuReports", "mnuTools", "mnuHelp"})
        EXPECT_NE(window->findChild<QMenu*>(QString::fromLatin1(menu)), nullptr) << menu;
}

TEST_F(MainMenuTest, ItemsWaitForTheirSubsystems) {
    // Every item shown.
    setConfig(QStringLiteral("config2"), 1);
    ASSERT_NE(loadMainWindow(), nullptr);
    for (const DesignedItem& item : kDesignedMenus) {
        const QString name = QString::fromLatin1(item.name);
        QAction* action = menuItem(name);
        const bool submenu = action->menu() != nullptr;
        EXPECT_TRUE(action->isVisible()) << item.name;
        // A submenu stays enabled even when none of its items can be used, so the user can still
        // open it and see them. A plain item is enabled here only if the shell serves it, as this
        // test registers no window for the others.
        EXPECT_EQ(action->isEnabled(), submenu || kShellItems.contains(name)) << item.name;
    }
}

// ItemsWaitForTheirSubsystems finds mnuCan disabled without an entry in menuWindows, so being
// enabled here comes from the entry made before the load.
TEST_F(MainMenuTest, ARegisteredWindowIsOfferedAndShown) {
    int shown = 0;
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCan"), [&shown] { ++shown; });
    ASSERT_NE(loadMainWindow(), nullptr);
    EXPECT_TRUE(menuItem(QStringLiteral("mnuCan"))->isEnabled());
    trigger("mnuCan");
    EXPECT_EQ(shown, 1);
}

TEST_F(MainMenuTest, ProfileEditorWarnsUntilConfirmedOnce) {
    int opened = 0;
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuProfile"), [&opened] { ++opened; });
    ASSERT_NE(loadMainWindow(), nullptr);
    const QString warning = QStringLiteral(
        "Warning. The Profile Editor is intended for expert users only.\r\nPlease ensure you have the "
        "correct "
        "Room and Channels selected.\r\nLoading inappropriate data can cause the modules to exhibit "
        "undesirable "
        "behaviour.\r\nIF YOU ARE UNSURE PLEASE DON'T CONTINUE!");
    // Taken in order, one for each box. The first click is cancelled and opens nothing, the second
    // is confirmed and opens the editor, the third opens it without asking and so needs no answer.
    env.messages.answers = {MessageAnswer::Cancel, MessageAnswer::Ok};
    trigger("mnuProfile");
    EXPECT_EQ(opened, 0);
    trigger("mnuProfile");
    EXPECT_EQ(opened, 1);
    trigger("mnuProfile");
    EXPECT_EQ(opened, 2);
    // Two warnings over three clicks: a Cancel leaves the question standing for the next click, an
    // Ok settles it.
    EXPECT_EQ(env.messages.texts(), (QStringList{warning, warning}));
    const MessageRequest& box = env.messages.shown().constFirst();
    EXPECT_EQ(box.title, QStringLiteral("Uploading Warning"));
    EXPECT_EQ(box.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
    EXPECT_TRUE(gProfileWarningShown);
}

TEST_F(MainMenuTest, FadeRatesWorkOnTheCurrentAddress) {
    // Neither the 5 set below nor the -1 expected, so a window that was not shown at all is told
    // apart from one shown with the old channel.
    int channelWhenShown = 99;
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuadcon"),
                                         [&channelWhenShown] { channelWhenShown = gFadeRateChannel; });
    ASSERT_NE(loadMainWindow(), nullptr);
    // Set after the load, so that the -1 seen by the window can only come from the menu item's
    // click, which has to reset the channel before it shows the window.
    gFadeRateChannel = 5;
    trigger("mnuadcon");
    EXPECT_EQ(channelWhenShown, -1);
}

// Stands in for the radio subsystem's volt-free window: only the controls the menu items set up.
class VoltFreeStandIn : public QWidget {
  public:
    // The object names are what counts, as the controls are looked up by them. The boxes start
    // unticked, and each control belongs to this window, which deletes it.
    VoltFreeStandIn() {
        named(new QGroupBox(this), "Frame7");
        named(new QGroupBox(this), "framePriority");
        for (int i = 0; i < 7; ++i)
            named(new QCheckBox(this), QStringLiteral("Check1_%1").arg(i));
        for (int i = 0; i < 3; ++i)
            named(new QCheckBox(this), QStringLiteral("Check4_%1").arg(i));
        named(new QCheckBox(this), "Check5");
        named(new QCheckBox(this), "Check6");
    }
    // Null when no control has the name; ticked() and tick() use their result unchecked and need
    // the name of an existing check box.
    QWidget* at(const QString& name) const { return findChild<QWidget*>(name); }
    bool ticked(const QString& name) const { return findChild<QCheckBox*>(name)->isChecked(); }
    void tick(const QString& name, bool ticked) { findChild<QCheckBox*>(name)->setChecked(ticked); }

  private:
    static void named(QWidget* control, const QString& name) { control->setObjectName(name); }
};

// Both menu items work on one and the same window, so each has to undo what the other hid or
// retitled. The refresh seam is told whether the boxes were readied: true from the volt-free item,
// which resets them, false from the PIR item, which leaves them alone.
TEST_F(MainMenuTest, VoltFreeAndPirPrepareTheOneWindow) {
    VoltFreeStandIn window;
    QList<bool> refreshed;
    mainWindowSeams().voltFreeWindow = [&window] { return &window; };
    mainWindowSeams().voltFreeRefresh = [&refreshed](bool boxesReadied) { refreshed.append(boxesReadied); };
    ASSERT_NE(loadMainWindow(), nullptr);
    // Each box starts opposite to what the volt-free item should leave, so a box it does not touch
    // fails the checks below.
    window.tick(QStringLiteral("Check6"), true);
    window.tick(QStringLiteral("Check5"), true);
    window.tick(QStringLiteral("Check4_1"), true);
    window.tick(QStringLiteral("Check1_3"), false);

    trigger("mnuVoltFree");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Volt Free Module Properties"));
    // At 96 dpi a pixel is 15 twips: 12204 / 15 = 813.6, rounded to 814.
    EXPECT_EQ(window.width(), 814);  // 12204 twips
    EXPECT_TRUE(window.isVisible());
    // A child counts as visible only while its window is, so the check that the window is shown
    // gives the hidden and shown frames their meaning.
    EXPECT_FALSE(window.at(QStringLiteral("Frame7"))->isVisible());
    EXPECT_TRUE(window.at(QStringLiteral("framePriority"))->isVisible());
    EXPECT_FALSE(window.at(QStringLiteral("Check6"))->isVisible());
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(window.ticked(QStringLiteral("Check1_%1").arg(i))) << i;
    EXPECT_FALSE(window.ticked(QStringLiteral("Check6")));
    EXPECT_FALSE(window.ticked(QStringLiteral("Check5")));
    EXPECT_FALSE(window.ticked(QStringLiteral("Check4_1")));
    EXPECT_EQ(refreshed, QList<bool>{true}) << "the boxes hold the volt-free values";

    // The PIR shows the light level and the transmit box again and keeps the boxes as they were left.
    window.tick(QStringLiteral("Check1_2"), false);
    window.tick(QStringLiteral("Check5"), true);
    // Calls the click handler itself, so the result does not hang on whether the menu item is
    // enabled.
    mainWindow()->mnuPIRClick();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("PIR Setup"));
    // 14172 / 15 = 944.8, rounded to 945.
    EXPECT_EQ(window.width(), 945);  // 14172 twips
    EXPECT_TRUE(window.at(QStringLiteral("Frame7"))->isVisible());
    EXPECT_TRUE(window.at(QStringLiteral("Check6"))->isVisible());
    EXPECT_FALSE(window.at(QStringLiteral("framePriority"))->isVisible());
    EXPECT_FALSE(window.ticked(QStringLiteral("Check1_2")));
    EXPECT_TRUE(window.ticked(QStringLiteral("Check5")));
    EXPECT_EQ(refreshed, (QList<bool>{true, false}));
}

// The first dialog opens in the folder of the open project's database, the second in that of the
// file chosen in the first.
TEST_F(MainMenuTest, RoomReportStartsInTheProjectsFolderThenInTheFolderLastChosen) {
    mainWindowSeams().roomReport = [](const QString&, QString*) { return true; };
    ASSERT_TRUE(QDir().mkpath(programFile(QStringLiteral("Projects"))));
    ASSERT_TRUE(QDir().mkpath(programFile(QStringLiteral("Reports"))));
    gDatabasePath = projectFile(QStringLiteral("Projects/Office.kvd"));
    ASSERT_NE(loadMainWindow(), nullptr);
    dialogs.choose(programFile(QStringLiteral("Reports/Office Room Report.rtf")));
    trigger("mnuRoomReport");
    // A cancelled dialog is still recorded with its starting folder, which is all the second click
    // is for.
    dialogs.cancel();
    trigger("mnuRoomReport");
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].folder, programFile(QStringLiteral("Projects")));
    EXPECT_EQ(dialogs.shown()[1].folder, programFile(QStringLiteral("Reports")));
}

// Each project goes through three dialogs in one window: a report written, a Cancel, and a report
// that fails.
TEST_F(MainMenuTest, RoomReportProposesItsNameAndConfirms) {
    QStringList written;
    bool writes = true;
    mainWindowSeams().roomReport = [&](const QString& path, QString* error) {
        // Recorded before the outcome is decided, so a failed attempt counts as well.
        written.append(path);
        if (!writes)
            *error = QStringLiteral("No space left on device");
        return writes;
    };
    struct Case {
        QString project;  // empty: the default database
        QString proposed;
    };
    // The default database has to come first: its round leaves gDatabasePath as it is, while the
    // next one sets it.
    for (const Case& c : {Case{"", "Room Report"}, Case{"Office.kvd", "Office Room Report"}}) {
        SCOPED_TRACE(c.proposed.toStdString());
        if (!c.project.isEmpty())
            gDatabasePath = projectFile(c.project);
        ASSERT_NE(loadMainWindow(), nullptr);
        const QString path = programFile(c.proposed + QStringLiteral(".RTF"));
        // The recorded dialogs are not cleared between the rounds, so the count is taken relative
        // to this: 0 in the first round, 3 in the second.
        const qsizetype before = dialogs.shown().size();
        dialogs.choose(path);
        trigger("mnuRoomReport");
        ASSERT_EQ(dialogs.shown().size(), before + 1);
        const FileDialogRequest request = dialogs.shown().constLast();
        EXPECT_EQ(request.kind, FileDialogKind::Save);
        EXPECT_EQ(request.defaultName, c.proposed);
        EXPECT_EQ(request.filter,
                  QStringLiteral("Formatted Report (Rich Text) (*.rtf);;Spread Sheet (CSV) (*.csv)"));
        EXPECT_TRUE(request.confirmOverwrite);
        EXPECT_EQ(written, QStringList{path});
        ASSERT_EQ(env.messages.shown().size(), 1);
        const MessageRequest& box = env.messages.shown().constFirst();
        EXPECT_EQ(box.text, QStringLiteral("Report created at:\r") + path);
        EXPECT_EQ(box.title, QStringLiteral("Report Complete"));
        EXPECT_EQ(box.icon, MessageIcon::Information);

        // A Cancel ends it without a word; a report that could not be written says where and why.
        dialogs.cancel();
        trigger("mnuRoomReport");
        writes = false;
        dialogs.choose(path);
        trigger("mnuRoomReport");
        // Two paths for three clicks: the Cancel never reached the report, the failed attempt did.
        EXPECT_EQ(written, (QStringList{path, path}));
        // One box for the success and one for the failure, none for the Cancel.
        ASSERT_EQ(env.messages.shown().size(), 2);
        const MessageRequest& failed = env.messages.shown().constLast();
        EXPECT_EQ(
            failed.text,
            QStringLiteral("The room report could not be written to %1:\rNo space left on device").arg(path));
        EXPECT_EQ(failed.title, QStringLiteral("File Trouble"));
        EXPECT_EQ(failed.icon, MessageIcon::Critical);

        // Readies the next round: the report succeeds again, the records start empty, and the
        // window is unloaded so that it loads anew with the next project. gConfirmExit is off for
        // the unload alone.
        writes = true;
        written.clear();
        env.messages.clear();
        gConfirmExit = false;
        unloadMainWindow();
        gConfirmExit = true;
    }
}

TEST_F(MainMenuTest, HelpAboutSwitchesAndCommunication) {
    QList<QUrl> opened;
    setHelpOpener([&opened](const QUrl& page) {
        opened.append(page);
        return true;
    });
    ASSERT_NE(loadMainWindow(), nullptr);
    trigger("mnuHelpContents");
    trigger("mnuHelponHelp");
    EXPECT_EQ(opened, (QList<QUrl>{helpUrl(1000, helpFolder()), helpUrl(9999, helpFolder())}));
    // The opener holds a reference to the local list, so it is taken out before that list goes.
    setHelpOpener({});

    trigger("mnuAbout");
    auto* about = WindowRegistry::loaded<SplashWindow>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // The splash window doubles as the About box; opened from the menu, its timer must not be
    // running.
    EXPECT_FALSE(about->isTimerEnabled());
    trigger("mnuSwitch");
    EXPECT_TRUE(WindowRegistry::instance<DilswitchWindow>()->isVisible());
    trigger("comm");
    EXPECT_TRUE(WindowRegistry::instance<OptionsWindow>()->isVisible());
}

}  // namespace
