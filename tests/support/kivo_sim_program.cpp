#include "kivo_sim_program.h"

#include "peer_activity.h"

namespace kestal::test {

namespace {

constexpr int kAnswerMs = 5000;

}  // namespace

KivoSimProgram::~KivoSimProgram() {
    peer_activity::forget(process_.processId());
    if (process_.state() == QProcess::NotRunning)
        return;
    write("quit");
    if (!process_.waitForFinished(kAnswerMs))
        process_.kill();
}

bool KivoSimProgram::start(const QString& program, const QString& ptyPath, const QStringList& options) {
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
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(kAnswerMs))
            return QString();
    }
    return QString::fromLatin1(process_.readLine()).trimmed();
}

}  // namespace kestal::test
