#include "device_identity_query.h"

#include "command_reply.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/wait.h"
#include "control_panel_rules.h"
#include "device_identity.h"
#include "input_while_busy/input_while_busy.h"
#include "link/bridge_state.h"
#include "link/command_channel.h"
#include "link/reply_wait.h"
#include "version_reply.h"

#include <QScopeGuard>
#include <functional>

namespace kestal {

namespace {

// Waits for what a question's answer brings, until `deadlineMs`; a link that lost its device ends the
// wait at once, as no answer can come over it.
void awaitAnswer(const std::function<bool()>& answered, qint64 deadlineMs) {
    waitUntil([&answered] { return answered() || activeLinkLostItsDevice(); }, deadlineMs);
}

// Each question and its answer are one exchange: no periodic read goes between them and passes its
// prompt or line off as the answer.
QString askVersion() {
    const DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return {};
    const CommandReply reply(u"VER");
    const qint64 sent = clock().nowMs();
    awaitAnswer([&reply] { return !isSendInProgress() || reply.prompted(); }, sent + kVersionPromptTimeoutMs);
    // A prompt that came while the text was still being handed over counts as well.
    const qint64 t0 = clock().nowMs();
    awaitAnswer([&reply] { return reply.prompted(); }, t0 + kVersionPromptTimeoutMs);
    awaitAnswer([&reply] { return !reply.line().isEmpty(); }, t0 + kVersionLineTimeoutMs);
    return reply.line();
}

QString askStatus(QStringView command) {
    const DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return {};
    const CommandReply reply(command);
    awaitAnswer([&reply] { return reply.prompted(); }, clock().nowMs() + kStatusReplyTimeoutMs);
    return reply.line();
}

void noteDevice(const VersionReply& reply) {
    switch (reply.device) {
        case IdentifiedDevice::Remote:
            gRemoteVersion = reply.version;
            gRemotePresent = true;
            break;
        case IdentifiedDevice::Bridge:
            gBridgeVersion = reply.version;
            gBridgePresent = true;
            gBridgeType = reply.bridgeType;
            gBridgeClockCapable = reply.clockCapable;
            break;
        case IdentifiedDevice::None:
            break;
    }
}

void offerInterfaceHouse(const HouseBox& house, int interfaceHouse) {
    const QString boxText = house.text();
    const QString interfaceText = spacedNumber(qint64(interfaceHouse));
    // No house (0), or one the box cannot hold, is not offered: the box would trim or refuse it. The box
    // holds the interface's house only as its whole text: "12abc" is no house 12.
    if (!addressableHouseOf(interfaceText) || addressableHouseOf(boxText) == interfaceHouse)
        return;
    const MessageAnswer answer =
        showMessage(QStringLiteral("Warning: House number (") + interfaceText +
                        QStringLiteral(") does not match project file (") + boxText +
                        QStringLiteral(").  update Project file?"),
                    MessageButtons::YesNo, MessageIcon::Question, QStringLiteral("House Number"));
    if (answer == MessageAnswer::Yes)
        house.setText(interfaceText);
}

}  // namespace

void queryDeviceIdentity(const HouseBox& house) {
    static bool running = false;
    if (running)
        return;
    running = true;
    const auto done = qScopeGuard([] { running = false; });

    noteDevice(parseVersionReply(askVersion()));
    house.disable();
    offerInterfaceHouse(house, houseOfStatusReply(askStatus(u"ST")));
    const BridgeAddress address = bridgeAddressOf(askStatus(u"ST 1"), gBridgeType);
    gBridgeRoom = address.room;
    gBridgeChannel = address.channel;
}

}  // namespace kestal
