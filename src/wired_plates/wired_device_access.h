#pragma once
// Talking to one wired device of a type: targeting it ("ro:" and "ch:"), the are-you-there and version
// check, the firmware floors, Ident, reading its map and name, and the memory dump. All traffic goes
// through the link's wired-bus routines; nothing here knows of a window.
#include "link/wired_reply_match.h"
#include "wired_device_profile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal {

inline constexpr int kMinWiredRoom = 1;
inline constexpr int kMaxWiredRoom = 1023;
inline constexpr int kMaxWiredDevice = 255;
inline constexpr int kMaxWiredUidValue = 2047;
inline constexpr int kIdentityAddress = 1;
inline constexpr int kIdentityBytes = 8;
inline constexpr int kNameAddress = 1008;
inline constexpr int kNameBytes = 16;
inline constexpr int kDumpBytes = 1024;
// A volt-free module's enabled inputs: a 16-bit mask, high byte first.
inline constexpr int kInputEnableAddress = 7;

// The device a record's room and device boxes name. None when the room is outside 1 to 1023, the device
// outside 0 to 255 or either box holds anything but one whole number ("", "abc", "4abc", "4.5"): such a
// record is no target at all (a half target would leave the previous device addressed).
std::optional<WiredDevice> targetOf(const QString& roomText, const QString& deviceText);
// The command lines that make that device the interface's target: "ro:<low>,<high>" and "ch:<device>";
// empty when the record is no target.
QStringList targetLines(const QString& roomText, const QString& deviceText);

// The outcome of an are-you-there check.
struct DeviceCheck {
    bool online = false;     // a device of the type (or one that names no type) answered
    QString status;          // the red status text; empty when nothing answered
    qint32 version = 0;      // major * 10000 + minor * 100 + revision, 0 when unknown
    qint32 versionCode = 0;  // major * 65536 + minor * 256 + revision, 0 when unknown
};

// What a version reply (gDataReplyBytes, `count` bytes) tells a window of `profile`'s type.
DeviceCheck interpretVersionReply(const WiredDeviceProfile& profile, bool answered, const uint8_t* bytes,
                                  int count);

// Map bytes as stored: two upper-case hex digits per byte.
QString mapHexText(const QByteArray& bytes);
// A stored name's 16 bytes for the device: Windows-1252, blank-padded, longer names cut.
QByteArray nameBlock(const QString& name);
// A name read from a device for the name box: 16 characters, control bytes as blanks.
QString nameFromDevice(const QByteArray& bytes);
// The name discovery lists: only the characters 32 to 127, blanks kept.
QString printableName(const QByteArray& bytes);

class WiredDeviceAccess {
  public:
    // `addressed`: the device the caller has made the interface's target itself, if any.
    explicit WiredDeviceAccess(const WiredDeviceProfile& profile,
                               std::optional<WiredDevice> addressed = std::nullopt)
        : profile_(profile), target_(addressed) {}

    const WiredDeviceProfile& profile() const { return profile_; }

    // Sends the target lines of a record; false (nothing sent) when it is no target. The record becomes
    // the device every read, write and check of this access is for: each names it, so it reaches this
    // device whatever another window addressed since, and takes only that device's answers.
    bool target(const QString& roomText, const QString& deviceText);
    // The device of the record targeted last (or the one the caller addressed); none before any, or after
    // a record that is no target.
    const std::optional<WiredDevice>& device() const { return target_; }
    // Targets the record and, when it is a target, runs the check. Without a target the last check is
    // reset (offline, no status). Returns whether the device is online.
    bool targetAndCheck(const QString& roomText, const QString& deviceText);
    // The are-you-there and version check of the current target.
    const DeviceCheck& check();
    const DeviceCheck& lastCheck() const { return last_; }
    void resetCheck() { last_ = {}; }

    // Warns with the profile's text when the device's version is below `required`; false then.
    bool checkFirmwareVersion(qint32 required) const;
    // Targets and checks the record, warns below the Ident floor, and sends "com 8" in any case.
    void ident(const QString& roomText, const QString& deviceText);

    // Reads `count` bytes of the target's memory `source` (configuration memory unless given); none when
    // the read failed, or without a target (nothing is sent then).
    std::optional<QByteArray> read(int address, int count, bool showProgress, int source = 0) const;
    // The map as stored (mapHexLength digits), read with the progress dialog; none when the read failed.
    std::optional<QString> readMapHex() const;
    // The 16-byte name; none when the read failed.
    std::optional<QByteArray> readNameBytes() const;
    // The whole memory of `source` (0 or 1) in the hex dump window; false when the read failed.
    bool showMemoryDump(int source) const;

  private:
    const WiredDeviceProfile& profile_;
    std::optional<WiredDevice> target_;
    DeviceCheck last_;
};

}  // namespace kestal
