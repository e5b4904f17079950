/*
 * Keeps one process-wide copy of the rule, replaced whole by each install.
 */
#include "event_loop_rule.h"

namespace kestal {

namespace {

EventLoopRule gRule;

}  // namespace

void installEventLoopRule(const EventLoopRule& rule) {
    gRule = rule;
}

const EventLoopRule& eventLoopRule() {
    return gRule;
}

}  // namespace kestal
