/*
 * Converts between the room's flag string and the three frames of ignore boxes, and sends the
 * resulting masks to the dimmer modules. Decoding turns one character per frame and channel into
 * seven box values; merging goes the other way and returns a new string, leaving its input as it
 * was. Programming goes over the link and shares the global gTransferOk with its callers, who find
 * the outcome there. A merged string has to be stored where the flag source finds it before
 * programming starts, since the masks sent come from that source.
 */
#include "ignore_options.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/reply_wait.h"

namespace kestal::rooms {

namespace {

constexpr std::array<IgnoreFrame, kIgnoreFrames> kFrames = {IgnoreFrame::House, IgnoreFrame::Group,
                                                            IgnoreFrame::Direct};

bool bitSet(int mask, int bit) {
    return (mask >> bit & 1) != 0;
}

// The mask of the boxes with `value`.
int maskOfBoxes(const std::array<int, kIgnoreBits>& frame, int value) {
    // Bits follow box positions: boxes 0 and 2 at `value` give 1 + 4 = 5.
    int mask = 0;
    for (int bit = 0; bit < kIgnoreBits; ++bit) {
        if (frame[bit] == value)
            mask |= 1 << bit;
    }
    return mask;
}

int frameIndex(IgnoreFrame frame) {
    return static_cast<int>(frame);
}

// The flag string at its full length: a shorter one reads as "0" past its end.
QString paddedFlags(QStringView flags) {
    QString padded = flags.toString();
    if (padded.size() < kRoomFlagLength)
        padded.append(QString(kRoomFlagLength - padded.size(), QLatin1Char('0')));
    return padded;
}

}  // namespace

FlagGroup flagGroupOf(IgnoreFrame frame) {
    switch (frame) {
        case IgnoreFrame::House:
            return FlagGroup::House;
        case IgnoreFrame::Group:
            return FlagGroup::Group;
        case IgnoreFrame::Direct:
            return FlagGroup::Direct;
    }
    return FlagGroup::Direct;
}

IgnoreBoxes decodeIgnoreBoxes(QStringView flags, int listIndex) {
    IgnoreBoxes boxes{};
    if (listIndex != kAllChannels) {
        for (const IgnoreFrame frame : kFrames) {
            const int mask = flagMask(flags, flagGroupOf(frame), listIndex);
            for (int bit = 0; bit < kIgnoreBits; ++bit)
                boxes[frameIndex(frame)][bit] = bitSet(mask, bit) ? kFlagChecked : kFlagClear;
        }
        return boxes;
    }
    // Channel 1 supplies the starting boxes through the single-channel branch above; the loop
    // below can only turn boxes gray.
    boxes = decodeIgnoreBoxes(flags, 1);
    for (int channel = 2; channel <= kRoomChannels; ++channel) {
        for (const IgnoreFrame frame : kFrames) {
            const int mask = flagMask(flags, flagGroupOf(frame), channel);
            for (int bit = 0; bit < kIgnoreBits; ++bit) {
                int& box = boxes[frameIndex(frame)][bit];
                // Gray is final, so a later channel that agrees with channel 1 cannot undo it.
                // With mask 5 for channel 1 and 4 for channel 2, box 0 turns gray while box 2
                // stays checked.
                if (box != kFlagGrayed && (box == kFlagChecked) != bitSet(mask, bit))
                    box = kFlagGrayed;
            }
        }
    }
    return boxes;
}

QString mergeIgnoreBoxes(QStringView flags, int listIndex, const IgnoreBoxes& boxes) {
    // Characters are replaced by index below, so the string needs its full length first.
    QString merged = paddedFlags(flags);
    const auto store = [&merged](IgnoreFrame frame, int entry, int mask) {
        merged[flagPosition(flagGroupOf(frame), entry)] = flagCharacter(mask);
    };
    const auto setMask = [&boxes](IgnoreFrame frame) {
        return maskOfBoxes(boxes[frameIndex(frame)], kFlagChecked);
    };
    if (listIndex == kAllChannels) {
        for (const IgnoreFrame frame : {IgnoreFrame::House, IgnoreFrame::Group})
            store(frame, 0, boxes[frameIndex(frame)][0] == kFlagChecked ? 1 : 0);
        for (const IgnoreFrame frame : kFrames) {
            const int set = setMask(frame);
            // A box has one value, so `set` and `gray` share no bits. With only box 0 gray and
            // only box 1 checked, a channel with mask 5 gets (5 & 1) | 2 = 3: its own bit 0 stays,
            // bit 2 is cleared and bit 1 is added.
            const int gray = maskOfBoxes(boxes[frameIndex(frame)], kFlagGrayed);
            for (int channel = 1; channel <= kRoomChannels; ++channel)
                store(frame, channel, (flagMask(merged, flagGroupOf(frame), channel) & gray) | set);
        }
        return merged;
    }
    for (const IgnoreFrame frame : {IgnoreFrame::House, IgnoreFrame::Group}) {
        if (setMask(frame) > 0)
            store(frame, 0, 0);
    }
    for (const IgnoreFrame frame : kFrames)
        store(frame, listIndex, setMask(frame));
    return merged;
}

bool ignoreChannelsAlike(QStringView flags) {
    const QString padded = paddedFlags(flags);
    for (const IgnoreFrame frame : kFrames) {
        // The channels of a group sit next to each other, so channel c is at first + c - 1.
        const int first = flagPosition(flagGroupOf(frame), 1);
        for (int channel = 2; channel <= kRoomChannels; ++channel) {
            if (padded[first + channel - 1] != padded[first])
                return false;
        }
    }
    return true;
}

void updateIgnoreChannel(int channel, bool clearFlag, const RoomFlagsSource& roomFlags) {
    if (channel < 0 || channel > kRoomChannels) {
        showMessage(QStringLiteral("Channel nuber out of range calling Update_Channel"), MessageButtons::Ok,
                    MessageIcon::Critical, QStringLiteral("Trouble"));
        return;
    }
    // Goes out even if gTransferOk is already clear; with `clearFlag` false the loop below then
    // writes nothing.
    sendCommandLine(QStringLiteral("CHA:") + spacedNumber(qint64{channel}));
    // The whole room takes channel 1's settings.
    const int entry = channel == 0 ? 1 : channel;
    if (clearFlag)
        gTransferOk = true;
    static constexpr std::pair<IgnoreFrame, int> kWrites[] = {{IgnoreFrame::House, kHouseIgnoreAddress},
                                                              {IgnoreFrame::Group, kGroupIgnoreAddress},
                                                              {IgnoreFrame::Direct, kDirectIgnoreAddress}};
    for (const auto& [frame, address] : kWrites) {
        // Tested before each write, so a failure of the last one is simply left in gTransferOk for
        // the caller.
        if (!gTransferOk)
            return;
        const std::optional<QString> flags = roomFlags();
        if (!flags) {
            gTransferOk = false;
            return;
        }
        const FlagGroup group = flagGroupOf(frame);
        writeEepromByte(address, ignoreModuleByte(group, flagMask(*flags, group, entry)));
    }
}

}  // namespace kestal::rooms
