#pragma once
// The bytes across a pty pair between the program's cable (the fake FTDI transport) and the kivo-sim
// program at its device side: the cable counts what the program wrote and read, kivo-sim what it read
// and sent, so the virtual clock knows when nothing is on its way and need not wait out its whole grace
// for a reply that cannot come.
#include "fake_ftdi_transport.h"
#include "virtual_clock.h"

namespace kestal::test {

class KivoSimProgram;

class SimProgramCableTraffic final : public CountedTraffic {
  public:
    // Counts from now on, between cable `cable` of `ftdi` and `simulator` (started counting its
    // traffic), and tells `clock` while it lives. Nothing may be on its way when it is made.
    SimProgramCableTraffic(VirtualClock& clock, const FakeFtdiTransport& ftdi, int cable,
                           const KivoSimProgram& simulator);
    ~SimProgramCableTraffic() override;

    bool onItsWay() const override;
    void giveUpWaiting() override;

    // For a program that reads the cable only once a pause of its own is over (a boot loader run, with
    // the link's polling off): bytes that reached its end have arrived, and waiting in real time for it
    // to read them would only cost the whole grace at every pause.
    void setProgramReadsAfterPauses(bool afterPauses);

  private:
    // What has left one end and not reached the other, beyond what was so when counting started.
    qint64 towardsSimulator() const;
    qint64 towardsProgram() const;
    void level();

    VirtualClock& clock_;
    const FakeFtdiTransport& ftdi_;
    int cable_;
    const KivoSimProgram& simulator_;
    qint64 towardsSimulatorAtLevel_ = 0;
    qint64 towardsProgramAtLevel_ = 0;
    bool readsAfterPauses_ = false;
};

}  // namespace kestal::test
