/*
 * Drives a child process through its standard input and output. start() launches it and uses one
 * command as a handshake, after which write() sends lines without waiting and command() also reads
 * a line back. Traffic counts come by another way, a file that both processes use.
 */
#include "kivo_sim_program.h"

#include "child_process.h"
#include "peer_activity.h"
#include "sim/sim_traffic_counts.h"

#include <QDir>

namespace kestal::test {

namespace {

constexpr int kAnswerMs = 5000;

}  // namespace

// Defined here, where SimTrafficCounts is a complete type, as the unique_ptr member needs that;
// the header only declares it.
KivoSimProgram::KivoSimProgram() = default;

KivoSimProgram::~KivoSimProgram() {
    peer_activity::forget(process_.processId());
    if (process_.state() == QProcess::NotRunning)
        return;
    write("quit");
    // A child that ignores the request holds the test up for at most 5 s before it is killed.
    if (!process_.waitForFinished(kAnswerMs))
        process_.kill();
}

bool KivoSimProgram::start(const QString& program, const QString& ptyPath, const QStringList& options,
                           bool countTraffic) {
    if (countTraffic) {
        const QString file = QDir(countsFolder_.path()).filePath(QStringLiteral("traffic"));
        if (!sim::SimTrafficCounts::create(file))
            return false;
        counts_ = std::make_unique<sim::SimTrafficCounts>(file);
        if (!counts_->isMapped())
            return false;
        // The child learns the file's name from its environment, so this has to be set before it
        // starts.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(sim::kTrafficCountsVariable), file);
        process_.setProcessEnvironment(environment);
    }
    endWithThisProcess(process_);
    process_.start(program, QStringList{QStringLiteral("--pty"), ptyPath} + options);
    if (!process_.waitForStarted())
        return false;
    peer_activity::watch(process_.processId());
    // Its answer shows the program is up and reading its input.
    command("received");
    return true;
}

void KivoSimProgram::write(const QByteArray& line) {
    process_.write(line + '\n');
}

QString KivoSimProgram::command(const QByteArray& line) {
    write(line);
    if (!process_.waitForReadyRead(kAnswerMs))
        return QString();
    // Output can arrive in pieces, so this waits for a whole line; the 5 s apply to each piece,
    // not to the sum.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(kAnswerMs))
            return QString();
    }
    return QString::fromLatin1(process_.readLine()).trimmed();
}

qint64 KivoSimProgram::bytesRead() const {
    return counts_ ? counts_->read() : 0;
}

qint64 KivoSimProgram::bytesSent() const {
    return counts_ ? counts_->written() : 0;
}

}  // namespace kestal::test
