/*
 * Lets the user send a command to a player, search the network for players and accept one test
 * connection, and shows the received text. command_ carries the commands, search_ the discovery,
 * and listener_ hands its one connection over to accepted_. A 100 ms timer turns the socket states
 * into the two labels and also cleans up: it aborts a closing command socket and drops a finished
 * test connection. Sending a command and looking up a player's name can outlast the window, so
 * both check a QPointer before they use members again.
 */
#include "audio_player_console_window.h"

#include "audio_player_console.h"
#include "audio_player_finder_window.h"
#include "audio_player_search_reply.h"
#include "audio_player_search_socket.h"
#include "audio_player_settings.h"
#include "bridge_map_window.h"
#include "common/audio_player_finder.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/twips_placement.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/discovery_reply.h"
#include "player_description_client.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace kestal {

namespace {

// Window size in twips, 1440 to the inch; at 15 twips to the pixel 9240 by 6600 is 616 by 440.
constexpr int kWidth = 9240;
constexpr int kHeight = 6600;
constexpr int kBoxHeight = 315;
constexpr int kButtonHeight = 375;
constexpr int kLabelHeight = 255;
// The labels and the cleanup in timer1Timer can lag behind a socket by this long.
constexpr int kStateRefreshMs = 100;
// Left edge shared by the controls of the right-hand column.
constexpr int kRight = 5880;
// A test listener or a player's answer shows at most this much; a peer that sends more is cut off.
constexpr qsizetype kMaxShownBytes = 1024 * 1024;

// Received text as it came; a CR LF is one line break.
void append(QPlainTextEdit* box, QString text) {
    // textCursor() returns a copy, so moving it to the end leaves the user's own cursor and
    // selection alone. insertText continues the last line, where appendPlainText would start a new
    // paragraph for each chunk received.
    QTextCursor end = box->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// What a peer sent, appended to the box; a peer that would fill it past kMaxShownBytes is cut off.
void showReceived(QTcpSocket* peer, QPlainTextEdit* box) {
    // The data is taken from the socket before the limit is tested, and a chunk that would cross
    // it is dropped whole: with 1,000,000 characters shown, 60,000 more bytes exceed 1,048,576 and
    // end the connection.
    const QByteArray data = peer->readAll();
    if (box->document()->characterCount() + data.size() > kMaxShownBytes) {
        peer->abort();
        return;
    }
    append(box, QString::fromLatin1(data));
}

QPlainTextEdit* textBox(QWidget* parent, const QString& name, int left, int top, int width, int height) {
    auto* box = placed(new QPlainTextEdit(parent), name, left, top, width, height);
    box->setReadOnly(true);
    return box;
}

QPushButton* button(QWidget* parent, const QString& caption, const QString& name, int left, int top,
                    int width) {
    return placed(new QPushButton(caption, parent), name, left, top, width, kButtonHeight);
}

// The player address as the console sends it: four numbers, nothing else.
bool isPlayerAddress(const QString& text) {
    // Comparing with the trimmed size refuses surrounding white space by itself, whatever
    // dottedIpv4 makes of it; the text later goes unchanged into the request's HOST line.
    return !text.isEmpty() && text.trimmed().size() == text.size() && dottedIpv4(text).has_value();
}

}  // namespace

// The sockets and the timer are children of the window and are deleted with it. The callbacks
// capture the window itself, which that ownership makes possible.
AudioPlayerConsoleWindow::AudioPlayerConsoleWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      search_(new AudioPlayerSearchSocket(
          [this](const QByteArray& datagram, const QHostAddress& sender) { searchReply(datagram, sender); },
          this)),
      command_(new QTcpSocket(this)),
      listener_(new QTcpServer(this)),
      timer1_(new QTimer(this)) {
    setObjectName(QStringLiteral("frmSonos"));
    setWindowTitle(QStringLiteral("Sonos"));
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kHeight));
    // Has to run before timer1Timer, which writes to label2_ and label3_, and before data can
    // reach the text boxes.
    buildControls();
    connect(command_, &QTcpSocket::readyRead, this, [this] { showReceived(command_, txtResponse_); });
    connect(command_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // Qt reports a connection closed by the peer as an error too. It is not counted as a
        // failure, so the label then reads "Closed" and not "Error".
        commandFailed_ = error != QAbstractSocket::RemoteHostClosedError;
    });
    connect(listener_, &QTcpServer::newConnection, this, &AudioPlayerConsoleWindow::listenerConnection);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(kStateRefreshMs);
    connect(timer1_, &QTimer::timeout, this, &AudioPlayerConsoleWindow::timer1Timer);
    timer1_->start();
    // Called once directly so that the labels have a text before the first tick.
    timer1Timer();
}

// The parent window owns the controls; members are kept just for those that other methods use
// later.
void AudioPlayerConsoleWindow::buildControls() {
    placed(new QLabel(QStringLiteral("Box IP address"), this), QStringLiteral("Label1"), 120, 150, 1400,
           kLabelHeight);
    txtIP_ = placed(new QLineEdit(audio_settings::consolePlayerAddress(), this), QStringLiteral("txtIP"),
                    1560, 120, 1800, kBoxHeight);
    cmboType_ = placed(new QComboBox(this), QStringLiteral("cmboType"), 3480, 120, 1200, kBoxHeight);
    // cmdSendClick recognises a Linn device by index 1, so the order of these two items matters.
    cmboType_->addItems({QStringLiteral("Sonos"), QStringLiteral("Linn")});
    cboCommand_ = placed(new QComboBox(this), QStringLiteral("cboCommand"), 120, 600, 3000, kBoxHeight);
    // The current index is passed on as the entry number, so the items must stay in the order of
    // commandEntries, unsorted.
    cboCommand_->addItems(player_console::commandEntries());
    chkAction_ = placed(new QCheckBox(QStringLiteral("Action"), this), QStringLiteral("chkAction"), 3240, 630,
                        1200, kLabelHeight);
    connect(button(this, QStringLiteral("Send"), QStringLiteral("cmdSend"), 4440, 570, 1200),
            &QPushButton::clicked, this, &AudioPlayerConsoleWindow::cmdSendClick);
    txtResponse_ = textBox(this, QStringLiteral("txtResponse"), 120, 1080, 5520, 2280);

    connect(button(this, QStringLiteral("Discover"), QStringLiteral("cmdDiscover"), kRight, 90, 1320),
            &QPushButton::clicked, this, &AudioPlayerConsoleWindow::cmdDiscoverClick);
    txtDiscover_ = textBox(this, QStringLiteral("txtDiscover"), kRight, 600, 3240, 1320);
    lstSonos_ = placed(new QListWidget(this), QStringLiteral("lstSonos"), kRight, 2040, 3240, 1320);
    connect(lstSonos_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString line = item->text();
        // Items read "host:zone", as searchReply builds them. Cutting at the first colon keeps the
        // host intact even if the zone name contains colons, since an IPv4 address has none.
        txtIP_->setText(line.left(line.indexOf(u':')));
    });

    connect(button(this, QStringLiteral("Start Server"), QStringLiteral("cmdStartServer"), 120, 3600, 1440),
            &QPushButton::clicked, this, &AudioPlayerConsoleWindow::cmdStartServerClick);
    connect(button(this, QStringLiteral("Clear"), QStringLiteral("cmdClear"), 1680, 3600, 1080),
            &QPushButton::clicked, this, [this] { txtServer_->clear(); });
    txtServer_ = textBox(this, QStringLiteral("txtServer"), 120, 4080, 5520, 2280);

    label2_ = placed(new QLabel(this), QStringLiteral("Label2"), kRight, 3600, 3240, kLabelHeight);
    label3_ = placed(new QLabel(this), QStringLiteral("Label3"), kRight, 3960, 3240, kLabelHeight);
    connect(button(this, QStringLiteral("Finder"), QStringLiteral("cmdFinder"), kRight, 4440, 1320),
            &QPushButton::clicked, this, &AudioPlayerConsoleWindow::finderClick);
    connect(button(this, QStringLiteral("Mapping"), QStringLiteral("cmdMapping"), kRight, 4920, 1320),
            &QPushButton::clicked, this, [] { showBridgeMapWindow(); });
    // Queries the address from the settings, not the one typed into txtIP, and does not use the
    // returned name.
    connect(button(this, QStringLiteral("Command1"), QStringLiteral("Command1"), kRight, 5400, 1320),
            &QPushButton::clicked, this,
            [] { playerDescriptionClient().getFriendlyName(audio_settings::consoleQueryAddress()); });
}

// Each click starts over: the previous answer and connection go first, even if the chosen entry
// then turns out to have no request. After that it connects, waits for the outcome and queues the
// request; the answer arrives later through readyRead.
void AudioPlayerConsoleWindow::cmdSendClick() {
    txtResponse_->clear();
    // Brings the socket back to unconnected. Otherwise an old connection could pass the connected
    // test below although the new address was refused.
    command_->abort();
    // A failure left from the previous attempt would otherwise end the wait below at once, while
    // the socket is still unconnected.
    commandFailed_ = false;
    const bool linn = cmboType_->currentIndex() == 1;
    const std::optional<player_console::PlayerRequest> request =
        player_console::commandRequest(cboCommand_->currentIndex(), linn, chkAction_->isChecked());
    if (!request)
        return;
    const QString host = txtIP_->text();
    const quint16 port = linn ? audio_settings::linnPort() : audio_settings::sonosPort();
    // Only an address reaches the socket and the request's host line.
    if (isPlayerAddress(host)) {
        command_->connectToHost(QHostAddress(host), port);
        QPointer<AudioPlayerConsoleWindow> self(this);
        waitUntil(
            [this, self] {
                // `self` is tested first: once the window is gone, command_ may no longer be read.
                // A failure ends the wait only when the socket is unconnected as well; otherwise
                // the deadline does.
                return !self || command_->state() == QAbstractSocket::ConnectedState ||
                       (commandFailed_ && command_->state() == QAbstractSocket::UnconnectedState);
            },
            clock().nowMs() + audio_settings::connectMs());
        if (!self)
            return;
    }
    // One test covers a refused address, a failed connection and an expired wait; in the last case
    // abort() stops the attempt still under way.
    if (command_->state() != QAbstractSocket::ConnectedState) {
        command_->abort();
        showMessage(QStringLiteral("Failed to connect"));
        return;
    }
    // Only queues the bytes; the event loop sends them. The connection stays open for the answer
    // until the peer closes it or the next Send aborts it.
    command_->write(player_console::requestBytes(*request, host, port));
}

void AudioPlayerConsoleWindow::cmdDiscoverClick() {
    txtDiscover_->clear();
    lstSonos_->clear();
    search_->search(audio_settings::consoleLocalPort(), {searchDatagram(SearchTarget::OpenhomeProduct)});
}

// Each datagram is shown with its sender, whatever it contains. Only one from an IPv4 sender in
// which consoleReplyHost finds a host leads to a name lookup and a list entry.
void AudioPlayerConsoleWindow::searchReply(const QByteArray& datagram, const QHostAddress& sender) {
    bool isIpv4 = false;
    // Also succeeds for an IPv4 address mapped into IPv6, which is then shown in its dotted form.
    const quint32 senderIpv4 = sender.toIPv4Address(&isIpv4);
    append(txtDiscover_, QStringLiteral("{") +
                             (isIpv4 ? QHostAddress(senderIpv4).toString() : sender.toString()) + u'}' +
                             QString::fromLatin1(datagram));
    const std::optional<QString> host = isIpv4 ? consoleReplyHost(datagram, senderIpv4) : std::nullopt;
    if (!host)
        return;
    // The window may be gone when the name lookup returns, so the list is touched only after the
    // test of `self`. The host is a local value and does not depend on the window.
    QPointer<AudioPlayerConsoleWindow> self(this);
    const QString zone = playerDescriptionClient().getFriendlyName(*host);
    if (self)
        lstSonos_->addItem(*host + u':' + zone);
}

void AudioPlayerConsoleWindow::cmdStartServerClick() {
    // A connection still held blocks a new start until timer1Timer drops it after its end.
    if (listener_->isListening() || accepted_)
        return;
    listener_->listen(QHostAddress(audio_settings::listenerAddress()), audio_settings::listenerPort());
}

void AudioPlayerConsoleWindow::listenerConnection() {
    // Taken before close(), which discards connections still pending. The socket is a child of
    // listener_, so it is deleted at the latest with the window.
    QTcpSocket* incoming = listener_->nextPendingConnection();
    // One connection per "Start Server": the listening stops with it.
    listener_->close();
    if (!incoming)
        return;
    dropListenerConnection();
    accepted_ = incoming;
    acceptedFailed_ = false;
    // Captures the socket itself and not accepted_, so the data is read from the connection that
    // signalled it even if the member has changed.
    connect(accepted_, &QTcpSocket::readyRead, this,
            [this, incoming] { showReceived(incoming, txtServer_); });
    connect(accepted_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        acceptedFailed_ = error != QAbstractSocket::RemoteHostClosedError;
    });
}

// Does nothing without a connection, so callers need not test for one. The signals are
// disconnected before abort(), so that ending the socket calls nothing in this window, and
// deleteLater() keeps the object alive until control is back in the event loop.
void AudioPlayerConsoleWindow::dropListenerConnection() {
    if (!accepted_)
        return;
    accepted_->disconnect(this);
    accepted_->abort();
    accepted_->deleteLater();
    accepted_ = nullptr;
}

void AudioPlayerConsoleWindow::timer1Timer() {
    using namespace player_console;
    const int commandState = stateNumber(command_->state(), commandFailed_);
    label2_->setText(stateText(commandState));
    // State 8 stays on the label until the next tick, which then finds the socket unconnected.
    if (commandState == 8)
        command_->abort();
    // A listening server takes precedence; with neither a listener nor a connection the label
    // reads "Closed".
    int listenerState = 0;
    if (listener_->isListening()) {
        listenerState = 2;
    } else if (accepted_) {
        // The number is read before the connection is dropped, so a failed one shows "Error" for
        // one tick and "Closed" from the next.
        listenerState = stateNumber(accepted_->state(), acceptedFailed_);
        // A connection its peer closed is closed, so that "Start Server" works again.
        if (listenerState == 8 || accepted_->state() == QAbstractSocket::UnconnectedState)
            dropListenerConnection();
    }
    label3_->setText(stateText(listenerState));
}

void AudioPlayerConsoleWindow::finderClick() {
    // A finder that is already open is unloaded first, so the call below does not meet the old
    // window.
    if (QWidget* finder = WindowRegistry::loaded<AudioPlayerFinderWindow>())
        WindowRegistry::unload(finder);
    showAudioPlayerFinder(QString::fromLatin1(kNoOriginator));
}

// show() alone does not bring an already visible window forward, hence the raising and activating.
void showAudioPlayerConsole() {
    auto* console = WindowRegistry::instance<AudioPlayerConsoleWindow>();
    console->show();
    console->raise();
    console->activateWindow();
}

}  // namespace kestal
