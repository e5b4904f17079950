#pragma once
// The traffic log "Data/Diag.log" under the program folder: started and ended by the console, filled
// by the command channel and the receive decoder (through the link's traffic hook) while gLoggingOn is
// set. Every write is flushed, so a crash keeps what was captured.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <functional>

namespace kestal {

// "HH:mm:ss dddd MMMM dd yyyy" with English names, so logs read alike on every machine.
QString logTimeStamp(const QDateTime& time);
// The program folder's "Data/Diag.log".
QString diagnosticLogPath();

class DiagnosticLog {
  public:
    enum class StartResult { Started, AlreadyOn, Failed };

    // Creates the file anew with its two header lines and sets gLoggingOn; while logging is on nothing
    // changes. When the file cannot be created or written logging stays off (failure() says why).
    StartResult start(const QString& path, const QString& databasePath);
    // Clears gLoggingOn, writes the closing line and closes the file; false when logging was off.
    bool stop();
    // Traffic exactly as it passed; nothing is added. False when the file refused it: logging has then
    // stopped, and the file keeps what was written before.
    bool write(const QByteArray& bytes);
    // The system's reason of the last failed start or write.
    QString failure() const { return failure_; }
    QString path() const { return file_.fileName(); }

    // The time the header and closing lines show; the system's time unless a test sets another.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

  private:
    bool writeFlushed(const QByteArray& bytes);

    QFile file_;
    QString failure_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
};

DiagnosticLog& diagnosticLog();

}  // namespace kestal
