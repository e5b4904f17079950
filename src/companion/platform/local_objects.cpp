/*
 * Keeps this process's open handles and mapped views in two tables under one mutex and hands out
 * tokens for them. Adding passes an object in, looking up returns a copy, and taking removes the
 * entry and leaves closing or unmapping to the caller. Views are also registered with mappingGuard
 * for as long as they are in the table.
 */
#include "local_objects.h"

#include <sys/mman.h>
#include <unistd.h>

#include "mapping_guard.h"

namespace sonaux {

// The caller holds mutex_. Handles and views share one sequence, so a token is never open in both
// tables. After 0xFFFFFFFF the counter wraps to 0, which is skipped, as are tokens still open.
uint32_t LocalObjects::nextToken() {
    do {
        ++lastToken_;
    } while (lastToken_ == 0 || handles_.contains(lastToken_) || views_.contains(lastToken_));
    return lastToken_;
}

uint32_t LocalObjects::addHandle(Handle handle) {
    std::lock_guard lock(mutex_);
    const uint32_t token = nextToken();
    handles_.emplace(token, std::move(handle));
    return token;
}

uint32_t LocalObjects::addView(View view) {
    mappingGuard::watch(view.address, view.size);
    std::lock_guard lock(mutex_);
    const uint32_t token = nextToken();
    views_.emplace(token, view);
    return token;
}

// The copy carries the descriptor's number, not a duplicate of it, so it is of use only until
// someone takes and closes the handle.
std::optional<LocalObjects::Handle> LocalObjects::handle(uint32_t token) const {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(token);
    if (found == handles_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<LocalObjects::View> LocalObjects::view(uint32_t token) const {
    std::lock_guard lock(mutex_);
    const auto found = views_.find(token);
    if (found == views_.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Finding and erasing under one lock means that of two threads taking the same token, one gets the
// handle and the other nothing, so it is not closed twice.
std::optional<LocalObjects::Handle> LocalObjects::takeHandle(uint32_t token) {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(token);
    if (found == handles_.end()) {
        return std::nullopt;
    }
    Handle handle = std::move(found->second);
    handles_.erase(found);
    return handle;
}

std::optional<LocalObjects::View> LocalObjects::takeView(uint32_t token) {
    std::lock_guard lock(mutex_);
    const auto found = views_.find(token);
    if (found == views_.end()) {
        return std::nullopt;
    }
    const View view = found->second;
    views_.erase(found);
    // Done before the caller can unmap the view, so a later mapping at the same address is not
    // mistaken for this one.
    mappingGuard::unwatch(view.address);
    return view;
}

std::size_t LocalObjects::count() const {
    std::lock_guard lock(mutex_);
    return handles_.size() + views_.size();
}

uint32_t LocalObjects::lastToken() const {
    std::lock_guard lock(mutex_);
    return lastToken_;
}

void LocalObjects::restartTokensAfter(uint32_t token) {
    std::lock_guard lock(mutex_);
    // After token 7 the next is 8, or 9 if 8 is still open.
    lastToken_ = token;
}

void LocalObjects::forgetInChild() {
    // The parent still holds these: only this process's copies go, and no name is removed.
    for (const auto& [token, handle] : handles_) {
        ::close(handle.fd);
    }
    for (const auto& [token, view] : views_) {
        // The guard must let go first, while the address still belongs to this view.
        mappingGuard::unwatch(view.address);
        ::munmap(view.address, view.size);
    }
    handles_.clear();
    views_.clear();
}

}  // namespace sonaux
