#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "companion_settings.h"

namespace sonaux::test {

// A tick the tests set by hand. The library takes a plain function, so the value is program-wide: each
// fixture sets it before its processes attach.
inline uint32_t fakeTickValue = 0;
inline uint32_t fakeTick() {
    return fakeTickValue;
}

// A fresh set of names for one test: its own suffix, object folder and value store, removed afterwards.
class TestNamespace {
  public:
    // With `group`, its members share the objects, as SONAUX_GROUP makes them.
    explicit TestNamespace(std::optional<gid_t> group = std::nullopt);
    ~TestNamespace();
    TestNamespace(const TestNamespace&) = delete;
    TestNamespace& operator=(const TestNamespace&) = delete;

    const std::string& suffix() const { return suffix_; }
    const std::string& objectFolder() const { return objectFolder_; }
    const std::string& storeRoot() const { return storeRoot_; }
    CompanionSettings settings() const;
    // The variables a probe process needs to join this namespace.
    std::vector<std::pair<std::string, std::string>> environment() const;
    // Names now in the object folder, sorted.
    std::vector<std::string> objectNames() const;
    bool hasObject(const std::string& name) const;
    // Writes the value store file of the recorder's key.
    void writeStoredValues(const std::string& text) const;

  private:
    std::string root_;
    std::string suffix_;
    std::string objectFolder_;
    std::string storeRoot_;
    std::optional<gid_t> group_;
};

}  // namespace sonaux::test
