#include "link_comeback.h"

#include "command_channel.h"
#include "input_while_busy/input_while_busy.h"
#include "interface_address.h"
#include "link_hooks.h"
#include "owed_replies.h"
#include "reply_wait.h"

#include <optional>

namespace kestal {

LinkComeback::LinkComeback() : sendersReply_(gReply) {
    forgetOwedReplies();
}

void LinkComeback::readdress(const std::function<void(const QByteArray&)>& writeRaw, const QByteArray& kept) {
    noteLinesSent(1);
    writeRaw(QByteArrayLiteral("\r"));
    const QStringList address = addressLines();
    // Taken before the address lines go out, which are no text of the sender's.
    const QString memoryAddress = memoryAddressLineFor(kept);
    // The house first: a room and channel given in another house reach other modules.
    const QString house = owedHouseLine();
    if (!house.isEmpty())
        sendCommandLine(house);
    if (address.isEmpty())
        callHook(linkHooks().activateMainWindow);
    for (const QString& line : address)
        sendCommandLine(line);
    if (!memoryAddress.isEmpty())
        sendCommandLine(memoryAddress);
    {
        // The wait for their answers is part of the sender's text: another gesture meanwhile is a stray
        // of it, whose lines would readdress the installation between these and the text. Inside a
        // transfer it is already one.
        std::optional<DeviceExchangeScope> exchange;
        if (!TransferActivity::isRunning())
            exchange.emplace();
        if (awaitOwedReplies() && !house.isEmpty())
            settleHouseLine(house);
    }
    // Whole, the line count with it: waiters compare that count with the one they noted before their
    // send, and the comeback's lines are no lines completed since.
    gReply = sendersReply_;
    // A Cancel answered meanwhile still ends the sender's wait, as it ends any wait.
    if (isTransferCancelled())
        gReplyReceived = true;
}

void LinkComeback::noteKeptText(const QByteArray& text) {
    noteLinesSent(static_cast<int>(text.count('\r')));
}

}  // namespace kestal
