#pragma once
// The kivo-sim program at the device side of a pty pair, set up and read through its standard input as
// someone checking the program from outside would. It is told to quit when this goes.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kestal::sim {
class SimTrafficCounts;
}

namespace kestal::test {

class KivoSimProgram {
  public:
    KivoSimProgram();
    ~KivoSimProgram();

    // Starts the program on the pty and waits until it takes commands. With `countTraffic`, it keeps
    // count of the bytes it reads from the pty and sends there (bytesRead(), bytesSent()).
    bool start(const QString& program, const QString& ptyPath, const QStringList& options = {},
               bool countTraffic = false);
    // A command line, without waiting for anything it prints.
    void write(const QByteArray& line);
    // A command line and the line it printed for it (empty when it printed none within 5 s).
    QString command(const QByteArray& line);

    // What it has read from its pty, and handed over for sending there (a reply before the request it
    // answers is counted as read); both 0 without counting.
    qint64 bytesRead() const;
    qint64 bytesSent() const;

  private:
    QProcess process_;
    QTemporaryDir countsFolder_;
    std::unique_ptr<sim::SimTrafficCounts> counts_;
};

}  // namespace kestal::test
