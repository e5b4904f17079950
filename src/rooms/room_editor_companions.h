#pragma once
// The windows that work beside the room editor on its row, reached through hooks their code fills:
// the Fade Rates window ("Advanced") on the fade-rate fields, the Ignore Options window ("Ignore") on
// the flag string, and Refresh Room, which programs the shown room. Until a hook is filled its button
// does nothing.
#include <functional>

namespace kestal::rooms {

struct RoomEditorCompanions {
    // Shows the Fade Rates window for the entry in gFadeRateChannel.
    std::function<void()> showFadeRates;
    // Shows the Ignore Options window and gives it the focus.
    std::function<void()> showIgnoreOptions;
    // The flag string changed while the Ignore Options window is visible: it reads the string again.
    std::function<void()> flagsChanged;
    // Programs every channel of the room the editor shows.
    std::function<void()> refreshRoom;
};

RoomEditorCompanions& roomEditorCompanions();

// The names by which the room editor hides and unloads its companions.
inline constexpr char kFadeRatesWindowName[] = "Advanced";
inline constexpr char kIgnoreOptionsWindowName[] = "Ignore";

}  // namespace kestal::rooms
