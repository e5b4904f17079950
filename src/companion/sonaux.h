#pragma once

// The exports of libsonaux.so, as the recorder's wave driver calls them.
#include <stdint.h>

#define SONAUX_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Runs the library's load (reason 1) or unload (reason 0); the library's constructor and destructor do the
// same. Returns 1.
SONAUX_EXPORT int32_t DllMain(void* module, uint32_t reason, void* reserved);
// Fills the layout count, the activity status and the status text of `status` (at least 218 bytes).
// 5 done, 4 this process is not registered.
SONAUX_EXPORT int32_t GetCommArStatus(void* status);
// Copies the four mixer-change records (80 bytes) when the sequence moved past `lastSeen`; returns the
// newest sequence number, or 0 when not registered.
SONAUX_EXPORT int32_t GetMixChanges(int32_t lastSeen, void* records);
// Handles one wave message (84 bytes) of a stream: 5 done, 4 not registered, no stream slot, a refused
// slot or a dropped block.
SONAUX_EXPORT int32_t MapMessage(void* status, void* streamResult, const void* message, const void* data);
// Reads "RealDevIn" and "RealDevice" into `status`; 5 done, 4 not registered. `unused` has no effect.
SONAUX_EXPORT int32_t ReadRegValues(void* status, uint32_t unused);
// Posts a mixer change with three caller-chosen keys.
SONAUX_EXPORT void SetMixChange(int32_t firstKey, int32_t secondKey, int32_t thirdKey);

#ifdef __cplusplus
}
#endif
