#include "sim_traffic_counts.h"

namespace kestal::sim {

// Both processes see the same counts only if each one is a plain machine word.
static_assert(std::atomic<qint64>::is_always_lock_free);

bool SimTrafficCounts::create(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QByteArray(kFileSize, '\0')) == kFileSize;
}

SimTrafficCounts::SimTrafficCounts(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::ReadWrite) || file_.size() != kFileSize)
        return;
    counts_ = reinterpret_cast<std::atomic<qint64>*>(file_.map(0, kFileSize));
}

void SimTrafficCounts::setRead(qint64 bytes) {
    if (counts_)
        counts_[kRead].store(bytes);
}

void SimTrafficCounts::setWritten(qint64 bytes) {
    if (counts_)
        counts_[kWritten].store(bytes);
}

}  // namespace kestal::sim
