#include "peer_activity.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace kestal::test::peer_activity {

namespace {

QList<qint64>& watched() {
    static QList<qint64> pids;
    return pids;
}

QByteArray readProcFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(512);
}

// The first two fields of schedstat: nanoseconds spent on a processor and waiting on a run queue.
qint64 busyNs(const QString& path) {
    const QList<QByteArray> fields = readProcFile(path).split(' ');
    return fields.size() >= 2 ? fields[0].toLongLong() + fields[1].toLongLong() : 0;
}

// The state letter of /proc/<pid>/stat, which follows the command name in parentheses.
char processState(qint64 pid) {
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && end + 2 < stat.size() ? stat[end + 2] : '?';
}

}  // namespace

void watch(qint64 pid) {
    if (pid > 0)
        watched().append(pid);
}

void forget(qint64 pid) {
    watched().removeAll(pid);
}

qint64 busyMs() {
    qint64 ns = busyNs(QStringLiteral("/proc/thread-self/schedstat"));
    for (qint64 pid : watched())
        ns += busyNs(QStringLiteral("/proc/%1/schedstat").arg(pid));
    return ns / 1000000;
}

bool anyPeerBusy() {
    for (qint64 pid : watched()) {
        const char state = processState(pid);
        if (state == 'R' || state == 'D')
            return true;
    }
    return false;
}

}  // namespace kestal::test::peer_activity
