/*
 * Holds the program's single set of seams, created with empty functions on first use.
 */
#include "bridge_seams.h"

namespace kestal {

BridgeSeams& bridgeSeams() {
    static BridgeSeams seams;
    return seams;
}

}  // namespace kestal
