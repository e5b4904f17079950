/*
 * Reads socket options by their Windows Sockets numbers and lists them as text. The report walks
 * the option table and passes each entry to GetSocketOption, which translates level and number
 * into this platform's own before it calls getsockopt. The socket itself is only read, never
 * changed.
 */
#include "socket_options.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <cerrno>

namespace kestal {

namespace {

constexpr int kLinger = 128;
// The bitwise complement of kLinger: ~128 is -129.
constexpr int kDontLinger = -129;

struct ListedOption {
    const char* label;
    int option;
};

// The report prints its lines in this order. SO_USELOOPBACK and SO_EXCLUSIVEADDRUSE have no case
// in platformSocketOption(), so their lines show the number of ENOPROTOOPT.
constexpr ListedOption kSocketLevelOptions[] = {
    {"SO_DEBUG", 1},
    {"SO_ACCEPTCONN", 2},
    {"SO_REUSEADDR", 4},
    {"SO_KEEPALIVE", 8},
    {"SO_DONTROUTE", 16},
    {"SO_BROADCAST", 32},
    {"SO_USELOOPBACK", 64},
    {"SO_LINGER", kLinger},
    {"SO_OOBINLINE", 256},
    {"SO_DONTLINGER", kDontLinger},
    {"SO_EXCLUSIVEADDRUSE", -5},
    {"SO_SNDBUF", 4097},
    {"SO_RCVBUF", 4098},
    {"SO_ERROR", 4103},
    {"SO_TYPE", 4104},
};
constexpr int kTcpNoDelay = 1;

// This platform's socket-level option for a Windows Sockets one; -1 when it has none.
int platformSocketOption(int option) {
    switch (option) {
        case 1:
            return SO_DEBUG;
        case 2:
            return SO_ACCEPTCONN;
        case 4:
            return SO_REUSEADDR;
        case 8:
            return SO_KEEPALIVE;
        case 16:
            return SO_DONTROUTE;
        case 32:
            return SO_BROADCAST;
        // Both numbers read the same platform option; GetSocketOption tells them apart again by
        // the number it was given.
        case kLinger:
        case kDontLinger:
            return SO_LINGER;
        case 256:
            return SO_OOBINLINE;
        case 4097:
            return SO_SNDBUF;
        case 4098:
            return SO_RCVBUF;
        case 4103:
            return SO_ERROR;
        case 4104:
            return SO_TYPE;
        default:
            return -1;
    }
}

}  // namespace

int GetSocketOption(qintptr socketHandle, int level, int option) {
    const int fd = static_cast<int>(socketHandle);
    int platformLevel = -1;
    int platformOption = -1;
    if (level == kSocketLevel) {
        platformLevel = SOL_SOCKET;
        platformOption = platformSocketOption(option);
    } else if (level == kTcpLevel && option == kTcpNoDelay) {
        platformLevel = IPPROTO_TCP;
        platformOption = TCP_NODELAY;
    }
    // Still -1 for an option without a counterpart and for an unknown level or TCP option, so
    // getsockopt is not called with a made-up number.
    if (platformOption < 0)
        return ENOPROTOOPT;
    // This option fills a linger structure, not an int, so it cannot share the read below. With
    // l_onoff at 0, option 128 returns 0 and option -129 returns 1.
    if (platformOption == SO_LINGER) {
        linger value{};
        socklen_t size = sizeof value;
        if (getsockopt(fd, platformLevel, platformOption, &value, &size) != 0)
            return errno;
        // "Don't linger" is the inverse of lingering.
        return option == kDontLinger ? (value.l_onoff ? 0 : 1) : value.l_onoff;
    }
    int value = 0;
    socklen_t size = sizeof value;
    if (getsockopt(fd, platformLevel, platformOption, &value, &size) != 0)
        return errno;
    return value;
}

QString socketOptionsReport(qintptr socketHandle) {
    QString report = QStringLiteral("Socket Options:");
    for (const ListedOption& listed : kSocketLevelOptions) {
        report += QStringLiteral("\r\n    ") + QLatin1StringView(listed.label) + QStringLiteral(": ") +
                  QString::number(GetSocketOption(socketHandle, kSocketLevel, listed.option));
    }
    report += QStringLiteral("\r\n\r\nTCP Options:\r\n    TCP_NODELAY: ") +
              QString::number(GetSocketOption(socketHandle, kTcpLevel, kTcpNoDelay));
    return report;
}

}  // namespace kestal
