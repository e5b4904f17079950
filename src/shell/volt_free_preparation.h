#pragma once
// The one volt-free window "VoltFree" serves two menu items: set up as the volt-free contact module's
// window or as the PIR sensor's, by caption, width and which of its frames and boxes show.
class QWidget;

namespace kestal {

enum class VoltFreeRole { VoltFree, Pir };

// Prepares the window for the role through its controls' names (Frame7, Check1_0 … Check1_6, Check6,
// Check5, Check4_0 … Check4_2, framePriority); controls the window lacks are passed over. True when it
// put the role's fresh values into the boxes, which then show no stored row.
bool prepareVoltFreeWindow(QWidget* window, VoltFreeRole role);

}  // namespace kestal
