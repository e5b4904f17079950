/*
 * Puts a test on the main window over a simulated cable, with the service windows open to it by
 * name. loadAt empties the records of sent lines, messages and main window switching, so what a
 * test then reads comes from its own actions.
 */
#include "service_windows_fixture.h"

#include "common/wait.h"
#include "common/window_registry.h"
#include "control_panel.h"
#include "link/link_hooks.h"
#include "service_windows.h"
#include "support/stub_windows.h"

#include <QListWidget>
#include <QTest>

namespace kestal::test {

ServiceWindowsFixture::ServiceWindowsFixture() {
    registerServiceWindows();
    std::function<void(bool)> enable = linkHooks().setMainWindowEnabled;
    // The hook found here is still called after the recording, so the main window goes on being
    // switched.
    linkHooks().setMainWindowEnabled = [this, enable](bool enabled) {
        mainWindowEnabled.append(enabled);
        if (enable)
            enable(enabled);
    };
}

ServiceWindowsFixture::~ServiceWindowsFixture() {
    // Runs before the members are destroyed, so the windows are unloaded while the simulated cable
    // still exists.
    unloadAllWindows();
    WindowRegistry::setOpener(QStringLiteral("frmKiv4Opt"), {});
    WindowRegistry::setOpener(QStringLiteral("KIV4Test"), {});
}

void ServiceWindowsFixture::loadAt(int room, int channelEntry) {
    loadMainWindow();
    ControlPanel* panel = loadedControlPanel();
    panel->setRoomText(QString::number(room));
    auto* list = panel->findChild<QListWidget*>(QStringLiteral("List1"));
    list->setCurrentRow(channelEntry);
    // Setting the row from code gives no click, so the click handler is called by hand.
    panel->list1Click();
    processPendingEvents();
    cable.sim.clearReceived();
    env.messages.clear();
    mainWindowEnabled.clear();
}

QWidget* ServiceWindowsFixture::window(const QString& name) {
    return WindowRegistry::byName(name);
}

void ServiceWindowsFixture::click(const QString& windowName, const QString& button) {
    auto* target = control<QAbstractButton>(windowName, button);
    ASSERT_NE(target, nullptr) << button.toStdString();
    // Near the left edge: a check or option button takes clicks only on its mark and caption.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(qMin(8, target->width() / 2), target->height() / 2));
    processPendingEvents();
}

}  // namespace kestal::test
