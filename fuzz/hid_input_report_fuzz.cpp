// Feeds arbitrary input reports of the USB-HID interface through the real link and receive decoder:
// the input is cut into 8-byte reports (the last may be short, as a read that took no whole report).
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "link/usb_hid_link.h"
#include "platform/hid_control.h"

#include <QList>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

// Backs the real link with a queue in memory: an opened Device keeps a reference to its transport
// and takes its reads from there, so the transport must outlive it.
class ReportTransport final : public HidTransport {
  public:
    std::vector<HidDeviceInfo> enumerate(uint16_t, uint16_t) override {
        // connectUsbHid() has to accept this one entry, or the run aborts before any input is
        // read.
        return {{"fuzz", 0x04D8, 0x1110, QStringLiteral("KIVO"), QStringLiteral("KVCOM USB Interface.")}};
    }
    std::unique_ptr<HidDevice> open(const HidDeviceInfo&) override { return std::make_unique<Device>(*this); }

    QList<QByteArray> reports;

  private:
    class Device final : public HidDevice {
      public:
        explicit Device(ReportTransport& t) : t_(t) {}
        int write(std::span<const uint8_t> report) override { return static_cast<int>(report.size()); }
        int read(std::span<uint8_t> report) override {
            if (t_.reports.isEmpty())
                return 0;
            const QByteArray next = t_.reports.takeFirst();
            // A short report fills only the front of the buffer; the returned count tells the
            // caller how much is new.
            const auto n = std::min<size_t>(report.size(), static_cast<size_t>(next.size()));
            std::copy_n(reinterpret_cast<const uint8_t*>(next.constData()), n, report.data());
            return static_cast<int>(n);
        }

      private:
        ReportTransport& t_;
    };
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the pointer and references handed out stay valid between inputs.
    static ReportTransport transport;
    setHidTransport(&transport);
    resetLinkState();
    receiveDecoder().reset();
    if (!connectUsbHid())
        std::abort();
    transport.reports.clear();
    // 20 bytes become reports of 8, 8 and 4; filling after the connection keeps connecting from
    // consuming input.
    for (size_t at = 0; at < size; at += 8)
        transport.reports.append(QByteArray(reinterpret_cast<const char*>(data + at),
                                            static_cast<qsizetype>(std::min<size_t>(8, size - at))));
    // Ends only because receiveEvent() reads through the device, which shortens the queue.
    while (!transport.reports.isEmpty())
        receiveEvent();
    // Negating the range check makes a NaN abort too.
    if (!(gAnalogVolts >= 0 && gAnalogVolts < 5))
        std::abort();
    if (gLastLine.size() > ReceiveDecoder::kMaxLineLength)
        std::abort();
    return 0;
}
