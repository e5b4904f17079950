#pragma once
// Program-wide switches that the start-up sets for the subsystems that read them, and the help file it
// names. One instance each; the program is single-threaded.
#include <QString>

namespace kestal {

// The room editor hides its raw encoded fields.
inline bool gShowEncodedFields = false;
// The Profile Editor's expert warning has been shown in this run.
inline bool gProfileWarningShown = false;
// The audio-player finder offers Linn DS players besides Sonos players.
inline bool gLinnSupportEnabled = true;
// The bridge map editor offers its Toggle action.
inline bool gMapTogglesEnabled = false;
// The diagnostic console decodes wired packets.
inline bool gDecodeCanEnabled = false;
// The map and macro editors offer audio actions (switched on at the end of the start-up).
inline bool gAudioControlEnabled = false;
// The help file that F1 and the Help menu open.
inline QString gHelpFilePath;

}  // namespace kestal
