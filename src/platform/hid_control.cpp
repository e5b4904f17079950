#include "hid_control.h"

namespace kestal {

HidControl::HidControl(HidMatch match) : match_(std::move(match)) {}

HidControl::~HidControl() = default;

bool HidControl::matches(const HidMatch& match, const HidDeviceInfo& device) {
    return device.vendorId == match.vendorId && device.productId == match.productId &&
           device.manufacturer == match.manufacturer && device.product == match.product;
}

bool HidControl::connect() {
    disconnect();
    HidTransport& transport = hidTransport();
    for (const HidDeviceInfo& device : transport.enumerate(match_.vendorId, match_.productId)) {
        if (!matches(match_, device))
            continue;
        device_ = transport.open(device);
        if (device_)
            return true;
    }
    return false;
}

void HidControl::disconnect() {
    device_.reset();
}

void HidControl::writeTo(const Report& report) {
    if (device_ && device_->write(report) < 0)
        lost();
}

int HidControl::readFrom(Report& report) {
    if (!device_)
        return 0;
    const int count = device_->read(report);
    if (count < 0) {
        lost();
        return 0;
    }
    return count;
}

void HidControl::lost() {
    // Closed before anyone is told: the warning waits for the user while events run, and reads or
    // writes meanwhile must find the device gone rather than report the loss again.
    device_.reset();
    if (onDisconnected)
        onDisconnected();
}

}  // namespace kestal
