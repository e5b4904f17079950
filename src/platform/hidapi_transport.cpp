/*
 * Moves whole HID reports through hidapi. enumerate copies what hidapi lists into plain structs,
 * and open turns the path of one of them into a device object that owns the hidapi handle until it
 * is destroyed. hidTransport hands out an installed transport first and falls back to the hidapi
 * one.
 */
#include "hidapi_transport.h"

#include <hidapi.h>

#include <algorithm>
#include <array>
#include <cwchar>

namespace kestal {

namespace {

QString fromWide(const wchar_t* text) {
    return text ? QString::fromWCharArray(text) : QString();
}

class HidapiDevice final : public HidDevice {
  public:
    explicit HidapiDevice(hid_device* device) : device_(device) {}
    ~HidapiDevice() override { hid_close(device_); }

    int write(std::span<const uint8_t> report) override {
        // hidapi wants the report ID first; 0 stands for a device without numbered reports.
        std::array<uint8_t, 65> buffer = {};
        // The report and its ID byte share the 65-byte buffer, so 64 bytes is the longest report
        // accepted.
        if (report.size() + 1 > buffer.size())
            return -1;
        std::copy(report.begin(), report.end(), buffer.begin() + 1);
        const int written = hid_write(device_, buffer.data(), report.size() + 1);
        // hidapi counts the ID byte too: for an 8-byte report it gives 9, and 8 is returned.
        return written < 0 ? -1 : std::max(0, written - 1);
    }

    int read(std::span<uint8_t> report) override {
        // A time-out of 0 makes this a poll, which returns 0 at once when no report is waiting.
        const int count = hid_read_timeout(device_, report.data(), report.size(), 0);
        return count < 0 ? -1 : count;
    }

  private:
    hid_device* device_;
};

}  // namespace

HidapiTransport::HidapiTransport() : initialised_(hid_init() == 0) {}

HidapiTransport::~HidapiTransport() {
    if (initialised_)
        hid_exit();
}

std::vector<HidDeviceInfo> HidapiTransport::enumerate(uint16_t vendorId, uint16_t productId) {
    std::vector<HidDeviceInfo> found;
    if (!initialised_)
        return found;
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* d = list; d; d = d->next) {
        found.push_back({d->path ? d->path : "", d->vendor_id, d->product_id,
                         fromWide(d->manufacturer_string), fromWide(d->product_string)});
    }
    // The list and its strings belong to hidapi; found holds its own copies by now.
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidDevice> HidapiTransport::open(const HidDeviceInfo& device) {
    if (!initialised_ || device.path.empty())
        return nullptr;
    hid_device* handle = hid_open_path(device.path.c_str());
    if (!handle)
        return nullptr;
    return std::make_unique<HidapiDevice>(handle);
}

namespace {

HidTransport* gInstalledHidTransport = nullptr;

}  // namespace

HidTransport& hidTransport() {
    if (gInstalledHidTransport)
        return *gInstalledHidTransport;
    // Built at the first call that finds no installed transport, so a fake installed beforehand
    // keeps hid_init from running.
    static HidapiTransport hidapi;
    return hidapi;
}

void setHidTransport(HidTransport* transport) {
    gInstalledHidTransport = transport;
}

}  // namespace kestal
