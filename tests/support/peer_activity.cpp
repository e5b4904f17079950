#include "peer_activity.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

#include <unistd.h>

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

// The state letter of a process's or thread's stat file, which follows the command name in parentheses.
char stateOf(const QString& statPath) {
    const QByteArray stat = readProcFile(statPath);
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && end + 2 < stat.size() ? stat[end + 2] : '?';
}

bool isBusyState(char state) {
    return state == 'R' || state == 'D';
}

// This process's threads: besides the test's own, Qt's workers (a host lookup runs in one).
QStringList ownThreads() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// What this process's threads have spent so far. It only grows: a thread that ends takes its time with
// it from /proc, not from the count.
qint64 ownThreadsBusyNs() {
    static QHash<QString, qint64> seen;
    static qint64 total = 0;
    for (const QString& thread : ownThreads()) {
        const qint64 ns = busyNs(QStringLiteral("/proc/self/task/%1/schedstat").arg(thread));
        total += qMax<qint64>(0, ns - seen.value(thread));
        seen.insert(thread, ns);
    }
    return total;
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
    qint64 ns = ownThreadsBusyNs();
    for (qint64 pid : watched())
        ns += busyNs(QStringLiteral("/proc/%1/schedstat").arg(pid));
    return ns / 1000000;
}

bool anyPeerBusy() {
    for (qint64 pid : watched()) {
        if (isBusyState(stateOf(QStringLiteral("/proc/%1/stat").arg(pid))))
            return true;
    }
    // The waiting thread itself is running, of course; another one of this process may still have work.
    const QString self = QString::number(gettid());
    for (const QString& thread : ownThreads()) {
        if (thread != self && isBusyState(stateOf(QStringLiteral("/proc/self/task/%1/stat").arg(thread))))
            return true;
    }
    return false;
}

}  // namespace kestal::test::peer_activity
