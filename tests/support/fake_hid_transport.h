#pragma once
// A HID transport for tests, beneath the real HID control: devices to find, input reports to hand out
// one per read, every output report recorded with the clock time it was written, and removal.
#include "platform/hid_transport.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <initializer_list>

namespace kestal::test {

// Report bytes written out one by one (values 0 to 255).
inline QByteArray reportBytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int v : values)
        result.append(static_cast<char>(v));
    return result;
}

// The control reports exactly as the interface must receive them.
inline const QByteArray kStartReportBytes = reportBytes({5, 32, 0, 0, 0, 0, 0, 0});
inline const QByteArray kStopReportBytes = reportBytes({5, 0, 0, 0, 0, 0, 0, 0});

class FakeHidTransport final : public HidTransport {
  public:
    // Installs itself as the transport; the destructor restores the real one and lets the link forget
    // a loss under this one.
    FakeHidTransport();
    ~FakeHidTransport() override;

    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    std::unique_ptr<HidDevice> open(const HidDeviceInfo& device) override;

    // The KIVO interface as it presents itself.
    static HidDeviceInfo kivoInterface(const std::string& path = "/dev/hidraw-kivo");

    struct Written {
        QByteArray report;
        qint64 atMs;
    };

    std::vector<HidDeviceInfo> devices;
    // Input reports, one taken per read (a shorter one is returned as it is).
    QList<QByteArray> inputReports;
    QList<Written> written;
    // Called with every report written, e.g. to hand its text to a simulated installation.
    std::function<void(const QByteArray& report)> onWrite;
    // Paths opened, and when the last open device was closed.
    QList<std::string> opened;
    int openDevices = 0;
    qint64 closedAtMs = -1;
    // The open device fails every read and write from now on, and no device opens (pulled out); set
    // back, devices open again (plugged back in).
    bool removed = false;
};

}  // namespace kestal::test
