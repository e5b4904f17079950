#pragma once
// The main window's start-up exchange with an interface on a COM port. The port is opened at 1200
// baud, then at 9600, alternately, until the interface's prompt answers "v" and "reset". Without an
// answer at 9600 the user chooses: Abort ends the program, Retry starts again at 1200 baud, Ignore goes
// on without a link. A port that cannot be opened is offered again (Retry) or given up (Cancel), never
// tried again unasked.
#include <QtGlobal>
#include <functional>

namespace kestal {

inline constexpr int kHandshakeFirstBaud = 1200;
inline constexpr int kHandshakeSecondBaud = 9600;
// The port settles after it was opened before anything is sent.
inline constexpr qint64 kPortSettleMs = 3000;
// The prompt to "v" and "reset" is awaited this long.
inline constexpr qint64 kHandshakePromptWaitMs = 2000;
// The port stays closed this long after Retry, and before the other rate is tried.
inline constexpr qint64 kRetryPauseMs = 3000;
inline constexpr qint64 kRateSwitchPauseMs = 2000;
// The decoder's polling period on a COM port.
inline constexpr int kComPortPollMs = 20;

enum class HandshakeOutcome {
    Answered,     // the prompt came: the port stays open and the decoder is polled
    Ignored,      // no answer and the user chose Ignore: the port is closed, nothing polled
    PortRefused,  // the port could not be opened and the user gave up: no link
    Aborted,      // the user chose Abort: the program is to end
    Abandoned,    // the window that ran the exchange was unloaded meanwhile
};

struct HandshakeResult {
    HandshakeOutcome outcome = HandshakeOutcome::PortRefused;
    // The rate of the last attempt, 0 when the port was never opened.
    int lastBaud = 0;
};

struct HandshakeContext {
    // The configured COM port, read anew for every attempt (the user may pick another meanwhile).
    std::function<int()> configuredPort;
    // True once the window that runs the exchange has been unloaded.
    std::function<bool()> abandoned;
};

HandshakeResult runComStartupHandshake(const HandshakeContext& context);

}  // namespace kestal
