#include "ftdi_link.h"

#include "command_channel.h"
#include "common/message_box.h"
#include "common/windows1252.h"
#include "input_while_busy/input_while_busy.h"
#include "interface_address.h"
#include "link_comeback.h"
#include "link_state.h"
#include "platform/ftdi_driver.h"

namespace kestal {

namespace {

const QByteArray kRemotePrefix = QByteArrayLiteral("KIVO KVH");
const QByteArray kTimeClockPrefix = QByteArrayLiteral("KIVO TZ4");
constexpr qsizetype kShownDescriptionLength = 21;

std::unique_ptr<FtdiCable> gCable;
bool gFtdiRemovedWarned = false;
// A write or read failed, and the cable has not been opened again since.
bool gFtdiLost = false;
// Set while a cable that came back is being re-addressed: a write failing then must not re-open again.
bool gFtdiReopening = false;

void warnRemoved() {
    if (gFtdiRemovedWarned)
        return;
    gFtdiRemovedWarned = true;
    showMessage(gFtdiIsTimeClock ? QStringLiteral("Warning: The TZ4 USB Interface has been removed.")
                                 : QStringLiteral("Warning: The KVH Smart Remote has been removed."),
                MessageButtons::Ok, MessageIcon::Information);
}

bool configure(FtdiCable& cable) {
    return cable.setBaudRate(kFtdiBaudRate) && cable.setDataCharacteristics(8, 1, FtdiParity::None) &&
           cable.setFlowControlNone() && cable.setTimeouts(kFtdiReadTimeoutMs, kFtdiWriteTimeoutMs) &&
           cable.setChars(static_cast<uint8_t>(kFtdiEventCharacter), true, 0, false);
}

}  // namespace

bool isKivoCableDescription(const QByteArray& description) {
    return description.startsWith(kRemotePrefix) || description.startsWith(kTimeClockPrefix);
}

bool FtdiLink::isConnected() const {
    return gFtdiConnected;
}

void FtdiLink::sendText(const QByteArray& bytes) {
    ftdiWrite(bytes);
    // A cable whose write failed is let go, and its text did not reach the device (a comeback's own
    // address lines are no sender's text: the text they go ahead of is refused for them).
    if (gCable)
        noteTextWritten(bytes);
    else if (!gFtdiReopening)
        noteTextRefused();
}

bool FtdiLink::isLost() const {
    return gFtdiConnected && gFtdiLost;
}

bool FtdiLink::collectReceived(QByteArray& received) {
    received += ftdiRead();
    return true;
}

FtdiLink& ftdiLink() {
    static FtdiLink link;
    installLink(LinkKind::Ftdi, &link);
    return link;
}

bool ftdiOpen() {
    // The running transfer's link is not another window's to change.
    if (TransferActivity::turnAwayStray())
        return false;
    ftdiLink();
    if (!FtdiDriver::isAvailable()) {
        gFtdiConnected = false;
        return false;
    }
    const auto devices = FtdiDriver::listDevices();
    if (!devices)
        return false;
    int matches = 0;
    const FtdiDeviceInfo* chosen = nullptr;
    for (auto it = devices->rbegin(); it != devices->rend(); ++it) {
        if (!it->description)
            return false;
        if (isKivoCableDescription(*it->description)) {
            ++matches;
            chosen = &*it;
        }
        if (!it->serialNumber)
            return false;
    }
    if (matches > 1) {
        showMessage(QStringLiteral("Warning:  Several KIVO USB devices detected!  Using '") +
                        fromWindows1252(chosen->description->left(kShownDescriptionLength)) +
                        QStringLiteral("'"),
                    MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Multiple Devices"));
    }
    if (!chosen)
        return false;
    // A handle still held is let go before the device is opened again.
    gCable.reset();
    auto cable = FtdiDriver::open(*chosen);
    if (!cable)
        return false;
    if (!configure(*cable)) {
        gFtdiConnected = false;
        return false;
    }
    gCable = std::move(cable);
    gFtdiConnected = true;
    gFtdiLost = false;
    if (chosen->description->startsWith(kTimeClockPrefix))
        gFtdiIsTimeClock = true;
    return true;
}

void ftdiWrite(const QByteArray& text) {
    if (gCable && gCable->write(text)) {
        gFtdiRemovedWarned = false;
        return;
    }
    // The handle of a cable that went away is of no further use.
    gCable.reset();
    gFtdiLost = true;
    if (gFtdiReopening)
        return;
    // The cable is tried again before anything is said: one that is back takes the text, and a loss that
    // was never told is not told now, after the fact.
    LinkComeback comeback;
    if (!ftdiOpen()) {
        warnRemoved();
        return;
    }
    gFtdiLost = false;
    gFtdiReopening = true;
    // A notice that nothing waits for: a box that waited here would hold up the gesture that sent.
    if (std::exchange(gFtdiRemovedWarned, false))
        showNotice(QStringLiteral("The KVH Smart has been re initialized."), MessageIcon::Information,
                   QStringLiteral("Disconnection"));
    comeback.readdress([](const QByteArray& bytes) { ftdiWrite(bytes); }, text);
    gFtdiReopening = false;
    // The text whose sending found the cable back goes out after the address lines, once: a cable that
    // fails again now is left to the next text.
    LinkComeback::noteKeptText(text);
    if (gCable && gCable->write(text))
        return;
    gCable.reset();
    gFtdiLost = true;
    warnRemoved();
}

QByteArray ftdiRead() {
    if (!gFtdiConnected)
        return {};
    const auto waiting = gCable ? gCable->queueStatus() : std::nullopt;
    if (!waiting) {
        // Let go at once: the next write opens the cable again instead of failing on the old handle.
        gCable.reset();
        gFtdiLost = true;
        warnRemoved();
        return {};
    }
    if (*waiting < 1)
        return {};
    return gCable->read(*waiting).value_or(QByteArray());
}

void ftdiClose() {
    if (TransferActivity::turnAwayStray())
        return;
    gCable.reset();
    if (!FtdiDriver::isAvailable())
        gFtdiConnected = false;
}

void resetFtdiCable() {
    gCable.reset();
    gFtdiRemovedWarned = gFtdiReopening = gFtdiLost = false;
}

}  // namespace kestal
