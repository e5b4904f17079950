/*
 * Turns the text of a record's room and device boxes into a target on the wired bus, then checks
 * and reads that device through the link's routines. WiredDeviceAccess keeps the target and the
 * last check: target() sets the device that later checks and reads use, and check() leaves the
 * version that checkFirmwareVersion() and ident() compare. Replies and memory arrive in buffers
 * shared with the rest of the link, so they are interpreted or copied straight after the call that
 * fills them.
 */
#include "wired_device_access.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/windows1252.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/wired_bus.h"

namespace kestal {

namespace {

// In a full version reply the type is at index 1 and the three version numbers are at indexes 3, 4
// and 5.
constexpr int kVersionReplyBytes = 6;
constexpr int kTypeByte = 1;
constexpr int kMajorByte = 3;
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 127;
constexpr char kBlank = ' ';

}  // namespace

std::optional<WiredDevice> targetOf(const QString& roomText, const QString& deviceText) {
    // Each box is one whole number: "4abc" or "4.5" would target another device than the boxes show.
    const std::optional<qint64> room = wholeNumberTextIn(roomText, kMinWiredRoom, kMaxWiredRoom);
    // Device 0 can be targeted, although dmxUploadPlan refuses to write it as a gateway's own
    // number.
    const std::optional<qint64> device = wholeNumberTextIn(deviceText, 0, kMaxWiredDevice);
    if (!room || !device)
        return std::nullopt;
    return WiredDevice{int(*room), int(*device)};
}

QStringList targetLines(const QString& roomText, const QString& deviceText) {
    const std::optional<WiredDevice> target = targetOf(roomText, deviceText);
    return target ? target->interfaceTarget().lines() : QStringList();
}

DeviceCheck interpretVersionReply(const WiredDeviceProfile& profile, bool answered, const uint8_t* bytes,
                                  int count) {
    DeviceCheck check;
    if (!answered)
        return check;
    // A reply that names another type is another device, whatever its length.
    if (count >= 2 && bytes[kTypeByte] != profile.typeCode) {
        check.status = QStringLiteral("Wrong Device!");
        return check;
    }
    check.online = true;
    // Without the full six bytes the version stays 0, so a later test against any positive version
    // fails even though the device is online.
    if (count != kVersionReplyBytes) {
        check.status = QStringLiteral("On-Line");
        return check;
    }
    const qint32 major = bytes[kMajorByte], minor = bytes[kMajorByte + 1], revision = bytes[kMajorByte + 2];
    check.status = profile.onlineVersionText + QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
    // The same version in two scales that must not be mixed: 0.1.7 is 107 here, for
    // checkFirmwareVersion(), and 263 (0x000107) in versionCode, for the Ident floor.
    check.version = major * 10000 + minor * 100 + revision;
    check.versionCode = major * 65536 + minor * 256 + revision;
    return check;
}

QString mapHexText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray nameBlock(const QString& name) {
    // The cut counts characters before the conversion, so the padding below relies on the
    // conversion giving at most one byte per character.
    QByteArray block = toWindows1252(QStringView(name).left(kNameBytes));
    block.append(kNameBytes - block.size(), kBlank);
    return block;
}

QString nameFromDevice(const QByteArray& bytes) {
    QByteArray shown = bytes.left(kNameBytes);
    for (char& c : shown) {
        // The cast matters where char is signed: without it, bytes from 128 up would compare as
        // negative and turn into blanks. Replacing bytes one for one keeps the other characters in
        // their places.
        if (uint8_t(c) < kFirstPrintable || uint8_t(c) == kLastPrintable)
            c = kBlank;
    }
    return fromWindows1252(shown);
}

// Unlike nameFromDevice, this drops the other bytes instead of blanking them, so the result can be
// shorter than the input. It keeps 127 and drops everything from 128 up.
QString printableName(const QByteArray& bytes) {
    QString name;
    for (const char c : bytes) {
        if (uint8_t(c) >= kFirstPrintable && uint8_t(c) <= kLastPrintable)
            name.append(QLatin1Char(c));
    }
    return name;
}

bool WiredDeviceAccess::target(const QString& roomText, const QString& deviceText) {
    // A record that is no target also clears the previous one, so later reads return nothing
    // instead of reaching the old device.
    target_ = targetOf(roomText, deviceText);
    if (!target_)
        return false;
    const InterfaceTarget address = target_->interfaceTarget();
    for (const QString& line : address.lines())
        sendCommandLine(line);
    return true;
}

bool WiredDeviceAccess::targetAndCheck(const QString& roomText, const QString& deviceText) {
    if (!target(roomText, deviceText)) {
        last_ = {};
        return false;
    }
    return check().online;
}

const DeviceCheck& WiredDeviceAccess::check() {
    // Cleared before the wait, so lastCheck() does not show an earlier result while the answer is
    // pending.
    last_ = {};
    const bool answered = canAreYouThere(target_);
    last_ = interpretVersionReply(profile_, answered, gDataReplyBytes, gDataReplyCount);
    return last_;
}

// Compares with the last check and runs none itself, so a check must come first. `required` uses
// the decimal scale, 108 for 0.1.8; an unknown version counts as 0.
bool WiredDeviceAccess::checkFirmwareVersion(qint32 required) const {
    if (required <= last_.version)
        return true;
    showMessage(profile_.laterFirmwareText, MessageButtons::Ok, MessageIcon::Information,
                QStringLiteral("Version"));
    return false;
}

void WiredDeviceAccess::ident(const QString& roomText, const QString& deviceText) {
    targetAndCheck(roomText, deviceText);
    // A device that did not answer has versionCode 0, so it gets the warning too when the floor is
    // above 0. A floor of 0 gives no warning.
    if (last_.versionCode < profile_.identFloor)
        showMessage(profile_.identFloorText, MessageButtons::Ok, MessageIcon::Information);
    // The box let other windows address the interface meanwhile.
    if (target_)
        addressInterfaceFor(target_->interfaceTarget());
    sendCommandLine(u"com 8");
}

std::optional<QByteArray> WiredDeviceAccess::read(int address, int count, bool showProgress,
                                                  int source) const {
    if (!target_ || !canReadMemory(*target_, source, address, count, false, showProgress))
        return std::nullopt;
    // A copy is returned because the image is shared: the next read, or an uploaded block,
    // overwrites it.
    return QByteArray(reinterpret_cast<const char*>(gWiredMemoryImage), count);
}

std::optional<QString> WiredDeviceAccess::readMapHex() const {
    const std::optional<QByteArray> bytes = read(profile_.mapAddress, profile_.mapBytes(), true);
    return bytes ? std::optional<QString>(mapHexText(*bytes)) : std::nullopt;
}

std::optional<QByteArray> WiredDeviceAccess::readNameBytes() const {
    return read(kNameAddress, kNameBytes, false);
}

bool WiredDeviceAccess::showMemoryDump(int source) const {
    // The 1024 bytes from address 0 end exactly where the name block does, at 1008 + 16.
    return target_ && canReadMemory(*target_, source, 0, kDumpBytes, true, false);
}

}  // namespace kestal
