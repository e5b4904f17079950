/*
 * Keeps recent console lines and walks them as a ring by a 1-based position that up() and down()
 * share; a recalled line is not recorded while its flag stands.
 */
#include "command_history.h"

namespace kestal {

void CommandHistory::record(const QString& line) {
    if (line.isEmpty() || recalled_ || (!entries_.isEmpty() && entries_.first() == line))
        return;
    entries_.prepend(line);
    if (entries_.size() > kSize)
        entries_.removeLast();
}

std::optional<QString> CommandHistory::up() {
    if (entries_.isEmpty())
        return std::nullopt;
    if (position_ < 1 || position_ > count())
        position_ = 1;
    const QString line = entries_[position_ - 1] + u' ';
    // With three entries, repeated Up shows 1, 2, 3 and then 1 again.
    position_ = position_ >= count() ? 1 : position_ + 1;
    recalled_ = true;
    return line;
}

std::optional<QString> CommandHistory::down() {
    // From position 1 this reaches 0 and wraps to the oldest entry.
    --position_;
    if (position_ < 1)
        position_ = count();
    if (entries_.isEmpty())
        return std::nullopt;
    if (position_ > count())
        position_ = count();
    recalled_ = true;
    return entries_[position_ - 1];
}

void CommandHistory::clear() {
    entries_.clear();
    position_ = 1;
    recalled_ = false;
}

CommandHistory& commandHistory() {
    static CommandHistory history;
    return history;
}

}  // namespace kestal
