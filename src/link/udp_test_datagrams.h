#pragma once
// The UDP datagrams with which the bridge's network side is tested by hand, and the display of what
// comes back.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kestal {

// The payload of an 'R' or 'S' datagram is at most this many bytes (its count byte must fit a byte).
inline constexpr int kMaxUdpTestPayloadBytes = 254;

enum class UdpTestKind : char { R = 'R', S = 'S' };

// 'R' or 'S', the count (payload bytes + 1), the payload read two hexadecimal digits at a time from
// `hexText` (a trailing odd digit is not used), and a check byte: for 'R' count, payload and check
// byte add up to a multiple of 256, for 'S' payload and check byte do.
QByteArray udpTestDatagram(UdpTestKind kind, QStringView hexText);

// 'P', the high and low byte of the 16-bit check value of `testText`, and a check byte.
QByteArray udpCheckDatagram(QByteArrayView testText);

// How a received test datagram is shown: the sender's address, its length in spaced form, " : " and
// its text.
QString udpReceiveDisplay(const QString& senderAddress, QByteArrayView datagram);

}  // namespace kestal
