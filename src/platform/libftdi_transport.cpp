/*
 * Reaches FTDI cables through libftdi1. Listing gives each cable an id made of its bus and
 * address, plus its strings; opening parses that id to find the same cable again, so both must
 * agree on the format. Each transport call makes a libftdi context of its own, and a successful
 * open passes it to the port, which keeps it until the port is destroyed.
 */
#include "libftdi_transport.h"

#include <ftdi.h>
#include <libusb.h>

#include <array>
#include <cstdio>
#include <memory>

namespace kestal {

namespace {

// A write time-out of 0 would let a stalled cable hold the program for good.
constexpr int kDefaultWriteTimeoutMs = 5000;
constexpr int kStringSize = 256;

struct ContextDeleter {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

// Bus 1, address 7 becomes "001:007". Both numbers are bytes, so at most 7 characters and the
// terminator are written.
std::string deviceId(libusb_device* device) {
    std::array<char, 16> text = {};
    std::snprintf(text.data(), text.size(), "%03u:%03u", libusb_get_bus_number(device),
                  libusb_get_device_address(device));
    return text.data();
}

class LibftdiPort final : public FtdiPort {
  public:
    explicit LibftdiPort(Context context) : context_(std::move(context)) {}
    // This body runs before context_ is destroyed, so the cable is closed while its context still
    // exists.
    ~LibftdiPort() override { ftdi_usb_close(context_.get()); }

    bool setBaudRate(int baud) override { return ftdi_set_baudrate(context_.get(), baud) == 0; }
    bool setLineProperties(int dataBits, int stopBits, FtdiParity parity) override {
        // Data bits other than 7 give 8, and stop bits other than 2 give 1; no value is refused
        // here.
        const auto bits = dataBits == 7 ? BITS_7 : BITS_8;
        const auto stop = stopBits == 2 ? STOP_BIT_2 : STOP_BIT_1;
        const auto par = parity == FtdiParity::Odd ? ODD : parity == FtdiParity::Even ? EVEN : NONE;
        return ftdi_set_line_property(context_.get(), bits, stop, par) == 0;
    }
    bool setFlowControlNone() override {
        return ftdi_setflowctrl(context_.get(), SIO_DISABLE_FLOW_CTRL) == 0;
    }
    bool setTimeouts(int readMs, int writeMs) override {
        // These are fields libftdi reads when it transfers, so nothing is sent to the chip and
        // there is no failure to report.
        context_->usb_read_timeout = readMs;
        context_->usb_write_timeout = writeMs > 0 ? writeMs : kDefaultWriteTimeoutMs;
        return true;
    }
    bool setEventCharacter(uint8_t character, bool enabled) override {
        return ftdi_set_event_char(context_.get(), character, enabled ? 1 : 0) == 0;
    }
    bool setErrorCharacter(uint8_t character, bool enabled) override {
        return ftdi_set_error_char(context_.get(), character, enabled ? 1 : 0) == 0;
    }
    int write(const char* data, int size) override {
        const int written =
            ftdi_write_data(context_.get(), reinterpret_cast<const unsigned char*>(data), size);
        // libftdi has several negative error codes; callers of the port see just -1.
        return written < 0 ? -1 : written;
    }
    int read(char* data, int size) override {
        // The chip answers at once with what it holds (at most one latency period later).
        const int count = ftdi_read_data(context_.get(), reinterpret_cast<unsigned char*>(data), size);
        return count < 0 ? -1 : count;
    }

  private:
    Context context_;
};

}  // namespace

bool LibftdiTransport::isAvailable() {
    // ftdi_new gives null when it cannot set up libusb. A context that was made is freed again at
    // the end of the statement.
    return Context(ftdi_new()) != nullptr;
}

std::optional<std::vector<FtdiDeviceInfo>> LibftdiTransport::enumerate() {
    Context context(ftdi_new());
    if (!context)
        return std::nullopt;
    ftdi_device_list* list = nullptr;
    // Vendor and product 0: every FTDI chip the library knows.
    if (ftdi_usb_find_all(context.get(), &list, 0, 0) < 0)
        return std::nullopt;
    std::vector<FtdiDeviceInfo> devices;
    for (ftdi_device_list* entry = list; entry; entry = entry->next) {
        std::array<char, kStringSize> manufacturer = {}, description = {}, serial = {};
        FtdiDeviceInfo info;
        info.id = deviceId(entry->dev);
        // A cable whose strings cannot be read is still listed, with both left as nullopt.
        if (ftdi_usb_get_strings(context.get(), entry->dev, manufacturer.data(), kStringSize,
                                 description.data(), kStringSize, serial.data(), kStringSize) == 0) {
            info.description = QByteArray(description.data());
            info.serialNumber = QByteArray(serial.data());
        }
        devices.push_back(std::move(info));
    }
    // Also drops the list's hold on the USB devices, so entry->dev must not be used after this.
    ftdi_list_free(&list);
    return devices;
}

std::unique_ptr<FtdiPort> LibftdiTransport::open(const FtdiDeviceInfo& device) {
    unsigned bus = 0, address = 0;
    // %u reads decimal despite leading zeros: "001:010" gives bus 1, address 10.
    if (std::sscanf(device.id.c_str(), "%u:%u", &bus, &address) != 2)
        return nullptr;
    Context context(ftdi_new());
    if (!context)
        return nullptr;
    if (ftdi_usb_open_bus_addr(context.get(), static_cast<uint8_t>(bus), static_cast<uint8_t>(address)) != 0)
        return nullptr;
    return std::make_unique<LibftdiPort>(std::move(context));
}

namespace {

FtdiTransport* gInstalledFtdiTransport = nullptr;

}  // namespace

FtdiTransport& ftdiTransport() {
    if (gInstalledFtdiTransport)
        return *gInstalledFtdiTransport;
    static LibftdiTransport libftdi;
    return libftdi;
}

void setFtdiTransport(FtdiTransport* transport) {
    gInstalledFtdiTransport = transport;
}

}  // namespace kestal
