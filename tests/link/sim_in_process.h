#pragma once
// The simulated installation in this process behind a fake link: the real command channel and receive
// decoder, with the installation's answers handed to the decoder in pieces of a chosen size, one piece
// per decoder run, as the USB-HID interface or a cable delivers them. No real input or output, so
// deadlines pass in milliseconds and a busy machine never turns a reply into a time-out.
#include "link/link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "sim_installation.h"
#include "support/fake_link.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QTimer>

namespace kestal::test {

class SimInProcess : public ::testing::Test {
  protected:
    // The USB-HID interface carries at most 7 characters per report.
    static constexpr int kHidReportCharacters = 7;

    // pieceSize 0 hands each answer over whole.
    explicit SimInProcess(LinkKind kind = LinkKind::Ftdi, int pieceSize = 0)
        : kind_(kind),
          link(kind == LinkKind::UsbHid ? &gUsbHidConnected : &gFtdiConnected, kind != LinkKind::UsbHid) {
        installLink(kind_, &link);
        (kind == LinkKind::UsbHid ? gUsbHidConnected : gFtdiConnected) = true;
        link.onSend = [this](const QByteArray& bytes) { sim.receive(bytes); };
        QObject::connect(
            &sim, &sim::SimInstallation::transmit, &sim, [this, pieceSize](const QByteArray& bytes) {
                const qsizetype step = pieceSize > 0 ? pieceSize : qMax<qsizetype>(1, bytes.size());
                for (qsizetype at = 0; at < bytes.size(); at += step) {
                    link.incoming.append(bytes.mid(at, step));
                    QTimer::singleShot(0, &sim, [] { receiveEvent(); });
                }
            });
        // The interface's prompt: reply lines open only after one has been seen.
        sim.emitRaw(">");
    }
    ~SimInProcess() override { installLink(kind_, nullptr); }

    LinkKind kind_;
    LinkTestEnvironment env;
    FakeLink link;
    sim::SimInstallation sim;
};

}  // namespace kestal::test
