/*
 * Gives each test its own temporary folder and name suffix, so that tests running side by side do
 * not meet. The same values are handed out in two forms, as settings for a library object in this
 * process and as variables for a child process, and both must agree for the two to share objects.
 * The destructor deletes the whole folder.
 */
#include "test_namespace.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sonaux::test {

TestNamespace::TestNamespace(std::optional<gid_t> group) : group_(group) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter the instances within
    // one: "t1234n0", then "t1234n1".
    suffix_ = "t" + std::to_string(::getpid()) + "n" + std::to_string(counter++);
    std::string pattern = (std::filesystem::temp_directory_path() / "sonaux-test-XXXXXX").string();
    // Replaces the X's in `pattern` itself, so the string holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    // Only the paths are set here; neither subfolder is created yet.
    objectFolder_ = root_ + "/objects";
    storeRoot_ = root_ + "/store";
}

TestNamespace::~TestNamespace() {
    std::error_code ignored;
    // The overload with an error code is used because a destructor must not throw.
    std::filesystem::remove_all(root_, ignored);
}

CompanionSettings TestNamespace::settings() const {
    CompanionSettings settings;
    settings.nameSuffix = suffix_;
    settings.objectFolder = objectFolder_;
    settings.storeRoot = storeRoot_;
    settings.group = group_;
    return settings;
}

std::vector<std::pair<std::string, std::string>> TestNamespace::environment() const {
    std::vector<std::pair<std::string, std::string>> variables{{"SONAUX_NAME_SUFFIX", suffix_},
                                                               {"SONAUX_OBJECT_DIR", objectFolder_},
                                                               {"SONAUX_STORE_DIR", storeRoot_}};
    if (group_) {
        variables.emplace_back("SONAUX_GROUP", std::to_string(*group_));
    }
    return variables;
}

std::vector<std::string> TestNamespace::objectNames() const {
    std::vector<std::string> names;
    std::error_code error;
    // If the folder does not exist yet, the error code is set and the loop runs zero times, giving
    // an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(objectFolder_, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool TestNamespace::hasObject(const std::string& name) const {
    const auto names = objectNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void TestNamespace::writeStoredValues(const std::string& text) const {
    const auto folder = std::filesystem::path(storeRoot_) / "Software" / "Orvanta";
    std::filesystem::create_directories(folder);
    // The temporary stream replaces earlier content and is closed at the end of this statement, so
    // the text is in the file on return.
    std::ofstream(folder / "Wavory.values") << text;
}

}  // namespace sonaux::test
