#include "unit_upload_plans.h"

#include "common/number_text.h"
#include "link_map_entry.h"
#include "wired_device_access.h"

namespace kestal {

namespace {

constexpr int kLinkUidAddress = 1;
constexpr int kLinkRoomAddress = 3;
constexpr int kLinkMapAddress = 256;
constexpr int kLinkProgressMaximum = 5;

constexpr int kDmxOptionsAddress = 255;
constexpr int kDmxOffsetAddress = 18;
constexpr int kDmxStartAddress = 61;
constexpr int kDmxUidAddress = 256;
constexpr int kDmxRoomAddress = 258;
constexpr int kDmxDeviceAddress = 260;
constexpr int kMaxChannelOffset = 32;
constexpr int kMaxDmxStart = 255;
constexpr int kMaxSceneLimit = 15;
constexpr qint64 kOptionBits = 0x43;

qint64 rounded(const QString& text) {
    return roundHalfEven(numericValue(text));
}

// The refusal for an identity that does not fit the device's address fields.
std::optional<QString> identityRefusal(qint64 uid, qint64 room) {
    if (uid < 0 || uid > kMaxWiredUidValue)
        return kUidOutOfRangeText;
    if (room < kMinWiredRoom || room > kMaxWiredRoom)
        return kRoomOutOfRangeText;
    return std::nullopt;
}

WiredWrite valueWrite(int address, qint64 value, int size) {
    const qint64 mask = size == 2 ? 0xFFFF : 0xFF;
    return {address, qint32(value & mask), size, {}, {}, 0};
}

WiredWrite blockWrite(int address, const QByteArray& block, int progress = 0) {
    return {address, 0, 0, block, {}, progress};
}

// A box whose number lies outside `low` to `high` becomes the nearer end.
QString clamped(const QString& text, double low, double high) {
    const double value = numericValue(text);
    if (value < low)
        return plainNumber(qint64(low));
    if (value > high)
        return plainNumber(qint64(high));
    return text;
}

}  // namespace

UploadPlan linkUploadPlan(const WiredRecord& record) {
    UploadPlan plan;
    const qint64 uid = rounded(record.uid);
    const qint64 room = rounded(record.room);
    plan.refusal = identityRefusal(uid, room);
    if (plan.refusal)
        return plan;
    plan.caption = QStringLiteral("Uploading..");
    plan.maximum = kLinkProgressMaximum;
    WiredWrite uidWrite = valueWrite(kLinkUidAddress, uid, 2);
    uidWrite.progress = 2;
    WiredWrite roomWrite = valueWrite(kLinkRoomAddress, room, 2);
    roomWrite.progress = 3;
    plan.writes = {uidWrite, roomWrite, blockWrite(kNameAddress, nameBlock(record.name), 4),
                   blockWrite(kLinkMapAddress, linkMapBytes(record.map), 5)};
    return plan;
}

DmxSettings dmxSettingsInRange(const DmxSettings& settings) {
    DmxSettings inRange = settings;
    inRange.channelOffset = clamped(settings.channelOffset, 1, kMaxChannelOffset);
    inRange.dmxStart = clamped(settings.dmxStart, 1, kMaxDmxStart);
    inRange.sceneLimit = clamped(settings.sceneLimit, 0, kMaxSceneLimit);
    return inRange;
}

UploadPlan dmxUploadPlan(const DmxSettings& settings) {
    UploadPlan plan;
    plan.showProgress = false;
    const qint64 uid = rounded(settings.uid);
    const qint64 room = rounded(settings.room);
    const qint64 device = rounded(settings.device);
    plan.refusal = identityRefusal(uid, room);
    if (!plan.refusal && (device < 1 || device > kMaxWiredDevice))
        plan.refusal = kDeviceOutOfRangeText;
    if (plan.refusal)
        return plan;
    const DmxSettings values = dmxSettingsInRange(settings);
    const qint64 cycling =
        roundHalfEven(numericValue(values.sceneLimit) * 4) | (rounded(values.options) & kOptionBits);
    plan.writes = {valueWrite(kDmxOptionsAddress, cycling, 1),
                   valueWrite(kDmxOffsetAddress, rounded(values.channelOffset) - 1, 1),
                   valueWrite(kDmxStartAddress, rounded(values.dmxStart) - 1, 1),
                   valueWrite(kDmxUidAddress, uid, 2),
                   valueWrite(kDmxRoomAddress, room, 2),
                   valueWrite(kDmxDeviceAddress, device, 1),
                   blockWrite(kNameAddress, nameBlock(settings.name))};
    return plan;
}

}  // namespace kestal
