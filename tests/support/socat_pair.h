#pragma once
// A pair of connected pseudo terminals made by socat: the program opens one end as its serial port,
// the simulated installation the other. The pair can be pulled out (socat ends, both terminals and
// their names go away, as a USB-serial adapter's device does) and plugged in again on the same names,
// as new terminals. socat ends with the test's process, also when that is killed or crashes.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kestal::test {

class SocatPair {
  public:
    SocatPair();
    ~SocatPair();

    bool isReady() const { return ready_; }
    QString programSide() const { return dir_.filePath(QStringLiteral("program")); }
    QString deviceSide() const { return dir_.filePath(QStringLiteral("device")); }
    qint64 processId() const { return process_.processId(); }

    // Ends socat: whoever holds either terminal open finds it hung up, and the names are gone.
    void pull();
    // Makes the pair again under the same names. True once socat relays between the new terminals.
    bool plugBack();

  private:
    void start();

    QTemporaryDir dir_;
    QProcess process_;
    bool ready_ = false;
};

}  // namespace kestal::test
