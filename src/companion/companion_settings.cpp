/*
 * Builds the companion's settings from environment variables, treating an empty variable like an
 * unset one. The group is resolved before the object folder, because the default folder's name
 * depends on it. An explicit folder overrides either default.
 */
#include "companion_settings.h"

#include <grp.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace sonaux {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// A text that is a number from end to end is taken as the id without asking the group database;
// "12a" stops the parse early and is looked up as a name.
std::optional<gid_t> lookUpGroup(const std::string& text) {
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size()) {
        return static_cast<gid_t>(number);
    }
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    // A missing group is reported as success with a null result, so both have to be tested.
    if (getgrnam_r(text.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->gr_gid;
    }
    return std::nullopt;
}

}  // namespace

std::string CompanionSettings::defaultObjectFolder(std::optional<gid_t> group) {
    return group ? "/dev/shm/sonaux-g" + std::to_string(*group)
                 : "/dev/shm/sonaux-" + std::to_string(::geteuid());
}

CompanionSettings CompanionSettings::fromEnvironment() {
    CompanionSettings settings;
    if (std::string suffix = environment("SONAUX_NAME_SUFFIX"); !suffix.empty()) {
        settings.nameSuffix = suffix;
    }
    if (std::string group = environment("SONAUX_GROUP"); !group.empty()) {
        // An unresolved name leaves the group empty, so the default folder below becomes the
        // per-user one, with groupKnown false as the only trace.
        settings.group = lookUpGroup(group);
        settings.groupKnown = settings.group.has_value();
    }
    settings.objectFolder = environment("SONAUX_OBJECT_DIR");
    if (settings.objectFolder.empty()) {
        settings.objectFolder = defaultObjectFolder(settings.group);
    }
    settings.storeRoot = environment("SONAUX_STORE_DIR");
    if (settings.storeRoot.empty()) {
        // With neither variable set, storeRoot stays empty.
        if (std::string config = environment("XDG_CONFIG_HOME"); !config.empty()) {
            settings.storeRoot = config + "/sonaux";
        } else if (std::string home = environment("HOME"); !home.empty()) {
            settings.storeRoot = home + "/.config/sonaux";
        }
    }
    return settings;
}

}  // namespace sonaux
