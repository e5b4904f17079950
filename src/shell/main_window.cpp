/*
 * Builds the main window, loads and closes it, and offers free functions through which other code
 * reaches it by way of the window registry. Construction only lays out the widgets and menus;
 * formLoad later reads the project and starts the link, so a window can exist without being
 * loaded. The flags loaded_ and unloaded_ track these stages. Loading can wait on a device while
 * the window is being closed, so its steps hold a guarded pointer and check it before going on.
 * Both the close box and the Exit item pass through quitSequence.
 */
#include "main_window.h"

#include "com_startup_handshake.h"
#include "command_reply.h"
#include "common/help.h"
#include "common/message_box.h"
#include "common/pending_edits.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/twips.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "control_panel.h"
#include "device_identity_query.h"
#include "dilswitch_window.h"
#include "input_while_busy/input_while_busy.h"
#include "link/bridge_state.h"
#include "link/link_hooks.h"
#include "link/link_shutdown.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "link/receive_decoder.h"
#include "link/transfer_guard.h"
#include "main_menu_actions.h"
#include "main_menu_tree.h"
#include "main_window_seams.h"
#include "program_exit.h"
#include "project_caption.h"
#include "project_commands.h"
#include "splash_window.h"
#include "version_reply.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <utility>

namespace kestal {

namespace {

// Must equal the size of the statusPanels_ array in the class, which is written there as a plain
// 2.
constexpr int kStatusPanels = 2;
// The window's widths in the narrow and the wide layout, and its height above the status bar.
constexpr int kNarrowWidthTwips = 4908;
constexpr int kWideWidthTwips = 6252;
constexpr int kPanelHeightTwips = 5844;

// The pointer becomes null when the window is destroyed, and the flag covers the time between its
// closing and its destruction. Check this after a call that may process events, before touching a
// member.
bool stillLoaded(const QPointer<MainWindow>& window) {
    return window && !window->isUnloaded();
}

// The time clock's items that the option bits show, and those the time clock's detection enables.
const QStringList& timeClockOptionItems() {
    // "mnuHoliday" is shown and hidden with the others but is missing from the detected items
    // below, so finding a time clock does not change whether it is enabled.
    static const QStringList items{QStringLiteral("mnuEventsTZ4"), QStringLiteral("mnuMacroTZ4"),
                                   QStringLiteral("mnuMapTZ4"), QStringLiteral("mnuHoliday")};
    return items;
}

const QStringList& timeClockDetectedItems() {
    static const QStringList items{QStringLiteral("mnuEventsTZ4"), QStringLiteral("mnuMacroTZ4"),
                                   QStringLiteral("mnuMapTZ4")};
    return items;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("KIVO"));
    setWindowTitle(mainWindowCaption(QString()));
    panel_ = new ControlPanel(data1_, this);
    setCentralWidget(panel_);
    buildMenus();
    buildStatusBar();
    // Comes after the menus and the status bar, because the height is worked out from the size
    // hints of both.
    applyLayout(panel_->isWideLayout());
    installHelpKey(this);
    connect(panel_, &ControlPanel::layoutChanged, this, &MainWindow::applyLayout);
    connect(panel_, &ControlPanel::optionBitsChanged, this, &MainWindow::optionBitsChanged);
    connect(panel_, &ControlPanel::timeClockFound, this, &MainWindow::timeClockFound);
    connect(panel_, &ControlPanel::versionInfoWanted, this, &MainWindow::updateVersionInfo);
    new FormActivation(this, [this] { formActivate(); });
}

MainWindow::~MainWindow() = default;

// Works in a single pass: a submenu is stored under its name as soon as it is made, and the rows
// below it fetch it from there.
void MainWindow::buildMenus() {
    QHash<QString, QMenu*> menus;
    for (const MainMenuEntry& entry : mainMenuTree()) {
        QAction* action = nullptr;
        if (isSubmenu(entry.name)) {
            QMenu* menu = entry.menu.isEmpty() ? menuBar()->addMenu(entry.caption)
                                               : menus.value(entry.menu)->addMenu(entry.caption);
            menu->setObjectName(entry.name);
            menus.insert(entry.name, menu);
            // A submenu is represented by its menu action, so menuItems_ holds one action for each
            // row and a whole submenu can be hidden or disabled like a single item.
            action = menu->menuAction();
        } else {
            action = menus.value(entry.menu)->addAction(entry.caption);
            // Decided once, while the window is built. A subsystem has to register its window
            // before that; of the items registered later, only those that timeClockFound looks at
            // again become enabled.
            action->setEnabled(isBuiltInMenuItem(entry.name) || isMenuItemAvailable(entry.name));
            connect(action, &QAction::triggered, this,
                    [this, name = entry.name] { menuItemTriggered(name); });
        }
        action->setObjectName(entry.name);
        menuItems_.insert(entry.name, action);
    }
}

// Items listed here are enabled without a registered window. "mnuProfile", "mnuadcon", "mnuPIR",
// "mnuVoltFree" and "mnuRoomReport" have branches of their own in menuItemTriggered but are left
// out, because they still depend on a registered part. A new item served entirely by the shell
// needs both a branch there and an entry here.
bool MainWindow::isBuiltInMenuItem(const QString& name) {
    static const QStringList items{
        QStringLiteral("mnuNew"),        QStringLiteral("save"),      QStringLiteral("open"),
        QStringLiteral("end"),           QStringLiteral("comm"),      QStringLiteral("mnuHelpContents"),
        QStringLiteral("mnuHelponHelp"), QStringLiteral("mnuSwitch"), QStringLiteral("mnuAbout"),
    };
    return items.contains(name);
}

// Names without a branch fall through to the registered window of the same name, so an item that
// merely opens a window needs only its row in the tree and its registration.
void MainWindow::menuItemTriggered(const QString& name) {
    if (name == QLatin1String("mnuNew"))
        fileNewClick();
    else if (name == QLatin1String("save"))
        fileSaveClick();
    else if (name == QLatin1String("open"))
        fileOpenClick();
    else if (name == QLatin1String("end"))
        endClick();
    else if (name == QLatin1String("comm"))
        WindowRegistry::instance<OptionsWindow>()->show();
    else if (name == QLatin1String("mnuProfile"))
        profileEditorClick();
    else if (name == QLatin1String("mnuadcon"))
        fadeRatesClick();
    else if (name == QLatin1String("mnuPIR"))
        mnuPIRClick();
    else if (name == QLatin1String("mnuVoltFree"))
        voltFreeClick(VoltFreeRole::VoltFree);
    else if (name == QLatin1String("mnuRoomReport"))
        roomReportClick();
    else if (name == QLatin1String("mnuHelpContents"))
        showHelp(kHelpContents);
    else if (name == QLatin1String("mnuHelponHelp"))
        showHelp(kHelpOnHelp);
    else if (name == QLatin1String("mnuSwitch"))
        showSwitchSettings();
    else if (name == QLatin1String("mnuAbout"))
        showAboutBox();
    else
        showMenuWindow(name);
}

void MainWindow::mnuPIRClick() {
    voltFreeClick(VoltFreeRole::Pir);
}

void MainWindow::optionBitsChanged(bool timeClockItems, bool ignoreOptions) {
    // The looked-up action is used unchecked, so each name in these lists must also be a row of
    // the menu tree.
    for (const QString& name : timeClockOptionItems())
        menuItems_.value(name)->setVisible(timeClockItems);
    // The function is empty until the room editor's side registers it, and calling an empty
    // std::function throws.
    if (mainWindowSeams().showIgnoreOptionsButton)
        mainWindowSeams().showIgnoreOptionsButton(ignoreOptions);
}

void MainWindow::timeClockFound() {
    // Items whose window has not come stay disabled: they would open nothing.
    for (const QString& name : timeClockDetectedItems())
        menuItems_.value(name)->setEnabled(isMenuItemAvailable(name));
}

// With 1440 twips to the inch, the narrow layout is about 3.4 inches wide and the wide one about
// 4.3. The menu and status bars are added to the height so that the panel keeps its full 5844
// twips.
void MainWindow::applyLayout(bool wide) {
    const int panelHeight = twipsToPixels(kPanelHeightTwips);
    resize(twipsToPixels(wide ? kWideWidthTwips : kNarrowWidthTwips),
           panelHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

void MainWindow::buildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < kStatusPanels; ++i) {
        statusPanels_[i] = new QLabel(this);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusBar_%1").arg(i + 1));
        // Panels may show what a device or the network said.
        statusPanels_[i]->setTextFormat(Qt::PlainText);
        // The first panel gets no stretch and the second takes the width that is left.
        statusBar()->addWidget(statusPanels_[i], i == 0 ? 0 : 1);
    }
}

// The order matters. loaded_ is set before the database and link work, so a call to showMainWindow
// during a long start-up exchange does not start a second loading. The project and caption are in
// place before the link is tried, and the channel list and settings row are filled only if the
// window has survived the exchange.
void MainWindow::formLoad() {
    panel_->cmdResizeClick();
    loaded_ = true;
    QPointer<MainWindow> self(this);
    data1_.load(gDatabasePath);
    gProjectName = projectNameOf(gDatabasePath);
    setWindowTitle(mainWindowCaption(gProjectName));
    panel_->resetForLoading();

    const int lastBaud = startLinkPolling();
    if (!stillLoaded(self) || programExit().isRequested())
        return;
    // The rate is 0 unless a COM exchange was answered or ignored, so the interface is asked for
    // its name only after an exchange whose last attempt used the second rate.
    if (!gUsbHidConnected && lastBaud == kHandshakeSecondBaud) {
        showInterfaceName();
        if (!stillLoaded(self))
            return;
    }
    panel_->fillChannelList();
    if (!stillLoaded(self))
        return;
    panel_->showConfigRow(true);
}

// The first open link wins: USB HID, then FTDI or the bridge, each with its own polling interval.
// The COM exchange is tried only when none of these is connected, a port is configured and one was
// found.
int MainWindow::startLinkPolling() {
    if (gUsbHidConnected) {
        startReceiveTimer(kUsbHidPollMs);
        return 0;
    }
    if (gFtdiConnected || gBridgeConnected) {
        startReceiveTimer(kOtherLinkPollMs);
        return 0;
    }
    if (WindowRegistry::instance<OptionsWindow>()->commPortNumber() == 0 || !gCommPortFound) {
        stopReceiveTimer();
        return 0;
    }
    QPointer<MainWindow> self(this);
    HandshakeContext context;
    context.configuredPort = [] { return WindowRegistry::instance<OptionsWindow>()->commPortNumber(); };
    // Lets the exchange notice that the window was closed while it was waiting.
    context.abandoned = [self] { return !stillLoaded(self); };
    const HandshakeResult result = runComStartupHandshake(context);
    switch (result.outcome) {
        case HandshakeOutcome::Aborted:
            // The caller sees this request through isRequested and stops loading; the 0 returned
            // here does not by itself tell an abort from a link that needed no exchange.
            programExit().request(0, false);
            return 0;
        case HandshakeOutcome::Answered:
        case HandshakeOutcome::Ignored:
            return result.lastBaud;
        case HandshakeOutcome::PortRefused:
        case HandshakeOutcome::Abandoned:
            return 0;
    }
    return 0;
}

void MainWindow::showInterfaceName() {
    gLineReady = false;
    const CommandReply reply(u"VER");
    // The answer to the start-up exchange's last command can still be on its way and come first: only a
    // version line or "OK" answers this one.
    const auto versionAnswered = [&reply] {
        const QString line = reply.line();
        return line == QLatin1String("OK") || !interfaceNameOf(line).isEmpty();
    };
    waitFor(versionAnswered, kInterfaceNameWaitMs);
    // The wait may also have run out, so the line is examined again; without a name in it the
    // panel keeps its text.
    const QString name = interfaceNameOf(reply.line());
    if (!name.isEmpty())
        setStatusPanel(2, QStringLiteral("Detected ") + name);
}

// Activation can arrive before loading or after closing, when there is no current channel or room
// to send. The first of the two calls may itself end the window, hence the check between them.
void MainWindow::formActivate() {
    if (!loaded_ || unloaded_)
        return;
    QPointer<MainWindow> self(this);
    panel_->list1Click();
    if (stillLoaded(self))
        panel_->text2Change();
}

// Serves a window that was created but not loaded, as when the version hook creates one. Data
// already loaded is left alone, so the row on display is not read again over it.
void MainWindow::bindSilently() {
    if (data1_.isLoaded())
        return;
    data1_.load(gDatabasePath);
    panel_->showConfigRow(false);
}

void MainWindow::updateVersionInfo() {
    // Before its loading the window still shows the project's house number.
    bindSilently();
    // The query reaches the house box only through these callbacks. Once the window is closed,
    // reading gives an empty text and the two writes do nothing.
    QPointer<MainWindow> self(this);
    HouseBox house;
    house.text = [self] { return stillLoaded(self) ? self->panel_->houseText() : QString(); };
    house.setText = [self](const QString& text) {
        if (stillLoaded(self))
            self->panel_->addressHouse(text);
    };
    house.disable = [self] {
        if (stillLoaded(self))
            self->panel_->disableHouseBox();
    };
    queryDeviceIdentity(house);
}

// With gConfirmExit clear it returns before all the steps below, so a reload closes the window but
// leaves the link open and the program running. Otherwise true means that the program's end has
// been requested, and false that the window has to stay.
bool MainWindow::quitSequence() {
    if (!gConfirmExit)
        return true;
    // Reading the flag also clears it, so one confirmation serves one pass. After a held quit,
    // quitAfterTransfer sets it, close() leads back here, and both questions are skipped.
    if (!std::exchange(quitConfirmed_, false)) {
        // A transfer under way is finished or cancelled first: the program ends once it has ended.
        QPointer<MainWindow> self(this);
        if (TransferGuard::holdQuit([self] {
                if (self)
                    self->quitAfterTransfer();
            }))
            return false;
        if (showMessage(QStringLiteral("Do you really want to quit?"), MessageButtons::YesNo,
                        MessageIcon::Question, QStringLiteral("Quit")) != MessageAnswer::Yes)
            return false;
    }
    gExiting = true;
    // What was typed reaches the project before anything is closed.
    submitAllPendingEdits();
    // Polling stops before the link it reads from is closed, and the program's end is requested
    // last, when both are done.
    stopReceiveTimer();
    closeOpenLink();
    programExit().request(0, true);
    return true;
}

void MainWindow::endClick() {
    // The result can be dropped: on Yes the sequence has already requested the program's end, and
    // otherwise nothing is to change.
    quitSequence();
}

void MainWindow::quitAfterTransfer() {
    // The user has answered: the window closes as its close box closes it, without asking again.
    quitConfirmed_ = true;
    close();
    // quitSequence clears the flag only when it gets past its gConfirmExit test. Clearing it here
    // as well keeps a later close from skipping the question.
    quitConfirmed_ = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!quitSequence()) {
        event->ignore();
        return;
    }
    // Set before the base class handles the event, so code waiting further up the call stack finds
    // stillLoaded false. It is never reset; a reload works with a new window.
    unloaded_ = true;
    panel_->markUnloaded();
    QMainWindow::closeEvent(event);
}

void MainWindow::setStatusPanel(int panel, const QString& text) {
    // Panel 1 is index 0. A number outside 1 to 2 is ignored here and reads as an empty text in
    // statusPanel.
    if (panel >= 1 && panel <= kStatusPanels)
        statusPanels_[panel - 1]->setText(text);
}

QString MainWindow::statusPanel(int panel) const {
    return panel >= 1 && panel <= kStatusPanels ? statusPanels_[panel - 1]->text() : QString();
}

void registerMainWindowHooks() {
    LinkHooks& hooks = linkHooks();
    // Writing a panel creates the window without loading it.
    hooks.setStatusPanel = [](int panel, const QString& text) {
        WindowRegistry::instance<MainWindow>()->setStatusPanel(panel, text);
    };
    // This hook and the next use loaded(), which may give null, so they do not create a window
    // merely to activate or enable it.
    hooks.activateMainWindow = [] {
        if (auto* window = WindowRegistry::loaded<MainWindow>())
            window->formActivate();
    };
    hooks.setMainWindowEnabled = [](bool enabled) {
        if (auto* window = WindowRegistry::loaded<MainWindow>())
            window->setEnabled(enabled);
    };
    hooks.reloadMainWindow = reloadMainWindow;
    hooks.updateVersionInfo = [] { WindowRegistry::instance<MainWindow>()->updateVersionInfo(); };
}

ControlPanel* loadedControlPanel() {
    MainWindow* window = WindowRegistry::loaded<MainWindow>();
    // The registry's answer is not enough, because a status text may have created the window
    // before formLoad ran. The flags narrow it to a window between its loading and its closing.
    return window && window->isLoaded() && !window->isUnloaded() ? window->controlPanel() : nullptr;
}

QString addressedRoomText() {
    const ControlPanel* panel = loadedControlPanel();
    return panel ? panel->roomInForce() : QString();
}

InterfaceTarget mainWindowTarget() {
    const ControlPanel* panel = loadedControlPanel();
    return panel ? panel->addressTarget() : InterfaceTarget();
}

InterfaceTarget mainWindowRoomTarget() {
    const ControlPanel* panel = loadedControlPanel();
    return panel ? panel->roomTarget() : InterfaceTarget();
}

void sendToMainWindowModules(const QString& text) {
    // The address goes first, because the interface applies a text to the address it was last
    // given.
    addressInterfaceFor(mainWindowTarget());
    send(text);
}

void addressMainWindowModules() {
    addressInterfaceBeforeExchange(mainWindowTarget());
}

void showMainWindow() {
    // Held as a guarded pointer because formLoad can outlive the window or end in a request to
    // quit; in either case nothing is shown.
    QPointer<MainWindow> window = WindowRegistry::instance<MainWindow>();
    if (!window->isLoaded())
        window->formLoad();
    if (stillLoaded(window) && !programExit().isRequested())
        window->show();
}

void hideMainWindow() {
    if (auto* window = WindowRegistry::loaded<MainWindow>())
        window->hide();
}

void unloadMainWindow() {
    if (auto* window = WindowRegistry::loaded<MainWindow>())
        WindowRegistry::unload(window);
}

void reloadMainWindow() {
    // The flag stays clear through the new loading too, so closing the window during that time
    // asks nothing. The earlier value is put back instead of true, which keeps it clear if it was
    // clear before.
    const bool confirmExit = std::exchange(gConfirmExit, false);
    unloadMainWindow();
    showMainWindow();
    gConfirmExit = confirmExit;
}

}  // namespace kestal
