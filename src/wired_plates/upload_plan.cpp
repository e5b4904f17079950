/*
 * Works out the steps of a plate upload from a record's text and its device profile, and holds the
 * identity and options checks that the gateway's plan uses as well. plateUploadPlan refuses before
 * it adds any step, then lays down identity, options, settings and name, and finally the map. It
 * records in mapStart where the map's steps begin, and insertBeforeMap depends on that position to
 * add writes afterwards.
 */
#include "upload_plan.h"

#include "common/number_text.h"
#include "link/transfer_guard.h"
#include "wired_device_access.h"

namespace kestal {

namespace {

constexpr int kUidAddress = 1;
constexpr int kRoomAddress = 3;
constexpr int kOptionsAddress = 6;

const QString kUploadingCaption = QStringLiteral("Uploading..");
const QString kCheckingMapCaption = QStringLiteral("Checking Map Data..");

}  // namespace

// When both boxes are wrong, the UID is the one reported. On a refusal uid and room keep their
// default 0, so callers must test `refusal` before they use either number.
UploadIdentity uploadIdentity(const QString& uidText, const QString& roomText) {
    UploadIdentity identity;
    // Each box is one whole number: "12abc" or "12.5" would write another identifier or room than shown.
    const std::optional<qint64> uid = wholeNumberTextIn(uidText, 0, kMaxWiredUidValue);
    const std::optional<qint64> room = wholeNumberTextIn(roomText, kMinWiredRoom, kMaxWiredRoom);
    if (!uid)
        identity.refusal = kUidOutOfRangeText;
    else if (!room)
        identity.refusal = kRoomOutOfRangeText;
    else
        identity = {*uid, *room, std::nullopt};
    return identity;
}

// There is no range check beyond what can be held, so negative and large numbers pass, and the
// callers reduce them to the bits they write.
std::optional<qint64> uploadOptions(const QString& optionsText) {
    const WholeNumberReading options = readWholeNumber(optionsText);
    if (options.kind == NumberKind::TooLarge)
        return std::nullopt;
    return options.value;
}

// Adding `i` keeps the new writes in their given order, and moving mapStart on makes a second call
// land after the first. With mapStart 4, two writes take positions 4 and 5 and mapStart becomes 6.
void insertBeforeMap(UploadPlan& plan, const QList<WiredWrite>& writes) {
    for (qsizetype i = 0; i < writes.size(); ++i)
        plan.writes.insert(plan.mapStart + i, writes[i]);
    plan.mapStart += int(writes.size());
}

UploadPlan plateUploadPlan(const WiredDeviceProfile& profile, const WiredRecord& record,
                           const QList<WiredWrite>& settingWrites) {
    UploadPlan plan;
    const UploadIdentity identity = uploadIdentity(record.uid, record.room);
    const std::optional<qint64> options = uploadOptions(record.options);
    plan.refusal = identity.refusal;
    if (!plan.refusal && !options)
        plan.refusal = kOptionsOutOfRangeText;
    if (plan.refusal)
        return plan;
    plan.caption = kUploadingCaption;
    plan.maximum = profile.uploadProgressMaximum;
    plan.cutNotice = partialUploadNotice(
        u"device", profile.mapField.isEmpty() ? u"its settings" : u"its settings and map");
    plan.writes.append({kUidAddress, qint32(identity.uid), 2, {}, {}, 0});
    plan.writes.append({kRoomAddress, qint32(identity.room), 2, {}, {}, 0});
    // In C++ the remainder of a negative number is negative, so 256 is added and the remainder
    // taken again: -1 gives 255, and 300 gives 44.
    plan.writes.append({kOptionsAddress, qint32(((*options % 256) + 256) % 256), 1, {}, {}, 0});
    plan.writes.append(settingWrites);
    plan.writes.append({kNameAddress, 0, 0, nameBlock(record.name), {}, 0});
    // Taken before the caption step is added, so writes inserted later are sent before the dialog
    // changes to the map caption.
    plan.mapStart = int(plan.writes.size());

    WiredWrite checkingMap;
    checkingMap.caption = kCheckingMapCaption;
    checkingMap.captionOnly = true;
    plan.writes.append(checkingMap);
    // Missing digits are filled with F, which stands for 0xFF bytes. A text longer than the map
    // stays whole in paddedMap; the cut below affects just the bytes sent.
    plan.paddedMap = record.map;
    if (plan.paddedMap.size() < profile.mapHexLength())
        plan.paddedMap.append(QString(profile.mapHexLength() - plan.paddedMap.size(), QLatin1Char('F')));
    const QByteArray map = lenientHexBytes(QStringView(plan.paddedMap).left(profile.mapHexLength()));
    for (int entry = 0; entry < profile.mapEntryCount; ++entry) {
        // Entry k starts k entry lengths after the map address, both on the device and in `map`:
        // with 20-byte entries, entry 3 begins 60 bytes in. The first entry also puts the
        // uploading caption back after the map check.
        WiredWrite write{profile.mapAddress + entry * profile.mapEntryBytes,
                         0,
                         0,
                         map.mid(entry * profile.mapEntryBytes, profile.mapEntryBytes),
                         entry == 0 ? kUploadingCaption : QString(),
                         profile.uploadProgressStart + profile.uploadProgressPerEntry * (entry + 1)};
        plan.writes.append(write);
    }
    return plan;
}

}  // namespace kestal
