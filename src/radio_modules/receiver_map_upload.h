#pragma once
// Writing a receiver's mappings into its Nodix unit: each entry after the unit's address lines ("ro:",
// "ch:"), an inactive one only its control byte; Upload All then marks the entries left over unused.
// Every step waits for the interface's prompt; a cleared gTransferOk (a time-out, Cancel) stops the run
// at its next step.
#include "receiver_map_entry.h"

#include <QList>
#include <functional>

namespace kestal {
class ModuleUpload;
}

namespace kestal::radio {

// The four steps of one entry, shown on the upload button: ">   ", " >  ", "  > ", "   >".
using EntryStep = std::function<void(const QString& caption)>;

// Addresses the record's unit and writes the record as entry `entry` (0 to 23). Sets gTransferOk first.
void uploadReceiverEntry(const ReceiverMapRecord& record, int entry, const EntryStep& step = {});

// Uploads the first 24 records as entries 0 onwards, then writes "unused" into the control byte of
// each entry after them, with the progress on `upload`. `recordShown` runs before each record's upload
// (the window shows it). Records that the unit cannot hold (outOfRangeFields) are written as unused
// entries, so the unit keeps no earlier mapping in their place; an empty list writes nothing at all.
void uploadReceiverEntries(const QList<ReceiverMapRecord>& records, ModuleUpload& upload,
                           const std::function<void(int record)>& recordShown = {},
                           const EntryStep& step = {});

// What an upload of `records` leaves out, for the user: records past the 24th and records out of
// range ("Trouble"); empty when everything fits.
QString leftOutReport(const QList<ReceiverMapRecord>& records);

}  // namespace kestal::radio
