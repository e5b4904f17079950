/*
 * Fills callers' status records and keeps a shared list of recent mix changes. A status call runs
 * between startCall, which directs error lines into the record's text and fills its counters, and
 * endCall, which stops that. The mix calls use no status record: setMixChange stores three keys
 * with a number from a shared sequence counter, and getMixChanges copies the list once that
 * counter differs from the last number its caller saw.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "companion.h"
#include "platform/value_store.h"

namespace sonaux {

using namespace layout;

// A nonzero second demand counter outranks the rest and gives 3; otherwise any first demand, link
// or mapping table entry in use gives 1. Demands of 2 and 0 give 1, 2 and 1 give 3.
int32_t Companion::activityStatus() const {
    const int32_t demand0 = area_.i32(area::kDemandCounters);
    const int32_t demand1 = area_.i32(area::kDemandCounters + 4);
    if (demand1 != 0) {
        return 3;
    }
    const bool any = demand0 != 0 || area_.i32(area::kLinkCount) != 0 || area_.inUse(kMappingTable) != 0;
    return any ? 1 : 0;
}

// The text target is opened first so that areaSound can put its error line there. Each false
// return has already closed it, so endCall belongs only after true.
bool Companion::startCall(unsigned char* status) {
    StatusTextTarget::begin(reinterpret_cast<char*>(status + statusRecord::kText));
    if (!registered()) {
        StatusTextTarget::append("ErrInit");
        StatusTextTarget::end();
        return false;
    }
    if (!areaSound()) {
        StatusTextTarget::end();
        return false;
    }
    const ByteView record(status, statusRecord::kSize);
    record.setI32(statusRecord::kLayoutCount, area_.i32(area::kLayoutCount));
    record.setI32(statusRecord::kActivity, activityStatus());
    return true;
}

void Companion::endCall() {
    StatusTextTarget::end();
}

int32_t Companion::getCommArStatus(unsigned char* status) {
    if (!startCall(status)) {
        return kResultNotRegistered;
    }
    const int32_t result = areaSound() ? kResultDone : kResultRefused;
    endCall();
    return result;
}

}  // namespace sonaux

namespace sonaux {

namespace {

constexpr const char* kRecorderKey = "Software\\Orvanta\\Wavory";

// Writes each unit low byte first, 0x20AC as AC 20, with no terminator and no bound of its own:
// the caller hands readString the field size.
void storeDeviceName(unsigned char* field, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        field[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        field[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
}

}  // namespace

int32_t Companion::readRegValues(unsigned char* status) {
    if (!startCall(status)) {
        return kResultNotRegistered;
    }
    // Reading the store needs no repair after a holder that died: not having the lock only lets two
    // readers overlap.
    const bool held = registryLock_.acquire();
    // Cleared up front, so a value that cannot be read leaves zeros beside its error line; the
    // call still returns kResultDone.
    std::memset(status + statusRecord::kRealDevIn, 0, statusRecord::kSize - statusRecord::kRealDevIn);
    ValueStoreKey key;
    if (const int error = key.open(settings_.storeRoot, kRecorderKey); error != 0) {
        writeErrorLine("RegOpenKeyEx(M)", kSystemError, static_cast<uint32_t>(error));
    } else {
        const std::pair<const char*, std::size_t> values[] = {{"RealDevIn", statusRecord::kRealDevIn},
                                                              {"RealDevice", statusRecord::kRealDevice}};
        for (const auto& [name, offset] : values) {
            std::u16string text;
            bool notString = false;
            const int error = key.readString(name, statusRecord::kDeviceSize, text, notString);
            if (error != 0) {
                writeErrorLine("RegQueryValueEx", kSystemError, static_cast<uint32_t>(error));
            } else if (notString) {
                writeErrorLine("RegQueryValueEx", kNotAString, 0);
            } else {
                storeDeviceName(status + offset, text);
            }
        }
    }
    if (held) {
        registryLock_.release();
    }
    endCall();
    return kResultDone;
}

void Companion::setMixChange(int32_t firstKey, int32_t secondKey, int32_t thirdKey) {
    if (!registered() || areaLost_) {
        return;
    }
    HeldLock held(mainLock_);
    if (!held) {
        return;
    }
    // kMixRecordCount stands for no match. The search ends at the first record with all three
    // keys, so a repeated change renews its record instead of taking a second one.
    std::size_t chosen = area::kMixRecordCount;
    for (std::size_t index = 0; index < area::kMixRecordCount && chosen == area::kMixRecordCount; ++index) {
        const ByteView record = area_.mixRecord(index);
        if (record.i32(mixRecord::kFirstKey) == firstKey && record.i32(mixRecord::kSecondKey) == secondKey &&
            record.i32(mixRecord::kThirdKey) == thirdKey) {
            chosen = index;
        }
    }
    if (chosen == area::kMixRecordCount) {
        chosen = 0;
        // With no match the lowest sequence gives way: of 7, 4 and 9 the record with 4 is
        // overwritten. On a tie the lower index goes.
        for (std::size_t index = 1; index < area::kMixRecordCount; ++index) {
            if (area_.mixRecord(index).i32(mixRecord::kSequence) <
                area_.mixRecord(chosen).i32(mixRecord::kSequence)) {
                chosen = index;
            }
        }
    }
    const ByteView record = area_.mixRecord(chosen);
    record.setU32(mixRecord::kSequence, area_.atomicIncrement(area::kMixSequence));
    record.setI32(mixRecord::kFirstKey, firstKey);
    record.setI32(mixRecord::kSecondKey, secondKey);
    record.setI32(mixRecord::kThirdKey, thirdKey);
    record.setI32(mixRecord::kProcessId, currentProcessId());
}

int32_t Companion::getMixChanges(int32_t lastSeen, unsigned char* records) {
    if (!registered() || areaLost_) {
        return 0;
    }
    // Polling takes no lock while nothing has changed, and leaves the caller's buffer untouched.
    if (static_cast<int32_t>(area_.atomicLoad(area::kMixSequence)) == lastSeen) {
        return lastSeen;
    }
    HeldLock held(mainLock_);
    if (!held) {
        return lastSeen;
    }
    // The buffer must have room for all kMixRecordCount records. The lock keeps setMixChange from
    // rewriting one during the copy.
    std::memcpy(records, area_.at(area::kMixRecords), area::kMixRecordCount * mixRecord::kSize);
    int32_t newest = 0;
    for (std::size_t index = 0; index < area::kMixRecordCount; ++index) {
        newest = std::max(newest, area_.mixRecord(index).i32(mixRecord::kSequence));
    }
    return areaSound() ? newest : 0;
}

}  // namespace sonaux
