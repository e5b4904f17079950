/*
 * Opens, maps and closes the named shared objects of one process, and sets up the shared area's
 * header and instance ids. The tokens in a MappingPair stand for entries in objects_, which holds
 * the real descriptors and addresses. Openings go through ensureFolder and then openMapping or
 * openLockObject; closeNamedMapping undoes either. The three fork methods bracket a fork, so that
 * the child starts without the parent's registration.
 */
#include "companion.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_points.h"
#include "platform/named_objects.h"

namespace sonaux {

// names_ is built from settings_ because the parameter has been moved from by then; this relies on
// settings_ being declared before names_.
Companion::Companion(CompanionSettings settings, TickSource tick)
    : settings_(std::move(settings)), names_(settings_.nameSuffix), tick_(tick) {
    mainLock_.onHolderDied([this] { repairAfterDeadHolder(); });
}

Companion::~Companion() {
    libraryUnload();
    closeNamedMapping(context_.area);
    closeNamedMapping(context_.mainLock);
}

int Companion::ensureFolder() {
    if (folder_.isOpen()) {
        return 0;
    }
    if (!names_.valid() || !settings_.groupKnown) {
        return EINVAL;
    }
    return folder_.open(settings_.objectFolder, settings_.group, names_.guard());
}

void Companion::openNamedMapping(MappingPair& mapping, uint32_t size, uint32_t id, MappingOpen how) {
    openMapping(mapping, id, how, named::Shape{.size = size});
}

void Companion::openBlockMapping(MappingPair& mapping, uint32_t size, uint32_t id, MappingOpen how) {
    openMapping(mapping, id, how, named::Shape{.size = size, .life = named::NameLife::untilRemoved});
}

void Companion::openArea() {
    // An area nobody holds is one whose last holder died: it is made afresh, as it would have gone with
    // that holder, and whoever makes it removes what the processes before left behind.
    named::Shape area{.size = layout::area::kSize, .goneWhenUnheld = true};
    area.made = [this] { removeLeftovers(); };
    openMapping(context_.area, 0, MappingOpen::createOrOpen, area);
}

void Companion::removeLeftovers() {
    const std::string guard = names_.guard();
    named::removeEveryUnheld(folder_, [&](const std::string& name) {
        // ensureFolder opens the folder with the guard's name, so the guard is kept out of the
        // sweep.
        if (!names_.owns(name) || name == guard) {
            return named::Kind::notOurs;
        }
        // Tested before the marker prefix, because a staging name may begin with kMarkerBase too.
        // Both "X new" and "X new 3" count as staging.
        if (name.ends_with(" new") || name.find(" new ") != std::string::npos) {
            return named::Kind::staging;
        }
        return name.starts_with(ObjectNames::kMarkerBase) ? named::Kind::marker : named::Kind::counted;
    });
}

// Handle and view are each made only where the token is still 0, so a call on a fully open pair
// only clears the error record. A failed view closes the handle too, which leaves the pair either
// complete or empty.
void Companion::openMapping(MappingPair& mapping, uint32_t id, MappingOpen how, const named::Shape& shape) {
    clearErrorRecord(&error_);
    const uint32_t size = static_cast<uint32_t>(shape.size);
    const std::string name = names_.mapping(size, id);
    if (mapping.handle == 0) {
        int fd = -1;
        int error = ensureFolder();
        if (error == 0) {
            error = named::openCounted(
                folder_, name, shape,
                how == MappingOpen::createOrOpen ? named::Open::createOrOpen : named::Open::existingOnly, fd);
        }
        if (error != 0) {
            recordError(&error_, kSystemError, static_cast<uint32_t>(error), "CreateFileMapping",
                        name.c_str());
            return;
        }
        mapping.handle = objects_.addHandle({fd, name, size, shape.life == named::NameLife::untilRemoved});
    }
    if (mapping.view == 0) {
        const auto handle = objects_.handle(mapping.handle);
        void* address = MAP_FAILED;
        // EBADF stands when the token has no entry in objects_; a size of 0 becomes EINVAL, as
        // mmap cannot map nothing.
        int error = EBADF;
        if (handle && handle->size > 0) {
            address = ::mmap(nullptr, handle->size, PROT_READ | PROT_WRITE, MAP_SHARED, handle->fd, 0);
            error = errno;
        } else if (handle) {
            error = EINVAL;
        }
        if (address == MAP_FAILED) {
            recordError(&error_, kSystemError, static_cast<uint32_t>(error), "MapViewOfFile", name.c_str());
            closeNamedMapping(mapping);
            return;
        }
        mapping.view = objects_.addView({address, handle->size});
    }
}

void Companion::closeNamedMapping(MappingPair& mapping) {
    if (mapping.view != 0) {
        if (const auto view = objects_.takeView(mapping.view)) {
            // area_ points into this view, so it is emptied before the memory is unmapped.
            if (view->address == area_.data()) {
                area_ = ExchangeArea();
            }
            ::munmap(view->address, view->size);
        }
    }
    if (mapping.handle != 0) {
        std::function<void()> beforeLastGoes;
        // Compares addresses, not tokens: the area must be closed through context_.area itself, as
        // a copy of the pair would skip the sweep.
        if (&mapping == &context_.area) {
            beforeLastGoes = [this] { removeLeftovers(); };  // every other process of the area has gone
        }
        if (const auto handle = objects_.takeHandle(mapping.handle)) {
            named::closeCounted(folder_, handle->name, handle->fd,
                                handle->nameKept ? named::NameLife::untilRemoved : named::NameLife::whileHeld,
                                beforeLastGoes);
        }
    }
    mapping = MappingPair{};
}

ByteView Companion::view(uint32_t token) const {
    if (token == 0) {
        return {};
    }
    const auto view = objects_.view(token);
    return view ? ByteView(view->address, view->size) : ByteView();
}

uint32_t Companion::newInstanceId() {
    for (;;) {
        // The counter skips 0, which would make the next registration lay the header out again.
        const uint32_t counter = area_.atomicIncrement(layout::area::kInstanceCounter);
        if (counter == 0) {
            continue;
        }
        // Tick bits 4 to 14 land in bits 20 to 30 and the counter fills the 20 bits below, leaving
        // the sign bit clear. Tick 0x12345678 and counter 0x2A give 0x5670002A. The id can still
        // be 0 when the tick bits and the counter's low 20 bits are all 0.
        const uint32_t id = ((tick_() & 0x7FF0u) << 16) | (counter & 0xFFFFFu);
        if (id != 0) {  // 0 marks a free entry
            return id;
        }
    }
}

void Companion::layOutHeader() {
    // The counter first leaves 0 in newInstanceId, so the header is laid out only before the first
    // id is given. If a process dies partway through, the next registration does it all again.
    if (area_.u32(layout::area::kInstanceCounter) != 0) {
        return;
    }
    area_.atomicIncrement(layout::area::kLayoutCount);
    faultPoints::reach("header counted");
    for (int table = 0; table < static_cast<int>(layout::area::kTableCount); ++table) {
        const ByteView descriptor = area_.descriptor(table);
        const auto& shape = layout::kTables[table];
        descriptor.setI32(layout::descriptor::kTableOffset, static_cast<int32_t>(shape.offset));
        descriptor.setI32(layout::descriptor::kEntrySize, static_cast<int32_t>(shape.entrySize));
        descriptor.setI32(layout::descriptor::kCapacity, shape.capacity);
        descriptor.setI32(layout::descriptor::kHighest, -1);
    }
}

// The pair must come in empty, as its tokens are overwritten unchecked. Every failure returns with
// a null mutex. Until objects_ has the descriptor it is closed directly, afterwards through
// closeNamedMapping.
int Companion::openLockObject(const std::string& name, LockKind kind, MappingPair& object,
                              pthread_mutex_t*& mutex) {
    mutex = nullptr;
    int error = ensureFolder();
    int fd = -1;
    if (error == 0) {
        error = named::openCounted(
            folder_, name,
            named::Shape{.size = lockObject::kSize,
                         .layOut = [kind](int newFd) { return layOutLockFile(newFd, kind); },
                         .usable = [kind](int oldFd) { return lockFileUsable(oldFd, kind); }},
            named::Open::createOrOpen, fd);
    }
    if (error != 0) {
        return error;
    }
    void* address = ::mmap(nullptr, lockObject::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        // Saved first, as closing the object may change errno.
        error = errno;
        named::closeCounted(folder_, name, fd, named::NameLife::whileHeld);
        return error;
    }
    object.handle = objects_.addHandle({fd, name, lockObject::kSize});
    object.view = objects_.addView({address, lockObject::kSize});
    mutex = lockObjectMutex(static_cast<unsigned char*>(address), kind);
    if (mutex == nullptr) {
        closeNamedMapping(object);
        return EBADMSG;  // not laid out as this kind of lock
    }
    return 0;
}

// Takes all four locks so that no other thread is midway through changing these collections when
// fork copies them. The parent releases them in reverse order.
void Companion::prepareFork() {
    folder_.lockForFork();
    objects_.lockForFork();
    unlinkedFiles_.lockForFork();
    ownBlockFiles_.lockForFork();
}

void Companion::afterForkInParent() {
    ownBlockFiles_.unlockAfterFork();
    unlinkedFiles_.unlockAfterFork();
    objects_.unlockAfterFork();
    folder_.unlockAfterFork();
}

// Only forgets and detaches, without closeNamedMapping, since the named objects still belong to
// the parent's registration. Each collection drops its entries before its lock opens, and the
// zeroed tokens in context_ leave the destructor no inherited pair to close.
void Companion::afterForkInChild() {
    unlinkedFiles_.forgetInChild();
    unlinkedFiles_.unlockAfterFork();
    ownBlockFiles_.forgetInChild();
    ownBlockFiles_.unlockAfterFork();
    objects_.forgetInChild();
    objects_.unlockAfterFork();
    folder_.forgetInChild();
    folder_.unlockAfterFork();
    mainLock_.detach();
    registryLock_.detach();
    registryLockObject_ = MappingPair{};
    heldSegments_.clear();
    area_ = ExchangeArea();
    context_ = ProcessContext{};
}

}  // namespace sonaux
