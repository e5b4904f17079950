/*
 * Drives the remote configuration window the way a user would, for tests of the upload. The
 * constructor puts the global state back to its defaults, and a test then calls openWindow, fills
 * remoteConfigLists and the house box, calls upload and ends with expectRestored. openWindow has
 * to come before upload and expectRestored, since both use the window it stores.
 */
#include "remote_upload_fixture.h"

#include "common/number_text.h"
#include "common/window_registry.h"
#include "control_panel.h"
#include "device_identity.h"
#include "kvhh_window.h"
#include "link/uploading_dialog.h"
#include "maintenance/latest_versions.h"
#include "remote_registration.h"
#include "remote_seams.h"
#include "remote_window_support.h"

#include <QAction>

namespace kestal::test {

// {{0, 2}, {17, 19}} gives 0 1 2 17 18 19; a range whose end lies before its start adds nothing.
QList<int> blockRanges(std::initializer_list<std::pair<int, int>> ranges) {
    QList<int> blocks;
    for (const auto& [first, last] : ranges) {
        for (int block = first; block <= last; ++block)
            blocks.append(block);
    }
    return blocks;
}

RemoteConfigLists listsOfSizes(int rooms, int channels, int scenes, int buttons) {
    RemoteConfigLists lists;
    for (int k = 1; k <= rooms; ++k)
        lists.rooms.add({static_cast<qint16>(k), 64, QStringLiteral("Room %1").arg(k)});
    // Fifteen channels to a room: index 11 is room 1 with code 76, and index 15 starts room 2 at
    // code 65.
    for (int i = 0; i < channels; ++i)
        lists.channels.add({static_cast<qint16>(1 + i / 15), static_cast<quint8>(65 + i % 15), 0,
                            QStringLiteral("Ch %1").arg(i)});
    for (int i = 0; i < scenes; ++i)
        lists.scenes.add({static_cast<qint16>(1 + i / 4), static_cast<quint8>(65 + i % 4), 0,
                          QStringLiteral("Sc %1").arg(i)});
    // Room and code advance together and repeat after 8 buttons; the ids run from 73 to 127 and
    // repeat after 55.
    for (int i = 0; i < buttons; ++i)
        lists.buttons.add({static_cast<qint16>(248 + i % 8), static_cast<quint8>(64 + i % 8),
                           static_cast<quint8>(73 + i % 55), QStringLiteral("Bt %1").arg(i)});
    return lists;
}

// These globals outlive a test, so without the reset one test's lists would leak into the next.
RemoteWindowFixture::RemoteWindowFixture() {
    remoteSeams() = RemoteSeams();
    remoteConfigLists() = RemoteConfigLists();
    gLatestRemoteVersion = 0;
    registerRemoteSubsystem();
}

RemoteWindowFixture::~RemoteWindowFixture() {
    remoteConfigLists() = RemoteConfigLists();
}

KvhhWindow* RemoteWindowFixture::openWindow(bool remoteDetected) {
    if (!mainWindow())
        loadMainWindow();
    // Must be set before the menu item is triggered, as the window looks at it while loading.
    gRemotePresent = remoteDetected;
    QAction* item = menuItem(QStringLiteral("mnuKVHH"));
    // Not an ASSERT, because those return without a value and this function returns the window.
    EXPECT_NE(item, nullptr);
    if (item)
        item->trigger();
    window = WindowRegistry::loaded<KvhhWindow>();
    // Detected from here on: the house box then changes without probing the interface.
    gRemotePresent = true;
    return window;
}

void RemoteWindowFixture::setHouseText(const QString& text) {
    if (ControlPanel* panel = loadedControlPanel())
        panel->setHouseText(text);
}

QString RemoteWindowFixture::houseText() const {
    const ControlPanel* panel = loadedControlPanel();
    return panel ? panel->houseText() : QString();
}

void RemoteWindowFixture::upload() {
    click(window, QStringLiteral("Command1"));
}

UploadingDialog* RemoteWindowFixture::uploading() const {
    return WindowRegistry::loaded<UploadingDialog>();
}

void RemoteWindowFixture::expectRestored() const {
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
    // A progress dialog that was never loaded also passes as hidden.
    if (UploadingDialog* dialog = uploading())
        EXPECT_FALSE(dialog->isVisible());
}

}  // namespace kestal::test
