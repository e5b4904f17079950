/*
 * Turns memory-write signals from the simulated installation into text lines on a serial port.
 * Each signal passes through the rule, if set, or reportLine, and only lines handed to the port
 * are counted.
 */
#include "sim_write_reporter.h"

#include "sim_installation.h"

#include <QSerialPort>

namespace kestal::sim {

SimWriteReporter::SimWriteReporter(SimInstallation& installation, const QString& devicePath, QObject* parent)
    : QObject(parent), port_(new QSerialPort(this)) {
    port_->setPortName(devicePath);
    // Without an open port the signal stays unconnected, so the object remains idle and isOpen
    // tells the caller.
    if (!port_->open(QIODevice::ReadWrite))
        return;
    connect(&installation, &SimInstallation::moduleMemoryWritten, this,
            [this](int address, int value) { report(address, value); });
}

SimWriteReporter::~SimWriteReporter() = default;

bool SimWriteReporter::isOpen() const {
    return port_->isOpen();
}

QString SimWriteReporter::reportLine(int address, int value) {
    // Address 7 and value 42 give "005:007:042:011"; three is a minimum width, so 1008 keeps four
    // digits.
    return QStringLiteral("005:%1:%2:011")
        .arg(address, 3, 10, QLatin1Char('0'))
        .arg(value, 3, 10, QLatin1Char('0'));
}

void SimWriteReporter::report(int address, int value) {
    const std::optional<QString> line = rule_ ? rule_(address, value) : reportLine(address, value);
    if (!line || !port_->isOpen())
        return;
    port_->write(line->toLatin1() + "\r\n");
    port_->flush();
    ++sent_;
}

}  // namespace kestal::sim
