#pragma once
// The three upgrade runs the firmware window starts: "Upgrade Bridge" (through device memory),
// "Upgrade" (the serial boot loader) and "Start Upgrade" (wired devices). Each run registers itself
// here; a button whose run is not registered does nothing.
#include <QString>
#include <functional>

namespace kestal {

// What a run reads and shows in the firmware window. Every call is safe after the window was closed:
// reads then give empty values and shows do nothing.
class FirmwareUpgradeView {
  public:
    virtual ~FirmwareUpgradeView() = default;
    // The firmware file box (Text1).
    virtual QString filePath() const = 0;
    // The number a counter box of the file check starts with (Text2 element `index`; 0 without one).
    virtual qint64 counterShown(int index) const = 0;
    // "Upgrade All Similar Devices" (chkUpgradeAll) and "Verify" (chkVerify).
    virtual bool upgradeAllTicked() const = 0;
    virtual bool verifyTicked() const = 0;
    // The status box (Text3).
    virtual void setStatus(const QString& text) = 0;
    // "Packets Sent" and "Errors" (Text4 elements 0 and 1).
    virtual void setPacketsSent(int count) = 0;
    virtual void setErrors(int count) = 0;
    // The progress bar (ProgressBar1): shown with a range, moved, hidden.
    virtual void showProgress(int maximum) = 0;
    virtual void setProgress(int value) = 0;
    virtual void hideProgress() = 0;
    // What the unit holds, for a run cut short by a Cancel or a close: part of the new firmware from the
    // first firmware byte sent on, all of it once the run has sent the last (and the unit took it).
    virtual void firmwareSent() = 0;
    virtual void firmwareWhole() = 0;
};

struct FirmwareUpgradePaths {
    std::function<void(FirmwareUpgradeView&)> bridge;
    std::function<void(FirmwareUpgradeView&)> serialBootLoader;
    std::function<void(FirmwareUpgradeView&)> wired;
};

FirmwareUpgradePaths& firmwareUpgradePaths();

}  // namespace kestal
