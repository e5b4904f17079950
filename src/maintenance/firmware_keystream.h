#pragma once
// The keystream that scrambles firmware records. Scrambled files written with it are in the field, so
// the generator, its seed and the byte it yields must never change: a golden test holds its output.
#include <QtGlobal>

namespace kestal {

class FirmwareKeystream {
  public:
    static constexpr quint32 kSeed = 0x2545F491;

    // Starts the stream over; every pass over a file (check, writer, upgrade) begins with this.
    void restart() { state_ = kSeed; }

    // The next keystream byte: one 32-bit xorshift step, then the state's top eight bits.
    quint8 next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<quint8>(state_ >> 24);
    }

  private:
    quint32 state_ = kSeed;
};

}  // namespace kestal
