/*
 * Connects the room windows to the main window and to the room editor by storing callables in two
 * shared hook objects, mainWindowSeams and roomEditorCompanions. Registering opens no window; each
 * callable does its work when its hook is called. The refresh hook, refreshShownRoom, copies the
 * loaded editor's controls into a RoomRefreshValues and passes that to refreshRoom.
 */
#include "rooms_registration.h"

#include "channel_window.h"
#include "common/window_registry.h"
#include "fade_rates_window.h"
#include "ignore_window.h"
#include "room_editor_companions.h"
#include "room_refresh.h"
#include "shell/main_window_seams.h"

namespace kestal {

namespace {

// Refresh Room programs what the editor's controls hold now, unsaved edits included.
void refreshShownRoom() {
    rooms::ChannelWindow* editor = WindowRegistry::loaded<rooms::ChannelWindow>();
    // With no editor loaded there are no controls to read, so nothing is programmed.
    if (!editor)
        return;
    rooms::RoomRefreshValues values;
    // Scenes count from 1 but their slots from 0; the entry and box loops below use the same index
    // on both sides.
    for (int scene = 1; scene <= rooms::kRefreshScenes; ++scene)
        values.sceneLevels[scene - 1] = editor->sceneLevels(scene);
    for (int entry = 0; entry < rooms::kRoomEntries; ++entry) {
        values.fadeRates[entry] = editor->fadeRates(entry);
        values.powerUp[entry] = editor->powerUpChoice(entry);
    }
    for (int box = 0; box < rooms::kFlagBoxes; ++box)
        values.flagBoxes[box] = editor->flagBox(box);
    values.room = editor->shownRoomTarget();
    rooms::refreshRoom(editor, values, rooms::editorRoomFlags);
}

}  // namespace

void registerRoomsSubsystem() {
    MainWindowSeams& seams = mainWindowSeams();
    seams.menuWindows.insert(QStringLiteral("mnuChannelControls"), [] { rooms::showChannelWindow(); });
    seams.menuWindows.insert(QStringLiteral("mnuadcon"), [] { rooms::showFadeRatesWindow(); });
    seams.roomReport = rooms::room_report;
    seams.showIgnoreOptionsButton = rooms::setIgnoreOptionsButtonShown;

    rooms::RoomEditorCompanions& companions = rooms::roomEditorCompanions();
    companions.showFadeRates = [] { rooms::showFadeRatesWindow(); };
    companions.showIgnoreOptions = [] { rooms::showIgnoreWindow(); };
    // Looks the window up at each call, so no pointer outlives it, and does nothing while it is
    // not loaded.
    companions.flagsChanged = [] {
        if (auto* ignore = WindowRegistry::loaded<rooms::IgnoreWindow>())
            ignore->flagsChanged();
    };
    companions.refreshRoom = refreshShownRoom;
}

}  // namespace kestal
