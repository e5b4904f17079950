/*
 * Drives the room editor the way a user would: it finds controls by object name, sends mouse and
 * focus events and then processes what is pending, so that a test reads a settled state. Globals
 * that the room code shares are reset when a fixture is built, and some of them again when it
 * goes. open() must come before a helper that looks in the editor, as channel() finds the window
 * through the registry.
 */
#include "channel_window_fixture.h"

#include "../database/database_test_support.h"
#include "common/program_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "room_editor_companions.h"
#include "rooms_registration.h"
#include "shell/fader_slider.h"
#include "support/stub_windows.h"
#include "support/user_gestures.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace kestal::test {

ChannelWindowFixture::ChannelWindowFixture() {
    gCurrentScene = 0;
    gShowEncodedFields = false;
    rooms::roomEditorCompanions() = rooms::RoomEditorCompanions();
    rooms::setIgnoreOptionsButtonShown(false);
    registerRoomsSubsystem();
}

ChannelWindowFixture::~ChannelWindowFixture() {
    // The watching hook captures this fixture, so the saved one goes back before unloading the
    // windows can call it.
    if (mainWindowHook_)
        linkHooks().setMainWindowEnabled = *mainWindowHook_;
    unloadAllWindows();
    rooms::roomEditorCompanions() = rooms::RoomEditorCompanions();
    gCurrentScene = 0;
}

rooms::ChannelWindow* ChannelWindowFixture::open() {
    if (!mainWindow())
        loadMainWindow();
    rooms::ChannelWindow* window = rooms::showChannelWindow();
    // Activation sends the room's address too, so the focus is awaited before the lines are
    // cleared; otherwise a late line would land among the test's own.
    waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
    processPendingEvents();
    clearLines();
    env.messages.clear();
    return channel();
}

void ChannelWindowFixture::watchMainWindow() {
    // Saved only once: a second call would otherwise save the wrapper itself, which would then
    // call itself without end.
    if (!mainWindowHook_)
        mainWindowHook_ = linkHooks().setMainWindowEnabled;
    linkHooks().setMainWindowEnabled = [this](bool enabled) {
        mainWindowEnabled.append(enabled);
        if (*mainWindowHook_)
            (*mainWindowHook_)(enabled);
    };
}

rooms::ChannelWindow* ChannelWindowFixture::channel() const {
    return WindowRegistry::loaded<rooms::ChannelWindow>();
}

QLineEdit* ChannelWindowFixture::box(const QString& name) const {
    return control<QLineEdit>(name);
}

QStringList ChannelWindowFixture::rows(const QString& sql) const {
    return queryRows(defaultDatabase(), sql);
}

void ChannelWindowFixture::click(const QString& button) {
    auto* target = control<QAbstractButton>(button);
    ASSERT_NE(target, nullptr) << button.toStdString();
    QTest::mouseClick(target, Qt::LeftButton);
    processPendingEvents();
}

void ChannelWindowFixture::clickEntry(QListWidget* list, int row) {
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    processPendingEvents();
}

void ChannelWindowFixture::choose(const QString& comboName, int index) {
    auto* combo = control<QComboBox>(comboName);
    ASSERT_NE(combo, nullptr) << comboName.toStdString();
    test::chooseEntry(combo, index);
}

void ChannelWindowFixture::releaseSlider(int channel, int value) {
    test::dragSlider(control<FaderSlider>(QStringLiteral("Slider1_%1").arg(channel)), value);
}

void ChannelWindowFixture::moveFocus(QWidget* from, QWidget* to) {
    // The first control must hold the focus for its leaving to be seen when the second takes it.
    from->setFocus(Qt::OtherFocusReason);
    processPendingEvents();
    to->setFocus(Qt::TabFocusReason);
    processPendingEvents();
}

void ChannelWindowFixture::activate() {
    rooms::ChannelWindow* window = channel();
    window->activateWindow();
    waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
    processPendingEvents();
}

}  // namespace kestal::test
