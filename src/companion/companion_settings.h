#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace sonaux {

// Settings a Linux installation needs, read from the environment when the library loads:
//   SONAUX_NAME_SUFFIX  the 20-character suffix every object name ends with
//   SONAUX_OBJECT_DIR   the folder of the named objects (default /dev/shm/sonaux-<uid>, or
//                       /dev/shm/sonaux-g<gid> with a group)
//   SONAUX_GROUP        a group (name or number) whose members share the objects
//   SONAUX_STORE_DIR    the root of the per-user value store (default $XDG_CONFIG_HOME/sonaux or
//                       $HOME/.config/sonaux)
struct CompanionSettings {
    static constexpr const char* kDefaultSuffix = "Tz8wKpQe3LmVn6RsYb2D";

    std::string nameSuffix = kDefaultSuffix;
    std::string objectFolder;
    std::optional<gid_t> group;
    bool groupKnown = true;  // false when SONAUX_GROUP names no group: nothing is opened then
    std::string storeRoot;

    static CompanionSettings fromEnvironment();
    static std::string defaultObjectFolder(std::optional<gid_t> group);
};

}  // namespace sonaux
