#include "sim_program_cable_traffic.h"

#include "kivo_sim_program.h"

namespace kestal::test {

SimProgramCableTraffic::SimProgramCableTraffic(VirtualClock& clock, const FakeFtdiTransport& ftdi, int cable,
                                               const KivoSimProgram& simulator)
    : clock_(clock), ftdi_(ftdi), cable_(cable), simulator_(simulator) {
    level();
    clock_.setCountedTraffic(this);
}

SimProgramCableTraffic::~SimProgramCableTraffic() {
    clock_.setCountedTraffic(nullptr);
}

// kivo-sim counts a reply as sent before the request it answers as read: its read count is taken first,
// so a request seen as read comes with its reply seen as sent.
qint64 SimProgramCableTraffic::towardsSimulator() const {
    return ftdi_.cables[cable_].ptyWritten - simulator_.bytesRead();
}

qint64 SimProgramCableTraffic::towardsProgram() const {
    const qint64 arrived = readsAfterPauses_ ? ftdi_.ptyWaiting(cable_) : 0;
    return simulator_.bytesSent() - ftdi_.cables[cable_].ptyRead - arrived;
}

void SimProgramCableTraffic::setProgramReadsAfterPauses(bool afterPauses) {
    readsAfterPauses_ = afterPauses;
    level();
}

bool SimProgramCableTraffic::onItsWay() const {
    return towardsSimulator() != towardsSimulatorAtLevel_ || towardsProgram() != towardsProgramAtLevel_;
}

void SimProgramCableTraffic::giveUpWaiting() {
    level();
}

void SimProgramCableTraffic::level() {
    towardsSimulatorAtLevel_ = towardsSimulator();
    towardsProgramAtLevel_ = towardsProgram();
}

}  // namespace kestal::test
