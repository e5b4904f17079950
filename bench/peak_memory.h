#pragma once
// The peak memory of one piece of work in this process: the kernel's high-water mark of resident memory
// is reset before it and read after it, less what was resident before.
#include <malloc.h>
#include <QByteArray>
#include <QFile>

namespace kestal::bench {

class PeakMemory {
  public:
    PeakMemory() {
        // Freed memory is given back first, so that the work's own pages count wherever they come from.
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");  // resets the high-water mark to what is resident now
        before_ = statusKb("VmRSS:");
    }
    // Megabytes above what was resident at the start.
    double megabytes() const { return double(statusKb("VmHWM:") - before_) / 1024; }

  private:
    static qint64 statusKb(const QByteArray& field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
        }
        return 0;
    }

    qint64 before_ = 0;
};

}  // namespace kestal::bench
