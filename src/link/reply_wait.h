#pragma once
// Waiting for the interface's prompt, and the module-memory writer built on it.
#include <QStringView>
#include <QtGlobal>

namespace kestal {

// A single command is answered within this time.
inline constexpr qint64 kCommandReplyTimeoutMs = 10000;
// The data line of a module-memory write is answered within this time of being sent.
inline constexpr qint64 kDataReplyTimeoutMs = 5000;

// Clears the prompt flag, sends the text, and waits for the prompt until deadlineMs. True when the
// prompt came in time (the flag is then cleared again).
bool sendAndWaitForPrompt(const QString& text, qint64 deadlineMs);

// Writes one byte of the memory of the module(s) the interface currently addresses: "add: <address>"
// then "dat: <value>", each acknowledged by a prompt. Does nothing while gTransferOk is clear. A missing
// prompt shows "Communication Failure" and clears gTransferOk; a Cancel ends it without either line
// more and without a message.
void writeEepromByte(int address, int value);

// Sends one line with its carriage return and waits for the prompt (10 s, counted from the call, the
// wait for a send in progress included). A missing prompt shows "Communication Failure" and clears
// gTransferOk.
void sendLineAndWait(QStringView line);

// "Communication Failure.  Check COMM port and try again." with its title and icon.
void showCommunicationFailure();

}  // namespace kestal
