/*
 * Checks the byte layout of three kinds of UDP test datagram, the text shown for a received one,
 * the wording for bridge socket states and failures, and the report on a socket's options. The
 * datagram and wording tests compare return values with literal bytes or strings and need no
 * network. The options test opens a real TCP socket that it never connects, takes the report while
 * it is open and then uses the closed descriptor for the error path.
 */
#include "link/udp_test_datagrams.h"
#include "link/bridge_socket_state.h"
#include "link/socket_options.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kestal;

// The second byte counts the payload plus one. The last byte is a negated sum modulo 256, over
// count and payload for R but over the payload alone for S: 03+01+02 gives FA, 01+02 gives FD.
TEST(UdpTestDatagramsTest, RAndSDatagramsCarryCountPayloadAndCheckByte) {
    struct Case {
        UdpTestKind kind;
        const char* hex;
        QByteArray bytes;
    };
    // Expected bytes that contain a zero need the explicit length, since QByteArray would
    // otherwise stop at it. In "ff8" the odd last digit is dropped.
    const Case cases[] = {
        {UdpTestKind::R, "0102", QByteArray("\x52\x03\x01\x02\xFA")},
        {UdpTestKind::S, "0102", QByteArray("\x53\x03\x01\x02\xFD")},
        {UdpTestKind::R, "", QByteArray("\x52\x01\xFF")},
        {UdpTestKind::S, "", QByteArray("\x53\x01\x00", 3)},
        // Not hexadecimal: 0; a pair whose second character is not: its first digit.
        {UdpTestKind::S, "zzAg", QByteArray("\x53\x03\x00\x0A\xF6", 5)},
        {UdpTestKind::R, "ff8", QByteArray("\x52\x02\xFF\xFF")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(udpTestDatagram(c.kind, QString::fromLatin1(c.hex)), c.bytes) << c.hex;
    // 1000 digits would make 500 bytes, so the payload is cut to the maximum; letter, count and
    // check byte add the three.
    const QByteArray longest = udpTestDatagram(UdpTestKind::R, QString(1000, u'1'));
    EXPECT_EQ(longest.size(), kMaxUdpTestPayloadBytes + 3);
    EXPECT_EQ(static_cast<uchar>(longest[1]), kMaxUdpTestPayloadBytes + 1);
}

TEST(UdpTestDatagramsTest, PDatagramCarriesTheFoldedCheckOfTheText) {
    // Pairs 16961 + 17475 + 17989 + 18503 + 73 = 71001, folded 5465 + 1.08 -> 5466, negated 0xEAA6.
    EXPECT_EQ(udpCheckDatagram("ABCDEFGHI"), QByteArray("P\xEA\xA6\x70"));
    // A fold that ends in a half goes to the even neighbour: 32768.5 -> 32768, 32769.5 -> 32770.
    EXPECT_EQ(udpCheckDatagram(QByteArrayView("\x00\x80", 2)), QByteArray("P\x80\x00\x80", 4));
    // 32770 is 0x8002, negated 0x7FFE. The last byte negates the sum of the two before it: 7F+FE =
    // 17D, so 83.
    EXPECT_EQ(udpCheckDatagram(QByteArrayView("\x01\x80", 2)), QByteArray("P\x7F\xFE\x83"));
}

TEST(UdpTestDatagramsTest, ReceiveDisplayShowsSenderLengthAndText) {
    EXPECT_EQ(udpReceiveDisplay(QStringLiteral("10.0.0.9"), "hello"), QStringLiteral("10.0.0.9 5 : hello"));
}

TEST(BridgeSocketStateTest, StateTexts) {
    const char* const texts[] = {
        "Closed",        "Open",       "Listening", "connection pending",          "resolving host",
        "host resolved", "Connecting", "Connected", "Peer closing the connection", "Error"};
    for (int state = 0; state <= 9; ++state)
        EXPECT_EQ(getTCPStateDescription(state), QString::fromLatin1(texts[state]));
    // The number keeps a place for its sign: a blank before 12, the minus before 1.
    EXPECT_EQ(getTCPStateDescription(12), QStringLiteral("Unknown state: 12"));
    EXPECT_EQ(getTCPStateDescription(-1), QStringLiteral("Unknown state:-1"));
}

TEST(BridgeSocketStateTest, FailureMessageByState) {
    EXPECT_EQ(
        connectionFailureMessage(kSocketConnecting).text,
        QStringLiteral("Problem connecting to the KIVO Bridge.  Is the bridge in use by another process?"));
    EXPECT_EQ(connectionFailureMessage(kSocketConnecting).title, QStringLiteral("Timeout"));
    EXPECT_EQ(connectionFailureMessage(kSocketResolvingHost).title, QStringLiteral("Unable to resolve Host"));
    for (int state : {kSocketClosed, kSocketError}) {
        EXPECT_EQ(connectionFailureMessage(state).text,
                  QStringLiteral("Problem connecting to the KIVO Bridge"));
        EXPECT_EQ(connectionFailureMessage(state).title, QStringLiteral("Timeout"));
    }
}

TEST(SocketOptionsTest, ReportListsEveryOptionAndErrorCodesForMissingOnes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const QString report = socketOptionsReport(fd);
    ::close(fd);
    EXPECT_TRUE(
        report.startsWith(QStringLiteral("Socket Options:\r\n    SO_DEBUG: 0\r\n    SO_ACCEPTCONN: 0\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n    SO_LINGER: 0\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n    SO_DONTLINGER: 1\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n    SO_TYPE: %1\r\n").arg(SOCK_STREAM)));
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n    SO_USELOOPBACK: %1\r\n").arg(ENOPROTOOPT)));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\r\n\r\nTCP Options:\r\n    TCP_NODELAY: 0")));
    // The two headings and the blank line take three line ends, which leaves fifteen for the
    // socket options.
    EXPECT_EQ(report.count(QStringLiteral("\r\n")), 18);
    // A failed query returns errno instead of a value. Nothing may open a descriptor after the
    // close above, or it could take over this number.
    EXPECT_EQ(GetSocketOption(fd, kSocketLevel, 4104), EBADF);
}
