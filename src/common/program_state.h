#pragma once
// Program-wide flags of the application that more than one subsystem reads or writes, the switches the
// start-up sets for the subsystems that read them, and the help file it names. The program is
// single-threaded; one instance each.
#include <QString>

namespace kestal {

// While set, unloading the main window asks whether to quit. Set at start-up; cleared around every
// unload and reload of the main window that is no quit (opening, saving or restoring a project,
// changing the COM port).
inline bool gConfirmExit = false;

// The room editor hides its raw encoded fields.
inline bool gShowEncodedFields = false;
// The Profile Editor's expert warning has been shown in this run.
inline bool gProfileWarningShown = false;
// The audio-player finder offers Linn DS players besides Sonos players.
inline bool gLinnSupportEnabled = true;
// The profile editor also edits the read-only profiles (the console's "EDITALLPROFILES" sets it; the
// editor clears it each time it is loaded).
inline bool gEditAllProfiles = false;
// The bridge map editor offers its Toggle action.
inline bool gMapTogglesEnabled = false;
// The diagnostic console decodes wired packets.
inline bool gDecodeCanEnabled = false;
// The map and macro editors offer audio actions (switched on at the end of the start-up).
inline bool gAudioControlEnabled = false;
// The help file that F1 and the Help menu open.
inline QString gHelpFilePath;

// The open project file's name without its extension; empty while the default database is open.
inline QString gProjectName;
// The room the main window addresses, and the scene last recalled.
inline int gCurrentRoom = 0;
inline int gCurrentScene = 0;
// Which fade rates the Fade Rates window edits: -1 the main window's current address, storing nothing;
// 0 the selected room's master entry; 1 to 15 one channel of that room.
inline int gFadeRateChannel = -1;

}  // namespace kestal
