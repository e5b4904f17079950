/*
 * Registers this process in the shared exchange area when the library loads and takes it out again
 * at unload. Attaching opens the area and its main lock, then under that lock lays out the header,
 * makes a liveness marker and fills a process record; a failed step goes to the detaching code,
 * which copes with a half-built state. `context_` carries that state, and its process id tells a
 * forked child from the parent that registered. Table entries are freed while the marker still
 * exists, and the lock is detached before its mapping closes.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "companion.h"
#include "platform/fault_points.h"
#include "platform/mapping_guard.h"
#include "platform/named_objects.h"

namespace sonaux {

using namespace layout;

// A child made by fork inherits `context_` and `area_`, but its process id differs, so it does not
// count as registered.
bool Companion::registered() const {
    return context_.initialised != 0 && context_.processId == currentProcessId() && area_;
}

void Companion::libraryLoad() {
    if (context_.initialised == 0) {
        context_ = ProcessContext{};
        attachProcess();
        if (error_.type != kNoError) {
            writeErrorLine(error_.functionName, static_cast<uint32_t>(error_.type), error_.value);
            return;
        }
    }
    // Skipped on a repeated load, as the lock is already open. If opening fails, the registration
    // made above is undone too.
    if (registryLockObject_.handle == 0) {
        pthread_mutex_t* mutex = nullptr;
        if (const int error =
                openLockObject(names_.registryLock(), LockKind::single, registryLockObject_, mutex);
            error != 0) {
            writeErrorLine("CreateSemaphore(R)", kSystemError, static_cast<uint32_t>(error));
            detachProcess();
            return;
        }
        registryLock_.attach(mutex);
    }
    if (!registered()) {
        return;
    }
    // The lock is let go at the end of this statement, so the files below are closed without
    // holding it.
    if (HeldLock held(mainLock_); held) {
        noteRecentLoader();
    }
    unlinkedFiles_.closeAll();  // what a repair after a dead holder freed
}

// Needs the main lock and a filled process record in `ownSlot`, from which it copies. The tick
// copied is that of registration, not the current time.
void Companion::noteRecentLoader() {
    // The first record never written, else the one with the oldest registration; ties go to the lower index.
    std::size_t chosen = 0;
    for (std::size_t index = 0; index < area::kRecentLoaderCount; ++index) {
        const uint32_t tick = area_.recentLoader(index).u32(recentLoader::kTick);
        if (tick == 0) {
            chosen = index;
            break;
        }
        const uint32_t chosenTick = area_.recentLoader(chosen).u32(recentLoader::kTick);
        // The signed difference keeps the order across a wrap: 0xFFFFFFF0 against 0x10 gives -32,
        // so the first is older. It holds for ticks less than about 24 days apart.
        if (static_cast<int32_t>(tick - chosenTick) < 0) {
            chosen = index;
        }
    }
    const ByteView record = area_.recentLoader(chosen);
    const ByteView process = area_.entry(kProcessTable, context_.ownSlot);
    record.setI32(recentLoader::kProcessId, process.i32(processRecord::kProcessId));
    record.setU32(recentLoader::kTick, process.u32(processRecord::kTick));
    std::memcpy(record.at(recentLoader::kPath), process.at(processRecord::kPath), recentLoader::kPathSize);
}

void Companion::libraryUnload() {
    if (context_.processId != currentProcessId()) {
        return;  // a child made by fork: the registration is its parent's
    }
    if (context_.initialised != 0) {
        detachProcess();
    }
    // Runs even when attaching had failed, since the registry lock is opened apart from the
    // registration.
    registryLock_.detach();
    closeNamedMapping(registryLockObject_);
}

void Companion::attachProcess() {
    clearErrorRecord(&error_);
    if (context_.initialised != 0) {
        return;
    }
    context_.initialised = 1;
    // Until a slot is taken, this makes leaveArea skip the table work when an early step fails.
    context_.ownSlot = layout::kEmptySlot;
    context_.processId = currentProcessId();
    areaLost_ = false;
    faultsSeen_ = mappingGuard::faultCount();
    if (const int error = querySystemVersion(context_.osVersion); error != 0) {
        recordError(&error_, kSystemError, static_cast<uint32_t>(error), "GetVersionEx", nullptr);
        detachProcess();
        return;
    }
    openArea();
    if (context_.area.view == 0) {
        detachProcess();
        return;
    }
    area_ = ExchangeArea(view(context_.area.view));
    const std::string lockName = names_.mainLock();
    pthread_mutex_t* mutex = nullptr;
    if (const int error = openLockObject(lockName, LockKind::recursive, context_.mainLock, mutex);
        error != 0) {
        recordError(&error_, kSystemError, static_cast<uint32_t>(error), "CreateMutex", lockName.c_str());
        detachProcess();
        return;
    }
    mainLock_.attach(mutex);
    // Failure is only noted while the lock is held: detachProcess detaches the main lock, so it
    // must run after `held` has let go.
    bool failed = false;
    if (HeldLock held(mainLock_); !held) {
        recordError(&error_, kSystemError, ENOTRECOVERABLE, "WaitForSingleObject", lockName.c_str());
        failed = true;
    } else {
        layOutHeader();
        faultPoints::reach("header laid out");
        // The marker is named after the id and must exist before the record does, or
        // isInstanceAlive in another process would judge the new record dead.
        context_.instanceId = newInstanceId();
        failed = !createLivenessMarker();
        if (!failed) {
            context_.ownSlot = allocSlot(kProcessTable);
            if (context_.ownSlot == kEmptySlot) {
                recordError(&error_, kNoProcessSlot, 0, nullptr, nullptr);
                failed = true;
            } else {
                // allocSlot has counted the entry but left it zeroed, which looks free; it must be
                // filled before the lock is released.
                fillProcessRecord(area_.entry(kProcessTable, context_.ownSlot));
                faultPoints::reach("registered");
            }
        }
    }
    unlinkedFiles_.closeAll();
    if (failed) {
        detachProcess();
    }
}

void Companion::fillProcessRecord(ByteView record) {
    record.setU32(processRecord::kInstanceId, context_.instanceId);
    record.setI32(processRecord::kProcessId, currentProcessId());
    record.setU32(processRecord::kTick, tick_());
    char* path = reinterpret_cast<char*>(record.at(processRecord::kPath));
    if (const int error = executablePath(path, processRecord::kPathSize); error != 0) {
        // On failure the path field carries this message instead, and registration goes on.
        std::snprintf(path, processRecord::kPathSize, "*** Unable to get module name - error %u ***",
                      static_cast<unsigned>(error));
    }
    path[processRecord::kPathSize - 1] = '\0';
    const char* slash = std::strrchr(path, '/');
    // For "/usr/bin/rec" the last slash is at 8, so the offset is 9; without a slash the whole
    // text is the name.
    record.setI32(processRecord::kFileNameOffset,
                  slash == nullptr ? 0 : static_cast<int32_t>(slash - path + 1));
}

bool Companion::createLivenessMarker() {
    const std::string name = names_.livenessMarker(context_.instanceId);
    int fd = -1;
    int error = ensureFolder();
    if (error == 0) {
        error = named::createHeldMarker(folder_, name, fd);
    }
    if (error != 0) {
        recordError(&error_, kSystemError, static_cast<uint32_t>(error), "CreateMutex", name.c_str());
        return false;
    }
    // The handle keeps the descriptor and name together for closeLivenessMarker; a nonzero one
    // also lets isInstanceAlive answer for this process without a look at the folder.
    context_.livenessMarker = objects_.addHandle({fd, name, 0});
    return true;
}

void Companion::closeLivenessMarker() {
    if (context_.livenessMarker != 0) {
        if (const auto marker = objects_.takeHandle(context_.livenessMarker)) {
            named::removeHeldMarker(folder_, marker->name, marker->fd);
        }
    }
    context_.livenessMarker = 0;
}

// leaveArea goes first because it needs the lock, the area and the instance id: freeSlot treats a
// record with a different id as another process's. `processId` is kept, as libraryUnload still
// compares it.
void Companion::detachProcess() {
    leaveArea();
    closeLivenessMarker();
    mainLock_.detach();
    closeNamedMapping(context_.mainLock);
    closeNamedMapping(context_.area);
    area_ = ExchangeArea();
    context_.instanceId = 0;
    context_.initialised = 0;
    context_.ownSlot = layout::kEmptySlot;
}

void Companion::leaveArea() {
    if (context_.ownSlot != kEmptySlot && area_) {
        HeldLock held(mainLock_);
        releaseHeldSegments(true);
        // Without the lock the process record stays behind; once the marker is gone, another
        // process's reclaim can free it.
        if (held) {
            freeReadBlockMappings();
            freeSlot(kProcessTable, context_.ownSlot);
        }
    }
    unlinkedFiles_.closeAll();
    ownBlockFiles_.closeAll();
}

}  // namespace sonaux
