#pragma once
// What kivo-sim has read from its device side and what it has handed over for sending, kept in a small
// file that kivo-sim and a test both map: the test compares them with what the program wrote and read,
// so that it can tell when nothing is on its way between the two and need not wait out a long silence.
// A reply counts as sent before the request it answers counts as read.
#include <QFile>
#include <QString>
#include <atomic>

namespace kestal::sim {

// The environment variable that hands kivo-sim the file.
inline constexpr char kTrafficCountsVariable[] = "KIVO_SIM_TRAFFIC";

class SimTrafficCounts {
  public:
    // Makes the file, both counts zero.
    static bool create(const QString& path);
    // Maps a file made by create(); isMapped() tells whether that worked.
    explicit SimTrafficCounts(const QString& path);
    SimTrafficCounts(const SimTrafficCounts&) = delete;
    SimTrafficCounts& operator=(const SimTrafficCounts&) = delete;

    bool isMapped() const { return counts_ != nullptr; }
    qint64 read() const { return counts_ ? counts_[kRead].load() : 0; }
    qint64 written() const { return counts_ ? counts_[kWritten].load() : 0; }
    void setRead(qint64 bytes);
    void setWritten(qint64 bytes);

  private:
    static constexpr int kRead = 0;
    static constexpr int kWritten = 1;
    static constexpr qint64 kFileSize = 2 * sizeof(std::atomic<qint64>);

    QFile file_;
    std::atomic<qint64>* counts_ = nullptr;
};

}  // namespace kestal::sim
