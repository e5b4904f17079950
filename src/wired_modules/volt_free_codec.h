#pragma once
// Map entries of a volt-free or mains-input module: the wall plate's entry with the keys read as the
// module's inputs A to J, the remote room typed as a number, a 32-macro list, a third toggle form that
// fades, an audio action without a player kind, and no custom string.
#include "map_entry_codec.h"

namespace kestal {

class VoltFreeCodec : public MapEntryCodec {
  public:
    // The toggle's sub-option that fades (after "Level" and the 16 scenes).
    static constexpr int kToggleFade = 17;
    static constexpr int kMacroCount = 32;

    VoltFreeCodec();

    QList<MapAction> actions() const override;
    void setUpAction(MapAction action, EntryEditState& state) const override;

  protected:
    void encodeRoom(const EntryEditState& state, WiredMapEntry& entry) const override;
    int encodeAction(const EntryEditState& state, WiredMapEntry& entry) const override;
    void decodeAction(const WiredMapEntry& entry, EntryEditState& state) const override;
    QString actionListText(const WiredMapEntry& entry) const override;
};

}  // namespace kestal
