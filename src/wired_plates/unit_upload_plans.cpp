/*
 * Turns the text of a record's or a settings window's boxes into an ordered list of memory writes,
 * sending nothing itself. Both plan functions check the identity first and return a plan with a
 * refusal and no writes when a box cannot be used, so the writes are built from checked numbers.
 * The gateway's three numeric settings go through dmxSettingsInRange before they are checked: a
 * number beyond its range is moved to the nearer end, while text that is no whole number is
 * refused.
 */
#include "unit_upload_plans.h"

#include "common/number_text.h"
#include "link/transfer_guard.h"
#include "link_map_entry.h"
#include "wired_device_access.h"

#include <climits>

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

// The value of a setting box that dmxSettingRefusal has passed.
qint64 settingValue(const QString& text) {
    // The fallback 0 is not reached from dmxUploadPlan: its loop has already refused a box that
    // does not read as a whole number in its range, and those ranges lie well inside INT_MIN to
    // INT_MAX.
    return wholeNumberTextIn(text, INT_MIN, INT_MAX).value_or(0);
}

// Keeps the low 16 bits for size 2 and the low 8 bits for any other size, so -1 with size 1
// becomes 255. The block stays empty, which is how the upload runner recognises a value write.
WiredWrite valueWrite(int address, qint64 value, int size) {
    const qint64 mask = size == 2 ? 0xFFFF : 0xFF;
    return {address, qint32(value & mask), size, {}, {}, 0};
}

// The block must not be empty, because the upload runner takes a step with an empty block for a
// value write.
WiredWrite blockWrite(int address, const QByteArray& block, int progress = 0) {
    return {address, 0, 0, block, {}, progress};
}

// A box whose whole number lies outside `low` to `high` becomes the nearer end. Any other text stays, for
// the upload to refuse: it never becomes a number the user did not type.
QString clamped(const QString& text, qint64 low, qint64 high) {
    const WholeNumberReading value = readWholeNumberText(text);
    if (value.kind == NumberKind::None)
        return text;
    // A number too large to hold leaves no value to compare, so the sign in the text picks the
    // end: a minus sign gives `low`, anything else `high`.
    if (value.kind == NumberKind::TooLarge)
        return plainNumber(text.trimmed().startsWith(QLatin1Char('-')) ? low : high);
    if (value.value < low)
        return plainNumber(low);
    if (value.value > high)
        return plainNumber(high);
    // A number in range keeps the user's own spelling instead of being rewritten.
    return text;
}

// One row of the check in dmxUploadPlan. `text` points into that function's local settings and
// must not outlive them; `name` is the label the refusal shows.
struct SettingBox {
    const QString* text;
    const char* name;
    qint64 low;
    qint64 high;
};

}  // namespace

// The bar moves to 2, 3, 4 and 5 as the UID, room, name and map are written, so the last step
// reaches the maximum. mapStart stays 0 here, so insertBeforeMap would put its writes ahead of the
// UID.
UploadPlan linkUploadPlan(const WiredRecord& record) {
    UploadPlan plan;
    const UploadIdentity identity = uploadIdentity(record.uid, record.room);
    plan.refusal = identity.refusal;
    if (plan.refusal)
        return plan;
    plan.caption = QStringLiteral("Uploading..");
    plan.maximum = kLinkProgressMaximum;
    plan.cutNotice = partialUploadNotice(u"link unit", u"its settings and map");
    WiredWrite uidWrite = valueWrite(kLinkUidAddress, identity.uid, 2);
    uidWrite.progress = 2;
    WiredWrite roomWrite = valueWrite(kLinkRoomAddress, identity.room, 2);
    roomWrite.progress = 3;
    plan.writes = {uidWrite, roomWrite, blockWrite(kNameAddress, nameBlock(record.name), 4),
                   blockWrite(kLinkMapAddress, linkMapBytes(record.map), 5)};
    return plan;
}

// Works on a copy and touches just the three numeric settings. The UID, room, device and options
// pass through unchanged, so a device of 300 is refused by the upload rather than moved to 255.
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
    plan.cutNotice = partialUploadNotice(u"DMX gateway", u"its settings");
    const UploadIdentity identity = uploadIdentity(settings.uid, settings.room);
    const std::optional<qint64> device = wholeNumberTextIn(settings.device, 1, kMaxWiredDevice);
    const std::optional<qint64> options = uploadOptions(settings.options);
    plan.refusal = identity.refusal;
    // The first problem found is the one reported: identity, then device, then options, then the
    // setting boxes in the order of the loop below.
    if (!plan.refusal && !device)
        plan.refusal = kDeviceOutOfRangeText;
    if (!plan.refusal && !options)
        plan.refusal = kOptionsOutOfRangeText;
    // The upload sends these adjusted values, not the text as typed: a DMX start of 300 becomes
    // 255 and goes out as 254.
    const DmxSettings values = dmxSettingsInRange(settings);
    // A fraction or text that only starts with a number would write another value than the box shows
    // (a scene limit of 7.5 would even set an option bit).
    for (const SettingBox& box : {SettingBox{&values.channelOffset, "Start Channel", 1, kMaxChannelOffset},
                                  SettingBox{&values.dmxStart, "DMX Address", 1, kMaxDmxStart},
                                  SettingBox{&values.sceneLimit, "Scene Limit", 0, kMaxSceneLimit}}) {
        if (!plan.refusal && !wholeNumberTextIn(*box.text, box.low, box.high))
            plan.refusal = wholeNumberRefusal(QString::fromLatin1(box.name), box.low, box.high);
    }
    if (plan.refusal)
        return plan;
    // The scene limit (0 to 15) times 4 fills bits 2 to 5, and 0x43 keeps bits 0, 1 and 6 of the
    // options, so the two cannot overlap. A limit of 7 with options 65 gives 28 | 65 = 93; the
    // largest result, 127, fits the single byte.
    const qint64 cycling = settingValue(values.sceneLimit) * 4 | (*options & kOptionBits);
    plan.writes = {valueWrite(kDmxOptionsAddress, cycling, 1),
                   valueWrite(kDmxOffsetAddress, settingValue(values.channelOffset) - 1, 1),
                   valueWrite(kDmxStartAddress, settingValue(values.dmxStart) - 1, 1),
                   valueWrite(kDmxUidAddress, identity.uid, 2),
                   valueWrite(kDmxRoomAddress, identity.room, 2),
                   valueWrite(kDmxDeviceAddress, *device, 1),
                   blockWrite(kNameAddress, nameBlock(settings.name))};
    return plan;
}

}  // namespace kestal
