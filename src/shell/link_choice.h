#pragma once
// The start-up's choice of the one link to the installation: the USB-HID interface, the hand-held
// remote's or time clock's cable, the network bridge, or a COM port (which the main window opens).
// Several candidates are settled with the user.
#include <functional>

namespace kestal {

// The Communication window's bridge option "Enable", as the choice reads and clears it.
struct BridgeOption {
    std::function<bool()> isEnabled;
    // Unticks "Enable" and writes the option bits into the project, so it stays off in later runs.
    std::function<void()> disable;
};

class LinkChoice {
  public:
    explicit LinkChoice(BridgeOption bridge);

    // Connects the USB-HID interface and the cable when present, asks which to keep when several
    // links are candidates, connects the bridge or looks for COM ports, and sends the interface's
    // start report when it is kept.
    void run();

  private:
    void connectUsbDevices();
    void settleSeveralCandidates();
    void offerToDisableBridge();
    void connectBridgeOrFindCommPort();

    BridgeOption bridge_;
};

}  // namespace kestal
