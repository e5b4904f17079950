#pragma once
// The waits and message boxes here take part in a rule made above this library: what the code running
// inside a transfer's wait may still do (input_while_busy/input_while_busy.h). The rule installs its
// answers when its first transfer begins; until then every wait waits, every round of pending events
// runs and every box is shown.

namespace kestal {

struct EventLoopRule {
    // True when the code running now must not wait: its wait ends at once, unmet (the rule tells the
    // user why, where it does).
    bool (*turnsAwayWait)() = nullptr;
    // True when the code running now processes no pending events.
    bool (*skipsPendingEvents)() = nullptr;
    // True when a message box asked for now is answered as closed, unseen.
    bool (*answersBoxUnseen)() = nullptr;
    // Runs before a wait looks at its condition, as the code that waits.
    void (*beforeWaitCondition)() = nullptr;
    // An event loop is about to run one level deeper, and has ended.
    void (*enteringEventLoop)() = nullptr;
    void (*leftEventLoop)() = nullptr;
};

void installEventLoopRule(const EventLoopRule& rule);
const EventLoopRule& eventLoopRule();

}  // namespace kestal
