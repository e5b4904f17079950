/*
 * Turns addresses into names and names into IPv4 addresses. Both lookups start in the background,
 * then wait with a deadline until the callback fills a local optional; failure and timeout both
 * end as empty text. Name lookups go through a replaceable resolver, address lookups straight to
 * QHostInfo.
 */
#include "host_lookup.h"

#include "common/clock.h"
#include "common/wait.h"
#include "discovery_reply.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <optional>

namespace kestal {

namespace {

class SystemResolver final : public HostNameResolver {
  public:
    void lookUpName(const QHostAddress& address, QObject* context,
                    std::function<void(const QString& name)> done) override {
        const QString text = address.toString();
        // Given an address as text, lookupHost searches for its name.
        QHostInfo::lookupHost(text, context, [text, done = std::move(done)](const QHostInfo& info) {
            // Without a name the system gives the address back, which is the answer then as well.
            done(info.error() == QHostInfo::NoError ? info.hostName() : QString());
        });
    }
};

// Not owned: a replacement must stay alive until it is reset.
HostNameResolver* gResolver = nullptr;

HostNameResolver& resolver() {
    static SystemResolver system;
    return gResolver ? *gResolver : system;
}

}  // namespace

void setHostNameResolver(HostNameResolver* replacement) {
    gResolver = replacement;
}

QString reverseDnsLookup(const QString& text) {
    const std::optional<quint32> address = dottedIpv4(text);
    if (!address)
        return QString();
    std::optional<QString> name;
    // Declared after name, so destroyed before it: an answer after the deadline finds no context
    // and cannot write to a dead local.
    QObject context;
    resolver().lookUpName(QHostAddress(*address), &context, [&name](const QString& found) { name = found; });
    waitFor([&name] { return name.has_value(); }, kReverseLookupTimeoutMs);
    return name.value_or(QString());
}

QString resolveIpv4Address(const QString& host) {
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        return QString();
    QHostAddress literal;
    // Address text needs no lookup; an IPv6 one gives empty text.
    if (literal.setAddress(trimmed))
        return literal.protocol() == QAbstractSocket::IPv4Protocol ? literal.toString() : QString();
    std::optional<QString> found;
    QObject context;
    const int id = QHostInfo::lookupHost(trimmed, &context, [&found](const QHostInfo& info) {
        QString ipv4;
        // The first IPv4 address wins. A failed lookup lists none, which still sets found and ends
        // the wait early.
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                ipv4 = address.toString();
                break;
            }
        }
        found = ipv4;
    });
    if (!waitFor([&found] { return found.has_value(); }, kHostLookupTimeoutMs))
        QHostInfo::abortHostLookup(id);
    return found.value_or(QString());
}

}  // namespace kestal
