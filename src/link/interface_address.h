#pragma once
// The address the interface was last given: the last room line and the last channel line that went out
// to it, as they went out ("ro:4", "ro 4", "RO: 44, 1"; "ch:ALL", "ch  2", "CHA: 5"), whichever window
// or transfer sent them, and the module memory address the last "add:" line set. A wired device is addressed
// by the same two lines (its room and its device number). A link that comes back (link_comeback.h) gives them
// again: an interface that was reset is addressed as the program left it, one whose cable only reconnected is
// told the address it has. Only what went out counts: a text dropped while the link was away, or held back
// while it reconnects, has not reached the interface.
#include <QByteArrayView>
#include <QStringList>

namespace kestal {

// Each link notes the text it has just written to the interface.
void noteTextWritten(QByteArrayView bytes);
// The room and channel lines, in the order they went out; empty while none went out.
QStringList addressLines();
// The module memory address line that went out last ("add: 33", "ADD:24") when `text`, about to go out,
// starts with a memory data line ("dat: 12", "DA:0"), which writes at the address that line set: an
// interface reset since then would take the data to another address. Empty otherwise, and while no
// address line went out.
QString memoryAddressLineFor(QByteArrayView text);
// Forgets the address (a fresh program).
void forgetAddressLines();

}  // namespace kestal
