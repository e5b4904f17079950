#pragma once
// The kivo-sim program at the far end of a pty pair that is the program's COM3: the other ports lead
// nowhere, the port is open and the interface's prompt has come, so reply lines open. The test's clock
// takes a long real silence for a time-out, as the replies come from another process.
#include "kivo_sim_program.h"
#include "link_test_environment.h"
#include "socat_pair.h"

#include <QStringList>

namespace kestal::test {

class KivoSimComPort {
  public:
    static constexpr int kPort = 3;
    static constexpr int kGraceMs = 1000;

    // Starts the program with `options` and opens the port at `baud`; false when any step failed.
    bool open(LinkTestEnvironment& env, const QString& program, const QStringList& options = {},
              int baud = 9600);
    // Closes the program's side of the port.
    void close();

    SocatPair pty;
    KivoSimProgram simulator;
};

}  // namespace kestal::test
