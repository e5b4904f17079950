// The library's exports and its load and unload. Only the names in exports.map leave the library.
#include <pthread.h>

#include "companion.h"
#include "platform/mapping_guard.h"
#include "sonaux.h"

namespace {

sonaux::Companion& companion() {
    // Never destroyed: unloading runs from the library's destructor, whatever order the runtime picks.
    static sonaux::Companion* instance = new sonaux::Companion(sonaux::CompanionSettings::fromEnvironment());
    return *instance;
}

constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;

void prepareFork() {
    companion().prepareFork();
}
void afterForkInParent() {
    companion().afterForkInParent();
}
void afterForkInChild() {
    companion().afterForkInChild();
}

__attribute__((constructor)) void loadLibrary() {
    pthread_atfork(&prepareFork, &afterForkInParent, &afterForkInChild);
    DllMain(nullptr, kProcessAttach, nullptr);
}

__attribute__((destructor)) void unloadLibrary() {
    DllMain(nullptr, kProcessDetach, nullptr);
    // The handler is code of this library, which may be unmapped next.
    sonaux::mappingGuard::uninstall();
}

}  // namespace

extern "C" {

int32_t DllMain(void*, uint32_t reason, void*) {
    if (reason == kProcessAttach) {
        companion().libraryLoad();
    } else if (reason == kProcessDetach) {
        companion().libraryUnload();
    }
    return 1;
}

int32_t GetCommArStatus(void* status) {
    return companion().getCommArStatus(static_cast<unsigned char*>(status));
}

int32_t GetMixChanges(int32_t lastSeen, void* records) {
    return companion().getMixChanges(lastSeen, static_cast<unsigned char*>(records));
}

int32_t MapMessage(void* status, void* streamResult, const void* message, const void* data) {
    return companion().mapMessage(
        static_cast<unsigned char*>(status), static_cast<unsigned char*>(streamResult),
        static_cast<const unsigned char*>(message), static_cast<const unsigned char*>(data));
}

int32_t ReadRegValues(void* status, uint32_t) {
    return companion().readRegValues(static_cast<unsigned char*>(status));
}

void SetMixChange(int32_t firstKey, int32_t secondKey, int32_t thirdKey) {
    companion().setMixChange(firstKey, secondKey, thirdKey);
}

}  // extern "C"
