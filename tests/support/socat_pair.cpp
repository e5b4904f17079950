#include "socat_pair.h"

#include "child_process.h"
#include "peer_activity.h"

namespace kestal::test {

SocatPair::SocatPair() {
    start();
}

SocatPair::~SocatPair() {
    pull();
}

void SocatPair::start() {
    const QString options = QStringLiteral("pty,rawer,echo=0,link=");
    process_.setProcessChannelMode(QProcess::MergedChannels);
    endWithThisProcess(process_);
    process_.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                             options + programSide(), options + deviceSide()});
    if (!process_.waitForStarted(5000))
        return;
    // socat reports when both terminals exist and it relays between them.
    QByteArray log;
    while (!log.contains("starting data transfer loop")) {
        if (!process_.waitForReadyRead(5000))
            return;
        log += process_.readAll();
    }
    ready_ = true;
    peer_activity::watch(process_.processId());
}

void SocatPair::pull() {
    if (process_.state() == QProcess::NotRunning)
        return;
    peer_activity::forget(process_.processId());
    ready_ = false;
    // Ended by a signal it handles, socat removes the names it made.
    process_.terminate();
    if (!process_.waitForFinished(2000))
        process_.kill();
    process_.waitForFinished(2000);
}

bool SocatPair::plugBack() {
    pull();
    start();
    return ready_;
}

}  // namespace kestal::test
