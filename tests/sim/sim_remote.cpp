/*
 * Answers the erase command on the installation and works on the configuration blocks directly in
 * the device memory. A block number times 64 is its byte offset there. The registered handler
 * keeps a pointer to this object and a reference to the installation, so both must exist whenever
 * a line is handled.
 */
#include "sim_remote.h"

#include "sim_device_memory.h"
#include "sim_installation.h"

namespace kestal::sim {

namespace {

// The remote's configuration: rooms, channels, scenes and groups, then the virtual buttons. The logo
// area lies between them.
constexpr int kFirstConfigBlock = 1;
constexpr int kLastConfigBlock = 152;
constexpr int kFirstButtonBlock = 442;
constexpr int kLastButtonBlock = 505;
constexpr int kHeaderBlock = 0;

}  // namespace

SimRemote::SimRemote(SimInstallation& installation, SimDeviceMemory& memory, int eraseGuard)
    : memory_(memory), eraseGuard_(eraseGuard) {
    memory_.setErasedValue(kRemoteErasedByte);
    installation.addCommandHandler([this, &installation](const QString& line) -> std::optional<QString> {
        const QString command = line.trimmed();
        // "FAC" must stand alone or be followed by a blank, so "FACE 618" is passed on as another
        // command.
        if (!command.startsWith(QLatin1String("FAC"), Qt::CaseInsensitive) ||
            (command.size() > 3 && !command[3].isSpace()))
            return std::nullopt;
        // Silence is checked before the guard, so even the right guard erases nothing. The empty
        // string returned only marks the line as handled.
        if (eraseSilent_) {
            installation.replyRaw(QByteArray());
            return QString();
        }
        bool ok = false;
        const int guard = command.mid(3).trimmed().toInt(&ok);
        // A bare "FAC" leaves an empty text that does not convert, so it ends here like a wrong
        // guard.
        if (!ok || guard != eraseGuard_)
            return QStringLiteral("Error");
        erase();
        return QStringLiteral("OK");
    });
}

QByteArray SimRemote::block(int block) const {
    return memory_.bytes(0, qint64(block) * kBlockBytes, kBlockBytes);
}

void SimRemote::setBlock(int block, const QByteArray& bytes) {
    memory_.setBytes(0, qint64(block) * kBlockBytes, bytes.left(kBlockBytes));
}

void SimRemote::setHeaderUnreadable(bool unreadable) {
    memory_.setBlockUnreadable(kHeaderBlock, unreadable);
}

void SimRemote::erase() {
    ++erasures_;
    const QByteArray erased(kBlockBytes, static_cast<char>(0xFF));
    // Both ranges include their last block; blocks 153 to 441 lie between them and keep their
    // contents.
    for (int block = kFirstConfigBlock; block <= kLastConfigBlock; ++block)
        setBlock(block, erased);
    for (int block = kFirstButtonBlock; block <= kLastButtonBlock; ++block)
        setBlock(block, erased);
}

}  // namespace kestal::sim
