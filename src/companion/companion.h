#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "companion_settings.h"
#include "error_record.h"
#include "exchange_area.h"
#include "object_names.h"
#include "platform/deferred_closes.h"
#include "platform/local_objects.h"
#include "platform/lock_object.h"
#include "platform/named_objects.h"
#include "platform/object_folder.h"
#include "platform/process_locks.h"
#include "platform/system_info.h"

namespace sonaux {

// A mapping as the shared records keep it: two process-local tokens, 0 when absent.
struct MappingPair {
    uint32_t view = 0;
    uint32_t handle = 0;
};

inline constexpr int32_t kResultDone = 5;
inline constexpr int32_t kResultNotRegistered = 4;
inline constexpr int32_t kResultRefused = 4;

enum class MappingOpen { createOrOpen, existingOnly };

struct ProcessContext {
    int32_t initialised = 0;
    SystemVersion osVersion;
    MappingPair area;
    MappingPair mainLock;         // the main lock object
    uint32_t livenessMarker = 0;  // handle token
    uint32_t instanceId = 0;
    int32_t ownSlot = layout::kEmptySlot;
    pid_t processId = 0;  // the process that registered; a child made by fork is not it
};

// Everything the library keeps for one process: its registration, its named objects and its error record.
class Companion {
  public:
    explicit Companion(CompanionSettings settings, TickSource tick = &systemTick);
    ~Companion();
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    const ObjectNames& names() const { return names_; }
    const CompanionSettings& settings() const { return settings_; }
    ObjectFolder& folder() { return folder_; }
    LocalObjects& objects() { return objects_; }
    ErrorRecord& errorRecord() { return error_; }
    MainLock& mainLock() { return mainLock_; }
    ProcessContext& context() { return context_; }
    const ProcessContext& context() const { return context_; }
    uint32_t tick() const { return tick_(); }

    // Opens (creating when `how` allows) and maps a named mapping of `size` bytes whose name ends in
    // `size` and `id`. On failure the pair is left empty and the error record tells why.
    void openNamedMapping(MappingPair& mapping, uint32_t size, uint32_t id,
                          MappingOpen how = MappingOpen::createOrOpen);
    // The same for a block mapping, whose name lasts until its record is freed: the block it holds may
    // wait in a listener's segment after its producer has gone, with nobody holding it.
    void openBlockMapping(MappingPair& mapping, uint32_t size, uint32_t id, MappingOpen how);
    void closeNamedMapping(MappingPair& mapping);
    ByteView view(uint32_t token) const;
    ExchangeArea area() const { return area_; }

    uint32_t newInstanceId();
    void layOutHeader();

    // Registration of this process (library load and unload).
    void libraryLoad();
    void libraryUnload();
    void attachProcess();
    void detachProcess();
    bool registered() const;
    // The part of an unload that touches the shared area: the listener segments and block mappings this
    // process took are let go and its process record is freed, while the area, the locks and the liveness
    // marker stay open. A test driver that puts the area back in place between runs keeps the process
    // registered this way (with LocalObjects::restartTokensAfter).
    void leaveArea();

    // Calls that report through a status record: start makes its text the target of error lines and
    // fills the layout count and activity status; false when this process is not registered.
    bool startCall(unsigned char* status);
    void endCall();
    int32_t activityStatus() const;

    // The exports.
    int32_t getCommArStatus(unsigned char* status);
    int32_t readRegValues(unsigned char* status);
    void setMixChange(int32_t firstKey, int32_t secondKey, int32_t thirdKey);
    int32_t getMixChanges(int32_t lastSeen, unsigned char* records);
    int32_t mapMessage(unsigned char* status, unsigned char* streamResult, const unsigned char* message,
                       const unsigned char* data);

    // The slot tables; call with the main lock held.
    int32_t allocSlot(int table);
    void freeSlot(int table, int32_t index);
    // The table's in-use count made to agree with its entries.
    void recountInUse(int table);
    void reclaimDeadEntries();
    bool isInstanceAlive(uint32_t instanceId);
    void linkListener(int32_t listenerIndex);
    void unlinkListener(int32_t listenerIndex, int32_t streamSlot);

    // Opens (creating and laying out when new) the lock object `name` and maps it; 0 or an errno value.
    // Close it with closeNamedMapping.
    int openLockObject(const std::string& name, LockKind kind, MappingPair& object, pthread_mutex_t*& mutex);

    // Opens the object folder on first use; 0 or an errno value.
    int ensureFolder();

    // Around fork: a child made without exec inherits nothing of the registration.
    void prepareFork();
    void afterForkInParent();
    void afterForkInChild();

  private:
    void openMapping(MappingPair& mapping, uint32_t id, MappingOpen how, const named::Shape& shape);
    // The area and the locks of a process are all made afresh when nobody held them; what the processes
    // of the area before left behind goes then, and when the area's last holder leaves.
    void openArea();
    void removeLeftovers();
    // Room for one block in a segment, not yet visible to the listener side; `need` 0 when there is none.
    //
    // Every data message makes one per listener, so it must cost no wait on the way back to the caller.
    // It is four 32-bit integers, trivially copied, and handed back by value with no std::optional around
    // it: a value of at most 16 bytes of integers comes back in two registers (the x86-64 and AArch64
    // calling conventions), and each place that makes one makes it whole in one expression. A larger
    // value, or one wrapped with a flag, comes back through memory, and compilers fill such a value a field
    // at a time and then copy it with wider loads, which must wait until those narrower stores have reached
    // the cache (store-to-load forwarding fails): with g++ that alone cost a 64-byte message 15 to 30 %. Keep
    // it so: the assertion below holds its size, and what a data pointer or the listener would add to it is
    // worked out where it is used.
    struct Block {
        uint32_t offset;      // of its header in the segment
        uint32_t need;        // bytes it takes in the segment; 0: no room was found
        int32_t mappingSlot;  // the table-3 record of its block mapping, else the empty marker
        int32_t mappingId;
        static constexpr Block noRoom() { return Block{0, 0, layout::kEmptySlot, 0}; }
        explicit operator bool() const { return need != 0; }
        bool inOwnMapping() const { return mappingSlot != layout::kEmptySlot; }
    };
    static_assert(sizeof(Block) == 16 && std::is_trivially_copyable_v<Block>,
                  "a block must come back from allocBlock in registers");
    // A large block's data, written into a file of its own before the main lock is taken, so the lock is
    // held for it no longer than for a small block: under the lock it is only linked into place, under
    // one name for each listener's record.
    struct StagedBlock {
        int fd = -1;
        std::string name;  // its staging name
        uint32_t size = 0;
        int error = 0;  // why it could not be made, until said in a status text
        bool ready() const { return fd >= 0; }
    };
    // Outside the main lock. A failure is kept in the staged block and said once a listener needs it.
    StagedBlock stageBlock(uint32_t dataLength, const unsigned char* data);
    // Links the staged data under the block mapping name of `id`; 0 or an errno value.
    int linkStagedBlock(const StagedBlock& staged, int32_t id);
    // After the main lock: the staging name goes, and the file stays open until this process's next message;
    // the block's own names stay until its records are freed.
    void discardStagedBlock(StagedBlock& staged);
    // With the guard held: removes what producers that died writing a large block left.
    void removeDeadBlockStagings();
    // Whether the listener may take a block mapping record for one more unread block (fair share).
    bool mayTakeMappingRecord(uint32_t listenerId);
    struct MappingShare;
    MappingShare mappingShare(uint32_t listenerId) const;
    // Frees what the listeners that the share counts and that have died hold; whether anything went.
    bool releaseDeadSharers(const MappingShare& share);
    // A listener process that died: its records, and the records and files of its unread blocks.
    void releaseDeadListener(uint32_t listenerId);
    void releaseBlockMappingsOf(uint32_t listenerId);
    // A free entry of the table, taken and counted, when the count `inUse` leaves room; else the empty
    // marker.
    int32_t takeFreeEntry(int table, int32_t inUse);
    int32_t handleMessage(ByteView result, ByteView message, const unsigned char* data, StagedBlock* staged);
    bool acceptedStreamSlot(int32_t slot) const;
    ByteView openSegment(int32_t listenerIndex, int direction, int32_t slot, ByteView link);
    void foldListener(ByteView result, ByteView listener, ByteView segment);
    // `staged`: the message's large block, when it has one.
    Block allocBlock(ByteView segment, uint32_t dataLength, uint32_t listenerId, StagedBlock* staged);
    // The rest of allocBlock for data too large for a segment, at `offset`: a record of the table of block
    // mappings and the staged file linked under its name.
    Block allocMappedBlock(uint32_t offset, uint64_t segmentSize, uint32_t dataLength, uint32_t listenerId,
                           StagedBlock* staged);
    void writeBlock(ByteView segment, Block block, ByteView message, const unsigned char* data,
                    uint32_t dataLength);
    // `listenerId` is named in the block mapping's record once the block is in the segment.
    void publishBlock(ByteView segment, Block block, uint32_t listenerId);
    void abandonBlock(Block block);
    void countDroppedBlock(ByteView segment, ByteView message, uint32_t dataLength);
    void releaseUnreadBlockMapping(ByteView record);
    // Leaving: frees the records of this process's blocks that their listeners have read; the others stay
    // while their blocks wait.
    void freeReadBlockMappings();
    // A block mapping record that no block needs any more: its listener read it or died.
    bool blockMappingDone(ByteView record);
    // The link of `direction` when it names the stream: the rest of unlinkListener.
    void takeLinkOff(int32_t listenerIndex, int direction, int32_t streamSlot);
    void releaseOwnMappingSide(int32_t index);
    // Frees the records of dead producers whose streams listeners are still linked to.
    void dropStaleLinks();
    // After a bus error in one of this process's views: notes whether the area or the main lock was cut
    // short. False from then on; every call is refused, with an error line in its status text.
    bool areaSound();
    void noteFaults();
    bool createLivenessMarker();
    void fillProcessRecord(ByteView record);
    void noteRecentLoader();
    void removeBlockMappingName(ByteView record);
    // Closes this process's views of listener segments that no link of its streams names any more
    // (`all`: every one of them).
    void releaseHeldSegments(bool all);
    // A listener segment this process mapped for one link of one of its streams. The link holds copies
    // of its tokens; only these, never what the link holds now, are ever closed or written through.
    struct HeldSegment {
        int32_t listenerIndex;
        int direction;
        uint32_t listenerId;
        int32_t streamSlot;
        MappingPair pair;
        ByteView bytes;
    };
    ByteView holdSegment(int32_t listenerIndex, int direction, int32_t streamSlot, MappingPair pair);
    HeldSegment* heldSegment(int32_t listenerIndex, int direction, int32_t streamSlot, uint32_t listenerId);
    void closeHeldSegments(int32_t listenerIndex, int direction, int32_t streamSlot);
    // The link can deliver no more: marked failed, with an error line, and its segment closed.
    void failSegment(int32_t listenerIndex, int direction, int32_t streamSlot, ByteView link);
    bool segmentStillLinked(const HeldSegment& held) const;
    void closeLivenessMarker();
    // With the main lock just taken from a holder that died holding it.
    void repairAfterDeadHolder();

    CompanionSettings settings_;
    ObjectNames names_;
    TickSource tick_;
    ObjectFolder folder_;
    LocalObjects objects_;
    MainLock mainLock_;
    ErrorRecord error_;
    ProcessContext context_;
    ExchangeArea area_;
    MappingPair registryLockObject_;
    RegistryLock registryLock_;
    std::atomic<int> reclaimGuard_{0};
    std::vector<HeldSegment> heldSegments_;
    std::atomic<uint32_t> blockStagings_{0};  // numbers this process's staging names
    // Files whose last name went while the main lock was held, closed once it is let go.
    DeferredCloses unlinkedFiles_;
    // The files of this process's last large blocks, closed at its next message: while it holds them, the
    // process that frees their records gives back no memory; this one does, outside the lock.
    DeferredCloses ownBlockFiles_;
    uint32_t faultsSeen_ = 0;  // the guard's fault count when this process last looked
    bool areaLost_ = false;
};

}  // namespace sonaux
