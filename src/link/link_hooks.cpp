#include "link_hooks.h"

namespace kestal {

LinkHooks& linkHooks() {
    static LinkHooks hooks;
    return hooks;
}

}  // namespace kestal
