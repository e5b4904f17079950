#pragma once
// The one command channel to the installation: every device command of the program goes out here, on
// the one open link, exactly as written.
#include <QString>
#include <QStringView>

namespace kestal {

// Sends a text (one or more command lines, each with its own carriage return) on the first open link.
// Adds nothing, removes nothing; logs it first while logging is on; drops it silently with no link open;
// an empty text does nothing. Returns once the text is handed to the link. A stray of a running transfer
// sends nothing (input_while_busy/transfer_activity.h).
void send(const QString& text);

// Sends one command line with its carriage return. Line ends inside `line` are removed, so a line built
// from outside text can never turn into several commands.
void sendCommandLine(QStringView line);

// An exchange gave up waiting for the answer to a line it sent (a time-out, a Cancel): the open link
// drops what it may still carry of the exchange, so that none of it reaches the device later and is
// taken there for part of the next exchange (Link::dropPendingOutput).
void abandonUnansweredLines();

// Counts the texts a link could not carry because its device is away (a COM adapter pulled out and
// not back yet). A window that keeps what it sends as stored tells by it whether its change went out.
quint64 textsRefused();
// A link could not carry a text.
void noteTextRefused();

// True while a text is being handed to a link (a bridge send waits for its completion, and other
// handlers may run meanwhile).
bool isSendInProgress();

}  // namespace kestal
