#pragma once
// A pair of connected pseudo terminals made by socat: the program opens one end as its serial port,
// the simulated installation the other.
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

  private:
    QTemporaryDir dir_;
    QProcess process_;
    bool ready_ = false;
};

}  // namespace kestal::test
