/*
 * Turns the remote's presence and version numbers into the window's texts, with one function
 * formatting both the installed and the offered version.
 */
#include "remote_status.h"

#include <cstdlib>

namespace kestal {

namespace {

constexpr int kShortVersionDigits = 5;
constexpr qint64 kPaddedBelow = 1000;

}  // namespace

QString remoteVersionText(qint32 version) {
    // Widened before the sign is dropped, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const qint64 magnitude = std::llabs(qint64(version));
    QString digits = QString::number(magnitude);
    if (magnitude < kPaddedBelow)
        digits = digits.rightJustified(kShortVersionDigits, QLatin1Char('0'));
    const QString text = (version < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
    // The parts are cut from the right: 10203 is " 10203" here, six characters, and splits into "
    // 1", "02" and "03".
    const qsizetype length = text.size();
    return text.left(length - 4) + QLatin1Char('.') + text.mid(length - 4, 2) + QLatin1Char('.') +
           text.right(2);
}

RemoteStatusTexts remoteStatusTexts(bool present, qint32 version, qint32 latest) {
    if (!present)
        return {QStringLiteral("Not Found"), QStringLiteral("-"), QString(), false};
    RemoteStatusTexts texts{QStringLiteral("Detected"),
                            QStringLiteral("Version ") + remoteVersionText(version), QString(), false};
    if (latest >= kLowestOfferedRemoteVersion) {
        texts.latest = QStringLiteral("Latest version = ") + remoteVersionText(latest);
        texts.upgradeOffered = true;
    }
    return texts;
}

}  // namespace kestal
