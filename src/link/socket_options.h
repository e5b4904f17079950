#pragma once
// Reading a socket's options by the level and option numbers of the Windows Sockets standard, which the
// link window's "socket info" lists, on this platform's sockets.
#include <QString>
#include <QtGlobal>

namespace kestal {

inline constexpr int kSocketLevel = 65535;
inline constexpr int kTcpLevel = 6;

// The option's value; for the linger options the on/off field. When the platform rejects the option
// (or does not have it), its socket error code instead.
int GetSocketOption(qintptr socketHandle, int level, int option);

// "Socket Options:" with one line per socket-level option, then "TCP Options:" and TCP_NODELAY.
QString socketOptionsReport(qintptr socketHandle);

}  // namespace kestal
