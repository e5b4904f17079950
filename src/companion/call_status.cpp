#include "companion.h"

namespace sonaux {

using namespace layout;

int32_t Companion::activityStatus() const {
    const int32_t demand0 = area_.i32(area::kDemandCounters);
    const int32_t demand1 = area_.i32(area::kDemandCounters + 4);
    if (demand1 != 0) {
        return 3;
    }
    const bool any = demand0 != 0 || area_.i32(area::kLinkCount) != 0 || area_.inUse(kMappingTable) != 0;
    return any ? 1 : 0;
}

bool Companion::startCall(unsigned char* status) {
    StatusTextTarget::begin(reinterpret_cast<char*>(status + statusRecord::kText));
    if (!registered()) {
        StatusTextTarget::append("ErrInit");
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
    endCall();
    return kResultDone;
}

}  // namespace sonaux
