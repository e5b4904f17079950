#pragma once
// The kivo-sim program at the device side of a pty pair, set up and read through its standard input as
// someone checking the program from outside would. It is told to quit when this goes.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kestal::test {

class KivoSimProgram {
  public:
    KivoSimProgram() = default;
    ~KivoSimProgram();

    // Starts the program on the pty and waits until it takes commands.
    bool start(const QString& program, const QString& ptyPath, const QStringList& options = {});
    // A command line, without waiting for anything it prints.
    void write(const QByteArray& line);
    // A command line and the line it printed for it (empty when it printed none within 5 s).
    QString command(const QByteArray& line);

  private:
    QProcess process_;
};

}  // namespace kestal::test
