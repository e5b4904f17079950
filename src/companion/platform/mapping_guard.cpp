/*
 * Keeps the process alive when a watched mapping loses the file pages behind it, as when the file
 * is cut short. watch records the range in a slot and installs the SIGBUS handler on first use;
 * the handler finds the slot by the faulting address, puts zeroed private memory there and marks
 * the slot. Code that used the mapping learns of this afterwards through faulted or faultCount.
 * Slots are atomics because the handler may interrupt a thread anywhere, even inside watch.
 */
#include "mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace sonaux::mappingGuard {
namespace {

// The area, two locks, a segment per link and the block mappings of every companion in the process.
constexpr std::size_t kCapacity = 2048;
// A slot being filled in: its end is not valid yet.
constexpr uintptr_t kClaimed = 1;

// Read by the handler, so nothing here takes a lock.
struct Slot {
    // 0 marks a free slot and kClaimed one being filled; other values are the start of a watched
    // range.
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> faulted{false};
};
Slot slots[kCapacity];
std::atomic<uint32_t> faults{0};
uintptr_t pageSize = 4096;
struct sigaction previous {};
std::mutex installing;
std::atomic<bool> installed{false};

// Gives a bus error that is not ours to whatever handler was there before install.
void passOn(int signal, siginfo_t* info, void* context) {
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // As if nobody had caught it: a fault repeats when the instruction runs again, a sent signal is sent
    // again, and either now ends the process.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    // A code of 0 or less means a process sent the signal, so nothing would repeat it. The raised
    // signal stays pending until the handler returns.
    if (info == nullptr || info->si_code <= 0) {
        raise(signal);
    }
}

void onBusError(int signal, siginfo_t* info, void* context) {
    if (info != nullptr && info->si_code == BUS_ADRERR) {
        const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
        for (Slot& slot : slots) {
            // Pairs with the release store in watch: whoever sees the real begin also sees the end
            // stored before it.
            const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
            const uintptr_t end = slot.end.load(std::memory_order_relaxed);
            if (begin <= kClaimed || address < begin || address >= end) {
                continue;
            }
            const int savedErrno = errno;
            // Rounds down to the page start: with 4096-byte pages, 0x12345 becomes 0x12000.
            const uintptr_t page = address & ~(pageSize - 1);
            // Replaces everything from that page to the end of the range, so later pages do not
            // fault one by one. The interrupted instruction then runs again and finds zeros;
            // writes there no longer reach the file. Pages before the fault stay shared.
            void* replaced = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            // The interrupted code may be about to read errno, so mmap must not leave its own
            // value there.
            errno = savedErrno;
            if (replaced == MAP_FAILED) {
                break;
            }
            slot.faulted.store(true, std::memory_order_relaxed);
            // The flag is set before this release, so a reader that sees the new count through
            // faultCount also sees the flag.
            faults.fetch_add(1, std::memory_order_release);
            return;
        }
    }
    passOn(signal, info, context);
}

void install() {
    // The common case takes no lock; the second test below stops two first callers from both
    // installing, which would save our own handler as the previous one.
    if (installed.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard lock(installing);
    if (installed.load(std::memory_order_relaxed)) {
        return;
    }
    // Set before the handler goes in, because the handler uses it.
    pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = &onBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, &previous) == 0) {
        installed.store(true, std::memory_order_release);
    }
}

}  // namespace

void watch(void* address, std::size_t size) {
    install();
    const auto begin = reinterpret_cast<uintptr_t>(address);
    for (Slot& slot : slots) {
        uintptr_t free = 0;
        // Claiming by compare-and-swap gives each slot to one thread. The begin address is
        // published last, so the handler skips the slot until its end is valid. When no slot is
        // free, the range goes unwatched and its faults go to passOn.
        if (slot.begin.compare_exchange_strong(free, kClaimed, std::memory_order_acquire)) {
            slot.faulted.store(false, std::memory_order_relaxed);
            slot.end.store(begin + size, std::memory_order_relaxed);
            slot.begin.store(begin, std::memory_order_release);
            return;
        }
    }
}

void unwatch(void* address) {
    const auto begin = reinterpret_cast<uintptr_t>(address);
    for (Slot& slot : slots) {
        uintptr_t expected = begin;
        // This frees the slot, so faulted must be asked before unwatch; afterwards the address is
        // not found.
        if (slot.begin.compare_exchange_strong(expected, 0, std::memory_order_release)) {
            return;
        }
    }
}

uint32_t faultCount() {
    return faults.load(std::memory_order_acquire);
}

bool faulted(const void* address) {
    const auto begin = reinterpret_cast<uintptr_t>(address);
    for (const Slot& slot : slots) {
        if (slot.begin.load(std::memory_order_acquire) == begin) {
            return slot.faulted.load(std::memory_order_relaxed);
        }
    }
    return false;
}

void uninstall() {
    std::lock_guard lock(installing);
    struct sigaction current {};
    // Restores the old handler only while ours is the current one. If another was installed later,
    // it stays, and ours remains for it to call.
    if (installed.load(std::memory_order_relaxed) && sigaction(SIGBUS, nullptr, &current) == 0 &&
        (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &onBusError) {
        sigaction(SIGBUS, &previous, nullptr);
        installed.store(false, std::memory_order_release);
    }
}

}  // namespace sonaux::mappingGuard
