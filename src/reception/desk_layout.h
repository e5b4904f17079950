#pragma once
// How the reception settings lay out the desk ("refresh_options"): the window's border, size and
// state, its titles, which buttons show and whether as text or pictures, their captions, sizes and
// places, the logo or background, the room grid, the channel list, the scene labels' font and places
// and the slider column. Settings that are empty, zero or no number leave their element as it was.
#include "desk_assignment.h"

namespace kestal {

class ReceptionSettings;

// Between the slider column's sliders.
inline constexpr int kDeskSliderPitchTwips = 300;
// Kept free beside the room grid's column.
inline constexpr int kDeskGridColumnMarginTwips = 600;

// The assignments, in the order they are made. The border is sizable only while the main window is
// shown.
QList<DeskAssignment> receptionLayout(const ReceptionSettings& settings, bool mainWindowShown);

}  // namespace kestal
