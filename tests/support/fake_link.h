#pragma once
// A link that records what is sent on it and hands the decoder prepared pieces of received text, one
// piece per decoder run, as a real link delivers them in reads of its own sizes. What it takes has gone
// out, as a real link notes it (the interface's address, link/interface_address.h).
#include "link/interface_address.h"
#include "link/link.h"

#include <QByteArray>
#include <QList>
#include <functional>

namespace kestal::test {

class FakeLink final : public Link {
  public:
    explicit FakeLink(bool* connectedFlag, bool decodesPartial = true)
        : flag_(connectedFlag), partial_(decodesPartial) {}

    bool isConnected() const override { return *flag_; }
    void sendText(const QByteArray& bytes) override {
        sent.append(bytes);
        noteTextWritten(bytes);
        if (onSend)
            onSend(bytes);
    }
    bool collectReceived(QByteArray& received) override {
        if (!incoming.isEmpty())
            received += incoming.takeFirst();
        return true;
    }
    bool decodesPartialText() const override { return partial_; }

    QList<QByteArray> sent;
    QList<QByteArray> incoming;
    // Called with every text sent, e.g. to hand it to a simulated installation.
    std::function<void(const QByteArray&)> onSend;

  private:
    bool* flag_;
    bool partial_;
};

}  // namespace kestal::test
