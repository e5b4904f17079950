#pragma once
// "ZiCUB" (frmZiCub): the wired setup window configured for curtain units (type 7), with the map editor
// cut down to a "Source" frame (room, channel, command) and an "Action" frame (the two outputs).
#include "wired_setup_window.h"

namespace kestal {

class CurtainWindow final : public WiredSetupWindow {
    Q_OBJECT
  public:
    explicit CurtainWindow(QWidget* parent = nullptr);

  private:
    // Moves the editor's curtain controls into their two frames; every other control stays out of sight
    // and keeps what the entry held.
    void arrangeEditor();
};

// Wired Products > ZICUB Setup: shows the window (created on first use).
void showCurtainWindow();

}  // namespace kestal
