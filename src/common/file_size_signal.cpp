/*
 * Ignores SIGXFSZ for the whole process; programs exec'd later inherit that.
 */
#include "file_size_signal.h"

#include <csignal>

namespace kestal {

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kestal
