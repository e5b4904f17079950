#pragma once
// A module on the bench that reports each write to its memory on a serial line of its own (the soak
// test's port): "005:<address>:<value>:011" with three digits each, ended by carriage return and line
// feed. The report can be held back, replaced or sent late to show the test's failures.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QSerialPort;

namespace kestal::sim {

class SimInstallation;

class SimWriteReporter : public QObject {
    Q_OBJECT
  public:
    // The report line as the module sends it, or nothing for a write it does not report.
    using ReportRule = std::function<std::optional<QString>(int address, int value)>;

    SimWriteReporter(SimInstallation& installation, const QString& devicePath, QObject* parent = nullptr);
    ~SimWriteReporter() override;
    bool isOpen() const;

    // Replaces the module's report (the plain one when unset).
    void setReportRule(ReportRule rule) { rule_ = std::move(rule); }
    static QString reportLine(int address, int value);
    int reportsSent() const { return sent_; }

  private:
    void report(int address, int value);

    QSerialPort* port_;
    ReportRule rule_;
    int sent_ = 0;
};

}  // namespace kestal::sim
