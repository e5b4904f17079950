#pragma once
// The console's history of sent lines, kept for the whole run of the program (closing the console
// keeps it): ten lines, the most recent first, walked with the Up and Down keys.
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal {

class CommandHistory {
  public:
    static constexpr int kSize = 10;

    // A line about to be sent (trimmed): stored as the most recent unless it is empty, equal to the
    // most recent, or recalled from the history. The oldest of ten is lost.
    void record(const QString& line);
    // After a line was sent: Up starts again at the most recent.
    void lineSent() { position_ = 1; }
    // Any key other than Enter, Up and Down: the input line is the user's own again.
    void otherKey() {
        position_ = 1;
        recalled_ = false;
    }
    // The input line for Up (the entry and one blank) and for Down (the entry); empty while nothing is
    // stored. Up shows the entry at the position and then moves on; Down moves back and then shows it.
    std::optional<QString> up();
    std::optional<QString> down();

    int count() const { return static_cast<int>(entries_.size()); }
    int position() const { return position_; }
    bool recalled() const { return recalled_; }
    // Entry 1 is the most recent.
    const QStringList& entries() const { return entries_; }
    void clear();

  private:
    QStringList entries_;
    int position_ = 1;
    bool recalled_ = false;
};

CommandHistory& commandHistory();

}  // namespace kestal
