#pragma once
// The bytes across a pty pair whose two ends are serial ports of this process: the program's COM port
// and a simulated device. Each end counts what it wrote and what it read, so the virtual clock knows
// when nothing is on its way between them and need not wait out its whole grace for a reply.
#include "virtual_clock.h"

#include <QObject>

class QSerialPort;

namespace kestal::sim {
class SimSerialEndpoint;
}

namespace kestal::test {

class SocatPair;

class SerialPairTraffic final : public QObject, public CountedTraffic {
  public:
    // Counts between the program's COM port and `deviceSide`, and tells `clock` while it lives.
    SerialPairTraffic(VirtualClock& clock, QSerialPort& deviceSide);
    ~SerialPairTraffic() override;

    bool onItsWay() const override;
    void giveUpWaiting() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct End {
        QSerialPort* port;
        qint64 written = 0;
        qint64 read = 0;
    };
    void count(End& end);

    VirtualClock& clock_;
    End program_;
    End device_;
};

// A pulled pair plugged back in (SocatPair::plugBack): the simulated installation's end opened again on
// its new terminal, and the bytes lost with the old pair awaited no more. True when both are back.
bool plugPairBack(SocatPair& pair, sim::SimSerialEndpoint& deviceEnd, SerialPairTraffic& traffic);

}  // namespace kestal::test
