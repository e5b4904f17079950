#include "owed_replies.h"

#include "common/clock.h"
#include "reply_wait.h"

#include <deque>

namespace kestal {

namespace {

// When each line still waiting for its prompt was sent, oldest first.
std::deque<qint64> gOwedSince;

void dropLostReplies() {
    const qint64 now = clock().nowMs();
    while (!gOwedSince.empty() && now >= gOwedSince.front() + kOwedReplyTimeoutMs)
        gOwedSince.pop_front();
}

}  // namespace

void noteLinesSent(int lines) {
    dropLostReplies();
    const qint64 now = clock().nowMs();
    for (int i = 0; i < lines; ++i)
        gOwedSince.push_back(now);
}

void withdrawLinesSent(int lines) {
    for (int i = 0; i < lines && !gOwedSince.empty(); ++i)
        gOwedSince.pop_back();
}

void notePromptReceived() {
    // With nothing owed, a prompt (the interface's first one, one after a status report) pays nothing.
    if (!gOwedSince.empty())
        gOwedSince.pop_front();
}

void forgetOwedReplies() {
    gOwedSince.clear();
}

bool awaitOwedReplies() {
    dropLostReplies();
    if (gOwedSince.empty())
        return true;
    const bool answered =
        waitForReply([] { return gOwedSince.empty(); }, gOwedSince.back() + kOwedReplyTimeoutMs);
    // After a Cancel they stay owed: the next exchange still waits for what is on its way.
    if (isTransferCancelled())
        return false;
    gOwedSince.clear();
    return answered;
}

}  // namespace kestal
