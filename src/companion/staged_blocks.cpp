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
    // Another process of the user may have cut the file short since it was written.
    struct stat info {};
    if (::fstat(staged.fd, &info) != 0 || static_cast<uint64_t>(info.st_size) < staged.size) {
        return EBADMSG;
    }
    FolderGuard guard(folder_);
    return folder_.link(staged.name, names_.mapping(staged.size, static_cast<uint32_t>(id)));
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

bool Companion::mayTakeMappingRecord(uint32_t listenerId) {
    // Four records serve every listener's large blocks. A listener that already holds unread ones takes
    // another only while one stays free for each other listener that holds none, and at least one for a
    // listener that comes later: a stalled listener then loses only its own blocks, and the others still
    // get theirs.
    int32_t free = 0;
    int32_t held = 0;
    std::array<uint32_t, 4> holders{};
    std::size_t holderCount = 0;
    for (int pass = 0; pass < 2; ++pass) {
        free = 0;
        held = 0;
        holderCount = 0;
        for (int32_t index = 0; index < kTables[kMappingTable].capacity; ++index) {
            const ByteView record = area_.entry(kMappingTable, index);
            const int32_t id = record.i32(mappingRecord::kId);
            if (id == 0) {
                ++free;
            } else if (id > 0 && record.i32(mappingRecord::kReleaseRequest) == 0) {
                const uint32_t holder = record.u32(mappingRecord::kHolderId[1]);
                if (holder == listenerId) {
                    ++held;
                } else {
                    holders[holderCount++] = holder;
                }
            }
        }
        const int32_t inUse = area_.inUse(kMappingTable);
        if (free > 0 || pass == 1 || inUse < 0 || inUse > kTables[kMappingTable].capacity) {
            break;  // a count another process spoilt takes no slot
        }
        // As allocSlot reclaims a full table, and one whose entries were written without being counted.
        recountInUse(kMappingTable);
        reclaimDeadEntries();
    }
    if (held == 0) {
        return true;
    }
    std::array<uint32_t, 256> counted{};
    std::size_t countedCount = 0;
    int32_t othersWithNone = 0;
    for (int32_t index = area_.highest(kListenerTable); index >= 0; --index) {
        const ByteView listener = area_.entry(kListenerTable, index);
        const uint32_t id = listener.u32(listenerRecord::kInstanceId);
        if (id == 0 || id == listenerId ||
            (listener.u16(listenerRecord::kFlags) & listenerRecord::kInactive) != 0 ||
            std::find(holders.begin(), holders.begin() + holderCount, id) != holders.begin() + holderCount ||
            std::find(counted.begin(), counted.begin() + countedCount, id) !=
                counted.begin() + countedCount) {
            continue;
        }
        counted[countedCount++] = id;  // a listener process may keep several records
        ++othersWithNone;
    }
    return free - 1 >= std::max<int32_t>(othersWithNone, 1);
}

}  // namespace sonaux
