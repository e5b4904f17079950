/*
 * Holds one hook for the whole process and hands it each step reached.
 */
#include "fault_points.h"

#include <atomic>

namespace sonaux::faultPoints {
namespace {

// Null means no hook, and reach then does nothing.
std::atomic<Hook> hook{nullptr};

}  // namespace

void setHook(Hook value) {
    hook.store(value, std::memory_order_relaxed);
}

void reach(const char* step) {
    // One load serves both test and call, so a concurrent setHook cannot null it in between.
    if (const Hook current = hook.load(std::memory_order_relaxed); current != nullptr) {
        current(step);
    }
}

}  // namespace sonaux::faultPoints
