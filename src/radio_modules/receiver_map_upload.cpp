/*
 * Sends mapping records to a unit one byte at a time, each write aimed by the address lines sent
 * before it. The shared flag gTransferOk carries the outcome: uploadReceiverEntry sets it, and the
 * loops of uploadReceiverEntries test it before each entry. A list passed for upload must belong
 * to one receiver, because the entries cleared at the end go to the unit addressed last.
 */
#include "receiver_map_upload.h"

#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"

namespace kestal::radio {

namespace {

const QString kSteps[] = {QStringLiteral(">   "), QStringLiteral(" >  "), QStringLiteral("  > "),
                          QStringLiteral("   >")};

void addressUnit(const ReceiverMapRecord& record) {
    sendLineAndWait(QStringLiteral("ro:") + fieldText(record.receiverRoom));
    sendLineAndWait(QStringLiteral("ch:") + fieldText(record.receiverChannel));
}

}  // namespace

void uploadReceiverEntry(const ReceiverMapRecord& record, int entry, const EntryStep& step) {
    // The bytes are taken before the first wait: nothing the user does meanwhile mixes two records.
    const ReceiverMapEntry bytes = receiverMapEntry(record);
    const auto show = [&](int s) {
        if (step)
            step(kSteps[s]);
    };
    // Drops the outcome of an earlier run, so a false found afterwards belongs to this entry.
    gTransferOk = true;
    addressUnit(record);
    show(0);
    // Entry 2 has its control byte at 32 + 4 * 2 + 1 = 41. For an inactive record this byte,
    // without the active bit, is all that is written.
    writeEepromByte(receiverEntryAddress(entry, 1), bytes.control);
    if (!record.active)
        return;
    show(1);
    writeEepromByte(receiverEntryAddress(entry, 0), bytes.room);
    show(2);
    writeEepromByte(receiverEntryAddress(entry, 2), bytes.box);
    show(3);
    writeEepromByte(receiverEntryAddress(entry, 3), bytes.profile);
}

void uploadReceiverEntries(const QList<ReceiverMapRecord>& records, ModuleUpload& upload,
                           const std::function<void(int record)>& recordShown, const EntryStep& step) {
    // Without a record there is no receiver address to send, so clearing entries would hit
    // whichever unit was addressed before.
    if (records.isEmpty())
        return;
    // With 30 records only the first 24 are sent, and the clearing loop below finds nothing left
    // to do.
    const int count = std::min<int>(records.size(), kReceiverMapEntries);
    const int maximum = int(records.size()) + 1;
    bool addressed = false;
    // gTransferOk must already be true on entry: if it is false, neither loop writes anything.
    for (int i = 0; i < count && gTransferOk; ++i) {
        if (i + 1 <= maximum)
            upload.setValue(i + 1);
        if (recordShown)
            recordShown(i);
        if (outOfRangeFields(records[i]).isEmpty()) {
            uploadReceiverEntry(records[i], i, step);
        } else {
            // The entry must not keep a mapping uploaded before that the list no longer shows. The
            // write must reach this receiver's unit, not whichever one was addressed last.
            if (!addressed)
                addressUnit(records[i]);
            writeEepromByte(receiverEntryAddress(i, 1), kUnusedReceiverEntry);
        }
        // Both branches have sent the address lines by now, so later unused entries can skip them.
        addressed = true;
    }
    upload.setCaption(QStringLiteral("Removing unused entries"));
    // No address lines are sent here; the writes rely on the ones from the loop above.
    for (int i = count; i < kReceiverMapEntries && gTransferOk; ++i) {
        writeEepromByte(receiverEntryAddress(i, 1), kUnusedReceiverEntry);
        // With 5 records the maximum is 6, so progress moves for entries 5 and 6 and then stands
        // still while the rest are cleared.
        if (i <= maximum)
            upload.setValue(i);
    }
}

QString leftOutReport(const QList<ReceiverMapRecord>& records) {
    QStringList lines;
    // The limit and the range test are those of uploadReceiverEntries, so the report names the
    // records that the upload turned into unused entries.
    for (int i = 0; i < std::min<int>(records.size(), kReceiverMapEntries); ++i) {
        const QStringList fields = outOfRangeFields(records[i]);
        if (!fields.isEmpty())
            lines << QStringLiteral("Mapping %1 was not uploaded: %2.")
                         .arg(i + 1)
                         .arg(fields.join(QStringLiteral(", ")));
    }
    // With 27 records this line says that the last 3 were not uploaded.
    if (records.size() > kReceiverMapEntries)
        lines << QStringLiteral("The unit holds %1 mappings: the last %2 were not uploaded.")
                     .arg(kReceiverMapEntries)
                     .arg(records.size() - kReceiverMapEntries);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kestal::radio
