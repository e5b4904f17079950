#include "room_refresh.h"

#include "common/clock.h"
#include "common/number_text.h"
#include "common/wait.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "room_editor_rules.h"

namespace kestal::rooms {

namespace {

// A channel's progress: scenes 1 to 4, its three flag groups from step 5, and step 9 (the next
// channel's first) once its ignore options are written.
constexpr int kStepsPerChannel = 8;
constexpr int kFirstFlagStep = 5;
constexpr int kIgnoreDoneStep = 9;
constexpr qint64 kSkippedScenePauseMs = 500;
constexpr qint64 kChannelPauseMs = 1000;
// The whole-room box of the house, group and programming flags; box + c is channel c's.
constexpr std::array<int, 3> kFlagGroupBases = {0, kRoomEntries, 2 * kRoomEntries};

QString withNumber(const char* word, int number) {
    return QLatin1String(word) + spacedNumber(qint64{number});
}

QString channelCaption(int channel, const QString& step) {
    return QStringLiteral("Uploading Room Data (Channel ") + spacedNumber(qint64{channel}) + step +
           QLatin1Char(')');
}

class RoomRefresh {
  public:
    RoomRefresh(const RoomRefreshValues& values, const RoomFlagsSource& roomFlags, ModuleUpload& upload)
        : values_(values), roomFlags_(roomFlags), upload_(upload) {}

    void run() {
        for (int channel = 1; channel <= kRoomChannels; ++channel) {
            if (!programChannel(channel))
                return;
        }
    }

  private:
    // False when the run ends after this channel's steps.
    bool programChannel(int channel) {
        const int base = kStepsPerChannel * (channel - 1);
        bool addressed = false;
        for (int scene = 1; scene <= kRefreshScenes; ++scene) {
            upload_.setCaption(
                channelCaption(channel, QStringLiteral("  Scene ") + spacedNumber(qint64{scene})));
            upload_.setValue(base + scene);
            const std::optional<SceneLevels> levels = decodeSceneLevels(values_.sceneLevels[scene - 1]);
            if (!levels) {
                if (!pause(kSkippedScenePauseMs))
                    return false;
            } else {
                if (!exchange(withNumber("ch ", channel)))
                    return false;
                addressed = true;
                if (!exchange(withNumber("add ", scene)) ||
                    !exchange(withNumber("da ", sceneLevelModuleValue((*levels)[channel - 1]))))
                    return false;
            }
            if (!gTransferOk)
                break;
        }
        // The fade, flag and power-up lines carry no channel: they must not reach the previous one.
        if (!addressed && !exchange(withNumber("ch ", channel)))
            return false;
        writeFadeRates(channel);
        for (const int box : kFlagGroupBases) {
            upload_.setCaption(channelCaption(channel, QStringLiteral("  Options")));
            upload_.setValue(base + kFirstFlagStep + box / kRoomEntries);
            const bool set =
                values_.flagBoxes[box] == kFlagChecked || values_.flagBoxes[box + channel] == kFlagChecked;
            if (!exchange(flagAddressLine(box), true) ||
                !exchange(set ? QStringLiteral("DA:1") : QStringLiteral("DA:0")))
                return false;
            if (!gTransferOk)
                break;
        }
        updateIgnoreChannel(channel, false, roomFlags_);
        upload_.setValue(base + kIgnoreDoneStep);
        if (!gTransferOk)
            return false;
        if (!exchange(QStringLiteral("ADD:9")))
            return false;
        if (const std::optional<QString> value =
                powerUpValueText(effectivePowerUp(values_.powerUp, channel))) {
            if (!exchange(withNumber("CHA:", channel)) || !exchange(QStringLiteral("DAT:") + *value))
                return false;
        }
        return pause(kChannelPauseMs);
    }

    // A pause of the run, which a Cancel ends as it ends any wait. A link that loses its device ends it
    // and the run at once, as an interface that stays silent does: nothing of the room can reach it.
    bool pause(qint64 ms) {
        waitForReply([] { return false; }, clock().nowMs() + ms);
        if (!activeLinkLostItsDevice())
            return true;
        if (gTransferOk) {
            showCommunicationFailure();
            gTransferOk = false;
        }
        return false;
    }

    void writeFadeRates(int channel) {
        const std::optional<QString> rates =
            effectiveFadeRates(values_.fadeRates[channel], values_.fadeRates[0]);
        const std::optional<FadeValues> bytes = rates ? decodeFadeRateBytes(*rates) : std::nullopt;
        if (!bytes)
            return;
        for (int i = 0; i < kFadeParameters; ++i) {
            const FadeParameter parameter = kFadeParameterOrder[i];
            writeEepromByte(fadeModuleAddress(parameter),
                            fadeModuleValue(parameter, fadePositionForProgramming(parameter, (*bytes)[i])));
        }
    }

    // Sends a line and waits for the prompt (and, when asked, for the command channel to be idle).
    // False when the interface stayed silent or the run was cancelled: the run ends there, with the
    // failure shown unless the transfer had already stopped (Cancel, or a failed memory write that
    // showed it). Nothing is sent once the run was cancelled.
    bool exchange(const QString& line, bool awaitIdleChannel = false) {
        if (isTransferCancelled())
            return false;
        const qint64 deadline = clock().nowMs() + kCommandReplyTimeoutMs;
        gReplyReceived = false;
        const quint64 prompts = interfacePromptCount();
        sendCommandLine(line);
        const bool answered = waitForReply(
            [awaitIdleChannel, prompts] {
                return interfacePromptSince(prompts) && !(awaitIdleChannel && isSendInProgress());
            },
            deadline);
        if (answered) {
            gReplyReceived = false;
            return true;
        }
        if (gTransferOk) {
            showCommunicationFailure();
            gTransferOk = false;
        }
        return false;
    }

    const RoomRefreshValues& values_;
    const RoomFlagsSource& roomFlags_;
    ModuleUpload& upload_;
};

}  // namespace

void refreshRoom(QWidget* editor, const RoomRefreshValues& values, const RoomFlagsSource& roomFlags) {
    ModuleUpload upload({editor}, u"the room data", QStringLiteral("Uploading Room Data"),
                        kRefreshProgressMaximum);
    if (!upload.started())
        return;
    addressInterfaceBeforeExchange(values.room);
    RoomRefresh(values, roomFlags, upload).run();
    sendCommandLine(QStringLiteral("ch:all"));
    upload.end();
}

}  // namespace kestal::rooms
