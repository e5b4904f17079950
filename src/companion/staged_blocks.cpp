#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "companion.h"
#include "platform/fault_points.h"
#include "platform/named_objects.h"

namespace sonaux {

using namespace layout;

namespace {

// The data goes in a part at a time: a producer stopped or killed between two parts holds nobody up.
constexpr std::size_t kFillPart = std::size_t{1} << 20;

// Writing sizes the file as it fills it, so a full memory file system is an error here rather than a bus
// error where the listener side reads the block.
int fillStaged(int fd, const unsigned char* data, uint32_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t part = std::min<std::size_t>(kFillPart, size - done);
        const ssize_t wrote = ::pwrite(fd, data + done, part, static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return wrote < 0 ? errno : ENOSPC;
        }
        done += static_cast<std::size_t>(wrote);
        faultPoints::reach("block staging filled");
    }
    return 0;
}

}  // namespace

Companion::StagedBlock Companion::stageBlock(uint32_t dataLength, const unsigned char* data) {
    StagedBlock staged;
    staged.size = dataLength;
    staged.error = ensureFolder();
    if (staged.error != 0) {
        return staged;
    }
    staged.name = names_.blockStaging(dataLength, context_.instanceId, blockStagings_.fetch_add(1) + 1);
    {
        FolderGuard guard(folder_);
        removeDeadBlockStagings();
        staged.error = named::createHeld(folder_, staged.name, staged.fd);
    }
    if (staged.error != 0) {
        return staged;
    }
    faultPoints::reach("block staging made");
    staged.error = fillStaged(staged.fd, data, dataLength);
    if (staged.error != 0) {
        const int error = staged.error;
        discardStagedBlock(staged);
        staged.error = error;
    }
    return staged;
}

int Companion::linkStagedBlock(const StagedBlock& staged, int32_t id) {
    if (const int error = ensureFolder(); error != 0) {
        return error;
    }
    const std::string name = names_.mapping(staged.size, static_cast<uint32_t>(id));
    FolderGuard guard(folder_);
    // Only the file this process wrote goes under the block's name, never one another process of the user
    // put under the staging name; and it is checked once it has that name: it may have been cut short
    // since it was written.
    if (const int error = folder_.linkOpenFile(staged.name, staged.fd, name); error != 0) {
        return error;
    }
    struct stat info {};
    if (::fstat(staged.fd, &info) != 0 || static_cast<uint64_t>(info.st_size) < staged.size) {
        folder_.removeIfSame(name, staged.fd);
        return EBADMSG;
    }
    return 0;
}

void Companion::discardStagedBlock(StagedBlock& staged) {
    if (staged.fd >= 0) {
        {
            FolderGuard guard(folder_);
            folder_.removeIfSame(staged.name, staged.fd);
        }
        ownBlockFiles_.add(staged.fd);
    }
    staged = StagedBlock{};
}

void Companion::removeDeadBlockStagings() {
    unlinkedFiles_.add([this](std::vector<int>& files) {
        named::removeEveryUnheld(
            folder_,
            [this](const std::string& name) {
                return names_.isBlockStaging(name) ? named::Kind::counted : named::Kind::notOurs;
            },
            &files);
    });
}

// The table of block mappings as a listener that asks for one more record finds it. Four records serve
// every listener's large blocks. A listener that already holds unread ones takes another only while one
// stays free for each other listener that holds none, and at least one for a listener that comes later:
// a stalled listener then loses only its own blocks, and the others still get theirs.
struct Companion::MappingShare {
    int32_t free = 0;
    int32_t held = 0;  // records of the asking listener's unread blocks
    // The listeners the other records wait for (0: a record whose block is in no segment yet, which only
    // ever lasts while its producer holds the main lock; one that died there is reclaimed by the next
    // taker).
    std::array<uint32_t, 4> holders{};
    std::size_t holderCount = 0;
    // The other active listener processes that hold none, each once however many records it keeps.
    std::array<uint32_t, 256> waiting{};
    std::size_t waitingCount = 0;

    bool allows() const {
        return held == 0 || free - 1 >= std::max<int32_t>(static_cast<int32_t>(waitingCount), 1);
    }
    bool holds(uint32_t id) const {
        return std::find(holders.begin(), holders.begin() + holderCount, id) != holders.begin() + holderCount;
    }
    bool waits(uint32_t id) const {
        return std::find(waiting.begin(), waiting.begin() + waitingCount, id) !=
               waiting.begin() + waitingCount;
    }
};

Companion::MappingShare Companion::mappingShare(uint32_t listenerId) const {
    MappingShare share;
    for (int32_t index = 0; index < kTables[kMappingTable].capacity; ++index) {
        const ByteView record = area_.entry(kMappingTable, index);
        const int32_t id = record.i32(mappingRecord::kId);
        if (id == 0) {
            ++share.free;
        } else if (id > 0 && record.i32(mappingRecord::kReleaseRequest) == 0) {
            const uint32_t holder = record.u32(mappingRecord::kHolderId[1]);
            if (holder == listenerId) {
                ++share.held;
            } else {
                share.holders[share.holderCount++] = holder;
            }
        }
    }
    if (share.held == 0) {
        return share;  // nothing more decides it
    }
    for (int32_t index = area_.highest(kListenerTable); index >= 0; --index) {
        const ByteView listener = area_.entry(kListenerTable, index);
        const uint32_t id = listener.u32(listenerRecord::kInstanceId);
        if (id == 0 || id == listenerId ||
            (listener.u16(listenerRecord::kFlags) & listenerRecord::kInactive) != 0 || share.holds(id) ||
            share.waits(id)) {
            continue;
        }
        share.waiting[share.waitingCount++] = id;
    }
    return share;
}

bool Companion::mayTakeMappingRecord(uint32_t listenerId) {
    MappingShare share = mappingShare(listenerId);
    // As allocSlot reclaims a full table, and one whose entries were written without being counted; a
    // count another process spoilt takes no slot.
    if (const int32_t inUse = area_.inUse(kMappingTable);
        share.free == 0 && inUse >= 0 && inUse <= kTables[kMappingTable].capacity) {
        recountInUse(kMappingTable);
        reclaimDeadEntries();
        share = mappingShare(listenerId);
    }
    if (share.allows() || !releaseDeadSharers(share)) {
        return share.allows();
    }
    return mappingShare(listenerId).allows();
}

bool Companion::releaseDeadSharers(const MappingShare& share) {
    // Only listeners that live count in the share: one that died reads nothing, and what it holds goes at
    // once, however full the table is (a reclaim only runs once it is full, which a listener that reads
    // never lets happen).
    bool released = false;
    for (std::size_t n = 0; n < share.holderCount; ++n) {
        const uint32_t holder = share.holders[n];
        if (holder != 0 && !isInstanceAlive(holder)) {
            releaseDeadListener(holder);  // a holder of several records is met again: nothing is left then
            released = true;
        }
    }
    for (std::size_t n = 0; n < share.waitingCount; ++n) {
        if (!isInstanceAlive(share.waiting[n])) {
            releaseDeadListener(share.waiting[n]);
            released = true;
        }
    }
    return released;
}

void Companion::releaseDeadListener(uint32_t listenerId) {
    for (int32_t index = area_.highest(kListenerTable); index >= 0; --index) {
        if (area_.entry(kListenerTable, index).u32(listenerRecord::kInstanceId) == listenerId) {
            freeSlot(kListenerTable, index);
        }
    }
    releaseBlockMappingsOf(listenerId);  // also when no record of it is left
}

}  // namespace sonaux
