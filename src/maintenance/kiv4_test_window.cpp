#include "kiv4_test_window.h"

#include "common/clock.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "common/windows1252.h"
#include "input_while_busy/input_while_busy.h"
#include "kiv4_settings.h"
#include "link/com_port_link.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "shell/main_window.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>

namespace kestal {

namespace {

constexpr int kClientWidth = 4680;
constexpr int kClientHeight = 3195;
// The test port runs at "19200,N,8,1".
constexpr qint32 kTestPortBaud = 19200;
// Text without a line end beyond this is taken as one (garbage) line.
constexpr qint64 kLongestReport = 256;

}  // namespace

Kiv4TestWindow::Kiv4TestWindow(QWidget* parent) : QWidget(parent), port_(new QSerialPort(this)) {
    setObjectName(QStringLiteral("KIV4Test"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));

    command1_ = placed(new QPushButton(QStringLiteral("Command1"), this), QStringLiteral("Command1"), 1560,
                       2400, 1455, 495);
    text1_ =
        placed(new QLineEdit(QStringLiteral("Text1"), this), QStringLiteral("Text1"), 240, 240, 4200, 375);
    text2_ =
        placed(new QLineEdit(QStringLiteral("Text2"), this), QStringLiteral("Text2"), 240, 840, 1935, 375);
    progressBar1_ = placed(new QProgressBar(this), QStringLiteral("ProgressBar1"), 240, 1440, 4200, 255);
    progressBar1_->setRange(0, kSoakLastAddress - kSoakFirstAddress + 1);
    progressBar1_->setValue(0);
    progressBar2_ = placed(new QProgressBar(this), QStringLiteral("ProgressBar2"), 240, 1920, 4200, 255);
    progressBar2_->setRange(0, kSoakLastValue);
    progressBar2_->setValue(0);
    for (QProgressBar* bar : {progressBar1_, progressBar2_})
        bar->setTextVisible(false);
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
}

bool Kiv4TestWindow::isTestPortOpen() const {
    return port_->isOpen();
}

void Kiv4TestWindow::command1Click() {
    if (soakRunning_) {
        stop();
        return;
    }
    // Another upload owns the link until it ends.
    if (ModuleUpload::refusesStart())
        return;
    soakRunning_ = true;
    command1_->setText(QStringLiteral("Running"));
    if (!port_->isOpen() && !openTestPort()) {
        stop();
        showMessage(QStringLiteral("The soak test port COM%1 cannot be opened.").arg(soakTestPort()),
                    MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
        return;
    }
    run();
}

void Kiv4TestWindow::closeEvent(QCloseEvent* event) {
    if (soakRunning_)
        stop();
    QWidget::closeEvent(event);
}

void Kiv4TestWindow::stop() {
    soakRunning_ = false;
    command1_->setText(QStringLiteral("Stopped"));
}

bool Kiv4TestWindow::openTestPort() {
    port_->setPortName(commPortDevicePath(soakTestPort()));
    port_->setBaudRate(kTestPortBaud);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    return port_->open(QIODevice::ReadWrite);
}

void Kiv4TestWindow::run() {
    QPointer<Kiv4TestWindow> self(this);
    const quint64 thisRun = ++runNumber_;
    // A stop takes effect at the next cell; a new run started meanwhile takes over at once.
    const auto current = [&self, thisRun] { return self && self->runNumber_ == thisRun; };
    gTransferOk = true;
    for (int value = 0; value <= kSoakLastValue; ++value) {
        progressBar2_->setValue(value);
        for (int address = kSoakFirstAddress; address <= kSoakLastAddress; ++address) {
            if (!current() || !soakRunning_)
                return;
            progressBar1_->setValue(address - kSoakFirstAddress);
            {
                // The soak's waits let other windows address the interface between its writes, but a
                // write and its prompts are one exchange: a periodic read's prompt is no answer to it.
                const DeviceExchangeScope exchange;
                if (!exchange.acquired()) {
                    stop();
                    return;
                }
                addressMainWindowModules();
                writeEepromByte(address, value);
            }
            if (!current())
                return;
            // The writer has shown its communication message: one is enough.
            if (!gTransferOk) {
                stop();
                return;
            }
            ++soakWriteCount_;
            text2_->setText(spacedNumber(soakWriteCount_));
            const QString received = awaitReport(address, value);
            if (!current())
                return;
            text1_->setText(soakReportLine(address, value) + QStringLiteral(" = ") + received);
            if (!soakReportMatches(received, address, value)) {
                showMessage(QStringLiteral("Comm error!"), MessageButtons::Ok, MessageIcon::None,
                            QStringLiteral("Trouble"));
                if (!current())
                    return;
            }
        }
    }
    if (!current())
        return;
    port_->close();
    soakRunning_ = false;
    command1_->setText(QStringLiteral("Stopped"));
}

QString Kiv4TestWindow::awaitReport(int address, int value) {
    QPointer<Kiv4TestWindow> self(this);
    QString last;
    bool matched = false;
    // A late report of an earlier cell is read and passed over; the cell's own may follow it. Reading
    // takes the line from the port, so a match is remembered: the wait asks again and must not wait on
    // to its deadline for a line already taken.
    waitFor(
        [&] {
            if (matched || !self || !port_->isOpen())
                return true;
            while (port_->canReadLine() || port_->bytesAvailable() > kLongestReport) {
                const QByteArray line =
                    port_->canReadLine() ? port_->readLine() : port_->read(kLongestReport);
                last = fromWindows1252(line.trimmed());
                matched = soakReportMatches(last, address, value);
                if (matched)
                    return true;
            }
            return false;
        },
        kSoakReportTimeoutMs);
    return last;
}

void showKiv4TestWindow() {
    Kiv4TestWindow* window = WindowRegistry::instance<Kiv4TestWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
