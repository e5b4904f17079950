#pragma once
// Host name lookups that keep the windows live: the lookup runs in the background while events are
// processed, and every wait for it has a deadline.
#include <QString>
#include <QtGlobal>
#include <functional>

class QHostAddress;
class QObject;

namespace kestal {

inline constexpr qint64 kReverseLookupTimeoutMs = 2000;
inline constexpr qint64 kHostLookupTimeoutMs = 5000;

// Looks up the name of an address. The system's resolver is the default; tests install their own.
class HostNameResolver {
  public:
    virtual ~HostNameResolver() = default;
    // Starts the lookup and later calls `done` with the name, or with empty text when the address has
    // none, unless `context` was destroyed before.
    virtual void lookUpName(const QHostAddress& address, QObject* context,
                            std::function<void(const QString& name)> done) = 0;
};

// nullptr restores the system's resolver. The caller keeps ownership.
void setHostNameResolver(HostNameResolver* resolver);

// The host name of a dotted IPv4 address (blanks and line ends around it are allowed); the address
// itself when it has no name; empty text when the text is no such address or the lookup fails or does
// not finish within kReverseLookupTimeoutMs.
QString reverseDnsLookup(const QString& text);

// The IPv4 address of a host name or address text, or empty text when it has none within
// kHostLookupTimeoutMs.
QString resolveIpv4Address(const QString& host);

}  // namespace kestal
