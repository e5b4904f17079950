#pragma once
// The interface answers every command line with its '>' prompt. Many lines go out without a wait for
// it (the main window's room and channel lines, the start-up status query), so their answers can still
// be on the way when an exchange that reads reply lines begins. Such an exchange first waits for them,
// so that a late answer to an earlier line is never taken for the answer to its own request.
#include <QtGlobal>

namespace kestal {

// A line's prompt is awaited until this long after the line was sent; after that it counts as lost.
inline constexpr qint64 kOwedReplyTimeoutMs = 2000;

// The command channel notes each command line it hands to a link ...
void noteLinesSent(int lines);
// A text handed to a link that holds it back for now (the bridge while it reconnects) owes nothing until
// it goes out: takes back the newest `lines` noted.
void withdrawLinesSent(int lines);
// ... and the receive decoder each prompt, which answers the oldest line still waiting for one.
void notePromptReceived();
// Forgets every line still waiting (a fresh program).
void forgetOwedReplies();

// Waits, processing events, until every line sent so far has had its prompt or its time; what is still
// owed afterwards is forgotten. True when every line had its prompt. A Cancel ends the wait at once and
// forgets nothing.
bool awaitOwedReplies();

}  // namespace kestal
