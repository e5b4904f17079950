#pragma once
// The PIR sensor's map entry: bytes 0 to 8 are its own (the trigger source and its options, the offset
// before the auto-off and the light level), bytes 9 to 19 are the wall plate's. The room is typed, so a
// number the entry cannot hold is refused rather than cut to its low bits.
#include "map_entry_codec.h"

namespace kestal {

inline constexpr int kPirEntryCount = 6;
inline constexpr int kPirLightMaximum = 1023;
inline constexpr int kPirMaxOffset = 65535;

namespace PirTrigger {
inline constexpr quint8 kAlways = 0x80;
inline constexpr quint8 kEnableAutoOff = 0x08;
inline constexpr quint8 kAtAutoOff = 0x10;
inline constexpr quint8 kExitDelay = 0x20;
inline constexpr quint8 kOnlyIfOff = 0x40;
}  // namespace PirTrigger

class PirMapEntryCodec : public MapEntryCodec {
  public:
    std::optional<MessageRequest> refusal(const EntryEditState& state) const override;

  protected:
    void encodeHead(const EntryEditState& state, EncodedEntry& out) const override;
    void decodeHead(const WiredMapEntry& entry, EntryEditState& state) const override;
    void encodeRoom(const EntryEditState& state, WiredMapEntry& entry) const override;
    QString listText(const WiredMapEntry& entry) const override;
};

}  // namespace kestal
