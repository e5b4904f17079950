/*
 * Turns typed hexadecimal digits or a text into the bytes of a test datagram, and turns a received
 * one into a line for display. The functions keep no state between calls.
 */
#include "udp_test_datagrams.h"

#include "common/number_text.h"
#include "common/windows1252.h"

namespace kestal {

QByteArray udpTestDatagram(UdpTestKind kind, QStringView hexText) {
    // Halving drops a trailing odd digit ("abc" gives one byte), and the cap of 254 keeps the
    // count, one higher, within a byte.
    const int payloadBytes =
        static_cast<int>(std::min<qsizetype>(hexText.size() / 2, kMaxUdpTestPayloadBytes));
    const int count = payloadBytes + 1;
    QByteArray datagram;
    datagram.reserve(payloadBytes + 3);
    datagram += static_cast<char>(kind);
    datagram += static_cast<char>(count);
    int sum = 0;
    for (int i = 0; i < payloadBytes; ++i) {
        const auto value = static_cast<uint8_t>(leadingHexValue(hexText.mid(2 * i, 2)));
        sum += value;
        datagram += static_cast<char>(value);
    }
    // With "0102" the payload sum is 3 and the count 3: 'R' checks 6 and ends in 250, 'S' checks 3
    // and ends in 253.
    const int checked = kind == UdpTestKind::R ? count + sum : sum;
    // The outer remainder turns 256 into 0 when the sum is already a multiple of 256.
    datagram += static_cast<char>((256 - checked % 256) % 256);
    return datagram;
}

QByteArray udpCheckDatagram(QByteArrayView testText) {
    qint64 sum = 0;
    // Bytes are added as 16-bit words, low byte first; an odd last byte counts as a low byte
    // alone.
    for (qsizetype i = 0; i < testText.size(); i += 2) {
        sum += static_cast<uchar>(testText[i]);
        if (i + 1 < testText.size())
            sum += 256 * static_cast<uchar>(testText[i + 1]);
    }
    // The carry above 16 bits is added back with its fraction before rounding. "AB" sums to 16961
    // and folds to 16961; the check value is 48575, sent as 189 and 191, and the last byte is 132.
    const qint64 folded =
        roundHalfEven(static_cast<double>(sum % 65536) + static_cast<double>(sum) / 65536.0);
    const int f = static_cast<int>(folded % 65536);
    // A fold of 0, as for an empty text, gives 0 here and not 65536, which would not fit two
    // bytes.
    const int check = (65536 - f) % 65536;
    const int high = check / 256;
    const int low = check % 256;
    QByteArray datagram;
    datagram += 'P';
    datagram += static_cast<char>(high);
    datagram += static_cast<char>(low);
    datagram += static_cast<char>((256 - (high + low) % 256) % 256);
    return datagram;
}

QString udpReceiveDisplay(const QString& senderAddress, QByteArrayView datagram) {
    return senderAddress + spacedNumber(qint64(datagram.size())) + QStringLiteral(" : ") +
           fromWindows1252(datagram);
}

}  // namespace kestal
