#pragma once
// The hand-held remote at the end of its cable: its memory (SimDeviceMemory in 64-byte blocks, erased
// 0xFF until written) and the erase of its configuration. "FAC <guard>" with the remote's erase guard
// sets blocks 1 to 152 and 442 to 505 to 255 and is answered "OK"; the header (block 0) and the logo
// area stay as they are. Another guard, or none, is answered "Error" and erases nothing.
// Faults: the erase goes unanswered (and erases nothing), the header cannot be read.
#include <QByteArray>
#include <QString>

namespace kestal::sim {

class SimDeviceMemory;
class SimInstallation;

inline const QString kRemoteVersionReply = QStringLiteral("Kivo Remote KVH-SMART V1.2.3");
inline constexpr quint8 kRemoteErasedByte = 0xFF;

class SimRemote {
  public:
    static constexpr int kBlockBytes = 64;

    // Answers "FAC" in `installation`, erasing in `memory`, which is made to start erased.
    SimRemote(SimInstallation& installation, SimDeviceMemory& memory, int eraseGuard);

    QByteArray block(int block) const;
    void setBlock(int block, const QByteArray& bytes);
    // Erases taken so far.
    int erasures() const { return erasures_; }

    void setEraseSilent(bool silent) { eraseSilent_ = silent; }
    void setHeaderUnreadable(bool unreadable);

  private:
    void erase();

    SimDeviceMemory& memory_;
    int eraseGuard_;
    int erasures_ = 0;
    bool eraseSilent_ = false;
};

}  // namespace kestal::sim
