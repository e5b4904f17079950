/*
 * Loads the main window, works menus and buttons, and reads back what the simulated installation
 * received. Tests first load the program, which also forgets the lines sent while loading, then
 * act and compare. The cable variant reads its simulator directly; the COM port variant waits
 * before it reads or clears, because its lines arrive in their own time. Its line functions hide
 * those of the base class and are not virtual, so the class a call is made from decides which
 * simulator is meant.
 */
#include "radio_modules_fixture.h"

#include "../database/database_test_support.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "link/uploading_dialog.h"
#include "radio_modules_registration.h"
#include "support/stub_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QPushButton>
#include <QTest>

namespace kestal::test {

RadioModulesFixture::RadioModulesFixture() {
    registerRadioModulesSubsystem();
}

// The hook goes back before the windows are unloaded, because the watching lambda holds `this` and
// must not outlive the fixture.
RadioModulesFixture::~RadioModulesFixture() {
    if (watching_)
        linkHooks().setMainWindowEnabled = mainWindowHook_;
    unloadAllWindows();
}

void RadioModulesFixture::loadProgram() {
    loadMainWindow();
    processPendingEvents();
    // This clears the cable's simulator, also when called for the COM port variant, which
    // therefore clears its own afterwards.
    clearLines();
    env.messages.clear();
}

void RadioModulesFixture::runMenu(const QString& item) {
    QAction* action = menuItem(item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    // Triggering a disabled action does nothing, so without this check a test would fail later and
    // less clearly.
    ASSERT_TRUE(action->isEnabled()) << item.toStdString();
    action->trigger();
    // The window system's activation of the window, and then what the window does on it.
    processPendingEvents();
    processPendingEvents();
}

QStringList RadioModulesFixture::rows(const QString& sql) const {
    return sqliteRows(defaultDatabase(), sql);
}

void RadioModulesFixture::click(QWidget* window, const QString& button) {
    auto* target = window->findChild<QAbstractButton*>(button);
    ASSERT_NE(target, nullptr) << button.toStdString();
    QTest::mouseClick(target, Qt::LeftButton);
    processPendingEvents();
}

void RadioModulesFixture::watchMainWindow() {
    // Only the first call saves the hook. A second would save the watching lambda itself, which
    // would then call itself without end.
    if (!watching_)
        mainWindowHook_ = linkHooks().setMainWindowEnabled;
    watching_ = true;
    linkHooks().setMainWindowEnabled = [this](bool enabled) {
        mainWindowEnabled.append(enabled);
        if (mainWindowHook_)
            mainWindowHook_(enabled);
    };
}

void RadioModulesFixture::cancelOn(const QString& line) {
    // The click happens while the simulator handles the line, so the upload is still waiting for
    // its answer. The handler returns no reply of its own.
    cable.sim.addCommandHandler([line](const QString& received) -> std::optional<QString> {
        if (received.startsWith(line))
            QTest::mouseClick(WindowRegistry::loaded<UploadingDialog>()->findChild<QPushButton*>(
                                  QStringLiteral("CancelButton")),
                              Qt::LeftButton);
        return std::nullopt;
    });
}

bool RadioModulesOverPty::loadProgramOnComPort() {
    loadProgram();
    if (!comPort.open())
        return false;
    clearLines();
    return true;
}

QString RadioModulesOverPty::sent(const QString& expected) {
    // Waiting for the length, not the content, lets a wrong text end the wait and show up in the
    // comparison. With nothing expected the condition never holds and the wait ends by its limit.
    waitFor([&] { return !expected.isEmpty() && sim().received().size() >= expected.size(); }, 1000);
    return QString::fromLatin1(sim().received());
}

QStringList RadioModulesOverPty::lines() {
    // The condition is never true: the call just gives lines still on their way time to arrive.
    waitFor([] { return false; }, 1);
    return sim().receivedLines();
}

void RadioModulesOverPty::clearLines() {
    waitFor([] { return false; }, 1);
    sim().clearReceived();
}

QStringList RadioModulesOverPty::writes() {
    QStringList pairs;
    const QStringList received = lines();
    // Pairs adjacent lines and cuts the five-character prefixes: "add: 33" and "dat: 27" give
    // "33=27". The match is case-sensitive, so the "ADD:"/"DA:" lines of the timeouts and the
    // changeover are not listed.
    for (int i = 0; i + 1 < received.size(); ++i)
        if (received[i].startsWith(QStringLiteral("add: ")) &&
            received[i + 1].startsWith(QStringLiteral("dat: ")))
            pairs << received[i].mid(5) + QLatin1Char('=') + received[i + 1].mid(5);
    return pairs;
}

}  // namespace kestal::test
