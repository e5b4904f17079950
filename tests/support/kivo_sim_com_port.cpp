/*
 * Brings up a simulated interface on one COM port in a fixed order: map the ports, start the
 * simulator, scan, open, then wait for the prompt.
 */
#include "kivo_sim_com_port.h"

#include "common/wait.h"
#include "link/com_port_link.h"
#include "link/link_state.h"

namespace kestal::test {

bool KivoSimComPort::open(LinkTestEnvironment& env, const QString& program, const QStringList& options,
                          int baud) {
    if (!pty.isReady())
        return false;
    env.clock.setGraceMs(kGraceMs);
    // All ports are mapped before the scan, so that it cannot come upon the machine's real ones.
    for (int port = 1; port <= kMaxCommPort; ++port)
        env.mapCommPort(port, env.programFolder.filePath(QStringLiteral("no-such-port")));
    env.mapCommPort(kPort, pty.programSide());
    if (!simulator.start(program, pty.deviceSide(), options))
        return false;
    gCommPortFound = scanCommPorts(gCommPortAvailable);
    int port = kPort;
    if (!openCommPort(port, baud))
        return false;
    simulator.write("line ready");
    return waitFor([] { return gReplyReceived; }, 5000);
}

void KivoSimComPort::close() {
    comPortLink().close();
}

}  // namespace kestal::test
