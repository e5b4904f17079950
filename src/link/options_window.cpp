#include "options_window.h"

#include "com_port_link.h"
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "link_hooks.h"
#include "link_shutdown.h"
#include "link_state.h"
#include "receive_decoder.h"
#include "transfer_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestal {

namespace {

// Windows that hold state of the current link; a change of port closes them first.
const QStringList kWindowsClosedOnPortChange = {
    QStringLiteral("Channel"),  QStringLiteral("ProfileEditor"), QStringLiteral("Diagnostic"),
    QStringLiteral("InfraRed"), QStringLiteral("Partition"),     QStringLiteral("VoltFree"),
    QStringLiteral("Advanced"),
};

template <class W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

bool serialPortOpen() {
    return comPortLink().port().isOpen();
}

}  // namespace

OptionsWindow::OptionsWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    buildControls();
    lblBridgeIp_->clear();
    updateComPortList();
    loadSettings();
}

OptionsWindow::~OptionsWindow() = default;

void OptionsWindow::buildControls() {
    label1_ = named(new QLabel(QStringLiteral("Use COM Port"), this), QStringLiteral("Label1"));
    combo1_ = named(new QComboBox(this), QStringLiteral("Combo1"));
    command3_ = named(new QPushButton(QStringLiteral("Disable COM Port"), this), QStringLiteral("Command3"));
    frame1_ = named(new QGroupBox(QStringLiteral("Ethernet (KivoBridge)"), this), QStringLiteral("Frame1"));
    check1_[0] = named(new QCheckBox(QStringLiteral("Enable"), frame1_), QStringLiteral("Check1_0"));
    check1_[1] = named(new QCheckBox(QStringLiteral("AutoDetect"), frame1_), QStringLiteral("Check1_1"));
    label2_ = named(new QLabel(QStringLiteral("IP/NetBIOS Name"), frame1_), QStringLiteral("Label2"));
    text2_ = named(new QLineEdit(frame1_), QStringLiteral("Text2"));
    lblBridgeIp_ = named(new QLabel(frame1_), QStringLiteral("lblBridgeIp"));
    // It may show what a discovery reply said: never read as rich text.
    lblBridgeIp_->setTextFormat(Qt::PlainText);
    label3_ = named(new QLabel(QStringLiteral("Please wait while the application initialises."), this),
                    QStringLiteral("Label3"));
    command2_ = named(new QPushButton(QStringLiteral("Quit"), this), QStringLiteral("Command2"));
    command2_->setToolTip(QStringLiteral("\"Exit from program\""));
    command1_ = named(new QPushButton(QStringLiteral("Ok"), this), QStringLiteral("Command1"));
    text1_ = named(new QLineEdit(this), QStringLiteral("Text1"));
    text3_ = named(new QLineEdit(this), QStringLiteral("Text3"));
    label3_->setAlignment(Qt::AlignCenter);
    label3_->hide();
    text1_->hide();
    text3_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(label1_);
    top->addWidget(combo1_, 1);
    top->addWidget(command3_);

    auto* frame = new QGridLayout(frame1_);
    frame->addWidget(check1_[0], 0, 0);
    frame->addWidget(check1_[1], 1, 0);
    frame->addWidget(label2_, 0, 1);
    frame->addWidget(text2_, 1, 1);
    frame->addWidget(lblBridgeIp_, 2, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(command2_);
    bottom->addWidget(command1_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(frame1_);
    layout->addWidget(label3_);
    layout->addLayout(bottom);
    layout->addWidget(text1_);
    layout->addWidget(text3_);

    connect(combo1_, &QComboBox::activated, this, [this] { combo1Click(); });
    connect(text1_, &QLineEdit::textChanged, this, [this] { text1Change(); });
    connect(text3_, &QLineEdit::textChanged, this, [this] { text3Change(); });
    connect(text2_, &QLineEdit::textChanged, this,
            [this](const QString& text) { writeField(CommunicationSettings::kBridgeAddressColumn, text); });
    // Only the user's click or key on a box rewrites the options; ticking one by code does not.
    for (QCheckBox* box : check1_)
        connect(box, &QCheckBox::clicked, this, [this] { updateCheck(); });
    connect(command1_, &QPushButton::clicked, this, [this] { hide(); });
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
    connect(command3_, &QPushButton::clicked, this, [this] { text1_->setText(QStringLiteral("0")); });
}

void OptionsWindow::loadSettings() {
    // The row's values fill the boxes as a data binding would: their change handlers run, nothing is
    // written back.
    loading_ = true;
    settings_.load(gDatabasePath);
    text2_->setText(settings_.text(CommunicationSettings::kBridgeAddressColumn));
    text3_->setText(settings_.text(CommunicationSettings::kBridgeOptionsColumn));
    text1_->setText(settings_.text(CommunicationSettings::kPortColumn));
    // A box whose text did not change runs no handler; the row's values must still show.
    text1Change();
    text3Change();
    loading_ = false;
}

void OptionsWindow::writeField(const QString& column, const QString& text) {
    if (!loading_)
        settings_.write(column, text);
}

void OptionsWindow::updateComPortList() {
    const LinkListing listing = buildLinkListing(commPortNumber(), serialPortOpen());
    {
        const QSignalBlocker block(combo1_);
        combo1_->clear();
        combo1_->addItems(listing.entries);
        combo1_->setCurrentIndex(-1);
    }
    selectEntry(listing.selected);
}

void OptionsWindow::selectEntry(int index) {
    // Selecting by code runs the list's click handler as a user's choice does, but only when the
    // selection changes.
    if (index < 0 || index == combo1_->currentIndex())
        return;
    {
        const QSignalBlocker block(combo1_);
        combo1_->setCurrentIndex(index);
    }
    combo1Click();
}

void OptionsWindow::combo1Click() {
    // Putting back the configured port after a refused choice must not start a second round, and the
    // selection made while the row's values are filled in is no choice of the user's.
    if (restoringSelection_ || loading_)
        return;
    const QString entry = combo1_->currentText();
    if (entry.isEmpty() || isUsbEntry(entry))
        return;
    const int port = portOfEntry(entry);
    if (serialPortOpen() && commPortNumber() == port)
        return;
    if (!isCommPortFree(port)) {
        showMessage(QStringLiteral("COM%1 is in use").arg(port), MessageButtons::Ok,
                    MessageIcon::Exclamation);
        restoringSelection_ = true;
        text1Change();
        restoringSelection_ = false;
        // No entry of the configured port (none configured): the refused entry is not left selected.
        if (combo1_->currentText() != commPortEntry(commPortNumber())) {
            const QSignalBlocker block(combo1_);
            combo1_->setCurrentIndex(-1);
        }
        return;
    }
    if (!isVisible())
        return;
    changePort(port);
}

void OptionsWindow::changePort(int port) {
    label3_->show();
    combo1_->hide();
    frame1_->hide();
    label1_->hide();
    for (const QString& name : kWindowsClosedOnPortChange)
        WindowRegistry::unload(WindowRegistry::byName(name));
    setEnabled(false);
    text1_->setText(QString::number(port));
    command3_->hide();
    QPointer<OptionsWindow> self(this);
    // The main window loads afresh and opens the port now configured; it may wait for the user.
    callHook(linkHooks().reloadMainWindow);
    if (!self)
        return;
    setEnabled(true);
    label3_->hide();
    label1_->show();
    frame1_->show();
    combo1_->show();
    command3_->setVisible(commPortNumber() > 0);
    if (isVisible()) {
        activateWindow();
        setFocus();
    }
}

void OptionsWindow::text1Change() {
    writeField(CommunicationSettings::kPortColumn, text1_->text());
    if (!gUsbHidConnected) {
        const int index = combo1_->findText(commPortEntry(commPortNumber()), Qt::MatchExactly);
        selectEntry(index);
    }
    command3_->setVisible(commPortNumber() > 0);
}

void OptionsWindow::text3Change() {
    writeField(CommunicationSettings::kBridgeOptionsColumn, text3_->text());
    for (int bit = 0; bit < 2; ++bit) {
        const QSignalBlocker block(check1_[bit]);
        check1_[bit]->setChecked(bridgeOptionBit(text3_->text(), bit));
    }
}

void OptionsWindow::updateCheck() {
    text3_->setText(QString::number(bridgeOptionBits(check1_[0]->isChecked(), check1_[1]->isChecked())));
}

void OptionsWindow::command2Click() {
    const MessageAnswer answer = showMessage(QStringLiteral("Exit From Program?"), MessageButtons::OkCancel,
                                             MessageIcon::Exclamation, QStringLiteral("Exit Warning"));
    if (answer != MessageAnswer::Ok)
        return;
    // The interface hears its stop report before the program ends, and the program ends the orderly
    // way: the project database is closed, nothing is cut off.
    const auto quit = [] {
        closeOpenLink();
        stopReceiveTimer();
        callHook(linkHooks().quitProgram);
    };
    // A transfer under way (started from another window) is finished or cancelled first.
    if (!TransferGuard::holdQuit(quit))
        quit();
}

int OptionsWindow::commPortNumber() const {
    return boxNumber(text1_->text());
}

void OptionsWindow::setCommPortText(const QString& text) {
    text1_->setText(text);
}

bool OptionsWindow::isBridgeEnabled() const {
    return check1_[0]->isChecked();
}

bool OptionsWindow::isAutoDetect() const {
    return check1_[1]->isChecked();
}

void OptionsWindow::setBridgeEnabled(bool enabled) {
    const QSignalBlocker block(check1_[0]);
    check1_[0]->setChecked(enabled);
}

QString OptionsWindow::bridgeAddress() const {
    return text2_->text();
}

void OptionsWindow::setBridgeAddress(const QString& address) {
    text2_->setText(address);
}

void OptionsWindow::setBridgeStatus(const QString& text) {
    lblBridgeIp_->setText(text);
}

void OptionsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateComPortList();
}

void OptionsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isEnabled())
        updateComPortList();
}

void registerCommunicationWindow() {
    LinkHooks& hooks = linkHooks();
    hooks.showCommunicationWindow = [] {
        auto* window = WindowRegistry::instance<OptionsWindow>();
        window->show();
        window->updateComPortList();
    };
    hooks.isCommunicationWindowVisible = [] {
        auto* window = WindowRegistry::loaded<OptionsWindow>();
        return window && window->isVisible();
    };
    hooks.isBridgeEnabled = [] { return WindowRegistry::instance<OptionsWindow>()->isBridgeEnabled(); };
    hooks.bridgeSettings = [] {
        auto* window = WindowRegistry::instance<OptionsWindow>();
        return BridgeSettings{window->isAutoDetect(), window->bridgeAddress()};
    };
    hooks.storeBridgeAddress = [](const QString& address) {
        WindowRegistry::instance<OptionsWindow>()->setBridgeAddress(address);
    };
    hooks.setBridgeResultLabel = [](const QString& text) {
        WindowRegistry::instance<OptionsWindow>()->setBridgeStatus(text);
    };
}

}  // namespace kestal
