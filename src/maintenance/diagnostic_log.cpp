/*
 * Writes the traffic log: start() empties the file and writes a header, write() appends traffic,
 * and stop() adds a closing line. gLoggingOn goes up only after a good header and comes down with
 * the first refused write, which also closes the file.
 */
#include "diagnostic_log.h"

#include "common/settings.h"
#include "common/windows1252.h"
#include "common/write_whole.h"
#include "link/link_state.h"

#include <QLocale>

namespace kestal {

QString logTimeStamp(const QDateTime& time) {
    return QLocale::c().toString(time, QStringLiteral("HH:mm:ss dddd MMMM dd yyyy"));
}

QString diagnosticLogPath() {
    return programPath(QStringLiteral("Data/Diag.log"));
}

DiagnosticLog::StartResult DiagnosticLog::start(const QString& path, const QString& databasePath) {
    if (gLoggingOn)
        return StartResult::AlreadyOn;
    // QFile must be closed before it is given another name.
    file_.close();
    file_.setFileName(path);
    // Unbuffered, a refused write is seen with the system's reason where it happens.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        failure_ = file_.errorString();
        return StartResult::Failed;
    }
    const QString header = QStringLiteral("# KIVO Log file created at") + logTimeStamp(now_()) +
                           QStringLiteral("\r\n# Data file: ") + databasePath + QStringLiteral("\r\n");
    if (!writeFlushed(toWindows1252(header))) {
        file_.close();
        return StartResult::Failed;
    }
    // Set last, so the flag never stands for a file whose header was refused.
    gLoggingOn = true;
    return StartResult::Started;
}

bool DiagnosticLog::stop() {
    if (!gLoggingOn)
        return false;
    gLoggingOn = false;
    // The result is ignored: logging has ended even if the closing line is refused.
    writeFlushed(toWindows1252(QStringLiteral("# KIVO Log file closed at ") + logTimeStamp(now_()) +
                               QStringLiteral("\r\n")));
    file_.close();
    return true;
}

bool DiagnosticLog::write(const QByteArray& bytes) {
    // With no open file the bytes are dropped and count as success, so false means a refused write
    // and nothing else.
    if (!file_.isOpen() || writeFlushed(bytes))
        return true;
    gLoggingOn = false;
    file_.close();
    return false;
}

bool DiagnosticLog::writeFlushed(const QByteArray& bytes) {
    if (writeWhole(file_, bytes) && file_.flush())
        return true;
    // Taken before the callers close the file, since closing may reset the error.
    failure_ = file_.errorString();
    return false;
}

DiagnosticLog& diagnosticLog() {
    static DiagnosticLog log;
    return log;
}

}  // namespace kestal
