/*
 * Plays a HID device out of lists kept in the transport, which the open device shares by
 * reference. A write is recorded and then handed to onWrite, which may queue input reports for the
 * reads that follow. The removed flag is looked at on every call, so setting it cuts off a device
 * already open.
 */
#include "fake_hid_transport.h"

#include "common/clock.h"
#include "link/usb_hid_link.h"

#include <algorithm>

namespace kestal::test {

namespace {

class FakeHidDevice final : public HidDevice {
  public:
    explicit FakeHidDevice(FakeHidTransport& transport) : transport_(transport) { ++transport_.openDevices; }
    ~FakeHidDevice() override {
        --transport_.openDevices;
        // Overwritten at each close, so the time of the latest one remains.
        transport_.closedAtMs = clock().nowMs();
    }

    int write(std::span<const uint8_t> report) override {
        if (transport_.removed)
            return -1;
        const QByteArray bytes(reinterpret_cast<const char*>(report.data()),
                               static_cast<qsizetype>(report.size()));
        // Recorded before the callback runs, so onWrite already finds this report in the list.
        transport_.written.append({bytes, clock().nowMs()});
        if (transport_.onWrite)
            transport_.onWrite(bytes);
        return static_cast<int>(report.size());
    }

    int read(std::span<uint8_t> report) override {
        if (transport_.removed)
            return -1;
        // Nothing queued is an ordinary empty read, while -1 is kept for removal.
        if (transport_.inputReports.isEmpty())
            return 0;
        // The whole report leaves the queue even if the buffer is smaller: 64 bytes read into room
        // for 8 give 8, and the other 56 are dropped.
        const QByteArray next = transport_.inputReports.takeFirst();
        const auto count = std::min<size_t>(report.size(), static_cast<size_t>(next.size()));
        std::copy_n(next.constData(), count, reinterpret_cast<char*>(report.data()));
        return static_cast<int>(count);
    }

  private:
    FakeHidTransport& transport_;
};

}  // namespace

FakeHidTransport::FakeHidTransport() {
    setHidTransport(this);
}

FakeHidTransport::~FakeHidTransport() {
    setHidTransport(nullptr);
    // A device lost under this transport is not the next test's.
    usbHidLink().forgetLoss();
}

HidDeviceInfo FakeHidTransport::kivoInterface(const std::string& path) {
    return {path, 0x04D8, 0x1110, QStringLiteral("KIVO"), QStringLiteral("KVCOM USB Interface.")};
}

std::vector<HidDeviceInfo> FakeHidTransport::enumerate(uint16_t vendorId, uint16_t productId) {
    std::vector<HidDeviceInfo> found;
    for (const HidDeviceInfo& device : devices) {
        if (device.vendorId == vendorId && device.productId == productId)
            found.push_back(device);
    }
    return found;
}

std::unique_ptr<HidDevice> FakeHidTransport::open(const HidDeviceInfo& device) {
    // Only the path decides which device is meant; the other fields are not compared.
    const bool present = std::any_of(devices.begin(), devices.end(),
                                     [&](const HidDeviceInfo& d) { return d.path == device.path; });
    if (!present || removed)
        return nullptr;
    opened.append(device.path);
    return std::make_unique<FakeHidDevice>(*this);
}

}  // namespace kestal::test
