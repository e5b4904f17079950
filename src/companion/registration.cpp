#include <unistd.h>

#include "companion.h"
#include "platform/named_objects.h"

namespace sonaux {

bool Companion::registered() const {
    return context_.initialised != 0 && context_.processId == ::getpid() && area_;
}

void Companion::libraryLoad() {
    if (context_.initialised == 0) {
        context_ = ProcessContext{};
        attachProcess();
    }
}

void Companion::libraryUnload() {
    if (context_.initialised != 0 && context_.processId == ::getpid()) {
        detachProcess();
    }
}

void Companion::attachProcess() {
    clearErrorRecord(&error_);
    if (context_.initialised != 0) {
        return;
    }
    context_.initialised = 1;
    context_.ownSlot = layout::kEmptySlot;
    context_.processId = ::getpid();
    if (const int error = querySystemVersion(context_.osVersion); error != 0) {
        recordError(&error_, kSystemError, static_cast<uint32_t>(error), "GetVersionEx", nullptr);
        detachProcess();
        return;
    }
    openNamedMapping(context_.area, layout::area::kSize, 0);
    if (context_.area.view == 0) {
        detachProcess();
        return;
    }
    area_ = ExchangeArea(view(context_.area.view));
    const std::string lockName = names_.mainLock();
    if (const int error = openNamedObject(lockName, context_.mainLock); error != 0) {
        recordError(&error_, kSystemError, static_cast<uint32_t>(error), "CreateMutex", lockName.c_str());
        detachProcess();
        return;
    }
    mainLock_.attach(objects_.handle(context_.mainLock)->fd);
    bool failed = false;
    {
        HeldLock held(mainLock_);
        layOutHeader();
        context_.instanceId = newInstanceId();
        failed = !createLivenessMarker();
    }
    if (failed) {
        detachProcess();
    }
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

void Companion::detachProcess() {
    closeLivenessMarker();
    mainLock_.detach();
    closeNamedObject(context_.mainLock);
    closeNamedMapping(context_.area);
    area_ = ExchangeArea();
    context_.instanceId = 0;
    context_.initialised = 0;
    context_.ownSlot = layout::kEmptySlot;
}

}  // namespace sonaux
