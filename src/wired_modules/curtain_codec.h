#pragma once
// Map entries of a curtain unit: a room, a channel and one of four commands (Stop, Set Scene, Fade, No
// Action) paired with the unit's two outputs, "Direction" (LED bit 0x0200) and "Power" (0x2000). Fields
// the curtain editor offers no control for are decoded into the hidden wall-plate controls and encoded
// back from them.
#include "map_entry_codec.h"

namespace kestal {

class CurtainCodec : public MapEntryCodec {
  public:
    static constexpr int kDirection = 5;  // the key index whose LED and mask bits are the outputs
    static constexpr int kPower = 9;

    CurtainCodec();

    QList<MapAction> actions() const override;
    QStringList channelNames() const override;
    void setUpAction(MapAction action, EntryEditState& state) const override;

  protected:
    void encodeRoom(const EntryEditState& state, WiredMapEntry& entry) const override;
    void decodeRoom(const WiredMapEntry& entry, EntryEditState& state) const override;
    int encodeAction(const EntryEditState& state, WiredMapEntry& entry) const override;
    void decodeAction(const WiredMapEntry& entry, EntryEditState& state) const override;
    QString listText(const WiredMapEntry& entry) const override;
    QString actionListText(const WiredMapEntry& entry) const override;
};

}  // namespace kestal
