#pragma once
// Waiting for the interface's prompt, and the module-memory writer built on it.
#include <QStringView>
#include <QtGlobal>
#include <functional>

namespace kestal {

// A single command is answered within this time.
inline constexpr qint64 kCommandReplyTimeoutMs = 10000;
// The data line of a module-memory write is answered within this time of being sent.
inline constexpr qint64 kDataReplyTimeoutMs = 5000;

// The user's Cancel of the running transfer (the progress dialog's Cancel answered Yes): gTransferOk is
// cleared and the reply wait in progress ends at once; until the transfer ends every further reply wait
// ends at once too, and no new exchange with a device starts. A cancelled wait is no answer and no
// time-out: nothing reports it as a failure.
void cancelTransfer();
// Also true while a background read gives way, and for a stray of the running transfer, which is
// turned away as a cancelled one is (input_while_busy/device_exchange.h).
bool isTransferCancelled();
// A transfer's progress is shown or hidden: a Cancel of an earlier transfer no longer counts.
void forgetTransferCancel();
// The Cancel alone, as it is held (input_while_busy/device_exchange.h), and put back (stray_repair.h).
bool transferCancelFlag();
void restoreTransferCancelFlag(bool cancelled);

// The wait of every exchange with a device: processes events until `answered` holds, the clock reaches
// deadlineMs, the user cancels the transfer or the link loses its device (activeLinkLostItsDevice()).
// True only when answered in time, not cancelled and not lost.
bool waitForReply(const std::function<bool()>& answered, qint64 deadlineMs);
// The open link's device went away under it (an adapter pulled, a bridge that dropped the connection):
// nothing sent now can be answered until it is back. Also true for a background read with no link left.
bool activeLinkLostItsDevice();

// Clears the prompt flag, sends the text, and waits for the interface's prompt until deadlineMs (a
// status report's or a packet's prompt is none). True when the prompt came in time (the flag is then
// cleared again). Sends nothing once the transfer was cancelled.
bool sendAndWaitForPrompt(const QString& text, qint64 deadlineMs);

// Writes one byte of the memory of the module(s) the interface currently addresses: "add: <address>"
// then "dat: <value>", each acknowledged by a prompt. Does nothing while gTransferOk is clear. A missing
// prompt shows "Communication Failure" and clears gTransferOk; a Cancel ends it without either line
// more and without a message.
void writeEepromByte(int address, int value);

// Sends one line with its carriage return and waits for the prompt (10 s, counted from the call, the
// wait for a send in progress included). A missing prompt shows "Communication Failure" and clears
// gTransferOk. Sends nothing once the transfer was cancelled. True when the prompt came.
bool sendLineAndWait(QStringView line);

// "Communication Failure.  Check COMM port and try again." with its title and icon.
void showCommunicationFailure();

}  // namespace kestal
