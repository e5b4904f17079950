#pragma once

#include <cstddef>
#include <cstdint>

namespace sonaux {

// Another process of the user (or of the group) can cut the file of a shared mapping short; touching a
// mapped page past the file's new end raises SIGBUS. The guard keeps a list of this process's mapped
// views. A bus error in one of them puts zero-filled private memory in place of the view from the
// faulting page on, counts the fault and lets the faulting instruction run again: the process goes on with
// zeros where the shared bytes were, and the library refuses that view as damaged once it looks at the
// count. A bus error anywhere else goes to the handler that was there before.
namespace mappingGuard {

// Watches the view of `size` bytes at `address` (installing the handler on first use). A view beyond
// the list's capacity goes unwatched.
void watch(void* address, std::size_t size);
// Stops watching the view at `address`; call before unmapping it.
void unwatch(void* address);
// Faults caught in watched views since the process started.
uint32_t faultCount();
// Whether a fault was caught in the watched view at `address`.
bool faulted(const void* address);
// Puts back the handler that was there before, when no other was installed since; at library unload.
void uninstall();

}  // namespace mappingGuard
}  // namespace sonaux
