/*
 * Gives a benchmark a fresh folder in shared memory, hands out settings whose objects and store
 * lie inside it, and deletes the tree at the end.
 */
#include "bench_namespace.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace sonaux::bench {

BenchNamespace::BenchNamespace() {
    std::string pattern = "/dev/shm/sonaux-bench-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
}

BenchNamespace::~BenchNamespace() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing from the destructor.
    std::filesystem::remove_all(root_, ignored);
}

CompanionSettings BenchNamespace::settings() const {
    CompanionSettings settings;
    settings.nameSuffix = "b" + std::to_string(::getpid());
    settings.objectFolder = root_ + "/objects";
    settings.storeRoot = root_ + "/store";
    return settings;
}

}  // namespace sonaux::bench
