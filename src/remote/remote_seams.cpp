/*
 * Keeps one shared set of hooks, created on first use.
 */
#include "remote_seams.h"

namespace kestal {

RemoteSeams& remoteSeams() {
    static RemoteSeams seams;
    return seams;
}

}  // namespace kestal
