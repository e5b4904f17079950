#pragma once
// Where bridges are looked for and reached. Each address and port is a setting of kestal.ini whose
// default is the value the installation's bridges use; tests point them at loopback.
#include <QString>
#include <QtGlobal>

namespace kestal {

inline constexpr char kDiscoveryAddressKey[] = "Bridge/DiscoveryAddress";
inline constexpr char kDiscoveryPortKey[] = "Bridge/DiscoveryPort";
inline constexpr char kDiscoveryReplyPortKey[] = "Bridge/DiscoveryReplyPort";
inline constexpr char kBridgeTcpPortKey[] = "Bridge/TcpPort";
inline constexpr char kUdpTestPortKey[] = "Bridge/UdpTestPort";
inline constexpr char kUdpTestLocalPortRKey[] = "Bridge/UdpTestLocalPortR";
inline constexpr char kUdpTestLocalPortSKey[] = "Bridge/UdpTestLocalPortS";
inline constexpr char kUdpTestTextKey[] = "Bridge/UdpTestText";

// The discovery request goes to this address and port ("255.255.255.255", 9761)...
QString discoveryAddress();
quint16 discoveryPort();
// ...from this local port, where the replies arrive (50668).
quint16 discoveryReplyPort();
// The bridge's TCP port (9761).
quint16 bridgeTcpPort();
// The network test datagrams go to this port (9761), the 'R' one from local port 9766, the 'S' one
// from local port 9761.
quint16 udpTestPort();
quint16 udpTestLocalPortR();
quint16 udpTestLocalPortS();
// The fixed 9-character text of the 'P' test datagram.
QString udpTestText();

}  // namespace kestal
