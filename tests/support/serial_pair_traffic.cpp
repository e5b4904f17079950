#include "serial_pair_traffic.h"

#include "link/com_port_link.h"
#include "sim_endpoints.h"
#include "socat_pair.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSerialPort>
#include <QSocketNotifier>

#include <sys/ioctl.h>

namespace kestal::test {

SerialPairTraffic::SerialPairTraffic(VirtualClock& clock, QSerialPort& deviceSide)
    : clock_(clock), program_{&comPortLink().port()}, device_{&deviceSide} {
    count(program_);
    count(device_);
    // A port reads on its read notifier's signal: the application sees the signal's event first.
    QCoreApplication::instance()->installEventFilter(this);
    clock_.setCountedTraffic(this);
}

SerialPairTraffic::~SerialPairTraffic() {
    clock_.setCountedTraffic(nullptr);
}

void SerialPairTraffic::count(End& end) {
    connect(end.port, &QSerialPort::bytesWritten, this, [&end](qint64 bytes) { end.written += bytes; });
}

namespace {

// A port writes in the background: bytes leave its buffer at once but are reported only once the
// terminal is ready for more, while its write notifier is still on.
bool isWriting(const QSerialPort& port) {
    if (port.bytesToWrite() > 0)
        return true;
    for (const QSocketNotifier* notifier : port.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        if (notifier->type() == QSocketNotifier::Write && notifier->isEnabled())
            return true;
    }
    return false;
}

}  // namespace

bool SerialPairTraffic::onItsWay() const {
    // Nothing travels while either end is closed (a pair pulled out, a port let go): what was on its way
    // is lost.
    if (!program_.port->isOpen() || !device_.port->isOpen())
        return false;
    return program_.written != device_.read || device_.written != program_.read ||
           isWriting(*program_.port) || isWriting(*device_.port);
}

void SerialPairTraffic::giveUpWaiting() {
    device_.read = program_.written;
    program_.read = device_.written;
}

bool SerialPairTraffic::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::SockAct)
        return false;
    auto* notifier = qobject_cast<QSocketNotifier*>(watched);
    if (!notifier || notifier->type() != QSocketNotifier::Read)
        return false;
    for (End* end : {&program_, &device_}) {
        if (notifier->parent() != end->port)
            continue;
        // The port is about to read all the terminal holds, which is what it holds now.
        int waiting = 0;
        if (::ioctl(static_cast<int>(notifier->socket()), FIONREAD, &waiting) == 0)
            end->read += waiting;
    }
    return false;
}

bool plugPairBack(SocatPair& pair, sim::SimSerialEndpoint& deviceEnd, SerialPairTraffic& traffic) {
    const bool back = pair.plugBack() && deviceEnd.reopen();
    traffic.giveUpWaiting();
    return back;
}

}  // namespace kestal::test
