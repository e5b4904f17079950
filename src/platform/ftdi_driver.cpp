/*
 * Lists and opens FTDI devices through the shared transport and wraps each opened port in an
 * FtdiCable. Settings and writes go straight to the port. Incoming bytes pass through received_:
 * drain() fills it from the port, queueStatus() reports its size and read() takes bytes from its
 * front.
 */
#include "ftdi_driver.h"

#include <algorithm>
#include <array>

namespace kestal {

namespace {

constexpr int kTransferSize = 4096;
// A cable that keeps delivering without pause is read again at the next poll; the queue keeps it all.
constexpr int kMaxDrainTransfers = 64;

}  // namespace

FtdiCable::FtdiCable(std::unique_ptr<FtdiPort> port) : port_(std::move(port)) {}

FtdiCable::~FtdiCable() = default;

bool FtdiCable::setBaudRate(int baud) {
    return port_->setBaudRate(baud);
}

bool FtdiCable::setDataCharacteristics(int dataBits, int stopBits, FtdiParity parity) {
    return port_->setLineProperties(dataBits, stopBits, parity);
}

bool FtdiCable::setFlowControlNone() {
    return port_->setFlowControlNone();
}

bool FtdiCable::setTimeouts(int readMs, int writeMs) {
    return port_->setTimeouts(readMs, writeMs);
}

bool FtdiCable::setChars(uint8_t eventCharacter, bool eventEnabled, uint8_t errorCharacter,
                         bool errorEnabled) {
    return port_->setEventCharacter(eventCharacter, eventEnabled) &&
           port_->setErrorCharacter(errorCharacter, errorEnabled);
}

// The port may take less than it is offered, so each pass goes on from what was taken. 10000 bytes
// go out as 4096, 4096 and 1808 if each chunk is taken whole.
bool FtdiCable::write(QByteArrayView bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const int chunk = static_cast<int>(std::min<qsizetype>(kTransferSize, bytes.size() - sent));
        const int written = port_->write(bytes.data() + sent, chunk);
        // A write that takes nothing counts as a failure, or the loop might never end. Bytes sent
        // before it stay sent.
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

bool FtdiCable::drain() {
    std::array<char, kTransferSize> buffer;
    // One call reads at most 64 times 4096 bytes, 262144 in all. Bytes read before a failure stay
    // in received_.
    for (int i = 0; i < kMaxDrainTransfers; ++i) {
        const int count = port_->read(buffer.data(), kTransferSize);
        if (count < 0)
            return false;
        if (count == 0)
            break;
        received_.append(buffer.data(), count);
    }
    return true;
}

std::optional<qint64> FtdiCable::queueStatus() {
    if (!drain())
        return std::nullopt;
    return received_.size();
}

// The port is asked only when received_ is empty, so a request for 10 bytes with 4 waiting returns
// those 4. An empty array means nothing has arrived, no value that the port failed.
std::optional<QByteArray> FtdiCable::read(qint64 count) {
    if (received_.isEmpty() && !drain())
        return std::nullopt;
    const qsizetype taken = std::min<qsizetype>(count, received_.size());
    QByteArray bytes = received_.left(taken);
    received_.remove(0, taken);
    return bytes;
}

bool FtdiDriver::isAvailable() {
    return ftdiTransport().isAvailable();
}

std::optional<std::vector<FtdiDeviceInfo>> FtdiDriver::listDevices() {
    return ftdiTransport().enumerate();
}

std::unique_ptr<FtdiCable> FtdiDriver::open(const FtdiDeviceInfo& device) {
    auto port = ftdiTransport().open(device);
    if (!port)
        return nullptr;
    return std::make_unique<FtdiCable>(std::move(port));
}

}  // namespace kestal
