/*
 * Stands in for FTDI hardware by acting on the cable list of one transport object. The constructor
 * installs that object as the program's transport, enumerate() turns the plugged-in cables into
 * device entries, and open() uses an entry's id to find the cable again. The resulting port keeps
 * a reference to the transport and a cable index, so it must not outlive the transport. Bytes then
 * go through a pty's file descriptor, or through the cable's own byte arrays when it has no pty.
 */
#include "fake_ftdi_transport.h"

#include "link/ftdi_link.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>

namespace kestal::test {

namespace {

class FakeFtdiPort final : public FtdiPort {
  public:
    FakeFtdiPort(FakeFtdiTransport& transport, int cable)
        : transport_(transport), cable_(cable), generation_(transport.cables[cable].generation) {
        ++transport_.openPorts;
        const QString& path = transport_.cables[cable].ptyPath;
        if (!path.isEmpty()) {
            // Without O_NONBLOCK a read from an idle pty would hang the test; with it the call
            // fails with EAGAIN, which read() turns into 0 bytes.
            fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            transport_.cables[cable].ptyFd = fd_;
        }
    }
    ~FakeFtdiPort() override {
        --transport_.openPorts;
        if (fd_ < 0)
            return;
        ::close(fd_);
        // A later port on the same cable may have stored its own descriptor here, so only this
        // port's entry is cleared.
        if (cable().ptyFd == fd_)
            cable().ptyFd = -1;
    }

    bool setBaudRate(int baud) override {
        // The value is recorded even when the call then reports failure, so a test can see what
        // was asked for.
        transport_.settings.baud = baud;
        return setting(1);
    }
    bool setLineProperties(int dataBits, int stopBits, FtdiParity parity) override {
        transport_.settings.dataBits = dataBits;
        transport_.settings.stopBits = stopBits;
        transport_.settings.parity = parity;
        return setting(2);
    }
    bool setFlowControlNone() override {
        transport_.settings.flowControlNone = true;
        return setting(3);
    }
    bool setTimeouts(int readMs, int writeMs) override {
        transport_.settings.readTimeoutMs = readMs;
        transport_.settings.writeTimeoutMs = writeMs;
        return setting(4);
    }
    bool setEventCharacter(uint8_t character, bool enabled) override {
        transport_.settings.eventCharacter = character;
        transport_.settings.eventEnabled = enabled;
        return setting(5);
    }
    bool setErrorCharacter(uint8_t character, bool enabled) override {
        transport_.settings.errorCharacter = character;
        transport_.settings.errorEnabled = enabled;
        // Shares number 5 with the event character, so failingSetting = 5 makes both calls fail.
        return setting(5);
    }

    int write(const char* data, int size) override {
        // The hook runs before the check for life, so it can unplug the cable and make this very
        // write fail. It gets everything offered, not just the chunk taken: a caller sending 250
        // bytes and retrying the rest shows it 250, 150 and 50 while 100, 100 and 50 go out.
        if (transport_.beforeWrite)
            transport_.beforeWrite(cable_, QByteArray(data, size));
        if (!alive())
            return -1;
        const int count = std::min(size, FakeFtdiTransport::kChunk);
        if (fd_ < 0) {
            cable().written.append(data, count);
            // Calls a copy of the function, which stays valid even if the device replaces itself
            // or changes the cable list while it answers.
            if (const auto device = cable().device)
                device(QByteArray(data, count));
            return count;
        }
        const auto written = ::write(fd_, data, count);
        // A full pty is no failure: 0 tells the caller that nothing was taken this time.
        if (written < 0)
            return errno == EAGAIN ? 0 : -1;
        cable().ptyWritten += written;
        return static_cast<int>(written);
    }

    int read(char* data, int size) override {
        if (!alive())
            return -1;
        const int count = std::min(size, FakeFtdiTransport::kChunk);
        if (fd_ < 0) {
            // With 250 bytes incoming and a large buffer, successive reads give 100, 100, 50 and
            // then 0.
            const int taken = std::min(count, static_cast<int>(cable().incoming.size()));
            std::copy_n(cable().incoming.constData(), taken, data);
            cable().incoming.remove(0, taken);
            return taken;
        }
        const auto got = ::read(fd_, data, count);
        if (got < 0)
            return errno == EAGAIN ? 0 : -1;
        cable().ptyRead += got;
        return static_cast<int>(got);
    }

  private:
    // Looked up by index on each use, as adding a cable can move the list's elements and leave a
    // stored reference dangling.
    FakeFtdiTransport::Cable& cable() { return transport_.cables[cable_]; }
    // Being present is not enough: a port opened at generation 0 stays dead after unplug() and
    // plug(), because the cable is then at generation 1.
    bool alive() { return cable().present && cable().generation == generation_; }
    bool setting(int which) { return alive() && transport_.failingSetting != which; }

    FakeFtdiTransport& transport_;
    int cable_;
    int generation_;
    int fd_ = -1;
};

}  // namespace

FakeFtdiTransport::FakeFtdiTransport() {
    setFtdiTransport(this);
}

FakeFtdiTransport::~FakeFtdiTransport() {
    // A cable the driver still holds was opened through this transport and would call into it later.
    resetFtdiCable();
    setFtdiTransport(nullptr);
}

int FakeFtdiTransport::addCable(const QByteArray& description, const QByteArray& serialNumber,
                                const QString& ptyPath) {
    Cable cable;
    cable.description = description;
    cable.serialNumber = serialNumber;
    cable.ptyPath = ptyPath;
    cables.append(cable);
    return static_cast<int>(cables.size() - 1);
}

qint64 FakeFtdiTransport::ptyWaiting(int cable) const {
    int waiting = 0;
    const int fd = cables[cable].ptyFd;
    // With no port open on the pty, or when the query fails, the answer is 0.
    return fd >= 0 && ::ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

void FakeFtdiTransport::plug(int cable) {
    cables[cable].present = true;
    ++cables[cable].generation;
}

std::optional<std::vector<FtdiDeviceInfo>> FakeFtdiTransport::enumerate() {
    // No value means the listing itself failed, which differs from an empty list, where it worked
    // and found no cable.
    if (listingFails)
        return std::nullopt;
    std::vector<FtdiDeviceInfo> devices;
    for (int i = 0; i < cables.size(); ++i) {
        const Cable& cable = cables[i];
        if (!cable.present)
            continue;
        FtdiDeviceInfo info;
        // The id is the index among all cables, unplugged ones included: with cable 0 pulled out,
        // the first entry listed has id "1".
        info.id = std::to_string(i);
        if (cable.stringsReadable) {
            info.description = cable.description;
            info.serialNumber = cable.serialNumber;
        }
        devices.push_back(std::move(info));
    }
    return devices;
}

std::unique_ptr<FtdiPort> FakeFtdiTransport::open(const FtdiDeviceInfo& device) {
    const int cable = std::stoi(device.id);
    // Presence is checked again because the cable may have been pulled out since it was listed.
    if (cable < 0 || cable >= cables.size() || !cables[cable].present)
        return nullptr;
    opened.append(cable);
    return std::make_unique<FakeFtdiPort>(*this, cable);
}

}  // namespace kestal::test
