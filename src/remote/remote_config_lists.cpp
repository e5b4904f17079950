/*
 * Keeps one static set, built on the first call.
 */
#include "remote_config_lists.h"

namespace kestal {

RemoteConfigLists& remoteConfigLists() {
    static RemoteConfigLists lists;
    return lists;
}

}  // namespace kestal
